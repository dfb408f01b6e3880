// Whether a program's window still answers, asked as a window manager asks
// (_NET_WM_PING), and a clipboard owner that never answers. Apart from
// JourneySupport.h so that Xlib's macros stay out of the journeys' code.
#pragma once

#include <QString>

#include <memory>

namespace toliva::test {

// Sends the window (an X window id, as xdotool gives it) a _NET_WM_PING and
// waits up to ms for its answer; whether it answered. A window answers only
// while its program runs its event loop: a program busy in one event
// answers when that event is done.
bool WindowAnswers(const QString& windowId, int ms);

// While it lives, a window of this process holds the CLIPBOARD selection
// and answers requests for it as told: never, or with its formats only, or
// with the first piece of its data only, or with all of it in pieces that
// come a while apart. A program that asks for what is not sent waits for
// nothing.
class TestClipboardOwner {
public:
    enum class Answers {
        Nothing,      // no request is ever answered, not even for the formats
        FormatsOnly,  // the formats are told, their data is never sent
        OnePiece,     // the data starts in pieces (INCR), and stops after the first
        SlowPieces,   // the data comes in pieces, one every pauseMs, to its end
    };
    // The formats offered: the equation's native format, MathML and text;
    // the text is text (UTF-8), sent in pieces of pieceBytes.
    explicit TestClipboardOwner(Answers answers, const QByteArray& text = "x+y+z", int pieceBytes = 2,
                                int pauseMs = 1500);
    ~TestClipboardOwner();
    // Whether it holds the selection.
    bool holds() const;
    // How many requests for data (not for the formats) it has had.
    int dataRequests() const;
    TestClipboardOwner(const TestClipboardOwner&) = delete;
    TestClipboardOwner& operator=(const TestClipboardOwner&) = delete;

private:
    struct Connection;
    std::unique_ptr<Connection> m_x;
};

// The owner that never answers.
class SilentClipboardOwner : public TestClipboardOwner {
public:
    SilentClipboardOwner() : TestClipboardOwner(Answers::Nothing) {}
};

}  // namespace toliva::test
