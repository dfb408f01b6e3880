// The monkey: random real input into every window of a built program, to
// find the paths no test names. It starts its own X server (Xvfb) with a
// window manager (openbox), copies the program folder into a scratch
// folder, starts the program there on a fresh home in a jail (no network;
// every write outside the scratch folder caught by overlays), and sends
// keys, clicks, drags, wheel turns and menu openings through XTEST for the
// time given, to whichever window is on top. Every input is written down
// with the seed it came from; one seed gives the same inputs again.
//
// It fails, printing the seed and the last 200 inputs, on a crash (the
// program or a program it started ending by a signal or with a non-zero
// code), a sanitizer report in the programs' output, a hang (a window that
// answers no _NET_WM_PING for 30 seconds outside the waits the programs
// are meant to block in: recognition and the capture hand-over), or a file
// written outside the home and the scratch folder.
//
//   toliva_monkey --program toliva|pirnel|sembrix --language en|zh
//                 --seconds N [--seed S] [--avoid-latex-pane] [--known TEXT]...
//                 [--keep]

// Qt's headers before Xlib's, whose macros (None, Success) they would meet.
#include "platform/RegKey.h"
#include "platform/RegistryStore.h"
#include "shell/core/ViewLayout.h"

#include <QImage>
#include <QString>

#include "MonkeyRun.h"
#include "MonkeyX.h"

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iostream>
#include <map>
#include <poll.h>
#include <random>
#include <set>
#include <sstream>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace toliva::monkey {
namespace {

using Clock = std::chrono::steady_clock;

// ---- the seeded sequence

// SplitMix64: the same seed gives the same numbers on every machine.
class Sequence {
public:
    explicit Sequence(uint64_t seed) : m_state(seed) {}
    uint64_t next() {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

private:
    uint64_t m_state;
};

// ---- what the monkey types

struct KeyEntry {
    const char* name;  // the keysym's name
    std::vector<KeySym> modifiers;
    int weight;
};

const KeySym kCtrl = XK_Control_L, kShift = XK_Shift_L, kAlt = XK_Alt_L;

// Weighted towards what users type into an equation editor: letters,
// digits, the LaTeX characters, moving and deleting, then the programs'
// own keys (the sheet's short-cut keys and hot keys, the capture window's
// keys, menu mnemonics with Alt).
std::vector<KeyEntry> KeyTable() {
    std::vector<KeyEntry> t;
    static const char* const kLetters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                           "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
    for (const char* l : kLetters) t.push_back({l, {}, 12});
    static const char* const kCapitals[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                            "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
    for (const char* l : kCapitals) t.push_back({l, {}, 2});
    for (const char* d : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}) t.push_back({d, {}, 10});
    t.push_back({"backslash", {}, 60});
    t.push_back({"braceleft", {}, 30});
    t.push_back({"braceright", {}, 30});
    t.push_back({"asciicircum", {}, 30});
    t.push_back({"underscore", {}, 30});
    t.push_back({"dollar", {}, 15});
    t.push_back({"ampersand", {}, 15});
    t.push_back({"percent", {}, 10});
    for (const char* p :
         {"parenleft", "parenright", "bracketleft", "bracketright", "plus",  "minus",      "equal",    "slash",
          "asterisk",  "comma",      "period",      "semicolon",    "colon", "apostrophe", "quotedbl", "less",
          "greater",   "bar",        "asciitilde",  "exclam",       "at",    "numbersign", "question", "grave"})
        t.push_back({p, {}, 4});
    t.push_back({"space", {}, 20});
    for (const char* a : {"Left", "Right", "Up", "Down"}) {
        t.push_back({a, {}, 20});
        t.push_back({a, {kShift}, 4});
    }
    t.push_back({"Home", {}, 5});
    t.push_back({"End", {}, 5});
    t.push_back({"Home", {kShift}, 2});
    t.push_back({"End", {kShift}, 2});
    t.push_back({"Page_Up", {}, 2});
    t.push_back({"Page_Down", {}, 2});
    t.push_back({"Return", {}, 25});
    t.push_back({"Return", {kShift}, 3});
    t.push_back({"BackSpace", {}, 35});
    t.push_back({"Delete", {}, 10});
    t.push_back({"Tab", {}, 15});
    t.push_back({"Tab", {kShift}, 4});
    t.push_back({"Escape", {}, 12});
    // The sheet's short-cut keys (Ctrl with a letter), its default hot keys
    // and any Ctrl or Ctrl+Shift letter a user may have bound.
    for (const char* l : kLetters) {
        t.push_back({l, {kCtrl}, 3});
        t.push_back({l, {kCtrl, kShift}, 1});
    }
    for (const char* l : {"c", "v", "z", "y", "x", "a", "t", "f", "r", "h", "l", "j"}) t.push_back({l, {kCtrl}, 4});
    for (const char* d : {"1", "2", "3", "4", "5", "6"}) t.push_back({d, {kCtrl}, 2});
    // Colours (Alt with a digit or the grave key), matrix rows and columns
    // (Alt and Ctrl+Alt with an arrow), the LaTeX conversion (Alt+Enter),
    // the LaTeX mode (Ctrl+Tab), the function keys.
    for (const char* d : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "grave"}) t.push_back({d, {kAlt}, 1});
    for (const char* a : {"Left", "Right", "Up", "Down"}) {
        t.push_back({a, {kAlt}, 2});
        t.push_back({a, {kCtrl, kAlt}, 1});
    }
    t.push_back({"Return", {kAlt}, 3});
    t.push_back({"Return", {kCtrl}, 1});
    t.push_back({"Tab", {kCtrl}, 6});
    for (const char* f : {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"})
        t.push_back({f, {}, 2});
    t.push_back({"F3", {kCtrl}, 2});
    t.push_back({"Menu", {}, 3});
    // Menu and button mnemonics, and the capture program's hot key
    // choices (Ctrl+Alt or Ctrl+Shift with a letter).
    for (const char* l : kLetters) {
        t.push_back({l, {kAlt}, 2});
        t.push_back({l, {kCtrl, kAlt}, 1});
    }
    return t;
}

// Short pieces of what users type, each typed key by key.
const char* const kSnippets[] = {"x^2",
                                 "\\frac{a}{b}",
                                 "\\sqrt{x}",
                                 "a_{n+1}",
                                 "\\alpha+\\beta",
                                 "\\sum_{i=1}^{n}",
                                 "\\int_0^1 f(x)dx",
                                 "e^{i\\pi}+1=0",
                                 "\\left(x\\right)",
                                 "a&b\\\\c&d",
                                 "$x$",
                                 "50%",
                                 "1.5+2.25=",
                                 "\\sin x",
                                 "\\",
                                 "{}",
                                 "\\text{ab}",
                                 "\\mathbf{v}",
                                 "\\lim_{x\\to0}",
                                 "H_2O",
                                 "\\hat{x}",
                                 "\\overline{AB}",
                                 "12345",
                                 "f(x)=",
                                 "\\begin{matrix}",
                                 "\\end{matrix}",
                                 "\\{x\\}",
                                 "^_^",
                                 "\\\\",
                                 "\\mathrm{d}x"};

// Characters a Chinese user's input method delivers.
const char32_t kChinese[] = {U'中', U'文', U'数', U'学', U'公', U'式', U'的', U'，', U'。', U'（', U'）'};

// Titles of the file and folder dialogs (Qt's own, in English and
// Chinese): in them the monkey only types plain names, never a path.
const std::vector<std::string> kFileDialogTitles = {
    "Open", "Save As", "Save", "Find Directory", "Open File", "Save File", "Select a file",
    "打开", "另存为",  "保存", "查找目录",       "打开文件",  "保存文件"};

// Function names that mark the waits the programs are meant to block in:
// recognition's polling and the capture hand-over.
const char* const kPrescribedWaits[] = {"RecognitionClient::", "CKwEESheet::RunCapture", "SendCaptureToMainProgram",
                                        "RecognizeCapturedImage", "RecognizeClipboardImage"};

// Markers of a sanitizer report (AddressSanitizer, LeakSanitizer,
// UndefinedBehaviorSanitizer) in the programs' output.
const char* const kSanitizerMarkers[] = {
    "ERROR: AddressSanitizer", "ERROR: LeakSanitizer",          "ERROR: UndefinedBehaviorSanitizer",
    ": runtime error: ",       "AddressSanitizer:DEADLYSIGNAL", "WARNING: AddressSanitizer"};

// A leak report whose every leak was allocated from code that no loaded
// module holds any more: a library unloaded before the leak check ran (the
// software OpenGL driver the web engine loads is), whose leaks the report
// cannot name and a suppression cannot match. The programs' own code stays
// loaded to their end, so such a report holds nothing of theirs.
bool OnlyLeaksOfUnloadedCode(const std::vector<std::string>& report) {
    bool leakReport = false, leaks = false;
    for (size_t i = 0; i < report.size(); ++i) {
        const std::string& line = report[i];
        if (line.find("ERROR: LeakSanitizer") != std::string::npos) leakReport = true;
        else if (line.find("ERROR: ") != std::string::npos || line.find(": runtime error: ") != std::string::npos)
            return false;
        if (line.find(" leak of ") == std::string::npos) continue;
        leaks = true;
        // The allocator's caller: frame #1 of the leak's stack.
        size_t j = i + 1;
        while (j < report.size() && report[j].find(" leak of ") == std::string::npos &&
               report[j].find("#1 ") == std::string::npos)
            ++j;
        if (j >= report.size() || report[j].find("(<unknown module>)") == std::string::npos) return false;
    }
    return leakReport && leaks;
}

// The office add-in's commands for the command dialog's slot.
const char* const kOfficeCommands[] = {"FEN", "FEQ", "MSB", "MSG", "NAR", "NNE", "NSB", "OCC", "SEQ"};

struct Options {
    std::string program = "toliva";
    std::string language = "en";
    int seconds = 60;
    uint64_t seed = 0;
    bool seedGiven = false;
    bool avoidLatexPane = false;
    // Texts of faults already known: a crash whose output holds one is
    // written down and the program started again.
    std::vector<std::string> known;
    bool keep = false;
    int hangSeconds = 30;
    std::string binFolder = TOLIVA_BINARY_DIR "/bin";
    std::string workFolder = TOLIVA_BINARY_DIR "/test-programs";
    int width = 1440, height = 900;
};

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

std::string hex(unsigned long v) {
    char b[32];
    std::snprintf(b, sizeof b, "0x%lx", v);
    return b;
}

class Session {
public:
    explicit Session(Options o) : m_o(std::move(o)), m_seq(m_o.seed), m_keys(KeyTable()) {}
    ~Session();
    int run();

private:
    bool setUp(std::string* error);
    bool startServer(std::string* error);
    bool startWindowManager(std::string* error);
    void writeRegistry(uint64_t choice);
    // Starts the program (again: a second copy beside the running one).
    bool startProgram(bool again = false);
    std::vector<std::string> programEnvironment() const;
    void step(const std::vector<ShownWindow>& shown);
    void act(const ShownWindow& w, const uint64_t r[8]);
    void actInPopup(const ShownWindow& w, const uint64_t r[8]);
    void actInFileDialog(const ShownWindow& w, const uint64_t r[8]);
    bool dismissOverstaying(const ShownWindow& w, const uint64_t r[8]);
    void pressKey(const KeyEntry& key, const ShownWindow& w);
    void typeText(const std::u32string& text, const ShownWindow& w, bool plainOnly);
    void clickCloseButton(const ShownWindow& w);
    void settle(const ShownWindow& w, const std::vector<ShownWindow>& shown);
    void service();
    void readOutput();
    std::string reportText() const;
    void reap();
    void checkLiveness(const std::vector<ShownWindow>& shown);
    void noteReplies(const std::vector<PingReply>& replies);
    void record(const std::string& what, const ShownWindow* w = nullptr);
    void fail(const std::string& kind, const std::string& details);
    void saveScreen();
    void shutDown();
    void report();
    bool isToliva(const ShownWindow& w) const;

    Options m_o;
    Sequence m_seq;
    std::vector<KeyEntry> m_keys;
    int m_keyWeightTotal = 0;
    XSession m_x;
    std::unique_ptr<Jail> m_jail;
    std::string m_run, m_home, m_programs, m_display;
    pid_t m_server = -1, m_wm = -1, m_program = -1;
    std::vector<int> m_outputs;
    std::string m_partialLine;
    std::ofstream m_outputLog, m_inputLog;
    std::deque<std::string> m_lastInputs, m_lastOutput;
    Clock::time_point m_start, m_programStart;
    long m_step = 0;
    int m_starts = 0;
    int m_knownCount = 0;
    bool m_shuttingDown = false;
    bool m_sawWindow = false;
    std::string m_failureKind, m_failureDetails;
    // A sanitizer report seen, and when: the report is read to its end.
    std::optional<Clock::time_point> m_reportSeen;
    std::vector<std::string> m_report;
    // Liveness: per process, when it last answered a ping; the pings out.
    std::map<long, Clock::time_point> m_alive;
    std::map<long, Clock::time_point> m_pingSent;
    std::map<long, Clock::time_point> m_lastShown;
    std::map<unsigned long, long> m_pingOwner;
    std::map<long, std::string> m_processNames;
    unsigned long m_nextToken = 0x6d6b0000;
    Clock::time_point m_lastLivenessCheck;
    // Dialogs and popups: when each was first seen, how long the monkey
    // leaves it, and how far closing it has gone.
    struct Overstay {
        long firstStep = 0;
        long patience = 0;
        int stage = 0;
        long stageStep = 0;
    };
    std::map<Window, Overstay> m_overstay;
    Clock::time_point m_noWindowSince;
    bool m_noWindow = false;
};

Session::~Session() {
    for (int fd : m_outputs) ::close(fd);
}

void Session::record(const std::string& what, const ShownWindow* w) {
    std::ostringstream line;
    char time[32];
    std::snprintf(time, sizeof time, "%.3f", secondsSince(m_start));
    line << "#" << m_step << " +" << time << "s " << what;
    if (w)
        line << "  [" << KindName(w->kind) << " " << hex(w->client) << " pid " << w->pid << " \"" << w->title << "\"]";
    m_inputLog << line.str() << "\n";
    m_inputLog.flush();
    m_lastInputs.push_back(line.str());
    if (m_lastInputs.size() > 200) m_lastInputs.pop_front();
}

void Session::fail(const std::string& kind, const std::string& details) {
    if (!m_failureKind.empty()) return;
    m_failureKind = kind;
    m_failureDetails = details;
}

bool Session::setUp(std::string* error) {
    char name[160];
    std::snprintf(name, sizeof name, "/monkey-%s-%s-%" PRIu64 "-%d", m_o.program.c_str(), m_o.language.c_str(),
                  m_o.seed, int(::getpid()));
    m_run = m_o.workFolder + name;
    RemoveTree(m_run);
    m_home = m_run + "/home";
    m_programs = m_run + "/programs";
    for (const std::string& f : {m_run, m_home, m_run + "/tmp", m_run + "/runtime", m_run + "/fakebin", m_run + "/wm"})
        if (!MakeFolder(f)) {
            *error = "cannot make " + f;
            return false;
        }
    ::chmod((m_run + "/runtime").c_str(), 0700);
    if (!CopyProgramFolder(m_o.binFolder, m_programs, error)) return false;
    // Links and pages the programs open go to the desktop's opener: here
    // one that only writes down what it was asked to open.
    const std::string opener = "#!/bin/sh\nprintf '%s\\n' \"$*\" >>'" + m_run + "/opened.txt'\nexit 0\n";
    for (const char* tool :
         {"xdg-open", "x-www-browser", "www-browser", "sensible-browser", "gio", "kde-open", "gnome-open"})
        if (!WriteTextFile(m_run + "/fakebin/" + tool, opener, true)) {
            *error = "cannot write the opener";
            return false;
        }
    m_inputLog.open(m_run + "/inputs.txt");
    m_outputLog.open(m_run + "/output.txt");
    return true;
}

bool Session::startServer(std::string* error) {
    int fds[2];
    if (::pipe(fds) != 0) {
        *error = "no pipe";
        return false;
    }
    const std::string screen = std::to_string(m_o.width) + "x" + std::to_string(m_o.height) + "x24";
    std::vector<std::string> env = {"PATH=" +
                                    std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")};
    const Started s = StartProcess(
        {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, env,
        m_run, false);
    ::close(fds[1]);
    m_server = s.pid;
    if (m_server < 0) {
        ::close(fds[0]);
        *error = "cannot start Xvfb";
        return false;
    }
    std::string number;
    char c = 0;
    // Xvfb writes its display number when it is ready.
    pollfd p{fds[0], POLLIN, 0};
    while (::poll(&p, 1, 120000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) {
        *error = "Xvfb did not start";
        return false;
    }
    m_display = ":" + number;
    return m_x.open(m_display, error);
}

bool Session::startWindowManager(std::string* error) {
    const std::string wm = m_run + "/wm";
    const std::vector<std::string> env = {
        "PATH=" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"),
        "DISPLAY=" + m_display,
        "HOME=" + wm,
        "XDG_CONFIG_HOME=" + wm + "/config",
        "XDG_CACHE_HOME=" + wm + "/cache",
        "XDG_DATA_HOME=" + wm + "/data"};
    const Started s = StartProcess({"openbox", "--config-file", TOLIVA_MONKEY_DIR "/openbox-rc.xml"}, env, wm, false);
    m_wm = s.pid;
    const auto begun = Clock::now();
    while (secondsSince(begun) < 120) {
        if (m_x.windowManagerReady()) return true;
        if (::waitpid(m_wm, nullptr, WNOHANG) == m_wm) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    *error = "the window manager (openbox) did not start";
    return false;
}

// The values the program reads at its start, written into the fresh home's
// registry as the user (or the office add-in) would have left them.
void Session::writeRegistry(uint64_t choice) {
    // The command dialog reads its language and the add-in's slot; the
    // other programs start as on a new user's first start.
    if (m_o.program != "sembrix") return;
    qputenv("HOME", QByteArray::fromStdString(m_home));
    for (const char* name : {"TOLIVA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) qunsetenv(name);
    RegistryStore::resetInstance();
    {
        RegKey language;
        OpenRegKey(kLanguageKey, language);
        WriteRegString(language, QStringLiteral("LanSel"),
                       m_o.language == "zh" ? QStringLiteral("2") : QStringLiteral("1"));
        // The add-in's slot: one command with no setting of its own.
        RegKey slot;
        OpenRegKey(kWordCmdsKey, slot);
        const char* command = kOfficeCommands[choice % std::size(kOfficeCommands)];
        WriteRegString(slot, QStringLiteral("MSO_ii"), QStringLiteral("3"));
        WriteRegString(slot, QStringLiteral("MSO_03_Name"), QString::fromLatin1(command));
        WriteRegString(slot, QStringLiteral("MSO_03_Value"),
                       std::string(command) == "FEN" ? QStringLiteral("(#C1.#E1)") : QString());
        WriteRegString(slot, QStringLiteral("MSO_03_Waiting"), QStringLiteral("1"));
    }
    // Closed, so that the program opens it afresh.
    RegistryStore::resetInstance();
}

std::vector<std::string> Session::programEnvironment() const {
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    std::vector<std::string> env = {
        "PATH=" + m_run + "/fakebin:" + path,
        "HOME=" + m_home,
        // The fresh home's own folders, named: some libraries (Mesa's shader
        // cache) take the account's home from the password database, not
        // from HOME, unless these say where.
        "XDG_CACHE_HOME=" + m_home + "/.cache",
        "XDG_CONFIG_HOME=" + m_home + "/.config",
        "XDG_DATA_HOME=" + m_home + "/.local/share",
        "DISPLAY=" + m_display,
        "QT_QPA_PLATFORM=xcb",
        "XDG_RUNTIME_DIR=" + m_run + "/runtime",
        "TMPDIR=" + m_run + "/tmp",
        "BROWSER=" + m_run + "/fakebin/xdg-open",
        "NO_AT_BRIDGE=1",
        // The update check asks this machine (and the jail has no network).
        "TOLIVA_UPDATE_HOST=127.0.0.1",
        "no_proxy=127.0.0.1",
        "NO_PROXY=127.0.0.1",
        "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:handle_abort=1",
        "LSAN_OPTIONS=suppressions=" TOLIVA_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0",
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1",
    };
    if (m_o.language == "zh") {
        env.push_back("LOCPATH=" TOLIVA_BINARY_DIR "/locale");
        env.push_back("LANG=zh_CN.UTF-8");
        env.push_back("LC_ALL=zh_CN.UTF-8");
    } else {
        env.push_back("LANG=C.UTF-8");
    }
    return env;
}

bool Session::startProgram(bool again) {
    ++m_starts;
    writeRegistry(m_seq.next());
    const std::vector<std::string> writable = {m_run, "/tmp/.X11-unix"};
    // The capture program's file is named as the editor starts it.
    const std::string file = m_o.program == "pirnel" ? "Pirnel" : m_o.program;
    const std::vector<std::string> argv = m_jail->command(m_starts, writable, {m_programs + "/" + file});
    const Started s = StartProcess(argv, programEnvironment(), m_home, true);
    if (s.pid < 0) {
        fail("setup", "cannot start " + m_o.program);
        return false;
    }
    m_processNames[s.pid] = file;
    m_outputs.push_back(s.output);
    if (again) return true;
    m_program = s.pid;
    m_programStart = Clock::now();
    record("start " + m_o.program + " (start " + std::to_string(m_starts) + ", pid " + std::to_string(s.pid) + ")");
    return true;
}

// ---- the programs' output and ends

void Session::readOutput() {
    char buffer[8192];
    for (auto it = m_outputs.begin(); it != m_outputs.end();) {
        const ssize_t n = ::read(*it, buffer, sizeof buffer);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            ::close(*it);
            it = m_outputs.erase(it);
            continue;
        }
        if (n > 0) {
            m_outputLog.write(buffer, n);
            m_outputLog.flush();
            m_partialLine.append(buffer, size_t(n));
            size_t end = 0;
            while ((end = m_partialLine.find('\n')) != std::string::npos) {
                const std::string line = m_partialLine.substr(0, end);
                m_partialLine.erase(0, end + 1);
                m_lastOutput.push_back(line);
                if (m_lastOutput.size() > 60) m_lastOutput.pop_front();
                if (m_reportSeen) {
                    if (m_report.size() < 400) m_report.push_back(line);
                    continue;
                }
                for (const char* marker : kSanitizerMarkers)
                    if (line.find(marker) != std::string::npos) {
                        m_reportSeen = Clock::now();
                        m_report.push_back(line);
                        break;
                    }
            }
        }
        ++it;
    }
}

std::string Session::reportText() const {
    std::string text;
    for (const std::string& line : m_report) text += line + "\n";
    return text;
}

void Session::reap() {
    for (;;) {
        siginfo_t info{};
        info.si_pid = 0;
        if (::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == 0) return;
        const pid_t pid = info.si_pid;
        std::string name = m_processNames.count(pid) ? m_processNames[pid] : ProcessName(pid);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (pid == m_server || pid == m_wm) {
            if (!m_shuttingDown) fail("setup", pid == m_server ? "the X server ended" : "the window manager ended");
            if (pid == m_server) m_server = -1;
            else m_wm = -1;
            continue;
        }
        std::string how;
        if (WIFSIGNALED(status)) how = std::string("ended by signal ") + strsignal(WTERMSIG(status));
        else if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
            how = "ended with code " + std::to_string(WEXITSTATUS(status));
        if (pid == m_program) {
            record(m_o.program + " ended" + (how.empty() ? std::string(" (code 0)") : " (" + how + ")"));
            m_program = -1;
        }
        // The web engine's helper processes end as their browser does.
        if (how.empty() || m_shuttingDown || name.rfind("QtWebEngine", 0) == 0) continue;
        // A sanitizer's report says more than the end it led to.
        readOutput();
        if (m_reportSeen) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            readOutput();
        }
        // A fault already known (--known): written down, and the program
        // started again.
        std::string text;
        for (const std::string& line : m_lastOutput) text += line + "\n";
        text += reportText();
        if (m_reportSeen && how == "ended with code 1" && OnlyLeaksOfUnloadedCode(m_report)) {
            record("leaks of code unloaded before the leak check, not counted: " + name + " " + how);
            m_reportSeen.reset();
            m_report.clear();
            m_lastOutput.clear();
            continue;
        }
        const auto known = std::find_if(m_o.known.begin(), m_o.known.end(),
                                        [&](const std::string& k) { return text.find(k) != std::string::npos; });
        if (known != m_o.known.end()) {
            ++m_knownCount;
            record("known fault (\"" + *known + "\"): " + name + " " + how);
            m_reportSeen.reset();
            m_report.clear();
            m_lastOutput.clear();
            continue;
        }
        if (m_reportSeen) {
            fail("sanitizer report", name + " (pid " + std::to_string(pid) + ") " + how + ":\n" + reportText());
        }
        fail("crash", name + " (pid " + std::to_string(pid) + ") " + how);
    }
}

void Session::noteReplies(const std::vector<PingReply>& replies) {
    for (const PingReply& r : replies) {
        const auto owner = m_pingOwner.find(r.token);
        if (owner == m_pingOwner.end()) continue;
        m_alive[owner->second] = Clock::now();
        m_pingSent.erase(owner->second);
        m_pingOwner.erase(owner);
    }
}

void Session::checkLiveness(const std::vector<ShownWindow>& shown) {
    if (secondsSince(m_lastLivenessCheck) < 1.0) return;
    m_lastLivenessCheck = Clock::now();
    std::set<long> seen;
    for (const ShownWindow& w : shown) {
        if (!w.pingable || w.pid <= 0 || !seen.insert(w.pid).second) continue;
        // A program is asked from the time a window of its shows; one that
        // had none on screen for a while starts afresh.
        const auto shownBefore = m_lastShown.find(w.pid);
        if (!m_alive.count(w.pid) || shownBefore == m_lastShown.end() || secondsSince(shownBefore->second) > 3.0) {
            m_alive[w.pid] = Clock::now();
            m_pingSent.erase(w.pid);
        }
        m_lastShown[w.pid] = Clock::now();
        // One ping out per program; one lost with its window is sent again.
        if (!m_pingSent.count(w.pid) || secondsSince(m_pingSent[w.pid]) > 2.0) {
            const unsigned long token = ++m_nextToken;
            m_pingOwner[token] = w.pid;
            m_pingSent[w.pid] = Clock::now();
            m_x.ping(w.client, token);
        }
        const double bound = m_o.hangSeconds * LoadFactor();
        if (secondsSince(m_alive[w.pid]) < bound) continue;
        // No answer for the bound: unless the program is in a wait it is
        // meant to block in, it hangs.
        const std::string stack = MainThreadStack(pid_t(w.pid));
        bool prescribed = false;
        for (const char* name : kPrescribedWaits) prescribed = prescribed || stack.find(name) != std::string::npos;
        if (prescribed) {
            record("pid " + std::to_string(w.pid) + " is in a prescribed blocking wait");
            // Looked at again in ten seconds.
            m_alive[w.pid] = Clock::now() - std::chrono::seconds(std::max(0, int(bound) - 10));
            continue;
        }
        char text[96];
        std::snprintf(text, sizeof text, "pid %ld answered no ping for %.0f s; its main thread:\n", w.pid,
                      secondsSince(m_alive[w.pid]));
        fail("hang", text + stack);
        return;
    }
}

void Session::service() {
    readOutput();
    reap();
    noteReplies(m_x.pingReplies(0));
    // A report is read to its end (the program ends after it), or for ten
    // seconds at most.
    if (m_reportSeen && (m_program < 0 || secondsSince(*m_reportSeen) > 10)) {
        readOutput();
        if (!OnlyLeaksOfUnloadedCode(m_report)) {
            fail("sanitizer report", reportText());
            return;
        }
        record("leaks of code unloaded before the leak check, not counted");
        m_reportSeen.reset();
        m_report.clear();
    }
}

// ---- input

bool Session::isToliva(const ShownWindow& w) const {
    return m_processNames.count(pid_t(w.pid)) ? m_processNames.at(pid_t(w.pid)) == "toliva"
                                              : ProcessName(pid_t(w.pid)) == "toliva";
}

void Session::pressKey(const KeyEntry& key, const ShownWindow& w) {
    const KeySym sym = XStringToKeysym(key.name);
    // --avoid-latex-pane: no backslash into the editor's main window, and
    // no Ctrl+Tab into its LaTeX mode.
    const bool latexMode = sym == XK_Tab && key.modifiers.size() == 1 && key.modifiers[0] == kCtrl;
    if (m_o.avoidLatexPane && (sym == XK_backslash || latexMode) && w.kind == WindowKind::Main && isToliva(w)) {
        record(std::string("(no ") + key.name + " into the editor: --avoid-latex-pane)", &w);
        return;
    }
    std::string name;
    for (KeySym m : key.modifiers) name += m == kCtrl ? "ctrl+" : m == kShift ? "shift+" : "alt+";
    record("key " + name + key.name, &w);
    m_x.key(key.modifiers, sym);
}

void Session::typeText(const std::u32string& text, const ShownWindow& w, bool plainOnly) {
    std::string shown;
    for (char32_t c : text) {
        if (plainOnly && !((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) continue;
        if (m_o.avoidLatexPane && c == U'\\' && w.kind == WindowKind::Main && isToliva(w)) continue;
        const KeySym sym = c < 0x100 ? KeySym(c) : KeySym(0x1000000 + c);
        if (!m_x.typable(sym)) continue;
        m_x.key({}, sym);
        if (c < 0x80) shown += char(c);
        else shown += "U+" + hex(c).substr(2);
    }
    record("type \"" + shown + "\"", &w);
}

void Session::clickCloseButton(const ShownWindow& w) {
    if (!w.frame || w.titleHeight <= 0) return;
    // The close button ends the title bar on the right.
    const int x = w.frameArea.x + w.frameArea.w - w.titleHeight / 2 - 2;
    const int y = w.frameArea.y + w.titleHeight / 2;
    record("click the close button at " + std::to_string(x) + "," + std::to_string(y), &w);
    m_x.move(x, y);
    m_x.click(1);
}

// Dialogs and popups are left alone for a while, then closed: Escape,
// then the close button, then the window manager's close request.
bool Session::dismissOverstaying(const ShownWindow& w, const uint64_t r[8]) {
    if (w.kind == WindowKind::Main) return false;
    auto [it, added] = m_overstay.try_emplace(w.client);
    Overstay& o = it->second;
    if (added) {
        o.firstStep = m_step;
        o.patience = w.kind == WindowKind::Popup ? 4 + long(r[7] % 20) : 20 + long(r[7] % 180);
    }
    if (m_step - o.firstStep < o.patience) return false;
    if (o.stage > 0 && m_step - o.stageStep < 8) return false;
    o.stageStep = m_step;
    switch (o.stage++) {
    case 0: pressKey({"Escape", {}, 0}, w); return true;
    case 1:
        if (w.frame) {
            clickCloseButton(w);
            return true;
        }
        pressKey({"Escape", {}, 0}, w);
        return true;
    case 2:
        record("ask the window manager to close it", &w);
        m_x.requestClose(w.client);
        return true;
    default:
        // It stays: a new round later.
        o = Overstay{m_step, 40 + long(r[7] % 100), 0, 0};
        return false;
    }
}

void Session::actInPopup(const ShownWindow& w, const uint64_t r[8]) {
    const int x = w.area.x + int(r[2] % uint64_t(std::max(1, w.area.w)));
    const int y = w.area.y + int(r[3] % uint64_t(std::max(1, w.area.h)));
    const uint64_t choice = r[0] % 100;
    if (choice < 50) {
        record("click " + std::to_string(x) + "," + std::to_string(y), &w);
        m_x.move(x, y);
        m_x.click(1);
    } else if (choice < 80) {
        static const char* const kMenuKeys[] = {"Up", "Down", "Left", "Right", "Return", "Escape", "a", "s", "e", "x"};
        pressKey({kMenuKeys[r[1] % std::size(kMenuKeys)], {}, 0}, w);
    } else {
        record("move to " + std::to_string(x) + "," + std::to_string(y), &w);
        m_x.move(x, y);
    }
}

void Session::actInFileDialog(const ShownWindow& w, const uint64_t r[8]) {
    // Never a path: plain names typed into the name field, Enter, Escape.
    const uint64_t choice = r[0] % 100;
    if (choice < 50) {
        pressKey({"Escape", {}, 0}, w);
    } else if (choice < 85) {
        std::u32string name;
        const int length = 1 + int(r[1] % 8);
        for (int i = 0; i < length; ++i) {
            const uint64_t c = (r[2] >> (i * 5)) % 36;
            name += c < 26 ? char32_t('a' + c) : char32_t('0' + (c - 26));
        }
        typeText(name, w, true);
    } else if (choice < 93) {
        pressKey({"BackSpace", {}, 0}, w);
    } else {
        pressKey({"Return", {}, 0}, w);
    }
}

void Session::act(const ShownWindow& w, const uint64_t r[8]) {
    auto pointIn = [&](const Rect& a, uint64_t rx, uint64_t ry) {
        return std::pair<int, int>{a.x + int(rx % uint64_t(std::max(1, a.w))),
                                   a.y + int(ry % uint64_t(std::max(1, a.h)))};
    };
    auto where = [](std::pair<int, int> p) { return std::to_string(p.first) + "," + std::to_string(p.second); };
    const uint64_t choice = r[0] % 1000;
    if (choice < 520) {
        // A key, by weight.
        uint64_t pick = r[1] % uint64_t(m_keyWeightTotal);
        for (const KeyEntry& k : m_keys) {
            if (k.weight <= 0) continue;
            if (pick < uint64_t(k.weight)) {
                pressKey(k, w);
                return;
            }
            pick -= uint64_t(k.weight);
        }
    } else if (choice < 560) {
        // A piece of LaTeX or a number, typed.
        const std::string s = kSnippets[r[1] % std::size(kSnippets)];
        typeText(std::u32string(s.begin(), s.end()), w, false);
    } else if (choice < 570) {
        // Chinese characters as an input method delivers them; in English
        // another piece of LaTeX.
        std::u32string text;
        if (m_o.language == "zh") {
            for (int i = 0; i < 1 + int(r[1] % 4); ++i) text += kChinese[(r[2] >> (i * 8)) % std::size(kChinese)];
        } else {
            const std::string s = kSnippets[r[2] % std::size(kSnippets)];
            text.assign(s.begin(), s.end());
        }
        typeText(text, w, false);
    } else if (choice < 730) {
        // In the editor's main window a third of the clicks go to its
        // controls (the tool bar, the symbol strip, the side panel's
        // buttons and pages), which a click anywhere would rarely meet.
        Rect area = w.area;
        if (w.kind == WindowKind::Main && isToliva(w) && r[5] % 3 == 0) {
            ViewLayoutInput in;
            in.client = QSize(w.area.w, w.area.h);
            in.panelShown = true;
            const ViewLayout layout = ComputeViewLayout(in);
            QRect part = layout.mainToolbar;
            switch (r[6] % 4) {
            case 1: part = layout.strip; break;
            case 2: part = layout.sidePanel.adjusted(0, 0, 0, 60 - layout.sidePanel.height()); break;
            case 3: part = layout.sidePanel; break;
            default: break;
            }
            if (!part.isEmpty()) area = Rect{w.area.x + part.x(), w.area.y + part.y(), part.width(), part.height()};
        }
        const auto p = pointIn(area, r[2], r[3]);
        const int count = r[4] % 10 == 0 ? 2 : 1;
        record(std::string(count == 2 ? "double-click " : "click ") + where(p), &w);
        m_x.move(p.first, p.second);
        m_x.click(1, count);
    } else if (choice < 770) {
        const auto p = pointIn(w.area, r[2], r[3]);
        record("right-click " + where(p), &w);
        m_x.move(p.first, p.second);
        m_x.click(3);
    } else if (choice < 780) {
        const auto p = pointIn(w.area, r[2], r[3]);
        record("middle-click " + where(p), &w);
        m_x.move(p.first, p.second);
        m_x.click(2);
    } else if (choice < 840) {
        const auto from = pointIn(w.area, r[2], r[3]);
        const auto to = pointIn(w.area, r[4], r[5]);
        const int steps = 2 + int(r[6] % 8);
        record("drag " + where(from) + " to " + where(to), &w);
        m_x.move(from.first, from.second);
        m_x.button(1, true);
        for (int i = 1; i <= steps; ++i) {
            m_x.move(from.first + (to.first - from.first) * i / steps,
                     from.second + (to.second - from.second) * i / steps);
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
        m_x.button(1, false);
    } else if (choice < 900) {
        const auto p = pointIn(w.area, r[2], r[3]);
        const int notches = 1 + int(r[4] % 5);
        const int button = r[5] % 10 == 0 ? 6 + int(r[6] % 2) : 4 + int(r[6] % 2);
        std::vector<KeySym> held;
        if (r[7] % 6 == 0) held.push_back(kCtrl);
        if (r[7] % 6 == 1) held.push_back(kShift);
        record(std::string("wheel ") +
                   (held.empty()       ? ""
                    : held[0] == kCtrl ? "ctrl+"
                                       : "shift+") +
                   (button == 4   ? "up"
                    : button == 5 ? "down"
                    : button == 6 ? "left"
                                  : "right") +
                   " x" + std::to_string(notches) + " at " + where(p),
               &w);
        m_x.move(p.first, p.second);
        m_x.hold(held, true);
        m_x.click(button, notches);
        m_x.hold(held, false);
    } else if (choice < 940) {
        // A menu: the editor's main menu button (the main tool bar's first
        // button), the context menu key elsewhere.
        if (w.kind == WindowKind::Main && isToliva(w) && r[1] % 2 == 0) {
            ViewLayoutInput in;
            in.client = QSize(w.area.w, w.area.h);
            in.panelShown = true;
            const QRect bar = ComputeViewLayout(in).mainToolbar;
            const std::pair<int, int> p{w.area.x + bar.left() + bar.height() / 2, w.area.y + bar.center().y()};
            record("click the main menu button at " + where(p), &w);
            m_x.move(p.first, p.second);
            m_x.click(1);
        } else {
            pressKey({"Menu", {}, 0}, w);
        }
    } else if (choice < 970) {
        const auto p = pointIn(w.area, r[2], r[3]);
        record("hover at " + where(p), &w);
        m_x.move(p.first, p.second);
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
    } else if (choice < 985 && w.frame && w.titleHeight > 0) {
        // The window moved by its title bar, or its size toggled by a
        // double click there.
        const std::pair<int, int> from{w.frameArea.x + w.frameArea.w / 3, w.frameArea.y + w.titleHeight / 2};
        if (r[1] % 4 == 0) {
            record("double-click the title bar", &w);
            m_x.move(from.first, from.second);
            m_x.click(1, 2);
        } else {
            const std::pair<int, int> to{int(r[2] % uint64_t(m_x.screenWidth())),
                                         int(r[3] % uint64_t(m_x.screenHeight() / 2))};
            record("drag the title bar to " + where(to), &w);
            m_x.move(from.first, from.second);
            m_x.button(1, true);
            for (int i = 1; i <= 4; ++i) {
                m_x.move(from.first + (to.first - from.first) * i / 4,
                         from.second + (to.second - from.second) * i / 4);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            m_x.button(1, false);
        }
    } else {
        const int ms = 300 + int(r[1] % 1700);
        record("wait " + std::to_string(ms) + " ms", &w);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

// After an input: the program has handled it once it answers a ping sent
// after it (X events are handled in order), bounded, so that one seed
// gives the same inputs into the same states.
void Session::settle(const ShownWindow& w, const std::vector<ShownWindow>& shown) {
    m_x.sync();
    const long pid = w.pid;
    // A popup may not answer pings: another window of its program does.
    Window target = w.pingable ? w.client : 0;
    for (const ShownWindow& other : shown)
        if (!target && other.pid == pid && other.pingable) target = other.client;
    if (!target) return;
    // Two round trips at least, and then until one passes with no window
    // made, shown, hidden or destroyed: what the input set going (a menu
    // opened from a queued call) has happened.
    for (int round = 0; round < 5; ++round) {
        const long changes = m_x.windowChanges();
        const unsigned long token = ++m_nextToken;
        m_pingOwner[token] = pid;
        m_x.ping(target, token);
        const auto begun = Clock::now();
        bool answered = false;
        while (!answered && secondsSince(begun) < 3.0) {
            const auto replies = m_x.pingReplies(100);
            for (const PingReply& r : replies) answered = answered || r.token == token;
            noteReplies(replies);
        }
        if (!answered || (round > 0 && m_x.windowChanges() == changes)) break;
    }
    // The program's main thread at rest (one clock tick busy at most over
    // 60 ms), boundedly: work the input started has ended.
    for (const auto idleBy = Clock::now(); secondsSince(idleBy) < 10.0;) {
        const long before = MainThreadTicks(pid_t(pid));
        for (const auto sampled = Clock::now(); secondsSince(sampled) < 0.06;) noteReplies(m_x.pingReplies(20));
        const long after = MainThreadTicks(pid_t(pid));
        if (before < 0 || after < 0 || after - before <= 1) break;
    }
    // A window the input made and that has not shown yet (a dialog that
    // takes its time, such as the web view of the book search) is waited
    // for, boundedly, so that the next input meets it as on every run.
    const auto shownBy = Clock::now();
    while (m_x.windowsOnTheirWay() && secondsSince(shownBy) < 10.0) noteReplies(m_x.pingReplies(50));
    if (m_x.windowsOnTheirWay()) record("(a window made did not show within 10 s)");
    m_x.forgetWindowsOnTheirWay();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

void Session::step(const std::vector<ShownWindow>& shown) {
    uint64_t r[8];
    for (uint64_t& v : r) v = m_seq.next();
    ++m_step;
    const ShownWindow& w = shown.front();
    // Keys go where the focus is: a window the monkey is to act in that has
    // lost the focus gets it back, as a user's click would give it.
    if (w.kind != WindowKind::Popup && m_x.focus() == 0) m_x.activate(w.client);
    if (!dismissOverstaying(w, r)) {
        if (w.kind == WindowKind::Popup) actInPopup(w, r);
        else if (w.kind == WindowKind::FileDialog) actInFileDialog(w, r);
        else act(w, r);
    }
    settle(w, shown);
    // The screen now and then, so that a finding leaves the screen that
    // came before it.
    if (m_step % 100 == 0) saveScreen();
}

// ---- the end

void Session::saveScreen() {
    const std::vector<uint32_t> pixels = m_x.screenPixels();
    if (pixels.empty()) return;
    QImage image(m_x.screenWidth(), m_x.screenHeight(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        std::copy_n(pixels.begin() + ptrdiff_t(y) * image.width(), image.width(),
                    reinterpret_cast<uint32_t*>(image.scanLine(y)));
    image.save(QString::fromStdString(m_run + "/screen.png"));
}

void Session::shutDown() {
    // The screen as a hang (or the end) left it; after a crash the last
    // picture taken stays.
    if (m_failureKind == "hang" || (m_failureKind.empty() && m_o.keep)) saveScreen();
    m_shuttingDown = !m_failureKind.empty();
    // Closed as a user closes it: the window's close button, "No" to a
    // question about unsaved work; what stays is ended.
    if (m_failureKind.empty() && m_program > 0) {
        const auto begun = Clock::now();
        auto lastTry = begun - std::chrono::seconds(10);
        std::map<Window, int> tries;
        while (m_program > 0 && secondsSince(begun) < 60 && m_failureKind.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            service();
            if (secondsSince(lastTry) < 1.5) continue;
            lastTry = Clock::now();
            const auto shown = m_x.shownWindows(kFileDialogTitles);
            // No window to close (the capture program in its tray): ended.
            if (shown.empty()) break;
            const ShownWindow& w = shown.front();
            const int n = tries[w.client]++;
            if (w.kind == WindowKind::Main && n < 3) {
                record("close at the end", &w);
                m_x.requestClose(w.client);
            } else if (w.kind == WindowKind::Dialog && n == 0) {
                pressKey({"n", {kAlt}, 0}, w);
            } else if (n < 4) {
                pressKey({"Escape", {}, 0}, w);
            } else {
                break;
            }
        }
    }
    m_shuttingDown = true;
    std::vector<pid_t> rest = Descendants(::getpid());
    rest.erase(std::remove_if(rest.begin(), rest.end(), [&](pid_t p) { return p == m_server || p == m_wm; }),
               rest.end());
    EndProcesses(rest, 5000);
    // The output to its end.
    const auto begun = Clock::now();
    while (!m_outputs.empty() && secondsSince(begun) < 10) {
        readOutput();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    readOutput();
    if (m_reportSeen && !OnlyLeaksOfUnloadedCode(m_report)) fail("sanitizer report", reportText());
    if (m_jail) {
        const auto writes = m_jail->writesOutside();
        if (!writes.empty()) {
            std::string text;
            for (const std::string& w : writes) text += "  " + w + "\n";
            fail("file written outside the home and the scratch folder", text);
        }
        m_jail->remove();
    }
    m_x.close();
    EndProcesses({m_wm, m_server}, 5000);
    reap();
}

void Session::report() {
    const double seconds = secondsSince(m_start);
    if (m_failureKind.empty()) {
        std::printf("monkey: %s %s seed %" PRIu64 ": no finding in %.0f s (%ld inputs, %d starts, %d known faults)\n",
                    m_o.program.c_str(), m_o.language.c_str(), m_o.seed, seconds, m_step, m_starts, m_knownCount);
        if (!m_o.keep) RemoveTree(m_run);
        return;
    }
    std::printf("monkey: FINDING: %s\n", m_failureKind.c_str());
    std::printf("monkey: program %s, language %s, seed %" PRIu64 ", after %.0f s and %ld inputs\n",
                m_o.program.c_str(), m_o.language.c_str(), m_o.seed, seconds, m_step);
    std::string options = m_o.avoidLatexPane ? " --avoid-latex-pane" : "";
    for (const std::string& k : m_o.known) options += " --known '" + k + "'";
    std::printf("monkey: replay: tools/monkey.sh %d %" PRIu64 " --program %s --language %s%s\n",
                std::max(30, int(seconds) + 30), m_o.seed, m_o.program.c_str(), m_o.language.c_str(), options.c_str());
    std::printf("monkey: what was found:\n%s\n", m_failureDetails.c_str());
    std::printf("monkey: the last %zu inputs:\n", m_lastInputs.size());
    for (const std::string& line : m_lastInputs) std::printf("  %s\n", line.c_str());
    std::printf("monkey: the programs' last output:\n");
    for (const std::string& line : m_lastOutput) std::printf("  | %s\n", line.c_str());
    std::printf("monkey: every input, the whole output and the home are kept in %s\n", m_run.c_str());
    std::fflush(stdout);
}

int Session::run() {
    m_start = Clock::now();
    for (const KeyEntry& k : m_keys) m_keyWeightTotal += std::max(0, k.weight);
    std::string error;
    // Programs that outlive their parent come to the monkey, which then
    // learns how they end.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    m_jail = std::make_unique<Jail>(TOLIVA_MONKEY_DIR "/monkey-jail.sh");
    if (!setUp(&error) || !startServer(&error) || !startWindowManager(&error) || !m_jail->prepare(&error)) {
        std::fprintf(stderr, "monkey: cannot set up: %s\n", error.c_str());
        m_shuttingDown = true;
        m_x.close();
        EndProcesses({m_wm, m_server}, 2000);
        return 2;
    }
    if (m_o.language == "zh") {
        std::vector<KeySym> chinese;
        for (char32_t c : kChinese) chinese.push_back(KeySym(0x1000000 + c));
        m_x.mapCharacters(chinese);
    }
    std::printf("monkey: %s %s seed %" PRIu64 " for %d s on display %s in %s\n", m_o.program.c_str(),
                m_o.language.c_str(), m_o.seed, m_o.seconds, m_display.c_str(), m_run.c_str());
    std::fflush(stdout);
    record("seed " + std::to_string(m_o.seed) + ", program " + m_o.program + ", language " + m_o.language);
    startProgram();
    const auto end = m_start + std::chrono::seconds(m_o.seconds);
    while (Clock::now() < end && m_failureKind.empty()) {
        service();
        if (!m_failureKind.empty()) break;
        if (m_program < 0) {
            // Ended as a user ends it: started again on the same home, once
            // its output is read.
            if (m_reportSeen) continue;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            startProgram();
            m_sawWindow = false;
            m_noWindow = false;
            continue;
        }
        const auto shown = m_x.shownWindows(kFileDialogTitles);
        checkLiveness(shown);
        if (!m_failureKind.empty()) break;
        if (shown.empty()) {
            if (!m_noWindow) m_noWindowSince = Clock::now();
            m_noWindow = true;
            if (m_sawWindow && secondsSince(m_noWindowSince) > 3) {
                m_noWindowSince = Clock::now();
                const uint64_t r = m_seq.next();
                const auto hidden = m_x.minimisedWindows();
                if (!hidden.empty()) {
                    // Minimised with nothing else on screen: restored, as
                    // from a task bar.
                    record("restore a minimised window " + hex(hidden.front()));
                    m_x.activate(hidden.front());
                } else if (m_o.program == "pirnel") {
                    // The capture program waits without a window (in the
                    // tray): its hot key or a second start brings the
                    // capture.
                    if (r % 3 == 0) {
                        record("start pirnel again (a running copy begins a capture)");
                        startProgram(true);
                    } else {
                        record("key ctrl+alt+a (the capture hot key)");
                        m_x.key({kCtrl, kAlt}, XK_a);
                    }
                }
            }
            if (!m_sawWindow && secondsSince(m_programStart) > 240 * LoadFactor())
                fail("hang", m_o.program + " showed no window within " +
                                 std::to_string(int(secondsSince(m_programStart))) + " s of its start");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        m_noWindow = false;
        if (!m_sawWindow) {
            // The helper windows a program makes as it starts never show.
            noteReplies(m_x.pingReplies(0));
            m_x.forgetWindowsOnTheirWay();
        }
        m_sawWindow = true;
        for (const ShownWindow& w : shown)
            if (w.pid > 0 && !m_processNames.count(pid_t(w.pid)))
                m_processNames[pid_t(w.pid)] = ProcessName(pid_t(w.pid));
        step(shown);
    }
    shutDown();
    report();
    return m_failureKind.empty() ? 0 : 1;
}

int usage() {
    std::fprintf(stderr,
                 "usage: toliva_monkey --program toliva|pirnel|sembrix --language en|zh --seconds N [--seed S]\n"
                 "                     [--avoid-latex-pane] [--known TEXT]... [--keep] [--hang-seconds N]\n"
                 "                     [--bin FOLDER]\n"
                 "                     [--work FOLDER]\n");
    return 2;
}

}  // namespace
}  // namespace toliva::monkey

int main(int argc, char** argv) {
    using namespace toliva::monkey;
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "--program") o.program = value();
        else if (a == "--language") o.language = value();
        else if (a == "--seconds") o.seconds = std::atoi(value().c_str());
        else if (a == "--seed") {
            o.seed = std::strtoull(value().c_str(), nullptr, 10);
            o.seedGiven = true;
        } else if (a == "--avoid-latex-pane") o.avoidLatexPane = true;
        else if (a == "--known") o.known.push_back(value());
        else if (a == "--keep") o.keep = true;
        else if (a == "--hang-seconds") o.hangSeconds = std::atoi(value().c_str());
        else if (a == "--bin") o.binFolder = value();
        else if (a == "--work") o.workFolder = value();
        else return usage();
    }
    if ((o.program != "toliva" && o.program != "pirnel" && o.program != "sembrix") ||
        (o.language != "en" && o.language != "zh") || o.seconds <= 0)
        return usage();
    if (!o.seedGiven) o.seed = std::random_device{}() * 65536ull + uint64_t(::getpid());
    // A closed pipe to a program that ended is no reason to stop.
    std::signal(SIGPIPE, SIG_IGN);
    Session session(o);
    return session.run();
}
