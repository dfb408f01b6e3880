/*
 * Turns one key combination into the activated signal. registerHotKey converts the virtual-key
 * code to a keysym, then to the server's key code, and grabs it on the root window under each
 * lock-modifier combination. nativeEventFilter, installed on the application for the object's
 * whole life, compares incoming key presses with the stored key code and mask. m_keycode doubles
 * as the registered flag, so unregisterHotKey and the filter do nothing while it is 0.
 */
#include "capture/PirnelHotKey.h"

#include "capture/PirnelSettings.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdlib>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

namespace toliva {

namespace {

// Null when there is no GUI application or the platform is not X11; every caller checks for that
// before it uses the server.
QNativeInterface::QX11Application* x11() {
    return qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
}

// The lock modifiers the grab ignores: CapsLock and NumLock (Mod2 on every
// common layout).
constexpr uint16_t kLockVariants[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

// The first screen's root; a grab there fires whichever window has the focus.
xcb_window_t rootWindow(xcb_connection_t* connection) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    return xcb_setup_roots_iterator(setup).data->root;
}

}  // namespace

bool X11CompositingManagerRunning() {
    QNativeInterface::QX11Application* native = x11();
    if (!native || !native->connection()) return false;
    xcb_connection_t* connection = native->connection();
    // The manager owns the selection "_NET_WM_CM_S<screen>".
    const QByteArray name = QByteArrayLiteral("_NET_WM_CM_S") + QByteArray::number(DefaultScreen(native->display()));
    // only_if_exists is 1: an atom that was never created has never been claimed by a manager, and
    // the reply carries XCB_ATOM_NONE instead of creating it.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.constData()), nullptr);
    if (!atom) return false;
    bool running = false;
    if (atom->atom != XCB_ATOM_NONE) {
        if (xcb_get_selection_owner_reply_t* owner =
                xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr)) {
            running = owner->owner != XCB_WINDOW_NONE;
            // xcb replies are allocated with malloc and the caller frees them.
            free(owner);
        }
    }
    free(atom);
    return running;
}

unsigned long KeysymOfVirtualKey(int vk) {
    // Letters map to lowercase keysyms, e.g. 'C' gives XK_a + 2, which is XK_c.
    if (vk >= '0' && vk <= '9') return XK_0 + unsigned(vk - '0');
    if (vk >= 'A' && vk <= 'Z') return XK_a + unsigned(vk - 'A');
    // Codes 0x60 to 0x69 map in order to the keypad digits, e.g. 0x63 gives XK_KP_3.
    if (vk >= 0x60 && vk <= 0x69) return XK_KP_0 + unsigned(vk - 0x60);
    switch (vk) {
    case 0xC0: return XK_grave;
    case 0xBD: return XK_minus;
    case 0xBB: return XK_equal;
    case 0x6F: return XK_KP_Divide;
    case 0x6A: return XK_KP_Multiply;
    case 0x6D: return XK_KP_Subtract;
    case 0x6B: return XK_KP_Add;
    case 0x6E: return XK_KP_Decimal;
    case 0xDB: return XK_bracketleft;
    case 0xDD: return XK_bracketright;
    case 0xDC: return XK_backslash;
    case 0xBA: return XK_semicolon;
    case 0xDE: return XK_apostrophe;
    case 0xBC: return XK_comma;
    case 0xBE: return XK_period;
    case 0xBF: return XK_slash;
    case 0x25: return XK_Left;
    case 0x26: return XK_Up;
    case 0x27: return XK_Right;
    case 0x28: return XK_Down;
    // A 0 here makes registerHotKey fail before anything is grabbed.
    default: return 0;
    }
}

GlobalHotKey::GlobalHotKey(QObject* parent) : QObject(parent) {
    if (QCoreApplication::instance()) QCoreApplication::instance()->installNativeEventFilter(this);
}

GlobalHotKey::~GlobalHotKey() {
    unregisterHotKey();
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool GlobalHotKey::registerHotKey(int modifiers, int vk) {
    // Releasing first means a failed registration leaves no key grabbed, not even the old one.
    unregisterHotKey();
    QNativeInterface::QX11Application* native = x11();
    const unsigned long keysym = KeysymOfVirtualKey(vk);
    if (!native || !native->display() || !native->connection() || keysym == 0) return false;
    const KeyCode keycode = XKeysymToKeycode(native->display(), keysym);
    if (keycode == 0) return false;
    uint16_t mask = 0;
    if (modifiers & kModAlt) mask |= XCB_MOD_MASK_1;
    if (modifiers & kModCtrl) mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & kModShift) mask |= XCB_MOD_MASK_SHIFT;

    xcb_connection_t* connection = native->connection();
    const xcb_window_t root = rootWindow(connection);
    bool refused = false;
    // Each grab is checked at once with xcb_request_check, which waits for the server's answer;
    // all four are tried even after a refusal.
    for (const uint16_t lock : kLockVariants) {
        // A key another client holds is refused with BadAccess.
        const xcb_void_cookie_t cookie =
            xcb_grab_key_checked(connection, 1, root, mask | lock, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
            refused = true;
            free(error);
        }
    }
    if (refused) {
        // Every variant is released, so no partial grab stays behind.
        for (const uint16_t lock : kLockVariants) xcb_ungrab_key(connection, keycode, root, mask | lock);
        xcb_flush(connection);
        return false;
    }
    // Stored only after all four grabs succeeded; the mask holds no lock bits, matching what the
    // filter compares.
    m_keycode = keycode;
    m_modifiers = mask;
    return true;
}

void GlobalHotKey::unregisterHotKey() {
    if (m_keycode == 0) return;
    if (QNativeInterface::QX11Application* native = x11(); native && native->connection()) {
        xcb_connection_t* connection = native->connection();
        const xcb_window_t root = rootWindow(connection);
        for (const uint16_t lock : kLockVariants)
            xcb_ungrab_key(connection, xcb_keycode_t(m_keycode), root, uint16_t(m_modifiers | lock));
        xcb_flush(connection);
    }
    // Cleared even without a connection, so registered() turns false.
    m_keycode = 0;
    m_modifiers = 0;
}

bool GlobalHotKey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    // Qt's xcb platform delivers native events under this type name.
    if (m_keycode == 0 || eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // Clearing the high bit, which marks events sent with SendEvent, lets such presses match too.
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS) return false;
    const auto* press = static_cast<const xcb_key_press_event_t*>(message);
    constexpr unsigned kRelevant = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
    // Only Shift, Control and Mod1 are compared, so locks and other modifiers do not block a
    // match, but an extra one of these does: Ctrl+Alt registered, Ctrl+Alt+Shift pressed, no
    // match.
    if (press->detail != m_keycode || (press->state & kRelevant) != m_modifiers) return false;
    emit activated();
    // True keeps the press from Qt's own handling.
    return true;
}

}  // namespace toliva
