// The page history and favourites: their files, the clean-up before a menu
// shows them, the current page's entry, and the steps to the next and
// previous page.
#include "library/data/BookTree.h"
#include "library/data/FormulaList.h"
#include "library/data/PageLists.h"

#include "LibraryTestSupport.h"

#include "model/tree/EqModel.h"
#include "platform/Archive.h"
#include "platform/UserFiles.h"

#include "common/ModelFixtures.h"

#include <gtest/gtest.h>

namespace toliva::test {
namespace {

class PageListTest : public LibraryFixture {
protected:
    // Builds the expected file bytes without the code under test: a 32-bit count, then each
    // string, written through an Archive in Store mode. Tests compare saved files with it and cut
    // it short to make damaged files.
    static QByteArray ListBytes(const QStringList& list) {
        QByteArray bytes;
        Archive ar(&bytes, Archive::Store);
        ar.writeI32(int32_t(list.size()));
        for (const QString& s : list) ar.writeString(s);
        return bytes;
    }
};

TEST_F(PageListTest, FileHoldsCountAndStringsAndRoundTrips) {
    const QStringList list{PageListEntry(QStringLiteral("KwBooks\\BP\\B0025.abk"), QStringLiteral("Algebra / Powers")),
                           PageListEntry(QStringLiteral("UserBooks\\BP\\B0001.abk"), QStringLiteral("Mine / Page"))};
    const QString path = userFile(kHistoryFileName);
    // The saved file must be exactly count plus strings, no header or padding, so any change to
    // the format breaks this comparison first.
    ASSERT_TRUE(SavePageList(path, list));
    EXPECT_EQ(readFile(path), ListBytes(list));
    // Starts true so the test sees LoadPageList clear it on a whole read, not just leave it alone.
    bool partial = true;
    EXPECT_EQ(LoadPageList(context, path, 12, &partial), list);
    EXPECT_FALSE(partial);
    // A missing file reads as an empty list, and the check below shows it is not reported to the
    // user.
    EXPECT_TRUE(LoadPageList(context, userFile(QStringLiteral("none.dat")), 12).isEmpty());
    EXPECT_TRUE(shownTexts().empty());
}

TEST_F(PageListTest, ReadsAtMostTheLimit) {
    QStringList forty;
    // Entries take the "file###title" form; forty is well above both the limit of 5 and the
    // history limit of 12.
    for (int i = 0; i < 40; ++i) forty << QStringLiteral("KwBooks\\BP\\B%1.abk###Page %1").arg(i);
    const QString path = userFile(kFavouritesFileName);
    putFile(path, ListBytes(forty));
    // The limit cuts the result to the first entries in file order; a limit above the count (100
    // against 40) returns all forty.
    EXPECT_EQ(LoadPageList(context, path, 5), forty.mid(0, 5));
    EXPECT_EQ(LoadPageList(context, path, 100), forty);
    // Only what is read must be whole: a file cut after the fifth entry still
    // gives five entries at limit 5.
    const QByteArray fiveWhole = ListBytes(forty).left(ListBytes(forty.mid(0, 5)).size());
    putFile(path, fiveWhole);
    EXPECT_EQ(LoadPageList(context, path, 5), forty.mid(0, 5));
    EXPECT_TRUE(shownTexts().empty());
}

TEST_F(PageListTest, DamagedFileKeepsWholeEntriesAndSaysSo) {
    const QStringList three{QStringLiteral("a###A"), QStringLiteral("b###B"), QStringLiteral("c###C")};
    const QByteArray bytes = ListBytes(three);
    const QString path = userFile(kHistoryFileName);
    // Dropping the last byte breaks only the third string, so the two whole entries before it come
    // back, partial is set, and exactly one message naming the path is shown.
    putFile(path, bytes.left(bytes.size() - 1));
    bool partial = false;
    EXPECT_EQ(LoadPageList(context, path, 12, &partial), three.mid(0, 2));
    EXPECT_TRUE(partial);
    EXPECT_EQ(shownTexts(), std::vector<QString>{QStringLiteral("failed to open file : ") + path});

    // The count field promises more entries than the following byte can hold; the read must give
    // up on the missing bytes rather than trust the count.
    putFile(path, fromHex("FF FF FF 7F 00"));
    EXPECT_TRUE(LoadPageList(context, path, 100).isEmpty()) << "a huge count is bounded by the bytes left";
    // A count field alone, with nothing after it, also reads as empty.
    putFile(path, fromHex("FF FF FF FF"));
    EXPECT_TRUE(LoadPageList(context, path, 100).isEmpty());
}

// The history and favourites at the end of a run: a damaged file is kept
// unless the list changed (then as ".bak"); two copies keep each other's
// entries, at most the limit of them.
TEST_F(PageListTest, TheUserFileIsKeptWhenDamagedAndMergedWithAnotherCopys) {
    const QStringList three{QStringLiteral("a###A"), QStringLiteral("b###B"), QStringLiteral("c###C")};
    const QString path = userFile(kHistoryFileName);
    const QByteArray cut = ListBytes(three).chopped(1);
    putFile(path, cut);
    // Records what the load saw; SaveUserPageList uses it to tell an unchanged list, a damaged
    // file and a file rewritten by another copy apart.
    PageListRead read;
    QStringList list = LoadUserPageList(context, path, 12, &read);
    QString reason;
    EXPECT_TRUE(SaveUserPageList(path, list, read, 12, &reason));
    // The list still matches what the damaged file gave (a, b), so the file is not rewritten and
    // keeps its cut bytes.
    EXPECT_EQ(readFile(path), cut);
    list.prepend(QStringLiteral("d###D"));
    EXPECT_TRUE(SaveUserPageList(path, list, read, 12, &reason));
    // Once the list changed, the damaged bytes survive as path + ".bak" and the file holds the new
    // list: d, a, b.
    EXPECT_EQ(readFile(path + ".bak"), cut);
    EXPECT_EQ(readFile(path), ListBytes({"d###D", "a###A", "b###B"}));

    PageListRead firstRead, secondRead;
    // Both copies read d, a, b at limit 4, as two running copies of the program would.
    QStringList first = LoadUserPageList(context, path, 4, &firstRead);
    QStringList second = LoadUserPageList(context, path, 4, &secondRead);
    first.prepend(QStringLiteral("e###E"));
    second.removeAll(QStringLiteral("a###A"));
    second.prepend(QStringLiteral("f###F"));
    ASSERT_TRUE(SaveUserPageList(path, first, firstRead, 4, &reason));
    // The file still held what firstRead saw, so this save writes e, d, a, b without merging.
    EXPECT_TRUE(TakeMergedFiles().isEmpty());
    // The file now differs from secondRead, so the save merges: second's f, d, b keeps its own
    // removal of a and gains e from the other copy, giving f, d, b, e, at most 4 entries, and the
    // list passed in is updated to match.
    ASSERT_TRUE(SaveUserPageList(path, second, secondRead, 4, &reason));
    EXPECT_EQ(TakeMergedFiles(), QStringList{QDir::toNativeSeparators(path)});
    EXPECT_EQ(second, (QStringList{"f###F", "d###D", "b###B", "e###E"}));
    EXPECT_EQ(LoadPageList(context, path, 12), second);
}

TEST_F(PageListTest, NormalizationKeepsExistingPagesOnceUpToTheLimit) {
    // Shipped pages are looked for under the program folder and user pages under the user folder,
    // so each gets its file there.
    putFile(programFile(QStringLiteral("KwBooks/BP/B0025.abk")), "p");
    putFile(userFile(QStringLiteral("UserBooks/BP/B0001.abk")), "p");
    QDir().mkpath(programFile(QStringLiteral("KwBooks/BP/B0030.abk")));  // a folder is no page
    const QString shipped = QStringLiteral("KwBooks\\BP\\B0025.abk###Algebra / Powers");
    const QString user = QStringLiteral("userbooks\\BP\\B0001.abk###Mine / Page");
    const QStringList list{QStringLiteral("KwBooks\\BP\\B0099.abk###Gone"),
                           shipped,
                           QStringLiteral("###No file"),
                           shipped,
                           QStringLiteral("KwBooks\\BP\\B0030.abk###Folder"),
                           user,
                           QStringLiteral("UserBooks\\BP\\B0025.abk###Shipped number, user side")};
    // Trace: "Gone" has no file, "###No file" has an empty name, the second shipped is a
    // duplicate, B0030 is a folder, and B0025 on the user side is absent from the user folder.
    // Only shipped and user remain, and user matches despite its lower-case "userbooks".
    EXPECT_EQ(NormalizePageList(context, list, 12), (QStringList{shipped, user}));
    // The limit counts kept entries, so at 1 only the first surviving entry remains.
    EXPECT_EQ(NormalizePageList(context, list, 1), (QStringList{shipped}));
    QFile::remove(userFile(QStringLiteral("UserBooks/BP/B0001.abk")));
    EXPECT_EQ(NormalizePageList(context, list, 12), (QStringList{shipped}));
    // An entry splits at "###" into its page file and its title.
    EXPECT_EQ(PageListEntryFile(shipped), QStringLiteral("KwBooks\\BP\\B0025.abk"));
    EXPECT_EQ(PageListEntryTitle(shipped), QStringLiteral("Algebra / Powers"));
}

TEST_F(PageListTest, ExtensionEntriesStayWhileTheirLibraryIsInTheProgramFolder) {
    // The book data names the converters "Lotra.dll" and "Quend.dll"; here
    // they are "libLotra.so" and "libQuend.so" beside the program.
    putFile(programFile(QStringLiteral("libLotra.so")), "so");
    putFile(programFile(QStringLiteral("Quend.dll")), "a file of the data's name is not the library");
    putFile(userFile(QStringLiteral("libQuend.so")), "the user folder is never searched");
    // PageListEntry joins a file and a title into one list string, the form the list functions
    // take apart again.
    const QString units = PageListEntry(QStringLiteral("Lotra.dll"), QStringLiteral("Tools / Unit converter"));
    const QString bases = PageListEntry(QStringLiteral("Quend.dll"), QStringLiteral("Tools / Number base converter"));
    const QStringList list{units, bases, units,
                           PageListEntry(QStringLiteral("Lotra.DLL"), QStringLiteral("Upper case")),
                           PageListEntry(QStringLiteral("..\\..\\Lotra.dll"), QStringLiteral("Folders dropped"))};
    // units is kept once, bases has no libQuend.so in the program folder, "Lotra.DLL" fails on
    // case, and the "..\\..\\" entry maps to libLotra.so once its folders are dropped, so it
    // stays.
    EXPECT_EQ(NormalizePageList(context, list, 12), (QStringList{units, list[4]}));
    EXPECT_TRUE(PageFileExists(context, QStringLiteral("Lotra.dll")));
    EXPECT_FALSE(PageFileExists(context, QStringLiteral("Quend.dll")));
    EXPECT_FALSE(PageFileExists(context, QStringLiteral("Lotra.DLL")));
    // A name with nothing before ".dll" maps to no library.
    EXPECT_FALSE(PageFileExists(context, QStringLiteral(".dll")));

    putFile(programFile(QStringLiteral("libQuend.so")), "so");
    EXPECT_EQ(NormalizePageList(context, list, 12), (QStringList{units, bases, list[4]}));
    QFile::remove(programFile(QStringLiteral("libLotra.so")));
    // Removing libLotra.so drops every entry that named Lotra, including the one with folders.
    EXPECT_EQ(NormalizePageList(context, list, 12), (QStringList{bases}));
}

TEST_F(PageListTest, CurrentPageEntryGoesFirstOnceAndIsFoundExactly) {
    QStringList history{QStringLiteral("a###A"), QStringLiteral("b###B"), QStringLiteral("a###A")};
    // The current entry moves to the front and any other copy of it is removed, so a, b, a becomes
    // a, b.
    UpdatePageList(history, QStringLiteral("a###A"), false);
    EXPECT_EQ(history, (QStringList{QStringLiteral("a###A"), QStringLiteral("b###B")}));
    UpdatePageList(history, QStringLiteral("b###B"), false);
    UpdatePageList(history, QStringLiteral("b###B"), false);
    EXPECT_EQ(history, (QStringList{QStringLiteral("b###B"), QStringLiteral("a###A")}));
    // With true the entry is taken out of the list instead of put first.
    UpdatePageList(history, QStringLiteral("b###B"), true);
    EXPECT_EQ(history, (QStringList{QStringLiteral("a###A")}));

    // The match needs both the file and the title exactly, case included, against the stored
    // "a###A".
    EXPECT_TRUE(IsCurrentPageFavourite(history, QStringLiteral("a"), QStringLiteral("A")));
    EXPECT_FALSE(IsCurrentPageFavourite(history, QStringLiteral("a"), QStringLiteral("a")));
    EXPECT_FALSE(IsCurrentPageFavourite(history, QStringLiteral("A"), QStringLiteral("A")));
}

TEST_F(PageListTest, NextAndPreviousWalkAllPagesAndStopAtTheEnds) {
    CKwTBT root;
    CKwTBT* f = root.AddChild(QStringLiteral("F"), CKwTBT::Folder, 0);
    CKwTBT* p1 = f->AddChild(QStringLiteral("P1"), CKwTBT::BookPage, 1);
    CKwTBT* e = f->AddChild(QStringLiteral("E"), CKwTBT::ExtensionPage, 1);
    // The tree is F{P1, E} then G{P2}. Walking goes depth first over pages and extension pages and
    // passes over folders.
    CKwTBT* p2 = root.AddChild(QStringLiteral("G"), CKwTBT::Folder, 0)->AddChild(QStringLiteral("P2"), 1, 2);

    EXPECT_EQ(FindNextPage(root, p1).node, e);
    EXPECT_EQ(FindNextPage(root, e).node, p2);
    // Past the last page there is no node and the result carries message 6; before the first page
    // it carries 5.
    EXPECT_EQ(FindNextPage(root, p2).message, 6);
    EXPECT_EQ(FindNextPage(root, p2).node, nullptr);
    EXPECT_EQ(FindPreviousPage(root, p2).node, e);
    EXPECT_EQ(FindPreviousPage(root, p1).message, 5);
    // With no current page, Next starts at the first page, while Previous reports the start
    // message.
    EXPECT_EQ(FindNextPage(root, nullptr).node, p1) << "without a current page: the first";
    EXPECT_EQ(FindPreviousPage(root, nullptr).message, 5);
    CKwTBT empty;
    // A tree with no pages gives the end message even without a current page.
    EXPECT_EQ(FindNextPage(empty, nullptr).message, 6);
}

TEST_F(PageListTest, CurrentPageExistsOnlyAsAFile) {
    putFile(programFile(QStringLiteral("KwBooks/BP/B0025.abk")), "p");
    putFile(userFile(QStringLiteral("UserBooks/BP/B0002.abk")), "p");
    EXPECT_TRUE(PageFileExists(context, QStringLiteral("KwBooks\\BP\\B0025.abk")));
    // The "UserBooks" prefix matches in any case and sends the lookup to the user folder.
    EXPECT_TRUE(PageFileExists(context, QStringLiteral("USERBOOKS\\BP\\B0002.abk")));
    // The same page number under UserBooks is looked for only in the user folder, where no B0025
    // exists.
    EXPECT_FALSE(PageFileExists(context, QStringLiteral("UserBooks\\BP\\B0025.abk")));
    EXPECT_FALSE(PageFileExists(context, QString()));
    // A path naming a folder does not count as a page.
    EXPECT_FALSE(PageFileExists(context, QStringLiteral("KwBooks\\BP")));
}

// A page list with one formula and its (made-up) picture bytes, saved with
// the pictures.
void PutPage(const LibraryContext& context, const QString& path, const QString& title) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    CKwENHList page(context, kBookPageList);
    page.headers[0] = title;
    auto item = std::make_unique<CKwENH_EEL>();
    EqModel eq(builtInStyle());
    EqBuilder b(&eq);
    addSampleLine(b, 1);
    item->StoreEquation(&eq);
    // A marker string, so the tests can search the saved file for picture bytes.
    item->picture.bytes = QByteArray("PICTURE-BYTES");
    item->picture.width = 40;
    item->picture.height = 30;
    page.items.push_back(std::move(item));
    // Works on a copy so the saved page holds pictures without changing the caller's context.
    LibraryContext keeping = context;
    keeping.keepEquationPictures = true;
    ASSERT_TRUE(page.Save(keeping, path));
}

TEST_F(PageListTest, CompactionSavesTheShownPageFirstAndSkipsDamagedPages) {
    CKwTBT root;
    CKwTBT* shippedBook = root.AddChild(QStringLiteral("Shipped"), CKwTBT::Folder, 0);
    CKwTBT* shipped = shippedBook->AddChild(QStringLiteral("Powers"), CKwTBT::BookPage, 25);
    shippedBook->AddChild(QStringLiteral("Units"), CKwTBT::ExtensionPage, 2);
    auto userBook = std::make_unique<CKwTBT>();
    userBook->name = QStringLiteral("Mine");
    userBook->source = CKwTBT::User;
    CKwTBT* mine = root.AppendChild(std::move(userBook));
    CKwTBT* shownNode = mine->AddChild(QStringLiteral("Shown"), CKwTBT::BookPage, 1);
    CKwTBT* damaged = mine->AddChild(QStringLiteral("Damaged"), CKwTBT::BookPage, 2);
    mine->AddChild(QStringLiteral("Missing"), CKwTBT::BookPage, 3);

    PutPage(context, shipped->GetFullPath(context), QStringLiteral("Powers"));
    PutPage(context, shownNode->GetFullPath(context), QStringLiteral("Shown"));
    PutPage(context, damaged->GetFullPath(context), QStringLiteral("Damaged"));
    const QByteArray whole = readFile(damaged->GetFullPath(context));
    // Cutting the last five bytes makes this page load only in part.
    putFile(damaged->GetFullPath(context), whole.left(whole.size() - 5));
    const QByteArray cut = readFile(damaged->GetFullPath(context));
    // An extension page's file, which compaction must leave as it is.
    putFile(programFile(QStringLiteral("Lotra.dll")), "extension");

    // The shown page has an edit not yet saved.
    CKwENHList shown(context, kBookPageList);
    ASSERT_TRUE(shown.Load(context, shownNode->GetFullPath(context)));
    shown.items.push_back(std::make_unique<CKwENH_EEL>());
    shown.items.back()->MakeCaption(QStringLiteral("Added"));
    // Marked changed so compaction has to save this edit before it rewrites the page's file.
    shown.changed = true;
    CKwENHList notes(context, kNotesList);
    CKwENHList tiles(context, kTilesList);
    tiles.items.push_back(std::make_unique<CKwENH_EEL>());
    tiles.items.back()->MakeCaption(QStringLiteral("Tiles"));
    // Clears messages from the setup loads, leaving only what compaction shows.
    messages.shown.clear();

    ASSERT_TRUE(context.keepEquationPictures);
    const CompactResult result = CompactAllPages(context, root, &shown, &notes, &tiles);
    // Powers and Shown are rewritten. The extension counts as neither compacted nor skipped.
    EXPECT_EQ(result.compacted, 2);
    EXPECT_EQ(result.skipped, 2) << "the damaged and the missing page";
    EXPECT_FALSE(context.keepEquationPictures) << "off for the rest of the run";

    // Each compacted page loses the picture bytes but keeps its heading and equation stream, and
    // reloads whole.
    for (const CKwTBT* page : {shipped, shownNode}) {
        const QByteArray bytes = readFile(page->GetFullPath(context));
        EXPECT_FALSE(bytes.contains("PICTURE-BYTES")) << page->name.toStdString();
        CKwENHList back(context, kBookPageList);
        ASSERT_TRUE(back.Load(context, page->GetFullPath(context)));
        EXPECT_FALSE(back.IsPartialLoad());
        EXPECT_EQ(back.headers[0], page->name);
        EXPECT_FALSE(back.items.front()->stream.isEmpty());
    }
    CKwENHList shownBack(context, kBookPageList);
    ASSERT_TRUE(shownBack.Load(context, shownNode->GetFullPath(context)));
    ASSERT_EQ(shownBack.count(), 2) << "the shown page's edit was saved before its file was rewritten";
    EXPECT_EQ(shownBack.items[1]->title, QStringLiteral("Added"));
    // A page that loads in part is skipped, and its cut bytes stay exactly as they were.
    EXPECT_EQ(readFile(damaged->GetFullPath(context)), cut) << "a page read in part is left alone";
    EXPECT_EQ(readFile(programFile(QStringLiteral("Lotra.dll"))), "extension");
    // The notes and tiles lists are also saved into the user folder, the notes list even though it
    // is empty.
    EXPECT_TRUE(QFile::exists(userFile(QStringLiteral("KwMEMO.dat"))));
    EXPECT_TRUE(QFile::exists(userFile(QStringLiteral("KwTiles.dat"))));

    // Without pages the flag stays as it was.
    LibraryContext other = context;
    other.keepEquationPictures = true;
    CKwTBT empty;
    // Null lists are accepted when there is nothing shown, noted or tiled.
    CompactAllPages(other, empty, nullptr, nullptr, nullptr);
    EXPECT_TRUE(other.keepEquationPictures);
}

}  // namespace
}  // namespace toliva::test
