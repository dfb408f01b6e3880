// What an edit costs as the equation grows: a typed character (typed and
// deleted again) and one undo after a typed character, from the key or the
// command to the repainted back buffer of a shown 1200 x 900 sheet, over
// 10, 1,000, 10,000 and 40,000 lines of the sample line and over one line of
// 1,000, 10,000, 40,000 and 1,000,000 characters (the longest line a
// document may hold within its caps). The keystroke at 10 lines is the
// yardstick: each run reports
// its cost as a ratio to it ("x_10_lines"), so that a loaded machine still
// shows how the cost grows with the equation.
#include "model/layout/RenderContext.h"
#include "model/tree/EqBuilder.h"
#include "model/tree/EqElement.h"
#include "model/tree/EqModel.h"
#include "platform/AppContext.h"
#include "sheet/CKwEESheet.h"
#include "sheet/SheetBackend.h"
#include "sheet/SheetScript.h"
#include "tests/common/ModelFixtures.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>

#include <chrono>
#include <memory>

using namespace toliva;

namespace {

const RenderContext& programContext() {
    static const RenderContext context = RenderContext::FromDataFolder();
    return context;
}

// The equation's shape: a number of sample lines, or one line of a number of
// characters.
enum class Shape { Lines, OneLine };

struct EditFixture {
    AppContext app;
    EqModel eq{test::builtInStyle()};
    std::unique_ptr<CKwEESheet> sheet;

    EditFixture(Shape shape, int count) {
        EqBuilder b(&eq);
        EqElement* caret = nullptr;
        if (shape == Shape::Lines) {
            for (int k = 0; k < count; ++k) test::addSampleLine(b, k);
        } else {
            EqElement* line = b.line();
            std::u16string text;
            for (int i = 0; i < count; ++i) text += char16_t(u'a' + i % 26);
            b.text(line, text, EqTypeCharItalic);
        }
        sheet = std::make_unique<CKwEESheet>(app, programContext(), nullptr, std::make_unique<HeadlessSheetBackend>());
        ShowSheetOffscreen(*sheet, QSize(1200, 900), &eq);
        // In the middle of the middle line (after "y_k=" for a sample line).
        if (shape == Shape::Lines) {
            caret = eq.lines[eq.lines.size() / 2];
            for (int i = 0; i < 4; ++i) caret = caret->next;
        } else {
            caret = eq.lines.front();
            for (int i = 0; i < count / 2; ++i) caret = caret->next;
        }
        sheet->SetCaretElement(caret);
        sheet->Refresh(0);
    }
    void key(int k, const QString& text = {}) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(sheet.get(), &e);
    }
    void typeQ() { key(Qt::Key_Q, QStringLiteral("q")); }
};

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The 10-line keystroke, measured once per process (ms per key).
double yardstick() {
    static const double perKey = [] {
        EditFixture f(Shape::Lines, 10);
        for (int i = 0; i < 20; ++i) {
            f.typeQ();
            f.key(Qt::Key_Backspace);
        }
        const auto start = Clock::now();
        constexpr int kRounds = 200;
        for (int i = 0; i < kRounds; ++i) {
            f.typeQ();
            f.key(Qt::Key_Backspace);
        }
        return msSince(start) / (2 * kRounds);
    }();
    return perKey;
}

void report(benchmark::State& state, double totalMs, int64_t operations) {
    const double perOp = operations > 0 ? totalMs / double(operations) : 0;
    state.counters["ms_per_op"] = perOp;
    state.counters["x_10_lines"] = yardstick() > 0 ? perOp / yardstick() : 0;
}

// One iteration types a character and deletes it again: two keystrokes.
void keystroke(benchmark::State& state, Shape shape) {
    EditFixture f(shape, int(state.range(0)));
    double total = 0;
    int64_t keys = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        f.typeQ();
        f.key(Qt::Key_Backspace);
        benchmark::DoNotOptimize(f.sheet->shownPicture());
        const double ms = msSince(start);
        state.SetIterationTime(ms / 1000.0);
        total += ms;
        keys += 2;
    }
    report(state, total, keys);
}

// One iteration types a character (not timed) and undoes it (timed).
void undo(benchmark::State& state, Shape shape) {
    EditFixture f(shape, int(state.range(0)));
    double total = 0;
    int64_t undos = 0;
    for (auto _ : state) {
        f.typeQ();
        const auto start = Clock::now();
        f.sheet->Undo();
        benchmark::DoNotOptimize(f.sheet->shownPicture());
        const double ms = msSince(start);
        state.SetIterationTime(ms / 1000.0);
        total += ms;
        ++undos;
    }
    report(state, total, undos);
}

void BM_Keystroke(benchmark::State& state) { keystroke(state, Shape::Lines); }
void BM_KeystrokeOneLine(benchmark::State& state) { keystroke(state, Shape::OneLine); }
void BM_Undo(benchmark::State& state) { undo(state, Shape::Lines); }
void BM_UndoOneLine(benchmark::State& state) { undo(state, Shape::OneLine); }

}  // namespace

BENCHMARK(BM_Keystroke)->Arg(10)->Arg(1000)->Arg(10000)->Arg(40000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeOneLine)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(40000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Undo)->Arg(10)->Arg(1000)->Arg(10000)->Arg(40000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoOneLine)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
