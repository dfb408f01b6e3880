// Ctrl+C of a 1,000-line equation in the program as it runs (started in
// this process, its library panel open, the whole equation selected),
// through the copy command of the sheet and the system clipboard:
// - BM_CopyUntilServed/notes:1 with the notes shown, /notes:0 with the
//   tiles shown and the notes hidden (/side:0 and /side:1 as BM_PastePng's): from the command to the first moment another
//   program's request would be answered (a request posted as the command
//   returns: "served_ms"); "written_ms" when the clipboard was written.
//   Then, outside the timing, the program goes on until the copy's note has
//   its picture (drawn on a thread of its own, "note_ms" from the command)
//   and is drawn: "longest_turn_ms" is the longest the event loop did not
//   turn meanwhile (a timer ticking every millisecond), the longest another
//   program's request would have waited.
// - BM_CopyWithIdleTurn: the command and the event loop's turn after it, as
//   the user waits for the window to answer again.
// - BM_PastePng: another program's paste of the copy's PNG, from the
//   clipboard's deferred data, asked for as soon as the copy has returned
//   (drawn ahead on a thread of its own from the start: the wait for it).
//   BM_PastePngAfterMetafile: the same after the metafile was asked for.
//   /lines:10000: a document whose picture at the resolution is larger than
//   a bitmap may be (made smaller within the limit); /side:0 the picture
//   with no bound on its sides, /side:1 within the clipboard's longest side.
// - BM_TwentyCopies: twenty copies in a row with the notes shown (below).
#include "../tests/common/ModelFixtures.h"
#include "BenchProgram.h"
#include "editing/ClipboardFormats.h"
#include "editing/CommandCodes.h"
#include "editing/PictureExport.h"
#include "library/data/FormulaList.h"
#include "library/ui/CDlgMFCB.h"
#include "library/ui/CKwCTSheet.h"
#include "model/tree/EqModel.h"
#include "platform/ClipboardService.h"
#include "sheet/CKwEESheet.h"
#include "shell/CMainFrame.h"
#include "shell/CTolivaDoc.h"
#include "shell/CTolivaView.h"
// Built against an older tree, for its figures, the benchmark leaves out the
// hand-back of idle memory that tree lacks.
#if __has_include("platform/IdleMemory.h")
#include "platform/IdleMemory.h"
#define TOLIVA_IDLE_TRIM 1
#endif

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <optional>

#include <malloc.h>

using namespace toliva;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLines = 1000;

// The system clipboard, noting when it was last written.
class TimedClipboard : public SystemClipboardService {
public:
    void setMimeData(std::unique_ptr<QMimeData> mime) override {
        written = Clock::now();
        SystemClipboardService::setMimeData(std::move(mime));
    }
    Clock::time_point written;
};

// The program with the library panel on its notes and 1,000 lines in its
// document, all selected.
class Program {
public:
    explicit Program(int lines = kLines) {
        if (!program.app) return;
        EqModel eq(program.app->document()->equation()->settings);
        EqBuilder b(&eq);
        for (int k = 0; k < lines; ++k) test::addSampleLine(b, k);
        program.app->document()->equation()->swap(eq);
        program.app->frame()->resize(1200, 800);
        QApplication::processEvents();
        CDlgMFCB* panel = program.app->view()->sidePanel();
        if (!panel) return;
        // As after the panel's first paint.
        for (int i = 0; i < 3; ++i) panel->sheet(i)->SetReady(true);
        panel->SelectView(CDlgMFCB::kNotes, true);
        sheet().SelectAll();
        QApplication::processEvents();
        ready = true;
    }
    bool started(benchmark::State& state) {
        if (!ready) state.SkipWithError("the program did not start with its library panel");
        return ready;
    }
    CKwEESheet& sheet() { return *program.app->view()->sheet(); }

    TimedClipboard clipboard;
    ScopedClipboardService guard{&clipboard};
    bench::BenchProgram program{[](AppContext& context) { context.options |= OptLibraryPanel; }};
    bool ready = false;
};

double msSince(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// Runs the event loop until done() holds; the longest it did not turn
// meanwhile (a timer ticking every millisecond), in milliseconds.
double longestTurnUntil(const std::function<bool()>& done) {
    Clock::time_point lastTick = Clock::now();
    double gap = 0;
    QTimer ticks;
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        gap = std::max(gap, msSince(lastTick, now));
        lastTick = now;
    });
    ticks.start();
    while (!done()) QApplication::processEvents(QEventLoop::AllEvents, 1);
    return std::max(gap, msSince(lastTick, Clock::now()));
}

void BM_CopyUntilServed(benchmark::State& state) {
    Program p;
    if (!p.started(state)) return;
    CDlgMFCB* panel = p.program.app->view()->sidePanel();
    const bool notesShown = state.range(0) != 0;
    // side:0 as BM_PastePng's: the copy's picture with no bound on its sides.
    std::optional<ScopedCopyPngBounds> unbounded;
    if (state.range(1) == 0) unbounded.emplace(gp::kMaxBitmapPixels, std::numeric_limits<int>::max());
    panel->SelectView(notesShown ? CDlgMFCB::kNotes : CDlgMFCB::kTiles, true);
    QApplication::processEvents();
    const CKwENHList& notes = panel->sheet(CDlgMFCB::kNotes)->list();
    double served = 0, written = 0, note = 0, longest = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        p.sheet().ExecuteCommand(CMD_COPY);
        Clock::time_point answered;
        bool probed = false;
        QTimer::singleShot(0, [&] {
            answered = Clock::now();
            probed = true;
        });
        while (!probed) QApplication::processEvents(QEventLoop::AllEvents, 1);
        served += msSince(start, answered);
        written += msSince(start, p.clipboard.written);
        state.PauseTiming();
        // The program goes on until the note is drawn.
        Clock::time_point drawn;
        longest = std::max(longest, longestTurnUntil([&] {
                               if (!(notes.count() > 0 && notes.items[0]->picture.hasBytes())) return false;
                               if (drawn == Clock::time_point()) drawn = Clock::now();
                               return Clock::now() > drawn + std::chrono::milliseconds(50);
                           }));
        note += msSince(start, drawn);
        state.ResumeTiming();
    }
    state.counters["served_ms"] = benchmark::Counter(served, benchmark::Counter::kAvgIterations);
    state.counters["written_ms"] = benchmark::Counter(written, benchmark::Counter::kAvgIterations);
    state.counters["note_ms"] = benchmark::Counter(note, benchmark::Counter::kAvgIterations);
    state.counters["longest_turn_ms"] = longest;
}
BENCHMARK(BM_CopyUntilServed)
    ->ArgNames({"notes", "side"})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(8);

void BM_CopyWithIdleTurn(benchmark::State& state) {
    Program p;
    if (!p.started(state)) return;
    for (auto _ : state) {
        p.sheet().ExecuteCommand(CMD_COPY);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_CopyWithIdleTurn)->Unit(benchmark::kMillisecond)->Iterations(8);

// The process's resident memory now, in megabytes.
double residentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// The threads of the process now.
int threadCount() {
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Twenty copies of the whole document one after another with the notes
// shown, each as the user waits for the window (the copy's note drawn and
// shown): the memory the program holds once idle after the first copy and
// after the twentieth (rss_after_1_mb, rss_after_20_mb; idle: the copy's
// PNG drawn, its note shown, and the memory the allocator keeps handed
// back, as the program does when idle), the most threads at once
// (threads_most) and the size of the last copy's PNG as another program
// gets it (png_kB). The allocator is set up as the program sets it.
void BM_TwentyCopies(benchmark::State& state) {
#ifdef __GLIBC__
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
#endif
    Program p(int(state.range(0)));
    if (!p.started(state)) return;
    CDlgMFCB* panel = p.program.app->view()->sidePanel();
    const CKwENHList& notes = panel->sheet(CDlgMFCB::kNotes)->list();
    double after1 = 0, after20 = 0, longest = 0;
    int most = 0;
    QByteArray png;
    for (auto _ : state) {
        for (int copy = 1; copy <= 20; ++copy) {
            p.sheet().ExecuteCommand(CMD_COPY);
            const auto* data = qobject_cast<const DeferredMimeData*>(p.clipboard.mimeData());
            longest = std::max(longest, longestTurnUntil([&] {
                                   most = std::max(most, threadCount());
                                   return notes.count() > 0 && notes.items[0]->picture.hasBytes() && data &&
                                          !data->isMakingAhead(kPngFormat);
                               }));
            if (copy == 1 || copy == 20) {
                for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 5);
#ifdef TOLIVA_IDLE_TRIM
                IdleMemoryTrim::TrimNow();
#endif
                (copy == 1 ? after1 : after20) = residentMb();
            }
        }
        png = p.clipboard.mimeData()->data(kPngFormat);
    }
    state.counters["rss_after_1_mb"] = after1;
    state.counters["rss_after_20_mb"] = after20;
    state.counters["threads_most"] = most;
    state.counters["longest_turn_ms"] = longest;
    state.counters["png_kB"] = double(png.size()) / 1024;
}
BENCHMARK(BM_TwentyCopies)->ArgName("lines")->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The size of a PNG, read from its header.
QSize pngSize(const QByteArray& png) {
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer, "PNG").size();
}

// A new copy each time (its drawing outside the timing); metafileFirst: the
// metafile asked for first (outside the timing), as a program that takes
// every picture does.
void pastePng(benchmark::State& state, bool metafileFirst) {
    Program p(int(state.range(0)));
    if (!p.started(state)) return;
    // side:0 draws the picture with no bound on its sides (only on its
    // pixels), as copies were drawn before the bound; side:1 as the program
    // draws it.
    std::optional<ScopedCopyPngBounds> unbounded;
    if (state.range(1) == 0) unbounded.emplace(gp::kMaxBitmapPixels, std::numeric_limits<int>::max());
    QByteArray png;
    for (auto _ : state) {
        state.PauseTiming();
        QApplication::processEvents();
        p.sheet().ExecuteCommand(CMD_COPY);
        if (metafileFirst) benchmark::DoNotOptimize(p.clipboard.mimeData()->data(kMetafileFormat).size());
        state.ResumeTiming();
        // Asked for at once: the wait for the PNG drawn ahead.
        png = p.clipboard.mimeData()->data(kPngFormat);
    }
    const QSize size = pngSize(png);
    state.counters["width"] = size.width();
    state.counters["height"] = size.height();
    state.counters["png_kB"] = double(png.size()) / 1024;
}

void BM_PastePng(benchmark::State& state) { pastePng(state, false); }
BENCHMARK(BM_PastePng)
    ->ArgNames({"lines", "side"})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

void BM_PastePngAfterMetafile(benchmark::State& state) { pastePng(state, true); }
BENCHMARK(BM_PastePngAfterMetafile)
    ->ArgNames({"lines", "side"})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// Another program asks for the PNG as soon as the copy has returned, and the
// window holds its request until the PNG drawn ahead is there (as on an X
// server): the time until it is there, and the longest the event loop did
// not turn meanwhile ("longest_turn_ms", a timer ticking every millisecond),
// the longest a ping of the window manager would have waited (the notes
// hidden, so that their drawing of the copy's note is left out).
void BM_PastePngWhileAnswering(benchmark::State& state) {
    Program p;
    if (!p.started(state)) return;
    // The notes hidden: their drawing of the note is BM_CopyUntilServed's.
    p.program.app->view()->sidePanel()->SelectView(CDlgMFCB::kTiles, true);
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QApplication::processEvents();
        state.ResumeTiming();
        p.sheet().ExecuteCommand(CMD_COPY);
        const auto* data = qobject_cast<const DeferredMimeData*>(p.clipboard.mimeData());
        if (!data) {
            state.SkipWithError("the copy is not data made on request");
            return;
        }
        longest = std::max(longest, longestTurnUntil([&] { return !data->isMakingAhead(kPngFormat); }));
        benchmark::DoNotOptimize(data->data(kPngFormat).size());
    }
    state.counters["longest_turn_ms"] = longest;
}
BENCHMARK(BM_PastePngWhileAnswering)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
