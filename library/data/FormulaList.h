// A formula list and its file: the notes ("KwMEMO.dat"), the tiles
// ("KwTiles.dat"), a book page ("B%04d.abk") and the tile sheet's ".til" and
// ".mem" exports all have this form:
//   int32 colour, four strings (page title, second heading, lock text,
//   closing text), int32 count N, N item records (StoredFormula.h).
// No magic number, no version.
#pragma once

#include "library/data/LibraryContext.h"
#include "library/data/StoredFormula.h"
#include "platform/SafeFile.h"

#include <QDeadlineTimer>
#include <QHashFunctions>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace toliva {

class EqModel;
struct LibraryContext;

enum FormulaListKind : uint8_t {
    kNotesList = 0,
    kTilesList = 1,
    kBookPageList = 2,
};

// Asks the user for one line of text: the dialog's title, its prompt and the
// text it starts with; nothing when cancelled.
using AskLineFunction =
    std::function<std::optional<QString>(const QString& title, const QString& prompt, const QString& initial)>;

class CKwENHList {
public:
    // An empty list of the kind, coloured with the context's list colour.
    CKwENHList(const LibraryContext& context, uint8_t kind);
    explicit CKwENHList(uint8_t kind = kNotesList, uint32_t colour = 0xFFFFFF);
    virtual ~CKwENHList();
    CKwENHList(const CKwENHList&) = delete;
    CKwENHList& operator=(const CKwENHList&) = delete;

    int current = -1;
    std::vector<std::unique_ptr<CKwENH_EEL>> items;
    uint8_t kind = kNotesList;
    // Saving a read-only list writes nothing and succeeds.
    bool readOnly = false;
    uint32_t colour = 0xFFFFFF;
    bool changed = false;
    // 0 page title, 1 second heading, 2 lock text, 3 closing text.
    QString headers[4];
    // The file the list was last loaded from (a native path).
    QString path;

    int count() const { return int(items.size()); }
    CKwENH_EEL* item(int index) const;
    CKwENH_EEL* currentItem() const { return item(current); }

    // Empties the list and reads the file at path (a native path). False,
    // the list empty, only when the file cannot be opened. An item the file
    // holds without its equation picture is left due (pictureDue): drawn
    // when it is first shown or saved. A file that is
    // cut short or damaged keeps its whole items, shows "failed to open file
    // : " + path and leaves the list partially loaded (IsPartialLoad).
    bool Load(const LibraryContext& context, const QString& path);
    // The last Load stopped at a damaged item.
    bool IsPartialLoad() const { return m_partial; }
    // Writes the list (through a temporary file renamed over the target; a
    // failed write keeps the old file). Pictures still due are drawn for a
    // second and a half at most; items whose picture is still due then are
    // written without it. A notes list writes at most
    // context.clipFrames items; a tile list packs its items' hot keys first.
    // The first save over a partially loaded file copies that file to
    // path + ".bak" first (and does not save when it cannot). False when the
    // file cannot be written, with the reason in *reason (may be null).
    bool Save(const LibraryContext& context, const QString& path, QString* reason = nullptr);
    // Saves to the stored path when that file exists and the list is
    // changed; then clears the changed flag. True when it saved; a failed
    // write gives its reason in *reason (may be null).
    bool SaveIfChanged(const LibraryContext& context, QString* reason = nullptr);
    // A list kept in the user's file (notes, tiles). RememberUserFile notes,
    // after the load at start, what was read: the file at userPath (when the
    // list came from it) and the items; unread: the file is there but could
    // not be read. SaveUserFile, at the end of the run, writes only when the
    // items changed since (or there was no file): a file read only in part,
    // or unread, is kept unless they changed, and is then first copied to
    // userPath + ".bak"; a file another copy of the program wrote meanwhile is
    // merged item by item (this copy's items first, the other copy's new
    // ones after; what the other copy removed and this one left goes) and
    // noted (NoteMergedFile). False with the reason when it could not write.
    void RememberUserFile(const QString& userPath, bool unread);
    bool SaveUserFile(const LibraryContext& context, const QString& userPath, QString* reason);

    // The user's file written while the program runs, on a thread of its
    // own, so that the end of the run has only what changed since to write
    // (notes of large equations make a file of tens of megabytes).
    // BeginUserFileWrite, on the list's thread, copies the items (sharing
    // their bytes) into a write; Run writes it on any thread, and only over
    // the file as this list read or last wrote it; EndUserFileWrite, back on
    // the list's thread, takes what was written as the file read, so that
    // SaveUserFile writes nothing unless the items changed since.
    class UserFileWrite;
    enum class UserFileWriteState {
        Started,  // *write holds the write to run
        Later,    // pictures are still being drawn: asked again later
        Nothing,  // nothing changed, or the end of the run writes it
    };
    // Nothing to write aside: the items are as read or written; the file was
    // read only in part or not at all (the end of the run sets it aside);
    // the items would not fit within what Load reads. Later: an item to be
    // written has its picture still due or being drawn.
    UserFileWriteState BeginUserFileWrite(const LibraryContext& context, const QString& userPath,
                                          std::shared_ptr<UserFileWrite>* write);
    void EndUserFileWrite(const UserFileWrite& write);
    void RemoveAll();
    // Adds eq before the item at index (ctrlHeld and an item there: replaces
    // that item's equation instead). Nothing (false) without an equation or
    // render context, or for a book page without a stored path. With
    // pictureLater a new item keeps only the equation's stream, and its
    // picture is drawn by DrawDuePictures (which the sheet calls before it
    // shows the list, and Save before it writes).
    bool AddEquation(const LibraryContext& context, int index, EqModel* eq, bool ctrlHeld, bool pictureLater = false);
    // Draws the pictures still due of the first limit items (all when limit
    // is negative), beginning none after the deadline. True when any was
    // drawn.
    bool DrawDuePictures(const LibraryContext& context, int limit = -1,
                         QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));
    void MoveItem(int target, int source, bool after, bool append);
    // Tile lists only: asks for a caption's text (title and prompt items 9
    // and 10 of gDLG_3 in "LANG_11.xml"); edit sets the current item's
    // title, else a new caption item goes before the current item (appended
    // when there is none), its text in the caption colour made readable on
    // the list's colour (ReadableCaptionColour). True when the list changed.
    bool EditCaption(const LibraryContext& context, bool edit, const AskLineFunction& askLine);
    bool IsCurrentCaption() const;
    bool CurrentHasPicture() const;
    // scope 0 all, 1 headers 1 and 2, 2 titles and memos, 3 header 4.
    QString GetSearchText(int scope) const;

private:
    // What an item is, for telling the items of two versions of the file
    // apart: its texts, hot key and colour, and its equation (shared with
    // the item, not copied).
    struct ItemKey {
        QByteArray fields;
        QByteArray stream;
        bool operator==(const ItemKey& o) const { return fields == o.fields && stream == o.stream; }
        bool operator!=(const ItemKey& o) const { return !(*this == o); }
        friend size_t qHash(const ItemKey& key, size_t seed = 0) { return qHashMulti(seed, key.fields, key.stream); }
    };
    static ItemKey itemKey(const CKwENH_EEL& item);
    std::vector<ItemKey> itemKeys() const;
    // Takes in what another copy changed in the user's file (theirs, as read
    // now) where this list left the items as read.
    void mergeWith(CKwENHList& theirs);
    // Merges the list another copy wrote to userPath, when it reads whole,
    // and notes the merge; false (nothing changed) when it does not.
    bool mergeOtherCopy(const LibraryContext& context, const QString& userPath);
    // The items a save to filePath left out (the file would have grown
    // larger than Load reads) go to new files beside it, as many as they
    // need, each within that limit; an item too large on its own is named
    // as not kept (NoteItemNotKept).
    void keepLeftOut(const QString& filePath, const QByteArray& head, const std::vector<CKwENH_EEL*>& leftOut);
    // The file as this list last read or wrote it: its bytes and stamp.
    void keepFileRead(const QString& filePath, const QByteArray& bytes, const FileStamp& stamp);

    bool m_partial = false;
    // The file the last Load read or the last Save wrote, as it was then.
    QString m_filePath;
    QByteArray m_fileBytes;
    FileStamp m_fileStamp;
    struct UserFileRead {
        bool loaded = false, existed = false, partial = false;
        QByteArray fileBytes;
        // Of a file written aside, only its digest (fileDigest) is kept:
        // the items hold what it holds.
        QByteArray fileDigest;
        // Whether now is that file's contents.
        bool sameContents(const QByteArray& now) const;
        FileStamp stamp;
        std::vector<ItemKey> keys;
    } m_userFile;
};

class CKwENHList::UserFileWrite {
public:
    // Writes the copy to the user's file; false (nothing written) when the
    // file there is no longer the one the list read or wrote.
    bool Run();
    bool written() const { return m_written; }

private:
    friend class CKwENHList;
    std::unique_ptr<CKwENHList> m_copy;
    LibraryContext m_context;
    QString m_path;
    bool m_existed = false;
    QByteArray m_expectedBytes, m_expectedDigest;
    FileStamp m_expectedStamp;
    QByteArray m_digest;
    FileStamp m_stamp;
    std::vector<CKwENHList::ItemKey> m_keys;
    bool m_written = false;
};

// Rewrites one list file without equation pictures (their bytes are
// rebuilt from the equations when needed). Skips the file (false, the file
// untouched) when it cannot be opened or loads only in part. Items whose
// equation does not load keep their picture.
bool CompactListFile(const LibraryContext& context, const QString& path, uint8_t kind);

// The WCAG contrast ratio of two COLORREF colours (1 to 21).
double ColourContrast(uint32_t a, uint32_t b);
// A caption's text colour on the background (both COLORREF): the colour
// itself when it stands out by at least 4.5 : 1, else the same hue darkened
// (on a light background) or lightened (on a dark one) just enough.
uint32_t ReadableCaptionColour(uint32_t colour, uint32_t background);

}  // namespace toliva
