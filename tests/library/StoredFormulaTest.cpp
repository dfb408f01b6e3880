// One stored formula: hot keys and their texts, copies and captions, the
// picture's sizes and fitting, the rendered picture's frame and the drawing
// of an item from its cache.
#include "library/data/FormulaPicture.h"
#include "library/data/StoredFormula.h"
#include "model/draw/EqOutput.h"

#include "LibraryTestSupport.h"
#include "common/ModelFixtures.h"

#include "model/tree/EqStream.h"
#include "model/tree/SymbolKey.h"
#include "platform/Archive.h"
#include "platform/ClipboardService.h"
#include "platform/emf/EmfInfo.h"
#include "platform/emf/EmfPlayer.h"
#include "platform/gdiplus/Graphics.h"

#include <QMimeData>
#include <QPainter>

#include <cmath>

namespace toliva {
namespace {

using test::LibraryFixture;

std::unique_ptr<EqModel> sampleEquation() {
    auto eq = std::make_unique<EqModel>(test::builtInStyle());
    EqBuilder b(eq.get());
    test::addSampleLine(b, 1);
    return eq;
}

// PackHotkey splits each memo into modifier flags, a key code and a TeX label. For example,
// "10165\\alpha" gives ctrl 1, shift 0, alt 1, key 65 and label "alpha". A key number too long to
// hold ("10199999999999") yields key 0, and "1x0-5\\" keeps only ctrl 1.
TEST(StoredFormulaHotkey, UnpacksTheMemoOfATile) {
    struct Case {
        const char* memo;
        int ctrl, shift, alt, key;
        const char* label;
    };
    const Case cases[] = {
        {"10165\\alpha", 1, 0, 1, 65, "alpha"}, {"011112\\x\\y", 0, 1, 1, 112, "x\\y"}, {"1009", 1, 0, 0, 9, ""},
        {"111\\beta", 1, 1, 1, 0, "beta"},      {"10199999999999\\z", 1, 0, 1, 0, "z"}, {"1x0-5\\", 1, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        // Each row is traced by its memo, so a failing expectation names the string that produced
        // it.
        SCOPED_TRACE(c.memo);
        CKwENH_EEL item;
        item.memo = QString::fromUtf8(c.memo);
        // The false argument marks the item as no caption. With true, as the caption case below
        // shows, title and memo are left as they were.
        item.PackHotkey(false);
        EXPECT_EQ(item.ctrl, c.ctrl);
        EXPECT_EQ(item.shift, c.shift);
        EXPECT_EQ(item.alt, c.alt);
        EXPECT_EQ(item.keyCode, c.key);
        EXPECT_EQ(item.texLabel, QString::fromUtf8(c.label));
    }
    // Three characters or fewer, and caption items, are no packed hot key.
    CKwENH_EEL shortMemo;
    // "111" has only three characters, so nothing is unpacked and ctrl keeps its default of 0.
    shortMemo.memo = QStringLiteral("111");
    shortMemo.PackHotkey(false);
    EXPECT_EQ(shortMemo.ctrl, 0);
    CKwENH_EEL caption;
    caption.MakeCaption(QStringLiteral("Greek"));
    caption.memo = QStringLiteral("a memo");
    // ctrl is set by hand on a caption. Packing with the caption flag must leave its title and
    // memo untouched.
    caption.ctrl = 1;
    caption.PackHotkey(true);
    EXPECT_EQ(caption.title, QStringLiteral("Greek"));
    EXPECT_EQ(caption.memo, QStringLiteral("a memo"));
}

// With captions on, FormatHotkeyText gives an unset key and label as "No shortcut key" and "No TeX
// label", and prefixes set ones with "Shortcut key : " and "TeX label : ". Without captions, unset
// parts come back empty. Modifiers with key code 0 count as no shortcut.
TEST(StoredFormulaHotkey, FormatsTheTextsOfATile) {
    struct Case {
        int ctrl, shift, alt, key;
        const char* label;
        bool captions;
        const char* language;
        const char* hotkeyText;
        const char* labelText;
    };
    const Case cases[] = {
        {0, 0, 0, 0, "", true, "en", "No shortcut key", "No TeX label"},
        {0, 0, 0, 0, "", false, "en", "", ""},
        {0, 1, 0, 65, "", true, "en", "No shortcut key", "No TeX label"},
        {1, 0, 1, 0, "", false, "en", "", ""},
        {1, 0, 0, TileKeyCodeOfVirtualKey(0x41), "alpha", false, "en", "Ctrl+A", "\\alpha"},
        {1, 0, 1, TileKeyCodeOfVirtualKey(0x41), "alpha", true, "en", "Shortcut key : Ctrl+Alt+A",
         "TeX label : \\alpha"},
        {1, 1, 0, TileKeyCodeOfVirtualKey(0x30), "", false, "en", "Ctrl+Shift+0", ""},
        {1, 1, 1, TileKeyCodeOfVirtualKey(0x25), "", false, "en", "Ctrl+Shift+Alt+Left", ""},
        {0, 0, 1, TileKeyCodeOfVirtualKey(0x6A), "", false, "en", "Alt+Num *", ""},
        {0, 1, 1, TileKeyCodeOfVirtualKey(0xDE), "", false, "en", "Alt+Shift+'", ""},
        {1, 0, 0, TileKeyCodeOfVirtualKey(0x25), "beta", true, "cn", "快捷键 : Ctrl+左箭头", "TeX 标签 : \\beta"},
        // A number past the key table (a foreign file) shows as it is.
        {1, 0, 1, 67, "", false, "en", "Ctrl+Alt+67", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hotkeyText);
        CKwENH_EEL item;
        item.ctrl = c.ctrl;
        item.shift = c.shift;
        item.alt = c.alt;
        item.keyCode = c.key;
        item.texLabel = QString::fromUtf8(c.label);
        QString label, hotkey;
        // The language string chooses the texts: "cn" gives the Chinese prefixes and key names. A
        // code that TileKeyCodeOfVirtualKey did not produce, such as 67, is written as a plain
        // number.
        item.FormatHotkeyText(QString::fromLatin1(c.language), &label, &hotkey, c.captions);
        EXPECT_EQ(hotkey, QString::fromUtf8(c.hotkeyText));
        EXPECT_EQ(label, QString::fromUtf8(c.labelText));
    }
}

TEST(StoredFormulaPicture, SizesAndFits) {
    // A picture without bytes reports width 0, and FitZoom leaves its zoom at 1.
    CKwENH none;
    EXPECT_EQ(none.GetDisplayWidth(), 0);
    none.FitZoom(10, 10, 1, 1);
    EXPECT_EQ(none.zoom, 1);

    struct Case {
        const char* name;
        float width, height, boxWidth, boxHeight, base, uiScale;
        float zoom;
    };
    // Worked rows: a 100 by 50 picture in a 50-wide box needs 50/100 = 0.5. In an 80 by 10 box the
    // width allows 0.8 and the height 0.2, and the smaller wins; base 2 leaves that unchanged. A
    // box that fits gives 1 times the interface scale. Zero or negative sizes give 1.
    const Case cases[] = {
        {"fits as it is", 100, 50, 400, 400, 1, 1, 1},
        {"scaled by the interface", 100, 50, 400, 400, 1, 1.5f, 1.5f},
        {"too wide", 100, 50, 50, 400, 1, 1, 0.5f},
        {"too high", 100, 50, 400, 10, 1, 1, 0.2f},
        {"too wide and high: the smaller", 100, 50, 80, 10, 2, 1, 0.2f},
        {"no width", 0, 50, 10, 10, 1, 1, 1},
        {"no height", 100, 0, 10, 10, 1, 1, 1},
        {"negative size", -5, -5, 10, 10, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKwENH picture;
        picture.bytes = "x";
        picture.width = c.width;
        picture.height = c.height;
        // zoom is preset to 3, so every row proves FitZoom overwrites it.
        picture.zoom = 3;
        picture.FitZoom(c.boxWidth, c.boxHeight, c.base, c.uiScale);
        EXPECT_FLOAT_EQ(picture.zoom, c.zoom);
        // Even for zero or negative sizes, the display width must stay finite.
        EXPECT_TRUE(std::isfinite(picture.GetDisplayWidth()));
    }
    CKwENH narrow;
    narrow.bytes = "x";
    narrow.width = 20;
    narrow.height = 40;
    // A 20 by 40 picture at the default scales reports a display width of 36.
    EXPECT_EQ(narrow.GetDisplayWidth(), 36);
    narrow.width = 116;
    // baseScale 2 times zoom 0.5 is 1, so the display sizes are the stored ones less 16: 116 gives
    // 100, and 40 gives 24.
    narrow.baseScale = 2;
    narrow.zoom = 0.5f;
    EXPECT_EQ(narrow.GetDisplayWidth(), 100);
    EXPECT_EQ(narrow.GetDisplayHeight(), 24);
}

// The record is read as base scale, zoom, width, height, a byte count and the bytes. NaN and
// infinity in the first two come back as 1, while the finite width 30 is kept.
TEST(StoredFormulaPicture, ReadsAPictureRecordWithoutTrustingIt) {
    QByteArray bytes;
    {
        // The writing archive lives in its own scope and is gone before the reader opens the same
        // bytes.
        Archive out(&bytes, Archive::Store);
        out.writeF32(std::nanf(""));
        out.writeF32(INFINITY);
        out.writeF32(30);
        out.writeF32(40);
        out.writeI32(3);
        out.writeBytes("abc", 3);
    }
    CKwENH picture;
    Archive in(bytes);
    picture.Serialize(in, true);
    EXPECT_EQ(picture.baseScale, 1);
    EXPECT_EQ(picture.zoom, 1);
    EXPECT_EQ(picture.width, 30);
    EXPECT_EQ(picture.bytes, QByteArray("abc"));

    // After one byte is dropped, the count of 3 claims more than is left. Serialize throws
    // ArchiveException, and the target's earlier bytes stay as they were.
    bytes.chop(1);
    CKwENH cut;
    cut.bytes = "kept";
    Archive short_(bytes);
    EXPECT_THROW(cut.Serialize(short_, true), ArchiveException);
    EXPECT_EQ(cut.bytes, QByteArray("kept"));
}

class StoredFormulaTest : public LibraryFixture {};

// RenderEquationToPicture draws the equation at font size 12 in output mode 2 and frames it by 8
// on each side. Width and height therefore exceed the equation's by 16, within one unit of
// rounding.
TEST_F(StoredFormulaTest, PictureIsTheEquationWithAMarginOfEight) {
    auto eq = sampleEquation();
    CKwENH picture;
    ASSERT_TRUE(CKwENH_EEL::RenderEquationToPicture(context, eq.get(), &picture));
    ASSERT_TRUE(emf::readEmfHeader(picture.bytes));
    // The equation was drawn at base size 12 with the line gap of a picture.
    EXPECT_EQ(eq->settings.fontSize, 12);
    EXPECT_EQ(eq->outputMode, 2);
    EXPECT_GT(eq->widestLine, 20);
    EXPECT_NEAR(picture.width - 16, eq->widestLine, 1.0);
    EXPECT_NEAR(picture.height - 16, eq->totalHeight, 1.0);
    EXPECT_EQ(picture.zoom, 1);

    // Its ink lies inside the frame, clear of the outer edge.
    QImage image(int(std::ceil(picture.width)), int(std::ceil(picture.height)), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        gp::PainterGraphics g(&p);
        picture.Draw(g, QRect(0, 0, image.width(), image.height()), 0, true);
    }
    int ink = 0, edgeInk = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) > 200) continue;
            ++ink;
            if (x < 3 || y < 3 || x >= image.width() - 3 || y >= image.height() - 3) ++edgeInk;
        }
    }
    EXPECT_GT(ink, 50);
    EXPECT_EQ(edgeInk, 0);

    // The same size comes back from the picture's bytes.
    const QString path = tempFile(QStringLiteral("picture.emf"));
    ASSERT_TRUE(test::writeFile(path, picture.bytes));
    CKwENH loaded;
    // zoom is preset to 5, so a successful load is seen to reset it to 1.
    loaded.zoom = 5;
    ASSERT_TRUE(loaded.LoadEmfFile(path));
    EXPECT_EQ(loaded.width, picture.width);
    EXPECT_EQ(loaded.height, picture.height);
    EXPECT_EQ(loaded.zoom, 1);
    // Loading a file that is no metafile fails and keeps the bytes of the previous load.
    ASSERT_TRUE(test::writeFile(path, "not a metafile"));
    EXPECT_FALSE(loaded.LoadEmfFile(path));
    EXPECT_EQ(loaded.bytes, picture.bytes);
}

// RenderPicture rebuilds the picture from the stored stream and sets changed and redraw. redraw is
// cleared first so that its setting is visible.
TEST_F(StoredFormulaTest, RendersFromTheStoredStreamOnly) {
    auto eq = sampleEquation();
    CKwENH_EEL item;
    item.StoreEquation(eq.get());
    item.redraw = false;
    ASSERT_TRUE(item.RenderPicture(context));
    EXPECT_TRUE(item.changed);
    EXPECT_TRUE(item.redraw);
    EXPECT_TRUE(item.picture.hasBytes());

    // An unreadable stream makes rendering fail without touching the old picture or the changed
    // flag.
    CKwENH_EEL damaged;
    damaged.stream = "not a stream";
    damaged.picture.bytes = "old picture";
    EXPECT_FALSE(damaged.RenderPicture(context));
    EXPECT_EQ(damaged.picture.bytes, QByteArray("old picture"));
    EXPECT_FALSE(damaged.changed);

    // The fixture context is copied and only its render member is nulled; that alone makes
    // rendering of a good stream fail.
    LibraryContext noRender = context;
    noRender.render = nullptr;
    CKwENH_EEL unrendered;
    unrendered.StoreEquation(eq.get());
    EXPECT_FALSE(unrendered.RenderPicture(noRender));
}

TEST_F(StoredFormulaTest, EquationStreamsAndCaptions) {
    auto eq = sampleEquation();
    CKwENH_EEL item;
    EqModel target(test::builtInStyle());
    // An empty item has no stream, so loading fails. After StoreEquation, the loaded model
    // serialises back to exactly the stored stream.
    EXPECT_FALSE(item.LoadEquation(&target));
    item.StoreEquation(eq.get());
    ASSERT_TRUE(item.LoadEquation(&target));
    EXPECT_EQ(EquationToBytes(&target), item.stream);

    item.attached.bytes = "attached";
    // Making a caption clears the attached picture, and afterwards the item no longer loads an
    // equation.
    item.MakeCaption(QStringLiteral("Greek letters"));
    EXPECT_TRUE(item.IsCaption());
    EXPECT_FALSE(item.attached.hasBytes());
    EXPECT_FALSE(item.LoadEquation(&target));

    // A caption item is stored without picture records.
    QByteArray bytes;
    {
        Archive out(&bytes, Archive::Store);
        item.Serialize(out, true);
    }
    CKwENH_EEL back;
    Archive in(bytes);
    back.Serialize(in, true);
    // No bytes are left over, so the reader takes exactly what the writer stored for the caption.
    EXPECT_EQ(in.bytesLeft(), 0);
    EXPECT_TRUE(back.IsCaption());
    EXPECT_EQ(back.title, QStringLiteral("Greek letters"));
}

TEST_F(StoredFormulaTest, CopiesTheRecordButNotTheHotKey) {
    auto eq = sampleEquation();
    // The constructor argument becomes colour, which every copy keeps.
    CKwENH_EEL source(0x123456);
    source.StoreEquation(eq.get());
    source.title = QStringLiteral("title");
    source.memo = QStringLiteral("memo");
    source.picture.bytes = "picture";
    source.picture.zoom = 2;
    source.attached.bytes = "attached";
    source.attachedOffset = 3;
    source.ctrl = 1;
    source.keyCode = 65;

    // In both modes CopyFrom copies colour, texts, stream, picture zoom, and the attached picture
    // with its offset. The flag decides only whether the picture bytes come along. ctrl and
    // keyCode stay 0.
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        CKwENH_EEL copy;
        copy.CopyFrom(source, keep);
        EXPECT_EQ(copy.colour, 0x123456u);
        EXPECT_EQ(copy.title, source.title);
        EXPECT_EQ(copy.memo, source.memo);
        EXPECT_EQ(copy.stream, source.stream);
        EXPECT_EQ(copy.picture.bytes, keep ? source.picture.bytes : QByteArray());
        EXPECT_EQ(copy.picture.zoom, 2);
        EXPECT_EQ(copy.attached.bytes, source.attached.bytes);
        EXPECT_EQ(copy.attachedOffset, 3);
        EXPECT_EQ(copy.ctrl, 0);
        EXPECT_EQ(copy.keyCode, 0);
    }
}

TEST_F(StoredFormulaTest, CopiesItsPictureToTheClipboard) {
    MemoryClipboardService clipboard;
    CKwENH picture;
    // A picture without bytes refuses and leaves the clipboard unwritten. With bytes, it publishes
    // exactly them under the single format "image/emf".
    EXPECT_FALSE(picture.CopyToClipboard(clipboard));
    EXPECT_EQ(clipboard.writes, 0);
    picture.bytes = "metafile";
    EXPECT_TRUE(picture.CopyToClipboard(clipboard));
    EXPECT_EQ(clipboard.formats(), QStringList{QStringLiteral("image/emf")});
    EXPECT_EQ(clipboard.data(QStringLiteral("image/emf")), QByteArray("metafile"));
}

TEST_F(StoredFormulaTest, WidthAndHeightOfAnItem) {
    CKwENH_EEL item;
    // An empty item measures 0 both ways.
    EXPECT_EQ(item.GetWidth(), 0);
    EXPECT_EQ(item.GetHeight(1), 0);
    item.picture.bytes = "x";
    item.picture.width = 216;
    item.picture.height = 56;
    item.attached.bytes = "y";
    item.attached.width = 316;
    item.attached.height = 26;
    // Width 300 is the attached picture's 316 less 16. Height sums both pictures: 56 less 16 gives
    // 40, and 26 less 16 gives 10.
    EXPECT_EQ(item.GetWidth(), 300);
    EXPECT_EQ(item.GetHeight(1), 40 + 10);
    item.title = QStringLiteral("t");
    // SheetTextSize follows the interface scale, 15 at 1 and 21 at 1.5. With a title, the height
    // adds 15 twice to the pictures' 50.
    EXPECT_EQ(SheetTextSize(1), 15);
    EXPECT_EQ(SheetTextSize(1.5f), 21);
    EXPECT_EQ(item.GetHeight(1), 15 + 15 + 50);

    // The attached picture fits the box less 40 with at most the equation's zoom.
    item.FitToBox(1000, 100, 1, 1);
    // The zooms divide by the stored sizes including the frame: 100/216 for the equation, and (100
    // - 40)/316 for the attached picture.
    EXPECT_FLOAT_EQ(item.picture.zoom, 100.0f / 216);
    EXPECT_FLOAT_EQ(item.attached.zoom, 60.0f / 316);
}

// Draw paints the item from a cached image as wide as the rectangle, clears redraw and records
// that width in cacheWidth.
TEST_F(StoredFormulaTest, DrawsFromItsCacheOntoTheGround) {
    auto eq = sampleEquation();
    CKwENH_EEL item(0x0000FF);  // a red title tab
    item.StoreEquation(eq.get());
    ASSERT_TRUE(item.RenderPicture(context));
    item.title = QStringLiteral("Quadratic");

    const QRgb ground = qRgb(200, 220, 255);
    QImage target(320, 120, QImage::Format_RGB32);
    target.fill(ground);
    const QRect rect(10, 5, 300, 110);
    {
        QPainter p(&target);
        item.Draw(context, &p, rect);
    }
    EXPECT_FALSE(item.redraw);
    EXPECT_EQ(item.cacheWidth, 300);
    // Outside the rectangle and on the white of the cache the ground shows;
    // ink is darker than the ground; the title tab is red on the ground.
    EXPECT_EQ(target.pixel(5, 2), ground);
    EXPECT_EQ(target.pixel(rect.right() - 1, rect.bottom() - 1), ground);
    int ink = 0, red = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb c = target.pixel(x, y);
            if (qGray(c) < 100) ++ink;
            // Only pixels with red 200 and no green or blue count as the tab.
            if (qRed(c) == 200 && qGreen(c) == 0 && qBlue(c) == 0) ++red;
        }
    }
    EXPECT_GT(ink, 50);
    EXPECT_GT(red, 20);
    target.save(test::screenshotFolder() + QStringLiteral("library-item.png"));

    // The same width draws from the cache; another rebuilds it.
    const qint64 key = item.cache.cacheKey();
    {
        QPainter p(&target);
        item.Draw(context, &p, rect);
    }
    EXPECT_EQ(item.cache.cacheKey(), key);
    {
        QPainter p(&target);
        item.Draw(context, &p, QRect(0, 0, 200, 110));
    }
    EXPECT_NE(item.cache.cacheKey(), key);
    EXPECT_EQ(item.cacheWidth, 200);

    // Without an equation picture nothing is drawn.
    CKwENH_EEL empty;
    // An item without a picture draws onto a copy of the image, which must still equal the
    // original.
    QImage untouched = target;
    {
        QPainter p(&untouched);
        empty.Draw(context, &p, rect);
    }
    EXPECT_EQ(untouched, target);
}

// A tall equation's picture is its top, as a bitmap of bounded size at the
// size the vectors would have: stored whole with the item and read back the
// same, quick to draw. A picture of another kind far taller than the sheet
// (one a list file brings) is drawn only in the part that shows, and the
// item keeps no drawing of it.
TEST_F(StoredFormulaTest, ATallEquationIsPicturedByItsTopAndATallItemKeepsNoDrawing) {
    // Each call builds a fresh 300-line equation, so the rendered picture and the whole metafile
    // below come from separate models.
    const auto tall = [] {
        auto eq = std::make_unique<EqModel>(test::builtInStyle());
        EqBuilder b(eq.get());
        for (int k = 0; k < 300; ++k) test::addSampleLine(b, k);
        return eq;
    };
    auto eq = tall();
    CKwENH_EEL item;
    item.StoreEquation(eq.get());
    ASSERT_TRUE(CKwENH_EEL::RenderEquationToPicture(context, eq.get(), &item.picture));
    EXPECT_NEAR(item.picture.width - 16, eq->widestLine, 1.0);
    // The top: not the 300 lines, but what the vector limit holds.
    EXPECT_GT(item.picture.height, kFormulaVectorSide / 2);
    EXPECT_LT(item.picture.height, kFormulaVectorSide + 100);
    // One bitmap, 3 bytes a pixel, and the records around it.
    EXPECT_LT(item.picture.bytes.size(), kFormulaRasterPixels * 3 + 64 * 1024);
    {
        // Its ink: the top lines, drawn at their own size.
        QImage shown(int(item.picture.width), int(item.picture.height), QImage::Format_RGB32);
        shown.fill(Qt::white);
        QPainter p(&shown);
        EXPECT_TRUE(emf::EmfPlayer::play(item.picture.bytes, &p, QRectF(shown.rect())).valid);
        p.end();
        int ink = 0;
        // Only the top 60 rows are searched, where the first lines must show at their own size.
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < shown.width(); ++x) ink += qGray(shown.pixel(x, y)) < 100;
        EXPECT_GT(ink, 30);
    }

    // The stored record holds the picture and reads back the same.
    const QByteArray record = item.StoredRecord(true);
    CKwENH_EEL read;
    {
        QByteArray bytes = record;
        Archive ar(&bytes, Archive::Load);
        read.Serialize(ar, true);
    }
    EXPECT_EQ(read.picture.bytes, item.picture.bytes);
    EXPECT_EQ(read.picture.height, item.picture.height);

    // The whole equation's vectors, as a list file may bring them: shown at
    // the sheet's width in a sheet 400 pixels tall, drawn only there, and
    // again where the sheet is scrolled to; nothing of it kept.
    auto whole = tall();
    // SetBytes installs the full metafile recorded with the same margin. redraw is set so the next
    // draw must handle the new picture.
    item.picture.SetBytes(RecordEquationMetafile(test::LibraryRenderContext(), whole.get(), kFormulaPictureMargin));
    item.redraw = true;
    // The box is nearly unbounded in width and 280 high at scale 1. The item's height must then
    // exceed 8192, far taller than the 400-row sheet.
    item.FitToBox(1.0e6f, 280, 1.0f, 1.0f);
    const int h = int(item.GetHeight(1.0f));
    ASSERT_GT(h, 2 * 4096);
    QImage sheet(300, 400, QImage::Format_RGB32);
    // Offsets 0, h/2 and h - 400 move the rectangle up so the item's top, middle and last 400 rows
    // fill the sheet.
    for (const int scrolled : {0, h / 2, h - 400}) {
        sheet.fill(Qt::white);
        {
            QPainter p(&sheet);
            item.Draw(context, &p, QRect(10, -scrolled, 280, h));
        }
        // After each draw no cache is kept and redraw is clear. Yet more than 100 pixels darker
        // than gray 160 must show in the visible part.
        EXPECT_TRUE(item.cache.isNull()) << scrolled;
        EXPECT_FALSE(item.redraw) << scrolled;
        int ink = 0;
        for (int y = 0; y < sheet.height(); ++y)
            for (int x = 0; x < sheet.width(); ++x) ink += qGray(sheet.pixel(x, y)) < 160;
        EXPECT_GT(ink, 100) << scrolled;
    }
}

}  // namespace
}  // namespace toliva
