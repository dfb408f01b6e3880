/*
 * Reads and writes the side panel's page list files as archives, builds and splits their "###"
 * entries, trims a list to distinct entries whose files exist, and steps forward or back through
 * the book tree's pages. LoadUserPageList keeps the file's bytes and state, along with the list
 * read, in a PageListRead. SaveUserPageList needs that record: with this run's list it lets
 * PrepareUserFileSave choose between keeping, rewriting and merging the file. After a write, the
 * record is replaced by what was written, so the next save compares against that.
 */
#include "library/data/PageLists.h"

#include "library/data/BookTree.h"
#include "library/data/ExtensionFiles.h"
#include "library/data/LibraryContext.h"

#include "platform/Archive.h"
#include "platform/SafeFile.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <vector>

namespace toliva {

namespace {

// The entries of a page list file's bytes, at most maxEntries of them; false
// when the bytes are damaged before that (the entries read whole are kept).
bool readPageListBytes(const QByteArray& bytes, int maxEntries, QStringList* list) {
    try {
        Archive ar(bytes);
        const int32_t count = ar.readI32();
        // A negative count is treated as damage, not as an empty list, so the caller hears of it.
        if (count < 0) throw ArchiveException(ArchiveException::BadFormat, "negative count in a page list");
        // A negative maxEntries reads nothing. For example, count 30 with maxEntries 24 reads the
        // first 24 entries and still returns true.
        const int32_t n = std::min(count, int32_t(std::max(maxEntries, 0)));
        // Each string takes at least its one length byte.
        ar.requireItems(n, 1);
        // A string cut short throws partway through. The entries appended before it stay in list,
        // which is how a damaged file's readable part is kept.
        for (int32_t i = 0; i < n; ++i) list->append(ar.readString());
        return true;
    } catch (const ArchiveException&) {
        return false;
    }
}

// The layout readPageListBytes reads: the entry count as int32, then each entry as an archive
// string.
QByteArray pageListBytes(const QStringList& list) {
    QByteArray bytes;
    Archive ar(&bytes, Archive::Store);
    ar.writeI32(int32_t(list.size()));
    for (const QString& entry : list) ar.writeString(entry);
    return bytes;
}

}  // namespace

QStringList LoadPageList(const LibraryContext& context, const QString& path, int maxEntries, bool* partial) {
    if (partial) *partial = false;
    QStringList list;
    QByteArray bytes;
    // A missing path, a folder, or a file over kMaxInputFileBytes or unreadable gives an empty
    // list, with no message and partial left false.
    if (!QFileInfo(path).isFile() || !ReadFileCapped(path, kMaxInputFileBytes, &bytes, nullptr)) return list;
    if (!readPageListBytes(bytes, maxEntries, &list)) {
        ShowLibraryMessage(context, QStringLiteral("failed to open file : ") + path);
        if (partial) *partial = true;
    }
    return list;
}

// read must not be null. The file is read a second time here for its raw bytes, kept in
// read->file.fileBytes for the later save.
QStringList LoadUserPageList(const LibraryContext& context, const QString& path, int maxEntries, PageListRead* read) {
    bool partial = false;
    QStringList list = LoadPageList(context, path, maxEntries, &partial);
    UserFileRead& file = read->file;
    // Reset first, so nothing from an earlier read of another file survives in the record.
    file = UserFileRead{};
    file.loaded = true;
    file.existed = QFileInfo(path).isFile() && ReadFileCapped(path, kMaxInputFileBytes, &file.fileBytes, nullptr);
    // A path that exists but could not be read as a file, such as a folder or one over the size
    // cap, also counts as partial.
    file.partial = partial || (!file.existed && QFileInfo::exists(path));
    read->entries = list;
    return list;
}

bool SaveUserPageList(const QString& path, QStringList& list, PageListRead& read, int maxEntries, QString* reason) {
    UserFileSave step;
    QByteArray now;
    // list != read.entries tells whether this run changed the list. PrepareUserFileSave picks the
    // step and, for a merge, fills now with the file's current bytes.
    if (!PrepareUserFileSave(path, read.file, list != read.entries, &step, &now, reason)) return false;
    if (step == UserFileSave::Keep) return true;
    QStringList theirs;
    // If the file's current bytes do not parse, no merge happens and this run's list is written as
    // it is.
    if (step == UserFileSave::Merge && readPageListBytes(now, maxEntries, &theirs)) {
        const auto same = [](const QString& a, const QString& b) { return a == b; };
        const auto key = [](const QString& entry) { return entry; };
        // A three-way merge of the list as read, this run's list and the file's list, each entry
        // keyed by its whole text.
        const std::vector<QString> merged =
            MergeByKey<QString, QString>({read.entries.begin(), read.entries.end()}, {list.begin(), list.end()},
                                         {theirs.begin(), theirs.end()}, key, same);
        list = QStringList(merged.begin(), merged.end());
        if (list.size() > std::max(maxEntries, 0)) list.resize(std::max(maxEntries, 0));
        NoteMergedFile(path);
    }
    const QByteArray bytes = pageListBytes(list);
    if (!WriteFileSafely(path, bytes, reason)) return false;
    // The record now describes the file just written and the list it holds.
    read = PageListRead{{true, true, false, bytes}, list};
    return true;
}

bool SavePageList(const QString& path, const QStringList& list) {
    return WriteFileSafely(path, pageListBytes(list), nullptr);
}

QString PageListEntry(const QString& file, const QString& title) { return file + QStringLiteral("###") + title; }

QString PageListEntryFile(const QString& entry) {
    const qsizetype mark = entry.indexOf(QLatin1Char('#'));
    return mark < 0 ? entry : entry.left(mark);
}

QString PageListEntryTitle(const QString& entry) {
    const qsizetype mark = entry.indexOf(QLatin1Char('#'));
    // Skips the three characters of "###". For example, "A.abk###T" has its first '#' at 5, so the
    // title starts at 8 and is "T". Without any '#' the title is empty.
    return mark < 0 ? QString() : entry.mid(mark + 3);
}

bool PageFileExists(const LibraryContext& context, const QString& file) {
    if (file.isEmpty()) return false;
    // An extension entry stands for its library in the program folder.
    if (NamesExtensionLibrary(file)) return QFileInfo(ExtensionLibraryFile(file, context.programFolder)).isFile();
    return QFileInfo(LibraryFilePath(context, file)).isFile();
}

QStringList NormalizePageList(const LibraryContext& context, const QStringList& list, int maxEntries) {
    QStringList kept;
    QSet<QString> seen;
    for (const QString& entry : list) {
        // A maxEntries of 0 or less keeps nothing.
        if (kept.size() >= maxEntries) break;
        // seen holds only kept entries, so a duplicate of a kept entry costs no file test, while
        // an entry whose file is missing is tested again each time it occurs.
        if (seen.contains(entry)) continue;
        if (!PageFileExists(context, PageListEntryFile(entry))) continue;
        seen.insert(entry);
        kept.append(entry);
    }
    return kept;
}

void UpdatePageList(QStringList& list, const QString& entry, bool removeOnly) {
    // For example, [B, A, C] with entry A becomes [A, B, C]. The list is not trimmed here.
    list.removeAll(entry);
    if (!removeOnly) list.prepend(entry);
}

bool IsCurrentPageFavourite(const QStringList& favourites, const QString& currentFile, const QString& currentTitle) {
    return favourites.contains(PageListEntry(currentFile, currentTitle));
}

namespace {

// A current page not found in the list counts as index -1, so step 1 gives the first page and step
// -1 gives message 5. With no pages at all, forward gives 0 >= 0, so message 6.
PageStep StepPage(const CKwTBT& root, const CKwTBT* current, int step) {
    std::vector<CKwTBT*> pages;
    root.CollectPages(pages);
    const auto it = std::find(pages.begin(), pages.end(), current);
    const qsizetype at = it == pages.end() ? -1 : qsizetype(it - pages.begin());
    const qsizetype next = at + step;
    if (next < 0) return {nullptr, 5};
    if (next >= qsizetype(pages.size())) return {nullptr, 6};
    return {pages[size_t(next)], 0};
}

}  // namespace

PageStep FindNextPage(const CKwTBT& root, const CKwTBT* current) { return StepPage(root, current, 1); }

PageStep FindPreviousPage(const CKwTBT& root, const CKwTBT* current) { return StepPage(root, current, -1); }

}  // namespace toliva
