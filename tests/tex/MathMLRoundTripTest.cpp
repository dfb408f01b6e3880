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

#include "model/tree/EqDump.h"
#include "model/tree/EqModel.h"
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
// leaves out. The first difference in the tree decides the reason.
struct CorpusException {
    const char* reason;
    std::vector<const char*> ids;
};
const CorpusException kCorpusExceptions[] = {
    {"colours are not written (nor the colours of a colour box)",
     {"katex-screenshotter.tsv:Boxed",
      "katex-screenshotter.tsv:Colorbox",
      "katex-screenshotter.tsv:Colors",
      "katex-screenshotter.tsv:ColorImplicit",
      "katex-screenshotter.tsv:ColorSpacing",
      "katex-screenshotter.tsv:HTML",
      "katex-screenshotter.tsv:LargeRuleNumerator",
      "katex-screenshotter.tsv:LowerAccent",
      "katex-screenshotter.tsv:MathAtom",
      "katex-screenshotter.tsv:OverUnderline",
      "katex-screenshotter.tsv:Phantom",
      "katex-screenshotter.tsv:StretchyAccentColor",
      "katex-screenshotter.tsv:StrikeThroughColor",
      "katex-screenshotter.tsv:SvgReset",
      "wiki-formulas.tsv:223",
      "wiki-formulas.tsv:224",
      "wiki-formulas.tsv:225",
      "wiki-formulas.tsv:226",
      "wiki-formulas.tsv:227",
      "wiki-formulas.tsv:228"}},
    {"alignment marks are not written",
     {"katex-screenshotter.tsv:Align", "katex-screenshotter.tsv:Aligned", "katex-screenshotter.tsv:Alignedat",
      "wiki-formulas.tsv:157", "wiki-formulas.tsv:158", "wiki-formulas.tsv:159", "wiki-formulas.tsv:159b",
      "wiki-formulas.tsv:162", "wiki-formulas.tsv:163", "wiki-formulas.tsv:260"}},
    {"lines are not separated",
     {"katex-screenshotter.tsv:BoldSymbol", "katex-screenshotter.tsv:Cases", "katex-screenshotter.tsv:CD",
      "katex-screenshotter.tsv:DelimiterSizing", "katex-screenshotter.tsv:NewLine", "katex-screenshotter.tsv:Sqrt",
      "wiki-formulas.tsv:78", "wiki-formulas.tsv:107", "wiki-formulas.tsv:108", "wiki-formulas.tsv:111",
      "wiki-formulas.tsv:112", "wiki-formulas.tsv:114", "wiki-formulas.tsv:194", "wiki-formulas.tsv:195",
      "wiki-formulas.tsv:210", "wiki-formulas.tsv:211", "wiki-formulas.tsv:215", "wiki-formulas.tsv:216",
      "wiki-formulas.tsv:229"}},
    // Here the small group: only what it holds is written.
    {"the writer writes nothing for this type",
     {"katex-screenshotter.tsv:Arrays", "katex-screenshotter.tsv:BinomTest", "katex-screenshotter.tsv:MathChoice",
      "katex-screenshotter.tsv:ModScript", "katex-screenshotter.tsv:RelativeUnits",
      "katex-screenshotter.tsv:SizingBaseline", "katex-screenshotter.tsv:Sizing", "katex-screenshotter.tsv:Spacing",
      "katex-screenshotter.tsv:StyleSpacing", "katex-screenshotter.tsv:StyleSwitching",
      "katex-screenshotter.tsv:Units", "katex-screenshotter.tsv:Verb", "wiki-formulas.tsv:217"}},
    // MathML has prescripts alone: which LaTeX form they came from is lost.
    {"scripts on an empty base are prescripts, which read back as those of the prescript commands",
     {"wiki-formulas.tsv:110.2", "wiki-formulas.tsv:256"}},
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

// The element types whose MathML, made as the editor makes them, reads back
// to another tree, each under the reason.
struct TypeException {
    const char* reason;
    std::vector<int> types;
};
const TypeException kTypeExceptions[] = {
    // Only what the element holds is written: the calculation result's
    // first chain, the chains of the others in a plain row.
    {"the writer writes nothing for this type",
     {EqTypeCalcResult, EqTypeStackOver, EqTypeStackUnder, EqTypeArcMark, 590, 591, 592, 593, 594, 595, 596, 597, 598,
      EqTypeChemForm, EqTypeSmall}},
};

// Every element type, made as the editor makes it (its natural chains, ch
// 0 but for characters), between two letters: its MathML reads back to the
// very tree, unless the type writes nothing at all or is listed above.
TEST(MathMLRoundTrip, EveryElementTypeReadsBack) {
    auto build = [](EqModel& eq, int type) {
        EqBuilder b(&eq);
        EqElement* line = b.line();
        b.text(line, u"a", EqTypeCharItalic);
        if (type >= 0) {
            EqElement* e = gallery::natural(b, line, type);
            // Characters, symbols and custom spaces with something to show.
            if (IsCharType(type)) e->ch = u'x';
            if (IsGlyphSymbolType(type)) e->ch = 2;
            if (type == EqTypeSpaceCustom) SetSpaceAmount(e, 2);
        }
        b.text(line, u"b", EqTypeCharItalic);
    };
    EqModel letters(test::builtInStyle());
    build(letters, -1);
    const QString nothing = mathml(letters);
    std::map<int, const char*> excepted;
    for (const TypeException& e : kTypeExceptions)
        for (int type : e.types) excepted[type] = e.reason;
    int written = 0;
    for (int type = 0; type <= 1600; ++type) {
        EqModel eq(test::builtInStyle());
        build(eq, type);
        const QString text = mathml(eq);
        if (text == nothing) continue;
        QString message;
        const std::unique_ptr<EqModel> back = readBack(text, &message);
        ASSERT_TRUE(back) << type;
        if (excepted.count(type)) {
            EXPECT_NE(tree(*back), tree(eq)) << type << " reads back: take it off the list";
        } else {
            EXPECT_EQ(tree(*back).toStdString(), tree(eq).toStdString())
                << type << " does not read back\n"
                << firstDifference(tree(eq), tree(*back)) << "\n"
                << text.toStdString();
        }
        ++written;
    }
    EXPECT_GT(written, 500);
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
