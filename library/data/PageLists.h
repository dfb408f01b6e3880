// The side panel's lists of pages without its window: the page history
// ("KwPLData.dat") and the favourites ("KwFLData.dat") in the per-user folder,
// the moves to the next and previous page, and the compaction of every book
// page.
//
// Page list file: int32 count, then that many archive strings. Each entry is
// a page's relative file, "###", then its title path, for example
// "KwBooks\BP\B0025.abk###Algebra / Powers".
#pragma once

#include "platform/UserFiles.h"

#include <QString>
#include <QStringList>

namespace toliva {

class CKwENHList;
class CKwTBT;
struct LibraryContext;

// The file names of the two lists in the per-user folder.
inline const QString kHistoryFileName = QStringLiteral("KwPLData.dat");
inline const QString kFavouritesFileName = QStringLiteral("KwFLData.dat");

// Reads a page list file (native path): at most maxEntries strings. A file
// that cannot be opened gives an empty list; a read error shows "failed to
// open file : " + path and keeps the entries read whole. partial (may be
// null) says whether the file was damaged.
QStringList LoadPageList(const LibraryContext& context, const QString& path, int maxEntries, bool* partial = nullptr);
// Writes a page list file (native path) through a temporary file and a
// rename; false when it cannot be written (the old file stays).
bool SavePageList(const QString& path, const QStringList& list);

// The user's list file as the side panel read it at start, and the list.
struct PageListRead {
    UserFileRead file;
    QStringList entries;
};
// LoadPageList that remembers what it read for SaveUserPageList.
QStringList LoadUserPageList(const LibraryContext& context, const QString& path, int maxEntries, PageListRead* read);
// The list at the end of a run: written only when it changed since it was
// read (or there was no file). A file read only in part, or there but
// unreadable, is kept unless the list changed; then it is first copied to
// path + ".bak". A file another copy of the program wrote meanwhile is merged
// entry by entry (this copy's order first, at most maxEntries) and noted
// (NoteMergedFile). False with the reason when it could not be written.
bool SaveUserPageList(const QString& path, QStringList& list, PageListRead& read, int maxEntries, QString* reason);

// file + "###" + title.
QString PageListEntry(const QString& file, const QString& title);
// The file part of an entry: the text before its first '#'.
QString PageListEntryFile(const QString& entry);
// The title part: the text after the "###" that follows the file.
QString PageListEntryTitle(const QString& entry);

// Whether a page's relative file names an existing file (not a folder), looked
// up as the page loader does (LibraryFilePath); an extension entry
// ("Lotra.dll") names its library in the program folder
// (ExtensionLibraryFile). False for an empty name.
bool PageFileExists(const LibraryContext& context, const QString& file);
// Keeps the entries whose file is not empty and exists, each once, at most
// maxEntries of them, in order.
QStringList NormalizePageList(const LibraryContext& context, const QStringList& list, int maxEntries);
// Removes every entry equal to entry (order kept) and, unless removeOnly,
// puts it first.
void UpdatePageList(QStringList& list, const QString& entry, bool removeOnly);
// Whether the current page's entry (its relative file and title path) is
// among the favourites (exact comparison).
bool IsCurrentPageFavourite(const QStringList& favourites, const QString& currentFile, const QString& currentTitle);

// The page after (forward) or before the current page among all pages of the
// root (CKwTBT::CollectPages); the caller passes the book list's selection
// when there is no current page. message is 0 when a page was found; 6 past the
// last page, 5 before the first ("gMSG_1"); with no current page (or one no
// longer in the tree) the search starts from nothing: the first page forward,
// message 5 backward.
struct PageStep {
    CKwTBT* node = nullptr;
    int message = 0;
};
PageStep FindNextPage(const CKwTBT& root, const CKwTBT* current);
PageStep FindPreviousPage(const CKwTBT& root, const CKwTBT* current);

// Compaction of every book page, the window-free steps in order: the shown
// page (when given) is saved when changed, FIRST; when the root holds pages,
// the context's picture-keeping flag is turned off; each book page (extension
// pages skipped) is rewritten without its equation pictures, except a page
// whose file loads only in part, which is left as it is; then the notes and
// the tiles (when given) are saved to the per-user "KwMEMO.dat" and
// "KwTiles.dat".
struct CompactResult {
    int compacted = 0;  // pages rewritten
    int skipped = 0;    // pages left alone: missing, damaged or not writable
};
CompactResult CompactAllPages(LibraryContext& context, const CKwTBT& root, CKwENHList* shownPage, CKwENHList* notes,
                              CKwENHList* tiles);

}  // namespace toliva
