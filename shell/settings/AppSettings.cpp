#include "shell/settings/AppSettings.h"

#include "platform/LangTable.h"
#include "platform/RegKey.h"
#include "platform/RegistryStore.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace toliva {
namespace {

const QString kTbpKey = QStringLiteral("Software\\Toliva\\TBP");
const QString kTbpColourKey = QStringLiteral("Software\\Toliva\\TBP\\Color");

// The language of a store without "LanSel".
constexpr int kDefaultLanguageSelection = 2;
// "TBP" "dw1": panel options 0, 1 and 3.
constexpr int kDefaultPanelOptions = 11;

int readInt(RegKey& key, const QString& name, int def) {
    int value = def;
    ReadRegDword(key, name, value, def);
    return value;
}

uint32_t readColour(RegKey& key, const QString& name, uint32_t def) { return uint32_t(readInt(key, name, int(def))); }

// A float of the store; NaN and infinities (which no clamp catches) give def.
float readFloat(RegKey& key, const QString& name, float def) {
    float value = def;
    ReadRegFloat(key, name, value, def);
    return std::isfinite(value) ? value : def;
}

// The loaders read through a key that is either open on the store or closed;
// a closed key gives every value its default.

void loadUI(RegKey& key, AppContext& app, AppSettings& s) {
    s.uiBack = readColour(key, QStringLiteral("UI_ERBKColor"), 0xF0F0F0);
    const int size = std::max(readInt(key, QStringLiteral("AppUISize"), 1), 1);
    app.uiScale = std::min(float(size), 2.0f);
}

void loadPanelStyle(RegKey& key, AppContext& app, AppSettings& s) {
    const int options = readInt(key, QStringLiteral("dw1"), kDefaultPanelOptions);
    for (size_t bit = 0; bit < s.panelOptions.size(); ++bit) s.panelOptions[bit] = (options >> bit) & 1;
    s.uiSizeStep = readInt(key, QStringLiteral("AppUISS"), 0);
    s.buttonRound = readInt(key, QStringLiteral("ButtonRound"), 100);
    s.buttonAero = readInt(key, QStringLiteral("ButtonAero"), 25);
    s.buttonGrad = readInt(key, QStringLiteral("ButtonGrad"), 75);
    s.tabGrad = readInt(key, QStringLiteral("TabGrad"), 50);
    s.scrTabBack = readColour(key, QStringLiteral("ScrTabBkClr"), 0xF0E6EA);
    s.markerBar = readColour(key, QStringLiteral("MarkerBarColor"), 0xAAE6AA);

    s.buttonRound = std::clamp(s.buttonRound, 1, 100);
    s.buttonRoundStyle = s.buttonRound > 80 ? 2 : s.buttonRound > 30 ? 1 : 0;
    s.cellOrderPattern = QStringLiteral("Dat\\KwTBNSeq%d.dat");
    ApplyUISizeStep(s.uiSizeStep, s.display.dpiScale, app.uiScale, s.iconSizeFolder);
}

// The settings record; the language must be loaded (the last book's default
// name is looked up in it).
void loadSettingsRecord(RegKey& key, AppContext& app, AppSettings& s) {
    app.options = uint32_t(readInt(key, QStringLiteral("dw1"), int(AppContext::kDefaultOptions)));
    s.viewMode = readInt(key, QStringLiteral("ViewMode"), 0);
    s.libraryPanelRatio = readFloat(key, QStringLiteral("VSR_EES_MFCB"), 0.25f);
    s.texPaneRatio = readFloat(key, QStringLiteral("VSR_EES_TeX"), 0.5f);
    s.libraryPanelRatio = std::clamp(s.libraryPanelRatio, 0.1f, 0.8f);
    s.ctsEnhli = readInt(key, QStringLiteral("CTS_enhli"), 2);
    s.uiMetric = int(app.uiScale * 12 + 3);
    s.recentBooks = readInt(key, QStringLiteral("nReccentBooks"), 12);
    s.ctsBack0 = readColour(key, QStringLiteral("CTS_BGColor0"), 0xF4FFFF);
    s.ctsBack1 = readColour(key, QStringLiteral("CTS_BGColor1"), 0xFFFFFF);
    s.ctsBack2 = readColour(key, QStringLiteral("CTS_BGColor2"), 0xFFFFFF);
    s.ctsLabel = readColour(key, QStringLiteral("CTS_LabelColor"), 0xF0E6EA);
    ReadRegString(key, QStringLiteral("CTSLastBookPN"), s.lastBookPath, QStringLiteral("KwBooks\\BP\\B0025.abk"));
    if (!ReadRegString(key, QStringLiteral("CTSLastBookName"), s.lastBookName, QString())) {
        LangTable table(app.languageCode(), QStringLiteral("LANG_01.xml"));
        s.lastBookName = LoadLangString(table, QStringLiteral("gCS_1"), 9);
    }
    s.recentBooks = std::clamp(s.recentBooks, 5, 100);
    s.tilesAero = readInt(key, QStringLiteral("TilesAero"), 2);
    s.tilesGrad = readInt(key, QStringLiteral("TilesGrad"), 0);
    app.texDelimCode = readInt(key, QStringLiteral("TeXDelimCode"), 0);
    s.clipFrames = readInt(key, QStringLiteral("clip_frames"), 24);
    app.captureFormat = readInt(key, QStringLiteral("CaptureFormat"), 1);
    s.resEchoType = readInt(key, QStringLiteral("res_echotype"), 0);
    app.calcSwitch = CalcSwitchFor(s.resEchoType);
    app.eeScale = readFloat(key, QStringLiteral("EEScale"), 4.0f);
    app.resultBackColour = readColour(key, QStringLiteral("res_clr_bk_RGB"), 0xFFFFFF);
    s.charCodeMode = 2;
    app.eeScale = std::clamp(app.eeScale, 0.2f, 20.0f);
    s.clipFrames = std::clamp(s.clipFrames, 2, 100);
    s.autoCheckUpdate = ReadRegBool(key, QStringLiteral("auto_chk_update"), true);
    s.calledByCapture = ReadRegBool(key, QStringLiteral("caller_is_Pirnel"), false);
}

// One value the save writes: its key, name and stored form (REG_SZ text
// with its terminator, or the four bytes of a REG_DWORD).
struct SettingValue {
    const QString* key;
    QString name;
    uint32_t type;
    QByteArray data;
};

SettingValue dwordValue(const QString& key, const char* name, int value) {
    return {&key, QString::fromLatin1(name), REG_DWORD, RegistryStore::encodeDword(uint32_t(value))};
}
SettingValue floatValue(const QString& key, const char* name, float value) {
    return dwordValue(key, name, std::bit_cast<int>(value));
}
SettingValue stringValue(const QString& key, const char* name, const QString& text) {
    return {&key, QString::fromLatin1(name), REG_SZ, RegistryStore::encodeString(text.left(kRegStringMaxChars))};
}

// The groups' values in the order of the save.
std::vector<SettingValue> uiValues(const AppContext& app, const AppSettings& s) {
    return {dwordValue(kAppSettingsKey, "UI_ERBKColor", int(s.uiBack)),
            dwordValue(kAppSettingsKey, "AppUISize", int(app.uiScale))};
}

std::vector<SettingValue> languageValues(const AppContext& app) {
    return {stringValue(kLanguageKey, "LanSel", QString::number(app.lanSel))};
}

std::vector<SettingValue> panelStyleValues(const AppSettings& s) {
    int options = 0;
    for (size_t bit = 0; bit < s.panelOptions.size(); ++bit) options |= int(s.panelOptions[bit]) << bit;
    return {dwordValue(kTbpKey, "dw1", options),
            dwordValue(kTbpKey, "AppUISS", s.uiSizeStep),
            dwordValue(kTbpKey, "ButtonRound", s.buttonRound),
            dwordValue(kTbpKey, "ButtonAero", s.buttonAero),
            dwordValue(kTbpKey, "ButtonGrad", s.buttonGrad),
            dwordValue(kTbpKey, "TabGrad", s.tabGrad),
            dwordValue(kTbpKey, "ScrTabBkClr", int(s.scrTabBack)),
            dwordValue(kTbpKey, "MarkerBarColor", int(s.markerBar))};
}

std::vector<SettingValue> settingsRecordValues(const AppContext& app, const AppSettings& s) {
    const QString& k = kAppSettingsKey;
    return {dwordValue(k, "dw1", int(app.options)),
            dwordValue(k, "ViewMode", s.viewMode),
            floatValue(k, "VSR_EES_MFCB", s.libraryPanelRatio),
            floatValue(k, "VSR_EES_TeX", s.texPaneRatio),
            dwordValue(k, "CTS_enhli", s.ctsEnhli),
            dwordValue(k, "nReccentBooks", s.recentBooks),
            dwordValue(k, "CTS_BGColor0", int(s.ctsBack0)),
            dwordValue(k, "CTS_BGColor1", int(s.ctsBack1)),
            dwordValue(k, "CTS_BGColor2", int(s.ctsBack2)),
            dwordValue(k, "CTS_LabelColor", int(s.ctsLabel)),
            stringValue(k, "CTSLastBookPN", s.lastBookPath),
            stringValue(k, "CTSLastBookName", s.lastBookName),
            dwordValue(k, "TilesAero", s.tilesAero),
            dwordValue(k, "TilesGrad", s.tilesGrad),
            dwordValue(k, "TeXDelimCode", app.texDelimCode),
            dwordValue(k, "clip_frames", s.clipFrames),
            dwordValue(k, "CaptureFormat", app.captureFormat),
            dwordValue(k, "res_echotype", s.resEchoType),
            floatValue(k, "EEScale", app.eeScale),
            dwordValue(k, "res_clr_bk_RGB", int(app.resultBackColour)),
            dwordValue(k, "CurCharCode", s.charCodeMode),
            dwordValue(k, "auto_chk_update", s.autoCheckUpdate ? 1 : 0)};
}

std::vector<SettingValue> allValues(const AppContext& app, const AppSettings& s) {
    std::vector<SettingValue> all = uiValues(app, s);
    for (std::vector<SettingValue> part : {languageValues(app), panelStyleValues(s), settingsRecordValues(app, s)})
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The name a value has in AppSettings::storedAtLoad.
QString storedName(const SettingValue& v) { return RegistryStore::normaliseKey(*v.key) + QLatin1Char('\\') + v.name; }

// A value's type and bytes as one, to compare what was stored with what is.
QByteArray storedForm(uint32_t type, const QByteArray& data) { return RegistryStore::encodeDword(type) + data; }

// The value's stored form as the store holds it now; empty when missing.
QByteArray storedNow(const SettingValue& v) {
    const auto stored = RegistryStore::instance().query(*v.key, v.name);
    return stored ? storedForm(stored->type, stored->data) : QByteArray();
}

bool writeValue(RegKey& key, const SettingValue& v) {
    if (v.type == REG_SZ) return WriteRegString(key, v.name, RegistryStore::decodeString(v.data));
    const auto* p = reinterpret_cast<const uint8_t*>(v.data.constData());
    return WriteRegDword(
        key, v.name, int(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24)));
}

// Writes every value of a group (the per-group halves).
void writeGroup(const QString& subkey, const std::vector<SettingValue>& values) {
    RegKey key;
    if (!OpenRegKey(subkey, key)) return;
    for (const SettingValue& v : values) writeValue(key, v);
}

}  // namespace

std::array<uint32_t, 12> LoadPanelGroupColours() {
    static constexpr std::array<uint32_t, 12> kDefaults{0xFFCF6C, 0xDBBBFF, 0xAEFFD5, 0xCADBFF, 0xAEFFFF, 0xFFD9D9,
                                                        0xC1FFFF, 0xFBF3D2, 0xC2D7ED, 0xDDFFBB, 0xBABADC, 0xF3DBFD};
    std::array<uint32_t, 12> colours = kDefaults;
    RegKey key;
    OpenRegKey(kTbpColourKey, key);
    for (size_t i = 0; i < colours.size(); ++i)
        colours[i] = readColour(key, QStringLiteral("Clr%1").arg(i + 1), kDefaults[i]);
    return colours;
}

void ApplyUISizeStep(int step, float dpiScale, float& uiScale, QString& iconFolder) {
    struct Step {
        float scale;
        const char* folder;
    };
    static constexpr Step kSteps[] = {{1.0f, "100"}, {1.25f, "125"}, {1.5f, "150"}, {1.75f, "175"}, {2.0f, "200"}};
    int index = step - 1;
    if (index < 0 || index > 4) {
        // Automatic: the largest step the screen's scale reaches (NaN reaches none).
        index = dpiScale > 1.99f ? 4 : dpiScale > 1.74f ? 3 : dpiScale > 1.49f ? 2 : dpiScale > 1.24f ? 1 : 0;
    }
    uiScale = kSteps[index].scale;
    iconFolder = QString::fromLatin1(kSteps[index].folder);
}

void LoadUISettings(AppContext& app, AppSettings& s) {
    RegKey key;
    OpenRegKey(kAppSettingsKey, key);
    loadUI(key, app, s);
}

void SaveUISettings(const AppContext& app, const AppSettings& s) { writeGroup(kAppSettingsKey, uiValues(app, s)); }

void LoadLanguageSetting(AppContext& app) { app.lanSel = ReadLanguageSelection(kDefaultLanguageSelection); }

void SaveLanguageSetting(const AppContext& app) { writeGroup(kLanguageKey, languageValues(app)); }

void LoadPanelStyleSettings(AppContext& app, AppSettings& s) {
    RegKey key;
    OpenRegKey(kTbpKey, key);
    loadPanelStyle(key, app, s);
}

void SavePanelStyleSettings(const AppSettings& s) { writeGroup(kTbpKey, panelStyleValues(s)); }

bool LoadAppSettings(AppContext& app, AppSettings& s) {
    s.keepEquationPictures = true;
    LoadUISettings(app, s);
    LoadLanguageSetting(app);
    LoadPanelStyleSettings(app, s);
    RegKey key;
    OpenRegKey(kAppSettingsKey, key);
    loadSettingsRecord(key, app, s);
    // What the store holds of every value the save writes: the save leaves
    // alone what this run did not change, which another copy may have.
    s.storedAtLoad.clear();
    s.valuesAtLoad.clear();
    for (const SettingValue& v : allValues(app, s)) {
        const QString name = storedName(v);
        s.storedAtLoad.insert(name, storedNow(v));
        s.valuesAtLoad.insert(name, storedForm(v.type, v.data));
    }
    s.loaded = true;
    return true;
}

bool SaveAppSettings(const AppContext& app, const AppSettings& s, QString* reason) {
    if (!s.loaded) return true;
    QString firstReason;
    bool ok = true;
    RegKey key;
    for (const SettingValue& v : allValues(app, s)) {
        const QString name = storedName(v);
        const QByteArray form = storedForm(v.type, v.data);
        const QByteArray stored = s.storedAtLoad.value(name);
        if (form == s.valuesAtLoad.value(name)) {
            // Not changed in this run: written only where the load put
            // something else in its place (a default for a missing value, a
            // clamped one), and only while no other copy has written it since.
            if (form == stored || storedNow(v) != stored) continue;
        }
        if (key.path != *v.key && !OpenRegKey(*v.key, key)) {
            ok = false;
            if (firstReason.isEmpty()) firstReason = key.lastError;
            continue;
        }
        if (!writeValue(key, v)) {
            ok = false;
            if (firstReason.isEmpty()) firstReason = key.lastError;
        }
    }
    if (!ok && reason) *reason = firstReason.isEmpty() ? RegistryStore::instance().openResult().reason : firstReason;
    return ok;
}

void SetAddinModeSettings(AppContext& app, AppSettings& s) {
    // Every field its default: the loaders over closed keys. What the screen
    // and the frame set is no setting and stays.
    AppSettings defaults;
    defaults.display = s.display;
    defaults.virtualLeft = s.virtualLeft;
    defaults.virtualTop = s.virtualTop;
    defaults.virtualWidth = s.virtualWidth;
    defaults.virtualHeight = s.virtualHeight;
    s = defaults;
    RegKey closed;
    loadUI(closed, app, s);
    app.lanSel = ReadLanguageSelection(kDefaultLanguageSelection);
    loadPanelStyle(closed, app, s);
    loadSettingsRecord(closed, app, s);
    app.options = 0;
    app.texDelimCode = 0;
    app.captureFormat = 1;
    s.loaded = false;
}

}  // namespace toliva
