// Real-world formulas (the shared corpus beside the repository): every one is
// read without a crash, and the share that converts without loss is printed.
#include "LaTeXReaderTestSupport.h"

#include "TeXTestContext.h"
#include "common/TestSupport.h"
#include "platform/MessageSink.h"
#include "tex/LaTeX.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace toliva::test {
namespace {

QString writeBack(const EqModel& eq) { return EquationToLaTeX(eq, writeContext(LaTeXNoDelimiters)); }

TEST(LaTeXCorpusTest, RealWorldFormulas) {
    const QString folder = corpusFolder();
    const std::vector<CorpusFormula> formulas = readCorpus();
    if (formulas.empty()) TOLIVA_SKIP_UNLESS_CI() << "no corpus in " << folder.toStdString();

    RecordingMessageSink sink;
    ScopedMessageSink guard(&sink);
    int converted = 0;
    int withoutLoss = 0;
    int stable = 0;
    std::map<QString, int> failures;
    std::map<QString, int> unknown;
    for (const CorpusFormula& f : formulas) {
        EqModel eq(builtInStyle());
        LaTeXReadResult r;
        ReadLaTeXDocument(f.tex, &eq, readContext(), &r);
        if (r.ok) ++converted;
        if (!r.message.isEmpty()) ++failures[r.message];
        for (const QString& name : r.unknown) ++unknown[name];
        // Read whole: nothing unknown, nothing left out, so nothing to report.
        const bool lossless = r.ok && !r.error && !r.overflow && LaTeXReadReport(r, f.tex).isEmpty();
        if (lossless) ++withoutLoss;
        // TOLIVA_CORPUS_PRINT=1: each formula not read whole, with its report.
        if (!lossless && qEnvironmentVariableIsSet("TOLIVA_CORPUS_PRINT")) {
            std::printf("%s  %s\n", qPrintable(f.id), qPrintable(f.tex));
            for (const QString& l : LaTeXReadReport(r, f.tex)) std::printf("   - %s\n", qPrintable(l));
        }

        // What the writer makes of it reads back to the same text.
        if (r.ok) {
            const QString first = writeBack(eq);
            EqModel again(builtInStyle());
            ReadLaTeXDocument(first, &again, readContext(), nullptr);
            const QString second = writeBack(again);
            if (second == first) ++stable;
            else if (qEnvironmentVariableIsSet("TOLIVA_CORPUS_PRINT"))
                std::printf("%s  written %s\n   read back and written %s\n", qPrintable(f.id), qPrintable(first),
                            qPrintable(second));
        }
    }
    const int n = int(formulas.size());
    std::printf(
        "LaTeX corpus: %d formulas; %d converted (%.1f%%); %d without loss (%.1f%%); "
        "%d read back to the same text\n",
        n, converted, 100.0 * converted / n, withoutLoss, 100.0 * withoutLoss / n, stable);
    for (const auto& [message, count] : failures) std::printf("  %3d x %s\n", count, qPrintable(message));
    std::vector<std::pair<int, QString>> names;
    for (const auto& [name, count] : unknown) names.push_back({count, name});
    std::sort(names.rbegin(), names.rend());
    QString list;
    for (size_t i = 0; i < names.size() && i < 40; ++i)
        list += QStringLiteral(" %1(%2)").arg(names[i].second).arg(names[i].first);
    std::printf("  not known:%s\n", qPrintable(list));
    EXPECT_GT(converted, 0);
    // 352 of the 392 formulas of the public corpus read whole; each of the
    // others comes with a report of what the equation cannot hold (sizes
    // above the normal one, columns of several alignments, rules outside an
    // array, arrows and
    // slashes as stretching or sized delimiters, overlaps, smashes, raised
    // boxes and rules, wide accents and extensible arrows without a shape
    // here, letters an alphabet lacks, sans-serif italics, commands and
    // environments the reader does not know). TOLIVA_CORPUS_PRINT=1 prints
    // each of them with its report, and each formula whose written text
    // reads back to another text.
    EXPECT_GE(withoutLoss * 392, 352 * n);
    // Every formula read is written so that it reads back to the same text.
    EXPECT_EQ(stable, converted);
}

}  // namespace
}  // namespace toliva::test
