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

#include <string>

namespace toliva {
namespace {

using gallery::Sample;
using gallery::samples;
using gallery::between;

QString mathml(const EqModel& eq) { return EquationToMathML(eq, TeXWriteContext(), pugi::format_raw | pugi::format_no_declaration); }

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

// The formulas of the public corpus, read from their LaTeX: their MathML
// reads back. How many come back as the very tree, and how many settle
// after the first reading, is printed: the forms MathML shares between
// element types (slashed and bevelled fractions, brackets, primes) do not
// all settle yet.
TEST(MathMLRoundTrip, CorpusFormulasReadBack) {
    const std::vector<test::CorpusFormula> formulas = test::readCorpus();
    if (formulas.empty()) TOLIVA_SKIP_UNLESS_CI() << "no corpus in " << test::corpusFolder().toStdString();
    int read = 0;
    int sameTree = 0;
    int settled = 0;
    for (const test::CorpusFormula& f : formulas) {
        EqModel eq(test::builtInStyle());
        if (!ReadLaTeXDocument(f.tex, &eq, test::readContext(), nullptr)) continue;
        const QString m1 = mathml(eq);
        QString message;
        const std::unique_ptr<EqModel> t2 = readBack(m1, &message);
        // Only a formula the writer leaves empty reads as nothing.
        if (!t2) {
            EXPECT_EQ(m1, QStringLiteral("<math xmlns=\"http://www.w3.org/1998/Math/MathML\" />")) << f.id.toStdString();
            continue;
        }
        ++read;
        if (tree(*t2) == tree(eq)) ++sameTree;
        else if (qEnvironmentVariableIsSet("DIAG")) {
            const QStringList a = tree(eq).split(QLatin1Char('\n')), c = tree(*t2).split(QLatin1Char('\n'));
            int k = 0;
            while (k < a.size() && k < c.size() && a[k] == c[k]) ++k;
            std::printf("DIFF %s | %s\n  want: %s\n  got:  %s\n  mml: %s\n", qPrintable(f.id), qPrintable(f.tex.left(120).simplified()),
                        qPrintable(k < a.size() ? a[k] : QString()), qPrintable(k < c.size() ? c[k] : QString()), qPrintable(m1.left(400)));
        }
        const QString m2 = mathml(*t2);
        const std::unique_ptr<EqModel> t3 = readBack(m2, &message);
        ASSERT_TRUE(t3) << f.id.toStdString();
        if (tree(*t3) == tree(*t2) && mathml(*t3) == m2) ++settled;
    }
    std::printf("MathML of the corpus: %d read back, %d to the very tree the LaTeX gave, %d settled\n", read, sameTree,
                settled);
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
