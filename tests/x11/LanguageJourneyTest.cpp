// The user's language in the windows Qt draws, on an X server: the editor
// started in Chinese opens the colour dialog from its main menu and asks
// about a change when its window is closed, and both show Chinese buttons;
// the language list then switches the running program to English, and the
// same question asks in English. The buttons are read off the screen with
// OCR (tesseract), as a person reads them. Pictures of each are left in
// screenshots/ to be looked at.
#include "JourneySupport.h"

#include "editing/CommandCodes.h"
#include "editing/MenuModel.h"

#include <QImage>

namespace toliva {
namespace {

using test::WindowRect;
using test::xdotool;

// The words on a picture as tesseract's Chinese model reads them (it reads
// the Latin letters of English too), the picture taken as scattered text.
QString readWords(const QImage& picture, const QString& name) {
    return test::ReadWords(picture, name, QStringLiteral("chi_sim"), {QStringLiteral("--psm"), QStringLiteral("11")});
}

// Where the colour entry stands in the main menu's Edit submenu (counting
// the entries a key can reach) with one typed character selected.
int colourEntryDowns() {
    MenuState state;
    state.canUndo = true;
    state.hasSelection = true;
    state.selectionSearchable = true;
    state.libraryPanel = true;
    state.languages = {{1, QStringLiteral("English")}, {2, QStringLiteral("中文")}};
    state.currentLanguage = 2;
    for (const MenuEntry& top : BuildMainMenu(state)) {
        if (!top.isPopup() || top.group != QLatin1String("gCS_1") || top.item != 2) continue;
        int n = 0;
        for (const MenuEntry& e : top.children) {
            if (e.isSeparator() || e.isGreyed()) continue;
            if (e.code == CMD_COLOUR) return n;
            ++n;
        }
    }
    return -1;
}

class LanguageJourney : public test::EditorJourney {
protected:
    void SetUp() override {
        EditorJourney::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        requireTool("tesseract");
        if (IsSkipped() || HasFatalFailure()) return;
        copyProgramFolder(QStringLiteral("language"));
    }
    QString windowName(const QString& id) {
        QString name;
        xdotool({QStringLiteral("getwindowname"), id}, &name);
        return name;
    }
    // The window that opened, drawn and still, saved under the name; its
    // picture.
    QImage shootWindow(const QString& id, const QString& name) {
        const QRect rect = WindowRect(id);
        waitForStill(rect);
        return test::screenshot(name, rect);
    }
    // Ctrl+W on the changed document: the question about the change, read
    // and saved; Escape answers Cancel and the program goes on.
    QString askAboutTheChange(const QString& name) {
        focusMainWindow();
        const QStringList before = windowsOf(editor.processId());
        keys({QStringLiteral("ctrl+w")});
        const QString question = waitForNewWindow(before);
        if (question.isEmpty()) return {};
        const QString words = readWords(shootWindow(question, name), name);
        keys({QStringLiteral("Escape")});
        EXPECT_FALSE(editor.waitForFinished(1500)) << "Cancel closed the editor";
        return words;
    }
};

TEST_F(LanguageJourney, QtsDialogsAndButtonsSpeakTheUsersLanguage) {
    setLanguage("2");
    startEditor(programs + QStringLiteral("/toliva"), {}, editorEnvironment());
    ASSERT_FALSE(waitForMainWindow().isEmpty()) << "the editor's window did not appear";
    // A document not saved yet has a name in the language.
    EXPECT_TRUE(windowName(mainWindowId).contains(QStringLiteral("无标题"))) << windowName(mainWindowId).toStdString();

    // x typed and selected; the main menu's Edit > Colour opens the colour
    // dialog, in Chinese.
    type(QStringLiteral("x"));
    keys({QStringLiteral("ctrl+a")});
    const int downs = colourEntryDowns();
    ASSERT_GE(downs, 0) << "the Edit submenu offers no colour entry";
    ASSERT_FALSE(clickMenuButton().isEmpty()) << "the main menu did not open";
    QStringList before = windowsOf(editor.processId());
    keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Right")});
    ASSERT_FALSE(waitForNewWindow(before).isEmpty()) << "the Edit submenu did not open";
    before = windowsOf(editor.processId());
    keys(QStringList(downs, QStringLiteral("Down")) << QStringLiteral("Return"));
    // The menus close and the dialog opens.
    QString colours;
    pollUntil([&] {
        for (const QString& id : windowsOf(editor.processId()))
            if (id != mainWindowId && windowName(id) == QStringLiteral("选择颜色")) colours = id;
        return !colours.isEmpty() || editor.state() == QProcess::NotRunning;
    });
    ASSERT_FALSE(colours.isEmpty()) << "no colour dialog titled in Chinese opened";
    const QString colourWords =
        readWords(shootWindow(colours, QStringLiteral("lang-colour-dialog-cn.png")), QStringLiteral("colour-cn.png"));
    // Its Cancel button and its labels (custom colours, hue) in Chinese.
    for (const QString& word : {QStringLiteral("取消"), QStringLiteral("自定义"), QStringLiteral("色相")})
        EXPECT_TRUE(colourWords.contains(word)) << word.toStdString() << " in " << colourWords.toStdString();
    EXPECT_FALSE(colourWords.contains(QStringLiteral("Cancel"))) << colourWords.toStdString();
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), colours});
    keys({QStringLiteral("Escape")});
    ASSERT_TRUE(pollUntil([&] { return windowsOf(editor.processId()).size() == 1; })) << "the dialog stayed open";

    // Closing the changed document asks in Chinese, on Chinese buttons.
    const QString chinese = askAboutTheChange(QStringLiteral("lang-save-question-cn.png"));
    EXPECT_TRUE(chinese.contains(QStringLiteral("无标题"))) << chinese.toStdString();
    EXPECT_TRUE(chinese.contains(QStringLiteral("取消"))) << chinese.toStdString();
    EXPECT_FALSE(chinese.contains(QStringLiteral("Cancel"))) << chinese.toStdString();

    // The language list (the main menu's seventh entry) switches the
    // running program to English, its first language.
    ASSERT_FALSE(clickMenuButton().isEmpty());
    before = windowsOf(editor.processId());
    keys(QStringList(7, QStringLiteral("Down")) << QStringLiteral("Right"));
    ASSERT_FALSE(waitForNewWindow(before).isEmpty()) << "the language list did not open";
    keys({QStringLiteral("Return")});
    ASSERT_TRUE(pollUntil([&] { return windowName(mainWindowId).contains(QStringLiteral("Untitled")); }))
        << windowName(mainWindowId).toStdString();
    const QString english = askAboutTheChange(QStringLiteral("lang-save-question-en.png"));
    EXPECT_TRUE(english.contains(QStringLiteral("Cancel"))) << english.toStdString();
    EXPECT_TRUE(english.contains(QStringLiteral("Untitled"))) << english.toStdString();
    EXPECT_FALSE(english.contains(QStringLiteral("取消"))) << english.toStdString();
}

}  // namespace
}  // namespace toliva

int main(int argc, char** argv) { return toliva::test::RunJourneys(argc, argv); }
