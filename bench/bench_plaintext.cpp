// The plain-text paste (Ctrl+Shift+V) of texts from 25,000 to 800,000
// characters into an empty equation: one long line, and the same text in
// lines of ten characters. The time per character stays the same as the
// text grows (the complexity reported is fitted to n).
#include "editing/ClipboardData.h"
#include "editing/Selection.h"
#include "model/tree/EqModel.h"
#include "tests/common/ModelFixtures.h"

#include <benchmark/benchmark.h>

#include <QString>

using namespace toliva;

namespace {

QString sampleText(qsizetype size, bool lines) {
    const QString piece = lines ? QStringLiteral("a+(b-c)=x\n") : QStringLiteral("a+(b-c)=x ");
    QString text;
    text.reserve(size + piece.size());
    while (text.size() < size) text += piece;
    text.truncate(size);
    return text;
}

void pasteText(benchmark::State& state, bool lines) {
    const QString text = sampleText(qsizetype(state.range(0)), lines);
    for (auto _ : state) {
        EqModel eq(test::builtInStyle());
        SetEquationCaret(&eq, nullptr);
        SheetSelection selection;
        PastePlainText(&eq, selection, text);
        benchmark::DoNotOptimize(eq.lines.size());
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PastePlainTextOneLine(benchmark::State& state) { pasteText(state, false); }
void BM_PastePlainTextManyLines(benchmark::State& state) { pasteText(state, true); }

}  // namespace

BENCHMARK(BM_PastePlainTextOneLine)
    ->RangeMultiplier(2)
    ->Range(25000, 800000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PastePlainTextManyLines)
    ->RangeMultiplier(2)
    ->Range(25000, 800000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
