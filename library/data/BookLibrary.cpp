#include "library/data/BookLibrary.h"

#include "library/data/FormulaList.h"
#include "library/data/LibraryContext.h"

#include "platform/Archive.h"
#include "platform/Folders.h"
#include "platform/SafeFile.h"
#include "platform/UserFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>

#include <fcntl.h>
#include <unistd.h>

namespace toliva {

namespace {

const QString kShippedIndex = QStringLiteral("KwBooks\\index.abb");
const QString kUserIndex = QStringLiteral("UserBooks\\index.abb");
const QString kUserPageFolder = QStringLiteral("UserBooks\\BP\\");

QString FailedToOpen(const QString& path) { return QStringLiteral("failed to open file : ") + path; }

// Whether anything stands at path: a file, a folder or a link (even one that
// points nowhere).
bool PathTaken(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// The user's top-level books, first to last.
std::vector<const CKwTBT*> UserBooks(const CKwTBT& root) {
    std::vector<const CKwTBT*> out;
    for (const auto& child : root.children)
        if (child->source == CKwTBT::User) out.push_back(child.get());
    return out;
}

// The pages of the given top-level nodes, as CollectPages over a root that
// held them.
std::vector<CKwTBT*> PagesOf(const std::vector<const CKwTBT*>& books) {
    std::vector<CKwTBT*> pages;
    for (const CKwTBT* book : books) {
        if (book->kind != CKwTBT::Folder) pages.push_back(const_cast<CKwTBT*>(book));
        else book->CollectPages(pages);
    }
    return pages;
}

// Removes, below node, every node whose kind is not one the tree knows, with
// everything under it, and whatever hangs below a page or an extension: no
// command makes such nodes, no page walk reaches them, and they would name
// files that the packet never brought.
void DropStrayNodes(CKwTBT& node) {
    if (node.kind != CKwTBT::Folder) {
        node.children.clear();
        return;
    }
    auto& kids = node.children;
    for (size_t i = 0; i < kids.size();) {
        const int32_t k = kids[i]->kind;
        if (k < CKwTBT::Folder || k > CKwTBT::ExtensionPage) {
            kids.erase(kids.begin() + qsizetype(i));
            continue;
        }
        DropStrayNodes(*kids[i]);
        ++i;
    }
}

}  // namespace

BookLibrary::BookLibrary(const LibraryContext& context) : m_context(context) {}

BookLibrary::~BookLibrary() = default;

void BookLibrary::LoadIndexes() {
    if (m_indexesLoaded) return;
    m_indexesLoaded = true;
    LoadBookIndex(m_context, m_root, LibraryFilePath(m_context, kShippedIndex));
    MergeUserIndex(LibraryFilePath(m_context, kUserIndex));
}

bool BookLibrary::MergeUserIndex(const QString& path, std::vector<CKwTBT*>* pages) {
    CKwTBT temporary;
    bool partial = false;
    if (!LoadBookIndex(m_context, temporary, path, &partial)) return false;
    // A damaged user index is kept aside before the first save overwrites it.
    if (partial && path == LibraryFilePath(m_context, kUserIndex)) m_userIndexToBackUp = path;
    if (pages) temporary.CollectPages(*pages);
    while (!temporary.children.empty()) {
        std::unique_ptr<CKwTBT> node = std::move(temporary.children.back());
        temporary.children.pop_back();
        m_root.AppendChild(std::move(node));
    }
    return true;
}

QString BookLibrary::UserIndexPath() const { return LibraryFilePath(m_context, kUserIndex); }

bool BookLibrary::SaveUserIndex(QString* reason) {
    // Before the user's index was read, the tree holds none of their books:
    // writing it would lose them all.
    if (!m_indexesLoaded) return false;
    // From the last book to the first: MergeUserIndex reads them back in
    // reverse, so the tree keeps its order from one run to the next.
    std::vector<const CKwTBT*> books;
    for (auto it = m_root.children.rbegin(); it != m_root.children.rend(); ++it)
        if ((*it)->source == CKwTBT::User) books.push_back(it->get());
    const QString path = UserIndexPath();
    if (path.isEmpty()) return false;
    if (!ensureFolder(QFileInfo(path).absolutePath())) {
        if (reason) *reason = FileErrorText(errno);
        return false;
    }
    if (!m_userIndexToBackUp.isEmpty()) {
        if (!KeepBackupCopy(m_userIndexToBackUp, reason)) return false;
        m_userIndexToBackUp.clear();
    }
    try {
        Archive ar = Archive::openFile(path, Archive::Store);
        StoreBookIndexOf(ar, books);
        ar.close();
        return true;
    } catch (const FileException& e) {
        if (reason) *reason = e.reason();
        return false;
    }
}

int BookLibrary::FindFreePageNumber(int start) const {
    int n = start < 1 ? 1 : start;
    while (n < INT_MAX && PathTaken(LibraryFilePath(m_context, UserPageFileName(n)))) ++n;
    return n;
}

CKwTBT* BookLibrary::FindPageByFile(const QString& file) const {
    std::vector<CKwTBT*> pages;
    m_root.CollectPages(pages);
    if (pages.empty()) return nullptr;
    for (CKwTBT* page : pages)
        if (page->file == file) return page;
    return pages.front();
}

CKwTBT* BookLibrary::FindUserFolder(CKwTBT* selected) {
    CKwTBT* node = selected;
    // New nodes never go inside a page: a page's (or an extension's) parent
    // takes them.
    if (node && node->kind != CKwTBT::Folder) node = node->parent;
    if (!node || !node->parent || node->source != CKwTBT::User) return nullptr;
    return node;
}

BookLibrary::Outcome BookLibrary::NewBook(const QString& name) {
    if (name.isEmpty()) return {MsgEmptyName, nullptr};
    auto book = std::make_unique<CKwTBT>();
    book->name = name;
    book->kind = CKwTBT::Folder;
    book->source = CKwTBT::User;
    book->number = 0;
    return {NoMessage, m_root.AppendChild(std::move(book))};
}

BookLibrary::Outcome BookLibrary::NewFolder(CKwTBT* selected, const QString& name) {
    CKwTBT* folder = FindUserFolder(selected);
    if (!folder) return {MsgNotInUserFolder, nullptr};
    if (name.isEmpty()) return {MsgEmptyName, nullptr};
    return {NoMessage, folder->AddChild(name, CKwTBT::Folder, 0)};
}

BookLibrary::Outcome BookLibrary::NewPage(CKwTBT* selected, const QString& name) {
    CKwTBT* folder = FindUserFolder(selected);
    if (!folder) return {MsgNotInUserFolder, nullptr};
    if (name.isEmpty()) return {MsgEmptyName, nullptr};
    const QString pageFolder = LibraryFilePath(m_context, kUserPageFolder);
    if (!ensureFolder(pageFolder)) return {MsgEmptyName, nullptr};
    const int n = FindFreePageNumber(1);
    if (!WriteEmptyPageFile(m_context, LibraryFilePath(m_context, UserPageFileName(n)), name))
        return {MsgEmptyName, nullptr};
    return {NoMessage, folder->AddChild(name, CKwTBT::BookPage, n)};
}

BookLibrary::Outcome BookLibrary::Rename(CKwTBT* node, const QString& name) {
    if (!node || node == &m_root) return {};
    if (name.isEmpty()) return {MsgEmptyName, nullptr};
    node->name = name;
    node->ResolveAll();
    return {NoMessage, node};
}

bool BookLibrary::Delete(CKwTBT* node) {
    if (!node || node == &m_root || node->source != CKwTBT::User) return false;
    return m_root.DeleteDescendant(m_context, node, true);
}

BookLibrary::ExportCheck BookLibrary::CheckExport() const {
    const std::vector<const CKwTBT*> books = UserBooks(m_root);
    if (books.empty()) return ExportCheck::NoUserBooks;
    if (PagesOf(books).empty()) return ExportCheck::NoPages;
    return ExportCheck::Ready;
}

BookLibrary::PacketResult BookLibrary::ExportPacket(const QString& path, const std::function<void()>& saveShownPage) {
    // The books stay where they are: the packet's nameless root is written
    // over them without taking them from the book root.
    const std::vector<const CKwTBT*> books = UserBooks(m_root);
    const std::vector<CKwTBT*> pages = PagesOf(books);
    if (pages.empty()) return PacketResult::Nothing;
    if (saveShownPage) saveShownPage();

    QByteArray packet;
    Archive ar(&packet, Archive::Store);
    ar.writeI32(int32_t(pages.size()));
    for (const CKwTBT* page : pages) {
        ar.writeI32(page->number);
        QByteArray bytes;
        // An extension carries no page file, and a page file that cannot be
        // read goes as an empty block (the importer gives it a fresh page).
        if (page->kind == CKwTBT::BookPage) {
            const QString file = page->GetFullPath(m_context);
            if (file.isEmpty() || !QFileInfo(file).isFile() ||
                !ReadFileCapped(file, kMaxInputFileBytes, &bytes, nullptr))
                bytes.clear();
        }
        ar.writeI32(int32_t(bytes.size()));
        if (!bytes.isEmpty()) ar.writeBytes(bytes.constData(), bytes.size());
    }
    QByteArray index;
    Archive indexAr(&index, Archive::Store);
    StoreBookIndexOf(indexAr, books);
    ar.writeI32(int32_t(index.size()));
    ar.writeBytes(index.constData(), index.size());
    return WriteFileSafely(path, packet, nullptr) ? PacketResult::Done : PacketResult::CannotOpen;
}

namespace {

// The page numbers taken in the user's page folder, read once: every entry
// whose name is a page file name (a file, a folder or a link alike).
std::set<int> TakenPageNumbers(const QString& folder) {
    std::set<int> taken;
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (!name.startsWith(QLatin1Char('B')) || !name.endsWith(QLatin1String(".abk"))) continue;
        bool ok = false;
        const int n = name.mid(1, name.size() - 5).toInt(&ok);
        if (ok && n >= 1 && QString::asprintf("B%04d.abk", n) == name) taken.insert(n);
    }
    return taken;
}

// Hands out free page numbers from a wanted one upward in one pass over
// the numbers taken: each number handed out points to the next one to try,
// so runs of taken numbers are skipped at once.
class FreeNumbers {
public:
    explicit FreeNumbers(std::set<int> taken) : m_taken(std::move(taken)) {}
    // The smallest free number >= wanted, or 0 when none is left.
    int next(int wanted) {
        int64_t n = wanted < 1 ? 1 : wanted;
        std::vector<int64_t> path;
        while (n <= INT_MAX) {
            if (auto it = m_skip.find(n); it != m_skip.end()) {
                path.push_back(n);
                n = it->second;
                continue;
            }
            if (m_taken.count(int(n))) {
                m_skip[n] = n + 1;
                path.push_back(n);
                ++n;
                continue;
            }
            break;
        }
        for (int64_t p : path) m_skip[p] = n;
        return n <= INT_MAX ? int(n) : 0;
    }
    void take(int n) { m_skip[n] = int64_t(n) + 1; }

private:
    std::set<int> m_taken;
    std::unordered_map<int64_t, int64_t> m_skip;
};

// Writes bytes to a file that must not exist yet; *exists tells whether a
// failure was the name being taken meanwhile. The data is flushed to the disk once for
// all pages (SyncFolder), not file by file.
bool WriteNewFile(const QString& path, const QByteArray& bytes, bool* exists, QString* reason) {
    *exists = false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *exists = PathTaken(path);
        if (reason) *reason = file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        if (reason) *reason = file.errorString();
        file.close();
        QFile::remove(path);
        return false;
    }
    file.close();
    return true;
}

// Flushes everything written to the folder's file system.
bool SyncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::syncfs(fd) == 0;
    ::close(fd);
    return ok;
}

// The bytes of an empty page list titled title, as WriteEmptyPageFile
// writes it.
QByteArray EmptyPageBytes(const LibraryContext& context, const QString& title) {
    CKwENHList page(context, kBookPageList);
    page.headers[0] = title;
    QByteArray bytes;
    Archive ar(&bytes, Archive::Store);
    ar.writeU32(page.colour);
    for (const QString& header : page.headers) ar.writeString(header);
    ar.writeI32(0);
    return bytes;
}

// A packet as read: each page node's bytes (a block without bytes is null)
// in the order of the exported tree's pages, and the tree.
struct PacketBlocks {
    std::vector<std::pair<int32_t, QByteArray>> blocks;
    std::unique_ptr<CKwTBT> root = std::make_unique<CKwTBT>();
};

// Reads the packet at path whole and within bounds; false with out.result
// set when nothing of it may be merged.
bool readPacket(const QString& path, const PacketProgress& progress, PacketBlocks* packet, PacketImport& out) {
    const QFileInfo info(path);
    if (!info.isFile()) return false;
    if (info.size() > kMaxPacketBytes) {
        out.result = PacketResult::TooLarge;
        return false;
    }
    QByteArray bytes;
    if (!ReadFileCapped(path, kMaxPacketBytes, &bytes, nullptr)) return false;
    int nodesLeft = kMaxPacketNodes;
    try {
        Archive ar(bytes);
        const int32_t count = ar.readI32();
        if (count <= 0) {
            out.result = PacketResult::Nothing;
            return false;
        }
        if (count > kMaxPacketPages) {
            out.result = PacketResult::TooLarge;
            return false;
        }
        ar.requireItems(count, 8);
        packet->blocks.reserve(size_t(count));
        for (int32_t i = 0; i < count; ++i) {
            const int32_t number = ar.readI32();
            const int32_t length = ar.readI32();
            packet->blocks.emplace_back(number, length > 0 ? ar.readByteArray(length) : QByteArray());
            if (progress && !progress(0, count)) {
                out.result = PacketResult::Cancelled;
                return false;
            }
        }
        const int32_t indexLength = ar.readI32();
        if (indexLength <= 0) throw ArchiveException(ArchiveException::BadFormat, "packet without an index");
        Archive indexAr(ar.readByteArray(indexLength));
        SerializeTree(*packet->root, indexAr, &nodesLeft);
    } catch (const ArchiveException&) {
        // Nothing is merged from a packet that was not read whole.
        out.result = nodesLeft < 0 ? PacketResult::TooLarge : PacketResult::Damaged;
        return false;
    }
    return true;
}

// Pairs each page node with its block: blocks come in the order of the
// exported tree's pages, so the k-th node with a number takes the k-th
// block with that number (a number may stand twice).
std::map<const CKwTBT*, size_t> pairPagesWithBlocks(CKwTBT& root, const PacketBlocks& packet) {
    std::map<int32_t, std::deque<size_t>> byNumber;
    for (size_t i = 0; i < packet.blocks.size(); ++i) byNumber[packet.blocks[i].first].push_back(i);
    std::map<const CKwTBT*, size_t> blockOf;
    std::vector<CKwTBT*> collected;
    root.CollectPages(collected);
    for (CKwTBT* node : collected) {
        auto it = byNumber.find(node->number);
        if (it == byNumber.end() || it->second.empty()) continue;
        blockOf[node] = it->second.front();
        it->second.pop_front();
    }
    return blockOf;
}

// Writes each book page of the packet to the first free user page number
// from its own, never over a file, and renumbers it. Extensions are no files
// of the packet: never copied, never renumbered. A page that cannot be
// stored goes to *failed. False with out.result set when the import stops:
// cancelled, or the disk refuses (nothing of the packet is then kept, so
// that the user can try again whole).
bool storePages(const LibraryContext& context, const QString& pageFolder, const std::vector<CKwTBT*>& pages,
                const PacketBlocks& packet, const std::map<const CKwTBT*, size_t>& blockOf,
                const PacketProgress& progress, std::vector<CKwTBT*>* failed, PacketImport& out) {
    std::vector<CKwTBT*> bookPages;
    for (CKwTBT* page : pages)
        if (page->kind == CKwTBT::BookPage) bookPages.push_back(page);
    const int total = int(bookPages.size());
    FreeNumbers numbers(TakenPageNumbers(pageFolder));
    int done = 0;
    for (CKwTBT* page : bookPages) {
        if (progress && !progress(done, total)) {
            out.result = PacketResult::Cancelled;
            UndoPacketImport(out);
            return false;
        }
        ++done;
        const auto block = blockOf.find(page);
        QByteArray pageBytes = block != blockOf.end() ? packet.blocks[block->second].second : QByteArray();
        if (pageBytes.isEmpty()) pageBytes = EmptyPageBytes(context, page->name);
        if (pageBytes.isEmpty()) {
            failed->push_back(page);
            continue;
        }
        bool stored = false;
        for (int c = numbers.next(page->number); c > 0; c = numbers.next(c)) {
            numbers.take(c);
            const QString target = LibraryFilePath(context, UserPageFileName(c));
            bool exists = false;
            QString reason;
            if (WriteNewFile(target, pageBytes, &exists, &reason)) {
                out.written.push_back(target);
                page->number = c;
                stored = true;
                break;
            }
            if (!exists) {  // not a name clash: the disk refuses
                out.result = PacketResult::CannotOpen;
                out.reason = reason;
                UndoPacketImport(out);
                return false;
            }
        }
        if (!stored) failed->push_back(page);
    }
    if (progress) progress(done, total);
    return true;
}

}  // namespace

PacketImport PreparePacketImport(const LibraryContext& context, const QString& path, const PacketProgress& progress) {
    PacketImport out;
    PacketBlocks packet;
    if (!readPacket(path, progress, &packet, out)) return out;
    CKwTBT& packetRoot = *packet.root;
    const std::map<const CKwTBT*, size_t> blockOf = pairPagesWithBlocks(packetRoot, packet);

    DropStrayNodes(packetRoot);
    // Everything a packet brings is the user's, down to the last page.
    for (auto& book : packetRoot.children) book->SetSourceRecursive(CKwTBT::User);
    const QString pageFolder = LibraryFilePath(context, kUserPageFolder);
    if (!ensureFolder(pageFolder)) {
        out.reason = QDir::toNativeSeparators(pageFolder);
        return out;
    }
    std::vector<CKwTBT*> pages;
    packetRoot.CollectPages(pages);
    if (pages.empty()) {
        out.result = PacketResult::Nothing;
        return out;
    }

    std::vector<CKwTBT*> failed;
    if (!storePages(context, pageFolder, pages, packet, blockOf, progress, &failed, out)) return out;
    // A page that could not be stored would point at someone else's file:
    // it is left out.
    for (CKwTBT* page : failed) packetRoot.DeleteDescendant(context, page, false);
    if (!SyncFolder(pageFolder)) {
        out.result = PacketResult::CannotOpen;
        out.reason = QString::fromLocal8Bit(strerror(errno));
        UndoPacketImport(out);
        return out;
    }
    packetRoot.ResolveAll();
    out.root = std::move(packet.root);
    out.result = PacketResult::Done;
    return out;
}

void UndoPacketImport(PacketImport& import) {
    for (const QString& file : import.written) QFile::remove(file);
    import.written.clear();
    import.root.reset();
}

PacketImportTask::PacketImportTask(const LibraryContext& context, const QString& path) : m_context(context) {
    // The worker shows nothing and draws nothing.
    m_context.messages = nullptr;
    m_context.render = nullptr;
    m_context.random = [] { return 0u; };
    m_thread = std::thread([this, path] {
        m_result = PreparePacketImport(m_context, path, [this](int done, int total) {
            m_done.store(done);
            m_total.store(total);
            return !m_cancel.load();
        });
        m_finished.store(true);
    });
}

PacketImportTask::~PacketImportTask() {
    m_cancel.store(true);
    if (m_thread.joinable()) m_thread.join();
    if (!m_taken) UndoPacketImport(m_result);
}

PacketImport PacketImportTask::take() {
    if (m_thread.joinable()) m_thread.join();
    m_taken = true;
    return std::move(m_result);
}

BookLibrary::PacketResult BookLibrary::ImportPacket(const QString& path, std::vector<CKwTBT*>* imported) {
    // The user index is written after the import: it must hold what the user
    // had as well.
    LoadIndexes();
    PacketImport import = PreparePacketImport(m_context, path);
    if (import.result == PacketResult::Damaged) ShowLibraryMessage(m_context, FailedToOpen(path));
    return MergePacketImport(import, imported);
}

BookLibrary::PacketResult BookLibrary::MergePacketImport(PacketImport& import, std::vector<CKwTBT*>* imported) {
    if (import.result != PacketResult::Done || !import.root) {
        UndoPacketImport(import);
        return import.result;
    }
    LoadIndexes();
    CKwTBT& packetRoot = *import.root;
    while (!packetRoot.children.empty()) {
        std::unique_ptr<CKwTBT> node = std::move(packetRoot.children.back());
        packetRoot.children.pop_back();
        CKwTBT* added = m_root.AppendChild(std::move(node));
        added->ResolveAll();
        if (imported) imported->push_back(added);
    }
    // The pages now belong to the tree: they stay whatever becomes of the
    // index, which is written again when the list closes.
    import.written.clear();
    import.root.reset();
    return SaveUserIndex() ? PacketResult::Done : PacketResult::IndexNotSaved;
}

bool WriteEmptyPageFile(const LibraryContext& context, const QString& path, const QString& title) {
    CKwENHList page(context, kBookPageList);
    page.headers[0] = title;
    return page.Save(context, path);
}

}  // namespace toliva
