// The program's start: its per-user folders, its language and its scale.
#include "officedialog/CSembrixApp.h"
#include "officedialog/CSembrixDlg.h"

#include "ScratchRegistryHome.h"
#include "TestSupport.h"
#include "platform/AppContext.h"
#include "platform/RegKey.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace toliva {
namespace {

TEST(SembrixApp, LanguageFromTheStoreChineseWhenMissing) {
    struct Row {
        const char* lanSel;  // null: no value
        int number;
        const char* code;
    };
    for (const Row& r :
         {Row{nullptr, 2, "cn"}, Row{"2", 2, "cn"}, Row{"1", 1, "en"}, Row{"7", 7, "en"}, Row{"x", 0, "en"}}) {
        test::ScratchFolder home;
        test::ScratchRegistryHome registry(home.path());
        if (r.lanSel) {
            RegKey key;
            ASSERT_TRUE(OpenRegKey(kLanguageKey, key));
            WriteRegString(key, QStringLiteral("LanSel"), QLatin1String(r.lanSel));
        }
        CSembrixApp theApp;
        theApp.InitSettings();
        EXPECT_EQ(theApp.languageNumber, r.number) << (r.lanSel ? r.lanSel : "missing");
        EXPECT_EQ(theApp.languageCode, QLatin1String(r.code));
        CSembrixDlg dialog;
        theApp.ConfigureDialog(dialog);
        EXPECT_EQ(dialog.languageCode, QLatin1String(r.code));
    }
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
