#include "platform/ShellService.h"

#include "platform/SafeFile.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace toliva {

int ShellResultForMissing(const QString& path) {
    const QFileInfo info(path);
    if (info.exists()) return 0;
    return info.absoluteDir().exists() ? ShellFileNotFound : ShellPathNotFound;
}

namespace {

// Starts program with arguments without copying this process: a fork marks
// every page of the heap copy-on-write, so that the first writes to a large
// document after it fault page by page and hold the window for seconds. The
// program runs in a session of its own, as a detached one does, with none
// of this program's descriptors beyond the standard three (its output to
// nowhere when quiet), and a thread waits for its end, so that it leaves no
// zombie, and hands ended whether it failed. False when it did not start.
bool spawnProgram(const QString& path, const QStringList& arguments, bool quiet, std::function<void(bool)> ended) {
    if (path.isEmpty()) return false;
    const QByteArray program = EncodeFileName(path);
    std::vector<QByteArray> words{program};
    for (const QString& argument : arguments) words.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) return false;
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    // A bare name is looked for on the PATH, as QProcess does.
    const int started = posix_spawnp(&pid, program.constData(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (started != 0) return false;
    std::thread([pid, ended = std::move(ended)] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (ended) ended(!WIFEXITED(status) || WEXITSTATUS(status) != 0);
    }).detach();
    return true;
}

// Hands target to the desktop's opener, or without one to Qt's desktop
// services as url. The opener may hand it on and end at once, or run the
// program it chose until that ends: either way its failure comes only when
// it ends, so it is watched rather than waited for, and told to failed on
// this thread. A program still running when this one ends keeps running.
// Its word on a failure goes where this program's own go.
int openWithOpener(const QString& target, const QUrl& url, const ShellOpenFailed& failed) {
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) return QDesktopServices::openUrl(url) ? ShellOpened : ShellNoAssociation;
    QObject* receiver = failed ? new QObject() : nullptr;
    std::function<void(bool)> ended;
    if (receiver)
        ended = [receiver, failed](bool failure) {
            QMetaObject::invokeMethod(
                receiver,
                [receiver, failed, failure] {
                    if (failure) failed(ShellNoAssociation);
                    receiver->deleteLater();
                },
                Qt::QueuedConnection);
        };
    if (spawnProgram(opener, {target}, true, std::move(ended))) return ShellOpened;
    delete receiver;
    return ShellNoAssociation;
}

}  // namespace

int DesktopShellService::openDocument(const QString& path, const ShellOpenFailed& failed) {
    if (const int missing = ShellResultForMissing(path)) return missing;
    return openWithOpener(path, QUrl::fromLocalFile(path), failed);
}

bool DesktopShellService::openUrl(const QString& url) { return openWithOpener(url, QUrl(url), {}) == ShellOpened; }

bool DesktopShellService::startProgram(const QString& path, const QStringList& arguments) {
    return spawnProgram(path, arguments, false, {});
}

int RecordingShellService::openDocument(const QString& path, const ShellOpenFailed& failed) {
    documents.push_back(path);
    if (forcedResult) return forcedResult;
    if (const int missing = ShellResultForMissing(path)) return missing;
    if (laterResult && failed && QCoreApplication::instance()) {
        const int result = laterResult;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [failed, result] { failed(result); }, Qt::QueuedConnection);
    }
    return ShellOpened;
}

bool RecordingShellService::openUrl(const QString& url) {
    urls.push_back(url);
    return true;
}

bool RecordingShellService::startProgram(const QString& path, const QStringList& arguments) {
    programs.emplace_back(path, arguments);
    return startSucceeds;
}

namespace {
ShellService* g_shell = nullptr;
}

ShellService& shellService() {
    static DesktopShellService desktop;
    return g_shell ? *g_shell : desktop;
}

void setShellService(ShellService* service) { g_shell = service; }

ScopedShellService::ScopedShellService(ShellService* service) : m_previous(g_shell) { g_shell = service; }
ScopedShellService::~ScopedShellService() { g_shell = m_previous; }

}  // namespace toliva
