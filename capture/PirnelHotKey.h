// The global hot key of the capture program: the key is grabbed on the X
// server's root window, once for each state of NumLock and CapsLock, so it
// fires whatever those locks are. Under Wayland (or any platform other than
// X11) there is no such access and registering reports false.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

namespace toliva {

// Whether a compositing manager draws the X screen (windows can then be
// see-through); false off X11.
bool X11CompositingManagerRunning();

// The X keysym of a virtual-key code of the hot-key table; 0 for a code
// that has none.
unsigned long KeysymOfVirtualKey(int vk);

class GlobalHotKey : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit GlobalHotKey(QObject* parent = nullptr);
    ~GlobalHotKey() override;

    // Grabs the key with the modifiers (kModAlt, kModCtrl, kModShift bits);
    // any earlier grab is released first. False when the platform has no
    // X server, the key has no key code or the grab was refused (another
    // program holds it); as on the original platform this is not reported.
    bool registerHotKey(int modifiers, int vk);
    void unregisterHotKey();
    bool registered() const { return m_keycode != 0; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void activated();

private:
    unsigned m_keycode = 0;
    unsigned m_modifiers = 0;  // X modifier mask
};

}  // namespace toliva
