// Function names through the LaTeX reader and writer: every name the reader
// knows, in each form its argument takes, reads to a tree, is written back
// and reads to the same tree again.
#include "TeXTestContext.h"

#include "model/tree/EqBuilder.h"
#include "model/tree/EqDump.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqTypes.h"
#include "tests/common/ModelFixtures.h"
#include "tex/LaTeX.h"
#include "tex/TeXCode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace toliva::test {
namespace {

// The function names of LaTeX and amsmath that the reader reads as their
// upright letters, the limit words, and the names the writer writes by
// themselves.
const char* const kFunctionNames[] = {
    "arccos", "arccot", "arccsc",    "arcsec",     "arcsin",    "arctan",    "arg", "cos", "cosh",
    "cot",    "coth",   "csc",       "csch",       "deg",       "det",       "dim", "exp", "gcd",
    "hom",    "ker",    "lg",        "liminf",     "limsup",    "ln",        "log", "Pr",  "sec",
    "sech",   "sgn",    "sin",       "sinh",       "tan",       "tanh",      "lim", "max", "min",
    "inf",    "sup",    "varinjlim", "varprojlim", "varliminf", "varlimsup",
};

// The forms of the argument.
const char* const kForms[] = {"\\%1 x", "\\%1(x)", "\\%1^2 x", "\\%1{\\frac ab}", "\\%1_{n} x"};

// The upright characters of the tree, in order, depth first.
QString uprightLetters(const EqModel& eq) {
    QString letters;
    std::vector<const EqElement*> stack(eq.lines.rbegin(), eq.lines.rend());
    while (!stack.empty()) {
        const EqElement* head = stack.back();
        stack.pop_back();
        std::vector<const EqElement*> children;
        for (const EqElement* e = head; e; e = e->next) {
            if (e->type == EqTypeCharUpright) letters += QChar(e->ch);
            for (const EqElement* c : e->children) children.push_back(c);
        }
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return letters;
}

// The tree part of the dump: no style lines, no caret.
QString treeOf(const EqModel& eq) {
    QString text = DumpEquation(eq);
    text = text.mid(text.indexOf(QLatin1String("\nline 0")));
    const qsizetype caret = text.indexOf(QLatin1String("\ncaret "));
    if (caret >= 0) text.truncate(caret + 1);
    return text;
}

// An upright run typed before an italic x, written as LaTeX; the text must
// read cleanly back to the same tree.
std::string writtenBeforeX(const std::u16string& run) {
    EqModel eq(builtInStyle());
    EqBuilder b(&eq);
    EqElement* line = b.line();
    b.text(line, run);
    b.text(line, u"x", EqTypeCharItalic);
    const QString written = EquationToLaTeX(eq, writeContext(LaTeXNoDelimiters));
    EqModel back(builtInStyle());
    LaTeXReadResult read;
    EXPECT_TRUE(ReadLaTeXDocument(written, &back, readContext(), &read)) << written.toStdString();
    EXPECT_TRUE(LaTeXReadReport(read, written).isEmpty()) << written.toStdString();
    EXPECT_EQ(treeOf(back).toStdString(), treeOf(eq).toStdString()) << written.toStdString();
    return written.toStdString();
}

TEST(LaTeXFunctionNames, EveryNameInEveryFormReadsWritesAndReadsToTheSameTree) {
    const TeXWriteContext write = writeContext(LaTeXNoDelimiters);
    int checked = 0;
    for (const char* name : kFunctionNames) {
        for (const char* form : kForms) {
            const QString text = QString::fromLatin1(form).arg(QLatin1String(name));
            SCOPED_TRACE(text.toStdString());
            EqModel first(builtInStyle());
            LaTeXReadResult read;
            ASSERT_TRUE(ReadLaTeXDocument(text, &first, readContext(), &read));
            // The name reads as its upright letters (a limit word under a
            // decoration as its decoration over "lim").
            const QLatin1String letters(QLatin1String(name).startsWith(QLatin1String("var")) ? "lim" : name);
            EXPECT_TRUE(uprightLetters(first).contains(letters)) << DumpEquation(first).toStdString();
            // A name the reader knows reads cleanly.
            EXPECT_TRUE(LaTeXReadReport(read, text).isEmpty()) << LaTeXReadReport(read, text).join('\n').toStdString();
            const QString written = EquationToLaTeX(first, write);
            EqModel second(builtInStyle());
            ASSERT_TRUE(ReadLaTeXDocument(written, &second, readContext()));
            EXPECT_EQ(treeOf(second).toStdString(), treeOf(first).toStdString()) << written.toStdString();
            // A name LaTeX defines is written as its command, which sets the
            // operator's spacing; the limit words under a decoration are
            // written as their decoration.
            if (!QLatin1String(name).startsWith(QLatin1String("var"))) {
                EXPECT_TRUE(written.contains(QLatin1Char('\\') + QLatin1String(name))) << written.toStdString();
            }
            ++checked;
        }
    }
    EXPECT_EQ(checked, int(std::size(kFunctionNames) * std::size(kForms)));
}

// Every name of the writer's function-name list, typed as upright letters
// before x, is written as its command or (where LaTeX has none) as
// \mathrm{..}, and reads back as the same letters.
TEST(LaTeXFunctionNames, UprightNamesAreWrittenSoThatTheyReadBackAsTheSameLetters) {
    const char* const kWriterNames[] = {
        "ln",     "sinh", "cosh", "tanh",   "coth",   "sech",   "csch",   "sin",    "cos",    "sec",  "csc",  "tan",
        "cot",    "exp",  "lg",   "log",    "lim",    "max",    "min",    "abs",    "det",    "asin", "acos", "atan",
        "acot",   "asec", "acsc", "arcsin", "arccos", "arctan", "arccot", "arcsec", "arccsc", "diag", "sgn",  "liminf",
        "limsup", "arg",  "deg",  "dim",    "gcd",    "hom",    "inf",    "ker",    "Pr",     "sup",
    };
    for (const char* name : kWriterNames) {
        SCOPED_TRACE(name);
        writtenBeforeX(QString::fromLatin1(name).toStdU16String());
    }
}

// A run of upright letters and what follows it: names spelt one after
// another are each written as their command, a round bracket after a name
// stays as it is, and a word that is not wholly names stays one upright
// word. Each reads back as the same letters.
TEST(LaTeXFunctionNames, RunsOfNamesAreSplitIntoTheirCommands) {
    struct Case {
        const char16_t* run;
        const char* written;
    };
    const Case kCases[] = {
        {u"sincostanlnlog(", "\\sin\\cos\\tan\\ln\\log (x"},
        {u"sin(", "\\sin (x"},
        {u"sin)", "\\sin )x"},
        {u"sinh", "\\sinh x"},
        {u"liminfsup", "\\liminf\\sup x"},
        {u"lnlog", "\\ln\\log x"},
        {u"sinasin", "\\sin\\mathrm{asin}x"},
        {u"second", "\\mathrm{second}x"},
        {u"sinx", "\\mathrm{sinx}x"},
        {u"ysin", "\\mathrm{ysin}x"},
        {u"sin[", "\\sin\\mathrm{[}x"},
        {u"sin(y", "\\sin\\mathrm{(y}x"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(writtenBeforeX(c.run), c.written);
    }
}

// Function names typed one after another read and write back as they were.
TEST(LaTeXFunctionNames, TypedNamesOneAfterAnotherWriteBackAsTyped) {
    const TeXWriteContext write = writeContext(LaTeXNoDelimiters);
    for (const char* text : {"\\sin\\cos\\tan\\ln\\log (x)", "\\tan (x)", "\\max\\min x"}) {
        SCOPED_TRACE(text);
        EqModel eq(builtInStyle());
        LaTeXReadResult read;
        ASSERT_TRUE(ReadLaTeXDocument(QString::fromLatin1(text), &eq, readContext(), &read));
        EXPECT_TRUE(LaTeXReadReport(read, QString::fromLatin1(text)).isEmpty());
        EXPECT_EQ(EquationToLaTeX(eq, write).toStdString(), text);
    }
}

}  // namespace
}  // namespace toliva::test
