/*
 * Turns the tile sheet's inputs into rectangles with plain arithmetic: list cells under an
 * optional book-page band, the header's buttons, tiles packed into rows section by section, scroll
 * positions and the extension page's place. The layout functions fill a content height that
 * ScrollRangeMaximum and MaxScrollPosition turn into the scroll range. A list's height is finished
 * only after ListLayoutFinish adds the footer. Each function depends only on its arguments.
 */
#include "library/ui/TileSheetLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace toliva {

// Scale 1 gives 15, scale 1.5 gives 21.
int TileSheetUIMetric(float uiScale) { return int(uiScale * 12.0f + 3.0f); }

// ---- list layout

ListLayout LayoutList(const ListLayoutInput& in) {
    ListLayout out;
    const QRect& c = in.client;
    const float s = in.uiScale;
    // y runs in floats so fractional picture heights add up without drift; each rectangle
    // truncates on its own.
    float y = float(c.top() - in.scrollPos - 1);
    out.contentHeight = 10;
    if (in.bookPage) {
        // At scale 1 the band is 70 pixels, and its rectangle starts 5 pixels lower.
        const float band = 30.0f * s + 40.0f;
        out.header = QRect(QPoint(c.left(), int(y) + 5), QPoint(c.right(), int(y + band)));
        out.headerBottom = int(y + band);
        y += band;
        out.contentHeight += band;
    }
    out.cells.reserve(in.itemHeights.size());
    out.visible.reserve(in.itemHeights.size());
    out.lastCellBottom = int(y);
    for (float pictureHeight : in.itemHeights) {
        const float h = pictureHeight + 12.0f;
        const int top = int(y);
        const int bottom = int(y + h);
        out.contentHeight += h;
        // Off-screen cells still advance y, so the cells below keep their places.
        const bool shown = bottom >= c.top() && top <= c.bottom();
        out.cells.push_back(shown ? QRect(QPoint(c.left(), top), QPoint(c.right(), bottom)) : kHiddenCellRect);
        out.visible.push_back(shown);
        out.lastCellBottom = bottom;
        out.lastCellHeight = h;
        y += h;
    }
    return out;
}

float ListLayoutFinish(const ListLayout& layout, float footerHeight) {
    // Example: with no band, pictures 100 and 50 give 10 + 112 + 62 = 184; a 30-pixel footer makes
    // 184 + 62 + 30 + 20 = 296.
    return layout.contentHeight + layout.lastCellHeight + footerHeight + 20.0f;
}

BookHeaderButtons LayoutBookHeader(const QRect& band, float s) {
    BookHeaderButtons out;
    const int hx = band.left(), hy = band.top(), hr = band.right();
    // At scale 1, b is 20 and the buttons are 17 x 23 at 27 below the band's top; button 0 spans
    // the band 22 in from each side.
    const int b = int(7.0f * s + 13.0f);
    const int bw = int(7.0f + 10.0f * s), bh = int(7.0f + 16.0f * s);
    const int by = hy + int(20.0f * s + 7.0f);
    out.button[0] = QRect(QPoint(hx + 22, hy), QPoint(hr - 22, hy + b));
    out.button[1] = QRect(hx + 5, by, bw, bh);
    out.button[2] = QRect(hr - 12 - int(10.0f * s), by, bw, bh);
    return out;
}

// ---- tile layout

int TileWidth(float pictureWidth) {
    // NaN, infinity and widths under 24 all become 24.
    const float w = std::isfinite(pictureWidth) ? std::max(pictureWidth, 24.0f) : 24.0f;
    // Far beyond any screen: keep the arithmetic in range.
    const int whole = int(std::min(w, 1.0e6f));
    return whole / 8 * 8;
}

TileInput TileForPicture(float pictureWidth, float pictureHeight) {
    TileInput tile;
    // A 100 x 40 picture packs as 115 x 48; TileWidth(115) is 112, still wide enough for the
    // picture and its 4-pixel border on each side.
    tile.width = pictureWidth + float(2 * kTilePictureBorder + 7);
    tile.height = pictureHeight + float(2 * kTilePictureBorder);
    return tile;
}

namespace {

// Places one row's tiles: shares out the spare width and makes the last
// tile end at the sheet's right edge.
void finishRow(std::vector<QRect>& cells, const std::vector<size_t>& row, const std::vector<int>& left,
               const std::vector<int>& width, const QRect& client, int top, int height) {
    if (row.empty()) return;
    int sum = 0;
    for (int w : width) sum += w;
    const int count = int(row.size());
    const int spare = client.width() - sum - 1;
    // Example: client 0 to 400 wide, widths 112 and 200: spare 87, gap 29. Tile 0 spans 2 to 143,
    // and tile 1 starts at 143 and is stretched to 399.
    const int g = spare > 0 ? spare / (count + 1) : 0;
    for (int j = 0; j < count; ++j) {
        int l = left[size_t(j)] + j * g;
        int r = l + width[size_t(j)] + g;  // exclusive right edge
        if (j == count - 1) r = client.left() + client.width() - 1;
        if (r <= l) r = l + 1;
        cells[row[size_t(j)]] = QRect(l, top, r - l, height);
    }
}

}  // namespace

TileLayout LayoutTiles(const TileLayoutInput& in) {
    TileLayout out;
    const QRect& c = in.client;
    const float s = in.uiScale;
    const int h = TileSheetUIMetric(s);
    const int rowMin = int(16.0f * s);
    const int rightLimit = c.left() + c.width() - 3;
    int y = c.top() - in.scrollPos - 1 + 3;
    out.contentHeight = 10;
    // Cells start hidden; every caption and tile is overwritten below.
    out.cells.assign(in.items.size(), kHiddenCellRect);

    size_t i = 0;
    const size_t n = in.items.size();
    while (i < n) {
        // One section: an optional caption, then the tiles up to the next one.
        if (in.items[i].caption) {
            out.cells[i] = QRect(QPoint(c.left() + 4, y + 2), QPoint(c.left() + c.width() - 3, y + 2 + h + 17));
            y += h + 21;
            out.contentHeight += float(h + 21);
            ++i;
        }
        size_t end = i;
        while (end < n && !in.items[end].caption) ++end;

        std::vector<bool> placed(end - i, false);
        size_t left = end - i;
        // Each pass places at least the first unplaced tile, either because it fits the empty row
        // or because it goes alone, so the loop ends.
        while (left > 0) {
            std::vector<size_t> row;
            std::vector<int> xs, widths;
            int x = c.left() + 2;
            int rowHeight = rowMin;
            for (size_t k = i; k < end; ++k) {
                if (placed[k - i]) continue;
                const int w = TileWidth(in.items[k].width);
                const bool fits = x + w <= rightLimit;
                // A tile that does not fit even an empty row gets one of its
                // own; otherwise it would wait for a later row for ever.
                const bool alone = row.empty() && c.left() + 2 + w > rightLimit;
                if (!fits && !alone) continue;
                row.push_back(k);
                xs.push_back(x);
                widths.push_back(alone ? std::max(1, rightLimit - x) : w);
                placed[k - i] = true;
                --left;
                const float th = std::isfinite(in.items[k].height) ? in.items[k].height : 0.0f;
                // The row takes its tallest tile but at least 16 x scale; a non-finite height
                // counts as 0.
                rowHeight = std::max(rowHeight, int(std::min(th, 1.0e6f)));
                x += w;
                if (alone) break;
            }
            finishRow(out.cells, row, xs, widths, c, y, rowHeight);
            y += rowHeight;
            out.contentHeight += float(rowHeight);
        }
        i = end;
    }
    return out;
}

// ---- scrolling

int ScrollRangeMaximum(float contentHeight) {
    if (!std::isfinite(contentHeight)) return 100;
    // The cap keeps the int conversion in range.
    const float m = std::min(contentHeight, 1.0e9f) + 100.0f;
    return std::max(0, int(m));
}

int MaxScrollPosition(float contentHeight, int clientHeight) {
    return std::max(0, ScrollRangeMaximum(contentHeight) - clientHeight);
}

int ScrollTarget(int code, int oldPos, int thumbPos, int maxPos) {
    int pos = oldPos;
    switch (code) {
    case kLineUp: pos = oldPos - 50; break;
    case kLineDown: pos = oldPos + 50; break;
    case kPageUp: pos = oldPos - 200; break;
    case kPageDown: pos = oldPos + 200; break;
    // The thumb position rounds down to tens: 237 gives 230.
    case kThumbPosition: pos = thumbPos / 10 * 10; break;
    default: break;
    }
    return std::clamp(pos, 0, std::max(0, maxPos));
}

int WheelTarget(int pixels, int oldPos, int maxPos) {
    if (pixels == 0) return oldPos;
    if (pixels < 0 && oldPos <= 0) return oldPos;
    if (pixels > 0 && oldPos >= maxPos) return oldPos;
    // The sum is taken in 64 bits so a large wheel move cannot overflow before the clamp.
    const long long pos = (long long)oldPos + pixels;
    return int(std::clamp<long long>(pos, 0, std::max(0, maxPos)));
}

bool IsDragMove(const QPoint& press, const QPoint& now) {
    // The distance is horizontal plus vertical: from (0, 0) to (5, 6) is 11, which starts a drag.
    return std::abs(now.x() - press.x()) + std::abs(now.y() - press.y()) >= kDragDistance;
}

// ---- extension page

ExtensionPagePlacement PlaceExtensionPage(int cw, int ch, float s, int scrollPos) {
    ExtensionPagePlacement p;
    // Scale 1, client 1000 x 600: height max(517, 800) = 800, width min(988, 320) = 320, x 340,
    // and y 78 minus the scroll position.
    const float height = std::max(float(ch) - 83.0f * s, 800.0f * s);
    const float width = std::min(float(cw) - 12.0f * s, 320.0f * s);
    p.width = int(width);
    p.height = int(height);
    p.x = (cw - p.width) / 2;
    p.y = int(38.0f * s + 40.0f - float(scrollPos));
    return p;
}

}  // namespace toliva
