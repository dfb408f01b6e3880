#include "WindowProbe.h"

#include <QDeadlineTimer>

#include "NetWmPing.h"
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>

namespace toliva::test {

bool WindowAnswers(const QString& windowId, int ms) {
    bool isNumber = false;
    const Window window = Window(windowId.toULong(&isNumber, 0));
    if (!isNumber || !window) return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    const Window root = DefaultRootWindow(display);
    // The answer goes to the root window for its window manager, to those
    // who listen to the root's structure (Qt) or its substructure (others).
    XSelectInput(display, root, StructureNotifyMask | SubstructureNotifyMask);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    static long stamp = 1;
    const long thisPing = ++stamp;
    SendNetWmPing(display, window, protocols, ping, thisPing);
    const QDeadlineTimer deadline(ms);
    bool answered = false;
    while (!answered) {
        while (!answered && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            answered = IsNetWmPingAnswer(event, protocols, ping) && event.xclient.data.l[1] == thisPing &&
                       Window(event.xclient.data.l[2]) == window;
        }
        if (answered || deadline.hasExpired()) break;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, int(std::clamp<qint64>(deadline.remainingTime(), 1, 100)));
    }
    XCloseDisplay(display);
    return answered;
}

struct SilentClipboardOwner::Connection {
    Display* display = nullptr;
    Window window = 0;
    Atom clipboard = 0;
};

SilentClipboardOwner::SilentClipboardOwner() : m_x(std::make_unique<Connection>()) {
    m_x->display = XOpenDisplay(nullptr);
    if (!m_x->display) return;
    m_x->window = XCreateSimpleWindow(m_x->display, DefaultRootWindow(m_x->display), 0, 0, 1, 1, 0, 0, 0);
    m_x->clipboard = XInternAtom(m_x->display, "CLIPBOARD", False);
    // Its requests are never read: every SelectionRequest waits unanswered.
    XSetSelectionOwner(m_x->display, m_x->clipboard, m_x->window, CurrentTime);
    XSync(m_x->display, False);
}

SilentClipboardOwner::~SilentClipboardOwner() {
    if (m_x->display) XCloseDisplay(m_x->display);
}

bool SilentClipboardOwner::holds() const {
    return m_x->display && XGetSelectionOwner(m_x->display, m_x->clipboard) == m_x->window;
}

}  // namespace toliva::test
