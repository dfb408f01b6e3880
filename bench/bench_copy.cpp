// Ctrl+C of a 1,000-line equation in the program as it runs (started in
// this process, its library panel open with the notes shown, the whole
// equation selected), through the copy command of the sheet and the
// system clipboard:
// - BM_CopyUntilServed: from the command to the clipboard holding the copy
//   (the "served_ms" counter) and to the command's return; the program's
//   idle turn after it (where the note draws its picture) is left out.
// - BM_CopyWithIdleTurn: the command and the event loop's turn after it, as
//   the user waits for the window to answer again.
// - BM_PastePng: another program's paste of the copy's PNG, from the
//   clipboard's deferred data (drawn and encoded when asked for; the
//   metafile, which is always drawn first, with it). BM_PastePngAfterMetafile:
//   the same after the metafile was asked for.
#include "../tests/common/ModelFixtures.h"
#include "BenchProgram.h"
#include "editing/ClipboardFormats.h"
#include "editing/CommandCodes.h"
#include "library/ui/CDlgMFCB.h"
#include "library/ui/CKwCTSheet.h"
#include "model/tree/EqModel.h"
#include "platform/ClipboardService.h"
#include "sheet/CKwEESheet.h"
#include "shell/CMainFrame.h"
#include "shell/CTolivaDoc.h"
#include "shell/CTolivaView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QMimeData>

#include <chrono>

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
    Program() {
        if (!program.app) return;
        EqModel eq(program.app->document()->equation()->settings);
        EqBuilder b(&eq);
        for (int k = 0; k < kLines; ++k) test::addSampleLine(b, k);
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

void BM_CopyUntilServed(benchmark::State& state) {
    Program p;
    if (!p.started(state)) return;
    double served = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        p.sheet().ExecuteCommand(CMD_COPY);
        served += std::chrono::duration<double, std::milli>(p.clipboard.written - start).count();
        state.PauseTiming();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["served_ms"] = benchmark::Counter(served, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CopyUntilServed)->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_CopyWithIdleTurn(benchmark::State& state) {
    Program p;
    if (!p.started(state)) return;
    for (auto _ : state) {
        p.sheet().ExecuteCommand(CMD_COPY);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_CopyWithIdleTurn)->Unit(benchmark::kMillisecond)->Iterations(8);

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
    Program p;
    if (!p.started(state)) return;
    QByteArray png;
    for (auto _ : state) {
        state.PauseTiming();
        p.sheet().ExecuteCommand(CMD_COPY);
        QApplication::processEvents();
        if (metafileFirst) benchmark::DoNotOptimize(p.clipboard.mimeData()->data(kMetafileFormat).size());
        state.ResumeTiming();
        png = p.clipboard.mimeData()->data(kPngFormat);
    }
    const QSize size = pngSize(png);
    state.counters["width"] = size.width();
    state.counters["height"] = size.height();
    state.counters["png_kB"] = double(png.size()) / 1024;
}

void BM_PastePng(benchmark::State& state) { pastePng(state, false); }
BENCHMARK(BM_PastePng)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_PastePngAfterMetafile(benchmark::State& state) { pastePng(state, true); }
BENCHMARK(BM_PastePngAfterMetafile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
