// Environments, two-part forms ("\over", "\genfrac") and array formats in
// the LaTeX reader and writer: the tree read, the text written back, and
// that reading the written text gives the same tree again.
#include "LaTeXReaderTestSupport.h"
#include "LineBreakSpacingRows.h"

#include "../sheet/SheetTestSupport.h"
#include "TeXTestContext.h"
#include "model/draw/EqOutput.h"
#include "model/layout/RenderContext.h"
#include "platform/MessageSink.h"
#include "platform/gdiplus/Graphics.h"
#include "tex/LaTeX.h"

#include <gtest/gtest.h>

namespace toliva::test {
namespace {

// One case for expectTrees: name labels a failure, latex is read into a fresh model, and tree is
// the expected readerTree text. Each expected tree ends with a line feed because expectTrees
// appends one before comparing.
struct TreeCase {
    const char* name;
    const char16_t* latex;
    const char16_t* tree;  // readerTree of what is read
};

// One case for WritesTheForms. written is compared with the whole untrimmed writer output, so its
// line feeds, tabs and any trailing blank (as after "\\right) ") must match exactly.
struct WrittenCase {
    const char* name;
    const char16_t* latex;
    const char16_t* written;  // the tree read, written back without delimiters
};

// Gives each test its own read context and a recording message sink installed for the test's
// lifetime. m_sink is declared before m_guard, so the guard is built after the sink whose address
// it takes and is destroyed before it; swapping the two declarations would leave the guard
// pointing at an unbuilt sink.
class LaTeXEnvironmentsTest : public ::testing::Test {
protected:
    // Built once per test from readContext() and passed to every read of that test, including the
    // ReadLaTeXInto calls further down.
    const TeXReadContext m_context = readContext();
    RecordingMessageSink m_sink;
    // Routes messages to m_sink while the fixture lives; expectTrees later requires that nothing
    // was shown.
    ScopedMessageSink m_guard{&m_sink};

    // Reads latex into eq and tells what the reader reported.
    LaTeXReadResult read(const QString& latex, EqModel* eq) {
        // ReadLaTeXDocument's return value is dropped; callers judge the outcome from the fields
        // of the result instead (error, unknown, problems, message).
        LaTeXReadResult r;
        ReadLaTeXDocument(latex, eq, m_context, &r);
        return r;
    }

    // For each case, reads into a fresh model in the built-in style and expects no error, no
    // unknown names and exactly the given tree. After all the cases, it also expects that no
    // message was shown.
    void expectTrees(std::initializer_list<TreeCase> cases) {
        for (const TreeCase& c : cases) {
            EqModel eq(builtInStyle());
            const LaTeXReadResult r = read(QString::fromUtf16(c.latex), &eq);
            EXPECT_FALSE(r.error) << c.name << ": " << r.message.toStdString();
            // Joining the unknown names with blanks makes a failure list them all; any name at all
            // fails the case.
            EXPECT_EQ(r.unknown.join(QLatin1Char(' ')), QString()) << c.name;
            // readerTree ends without a line feed while the expected trees end with one, hence the
            // appended '\n'.
            EXPECT_EQ((readerTree(eq) + QLatin1Char('\n')).toStdString(), QString::fromUtf16(c.tree).toStdString())
                << c.name;
        }
        // Checked once after the loop, so a shown message fails the test without naming the case
        // that caused it.
        EXPECT_TRUE(m_sink.shown.empty());
    }
};

// In the expected trees, a row of aligned pairs becomes one Matrix cell per pair, and each
// relation that follows an '&' carries "align". With one row of two pairs the payload is "01 02";
// with two such rows it is "02 02". A missing second part shows up as a ChainHead marked align.
TEST_F(LaTeXEnvironmentsTest, AlignedRowsKeepTheirPairsAndForm) {
    // The last two cases check that gather and multline* give a MatrixColumn with ch=0000, while
    // aligned, flalign and alignedat with one pair give ch=0003.
    expectTrees({
        {"two pairs in a row: one cell per pair, each marked where its second part starts",
         uR"(\begin{aligned} a &= 1 & b &= 2 \end{aligned})",
         u"line 0\n"
         u"  type=Matrix ch=0003 payload=01 02\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"      type=OperatorEquals ch=0000 align\n"
         u"      type=CharUpright ch=0031 '1'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0062 'b'\n"
         u"      type=OperatorEquals ch=0000 align\n"
         u"      type=CharUpright ch=0032 '2'\n"},
        {"a row with fewer pairs gets empty cells", uR"(\begin{aligned} a &= 1 & b &= 2 \\ c &= 3 \end{aligned})",
         u"line 0\n"
         u"  type=Matrix ch=0003 payload=02 02\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"      type=OperatorEquals ch=0000 align\n"
         u"      type=CharUpright ch=0031 '1'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0062 'b'\n"
         u"      type=OperatorEquals ch=0000 align\n"
         u"      type=CharUpright ch=0032 '2'\n"
         u"    arg 2\n"
         u"      type=CharItalic ch=0063 'c'\n"
         u"      type=OperatorEquals ch=0000 align\n"
         u"      type=CharUpright ch=0033 '3'\n"
         u"    arg 3\n"
         u"      type=ChainHead ch=0000 align\n"},
        {"a pair without its second part ends at the point", uR"(\begin{aligned} a &= 1 & bb \end{aligned})",
         u"line 0\n"
         u"  type=Matrix ch=0003 payload=01 02\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"      type=OperatorEquals ch=0000 align\n"
         u"      type=CharUpright ch=0031 '1'\n"
         u"    arg 1\n"
         u"      type=ChainHead ch=0000 align\n"
         u"      type=CharItalic ch=0062 'b'\n"
         u"      type=CharItalic ch=0062 'b'\n"},
        {"alignat: the column count is no content", uR"(\begin{alignat}{2} x &= 1 & y &= 2 \\ z &= 3 \end{alignat})",
         u"line 0\n"
         u"  type=Matrix ch=0003 payload=02 02\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0078 'x'\n"
         u"      type=OperatorEquals ch=0000 align\n"
         u"      type=CharUpright ch=0031 '1'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0079 'y'\n"
         u"      type=OperatorEquals ch=0000 align\n"
         u"      type=CharUpright ch=0032 '2'\n"
         u"    arg 2\n"
         u"      type=CharItalic ch=007A 'z'\n"
         u"      type=OperatorEquals ch=0000 align\n"
         u"      type=CharUpright ch=0033 '3'\n"
         u"    arg 3\n"
         u"      type=ChainHead ch=0000 align\n"},
        {"alignedat with one pair: the aligned column", uR"(\begin{alignedat}{1} a &= b \\ c &= d \end{alignedat})",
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
        {"xalignat*", uR"(\begin{xalignat*}{2} a &= b & c &= d \end{xalignat*})",
         u"line 0\n"
         u"  type=Matrix ch=0003 payload=01 02\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"      type=OperatorEquals ch=0000 align\n"
         u"      type=CharItalic ch=0062 'b'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0063 'c'\n"
         u"      type=OperatorEquals ch=0000 align\n"
         u"      type=CharItalic ch=0064 'd'\n"},
        {"flalign is aligned", uR"(\begin{flalign} a &= b \\ c &= d \end{flalign})",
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
        {"gather: centred lines", uR"(\begin{gather} a \\ b+c \end{gather})",
         u"line 0\n"
         u"  type=MatrixColumn ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0062 'b'\n"
         u"      type=OperatorPlus ch=0000\n"
         u"      type=CharItalic ch=0063 'c'\n"},
        {"multline*: centred lines", uR"(\begin{multline*} a \\ b \end{multline*})",
         u"line 0\n"
         u"  type=MatrixColumn ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0062 'b'\n"},
    });
}

// Drawn, the pairs of a row stand apart, and the relations of a column
// line up.
TEST_F(LaTeXEnvironmentsTest, AlignedPairsAreDrawnApartAndAligned) {
    // Two rows whose first pairs differ in width ("a = 1" against "cc = 33"), so aligning the
    // relations takes real shifting rather than happening by chance.
    EqModel eq(builtInStyle());
    read(QStringLiteral(R"(\begin{aligned} a &= 1 & b &= 2 \\ cc &= 33 & d &= 4 \end{aligned})"), &eq);
    // Built once from the data folder and shared by every run of this test, since it is static.
    static const RenderContext context = RenderContext::FromDataFolder();
    // Drawing goes into a recording rather than a device; the test only reads the element rects
    // that the layout fills in while drawing.
    gp::RecordingGraphics g;
    constexpr float scale = 2.0f;
    DrawEquationPicture(context, g, &eq, scale);
    // Thresholds below scale with the drawn font size. With a font size of 12 and scale 2, S is
    // 24: the gap between pairs must then be at least 12 and the relations must line up within
    // 0.24.
    const float S = eq.settings.fontSize * scale;

    // lines[0] is the line's head, so its next is the first element, which here is the matrix. Its
    // four children are the cells in row order: row 0 pair 0, row 0 pair 1, row 1 pair 0, row 1
    // pair 1.
    const EqElement* m = eq.lines[0]->next;
    ASSERT_TRUE(m && m->children.size() == 4);
    // Follows next links to the end of a chain and returns the last element, or the head itself
    // when the chain is empty.
    auto last = [](const EqElement* head) {
        while (head->next) head = head->next;
        return head;
    };
    // Finds the first element of type 1049, the type the compact trees in this file print for '='
    // (as in "a[1049]b"). Returns null when a chain has none, which the ASSERT below catches.
    auto relation = [](const EqElement* head) {
        while (head && head->type != 1049) head = head->next;
        return head;
    };
    // Cells 0 and 2 are the first pairs of the two rows, and row + 1 is the second pair of the
    // same row.
    for (size_t row : {0u, 2u}) {
        const EqElement* endOfFirst = last(m->children[row]);
        // A child is a chain head, so its next is the first drawn element of the second pair.
        const EqElement* startOfSecond = m->children[row + 1]->next;
        // The gap is the left edge of the second pair minus the right edge of the last element of
        // the first pair.
        EXPECT_GE(startOfSecond->rect.x - (endOfFirst->rect.x + endOfFirst->rect.width), 0.5f * S) << row;
    }
    // Cell column and cell column + 2 are the same pair position in rows 0 and 1; their '=' signs
    // should share an x position.
    for (size_t column : {0u, 1u}) {
        const EqElement* top = relation(m->children[column]);
        const EqElement* bottom = relation(m->children[column + 2]);
        ASSERT_TRUE(top && bottom);
        EXPECT_NEAR(top->rect.x, bottom->rect.x, 0.01f * S) << column;
    }
}

// The two-part forms take everything before and after them in their group. Where they carry
// delimiters they become a bracket around a Fraction (with a rule) or a MatrixColumn (without
// one). \genfrac with text style 1 gives SmallFraction, and a line break or a cell's end closes
// the parts.
TEST_F(LaTeXEnvironmentsTest, TwoPartFormsReadAsFractionsAndStacks) {
    expectTrees({
        {"\\choose: a stack in round brackets", uR"({n \choose k})",
         u"line 0\n"
         u"  type=BracketRound ch=0000\n"
         u"    arg 0\n"
         u"      type=MatrixColumn ch=0000\n"
         u"        arg 0\n"
         u"          type=CharItalic ch=006E 'n'\n"
         u"        arg 1\n"
         u"          type=CharItalic ch=006B 'k'\n"},
        {"\\over: a fraction of everything before and after", uR"({1\over n^2})",
         u"line 0\n"
         u"  type=Fraction ch=0000\n"
         u"    arg 0\n"
         u"      type=CharUpright ch=0031 '1'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=006E 'n'\n"
         u"      type=Superscript ch=0000\n"
         u"        arg 0\n"
         u"          type=CharUpright ch=0032 '2'\n"},
        {"\\atop: a stack", uR"(a \atop b)",
         u"line 0\n"
         u"  type=MatrixColumn ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0062 'b'\n"},
        {"\\brace and \\brack", uR"({n \brace k}{n\brack k})",
         u"line 0\n"
         u"  type=BracketCurly ch=0000\n"
         u"    arg 0\n"
         u"      type=MatrixColumn ch=0000\n"
         u"        arg 0\n"
         u"          type=CharItalic ch=006E 'n'\n"
         u"        arg 1\n"
         u"          type=CharItalic ch=006B 'k'\n"
         u"  type=BracketSquare ch=0000\n"
         u"    arg 0\n"
         u"      type=MatrixColumn ch=0000\n"
         u"        arg 0\n"
         u"          type=CharItalic ch=006E 'n'\n"
         u"        arg 1\n"
         u"          type=CharItalic ch=006B 'k'\n"},
        {"\\above with a rule: a fraction", uR"(a \above 2pt b)",
         u"line 0\n"
         u"  type=Fraction ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0062 'b'\n"},
        {"\\above without a rule: a stack", uR"(a \above{0pt} b)",
         u"line 0\n"
         u"  type=MatrixColumn ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0062 'b'\n"},
        {"\\overwithdelims", uR"(a \overwithdelims [ ] b)",
         u"line 0\n"
         u"  type=BracketSquare ch=0000\n"
         u"    arg 0\n"
         u"      type=Fraction ch=0000\n"
         u"        arg 0\n"
         u"          type=CharItalic ch=0061 'a'\n"
         u"        arg 1\n"
         u"          type=CharItalic ch=0062 'b'\n"},
        {"\\atopwithdelims with delimiter names", uR"(a \atopwithdelims \lbrace \rbrace b)",
         u"line 0\n"
         u"  type=BracketCurly ch=0000\n"
         u"    arg 0\n"
         u"      type=MatrixColumn ch=0000\n"
         u"        arg 0\n"
         u"          type=CharItalic ch=0061 'a'\n"
         u"        arg 1\n"
         u"          type=CharItalic ch=0062 'b'\n"},
        {"\\genfrac without a rule", uR"(\genfrac{(}{)}{0pt}{}{a}{b})",
         u"line 0\n"
         u"  type=BracketRound ch=0000\n"
         u"    arg 0\n"
         u"      type=MatrixColumn ch=0000\n"
         u"        arg 0\n"
         u"          type=CharItalic ch=0061 'a'\n"
         u"        arg 1\n"
         u"          type=CharItalic ch=0062 'b'\n"},
        {"\\genfrac in text size", uR"(\genfrac{}{}{}{1}{a}{b})",
         u"line 0\n"
         u"  type=SmallFraction ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0062 'b'\n"},
        {"\\genfrac with one delimiter and bare parts", uR"(\genfrac{[}{}{1pt}{}ab)",
         u"line 0\n"
         u"  type=354 ch=0000\n"
         u"    arg 0\n"
         u"      type=Fraction ch=0000\n"
         u"        arg 0\n"
         u"          type=CharItalic ch=0061 'a'\n"
         u"        arg 1\n"
         u"          type=CharItalic ch=0062 'b'\n"},
        {"inside a cell", uR"(\begin{matrix} a \over b & c \end{matrix})",
         u"line 0\n"
         u"  type=MatrixRow ch=0000\n"
         u"    arg 0\n"
         u"      type=Fraction ch=0000\n"
         u"        arg 0\n"
         u"          type=CharItalic ch=0061 'a'\n"
         u"        arg 1\n"
         u"          type=CharItalic ch=0062 'b'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0063 'c'\n"},
        {"a line break ends the parts", uR"(a \over b \\ c)",
         u"line 0\n"
         u"  type=Fraction ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0062 'b'\n"
         u"line 1\n"
         u"  type=CharItalic ch=0063 'c'\n"},
        {"\\substack: stacked lines under a sum", uR"(\sum_{\substack{i<n\\j<m}} x)",
         u"line 0\n"
         u"  type=SumLower ch=0000\n"
         u"    arg 0\n"
         u"      type=MatrixColumn ch=0000\n"
         u"        arg 0\n"
         u"          type=CharItalic ch=0069 'i'\n"
         u"          type=OperatorLess ch=0000\n"
         u"          type=CharItalic ch=006E 'n'\n"
         u"        arg 1\n"
         u"          type=CharItalic ch=006A 'j'\n"
         u"          type=OperatorLess ch=0000\n"
         u"          type=CharItalic ch=006D 'm'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0078 'x'\n"},
    });
}

// @{} and !{} in a column format add no cells. The outer rules of |c|c| leave only the inner rule
// in the Matrix payload, and a lone left rule leaves no rule at all.
TEST_F(LaTeXEnvironmentsTest, ColumnFormatsAreNoContent) {
    expectTrees({
        {"@{} and !{} insert nothing", uR"(\begin{array}{@{}c@{\;}c!{:}c@{}} a & b & c \end{array})",
         u"line 0\n"
         u"  type=MatrixRow ch=0000\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0062 'b'\n"
         u"    arg 2\n"
         u"      type=CharItalic ch=0063 'c'\n"},
        {"an inner rule and outer rules: the outer ones are no bars around the matrix",
         uR"(\begin{array}{|c|c|} a & b \\ c & d \end{array})",
         u"line 0\n"
         u"  type=Matrix ch=0000 payload=02 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0062 'b'\n"
         u"    arg 2\n"
         u"      type=CharItalic ch=0063 'c'\n"
         u"    arg 3\n"
         u"      type=CharItalic ch=0064 'd'\n"},
        {"a rule on the left only: no bar", uR"(\begin{array}{|l} a \\ b \end{array})",
         u"line 0\n"
         u"  type=MatrixColumn ch=0001\n"
         u"    arg 0\n"
         u"      type=CharItalic ch=0061 'a'\n"
         u"    arg 1\n"
         u"      type=CharItalic ch=0062 'b'\n"},
    });
}

// rcases puts the brace on the right, and the starred matrix forms keep their brackets. The cases
// show the optional [r] and [l] alignments giving Matrix ch=0002 and MatrixColumn ch=0001.
TEST_F(LaTeXEnvironmentsTest, BracketEnvironmentsKeepTheirBrackets) {
    expectTrees({
        {"rcases: the brace on the right", uR"(\begin{rcases} a & x>0 \\ b & x<0 \end{rcases})",
         u"line 0\n"
         u"  type=BracketRightCurly ch=0000\n"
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
        {"pmatrix* with an alignment", uR"(\begin{pmatrix*}[r] -1 & 2 \\ 3 & -4 \end{pmatrix*})",
         u"line 0\n"
         u"  type=BracketRound ch=0000\n"
         u"    arg 0\n"
         u"      type=Matrix ch=0002 payload=02 02\n"
         u"        arg 0\n"
         u"          type=OperatorMinus ch=0000\n"
         u"          type=CharUpright ch=0031 '1'\n"
         u"        arg 1\n"
         u"          type=CharUpright ch=0032 '2'\n"
         u"        arg 2\n"
         u"          type=CharUpright ch=0033 '3'\n"
         u"        arg 3\n"
         u"          type=OperatorMinus ch=0000\n"
         u"          type=CharUpright ch=0034 '4'\n"},
        {"bmatrix* with one column", uR"(\begin{bmatrix*}[l] a \\ bb \end{bmatrix*})",
         u"line 0\n"
         u"  type=BracketSquare ch=0000\n"
         u"    arg 0\n"
         u"      type=MatrixColumn ch=0001\n"
         u"        arg 0\n"
         u"          type=CharItalic ch=0061 'a'\n"
         u"        arg 1\n"
         u"          type=CharItalic ch=0062 'b'\n"
         u"          type=CharItalic ch=0062 'b'\n"},
    });
}

// The expected texts show the writer's layout: a line feed after \begin, a tab before each cell
// and "\\\\" after each row. A row with fewer pairs is padded with an empty pair ("\t&"), and
// bracket forms end with a blank after \right.
TEST_F(LaTeXEnvironmentsTest, WritesTheForms) {
    const WrittenCase cases[] = {
        {"aligned pairs: each pair as two cells, a lone point as an empty pair",
         uR"(\begin{aligned} a &= 1 & b &= 2 \\ c &= 3 \end{aligned})",
         u"\\begin{aligned}\n\ta&=1&\tb&=2\\\\\n\tc&=3&\t&\\\\\n\\end{aligned}"},
        {"outer rules are no bars", uR"(\begin{array}{|c|c|} a & b \end{array})",
         u"\\begin{array}{c|c}\n\ta&\tb\\\\\n\\end{array}"},
        {"binomial", uR"(\binom{n}{k})", u"\\left( \\begin{array}{c}\n\tn\\\\\n\tk\\\\\n\\end{array} \\right) "},
        {"rcases", uR"(\begin{rcases} a & b \\ c & d \end{rcases})",
         u"\\left. \\begin{array}{ll}\n\ta&\tb\\\\\n\tc&\td\\\\\n\\end{array} \\right\\} "},
    };
    // Only the written text is compared here; read errors and reports are not checked.
    for (const WrittenCase& c : cases) {
        EqModel eq(builtInStyle());
        read(QString::fromUtf16(c.latex), &eq);
        EXPECT_EQ(EquationToLaTeX(eq, writeContext(LaTeXNoDelimiters)).toStdString(),
                  QString::fromUtf16(c.written).toStdString())
            << c.name;
    }
}

// What the writer writes reads back as the tree it was written from.
TEST_F(LaTeXEnvironmentsTest, WrittenFormsReadBackToTheSameTree) {
    // Each text is read, written and read again, and the second tree must equal the first. This
    // covers bracket matrices written as arrays, padded aligned rows, outer rules, two-part forms
    // and \substack.
    const char16_t* const cases[] = {
        uR"(\binom{n}{k})",
        uR"(\begin{pmatrix} a & b \\ c & d \end{pmatrix})",
        uR"(\begin{bmatrix} a & b \end{bmatrix})",
        uR"(\begin{pmatrix} a \\ b \end{pmatrix})",
        uR"(\begin{Bmatrix} a & b \\ c & d \end{Bmatrix})",
        uR"(\begin{vmatrix} a & b \\ c & d \end{vmatrix})",
        uR"(\begin{Vmatrix} a & b \\ c & d \end{Vmatrix})",
        uR"(\begin{aligned} a &= 1 & b &= 2 \\ c &= 3 \end{aligned})",
        uR"(\begin{aligned} a &= 1 & bb \end{aligned})",
        uR"(\begin{rcases} a & x>0 \\ b & x<0 \end{rcases})",
        uR"(\begin{pmatrix*}[r] -1 & 2 \\ 3 & -4 \end{pmatrix*})",
        uR"(\begin{array}{|c|c|} a & b \\ c & d \end{array})",
        uR"(\begin{array}{|l} a \\ b \end{array})",
        uR"({n \choose k} + {a \atop b} + \genfrac{[}{]}{0pt}{}{a}{b})",
        uR"(\sum_{\substack{i<n\\j<m}} x)",
    };
    // The text is kept so that a failure can show both the source and what the writer made of it.
    for (const char16_t* latex : cases) {
        const QString text = QString::fromUtf16(latex);
        EqModel first(builtInStyle());
        read(text, &first);
        const QString written = EquationToLaTeX(first, writeContext(LaTeXNoDelimiters));
        EqModel second(builtInStyle());
        // Only the second read is checked for an error; the first read's result is not kept.
        const LaTeXReadResult r = read(written, &second);
        EXPECT_FALSE(r.error) << text.toStdString();
        EXPECT_EQ(readerTree(second).toStdString(), readerTree(first).toStdString())
            << text.toStdString() << "\nwritten: " << written.toStdString();
    }
}

// Rows that begin with a bracket, the starred line break, rules outside a
// matrix and further middle bars: what each reads to (lines joined by "/",
// structures as "[type:chain|chain]"), what is written back (without line
// feeds and tabs) and what the report says. Nothing is lost without a word.
TEST_F(LaTeXEnvironmentsTest, RowsStarsRulesAndMiddleBarsKeepWhatWasWritten) {
    // read is the compact equationText form: lines joined by "/", structures as
    // "[type:chain|chain]". report lists the English report lines, each as line:column followed by
    // the message.
    struct Case {
        const char* name;
        const char16_t* latex;
        const char* read;
        const char16_t* written;
        const char* report;  // its lines joined by newlines
    };
    // Report positions count columns from 1. In "\begin{pmatrix} a \\[abc] \end{pmatrix}",
    // \begin{pmatrix} takes columns 1 to 15, "\\" sits at 19 and 20, and the '[' at 21 gives
    // "1:21".
    const Case cases[] = {
        {"a row of aligned that begins with a bracket is a row",
         uR"(\begin{aligned} [x, p] &= i \\ [L_x, L_y] &= i L_z \end{aligned})",
         "[370:[x,p][1049]i|[L[174:x],L[174:y]][1049]iL[174:z]]",
         u"\\begin{aligned}[x,p]&=i\\\\{[}L_x,L_y]&=iL_z\\\\\\end{aligned}", ""},
        {"cases: [0,1] begins the second row", uR"(\begin{cases} 1 & x>0 \\ [0,1] & x=0 \end{cases})",
         "[355:[371:1|x[1061]0|[0,1]|x[1049]0]]", u"\\begin{cases}1&x>0\\\\{[}0,1]&x=0\\\\\\end{cases}", ""},
        {"pmatrix: [b] is the second row", uR"(\begin{pmatrix} a \\ [b] \end{pmatrix})", "[337:[370:a|[b]]]",
         u"\\left( \\begin{array}{c}a\\\\{[}b]\\\\\\end{array} \\right) ", ""},
        {"at the top level: a second line that begins with a bracket", uR"(a \\ [b])", "a/[b]", u"a\\\\[b]", ""},
        {"a line feed is a blank too", u"\\begin{pmatrix} a \\\\\n[b] \\end{pmatrix}", "[337:[370:a|[b]]]",
         u"\\left( \\begin{array}{c}a\\\\{[}b]\\\\\\end{array} \\right) ", ""},
        {"directly after the line break a length is its spacing",
         uR"(\begin{aligned} a &= b \\[2pt] c &= d \\[-1.5ex] e &= f \\[0.5\jot] g &= h \end{aligned})",
         "[370:a[1049]b|c[1049]d|e[1049]f|g[1049]h]",
         u"\\begin{aligned}a&=b\\\\c&=d\\\\e&=f\\\\g&=h\\\\\\end{aligned}", ""},
        {"directly after the line break a bracket without a length is content, and reported",
         uR"(\begin{pmatrix} a \\[abc] \end{pmatrix})", "[337:[370:a|[abc]]]",
         u"\\left( \\begin{array}{c}a\\\\{[}abc]\\\\\\end{array} \\right) ",
         "1:21: [abc] after \\\\ holds no length; it is kept as content"},
        {"the starred line break is a line break", uR"(\begin{aligned} a &= b \\* c &= d \end{aligned})",
         "[370:a[1049]b|c[1049]d]", u"\\begin{aligned}a&=b\\\\c&=d\\\\\\end{aligned}", ""},
        {"the starred line break with its spacing", uR"(\begin{aligned} a &= b \\*[2pt] c &= d \end{aligned})",
         "[370:a[1049]b|c[1049]d]", u"\\begin{aligned}a&=b\\\\c&=d\\\\\\end{aligned}", ""},
        {"a star after a blank is content", uR"(\begin{aligned} a &= b \\ *c &= d \end{aligned})",
         "[370:a[1049]b|*c[1049]d]", u"\\begin{aligned}a&=b\\\\*c&=d\\\\\\end{aligned}", ""},
        {"a frame: its rules are not bars", u"\\begin{array}{|c|}\\hline a\\\\\\hline\\end{array}", "a", u"a",
         "1:15: | in the column format: a rule outside the columns is not kept; rules stand only between columns\n"
         "1:17: | in the column format: a rule outside the columns is not kept; rules stand only between columns\n"
         "1:19: \\hline above the first row is not kept; rules stand only between rows\n"
         "1:29: \\hline below the last row is not kept; rules stand only between rows"},
        {"one column with rules above and below", u"\\begin{array}{c}\\hline a\\\\\\hline\\end{array}", "a", u"a",
         "1:17: \\hline above the first row is not kept; rules stand only between rows\n"
         "1:27: \\hline below the last row is not kept; rules stand only between rows"},
        {"dashed outer rules", u"\\begin{array}{:c:}\\hline a\\\\\\hline\\end{array}", "a", u"a",
         "1:15: : in the column format: a rule outside the columns is not kept; rules stand only between columns\n"
         "1:17: : in the column format: a rule outside the columns is not kept; rules stand only between columns\n"
         "1:19: \\hline above the first row is not kept; rules stand only between rows\n"
         "1:29: \\hline below the last row is not kept; rules stand only between rows"},
        {"a table ruled all round keeps the rules between its cells",
         uR"(\begin{array}{|c|c|}\hline a & b \\ \hline c & d \\ \hline\end{array})", "[371:a|b|c|d]",
         u"\\begin{array}{c|c}a&b\\\\\\hlinec&d\\\\\\end{array}",
         "1:15: | in the column format: a rule outside the columns is not kept; rules stand only between columns\n"
         "1:19: | in the column format: a rule outside the columns is not kept; rules stand only between columns\n"
         "1:21: \\hline above the first row is not kept; rules stand only between rows\n"
         "1:53: \\hline below the last row is not kept; rules stand only between rows"},
        {"outer rules without row rules", uR"(\begin{array}{|c|c|} a & b \\ c & d \end{array})", "[371:a|b|c|d]",
         u"\\begin{array}{c|c}a&b\\\\c&d\\\\\\end{array}",
         "1:15: | in the column format: a rule outside the columns is not kept; rules stand only between columns\n"
         "1:19: | in the column format: a rule outside the columns is not kept; rules stand only between columns"},
        {"a rule after a column the rows do not reach", uR"(\begin{array}{c|c|c} a & b \end{array})", "[369:a|b]",
         u"\\begin{array}{c|c}a&b\\\\\\end{array}",
         "1:18: | in the column format: a rule outside the columns is not kept; rules stand only between columns"},
        {"a further middle bar", uR"(\left(x\middle|y\,\middle|\,z\right))", "[336:x|y[98]|[98]z]",
         u"\\left( x \\middle| y\\,|\\,z \\right) ",
         "1:19: \\middle|: a bracket holds one middle bar; this one is kept as a bar at its own size"},
        {"a rule in a row's first cell stands before the first column",
         uR"(\begin{array}{cc} \vline a & b \end{array})", "[369:a|b]", u"\\begin{matrix}a&b\\\\\\end{matrix}",
         "1:19: \\vline before the first column is not kept; rules stand only between columns"},
        {"so does one in a later row's first cell", uR"(\begin{array}{cc} a & b \\ \vline c & d \end{array})",
         "[371:a|b|c|d]", u"\\begin{matrix}a&b\\\\c&d\\\\\\end{matrix}",
         "1:28: \\vline before the first column is not kept; rules stand only between columns"},
        {"a rule at the start of a later cell in every row is a rule between the columns",
         uR"(\begin{array}{cc} a & \vline b \\ c & \vline d \end{array})", "[371:a|b|c|d]",
         u"\\begin{array}{c|c}a&b\\\\c&d\\\\\\end{array}", ""},
        {"so is one at the end of a cell in every row",
         uR"(\begin{array}{cc} a \vline & b \\ c \vline & d \end{array})", "[371:a|b|c|d]",
         u"\\begin{array}{c|c}a&b\\\\c&d\\\\\\end{array}", ""},
        {"a rule between the columns of one row only runs through all rows",
         uR"(\begin{array}{cc} a & \vline b \\ c & d \end{array})", "[371:a|b|c|d]",
         u"\\begin{array}{c|c}a&b\\\\c&d\\\\\\end{array}",
         "1:23: \\vline stands in some rows only; the rule between these columns runs through all rows"},
        {"a rule after the last column", uR"(\begin{array}{cc} a & b \vline \end{array})", "[369:a|b]",
         u"\\begin{matrix}a&b\\\\\\end{matrix}",
         "1:25: \\vline after the last column is not kept; rules stand only between columns"},
        {"a rule inside a cell", uR"(\begin{array}{cc} a & b \vdashline c \end{array})", "[369:a|bc]",
         u"\\begin{matrix}a&bc\\\\\\end{matrix}",
         "1:25: \\vdashline inside a cell is not kept; rules stand only between columns"},
        {"a doubled rule in the column format", uR"(\begin{array}{c||c} a & b \end{array})", "[369:a|b]",
         u"\\begin{array}{c|c}a&b\\\\\\end{array}",
         "1:16: | beside another rule is not kept; the rules there stand as one"},
        {"a doubled rule between rows", uR"(\begin{array}{cc} a \\ \hline\hline b & c \end{array})", "[371:a||b|c]",
         u"\\begin{array}{cc}a&\\\\\\hlineb&c\\\\\\end{array}",
         "1:30: \\hline beside another rule is not kept; the rules there stand as one"},
        {"a doubled rule in a cell", uR"(\begin{array}{cc} a & \vline\vline b \end{array})", "[369:a|b]",
         u"\\begin{array}{c|c}a&b\\\\\\end{array}",
         "1:29: \\vline beside another rule is not kept; the rules there stand as one"},
        {"rules outside an array", uR"(a \vline b \hline c)", "abc", u"abc",
         "1:3: \\vline outside an array is not kept; rules stand only between the rows and columns of an array\n"
         "1:12: \\hline outside an array is not kept; rules stand only between the rows and columns of an array"},
        {"a middle bar without its bracket", uR"(a \middle| b)", "a|b", u"a|b",
         "1:3: \\middle| outside \\left ... \\right is kept as a bar at its own size"},
        {"a middle bar between braces that do not stretch", uR"(\{x \middle| y\})", "{x|y}", u"\\{x|y\\}",
         "1:5: \\middle| outside \\left ... \\right is kept as a bar at its own size"},
    };
    // Each case checks the tree read, the written text, the report, and that the written text
    // reads back to the same tree with an empty report.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = QString::fromUtf16(c.latex);
        EqModel eq(builtInStyle());
        // ReadLaTeXInto returns the result directly and is used here instead of the fixture's
        // read.
        const LaTeXReadResult r = ReadLaTeXInto(text, &eq, m_context);
        EXPECT_TRUE(r.ok);
        EXPECT_FALSE(r.error) << r.message.toStdString();
        EXPECT_EQ(equationText(eq), c.read);
        // Line feeds and tabs are stripped so that the expected texts can be written on one line.
        // The unstripped text is what gets read again below.
        QString written = EquationToLaTeX(eq, writeContext(LaTeXNoDelimiters));
        written.remove(QLatin1Char('\n'));
        written.remove(QLatin1Char('\t'));
        EXPECT_EQ(written.toStdString(), QString::fromUtf16(c.written).toStdString());
        // The report is asked for in English ("en") so that the expected messages are stable; its
        // lines are joined by line feeds.
        EXPECT_EQ(LaTeXReadReport(r, text, QStringLiteral("en")).join(QLatin1Char('\n')).toStdString(), c.report);
        // What is written back reads to the same tree, without a word.
        EqModel again(builtInStyle());
        // Reads the writer's full output, with its line feeds and tabs, into a fresh model.
        const LaTeXReadResult back =
            ReadLaTeXInto(EquationToLaTeX(eq, writeContext(LaTeXNoDelimiters)), &again, m_context);
        EXPECT_EQ(readerTree(again).toStdString(), readerTree(eq).toStdString());
        // The written form must read without any report: every loss was already reported when the
        // original text was read.
        EXPECT_TRUE(LaTeXReadReport(back, written, QStringLiteral("en")).isEmpty());
    }
}

// An environment the reader does not know reads as its content: the cells
// of a known environment inside it stay its cells, its own '&' go, and its
// name is reported once.
TEST_F(LaTeXEnvironmentsTest, AnUnknownEnvironmentReadsAsItsContent) {
    // For every environment name the reader knows, a 2×2 body is read alone and then inside each
    // of three wrappers the reader reports as unknown. The wrapped read must match the plain read
    // in error, tree and problem count.
    for (const QString& name : LaTeXEnvironmentNames()) {
        // "%1" is used twice, so the same name fills both \begin and \end.
        const QString inner = QStringLiteral("\\begin{%1}a&b\\\\c&d\\end{%1}").arg(name);
        EqModel alone(builtInStyle());
        // The plain read of the known environment is the reference for each wrapped read.
        const LaTeXReadResult plain = read(inner, &alone);
        for (const char* outer : {"equation*", "displaymath", "center"}) {
            const QString wrapped = QStringLiteral("\\begin{%1}%2\\end{%1}").arg(QLatin1String(outer), inner);
            SCOPED_TRACE(wrapped.toStdString());
            EqModel eq(builtInStyle());
            const LaTeXReadResult r = read(wrapped, &eq);
            EXPECT_EQ(r.error, plain.error);
            EXPECT_EQ(readerTree(eq).toStdString(), readerTree(alone).toStdString());
            // The wrapper adds exactly one unknown entry, its name in braces, placed after the
            // inner read's own entries.
            EXPECT_EQ(r.unknown, plain.unknown + QStringList{QStringLiteral("{%1}").arg(QLatin1String(outer))});
            EXPECT_EQ(r.problems.size(), plain.problems.size());
        }
    }
    // Here tree holds the compact equationText form, not readerTree. "ab" shows the unknown
    // environment's own '&' dropped, while "[369:c|d]" keeps a known matrix's cells.
    const TreeCase cases[] = {
        {"its own '&' go", uR"(\begin{equation*} a & b \end{equation*})", u"ab"},
        {"a known one after it keeps its cells",
         uR"(\begin{equation*} a & b \end{equation*} \begin{matrix} c & d \end{matrix})", u"ab[369:c|d]"},
        {"nested in one of its own name", uR"(\begin{foo} a & \begin{foo} b & c \end{foo} & d \end{foo})", u"abcd"},
        {"a known one nested two deep",
         uR"(\begin{foo} \begin{bar} a & \begin{matrix} b & c \end{matrix} \end{bar} \end{foo})", u"a[369:b|c]"},
    };
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EqModel eq(builtInStyle());
        const LaTeXReadResult r = read(QString::fromUtf16(c.latex), &eq);
        EXPECT_FALSE(r.error);
        // equationText gives a std::string, so the expected text is converted to match.
        EXPECT_EQ(equationText(eq), QString::fromUtf16(c.tree).toStdString());
        // These reads must also record no problems, beyond reporting the unknown names.
        EXPECT_TRUE(r.problems.empty());
    }
}

// "\\" followed by a blank and a bracket: array and eqnarray take the
// bracket as the spacing after the row, the others start the next row with
// it, as pdflatex sets them (the pdflatex test compares the pictures).
TEST_F(LaTeXEnvironmentsTest, ALineBreakTakesItsSpacingAfterABlankInArrayAndEqnarrayOnly) {
    // Each row pairs a text that has "\\", a blank and a bracket with a meaning text that spells
    // out how it should be read. The two must read to the same tree, and the first must give an
    // empty report.
    for (const LineBreakSpacingRow& row : kLineBreakSpacingRows) {
        const QString latex = QString::fromUtf16(row.latex);
        SCOPED_TRACE(latex.toStdString());
        EqModel eq(builtInStyle());
        const LaTeXReadResult r = read(latex, &eq);
        EqModel meant(builtInStyle());
        // The meaning is read without checks; it only supplies the expected tree.
        read(QString::fromUtf16(row.meaning), &meant);
        EXPECT_FALSE(r.error);
        EXPECT_EQ(readerTree(eq).toStdString(), readerTree(meant).toStdString());
        EXPECT_EQ(LaTeXReadReport(r, latex, QStringLiteral("en")).join(QLatin1Char('\n')).toStdString(), "");
    }
}

}  // namespace
}  // namespace toliva::test
