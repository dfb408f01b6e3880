/*
 * Records QPainter drawing as a list of items that can be written out as an enhanced metafile or a
 * WMF. EmfPaintEngine keeps the painter's current pen, brush, brush origin, transform and clip,
 * and turns each draw call into an Item appended to the recorder's DisplayList. A shape whose pen
 * or brush is partly transparent, or whose brush BrushSpec cannot hold, is painted into an image
 * item instead. EmfRecorder owns the list, creates the engine on the first paintEngine() call and
 * passes the list to EmfWriter or WmfWriter. Items share clip state through a shared pointer, so
 * each clip change builds a new state rather than editing one that earlier items hold.
 */
#include "platform/emf/EmfRecorder.h"

#include "platform/emf/EmfWriter.h"

#include <QBitmap>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>

#include <climits>
#include <cmath>

namespace toliva::emf {

namespace {

// Without a size the device still needs one: Qt clips the drawing it turns
// into bitmaps to the device rectangle.
constexpr int kUnsizedExtent = 32767;
// Largest side of a bitmap the recorder makes itself for a brush that the
// metafile cannot hold; larger areas get fewer pixels.
constexpr int kMaxFallbackSide = 8192;

// A matrix with NaN or infinite entries, or a projective one, fails this check, and add() then
// drops the item.
bool finiteTransform(const QTransform& t) {
    return std::isfinite(t.m11()) && std::isfinite(t.m12()) && std::isfinite(t.m21()) && std::isfinite(t.m22()) &&
           std::isfinite(t.dx()) && std::isfinite(t.dy()) && t.isAffine();
}

}  // namespace

class EmfPaintEngine final : public QPaintEngine {
public:
    explicit EmfPaintEngine(EmfRecorder* device, DisplayList* list)
        : QPaintEngine(PrimitiveTransform | PixmapTransform | PatternBrush | PainterPaths | Antialiasing | AlphaBlend |
                       PaintOutsidePaintEvent),
          m_device(device),
          m_list(list) {}

    // Resets the drawing state so a second painter on the same recorder starts fresh; recorded
    // items stay until clear().
    bool begin(QPaintDevice*) override {
        m_pen = QPen();
        m_brush = QBrush();
        m_transform = QTransform();
        m_clip.reset();
        m_clipEnabled = false;
        m_brushOrigin = QPointF();
        return true;
    }
    bool end() override { return true; }
    Type type() const override { return kEmfPaintEngineType; }

    void updateState(const QPaintEngineState& state) override {
        const DirtyFlags flags = state.state();
        if (flags & DirtyPen) m_pen = state.pen();
        if (flags & DirtyBrush) m_brush = state.brush();
        if (flags & DirtyBrushOrigin) m_brushOrigin = state.brushOrigin();
        if (flags & DirtyTransform) m_transform = state.transform();
        if (flags & DirtyClipPath) applyClip(state.clipOperation(), state.clipPath());
        // A clip region is turned into a path so that regions and paths share one clip
        // representation.
        if (flags & DirtyClipRegion) {
            QPainterPath p;
            p.addRegion(state.clipRegion());
            applyClip(state.clipOperation(), p);
        }
        if (flags & DirtyClipEnabled) m_clipEnabled = state.isClipEnabled();
    }

    using QPaintEngine::drawEllipse;
    using QPaintEngine::drawPolygon;
    using QPaintEngine::drawRects;

    void drawPath(const QPainterPath& path) override {
        if (path.isEmpty()) return;
        Item item;
        item.kind = Item::Path;
        item.path = path;
        addShape(std::move(item));
    }

    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
        // A call with no points records nothing.
        if (count < 1) return;
        Item item;
        item.polygon = QPolygonF(QList<QPointF>(points, points + count));
        if (mode == PolylineMode) {
            item.kind = Item::Polyline;
        } else {
            item.kind = Item::Polygon;
            item.fillRule = mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill;
        }
        addShape(std::move(item));
    }

    void drawRects(const QRectF* rects, int count) override {
        for (int i = 0; i < count; ++i) {
            Item item;
            item.kind = Item::Rect;
            // Normalising turns a negative width or height into a positive one at the opposite
            // corner.
            item.rect = rects[i].normalized();
            addShape(std::move(item));
        }
    }
    void drawRects(const QRect* rects, int count) override {
        for (int i = 0; i < count; ++i) {
            const QRectF r(rects[i]);
            drawRects(&r, 1);
        }
    }

    void drawEllipse(const QRectF& r) override {
        Item item;
        item.kind = Item::Ellipse;
        item.rect = r.normalized();
        addShape(std::move(item));
    }
    void drawEllipse(const QRect& r) override { drawEllipse(QRectF(r)); }

    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override {
        if (pm.isNull()) return;
        // Palette index 0 becomes fully transparent and index 1 becomes the pen colour with its
        // alpha dropped, so set bits draw opaque.
        if (pm.depth() == 1) {
            // A bitmap draws its set bits in the pen's colour.
            QImage mono = pm.toImage().convertToFormat(QImage::Format_Mono);
            mono.setColorCount(2);
            mono.setColor(0, qRgba(0, 0, 0, 0));
            mono.setColor(1, QColor(m_pen.color().rgb()).rgba());
            drawImage(r, mono.convertToFormat(QImage::Format_ARGB32_Premultiplied), sr, Qt::AutoColor);
            return;
        }
        drawImage(r, pm.toImage(), sr, Qt::AutoColor);
    }

    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags) override {
        if (image.isNull() || r.isEmpty() || sr.isEmpty()) return;
        // Whole source pixels only; the target shrinks or grows with them.
        const QRect src = sr.toAlignedRect() & image.rect();
        if (src.isEmpty()) return;
        const qreal sx = r.width() / sr.width();
        const qreal sy = r.height() / sr.height();
        const QRectF target(r.x() + (src.x() - sr.x()) * sx, r.y() + (src.y() - sr.y()) * sy, src.width() * sx,
                            src.height() * sy);
        Item item;
        item.kind = Item::Image;
        item.rect = target;
        item.image = image.copy(src);
        // Leaves the writers two formats: premultiplied ARGB when the image has alpha, RGB32
        // otherwise.
        if (item.image.hasAlphaChannel()) item.image = item.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        else item.image = item.image.convertToFormat(QImage::Format_RGB32);
        add(std::move(item));
    }

private:
    // NoClip drops all clipping. IntersectClip copies the existing steps and adds one, and any
    // other operation starts a new list. Each step keeps the transform in effect when the clip was
    // set.
    void applyClip(Qt::ClipOperation op, const QPainterPath& path) {
        if (op == Qt::NoClip) {
            m_clip.reset();
            return;
        }
        auto next = std::make_shared<ClipState>();
        if (op == Qt::IntersectClip && m_clip) *next = *m_clip;
        next->push_back(ClipStep{m_transform, path});
        m_clip = std::move(next);
    }

    // The alpha of a plain colour (solid or hatched); -1 for anything else.
    static int plainAlpha(const QBrush& brush) {
        if (brush.style() == Qt::NoBrush) return -1;
        // Hatched brushes count as plain colours, while gradients and textures give -1.
        if (brush.style() != Qt::SolidPattern && hatchFromQt(brush.style()) < 0) return -1;
        return brush.color().alpha();
    }

    // A shape drawn with the current pen and brush. A pen or brush of a
    // wholly transparent colour adds nothing; a partly transparent one makes
    // the shape a bitmap.
    void addShape(Item item) {
        // A pen whose brush is not a plain colour gives -1, which is not 0, so it counts as
        // showing.
        const bool penShows = m_pen.style() != Qt::NoPen && plainAlpha(m_pen.brush()) != 0;
        // A polyline is never filled, so its brush is ignored.
        const int brushAlpha = item.kind == Item::Polyline ? -1 : plainAlpha(m_brush);
        if (!penShows && brushAlpha == 0) return;
        // A plain alpha strictly between 0 and 255, for example 128, sends the shape to a bitmap.
        if ((penShows && plainAlpha(m_pen.brush()) > 0 && plainAlpha(m_pen.brush()) < 255) ||
            (brushAlpha > 0 && brushAlpha < 255)) {
            addAsBitmap(item.geometry());
            return;
        }
        item.pen = penShows ? PenSpec::fromPen(m_pen) : PenSpec();
        if (brushAlpha == 0) {
            item.brush = BrushSpec();
        } else if (item.kind != Item::Polyline && !BrushSpec::fromBrush(m_brush, &item.brush)) {
            addAsBitmap(item.geometry());
            return;
        }
        if (!item.pen.visible && item.brush.kind == BrushSpec::None) return;
        add(std::move(item));
    }

    void add(Item item) {
        item.transform = m_transform;
        if (!finiteTransform(item.transform)) return;
        // The clip steps intersect, so one empty step makes the visible area empty and the item is
        // dropped.
        if (m_clipEnabled && m_clip) {
            for (const ClipStep& step : *m_clip)
                if (step.path.isEmpty()) return;  // clipped away entirely
            item.clip = m_clip;
        }
        item.deviceBounds = computeDeviceBounds(item);
        m_list->items.push_back(std::move(item));
    }

    // Draws a shape whose brush the metafile cannot hold into a bitmap.
    void addAsBitmap(const QPainterPath& shape) {
        // The probe only measures the area; its solid brush makes the fill count, and the pen's
        // width widens the bounds.
        Item probe;
        probe.kind = Item::Path;
        probe.path = shape;
        probe.transform = m_transform;
        probe.pen = PenSpec::fromPen(m_pen);
        probe.brush.kind = BrushSpec::Solid;
        QRectF bounds = computeDeviceBounds(probe);
        // On an unsized recorder the device is 32767 pixels square, so the bitmap is still
        // bounded.
        bounds &= QRectF(0, 0, m_device->width(), m_device->height());
        const QRect area = bounds.toAlignedRect();
        if (area.isEmpty()) return;
        // A very large area is drawn at a lower resolution and stretched.
        const qreal f = std::min<qreal>(1, qreal(kMaxFallbackSide) / std::max(area.width(), area.height()));
        const QSize pixels(std::max(1, int(std::ceil(area.width() * f))),
                           std::max(1, int(std::ceil(area.height() * f))));

        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) return;
        image.fill(0);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            // The order matters: a device point p lands at (p - area.topLeft()) * f in the bitmap,
            // after m_transform has placed the shape in device coordinates.
            p.scale(f, f);
            p.translate(-area.topLeft());
            p.setTransform(m_transform, true);
            p.setPen(m_pen);
            p.setBrush(m_brush);
            p.setBrushOrigin(m_brushOrigin);
            p.drawPath(shape);
        }
        // The image rectangle is already in device coordinates, so add() must stamp an identity
        // transform; the painter's transform is restored afterwards.
        const QTransform saved = m_transform;
        m_transform = QTransform();
        Item item;
        item.kind = Item::Image;
        item.rect = QRectF(area);
        item.image = image;
        add(std::move(item));
        m_transform = saved;
    }

    EmfRecorder* m_device;
    DisplayList* m_list;
    QPen m_pen;
    QBrush m_brush;
    QPointF m_brushOrigin;
    QTransform m_transform;
    std::shared_ptr<const ClipState> m_clip;
    bool m_clipEnabled = false;
};

EmfRecorder::EmfRecorder(const QSizeF& sizePx, int dpi) {
    setSize(sizePx);
    // A dpi of zero or less falls back to 96.
    m_list.dpi = dpi > 0 ? dpi : 96;
}

void EmfRecorder::setSize(const QSizeF& sizePx) {
    // An invalid or empty size is stored as an empty size, which metric() treats as unsized.
    m_list.size = sizePx.isValid() && !sizePx.isEmpty() ? sizePx : QSizeF();
}

EmfRecorder::~EmfRecorder() = default;

QPaintEngine* EmfRecorder::paintEngine() const {
    // The engine is made on first request. paintEngine() is const, so const_cast gives the engine
    // writable access to the list.
    if (!m_engine) {
        auto* self = const_cast<EmfRecorder*>(this);
        m_engine = std::make_unique<EmfPaintEngine>(self, &self->m_list);
    }
    return m_engine.get();
}

void EmfRecorder::addComment(const QByteArray& data) {
    // Comments skip add(), so they carry no transform, clip or bounds.
    Item item;
    item.kind = Item::Comment;
    item.data = data;
    m_list.items.push_back(std::move(item));
}

// Only items are removed; the size and dpi stay.
void EmfRecorder::clear() { m_list.items.clear(); }

QByteArray EmfRecorder::toEmf() const { return EmfWriter::write(m_list); }

QByteArray EmfRecorder::toWmf(const WmfOptions& options, QString* error) const {
    return WmfWriter::write(m_list, options, error);
}

int EmfRecorder::metric(PaintDeviceMetric metric) const {
    const bool sized = !m_list.size.isEmpty();
    // Fractional sizes round up, so 100.2 px reports 101.
    const int w = sized ? int(std::ceil(m_list.size.width())) : kUnsizedExtent;
    const int h = sized ? int(std::ceil(m_list.size.height())) : kUnsizedExtent;
    switch (metric) {
    case PdmWidth: return w;
    case PdmHeight: return h;
    // Millimetres come from pixels and dpi; 960 px at 96 dpi gives 254 mm.
    case PdmWidthMM: return int(std::lround(w * 25.4 / m_list.dpi));
    case PdmHeightMM: return int(std::lround(h * 25.4 / m_list.dpi));
    case PdmNumColors: return INT_MAX;
    case PdmDepth: return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return m_list.dpi;
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
    }
    return 0;
}

// True for engines that keep vector output, including this recorder's own engine type.
bool DrawsScalableOutput(const QPainter& painter) {
    const QPaintEngine* engine = painter.paintEngine();
    if (!engine) return false;
    const QPaintEngine::Type type = engine->type();
    return type == QPaintEngine::SVG || type == QPaintEngine::Pdf || type == QPaintEngine::Picture ||
           type == kEmfPaintEngineType;
}

}  // namespace toliva::emf
