/*
 * Test helpers that work over their own Xlib connections. WindowAnswers sends a _NET_WM_PING to a
 * window and waits for the reply that carries the same stamp and window. TestClipboardOwner takes
 * CLIPBOARD with a 1x1 window and answers requests on a background thread. TARGETS gets four
 * formats; any other target is counted and, unless answers is FormatsOnly, is sent INCR-style in
 * pieces of pieceBytes, each piece paced by the requestor deleting the property and by pauseMs.
 * The constructor does all setup before the thread starts, and the destructor stops and joins the
 * thread before closing the connection.
 */
#include "WindowProbe.h"

#include <QDeadlineTimer>

#include "tests/common/NetWmPing.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <optional>
#include <thread>

namespace toliva::test {

bool WindowAnswers(const QString& windowId, int ms) {
    bool isNumber = false;
    // Base 0 takes both "0x…" hex and decimal ids; a non-number or a zero id returns false before
    // any connection is opened.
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
    // Each call gets a new stamp, so a late answer to an earlier ping, which carries an older
    // stamp, is not taken for this one.
    static long stamp = 1;
    const long thisPing = ++stamp;
    SendNetWmPing(display, window, protocols, ping, thisPing);
    const QDeadlineTimer deadline(ms);
    bool answered = false;
    while (!answered) {
        // Queued events are drained first, so an answer that already arrived is seen without
        // waiting.
        while (!answered && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            answered = IsNetWmPingAnswer(event, protocols, ping) && event.xclient.data.l[1] == thisPing &&
                       Window(event.xclient.data.l[2]) == window;
        }
        if (answered || deadline.hasExpired()) break;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        // The wait is clamped to 1–100 ms, so the deadline is checked again at least every 100 ms;
        // with 250 ms left, this waits up to 100 ms.
        poll(&fd, 1, int(std::clamp<qint64>(deadline.remainingTime(), 1, 100)));
    }
    XCloseDisplay(display);
    return answered;
}

struct TestClipboardOwner::Connection {
    Display* display = nullptr;
    Window window = 0;
    Atom clipboard = 0;
    Answers answers = Answers::Nothing;
    QByteArray text;
    int pieceBytes = 1;
    int pauseMs = 0;
    std::atomic<int> dataRequests{0};
    std::atomic<bool> stop{false};
    std::thread thread;

    // The data under way in pieces: each piece goes once the requestor has
    // deleted the last (and, after the first, once the pause is over); an
    // empty piece ends it.
    struct Transfer {
        Window requestor = 0;
        Atom property = None;
        Atom type = None;
        qsizetype sent = 0;
        bool pieceWanted = false;
        QDeadlineTimer nextAt;
    };
    // Empty while no data is under way; a new data request overwrites any transfer still running.
    std::optional<Transfer> transfer;

    Atom atom(const char* name) const { return XInternAtom(display, name, False); }

    void notify(const XSelectionRequestEvent& r, Atom property) {
        XEvent answer{};
        answer.xselection.type = SelectionNotify;
        answer.xselection.requestor = r.requestor;
        answer.xselection.selection = r.selection;
        answer.xselection.target = r.target;
        answer.xselection.property = property;
        answer.xselection.time = r.time;
        XSendEvent(display, r.requestor, False, NoEventMask, &answer);
        XFlush(display);
    }

    void request(const XSelectionRequestEvent& r) {
        if (answers == Answers::Nothing) return;
        // A requestor that names no property gets the answer in the property named by the target.
        const Atom property = r.property != None ? r.property : r.target;
        if (r.target == atom("TARGETS")) {
            const long targets[] = {long(atom("TARGETS")),
                                    long(atom("application/x-qt-windows-mime;value=\"KWEE_CLIPBOARD_FORMAT\"")),
                                    long(atom("application/mathml+xml")), long(atom("UTF8_STRING"))};
            XChangeProperty(display, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(targets), int(std::size(targets)));
            notify(r, property);
            return;
        }
        ++dataRequests;
        // FormatsOnly counts the request but never answers it, so the requestor is left waiting.
        if (answers == Answers::FormatsOnly) return;
        // In pieces: first the size to expect, typed INCR.
        XSelectInput(display, r.requestor, PropertyChangeMask);
        const long size = long(text.size());
        XChangeProperty(display, r.requestor, property, atom("INCR"), 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&size), 1);
        // A deadline of 0 has already expired, so the first piece goes as soon as the INCR notice
        // is deleted.
        transfer = Transfer{r.requestor, property, atom("UTF8_STRING"), 0, false, QDeadlineTimer(0)};
        notify(r, property);
    }

    void deleted(const XPropertyEvent& e) {
        if (!transfer || e.window != transfer->requestor || e.atom != transfer->property || e.state != PropertyDelete)
            return;
        // OnePiece stops after the first piece has been sent and read; the requestor gets neither
        // more data nor the closing empty piece.
        if (answers == Answers::OnePiece && transfer->sent > 0) {
            transfer.reset();  // and nothing more, ever
            return;
        }
        transfer->pieceWanted = true;
        // Only the pieces after the first wait pauseMs.
        transfer->nextAt = QDeadlineTimer(transfer->sent > 0 ? pauseMs : 0);
    }

    void sendPiece() {
        // Past the end, mid gives an empty piece, which ends the transfer. For example, 10 bytes
        // in pieces of 4 go as 4, 4, 2 and then an empty piece.
        const QByteArray piece = text.mid(transfer->sent, pieceBytes);
        XChangeProperty(display, transfer->requestor, transfer->property, transfer->type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(piece.constData()), int(piece.size()));
        XFlush(display);
        transfer->sent += piece.size();
        transfer->pieceWanted = false;
        if (piece.isEmpty()) transfer.reset();
    }

    void run() {
        while (!stop) {
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == SelectionRequest) request(event.xselectionrequest);
                else if (event.type == PropertyNotify) deleted(event.xproperty);
            }
            if (transfer && transfer->pieceWanted && transfer->nextAt.hasExpired()) sendPiece();
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            // The 20 ms poll caps how long a due piece can wait, so pauses are only that fine.
            poll(&fd, 1, 20);
        }
    }
};

TestClipboardOwner::TestClipboardOwner(Answers answers, const QByteArray& text, int pieceBytes, int pauseMs)
    : m_x(std::make_unique<Connection>()) {
    m_x->answers = answers;
    m_x->text = text;
    // A width of at least 1 makes each piece move sent forward.
    m_x->pieceBytes = std::max(1, pieceBytes);
    m_x->pauseMs = pauseMs;
    m_x->display = XOpenDisplay(nullptr);
    // Without a display no thread starts; holds() then returns false, and the destructor skips the
    // join.
    if (!m_x->display) return;
    m_x->window = XCreateSimpleWindow(m_x->display, DefaultRootWindow(m_x->display), 0, 0, 1, 1, 0, 0, 0);
    m_x->clipboard = XInternAtom(m_x->display, "CLIPBOARD", False);
    XSetSelectionOwner(m_x->display, m_x->clipboard, m_x->window, CurrentTime);
    // The sync makes ownership settled on the server before the thread starts reading events.
    XSync(m_x->display, False);
    // From here on only its thread uses the connection.
    m_x->thread = std::thread([x = m_x.get()] { x->run(); });
}

TestClipboardOwner::~TestClipboardOwner() {
    // The thread notices stop within one 20 ms poll; the connection is closed only after the join.
    m_x->stop = true;
    if (m_x->thread.joinable()) m_x->thread.join();
    if (m_x->display) XCloseDisplay(m_x->display);
}

bool TestClipboardOwner::holds() const {
    if (!m_x->display) return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    // A separate connection is used, since the owner's connection belongs to its thread.
    const bool holds = XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False)) == m_x->window;
    XCloseDisplay(display);
    return holds;
}

int TestClipboardOwner::dataRequests() const { return m_x->dataRequests; }

}  // namespace toliva::test
