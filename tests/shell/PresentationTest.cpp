// The picture an embedding container shows: the comment records and their
// bytes, the LaTeX text and its chunks, the baseline against the ink of the
// drawn equation, the cache and the container's metafile read back with
// libUEMF and drawn again, the extent of a picture too wide for 16 bits,
// and the embedded item's verbs, archive and clipboard data.
#include "ShellTestSupport.h"

#include "../common/ModelFixtures.h"
#include "../sheet/SheetTestSupport.h"
#include "editing/ClipboardData.h"
#include "editing/ClipboardFormats.h"
#include "model/draw/EqOutput.h"
#include "model/layout/RenderContext.h"
#include "model/tree/EqStream.h"
#include "platform/Archive.h"
#include "platform/emf/EmfCheck.h"
#include "platform/emf/EmfPlayer.h"
#include "platform/emf/EmfRecorder.h"
#include "platform/gdiplus/Graphics.h"
#include "shell/CTolivaApp.h"
#include "shell/CTolivaDoc.h"
#include "shell/CTolivaSrvrItem.h"
#include "shell/CTolivaView.h"
#include "shell/ShellRegistration.h"
#include "shell/core/Presentation.h"

#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QtEndian>

#include <climits>
#include <cmath>
#include <map>
#include <variant>

namespace toliva::test {
namespace {

// ---- reading Windows metafiles back

struct WmfRecord {
    // Size of the whole record in 16-bit words, its 6-byte header included: 11 words means 22
    // bytes.
    uint32_t words = 0;
    uint16_t function = 0;
    QByteArray params;
    QByteArray bytes;  // the whole record
};

// A metafile as read back: the placeable header's values, if there was one, and the records in
// file order.
struct Wmf {
    bool placeable = false;
    QRect bounds;  // placeable header
    int unitsPerInch = 0;
    std::vector<WmfRecord> records;
};

// Each reads a little-endian value at a byte offset of b.
uint16_t u16At(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint16>(b.constData() + at); }
int16_t i16At(const QByteArray& b, qsizetype at) { return qFromLittleEndian<qint16>(b.constData() + at); }
uint32_t u32At(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); }

Wmf readWmf(const QByteArray& bytes) {
    Wmf wmf;
    qsizetype at = 0;
    // A file that starts with this key is read as having a placeable header. Its right and bottom
    // are stored exclusive, while QRect(QPoint, QPoint) is inclusive, hence the -1: left 0 and
    // right 1000 give width 1000.
    if (bytes.size() >= 22 && u32At(bytes, 0) == 0x9AC6CDD7) {
        wmf.placeable = true;
        wmf.bounds =
            QRect(QPoint(i16At(bytes, 6), i16At(bytes, 8)), QPoint(i16At(bytes, 10) - 1, i16At(bytes, 12) - 1));
        wmf.unitsPerInch = u16At(bytes, 14);
        at = 22;
    }
    // Skips the 18-byte header that follows the optional placeable header.
    at += 18;
    while (at + 6 <= bytes.size()) {
        WmfRecord r;
        r.words = u32At(bytes, at);
        r.function = u16At(bytes, at + 4);
        // The walk stops at a record too small to hold its header or one that runs past the end. A
        // record with function 0 is kept and ends the file.
        if (r.words < 3 || at + qsizetype(r.words) * 2 > bytes.size()) break;
        r.bytes = bytes.mid(at, qsizetype(r.words) * 2);
        r.params = r.bytes.mid(6);
        wmf.records.push_back(r);
        at += qsizetype(r.words) * 2;
        if (r.function == 0) break;
    }
    return wmf;
}

// The data of every MFCOMMENT escape, in order.
QList<QByteArray> commentsOf(const QByteArray& bytes) {
    QList<QByteArray> out;
    for (const WmfRecord& r : readWmf(bytes).records)
        if (r.function == 0x0626 && u16At(r.params, 0) == 15) out.append(r.params.mid(4, u16At(r.params, 2)));
    return out;
}

// The LaTeX text of the "TL-TEX-1" comments; every chunk must give the same
// total, which the text must reach.
QString latexOf(const QList<QByteArray>& comments) {
    QString text;
    uint32_t total = 0;
    for (const QByteArray& c : comments) {
        if (!c.startsWith("TL-TEX-1")) continue;
        // Every chunk must name the same total at data offset 8 as the first. Offset 12 holds the
        // chunk's unit count n, and the chunk is 16 + 2n bytes: "ab" in one chunk gives total 2, n
        // 2 and 20 bytes.
        EXPECT_TRUE(total == 0 || total == u32At(c, 8));
        total = u32At(c, 8);
        const uint32_t n = u32At(c, 12);
        EXPECT_EQ(c.size(), qsizetype(16 + 2 * n));
        for (uint32_t i = 0; i < n; ++i) text.append(QChar(u16At(c, 16 + 2 * i)));
    }
    // With no text comment at all, the total stays 0 and the text empty, which still passes.
    EXPECT_EQ(uint32_t(text.size()), total);
    return text;
}

// Draws a Windows metafile as a container plays it into a rectangle: the
// placeable header's bounds fill the image, the window maps onto them. It
// knows the records the writer makes and counts bitmaps it does not draw.
class WmfRaster {
public:
    // Origin and extent start from the placeable bounds, so a file without window records maps its
    // bounds onto the whole image.
    QImage draw(const QByteArray& bytes, QSize size) {
        const Wmf wmf = readWmf(bytes);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        m_size = size;
        m_org = wmf.bounds.topLeft();
        m_ext = wmf.bounds.size();
        std::vector<QPainter*> saved;
        for (const WmfRecord& r : wmf.records) {
            const QByteArray& a = r.params;
            switch (r.function) {
            // Parameters come in reverse order: y at offset 0, x at 2. The same holds for the
            // extent.
            case 0x020B: m_org = QPoint(i16At(a, 2), i16At(a, 0)); break;
            case 0x020C: m_ext = QSize(i16At(a, 2), i16At(a, 0)); break;
            case 0x02FA: {
                // Style, then width, then the colour read at offset 6. The object goes into the
                // lowest free slot.
                Pen pen{u16At(a, 0), i16At(a, 2), colour(u32At(a, 6))};
                put(pen);
                break;
            }
            case 0x02FC: put(Brush{u16At(a, 0), colour(u32At(a, 2)), u16At(a, 6)}); break;
            case 0x012D: {
                // Selecting an index with no object changes neither the pen nor the brush.
                const auto it = m_objects.find(u16At(a, 0));
                if (it == m_objects.end()) break;
                if (const Pen* pen = std::get_if<Pen>(&it->second)) m_pen = *pen;
                if (const Brush* brush = std::get_if<Brush>(&it->second)) m_brush = *brush;
                break;
            }
            case 0x01F0: m_objects.erase(u16At(a, 0)); break;
            // Mode 2 fills with the winding rule. Any other value fills odd-even.
            case 0x0106: m_winding = u16At(a, 0) == 2; break;
            case 0x001E: p.save(); break;
            case 0x0127: p.restore(); break;
            case 0x0416:
                // The rectangle's parameters are bottom, right, top, left. Clips only ever narrow,
                // and the saved and restored painter states undo them.
                p.setClipRect(map(QRectF(QPointF(i16At(a, 6), i16At(a, 4)), QPointF(i16At(a, 2), i16At(a, 0)))),
                              Qt::IntersectClip);
                break;
            case 0x0324:
            case 0x0325: {
                // A point count at offset 0, then x,y pairs from offset 2. Function 0x0324 is
                // closed, filled and outlined; 0x0325 is only outlined.
                const QPolygonF poly = points(a, 2, i16At(a, 0));
                QPainterPath path;
                path.addPolygon(poly);
                if (r.function == 0x0324) {
                    path.closeSubpath();
                    fill(p, path);
                }
                stroke(p, path);
                break;
            }
            case 0x0538: {
                const int count = u16At(a, 0);
                QPainterPath path;
                // The points start after the count and the per-polygon counts. For two polygons of
                // 4 and 3 points, the points begin at byte 6 and the second polygon at 6 + 16 =
                // 22.
                qsizetype at = 2 + 2 * count;
                for (int i = 0; i < count; ++i) {
                    const int n = u16At(a, 2 + 2 * i);
                    path.addPolygon(points(a, at, n));
                    path.closeSubpath();
                    at += 4 * n;
                }
                fill(p, path);
                stroke(p, path);
                break;
            }
            // Bitmaps are only counted, so a picture that fell back to a bitmap shows up in
            // bitmaps and not as drawn ink.
            case 0x0F43: ++bitmaps; break;
            default: break;
            }
        }
        return image;
    }
    int bitmaps = 0;

private:
    struct Pen {
        uint16_t style;
        int16_t width;
        QColor colour;
    };
    struct Brush {
        uint16_t style;
        QColor colour;
        uint16_t hatch;
    };
    // The low byte is red, then green, then blue; the top byte is ignored.
    static QColor colour(uint32_t ref) { return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF); }
    // Takes the lowest index not in use, so an index freed by a delete is reused by the next pen
    // or brush.
    void put(std::variant<Pen, Brush> object) {
        uint16_t i = 0;
        while (m_objects.count(i)) ++i;
        m_objects[i] = object;
    }
    QPointF map(QPointF q) const {
        // Window units to image pixels: with origin 0,0, extent 1000 x 500 and a 200 x 100 image,
        // the point (500, 250) maps to (100, 50).
        return QPointF((q.x() - m_org.x()) * m_size.width() / m_ext.width(),
                       (q.y() - m_org.y()) * m_size.height() / m_ext.height());
    }
    QRectF map(const QRectF& r) const { return QRectF(map(r.topLeft()), map(r.bottomRight())); }
    QPolygonF points(const QByteArray& a, qsizetype at, int n) const {
        QPolygonF poly;
        for (int i = 0; i < n; ++i) poly << map(QPointF(i16At(a, at + 4 * i), i16At(a, at + 4 * i + 2)));
        return poly;
    }
    void fill(QPainter& p, QPainterPath path) {
        // Brush style 1 fills nothing. Style 2 draws one diagonal pattern whatever hatch value was
        // stored; any other style fills solid.
        if (m_brush.style == 1) return;
        path.setFillRule(m_winding ? Qt::WindingFill : Qt::OddEvenFill);
        p.fillPath(path, m_brush.style == 2 ? QBrush(m_brush.colour, Qt::BDiagPattern) : QBrush(m_brush.colour));
    }
    void stroke(QPainter& p, const QPainterPath& path) {
        // Pen style 5 draws no outline. The width is scaled from window units to pixels, but never
        // below one pixel.
        if (m_pen.style == 5) return;
        QPen pen(m_pen.colour, std::max(1.0, m_pen.width * double(m_size.width()) / m_ext.width()));
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.strokePath(path, pen);
    }
    QSize m_size;
    QPoint m_org;
    QSize m_ext{1, 1};
    std::map<uint16_t, std::variant<Pen, Brush>> m_objects;
    Pen m_pen{0, 0, Qt::black};
    Brush m_brush{0, Qt::white, 0};
    bool m_winding = false;
};

// ---- pictures compared

// The equation's picture drawn directly at the rendering scale, on white,
// shrunk by factor.
QImage directPicture(const RenderContext& context, EqModel* eq, QSize size, double factor) {
    // The reference picture: the equation drawn at kPresentationScale, then scaled by factor so it
    // lines up pixel for pixel with a metafile played into an image of the same size.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(factor, factor);
    gp::PainterGraphics g(&p);
    g.SetSmoothingMode(gp::SmoothingModeAntiAlias);
    g.SetTextRenderingHint(gp::TextRenderingHintAntiAlias);
    DrawEquationPicture(context, g, eq, kPresentationScale);
    return image;
}

// The rows and columns that hold ink (grey below 128).
QRect inkBounds(const QImage& image) {
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) r |= QRect(x, y, 1, 1);
    return r;
}

// Whether no pixel of other within one pixel of (x, y) has about the grey
// of image at (x, y).
bool unmatched(const QImage& image, const QImage& other, int x, int y) {
    const int grey = qGray(image.pixel(x, y));
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (other.valid(x + dx, y + dy) && std::abs(grey - qGray(other.pixel(x + dx, y + dy))) <= 96) return false;
    return true;
}

// What differs between two pictures of one size: the share of the ink
// pixels of either that the other does not match within a pixel, and the
// ink bounds.
void expectSamePicture(const QImage& got, const QImage& want, const char* what) {
    SCOPED_TRACE(what);
    if (!qEnvironmentVariableIsEmpty("TOLIVA_SHAPE_PNG_DIR")) {
        got.save(qEnvironmentVariable("TOLIVA_SHAPE_PNG_DIR") +
                 QStringLiteral("/%1-got.png").arg(QLatin1String(what)));
        want.save(qEnvironmentVariable("TOLIVA_SHAPE_PNG_DIR") +
                  QStringLiteral("/%1-want.png").arg(QLatin1String(what)));
    }
    ASSERT_EQ(got.size(), want.size());
    int ink = 0, differ = 0;
    for (int y = 0; y < got.height(); ++y) {
        for (int x = 0; x < got.width(); ++x) {
            const int a = qGray(got.pixel(x, y)), b = qGray(want.pixel(x, y));
            if (a < 128 || b < 128) ++ink;
            // A pixel differs when either picture lacks a match for it, so ink missing from one
            // side and extra ink on the other both count.
            if (unmatched(got, want, x, y) || unmatched(want, got, x, y)) ++differ;
        }
    }
    ASSERT_GT(ink, 0);
    // Fewer than 1% of the ink pixels plus two may differ: with 5000 ink pixels, at most 51.
    EXPECT_LT(differ, ink / 100 + 2) << differ << " of " << ink << " ink pixels differ";
    const QRect g = inkBounds(got), w = inkBounds(want);
    // Each edge of the ink must lie within two pixels of the reference's.
    EXPECT_NEAR(g.left(), w.left(), 2);
    EXPECT_NEAR(g.right(), w.right(), 2);
    EXPECT_NEAR(g.top(), w.top(), 2);
    EXPECT_NEAR(g.bottom(), w.bottom(), 2);
}

// ---- the records

QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// A cache to draw: a small Windows metafile of a square.
QByteArray squareCache() {
    // A 40 x 20 picture with one filled 10 x 10 square, written without a placeable header, as the
    // caches fed to PresentationMetafile are.
    emf::EmfRecorder recorder(QSizeF(40, 20));
    {
        QPainter p(&recorder);
        p.fillRect(QRectF(5, 5, 10, 10), Qt::black);
    }
    emf::WmfOptions options;
    options.placeable = false;
    return recorder.toWmf(options);
}

TEST(PresentationRecords, CommentRecordsHaveTheirBytes) {
    // The baseline follows the 10-byte tag as a little-endian int16: 0x0102 gives the bytes 02 01,
    // and -2 gives FE FF.
    EXPECT_EQ(BaselineComment(0x0102), hex("4D617468547970650000 0201"));
    EXPECT_EQ(BaselineComment(-2), hex("4D617468547970650000 FEFF"));

    PresentationInput input;
    input.extent = QSize(1000, 500);
    input.baseline = 0x0102;
    input.latex = QStringLiteral("ab");
    input.empty = false;
    input.cache = squareCache();
    const QByteArray picture = PresentationMetafile(input);
    const emf::MetafileCheck check = emf::checkWmf(picture);
    ASSERT_TRUE(check.ok) << check.problem.toStdString();
    std::vector<QByteArray> escapes;
    for (const WmfRecord& r : readWmf(picture).records)
        if (r.function == 0x0626) escapes.push_back(r.bytes);
    // With a one-line LaTeX text, the picture holds exactly two escapes: the baseline first, then
    // the text.
    ASSERT_EQ(escapes.size(), 2u);
    // 11 words: size, function 0x0626, escape 15, 12 bytes of data.
    EXPECT_EQ(escapes[0], hex("0B000000 2606 0F00 0C00 4D617468547970650000 0201"));
    // 13 + n words: size, function, escape, 16 + 2n bytes: tag, total, n, text.
    EXPECT_EQ(escapes[1], hex("0F000000 2606 0F00 1400 544C2D5445582D31 02000000 02000000 6100 6200"));
}

TEST(PresentationRecords, LaTeXIsCutIntoChunksOfAtMost16375Units) {
    struct Case {
        qsizetype units;
        std::vector<uint32_t> chunks;
    };
    const Case cases[] = {
        {0, {}}, {1, {1}}, {16375, {16375}}, {16376, {16375, 1}}, {32751, {16375, 16375, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        QString text;
        for (qsizetype i = 0; i < c.units; ++i) text.append(QChar(char16_t(u'a' + i % 26)));
        PresentationInput input;
        input.extent = QSize(300, 200);
        input.latex = text;
        input.empty = false;
        input.cache = squareCache();
        const QByteArray picture = PresentationMetafile(input);
        const emf::MetafileCheck check = emf::checkWmf(picture);
        ASSERT_TRUE(check.ok) << check.problem.toStdString();

        std::vector<uint32_t> chunks, words;
        for (const WmfRecord& r : readWmf(picture).records) {
            if (r.function != 0x0626 || !r.params.mid(4).startsWith("TL-TEX-1")) continue;
            // Offsets 8 and 12 of the escape data (4 bytes into the parameters) hold the total and
            // the chunk's unit count. Every chunk carries the whole total.
            EXPECT_EQ(u32At(r.params, 4 + 8), uint32_t(c.units));
            chunks.push_back(u32At(r.params, 4 + 12));
            words.push_back(r.words);
        }
        EXPECT_EQ(chunks, c.chunks);
        // A full chunk of 16375 units makes a record of 16388 words.
        for (size_t i = 0; i < chunks.size(); ++i) EXPECT_EQ(words[i], 13 + chunks[i]);
        EXPECT_EQ(latexOf(commentsOf(picture)), text);
    }
}

TEST(PresentationRecords, BaselineValue) {
    const float nan = std::nanf("");
    const float inf = INFINITY;
    struct Case {
        const char* name;
        float extentY, height, offset, descent;
        int16_t expected;
    };
    // The second case is (1000 - 30 x 10) x 0.448 = 313.6, cut to 313. With descent 200, 1000 -
    // 2000 is negative and gives 0. A value past the int16 range is clamped to 32767.
    const Case cases[] = {
        // k = 10: (1000 - (30 - 10) x 10) x 0.448 = 358.4
        {"plain", 1000, 100, 10, 30, 358},
        {"no offset", 1000, 100, 0, 30, 313},
        {"height 0", 1000, 0, 10, 30, 0},
        {"negative height", 1000, -100, 10, 30, 0},
        {"height not a number", 1000, nan, 10, 30, 0},
        {"infinite extent", inf, 100, 10, 30, 0},
        {"offset not a number", 1000, 100, nan, 30, 0},
        {"below the picture", 1000, 100, 0, 200, 0},
        {"beyond 16 bits", 1e9f, 1, 0, 0, 32767},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PresentationBaseline(c.extentY, c.height, c.offset, c.descent), c.expected);
    }

    struct Extent {
        float value;
        int expected;
    };
    // Truncates toward zero. NaN and infinity give 0, and a finite value beyond int is clamped to
    // INT_MAX or INT_MIN.
    for (const Extent e : {Extent{123.9f, 123}, Extent{-5.5f, -5}, Extent{nan, 0}, Extent{inf, 0},
                           Extent{1e20f, INT_MAX}, Extent{-1e20f, INT_MIN}})
        EXPECT_EQ(ExtentToInt(e.value), e.expected) << e.value;
}

TEST(PresentationRecords, ReferenceDeviceFollowsTheDisplay) {
    // A 96-dpi screen measures 0.264583 mm per pixel.
    const float ratio96 = float(0.26458333333 / 0.35260416666666666);
    EXPECT_EQ(PresentationReferenceDpi(ratio96), 96);
    // Half the millimetres per pixel means twice the dots per inch. Zero, negative, NaN and
    // absurdly small or large ratios fall back to 96.
    EXPECT_EQ(PresentationReferenceDpi(ratio96 / 2), 192);
    for (const float unusable : {0.0f, -1.0f, std::nanf(""), 1e-6f, 1e6f})
        EXPECT_EQ(PresentationReferenceDpi(unusable), 96);
    EXPECT_NEAR(MmRatioOfDpi(96), ratio96, 1e-6);
}

TEST(PresentationRecords, CacheThatIsNoMetafileIsRefused) {
    PresentationInput input;
    input.extent = QSize(300, 200);
    input.empty = false;
    // Four bytes with no metafile header, then a copy cut after 40 bytes and one with its last 6
    // bytes removed.
    for (const QByteArray& bad : {QByteArray("WMF!"), squareCache().left(40), squareCache().chopped(6)}) {
        input.cache = bad;
        EXPECT_FALSE(IsWindowsMetafile(bad));
        QString problem;
        // A refused cache gives an empty picture and a text saying why.
        EXPECT_TRUE(PresentationMetafile(input, &problem).isEmpty());
        EXPECT_FALSE(problem.isEmpty());
    }
    EXPECT_TRUE(IsWindowsMetafile(squareCache()));
}

// ---- the item in the program

class PresentationTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        ASSERT_TRUE(startProgram());
    }
    CTolivaSrvrItem& item() { return *doc().GetEmbeddedItem(); }
    // The program's context with the options as they are now.
    RenderContext render() {
        RenderContext r = theApp->renderContext();
        // The test's context options are copied in, so an option a test switches also reaches the
        // direct reference drawing.
        r.options = context.options;
        return r;
    }

    // The document's equation becomes lines of italic letters.
    void setLines(const std::vector<std::u16string>& lines) {
        EqModel built(doc().equation()->settings);
        EqBuilder b(&built);
        for (const std::u16string& line : lines) {
            EqElement* head = b.line();
            if (!line.empty()) b.text(head, line, EqTypeCharItalic);
        }
        // swap() puts the new lines into the document. Clearing the metafile cache keeps the next
        // draw from showing the old lines' picture.
        doc().equation()->swap(built);
        doc().m_wmfCache.clear();
    }

    // The container's picture and its comments.
    QByteArray draw() {
        QByteArray picture;
        QSize size;
        EXPECT_TRUE(item().OnDraw(&picture, size));
        const emf::MetafileCheck check = emf::checkWmf(picture);
        EXPECT_TRUE(check.ok) << check.problem.toStdString();
        return picture;
    }

    // The baseline the picture reports, in pixels of the picture from its top.
    double reportedBaseline(const QByteArray& picture) {
        const QList<QByteArray> comments = commentsOf(picture);
        EXPECT_FALSE(comments.isEmpty());
        if (comments.isEmpty()) return -1;
        EXPECT_TRUE(comments.front().startsWith("MathType"));
        // k is extent units per picture pixel. The record's value is the baseline in pixels times
        // 0.448 times k, so it is divided back: 358 with k = 10 gives about 79.9 pixels.
        const double k = doc().m_fExtentY / doc().m_fPictureHeight;
        return i16At(comments.front(), 10) / 0.448 / k;
    }
};

TEST_F(PresentationTest, LaTeXTextFollowsTheDelimiterCode) {
    setLines({u"a", u"b"});
    struct Case {
        int code;
        bool lineFeeds;
        const char* text;
    };
    // The text of a copy: two centred lines are one gathered block.
    const Case cases[] = {
        {2, false, "\\begin{gather*}\na \\\\\nb\n\\end{gather*}"},
        {2, true, "\\begin{gather*}\na \\\\\nb\n\\end{gather*}\n"},
        {4, false, "\\begin{gathered}\na \\\\\nb\n\\end{gathered}"},
        {7, false, "$$\\begin{gathered}\na \\\\\nb\n\\end{gathered}$$"},
        {0, false, "$$\\begin{gathered}\na \\\\\nb\n\\end{gathered}$$"},
        {1, true, "$\n\\begin{gathered}\na \\\\\nb\n\\end{gathered}\n$\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        context.texDelimCode = c.code;
        context.options = c.lineFeeds ? context.options | OptKeepDelimiterLineFeeds
                                      : context.options & ~uint32_t(OptKeepDelimiterLineFeeds);
        // The delimiter code and the line-feed option are read from the context at each draw, so
        // one document gives every variant.
        EXPECT_EQ(latexOf(commentsOf(draw())).toStdString(), c.text);
    }
}

TEST_F(PresentationTest, EmptyEquationDrawsTheHatchAndTheBaselineOnly) {
    // A new document is empty: the picture carries only the 12-byte baseline comment, with no
    // LaTeX text.
    ASSERT_TRUE(doc().OnNewDocument());
    const QByteArray picture = draw();
    EXPECT_EQ(doc().m_bEmpty, 1);
    const QList<QByteArray> comments = commentsOf(picture);
    ASSERT_EQ(comments.size(), 1);
    EXPECT_EQ(comments.front().size(), 12);
    EXPECT_TRUE(comments.front().startsWith("MathType"));

    bool hatch = false;
    int polygons = 0;
    for (const WmfRecord& r : readWmf(picture).records) {
        // The last brush created decides: it must be style 2, colour 0 and hatch 3.
        if (r.function == 0x02FC)
            hatch = u16At(r.params, 0) == 2 && u32At(r.params, 2) == 0 && u16At(r.params, 6) == 3;
        if (r.function == 0x0324) ++polygons;
    }
    EXPECT_TRUE(hatch) << "a black backward-diagonal hatch brush";
    EXPECT_EQ(polygons, 1);
    // The hatch covers the picture.
    const QImage image = WmfRaster().draw(picture, QSize(200, 120));
    EXPECT_GT(inkBounds(image).width(), 190);
    EXPECT_GT(inkBounds(image).height(), 110);
}

TEST_F(PresentationTest, MetafilesReadBackAndDrawTheEquation) {
    const std::vector<std::vector<std::u16string>> equations = {
        {u"x"},
        {u"ab+c", u"xyz"},
        {u"f", u"gh", u"k"},
    };
    for (const auto& lines : equations) {
        SCOPED_TRACE(lines.size());
        setLines(lines);
        const QByteArray picture = draw();
        PresentationCache cache;
        // Rendering the cache again must give the very bytes the document holds after drawing, so
        // both come from the same path.
        ASSERT_TRUE(RenderPresentationCache(render(), doc().equation(), 0, QString(), &cache));
        for (const emf::MetafileCheck& check : {emf::checkEmf(cache.emf), emf::checkWmf(cache.wmf)})
            EXPECT_TRUE(check.ok) << check.problem.toStdString();
        EXPECT_EQ(cache.wmf, doc().m_wmfCache);

        // At a third of the rendering scale.
        const double f = 1.0 / 3;
        // Both pictures are compared at a third of the rendering size, which keeps the images
        // small.
        const QSize size(int(cache.picture.width * f), int(cache.picture.height * f));
        const QImage want = directPicture(render(), doc().equation(), size, f);

        QImage played(size, QImage::Format_ARGB32_Premultiplied);
        played.fill(Qt::white);
        {
            QPainter p(&played);
            p.setRenderHint(QPainter::Antialiasing);
            EXPECT_TRUE(emf::EmfPlayer::play(cache.emf, &p, QRectF(QPointF(0, 0), size)).valid);
        }
        expectSamePicture(played, want, "enhanced metafile");

        WmfRaster raster;
        expectSamePicture(raster.draw(picture, size), want, "container's picture");
        // The container's picture must be drawn from vectors only, with no bitmap records.
        EXPECT_EQ(raster.bitmaps, 0);
    }
}

TEST_F(PresentationTest, BaselineLiesOnTheInkBottomOfX) {
    struct Case {
        int lines;
        bool halfHeight;
        int line;  // whose x the baseline stands on
    };
    for (const Case c : {Case{1, false, 0}, Case{3, false, 2}, Case{3, true, 1}, Case{1, true, 0}}) {
        SCOPED_TRACE(testing::Message() << c.lines << " lines, half height " << c.halfHeight);
        context.options = c.halfHeight ? context.options | OptHalfHeightBaseline
                                       : context.options & ~uint32_t(OptHalfHeightBaseline);
        setLines(std::vector<std::u16string>(size_t(c.lines), u"x"));
        const double baseline = reportedBaseline(draw());

        // Drawn at scale 1 on a canvas one pixel larger than the picture, so the last row and
        // column are not cut off.
        const QImage image = directPicture(render(), doc().equation(),
                                           QSize(int(doc().m_fPictureWidth) + 1, int(doc().m_fPictureHeight) + 1), 1);
        // The rows of each line's x, top to bottom.
        std::vector<std::pair<int, int>> runs;
        // Consecutive ink rows are joined into runs. Each line holds one x, so there must be one
        // run per line.
        for (int y = 0; y < image.height(); ++y) {
            bool ink = false;
            for (int x = 0; x < image.width() && !ink; ++x) ink = qGray(image.pixel(x, y)) < 128;
            if (!ink) continue;
            if (!runs.empty() && runs.back().second == y - 1) runs.back().second = y;
            else runs.emplace_back(y, y);
        }
        ASSERT_EQ(runs.size(), size_t(c.lines));
        // The baseline sits on the row just below the x's last ink row.
        const int inkBottom = runs[size_t(c.line)].second + 1;
        // Within a pixel, and the record's own step (one unit).
        const double unit = 1 / (0.448 * doc().m_fExtentY / doc().m_fPictureHeight);
        EXPECT_NEAR(baseline, inkBottom, 1 + unit) << "the record's unit is " << unit << " pixels";
    }
}

TEST_F(PresentationTest, WideEquationKeepsItsExtent) {
    setLines({u"x"});
    draw();
    // Extent per picture pixel of a narrow equation, the reference for the wide one.
    const double narrowPerPixel = doc().m_fExtentY / doc().m_fPictureHeight;

    // About 1400 pixels at scale 1: far beyond 16-bit coordinates at 33.6.
    setLines({std::u16string(200, u'm')});
    const QByteArray picture = draw();
    ASSERT_GT(doc().m_fPictureWidth / kPresentationScale, 1000);
    // The wide picture keeps the same extent per pixel within 0.1%, so it is not shrunk to fit 16
    // bits.
    EXPECT_NEAR(doc().m_fExtentX / doc().m_fPictureWidth, narrowPerPixel, narrowPerPixel * 1e-3);
    EXPECT_NEAR(doc().m_fExtentY / doc().m_fPictureHeight, narrowPerPixel, narrowPerPixel * 1e-3);

    // The cache was rescaled into 16 bits and keeps the picture's shape.
    const Wmf cache = readWmf(doc().m_wmfCache);
    for (const WmfRecord& r : cache.records) {
        if (r.function != 0x020C) continue;
        // The cache's window extent must be large, above 10000, and keep the picture's
        // width-to-height ratio within 0.3%.
        const QSize ext(i16At(r.params, 2), i16At(r.params, 0));
        EXPECT_GT(ext.width(), 10000);
        const double aspect = doc().m_fPictureWidth / doc().m_fPictureHeight;
        EXPECT_NEAR(double(ext.width()) / ext.height(), aspect, aspect * 3e-3);
    }
    // The container's picture states the extent in its placeable header.
    const Wmf shown = readWmf(picture);
    ASSERT_TRUE(shown.placeable);
    // Bounds times 2540 over units per inch turns inches into hundredths of a millimetre, the unit
    // the extents are compared in.
    EXPECT_NEAR(shown.bounds.width() * 2540.0 / shown.unitsPerInch, doc().m_fExtentX, doc().m_fExtentX * 2e-3);
    EXPECT_NEAR(shown.bounds.height() * 2540.0 / shown.unitsPerInch, doc().m_fExtentY, doc().m_fExtentY * 5e-3);
    QSize extent;
    EXPECT_TRUE(item().OnGetExtent(CTolivaSrvrItem::kContentAspect, extent));
    EXPECT_EQ(extent, QSize(int(doc().m_fExtentX), int(doc().m_fExtentY)));

    // At 1/16 the wide picture still fits a small image for the comparison.
    const double f = 1.0 / 16;
    const QSize size(int(doc().m_fPictureWidth * f), int(doc().m_fPictureHeight * f));
    expectSamePicture(WmfRaster().draw(picture, size), directPicture(render(), doc().equation(), size, f),
                      "rescaled picture");
}

TEST_F(PresentationTest, RenderingFillsTheDocumentAndLeavesNoTemporaryFile) {
    setLines({u"x"});
    // With the extent cleared, only the rendering can set it again.
    doc().m_fExtentX = 0;
    theApp->view()->RenderMetafileCache(true);
    EXPECT_EQ(doc().m_bEmpty, 0);
    EXPECT_TRUE(emf::checkWmf(doc().m_wmfCache).ok);
    EXPECT_GT(doc().m_fExtentX, 0);
    EXPECT_GT(doc().m_fPictureHeight, doc().m_fPictureDescent);
    EXPECT_EQ(doc().m_fFrameLeft, 0);
    // The temporary enhanced metafile is named TEM….emf in the program's temp folder and must be
    // gone once rendering ends.
    const QFileInfo temp(doc().m_strTempEmfPath);
    EXPECT_EQ(temp.absolutePath() + QLatin1Char('/'), theApp->m_strTempFolder);
    EXPECT_TRUE(temp.fileName().startsWith(QLatin1String("TEM")));
    EXPECT_TRUE(temp.fileName().endsWith(QLatin1String(".emf")));
    EXPECT_FALSE(temp.exists());

    // Another aspect is the framework's; the size stays as it was.
    QSize size(7, 7);
    EXPECT_FALSE(item().OnGetExtent(2, size));
    EXPECT_EQ(size, QSize(7, 7));
}

TEST_F(PresentationTest, VerbsAboveOneArePerformedAsVerbOne) {
    struct Case {
        int verb, performed;
    };
    // Verb 0 is performed as 0 and every verb from 1 up as 1, while the job code keeps the verb
    // asked for.
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{3, 1}, Case{32, 1}}) {
        SCOPED_TRACE(c.verb);
        doc().DoVerb(c.verb);
        EXPECT_EQ(item().lastPerformedVerb(), c.performed);
        EXPECT_EQ(doc().m_nJobCode, c.verb);
    }
}

TEST_F(PresentationTest, ClipboardDataIsTheDocumentsArchive) {
    setLines({u"ab", u"c"});
    // Drawing sets the extents that the archive stores.
    draw();  // the extents the archive holds
    const std::string text = equationText(*doc().equation());
    const std::unique_ptr<QMimeData> data = item().OnGetClipboardData();
    ASSERT_TRUE(data);

    // The native data is the document's archive, which the sheet's reader
    // takes though the flag and the extents follow the equation.
    const QByteArray native = data->data(kNativeClipboardFormat);
    QByteArray documentArchive;
    ASSERT_TRUE(doc().ArchiveBytes(&documentArchive, nullptr));
    EXPECT_EQ(native, documentArchive);
    // The archive holds more than the equation's own bytes: the cache flag and the extents follow
    // them.
    EXPECT_GT(native.size(), EquationToBytes(doc().equation()).size());
    const std::unique_ptr<EqModel> read = EquationFromNativeData(*data, ClipboardReadContext{});
    ASSERT_TRUE(read);
    EXPECT_EQ(equationText(*read), text);

    QByteArray archive;
    // The document-file data unwraps to the same archive as the native data.
    ASSERT_TRUE(ArchiveOfDocumentFile(data->data(QString::fromLatin1(kAfxMimeType)), &archive, nullptr));
    EXPECT_EQ(archive, native);
    const QByteArray picture = data->data(QString::fromLatin1(kPresentationMimeType));
    EXPECT_TRUE(emf::checkWmf(picture).ok);
    EXPECT_TRUE(commentsOf(picture).value(0).startsWith("MathType"));

    // The item's copy for the office add-in puts the same on the clipboard.
    ASSERT_TRUE(theApp->view()->CopyEmbeddedItem());
    ASSERT_TRUE(clipboard.mimeData());
    EXPECT_EQ(clipboard.mimeData()->data(kNativeClipboardFormat), native);
    EXPECT_TRUE(clipboard.mimeData()->hasFormat(QString::fromLatin1(kPresentationMimeType)));
}

TEST_F(PresentationTest, OnlyTheEmbeddedItemStoresTheDocument) {
    setLines({u"q"});
    QByteArray stored;
    {
        Archive ar(&stored, Archive::Store);
        // The document's embedded item stores the document archive. A second item made on the same
        // document stores nothing.
        item().Serialize(ar);
    }
    QByteArray documentArchive;
    ASSERT_TRUE(doc().ArchiveBytes(&documentArchive, nullptr));
    EXPECT_EQ(stored, documentArchive);

    CTolivaSrvrItem other(doc(), *theApp);
    QByteArray nothing;
    {
        Archive ar(&nothing, Archive::Store);
        other.Serialize(ar);
    }
    EXPECT_TRUE(nothing.isEmpty());
}

// A document file whose archive carries metafile bits (flag 1).
QString documentWithCache(const QString& path, EqModel* eq, const QByteArray& bits) {
    // The archive layout written here is the equation bytes, flag byte 1, an int32 byte count in
    // host order, the metafile bits, then two floats for the extents.
    QByteArray archive = EquationToBytes(eq);
    archive.append('\1');
    const qint32 size = qint32(bits.size());
    archive.append(reinterpret_cast<const char*>(&size), 4);
    archive.append(bits);
    const float extents[2] = {3000.0f, 1500.0f};
    archive.append(reinterpret_cast<const char*>(extents), 8);
    QString reason;
    EXPECT_TRUE(WriteAfxFile(path, archive, &reason)) << reason.toStdString();
    return path;
}

TEST_F(PresentationTest, BitsFromAFileAreCheckedBeforeTheyAreShown) {
    EqModel eq(builtInStyle());
    EqBuilder b(&eq);
    b.text(b.line(), u"x", EqTypeCharItalic);

    // Metafile bits from the file are played as they are; the picture's
    // metrics are unknown (height 0): the baseline is 0, and the equation
    // is not empty, so no hatch.
    const QByteArray square = squareCache();
    ASSERT_TRUE(theApp->OpenDocumentFile(documentWithCache(home() + QStringLiteral("good.afx"), &eq, square)));
    ASSERT_EQ(doc().m_wmfCache, square);
    // With the picture height 0, the baseline computed for the comment is 0.
    doc().m_fPictureHeight = 0;
    QByteArray picture = draw();
    EXPECT_EQ(doc().m_wmfCache, square);
    EXPECT_EQ(i16At(commentsOf(picture).value(0), 10), 0);
    for (const WmfRecord& r : readWmf(picture).records)
        EXPECT_FALSE(r.function == 0x02FC && u16At(r.params, 0) == 2) << "no hatch brush";
    // With the default delimiter code, the single x is written as $$x$$.
    EXPECT_EQ(latexOf(commentsOf(picture)), QStringLiteral("$$x$$"));

    // Bytes that are no metafile are dropped and the picture rendered anew.
    ASSERT_TRUE(theApp->OpenDocumentFile(documentWithCache(home() + QStringLiteral("bad.afx"), &eq, "WMF!")));
    picture = draw();
    // The refused bytes are replaced by a freshly rendered cache that checks as valid, and the
    // baseline is known again.
    EXPECT_NE(doc().m_wmfCache, QByteArray("WMF!"));
    EXPECT_TRUE(emf::checkWmf(doc().m_wmfCache).ok);
    EXPECT_GT(i16At(commentsOf(picture).value(0), 10), 0);
}

}  // namespace
}  // namespace toliva::test
