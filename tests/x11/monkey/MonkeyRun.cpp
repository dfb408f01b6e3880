/*
 * Helpers for running a program under test inside a throwaway sandbox and watching the processes
 * it starts. CopyProgramFolder mirrors a program tree, hard-linking executables and shared objects
 * where it can. Jail::prepare makes a stage folder below /dev/shm, and it must run before command
 * or writesOutside, which both build paths from that stage. command builds an unshare line that
 * runs m_script with a per-start folder. writesOutside reads each start's "upper" layer back to
 * report what the program changed, and the destructor deletes the stage. StartProcess launches a
 * child, and the /proc and gdb readers find, end and inspect its process tree.
 */
#include "MonkeyRun.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace toliva::monkey {

// Also true when the folder already existed; errors are swallowed and show up only as a false
// result.
bool MakeFolder(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    return fs::is_directory(path, ec);
}

// Errors are ignored, so a path that does not exist is not a failure.
void RemoveTree(const std::string& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
}

// Any existing file is truncated; a failed open or write shows in the stream state checked after
// close.
bool WriteTextFile(const std::string& path, const std::string& text, bool executable) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) return false;
    return !executable || ::chmod(path.c_str(), 0755) == 0;
}

// Links are copied as links rather than followed, and folders are recreated. Entries that are
// neither links, folders nor regular files are skipped. The first error stops the copy and is
// written through error, which must not be null.
bool CopyProgramFolder(const std::string& from, const std::string& to, std::string* error) {
    std::error_code ec;
    if (!MakeFolder(to)) {
        *error = "cannot make " + to;
        return false;
    }
    for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // Example: from "/opt/app" with entry "/opt/app/lib/x.so" and to "/tmp/s" gives
        // "/tmp/s/lib/x.so".
        const fs::path target = fs::path(to) / fs::relative(it->path(), from);
        const fs::file_status status = it->symlink_status();
        if (fs::is_symlink(status)) {
            fs::copy_symlink(it->path(), target, ec);
        } else if (fs::is_directory(status)) {
            fs::create_directories(target, ec);
        } else if (fs::is_regular_file(status)) {
            const bool program =
                (status.permissions() & fs::perms::owner_exec) != fs::perms::none || it->path().extension() == ".so";
            // A hard link fails across filesystems or when the target exists; the copy then stands
            // in, overwriting any target.
            if (!program || ::link(it->path().c_str(), target.c_str()) != 0)
                fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, ec);
        }
        if (ec) {
            *error = "cannot copy " + it->path().string() + ": " + ec.message();
            return false;
        }
    }
    // Errors on single entries already returned above, so ec here comes from opening or advancing
    // the listing.
    if (ec) *error = "cannot list " + from + ": " + ec.message();
    return !ec;
}

// ---- the jail

Jail::~Jail() { remove(); }

bool Jail::prepare(std::string* error) {
    char pattern[] = "/dev/shm/toliva-monkey-XXXXXX";
    // mkdtemp replaces the six X characters to get a fresh name and creates the folder readable
    // only by this user.
    if (!::mkdtemp(pattern)) {
        *error = std::string("cannot make a stage below /dev/shm: ") + std::strerror(errno);
        return false;
    }
    m_stage = pattern;
    return true;
}

// The result is unshare [--user --map-root-user] --mount --net --propagation private -- /bin/sh
// m_script STAGE/start writable... -- program... A start of 2 gives m_stage + "/2". The "--" after
// the writable paths lets the script tell them apart from the program's own arguments.
std::vector<std::string> Jail::command(int start, const std::vector<std::string>& writable,
                                       const std::vector<std::string>& program) const {
    std::vector<std::string> argv = {"unshare"};
    // Without root, a user namespace where this user is root gives the
    // mounts (on kernels that allow overlays there).
    if (::geteuid() != 0) {
        argv.push_back("--user");
        argv.push_back("--map-root-user");
    }
    for (const char* a : {"--mount", "--net", "--propagation", "private", "--", "/bin/sh"}) argv.push_back(a);
    argv.push_back(m_script);
    argv.push_back(m_stage + "/" + std::to_string(start));
    argv.insert(argv.end(), writable.begin(), writable.end());
    argv.push_back("--");
    argv.insert(argv.end(), program.begin(), program.end());
    return argv;
}

// Each start folder's "upper" tree is mapped back to the absolute path it shadows. The list is
// sorted and deduplicated because several starts may touch the same path. It is empty before
// prepare or after remove.
std::vector<std::string> Jail::writesOutside() const {
    std::vector<std::string> out;
    if (m_stage.empty()) return out;
    std::error_code listed;
    for (const auto& start : fs::directory_iterator(m_stage, listed)) {
        const fs::path upper = start.path() / "upper";
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(upper, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            // Example: STAGE/1/upper/etc/hosts becomes "/etc/hosts".
            const std::string real = "/" + fs::relative(it->path(), upper).string();
            struct stat st;
            if (::lstat(it->path().c_str(), &st) != 0) continue;
            // Overlayfs marks a deleted file in the upper layer with a character device numbered
            // 0:0.
            if (S_ISCHR(st.st_mode) && major(st.st_rdev) == 0 && minor(st.st_rdev) == 0)
                out.push_back("removed " + real);
            else if (S_ISDIR(st.st_mode)) {
                // A folder appears in the upper layer when something in it was
                // written; one that was not there before was made.
                struct stat before;
                // This looks at the real filesystem outside the namespace, so a folder missing
                // there was created by the program.
                if (::lstat(real.c_str(), &before) != 0) out.push_back("made folder " + real);
            } else {
                out.push_back("wrote " + real);
            }
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// A second call finds m_stage empty and does nothing.
void Jail::remove() {
    if (!m_stage.empty()) RemoveTree(m_stage);
    m_stage.clear();
}

// ---- processes

Started StartProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     const std::string& folder, bool captureOutput) {
    Started started;
    int pipeFds[2] = {-1, -1};
    // If the pipe cannot be made, the default Started is returned without forking. O_CLOEXEC keeps
    // the pipe out of the new program except for the copies dup2 places on 1 and 2.
    if (captureOutput && ::pipe2(pipeFds, O_CLOEXEC) != 0) return started;
    // The pointer arrays borrow from argv and env and are built before fork, so the child only has
    // to call exec.
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (captureOutput) {
            ::dup2(pipeFds[1], 1);
            ::dup2(pipeFds[1], 2);
        } else {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        const int in = ::open("/dev/null", O_RDONLY);
        ::dup2(in, 0);
        // The monkey's own signal dispositions stay with it.
        ::signal(SIGPIPE, SIG_DFL);
        // Exit code 126 means chdir failed and 127 means exec failed. _exit skips the atexit
        // handlers and stdio buffers copied from the parent.
        if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(126);
        ::execvpe(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    if (captureOutput) {
        ::close(pipeFds[1]);
        if (pid < 0) {
            ::close(pipeFds[0]);
            return started;
        }
        ::fcntl(pipeFds[0], F_SETFL, ::fcntl(pipeFds[0], F_GETFL) | O_NONBLOCK);
        started.output = pipeFds[0];
    }
    started.pid = pid;
    return started;
}

namespace {

// The parent of each living process.
std::map<pid_t, pid_t> parents() {
    // Builds one snapshot of pid to parent pid from /proc/<pid>/stat. Processes that exit during
    // the scan are skipped.
    std::map<pid_t, pid_t> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
        std::ifstream in(entry.path() / "stat");
        std::string line;
        if (!std::getline(in, line)) continue;
        // "pid (comm) state ppid ...": the name may hold spaces and ')'.
        const size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        // Example: "42 (a) b) S 7 ..." leaves " S 7 ...", giving state S and parent 7.
        std::istringstream rest(line.substr(close + 1));
        char state = 0;
        long ppid = 0;
        rest >> state >> ppid;
        out[pid_t(std::stol(name))] = pid_t(ppid);
    }
    return out;
}

}  // namespace

// Walks one snapshot depth first; root itself is not included. Children started after the snapshot
// are missed, and so are processes whose parent already exited.
std::vector<pid_t> Descendants(pid_t root) {
    const auto links = parents();
    std::vector<pid_t> out;
    std::vector<pid_t> frontier = {root};
    while (!frontier.empty()) {
        const pid_t p = frontier.back();
        frontier.pop_back();
        for (const auto& [child, parent] : links)
            if (parent == p && std::find(out.begin(), out.end(), child) == out.end()) {
                out.push_back(child);
                frontier.push_back(child);
            }
    }
    return out;
}

std::string ProcessName(pid_t pid) {
    // Gives an empty name when the process is gone.
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

// Sends SIGTERM, then polls every 100 ms for up to graceMs. It then sends SIGKILL to every listed
// id and waits up to 50 x 100 ms = 5 s more.
void EndProcesses(const std::vector<pid_t>& given, int graceMs) {
    // Only real process ids: kill() with 0 or a negative id reaches whole
    // groups, or every process there is.
    std::vector<pid_t> pids;
    for (pid_t p : given)
        if (p > 0) pids.push_back(p);
    for (pid_t p : pids) ::kill(p, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    auto alive = [&] {
        bool any = false;
        for (pid_t p : pids) {
            ::waitpid(p, nullptr, WNOHANG);
            if (::kill(p, 0) == 0) any = true;
        }
        return any;
    };
    while (alive() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (pid_t p : pids) ::kill(p, SIGKILL);
    for (int i = 0; i < 50 && alive(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// Reads the main thread's own stat under task/, so only that thread's user plus system time is
// counted, in clock ticks. Returns -1 when the file cannot be read or parsed.
long MainThreadTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return -1;
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return -1;
    // After the name: state, then fields 4 to 13, then utime and stime.
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    long user = 0, system = 0;
    for (int i = 3; i <= 13 && rest >> field; ++i) {
    }
    rest >> user >> system;
    return user + system;
}

std::string MainThreadStack(pid_t pid) {
    // Batch gdb selects thread 1 and prints at most 60 frames; -nx and auto-load off keep init
    // files and scripts from running.
    const std::string command = "gdb -p " + std::to_string(pid) +
                                " -batch -nx -iex 'set auto-load off' -ex 'thread 1' -ex 'bt 60' 2>&1 </dev/null";
    // Output and errors are returned together as text; the result is empty if gdb cannot be
    // started.
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string text;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    ::pclose(pipe);
    return text;
}

// Gives the one-minute load average per online processor, never below 1.0, and 1.0 when the load
// cannot be read. Example: a load of 12 on 4 processors gives 3.0, while a load of 2 on 8 gives
// 1.0.
double LoadFactor() {
    double load[1] = {0};
    if (::getloadavg(load, 1) != 1) return 1.0;
    // sysconf returns -1 on failure, and the max keeps the divisor at least 1.
    const long processors = std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN));
    return std::max(1.0, load[0] / double(processors));
}

}  // namespace toliva::monkey
