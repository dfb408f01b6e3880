// The capture window's state and rules without a window: the selection and
// how the mouse and the arrow keys change it, snapping to the window under
// the cursor with its animation, the grey image, the magnifier's place and
// mark, the marching frame's pixels and the size label. CaptureWindow draws
// what this model says; tests drive it by tables.
#pragma once

#include "capture/CaptureRect.h"
#include "capture/WindowTree.h"

#include <QImage>
#include <QPoint>
#include <QRgb>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

namespace toliva {

// The parts of the selection a point grabs: one horizontal part and one
// vertical part. HitInside (middle and middle) moves the whole selection.
enum SelectionHit : int {
    HitLeft = 1,
    HitCentre = 2,
    HitRight = 4,
    HitTop = 16,
    HitMiddle = 32,
    HitBottom = 64,
    HitInside = HitCentre | HitMiddle,  // 34
    HitHorizontalMask = HitLeft | HitCentre | HitRight,
    HitVerticalMask = HitTop | HitMiddle | HitBottom,
};

// What a capture ends with; 1 to 3 are the command bar's own.
enum SnapCommand : int {
    SNAPCMD_CLOSE = 1,
    SNAPCMD_MENU = 2,
    SNAPCMD_PEN = 3,
    SNAPCMD_SAVE = 4,
    SNAPCMD_COPY = 5,
    SNAPCMD_PAINT = 6,
    SNAPCMD_TO_MAIN = 7,
    SNAPCMD_TO_DRAWING = 8,
};

// Who asked for the capture ("Caller" under Software\Pirnel).
enum CaptureCallerCode : int { CaptureBySelf = 0, CaptureByMain = 1, CaptureByDrawing = 2 };

inline constexpr int kEdgeGrip = 5;           // pixels inside an edge that grab it
inline constexpr int kMinSelectionSide = 10;  // an edge stays this far from the opposite one
inline constexpr int kDragThreshold = 10;     // horizontal pixels before a drag makes a rectangle
inline constexpr int kArrowKeyStep = 5;       // arrow keys move the selection by this (1 with Ctrl)
inline constexpr int kSnapSteps = 5;          // animation steps towards a snapped window
inline constexpr int kSnapTimerMs = 10;       // timer 1
inline constexpr int kMarchTimerMs = 100;     // timer 2
inline constexpr int kMarchPhases = 10;
inline constexpr int kDashLength = 5;  // pixels of one colour in dashed lines
inline constexpr int kMagnifierDiameter = 160;
inline constexpr int kMagnifierOffset = 96;  // lens centre from the magnified point
inline constexpr int kMagnifierReach = 176;  // the lens flips sides when it would pass the border
inline constexpr int kMagnifierSource = 16;  // source pixels across the lens
inline constexpr int kMagnifierZoom = 10;
inline constexpr int kMagnifierMark = 80;  // length of the mark's lines
inline constexpr int kFirstCaptureDelayMs = 2000;

inline constexpr QRgb kDashColour = 0xFFFFFF64;       // RGB(255,255,100)
inline constexpr QRgb kDashComplement = 0xFF00009B;   // RGB(0,0,155)
inline constexpr QRgb kLabelText = 0xFFFFFF64;        // RGB(255,255,100)
inline constexpr QRgb kLabelBackground = 0xFF646464;  // RGB(100,100,100)
inline constexpr QRgb kLensRing = 0xFF3200BE;         // RGB(50,0,190)

// SelectionHit flags of a point: left when x < left + 5, right when
// x >= right - 5, else the centre; top when y < top + 5, bottom when
// y >= bottom - 5, else the middle. Points outside count as the nearest edge.
int HitTestSelectionEdge(const CaptureRect& selection, int x, int y);

// Moves one edge (HitLeft, HitTop, HitRight or HitBottom) by delta, keeping
// it 10 pixels from the opposite edge and inside the image.
void MoveSelectionEdge(CaptureRect& selection, int edge, int delta, QSize image);

// The selection after step k (1 to 4) of the snap animation: each edge at
// start + (target - start) * (k / 6)^2, truncated.
CaptureRect SnapAnimationStep(const CaptureRect& start, const CaptureRect& target, int step);

// The grey of a pixel: (30 red + 59 green + 11 blue + 50) / 140, which dims
// as well as greys.
int GreyLevel(int red, int green, int blue);
// The dimmed grey image of a colour image (same size, 32-bit).
QImage MakeGreyImage(const QImage& colour);

// The magnifier: the magnified point, the lens centre and the mark drawn on
// the lens (a SelectionHit value, or 68 for a new selection).
struct MagnifierPlacement {
    QPoint point;
    QPoint centre;
    int mark = 0;
};
MagnifierPlacement PlaceMagnifier(QSize image, bool selectionDone, const CaptureRect& selection, int grabbed,
                                  QPoint cursor);
// The mark's lines on the lens (end points inclusive).
struct MarkLine {
    QPoint from;
    QPoint to;
};
std::vector<MarkLine> MagnifierMarkLines(QPoint centre, int mark);
// The colour of pixel i (counted from 0) of a dashed line or of the frame:
// five pixels of the dash colour, five of its complement.
QRgb DashColourAt(int index);

// The pixels of the marching frame in the order they are drawn: down the
// left side from top + phase, along the bottom, up the right side, along the
// top, and the left side from top to top + phase. Empty for an empty
// selection.
std::vector<QPoint> MarchingFramePath(const CaptureRect& selection, int phase);

// The size label: "W*H", at (left + 5, top + 5), or below the selection when
// it is narrower than 100 or lower than 50 pixels.
QString SizeLabelText(const CaptureRect& selection);
QPoint SizeLabelPlace(const CaptureRect& selection);

// The part of the selection that lies on the image; empty when none does.
CaptureRect ClipToImage(const CaptureRect& selection, QSize image);

// One capture's selection state.
class CaptureModel {
public:
    enum class Hover { Nothing, Redraw, AnimationStarted };

    // A capture starts: the selection and the animation's start become the
    // whole image, no selection is done, the tree is the new one.
    void begin(QSize image, std::unique_ptr<WindowRectNode> tree);

    // A mouse move with no button down and no selection done.
    Hover hover(QPoint cursor);
    // Timer 1: one animation step; true when the animation has ended (the
    // selection is the target; timer 2 takes over).
    bool tickAnimation();
    // Timer 2: the phase of this tick's frame; the phase then advances.
    int advanceMarch();
    void resetMarch() { m_marchPhase = 0; }

    // The left button (the pen not armed).
    void pressLeft(QPoint point);
    // A move with the left button down; true when the selection changed.
    bool dragLeft(QPoint point);
    // Returns whether a selection is done after the release.
    bool releaseLeft();

    // An arrow key (Qt::Key_Left ... Qt::Key_Down); false for other keys.
    bool arrowKey(int key, bool ctrl);

    // The grabbed part, or the hit test at the point when none is grabbed;
    // 0 before a selection is done.
    int hitForCursor(QPoint point) const;

    const CaptureRect& selection() const { return m_selection; }
    void setSelection(const CaptureRect& r) { m_selection = r; }
    CaptureRect outputRect() const { return ClipToImage(m_selection, m_image); }
    QSize imageSize() const { return m_image; }
    bool selectionDone() const { return m_selectionDone; }
    bool selecting() const { return m_selecting; }
    bool edgeDragging() const { return m_edgeDragging; }
    bool leftDown() const { return m_leftDown; }
    int grabbed() const { return m_grabbed; }
    QPoint pressPoint() const { return m_press; }
    QPoint currentPoint() const { return m_current; }
    bool followsHighlight() const { return m_followsHighlight; }
    const WindowRectNode* highlighted() const { return m_highlighted; }
    const WindowRectNode* tree() const { return m_tree.get(); }
    bool animating() const { return m_animStep > 0; }
    int animationStep() const { return m_animStep; }
    int marchPhase() const { return m_marchPhase; }
    // The magnifier shows while selecting or while an edge or corner is dragged.
    bool showsMagnifier() const;

private:
    QSize m_image;
    std::unique_ptr<WindowRectNode> m_tree;
    const WindowRectNode* m_highlighted = nullptr;
    CaptureRect m_selection;
    CaptureRect m_animStart;
    CaptureRect m_animTarget;
    int m_animStep = 0;  // 0 when no animation runs
    int m_marchPhase = 0;
    bool m_selectionDone = false;
    bool m_selecting = false;
    bool m_edgeDragging = false;
    bool m_leftDown = false;
    bool m_followsHighlight = false;
    int m_grabbed = 0;
    QPoint m_press;
    QPoint m_current;
};

}  // namespace toliva
