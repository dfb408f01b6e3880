#include "MonkeyX.h"

#include "tests/common/NetWmPing.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <poll.h>

namespace toliva::monkey {

namespace {

// Windows come and go while they are asked about: an error about one that
// is gone is no reason to stop.
int ignoreErrors(::Display*, XErrorEvent*) { return 0; }

}  // namespace

const char* KindName(WindowKind kind) {
    switch (kind) {
    case WindowKind::Main: return "window";
    case WindowKind::Dialog: return "dialog";
    case WindowKind::FileDialog: return "file-dialog";
    case WindowKind::Popup: return "popup";
    }
    return "?";
}

XSession::~XSession() { close(); }

void XSession::close() {
    if (m_dpy) XCloseDisplay(m_dpy);
    m_dpy = nullptr;
}

bool XSession::open(const std::string& displayName, std::string* error) {
    m_dpy = XOpenDisplay(displayName.c_str());
    if (!m_dpy) {
        *error = "cannot open the display " + displayName;
        return false;
    }
    XSetErrorHandler(ignoreErrors);
    int event = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(m_dpy, &event, &errorBase, &major, &minor)) {
        *error = "the X server has no XTEST extension";
        return false;
    }
    m_root = DefaultRootWindow(m_dpy);
    m_width = DisplayWidth(m_dpy, DefaultScreen(m_dpy));
    m_height = DisplayHeight(m_dpy, DefaultScreen(m_dpy));
    auto atom = [&](const char* name) { return XInternAtom(m_dpy, name, False); };
    m_wmProtocols = atom("WM_PROTOCOLS");
    m_netWmPing = atom("_NET_WM_PING");
    m_netWmPid = atom("_NET_WM_PID");
    m_netWmName = atom("_NET_WM_NAME");
    m_utf8 = atom("UTF8_STRING");
    m_netWmType = atom("_NET_WM_WINDOW_TYPE");
    m_typeDialog = atom("_NET_WM_WINDOW_TYPE_DIALOG");
    m_typeTooltip = atom("_NET_WM_WINDOW_TYPE_TOOLTIP");
    m_typeNotification = atom("_NET_WM_WINDOW_TYPE_NOTIFICATION");
    m_netClientList = atom("_NET_CLIENT_LIST_STACKING");
    m_netActive = atom("_NET_ACTIVE_WINDOW");
    m_netClose = atom("_NET_CLOSE_WINDOW");
    m_netFrameExtents = atom("_NET_FRAME_EXTENTS");
    m_netWmState = atom("_NET_WM_STATE");
    m_stateHidden = atom("_NET_WM_STATE_HIDDEN");
    m_netSupportingCheck = atom("_NET_SUPPORTING_WM_CHECK");
    m_wmState = atom("WM_STATE");
    // The ping answers go to the root window (Qt sends them to those who
    // select its structure's notifications).
    XSelectInput(m_dpy, m_root, StructureNotifyMask | SubstructureNotifyMask);
    XSync(m_dpy, False);
    return true;
}

bool XSession::windowManagerReady() {
    const auto check = cardinals(m_root, m_netSupportingCheck, XA_WINDOW);
    return check && !check->empty() && (*check)[0] != 0;
}

std::optional<std::vector<long>> XSession::cardinals(Window w, Atom property, Atom type) {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(m_dpy, w, property, 0, 4096, False, type, &actualType, &format, &count, &after, &data) !=
            Success ||
        !data || format != 32) {
        if (data) XFree(data);
        return std::nullopt;
    }
    // Format 32 comes as longs.
    const long* values = reinterpret_cast<const long*>(data);
    std::vector<long> out(values, values + count);
    XFree(data);
    return out;
}

std::vector<Atom> XSession::atoms(Window w, Atom property) {
    std::vector<Atom> out;
    if (const auto values = cardinals(w, property, XA_ATOM))
        for (long v : *values) out.push_back(Atom(v));
    return out;
}

std::string XSession::text(Window w) {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string out;
    if (XGetWindowProperty(m_dpy, w, m_netWmName, 0, 1024, False, m_utf8, &actualType, &format, &count, &after,
                           &data) == Success &&
        data && format == 8)
        out.assign(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    if (out.empty()) {
        char* name = nullptr;
        if (XFetchName(m_dpy, w, &name) && name) {
            out = name;
            XFree(name);
        }
    }
    return out;
}

Window XSession::topLevelOf(Window w) {
    for (int depth = 0; depth < 16; ++depth) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_dpy, w, &root, &parent, &children, &count)) return 0;
        if (children) XFree(children);
        if (parent == root || parent == 0) return w;
        w = parent;
    }
    return 0;
}

std::vector<ShownWindow> XSession::shownWindows(const std::vector<std::string>& fileDialogTitles) {
    std::vector<ShownWindow> out;
    // The managed windows by their frames.
    std::map<Window, Window> clientOfFrame;
    if (const auto clients = cardinals(m_root, m_netClientList, XA_WINDOW))
        for (long c : *clients)
            if (Window frame = topLevelOf(Window(c))) clientOfFrame[frame] = Window(c);

    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(m_dpy, m_root, &root, &parent, &children, &count)) return out;
    // Bottom to top: walk from the end for the top first.
    for (unsigned int i = count; i-- > 0;) {
        const Window top = children[i];
        XWindowAttributes a;
        if (!XGetWindowAttributes(m_dpy, top, &a) || a.map_state != IsViewable || a.width < 4 || a.height < 4)
            continue;
        ShownWindow s;
        if (a.override_redirect) {
            // Popups carry the toolkit's class; the window manager's own
            // and tooltips are left alone.
            XClassHint hint{};
            if (!XGetClassHint(m_dpy, top, &hint)) continue;
            const std::string res = hint.res_class ? hint.res_class : "";
            if (hint.res_name) XFree(hint.res_name);
            if (hint.res_class) XFree(hint.res_class);
            if (res.empty() || res == "Openbox") continue;
            const auto type = atoms(top, m_netWmType);
            if (std::find(type.begin(), type.end(), m_typeTooltip) != type.end() ||
                std::find(type.begin(), type.end(), m_typeNotification) != type.end())
                continue;
            s.client = top;
            // A window over the whole screen (the capture program's frozen
            // desktop) is where the user works, no popup.
            s.kind =
                a.width * 10 >= m_width * 9 && a.height * 10 >= m_height * 9 ? WindowKind::Main : WindowKind::Popup;
            s.area = Rect{a.x, a.y, a.width, a.height};
            s.frameArea = s.area;
        } else {
            const auto found = clientOfFrame.find(top);
            if (found == clientOfFrame.end()) continue;
            s.client = found->second;
            s.frame = top;
            XWindowAttributes c;
            if (!XGetWindowAttributes(m_dpy, s.client, &c) || c.map_state != IsViewable) continue;
            int x = 0, y = 0;
            Window child = 0;
            XTranslateCoordinates(m_dpy, s.client, m_root, 0, 0, &x, &y, &child);
            s.area = Rect{x, y, c.width, c.height};
            s.frameArea = Rect{a.x, a.y, a.width, a.height};
            if (const auto extents = cardinals(s.client, m_netFrameExtents, XA_CARDINAL))
                if (extents->size() == 4) s.titleHeight = int((*extents)[2]);
            const auto type = atoms(s.client, m_netWmType);
            Window owner = 0;
            const bool owned = XGetTransientForHint(m_dpy, s.client, &owner) && owner != 0;
            s.kind = owned || std::find(type.begin(), type.end(), m_typeDialog) != type.end() ? WindowKind::Dialog
                                                                                              : WindowKind::Main;
        }
        s.title = text(s.client);
        if (s.kind == WindowKind::Dialog &&
            std::find(fileDialogTitles.begin(), fileDialogTitles.end(), s.title) != fileDialogTitles.end())
            s.kind = WindowKind::FileDialog;
        if (const auto pid = cardinals(s.client, m_netWmPid, XA_CARDINAL))
            if (!pid->empty()) s.pid = (*pid)[0];
        Atom* protocols = nullptr;
        int protocolCount = 0;
        if (XGetWMProtocols(m_dpy, s.client, &protocols, &protocolCount)) {
            s.pingable = std::find(protocols, protocols + protocolCount, m_netWmPing) != protocols + protocolCount;
            XFree(protocols);
        }
        out.push_back(std::move(s));
    }
    if (children) XFree(children);
    return out;
}

std::vector<Window> XSession::minimisedWindows() {
    std::vector<Window> out;
    if (const auto clients = cardinals(m_root, m_netClientList, XA_WINDOW))
        for (long c : *clients) {
            const auto state = atoms(Window(c), m_netWmState);
            if (std::find(state.begin(), state.end(), m_stateHidden) != state.end()) out.push_back(Window(c));
        }
    return out;
}

Window XSession::focus() {
    Window w = 0;
    int revert = 0;
    XGetInputFocus(m_dpy, &w, &revert);
    return w == PointerRoot || w == m_root ? 0 : w;
}

KeyCode XSession::codeOf(KeySym keysym, bool* shifted) {
    *shifted = false;
    const KeyCode code = XKeysymToKeycode(m_dpy, keysym);
    if (!code) return 0;
    if (XkbKeycodeToKeysym(m_dpy, code, 0, 0) == keysym) return code;
    if (XkbKeycodeToKeysym(m_dpy, code, 0, 1) == keysym) {
        *shifted = true;
        return code;
    }
    // Upper-case letters sit on the lower-case key's shifted level.
    KeySym lower = 0, upper = 0;
    XConvertCase(keysym, &lower, &upper);
    if (lower != keysym && XkbKeycodeToKeysym(m_dpy, code, 0, 0) == lower) *shifted = true;
    return code;
}

bool XSession::typable(KeySym keysym) {
    bool shifted = false;
    return codeOf(keysym, &shifted) != 0;
}

void XSession::keyCode(KeyCode code, bool down) { XTestFakeKeyEvent(m_dpy, code, down ? True : False, CurrentTime); }

void XSession::key(const std::vector<KeySym>& modifiers, KeySym keysym) {
    bool shifted = false;
    const KeyCode code = codeOf(keysym, &shifted);
    if (!code) return;
    std::vector<KeyCode> held;
    for (KeySym m : modifiers)
        if (KeyCode c = XKeysymToKeycode(m_dpy, m)) held.push_back(c);
    const KeyCode shift = XKeysymToKeycode(m_dpy, XK_Shift_L);
    if (shifted && std::find(held.begin(), held.end(), shift) == held.end()) held.push_back(shift);
    for (KeyCode c : held) keyCode(c, true);
    keyCode(code, true);
    keyCode(code, false);
    for (auto it = held.rbegin(); it != held.rend(); ++it) keyCode(*it, false);
    XFlush(m_dpy);
}

void XSession::hold(const std::vector<KeySym>& modifiers, bool down) {
    for (KeySym m : modifiers)
        if (KeyCode c = XKeysymToKeycode(m_dpy, m)) keyCode(c, down);
    XFlush(m_dpy);
}

void XSession::tap(KeySym modifier) {
    if (KeyCode c = XKeysymToKeycode(m_dpy, modifier)) {
        keyCode(c, true);
        keyCode(c, false);
        XFlush(m_dpy);
    }
}

void XSession::mapCharacters(const std::vector<KeySym>& keysyms) {
    int minCode = 0, maxCode = 0;
    XDisplayKeycodes(m_dpy, &minCode, &maxCode);
    int perCode = 0;
    KeySym* map = XGetKeyboardMapping(m_dpy, KeyCode(minCode), maxCode - minCode + 1, &perCode);
    if (!map) return;
    size_t next = 0;
    for (int code = maxCode; code >= minCode && next < keysyms.size(); --code) {
        bool unused = true;
        for (int i = 0; i < perCode; ++i) unused = unused && map[(code - minCode) * perCode + i] == NoSymbol;
        if (!unused) continue;
        KeySym both[2] = {keysyms[next], keysyms[next]};
        XChangeKeyboardMapping(m_dpy, code, 2, both, 1);
        ++next;
    }
    XFree(map);
    XSync(m_dpy, False);
}

void XSession::move(int x, int y) {
    x = std::clamp(x, 0, m_width - 1);
    y = std::clamp(y, 0, m_height - 1);
    XTestFakeMotionEvent(m_dpy, DefaultScreen(m_dpy), x, y, CurrentTime);
    XFlush(m_dpy);
}

void XSession::button(int number, bool down) {
    XTestFakeButtonEvent(m_dpy, unsigned(number), down ? True : False, CurrentTime);
    XFlush(m_dpy);
}

void XSession::click(int number, int count) {
    for (int i = 0; i < count; ++i) {
        button(number, true);
        button(number, false);
    }
}

void XSession::activate(Window client) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = client;
    e.xclient.message_type = m_netActive;
    e.xclient.format = 32;
    e.xclient.data.l[0] = 2;  // from a pager: the user asked for it
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_dpy, m_root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(m_dpy);
}

void XSession::requestClose(Window client) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = client;
    e.xclient.message_type = m_netClose;
    e.xclient.format = 32;
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = 2;
    XSendEvent(m_dpy, m_root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(m_dpy);
}

void XSession::ping(Window client, unsigned long token) {
    test::SendNetWmPing(m_dpy, client, m_wmProtocols, m_netWmPing, long(token));
}

std::vector<PingReply> XSession::pingReplies(int waitMs) {
    std::vector<PingReply> out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        while (XPending(m_dpy)) {
            XEvent e;
            XNextEvent(m_dpy, &e);
            if (test::IsNetWmPingAnswer(e, m_wmProtocols, m_netWmPing))
                out.push_back(PingReply{Window(e.xclient.data.l[2]), (unsigned long)e.xclient.data.l[1]});
            if (e.type == CreateNotify || e.type == MapNotify || e.type == UnmapNotify || e.type == DestroyNotify)
                ++m_windowChanges;
            // A window made on the root is on its way until it shows (its
            // own map, or the window manager's frame around it) or goes.
            else if (e.type == CreateNotify && e.xcreatewindow.parent == m_root && !e.xcreatewindow.override_redirect)
                m_onTheirWay.insert(e.xcreatewindow.window);
            else if (e.type == MapRequest || e.type == ReparentNotify)
                m_onTheirWay.erase(e.type == MapRequest ? e.xmaprequest.window : e.xreparent.window);
            else if (e.type == MapNotify) m_onTheirWay.erase(e.xmap.window);
            else if (e.type == DestroyNotify) m_onTheirWay.erase(e.xdestroywindow.window);
        }
        if (!out.empty()) return out;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return out;
        pollfd fd{ConnectionNumber(m_dpy), POLLIN, 0};
        ::poll(&fd, 1, int(std::min<long long>(left, 50)));
    }
}

void XSession::sync() { XSync(m_dpy, False); }

std::vector<uint32_t> XSession::screenPixels() {
    std::vector<uint32_t> out;
    XImage* image = XGetImage(m_dpy, m_root, 0, 0, unsigned(m_width), unsigned(m_height), AllPlanes, ZPixmap);
    if (!image) return out;
    out.reserve(size_t(m_width) * size_t(m_height));
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) out.push_back(0xFF000000u | uint32_t(XGetPixel(image, x, y)));
    XDestroyImage(image);
    return out;
}

}  // namespace toliva::monkey
