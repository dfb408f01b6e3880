// What the readers tell the user about a text they did not fully understand:
// every unknown name and every problem, each with where it stands.
#include "LaTeXReaderTestSupport.h"

#include "TeXTestContext.h"
#include "tex/LaTeX.h"
#include "tex/MathML.h"

#include <gtest/gtest.h>

#include <cstring>

namespace toliva::test {
namespace {

// Joins the report lines with newlines. An empty report joins to "", which is the expected text of
// the clean cases.
QString joined(const QStringList& lines) { return lines.join(QLatin1Char('\n')); }

// Each case reads its text into a fresh model and checks three things: whether a formula came out,
// that every unknown name has a position, and the joined report. Places are written as
// line:column, counted from 1 in the whole text. In "a+\\foo b" the backslash is the third
// character, so the report says 1:3. In the later-line case the second line " b \\qux" has its
// backslash at column 4.
TEST(ReadReportTest, LaTeXReportNamesEachProblemWhereItStands) {
    const struct {
        const char* what;
        const char* latex;
        // A report can come with ok false. "\\frac{" gives no formula and still names its open
        // brace at 1:6.
        bool ok;             // a formula came out
        const char* report;  // the lines, joined by newlines
    } cases[] = {
        {"clean", "\\frac{a}{b}+\\sin x", true, ""},
        {"function names are known", "\\det A", true, ""},
        {"unknown command", "a+\\foo b", true, "1:3: unknown command \\foo"},
        {"the same name once, where first met", "\\foo a \\foo", true, "1:1: unknown command \\foo"},
        {"unknown environment", "x \\begin{zork} a \\end{zork}", true, "1:3: unknown environment {zork}"},
        {"command inside text", "\\text{a \\bar b}", true, "1:9: unknown command \\bar"},
        {"line and column of a later line", "a \\\\\n b \\qux", true, "2:4: unknown command \\qux"},
        {"in the order of the text", "\\zap{a} \\begin{zork} \\zip \\end{zork}", true,
         "1:1: unknown command \\zap\n1:9: unknown environment {zork}\n1:22: unknown command \\zip"},
        {"a brace without its partner", "\\frac{", false, "1:6: { without }"},
        {"a closing brace without its partner", "a}b", true, "1:2: \"}\" without its \"{\" is read as a character"},
        {"the failed segment and the one after it", "$\\right)$ and $x$ and $\\end{matrix}$", true,
         "1:2: \\right without \\left\n1:24: \\end{matrix} without \\begin"},
        {"nothing converts", "\\right)", false, "1:1: \\right without \\left"},
        {"nothing to show", "$$", false, "1:1: no formula in the text"},
    };
    // Within one case a name is reported only once, where it is first met. "\\foo a \\foo" gives a
    // single line at 1:1 and not a second one at 1:8.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString text = QString::fromUtf8(c.latex);
        // Every case gets its own model, so nothing from one case carries over into the next.
        EqModel eq(builtInStyle());
        const LaTeXReadResult r = ReadLaTeXInto(text, &eq, readContext());
        EXPECT_EQ(r.ok, c.ok);
        // The unknown names and their positions are two parallel lists, so their lengths must
        // match.
        EXPECT_EQ(r.unknown.size(), r.unknownPositions.size());
        // Places count in the whole text, across every $ segment, and not from the start of each
        // segment. In "$\\right)$ and $x$ and $\\end{matrix}$" the second problem stands at 1:24,
        // the backslash after the third dollar. The failed first segment does not stop the later
        // one from being read and reported.
        EXPECT_EQ(joined(LaTeXReadReport(r, text)).toStdString(), c.report);
    }
}

// Forms the reader once read otherwise than written without a word: the
// content is kept as far as it can be read, and the report names what was
// not kept and where it stands.
TEST(ReadReportTest, WhatIsNotKeptIsReportedAndTheContentStays) {
    // Every case must still read (ok true). The check here is both on what the report says was
    // lost and on what was kept, by writing the model back out.
    const struct {
        const char* what;
        const char* latex;
        const char* report;   // the lines, joined by newlines
        // A reported loss keeps what can be read. For example, "r*{2}{|c}" becomes three r
        // columns, and the report points at column 14, the brace just after the thirteen
        // characters of "\\begin{array}".
        const char* written;  // the LaTeX written back, without line breaks and tabs
    } cases[] = {
        {"dollars in an unknown command are math, not delimiters", "\\ce{$n$ H2O}", "1:1: unknown command \\ce",
         "\\mathrm{ce}nH2O"},
        {"dollars in an environment of text cells", "\\begin{cases*} 1 & if $x>0$ \\end{cases*}",
         "1:1: unknown environment {cases*}", "1ifx>0"},
        {"a repeated column format", "\\begin{array}{r*{2}{|c}} a & b & c \\end{array}",
         "1:14: {r*{2}{|c}}: the columns are all aligned as the first one (r); their other alignments are not kept",
         "\\begin{array}{r|r|r}a&b&c\\\\\\end{array}"},
        {"the columns of the array package", "\\begin{array}{>{\\bf}l!{:}p{2cm}} a & b \\end{array}",
         "1:15: >{\\bf} in the column format: what it puts into each cell of the column is not kept\n"
         "1:22: !{:} in the column format: what it puts between the columns is not kept\n"
         "1:26: p{2cm} in the column format: the width of the column is not kept; it is left-aligned",
         "\\begin{array}{ll}a&b\\\\\\end{array}"},
        {"the placement of an array", "\\begin{array}[b]{cc} a & b \\end{array}",
         "1:14: [b] after \\begin{array}: the placement of the block against the baseline is not kept",
         "\\begin{matrix}a&b\\\\\\end{matrix}"},
        {"the size of an over bracket", "\\overbracket[3px]{ab}",
         "1:13: \\overbracket[3px]: the size of the bracket is not kept", "\\overbracket{ab}"},
        {"a tie is a space", "a~b", "", "a\\,\\,b"},
        {"sizes above the normal one", "\\large x \\Large y",
         "1:1: \\large: the size it sets is not kept\n1:10: \\Large: the size it sets is not kept", "xy"},
        {"sizes below the normal one are small groups", "\\footnotesize x", "", "\\small{x}"},
        {"letters an alphabet lacks", "\\mathbfcal{A} \\mathbfcal{a}",
         "1:26: \\mathbfcal: a has no such form here; it is kept italic", "\\mathbfcal{A} a"},
        {"delimiters without a stretching form", "\\left/ x \\right\\backslash",
         "1:1: \\left/: this delimiter does not stretch here; it is kept at its own size\n"
         "1:10: \\right\\backslash: this delimiter does not stretch here; it is kept at its own size",
         "\\left. /x \\right. \\backslash"},
        {"the fraction forms", "\\dfrac{a}{b}\\tfrac{c}{d}\\cfrac[l]{e}{f}",
         "1:31: \\cfrac[l]: the alignment of the numerator is not kept", "\\frac{a}{b}\\tfrac{c}{d}\\frac{e}{f}"},
        {"a larger style inside a script", "x_{\\displaystyle y}",
         "1:4: \\displaystyle: the larger size it sets inside a script is not kept", "x_y"},
        {"the script style", "a\\scriptstyle b", "", "a\\small{b}"},
        {"a switch of the math style inside a fraction", "\\frac{\\displaystyle a}{b}",
         "1:7: \\displaystyle: of the style it sets only the form of the fractions after it is kept", "\\frac{a}{b}"},
        {"a slash over what has no letter", "a\\not\\quad b",
         "1:2: \\not: the accent has no form over this argument; it is left out", "a\\quad b"},
        {"stray braces on three rows", "a}b\\\\c}d\\\\e}",
         "1:2: \"}\" without its \"{\" is read as a character\n"
         "1:7: \"}\" without its \"{\" is read as a character\n"
         "1:12: \"}\" without its \"{\" is read as a character",
         "a\\}b\\\\c\\}d\\\\e\\}"},
        {"a stray brace in text", "\\text{a}b}", "1:10: \"}\" without its \"{\" is read as a character",
         "\\mathrm{a}b\\}"},
        {"braces that only group text are no stray braces", "\\text{a {b} c}", "",
         "\\mathrm{a}\\ \\mathrm{b}\\ \\mathrm{c}"},
        {"an accent of text", "\\text{\\'e}", "", "\\acute{\\mathrm{e}}"},
        {"an unknown colour", "\\color{zork} x", "1:7: the colour {zork} is not known; the colour before it is kept",
         "x"},
        {"commands without their argument", "x \\begin y \\color z \\hspace w \\end{zork} v",
         "1:3: \\begin without its argument\n1:12: \\color without its argument\n"
         "1:21: \\hspace without its argument\n1:31: unknown environment {zork}",
         "xyzwv"},
        {"a space whose argument is no length", "a\\hspace{z}b", "1:2: \\hspace without its argument",
         "a\\hspace{0em}b"},
        {"the starred space is the space", "a\\hspace*{1em}b", "", "a\\hspace{1em}b"},
        {"cells outside an array", "a &= b \\\\ c &= d",
         "1:3: & outside an array is left out; it parts only the cells of an array\n"
         "1:13: & outside an array is left out; it parts only the cells of an array",
         "a=b\\\\c=d"},
        {"a character code that is none", "a\\symbol{z}b\\symbol{5}c",
         "1:2: \\symbol without its argument\n1:13: \\symbol without its argument", "abc"},
    };
    // The same reading steps as above. Here the unknown names are paired with their reasons
    // instead of their positions.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString text = QString::fromUtf8(c.latex);
        EqModel eq(builtInStyle());
        const LaTeXReadResult r = ReadLaTeXInto(text, &eq, readContext());
        EXPECT_TRUE(r.ok);
        // Each unknown entry needs a reason, or its report line would lack its explanation.
        EXPECT_EQ(r.unknown.size(), r.unknownReasons.size());
        EXPECT_EQ(joined(LaTeXReadReport(r, text)).toStdString(), c.report);
        // The model is written back with the LaTeXNoDelimiters option, and the expected texts hold
        // no dollar signs.
        QString written = EquationToLaTeX(eq, writeContext(LaTeXNoDelimiters));
        // Only line breaks and tabs are removed, and trimmed() drops only outer white space. Inner
        // spaces stay part of the expected text, as in "\\left. /x \\right. \\backslash".
        written.remove(QLatin1Char('\n'));
        written.remove(QLatin1Char('\t'));
        EXPECT_EQ(written.trimmed().toStdString(), c.written);
    }
}

// Every text of the report stands in the language files in both languages:
// the English as the reader has it built in (a report without the files
// reads the same), the Chinese with the same arguments in it.
TEST(ReadReportTest, EveryReportTextHasBothLanguages) {
    // The placeholders are distinct, so counting each one separately catches a translation that
    // drops, repeats or swaps an argument.
    const QStringList args = {QStringLiteral("<A>"), QStringLiteral("<B>"), QStringLiteral("<C>")};
    // Report items are numbered from 1 to kLaTeXReportItemCount, and every number must have its
    // text.
    for (int n = 1; n <= kLaTeXReportItemCount; ++n) {
        SCOPED_TRACE(n);
        const LaTeXReportText text{LaTeXReportItem(n), args};
        const QString english = LaTeXReportEnglish(text);
        ASSERT_FALSE(english.isEmpty());
        // Asking for "en" must give exactly the built-in English. A report therefore reads the
        // same whether or not the language files supply English.
        EXPECT_EQ(LaTeXReportIn(QStringLiteral("en"), text).toStdString(), english.toStdString());
        const QString chinese = LaTeXReportIn(QStringLiteral("cn"), text);
        // A Chinese text equal to the English would mean the entry is not translated.
        EXPECT_NE(chinese, english);
        // Each placeholder must stand in the Chinese as many times as in the English.
        for (const QString& arg : args) EXPECT_EQ(chinese.count(arg), english.count(arg)) << arg.toStdString();
    }
    // A default text with no item has no English.
    EXPECT_TRUE(LaTeXReportEnglish({}).isEmpty());
}

// The report in Chinese: the same lines, each in the language, the places
// and the names as they stand in the text.
TEST(ReadReportTest, LaTeXReportInChinese) {
    const struct {
        const char* latex;
        const char16_t* report;
    } cases[] = {
        {"\\left( x", u"1:1：\\left 缺少对应的 \\right"},
        {"a+\\foo b", u"1:3：未知命令 \\foo"},
        {"x \\begin{zork} a \\end{zork}", u"1:3：未知环境 {zork}"},
        {"\\large x", u"1:1：\\large：它设置的字号未保留"},
        {"\\mathbfcal{a}", u"1:12：\\mathbfcal：a 在此没有这种字形；按斜体保留"},
        {"\\begin{array}{p{2cm}} a \\end{array}", u"1:15：列格式中的 p{2cm}：列宽未保留，该列左对齐"},
        {"$$", u"1:1：文本中没有公式"},
        {"$\\right)$ and $x$", u"1:2：\\right 缺少对应的 \\left"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.latex);
        const QString text = QString::fromUtf8(c.latex);
        EqModel eq(builtInStyle());
        const LaTeXReadResult r = ReadLaTeXInto(text, &eq, readContext());
        // The Chinese lines keep the line:column places and the names from the text, and use a
        // full-width colon. The places match the English report of the same input: "$\\right)$ and
        // $x$" still points at 1:2.
        EXPECT_EQ(joined(LaTeXReadReport(r, text, QStringLiteral("cn"))).toStdString(),
                  QString::fromUtf16(c.report).toStdString());
        // The result keeps the English of each line as well.
        for (const LaTeXReadProblem& p : r.problems) EXPECT_EQ(p.message, LaTeXReportEnglish(p.text));
    }
}

// Each call uses a new reader. The length comes from strlen, so the empty case passes 0 bytes.
MathMLReadResult readMathML(const char* text) {
    MathMLReader reader;
    return ReadMathML(reader, text, std::strlen(text), builtInStyle());
}

// The same check as for the LaTeX items, over the MathML report items, with two placeholders.
TEST(ReadReportTest, EveryMathMLReportTextHasBothLanguages) {
    const QStringList args = {QStringLiteral("<A>"), QStringLiteral("<B>")};
    for (int n = 1; n <= kMathMLReportItemCount; ++n) {
        SCOPED_TRACE(n);
        const MathMLReportText text{MathMLReportItem(n), args};
        const QString english = MathMLReportEnglish(text);
        ASSERT_FALSE(english.isEmpty());
        EXPECT_EQ(MathMLReportIn(QStringLiteral("en"), text).toStdString(), english.toStdString());
        const QString chinese = MathMLReportIn(QStringLiteral("cn"), text);
        EXPECT_NE(chinese, english);
        for (const QString& arg : args) EXPECT_EQ(chinese.count(arg), english.count(arg)) << arg.toStdString();
    }
}

// Places here are byte offsets in the input. Whole-text failures, such as no math element or an
// empty text, become a single sentence with no place.
TEST(ReadReportTest, MathMLReportInChinese) {
    const struct {
        const char* mathml;
        const char16_t* report;
    } cases[] = {
        {"<math><mi>x</mi><ms>abc</ms></math>", u"第 16 字节：未知元素 <ms>，按其内容读入"},
        {"<p>x</p>", u"文本中没有 MathML 的“math”元素。"},
        {"", u"文本为空。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mathml);
        const MathMLReadResult r = readMathML(c.mathml);
        EXPECT_EQ(joined(MathMLReadReport(r, QStringLiteral("cn"))).toStdString(),
                  QString::fromUtf16(c.report).toStdString());
        // Asking for "en" gives the same lines as asking for no language at all.
        EXPECT_EQ(joined(MathMLReadReport(r, QStringLiteral("en"))), joined(MathMLReadReport(r)));
    }
}

// Byte offsets count from 0 and point at the '<' of the tag. In
// "<math><mi>x</mi><ms>abc</ms></math>", "<math>" fills bytes 0 to 5, "<mi>x</mi>" fills 6 to 15,
// so <ms> starts at 16. In the numbered-row case, byte 26 is the first <mtd> after the 8-byte
// <mtable> and the 12-byte <mlabeledtr>. In other words, it is the label cell that was left out.
TEST(ReadReportTest, MathMLReportNamesEachProblemWhereItStands) {
    const struct {
        const char* what;
        const char* mathml;
        bool ok;
        const char* report;
    } cases[] = {
        {"clean", "<math><mrow><mi>x</mi><mo>+</mo><mn>1</mn></mrow></math>", true, ""},
        {"rows and styles are no loss", "<math><mstyle><mpadded><mi>x</mi></mpadded></mstyle></math>", true, ""},
        {"unknown element", "<math><mi>x</mi><ms>abc</ms></math>", true,
         "byte 16: unknown element <ms>, read as its content"},
        {"each unknown name once", "<math><zork><mi>x</mi></zork><zork/></math>", true,
         "byte 6: unknown element <zork>, read as its content"},
        {"numbered row",
         "<math><mtable><mlabeledtr><mtd><mtext>(1)</mtext></mtd><mtd><mi>x</mi></mtd>"
         "</mlabeledtr></mtable></math>",
         true, "byte 26: the label of a numbered row <mlabeledtr> was left out"},
        {"not XML", "<math><mi>x</math>", false,
         "The text is not well-formed XML (Start-end tags mismatch at byte 13)."},
        {"no math", "<p>x</p>", false, "The text holds no MathML \"math\" element."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const MathMLReadResult r = readMathML(c.mathml);
        EXPECT_EQ(r.ok, c.ok);
        // Rows, styles and padding that change nothing in the model produce no report line. Only
        // content that is lost or read differently does.
        EXPECT_EQ(joined(MathMLReadReport(r)).toStdString(), c.report);
    }
}

}  // namespace
}  // namespace toliva::test
