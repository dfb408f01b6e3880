// Every way into the editor's help, taken as the user takes it (the keys, the
// main menu, the settings dialog's button, the writing pad's buttons, the
// recognition page's links, the LaTeX bar's button), in both languages: each
// opens the current language's document, which the build ships as a PDF.
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "panels/CDlgToolbar.h"
#include "platform/HelpDocuments.h"
#include "platform/LangTable.h"
#include "shell/dialogs/CDlgWritingPad.h"
#include "shell/dialogs/CEESettingDlg.h"
#include "shell/dialogs/ShellEditDialogs.h"
#include "sheet/editing/CommandCodes.h"
#include "uikit/CDlgGU.h"
#include "uikit/WindowMessages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace toliva {
namespace {

using namespace toliva::test;

void key(QWidget* w, int qtKey, Qt::KeyboardModifiers mods = {}) {
    QKeyEvent press(QEvent::KeyPress, qtKey, mods);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, mods);
    QApplication::sendEvent(w, &release);
}

// A click on the bar's button of the command, as the user makes it.
void clickButton(CDlgToolbar* bar, int command) {
    ASSERT_NE(bar, nullptr);
    const ToolbarButton* button = nullptr;
    for (const auto& b : bar->buttons())
        if (b->command == command && !b->isSeparator()) button = b.get();
    ASSERT_NE(button, nullptr) << command;
    ASSERT_FALSE(button->overflow) << command;
    const QPoint at = button->rect.center();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(bar->mapToGlobal(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(bar->mapToGlobal(at)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &release);
    QApplication::processEvents();
}

class HelpDocumentsTest : public ProgramFixture {
protected:
    void start(int lanSel) {
        writeString(kLanguage, QStringLiteral("LanSel"), QString::number(lanSel));
        ASSERT_TRUE(startProgram());
        frame().resize(1200, 800);
        QApplication::processEvents();
        sheet().trackMenu = [this](CKwMenu&, QPoint) { return menuChoice; };
    }

    // What the entry opened: exactly one document, the shipped PDF of the language.
    void expectOpened(const char* entry, const QString& code, const char* file) {
        SCOPED_TRACE(entry);
        ASSERT_EQ(shell.documents.size(), 1u);
        const QString path = shell.documents[0];
        EXPECT_EQ(path, HelpDocumentPath(programFolder(), code, QLatin1String(file)));
        EXPECT_TRUE(test::readFile(path).startsWith("%PDF-")) << path.toStdString();
        EXPECT_TRUE(messages.shown.empty());
        shell.documents.clear();
        messages.shown.clear();
    }

    unsigned menuChoice = 0;
};

TEST_F(HelpDocumentsTest, EveryHelpEntryOpensTheShippedDocumentOfTheLanguage) {
    for (const int lanSel : {1, 2}) {
        SCOPED_TRACE(lanSel);
        start(lanSel);
        const QString code = lanSel == 2 ? QStringLiteral("cn") : QStringLiteral("en");
        ASSERT_EQ(sheet().appContext().languageCode(), code);

        key(&sheet(), Qt::Key_F1);
        expectOpened("F1", code, "Help.pdf");

        menuChoice = CMD_HELP;
        sheet().ShowMainMenu(QPoint(10, 10));
        expectOpened("Help > Help", code, "Help.pdf");

        menuChoice = CMD_OCR_HELP;
        sheet().ShowMainMenu(QPoint(10, 10));
        expectOpened("Help > Recognition help", code, "OCR_Help.pdf");

        // The settings dialog from the menu, its Help button clicked.
        view().editDialogs()->runSettings = [](CEESettingDlg& dlg) {
            auto* help = qobject_cast<QAbstractButton*>(dlg.control(CEESettingDlg::kHelp));
            if (help) help->click();
            return int(IDCANCEL);
        };
        menuChoice = CMD_EQ_SETTINGS;
        sheet().ShowMainMenu(QPoint(10, 10));
        expectOpened("the settings dialog's Help", code, "Help.pdf");

        // The writing pad: its "?" button, and the links of its recognition settings.
        sheet().ExecuteCommand(CMD_WRITING_PAD);
        QApplication::processEvents();
        CDlgWritingPad* pad = view().writingPad();
        ASSERT_NE(pad, nullptr);
        clickButton(pad->toolbar(), CDlgWritingPad::CmdHelp);
        expectOpened("the pad's ?", code, "OCR_Help.pdf");

        QString pageSet;
        view().runSettingsDialog = [&](CDlgGU& dlg) {
            pageSet = dlg.pageFolder;
            SendWindowMessage(&dlg, WM_PROPERTY_ITEM_CLICK, 5, 0);
            SendWindowMessage(&dlg, WM_PROPERTY_ITEM_CLICK, 6, 0);
            return int(IDCANCEL);
        };
        clickButton(pad->toolbar(), CDlgWritingPad::CmdRecognitionSettings);
        EXPECT_EQ(pageSet, QStringLiteral("OCR"));
        expectOpened("the recognition page's help link", code, "OCR_Help.pdf");
        EXPECT_EQ(shell.urls, std::vector<QString>{RecognitionServiceApiPage()});
        shell.urls.clear();
        pad->close();

        // The LaTeX mode's tool bar.
        key(&sheet(), Qt::Key_Tab, Qt::ControlModifier);
        QApplication::processEvents();
        ASSERT_TRUE(view().latexToolbar() && view().latexToolbar()->isVisible());
        clickButton(view().latexToolbar(), CMD_HELP);
        expectOpened("the LaTeX bar's help", code, "Help.pdf");
        // Back to visual editing: the mode is kept for the next start.
        key(&sheet(), Qt::Key_Tab, Qt::ControlModifier);

        stopProgram();
    }
}

TEST_F(HelpDocumentsTest, AMissingDocumentIsNamedInTheLanguage) {
    for (const int lanSel : {1, 2}) {
        SCOPED_TRACE(lanSel);
        start(lanSel);
        const QString code = lanSel == 2 ? QStringLiteral("cn") : QStringLiteral("en");
        shell.forcedResult = ShellFileNotFound;
        key(&sheet(), Qt::Key_F1);
        ASSERT_EQ(shell.documents.size(), 1u);
        ASSERT_EQ(messages.shown.size(), 1u);
        LangTable table(code, QStringLiteral("LANG_01.xml"));
        const QString said = LoadLangString(table, QStringLiteral("gMSG_2"), 1);
        ASSERT_FALSE(said.isEmpty());
        EXPECT_EQ(messages.shown[0].text, said + shell.documents[0]);
        shell.forcedResult = 0;
        shell.documents.clear();
        messages.shown.clear();
        stopProgram();
    }
}

}  // namespace
}  // namespace toliva
