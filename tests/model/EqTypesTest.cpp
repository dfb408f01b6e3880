/*
 * Checks the type predicates and helpers for equation elements against tables of codes and
 * characters. The fixture holds one model with an empty line. Each call to make() links a new
 * element after the current end of that line's chain, so every case tests a fresh element that the
 * model frees along with the fixture. Range predicates are probed at each bound and just past it,
 * and every element predicate is also called with nullptr. Tests that need no element, such as
 * punctuation characters and dump names, run without the fixture.
 */
#include "model/tree/EqDump.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqTypes.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace toliva {
namespace {

class EqTypesTest : public ::testing::Test {
protected:
    // The model uses default layout settings. The line must exist before any make() call, because
    // make() anchors each new element at the end of the line's chain.
    EqTypesTest() : eq(EqLayoutSettings()) { line = AddEmptyLine(&eq); }

    // A loose element of the equation (deleted with the fixture).
    EqElement* make(int32_t type, uint16_t ch = 0) {
        // FindChainEnd is called again for each element, so elements follow one another in
        // creation order. The parent passed is nullptr, so the element has no enclosing element of
        // its own.
        EqElement* e = NewChildElement(nullptr, type, ch, FindChainEnd(line));
        return e;
    }

    EqModel eq;
    EqElement* line = nullptr;
};

// One predicate, the codes it must accept (mostly the bounds of its ranges) and the codes it must
// reject (mostly the neighbours just outside those bounds).
struct TypeCase {
    const char* name;
    std::function<bool(const EqElement*)> predicate;
    std::vector<int32_t> inside;
    std::vector<int32_t> outside;
};

TEST_F(EqTypesTest, TypePredicatesFollowTheirRanges) {
    // Adjoining ranges do not overlap: 305 is integral but not a big operator, and 306 is the
    // reverse. IsExtArrowType accepts the above (553–563), below (564–574) and glyph (624–643)
    // ranges, but not 575 or 623 between them.
    const std::vector<TypeCase> cases = {
        {"IsCharType", [](auto e) { return IsCharType(e); }, {1, 2, 3, 4, 5, 16, 17}, {0, 6, 15, 18, 64}},
        {"IsStyledCharType", [](auto e) { return IsStyledCharType(e); }, {1, 4, 16, 17}, {0, 5, 6}},
        {"IsGlyphSymbolType", [](auto e) { return IsGlyphSymbolType(e); }, {6, 7, 8}, {5, 9}},
        {"IsOverAccentType", [](auto e) { return IsOverAccentType(e); }, {208, 219}, {207, 220}},
        {"IsUnderAccentType", [](auto e) { return IsUnderAccentType(e); }, {224, 235}, {223, 236}},
        {"IsEnclosureType", [](auto e) { return IsEnclosureType(e); }, {240, 249, 252}, {239, 253}},
        {"IsIntegralType", [](auto e) { return IsIntegralType(e); }, {274, 305, 769, 788}, {273, 306, 768, 789}},
        {"IsBigOperatorType",
         [](auto e) { return IsBigOperatorType(e); },
         {306, 335, 800, 805, 848, 863},
         {305, 336, 799, 806, 847, 864}},
        {"IsBracketType", [](auto e) { return IsBracketType(e); }, {336, 368}, {335, 369}},
        {"IsMatrixType", [](auto e) { return IsMatrixType(e); }, {369, 372}, {368, 373}},
        {"IsArrowSymbolType", [](auto e) { return IsArrowSymbolType(e); }, {506, 550}, {505, 551}},
        {"IsExtArrowType", [](auto e) { return IsExtArrowType(e); }, {553, 564, 574, 624, 643}, {552, 575, 623, 644}},
        {"IsExtArrowAboveType", [](auto e) { return IsExtArrowAboveType(e); }, {553, 563}, {552, 564, 624, 644}},
        {"IsExtArrowBelowType", [](auto e) { return IsExtArrowBelowType(e); }, {564, 574}, {563, 575, 644}},
        {"IsExtArrowGlyphType", [](auto e) { return IsExtArrowGlyphType(e); }, {624, 643}, {623, 644}},
        {"IsFrameMarkType", [](auto e) { return IsFrameMarkType(e); }, {590, 598}, {589, 599}},
        {"IsCompactGroupType", [](auto e) { return IsCompactGroupType(e); }, {133, 134, 608}, {132, 135, 607}},
        {"IsOperatorType", [](auto e) { return IsOperatorType(e); }, {1042, 1289}, {1041, 1290}},
        {"IsRelationOperator",
         [](auto e) { return IsRelationOperator(e); },
         {1049, 1069, 1079, 1080, 1114, 1117, 1132, 1142, 1145, 1167},
         {1042, 1048, 1070, 1078, 1081, 1113, 1118, 1131, 1143, 1144, 1168}},
    };
    // Each code gets a new element, and a failure names both the predicate and the code.
    for (const TypeCase& c : cases) {
        for (int32_t t : c.inside) EXPECT_TRUE(c.predicate(make(t))) << c.name << " " << t;
        for (int32_t t : c.outside) EXPECT_FALSE(c.predicate(make(t))) << c.name << " " << t;
        // Every predicate must also reject nullptr.
        EXPECT_FALSE(c.predicate(nullptr)) << c.name;
    }
}

// One element's type and character, with the expected result of each of the six character
// predicates.
struct CharCase {
    int32_t type;
    uint16_t ch;
    bool space, digit, numberChar, bracketChar, punctuation, cjk;
};

TEST_F(EqTypesTest, CharacterPredicates) {
    // A type-1 element counts as space only for ' ', not for U+00A0. Types 96, 104 and 105 count
    // as space whatever ch holds. '.' is a number character and punctuation, but not a digit.
    // U+2E7F sits just outside the CJK test, while U+4E2D and U+FF01 are inside it.
    const std::vector<CharCase> cases = {
        // type, ch, space, digit, number, bracket, punct, cjk
        {1, ' ', true, false, false, false, false, false},
        {1, 0x00A0, false, false, false, false, false, false},
        {105, 0, true, false, false, false, false, false},
        {96, 'x', true, false, false, false, false, false},
        {104, 0, true, false, false, false, false, false},
        {2, '0', false, true, true, false, false, false},
        {17, '9', false, true, true, false, false, false},
        {1, '.', false, false, true, false, true, false},
        {1, '(', false, false, false, true, false, false},
        {5, '}', false, false, false, true, false, false},
        {1, '<', false, false, false, false, false, false},
        {1, 0x2030, false, false, false, false, true, false},
        {2, 0x4E2D, false, false, false, false, false, true},
        {1, 0xFF01, false, false, false, false, false, true},
        {1, 0x2E7F, false, false, false, false, false, false},
        // Not character types: the code does not count.
        {6, '5', false, false, false, false, false, false},
        {1049, '(', false, false, false, false, false, false},
        {0, ' ', false, false, false, false, false, false},
    };
    // All six predicates are checked on the same element. The trace names the case for each
    // failure.
    for (const CharCase& c : cases) {
        const EqElement* e = make(c.type, c.ch);
        SCOPED_TRACE(std::to_string(c.type) + " U+" + std::to_string(c.ch));
        EXPECT_EQ(IsSpaceElement(e), c.space);
        EXPECT_EQ(IsDigitElement(e), c.digit);
        EXPECT_EQ(IsNumberCharElement(e), c.numberChar);
        EXPECT_EQ(IsBracketCharElement(e), c.bracketChar);
        EXPECT_EQ(IsPunctuationElement(e), c.punctuation);
        EXPECT_EQ(IsCJKElement(e), c.cjk);
    }
}

// The accepted set takes U+2030 but leaves out U+2031, U+00B7, quotes, brackets and the arithmetic
// and comparison signs.
TEST(EqTypesCodes, PunctuationCharacters) {
    const std::u16string yes = u"!#$%&*,./:;?@\\^_|~\u2030";
    for (char16_t c : yes) EXPECT_TRUE(IsPunctuationChar(c)) << int(c);
    const std::u16string no = u"\"'()+-<=>[]{}`0aZ \u00B7\u2031";
    for (char16_t c : no) EXPECT_FALSE(IsPunctuationChar(c)) << int(c);
}

// The dump shows a code by its name in EqType (a code that only bounds a
// range, by its number) and the name reads back to the code.
TEST(EqTypesCodes, DumpNamesReadBackToTheirCodes) {
    // Each code with the exact text DumpTypeName must produce. Codes that only bound a range, and
    // -1, print as their number.
    const struct {
        int32_t type;
        const char* name;
    } cases[] = {
        {EqTypeChainHead, "ChainHead"},
        {EqTypeFraction, "Fraction"},
        {EqTypeSpaceFirst, "SpaceNegThin"},
        {EqTypeArrowSymbolFirst, "ArrowRight"},
        {EqTypeBoxedArrowLast, "BoxedArrowLeftRight"},
        {EqTypeSmall, "Small"},
        {EqTypeBracketMixedLast, "348"},
        {EqTypeOperatorLast, "1289"},
        {-1, "-1"},
    };
    for (const auto& c : cases) EXPECT_EQ(DumpTypeName(c.type), QLatin1String(c.name)) << c.type;
    // Every code from -2 to one past EqTypeSmall, named or not, must read back to itself, so named
    // and numeric output both parse.
    for (int32_t t = -2; t <= EqTypeSmall + 1; ++t)
        EXPECT_EQ(TypeOfDumpName(DumpTypeName(t)), std::optional<int32_t>(t)) << DumpTypeName(t).toStdString();
    // A name with extra letters, or an empty one, matches no code.
    EXPECT_FALSE(TypeOfDumpName(u"Fractions"));
    EXPECT_FALSE(TypeOfDumpName(u""));
}

// Only type 6 with a character from 233 to 354 qualifies. Type 8 fails even with 300, which is
// inside that range.
TEST_F(EqTypesTest, GlyphSymbolOperatorNeedsTypeSixAndItsGlyphRange) {
    EXPECT_TRUE(IsGlyphSymbolOperator(make(6, 233)));
    EXPECT_TRUE(IsGlyphSymbolOperator(make(6, 354)));
    EXPECT_FALSE(IsGlyphSymbolOperator(make(6, 232)));
    EXPECT_FALSE(IsGlyphSymbolOperator(make(6, 355)));
    EXPECT_FALSE(IsGlyphSymbolOperator(make(8, 300)));
}

TEST_F(EqTypesTest, NumericChain) {
    // The head is a type-0 child of a type-1049 element. "3.14" then follows it as type-1
    // characters linked one after another.
    EqElement* number = NewChildElement(make(1049), 0, 0, nullptr);
    EqElement* last = number;
    for (char16_t c : std::u16string(u"3.14")) last = NewChildElement(last->parent, 1, c, last);
    EXPECT_TRUE(IsNumericChain(number));
    // Two steps on from the head is the '.', so the check also holds when it starts mid-chain.
    EXPECT_TRUE(IsNumericChain(number->next->next));  // from the point on

    EqElement* withLetter = NewChildElement(make(1049), 0, 0, nullptr);
    // A type-2 'x' after the '2' makes the chain non-numeric.
    NewChildElement(withLetter->parent, 2, 'x', NewChildElement(withLetter->parent, 1, '2', withLetter));
    EXPECT_FALSE(IsNumericChain(withLetter));

    EqElement* withFraction = NewChildElement(make(1049), 0, 0, nullptr);
    EqElement* one = NewChildElement(withFraction->parent, 1, '1', withFraction);
    // A type-128 element with two arguments, placed after '1', also breaks the chain.
    EqElement* fraction = NewChildElement(withFraction->parent, 128, 0, one);
    NewChildElement(fraction, 0, 0, nullptr);
    NewChildElement(fraction, 0, 0, nullptr);
    EXPECT_FALSE(IsNumericChain(withFraction));

    // A head with nothing after it holds no non-numeric element.
    EXPECT_TRUE(IsNumericChain(NewChildElement(make(1049), 0, 0, nullptr)));
    // A null start gives false, while a head alone gives true.
    EXPECT_FALSE(IsNumericChain(nullptr));
}

TEST_F(EqTypesTest, FractionAncestor) {
    struct Case {
        int32_t outer;
        bool expected;
    };
    // Types 128, 129, 130 and 132 count as fraction ancestors; 131 and 136 do not.
    for (const Case c :
         {Case{128, true}, Case{129, true}, Case{130, true}, Case{131, false}, Case{132, true}, Case{136, false}}) {
        EqElement* outer = make(c.outer);
        EqElement* arg = NewChildElement(outer, 0, 0, nullptr);
        // Two levels down through a bracket.
        EqElement* bracket = NewChildElement(outer, 337, 0, arg);
        // The element x sits inside a type-337 bracket inside the outer element, so the search
        // must climb past the bracket.
        EqElement* inner = NewChildElement(bracket, 0, 0, nullptr);
        EqElement* x = NewChildElement(bracket, 2, 'x', inner);
        EXPECT_EQ(HasFractionAncestor(x), c.expected) << c.outer;
        EXPECT_EQ(HasFractionAncestor(arg), c.expected) << c.outer;
        // The search starts at the parent, so an outer element with no fraction above it gives
        // false.
        EXPECT_FALSE(HasFractionAncestor(outer)) << "the element itself does not count";
    }
    EXPECT_FALSE(HasFractionAncestor(nullptr));
}

TEST_F(EqTypesTest, BracketDelimiters) {
    struct Case {
        int32_t type;
        uint16_t ch;
        int left, right;
    };
    // Types 353–359 have only a left delimiter and 360–366 only a right one. Types 367 and 368
    // repeat 338 and 340. For types 336 and 1, the character supplies the delimiters: its high
    // byte is the left one and its low byte the right one, so 0x0311 gives 3 and 17, and 0x2122
    // gives 0x21 and 0x22.
    const std::vector<Case> cases = {
        {336, 0x0311, 3, 17},
        {337, 0, 1, 17},
        {338, 0, 2, 18},
        {367, 0, 2, 18},
        {339, 0, 3, 19},
        {340, 0, 4, 20},
        {368, 0, 4, 20},
        {341, 0, 5, 21},
        {342, 0, 6, 22},
        {343, 0, 7, 24},
        {344, 0, 8, 23},
        {345, 0, 9, 25},
        {346, 0, 2, 2},
        {347, 0, 18, 18},
        {348, 0, 18, 2},
        {349, 0, 1, 18},
        {350, 0, 2, 17},
        {351, 0, 4, 21},
        {352, 0, 5, 20},
        {353, 0, 1, 0},
        {354, 0, 2, 0},
        {355, 0, 3, 0},
        {356, 0, 4, 0},
        {357, 0, 5, 0},
        {358, 0, 6, 0},
        {359, 0, 9, 0},
        {360, 0, 0, 17},
        {361, 0, 0, 18},
        {362, 0, 0, 19},
        {363, 0, 0, 20},
        {364, 0, 0, 21},
        {365, 0, 0, 22},
        {366, 0, 0, 25},
        {1, 0x2122, 0x21, 0x22},
        // Listed types ignore the character.
        {337, 0xFFFF, 1, 17},
    };
    for (const Case& c : cases) {
        const BracketDelimiters d = GetBracketDelimiters(make(c.type, c.ch));
        EXPECT_EQ(d.left, c.left) << c.type;
        EXPECT_EQ(d.right, c.right) << c.type;
    }
    // A null element gives left 0.
    EXPECT_EQ(GetBracketDelimiters(nullptr).left, 0);
}

}  // namespace
}  // namespace toliva
