// Operator characters: gaps, heights, the unary minus, the negated equals
// sign, drawing on the axis, the negation slash and a short table.
#include "EqLayoutTestSupport.h"

#include "model/draw/EqDraw.h"
#include "model/draw/EqOutput.h"
#include "model/draw/SymbolLibrary.h"
#include "model/layout/EqSpacing.h"
#include "model/shapes/ShapeOperator.h"
#include "model/tree/EqElement.h"
#include "platform/gdiplus/Graphics.h"
#include "tests/common/InkCheck.h"
#include "tests/common/ModelFixtures.h"

#include <QDir>
#include <QImage>

namespace toliva {
namespace {

using test::FixedBoxLayoutTest;

// Tests the operator shape against a small hand-made table: OperatorTest fills kTableSize
// OperatorDrawRecord slots, indexed by type minus kFirstOperatorType, and installs them as the
// context's symbol library. Each record gives a width factor, a height factor, a flags byte and
// line primitives in a unit box centred on 0. unit() turns a width factor into layout units and
// gap() rebuilds the expected spacing. The tests check gaps, heights, unary-minus narrowing, the
// rewriting of type 1284, axis placement, negation slashes, colour and relayout, mostly by
// comparing the endpoints of recorded strokes. The last test uses the built-in style and checks
// for ink under each operator in a picture.
constexpr int kTableSize = 60;
constexpr int kPlus = 1042, kMinus = 1043, kBlank = 1044, kEquals = 1049, kNotEqual = 1055, kTilde = 1095;
// Ten types past the end of the table, so no record exists for it.
constexpr int kBeyondTable = kFirstOperatorType + kTableSize + 10;

// A line from (x1, y1) to (x2, y2) in record units; with ends at ±0.5 it spans exactly one unit
// once scaled.
OperatorPrimitive strokeLine(float x1, float y1, float x2, float y2) {
    OperatorPrimitive p;
    p.kind = OpPrimLine;
    p.pen = 1;
    p.x = x1, p.y = y1, p.sx = x2, p.sy = y2;
    return p;
}

CKwEE_O_Operator* operatorOf(const EqElement* e) { return dynamic_cast<CKwEE_O_Operator*>(e->shape.get()); }

// A small operator table installed as the layout's library.
class OperatorTest : public FixedBoxLayoutTest {
protected:
    OperatorTest() {
        library.operatorCount = kTableSize;
        // Slots not set below stay default-constructed.
        library.operators = std::make_unique<OperatorDrawRecord[]>(kTableSize);
        auto set = [&](int type, float wf, float hf, uint8_t flags, std::initializer_list<OperatorPrimitive> prims) {
            // The type must lie within kTableSize of kFirstOperatorType, or the index falls
            // outside the array.
            OperatorDrawRecord& r = library.operators[size_t(type - kFirstOperatorType)];
            r.widthFactor = wf;
            r.heightFactor = hf;
            r.flags = flags;
            int i = 0;
            for (const OperatorPrimitive& p : prims) r.primitives[i++] = p;
        };
        set(kPlus, 1, 1, 0x10, {strokeLine(-0.5f, 0, 0.5f, 0), strokeLine(0, -0.5f, 0, 0.5f)});
        set(kMinus, 1, 0.8f, 0x10, {strokeLine(-0.5f, 0, 0.5f, 0)});
        set(kBlank, 1.5f, 1, 0x00, {});
        set(kEquals, 1.2f, 1, 0x11, {strokeLine(-0.5f, -0.2f, 0.5f, -0.2f), strokeLine(-0.5f, 0.2f, 0.5f, 0.2f)});
        set(kNotEqual, 1.2f, 1, 0x11, {strokeLine(-0.5f, -0.2f, 0.5f, -0.2f), strokeLine(-0.5f, 0.2f, 0.5f, 0.2f)});
        set(kTilde, 1, 1, 0x00, {strokeLine(-0.5f, 0, 0.5f, 0)});
        // library is a member, so the pointer stays valid for the whole test.
        context.symbols = &library;
    }

    // For example, the equals record's factor of 1.2 gives 1.2 operator units times S().
    float unit(float wf) const { return wf * spacing(SpacingOperatorUnit) * S(); }
    float gap(bool besideOperator = false) const {
        // The extra 0.12 applies unless the neighbour on that side is itself an operator.
        return (spacing(SpacingOperatorGap) + spacing(SpacingElementGap) + 0.05f + (besideOperator ? 0.0f : 0.12f)) *
               S();
    }
    // Drawn from x 0 with the baseline at y; callers filter the returned ops themselves.
    std::vector<gp::RecordingGraphics::Op> drawLine(EqElement* head, float y = 100) {
        gp::RecordingGraphics g;
        DrawElement(head, g, 0, y, nullptr, 1.0f, false);
        return g.ops;
    }

    SymbolLibrary library;
};

TEST_F(OperatorTest, GapsByPlaceAndNeighbour) {
    b.text(line, u"a", EqTypeCharItalic);
    EqElement* plus = b.add(line, kPlus);
    EqElement* minus = b.add(line, kMinus);
    b.text(line, u"b", EqTypeCharItalic);
    EqElement* first = b.add(b.line(), kPlus);
    b.text(first, u"c", EqTypeCharItalic);
    EqElement* l3 = b.line();
    b.text(l3, u"c", EqTypeCharItalic);
    EqElement* last = b.add(l3, kEquals);
    LayoutLines(context, &eq, nullptr, 1.0f, 0, false);

    // plus follows the letter a, so it takes the full gap before it.
    EXPECT_FLOAT_EQ(plus->xOffset, gap());
    // The width covers the leading gap, the body and the trailing gap. The trailing gap lacks the
    // 0.12 because minus follows.
    EXPECT_FLOAT_EQ(plus->width, gap() + unit(1) + gap(true));  // the minus after it is an operator
    EXPECT_FLOAT_EQ(minus->xOffset, gap(true));
    // An operator first in its line gets no leading gap, but it keeps its trailing one.
    EXPECT_FLOAT_EQ(first->xOffset, 0.0f);  // first in its line
    EXPECT_FLOAT_EQ(first->width, unit(1) + gap());
    // The equals sign's spacing class takes no extra space; last in its line.
    EXPECT_FLOAT_EQ(last->width, gap(true) + unit(1.2f));
}

TEST_F(OperatorTest, HeightFollowsThePlainCharacterBefore) {
    b.text(line, u"a", EqTypeCharItalic);
    EqElement* frac = b.add(line, EqTypeFraction, 2);
    b.text(EqBuilder::arg(frac, 0), u"1");
    b.text(EqBuilder::arg(frac, 1), u"2");
    EqElement* minus = b.add(line, kMinus);
    b.text(line, u"b", EqTypeCharItalic);
    layout();
    // line->next is the letter a, the plain character before the fraction.
    const EqElement* a = line->next;
    // The height comes from a scaled by minus's height factor of 0.8, not from the taller fraction
    // just before it.
    EXPECT_FLOAT_EQ(minus->ascent, 0.8f * a->ascent);
    EXPECT_FLOAT_EQ(minus->descent, 0.8f * a->descent);
    EXPECT_LT(minus->ascent, frac->ascent);
}

TEST_F(OperatorTest, UnaryMinusNarrowsAfterAnOpeningPlace) {
    struct Case {
        const char* what;
        // A value of 0 adds no element before the minus, so it starts the line.
        int previousType;  // 0: the chain head
        char16_t previousChar;
        // Written into settings option 9, which must be 1 for any narrowing.
        uint8_t option9;
        bool withNext;
        // The width factor applied to the minus: 0.62 when narrowed, 1 otherwise.
        float factor;
    };
    const Case cases[] = {
        {"first in the line", 0, 0, 1, true, 0.62f},
        {"after a comma", EqTypeCharUpright, u',', 1, true, 0.62f},
        {"after a space", 98, 0, 1, true, 0.62f},
        {"after an arrow", 506, 0, 1, true, 0.62f},
        {"after an equals sign", kEquals, 0, 1, true, 1.0f},
        {"after a letter", EqTypeCharItalic, u'a', 1, true, 1.0f},
        {"option off", 0, 0, 0, true, 1.0f},
        {"nothing after it", 0, 0, 1, false, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eq.settings.options[9] = c.option9;
        EqElement* l = b.line();
        // The previous element is added with no argument chains and the given character.
        if (c.previousType != 0) b.add(l, c.previousType, 0, c.previousChar);
        EqElement* minus = b.add(l, kMinus);
        if (c.withNext) b.text(l, u"x", EqTypeCharItalic);
        // Only this line is laid out, so earlier cases' lines are left alone.
        LayoutElement(l, nullptr, 1.0f, 0);
        EXPECT_FLOAT_EQ(operatorOf(minus)->unit, c.factor * unit(1));
    }
}

// The library's records sit a little off y = 0 (they are moved onto the text
// font's axis); the narrowed unary minus must keep its bar at the height of
// the binary one.
TEST_F(OperatorTest, UnaryMinusKeepsItsBarOnTheAxis) {
    // Moves the minus bar 0.08 units off y = 0, so that the scaling of y with a narrowed unit
    // would show up as a shifted bar.
    library.operators[size_t(kMinus - kFirstOperatorType)].primitives[0] = strokeLine(-0.5f, 0.08f, 0.5f, 0.08f);
    eq.settings.options[9] = 1;
    EqElement* unary = b.add(line, kMinus);
    b.text(line, u"a", EqTypeCharItalic);
    // Follows the letter a, so this minus keeps the full unit.
    b.add(line, kMinus);  // binary, after a letter
    b.text(line, u"b", EqTypeCharItalic);
    layout();
    ASSERT_FLOAT_EQ(operatorOf(unary)->unit, 0.62f * unit(1));
    std::vector<gp::RecordingGraphics::Op> strokes;
    for (const auto& op : drawLine(line))
        if (op.kind == "stroke") strokes.push_back(op);
    ASSERT_EQ(strokes.size(), 2u);
    // Both bars share their y values although their units differ by the 0.62 factor.
    EXPECT_FLOAT_EQ(strokes[0].points[0].y, strokes[1].points[0].y);
    EXPECT_FLOAT_EQ(strokes[0].points[1].y, strokes[1].points[1].y);
    // Narrower, about the same centre.
    const float cx = unary->xOffset + operatorOf(unary)->unit / 2;
    // The narrowed bar is centred where a full-unit bar would be, so it starts half a narrowed
    // width left of the centre.
    EXPECT_FLOAT_EQ(strokes[0].points[0].x, cx - 0.5f * 0.62f * unit(1));
    // The binary bar spans one full unit.
    EXPECT_FLOAT_EQ(strokes[1].points[1].x - strokes[1].points[0].x, unit(1));
}

TEST_F(OperatorTest, NegatedEqualsBecomesNotEqualWithTheSlashCharacter) {
    b.text(line, u"a", EqTypeCharItalic);
    // Type 1284, which layout rewrites to kNotEqual.
    EqElement* e = b.add(line, 1284);
    b.text(line, u"b", EqTypeCharItalic);
    layout();
    EXPECT_EQ(e->type, kNotEqual);
    // The rewritten element carries the negation character, and its record index points at the
    // kNotEqual slot.
    EXPECT_EQ(e->ch, kNegatedOperatorChar);
    EXPECT_EQ(operatorOf(e)->recordIndex, kNotEqual - kFirstOperatorType);
    // A second layout sees kNotEqual and leaves it unchanged.
    layout();  // stays as it is
    EXPECT_EQ(e->type, kNotEqual);
}

TEST_F(OperatorTest, DrawsOnTheAxisOrOnTheBaseline) {
    // With an axis offset of -0.25, the axis lies 0.25 S() above the baseline.
    eq.fontMetrics[MetricAxisOffset] = -0.25f;
    EqElement* plus = b.add(line, kPlus);
    EqElement* tilde = b.add(line, kTilde);
    layout();
    const auto ops = drawLine(line);
    // Two strokes for the plus and one for the tilde.
    ASSERT_EQ(ops.size(), 3u);
    const float stroke = spacing(SpacingRuleThickness) * S();
    // The plus record has flag 0x10 and draws on the axis, lifted a further half a stroke.
    const float axis = 100 - 0.25f * S() - stroke / 2;
    const float cx = plus->xOffset + unit(1) / 2;
    EXPECT_FLOAT_EQ(ops[0].points[0].y, axis);
    EXPECT_FLOAT_EQ(ops[0].points[0].x, cx - unit(1) / 2);
    // The vertical bar starts at y = -0.5 in record units, so it starts half a unit above the
    // axis.
    EXPECT_FLOAT_EQ(ops[1].points[0].y, axis - unit(1) / 2);
    EXPECT_FLOAT_EQ(ops[0].pen.width, stroke);
    EXPECT_EQ(ops[0].pen.startCap, gp::LineCapRound);
    // The tilde record's flags are 0x00, and it draws at the baseline.
    EXPECT_FLOAT_EQ(ops[2].points[0].y, 100.0f);  // not on the axis
    // The tilde's x is plus's full width plus the tilde's own leading offset.
    EXPECT_FLOAT_EQ(ops[2].points[0].x, plus->width + tilde->xOffset);
}

TEST_F(OperatorTest, NegationSlashCrossesFromTheBaseline) {
    eq.fontMetrics[MetricAxisOffset] = -0.25f;
    b.text(line, u"a", EqTypeCharItalic);
    // Marking with kNegatedOperatorChar asks for a slash over the record's own lines.
    EqElement* ne = b.add(line, kNotEqual, 0, kNegatedOperatorChar);
    EqElement* tilde = b.add(line, kTilde, 0, kNegatedOperatorChar);
    layout();
    const auto ops = drawLine(line);
    // Two bars and a slash, then a line and its own slash; the texts of the
    // letter are fills.
    std::vector<gp::RecordingGraphics::Op> strokes;
    for (const auto& op : ops)
        if (op.kind == "stroke") strokes.push_back(op);
    // Two bars and a slash for ne, then the tilde's line and its slash.
    ASSERT_EQ(strokes.size(), 5u);
    const float u = unit(1.2f);
    const float cx = ne->prev->width + ne->xOffset + u / 2;
    // For the 1.2-unit ne, the slash starts a quarter unit right of the centre and runs from 0.72
    // units above the baseline to 0.72 below. It is measured from the baseline, not the axis.
    EXPECT_FLOAT_EQ(strokes[2].points[0].x, cx + 0.25f * u);
    EXPECT_FLOAT_EQ(strokes[2].points[0].y, 100 - 0.72f * u);
    EXPECT_FLOAT_EQ(strokes[2].points[1].y, 100 + 0.72f * u);
    // The tilde's record has its own, flatter slash.
    const float tu = unit(1);
    const float tcx = ne->prev->width + ne->width + tilde->xOffset + tu / 2;
    // The tilde's slash starts half a unit right of its centre and only 0.25 units above the
    // baseline.
    EXPECT_FLOAT_EQ(strokes[4].points[0].x, tcx + 0.5f * tu);
    EXPECT_FLOAT_EQ(strokes[4].points[0].y, 100 - 0.25f * tu);
}

TEST_F(OperatorTest, EmptyRecordAndShortTableTakeRoomButDrawNothing) {
    b.text(line, u"a", EqTypeCharItalic);
    EqElement* blank = b.add(line, kBlank);
    EqElement* beyond = b.add(line, kBeyondTable);
    b.text(line, u"b", EqTypeCharItalic);
    layout();
    // The blank record has no primitives, yet its width factor of 1.5 still takes room between the
    // gaps.
    EXPECT_FLOAT_EQ(blank->width, gap() + unit(1.5f) + gap(true));
    // A type past the table has no record, so only its two gaps give it width.
    EXPECT_EQ(operatorOf(beyond)->record(), nullptr);
    EXPECT_FLOAT_EQ(beyond->width, gap(true) + gap());
    const auto ops = drawLine(line);
    // Neither element may produce a stroke; the letters draw only fills.
    for (const auto& op : ops) EXPECT_NE(op.kind, "stroke");
}

TEST_F(OperatorTest, ColourByRole) {
    // With ints[0] set to 1, the operator takes settings colour 7, whatever the element's own
    // colour.
    eq.settings.ints[0] = 1;
    EqElement* plus = b.add(line, kPlus);
    layout();
    EXPECT_EQ(operatorOf(plus)->colour, eq.settings.colours[7]);
    eq.settings.ints[0] = 0;
    // With ints[0] set to 0, the element's own colour is used.
    plus->colour = 0xFF123456;
    layout();
    EXPECT_EQ(operatorOf(plus)->colour, 0xFF123456u);
}

TEST_F(OperatorTest, TwoLayoutsLeaveOneFreshObject) {
    EqElement* plus = b.add(line, kPlus);
    layout();
    const float width = plus->width;
    layout();
    ASSERT_NE(operatorOf(plus), nullptr);
    // After relayout, the shape object still points back at plus, and the width is unchanged.
    EXPECT_EQ(operatorOf(plus)->element, plus);
    EXPECT_FLOAT_EQ(plus->width, width);
}

// ---- a picture with the shipped table

// Operators and brackets drawn at scale 4: something is drawn for each, and
// with TOLIVA_SHAPE_PNG_DIR set the picture is kept there for a look.
TEST(OperatorPicture, OperatorsAndBrackets) {
    EqModel eq(test::builtInStyle());
    EqBuilder b(&eq);
    struct Piece {
        int type;
        const char16_t* text;
    };
    // A piece with type 0 and text is a letter; a type with text adds an element with one argument
    // chain holding the text; a type with no text adds a bare element.
    auto build = [&](std::initializer_list<Piece> pieces) {
        EqElement* l = b.line();
        for (const Piece& p : pieces) {
            if (p.text && p.type == 0) {
                b.text(l, p.text, EqTypeCharItalic);
            } else if (p.text) {
                EqElement* br = b.add(l, p.type, 1);
                b.text(EqBuilder::arg(br, 0), p.text, EqTypeCharItalic);
            } else {
                b.add(l, p.type);
            }
        }
    };
    // The first line, whose operators the pixel check below visits.
    build({{1043, nullptr},
           {0, u"x"},
           {1049, nullptr},
           {337, u"a"},
           {1042, nullptr},
           {338, u"b"},
           {1045, nullptr},
           {339, u"c"},
           {1284, nullptr},
           {340, u"d"}});
    build({{0, u"a"},
           {1046, nullptr},
           {0, u"b"},
           {1048, nullptr},
           {0, u"c"},
           {1060, nullptr},
           {0, u"d"},
           {1061, nullptr},
           {0, u"e"},
           {1052, nullptr},
           {341, u"f"},
           {342, u"g"},
           {343, u"h"},
           {344, u"i"},
           {345, u"j"}});
    EqElement* l = b.line();
    b.text(l, u"y", EqTypeCharItalic);
    b.add(l, 1049);
    // Brackets nested around fractions, drawn only for the picture and not checked.
    EqElement* br = b.add(l, 337, 1);
    EqElement* frac = b.add(EqBuilder::arg(br, 0), EqTypeFraction, 2);
    b.text(EqBuilder::arg(frac, 0), u"a", EqTypeCharItalic);
    b.add(EqBuilder::arg(frac, 0), 1043);
    b.text(EqBuilder::arg(frac, 0), u"b", EqTypeCharItalic);
    b.text(EqBuilder::arg(frac, 1), u"2", EqTypeCharUpright);
    EqElement* brace = b.add(l, 339, 1);
    EqElement* frac2 = b.add(EqBuilder::arg(brace, 0), EqTypeFraction, 2);
    b.text(EqBuilder::arg(frac2, 0), u"x", EqTypeCharItalic);
    EqElement* inner = b.add(EqBuilder::arg(frac2, 1), 340, 1);
    b.text(EqBuilder::arg(inner, 0), u"y", EqTypeCharItalic);

    // Drawn at scale 4 and named for keeping; element rects are read afterwards in picture pixels.
    const QImage image = test::drawPicture(test::programContext(), eq, 4.0f, QStringLiteral("operators_brackets.png"));

    // Each operator of the first line leaves ink inside its box.
    for (EqElement* e = eq.lines[0]->next; e; e = e->next) {
        if (!IsOperatorType(e)) continue;
        SCOPED_TRACE(e->type);
        int dark = 0;
        const gp::RectF r = e->rect;
        // The rect bounds are truncated to whole pixels; each operator needs more than ten pixels
        // darker than mid grey.
        for (int y = int(r.y); y < int(r.bottom()); ++y)
            for (int x = int(r.x); x < int(r.right()); ++x)
                if (qGray(image.pixel(x, y)) < 128) ++dark;
        EXPECT_GT(dark, 10);
    }
}

}  // namespace
}  // namespace toliva
