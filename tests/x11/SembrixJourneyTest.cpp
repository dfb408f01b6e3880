// The office command dialog as the office add-in starts it, on an X server:
// the add-in's slot left in a fresh home's registry (the equation numbering
// command with its format), the program started from a copy of the build's
// program folder, its confirming field clicked with the mouse (a real X
// event through xdotool), and the result the add-in reads back from the
// slot. Where the field lies comes from the same form built here. Pictures
// of the form in English and Chinese are left in screenshots/.
#include "JourneySupport.h"
#include "officedialog/CSembrixDlg.h"
#include "platform/RegKey.h"
#include "uikit/CDlgAMF.h"
#include "uikit/CKwEMF_GPL.h"

#include <QApplication>
#include <QColor>

namespace toliva {
namespace {

class SembrixJourney : public test::EditorJourney {
protected:
    void SetUp() override {
        EditorJourney::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        copyProgramFolder(QStringLiteral("sembrix-journey"));
    }

    // The add-in's side: slot 3 holds the command and its current setting.
    void leaveCommand(const QString& code, const QString& value) {
        setRegistryString(kWordCmdsKey, QStringLiteral("MSO_ii"), QStringLiteral("3"));
        setRegistryString(kWordCmdsKey, QStringLiteral("MSO_03_Name"), code);
        setRegistryString(kWordCmdsKey, QStringLiteral("MSO_03_Value"), value);
        setRegistryString(kWordCmdsKey, QStringLiteral("MSO_03_Waiting"), QStringLiteral("1"));
    }

    // The middle of the field showing the item in the form the program
    // shows for the slot, relative to the form's window: the same form
    // built here on the same screen.
    QPoint fieldCentre(const QString& languageCode, int item) {
        qputenv("TOLIVA_HOME", home.path().toLocal8Bit());
        RegistryStore::resetInstance();
        CSembrixDlg dialog;
        dialog.programFolder = programs + QLatin1Char('/');
        dialog.languageCode = languageCode;
        const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
        dialog.uiScale = dpi > 0 ? float(dpi / 96.0) : 1.0f;
        dialog.OnInitDialog();
        QPoint centre(-1, -1);
        CDlgAMF* grid = dialog.Grid();
        const CKwEMF_GPL* page = grid ? grid->Page(grid->CurrentPage()) : nullptr;
        for (int i = 0; page && i < page->FieldCount(); ++i)
            if (page->fields[size_t(i)].item == item && page->fields[size_t(i)].kind == kFieldKindValue) {
                centre = grid->mapTo(&dialog, grid->FieldRect(i).center());
                break;
            }
        RegistryStore::resetInstance();
        return centre;
    }
};

TEST_F(SembrixJourney, TheConfirmingFieldClickedWritesTheResultIntoTheSlot) {
    struct Run {
        const char* lanSel;
        const char* language;
    };
    for (const Run run : {Run{"1", "en"}, Run{"2", "cn"}}) {
        SCOPED_TRACE(run.language);
        setLanguage(run.lanSel);
        leaveCommand(QStringLiteral("FEN"), QStringLiteral("(#C1.#E1)"));
        // Field 14 confirms the numbering form.
        const QPoint confirm = fieldCentre(QLatin1String(run.language), 14);
        ASSERT_GE(confirm.x(), 0) << "the numbering form has no confirming field";

        startEditor(programs + QStringLiteral("/sembrix"), {}, editorEnvironment());
        QString window;
        ASSERT_TRUE(pollUntil([&] {
            const QStringList shown = windowsOf(editor.processId());
            if (!shown.isEmpty()) window = shown.first();
            return !window.isEmpty() || editor.state() == QProcess::NotRunning;
        }));
        ASSERT_FALSE(window.isEmpty()) << "the form did not appear";
        const QRect frame = test::WindowRect(window);
        // Drawn: the form's pages are white where the empty screen is black.
        ASSERT_TRUE(pollUntil(
            [&] { return test::screenshot().pixelColor(frame.topLeft() + QPoint(4, 4)) == QColor(Qt::white); }));
        test::screenshot(QStringLiteral("sembrix-journey-fen-%1.png").arg(QLatin1String(run.language)), frame);

        clickAt(frame.topLeft() + confirm);
        ASSERT_TRUE(editor.waitForFinished(-1));
        EXPECT_EQ(editor.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(editor.exitCode(), 0);
        EXPECT_EQ(registryString(kWordCmdsKey, QStringLiteral("MSO_03_Value")),
                  QStringLiteral("OK|(#C1.#E1)|1|0|1|1|1|1"));
        EXPECT_EQ(registryString(kWordCmdsKey, QStringLiteral("MSO_03_Waiting")), QStringLiteral("0"));
    }
}

}  // namespace
}  // namespace toliva

int main(int argc, char** argv) { return toliva::test::RunJourneys<QApplication>(argc, argv); }
