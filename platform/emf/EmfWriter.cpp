/*
 * Turns a DisplayList into the bytes of an enhanced metafile. Writer::run writes a zero-filled
 * header record, sets a transparent background, emits the records for each item in order, writes
 * the end record, and then overwrites the header with the bounds, frame, byte size, record count
 * and handle count, which are known only at the end. DcState mirrors what the player's device
 * context holds (selected pen and brush, world transform, fill mode, miter limit and clip), so a
 * record is written only when a value changes. m_stack mirrors the player's saved states, so a
 * handle that a saved state still selects is not deleted. Coordinates are stored as integers
 * multiplied by a power-of-two factor c, and a world transform of (1/c) times the item's transform
 * undoes that factor at play time.
 */
#include "platform/emf/EmfWriter.h"

#include "platform/emf/EmfBytes.h"
#include "platform/emf/EmfFormat.h"
#include "platform/emf/EmfImages.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace toliva::emf {

namespace {

// Upper bound, 2^30, for any stored coordinate, so that scaled values and their differences stay
// inside int32.
constexpr qreal kMaxCoordinate = 1 << 30;

// COLORREF layout: red in the low byte, then green and blue, with alpha dropped; qRgb(0x12, 0x34,
// 0x56) becomes 0x563412.
uint32_t colorRef(QRgb c) { return uint32_t(qRed(c)) | (uint32_t(qGreen(c)) << 8) | (uint32_t(qBlue(c)) << 16); }

// Rounds to the nearest integer (halves away from zero, so 2.5 becomes 3), maps NaN and infinities
// to 0, and clamps to ±2^30.
int32_t toLong(qreal v) {
    if (!std::isfinite(v)) return 0;
    return int32_t(std::clamp<qreal>(std::round(v), -kMaxCoordinate, kMaxCoordinate));
}

// The default right = bottom = -1 makes an empty rectangle (right < left); deviceRect returns it
// for empty input.
struct RectL {
    int32_t left = 0, top = 0, right = -1, bottom = -1;
};

// Grows the rectangle outward to whole pixels: x 0.3 with width 1.4 gives left floor(0.3) = 0 and
// right ceil(1.7) = 2.
RectL deviceRect(const QRectF& r) {
    RectL out;
    if (r.isEmpty()) return out;
    out.left = toLong(std::floor(r.left()));
    out.top = toLong(std::floor(r.top()));
    out.right = toLong(std::ceil(r.right()));
    out.bottom = toLong(std::ceil(r.bottom()));
    return out;
}

// Scale factor from logical units to stored units under a transform, a power
// of two that keeps kUnitsPerPixel units per device pixel and keeps the
// largest coordinate in range; 0 when the transform collapses everything.
qreal chooseScale(const QTransform& t, qreal maxAbs) {
    // s is the transform's mean scale. When the determinant is 0, for example when everything is
    // squashed onto a line, the longest mapped unit vector is used instead.
    qreal s = std::sqrt(std::abs(t.determinant()));
    if (!(s > 0) || !std::isfinite(s)) s = std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
    if (!(s > 0) || !std::isfinite(s)) return 0;
    // Rounds in log space to the nearest power of two; if kUnitsPerPixel / s were 12, log2 ≈ 3.58
    // rounds to 4 and c = 16. A power of two keeps 1/c exact in the float world transform.
    qreal c = std::exp2(std::round(std::log2(kUnitsPerPixel / s)));
    // Lowers c until the largest coordinate fits: maxAbs = 1e6 gives log2(2^30 / 1e6) ≈ 10.07,
    // floored to 10, so c = 1024 and 1e6 × 1024 stays below 2^30.
    if (maxAbs * c > kMaxCoordinate) c = std::exp2(std::floor(std::log2(kMaxCoordinate / maxAbs)));
    return std::isfinite(c) && c > 0 ? c : 0;
}

// Largest absolute edge coordinate of a rectangle, which bounds every point inside it when it is
// multiplied by c.
qreal maxAbsOf(const QRectF& r) {
    return std::max({std::abs(r.left()), std::abs(r.right()), std::abs(r.top()), std::abs(r.bottom())});
}

// The writer's model of the player's device context. Pens and brushes are handle indices, and the
// kStockObject bit marks stock objects. penScale is the units factor the current pen was created
// with, because the same PenSpec at another scale needs a new pen. clip is compared by pointer.
struct DcState {
    uint32_t pen = kStockObject | BLACK_PEN;
    bool penKnown = false;  // the stock pen matches nothing we draw with
    PenSpec penSpec;
    qreal penScale = 0;
    // Like penKnown, brushKnown starts false, so the first useBrush always creates and selects a
    // brush instead of relying on the stock white one.
    uint32_t brush = kStockObject | WHITE_BRUSH;
    bool brushKnown = false;
    BrushSpec brushSpec;
    QTransform world;
    uint32_t fillMode = ALTERNATE;
    uint32_t miterLimit = 10;
    std::shared_ptr<const ClipState> clip;
};

// Single-use: it keeps the byte stream and handle table for one write call.
class Writer {
public:
    explicit Writer(const DisplayList& list) : m_list(list), m_w(&m_out) {}

    QByteArray run() {
        // The header has to be the first record at offset 0, but its contents depend on everything
        // after it, so a placeholder goes first and patchHeader fills it in last.
        writeHeaderPlaceholder();
        simple(EMR_SETBKMODE, TRANSPARENT_MODE);
        for (const Item& item : m_list.items) writeItem(item);
        writeEof();
        patchHeader();
        return m_out;
    }

private:
    // --- records -------------------------------------------------------------

    qsizetype begin(uint32_t type) {
        const qsizetype start = m_w.size();
        m_w.u32(type);
        m_w.u32(0);
        return start;
    }
    void end(qsizetype start) {
        m_w.padTo4();
        m_w.patchU32(start + 4, uint32_t(m_w.size() - start));
        ++m_records;
    }
    void simple(uint32_t type) { end(begin(type)); }
    void simple(uint32_t type, uint32_t value) {
        const qsizetype s = begin(type);
        m_w.u32(value);
        end(s);
    }
    void rectl(const RectL& r) {
        m_w.i32(r.left);
        m_w.i32(r.top);
        m_w.i32(r.right);
        m_w.i32(r.bottom);
    }

    void writeHeaderPlaceholder() {
        const qsizetype s = begin(EMR_HEADER);
        // The size counts the 8 bytes of type and size already written. Through end the
        // placeholder counts itself in m_records, as the header record must.
        m_w.zeros(kEmfHeaderSize - 8);
        end(s);
    }

    void patchHeader() {
        const QRectF drawn = m_list.drawnBounds();
        const QRectF frame = m_list.frame();
        // Frame units per pixel: at 96 dpi each pixel is 26.4583 hundredths of a millimetre, so a
        // 32-pixel frame edge becomes 847.
        const qreal mmPerPixel = 2540.0 / m_list.dpi;  // in 0.01 mm
        QByteArray head;
        ByteWriter h(&head);
        h.u32(EMR_HEADER);
        h.u32(kEmfHeaderSize);
        // The bounds are the inclusive device-pixel box of everything drawn, grown outward.
        const RectL b = deviceRect(drawn);
        h.i32(b.left);
        h.i32(b.top);
        h.i32(b.right);
        h.i32(b.bottom);
        h.i32(toLong(frame.left() * mmPerPixel));
        h.i32(toLong(frame.top() * mmPerPixel));
        h.i32(toLong(frame.right() * mmPerPixel));
        h.i32(toLong(frame.bottom() * mmPerPixel));
        h.u32(kEmfSignature);
        h.u32(kEmfVersion);
        // By this point m_out already holds the end record, so this is the whole file's size.
        h.u32(uint32_t(m_out.size()));
        h.u32(m_records);
        // Handle count: the peak size of m_used, slot 0 included, clamped to the 16-bit field.
        // Slots are reused but never removed, so this covers every handle used.
        h.u16(uint16_t(std::clamp<size_t>(m_used.size(), 1, 0xFFFF)));
        h.u16(0);
        h.u32(0);  // no description
        h.u32(0);
        h.u32(0);  // no palette
        // A reference device of 254 mm that holds dpi * 10 pixels.
        const int devicePixels = m_list.dpi * 10;
        h.i32(devicePixels);
        h.i32(devicePixels);
        h.i32(254);
        h.i32(254);
        h.u32(0);  // no pixel format
        h.u32(0);
        h.u32(0);  // no OpenGL
        // The same 254 mm reference device, given in micrometres.
        h.i32(254000);
        h.i32(254000);
        // Overwrites the placeholder in place at offset 0. The record count and file size written
        // above already include it.
        m_out.replace(0, head.size(), head);
    }

    void writeEof() {
        const qsizetype s = begin(EMR_EOF);
        // End record: no palette entries, then the offset of the (empty) palette and the record's
        // own size, 20 bytes (8 of type and size plus 3 fields).
        m_w.u32(0);   // palette entries
        m_w.u32(16);  // offset of the palette
        m_w.u32(20);  // this record's size, repeated
        end(s);
    }

    // --- objects -------------------------------------------------------------

    uint32_t allocHandle() {
        // Handle 0 stands for the metafile, so the search starts at 1 and returns the lowest free
        // slot: with used {T, T, F, T} it returns 2.
        if (m_used.empty()) m_used.push_back(true);  // index 0 is the metafile itself
        for (size_t i = 1; i < m_used.size(); ++i) {
            if (!m_used[i]) {
                m_used[i] = true;
                return uint32_t(i);
            }
        }
        m_used.push_back(true);
        return uint32_t(m_used.size() - 1);
    }

    // A saved state gets its selected pen and brush back on restore, so deleting a handle one of
    // them holds would leave the restored state pointing at a deleted object.
    bool referencedBySaved(uint32_t handle) const {
        for (const DcState& s : m_stack)
            if (s.pen == handle || s.brush == handle) return true;
        return false;
    }

    // Deletes a handle that neither the current state nor a saved one uses.
    void release(uint32_t handle) {
        // Stock objects are never created, so they are never deleted.
        if (handle & kStockObject) return;
        if (m_dc.pen == handle || m_dc.brush == handle || referencedBySaved(handle)) return;
        const qsizetype s = begin(EMR_DELETEOBJECT);
        m_w.u32(handle);
        end(s);
        // The slot becomes free for the next allocHandle.
        if (handle < m_used.size()) m_used[handle] = false;
    }

    void select(uint32_t handle) {
        const qsizetype s = begin(EMR_SELECTOBJECT);
        m_w.u32(handle);
        end(s);
    }

    // Pens wider than a pixel are geometric: their width and dashes are
    // stored in logical units. A wide cosmetic pen becomes a geometric pen of
    // the same device width under the item's transform.
    void usePen(const PenSpec& pen, qreal c, const QTransform& t) {
        // Only a cosmetic pen at most one pixel wide stays cosmetic, stored with width 1.
        const bool geometric = !pen.cosmetic || pen.width > 1;
        const qreal deviceScale = std::sqrt(std::abs(t.determinant()));
        qreal scale = 1;  // pen units -> stored units
        // A cosmetic width is in device pixels. The world transform is (1/c)·t, whose scale is
        // deviceScale / c, so multiplying by c / deviceScale brings it back: width 3, deviceScale
        // 2, c 16 stores 24, which plays as 24 × 2 / 16 = 3 pixels.
        if (geometric) scale = pen.cosmetic ? (deviceScale > 0 ? c / deviceScale : c) : c;
        if (pen.visible && geometric && pen.join == Qt::MiterJoin) {
            // The metafile's limit is miter length over line width; Qt's is
            // counted from the joint, half of that.
            const uint32_t limit = uint32_t(std::clamp<qreal>(std::round(2 * pen.miterLimit), 1, 1000));
            if (limit != m_dc.miterLimit) {
                simple(EMR_SETMITERLIMIT, limit);
                m_dc.miterLimit = limit;
            }
        }
        // An equal spec is reused as is; the scale matters only for a visible pen, since the null
        // pen draws nothing.
        if (m_dc.penKnown && m_dc.penSpec == pen && (!pen.visible || m_dc.penScale == scale)) return;
        // The old pen is deleted only after the new one is selected, because release never deletes
        // the current pen.
        const uint32_t old = m_dc.pen;
        uint32_t handle;
        if (!pen.visible) {
            handle = kStockObject | NULL_PEN;
        } else {
            handle = allocHandle();
            const qsizetype s = begin(EMR_EXTCREATEPEN);
            m_w.u32(handle);
            m_w.u32(0);  // no brush bitmap
            m_w.u32(0);
            m_w.u32(0);
            m_w.u32(0);
            uint32_t style =
                (pen.dashes.isEmpty() ? PS_SOLID : PS_USERSTYLE) | (geometric ? PS_GEOMETRIC : PS_COSMETIC);
            style |= pen.cap == Qt::RoundCap  ? PS_ENDCAP_ROUND
                     : pen.cap == Qt::FlatCap ? PS_ENDCAP_FLAT
                                              : PS_ENDCAP_SQUARE;
            style |= pen.join == Qt::RoundJoin   ? PS_JOIN_ROUND
                     : pen.join == Qt::MiterJoin ? PS_JOIN_MITER
                                                 : PS_JOIN_BEVEL;
            // At least 1 unit, so a very thin geometric pen does not become width 0.
            const uint32_t width = geometric ? uint32_t(std::max<int32_t>(1, toLong(pen.width * scale))) : 1;
            m_w.u32(style);
            m_w.u32(width);
            // The pen's brush is solid and has no hatch.
            m_w.u32(BS_SOLID);
            m_w.u32(colorRef(pen.colour));
            m_w.u32(0);
            m_w.u32(uint32_t(pen.dashes.size()));
            // Dashes are absolute lengths here; Qt counts them in pen widths,
            // so the player divides by the width again.
            for (qreal d : pen.dashes) m_w.u32(uint32_t(std::max<int32_t>(0, toLong(d * scale))));
            end(s);
        }
        select(handle);
        m_dc.pen = handle;
        m_dc.penKnown = true;
        m_dc.penSpec = pen;
        m_dc.penScale = scale;
        // Skipped when old is stock or a saved state still selects it.
        release(old);
    }

    void useBrush(const BrushSpec& brush) {
        // Unlike pens, brushes are stored in their own units and do not depend on c, so the spec
        // alone decides reuse.
        if (m_dc.brushKnown && m_dc.brushSpec == brush) return;
        const uint32_t old = m_dc.brush;
        uint32_t handle;
        if (brush.kind == BrushSpec::None) {
            // No fill selects the stock null brush, so no handle is spent.
            handle = kStockObject | NULL_BRUSH;
        } else {
            handle = allocHandle();
            const qsizetype s = begin(EMR_CREATEBRUSHINDIRECT);
            m_w.u32(handle);
            m_w.u32(brush.kind == BrushSpec::Hatch ? BS_HATCHED : BS_SOLID);
            m_w.u32(colorRef(brush.colour));
            m_w.u32(brush.kind == BrushSpec::Hatch ? brush.hatch : 0);
            end(s);
        }
        select(handle);
        m_dc.brush = handle;
        m_dc.brushKnown = true;
        m_dc.brushSpec = brush;
        release(old);
    }

    void useFillMode(Qt::FillRule rule) {
        const uint32_t mode = rule == Qt::WindingFill ? WINDING : ALTERNATE;
        if (mode == m_dc.fillMode) return;
        simple(EMR_SETPOLYFILLMODE, mode);
        m_dc.fillMode = mode;
    }

    void useWorld(const QTransform& world) {
        // Compared with the last transform written, which a restore can also bring back.
        if (world == m_dc.world) return;
        const qsizetype s = begin(EMR_SETWORLDTRANSFORM);
        m_w.f32(float(world.m11()));
        m_w.f32(float(world.m12()));
        m_w.f32(float(world.m21()));
        m_w.f32(float(world.m22()));
        m_w.f32(float(world.dx()));
        // The six entries go out as 32-bit floats, the record's format, so tiny differences are
        // lost here.
        m_w.f32(float(world.dy()));
        end(s);
        m_dc.world = world;
    }

    // Brings the clip to the item's: a clip lives inside its own saved state,
    // so dropping it is one restore.
    void useClip(const std::shared_ptr<const ClipState>& clip) {
        if (clip == m_dc.clip) return;
        // The clip being left was built inside its own saved state. Restoring drops it, and with
        // it any pen or brush created under it.
        if (m_dc.clip) restore();
        if (!clip) return;
        // m_dc is pushed after SAVEDC so that m_stack stays in step with the player's stack and
        // the later restore brings back exactly these values.
        simple(EMR_SAVEDC);
        m_stack.push_back(m_dc);
        bool first = true;
        for (const ClipStep& step : *clip) {
            const qreal c = chooseScale(step.transform, maxAbsOf(step.path.boundingRect()));
            // A step whose transform collapses everything is skipped rather than written with a
            // zero scale.
            if (c == 0) continue;
            useWorld(QTransform::fromScale(1 / c, 1 / c) * step.transform);
            simple(EMR_BEGINPATH);
            // Clip paths have no drawing to bound, so their point records carry the empty default
            // RectL.
            writeFigures(step.path, c, {});
            simple(EMR_ENDPATH);
            useFillMode(step.path.fillRule());
            // The first step replaces the saved clip, and each later step intersects with it, so
            // the clip is the intersection of all steps.
            simple(EMR_SELECTCLIPPATH, first ? RGN_COPY : RGN_AND);
            first = false;
        }
        m_dc.clip = clip;
    }

    void restore() {
        const qsizetype s = begin(EMR_RESTOREDC);
        // -1 restores the most recently saved state.
        m_w.i32(-1);
        end(s);
        // The copy keeps the pen and brush selected inside the clip, so they can be deleted once
        // the restored state no longer uses them.
        const DcState dropped = m_dc;
        m_dc = m_stack.back();
        m_stack.pop_back();
        release(dropped.pen);
        release(dropped.brush);
    }

    // --- geometry ------------------------------------------------------------

    struct Pt {
        int32_t x, y;
    };

    // True when every coordinate fits int16, which allows the 16-bit variant of a point record.
    static bool fits16(const std::vector<Pt>& pts) {
        for (const Pt& p : pts)
            if (p.x < -32768 || p.x > 32767 || p.y < -32768 || p.y > 32767) return false;
        return true;
    }

    // A record of points, 16-bit when they fit: rclBounds, count, points.
    void pointRecord(uint32_t type16, uint32_t type32, const std::vector<Pt>& pts, const RectL& bounds) {
        // All points share one width: one point out of range makes the whole record 32-bit.
        const bool small = fits16(pts);
        const qsizetype s = begin(small ? type16 : type32);
        rectl(bounds);
        m_w.u32(uint32_t(pts.size()));
        for (const Pt& p : pts) {
            if (small) {
                m_w.i16(int16_t(p.x));
                m_w.i16(int16_t(p.y));
            } else {
                m_w.i32(p.x);
                m_w.i32(p.y);
            }
        }
        end(s);
    }

    static Pt toPt(const QPointF& p, qreal c) { return {toLong(p.x() * c), toLong(p.y() * c)}; }

    // The figures of a path as move, line, Bézier and close records.
    void writeFigures(const QPainterPath& path, qreal c, const RectL& bounds) {
        // Consecutive segments of the same kind share one record; switching between lines and
        // curves flushes. moveTo, lineTo, lineTo, cubicTo gives MOVETOEX, then POLYLINETO with 2
        // points, then POLYBEZIERTO with 3.
        std::vector<Pt> run;
        bool runIsCurve = false;
        auto flush = [&] {
            if (run.empty()) return;
            if (runIsCurve) pointRecord(EMR_POLYBEZIERTO16, EMR_POLYBEZIERTO, run, bounds);
            else pointRecord(EMR_POLYLINETO16, EMR_POLYLINETO, run, bounds);
            run.clear();
        };
        QPointF start, last;
        bool open = false;
        auto closeFigure = [&] {
            flush();
            // CLOSEFIGURE only when the figure ends on its start point, as after Qt's
            // closeSubpath, which adds a line back to the start.
            if (open && last == start) simple(EMR_CLOSEFIGURE);
            open = false;
        };
        const int n = path.elementCount();
        for (int i = 0; i < n; ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            if (e.isMoveTo()) {
                closeFigure();
                const Pt p = toPt(e, c);
                const qsizetype s = begin(EMR_MOVETOEX);
                m_w.i32(p.x);
                m_w.i32(p.y);
                end(s);
                start = last = e;
                open = true;
            } else if (e.isLineTo()) {
                if (runIsCurve) flush();
                runIsCurve = false;
                run.push_back(toPt(e, c));
                last = e;
            } else if (e.isCurveTo() && i + 2 < n) {
                if (!runIsCurve) flush();
                runIsCurve = true;
                run.push_back(toPt(e, c));
                run.push_back(toPt(path.elementAt(i + 1), c));
                run.push_back(toPt(path.elementAt(i + 2), c));
                last = path.elementAt(i + 2);
                i += 2;
            }
        }
        closeFigure();
    }

    // Unlike deviceRect this scales by c and rounds each edge to the nearest value, with no
    // outward growth and no special case for empty rectangles.
    RectL scaledBox(const QRectF& r, qreal c) {
        RectL b;
        b.left = toLong(r.left() * c);
        b.top = toLong(r.top() * c);
        b.right = toLong(r.right() * c);
        b.bottom = toLong(r.bottom() * c);
        return b;
    }

    // --- items ---------------------------------------------------------------

    void writeItem(const Item& item) {
        if (item.kind == Item::Comment) {
            const qsizetype s = begin(EMR_COMMENT);
            // A comment record holds the byte count and then the bytes; end pads them to 4.
            m_w.u32(uint32_t(item.data.size()));
            m_w.bytes(item.data);
            end(s);
            return;
        }
        // Only the logical extent matters here, for choosing c; a rectangle, ellipse or image uses
        // item.rect.
        const QRectF logical = item.kind == Item::Polygon || item.kind == Item::Polyline ? item.polygon.boundingRect()
                               : item.kind == Item::Path                                 ? item.path.boundingRect()
                                                                                         : item.rect;
        const qreal c = chooseScale(item.transform, maxAbsOf(logical));
        // An item that collapses under its transform writes nothing, not even its clip.
        if (c == 0) return;
        // The clip comes before useWorld because building a clip changes the world transform.
        useClip(item.clip);
        useWorld(QTransform::fromScale(1 / c, 1 / c) * item.transform);
        const RectL bounds = deviceRect(item.deviceBounds);
        const bool fill = item.brush.kind != BrushSpec::None;
        const bool stroke = item.pen.visible;

        switch (item.kind) {
        case Item::Path: {
            // Brush and fill mode are set only when filling, and the pen only when stroking; the
            // final operation record draws with whatever the player has selected.
            if (fill) {
                useBrush(item.brush);
                useFillMode(item.path.fillRule());
            }
            if (stroke) usePen(item.pen, c, item.transform);
            simple(EMR_BEGINPATH);
            writeFigures(item.path, c, bounds);
            simple(EMR_ENDPATH);
            const uint32_t op = fill && stroke ? EMR_STROKEANDFILLPATH : fill ? EMR_FILLPATH : EMR_STROKEPATH;
            const qsizetype s = begin(op);
            rectl(bounds);
            end(s);
            break;
        }
        case Item::Rect:
        case Item::Ellipse: {
            // A rectangle or ellipse record always fills and strokes with the selected objects, so
            // both are chosen even when empty: no fill selects the null brush and an invisible pen
            // the null pen.
            useBrush(item.brush);
            usePen(item.pen, c, item.transform);
            const qsizetype s = begin(item.kind == Item::Rect ? EMR_RECTANGLE : EMR_ELLIPSE);
            rectl(scaledBox(item.rect, c));
            end(s);
            break;
        }
        case Item::Polygon:
        case Item::Polyline: {
            std::vector<Pt> pts;
            pts.reserve(size_t(item.polygon.size()));
            for (const QPointF& p : item.polygon) pts.push_back(toPt(p, c));
            usePen(item.pen, c, item.transform);
            // A polyline never fills, so it leaves the brush and fill mode as they are.
            if (item.kind == Item::Polygon) {
                useBrush(item.brush);
                useFillMode(item.fillRule);
                pointRecord(EMR_POLYGON16, EMR_POLYGON, pts, bounds);
            } else {
                pointRecord(EMR_POLYLINE16, EMR_POLYLINE, pts, bounds);
            }
            break;
        }
        case Item::Image: writeImage(item, c, bounds); break;
        case Item::Comment: break;
        }
    }

    void writeImage(const Item& item, qreal c, const RectL& bounds) {
        // The destination is in stored units, like the vector items, so the world transform places
        // it.
        const RectL dest = scaledBox(item.rect, c);
        const QImage& img = item.image;
        // Opaque images go out as a 24-bit DIB copied with SRCCOPY; images with transparency go
        // out as a premultiplied 32-bit DIB blended with per-pixel alpha.
        const bool alpha = imageHasTransparency(img);
        const QByteArray bmi = dibHeader(img.width(), img.height(), alpha ? 32 : 24, m_list.dpi);
        const QByteArray bits = alpha ? dibBits32Premultiplied(img) : dibBits24(img);
        if (!alpha) {
            const qsizetype s = begin(EMR_STRETCHDIBITS);
            rectl(bounds);
            m_w.i32(dest.left);
            m_w.i32(dest.top);
            m_w.i32(0);
            m_w.i32(0);
            m_w.i32(img.width());
            m_w.i32(img.height());
            // 80 is this record's fixed part (8 + 16 + 6×4 + 6×4 + 8 bytes), so the bitmap header
            // follows it directly and the bits follow the header.
            m_w.u32(80);
            m_w.u32(uint32_t(bmi.size()));
            m_w.u32(80 + uint32_t(bmi.size()));
            m_w.u32(uint32_t(bits.size()));
            m_w.u32(DIB_RGB_COLORS);
            m_w.u32(SRCCOPY);
            m_w.i32(dest.right - dest.left);
            m_w.i32(dest.bottom - dest.top);
            m_w.bytes(bmi);
            m_w.bytes(bits);
            end(s);
            return;
        }
        const qsizetype s = begin(EMR_ALPHABLEND);
        rectl(bounds);
        m_w.i32(dest.left);
        m_w.i32(dest.top);
        m_w.i32(dest.right - dest.left);
        m_w.i32(dest.bottom - dest.top);
        m_w.u8(0);  // source over
        m_w.u8(0);
        m_w.u8(255);  // no constant alpha
        m_w.u8(AC_SRC_ALPHA);
        m_w.i32(0);
        m_w.i32(0);
        // Identity transform from the destination to the source.
        for (float v : {1.f, 0.f, 0.f, 1.f, 0.f, 0.f}) m_w.f32(v);
        m_w.u32(0);
        m_w.u32(DIB_RGB_COLORS);
        // 108 is the fixed part of the alpha-blend record, so the bitmap header and bits follow it
        // directly, as above.
        m_w.u32(108);
        m_w.u32(uint32_t(bmi.size()));
        m_w.u32(108 + uint32_t(bmi.size()));
        m_w.u32(uint32_t(bits.size()));
        m_w.i32(img.width());
        m_w.i32(img.height());
        m_w.bytes(bmi);
        m_w.bytes(bits);
        end(s);
    }

    // Held by reference: the display list has to outlive the Writer.
    const DisplayList& m_list;
    QByteArray m_out;
    // Writes into m_out, which is declared before it and so already exists when m_w is built.
    ByteWriter m_w;
    uint32_t m_records = 0;
    // Indexed by handle: true while the handle names a live object.
    std::vector<bool> m_used;
    DcState m_dc;
    // One entry per SAVEDC still open in the player: each holds the state that the matching
    // RESTOREDC brings back.
    std::vector<DcState> m_stack;
};

}  // namespace

QByteArray EmfWriter::write(const DisplayList& list) { return Writer(list).run(); }

}  // namespace toliva::emf
