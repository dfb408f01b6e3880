// What the user's own files (lists, tables, word lists) share when they are
// saved: the text that says a save failed, a ".bak" of a file read only in
// part, the note that another copy of the program changed a file while this
// one ran and the two were merged, and the merge of two versions of a list.
//
// Several copies of the program may run on one home. Each reads a list file
// at start and writes it when it ends; a copy that finds the file changed
// since it read it reads the other copy's version back and merges: what the
// other copy added, changed or removed is taken where this copy left the
// item as it read it (MergeByKey).
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace toliva {

// "failed to save file : " + the path (in the application's language), then
// the reason on a line of its own when there is one.
QString SaveFailureText(const QString& path, const QString& reason);

// The folder the user was told at start cannot keep their settings and lists
// (StartupNote::UserFilesUnusable); empty for none. Saves into it fail
// without a word more: TellSaveFailure is false for them.
void SetUnkeptFolder(const QString& folder);
// Whether a failed save of the file at path is to be told: not when the file
// lies in the folder the user was told cannot keep files.
bool TellSaveFailure(const QString& path);

// Copies the file to path + ".bak"; a file that cannot be read whole (one
// larger than the read limit) is renamed to it instead. A ".bak" already
// there is never replaced: one with the same bytes serves as the copy, else
// the copy takes the first free name path + ".2.bak", ".3.bak" and so on.
// The copy is noted (NoteKeptCopy). False with the reason when the copy
// could not be made (the file is then not to be replaced).
bool KeepBackupCopy(const QString& path, QString* reason);
// The name of the n-th kept copy of path (n from 1): path + ".bak", then
// path + ".n.bak".
QString BackupName(const QString& path, int n);

// A list file as this copy read it at start.
struct UserFileRead {
    bool loaded = false;   // read at start (else the save writes as asked)
    bool existed = false;  // the file was read (whole or in part)
    bool partial = false;  // read in part, or there but unreadable
    QByteArray fileBytes;  // the file's bytes as read
};

// What the save at the end of a run does with the file.
enum class UserFileSave {
    Keep,   // nothing changed since it was read: the file stays as it is
    Write,  // write the list
    Merge,  // another copy wrote the file since: merge its version, then write
};
// Decides for the file at path, given what was read and whether the list
// changed since. A file read only in part (or unreadable) that is to be
// replaced is first kept (KeepBackupCopy); false with the reason when that
// fails (the file is then not to be replaced); when another copy wrote a
// readable file there since, it is merged as well. For Merge, *now holds
// the file's bytes as they are now.
bool PrepareUserFileSave(const QString& path, const UserFileRead& read, bool changed, UserFileSave* step,
                         QByteArray* now, QString* reason);

// Notes a file that was merged with another copy's version. The program
// takes the notes when it ends and says so once (MergedFilesText).
void NoteMergedFile(const QString& path);
QStringList TakeMergedFiles();
// The message naming the merged files, in the application's language.
QString MergedFilesText(const QStringList& files);
// Notes a copy KeepBackupCopy made; the program says at its end where the
// copies are (KeptCopiesText).
void NoteKeptCopy(const QString& backupPath);
QStringList TakeKeptCopies();
QString KeptCopiesText(const QStringList& copies);

// The message shown at start for a user's list file larger than the program
// reads: the file is left as it is, and kept under another name when the
// list is saved.
QString TooLargeToReadText(const QString& path);
// Items a list file could not take when it was saved (it would have grown
// larger than the program reads): the file they were saved in instead, or,
// for an item too large to be read back on its own, a line naming it.
// The program takes the notes when it ends and says so (LeftOutText).
void NoteItemsKeptElsewhere(const QString& keptPath);
void NoteItemNotKept(const QString& description);
struct LeftOutItems {
    QStringList keptIn;
    QStringList notKept;
    bool isEmpty() const { return keptIn.isEmpty() && notKept.isEmpty(); }
};
LeftOutItems TakeLeftOutItems();
QString LeftOutText(const LeftOutItems& items);

// The three-way merge of a list whose items are told apart by a key: base is
// the list as this copy read it, ours as this copy holds it now, theirs as
// the file holds it now. The result is ours, in its order, with the items
// theirs added (not in base, nor in ours) appended in their order; an item of
// base that ours left unchanged takes theirs' version, or goes when theirs
// removed it.
template <class T, class Key>
std::vector<T> MergeByKey(const std::vector<T>& base, const std::vector<T>& ours, const std::vector<T>& theirs,
                          const std::function<Key(const T&)>& keyOf,
                          const std::function<bool(const T&, const T&)>& same) {
    QHash<Key, const T*> baseByKey, theirsByKey, oursByKey;
    for (const T& item : base) baseByKey.insert(keyOf(item), &item);
    for (const T& item : theirs) theirsByKey.insert(keyOf(item), &item);
    for (const T& item : ours) oursByKey.insert(keyOf(item), &item);
    std::vector<T> result;
    result.reserve(ours.size() + theirs.size());
    for (const T& item : ours) {
        const Key key = keyOf(item);
        const T* read = baseByKey.value(key, nullptr);
        if (!read || !same(*read, item)) {
            result.push_back(item);  // this copy's own change wins
            continue;
        }
        if (const T* other = theirsByKey.value(key, nullptr)) result.push_back(same(*other, item) ? item : *other);
        // else: the other copy removed an item this copy left alone
    }
    for (const T& item : theirs) {
        const Key key = keyOf(item);
        if (!baseByKey.contains(key) && !oursByKey.contains(key)) result.push_back(item);
    }
    return result;
}

}  // namespace toliva
