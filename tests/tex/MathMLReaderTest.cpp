// The MathML reader: MathML and the tree it gives, what is reported when
// nothing converts, and inputs that must not exhaust the stack.
#include "tex/MathML.h"

#include "model/tree/EqDump.h"
#include "model/tree/EqModel.h"
#include "tests/common/ModelFixtures.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <string>
#include <vector>

namespace toliva {
namespace {

// The tree part of the dump: no style lines, no caret, default colours left
// out.
std::string treeText(const EqModel& eq) {
    QStringList out;
    // DumpEquation's text is filtered line by line, keeping only the "line" and "arg" headers and
    // the element lines, so the expected trees in the tables stay short.
    for (QString line : DumpEquation(eq).split(QLatin1Char('\n'))) {
        // The version, font, changed-state and caret lines carry no tree and are dropped, as are
        // empty lines, including the one after the final newline.
        if (line.isEmpty() || line.startsWith(QLatin1String("version ")) || line.startsWith(QLatin1String("font ")) ||
            line.startsWith(QLatin1String("changed ")) || line.startsWith(QLatin1String("caret ")))
            continue;
        // The default colour is removed, so a colour shows in a tree only when it differs from
        // FF000000.
        line.remove(QStringLiteral(" colour=FF000000"));
        // The character only where the element is one.
        static const QRegularExpression kCode(QStringLiteral("type=(\\S+) ch=[0-9A-F]{4}( '.+?')"));
        const QRegularExpressionMatch m = kCode.match(line);
        // A name TypeOfDumpName cannot resolve is passed on to IsCharType as -1.
        if (m.hasMatch() && !IsCharType(TypeOfDumpName(m.captured(1)).value_or(-1)))
            line.remove(m.capturedStart(2), m.capturedLength(2));
        out << line;
    }
    // The closing newline matches the expected strings, which end every element line with one.
    return out.join(QLatin1Char('\n')).toStdString() + "\n";
}

MathMLReadResult readText(const std::string& text) {
    // Each call uses a fresh reader, so no document from an earlier read stays held between cases.
    MathMLReader reader;
    return ReadMathML(reader, text.data(), text.size(), test::builtInStyle());
}

// The tree of one "math" element holding body; the message when nothing
// converts.
std::string read(const std::string& body) {
    // The MathML namespace is given on the root, so each case body holds only bare children of the
    // math element.
    const MathMLReadResult r = readText("<math xmlns=\"http://www.w3.org/1998/Math/MathML\">" + body + "</math>");
    // A failure is returned as text too, so one string comparison covers both outcomes and shows
    // the reader's message when a case fails to read.
    if (!r.ok) return "not read: " + r.message.toStdString();
    return treeText(*r.equation);
}

// One table row: the name printed for the case, the children of one math element, and the expected
// dump.
struct Case {
    const char* name;
    std::string mathml;
    std::string tree;  // the dump of line 0 after its "line 0" header
};

// Gives gtest the case name to print for a parameter, instead of the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class MathMLReaderCases : public ::testing::TestWithParam<Case> {};

TEST_P(MathMLReaderCases, Reads) {
    const Case& c = GetParam();
    EXPECT_EQ(read(c.mathml), "line 0\n  type=ChainHead ch=0000\n" + c.tree) << c.mathml;
}

// A one-letter mi is italic and a longer one is upright letter by letter; mathvariant picks the
// character style; prefixed and upper-case element names read like plain ones. An overlay U+0338
// after an operator gives a negated operator, but after a letter it stays a separate character. An
// empty token, mglyph and unknown wrappers such as mstyle and mpadded add nothing of their own,
// and semantics reads only its first child, so y and z are dropped.
const Case kTokens[] = {
    {"OneLetterIdentifierIsItalic", "<mi>x</mi>", "  type=CharItalic ch=0078 'x'\n"},
    {"LongerIdentifierIsUpright", "<mi>sin</mi>",
     "  type=CharUpright ch=0073 's'\n  type=CharUpright ch=0069 'i'\n  type=CharUpright ch=006E 'n'\n"},
    {"NormalVariantIsUpright", "<mi mathvariant=\"normal\">x</mi>", "  type=CharUpright ch=0078 'x'\n"},
    {"StyleVariants",
     "<mi mathvariant=\"bold\">a</mi><mi mathvariant=\"bold-italic\">b</mi><mn mathvariant=\"italic\">1</mn>"
     "<mi mathvariant=\"monospace\">t</mi>",
     "  type=CharBold ch=0061 'a'\n  type=CharBoldItalic ch=0062 'b'\n  type=CharItalic ch=0031 '1'\n  type=CharMono ch=0074 't'\n"},
    {"NumberIsUpright", "<mn>12</mn>", "  type=CharUpright ch=0031 '1'\n  type=CharUpright ch=0032 '2'\n"},
    {"PrefixedAndCapitalNames", "<mml:MI>x</mml:MI><m:mi>y</m:mi>",
     "  type=CharItalic ch=0078 'x'\n  type=CharItalic ch=0079 'y'\n"},
    {"LookAlikes", "<mi>\u0391</mi><mi mathvariant=\"normal\">\u2206</mi><mi>\u210F</mi>",
     "  type=CharItalic ch=0041 'A'\n  type=CharUpright ch=0394 '\u0394'\n  type=CharItalic ch=0127 '\u0127'\n"},
    {"Operators", "<mo>+</mo><mo>\u221D</mo><mo>\u2212</mo><mo>\u2061</mo>",
     "  type=OperatorPlus ch=0000\n  type=1059 ch=0000\n  type=OperatorMinus ch=0000\n  type=SpaceHair ch=0000\n"},
    {"NegatedOperators", "<mo>=\u0338</mo><mo>\u2208\u0338</mo><mo>a\u0338</mo>",
     "  type=OperatorEquals ch=EEFF\n  type=1082 ch=EEFF\n  type=CharUpright ch=0061 'a'\n  type=CharUpright ch=0338 '\u0338'\n"},
    // A character made of an operator and the overlay, without a type of its
    // own; one with its own type keeps it.
    {"PrecomposedNegatedOperators", "<mo>\u220C</mo><mo>\u2209</mo><mo>\u2260</mo>",
     "  type=1084 ch=EEFF\n  type=1083 ch=0000\n  type=1058 ch=0000\n"},
    {"UpTackAsIdentifierAndAsOperator", "<mi mathvariant=\"normal\">\u22A5</mi><mi>\u22A5</mi><mo>\u22A5</mo>",
     "  type=CharUpright ch=22A5 '\u22A5'\n  type=CharUpright ch=22A5 '\u22A5'\n  type=1094 ch=0000\n"},
    {"OperatorCharactersInsideText", "<mi>n</mi><mtext>-th</mtext>",
     "  type=CharItalic ch=006E 'n'\n  type=OperatorMinus ch=0000\n  type=CharUpright ch=0074 't'\n  type=CharUpright ch=0068 'h'\n"},
    {"TextKeepsInnerBlanks", "<mtext> a  b </mtext>",
     "  type=CharUpright ch=0061 'a'\n  type=CharUpright ch=0020 ' '\n  type=CharUpright ch=0062 'b'\n"},
    {"EqualsWithWordOver", "<mo>\u225D</mo>",
     "  type=ExtArrowEquals ch=0000\n    arg 0\n      type=ChainHead ch=0000\n      type=CharUpright ch=0064 'd'\n      type=CharUpright ch=0065 'e'\n"
     "      type=CharUpright ch=0066 'f'\n"},
    {"GlyphSymbol", "<mo>\u2660</mo>", "  type=GlyphSymbol ch=00BD\n"},
    {"GlyphDoesNotRestyleTheRest", "<mi>\u2192x</mi>", "  type=GlyphSymbol ch=00EB\n  type=CharUpright ch=0078 'x'\n"},
    {"ApostropheIsPrime", "<mi>f</mi><mo>'</mo>",
     "  type=CharItalic ch=0066 'f'\n  type=CharUpright ch=2032 '\u2032'\n"},
    {"EmptyTokenIsTransparent", "<mi></mi><mi><mglyph/></mi><mi>x</mi>", "  type=CharItalic ch=0078 'x'\n"},
    {"UnknownElementsAreTransparent", "<mstyle mathvariant=\"bold\"><mpadded><mi>x</mi></mpadded></mstyle>",
     "  type=CharItalic ch=0078 'x'\n"},
    {"SemanticsReadsItsFirstChildOnly",
     "<semantics><mi>x</mi><annotation-xml encoding=\"MathML-Presentation\"><mi>y</mi></annotation-xml>"
     "<annotation encoding=\"application/x-tex\">z</annotation></semantics>",
     "  type=CharItalic ch=0078 'x'\n"},
};
INSTANTIATE_TEST_SUITE_P(Tokens, MathMLReaderCases, ::testing::ValuesIn(kTokens));

// Letters and digits in the double-struck, script, fraktur and sans-serif alphabets become glyph
// symbols, GlyphSymbolBold in the bold forms; characters outside an alphabet convert as usual, so
// é stays upright and + stays an operator. A script small l becomes U+2113 and a script small a
// stays an italic letter; the calligraphic mark selects other glyphs than plain script, C giving
// 003C instead of 0022.
const Case kAlphabets[] = {
    {"DoubleStruckCapital", "<mi mathvariant=\"double-struck\">R</mi>", "  type=GlyphSymbol ch=0013\n"},
    {"DoubleStruckDigit", "<mn mathvariant=\"double-struck\">1</mn>", "  type=GlyphSymbol ch=01BA\n"},
    {"DoubleStruckSmall", "<mi mathvariant=\"double-struck\">xi</mi>",
     "  type=GlyphSymbol ch=01DA\n  type=GlyphSymbol ch=01CB\n"},
    {"DoubleStruckOther", "<mi mathvariant=\"double-struck\">\u00E9+</mi>",
     "  type=CharUpright ch=00E9 '\u00E9'\n  type=OperatorPlus ch=0000\n"},
    {"ScriptL", "<mi mathvariant=\"script\">lA</mi>",
     "  type=CharUpright ch=2113 '\u2113'\n  type=GlyphSymbol ch=0020\n"},
    {"ScriptIsTheScriptLetters", "<mi mathvariant=\"script\">C</mi><mi mathvariant=\"script\">Z</mi>",
     "  type=GlyphSymbol ch=0022\n  type=GlyphSymbol ch=0039\n"},
    {"CalligraphicAsMathJaxMarksIt",
     "<mi data-mjx-variant=\"-tex-calligraphic\" mathvariant=\"script\">CZ</mi>"
     "<mi data-mjx-variant=\"-tex-calligraphic\" mathvariant=\"script\">l</mi>",
     "  type=GlyphSymbol ch=003C\n  type=GlyphSymbol ch=0053\n  type=CharUpright ch=2113 '\u2113'\n"},
    {"ScriptSmallLetterStaysALetter", "<mi mathvariant=\"script\">a</mi><mi mathvariant=\"bold-script\">a</mi>",
     "  type=CharItalic ch=0061 'a'\n  type=CharBoldItalic ch=0061 'a'\n"},
    {"FrakturL", "<mi mathvariant=\"fraktur\">l</mi><mi mathvariant=\"bold-fraktur\">A</mi>",
     "  type=GlyphSymbol ch=0079\n  type=GlyphSymbolBold ch=0054\n"},
    {"BoldScript", "<mi mathvariant=\"bold-script\">A</mi>", "  type=GlyphSymbolBold ch=0163\n"},
    {"SansSerif", "<mi mathvariant=\"sans-serif\">A</mi><mi mathvariant=\"bold-sans-serif\">b</mi>",
     "  type=GlyphSymbol ch=017F\n  type=GlyphSymbolBold ch=019A\n"},
    {"LetterLikeSymbolInAnyAlphabet", "<mi mathvariant=\"fraktur\">\u2136</mi>", "  type=GlyphSymbol ch=00A6\n"},
};
INSTANTIATE_TEST_SUITE_P(Alphabets, MathMLReaderCases, ::testing::ValuesIn(kAlphabets));

// Arguments follow a fixed order: mfrac puts the numerator in arg 0 and the denominator in arg 1,
// mroot the base in arg 0 and the index in arg 1, while mlongdiv's third child, 12, comes first,
// then 3 and 4. A zero line thickness, with or without a unit, makes a two-row stack; a missing
// child leaves an empty chain; menclose reads notation words in any order and spacing, and no
// notation or an unmatched pair gives a box.
const Case kStructures[] = {
    {"Fraction", "<mfrac><mi>a</mi><mi>b</mi></mfrac>",
     "  type=Fraction ch=0000\n    arg 0\n      type=ChainHead ch=0000\n      type=CharItalic ch=0061 'a'\n"
     "    arg 1\n      type=ChainHead ch=0000\n      type=CharItalic ch=0062 'b'\n"},
    {"BevelledFraction", "<mfrac bevelled=\"true\"><mi>a</mi><mi>b</mi></mfrac>",
     "  type=BevelledFraction ch=0000\n    arg 0\n      type=ChainHead ch=0000\n      type=CharItalic ch=0061 'a'\n"
     "    arg 1\n      type=ChainHead ch=0000\n      type=CharItalic ch=0062 'b'\n"},
    // A fraction alone in text style is the small fraction; text style around
    // anything else is transparent.
    {"TextStyleFraction",
     "<mstyle displaystyle=\"false\"><mfrac><mi>a</mi><mi>b</mi></mfrac></mstyle>"
     "<mstyle displaystyle=\"false\"><mi>c</mi><mfrac><mi>a</mi><mi>b</mi></mfrac></mstyle>",
     "  type=SmallFraction ch=0000\n    arg 0\n      type=ChainHead ch=0000\n      type=CharItalic ch=0061 'a'\n"
     "    arg 1\n      type=ChainHead ch=0000\n      type=CharItalic ch=0062 'b'\n"
     "  type=CharItalic ch=0063 'c'\n"
     "  type=Fraction ch=0000\n    arg 0\n      type=ChainHead ch=0000\n      type=CharItalic ch=0061 'a'\n"
     "    arg 1\n      type=ChainHead ch=0000\n      type=CharItalic ch=0062 'b'\n"},
    {"FractionWithoutBarIsAStack", "<mfrac linethickness=\"0pt\"><mi>a</mi><mi>b</mi></mfrac>",
     "  type=MatrixColumn ch=0100\n    arg 0\n      type=ChainHead ch=0000\n      type=CharItalic ch=0061 'a'\n"
     "    arg 1\n      type=ChainHead ch=0000\n      type=CharItalic ch=0062 'b'\n"},
    {"UnitlessZeroThickness", "<mfrac linethickness=\"0\"><mi>a</mi><mi>b</mi></mfrac>",
     "  type=MatrixColumn ch=0100\n    arg 0\n      type=ChainHead ch=0000\n      type=CharItalic ch=0061 'a'\n"
     "    arg 1\n      type=ChainHead ch=0000\n      type=CharItalic ch=0062 'b'\n"},
    {"MissingArgumentLeavesAnEmptyChain", "<mfrac><mi>a</mi></mfrac>",
     "  type=Fraction ch=0000\n    arg 0\n      type=ChainHead ch=0000\n      type=CharItalic ch=0061 'a'\n    arg 1\n      type=ChainHead "
     "ch=0000\n"},
    {"SquareRootTakesAllChildren", "<msqrt><mi>a</mi><mo>+</mo><mi>b</mi></msqrt>",
     "  type=Sqrt ch=0000\n    arg 0\n      type=ChainHead ch=0000\n      type=CharItalic ch=0061 'a'\n      type=OperatorPlus ch=0000\n"
     "      type=CharItalic ch=0062 'b'\n"},
    {"Root", "<mroot><mi>x</mi><mn>3</mn></mroot>",
     "  type=Root ch=0000\n    arg 0\n      type=ChainHead ch=0000\n      type=CharItalic ch=0078 'x'\n"
     "    arg 1\n      type=ChainHead ch=0000\n      type=CharUpright ch=0033 '3'\n"},
    {"Enclosures",
     "<menclose notation=\"circle\"><mi>x</mi></menclose><menclose><mi>y</mi></menclose>"
     "<menclose notation=\"updiagonalstrike\"/><menclose notation=\"radical\"/>"
     "<menclose notation=\"updiagonalstrike downdiagonalstrike\"/>"
     "<menclose notation=\" downdiagonalstrike  updiagonalstrike\"/>"
     "<menclose notation=\"horizontalstrike updiagonalstrike\"/>",
     "  type=FrameCircle ch=0000\n    arg 0\n      type=ChainHead ch=0000\n      type=CharItalic ch=0078 'x'\n"
     "  type=Box ch=0000\n    arg 0\n      type=ChainHead ch=0000\n      type=CharItalic ch=0079 'y'\n"
     "  type=StrikeUp ch=0000\n    arg 0\n      type=ChainHead ch=0000\n"
     "  type=Sqrt ch=0000\n    arg 0\n      type=ChainHead ch=0000\n"
     "  type=StrikeCross ch=0000\n    arg 0\n      type=ChainHead ch=0000\n"
     "  type=StrikeCross ch=0000\n    arg 0\n      type=ChainHead ch=0000\n"
     "  type=Box ch=0000\n    arg 0\n      type=ChainHead ch=0000\n"},
    {"Phantom", "<mphantom><mi>x</mi><msqrt><mi>a</mi></msqrt></mphantom>",
     "  type=CharItalic ch=0078 'x' phantom=03\n  type=Sqrt ch=0000 phantom=03\n    arg 0\n      type=ChainHead ch=0000 phantom=03\n"
     "      type=CharItalic ch=0061 'a' phantom=03\n"},
    {"PhantomKeepingWidthOrHeight",
     "<mpadded height=\"0\" depth=\"0\"><mphantom><mi>x</mi></mphantom></mpadded>"
     "<mpadded width=\"0\"><mphantom><mi>y</mi></mphantom></mpadded><mi>z</mi>",
     "  type=CharItalic ch=0078 'x' phantom=01\n  type=CharItalic ch=0079 'y' phantom=02\n  type=CharItalic ch=007A 'z'\n"},
    {"OtherPaddingIsTransparent", "<mpadded width=\"0\" height=\"0\"><mphantom><mi>x</mi></mphantom></mpadded>",
     "  type=CharItalic ch=0078 'x' phantom=03\n"},
    {"PhantomInPhantomKeepsItsKind",
     "<mphantom><msqrt><mpadded width=\"0\"><mphantom><mi>a</mi></mphantom></mpadded></msqrt></mphantom>",
     "  type=Sqrt ch=0000 phantom=03\n    arg 0\n      type=ChainHead ch=0000 phantom=03\n      type=CharItalic ch=0061 'a' phantom=02\n"},
    {"LongDivision", "<mlongdiv><mn>3</mn><mn>4</mn><mn>12</mn></mlongdiv>",
     "  type=LongDivision ch=0000\n    arg 0\n      type=ChainHead ch=0000\n      type=CharUpright ch=0031 '1'\n      type=CharUpright ch=0032 '2'\n"
     "    arg 1\n      type=ChainHead ch=0000\n      type=CharUpright ch=0033 '3'\n"
     "    arg 2\n      type=ChainHead ch=0000\n      type=CharUpright ch=0034 '4'\n"},
    {"Solidus", "<mi>a</mi><mo>/</mo><mi>b</mi>",
     "  type=SlashFraction ch=0000\n    arg 0\n      type=ChainHead ch=0000\n      type=CharItalic ch=0061 'a'\n"
     "    arg 1\n      type=ChainHead ch=0000\n      type=CharItalic ch=0062 'b'\n"},
    {"SolidusAtTheStart", "<mo>/</mo><mi>b</mi>", "  type=CharUpright ch=002F '/'\n  type=CharItalic ch=0062 'b'\n"},
    {"StretchySolidusIsADelimiter", "<mi>a</mi><mo stretchy=\"true\">/</mo><mi>b</mi>",
     "  type=CharItalic ch=0061 'a'\n  type=CharUpright ch=002F '/'\n  type=CharItalic ch=0062 'b'\n"},
};
// In the cases above, a plain mphantom marks every element inside with 03; an enclosing mpadded of
// zero height and depth gives 01 and zero width gives 02, but width and height both zero leaves
// 03; an inner phantom keeps its own value. A "/" operator between two operands folds them into a
// SlashFraction, but at the start of a row, or when stretchy, it stays a character.
INSTANTIATE_TEST_SUITE_P(Structures, MathMLReaderCases, ::testing::ValuesIn(kStructures));

// The base stays in the chain and the script element follows it; SubSuperscript holds the
// superscript in arg 0 and the subscript in arg 1, so x with i and 2 gives 2 then i. In
// mmultiscripts the pair after mprescripts is read as subscript then superscript and goes into a
// PreScripts element placed before the base, and "none" reduces it to a one-sided prescript; a
// pair before mprescripts becomes an ordinary SubSuperscript after the base.
const Case kScripts[] = {
    {"Superscript", "<msup><mi>x</mi><mn>2</mn></msup>",
     "  type=CharItalic ch=0078 'x'\n  type=Superscript ch=0000\n    arg 0\n      type=ChainHead ch=0000\n      type=CharUpright ch=0032 '2'\n"},
    {"SubAndSuperscript", "<msubsup><mi>x</mi><mi>i</mi><mn>2</mn></msubsup>",
     "  type=CharItalic ch=0078 'x'\n  type=SubSuperscript ch=0000\n    arg 0\n      type=ChainHead ch=0000\n      type=CharUpright ch=0032 '2'\n"
     "    arg 1\n      type=ChainHead ch=0000\n      type=CharItalic ch=0069 'i'\n"},
    {"NestedScripts", "<msup><msub><mi>x</mi><mi>i</mi></msub><mn>2</mn></msup>",
     "  type=CharItalic ch=0078 'x'\n  type=Subscript ch=0000\n    arg 0\n      type=ChainHead ch=0000\n      type=CharItalic ch=0069 'i'\n"
     "  type=Superscript ch=0000\n    arg 0\n      type=ChainHead ch=0000\n      type=CharUpright ch=0032 '2'\n"},
    {"StretchyBaseThatIsNoOperator", "<msub><mo stretchy=\"false\">)</mo><mi>i</mi></msub>",
     "  type=CharUpright ch=0029 ')'\n  type=Subscript ch=0000\n    arg 0\n      type=ChainHead ch=0000\n      type=CharItalic ch=0069 'i'\n"},
    {"Prescripts", "<mmultiscripts><mi>X</mi><mprescripts/><mi>a</mi><mi>b</mi></mmultiscripts>",
     "  type=PreScripts ch=0000\n    arg 0\n      type=ChainHead ch=0000\n      type=CharItalic ch=0062 'b'\n"
     "    arg 1\n      type=ChainHead ch=0000\n      type=CharItalic ch=0061 'a'\n  type=CharItalic ch=0058 'X'\n"},
    {"PrescriptsAndPostscripts",
     "<mmultiscripts><mi>X</mi><mi>c</mi><mi>d</mi><mprescripts/><mi>a</mi><mi>b</mi></mmultiscripts>",
     "  type=PreScripts ch=0000\n    arg 0\n      type=ChainHead ch=0000\n      type=CharItalic ch=0062 'b'\n"
     "    arg 1\n      type=ChainHead ch=0000\n      type=CharItalic ch=0061 'a'\n  type=CharItalic ch=0058 'X'\n"
     "  type=SubSuperscript ch=0000\n    arg 0\n      type=ChainHead ch=0000\n      type=CharItalic ch=0064 'd'\n"
     "    arg 1\n      type=ChainHead ch=0000\n      type=CharItalic ch=0063 'c'\n"},
    {"PrescriptNone",
     "<mmultiscripts><mi>X</mi><mprescripts/><none/><mi>b</mi></mmultiscripts>"
     "<mmultiscripts><mi>Y</mi><mprescripts/><mi>a</mi><none/></mmultiscripts>",
     "  type=PreSuperscript ch=0000\n    arg 0\n      type=ChainHead ch=0000\n      type=CharItalic ch=0062 'b'\n  type=CharItalic ch=0058 'X'\n"
     "  type=PreSubscript ch=0000\n    arg 0\n      type=ChainHead ch=0000\n      type=CharItalic ch=0061 'a'\n  type=CharItalic ch=0059 'Y'\n"},
    {"MultiscriptsWithoutPrescripts", "<mmultiscripts><mi>X</mi><mi>a</mi><mi>b</mi></mmultiscripts>",
     "  type=CharItalic ch=0058 'X'\n  type=SubSuperscript ch=0000\n    arg 0\n      type=ChainHead ch=0000\n      type=CharItalic ch=0062 'b'\n"
     "    arg 1\n      type=ChainHead ch=0000\n      type=CharItalic ch=0061 'a'\n"},
};
INSTANTIATE_TEST_SUITE_P(Scripts, MathMLReaderCases, ::testing::ValuesIn(kScripts));

// A big operator takes the next sibling in the same row as its operand in its last argument, so in
// the first case "=" stays outside; as the only child of a fraction numerator it has no sibling
// and Σ stays a character. Limits come upper first: for ∫ from 0 to 1, arg 0 is 1, arg 1 is 0 and
// arg 2 is f. stretchy="false" selects the side-limit form; an operator with no operand, or ⨜ with
// no limits, gets an empty argument; a word under munder becomes UnderScriptClose.
const Case kBigOperators[] = {
    {"SumTakesTheNextSiblingAsOperand", "<mo>\u2211</mo><mi>k</mi><mo>=</mo>",
     "  type=SumNone ch=0000\n    arg 0\n      type=ChainHead ch=0000\n      type=CharItalic ch=006B 'k'\n  type=OperatorEquals ch=0000\n"},
    {"NoOperandFromAnotherArgument", "<mfrac><mo>\u2211</mo><mi>n</mi></mfrac>",
     "  type=Fraction ch=0000\n    arg 0\n      type=ChainHead ch=0000\n      type=CharUpright ch=03A3 '\u03A3'\n"
     "    arg 1\n      type=ChainHead ch=0000\n      type=CharItalic ch=006E 'n'\n"},
    {"IntegralWithLimits", "<msubsup><mo>\u222B</mo><mn>0</mn><mn>1</mn></msubsup><mi>f</mi>",
     "  type=IntegralLimitsBoth ch=0000\n    arg 0\n      type=ChainHead ch=0000\n      type=CharUpright ch=0031 '1'\n"
     "    arg 1\n      type=ChainHead ch=0000\n      type=CharUpright ch=0030 '0'\n"
     "    arg 2\n      type=ChainHead ch=0000\n      type=CharItalic ch=0066 'f'\n"},
    {"IntegralWithSideLimits", "<msubsup><mo stretchy=\"false\">\u222B</mo><mn>0</mn><mn>1</mn></msubsup><mi>f</mi>",
     "  type=IntegralBoth ch=0000\n    arg 0\n      type=ChainHead ch=0000\n      type=CharUpright ch=0031 '1'\n"
     "    arg 1\n      type=ChainHead ch=0000\n      type=CharUpright ch=0030 '0'\n"
     "    arg 2\n      type=ChainHead ch=0000\n      type=CharItalic ch=0066 'f'\n"},
    {"SumWithLimits", "<munderover><mo>\u2211</mo><mi>i</mi><mi>n</mi></munderover><mi>a</mi>",
     "  type=SumBoth ch=0000\n    arg 0\n      type=ChainHead ch=0000\n      type=CharItalic ch=006E 'n'\n"
     "    arg 1\n      type=ChainHead ch=0000\n      type=CharItalic ch=0069 'i'\n"
     "    arg 2\n      type=ChainHead ch=0000\n      type=CharItalic ch=0061 'a'\n"},
    {"SumWithSideLimits", "<msub><mo stretchy=\"false\">\u2211</mo><mi>i</mi></msub><mi>a</mi>",
     "  type=SideSum ch=0000\n    arg 0\n      type=ChainHead ch=0000\n    arg 1\n      type=ChainHead ch=0000\n      type=CharItalic ch=0069 'i'\n"
     "    arg 2\n      type=ChainHead ch=0000\n      type=CharItalic ch=0061 'a'\n"},
    {"OperatorWithoutOperand", "<munder><mo>\u22C3</mo><mi>i</mi></munder>",
     "  type=319 ch=0000\n    arg 0\n      type=ChainHead ch=0000\n      type=CharItalic ch=0069 'i'\n    arg 1\n      type=ChainHead "
     "ch=0000\n"},
    {"LowerIntegralAlwaysHasALimit", "<mo>\u2A1C</mo><mi>f</mi>",
     "  type=IntegralBarBelow ch=0000\n    arg 0\n      type=ChainHead ch=0000\n    arg 1\n      type=ChainHead ch=0000\n      type=CharItalic ch=0066 "
     "'f'\n"},
    {"LimitWord", "<munder><mi>lim</mi><mrow><mi>x</mi><mo>\u2192</mo><mn>0</mn></mrow></munder>",
     "  type=UnderScriptClose ch=0000\n    arg 0\n      type=ChainHead ch=0000\n      type=CharUpright ch=006C 'l'\n      type=CharUpright ch=0069 'i'\n"
     "      type=CharUpright ch=006D 'm'\n    arg 1\n      type=ChainHead ch=0000\n      type=CharItalic ch=0078 'x'\n"
     "      type=GlyphSymbol ch=00EB\n      type=CharUpright ch=0030 '0'\n"},
};
INSTANTIATE_TEST_SUITE_P(BigOperators, MathMLReaderCases, ::testing::ValuesIn(kBigOperators));

// An arrow or tilde as the base, with text over or under it, becomes an extensible arrow holding
// the text; the two harpoon pairs share a type and differ in ch; in munderover the text over goes
// in arg 0 and the text under in arg 1. An arrow as the script, or an mi letter as the base, stays
// an over structure. With accent true, a known mark on one character goes into its payload, one
// entry per stacked mark; on a row or structure it becomes a wide accent, an unknown mark gives
// OverScript, and a mark with no base is dropped.
const Case kOverUnder[] = {
    {"ArrowOverText", "<mover><mo>\u2192</mo><mtext>abc</mtext></mover>",
     "  type=ExtArrowGlyphRight ch=0000\n    arg 0\n      type=ChainHead ch=0000\n      type=CharUpright ch=0061 'a'\n      type=CharUpright ch=0062 'b'\n"
     "      type=CharUpright ch=0063 'c'\n"},
    {"HarpoonsOverTextKeepTheirOrder",
     "<mover><mo>\u21CB</mo><mi>a</mi></mover><mover><mo>\u21CC</mo><mi>b</mi></mover>"
     "<munderover><mo>\u21CC</mo><mi>c</mi><mi>d</mi></munderover>",
     "  type=560 ch=0000\n    arg 0\n      type=ChainHead ch=0000\n      type=CharItalic ch=0061 'a'\n"
     "  type=560 ch=0001\n    arg 0\n      type=ChainHead ch=0000\n      type=CharItalic ch=0062 'b'\n"
     "  type=570 ch=0001\n    arg 0\n      type=ChainHead ch=0000\n      type=CharItalic ch=0064 'd'\n"
     "    arg 1\n      type=ChainHead ch=0000\n      type=CharItalic ch=0063 'c'\n"},
    {"ArrowAsScriptStaysAnOverStructure", "<mover><mi>x</mi><mo>\u2192</mo></mover>",
     "  type=OverScript ch=0000\n    arg 0\n      type=ChainHead ch=0000\n      type=CharItalic ch=0078 'x'\n"
     "    arg 1\n      type=ChainHead ch=0000\n      type=GlyphSymbol ch=00EB\n"},
    {"LettersWithArrowCodesAreNoArrows", "<mover><mi>\u00E9</mi><mi>a</mi></mover>",
     "  type=OverScript ch=0000\n    arg 0\n      type=ChainHead ch=0000\n      type=CharUpright ch=00E9 '\u00E9'\n"
     "    arg 1\n      type=ChainHead ch=0000\n      type=CharItalic ch=0061 'a'\n"},
    {"ArrowUnderText", "<munder><mo>\u2190</mo><mi>a</mi></munder>",
     "  type=ExtArrowGlyphUnderLeft ch=0000\n    arg 0\n      type=ChainHead ch=0000\n      type=CharItalic ch=0061 'a'\n"},
    {"TildeOverText", "<mover><mo>~</mo><mi>a</mi></mover>",
     "  type=ExtArrowGlyphTilde ch=0000\n    arg 0\n      type=ChainHead ch=0000\n      type=CharItalic ch=0061 'a'\n"},
    {"OverAndUnderAreBaseOverUnder", "<munderover><mi>x</mi><mi>a</mi><mi>b</mi></munderover>",
     "  type=OverUnderScript ch=0000\n    arg 0\n      type=ChainHead ch=0000\n      type=CharItalic ch=0078 'x'\n"
     "    arg 1\n      type=ChainHead ch=0000\n      type=CharItalic ch=0062 'b'\n    arg 2\n      type=ChainHead ch=0000\n      type=CharItalic ch=0061 "
     "'a'\n"},
    {"ArrowWithTextOverAndUnder",
     "<munderover accent=\"false\" accentunder=\"false\"><mo>\u2192</mo><mi>a</mi><mi>b</mi></munderover>",
     "  type=ExtArrowGlyphRightTwoTexts ch=0000\n    arg 0\n      type=ChainHead ch=0000\n      type=CharItalic ch=0062 'b'\n"
     "    arg 1\n      type=ChainHead ch=0000\n      type=CharItalic ch=0061 'a'\n"},
    {"AccentMark", "<mover accent=\"true\"><mi>x</mi><mo>^</mo></mover>",
     "  type=CharItalic ch=0078 'x' payload=0D\n"},
    {"AccentMarksStack",
     "<munder accentunder=\"true\"><mover accent=\"true\"><mi>x</mi><mo>\u02D9</mo></mover><mo>~</mo></munder>",
     "  type=CharItalic ch=0078 'x' payload=01 8C\n"},
    {"DoubledMark", "<mover accent=\"true\"><mi>x</mi><mo>\u033F</mo></mover>",
     "  type=CharItalic ch=0078 'x' payload=0B 0B\n"},
    {"AccentAttributeOnTheMark", "<mover><mi>v</mi><mo accent=\"true\">\u2192</mo></mover>",
     "  type=CharItalic ch=0076 'v' payload=05\n"},
    {"WideAccent", "<mover accent=\"true\"><mrow><mi>a</mi><mi>b</mi></mrow><mo>^</mo></mover>",
     "  type=OverHat ch=0000\n    arg 0\n      type=ChainHead ch=0000\n      type=CharItalic ch=0061 'a'\n      type=CharItalic ch=0062 'b'\n"},
    {"WideUnderAccent", "<munder accentunder=\"true\"><mrow><mi>a</mi><mi>b</mi></mrow><mo>\u23DF</mo></munder>",
     "  type=UnderBrace ch=0000\n    arg 0\n      type=ChainHead ch=0000\n      type=CharItalic ch=0061 'a'\n      type=CharItalic ch=0062 'b'\n"},
    {"MarkOnAStructureIsAWideAccent", "<mover accent=\"true\"><msqrt><mi>a</mi></msqrt><mo>^</mo></mover>",
     "  type=OverHat ch=0000\n    arg 0\n      type=ChainHead ch=0000\n      type=Sqrt ch=0000\n        arg 0\n"
     "          type=ChainHead ch=0000\n          type=CharItalic ch=0061 'a'\n"},
    {"UnknownAccentIsAnOverStructure", "<mover accent=\"true\"><mi>x</mi><mo>\u2660</mo></mover>",
     "  type=OverScript ch=0000\n    arg 0\n      type=ChainHead ch=0000\n      type=CharItalic ch=0078 'x'\n"
     "    arg 1\n      type=ChainHead ch=0000\n      type=GlyphSymbol ch=00BD\n"},
    {"AccentAlone", "<mi>a</mi><mover accent=\"true\"><mo>^</mo></mover>", "  type=CharItalic ch=0061 'a'\n"},
};
INSTANTIATE_TEST_SUITE_P(OverUnder, MathMLReaderCases, ::testing::ValuesIn(kOverUnder));

// A matching open and close mo with the same stretchiness wrap what lies between them in one
// bracket, while differing stretchiness leaves three plain characters. mfenced uses its separators
// in turn and repeats the last, so ", ;" over a, b, c, d gives a , b ; c ; d. With "|" as the
// separator each child gets its own argument chain, and with no attributes mfenced reads as
// parentheses, with the same ch as the mo pair.
const Case kBrackets[] = {
    {"OperatorPair", "<mo>(</mo><mrow><mi>a</mi><mo>+</mo><mi>b</mi></mrow><mo>)</mo>",
     "  type=BracketCustom ch=0111\n    arg 0\n      type=ChainHead ch=0000\n      type=CharItalic ch=0061 'a'\n      type=OperatorPlus ch=0000\n"
     "      type=CharItalic ch=0062 'b'\n"},
    {"OperatorPairWithDifferentStretchiness", "<mo>(</mo><mi>a</mi><mo stretchy=\"true\">)</mo>",
     "  type=CharUpright ch=0028 '('\n  type=CharItalic ch=0061 'a'\n  type=CharUpright ch=0029 ')'\n"},
    {"EmptyPair", "<mo>[</mo><mo>]</mo>", "  type=BracketCustom ch=0212\n    arg 0\n      type=ChainHead ch=0000\n"},
    {"Bars", "<mo>|</mo><mi>x</mi><mo>|</mo>",
     "  type=BracketCustom ch=0515\n    arg 0\n      type=ChainHead ch=0000\n      type=CharItalic ch=0078 'x'\n"},
    {"FencedWithSeparators",
     "<mfenced open=\"[\" close=\")\" separators=\", ;\"><mi>a</mi><mi>b</mi><mi>c</mi><mi>d</mi></mfenced>",
     "  type=BracketCustom ch=0211\n    arg 0\n      type=ChainHead ch=0000\n      type=CharItalic ch=0061 'a'\n      type=CharUpright ch=002C ','\n"
     "      type=CharItalic ch=0062 'b'\n      type=CharUpright ch=003B ';'\n      type=CharItalic ch=0063 'c'\n      type=CharUpright ch=003B ';'\n"
     "      type=CharItalic ch=0064 'd'\n"},
    {"FencedDefaults", "<mfenced><mi>a</mi></mfenced>",
     "  type=BracketCustom ch=0111\n    arg 0\n      type=ChainHead ch=0000\n      type=CharItalic ch=0061 'a'\n"},
    {"FencedWithTwoChains",
     "<mfenced open=\"\u27E8\" close=\"\u232A\" separators=\"|\"><mi>a</mi><mi>b</mi></mfenced>",
     "  type=BracketCustom ch=0414\n    arg 0\n      type=ChainHead ch=0000\n      type=CharItalic ch=0061 'a'\n"
     "    arg 1\n      type=ChainHead ch=0000\n      type=CharItalic ch=0062 'b'\n"},
};
INSTANTIATE_TEST_SUITE_P(Brackets, MathMLReaderCases, ::testing::ValuesIn(kBrackets));

// The dump of count empty cells numbered from arg 0, for tables whose cells are all empty.
std::string cells(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += "    arg " + std::to_string(i) + "\n      type=ChainHead ch=0000\n";
    return s;
}

// A width gives a custom space whose payload and ch follow the width and unit; a named space needs
// both the writer's class mark and that space's own width, and a zero or absent width gives
// nothing. Table cells go in row-major order, so x in the second row's third cell is arg 5 of 6;
// one row or one column uses MatrixRow or MatrixColumn, with columnalign changing ch; short rows
// are padded to the widest, a labelled row loses its first cell, and a row without cells counts as
// one empty cell.
const Case kSpacesAndTables[] = {
    {"Space", "<mspace width=\"0.25em\"/>", "  type=SpaceCustom ch=0000 payload=00 00 80 3E\n"},
    // A width is a custom space, even one as wide as a named space; only
    // the writer's mark makes it the named one, and only at its own width.
    {"HalfEmIsCustom", "<mspace width=\"0.5em\"/><mspace width=\"1em\"/>",
     "  type=SpaceCustom ch=0000 payload=00 00 00 3F\n  type=SpaceCustom ch=0000 payload=00 00 80 3F\n"},
    {"NamedSpaces",
     "<mspace width=\"-0.166667em\" class=\"named-96\"/><mspace width=\"0.0555556em\" class=\"named-97\"/>"
     "<mspace width=\"1em\" class=\"named-102\"/><mspace width=\"0.5em\" class=\"named-105\"/>",
     "  type=SpaceNegThin ch=0000\n  type=SpaceHair ch=0000\n  type=SpaceQuad ch=0000\n  type=SpaceHalf ch=0000\n"},
    {"NamedMarkOfAnotherWidthIsCustom", "<mspace width=\"2em\" class=\"named-105\"/>",
     "  type=SpaceCustom ch=0000 payload=00 00 00 40\n"},
    {"ZeroSpaceGivesNothing", "<mi>a</mi><mspace width=\"0pt\"/><mspace/>", "  type=CharItalic ch=0061 'a'\n"},
    {"NegativeSpace", "<mspace width=\"-3mu\"/><mspace width=\"2%\"/>",
     "  type=SpaceCustom ch=0001 payload=00 00 40 C0\n  type=SpaceCustom ch=0009 payload=00 00 00 40\n"},
    {"TwoRowsOfThree", "<mtable><mtr><mtd/><mtd/><mtd/></mtr><mtr><mtd/><mtd/><mtd><mi>x</mi></mtd></mtr></mtable>",
     "  type=Matrix ch=0000 payload=02 03\n" + cells(5) +
         "    arg 5\n      type=ChainHead ch=0000\n      type=CharItalic ch=0078 'x'\n"},
    {"OneRow", "<mtable columnalign=\"left\"><mtr><mtd/><mtd/><mtd/></mtr></mtable>",
     "  type=MatrixRow ch=0001\n" + cells(3)},
    {"OneColumn", "<mtable columnalign=\"right\"><mtr><mtd/></mtr><mtr><mtd/></mtr><mtr><mtd/></mtr></mtable>",
     "  type=MatrixColumn ch=0002\n" + cells(3)},
    {"RaggedRowsArePadded",
     "<mtable><mtr><mtd><mi>a</mi></mtd><mtd><mi>b</mi></mtd></mtr><mtr><mtd><mi>c</mi></mtd></mtr></mtable>",
     "  type=Matrix ch=0000 payload=02 02\n    arg 0\n      type=ChainHead ch=0000\n      type=CharItalic ch=0061 'a'\n"
     "    arg 1\n      type=ChainHead ch=0000\n      type=CharItalic ch=0062 'b'\n    arg 2\n      type=ChainHead ch=0000\n      type=CharItalic ch=0063 "
     "'c'\n"
     "    arg 3\n      type=ChainHead ch=0000\n"},
    {"NumberedRowsAreRowsWithoutTheirLabel",
     "<mtable><mlabeledtr><mtd><mtext>(1)</mtext></mtd><mtd><mi>a</mi></mtd><mtd><mi>b</mi></mtd></mlabeledtr>"
     "<mtr><mtd><mi>c</mi></mtd><mtd/></mtr></mtable>",
     "  type=Matrix ch=0000 payload=02 02\n    arg 0\n      type=ChainHead ch=0000\n      type=CharItalic ch=0061 'a'\n"
     "    arg 1\n      type=ChainHead ch=0000\n      type=CharItalic ch=0062 'b'\n    arg 2\n      type=ChainHead ch=0000\n      type=CharItalic ch=0063 "
     "'c'\n"
     "    arg 3\n      type=ChainHead ch=0000\n"},
    {"TableWithoutRowsGivesNothing", "<mi>a</mi><mtable><mtd/></mtable>", "  type=CharItalic ch=0061 'a'\n"},
    {"RowsWithoutCells", "<mtable><mtr/><mtr/></mtable>", "  type=MatrixColumn ch=0000\n" + cells(2)},
    {"RuleLines",
     "<mtable columnlines=\"none solid\" rowlines=\"dashed\"><mtr><mtd/><mtd/><mtd/></mtr><mtr><mtd/><mtd/><mtd/></mtr>"
     "</mtable>",
     "  type=Matrix ch=0000 payload=02 03 00 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 02 00 00 00 00 00 00 00 00 00 "
     "00 "
     "00 00 00 00 00\n" +
         cells(6)},
};
INSTANTIATE_TEST_SUITE_P(SpacesAndTables, MathMLReaderCases, ::testing::ValuesIn(kSpacesAndTables));

// The marks the writer gives what presentation markup cannot say: taken
// only where they agree with the markup, ignored otherwise.
const Case kMarks[] = {
    {"LineBreakInTheMathElementStartsALine", "<mi>a</mi><mspace linebreak=\"newline\"/><mi>b</mi>",
     "  type=CharItalic ch=0061 'a'\nline 1\n  type=ChainHead ch=0000\n  type=CharItalic ch=0062 'b'\n"},
    {"LineBreakInsideARowIsNoLine", "<mrow><mi>a</mi><mspace linebreak=\"newline\"/><mi>b</mi></mrow>",
     "  type=CharItalic ch=0061 'a'\n  type=CharItalic ch=0062 'b'\n"},
    {"BracketTypeOfItsDelimiters",
     "<mfenced open=\"\u230A\" close=\"\u230B\" separators=\"|\" class=\"bracket-343-0\"><mi>x</mi></mfenced>",
     "  type=BracketFloor ch=0000\n    arg 0\n      type=ChainHead ch=0000\n      type=CharItalic ch=0078 'x'\n"},
    {"BracketTypeOfOtherDelimitersIsIgnored",
     "<mfenced open=\"(\" close=\")\" separators=\"|\" class=\"bracket-343-0\"><mi>x</mi></mfenced>",
     "  type=BracketCustom ch=0111\n    arg 0\n      type=ChainHead ch=0000\n      type=CharItalic ch=0078 'x'\n"},
    {"OperatorSharingItsCharacter", "<mo class=\"operator-1196\">\u228A</mo><mo>\u228A</mo>",
     "  type=1196 ch=0000\n  type=1194 ch=0000\n"},
    {"OperatorOfAnotherCharacterIsIgnored", "<mo class=\"operator-1042\">=</mo>", "  type=OperatorEquals ch=0000\n"},
    {"CharactersMeantAsTheyStand", "<mi mathvariant=\"normal\" class=\"literal\">&lt;\u0391\u2192'</mi>",
     "  type=CharUpright ch=003C '<'\n  type=CharUpright ch=0391 '\u0391'\n  type=CharUpright ch=2192 '\u2192'\n  type=CharUpright ch=0027 '''\n"},
    {"SpaceMarkOutOfRangeIsIgnored", "<mspace width=\"1em\" class=\"space-99999 space-1-2 named-104 named-7\"/>",
     "  type=SpaceCustom ch=0000 payload=00 00 80 3F\n"},
    {"SansSerifLetterAndCharacter", "<mi>\U0001D5A0</mi><mi mathvariant=\"sans-serif\">\u0394</mi>",
     "  type=CharSans ch=0041 'A'\n  type=CharSans ch=0394 '\u0394'\n"},
};
// A line break directly in the math element starts a new line, but inside mrow it is dropped. A
// bracket or operator type mark is taken only when its delimiters or character match that type,
// and out-of-range space marks yield to the width. Class "literal" keeps each character as
// written: Greek capital alpha and the apostrophe keep their codes, where other cases give A and a
// prime. A sans-serif letter from the mathematical alphabet reads back as CharSans of its base
// letter.
INSTANTIATE_TEST_SUITE_P(Marks, MathMLReaderCases, ::testing::ValuesIn(kMarks));

// --- documents ---------------------------------------------------------------

TEST(MathMLReader, EveryMathElementIsOneLine) {
    // Each math element in a document becomes one line, in document order, whatever surrounds it
    // and whether or not its name is prefixed; text outside math, such as the "x", adds nothing.
    const MathMLReadResult r = readText(
        "<html><body><p>x <math><mi>a</mi></math></p><div><div><mml:math><mml:mi>b</mml:mi></mml:math></div></div>"
        "</body></html>");
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_TRUE(r.message.isEmpty());
    EXPECT_EQ(
        treeText(*r.equation),
        "line 0\n  type=ChainHead ch=0000\n  type=CharItalic ch=0061 'a'\nline 1\n  type=ChainHead ch=0000\n  type=CharItalic ch=0062 'b'\n");
}

TEST(MathMLReader, ReadsUtf16WithAndWithoutByteOrderMark) {
    // The same formula is read from UTF-16 bytes, once after a byte order mark and once without;
    // the byte count is twice the QString length.
    for (const QString& text :
         {QStringLiteral("\uFEFF<math><mi>\u03B1</mi></math>"), QStringLiteral("<math><mi>\u03B1</mi></math>")}) {
        MathMLReader reader;
        const MathMLReadResult r = ReadMathML(reader, text.utf16(), size_t(text.size()) * 2, test::builtInStyle());
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_EQ(treeText(*r.equation), "line 0\n  type=ChainHead ch=0000\n  type=CharItalic ch=03B1 '\u03B1'\n");
    }
}

TEST(MathMLReader, ReportsWhatDoesNotConvert) {
    struct Failure {
        std::string text;
        const char* message;
    };
    // Each input fails for the listed reason: empty input, an unclosed or plain-text document, a
    // document with no math element, and math whose every element converts to nothing, such as an
    // empty row, a zero space, a table without rows or an empty math element.
    const Failure failures[] = {
        {"", "empty"},
        {"<math><mi>x</mi>", "not well-formed"},
        {"just text", "not well-formed"},
        {"<p>x<b>y</b></p>", "no MathML"},
        {"<math><mrow/><mspace width=\"0em\"/></math>", "nothing that converts"},
        {"<math><mtable/></math><math/>", "nothing that converts"},
    };
    // Messages are checked by substring, so the reason may sit inside a longer sentence.
    for (const Failure& f : failures) {
        const MathMLReadResult r = readText(f.text);
        EXPECT_FALSE(r.ok) << f.text;
        EXPECT_FALSE(r.equation) << f.text;
        EXPECT_TRUE(r.message.contains(QLatin1String(f.message))) << f.text << ": " << r.message.toStdString();
    }
}

TEST(MathMLReader, KeepsTheDocumentUntilFreed) {
    // The parsed document stays with the reader after ReadMathML returns, reachable through
    // document(), until FreeMathMLDocument releases it and resets the pointer to null.
    MathMLReader reader;
    const std::string text = "<math><mi>x</mi></math>";
    EXPECT_TRUE(ReadMathML(reader, text.data(), text.size(), test::builtInStyle()).ok);
    ASSERT_NE(reader.document(), nullptr);
    EXPECT_TRUE(reader.document()->child("math"));
    FreeMathMLDocument(reader);
    EXPECT_EQ(reader.document(), nullptr);
}

// 100000 nested rows exceed kMaxMathMLDepth; the read still succeeds, keeps the "a" read before
// the deep part, leaves out "b" below the cut and reports it with a message that mentions nesting.
TEST(MathMLReader, DeepNestingIsCutAndReported) {
    const int depth = 100000;
    std::string text = "<math><mi>a</mi>";
    for (int i = 0; i < depth; ++i) text += "<mrow>";
    text += "<mi>b</mi>";
    for (int i = 0; i < depth; ++i) text += "</mrow>";
    text += "</math>";
    const MathMLReadResult r = readText(text);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(treeText(*r.equation), "line 0\n  type=ChainHead ch=0000\n  type=CharItalic ch=0061 'a'\n");
    EXPECT_TRUE(r.message.contains(QLatin1String("nested"))) << r.message.toStdString();
}

TEST(MathMLReader, NestingWithinTheLimitIsRead) {
    std::string text = "<math>";
    // With the math element counted as one level, kMaxMathMLDepth - 1 nested square roots reach
    // the limit exactly, and the empty message shows nothing at that depth was cut.
    for (int i = 1; i < kMaxMathMLDepth; ++i) text += "<msqrt>";
    text += "<mi>b</mi>";
    for (int i = 1; i < kMaxMathMLDepth; ++i) text += "</msqrt>";
    text += "</math>";
    const MathMLReadResult r = readText(text);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.message.isEmpty()) << r.message.toStdString();
    const EqElement* e = r.equation->lines[0]->next;
    int depth = 0;
    // Each level holds the next in the chain of its arg 0; the walk follows the element after each
    // chain head while its type is 136, then expects the 'b' at the bottom.
    while (e && e->type == 136) {
        e = e->children[0]->next;
        ++depth;
    }
    EXPECT_EQ(depth, kMaxMathMLDepth - 1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->ch, u'b');
}

TEST(MathMLReader, ManySiblings) {
    const int count = 100000;
    std::string text = "<math><mrow>";
    for (int i = 0; i < count; ++i) text += "<mi>x</mi><mo>+</mo>";
    text += "</mrow></math>";
    const MathMLReadResult r = readText(text);
    ASSERT_TRUE(r.ok);
    int n = 0;
    for (const EqElement* e = r.equation->lines[0]->next; e; e = e->next) ++n;
    EXPECT_EQ(n, 2 * count);
}

TEST(MathMLReader, LargeTablesAreCutAndReported) {
    std::string text = "<math><mtable><mtr>";
    // A first row of 300 cells and 300 more one-cell rows exceed the table size in both
    // directions; the result is cut to kMaxMathMLTableSize by kMaxMathMLTableSize cells and
    // reported with "cut".
    for (int i = 0; i < 300; ++i) text += "<mtd/>";
    text += "</mtr>";
    for (int i = 0; i < 300; ++i) text += "<mtr><mtd><mn>1</mn></mtd></mtr>";
    text += "</mtable></math>";
    const MathMLReadResult r = readText(text);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.message.contains(QLatin1String("cut"))) << r.message.toStdString();
    const EqElement* m = r.equation->lines[0]->next;
    ASSERT_EQ(m->type, 371);
    const MatrixShape shape = GetMatrixShape(m);
    EXPECT_EQ(shape.count2, kMaxMathMLTableSize);
    EXPECT_EQ(shape.count1, kMaxMathMLTableSize);
    EXPECT_EQ(m->children.size(), size_t(kMaxMathMLTableSize) * kMaxMathMLTableSize);
}

// Every element of the equation, chain heads and lines included.
size_t elementCount(const EqModel& eq) {
    // An explicit stack of chain heads takes the place of recursion, so deep trees do not grow the
    // call stack; each chain is walked along next and every child chain is pushed for later.
    size_t n = 0;
    std::vector<const EqElement*> heads(eq.lines.begin(), eq.lines.end());
    while (!heads.empty()) {
        const EqElement* head = heads.back();
        heads.pop_back();
        for (const EqElement* e = head; e; e = e->next) {
            ++n;
            heads.insert(heads.end(), e->children.begin(), e->children.end());
        }
    }
    return n;
}

// Large inputs stop at the element or text budget and keep what was read
// before it, as the LaTeX reader keeps the tokens within its cap; a text
// larger than the input limit is not read at all. Each case is a body
// repeated to about the given size inside one "math" element.
TEST(MathMLReader, LargeInputsStopAtTheirBudgets) {
    // The messages are compared whole, so the limit values must appear exactly as formatted here.
    const QString elementLimit =
        QStringLiteral("The element limit (%1 elements) was reached; the rest was left out.").arg(kMaxMathMLElements);
    const QString textLimit =
        QStringLiteral("The text limit (%1 characters) was reached; the rest was left out.").arg(kMaxMathMLText);
    struct Budget {
        const char* name;
        std::string open, body, close;
        size_t size;
        bool ok;
        QString message;
    };
    // One body is "a" and 999 blanks, 1000 characters, so the text budget is reached with few
    // letters.
    const std::string mostlyBlank = "a" + std::string(999, ' ');
    // One full-width row and kMaxMathMLTableSize - 1 empty rows: padding turns little markup into
    // many empty cells.
    const std::string paddedTable = "<mtable><mtr>" + [] {
        std::string cells;
        for (int i = 0; i < kMaxMathMLTableSize; ++i) cells += "<mtd/>";
        return cells;
    }() + "</mtr>" + [] {
        std::string rows;
        for (int i = 1; i < kMaxMathMLTableSize; ++i) rows += "<mtr/>";
        return rows;
    }() + "</mtable>";
    // In ManyMathElements the open part "</math>" closes the first math element at once and the
    // close part "<math>" opens one for the final "</math>", so the body repeats whole math
    // elements. LongText reaches both limits and expects both messages joined by a blank; TooLarge
    // exceeds the input limit by one byte and is refused unread.
    const Budget cases[] = {
        {"TenMegabytesOfTokens", "", "<mi>x</mi><mo>+</mo>", "", size_t(10) << 20, true, elementLimit},
        {"ManyMathElements", "</math>", "<math><mi>x</mi></math>", "<math>", size_t(4) << 20, true, elementLimit},
        {"EmptyScripts", "", "<msubsup/>", "", size_t(4) << 20, true, elementLimit},
        {"TablesOfPaddedCells", "", paddedTable, "", size_t(1) << 20, true, elementLimit},
        {"ManyLineBreaks", "", "<mi>x</mi><mspace linebreak=\"newline\"/>", "", size_t(8) << 20, true, elementLimit},
        {"DeepStructures", "", "<msqrt><mfrac><mi>a</mi><mrow><mi>b</mi></mrow></mfrac></msqrt>", "", size_t(4) << 20,
         true, elementLimit},
        {"TextOfBlanks", "<mtext>", mostlyBlank, "</mtext>", size_t(kMaxMathMLText) + 4096, true, textLimit},
        {"LongText", "<mtext>", "ab ", "</mtext>", size_t(kMaxMathMLText) * 2, true, elementLimit + u' ' + textLimit},
        {"TooLarge", "", "<mi>x</mi>", "", kMaxMathMLInputSize + 1, false,
         QStringLiteral("The text is larger than the input limit (%1 bytes) and was not read.")
             .arg(qulonglong(kMaxMathMLInputSize))},
        {"WithinTheBudgets", "", "<mi>x</mi>", "", 100000, true, QString()},
    };
    for (const Budget& c : cases) {
        std::string text = "<math>" + c.open;
        // The body repeats while it still fits before the close part and the 7 characters of
        // "</math>", then blanks pad the text to c.size; for WithinTheBudgets, size 100000 and an
        // empty close give end 99993, and the 10-byte "<mi>x</mi>" is added while the text stays
        // within it.
        const size_t end = c.size - c.close.size() - 7;
        while (text.size() + c.body.size() <= end) text += c.body;
        text += c.close + "</math>";
        text.resize(std::max(text.size(), c.size), ' ');
        const MathMLReadResult r = readText(text);
        EXPECT_EQ(r.ok, c.ok) << c.name;
        // overflow must be set exactly when a limit message is expected.
        EXPECT_EQ(r.overflow, !c.message.isEmpty()) << c.name;
        EXPECT_EQ(r.message.toStdString(), c.message.toStdString()) << c.name;
        if (!r.ok) {
            EXPECT_EQ(r.equation, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(r.equation, nullptr) << c.name;
        // The count includes chain heads and lines, and must stay within kMaxMathMLElements even
        // when the input holds far more.
        EXPECT_LE(elementCount(*r.equation), size_t(kMaxMathMLElements)) << c.name;
        // What was read before the budget is kept.
        EXPECT_GT(elementCount(*r.equation), size_t(1000)) << c.name;
    }
}

}  // namespace
}  // namespace toliva
