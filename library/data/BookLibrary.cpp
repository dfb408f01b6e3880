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
#include <QTemporaryDir>

#include <cerrno>
#include <climits>
#include <deque>
#include <map>
#include <memory>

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
        if (book->kind != CKwTBT::Folder)
            pages.push_back(const_cast<CKwTBT*>(book));
        else
            book->CollectPages(pages);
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

BookLibrary::PacketResult BookLibrary::ImportPacket(const QString& path, std::vector<CKwTBT*>* imported) {
    // The user index is written after the import: it must hold what the user
    // had as well.
    LoadIndexes();
    QByteArray bytes;
    if (!QFileInfo(path).isFile() || !ReadFileCapped(path, kMaxInputFileBytes, &bytes, nullptr))
        return PacketResult::CannotOpen;

    // Every block goes to a fresh private folder of this import alone, so
    // nothing of an earlier import can stand in for a missing block.
    std::unique_ptr<QTemporaryDir> scratch;
    if (!m_context.tempFolder.isEmpty() && QFileInfo(m_context.tempFolder).isDir())
        scratch = std::make_unique<QTemporaryDir>(m_context.tempFolder + QStringLiteral("xpk-XXXXXX"));
    if (!scratch || !scratch->isValid()) scratch = std::make_unique<QTemporaryDir>();
    if (!scratch->isValid()) return PacketResult::CannotOpen;

    struct Block {
        int32_t number = 0;
        QString file;  // in the scratch folder; empty for a block without bytes
    };
    std::vector<Block> blocks;
    CKwTBT packetRoot;
    try {
        Archive ar(bytes);
        const int32_t count = ar.readI32();
        if (count <= 0) return PacketResult::Nothing;
        ar.requireItems(count, 8);
        blocks.reserve(size_t(count));
        for (int32_t i = 0; i < count; ++i) {
            Block block;
            block.number = ar.readI32();
            const int32_t length = ar.readI32();
            if (length > 0) {
                const QByteArray page = ar.readByteArray(length);
                block.file = scratch->filePath(QStringLiteral("block%1.abk").arg(i));
                if (!WriteFileSafely(block.file, page, nullptr)) return PacketResult::CannotOpen;
            }
            blocks.push_back(block);
        }
        const int32_t indexLength = ar.readI32();
        if (indexLength <= 0) throw ArchiveException(ArchiveException::BadFormat, "packet without an index");
        Archive indexAr(ar.readByteArray(indexLength));
        SerializeTree(packetRoot, indexAr);
    } catch (const ArchiveException&) {
        // Nothing is merged from a packet that was not read whole.
        ShowLibraryMessage(m_context, FailedToOpen(path));
        return PacketResult::Damaged;
    }

    // Pair each page node with its block: blocks come in the order of the
    // exported tree's pages, so the k-th node with a number takes the k-th
    // block with that number (a number may stand twice).
    std::map<int32_t, std::deque<size_t>> byNumber;
    for (size_t i = 0; i < blocks.size(); ++i) byNumber[blocks[i].number].push_back(i);
    std::map<const CKwTBT*, QString> sourceFile;
    {
        std::vector<CKwTBT*> collected;
        packetRoot.CollectPages(collected);
        for (CKwTBT* node : collected) {
            auto it = byNumber.find(node->number);
            if (it == byNumber.end() || it->second.empty()) continue;
            sourceFile[node] = blocks[it->second.front()].file;
            it->second.pop_front();
        }
    }

    DropStrayNodes(packetRoot);
    // Everything a packet brings is the user's, down to the last page.
    for (auto& book : packetRoot.children) book->SetSourceRecursive(CKwTBT::User);

    const QString pageFolder = LibraryFilePath(m_context, kUserPageFolder);
    if (!ensureFolder(pageFolder)) return PacketResult::CannotOpen;

    std::vector<CKwTBT*> pages;
    packetRoot.CollectPages(pages);
    std::vector<CKwTBT*> failed;
    int emptyPages = 0;
    for (CKwTBT* page : pages) {
        // Extensions are no files of the packet: never copied, never renumbered.
        if (page->kind != CKwTBT::BookPage) continue;
        QString from = sourceFile.count(page) ? sourceFile[page] : QString();
        if (from.isEmpty()) {
            from = scratch->filePath(QStringLiteral("empty%1.abk").arg(emptyPages++));
            if (!WriteEmptyPageFile(m_context, from, page->name)) {
                failed.push_back(page);
                continue;
            }
        }
        // The first free number from the page's own, never over a file.
        int64_t c = page->number < 1 ? 1 : page->number;
        bool copied = false;
        for (; c <= INT_MAX; ++c) {
            const QString target = LibraryFilePath(m_context, UserPageFileName(int(c)));
            if (PathTaken(target)) continue;
            if (QFile::copy(from, target)) {
                copied = true;
                break;
            }
            if (!PathTaken(target)) break;  // not a name clash: give up on this page
        }
        if (!copied) {
            failed.push_back(page);
            continue;
        }
        page->number = int32_t(c);
    }
    // A page that could not be stored would point at someone else's file:
    // it is left out.
    for (CKwTBT* page : failed) packetRoot.DeleteDescendant(m_context, page, false);

    packetRoot.ResolveAll();
    while (!packetRoot.children.empty()) {
        std::unique_ptr<CKwTBT> node = std::move(packetRoot.children.back());
        packetRoot.children.pop_back();
        CKwTBT* added = m_root.AppendChild(std::move(node));
        added->ResolveAll();
        if (imported) imported->push_back(added);
    }
    SaveUserIndex();
    return PacketResult::Done;
}

bool WriteEmptyPageFile(const LibraryContext& context, const QString& path, const QString& title) {
    CKwENHList page(context, kBookPageList);
    page.headers[0] = title;
    return page.Save(context, path);
}

}  // namespace toliva
