// The draw dispatcher and the drawers on the recording back end: phantoms in
// editing and output, the editing marks, fraction bars beside neighbours,
// enclosure fills, colours by role, damaged trees and long chains.
#include "EqLayoutTestSupport.h"

#include "model/draw/EqDraw.h"
#include "model/layout/EqLayout.h"
#include "model/layout/EqSpacing.h"
#include "model/shapes/ShapeObject.h"
#include "model/tree/EqBuilder.h"
#include "model/tree/EqModel.h"

#include "platform/gdiplus/Graphics.h"
#include "tests/common/ModelFixtures.h"
#include "tests/common/RecordingChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace toliva;
using gp::PointF;
using gp::RecordingGraphics;
using Op = RecordingGraphics::Op;

namespace {

using test::worldPoints;

// Editing-view colour for phantoms; the phantom-kind table and the space-marker test expect their
// marks in exactly this colour.
constexpr gp::ARGB kPhantom = 0xFFE0E0E0;
// Zero alpha, so in output mode a full phantom still records a text fill that leaves no visible
// ink.
constexpr gp::ARGB kInvisible = 0x00FFFFFF;
// Baseline y passed to every draw; the checks on bar heights, box tops and line tops are measured
// from it.
constexpr float kY = 30;

// Returns pointers into g.ops, so they stay valid only while g lives and its op list is not
// changed.
std::vector<const Op*> opsOfColour(const RecordingGraphics& g, gp::ARGB colour) {
    std::vector<const Op*> out;
    for (const Op& op : g.ops)
        if (op.colour == colour) out.push_back(&op);
    return out;
}

// Each test gets a built-in-style model in editing-view state, and a builder that adds elements to
// that model.
class DrawTest : public ::testing::Test {
protected:
    // eq is declared before b, so it is built first and &eq is ready when b is constructed;
    // swapping the two fields would hand b an unbuilt model.
    DrawTest() : eq(test::builtInStyle()), b(&eq) {
        // The state of the editing view.
        eq.outputMode = 0;
        eq.markHighlight = 1;
        eq.phantomColour = kPhantom;
    }

    // Must run before draw, because drawing places elements using the widths and heights that
    // layout leaves on them.
    void layout() { LayoutLines(test::programContext(), &eq, nullptr, 1.0f, 0, false); }
    // Draws the line at x (10 unless given) on the baseline kY; tests then read the boxes the
    // drawing recorded on each element.
    void draw(gp::Graphics& g, EqElement* line, float x = 10) {
        DrawElement(test::programContext(), line, g, x, kY, nullptr, 1.0f, false);
    }
    // The output-view counterpart of the constructor: no mark highlight, and phantoms in the
    // invisible colour.
    void useOutputMode() {
        eq.outputMode = 1;
        eq.markHighlight = 0;
        eq.phantomColour = kInvisible;
    }

    EqModel eq;
    EqBuilder b;
};

// ---- phantoms

TEST_F(DrawTest, PhantomKindsDrawMarksWhileEditingAndNothingVisibleInOutput) {
    // One phantom kind in one mode, with the shapes and colour that the phantom alone is expected
    // to record.
    struct Case {
        int8_t kind;
        bool output;
        const char* drawn;  // what the phantom itself leaves
        gp::ARGB colour;    // of every op of the phantom
    };
    // Only full phantoms keep drawing text; horizontal and vertical phantoms draw three strokes
    // while editing and nothing in output, and PhantomNone draws plain black text in both modes.
    const Case cases[] = {
        {PhantomNone, false, "fill:text", 0xFF000000},
        {PhantomNone, true, "fill:text", 0xFF000000},
        {PhantomHorizontal, false, "stroke:line stroke:line stroke:line", kPhantom},
        {PhantomHorizontal, true, "", 0},
        {PhantomVertical, false, "stroke:line stroke:line stroke:line", kPhantom},
        {PhantomVertical, true, "", 0},
        {PhantomFull, false, "fill:text", kPhantom},
        {PhantomFull, true, "fill:text", kInvisible},
    };
    // Each case builds a fresh model because the phantom kind must be set before layout.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << (c.output ? " output" : " editing"));
        EqModel model(test::builtInStyle());
        EqBuilder mb(&model);
        EqElement* line = mb.line();
        EqElement* x = mb.text(line, u"x", EqTypeCharItalic);
        EqElement* after = mb.text(line, u"y", EqTypeCharItalic);
        SetPhantomKind(x, c.kind, false);
        LayoutLines(test::programContext(), &model, nullptr, 1.0f, 0, false);
        // The mode is switched after layout, so only drawing, not layout, can differ between the
        // editing and output cases.
        model.outputMode = c.output;
        model.markHighlight = !c.output;
        model.phantomColour = c.output ? kInvisible : kPhantom;

        RecordingGraphics g;
        DrawElement(test::programContext(), line, g, 10, kY, nullptr, 1.0f, false);
        // The phantom's ops come first; the last op is the neighbour's text.
        ASSERT_FALSE(g.ops.empty());
        // The neighbour y is drawn last and in black whatever its phantom neighbour does.
        EXPECT_EQ(g.ops.back().kind + ':' + g.ops.back().shape, "fill:text");
        EXPECT_EQ(g.ops.back().colour, 0xFF000000u);
        // Removing the neighbour's op leaves only the phantom's ops for the shape and colour
        // checks; in output mode the horizontal and vertical kinds leave none, so their colour 0
        // is never compared.
        g.ops.pop_back();
        EXPECT_EQ(test::recordedShapes(g), c.drawn);
        for (const Op& op : g.ops) EXPECT_EQ(op.colour, c.colour);
        // The neighbour keeps its place whatever the phantom draws.
        EXPECT_FLOAT_EQ(after->rect.x, 10 + x->width);
    }
}

// With x 10.5 and baseline 30.7: the span line runs at y trunc(30.7)=30 from trunc(10.5)+1=11 to
// trunc(30.5)-1=29, and the ticks reach t, 15% of the font size, above and below.
TEST_F(DrawTest, PhantomMarksLieOnWholePixelsWithTicksOfFifteenPercentOfTheSize) {
    EqElement* line = b.line();
    EqElement* e = b.text(line, u"x");
    e->width = 20;
    e->ascent = 6.5f;
    e->descent = 4.2f;
    // The draws below pass scale 1, so the tick length is 0.15 times the font size with no further
    // factor.
    const float t = eq.settings.fontSize * 0.15f;  // scale 1
    const float above = std::trunc(30.7f - t), below = std::trunc(30.7f + t);
    const float leftOfX = std::trunc(10.5f - t), rightOfX = std::trunc(10.5f + t);
    {
        RecordingGraphics g;
        DrawPhantomSpanMark(10.5f, 30.7f, 1.0f, e, g);
        ASSERT_EQ(g.ops.size(), 3u);
        // Narrowed by a pixel at each end: 10 -> 11, 30 -> 29.
        EXPECT_EQ(worldPoints(g.ops[0]), (std::vector<PointF>{{11, 30}, {29, 30}}));
        EXPECT_EQ(worldPoints(g.ops[1]), (std::vector<PointF>{{11, above}, {11, below}}));
        EXPECT_EQ(worldPoints(g.ops[2]), (std::vector<PointF>{{29, above}, {29, below}}));
        EXPECT_FLOAT_EQ(g.ops[0].pen.width, 1.0f);
    }
    {
        RecordingGraphics g;
        // The height mark stands at x trunc(10.5)=10, from trunc(30.7-6.5)+1=25 to
        // trunc(30.7+4.2)-1=33, with a tick across its top.
        DrawPhantomHeightMark(10.5f, 30.7f, 1.0f, e, g);
        ASSERT_EQ(g.ops.size(), 3u);
        // top = trunc(24.2) + 1, bottom = trunc(34.9) - 1
        EXPECT_EQ(worldPoints(g.ops[0]), (std::vector<PointF>{{10, 25}, {10, 33}}));
        EXPECT_EQ(worldPoints(g.ops[1]), (std::vector<PointF>{{leftOfX, 25}, {rightOfX, 25}}));
    }
}

// ---- marks

TEST_F(DrawTest, MarkedElementIsHighlightedUnderItsContentOnlyWhileMarksAreShown) {
    EqElement* line = b.line();
    EqElement* x = b.text(line, u"x", EqTypeCharItalic);
    x->mark = 1;
    layout();
    for (int shown : {1, 0}) {
        SCOPED_TRACE(shown);
        // Only the flag changes between the two passes; layout is not rerun, so the highlight
        // depends on drawing state alone.
        eq.markHighlight = uint8_t(shown);
        RecordingGraphics g;
        draw(g, line);
        if (shown) {
            EXPECT_EQ(test::recordedShapes(g), "fill:rectangle fill:text");
            EXPECT_EQ(g.ops[0].colour, kMarkHighlightColour);
            const std::vector<PointF> box = worldPoints(g.ops[0]);
            // The highlight rectangle is recorded before the text and starts at the element's left
            // edge and the top of its ascent.
            EXPECT_EQ(box.front(), (PointF{10, kY - x->ascent}));
        } else {
            EXPECT_EQ(test::recordedShapes(g), "fill:text");
        }
    }
}

TEST_F(DrawTest, MarkedTextElementIsDrawnRedOnceAndItsMarkCleared) {
    EqElement* line = b.line();
    EqElement* t = b.text(line, u"T", EqTypeCharText);
    t->mark = 1;
    layout();
    // With the highlight off, each draw records just the text fill, so ops[0] is the glyph in both
    // passes.
    eq.markHighlight = 0;
    RecordingGraphics first, second;
    draw(first, line);
    // The first draw clears the mark, so the second draw falls back to colour 3 of the table.
    EXPECT_EQ(t->mark, 0);
    draw(second, line);
    ASSERT_EQ(first.ops.size(), 1u);
    ASSERT_EQ(second.ops.size(), 1u);
    EXPECT_EQ(first.ops[0].colour, kMarkedTextColour);
    EXPECT_EQ(second.ops[0].colour, eq.settings.colours[3]);
}

TEST_F(DrawTest, EmptyArgumentsShowBoxesWhileMarksAreShown) {
    EqElement* line = b.line();
    // A fraction with a filled numerator and an empty denominator, so only the denominator gets an
    // empty-argument box.
    EqElement* frac = b.add(line, 128, 2);
    b.text(EqBuilder::arg(frac, 0), u"a");
    layout();
    EqElement* den = EqBuilder::arg(frac, 1);

    struct Case {
        uint8_t shown, secondStyle;
        gp::ARGB colour;
        float inset;  // of the box height, at top and bottom
    };
    // flag0 selects the second style: its own colour and a 15% inset instead of 10%. The last case
    // checks that no box is drawn when marks are hidden.
    for (const Case& c :
         {Case{1, 0, kEmptySlotColour, 0.1f}, Case{1, 1, kEmptySlotColourAlt, 0.15f}, Case{0, 0, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << int(c.shown) << int(c.secondStyle));
        eq.markHighlight = c.shown;
        eq.flag0 = c.secondStyle;
        RecordingGraphics g;
        draw(g, line);
        const auto boxes = opsOfColour(g, c.colour);
        if (!c.shown) {
            EXPECT_TRUE(opsOfColour(g, kEmptySlotColour).empty());
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);  // the numerator is not empty
        const std::vector<PointF> p = worldPoints(*boxes[0]);
        const gp::RectF& r = den->rect;
        // The first corner sits at the denominator's left edge, and the box is inset by inset
        // times the height; with a height of 20 and the 0.1 inset, that is 2 from the top and 2
        // from the bottom.
        EXPECT_NEAR(p[0].x, r.x, 1e-4);
        EXPECT_NEAR(p[0].y, r.y + c.inset * r.height, 1e-4);
        EXPECT_NEAR(p[2].y, r.bottom() - c.inset * r.height, 1e-4);
    }
}

TEST_F(DrawTest, SpaceMarkerIsADashedBoxWithOneDividerWhenNarrowerThanHigh) {
    EqElement* line = b.line();
    b.add(line, 98);  // a thin space
    layout();
    // The builder chains the added space right after the line head, so line->next is the space.
    EqElement* space = line->next;
    ASSERT_LT(space->width, space->ascent + space->descent);
    for (uint8_t on : {uint8_t(1), uint8_t(0)}) {
        SCOPED_TRACE(int(on));
        // flag1 switches the space marker on or off without a new layout.
        eq.flag1 = on;
        RecordingGraphics g;
        draw(g, line);
        if (!on) {
            EXPECT_TRUE(g.ops.empty());
            continue;
        }
        // Two dashed lines and a dashed frame, all in the phantom colour; the precondition above
        // ensures the space is narrower than it is high.
        EXPECT_EQ(test::recordedShapes(g), "stroke:line stroke:line stroke:rectangle");
        for (const Op& op : g.ops) {
            EXPECT_EQ(op.colour, kPhantom);
            EXPECT_EQ(op.pen.dashStyle, gp::DashStyleDash);
        }
        // The divider halves the box.
        const std::vector<PointF> divider = worldPoints(g.ops[0]);
        EXPECT_NEAR(divider[0].x, space->rect.x + space->rect.width / 2, 1e-4);
    }
}

// ---- fractions

TEST_F(DrawTest, FractionBarIsShortenedOnTheSidesThatHaveANeighbour) {
    struct Case {
        const char16_t* before;
        const char16_t* after;
        bool shortLeft, shortRight;
    };
    // The empty strings on either side of the fraction stand for no neighbour on that side.
    const Case cases[] = {
        {u"", u"", false, false},  // alone
        {u"", u"b", false, true},  // first
        {u"a", u"b", true, true},  // middle
        {u"a", u"", true, false},  // last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shortLeft << c.shortRight);
        EqModel model(test::builtInStyle());
        EqBuilder mb(&model);
        EqElement* line = mb.line();
        mb.text(line, c.before);
        EqElement* frac = mb.add(line, 128, 2);
        mb.text(EqBuilder::arg(frac, 0), u"1");
        mb.text(EqBuilder::arg(frac, 1), u"2");
        mb.text(line, c.after);
        LayoutLines(test::programContext(), &model, nullptr, 1.0f, 0, false);

        RecordingGraphics g;
        DrawElement(test::programContext(), line, g, 10, kY, nullptr, 1.0f, false);
        const float size = model.settings.fontSize;
        const float rule = model.settings.spacing[SpacingRuleThickness] * size;
        // Each neighbouring side pulls the bar end in by half the overhang plus the element gap,
        // both scaled by the font size.
        const float side =
            (model.settings.spacing[SpacingFractionOverhang] * 0.5f + model.settings.spacing[SpacingElementGap]) *
            size;
        const Op* bar = nullptr;
        // The last stroke recorded is taken as the bar.
        for (const Op& op : g.ops)
            if (op.kind == "stroke") bar = &op;
        ASSERT_NE(bar, nullptr);
        EXPECT_FLOAT_EQ(bar->pen.width, rule);
        EXPECT_EQ(bar->pen.startCap, gp::LineCapRound);
        const std::vector<PointF> p = worldPoints(*bar);
        // Round caps reach half the rule width past each end point, so both end points are pulled
        // in by rule/2 to keep the cap inside the box.
        const float left = frac->rect.x + (c.shortLeft ? side : 0) + rule / 2;
        const float right = frac->rect.right() - (c.shortRight ? side : 0) - rule / 2;
        EXPECT_NEAR(p[0].x, left, 1e-4);
        EXPECT_NEAR(p[1].x, right, 1e-4);
        // The bar lies on the baseline.
        EXPECT_FLOAT_EQ(p[0].y, kY);
        // The numerator stands centred on the bar.
        EqElement* num = EqBuilder::arg(frac, 0);
        EXPECT_NEAR(num->rect.x + num->chainWidth / 2, (left + right) / 2, 1e-3);
    }
}

TEST_F(DrawTest, NestedFractionDrawsAtTheReducedScaleNeverBelowTheMinimum) {
    EqElement* line = b.line();
    EqElement* outer = b.add(line, 128, 2);
    EqElement* inner = b.add(EqBuilder::arg(outer, 0), 128, 2);
    b.text(EqBuilder::arg(inner, 0), u"1");
    b.text(EqBuilder::arg(inner, 1), u"2");
    b.text(EqBuilder::arg(outer, 1), u"3");
    layout();
    const float size = eq.settings.fontSize, s51 = eq.settings.spacing[SpacingRuleThickness];
    struct Case {
        float minScale;
        float innerRule;
    };
    // The outer bar keeps full scale. The inner bar draws at the larger of 0.8 and minScale: 0.8
    // when minScale is 0.25, and 0.9 when it is 0.9.
    for (const Case& c : {Case{0.25f, s51 * size * 0.8f}, Case{0.9f, s51 * size * 0.9f}}) {
        // Only drawing sees the new minimum; the layout from above is kept.
        eq.minScale = c.minScale;
        RecordingGraphics g;
        draw(g, line);
        std::vector<float> widths;
        for (const Op& op : g.ops)
            if (op.kind == "stroke") widths.push_back(op.pen.width);
        ASSERT_EQ(widths.size(), 2u);
        // The outer bar comes first because a fraction draws its bar before its arguments.
        EXPECT_FLOAT_EQ(widths[0], s51 * size * std::max(1.0f, c.minScale));  // outer bar
        EXPECT_FLOAT_EQ(widths[1], c.innerRule);
    }
}

// ---- enclosures

TEST_F(DrawTest, ColourBoxesFillWithTheirColourAndHatchOverATransparentBackground) {
    struct Case {
        int type;
        const char* drawn;
        const char* fill;  // the fill's brush
    };
    // Type 249 fills solidly, 250 and 251 hatch with styles 2 and 3 over a transparent background
    // and add a frame, and 248 draws the frame alone.
    const Case cases[] = {
        {249, "fill:rectangle fill:text", "solid #FF102030"},
        {250, "fill:rectangle stroke:rectangle fill:text", "hatch 2 #FF102030 #00FFFFFF"},
        {251, "fill:rectangle stroke:rectangle fill:text", "hatch 3 #FF102030 #00FFFFFF"},
        {248, "stroke:rectangle fill:text", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EqModel model(test::builtInStyle());
        EqBuilder mb(&model);
        EqElement* line = mb.line();
        EqElement* box = mb.add(line, c.type, 1);
        mb.text(EqBuilder::arg(box, 0), u"x", EqTypeCharItalic);
        // The COLORREF 0x302010 holds red 0x10, green 0x20 and blue 0x30, which shows up as the
        // ARGB #FF102030 in the expected brushes.
        SetBoxColour(box, 0x302010);  // COLORREF
        LayoutLines(test::programContext(), &model, nullptr, 1.0f, 0, false);
        RecordingGraphics g;
        DrawElement(test::programContext(), line, g, 10, kY, nullptr, 1.0f, false);
        EXPECT_EQ(test::recordedShapes(g), c.drawn);
        if (*c.fill) {
            EXPECT_EQ(g.ops[0].brush, c.fill);
        }
        // The frame stays inside the element's box.
        for (const Op& op : g.ops) {
            if (op.shape != "rectangle") continue;
            for (PointF p : worldPoints(op)) {
                EXPECT_GE(p.x, box->rect.x);
                EXPECT_LE(p.x, box->rect.right());
            }
        }
    }
}

// ---- colours

TEST_F(DrawTest, ColoursComeFromTheTableByRoleWhenTheStyleAsksForIt) {
    EqElement* line = b.line();
    b.text(line, u"x", EqTypeCharItalic);   // role 1
    b.text(line, u"2");                     // role 4
    b.text(line, u",");                     // role 7
    b.text(line, u"B", EqTypeCharBold);     // role 2
    b.text(line, u"s");                     // role 0
    EqElement* frac = b.add(line, 128, 2);  // bar: role 7
    b.text(EqBuilder::arg(frac, 0), u"a");
    b.text(EqBuilder::arg(frac, 1), u"b");
    b.add(line, 506);                              // arrow: role 9
    b.text(line, u"T", EqTypeCharText);            // colour 3 in both modes
    // COLORREF 0x0000C0 is red 0xC0, which becomes the own colour 0xFFC00000. The expected list
    // shows it applying to every op but the text-type T.
    SetElementColour(line->next, 0x0000C0, true);  // red-ish element colour everywhere
    layout();
    const auto& colours = eq.settings.colours;
    const gp::ARGB own = 0xFFC00000;

    for (int byRole : {1, 0}) {
        SCOPED_TRACE(byRole);
        // ints[0] chooses between role colours from the table (1) and the element colour (0); the
        // layout is not redone between the two passes.
        eq.settings.ints[0] = byRole;
        RecordingGraphics g;
        draw(g, line);
        std::vector<gp::ARGB> got;
        for (const Op& op : g.ops) got.push_back(op.colour);
        // x 2 , B s | a, bar, b | arrow | T
        const std::vector<gp::ARGB> want =
            byRole ? std::vector<gp::ARGB>{colours[1], colours[4], colours[7], colours[2], colours[0],
                                           colours[7], colours[0], colours[0], colours[9], colours[3]}
                   : std::vector<gp::ARGB>{own, own, own, own, own, own, own, own, own, colours[3]};
        ASSERT_EQ(got.size(), want.size()) << test::recordedShapes(g);
        // The fraction draws its bar first, then its parts.
        for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]) << "op " << i;
    }
}

// ---- damaged trees and routing

TEST_F(DrawTest, StructuresMissingChainsDrawWhatTheyHave) {
    struct Case {
        int type;
        int chains;
    };
    // Each structure is built with fewer chains than it normally has, some with none at all.
    const Case cases[] = {{128, 1}, {128, 0}, {129, 1}, {130, 1}, {132, 1}, {131, 2}, {131, 1}, {133, 1},
                          {137, 1}, {175, 1}, {178, 2}, {178, 1}, {181, 1}, {182, 1}, {191, 1}, {177, 1},
                          {564, 1}, {240, 0}, {208, 0}, {590, 0}, {64, 0},  {1536, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " with " << c.chains);
        EqModel model(test::builtInStyle());
        EqBuilder mb(&model);
        EqElement* line = mb.line();
        EqElement* e = mb.add(line, c.type, c.chains);
        for (int i = 0; i < c.chains; ++i) mb.text(EqBuilder::arg(e, i), u"a");
        EqElement* after = mb.text(line, u"z");
        LayoutLines(test::programContext(), &model, nullptr, 1.0f, 0, false);
        // The -1 boxes mark chain heads the drawing has not reached, so any head still at -1
        // afterwards was skipped.
        for (EqElement* head : e->children) head->rect = {-1, -1, -1, -1};

        RecordingGraphics g;
        DrawElement(test::programContext(), line, g, 10, kY, nullptr, 1.0f, false);
        EXPECT_EQ(g.GetLastStatus(), gp::Ok);
        // Every chain present was drawn once, and the line went on.
        for (EqElement* head : e->children) EXPECT_NE(head->rect.x, -1);
        // The element after the damaged one is still placed by its laid-out width, and the world
        // transform is restored to identity.
        EXPECT_FLOAT_EQ(after->rect.x, 10 + e->width);
        EXPECT_TRUE(g.GetTransform().IsIdentity());
    }
}

TEST_F(DrawTest, DegenerateBoxesAndSettingsDrawOnlyFiniteShapes) {
    // An arc mark without height, a lone prime in a script while the script
    // factor is 0, a circle frame narrower than its inset and a space marker
    // without height.
    EqElement* line = b.line();
    EqElement* arc = b.add(line, 135, 1);
    b.text(EqBuilder::arg(arc, 0), u"A");
    EqElement* sup = b.add(line, 173, 1);
    b.text(EqBuilder::arg(sup, 0), u"\u2032");
    EqElement* circle = b.add(line, 598, 1);
    EqElement* space = b.add(line, 98);
    // A script factor of 0 is set before layout, while the zero heights and the narrow circle are
    // forced after it, so drawing sees boxes that layout would not give.
    eq.settings.spacing[SpacingScriptScale] = 0;
    layout();
    arc->ascent = arc->descent = 0;
    circle->width = 0.5f;
    space->ascent = space->descent = 0;
    eq.flag1 = 1;

    RecordingGraphics g;
    draw(g, line);
    EXPECT_EQ(g.GetLastStatus(), gp::Ok);
    int texts = 0;
    for (const Op& op : g.ops) {
        // Degenerate arcs and ellipses must be left out rather than drawn with non-finite points.
        EXPECT_NE(op.shape, "arc");
        EXPECT_NE(op.shape, "ellipse");
        if (op.shape == "text") ++texts;
        for (PointF p : worldPoints(op)) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << op.shape;
    }
    EXPECT_EQ(texts, 2);  // A and the prime
}

TEST_F(DrawTest, ComputedShapesWithoutTheirObjectDrawNothingAndUnlistedCodesDrawAsCharacters) {
    EqElement* line = b.line();
    EqElement* bracket = b.add(line, 336, 1);
    b.text(EqBuilder::arg(bracket, 0), u"a");
    EqElement* op = b.add(line, 1042);
    EqElement* odd = b.add(line, 150, 0, u'q');  // not a structure
    EqElement* tail = b.text(line, u"z");
    // Clearing the shape objects after layout leaves the bracket and the operator without their
    // computed shape.
    layout();
    bracket->shape.reset();
    op->shape.reset();
    RecordingGraphics g;
    draw(g, line);
    // The bracket draws nothing, not even its argument a, yet every element still advances the pen
    // by its width.
    EXPECT_EQ(test::recordedShapes(g), "fill:text fill:text");  // q and z
    EXPECT_FLOAT_EQ(odd->rect.x, 10 + bracket->width + op->width);
    EXPECT_FLOAT_EQ(tail->rect.x, odd->rect.x + odd->width);
}

TEST_F(DrawTest, LongLineIsDrawnWithoutRecursionAndEveryElementGetsItsBoxes) {
    // Far more elements than a recursion along the chain could take.
    constexpr int kCount = 300000;
    EqElement* line = b.line();
    line->chainAscent = 5;
    line->chainDescent = 2;
    EqElement* last = line;
    for (int i = 0; i < kCount; ++i) {
        last = NewChildElement(nullptr, 98, 0, last);
        last->width = 0.5f;
        last->ascent = 4;
        last->descent = 1;
    }
    // With the marker off, spaces record no ops, so the walk is checked through the boxes alone.
    eq.flag1 = 0;  // spaces draw nothing
    RecordingGraphics g;
    draw(g, line, 0);
    EXPECT_TRUE(g.ops.empty());
    // Each space is 0.5 wide from x 0, so the last of 300000 starts at 0.5 × 299999 = 149999.5,
    // and its top is kY - 4 = 26.
    EXPECT_FLOAT_EQ(last->rect.x, 0.5f * (kCount - 1));
    EXPECT_FLOAT_EQ(last->rect.y, kY - 4);
    // Every element shares the line's top and height.
    EXPECT_EQ(last->origin, (gp::RectF{last->rect.x, kY - 5, 0.5f, 7}));
}

}  // namespace
