// The whole book tree as the book list keeps it: the shipped index with the
// user's books merged in, the user's commands on their own books, and the
// packets (".xpk") that carry a user's books to another installation.
//
// No window here: the names typed, the files chosen and the questions asked
// come in as parameters; what the window must show comes back as the item
// number of its message group ("gMSG_1": 1 empty name or a page that cannot
// be created, 8 not in a user folder, 9 no user books).
//
// Packet file: int32 page count N; N page blocks (int32 number, int32 length
// L, then L bytes of the page's list file; L <= 0 carries no bytes) in the
// order of CKwTBT::CollectPages over the exported books; int32 index length
// M and M bytes: a whole index file whose nameless root holds the exported
// top-level books.
//
// Everything a packet brings is the user's: its nodes become user nodes, its
// pages are written only into the per-user "UserBooks\BP\" under free
// numbers (never over an existing file), and nothing is merged unless the
// packet was read whole. A packet holds at most kMaxPacketPages pages,
// kMaxPacketNodes nodes and kMaxPacketBytes bytes: a larger one is refused
// before anything is written.
#pragma once

#include "library/data/BookTree.h"
#include "library/data/LibraryContext.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace toliva {

// What one packet may hold.
constexpr int kMaxPacketPages = 5000;
constexpr int kMaxPacketNodes = 20000;
constexpr qint64 kMaxPacketBytes = qint64(64) << 20;

// Why a packet import ended as it did.
enum class PacketResult {
    Done,           // written, or imported
    Nothing,        // nothing to export, or a packet with no pages
    CannotOpen,     // the packet could not be opened or written, or a page could not be stored
    Damaged,        // cut short or malformed: nothing merged
    TooLarge,       // more pages, nodes or bytes than a packet may hold: nothing read
    Cancelled,      // stopped by the user: nothing merged, no page left behind
    IndexNotSaved,  // imported, but the user's index could not be written
};

// A packet read whole with its pages stored under free user page numbers,
// ready to be merged into the tree (BookLibrary::MergePacketImport). Made
// off the window thread: it touches no tree of a library.
struct PacketImport {
    PacketResult result = PacketResult::CannotOpen;
    // The reason a page could not be stored (CannotOpen after reading).
    QString reason;
    // The packet's nameless root with its books, pages renumbered to the
    // files written.
    std::unique_ptr<CKwTBT> root;
    // The page files written (native paths), removed when the import is
    // cancelled or not merged.
    std::vector<QString> written;
};

// Progress of an import: called with the pages stored so far and the pages
// to store; false stops the import.
using PacketProgress = std::function<bool(int done, int total)>;

// Reads the packet at path (native) and, when it was read whole and within
// bounds, writes its pages into the user's page folder under free numbers
// (the folder is listed once; a name taken meanwhile takes the next). Any
// thread; the context is copied by the caller when it may change.
PacketImport PreparePacketImport(const LibraryContext& context, const QString& path,
                                 const PacketProgress& progress = {});

// A PreparePacketImport on a thread of its own, with its progress and a
// cancel flag read by the window thread. Destroying the task cancels it and
// waits for the thread; a result not taken is undone (its files removed).
class PacketImportTask {
public:
    PacketImportTask(const LibraryContext& context, const QString& path);
    ~PacketImportTask();
    PacketImportTask(const PacketImportTask&) = delete;
    PacketImportTask& operator=(const PacketImportTask&) = delete;

    bool finished() const { return m_finished.load(); }
    int done() const { return m_done.load(); }
    int total() const { return m_total.load(); }
    void cancel() { m_cancel.store(true); }
    bool cancelled() const { return m_cancel.load(); }
    // The outcome, once finished (waits for the thread).
    PacketImport take();

private:
    LibraryContext m_context;
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_cancel{false};
    std::atomic<int> m_done{0};
    std::atomic<int> m_total{0};
    PacketImport m_result;
    bool m_taken = false;
    std::thread m_thread;
};

// Removes the page files an import wrote.
void UndoPacketImport(PacketImport& import);

class BookLibrary {
public:
    // The context must outlive the library.
    explicit BookLibrary(const LibraryContext& context);
    // Destroys the tree without deleting files and without saving: the owner
    // calls SaveUserIndex when it closes.
    ~BookLibrary();
    BookLibrary(const BookLibrary&) = delete;
    BookLibrary& operator=(const BookLibrary&) = delete;

    const LibraryContext& context() const { return m_context; }
    CKwTBT& root() { return m_root; }
    const CKwTBT& root() const { return m_root; }
    bool indexesLoaded() const { return m_indexesLoaded; }

    // Once: the shipped index (program folder + "KwBooks\index.abb") into
    // the root, then MergeUserIndex of the user's "UserBooks\index.abb".
    void LoadIndexes();
    // Reads the index file at path (native) into a temporary root and moves
    // its top-level nodes, taken from the end, to the end of the book root
    // (so they arrive in reverse order). With pages, the temporary root's
    // pages are first collected into it. False when the file cannot be opened.
    bool MergeUserIndex(const QString& path, std::vector<CKwTBT*>* pages = nullptr);
    // Writes the user's top-level books (source 1; from the last to the
    // first, as MergeUserIndex reads them back) to the user's
    // "UserBooks\index.abb" under a nameless root. The books stay in the tree;
    // nothing is deleted. A user index that was read only in part is first
    // copied to "index.abb.bak" (no save when that fails). False, writing
    // nothing, before LoadIndexes, and when the file cannot be written (the
    // reason then in *reason, may be null).
    bool SaveUserIndex(QString* reason = nullptr);
    // The user's "UserBooks\index.abb" (native path).
    QString UserIndexPath() const;

    // The smallest number from start (at least 1) whose "UserBooks\BP\B%04d.abk"
    // does not exist in the per-user folder.
    int FindFreePageNumber(int start = 1) const;
    // The first page whose relative file equals file (case-sensitive), else
    // the first page, else null.
    CKwTBT* FindPageByFile(const QString& file) const;

    // The outcome of a command: the message item the window shows (0: none)
    // and the node made or changed.
    struct Outcome {
        int message = 0;
        CKwTBT* node = nullptr;
    };
    enum Message { NoMessage = 0, MsgEmptyName = 1, MsgNotInUserFolder = 8, MsgNoUserBooks = 9 };

    // The folder a new node goes into, from the selected node: a book page's
    // parent, else the node itself; null unless it has a parent and is a user
    // node.
    static CKwTBT* FindUserFolder(CKwTBT* selected);
    // A user folder (kind 0, source 1, number 0) appended to the root.
    Outcome NewBook(const QString& name);
    // A folder child of FindUserFolder(selected).
    Outcome NewFolder(CKwTBT* selected, const QString& name);
    // An empty page list titled name saved to the first free user page number,
    // then a page child of FindUserFolder(selected) with that number; message
    // 1 when the file cannot be written.
    Outcome NewPage(CKwTBT* selected, const QString& name);
    // Renames a node and resolves it and its descendants again.
    Outcome Rename(CKwTBT* node, const QString& name);
    // Deletes a user node with its page files (only user nodes; true when
    // deleted).
    bool Delete(CKwTBT* node);

    // Packets.
    // What an export would do before a file is chosen: NoUserBooks (the
    // window shows message 9), NoPages (the books hold no page: nothing is
    // written, nothing shown), Ready.
    enum class ExportCheck { NoUserBooks, NoPages, Ready };
    ExportCheck CheckExport() const;
    using PacketResult = toliva::PacketResult;
    // Writes the user's books to path (native). saveShownPage, when given,
    // runs first (the side panel saves its page when it changed). A page file
    // that cannot be read, and an extension page, are written with length 0.
    PacketResult ExportPacket(const QString& path, const std::function<void()>& saveShownPage = {});
    // Reads the indexes when not yet done, then the packet at path (native)
    // into a fresh private scratch folder,
    // then, when all of it was read, copies its pages to free user page
    // numbers, appends its books to the root and saves the user index. A page
    // without bytes gets a fresh empty page file; extension nodes are kept as
    // they are; nodes of unknown kinds are dropped. imported (may be null)
    // receives the books added. A damaged packet shows "failed to open file :
    // " + path through the context's messages; the other outcomes are the
    // caller's to tell.
    PacketResult ImportPacket(const QString& path, std::vector<CKwTBT*>* imported = nullptr);
    // The window thread's half of an import: a prepared packet's books are
    // appended to the root and the user index is saved (IndexNotSaved when
    // that fails; the books stay in the tree). Anything but a Done import is
    // undone and its result returned.
    PacketResult MergePacketImport(PacketImport& import, std::vector<CKwTBT*>* imported = nullptr);

private:
    const LibraryContext& m_context;
    CKwTBT m_root;
    bool m_indexesLoaded = false;
    // The user index read only in part, to be kept aside before it is
    // first overwritten.
    QString m_userIndexToBackUp;
};

// Writes an empty page list file titled title to path (native): the list
// colour of the context, the title as header 1, three empty headers, no item.
bool WriteEmptyPageFile(const LibraryContext& context, const QString& path, const QString& title);

}  // namespace toliva
