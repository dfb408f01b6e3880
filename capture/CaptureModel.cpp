/*
 * Turns mouse, key and timer events into a capture selection, and works out from that selection
 * what gets drawn. Free functions do the geometry: edge hit tests, clamped edge moves, the snap
 * easing, the grey image, the magnifier's place and mark, the marching frame's pixel order and the
 * size label. CaptureModel holds one capture's state: begin resets it, hover starts a snap towards
 * the window under the cursor, and each tickAnimation call advances that snap. pressLeft, dragLeft
 * and releaseLeft first draw a new rectangle; after that they move grabbed edges or the whole
 * selection. m_followsHighlight records whether the snap still owns the selection or a drag has
 * replaced it.
 */
#include "capture/CaptureModel.h"

#include <Qt>

#include <algorithm>
#include <cstdlib>

namespace toliva {

int HitTestSelectionEdge(const CaptureRect& s, int x, int y) {
    // Left is tested before right, so in a selection narrower than 10 pixels the overlapping grips
    // favour the left edge. A point left of the selection also counts as HitLeft.
    const int h = x < s.left + kEdgeGrip ? HitLeft : (x >= s.right - kEdgeGrip ? HitRight : HitCentre);
    // The result holds one bit from each axis. For example, in a 0..100 square, x=50 and y=2 give
    // HitCentre|HitTop, which is 18.
    const int v = y < s.top + kEdgeGrip ? HitTop : (y < s.bottom - kEdgeGrip ? HitMiddle : HitBottom);
    return h | v;
}

void MoveSelectionEdge(CaptureRect& s, int edge, int delta, QSize image) {
    switch (edge) {
    // min is applied before max, so the 0 bound wins over the 10-pixel gap. For example, left=20,
    // right=100 and delta=85 give min(105, 90), which is 90.
    case HitLeft: s.left = std::max(std::min(s.left + delta, s.right - kMinSelectionSide), 0); break;
    case HitTop: s.top = std::max(std::min(s.top + delta, s.bottom - kMinSelectionSide), 0); break;
    case HitRight: s.right = std::min(std::max(s.right + delta, s.left + kMinSelectionSide), image.width()); break;
    case HitBottom: s.bottom = std::min(std::max(s.bottom + delta, s.top + kMinSelectionSide), image.height()); break;
    // Combined values and centre or middle bits are ignored, so callers split a corner into one
    // call per axis.
    default: break;
    }
}

CaptureRect SnapAnimationStep(const CaptureRect& start, const CaptureRect& target, int step) {
    // With f = step/6 squared, steps 1 to 4 give t = 1/36, 4/36, 9/36 and 16/36, an ease-in. From
    // 0 to 360, step 3 lands at 90. tickAnimation sets the target itself at step 5.
    const float f = static_cast<float>(step) / 6.0f;
    const float t = f * f;
    auto edge = [t](int a, int b) { return static_cast<int>(static_cast<float>(a) + static_cast<float>(b - a) * t); };
    return {edge(start.left, target.left), edge(start.top, target.top), edge(start.right, target.right),
            edge(start.bottom, target.bottom)};
}

// The weights sum to 100 but the divisor is 140, so white (255,255,255) becomes (25500+50)/140 =
// 182.
int GreyLevel(int red, int green, int blue) { return (30 * red + 59 * green + 11 * blue + 50) / 140; }

QImage MakeGreyImage(const QImage& colour) {
    if (colour.isNull()) return {};
    // Converting to RGB32 makes every scanline an array of QRgb words that can be rewritten in
    // place.
    QImage grey = colour.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const int g = GreyLevel(qRed(line[x]), qGreen(line[x]), qBlue(line[x]));
            line[x] = qRgb(g, g, g);
        }
    }
    return grey;
}

namespace {

// point is the coordinate being magnified on one axis; centre is the lens centre on that axis.
struct AxisPlace {
    int point;
    int centre;
};

// One axis of the lens: the near edge (left or top), the far edge (right or
// bottom) or the middle part.
AxisPlace PlaceAxis(int part, int nearPart, int farPart, int nearEdge, int farEdge, int cursor, int extent) {
    // For a grabbed edge, the magnified point is the edge itself, not the cursor. For example,
    // with left=100, 100-176 < 0, so the lens flips inward to 196.
    if (part == nearPart) {
        const int p = nearEdge;
        return {p, p - kMagnifierReach < 0 ? p + kMagnifierOffset : p - kMagnifierOffset};
    }
    if (part == farPart) {
        const int p = farEdge;
        return {p, p + kMagnifierReach > extent ? p - kMagnifierOffset : p + kMagnifierOffset};
    }
    // A centre part follows the cursor, clamped so the lens stays inside the image. A cursor at 30
    // gives a centre of 80.
    const int half = kMagnifierDiameter / 2;
    return {cursor, std::max(half, std::min(cursor, extent - half))};
}

}  // namespace

MagnifierPlacement PlaceMagnifier(QSize image, bool selectionDone, const CaptureRect& s, int grabbed, QPoint cursor) {
    MagnifierPlacement m;
    // Before a selection exists, the lens sits 96 pixels down-right of the cursor, flipping on
    // each axis that comes within 176 pixels of the far border.
    if (!selectionDone) {
        auto axis = [](int p, int extent) {
            return p + kMagnifierReach > extent ? p - kMagnifierOffset : p + kMagnifierOffset;
        };
        m.point = cursor;
        m.centre = {axis(cursor.x(), image.width()), axis(cursor.y(), image.height())};
        m.mark = HitRight | HitBottom;  // a new selection grows to the bottom-right
        return m;
    }
    // Each axis is placed from its own bits of grabbed, so a corner pins both coordinates to
    // edges.
    const AxisPlace h =
        PlaceAxis(grabbed & HitHorizontalMask, HitLeft, HitRight, s.left, s.right, cursor.x(), image.width());
    const AxisPlace v =
        PlaceAxis(grabbed & HitVerticalMask, HitTop, HitBottom, s.top, s.bottom, cursor.y(), image.height());
    m.point = {h.point, v.point};
    m.centre = {h.centre, v.centre};
    m.mark = grabbed;
    return m;
}

std::vector<MarkLine> MagnifierMarkLines(QPoint c, int mark) {
    // n = 79, so an inclusive line from c to c+n covers 80 pixels.
    const int n = kMagnifierMark - 1;
    const QPoint right(n, 0), down(0, n);
    switch (mark) {
    // Corner marks are two lines from the centre that point into the selection.
    case HitLeft | HitTop: return {{c, c + right}, {c, c + down}};
    case HitRight | HitTop: return {{c, c - right}, {c, c + down}};
    case HitLeft | HitBottom: return {{c, c + right}, {c, c - down}};
    case HitRight | HitBottom: return {{c, c - right}, {c, c - down}};
    case HitCentre | HitTop:
    // An edge mark is one line across the lens, from c-80 to c+79. HitInside falls to default and
    // gets no mark.
    case HitCentre | HitBottom: return {{c - QPoint(kMagnifierMark, 0), c + right}};
    case HitLeft | HitMiddle:
    case HitRight | HitMiddle: return {{c - QPoint(0, kMagnifierMark), c + down}};
    default: return {};
    }
}

// Indices 0 to 4 take the dash colour and 5 to 9 its complement. Index 12 gives 12/5 = 2, which is
// even, so the dash colour.
QRgb DashColourAt(int index) { return (index / kDashLength) % 2 == 0 ? kDashColour : kDashComplement; }

std::vector<QPoint> MarchingFramePath(const CaptureRect& s, int phase) {
    std::vector<QPoint> loop;
    if (s.isEmpty()) return loop;
    // Below 2 pixels thick there is no inner part, so the path lists every pixel, row by row.
    if (s.width() < 2 || s.height() < 2) {
        // A line: every pixel once.
        for (int y = s.top; y < s.bottom; ++y)
            for (int x = s.left; x < s.right; ++x) loop.emplace_back(x, y);
    } else {
        // Each side adds side-1 pixels, so each corner appears once. A 4x3 selection gives 2*3 +
        // 2*2 = 10.
        loop.reserve(static_cast<size_t>(2 * (s.width() - 1) + 2 * (s.height() - 1)));
        for (int y = s.top; y < s.bottom - 1; ++y) loop.emplace_back(s.left, y);
        for (int x = s.left; x < s.right - 1; ++x) loop.emplace_back(x, s.bottom - 1);
        for (int y = s.bottom - 1; y > s.top; --y) loop.emplace_back(s.right - 1, y);
        for (int x = s.right - 1; x > s.left; --x) loop.emplace_back(x, s.top);
    }
    // loop cannot be empty here because empty selections returned early. A negative phase counts
    // as 0.
    const size_t shift = static_cast<size_t>(std::max(phase, 0)) % loop.size();
    std::rotate(loop.begin(), loop.begin() + static_cast<std::ptrdiff_t>(shift), loop.end());
    return loop;
}

QString SizeLabelText(const CaptureRect& s) { return QStringLiteral("%1*%2").arg(s.width()).arg(s.height()); }

QPoint SizeLabelPlace(const CaptureRect& s) {
    // A small selection puts the label below its bottom edge.
    if (s.width() < 100 || s.height() < 50) return {s.left + 5, s.bottom + 5};
    return {s.left + 5, s.top + 5};
}

CaptureRect ClipToImage(const CaptureRect& s, QSize image) {
    CaptureRect r{std::max(s.left, 0), std::max(s.top, 0), std::min(s.right, image.width()),
                  std::min(s.bottom, image.height())};
    // A selection wholly off the image gives the default rectangle rather than an inverted one.
    if (r.isEmpty()) return {};
    return r;
}

// --- CaptureModel ----------------------------------------------------------------

void CaptureModel::begin(QSize image, std::unique_ptr<WindowRectNode> tree) {
    m_image = image;
    m_tree = std::move(tree);
    // m_highlighted pointed into the tree just replaced, so it must not survive.
    m_highlighted = nullptr;
    // The first snap animates from the whole image.
    m_selection = {0, 0, image.width(), image.height()};
    m_animStart = m_selection;
    m_animTarget = m_selection;
    m_animStep = 0;
    m_marchPhase = 0;
    m_selectionDone = false;
    m_selecting = false;
    m_edgeDragging = false;
    m_leftDown = false;
    m_followsHighlight = false;
    m_grabbed = 0;
    m_press = m_current = QPoint();
}

CaptureModel::Hover CaptureModel::hover(QPoint cursor) {
    const WindowRectNode* node = FindWindowRectAt(m_tree.get(), cursor);
    if (!node) return Hover::Nothing;
    // Hovering the same node after a drag took over starts the snap again.
    if (node == m_highlighted && m_followsHighlight) return Hover::Redraw;
    // Starting from the current selection keeps a retargeted snap continuous, even mid-animation.
    m_animStart = m_selection;
    m_animTarget = node->rect;
    m_highlighted = node;
    m_followsHighlight = true;
    m_animStep = 1;
    return Hover::AnimationStarted;
}

bool CaptureModel::tickAnimation() {
    if (m_animStep <= 0) return true;
    if (!m_followsHighlight) {
        // A drag took over the selection: the animation has nothing to move.
        m_animStep = 0;
        return true;
    }
    // Ticks at steps 1 to 4 interpolate, and the fifth tick sets the target, so a snap takes five
    // ticks.
    if (m_animStep < kSnapSteps) {
        m_selection = SnapAnimationStep(m_animStart, m_animTarget, m_animStep);
        ++m_animStep;
        return false;
    }
    m_selection = m_animTarget;
    m_animStep = 0;
    return true;
}

int CaptureModel::advanceMarch() {
    const int phase = m_marchPhase;
    // The phase cycles from 0 to 9.
    m_marchPhase = (m_marchPhase + 1) % kMarchPhases;
    return phase;
}

void CaptureModel::pressLeft(QPoint point) {
    m_leftDown = true;
    m_press = m_current = point;
    if (m_selectionDone) {
        // The part is fixed at press time. The hit test always sets one bit per axis, so a press
        // outside still grabs the nearest edge.
        m_grabbed = HitTestSelectionEdge(m_selection, point.x(), point.y());
        m_edgeDragging = true;
    } else {
        m_selecting = true;
    }
}

bool CaptureModel::dragLeft(QPoint point) {
    if (m_selecting) {
        m_current = point;
        // Only horizontal distance counts: a purely vertical drag makes no rectangle until x moves
        // more than 10.
        if (std::abs(point.x() - m_press.x()) <= kDragThreshold) return false;
        // min and max normalise the rectangle, so dragging up or left works. It is not clamped to
        // the image.
        m_selection = {std::min(m_press.x(), point.x()), std::min(m_press.y(), point.y()),
                       std::max(m_press.x(), point.x()), std::max(m_press.y(), point.y())};
        m_followsHighlight = false;
        return true;
    }
    if (!m_edgeDragging || m_grabbed == 0) return false;
    const int dx = point.x() - m_press.x();
    const int dy = point.y() - m_press.y();
    // Moving the whole selection is unclamped; outputRect trims it later.
    if (m_grabbed == HitInside) {
        m_selection = m_selection.translated(dx, dy);
    } else {
        // A corner moves two edges. An edge part such as HitCentre|HitTop leaves h at 0.
        const int h = m_grabbed & (HitLeft | HitRight);
        const int v = m_grabbed & (HitTop | HitBottom);
        if (h) MoveSelectionEdge(m_selection, h, dx, m_image);
        if (v) MoveSelectionEdge(m_selection, v, dy, m_image);
    }
    // Resetting the press point makes dx and dy per-event increments, which is what
    // MoveSelectionEdge expects.
    m_press = m_current = point;
    return true;
}

bool CaptureModel::releaseLeft() {
    bool acted = true;
    // Once a selection is done, a release only ends the edge drag. false comes only when nothing
    // was being selected.
    if (m_selectionDone) {
        m_edgeDragging = false;
        m_grabbed = 0;
    } else if (m_selecting) {
        m_selecting = false;
        m_selectionDone = true;
    } else {
        acted = false;
    }
    m_leftDown = false;
    return acted;
}

bool CaptureModel::arrowKey(int key, bool ctrl) {
    int dx = 0, dy = 0;
    switch (key) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Down: dy = 1; break;
    default: return false;
    }
    const int h = m_grabbed & (HitLeft | HitRight);
    const int v = m_grabbed & (HitTop | HitBottom);
    // m_grabbed is cleared on release, so outside a drag the arrows move the whole selection. A
    // grabbed edge moves by 1 on its own axis whether or not Ctrl is held.
    if (dx != 0 && h) {
        MoveSelectionEdge(m_selection, h, dx, m_image);
    } else if (dy != 0 && v) {
        MoveSelectionEdge(m_selection, v, dy, m_image);
    } else {
        const int step = ctrl ? 1 : kArrowKeyStep;
        m_selection = m_selection.translated(dx * step, dy * step);
    }
    return true;
}

int CaptureModel::hitForCursor(QPoint point) const {
    if (!m_selectionDone) return 0;
    // During a drag the grabbed part is kept, so the cursor does not change as it passes other
    // parts.
    if (m_grabbed) return m_grabbed;
    return HitTestSelectionEdge(m_selection, point.x(), point.y());
}

bool CaptureModel::showsMagnifier() const {
    // Moving the whole selection shows no magnifier.
    return m_selecting || (m_edgeDragging && m_grabbed != 0 && m_grabbed != HitInside);
}

}  // namespace toliva
