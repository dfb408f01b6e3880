// Memory the program freed goes back to the system once it is idle. The
// allocator keeps freed memory (see the settings made at the program's
// start) so that work done again at once, such as undo steps in a very
// long line, does not fault every page in anew; a long pause without input
// ends that need.
#pragma once

#include <QObject>

#include <chrono>
#include <cstddef>

namespace toliva {

class IdleMemoryTrim : public QObject {
public:
    // Watches the application's input from now on; looks every lookMs.
    explicit IdleMemoryTrim(QObject* parent = nullptr, int lookMs = 1000);

    // Without input, and with the event loop free, for this long the
    // program counts as idle.
    static constexpr std::chrono::milliseconds kIdleAfter{2000};
    // Freed memory the allocator may keep for the next work: less than
    // this is not worth a trim.
    static constexpr size_t kKeptFreeBytes = size_t(32) << 20;

    // Gives freed memory back now when the allocator holds at least
    // kKeptFreeBytes of it; true when it trimmed.
    static bool TrimNow();
    // The freed memory the allocator holds (0 when it cannot tell).
    static size_t FreeHeldBytes();

    int trims = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void look();

    std::chrono::milliseconds m_lookEvery;
    std::chrono::steady_clock::time_point m_lastActivity;
    std::chrono::steady_clock::time_point m_lastLook;
};

}  // namespace toliva
