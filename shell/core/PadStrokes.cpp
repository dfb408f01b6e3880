/*
 * Keeps the handwriting pad's stroke state. AddPoint gathers the points of the stroke being drawn
 * and FinishStroke turns them into a PadStroke with its pen width and padded bounds. EraseAt
 * hit-tests those strokes with HitsSegment, and RenderStrokesImage draws them into an image cut to
 * the bounds.
 */
#include "shell/core/PadStrokes.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace toliva {

bool HitsSegment(QPointF p, QPointF a, QPointF b) {
    // The distance to the nearest point of the segment: the foot of the
    // perpendicular when it falls between the ends, else the nearer end.
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double lengthSquared = dx * dx + dy * dy;
    double t = 0;
    // t is the projection of p onto the line through a and b, as a fraction of the segment. For a
    // = (0, 0), b = (10, 0) and p = (5, 3), t = 0.5, the nearest point is (5, 0) and the distance
    // is 3, which counts as a hit. A segment of zero length keeps t = 0 and measures to a.
    if (lengthSquared > 0) t = std::clamp(((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / lengthSquared, 0.0, 1.0);
    const double nx = a.x() + t * dx - p.x(), ny = a.y() + t * dy - p.y();
    return std::hypot(nx, ny) <= kEraseDistance;
}

void PadStrokes::SetMode(int mode) {
    // Only the switch to the eraser records the mode it replaces; EraseAt and ClearStrokes return
    // to it.
    if (mode == PAD_MODE_ERASER) m_remembered = m_mode;
    m_mode = mode;
}

bool PadStrokes::AddPoint(QPoint point) {
    // Only a repeat of the last point is dropped; a return to an earlier point is still appended.
    if (!m_points.empty() && m_points.back() == point) return false;
    m_points.push_back(point);
    return true;
}

bool PadStrokes::FinishStroke() {
    // A single tap gives one point and no stroke, but its point is still cleared below.
    const bool added = m_points.size() >= 2;
    if (added) {
        PadStroke s;
        s.count = int(m_points.size());
        s.x.reserve(m_points.size());
        s.y.reserve(m_points.size());
        int minX = m_points[0].x(), maxX = minX, minY = m_points[0].y(), maxY = minY;
        for (const QPoint& p : m_points) {
            s.x.push_back(p.x());
            s.y.push_back(p.y());
            minX = std::min(minX, p.x());
            maxX = std::max(maxX, p.x());
            minY = std::min(minY, p.y());
            maxY = std::max(maxY, p.y());
        }
        // With kBoundsMargin 6, points spanning x 10..20 give left 4 and right 26, which leaves
        // room for half the widest pen and the erase distance.
        s.left = minX - PadStroke::kBoundsMargin;
        s.top = minY - PadStroke::kBoundsMargin;
        s.right = maxX + PadStroke::kBoundsMargin;
        s.bottom = maxY + PadStroke::kBoundsMargin;
        // The width comes from the mode when the stroke ends, so each stroke keeps its own pen.
        s.width = PadPenWidth(m_mode);
        m_strokes.push_back(std::move(s));
    }
    m_points.clear();
    return added;
}

PadStrokes::EraseResult PadStrokes::EraseAt(QPoint point) {
    EraseResult result;
    // Newest first, by index, so that the strokes keep their order whether
    // or not one goes.
    for (size_t i = m_strokes.size(); i-- > 0;) {
        const PadStroke& s = m_strokes[i];
        // The padded bounding box rejects far strokes before any segment test.
        if (point.x() < s.left || point.x() > s.right || point.y() < s.top || point.y() > s.bottom) continue;
        bool hit = false;
        for (int k = 0; k + 1 < s.count && !hit; ++k)
            hit = HitsSegment(point, QPointF(s.x[size_t(k)], s.y[size_t(k)]),
                              QPointF(s.x[size_t(k) + 1], s.y[size_t(k) + 1]));
        if (!hit) continue;
        // Erasing by index keeps the order of the strokes left behind; the break limits each press
        // to one stroke.
        m_strokes.erase(m_strokes.begin() + std::ptrdiff_t(i));
        result.erased = true;
        if (m_strokes.empty()) {
            m_mode = m_remembered;
            result.modeChanged = true;
        }
        break;
    }
    return result;
}

void PadStrokes::ClearStrokes() {
    m_strokes.clear();
    m_mode = m_remembered;
}

QRect PadStrokes::Bounds() const {
    if (m_strokes.empty()) return {};
    int left = m_strokes[0].left, top = m_strokes[0].top, right = m_strokes[0].right, bottom = m_strokes[0].bottom;
    for (const PadStroke& s : m_strokes) {
        left = std::min(left, s.left);
        top = std::min(top, s.top);
        right = std::max(right, s.right);
        bottom = std::max(bottom, s.bottom);
    }
    // right and bottom already lie past the box, so their differences are the width and height.
    return QRect(left, top, right - left, bottom - top);
}

QImage PadStrokes::RenderStrokesImage() const {
    const QRect bounds = Bounds();
    // No strokes gives an empty bounds and a null image.
    if (bounds.isEmpty()) return {};
    QImage image(bounds.size(), QImage::Format_ARGB32);
    constexpr int kDotsPerMetre72 = 2835;  // 72 dpi
    image.setDotsPerMeterX(kDotsPerMetre72);
    image.setDotsPerMeterY(kDotsPerMetre72);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const PadStroke& s : m_strokes) {
        // Points are shifted by the bounds' corner so that the image's origin is that corner.
        QPainterPath path(QPointF(s.x[0] - bounds.left(), s.y[0] - bounds.top()));
        for (int k = 1; k < s.count; ++k) path.lineTo(s.x[size_t(k)] - bounds.left(), s.y[size_t(k)] - bounds.top());
        painter.setPen(QPen(QColor::fromRgba(kPadPenColour), s.width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.drawPath(path);
    }
    return image;
}

}  // namespace toliva
