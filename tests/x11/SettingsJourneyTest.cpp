// Settings changed the way a user changes them, on an X server, each seen to
// work in the running program:
// - the recognition settings (equation settings > Advanced > recognition
//   settings) with the local folder's "Desktop" link clicked and OK: the
//   desktop folder is stored, and a picture pasted with Ctrl+V is handed to
//   the outside program there (src.png) and its answer (res.tex) inserted;
// - the results' background colour chosen on the auto-calculation page
//   (swatch, colour dialog, OK): the result already on the sheet shows it at
//   once, without a restart;
// - the TeX page's list menu > Clear, answered No: the question names the
//   tiles' TeX labels, and the symbols' shortcut keys are kept;
// - on a new home, Alt+1 and Alt+2 colour the selection (no shipped tile
//   takes them).
// Where the dialogs' controls lie comes from the dialogs built here as the
// program builds them. Pictures are left in screenshots/.
#include "EmptyDocument.h"
#include "JourneySupport.h"
#include "editing/HotkeyTable.h"
#include "model/tree/EqModel.h"
#include "platform/Folders.h"
#include "shell/core/AfxFile.h"
#include "shell/dialogs/CEESettingDlg.h"
#include "shell/dialogs/CRecognitionSettingsDlg.h"
#include "shell/pages/CEEDPP_Advanced.h"
#include "shell/pages/CEEDPP_AutoCal.h"
#include "shell/pages/CEEDPP_SCTeX.h"
#include "shell/settings/AppSettings.h"
#include "tests/sheet/SheetTestSupport.h"
#include "uikit/CKwMenu.h"
#include "uikit/LangTable.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QRegularExpression>

#include <cstring>

namespace toliva {
namespace {

using test::WindowRect;
using test::xdotool;

// The main menu's entries from the top: File, Edit, View, Export, Equation
// settings.
constexpr int kSettingsDowns = 5;

class SettingsJourney : public test::EditorJourney {
protected:
    void SetUp() override {
        EditorJourney::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        requireTool("xclip");
        if (IsSkipped() || HasFatalFailure()) return;
        requireTool("tesseract");
        if (IsSkipped() || HasFatalFailure()) return;
        copyProgramFolder(QStringLiteral("settings-journey"));
    }

    // Where a user clicks, relative to a dialog's top-left corner, and the
    // dialog's size: taken from the dialogs built here as the program builds
    // them (in a throwaway home, so that nothing they read or keep touches
    // the program's).
    struct Places {
        QSize settingsSize;
        QPoint advancedRow, recognitionButton, autoCalRow, swatch, scTeXRow, listMenu, ok;
        QSize recognitionSize;
        QPoint desktopLink, recognitionOk;
    };
    Places places(int lanSel) {
        test::ThrowawayHome throwaway(programs);
        Places p;
        {
            AppContext& app = toliva::app();
            app.lanSel = lanSel;
            const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
            app.uiScale = dpi > 0 ? float(dpi / 96.0) : 1.0f;
            AppSettings settings;
            settings.uiMetric = int(app.uiScale * 12 + 3);
            EquationSettingsContext context{app, settings, programs + QLatin1Char('/'), CreateMenuFont(), {}};
            CEESettingDlg dialog(context);
            dialog.OnInitDialog();
            const auto centreOf = [&](const QWidget* w) { return w->mapTo(&dialog, w->rect().center()); };
            const auto laidOut = [](QWidget* page) {
                if (QLayout* layout = page->layout()) layout->activate();
            };
            dialog.ShowPage(CEESettingDlg::PageAdvanced);
            QWidget* advanced = dialog.page(CEESettingDlg::PageAdvanced);
            laidOut(advanced);
            p.recognitionButton = centreOf(DialogControl(advanced, CEEDPP_Advanced::kRecognitionSettings));
            dialog.ShowPage(CEESettingDlg::PageAutoCal);
            auto* autoCal = static_cast<CEEDPP_AutoCal*>(dialog.page(CEESettingDlg::PageAutoCal));
            laidOut(autoCal);
            p.swatch = autoCal->mapTo(&dialog, autoCal->swatchRect().center());
            dialog.ShowPage(CEESettingDlg::PageSCTeX);
            auto* scTeX = static_cast<CEEDPP_SCTeX*>(dialog.page(CEESettingDlg::PageSCTeX));
            laidOut(scTeX);
            p.listMenu = centreOf(scTeX->control(CEEDPP_SCTeX::kMenuButton));
            p.advancedRow = dialog.pageListRow(CEESettingDlg::PageAdvanced).center();
            p.autoCalRow = dialog.pageListRow(CEESettingDlg::PageAutoCal).center();
            p.scTeXRow = dialog.pageListRow(CEESettingDlg::PageSCTeX).center();
            p.ok = dialog.control(CEESettingDlg::kOk)->geometry().center();
            p.settingsSize = dialog.size();

            CRecognitionSettingsDlg recognition(nullptr, app.languageCode(), throwaway.path() + u'/', QString());
            recognition.OnInitDialog();
            CDlgAMF* grid = recognition.Grid();
            // The page is laid out as the grid is drawn, which a hidden
            // dialog is not.
            if (grid) grid->RenderPage();
            for (int i = 0; grid && i < 400; ++i)
                if (grid->PathButtonKind(i) == 2)
                    p.desktopLink = grid->mapTo(&recognition, grid->FieldRect(i).center());
            p.recognitionOk = DialogControl(&recognition, IDOK)->geometry().center();
            p.recognitionSize = recognition.size();
        }
        return p;
    }

    // An empty document to start the program on (Ctrl+S then saves it
    // without asking where).
    QString emptyDocument(const QString& name) {
        return test::WriteEmptyDocument(home.path() + QLatin1Char('/') + name);
    }

    // Main menu > Equation settings, the page list's row clicked; the
    // dialog's window and place.
    QString openSettingsPage(const Places& p, QPoint row, QRect* rect) {
        if (clickMenuButton().isEmpty()) return {};
        const QStringList withMenu = windowsOf(editor.processId());
        keys(QStringList(kSettingsDowns, QStringLiteral("Down")) << QStringLiteral("Return"));
        const QString dialog = waitForNewWindow(withMenu);
        if (dialog.isEmpty()) return {};
        EXPECT_TRUE(pollUntil([&] {
            *rect = WindowRect(dialog);
            return rect->size() == p.settingsSize;
        })) << "the settings dialog is not as large as laid out here";
        waitForStill(*rect);
        clickAt(rect->topLeft() + row);
        waitForStill(*rect);
        return dialog;
    }
    void closeWith(const QString& window, QPoint point) {
        clickAt(point);
        EXPECT_TRUE(pollUntil([&] { return !windowsOf(editor.processId()).contains(window); }))
            << "the window stayed open";
    }
    void quit() {
        focusMainWindow();
        keys({QStringLiteral("ctrl+w")});
        ASSERT_TRUE(editor.waitForFinished(-1)) << "the editor did not end after Ctrl+W";
        EXPECT_EQ(editor.exitCode(), 0);
    }
};

TEST_F(SettingsJourney, DesktopLinkStoresTheDesktopAndLocalRecognitionExchangesThere) {
    setLanguage("1");
    // The desktop named by the user-dirs file, as desktops set it up.
    const QString desktop = home.path() + QStringLiteral("/Desktop");
    const QString xdgConfig = home.path() + QStringLiteral("/xdg");
    ASSERT_TRUE(QDir().mkpath(desktop));
    ASSERT_TRUE(QDir().mkpath(xdgConfig));
    ASSERT_TRUE(test::writeFile(xdgConfig + QStringLiteral("/user-dirs.dirs"),
                                "XDG_DESKTOP_DIR=\"" + desktop.toUtf8() + "\"\n"));
    // Local-folder recognition chosen, no folder yet, a minute to answer in.
    const QString ocr = QStringLiteral("Software\\Toliva\\OCR");
    setRegistryDword(ocr, QStringLiteral("SerOpt"), 2);
    const float wait = 60.0f;
    int waitBits = 0;
    std::memcpy(&waitBits, &wait, 4);
    setRegistryDword(ocr, QStringLiteral("WaitSec"), waitBits);
    const Places p = places(1);
    ASSERT_NE(p.desktopLink, QPoint()) << "the recognition page has no Desktop link";

    QProcessEnvironment env = editorEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), xdgConfig);
    startEditor(programs + QStringLiteral("/toliva"), {}, env);
    ASSERT_FALSE(waitForMainWindow().isEmpty()) << "the editor's window did not appear";

    QRect settings;
    const QString dialog = openSettingsPage(p, p.advancedRow, &settings);
    ASSERT_FALSE(dialog.isEmpty()) << "the equation settings did not open";
    const QStringList withSettings = windowsOf(editor.processId());
    clickAt(settings.topLeft() + p.recognitionButton);
    const QString recognition = waitForNewWindow(withSettings);
    ASSERT_FALSE(recognition.isEmpty()) << "the recognition settings did not open";
    QRect rect;
    ASSERT_TRUE(pollUntil([&] {
        rect = WindowRect(recognition);
        return rect.size() == p.recognitionSize;
    })) << "the recognition settings are not as large as laid out here";
    waitForStill(rect);
    clickAt(rect.topLeft() + p.desktopLink);
    waitForStill(rect);
    test::screenshot(QStringLiteral("settings-recognition-desktop.png"), rect);
    closeWith(recognition, rect.topLeft() + p.recognitionOk);
    closeWith(dialog, settings.topLeft() + p.ok);
    EXPECT_EQ(registryString(ocr, QStringLiteral("LocalPath")).toStdString(), desktop.toStdString());

    // A picture on the clipboard, pasted: the request goes to the desktop,
    // where the outside program answers.
    const QString picture = home.path() + QStringLiteral("/formula.png");
    QImage image(120, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    ASSERT_TRUE(image.save(picture));
    ASSERT_TRUE(test::runTool(QStringLiteral("xclip"),
                              {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                               QStringLiteral("image/png"), QStringLiteral("-i"), picture}));
    focusMainWindow();
    keys({QStringLiteral("ctrl+v")});
    const QString request = desktop + QStringLiteral("/src.png");
    ASSERT_TRUE(pollUntil([&] { return QFileInfo(request).isFile() && !QImage(request).isNull(); }))
        << "no request came to the desktop";
    ASSERT_TRUE(test::writeFile(desktop + QStringLiteral("/res.tmp"), "x^{2}+1"));
    ASSERT_TRUE(QFile::rename(desktop + QStringLiteral("/res.tmp"), desktop + QStringLiteral("/res.tex")));
    // The answer is inserted and offered as text.
    QByteArray latex;
    EXPECT_TRUE(pollUntil([&] {
        return test::clipboardBytes(QStringLiteral("UTF8_STRING"), &latex) && latex == "x^{2}+1";
    })) << latex.toStdString();
    waitForStill(mainWindow);
    test::screenshot(QStringLiteral("settings-recognition-inserted.png"), mainWindow);
    stopEditor();
}

// The pixels of exactly this colour in a picture.
int pixelsOf(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

TEST_F(SettingsJourney, TheResultsBackgroundColourShowsOnTheSheetAtOnce) {
    setLanguage("1");
    const Places p = places(1);
    startEditor(programs + QStringLiteral("/toliva"), {}, editorEnvironment());
    ASSERT_FALSE(waitForMainWindow().isEmpty()) << "the editor's window did not appear";
    type(QStringLiteral("2+3="));
    waitForStill(mainWindow);
    const QRgb green = qRgb(0x00, 0xC0, 0x00);
    EXPECT_EQ(pixelsOf(test::screenshot(QStringLiteral("settings-result-before.png"), mainWindow), green), 0);

    QRect settings;
    const QString dialog = openSettingsPage(p, p.autoCalRow, &settings);
    ASSERT_FALSE(dialog.isEmpty()) << "the equation settings did not open";
    const QStringList withSettings = windowsOf(editor.processId());
    clickAt(settings.topLeft() + p.swatch);
    const QString colours = waitForNewWindow(withSettings);
    ASSERT_FALSE(colours.isEmpty()) << "the swatch opened no colour dialog";
    waitForStill(WindowRect(colours));
    // The colour typed into the dialog's HTML box (Alt+H), then OK.
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), colours});
    keys({QStringLiteral("alt+h"), QStringLiteral("ctrl+a")});
    type(QStringLiteral("#00c000"));
    keys({QStringLiteral("Return")});
    ASSERT_TRUE(pollUntil([&] { return !windowsOf(editor.processId()).contains(colours); }));
    waitForStill(settings);
    closeWith(dialog, settings.topLeft() + p.ok);

    // The result, still there, now on the chosen colour.
    int shown = 0;
    EXPECT_TRUE(pollUntil([&] {
        shown = pixelsOf(test::screenshot(QString(), mainWindow), green);
        return shown > 50;
    })) << "the result's background shows "
        << shown << " pixels of the chosen colour";
    test::screenshot(QStringLiteral("settings-result-after.png"), mainWindow);
    stopEditor();
}

// On a new home, Alt+1 and Alt+2 colour the selection: no shipped tile takes
// them first.
TEST_F(SettingsJourney, AltDigitsColourTheSelectionOnANewHome) {
    setLanguage("1");
    startEditor(programs + QStringLiteral("/toliva"), {}, editorEnvironment());
    ASSERT_FALSE(waitForMainWindow().isEmpty()) << "the editor's window did not appear";
    type(QStringLiteral("x"));
    keys({QStringLiteral("shift+Left"), QStringLiteral("alt+1"), QStringLiteral("alt+2"), QStringLiteral("ctrl+a"),
          QStringLiteral("ctrl+t")});
    QByteArray latex;
    ASSERT_TRUE(pollUntil([&] {
        return test::clipboardBytes(QStringLiteral("UTF8_STRING"), &latex) && latex.contains("x");
    })) << "Ctrl+T put no text on the clipboard";
    EXPECT_FALSE(latex.contains("sin")) << latex.toStdString();
    EXPECT_FALSE(latex.contains("theta")) << latex.toStdString();
    waitForStill(mainWindow);
    // The x drawn in the second colour key's blue, on the sheet's first line
    // (above the tool bar's blue icons).
    test::screenshot(QStringLiteral("settings-alt-digits.png"), mainWindow);
    const QImage shown = test::screenshot(
        QString(), QRect(mainWindow.topLeft(), QSize(mainWindow.width() * 2 / 3, mainWindow.height() / 6)));
    int blue = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            blue += c.blue() > 150 && c.red() < 80 && c.green() < 80;
        }
    EXPECT_GT(blue, 10);
    stopEditor();
}

class ClearListJourney : public SettingsJourney, public ::testing::WithParamInterface<const char*> {};

TEST_P(ClearListJourney, NoKeepsTheSymbolKeysAndTheQuestionNamesTheLabels) {
    const bool chinese = QLatin1String(GetParam()) == QLatin1String("cn");
    setLanguage(chinese ? "2" : "1");
    const Places p = places(chinese ? 2 : 1);
    const QString document = emptyDocument(QStringLiteral("clear.afx"));
    startEditor(programs + QStringLiteral("/toliva"), {document}, editorEnvironment());
    ASSERT_FALSE(waitForMainWindow().isEmpty()) << "the editor's window did not appear";

    QRect settings;
    const QString dialog = openSettingsPage(p, p.scTeXRow, &settings);
    ASSERT_FALSE(dialog.isEmpty()) << "the equation settings did not open";
    const QStringList withSettings = windowsOf(editor.processId());
    clickAt(settings.topLeft() + p.listMenu);
    const QString menu = waitForNewWindow(withSettings);
    ASSERT_FALSE(menu.isEmpty()) << "the list menu did not open";
    // Delete, Clear.
    keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
    QString question;
    ASSERT_TRUE(pollUntil([&] {
        for (const QString& id : windowsOf(editor.processId()))
            if (!withSettings.contains(id) && id != menu) question = id;
        return !question.isEmpty();
    })) << "Clear asked nothing";
    const QRect box = WindowRect(question);
    waitForStill(box);
    const QString name = QStringLiteral("settings-clear-question-%1.png").arg(QLatin1String(GetParam()));
    const QString words = test::ReadWords(test::screenshot(name, box), name,
                                          chinese ? QStringLiteral("chi_sim") : QStringLiteral("eng"));
    if (chinese) EXPECT_TRUE(words.contains(QStringLiteral("标签"))) << words.toStdString();
    else EXPECT_TRUE(words.contains(QStringLiteral("TeXlabels"), Qt::CaseInsensitive)) << words.toStdString();
    // Escape answers No.
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), question});
    keys({QStringLiteral("Escape")});
    ASSERT_TRUE(pollUntil([&] { return !windowsOf(editor.processId()).contains(question); }));
    waitForStill(settings);
    closeWith(dialog, settings.topLeft() + p.ok);
    focusMainWindow();
    keys({QStringLiteral("ctrl+s")});
    quit();
    if (HasFatalFailure()) return;

    // The symbols' keys the user had (the defaults, on a new home) are kept.
    QString saved;
    QDirIterator files(home.path(), {QStringLiteral("KwSSK.hks")}, QDir::Files, QDirIterator::Subdirectories);
    if (files.hasNext()) saved = files.next();
    ASSERT_FALSE(saved.isEmpty()) << "the program kept no shortcut keys";
    HotkeyTable defaults;
    defaults.SetDefaults();
    EXPECT_EQ(test::readFile(saved), defaults.ToBytes());
}

INSTANTIATE_TEST_SUITE_P(Languages, ClearListJourney, ::testing::Values("en", "cn"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace toliva

int main(int argc, char** argv) { return toliva::test::RunJourneys<QApplication>(argc, argv); }
