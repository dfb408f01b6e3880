// Per-type measuring with a measurer of fixed boxes: every character box is
// 0.6 em by 1.2 em with ink 0.4 em wide from 0.1 em; "M" has ink 0.8 em wide.
#include "EqLayoutTestSupport.h"

#include "model/draw/GlyphOutline.h"
#include "model/draw/SymbolLibrary.h"
#include "model/layout/EqSpacing.h"
#include "model/layout/ExtArrowForm.h"
#include "model/shapes/ShapeObject.h"
#include "model/tree/CalcFormat.h"
#include "model/tree/EqElement.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace toliva {
namespace {

using test::FixedBoxLayoutTest;

// Each test builds on the fixture's line and measures through the fixed-box measurer, so every
// expected size is a multiple of S().
class EqMeasureTest : public FixedBoxLayoutTest {
protected:
    // Width and height of one script character (0.56 of the size, drawn 1.12 wide).
    float scriptCharWidth() const { return 0.4f * S() * spacing(SpacingScriptScale) * spacing(SpacingScriptWiden); }
    // Box height 1.2 em at script scale; unlike the width it takes no widening.
    float scriptCharHeight() const { return 1.2f * S() * spacing(SpacingScriptScale); }
    // Ink width of "M" at the current size, the unit that the em-of-M spaces are measured in.
    float W() const { return test::FixedBoxMeasurer::kMInkWidth * S(); }
};

// Absolute tolerance for the EXPECT_NEAR checks, except the few that pass their own 1e-3.
constexpr float kTol = 1e-4f;

TEST_F(EqMeasureTest, FixedSpacesInEmOfM) {
    // Pairs of space type and expected width in em of M; type 96 is negative, so a space can pull
    // its neighbours closer. For type 102, one em of M comes to 0.8 S.
    const std::pair<int32_t, float> cases[] = {{96, -1.0f / 6}, {97, 1.0f / 18},  {98, 1.0f / 6},
                                               {99, 1 / 4.5f},  {100, 5.0f / 18}, {101, 1.0f / 3},
                                               {102, 1},        {103, 2},         {105, 0.5f}};
    for (auto [type, em] : cases) {
        SCOPED_TRACE(type);
        // Each pass appends one more space to the shared line; the checks read only the newly
        // added element.
        EqElement* sp = b.add(line, type);
        layout();
        EXPECT_NEAR(sp->width, em * W(), kTol);
        // Every space takes half the 1.2 em box height as its ascent, whatever its width.
        EXPECT_NEAR(sp->ascent, 0.6f * S(), kTol);
    }
}

TEST_F(EqMeasureTest, CustomSpacesByUnit) {
    struct Case {
        uint16_t unit;
        float amount;
        float scale;
        float width;
    };
    const float s = S();
    // 2 cm giving 56.6 means 28.3 per cm, and 1 inch giving 72 puts absolute widths at 72 per
    // inch. Mu, ex, percent and em follow S() instead.
    const Case cases[] = {
        {8, 2, 1, 56.6f},      // 2 cm at the built-in style
        {7, 10, 1, 28.3f},     // mm
        {6, 1, 1, 72},         // inch
        {3, 1, 1, 12},         // pica
        {4, 5, 2, 10},         // points grow with the scale
        {5, 5, 1, 5},          //
        {1, 18, 1, 0.8f * s},  // mu: 1/18 em of M
        {2, 2, 1, s},          // ex: half the size
        {9, 50, 1, 0.5f * s},  // percent of the size
        {0, 2, 1, 1.6f * s},   // em of M
        {12, 1, 1, 0.8f * s},  // unknown units count as em
        {0x38, 2, 1, 56.6f},   // only the low four bits name the unit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        EqElement* sp = b.add(line, EqTypeSpaceCustom, 0, c.unit);
        // The amount is set after creation; the unit travels as the fourth add() argument. For mu,
        // 18 units give 0.8 s, so one mu is 1/18 of the em of M.
        SetSpaceAmount(sp, c.amount);
        // Only the unit 4 case passes scale 2, doubling 5 to 10; the other absolute units are
        // checked at scale 1.
        layout(line, c.scale);
        EXPECT_NEAR(sp->width, c.width, kTol);
    }
}

// Character boxes by the neighbours: alone or not, tight or not.
TEST_F(EqMeasureTest, CharacterWidthsByNeighbours) {
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, char16_t>> chars;
        int32_t tail;  // structure appended after the characters, or 0
        int at;
        float width;    // em
        float xOffset;  // em
    };
    // The gap enters the expected widths in em and is multiplied by S() along with the rest.
    const float gap = spacing(SpacingElementGap);
    const Case cases[] = {
        {"alone", {{2, u'a'}}, 0, 0, 0.4f, 0},
        {"before a letter", {{2, u'a'}, {2, u'b'}}, 0, 0, 0.32f + gap, 0.04f - gap / 2},
        {"between letters, last", {{2, u'a'}, {2, u'b'}}, 0, 1, 0.24f, 0},
        {"before a prime", {{2, u'x'}, {1, 0x2032}}, 0, 0, 0.4f, 0},
        {"after a letter, before a prime", {{2, u'a'}, {2, u'b'}, {1, 0x2032}}, 0, 1, 0.35f, 0},
        {"before a superscript", {{2, u'x'}}, 173, 0, 0.4f, 0},
        {"slash", {{2, u'a'}, {1, u'/'}, {2, u'b'}}, 0, 1, 0.4f, 0},
        {"before a reversed prime",
         {{2, u'a'}, {2, u'x'}, {1, 0x2035}},
         0,
         1,
         0.32f + gap + spacing(SpacingItalicToUprightKern),
         0.04f - (gap + spacing(SpacingItalicToUprightKern)) / 2},
        {"sans-serif", {{16, u'a'}}, 0, 0, 0.6f * 0.55f + gap, 0},
        {"asterisk", {{1, u'*'}}, 0, 0, 0.49f, 0.02f},
        {"low line", {{1, u'_'}}, 0, 0, 0.15f, 0},
        {"comma before a fraction", {{1, u','}}, 128, 0, 0.5f, -0.05f},
        {"letter before a fraction", {{2, u'a'}}, 128, 0, 0.52f, -0.04f},
        {"CJK", {{1, 0x4E2D}}, 0, 0, 0.24f, 0},
    };
    // Every case gets its own model and line, so characters of earlier cases cannot become
    // neighbours.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EqModel model(test::builtInStyle());
        EqBuilder mb(&model);
        EqElement* l = mb.line();
        std::vector<EqElement*> made;
        for (auto [type, ch] : c.chars) made.push_back(mb.text(l, std::u16string(1, ch), type));
        // A tail of 128 is given two chains, any other tail one.
        if (c.tail) mb.add(l, c.tail, c.tail == 128 ? 2 : 1);
        // The line is laid out at scale 1 straight through LayoutElement, since it is not the
        // fixture's own line.
        LayoutElement(context, l, nullptr, 1.0f, 0);
        // Example "before a letter": 'a' alone takes its full 0.4 em ink, but followed by 'b' it
        // narrows to 0.32 em plus the gap, and its xOffset drops from 0.04 em by half the gap.
        EXPECT_NEAR(made[size_t(c.at)]->width, c.width * S(), kTol);
        EXPECT_NEAR(made[size_t(c.at)]->xOffset, c.xOffset * S(), kTol);
        // Neighbours change only width and offset; the ascent stays at half the box.
        EXPECT_NEAR(made[size_t(c.at)]->ascent, 0.6f * S(), kTol);
    }
}

TEST_F(EqMeasureTest, CharacterSizeAndMargin) {
    EqElement* a = b.text(line, u"a", EqTypeCharItalic);
    EqElement* cjk = b.text(line, u"\u4E2D");
    // Margin 0.1 trims the vertical extents, and CJK scale 1.5 enlarges only the CJK character.
    eq.fontMetrics[MetricMargin] = 0.1f;
    eq.settings.spacing[SpacingCJKScale] = 1.5f;
    layout(line, 2.0f);
    // At scale 2 the italic letter is 2 S, while the CJK character multiplies in its own 1.5 to
    // reach 3 S.
    EXPECT_FLOAT_EQ(a->fontSize, 2 * S());
    EXPECT_FLOAT_EQ(cjk->fontSize, 3 * S());
    EXPECT_NEAR(a->ascent, 0.6f * 2 * S() - 0.1f * 2 * S(), kTol);
    // The margin is taken at the scaled size 2 S for both characters, not at the CJK 3 S: 0.6·3 −
    // 0.1·2 = 1.6 S.
    EXPECT_NEAR(cjk->descent, 0.6f * 3 * S() - 0.1f * 2 * S(), kTol);
    // After measuring, the second character code is expected to equal the first.
    EXPECT_EQ(a->ch2, a->ch);
}

TEST_F(EqMeasureTest, FractionBox) {
    EqElement* f = b.add(line, EqTypeFraction, 2);
    b.text(EqBuilder::arg(f, 0), u"a");
    b.text(EqBuilder::arg(f, 1), u"b");
    layout();
    // Parts 1.2 high, axis 0.05: 1.25, less 0.025 above 1.125.
    EXPECT_NEAR(f->ascent, 1.225f * S(), kTol);
    EXPECT_NEAR(f->descent, 1.225f * S(), kTol);
    // The fraction is inset by 0.05 S, and its width is the wider part's 0.4 em ink plus the
    // style's extra width.
    EXPECT_NEAR(f->xOffset, 0.05f * S(), kTol);
    EXPECT_NEAR(f->width, (0.4f + spacing(SpacingFractionExtraWidth)) * S(), kTol);

    // Neighbours on both sides add their side space.
    b.text(line, u"c", EqTypeCharItalic);
    // g sits between 'c' and the 1042 element, so both of its sides grow; f, now followed by 'c',
    // grows on its right only.
    EqElement* g = b.add(line, EqTypeFraction, 2);
    b.add(line, 1042);
    layout();
    // Each side adds half the overhang plus one element gap.
    const float side = spacing(SpacingFractionOverhang) / 2 + spacing(SpacingElementGap);
    EXPECT_NEAR(g->width, (0.4f + spacing(SpacingFractionExtraWidth) + 2 * side) * S(), kTol);
    EXPECT_NEAR(f->width, (0.4f + spacing(SpacingFractionExtraWidth) + side) * S(), kTol);
}

TEST_F(EqMeasureTest, NestedFractionsScaleByPointEightDownToTheMinimum) {
    // Each new fraction goes into the numerator of the previous one, with an "x" in its
    // denominator, eight levels deep.
    EqElement* chain = line;
    std::vector<EqElement*> chars;
    for (int depth = 0; depth < 8; ++depth) {
        EqElement* f = b.add(chain, EqTypeFraction, 2);
        chars.push_back(b.text(EqBuilder::arg(f, 1), u"x"));
        chain = EqBuilder::arg(f, 0);
    }
    layout();
    float expected = 1.0f;
    for (size_t i = 0; i < chars.size(); ++i) {
        SCOPED_TRACE(i);
        // Depth i expects S times SpacingNestedFractionScale to the i-th power, but never less
        // than eq.minScale times S; depth 0 is the full size.
        EXPECT_NEAR(chars[i]->fontSize, std::max(expected, eq.minScale) * S(), kTol);
        expected *= spacing(SpacingNestedFractionScale);
    }
}

TEST_F(EqMeasureTest, SmallFractionPartsAtScriptSize) {
    EqElement* f = b.add(line, EqTypeSmallFraction, 2);
    EqElement* x = b.text(EqBuilder::arg(f, 0), u"x");
    layout();
    EXPECT_NEAR(x->fontSize, spacing(SpacingScriptScale) * S(), kTol);
    EXPECT_NEAR(x->width, scriptCharWidth(), kTol);
    // The inset is half of the bar gap plus 0.1, in units of S.
    EXPECT_NEAR(f->xOffset, (spacing(SpacingFractionBarGap) + 0.1f) * S() / 2, kTol);
}

TEST_F(EqMeasureTest, StacksNarrowBesideStacks) {
    // Builds a two-chain structure of the given type, with 'a' and 'b' as its parts.
    auto stack = [&](int32_t type) {
        EqElement* s = b.add(line, type, 2);
        b.text(EqBuilder::arg(s, 0), u"a");
        b.text(EqBuilder::arg(s, 1), u"b");
        return s;
    };
    EqElement* s1 = stack(133);
    layout();
    EXPECT_NEAR(s1->width, 0.4f * S(), kTol);
    // Type 133 alone has ascent 1.8 S, one half box plus one full 1.2 box, over a 0.6 S descent.
    EXPECT_NEAR(s1->ascent, 1.8f * S(), kTol);
    EXPECT_NEAR(s1->descent, 0.6f * S(), kTol);
    EqElement* s2 = stack(134);
    EqElement* s3 = stack(133);
    // Each stack neighbour takes 0.048 S from a stack's width: s1 and s3 have one neighbour, s2
    // between them has two.
    layout();
    EXPECT_NEAR(s1->width, (0.4f - 0.048f) * S(), kTol);
    EXPECT_NEAR(s2->width, (0.4f - 2 * 0.048f) * S(), kTol);
    // Type 134 mirrors 133 vertically: 0.6 S up and 1.8 S down.
    EXPECT_NEAR(s2->ascent, 0.6f * S(), kTol);
    EXPECT_NEAR(s2->descent, 1.8f * S(), kTol);
    EXPECT_NEAR(s3->width, (0.4f - 0.048f) * S(), kTol);
}

TEST_F(EqMeasureTest, FrameMarks) {
    EqElement* circle = b.add(line, 598, 1);
    b.text(EqBuilder::arg(circle, 0), u"a");
    EqElement* over = b.add(line, 590, 1);
    b.text(EqBuilder::arg(over, 0), u"a");
    EqElement* square = b.add(line, 595, 1);
    b.text(EqBuilder::arg(square, 0), u"a");
    layout();
    EXPECT_NEAR(circle->width, 1.7f * S(), kTol);  // a short chain: 1.2 S + 0.5 S
    EXPECT_NEAR(circle->ascent, 0.85f * S(), kTol);
    EXPECT_NEAR(circle->descent, 0.85f * S(), kTol);
    // Type 590 adds 1.236 S to the ink width and 0.25 S to the ascent; 595 adds 0.1 S below.
    EXPECT_NEAR(over->width, (0.4f + 1.236f) * S(), kTol);
    EXPECT_NEAR(over->ascent, (0.6f + 0.25f) * S(), kTol);
    EXPECT_NEAR(square->descent, (0.6f + 0.1f) * S(), kTol);

    // A tall content sets the circle by its height.
    EqElement* f = b.add(EqBuilder::arg(circle, 0), EqTypeFraction, 2);
    b.text(EqBuilder::arg(f, 0), u"1");
    b.text(EqBuilder::arg(f, 1), u"2");
    layout();
    // The fraction's 1.225 S ascent and equal descent set the circle: its full height of 2.45 S
    // plus the same 0.5 S makes 2.95 S.
    EXPECT_NEAR(circle->width, 2 * 1.225f * S() + 0.5f * S(), kTol);
}

TEST_F(EqMeasureTest, RadicalBox) {
    EqElement* r = b.add(line, EqTypeSqrt, 1);
    b.text(EqBuilder::arg(r, 0), u"x");
    layout();
    const float rule = spacing(SpacingRuleThickness);
    // The ascent stacks the top gap, the half box and one rule; the descent is the half box plus
    // one rule.
    EXPECT_NEAR(r->ascent, (spacing(SpacingRadicalTopGap) + 0.6f + rule) * S(), kTol);
    EXPECT_NEAR(r->descent, (rule + 0.6f) * S(), kTol);
    // Alone, the radical's offset is a fixed 0.0618 S, and the same amount is added to its width.
    EXPECT_NEAR(r->xOffset, 0.0618f * S(), kTol);
    EXPECT_NEAR(r->width,
                (rule + spacing(SpacingRadicalSignWidth) + 2 * spacing(SpacingRadicalHook) + 0.4f + 0.0618f) * S(),
                kTol);

    // Before a character the offset follows the radical's proportions.
    b.text(line, u"y", EqTypeCharItalic);
    layout();
    // With a character after it, the offset depends on the radical's own box: if ascent and
    // descent were equal, x would be 0.1 − 0.05 = 0.05.
    const float x = 0.1f - 0.1f * r->ascent / (r->ascent + r->descent);
    EXPECT_NEAR(r->xOffset, x * S(), kTol);
    const float sign = rule + spacing(SpacingRadicalSignWidth) + 2 * spacing(SpacingRadicalHook);
    // The sign part is unchanged; the following character adds half a gap and 0.15 of room.
    EXPECT_NEAR(r->width, (sign + 0.4f + x + spacing(SpacingElementGap) / 2 + 0.15f) * S(), kTol);
}

TEST_F(EqMeasureTest, SmallGroup) {
    EqElement* g = b.add(line, EqTypeSmall, 1);
    EqElement* x = b.text(EqBuilder::arg(g, 0), u"x");
    layout();
    // Everything in the group, padding included, is measured at SmallGroupScale times S.
    const float S2 = spacing(SpacingSmallGroupScale) * S();
    EXPECT_NEAR(x->fontSize, S2, kTol);
    // 0.15 of room is added to the 0.4 ink width, and half of it goes before the content as the
    // xOffset.
    EXPECT_NEAR(g->width, 0.4f * S2 + 0.15f * S2, kTol);
    EXPECT_NEAR(g->xOffset, 0.075f * S2, kTol);
}

TEST_F(EqMeasureTest, SuperscriptAndSubscript) {
    b.text(line, u"x", EqTypeCharItalic);
    EqElement* sup = b.add(line, 173, 1);
    EqElement* two = b.text(EqBuilder::arg(sup, 0), u"2");
    layout();
    EXPECT_NEAR(two->fontSize, spacing(SpacingScriptScale) * S(), kTol);
    // The ascent is the rise plus the script's box height, but at least half the base size, 0.5 S.
    EXPECT_NEAR(sup->ascent, std::max(0.5f * S(), spacing(SpacingSuperscriptRise) * S() + scriptCharHeight()), kTol);
    EXPECT_NEAR(sup->descent, 0.5f * S(), kTol);
    // The width adds the gap and half the italic script kern to the script's own ink.
    EXPECT_NEAR(sup->width,
                (spacing(SpacingSuperscriptGap) + 0.5f * spacing(SpacingItalicScriptKern)) * S() + scriptCharWidth(),
                kTol);
    EXPECT_NEAR(sup->xOffset, 0, kTol);

    EqModel m2(test::builtInStyle());
    // A fresh model keeps the first line's elements away from this base and subscript.
    test::allowMinimumScale(m2);
    EqBuilder b2(&m2);
    EqElement* l2 = b2.line();
    b2.text(l2, u"T", EqTypeCharItalic);
    EqElement* sub = b2.add(l2, 174, 1);
    b2.text(EqBuilder::arg(sub, 0), u"i");
    LayoutElement(context, l2, nullptr, 1.0f, 0);
    // After the italic "T" the subscript is pulled back 0.12 S: the offset turns negative, and the
    // width loses the same amount along with half the italic kern.
    const float kern = 0.12f * S();
    EXPECT_NEAR(sub->xOffset, -kern, kTol);
    EXPECT_NEAR(
        sub->width,
        (spacing(SpacingSubscriptGap) - 0.5f * spacing(SpacingItalicScriptKern)) * S() + scriptCharWidth() - kern,
        kTol);
    // The descent mirrors the superscript's ascent: drop plus box height, at least 0.5 S.
    EXPECT_NEAR(sub->descent, std::max(0.5f * S(), spacing(SpacingSubscriptDrop) * S() + scriptCharHeight()), kTol);
}

// A subscript takes its extent from the element before it: half the size
// beside a character; 0.05 S inside any other element's box, but reaching
// 0.05 S below a bracket. It starts 0.1 S right of a bar and 0.1 S back under
// a prime or a superscript.
TEST_F(EqMeasureTest, SubscriptFollowsTheElementBeforeIt) {
    struct Case {
        const char* name;
        // addBase builds the element the subscript follows; character and bracket choose which
        // extent rule the expected values use.
        void (*addBase)(EqBuilder& b, EqElement* line);
        bool character;
        bool bracket;
        float xOffset;  // in units of the size
    };
    const Case cases[] = {
        {"letter", [](EqBuilder& b, EqElement* l) { b.text(l, u"x"); }, true, false, 0},
        {"bar", [](EqBuilder& b, EqElement* l) { b.text(l, u"|"); }, true, false, 0.1f},
        {"prime", [](EqBuilder& b, EqElement* l) { b.text(l, u"\u2032"); }, true, false, -0.1f},
        {"superscript",
         [](EqBuilder& b, EqElement* l) {
             b.text(l, u"x");
             b.text(EqBuilder::arg(b.add(l, EqTypeSuperscript, 1), 0), u"2");
         },
         false, false, -0.1f},
        {"bracket", [](EqBuilder& b, EqElement* l) { b.text(EqBuilder::arg(b.add(l, 337, 1), 0), u"x"); }, false, true,
         0},
        {"fraction",
         [](EqBuilder& b, EqElement* l) {
             EqElement* f = b.add(l, 128, 2);
             b.text(EqBuilder::arg(f, 0), u"1");
             b.text(EqBuilder::arg(f, 1), u"2");
         },
         false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EqModel m(test::builtInStyle());
        test::allowMinimumScale(m);
        EqBuilder mb(&m);
        EqElement* l = mb.line();
        c.addBase(mb, l);
        EqElement* sub = mb.add(l, EqTypeSubscript, 1);
        mb.text(EqBuilder::arg(sub, 0), u"i");
        LayoutElement(context, l, nullptr, 1.0f, 0);
        // The expected extents come from the base as measured in this same layout, read back
        // through prev.
        const EqElement* p = sub->prev;
        // Example: after the bracket the descent is the base's descent plus 0.05 S; after the
        // fraction it is 0.05 S less, inside the base's box.
        const float ascent = c.character ? 0.5f * S() : p->ascent - 0.05f * S();
        const float descent = c.character ? 0.5f * S() : p->descent + (c.bracket ? 0.05f : -0.05f) * S();
        EXPECT_NEAR(sub->xOffset, c.xOffset * S(), kTol);
        EXPECT_NEAR(sub->ascent, ascent, kTol);
        // In every case the subscript's own drop plus box height is a lower bound on the descent.
        EXPECT_NEAR(sub->descent, std::max(descent, spacing(SpacingSubscriptDrop) * S() + scriptCharHeight()), kTol);
    }
}

TEST_F(EqMeasureTest, OverAndUnderScripts) {
    // Two chains: an italic 'x' in chain 0 and 'a' in chain 1.
    EqElement* over = b.add(line, 177, 2);
    b.text(EqBuilder::arg(over, 0), u"x", EqTypeCharItalic);
    b.text(EqBuilder::arg(over, 1), u"a");
    layout();
    // The ascent adds a script-size box above the half box; alone, the width is only the 0.4 ink.
    EXPECT_NEAR(over->ascent, scriptCharHeight() + 0.6f * S(), kTol);
    EXPECT_NEAR(over->descent, 0.6f * S(), kTol);
    EXPECT_NEAR(over->width, 0.4f * S(), kTol);

    EqElement* lim = b.add(line, 180, 2);
    b.text(EqBuilder::arg(lim, 0), u"x", EqTypeCharItalic);
    b.text(EqBuilder::arg(lim, 1), u"a");
    layout();
    // Layout is expected to set ch to 1 on this type.
    EXPECT_EQ(lim->ch, 1);
    // The descent reaches a script box below the half box, less 0.1 S.
    EXPECT_NEAR(lim->descent, 0.6f * S() + scriptCharHeight() - 0.1f * S(), kTol);
    // Neighbours on both sides: side room on each, offsets cancel.
    const float g = (spacing(SpacingElementGap) + 0.1f) * S();
    // Each of the pair widens by g, with opposite offsets: −g for the first element and +g for the
    // second.
    EXPECT_NEAR(over->width, 0.4f * S() + g, kTol);
    EXPECT_NEAR(over->xOffset, -g, kTol);
    EXPECT_NEAR(lim->width, 0.4f * S() + g, kTol);
    EXPECT_NEAR(lim->xOffset, g, kTol);
}

// A pre-script takes its height from the element after it, which is
// measured after it: the first layout already sees the final box.
TEST_F(EqMeasureTest, PreScriptSeesTheBoxAfterIt) {
    EqElement* pre = b.add(line, 189, 1);
    b.text(EqBuilder::arg(pre, 0), u"a");
    EqElement* f = b.add(line, EqTypeFraction, 2);
    b.text(EqBuilder::arg(f, 0), u"1");
    b.text(EqBuilder::arg(f, 1), u"2");
    layout();
    // The pre-script sits 0.05 S inside the fraction's box at both ends.
    EXPECT_NEAR(pre->ascent, f->ascent - 0.05f * S(), kTol);
    EXPECT_NEAR(pre->descent, f->descent - 0.05f * S(), kTol);
    const float ascent = pre->ascent;
    // A second layout must reproduce the same ascent, so the first one did not use a box left over
    // from an earlier state.
    layout();
    EXPECT_FLOAT_EQ(pre->ascent, ascent);
}

TEST_F(EqMeasureTest, ArrowSymbols) {
    EqElement* a1 = b.add(line, 506);
    layout();
    // Type 506 alone is S wide, reaching 0.2 S above and 0.25 S below the baseline.
    EXPECT_NEAR(a1->width, S(), kTol);
    EXPECT_NEAR(a1->ascent, 0.2f * S(), kTol);
    EXPECT_NEAR(a1->descent, 0.25f * S(), kTol);
    EqElement* a2 = b.add(line, 546);
    EqElement* a3 = b.add(line, 547);
    b.text(line, u"x");
    layout();
    // With a neighbour after it, 506 gains 0.15 S.
    EXPECT_NEAR(a1->width, 1.15f * S(), kTol);
    EXPECT_NEAR(a2->width, 0.9f * S() + 0.15f * S(), kTol);  // no gap towards 547
    EXPECT_NEAR(a3->width, 0.9f * S() + 0.15f * S(), kTol);
    // Width factors for three further types are checked directly, without layout.
    EXPECT_FLOAT_EQ(ArrowWidthFactor(524), 1.4f);
    EXPECT_FLOAT_EQ(ArrowWidthFactor(541), 1.2f);
    EXPECT_FLOAT_EQ(ArrowWidthFactor(508), 0.5f);
}

TEST_F(EqMeasureTest, ExtensibleArrowFormsByChains) {
    struct Case {
        int32_t type;
        int chains;
        ExtArrowTextForm form;
        int over;   // chain index, -1 none
        int under;  // chain index, -1 none
    };
    const Case cases[] = {
        {553, 1, ExtArrowTextForm::Over, 0, -1},     {553, 0, ExtArrowTextForm::Over, -1, -1},
        {564, 2, ExtArrowTextForm::OverUnder, 0, 1}, {574, 1, ExtArrowTextForm::OverUnder, 0, -1},
        {624, 1, ExtArrowTextForm::Over, 0, -1},     {634, 1, ExtArrowTextForm::Under, -1, 0},
        {639, 1, ExtArrowTextForm::Under, -1, 0},    {640, 1, ExtArrowTextForm::Over, 0, -1},
        {634, 2, ExtArrowTextForm::OverUnder, 0, 1}, {624, 3, ExtArrowTextForm::OverUnder, 0, 2},
        {643, 0, ExtArrowTextForm::Over, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.chains));
        EqElement* a = b.add(line, c.type, c.chains);
        // The form and the over/under chains are read from the element as built, before any
        // layout.
        const ExtArrowTexts t = ExtArrowTextChains(a);
        EXPECT_EQ(t.form, c.form);
        // An index of −1 expects a null chain; with 624 and three chains, chain 0 is over and
        // chain 2 under, so chain 1 is neither.
        EXPECT_EQ(t.over, c.over < 0 ? nullptr : a->children[size_t(c.over)]);
        EXPECT_EQ(t.under, c.under < 0 ? nullptr : a->children[size_t(c.under)]);
    }
}

TEST_F(EqMeasureTest, ExtensibleArrowBoxes) {
    // The room for the arrow beyond its text: two accent gaps plus 0.2 S.
    const float h = (2 * spacing(SpacingAccentGap) + 0.2f) * S();
    EqElement* over = b.add(line, 553, 1);
    b.text(EqBuilder::arg(over, 0), u"a");
    layout();
    EXPECT_NEAR(over->ascent, h + scriptCharHeight(), kTol);
    EXPECT_NEAR(over->descent, 0.25f * S(), kTol);
    // Type 553 comes out 0.78 S wider than its script-size text.
    EXPECT_NEAR(over->width, 0.78f * S() + scriptCharWidth(), kTol);

    // A separate model, so the under arrow has no neighbour from the first line.
    EqModel m2(test::builtInStyle());
    test::allowMinimumScale(m2);
    EqBuilder b2(&m2);
    EqElement* l2 = b2.line();
    EqElement* under = b2.add(l2, 634, 1);
    b2.text(EqBuilder::arg(under, 0), u"a");
    LayoutElement(context, l2, nullptr, 1.0f, 0);
    // Type 634 mirrors 553: the text room goes below, leaving 0.25 S above.
    EXPECT_NEAR(under->ascent, 0.25f * S(), kTol);
    EXPECT_NEAR(under->descent, h + scriptCharHeight(), kTol);
    EXPECT_NEAR(under->width, 1.2f * S(), kTol);  // the outline arrows' least width
}

// A damaged stream may leave a structure with fewer chains than its type
// has: a missing chain measures as empty.
TEST_F(EqMeasureTest, MissingChainsMeasureAsEmpty) {
    // Types that are checked for finite boxes when built with too few chains.
    const int32_t types[] = {64,  128, 129, 130, 131, 132, 133, 135, 136, 137, 173, 174, 175, 176, 177, 178, 179,
                             180, 181, 182, 189, 190, 191, 208, 224, 240, 256, 553, 564, 590, 598, 624, 634, 1536};
    // Each type is built with 0, 1 and 2 chains in turn, between two italic letters, so it has
    // neighbours on both sides.
    for (int chains = 0; chains <= 2; ++chains) {
        for (int32_t type : types) {
            SCOPED_TRACE(std::to_string(type) + "/" + std::to_string(chains));
            EqModel model(test::builtInStyle());
            EqBuilder mb(&model);
            EqElement* l = mb.line();
            mb.text(l, u"a", EqTypeCharItalic);
            EqElement* e = mb.add(l, type, chains);
            // Every chain that does exist gets an 'x', so only absent chains are empty.
            for (EqElement* c : e->children) mb.text(c, u"x");
            mb.text(l, u"b", EqTypeCharItalic);
            LayoutElement(context, l, nullptr, 1.0f, 0);
            // Only finiteness is checked: no NaN or infinity may reach the element's box or the
            // line's total.
            EXPECT_TRUE(std::isfinite(e->width));
            EXPECT_TRUE(std::isfinite(e->ascent));
            EXPECT_TRUE(std::isfinite(e->descent));
            EXPECT_TRUE(std::isfinite(l->chainWidth));
        }
    }
    // A fraction without its denominator: the denominator is empty.
    EqElement* f = b.add(line, EqTypeFraction, 1);
    b.text(EqBuilder::arg(f, 0), u"a");
    layout();
    // Without a denominator the descent is only the 0.05 S below the axis, while the ascent
    // matches a full fraction.
    EXPECT_NEAR(f->descent, 0.05f * S(), kTol);
    EXPECT_NEAR(f->ascent, 1.225f * S(), kTol);
}

TEST_F(EqMeasureTest, ArcMarkStaysOpenAfterAnEmptyBox) {
    eq.fontMetrics[MetricMargin] = 1.0f;  // characters get negative extents
    b.text(line, u"a", EqTypeCharItalic);
    EqElement* arc = b.add(line, EqTypeArcMark, 1);
    layout();
    // The 'a' before the arc has a negative ascent: 0.6 − 1.0 = −0.4 em.
    ASSERT_LT(line->next->ascent, 0.0f);
    // The arc still gets a positive 0.8 S ascent, and its shape a radius above zero.
    EXPECT_NEAR(arc->ascent, 0.8f * S(), kTol);
    EXPECT_NEAR(arc->width, 1.76f * S(), kTol);
    const ArcMarkGeometry g = ArcMarkShape(arc, S());
    EXPECT_GT(g.radius, 0.0f);
    EXPECT_LE(g.gapDegrees, 45.0f);

    // A second arc, placed after the first rather than after the emptied character, is measured
    // 1.36 S wide instead of 1.76 S.
    EqElement* again = b.add(line, EqTypeArcMark, 1);
    layout();
    EXPECT_NEAR(again->width, 1.36f * S(), kTol);
}

TEST_F(EqMeasureTest, SharedFactorsAreSafe) {
    struct Case {
        float spacing7;
        float factor;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // SpacingScriptScale to factor: 0.56 and 0.7 pass through; 0, negative, NaN and infinity fall
    // back to 0.56; 0.001 rises to 0.05 and 100 falls to 4.
    const Case cases[] = {{0.56f, 0.56f}, {0.7f, 0.7f}, {0, 0.56f},      {-1, 0.56f},
                          {nan, 0.56f},   {inf, 0.56f}, {0.001f, 0.05f}, {100, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spacing7);
        eq.settings.spacing[SpacingScriptScale] = c.spacing7;
        EXPECT_FLOAT_EQ(ScriptScaleFactor(&eq), c.factor);
        // LonePrimeFontSize stays finite for each of these settings.
        EXPECT_TRUE(std::isfinite(LonePrimeFontSize(&eq, 10)));
    }
    eq.settings.spacing[SpacingScriptScale] = 0.5f;
    // At script scale 0.5, size 10 gives 16.
    EXPECT_FLOAT_EQ(LonePrimeFontSize(&eq, 10), 16);

    EqElement* arc = b.add(line, EqTypeArcMark, 1);
    // ArcMarkShape reads the box fields directly, so no layout is needed; a zero box gives radius
    // 0 and a 45 degree gap.
    arc->ascent = arc->descent = 0;
    ArcMarkGeometry g = ArcMarkShape(arc, S());
    EXPECT_EQ(g.radius, 0.0f);
    EXPECT_EQ(g.gapDegrees, 45.0f);
    arc->ascent = arc->descent = 10;
    g = ArcMarkShape(arc, S());
    // A box 10 up and 10 down gives a radius of about 14.14, and the gap in degrees is 100 S
    // divided by the radius times pi.
    EXPECT_NEAR(g.radius, 14.14f, 1e-3);
    EXPECT_NEAR(g.gapDegrees, 100 * S() / (14.14f * std::numbers::pi_v<float>), 1e-3);
}

TEST_F(EqMeasureTest, GlyphSymbolsFromTheLibrary) {
    SymbolLibrary lib;
    // 240 outlines with character codes 1 to 240, each with m values 100, 70 and 20; the cases
    // expect a box of 0.7 em over 0.2 em from them.
    for (int i = 0; i < 240; ++i) {
        auto g = std::make_unique<GlyphOutline>();
        g->m[0] = 100;
        g->m[1] = 70;
        g->m[2] = 20;
        g->charCode = int16_t(i + 1);
        lib.glyphs.push_back(std::move(g));
    }
    context.symbols = &lib;
    struct Case {
        int32_t type;
        uint16_t ch;
        float extra;  // em
    };
    // Type 6 at code 5 adds nothing, at code 233 it adds 0.35 em; type 8 at code 5 adds 0.05 em.
    const Case cases[] = {{6, 5, 0}, {6, 233, 0.35f}, {8, 5, 0.05f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 1000 + c.ch);
        EqElement* g = b.add(line, c.type, 0, c.ch);
        layout();
        ASSERT_TRUE(g->glyph);
        // The element must hold its own copy rather than point at the library's outline.
        EXPECT_NE(g->glyph.get(), lib.glyph(c.ch));  // the element's own copy
        EXPECT_NEAR(g->width, (1.0f - 0.36f + spacing(SpacingElementGap) + c.extra) * S(), kTol);
        EXPECT_NEAR(g->ascent, 0.7f * S(), kTol);
        EXPECT_NEAR(g->descent, 0.2f * S(), kTol);
        // The glyph is deleted and unlinked after each case, so the next one has the same
        // predecessor and no extra neighbour.
        EqElement* tail = g->prev;
        DeleteEqElement(g);
        tail->next = nullptr;
    }
    // No such glyph: measured as a character.
    EqElement* missing = b.add(line, 6, 0, 500);
    layout();
    EXPECT_FALSE(missing->glyph);
    // Code 500 lies beyond the 240 glyphs, so the box is a character's 0.4 em ink.
    EXPECT_NEAR(missing->width, 0.4f * S(), kTol);
    // Type 7 keeps the outline it was given and takes none from the library.
    EqElement* user = b.add(line, 7, 0, 5);
    EXPECT_FALSE(EnsureGlyphPath(user));
}

TEST_F(EqMeasureTest, ShapeObjectsAreReplacedAtEveryLayout) {
    // Type 337 with one chain, the bracket case of the subscript test.
    EqElement* br = b.add(line, 337, 1);
    b.text(EqBuilder::arg(br, 0), u"x");
    layout();
    ASSERT_TRUE(br->shape);
    // The shape points back at its element and records the size S.
    EXPECT_EQ(br->shape->element, br);
    EXPECT_FLOAT_EQ(br->shape->size, S());
    const float w1 = br->width;
    EXPECT_GT(w1, 0.0f);
    // A wrong width is planted; the next layout at scale 2 must recompute it to twice w1 and give
    // the new shape scale 2.
    br->width = 5;
    layout(line, 2.0f);
    ASSERT_TRUE(br->shape);
    EXPECT_FLOAT_EQ(br->shape->scale, 2.0f);
    EXPECT_NEAR(br->width, 2 * w1, 1e-3);

    // A fraction type gets no shape object, while type 1042 and chem forms do.
    EXPECT_FALSE(NewShapeObject(EqTypeFraction));
    EXPECT_TRUE(NewShapeObject(1042));
    EXPECT_TRUE(NewShapeObject(EqTypeChemForm));

    // A character without accent bytes holds no shape object.
    EqElement* a = b.text(line, u"a");
    a->shape = std::make_unique<CKwEE_O>();
    layout();
    EXPECT_FALSE(a->shape);
}

TEST_F(EqMeasureTest, CalculationResultShowsItsValue) {
    b.text(line, u"a", EqTypeCharItalic);
    EqElement* r = b.add(line, EqTypeCalcResult);
    // Value 1.5e-20 with format 11; the other fields are 0.
    SetCalcResult(r, CalcResult{1.5e-20, 0, 11, 0});
    layout();
    ASSERT_EQ(r->children.size(), 1u);
    std::u16string text;
    // Skip the chain's head; the mantissa digits follow as upright characters.
    EqElement* e = r->children[0]->next;
    for (; e && e->type == EqTypeCharUpright; e = e->next) text += char16_t(e->ch);
    EXPECT_EQ(text, u"1.500000");
    ASSERT_TRUE(e);
    // Type 1045 ends the mantissa; then come '1', '0' and a 173 structure carrying the exponent.
    EXPECT_EQ(e->type, 1045);
    e = e->next;
    EXPECT_EQ(e->ch, u'1');
    EXPECT_EQ(e->next->ch, u'0');
    EqElement* sup = e->next->next;
    ASSERT_EQ(sup->type, 173);
    EqElement* exp = sup->children.at(0)->next;
    // The exponent chain opens with 1043, the element FormatCalcResult puts before negative values
    // in SpecialValuesAndSigns, then '2' and '0'.
    EXPECT_EQ(exp->type, 1043);
    EXPECT_EQ(exp->next->ch, u'2');
    EXPECT_EQ(exp->next->next->ch, u'0');
    EXPECT_EQ(exp->next->next->next, nullptr);

    EqElement* head = r->children[0];
    // After a character the result gets 0.1 S before it, as both its xOffset and extra width.
    EXPECT_NEAR(r->width, head->chainWidth + 0.1f * S(), kTol);  // after a character
    EXPECT_NEAR(r->xOffset, 0.1f * S(), kTol);
}

TEST(CalcFormat, TextByFormatAndAngle) {
    struct Case {
        double value;
        int format;
        int angle;
        QString text;
    };
    const double pi = std::numbers::pi;
    // Angle 1 shows degrees, 2 degrees, minutes and seconds, 3 percent and 4 per mille; format 20
    // is out of range and clamped.
    const Case cases[] = {
        {0.5, 0, 0, "0.5"},                        // option 0: the style's index 9, "%g"
        {2.4, 20, 0, "2"},                         // clamped to "%.0f"
        {3.14159, 2, 0, "3.14"},                   //
        {1.5e-20, 11, 0, "1.500000E-20"},          //
        {-2.5, 0, 0, "-2.5"},                      //
        {pi / 6, 0, 1, QString::fromUtf8("30°")},  // degrees
        {1.5 * pi / 180, 0, 2, QString::fromUtf8("1°30′0″")},
        {0.25, 0, 3, "25%"},
        {0.0025, 0, 4, QString::fromUtf8("2.5‰")},
        {std::numeric_limits<double>::infinity(), 0, 0, "INF"},
        {-std::numeric_limits<double>::infinity(), 0, 0, "-INF"},
        {std::nan(""), 0, 0, "NAN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(FormatCalcResultText(c.value, c.format, c.angle, 9), c.text);
    }
}

TEST(CalcFormat, SpecialValuesAndSigns) {
    EqModel eq(test::builtInStyle());
    EqBuilder b(&eq);
    EqElement* line = b.line();
    EqElement* r = b.add(line, EqTypeCalcResult);
    // Collects the type and character of each element after the result chain's head.
    auto content = [&] {
        std::vector<std::pair<int32_t, char16_t>> v;
        for (EqElement* e = r->children.at(0)->next; e; e = e->next) v.emplace_back(e->type, char16_t(e->ch));
        return v;
    };
    using V = std::vector<std::pair<int32_t, char16_t>>;
    // +infinity yields 1042 then an infinity sign; −infinity the same sign after 1043.
    FormatCalcResult(r, 1.0 / 0.0, 0, 0);
    EXPECT_EQ(content(), (V{{1042, 0}, {1, 0x221E}}));
    FormatCalcResult(r, -1.0 / 0.0, 0, 0);
    EXPECT_EQ(content(), (V{{1043, 0}, {1, 0x221E}}));
    // Finite negatives also open with 1043, and their digits are type 1.
    FormatCalcResult(r, -2.5, 0, 0);
    EXPECT_EQ(content(), (V{{1043, 0}, {1, u'2'}, {1, u'.'}, {1, u'5'}}));
    FormatCalcResult(r, std::nan(""), 0, 0);
    // NaN writes twelve elements, and every call replaces the single chain rather than adding
    // another.
    EXPECT_EQ(content().size(), 12u);  // "Syntax Error"
    EXPECT_EQ(r->children.size(), 1u);

    // The caret inside the old chain moves to the result.
    eq.caret = FindChainEnd(r->children[0]);
    FormatCalcResult(r, 3, 0, 0);
    EXPECT_EQ(eq.caret, r);

    // Other types are left alone.
    EqElement* f = b.add(line, EqTypeFraction, 2);
    FormatCalcResult(f, 3, 0, 0);
    EXPECT_EQ(f->children.size(), 2u);
}

}  // namespace
}  // namespace toliva
