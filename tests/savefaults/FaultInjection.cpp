/*
 * Puts write, sync and rename failures into this process's own calls. Each exported wrapper finds
 * the next definition through dlsym and asks fails whether to fail. It then either returns -1 with
 * errno set or passes the call on. All shared state is the single State from state(). Watch resets
 * it and turns watching on. strikes counts each operation whose path lies under the root and fails
 * the numbered one, copying the tree into killed for a kill. Stop turns watching off and returns
 * the count list, after which Struck and KilledState hold the outcome.
 */
#include "FaultInjection.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace toliva::test::faults {
namespace {

// Written only under mutex. The exception is watching, which the wrappers read first so that
// unwatched calls neither lock nor look up a path.
struct State {
    std::mutex mutex;
    std::atomic<bool> watching{false};
    std::string root;
    int failAt = 0;
    Fault fault = Fault::IoError;
    bool struck = false;
    std::vector<Operation> seen;
    // Relative path to bytes of each regular file under root at the moment a kill struck.
    std::map<QString, QByteArray> killed;
};

State& state() {
    static State* s = new State;  // never destroyed: calls may come during exit
    return *s;
}

// The next definition of a function after this program's own.
template <typename F>
F next(const char* name) {
    // RTLD_NEXT searches the objects after this one, so the wrappers below reach the next
    // definition instead of calling themselves.
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

std::string fdPath(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    // One byte is kept back because readlink does not terminate the string. An error gives an
    // empty path, which strikes ignores.
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    return n > 0 ? std::string(target, size_t(n)) : std::string();
}

// Joins without normalising, so "a/../b" stays textual. under() then compares it as text against
// the root.
std::string absolute(int dirFd, const char* path) {
    if (!path) return {};
    if (path[0] == '/') return path;
    std::string base;
    if (dirFd == AT_FDCWD) {
        char cwd[4096];
        // When the working folder cannot be read, the relative path comes back and never lies
        // under an absolute root.
        if (!::getcwd(cwd, sizeof cwd)) return path;
        base = cwd;
    } else {
        base = fdPath(dirFd);
    }
    return base + "/" + path;
}

bool under(const std::string& path, const std::string& root) {
    // For root "/tmp/h", "/tmp/h/x" matches, but "/tmp/hx" does not, because the next character
    // must be '/'.
    return path == root ||
           (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

void readTree(const std::string& folder, const std::string& prefix, std::map<QString, QByteArray>* out) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "/" + name;
        struct stat st;
        // lstat does not follow links, so a symbolic link is neither descended into nor read.
        if (::lstat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            readTree(path, prefix + name + "/", out);
        } else if (S_ISREG(st.st_mode)) {
            QByteArray bytes;
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;
            char chunk[65536];
            ssize_t n;
            while ((n = ::read(fd, chunk, sizeof chunk)) > 0) bytes.append(chunk, n);
            ::close(fd);
            (*out)[QString::fromStdString(prefix + name)] = bytes;
        }
    }
    ::closedir(dir);
}

// Counts an operation on path; true when it is the one to fail (errno is
// then set as the fault asks, and a kill has kept the files).
bool strikes(Operation::Kind kind, const std::string& path) {
    State& s = state();
    if (!s.watching.load(std::memory_order_acquire) || path.empty()) return false;
    std::lock_guard lock(s.mutex);
    // Checked again under the lock, because Stop may have cleared watching after the unlocked
    // check.
    if (!s.watching.load(std::memory_order_relaxed) || !under(path, s.root)) return false;
    s.seen.push_back({kind, QString::fromStdString(path)});
    // The count is at least 1 after the push, so failAt 0 never matches. Exactly one operation
    // strikes, and later ones are still recorded.
    if (int(s.seen.size()) != s.failAt) return false;
    s.struck = true;
    switch (s.fault) {
    case Fault::NoSpace: errno = ENOSPC; break;
    case Fault::IoError: errno = EIO; break;
    case Fault::Kill:
        // The tree is read through open and read, which are not wrapped, so taking the held mutex
        // again cannot happen here.
        readTree(s.root, std::string(), &s.killed);
        errno = EIO;  // the program goes on as after a failure; its disk is what was kept
        break;
    }
    return true;
}

}  // namespace

void Watch(const QString& root, int failAt, Fault fault) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    std::string r = root.toStdString();
    while (r.size() > 1 && r.back() == '/') r.pop_back();
    s.root = r;
    s.failAt = failAt;
    s.fault = fault;
    s.struck = false;
    s.seen.clear();
    s.killed.clear();
    // Set last, after every field is reset.
    s.watching.store(true, std::memory_order_release);
}

std::vector<Operation> Stop() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.watching.store(false, std::memory_order_release);
    // Returns a copy. seen and struck keep their values until the next Watch.
    return s.seen;
}

bool Struck() {
    std::lock_guard lock(state().mutex);
    return state().struck;
}

// Read without the lock. The reference stays valid, but its contents are cleared by the next
// Watch.
const std::map<QString, QByteArray>& KilledState() { return state().killed; }

std::map<QString, QByteArray> FilesUnder(const QString& root) {
    std::map<QString, QByteArray> out;
    readTree(root.toStdString(), std::string(), &out);
    return out;
}

const char* FaultName(Fault fault) {
    switch (fault) {
    case Fault::NoSpace: return "disk full";
    case Fault::IoError: return "input/output error";
    case Fault::Kill: return "kill";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

const char* KindName(Operation::Kind kind) {
    switch (kind) {
    case Operation::Write: return "write";
    case Operation::Sync: return "sync";
    case Operation::Rename: return "rename";
    }
    return "";
}

}  // namespace toliva::test::faults

using toliva::test::faults::next;
using toliva::test::faults::Operation;

namespace {

// Counts the operation when a folder is watched (the path is only looked up then).
template <typename Path>
bool fails(Operation::Kind kind, Path path) {
    if (!toliva::test::faults::state().watching.load(std::memory_order_acquire)) return false;
    // The path is computed only here, so calls made while nothing is watched never read /proc.
    return toliva::test::faults::strikes(kind, path());
}

}  // namespace

// The C library's functions as this program defines them (see the header).

extern "C" ssize_t write(int fd, const void* buf, size_t count) {
    // Resolved once, on the first call. The initialisation of a function-local static is
    // thread-safe.
    static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    if (fails(Operation::Write, [&] { return toliva::test::faults::fdPath(fd); })) return -1;
    return real(fd, buf, count);
}

extern "C" ssize_t writev(int fd, const struct iovec* iov, int count) {
    static const auto real = next<ssize_t (*)(int, const struct iovec*, int)>("writev");
    if (fails(Operation::Write, [&] { return toliva::test::faults::fdPath(fd); })) return -1;
    return real(fd, iov, count);
}

extern "C" ssize_t pwrite(int fd, const void* buf, size_t count, off_t offset) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    if (fails(Operation::Write, [&] { return toliva::test::faults::fdPath(fd); })) return -1;
    return real(fd, buf, count, offset);
}

extern "C" ssize_t pwrite64(int fd, const void* buf, size_t count, off64_t offset) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    if (fails(Operation::Write, [&] { return toliva::test::faults::fdPath(fd); })) return -1;
    return real(fd, buf, count, offset);
}

extern "C" int fsync(int fd) {
    static const auto real = next<int (*)(int)>("fsync");
    if (fails(Operation::Sync, [&] { return toliva::test::faults::fdPath(fd); })) return -1;
    return real(fd);
}

extern "C" int fdatasync(int fd) {
    static const auto real = next<int (*)(int)>("fdatasync");
    if (fails(Operation::Sync, [&] { return toliva::test::faults::fdPath(fd); })) return -1;
    return real(fd);
}

extern "C" int syncfs(int fd) __THROW {
    static const auto real = next<int (*)(int)>("syncfs");
    if (fails(Operation::Sync, [&] { return toliva::test::faults::fdPath(fd); })) return -1;
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) __THROW {
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    // Counted by the destination path. The source is passed on unchecked.
    if (fails(Operation::Rename, [&] { return toliva::test::faults::absolute(AT_FDCWD, to); })) return -1;
    return real(from, to);
}

extern "C" int renameat(int fromDir, const char* from, int toDir, const char* to) __THROW {
    static const auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
    // A destination relative to toDir is made absolute through the folder's /proc link.
    if (fails(Operation::Rename, [&] { return toliva::test::faults::absolute(toDir, to); })) return -1;
    return real(fromDir, from, toDir, to);
}

extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) __THROW {
    static const auto real = next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    if (fails(Operation::Rename, [&] { return toliva::test::faults::absolute(toDir, to); })) return -1;
    // flags are passed on unchanged. A struck rename returns before the real call, so neither name
    // changes.
    return real(fromDir, from, toDir, to, flags);
}
