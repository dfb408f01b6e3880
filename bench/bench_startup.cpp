// Start-up of the editor as a user sees it: the built program started on an
// X server (run under xvfb-run) with no document, from starting it to its
// window mapped, to its first painted frame and to its last repaint before
// it stays still. The program runs from its build folder with its data
// beside it, in a home of its own.
// - BM_StartToFirstFrame/again:0: each run in a fresh home, so each is the
//   user's first start (the settings store made, the document type and the
//   program made known to the desktop).
// - BM_StartToFirstFrame/again:1: every run in the same home, started once
//   before the runs that count.
// TOLIVA_BENCH_PROGRAM names another build of the program to start instead,
// so that two builds can be timed in turn on the same machine. Without an X
// server with the DAMAGE extension the benchmarks are skipped.
#include <benchmark/benchmark.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// After Qt: the X headers define words Qt uses.
#include "XBench.h"

using namespace toliva::bench;

namespace {

// The program started with no document in home; killed when it goes.
class StartedProgram {
public:
    explicit StartedProgram(const QString& home) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TOLIVA_HOME"), home);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    }
    ~StartedProgram() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(-1);
        }
    }
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    bool start() {
        // Another build of the program (to compare two) when named.
        const QString other = qEnvironmentVariable("TOLIVA_BENCH_PROGRAM");
        m_process.start(other.isEmpty() ? QStringLiteral(TOLIVA_PROGRAM) : other, {});
        return m_process.waitForStarted(-1);
    }

private:
    QProcess m_process;
};

// One start in home: the times from starting to the window mapped, to the
// first frame and to the last repaint. False (and the benchmark skipped)
// when the program did not show a painted window.
bool startOnce(benchmark::State& state, const QString& home, double* mapped, double* first, double* still) {
    XSession x;
    if (!x.usable()) {
        state.SkipWithError("no X server with the XTEST and DAMAGE extensions");
        return false;
    }
    x.watchNewWindows();
    StartedProgram program(home);
    const auto started = Clock::now();
    if (!program.start()) {
        state.SkipWithError("the program did not start");
        return false;
    }
    Clock::time_point painted;
    if (!x.waitRepaint(kStartBoundMs, &painted)) {
        state.SkipWithError("the window was not painted");
        return false;
    }
    Clock::time_point last = painted;
    x.waitStill(1500, &last);
    *mapped = x.mapped ? msBetween(started, x.mappedAt) : 0;
    *first = msBetween(started, painted);
    *still = msBetween(started, last);
    return true;
}

void BM_StartToFirstFrame(benchmark::State& state) {
    const bool firstStart = state.range(0) == 0;
    std::unique_ptr<QTemporaryDir> home = std::make_unique<QTemporaryDir>();
    double mappedMs = 0, firstMs = 0, stillMs = 0;
    // A later start finds the home the first start made.
    if (!firstStart && !startOnce(state, home->path(), &mappedMs, &firstMs, &stillMs)) return;
    std::vector<double> mapped, first, still;
    for (auto _ : state) {
        if (firstStart) {
            state.PauseTiming();
            home = std::make_unique<QTemporaryDir>();
            state.ResumeTiming();
        }
        if (!startOnce(state, home->path(), &mappedMs, &firstMs, &stillMs)) return;
        mapped.push_back(mappedMs);
        first.push_back(firstMs);
        still.push_back(stillMs);
    }
    state.counters["mapped_ms"] = percentile(mapped, 0.5);
    state.counters["first_frame_ms"] = percentile(first, 0.5);
    state.counters["first_frame_min_ms"] = percentile(first, 0.0);
    state.counters["first_frame_max_ms"] = percentile(first, 1.0);
    state.counters["still_ms"] = percentile(still, 0.5);
}
BENCHMARK(BM_StartToFirstFrame)->ArgName("again")->Arg(0)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
