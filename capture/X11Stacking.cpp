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
    if (connection()) QCoreApplication::instance()->installNativeEventFilter(this);
}

DialogsAboveCaptureFilter::~DialogsAboveCaptureFilter() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

QWindow* DialogsAboveCaptureFilter::dialogOf(unsigned window) const {
    for (QWindow* w : QGuiApplication::topLevelWindows()) {
        if (!w->handle() || unsigned(w->winId()) != window) continue;
        if (!w->isVisible() || isOverrideRedirect(w)) return nullptr;
        if (m_capture && w == m_capture->windowHandle()) return nullptr;
        if (m_exempt && m_exempt(w)) return nullptr;
        return w;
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
    default: return false;
    }
    QWindow* dialog = dialogOf(window);
    if (!dialog) return false;
    X11StackBelow(m_capture, dialog);
    if (std::find(m_activated.begin(), m_activated.end(), dialog) == m_activated.end()) {
        m_activated.emplace_back(dialog);
        // After Qt has seen the map itself.
        QPointer<QWindow> target(dialog);
        QTimer::singleShot(0, dialog, [target] {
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
    return false;
}

}  // namespace toliva
