/*
 * Decides what happens to each user list file when it is saved. PrepareUserFileSave picks Keep,
 * Write or Merge from what was read at start and what the file holds now, and for a file read only
 * in part it calls KeepBackupCopy first. Backups, merges and left-out items are noted in
 * process-wide lists that share one mutex, and each Take function hands its list over and empties
 * it, so every note is reported once. Message texts come from LANG_07.xml, fall back to the
 * English given, and have '|' turned into a line break.
 */
#include "platform/UserFiles.h"

#include "platform/AppContext.h"
#include "platform/LangTable.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <utility>

namespace toliva {
namespace {

// One mutex guards all four lists and g_unkeptFolder, so a Take call on one thread never sees a
// list half-written by another.
QMutex g_mergedMutex;
QStringList g_merged;
QStringList g_kept;
QStringList g_keptElsewhere;
QStringList g_notKept;

// Duplicates are checked on the native-separator form that is stored, so a path noted twice is
// listed once.
void noteOnce(QStringList& list, const QString& path) {
    QMutexLocker lock(&g_mergedMutex);
    const QString native = QDir::toNativeSeparators(path);
    if (!list.contains(native)) list << native;
}
QString g_unkeptFolder;  // under g_mergedMutex

// Item of gMSG_1 in the current language's LANG_07.xml; an empty or missing text falls back to the
// English given.
QString language07(int item, const char* english) {
    LangTable table(app().languageCode(), QStringLiteral("LANG_07.xml"));
    QString text = LoadLangString(table, QStringLiteral("gMSG_1"), item);
    if (text.isEmpty()) text = QString::fromUtf8(english);
    text.replace(QLatin1Char('|'), QLatin1Char('\n'));
    return text;
}

// As language07 but from gLIST_1, and %MB becomes the read limit in whole mebibytes
// (kMaxInputFileBytes >> 20), so a limit of 1 << 26 bytes shows as 64.
QString listText(int item, const char* english) {
    LangTable table(app().languageCode(), QStringLiteral("LANG_07.xml"));
    QString text = LoadLangString(table, QStringLiteral("gLIST_1"), item);
    if (text.isEmpty()) text = QString::fromUtf8(english);
    text.replace(QLatin1Char('|'), QLatin1Char('\n'));
    return text.replace(QStringLiteral("%MB"), QString::number(kMaxInputFileBytes >> 20));
}

// A kept copy already there holds exactly these bytes.
bool holdsBytes(const QString& path, const QByteArray& bytes) {
    // Comparing sizes first avoids reading a backup whose length already differs; a backup over
    // the read limit fails ReadFileCapped and counts as different.
    if (QFileInfo(path).size() != bytes.size()) return false;
    QByteArray there;
    return ReadFileCapped(path, kMaxInputFileBytes, &there, nullptr) && there == bytes;
}

// Kept copies a file may have before no name is left to it.
constexpr int kMaxBackups = 999;

}  // namespace

// BackupName("a.txt", 1) is "a.txt.bak" and BackupName("a.txt", 3) is "a.txt.3.bak"; 0 or a
// negative n also gives the first name.
QString BackupName(const QString& path, int n) {
    if (n <= 1) return path + QStringLiteral(".bak");
    return path + QLatin1Char('.') + QString::number(n) + QStringLiteral(".bak");
}

QString SaveFailureText(const QString& path, const QString& reason) {
    QString text = language07(7, "failed to save file : ") + QDir::toNativeSeparators(path);
    if (!reason.isEmpty()) text += QLatin1Char('\n') + reason;
    return text;
}

void SetUnkeptFolder(const QString& folder) {
    QMutexLocker lock(&g_mergedMutex);
    // Stored cleaned and with a trailing '/', so the prefix test in TellSaveFailure matches whole
    // folder names only: "/x/lists/" does not prefix "/x/lists2/a".
    g_unkeptFolder = folder.isEmpty() ? QString() : QDir::cleanPath(folder) + QLatin1Char('/');
}

bool TellSaveFailure(const QString& path) {
    QMutexLocker lock(&g_mergedMutex);
    // With no folder set, every failure is told.
    return g_unkeptFolder.isEmpty() || !QDir::cleanPath(path).startsWith(g_unkeptFolder);
}

bool KeepBackupCopy(const QString& path, QString* reason) {
    QByteArray bytes;
    QString readFailure;
    // Readable whole: a copy is written and the original stays in place for the save to replace.
    if (ReadFileCapped(path, kMaxInputFileBytes, &bytes, &readFailure)) {
        for (int n = 1; n <= kMaxBackups; ++n) {
            const QString backup = BackupName(path, n);
            // A dangling symlink counts as a taken name, so no copy is ever written through it.
            if (QFileInfo::exists(backup) || QFileInfo(backup).isSymLink()) {
                // A name held by different bytes is skipped, never overwritten.
                if (!holdsBytes(backup, bytes)) continue;
            } else if (!WriteFileSafely(backup, bytes, reason)) {
                return false;
            }
            NoteKeptCopy(backup);
            return true;
        }
        // All 999 names are held by other contents; the reason names the last one tried.
        if (reason) *reason = QDir::toNativeSeparators(BackupName(path, kMaxBackups));
        return false;
    }
    // Too large to read whole (or unreadable past its start): the file
    // itself is set aside, for a copy would have to read it.
    if (!QFileInfo(path).isFile()) {
        if (reason) *reason = readFailure;
        return false;
    }
    QFile file(path);
    for (int n = 1; n <= kMaxBackups; ++n) {
        const QString backup = BackupName(path, n);
        // Names already taken are passed over before a rename is tried.
        if (QFileInfo::exists(backup) || QFileInfo(backup).isSymLink()) continue;
        // A rename does not go over a file of that name.
        if (!file.rename(backup)) {
            // The name was taken between the check and the rename: the next one is tried.
            if (QFileInfo::exists(backup)) continue;
            if (reason) *reason = readFailure + QLatin1Char('\n') + file.errorString();
            return false;
        }
        NoteKeptCopy(backup);
        return true;
    }
    if (reason) *reason = readFailure;
    return false;
}

bool PrepareUserFileSave(const QString& path, const UserFileRead& read, bool changed, UserFileSave* step,
                         QByteArray* now, QString* reason) {
    *step = UserFileSave::Write;
    // Not read at start, so there is nothing to protect and the list is written as asked.
    if (!read.loaded) return true;
    // Nothing changed: what is there stays, be it another copy's list or a
    // file read only in part.
    if (!changed && (read.existed || read.partial)) {
        *step = UserFileSave::Keep;
        return true;
    }
    if (read.partial) {
        // The file is gone by now: nothing needs keeping and the step stays Write.
        if (!QFileInfo::exists(path)) return true;
        if (!KeepBackupCopy(path, reason)) return false;
        // Another copy of the program wrote the file since this one read
        // it: its list is merged too (the file is kept all the same, for
        // what cannot be merged).
        if (ReadFileCapped(path, kMaxInputFileBytes, now, nullptr) && (!read.existed || *now != read.fileBytes))
            *step = UserFileSave::Merge;
        return true;
    }
    // Read whole at start: merge when a file now exists that was absent then, or when its bytes
    // differ; a file that is unreadable or too large now leaves Write.
    if (ReadFileCapped(path, kMaxInputFileBytes, now, nullptr) && (!read.existed || *now != read.fileBytes))
        *step = UserFileSave::Merge;
    return true;
}

void NoteMergedFile(const QString& path) { noteOnce(g_merged, path); }

QStringList TakeMergedFiles() {
    QMutexLocker lock(&g_mergedMutex);
    // The list is returned and left empty under the lock, so a path noted after this call shows up
    // in the next take.
    return std::exchange(g_merged, {});
}

void NoteKeptCopy(const QString& backupPath) { noteOnce(g_kept, backupPath); }

QStringList TakeKeptCopies() {
    QMutexLocker lock(&g_mergedMutex);
    return std::exchange(g_kept, {});
}

QString KeptCopiesText(const QStringList& copies) {
    return language07(14,
                      "These files could not be read whole and were kept under another name before they were "
                      "replaced:|") +
           copies.join(QLatin1Char('\n'));
}

QString TooLargeToReadText(const QString& path) {
    return listText(1,
                    "This file is larger than Toliva reads (at most %MB MB), so its list shows empty:|%1|"
                    "The file is left as it is. When the list is saved, the file is first kept under another name.")
        .arg(QDir::toNativeSeparators(path));
}

void NoteItemsKeptElsewhere(const QString& keptPath) { noteOnce(g_keptElsewhere, keptPath); }

// Descriptions are appended as given, without the duplicate check that paths get.
void NoteItemNotKept(const QString& description) {
    QMutexLocker lock(&g_mergedMutex);
    g_notKept << description;
}

LeftOutItems TakeLeftOutItems() {
    QMutexLocker lock(&g_mergedMutex);
    LeftOutItems items;
    items.keptIn = std::exchange(g_keptElsewhere, {});
    items.notKept = std::exchange(g_notKept, {});
    return items;
}

QString LeftOutText(const LeftOutItems& items) {
    QStringList parts;
    if (!items.keptIn.isEmpty())
        parts << listText(2,
                          "Some formulas did not fit into their list file, which may not grow larger than Toliva "
                          "reads (%MB MB). They were saved in these files, which the library panel can import:|") +
                     items.keptIn.join(QLatin1Char('\n'));
    if (!items.notKept.isEmpty())
        parts << listText(3, "These formulas could not be saved: each alone is larger than Toliva reads (%MB MB):|") +
                     items.notKept.join(QLatin1Char('\n'));
    // Only the non-empty sections are joined, so with both lists empty the text is empty.
    return parts.join(QStringLiteral("\n\n"));
}

QString MergedFilesText(const QStringList& files) {
    return language07(11,
                      "Another copy of Toliva changed these files while this one ran; its changes were kept "
                      "together with this copy's:|") +
           files.join(QLatin1Char('\n'));
}

}  // namespace toliva
