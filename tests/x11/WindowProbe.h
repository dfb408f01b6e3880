// Whether a program's window still answers, asked as a window manager asks
// (_NET_WM_PING), and a clipboard owner that never answers. Apart from
// JourneySupport.h so that Xlib's macros stay out of the journeys' code.
#pragma once

#include <QString>

#include <memory>

namespace toliva::test {

// Sends the window (an X window id, as xdotool gives it) a _NET_WM_PING and
// waits up to ms for its answer; whether it answered. A window answers only
// while its program runs its event loop: a program busy in one event
// answers when that event is done.
bool WindowAnswers(const QString& windowId, int ms);

// While it lives, a window of this process holds the CLIPBOARD selection
// and never answers a request for it: another program that asks waits for
// nothing.
class SilentClipboardOwner {
public:
    SilentClipboardOwner();
    ~SilentClipboardOwner();
    // Whether it holds the selection.
    bool holds() const;
    SilentClipboardOwner(const SilentClipboardOwner&) = delete;
    SilentClipboardOwner& operator=(const SilentClipboardOwner&) = delete;

private:
    struct Connection;
    std::unique_ptr<Connection> m_x;
};

}  // namespace toliva::test
