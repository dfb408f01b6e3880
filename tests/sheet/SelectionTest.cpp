// The selection: ranges from caret moves, across structures and lines, words,
// the highlight, restyling, recolouring, flags and the find marks.
#include "SheetFixtures.h"

#include "editing/CaretMoves.h"
#include "editing/Selection.h"

#include "common/ModelFixtures.h"
#include "model/draw/GlyphOutline.h"
#include "model/draw/SymbolLibrary.h"
#include "model/layout/RenderContext.h"
#include "model/tree/EqBuilder.h"
#include "platform/gdiplus/Graphics.h"

#include <QImage>

#include <array>
#include <climits>
#include <random>

#include <gtest/gtest.h>

namespace toliva {
namespace {

using test::elementAt;
using test::elementPath;

// Joins the elements' paths with single spaces in the order given, so an empty list gives "" and
// the cases below can write "nothing selected" as an empty string.
std::string paths(const std::vector<EqElement*>& items) {
    std::string out;
    for (const EqElement* e : items) out += (out.empty() ? "" : " ") + elementPath(e);
    return out;
}

// L0: a x/y [p q r long division] b; L1: c d; L2: e
class SelectionFixture : public ::testing::Test {
protected:
    // Builds the three lines the tests use by path. L0 holds the head, a (L0/1), a fraction (L0/2)
    // whose chains hold "xz" and "y", a long division (L0/3) with chains p, q and r, and b (L0/4).
    // L1 holds the head, c and d (L1/1, L1/2). L2 holds the head and e (L2/1).
    SelectionFixture() : eq(test::builtInStyle()), b(&eq) {
        EqElement* l0 = b.line();
        b.text(l0, u"a", EqTypeCharItalic);
        EqElement* frac = b.add(l0, EqTypeFraction, 2);
        b.text(b.arg(frac, 0), u"xz", EqTypeCharItalic);
        b.text(b.arg(frac, 1), u"y", EqTypeCharItalic);
        EqElement* division = b.add(l0, EqTypeLongDivision, 3);
        b.text(b.arg(division, 0), u"p");
        b.text(b.arg(division, 1), u"q");
        b.text(b.arg(division, 2), u"r");
        b.text(l0, u"b", EqTypeCharItalic);
        b.text(b.line(), u"cd", EqTypeCharItalic);
        b.text(b.line(), u"e", EqTypeCharItalic);
    }
    // Selects from anchor to caret and checks that each listed item also reports itself selected,
    // so the list and the per-element state cannot drift apart. It returns the paths so that a
    // case compares one string.
    std::string range(const char* anchor, const char* caret) {
        SelectRange(&eq, sel, elementAt(&eq, anchor), elementAt(&eq, caret));
        for (EqElement* e : sel.items) EXPECT_TRUE(IsElementSelected(e)) << elementPath(e);
        return paths(sel.items);
    }

    EqModel eq;
    EqBuilder b;
    SheetSelection sel;
};

TEST_F(SelectionFixture, ShiftArrowsFromALineStart) {
    // The sheet's Shift+Right: the anchor stays at the line start.
    EqElement* anchor = elementAt(&eq, "L1/0");
    // From the head L1/0, one step right puts the caret on c (L1/1). Only c lies between anchor
    // and caret, so only c is selected.
    EqElement* caret = CaretRight(&eq, anchor, true);
    SelectRange(&eq, sel, anchor, caret);
    EXPECT_EQ(paths(sel.items), "L1/1");
    caret = CaretRight(&eq, caret, true);
    SelectRange(&eq, sel, anchor, caret);
    EXPECT_EQ(paths(sel.items), "L1/1 L1/2");
    // Shift+Home goes back to the anchor: nothing is selected.
    caret = CaretHome(caret);
    SelectRange(&eq, sel, anchor, caret);
    EXPECT_FALSE(sel.exists());
    EXPECT_FALSE(IsElementSelected(elementAt(&eq, "L1/1")));
    EXPECT_FALSE(IsElementSelected(elementAt(&eq, "L1/2")));
    // Shift+Right over a structure takes it whole.
    SelectRange(&eq, sel, elementAt(&eq, "L0/1"), CaretRight(&eq, elementAt(&eq, "L0/1"), true));
    EXPECT_EQ(paths(sel.items), "L0/2");
}

TEST_F(SelectionFixture, RangesAcrossStructuresAndLines) {
    struct Case {
        const char* anchor;
        const char* caret;
        const char* selected;
    };
    // A caret position means "after this element", so a range holds the elements after the earlier
    // end up to and including the later end. For example, L0/0 to L0/2 gives L0/1 and L0/2. Line
    // heads count as elements, so L0/3 to L1/1 also takes the line break L1/0.
    const Case cases[] = {
        {"L0/0", "L0/2", "L0/1 L0/2"},
        {"L0/2", "L0/0", "L0/1 L0/2"},  // either order
        {"L0/2/c0/0", "L0/2/c0/2", "L0/2/c0/1 L0/2/c0/2"},
        {"L0/2", "L0/2", ""},
        // From inside the fraction to outside it: the fraction is raised and kept.
        {"L0/2/c0/1", "L0/3", "L0/2 L0/3"},
        {"L0/2/c0/1", "L0/4", "L0/2 L0/3 L0/4"},
        {"L0/4", "L0/2/c0/1", "L0/2 L0/3 L0/4"},
        {"L0/1", "L0/3/c2/1", "L0/2 L0/3"},
        {"L0/0", "L0/2/c1/0", "L0/1 L0/2"},
        // Two argument chains of one structure: the structure.
        {"L0/2/c0/1", "L0/2/c1/1", "L0/2"},
        {"L0/3/c2/1", "L0/3/c0/0", "L0/3"},
        // Across lines: the ends are raised to their top-level elements.
        {"L0/3", "L1/1", "L0/4 L1/0 L1/1"},
        {"L0/2/c1/1", "L2/1", "L0/2 L0/3 L0/4 L1/0 L1/1 L1/2 L2/0 L2/1"},
        {"L2/0", "L1/2", "L2/0"},
        {"L0/4", "L1/0", "L1/0"},
    };
    // Each case runs on the one fixture selection, so every range also tests that the previous one
    // is replaced, not added to.
    for (const Case& c : cases) EXPECT_EQ(range(c.anchor, c.caret), c.selected) << c.anchor << " to " << c.caret;
    // Nothing stays selected outside the list.
    SelectRange(&eq, sel, elementAt(&eq, "L0/0"), elementAt(&eq, "L0/1"));
    for (const char* p : {"L0/2", "L0/2/c0/1", "L1/1", "L2/0"})
        EXPECT_FALSE(IsElementSelected(elementAt(&eq, p))) << p;
}

TEST_F(SelectionFixture, ElementsInACalculationResultSelectTheResult) {
    // Appends a calculation result at L2/2 whose chain holds "12". The ends of the run lie inside
    // that chain.
    EqElement* result = b.add(eq.lines[2], EqTypeCalcResult, 1);
    b.text(b.arg(result, 0), u"12");
    // A run between two elements inside the result becomes the result element itself. A range from
    // L2/0 that ends inside it is raised the same way, giving e and the result.
    SelectRun(sel, elementAt(&eq, "L2/2/c0/1"), elementAt(&eq, "L2/2/c0/2"));
    EXPECT_EQ(paths(sel.items), "L2/2");
    EXPECT_EQ(range("L2/0", "L2/2/c0/1"), "L2/1 L2/2");
}

TEST_F(SelectionFixture, SelectAllAndScope) {
    // The returned caret is the last element of the last line, and it is also stored as the
    // equation's caret. The first line's head is never listed, so the items start at L0/1.
    EqElement* caret = SelectAll(&eq, sel);
    EXPECT_EQ(elementPath(caret), "L2/1");
    EXPECT_EQ(eq.caret, caret);
    EXPECT_EQ(paths(sel.items), "L0/1 L0/2 L0/3 L0/4 L1/0 L1/1 L1/2 L2/0 L2/1");
    EXPECT_FALSE(IsElementSelected(eq.lines[0]));
    // The selection spans lines here, and the test expects a scope of 0.
    EXPECT_EQ(SelectionScope(&eq, sel), 0);
    // A selected head in the middle: not one run.
    EXPECT_TRUE(FirstSelectedElements(sel).empty());

    // With nothing selected the scope is 2, the same as for a range inside one line. The caret is
    // then set on the fraction for the checks that follow.
    ClearSelection(&eq, sel, true);
    EXPECT_EQ(SelectionScope(&eq, sel), 2);
    SetEquationCaret(&eq, elementAt(&eq, "L0/2"));
    range("L0/1", "L0/2");  // inside the line, an element before and after
    EXPECT_EQ(SelectionScope(&eq, sel), 2);
    range("L0/0", "L0/1");  // from the line start: the head is the element before
    EXPECT_EQ(SelectionScope(&eq, sel), 2);
    range("L0/3", "L0/4");  // to the line end
    // A range ending at the line's last element (b, L0/4) gives scope 1. The ranges inside the
    // line and inside the argument chain give 2.
    EXPECT_EQ(SelectionScope(&eq, sel), 1);
    range("L0/2/c0/0", "L0/2/c0/2");  // a whole argument chain
    EXPECT_EQ(SelectionScope(&eq, sel), 2);
    range("L1/0", "L1/1");  // another line
    // A range on another line than the caret's gives scope 0.
    EXPECT_EQ(SelectionScope(&eq, sel), 0);
    range("L0/3", "L1/1");
    // The range holds b, the head L1/0 and c. Because the head sits after b, no single run is
    // reported.
    EXPECT_EQ(paths(FirstSelectedElements(sel)), "");
    // The range holds L1/0 and c. A head that comes first is skipped, leaving c alone.
    range("L0/4", "L1/1");  // a leading head is passed over
    EXPECT_EQ(paths(FirstSelectedElements(sel)), "L1/1");
    range("L0/0", "L0/2");
    EXPECT_EQ(paths(FirstSelectedElements(sel)), "L0/1 L0/2");
}

TEST_F(SelectionFixture, ForgetElementsTouchesNoElement) {
    range("L0/0", "L0/2");
    // Fills every part that forgetElements must reset: items, anchor, highlight, the hit-box cache
    // and a cleared rebuild flag.
    sel.anchor = elementAt(&eq, "L0/1");
    sel.highlight.emplace_back(0, 0, 5, 5);
    sel.rebuildHitBoxes = false;
    // Called for its side effect of filling hitBoxLines, so the test can then see that list
    // emptied.
    HitBoxesOfLine(sel, eq.lines[0]);
    sel.forgetElements();
    EXPECT_FALSE(sel.exists());
    EXPECT_EQ(sel.anchor, nullptr);
    EXPECT_TRUE(sel.hitBoxLines.empty());
    EXPECT_TRUE(sel.highlight.empty());
    EXPECT_TRUE(sel.rebuildHitBoxes);
}

TEST_F(SelectionFixture, HitBoxesNumberElementsInDocumentOrder) {
    test::placeRow(eq.lines[0], 0, 0, 10.4f, 20);
    const std::vector<HitBox> boxes = AllHitBoxes(&eq, sel);
    ASSERT_FALSE(boxes.empty());
    ASSERT_GT(eq.lines.size(), 1u);
    // Each box must walk strictly before the next and never after it, so the list is in document
    // order with no ties.
    for (size_t i = 0; i + 1 < boxes.size(); ++i) {
        EXPECT_TRUE(WalksBefore(&eq, sel, boxes[i].element, boxes[i + 1].element)) << i;
        EXPECT_FALSE(WalksBefore(&eq, sel, boxes[i + 1].element, boxes[i].element)) << i;
    }
    // The running index counts within the line.
    const std::vector<HitBox>& first = HitBoxesOfLine(sel, eq.lines[0]);
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(RunningIndex(first[i].element), int(i));
    EXPECT_EQ(boxes[1].element, elementAt(&eq, "L0/1"));
    // Boxes 1 and 2 share the edge at 10, because 10.4 rounds down to 10 as one box's right and
    // the next box's left.
    EXPECT_EQ(boxes[1].right, 10);
    EXPECT_EQ(boxes[2].left, 10);
    EXPECT_EQ(boxes[2].right, 21);
    EXPECT_EQ(boxes[2].depth, 0);
    // The fraction's first child chain head follows the fraction directly at depth 1, so nested
    // elements come right after their structure, one level deeper.
    EXPECT_EQ(boxes[3].element, elementAt(&eq, "L0/2/c0/0"));
    EXPECT_EQ(boxes[3].depth, 1);
    // Not rebuilt until asked to.
    const size_t count = boxes.size();
    // The new element does not appear while rebuildHitBoxes is false, because the cached boxes are
    // returned. Setting the flag makes the next call rebuild and count one more.
    b.text(eq.lines[2], u"f");
    EXPECT_EQ(AllHitBoxes(&eq, sel).size(), count);
    sel.rebuildHitBoxes = true;
    EXPECT_EQ(AllHitBoxes(&eq, sel).size(), count + 1);
}

TEST(SelectionWord, DoubleClickSelectsTheWord) {
    EqModel eq(test::builtInStyle());
    EqBuilder b(&eq);
    EqElement* line = b.line();
    // The line is "wxyz" (L0/1 to L0/4), a space (L0/5) and "uv" (L0/6, L0/7), each 10 wide from x
    // 0. For example, L0/2 spans 10 to 20 and L0/6 spans 50 to 60.
    b.text(line, u"wxyz", EqTypeCharItalic);
    b.text(line, u" ", EqTypeCharUpright);
    b.text(line, u"uv", EqTypeCharItalic);
    test::placeRow(line, 0, 0, 10, 20);
    eq.placements.push_back({line, 0, 15, 70, 15, 5});
    SheetSelection sel;
    // The caret after the x (the click's own caret), the point in the line.
    SetEquationCaret(&eq, elementAt(&eq, "L0/2"));
    // The point x 15 falls inside x (L0/2), so the whole run w to z is selected, not the space
    // after it.
    SelectWordAt(&eq, sel, {15, 10});
    EXPECT_EQ(paths(sel.items), "L0/1 L0/2 L0/3 L0/4");
    // A click at the word's left edge puts the caret before it.
    SetEquationCaret(&eq, elementAt(&eq, "L0/5"));
    // The point x 51 is just inside u's left edge. With the caret after the space, the selection
    // is "uv".
    SelectWordAt(&eq, sel, {51, 10});
    EXPECT_EQ(paths(sel.items), "L0/6 L0/7");
    SetEquationCaret(&eq, elementAt(&eq, "L0/0"));
    SelectWordAt(&eq, sel, {1, 10});
    EXPECT_EQ(paths(sel.items), "L0/1 L0/2 L0/3 L0/4");
    // Outside the line: the caret element and the rest of its chain.
    SetEquationCaret(&eq, elementAt(&eq, "L0/4"));
    // The point x 200 lies past the line's 70 units. The selection runs from the caret element,
    // here z (L0/4), to the end of the chain.
    SelectWordAt(&eq, sel, {200, 10});
    EXPECT_EQ(paths(sel.items), "L0/4 L0/5 L0/6 L0/7");
    SetEquationCaret(&eq, elementAt(&eq, "L0/0"));
    // With the caret on the head, everything after the head is selected, and the head itself is
    // not.
    SelectWordAt(&eq, sel, {200, 10});
    EXPECT_EQ(paths(sel.items), "L0/1 L0/2 L0/3 L0/4 L0/5 L0/6 L0/7");
}

TEST(SelectionPaint, HighlightMergesNeighboursAndFillsBoxes) {
    EqModel eq(test::builtInStyle());
    EqBuilder b(&eq);
    EqElement* line = b.line();
    b.text(line, u"abc");
    EqElement* frac = b.add(line, EqTypeFraction, 2);
    b.text(b.arg(frac, 0), u"x");
    b.text(b.arg(frac, 1), u"y");
    // The characters a, b and c span 0 to 30 and the fraction spans 30 to 40. The fraction's
    // second chain is placed separately, so y spans x 30 to 40 and y 12 to 20.
    test::placeRow(line, 0, 0, 10, 20);
    test::placeRow(b.arg(frac, 1), 30, 12, 10, 8);
    eq.placements.push_back({line, 0, 15, 40, 15, 5});
    SheetSelection sel;
    AddToSelection(sel, elementAt(&eq, "L0/1"));
    AddToSelection(sel, elementAt(&eq, "L0/2"));
    AddToSelection(sel, elementAt(&eq, "L0/4/c1/1"));  // inside an unselected structure
    // The line head is selected, yet the test expects only two highlight rectangles, so it adds no
    // area.
    AddToSelection(sel, eq.lines[0]);                  // heads are not painted

    // The painter lives in the inner block, so it is gone before the pixels are read.
    QImage image(60, 30, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        gp::PainterGraphics g(&image);
        PaintSelection(&eq, sel, g);
    }
    // The neighbours a (0 to 10) and b (10 to 20) merge into one 20-wide rectangle. The nested y
    // keeps its own rectangle even though its fraction is not selected.
    ASSERT_EQ(sel.highlight.size(), 2u);
    EXPECT_EQ(sel.highlight[0], QRect(0, 0, 20, 20));
    EXPECT_EQ(sel.highlight[1], QRect(30, 12, 10, 8));
    EXPECT_NE(image.pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_NE(image.pixel(35, 15), qRgb(255, 255, 255));
    // The point x 25 lies in c, which is unselected, so the pixel stays white.
    EXPECT_EQ(image.pixel(25, 5), qRgb(255, 255, 255));
    const QColor fill = image.pixelColor(5, 5);
    EXPECT_GT(fill.blue(), fill.green());  // blue-violet tint over white

    QRect tested;
    EXPECT_TRUE(PointInSelection(sel, {35, 15}, &tested));
    // On a hit, tested receives the line's chain box that placeRow set: four elements 10 wide give
    // 0, 0, 40, 20.
    EXPECT_EQ(tested, QRect(0, 0, 40, 20));
    // The point x 25 lies inside that chain box, yet the result is false, so a hit needs a
    // highlighted rectangle and not just the line's box.
    EXPECT_FALSE(PointInSelection(sel, {25, 5}, &tested));
    // The point x 20 is the first rectangle's right edge and is not a hit, so the right edge is
    // exclusive. A null out-pointer is accepted.
    EXPECT_FALSE(PointInSelection(sel, {20, 5}, nullptr));  // right edge is outside
}

// The rectangles a box at a time against every rectangle made before it,
// in the order made: what the builder must give.
std::vector<QRect> mergedOneByOne(const std::vector<std::array<int, 4>>& boxes) {
    // A reference model: each box joins the first earlier rectangle with the same top and bottom
    // whose span touches or overlaps it, and that rectangle is widened to the union. Otherwise the
    // box starts a new rectangle, even with a zero or negative width.
    std::vector<QRect> rects;
    for (const auto& [left, top, right, bottom] : boxes) {
        bool joined = false;
        for (QRect& r : rects) {
            const int rRight = r.x() + r.width();
            // Touching counts as meeting. For example, a box from 10 to 20 meets a rectangle from
            // 0 to 10 because 10 <= 10, and the pair becomes 0 to 20.
            if (r.y() == top && r.y() + r.height() == bottom && left <= rRight && right >= r.x()) {
                const int l = std::min(left, r.x()), rr = std::max(right, rRight);
                r = QRect(l, top, rr - l, bottom - top);
                joined = true;
                break;
            }
        }
        if (!joined) rects.emplace_back(left, top, right - left, bottom - top);
    }
    return rects;
}

// Feeds the same boxes in the same order to the HighlightBuilder that is tested, which writes into
// rects.
std::vector<QRect> built(const std::vector<std::array<int, 4>>& boxes) {
    std::vector<QRect> rects;
    HighlightBuilder builder(rects);
    for (const auto& [left, top, right, bottom] : boxes) builder.add(left, top, right, bottom);
    return rects;
}

TEST(SelectionPaint, HighlightBuilderMergesAsBoxByBox) {
    struct Case {
        const char* name;
        std::vector<std::array<int, 4>> boxes;  // left, top, right, bottom
    };
    // Each case probes one rule of the model. Only the first match joins; rectangles never merge
    // with each other afterwards; heights must match exactly; order in x does not matter; widths
    // may be zero or negative; and coordinates near the int limits must not overflow.
    const Case cases[] = {
        {"Neighbours", {{0, 0, 10, 20}, {10, 0, 20, 20}, {20, 0, 25, 20}}},
        {"GapThenBridge", {{0, 0, 10, 20}, {30, 0, 40, 20}, {10, 0, 30, 20}, {35, 0, 50, 20}}},
        // The bridge joins the first; the second stays, overlapped, and
        // takes nothing more.
        {"FirstTakesAll", {{0, 0, 10, 20}, {30, 0, 40, 20}, {5, 0, 35, 20}, {38, 0, 45, 20}, {60, 0, 70, 20}}},
        {"OtherHeights", {{0, 0, 10, 20}, {10, 2, 20, 18}, {20, 0, 30, 20}, {30, 2, 40, 18}}},
        {"BackwardsInX", {{50, 0, 60, 20}, {40, 0, 50, 20}, {0, 0, 10, 20}, {10, 0, 40, 20}}},
        {"EmptyWidth", {{10, 0, 10, 20}, {10, 0, 10, 20}, {11, 0, 11, 20}, {9, 0, 11, 20}}},
        {"NegativeWidth",
         {{20, 0, 10, 20}, {0, 0, 5, 20}, {8, 0, 25, 20}, {30, 0, 40, 20}, {36, 0, 32, 20}, {15, 0, 12, 20}}},
        {"NegativeWidthFirst", {{40, 0, 30, 20}, {35, 0, 36, 20}, {20, 0, 50, 20}, {45, 0, 46, 20}}},
        {"NestedChains", {{0, 0, 30, 20}, {5, 2, 15, 9}, {5, 11, 15, 18}, {16, 2, 25, 9}, {15, 2, 16, 9}}},
        {"FarOut", {{INT_MIN / 2, 0, INT_MIN / 2 + 5, 20}, {INT_MAX / 2, 0, INT_MAX / 2 + 5, 20}}},
    };
    // Whole vectors are compared, so order and count must match as well as the areas.
    for (const Case& c : cases) EXPECT_EQ(built(c.boxes), mergedOneByOne(c.boxes)) << c.name;

    // Many boxes over a few rows of a narrow strip: every way they can meet.
    std::mt19937 random(79);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::array<int, 4>> boxes;
        const int count = 1 + int(random() % 60);
        for (int k = 0; k < count; ++k) {
            const int left = int(random() % 80);
            // Widths run from -3 to 10, so zero and negative widths occur.
            const int width = int(random() % 14) - 3;
            const int row = int(random() % 3);
            // Rows start at tops 0, 5 and 10 with height 4. Row 2 sometimes has height 5, so boxes
            // at the same top can differ in bottom and must not merge.
            boxes.push_back({left, row * 5, left + width, row * 5 + 4 + (row == 2 ? int(random() % 2) : 0)});
        }
        // ASSERT stops at the first failing round, whose number the message gives.
        ASSERT_EQ(built(boxes), mergedOneByOne(boxes)) << "round " << round;
    }
}

TEST(SelectionFind, F3MarksBothOccurrences) {
    EqModel eq(test::builtInStyle());
    EqBuilder b(&eq);
    EqElement* line = b.line();
    // The line is "ab" (L0/1, L0/2), "+" (3), "ab" (4, 5), a lone "a" (6) and a fraction (7) with
    // chains "ab" and "Ab".
    b.text(line, u"ab", EqTypeCharItalic);
    b.text(line, u"+");
    b.text(line, u"ab", EqTypeCharItalic);
    b.text(line, u"a", EqTypeCharItalic);
    EqElement* frac = b.add(line, EqTypeFraction, 2);
    b.text(b.arg(frac, 0), u"ab", EqTypeCharItalic);
    b.text(b.arg(frac, 1), u"Ab", EqTypeCharItalic);
    SheetSelection sel;
    SelectRun(sel, elementAt(&eq, "L0/1"), elementAt(&eq, "L0/2"));
    // Selecting the first "ab" gives a count of 2. The marks then cover that run, the second "ab"
    // and the numerator's "ab", but not "Ab" or the lone a.
    EXPECT_EQ(MarkOccurrences(&eq, sel), 2);
    EXPECT_EQ(sel.foundPatternLength, 2);
    std::string marked;
    for (const char* p : {"L0/1", "L0/2", "L0/3", "L0/4", "L0/5", "L0/6", "L0/7/c0/1", "L0/7/c0/2", "L0/7/c1/1"})
        if (elementAt(&eq, p)->mark) marked += std::string(marked.empty() ? "" : " ") + p;
    EXPECT_EQ(marked, "L0/1 L0/2 L0/4 L0/5 L0/7/c0/1 L0/7/c0/2");
    // The reset clears every mark in the equation and also zeroes the stored pattern length.
    ResetFindMarks(&eq, sel, true);
    EXPECT_EQ(sel.foundPatternLength, 0);
    EXPECT_FALSE(EquationHasMarks(&eq));
    // Not one run: nothing is marked.
    ClearSelection(&eq, sel, false);
    AddToSelection(sel, elementAt(&eq, "L0/1"));
    AddToSelection(sel, elementAt(&eq, "L0/4"));
    // Two separate elements are not one run, so nothing is searched or marked.
    EXPECT_EQ(MarkOccurrences(&eq, sel), 0);
    EXPECT_FALSE(EquationHasMarks(&eq));
}

class RestyleFixture : public ::testing::Test {
protected:
    // The line holds "abc" (L0/1 to L0/3), a fraction (L0/4) with italic x and upright y, and d
    // (L0/5).
    RestyleFixture() : eq(test::builtInStyle()), b(&eq) {
        line = b.line();
        b.text(line, u"abc", EqTypeCharItalic);
        frac = b.add(line, EqTypeFraction, 2);
        b.text(b.arg(frac, 0), u"x", EqTypeCharItalic);
        b.text(b.arg(frac, 1), u"y", EqTypeCharUpright);
        b.text(line, u"d", EqTypeCharItalic);
    }
    // Appends the six elements' type numbers as decimal text, so "232212" means types 2, 3, 2, 2,
    // 1, 2 in the order a, b, c, x, y, d.
    std::string types() {
        std::string out;
        for (const char* p : {"L0/1", "L0/2", "L0/3", "L0/4/c0/1", "L0/4/c1/1", "L0/5"})
            out += std::to_string(elementAt(&eq, p)->type);
        return out;
    }
    EqModel eq;
    EqBuilder b;
    EqElement* line;
    EqElement* frac;
    SheetSelection sel;
};

TEST_F(RestyleFixture, RestyleLeavesUnselectedSiblingsAlone) {
    AddToSelection(sel, elementAt(&eq, "L0/2"));
    EXPECT_TRUE(RestyleSelection(&eq, sel, EqTypeCharBold, nullptr));
    // Only b changes, from 2 to 3. Its italic neighbours a and c keep type 2.
    EXPECT_EQ(types(), "232212");
    ClearSelection(&eq, sel, false);
    AddToSelection(sel, frac);  // the structure's chains change, the d after it does not
    EXPECT_TRUE(RestyleSelection(&eq, sel, EqTypeCharSans, nullptr));
    // Both chain characters x and y become type 16, and the d after the fraction keeps 2.
    EXPECT_EQ(types(), "23216162");
    EXPECT_FALSE(RestyleSelection(&eq, sel, EqTypeCharSans, nullptr));  // nothing left to change
    // A style that is no character type changes nothing.
    EXPECT_FALSE(RestyleSelection(&eq, sel, EqTypeGlyphSymbol, nullptr));
}

TEST_F(RestyleFixture, StyleToggleWithoutSelection) {
    struct Case {
        int32_t type;
        int32_t toggled;
    };
    // Style -1 toggles the caret's character: 1 and 2 swap, 3 and 4 swap, and 5, 16 and 17 stay.
    // The call reports true only when the type changed.
    const Case cases[] = {{1, 2}, {2, 1}, {3, 4}, {4, 3}, {5, 5}, {16, 16}, {17, 17}};
    EqElement* c = elementAt(&eq, "L0/3");
    for (const Case& k : cases) {
        c->type = k.type;
        SetEquationCaret(&eq, c);
        EXPECT_EQ(RestyleSelection(&eq, sel, -1, nullptr), k.type != k.toggled) << k.type;
        EXPECT_EQ(c->type, k.toggled) << k.type;
    }
    // Without a selection only characters of types 1-4 are restyled.
    c->type = EqTypeCharText;
    // A text character at the caret is not among types 1 to 4, so a bold request leaves it alone
    // and reports false.
    EXPECT_FALSE(RestyleSelection(&eq, sel, EqTypeCharBold, nullptr));
    EXPECT_EQ(c->type, EqTypeCharText);
    SetEquationCaret(&eq, frac);
    // With the caret on the fraction and no selection, x and y keep types 2 and 1.
    EXPECT_FALSE(RestyleSelection(&eq, sel, EqTypeCharBold, nullptr));
    EXPECT_EQ(types().substr(3, 2), "21");
    // With a selection the toggle works through structures.
    AddToSelection(sel, frac);
    // With the fraction selected, the toggle swaps x from italic to upright and y from upright to
    // italic.
    EXPECT_TRUE(RestyleSelection(&eq, sel, -1, nullptr));
    EXPECT_EQ(elementAt(&eq, "L0/4/c0/1")->type, EqTypeCharUpright);
    EXPECT_EQ(elementAt(&eq, "L0/4/c1/1")->type, EqTypeCharItalic);
}

TEST_F(RestyleFixture, GlyphSymbolsChangeCodeOrWeight) {
    const RenderContext context = RenderContext::FromDataFolder();
    // The library must load from the data folder, or the checks below would compare against
    // nothing.
    ASSERT_NE(context.symbols->glyph(63), nullptr) << "symbol library not found beside the program";
    EqElement* g = b.add(line, EqTypeGlyphSymbol, 0, 360);
    SetEquationCaret(&eq, g);
    // The upright style gives the symbol code 63 and attaches a glyph matching the library's glyph
    // 63 by char code and point count.
    EXPECT_TRUE(RestyleSelection(&eq, sel, EqTypeCharUpright, &context));
    EXPECT_EQ(g->ch, 63);
    ASSERT_TRUE(g->glyph);
    EXPECT_EQ(g->glyph->charCode, context.symbols->glyph(63)->charCode);
    EXPECT_EQ(g->glyph->points.size(), context.symbols->glyph(63)->points.size());
    EXPECT_EQ(eq.renderContext, nullptr);  // the context was only lent
    EXPECT_TRUE(RestyleSelection(&eq, sel, EqTypeCharBold, &context));
    EXPECT_EQ(g->type, EqTypeGlyphSymbolBold);
    // The -1 toggle reports no change for a bold glyph symbol. Italic then returns the type to
    // GlyphSymbol and keeps code 63.
    EXPECT_FALSE(RestyleSelection(&eq, sel, -1, &context));
    EXPECT_TRUE(RestyleSelection(&eq, sel, EqTypeCharItalic, &context));
    EXPECT_EQ(g->type, EqTypeGlyphSymbol);
    EXPECT_EQ(g->ch, 63);
}

TEST_F(RestyleFixture, ColourAndFlagsReachChildChainsOnly) {
    AddToSelection(sel, frac);
    // Gives x the caret mark bit, to show that setting flags keeps it.
    elementAt(&eq, "L0/4/c0/1")->phantom = kCaretMarkBit;
    // The flag reaches the fraction and the elements of its child chains, but not d after it.
    SetSelectionFlagsOn(sel, PhantomFull);
    EXPECT_EQ(frac->phantom, PhantomFull);
    EXPECT_EQ(elementAt(&eq, "L0/4/c1/1")->phantom, PhantomFull);
    EXPECT_EQ(elementAt(&eq, "L0/4/c0/1")->phantom, PhantomFull | kCaretMarkBit);  // the caret mark stays
    EXPECT_EQ(elementAt(&eq, "L0/5")->phantom, 0);
    // Setting 0 clears the phantom flags and still leaves the caret mark bit.
    SetSelectionFlagsOn(sel, 0);
    EXPECT_EQ(elementAt(&eq, "L0/4/c0/1")->phantom, kCaretMarkBit);

    // Across lines: the line head (the line break) keeps its kind.
    EqElement* second = b.line();
    EqElement* z = b.text(second, u"z");
    ClearSelection(&eq, sel, false);
    // From d to z the range holds the new line's head and z, as the assert checks.
    SelectRange(&eq, sel, elementAt(&eq, "L0/5"), z);
    ASSERT_EQ(paths(sel.items), "L1/0 L1/1");
    // The head, which is the line break, keeps phantom 0, and only z takes the flag.
    SetSelectionFlagsOn(sel, PhantomHorizontal);
    EXPECT_EQ(second->phantom, 0);
    EXPECT_EQ(z->phantom, PhantomHorizontal);
    ClearSelection(&eq, sel, false);
    AddToSelection(sel, frac);

    // The colour reaches the fraction and its chain elements, while d keeps 0xFF000000.
    SetSelectionColourOn(sel, 0xFFFF0000);
    EXPECT_EQ(frac->colour, 0xFFFF0000u);
    EXPECT_EQ(elementAt(&eq, "L0/4/c1/1")->colour, 0xFFFF0000u);
    EXPECT_EQ(elementAt(&eq, "L0/5")->colour, 0xFF000000u);
}

TEST(SelectionScanners, SkipBackOverSpacesAndSubscripts) {
    EqModel eq(test::builtInStyle());
    EqBuilder b(&eq);
    EqElement* line = b.line();
    EqElement* x = b.text(line, u"x");
    b.text(line, u" ");
    b.add(line, EqTypeSpaceThin);
    EqElement* blank = b.text(line, u" ", EqTypeCharItalic);
    // Skips back from the italic blank over the thin space and the upright space to x. An element
    // that is no space returns itself.
    EXPECT_EQ(SkipBackOverSpaces(blank), x);
    EXPECT_EQ(SkipBackOverSpaces(x), x);
    EqElement* onlySpaces = b.line();
    EqElement* s = b.add(onlySpaces, EqTypeSpaceQuad);
    // On a line of only spaces the walk ends at the line's head, and null gives null.
    EXPECT_EQ(SkipBackOverSpaces(s), onlySpaces);  // the head is another element
    EXPECT_EQ(SkipBackOverSpaces(nullptr), nullptr);

    EqElement* sub = b.add(line, EqTypeSubscript, 1);
    EqElement* out = nullptr;
    // For a non-script element the result is null and out is left null. For the subscript both
    // give the element, and a superscript gives null even with a null out.
    EXPECT_EQ(IsScriptOfType174(x, &out), nullptr);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(IsScriptOfType174(sub, &out), sub);
    EXPECT_EQ(out, sub);
    EXPECT_EQ(IsScriptOfType174(b.add(line, EqTypeSuperscript, 1), nullptr), nullptr);
}

}  // namespace
}  // namespace toliva
