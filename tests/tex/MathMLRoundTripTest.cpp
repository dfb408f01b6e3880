// MathML round trips over generated trees: tree -> MathML -> tree -> MathML
// -> tree. The first reading settles what MathML cannot carry (colours,
// element types with the same MathML); from then on reading and writing are
// a fixed point. Trees of the types MathML carries exactly come back as
// written already at the first reading.
#include "ElementGallery.h"
#include "TeXTestContext.h"
#include "common/TestSupport.h"
#include "tex/LaTeX.h"
#include "tex/MathML.h"

#include "model/EqDump.h"
#include "model/EqModel.h"
#include "tests/common/ModelFixtures.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace toliva {
namespace {

using gallery::between;
using gallery::Sample;
using gallery::samples;

QString mathml(const EqModel& eq) {
    return EquationToMathML(eq, TeXWriteContext(), pugi::format_raw | pugi::format_no_declaration);
}

// Reads MathML back; null when it converts to nothing.
std::unique_ptr<EqModel> readBack(const QString& text, QString* message) {
    const QByteArray bytes = text.toUtf8();
    MathMLReader reader;
    MathMLReadResult r = ReadMathML(reader, bytes.constData(), size_t(bytes.size()), test::builtInStyle());
    *message = r.message;
    return std::move(r.equation);
}

// The dump without the caret, which the reader leaves at the last line.
QString tree(const EqModel& eq) {
    QString text = DumpEquation(eq);
    const qsizetype caret = text.indexOf(QLatin1String("\ncaret "));
    if (caret >= 0) text.truncate(caret + 1);
    return text;
}

// The first line in which two dumps differ, from both.
std::string firstDifference(const QString& want, const QString& got) {
    const QStringList a = want.split(QLatin1Char('\n'));
    const QStringList b = got.split(QLatin1Char('\n'));
    qsizetype k = 0;
    while (k < a.size() && k < b.size() && a[k] == b[k]) ++k;
    return ("  want: " + (k < a.size() ? a[k] : QString()) + "\n  got:  " + (k < b.size() ? b[k] : QString()))
        .toStdString();
}

TEST(MathMLRoundTrip, ReadingWhatTheWriterWroteIsAFixedPoint) {
    int read = 0;
    int exactCount = 0;
    for (const Sample& sample : samples()) {
        EqModel eq(test::builtInStyle());
        EqBuilder b(&eq);
        sample.build(b, b.line());
        const QString m1 = mathml(eq);
        QString message;
        const std::unique_ptr<EqModel> t2 = readBack(m1, &message);
        if (!t2) {
            // Only a line that the writer leaves empty converts to nothing.
            EXPECT_EQ(m1, QStringLiteral("<math xmlns=\"http://www.w3.org/1998/Math/MathML\" />")) << sample.what;
            continue;
        }
        ++read;
        EXPECT_TRUE(message.isEmpty()) << sample.what << ": " << message.toStdString();
        const QString m2 = mathml(*t2);
        if (sample.exact) {
            ++exactCount;
            EXPECT_EQ(m2.toStdString(), m1.toStdString()) << sample.what;
            EXPECT_EQ(tree(*t2).toStdString(), tree(eq).toStdString()) << sample.what;
        }
        const std::unique_ptr<EqModel> t3 = readBack(m2, &message);
        ASSERT_TRUE(t3) << sample.what << ": " << m2.toStdString();
        EXPECT_EQ(tree(*t3).toStdString(), tree(*t2).toStdString()) << sample.what << "\n" << m1.toStdString();
        EXPECT_EQ(mathml(*t3).toStdString(), m2.toStdString()) << sample.what;
    }
    EXPECT_GT(read, 3500);
    EXPECT_GT(exactCount, 100);
}

// The formulas of the public corpus whose MathML does not read back to the
// very tree their LaTeX gave, each under the reason: what the MathML writer
// leaves out, and forms that MathML shares between element types. The
// first difference in the tree decides the reason.
struct CorpusException {
    const char* reason;
    std::vector<const char*> ids;
};
const CorpusException kCorpusExceptions[] = {
    {"colours are not written",
     {"katex-screenshotter.tsv:Boxed",
      "katex-screenshotter.tsv:Colors",
      "katex-screenshotter.tsv:ColorImplicit",
      "katex-screenshotter.tsv:ColorSpacing",
      "katex-screenshotter.tsv:Functions",
      "katex-screenshotter.tsv:HTML",
      "katex-screenshotter.tsv:LargeRuleNumerator",
      "katex-screenshotter.tsv:LowerAccent",
      "katex-screenshotter.tsv:OverUnderline",
      "katex-screenshotter.tsv:Phantom",
      "katex-screenshotter.tsv:StretchyAccentColor",
      "katex-screenshotter.tsv:StrikeThroughColor",
      "katex-screenshotter.tsv:SvgReset",
      "wiki-formulas.tsv:12",
      "wiki-formulas.tsv:223",
      "wiki-formulas.tsv:224",
      "wiki-formulas.tsv:225",
      "wiki-formulas.tsv:226",
      "wiki-formulas.tsv:227",
      "wiki-formulas.tsv:228"}},
    {"the lines are written into one math element",
     {"katex-screenshotter.tsv:BoldSymbol", "katex-screenshotter.tsv:NewLine", "katex-screenshotter.tsv:Sqrt",
      "wiki-formulas.tsv:78", "wiki-formulas.tsv:107", "wiki-formulas.tsv:108", "wiki-formulas.tsv:111",
      "wiki-formulas.tsv:112", "wiki-formulas.tsv:114", "wiki-formulas.tsv:194", "wiki-formulas.tsv:195",
      "wiki-formulas.tsv:210", "wiki-formulas.tsv:215", "wiki-formulas.tsv:216", "wiki-formulas.tsv:229"}},
    {"alignment at the alignment marks is not written (nor the marks)",
     {"katex-screenshotter.tsv:Align", "katex-screenshotter.tsv:Aligned", "katex-screenshotter.tsv:Alignedat",
      "katex-screenshotter.tsv:Equation", "wiki-formulas.tsv:157", "wiki-formulas.tsv:158", "wiki-formulas.tsv:159",
      "wiki-formulas.tsv:159b", "wiki-formulas.tsv:162", "wiki-formulas.tsv:163", "wiki-formulas.tsv:260"}},
    {"a small group or a size is not written, only its content",
     {"katex-screenshotter.tsv:MathChoice", "katex-screenshotter.tsv:ModScript",
      "katex-screenshotter.tsv:SizingBaseline", "katex-screenshotter.tsv:Sizing", "katex-screenshotter.tsv:Spacing",
      "katex-screenshotter.tsv:StyleSpacing", "katex-screenshotter.tsv:StyleSwitching", "wiki-formulas.tsv:217"}},
    {"bracket types with fixed delimiters read as the bracket of those delimiters",
     {"katex-screenshotter.tsv:Arrays",
      "katex-screenshotter.tsv:ArrayRemoveEmptyLine",
      "katex-screenshotter.tsv:BinomTest",
      "katex-screenshotter.tsv:Cases",
      "katex-screenshotter.tsv:FractionTest",
      "katex-screenshotter.tsv:MathtoolsMatrix",
      "katex-screenshotter.tsv:Mod",
      "wiki-formulas.tsv:27",
      "wiki-formulas.tsv:145",
      "wiki-formulas.tsv:146",
      "wiki-formulas.tsv:147",
      "wiki-formulas.tsv:149",
      "wiki-formulas.tsv:150",
      "wiki-formulas.tsv:151",
      "wiki-formulas.tsv:152",
      "wiki-formulas.tsv:153",
      "wiki-formulas.tsv:155",
      "wiki-formulas.tsv:156",
      "wiki-formulas.tsv:165",
      "wiki-formulas.tsv:255"}},
    {"fixed-size delimiters are written by their character",
     {"katex-screenshotter.tsv:DeepFontSizing", "katex-screenshotter.tsv:DelimiterSizing",
      "katex-screenshotter.tsv:SupSubHorizSpacing", "wiki-formulas.tsv:154", "wiki-formulas.tsv:178",
      "wiki-formulas.tsv:179", "wiki-formulas.tsv:180"}},
    {"operator types that share one character read as the type the character names",
     {"katex-screenshotter.tsv:Not", "wiki-formulas.tsv:30", "wiki-formulas.tsv:43", "wiki-formulas.tsv:46",
      "wiki-formulas.tsv:47", "wiki-formulas.tsv:48", "wiki-formulas.tsv:49", "wiki-formulas.tsv:53",
      "wiki-formulas.tsv:55", "wiki-formulas.tsv:56", "wiki-formulas.tsv:68"}},
    {"sans-serif characters are written without a variant: the variant names the glyph library's sans-serif letters",
     {"katex-screenshotter.tsv:MathSf", "katex-screenshotter.tsv:OldFont", "katex-screenshotter.tsv:SurrogatePairs",
      "katex-screenshotter.tsv:TextStacked", "katex-screenshotter.tsv:TextWithMath", "wiki-formulas.tsv:211",
      "wiki-formulas.tsv:212", "wiki-formulas.tsv:213", "wiki-formulas.tsv:214", "wiki-formulas.tsv:239",
      "wiki-formulas.tsv:247"}},
    {"what kind of command made a custom space is not written; a kern of one em reads as a quad",
     {"katex-screenshotter.tsv:Kern", "katex-screenshotter.tsv:LineBreak", "katex-screenshotter.tsv:ModSpacing",
      "katex-screenshotter.tsv:RelativeUnits", "katex-screenshotter.tsv:Units"}},
    {"the limits placement of an operator made with \\mathop or \\operatorname is not written",
     {"katex-screenshotter.tsv:MathAtom2", "katex-screenshotter.tsv:MathOp", "katex-screenshotter.tsv:OperatorName",
      "wiki-formulas.tsv:15", "wiki-formulas.tsv:29", "wiki-formulas.tsv:236"}},
    {"an over or under structure on an arrow, an equals or a tilde reads as the extensible arrow",
     {"katex-screenshotter.tsv:MathAtom", "katex-screenshotter.tsv:OpLimits", "katex-screenshotter.tsv:OverUnderset",
      "katex-screenshotter.tsv:StackRel", "wiki-formulas.tsv:51"}},
    {"Greek capitals that look like Latin letters read as the Latin letters",
     {"wiki-formulas.tsv:185", "wiki-formulas.tsv:186", "wiki-formulas.tsv:187", "wiki-formulas.tsv:196",
      "wiki-formulas.tsv:197", "wiki-formulas.tsv:198", "wiki-formulas.tsv:205", "wiki-formulas.tsv:206",
      "wiki-formulas.tsv:207"}},
    {"characters the glyph table names read as glyph symbols, and glyph symbols without a character of their own",
     {"wiki-formulas.tsv:25", "wiki-formulas.tsv:39", "wiki-formulas.tsv:70", "wiki-formulas.tsv:97",
      "wiki-formulas.tsv:230", "wiki-formulas.tsv:232", "wiki-formulas.tsv:233"}},
    {"glyph letters of alphabets that share one variant read as the letters of the first",
     {"katex-screenshotter.tsv:BoldSpacing", "katex-screenshotter.tsv:MathScr"}},
    {"accent marks without a character of their own are written as a bar", {"katex-screenshotter.tsv:AccentsText"}},
    {"a single letter outside the italic letters reads upright",
     {"katex-screenshotter.tsv:CD", "wiki-formulas.tsv:26"}},
    {"enclosures that share one notation read as the first",
     {"katex-screenshotter.tsv:Colorbox", "katex-screenshotter.tsv:StrikeThrough"}},
    {"operator characters inside a run of text read as operators",
     {"katex-screenshotter.tsv:DashesAndQuotes", "katex-screenshotter.tsv:Tag", "katex-screenshotter.tsv:Verb"}},
    {"extensible arrows with texts over and under read as an over-and-under structure",
     {"katex-screenshotter.tsv:ExtensibleArrows"}},
    {"side scripts of a big operator read as scripts of an empty base", {"wiki-formulas.tsv:110.1"}},
};

// The formulas of the public corpus, read from their LaTeX: their MathML
// reads back to the very tree, except the formulas listed above; reading
// and writing again settle.
TEST(MathMLRoundTrip, CorpusFormulasReadBack) {
    const std::vector<test::CorpusFormula> formulas = test::readCorpus();
    if (formulas.empty()) TOLIVA_SKIP_UNLESS_CI() << "no corpus in " << test::corpusFolder().toStdString();
    std::map<QString, const char*> excepted;
    for (const CorpusException& e : kCorpusExceptions)
        for (const char* id : e.ids) excepted[QString::fromLatin1(id)] = e.reason;
    int read = 0;
    int sameTree = 0;
    for (const test::CorpusFormula& f : formulas) {
        EqModel eq(test::builtInStyle());
        if (!ReadLaTeXDocument(f.tex, &eq, test::readContext(), nullptr)) continue;
        const QString m1 = mathml(eq);
        QString message;
        const std::unique_ptr<EqModel> t2 = readBack(m1, &message);
        // Only a formula the writer leaves empty reads as nothing.
        if (!t2) {
            EXPECT_EQ(m1, QStringLiteral("<math xmlns=\"http://www.w3.org/1998/Math/MathML\" />"))
                << f.id.toStdString();
            continue;
        }
        ++read;
        const auto exception = excepted.find(f.id);
        if (tree(*t2) == tree(eq)) {
            ++sameTree;
            EXPECT_EQ(exception, excepted.end()) << f.id.toStdString() << " reads back whole: take it off the list";
        } else {
            EXPECT_NE(exception, excepted.end()) << f.id.toStdString() << " does not read back to its tree\n"
                                                 << firstDifference(tree(eq), tree(*t2)) << "\n"
                                                 << m1.toStdString();
        }
        const QString m2 = mathml(*t2);
        const std::unique_ptr<EqModel> t3 = readBack(m2, &message);
        ASSERT_TRUE(t3) << f.id.toStdString();
        EXPECT_EQ(tree(*t3).toStdString(), tree(*t2).toStdString()) << f.id.toStdString();
        EXPECT_EQ(mathml(*t3).toStdString(), m2.toStdString()) << f.id.toStdString();
    }
    std::printf("MathML of the corpus: %d read back, %d to the very tree the LaTeX gave\n", read, sameTree);
    EXPECT_GT(read, 300);
}

// Trees the editor does not make (elements with too few or too many chains)
// still read back, and reading and writing settle after a few rounds.
TEST(MathMLRoundTrip, OddChainCountsSettle) {
    for (int type = 0; type <= 1600; ++type) {
        for (int chains : {0, 2, 3}) {
            EqModel eq(test::builtInStyle());
            EqBuilder b(&eq);
            between(type, chains, 0x41)(b, b.line());
            QString text = mathml(eq);
            QString message;
            bool settled = false;
            for (int round = 0; round < 4 && !settled; ++round) {
                const std::unique_ptr<EqModel> back = readBack(text, &message);
                ASSERT_TRUE(back) << type << " with " << chains << " chains: " << text.toStdString();
                const QString again = mathml(*back);
                settled = again == text;
                text = again;
            }
            EXPECT_TRUE(settled) << type << " with " << chains << " chains: " << text.toStdString();
        }
    }
}

}  // namespace
}  // namespace toliva
