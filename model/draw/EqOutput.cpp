#include "model/draw/EqOutput.h"

#include "model/draw/EqDraw.h"
#include "model/layout/EqFonts.h"
#include "model/layout/EqLayout.h"
#include "model/layout/EqSpacing.h"
#include "model/layout/PassStop.h"
#include "model/layout/RenderContext.h"
#include "model/tree/EqElement.h"
#include "model/tree/EqModel.h"
#include "platform/emf/EmfRecorder.h"
#include "platform/gdiplus/Brush.h"
#include "platform/gdiplus/Graphics.h"
#include "platform/gdiplus/Pen.h"

#include <QBrush>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace toliva {
namespace {

// Multiplies the style's two sizes by the scale of an output pass and gives
// them back, and drops the line caches drawn at the scaled sizes, when the
// pass ends, whatever way it ends.
class ScaledSizes {
public:
    ScaledSizes(EqModel* eq, float scale) : m_eq(eq), m_fontSize(eq->settings.fontSize), m_size2(eq->settings.size2) {
        eq->settings.fontSize *= scale;
        eq->settings.size2 *= scale;
    }
    ~ScaledSizes() {
        m_eq->settings.fontSize = m_fontSize;
        m_eq->settings.size2 = m_size2;
        InvalidateAllLineCaches(m_eq);
    }
    ScaledSizes(const ScaledSizes&) = delete;
    ScaledSizes& operator=(const ScaledSizes&) = delete;

private:
    EqModel* m_eq;
    float m_fontSize;
    float m_size2;
};

// The space-marker flag follows the application's option for one drawing of
// the editing view.
class SpaceMarkerFlag {
public:
    SpaceMarkerFlag(EqModel* eq, const RenderContext& context) : m_eq(eq) {
        eq->flag1 = context.option(OptShowSpaceMarks) ? 1 : 0;
    }
    ~SpaceMarkerFlag() { m_eq->flag1 = 0; }
    SpaceMarkerFlag(const SpaceMarkerFlag&) = delete;
    SpaceMarkerFlag& operator=(const SpaceMarkerFlag&) = delete;

private:
    EqModel* m_eq;
};

void drawPlacedLines(gp::Graphics& g, EqModel* eq, float dx, float dy) {
    for (const LinePlacement& p : eq->placements) {
        if (PassStopped()) return;
        DrawElement(p.head, g, p.x + dx, p.y + dy, nullptr, 1.0f, false);
    }
}

bool holdsElement(const EqElement* head, const EqElement* e) {
    return e && FindLineHead(const_cast<EqElement*>(e)) == head;
}

// The pixel memory of line bitmaps, kept for the next bitmap when one is
// dropped: the line being edited gets a new bitmap at every key, and fresh
// memory of that size costs more than drawing the line. A few blocks are
// kept, each a little larger than asked for so that a line that grows by a
// character still fits.
class LineBitmapMemory {
public:
    // Never destroyed: a bitmap may give its memory back at any time, even
    // while the program ends.
    static LineBitmapMemory& instance() {
        static LineBitmapMemory* memory = new LineBitmapMemory;
        return *memory;
    }

    // An image over kept or new memory, filled with the pixel; null when
    // there is no memory.
    std::unique_ptr<QImage> image(int w, int h, uint32_t pixel) {
        const qsizetype stride = qsizetype(w) * 4;
        const size_t bytes = size_t(stride) * size_t(h);
        Block* block = take(bytes);
        if (!block) {
            block = new (std::nothrow) Block;
            if (!block) return nullptr;
            block->size = bytes + bytes / 4;
            block->data.reset(new (std::nothrow) uchar[block->size]);
            if (!block->data) {
                delete block;
                return nullptr;
            }
        }
        auto* pixels = reinterpret_cast<uint32_t*>(block->data.get());
        std::fill(pixels, pixels + bytes / 4, pixel);
        auto image = std::make_unique<QImage>(block->data.get(), w, h, stride, QImage::Format_ARGB32_Premultiplied,
                                              &LineBitmapMemory::giveBack, block);
        if (image->isNull()) {
            // The image took no ownership.
            giveBack(block);
            return nullptr;
        }
        return image;
    }

private:
    struct Block {
        std::unique_ptr<uchar[]> data;
        size_t size = 0;
    };
    static constexpr size_t kKeptBlocks = 4;
    static constexpr size_t kKeptBytes = 64u << 20;

    // The smallest kept block that holds bytes, taken off the list.
    Block* take(size_t bytes) {
        std::lock_guard lock(m_mutex);
        auto best = m_kept.end();
        for (auto it = m_kept.begin(); it != m_kept.end(); ++it)
            if ((*it)->size >= bytes && (best == m_kept.end() || (*it)->size < (*best)->size)) best = it;
        if (best == m_kept.end()) return nullptr;
        Block* block = *best;
        m_kept.erase(best);
        m_keptBytes -= block->size;
        return block;
    }

    static void giveBack(void* info) {
        auto* block = static_cast<Block*>(info);
        LineBitmapMemory& memory = instance();
        std::lock_guard lock(memory.m_mutex);
        // The smallest block goes first when too much is kept.
        memory.m_kept.push_back(block);
        memory.m_keptBytes += block->size;
        while (memory.m_kept.size() > kKeptBlocks || memory.m_keptBytes > kKeptBytes) {
            auto smallest = std::min_element(memory.m_kept.begin(), memory.m_kept.end(),
                                             [](const Block* a, const Block* b) { return a->size < b->size; });
            memory.m_keptBytes -= (*smallest)->size;
            delete *smallest;
            memory.m_kept.erase(smallest);
        }
    }

    std::mutex m_mutex;
    std::vector<Block*> m_kept;
    size_t m_keptBytes = 0;
};

// The pixel QImage::fill gives an ARGB32 premultiplied image for the colour.
uint32_t premultipliedPixel(gp::ARGB colour) {
    QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
    one.fill(QColor::fromRgba(colour));
    return reinterpret_cast<const uint32_t*>(one.constBits())[0];
}

// The cached bitmap of a line: the line drawn at the scale it was laid out
// at, with its baseline at chainAscent and its start at x = 0, on the
// background colour. A line far wider than what is seen of it (from
// seenLeft to seenRight of the line) is drawn only that far and as far again
// on either side. Null when the bitmap cannot be made.
std::unique_ptr<QImage> renderLineBitmap(const RenderContext& context, EqModel* eq, EqElement* head, float scale,
                                         float seenLeft, float seenRight) {
    const double w = std::ceil(double(head->chainWidth) + double(eq->settings.fontSize));
    const double h = std::ceil(double(head->chainAscent) + double(head->chainDescent) + 2);
    if (!(w >= 1 && h >= 1 && w <= kMaxLineBitmapSide && h <= kMaxLineBitmapSide && w * h <= kMaxLineBitmapPixels))
        return nullptr;
    const gp::ARGB background = eq->settings.colours[EqLayoutSettings::ColourBackground];
    auto image = LineBitmapMemory::instance().image(int(w), int(h), premultipliedPixel(background));
    if (!image) return nullptr;
    std::unique_lock<std::recursive_mutex> lock;
    if (context.drawingLock) lock = std::unique_lock<std::recursive_mutex>(*context.drawingLock);
    gp::PainterGraphics g(image.get());
    g.SetSmoothingMode(gp::SmoothingModeAntiAlias);
    g.SetTextRenderingHint(gp::TextRenderingHintAntiAlias);
    const float seen = seenRight - seenLeft;
    head->lineBitmapLeft = -std::numeric_limits<float>::infinity();
    head->lineBitmapRight = std::numeric_limits<float>::infinity();
    if (seen > 0 && w > 4.0 * double(seen)) {
        head->lineBitmapLeft = seenLeft - seen;
        head->lineBitmapRight = seenRight + seen;
        g.SetVisibleArea({head->lineBitmapLeft, 0, 3 * seen, float(h)});
    }
    DrawElement(head, g, 0, head->chainAscent, nullptr, scale, false);
    head->linePos = {0, head->chainAscent};
    return image;
}

// A line drawn straight onto the view, for a line too large for a bitmap:
// every element is placed, but only what meets the view is painted.
void drawLineDirectly(QPainter* dc, EqElement* head, const LinePlacement& p, float scale) {
    dc->save();
    {
        gp::PainterGraphics g(dc);
        g.SetSmoothingMode(gp::SmoothingModeAntiAlias);
        g.SetTextRenderingHint(gp::TextRenderingHintAntiAlias);
        if (dc->transform().isIdentity() && dc->device()) {
            QRectF seen(0, 0, dc->device()->width(), dc->device()->height());
            if (dc->hasClipping()) seen = seen.intersected(dc->clipBoundingRect());
            g.SetVisibleArea({float(seen.x()), float(seen.y()), float(seen.width()), float(seen.height())});
        }
        DrawElement(head, g, p.x, p.y, nullptr, scale, false);
    }
    dc->restore();
    head->linePos = {p.x, p.y};
}

// Moves a line's boxes from where it was last drawn to its placement.
void moveLineTo(EqElement* head, const LinePlacement& p) {
    const float dx = p.x - head->linePos.x;
    const float dy = p.y - head->linePos.y;
    head->chainPlaced = false;
    if (dx != 0 || dy != 0) OffsetTree(head, dx, dy);
    head->linePos = {p.x, p.y};
}

// A computed view coordinate as a whole pixel, held within a range far
// outside any view (0 when it is not a number), so that a huge value from a
// style or a layout converts to int without fault.
int viewPixel(double v) {
    constexpr double kFarOutside = 1 << 24;
    return std::isnan(v) ? 0 : int(std::clamp(v, -kFarOutside, kFarOutside));
}

// A dotted rule: every second pixel from x = 0 to x = length at row y.
void drawDottedRule(QPainter* dc, int y, int length) {
    if (length <= 0) return;
    static const QImage dots = [] {
        QImage img(2, 1, QImage::Format_ARGB32_Premultiplied);
        img.setPixel(0, 0, QColor::fromRgba(gp::ArgbFromColorref(0xF0DCDC)).rgba());
        img.setPixel(1, 0, 0);
        return img;
    }();
    dc->save();
    dc->setBrushOrigin(0, y);
    dc->fillRect(QRect(0, y, length, 1), QBrush(dots));
    dc->restore();
}

}  // namespace

void LayoutForOutput(const RenderContext& context, gp::Graphics* graphics, EqModel* eq, gp::PointF origin,
                     float scale) {
    const RenderScope pass(eq, context);
    eq->outputMode = 1;
    eq->phantomColour = 0x00FFFFFF;
    MeasureFontMetrics(graphics, eq);
    eq->needsLayout = 1;
    eq->minScale = eq->settings.size2 * scale / eq->settings.fontSize;
    for (EqElement* head : eq->lines) {
        if (PassStopped()) break;
        // Laid out for output now, no longer for the view.
        head->viewLayoutKept = false;
        LayoutElement(head, graphics, scale, 0);
    }
    PlaceEquationLines(eq, origin.x, origin.y, scale);
    AlignEquationLines(eq, origin.x, origin.y, eq->widestLine, eq->totalHeight);
}

void DrawEquation(const RenderContext& context, gp::PointF origin, gp::Graphics& graphics, EqModel* eq, float scale,
                  bool highlightMarks, bool frame) {
    const RenderScope pass(eq, context);
    ScaledSizes sizes(eq, scale);
    LayoutForOutput(context, &graphics, eq, origin, 1.0f);
    eq->markHighlight = highlightMarks ? 1 : 0;
    if (frame) graphics.DrawRectangle(gp::Pen(0xFFFFFFFF, 0.25f), 0, 0, eq->widestLine, eq->totalHeight);
    drawPlacedLines(graphics, eq, 0, 0);
}

EqPictureMetrics DrawEquationPicture(const RenderContext& context, gp::Graphics& graphics, EqModel* eq, float scale) {
    const RenderScope pass(eq, context);
    eq->markHighlight = 0;
    ScaledSizes sizes(eq, scale);
    const float S = eq->settings.fontSize;
    const float left = S * SpacingOf(eq, SpacingPictureMarginLeft);
    const float top = S * SpacingOf(eq, SpacingPictureMarginTop);
    const float right = (SpacingOf(eq, SpacingPictureMarginRight) + 0.1f) * S;
    const float bottom = (SpacingOf(eq, SpacingPictureMarginBottom) + 0.1f) * S;

    LayoutForOutput(context, &graphics, eq, {0, 0}, 1.0f);

    float base = 0;
    if (eq->placements.size() > 1 && context.option(OptHalfHeightBaseline)) base = eq->totalHeight / 2;
    else if (!eq->placements.empty()) base = eq->placements.back().y;

    EqPictureMetrics m;
    m.width = eq->widestLine + left + right;
    m.height = eq->totalHeight + top + bottom;
    m.descent = bottom + eq->totalHeight - base;

    gp::RectF ink;
    float boxHeight = 0;
    MeasureGlyph(u'a', eq, &graphics, &ink, &boxHeight);
    const float marginShift = (SpacingOf(eq, SpacingPictureMarginTop) - SpacingOf(eq, SpacingPictureMarginBottom)) / 2;
    m.axis = ink.bottom() - boxHeight / 2 - (marginShift + eq->fontMetrics[MetricShift]) * S;

    gp::ARGB background = eq->settings.colours[EqLayoutSettings::ColourBackground];
    if (eq->settings.ints[5] != 0) background &= 0x00FFFFFF;
    graphics.FillRectangle(gp::SolidBrush(background), 0, 0, m.width, m.height);

    drawPlacedLines(graphics, eq, left, top);
    return m;
}

bool DrawEquationView(const RenderContext& context, const gp::RectF& view, EqModel* eq, QPainter* dc, float scale,
                      bool separators, const EqElement* keepVisible, size_t lineCount) {
    const RenderScope pass(eq, context);
    eq->outputMode = 0;
    eq->phantomColour = eq->settings.colours[EqLayoutSettings::ColourPhantom];
    eq->markHighlight = 1;
    eq->viewLineGap = SpacingOf(eq, SpacingLineGap) * eq->settings.fontSize * scale;
    SpaceMarkerFlag spaceMarks(eq, context);

    // The lines after lineCount are not laid out: the picture ends with the
    // last line kept, and they are not walked.
    PlaceEquationLines(eq, view.x, view.y, scale, lineCount);
    AlignEquationLines(eq, view.x, view.y, view.width, view.height);

    bool shown = true;
    eq->pendingPlacements = 0;
    for (LinePlacement& p : eq->placements) {
        EqElement* head = p.head;
        const bool outside = p.y + p.descent < 0 || p.y - p.ascent > view.height || p.x + p.width < 0;
        // A line drawn now is placed by its drawing.
        if (!outside) head->placePending = false;
        if (outside) {
            // A cached line keeps all its boxes in step with where it is;
            // one without a cache is drawn afresh when it comes back.
            if (head->lineBitmap) {
                moveLineTo(head, p);
            } else if (!head->chainPlaced) {
                PlaceChain(head, p.x, p.y);
                head->chainPlaced = true;
                head->chainPlacedAt = {p.x, p.y};
            } else if (head->chainPlacedAt.x != p.x || head->chainPlacedAt.y != p.y) {
                // Only shifted (a sideways scroll moves every line): where
                // it goes is noted, and it is placed there when its boxes
                // are read (SettleLine), not element by element now.
                head->placePending = true;
                head->pendingAt = {p.x, p.y};
            } else {
                head->placePending = false;
            }
            if (head->placePending) ++eq->pendingPlacements;
            p.visible = false;
            if (holdsElement(head, keepVisible)) shown = false;
            continue;
        }
        // What the target shows of the line, in the line's own x.
        const float seenWidth = dc && dc->device() ? float(dc->device()->width()) : view.x + view.width;
        const float seenLeft = -p.x;
        if (head->lineBitmap && (seenLeft < head->lineBitmapLeft || seenLeft + seenWidth > head->lineBitmapRight))
            head->lineBitmap.reset();  // scrolled beyond the part drawn
        if (!head->lineBitmap)
            head->lineBitmap = renderLineBitmap(context, eq, head, scale, seenLeft, seenLeft + seenWidth);
        if (head->lineBitmap) {
            moveLineTo(head, p);
            if (dc) BlitLineBitmap(head, dc, {p.x, p.y});
        } else if (dc) {
            drawLineDirectly(dc, head, p, scale);
        }
        p.visible = true;
        if (separators && dc)
            drawDottedRule(dc, viewPixel(std::floor(p.y + p.descent + eq->viewLineGap / 2)),
                           viewPixel(std::ceil(view.width + 8 * scale)));
    }
    return shown;
}

PictureOutputFlags::PictureOutputFlags(EqModel* eq)
    : m_eq(eq),
      m_markHighlight(eq->markHighlight),
      m_outlineText(eq->outlineText),
      m_outputMode(eq->outputMode),
      m_phantomColour(eq->phantomColour) {
    eq->markHighlight = 0;
}

PictureOutputFlags::~PictureOutputFlags() {
    m_eq->markHighlight = m_markHighlight;
    m_eq->outlineText = m_outlineText;
    m_eq->outputMode = m_outputMode;
    m_eq->phantomColour = m_phantomColour;
    InvalidateAllLineCaches(m_eq);
}

void SetPictureAntiAlias(gp::Graphics& graphics) {
    graphics.SetSmoothingMode(gp::SmoothingModeAntiAlias);
    graphics.SetTextRenderingHint(gp::TextRenderingHintAntiAlias);
}

QByteArray RecordEquationMetafile(const RenderContext& context, EqModel* eq, float margin) {
    if (!eq) return {};
    const RenderScope pass(eq, context);
    const PictureOutputFlags flags(eq);
    emf::EmfRecorder recorder;
    {
        gp::PainterGraphics g(static_cast<QPaintDevice*>(&recorder));
        SetPictureAntiAlias(g);
        eq->outlineText = 1;
        DrawEquation(context, gp::PointF{margin, margin}, g, eq, 1.0f, false, false);
        eq->outlineText = 0;
    }
    // A drawing stopped part way is not wanted: it is not written either
    // (writing the records of a large equation takes seconds).
    if (PassStopped()) return {};
    if (margin > 0)
        recorder.setSize(QSizeF(double(eq->widestLine) + 2 * margin, double(eq->totalHeight) + 2 * margin));
    return recorder.toEmf();
}

}  // namespace toliva
