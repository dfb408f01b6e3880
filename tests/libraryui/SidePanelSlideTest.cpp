// The side panel's arithmetic: its header band, where its children go, and
// the steps of the book list's slide.
#include "library/ui/SidePanelSlide.h"

#include <gtest/gtest.h>

namespace toliva {
namespace {

TEST(SidePanelSlideTest, HeaderAndChildrenFollowTheInterfaceScale) {
    struct Case {
        float scale;
        int header, lineY;
    };
    // In every row the line lies one pixel above the header's end, so a header of 44 gives a line
    // at 43.
    for (const Case c : {Case{1.0f, 44, 43}, Case{1.5f, 56, 55}, Case{1.25f, 50, 49}}) {
        EXPECT_EQ(SidePanelHeaderHeight(c.scale), c.header) << c.scale;
        EXPECT_EQ(SidePanelHeaderLineY(0, c.scale), c.lineY) << c.scale;
    }
    const SidePanelPlaces p = LayOutSidePanel(QRect(0, 0, 200, 500), 1.0f);
    EXPECT_EQ(p.bookList, QRect(0, 0, 200, 500));
    // The sheets take what lies below the header, 500 - 44 = 456 high; sheets and toolbar both
    // start one pixel in from the left edge.
    EXPECT_EQ(p.sheets, QRect(1, 44, 199, 456));
    EXPECT_EQ(p.toolbar, QRect(1, 1, 199, 42));
}

TEST(SidePanelSlideTest, SlidingInTakesEightStepsAndEndsAtTheLeftEdge) {
    SidePanelSlide slide;
    slide.StartIn(0, 0, 240, 400);
    // The step is an eighth of the width, 240 / 8 = 30, and the first frame already shows one
    // step: left edge at 210, width 30.
    EXPECT_EQ(slide.step(), 30);
    EXPECT_EQ(slide.InRect(), QRect(210, 0, 30, 400));
    int ticks = 0;
    while (slide.TickIn()) ++ticks;
    // Six ticks return true and the seventh returns false with the list at the left edge: 210 - 7
    // × 30 = 0.
    EXPECT_EQ(ticks, 6);
    EXPECT_EQ(slide.InRect(), QRect(0, 0, 240, 400));
}

TEST(SidePanelSlideTest, SlidingOutMovesRightUntilOneStepIsLeft) {
    SidePanelSlide slide;
    slide.StartOut(240);
    int ticks = 0;
    while (slide.TickOut()) ++ticks;
    // Sliding out from 240, seven ticks pass and the slide stops with one step of 30 still
    // showing, at x 210.
    EXPECT_EQ(ticks, 7);
    EXPECT_EQ(slide.x(), 210);
}

TEST(SidePanelSlideTest, APanelNarrowerThanEightPixelsStillEndsItsSlide) {
    // A step of 0 would never reach the end.
    SidePanelSlide slide;
    // 5 / 8 is 0 in integer steps, yet the slide must still end on its first tick.
    slide.StartIn(0, 0, 5, 100);
    EXPECT_FALSE(slide.TickIn());
    EXPECT_EQ(slide.InRect().left(), 0);
    slide.StartOut(5);
    EXPECT_FALSE(slide.TickOut());
}

}  // namespace
}  // namespace toliva
