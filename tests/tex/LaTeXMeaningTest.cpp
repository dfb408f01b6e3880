// Readings that once changed what a formula means without a word: each is
// read into the tree it means (or read as far as the equation can hold it,
// with the report saying what was not kept), and the written text reads back
// to the same tree.
#include "LaTeXReaderTestSupport.h"

#include "TeXTestContext.h"
#include "tex/LaTeX.h"

#include "model/tree/EqElement.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqTreeOps.h"
#include "model/tree/EqTypes.h"

#include <gtest/gtest.h>

namespace toliva::test {
namespace {

// One reading to check: the LaTeX to read, the tree the reader must build, the report it must give
// and the text the writer must give back. expectMeaning uses every field. Only tree may be
// nullptr, and then the tree comparison is skipped while the read-back comparison still runs.
struct MeaningCase {
    // Passed to SCOPED_TRACE, so a failure names the case by its description instead of by its
    // place in the array.
    const char* what;
    // Converted with QString::fromUtf8, so a case may hold raw UTF-8 byte escapes as well as plain
    // ASCII commands.
    const char* latex;
    // Compared with the dump as a std::string, so every line break and two-space indent in the
    // expected text must match exactly.
    const char* tree;     // readerTree of the equation; nullptr: not compared
    // An empty string expects no report at all, because joining an empty list gives an empty
    // string. Several messages must come in the order the report lists them. Each starts with
    // line:column in the source: in "\\begin{array}{lcl}" the format's brace is the 14th
    // character, hence "1:14".
    const char* report;   // LaTeXReadReport, joined by newlines
    const char* written;  // the LaTeX written back, without line breaks and tabs
};

// Takes the text by value and edits the copy, so the caller's string is untouched. Only newlines
// and tabs are removed anywhere; spaces survive except at the two ends.
QString flat(QString text) {
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\t'));
    // trimmed() removes the whitespace left at either end once the newlines and tabs are gone,
    // such as a trailing blank after the last token.
    return text.trimmed();
}

// The check behind most tests here. It reads the case's text, compares tree and report, and writes
// the result with no delimiters to compare with the flattened text. It then reads that text again
// and requires the same tree with an empty report. The round trip compares against the first
// reading's tree, not c.tree, so it still runs when tree is nullptr.
void expectMeaning(const MeaningCase& c) {
    // Every expectation below is tagged with the case's description until this helper returns.
    SCOPED_TRACE(c.what);
    // The source is kept as a QString because LaTeXReadReport needs the same text whose positions
    // the result refers to.
    const QString text = QString::fromUtf8(c.latex);
    // A fresh model with the built-in style for each case, so nothing read by one case carries
    // into the next.
    EqModel eq(builtInStyle());
    // Fills eq and returns a result whose ok, error and message fields are checked next; the same
    // result feeds the report below.
    const LaTeXReadResult r = ReadLaTeXInto(text, &eq, readContext());
    // ASSERT returns from this helper only. A case that fails to read skips its remaining checks,
    // and the caller's loop still goes on to the next case.
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    // A reading may carry report lines but must not be flagged as an error. Every case here is
    // expected to be kept, at worst with some parts left out and reported.
    EXPECT_FALSE(r.error) << r.message.toStdString();
    // Cases without a tree rely on the written text and the round trip alone.
    if (c.tree) {
        EXPECT_EQ(readerTree(eq).toStdString(), c.tree);
    }
    // Built from the result and the source text; joined by newlines it must match the case's
    // report string exactly, order included.
    EXPECT_EQ(LaTeXReadReport(r, text).join(QLatin1Char('\n')).toStdString(), c.report);
    // LaTeXNoDelimiters gives the bare formula, so the expected texts carry no dollar signs or
    // brackets around them.
    const QString written = EquationToLaTeX(eq, writeContext(LaTeXNoDelimiters));
    EXPECT_EQ(flat(written).toStdString(), c.written);
    // What is written reads back to the same tree, without a word.
    EqModel again(builtInStyle());
    // The written text, not the source, is read into a second model. This shows whether the
    // writer's form carries the same meaning as what was read.
    const LaTeXReadResult back = ReadLaTeXInto(written, &again, readContext());
    // Any report line on the read-back fails the case, so every written form must be one the
    // reader takes without leaving anything out.
    EXPECT_TRUE(LaTeXReadReport(back, written).isEmpty()) << flat(written).toStdString();
    // Both readings must agree even where the case gives no tree; on failure the flattened written
    // text is printed to show which form went wrong.
    EXPECT_EQ(readerTree(again).toStdString(), readerTree(eq).toStdString()) << flat(written).toStdString();
}

// A function or symbol name is no colour, whatever colour shares its
// letters; where a colour is due its name is taken without regard to case.
TEST(LaTeXMeaningTest, ColourNamesOnlyWhereAColourIsDue) {
    // Pairs that differ only in whether a name counts as a colour. \\tan reads as upright letters,
    // while \\red and \\blue as commands colour one token or group, and \\teal or an argument-less
    // \\red is an unknown command written upright. For the \\color{Tan} case, colour FFDB9470 is
    // written as \\color[RGB]{219, 148, 112}: the last three bytes in decimal (DB=219, 94=148,
    // 70=112). FF0000 is written by its name, red.
    const MeaningCase cases[] = {
        {"a function name that is also a colour's", "\\tan(x)",
         "line 0\n  type=CharUpright ch=0074 't'\n  type=CharUpright ch=0061 'a'\n  type=CharUpright ch=006E 'n'\n  type=CharUpright ch=0028 '('\n"
         "  type=CharItalic ch=0078 'x'\n  type=CharUpright ch=0029 ')'",
         "", "\\tan (x)"},
        {"a row of function names keeps each", "\\sin\\cos\\tan\\ln\\log",
         "line 0\n  type=CharUpright ch=0073 's'\n  type=CharUpright ch=0069 'i'\n  type=CharUpright ch=006E 'n'\n  type=CharUpright ch=0063 'c'\n"
         "  type=CharUpright ch=006F 'o'\n  type=CharUpright ch=0073 's'\n  type=CharUpright ch=0074 't'\n  type=CharUpright ch=0061 'a'\n"
         "  type=CharUpright ch=006E 'n'\n  type=CharUpright ch=006C 'l'\n  type=CharUpright ch=006E 'n'\n  type=CharUpright ch=006C 'l'\n"
         "  type=CharUpright ch=006F 'o'\n  type=CharUpright ch=0067 'g'",
         "", "\\sin\\cos\\tan\\ln\\log"},
        {"a basic colour's name as a command colours its argument", "\\red{x}y",
         "line 0\n  type=CharItalic ch=0078 'x' colour=FFFF0000\n  type=CharItalic ch=0079 'y'", "",
         "{\\color{red} x}y"},
        {"a basic colour's name as a command takes one token",
         "\\blue ?=", "line 0\n  type=CharUpright ch=003F '?' colour=FF0000FF\n  type=OperatorEquals ch=0000", "",
         "{\\color{blue} ?}="},
        {"a further colour's name as a command is an unknown command", "\\teal{x}",
         "line 0\n  type=CharUpright ch=0074 't'\n  type=CharUpright ch=0065 'e'\n  type=CharUpright ch=0061 'a'\n  type=CharUpright ch=006C 'l'\n"
         "  type=CharItalic ch=0078 'x'",
         "1:1: unknown command \\teal", "\\mathrm{teal}x"},
        {"a colour's name as a command without an argument is an unknown command", "x\\red",
         "line 0\n  type=CharItalic ch=0078 'x'\n  type=CharUpright ch=0072 'r'\n  type=CharUpright ch=0065 'e'\n  type=CharUpright ch=0064 'd'",
         "1:2: unknown command \\red", "x\\mathrm{red}"},
        {"\\color takes a name in any case", "\\color{Tan} x \\color{RED} y",
         "line 0\n  type=CharItalic ch=0078 'x' colour=FFDB9470\n  type=CharItalic ch=0079 'y' colour=FFFF0000", "",
         "{\\color[RGB]{219, 148, 112} x}{\\color{red} y}"},
        {"\\textcolor takes a name in any case", "\\textcolor{Blue}{x}y",
         "line 0\n  type=CharItalic ch=0078 'x' colour=FF0000FF\n  type=CharItalic ch=0079 'y'", "",
         "{\\color{blue} x}y"},
        {"\\colorbox takes a name in any case", "\\colorbox{YELLOW}{x}",
         "line 0\n  type=ColourBox ch=0000 payload=FF FF 00\n    arg 0\n      type=CharItalic ch=0078 'x'", "",
         "\\bbox[yellow]{x}"},
    };
    // Each case goes through expectMeaning on its own; a failed ASSERT inside it ends only that
    // case.
    for (const MeaningCase& c : cases) expectMeaning(c);
}

// Every extensible arrow reads to its own direction and is written back by
// its own name, with and without the text under it; a thin space after it
// stays.
TEST(LaTeXMeaningTest, ExtensibleArrowsKeepTheirDirection) {
    // The expectations for each extensible arrow command. type and typeBoth are raw numbers
    // compared with the element's type field, so they must follow any renumbering of the element
    // types.
    const struct {
        // The command without its backslash; the loop adds the backslash when it builds the text.
        const char* name;
        int type;      // with a text over it
        int typeBoth;  // with texts over and under it
        // Zero for every arrow except \\xrightleftharpoons. It shares both types with
        // \\xleftrightharpoons and differs only by kHarpoonsRightOverLeft here.
        uint16_t ch;   // the harpoons' direction
    } arrows[] = {
        {"xrightarrow", 624, 628, 0},
        {"xleftarrow", 625, 629, 0},
        {"xleftrightarrow", 626, 630, 0},
        {"xlongequal", 553, 574, 0},
        {"xRightarrow", 627, 631, 0},
        {"xleftrightharpoons", 560, 570, 0},
        {"xrightleftharpoons", 560, 570, kHarpoonsRightOverLeft},
        {"xLeftarrow", 632, 640, 0},
        {"xLeftrightarrow", 633, 641, 0},
        {"xsim", 642, 643, 0},
        {"xrightleftarrows", 557, 567, 0},
        {"xrightequilibrium", 558, 568, 0},
        {"xleftequilibrium", 559, 569, 0},
    };
    // Each arrow is tried with and without the optional under-text, because the two forms must
    // read to different types.
    for (const auto& a : arrows) {
        for (const bool under : {false, true}) {
            // Builds, for example, "A\\xleftarrow[b]{a}\\,B", or "A\\xleftarrow{a}\\,B" without
            // the under-text. The trailing "\\," checks that the arrow leaves the thin space after
            // it as an element of its own.
            const QString latex =
                QStringLiteral("A\\%1%2{a}\\,B").arg(QLatin1String(a.name), under ? QStringLiteral("[b]") : QString());
            SCOPED_TRACE(latex.toStdString());
            EqModel eq(builtInStyle());
            // Read with the plain context; no symbol table is needed for these commands.
            const LaTeXReadResult r = ReadLaTeXInto(latex, &eq, readContext());
            ASSERT_TRUE(r.ok);
            // Every one of these commands must be read silently, with nothing reported as left
            // out.
            EXPECT_TRUE(LaTeXReadReport(r, latex).isEmpty());
            // From the line head, next is A and next again the arrow. The arrow, with its text and
            // under-text, is therefore expected to be a single element.
            const EqElement* arrow = eq.lines.front()->next->next;
            // Checked before dereferencing, because a reading that produced fewer elements would
            // leave nullptr here.
            ASSERT_NE(arrow, nullptr);
            EXPECT_EQ(arrow->type, under ? a.typeBoth : a.type);
            // The direction field must be zero for every arrow except the one harpoon pair given
            // kHarpoonsRightOverLeft.
            EXPECT_EQ(arrow->ch, a.ch);
            ASSERT_NE(arrow->next, nullptr);
            // The element after the arrow must be the thin space, not B, so the space was neither
            // dropped nor taken into the arrow.
            EXPECT_EQ(arrow->next->type, EqTypeSpaceThin);
            // The written text must equal the input exactly once flattened. Each command is
            // written back by its own name, with the optional argument still before the braces and
            // "\\," still after.
            EXPECT_EQ(flat(EquationToLaTeX(eq, writeContext(LaTeXNoDelimiters))), latex);
        }
    }
}

// Scripts on an empty base are the prescripts of what follows them and are
// written back on an empty base; a script written directly on an operator
// stays on it. Read as one ("\to^{14}_{7}N"), the 14 and 7 of an isotope
// would become the arrow's.
TEST(LaTeXMeaningTest, ScriptsOnAnEmptyBaseKeepIt) {
    // Prescripts are written superscript first even when read subscript first ({}_{6}^{14} comes
    // back as {}^{14}_{6}). Scripts directly on an arrow or equals sign stay on it and are written
    // subscript first (_{7}^{14}). "{ }" with a blank is also an empty base. "a{}b" leaves no
    // element for the group. In x^{}_{a} both script args are kept, the first one empty.
    const MeaningCase cases[] = {
        {"an isotope", "{}^{14}_{6}\\mathrm{C}",
         "line 0\n  type=PreScripts ch=0001\n    arg 0\n      type=CharUpright ch=0031 '1'\n      type=CharUpright ch=0034 '4'\n    arg 1\n      type=CharUpright ch=0036 '6'\n  type=CharUpright ch=0043 'C'",
         "", "{}^{14}_{6}\\mathrm{C}"},
        {"a nuclear reaction", "{}^{14}_{6}\\mathrm{C} \\to {}^{14}_{7}\\mathrm{N}",
         "line 0\n  type=PreScripts ch=0001\n    arg 0\n      type=CharUpright ch=0031 '1'\n      type=CharUpright ch=0034 '4'\n    arg 1\n      type=CharUpright ch=0036 '6'\n  type=CharUpright ch=0043 'C'\n  type=GlyphSymbol ch=00EB\n  type=PreScripts ch=0001\n    arg 0\n      type=CharUpright ch=0031 '1'\n      type=CharUpright ch=0034 '4'\n    arg 1\n      type=CharUpright ch=0037 '7'\n  type=CharUpright ch=004E 'N'",
         "", "{}^{14}_{6}\\mathrm{C}\\rightarrow {}^{14}_{7}\\mathrm{N}"},
        {"after an arrow the empty base stays", "a\\to{}^{14}_{7}b",
         "line 0\n  type=CharItalic ch=0061 'a'\n  type=GlyphSymbol ch=00EB\n  type=PreScripts ch=0001\n    arg 0\n      type=CharUpright ch=0031 '1'\n      type=CharUpright ch=0034 '4'\n    arg 1\n      type=CharUpright ch=0037 '7'\n  type=CharItalic ch=0062 'b'",
         "", "a\\rightarrow {}^{14}_{7}b"},
        {"on the arrow itself", "a\\to^{14}_{7}b",
         "line 0\n  type=CharItalic ch=0061 'a'\n  type=GlyphSymbol ch=00EB\n  type=SubSuperscript ch=0000\n    arg 0\n      type=CharUpright ch=0031 '1'\n      type=CharUpright ch=0034 '4'\n    arg 1\n      type=CharUpright ch=0037 '7'\n  type=CharItalic ch=0062 'b'",
         "", "a\\rightarrow _{7}^{14}b"},
        {"a script on an arrow", "A\\to^{f}B",
         "line 0\n  type=CharItalic ch=0041 'A'\n  type=GlyphSymbol ch=00EB\n  type=Superscript ch=0000\n    arg 0\n      type=CharItalic ch=0066 'f'\n  type=CharItalic ch=0042 'B'",
         "", "A\\rightarrow ^fB"},
        {"a script on an equals sign", "n=^{!}m",
         "line 0\n  type=CharItalic ch=006E 'n'\n  type=OperatorEquals ch=0000\n  type=Superscript ch=0000\n    arg 0\n      type=CharUpright ch=0021 '!'\n  type=CharItalic ch=006D 'm'",
         "", "n=^!m"},
        {"the subscript first", "{}_{6}^{14}\\mathrm{C}",
         "line 0\n  type=PreScripts ch=0001\n    arg 0\n      type=CharUpright ch=0031 '1'\n      type=CharUpright ch=0034 '4'\n    arg 1\n      type=CharUpright ch=0036 '6'\n  type=CharUpright ch=0043 'C'",
         "", "{}^{14}_{6}\\mathrm{C}"},
        {"a lone superscript", "{}^{a}x",
         "line 0\n  type=PreSuperscript ch=0001\n    arg 0\n      type=CharItalic ch=0061 'a'\n  type=CharItalic ch=0078 'x'",
         "", "{}^ax"},
        {"a lone subscript", "{ }_{2}x",
         "line 0\n  type=PreSubscript ch=0001\n    arg 0\n      type=CharUpright ch=0032 '2'\n  type=CharItalic ch=0078 'x'",
         "", "{}_2x"},
        {"staggered indices", "T^{a}{}_{b}",
         "line 0\n  type=CharItalic ch=0054 'T'\n  type=Superscript ch=0000\n    arg 0\n      type=CharItalic ch=0061 'a'\n  type=PreSubscript ch=0001\n    arg 0\n      type=CharItalic ch=0062 'b'",
         "", "T^a{}_b"},
        {"an empty group alone", "a{}b", "line 0\n  type=CharItalic ch=0061 'a'\n  type=CharItalic ch=0062 'b'", "",
         "ab"},
        {"an empty script argument is no base", "x^{}_{a}",
         "line 0\n  type=CharItalic ch=0078 'x'\n  type=SubSuperscript ch=0000\n    arg 0\n    arg 1\n      type=CharItalic ch=0061 'a'",
         "", "x_{a}^{}"},
    };
    // Each prescript case runs through the same read, compare, write and read-back sequence.
    for (const MeaningCase& c : cases) expectMeaning(c);
}

// A prime after its base is written as TeX's prime, raised beside it; one
// that starts its chain, a script of its own, is "\prime". Beside another
// prime or after a superscript it takes an empty base of its own.
TEST(LaTeXMeaningTest, PrimesAreWrittenWhereTeXSetsThem) {
    // The dump shows single, double and triple primes each as one element with its own character
    // (U+2032, U+2033, U+2034), so "u''" is one element, not two. A prime followed by ^2 becomes
    // part of that superscript's argument and is written as \\prime inside it. After a superscript
    // or another prime the writer puts {} before the prime.
    const MeaningCase cases[] = {
        {"after a letter", "u'+u''",
         "line 0\n  type=CharItalic ch=0075 'u'\n  type=CharUpright ch=2032 '\u2032'\n  type=OperatorPlus ch=0000\n  type=CharItalic ch=0075 'u'\n  type=CharUpright ch=2033 '\u2033'",
         "", "u'+u''"},
        {"before an argument", "f'(x)",
         "line 0\n  type=CharItalic ch=0066 'f'\n  type=CharUpright ch=2032 '\u2032'\n  type=CharUpright ch=0028 '('\n  type=CharItalic ch=0078 'x'\n  type=CharUpright ch=0029 ')'",
         "", "f'(x)"},
        {"as a superscript", "f^{\\prime}",
         "line 0\n  type=CharItalic ch=0066 'f'\n  type=Superscript ch=0000\n    arg 0\n      type=CharUpright ch=2032 '\u2032'",
         "", "f^{\\prime}"},
        {"starting the line", "\\prime x",
         "line 0\n  type=CharUpright ch=2032 '\u2032'\n  type=CharItalic ch=0078 'x'", "", "\\prime x"},
        {"after a superscript", "x^2{}'",
         "line 0\n  type=CharItalic ch=0078 'x'\n  type=Superscript ch=0000\n    arg 0\n      type=CharUpright ch=0032 '2'\n  type=CharUpright ch=2032 '\u2032'",
         "", "x^2{}'"},
        {"primes after a superscript", "x^2{}'''",
         "line 0\n  type=CharItalic ch=0078 'x'\n  type=Superscript ch=0000\n    arg 0\n      type=CharUpright ch=0032 "
         "'2'\n  type=CharUpright ch=2034 '\u2034'",
         "", "x^2{}'''"},
        {"before a double prime", "y'{}''",
         "line 0\n  type=CharItalic ch=0079 'y'\n  type=CharUpright ch=2032 '\u2032'\n  type=CharUpright ch=2033 '\u2033'",
         "", "y'{}''"},
        {"with a superscript of its own", "y'^2",
         "line 0\n  type=CharItalic ch=0079 'y'\n  type=Superscript ch=0000\n    arg 0\n      type=CharUpright ch=2032 '\u2032'\n      type=CharUpright ch=0032 '2'",
         "", "y^{\\prime 2}"},
    };
    // Each prime case is checked by the shared helper, read-back included.
    for (const MeaningCase& c : cases) expectMeaning(c);
}

// The operand of a big operator ends at the next operator symbol, but not
// inside a round or square bracket it opened: the bracket is never split.
TEST(LaTeXMeaningTest, ABigOperatorsOperandKeepsItsBracketsWhole) {
    // The operand is the big operator's last argument. With a lower limit only, arg 0 is the limit
    // and arg 1 the operand; for the integral with both limits, arg 0 is the upper limit, arg 1
    // the lower and arg 2 the operand. The writer braces the operand, e.g. \\sum_k{f(x)}-a, so
    // where the reader ended it shows in the text. A bracket left open carries the operand to the
    // end of the line.
    const MeaningCase cases[] = {
        {"a Taylor series", "\\sum_k \\frac{f(a)}{k!}(x-a)^k",
         "line 0\n  type=SumLower ch=0000\n    arg 0\n      type=CharItalic ch=006B 'k'\n    arg 1\n      type=Fraction ch=0000\n        arg 0\n          type=CharItalic ch=0066 'f'\n          type=CharUpright ch=0028 '('\n          type=CharItalic ch=0061 'a'\n          type=CharUpright ch=0029 ')'\n        arg 1\n          type=CharItalic ch=006B 'k'\n          type=CharUpright ch=0021 '!'\n      type=CharUpright ch=0028 '('\n      type=CharItalic ch=0078 'x'\n      type=OperatorMinus ch=0000\n      type=CharItalic ch=0061 'a'\n      type=CharUpright ch=0029 ')'\n      type=Superscript ch=0000\n        arg 0\n          type=CharItalic ch=006B 'k'",
         "", "\\sum_k{\\frac{f(a)}{k!}(x-a)^k}"},
        {"an argument", "\\sum_k f(x-a)",
         "line 0\n  type=SumLower ch=0000\n    arg 0\n      type=CharItalic ch=006B 'k'\n    arg 1\n      type=CharItalic ch=0066 'f'\n      type=CharUpright ch=0028 '('\n      type=CharItalic ch=0078 'x'\n      type=OperatorMinus ch=0000\n      type=CharItalic ch=0061 'a'\n      type=CharUpright ch=0029 ')'",
         "", "\\sum_k{f(x-a)}"},
        {"after the bracket the operand ends", "\\sum_k f(x)-a",
         "line 0\n  type=SumLower ch=0000\n    arg 0\n      type=CharItalic ch=006B 'k'\n    arg 1\n      type=CharItalic ch=0066 'f'\n      type=CharUpright ch=0028 '('\n      type=CharItalic ch=0078 'x'\n      type=CharUpright ch=0029 ')'\n  type=OperatorMinus ch=0000\n  type=CharItalic ch=0061 'a'",
         "", "\\sum_k{f(x)}-a"},
        {"an integral", "\\int_0^1 (1-x)\\,dx = \\frac{1}{2}",
         "line 0\n  type=IntegralBoth ch=0000\n    arg 0\n      type=CharUpright ch=0031 '1'\n    arg 1\n      type=CharUpright ch=0030 '0'\n    arg 2\n      type=CharUpright ch=0028 '('\n      type=CharUpright ch=0031 '1'\n      type=OperatorMinus ch=0000\n      type=CharItalic ch=0078 'x'\n      type=CharUpright ch=0029 ')'\n      type=SpaceThin ch=0000\n      type=CharItalic ch=0064 'd'\n      type=CharItalic ch=0078 'x'\n  type=OperatorEquals ch=0000\n  type=Fraction ch=0000\n    arg 0\n      type=CharUpright ch=0031 '1'\n    arg 1\n      type=CharUpright ch=0032 '2'",
         "", "\\int_0^1{(1-x)\\,dx}=\\frac{1}{2}"},
        {"square brackets", "\\sum_{i} [a_i - b_i] + c",
         "line 0\n  type=SumLower ch=0000\n    arg 0\n      type=CharItalic ch=0069 'i'\n    arg 1\n      type=CharUpright ch=005B '['\n      type=CharItalic ch=0061 'a'\n      type=Subscript ch=0000\n        arg 0\n          type=CharItalic ch=0069 'i'\n      type=OperatorMinus ch=0000\n      type=CharItalic ch=0062 'b'\n      type=Subscript ch=0000\n        arg 0\n          type=CharItalic ch=0069 'i'\n      type=CharUpright ch=005D ']'\n  type=OperatorPlus ch=0000\n  type=CharItalic ch=0063 'c'",
         "", "\\sum_i{[a_i-b_i]}+c"},
        {"a bracket left open", "\\sum_k (x-a",
         "line 0\n  type=SumLower ch=0000\n    arg 0\n      type=CharItalic ch=006B 'k'\n    arg 1\n      type=CharUpright ch=0028 '('\n      type=CharItalic ch=0078 'x'\n      type=OperatorMinus ch=0000\n      type=CharItalic ch=0061 'a'",
         "", "\\sum_k{(x-a}"},
    };
    // Each operand case is checked by the shared helper, read-back included.
    for (const MeaningCase& c : cases) expectMeaning(c);
}

// Column formats of the array package repeat columns; what the matrix cannot
// hold of a format (one alignment for all columns, a placement) is reported.
TEST(LaTeXMeaningTest, ColumnFormatsAreReadWhole) {
    // "*{3}c" expands to ccc, which is written as a plain matrix, and "*3l" to lll, which stays an
    // array. "c*{2}|c" repeats the rule, so two rules stand together and the second is reported at
    // its own column: after "\\begin{array}{c*{2}" that rule is the 20th character, hence "1:20".
    // Mixed alignments are reported once at the format's brace, and every column takes the first
    // one's alignment.
    const MeaningCase cases[] = {
        {"a repetition of one column", "\\begin{array}{*{3}c}a&b&c\\end{array}",
         "line 0\n  type=MatrixRow ch=0000\n    arg 0\n      type=CharItalic ch=0061 'a'\n    arg 1\n      type=CharItalic ch=0062 'b'\n"
         "    arg 2\n      type=CharItalic ch=0063 'c'",
         "", "\\begin{matrix}a&b&c\\\\\\end{matrix}"},
        {"a repetition without braces", "\\begin{array}{*3l}a&b&c\\end{array}", nullptr, "",
         "\\begin{array}{lll}a&b&c\\\\\\end{array}"},
        {"a repeated rule between columns of one alignment: two rules drawn as one",
         "\\begin{array}{c*{2}|c}a&b\\end{array}", nullptr,
         "1:20: | beside another rule is not kept; the rules there stand as one",
         "\\begin{array}{c|c}a&b\\\\\\end{array}"},
        {"a repetition in a format of mixed alignment", "\\begin{array}{r*{2}|c}a&b\\end{array}", nullptr,
         "1:14: {r*{2}|c}: the columns are all aligned as the first one (r); their other alignments are not kept\n"
         "1:20: | beside another rule is not kept; the rules there stand as one",
         "\\begin{array}{r|r}a&b\\\\\\end{array}"},
        {"three columns of two alignments", "\\begin{array}{lcl}a&=&b\\end{array}", nullptr,
         "1:14: {lcl}: the columns are all aligned as the first one (l); their other alignments are not kept",
         "\\begin{array}{lll}a&=&b\\\\\\end{array}"},
        {"left, centred, right", "\\begin{array}{lcr}a&b&c\\end{array}", nullptr,
         "1:14: {lcr}: the columns are all aligned as the first one (l); their other alignments are not kept",
         "\\begin{array}{lll}a&b&c\\\\\\end{array}"},
        {"with rules", "\\begin{array}{|rl:c||}a&b&c\\end{array}", nullptr,
         "1:14: {|rl:c||}: the columns are all aligned as the first one (r); their other alignments are not kept\n"
         "1:15: | in the column format: a rule outside the columns is not kept; rules stand only between columns\n"
         "1:20: | in the column format: a rule outside the columns is not kept; rules stand only between columns\n"
         "1:21: | in the column format: a rule outside the columns is not kept; rules stand only between columns",
         "\\begin{array}{rr:r}a&b&c\\\\\\end{array}"},
        {"a placement the array does not know", "\\begin{array}[x]{cc}a&b\\end{array}", nullptr,
         "1:14: [x] after \\begin{array}: this placement is not known; it is left out",
         "\\begin{matrix}a&b\\\\\\end{matrix}"},
    };
    // Each column-format case is checked by the shared helper, read-back included.
    for (const MeaningCase& c : cases) expectMeaning(c);
}

// An optional argument the element has no place for is left out and
// reported; it never becomes content.
TEST(LaTeXMeaningTest, OptionsWithoutAPlaceAreReported) {
    // The report column is the character just after the command name, where the option starts.
    // \\cancel has seven characters, so "[color=red]" is at 1:8; \\xcancel gives 1:9, \\nicefrac
    // 1:10 and \\sfrac 1:7. The element itself is kept with its arguments. \\nicefrac and \\sfrac
    // come back in the same slash form.
    const MeaningCase cases[] = {
        {"the options of \\cancel", "\\cancel[color=red]{x}",
         "line 0\n  type=StrikeUp ch=0000\n    arg 0\n      type=CharItalic ch=0078 'x'",
         "1:8: \\cancel[color=red]: this option has no place here; it is left out", "\\cancel{x}"},
        {"the options of \\xcancel", "\\xcancel[blue]{ab}", nullptr,
         "1:9: \\xcancel[blue]: this option has no place here; it is left out", "\\xcancel{ab}"},
        {"the font of \\nicefrac", "\\nicefrac[\\mathsf]{1}{2}",
         "line 0\n  type=SlashFraction ch=0000\n    arg 0\n      type=CharUpright ch=0031 '1'\n    arg 1\n      type=CharUpright ch=0032 '2'",
         "1:10: \\nicefrac[\\mathsf]: this option has no place here; it is left out", "{{1}\\Bigg/{2}}"},
        {"the font of \\sfrac", "\\sfrac[\\mathrm]{3}{4}", nullptr,
         "1:7: \\sfrac[\\mathrm]: this option has no place here; it is left out", "{{3}\\Bigg/{4}}"},
    };
    // Each option case is checked by the shared helper; the written text must read back without
    // any report.
    for (const MeaningCase& c : cases) expectMeaning(c);
}

// The math style switches: what they change after them (the form of the
// fractions, where the limits stand) is kept; in the parts of a fraction,
// whose sizes the layout chooses, what they change is reported, as the size
// switches are.
TEST(LaTeXMeaningTest, StyleSwitchesAreKeptOrReported) {
    // Inside a fraction's part the switch is reported at its own column, 1:7, just after
    // "\\frac{". On a line or in a matrix cell it is kept without a report. The switch itself is
    // never written back: its effect is carried by \\dfrac, \\tfrac or \\nolimits, or vanishes
    // where it matches the place's own style, as the last two cases show. \\limits given
    // explicitly wins over text style.
    const MeaningCase cases[] = {
        {"display style in a part of a fraction", "\\frac{\\displaystyle\\sum_{i}x}{2}", nullptr,
         "1:7: \\displaystyle: of the style it sets only the form of the fractions after it is kept",
         "\\frac{\\sum_i{x}}{2}"},
        {"text style in a part of a fraction", "\\frac{\\textstyle\\sum_{i}x}{2}", nullptr,
         "1:7: \\textstyle: of the style it sets only the form of the fractions after it is kept",
         "\\frac{\\sum\\nolimits_i^{}{x}}{2}"},
        {"display style in a matrix cell", "\\begin{matrix}\\displaystyle\\frac{a}{b}&c\\end{matrix}", nullptr, "",
         "\\begin{matrix}\\dfrac{a}{b}&c\\\\\\end{matrix}"},
        {"text style in a matrix cell sets limits beside",
         "\\begin{matrix}\\textstyle\\sum_{i}x&\\sum_{i}x\\end{matrix}", nullptr, "",
         "\\begin{matrix}\\sum\\nolimits_i^{}{x}&\\sum_i{x}\\\\\\end{matrix}"},
        {"text style on a line", "\\textstyle\\sum_{i=1}^{n}x", nullptr, "", "\\sum\\nolimits_{i=1}^n{x}"},
        {"text style on a line sets a function's limit beside it", "\\textstyle\\lim_{n}x_n", nullptr, "",
         "\\lim\\nolimits _nx_n"},
        {"text style keeps limits that \\limits asks for", "\\textstyle\\int\\limits_0^1 f+\\lim\\limits_{n}x",
         nullptr, "", "\\int\\limits_0^1{f}+\\lim_n x"},
        {"text style ends with its group", "{\\textstyle\\frac12}\\frac12\\sum_i x", nullptr, "",
         "\\tfrac{1}{2}\\frac{1}{2}\\sum_i{x}"},
        {"\\nolimits sets a function's limit beside it", "\\lim\\nolimits_{n}x_n", nullptr, "",
         "\\lim\\nolimits _nx_n"},
        // A line is set in display style; a matrix cell in text style.
        {"display style on a line is the line's own", "\\displaystyle\\int_0^1 f", nullptr, "", "\\int_0^1{f}"},
        {"text style in a matrix cell is the cell's own", "\\begin{matrix}\\textstyle a&b\\end{matrix}", nullptr, "",
         "\\begin{matrix}a&b\\\\\\end{matrix}"},
    };
    // Each style case is checked by the shared helper, read-back included.
    for (const MeaningCase& c : cases) expectMeaning(c);
}

// "\left" before a delimiter that does not stretch pairs as an empty side;
// the delimiter stays at its own size, and the formula is read.
TEST(LaTeXMeaningTest, ADelimiterWithoutAStretchingFormKeepsItsPair) {
    // The non-stretching delimiter stays a glyph of its own: inside the bracket when it stood
    // after \\left, after the bracket when it stood after \\right. That side is written as
    // "\\left." or "\\right.". The report column is that of \\left or \\right, e.g. 1:10 for the
    // \\right after "\\left( x ".
    const MeaningCase cases[] = {
        {"\\left\\uparrow with \\right)", "\\left\\uparrow x \\right)",
         "line 0\n  type=BracketCustom ch=0011\n    arg 0\n      type=GlyphSymbol ch=00EA\n      type=CharItalic ch=0078 'x'",
         "1:1: \\left\\uparrow: this delimiter does not stretch here; it is kept at its own size",
         "\\left. \\uparrow x \\right)"},
        {"\\left( with \\right\\downarrow", "\\left( x \\right\\downarrow",
         "line 0\n  type=BracketCustom ch=0100\n    arg 0\n      type=CharItalic ch=0078 'x'\n  type=GlyphSymbol ch=00EC",
         "1:10: \\right\\downarrow: this delimiter does not stretch here; it is kept at its own size",
         "\\left( x \\right. \\downarrow"},
    };
    // Both delimiter cases run through the shared helper; the "." forms must read back without a
    // report.
    for (const MeaningCase& c : cases) expectMeaning(c);
}

// Both spellings of the bold calligraphic letters read to the same letter,
// which is written as unicode-math names it.
TEST(LaTeXMeaningTest, BoldCalligraphicLettersHaveOneName) {
    // Both spellings give the same element, so only the \\mathbfcal spelling comes out of the
    // writer.
    const MeaningCase cases[] = {
        {"\\mathbfcal", "\\mathbfcal{A}", "line 0\n  type=GlyphSymbolBold ch=003A", "", "\\mathbfcal{A}"},
        {"\\mathcalbf", "\\mathcalbf{A}", "line 0\n  type=GlyphSymbolBold ch=003A", "", "\\mathbfcal{A}"},
    };
    // Each spelling is checked by the shared helper, read-back included.
    for (const MeaningCase& c : cases) expectMeaning(c);
}

// An accent over more than one element covers all of it: in its wide form,
// or, where it has none, it stands over the first letter, and the report
// says so. A box's colours are not its content's.
TEST(LaTeXMeaningTest, AccentsAndBoxesCoverTheirWholeArgument) {
    // A single letter keeps its accent as a payload on the letter (the dump shows payload= on the
    // character). A longer argument becomes a structure instead. Where a wide form exists it is
    // used; otherwise an OverScript holds the argument with the accent's character as arg 1, and
    // is written back with the original command. In \\fcolorbox the frame colour goes to an inner
    // Box, and the writer gives the content's colour explicitly as black.
    const MeaningCase cases[] = {
        {"an arrow over two letters", "\\vec{xA}",
         "line 0\n  type=OverRightArrow ch=0000\n    arg 0\n      type=CharItalic ch=0078 'x'\n      type=CharItalic ch=0041 'A'",
         "", "\\overrightarrow{xA}"},
        {"a bar over three letters", "\\bar{abc}", nullptr, "", "\\overline{abc}"},
        {"a hat over a letter with its subscript", "\\hat{x_1}",
         "line 0\n  type=OverHat ch=0000\n    arg 0\n      type=CharItalic ch=0078 'x'\n      type=Subscript ch=0000\n"
         "        arg 0\n          type=CharUpright ch=0031 '1'",
         "", "\\widehat{x_1}"},
        {"a tilde over a fraction", "\\tilde{\\frac{a}{b}}", nullptr, "", "\\widetilde{\\frac{a}{b}}"},
        {"one letter keeps its accent", "\\vec{x}+\\hat A",
         "line 0\n  type=CharItalic ch=0078 'x' payload=05\n  type=OperatorPlus ch=0000\n  type=CharItalic ch=0041 'A' payload=0D",
         "", "\\vec{x}+\\hat{A}"},
        {"an accent without a wide form stands over its argument as its character", "\\dot{xy}",
         "line 0\n  type=OverScript ch=0000\n    arg 0\n      type=CharItalic ch=0078 'x'\n      type=CharItalic ch=0079 'y'\n"
         "    arg 1\n      type=CharUpright ch=02D9 '\u02D9'",
         "", "\\dot{xy}"},
        {"so over a structure", "\\acute{\\frac ab}\\mathring{\\sqrt x}",
         "line 0\n  type=OverScript ch=0000\n    arg 0\n      type=Fraction ch=0000\n        arg 0\n          type=CharItalic ch=0061 'a'\n"
         "        arg 1\n          type=CharItalic ch=0062 'b'\n    arg 1\n      type=CharUpright ch=00B4 '\u00B4'\n"
         "  type=OverScript ch=0000\n    arg 0\n      type=Sqrt ch=0000\n        arg 0\n          type=CharItalic ch=0078 'x'\n"
         "    arg 1\n      type=CharUpright ch=02DA '\u02DA'",
         "", "\\acute{\\frac{a}{b}}\\mathring{\\sqrt{x}}"},
        {"an over structure of one letter keeps its form", "\\overset{\\mathrm{\u00B4}}{x}", nullptr, "",
         "\\overset{\\mathrm{\u00B4}}{x}"},
        {"the frame's colour is not the text's", "\\fcolorbox{red}{yellow}{a b}",
         "line 0\n  type=ColourBox ch=0000 payload=FF FF 00\n    arg 0\n      type=Box ch=0000 colour=FFFF0000\n"
         "        arg 0\n          type=CharItalic ch=0061 'a'\n          type=CharItalic ch=0062 'b'",
         "", "\\fcolorbox{red}{yellow}{{\\color{black} ab}}"},
    };
    // Each accent and box case is checked by the shared helper, read-back included.
    for (const MeaningCase& c : cases) expectMeaning(c);
}

// Every accent code on a letter: one without a command of its own is written
// as its mark over or under the letter (accents package), and reads back to
// the same accent without a word.
TEST(LaTeXMeaningTest, AnAccentWithoutACommandIsWrittenAsItsMark) {
    // Counts the codes whose written form uses the accents package's commands; only those codes
    // are read back in this loop.
    int marked = 0;
    for (int code = 1; code <= 255; ++code) {
        SCOPED_TRACE(code);
        EqModel eq(builtInStyle());
        // The letter is made by reading "x", so it is the same italic letter the reader would
        // build from text.
        ASSERT_TRUE(ReadLaTeXInto(QStringLiteral("x"), &eq, readContext()).ok);
        // From the line head, next is the letter; the code is put on it directly, without going
        // through any LaTeX.
        AddAccentMark(eq.lines.front()->next, uint8_t(code));
        const QString written = EquationToLaTeX(eq, writeContext(LaTeXNoDelimiters));
        if (!written.contains(QLatin1String("accentset{")) && !written.contains(QLatin1String("underaccent{")))
            continue;
        ++marked;
        EqModel again(builtInStyle());
        const LaTeXReadResult back = ReadLaTeXInto(written, &again, readContext());
        // The mark form must read back silently.
        EXPECT_TRUE(LaTeXReadReport(back, written).isEmpty()) << flat(written).toStdString();
        // The read-back must give exactly the accent code that was set, compared through the two
        // dumps.
        EXPECT_EQ(readerTree(again).toStdString(), readerTree(eq).toStdString()) << flat(written).toStdString();
    }
    // A lower bound on the number of codes written as marks, so the loop cannot pass by skipping
    // every code. It is not an exact count.
    EXPECT_GE(marked, 36);

    const MeaningCase cases[] = {
        {"an accent command under the letter", "\\underaccent{\\bar}{x}",
         "line 0\n  type=CharItalic ch=0078 'x' payload=8B", "", "\\ul{x}"},
        {"a mark that is no accent here leaves the letter", "\\underaccent{\\heartsuit}{x}+\\accentset{\\star}{y}",
         "line 0\n  type=CharItalic ch=0078 'x'\n  type=OperatorPlus ch=0000\n  type=CharItalic ch=0079 'y'",
         "1:1: \\underaccent: this accent has no mark here; the letter is kept without it\n"
         "1:29: \\accentset: this accent has no mark here; the letter is kept without it",
         "x+y"},
    };
    // Each case is checked by the shared helper, read-back included.
    for (const MeaningCase& c : cases) expectMeaning(c);
}

// Every operator that has a character, alone on a line, reads back as
// itself: those that share their command with another are written with
// the command in their class word.
TEST(LaTeXMeaningTest, EveryOperatorReadsBackAsItself) {
    // A half-open range: EqTypeOperatorLast itself is not tried, unlike the arrow loop below,
    // which includes its last type.
    for (int type = EqTypeOperatorFirst; type < EqTypeOperatorLast; ++type) {
        // Traces the raw type number, since there is no text to show yet.
        SCOPED_TRACE(type);
        EqModel eq(builtInStyle());
        // Puts a new line in eq, with one element of this type right after its head.
        NewElementAfter(AddEmptyLine(&eq), 0, &eq, type);
        // Whatever form the writer chooses for this operator, class word included, is what must
        // survive the read-back.
        const QString written = EquationToLaTeX(eq, writeContext(LaTeXNoDelimiters));
        EqModel again(builtInStyle());
        const LaTeXReadResult back = ReadLaTeXInto(written, &again, readContext());
        // The operator's written form must read without a report.
        EXPECT_TRUE(LaTeXReadReport(back, written).isEmpty()) << flat(written).toStdString();
        // The operator's written form must read back to the same type it was written from.
        EXPECT_EQ(readerTree(again).toStdString(), readerTree(eq).toStdString()) << flat(written).toStdString();
    }
}

// The writer's forms of the arc mark, the hair space and the bar with
// scripts read back to them; the same commands in other company keep
// their own reading.
TEST(LaTeXMeaningTest, TheWritersFormsOfStructuresWithoutACommandReadBack) {
    // The arc mark is recognised only with \\mkern-3mu. With -2mu the same text falls back to a
    // parenthesis in an empty \\left. \\right. pair, with the kern written apart. "\\!\\:" is the
    // hair space even with a blank between. \\mid with both scripts, or with only a subscript, is
    // the bar with scripts; with only a superscript it stays the divides sign. The slashed
    // \\setminus in \\mathbin shows in the dump as a raw type number.
    const MeaningCase cases[] = {
        {"an arc mark", "x{\\Bigr)\\mkern-3mu AB}",
         "line 0\n  type=CharItalic ch=0078 'x'\n  type=ArcMark ch=0000\n    arg 0\n      type=CharItalic ch=0041 'A'\n"
         "      type=CharItalic ch=0042 'B'",
         "", "x{\\Bigr)\\mkern-3mu AB}"},
        {"an empty arc mark", "{\\Bigr)\\mkern-3mu }", "line 0\n  type=ArcMark ch=0000\n    arg 0", "",
         "{\\Bigr)\\mkern-3mu }"},
        {"a closing parenthesis and a kern of another size", "{\\Bigr)\\mkern-2mu A}", nullptr, "",
         "\\left.  \\Bigr) \\right. \\mkern -2mu A"},
        {"the hair space", "a\\!\\:b",
         "line 0\n  type=CharItalic ch=0061 'a'\n  type=SpaceHair ch=0000\n  type=CharItalic ch=0062 'b'", "",
         "a\\!\\:b"},
        {"the two spaces apart", "a\\! \\:b", nullptr, "", "a\\!\\:b"},
        {"the bar with both scripts", "f\\mid_{0}^{1}",
         "line 0\n  type=CharItalic ch=0066 'f'\n  type=BarScripts ch=0000\n    arg 0\n      type=CharUpright ch=0031 '1'\n"
         "    arg 1\n      type=CharUpright ch=0030 '0'",
         "", "f\\mid_{0}^{1}"},
        {"the bar with a subscript", "f\\mid_{0}",
         "line 0\n  type=CharItalic ch=0066 'f'\n  type=BarScripts ch=0000\n    arg 0\n      type=CharUpright ch=0030 '0'",
         "", "f\\mid_0"},
        {"a divides sign with a superscript stays so", "a\\mid^{2}b", nullptr, "", "a\\mid ^2b"},
        {"an operator in its class word, with a slash", "a\\not \\mathbin{\\setminus}b",
         "line 0\n  type=CharItalic ch=0061 'a'\n  type=1283 ch=EEFF\n  type=CharItalic ch=0062 'b'", "",
         "a\\not \\mathbin{\\setminus}b"},
        {"a class word around another operator leaves it", "a\\mathrel{\\setminus}b", nullptr, "", "a\\setminus b"},
        {"an operator in its class word after a limit", "\\mathop{x}\\limits_{y}\\mathrel{\\nsupseteq}z", nullptr, "",
         "\\mathop x \\limits_{y}\\mathrel{\\nsupseteq}z"},
    };
    // Each case is checked by the shared helper, read-back included.
    for (const MeaningCase& c : cases) expectMeaning(c);
}

// Every arrow symbol is written in a form that reads back to it, without a
// word, alone and in the optional argument of an extensible arrow; the
// commands of those forms alone, or in other company, keep their reading.
TEST(LaTeXMeaningTest, ArrowSymbolsReadBackAsThemselves) {
    // An inclusive range over the arrow symbol types.
    for (int type = EqTypeArrowSymbolFirst; type <= EqTypeArrowSymbolLast; ++type) {
        EqModel eq(builtInStyle());
        EqElement* line = AddEmptyLine(&eq);
        // One arrow of this type alone on a new line, written without delimiters to get the
        // writer's form.
        NewElementAfter(line, 0, &eq, type);
        const QString written = EquationToLaTeX(eq, writeContext(LaTeXNoDelimiters));
        // The trace shows the written form, which is what the three texts below are built from.
        SCOPED_TRACE(written.toStdString());
        // The same form is tried alone, between two letters, and as the under-text of an
        // extensible arrow, e.g. "\\xrightarrow[" + form + "]{x}", so the surroundings cannot
        // change how it reads.
        for (const QString& text : {written, QStringLiteral("a") + written + QStringLiteral("b"),
                                    QStringLiteral("\\xrightarrow[") + written + QStringLiteral("]{x}")}) {
            EqModel back(builtInStyle());
            const LaTeXReadResult r = ReadLaTeXInto(text, &back, readContext());
            // ASSERT ends this type's checks on a failed read. The outer loop still goes on to the
            // next type.
            ASSERT_TRUE(r.ok) << text.toStdString();
            // No report in any of the three settings.
            EXPECT_TRUE(LaTeXReadReport(r, text).isEmpty()) << text.toStdString();
            // Read back and written again, it is the same text, blanks aside.
            EXPECT_EQ(EquationToLaTeX(back, writeContext(LaTeXNoDelimiters)).remove(QLatin1Char(' ')).toStdString(),
                      QString(text).remove(QLatin1Char(' ')).toStdString());
        }
    }
    // The class word decides the reading. \\mathrel holding only the arrow, blanks allowed, is the
    // arrow symbol; any other class word, or more content, leaves the glyph. \\mathord around
    // \\propto gives the character, while \\propto alone is the operator, shown by a raw type
    // number. \\pounds in \\mathit becomes an italic character, and both forms are written as
    // \\mathsterling.
    const MeaningCase cases[] = {
        {"the arrow's command alone is the glyph", "a\\rightarrow b",
         "line 0\n  type=CharItalic ch=0061 'a'\n  type=GlyphSymbol ch=00EB\n  type=CharItalic ch=0062 'b'", "",
         "a\\rightarrow b"},
        {"the class word with blanks is the arrow", "a\\mathrel{ \\rightarrow }b",
         "line 0\n  type=CharItalic ch=0061 'a'\n  type=ArrowRight ch=0000\n  type=CharItalic ch=0062 'b'", "",
         "a\\mathrel{\\rightarrow}b"},
        {"another class word leaves the glyph", "a\\mathbin{\\rightarrow}b", nullptr, "", "a\\rightarrow b"},
        {"the class word around more is read as it stands", "a\\mathrel{\\rightarrow x}b", nullptr, "",
         "a\\rightarrow xb"},
        {"a box around an arrow in text size stays a box", "\\boxed{\\scriptstyle\\rightarrow}", nullptr, "",
         "\\boxed{\\small{\\rightarrow}}"},
        {"the ordinary class word around the proportional sign is its character", "a\\mathord{\\propto}b",
         "line 0\n  type=CharItalic ch=0061 'a'\n  type=CharUpright ch=221D '\u221d'\n  type=CharItalic ch=0062 'b'",
         "", "a\\mathord{\\propto}b"},
        {"the proportional sign alone is the operator", "a\\propto b",
         "line 0\n  type=CharItalic ch=0061 'a'\n  type=1059 ch=0000\n  type=CharItalic ch=0062 'b'", "",
         "a\\propto b"},
        {"the ordinary class word around another operator leaves it", "a\\mathord{\\times}b", nullptr, "",
         "a\\times b"},
        {"a named symbol in italic", "\\mathit{\\pounds}\\pounds",
         "line 0\n  type=CharItalic ch=00A3 '\u00a3'\n  type=CharUpright ch=00A3 '\u00a3'", "",
         "\\mathit{\\mathsterling}\\mathsterling"},
        {"a symbol that reads italic by itself stays bare", "\\hbar", nullptr, "", "\\hbar"},
        {"an arrow symbol after a limit", "\\mathop{x}\\limits_{y}\\mathrel{\\rightarrow}z", nullptr, "",
         "\\mathop x \\limits_{y}\\mathrel{\\rightarrow}z"},
        {"the character after a limit", "\\mathop{x}\\limits_{y}\\mathord{\\propto}z", nullptr, "",
         "\\mathop x \\limits_{y}\\mathord{\\propto}z"},
    };
    // Each case is checked by the shared helper, read-back included.
    for (const MeaningCase& c : cases) expectMeaning(c);
}

// The writer's forms of structures whose command another structure owns,
// each in a \mathord group, read back to them; the same commands without
// that group, or with more in it, keep their own reading.
TEST(LaTeXMeaningTest, TheWritersFormsOfStructuresThatShareACommandReadBack) {
    const MeaningCase cases[] = {
        {"the double line over", "\\mathord{\\overline{\\overline{ab}}}",
         "line 0\n  type=OverDoubleLine ch=0000\n    arg 0\n      type=CharItalic ch=0061 'a'\n      type=CharItalic ch=0062 'b'",
         "", "\\mathord{\\overline{\\overline{ab}}}"},
        {"the double line under", "\\mathord{\\underline{\\underline{x}}}",
         "line 0\n  type=UnderDoubleLine ch=0000\n    arg 0\n      type=CharItalic ch=0078 'x'", "",
         "\\mathord{\\underline{\\underline{x}}}"},
        {"a line over a line over", "\\overline{\\overline{x}}",
         "line 0\n  type=OverLine ch=0000\n    arg 0\n      type=OverLine ch=0000\n        arg 0\n          type=CharItalic ch=0078 'x'",
         "", "\\overline{\\overline{x}}"},
        {"two lines over and more in the group", "\\mathord{\\overline{\\overline{x}}y}",
         "line 0\n  type=OverLine ch=0000\n    arg 0\n      type=OverLine ch=0000\n        arg 0\n          type=CharItalic ch=0078 'x'\n  type=CharItalic ch=0079 'y'",
         "", "\\overline{\\overline{x}}y"},
        {"a line over a line under", "\\mathord{\\overline{\\underline{x}}}",
         "line 0\n  type=OverLine ch=0000\n    arg 0\n      type=UnderLine ch=0000\n        arg 0\n          type=CharItalic ch=0078 'x'",
         "", "\\overline{\\underline{x}}"},
        {"the script on the baseline", "x\\mathord{\\scriptstyle 1}",
         "line 0\n  type=CharItalic ch=0078 'x'\n  type=BaselineScript ch=0000\n    arg 0\n      type=CharUpright ch=0031 '1'",
         "", "x\\mathord{\\scriptstyle 1}"},
        {"a group in script style", "x{\\scriptstyle 1}",
         "line 0\n  type=CharItalic ch=0078 'x'\n  type=Small ch=0000\n    arg 0\n      type=CharUpright ch=0031 '1'",
         "", "x\\small{1}"},
        {"over and under text", "\\mathord{\\underset{b}{\\overset{a}{x}}}",
         "line 0\n  type=OverUnderScript ch=0000\n    arg 0\n      type=CharItalic ch=0078 'x'\n    arg 1\n      type=CharItalic ch=0061 'a'\n    arg 2\n      type=CharItalic ch=0062 'b'",
         "", "\\mathord{\\underset{b}{\\overset{a}{x}}}"},
        {"an under script holding an over script", "\\underset{b}{\\overset{a}{x}}",
         "line 0\n  type=UnderScript ch=0000\n    arg 0\n      type=OverScript ch=0000\n        arg 0\n          type=CharItalic ch=0078 'x'\n        arg 1\n          type=CharItalic ch=0061 'a'\n    arg 1\n      type=CharItalic ch=0062 'b'",
         "", "\\underset{b}{\\overset{a}{x}}"},
        {"a limit under a name", "\\mathord{\\mathop f \\limits_{x}}",
         "line 0\n  type=UnderScriptClose ch=0000\n    arg 0\n      type=CharItalic ch=0066 'f'\n    arg 1\n      type=CharItalic ch=0078 'x'",
         "", "\\mathord{\\mathop f \\limits_{x}}"},
        {"a limit under an operator name", "\\mathop f \\limits_{x}",
         "line 0\n  type=UnderScriptClose ch=0001\n    arg 0\n      type=CharItalic ch=0066 'f'\n    arg 1\n      type=CharItalic ch=0078 'x'",
         "", "\\mathop f \\limits_{x}"},
        {"stacked scripts before no big operator", "\\mathord{}_{b}^{a}x",
         "line 0\n  type=SideScripts ch=0000\n    arg 0\n      type=CharItalic ch=0061 'a'\n    arg 1\n      type=CharItalic ch=0062 'b'\n  type=CharItalic ch=0078 'x'",
         "", "\\mathord{}_{b}^{a}x"},
        {"scripts on an empty base", "{}_{b}^{a}x",
         "line 0\n  type=PreScripts ch=0001\n    arg 0\n      type=CharItalic ch=0061 'a'\n    arg 1\n      type=CharItalic ch=0062 'b'\n  type=CharItalic ch=0078 'x'",
         "", "{}^{a}_{b}x"},
        {"an empty ordinary group", "a\\mathord{}b",
         "line 0\n  type=CharItalic ch=0061 'a'\n  type=CharItalic ch=0062 'b'", "", "ab"},
        {"the hat under, the corners and the arc arrows over",
         "\\mathord{\\underset{\\hat{}}{a}}\\mathord{\\left|\\overline{b}\\right.}\\mathord{\\left|\\underline{c}\\right.}"
         "\\mathord{\\left.\\underline{d}\\right|}\\mathord{\\left.\\overline{h}\\right|}\\mathord{\\overset{\\curvearrowright}{e}}"
         "\\mathord{\\overset{\\curvearrowleft}{fg}}\\mathord{\\underset{\\sim}{i}}",
         "line 0\n  type=UnderHat ch=0000\n    arg 0\n      type=CharItalic ch=0061 'a'\n  type=CornerTopLeft ch=0000\n    arg 0\n      type=CharItalic ch=0062 'b'\n  type=CornerBottomLeft ch=0000\n    arg 0\n      type=CharItalic ch=0063 'c'\n  type=CornerBottomRight ch=0000\n    arg 0\n      type=CharItalic ch=0064 'd'\n  type=CornerTopRight ch=0000\n    arg 0\n      type=CharItalic ch=0068 'h'\n  type=ArcArrowOverRight ch=0000\n    arg 0\n      type=CharItalic ch=0065 'e'\n  type=ArcArrowOverLeft ch=0000\n    arg 0\n      type=CharItalic ch=0066 'f'\n      type=CharItalic ch=0067 'g'\n  type=UnderTilde ch=0000\n    arg 0\n      type=CharItalic ch=0069 'i'",
         "",
         "\\mathord{\\underset{\\hat{}}{a}}\\mathord{\\left|\\overline{b}\\right.}\\mathord{\\left|\\underline{c}\\right.}\\mathord{\\left.\\underline{d}\\right|}\\mathord{\\left.\\overline{h}\\right|}\\mathord{\\overset{\\curvearrowright}{e}}\\mathord{\\overset{\\curvearrowleft}{fg}}\\mathord{\\underset{\\sim}{i}}"},
        {"the strikes through the middle and the arc arrows under",
         "\\mathord{\\overline{\\smash[t]{a}\\rule{0pt}{0.15em}}}\\mathord{\\overline{\\smash[t]{\\overline{\\smash[t]{b}\\rule{0pt}{0.08em}}}\\rule{0pt}{0.28em}}}"
         "\\mathord{\\underset{\\rotatebox[origin=c]{180}{\\ensuremath{\\scriptstyle\\curvearrowleft}}}{c}}\\mathord{\\underset{\\rotatebox[origin=c]{180}{\\ensuremath{\\scriptstyle\\curvearrowright}}}{de}}",
         "line 0\n  type=StrikeHorizontal ch=0000\n    arg 0\n      type=CharItalic ch=0061 'a'\n  type=StrikeDouble ch=0000\n    arg 0\n      type=CharItalic ch=0062 'b'\n  type=ArcArrowUnderRight ch=0000\n    arg 0\n      type=CharItalic ch=0063 'c'\n  type=ArcArrowUnderLeft ch=0000\n    arg 0\n      type=CharItalic ch=0064 'd'\n      type=CharItalic ch=0065 'e'",
         "",
         "\\mathord{\\overline{\\smash[t]{a}\\rule{0pt}{0.15em}}}\\mathord{\\overline{\\smash[t]{\\overline{\\smash[t]{b}\\rule{0pt}{0.08em}}}\\rule{0pt}{0.28em}}}"
         "\\mathord{\\underset{\\rotatebox[origin=c]{180}{\\ensuremath{\\scriptstyle\\curvearrowleft}}}{c}}\\mathord{\\underset{\\rotatebox[origin=c]{180}{\\ensuremath{\\scriptstyle\\curvearrowright}}}{de}}"},
        {"a strike under its command of text", "\\sout{a}",
         "line 0\n  type=StrikeHorizontal ch=0000\n    arg 0\n      type=CharItalic ch=0061 'a'", "",
         "\\mathord{\\overline{\\smash[t]{a}\\rule{0pt}{0.15em}}}"},
        {"a double line after the scripts of a bar", "f\\mid_{0}^{1}\\mathord{\\overline{\\overline{y}}}",
         "line 0\n  type=CharItalic ch=0066 'f'\n  type=BarScripts ch=0000\n    arg 0\n      type=CharUpright ch=0031 '1'\n    arg 1\n      type=CharUpright ch=0030 '0'\n  type=OverDoubleLine ch=0000\n    arg 0\n      type=CharItalic ch=0079 'y'",
         "", "f\\mid_{0}^{1}\\mathord{\\overline{\\overline{y}}}"},
        {"the hatched boxes", "\\mathord{\\bbox[red]{\\bcancel{a}}}\\mathord{\\bbox[0, 0, 255]{\\cancel{bc}}}", "line 0\n  type=HatchForward ch=0000 payload=FF 00 00\n    arg 0\n      type=CharItalic ch=0061 'a'\n  type=HatchBackward ch=0000 payload=00 00 FF\n    arg 0\n      type=CharItalic ch=0062 'b'\n      type=CharItalic ch=0063 'c'",
         "", "\\mathord{\\bbox[red]{\\bcancel{a}}}\\mathord{\\bbox[blue]{\\cancel{bc}}}"},
        {"a colour box around a strike", "\\bbox[red]{\\bcancel{a}}",
         "line 0\n  type=ColourBox ch=0000 payload=FF 00 00\n    arg 0\n      type=StrikeDown ch=0000\n        arg 0\n          type=CharItalic ch=0061 'a'",
         "", "\\bbox[red]{\\bcancel{a}}"},
        {"a colour box around a strike and more", "\\mathord{\\bbox[red]{\\bcancel{a}b}}",
         "line 0\n  type=ColourBox ch=0000 payload=FF 00 00\n    arg 0\n      type=StrikeDown ch=0000\n        arg 0\n          type=CharItalic ch=0061 'a'\n      type=CharItalic ch=0062 'b'",
         "", "\\bbox[red]{\\bcancel{a}b}"},
        {"the bevelled fraction", "\\mathord{{}^{a}/{}_{bc}}",
         "line 0\n  type=BevelledFraction ch=0000\n    arg 0\n      type=CharItalic ch=0061 'a'\n    arg 1\n      type=CharItalic ch=0062 'b'\n      type=CharItalic ch=0063 'c'",
         "", "\\mathord{{}^{a}/{}_{bc}}"},
        {"an empty bevelled fraction in a script", "x^{\\mathord{{}^{}/{}_{}}}",
         "line 0\n  type=CharItalic ch=0078 'x'\n  type=Superscript ch=0000\n    arg 0\n      type=BevelledFraction ch=0000\n        arg 0\n        arg 1",
         "", "x^{\\mathord{{}^{}/{}_{}}}"},
        {"scripts about a slash, not in an ordinary group", "{}^{a}/{}_{b}",
         "line 0\n  type=PreSuperscript ch=0001\n    arg 0\n      type=CharItalic ch=0061 'a'\n  type=CharUpright ch=002F '/'\n  type=PreSubscript ch=0001\n    arg 0\n      type=CharItalic ch=0062 'b'",
         "", "{}^a/{}_b"},
        {"scripts about a slash with more", "\\mathord{{}^{a}/{}_{b}c}",
         "line 0\n  type=PreSuperscript ch=0001\n    arg 0\n      type=CharItalic ch=0061 'a'\n  type=CharUpright ch=002F '/'\n  type=PreSubscript ch=0001\n    arg 0\n      type=CharItalic ch=0062 'b'\n  type=CharItalic ch=0063 'c'",
         "", "{}^a/{}_bc"},
        {"a case list without its brace", "\\mathord{\\begin{array}{l}a\\\\b\\end{array}}",
         "line 0\n  type=Cases ch=0001\n    arg 0\n      type=CharItalic ch=0061 'a'\n    arg 1\n      type=CharItalic ch=0062 'b'",
         "", "\\mathord{\\begin{array}{l}a\\\\b\\\\\\end{array}}"},
        {"a one-column array", "\\begin{array}{l}a\\\\b\\end{array}",
         "line 0\n  type=MatrixColumn ch=0001\n    arg 0\n      type=CharItalic ch=0061 'a'\n    arg 1\n      type=CharItalic ch=0062 'b'",
         "", "\\begin{array}{l}a\\\\b\\\\\\end{array}"},
        {"a column matrix in parentheses in an ordinary group", "\\mathord{\\begin{pmatrix}a\\\\b\\end{pmatrix}}",
         "line 0\n  type=BracketRound ch=0000\n    arg 0\n      type=MatrixColumn ch=0000\n        arg 0\n          type=CharItalic ch=0061 'a'\n        arg 1\n          type=CharItalic ch=0062 'b'",
         "", "\\left( \\begin{array}{c}a\\\\b\\\\\\end{array} \\right)"},
        {"the square arrows",
         "\\mathord{\\left|\\overline{a}\\right.\\downarrow}\\mathord{\\left|\\underline{b}\\right.\\uparrow}"
         "\\mathord{\\downarrow\\left.\\overline{c}\\right|}\\mathord{\\uparrow\\left.\\underline{d}\\right|}",
         "line 0\n  type=SquareArrowRisingRight ch=0000\n    arg 0\n      type=CharItalic ch=0061 'a'\n  type=SquareArrowFallingRight ch=0000\n    arg 0\n      type=CharItalic ch=0062 'b'\n  type=SquareArrowRisingLeft ch=0000\n    arg 0\n      type=CharItalic ch=0063 'c'\n  type=SquareArrowFallingLeft ch=0000\n    arg 0\n      type=CharItalic ch=0064 'd'",
         "",
         "\\mathord{\\left|\\overline{a}\\right.\\downarrow}\\mathord{\\left|\\underline{b}\\right.\\uparrow}\\mathord{\\downarrow\\left.\\overline{c}\\right|}\\mathord{\\uparrow\\left.\\underline{d}\\right|}"},
        {"a line over in a bar and an arrow, not in an ordinary group", "\\left|\\overline{a}\\right.\\downarrow",
         "line 0\n  type=BracketCustom ch=0500\n    arg 0\n      type=OverLine ch=0000\n        arg 0\n          type=CharItalic ch=0061 'a'\n  type=GlyphSymbol ch=00EC",
         "", "\\left| \\overline{a} \\right. \\downarrow"},
        {"a corner with more inside", "\\mathord{\\left|\\overline{b}x\\right.}",
         "line 0\n  type=BracketCustom ch=0500\n    arg 0\n      type=OverLine ch=0000\n        arg 0\n          type=CharItalic ch=0062 'b'\n      type=CharItalic ch=0078 'x'",
         "", "\\left| \\overline{b}x \\right."},
        {"a corner of two lines", "\\mathord{\\left|\\overline{b}\\overline{c}\\right.}",
         "line 0\n  type=BracketCustom ch=0500\n    arg 0\n      type=OverLine ch=0000\n        arg 0\n          type=CharItalic ch=0062 'b'\n      type=OverLine ch=0000\n        arg 0\n          type=CharItalic ch=0063 'c'",
         "", "\\left| \\overline{b}\\overline{c} \\right."},
        {"an arc arrow over, not in an ordinary group", "\\overset{\\curvearrowright}{e}",
         "line 0\n  type=OverScript ch=0000\n    arg 0\n      type=CharItalic ch=0065 'e'\n    arg 1\n      type=GlyphSymbol ch=0117",
         "", "\\overset{\\curvearrowright}{e}"},
        {"a hat under, spaced otherwise", "\\mathord{\\underset{\\hat{}} {a}}",
         "line 0\n  type=UnderScript ch=0000\n    arg 0\n      type=CharItalic ch=0061 'a'\n    arg 1", "",
         "\\underset{}{a}"},
        {"the lines with their ends marked, the arc and the tilde under, the angle",
         "\\overlinesegment{a}\\underlinesegment{b}\\undergroup{c}\\utilde{d}\\angl{e}",
         "line 0\n  type=OverShell ch=0000\n    arg 0\n      type=CharItalic ch=0061 'a'\n  type=UnderShell ch=0000\n    arg 0\n      type=CharItalic ch=0062 'b'\n  type=UnderParen ch=0000\n    arg 0\n      type=CharItalic ch=0063 'c'\n  type=UnderTilde ch=0000\n    arg 0\n      type=CharItalic ch=0064 'd'\n  type=CornerTopRight ch=0000\n    arg 0\n      type=CharItalic ch=0065 'e'",
         "",
         "\\overlinesegment{a}\\underlinesegment{b}\\underparen{c}\\mathord{\\underset{\\sim}{d}}\\mathord{\\left.\\overline{e}\\right|}"},
    };
    // Each case is checked by the shared helper, read-back included.
    for (const MeaningCase& c : cases) expectMeaning(c);
}

// Glyph symbols that would read as another key are written in a class
// word: those forms read back to them, under an accent and in a script
// too; the same commands alone, or in other company, keep their reading.
TEST(LaTeXMeaningTest, TheWritersFormsOfGlyphsThatShareANameReadBack) {
    // The class word decides: \\mathord{\\eth} is a glyph, while \\eth alone is the letter.
    // \\mathrel{\\mathord{\\leftarrow}} is one glyph, \\mathrel{\\leftarrow} the arrow symbol, and
    // \\mathord{\\leftarrow} a glyph written back as \\gets. With the plain read context,
    // \\symbol{"2606} gives the upright character both in and out of \\mathord, written back in
    // \\mathrm.
    const MeaningCase cases[] = {
        {"the eth glyph", "\\mathord{\\eth}", "line 0\n  type=GlyphSymbol ch=00AB", "", "\\mathord{\\eth}"},
        {"the eth alone is the letter", "\\eth", "line 0\n  type=CharUpright ch=00F0 '\xc3\xb0'", "", "\\eth"},
        {"the second leftwards arrow", "a\\mathrel{\\mathord{\\leftarrow}}b",
         "line 0\n  type=CharItalic ch=0061 'a'\n  type=GlyphSymbol ch=0108\n  type=CharItalic ch=0062 'b'", "",
         "a\\mathrel{\\mathord{\\leftarrow}}b"},
        {"the second leftwards arrow after a limit", "\\mathop{x}\\limits_{y}\\mathrel{\\mathord{\\leftarrow}}z",
         nullptr, "", "\\mathop x \\limits_{y}\\mathrel{\\mathord{\\leftarrow}}z"},
        {"the leftwards arrow in its class word is the arrow symbol", "\\mathrel{\\leftarrow}",
         "line 0\n  type=ArrowLeft ch=0000", "", "\\mathrel{\\leftarrow}"},
        {"the leftwards arrow in another class word", "\\mathord{\\leftarrow}", "line 0\n  type=GlyphSymbol ch=00E9",
         "", "\\gets"},
        {"a letter of the second script alphabet", "\\hat{\\mathord{\\mathscr{G}}}",
         "line 0\n  type=GlyphSymbol ch=00CC payload=0D", "", "\\hat{\\mathord{\\mathscr{G}}}"},
        {"a script letter in a group", "x_{{\\mathscr{G}}}", nullptr, "", "x_{\\mathscr{G}}"},
        {"a script capital kept apart", "x^{\\mathscr{\\mathord{B}}}", nullptr, "", "x^{\\mathscr{\\mathord{B}}}"},
        {"a script letter not kept apart", "\\mathscr{\\mathord{A}}", "line 0\n  type=GlyphSymbol ch=0020", "",
         "\\mathscr{A}"},
        {"a character by its code is the upright character", "\\symbol{\"2606}",
         "line 0\n  type=CharUpright ch=2606 '\xe2\x98\x86'", "", "\\mathrm{\xe2\x98\x86}"},
        {"a character by its code in a class word, without the symbol library", "\\mathord{\\symbol{\"2606}}",
         "line 0\n  type=CharUpright ch=2606 '\xe2\x98\x86'", "", "\\mathrm{\xe2\x98\x86}"},
    };
    // Each case is checked by the shared helper, read-back included.
    for (const MeaningCase& c : cases) expectMeaning(c);
}

// With the symbol library, a glyph without a name is written as its
// character's code in the class word of a character, and that reads back to
// it; the code of a character whose first glyph has a name, or of none,
// keeps its reading.
TEST(LaTeXMeaningTest, GlyphsWrittenByTheirCharactersCodeReadBack) {
    // The glyph table is loaded from a data file next to the test program. Without it the cases
    // below would read differently, so the test stops here with that message.
    ASSERT_FALSE(shippedSymbols().glyphs.empty()) << "Dat/KwSLData.dat is missing beside the test program";
    TeXReadContext read = readContext();
    // The reader gets the shipped table. The \\mathord{\\symbol{"2606}} case gives a glyph here,
    // but the upright character in the test above, which reads with the plain context.
    read.symbols = &shippedSymbols();
    TeXWriteContext write = writeContext(LaTeXNoDelimiters);
    // The writer gets the same table as the reader, so the glyph read from a code can be written
    // back as that code.
    write.symbols = &shippedSymbols();
    // No report field and no read-back: only the tree and the written text are checked for these
    // codes.
    const struct {
        const char* latex;
        const char* tree;
        const char* written;
    } cases[] = {
        {"\\mathord{\\symbol{\"2606}}", "line 0\n  type=GlyphSymbol ch=00E0", "\\mathord{\\symbol{\"2606}}"},
        {"a\\mathord{ \\symbol{\"21A4} }b",
         "line 0\n  type=CharItalic ch=0061 'a'\n  type=GlyphSymbol ch=012F\n  type=CharItalic ch=0062 'b'",
         "a\\mathord{\\symbol{\"21A4}}b"},
        {"\\symbol{\"2606}", "line 0\n  type=CharUpright ch=2606 '\xe2\x98\x86'", "\\mathrm{\xe2\x98\x86}"},
        {"\\mathrel{\\symbol{\"2606}}", "line 0\n  type=CharUpright ch=2606 '\xe2\x98\x86'", "\\mathrm{\xe2\x98\x86}"},
        {"\\mathord{\\symbol{\"2190}}", "line 0\n  type=CharUpright ch=2190 '\xe2\x86\x90'", "\\mathrm{\xe2\x86\x90}"},
        {"\\mathord{\\symbol{\"41}}", "line 0\n  type=CharUpright ch=0041 'A'", "\\mathrm{A}"},
    };
    // Each code text is read, its tree compared, and the written form compared with the case's
    // expected text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.latex);
        EqModel eq(builtInStyle());
        const LaTeXReadResult r = ReadLaTeXInto(QString::fromUtf8(c.latex), &eq, read);
        // A failed read prints the result's message and ends this case only.
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        // A code may read to a glyph or to an upright character, depending on the class word and
        // the code; the dump string tells which.
        EXPECT_EQ(readerTree(eq).toStdString(), c.tree);
        // A glyph read from a code comes back as that code in \\mathord, with the blanks inside
        // the group dropped; codes read as characters come back in \\mathrm.
        EXPECT_EQ(flat(EquationToLaTeX(eq, write)).toStdString(), c.written);
    }
}

}  // namespace
}  // namespace toliva::test
