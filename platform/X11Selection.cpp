#include "platform/X11Selection.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>

namespace toliva {

namespace {

// One connection for the life of the process, opened on first use: the
// look is made at every paste and every menu, and a connection costs a
// round trip to open. Errors of this connection (an owner that went away
// between the question and the answer) are the look's, never fatal.
struct Connection {
    Display* display = nullptr;
    QByteArray name;
    bool tried = false;
};

int ignoreErrors(Display*, XErrorEvent*) { return 0; }

Display* connectionTo(const QByteArray& name) {
    static Connection c;
    if (c.tried && c.name == name) return c.display;
    if (c.display) XCloseDisplay(c.display);
    c.display = XOpenDisplay(name.isEmpty() ? nullptr : name.constData());
    c.name = name;
    c.tried = true;
    return c.display;
}

// Waits for the answer sent to window until the deadline; whether it came
// (*property: where the owner put it, None when it refused).
bool waitForAnswer(Display* display, Window window, const QDeadlineTimer& deadline, Atom* property) {
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == SelectionNotify && event.xselection.requestor == window) {
                *property = event.xselection.property;
                return true;
            }
        }
        const qint64 left = deadline.remainingTime();
        if (left <= 0) return false;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, int(std::min<qint64>(left, 100)));
    }
}

QStringList atomNames(Display* display, Window window, Atom property) {
    QStringList names;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // At most 1024 formats (4 KiB of atoms): more is no clipboard's list.
    if (XGetWindowProperty(display, window, property, 0, 1024, True, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 32) {
        const auto* atoms = reinterpret_cast<const long*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            char* name = XGetAtomName(display, Atom(atoms[i]));
            if (name) {
                names.append(QString::fromLatin1(name));
                XFree(name);
            }
        }
    }
    if (data) XFree(data);
    return names;
}

}  // namespace

SelectionOwnerAnswer AskClipboardOwner(const QByteArray& displayName, int timeoutMs, QStringList* targets) {
    // The look may come from more than one thread (a test's helper); one at
    // a time on the shared connection.
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    const QDeadlineTimer deadline(timeoutMs);
    Display* display = connectionTo(displayName);
    if (!display) return SelectionOwnerAnswer::NoDisplay;
    XErrorHandler previous = XSetErrorHandler(ignoreErrors);
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    SelectionOwnerAnswer answer = SelectionOwnerAnswer::NoOwner;
    if (XGetSelectionOwner(display, clipboard) != None) {
        // A window of its own for every look: an answer that comes late
        // goes to a window that is gone, never into the next look.
        const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        const Atom property = XInternAtom(display, "TOLIVA_CLIPBOARD_TARGETS", False);
        XConvertSelection(display, clipboard, XInternAtom(display, "TARGETS", False), property, window, CurrentTime);
        XFlush(display);
        Atom answeredIn = None;
        if (waitForAnswer(display, window, deadline, &answeredIn)) {
            answer = SelectionOwnerAnswer::Answered;
            if (targets && answeredIn != None) *targets = atomNames(display, window, answeredIn);
        } else {
            answer = SelectionOwnerAnswer::Silent;
        }
        XDestroyWindow(display, window);
        XSync(display, False);
    }
    XSetErrorHandler(previous);
    return answer;
}

}  // namespace toliva
