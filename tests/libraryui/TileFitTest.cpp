// Every shipped tile shows its whole formula: at the panel widths and
// interface scales the side panel is used at, each picture lies inside its
// tile's frame and no ink is cut off at the frame.
#include "TileSheetFixture.h"

#include "library/ui/TileSheetLayout.h"
#include "platform/Folders.h"

namespace toliva {
namespace {

bool dark(QRgb c) { return qGray(c) < 110; }

// Ink pixels of the image on the outermost ring of r.
int inkOnRing(const QImage& image, const QRect& r) {
    int n = 0;
    for (int x = r.left(); x <= r.right(); ++x) n += dark(image.pixel(x, r.top())) + dark(image.pixel(x, r.bottom()));
    for (int y = r.top() + 1; y < r.bottom(); ++y)
        n += dark(image.pixel(r.left(), y)) + dark(image.pixel(r.right(), y));
    return n;
}

int inkIn(const QImage& image, const QRect& r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += dark(image.pixel(x, y));
    return n;
}

class TileFitTest : public test::TileSheetFixture {};

TEST_F(TileFitTest, EveryShippedTileShowsItsWholePicture) {
    struct Case {
        float scale;
        int width;
    };
    const Case cases[] = {{1.0f, 200}, {1.0f, 280}, {1.0f, 400}, {1.25f, 300}, {1.5f, 420}, {2.0f, 560}};
    for (const Case& c : cases) {
        context.uiScale = c.scale;
        auto sheet = makeSheet(kTilesList, QSize(c.width, 5000));
        ASSERT_TRUE(sheet->list().Load(context, programFolder() + QStringLiteral("KwBooks/KwTiles.dat")));
        sheet->list().current = -1;
        sheet->RenderAndUpdate();
        ASSERT_TRUE(sheet->BackBuffer());
        const QImage image = sheet->BackBuffer()->convertToFormat(QImage::Format_RGB32);
        const QRect bounds = image.rect();
        int tiles = 0;
        for (size_t i = 0; i < sheet->list().items.size(); ++i) {
            const CKwENH_EEL& item = *sheet->list().items[i];
            if (item.IsCaption() || !item.picture.hasBytes()) continue;
            ++tiles;
            const QRect tile(QPoint(item.cell[0], item.cell[1]), QPoint(item.cell[2] - 1, item.cell[3] - 1));
            const QString where = QStringLiteral("scale %1, width %2, item %3 \"%4\"")
                                      .arg(double(c.scale))
                                      .arg(c.width)
                                      .arg(i)
                                      .arg(item.title);
            ASSERT_TRUE(bounds.contains(tile)) << where.toStdString();
            // The room inside the frame, and the picture's ink at its zoom.
            const QRect room = tile.adjusted(3, 3, -3, -3);
            const QSizeF ink(item.picture.zoom * (item.picture.width - 16),
                             item.picture.zoom * (item.picture.height - 16));
            EXPECT_LE(ink.width(), room.width()) << where.toStdString();
            EXPECT_LE(ink.height(), room.height()) << where.toStdString();
            // Drawn: ink inside, none where the frame would cut it.
            EXPECT_GT(inkIn(image, room), 20) << where.toStdString();
            EXPECT_EQ(inkOnRing(image, room), 0) << where.toStdString();
        }
        EXPECT_GT(tiles, 20);
    }
}

// A picture of any size gets a tile whose room inside the frame holds it,
// however the width is rounded.
TEST(TileFit, TileRoomHoldsThePictureAtEveryWidth) {
    for (int w = 1; w <= 400; ++w) {
        const TileInput tile = TileForPicture(float(w) + 0.5f, 30.5f);
        const int width = TileWidth(tile.width);
        EXPECT_GE(width - 2 * 3, int(std::ceil(float(w) + 0.5f))) << w;
        EXPECT_GE(int(tile.height) - 2 * 3, 31) << w;
    }
}

}  // namespace
}  // namespace toliva
