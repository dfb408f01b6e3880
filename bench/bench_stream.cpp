// Saving and loading equation streams of growing size.
#include "model/tree/EqBuilder.h"
#include "model/tree/EqElement.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqStream.h"
#include "platform/Archive.h"
#include "tests/common/ModelFixtures.h"

#include <benchmark/benchmark.h>

using namespace toliva;

namespace {

// n lines of 20 characters and one fraction each.
void fill(EqModel& eq, int lines) {
    // Each line is 20 italic characters followed by a two-argument fraction holding 1 over 2.
    EqBuilder b(&eq);
    for (int l = 0; l < lines; ++l) {
        EqElement* line = b.line();
        b.text(line, u"abcdefghijklmnopqrst", EqTypeCharItalic);
        EqElement* frac = b.add(line, EqTypeFraction, 2);
        b.text(EqBuilder::arg(frac, 0), u"1");
        b.text(EqBuilder::arg(frac, 1), u"2");
    }
}

void BM_SaveEquation(benchmark::State& state) {
    EqModel eq{test::builtInStyle()};
    fill(eq, int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(EquationToBytes(&eq));
    // Counting lines makes the rate lines per second, comparable across the 1, 100 and 10000
    // arguments.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LoadEquation(benchmark::State& state) {
    EqModel eq{test::builtInStyle()};
    fill(eq, int(state.range(0)));
    // The bytes are made once, outside the loop, so only loading is timed.
    const QByteArray bytes = EquationToBytes(&eq);
    for (auto _ : state) {
        // Each load goes into a new model with the same settings, not into the result of an
        // earlier iteration.
        EqModel target{eq.settings};
        benchmark::DoNotOptimize(LoadEquationAtomically(&target, bytes));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

}  // namespace

// The arguments are line counts.
BENCHMARK(BM_SaveEquation)->Arg(1)->Arg(100)->Arg(10000);
BENCHMARK(BM_LoadEquation)->Arg(1)->Arg(100)->Arg(10000);
