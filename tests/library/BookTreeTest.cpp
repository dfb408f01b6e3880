// The book tree: how nodes resolve to their files, the order of pages, the
// pictures of the tree, which files a deletion may remove, and the index
// file read and written byte for byte, whole or damaged.
#include "library/data/BookTree.h"

#include "LibraryTestSupport.h"

#include "platform/Archive.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace toliva::test {
namespace {

// A top-level user book under a nameless root.
CKwTBT* AddUserBook(CKwTBT& root, const QString& name) {
    // The source is set before the node joins the tree; the tests rely on pages added below such a
    // book reading as User and resolving under UserBooks.
    auto book = std::make_unique<CKwTBT>();
    book->name = name;
    book->source = CKwTBT::User;
    // The root takes ownership through the moved pointer; the raw pointer is handed back so
    // children can be added to the book.
    return root.AppendChild(std::move(book));
}

// Bytes of one index record written field by field, for fixtures.
void PutRecord(Archive& ar, const QString& name, int32_t kind, int32_t number, uint8_t source, int32_t count) {
    // Field order is the index record layout: the name as an archive string, kind, number, one
    // byte of source, then the number of child records that follow. Records nest depth first, each
    // parent before its children, as the layout test shows.
    ar.writeString(name);
    ar.writeI32(kind);
    ar.writeI32(number);
    ar.writeU8(source);
    ar.writeI32(count);
}

class BookTreeTest : public LibraryFixture {};

TEST_F(BookTreeTest, UserPageInsideUserFolderResolvesToItsFileAndPaths) {
    CKwTBT root;
    CKwTBT* m = AddUserBook(root, QStringLiteral("M"));
    CKwTBT* a = m->AddChild(QStringLiteral("A"), CKwTBT::Folder, 0);
    CKwTBT* p = a->AddChild(QStringLiteral("P"), CKwTBT::BookPage, 7);
    EXPECT_EQ(p->source, CKwTBT::User);
    // A user page resolves under UserBooks, with its number padded to four digits and backslash
    // separators, whatever folders lie between it and its book.
    EXPECT_EQ(p->GetFile(), QStringLiteral("UserBooks\\BP\\B0007.abk"));
    EXPECT_EQ(p->searchPath, QStringLiteral("M A P"));
    EXPECT_EQ(p->titlePath, QStringLiteral("M / A / P"));
    // GetFullPath puts the stored file under the context's user folder, with forward slashes.
    EXPECT_EQ(p->GetFullPath(context), userFile(QStringLiteral("UserBooks/BP/B0007.abk")));
    EXPECT_TRUE(a->GetFile().isEmpty()) << "folders have no file";

    // Folder S hangs straight off the nameless root with no source set, so its page resolves under
    // KwBooks and the program folder instead.
    CKwTBT* shipped = root.AddChild(QStringLiteral("S"), CKwTBT::Folder, 0)->AddChild(QStringLiteral("Q"), 1, 25);
    EXPECT_EQ(shipped->GetFile(), QStringLiteral("KwBooks\\BP\\B0025.abk"));
    EXPECT_EQ(shipped->GetFullPath(context), programFile(QStringLiteral("KwBooks/BP/B0025.abk")));

    // A rename reaches every descendant's paths.
    m->name = QStringLiteral("Mx");
    // Paths are stored in each node, so a rename shows only after ResolveAll walks the subtree
    // again; without it p would still read "M / A / P".
    m->ResolveAll();
    EXPECT_EQ(p->titlePath, QStringLiteral("Mx / A / P"));
}

TEST_F(BookTreeTest, ExtensionNumberPicksItsLibrary) {
    struct Case {
        int number;
        const char* file;
    };
    // Only number 1 picks Quend.dll; 2, 0 and a negative number all fall to Lotra.dll.
    for (const Case& c : {Case{1, "Quend.dll"}, Case{2, "Lotra.dll"}, Case{0, "Lotra.dll"}, Case{-4, "Lotra.dll"}}) {
        CKwTBT root;
        CKwTBT* ext = root.AddChild(QStringLiteral("E"), CKwTBT::ExtensionPage, c.number);
        EXPECT_EQ(ext->GetFile(), QString::fromLatin1(c.file)) << c.number;
        // Under the nameless root the title path is just the node's own name, with no separator
        // for the empty root.
        EXPECT_EQ(ext->titlePath, QStringLiteral("E"));
    }
}

TEST_F(BookTreeTest, CollectPagesIsDepthFirstAndStopsAtPages) {
    CKwTBT root;
    CKwTBT* f = root.AddChild(QStringLiteral("F"), CKwTBT::Folder, 0);
    CKwTBT* e = f->AddChild(QStringLiteral("E"), CKwTBT::ExtensionPage, 1);
    CKwTBT* sub = f->AddChild(QStringLiteral("Sub"), CKwTBT::Folder, 0);
    CKwTBT* p1 = sub->AddChild(QStringLiteral("P1"), CKwTBT::BookPage, 1);
    // A child of a page is never collected, because the walk does not go below pages.
    p1->AddChild(QStringLiteral("Below a page"), CKwTBT::BookPage, 9);
    CKwTBT* p2 = f->AddChild(QStringLiteral("P2"), CKwTBT::BookPage, 2);
    std::vector<CKwTBT*> pages;
    f->CollectPages(pages);
    // Depth first in child order: E, then P1 from inside Sub, then P2. Folders are left out, and
    // extension pages count as pages.
    EXPECT_EQ(pages, (std::vector<CKwTBT*>{e, p1, p2}));
    pages.clear();
    root.CollectPages(pages);
    // Starting from the root adds nothing, since F is its only child.
    EXPECT_EQ(pages, (std::vector<CKwTBT*>{e, p1, p2}));
}

TEST_F(BookTreeTest, ImageIndexFollowsSourcePositionAndKind) {
    struct Case {
        uint8_t source;
        bool topLevel;
        int32_t kind;
        int index;
    };
    // User top-level nodes take 0 whatever their kind. A nested user folder takes 1 and a nested
    // user page of either kind takes 2. A shipped top-level extension page takes 3, and nested
    // shipped nodes take 4 for a folder, 5 for a book page and 6 for an extension page.
    const Case cases[] = {
        {CKwTBT::User, true, CKwTBT::Folder, 0},
        {CKwTBT::User, true, CKwTBT::BookPage, 0},
        {CKwTBT::User, false, CKwTBT::Folder, 1},
        {CKwTBT::User, false, CKwTBT::BookPage, 2},
        {CKwTBT::User, false, CKwTBT::ExtensionPage, 2},
        {CKwTBT::Shipped, true, CKwTBT::ExtensionPage, 3},
        {CKwTBT::Shipped, false, CKwTBT::Folder, 4},
        {CKwTBT::Shipped, false, CKwTBT::BookPage, 5},
        {CKwTBT::Shipped, false, CKwTBT::ExtensionPage, 6},
    };
    for (const Case& c : cases) {
        CKwTBT root;
        CKwTBT* top = root.AddChild(QStringLiteral("T"), CKwTBT::Folder, 0);
        CKwTBT* node = c.topLevel ? top : top->AddChild(QStringLiteral("N"), c.kind, 1);
        // Kind and source are overwritten after the node is made, so the index comes from the
        // fields as they stand at the call, not from how the node was added.
        node->kind = c.kind;
        node->source = c.source;
        EXPECT_EQ(node->GetImageIndex(), c.index) << int(c.source) << c.topLevel << c.kind;
    }
}

TEST_F(BookTreeTest, DeletingUserFolderDeletesOnlyTheUsersPageFiles) {
    CKwTBT root;
    CKwTBT* m = AddUserBook(root, QStringLiteral("M"));
    CKwTBT* a = m->AddChild(QStringLiteral("A"), CKwTBT::Folder, 0);
    a->AddChild(QStringLiteral("P7"), CKwTBT::BookPage, 7);
    m->AddChild(QStringLiteral("P8"), CKwTBT::BookPage, 8);
    // No file is put for page 11, so the deletion must get past a missing file without showing a
    // message, as the end of the test checks.
    a->AddChild(QStringLiteral("Gone"), CKwTBT::BookPage, 11);  // its file is already missing
    // Extension pages name Quend.dll; a copy is put in both folders and both must survive.
    a->AddChild(QStringLiteral("Ext"), CKwTBT::ExtensionPage, 1);
    // A node that claims to be shipped inside a user book: its shipped file
    // must survive the deletion of the book.
    CKwTBT* stray = a->AddChild(QStringLiteral("Stray"), CKwTBT::BookPage, 25);
    stray->source = CKwTBT::Shipped;
    // After the source change the node's file is resolved again, now to KwBooks. A user copy of
    // B0025 is put as well, and neither copy may be removed.
    ResolveNodeFile(*stray);
    // B0009 exists but no node names it, so it is left even when the whole book goes.
    for (const char* name : {"UserBooks/BP/B0007.abk", "UserBooks/BP/B0008.abk", "UserBooks/BP/B0009.abk",
                             "UserBooks/BP/B0025.abk", "Quend.dll"})
        putFile(userFile(QString::fromLatin1(name)), "page");
    putFile(programFile(QStringLiteral("KwBooks/BP/B0025.abk")), "shipped");
    putFile(programFile(QStringLiteral("Quend.dll")), "ext");

    // With the flag set, only the files of user book pages in a's subtree are removed, which here
    // is P7's.
    ASSERT_TRUE(root.DeleteDescendant(context, a, true));
    EXPECT_FALSE(QFile::exists(userFile(QStringLiteral("UserBooks/BP/B0007.abk"))));
    EXPECT_TRUE(QFile::exists(userFile(QStringLiteral("UserBooks/BP/B0008.abk")))) << "outside the deleted folder";
    EXPECT_TRUE(QFile::exists(programFile(QStringLiteral("KwBooks/BP/B0025.abk"))));
    EXPECT_TRUE(QFile::exists(userFile(QStringLiteral("UserBooks/BP/B0025.abk")))) << "not the stray node's file";
    EXPECT_TRUE(QFile::exists(programFile(QStringLiteral("Quend.dll"))));
    EXPECT_TRUE(QFile::exists(userFile(QStringLiteral("Quend.dll"))));
    // Only P8 is left under M once A is gone.
    ASSERT_EQ(m->children.size(), 1u);

    ASSERT_TRUE(root.DeleteDescendant(context, m, true));
    EXPECT_FALSE(QFile::exists(userFile(QStringLiteral("UserBooks/BP/B0008.abk"))));
    EXPECT_TRUE(QFile::exists(userFile(QStringLiteral("UserBooks/BP/B0009.abk")))) << "no node named it";
    EXPECT_TRUE(root.children.empty());
    // A node that is no longer in the tree is not found, and the call reports false.
    EXPECT_FALSE(root.DeleteDescendant(context, m, true)) << "already gone";
    EXPECT_TRUE(shownTexts().empty());
}

TEST_F(BookTreeTest, NodesGoneWithoutTheFlagDeleteNoFile) {
    putFile(userFile(QStringLiteral("UserBooks/BP/B0001.abk")), "one");
    putFile(userFile(QStringLiteral("UserBooks/BP/B0002.abk")), "two");
    putFile(userFile(QStringLiteral("UserBooks/BP/B0003.abk")), "three");
    {
        // A temporary root that held user books while an index was written.
        CKwTBT temporary;
        // The temporary tree is destroyed at the end of this block, and B0001 must still exist
        // afterwards, so destroying nodes deletes no file.
        AddUserBook(temporary, QStringLiteral("M"))->AddChild(QStringLiteral("P"), CKwTBT::BookPage, 1);
    }
    CKwTBT root;
    CKwTBT* m = AddUserBook(root, QStringLiteral("M"));
    CKwTBT* p2 = m->AddChild(QStringLiteral("P2"), CKwTBT::BookPage, 2);
    m->AddChild(QStringLiteral("P3"), CKwTBT::BookPage, 3);
    // Without the flag the node is removed and its file B0002 is kept.
    EXPECT_TRUE(root.DeleteDescendant(context, p2, false));
    // deleteFiles is unset on m, so removing its children leaves B0003 too.
    m->RemoveChildren(context);
    EXPECT_TRUE(m->children.empty());
    for (const char* name : {"UserBooks/BP/B0001.abk", "UserBooks/BP/B0002.abk", "UserBooks/BP/B0003.abk"})
        EXPECT_TRUE(QFile::exists(userFile(QString::fromLatin1(name)))) << name;
}

TEST_F(BookTreeTest, RemoveChildrenPassesTheFlagOn) {
    putFile(userFile(QStringLiteral("UserBooks/BP/B0004.abk")), "four");
    CKwTBT root;
    CKwTBT* m = AddUserBook(root, QStringLiteral("M"));
    m->AddChild(QStringLiteral("A"), CKwTBT::Folder, 0)->AddChild(QStringLiteral("P"), CKwTBT::BookPage, 4);
    // With deleteFiles set, RemoveChildren deletes the page's file even through the folder A
    // between them.
    m->deleteFiles = 1;
    m->RemoveChildren(context);
    EXPECT_FALSE(QFile::exists(userFile(QStringLiteral("UserBooks/BP/B0004.abk"))));
}

TEST_F(BookTreeTest, IndexHasTheRecordLayout) {
    CKwTBT root;
    AddUserBook(root, QStringLiteral("A"))->AddChild(QStringLiteral("P"), CKwTBT::BookPage, 7);
    const QString path = userFile(QStringLiteral("index.abb"));
    ASSERT_TRUE(SaveBookIndex(root, path));
    // Three records in depth-first order: the nameless root with source 0 and one child, book A
    // with source 1 and one child, then page P with kind 1, number 7, source 1 and no children.
    // Each name is FF FE FF, one length byte, then two bytes per character.
    EXPECT_EQ(readFile(path), fromHex("FF FE FF 00  00 00 00 00  00 00 00 00  00  01 00 00 00"
                                      "FF FE FF 01 41 00  00 00 00 00  00 00 00 00  01  01 00 00 00"
                                      "FF FE FF 01 50 00  01 00 00 00  07 00 00 00  01  00 00 00 00"));
}

TEST_F(BookTreeTest, IndexRoundTripIsByteExact) {
    QByteArray bytes;
    {
        Archive ar(&bytes, Archive::Store);
        // The root promises three children: Algebra with two, the long name with none and Mine
        // with one. That makes seven nodes, counting the root.
        PutRecord(ar, QString(), 0, 0, 0, 3);
        PutRecord(ar, QStringLiteral("Algebra"), 0, 0, 0, 2);
        PutRecord(ar, QStringLiteral("Powers"), 1, 25, 0, 0);
        PutRecord(ar, QStringLiteral("Units"), 2, 2, 0, 0);
        // At 300 characters the name is too long for the one-byte length form, so it is written
        // with FF and a two-byte length.
        PutRecord(ar, QString(300, QChar(0x4E2D)), 1, 3, 1, 0);  // a long name: the uint16 length form
        PutRecord(ar, QStringLiteral("Mine"), 0, 0, 1, 1);
        // Kind 7, number -1 and source 9 are kept as read, so the save writes them back unchanged.
        PutRecord(ar, QStringLiteral("Odd kind"), 7, -1, 9, 0);
    }
    const QString in = programFile(QStringLiteral("index.abb"));
    putFile(in, bytes);
    CKwTBT root;
    // Set to true first, so the expectation proves that the load wrote false.
    bool partial = true;
    ASSERT_TRUE(LoadBookIndex(context, root, in, &partial));
    EXPECT_FALSE(partial);
    EXPECT_EQ(root.CountNodes(), 7);
    // Units, Algebra's second child, was read with kind 2 and number 2 and resolves to Lotra.dll.
    EXPECT_EQ(root.children[0]->children[1]->GetFile(), QStringLiteral("Lotra.dll"));
    EXPECT_EQ(root.children[0]->children[0]->titlePath, QStringLiteral("Algebra / Powers"));
    const QString out = userFile(QStringLiteral("again.abb"));
    ASSERT_TRUE(SaveBookIndex(root, out));
    // Byte equality covers the long string form and the out-of-range fields as well.
    EXPECT_EQ(readFile(out), bytes);
    EXPECT_TRUE(shownTexts().empty());
}

TEST_F(BookTreeTest, MissingIndexLeavesTheTreeEmpty) {
    CKwTBT root;
    // A missing file returns false and shows nothing, unlike a damaged one.
    EXPECT_FALSE(LoadBookIndex(context, root, programFile(QStringLiteral("none.abb"))));
    EXPECT_TRUE(root.children.empty());
    EXPECT_TRUE(shownTexts().empty());
}

TEST_F(BookTreeTest, TruncatedIndexKeepsTheNodesReadWhole) {
    QByteArray bytes;
    qint64 thirdStarts = 0;
    {
        Archive ar(&bytes, Archive::Store);
        PutRecord(ar, QString(), 0, 0, 0, 3);
        PutRecord(ar, QStringLiteral("One"), 1, 1, 1, 0);
        PutRecord(ar, QStringLiteral("Two"), 1, 2, 1, 0);
        // Taken after the second record and compared below with the cut, as the offset where the
        // third record starts.
        thirdStarts = ar.bytesLeft();
        PutRecord(ar, QStringLiteral("Three"), 1, 3, 1, 0);
    }
    const QString path = userFile(QStringLiteral("cut.abb"));
    // Every cut short of the whole file, down to an empty one, still loads with true, reports
    // partial and shows exactly one message naming the file.
    for (qsizetype cut = 0; cut < bytes.size(); ++cut) {
        putFile(path, bytes.left(cut));
        messages.shown.clear();
        CKwTBT root;
        bool partial = false;
        ASSERT_TRUE(LoadBookIndex(context, root, path, &partial)) << cut;
        EXPECT_TRUE(partial) << cut;
        ASSERT_EQ(shownTexts(), std::vector<QString>{QStringLiteral("failed to open file : ") + path}) << cut;
        // Once the cut reaches the third record, the first two children were read whole and are
        // kept with their resolved files.
        if (cut >= thirdStarts) {
            ASSERT_GE(root.children.size(), 2u) << cut;
            EXPECT_EQ(root.children[0]->name, QStringLiteral("One"));
            EXPECT_EQ(root.children[1]->GetFile(), QStringLiteral("UserBooks\\BP\\B0002.abk"));
        }
    }
}

TEST_F(BookTreeTest, IndexDeeperThanTheCapIsDamage) {
    // A chain of folders depth levels below the root, one page at its end.
    auto chain = [](int depth) {
        // chain(n) writes the root, n − 1 folders with one child each, and the page: n + 1 nodes,
        // with the page n levels below the root. For n = 3 that is root, F, F, P.
        QByteArray bytes;
        Archive ar(&bytes, Archive::Store);
        PutRecord(ar, QString(), 0, 0, 0, 1);
        for (int level = 1; level < depth; ++level) PutRecord(ar, QStringLiteral("F"), 0, 0, 1, 1);
        PutRecord(ar, QStringLiteral("P"), 1, 1, 1, 0);
        return bytes;
    };
    const QString path = userFile(QStringLiteral("deep.abb"));
    putFile(path, chain(kMaxBookIndexDepth));
    CKwTBT root;
    bool partial = true;
    ASSERT_TRUE(LoadBookIndex(context, root, path, &partial));
    EXPECT_FALSE(partial);
    // At the cap the chain loads whole, with every node plus the root.
    EXPECT_EQ(root.CountNodes(), kMaxBookIndexDepth + 1);

    putFile(path, chain(kMaxBookIndexDepth + 1));
    CKwTBT deeper;
    ASSERT_TRUE(LoadBookIndex(context, deeper, path, &partial));
    EXPECT_TRUE(partial);
    // One level past the cap the record beyond it is dropped. The count then matches the capped
    // tree, the load is partial and one message is shown.
    EXPECT_EQ(deeper.CountNodes(), kMaxBookIndexDepth + 1) << "the levels within the cap stay";
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(BookTreeTest, HugeChildCountIsRefusedBeforeAnyNodeIsMade) {
    QByteArray bytes;
    {
        Archive ar(&bytes, Archive::Store);
        // The root claims 0x7FFFFFFF children while only one record follows it.
        PutRecord(ar, QStringLiteral("R"), 0, 0, 0, 0x7FFFFFFF);
        PutRecord(ar, QStringLiteral("A"), 1, 1, 1, 0);
    }
    const QString path = userFile(QStringLiteral("huge.abb"));
    putFile(path, bytes);
    CKwTBT root;
    bool partial = false;
    ASSERT_TRUE(LoadBookIndex(context, root, path, &partial));
    EXPECT_TRUE(partial);
    // The count is refused before any child is made, even from the whole record after it, yet the
    // root keeps its own name.
    EXPECT_TRUE(root.children.empty());
    EXPECT_EQ(root.name, QStringLiteral("R"));
}

}  // namespace
}  // namespace toliva::test
