// The program's real window on an X server, for the benchmarks that start
// the built program: a connection with the XTEST and DAMAGE extensions that
// sees windows mapped and repainted as a user would see them.
#pragma once

#include <QPoint>
#include <QSize>
#include <QtGlobal>

#include "tests/common/NetWmPing.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace toliva::bench {

using Clock = std::chrono::steady_clock;

inline double msBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Generous bounds: the program starts within them on any machine.
constexpr int kStartBoundMs = 240000;
constexpr int kRepaintBoundMs = 60000;
// Repaints smaller than this on both sides are the caret's.
constexpr int kMinRepaintSide = 8;

// A connection to the X server with the two extensions.
class XSession {
public:
    XSession() {
        // A window gone or input-only before a request on it: not a fault.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        // A server that resets when its last client left takes a moment.
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (!(m_display = XOpenDisplay(nullptr)) && Clock::now() < deadline) usleep(50000);
        if (!m_display) return;
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(m_display, &event, &error, &major, &minor) ||
            !XDamageQueryExtension(m_display, &m_damageEvent, &error)) {
            XCloseDisplay(m_display);
            m_display = nullptr;
        }
    }
    ~XSession() {
        if (m_damage) XDamageDestroy(m_display, m_damage);
        if (m_display) XCloseDisplay(m_display);
    }
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool usable() const { return m_display != nullptr; }

    // The largest viewable top-level window of the process, or 0.
    Window windowOf(qint64 pid) {
        const Atom pidAtom = XInternAtom(m_display, "_NET_WM_PID", True);
        if (pidAtom == None) return 0;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count)) return 0;
        Window best = 0;
        long bestArea = 0;
        for (unsigned i = 0; i < count; ++i) {
            Atom type = None;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(m_display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                                   &after, &data) == Success &&
                data && items == 1 && format == 32 && qint64(*reinterpret_cast<unsigned long*>(data)) == pid) {
                XWindowAttributes a;
                if (XGetWindowAttributes(m_display, children[i], &a) && a.map_state == IsViewable &&
                    long(a.width) * a.height > bestArea) {
                    best = children[i];
                    bestArea = long(a.width) * a.height;
                }
            }
            if (data) XFree(data);
        }
        if (children) XFree(children);
        return best;
    }

    void watch(Window w) {
        if (m_damage) XDamageDestroy(m_display, m_damage);
        m_damage = XDamageCreate(m_display, w, XDamageReportRawRectangles);
        XSync(m_display, False);
    }

    // From now on every top-level window created is watched from its
    // creation on, and the first one mapped is noted (mappedAt).
    void watchNewWindows() {
        XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
        XSync(m_display, False);
        m_watchNew = true;
    }
    bool mapped = false;
    Clock::time_point mappedAt;

    // Waits up to boundMs for a repaint of at least 8 x 8 pixels; its time,
    // or nothing. Smaller repaints are passed over.
    bool waitRepaint(int boundMs, Clock::time_point* when) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(boundMs);
        while (Clock::now() < deadline) {
            if (nextLargeDamage(deadline, when)) return true;
        }
        return false;
    }

    // Takes every repaint until none comes for quietMs; the time of the last
    // large one (unchanged when there was none).
    void waitStill(int quietMs, Clock::time_point* last) {
        for (;;) {
            Clock::time_point when;
            if (!nextLargeDamage(Clock::now() + std::chrono::milliseconds(quietMs), &when)) return;
            *last = when;
        }
    }

    void key(KeySym sym, bool shift = false) {
        const KeyCode code = XKeysymToKeycode(m_display, sym);
        const KeyCode shiftCode = XKeysymToKeycode(m_display, XK_Shift_L);
        if (shift) XTestFakeKeyEvent(m_display, shiftCode, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        if (shift) XTestFakeKeyEvent(m_display, shiftCode, False, CurrentTime);
        XFlush(m_display);
    }

    // A left click at (x, y) of window w.
    void click(Window w, int x, int y) {
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates(m_display, w, DefaultRootWindow(m_display), x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent(m_display, -1, rootX, rootY, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XFlush(m_display);
    }

    // Wheel notches with Shift held (the sheet scrolls sideways): up
    // (button 4) scrolls left.
    void shiftWheel(int notches) {
        const KeyCode shiftCode = XKeysymToKeycode(m_display, XK_Shift_L);
        XTestFakeKeyEvent(m_display, shiftCode, True, CurrentTime);
        for (int i = 0; i < notches; ++i) {
            XTestFakeButtonEvent(m_display, 4, True, CurrentTime);
            XTestFakeButtonEvent(m_display, 4, False, CurrentTime);
        }
        XTestFakeKeyEvent(m_display, shiftCode, False, CurrentTime);
        XFlush(m_display);
    }

    // Ctrl (and Shift when shift is set) with the key.
    void ctrlKey(KeySym sym, bool shift = false) {
        const KeyCode ctrl = XKeysymToKeycode(m_display, XK_Control_L);
        XTestFakeKeyEvent(m_display, ctrl, True, CurrentTime);
        key(sym, shift);
        XTestFakeKeyEvent(m_display, ctrl, False, CurrentTime);
        XFlush(m_display);
    }

    // Asks the window what a window manager asks (_NET_WM_PING) and waits
    // up to boundMs for its answer; the milliseconds it took, or -1. Events
    // other than the answer are kept for the other waits.
    double ping(Window w, int boundMs) {
        const Atom protocols = XInternAtom(m_display, "WM_PROTOCOLS", False);
        const Atom pingAtom = XInternAtom(m_display, "_NET_WM_PING", False);
        // The answer goes to the root window, to those who listen to its
        // structure (Qt) or its substructure.
        XSelectInput(m_display, DefaultRootWindow(m_display), StructureNotifyMask | SubstructureNotifyMask);
        const long token = ++m_pingToken;
        const auto sent = Clock::now();
        test::SendNetWmPing(m_display, w, protocols, pingAtom, token);
        const auto deadline = sent + std::chrono::milliseconds(boundMs);
        for (;;) {
            XEvent answer{};
            while (XCheckTypedEvent(m_display, ClientMessage, &answer)) {
                if (test::IsNetWmPingAnswer(answer, protocols, pingAtom) && answer.xclient.data.l[1] == token)
                    return msBetween(sent, Clock::now());
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return -1;
            pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
            poll(&fd, 1, int(std::min<long long>(left, 20)));
            XEventsQueued(m_display, QueuedAfterReading);
        }
    }

    // Dark pixels (the document's ink) in the part of window w from
    // (x, y) of the given size.
    int inkIn(Window w, int x, int y, int width, int height) {
        XImage* image = XGetImage(m_display, w, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
        if (!image) return 0;
        int ink = 0;
        for (int j = 0; j < height; ++j) {
            for (int i = 0; i < width; ++i) {
                const unsigned long p = XGetPixel(image, i, j);
                ink += ((p >> 16) & 0xFF) < 96 && ((p >> 8) & 0xFF) < 96 && (p & 0xFF) < 96;
            }
        }
        XDestroyImage(image);
        return ink;
    }

    // A drag with the left button from one point of window w to another, in
    // a few moves.
    void drag(Window w, QPoint from, QPoint to) {
        const auto moveTo = [&](QPoint p) {
            int rootX = 0, rootY = 0;
            Window child = 0;
            XTranslateCoordinates(m_display, w, DefaultRootWindow(m_display), p.x(), p.y(), &rootX, &rootY, &child);
            XTestFakeMotionEvent(m_display, -1, rootX, rootY, CurrentTime);
            XFlush(m_display);
        };
        moveTo(from);
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        for (int i = 1; i <= 8; ++i) {
            moveTo(from + (to - from) * i / 8);
            usleep(20000);
        }
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XFlush(m_display);
    }

    QSize sizeOf(Window w) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(m_display, w, &a)) return {};
        return {a.width, a.height};
    }

    void focus(Window w) {
        XRaiseWindow(m_display, w);
        XSetInputFocus(m_display, w, RevertToParent, CurrentTime);
        XSync(m_display, False);
    }

private:
    // The next damage event of at least 8 x 8 pixels before the deadline.
    bool nextLargeDamage(Clock::time_point deadline, Clock::time_point* when) {
        for (;;) {
            while (XPending(m_display)) {
                XEvent ev;
                XNextEvent(m_display, &ev);
                if (m_watchNew && ev.type == CreateNotify && ev.xcreatewindow.parent == DefaultRootWindow(m_display)) {
                    // Input-only windows refuse; the error is passed over.
                    XDamageCreate(m_display, ev.xcreatewindow.window, XDamageReportRawRectangles);
                    continue;
                }
                if (m_watchNew && ev.type == MapNotify && !mapped) {
                    mapped = true;
                    mappedAt = Clock::now();
                    continue;
                }
                if (ev.type != m_damageEvent + XDamageNotify) continue;
                const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(ev);
                if (d.area.width >= kMinRepaintSide && d.area.height >= kMinRepaintSide) {
                    *when = Clock::now();
                    return true;
                }
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return false;
            pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
            poll(&fd, 1, int(std::min<long long>(left, 1000)));
        }
    }

    Display* m_display = nullptr;
    bool m_watchNew = false;
    long m_pingToken = 0;
    int m_damageEvent = 0;
    Damage m_damage = 0;
};

inline double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

}  // namespace toliva::bench
