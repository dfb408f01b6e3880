// Typing with a keyboard layout of the program's own choosing, whatever
// layout the desktop has: a key is read by where it lies on the keyboard (the
// native scan code the window system sends with it) in the named layout.
// One replaceable service, as messages and pickers are; tests may install
// their own.
#pragma once

#include <QString>

#include <optional>

namespace toliva {

// What a key means in a layout: the Qt key code and the text it types.
struct LayoutKey {
    int key = 0;
    QString text;
};

class KeyboardLayoutService {
public:
    virtual ~KeyboardLayoutService() = default;
    // The key at this native scan code in the named layout, typed with Shift
    // held or not; none for a key the layout leaves as the desktop has it
    // (function, editing and keypad keys) and for a layout not known here.
    virtual std::optional<LayoutKey> keyInLayout(const QString& layout, quint32 nativeScanCode, bool shift) const = 0;
};

// The X keyboard's: scan codes are the key codes of the X server's evdev key
// map (the Linux input code plus 8). Knows the "us" layout.
class XKeyboardLayoutService : public KeyboardLayoutService {
public:
    std::optional<LayoutKey> keyInLayout(const QString& layout, quint32 nativeScanCode, bool shift) const override;
};

KeyboardLayoutService& keyboardLayoutService();
// nullptr: the X keyboard's again.
void setKeyboardLayoutService(KeyboardLayoutService* service);

}  // namespace toliva
