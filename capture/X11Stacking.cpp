#include "capture/X11Stacking.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdlib>

#include <xcb/xcb.h>

namespace toliva {

namespace {

xcb_connection_t* connection() {
    auto* native = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return native ? native->connection() : nullptr;
}

// The child of the root that holds window: the window manager's frame, or
// the window itself without one. XCB_WINDOW_NONE when the server does not know it.
xcb_window_t topLevelOf(xcb_connection_t* c, xcb_window_t window) {
    for (int depth = 0; depth < 64; ++depth) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
        if (!tree) return XCB_WINDOW_NONE;
        const xcb_window_t root = tree->root, parent = tree->parent;
        free(tree);
        if (parent == root || parent == XCB_WINDOW_NONE) return window;
        window = parent;
    }
    return XCB_WINDOW_NONE;
}

bool isOverrideRedirect(const QWindow* window) {
    const Qt::WindowType type = window->type();
    return type == Qt::Popup || type == Qt::ToolTip || (window->flags() & Qt::BypassWindowManagerHint);
}

using Exempt = std::function<bool(QWindow*)>;

// Whether a window is one of the program's dialogs that show over the capture.
bool isDialog(QWindow* window, const QWidget* capture, const Exempt& exempt) {
    if (!window || !window->handle() || !window->isVisible() || isOverrideRedirect(window)) return false;
    if (capture && window == capture->windowHandle()) return false;
    return !(exempt && exempt(window));
}

// The program's dialogs that show, the lowest first (by their top levels
// among the root's children).
std::vector<QWindow*> dialogsByStacking(const QWidget* capture, const Exempt& exempt) {
    xcb_connection_t* c = connection();
    if (!c || !capture || !capture->windowHandle()) return {};
    xcb_query_tree_reply_t* own = xcb_query_tree_reply(c, xcb_query_tree(c, xcb_window_t(capture->winId())), nullptr);
    if (!own) return {};
    const xcb_window_t root = own->root;
    free(own);
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree) return {};
    // Bottom to top.
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const std::vector<xcb_window_t> order(children, children + xcb_query_tree_children_length(tree));
    free(tree);
    std::vector<std::pair<size_t, QWindow*>> placed;
    for (QWindow* w : QGuiApplication::topLevelWindows()) {
        if (!isDialog(w, capture, exempt)) continue;
        const auto at = std::find(order.begin(), order.end(), topLevelOf(c, xcb_window_t(w->winId())));
        if (at != order.end()) placed.emplace_back(size_t(at - order.begin()), w);
    }
    std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<QWindow*> dialogs;
    for (const auto& p : placed) dialogs.push_back(p.second);
    return dialogs;
}

// The capture window goes right below the lowest dialog: every dialog lies
// above it, and the capture above every other window.
void keepCaptureBelow(QWidget* capture, const Exempt& exempt) {
    const std::vector<QWindow*> dialogs = dialogsByStacking(capture, exempt);
    if (!dialogs.empty()) X11StackBelow(capture, dialogs.front());
}

// Gives the keyboard to the window, after Qt has seen what happened to it.
void activateLater(QWindow* window) {
    QPointer<QWindow> target(window);
    QTimer::singleShot(0, window, [target] {
        if (!target || !target->isVisible()) return;
        target->requestActivate();
        // Without a window manager Qt's own request carries the time of
        // its last event and the server may take it for a stale one:
        // the keyboard goes to the dialog now.
        xcb_connection_t* c = connection();
        if (!c) return;
        const xcb_window_t window = xcb_window_t(target->winId());
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attributes);
        if (viewable) xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
        xcb_flush(c);
    });
}

}  // namespace

bool X11StackBelow(QWidget* lower, QWindow* upper) {
    xcb_connection_t* c = connection();
    if (!c || !lower || !upper || !lower->windowHandle() || !upper->handle()) return false;
    const xcb_window_t below = xcb_window_t(lower->winId());
    const xcb_window_t above = topLevelOf(c, xcb_window_t(upper->winId()));
    if (above == XCB_WINDOW_NONE || above == below) return false;
    // An override-redirect window is restacked by its own program: the
    // request reaches the server, not the window manager.
    const uint32_t values[] = {above, XCB_STACK_MODE_BELOW};
    xcb_configure_window(c, below, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    xcb_flush(c);
    return true;
}

DialogsAboveCaptureFilter::DialogsAboveCaptureFilter(QWidget* capture, std::function<bool(QWindow*)> exempt)
    : m_capture(capture), m_exempt(std::move(exempt)) {
    xcb_connection_t* c = connection();
    if (!c) return;
    QCoreApplication::instance()->installNativeEventFilter(this);
    // A window manager that restacks its windows (a dialog closed, another
    // one focused) says so in the root's client list by stacking: the
    // capture window then goes below the dialogs again. The root's events
    // this program already gets stay as they are.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, uint16_t(qstrlen("_NET_CLIENT_LIST_STACKING")), "_NET_CLIENT_LIST_STACKING"),
        nullptr);
    if (atom) m_stackingAtom = atom->atom;
    free(atom);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr);
    if (attributes && !(attributes->your_event_mask & XCB_EVENT_MASK_PROPERTY_CHANGE)) {
        const uint32_t mask[] = {attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE};
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, mask);
        xcb_flush(c);
    }
    free(attributes);
}

DialogsAboveCaptureFilter::~DialogsAboveCaptureFilter() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

QWindow* DialogsAboveCaptureFilter::dialogOf(unsigned window) const {
    for (QWindow* w : QGuiApplication::topLevelWindows()) {
        if (!w->handle() || unsigned(w->winId()) != window) continue;
        return isDialog(w, m_capture, m_exempt) ? w : nullptr;
    }
    return nullptr;
}

bool DialogsAboveCaptureFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || !m_capture) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    xcb_window_t window = XCB_WINDOW_NONE;
    switch (event->response_type & ~0x80) {
    // A window manager frames a dialog before it maps it; without one the
    // map is all there is.
    case XCB_REPARENT_NOTIFY: window = reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window; break;
    case XCB_MAP_NOTIFY: window = reinterpret_cast<const xcb_map_notify_event_t*>(event)->window; break;
    case XCB_UNMAP_NOTIFY: {
        // A dialog closed: the one it was opened from (the top-most dialog
        // left) keeps its place and gets the keyboard back.
        window = reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window;
        const auto closed = std::find_if(m_activated.begin(), m_activated.end(),
                                         [window](const auto& a) { return a.second == window; });
        if (closed == m_activated.end()) return false;
        m_activated.erase(closed);
        QPointer<QWidget> capture(m_capture);
        const Exempt exempt = m_exempt;
        QTimer::singleShot(0, m_capture, [capture, exempt] {
            const std::vector<QWindow*> dialogs = dialogsByStacking(capture, exempt);
            if (dialogs.empty()) return;
            keepCaptureBelow(capture, exempt);
            activateLater(dialogs.back());
        });
        return false;
    }
    case XCB_PROPERTY_NOTIFY:
        if (m_stackingAtom != 0 && reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom == m_stackingAtom)
            keepCaptureBelow(m_capture, m_exempt);
        return false;
    default: return false;
    }
    QWindow* dialog = dialogOf(window);
    if (!dialog) return false;
    if (xcb_connection_t* c = connection(); c && topLevelOf(c, window) == window) {
        // No window manager stacks it: the newest dialog goes on top.
        const uint32_t values[] = {XCB_STACK_MODE_ABOVE};
        xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, values);
    }
    keepCaptureBelow(m_capture, m_exempt);
    const bool known =
        std::any_of(m_activated.begin(), m_activated.end(), [dialog](const auto& a) { return a.first == dialog; });
    if (!known) {
        m_activated.emplace_back(dialog, unsigned(window));
        activateLater(dialog);
    }
    return false;
}

}  // namespace toliva
