#include "shell/settings/AppSettings.h"

#include "platform/LangTable.h"
#include "platform/RegKey.h"
#include "platform/RegSettings.h"
#include "platform/RegistryStore.h"

#include <algorithm>
#include <span>

namespace toliva {
namespace {

const QString kTbpKey = QStringLiteral("Software\\Toliva\\TBP");
const QString kTbpColourKey = QStringLiteral("Software\\Toliva\\TBP\\Color");

constexpr std::array<uint32_t, 12> kPanelGroupColours{0xFFCF6C, 0xDBBBFF, 0xAEFFD5, 0xCADBFF, 0xAEFFFF, 0xFFD9D9,
                                                      0xC1FFFF, 0xFBF3D2, 0xC2D7ED, 0xDDFFBB, 0xBABADC, 0xF3DBFD};

QString panelGroupColourName(size_t i) { return QStringLiteral("Clr%1").arg(i + 1); }

using AppRow = RegSetting<AppContext, AppSettings>;

// ---- what the rows keep in another form

// The interface size: a whole size of at least 1, the scale at most 2.
int uiSizeOf(const AppContext& app, const AppSettings&) { return int(app.uiScale); }
void setUISize(int size, AppContext& app, AppSettings&) { app.uiScale = std::min(float(std::max(size, 1)), 2.0f); }

// The language's number, stored as text.
QString languageTextOf(const AppContext& app, const AppSettings&) { return QString::number(app.lanSel); }
void setLanguageText(const QString& text, AppContext& app, AppSettings&) { app.lanSel = ParseLanguageSelection(text); }

// The panel options, stored as bits 0 .. 3 of one word.
int panelOptionBitsOf(const AppContext&, const AppSettings& s) {
    int options = 0;
    for (size_t bit = 0; bit < s.panelOptions.size(); ++bit) options |= int(s.panelOptions[bit]) << bit;
    return options;
}
void setPanelOptionBits(int options, AppContext&, AppSettings& s) {
    for (size_t bit = 0; bit < s.panelOptions.size(); ++bit) s.panelOptions[bit] = (options >> bit) & 1;
}

// The last book's name when none is stored: the language's name of the
// first book (the language must be loaded).
void lastBookNameOfLanguage(AppContext& app, AppSettings& s) {
    LangTable table(app.languageCode(), QStringLiteral("LANG_01.xml"));
    s.lastBookName = LoadLangString(table, QStringLiteral("gCS_1"), 9);
}

// ---- the groups, each value once, in the order of load and save. A value
// without a default of its own takes the field's initial value in
// AppSettings or AppContext.

const AppRow kInterfaceRows[] = {
    {.name = "UI_ERBKColor", .field = &AppSettings::uiBack},
    {.name = "AppUISize", .field = AppRow::Number{uiSizeOf, setUISize}},
};

const AppRow kLanguageRows[] = {
    {.name = "LanSel", .field = AppRow::Text{languageTextOf, setLanguageText}, .def = "2"},
};

const AppRow kPanelStyleRows[] = {
    {.name = "dw1", .field = AppRow::Number{panelOptionBitsOf, setPanelOptionBits}},
    {.name = "AppUISS", .field = &AppSettings::uiSizeStep},
    {.name = "ButtonRound", .field = &AppSettings::buttonRound, .range = {1, 100}},
    {.name = "ButtonAero", .field = &AppSettings::buttonAero},
    {.name = "ButtonGrad", .field = &AppSettings::buttonGrad},
    {.name = "TabGrad", .field = &AppSettings::tabGrad},
    {.name = "ScrTabBkClr", .field = &AppSettings::scrTabBack},
    {.name = "MarkerBarColor", .field = &AppSettings::markerBar},
};

const AppRow kSettingsRecordRows[] = {
    {.name = "dw1", .field = &AppContext::options},
    {.name = "ViewMode", .field = &AppSettings::viewMode},
    {.name = "VSR_EES_MFCB", .field = &AppSettings::libraryPanelRatio, .range = {0.1f, 0.8f}},
    {.name = "VSR_EES_TeX", .field = &AppSettings::texPaneRatio},
    {.name = "CTS_enhli", .field = &AppSettings::ctsEnhli},
    {.name = "nReccentBooks", .field = &AppSettings::recentBooks, .range = {5, 100}},
    {.name = "CTS_BGColor0", .field = &AppSettings::ctsBack0},
    {.name = "CTS_BGColor1", .field = &AppSettings::ctsBack1},
    {.name = "CTS_BGColor2", .field = &AppSettings::ctsBack2},
    {.name = "CTS_LabelColor", .field = &AppSettings::ctsLabel},
    {.name = "CTSLastBookPN", .field = &AppSettings::lastBookPath},
    {.name = "CTSLastBookName", .field = &AppSettings::lastBookName, .fallback = lastBookNameOfLanguage},
    {.name = "TilesAero", .field = &AppSettings::tilesAero},
    {.name = "TilesGrad", .field = &AppSettings::tilesGrad},
    {.name = "TeXDelimCode", .field = &AppContext::texDelimCode},
    {.name = "clip_frames", .field = &AppSettings::clipFrames, .range = {2, 100}},
    {.name = "CaptureFormat", .field = &AppContext::captureFormat},
    {.name = "res_echotype", .field = &AppSettings::resEchoType},
    {.name = "EEScale", .field = &AppContext::eeScale, .range = {0.2f, 20.0f}},
    {.name = "res_clr_bk_RGB", .field = &AppContext::resultBackColour},
    {.name = "CurCharCode", .field = &AppSettings::charCodeMode, .use = RegUse::SaveOnly},
    {.name = "auto_chk_update", .field = &AppSettings::autoCheckUpdate},
    {.name = "caller_is_Pirnel", .field = &AppSettings::calledByCapture, .use = RegUse::LoadOnly},
};

struct Group {
    const QString& key;
    std::span<const AppRow> rows;
};

const Group kGroups[] = {
    {kAppSettingsKey, kInterfaceRows},
    {kLanguageKey, kLanguageRows},
    {kTbpKey, kPanelStyleRows},
    {kAppSettingsKey, kSettingsRecordRows},
};

// The loaders read through a key that is either open on the store or closed;
// a closed key gives every value its default.

void loadPanelStyle(RegKey& key, AppContext& app, AppSettings& s) {
    LoadRegSettings(key, kPanelStyleRows, app, s);
    s.buttonRoundStyle = s.buttonRound > 80 ? 2 : s.buttonRound > 30 ? 1 : 0;
    s.cellOrderPattern = QStringLiteral("Dat\\KwTBNSeq%d.dat");
    ApplyUISizeStep(s.uiSizeStep, s.display.dpiScale, app.uiScale, s.iconSizeFolder);
}

// The settings record; the language and the interface scale must be loaded.
void loadSettingsRecord(RegKey& key, AppContext& app, AppSettings& s) {
    LoadRegSettings(key, kSettingsRecordRows, app, s);
    s.uiMetric = int(app.uiScale * 12 + 3);
    app.calcSwitch = CalcSwitchFor(s.resEchoType);
}

// The language is read without creating its key (the add-in's run writes
// nothing): a store without the key gives the default.
void loadLanguage(AppContext& app, AppSettings& s) {
    RegKey key;
    if (RegistryStore::instance().keyExists(kLanguageKey)) OpenRegKey(kLanguageKey, key);
    LoadRegSettings(key, kLanguageRows, app, s);
}

// One value the save writes: its key, name and stored form.
struct SettingValue {
    const QString* key;
    QString name;
    RegValue value;
};

// Every value the save writes, in its order.
std::vector<SettingValue> allValues(const AppContext& app, const AppSettings& s) {
    std::vector<SettingValue> all;
    for (const Group& group : kGroups)
        for (const AppRow& row : group.rows)
            if (row.use != RegUse::LoadOnly)
                all.push_back({&group.key, row.valueName(), RegSettingValue(row, app, s)});
    return all;
}

// The name a value has in AppSettings::storedAtLoad.
QString storedName(const SettingValue& v) { return RegistryStore::normaliseKey(*v.key) + QLatin1Char('\\') + v.name; }

// A value's type and bytes as one, to compare what was stored with what is.
QByteArray storedForm(const RegValue& value) { return RegistryStore::encodeDword(value.type) + value.data; }

// The value's stored form as the store holds it now; empty when missing.
QByteArray storedNow(const SettingValue& v) {
    const auto stored = RegistryStore::instance().query(*v.key, v.name);
    return stored ? storedForm(*stored) : QByteArray();
}

// Writes every value of a group (the per-group halves).
void writeGroup(const QString& subkey, std::span<const AppRow> rows, const AppContext& app, const AppSettings& s) {
    RegKey key;
    if (OpenRegKey(subkey, key)) SaveRegSettings(key, rows, app, s);
}

}  // namespace

std::array<uint32_t, 12> LoadPanelGroupColours() {
    std::array<uint32_t, 12> colours = kPanelGroupColours;
    RegKey key;
    OpenRegKey(kTbpColourKey, key);
    for (size_t i = 0; i < colours.size(); ++i) {
        int colour = 0;
        ReadRegDword(key, panelGroupColourName(i), colour, int(kPanelGroupColours[i]));
        colours[i] = uint32_t(colour);
    }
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
    LoadRegSettings(key, kInterfaceRows, app, s);
}

void SaveUISettings(const AppContext& app, const AppSettings& s) {
    writeGroup(kAppSettingsKey, kInterfaceRows, app, s);
}

void LoadLanguageSetting(AppContext& app) {
    AppSettings unused;
    loadLanguage(app, unused);
}

void SaveLanguageSetting(const AppContext& app) { writeGroup(kLanguageKey, kLanguageRows, app, AppSettings{}); }

void LoadPanelStyleSettings(AppContext& app, AppSettings& s) {
    RegKey key;
    OpenRegKey(kTbpKey, key);
    loadPanelStyle(key, app, s);
}

void SavePanelStyleSettings(const AppSettings& s) { writeGroup(kTbpKey, kPanelStyleRows, AppContext{}, s); }

bool LoadAppSettings(AppContext& app, AppSettings& s) {
    s.keepEquationPictures = true;
    LoadUISettings(app, s);
    loadLanguage(app, s);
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
        s.valuesAtLoad.insert(name, storedForm(v.value));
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
        const QByteArray form = storedForm(v.value);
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
        if (!WriteRegValue(key, v.name, v.value)) {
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
    LoadRegSettings(closed, kInterfaceRows, app, s);
    loadLanguage(app, s);
    loadPanelStyle(closed, app, s);
    loadSettingsRecord(closed, app, s);
    app.options = 0;
    app.texDelimCode = 0;
    app.captureFormat = 1;
    s.loaded = false;
}

std::vector<std::pair<QString, QString>> AppSettingNames() {
    std::vector<std::pair<QString, QString>> names;
    for (const Group& group : kGroups)
        for (const AppRow& row : group.rows) names.emplace_back(group.key, row.valueName());
    for (size_t i = 0; i < kPanelGroupColours.size(); ++i) names.emplace_back(kTbpColourKey, panelGroupColourName(i));
    return names;
}

}  // namespace toliva
