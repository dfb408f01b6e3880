// The calculator's trigger changed the way a user changes it, on an X server:
// on a fresh home a typed "2+3=" shows its result at once; the main menu's
// equation settings, the auto-calculation page picked in the page list, its
// trigger set to the second choice (after Shift+Enter) with the mouse and the
// keys, OK, the document saved and the program quit with Ctrl+W. Started
// again on the same home, "2+3=" waits (the saved document holds no result)
// until Shift+Enter brings it; the LaTeX copy (Ctrl+T) read through xclip
// shows it too. Where the dialog's page row, trigger box and OK button lie
// comes from the dialog itself, built here in the language the program
// shows. In English and in Chinese; pictures of the page in screenshots/.
#include "EmptyDocument.h"
#include "JourneySupport.h"
#include "model/tree/EqModel.h"
#include "platform/Folders.h"
#include "shell/core/AfxFile.h"
#include "shell/dialogs/CEESettingDlg.h"
#include "shell/pages/CEEDPP_AutoCal.h"
#include "shell/settings/AppSettings.h"
#include "tests/sheet/SheetTestSupport.h"
#include "uikit/CKwMenu.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLayout>

namespace toliva {
namespace {

// The main menu's entries from the top: File, Edit, View, Export, Equation
// settings.
constexpr int kSettingsDowns = 5;

// "2+3=" as the sheet keeps it: the plus and the equals operators.
constexpr char kTyped[] = "2[1042]3[1049]";

class CalculationSwitchJourney : public test::EditorJourney, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        EditorJourney::SetUp();
        requireTool("xclip");
        if (IsSkipped() || HasFatalFailure()) return;
        copyProgramFolder(QStringLiteral("calculation-journey-") + QLatin1String(GetParam()));
    }
    QString lanSel() const {
        return QLatin1String(GetParam()) == QLatin1String("cn") ? QStringLiteral("2") : QStringLiteral("1");
    }

    // Where a user clicks in the settings dialog, relative to its top-left
    // corner: the auto-calculation page's row of the page list, the trigger
    // box on that page and OK. Taken from the dialog built here as the
    // program builds it (in a throwaway home, so that nothing it reads or
    // keeps touches the program's).
    struct SettingsPlaces {
        QPoint autoCalRow, trigger, ok;
        QSize size;
    };
    SettingsPlaces settingsPlaces() {
        test::ThrowawayHome throwaway(programs);
        SettingsPlaces places;
        {
            AppContext app;
            app.lanSel = lanSel().toInt();
            const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
            app.uiScale = dpi > 0 ? float(dpi / 96.0) : 1.0f;
            AppSettings settings;
            settings.uiMetric = int(app.uiScale * 12 + 3);
            EquationSettingsContext context{app, settings, programs + QLatin1Char('/'), CreateMenuFont(), {}};
            CEESettingDlg dialog(context);
            dialog.OnInitDialog();
            dialog.ShowPage(CEESettingDlg::PageAutoCal);
            QWidget* page = dialog.page(CEESettingDlg::PageAutoCal);
            page->layout()->activate();
            const QWidget* trigger = static_cast<CEEDPP_AutoCal*>(page)->comboBox(CEEDPP_AutoCal::kTrigger);
            places.autoCalRow = dialog.pageListRow(CEESettingDlg::PageAutoCal).center();
            places.trigger = trigger->mapTo(&dialog, trigger->rect().center());
            places.ok = dialog.control(CEESettingDlg::kOk)->geometry().center();
            places.size = dialog.size();
        }
        return places;
    }

    // An empty document to start the program on (Ctrl+S then saves it
    // without asking where).
    QString emptyDocument(const QString& name) {
        return test::WriteEmptyDocument(home.path() + QLatin1Char('/') + name);
    }
    // The equation of the document as saved ("" when it cannot be read).
    static std::string savedText(const QString& path) {
        AfxContent saved;
        if (!ReadAfxFile(path, saved, nullptr) || !saved.equation) return {};
        return test::equationText(*saved.equation);
    }
    // Ctrl+S, then the saved equation once the file has changed.
    std::string saveAndRead(const QString& path) {
        const std::string before = savedText(path);
        keys({QStringLiteral("ctrl+s")});
        std::string text = before;
        EXPECT_TRUE(pollUntil([&] {
            text = savedText(path);
            return text != before;
        })) << "Ctrl+S changed nothing in "
            << path.toStdString();
        return text;
    }
    void quit() {
        focusMainWindow();
        keys({QStringLiteral("ctrl+w")});
        ASSERT_TRUE(editor.waitForFinished(-1)) << "the editor did not end after Ctrl+W";
        EXPECT_EQ(editor.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(editor.exitCode(), 0);
    }
};

TEST_P(CalculationSwitchJourney, AfterEnterChosenInTheSettingsWaitsForShiftEnterAfterARestart) {
    const QString language = QLatin1String(GetParam());
    setLanguage(lanSel().toLatin1().constData());
    const SettingsPlaces places = settingsPlaces();
    const QString first = emptyDocument(QStringLiteral("first.afx"));
    startEditor(programs + QStringLiteral("/toliva"), {first}, editorEnvironment());
    ASSERT_FALSE(waitForMainWindow().isEmpty()) << "the editor's window did not appear";

    // As installed, "=" brings the result at once.
    type(QStringLiteral("2+3="));
    EXPECT_EQ(saveAndRead(first), std::string(kTyped) + "[64:5]");

    // Main menu > Equation settings; the page list's auto-calculation row.
    ASSERT_FALSE(clickMenuButton().isEmpty()) << "the main menu did not open";
    const QStringList withMenu = windowsOf(editor.processId());
    keys(QStringList(kSettingsDowns, QStringLiteral("Down")) << QStringLiteral("Return"));
    const QString dialog = waitForNewWindow(withMenu);
    ASSERT_FALSE(dialog.isEmpty()) << "the equation settings did not open";
    QRect rect = test::WindowRect(dialog);
    ASSERT_TRUE(pollUntil([&] {
        rect = test::WindowRect(dialog);
        return rect.size() == places.size;
    })) << "the dialog is not as large as laid out here";
    waitForStill(rect);
    clickAt(rect.topLeft() + places.autoCalRow);
    waitForStill(rect);
    test::screenshot(QStringLiteral("calculation-settings-page-%1.png").arg(language), rect);

    // The trigger box opens its list; the second choice, then OK.
    const QStringList withDialog = windowsOf(editor.processId());
    clickAt(rect.topLeft() + places.trigger);
    const QString list = waitForNewWindow(withDialog);
    ASSERT_FALSE(list.isEmpty()) << "the trigger box did not open its list";
    waitForStill(test::WindowRect(list));
    test::screenshot(QStringLiteral("calculation-trigger-list-%1.png").arg(language),
                     rect.united(test::WindowRect(list)));
    keys({QStringLiteral("Down"), QStringLiteral("Return")});
    ASSERT_TRUE(pollUntil([&] { return !windowsOf(editor.processId()).contains(list); }));
    waitForStill(rect);
    test::screenshot(QStringLiteral("calculation-trigger-chosen-%1.png").arg(language), rect);
    clickAt(rect.topLeft() + places.ok);
    ASSERT_TRUE(pollUntil([&] { return !windowsOf(editor.processId()).contains(dialog); }))
        << "OK did not close the settings";
    focusMainWindow();
    keys({QStringLiteral("ctrl+s")});
    quit();
    if (HasFatalFailure()) return;
    EXPECT_EQ(registryDword(QStringLiteral("Software\\Toliva\\AppSettings"), QStringLiteral("res_echotype")), 1);

    // Started again on the same home: "=" waits for Shift+Enter.
    const QString second = emptyDocument(QStringLiteral("second.afx"));
    startEditor(programs + QStringLiteral("/toliva"), {second}, editorEnvironment());
    ASSERT_FALSE(waitForMainWindow().isEmpty()) << "the editor did not start again";
    type(QStringLiteral("2+3="));
    EXPECT_EQ(saveAndRead(second), kTyped) << "the result came before Shift+Enter";
    test::screenshot(QStringLiteral("calculation-waiting-%1.png").arg(language), mainWindow);
    keys({QStringLiteral("shift+Return")});
    EXPECT_EQ(saveAndRead(second), std::string(kTyped) + "[64:5]");
    test::screenshot(QStringLiteral("calculation-result-%1.png").arg(language), mainWindow);

    keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+t")});
    QByteArray latex;
    ASSERT_TRUE(pollUntil([&] {
        return test::clipboardBytes(QStringLiteral("UTF8_STRING"), &latex) && !latex.isEmpty();
    })) << "Ctrl+T put no text on the clipboard";
    EXPECT_TRUE(latex.contains("2+3=5")) << latex.toStdString();
    stopEditor();
}

INSTANTIATE_TEST_SUITE_P(Languages, CalculationSwitchJourney, ::testing::Values("en", "cn"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace toliva

int main(int argc, char** argv) { return toliva::test::RunJourneys<QApplication>(argc, argv); }
