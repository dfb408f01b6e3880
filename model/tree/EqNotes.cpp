/*
 * Keeps a list of load notes without duplicates, maps each kind to where its text comes from,
 * builds the text to show, and lets once-per-run kinds pass a single time.
 */
#include "model/tree/EqNotes.h"

#include "platform/AppContext.h"
#include "platform/LangTable.h"

#include <algorithm>

namespace toliva {

void EqNotes::add(EqNoteKind kind, const QString& argument) {
    EqNote note{kind, argument};
    // Equality compares kind and argument, so two damaged-file notes with different paths are both
    // kept.
    if (std::find(items.begin(), items.end(), note) == items.end()) items.push_back(std::move(note));
}

void EqNotes::add(const EqNotes& other) {
    for (const EqNote& n : other.items) add(n.kind, n.argument);
}

bool EqNotes::contains(EqNoteKind kind) const {
    return std::any_of(items.begin(), items.end(), [kind](const EqNote& n) { return n.kind == kind; });
}

EqNotes EqNotes::take() {
    EqNotes taken;
    // Swapping moves the notes out and leaves this list empty.
    taken.items.swap(items);
    return taken;
}

// The records are built once. DamagedDefaults and DamagedFile share the same text and differ only
// in whether they are shown once per run.
const EqNoteText& NoteTextSource(EqNoteKind kind) {
    static const EqNoteText kMissingFonts{
        "LANG_07.xml", "gMSG_1", 2, "The equation fonts could not be loaded.|Times New Roman is used instead.",
        true,          true};
    static const EqNoteText kNewerVersion{"LANG_07.xml", "gMSG_1", 3, "This equation was made by a newer version.",
                                          true,          false};
    static const EqNoteText kDamagedDefaults{"LANG_07.xml", "gMSG_1", 6, "failed to open file : ", false, true};
    static const EqNoteText kDamagedFile{"LANG_07.xml", "gMSG_1", 6, "failed to open file : ", false, false};
    static const EqNoteText kFormulaCut{
        "LANG_08.xml", "gMSG_1", 1, "The formula is too long: only its first part was read.", true, false};
    switch (kind) {
    case EqNoteKind::MissingFonts: return kMissingFonts;
    case EqNoteKind::NewerVersion: return kNewerVersion;
    case EqNoteKind::DamagedDefaults: return kDamagedDefaults;
    case EqNoteKind::DamagedFile: return kDamagedFile;
    case EqNoteKind::FormulaCut: return kFormulaCut;
    }
    // Reached only for a value outside the enumerators.
    return kDamagedFile;
}

QString NoteText(const EqNote& note) { return NoteText(note, app().languageCode()); }

QString NoteText(const EqNote& note, const QString& languageCode) {
    const EqNoteText& source = NoteTextSource(note.kind);
    QString text;
    if (source.langFile) {
        LangTable table(languageCode, QLatin1String(source.langFile));
        text = LoadLangString(table, QLatin1String(source.group), source.item);
    }
    // An empty loaded string counts as missing and falls back to the fixed text.
    if (text.isEmpty()) text = QString::fromUtf8(source.fallback);
    // The line-break replacement applies to both the loaded and the fallback text.
    text.replace(QLatin1Char('|'), QLatin1Char('\n'));
    return text + note.argument;
}

bool EqNoteRun::admit(const EqNote& note) {
    // Kinds that are not once-per-run are never recorded and always pass.
    if (!NoteTextSource(note.kind).oncePerRun) return true;
    if (std::find(m_shownOnce.begin(), m_shownOnce.end(), note.kind) != m_shownOnce.end()) return false;
    m_shownOnce.push_back(note.kind);
    return true;
}

}  // namespace toliva
