// The recording plug-in's log and controls, for the host's tests: a second
// handle on "libExtRecorder.so" beside the tests (dlopen counts references,
// so the library stays while this object lives).
#pragma once

#include "extensions/api/ExtApi.h"
#include "platform/Utilities.h"

#include <QString>

#include <dlfcn.h>

#include <vector>

namespace toliva::test {

// One logged command: the command and four numbers the plug-in stored with it, compared field by
// field.
struct Sent {
    int32_t command, x, y, id, painter;
    bool operator==(const Sent&) const = default;
};

class Recorder {
public:
    // Opens the library file that the bindings load, by full path, and resolves the two exported
    // functions. If the open fails both pointers stay null and ok() is false.
    Recorder() : m_path(GetModuleFolder() + QStringLiteral("libExtRecorder.so")) {
        m_handle = dlopen(m_path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        if (!m_handle) return;
        m_log = reinterpret_cast<int (*)(int32_t*, int)>(dlsym(m_handle, "ExtRecorderLog"));
        m_reset = reinterpret_cast<void (*)(int32_t, int32_t)>(dlsym(m_handle, "ExtRecorderReset"));
    }
    ~Recorder() {
        if (m_handle) dlclose(m_handle);
    }
    bool ok() const { return m_log && m_reset; }
    const QString& path() const { return m_path; }
    // Clears the plug-in's log and sets what it answers to EXTCMD_CREATE and to a button-down. The
    // defaults let the page bind and report a hit.
    void reset(int32_t createResult = EXTRES_DONE, int32_t downResult = EXTRES_HIT) {
        m_reset(createResult, downResult);
    }
    std::vector<Sent> log() const {
        // The plug-in writes five ints per record into this flat buffer, which has room for 256
        // records, and returns how many records it wrote.
        std::vector<int32_t> flat(5 * 256);
        const int n = m_log(flat.data(), int(flat.size()));
        std::vector<Sent> out;
        for (int i = 0; i < n; ++i)
            out.push_back({flat[size_t(5 * i)], flat[size_t(5 * i + 1)], flat[size_t(5 * i + 2)],
                           flat[size_t(5 * i + 3)], flat[size_t(5 * i + 4)]});
        return out;
    }
    std::vector<int32_t> commands() const {
        std::vector<int32_t> out;
        for (const Sent& s : log()) out.push_back(s.command);
        return out;
    }

private:
    QString m_path;
    void* m_handle = nullptr;
    int (*m_log)(int32_t*, int) = nullptr;
    void (*m_reset)(int32_t, int32_t) = nullptr;
};

}  // namespace toliva::test
