// The MathML writer: trees and the MathML they give.
#include "MathMLWriter.h"
#include "model/draw/GlyphOutline.h"
#include "model/draw/SymbolLibrary.h"
#include "tex/MathML.h"

#include "model/draw/GlyphOutline.h"
#include "model/tree/EqBuilder.h"
#include "model/tree/EqModel.h"
#include "tests/common/ModelFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>

namespace toliva {
namespace {

const std::string kOpen = "<math xmlns=\"http://www.w3.org/1998/Math/MathML\">";
const std::string kClose = "</math>";

// The content of the "math" root, without formatting.
std::string body(const EqModel& eq, const TeXWriteContext& context = TeXWriteContext()) {
    // The writer is run with format_raw and no XML declaration, so the whole document comes back
    // on one line and only the root tags have to be cut off.
    const std::string text =
        EquationToMathML(eq, context, pugi::format_raw | pugi::format_no_declaration).toStdString();
    // With no content the root self-closes as kOpen with its final ">" replaced by "/>". That case
    // maps to "", so empty-output cases compare against an empty string.
    if (text == kOpen.substr(0, kOpen.size() - 1) + "/>") return "";
    // Any other shape returns the full text behind a prefix, so a failing EXPECT_EQ prints what
    // was actually written rather than a cut-up string.
    if (text.size() < kOpen.size() + kClose.size() || text.compare(0, kOpen.size(), kOpen) != 0 ||
        text.compare(text.size() - kClose.size(), kClose.size(), kClose) != 0)
        return "unexpected root: " + text;
    // Strips the opening and closing root tags; the remaining middle is exactly the sequence of
    // MathML elements under the root.
    return text.substr(kOpen.size(), text.size() - kOpen.size() - kClose.size());
}

// Shorthands for building lines.
struct Tree {
    // The builder every shorthand forwards to; it is borrowed, not owned, and must outlive the
    // Tree.
    EqBuilder& b;
    // The default chain that text and add append to when no chain is passed, normally the
    // equation's line.
    EqElement* line;

    // A non-null chain overrides line, so a case can fill an argument chain of an element it built
    // earlier.
    EqElement* text(std::u16string_view s, int type = EqTypeCharItalic, EqElement* chain = nullptr) {
        return b.text(chain ? chain : line, s, type);
    }
    // children is how many argument chains the new element gets, and ch is its character field,
    // which many cases use as a code rather than a letter.
    EqElement* add(int type, int children = 0, uint16_t ch = 0, EqElement* chain = nullptr) {
        return b.add(chain ? chain : line, type, children, ch);
    }
    // An element whose child chains hold the given italic texts.
    EqElement* with(int type, std::initializer_list<std::u16string_view> args, uint16_t ch = 0,
                    EqElement* chain = nullptr) {
        // The element is given exactly as many chains as there are texts, so a case that passes
        // fewer texts than a type usually has tests how the writer treats the missing chains.
        EqElement* e = add(type, int(args.size()), ch, chain);
        int i = 0;
        // Each text goes, italic, into the argument chain with the same index, so {u"a", u"b"}
        // puts a in chain 0 and b in chain 1.
        for (std::u16string_view a : args) b.text(EqBuilder::arg(e, i++), a, EqTypeCharItalic);
        return e;
    }
};

// One parameterised case: a readable name, a function that fills a fresh line, and the exact body
// text expected from it.
struct Case {
    const char* name;
    std::function<void(Tree&)> build;
    std::string expected;
};

// GoogleTest calls this to print a parameter, so a failure shows the case name instead of raw
// bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string mi(const std::string& x) { return "<mi>" + x + "</mi>"; }
// An empty row is expected in self-closed form, matching how an empty mrow is serialised.
std::string row(const std::string& x) { return x.empty() ? "<mrow/>" : "<mrow>" + x + "</mrow>"; }

class MathMLWriterCases : public ::testing::TestWithParam<Case> {};

TEST_P(MathMLWriterCases, Writes) {
    const Case& c = GetParam();
    // Each case gets a fresh model with the built-in style, so no case sees another's elements.
    EqModel eq(test::builtInStyle());
    EqBuilder b(&eq);
    // The Tree's default chain is the equation's line, so plain t.text and t.add calls append at
    // top level.
    Tree t{b, b.line()};
    c.build(t);
    EXPECT_EQ(body(eq), c.expected);
}

const Case kCharacters[] = {
    {"ItalicLetter", [](Tree& t) { t.text(u"x"); }, mi("x")},
    {"UprightRunIsOneToken",
     [](Tree& t) {
         // Type 1 makes "sin" one upright run; it becomes a single mi with mathvariant normal,
         // while the italic x that follows is its own token.
         t.text(u"sin", 1);
         t.text(u"x");
     },
     "<mi mathvariant=\"normal\">sin</mi>" + mi("x")},
    {"DigitsAndLettersSplit", [](Tree& t) { t.text(u"12ab3", 1); },
     "<mn>12</mn><mi mathvariant=\"normal\">ab</mi><mn>3</mn>"},
    {"ItalicLettersStaySeparate", [](Tree& t) { t.text(u"ab"); }, mi("a") + mi("b")},
    // A number is upright by default, so a styled digit names its style; a
    // sans-serif letter is written as the letter of the sans-serif alphabet.
    {"StyledTypes",
     [](Tree& t) {
         // Letters and digits are checked with each style type. As the comment above notes, digits
         // carry a mathvariant unless they are in the default upright style (type 1).
         t.text(u"a", 3);
         t.text(u"b", 4);
         t.text(u"c", 16);
         t.text(u"7", 3);
         t.text(u"8", 2);
         t.text(u"9", 1);
         // Type 17 "t1" splits into a monospace mi t and a monospace mn 1, so the style is carried
         // onto both tokens.
         t.text(u"t1", 17);
     },
     "<mi mathvariant=\"bold\">a</mi><mi mathvariant=\"bold-italic\">b</mi><mi>\U0001D5BC</mi><mn mathvariant=\"bold\">7</mn>"
     "<mn mathvariant=\"italic\">8</mn><mn>9</mn><mi mathvariant=\"monospace\">t</mi><mn mathvariant=\"monospace\">1</mn>"},
    // U+2127 is no letter the reader takes as italic: it says so.
    // Delta and Sigma stay the Greek letters: U+2206 and U+2211 are operators.
    {"ReplacedLetters", [](Tree& t) { t.text(u"\u0127\u01B1\u0394\u03A3"); },
     mi("ℏ") + "<mi mathvariant=\"italic\">℧</mi>" + mi("Δ") + mi("Σ")},
    {"UprightGreekCapitalsAreLetters", [](Tree& t) { t.text(u"\u0394\u03A3", 1); },
     "<mi mathvariant=\"normal\">ΔΣ</mi>"},
    {"CaronLettersSurvive", [](Tree& t) { t.text(u"\u017D\u017E", 1); }, "<mi mathvariant=\"normal\">Žž</mi>"},
    {"ReservedCharactersAsNumericReferences", [](Tree& t) { t.text(u"<&>\"", 1); },
     "<mi mathvariant=\"normal\" class=\"literal\">&#60;&#38;&#62;\"</mi>"},
    {"ControlCharacterGivesEmptyToken",
     [](Tree& t) {
         // A control character gives an empty token; the type still decides the attribute, normal
         // for type 1 and none for type 2.
         t.add(1, 0, 0x01);
         t.add(2, 0, 0x1F);
     },
     "<mi mathvariant=\"normal\"/><mi/>"},
    {"SurrogatePairIsOneCharacter", [](Tree& t) { t.text(u"\U0001D538"); }, mi("𝔸")},
    {"LoneSurrogateIsDropped",
     [](Tree& t) {
         // A lone high surrogate becomes an empty mi, and the x after it is still written as its
         // own token.
         t.add(2, 0, 0xD835);
         t.text(u"x");
     },
     "<mi/>" + mi("x")},
    {"AccentedUprightStartsNewToken",
     [](Tree& t) {
         t.text(u"a", 1);
         // An accent payload on the middle letter breaks the upright run: a, the accented b inside
         // mover, and c come out as three tokens.
         t.text(u"b", 1)->payload = {1};
         t.text(u"c", 1);
     },
     "<mi mathvariant=\"normal\">a</mi>"
     "<mover accent=\"true\"><mrow><mi mathvariant=\"normal\">b</mi></mrow><mo>˙</mo></mover>"
     "<mi mathvariant=\"normal\">c</mi>"},
};
// The generator uses each Case's name as the test name. GoogleTest requires these to be unique and
// made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Characters, MathMLWriterCases, ::testing::ValuesIn(kCharacters),
                         [](const auto& info) { return std::string(info.param.name); });

const Case kAccents[] = {
    {"Over", [](Tree& t) { t.text(u"x")->payload = {5}; },
     "<mover accent=\"true\">" + row(mi("x")) + "<mo>→</mo></mover>"},
    {"UnderUsesAccentunder", [](Tree& t) { t.text(u"x")->payload = {128 + 14}; },
     "<munder accentunder=\"true\">" + row(mi("x")) + "<mo>ˇ</mo></munder>"},
    {"LastByteOutermost",
     [](Tree& t) {
         // Payload bytes are applied in order, each wrapping the previous result: byte 2 gives the
         // inner mover with ¨, then 128+12, which has the high bit set, gives the outer munder
         // with ~.
         t.text(u"x")->payload = {2, 128 + 12};
     },
     "<munder accentunder=\"true\"><mrow><mover accent=\"true\">" + row(mi("x")) +
         "<mo>¨</mo></mover></mrow><mo>~</mo></munder>"},
    {"UnlistedCodeIsBar", [](Tree& t) { t.text(u"x")->payload = {11}; },
     "<mover accent=\"true\">" + row(mi("x")) + "<mo>-</mo></mover>"},
    {"EmptyMarkBytesAreSkipped",
     [](Tree& t) {
         // Mark code zero is skipped both over (0) and under (128), so x is written bare.
         t.text(u"x")->payload = {0, 128};
     },
     mi("x")},
};
INSTANTIATE_TEST_SUITE_P(Accents, MathMLWriterCases, ::testing::ValuesIn(kAccents),
                         [](const auto& info) { return std::string(info.param.name); });

const Case kSpaces[] = {
    {"Fixed",
     [](Tree& t) {
         // Each named space type writes its own fixed em width, and its type appears in a named-N
         // class so the space can be identified again.
         for (int type : {96, 97, 99, 102, 105}) t.add(type);
     },
     "<mspace width=\"-0.166667em\" class=\"named-96\"/><mspace width=\"0.0555556em\" class=\"named-97\"/>"
     "<mspace width=\"0.222222em\" class=\"named-99\"/><mspace width=\"1em\" class=\"named-102\"/>"
     "<mspace width=\"0.5em\" class=\"named-105\"/>"},
    {"ThinSpaceAfterFunctionNameIsFunctionApplication",
     [](Tree& t) {
         t.text(u"sin", 1);
         // A thin space (97) after the upright run "sin" becomes the function application operator
         // U+2061. After the italic x or the number 2, it stays an mspace.
         t.add(97);
         t.text(u"x");
         t.add(97);
         t.text(u"2", 1);
         t.add(97);
     },
     "<mi mathvariant=\"normal\">sin</mi><mo>\u2061</mo>" + mi("x") +
         "<mspace width=\"0.0555556em\" class=\"named-97\"/><mn>2</mn><mspace width=\"0.0555556em\" "
         "class=\"named-97\"/>"},
    {"CustomPercent", [](Tree& t) { SetSpaceAmount(t.add(104, 0, 9), 50); }, "<mspace width=\"50%\"/>"},
    // A custom space as wide as a named one needs no mark: a width reads as
    // a custom space.
    {"CustomHalfEm", [](Tree& t) { SetSpaceAmount(t.add(104), 0.5f); }, "<mspace width=\"0.5em\"/>"},
    {"CustomUnits",
     [](Tree& t) {
         // The unit and the class come from ch. ch 1 gives mu with no class, 0x0208 (520) gives cm
         // with class space-520, and 12 gives em with class space-12.
         SetSpaceAmount(t.add(104, 0, 1), 3);
         SetSpaceAmount(t.add(104, 0, 0x0208), 1.5f);
         SetSpaceAmount(t.add(104, 0, 12), 2);
     },
     "<mspace width=\"3mu\"/><mspace width=\"1.5cm\" class=\"space-520\"/><mspace width=\"2em\" class=\"space-12\"/>"},
};
INSTANTIATE_TEST_SUITE_P(Spaces, MathMLWriterCases, ::testing::ValuesIn(kSpaces),
                         [](const auto& info) { return std::string(info.param.name); });

// A bracket; mark names the bracket type and ch that the delimiters alone
// do not give.
std::string fenced(const std::string& open, const std::string& close, const std::string& inner,
                   const std::string& mark = {}) {
    // Every bracket is written as an mfenced with separators "|". The optional class is "bracket-"
    // followed by type and ch in decimal.
    return "<mfenced open=\"" + open + "\" close=\"" + close + "\" separators=\"|\"" +
           (mark.empty() ? "" : " class=\"bracket-" + mark + "\"") + ">" + inner + "</mfenced>";
}

const Case kBrackets[] = {
    {"Round", [](Tree& t) { t.with(337, {u"x"}); }, fenced("(", ")", row(mi("x")), "337-0")},
    {"OpenOnly", [](Tree& t) { t.with(353, {u"x"}); }, fenced("(", "", row(mi("x")), "353-0")},
    {"FloorAndAngles",
     [](Tree& t) {
         t.with(343, {u"x"});
         t.with(340, {u"y"});
     },
     fenced("⌊", "⌋", row(mi("x")), "343-0") + fenced("\u2329", "\u232A", row(mi("y")), "340-0")},
    {"CodesInCharacter", [](Tree& t) { t.with(336, {u"x"}, 0x0913); }, fenced("⟦", "}", row(mi("x")))},
    {"FixedSizeUsesLowNibble",
     [](Tree& t) {
         // The class keeps ch in decimal: 0x4342 is 17218 and 0x2A8F is 10895, as in the expected
         // class names.
         t.with(336, {u"x"}, 0x4342);
         t.with(336, {u"y"}, 0x2A8F);
     },
     fenced("[", ")", row(mi("x")), "336-17218") + fenced("‖", "", row(mi("y")), "336-10895")},
    {"TwoChainsFirstAndLast",
     [](Tree& t) {
         // Type 367 is given three chains, but only the first and last (a and c) are written
         // inside the fence.
         t.with(367, {u"a", u"b", u"c"});
     },
     fenced("[", "]", row(mi("a")) + row(mi("c")), "367-0")},
};
INSTANTIATE_TEST_SUITE_P(Brackets, MathMLWriterCases, ::testing::ValuesIn(kBrackets),
                         [](const auto& info) { return std::string(info.param.name); });

const Case kSymbols[] = {
    {"Operators",
     [](Tree& t) {
         // Each operator type writes its character in an mo. The "<" character is written as a
         // numeric reference.
         for (int type : {1042, 1060, 1049, 1288}) t.add(type);
     },
     "<mo>+</mo><mo>&#60;</mo><mo>=</mo><mo>≕</mo>"},
    {"OperatorWithoutCharacter", [](Tree& t) { t.add(1289); }, "<mo class=\"operator-1289\"/>"},
    // The negation slash is the combining long solidus overlay.
    {"NegatedOperators",
     [](Tree& t) {
         // ch 0xEEFF negates an operator by adding U+0338 after its character. Type 1289 has no
         // character, so it stays an empty, class-marked mo either way.
         t.add(1049, 0, 0xEEFF);
         t.add(1082, 0, 0xEEFF);
         t.add(1289, 0, 0xEEFF);
     },
     "<mo>=\u0338</mo><mo>\u2208\u0338</mo><mo class=\"operator-1289\"/>"},
    {"ArrowSymbols",
     [](Tree& t) {
         // Each arrow type writes its arrow character and an arrow-N class naming the type.
         t.add(507);
         t.add(542);
         t.add(550);
     },
     "<mo class=\"arrow-507\">↗</mo><mo class=\"arrow-542\">↪</mo><mo class=\"arrow-550\">→</mo>"},
    {"GlyphAlphabets",
     [](Tree& t) {
         // The same glyph number can give different tokens under type 6 and type 8. Where the
         // expected mathvariant and character do not fully identify the symbol, a glyph-N-type
         // class is added.
         t.add(6, 0, 2);
         t.add(8, 0, 2);
         t.add(6, 0, 32);
         t.add(8, 0, 32);
         t.add(6, 0, 223);
         t.add(8, 0, 110);
         t.add(6, 0, 380);
         t.add(6, 0, 142);
         t.add(6, 0, 58);
     },
     "<mi mathvariant=\"double-struck\">A</mi><mi mathvariant=\"double-struck\" class=\"glyph-2-8\">A</mi>"
     "<mi mathvariant=\"script\">A</mi><mi mathvariant=\"bold-script\" class=\"glyph-32-8\">A</mi>"
     "<mi mathvariant=\"script\" class=\"glyph-223-6\">Z</mi><mi mathvariant=\"bold-fraktur\">a</mi>"
     "<mi mathvariant=\"bold-script\" class=\"glyph-380-6\">Z</mi><mi mathvariant=\"script\" class=\"glyph-142-6\">H</mi>"
     "<mi mathvariant=\"script\" class=\"glyph-58-6\">A</mi>"},
    {"GlyphSymbols",
     [](Tree& t) {
         // Glyph symbols that are not letters come out as mo. Glyph 302 has no character here and
         // is written as an empty, class-marked mo.
         t.add(6, 0, 148);
         t.add(6, 0, 235);
         t.add(6, 0, 301);
         t.add(6, 0, 302);
     },
     "<mo>⓪</mo><mo>→</mo><mo>⇢</mo><mo class=\"glyph-302-6\"/>"},
    {"GlyphAlphabetsOfTheHints",
     [](Tree& t) {
         // These glyph numbers give plain mathvariant letters and a double-struck digit, with no
         // class.
         t.add(6, 0, 383);
         t.add(8, 0, 434);
         t.add(6, 0, 441);
         t.add(6, 0, 476);
     },
     "<mi mathvariant=\"sans-serif\">A</mi><mi mathvariant=\"bold-sans-serif\">z</mi>"
     "<mn mathvariant=\"double-struck\">0</mn><mi mathvariant=\"double-struck\">z</mi>"},
    {"UnlistedGlyphsGiveEmptyTokens",
     [](Tree& t) {
         // All five glyphs carry a glyph class. Four are empty mo elements, and glyph 31 gives a
         // double-struck k.
         for (int i : {1, 28, 31, 140, 500}) t.add(6, 0, uint16_t(i));
     },
     "<mo class=\"glyph-1-6\"/><mo class=\"glyph-28-6\"/><mi mathvariant=\"double-struck\" class=\"glyph-31-6\">k</mi>"
     "<mo class=\"glyph-140-6\"/><mo class=\"glyph-500-6\"/>"},
    // Without the symbol library the angle brackets still have their
    // characters.
    {"AngleBracketGlyphs",
     [](Tree& t) {
         // Glyphs 381 and 382 are written as U+2329 and U+232A with their class even though the
         // context has no symbol library.
         t.add(6, 0, 381);
         t.add(6, 0, 382);
     },
     "<mo class=\"glyph-381-6\">\u2329</mo><mo class=\"glyph-382-6\">\u232A</mo>"},
    {"UnlistedGlyphTakesItsOutlineCharacter",
     [](Tree& t) {
         EqElement* g = t.add(6, 0, 320);
         // A glyph outline attached to the element supplies charCode, and its character (U+2605)
         // fills the otherwise empty mo.
         g->glyph = std::make_unique<GlyphOutline>();
         g->glyph->charCode = int16_t(0x2605);
     },
     "<mo class=\"glyph-320-6\">★</mo>"},
    {"AccentedGlyph", [](Tree& t) { t.add(6, 0, 2)->payload = {1}; },
     "<mover accent=\"true\"><mrow><mi mathvariant=\"double-struck\">A</mi></mrow><mo>˙</mo></mover>"},
    {"UserSymbolWritesNothing", [](Tree& t) { t.add(7, 0, 5); }, ""},
};
INSTANTIATE_TEST_SUITE_P(Symbols, MathMLWriterCases, ::testing::ValuesIn(kSymbols),
                         [](const auto& info) { return std::string(info.param.name); });

const Case kStructures[] = {
    {"CalcResultWritesItsChain", [](Tree& t) { t.with(64, {u"x"}); }, mi("x")},
    {"Fraction",
     [](Tree& t) {
         // A two-chain fraction writes each chain as an mrow numerator and denominator.
         t.with(128, {u"a", u"b"});
     },
     "<mfrac>" + row(mi("a")) + row(mi("b")) + "</mfrac>"},
    {"BevelledFractions",
     [](Tree& t) {
         t.with(129, {u"a", u"b"});
         // Type 132 differs from 129 only by the mstyle displaystyle="false" wrapper.
         t.with(132, {u"c", u"d"});
     },
     "<mfrac bevelled=\"true\">" + row(mi("a")) + row(mi("b")) +
         "</mfrac><mstyle displaystyle=\"false\"><mfrac bevelled=\"true\">" + row(mi("c")) + row(mi("d")) +
         "</mfrac></mstyle>"},
    {"SlashFraction",
     [](Tree& t) {
         // The slash form is written inline: the two chains' contents flattened into one mrow
         // around a "/" operator.
         t.with(130, {u"a", u"b"});
     },
     "<mrow>" + mi("a") + "<mo>/</mo>" + mi("b") + "</mrow>"},
    {"LongDivision",
     [](Tree& t) {
         // The chains are written out of order: the second and third come first, and the first
         // chain comes last.
         t.with(131, {u"a", u"b", u"c"});
     },
     "<mlongdiv>" + row(mi("b")) + row(mi("c")) + row(mi("a")) + "</mlongdiv>"},
    {"FractionMissingChainKeepsTwoArguments", [](Tree& t) { t.with(128, {u"a"}); },
     "<mfrac>" + row(mi("a")) + row("") + "</mfrac>"},
    {"Radicals",
     [](Tree& t) {
         t.with(136, {u"a"});
         // A root of two chains writes the first as base and the second as index.
         t.with(137, {u"b", u"n"});
     },
     "<msqrt>" + row(mi("a")) + "</msqrt><mroot>" + row(mi("b")) + row(mi("n")) + "</mroot>"},
    {"OverUnder",
     [](Tree& t) {
         t.with(177, {u"a", u"b"});
         t.with(179, {u"c", u"d"});
         // Type 180 writes munder like 179 but adds an overunder class with type and ch (180, 0).
         t.with(180, {u"e", u"f"});
     },
     "<mover>" + row(mi("a")) + row(mi("b")) + "</mover><munder>" + row(mi("c")) + row(mi("d")) +
         "</munder><munder class=\"overunder-180-0\">" + row(mi("e")) + row(mi("f")) + "</munder>"},
    {"UnderOverThreeChains",
     [](Tree& t) {
         // Chains a, b, c are written as base a, under c, over b.
         t.with(178, {u"a", u"b", u"c"});
     },
     "<munderover>" + row(mi("a")) + row(mi("c")) + row(mi("b")) + "</munderover>"},
    // Over a single element the accent attribute is false, so that the wide
    // accent does not read back as that element's accent mark.
    {"WideAccents",
     [](Tree& t) {
         // Over the two-letter chain ab the accent attribute is true; over the single letters b, c
         // and d it is false.
         t.with(216, {u"ab"});
         t.with(225, {u"b"});
         t.with(217, {u"c"});
         t.with(233, {u"d"});
     },
     "<mover accent=\"true\">" + row(mi("a") + mi("b")) + "<mo>⏞</mo></mover><munder accentunder=\"false\">" +
         row(mi("b")) + "<mo>~</mo></munder><mover accent=\"false\">" + row(mi("c")) +
         "<mo>-</mo></mover><munder accentunder=\"false\">" + row(mi("d")) + "<mo>_</mo></munder>"},
    {"Enclosures",
     [](Tree& t) {
         // Enclosure types map to notations; type 250 writes box plus an enclosure-250 class.
         t.with(241, {u"a"});
         t.with(256, {u"b"});
         t.with(250, {u"c"});
     },
     "<menclose notation=\"downdiagonalstrike\">" + row(mi("a")) + "</menclose><menclose notation=\"phasorangle\">" +
         row(mi("b")) + "</menclose><menclose notation=\"box\" class=\"enclosure-250\">" + row(mi("c")) +
         "</menclose>"},
};
INSTANTIATE_TEST_SUITE_P(Structures, MathMLWriterCases, ::testing::ValuesIn(kStructures),
                         [](const auto& info) { return std::string(info.param.name); });

const Case kBigOperators[] = {
    {"SumPlain", [](Tree& t) { t.with(306, {u"x"}); },
     "<mrow><mo stretchy=\"false\">∑</mo>" + row(mi("x")) + "</mrow>"},
    {"SumUnderOver",
     [](Tree& t) {
         // With three chains n, i, x, the munderover gets i below and n above, and the last chain,
         // x, follows as the operand row.
         t.with(308, {u"n", u"i", u"x"});
     },
     "<mrow><munderover><mo stretchy=\"false\">∑</mo>" + row(mi("i")) + row(mi("n")) + "</munderover>" + row(mi("x")) +
         "</mrow>"},
    {"IntegralSubSup",
     [](Tree& t) {
         // The integral uses msubsup with the same chain roles: the second chain is the lower
         // limit and the first is the upper limit.
         t.with(290, {u"b", u"a", u"f"});
     },
     "<mrow><msubsup><mo stretchy=\"false\">∫</mo>" + row(mi("a")) + row(mi("b")) + "</msubsup>" + row(mi("f")) +
         "</mrow>"},
    {"ContourSub",
     [](Tree& t) {
         // With two chains the contour integral writes the first chain as its subscript and the
         // second as the operand.
         t.with(292, {u"C", u"f"});
     },
     "<mrow><msub><mo stretchy=\"false\">∮</mo>" + row(mi("C")) + "</msub>" + row(mi("f")) + "</mrow>"},
    {"MissingLimitKeepsSlots",
     [](Tree& t) {
         // Type 308 given only two chains still writes munderover: i fills the lower slot, the
         // upper slot is an empty mrow, and x is the operand.
         t.with(308, {u"i", u"x"});
     },
     "<mrow><munderover><mo stretchy=\"false\">∑</mo>" + row(mi("i")) + row("") + "</munderover>" + row(mi("x")) +
         "</mrow>"},
    {"DottedIntegralByChains",
     [](Tree& t) {
         // Type 277 with two chains writes the dotted form ∫⋯∫ as one operator with a subscript.
         t.with(277, {u"D", u"f"});
     },
     "<mrow><msub><mo stretchy=\"false\">∫⋯∫</mo>" + row(mi("D")) + "</msub>" + row(mi("f")) + "</mrow>"},
    {"QuadrupleIntegralStacked",
     [](Tree& t) {
         // Type 785 stacks its limits with munderover, not msubsup, using the same chain roles as
         // the sum.
         t.with(785, {u"b", u"a", u"f"});
     },
     "<mrow><munderover><mo stretchy=\"false\">⨌</mo>" + row(mi("a")) + row(mi("b")) + "</munderover>" + row(mi("f")) +
         "</mrow>"},
    {"NoChains", [](Tree& t) { t.add(306); }, "<mrow><mo stretchy=\"false\">∑</mo></mrow>"},
};
INSTANTIATE_TEST_SUITE_P(BigOperators, MathMLWriterCases, ::testing::ValuesIn(kBigOperators),
                         [](const auto& info) { return std::string(info.param.name); });

EqElement* cells(Tree& t, int type, std::initializer_list<std::u16string_view> texts, EqElement* chain = nullptr) {
    // Fills a matrix-like element with one italic text per cell chain, optionally inside an
    // existing chain.
    return t.with(type, texts, 0, chain);
}

std::string td(const std::string& x) { return "<mtd>" + x + "</mtd>"; }

const Case kPhantoms[] = {
    {"EachKindHasItsForm",
     [](Tree& t) {
         // Adjacent full phantoms a and b share one mphantom. A horizontal phantom zeroes height
         // and depth, a vertical one zeroes width, and the unmarked e stays outside.
         SetPhantomKind(t.text(u"a"), PhantomFull, false);
         SetPhantomKind(t.text(u"b"), PhantomFull, false);
         SetPhantomKind(t.text(u"c"), PhantomHorizontal, false);
         SetPhantomKind(t.text(u"d"), PhantomVertical, false);
         t.text(u"e");
     },
     "<mphantom>" + mi("a") + mi("b") + "</mphantom><mpadded height=\"0\" depth=\"0\"><mphantom>" + mi("c") +
         "</mphantom></mpadded><mpadded width=\"0\"><mphantom>" + mi("d") + "</mphantom></mpadded>" + mi("e")},
    {"WholeStructureOnce",
     [](Tree& t) {
         // A phantom on a fraction wraps the whole mfrac once rather than each chain.
         EqElement* f = t.with(128, {u"x", u"y"});
         SetPhantomKind(f, PhantomFull, false);
         // The root built inside the fraction's first chain keeps its own vertical phantom, nested
         // inside the outer one.
         SetPhantomKind(t.with(136, {u"z"}, 0, EqBuilder::arg(f, 0)), PhantomVertical, false);
     },
     "<mphantom><mfrac>" +
         row(mi("x") + "<mpadded width=\"0\"><mphantom><msqrt>" + row(mi("z")) + "</msqrt></mphantom></mpadded>") +
         row(mi("y")) + "</mfrac></mphantom>"},
};
INSTANTIATE_TEST_SUITE_P(Phantoms, MathMLWriterCases, ::testing::ValuesIn(kPhantoms),
                         [](const auto& info) { return std::string(info.param.name); });

const Case kMatrices[] = {
    {"RowWithSolidRuleAfterSecondColumn",
     [](Tree& t) {
         EqElement* m = cells(t, 369, {u"a", u"b", u"c"});
         uint8_t record[32] = {};
         // Per the comment, byte 16 marks solid column rules. With three columns this gives two
         // columnlines entries, none then solid.
         record[16] = 0x02;  // solid column rules: boundary 2
         SetMatrixRules(m, record);
     },
     "<mtable columnlines=\"none solid\"><mtr>" + td(mi("a")) + td(mi("b")) + td(mi("c")) + "</mtr></mtable>"},
    {"TwoByTwoWithDashedRowRuleAndAlignment",
     [](Tree& t) {
         EqElement* m = cells(t, 371, {u"a", u"b", u"c", u"d"});
         // ch 2 gives columnalign="right".
         m->ch = 2;
         SetMatrixShape(2, m, 2);
         uint8_t record[32] = {};
         // Per the comment, byte 4 marks a dashed rule at row boundary 1, written as a single
         // rowlines value for the two rows.
         record[4] = 0x01;  // dashed row rule: boundary 1
         SetMatrixRules(m, record);
     },
     "<mtable columnalign=\"right\" rowlines=\"dashed\"><mtr>" + td(mi("a")) + td(mi("b")) + "</mtr><mtr>" +
         td(mi("c")) + td(mi("d")) + "</mtr></mtable>"},
    {"CasesKeepNoAlignment",
     [](Tree& t) {
         // The bracket gets one chain, and the matrix is built inside it.
         EqElement* bracket = t.add(355, 1);
         // ch 1 would give left alignment on its own (as in the next case), but inside this
         // bracket the table is written with no columnalign.
         cells(t, 370, {u"a", u"b"}, EqBuilder::arg(bracket, 0))->ch = 1;
     },
     fenced("{", "", row("<mtable><mtr>" + td(mi("a")) + "</mtr><mtr>" + td(mi("b")) + "</mtr></mtable>"), "355-0")},
    {"LeftAlignedColumn", [](Tree& t) { cells(t, 370, {u"a"})->ch = 1; },
     "<mtable columnalign=\"left\"><mtr>" + td(mi("a")) + "</mtr></mtable>"},
    {"OverlappingPairIsFractionWithoutBar",
     [](Tree& t) {
         // ch 0x0100 with exactly two cells becomes an mfrac with zero line thickness.
         cells(t, 370, {u"n", u"k"})->ch = 0x0100;
     },
     "<mfrac linethickness=\"0\">" + row(mi("n")) + row(mi("k")) + "</mfrac>"},
    {"OverlappingRowsOtherwiseStayATable",
     [](Tree& t) {
         // The same ch with three cells stays an mtable and records ch in decimal (256) in a
         // matrix class.
         cells(t, 370, {u"a", u"b", u"c"})->ch = 0x0100;
     },
     "<mtable class=\"matrix-256\"><mtr>" + td(mi("a")) + "</mtr><mtr>" + td(mi("b")) + "</mtr><mtr>" + td(mi("c")) +
         "</mtr></mtable>"},
};
INSTANTIATE_TEST_SUITE_P(Matrices, MathMLWriterCases, ::testing::ValuesIn(kMatrices),
                         [](const auto& info) { return std::string(info.param.name); });

const Case kScripts[] = {
    {"Superscript",
     [](Tree& t) {
         t.text(u"x");
         // The superscript takes the preceding x as its base.
         t.with(173, {u"n"});
     },
     "<msup>" + row(mi("x")) + row(mi("n")) + "</msup>"},
    {"SubscriptThenSuperscriptNest",
     [](Tree& t) {
         t.text(u"x");
         t.with(174, {u"i"});
         // A later script wraps the earlier one, so msub becomes the base of msup.
         t.with(173, {u"n"});
     },
     "<msup><msub>" + row(mi("x")) + row(mi("i")) + "</msub>" + row(mi("n")) + "</msup>"},
    {"BothScriptsSubscriptFirst",
     [](Tree& t) {
         t.text(u"x");
         // With chains n and i, type 175 writes i as the subscript and n as the superscript. The
         // following y is left outside.
         t.with(175, {u"n", u"i"});
         t.text(u"y");
     },
     "<msubsup>" + row(mi("x")) + row(mi("i")) + row(mi("n")) + "</msubsup>" + mi("y")},
    {"BaseOfAnUprightRun",
     [](Tree& t) {
         t.text(u"ab", 1);
         // Only the last letter of the upright run becomes the base, so "ab" splits into a and a
         // scripted b. The digit typed italic by with is written as mn with mathvariant italic.
         t.with(173, {u"2"});
     },
     "<mi mathvariant=\"normal\">a</mi><msup><mrow><mi mathvariant=\"normal\">b</mi></mrow>" +
         row("<mn mathvariant=\"italic\">2</mn>") + "</msup>"},
    {"ScriptAtChainStart", [](Tree& t) { t.with(174, {u"i"}); }, "<msub>" + row("") + row(mi("i")) + "</msub>"},
    {"ScriptOfASurrogatePair",
     [](Tree& t) {
         t.text(u"\U0001D538");
         // The base is the whole surrogate pair, not its low half.
         t.with(173, {u"n"});
     },
     "<msup>" + row(mi("𝔸")) + row(mi("n")) + "</msup>"},
    {"PreSuperscript",
     [](Tree& t) {
         // A prescript takes the following element X as its base. Type 189 fills the superscript
         // slot after mprescripts, leaving none in the subscript slot.
         t.with(189, {u"a"});
         t.text(u"X");
         t.text(u"y");
     },
     "<mmultiscripts>" + row(mi("X")) + "<mprescripts/><none/>" + row(mi("a")) + "</mmultiscripts>" + mi("y")},
    {"PreSubscriptAndBoth",
     [](Tree& t) {
         t.with(190, {u"a"});
         t.text(u"X");
         // Type 191 with chains p and b writes b as the pre-subscript and p as the
         // pre-superscript.
         t.with(191, {u"p", u"b"});
         t.text(u"Y");
     },
     "<mmultiscripts>" + row(mi("X")) + "<mprescripts/>" + row(mi("a")) + "<none/></mmultiscripts><mmultiscripts>" +
         row(mi("Y")) + "<mprescripts/>" + row(mi("b")) + row(mi("p")) + "</mmultiscripts>"},
    {"ScriptAfterPrescriptBaseKept",
     [](Tree& t) {
         t.with(189, {u"a"});
         t.text(u"X");
         // The superscript after X wraps X first, and the resulting msup becomes the prescript's
         // base.
         t.with(173, {u"n"});
         t.text(u"y");
     },
     "<mmultiscripts><mrow><msup>" + row(mi("X")) + row(mi("n")) + "</msup></mrow><mprescripts/><none/>" +
         row(mi("a")) + "</mmultiscripts>" + mi("y")},
    {"PrescriptAtChainEndHasEmptyBase",
     [](Tree& t) {
         t.text(u"y");
         // A prescript with nothing after it gets an empty mrow as base.
         t.with(189, {u"a"});
     },
     mi("y") + "<mmultiscripts>" + row("") + "<mprescripts/><none/>" + row(mi("a")) + "</mmultiscripts>"},
    {"PrescriptsNest",
     [](Tree& t) {
         t.with(189, {u"a"});
         // Consecutive prescripts nest: the first written is outermost, and the second's
         // mmultiscripts becomes its base.
         t.with(190, {u"b"});
         t.text(u"X");
         t.text(u"y");
     },
     "<mmultiscripts><mrow><mmultiscripts>" + row(mi("X")) + "<mprescripts/>" + row(mi("b")) +
         "<none/></mmultiscripts></mrow><mprescripts/><none/>" + row(mi("a")) + "</mmultiscripts>" + mi("y")},
    {"RunAfterPrescriptStartsNewToken",
     [](Tree& t) {
         t.with(189, {u"a"});
         // A prescript takes only the first letter of the following upright run; the rest, c, is
         // written as a new token.
         t.text(u"bc", 1);
     },
     "<mmultiscripts><mrow><mi mathvariant=\"normal\">b</mi></mrow><mprescripts/><none/>" + row(mi("a")) +
         "</mmultiscripts><mi mathvariant=\"normal\">c</mi>"},
};
INSTANTIATE_TEST_SUITE_P(Scripts, MathMLWriterCases, ::testing::ValuesIn(kScripts),
                         [](const auto& info) { return std::string(info.param.name); });

const Case kArrows[] = {
    {"DefinedAs", [](Tree& t) { t.text(u"def", 1, EqBuilder::arg(t.add(553, 1), 0)); }, "<mo>≝</mo>"},
    {"EqualsWithText", [](Tree& t) { t.with(553, {u"x"}); },
     "<mover accent=\"false\"><mo>=</mo>" + row(mi("x")) + "</mover>"},
    {"OverAndUnder",
     [](Tree& t) {
         // The chain text goes over or under the arrow depending on the type, with accent
         // attributes set to false.
         t.with(554, {u"a"});
         t.with(639, {u"b"});
     },
     "<mover accent=\"false\" class=\"arrow-554\"><mo>→</mo>" + row(mi("a")) +
         "</mover><munder accentunder=\"false\"><mo>⇔</mo>" + row(mi("b")) + "</munder>"},
    {"TextAboveAndBelow",
     [](Tree& t) {
         // With chains a and b, b is written below the arrow and a above.
         t.with(564, {u"a", u"b"});
     },
     "<munderover accent=\"false\" accentunder=\"false\" class=\"arrow-564\"><mo>→</mo>" + row(mi("b")) +
         row(mi("a")) + "</munderover>"},
    {"OutlineArrowWithOneText", [](Tree& t) { t.with(643, {u"a"}); },
     "<munderover accent=\"false\" accentunder=\"false\"><mo>~</mo>" + row("") + row(mi("a")) + "</munderover>"},
    {"PairedArrows",
     [](Tree& t) {
         t.with(557, {u"a"});
         t.with(570, {u"b", u"c"});
         // ch given as kHarpoonsRightOverLeft picks the paired-harpoon character written for type
         // 560.
         t.with(560, {u"d"}, kHarpoonsRightOverLeft);
     },
     "<mover accent=\"false\" class=\"arrow-557\"><mo>⇄</mo>" + row(mi("a")) +
         "</mover><munderover accent=\"false\" accentunder=\"false\" class=\"arrow-570\"><mo>⇋</mo>" + row(mi("c")) +
         row(mi("b")) + "</munderover><mover accent=\"false\" class=\"arrow-560\"><mo>⇌</mo>" + row(mi("d")) +
         "</mover>"},
};
INSTANTIATE_TEST_SUITE_P(Arrows, MathMLWriterCases, ::testing::ValuesIn(kArrows),
                         [](const auto& info) { return std::string(info.param.name); });

const Case kGroups[] = {
    {"StacksWriteTheirChains",
     [](Tree& t) {
         // A stack writes each of its chains as an mrow inside one outer mrow.
         t.with(133, {u"a", u"b"});
     },
     "<mrow>" + row(mi("a")) + row(mi("b")) + "</mrow>"},
    {"FrameMarkArcAndSmallGroup",
     [](Tree& t) {
         t.with(590, {u"a"});
         t.with(135, {u"b"});
         t.with(1536, {u"c"});
     },
     "<mrow>" + row(mi("a")) + "</mrow><mrow>" + row(mi("b")) + "</mrow><mrow>" + row(mi("c")) + "</mrow>"},
    {"ChemicalForm",
     [](Tree& t) {
         // Empty chains are still written as empty mrows, so all five slots survive.
         t.with(608, {u"O", u"", u"", u"", u""});
     },
     "<mrow>" + row(mi("O")) + row("") + row("") + row("") + row("") + "</mrow>"},
    {"UnknownTypeWritesNothing",
     [](Tree& t) {
         // An element of unknown type 999 writes nothing, and writing goes on with the b after it.
         t.with(999, {u"a"});
         t.text(u"b");
     },
     mi("b")},
};
INSTANTIATE_TEST_SUITE_P(Groups, MathMLWriterCases, ::testing::ValuesIn(kGroups),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MathMLWriter, EmptyEquationIsAnEmptyRoot) {
    EqModel eq(test::builtInStyle());
    // With default formatting the root carries the XML declaration, and an empty root self-closes
    // with a space before "/>".
    const QString text = EquationToMathML(eq, TeXWriteContext());
    EXPECT_EQ(text.toStdString(), "<?xml version=\"1.0\"?>\n<math xmlns=\"http://www.w3.org/1998/Math/MathML\" />\n");
    // An added empty line does not change the output.
    AddEmptyLine(&eq);
    EXPECT_EQ(EquationToMathML(eq, TeXWriteContext()), text);
}

TEST(MathMLWriter, LinesShareOneRoot) {
    EqModel eq(test::builtInStyle());
    EqBuilder b(&eq);
    // The two texts go through separate b.line() calls, yet end up as sibling tokens under the one
    // math root.
    b.text(b.line(), u"a", EqTypeCharItalic);
    b.text(b.line(), u"b", EqTypeCharItalic);
    EXPECT_EQ(body(eq), mi("a") + mi("b"));
    // The default save: declaration, one element per line, tab indentation.
    EXPECT_EQ(EquationToMathML(eq, TeXWriteContext()).toStdString(),
              "<?xml version=\"1.0\"?>\n" + kOpen + "\n\t<mi>a</mi>\n\t<mi>b</mi>\n" + kClose + "\n");
}

TEST(MathMLWriter, WritingOneElementAlone) {
    EqModel eq(test::builtInStyle());
    EqBuilder b(&eq);
    EqElement* line = b.line();
    EqElement* x = b.text(line, u"x", EqTypeCharItalic);
    b.text(line, u"y", EqTypeCharItalic);
    pugi::xml_document doc;
    // Writing starts at x with the last argument false; only x is written, not the y after it.
    WriteMathMLChain(TeXWriteContext(), x, doc.append_child("mrow"), false);
    // The writer collects the saved document into its result string for comparison.
    xml_string_writer sink;
    doc.save(sink, "", pugi::format_raw | pugi::format_no_declaration);
    EXPECT_EQ(sink.result, "<mrow><mi>x</mi></mrow>");
}

TEST(MathMLWriter, GlyphCharacterFromTheSymbolLibrary) {
    EqModel eq(test::builtInStyle());
    EqBuilder b(&eq);
    b.add(b.line(), EqTypeGlyphSymbol, 0, 320);
    SymbolLibrary library;
    // Glyph 320 is read from index 319, so the vector needs at least 320 entries.
    library.glyphs.resize(320);
    library.glyphs[319] = std::make_unique<GlyphOutline>();
    library.glyphs[319]->charCode = int16_t(0x2606);
    TeXWriteContext context;
    context.symbols = &library;
    // The character does not name the symbol: the symbol is marked.
    EXPECT_EQ(body(eq, context), "<mo class=\"glyph-320-6\">☆</mo>");
    // Without the library in the context, the same glyph is written as an empty mo.
    EXPECT_EQ(body(eq), "<mo class=\"glyph-320-6\"/>");
}

TEST(MathMLWriter, LongScriptAndPrescriptRunsDoNotRecurse) {
    EqModel eq(test::builtInStyle());
    EqBuilder b(&eq);
    EqElement* line = b.line();
    b.text(line, u"x", EqTypeCharItalic);
    // 5000 superscripts and then 5000 prescripts, each with one empty chain, make a deep nesting
    // that the writer must build without recursion.
    for (int i = 0; i < 5000; ++i) b.add(line, 173, 1);
    for (int i = 0; i < 5000; ++i) b.add(line, 189, 1);
    b.text(line, u"y", EqTypeCharItalic);
    const std::string text = body(eq);
    size_t scripts = 0;
    for (size_t at = text.find("<msup>"); at != std::string::npos; at = text.find("<msup>", at + 1)) ++scripts;
    // Each script element gives exactly one msup, so the count must be 5000.
    EXPECT_EQ(scripts, 5000u);
    // The innermost prescript takes y as its base and its empty chain as the superscript.
    EXPECT_NE(text.find("<mrow><mi>y</mi></mrow><mprescripts/><none/><mrow/></mmultiscripts></mrow>"),
              std::string::npos);
}

}  // namespace
}  // namespace toliva
