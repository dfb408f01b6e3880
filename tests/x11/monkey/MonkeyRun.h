// The monkey's side of the processes and files: the scratch copy of the
// program folder, programs started in a jail (no network; the files of the
// machine behind overlays that catch every write outside the scratch
// folder), their output gathered and searched for sanitizer reports, their
// descendants found and ended, and the main thread's stack of a program
// that stopped answering.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace toliva::monkey {

// Copies the program folder: data files are copied (the programs write
// into some of them), programs and libraries hard-linked (read only).
bool CopyProgramFolder(const std::string& from, const std::string& to, std::string* error);

// Makes a folder with its parents; false when it is not there after.
bool MakeFolder(const std::string& path);
void RemoveTree(const std::string& path);
bool WriteTextFile(const std::string& path, const std::string& text, bool executable = false);

// A jail's stage below /dev/shm: the overlays' upper and work folders.
class Jail {
public:
    explicit Jail(std::string jailScript) : m_script(std::move(jailScript)) {}
    ~Jail();
    bool prepare(std::string* error);
    // The command line that starts program in the jail with writable
    // folders bound back; each start has overlays of its own.
    std::vector<std::string> command(int start, const std::vector<std::string>& writable,
                                     const std::vector<std::string>& program) const;
    // What was written, made or removed outside the writable folders:
    // "wrote /path", "removed /path", "made folder /path".
    std::vector<std::string> writesOutside() const;
    void remove();

private:
    std::string m_script;
    std::string m_stage;
};

// A started process with its output (standard output and error together)
// read through a pipe.
struct Started {
    pid_t pid = -1;
    int output = -1;
};
Started StartProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     const std::string& folder, bool captureOutput);

// Every living process below root (through the parent links of /proc).
std::vector<pid_t> Descendants(pid_t root);
std::string ProcessName(pid_t pid);
// Ends the processes: SIGTERM, and SIGKILL for those still there after
// graceMs; reaps them.
void EndProcesses(const std::vector<pid_t>& pids, int graceMs);

// The processor time the main thread of a process has used, in clock ticks
// (-1 when the process is gone).
long MainThreadTicks(pid_t pid);

// The main thread's stack of a process through gdb ("" when gdb failed).
std::string MainThreadStack(pid_t pid);

// The system's load per processor over the last minute (at least 1).
double LoadFactor();

}  // namespace toliva::monkey
