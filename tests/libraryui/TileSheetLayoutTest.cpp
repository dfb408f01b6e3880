// The tile sheet's geometry: tile widths, first-fit rows, the last tile's
// edge, tiles wider than the sheet, captions, the list cells, scrolling, the
// drag distance and the place of an extension page.
#include "library/ui/TileSheetLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace toliva {
namespace {

// Builds a tile layout input with a client area of the given width and 400 pixels high. It holds
// one non-caption tile per width, all of the same height.
TileLayoutInput tiles(int clientWidth, std::initializer_list<float> widths, float height = 30) {
    TileLayoutInput in;
    in.client = QRect(0, 0, clientWidth, 400);
    for (float w : widths) in.items.push_back({w, height, false});
    return in;
}

// TileWidth rounds down to a multiple of 8, with 24 as the least: 47 gives 40, 100.9 gives 96 and
// 31 gives 24. Zero, negative, NaN and infinite widths all give 24.
TEST(TileSheetLayout, TileWidthsAreAtLeast24AndMultiplesOf8) {
    const struct {
        float picture;
        int width;
    } cases[] = {{23, 24},
                 {47, 40},
                 {0, 24},
                 {24, 24},
                 {31, 24},
                 {32, 32},
                 {-5, 24},
                 {100.9f, 96},
                 {std::numeric_limits<float>::quiet_NaN(), 24},
                 {std::numeric_limits<float>::infinity(), 24}};
    for (const auto& c : cases) EXPECT_EQ(TileWidth(c.picture), c.width) << c.picture;
}

TEST(TileSheetLayout, NarrowTilePlacedAheadOfWideOneFirstFit) {
    // 100 fills the first row so that 150 does not fit; 80 does and joins it.
    const TileLayout out = LayoutTiles(tiles(200, {100, 150, 80}));
    ASSERT_EQ(out.cells.size(), 3u);
    // The 80 tile (cell 2) shares the first row's top, while the 150 tile (cell 1) goes to a later
    // row. Cells stay in input order; only their placement reorders.
    EXPECT_EQ(out.cells[2].top(), out.cells[0].top());
    EXPECT_GT(out.cells[1].top(), out.cells[0].top());
    EXPECT_LT(out.cells[0].left(), out.cells[2].left());
}

// For each width, the rightmost tile of every row must end at width - 1, so the rows are set
// against the right edge.
TEST(TileSheetLayout, EveryRowEndsAtTheSheetsRightEdge) {
    for (int width : {120, 200, 333, 640}) {
        const TileLayout out = LayoutTiles(tiles(width, {24, 40, 56, 24, 100, 32, 48, 24, 24, 80}));
        // Rows are told apart by the top of their cells; for each row, the cell with the largest
        // left edge is kept.
        std::map<int, QRect> lastOfRow;
        for (const QRect& r : out.cells) {
            auto& last = lastOfRow[r.top()];
            if (last.isNull() || r.left() > last.left()) last = r;
        }
        for (const auto& [top, r] : lastOfRow) EXPECT_EQ(r.left() + r.width(), width - 1) << width << " row " << top;
        // Tiles of a row do not overlap and keep their order.
        for (size_t i = 1; i < out.cells.size(); ++i) {
            // Two neighbours in input order on one row must not overlap, and the later one must
            // stand to the right.
            if (out.cells[i].top() == out.cells[i - 1].top()) {
                EXPECT_GE(out.cells[i].left(), out.cells[i - 1].left() + out.cells[i - 1].width());
            }
        }
    }
}

// At a 30-pixel width every tile is wider than the row. Each cell is still kept within 0 to 30
// with a positive width, and the first and third cells fall on different rows.
TEST(TileSheetLayout, TileWiderThanTheSheetGetsARowOfItsOwnAndTheLayoutEnds) {
    // A narrow panel: the 36-pixel minimum of a picture at a base scale
    // above 1 is wider than the row.
    const TileLayout out = LayoutTiles(tiles(30, {48, 24, 72}));
    ASSERT_EQ(out.cells.size(), 3u);
    for (const QRect& r : out.cells) {
        EXPECT_GE(r.left(), 0);
        EXPECT_LE(r.left() + r.width(), 30);
        EXPECT_GT(r.width(), 0);
    }
    EXPECT_NE(out.cells[0].top(), out.cells[2].top());
}

// An empty caption item is inserted between the two tiles and a third tile is added after them.
// The caption's cell starts at x = 4 and is TileSheetUIMetric(1.0) + 18 high.
TEST(TileSheetLayout, CaptionsStartSectionsWithAHeadingRow) {
    TileLayoutInput in = tiles(300, {40, 40});
    in.items.insert(in.items.begin() + 1, TileInput{0, 0, true});
    in.items.push_back({40, 30, false});
    const TileLayout out = LayoutTiles(in);
    const int h = TileSheetUIMetric(1.0f);
    // The caption's heading row spans the sheet and its tiles stand below it.
    EXPECT_EQ(out.cells[1].left(), 4);
    EXPECT_EQ(out.cells[1].height(), h + 18);
    EXPECT_GT(out.cells[2].top(), out.cells[1].bottom());
    EXPECT_EQ(out.cells[2].top(), out.cells[3].top());
    EXPECT_GT(out.cells[1].top(), out.cells[0].top());
}

// At scale 2, tiles 5 high still get a row 16 × 2 = 32 high. Making one tile 70 high raises the
// row to 70, and the content height becomes 10 + 70.
TEST(TileSheetLayout, RowHeightIsAtLeast16ScaledAndFollowsTheTallestTile) {
    TileLayoutInput in = tiles(300, {40, 40}, 5);
    in.uiScale = 2.0f;
    EXPECT_EQ(LayoutTiles(in).cells[0].height(), 32);
    in.items[1].height = 70;
    const TileLayout out = LayoutTiles(in);
    EXPECT_EQ(out.cells[0].height(), 70);
    EXPECT_FLOAT_EQ(out.contentHeight, 10 + 70);
}

// Each list cell is its picture height plus 12, with the bottom row included: 20 gives a height of
// 33, from -1 to 31. The next cell starts on that bottom row, at 31. Content height is 10 plus
// each height + 12. The fourth item lies past the 100-pixel client and gets kHiddenCellRect.
// ListLayoutFinish adds 22, the argument and 20. On a book page the cells move down 70 and the
// header starts at -1 + 5.
TEST(TileSheetLayout, ListCellsArePictureHeightPlus12AndHiddenOffScreen) {
    ListLayoutInput in;
    in.client = QRect(0, 0, 200, 100);
    in.itemHeights = {20, 40, 200, 10};
    const ListLayout out = LayoutList(in);
    EXPECT_EQ(out.cells[0].top(), -1);
    EXPECT_EQ(out.cells[0].height(), 33);  // bottom included
    EXPECT_EQ(out.cells[1].top(), 31);
    EXPECT_FALSE(out.visible[3]);
    EXPECT_EQ(out.cells[3], kHiddenCellRect);
    EXPECT_FLOAT_EQ(out.contentHeight, 10 + 32 + 52 + 212 + 22);
    EXPECT_FLOAT_EQ(ListLayoutFinish(out, 5), out.contentHeight + 22 + 5 + 20);

    in.bookPage = true;
    in.uiScale = 1.0f;
    const ListLayout page = LayoutList(in);
    EXPECT_EQ(page.cells[0].top(), -1 + 70);
    EXPECT_EQ(page.header.top(), -1 + 5);
}

// Each case runs one scroll code from an old position, with a thumb position and a maximum. A
// thumb at 347 gives 340, or 300 when the maximum is 300. A line moves 50 and a page 200, both
// clamped to 0 and the maximum. Thumb tracking keeps the old position.
TEST(TileSheetLayout, ScrollRequests) {
    const struct {
        int code, old, thumb, max, expected;
    } cases[] = {
        {kThumbPosition, 0, 347, 1000, 340}, {kThumbPosition, 0, 347, 300, 300},
        {kLineDown, 500, 0, 500, 500},  // at the maximum it stays
        {kLineDown, 100, 0, 500, 150},       {kLineUp, 20, 0, 500, 0},
        {kPageDown, 100, 0, 500, 300},       {kPageUp, 100, 0, 500, 0},
        {kThumbTrack, 120, 347, 500, 120},   {kLineDown, 0, 0, 0, 0},  // nothing to scroll
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScrollTarget(c.code, c.old, c.thumb, c.max), c.expected) << c.code << " " << c.old;
}

// The range is the content height plus 100, never below 0; NaN counts as 0, giving 100. The
// highest position is the range minus the window height, floored at 0: 400 + 100 - 300 = 200.
TEST(TileSheetLayout, ScrollRangeIsContentPlus100NeverBelowZero) {
    EXPECT_EQ(ScrollRangeMaximum(400), 500);
    EXPECT_EQ(ScrollRangeMaximum(-300), 0);
    EXPECT_EQ(ScrollRangeMaximum(std::numeric_limits<float>::quiet_NaN()), 100);
    EXPECT_EQ(MaxScrollPosition(400, 300), 200);
    EXPECT_EQ(MaxScrollPosition(400, 900), 0);  // a window taller than that cannot scroll
}

// A wheel delta of -120 moves up 120, for example from 200 to 80, and +120 moves down 120. Both
// are clamped to 0 and the maximum, so 450 goes only to 500.
TEST(TileSheetLayout, Wheel) {
    EXPECT_EQ(WheelTarget(-120, 0, 500), 0);     // up at the top
    EXPECT_EQ(WheelTarget(120, 500, 500), 500);  // down at the maximum
    EXPECT_EQ(WheelTarget(0, 40, 500), 40);
    EXPECT_EQ(WheelTarget(-120, 200, 500), 80);
    EXPECT_EQ(WheelTarget(120, 450, 500), 500);
}

// The test counts the distance as |dx| + |dy|: (5, 5) and (10, 0) both sum to 10 and are no drag,
// while (6, 5) and (-6, -5) sum to 11 and are a drag.
TEST(TileSheetLayout, DragStartsAt11Pixels) {
    EXPECT_FALSE(IsDragMove(QPoint(10, 10), QPoint(15, 15)));
    EXPECT_FALSE(IsDragMove(QPoint(10, 10), QPoint(0, 10)));
    EXPECT_TRUE(IsDragMove(QPoint(10, 10), QPoint(16, 15)));
    EXPECT_TRUE(IsDragMove(QPoint(10, 10), QPoint(4, 5)));
}

// On a 300-wide sheet the page is 288 wide at x = 6, centred with 6 on each side. On a 1000-wide
// sheet it is capped at 320 and centred at x = (1000 - 320) / 2 = 340. The last argument raises y
// by that much: 78 with 0, 48 with 30.
TEST(TileSheetLayout, ExtensionPagePlacement) {
    const ExtensionPagePlacement p = PlaceExtensionPage(300, 600, 1.0f, 0);
    EXPECT_EQ(p.width, 288);
    EXPECT_EQ(p.height, 800);
    EXPECT_EQ(p.x, 6);
    EXPECT_EQ(p.y, 78);
    const ExtensionPagePlacement wide = PlaceExtensionPage(1000, 1200, 1.0f, 30);
    EXPECT_EQ(wide.width, 320);
    EXPECT_EQ(wide.height, 1117);
    EXPECT_EQ(wide.x, 340);
    EXPECT_EQ(wide.y, 48);
}

// In a 300 × 71 header, button 0 spans x 22 to 277 along the top, 0 to 20. Buttons 1 and 2 are 17
// × 23 at y 27, one at x 5 and one at x 277, below the end of button 0.
TEST(TileSheetLayout, BookHeaderButtons) {
    const BookHeaderButtons b = LayoutBookHeader(QRect(QPoint(0, 0), QPoint(299, 70)), 1.0f);
    EXPECT_EQ(b.button[0], QRect(QPoint(22, 0), QPoint(277, 20)));
    EXPECT_EQ(b.button[1], QRect(5, 27, 17, 23));
    EXPECT_EQ(b.button[2], QRect(277, 27, 17, 23));
}

}  // namespace
}  // namespace toliva
