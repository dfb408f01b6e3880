#include "platform/X11Selection.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <map>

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

// Waits until an event that wanted takes arrives (in *event), at most until
// the deadline; whether it came. Other events are the look's own leftovers
// (answers to a window that is gone) and are dropped.
template <typename Wanted>
bool waitForEvent(Display* display, const QDeadlineTimer& deadline, Wanted wanted, XEvent* event) {
    for (;;) {
        while (XPending(display) > 0) {
            XNextEvent(display, event);
            if (wanted(*event)) return true;
        }
        const qint64 left = deadline.remainingTime();
        if (left <= 0) return false;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, int(std::min<qint64>(left, 100)));
    }
}

// Waits for the answer sent to window until the deadline; whether it came
// (*property: where the owner put it, None when it refused).
bool waitForAnswer(Display* display, Window window, const QDeadlineTimer& deadline, Atom* property) {
    XEvent event;
    if (!waitForEvent(
            display, deadline,
            [window](const XEvent& e) { return e.type == SelectionNotify && e.xselection.requestor == window; },
            &event))
        return false;
    *property = event.xselection.property;
    return true;
}

// Moves the value of the property into *bytes (appended, up to limit bytes
// in all) and deletes it, which tells an owner sending in pieces to send the
// next; *type gets its type. Returns how many bytes the property held (0:
// empty or unreadable).
qsizetype takeProperty(Display* display, Window window, Atom property, qsizetype limit, QByteArray* bytes,
                       Atom* type) {
    // Read a mebibyte at a time: the length and offset count 32-bit units.
    constexpr long kPieceUnits = 1L << 18;
    qsizetype held = 0;
    long offset = 0;
    *type = None;
    for (;;) {
        Atom actual = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, property, offset, kPieceUnits, False, AnyPropertyType, &actual,
                               &format, &count, &after, &data) != Success) {
            if (data) XFree(data);
            break;
        }
        *type = actual;
        const qsizetype served = qsizetype(count) * (format / 8);
        held += served;
        if (data && bytes->size() <= limit) {
            if (format == 32) {
                // Xlib hands 32-bit values over as longs.
                const auto* values = reinterpret_cast<const long*>(data);
                for (unsigned long i = 0; i < count; ++i) {
                    const quint32 v = quint32(values[i]);
                    bytes->append(reinterpret_cast<const char*>(&v), sizeof v);
                }
            } else {
                bytes->append(reinterpret_cast<const char*>(data), served);
            }
            if (bytes->size() > limit) bytes->truncate(limit);
        }
        if (data) XFree(data);
        offset += long(served / 4);
        if (after == 0 || served == 0 || bytes->size() >= limit) break;
    }
    XDeleteProperty(display, window, property);
    XFlush(display);
    return held;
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

// The look may come from more than one thread (a test's helper); one at a
// time on the shared connection.
QMutex& connectionMutex() {
    static QMutex mutex;
    return mutex;
}

}  // namespace

SelectionOwnerAnswer AskClipboardOwner(const QByteArray& displayName, int timeoutMs, QStringList* targets) {
    QMutexLocker lock(&connectionMutex());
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

SelectionDataAnswer ReadClipboardData(const QByteArray& displayName, const QByteArray& target, int stallMs,
                                      qsizetype maxBytes, QByteArray* bytes) {
    QMutexLocker lock(&connectionMutex());
    bytes->clear();
    Display* display = connectionTo(displayName);
    if (!display) return SelectionDataAnswer::NoDisplay;
    XErrorHandler previous = XSetErrorHandler(ignoreErrors);
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    if (XGetSelectionOwner(display, clipboard) == None) {
        XSetErrorHandler(previous);
        return SelectionDataAnswer::NoOwner;
    }
    const qsizetype limit = maxBytes + 1;
    // A window of its own, as for the look; it hears its properties change,
    // which is how the pieces of an incremental answer are announced.
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, window, PropertyChangeMask);
    const Atom incremental = XInternAtom(display, "INCR", False);
    XConvertSelection(display, clipboard, XInternAtom(display, target.constData(), False),
                      XInternAtom(display, "TOLIVA_CLIPBOARD_DATA", False), window, CurrentTime);
    XFlush(display);
    SelectionDataAnswer answer = SelectionDataAnswer::Stalled;
    Atom property = None;
    if (waitForAnswer(display, window, QDeadlineTimer(stallMs), &property)) {
        answer = SelectionDataAnswer::Refused;
        Atom type = None;
        if (property != None) {
            answer = SelectionDataAnswer::Received;
            takeProperty(display, window, property, limit, bytes, &type);
        }
        if (property != None && type == incremental) {
            // The value was only the size to expect; deleting it asked for
            // the first piece. An empty piece ends the data.
            bytes->clear();
            const auto newPiece = [&](const XEvent& e) {
                return e.type == PropertyNotify && e.xproperty.window == window && e.xproperty.atom == property &&
                       e.xproperty.state == PropertyNewValue;
            };
            for (;;) {
                XEvent event;
                if (!waitForEvent(display, QDeadlineTimer(stallMs), newPiece, &event)) {
                    answer = SelectionDataAnswer::Stalled;
                    bytes->clear();
                    break;
                }
                if (takeProperty(display, window, property, limit, bytes, &type) == 0 || bytes->size() >= limit) break;
            }
        }
    }
    XDestroyWindow(display, window);
    XSync(display, False);
    XSetErrorHandler(previous);
    return answer;
}

QByteArray AtomName(const QByteArray& displayName, quint32 atom) {
    QMutexLocker lock(&connectionMutex());
    static std::map<quint32, QByteArray> known;
    if (auto it = known.find(atom); it != known.end()) return it->second;
    Display* display = connectionTo(displayName);
    if (!display || atom == None) return {};
    XErrorHandler previous = XSetErrorHandler(ignoreErrors);
    QByteArray name;
    if (char* text = XGetAtomName(display, Atom(atom))) {
        name = text;
        XFree(text);
    }
    XSetErrorHandler(previous);
    // Atoms live as long as the server: a name once known stays right.
    if (!name.isEmpty()) known.emplace(atom, name);
    return name;
}

bool ResendSelectionRequest(const QByteArray& displayName, const SelectionRequestCopy& request) {
    QMutexLocker lock(&connectionMutex());
    Display* display = connectionTo(displayName);
    if (!display) return false;
    XErrorHandler previous = XSetErrorHandler(ignoreErrors);
    XEvent event{};
    event.xselectionrequest.type = SelectionRequest;
    event.xselectionrequest.display = display;
    event.xselectionrequest.owner = request.owner;
    event.xselectionrequest.requestor = request.requestor;
    event.xselectionrequest.selection = request.selection;
    event.xselectionrequest.target = request.target;
    event.xselectionrequest.property = request.property;
    event.xselectionrequest.time = request.time;
    XSendEvent(display, Window(request.owner), False, NoEventMask, &event);
    XSync(display, False);
    XSetErrorHandler(previous);
    return true;
}

}  // namespace toliva
