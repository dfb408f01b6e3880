// The book library: the two indexes merged and the user's part saved, the
// user's commands on their books, and packets written and read, including
// packets made to do harm.
#include "library/data/BookLibrary.h"

#include "LibraryTestSupport.h"

#include "platform/Archive.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace toliva::test {
namespace {

using Snapshot = std::map<QString, QByteArray>;

// Every file below folder, by relative path, with its bytes.
Snapshot SnapshotOf(const QString& folder) {
    // Keys are the paths with the folder prefix cut off, so two snapshots of the same folder taken
    // at different times compare file by file, and any changed byte shows up as a differing value.
    Snapshot files;
    // Hidden and system files are listed too, and subfolders are walked, so no file the code under
    // test writes can be missed by the comparison.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[path.mid(folder.size())] = readFile(path);
    }
    return files;
}

// One page block of a packet as Packet writes it: the page number, a stated length, then the
// bytes.
struct PacketPage {
    int32_t number;
    QByteArray bytes;     // empty: length 0
    // -2 is the marker because -1, 0 and extreme lengths must stay writable as lies. For example,
    // {3, {}, -1} writes length -1 followed by no bytes.
    int32_t length = -2;  // other than -2: the length written, whatever the bytes
};

// One index record: name, kind, number, source, then the count of direct children. Those children
// follow it depth first, as BookIndex and the expected export index show. In the export index, M
// has count 2 (A and P4) and A has count 3.
void PutRecord(Archive& ar, const QString& name, int32_t kind, int32_t number, uint8_t source, int32_t count) {
    ar.writeString(name);
    ar.writeI32(kind);
    ar.writeI32(number);
    ar.writeU8(source);
    ar.writeI32(count);
}

// The layout is the page count, then for each page its number, length and bytes, then the index
// length and the index bytes. For example, Packet({{3, "x"}}, idx) holds 1, 3, 1, 'x', idx.size()
// and idx.
QByteArray Packet(const std::vector<PacketPage>& pages, const QByteArray& index) {
    QByteArray bytes;
    Archive ar(&bytes, Archive::Store);
    ar.writeI32(int32_t(pages.size()));
    for (const PacketPage& p : pages) {
        ar.writeI32(p.number);
        // The stated length can disagree with the bytes that follow, which is how the tests build
        // damaged or hostile blocks.
        ar.writeI32(p.length != -2 ? p.length : int32_t(p.bytes.size()));
        ar.writeBytes(p.bytes.constData(), p.bytes.size());
    }
    ar.writeI32(int32_t(index.size()));
    ar.writeBytes(index.constData(), index.size());
    return bytes;
}

// An index: a nameless root with one book "Book" holding pages of the
// given numbers (named "P<n>").
QByteArray BookIndex(const std::vector<int32_t>& numbers, uint8_t source = 1) {
    QByteArray bytes;
    Archive ar(&bytes, Archive::Store);
    // The root always has source 0 and exactly one child, the book.
    PutRecord(ar, QString(), 0, 0, 0, 1);
    PutRecord(ar, QStringLiteral("Book"), 0, 0, source, int32_t(numbers.size()));
    // Kind 1 marks a page. Book and pages share one source, so with source 0, as the hostile
    // test's good packet uses, the packet marks nothing as the user's.
    for (int32_t n : numbers) PutRecord(ar, QStringLiteral("P%1").arg(n), 1, n, source, 0);
    return bytes;
}

class BookPacketTest : public LibraryFixture {
protected:
    // ExportPacket writes into out, so that folder must exist before any test exports.
    BookPacketTest() { QDir().mkpath(m_root.path() + QStringLiteral("/out")); }

    // The number is padded to four digits, so 5 gives B0005.abk. The library itself names the same
    // file with backslashes, as "UserBooks\\BP\\B0005.abk".
    QString userPage(int n) const { return userFile(QString::asprintf("UserBooks/BP/B%04d.abk", n)); }

    // A user book M with a folder A holding pages 3 and 5, an extension, and
    // page 4 directly in M; their files hold "page <n>".
    CKwTBT* MakeUserBook(BookLibrary& library) {
        CKwTBT* m = library.NewBook(QStringLiteral("M")).node;
        CKwTBT* a = m->AddChild(QStringLiteral("A"), CKwTBT::Folder, 0);
        for (int n : {3, 5}) a->AddChild(QStringLiteral("P%1").arg(n), CKwTBT::BookPage, n);
        // No file is written for the extension. On export its block comes out empty, and on import
        // it keeps its number.
        a->AddChild(QStringLiteral("Units"), CKwTBT::ExtensionPage, 2);
        m->AddChild(QStringLiteral("P4"), CKwTBT::BookPage, 4);
        // Only pages 3, 4 and 5 get files, so the user folder already holds B0003 to B0005 before
        // any import in these tests.
        for (int n : {3, 4, 5}) putFile(userPage(n), QByteArray("page ") + QByteArray::number(n));
        return m;
    }

    // Exports are written here, and the import tests put their packets here.
    QString packetPath() const { return m_root.path() + QStringLiteral("/out/books.xpk"); }
};

// Books made by the user must be back in creation order after a save and a fresh load, behind the
// book from the shipped index.
TEST_F(BookPacketTest, UserBooksAreMergedInReverseAndSavedSoTheyComeBackInOrder) {
    QByteArray shipped;
    {
        Archive ar(&shipped, Archive::Store);
        PutRecord(ar, QString(), 0, 0, 0, 1);
        PutRecord(ar, QStringLiteral("Shipped"), 0, 0, 0, 1);
        PutRecord(ar, QStringLiteral("Powers"), 1, 25, 0, 0);
    }
    // The shipped index lives in the program folder and holds one book with page Powers, number
    // 25.
    putFile(programFile(QStringLiteral("KwBooks/index.abb")), shipped);
    {
        BookLibrary library(context);
        library.LoadIndexes();
        for (const char* name : {"X", "Y"}) library.NewBook(QString::fromLatin1(name));
        // children[1] is X. After the reload, X / Page is found at B0001, the first free number in
        // an empty user folder.
        library.NewPage(library.root().children[1].get(), QStringLiteral("Page"));
        ASSERT_TRUE(library.SaveUserIndex());
        // Saving writes the index and the page file but leaves all three books in the tree.
        EXPECT_EQ(library.root().children.size(), 3u) << "saving takes no book from the tree";
    }
    // Destroying the library keeps the page file that NewPage wrote.
    EXPECT_TRUE(QFile::exists(userPage(1))) << "nothing deleted when the library goes";
    BookLibrary library(context);
    library.LoadIndexes();
    // A second LoadIndexes must not add the books again, so the count stays at three.
    library.LoadIndexes();  // once only
    ASSERT_EQ(library.root().children.size(), 3u);
    EXPECT_EQ(library.root().children[0]->name, QStringLiteral("Shipped"));
    EXPECT_EQ(library.root().children[1]->name, QStringLiteral("X"));
    EXPECT_EQ(library.root().children[2]->name, QStringLiteral("Y"));
    // FindPageByFile takes the backslash form of the path.
    EXPECT_EQ(library.FindPageByFile(QStringLiteral("UserBooks\\BP\\B0001.abk"))->titlePath,
              QStringLiteral("X / Page"));
    // For an unknown file, the first page in tree order is returned, here the shipped Powers.
    EXPECT_EQ(library.FindPageByFile(QStringLiteral("no such"))->name, QStringLiteral("Powers")) << "first page";
}

TEST_F(BookPacketTest, DamagedUserIndexIsKeptAsideBeforeItIsOverwritten) {
    const QByteArray whole = BookIndex({1, 2});
    // Dropping three bytes cuts into the last record, so the user index cannot be read whole.
    const QByteArray cut = whole.left(whole.size() - 3);
    putFile(userFile(QStringLiteral("UserBooks/index.abb")), cut);
    BookLibrary library(context);
    library.LoadIndexes();
    // The damaged index is reported once, when it is read.
    EXPECT_EQ(messages.shown.size(), 1u);
    // Before writing, SaveUserIndex keeps the damaged file as index.abb.bak with its bytes
    // unchanged.
    ASSERT_TRUE(library.SaveUserIndex());
    EXPECT_EQ(readFile(userFile(QStringLiteral("UserBooks/index.abb.bak"))), cut);
}

TEST_F(BookPacketTest, FreePageNumberIsTheFirstGap) {
    BookLibrary library(context);
    // With no user pages, the search yields 1.
    EXPECT_EQ(library.FindFreePageNumber(), 1);
    // With pages 1, 2 and 4 taken, the gaps are 3 and 5 onward.
    for (int n : {1, 2, 4}) putFile(userPage(n), "x");
    struct Case {
        int start, expected;
    };
    // A start below 1 is searched from 1, so 0 and -7 both give 3. A start at a free number
    // returns it, so 3 gives 3. Start 4 is taken, so it gives 5, and 9999 is free.
    for (const Case& c : {Case{1, 3}, Case{0, 3}, Case{-7, 3}, Case{3, 3}, Case{4, 5}, Case{9999, 9999}})
        EXPECT_EQ(library.FindFreePageNumber(c.start), c.expected) << c.start;
}

// Each command returns the message number the window shows: 0 for success, 1 for an empty name, 8
// for a selection that is not one of the user's books, folders or pages.
TEST_F(BookPacketTest, CommandsSayWhichMessageTheWindowShows) {
    BookLibrary library(context);
    CKwTBT* shipped = library.root().AddChild(QStringLiteral("Shipped"), CKwTBT::Folder, 0);
    CKwTBT* shippedPage = shipped->AddChild(QStringLiteral("S"), CKwTBT::BookPage, 25);
    // An empty book name is refused with message 1, and no book is made.
    EXPECT_EQ(library.NewBook(QString()).message, 1);
    CKwTBT* book = library.NewBook(QStringLiteral("Mine")).node;
    ASSERT_TRUE(book);
    EXPECT_EQ(book->source, CKwTBT::User);
    EXPECT_EQ(book->GetImageIndex(), 0);

    struct Case {
        CKwTBT* selected;
        const char* name;
        int message;
    };
    // No selection, a shipped folder, a shipped page and the root all give message 8. The user's
    // book with an empty name gives 1, so the name is checked after the selection.
    for (const Case& c : {Case{nullptr, "x", 8}, Case{shipped, "x", 8}, Case{shippedPage, "x", 8},
                          Case{&library.root(), "x", 8}, Case{book, "", 1}}) {
        EXPECT_EQ(library.NewFolder(c.selected, QString::fromLatin1(c.name)).message, c.message);
        EXPECT_EQ(library.NewPage(c.selected, QString::fromLatin1(c.name)).message, c.message);
    }

    CKwTBT* folder = library.NewFolder(book, QStringLiteral("Folder")).node;
    ASSERT_TRUE(folder);
    const BookLibrary::Outcome page = library.NewPage(folder, QStringLiteral("First"));
    ASSERT_EQ(page.message, 0);
    // The first page in an empty user folder takes number 1.
    EXPECT_EQ(page.node->GetFile(), QStringLiteral("UserBooks\\BP\\B0001.abk"));
    // The new page's file is an empty list titled with the name.
    QByteArray empty;
    {
        // A fresh page file holds the list colour from the context, the title, three empty strings
        // and a zero count.
        Archive ar(&empty, Archive::Store);
        ar.writeU32(context.listColour);
        ar.writeString(QStringLiteral("First"));
        for (int i = 0; i < 3; ++i) ar.writeString(QString());
        ar.writeI32(0);
    }
    EXPECT_EQ(readFile(userPage(1)), empty);
    // A page selected: the new page goes beside it, into its folder.
    CKwTBT* second = library.NewPage(page.node, QStringLiteral("Second")).node;
    ASSERT_TRUE(second);
    EXPECT_EQ(second->parent, folder);
    EXPECT_EQ(second->number, 2);

    // An empty name is refused and leaves the folder's name as it was.
    EXPECT_EQ(library.Rename(folder, QString()).message, 1);
    EXPECT_EQ(library.Rename(folder, QStringLiteral("Renamed")).message, 0);
    // Renaming a folder rebuilds the title paths of the nodes below it, joined with " / ".
    EXPECT_EQ(second->titlePath, QStringLiteral("Mine / Renamed / Second"));

    // Deleting a shipped node is refused.
    EXPECT_FALSE(library.Delete(shipped)) << "only the user's nodes";
    // Deleting a book deletes the files of all pages below it, including those in its folders.
    EXPECT_TRUE(library.Delete(book));
    EXPECT_FALSE(QFile::exists(userPage(1)));
    EXPECT_FALSE(QFile::exists(userPage(2)));
}

TEST_F(BookPacketTest, ExportWritesPagesInTreeOrderAndEmptyBlocksForWhatHasNoFile) {
    BookLibrary library(context);
    library.root().AddChild(QStringLiteral("Shipped"), CKwTBT::Folder, 0)->AddChild(QStringLiteral("S"), 1, 25);
    // Only shipped books are in the tree, so there is nothing of the user's to export.
    EXPECT_EQ(library.CheckExport(), BookLibrary::ExportCheck::NoUserBooks);
    CKwTBT* m = library.NewBook(QStringLiteral("M")).node;
    EXPECT_EQ(library.CheckExport(), BookLibrary::ExportCheck::NoPages);
    // A user book with no pages gives Nothing, and no packet file is made.
    EXPECT_EQ(library.ExportPacket(packetPath()), BookLibrary::PacketResult::Nothing);
    EXPECT_FALSE(QFile::exists(packetPath())) << "books without pages export nothing";
    // The empty book is removed so that only the book from MakeUserBook is exported.
    library.Delete(m);

    MakeUserBook(library);
    // With page 5's file gone, its block must still be written, but empty.
    QFile::remove(userPage(5));  // unreadable when written
    EXPECT_EQ(library.CheckExport(), BookLibrary::ExportCheck::Ready);
    bool saved = false;
    // The callback runs during an export that ends in Done.
    ASSERT_EQ(library.ExportPacket(packetPath(), [&] { saved = true; }), BookLibrary::PacketResult::Done);
    EXPECT_TRUE(saved);

    QByteArray index;
    {
        Archive ar(&index, Archive::Store);
        // The shipped folder is left out of the index. The root has source 0, and every user node
        // carries source 1.
        PutRecord(ar, QString(), 0, 0, 0, 1);
        PutRecord(ar, QStringLiteral("M"), 0, 0, 1, 2);
        PutRecord(ar, QStringLiteral("A"), 0, 0, 1, 3);
        PutRecord(ar, QStringLiteral("P3"), 1, 3, 1, 0);
        PutRecord(ar, QStringLiteral("P5"), 1, 5, 1, 0);
        PutRecord(ar, QStringLiteral("Units"), 2, 2, 1, 0);
        PutRecord(ar, QStringLiteral("P4"), 1, 4, 1, 0);
    }
    // Blocks follow tree order, depth first: 3, 5, the extension's 2, then 4. The missing page and
    // the extension both get empty blocks.
    EXPECT_EQ(readFile(packetPath()), Packet({{3, "page 3"}, {5, {}}, {2, {}}, {4, "page 4"}}, index));
    EXPECT_EQ(library.root().children.size(), 2u) << "the books stay in the tree";
}

TEST_F(BookPacketTest, ImportedPageThatCollidesTakesTheNextFreeNumber) {
    putFile(userPage(3), "mine");
    putFile(userPage(4), "mine too");
    {
        // SaveUserIndex refuses to write until LoadIndexes has read the user's books, so an
        // existing index cannot be overwritten by an empty tree.
        BookLibrary before(context);
        EXPECT_FALSE(before.SaveUserIndex()) << "nothing written before the user's books were read";
        before.LoadIndexes();
        before.NewBook(QStringLiteral("Had")).node->AddChild(QStringLiteral("Mine"), CKwTBT::BookPage, 3);
        ASSERT_TRUE(before.SaveUserIndex());
    }
    BookLibrary library(context);
    putFile(packetPath(), Packet({{3, "theirs"}}, BookIndex({3})));
    std::vector<CKwTBT*> imported;
    // The library here never called LoadIndexes, yet the saved index below still holds the book
    // the user had.
    ASSERT_EQ(library.ImportPacket(packetPath(), &imported), BookLibrary::PacketResult::Done);
    ASSERT_EQ(imported.size(), 1u);
    const CKwTBT* page = imported[0]->children.at(0).get();
    // Number 3 is taken, so the search from 3 skips 4 and lands on 5. The user's files 3 and 4
    // keep their bytes.
    EXPECT_EQ(page->number, 5);
    EXPECT_EQ(page->GetFile(), QStringLiteral("UserBooks\\BP\\B0005.abk"));
    EXPECT_EQ(readFile(userPage(5)), "theirs");
    EXPECT_EQ(readFile(userPage(3)), "mine");
    EXPECT_EQ(readFile(userPage(4)), "mine too");
    // The user index is written at once and names the new book beside the
    // one the user had.
    CKwTBT saved;
    // The user index is read back into a bare node to see what was written.
    ASSERT_TRUE(LoadBookIndex(context, saved, userFile(QStringLiteral("UserBooks/index.abb"))));
    ASSERT_EQ(saved.children.size(), 2u);
    // The imported book is listed before the book the user already had.
    EXPECT_EQ(saved.children[0]->name, QStringLiteral("Book"));
    EXPECT_EQ(saved.children[0]->children[0]->number, 5);
    EXPECT_EQ(saved.children[1]->name, QStringLiteral("Had"));
}

TEST_F(BookPacketTest, ExportThenImportGivesTheSameBooksUnderFreeNumbers) {
    BookLibrary library(context);
    MakeUserBook(library);
    ASSERT_EQ(library.ExportPacket(packetPath()), BookLibrary::PacketResult::Done);
    std::vector<CKwTBT*> imported;
    ASSERT_EQ(library.ImportPacket(packetPath(), &imported), BookLibrary::PacketResult::Done);
    ASSERT_EQ(imported.size(), 1u);
    std::vector<CKwTBT*> pages;
    imported[0]->CollectPages(pages);
    ASSERT_EQ(pages.size(), 4u);
    // Each page searches from its own number. Files 3 to 5 exist, so page 3 takes 6, page 5 then
    // takes 7, and page 4 takes 8.
    EXPECT_EQ(pages[0]->number, 6);
    EXPECT_EQ(pages[1]->number, 7);
    EXPECT_EQ(pages[2]->number, 2) << "an extension keeps its number";
    // An extension's file name comes from its number and not from the user folder.
    EXPECT_EQ(pages[2]->GetFile(), QStringLiteral("Lotra.dll"));
    EXPECT_EQ(pages[3]->number, 8);
    EXPECT_EQ(readFile(userPage(6)), "page 3");
    EXPECT_EQ(readFile(userPage(7)), "page 5");
    EXPECT_EQ(readFile(userPage(8)), "page 4");
    // No ninth file exists, so the extension's empty block wrote no page.
    EXPECT_FALSE(QFile::exists(userPage(9)));
}

TEST_F(BookPacketTest, PacketWithNoPagesImportsNothing) {
    BookLibrary library(context);
    putFile(packetPath(), Packet({}, BookIndex({})));
    // A packet with no pages gives Nothing. It adds no book and writes no user index.
    EXPECT_EQ(library.ImportPacket(packetPath()), BookLibrary::PacketResult::Nothing);
    EXPECT_TRUE(library.root().children.empty());
    EXPECT_FALSE(QFile::exists(userFile(QStringLiteral("UserBooks/index.abb"))));
    // A missing packet file gives CannotOpen.
    EXPECT_EQ(library.ImportPacket(m_root.path() + QStringLiteral("/none.xpk")),
              BookLibrary::PacketResult::CannotOpen);
}

// Two index nodes with the same number each take their own block, in order.
TEST_F(BookPacketTest, SameNumberTwiceGivesEachNodeItsOwnBlock) {
    BookLibrary library(context);
    putFile(packetPath(), Packet({{3, "first"}, {3, "second"}}, BookIndex({3, 3})));
    std::vector<CKwTBT*> imported;
    ASSERT_EQ(library.ImportPacket(packetPath(), &imported), BookLibrary::PacketResult::Done);
    const auto& kids = imported.at(0)->children;
    ASSERT_EQ(kids.size(), 2u);
    EXPECT_EQ(kids[0]->number, 3);
    // The second node finds 3 already used by the first import, so it takes 4.
    EXPECT_EQ(kids[1]->number, 4);
    EXPECT_EQ(readFile(userPage(3)), "first");
    EXPECT_EQ(readFile(userPage(4)), "second");
}

TEST_F(BookPacketTest, PagesWithoutBytesGetFreshPagesAndLowNumbersStartAtOne) {
    // Stale scratch files of an earlier import in the shared temporary folder
    // must not stand in for the missing block.
    putFile(tempFile(QStringLiteral("_B0000.abk")), "stale page");
    // These scratch names sit in the shared temporary folder. The import must neither read them in
    // place of missing blocks nor change them.
    putFile(tempFile(QStringLiteral("_B0003.abk")), "stale page");
    putFile(tempFile(QStringLiteral("_index.abb")), BookIndex({9, 9, 9}));
    BookLibrary library(context);
    // The blocks are number 0 with no bytes, -5 with bytes, and 3 with stated length -1 and no
    // bytes. Index node 12 has no block at all.
    putFile(packetPath(), Packet({{0, {}}, {-5, "minus five"}, {3, {}, -1}}, BookIndex({0, -5, 3, 12})));
    std::vector<CKwTBT*> imported;
    ASSERT_EQ(library.ImportPacket(packetPath(), &imported), BookLibrary::PacketResult::Done);
    const auto& kids = imported.at(0)->children;
    ASSERT_EQ(kids.size(), 4u);
    // Numbers below 1 are searched from 1. Page 0 takes 1, and -5 then takes 2 because 1 is used.
    // Pages 3 and 12 keep their numbers.
    EXPECT_EQ(kids[0]->number, 1);
    EXPECT_EQ(kids[1]->number, 2);
    EXPECT_EQ(kids[2]->number, 3);
    EXPECT_EQ(kids[3]->number, 12) << "no block at all";
    EXPECT_EQ(readFile(userPage(2)), "minus five");
    QByteArray empty;
    {
        Archive ar(&empty, Archive::Store);
        ar.writeU32(context.listColour);
        ar.writeString(QStringLiteral("P3"));
        for (int i = 0; i < 3; ++i) ar.writeString(QString());
        ar.writeI32(0);
    }
    // A block with no usable bytes gives a fresh empty page titled with the node's name, P3.
    EXPECT_EQ(readFile(userPage(3)), empty);
    EXPECT_TRUE(QFile::exists(userPage(1)));
    EXPECT_TRUE(QFile::exists(userPage(12)));
    EXPECT_EQ(readFile(tempFile(QStringLiteral("_B0003.abk"))), "stale page") << "not ours to touch";
}

// Pages the packet marks as shipped, extensions, and nodes of unknown kind must not point at or
// remove files outside the user's pages.
TEST_F(BookPacketTest, ShippedAndExtensionNodesOfAPacketStayHarmless) {
    putFile(userPage(3), "mine");
    putFile(programFile(QStringLiteral("KwBooks/BP/B0025.abk")), "shipped");
    putFile(programFile(QStringLiteral("Quend.dll")), "extension");
    QByteArray index;
    {
        Archive ar(&index, Archive::Store);
        PutRecord(ar, QString(), 0, 0, 0, 1);
        PutRecord(ar, QStringLiteral("Book"), 0, 0, 0, 4);
        // "Shipped?" has source 0 and number 25, the number of a file in the program folder.
        PutRecord(ar, QStringLiteral("Shipped?"), 1, 25, 0, 1);
        // These children sit below a page, below an extension and below an unknown kind, and all
        // three carry the number of the user's page 3.
        PutRecord(ar, QStringLiteral("Under a page"), 1, 3, 1, 0);
        PutRecord(ar, QStringLiteral("Ext"), 2, 1, 0, 1);
        PutRecord(ar, QStringLiteral("Under an extension"), 1, 3, 1, 0);
        PutRecord(ar, QStringLiteral("Odd"), 9, 7, 1, 1);
        PutRecord(ar, QStringLiteral("Under odd"), 1, 8, 1, 0);
        PutRecord(ar, QStringLiteral("Page 1"), 1, 1, 0, 0);
    }
    BookLibrary library(context);
    // Blocks go in the order of the index's page and extension nodes: 25, the extension 1, the
    // unknown kind's 7, then page 1.
    putFile(packetPath(), Packet({{25, "p25"}, {1, {}}, {7, {}}, {1, "p1"}}, index));
    std::vector<CKwTBT*> imported;
    ASSERT_EQ(library.ImportPacket(packetPath(), &imported), BookLibrary::PacketResult::Done);
    CKwTBT* book = imported.at(0);
    EXPECT_EQ(book->source, CKwTBT::User);
    // Kind 9 is dropped together with its child, leaving the page, the extension and Page 1.
    ASSERT_EQ(book->children.size(), 3u) << "the node of unknown kind is dropped";
    // Four counts the book and its three children, with nothing below them.
    EXPECT_EQ(book->CountNodes(), 4) << "nothing hangs below a page or an extension";
    // The page marked shipped becomes the user's own copy, B0025, holding the packet's bytes.
    EXPECT_EQ(book->children[0]->GetFile(), QStringLiteral("UserBooks\\BP\\B0025.abk"));
    EXPECT_EQ(book->children[1]->kind, CKwTBT::ExtensionPage);
    EXPECT_EQ(book->children[1]->number, 1) << "an extension is never renumbered";
    EXPECT_EQ(book->children[2]->number, 1);
    EXPECT_EQ(readFile(userPage(25)), "p25");
    EXPECT_EQ(readFile(userPage(1)), "p1");
    // The extension's block wrote no user page, so Page 1 kept number 1 and no page took 2.
    EXPECT_FALSE(QFile::exists(userPage(2))) << "the extension is not copied";

    // Deleting the imported book removes only the user's copies.
    ASSERT_TRUE(library.Delete(book));
    EXPECT_FALSE(QFile::exists(userPage(25)));
    EXPECT_FALSE(QFile::exists(userPage(1)));
    EXPECT_EQ(readFile(programFile(QStringLiteral("KwBooks/BP/B0025.abk"))), "shipped");
    EXPECT_EQ(readFile(programFile(QStringLiteral("Quend.dll"))), "extension");
    // Page 3 survives the delete because the nodes that named it were dropped on import.
    EXPECT_EQ(readFile(userPage(3)), "mine") << "no node of the packet named the user's own page";
}

TEST_F(BookPacketTest, HostilePacketsTouchNothingOutsideTheUserFolderAndLoseNothing) {
    // A shipped page, a scratch file and the user's own page all use number 3. The user index
    // already lists that page.
    putFile(programFile(QStringLiteral("KwBooks/BP/B0003.abk")), "shipped");
    putFile(tempFile(QStringLiteral("_B0003.abk")), "stale");
    putFile(userPage(3), "mine");
    putFile(userFile(QStringLiteral("UserBooks/index.abb")), BookIndex({3}));
    const Snapshot program = SnapshotOf(context.programFolder);
    const Snapshot temp = SnapshotOf(context.tempFolder);

    std::vector<QByteArray> packets;
    const QByteArray good = Packet({{3, "page three"}, {4, "page four"}}, BookIndex({3, 4}, 0));
    // Every prefix of the good packet is tried, from the empty file up to one byte short.
    for (qsizetype cut = 0; cut < good.size(); ++cut) packets.push_back(good.left(cut));
    // These blocks state a length near the int32 limit, positive or negative, with one byte
    // behind.
    packets.push_back(Packet({{3, "x", 0x7FFFFFFF}}, BookIndex({3})));
    packets.push_back(Packet({{3, "x", -0x7FFFFFFF}}, BookIndex({3})));
    // The index is replaced by four bytes that do not form its records.
    packets.push_back(Packet({{3, "x"}}, QByteArray("\xFF\xFF\xFF\xFF", 4)));
    {
        QByteArray huge;
        Archive ar(&huge, Archive::Store);
        // The header claims the largest int32 page count, and only one number follows.
        ar.writeI32(0x7FFFFFFF);
        ar.writeI32(3);
        packets.push_back(huge);
    }
    for (size_t i = 0; i < packets.size(); ++i) {
        putFile(packetPath(), packets[i]);
        BookLibrary library(context);
        library.LoadIndexes();
        const size_t before = library.root().children.size();
        messages.shown.clear();
        const BookLibrary::PacketResult result = library.ImportPacket(packetPath());
        // A Damaged import leaves the tree as it was and shows exactly one message naming the
        // packet.
        if (result == BookLibrary::PacketResult::Damaged) {
            EXPECT_EQ(library.root().children.size(), before) << i;
            EXPECT_EQ(shownTexts(), std::vector<QString>{QStringLiteral("failed to open file : ") + packetPath()})
                << i;
        }
        // No broken packet may import.
        EXPECT_NE(result, BookLibrary::PacketResult::Done) << i;
        // ASSERT stops at the first packet that changes the program or temporary folder, since
        // later packets would then compare against altered files.
        ASSERT_EQ(SnapshotOf(context.programFolder), program) << i;
        ASSERT_EQ(SnapshotOf(context.tempFolder), temp) << i;
        ASSERT_EQ(readFile(userPage(3)), "mine") << i;
    }
    // The whole packet, for contrast, imports both pages beside the user's.
    putFile(packetPath(), good);
    BookLibrary library(context);
    library.LoadIndexes();
    // The good packet marks its pages source 0, yet they import as the user's. Page 3 moves to 4,
    // and page 4 then moves to 5.
    ASSERT_EQ(library.ImportPacket(packetPath()), BookLibrary::PacketResult::Done);
    EXPECT_EQ(readFile(userPage(4)), "page three");
    EXPECT_EQ(readFile(userPage(5)), "page four");
    EXPECT_EQ(readFile(userPage(3)), "mine");
    EXPECT_EQ(SnapshotOf(context.programFolder), program);
    EXPECT_EQ(SnapshotOf(context.tempFolder), temp);
}

// A packet of count pages numbered number, each "page <i>", in one book.
QByteArray ManyPages(int count, int32_t number) {
    // All pages share one number, so each one must find its own free number. The bytes "page i"
    // tie each file to its place in the packet.
    std::vector<PacketPage> pages;
    std::vector<int32_t> numbers;
    for (int i = 0; i < count; ++i) {
        pages.push_back({number, QByteArray("page ") + QByteArray::number(i)});
        numbers.push_back(number);
    }
    return Packet(pages, BookIndex(numbers));
}

TEST_F(BookPacketTest, PacketsBeyondTheBoundsAreRefusedBeforeAnythingIsWritten) {
    putFile(userPage(1), "mine");
    QByteArray manyNodes;
    {
        // One page, but an index of more books than a packet may hold.
        Archive ar(&manyNodes, Archive::Store);
        // The root claims kMaxPacketNodes + 1 children, and that many records follow.
        PutRecord(ar, QString(), 0, 0, 0, kMaxPacketNodes + 1);
        // Only the first record is a page (kind 1) and the rest are books, so the packet holds one
        // page but too many nodes.
        for (int i = 0; i <= kMaxPacketNodes; ++i) PutRecord(ar, QStringLiteral("B"), i == 0 ? 1 : 0, 1, 1, 0);
    }
    struct Case {
        const char* what;
        QByteArray packet;
        qint64 sizeOnDisk;  // the file is stretched to this size (0: as written)
    };
    const std::vector<Case> cases = {
        {"twenty thousand pages", ManyPages(20000, 1), 0},
        {"one page more than allowed", ManyPages(kMaxPacketPages + 1, 1), 0},
        {"too many books and folders", Packet({{1, "p"}}, manyNodes), 0},
        {"more bytes than allowed", ManyPages(2, 1), kMaxPacketBytes + 1},
    };
    for (const Case& c : cases) {
        putFile(packetPath(), c.packet);
        // resize pads the file beyond the written packet, so only the size is over the limit.
        if (c.sizeOnDisk) {
            QFile file(packetPath());
            ASSERT_TRUE(file.resize(c.sizeOnDisk)) << c.what;
        }
        BookLibrary library(context);
        library.LoadIndexes();
        // The snapshot is taken after LoadIndexes, so only the import itself can change it.
        const Snapshot before = SnapshotOf(context.userFolder);
        messages.shown.clear();
        // Each case must be refused as TooLarge, with no page written, no book added and no
        // message shown.
        EXPECT_EQ(library.ImportPacket(packetPath()), PacketResult::TooLarge) << c.what;
        EXPECT_TRUE(library.root().children.empty()) << c.what;
        EXPECT_EQ(SnapshotOf(context.userFolder), before) << c.what;
        EXPECT_TRUE(messages.shown.empty()) << c.what;
    }
    // Exactly as many pages as allowed are imported.
    putFile(packetPath(), ManyPages(kMaxPacketPages, 1));
    BookLibrary library(context);
    std::vector<CKwTBT*> imported;
    ASSERT_EQ(library.ImportPacket(packetPath(), &imported), PacketResult::Done);
    ASSERT_EQ(imported.size(), 1u);
    EXPECT_EQ(imported[0]->children.size(), size_t(kMaxPacketPages));
    EXPECT_EQ(readFile(userPage(1)), "mine");
}

TEST_F(BookPacketTest, PagesTakeTheFreeNumbersAroundTheUsersOwnInOrder) {
    // The user's pages 1 to 50 and 60, and a link that points nowhere at 55.
    for (int n = 1; n <= 50; ++n) putFile(userPage(n), "mine");
    putFile(userPage(60), "mine");
    // The link points at a file that does not exist, so QFile::exists is false for it. Number 55
    // must still count as taken, and the link must not be followed or replaced.
    ASSERT_TRUE(QFile::link(userFile(QStringLiteral("nowhere")), userPage(55)));
    putFile(packetPath(), ManyPages(300, 1));
    BookLibrary library(context);
    std::vector<CKwTBT*> imported;
    ASSERT_EQ(library.ImportPacket(packetPath(), &imported), PacketResult::Done);
    ASSERT_EQ(imported.size(), 1u);
    std::vector<int32_t> numbers;
    for (const auto& page : imported[0]->children) numbers.push_back(page->number);
    std::vector<int32_t> expected;
    // The free numbers run from 51 upward, skipping 55 and 60. Three hundred of them end at 352.
    for (int n = 51; expected.size() < 300; ++n)
        if (n != 55 && n != 60) expected.push_back(n);
    EXPECT_EQ(numbers, expected);
    for (size_t i = 0; i < numbers.size(); ++i)
        ASSERT_EQ(readFile(userPage(numbers[i])), QByteArray("page ") + QByteArray::number(qsizetype(i)));
    for (int n = 1; n <= 50; ++n) ASSERT_EQ(readFile(userPage(n)), "mine");
    EXPECT_EQ(readFile(userPage(60)), "mine");
    EXPECT_TRUE(QFileInfo(userPage(55)).isSymLink());
}

TEST_F(BookPacketTest, AnImportStoppedOrNotMergedLeavesNoPageBehind) {
    putFile(userPage(2), "mine");
    putFile(packetPath(), ManyPages(20, 1));
    const Snapshot before = SnapshotOf(context.userFolder);
    {
        // Stopped after the fifth page.
        PacketImport import = PreparePacketImport(context, packetPath(), [](int done, int) { return done < 5; });
        EXPECT_EQ(import.result, PacketResult::Cancelled);
        EXPECT_FALSE(import.root);
        // Pages already written before the stop are removed again.
        EXPECT_EQ(SnapshotOf(context.userFolder), before);
    }
    {
        // Done on its thread, but the list went before it was merged.
        PacketImportTask task(context, packetPath());
        while (!task.finished()) QThread::msleep(1);
        // While the finished task is alive, all twenty pages are on disk. The task is destroyed
        // without take() at the end of the scope.
        EXPECT_EQ(SnapshotOf(context.userFolder).size(), before.size() + 20);
    }
    // Dropping a task whose result was never taken removes its pages.
    EXPECT_EQ(SnapshotOf(context.userFolder), before);
    {
        // Taken and merged: the pages stay.
        PacketImportTask task(context, packetPath());
        PacketImport import = task.take();
        ASSERT_EQ(import.result, PacketResult::Done);
        BookLibrary library(context);
        // Merging keeps the twenty pages and writes the user index, one more file.
        EXPECT_EQ(library.MergePacketImport(import), PacketResult::Done);
    }
    EXPECT_EQ(SnapshotOf(context.userFolder).size(), before.size() + 20 + 1);  // and the index
}

TEST_F(BookPacketTest, AnIndexThatCannotBeWrittenIsReportedAndTheBooksStay) {
    // A folder where the user's index goes: nothing can be written there.
    QDir().mkpath(userFile(QStringLiteral("UserBooks/index.abb")));
    putFile(packetPath(), Packet({{3, "three"}}, BookIndex({3})));
    BookLibrary library(context);
    std::vector<CKwTBT*> imported;
    // The failure is reported as IndexNotSaved, but the book is still in the tree and its page
    // file stays written.
    EXPECT_EQ(library.ImportPacket(packetPath(), &imported), PacketResult::IndexNotSaved);
    ASSERT_EQ(imported.size(), 1u);
    EXPECT_EQ(library.root().children.size(), 1u);
    EXPECT_EQ(readFile(userPage(3)), "three");
}

}  // namespace
}  // namespace toliva::test
