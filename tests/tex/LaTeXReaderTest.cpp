// The LaTeX reader, case by case: text in, the tree it builds out (in the
// shortened form of readerTree), and the names it did not know.
#include "LaTeXReaderTestSupport.h"

#include "../sheet/SheetTestSupport.h"
#include "TeXTestContext.h"
#include "platform/MessageSink.h"
#include "tex/LaTeX.h"

#include <gtest/gtest.h>

namespace toliva::test {
namespace {

// One row of the table that BuildsTheTree walks. All four fields are null-terminated UTF-16
// literals, so the whole table can be a plain aggregate array; the loop turns each field into a
// QString with QString::fromUtf16 before using it.
struct ReaderCase {
    // Only a label. It is streamed after each failing expectation so the failing row can be found,
    // and it is never passed to the reader.
    const char16_t* name;
    // Most rows use raw literals uR"(...)" so that LaTeX backslashes stay exactly as written. The
    // control-character row uses an ordinary u"a\tb" literal instead, because a raw literal would
    // give a backslash and a 't' rather than a real tab.
    const char16_t* latex;
    // An empty literal means the reader must list no unknown names. The comparison is an exact
    // string match, so both the order and the spelling of the names matter. For example, the slash
    // row expects "\left/ \right/" in that order.
    const char16_t* unknown;  // LaTeXReadResult::unknown, joined by blanks
    // The expected dump, with every row ending in a newline. Each "line N" header is followed by
    // its elements indented by two spaces. Each "arg N" introduces that argument's elements two
    // spaces deeper. An "arg N" with nothing under it is an empty argument that the reader still
    // created.
    const char16_t* tree;
};

// Google Test builds a new fixture for every TEST_F. The context, the sink and the guard are
// therefore fresh in each test, and nothing recorded in one test is seen by another.
class LaTeXReaderTest : public ::testing::Test {
protected:
    const TeXReadContext m_context = readContext({QStringLiteral("other"), QStringLiteral("pyth")});
    // Collects whatever is shown through the message sink. Several tests require its shown list to
    // stay empty. This proves that the reader reports only through LaTeXReadResult and leaves it
    // to the caller to show anything.
    RecordingMessageSink m_sink;
    // Declared after m_sink on purpose. Members are built in declaration order, so the sink exists
    // before the guard takes its address. They are destroyed in reverse order, so the guard ends
    // before the sink it points to goes away.
    ScopedMessageSink m_guard{&m_sink};
};

// Table-driven check of the reader's output. Each row gives the LaTeX text, the expected tree and
// the expected unknown names. All rows must read without error, and none may show a message.
TEST_F(LaTeXReaderTest, BuildsTheTree) {
    // The rows cover, among others: which parts of a text count as segments, character kinds
    // (letters italic, digits and punctuation upright), operators, brackets and their codes,
    // styled alphabets, spacing, big operators with limits, scripts, colours, matrices and
    // alignment environments. Unknown commands and environments still read successfully: they
    // appear in the tree as upright letters or as plain lines, and they are listed in the unknown
    // field.
    const ReaderCase cases[] = {
        {uR"(segments between dollars; words outside are dropped)", uR"(x $a$ y $$b$$)", uR"()",
         u"line 0\n"
         u"  type=CharItalic ch=0061 'a'\n"
         u"line 1\n"
         u"  type=CharItalic ch=0062 'b'\n"},
        {uR"(a text without delimiters is one segment)", uR"(a+b)", uR"()",
         u"line 0\n"
         u"  type=CharItalic ch=0061 'a'\n"
         u"  type=OperatorPlus ch=0000\n"
         u"  type=CharItalic ch=0062 'b'\n"},
        {uR"(an unclosed \( leaves the whole text one segment)", uR"(\(a)", uR"(\()",
         u"line 0\n"
         u"  type=CharUpright ch=0028 '('\n"
         u"  type=CharItalic ch=0061 'a'\n"},
        {uR"(escaped dollars open no segment)", uR"(\$5+\$6)", uR"()",
         u"line 0\n"
         u"  type=CharUpright ch=0024 '$'\n"
         u"  type=CharUpright ch=0035 '5'\n"
         u"  type=OperatorPlus ch=0000\n"
         u"  type=CharUpright ch=0024 '$'\n"
         u"  type=CharUpright ch=0036 '6'\n"},
        {uR"(\\[ is a line break with spacing, not a display)", uR"(a\\[2pt]b)", uR"()",
         u"line 0\n"
         u"  type=CharItalic ch=0061 'a'\n"
         u"line 1\n"
         u"  type=CharItalic ch=0062 'b'\n"},
        {uR"(display and inline brackets)", uR"(see \[x\] and \(y\))", uR"()",
         u"line 0\n"
         u"  type=CharItalic ch=0078 'x'\n"
         u"line 1\n"
         u"  type=CharItalic ch=0079 'y'\n"},
        {uR"(unknown command: the letters of its name)", uR"(\foo)", uR"(\foo)",
         u"line 0\n"
         u"  type=CharUpright ch=0066 'f'\n"
         u"  type=CharUpright ch=006F 'o'\n"
         u"  type=CharUpright ch=006F 'o'\n"},
        {uR"(operator characters)", uR"(a<b>c=d+e-f)", uR"()",
         u"line 0\n"
         u"  type=CharItalic ch=0061 'a'\n"
         u"  type=OperatorLess ch=0000\n"
         u"  type=CharItalic ch=0062 'b'\n"
         u"  type=OperatorGreater ch=0000\n"
         u"  type=CharItalic ch=0063 'c'\n"
         u"  type=OperatorEquals ch=0000\n"
         u"  type=CharItalic ch=0064 'd'\n"
         u"  type=OperatorPlus ch=0000\n"
         u"  type=CharItalic ch=0065 'e'\n"
         u"  type=OperatorMinus ch=0000\n"
         u"  type=CharItalic ch=0066 'f'\n"},
        {uR"(control characters are dropped)", u"a\tb", uR"()",
         u"line 0\n"
         u"  type=CharItalic ch=0061 'a'\n"
         u"  type=CharItalic ch=0062 'b'\n"},
        {uR"(escaped brace inside a group)", uR"({\left\{ x \right.})", uR"()",
         u"line 0\n"
         u"  type=BracketCustom ch=0300\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0078 'x'\n"},
        {uR"(\left\langle takes the angle)", uR"(\left\langle x \right\rangle)", uR"()",
         u"line 0\n"
         u"  type=BracketCustom ch=0414\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0078 'x'\n"},
        {uR"(\langle alone is a glyph)", uR"(\langle\psi|)", uR"()",
         u"line 0\n"
         u"  type=GlyphSymbol ch=017D\n"
         u"  type=CharItalic ch=03C8 'ψ'\n"
         u"  type=CharUpright ch=007C '|'\n"},
        {uR"(\left\lfloor takes the floor)", uR"(\left\lfloor x \right\rfloor)", uR"()",
         u"line 0\n"
         u"  type=BracketCustom ch=0718\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0078 'x'\n"},
        {uR"(\left\lvert takes the bar)", uR"(\left\lvert x \right\rvert)", uR"()",
         u"line 0\n"
         u"  type=BracketCustom ch=0515\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0078 'x'\n"},
        {uR"(\left. gives code 0)", uR"(\left. x \right|)", uR"()",
         u"line 0\n"
         u"  type=BracketCustom ch=0015\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0078 'x'\n"},
        {uR"(\left\{ gives code 3)", uR"(\left\{ x \right.)", uR"()",
         u"line 0\n"
         u"  type=BracketCustom ch=0300\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0078 'x'\n"},
        {uR"(\middle| splits the bracket)", uR"(\left( a \middle| b \right))", uR"()",
         u"line 0\n"
         u"  type=BracketCustom ch=0111\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0062 'b'\n"},
        {uR"(fixed sizes)", uR"(\bigl( x \bigr))", uR"()",
         u"line 0\n"
         u"  type=BracketCustom ch=8192\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0078 'x'\n"},
        {uR"(fixed size pairing with itself)", uR"(\Bigg| x \Bigg|)", uR"()",
         u"line 0\n"
         u"  type=BracketCustom ch=2929\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0078 'x'\n"},
        {uR"(fixed size with angle names)", uR"(\biggl\langle x \biggr\rangle)", uR"()",
         u"line 0\n"
         u"  type=BracketCustom ch=4758\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0078 'x'\n"},
        {uR"(a lone floor holds the rest)", uR"(\lfloor x)", uR"()",
         u"line 0\n"
         u"  type=BracketCustom ch=0700\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0078 'x'\n"},
        {uR"(\left. before a floor takes it)", uR"(\left. \lfloor x \right))", uR"()",
         u"line 0\n"
         u"  type=BracketCustom ch=0711\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0078 'x'\n"},
        {uR"(half brackets merge)", uR"(\lfloor \left. x \right) y)", uR"()",
         u"line 0\n"
         u"  type=BracketCustom ch=0711\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0078 'x'\n"
         u"  type=CharItalic ch=0079 'y'\n"},
        {uR"(a delimiter word before another character has no delimiter)", uR"(\left/ x \right/ y)",
         uR"(\left/ \right/)",
         u"line 0\n"
         u"  type=BracketCustom ch=0000\n"
         u"    arg 0\n"
         u"      type=CharUpright ch=002F '/'\n"
         u"      type=CharItalic ch=0078 'x'\n"
         u"  type=CharUpright ch=002F '/'\n"
         u"  type=CharItalic ch=0079 'y'\n"},
        {uR"(a delimiter word before a glyph is an empty side; the glyph stays)",
         uR"(\left\uparrow x \right\downarrow)", uR"(\left\uparrow \right\downarrow)",
         u"line 0\n"
         u"  type=BracketCustom ch=0000\n"
         u"    arg 0\n"
         u"      type=GlyphSymbol ch=00EA\n"
         u"      type=CharItalic ch=0078 'x'\n"
         u"  type=GlyphSymbol ch=00EC\n"},
        {uR"(slash after a name)", uR"(\alpha/\beta\big/x)", uR"(\big/)",
         u"line 0\n"
         u"  type=CharItalic ch=03B1 'α'\n"
         u"  type=CharUpright ch=002F '/'\n"
         u"  type=CharItalic ch=03B2 'β'\n"
         u"  type=CharUpright ch=002F '/'\n"
         u"  type=CharItalic ch=0078 'x'\n"},
        {uR"(optional arguments of \phase, \small and \color)",
         uR"(\phase[2]{y}\small[a]{b}{\color[RGB]{18, 52, 86} x})", uR"()",
         u"line 0\n"
         u"  type=Subscript ch=0000\n"
         u"    arg 0\n"
         u"      type=Phasor ch=0000\n"
         u"        arg 0\n"
         u"          type=CharItalic ch=0079 'y'\n"
         u"  type=Small ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0062 'b'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"  type=CharItalic ch=0078 'x' colour=FF123456\n"},
        {uR"(double-struck, fraktur, calligraphic, script)",
         uR"(\mathbb{R}\mathbb{z}\mathbb{1}\mathfrak{gG}\mathcal{L}\mathscr{F})", uR"()",
         u"line 0\n"
         u"  type=GlyphSymbol ch=0013\n"
         u"  type=GlyphSymbol ch=01DC\n"
         u"  type=GlyphSymbol ch=01BA\n"
         u"  type=GlyphSymbol ch=0074\n"
         u"  type=GlyphSymbol ch=005A\n"
         u"  type=GlyphSymbol ch=0045\n"
         u"  type=GlyphSymbol ch=0025\n"},
        {uR"(bold styled alphabets)", uR"(\mathbbbf{Z}\mathfrakbf{g}\mathcalbf{A}\mathscrbf{B})", uR"()",
         u"line 0\n"
         u"  type=GlyphSymbolBold ch=001B\n"
         u"  type=GlyphSymbolBold ch=0074\n"
         u"  type=GlyphSymbolBold ch=003A\n"
         u"  type=GlyphSymbolBold ch=0021\n"},
        {uR"(upright, bold, bold italic, sans, mono)",
         uR"(\mathrm{d}x\mathbf{x1}\boldsymbol{\alpha}\mathsf{a}\mathtt{b})", uR"()",
         u"line 0\n"
         u"  type=CharUpright ch=0064 'd'\n"
         u"  type=CharItalic ch=0078 'x'\n"
         u"  type=CharBold ch=0078 'x'\n"
         u"  type=CharBold ch=0031 '1'\n"
         u"  type=CharBoldItalic ch=03B1 'α'\n"
         u"  type=CharSans ch=0061 'a'\n"
         u"  type=CharMono ch=0062 'b'\n"},
        {uR"(text: plain characters, blanks as spaces)", uR"(\textsc{ab}\text{a-b c})", uR"()",
         u"line 0\n"
         u"  type=CharUpright ch=0041 'A'\n"
         u"  type=CharUpright ch=0042 'B'\n"
         u"  type=CharUpright ch=0061 'a'\n"
         u"  type=CharUpright ch=002D '-'\n"
         u"  type=CharUpright ch=0062 'b'\n"
         u"  type=SpaceThird ch=0000\n"
         u"  type=CharUpright ch=0063 'c'\n"},
        {uR"(Greek capitals)", uR"(\mathrm{\Gamma}\mathbf{\Gamma}\Gamma\varGamma\mathsf{\Gamma})", uR"()",
         u"line 0\n"
         u"  type=CharUpright ch=0393 'Γ'\n"
         u"  type=CharBold ch=0393 'Γ'\n"
         u"  type=CharUpright ch=0393 'Γ'\n"
         u"  type=CharItalic ch=0393 'Γ'\n"
         u"  type=CharSans ch=0393 'Γ'\n"},
        {uR"(styles inside bold italic)", uR"(\boldsymbol{\mathbf{x}\mathcal{A}})", uR"()",
         u"line 0\n"
         u"  type=CharBoldItalic ch=0078 'x'\n"
         u"  type=GlyphSymbolBold ch=003A\n"},
        {uR"(an old style switch takes the rest of its group)", uR"({\rm d}x)", uR"()",
         u"line 0\n"
         u"  type=CharUpright ch=0064 'd'\n"
         u"  type=CharItalic ch=0078 'x'\n"},
        {uR"(symbol characters)", uR"(\infty\mathbf{\infty}\hbar)", uR"()",
         u"line 0\n"
         u"  type=CharUpright ch=221E '∞'\n"
         u"  type=CharBold ch=221E '∞'\n"
         u"  type=CharItalic ch=0127 'ħ'\n"},
        {uR"(digits and punctuation stay upright)", uR"(2x!()", uR"()",
         u"line 0\n"
         u"  type=CharUpright ch=0032 '2'\n"
         u"  type=CharItalic ch=0078 'x'\n"
         u"  type=CharUpright ch=0021 '!'\n"
         u"  type=CharUpright ch=0028 '('\n"},
        {uR"(primes collapse)", uR"(x''f''')", uR"()",
         u"line 0\n"
         u"  type=CharItalic ch=0078 'x'\n"
         u"  type=CharUpright ch=2033 '″'\n"
         u"  type=CharItalic ch=0066 'f'\n"
         u"  type=CharUpright ch=2034 '‴'\n"},
        {uR"(binomial)", uR"(\binom{n}{k})", uR"()",
         u"line 0\n"
         u"  type=BracketRound ch=0000\n"
         u"    arg 0\n"
         u"      type=MatrixColumn ch=0000\n"
         u"        arg 0\n"
         u"          type=CharItalic ch=006E 'n'\n"
         u"        arg 1\n"
         u"          type=CharItalic ch=006B 'k'\n"},
        {uR"(mod forms)", uR"(a\bmod b\pmod{n}\pod{m})", uR"()",
         u"line 0\n"
         u"  type=CharItalic ch=0061 'a'\n"
         u"  type=CharUpright ch=006D 'm'\n"
         u"  type=CharUpright ch=006F 'o'\n"
         u"  type=CharUpright ch=0064 'd'\n"
         u"  type=CharItalic ch=0062 'b'\n"
         u"  type=BracketRound ch=0000\n"
         u"    arg 0\n"
         u"      type=CharUpright ch=006D 'm'\n"
         u"      type=CharUpright ch=006F 'o'\n"
         u"      type=CharUpright ch=0064 'd'\n"
         u"      type=SpaceThick ch=0000\n"
         u"      type=CharItalic ch=006E 'n'\n"
         u"  type=BracketRound ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=006D 'm'\n"},
        {uR"(three dots)", uR"(\dotsc)", uR"()",
         u"line 0\n"
         u"  type=CharUpright ch=002E '.'\n"
         u"  type=CharUpright ch=002E '.'\n"
         u"  type=CharUpright ch=002E '.'\n"},
        {uR"(display and slanted fractions)", uR"(\dfrac{a}{b}\nicefrac{1}{2})", uR"()",
         u"line 0\n"
         u"  type=Fraction ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0062 'b'\n"
         u"  type=SlashFraction ch=0000\n"
         u"    arg 0\n"
         u"      type=CharUpright ch=0031 '1'\n"
         u"    arg 1\n"
         u"      type=CharUpright ch=0032 '2'\n"},
        {uR"(phantoms keep inner kinds)", uR"(\phantom{x}\hphantom{y}\vphantom{z}\phantom{a\hphantom{b}})", uR"()",
         u"line 0\n"
         u"  type=CharItalic ch=0078 'x' phantom=03\n"
         u"  type=CharItalic ch=0079 'y' phantom=01\n"
         u"  type=CharItalic ch=007A 'z' phantom=02\n"
         u"  type=CharItalic ch=0061 'a' phantom=03\n"
         u"  type=CharItalic ch=0062 'b' phantom=01\n"},
        {uR"(custom spaces)", uR"(\hspace{1em}\mspace{-3mu}\hskip 2pt \mskip 1.5mu \kern 0.5ex \mkern -3mu \kern3zz)",
         uR"()",
         u"line 0\n"
         u"  type=SpaceCustom ch=0100 payload=00 00 80 3F\n"
         u"  type=SpaceCustom ch=0001 payload=00 00 40 C0\n"
         u"  type=SpaceCustom ch=0304 payload=00 00 00 40\n"
         u"  type=SpaceCustom ch=0501 payload=00 00 C0 3F\n"
         u"  type=SpaceCustom ch=0202 payload=00 00 00 3F\n"
         u"  type=SpaceCustom ch=0401 payload=00 00 40 C0\n"
         u"  type=SpaceCustom ch=02FF payload=00 00 40 40\n"
         u"  type=CharItalic ch=007A 'z'\n"
         u"  type=CharItalic ch=007A 'z'\n"},
        {uR"(side scripts)", uR"(\sideset{_a^b}{_c^d}\sum x)", uR"()",
         u"line 0\n"
         u"  type=SideScripts ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0062 'b'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"  type=SumNone ch=0000\n"
         u"    arg 0\n"
         u"      type=SideScripts ch=0000\n"
         u"        arg 0\n"
         u"          type=CharItalic ch=0064 'd'\n"
         u"        arg 1\n"
         u"          type=CharItalic ch=0063 'c'\n"
         u"      type=CharItalic ch=0078 'x'\n"},
        {uR"(side scripts: a lone prime)", uR"(\sideset{}{'}\sum x)", uR"()",
         u"line 0\n"
         u"  type=SumNone ch=0000\n"
         u"    arg 0\n"
         u"      type=SideScripts ch=0000\n"
         u"        arg 0\n"
         u"          type=CharUpright ch=2032 '′'\n"
         u"        arg 1\n"
         u"      type=CharItalic ch=0078 'x'\n"},
        {uR"(function names with limits)", uR"(\lim_{x\to 0} f\max x\sup_n a)", uR"()",
         u"line 0\n"
         u"  type=UnderScriptClose ch=0000\n"
         u"    arg 0\n"
         u"      type=CharUpright ch=006C 'l'\n"
         u"      type=CharUpright ch=0069 'i'\n"
         u"      type=CharUpright ch=006D 'm'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0078 'x'\n"
         u"      type=GlyphSymbol ch=00EB\n"
         u"      type=CharUpright ch=0030 '0'\n"
         u"  type=CharItalic ch=0066 'f'\n"
         u"  type=CharUpright ch=006D 'm'\n"
         u"  type=CharUpright ch=0061 'a'\n"
         u"  type=CharUpright ch=0078 'x'\n"
         u"  type=CharItalic ch=0078 'x'\n"
         u"  type=UnderScriptClose ch=0000\n"
         u"    arg 0\n"
         u"      type=CharUpright ch=0073 's'\n"
         u"      type=CharUpright ch=0075 'u'\n"
         u"      type=CharUpright ch=0070 'p'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=006E 'n'\n"
         u"  type=CharItalic ch=0061 'a'\n"},
        {uR"(limit words)", uR"(\varliminf_{n} x)", uR"()",
         u"line 0\n"
         u"  type=UnderLine ch=0000\n"
         u"    arg 0\n"
         u"      type=CharUpright ch=006C 'l'\n"
         u"      type=CharUpright ch=0069 'i'\n"
         u"      type=CharUpright ch=006D 'm'\n"
         u"  type=Subscript ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=006E 'n'\n"
         u"  type=CharItalic ch=0078 'x'\n"},
        {uR"(operator name)", uR"(\operatorname{sgn} x)", uR"()",
         u"line 0\n"
         u"  type=UnderScript ch=0001\n"
         u"    arg 0\n"
         u"      type=CharUpright ch=0073 's'\n"
         u"      type=CharUpright ch=0067 'g'\n"
         u"      type=CharUpright ch=006E 'n'\n"
         u"    arg 1\n"
         u"  type=CharItalic ch=0078 'x'\n"},
        {uR"(\mathop with scripts)", uR"(\mathop{x}^{a}\mathop{x}_a^b\mathop x\limits_a\mathop{y})", uR"()",
         u"line 0\n"
         u"  type=OverScript ch=0001\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0078 'x'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"  type=OverUnderScript ch=0001\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0078 'x'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0062 'b'\n"
         u"    arg 2\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"  type=UnderScriptClose ch=0001\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0078 'x'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"  type=UnderScript ch=0001\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0079 'y'\n"
         u"    arg 1\n"},
        {uR"(\operatorname* puts limits below)", uR"(\operatorname*{asin}_y x)", uR"()",
         u"line 0\n"
         u"  type=UnderScriptClose ch=0001\n"
         u"    arg 0\n"
         u"      type=CharUpright ch=0061 'a'\n"
         u"      type=CharUpright ch=0073 's'\n"
         u"      type=CharUpright ch=0069 'i'\n"
         u"      type=CharUpright ch=006E 'n'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0079 'y'\n"
         u"  type=CharItalic ch=0078 'x'\n"},
        {uR"(extensible arrows)", uR"(\xrightarrow{a}\xleftarrow[b]{a}\xlongequal{}\xsim[u]{o})", uR"()",
         u"line 0\n"
         u"  type=ExtArrowGlyphRight ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"  type=ExtArrowGlyphLeftTwoTexts ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0062 'b'\n"
         u"  type=ExtArrowEquals ch=0000\n"
         u"    arg 0\n"
         u"  type=ExtArrowGlyphTildeTwoTexts ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=006F 'o'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0075 'u'\n"},
        {uR"(symbol by code)",
         uR"(\symbol{"2460}\symbol{"24EA}\symbol{65}\symbol{5}\symbol{`a}\symbol{'101}\symbol{"D800})", uR"()",
         u"line 0\n"
         u"  type=GlyphSymbol ch=0095\n"
         u"  type=GlyphSymbol ch=0094\n"
         u"  type=CharUpright ch=0041 'A'\n"
         u"  type=CharUpright ch=0061 'a'\n"
         u"  type=CharUpright ch=0041 'A'\n"},
        {uR"(symbol above U+FFFF: a surrogate pair)", uR"(\symbol{"1D538})", uR"()",
         u"line 0\n"
         u"  type=CharUpright ch=D835\n"
         u"  type=CharUpright ch=DD38\n"},
        {uR"(accents; over more than one element the wide form)", uR"(\hat{x}\vec{ab}\hat{\vec{y}}\ul{z})", uR"()",
         u"line 0\n"
         u"  type=CharItalic ch=0078 'x' payload=0D\n"
         u"  type=OverRightArrow ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"      type=CharItalic ch=0062 'b'\n"
         u"  type=CharItalic ch=0079 'y' payload=05 0D\n"
         u"  type=CharItalic ch=007A 'z' payload=8B\n"},
        {uR"(negation)", uR"(\not= \not< \not x \not{\in}\not\leq)", uR"()",
         u"line 0\n"
         u"  type=OperatorEquals ch=EEFF\n"
         u"  type=1184 ch=0000\n"
         u"  type=CharItalic ch=0078 'x' payload=1B\n"
         u"  type=1083 ch=0000\n"
         u"  type=1198 ch=0000\n"},
        {uR"(negation of a structure or a group slashes its first letter)", uR"(\not\operatorname{R}\not{ab})", uR"()",
         u"line 0\n"
         u"  type=UnderScript ch=0001\n"
         u"    arg 0\n"
         u"      type=CharUpright ch=0052 'R' payload=1B\n"
         u"    arg 1\n"
         u"  type=CharItalic ch=0061 'a' payload=1B\n"
         u"  type=CharItalic ch=0062 'b'\n"},
        {uR"(colour of a group ends with it)", uR"({\color{red} x} y)", uR"()",
         u"line 0\n"
         u"  type=CharItalic ch=0078 'x' colour=FFFF0000\n"
         u"  type=CharItalic ch=0079 'y'\n"},
        {uR"(colour by fractions)", uR"(\color[rgb]{1,0,0.5} z)", uR"()",
         u"line 0\n"
         u"  type=CharItalic ch=007A 'z' colour=FFFF0080\n"},
        {uR"(unreadable colour)", uR"(\color{nosuch} q)", uR"()",
         u"line 0\n"
         u"  type=CharItalic ch=0071 'q'\n"},
        {uR"(colour boxes)", uR"(\bbox[red]{x}\bbox{y}\bbox[1,2,3]{z})", uR"()",
         u"line 0\n"
         u"  type=ColourBox ch=0000 payload=FF 00 00\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0078 'x'\n"
         u"  type=ColourBox ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0079 'y'\n"
         u"  type=ColourBox ch=0000 payload=01 02 03\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=007A 'z'\n"},
        {uR"(fractions)", uR"(\frac{a}{b}\tfrac12)", uR"()",
         u"line 0\n"
         u"  type=Fraction ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0062 'b'\n"
         u"  type=SmallFraction ch=0000\n"
         u"    arg 0\n"
         u"      type=CharUpright ch=0031 '1'\n"
         u"    arg 1\n"
         u"      type=CharUpright ch=0032 '2'\n"},
        {uR"(roots)", uR"(\sqrt{x}\sqrt[3]{x})", uR"()",
         u"line 0\n"
         u"  type=Sqrt ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0078 'x'\n"
         u"  type=Root ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0078 'x'\n"
         u"    arg 1\n"
         u"      type=CharUpright ch=0033 '3'\n"},
        {uR"(long division)", uR"(\longdiv{a}{b})", uR"()",
         u"line 0\n"
         u"  type=LongDivision ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0062 'b'\n"
         u"    arg 2\n"},
        {uR"(over and under)", uR"(\overset{a}{b}\underset{c}{d}\stackrel{e}{f})", uR"()",
         u"line 0\n"
         u"  type=OverScript ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0062 'b'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"  type=UnderScript ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0064 'd'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0063 'c'\n"
         u"  type=OverScript ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0066 'f'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0065 'e'\n"},
        {uR"(prescripts)", uR"(\prescript{a}{b}{c}\presuperscript{a}\presubscript{b})", uR"()",
         u"line 0\n"
         u"  type=PreScripts ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0062 'b'\n"
         u"  type=CharItalic ch=0063 'c'\n"
         u"  type=PreSuperscript ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"  type=PreSubscript ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0062 'b'\n"},
        {uR"(decorations)", uR"(\textcircled{c}\boxed{d}\overline{x}\underbrace{y}\cancel{z})", uR"()",
         u"line 0\n"
         u"  type=FrameCircle ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0063 'c'\n"
         u"  type=Box ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0064 'd'\n"
         u"  type=OverLine ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0078 'x'\n"
         u"  type=UnderBrace ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0079 'y'\n"
         u"  type=StrikeUp ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=007A 'z'\n"},
        {uR"(spaces and arrow symbols)", uR"(\quad\,\!\leftrightarrow\neswarrow)", uR"()",
         u"line 0\n"
         u"  type=SpaceQuad ch=0000\n"
         u"  type=SpaceThin ch=0000\n"
         u"  type=SpaceNegThin ch=0000\n"
         u"  type=GlyphSymbol ch=00ED\n"
         u"  type=ArrowRisingBoth ch=0000\n"},
        {uR"(phasors)", uR"(\phase{x}\phase[1]{y}\phase[0]{z})", uR"()",
         u"line 0\n"
         u"  type=Phasor ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0078 'x'\n"
         u"  type=Subscript ch=0000\n"
         u"    arg 0\n"
         u"      type=Phasor ch=0000\n"
         u"        arg 0\n"
         u"          type=CharItalic ch=0079 'y'\n"
         u"  type=Phasor ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=007A 'z'\n"},
        {uR"(small)", uR"(\small{a}\small[b]{c})", uR"()",
         u"line 0\n"
         u"  type=Small ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"  type=Small ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0063 'c'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0062 'b'\n"},
        {uR"(slanted fraction of the writer)", uR"({{a}\Bigg/{b}})", uR"()",
         u"line 0\n"
         u"  type=SlashFraction ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0062 'b'\n"},
        {uR"(sum with \limits)", uR"(\sum\limits_a^b x)", uR"()",
         u"line 0\n"
         u"  type=SumBoth ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0062 'b'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"    arg 2\n"
         u"      type=CharItalic ch=0078 'x'\n"},
        {uR"(sum with \nolimits)", uR"(\sum\nolimits_a^b x)", uR"()",
         u"line 0\n"
         u"  type=SideSum ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0062 'b'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"    arg 2\n"
         u"      type=CharItalic ch=0078 'x'\n"},
        {uR"(side sum with one limit)", uR"(\sum\nolimits_a x)", uR"()",
         u"line 0\n"
         u"  type=SideSum ch=0000\n"
         u"    arg 0\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"    arg 2\n"
         u"      type=CharItalic ch=0078 'x'\n"},
        {uR"(a lone upper limit stays above (sum))", uR"(\sum^{n} x)", uR"()",
         u"line 0\n"
         u"  type=SumBoth ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=006E 'n'\n"
         u"    arg 1\n"
         u"    arg 2\n"
         u"      type=CharItalic ch=0078 'x'\n"},
        {uR"(a lone upper limit stays above (integral))", uR"(\int^{b} f)", uR"()",
         u"line 0\n"
         u"  type=IntegralBoth ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0062 'b'\n"
         u"    arg 1\n"
         u"    arg 2\n"
         u"      type=CharItalic ch=0066 'f'\n"},
        {uR"(integral with \limits)", uR"(\int\limits_a^b f)", uR"()",
         u"line 0\n"
         u"  type=IntegralLimitsBoth ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0062 'b'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"    arg 2\n"
         u"      type=CharItalic ch=0066 'f'\n"},
        {uR"(integral with one limit)", uR"(\int_a f)", uR"()",
         u"line 0\n"
         u"  type=IntegralLower ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0066 'f'\n"},
        {uR"(quadruple integral)", uR"(\iiiint f)", uR"()",
         u"line 0\n"
         u"  type=QuadrupleIntegralNone ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0066 'f'\n"},
        {uR"(integral dots integral)", uR"(\int\dotsi\int f)", uR"()",
         u"line 0\n"
         u"  type=DotsIntegralNone ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0066 'f'\n"},
        {uR"(lower integral gets an empty limit)", uR"(\lowint f)", uR"()",
         u"line 0\n"
         u"  type=IntegralBarBelow ch=0000\n"
         u"    arg 0\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0066 'f'\n"},
        {uR"(upper integral with both scripts)", uR"(\upint_a^b f)", uR"()",
         u"line 0\n"
         u"  type=IntegralBarAbove ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0062 'b'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"    arg 2\n"
         u"      type=CharItalic ch=0066 'f'\n"},
        {uR"(n-ary square union at the side)", uR"(\bigsqcup\nolimits_a^b x)", uR"()",
         u"line 0\n"
         u"  type=SideSquareCup ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0062 'b'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"    arg 2\n"
         u"      type=CharItalic ch=0078 'x'\n"},
        {uR"(the operand stops before an operator)", uR"(\int f(x) dx = 1)", uR"()",
         u"line 0\n"
         u"  type=IntegralNone ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0066 'f'\n"
         u"      type=CharUpright ch=0028 '('\n"
         u"      type=CharItalic ch=0078 'x'\n"
         u"      type=CharUpright ch=0029 ')'\n"
         u"      type=CharItalic ch=0064 'd'\n"
         u"      type=CharItalic ch=0078 'x'\n"
         u"  type=OperatorEquals ch=0000\n"
         u"  type=CharUpright ch=0031 '1'\n"},
        {uR"(a group after the limits is the operand)", uR"(\sum_i {a} b)", uR"()",
         u"line 0\n"
         u"  type=SumLower ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0069 'i'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"  type=CharItalic ch=0062 'b'\n"},
        {uR"(scripts)", uR"(x_a^b x^a^b x_{})", uR"()",
         u"line 0\n"
         u"  type=CharItalic ch=0078 'x'\n"
         u"  type=SubSuperscript ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0062 'b'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"  type=CharItalic ch=0078 'x'\n"
         u"  type=Superscript ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"  type=Superscript ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0062 'b'\n"
         u"  type=CharItalic ch=0078 'x'\n"
         u"  type=Subscript ch=0000\n"
         u"    arg 0\n"},
        {uR"(groups add no structure)", uR"({a}{b})", uR"()",
         u"line 0\n"
         u"  type=CharItalic ch=0061 'a'\n"
         u"  type=CharItalic ch=0062 'b'\n"},
        {uR"(a square group that no command takes)", uR"(\color[rgb] x)", uR"()",
         u"line 0\n"
         u"  type=BracketSquare ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0072 'r'\n"
         u"      type=CharItalic ch=0067 'g'\n"
         u"      type=CharItalic ch=0062 'b'\n"
         u"  type=CharItalic ch=0078 'x'\n"},
        {uR"(line break at the top level)", uR"(a \\ b)", uR"()",
         u"line 0\n"
         u"  type=CharItalic ch=0061 'a'\n"
         u"line 1\n"
         u"  type=CharItalic ch=0062 'b'\n"},
        {uR"(line break inside a structure)", uR"(\frac{a \\ b}{c})", uR"()",
         u"line 0\n"
         u"  type=Fraction ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"      type=CharItalic ch=0062 'b'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0063 'c'\n"},
        {uR"(library references)", uR"(\pyth+\unknownlabel)", uR"(\unknownlabel)",
         u"line 0\n"
         u"  type=LibraryRef ch=0001\n"
         u"  type=OperatorPlus ch=0000\n"
         u"  type=CharUpright ch=0075 'u'\n"
         u"  type=CharUpright ch=006E 'n'\n"
         u"  type=CharUpright ch=006B 'k'\n"
         u"  type=CharUpright ch=006E 'n'\n"
         u"  type=CharUpright ch=006F 'o'\n"
         u"  type=CharUpright ch=0077 'w'\n"
         u"  type=CharUpright ch=006E 'n'\n"
         u"  type=CharUpright ch=006C 'l'\n"
         u"  type=CharUpright ch=0061 'a'\n"
         u"  type=CharUpright ch=0062 'b'\n"
         u"  type=CharUpright ch=0065 'e'\n"
         u"  type=CharUpright ch=006C 'l'\n"},
        {uR"(pmatrix: round bracket around four cells)", uR"(\begin{pmatrix} a & b \\ c & d \end{pmatrix})", uR"()",
         u"line 0\n"
         u"  type=BracketRound ch=0000\n"
         u"    arg 0\n"
         u"      type=Matrix ch=0000 payload=02 02\n"
         u"        arg 0\n"
         u"          type=CharItalic ch=0061 'a'\n"
         u"        arg 1\n"
         u"          type=CharItalic ch=0062 'b'\n"
         u"        arg 2\n"
         u"          type=CharItalic ch=0063 'c'\n"
         u"        arg 3\n"
         u"          type=CharItalic ch=0064 'd'\n"},
        {uR"(bmatrix: one row)", uR"(\begin{bmatrix} a & b \end{bmatrix})", uR"()",
         u"line 0\n"
         u"  type=BracketSquare ch=0000\n"
         u"    arg 0\n"
         u"      type=MatrixRow ch=0000\n"
         u"        arg 0\n"
         u"          type=CharItalic ch=0061 'a'\n"
         u"        arg 1\n"
         u"          type=CharItalic ch=0062 'b'\n"},
        {uR"(vmatrix: one column)", uR"(\begin{vmatrix} a \\ b \end{vmatrix})", uR"()",
         u"line 0\n"
         u"  type=BracketBar ch=0000\n"
         u"    arg 0\n"
         u"      type=MatrixColumn ch=0000\n"
         u"        arg 0\n"
         u"          type=CharItalic ch=0061 'a'\n"
         u"        arg 1\n"
         u"          type=CharItalic ch=0062 'b'\n"},
        {uR"(one cell in a bracket; a ragged matrix)",
         uR"(\begin{Vmatrix} a \end{Vmatrix}\begin{Bmatrix} a & b \\ c \end{Bmatrix})", uR"()",
         u"line 0\n"
         u"  type=BracketDoubleBar ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"  type=BracketCurly ch=0000\n"
         u"    arg 0\n"
         u"      type=Matrix ch=0000 payload=02 02\n"
         u"        arg 0\n"
         u"          type=CharItalic ch=0061 'a'\n"
         u"        arg 1\n"
         u"          type=CharItalic ch=0062 'b'\n"
         u"        arg 2\n"
         u"          type=CharItalic ch=0063 'c'\n"
         u"        arg 3\n"},
        {uR"(one cell adds no empty element)", uR"(\begin{matrix} a \end{matrix})", uR"()",
         u"line 0\n"
         u"  type=CharItalic ch=0061 'a'\n"},
        {uR"(cases)", uR"(\begin{cases} a & x>0 \\ b & x<0 \end{cases})", uR"()",
         u"line 0\n"
         u"  type=BracketLeftCurly ch=0000\n"
         u"    arg 0\n"
         u"      type=Matrix ch=0001 payload=02 02\n"
         u"        arg 0\n"
         u"          type=CharItalic ch=0061 'a'\n"
         u"        arg 1\n"
         u"          type=CharItalic ch=0078 'x'\n"
         u"          type=OperatorGreater ch=0000\n"
         u"          type=CharUpright ch=0030 '0'\n"
         u"        arg 2\n"
         u"          type=CharItalic ch=0062 'b'\n"
         u"        arg 3\n"
         u"          type=CharItalic ch=0078 'x'\n"
         u"          type=OperatorLess ch=0000\n"
         u"          type=CharUpright ch=0030 '0'\n"},
        {uR"(dcases)", uR"(\begin{dcases} a \\ b \end{dcases})", uR"()",
         u"line 0\n"
         u"  type=BracketLeftCurly ch=0000\n"
         u"    arg 0\n"
         u"      type=MatrixColumn ch=0001\n"
         u"        arg 0\n"
         u"          type=CharItalic ch=0061 'a'\n"
         u"        arg 1\n"
         u"          type=CharItalic ch=0062 'b'\n"},
        {uR"(smallmatrix)", uR"(\begin{smallmatrix} a & b \\ c & d \end{smallmatrix})", uR"()",
         u"line 0\n"
         u"  type=Matrix ch=0010 payload=02 02\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0062 'b'\n"
         u"    arg 2\n"
         u"      type=CharItalic ch=0063 'c'\n"
         u"    arg 3\n"
         u"      type=CharItalic ch=0064 'd'\n"},
        {uR"(subarray)", uR"(\begin{subarray}{l} a \\ b \end{subarray})", uR"()",
         u"line 0\n"
         u"  type=MatrixColumn ch=0011\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0062 'b'\n"},
        {uR"(array with rules)", uR"(\begin{array}{c|c:c} a & b & c \\ \hline d & e & f \\ \hdashline \end{array})",
         uR"()",
         u"line 0\n"
         u"  type=Matrix ch=0000 payload=02 03 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
         u"01 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0062 'b'\n"
         u"    arg 2\n"
         u"      type=CharItalic ch=0063 'c'\n"
         u"    arg 3\n"
         u"      type=CharItalic ch=0064 'd'\n"
         u"    arg 4\n"
         u"      type=CharItalic ch=0065 'e'\n"
         u"    arg 5\n"
         u"      type=CharItalic ch=0066 'f'\n"},
        {uR"(array aligned right)", uR"(\begin{array}{r} a \\ b \end{array})", uR"()",
         u"line 0\n"
         u"  type=MatrixColumn ch=0002\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0062 'b'\n"},
        {uR"(gathered)", uR"(\begin{gathered} a \\ b \end{gathered})", uR"()",
         u"line 0\n"
         u"  type=MatrixColumn ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0062 'b'\n"},
        {uR"(eqnarray)", uR"(\begin{eqnarray} a &=& b \\ c &=& d \end{eqnarray})", uR"()",
         u"line 0\n"
         u"  type=MatrixColumn ch=0003\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"      type=OperatorEquals ch=0000 align\n"
         u"      type=CharItalic ch=0062 'b'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0063 'c'\n"
         u"      type=OperatorEquals ch=0000 align\n"
         u"      type=CharItalic ch=0064 'd'\n"},
        {uR"(align*)", uR"(\begin{align*} a &= b \\ c &= \end{align*})", uR"()",
         u"line 0\n"
         u"  type=MatrixColumn ch=0003\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"      type=OperatorEquals ch=0000 align\n"
         u"      type=CharItalic ch=0062 'b'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0063 'c'\n"
         u"      type=OperatorEquals ch=0000 align\n"},
        {uR"(aligned: an empty second cell marks the row)", uR"(\begin{aligned} ab & \\ c &= d \end{aligned})", uR"()",
         u"line 0\n"
         u"  type=MatrixColumn ch=0003\n"
         u"    arg 0\n"
         u"      type=ChainHead ch=0000 align\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"      type=CharItalic ch=0062 'b'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0063 'c'\n"
         u"      type=OperatorEquals ch=0000 align\n"
         u"      type=CharItalic ch=0064 'd'\n"},
        {uR"(equation)", uR"(\begin{equation} a \\ b \end{equation})", uR"()",
         u"line 0\n"
         u"  type=MatrixColumn ch=0003\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0062 'b'\n"},
        {uR"(split drops &)", uR"(\begin{split} a &= b \\ &= c \end{split})", uR"()",
         u"line 0\n"
         u"  type=MatrixColumn ch=0003\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"      type=OperatorEquals ch=0000\n"
         u"      type=CharItalic ch=0062 'b'\n"
         u"    arg 1\n"
         u"      type=OperatorEquals ch=0000\n"
         u"      type=CharItalic ch=0063 'c'\n"},
        {uR"(eqnarray* with one cell)", uR"(\begin{eqnarray*} a &= b \end{eqnarray*})", uR"()",
         u"line 0\n"
         u"  type=CharItalic ch=0061 'a'\n"
         u"  type=OperatorEquals ch=0000\n"
         u"  type=CharItalic ch=0062 'b'\n"},
        {uR"(an empty row inside, none at the end)", uR"(\begin{matrix} a \\ \\ b \\ \end{matrix})", uR"()",
         u"line 0\n"
         u"  type=MatrixColumn ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"    arg 1\n"
         u"    arg 2\n"
         u"      type=CharItalic ch=0062 'b'\n"},
        {uR"(unknown environment: its content as lines)", uR"(\begin{subequations} a \\ b \end{subequations})",
         uR"({subequations})",
         u"line 0\n"
         u"  type=CharItalic ch=0061 'a'\n"
         u"line 1\n"
         u"  type=CharItalic ch=0062 'b'\n"},
        {uR"(row spacing is dropped)", uR"(\begin{matrix} a \\[2pt] b \end{matrix})", uR"()",
         u"line 0\n"
         u"  type=MatrixColumn ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0062 'b'\n"},
        {uR"(vertical rule)", uR"(\begin{matrix} a & \vline b \\ c & d \end{matrix})", uR"()",
         u"line 0\n"
         u"  type=Matrix ch=0000 payload=02 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
         u"01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0062 'b'\n"
         u"    arg 2\n"
         u"      type=CharItalic ch=0063 'c'\n"
         u"    arg 3\n"
         u"      type=CharItalic ch=0064 'd'\n"},
        {uR"(empty environment)", uR"(\begin{matrix}\end{matrix})", uR"()", u"line 0\n"},
        {uR"(environment inside \left( \right): the round bracket type)",
         uR"(\left( \begin{matrix} a \\ b \end{matrix} \right))", uR"()",
         u"line 0\n"
         u"  type=BracketRound ch=0000\n"
         u"    arg 0\n"
         u"      type=MatrixColumn ch=0000\n"
         u"        arg 0\n"
         u"          type=CharItalic ch=0061 'a'\n"
         u"        arg 1\n"
         u"          type=CharItalic ch=0062 'b'\n"},
    };
    // Each case gets its own model and result, so a tree or an unknown list cannot carry over into
    // the next row. Only m_sink accumulates across the whole table, and it is checked once after
    // the loop.
    for (const ReaderCase& c : cases) {
        // fromUtf16 without a length reads up to the terminating null of the literal.
        const QString latex = QString::fromUtf16(c.latex);
        // A fresh model with the built-in style for every row. The dump therefore shows only what
        // this row's text produced.
        EqModel eq(builtInStyle());
        // A default-constructed result, so no error, message or unknown name from an earlier row
        // can remain in it.
        LaTeXReadResult r;
        // Every row must return true. This includes rows with unknown names (\foo) or an unclosed
        // \(: these still give a tree and are not failures. EXPECT rather than ASSERT keeps the
        // remaining checks running, so a single run reports all differences for the row.
        EXPECT_TRUE(ReadLaTeXDocument(latex, &eq, m_context, &r)) << QString::fromUtf16(c.name).toStdString();
        // Unknown names set no error flag. The message is streamed only to explain a failure if
        // one appears.
        EXPECT_FALSE(r.error) << QString::fromUtf16(c.name).toStdString() << ": " << r.message.toStdString();
        EXPECT_EQ(readerTree(eq) + QLatin1Char('\n'), QString::fromUtf16(c.tree))
            << QString::fromUtf16(c.name).toStdString();
        // An empty list joins to an empty string, which matches the rows that give uR"()". Several
        // names are joined by single blanks, so "\left/ \right/" needs exactly two entries in that
        // order.
        EXPECT_EQ(r.unknown.join(QLatin1Char(' ')), QString::fromUtf16(c.unknown))
            << QString::fromUtf16(c.name).toStdString();
    }
    // One check after the loop covers every row: no row may have caused the reader to show
    // anything.
    EXPECT_TRUE(m_sink.shown.empty());
}

// Text that does not convert is reported with its reason and position; the
// segments that convert still give their lines.
TEST_F(LaTeXReaderTest, ReportsWhatDoesNotConvert) {
    // One failing text. It records the message and position the reader must report, and how many
    // lines the other segments still produce.
    struct Failure {
        const char16_t* latex;
        // Compared word for word with LaTeXReadResult::message, so the wording of the reader's
        // messages is part of the contract.
        const char16_t* message;
        // The character offset into the text where the failure is reported. For "x \right)" it is
        // 2, the backslash of \right. For "\begin{matrix} x \end{pmatrix}" it is 17: fourteen
        // characters of \begin{matrix}, then " x ", so the offset of \end. For "$\left( x$ and
        // $y$" it is 1, just past the dollar.
        int position;
        // Also sets the expected return value: the reader must return true exactly when this count
        // is above zero.
        int lines;  // lines read from the other segments
    };
    // The last row, "$$$$", has nothing to read and gets its own message at 0. The "$\left( x$ and
    // $y$" row shows that a failing segment and a successful one can coexist. Its message and
    // position come from the failing segment, while the successful one contributes one line and
    // makes the call return true.
    const Failure cases[] = {
        {uR"(\left( x)", u"\\left without \\right", 0, 0},
        {uR"(x \right))", u"\\right without \\left", 2, 0},
        {uR"(\begin{matrix} x)", u"\\begin{matrix} without \\end", 0, 0},
        {uR"(x \end{matrix})", u"\\end{matrix} without \\begin", 2, 0},
        {uR"(\begin{matrix} x \end{pmatrix})", u"\\end{pmatrix} does not close \\begin{matrix}", 17, 0},
        {uR"($\left( x$ and $y$)", u"\\left without \\right", 1, 1},
        {uR"($$$$)", u"no formula in the text", 0, 0},
    };
    // Each failure is read into a fresh model and result, as in BuildsTheTree.
    for (const Failure& f : cases) {
        const QString latex = QString::fromUtf16(f.latex);
        EqModel eq(builtInStyle());
        LaTeXReadResult r;
        // The return value is kept so it can be checked against the number of lines below.
        const bool ok = ReadLaTeXDocument(latex, &eq, m_context, &r);
        // A failure in one segment does not make the whole read false if another segment gave
        // lines. The return value says only whether anything was read.
        EXPECT_EQ(ok, f.lines > 0) << latex.toStdString();
        // The message is checked even when ok is true. A partly successful read still carries the
        // failure of its bad segment.
        EXPECT_EQ(r.message, QString::fromUtf16(f.message)) << latex.toStdString();
        // Positions are compared exactly. A change in how the reader counts offsets (for example,
        // from the segment start instead of the text start) would break the "$\left( x$" row,
        // which expects 1.
        EXPECT_EQ(r.position, f.position) << latex.toStdString();
        // A text without any line leaves one empty line.
        ASSERT_EQ(eq.lines.size(), size_t(std::max(f.lines, 1))) << latex.toStdString();
        // When nothing was read, the single line left must also hold no elements, not leftovers
        // from a partly built structure.
        if (f.lines == 0) {
            // On a failure with no lines, ReadLaTeXDocument leaves the model in this empty state.
            // Compare ReadLaTeXInto, which ReadIntoKeepsTheEquationWhenNothingConverts shows keeps
            // the previous contents instead.
            EXPECT_TRUE(IsEquationEmpty(&eq));
        }
    }
}

// Checks the 255 limit on matrix rows and columns, just at the limit and one past it.
TEST_F(LaTeXReaderTest, MatricesAreCappedAt255RowsOrColumns) {
    // Each row is written as "a" followed by a line break, including the last one. The "an empty
    // row inside, none at the end" row shows that a trailing break adds no row. The finished text
    // therefore has exactly 255 rows.
    QString rows = QStringLiteral("\\begin{matrix}");
    // In the C++ source, "a\\\\" is the four characters a, backslash, backslash, so each pass adds
    // one row and its LaTeX line break.
    for (int i = 0; i < 255; ++i) rows += QStringLiteral("a\\\\");
    EqModel eq(builtInStyle());
    LaTeXReadResult r;
    // 255 rows is within the limit and must read successfully.
    EXPECT_TRUE(ReadLaTeXDocument(rows + QStringLiteral("\\end{matrix}"), &eq, m_context, &r));
    // ASSERT, because the next check reads the children of this element. lines[0] is the line head
    // and next is its first element. A one-column matrix becomes a MatrixColumn, as in the vmatrix
    // row of the table.
    ASSERT_EQ(eq.lines[0]->next->type, EqTypeMatrixColumn);
    // One child per row, so all 255 rows survive.
    EXPECT_EQ(eq.lines[0]->next->children.size(), 255u);

    // The extra "a" after the 255th break starts a 256th row, one over the limit. The same eq and
    // r are reused; only the return value and the message are checked here.
    EXPECT_FALSE(ReadLaTeXDocument(rows + QStringLiteral("a\\end{matrix}"), &eq, m_context, &r));
    // The same wording is used for too many rows and for too many columns.
    EXPECT_EQ(r.message, QStringLiteral("more than 255 rows or columns"));

    // A leading "a" plus 255 times "&a" gives one row of 256 columns, one over the limit.
    QString columns = QStringLiteral("\\begin{matrix}a");
    for (int i = 0; i < 255; ++i) columns += QStringLiteral("&a");
    EXPECT_FALSE(ReadLaTeXDocument(columns + QStringLiteral("\\end{matrix}"), &eq, m_context, &r));
    // Only the error flag is checked for the column case, not the message text.
    EXPECT_TRUE(r.error);
}

// Checks the token cap on long text: reading stops at the cap, the result carries one note, and
// the reader itself shows nothing.
TEST_F(LaTeXReaderTest, LongTextIsCutAtTheTokenCapWithOneNote) {
    EqModel eq(builtInStyle());
    LaTeXReadResult r;
    // Two segments over the cap: the result holds the note once, for the
    // caller to show; the reader shows nothing.
    const QString x(5000, QLatin1Char('x'));
    // The text is "$" + x + "$ $" + x + "$": two inline segments, each of which would on its own
    // run past the cap.
    EXPECT_TRUE(
        ReadLaTeXDocument(QLatin1Char('$') + x + QStringLiteral("$ $") + x + QLatin1Char('$'), &eq, m_context, &r));
    // Being cut sets overflow but not error, and the call still returns true, because the part
    // before the cut was read.
    EXPECT_TRUE(r.overflow);
    EXPECT_FALSE(r.error);
    // One note, even though both segments pass the cap. The note is not repeated per segment.
    ASSERT_EQ(r.notes.items.size(), 1u);
    EXPECT_EQ(r.notes.items[0].kind, EqNoteKind::FormulaCut);
    // The note must give some text for the caller to show. Its wording is not fixed here.
    EXPECT_FALSE(NoteText(r.notes.items[0]).isEmpty());
    // The reader stored the note in the result and showed nothing through the sink.
    EXPECT_TRUE(m_sink.shown.empty());
    // A text within the cap has no note.
    EXPECT_TRUE(ReadLaTeXDocument(QStringLiteral("$x$"), &eq, m_context, &r));
    EXPECT_TRUE(r.notes.empty());
    // The long text is read again so that its lines and position can be checked in a model that
    // holds only this read.
    EXPECT_TRUE(
        ReadLaTeXDocument(QLatin1Char('$') + x + QStringLiteral("$ $") + x + QLatin1Char('$'), &eq, m_context, &r));
    // One line per segment, even though both were cut.
    ASSERT_EQ(eq.lines.size(), 2u);
    // Elements are counted by following next from the line head; the head itself is not counted.
    int count = 0;
    for (const EqElement* e = eq.lines[0]->next; e; e = e->next) ++count;
    // Exactly the cap: each 'x' is one token and one element, and reading stops right at the cap.
    EXPECT_EQ(count, kLaTeXTokenCap);
    // The leading '$' is at offset 0, so the cap's worth of x's take offsets 1 to kLaTeXTokenCap.
    // The position points at the first character not read, at 1 + kLaTeXTokenCap.
    EXPECT_EQ(r.position, 1 + kLaTeXTokenCap);
}

// A structure whose closing word lies past the token cap fails with the
// cap named; one whose closing word is missing before the cut keeps its own
// message.
TEST_F(LaTeXReaderTest, AStructureCutAtTheTokenCapNamesTheCap) {
    // The message prefix for a structure whose closing word falls past the cut. %1 is the cap, and
    // each row adds its closing word after "before ".
    const QString cutAtTheCap = QStringLiteral("the token limit (%1 tokens) was reached before ").arg(kLaTeXTokenCap);
    struct Cut {
        const char16_t* before;  // followed by more tokens than the cap and then by after
        // The closing word placed after the filler. It is empty for the \left row whose group
        // closes early, so that row has no \right at all.
        const char16_t* after;
        // The full expected message, a QString so the cap text can be built in.
        QString message;
        // For rows where this is false, the position is 1: the offset of \left or \begin just
        // after the opening '{'.
        bool atTheCut;  // the position is where the cap cut the text, else 0
    };
    // The first three rows open a structure that is still open when the cap falls inside the
    // filler, so the cap is named. The last two close their group with '}' before the filler. The
    // structure is already known to be unclosed before any cut, so the ordinary "without" message
    // is kept, even for the last row where \end{matrix} appears after the filler.
    const Cut cases[] = {
        {uR"(\begin{matrix} a & )", uR"( \end{matrix})", cutAtTheCap + QString::fromUtf16(uR"(\end{matrix})"), true},
        {uR"(\begin{array}{cc} a & )", uR"( \end{array})", cutAtTheCap + QString::fromUtf16(uR"(\end{array})"), true},
        {uR"(\left( a)", uR"(\right))", cutAtTheCap + QString::fromUtf16(uR"(\right)"), true},
        {uR"({\left( a} b)", uR"()", QStringLiteral("\\left without \\right"), false},
        {uR"({\begin{matrix} a} b)", uR"(\end{matrix})", QStringLiteral("\\begin{matrix} without \\end"), false},
    };
    // Twice the cap, so the cut always lands inside the filler, however many tokens the before
    // part takes.
    const QString filler(2 * kLaTeXTokenCap, QLatin1Char('x'));
    for (const Cut& c : cases) {
        // Built as before + filler + after, so every row's structure begins before the filler and
        // any closing word sits past the cut.
        const QString latex = QString::fromUtf16(c.before) + filler + QString::fromUtf16(c.after);
        EqModel eq(builtInStyle());
        LaTeXReadResult r;
        // A single segment with nothing read returns false. Only the first 30 characters are
        // printed, because the full text is tens of thousands of characters.
        EXPECT_FALSE(ReadLaTeXDocument(latex, &eq, m_context, &r)) << latex.left(30).toStdString();
        EXPECT_TRUE(r.error) << latex.left(30).toStdString();
        // Compared as std::string so that a mismatch prints both messages readably.
        EXPECT_EQ(r.message.toStdString(), c.message.toStdString());
        // The cut position depends on how many tokens the before part uses, so only a range is
        // checked.
        if (c.atTheCut) {
            // Strictly after the before part: the cut is inside the filler. For "\left( a", which
            // is eight characters, the position must be above 8.
            EXPECT_GT(r.position, int(QStringView(c.before).size())) << latex.left(30).toStdString();
            // Below cap + size(before): the before part's tokens count toward the cap, so fewer
            // than kLaTeXTokenCap filler characters are read before the cut.
            EXPECT_LT(r.position, kLaTeXTokenCap + int(QStringView(c.before).size())) << latex.left(30).toStdString();
        } else {
            // The position of the command after the opening '{', which is offset 1 in both
            // "{\left(" and "{\begin".
            EXPECT_EQ(r.position, 1) << latex.left(30).toStdString();
        }
    }
}

// A structure that the token cap cuts, with a formula before it: the part
// before the structure's token at the top level is read, and the report
// says where the text was cut.
TEST_F(LaTeXReaderTest, TheFormulaBeforeAStructureCutAtTheTokenCapIsRead) {
    // One cut text: what is read before the structure that the cap cuts, and where the report puts
    // the cut.
    struct Cut {
        const char16_t* before;  // followed by more tokens than the cap and then by after
        const char16_t* after;
        // Compared with equationText's output exactly as written. A '/' separates lines, as in
        // "a/b" for the rows with a line break.
        const char* read;  // the lines read
        int at;            // where the report says the text was cut
    };
    // In each row the cut falls inside a structure that opens at the top level: a superscript
    // group, a cases environment under a floor, a \left, a subscript group, or a fraction
    // argument. Everything before that structure's token is kept, including whole earlier lines
    // such as "a" before the break.
    const Cut cases[] = {
        {uR"(x^{\begin{pmatrix} a)", uR"(\end{pmatrix}})", "x", 1},
        {uR"(\lfloor \begin{cases} a)", uR"(\end{cases} \rfloor)", "[336:]", 8},
        {uR"(y + \left( a)", uR"(\right))", "y[1042]", 4},
        {uR"(a \\ b_{c)", uR"(})", "a/b", 6},
        {uR"(a \\ b + \frac{1}{c)", uR"(})", "a/b[1042]", 9},
    };
    // Twice the cap of 'x', so the cut always falls inside the filler and inside the open
    // structure.
    const QString filler(2 * kLaTeXTokenCap, QLatin1Char('x'));
    // SCOPED_TRACE labels every failure in the loop body with this row's before text.
    for (const Cut& c : cases) {
        const QString latex = QString::fromUtf16(c.before) + filler + QString::fromUtf16(c.after);
        SCOPED_TRACE(QString::fromUtf16(c.before).toStdString());
        EqModel eq(builtInStyle());
        // ReadLaTeXInto returns its result by value, unlike ReadLaTeXDocument, which fills a
        // result passed by pointer.
        const LaTeXReadResult r = ReadLaTeXInto(latex, &eq, m_context);
        // ok because something was read, even though a structure was left unfinished.
        EXPECT_TRUE(r.ok);
        EXPECT_TRUE(r.overflow);
        // The unfinished structure is dropped, not reported as an error. Its token and everything
        // after it simply lie past the cut.
        EXPECT_FALSE(r.error);
        // Only the part before the cut structure's token is in the model.
        EXPECT_EQ(equationText(eq), c.read);
        EXPECT_EQ(LaTeXReadReport(r, latex, QStringLiteral("en")).join(QLatin1Char('\n')).toStdString(),
                  QStringLiteral("1:%1: only the first %2 tokens were read")
                      .arg(c.at + 1)
                      .arg(kLaTeXTokenCap)
                      .toStdString());
    }
}

// Lines of roots joined by "\\" and a line feed, as many as to run past the
// token cap wherever it cuts a line (inside the root's group, inside its
// subscript's group, between the command and its group, at the line
// break): the whole lines before the cut are read, the text is reported
// cut where the part read ends, and nothing is reported failed.
TEST_F(LaTeXReaderTest, LinesCutAtTheTokenCapKeepTheWholeLinesBeforeTheCut) {
    // Shifting the start by 0 to 11 characters moves where the cap falls within the repeated
    // pattern. Across the shifts the cut lands inside the root's group, inside the subscript's
    // group, between a command and its group, and at the line break.
    for (int shift = 0; shift < 12; ++shift) {
        SCOPED_TRACE(shift);
        QString latex(shift, QLatin1Char('x'));
        // Each line is "\sqrt{c_{n}} \\" plus a line feed, with n from 0 to 519. That is far more
        // tokens than the cap allows, so the cap always cuts somewhere in the middle.
        for (int n = 0; n < 520; ++n) latex += QStringLiteral("\\sqrt{c_{%1}} \\\\\n").arg(n);
        EqModel eq(builtInStyle());
        const LaTeXReadResult r = ReadLaTeXInto(latex, &eq, m_context);
        // ASSERT, because the checks below index into the lines and would be meaningless if the
        // read failed.
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_TRUE(r.overflow);
        EXPECT_FALSE(r.error) << r.message.toStdString();
        // Bounds instead of an exact count: the number of whole lines before the cut depends on
        // the shift and the cap, and only the range is fixed here.
        ASSERT_GT(eq.lines.size(), 300u);
        ASSERT_LT(eq.lines.size(), 520u);
        // Every line kept must be whole and in order, with no line skipped or half-read.
        for (size_t n = 0; n < eq.lines.size(); ++n) {
            const std::string expected =
                (n == 0 ? std::string(size_t(shift), 'x') : std::string()) + "[136:c[174:" + std::to_string(n) + "]]";
            ASSERT_EQ(chainText(eq.lines[n]), expected) << "line " << n;
        }
        // Exactly one problem, the token cap. A line cut in the middle is dropped quietly and not
        // reported as a failure.
        ASSERT_EQ(r.problems.size(), 1u);
        EXPECT_EQ(r.problems[0].text.item, LaTeXReportItem::OnlyFirstTokens);
        // The report names where the part read ends: after the last root
        // read, before the first line not read.
        const int after = int(latex.indexOf(QStringLiteral("\\sqrt{c_{%1}}").arg(eq.lines.size() - 1))) +
                          int(QStringLiteral("\\sqrt{c_{%1}}").arg(eq.lines.size() - 1).size());
        // The reported position is no earlier than the end of the last root kept. It names where
        // the part read ends, not where the cap fell inside a dropped line.
        EXPECT_GE(r.problems[0].position, after);
        // It is before the start of the first root not read. Together with the previous check,
        // this pins the position between the last line read and the next line.
        EXPECT_LT(r.problems[0].position, latex.indexOf(QStringLiteral("\\sqrt{c_{%1}}").arg(eq.lines.size())));
        // The cut also leaves one FormulaCut note for the caller, as in the single-segment cap
        // test.
        ASSERT_EQ(r.notes.items.size(), 1u);
        EXPECT_EQ(r.notes.items[0].kind, EqNoteKind::FormulaCut);
    }
}

// Checks that deep nesting is refused with a message rather than by running out of stack. This
// holds for braces, for commands that take the next token, and (in contrast) for long flat
// sequences, which must still work.
TEST_F(LaTeXReaderTest, DeepNestingFailsWithoutExhaustingTheStack) {
    // The limit itself must pass, and one more must fail. The two far larger depths check that the
    // refusal still holds well beyond the edge.
    const int depths[] = {kLaTeXMaxNesting, kLaTeXMaxNesting + 1, 4096, 100000};
    for (int depth : depths) {
        // depth opening braces, then an x, then depth closing braces. With depth = 3, the text is
        // "{{{x}}}".
        const QString text = QString(depth, QLatin1Char('{')) + QLatin1Char('x') + QString(depth, QLatin1Char('}'));
        EqModel eq(builtInStyle());
        LaTeXReadResult r;
        const bool ok = ReadLaTeXDocument(text, &eq, m_context, &r);
        // Success exactly at or below kLaTeXMaxNesting, so the limit is inclusive.
        EXPECT_EQ(ok, depth <= kLaTeXMaxNesting) << depth;
        if (!ok) {
            // The message is checked only on failure, since a successful read gives no message to
            // compare.
            EXPECT_EQ(r.message, QStringLiteral("nested too deeply")) << depth;
        }
    }
    // Commands that take the next token nest without groups.
    for (const char* command : {"\\frac", "\\hat", "^", "\\not", "\\sum", "\\mathbf", "\\phantom", "\\sqrt"}) {
        QString text;
        // The blank after each command keeps the last one from running into the final 'x'. Without
        // it, "\sqrtx" or "\alphax" would be read as a different command name.
        for (int i = 0; i < 3000; ++i) text += QString::fromLatin1(command) + QLatin1Char(' ');
        EqModel eq(builtInStyle());
        LaTeXReadResult r;
        // The 'x' gives the innermost command an operand, so the failure comes from depth alone
        // and not from a missing argument.
        EXPECT_FALSE(ReadLaTeXDocument(text + QLatin1Char('x'), &eq, m_context, &r)) << command;
        EXPECT_EQ(r.message, QStringLiteral("nested too deeply")) << command;
        // On failure ReadLaTeXDocument leaves no partly built structure behind.
        EXPECT_TRUE(IsEquationEmpty(&eq)) << command;
    }
    // Long sequences are fine: tokens are made and freed without recursion.
    QString flat;
    // The same count of 3000 commands as above, but side by side, so the depth stays at one.
    for (int i = 0; i < 3000; ++i) flat += QStringLiteral("\\alpha ");
    EqModel eq(builtInStyle());
    // A null result pointer is accepted when the caller does not need the details.
    EXPECT_TRUE(ReadLaTeXDocument(flat, &eq, m_context, nullptr));
}

// Checks that ReadLaTeXInto changes the model only when something converts.
TEST_F(LaTeXReaderTest, ReadIntoKeepsTheEquationWhenNothingConverts) {
    EqModel eq(builtInStyle());
    // Gives the model content first, so that a read which changes nothing can be told apart from
    // one that empties the model.
    ASSERT_TRUE(ReadLaTeXDocument(QStringLiteral("a+b"), &eq, m_context, nullptr));
    // The tree before the failing reads, which each of them must leave in place.
    const QString before = readerTree(eq);
    // Four texts that give no line: an unclosed \left, an empty text, "$$$$" with no formula, and
    // a lone \displaystyle.
    for (const char* text : {"\\left( x", "", "$$$$", "\\displaystyle"}) {
        const LaTeXReadResult r = ReadLaTeXInto(QString::fromLatin1(text), &eq, m_context);
        // Each must report failure with some message. The wording is not fixed here.
        EXPECT_FALSE(r.ok) << text;
        EXPECT_FALSE(r.message.isEmpty()) << text;
        // The model still holds "a+b". ReadLaTeXDocument, by contrast, leaves an empty model on
        // failure (see the nesting test), so the two entry points are not interchangeable for a
        // caller that must keep its current equation.
        EXPECT_EQ(readerTree(eq), before) << text;
    }
    // A text that does convert replaces the contents.
    const LaTeXReadResult r = ReadLaTeXInto(QStringLiteral("\\frac{1}{2}"), &eq, m_context);
    EXPECT_TRUE(r.ok);
    // The first element after the line head is checked against the numeric type 128 directly
    // rather than through a name, so the replacement came from the new text.
    EXPECT_EQ(eq.lines[0]->next->type, 128);
}

// With no library labels in the context, \pyth is not a library reference. It is spelled out in
// upright letters, the same way the \foo row treats an unknown command.
TEST_F(LaTeXReaderTest, WithoutLabelsAMacroIsItsName) {
    EqModel eq(builtInStyle());
    // A label-free context replaces the fixture's m_context. The return value and the result are
    // not checked: only the tree matters here.
    ReadLaTeXDocument(QStringLiteral("\\pyth"), &eq, readContext(), nullptr);
    // No trailing newline: this is readerTree's raw output, which BuildsTheTree extends with a
    // '\n' before comparing.
    EXPECT_EQ(readerTree(eq), QStringLiteral("line 0\n  type=CharUpright ch=0070 'p'\n  type=CharUpright ch=0079 'y'\n"
                                             "  type=CharUpright ch=0074 't'\n  type=CharUpright ch=0068 'h'"));
}

}  // namespace
}  // namespace toliva::test
