// The program's start: its per-user folders, its language and its scale.
#include "officedialog/CSembrixApp.h"
#include "officedialog/CSembrixDlg.h"

#include "ScratchRegistryHome.h"
#include "TestSupport.h"
#include "platform/AppContext.h"
#include "platform/RegKey.h"
#include "uikit/QtTranslations.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace toliva {
namespace {

// The language the store names; a new user's store first gets the locale's,
// as the installer leaves it (and the editor stores it at its start), so a
// new user under an English locale sees English. Qt's own texts follow.
TEST(SembrixApp, LanguageFromTheStoreTheLocalesWhenMissing) {
    struct Row {
        const char* lanSel;  // null: no value
        const char* locale;
        int number;
        const char* code;
        const char* cancel;  // Qt's Cancel button
    };
    for (const Row& r : {Row{nullptr, "en_US.UTF-8", 1, "en", "Cancel"}, Row{nullptr, "C", 1, "en", "Cancel"},
                         Row{nullptr, "zh_CN.UTF-8", 2, "cn", "取消"}, Row{"2", "en_US.UTF-8", 2, "cn", "取消"},
                         Row{"1", "zh_CN.UTF-8", 1, "en", "Cancel"}, Row{"7", "zh_CN", 7, "en", "Cancel"},
                         Row{"x", "en_US.UTF-8", 0, "en", "Cancel"}}) {
        SCOPED_TRACE(std::string(r.lanSel ? r.lanSel : "missing") + " " + r.locale);
        test::ScratchFolder home;
        test::ScratchRegistryHome registry(home.path());
        if (r.lanSel) {
            RegKey key;
            ASSERT_TRUE(OpenRegKey(kLanguageKey, key));
            WriteRegString(key, QStringLiteral("LanSel"), QLatin1String(r.lanSel));
        }
        CSembrixApp theApp;
        theApp.userLocale = QLatin1String(r.locale);
        theApp.InitSettings();
        EXPECT_EQ(theApp.languageNumber, r.number);
        EXPECT_EQ(theApp.languageCode, QLatin1String(r.code));
        CSembrixDlg dialog;
        theApp.ConfigureDialog(dialog);
        EXPECT_EQ(dialog.languageCode, QLatin1String(r.code));
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), r.cancel);
        // The store now names the language, as the editor leaves it.
        RegKey key;
        QString stored;
        ASSERT_TRUE(OpenRegKey(kLanguageKey, key));
        EXPECT_TRUE(ReadRegString(key, QStringLiteral("LanSel"), stored, QString()));
        EXPECT_EQ(stored, r.lanSel ? QLatin1String(r.lanSel) : QString::number(r.number));
    }
    ApplyQtLanguage(QStringLiteral("en"));
}

TEST(SembrixApp, MakesItsOwnPerUserFoldersAndTextSize) {
    test::ScratchFolder home;
    test::ScratchRegistryHome registry(home.path());
    const float scale = app().uiScale;
    CSembrixApp theApp;
    theApp.InitSettings();
    EXPECT_EQ(theApp.userFolder, home.path() + QStringLiteral("/Sembrix/"));
    EXPECT_EQ(theApp.tempFolder, home.path() + QStringLiteral("/Sembrix/Temp/"));
    EXPECT_TRUE(QFileInfo(theApp.tempFolder).isDir());
    EXPECT_GT(theApp.dpiScale, 0.0f);
    EXPECT_EQ(theApp.textSize, int(25.0f * theApp.dpiScale));
    EXPECT_FLOAT_EQ(app().uiScale, theApp.dpiScale);
    app().uiScale = scale;
}

}  // namespace
}  // namespace toliva
