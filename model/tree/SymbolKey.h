// The action record of a symbol-bar cell, a hotkey-table entry and a menu
// item: a command code for the dispatcher, or a symbol or template to insert.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace toliva {

struct SymbolKey {
    int32_t kind = 0;
    int32_t code = 0;
    uint16_t ch = 0;

    friend bool operator==(const SymbolKey&, const SymbolKey&) = default;
};

// Kinds whose code is a command code.
constexpr int32_t kSymbolKindCommand = 1;
constexpr int32_t kSymbolKindCommandAlt = 0xFFFFF;
// The kinds of the TeX name table's keys: what an entry's two values mean.
enum TeXKeyKind : int32_t {
    TeXKeyCharacter = 1,       // as a character in the running style
    TeXKeyAccent = 2,          // value1: the accent code given to the next character
    TeXKeyElement = 3,         // value1: an element type (operators, spaces, structures), value2: its ch
    TeXKeyStyledChar = 4,      // value2: a character in the running style; value1 1: upright
    TeXKeySymbolChar = 6,      // value1: the character; value2 0: upright
    TeXKeyGlyph = 13,          // value1: a glyph-library index
    TeXKeyNamed = 149,         // a named construct (binomials, phantoms, spaces, \sideset, ...)
    TeXKeyLimitWord = 150,     // \varinjlim and its kin: an accent over or under "lim"
    TeXKeyStyle = 151,         // a style command
    TeXKeyExtArrow = 152,      // an extensible arrow
    TeXKeyReaderWord = 153,    // a word the reader takes itself (math styles, \notag)
    TeXKeySymbolByCode = 154,  // \symbol and its kin: a character by its code
};

// The "more" cell of a symbol-panel group: opens the more-symbols picker.
constexpr SymbolKey kMoreSymbolsKey{10000, 10000, 0};
// A hotkey entry that hands the key to the tile sheet's item hot keys.
constexpr int32_t kTileHotkeyMarker = 0xFEDF;

inline bool IsCommandKey(const SymbolKey& key) {
    return key.kind == kSymbolKindCommand || key.kind == kSymbolKindCommandAlt;
}
// An entry of the hotkey table that holds nothing.
inline bool IsEmptyKey(const SymbolKey& key) { return key.kind <= 0 && key.code <= 0 && key.ch == 0; }

// The keys a hot key can use, by key index (the order of the key names,
// group gKP_1 of "LANG_05.xml", item = index + 1), as Windows virtual-key
// codes: arrows, digits, letters, keypad digits, keypad * + - . /, then
// ; = , - . / ` [ \ ] '.
constexpr std::array<int, 66> kHotkeyVirtualKeys = {
    0x25, 0x26, 0x27, 0x28,                                      // arrows
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39,  // digits
    0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D,
    0x4E, 0x4F, 0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A,  // letters
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69,                    // keypad digits
    0x6A, 0x6B, 0x6D, 0x6E, 0x6F,                                                  // keypad * + - . /
    0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0, 0xDB, 0xDC, 0xDD, 0xDE,              // punctuation
};

// The key index of a virtual-key code; -1 for a key not in the list.
inline int HotkeyKeyIndexOfVirtualKey(int vk) {
    for (std::size_t i = 0; i < kHotkeyVirtualKeys.size(); ++i)
        if (kHotkeyVirtualKeys[i] == vk) return int(i);
    return -1;
}

// A tile's key code is the key's number in the list above, from 1 (0: no
// key), as its hot-key dialog lists the keys: both ways to virtual-key
// codes, 0 for a key not in the list.
inline int TileKeyCodeOfVirtualKey(int vk) { return HotkeyKeyIndexOfVirtualKey(vk) + 1; }
inline int VirtualKeyOfTileKeyCode(int code) {
    return code >= 1 && code <= int(kHotkeyVirtualKeys.size()) ? kHotkeyVirtualKeys[std::size_t(code - 1)] : 0;
}

}  // namespace toliva
