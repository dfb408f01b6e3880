/*
 * Reads the application's settings from the registry store into the process's single AppContext,
 * creates the per-user folders, and chooses a start-up language from the store or, failing that,
 * the locale. It also turns the registry's open result and the user folder's writability into
 * start-up notes, whose text comes from the language table with a built-in English fallback.
 * createUserFolders must run before loadOptions: with userFolder still empty, the folder is never
 * judged unkept. loadOptions rereads the values on every call but records notes only on the first.
 */
#include "AppContext.h"

#include "Folders.h"
#include "LangTable.h"
#include "RegKey.h"
#include "UserFiles.h"
#include "Utilities.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace toliva {
namespace {

// Returns def when the subkey cannot be opened; otherwise the result is what ReadRegDword leaves,
// with def passed as its default.
int readDword(const QString& subkey, const QString& name, int def) {
    RegKey key;
    int value = def;
    if (OpenRegKey(subkey, key)) ReadRegDword(key, name, value, def);
    return value;
}

// The start-up note of the registry's open, if it calls for one.
std::optional<StartupNote> registryNote(const RegistryOpenResult& opened) {
    // Opened needs no note and Recovered carries the path the damaged file was moved to; Failed,
    // and any other status, falls through to the unusable note with the reason.
    switch (opened.status) {
    case RegistryOpenResult::Opened: return std::nullopt;
    case RegistryOpenResult::Recovered: return StartupNote{StartupNote::RegistryDamaged, opened.movedTo};
    case RegistryOpenResult::Failed: break;
    }
    return StartupNote{StartupNote::RegistryUnusable, opened.reason};
}

}  // namespace

QString StartupNoteText(const StartupNote& note, const QString& languageCode) {
    struct Source {
        int item;
        const char* fallback;
    };
    // item is the entry number under "gMSG_1" in the language file; fallback is used when that
    // entry loads empty.
    static const Source kDamaged{4,
                                 "The settings database was damaged and has been put aside; your settings are "
                                 "back to their defaults.|The damaged file was kept as:|"};
    static const Source kUnusable{5, "The settings database cannot be opened, so settings will not be saved.|"};
    static const Source kUnkept{15,
                                "Settings and lists cannot be kept: the folder they are kept in cannot be written.|"};
    // Any kind other than the two registry kinds, that is UserFilesUnusable, takes the
    // unkept-folder text.
    const Source& source = note.kind == StartupNote::RegistryDamaged    ? kDamaged
                           : note.kind == StartupNote::RegistryUnusable ? kUnusable
                                                                        : kUnkept;
    LangTable table(languageCode.isEmpty() ? app().languageCode() : languageCode, QStringLiteral("LANG_07.xml"));
    QString text = LoadLangString(table, QStringLiteral("gMSG_1"), source.item);
    if (text.isEmpty()) text = QString::fromUtf8(source.fallback);
    // Each '|' becomes a line break, so the damaged text ends in "kept as:\n" and the appended
    // argument, the moved path, stands on its own line.
    text.replace(QLatin1Char('|'), QLatin1Char('\n'));
    return text + note.argument;
}

int ParseLanguageSelection(const QString& text) { return TextToInt(text); }

int ReadLanguageSelection(int def) {
    const QString& subkey = kLanguageKey;
    if (!RegistryStore::instance().keyExists(subkey)) return def;
    RegKey key;
    QString text;
    if (!OpenRegKey(subkey, key) || !ReadRegString(key, QStringLiteral("LanSel"), text, QString())) return def;
    return ParseLanguageSelection(text);
}

QString UserLocaleName() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty()) return value;
    }
    return {};
}

int LanguageSelectionForLocale(const QString& localeName) {
    // "language[_territory][.codeset][@modifier]"
    QString language = localeName;
    // Cuts at the first '_', '.' and '@' in turn: "zh_CN.UTF-8" becomes "zh" and gives 2;
    // "zh.UTF-8" becomes "zh" at the '.' step; an empty name gives 1.
    for (QChar end : {QLatin1Char('_'), QLatin1Char('.'), QLatin1Char('@')}) language = language.section(end, 0, 0);
    return language.compare(QLatin1String("zh"), Qt::CaseInsensitive) == 0 ? 2 : 1;
}

void InstallLanguageDefaults(const QString& localeName) {
    RegKey key;
    if (!OpenRegKey(kLanguageKey, key)) return;
    RegistryStore& store = RegistryStore::instance();
    // Only values the store lacks are written, so a user's existing choice or language list is
    // never overwritten.
    if (!store.query(kLanguageKey, QStringLiteral("LanSel")))
        WriteRegString(key, QStringLiteral("LanSel"), QString::number(LanguageSelectionForLocale(localeName)));
    if (!store.query(kLanguageKey, QStringLiteral("LanNum"))) {
        WriteRegString(key, QStringLiteral("LanNum"), QStringLiteral("2"));
        WriteRegString(key, QStringLiteral("Lan1"), QStringLiteral("English"));
        WriteRegString(key, QStringLiteral("Lan2"), QStringLiteral("中文"));
    }
}

int StartupLanguageSelection(const QString& localeName) {
    // Without an open store nothing can be read, so the locale decides; an open store missing
    // "LanSel" gives 2.
    if (!RegistryStore::instance().isOpen()) return LanguageSelectionForLocale(localeName);
    return ReadLanguageSelection(2);
}

AppContext& app() {
    static AppContext context;
    return context;
}

void AppContext::createUserFolders() {
    const QString base = userDataBase() + QStringLiteral("/Toliva/");
    ensureFolder(base);
    ensureFolder(base + QStringLiteral("Temp"));
    ensureFolder(base + QStringLiteral("UserBooks"));
    ensureFolder(base + QStringLiteral("UserBooks/BP"));
    userFolder = base;
    tempFolder = base + QStringLiteral("Temp/");
    const QFileInfo folder(base);
    // ensureFolder's results are not checked; writability is judged from the folder as it now
    // exists.
    userFolderWritable = folder.isDir() && folder.isWritable();
}

void AppContext::loadOptions() {
    const QString& settings = kAppSettingsKey;
    options = uint32_t(readDword(settings, QStringLiteral("dw1"), int(kDefaultOptions)));
    texDelimCode = readDword(settings, QStringLiteral("TeXDelimCode"), 0);
    // The current lanSel is passed as the default, so a missing value keeps it.
    lanSel = ReadLanguageSelection(lanSel);
    // Everything below runs once per process, so each note is recorded a single time.
    if (registryChecked) return;
    registryChecked = true;
    std::optional<StartupNote> note = registryNote(RegistryStore::instance().openResult());
    const bool unkept = !userFolder.isEmpty() && !userFolderWritable;
    // An empty path clears any unkept folder recorded earlier.
    SetUnkeptFolder(unkept ? userFolder : QString());
    if (unkept) {
        // One word for both: the database usually lies beside the folder.
        if (note && note->kind == StartupNote::RegistryUnusable) note.reset();
        // A damaged-database note still goes first, ahead of the folder note.
        if (note) startupNotes.push_back(std::move(*note));
        note = StartupNote{StartupNote::UserFilesUnusable, QDir::toNativeSeparators(userFolder)};
    }
    if (note) startupNotes.push_back(std::move(*note));
}

std::vector<StartupNote> AppContext::takeStartupNotes() {
    std::vector<StartupNote> taken;
    taken.swap(startupNotes);
    return taken;
}

}  // namespace toliva
