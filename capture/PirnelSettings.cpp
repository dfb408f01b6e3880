#include "capture/PirnelSettings.h"

#include "platform/RegKey.h"
#include "platform/RegistryStore.h"
#include "platform/Utilities.h"

#include <algorithm>

namespace toliva {

const std::array<int, 66> kHotKeyKeyTable = {
    0xC0, '1', '2', '3',  '4',  '5',  '6',  '7',  '8',  '9',  '0',  0xBD, 0xBB, 0x6F, 0x6A, 0x6D, 'Q',
    'W',  'E', 'R', 'T',  'Y',  'U',  'I',  'O',  'P',  0xDB, 0xDD, 0xDC, 0x67, 0x68, 0x69, 0x6B, 'A',
    'S',  'D', 'F', 'G',  'H',  'J',  'K',  'L',  0xBA, 0xDE, 0x64, 0x65, 0x66, 'Z',  'X',  'C',  'V',
    'B',  'N', 'M', 0xBC, 0xBE, 0xBF, 0x26, 0x61, 0x62, 0x63, 0x25, 0x28, 0x27, 0x60, 0x6E};

int HotKeyChoiceOf(int vk) {
    const auto it = std::find(kHotKeyKeyTable.begin(), kHotKeyKeyTable.end(), vk);
    return it == kHotKeyKeyTable.end() ? 0 : int(it - kHotKeyKeyTable.begin()) + 1;
}

int HotKeyOfChoice(int choice) {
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
    ui.uiSize = std::clamp(uiSize == uiSize ? uiSize : 1.0f, 1.0f, 2.0f);
    int colour = 0xF0F0F0;
    ReadRegDword(settings, QStringLiteral("UI_ERBKColor"), colour, 0xF0F0F0);
    ui.backColour = uint32_t(colour) & 0xFFFFFFu;
    RegKey language;
    OpenRegKey(kGablenLanguageKey, language);
    if (RegistryStore::instance().query(kGablenLanguageKey, QStringLiteral("LanSel"))) {
        QString lanSel;
        ReadRegString(language, QStringLiteral("LanSel"), lanSel, QStringLiteral("2"));
        ui.languageNumber = TextToInt(lanSel);
    } else {
        ui.languageNumber = LanguageSelectionForLocale(localeName);
    }
    ui.dpiScale = dpiScale > 0 ? dpiScale : 1.0f;
    ui.mmPerPixelRatio = float(millimetresPerPixel / 0.35260416666666666);
    ui.textSize = int(ui.dpiScale * 25);
    return ui;
}

CaptureSettings ReadCaptureSettings() {
    CaptureSettings s;
    RegKey key;
    OpenRegKey(kPirnelKey, key);
    int v = 0;
    ReadRegDword(key, QStringLiteral("RunAtStart"), v, 1);
    s.runAtStart = v != 0;
    ReadRegDword(key, QStringLiteral("RunBackground"), v, 1);
    s.runBackground = v != 0;
    ReadRegDword(key, QStringLiteral("HL_Size"), v, 2);
    s.penWidthIndex = std::clamp(v, 0, 4);
    ReadRegDword(key, QStringLiteral("HL_Color"), v, 0);
    s.penColourIndex = std::clamp(v, 0, 4);
    ReadRegDword(key, QStringLiteral("GHotKey_Alt"), v, 1);
    s.hotKeyAlt = v != 0;
    ReadRegDword(key, QStringLiteral("GHotKey_Ctrl"), v, 1);
    s.hotKeyCtrl = v != 0;
    ReadRegDword(key, QStringLiteral("GHotKey_Shift"), v, 0);
    s.hotKeyShift = v != 0;
    ReadRegDword(key, QStringLiteral("GHotKey_VK"), v, 65);
    s.hotKeyVk = v;
    return s;
}

void WriteHotKeySettings(const CaptureSettings& settings) {
    RegKey key;
    OpenRegKey(kPirnelKey, key);
    WriteRegDword(key, QStringLiteral("GHotKey_Alt"), settings.hotKeyAlt ? 1 : 0);
    WriteRegDword(key, QStringLiteral("GHotKey_Ctrl"), settings.hotKeyCtrl ? 1 : 0);
    WriteRegDword(key, QStringLiteral("GHotKey_Shift"), settings.hotKeyShift ? 1 : 0);
    WriteRegDword(key, QStringLiteral("GHotKey_VK"), settings.hotKeyVk);
}

void WritePenSettings(int widthIndex, int colourIndex) {
    RegKey key;
    OpenRegKey(kPirnelKey, key);
    WriteRegDword(key, QStringLiteral("HL_Size"), std::clamp(widthIndex, 0, 4));
    WriteRegDword(key, QStringLiteral("HL_Color"), std::clamp(colourIndex, 0, 4));
}

bool FlipRunBackground() {
    RegKey key;
    OpenRegKey(kPirnelKey, key);
    int v = 1;
    ReadRegDword(key, QStringLiteral("RunBackground"), v, 1);
    const bool on = v == 0;
    WriteRegDword(key, QStringLiteral("RunBackground"), on ? 1 : 0);
    return on;
}

}  // namespace toliva
