// The program's real window on an X server (run under xvfb-run): keys sent
// through the XTEST extension, repaints seen through the DAMAGE extension,
// as a user would see them.
// - BM_KeyLatency: one key at a time into a 50-line document, from the key to
//   the first repaint of at least 8 x 8 pixels (the caret's blink is
//   smaller); the median, 90th and 99th percentile, and the program's CPU
//   time per key.
// - BM_KeyLatencyOneLine: the same in a document of one line of a number of
//   characters, typed at the start of the line where the document opens.
// - BM_EditKeysOneLine: in a document of one line of a number of
//   characters, rounds of a letter at the start of the line (the first key
//   of a typed run), Backspace (deleting it again) and Ctrl+Z twice (giving
//   back the letter, then the line as it was): for each of the three kinds
//   the median latency and the program's CPU time per key, leaving out the
//   first round; and the session's first undo (in that round) on its own.
//   Each key is sent once the program is idle after the one before, so that
//   a key's figures hold its own work only.
// - BM_KeyBurst: 200 keys sent at once; from the first key to the last
//   repaint.
// - BM_StartToFirstFrame: from starting the program with the document to its
//   window mapped, to its first painted frame and to its last repaint before
//   it stays still.
// - BM_FirstClick: a click into a document of many lines on the program's
//   first start in its home (the start that registers the document type and
//   starts the desktop's cache tools), then a letter; from the click to the
//   first repaint after it, for the first click and the median of later ones,
//   and the program's CPU time for each.
// - BM_SidewaysKey: a letter typed at the end of a line far wider than the
//   window, above many sample lines, after the view was scrolled left by the
//   wheel far enough that the caret must be brought back: each key grows the
//   line and scrolls the view sideways. Latency and CPU time per key.
// - BM_StartToFirstFrame: from starting the program with the document to its
//   window mapped, to its first painted frame and to its last repaint before
//   it stays still.
// - BM_SelectLines: a document of a number of sample lines selected three
//   ways, each from a still window with nothing selected and the caret at
//   the start: Ctrl+A; Shift+Ctrl+End; a drag with the mouse from a quarter
//   of the window to its lower right. For each, from the key (the button's
//   release) to the first repaint, and the program's CPU time until it is
//   idle again.
// - BM_OpenLines: the program started with a document of a number of sample
//   lines: from the start to the window's first answer to a window
//   manager's ping, to the first frame showing the document's ink, and to
//   the program idle; its CPU time until then, and the longest a ping
//   waited for its answer meanwhile (one after another from the window's
//   mapping on).
// - BM_KeyDuringLayout: the program started with a document of a number of
//   sample lines, and a key pressed as soon as the first page shows, while
//   the rest is still being laid out: Ctrl+End, Ctrl+A, Shift+Ctrl+End, each
//   in a program of its own, a Shift alone given first. For each, the
//   answer to a ping sent right after the key, the longest ping from then
//   until the program is idle (how long the key, or the work it left for
//   later, held the window), the time until then and the program's CPU
//   time from the key until then.
// Without an X server with both extensions the benchmarks are skipped.
#include "model/tree/EqBuilder.h"
#include "model/tree/EqModel.h"
#include "shell/core/AfxFile.h"
#include "tests/common/ModelFixtures.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QTemporaryDir>

// After Qt: the X headers define words Qt uses.
#include "XBench.h"

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace toliva;
using namespace toliva::bench;

namespace {

// The program with a document of sample lines, in a home of its own.
class RunningProgram {
public:
    // lines sample lines, or with oneLine one line of that many characters;
    // with wideFirst a line of 400 characters before the sample lines.
    explicit RunningProgram(int lines, bool oneLine = false, bool wideFirst = false) {
        EqModel eq(test::builtInStyle());
        EqBuilder b(&eq);
        if (wideFirst) b.text(b.line(), std::u16string(400, u'w'), EqTypeCharItalic);
        if (oneLine) {
            std::u16string text;
            for (int i = 0; i < lines; ++i) text += char16_t(u'a' + i % 26);
            b.text(b.line(), text, EqTypeCharItalic);
        } else {
            for (int k = 0; k < lines; ++k) test::addSampleLine(b, k);
        }
        m_document = m_home.filePath(QStringLiteral("bench.afx"));
        QFile file(m_document);
        if (file.open(QIODevice::WriteOnly)) file.write(AfxArchiveBytes(&eq, 300.0f, 200.0f));
    }
    ~RunningProgram() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(-1);
        }
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool start() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TOLIVA_HOME"), m_home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        // Another build of the program, to compare two builds with one bench.
        const QString other = qEnvironmentVariable("TOLIVA_BENCH_PROGRAM");
        process.start(other.isEmpty() ? QStringLiteral(TOLIVA_PROGRAM) : other, {m_document});
        return process.waitForStarted(-1);
    }

    // The program's user and system CPU time so far, in ms.
    double cpuMs() const {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(process.processId()));
        if (!stat.open(QIODevice::ReadOnly)) return 0;
        const QByteArray text = stat.readAll();
        // The fields after the command's closing parenthesis; utime and
        // stime are the 12th and 13th of them.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 13) return 0;
        const double ticks = fields[11].toDouble() + fields[12].toDouble();
        return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
    }

    // Waits until the program has used no CPU time for a while: the work of
    // a key that repainted something early (the first change of a session
    // repaints more than the sheet) is done before the next key is sent.
    void waitIdle() const {
        const auto deadline = Clock::now() + std::chrono::milliseconds(kRepaintBoundMs);
        double before = cpuMs();
        while (Clock::now() < deadline) {
            usleep(100000);
            const double now = cpuMs();
            // One clock tick: the caret's blink and the like.
            if (now - before <= 1000.0 / double(sysconf(_SC_CLK_TCK))) return;
            before = now;
        }
    }

    QProcess process;

private:
    QTemporaryDir m_home;
    QString m_document;
};

// Starts the program and waits for its window to be still; the window, or 0
// with the benchmark skipped.
Window startStill(benchmark::State& state, XSession& x, RunningProgram& program) {
    if (!x.usable()) {
        state.SkipWithError("no X server with the XTEST and DAMAGE extensions");
        return 0;
    }
    if (!program.start()) {
        state.SkipWithError("the program did not start");
        return 0;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(kStartBoundMs);
    Window w = 0;
    while (!(w = x.windowOf(program.process.processId())) && Clock::now() < deadline) usleep(5000);
    if (!w) {
        state.SkipWithError("the program's window did not appear");
        return 0;
    }
    x.watch(w);
    Clock::time_point last;
    x.waitStill(1500, &last);
    x.focus(w);
    x.waitStill(500, &last);
    return w;
}

// Keys sent in a run.
constexpr int kKeys = 200;

// Keys that leave the document as it was: a letter, then Backspace.
KeySym keyAt(int i) { return i % 2 ? XK_BackSpace : XK_q; }

// keys keys, one at a time, each waited for; the latency figures.
void keyLatency(benchmark::State& state, RunningProgram& program, int keys) {
    XSession x;
    if (!startStill(state, x, program)) return;
    std::vector<double> latencies;
    double cpu = 0;
    for (auto _ : state) {
        const double cpuBefore = program.cpuMs();
        for (int i = 0; i < keys; ++i) {
            const auto sent = Clock::now();
            x.key(keyAt(i));
            Clock::time_point painted;
            if (!x.waitRepaint(kRepaintBoundMs, &painted)) {
                state.SkipWithError("a key was not repainted");
                return;
            }
            latencies.push_back(msBetween(sent, painted));
            // The rest of this key's repaints before the next key.
            x.waitStill(30, &painted);
        }
        cpu += program.cpuMs() - cpuBefore;
    }
    state.counters["median_ms"] = percentile(latencies, 0.5);
    state.counters["p90_ms"] = percentile(latencies, 0.9);
    state.counters["p99_ms"] = percentile(latencies, 0.99);
    state.counters["cpu_per_key_ms"] = latencies.empty() ? 0 : cpu / double(latencies.size());
    state.counters["max_ms"] = percentile(latencies, 1.0);
}

void BM_KeyLatency(benchmark::State& state) {
    RunningProgram program(int(state.range(0)));
    keyLatency(state, program, kKeys);
}
BENCHMARK(BM_KeyLatency)->Arg(50)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_KeyLatencyOneLine(benchmark::State& state) {
    RunningProgram program(int(state.range(0)), true);
    // Fewer keys: each costs what the whole line costs.
    keyLatency(state, program, 20);
}
BENCHMARK(BM_KeyLatencyOneLine)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_EditKeysOneLine(benchmark::State& state) {
    RunningProgram program(int(state.range(0)), true);
    XSession x;
    if (!startStill(state, x, program)) return;
    program.waitIdle();
    Clock::time_point last;
    x.waitStill(30, &last);
    // The first key of a run, Backspace, Ctrl+Z.
    struct Kind {
        const char* name;
        std::vector<double> latencies;
        double cpu = 0;
    };
    Kind kinds[3] = {{"first_key", {}, 0}, {"backspace", {}, 0}, {"undo", {}, 0}};
    // Each round leaves the line and the undo history as they were before
    // it, so that the history never holds more than two snapshots of the
    // long line.
    struct Step {
        int kind;
        KeySym sym;
        bool ctrl;
    };
    const Step round[] = {{0, XK_q, false}, {1, XK_BackSpace, false}, {2, XK_z, true}, {2, XK_z, true}};
    double firstUndoMs = -1, firstUndoCpuMs = 0;
    for (auto _ : state) {
        // The first round is not counted: it settles what the program does
        // once, on its first edit.
        for (int r = 0; r < 7; ++r) {
            for (const Step& step : round) {
                Kind& kind = kinds[step.kind];
                const double cpuBefore = program.cpuMs();
                const auto sent = Clock::now();
                if (step.ctrl) x.ctrlKey(step.sym);
                else x.key(step.sym);
                Clock::time_point painted;
                if (!x.waitRepaint(kRepaintBoundMs, &painted)) {
                    state.SkipWithError("a key was not repainted");
                    return;
                }
                const double latency = msBetween(sent, painted);
                x.waitStill(30, &painted);
                program.waitIdle();
                // What was repainted meanwhile is not the next key's.
                x.waitStill(30, &painted);
                const double cpu = program.cpuMs() - cpuBefore;
                if (r == 0) {
                    // The session's first undo, on its own: the first round
                    // is otherwise left out.
                    if (step.kind == 2 && firstUndoMs < 0) {
                        firstUndoMs = latency;
                        firstUndoCpuMs = cpu;
                    }
                    continue;
                }
                kind.latencies.push_back(latency);
                kind.cpu += cpu;
            }
        }
    }
    for (Kind& kind : kinds) {
        const std::string name = kind.name;
        state.counters[name + "_median_ms"] = percentile(kind.latencies, 0.5);
        state.counters[name + "_cpu_ms"] = kind.latencies.empty() ? 0 : kind.cpu / double(kind.latencies.size());
    }
    state.counters["first_undo_ms"] = firstUndoMs;
    state.counters["first_undo_cpu_ms"] = firstUndoCpuMs;
}
BENCHMARK(BM_EditKeysOneLine)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_KeyBurst(benchmark::State& state) {
    XSession x;
    RunningProgram program(int(state.range(0)));
    if (!startStill(state, x, program)) return;
    std::vector<double> lastRepaint;
    for (auto _ : state) {
        const auto sent = Clock::now();
        // The letters first, then as many Backspaces.
        for (int i = 0; i < kKeys; ++i) x.key(i < kKeys / 2 ? XK_q : XK_BackSpace);
        Clock::time_point last = sent;
        if (!x.waitRepaint(kRepaintBoundMs, &last)) {
            state.SkipWithError("the keys were not repainted");
            return;
        }
        x.waitStill(2000, &last);
        lastRepaint.push_back(msBetween(sent, last));
    }
    state.counters["last_repaint_ms"] = percentile(lastRepaint, 0.5);
}
BENCHMARK(BM_KeyBurst)->Arg(50)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StartToFirstFrame(benchmark::State& state) {
    std::vector<double> mapped, first, still;
    for (auto _ : state) {
        XSession x;
        if (!x.usable()) {
            state.SkipWithError("no X server with the XTEST and DAMAGE extensions");
            return;
        }
        x.watchNewWindows();
        RunningProgram program(int(state.range(0)));
        const auto started = Clock::now();
        if (!program.start()) {
            state.SkipWithError("the program did not start");
            return;
        }
        Clock::time_point painted;
        if (!x.waitRepaint(kStartBoundMs, &painted)) {
            state.SkipWithError("the window was not painted");
            return;
        }
        Clock::time_point last = painted;
        x.waitStill(1500, &last);
        mapped.push_back(x.mapped ? msBetween(started, x.mappedAt) : 0);
        first.push_back(msBetween(started, painted));
        still.push_back(msBetween(started, last));
    }
    state.counters["mapped_ms"] = percentile(mapped, 0.5);
    state.counters["first_frame_ms"] = percentile(first, 0.5);
    state.counters["still_ms"] = percentile(still, 0.5);
}
BENCHMARK(BM_StartToFirstFrame)->Arg(50)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_FirstClick(benchmark::State& state) {
    XSession x;
    RunningProgram program(int(state.range(0)));
    const Window w = startStill(state, x, program);
    if (!w) return;
    const QSize size = x.sizeOf(w);
    // Points in the sheet, about the middle of the window, a little apart.
    auto clickAt = [&](int i, double* ms, double* cpu) {
        const double cpuBefore = program.cpuMs();
        const auto sent = Clock::now();
        x.click(w, size.width() / 2 + (i % 5) * 7, size.height() / 2 + (i % 3) * 11);
        x.key(XK_q);
        Clock::time_point painted;
        if (!x.waitRepaint(kRepaintBoundMs, &painted)) return false;
        *ms = msBetween(sent, painted);
        x.waitStill(300, &painted);
        *cpu = program.cpuMs() - cpuBefore;
        x.key(XK_BackSpace);
        x.waitStill(300, &painted);
        return true;
    };
    double firstMs = 0, firstCpu = 0;
    std::vector<double> laterMs, laterCpu;
    for (auto _ : state) {
        if (!clickAt(0, &firstMs, &firstCpu)) {
            state.SkipWithError("the click was not repainted");
            return;
        }
        for (int i = 1; i <= 10; ++i) {
            double ms = 0, cpu = 0;
            if (!clickAt(i, &ms, &cpu)) {
                state.SkipWithError("a click was not repainted");
                return;
            }
            laterMs.push_back(ms);
            laterCpu.push_back(cpu);
        }
    }
    state.counters["first_click_ms"] = firstMs;
    state.counters["first_click_cpu_ms"] = firstCpu;
    state.counters["later_click_ms"] = percentile(laterMs, 0.5);
    state.counters["later_click_cpu_ms"] = percentile(laterCpu, 0.5);
}
BENCHMARK(BM_FirstClick)->Arg(10000)->Arg(40000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SidewaysKey(benchmark::State& state) {
    XSession x;
    RunningProgram program(int(state.range(0)), false, true);
    if (!startStill(state, x, program)) return;
    Clock::time_point still;
    // The end of the wide line.
    x.ctrlKey(XK_Home);
    x.key(XK_End);
    x.waitStill(1000, &still);
    std::vector<double> latencies, cpus;
    for (auto _ : state) {
        for (int i = 0; i < 30; ++i) {
            x.shiftWheel(8);
            x.waitStill(500, &still);
            const double cpuBefore = program.cpuMs();
            const auto sent = Clock::now();
            x.key(XK_q);
            Clock::time_point painted;
            if (!x.waitRepaint(kRepaintBoundMs, &painted)) {
                state.SkipWithError("a key was not repainted");
                return;
            }
            latencies.push_back(msBetween(sent, painted));
            x.waitStill(300, &painted);
            cpus.push_back(program.cpuMs() - cpuBefore);
        }
    }
    double cpu = 0;
    for (double c : cpus) cpu += c;
    state.counters["median_ms"] = percentile(latencies, 0.5);
    state.counters["p90_ms"] = percentile(latencies, 0.9);
    state.counters["cpu_per_key_ms"] = cpus.empty() ? 0 : cpu / double(cpus.size());
}
BENCHMARK(BM_SidewaysKey)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SelectLines(benchmark::State& state) {
    XSession x;
    RunningProgram program(int(state.range(0)));
    const Window w = startStill(state, x, program);
    if (!w) return;
    program.waitIdle();
    const QSize size = x.sizeOf(w);
    struct Way {
        const char* name;
        std::function<void()> act;
        double ms = 0, cpu = 0;
    };
    Way ways[] = {
        {"select_all", [&] { x.ctrlKey(XK_a); }},
        {"shift_ctrl_end", [&] { x.ctrlKey(XK_End, true); }},
        {"drag",
         [&] {
             x.drag(w, {size.width() / 4, size.height() / 4}, {size.width() - 60, size.height() - 60});
         }},
    };
    Clock::time_point still;
    for (auto _ : state) {
        for (Way& way : ways) {
            // Nothing selected, the caret at the start.
            x.ctrlKey(XK_Home);
            x.waitStill(300, &still);
            program.waitIdle();
            x.waitStill(30, &still);
            const double cpuBefore = program.cpuMs();
            const auto sent = Clock::now();
            way.act();
            Clock::time_point painted;
            if (!x.waitRepaint(kRepaintBoundMs * 4, &painted)) {
                state.SkipWithError((std::string(way.name) + " was not repainted").c_str());
                return;
            }
            way.ms = msBetween(sent, painted);
            x.waitStill(30, &painted);
            program.waitIdle();
            way.cpu = program.cpuMs() - cpuBefore;
        }
    }
    for (const Way& way : ways) {
        state.counters[std::string(way.name) + "_ms"] = way.ms;
        state.counters[std::string(way.name) + "_cpu_ms"] = way.cpu;
    }
}
BENCHMARK(BM_SelectLines)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OpenLines(benchmark::State& state) {
    double answered = -1, shown = -1, idle = -1, cpu = 0, longest = 0;
    for (auto _ : state) {
        XSession x;
        if (!x.usable()) {
            state.SkipWithError("no X server with the XTEST and DAMAGE extensions");
            return;
        }
        RunningProgram program(int(state.range(0)));
        const auto started = Clock::now();
        if (!program.start()) {
            state.SkipWithError("the program did not start");
            return;
        }
        const auto deadline = started + std::chrono::milliseconds(kStartBoundMs);
        Window w = 0;
        while (!(w = x.windowOf(program.process.processId())) && Clock::now() < deadline) usleep(5000);
        if (!w) {
            state.SkipWithError("the program's window did not appear");
            return;
        }
        // One ping after another until the document shows and the program
        // is idle.
        double lastCpu = program.cpuMs();
        auto lastCpuAt = Clock::now();
        while (Clock::now() < deadline) {
            const double ms = x.ping(w, kStartBoundMs);
            if (ms < 0) break;
            longest = std::max(longest, ms);
            if (answered < 0) answered = msBetween(started, Clock::now());
            if (shown < 0) {
                const QSize size = x.sizeOf(w);
                // The left of the sheet, below the bars, where the lines begin.
                if (x.inkIn(w, size.width() / 20, size.height() / 3, size.width() / 5, size.height() / 3) > 50)
                    shown = msBetween(started, Clock::now());
            }
            if (Clock::now() - lastCpuAt >= std::chrono::milliseconds(300)) {
                const double now = program.cpuMs();
                if (shown >= 0 && now - lastCpu <= 2000.0 / double(sysconf(_SC_CLK_TCK))) break;
                lastCpu = now;
                lastCpuAt = Clock::now();
            }
            usleep(20000);
        }
        idle = msBetween(started, Clock::now());
        cpu = program.cpuMs();
    }
    state.counters["first_answer_ms"] = answered;
    state.counters["first_page_ms"] = shown;
    state.counters["idle_ms"] = idle;
    state.counters["cpu_ms"] = cpu;
    state.counters["longest_ping_ms"] = longest;
}
BENCHMARK(BM_OpenLines)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_KeyDuringLayout(benchmark::State& state) {
    struct Way {
        const char* name;
        std::function<void(XSession&)> act;
        double answer = -1, longest = 0, cpu = 0, idle = 0;
    };
    Way ways[] = {
        {"ctrl_end", [](XSession& x) { x.ctrlKey(XK_End); }},
        {"select_all", [](XSession& x) { x.ctrlKey(XK_a); }},
        {"shift_ctrl_end", [](XSession& x) { x.ctrlKey(XK_End, true); }},
    };
    for (auto _ : state) {
        for (Way& way : ways) {
            XSession x;
            if (!x.usable()) {
                state.SkipWithError("no X server with the XTEST and DAMAGE extensions");
                return;
            }
            RunningProgram program(int(state.range(0)));
            const auto deadline = Clock::now() + std::chrono::milliseconds(kStartBoundMs);
            // Started, until its window shows the first page (ink at the left
            // of the sheet, where the lines begin); the window, or 0.
            const auto startShown = [&]() -> Window {
                if (!program.start()) return 0;
                Window w = 0;
                while (!(w = x.windowOf(program.process.processId())) && Clock::now() < deadline) usleep(5000);
                while (w && Clock::now() < deadline) {
                    if (x.ping(w, kStartBoundMs) < 0) return 0;
                    const QSize size = x.sizeOf(w);
                    if (x.inkIn(w, size.width() / 20, size.height() / 3, size.width() / 5, size.height() / 3) > 50)
                        return w;
                    usleep(10000);
                }
                return 0;
            };
            const Window w = startShown();
            if (!w) {
                state.SkipWithError("the first page was not shown");
                return;
            }
            x.focus(w);
            // The first key a program is given costs it more than any key
            // after: a Shift alone, which does nothing, takes that first.
            x.key(XK_Shift_L);
            x.ping(w, kStartBoundMs);
            const double cpuBefore = program.cpuMs();
            const auto sent = Clock::now();
            way.act(x);
            way.answer = x.ping(w, kStartBoundMs);
            way.longest = way.answer;
            // Pings one after another until the program is idle.
            double lastCpu = program.cpuMs();
            auto lastCpuAt = Clock::now();
            while (Clock::now() < deadline) {
                const double ms = x.ping(w, kStartBoundMs);
                if (ms < 0) break;
                way.longest = std::max(way.longest, ms);
                if (Clock::now() - lastCpuAt >= std::chrono::milliseconds(300)) {
                    const double now = program.cpuMs();
                    if (now - lastCpu <= 2000.0 / double(sysconf(_SC_CLK_TCK))) break;
                    lastCpu = now;
                    lastCpuAt = Clock::now();
                }
                usleep(20000);
            }
            way.idle = msBetween(sent, Clock::now());
            way.cpu = program.cpuMs() - cpuBefore;
        }
    }
    for (const Way& way : ways) {
        state.counters[std::string(way.name) + "_answer_ms"] = way.answer;
        state.counters[std::string(way.name) + "_longest_ping_ms"] = way.longest;
        state.counters[std::string(way.name) + "_cpu_ms"] = way.cpu;
        state.counters[std::string(way.name) + "_idle_ms"] = way.idle;
    }
}
BENCHMARK(BM_KeyDuringLayout)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
