// A person's first session with the editor, played on an X server: the
// program this build made is started from a copy of its program folder, a
// formula is typed into it with xdotool (real key events through the XTEST
// extension), saved with Ctrl+S, the window closed with Ctrl+W, and the file
// opened again. Screenshots of
// the window in both languages are left in the build folder for a person to
// look at. Runs under xvfb-run with the xcb platform (tests/CMakeLists.txt).
#include "JourneySupport.h"
#include "model/tree/EqBuilder.h"
#include "model/tree/EqModel.h"
#include "platform/Archive.h"
#include "shell/core/AfxFile.h"
#include "tests/common/ModelFixtures.h"
#include "tests/sheet/SheetTestSupport.h"

#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdlib>
#include <string>

namespace toliva {
namespace {

using test::xdotool;

class EditorSession : public test::EditorJourney {
protected:
    void SetUp() override {
        EditorJourney::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The program runs from its own hard-linked copy of this build's
        // program folder, where it may write beside itself.
        copyProgramFolder(QStringLiteral("editor-session"));
    }

    // The editor's window, focused for the keys that follow.
    QString waitForWindow() { return EditorJourney::waitForWindow(QStringLiteral("Toliva")); }
    bool editorEnded() {
        return editor.waitForFinished(-1) && editor.exitStatus() == QProcess::NormalExit && editor.exitCode() == 0;
    }
    // The window's picture, saved beside the tests; false when it is blank.
    bool screenshot(const QString& id, const QString& name) {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen) return false;
        // Window 0 is the whole screen.
        const QImage shot = screen->grabWindow(WId(id.toULongLong())).toImage();
        const QString folder = QStringLiteral(TOLIVA_BINARY_DIR "/screenshots");
        QDir().mkpath(folder);
        shot.save(folder + QLatin1Char('/') + name);
        int dark = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) dark += qGray(shot.pixel(x, y)) < 96;
        return dark > 20;
    }
};

TEST_F(EditorSession, TypeSaveQuitAndOpenAgain) {
    // The document to edit: an empty equation.
    const QString path = home.path() + QStringLiteral("/first.afx");
    {
        EqModel eq;
        QString reason;
        ASSERT_TRUE(WriteAfxFile(path, AfxArchiveBytes(&eq, 300, 200), &reason)) << reason.toStdString();
    }
    setLanguage("1");
    startEditor(programs + QStringLiteral("/toliva"), {path}, editorEnvironment());
    const QString id = waitForWindow();
    ASSERT_FALSE(id.isEmpty()) << "the editor's window did not appear";
    screenshot(id, QStringLiteral("editor-empty-en.png"));

    // y = a + 2, typed as a person types it.
    EXPECT_TRUE(
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("y=a+2")}));
    EXPECT_TRUE(pollUntil([&] { return screenshot(id, QStringLiteral("editor-typed-en.png")); }));
    // The smallest size the window keeps.
    EXPECT_TRUE(xdotool(
        {QStringLiteral("windowsize"), QStringLiteral("--sync"), id, QStringLiteral("960"), QStringLiteral("640")}));
    EXPECT_TRUE(pollUntil([&] { return screenshot(id, QStringLiteral("editor-typed-960x640-en.png")); }));
    keys({QStringLiteral("ctrl+s")});
    keys({QStringLiteral("ctrl+w")});
    ASSERT_TRUE(editorEnded()) << "the editor did not end after Ctrl+W";

    AfxContent saved;
    QString reason;
    ASSERT_TRUE(ReadAfxFile(path, saved, &reason)) << reason.toStdString();
    const std::string text = test::equationText(*saved.equation);
    for (char c : {'y', 'a', '2'}) EXPECT_NE(text.find(c), std::string::npos) << text;

    // Opened again, in Chinese: the formula is there.
    setLanguage("2");
    startEditor(programs + QStringLiteral("/toliva"), {path}, editorEnvironment());
    const QString again = waitForWindow();
    ASSERT_FALSE(again.isEmpty());
    EXPECT_TRUE(pollUntil([&] { return screenshot(again, QStringLiteral("editor-reopened-cn.png")); }));
    EXPECT_TRUE(xdotool({QStringLiteral("windowsize"), QStringLiteral("--sync"), again, QStringLiteral("960"),
                         QStringLiteral("640")}));
    waitForStill(test::WindowRect(again));
    EXPECT_TRUE(screenshot(again, QStringLiteral("editor-reopened-960x640-cn.png")));

    // A change and Ctrl+W: the program asks about the change (in Chinese);
    // Escape answers Cancel and the window stays.
    EXPECT_TRUE(
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("+1")}));
    const QStringList before = windowsOf(editor.processId());
    keys({QStringLiteral("ctrl+w")});
    const QString question = waitForNewWindow(before);
    EXPECT_FALSE(question.isEmpty()) << "Ctrl+W asked nothing about the change";
    if (!question.isEmpty()) waitForStill(test::WindowRect(question));
    EXPECT_TRUE(screenshot(QStringLiteral("0"), QStringLiteral("editor-ask-to-save-cn.png")));
    keys({QStringLiteral("Escape")});
    EXPECT_FALSE(editor.waitForFinished(1500)) << "Cancel closed the editor";
    editor.kill();
    editor.waitForFinished(5000);
}

// Undo and redo through their keys in a line of thousands of characters
// (each restore builds the line again in the memory of the one it replaces):
// the letter typed at the start, taken back with Backspace, given back by
// Ctrl+Z, the line as it was by a second Ctrl+Z, and the letter again by
// Ctrl+Y; the saved document holds the line with the letter.
TEST_F(EditorSession, UndoAndRedoInALongLineAreSaved) {
    const QString path = home.path() + QStringLiteral("/long.afx");
    std::u16string text;
    for (int i = 0; i < 5000; ++i) text += char16_t(u'a' + i % 26);
    {
        EqModel eq(test::builtInStyle());
        EqBuilder b(&eq);
        b.text(b.line(), text, EqTypeCharItalic);
        QString reason;
        ASSERT_TRUE(WriteAfxFile(path, AfxArchiveBytes(&eq, 300, 200), &reason)) << reason.toStdString();
    }
    startEditor(programs + QStringLiteral("/toliva"), {path}, editorEnvironment());
    const QString id = waitForWindow();
    ASSERT_FALSE(id.isEmpty()) << "the editor's window did not appear";
    waitForStill(test::WindowRect(id));
    keys({QStringLiteral("q"), QStringLiteral("BackSpace"), QStringLiteral("ctrl+z"), QStringLiteral("ctrl+z"),
          QStringLiteral("ctrl+y"), QStringLiteral("ctrl+s"), QStringLiteral("ctrl+w")});
    ASSERT_TRUE(editorEnded()) << "the editor did not end after Ctrl+W";

    AfxContent saved;
    QString reason;
    ASSERT_TRUE(ReadAfxFile(path, saved, &reason)) << reason.toStdString();
    ASSERT_EQ(saved.equation->lines.size(), 1u);
    const std::string want = "q" + std::string(text.begin(), text.end());
    EXPECT_EQ(test::equationText(*saved.equation), want);
}

}  // namespace
}  // namespace toliva

int main(int argc, char** argv) { return toliva::test::RunJourneys(argc, argv); }
