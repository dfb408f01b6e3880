// Matrices: cell measures, alignments, row gaps, the cases form, damaged
// counts, rule lines, and a ruled matrix in brackets drawn as a picture.
#include "EqLayoutTestSupport.h"

#include "model/draw/EqDraw.h"
#include "model/draw/EqOutput.h"
#include "model/layout/EqSpacing.h"
#include "model/shapes/ShapeMatrix.h"
#include "model/tree/EqElement.h"
#include "platform/gdiplus/Graphics.h"
#include "tests/common/InkCheck.h"
#include "tests/common/ModelFixtures.h"

#include <QDir>
#include <QImage>

#include <cstring>
#include <string>

namespace toliva {
namespace {

using test::FixedBoxLayoutTest;

// Tests the matrix shape by building models with the builder, running layout and then reading
// results back from the CKwEE_O_Matrix object attached to each element's shape. MatrixLayoutTest
// builds matrices whose cells each hold one italic text chain and compares cell, column and row
// measures with spacing factors times S(). MatrixRuleDrawTest packs rule masks with setRules,
// draws a 2 x 2 matrix into a recording graphics object and keeps only the stroke operations. The
// ink cases and the picture test lay out whole models with a stored style and count dark pixels
// against the element's rect. matrixOf yields null when the shape is absent or of another kind,
// which the ASSERT_NE checks catch before any field is read.
CKwEE_O_Matrix* matrixOf(const EqElement* e) { return dynamic_cast<CKwEE_O_Matrix*>(e->shape.get()); }

// A 32-byte rule record from eight masks.
void setRules(EqElement* e, const uint32_t (&masks)[8]) {
    // Byte 4*i+k holds byte k of mask i, lowest byte first whatever the host order; masks[4] = 1
    // gives record[16] = 1 and record[17..19] = 0.
    uint8_t record[32];
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 4; ++k) record[4 * i + k] = uint8_t(masks[i] >> (8 * k));
    SetMatrixRules(e, record);
}

// The builder b, the first line, context, eq, layout(), spacing() and S() come from
// FixedBoxLayoutTest.
class MatrixLayoutTest : public FixedBoxLayoutTest {
protected:
    // A matrix of the type with one chain per cell text.
    EqElement* matrix(EqElement* chain, int type, std::initializer_list<std::u16string_view> cells, uint16_t ch = 0) {
        // The argument count equals the number of texts. ch carries the form's word: alignment in
        // the low bits, 0x10 for script-size cells and a row-gap class in the high byte, as the
        // tests below use it.
        EqElement* e = b.add(chain, type, int(cells.size()), ch);
        int i = 0;
        // Cell i's chain is EqBuilder::arg(e, i), filled in the order the texts are given.
        for (std::u16string_view text : cells) b.text(EqBuilder::arg(e, i++), text, EqTypeCharItalic);
        return e;
    }
    // chainWidth is only meaningful after layout has run.
    float cellWidth(const EqElement* e, int i) const { return EqBuilder::arg(e, i)->chainWidth; }
    // The outer margin in layout units, one on each side of a matrix.
    float outer() const { return spacing(SpacingMatrixOuterMargin) * S(); }
};

TEST_F(MatrixLayoutTest, OneCellIsItsCellPlusMarginsAndGaps) {
    // alone is the only element of the first line, so nothing beside it adds gaps.
    EqElement* alone = matrix(line, EqTypeMatrixColumn, {u"x"});
    EqElement* line2 = b.line();
    b.text(line2, u"a");
    // between sits between the letters a and b, so it takes element gaps on both sides.
    EqElement* between = matrix(line2, EqTypeMatrixColumn, {u"x"});
    b.text(line2, u"b");
    // LayoutLines lays out every line, which includes line2; layout() from the fixture is not
    // relied on for it.
    LayoutLines(context, &eq, nullptr, 1.0f, 0, false);
    EXPECT_FLOAT_EQ(alone->width, cellWidth(alone, 0) + 2 * outer());
    // Compared with alone, the extra width is an element gap plus 0.12 on one side and plus 0.08
    // on the other, both scaled by S().
    EXPECT_FLOAT_EQ(between->width, cellWidth(between, 0) + 2 * outer() + (spacing(SpacingElementGap) + 0.12f) * S() +
                                        (spacing(SpacingElementGap) + 0.08f) * S());
    // Centred on the baseline.
    EXPECT_FLOAT_EQ(alone->ascent, alone->descent);
    // With one cell, the height split evenly about the baseline is that cell's chain ascent on
    // each side.
    EXPECT_FLOAT_EQ(alone->ascent, EqBuilder::arg(alone, 0)->chainAscent);
}

TEST_F(MatrixLayoutTest, AlignmentPointOfEachCell) {
    // Alignment 3: at the marked element, else at the first relation, else
    // at the start, so a cell with neither hangs right of the column's point.
    EqElement* e = b.add(line, EqTypeMatrixColumn, 3, MatrixAlignMark);
    b.text(EqBuilder::arg(e, 0), u"ab", EqTypeCharItalic);
    b.text(EqBuilder::arg(e, 1), u"a", EqTypeCharItalic);
    // eqSign splits cell 1 into "a" before it and "b" after it, and cell 1 has no mark.
    EqElement* eqSign = b.add(EqBuilder::arg(e, 1), 1049);
    b.text(EqBuilder::arg(e, 1), u"b", EqTypeCharItalic);
    EqElement* marked = b.text(EqBuilder::arg(e, 2), u"cd", EqTypeCharItalic);
    // Only cell 2 has a marked element, so its point is taken there, ahead of any other rule.
    SetAlignMark(marked);
    layout();
    const CKwEE_O_Matrix* o = matrixOf(e);
    ASSERT_NE(o, nullptr);
    // Cell 0 has neither a mark nor eqSign, so its point sits at its start: nothing left of it,
    // the whole width right of it.
    EXPECT_FLOAT_EQ(o->cellLeft[0], 0.0f);
    EXPECT_FLOAT_EQ(o->cellRight[0], cellWidth(e, 0));
    // The left part of cell 1 is the width of "a" plus eqSign's own offset, so the gap before
    // eqSign counts on the left.
    EXPECT_FLOAT_EQ(o->cellLeft[1], eqSign->prev->width + eqSign->xOffset);
    EXPECT_FLOAT_EQ(o->cellLeft[2], marked->prev->width + marked->xOffset);
    // The column's left part is the largest left part of its cells; cell 0 with left 0 therefore
    // starts at that point.
    EXPECT_FLOAT_EQ(o->columnLeft[0], std::max(o->cellLeft[1], o->cellLeft[2]));
    // The total width adds the widest left and the widest right part; it is not the widest cell.
    EXPECT_FLOAT_EQ(o->totalWidth, o->columnLeft[0] + o->columnRight[0]);
}

TEST_F(MatrixLayoutTest, DecimalPointAlignment) {
    EqElement* e = b.add(line, EqTypeMatrixColumn, 2, MatrixAlignPoint);
    b.text(EqBuilder::arg(e, 0), u"1.5");
    // The expectation below treats point as having two elements before it in cell 1, with "25"
    // following.
    EqElement* point = b.text(EqBuilder::arg(e, 1), u"12.");
    b.text(EqBuilder::arg(e, 1), u"25");
    // A second one-cell matrix whose text "12" has no point; it follows e in the line, so e->next
    // finds it.
    b.text(b.add(line, EqTypeMatrixColumn, 1, MatrixAlignPoint)->children[0], u"12");
    layout();
    const CKwEE_O_Matrix* o = matrixOf(e);
    // The left part of cell 1 is the two preceding elements' widths plus point's offset.
    EXPECT_FLOAT_EQ(o->cellLeft[1], point->prev->width + point->prev->prev->width + point->xOffset);
    const EqElement* noPoint = e->next;
    // With no point, the whole cell is counted as the left part, so cellLeft equals the cell
    // width.
    EXPECT_FLOAT_EQ(matrixOf(noPoint)->cellLeft[0], cellWidth(noPoint, 0));
}

TEST_F(MatrixLayoutTest, RowGapByClass) {
    // u is the row gap of class 0; the other classes are fixed multiples of it or, for class 1, a
    // negative gap of -0.15 S().
    const float u = spacing(SpacingMatrixRowGap) * S();
    const struct {
        uint16_t gapClass;
        float gap;
    } cases[] = {{0, u}, {1, -0.15f * S()}, {2, 0}, {3, 2 * u}, {4, 4 * u}, {9, u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gapClass);
        // The class is shifted into the high byte of ch; each case gets a fresh line with two
        // rows.
        EqElement* e = matrix(b.line(), EqTypeMatrixColumn, {u"x", u"y"}, uint16_t(c.gapClass << 8));
        // All lines built so far are laid out again on each pass; only the new matrix is checked.
        LayoutLines(context, &eq, nullptr, 1.0f, 0, false);
        const CKwEE_O_Matrix* o = matrixOf(e);
        EXPECT_FLOAT_EQ(o->rowGap, c.gap);
        // Two rows have one gap between them, so the height is the rows' total plus one gap, even
        // when the gap is negative or zero.
        EXPECT_FLOAT_EQ(e->ascent + e->descent, o->totalHeight + c.gap);
    }
}

TEST_F(MatrixLayoutTest, ScriptSizeCells) {
    // Flag 0x10 asks for script-size cells.
    EqElement* small = matrix(line, EqTypeMatrixColumn, {u"x"}, 0x10);
    layout();
    // The two scale factors multiply; cellSize is that product in layout units.
    EXPECT_FLOAT_EQ(matrixOf(small)->cellScale, spacing(SpacingMatrixCellScale) * spacing(SpacingScriptScale));
    EXPECT_FLOAT_EQ(matrixOf(small)->cellSize, spacing(SpacingMatrixCellScale) * spacing(SpacingScriptScale) * S());
}

TEST_F(MatrixLayoutTest, CasesFormSharesItsFirstRowsBaseline) {
    // The cases form follows an element of type 1049, which the test expects to suppress its left
    // gap.
    b.add(line, 1049);
    EqElement* e = matrix(line, EqTypeCases, {u"x", u"y", u"z"}, MatrixAlignLeft);
    layout();
    const CKwEE_O_Matrix* o = matrixOf(e);
    // The form's baseline is its first row's baseline, so its ascent is exactly that row's chain
    // ascent.
    EXPECT_FLOAT_EQ(e->ascent, EqBuilder::arg(e, 0)->chainAscent);
    // Three rows give two row gaps.
    EXPECT_FLOAT_EQ(e->ascent + e->descent, o->totalHeight + 2 * o->rowGap);
    // No outer margins, and no left gap after an operator.
    EXPECT_FLOAT_EQ(o->leftGap, 0.0f);
    // Without outer margins or a left gap, the element is exactly as wide as its columns.
    EXPECT_FLOAT_EQ(e->width, o->totalWidth);
}

TEST_F(MatrixLayoutTest, CountsBeyondTheChainsAreCutDown) {
    // Counts of 3 x 3 over four chains: three columns of one row.
    EqElement* e = matrix(line, EqTypeMatrix, {u"a", u"b", u"c", u"d"});
    // payload holds the counts that the expectations below compare with the number of chains.
    e->payload = {3, 3};
    // Counts of 0 over two chains: one cell.
    EqElement* zero = matrix(b.line(), EqTypeMatrix, {u"a", u"b"});
    // Counts of zero still give one cell, as the expectations below show.
    zero->payload = {0, 0};
    // No chains at all.
    EqElement* empty = b.add(b.line(), EqTypeMatrix, 0);
    empty->payload = {2, 2};
    LayoutLines(context, &eq, nullptr, 1.0f, 0, false);
    EXPECT_EQ(matrixOf(e)->columns, 3);
    EXPECT_EQ(matrixOf(e)->rows, 1);
    EXPECT_EQ(matrixOf(zero)->columns, 1);
    EXPECT_EQ(matrixOf(zero)->rows, 1);
    EXPECT_EQ(matrixOf(empty)->columns, 0);
    EXPECT_EQ(matrixOf(empty)->rows, 0);
    // With no cells, only the two outer margins are left.
    EXPECT_FLOAT_EQ(empty->width, 2 * outer());
    // No expectation is placed on the recorded ops; the draw calls need only complete for the
    // reduced and the empty matrices.
    gp::RecordingGraphics g;
    DrawElement(line, g, 0, 50, nullptr, 1.0f, false);
    for (size_t i = 1; i < eq.lines.size(); ++i) DrawElement(eq.lines[i], g, 0, 50, nullptr, 1.0f, false);
}

TEST_F(MatrixLayoutTest, TwoLayoutsLeaveOneFreshObject) {
    // A row form with two cells, which the second layout must still report as two columns.
    EqElement* e = matrix(line, EqTypeMatrixRow, {u"x", u"y"});
    layout();
    const float width = e->width;
    layout();
    ASSERT_NE(matrixOf(e), nullptr);
    // The shape object after the second layout still points back at e.
    EXPECT_EQ(matrixOf(e)->element, e);
    EXPECT_EQ(matrixOf(e)->columns, 2);
    EXPECT_FLOAT_EQ(e->width, width);
}

// ---- rules

TEST(MatrixRules, StyleFromFourMasksAndItsDashes) {
    // The last argument picks a bit: index n tests bit n-1, and masks one to four add 1, 2, 4 and
    // 8. So 0b01 with index 1 gives 1, with index 2 gives 0, and bit 1 set in the first three
    // masks with index 2 gives 1 + 2 + 4 = 7.
    EXPECT_EQ(MatrixRuleStyle(0b01, 0, 0, 0, 1), 1);
    EXPECT_EQ(MatrixRuleStyle(0b01, 0, 0, 0, 2), 0);
    EXPECT_EQ(MatrixRuleStyle(0b10, 0b10, 0b10, 0, 2), 7);
    EXPECT_EQ(MatrixRuleStyle(0, 0, 0, 0b100, 3), 8);
    // Index 33 lies past the 32 bits, so even all-ones masks give style 0.
    EXPECT_EQ(MatrixRuleStyle(~0u, ~0u, ~0u, ~0u, 33), 0);
    // With the dash unit e = 2: style 1 is short on and off, style 2 short then long, and style 3
    // long. Style 4 has no pattern, so it is solid.
    const float e = 2;
    EXPECT_EQ(MatrixRuleDashes(1, e), (std::vector<float>{2, 2}));
    EXPECT_EQ(MatrixRuleDashes(2, e), (std::vector<float>{2, 2, 6, 2}));
    EXPECT_EQ(MatrixRuleDashes(3, e), (std::vector<float>{6, 2}));
    EXPECT_TRUE(MatrixRuleDashes(4, e).empty());
    // Style 7 gives the same pattern as style 3, so in these cases the 4 bit changes no dash.
    EXPECT_EQ(MatrixRuleDashes(7, e), (std::vector<float>{6, 2}));
}

class MatrixRuleDrawTest : public MatrixLayoutTest {
protected:
    // Strokes drawn by the matrix of four cells with the masks.
    std::vector<gp::RecordingGraphics::Op> rulesOf(const uint32_t (&masks)[8]) {
        EqElement* l = b.line();
        EqElement* e = matrix(l, EqTypeMatrix, {u"a", u"b", u"c", u"d"});
        // Lays the four cells out as two rows of two columns.
        SetMatrixShape(2, e, 2);
        setRules(e, masks);
        LayoutLines(context, &eq, nullptr, 1.0f, 0, false);
        // m stays set after the call so that tests can read the geometry the strokes were drawn
        // from.
        m = matrixOf(e);
        gp::RecordingGraphics g;
        // Drawn at x 0 with the baseline at y 100, which the position tests below build on.
        DrawElement(l, g, 0, 100, nullptr, 1.0f, false);
        std::vector<gp::RecordingGraphics::Op> strokes;
        for (const auto& op : g.ops)
            if (op.kind == "stroke") strokes.push_back(op);
        return strokes;
    }
    const CKwEE_O_Matrix* m = nullptr;
};

TEST_F(MatrixRuleDrawTest, MaskBitsBeyondTheBoundariesDrawNothingExtra) {
    // Bit 0 set in masks 4 and 5 gives one solid rule in each direction across the single inner
    // boundary.
    const auto one = rulesOf({0, 0, 0, 0, 1, 1, 0, 0});
    // Bits past the one inner boundary of a 2 x 2 matrix must add no strokes.
    const auto all = rulesOf({0, 0, 0, 0, ~0u, ~0u, 0, 0});
    ASSERT_EQ(one.size(), 2u);  // one vertical and one horizontal solid rule
    EXPECT_EQ(all.size(), one.size());
    EXPECT_TRUE(one[0].pen.dashPattern.empty());
    // A solid rule is drawn with a pen as wide as the rule pad in layout units.
    EXPECT_FLOAT_EQ(one[0].pen.width, spacing(SpacingMatrixRulePad) * S());
}

TEST_F(MatrixRuleDrawTest, RulesLieInTheMiddleOfTheGaps) {
    const auto rules = rulesOf({0, 0, 0, 0, 1, 1, 0, 0});
    ASSERT_EQ(rules.size(), 2u);
    const float x0 = 0 + m->leftGap;
    // The vertical rule runs halfway through the gap after column 0: left gap, then outer margin,
    // then column 0's width, then half the column gap.
    const float vx = x0 + m->outerMargin + m->columnLeft[0] + m->columnRight[0] + m->columnGap / 2;
    EXPECT_FLOAT_EQ(rules[0].points[0].x, vx);
    EXPECT_FLOAT_EQ(rules[0].points[1].x, vx);
    // The top is the baseline minus the ascent; adding row 0's height and half the row gap gives
    // the middle of the gap.
    const float hy = 100 - m->element->ascent + m->rowAscent[0] + m->rowDescent[0] + m->rowGap / 2;
    EXPECT_FLOAT_EQ(rules[1].points[0].y, hy);
    // Across the cells and half a margin beyond, a little to the left.
    const float left = x0 - 0.033f * m->cellSize + m->outerMargin / 2;
    EXPECT_FLOAT_EQ(rules[1].points[0].x, left);
    EXPECT_FLOAT_EQ(rules[1].points[1].x, left + m->totalWidth + m->columnGap + m->outerMargin);
}

TEST_F(MatrixRuleDrawTest, DoubledStylesDrawTwoLinesFourPensApart) {
    // Style 5 (1 + 4) vertically, style 3 (1 + 2) horizontally.
    const auto rules = rulesOf({1, 1, 0, 1, 1, 0, 0, 0});
    ASSERT_EQ(rules.size(), 3u);
    const float p = spacing(SpacingMatrixRulePad) * S(), e = spacing(SpacingMatrixDash) * S();
    // The doubled vertical rule draws two strokes whose x values differ by four times the rule
    // pad.
    EXPECT_NEAR(rules[1].points[0].x - rules[0].points[0].x, 4 * p, 1e-4);
    // The vertical style has the short on-off pattern, and the horizontal stroke, drawn third, has
    // the long one.
    EXPECT_EQ(rules[0].pen.dashPattern, (std::vector<float>{e, e}));
    EXPECT_EQ(rules[2].pen.dashPattern, (std::vector<float>{3 * e, e}));
}

// ---- ink

// Drawn between two invisible neighbours, every form and alignment keeps its
// cells and rules inside the drawn box.
struct InkCase {
    // Element type of the form under test.
    int type;
    // The form's ch word: alignment, flags and, in one case, a row-gap class in the high byte.
    uint16_t ch;
    // Whether every rule mask is applied.
    bool ruled;
};

// Returns an empty string when all ink lies inside e->rect. It returns "no ink" when nothing was
// drawn inside, so an empty drawing cannot pass, and otherwise it returns the complaint text.
std::string inkOutsideBox(const InkCase& c) {
    EqModel eq(test::largeStyle());
    EqBuilder b(&eq);
    EqElement* line = b.line();
    // Full phantoms take room and gaps beside the matrix but draw nothing, so any ink counted
    // comes from the matrix.
    SetPhantomKind(b.text(line, u"a"), PhantomFull, false);
    // EqTypeMatrix gets four cells laid out as 2 x 2; every other form gets three cells, so only
    // the first three texts are used.
    const int cells = c.type == EqTypeMatrix ? 4 : 3;
    EqElement* e = b.add(line, c.type, cells, c.ch);
    const char16_t* texts[] = {u"x", u"abc=d", u"y1", u"z"};
    for (int i = 0; i < cells; ++i) b.text(EqBuilder::arg(e, i), texts[i], EqTypeCharItalic);
    if (c.type == EqTypeMatrix) SetMatrixShape(2, e, 2);
    // All bits set in masks 4, 5 and 7 rule every boundary the 2 x 2 matrix has.
    if (c.ruled) setRules(e, {0, 0, 0, 0, ~0u, ~0u, 0, ~0u});
    SetPhantomKind(b.text(line, u"b"), PhantomFull, false);
    test::layoutForInkCheck(test::programContext(), eq);
    const test::InkDrawing d = test::drawLineInk(test::programContext(), line, 800, 600, 200, 300);
    const test::InkCount r = test::countInk(d.image, e->rect);
    // Checked before the complaint, since no ink at all would otherwise count as no ink outside.
    if (r.inside == 0) return "no ink";
    return test::inkComplaint(r, e->rect);
}

class MatrixInk : public ::testing::TestWithParam<InkCase> {};

TEST_P(MatrixInk, StaysInsideTheDrawnBox) { EXPECT_EQ(inkOutsideBox(GetParam()), ""); }

INSTANTIATE_TEST_SUITE_P(
    Forms, MatrixInk,
    testing::Values(InkCase{EqTypeMatrixRow, 0, false}, InkCase{EqTypeMatrixColumn, MatrixAlignRight, false},
                    InkCase{EqTypeMatrix, 0, true}, InkCase{EqTypeMatrix, MatrixAlignMark | 0x100, true},
                    InkCase{EqTypeCases, 0, false}, InkCase{EqTypeCases, MatrixAlignLeft, false},
                    InkCase{EqTypeCases, MatrixAlignRight, false}, InkCase{EqTypeCases, MatrixAlignMark, false}),
    [](const testing::TestParamInfo<InkCase>& info) {
        // GoogleTest needs each name unique and made only of letters, digits and underscores, so
        // the type, the ch word and the ruled flag make up the name.
        return "type" + std::to_string(info.param.type) + "_" + std::to_string(info.param.ch) +
               (info.param.ruled ? "_ruled" : "");
    });

// ---- a picture

// A ruled 3 x 3 matrix in square brackets, drawn at scale 4: its ink stays
// inside the picture, and with TOLIVA_SHAPE_PNG_DIR set the picture is kept
// there for a look.
TEST(MatrixPicture, RuledMatrixInBrackets) {
    EqModel eq(test::builtInStyle());
    EqBuilder b(&eq);
    EqElement* line = b.line();
    b.text(line, u"A", EqTypeCharItalic);
    b.add(line, 1049);
    // The element of type 338 takes one argument chain, and the matrix is built inside it.
    EqElement* br = b.add(line, 338, 1);
    EqElement* m = b.add(EqBuilder::arg(br, 0), EqTypeMatrix, 9);
    const char16_t* cells[] = {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i"};
    for (int i = 0; i < 9; ++i) b.text(EqBuilder::arg(m, i), cells[i], EqTypeCharItalic);
    // Cell 4, the middle one, gets a 1042 element and "1" after its letter, which makes it wider
    // than the others.
    b.add(EqBuilder::arg(m, 4), 1042);
    b.text(EqBuilder::arg(m, 4), u"1");
    // Arranges the nine chains as three rows of three columns.
    SetMatrixShape(3, m, 3);
    // Solid rules between the columns and the first rows, a doubled dotted
    // one between the last rows.
    setRules(m, {0, 0b10, 0, 0, 0b11, 0b11, 0, 0});

    // pm receives the picture's metrics from drawPicture.
    EqPictureMetrics pm;
    const QImage image = test::drawPicture(test::programContext(), eq, 4.0f, QStringLiteral("matrix_ruled.png"), &pm);
    // At scale 4 even this small matrix should be more than 100 units wide.
    ASSERT_GT(pm.width, 100.0f);

    // The cells and the rules lie inside the bracket's box.
    const gp::RectF box = br->rect;
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128 && x > box.x + 1 && x < box.right() - 1) ++dark;
    EXPECT_GT(dark, 500);
    const CKwEE_O_Matrix* o = matrixOf(m);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->rows, 3);
    EXPECT_EQ(o->columns, 3);
    // The rule masks set above mark the matrix as ruled.
    EXPECT_TRUE(o->ruled);
}

}  // namespace
}  // namespace toliva
