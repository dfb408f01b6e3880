// A formula leaves the editor as pictures and on paper, on an X server: typed
// on a fresh home, exported as each of the six picture types through the main
// menu's Export entry and the save dialog (the type taken from the name the
// user types), then printed to a PDF file through File > Print, the print
// dialog and its save dialog. Each picture is read back by an independent
// reader (Qt's image readers; libUEMF for the metafile) and the PDF by
// pdfinfo and pdftotext. Real keys and clicks through xdotool; pictures of
// the dialogs are left in screenshots/.
#include "JourneySupport.h"
#include "platform/emf/EmfCheck.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace toliva {
namespace {

using test::xdotool;

// The main menu's entries from the top: File, Edit, View, Export, ...
constexpr int kExportDowns = 4;
// File's entries: New, Open, Save, Save as, Print.
constexpr int kPrintDowns = 4;

// Whether a picture shows something dark on its light ground (the formula).
bool showsInk(const QImage& picture) {
    int dark = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            dark += c.alpha() > 128 && qGray(c.rgb()) < 96;
        }
    return dark > 20;
}

QString run(const QString& program, const QStringList& arguments) {
    QString out;
    EXPECT_TRUE(test::runTool(program, arguments, &out)) << program.toStdString();
    return out;
}

class PicturesJourney : public test::EditorJourney {
protected:
    void SetUp() override {
        EditorJourney::SetUp();
        for (const char* tool : {"pdfinfo", "pdftotext"}) requireTool(tool);
        if (IsSkipped() || HasFatalFailure()) return;
        copyProgramFolder(QStringLiteral("pictures-journey"));
        ASSERT_TRUE(QDir().mkpath(out()));
    }
    QString out() const { return home.path() + QStringLiteral("/out/"); }

    // A file the program writes, once it is there and no longer grows.
    static bool waitForFile(const QString& path) {
        qint64 last = -1;
        return pollUntil([&] {
            const QFileInfo info(path);
            const qint64 size = info.exists() ? info.size() : -1;
            const bool done = size > 0 && size == last;
            last = size;
            return done;
        });
    }
    // Main menu > Export: the save dialog answered with the path.
    void exportAs(const QString& path, const QString& screenshotName) {
        ASSERT_FALSE(clickMenuButton().isEmpty()) << "the main menu did not open";
        const QStringList before = windowsOf(editor.processId());
        keys(QStringList(kExportDowns, QStringLiteral("Down")) << QStringLiteral("Return"));
        const QString dialog = waitForNewWindow(before);
        ASSERT_FALSE(dialog.isEmpty()) << "Export showed no save dialog";
        answerFileDialog(dialog, path, screenshotName);
        ASSERT_TRUE(waitForFile(path)) << "nothing was exported to " << path.toStdString();
        focusMainWindow();
    }
};

TEST_F(PicturesJourney, SixPictureTypesThroughTheExportDialogAndAPrintToPdf) {
    setLanguage("1");
    startEditor(programs + QStringLiteral("/toliva"), {}, editorEnvironment());
    ASSERT_FALSE(waitForMainWindow().isEmpty()) << "the editor's window did not appear";
    type(QStringLiteral("E=mc"));
    keys({QStringLiteral("ctrl+h")});
    type(QStringLiteral("2"));

    // The bitmap types by their endings (the reader checks what the file
    // holds, not its name), the metafile last.
    struct Picture {
        const char* name;
        const char* format;  // Qt's reader; empty for the metafile
    };
    const Picture pictures[] = {{"formula.png", "png"},  {"formula.jpg", "jpeg"}, {"formula.gif", "gif"},
                                {"formula.tif", "tiff"}, {"formula.bmp", "bmp"},  {"formula.emf", ""}};
    bool first = true;
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.name);
        const QString path = out() + QLatin1String(p.name);
        exportAs(path, first ? QStringLiteral("pictures-export-dialog-en.png") : QString());
        first = false;
        if (HasFatalFailure()) return;
        if (*p.format) {
            QImage picture;
            ASSERT_TRUE(picture.load(path, p.format)) << "not a " << p.format << " picture";
            EXPECT_GT(picture.width(), picture.height());
            EXPECT_TRUE(showsInk(picture));
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const emf::MetafileCheck check = emf::checkEmf(file.readAll());
            EXPECT_TRUE(check.ok) << check.problem.toStdString();
            EXPECT_GT(check.records, 3);
        }
    }

    // File > Print: the print dialog, OK, and the PDF file asked for.
    ASSERT_FALSE(clickMenuButton().isEmpty());
    const QStringList withMenu = windowsOf(editor.processId());
    keys({QStringLiteral("Down"), QStringLiteral("Right")});
    ASSERT_FALSE(waitForNewWindow(withMenu).isEmpty()) << "the File submenu did not open";
    const QStringList before = windowsOf(editor.processId());
    keys(QStringList(kPrintDowns, QStringLiteral("Down")) << QStringLiteral("Return"));
    const QString printDialog = waitForNewWindow(before);
    ASSERT_FALSE(printDialog.isEmpty()) << "Print showed no dialog";
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), printDialog});
    test::screenshot(QStringLiteral("pictures-print-dialog-en.png"), test::WindowRect(printDialog));
    const QStringList withPrint = windowsOf(editor.processId());
    keys({QStringLiteral("Return")});
    const QString saveDialog = waitForNewWindow(withPrint);
    ASSERT_FALSE(saveDialog.isEmpty()) << "printing asked for no PDF file";
    const QString pdf = out() + QStringLiteral("formula.pdf");
    answerFileDialog(saveDialog, pdf, QStringLiteral("pictures-print-save-dialog-en.png"));
    ASSERT_TRUE(waitForFile(pdf));
    EXPECT_TRUE(run(QStringLiteral("pdfinfo"), {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))));
    EXPECT_TRUE(run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).contains(QStringLiteral("Page 1")));
    stopEditor();
}

}  // namespace
}  // namespace toliva

int main(int argc, char** argv) { return toliva::test::RunJourneys(argc, argv); }
