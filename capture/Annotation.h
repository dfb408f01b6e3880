// Drawing on the frozen image with the highlighter pen: freehand strokes with
// the left button, straight arrows with the right one, in five colours and
// five widths, with undo, redo and delete-all. The model holds the strokes
// and the pen; the painting functions draw them with a QPainter, on the
// screen (offset 0) or on the output image (offset minus the selection's
// top-left corner).
#pragma once

#include <QLine>
#include <QPoint>
#include <QPolygonF>
#include <QRgb>

#include <optional>
#include <vector>

class QPainter;

namespace toliva {

inline constexpr int kPenChoices = 5;
// Menu ids of the colour (2048 + k) and width (2064 + k) choices.
inline constexpr int kMenuPenColour = 2048;
inline constexpr int kMenuPenWidth = 2064;
// An arrow is drawn only when its ends are further apart than this in x or y.
inline constexpr int kMinArrowSpan = 6;

enum PenState : int { PenOff = 0, PenArmed = 1, PenDrawing = 2 };

// One stroke: more than 2 points is a freehand line, 2 points an arrow from
// the first to the second. Points are in capture-window coordinates.
struct CaptureStroke {
    std::vector<QPoint> points;
    int colour = 0;  // 0 to 4
    int width = 0;   // 0 to 4
    bool isArrow() const { return points.size() == 2; }
};

// The pen tables, by index 0 to 4 (clamped).
QRgb PenColour(int colourIndex);
float FreehandPenWidth(int widthIndex);
float ArrowPenWidth(int widthIndex);
float ArrowHeadHalfWidth(int widthIndex);  // in pen widths
float ArrowHeadLength(int widthIndex);     // in pen widths

// The arrow's head: the closed polygon (0,0), (B,-A), (0.5,-0.8A),
// (-0.5,-0.8A), (-B,-A) in pen widths, with y along the line (0 at the tip,
// negative back towards the start) and x across it, placed at `to`.
// Empty when the two points coincide.
QPolygonF ArrowHeadPolygon(QPointF from, QPointF to, float penWidth, float headLength, float headHalfWidth);
// Where the arrow's line stops: 0.8 x A x 0.999 pen widths back from the tip,
// just inside the head's notch.
QPointF ArrowLineEnd(QPointF from, QPointF to, float penWidth, float headLength);
// Whether an arrow is drawn: its ends differ by more than 6 pixels in x or y.
bool ArrowIsDrawn(const CaptureStroke& stroke);

class AnnotationModel {
public:
    // A capture starts: both lists and the collected points are freed. The
    // caller code decides whether annotation is allowed (only for 0).
    void reset(int caller);
    int caller() const { return m_caller; }
    bool allowed() const { return m_caller == 0; }

    int penState() const { return m_pen; }
    void arm() { m_pen = PenArmed; }
    void switchOff() { m_pen = PenOff; }
    // The bar's pen button: armed or drawing becomes off, off becomes armed.
    void togglePen() { m_pen = m_pen == PenOff ? PenArmed : PenOff; }

    int colourIndex() const { return m_colour; }
    int widthIndex() const { return m_width; }
    // Clamped to 0 to 4.
    void setIndexes(int colour, int width);
    // A menu choice (2048 + k colour, 2064 + k width) or the matching key:
    // sets the index and arms the pen. False (nothing changes) when
    // annotation is not allowed or the id is none of those.
    bool choose(int menuId);

    // Freehand (pen armed, left button).
    void beginFreehand();
    // Adds the current point; returns the segment from the last point when
    // one is to be drawn (none for the first point or a repeated one).
    std::optional<QLine> collect(QPoint current);
    // The release: 2 or more collected points become a stroke; the pen is
    // armed again. Returns whether a stroke was made.
    bool finishFreehand();
    const std::vector<QPoint>& collected() const { return m_collected; }

    // Arrows (right button). A press with the pen armed and annotation
    // allowed starts one (both points at the press) and returns true.
    bool pressRight(QPoint point);
    // A move while drawing with the left button up; true when it changed.
    bool moveArrow(QPoint point);
    // The release; true when the pen was drawing (the arrow ends there).
    bool releaseRight(QPoint point);

    // Esc: drops the stroke being drawn (the collected points with the left
    // button down, the last stroke with the right button down) and arms the
    // pen; an armed pen is switched off. Returns true when something changed.
    bool escape(bool leftDown, bool rightDown);

    // Each returns whether something changed (nothing when annotation is not
    // allowed).
    bool undo();
    bool redo();
    bool deleteAll();

    const std::vector<CaptureStroke>& strokes() const { return m_strokes; }
    const std::vector<CaptureStroke>& undone() const { return m_undone; }
    bool hasStrokes() const { return !m_strokes.empty(); }
    bool canRedo() const { return !m_undone.empty(); }

    // A new stroke of `count` points at the origin with the current indexes.
    CaptureStroke& addStroke(int count);

private:
    std::vector<CaptureStroke> m_strokes;
    std::vector<CaptureStroke> m_undone;
    std::vector<QPoint> m_collected;
    int m_pen = PenOff;
    int m_colour = 0;
    int m_width = 2;
    int m_caller = 0;
};

// Draws the strokes in order, anti-aliased, each point shifted by offset:
// freehand lines with round joins; arrows with a round start and the head.
void DrawAnnotations(QPainter& painter, const std::vector<CaptureStroke>& strokes, QPoint offset);
// One stroke.
void DrawStroke(QPainter& painter, const CaptureStroke& stroke, QPoint offset);

}  // namespace toliva
