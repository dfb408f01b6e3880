/*
 * Loads and saves the capture program's settings in the registry, and derives its look from other
 * keys. One table, kCaptureRows, binds each stored value name to a CaptureSettings field and, for
 * the pen indexes, a range. ReadCaptureSettings loads every row through that table. The writers
 * save only the fields they name, so the stored names stay in the table alone. A separate key
 * table turns a key code into a hot-key page choice and back again.
 */
#include "capture/PirnelSettings.h"

#include "platform/RegKey.h"
#include "platform/RegSettings.h"
#include "platform/RegistryStore.h"
#include "platform/Utilities.h"

#include <algorithm>

namespace toliva {
namespace {

// The values under "Software\Pirnel"; a missing one starts as the field of
// CaptureSettings does.
using CaptureRow = RegSetting<CaptureSettings>;
// The two pen rows carry the range 0 to 4, which loading and ClampRegSettings apply to those
// fields. The other rows have no range.
const CaptureRow kCaptureRows[] = {
    {.name = "RunAtStart", .field = &CaptureSettings::runAtStart},
    {.name = "RunBackground", .field = &CaptureSettings::runBackground},
    {.name = "HL_Size", .field = &CaptureSettings::penWidthIndex, .range = {0, 4}},
    {.name = "HL_Color", .field = &CaptureSettings::penColourIndex, .range = {0, 4}},
    {.name = "GHotKey_Alt", .field = &CaptureSettings::hotKeyAlt},
    {.name = "GHotKey_Ctrl", .field = &CaptureSettings::hotKeyCtrl},
    {.name = "GHotKey_Shift", .field = &CaptureSettings::hotKeyShift},
    {.name = "GHotKey_VK", .field = &CaptureSettings::hotKeyVk},
};

}  // namespace

const std::array<int, 66> kHotKeyKeyTable = {
    0xC0, '1', '2', '3',  '4',  '5',  '6',  '7',  '8',  '9',  '0',  0xBD, 0xBB, 0x6F, 0x6A, 0x6D, 'Q',
    'W',  'E', 'R', 'T',  'Y',  'U',  'I',  'O',  'P',  0xDB, 0xDD, 0xDC, 0x67, 0x68, 0x69, 0x6B, 'A',
    'S',  'D', 'F', 'G',  'H',  'J',  'K',  'L',  0xBA, 0xDE, 0x64, 0x65, 0x66, 'Z',  'X',  'C',  'V',
    'B',  'N', 'M', 0xBC, 0xBE, 0xBF, 0x26, 0x61, 0x62, 0x63, 0x25, 0x28, 0x27, 0x60, 0x6E};

int HotKeyChoiceOf(int vk) {
    const auto it = std::find(kHotKeyKeyTable.begin(), kHotKeyKeyTable.end(), vk);
    // Linear search: the entry at index 0 gives choice 1, and '1' at index 1 gives choice 2. A key
    // that is not in the table gives 0, the same as no key.
    return it == kHotKeyKeyTable.end() ? 0 : int(it - kHotKeyKeyTable.begin()) + 1;
}

int HotKeyOfChoice(int choice) {
    // Choice 0, any negative choice and any choice of 67 or more give 0. So
    // HotKeyOfChoice(HotKeyChoiceOf(vk)) returns vk for any key in the table and 0 for any other.
    if (choice < 1 || choice > int(kHotKeyKeyTable.size())) return 0;
    return kHotKeyKeyTable[size_t(choice - 1)];
}

PirnelUiRecord ReadPirnelUiRecord(float dpiScale, float millimetresPerPixel, const QString& localeName) {
    PirnelUiRecord ui;
    RegKey settings;
    OpenRegKey(kGablenSettingsKey, settings);
    float uiSize = 1.0f;
    // The size is stored as float bits.
    ReadRegFloat(settings, QStringLiteral("AppUISize"), uiSize, 1.0f);
    // uiSize == uiSize is false only for NaN, so stored bits that read as NaN fall back to 1.0
    // before the clamp. A stored 3.0 becomes 2.0, and 0.5 becomes 1.0.
    ui.uiSize = std::clamp(uiSize == uiSize ? uiSize : 1.0f, 1.0f, 2.0f);
    int colour = 0xF0F0F0;
    ReadRegDword(settings, QStringLiteral("UI_ERBKColor"), colour, 0xF0F0F0);
    // Only the low 24 bits are kept; any high byte read with the value is dropped.
    ui.backColour = uint32_t(colour) & 0xFFFFFFu;
    RegKey language;
    OpenRegKey(kGablenLanguageKey, language);
    const QString lanSelName = QStringLiteral("LanSel");
    // "LanSel" is read only when the store reports it exists. Without it, the locale decides and
    // nothing is written.
    if (RegistryStore::instance().query(kGablenLanguageKey, lanSelName)) {
        QString lanSel;
        ReadRegString(language, lanSelName, lanSel, QStringLiteral("2"));
        ui.languageNumber = TextToInt(lanSel);
    } else {
        ui.languageNumber = LanguageSelectionForLocale(localeName);
    }
    // A zero or negative scale becomes 1, so textSize is never below 25 for it.
    ui.dpiScale = dpiScale > 0 ? dpiScale : 1.0f;
    ui.mmPerPixelRatio = float(millimetresPerPixel / 0.35260416666666666);
    // Truncated: a dpiScale of 1.5 gives 37, not 38.
    ui.textSize = int(ui.dpiScale * 25);
    return ui;
}

CaptureSettings ReadCaptureSettings() {
    CaptureSettings s;
    RegKey key;
    OpenRegKey(kPirnelKey, key);
    LoadRegSettings(key, kCaptureRows, s);
    return s;
}

void WriteHotKeySettings(const CaptureSettings& settings) {
    RegKey key;
    OpenRegKey(kPirnelKey, key);
    SaveRegFields(key, kCaptureRows, settings, &CaptureSettings::hotKeyAlt, &CaptureSettings::hotKeyCtrl,
                  &CaptureSettings::hotKeyShift, &CaptureSettings::hotKeyVk);
}

void WritePenSettings(int widthIndex, int colourIndex) {
    CaptureSettings s;
    s.penWidthIndex = widthIndex;
    s.penColourIndex = colourIndex;
    // s starts from the CaptureSettings defaults, and only the two pen fields are set. Clamping
    // brings out-of-range input into 0 to 4 (for example 7 becomes 4) before the save. No other
    // field is written.
    ClampRegSettings(kCaptureRows, s);
    RegKey key;
    OpenRegKey(kPirnelKey, key);
    SaveRegFields(key, kCaptureRows, s, &CaptureSettings::penWidthIndex, &CaptureSettings::penColourIndex);
}

bool FlipRunBackground() {
    // The flip starts from the stored value, or from the default true when the value is missing.
    // Only "RunBackground" is written back.
    CaptureSettings s = ReadCaptureSettings();
    s.runBackground = !s.runBackground;
    RegKey key;
    OpenRegKey(kPirnelKey, key);
    SaveRegFields(key, kCaptureRows, s, &CaptureSettings::runBackground);
    return s.runBackground;
}

}  // namespace toliva
