// The LaTeX of a copy of several lines: one block that keeps the lines
// apart and aligns them as the equation does, for every delimiter setting,
// and the same block read back as the same lines with the same marks.
#include "TeXTestContext.h"

#include "model/tree/EqBuilder.h"
#include "model/tree/EqDump.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqTypes.h"
#include "tests/common/ModelFixtures.h"
#include "tex/LaTeX.h"

#include <gtest/gtest.h>

#include <string>

namespace toliva {
namespace {

using test::readContext;
using test::writeContext;

// a = b + 1 / cc = x over y / + d / e + f, marked at f / an empty line.
void buildLines(EqModel& eq) {
    EqBuilder b(&eq);
    EqElement* l0 = b.line();
    b.text(l0, u"a", EqTypeCharItalic);
    b.add(l0, EqTypeOperatorEquals);
    b.text(l0, u"b", EqTypeCharItalic);
    b.add(l0, EqTypeOperatorPlus);
    b.text(l0, u"1");
    EqElement* l1 = b.line();
    b.text(l1, u"cc", EqTypeCharItalic);
    b.add(l1, EqTypeOperatorEquals);
    EqElement* fraction = b.add(l1, EqTypeFraction, 2);
    b.text(EqBuilder::arg(fraction, 0), u"x", EqTypeCharItalic);
    b.text(EqBuilder::arg(fraction, 1), u"y", EqTypeCharItalic);
    EqElement* l2 = b.line();
    b.add(l2, EqTypeOperatorPlus);
    b.text(l2, u"d", EqTypeCharItalic);
    EqElement* l3 = b.line();
    b.text(l3, u"e", EqTypeCharItalic);
    b.add(l3, EqTypeOperatorPlus);
    SetAlignMark(b.text(l3, u"f", EqTypeCharItalic));
    b.line();
}

// The lines of the dump: no style, no caret.
std::string linesOf(const EqModel& eq) {
    QString text = DumpEquation(eq);
    text = text.mid(text.indexOf(QLatin1String("\nline 0")));
    const qsizetype caret = text.indexOf(QLatin1String("\ncaret "));
    if (caret >= 0) text.truncate(caret + 1);
    return text.toStdString();
}

struct CopyCase {
    int alignment;   // the equation's line alignment
    int delimiters;  // the delimiter setting
    bool lineFeeds;
    const char* text;
};

const CopyCase kCopies[] = {
    // Aligned at marks: "&" before the mark, else the first relation,
    // else at the start; an empty line is its point alone.
    {3, LaTeXDisplayDollars, false,
     "$$\\begin{aligned}\na&=b+1 \\\\\ncc&=\\frac{x}{y} \\\\\n&+d \\\\\ne+&f \\\\\n&\n\\end{aligned}$$"},
    {3, LaTeXDisplayBracket, false,
     "\\begin{align*}\na&=b+1 \\\\\ncc&=\\frac{x}{y} \\\\\n&+d \\\\\ne+&f \\\\\n&\n\\end{align*}"},
    {3, LaTeXDisplayBracket, true,
     "\\begin{align*}\na&=b+1 \\\\\ncc&=\\frac{x}{y} \\\\\n&+d \\\\\ne+&f \\\\\n&\n\\end{align*}\n"},
    {3, LaTeXInlineParen, true,
     "\\(\n\\begin{aligned}\na&=b+1 \\\\\ncc&=\\frac{x}{y} \\\\\n&+d \\\\\ne+&f \\\\\n&\n\\end{aligned}\n\\)\n"},
    // Left: every line at its start; right: no point at all; centred.
    {0, LaTeXNoDelimiters, false,
     "\\begin{aligned}\n&a=b+1 \\\\\n&cc=\\frac{x}{y} \\\\\n&+d \\\\\n&e+f \\\\\n&\n\\end{aligned}"},
    {2, LaTeXInlineDollar, false,
     "$\\begin{aligned}\na=b+1 \\\\\ncc=\\frac{x}{y} \\\\\n+d \\\\\ne+f \\\\\n{}\n\\end{aligned}$"},
    {1, LaTeXDisplayBracket, false,
     "\\begin{gather*}\na=b+1 \\\\\ncc=\\frac{x}{y} \\\\\n+d \\\\\ne+f \\\\\n{}\n\\end{gather*}"},
    {1, LaTeXDisplayDollars, true,
     "$$\n\\begin{gathered}\na=b+1 \\\\\ncc=\\frac{x}{y} \\\\\n+d \\\\\ne+f \\\\\n{}\n\\end{gathered}\n$$\n"},
};

TEST(LaTeXLineBlock, SeveralLinesAreOneBlockAlignedAsTheEquationAlignsThem) {
    for (const CopyCase& c : kCopies) {
        SCOPED_TRACE(testing::Message() << "alignment " << c.alignment << " delimiters " << c.delimiters);
        EqModel eq(test::builtInStyle());
        eq.settings.options[EqLayoutSettings::OptLineAlignment] = uint8_t(c.alignment);
        buildLines(eq);
        TeXWriteContext context = writeContext(c.delimiters);
        context.delimiterLineFeeds = c.lineFeeds;
        EXPECT_EQ(EquationToLaTeXCopy(eq, context).toStdString(), c.text);
        // The text of the equation itself keeps its lines as they were.
        EXPECT_EQ(EquationToLaTeX(eq, context).count(QLatin1String("\n\\\\\n")), 4);
    }
}

TEST(LaTeXLineBlock, OneLineIsWrittenAsTheEquationText) {
    EqModel eq(test::builtInStyle());
    eq.settings.options[EqLayoutSettings::OptLineAlignment] = 3;
    EqBuilder b(&eq);
    b.text(b.line(), u"x", EqTypeCharItalic);
    EXPECT_EQ(EquationToLaTeXCopy(eq, writeContext()), QStringLiteral("$$x$$"));
}

TEST(LaTeXLineBlock, TheBlockReadsBackAsTheSameLinesWithTheSameMarks) {
    for (int alignment = 0; alignment <= 3; ++alignment) {
        for (int delimiters = LaTeXDisplayDollars; delimiters <= LaTeXNoDelimiters; ++delimiters) {
            SCOPED_TRACE(testing::Message() << "alignment " << alignment << " delimiters " << delimiters);
            EqModel eq(test::builtInStyle());
            eq.settings.options[EqLayoutSettings::OptLineAlignment] = uint8_t(alignment);
            buildLines(eq);
            // Only aligned at marks does the mark at f mean anything.
            if (alignment != 3) eq.lines[3]->next->next->next->alignMark = 0;
            const QString text = EquationToLaTeXCopy(eq, writeContext(delimiters));
            EqModel back(test::builtInStyle());
            ASSERT_TRUE(ReadLaTeXDocument(text, &back, readContext())) << text.toStdString();
            ASSERT_TRUE(SplitLaTeXLineBlock(text, &back)) << text.toStdString();
            back.settings = eq.settings;
            EXPECT_EQ(linesOf(back), linesOf(eq)) << text.toStdString();
        }
    }
}

TEST(LaTeXLineBlock, MarksOfTheBlockStayWhereTheySayMoreThanTheLine) {
    struct Case {
        const char* text;
        std::vector<std::string> marked;  // per line: what the marked element is, "" for none, "end" for the head
    };
    const Case cases[] = {
        // The first relation and the start of a line without one are where
        // a line aligns anyway.
        {"\\begin{align*}a&=b\\\\&c\\end{align*}", {"", ""}},
        {"$$\\begin{aligned}a=&b\\\\c&\\end{aligned}$$", {"b", "end"}},
        // Marked at the start although the line holds a relation.
        {"\\begin{align*}&a=b\\\\c&=d\\end{align*}", {"a", ""}},
        // Every line at its start: a left-aligned block.
        {"\\begin{aligned}&a=b\\\\&c=d\\end{aligned}", {"", ""}},
        {"\\begin{gather*}a=b\\\\c\\end{gather*}", {"", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EqModel eq(test::builtInStyle());
        ASSERT_TRUE(ReadLaTeXDocument(QString::fromUtf8(c.text), &eq, readContext()));
        ASSERT_TRUE(SplitLaTeXLineBlock(QString::fromUtf8(c.text), &eq));
        ASSERT_EQ(eq.lines.size(), c.marked.size());
        for (size_t i = 0; i < eq.lines.size(); ++i) {
            const EqElement* head = eq.lines[i];
            std::string marked = head->alignMark ? "end" : "";
            for (const EqElement* e = head->next; e; e = e->next)
                if (e->alignMark) marked += char(e->ch);
            EXPECT_EQ(marked, c.marked[i]) << "line " << i;
        }
        EXPECT_EQ(eq.caret, eq.lines.back()->next ? FindChainEnd(eq.lines.back()) : eq.lines.back());
    }
}

TEST(LaTeXLineBlock, AnythingButABlockAloneStaysAsItWasRead) {
    const char* const texts[] = {
        "a\\\\b",                                                                     // lines already
        "x+\\begin{aligned}a\\\\b\\end{aligned}",                                     // more than the block
        "\\begin{aligned}a\\\\b\\end{aligned}=\\begin{aligned}c\\\\d\\end{aligned}",  // two blocks
        "\\begin{matrix}a\\\\b\\end{matrix}",                                         // a matrix is no block of lines
        "\\begin{aligned}a&=1&b&=2\\\\c&=3\\end{aligned}",                            // pairs side by side
        "\\begin{aligned}a\\end{aligned}",                                            // one cell: no block
    };
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        const QString text = QString::fromUtf8(t);
        EqModel eq(test::builtInStyle());
        ASSERT_TRUE(ReadLaTeXDocument(text, &eq, readContext()));
        const QString before = DumpEquation(eq);
        EXPECT_FALSE(SplitLaTeXLineBlock(text, &eq));
        EXPECT_EQ(DumpEquation(eq), before);
    }
}

}  // namespace
}  // namespace toliva
