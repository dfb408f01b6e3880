/*
 * Holds the highlighter's pen tables, the arrow geometry, the annotation model and the painting of
 * strokes. The model keeps three lists: the committed strokes, the undone strokes that redo takes
 * back, and the points of a freehand stroke still being drawn. Its pen moves from off to armed to
 * drawing and back. Freehand runs beginFreehand, then collect on each move, then finishFreehand;
 * arrows run pressRight, moveArrow, then releaseRight. Painting tells the two kinds apart by point
 * count alone.
 */
#include "capture/Annotation.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace toliva {

namespace {

struct PenRow {
    QRgb colour;
    float freehand;
    float arrow;
    float headHalfWidth;
    float headLength;
};

// Widths are in pixels; head sizes are in pen widths. For index 2, the arrow pen is 8, so its head
// reaches 6 x 8 = 48 px back from the tip and 2 x 8 = 16 px to each side.
constexpr PenRow kPenTable[kPenChoices] = {
    {0xFFFF0000, 2, 2, 3.0f, 8.0f},    // red
    {0xFF00DD00, 4, 4, 2.2f, 8.0f},    // green
    {0xFF0044DD, 6, 8, 2.0f, 6.0f},    // blue
    {0xFFFFFF33, 8, 10, 1.8f, 5.0f},   // yellow
    {0xFFFF00FF, 10, 16, 1.6f, 4.5f},  // magenta
};

// Out-of-range indexes such as -1 or 7 become 0 or 4, so no lookup reads outside the table.
int Clamp(int index) { return std::clamp(index, 0, kPenChoices - 1); }

}  // namespace

QRgb PenColour(int i) { return kPenTable[Clamp(i)].colour; }
float FreehandPenWidth(int i) { return kPenTable[Clamp(i)].freehand; }
float ArrowPenWidth(int i) { return kPenTable[Clamp(i)].arrow; }
float ArrowHeadHalfWidth(int i) { return kPenTable[Clamp(i)].headHalfWidth; }
float ArrowHeadLength(int i) { return kPenTable[Clamp(i)].headLength; }

QPolygonF ArrowHeadPolygon(QPointF from, QPointF to, float w, float a, float b) {
    const QPointF d = to - from;
    const double len = std::hypot(d.x(), d.y());
    // With coincident points there is no direction for the head.
    if (len <= 0.0) return {};
    const QPointF along = d / len;  // towards the tip
    const QPointF across(-along.y(), along.x());
    // Maps head coordinates in pen widths to the window: x across the line, y along it, with the
    // origin at the tip.
    auto at = [&](double x, double y) { return to + across * (x * w) + along * (y * w); };
    // The tip, one back corner, the two notch points one pen width apart, and the other back
    // corner.
    return QPolygonF({at(0, 0), at(b, -a), at(0.5, -0.8 * a), at(-0.5, -0.8 * a), at(-b, -a)});
}

QPointF ArrowLineEnd(QPointF from, QPointF to, float w, float a) {
    const QPointF d = to - from;
    const double len = std::hypot(d.x(), d.y());
    if (len <= 0.0) return to;
    // For red (w 2, A 8), the shaft stops 0.8 x 8 x 0.999 x 2 = 12.7872 px from the tip, 0.0128 px
    // inside the notch at 12.8.
    return to - d / len * (0.8 * a * 0.999 * w);
}

bool ArrowIsDrawn(const CaptureStroke& s) {
    if (s.points.size() != 2) return false;
    const QPoint d = s.points[1] - s.points[0];
    // The larger of the x and y spans must exceed 6: (6,6) is not drawn, (7,0) is.
    return std::max(std::abs(d.x()), std::abs(d.y())) > kMinArrowSpan;
}

// --- AnnotationModel -----------------------------------------------------------

void AnnotationModel::reset(int caller) {
    m_strokes.clear();
    m_undone.clear();
    m_collected.clear();
    m_caller = caller;
    // A pen caught mid-stroke falls back to armed; an off pen stays off.
    if (m_pen == PenDrawing) m_pen = PenArmed;
}

void AnnotationModel::setIndexes(int colour, int width) {
    m_colour = Clamp(colour);
    m_width = Clamp(width);
}

bool AnnotationModel::choose(int menuId) {
    if (!allowed()) return false;
    // Ids 2048 to 2052 pick a colour and 2064 to 2068 a width; 2050, for example, selects colour
    // 2.
    if (menuId >= kMenuPenColour && menuId < kMenuPenColour + kPenChoices) m_colour = menuId - kMenuPenColour;
    else if (menuId >= kMenuPenWidth && menuId < kMenuPenWidth + kPenChoices) m_width = menuId - kMenuPenWidth;
    else return false;
    // Only an off pen is armed; a drawing pen keeps drawing.
    if (m_pen == PenOff) m_pen = PenArmed;
    return true;
}

void AnnotationModel::beginFreehand() {
    m_pen = PenDrawing;
    m_collected.clear();
}

std::optional<QLine> AnnotationModel::collect(QPoint current) {
    if (m_collected.empty()) {
        // The first point only seeds the list; there is no segment yet.
        m_collected.push_back(current);
        return std::nullopt;
    }
    const QPoint last = m_collected.back();
    // A repeated point adds nothing, so the stroke holds no zero-length segments.
    if (current == last) return std::nullopt;
    m_collected.push_back(current);
    return QLine(last, current);
}

bool AnnotationModel::finishFreehand() {
    bool made = false;
    // A single click gives fewer than two points and makes no stroke.
    if (m_collected.size() >= 2) {
        CaptureStroke& s = addStroke(0);
        s.points = m_collected;
        made = true;
    }
    m_collected.clear();
    m_pen = PenArmed;
    return made;
}

CaptureStroke& AnnotationModel::addStroke(int count) {
    CaptureStroke s;
    // A negative count gives an empty stroke.
    s.points.assign(static_cast<size_t>(std::max(count, 0)), QPoint());
    s.colour = m_colour;
    s.width = m_width;
    m_strokes.push_back(std::move(s));
    // The reference stays valid only until the next insertion into m_strokes.
    return m_strokes.back();
}

bool AnnotationModel::pressRight(QPoint p) {
    if (m_pen != PenArmed || !allowed()) return false;
    CaptureStroke& s = addStroke(2);
    // Both ends start at the press, so the arrow is too short to be drawn until it is moved.
    s.points[0] = s.points[1] = p;
    m_pen = PenDrawing;
    return true;
}

bool AnnotationModel::moveArrow(QPoint p) {
    // Only the newest stroke, and only when it is an arrow, follows the pointer.
    if (m_pen != PenDrawing || m_strokes.empty() || !m_strokes.back().isArrow()) return false;
    m_strokes.back().points[1] = p;
    return true;
}

bool AnnotationModel::releaseRight(QPoint p) {
    if (m_pen != PenDrawing) return false;
    if (!m_strokes.empty() && m_strokes.back().isArrow()) m_strokes.back().points[1] = p;
    // Any release while drawing re-arms the pen, even when the newest stroke is not an arrow.
    m_pen = PenArmed;
    return true;
}

bool AnnotationModel::escape(bool leftDown, bool rightDown) {
    if (m_pen == PenDrawing) {
        // The left button takes precedence when both buttons are down.
        if (leftDown) {
            m_collected.clear();
        } else if (rightDown && !m_strokes.empty()) {
            m_strokes.pop_back();
        } else {
            return false;  // taken, nothing to drop
        }
        m_pen = PenArmed;
        return true;
    }
    // An off pen does nothing and returns false.
    if (m_pen == PenArmed) {
        m_pen = PenOff;
        return true;
    }
    return false;
}

bool AnnotationModel::undo() {
    if (!allowed() || m_strokes.empty()) return false;
    // Undo and redo move strokes between the two lists one at a time, last in first out.
    m_undone.push_back(std::move(m_strokes.back()));
    m_strokes.pop_back();
    return true;
}

bool AnnotationModel::redo() {
    if (!allowed() || m_undone.empty()) return false;
    m_strokes.push_back(std::move(m_undone.back()));
    m_undone.pop_back();
    return true;
}

bool AnnotationModel::deleteAll() {
    if (!allowed()) return false;
    const bool had = !m_strokes.empty() || !m_collected.empty();
    // Deleted strokes go onto the undone list, so redo restores them one at a time, newest first;
    // collected points are not kept.
    for (CaptureStroke& s : m_strokes) m_undone.push_back(std::move(s));
    m_strokes.clear();
    m_collected.clear();
    return had;
}

// --- painting ------------------------------------------------------------------

void DrawStroke(QPainter& painter, const CaptureStroke& s, QPoint offset) {
    const QColor colour = QColor::fromRgba(PenColour(s.colour));
    // More than two points is freehand; otherwise the stroke is treated as an arrow.
    if (s.points.size() > 2) {
        QPen pen(colour, FreehandPenWidth(s.width), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        QPolygonF line;
        line.reserve(static_cast<qsizetype>(s.points.size()));
        for (const QPoint& p : s.points) line << QPointF(p + offset);
        painter.drawPolyline(line);
        return;
    }
    // A stroke with fewer than two points, or an arrow of 6 px or less, draws nothing.
    if (!ArrowIsDrawn(s)) return;
    const QPointF from(s.points[0] + offset);
    const QPointF to(s.points[1] + offset);
    const float w = ArrowPenWidth(s.width);
    const float a = ArrowHeadLength(s.width);
    const float b = ArrowHeadHalfWidth(s.width);
    // The shaft: a round start; it ends just inside the head's notch, whose
    // width is one pen width, so a flat end is hidden by the head.
    painter.setPen(QPen(colour, w, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    painter.drawLine(from, ArrowLineEnd(from, to, w, a));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // Both ends of the shaft are flat, so this disk of one pen width gives the start its round
    // shape.
    painter.drawEllipse(from, w / 2.0, w / 2.0);
    painter.drawPolygon(ArrowHeadPolygon(from, to, w, a, b));
}

void DrawAnnotations(QPainter& painter, const std::vector<CaptureStroke>& strokes, QPoint offset) {
    // Saving and restoring leave the caller's pen, brush and hints as they were.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const CaptureStroke& s : strokes) DrawStroke(painter, s, offset);
    painter.restore();
}

}  // namespace toliva
