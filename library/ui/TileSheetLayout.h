// The tile sheet's geometry without a window: where the cells of a list go,
// how tiles are packed into rows, the book-page header, scrolling and the
// place of an extension page. Everything here is plain arithmetic on
// integers and floats, so the rules are tested by tables.
#pragma once

#include <QRect>

#include <vector>

namespace toliva {

// The rectangle of an item that is not on screen.
inline const QRect kHiddenCellRect(QPoint(0, 0), QPoint(1, 1));

// The UI metric: 12 x scale + 3, whole pixels (caption and text height).
int TileSheetUIMetric(float uiScale);

// ---- list layout (notes and book pages)

struct ListLayoutInput {
    QRect client;  // the client rectangle (left, top, right, bottom)
    int scrollPos = 0;
    float uiScale = 1.0f;
    bool bookPage = false;           // draws the header band first
    std::vector<float> itemHeights;  // each item's picture height (fitted)
};

struct ListLayout {
    QRect header;              // book page only: the header band (top moved down by 5)
    int headerBottom = 0;      // where the rule under the band goes
    std::vector<QRect> cells;  // one per item; kHiddenCellRect when off screen
    std::vector<bool> visible;
    int lastCellBottom = 0;    // the last cell's bottom (where a footer goes)
    float contentHeight = 10;  // before the footer and the last 20 pixels
    float lastCellHeight = 0;
};

// Lays the cells out top to bottom: each cell is its picture height + 12.
// contentHeight is complete except for the footer's height and the closing
// 20 pixels (ListLayoutFinish).
ListLayout LayoutList(const ListLayoutInput& in);
// The content height once the footer (its measured height, 0 without one)
// is added: + the last cell's height + footer + 20.
float ListLayoutFinish(const ListLayout& layout, float footerHeight);

// The book-page header's three buttons inside the band: 0 the book list,
// 1 the previous page, 2 the next page.
struct BookHeaderButtons {
    QRect button[3];
};
BookHeaderButtons LayoutBookHeader(const QRect& band, float uiScale);

// ---- tile layout

struct TileInput {
    float width = 0;   // the picture's width (fitted)
    float height = 0;  // the picture's height
    bool caption = false;
};

struct TileLayoutInput {
    QRect client;
    int scrollPos = 0;
    float uiScale = 1.0f;
    std::vector<TileInput> items;
};

struct TileLayout {
    std::vector<QRect> cells;  // one per item (captions: their heading row)
    float contentHeight = 10;
};

// A tile's width: the picture's width but at least 24, rounded down to a
// multiple of 8 (23 gives 24, 47 gives 40).
int TileWidth(float pictureWidth);

// What a tile draws around its picture on each side: the 2-pixel inset, the
// 1-pixel frame and 1 pixel of air. A picture's display size is the size of
// its ink (its blank margin left out), so a tile sized to that alone cuts the
// formula off at both sides and at the top and bottom.
constexpr int kTilePictureBorder = 4;
// The size the tile layout packs for a picture of the display size: the
// border on both sides, and in width the 7 pixels that rounding down to a
// multiple of 8 may take. The picture then fits inside its tile whatever
// the row makes of the tile.
TileInput TileForPicture(float pictureWidth, float pictureHeight);
// Packs the tiles into rows, section by section (a caption item starts a
// section and takes a heading row of its own). Rows are filled first-fit in
// list order; a tile wider than an empty row gets a row of its own, clipped
// to the sheet. The spare width of a row is shared out between its tiles and
// the last tile ends at the sheet's right edge.
TileLayout LayoutTiles(const TileLayoutInput& in);

// ---- scrolling

// Scroll-bar request codes (the window system's numbering).
enum ScrollCode { kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3, kThumbPosition = 4, kThumbTrack = 5 };

// The scroll bar's maximum for a content height: content + 100, never below
// 0; and the largest position a sheet of that client height can scroll to.
int ScrollRangeMaximum(float contentHeight);
int MaxScrollPosition(float contentHeight, int clientHeight);
// The position a scroll-bar request leads to, clamped to 0 .. maxPos.
int ScrollTarget(int code, int oldPos, int thumbPos, int maxPos);
// The wheel: the position moved by pixels (minus the wheel's delta),
// clamped; the old position when nothing is to happen (a zero move, up at
// the top, down at the maximum).
int WheelTarget(int pixels, int oldPos, int maxPos);

// ---- pointer

// A drag starts once the pointer has moved this far from the press point
// (the horizontal plus the vertical distance).
constexpr int kDragDistance = 11;
bool IsDragMove(const QPoint& press, const QPoint& now);

// ---- extension page

struct ExtensionPagePlacement {
    int width = 0, height = 0;
    int x = 0, y = 0;
};
// Where an extension page goes in a client area of cw x ch at the scale,
// scrolled to scrollPos.
ExtensionPagePlacement PlaceExtensionPage(int clientWidth, int clientHeight, float uiScale, int scrollPos);

}  // namespace toliva
