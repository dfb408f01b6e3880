// The notes at the end of a session and at the next start, through the built
// program on an X server (run under xvfb-run), as a user meets them: every
// saved equation is also filed into the notes ("dw1" bit 0x400), and the
// notes are the side panel's shown view.
// - BM_NotesAtExitAndStart/lines:N: a document of N sample lines opened,
//   then five times, at a user's pace (a save every 1.5 seconds), a letter
//   typed and Ctrl+S (each save files a note of the whole document), then
//   Ctrl+W: from Ctrl+W to the program's end (exit_ms) and the size of the
//   notes file it wrote (notes_kb). Then the program started again in that
//   home with no document, and in a copy of the home without the notes file
//   (both started once before): the time to the first painted frame of each
//   (first_frame_ms, first_frame_empty_ms); for the next four seconds after
//   each first frame, letters typed and erased one at a time: the longest
//   wait from a key to its repaint (max_key_ms_after_start while the notes'
//   pictures are drawn, max_key_ms_after_empty_start without them). Each
//   start is then watched until
//   the program is idle (its CPU time grows by less than 20 ms in a
//   second): the CPU time it took (start_cpu_ms, start_cpu_empty_ms) and the
//   most memory it held by then (start_peak_mb, start_peak_empty_mb, its
//   peak resident set).
// Without an X server with the XTEST and DAMAGE extensions the benchmark is
// skipped.
#include "model/tree/EqBuilder.h"
#include "model/tree/EqModel.h"
#include "platform/AppContext.h"
#include "platform/RegKey.h"
#include "platform/RegistryStore.h"
#include "shell/core/AfxFile.h"
#include "tests/common/ModelFixtures.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QTemporaryDir>

// After Qt: the X headers define words Qt uses.
#include "XBench.h"

#include <unistd.h>

#include <algorithm>
#include <vector>

using namespace toliva;
using namespace toliva::bench;

namespace {

constexpr int kSaves = 5;

// The program started in a home, with or without a document; killed when
// it goes.
class HomeProgram {
public:
    ~HomeProgram() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(-1);
        }
    }
    bool start(const QString& home, const QStringList& arguments) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TOLIVA_HOME"), home);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        // Another build of the program, to compare two builds with one bench.
        const QString other = qEnvironmentVariable("TOLIVA_BENCH_PROGRAM");
        process.start(other.isEmpty() ? QStringLiteral(TOLIVA_PROGRAM) : other, arguments);
        return process.waitForStarted(-1);
    }
    QProcess process;
};

// The settings a user who files every saved equation into the notes and
// looks at them has: written into the home's registry before the start.
bool writeNotesSettings(const QString& home) {
    qputenv("TOLIVA_HOME", home.toLocal8Bit());
    RegistryStore::resetInstance();
    bool written = false;
    {
        RegKey key;
        written = OpenRegKey(kAppSettingsKey, key) &&
                  WriteRegDword(key, QStringLiteral("dw1"), int(AppContext::kDefaultOptions | OptFileIntoNotes)) &&
                  WriteRegDword(key, QStringLiteral("CTS_enhli"), 0);
    }
    RegistryStore::resetInstance();
    return written;
}

// The program's window once it shows (watched for repaints), or 0.
Window windowOnceShown(XSession& x, HomeProgram& program) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(kStartBoundMs);
    Window w = 0;
    while (!(w = x.windowOf(program.process.processId())) && Clock::now() < deadline) usleep(5000);
    if (w) x.watch(w);
    return w;
}

// Waits until the file's last change is later than since; false after the
// bound.
bool waitWritten(const QString& path, const QDateTime& since) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(kStartBoundMs);
    while (Clock::now() < deadline) {
        const QFileInfo info(path);
        if (info.exists() && info.lastModified() > since) return true;
        usleep(20000);
    }
    return false;
}

// The most memory the running process has held (its peak resident set), in
// megabytes; negative when it cannot be told.
double peakResidentMb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith("VmHWM:")) continue;
        return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// The CPU time the process has used, user and system, in milliseconds;
// negative when it cannot be told.
double cpuMs(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command's name, which ends with the last ')'.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return -1;
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return (fields[11].toDouble() + fields[12].toDouble()) * 1000.0 / ticks;
}

// Waits until the process is idle (its CPU time grows by less than 20 ms in
// a second, bounded by the start's bound many times over): its CPU time
// then.
double cpuWhenIdle(qint64 pid) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(kStartBoundMs) * 10;
    double before = cpuMs(pid);
    while (Clock::now() < deadline) {
        usleep(1000 * 1000);
        const double now = cpuMs(pid);
        if (now < 0 || now - before < 20) return now;
        before = now;
    }
    return cpuMs(pid);
}

// Copies the folder from into the existing folder to, with all it holds.
bool copyTree(const QString& from, const QString& to) {
    const QDir source(from);
    for (const QFileInfo& entry : source.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isSymLink()) continue;
        if (entry.isDir()) {
            if (!QDir().mkpath(target) || !copyTree(entry.filePath(), target)) return false;
        } else if (!QFile::copy(entry.filePath(), target)) {
            return false;
        }
    }
    return true;
}

// The program started with no document in home: the time to its first
// painted frame; negative when it showed none.
double firstFrame(XSession& x, HomeProgram& program, const QString& home) {
    x.watchNewWindows();
    const auto started = Clock::now();
    if (!program.start(home, {})) return -1;
    Clock::time_point painted;
    if (!x.waitRepaint(kStartBoundMs, &painted)) return -1;
    return msBetween(started, painted);
}

void BM_NotesAtExitAndStart(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir home, emptyHome;
        const QString document = QDir(home.path()).filePath(QStringLiteral("notes.afx"));
        {
            EqModel eq(test::builtInStyle());
            EqBuilder b(&eq);
            for (int k = 0; k < int(state.range(0)); ++k) test::addSampleLine(b, k);
            QFile file(document);
            if (!file.open(QIODevice::WriteOnly) || !file.write(AfxArchiveBytes(&eq, 300.0f, 200.0f))) {
                state.SkipWithError("the document could not be written");
                return;
            }
        }
        if (!writeNotesSettings(home.path())) {
            state.SkipWithError("the settings could not be written");
            return;
        }
        double exitMs = 0;
        {
            XSession x;
            if (!x.usable()) {
                state.SkipWithError("no X server with the XTEST and DAMAGE extensions");
                return;
            }
            HomeProgram program;
            if (!program.start(home.path(), {document})) {
                state.SkipWithError("the program did not start");
                return;
            }
            const Window w = windowOnceShown(x, program);
            if (!w) {
                state.SkipWithError("the program's window did not appear");
                return;
            }
            Clock::time_point last;
            x.waitStill(1500, &last);
            x.focus(w);
            for (int i = 0; i < kSaves; ++i) {
                const auto began = Clock::now();
                const QDateTime before = QFileInfo(document).lastModified();
                x.key(XK_q);
                x.waitStill(300, &last);
                x.ctrlKey(XK_s);
                if (!waitWritten(document, before)) {
                    state.SkipWithError("Ctrl+S did not save the document");
                    return;
                }
                x.waitStill(500, &last);
                // A user's pace: a save every second and a half.
                const auto next = began + std::chrono::milliseconds(1500);
                while (Clock::now() < next) usleep(20000);
            }
            const auto closing = Clock::now();
            x.ctrlKey(XK_w);
            if (!program.process.waitForFinished(kStartBoundMs * 4)) {
                state.SkipWithError("the program did not end after Ctrl+W");
                return;
            }
            exitMs = msBetween(closing, Clock::now());
        }
        const QString notes = QDir(home.path()).filePath(QStringLiteral("Toliva/KwMEMO.dat"));
        state.counters["notes_kb"] = double(QFileInfo(notes).size()) / 1024.0;
        // The empty home is the same home without the notes.
        if (!copyTree(home.path(), emptyHome.path()) ||
            !QFile::remove(QDir(emptyHome.path()).filePath(QStringLiteral("Toliva/KwMEMO.dat")))) {
            state.SkipWithError("the home could not be copied");
            return;
        }

        // Each start, with the notes and without them, is typed into for
        // four seconds after its first frame, so that the two differ only by
        // the notes; the longest key wait of each.
        auto typeAfterStart = [&](XSession& x, HomeProgram& program, double firstFrameMs, double* maxKey) {
            const Window w = firstFrameMs < 0 ? 0 : windowOnceShown(x, program);
            if (!w) return false;
            x.focus(w);
            const auto until = Clock::now() + std::chrono::seconds(4);
            for (int i = 0; Clock::now() < until; ++i) {
                const auto sent = Clock::now();
                x.key(i % 2 ? XK_BackSpace : XK_q);
                Clock::time_point painted;
                if (!x.waitRepaint(kRepaintBoundMs, &painted)) return false;
                *maxKey = std::max(*maxKey, msBetween(sent, painted));
                x.waitStill(30, &painted);
            }
            return true;
        };
        double emptyMs = 0, notesMs = 0, maxKeyMs = 0, emptyMaxKeyMs = 0, peakMb = 0, cpu = 0, emptyCpu = 0,
               emptyPeakMb = 0;
        {
            XSession x;
            HomeProgram program;
            emptyMs = firstFrame(x, program, emptyHome.path());
            if (!typeAfterStart(x, program, emptyMs, &emptyMaxKeyMs)) {
                state.SkipWithError("a key was not repainted after the start without the notes");
                return;
            }
            emptyCpu = cpuWhenIdle(program.process.processId());
            emptyPeakMb = peakResidentMb(program.process.processId());
        }
        {
            XSession x;
            HomeProgram program;
            notesMs = firstFrame(x, program, home.path());
            if (!typeAfterStart(x, program, notesMs, &maxKeyMs)) {
                state.SkipWithError("a key was not repainted after the start with the notes");
                return;
            }
            cpu = cpuWhenIdle(program.process.processId());
            peakMb = peakResidentMb(program.process.processId());
        }
        state.counters["exit_ms"] = exitMs;
        state.counters["first_frame_ms"] = notesMs;
        state.counters["first_frame_empty_ms"] = emptyMs;
        state.counters["max_key_ms_after_start"] = maxKeyMs;
        state.counters["max_key_ms_after_empty_start"] = emptyMaxKeyMs;
        state.counters["start_peak_mb"] = peakMb;
        state.counters["start_peak_empty_mb"] = emptyPeakMb;
        state.counters["start_cpu_ms"] = cpu;
        state.counters["start_cpu_empty_ms"] = emptyCpu;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NotesAtExitAndStart)
    ->ArgName("lines")
    ->Arg(2000)
    ->Arg(17000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
