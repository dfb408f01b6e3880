// The entry's checks and results, driven through the dispatcher both
// plug-ins use, with a page that records what reaches it.
#include "extensions/ExtTestSupport.h"
#include "extensions/framework/CKwUDPage.h"
#include "extensions/framework/ExtEntry.h"

#include <gtest/gtest.h>

#include <QPainter>

using namespace toliva;

namespace {

int g_clicks = 0;
int g_menuCommands = 0;
int g_pagesAlive = 0;

class CountingPage : public CKwUDPage {
public:
    explicit CountingPage(QWidget* host) : CKwUDPage(host, 1.0f) { ++g_pagesAlive; }
    ~CountingPage() override { --g_pagesAlive; }
    void OnClick() override {
        ++g_clicks;
        CKwUDPage::OnClick();
    }
    void OnMenuCommand(HostBlock*) override { ++g_menuCommands; }
};

CKwUDPage* makeCountingPage(QWidget* host) { return new CountingPage(host); }

class ExtInterface : public ::testing::Test {
protected:
    void SetUp() override {
        g_clicks = g_menuCommands = 0;
        host.resize(300, 600);
    }
    void TearDown() override {
        if (page) send(EXTCMD_DESTROY);
        EXPECT_EQ(g_pagesAlive, 0);
    }
    int32_t send(int32_t command) { return DispatchExtCommand(&page, &block, &host, &command, &makeCountingPage); }

    QWidget host;
    HostBlock block;
    void* page = nullptr;
};

TEST_F(ExtInterface, ResultsOfEveryCommand) {
    ASSERT_EQ(send(EXTCMD_CREATE), EXTRES_DONE);
    ASSERT_NE(page, nullptr);
    struct Case {
        int32_t command;
        int32_t result;
    };
    const Case cases[] = {
        {EXTCMD_SET_ORIGIN, 1},
        {EXTCMD_SET_SIZE, 1},
        {EXTCMD_SET_POSITION, 1},
        {EXTCMD_SET_LAYOUT_SIZE, 1},
        {EXTCMD_LAYOUT, 1},
        {EXTCMD_REDRAW, 1},
        {EXTCMD_PAINT, 1},
        {EXTCMD_BUTTON_UP, 1},
        {EXTCMD_GET_TITLE, 1},
        {EXTCMD_GET_HEIGHT, 1},
        {EXTCMD_BUILD_MENU, 0},
        {EXTCMD_MENU_COMMAND, 0},
        {0, 0},
        {10, 0},
        {18, 0},
        {34, 0},
        {50, 0},
        {-1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(send(c.command), c.result) << "command " << c.command;
    EXPECT_EQ(block.strTitle, QStringLiteral("Untitled"));
    EXPECT_EQ(block.y, 100);  // the page base's height
    EXPECT_EQ(g_menuCommands, 1);
}

TEST_F(ExtInterface, RefusedCalls) {
    int32_t command = EXTCMD_CREATE;
    // Without a record or a host window nothing is made.
    EXPECT_EQ(DispatchExtCommand(&page, nullptr, &host, &command, &makeCountingPage), EXTRES_NONE);
    EXPECT_EQ(DispatchExtCommand(&page, &block, nullptr, &command, &makeCountingPage), EXTRES_NONE);
    EXPECT_EQ(page, nullptr);
    // Every command but create needs a page.
    EXPECT_EQ(send(EXTCMD_GET_HEIGHT), EXTRES_NONE);
    EXPECT_EQ(send(EXTCMD_DESTROY), EXTRES_NONE);
    ASSERT_EQ(send(EXTCMD_CREATE), EXTRES_DONE);
    // Code 0 is refused even with a page.
    EXPECT_EQ(send(0), EXTRES_NONE);
    // A second create on a live handle would lose the page: refused.
    void* before = page;
    EXPECT_EQ(send(EXTCMD_CREATE), EXTRES_NONE);
    EXPECT_EQ(page, before);
    // After destroy the cleared handle refuses everything.
    EXPECT_EQ(send(EXTCMD_DESTROY), EXTRES_DONE);
    EXPECT_EQ(page, nullptr);
    EXPECT_EQ(send(EXTCMD_GET_TITLE), EXTRES_NONE);
    EXPECT_EQ(send(EXTCMD_LAYOUT), EXTRES_NONE);
}

TEST_F(ExtInterface, ReleaseWithoutPressRunsNoClick) {
    ASSERT_EQ(send(EXTCMD_CREATE), EXTRES_DONE);
    EXPECT_EQ(send(EXTCMD_BUTTON_UP), EXTRES_DONE);
    EXPECT_EQ(g_clicks, 0);
    // A press on no control is no hit either.
    block.x = 5;
    block.y = 5;
    EXPECT_EQ(send(EXTCMD_BUTTON_DOWN), EXTRES_DONE);
    EXPECT_EQ(send(EXTCMD_BUTTON_UP), EXTRES_DONE);
    EXPECT_EQ(g_clicks, 0);
}

TEST_F(ExtInterface, MenuAtAnEmptyPointLeavesTheListEmpty) {
    ASSERT_EQ(send(EXTCMD_CREATE), EXTRES_DONE);
    std::vector<ExtMenuItem*> list;
    block.pMenuList = &list;
    block.x = 10;
    block.y = 10;
    EXPECT_EQ(send(EXTCMD_BUILD_MENU), EXTRES_NONE);
    EXPECT_TRUE(list.empty());
}

TEST_F(ExtInterface, PaintWithoutPainterIsHarmless) {
    ASSERT_EQ(send(EXTCMD_CREATE), EXTRES_DONE);
    block.pDC = nullptr;
    EXPECT_EQ(send(EXTCMD_PAINT), EXTRES_DONE);
}

}  // namespace
