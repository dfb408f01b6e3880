/*
 * Builds, edits, reads and writes a tree of CKwTBT nodes, each owned by its parent's children
 * vector. SerializeNode handles both directions: when loading it sets each child's parent before
 * reading it, so ResolveNodeFile can build the file name and paths from the ancestors' names once
 * a node's children are read. Removal first detaches a node from its parent, then
 * DeleteMarkedFiles walks the detached subtree, pushing the deleteFiles flag down before any file
 * is removed. LoadBookIndex wraps the read with a size cap and, on a read error, resolves whatever
 * was read.
 */
#include "library/data/BookTree.h"

#include "library/data/LibraryContext.h"

#include "platform/Archive.h"
#include "platform/Folders.h"
#include "platform/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace toliva {

namespace {

// The smallest record a child can take: an empty name (one length byte),
// kind, number, source and child count.
constexpr qint64 kMinNodeRecordBytes = 1 + 4 + 4 + 1 + 4;

// ResolveNodeFile and UserPageFileName both use this prefix, and the pattern in DeleteMarkedFiles
// must match what they build.
const QString kUserPagePrefix = QStringLiteral("UserBooks\\BP\\");

// Deletes the node's page file when it is one of the user's page files, and
// passes the flag on to the children first.
void DeleteMarkedFiles(const LibraryContext& context, CKwTBT& node) {
    // The parent's flag overwrites each child's own flag before the recursion, so a child marked 1
    // under a parent marked 0 keeps its file.
    for (auto& child : node.children) {
        child->deleteFiles = node.deleteFiles;
        DeleteMarkedFiles(context, *child);
    }
    // Folders and extension pages never remove a file. Their children were still walked above, so
    // the flag reached every descendant.
    if (!node.deleteFiles || node.kind != CKwTBT::BookPage) return;
    // Only "UserBooks\BP\B<digits>.abk": whatever the node's source byte says,
    // nothing outside the user's page folder is ever removed.
    static const QRegularExpression userPage(QStringLiteral("^UserBooks\\\\BP\\\\B[0-9]+\\.abk$"));
    // For example, "UserBooks\BP\B0012.abk" passes, while "KwBooks\BP\B0012.abk" and
    // "UserBooks\BP\x.abk" are skipped.
    if (!userPage.match(node.file).hasMatch()) return;
    if (context.userFolder.isEmpty()) return;
    const QString path = LibraryFilePath(context, node.file);
    if (!path.startsWith(context.userFolder)) return;
    const QFileInfo info(path);
    // A symbolic link or a directory at that path is left in place.
    if (info.isFile() && !info.isSymLink()) QFile::remove(path);
}

void SerializeNode(CKwTBT& node, Archive& ar, int depth, int* nodesLeft) {
    if (ar.isStoring()) {
        ar.writeString(node.name);
        ar.writeI32(node.kind);
        ar.writeI32(node.number);
        ar.writeU8(node.source);
        ar.writeI32(int32_t(node.children.size()));
        // Storing passes no node budget, because that limit applies only to loading.
        for (auto& child : node.children) SerializeNode(*child, ar, depth + 1, nullptr);
        return;
    }
    // Replacing the children destroys them without deleting any file.
    node.children.clear();
    node.name = ar.readString();
    node.kind = ar.readI32();
    node.number = ar.readI32();
    node.source = ar.readU8();
    const int32_t count = ar.readI32();
    // Each check runs before any child is allocated. For example, a count of 1000 needs at least
    // 14000 bytes left.
    if (count < 0) throw ArchiveException(ArchiveException::BadFormat, "negative child count in a book index");
    // The root is at depth 0, so the deepest node that can be read sits at depth 64, with no
    // children.
    if (count > 0 && depth >= kMaxBookIndexDepth)
        throw ArchiveException(ArchiveException::BadFormat, "book index nested too deep");
    ar.requireItems(count, kMinNodeRecordBytes);
    if (nodesLeft) {
        if (count > *nodesLeft) {
            *nodesLeft = -1;
            throw ArchiveException(ArchiveException::BadFormat, "book index holds too many nodes");
        }
        *nodesLeft -= count;
    }
    // Each child is appended and given its parent before it is read. A throw inside its record
    // then leaves it in the tree, and its paths include the ancestors' names.
    for (int32_t i = 0; i < count; ++i) {
        auto child = std::make_unique<CKwTBT>();
        child->parent = &node;
        CKwTBT& ref = *child;
        node.children.push_back(std::move(child));
        SerializeNode(ref, ar, depth + 1, nodesLeft);
    }
    // This is reached only after every child has been read, so a throw skips it. LoadBookIndex
    // calls ResolveAll to cover that case.
    ResolveNodeFile(node);
}

}  // namespace

CKwTBT::CKwTBT() = default;

CKwTBT::~CKwTBT() = default;

void CKwTBT::ResolveAll() {
    ResolveNodeFile(*this);
    for (auto& child : children) child->ResolveAll();
}

CKwTBT* CKwTBT::AddChild(const QString& childName, int32_t childKind, int32_t childNumber) {
    auto child = std::make_unique<CKwTBT>();
    child->parent = this;
    child->name = childName;
    child->kind = childKind;
    child->number = childNumber;
    child->source = source;
    // Resolving after the parent is set puts the ancestors' names into the child's search and
    // title paths.
    ResolveNodeFile(*child);
    children.push_back(std::move(child));
    return children.back().get();
}

// Only descendants are collected, never this node itself.
void CKwTBT::CollectPages(std::vector<CKwTBT*>& pages) const {
    for (const auto& child : children) {
        if (child->kind != Folder) pages.push_back(child.get());
        else child->CollectPages(pages);
    }
}

bool CKwTBT::DeleteDescendant(const LibraryContext& context, CKwTBT* node, bool withFiles) {
    if (!node) return false;
    for (auto it = children.begin(); it != children.end(); ++it) {
        if (it->get() != node) continue;
        // The node is unlinked before its files are removed, and the iterator is not touched after
        // the erase. The subtree is destroyed when taken goes out of scope.
        std::unique_ptr<CKwTBT> taken = std::move(*it);
        children.erase(it);
        taken->parent = nullptr;
        taken->deleteFiles = withFiles ? 1 : 0;
        DeleteMarkedFiles(context, *taken);
        return true;
    }
    for (auto& child : children)
        if (child->DeleteDescendant(context, node, withFiles)) return true;
    return false;
}

void CKwTBT::RemoveChildren(const LibraryContext& context) {
    std::vector<std::unique_ptr<CKwTBT>> taken;
    // The swap empties children first, so this node is already childless while files are deleted.
    taken.swap(children);
    for (auto& child : taken) {
        child->parent = nullptr;
        child->deleteFiles = deleteFiles;
        DeleteMarkedFiles(context, *child);
    }
}

std::unique_ptr<CKwTBT> CKwTBT::TakeChild(CKwTBT* node) {
    auto it = std::find_if(children.begin(), children.end(), [node](const auto& c) { return c.get() == node; });
    if (it == children.end()) return nullptr;
    std::unique_ptr<CKwTBT> taken = std::move(*it);
    children.erase(it);
    taken->parent = nullptr;
    return taken;
}

// The node must not be null, since it is dereferenced.
CKwTBT* CKwTBT::AppendChild(std::unique_ptr<CKwTBT> node) {
    node->parent = this;
    children.push_back(std::move(node));
    return children.back().get();
}

QString CKwTBT::GetFullPath(const LibraryContext& context) const {
    if (file.isEmpty()) return {};
    // A source other than User, including an unknown byte, takes the program folder.
    return (source == User ? context.userFolder : context.programFolder) + dataName(file);
}

int CKwTBT::GetImageIndex() const {
    // The root itself and its direct children count as top level. For example, a user page under a
    // folder under the root gives 2.
    const bool topLevel = !parent || !parent->parent;
    if (source == User) {
        if (topLevel) return 0;
        return kind == Folder ? 1 : 2;
    }
    if (topLevel) return 3;
    if (kind == Folder) return 4;
    return kind == BookPage ? 5 : 6;
}

void CKwTBT::SetSourceRecursive(uint8_t value) {
    source = value;
    for (auto& child : children) child->SetSourceRecursive(value);
}

int CKwTBT::CountNodes() const {
    int n = 1;
    for (const auto& child : children) n += child->CountNodes();
    return n;
}

void SerializeTree(CKwTBT& node, Archive& ar, int* nodesLeft) { SerializeNode(node, ar, 0, nodesLeft); }

void StoreBookIndexOf(Archive& ar, const std::vector<const CKwTBT*>& topLevel) {
    // The root record is written here by hand, so the given nodes are stored without being
    // reparented.
    ar.writeString(QString());
    ar.writeI32(CKwTBT::Folder);
    ar.writeI32(0);
    ar.writeU8(CKwTBT::Shipped);
    ar.writeI32(int32_t(topLevel.size()));
    // Storing only reads the node's fields.
    for (const CKwTBT* node : topLevel) SerializeTree(const_cast<CKwTBT&>(*node), ar);
}

bool LoadBookIndex(const LibraryContext& context, CKwTBT& node, const QString& path, bool* partial) {
    if (partial) *partial = false;
    QByteArray bytes;
    // When the path is missing or cannot be read within the cap, the node is left untouched.
    if (!QFileInfo(path).isFile() || !ReadFileCapped(path, kMaxInputFileBytes, &bytes, nullptr)) return false;
    Archive ar(bytes);
    try {
        // No node budget is passed, so only the depth and byte checks bound the read.
        SerializeTree(node, ar);
    } catch (const ArchiveException&) {
        ShowLibraryMessage(context, QStringLiteral("failed to open file : ") + path);
        // The nodes read whole stay; the damaged ones were resolved as far as
        // they were read.
        node.ResolveAll();
        if (partial) *partial = true;
    }
    return true;
}

bool SaveBookIndex(const CKwTBT& node, const QString& path) {
    try {
        Archive ar = Archive::openFile(path, Archive::Store);
        SerializeTree(const_cast<CKwTBT&>(node), ar);
        ar.close();
        return true;
    } catch (const FileException&) {
        return false;
    }
}

void ResolveNodeFile(CKwTBT& node) {
    // A folder keeps whatever file and paths it already had.
    if (node.kind == CKwTBT::Folder) return;
    node.searchPath = node.name;
    node.titlePath = node.name;
    // The loop stops before the root, so the root's name never appears. For example, root > "Math"
    // > "Algebra" > page "Roots" gives "Math Algebra Roots" and "Math / Algebra / Roots".
    for (const CKwTBT* up = node.parent; up && up->parent; up = up->parent) {
        node.searchPath = up->name + QLatin1Char(' ') + node.searchPath;
        node.titlePath = up->name + QStringLiteral(" / ") + node.titlePath;
    }
    if (node.kind == CKwTBT::ExtensionPage) {
        node.file = node.number == 1 ? QStringLiteral("Quend.dll") : QStringLiteral("Lotra.dll");
        return;
    }
    if (node.kind != CKwTBT::BookPage) return;
    // For example, number 7 gives "B0007.abk" and 12345 gives "B12345.abk".
    const QString stem = QString::asprintf("B%04d.abk", int(node.number));
    if (node.source == CKwTBT::Shipped) node.file = QStringLiteral("KwBooks\\BP\\") + stem;
    else if (node.source == CKwTBT::User) node.file = kUserPagePrefix + stem;
}

QString UserPageFileName(int number) { return kUserPagePrefix + QString::asprintf("B%04d.abk", number); }

}  // namespace toliva
