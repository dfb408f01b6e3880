// The Windows-metafile writer: libUEMF reads every record back, a small
// reader built on libUEMF's record parsers draws the file like the original,
// and coordinates stay within 16 bits.
#include "EmfTestSupport.h"

#include "platform/emf/EmfCheck.h"
#include "platform/emf/EmfDisplayList.h"
#include "platform/emf/EmfFormat.h"
#include "platform/emf/EmfImages.h"
#include "platform/emf/WmfWriter.h"

#include <gtest/gtest.h>

#include <QPainterPath>

#include <uwmf.h>

using namespace toliva::emf;
using namespace toliva::emf::test;

namespace {

// One WMF record: its function code, a pointer to its first byte and its length in bytes.
struct WmfRecord {
    uint16_t function;
    const char* data;
    size_t size;
};

// The records after the headers, as libUEMF sizes them.
std::vector<WmfRecord> wmfRecords(const QByteArray& wmf, U_WMRPLACEABLE* placeable = nullptr,
                                  U_WMRHEADER* header = nullptr) {
    // wmfheader_get returns the offset just past the headers; zero or less means they could not be
    // read, and an empty list comes back.
    std::vector<WmfRecord> out;
    const char* data = wmf.constData();
    const char* limit = data + wmf.size();
    U_WMRPLACEABLE p;
    U_WMRHEADER h;
    // Callers may pass their own structs to receive the placeable and standard headers; otherwise
    // local ones take the values.
    const int at = wmfheader_get(data, limit, placeable ? placeable : &p, header ? header : &h);
    if (at <= 0) return out;
    for (const char* rec = data + at; rec < limit;) {
        // libUEMF checks the record against limit and returns its size; 0 means it is broken or
        // runs past the end, and the walk stops.
        const size_t size = U_WMRRECSAFE_get(rec, limit);
        if (!size) break;
        uint16_t function;
        // In a WMF record the function code is the 16-bit value after the 4-byte size; memcpy
        // avoids an unaligned read.
        std::memcpy(&function, rec + 4, 2);
        out.push_back({function, rec, size});
        rec += size;
    }
    return out;
}

// Reads count pairs of 16-bit signed x, y values, 4 bytes per point.
QPolygonF points16(const char* data, int count) {
    QPolygonF poly;
    for (int i = 0; i < count; ++i) {
        int16_t xy[2];
        std::memcpy(xy, data + 4 * i, 4);
        poly.append(QPointF(xy[0], xy[1]));
    }
    return poly;
}

// Only red, green and blue are taken from the colour reference.
QColor colour(const U_COLORREF& c) { return QColor(c.Red, c.Green, c.Blue); }

// Draws the record kinds the writer produces.
QImage playWmf(const QByteArray& wmf, QSize size) {
    // blank gives an empty image of the requested size; ink is counted against it later.
    QImage img = blank(size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // An entry in the object table holds either a pen or a brush, marked by isPen.
    struct Obj {
        bool isPen = false;
        QPen pen;
        QBrush brush;
    };
    // The pen, brush and fill rule now selected; SAVEDC pushes it and RESTOREDC pops it, together
    // with the painter's own state.
    struct State {
        QPen pen;
        QBrush brush;
        Qt::FillRule fill = Qt::OddEvenFill;
    };
    // A fixed table of 64 slots; a new object takes the lowest free slot, and SELECTOBJECT and
    // DELETEOBJECT refer to it by that index.
    std::vector<std::optional<Obj>> objects(64);
    State st;
    std::vector<State> saved;
    QPointF org;
    QSizeF ext(1, 1);
    // Maps the window to the image: the translation applies first, moving the window origin to
    // 0,0, and the scaling then stretches the window extent to the image size. For example, an
    // extent 3000 wide played into 200 px scales by 200/3000.
    auto place = [&] {
        p.setWorldTransform(QTransform::fromTranslate(-org.x(), -org.y()) *
                            QTransform::fromScale(size.width() / ext.width(), size.height() / ext.height()));
    };
    for (const WmfRecord& r : wmfRecords(wmf)) {
        switch (r.function) {
        case META_SETWINDOWORG: {
            U_POINT16 o;
            U_WMRSETWINDOWORG_get(r.data, &o);
            org = QPointF(o.x, o.y);
            place();
            break;
        }
        case META_SETWINDOWEXT: {
            U_POINT16 e;
            U_WMRSETWINDOWEXT_get(r.data, &e);
            ext = QSizeF(e.x, e.y);
            place();
            break;
        }
        case META_SETPOLYFILLMODE: {
            uint16_t mode;
            U_WMRSETPOLYFILLMODE_get(r.data, &mode);
            st.fill = mode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
            break;
        }
        case META_CREATEPENINDIRECT:
        case META_CREATEBRUSHINDIRECT: {
            Obj o;
            if (r.function == META_CREATEPENINDIRECT) {
                U_PEN pen;
                U_WMRCREATEPENINDIRECT_get(r.data, &pen);
                o.isPen = true;
                // The low four bits hold the pen style; a visible pen is always drawn solid, with
                // round caps and joins, at its stored width.
                o.pen = (pen.Style & 0xF) == PS_NULL
                            ? QPen(Qt::NoPen)
                            : QPen(colour(pen.Color), pen.Widthw[0], Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            } else {
                const char* b;
                U_WMRCREATEBRUSHINDIRECT_get(r.data, &b);
                U_WLOGBRUSH brush;
                // The brush bytes are copied out because the record data may not be aligned for
                // the struct.
                std::memcpy(&brush, b, sizeof brush);
                o.brush = brush.Style == BS_NULL      ? QBrush(Qt::NoBrush)
                          : brush.Style == BS_HATCHED ? QBrush(colour(brush.Color), qtFromHatch(brush.Hatch))
                                                      : QBrush(colour(brush.Color));
            }
            // If all 64 slots are full, the object is dropped.
            for (auto& slot : objects) {
                if (!slot) {
                    slot = o;
                    break;
                }
            }
            break;
        }
        case META_SELECTOBJECT:
        case META_DELETEOBJECT: {
            uint16_t index;
            if (r.function == META_SELECTOBJECT) {
                U_WMRSELECTOBJECT_get(r.data, &index);
                // Selecting an index out of range or an empty slot leaves the current pen and
                // brush as they were.
                if (index < objects.size() && objects[index])
                    (objects[index]->isPen ? (void)(st.pen = objects[index]->pen)
                                           : (void)(st.brush = objects[index]->brush));
            } else {
                U_WMRDELETEOBJECT_get(r.data, &index);
                if (index < objects.size()) objects[index].reset();
            }
            break;
        }
        case META_SAVEDC:
            saved.push_back(st);
            p.save();
            break;
        case META_RESTOREDC:
            // Restoring brings back the previous pen, brush and fill rule as well as the painter's
            // clip and transform.
            st = saved.back();
            saved.pop_back();
            p.restore();
            break;
        case META_INTERSECTCLIPRECT: {
            U_RECT16 c;
            U_WMRINTERSECTCLIPRECT_get(r.data, &c);
            // The clip rectangle is in window units; the world transform set by place maps it to
            // the image.
            p.setClipRect(QRectF(QPointF(c.left, c.top), QPointF(c.right, c.bottom)), Qt::IntersectClip);
            break;
        }
        case META_POLYGON:
        case META_POLYLINE: {
            uint16_t n;
            const char* pts;
            (r.function == META_POLYGON ? U_WMRPOLYGON_get : U_WMRPOLYLINE_get)(r.data, &n, &pts);
            QPainterPath path;
            path.addPolygon(points16(pts, n));
            // Only a polygon is closed and filled; a polyline is only stroked.
            if (r.function == META_POLYGON) path.closeSubpath();
            path.setFillRule(st.fill);
            if (r.function == META_POLYGON) p.fillPath(path, st.brush);
            p.strokePath(path, st.pen);
            break;
        }
        case META_POLYPOLYGON: {
            uint16_t n;
            const uint16_t* counts;
            const char* pts;
            U_WMRPOLYPOLYGON_get(r.data, &n, &counts, &pts);
            QPainterPath path;
            for (uint16_t i = 0; i < n; ++i) {
                uint16_t c;
                // The counts array sits inside the record and may not be aligned, so each count is
                // copied out.
                std::memcpy(&c, counts + i, 2);
                path.addPolygon(points16(pts, c));
                path.closeSubpath();
                // The points of all polygons follow one another, so the pointer moves on by 4
                // bytes for each point read.
                pts += 4 * c;
            }
            path.setFillRule(st.fill);
            p.fillPath(path, st.brush);
            p.strokePath(path, st.pen);
            break;
        }
        case META_STRETCHDIB: {
            U_POINT16 dst, cdst, src, csrc;
            uint16_t usage;
            uint32_t rop;
            const char* dib;
            U_WMRSTRETCHDIB_get(r.data, &dst, &cdst, &src, &csrc, &usage, &rop, &dib);
            // The DIB starts with a 40-byte BITMAPINFOHEADER: the bit count is at offset 14 and
            // the used-colour count at offset 32.
            const auto* bmi = reinterpret_cast<const uint8_t*>(dib);
            const size_t left = size_t(r.data + r.size - dib);
            uint16_t bits;
            uint32_t used;
            std::memcpy(&bits, bmi + 14, 2);
            std::memcpy(&used, bmi + 32, 4);
            // Images of 8 bits or fewer have a palette of 4-byte entries: the used count or, if it
            // is zero, 2^bits; for a 1-bit image with zero used that is 2 entries, 8 bytes. Deeper
            // images have no table here.
            const size_t table = bits <= 8 ? 4 * (used ? used : 1u << bits) : 0;
            // The pixels start after the header and the palette; any alpha in the bitmap is
            // ignored.
            const QImage image = decodeDib(bmi, left, bmi + 40 + table, left - 40 - table, DibAlpha::Ignore);
            p.save();
            // SRCAND and SRCPAINT are played as bitwise AND and OR with what is already drawn; any
            // other raster op draws the image normally.
            if (rop == SRCAND) p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
            if (rop == SRCPAINT) p.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
            p.drawImage(QRectF(dst.x, dst.y, cdst.x, cdst.y), image);
            p.restore();
            break;
        }
        // All other record types, escapes among them, draw nothing here.
        default: break;
        }
    }
    return img;
}

const QSize kSize(200, 150);

// An ellipse with a round pen, a closed curve with a dashed flat-cap pen, a rotated rectangle, a
// clipped ellipse and text.
void shapes(QPainter& p) {
    p.setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(250, 200, 0));
    p.drawEllipse(QRectF(10, 10, 90, 60));
    QPainterPath curve;
    curve.moveTo(110, 70);
    curve.cubicTo(130, 0, 170, 0, 190, 70);
    curve.closeSubpath();
    p.setPen(QPen(QColor(0, 0, 150), 5, Qt::DashLine, Qt::FlatCap));
    p.setBrush(QColor(150, 200, 255));
    p.drawPath(curve);
    p.save();
    p.translate(60, 110);
    p.rotate(20);
    p.setPen(QPen(QColor(0, 120, 0), 3));  // square caps, bevel joins: an outline
    p.setBrush(QColor(200, 255, 200));
    p.drawRect(QRectF(-40, -20, 80, 40));
    p.restore();
    p.save();
    p.setClipRect(QRectF(120, 90, 60, 40));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 0, 0));
    p.drawEllipse(QRectF(110, 80, 90, 70));
    p.restore();
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setPixelSize(20);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QPointF(110, 145), QStringLiteral("wmf"));
}

// A mostly transparent 4 x 4 image over a green fill: only two pixels are opaque, so everywhere
// else the green has to show through after playback.
void transparentImage(QPainter& p) {
    QImage img(4, 4, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    img.setPixel(1, 1, qRgba(255, 0, 0, 255));
    img.setPixel(2, 2, qRgba(0, 0, 255, 255));
    p.fillRect(QRectF(0, 0, 200, 150), QColor(0, 160, 0));
    p.drawImage(QRectF(20, 20, 160, 110), img);
}

}  // namespace

TEST(EmfWmfWriter, DrawsLikeTheOriginalAndLibUemfAcceptsEveryRecord) {
    const struct {
        const char* name;
        Scene draw;
    } cases[] = {{"shapes", shapes}, {"transparentImage", transparentImage}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Braces are needed here: with parentheses the line would declare a function taking a
        // QSizeF named kSize.
        EmfRecorder rec{QSizeF(kSize)};
        // An empty size passed to record leaves the recorder's own size as the frame.
        record(c.draw, QSizeF(), &rec);
        const QByteArray wmf = rec.toWmf();
        const MetafileCheck check = checkWmf(wmf);
        EXPECT_TRUE(check.ok) << check.problem.toStdString();
        const QImage played = playWmf(wmf, kSize);
        const double same = agreement(drawDirect(c.draw, kSize), played);
        if (qEnvironmentVariableIsSet("TOLIVA_EMF_DUMP")) {
            played.save(QStringLiteral("/tmp/wmf_%1.png").arg(c.name));
            printf("%s %.5f\n", c.name, same);
        }
        // The reader draws only the record types it knows, so a score of 98 % also shows the
        // writer used only those types.
        EXPECT_GE(same, 0.98);
        // Curves are flattened, text is outlines: no records for either.
        for (const WmfRecord& r : wmfRecords(wmf)) {
            EXPECT_NE(r.function, 0x0521);  // text out
            EXPECT_NE(r.function, 0x0A32);  // extended text out
            EXPECT_NE(r.function, 0x02FB);  // font
        }
    }
}

TEST(EmfWmfWriter, CoordinatesAreRescaledWhenTheyWouldOverflow) {
    struct Case {
        QSizeF size;
        int wantInch;
    };
    // 200 px at 96 dpi is 3000 units at 1440 per inch: kept. 5000 px would
    // be 75000: the writer takes 614 units per inch (5000 px -> 31979).
    for (const Case& c : {Case{QSizeF(200, 100), 1440}, Case{QSizeF(5000, 3000), 614}}) {
        SCOPED_TRACE(c.wantInch);
        // Each case records a black rectangle over the lower-right quarter of its page.
        EmfRecorder rec(c.size);
        {
            QPainter p(&rec);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            p.drawRect(QRectF(c.size.width() / 2, c.size.height() / 2, c.size.width() / 2, c.size.height() / 2));
        }
        WmfLayout layout;
        // Writing through WmfWriter directly gives the layout it chose; nullptr means no error
        // text is collected.
        const QByteArray wmf = WmfWriter::write(rec.displayList(), WmfOptions(), nullptr, &layout);
        ASSERT_TRUE(checkWmf(wmf).ok) << checkWmf(wmf).problem.toStdString();
        U_WMRPLACEABLE placeable;
        const std::vector<WmfRecord> recs = wmfRecords(wmf, &placeable);
        EXPECT_EQ(placeable.Inch, c.wantInch);
        EXPECT_EQ(layout.unitsPerInch, c.wantInch);
        // 1440 / 96 gives 15 units per pixel; 614 / 96 gives about 6.396.
        const qreal unitsPerPixel = c.wantInch / 96.0;
        // For 200 x 100 px the placeable rectangle ends at 3000 x 1500; for 5000 x 3000 px it ends
        // at about 31979 x 19188, both within 16 bits.
        EXPECT_NEAR(placeable.Dst.right, c.size.width() * unitsPerPixel, 1);
        EXPECT_NEAR(placeable.Dst.bottom, c.size.height() * unitsPerPixel, 1);
        int polygons = 0;
        for (const WmfRecord& r : recs) {
            if (r.function != META_POLYGON) continue;
            ++polygons;
            uint16_t n;
            const char* pts;
            U_WMRPOLYGON_get(r.data, &n, &pts);
            const QRectF box = points16(pts, n).boundingRect();
            // The left edge is at half the width: 1500 units in the small case, about 15990 in the
            // large one.
            EXPECT_NEAR(box.left(), c.size.width() / 2 * unitsPerPixel, 1);
            EXPECT_NEAR(box.right(), c.size.width() * unitsPerPixel, 1);
            EXPECT_NEAR(box.bottom(), c.size.height() * unitsPerPixel, 1);
        }
        // The filled rectangle is written as exactly one polygon.
        EXPECT_EQ(polygons, 1);
        // Drawn back, the lower-right quarter is black.
        const QImage img = playWmf(wmf, QSize(200, 100));
        // The quarter is 100 x 50 px; keeping 2 px inside its edges leaves out antialiased pixels.
        EXPECT_EQ(inkedPixels(img, QRect(102, 52, 96, 46)), 96 * 46);
        // The left 98 columns stay empty, so the rectangle did not spread left.
        EXPECT_EQ(inkedPixels(img, QRect(0, 0, 98, 100)), 0);
    }
}

TEST(EmfWmfWriter, PlaceableHeaderIsOptional) {
    EmfRecorder rec(QSizeF(20, 20));
    {
        QPainter p(&rec);
        p.fillRect(QRectF(2, 2, 10, 10), Qt::black);
    }
    WmfOptions plain;
    plain.placeable = false;
    const QByteArray bare = rec.toWmf(plain);
    const QByteArray placed = rec.toWmf();
    EXPECT_TRUE(bare.startsWith(QByteArray::fromHex("010009000003")));
    EXPECT_TRUE(placed.startsWith(QByteArray::fromHex("D7CDC69A")));
    // The placeable header is 22 bytes and is put in front without changing what follows, so the
    // rest matches the bare file exactly.
    EXPECT_EQ(placed.size() - bare.size(), 22);
    EXPECT_EQ(placed.mid(22), bare);
    EXPECT_TRUE(checkWmf(bare).ok);
}

TEST(EmfWmfWriter, CommentsBecomeEscapesInOrderAndOversizedOnesFail) {
    EmfRecorder rec(QSizeF(20, 20));
    // The length is given explicitly because the payload contains NUL bytes, which would otherwise
    // end the string early.
    rec.addComment(QByteArray("MathType\0\0\x05\0", 12));
    {
        QPainter p(&rec);
        p.fillRect(QRectF(2, 2, 10, 10), Qt::black);
    }
    // Added after painting, so it has to appear after the drawing records as the second escape.
    rec.addComment("TL-TEX-1 chunk");
    QString error;
    const QByteArray wmf = rec.toWmf(WmfOptions(), &error);
    ASSERT_TRUE(checkWmf(wmf).ok);
    // On success the error string is left empty.
    EXPECT_TRUE(error.isEmpty());
    QList<QByteArray> found;
    for (const WmfRecord& r : wmfRecords(wmf)) {
        if (r.function != META_ESCAPE) continue;
        uint16_t escape, length;
        const char* data;
        U_WMRESCAPE_get(r.data, &escape, &length, &data);
        // Each comment is written as a comment escape whose data is exactly the payload.
        EXPECT_EQ(escape, MFCOMMENT);
        found.append(QByteArray(data, length));
    }
    EXPECT_EQ(found, QList<QByteArray>({QByteArray("MathType\0\0\x05\0", 12), QByteArray("TL-TEX-1 chunk")}));

    // 70000 bytes is more than the 16-bit escape length can hold, at most 65535.
    rec.addComment(QByteArray(70000, 'x'));
    // An oversized comment makes the whole WMF output empty and sets the error text, instead of
    // the comment being cut short.
    EXPECT_TRUE(rec.toWmf(WmfOptions(), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    // An EMF comment record has a 32-bit size, so the same comment still fits there.
    EXPECT_FALSE(rec.toEmf().isEmpty());  // an enhanced metafile holds it
}
