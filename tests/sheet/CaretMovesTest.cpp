// Caret moves over one line holding a fraction, a long division, a root, a
// 2 x 2 matrix, a three-chain integral, a big operator and a bracket, and a
// second line below it. Boxes are placed by hand where Up and Down need them.
#include "SheetFixtures.h"

#include "editing/CaretMoves.h"
#include "editing/HitTest.h"

#include "common/ModelFixtures.h"
#include "model/tree/EqBuilder.h"
#include "model/tree/EqTypeRoutes.h"

#include <gtest/gtest.h>

#include <string>

namespace toliva {
namespace {

using test::elementAt;
using test::elementPath;

class CaretFixture : public ::testing::Test {
protected:
    CaretFixture() : eq(test::builtInStyle()), b(&eq) {
        // L0: a  x/y  long division  root  [1 2; 3 4]  integral  big operator  (u)  b
        EqElement* l0 = b.line();
        b.text(l0, u"a", EqTypeCharItalic);
        EqElement* frac = b.add(l0, EqTypeFraction, 2);
        b.text(b.arg(frac, 0), u"x", EqTypeCharItalic);
        b.text(b.arg(frac, 1), u"y", EqTypeCharItalic);
        EqElement* division = b.add(l0, EqTypeLongDivision, 3);
        b.text(b.arg(division, 0), u"p");
        b.text(b.arg(division, 1), u"q");
        b.text(b.arg(division, 2), u"r");
        EqElement* root = b.add(l0, EqTypeRoot, 2);
        b.text(b.arg(root, 0), u"s");
        b.text(b.arg(root, 1), u"3");
        EqElement* matrix = b.add(l0, EqTypeMatrix, 4);
        // Two rows by two columns, so args 0 and 1 form row 0 and args 2 and 3 form row 1. The
        // Up/Down rows of the key table rely on this row-major order.
        SetMatrixCounts(matrix, 2, 2);
        // u'1' + i gives the cells the texts "1" to "4" in order.
        for (int i = 0; i < 4; ++i) b.text(b.arg(matrix, i), std::u16string(1, char16_t(u'1' + i)));
        // Built with three chains. The key table expects Right from L0/5 to enter chain 1, and
        // Left from L0/6 to enter chain 2.
        EqElement* integral = b.add(l0, EqTypeIntegralFirst + 2, 3);
        b.text(b.arg(integral, 0), u"f");
        b.text(b.arg(integral, 1), u"0");
        b.text(b.arg(integral, 2), u"1");
        EqElement* big = b.add(l0, EqTypeBigOperatorFirst, 3);
        b.text(b.arg(big, 0), u"k");
        b.text(b.arg(big, 1), u"i");
        b.text(b.arg(big, 2), u"n");
        EqElement* bracket = b.add(l0, EqTypeBracketFirst, 1);
        b.text(b.arg(bracket, 0), u"u");
        b.text(l0, u"b", EqTypeCharItalic);
        // L1: c d
        EqElement* l1 = b.line();
        b.text(l1, u"cd", EqTypeCharItalic);

        // Boxes: top-level elements 20 wide in a row, line 1 at y 100.
        test::placeRow(l0, 0, 0, 20, 20);
        test::placeRow(l1, 0, 100, 20, 20);
        // The fraction's numerator over its denominator.
        test::placeRow(b.arg(frac, 0), 20, -10, 10, 8);
        test::placeRow(b.arg(frac, 1), 20, 12, 10, 8);
        // The matrix cells, two by two.
        for (int i = 0; i < 4; ++i)
            test::placeRow(b.arg(matrix, i), 80 + 10 * float(i % 2), i < 2 ? -10.0f : 12.0f, 10, 8);
    }

    // Builds the caret from a path, presses one named key, and returns the path of where the caret
    // goes. A bad start or key name returns a text that no expected value holds, so a mistyped row
    // fails on its own.
    std::string press(const std::string& start, const std::string& key) {
        EqElement* caret = elementAt(&eq, start);
        // elementAt yields null for a path that names nothing, as PathsNameElements shows with a
        // chain the fraction lacks.
        if (!caret) return "bad start " + start;
        EqElement* target = nullptr;
        // The bool makes the move a selecting one, which steps over a structure whole instead of
        // entering its chains.
        if (key == "Left") target = CaretLeft(&eq, caret, false);
        else if (key == "Right") target = CaretRight(&eq, caret, false);
        else if (key == "Shift+Left") target = CaretLeft(&eq, caret, true);
        else if (key == "Shift+Right") target = CaretRight(&eq, caret, true);
        else if (key == "Up") target = CaretUp(&eq, caret);
        else if (key == "Down") target = CaretDown(&eq, caret);
        else if (key == "Home") target = CaretHome(caret);
        else if (key == "End") target = CaretEnd(caret);
        else if (key == "Tab") target = CaretTab(caret);
        else return "bad key " + key;
        return elementPath(target);
    }

    EqModel eq;
    EqBuilder b;
};

// Each path must round-trip through elementAt and elementPath. A chain index past the structure's
// chain count must give null.
TEST_F(CaretFixture, PathsNameElements) {
    for (const char* path : {"L0/0", "L0/2/c1/1", "L0/5/c3/0", "L1/2"})
        EXPECT_EQ(elementPath(elementAt(&eq, path)), path);
    EXPECT_EQ(elementAt(&eq, "L0/2/c2/0"), nullptr);
}

struct KeyCase {
    const char* start;
    const char* key;
    const char* expected;  // "none": the key does nothing
};

TEST_F(CaretFixture, KeyTable) {
    const KeyCase cases[] = {
        // Line ends.
        {"L0/0", "Left", "none"},
        {"L1/2", "Right", "none"},
        {"L0/9", "Right", "L1/0"},
        {"L1/0", "Left", "L0/9"},
        // Fraction: enter from either side, leave from the chains.
        {"L0/2", "Left", "L0/2/c0/1"},
        {"L0/1", "Right", "L0/2/c0/0"},
        {"L0/2/c0/1", "Right", "L0/2"},
        {"L0/2/c0/0", "Left", "L0/1"},
        {"L0/2/c1/0", "Left", "L0/1"},
        {"L0/2/c1/1", "Right", "L0/2"},
        // Long division: in by chain 1, then chain 0, then out; left through 2, 1, 0.
        {"L0/2", "Right", "L0/3/c1/0"},
        {"L0/3/c1/1", "Right", "L0/3/c0/0"},
        {"L0/3/c0/1", "Right", "L0/3"},
        {"L0/3", "Left", "L0/3/c0/1"},
        {"L0/3/c0/0", "Left", "L0/3/c1/1"},
        {"L0/3/c2/0", "Left", "L0/3/c1/1"},
        {"L0/3/c2/1", "Right", "L0/3"},
        {"L0/3/c1/0", "Left", "L0/2"},
        // Root with an index: in by the index (chain 1), on to the radicand.
        {"L0/3", "Right", "L0/4/c1/0"},
        {"L0/4/c1/1", "Right", "L0/4/c0/0"},
        {"L0/4/c0/0", "Left", "L0/4/c1/1"},
        {"L0/4/c1/0", "Left", "L0/3"},
        {"L0/4", "Left", "L0/4/c0/1"},
        // 2 x 2 matrix: along a row, never across rows.
        {"L0/4", "Right", "L0/5/c0/0"},
        {"L0/5/c0/1", "Right", "L0/5/c1/0"},
        {"L0/5/c1/0", "Left", "L0/5/c0/1"},
        {"L0/5/c2/0", "Left", "L0/4"},
        {"L0/5/c1/1", "Right", "L0/5"},
        {"L0/5/c2/1", "Right", "L0/5/c3/0"},
        {"L0/5", "Left", "L0/5/c3/1"},
        // Three-chain integral and big operator.
        {"L0/5", "Right", "L0/6/c1/0"},
        {"L0/6/c1/1", "Right", "L0/6/c2/0"},
        {"L0/6/c0/1", "Right", "L0/6/c2/0"},
        {"L0/6/c2/1", "Right", "L0/6"},
        {"L0/6", "Left", "L0/6/c2/1"},
        {"L0/6/c2/0", "Left", "L0/6/c0/1"},
        {"L0/6/c1/0", "Left", "L0/6/c0/1"},
        {"L0/6/c0/0", "Left", "L0/5"},
        {"L0/6", "Right", "L0/7/c1/0"},
        {"L0/7/c1/0", "Left", "L0/7/c0/1"},
        {"L0/7", "Left", "L0/7/c2/1"},
        // Bracket with one chain.
        {"L0/7", "Right", "L0/8/c0/0"},
        {"L0/8", "Left", "L0/8/c0/1"},
        {"L0/8/c0/1", "Right", "L0/8"},
        {"L0/8/c0/0", "Left", "L0/7"},
        // Shift passes structures whole.
        {"L0/1", "Shift+Right", "L0/2"},
        {"L0/2", "Shift+Left", "L0/1"},
        {"L0/2/c0/1", "Shift+Right", "L0/2"},
        {"L0/4/c0/0", "Shift+Left", "L0/3"},
        // Home and End: a second press climbs out of the structure.
        {"L0/2/c0/1", "Home", "L0/2/c0/0"},
        {"L0/2/c0/0", "Home", "L0/0"},
        {"L0/0", "Home", "none"},
        {"L0/2/c0/0", "End", "L0/2/c0/1"},
        {"L0/2/c0/1", "End", "L0/9"},
        {"L0/9", "End", "none"},
        // Tab: through the chains, then after the structure.
        {"L0/2/c0/1", "Tab", "L0/2/c1/0"},
        {"L0/2/c1/1", "Tab", "L0/2"},
        {"L0/1", "Tab", "L0/2/c0/0"},
        {"L0/9", "Tab", "none"},
        {"L0/8/c0/1", "Tab", "none"},
        // Up and Down onto structures: the upper and lower chains.
        {"L0/2", "Up", "L0/2/c0/1"},
        {"L0/2", "Down", "L0/2/c1/1"},
        {"L0/1", "Down", "L0/2/c1/0"},
        {"L0/1", "Up", "L0/2/c0/0"},
        {"L0/3", "Up", "L0/3/c2/1"},
        {"L0/3", "Down", "L1/2"},
        {"L0/4", "Down", "L0/5/c2/0"},
        {"L0/5", "Up", "L0/5/c1/1"},
        {"L0/5", "Down", "L0/5/c3/1"},
        {"L0/4", "Up", "L0/5/c0/0"},
        // Up and Down by the boxes.
        {"L0/2/c0/1", "Down", "L0/2/c1/1"},
        {"L0/2/c0/0", "Down", "L0/2/c1/0"},
        {"L0/2/c1/1", "Up", "L0/2/c0/1"},
        {"L0/2/c0/1", "Up", "none"},
        {"L0/5/c2/1", "Up", "L0/5/c0/1"},
        {"L0/5/c1/1", "Down", "L0/5/c3/1"},
        {"L0/5/c0/1", "Up", "none"},
        {"L0/5/c3/1", "Down", "L1/2"},
        {"L1/1", "Up", "L0/1"},
        {"L1/1", "Down", "none"},
    };
    // The start and the key are streamed into the failure text, so a failing row names itself
    // among the many.
    for (const KeyCase& c : cases) EXPECT_EQ(press(c.start, c.key), c.expected) << c.start << " " << c.key;
}

// An equation with no lines has neither a first nor a last caret spot, and both calls give null.
TEST_F(CaretFixture, DocumentEnds) {
    EXPECT_EQ(elementPath(DocumentStart(&eq)), "L0/0");
    EXPECT_EQ(elementPath(DocumentEnd(&eq)), "L1/2");
    EqModel empty(test::builtInStyle());
    EXPECT_EQ(DocumentStart(&empty), nullptr);
    EXPECT_EQ(DocumentEnd(&empty), nullptr);
}

TEST_F(CaretFixture, CaretInCalculationResultMovesFromTheResult) {
    EqElement* line = eq.lines[1];
    EqElement* result = b.add(line, EqTypeCalcResult, 1);
    b.text(b.arg(result, 0), u"42");
    // The result is passed over whole: Left from inside acts as from the result.
    EXPECT_EQ(elementPath(CaretLeft(&eq, elementAt(&eq, "L1/3/c0/1"), false)), "L1/2");
    EXPECT_EQ(elementPath(CaretRight(&eq, elementAt(&eq, "L1/2"), false)), "L1/3");
}

// fromRight is the chain entered when the caret comes in from the structure's right side, by Left.
// fromLeft is the chain entered when it comes in by Right.
struct ChainCase {
    int32_t type;
    int chains;
    int fromRight, fromLeft;
};

// The same type may enter different chains by its chain count. The first integral type enters 0
// with one chain, but 2 from the right and 1 from the left with three chains.
TEST(CaretChainRules, EnteringChains) {
    const ChainCase cases[] = {
        {EqTypeFraction, 2, 0, 0},
        {EqTypeBevelledFraction, 2, 1, 0},
        {EqTypeSlashFraction, 2, 1, 0},
        {EqTypeLongDivision, 3, 0, 1},
        {EqTypeSqrt, 1, 0, 0},
        {EqTypeRoot, 2, 0, 1},
        {EqTypeSubSuperscript, 2, 0, 1},
        {EqTypeSuperscript, 1, 0, 0},
        {EqTypeMatrix, 4, 3, 0},
        {EqTypeMatrixRow, 3, 2, 0},
        {EqTypeIntegralFirst, 1, 0, 0},
        {EqTypeIntegralFirst, 3, 2, 1},
        {EqTypeBigOperatorFirst, 2, 1, 0},
        {EqTypeBracketFirst, 1, 0, 0},
        {EqTypeBracketFirst, 2, 1, 0},
        {EqTypeOverUnderScript, 3, 0, 0},
    };
    EqModel eq(test::builtInStyle());
    EqBuilder b(&eq);
    EqElement* line = b.line();
    for (const ChainCase& c : cases) {
        // Each structure is added to the same line; each row only queries the structure it just
        // built.
        EqElement* s = b.add(line, c.type, c.chains);
        EXPECT_EQ(EnteringChain(s, true), c.fromRight) << c.type;
        EXPECT_EQ(EnteringChain(s, false), c.fromLeft) << c.type;
    }
    // A structure without chains has nothing to enter, and the answer is −1.
    EXPECT_EQ(EnteringChain(b.add(line, EqTypeFraction, 0), true), -1);
}

TEST(CaretChainRules, SiblingChains) {
    EqModel eq(test::builtInStyle());
    EqBuilder b(&eq);
    EqElement* line = b.line();
    EqElement* vector = b.add(line, EqTypeMatrixRow, 3);
    // A row steps one chain at a time, with −1 past either end.
    EXPECT_EQ(SiblingChain(vector, 1, true), 0);
    EXPECT_EQ(SiblingChain(vector, 0, true), -1);
    EXPECT_EQ(SiblingChain(vector, 1, false), 2);
    EXPECT_EQ(SiblingChain(vector, 2, false), -1);
    EqElement* matrix = b.add(line, EqTypeMatrix, 6);
    // Two rows of three columns: chains 0–2 are row 0 and chains 3–5 are row 1, so stepping never
    // wraps from one row into the next.
    SetMatrixCounts(matrix, 2, 3);
    EXPECT_EQ(SiblingChain(matrix, 2, false), -1);  // end of row 0
    EXPECT_EQ(SiblingChain(matrix, 3, true), -1);   // start of row 1
    EXPECT_EQ(SiblingChain(matrix, 4, true), 3);
    EXPECT_EQ(SiblingChain(matrix, 4, false), 5);
    EqElement* bevelled = b.add(line, EqTypeBevelledFraction, 2);
    EXPECT_EQ(SiblingChain(bevelled, 0, false), 1);
    EXPECT_EQ(SiblingChain(bevelled, 1, true), 0);
    // With two chains, chain 0 steps right to 1 and chain 1 has nowhere further right.
    EqElement* integral2 = b.add(line, EqTypeIntegralFirst, 2);
    EXPECT_EQ(SiblingChain(integral2, 0, false), 1);
    EXPECT_EQ(SiblingChain(integral2, 1, false), -1);
    // The fraction's chains lie above each other, so neither has a sibling to the side.
    EqElement* fraction = b.add(line, EqTypeFraction, 2);
    EXPECT_EQ(SiblingChain(fraction, 0, false), -1);
    EXPECT_EQ(SiblingChain(fraction, 1, true), -1);
    EqElement* sqrt = b.add(line, EqTypeSqrt, 1);
    EXPECT_EQ(SiblingChain(sqrt, 0, true), -1);
    EXPECT_EQ(SiblingChain(sqrt, 0, false), -1);
}

TEST(CaretChainRules, UpperAndLowerChains) {
    struct Case {
        int32_t type;
        int chains;
        int upper, lower;
    };
    const Case cases[] = {
        {EqTypeFraction, 2, 0, 1},
        {EqTypeSmallFraction, 2, 0, -1},
        {EqTypeLongDivision, 3, 2, -1},
        {EqTypeSuperscript, 1, 0, -1},
        {EqTypeBarScripts, 2, 0, 1},
        {EqTypeSubscript, 1, -1, 0},
        {EqTypeSubSuperscript, 2, 0, 1},
        {EqTypeOverScript, 2, 1, -1},
        {EqTypeOverUnderScript, 3, 1, 2},
        {EqTypeUnderScript, 2, -1, 1},
        {EqTypeExtArrowPlain, 1, 0, -1},
        {EqTypeExtArrowBelowPlain, 2, 0, 1},
        {EqTypeExtArrowBelowEquals, 2, 0, -1},
        {EqTypeRoot, 2, -1, -1},
        {EqTypeMatrixRow, 3, -1, -1},
    };
    EqModel eq(test::builtInStyle());
    EqBuilder b(&eq);
    EqElement* line = b.line();
    // −1 in a row means the type has no chain above, or none below, to move into.
    for (const Case& c : cases) {
        EqElement* s = b.add(line, c.type, c.chains);
        EXPECT_EQ(UpperChain(s, true), c.upper) << c.type;
        EXPECT_EQ(LowerChain(s, true), c.lower) << c.type;
    }
    // A 3 x 2 matrix: from the right the last cell of row 0 and the last
    // cell; from the left cell 0 and the first cell of the last row.
    EqElement* m = b.add(line, EqTypeMatrix, 6);
    // From the right, the upper chain is columns − 1 = 1 and the lower is 6 − 1 = 5. From the
    // left, the lower is (3 − 1) · 2 = 4.
    SetMatrixCounts(m, 3, 2);
    EXPECT_EQ(UpperChain(m, true), 1);
    EXPECT_EQ(UpperChain(m, false), 0);
    EXPECT_EQ(LowerChain(m, true), 5);
    EXPECT_EQ(LowerChain(m, false), 4);
}

// The caret rules as they were written against the type codes themselves,
// before the route rows carried them; every code with one to four chains
// must move the same.
namespace old {

// Codes in these ranges enter from the right at their last chain. With three or more chains they
// enter from the left at chain 1, and step left from chain 2 or higher to chain 0.
bool limits(int32_t t) {
    return (t >= 274 && t <= 335) || (t >= 769 && t <= 788) || (t >= 800 && t <= 805) || (t >= 848 && t <= 863);
}
// These four codes enter from the right at the last chain and from the left at chain 0. stacked
// finds their upper and lower chains by rows and columns.
bool matrix(int32_t t) { return t >= 369 && t <= 372; }
// True where chains 0 and 1 step to each other and a right entry lands on chain 1. The range
// qualifies only with more than one chain.
bool pairsFirstTwo(const EqElement* s) {
    return s->type == 129 || s->type == 130 || (s->type >= 336 && s->type <= 368 && s->children.size() > 1);
}

// A four-chain code in the limits ranges gives 3 from the right and 1 from the left. Any single
// chain is entered at 0 from either side.
int entering(const EqElement* s, bool fromRight) {
    const int n = int(s->children.size());
    if (n == 0) return -1;
    const int32_t t = s->type;
    if (fromRight) {
        if (n == 1) return 0;
        if (limits(t) || matrix(t)) return n - 1;
        return pairsFirstTwo(s) ? 1 : 0;
    }
    if (matrix(t)) return 0;
    if (n >= 3) return (limits(t) || t == 131) ? 1 : 0;
    if (n == 2) return (t == 137 || t == 175) ? 1 : 0;
    return 0;
}

// Fewer than two chains, or a chain index out of range, never has a sibling.
int sibling(const EqElement* s, int b, bool left) {
    const int n = int(s->children.size());
    if (n < 2 || b < 0 || b >= n) return -1;
    const int32_t t = s->type;
    // Steps stay inside a row. With 3 columns, chain 3 starts row 1 (3 % 3 == 0), so left gives
    // −1, while chain 4 gives 3 to the left and 5 to the right.
    if (t == 371) {
        const int columns = MatrixColumnCount(s);
        if (left) return (b > 0 && b % columns != 0) ? b - 1 : -1;
        return (b + 1 < n && (b + 1) % columns != 0) ? b + 1 : -1;
    }
    // This code steps by one across all its chains, stopping only at either end.
    if (t == 369) {
        const int target = left ? b - 1 : b + 1;
        return (target >= 0 && target < n) ? target : -1;
    }
    if (left) {
        if (b == 0) return (t == 131 || t == 137) ? 1 : -1;
        if (b == 1) return (limits(t) || pairsFirstTwo(s)) ? 0 : -1;
        if (limits(t)) return 0;
        return t == 131 ? 1 : -1;
    }
    // The right step from chain 0 in the limits ranges skips to chain 2 when there are three or
    // more chains, else goes to 1.
    if (b == 0) {
        if (limits(t)) return n < 3 ? 1 : 2;
        return pairsFirstTwo(s) ? 1 : -1;
    }
    if (b == 1) {
        if (limits(t) && n > 2) return 2;
        return (t == 131 || t == 137) ? 0 : -1;
    }
    return -1;
}

// Serves both UpperChain (upper true) and LowerChain (upper false); chain stays −1 for a code no
// branch names.
int stacked(const EqElement* s, bool fromRight, bool upper) {
    if (s->children.empty()) return -1;
    const int32_t t = s->type;
    int chain = -1;
    if (matrix(t)) {
        const int rows = MatrixRowCount(s), columns = MatrixColumnCount(s);
        // A matrix of one row has nothing above or below its cells.
        if (rows < 2) return -1;
        if (upper) chain = fromRight ? columns - 1 : 0;
        else chain = fromRight ? int(s->children.size()) - 1 : (rows - 1) * columns;
    } else if (upper) {
        if (t == 128 || t == 129 || t == 132 || t == 173 || t == 181 || t == 182 || t == 175) chain = 0;
        else if (t == 131) chain = 2;
        else if (t == 177 || t == 178) chain = 1;
        else if (t >= 553 && t <= 574) chain = 0;
    } else {
        if (t == 128 || t == 129 || t == 181 || t == 182 || t == 175 || t == 179 || t == 180) chain = 1;
        else if (t == 174) chain = 0;
        else if (t == 178) chain = 2;
        else if (t >= 564 && t < 574) chain = 1;
    }
    // A chain the element lacks is refused: code 131 with two chains would ask for chain 2 and
    // gets −1. The −1 of an unmatched code passes unchanged because it is below any size.
    return chain < int(s->children.size()) ? chain : -1;
}

}  // namespace old

// Checks every code up to 16 past the last routed one, at one to four chains. All four
// route-driven calls, plus SiblingChain from each chain in both directions, must match the
// code-based rules above.
TEST(CaretChainRules, EveryTypeKeepsTheRulesItHadByCode) {
    EqModel eq(test::builtInStyle());
    EqBuilder b(&eq);
    int wrong = 0;
    for (int32_t t = 0; t <= kLastRoutedType + 16; ++t) {
        for (int n = 1; n <= 4; ++n) {
            // A fresh line for each structure keeps the structures apart.
            EqElement* line = b.line();
            EqElement* s = b.add(line, t, n);
            // Matrices get two rows and n / 2 columns, at least one: n = 4 gives 2 × 2, and n = 1
            // gives 2 × 1.
            if (t == EqTypeMatrix) SetMatrixCounts(s, 2, n / 2 > 0 ? n / 2 : 1);
            bool same = EnteringChain(s, true) == old::entering(s, true) &&
                        EnteringChain(s, false) == old::entering(s, false) &&
                        UpperChain(s, true) == old::stacked(s, true, true) &&
                        UpperChain(s, false) == old::stacked(s, false, true) &&
                        LowerChain(s, true) == old::stacked(s, true, false) &&
                        LowerChain(s, false) == old::stacked(s, false, false);
            for (int chain = 0; chain < n; ++chain)
                same = same && SiblingChain(s, chain, true) == old::sibling(s, chain, true) &&
                       SiblingChain(s, chain, false) == old::sibling(s, chain, false);
            // Every mismatch is counted, but only the first five are reported, so one broken rule
            // does not flood the output.
            if (!same && ++wrong <= 5) ADD_FAILURE() << "type " << t << " with " << n << " chains";
        }
        // Clearing after each code drops its four lines before the next code is built.
        ClearEquation(&eq);
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace toliva
