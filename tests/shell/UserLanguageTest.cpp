// The user's language beyond the program's own windows: Qt's buttons and
// dialogs, and the framework's texts Qt has none of (the name of a document
// not saved yet, the question about its changes), at start in either
// language, on a new user's first start (the locale's language), and after
// a choice in the main menu's language list.
#include "ShellTestSupport.h"

#include "editing/CommandCodes.h"
#include "sheet/CKwEESheet.h"
#include "shell/CTolivaDoc.h"
#include "uikit/QtTranslations.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>

namespace toliva::test {
namespace {

// What Qt's message boxes call their Cancel button now.
QString qtCancel() { return QCoreApplication::translate("QPlatformTheme", "Cancel"); }

struct Language {
    const char* cancel;    // Qt's Cancel button
    const char* title;     // the main window's title up to the zoom
    const char* question;  // the question about a changed new document
};
const Language kEnglish{"Cancel", "Toliva - Untitled - ", "Save changes to Untitled?"};
const Language kChinese{"取消", "Toliva - 无标题 - ", "是否保存对 无标题 的更改？"};

class UserLanguageTest : public ProgramFixture {
protected:
    void TearDown() override {
        ProgramFixture::TearDown();
        ApplyQtLanguage(QStringLiteral("en"));
    }
    bool start(const QString& locale = QStringLiteral("en_US.UTF-8")) {
        return startProgram({}, [&](CTolivaApp& program) { program.userLocale = locale; });
    }
    // Qt's texts, the title and, after a change, Ctrl+N's question (answered
    // Cancel: the change stays) in the language.
    void expectLanguage(const Language& l) {
        EXPECT_EQ(qtCancel().toStdString(), l.cancel);
        EXPECT_TRUE(frame().windowTitle().startsWith(QString::fromUtf8(l.title)))
            << frame().windowTitle().toStdString();
        ASSERT_TRUE(sheet().InsertLaTeXText(QStringLiteral("z")));
        messages.shown.clear();
        messages.answers = {IDCANCEL};
        sheet().ExecuteCommand(CMD_FILE_NEW);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text.toStdString(), l.question);
        EXPECT_EQ(messages.shown[0].flags & 0xF, unsigned(MB_YESNOCANCEL));
        EXPECT_TRUE(doc().IsModified());
    }
};

TEST_F(UserLanguageTest, TheStartPutsQtAndTheFrameworksTextsInTheLanguage) {
    const struct {
        const char* lanSel;
        const Language& language;
    } cases[] = {{"1", kEnglish}, {"2", kChinese}, {"1", kEnglish}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lanSel);
        writeString(kLanguage, QStringLiteral("LanSel"), QString::fromLatin1(c.lanSel));
        ASSERT_TRUE(start());
        expectLanguage(c.language);
        doc().SetModifiedFlag(false);
        stopProgram();
    }
}

TEST_F(UserLanguageTest, ANewUsersFirstStartSpeaksTheLocalesLanguage) {
    ASSERT_TRUE(start(QStringLiteral("zh_CN.UTF-8")));
    EXPECT_EQ(readString(kLanguage, QStringLiteral("LanSel")), QStringLiteral("2"));
    expectLanguage(kChinese);
}

TEST_F(UserLanguageTest, TheLanguageListSwitchesQtAndTheTitleAtOnce) {
    writeString(kLanguage, QStringLiteral("LanSel"), QStringLiteral("1"));
    ASSERT_TRUE(start());
    // The buttons of a dialog of Qt's that is open follow too.
    QColorDialog open;
    const auto openCancel = [&open] {
        // Qt tells the windows of the change with posted events.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        for (QDialogButtonBox* box : open.findChildren<QDialogButtonBox*>())
            if (QAbstractButton* cancel = box->button(QDialogButtonBox::Cancel)) return cancel->text();
        return QString();
    };
    EXPECT_EQ(openCancel(), QStringLiteral("Cancel"));
    sheet().ExecuteCommand(CMD_LANGUAGE_BASE + 2);
    EXPECT_EQ(openCancel(), QStringLiteral("取消"));
    expectLanguage(kChinese);
    doc().SetModifiedFlag(false);
    sheet().ExecuteCommand(CMD_LANGUAGE_BASE + 1);
    EXPECT_EQ(openCancel(), QStringLiteral("Cancel"));
    expectLanguage(kEnglish);
    doc().SetModifiedFlag(false);
}

}  // namespace
}  // namespace toliva::test
