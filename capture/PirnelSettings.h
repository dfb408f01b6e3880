// The capture program's settings: its look, taken from the drawing
// product's keys, and its own values under "Software\Pirnel".
//
// Registry layout (HKCU, all DWORD unless noted):
//   Software\Gablen\AppSettings  "AppUISize" (float bits), "UI_ERBKColor" (COLORREF)
//   Software\Gablen\Language     "LanSel" (REG_SZ, decimal; 2 Chinese, else English)
//   Software\Pirnel              "RunAtStart", "RunBackground", "HL_Size", "HL_Color",
//                                "GHotKey_Alt", "GHotKey_Ctrl", "GHotKey_Shift", "GHotKey_VK"
#pragma once

#include "platform/AppContext.h"

#include <QString>

#include <array>
#include <cstdint>

namespace toliva {

inline const QString kPirnelKey = QStringLiteral("Software\\Pirnel");
inline const QString kGablenSettingsKey = QStringLiteral("Software\\Gablen\\AppSettings");
inline const QString kGablenLanguageKey = QStringLiteral("Software\\Gablen\\Language");
// Where the capture program keeps its dialogs' last folders and custom colours.
inline const QString kPirnelFolderKey = QStringLiteral("Software\\Pirnel\\FDInit");
inline const QString kPirnelColourKey = QStringLiteral("Software\\Pirnel\\CDInit");

// The window title of the capture window.
inline const QString kCaptureWindowTitle = QStringLiteral("Pirnel & Fenwo Server Manager V1.7b");
// The command-line word of a start at log-on.
inline const QString kCaptureArgAutorun = QStringLiteral("run:auto");

// The look of the program.
struct PirnelUiRecord {
    float uiSize = 1.0f;             // 1 to 2
    uint32_t backColour = 0xF0F0F0;  // COLORREF
    int languageNumber = 2;          // 2 Chinese, else English
    float dpiScale = 1.0f;           // logical pixels per inch / 96
    float mmPerPixelRatio = 1.0f;
    int textSize = 25;  // dpiScale x 25, truncated

    QString languageCode() const { return languageNumber == 2 ? QStringLiteral("cn") : QStringLiteral("en"); }
};

// Reads the look from the drawing product's keys; the screen's figures are
// given. Without a stored "LanSel" the language follows the locale (Chinese
// for a Chinese one, else English); nothing is written.
PirnelUiRecord ReadPirnelUiRecord(float dpiScale, float millimetresPerPixel,
                                  const QString& localeName = UserLocaleName());

// Hot-key modifiers as stored and registered.
enum HotKeyModifier : int { kModAlt = 1, kModCtrl = 2, kModShift = 4 };

struct CaptureSettings {
    bool runAtStart = true;
    bool runBackground = true;
    int penWidthIndex = 2;   // "HL_Size", 0 to 4
    int penColourIndex = 0;  // "HL_Color", 0 to 4
    bool hotKeyAlt = true;
    bool hotKeyCtrl = true;
    bool hotKeyShift = false;
    int hotKeyVk = 65;  // 0 or less: no hot key

    int hotKeyModifiers() const {
        return (hotKeyAlt ? kModAlt : 0) | (hotKeyCtrl ? kModCtrl : 0) | (hotKeyShift ? kModShift : 0);
    }
};

// Reads "Software\Pirnel"; missing values take their defaults and the pen
// indexes are clamped to 0 .. 4.
CaptureSettings ReadCaptureSettings();

// Writes the four hot-key values.
void WriteHotKeySettings(const CaptureSettings& settings);
// Writes "HL_Size" and "HL_Color".
void WritePenSettings(int widthIndex, int colourIndex);

// Flips "RunBackground", writes it and returns the new value.
bool FlipRunBackground();

// The keys the hot-key page offers, in its order: choice n is entry n - 1,
// choice 0 is none.
extern const std::array<int, 66> kHotKeyKeyTable;
// The page's choice of a key: its position in the table plus 1, 0 when it is not there.
int HotKeyChoiceOf(int vk);
// The key of a choice; 0 (none) for a choice below 1 or past the table.
int HotKeyOfChoice(int choice);

}  // namespace toliva
