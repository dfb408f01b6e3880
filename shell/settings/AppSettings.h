// The program-wide settings: the values of the groups "AppSettings",
// "Language" and "TBP" under HKCU "Software\Toliva" with their defaults,
// clamps and the fields derived from them.
//
// The fields the libraries below the shell read (the option word "dw1", the
// delimiter mode, the editor scale, the language, the interface scale, the
// result background) live in the AppContext; everything else lives here.
// Loading fills both; saving writes both back. Each stored value is declared
// once, as a row of AppSettings.cpp (its stored name, its range, the field);
// a value without a default of its own starts as the field below does.
#pragma once

#include "platform/AppContext.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace toliva {

// What the screen says, measured once at start-up (InitDisplayMetrics).
struct DisplayMetrics {
    float dpiScale = 1.0f;         // logical pixels per inch / 96
    float mmPerPixelRatio = 0.0f;  // (millimetres per pixel) / 0.35260416666666666
    int scaledPx25 = 0;            // (int)(dpiScale * 25)
};

struct AppSettings {
    // ---- settings record ("AppSettings"; the option word, the delimiter
    // mode, the capture format, the editor scale and the result background
    // are AppContext's). The stored names and ranges are the rows of
    // AppSettings.cpp; "not stored" marks what no row holds.
    bool keepEquationPictures = false;  // not stored; true after every load
    int viewMode = 0;                   // 0 visual, 1 LaTeX pane
    float texPaneRatio = 0.5f;
    float libraryPanelRatio = 0.25f;
    int ctsEnhli = 2;
    int uiMetric = 0;  // not stored: (int)(uiScale * 12 + 3)
    int recentBooks = 12;
    uint32_t ctsBack0 = 0xF4FFFF;  // COLORREF, as all colours here
    uint32_t ctsBack1 = 0xFFFFFF;
    uint32_t ctsBack2 = 0xFFFFFF;
    uint32_t ctsLabel = 0xF0E6EA;
    QString lastBookPath = QStringLiteral("KwBooks\\BP\\B0025.abk");
    QString lastBookName;  // when none is stored: LANG_01 gCS_1 item 9
    int tilesAero = 2;
    int tilesGrad = 0;
    int clipFrames = 24;
    int resEchoType = 0;                  // see CalcSwitchFor
    int virtualLeft = 0, virtualTop = 0;  // not stored; set by the main frame
    bool autoCheckUpdate = true;
    bool calledByCapture = false;  // read, never saved here
    int charCodeMode = 2;          // 2 at every load, written at save

    // ---- interface record ("AppSettings", "Language"; the interface size
    // and the language are AppContext::uiScale and lanSel, languageCode()
    // derives the code).
    uint32_t uiBack = 0xF0F0F0;
    DisplayMetrics display;
    int virtualWidth = 0, virtualHeight = 0;  // not stored; set by the main frame

    // ---- panel-style record ("TBP")
    int uiSizeStep = 0;                                         // 0 automatic, 1 .. 5 fixed
    std::array<bool, 4> panelOptions{true, true, false, true};  // stored as bits 0 .. 3 of one word
    uint32_t scrTabBack = 0xF0E6EA;
    uint32_t markerBar = 0xAAE6AA;
    int buttonRound = 100;
    int buttonAero = 25;
    int buttonGrad = 75;
    int tabGrad = 50;
    int buttonRoundStyle = 2;  // not stored: 2 above 80, 1 for 31 .. 80, 0 for 1 .. 30
    QString cellOrderPattern = QStringLiteral("Dat\\KwTBNSeq%d.dat");  // not stored
    QString iconSizeFolder = QStringLiteral("100");                    // not stored

    // The loaders ran in this process; SaveAppSettings writes nothing before.
    bool loaded = false;
    // Of each value the save writes, by key and name: what the store held at
    // load (type and bytes; empty when missing) and what the load made of it.
    // The save writes what this run changed, and what the load put in place
    // of a missing or out-of-range value unless another copy of the program
    // has written that value since, so that another copy's changes stay.
    QHash<QString, QByteArray> storedAtLoad, valuesAtLoad;
};

// The "TBP\Color" group: "Clr1" .. "Clr12" with their defaults (read only).
std::array<uint32_t, 12> LoadPanelGroupColours();

// "LanSel" is parsed with ParseLanguageSelection (platform/AppContext.h), as
// the libraries' own option loader parses it.

// The interface scale and icon folder of "AppUISS" (1 .. 5 fixed steps; any
// other value follows the screen's dpi scale).
void ApplyUISizeStep(int step, float dpiScale, float& uiScale, QString& iconFolder);

// The per-group halves. Each opens its key; a key that cannot be opened
// gives every value its default (and writes nothing). The savers write every
// value of their group. A float that is no
// finite number counts as missing.
void LoadUISettings(AppContext& app, AppSettings& s);
void SaveUISettings(const AppContext& app, const AppSettings& s);
void LoadLanguageSetting(AppContext& app);
void SaveLanguageSetting(const AppContext& app);
void LoadPanelStyleSettings(AppContext& app, AppSettings& s);
void SavePanelStyleSettings(const AppSettings& s);

// Reads every group in the order of start-up (s.display must hold the
// screen's metrics); sets s.loaded. Returns true.
bool LoadAppSettings(AppContext& app, AppSettings& s);
// Writes the values this run changed, and those the load put in place of a
// missing or out-of-range value while the store still holds what it held at
// load (see storedAtLoad). Nothing unless s.loaded. False with the store's
// reason when a value could not be written (the others are still written).
bool SaveAppSettings(const AppContext& app, const AppSettings& s, QString* reason = nullptr);

// A run started by the office add-in reads no settings: every field takes its
// default (derived fields included; the display metrics and the virtual
// screen stay as measured), the language comes from "LanSel" read without
// writing anything (its default when it is missing), the option word and the
// delimiter mode stay 0. Nothing is written; s.loaded stays false.
void SetAddinModeSettings(AppContext& app, AppSettings& s);

// Every stored value the loaders read or the save writes, as (key, name),
// the "TBP\Color" group included.
std::vector<std::pair<QString, QString>> AppSettingNames();

// The calculation switch for the automatic calculation page's trigger
// ("res_echotype"): 0 a typed "=" evaluates at once, 1 Shift+Enter after the
// "=" does. Copied into AppContext::calcSwitch at start and on the page's OK.
constexpr int CalcSwitchFor(int resEchoType) { return resEchoType != 0 ? 1 : 0; }

}  // namespace toliva
