// What the application object offers to the libraries: the option word, the
// LaTeX delimiter mode, the language selection, the folders it created at
// start-up and the drawing lock. One instance per process.
#pragma once

#include <QString>

#include <cstdint>
#include <mutex>
#include <vector>

namespace toliva {

// Bits of the option word ("dw1" under AppSettings).
enum AppOption : uint32_t {
    OptLibraryPanel = 0x1,
    OptSingleClickTiles = 0x40,    // a single click on a tile inserts it
    OptHalfHeightBaseline = 0x80,  // multi-line pictures: baseline at half the height
    OptDottedSeparators = 0x100,
    OptShowSpaceMarks = 0x200,
    OptFileIntoNotes = 0x400,  // every stored equation is also filed into the notes
    OptTeXTyping = 0x800,
    OptAutoBrackets = 0x1000,
    OptAutoCalc = 0x2000,
    OptFillResultBox = 0x4000,
    OptNoResultFillInMetafile = 0x8000,
    OptPromptForSheet = 0x10000,
    OptPromptForSource = 0x20000,
    OptDocFontSizeAfterImport = 0x40000,
    OptExtraUpright1 = 0x80000,
    OptKeepDelimiterLineFeeds = 0x100000,
    OptNativeUsLayout = 0x200000,
    OptExtraUpright2 = 0x400000,
    OptNoAltTap = 0x800000,
};

// What start-up found for the user to read: the program shows each note's
// text (StartupNoteText) through its message sink, once.
struct StartupNote {
    enum Kind {
        RegistryDamaged,    // the settings database was damaged; argument: where it was moved
        RegistryUnusable,   // the settings database cannot be opened; argument: the reason
        UserFilesUnusable,  // the per-user folder cannot be written (nor, often, the settings
                            // database): nothing is kept; argument: the folder
    };
    Kind kind = RegistryDamaged;
    QString argument;
};

// The note's text in the application's language, with '|' turned into line
// breaks and the argument appended.
// languageCode ("en", "cn") names the language; empty: the application's.
QString StartupNoteText(const StartupNote& note, const QString& languageCode = QString());

struct AppContext {
    static constexpr uint32_t kDefaultOptions = 0x7F9F5;

    uint32_t options = kDefaultOptions;  // "dw1"
    int texDelimCode = 0;                // "TeXDelimCode": 0 $$, 1 $, 2 \[, 3 \(, 4 none
    int captureFormat = 1;               // "CaptureFormat": 1 the picture copy is a bitmap, else a metafile
    float eeScale = 4.0f;                // editor scale, 0.2 to 20
    int lanSel = 1;                      // "LanSel": 2 Chinese, else English
    float uiScale = 1.0f;
    uint32_t resultBackColour = 0xFFFFFF;  // "res_clr_bk_RGB", COLORREF; drawn opaque
    // The calculation switch: 0 a typed "=" evaluates the caret's line at
    // once, 1 Shift+Enter after "=" does.
    int calcSwitch = 0;

    QString userFolder;              // per-user data folder, trailing '/'
    bool userFolderWritable = true;  // it is a folder this user may write in
    QString tempFolder;              // its "Temp" subfolder, trailing '/'

    // Held around every rendering into a cached off-screen bitmap.
    std::recursive_mutex drawingLock;

    bool option(uint32_t bit) const { return (options & bit) != 0; }
    // The attribute that language files are read with.
    QString languageCode() const { return lanSel == 2 ? QStringLiteral("cn") : QStringLiteral("en"); }

    // Creates the per-user folders ("Toliva", its "Temp", "UserBooks" and
    // "UserBooks/BP") and records them, and whether the first can be written
    // in; safe to call again.
    void createUserFolders();
    // Reads "dw1", "TeXDelimCode" (AppSettings) and "LanSel" (Language, see
    // ReadLanguageSelection; a missing one keeps lanSel) from the registry. The first call, which opens it, records a start-up note
    // when the database was damaged (moved aside, a fresh one started) or
    // cannot be opened; when the per-user folder cannot be written, one note
    // says that settings and lists cannot be kept (in place of the note of a
    // database that cannot be opened), and later failed saves into the folder
    // are not told again (SetUnkeptFolder).
    void loadOptions();
    // The start-up notes not shown yet; the list is left empty.
    std::vector<StartupNote> takeStartupNotes();

    std::vector<StartupNote> startupNotes;
    bool registryChecked = false;  // the registry's open has been looked at
};

// "LanSel" text to the language number, as _wtoi reads it (TextToInt): 0 for
// text that is not a number; "02" is 2.
int ParseLanguageSelection(const QString& text);
// The language number stored as the text "LanSel" under "Software\Toliva\Language";
// def when the key or the value is missing or the value is no text. Only
// reads: a missing key is not created.
int ReadLanguageSelection(int def);

// The name of the user's locale for messages: LC_ALL, else LC_MESSAGES,
// else LANG (for example "zh_CN.UTF-8"); empty when none is set.
QString UserLocaleName();
// The language number for a store that names none: 2 for a Chinese locale
// ("zh", "zh_CN.UTF-8", "zh_TW"), 1 for any other.
int LanguageSelectionForLocale(const QString& localeName);
// What the installer leaves under "Software\Toliva\Language" on a new
// user's store: a missing "LanSel" is taken from the locale and stored; a
// missing "LanNum" lists the two languages ("LanNum" "2", "Lan1" "English",
// "Lan2" "中文"). Values already present, of whatever type, stay.
void InstallLanguageDefaults(const QString& localeName);
// The language number a start speaks before its settings are read: "LanSel"
// of the store (2 when missing); without a store (it cannot be opened), the
// locale's, the choice a new user's store is given.
int StartupLanguageSelection(const QString& localeName);

// The process's application context.
AppContext& app();

}  // namespace toliva
