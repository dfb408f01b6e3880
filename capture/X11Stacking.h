// Keeping the capture's own windows in view on an X server, with or without
// a window manager.
//
// The capture window covers the screen as an override-redirect window: no
// window manager frames, moves or stacks it, and it lies above every window
// the manager stacks. The command bars are override-redirect windows too,
// raised above it whenever they show. A dialog the capture opens (the save
// dialog, a settings page, a message) is a managed window: while it shows,
// the capture window is put right below the lowest of the program's dialogs
// (their frames under a window manager), so that a dialog, and every window
// it opens in turn, lies above the capture. The dialog shown last is asked
// for the keyboard; when it closes, the one below it that is still open
// gets it back. Off X11 nothing is done.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class QWindow;

namespace toliva {

// Puts the window lower directly below upper's top-level window (upper's
// frame under a window manager, upper itself without one). False off X11 or
// when either has no X window.
bool X11StackBelow(QWidget* lower, QWindow* upper);

// While it lives, every window of this program that is mapped and is not
// exempt (nor a menu, a tip or another override-redirect window) is kept
// above the capture window and is asked for the keyboard once when it
// shows; when one of them closes, the top-most one left takes the keyboard.
class DialogsAboveCaptureFilter : public QAbstractNativeEventFilter {
public:
    DialogsAboveCaptureFilter(QWidget* capture, std::function<bool(QWindow*)> exempt);
    ~DialogsAboveCaptureFilter() override;
    DialogsAboveCaptureFilter(const DialogsAboveCaptureFilter&) = delete;
    DialogsAboveCaptureFilter& operator=(const DialogsAboveCaptureFilter&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QWindow* dialogOf(unsigned window) const;

    QPointer<QWidget> m_capture;
    std::function<bool(QWindow*)> m_exempt;
    // The dialogs that were given the keyboard, with their X windows.
    std::vector<std::pair<QPointer<QWindow>, unsigned>> m_activated;
    unsigned m_stackingAtom = 0;
};

}  // namespace toliva
