/*
 * Runs the built tool as a child process and keeps one gallery of its pictures shared by the
 * tests. eqtool forks and executes the tool's copy in the test program's folder, with the parent's
 * environment plus chosen settings and an optional file-size limit. It reads standard output and
 * standard error through two pipes polled together, then returns the exit status and both texts.
 * MakeSharedGallery runs "gallery" into the folder named by TOLIVA_EQTOOL_GALLERY and stores that
 * run's outcome beside the pictures. SharedGallery reads that outcome back once, or without such a
 * folder makes its own gallery in a scratch folder.
 */
#include "EqtoolRun.h"

#include "ScratchProgramFolder.h"
#include "TestSupport.h"
#include "platform/SafeFile.h"

#include <QDir>

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace toliva::test {
namespace {

// Copies the parent's environment. For each setting it then drops the entries with the same name
// and appends the setting, so "XDG_RUNTIME_DIR=" leaves that variable set but empty.
QList<QByteArray> environmentWith(const QList<QByteArray>& settings) {
    QList<QByteArray> env;
    for (char** e = environ; *e; ++e) env << QByteArray(*e);
    for (const QByteArray& setting : settings) {
        // The name keeps its '=', so that TOLIVA_HOME= does not also remove a TOLIVA_HOMEDIR
        // entry.
        const QByteArray name = setting.left(setting.indexOf('=') + 1);
        env.removeIf([&](const QByteArray& e) { return e.startsWith(name); });
        env << setting;
    }
    return env;
}

// The outcome of the run that made a shared gallery, kept beside its
// pictures.
const QString kRunOut = QStringLiteral("/eqtool-out.txt");
const QString kRunErr = QStringLiteral("/eqtool-err.txt");
const QString kRunExit = QStringLiteral("/eqtool-exit.txt");

// If the status file is missing or is not a number, the exit code keeps its default and the error
// text names the test that makes the gallery.
ToolRun readGalleryRun(const QString& folder) {
    ToolRun r;
    bool made = false;
    const int exitCode = readFile(folder + kRunExit).trimmed().toInt(&made);
    if (!made) {
        r.err = QStringLiteral("no gallery was made in %1 (the test EqtoolGalleryMade makes it)").arg(folder);
        return r;
    }
    r.exitCode = exitCode;
    r.out = QString::fromUtf8(readFile(folder + kRunOut));
    r.err = QString::fromUtf8(readFile(folder + kRunErr));
    return r;
}

Gallery listGallery(const QString& folder, ToolRun run) {
    Gallery g;
    g.folder = folder;
    g.run = std::move(run);
    g.pictures = QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files);
    return g;
}

// execve needs a null-terminated array. The pointers aim into the list's buffers, so the list must
// outlive the array and stay unchanged.
std::vector<char*> pointers(QList<QByteArray>& list) {
    std::vector<char*> p;
    for (QByteArray& b : list) p.push_back(b.data());
    p.push_back(nullptr);
    return p;
}

}  // namespace

ToolRun eqtool(const QStringList& args, const ToolLimits& limits) {
    // Everything the child needs is made before fork: after it, only calls
    // that are safe in the child of a threaded program run.
    // The copy in the test's program folder, so that nothing it does writes
    // beside the built program.
    QList<QByteArray> argv{EncodeFileName(ProgramInCopy(QStringLiteral(EQTOOL_PATH)))};
    for (const QString& a : args) argv << EncodeFileName(a);
    QList<QByteArray> env = environmentWith(limits.environment);
    std::vector<char*> argp = pointers(argv);
    std::vector<char*> envp = pointers(env);
    struct rlimit limit {};
    limit.rlim_cur = limit.rlim_max = rlim_t(limits.fileSizeBytes);
    // Pipes, not files: the file-size limit must not cut the messages.
    int out[2], err[2];
    ToolRun r;
    // Close-on-exec keeps the pipe ends out of the tool. Only the copies on 1 and 2 survive
    // execve, so each pipe reaches end of file once the tool exits.
    if (::pipe2(out, O_CLOEXEC) != 0) return r;
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return r;
    }

    // If fork fails, the closed write ends make both reads end at once, and the run returns
    // without a status.
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::dup2(out[1], 1) < 0 || ::dup2(err[1], 2) < 0) ::_exit(127);
        if (limits.fileSizeBytes > 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
        }
        ::execve(argp[0], argp.data(), envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    QByteArray outBytes, errBytes;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    QByteArray* sinks[2] = {&outBytes, &errBytes};
    // No time limit of its own: a slow machine makes a run slow, not wrong,
    // and a run that never ends is ended by the test runner's limit.
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR) continue;
        // A poll error other than an interruption kills the child and stops the reading.
        if (ready <= 0) {
            if (pid > 0) ::kill(pid, SIGKILL);
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !fds[i].revents) continue;
            char chunk[4096];
            // A read of 0 is end of file. Any error other than EINTR also closes that side, and
            // its negative fd then makes poll skip it.
            const ssize_t n = ::read(fds[i].fd, chunk, sizeof chunk);
            if (n > 0) {
                sinks[i]->append(chunk, n);
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
            }
        }
    }
    for (const pollfd& f : fds)
        if (f.fd >= 0) ::close(f.fd);
    if (pid < 0) return r;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A tool ended by a signal leaves the exit code at its default.
    if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    r.out = QString::fromUtf8(outBytes);
    r.err = QString::fromUtf8(errBytes);
    return r;
}

QString SharedGalleryFolder() { return QString::fromLocal8Bit(qgetenv("TOLIVA_EQTOOL_GALLERY")); }

// The old gallery is removed first. The folder is made after the run in case the tool made none,
// so that the three outcome files can be written.
ToolRun MakeSharedGallery() {
    const QString folder = SharedGalleryFolder();
    if (folder.isEmpty()) return {};
    QDir(folder).removeRecursively();
    const ToolRun run = eqtool({QStringLiteral("gallery"), folder});
    if (QDir().mkpath(folder)) {
        writeFile(folder + kRunOut, run.out.toUtf8());
        writeFile(folder + kRunErr, run.err.toUtf8());
        writeFile(folder + kRunExit, QByteArray::number(run.exitCode));
    }
    return run;
}

const Gallery& SharedGallery() {
    // Built once, on the first call. Without a named folder, the scratch folder is static, so its
    // pictures last as long as the program.
    static const Gallery gallery = [] {
        const QString folder = SharedGalleryFolder();
        if (!folder.isEmpty()) return listGallery(folder, readGalleryRun(folder));
        static const ScratchFolder scratch;
        return listGallery(scratch.path(), eqtool({QStringLiteral("gallery"), scratch.path()}));
    }();
    return gallery;
}

}  // namespace toliva::test
