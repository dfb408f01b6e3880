// Every way into the editor's help, taken as the user takes it (the keys, the
// main menu, the settings dialog's button, the writing pad's buttons, the
// recognition settings' Help button and links, the LaTeX bar's button), in
// both languages: each opens the current language's document, which the
// build ships as a PDF, and says where it is when no program could open it.
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "editing/CommandCodes.h"
#include "editing/MenuModel.h"
#include "panels/CDlgToolbar.h"
#include "platform/HelpDocuments.h"
#include "platform/LangTable.h"
#include "shell/dialogs/CDlgWritingPad.h"
#include "shell/dialogs/CEESettingDlg.h"
#include "shell/dialogs/ShellEditDialogs.h"
#include "shell/pages/CEEDPP_Advanced.h"
#include "uikit/CDlgGU.h"
#include "uikit/LangTable.h"
#include "uikit/WindowMessages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace toliva {
namespace {

using namespace toliva::test;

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

    // The recognition settings, as the user opens them from the main
    // window (the Advanced page of the equation settings) or from the
    // writing pad, answered by answer.
    void fromAdvancedPage(const std::function<int(CDlgGU&)>& answer) {
        view().runSettingsDialog = answer;
        view().editDialogs()->runSettings = [](CEESettingDlg& dlg) {
            auto* button =
                qobject_cast<QPushButton*>(DialogControl(dlg.advancedPage(), CEEDPP_Advanced::kRecognitionSettings));
            EXPECT_NE(button, nullptr);
            if (button) button->click();
            return int(IDCANCEL);
        };
        menuChoice = CMD_EQ_SETTINGS;
        sheet().ShowMainMenu(QPoint(10, 10));
    }
    void fromWritingPad(const std::function<int(CDlgGU&)>& answer) {
        sheet().ExecuteCommand(CMD_WRITING_PAD);
        QApplication::processEvents();
        CDlgWritingPad* pad = view().writingPad();
        ASSERT_NE(pad, nullptr);
        view().runSettingsDialog = answer;
        clickButton(pad->toolbar(), CDlgWritingPad::CmdRecognitionSettings);
        pad->close();
    }
    // The recognition settings' Help button (1390), pressed.
    static int pressHelpButton(CDlgGU& dlg) {
        EXPECT_EQ(dlg.pageFolder, QStringLiteral("OCR"));
        EXPECT_TRUE(dlg.showButton1390);
        dlg.Button(CDlgGU::kButton1390)->click();
        return int(IDCANCEL);
    }

    struct Entry {
        const char* name;
        const char* file;  // the document it opens
        std::function<void()> take;
    };
    // Every way into a help document, as the user takes it.
    std::vector<Entry> entries() {
        const auto fromMenu = [this](int code) {
            return [this, code] {
                menuChoice = unsigned(code);
                sheet().ShowMainMenu(QPoint(10, 10));
            };
        };
        return {
            {"F1", "Help.pdf", [this] { key(&sheet(), Qt::Key_F1); }},
            {"Help > Help", "Help.pdf", fromMenu(CMD_HELP)},
            {"Help > Recognition Help", "OCR_Help.pdf", fromMenu(CMD_OCR_HELP)},
            {"the settings dialog's Help", "Help.pdf",
             [this, fromMenu] {
                 view().editDialogs()->runSettings = [](CEESettingDlg& dlg) {
                     if (auto* help = qobject_cast<QAbstractButton*>(dlg.control(CEESettingDlg::kHelp))) help->click();
                     return int(IDCANCEL);
                 };
                 fromMenu(CMD_EQ_SETTINGS)();
             }},
            {"the recognition settings' Help from the Advanced page", "OCR_Help.pdf",
             [this] { fromAdvancedPage(pressHelpButton); }},
            {"the recognition settings' Help from the writing pad", "OCR_Help.pdf",
             [this] { fromWritingPad(pressHelpButton); }},
            {"the recognition page's help link", "OCR_Help.pdf",
             [this] {
                 fromWritingPad([](CDlgGU& dlg) {
                     SendWindowMessage(&dlg, WM_PROPERTY_ITEM_CLICK, 5, 0);
                     return int(IDCANCEL);
                 });
             }},
            {"the pad's ?", "OCR_Help.pdf",
             [this] {
                 sheet().ExecuteCommand(CMD_WRITING_PAD);
                 QApplication::processEvents();
                 CDlgWritingPad* pad = view().writingPad();
                 ASSERT_NE(pad, nullptr);
                 clickButton(pad->toolbar(), CDlgWritingPad::CmdHelp);
                 pad->close();
             }},
        };
    }

    // Lets the event loop run until a message was shown (an opener that
    // gives up says so only when it ends).
    void waitForMessage() {
        QElapsedTimer clock;
        clock.start();
        while (messages.shown.empty() && clock.elapsed() < kPatientWaitMs)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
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

// The recognition settings' Help button opens the recognition help,
// wherever the settings were opened from.
TEST_F(HelpDocumentsTest, TheRecognitionSettingsHelpButtonOpensTheRecognitionHelp) {
    for (const int lanSel : {1, 2}) {
        SCOPED_TRACE(lanSel);
        start(lanSel);
        const QString code = lanSel == 2 ? QStringLiteral("cn") : QStringLiteral("en");
        fromAdvancedPage(pressHelpButton);
        expectOpened("from the Advanced page", code, "OCR_Help.pdf");
        fromWritingPad(pressHelpButton);
        expectOpened("from the writing pad", code, "OCR_Help.pdf");
        stopProgram();
    }
}

// With no program on the desktop that opens a PDF document, every way into
// the help says so and where the document is, in the user's language: when
// the opener gives up later, and when it cannot even start.
TEST_F(HelpDocumentsTest, WithoutAViewerEveryHelpEntrySaysWhereTheDocumentIs) {
    for (const int lanSel : {1, 2}) {
        SCOPED_TRACE(lanSel);
        start(lanSel);
        const QString code = lanSel == 2 ? QStringLiteral("cn") : QStringLiteral("en");
        LangTable table(code, QStringLiteral("LANG_01.xml"));
        const QString said = LoadLangString(table, QStringLiteral("gMSG_2"), 2);
        ASSERT_FALSE(said.isEmpty());
        for (const bool openerStarts : {true, false}) {
            shell.laterResult = openerStarts ? int(ShellNoAssociation) : 0;
            shell.forcedResult = openerStarts ? 0 : int(ShellNoAssociation);
            for (const Entry& entry : entries()) {
                SCOPED_TRACE(std::string(entry.name) + (openerStarts ? " (the opener gives up)" : " (no opener)"));
                entry.take();
                ASSERT_EQ(shell.documents.size(), 1u);
                const QString path = shell.documents[0];
                EXPECT_EQ(path, HelpDocumentPath(programFolder(), code, QLatin1String(entry.file)));
                waitForMessage();
                ASSERT_EQ(messages.shown.size(), 1u);
                const QString text = messages.shown[0].text;
                EXPECT_EQ(text, NoViewerHelpText(code, QStringLiteral("LANG_01.xml"), QStringLiteral("gMSG_2"), path));
                EXPECT_TRUE(text.startsWith(said.section(u'|', 0, 0))) << text.toStdString();
                EXPECT_TRUE(text.endsWith(path)) << text.toStdString();
                // Said once.
                QApplication::processEvents();
                EXPECT_EQ(messages.shown.size(), 1u);
                shell.documents.clear();
                messages.shown.clear();
            }
        }
        shell.laterResult = 0;
        shell.forcedResult = 0;
        stopProgram();
    }
}

// A shipped guide's text as pdftotext gives it back, without white space (a
// caption may break over two lines) and with the ligatures of the PDF's
// font undone.
QString plainGuideText(const QString& text) {
    QString plain = text;
    plain.replace(QChar(0xFB01), QStringLiteral("fi")).replace(QChar(0xFB02), QStringLiteral("fl"));
    return plain.remove(QRegularExpression(QStringLiteral("\\s")));
}

QString shippedGuideText(const QString& code) {
    const QString pdf = HelpDocumentPath(programFolder(), code, QStringLiteral("Help.pdf"));
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(pdftotext.waitForFinished(-1)) << pdf.toStdString();
    EXPECT_EQ(pdftotext.exitCode(), 0) << pdf.toStdString();
    return plainGuideText(QString::fromUtf8(pdftotext.readAllStandardOutput()));
}

// Every menu path the shipped user guides name ("File > Print...") is a path
// of the main menu, in the captions of the guide's language: the guide
// cannot send the user to an entry that is not there.
TEST(ShippedGuideTest, NamesOnlyPathsOfTheMainMenu) {
    MenuState state;
    state.canUndo = state.canRedo = state.hasSelection = state.selectionSearchable = state.hasMarks = true;
    state.clipboardKind = 2;
    const MenuEntries menu = BuildMainMenu(state);
    const auto plain = plainGuideText;
    for (const char* language : {"en", "cn"}) {
        SCOPED_TRACE(language);
        const QString code = QLatin1String(language);
        LangTable captions(code, kMenuCaptionFile);
        QStringList paths;  // every path of two entries or more
        std::function<void(const MenuEntries&, const QString&)> walk = [&](const MenuEntries& entries,
                                                                           const QString& above) {
            for (const MenuEntry& entry : entries) {
                if (entry.isSeparator()) continue;
                const QString caption =
                    entry.file.isEmpty()
                        ? entry.text
                        : LoadLangString(captions, entry.group, entry.item).section(u'\t', 0, 0).trimmed();
                const QString path = above.isEmpty() ? caption : above + QStringLiteral(">") + caption;
                if (!above.isEmpty()) paths << plain(path);
                if (entry.isPopup()) walk(entry.children, path);
            }
        };
        walk(menu, QString());

        const QString text = shippedGuideText(code);
        ASSERT_FALSE(text.isEmpty());
        int named = 0;
        for (qsizetype at = text.indexOf(u'>'); at >= 0; at = text.indexOf(u'>', at + 1)) {
            ++named;
            const bool inMenu = std::any_of(paths.begin(), paths.end(), [&](const QString& path) {
                for (qsizetype from = text.lastIndexOf(path, at); from >= 0 && from + path.size() > at;
                     from = text.lastIndexOf(path, from - 1))
                    if (from <= at) return true;
                return false;
            });
            EXPECT_TRUE(inMenu) << text.mid(std::max<qsizetype>(0, at - 30), 60).toStdString();
        }
        // The guide names the LaTeX mode, printing and the recognition help by their paths.
        EXPECT_GE(named, 3);
    }
}

// The shipped guides say what the program does with the LaTeX pane's text
// and with Copy: the text goes into the equation with the pane's apply
// button (named by its caption on the LaTeX tool bar), Shift+Enter or
// Ctrl+Enter, not by switching back; Copy offers the equation object and
// its pictures, and LaTeX comes with Ctrl+T.
TEST(ShippedGuideTest, SaysHowTheLaTeXTextIsAppliedAndWhatCopyOffers) {
    // The apply button's caption in each language, as the LaTeX tool bar
    // shows it.
    QFile bar(programFolder() + QStringLiteral("icons/tb_main_x.xml"));
    ASSERT_TRUE(bar.open(QIODevice::ReadOnly)) << bar.fileName().toStdString();
    const QString description = QString::fromUtf8(bar.readAll());
    const QRegularExpressionMatch apply =
        QRegularExpression(
            QStringLiteral("cmd=\"%1\"[^>]*>\\s*<tit en=\"([^\"]+)\" cn=\"([^\"]+)\"").arg(CMD_TEX_TO_EQUATION))
            .match(description);
    ASSERT_TRUE(apply.hasMatch());
    struct Guide {
        const char* code;
        QString caption;
        QStringList says;
        QStringList saysNot;
    };
    const Guide guides[] = {
        {"en",
         apply.captured(1),
         {QStringLiteral("thenapplyitwiththe%1button"),
          QStringLiteral("toolbar,Shift+EnterorCtrl+Enter:thesourceisreadintotheequation"),
          QStringLiteral("Switchingbacktovisualeditingdoesnotapplythetext"),
          QStringLiteral("Copyputstheequationontheclipboardasanequationobject"),
          QStringLiteral("togetherwithitspictures"), QStringLiteral("theLaTeXtextcomeswithCtrl+T")},
         {QStringLiteral("switchback:"), QStringLiteral("togetherwithitsLaTeXtext")}},
        {"cn",
         apply.captured(2),
         {QStringLiteral("编辑后用窗格工具栏上的%1按钮、Shift+Enter或Ctrl+Enter应用，源码即读入公式"),
          QStringLiteral("切换回可视化编辑不会应用文本"),
          QStringLiteral("公式作为Toliva自己格式的公式对象连同其图片一起放到剪贴板上"),
          QStringLiteral("LaTeX文本用Ctrl+T复制")},
         {QStringLiteral("编辑后切换回来"), QStringLiteral("连同LaTeX文本")}},
    };
    for (const Guide& guide : guides) {
        SCOPED_TRACE(guide.code);
        const QString text = shippedGuideText(QLatin1String(guide.code));
        ASSERT_FALSE(text.isEmpty());
        for (QString says : guide.says) {
            if (says.contains(QLatin1String("%1"))) says = says.arg(plainGuideText(guide.caption));
            EXPECT_TRUE(text.contains(says)) << says.toStdString();
        }
        for (const QString& saysNot : guide.saysNot) EXPECT_FALSE(text.contains(saysNot)) << saysNot.toStdString();
    }
}

}  // namespace
}  // namespace toliva
