/*
 * Reads a key by its native scan code in the "us" layout by searching a fixed table of typing keys
 * one by one, and gives its Qt key code and text. The service in use is a function-local
 * XKeyboardLayoutService unless setKeyboardLayoutService has installed another through a plain
 * pointer.
 */
#include "platform/KeyboardLayout.h"

#include <array>

namespace toliva {
namespace {

// Not owned. Null means the built-in X service is used.
KeyboardLayoutService* g_layouts = nullptr;

struct UsKey {
    quint32 code;  // X key code of the evdev key map
    char plain, shifted;
};

// The typing keys of the US layout, row by row.
constexpr std::array<UsKey, 48> kUsKeys{{
    {49, '`', '~'}, {10, '1', '!'},  {11, '2', '@'}, {12, '3', '#'}, {13, '4', '$'},  {14, '5', '%'}, {15, '6', '^'},
    {16, '7', '&'}, {17, '8', '*'},  {18, '9', '('}, {19, '0', ')'}, {20, '-', '_'},  {21, '=', '+'}, {24, 'q', 'Q'},
    {25, 'w', 'W'}, {26, 'e', 'E'},  {27, 'r', 'R'}, {28, 't', 'T'}, {29, 'y', 'Y'},  {30, 'u', 'U'}, {31, 'i', 'I'},
    {32, 'o', 'O'}, {33, 'p', 'P'},  {34, '[', '{'}, {35, ']', '}'}, {51, '\\', '|'}, {38, 'a', 'A'}, {39, 's', 'S'},
    {40, 'd', 'D'}, {41, 'f', 'F'},  {42, 'g', 'G'}, {43, 'h', 'H'}, {44, 'j', 'J'},  {45, 'k', 'K'}, {46, 'l', 'L'},
    {47, ';', ':'}, {48, '\'', '"'}, {52, 'z', 'Z'}, {53, 'x', 'X'}, {54, 'c', 'C'},  {55, 'v', 'V'}, {56, 'b', 'B'},
    {57, 'n', 'N'}, {58, 'm', 'M'},  {59, ',', '<'}, {60, '.', '>'}, {61, '/', '?'},  {65, ' ', ' '},
}};

}  // namespace

std::optional<LayoutKey> XKeyboardLayoutService::keyInLayout(const QString& layout, quint32 nativeScanCode,
                                                             bool shift) const {
    // Any other layout name gives none, so the caller keeps the desktop's meaning of the key.
    if (layout != QLatin1String("us")) return std::nullopt;
    for (const UsKey& k : kUsKeys) {
        if (k.code != nativeScanCode) continue;
        // Example: code 21 with Shift gives '+' and key 43; code 38 gives text 'a' or 'A', and key
        // 65 either way.
        const QChar c = QLatin1Char(shift ? k.shifted : k.plain);
        // Qt numbers a key that types a character by its upper-case form.
        return LayoutKey{int(c.toUpper().unicode()), QString(c)};
    }
    // A code missing from the table (function, editing and keypad keys) lands here.
    return std::nullopt;
}

KeyboardLayoutService& keyboardLayoutService() {
    static XKeyboardLayoutService x;
    // The static is built on first call, and an installed service takes precedence over it.
    return g_layouts ? *g_layouts : x;
}

void setKeyboardLayoutService(KeyboardLayoutService* service) { g_layouts = service; }

}  // namespace toliva
