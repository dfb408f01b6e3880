/*
 * Builds metafile pictures with the EMF recorder and wraps them in the ".apx" layout: a field
 * count, optional page bounds and field records, then the metafile block. It then checks how
 * CKwEMF loads, draws, caches and stores them. recordEmf or filledEmf make the metafile,
 * strippedEmf cuts it to exact small sizes, and apx frames it. loadBytes, or a scratch file read
 * by LoadFile, feeds the result to a fresh CKwEMF, and drawInto renders it onto white. Truncated
 * files, oversized counts and unusable sizes check that what was read survives and that nothing is
 * drawn.
 */
#include "uikit/CKwEMF.h"

#include "TestSupport.h"
#include "platform/Archive.h"
#include "platform/emf/EmfBytes.h"
#include "platform/emf/EmfFormat.h"
#include "platform/emf/EmfInfo.h"
#include "platform/emf/EmfRecorder.h"
#include "platform/gdiplus/Graphics.h"
#include "platform/gdiplus/GraphicsPath.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>

#include <cmath>
#include <functional>
#include <limits>

namespace toliva {
namespace {

using test::ScratchFolder;
using test::writeFile;

// Opaque ARGB values compared exactly with QImage::pixel results; pictures are drawn onto images
// filled with kWhite.
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kRed = 0xFFFF0000;

// A metafile of a drawing with a frame of size pixels, padded with a comment
// to exactly padTo bytes when asked.
QByteArray recordEmf(QSizeF size, const std::function<void(QPainter&)>& draw, int padTo = 0) {
    emf::EmfRecorder rec(size);
    {
        // The inner scope destroys the painter, ending the painting, before the recording is
        // turned into bytes.
        QPainter p(&rec);
        draw(p);
    }
    QByteArray bytes = rec.toEmf();
    if (padTo > 0) {
        // The comment's data length is padTo less the current size and the 12-byte comment header
        // (type, size, data size, as strippedEmf writes them). A 240-byte recording padded to 300
        // would get 48 data bytes. Only a padTo at least 12 above the unpadded size gives a
        // non-negative length.
        rec.addComment(QByteArray(int(padTo - bytes.size() - 12), 'p'));
        // Serialized again so the bytes take in the added comment.
        bytes = rec.toEmf();
    }
    return bytes;
}

// A recorded drawing of a filled frame. Without a size, padded to 300 bytes,
// so that it draws.
QByteArray filledEmf(QSizeF size, QColor colour, int padTo = 300) {
    // The fill covers the frame from its origin, so every pixel of a drawn picture takes the
    // colour. The default padding of 300 lifts it past the 256-byte size at which pictures stop
    // drawing.
    return recordEmf(
        size, [&](QPainter& p) { p.fillRect(QRectF(QPointF(0, 0), size), colour); }, padTo);
}

// The records of a metafile without the background-mode and world-transform
// records, plus a comment of commentBytes bytes before the end when asked:
// a drawing smaller than the recorder makes.
QByteArray strippedEmf(const QByteArray& emf, int commentBytes) {
    emf::EmfRecordWalker walker(emf);
    // The EMF header's own size is the 32-bit value at offset 4; the whole header is copied
    // unchanged.
    const int headerSize =
        int(emf::ByteReader(reinterpret_cast<const uint8_t*>(emf.constData()), size_t(emf.size())).u32(4));
    QByteArray out = emf.left(headerSize);
    uint32_t type = 0;
    emf::ByteReader record(nullptr, 0);
    // Starts at one to count the header record copied above.
    int records = 1;
    while (walker.next(&type, &record)) {
        // Dropping these two records makes the drawing smaller than the recorder's own output.
        if (type == emf::EMR_SETBKMODE || type == emf::EMR_SETWORLDTRANSFORM) continue;
        // The padding comment goes just before the end record so EOF stays last. Its size includes
        // the 12 header bytes, so commentBytes 60 gives 48 zero data bytes. Nothing is added when
        // commentBytes is zero.
        if (type == emf::EMR_EOF && commentBytes > 0) {
            emf::ByteWriter w(&out);
            w.u32(emf::EMR_COMMENT);
            w.u32(uint32_t(commentBytes));
            w.u32(uint32_t(commentBytes - 12));
            w.zeros(commentBytes - 12);
            ++records;
        }
        // Every kept record, EOF included, is copied whole as the walker delimits it.
        out.append(reinterpret_cast<const char*>(record.at(0)), qsizetype(record.size()));
        ++records;
    }
    emf::ByteWriter w(&out);
    // Offsets 48 and 52 of the EMF header hold the total byte size and the record count, both
    // recomputed after stripping and padding.
    w.patchU32(48, uint32_t(out.size()));
    w.patchU32(52, uint32_t(records));
    return out;
}

// One field as the file stores it: three integers, then its rectangle's two corners as floats.
struct FieldRecord {
    int item, kind, type;
    float x, y, x2, y2;
};

// An ".apx" file: fields (with page bounds when there are any), then the
// metafile block.
QByteArray apx(const QByteArray& emf, float width, float height, const std::vector<FieldRecord>& fields = {},
               int count = -1) {
    QByteArray bytes;
    Archive ar(&bytes, Archive::Store);
    // count replaces only the written count, so zero or negative counts can be stored with no
    // field records behind them.
    ar.writeI32(count >= 0 ? count : int(fields.size()));
    // Page bounds are written only when there are fields; the fixed values let a test tell them
    // apart from empty bounds.
    if (!fields.empty()) {
        for (float v : {1.0f, 2.0f, 300.0f, 200.0f}) ar.writeF32(v);
        for (const FieldRecord& f : fields) {
            ar.writeI32(f.item);
            ar.writeI32(f.kind);
            ar.writeI32(f.type);
            for (float v : {f.x, f.y, f.x2, f.y2}) ar.writeF32(v);
        }
    }
    // The block is the metafile's byte count, a float 1, the picture's width and height, then the
    // bytes: 16 bytes before the metafile, as the truncation test assumes.
    ar.writeI32(int(emf.size()));
    ar.writeF32(1.0f);
    ar.writeF32(width);
    ar.writeF32(height);
    ar.writeBytes(emf.constData(), emf.size());
    return bytes;
}

// Swallows archive errors so that a short or damaged stream leaves whatever Load had read for
// inspection.
void loadBytes(CKwEMF& pic, const QByteArray& bytes) {
    Archive ar(bytes);
    try {
        pic.Load(ar);
    } catch (const ArchiveException&) {
    }
}

// Renders onto a white ARGB image through the gp painter wrapper, so untouched pixels stay kWhite.
QImage drawInto(const CKwEMF& pic, QSize size, const gp::RectF& rect) {
    QImage img(size, QImage::Format_ARGB32);
    img.fill(kWhite);
    gp::PainterGraphics g(&img);
    pic.Draw(g, rect);
    return img;
}

// Exact comparison, so any blended or partly covered pixel fails.
bool allPixels(const QImage& img, QRgb colour) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != colour) return false;
    return true;
}

// Counts of zero or below read no page bounds and no fields, so the metafile block is read right
// after the count.
TEST(CKwEMFTest, CountZeroOrBelowHasNoPageBounds) {
    const QByteArray emf = filledEmf({10, 10}, Qt::black);
    for (int count : {0, -3}) {
        SCOPED_TRACE(count);
        CKwEMF pic;
        loadBytes(pic, apx(emf, 10, 10, {}, count));
        EXPECT_EQ(pic.FieldCount(), 0);
        EXPECT_EQ(pic.pageBounds, gp::RectF());
        // The metafile block followed the count directly.
        EXPECT_EQ(pic.metafile, emf);
        EXPECT_EQ(pic.width, 10);
        EXPECT_TRUE(pic.IsDrawable());
    }
}

TEST(CKwEMFTest, FieldsGetHighlightAndVisibilityAndOptionPositions) {
    CKwEMF pic;
    loadBytes(pic, apx(filledEmf({10, 10}, Qt::black), 10, 10,
                       {{5, 3, 19, 1, 2, 3, 4}, {7, 3, 1, 0, 0, 1, 1}, {5, 3, 19, 5, 6, 7, 8}}));
    ASSERT_EQ(pic.FieldCount(), 3);
    EXPECT_EQ(pic.pageBounds, (gp::RectF{1, 2, 300, 200}));
    const PictureField& f = pic.fields[2];
    EXPECT_EQ(f.item, 5);
    EXPECT_EQ(f.kind, 3);
    EXPECT_EQ(f.type, 19);
    EXPECT_EQ(f.x, 5);
    EXPECT_EQ(f.y2, 8);
    for (const PictureField& field : pic.fields) {
        // Every loaded field starts with this highlight colour, visible and without text, whatever
        // its item or type.
        EXPECT_EQ(field.highlight, 0x33FF8000u);
        EXPECT_TRUE(field.visible);
        EXPECT_TRUE(field.text.isEmpty());
    }
    // Gives a field's place among the fields of its item: fields 0 and 1 are the first of items 5
    // and 7, and field 2 is the second of item 5. Indexes outside the three fields give -1.
    EXPECT_EQ(pic.OptionIndexOf(0), 0);
    EXPECT_EQ(pic.OptionIndexOf(1), 0);
    EXPECT_EQ(pic.OptionIndexOf(2), 1);
    EXPECT_EQ(pic.OptionIndexOf(3), -1);
    EXPECT_EQ(pic.OptionIndexOf(-1), -1);

    // Loading again replaces the fields.
    loadBytes(pic, apx(filledEmf({10, 10}, Qt::black), 10, 10));
    EXPECT_EQ(pic.FieldCount(), 0);
}

TEST(CKwEMFTest, MetafileOf256BytesOrLessLoadsButDrawsNothing) {
    // The same small drawing: alone (200 bytes), then grown by comments.
    const QByteArray drawing = filledEmf({10, 10}, Qt::black, 0);
    struct Case {
        int bytes;
        bool draws;
    };
    for (const Case& c : {Case{200, false}, Case{256, false}, Case{260, true}}) {
        SCOPED_TRACE(c.bytes);
        // The stripped drawing is 200 bytes, so the comment is 0, 56 or 60 bytes. Every size loads
        // and keeps its byte count, but only a metafile above 256 bytes draws.
        const QByteArray emf = strippedEmf(drawing, c.bytes - 200);
        // The header must still parse after stripping, so a failure to draw comes from the size
        // and not from damage.
        ASSERT_TRUE(emf::readEmfHeader(emf).has_value());
        ASSERT_EQ(emf.size(), c.bytes);
        ScratchFolder dir;
        ASSERT_TRUE(writeFile(dir.file("p.apx"), apx(emf, 10, 10)));
        CKwEMF pic;
        EXPECT_TRUE(pic.LoadFile(dir.file("p.apx")));
        EXPECT_EQ(pic.byteCount, c.bytes);
        EXPECT_EQ(pic.IsDrawable(), c.draws);
        const QImage img = drawInto(pic, {10, 10}, {0, 0, 10, 10});
        EXPECT_EQ(img.pixel(5, 5), c.draws ? kBlack : kWhite);
    }
}

TEST(CKwEMFTest, ShortFileKeepsWhatWasRead) {
    const QByteArray emf = filledEmf({10, 10}, Qt::black, 400);
    const QByteArray whole = apx(emf, 10, 10, {{1, 3, 1, 0, 0, 1, 1}, {2, 3, 1, 0, 0, 1, 1}});
    // The count (4 bytes) plus page bounds (four floats); field records follow, then the block,
    // whose 16-byte header precedes the metafile bytes.
    const int fieldsStart = 4 + 16;
    const int blockStart = fieldsStart + 2 * CKwEMF::kFieldRecordBytes;
    struct Case {
        int cut;
        int fields;
        int metafileBytes;
    };
    // Each cut keeps only the whole field records before it and the metafile bytes actually
    // present. byteCount follows the bytes read, not the declared count, and LoadFile still
    // reports success.
    const Case cases[] = {
        {2, 0, 0},                                // inside the count
        {fieldsStart + 10, 0, 0},                 // inside the first record
        {fieldsStart + 40, 1, 0},                 // inside the second record
        {blockStart + 8, 2, 0},                   // inside the block's header
        {blockStart + 16 + 150, 2, 150},          // inside the metafile bytes
        {int(whole.size()), 2, int(emf.size())},  // whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cut);
        ScratchFolder dir;
        ASSERT_TRUE(writeFile(dir.file("p.apx"), whole.left(c.cut)));
        CKwEMF pic;
        EXPECT_TRUE(pic.LoadFile(dir.file("p.apx")));
        EXPECT_EQ(pic.FieldCount(), c.fields);
        EXPECT_EQ(pic.metafile.size(), c.metafileBytes);
        EXPECT_EQ(pic.byteCount, c.metafileBytes);
    }
}

TEST(CKwEMFTest, CountsBeyondTheDataAreShortFiles) {
    // A field count and a byte count far beyond the data: the fields and
    // bytes that are there are kept, nothing more is reserved or read.
    QByteArray bytes;
    Archive ar(&bytes, Archive::Store);
    // Eleven ints follow: four for the page bounds and seven for one field record, so exactly one
    // field can be read.
    ar.writeI32(100000000);
    for (int i = 0; i < 4 + 7; ++i) ar.writeI32(1);
    CKwEMF pic;
    loadBytes(pic, bytes);
    EXPECT_EQ(pic.FieldCount(), 1);

    const QByteArray emf = filledEmf({10, 10}, Qt::black, 400);
    QByteArray block = apx(emf, 10, 10);
    // With no fields, offset 4 holds the block's byte count; stored little-endian, these bytes are
    // 2^31 - 1.
    block.replace(4, 4, QByteArray("\xff\xff\xff\x7f", 4));  // B = 2^31 - 1
    loadBytes(pic, block);
    EXPECT_EQ(pic.metafile, emf);
    EXPECT_TRUE(pic.IsDrawable());

    // Only a file that cannot be opened makes LoadFile fail.
    EXPECT_FALSE(pic.LoadFile(QStringLiteral("/nonexistent/p.apx")));
}

TEST(CKwEMFTest, WidePictureIsScaledAndCentredLeavingTopRowsUntouched) {
    CKwEMF pic;
    loadBytes(pic, apx(filledEmf({200, 100}, Qt::black), 200, 100));
    // A 200 x 100 picture in 100 x 100 is scaled by 0.5 to 100 x 50 and centred, covering rows 25
    // to 74 across the full width. The boundary rows are not checked.
    const QImage img = drawInto(pic, {100, 100}, {0, 0, 100, 100});
    for (int y : {0, 10, 24, 76, 99}) EXPECT_EQ(img.pixel(50, y), kWhite) << y;
    for (int y : {26, 50, 73}) EXPECT_EQ(img.pixel(50, y), kBlack) << y;
    EXPECT_EQ(img.pixel(0, 50), kBlack);
    EXPECT_EQ(img.pixel(99, 50), kBlack);
}

TEST(CKwEMFTest, UnusableSizesDrawNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float width, height;
        gp::RectF rect;
    };
    // Zero, negative, NaN or infinite sizes, either in the stored picture size or in the target
    // rectangle, must leave the image white.
    const Case cases[] = {
        {0, 10, {0, 0, 10, 10}},   {10, nan, {0, 0, 10, 10}}, {-10, 10, {0, 0, 10, 10}},  {10, 10, {0, 0, 0, 10}},
        {10, 10, {0, 0, 10, nan}}, {10, 10, {0, 0, inf, 10}}, {10, 10, {nan, 0, 10, 10}}, {inf, 10, {0, 0, 10, 10}},
    };
    const QByteArray emf = filledEmf({10, 10}, Qt::black);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " " << c.height << " " << c.rect.width << " " << c.rect.height);
        CKwEMF pic;
        loadBytes(pic, apx(emf, c.width, c.height));
        EXPECT_TRUE(allPixels(drawInto(pic, {10, 10}, c.rect), kWhite));
        // DrawToDC is tried only with the usable 10 x 10 rectangle, so a white result there comes
        // from the picture's size alone.
        if (c.rect != gp::RectF{0, 0, 10, 10}) continue;
        // The cached bitmap of a picture without a usable size stays white.
        QImage target(10, 10, QImage::Format_ARGB32);
        target.fill(kWhite);
        QPainter p(&target);
        pic.DrawToDC(&p, QRect(0, 0, 10, 10));
        p.end();
        EXPECT_TRUE(allPixels(target, kWhite));
    }
}

TEST(CKwEMFTest, RenderCacheFollowsSizeAndReload) {
    ScratchFolder dir;
    ASSERT_TRUE(writeFile(dir.file("black.apx"), apx(filledEmf({10, 10}, Qt::black), 10, 10)));
    ASSERT_TRUE(writeFile(dir.file("red.apx"), apx(filledEmf({10, 10}, Qt::red), 10, 10)));
    CKwEMF pic;
    ASSERT_TRUE(pic.LoadFile(dir.file("black.apx")));
    // Loading leaves no cached bitmap; the first DrawToDC renders one at the rectangle's size.
    EXPECT_TRUE(pic.CachedBitmap().isNull());

    QImage target(40, 40, QImage::Format_ARGB32);
    target.fill(kWhite);
    QPainter p(&target);
    pic.DrawToDC(&p, QRect(0, 0, 20, 20));
    // cacheKey changes whenever the cached bitmap is replaced, so equal keys show reuse.
    const qint64 first = pic.CachedBitmap().cacheKey();
    EXPECT_EQ(pic.CachedBitmap().size(), QSize(20, 20));
    pic.DrawToDC(&p, QRect(10, 10, 20, 20));  // same size elsewhere: a hit
    EXPECT_EQ(pic.CachedBitmap().cacheKey(), first);
    pic.DrawToDC(&p, QRect(0, 0, 30, 30));  // new size: rendered again
    EXPECT_NE(pic.CachedBitmap().cacheKey(), first);
    EXPECT_EQ(pic.CachedBitmap().size(), QSize(30, 30));

    // A reload at the same size shows the new picture, not the cached one.
    ASSERT_TRUE(pic.LoadFile(dir.file("red.apx")));
    EXPECT_TRUE(pic.CachedBitmap().isNull());
    target.fill(kWhite);
    pic.DrawToDC(&p, QRect(0, 0, 30, 30));
    p.end();
    // Red at the same 30 x 30 size shows that the reload cleared the cache rather than reusing the
    // black bitmap.
    EXPECT_EQ(target.pixel(15, 15), kRed);
}

TEST(CKwEMFTest, DrawToDCKeepsTheBackgroundUnderWhite) {
    CKwEMF pic;
    loadBytes(pic, apx(recordEmf(
                           {10, 10}, [](QPainter& p) { p.fillRect(QRectF(3, 3, 4, 4), Qt::black); }, 300),
                       10, 10));
    // A non-white background shows which pixels DrawToDC leaves alone.
    const QRgb background = qRgb(200, 100, 50);
    QImage target(20, 20, QImage::Format_ARGB32);
    target.fill(background);
    QPainter p(&target);
    pic.DrawToDC(&p, QRect(0, 0, 20, 20));
    p.end();
    EXPECT_EQ(target.pixel(1, 1), background);
    EXPECT_EQ(target.pixel(18, 18), background);
    // The 4 x 4 square at (3, 3) in a 10-unit frame lands at 6 to 14 in the 20-pixel target. So
    // (10, 10) is inside it, while the corners outside it keep the background.
    EXPECT_EQ(target.pixel(10, 10), kBlack);
}

TEST(CKwEMFTest, MetafileBlockStoresAsItWasRead) {
    const QByteArray whole = apx(filledEmf({12, 8}, Qt::black, 300), 12, 8);
    CKwEMF pic;
    loadBytes(pic, whole);
    QByteArray stored;
    Archive out(&stored, Archive::Store);
    // A zero count followed by the block reproduces a field-less apx file byte for byte, so
    // SerializeMetafile writes the block header and bytes exactly as Load read them.
    out.writeI32(0);
    pic.SerializeMetafile(out);
    EXPECT_EQ(stored, whole);

    Archive storing(&stored, Archive::Store);
    try {
        // Load throws WrongMode when given an archive in storing mode.
        pic.Load(storing);
        ADD_FAILURE() << "loading from a storing archive";
    } catch (const ArchiveException& e) {
        EXPECT_EQ(e.cause(), ArchiveException::WrongMode);
    }
}

TEST(CKwEMFTest, PageBundleLoadsEveryPageAndStopsAtDamage) {
    // Each page has one field and a 300-byte metafile, so cutting 100 bytes from the bundle's end
    // damages only the last page's metafile, after its field is read.
    const QByteArray page = apx(filledEmf({10, 10}, Qt::black, 300), 10, 10, {{1, 3, 1, 0, 0, 5, 5}});
    QByteArray bundle;
    Archive ar(&bundle, Archive::Store);
    // A bundle is a page count, then, for each page, its title string and its apx bytes.
    ar.writeI32(3);
    for (const char* title : {"Display", "Keys", "Files"}) {
        ar.writeString(QString::fromLatin1(title));
        ar.writeBytes(page.constData(), page.size());
    }
    struct Case {
        QByteArray bytes;
        QStringList titles;
        int lastFields;
    };
    QByteArray manyPages = bundle;
    // Read little-endian, the count becomes 0x70000000; loading stops where the data ends, after
    // three pages.
    manyPages.replace(0, 4, QByteArray("\x00\x00\x00\x70", 4));
    const Case cases[] = {
        {bundle, {"Display", "Keys", "Files"}, 1},
        {bundle.left(bundle.size() - 100), {"Display", "Keys", "Files"}, 1},  // last page short
        {manyPages, {"Display", "Keys", "Files"}, 1},                         // count beyond the data
    };
    for (const Case& c : cases) {
        ScratchFolder dir;
        ASSERT_TRUE(writeFile(dir.file("pages.apg"), c.bytes));
        std::vector<std::unique_ptr<CKwEMF>> pages;
        QStringList titles;
        // The callback makes one CKwEMF per title and returns it for that page to be loaded into.
        // Damaged bundles still return true.
        EXPECT_TRUE(LoadPageBundle(dir.file("pages.apg"), [&](const QString& title) {
            titles << title;
            pages.push_back(std::make_unique<CKwEMF>());
            return pages.back().get();
        }));
        EXPECT_EQ(titles, c.titles);
        ASSERT_FALSE(pages.empty());
        EXPECT_EQ(pages.back()->FieldCount(), c.lastFields);
        EXPECT_TRUE(pages.front()->IsDrawable());
    }
    // Only a bundle that cannot be opened returns false.
    EXPECT_FALSE(LoadPageBundle(QStringLiteral("/nonexistent/pages.apg"), [](const QString&) { return nullptr; }));
}

TEST(CKwEMFTest, FileNamesAreFoundWithoutRegardToCase) {
    ScratchFolder dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("icons/Menu"));
    ASSERT_TRUE(writeFile(dir.file("icons/Menu/Edit.apx"), apx(filledEmf({10, 10}, Qt::black, 300), 10, 10)));
    CKwEMF pic;
    // The stored directory and file names differ in case from the requested path; LoadFile still
    // finds the file.
    EXPECT_TRUE(pic.LoadFile(dir.file("icons/menu/edit.apx")));
    EXPECT_TRUE(pic.IsDrawable());
    EXPECT_EQ(ResolvePathIgnoringCase(dir.file("ICONS/menu/EDIT.apx")), dir.file("icons/Menu/Edit.apx"));
    // A path with no match on disk comes back unchanged.
    EXPECT_EQ(ResolvePathIgnoringCase(dir.file("icons/menu/none.apx")), dir.file("icons/menu/none.apx"));
}

TEST(CKwEMFTest, RoundRectPathRunsClockwiseFromTheTopLeftArc) {
    gp::GraphicsPath path;
    // Radius 5 on a 100 x 50 rectangle at (10, 20): the path's bounds equal the rectangle, it
    // starts at (10, 25) where the top-left arc begins, and it ends with a closed subpath.
    CKwEMF::AddRoundRectPath(path, QRect(10, 20, 100, 50), 5);
    const gp::RectF bounds = path.GetBounds();
    EXPECT_NEAR(bounds.x, 10, 1e-4);
    EXPECT_NEAR(bounds.y, 20, 1e-4);
    EXPECT_NEAR(bounds.width, 100, 1e-4);
    EXPECT_NEAR(bounds.height, 50, 1e-4);
    ASSERT_GT(path.GetPointCount(), 4);
    EXPECT_NEAR(path.points().front().x, 10, 1e-4);  // 180 degrees of the top-left arc
    EXPECT_NEAR(path.points().front().y, 25, 1e-4);
    EXPECT_TRUE(path.types().back() & gp::PathPointTypeCloseSubpath);
}

}  // namespace
}  // namespace toliva
