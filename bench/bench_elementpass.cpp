// What any pass over one line of 1,000,000 characters pays before it does
// its own work: each character is an element of its own on the heap, so a
// pass that reads or writes one field of every element walks the whole
// chain. These are the floors under a key, a Backspace and an undo in such
// a line: reading one field of each element (what the snapshot writer, the
// drawing's culling and the caret-mark walk do at least), writing one field
// of each (what layout does at least), and making and freeing the chain
// (what reading a snapshot back and dropping the old line do at least).
// At 1,000,000 elements a time in milliseconds is nanoseconds per element.
#include "model/tree/EqBuilder.h"
#include "model/tree/EqElement.h"
#include "model/tree/EqModel.h"
#include "tests/common/ModelFixtures.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <string>

using namespace toliva;

namespace {

std::u16string letters(int count) {
    std::u16string text;
    text.reserve(size_t(count));
    for (int i = 0; i < count; ++i) text += char16_t(u'a' + i % 26);
    return text;
}

// An equation of one line of count italic letters; the line's head.
EqElement* oneLine(EqModel& eq, int count) {
    EqBuilder b(&eq);
    EqElement* line = b.line();
    b.text(line, letters(count), EqTypeCharItalic);
    return line;
}

void BM_ReadEveryElement(benchmark::State& state) {
    EqModel eq{test::builtInStyle()};
    EqElement* line = oneLine(eq, int(state.range(0)));
    for (auto _ : state) {
        uint32_t sum = 0;
        for (const EqElement* e = line; e; e = e->next) sum += e->ch;
        benchmark::DoNotOptimize(sum);
    }
}

void BM_WriteEveryElement(benchmark::State& state) {
    EqModel eq{test::builtInStyle()};
    EqElement* line = oneLine(eq, int(state.range(0)));
    float x = 0;
    for (auto _ : state) {
        for (EqElement* e = line; e; e = e->next) {
            e->rect.x = x;
            x += 0.5f;
        }
        benchmark::ClobberMemory();
    }
}

void BM_MakeAndFreeLine(benchmark::State& state) {
    const std::u16string text = letters(int(state.range(0)));
    // The program makes and frees lines again and again in memory it already
    // holds; here the freed chain would go back to the system at once and
    // each round would time the first touch of every page instead.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    const auto makeAndFree = [&text] {
        EqModel eq{test::builtInStyle()};
        EqBuilder b(&eq);
        b.text(b.line(), text, EqTypeCharItalic);
        benchmark::DoNotOptimize(eq.lines.front()->next);
    };
    makeAndFree();
    for (auto _ : state) makeAndFree();
    state.counters["element_bytes"] = double(sizeof(EqElement));
}

}  // namespace

BENCHMARK(BM_ReadEveryElement)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteEveryElement)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeAndFreeLine)->Arg(1000000)->Unit(benchmark::kMillisecond);
