// The highlighter pen: which mouse traces become strokes, the pen's states,
// undo, redo and delete-all, the colour and width choices, the arrow head's
// geometry and what is drawn.
#include "capture/Annotation.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace toliva {
namespace {

// One row of the freehand table: the press point and moves fed to collect, and what finishFreehand
// should leave behind, namely whether a stroke is made, how many points it keeps and whether it
// counts as an arrow.
struct TraceCase {
    const char* name;
    std::vector<QPoint> trace;  // the press point, then the moves
    bool makesStroke;
    size_t points;
    bool arrow;
};

// The rows show that a repeated point adds nothing. A click, or moves back onto the press point,
// leaves no stroke. The press repeated and then (40,30) keeps two points, which is an arrow. Four
// points with one repeat keep three, which is a freehand line.
TEST(Annotation, FreehandTracesByTable) {
    const TraceCase cases[] = {
        {"a click", {{10, 10}}, false, 0, false},
        {"a click and moves to the same point", {{10, 10}, {10, 10}, {10, 10}}, false, 0, false},
        {"two distinct points make an arrow", {{10, 10}, {10, 10}, {40, 30}}, true, 2, true},
        {"three points make a freehand line", {{10, 10}, {20, 10}, {20, 10}, {30, 20}}, true, 3, false},
    };
    for (const TraceCase& c : cases) {
        AnnotationModel m;
        // Caller 0 is the program's own capture, the only caller for which the pen draws (see the
        // right-button table below).
        m.reset(0);
        // The colour and width indexes set before arming are the ones copied into the new stroke
        // (3 and 1, checked below).
        m.setIndexes(3, 1);
        m.arm();
        m.beginFreehand();
        // beginFreehand moves an armed pen to drawing. finishFreehand must bring it back to armed
        // and empty the collected points whether or not a stroke was kept.
        EXPECT_EQ(m.penState(), PenDrawing) << c.name;
        for (const QPoint& p : c.trace) m.collect(p);
        EXPECT_EQ(m.finishFreehand(), c.makesStroke) << c.name;
        EXPECT_EQ(m.penState(), PenArmed) << c.name;
        EXPECT_TRUE(m.collected().empty()) << c.name;
        ASSERT_EQ(m.strokes().size(), c.makesStroke ? 1u : 0u) << c.name;
        if (c.makesStroke) {
            EXPECT_EQ(m.strokes()[0].points.size(), c.points) << c.name;
            EXPECT_EQ(m.strokes()[0].isArrow(), c.arrow) << c.name;
            EXPECT_EQ(m.strokes()[0].colour, 3) << c.name;
            EXPECT_EQ(m.strokes()[0].width, 1) << c.name;
        }
    }
}

// collect gives a segment only when the point differs from the last one. The first point has
// nothing to join, and the repeat of (1,1) draws nothing. Only (5,7) yields the line from (1,1).
TEST(Annotation, CollectReturnsTheSegmentsToDrawLive) {
    AnnotationModel m;
    m.reset(0);
    m.arm();
    m.beginFreehand();
    EXPECT_FALSE(m.collect({1, 1}).has_value());
    EXPECT_FALSE(m.collect({1, 1}).has_value());
    const auto seg = m.collect({5, 7});
    ASSERT_TRUE(seg.has_value());
    EXPECT_EQ(*seg, QLine(QPoint(1, 1), QPoint(5, 7)));
}

// Callers 1 and 2 stand for captures asked by other programs. For them, and for caller 0 with the
// pen off, each of press, move and release returns false and no stroke appears.
TEST(Annotation, RightButtonDrawsAnArrowOnlyWithTheArmedPenOfTheProgramsOwnCapture) {
    struct {
        const char* name;
        int caller;
        bool armed;
        bool makes;
    } cases[] = {{"own capture, armed", 0, true, true},
                 {"own capture, pen off", 0, false, false},
                 {"asked by the main program", 1, true, false},
                 {"asked by the drawing product", 2, true, false}};
    for (const auto& c : cases) {
        AnnotationModel m;
        m.reset(c.caller);
        if (c.armed) m.arm();
        // The arrow enters the stroke list on the press. The move only shifts its end, so the
        // release point (70,80) replaces (50,60) as the second point.
        EXPECT_EQ(m.pressRight({10, 20}), c.makes) << c.name;
        EXPECT_EQ(m.moveArrow({50, 60}), c.makes) << c.name;
        EXPECT_EQ(m.releaseRight({70, 80}), c.makes) << c.name;
        ASSERT_EQ(m.strokes().size(), c.makes ? 1u : 0u) << c.name;
        if (c.makes) {
            EXPECT_EQ(m.strokes()[0].points, (std::vector<QPoint>{{10, 20}, {70, 80}})) << c.name;
            EXPECT_EQ(m.penState(), PenArmed) << c.name;
        }
    }
}

// With nothing yet to take back or bring back, undo and redo both return false.
TEST(Annotation, UndoRedoAndDeleteAll) {
    AnnotationModel m;
    m.reset(0);
    EXPECT_FALSE(m.undo());  // nothing to take back
    EXPECT_FALSE(m.redo());  // nothing to bring back
    // Three strokes whose first x is 0, 1 and 2. Undo moves the x=2 stroke to the redo list. The
    // new x=9 stroke leaves that list alone, so redo appends x=2 after it, giving 0, 1, 9, 2.
    for (int i = 0; i < 3; ++i) m.addStroke(2).points = {{i, 0}, {i, 100}};
    EXPECT_TRUE(m.undo());
    EXPECT_EQ(m.strokes().size(), 2u);
    EXPECT_TRUE(m.canRedo());
    m.addStroke(2).points = {{9, 0}, {9, 100}};  // a new stroke keeps the undo list
    EXPECT_TRUE(m.canRedo());
    EXPECT_TRUE(m.redo());
    ASSERT_EQ(m.strokes().size(), 4u);
    EXPECT_EQ(m.strokes().back().points[0].x(), 2);

    // Delete all, then redo brings them back in reverse, one per command.
    EXPECT_TRUE(m.deleteAll());
    EXPECT_FALSE(m.hasStrokes());
    std::vector<int> order;
    while (m.redo()) order.push_back(m.strokes().back().points[0].x());
    // After deleteAll, each redo restores the stroke that was last in the list: 2, then 9, 1, 0.
    EXPECT_EQ(order, (std::vector<int>{2, 9, 1, 0}));
}

// For caller 1, addStroke still appends directly. The commands, though, are refused: undo,
// deleteAll and choose all return false and the pen stays off.
TEST(Annotation, CommandsDoNothingForAnotherProgramsCapture) {
    AnnotationModel m;
    m.reset(1);
    m.addStroke(2).points = {{0, 0}, {50, 50}};
    EXPECT_FALSE(m.undo());
    EXPECT_FALSE(m.deleteAll());
    EXPECT_EQ(m.strokes().size(), 1u);
    // kMenuPenColour + 2 is a valid colour id (the choice table below takes up to + 4), so only
    // the caller makes choose refuse it.
    EXPECT_FALSE(m.choose(kMenuPenColour + 2));
    EXPECT_EQ(m.penState(), PenOff);
    // A new capture frees both lists.
    m.reset(0);
    EXPECT_FALSE(m.hasStrokes());
    EXPECT_FALSE(m.canRedo());
}

// Ids kMenuPenColour to + 4 set the colour and ids kMenuPenWidth to + 4 set the width. Either arms
// the pen. Any other id is refused, leaving the indexes at 0 and 2 and the pen off.
TEST(Annotation, ColourAndWidthChoicesArmThePen) {
    struct {
        int id;
        bool taken;
        int colour, width;
    } cases[] = {{kMenuPenColour, true, 0, 2},    {kMenuPenColour + 4, true, 4, 2},  {kMenuPenWidth, true, 0, 0},
                 {kMenuPenWidth + 4, true, 0, 4}, {kMenuPenColour + 5, false, 0, 2}, {kMenuPenWidth - 1, false, 0, 2},
                 {kMenuPenWidth + 5, false, 0, 2}};
    for (const auto& c : cases) {
        AnnotationModel m;
        m.reset(0);
        m.setIndexes(0, 2);
        EXPECT_EQ(m.choose(c.id), c.taken) << c.id;
        EXPECT_EQ(m.colourIndex(), c.colour) << c.id;
        EXPECT_EQ(m.widthIndex(), c.width) << c.id;
        EXPECT_EQ(m.penState(), c.taken ? PenArmed : PenOff) << c.id;
    }
    AnnotationModel m;
    // setIndexes clamps into 0 to 4: -3 becomes 0 and 9 becomes 4.
    m.setIndexes(-3, 9);
    EXPECT_EQ(m.colourIndex(), 0);
    EXPECT_EQ(m.widthIndex(), 4);
}

// The first flag of escape covers a freehand stroke under way: the collected points go and the pen
// returns to armed, so finishFreehand then has nothing to keep.
TEST(Annotation, EscapeDropsTheStrokeBeingDrawnThenDisarms) {
    AnnotationModel m;
    m.reset(0);
    m.arm();
    m.beginFreehand();
    m.collect({1, 1});
    m.collect({9, 9});
    EXPECT_TRUE(m.escape(true, false));
    EXPECT_TRUE(m.collected().empty());
    EXPECT_EQ(m.penState(), PenArmed);
    EXPECT_TRUE(m.finishFreehand() == false);

    // A right press puts the arrow into the list at once and leaves the pen drawing.
    m.pressRight({0, 0});
    EXPECT_EQ(m.strokes().size(), 1u);
    EXPECT_FALSE(m.escape(false, false));  // drawing with no button: taken, nothing changes
    EXPECT_EQ(m.penState(), PenDrawing);
    // The second flag drops the arrow being drawn and returns the pen to armed.
    EXPECT_TRUE(m.escape(false, true));
    EXPECT_TRUE(m.strokes().empty());
    EXPECT_EQ(m.penState(), PenArmed);
    // From armed, escape switches the pen off. Once it is off, escape has nothing left to do and
    // returns false.
    EXPECT_TRUE(m.escape(false, false));
    EXPECT_EQ(m.penState(), PenOff);
    EXPECT_FALSE(m.escape(false, false));
}

// One entry per choice index, 0 to kPenChoices - 1. The arrow widths grow faster than the freehand
// ones, while the head's half-width and length shrink. All the head values are in pen widths.
TEST(Annotation, PenTables) {
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 221, 0), qRgb(0, 68, 221), qRgb(255, 255, 51), qRgb(255, 0, 255)};
    const float freehand[] = {2, 4, 6, 8, 10};
    const float arrow[] = {2, 4, 8, 10, 16};
    const float half[] = {3, 2.2f, 2, 1.8f, 1.6f};
    const float length[] = {8, 8, 6, 5, 4.5f};
    for (int i = 0; i < kPenChoices; ++i) {
        EXPECT_EQ(PenColour(i), colours[i]) << i;
        EXPECT_FLOAT_EQ(FreehandPenWidth(i), freehand[i]) << i;
        EXPECT_FLOAT_EQ(ArrowPenWidth(i), arrow[i]) << i;
        EXPECT_FLOAT_EQ(ArrowHeadHalfWidth(i), half[i]) << i;
        EXPECT_FLOAT_EQ(ArrowHeadLength(i), length[i]) << i;
    }
}

TEST(Annotation, ArrowHeadGeometry) {
    // A rightward arrow of pen width 2, head length 8 and half-width 3 (in
    // pen widths) with its tip at (100, 50).
    const QPolygonF head = ArrowHeadPolygon({0, 50}, {100, 50}, 2, 8, 3);
    ASSERT_EQ(head.size(), 5);
    const QPointF expected[] = {{100, 50}, {84, 56}, {87.2, 51}, {87.2, 49}, {84, 44}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(head[i].x(), expected[i].x(), 1e-9) << i;
        EXPECT_NEAR(head[i].y(), expected[i].y(), 1e-9) << i;
    }
    // The notch is one pen width wide.
    EXPECT_NEAR(QLineF(head[2], head[3]).length(), 2.0, 1e-9);
    // The line stops 0.8 x A x 0.999 pen widths back, just inside the notch.
    const QPointF end = ArrowLineEnd({0, 50}, {100, 50}, 2, 8);
    // 100 - 0.8 x 8 x 0.999 x 2 = 87.2128, which lies just past the notch at 87.2, so the line's
    // end is hidden under the head.
    EXPECT_NEAR(end.x(), 100 - 0.8 * 8 * 0.999 * 2, 1e-9);
    EXPECT_GT(end.x(), head[2].x());
    // Upward arrow: the barbs lie below the tip.
    const QPolygonF up = ArrowHeadPolygon({10, 100}, {10, 0}, 4, 5, 1.8f);
    EXPECT_NEAR(up[1].y(), 20, 1e-5);
    EXPECT_NEAR(std::abs(up[1].x() - 10), 7.2, 1e-5);
    // With the tail equal to the tip there is no direction, so there is no head.
    EXPECT_TRUE(ArrowHeadPolygon({5, 5}, {5, 5}, 2, 8, 3).isEmpty());
}

// By these cases an arrow is drawn once it spans 7 pixels along one axis. (6,6) is about 8.5 long
// and yet is not drawn.
TEST(Annotation, ShortArrowsStayInTheListButAreNotDrawn) {
    struct {
        QPoint a, b;
        bool drawn;
    } cases[] = {{{0, 0}, {6, 6}, false}, {{0, 0}, {-6, 3}, false}, {{0, 0}, {7, 0}, true}, {{0, 0}, {0, -7}, true}};
    for (const auto& c : cases) {
        CaptureStroke s;
        s.points = {c.a, c.b};
        EXPECT_EQ(ArrowIsDrawn(s), c.drawn) << c.b.x() << "," << c.b.y();
    }
    CaptureStroke line;
    line.points = {{0, 0}, {1, 1}, {2, 2}};
    // A three-point stroke is never drawn as an arrow.
    EXPECT_FALSE(ArrowIsDrawn(line));
}

TEST(Annotation, DrawsStrokesShiftedByTheOffset) {
    QImage img(100, 100, QImage::Format_RGB32);
    img.fill(Qt::white);
    std::vector<CaptureStroke> strokes(2);
    strokes[0].points = {{110, 120}, {150, 120}, {190, 120}};  // freehand, red, width 10
    strokes[0].colour = 0;
    strokes[0].width = 4;
    strokes[1].points = {{110, 180}, {190, 180}};  // arrow, blue
    strokes[1].colour = 2;
    strokes[1].width = 2;
    {
        QPainter p(&img);
        DrawAnnotations(p, strokes, QPoint(-100, -100));
    }
    EXPECT_EQ(img.pixel(50, 20), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(50, 80), qRgb(0, 68, 221));
    // Row 50 lies between the two strokes, so it stays white.
    EXPECT_EQ(img.pixel(50, 50), qRgb(255, 255, 255));
    // The head (2 x 2 x 8 = 32 pixels across at its barbs, 48 long) is wider
    // than the shaft (8): 10 pixels off the axis it is filled 35 pixels
    // behind the tip, not beside the shaft further back.
    EXPECT_EQ(img.pixel(55, 70), qRgb(0, 68, 221));
    EXPECT_EQ(img.pixel(30, 70), qRgb(255, 255, 255));
}

}  // namespace
}  // namespace toliva
