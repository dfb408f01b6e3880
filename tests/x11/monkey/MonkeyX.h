// The monkey's side of the X server: the windows the programs show (their
// stacking order, kind, title and process), real input through the XTEST
// extension, and the _NET_WM_PING round trip that tells whether a program
// still processes its events.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace toliva::monkey {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
};

enum class WindowKind {
    Main,        // a top-level window of its own (no owner)
    Dialog,      // a window with an owner, or of the dialog type
    FileDialog,  // a dialog that picks a file or a folder
    Popup,       // a menu, a drop-down list, a completion list
};

const char* KindName(WindowKind kind);

struct ShownWindow {
    Window client = 0;  // the program's window
    Window frame = 0;   // the window manager's frame around it (0 for popups)
    Rect area;          // the client on the screen
    Rect frameArea;     // the frame on the screen (the client's for popups)
    int titleHeight = 0;
    WindowKind kind = WindowKind::Main;
    std::string title;
    long pid = 0;
    bool pingable = false;  // WM_PROTOCOLS holds _NET_WM_PING
};

// One ping answer: the window it was sent to and the token it carried.
struct PingReply {
    Window window = 0;
    unsigned long token = 0;
};

class XSession {
public:
    XSession() = default;
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // Connects to the display and checks for XTEST; false with the reason.
    bool open(const std::string& displayName, std::string* error);
    // Disconnects (before the server ends: Xlib ends a program that loses
    // its server).
    void close();
    ::Display* display() const { return m_dpy; }
    int screenWidth() const { return m_width; }
    int screenHeight() const { return m_height; }

    // Whether a window manager has announced itself on the root window.
    bool windowManagerReady();

    // The programs' visible windows, the top one first. Titles listed in
    // fileDialogTitles make dialogs FileDialog.
    std::vector<ShownWindow> shownWindows(const std::vector<std::string>& fileDialogTitles);
    // Managed windows that are minimised (nothing on screen to click).
    std::vector<Window> minimisedWindows();
    // The window that has the keyboard focus (0 for none or the root).
    Window focus();

    // Real input through XTEST. A key is pressed with the modifiers held.
    void key(const std::vector<KeySym>& modifiers, KeySym keysym);
    // Modifiers pressed (down) or released, around a click or a wheel turn.
    void hold(const std::vector<KeySym>& modifiers, bool down);
    // A modifier pressed and released alone (the Alt tap).
    void tap(KeySym modifier);
    void move(int x, int y);
    void button(int number, bool down);
    void click(int number, int count = 1);
    // Whether a keysym can be typed with the keyboard map (after
    // mapCharacters for the characters added to it).
    bool typable(KeySym keysym);
    // Adds keysyms that the keyboard map lacks (CJK characters) to unused
    // key codes, as a user's input method would deliver them.
    void mapCharacters(const std::vector<KeySym>& keysyms);

    // Window manager requests: activate (raise, focus, restore from
    // minimised) and close (as its close button does).
    void activate(Window client);
    void requestClose(Window client);

    // Sends a _NET_WM_PING with the token to the window.
    void ping(Window client, unsigned long token);
    // The ping answers that arrived within waitMs (0: those already there).
    std::vector<PingReply> pingReplies(int waitMs);
    // Top-level windows created and not yet shown or gone (a dialog on its
    // way), as the events read so far tell.
    bool windowsOnTheirWay() const { return !m_onTheirWay.empty(); }
    void forgetWindowsOnTheirWay() { m_onTheirWay.clear(); }
    // How many windows were made, shown, hidden or destroyed so far.
    long windowChanges() const { return m_windowChanges; }
    void sync();
    // The screen's pixels, 0xAARRGGBB row by row (empty when the server
    // could not give them).
    std::vector<uint32_t> screenPixels();

private:
    KeyCode codeOf(KeySym keysym, bool* shifted);
    void keyCode(KeyCode code, bool down);
    std::optional<std::vector<long>> cardinals(Window w, Atom property, Atom type);
    std::vector<Atom> atoms(Window w, Atom property);
    std::string text(Window w);
    Window topLevelOf(Window w);

    ::Display* m_dpy = nullptr;
    Window m_root = 0;
    int m_width = 0, m_height = 0;
    Atom m_wmProtocols = 0, m_netWmPing = 0, m_netWmPid = 0, m_netWmName = 0, m_utf8 = 0;
    Atom m_netWmType = 0, m_typeDialog = 0, m_typeTooltip = 0, m_typeNotification = 0;
    Atom m_netClientList = 0, m_netActive = 0, m_netClose = 0, m_netFrameExtents = 0;
    Atom m_netWmState = 0, m_stateHidden = 0, m_netSupportingCheck = 0, m_wmState = 0;
    std::set<Window> m_onTheirWay;
    long m_windowChanges = 0;
};

}  // namespace toliva::monkey
