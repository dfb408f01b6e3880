// The window manager's ping (_NET_WM_PING): asked of a client window, which
// sends it back to the root window with the same token and its own id.
#pragma once

#include <X11/Xlib.h>

namespace toliva::test {

inline void SendNetWmPing(Display* display, Window client, Atom wmProtocols, Atom netWmPing, long token) {
    XEvent question{};
    question.xclient.type = ClientMessage;
    question.xclient.window = client;
    question.xclient.message_type = wmProtocols;
    question.xclient.format = 32;
    question.xclient.data.l[0] = long(netWmPing);
    question.xclient.data.l[1] = token;
    question.xclient.data.l[2] = long(client);
    XSendEvent(display, client, False, NoEventMask, &question);
    XFlush(display);
}

// An answer to some ping: its token is data.l[1], its window data.l[2].
inline bool IsNetWmPingAnswer(const XEvent& event, Atom wmProtocols, Atom netWmPing) {
    return event.type == ClientMessage && event.xclient.message_type == wmProtocols &&
           Atom(event.xclient.data.l[0]) == netWmPing;
}

}  // namespace toliva::test
