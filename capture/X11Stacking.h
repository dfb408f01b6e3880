// Keeping the capture's own windows in view on an X server, with or without
// a window manager.
//
// The capture window covers the screen as an override-redirect window: no
// window manager frames, moves or stacks it, and it lies above every window
// the manager stacks. The command bars are override-redirect windows too,
// raised above it whenever they show. A dialog the capture opens (the save
// dialog, a settings page, a message) is a managed window: while it shows,
// the capture window is put right below the dialog's frame, and the dialog
// is asked for the keyboard. Off X11 nothing is done.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QWindow;

namespace toliva {

// Puts the window lower directly below upper's top-level window (upper's
// frame under a window manager, upper itself without one). False off X11 or
// when either has no X window.
bool X11StackBelow(QWidget* lower, QWindow* upper);

// While it lives, every window of this program that is mapped and is not
// exempt (nor a menu, a tip or another override-redirect window) is kept
// above the capture window and is asked for the keyboard once.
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
    std::vector<QPointer<QWindow>> m_activated;
};

}  // namespace toliva
