// The book tree: folders whose leaves are book pages (one list file each) or
// extension pages, and its index file "index.abb".
//
// Index record, recursively: name (archive string), kind (int32), number
// (int32), source (uint8), child count (int32), then the children's records
// in order. A file holds one record: a root whose children are the top-level
// nodes of that side (the shipped "KwBooks\index.abb" in the program folder,
// the user's "UserBooks\index.abb" in the per-user folder).
//
// Page files are deleted only where the user's pages live: a node marked for
// deletion removes its file only when that file is "UserBooks\BP\B<n>.abk"
// in the per-user folder. Nothing in the program folder is ever deleted,
// whatever a node's source byte says. Plain destruction deletes no file:
// files go only through DeleteDescendant and RemoveChildren, which take the
// context that names the folders.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace toliva {

class Archive;
struct LibraryContext;

class CKwTBT {
public:
    enum Kind : int32_t { Folder = 0, BookPage = 1, ExtensionPage = 2 };
    enum Source : uint8_t { Shipped = 0, User = 1 };

    // A folder of source 0, number 0, empty strings, no parent.
    CKwTBT();
    // Destroys the children; deletes no file (see DeleteDescendant).
    virtual ~CKwTBT();
    CKwTBT(const CKwTBT&) = delete;
    CKwTBT& operator=(const CKwTBT&) = delete;

    CKwTBT* parent = nullptr;
    std::vector<std::unique_ptr<CKwTBT>> children;
    // Set on a node about to be deleted with its files; passed on to its
    // children as they go.
    uint8_t deleteFiles = 0;
    int32_t kind = Folder;
    uint8_t source = Shipped;
    QString name;
    // A book page's number (its file "B%04d.abk"), or the extension's number
    // (1 the number-base converter, any other the unit converter).
    int32_t number = 0;
    // Filled by ResolveNodeFile for pages and extensions: the file relative
    // to its folder (backslashes kept), the names from the top-level node down
    // to this one joined by one blank, and the same joined by " / ".
    QString file;
    QString searchPath;
    QString titlePath;

    // Resolves this node and then every descendant.
    void ResolveAll();
    // Appends a child with this node as its parent, this node's source and
    // the given name, kind and number, resolved; returns it.
    CKwTBT* AddChild(const QString& childName, int32_t childKind, int32_t childNumber);
    // Depth first, appends every node whose kind is not Folder (without
    // looking inside it); folders are searched through their children in order.
    void CollectPages(std::vector<CKwTBT*>& pages) const;
    // Finds node among the descendants (children first, then recursively
    // among the grandchildren) and destroys it; with withFiles its page files
    // and those below it are deleted (see above). Returns whether it was found.
    bool DeleteDescendant(const LibraryContext& context, CKwTBT* node, bool withFiles);
    // Destroys every child; with this node's delete-files flag set, their
    // page files go too (see above).
    void RemoveChildren(const LibraryContext& context);
    // Takes a child out of this node without destroying it (its parent becomes
    // none); null when node is not a child.
    std::unique_ptr<CKwTBT> TakeChild(CKwTBT* node);
    // Appends a node as the last child, with this node as its parent.
    CKwTBT* AppendChild(std::unique_ptr<CKwTBT> node);

    const QString& GetFile() const { return file; }
    // The native path of the node's file: the per-user folder + file for a
    // user node, the program folder + file otherwise; empty without a file.
    QString GetFullPath(const LibraryContext& context) const;
    // The node's picture in the book tree, 0 to 6 (user top level, user
    // folder, user page or extension, shipped top level, shipped folder,
    // shipped book page, shipped extension).
    int GetImageIndex() const;

    // Sets the source of this node and every descendant.
    void SetSourceRecursive(uint8_t value);
    // The number of nodes in this subtree, this one included.
    int CountNodes() const;
};

// How deep an index may nest: a record more than this many levels below the
// root is a format error (ArchiveException::BadFormat) when read.
constexpr int kMaxBookIndexDepth = 64;

// Stores the node and its subtree, or loads it: loading first destroys the
// node's children (no file deleted), then reads name, kind, number, source
// and count (checked against the bytes left), appends each child and reads
// it recursively, and resolves the node after its children. A short or damaged record throws
// ArchiveException; the nodes read so far stay. With nodesLeft, loading
// takes each node below the root from it and throws once more are counted
// than it held.
void SerializeTree(CKwTBT& node, Archive& ar, int* nodesLeft = nullptr);

// Writes an index record whose root is a nameless folder (kind 0, number 0,
// source 0) with the given nodes as its children, in that order, without
// taking them from their parents.
void StoreBookIndexOf(Archive& ar, const std::vector<const CKwTBT*>& topLevel);

// Reads the index file at path (native) into node. False when the file
// cannot be opened. A read error shows "failed to open file : " + path
// through the context's messages, keeps what was read and still returns
// true; partial (may be null) then says so.
bool LoadBookIndex(const LibraryContext& context, CKwTBT& node, const QString& path, bool* partial = nullptr);
// Writes the node to the index file at path (native) through a temporary
// file and a rename; false when it cannot be written (the old file stays).
bool SaveBookIndex(const CKwTBT& node, const QString& path);

// Fills the node's file, search path and title path (nothing for a folder):
// an extension page gets "Quend.dll" (number 1) or "Lotra.dll"; a book page
// "KwBooks\BP\B%04d.abk" (source 0) or "UserBooks\BP\B%04d.abk" (source 1).
void ResolveNodeFile(CKwTBT& node);

// The data name of user page number n: "UserBooks\BP\B%04d.abk".
QString UserPageFileName(int number);

}  // namespace toliva
