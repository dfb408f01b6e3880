// The side panel as the user meets it: the files it loads and writes, the
// history and favourites, the views, the book list sliding in and out, and
// the pages it turns to.
#include "library/ui/CDlgMFCB.h"

#include "library/data/BookTree.h"
#include "library/data/PageLists.h"
#include "library/ui/CKwCTSheet.h"
#include "panels/CDlgToolbar.h"
#include "panels/PanelContext.h"
#include "platform/Archive.h"
#include "platform/Folders.h"
#include "uikit/CKwMenu.h"
#include "uikit/LangTable.h"

#include "TileSheetFixture.h"

#include <gtest/gtest.h>

namespace toliva::test {
namespace {

// The program folder holds one shipped book with two empty pages. The panel is made on first use
// from settings that name this fixture's view, last page and history limit.
class SidePanelTest : public TileSheetFixture {
protected:
    void SetUp() override {
        // Shipped: "Algebra" with pages 25 "Powers" and 26 "Roots".
        CKwTBT shipped;
        CKwTBT* algebra = shipped.AddChild(QStringLiteral("Algebra"), CKwTBT::Folder, 0);
        algebra->AddChild(QStringLiteral("Powers"), CKwTBT::BookPage, 25);
        algebra->AddChild(QStringLiteral("Roots"), CKwTBT::BookPage, 26);
        // The BP folders must exist before page files are written into them.
        QDir().mkpath(programFile(QStringLiteral("KwBooks/BP")));
        QDir().mkpath(userFile(QStringLiteral("UserBooks/BP")));
        ASSERT_TRUE(SaveBookIndex(shipped, programFile(QStringLiteral("KwBooks/index.abb"))));
        ASSERT_TRUE(WriteEmptyPageFile(context, programFile(QStringLiteral("KwBooks/BP/B0025.abk")), "Powers"));
        ASSERT_TRUE(WriteEmptyPageFile(context, programFile(QStringLiteral("KwBooks/BP/B0026.abk")), "Roots"));
        panel.programFolder = programFolder();
    }

    CDlgMFCB& open() {
        if (!m_panel) {
            // The tests below read view, lastPath and lastName after panel actions, and they
            // expect the panel's changes to show up in these fields.
            SidePanelContext c{sheetContext(), panel, SidePanelSettings{view, lastPath, lastName, recent}};
            m_panel = std::make_unique<CDlgMFCB>(c, nullptr);
            m_panel->resize(240, 500);
            m_panel->onBookListCreated = [](CDlgBookList&) {};
            m_panel->OnInitDialog();
        }
        return *m_panel;
    }
    // Destroying the panel is what writes its files; a later open() builds a fresh panel that
    // reads them back.
    void close() { m_panel.reset(); }

    // Opens the panel if needed and makes sure the book list exists, then finds the tree node for
    // the page file.
    CKwTBT* page(const QString& file) { return open().EnsureBookList()->FindPageByFile(file); }
    // Page files are named with backslashes, as the book entries use them.
    static QString powers() { return QStringLiteral("KwBooks\\BP\\B0025.abk"); }
    static QString roots() { return QStringLiteral("KwBooks\\BP\\B0026.abk"); }

    void writeList(const QString& path, int count, const QString& file) {
        QStringList list;
        // Each entry pairs the file with "Page i", so the order read back can be checked.
        for (int i = 0; i < count; ++i) list << PageListEntry(file, QStringLiteral("Page %1").arg(i));
        ASSERT_TRUE(SavePageList(path, list));
    }

    ScopedMessageSink scoped{&messages};
    PanelContext panel;
    int view = 2;
    QString lastPath = powers();
    QString lastName = QStringLiteral("Algebra / Powers");
    int recent = 12;
    std::unique_ptr<CDlgMFCB> m_panel;
};

TEST_F(SidePanelTest, ReopeningAPageLeavesOneHistoryEntryFirst) {
    open().OpenPage(page(powers()), false);
    open().OpenPage(page(roots()), false);
    open().OpenPage(page(powers()), false);
    // Reopening Powers moves its entry to the front instead of adding a second one.
    EXPECT_EQ(open().history(),
              (QStringList{PageListEntry(powers(), "Algebra / Powers"), PageListEntry(roots(), "Algebra / Roots")}));
    EXPECT_EQ(lastPath, powers());
    // Opening a page also switches the stored view to the book page.
    EXPECT_EQ(view, CDlgMFCB::kBookPage);
    EXPECT_EQ(open().currentPage(), page(powers()));
    EXPECT_EQ(open().sheet(CDlgMFCB::kBookPage)->list().headers[0], QStringLiteral("Powers"));
    // Written on exit, read back next time.
    close();
    EXPECT_EQ(open().history().size(), 2);
}

TEST_F(SidePanelTest, HistoryAndFavouritesReadNoMoreThanTheLimit) {
    recent = 5;
    writeList(userFile(kHistoryFileName), 40, powers());
    writeList(userFile(kFavouritesFileName), 3, powers());
    EXPECT_EQ(open().history().size(), 5);
    // 40 entries are stored, but only the limit of 5 is read, taken from the head of the file: the
    // first entry is "Page 0".
    EXPECT_EQ(open().history().front(), PageListEntry(powers(), "Page 0"));
    EXPECT_EQ(open().favourites().size(), 3);
}

TEST_F(SidePanelTest, PagesWhoseFilesAreGoneDropOutOfTheMenuAndTheStoredList) {
    QDir().mkpath(userFile(QStringLiteral("UserBooks/BP")));
    ASSERT_TRUE(WriteEmptyPageFile(context, userFile(QStringLiteral("UserBooks/BP/B0001.abk")), "Mine"));
    // Of four entries, one names a missing file and one repeats the first. The lower-case
    // "userbooks" entry is kept as written, though its file lies in "UserBooks".
    ASSERT_TRUE(SavePageList(userFile(kHistoryFileName),
                             {PageListEntry(powers(), "A"), PageListEntry("KwBooks\\BP\\B0099.abk", "Gone"),
                              PageListEntry("userbooks\\BP\\B0001.abk", "Mine"), PageListEntry(powers(), "A")}));
    std::vector<QString> shown;
    // The hook records the page entries the history menu shows and returns 0, which chooses none
    // of them.
    open().trackMenu = [&](CKwMenu& menu, QPoint) {
        for (QAction* a : menu.actions())
            if (CKwMenu::ActionId(a) >= CDlgMFCB::kFirstPageEntry) shown.push_back(a->text());
        return 0u;
    };
    open().OnToolbarCommand(CDlgMFCB::kCmdHistory);
    EXPECT_EQ(open().history(),
              (QStringList{PageListEntry(powers(), "A"), PageListEntry("userbooks\\BP\\B0001.abk", "Mine")}));
    EXPECT_EQ(shown.size(), 2u);
    close();
    // On close the trimmed list replaces the stored one.
    EXPECT_EQ(LoadPageList(context, userFile(kHistoryFileName), 12).size(), 2);

    // Choosing an entry opens its page.
    open().trackMenu = [](CKwMenu&, QPoint) { return CDlgMFCB::kFirstPageEntry; };
    open().OnToolbarCommand(CDlgMFCB::kCmdHistory);
    EXPECT_EQ(open().currentPage(), page(powers()));
}

TEST_F(SidePanelTest, ShippedTilesServeAFirstStartAndAreSavedToTheUserFolder) {
    // Only the shipped KwTiles.dat exists, holding two tiles; the user copy is written from it on
    // close.
    CKwENHList shippedTiles(context, kTilesList);
    addEquations(shippedTiles, 2);
    ASSERT_TRUE(shippedTiles.Save(context, programFile(QStringLiteral("KwBooks/KwTiles.dat"))));
    const QString userTiles = userFile(QStringLiteral("KwTiles.dat"));
    ASSERT_FALSE(QFile::exists(userTiles));
    EXPECT_EQ(open().sheet(CDlgMFCB::kTiles)->list().count(), 2);
    close();
    ASSERT_TRUE(QFile::exists(userTiles));
    CKwENHList back(kTilesList);
    ASSERT_TRUE(back.Load(context, userTiles));
    EXPECT_EQ(back.count(), 2);
    // The shipped file is left as it was.
    CKwENHList shipped(kTilesList);
    ASSERT_TRUE(shipped.Load(context, programFile(QStringLiteral("KwBooks/KwTiles.dat"))));
    EXPECT_EQ(shipped.count(), 2);
}

TEST_F(SidePanelTest, NotesAreLoadedAndKeptAcrossRuns) {
    auto eq = SampleEquation(2);
    // A third argument of true sends the equation to the notes sheet, whichever view is shown.
    EXPECT_TRUE(open().AddEquationToSheet(eq.get(), false, true));
    EXPECT_EQ(open().sheet(CDlgMFCB::kNotes)->list().count(), 1);
    close();
    EXPECT_EQ(open().sheet(CDlgMFCB::kNotes)->list().count(), 1);
}

// What the user made goes to disk before anything else of the panel goes:
// the book search (whose web view may end a checked program on its way out)
// is closed only once the five files are written, and while the book list
// it reads is still there.
TEST_F(SidePanelTest, ItsFilesAreWrittenBeforeTheSearchAndTheBookListGo) {
    // Five files get something to write: the notes, the tiles, the shown Roots page (which lies in
    // the program folder), the history and the favourites.
    auto note = SampleEquation(2);
    auto onPage = SampleEquation(3);
    auto tile = SampleEquation(4);
    open().OpenPage(page(roots()), false);
    open().UpdateFavourites(false);
    ASSERT_TRUE(open().AddEquationToSheet(note.get(), false, true));
    // With Roots open the view is the book page, so this equation goes on the page; the tile goes
    // on only after switching to the tiles view.
    ASSERT_TRUE(open().AddEquationToSheet(onPage.get(), false, false));
    open().SelectView(CDlgMFCB::kTiles, false);
    ASSERT_TRUE(open().AddEquationToSheet(tile.get(), false, false));
    const QString pageFile = programFile(QStringLiteral("KwBooks/BP/B0026.abk"));
    // None of the four user files exists before close, so whatever closeSearch finds below was
    // written during close.
    for (const QString& name :
         {QStringLiteral("KwMEMO.dat"), QStringLiteral("KwTiles.dat"), kHistoryFileName, kFavouritesFileName})
        ASSERT_FALSE(QFile::exists(userFile(name))) << name.toStdString();

    int closed = 0;
    CDlgMFCB* panel = &open();
    // Runs inside close(), so every check here sees the files and the book list as they stand at
    // the moment the search closes.
    panel->closeSearch = [&] {
        ++closed;
        SCOPED_TRACE("as the search closes");
        EXPECT_NE(panel->bookList(), nullptr) << "the book list went before the search";
        CKwENHList notes(kNotesList), tiles(kTilesList), shownPage(kBookPageList);
        ASSERT_TRUE(notes.Load(context, userFile(QStringLiteral("KwMEMO.dat"))));
        EXPECT_EQ(notes.count(), 1);
        ASSERT_TRUE(tiles.Load(context, userFile(QStringLiteral("KwTiles.dat"))));
        EXPECT_EQ(tiles.count(), 1);
        ASSERT_TRUE(shownPage.Load(context, pageFile));
        EXPECT_EQ(shownPage.count(), 1);
        const QString entry = PageListEntry(roots(), QStringLiteral("Algebra / Roots"));
        EXPECT_EQ(LoadPageList(context, userFile(kHistoryFileName), 12).value(0), entry);
        EXPECT_EQ(LoadPageList(context, userFile(kFavouritesFileName), 12), QStringList{entry});
    };
    close();
    // The hook ran exactly once, so the search was closed once.
    EXPECT_EQ(closed, 1);
}

TEST_F(SidePanelTest, ALockedTileListOrPageRefusesNewEquations) {
    open().SelectView(CDlgMFCB::kTiles, false);
    // Setting the tile list's third header to "locked" marks the list as locked.
    open().sheet(CDlgMFCB::kTiles)->list().headers[2] = QStringLiteral("locked");
    auto eq = SampleEquation(1);
    EXPECT_FALSE(open().AddEquationToSheet(eq.get(), false, false));
    // The notes take it all the same.
    EXPECT_TRUE(open().AddEquationToSheet(eq.get(), false, true));
}

TEST_F(SidePanelTest, ViewButtonsShowOneSheetAndStoreTheView) {
    open().show();
    for (int command : {CDlgMFCB::kCmdNotes, CDlgMFCB::kCmdTiles, CDlgMFCB::kCmdBookPage}) {
        open().OnToolbarCommand(command);
        // Each view command is one above the index of the sheet it shows, so kCmdNotes, kCmdTiles
        // and kCmdBookPage give views 0, 1 and 2.
        const int v = command - 1;
        EXPECT_EQ(view, v);
        EXPECT_EQ(open().currentSheet(), open().sheet(v));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(open().sheet(i)->isVisible(), i == v) << command << ' ' << i;
            // The shown view's button reads 21 and each of the others reads 1.
            EXPECT_EQ(open().toolbar()->buttonState(i), i == v ? 21 : 1);
        }
    }
}

TEST_F(SidePanelTest, TheBookListSlidesInOverTheSheetsAndOutAgain) {
    open().show();
    // SlideInBookList makes the list on demand and hides the current sheet at once, not at the end
    // of the slide.
    open().SlideInBookList(true);
    CDlgBookList* list = open().bookList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(open().bookListShown());
    EXPECT_EQ(list->x(), 210);  // one step of 240 / 8 in
    EXPECT_FALSE(open().currentSheet()->isVisible());
    int ticks = 0;
    // The tick counter caps the loop, so a timer that never stops fails the test instead of
    // hanging it; the count carries on into the slide-out loop, which caps at 40.
    while (open().slideTimerRunning(SidePanelSlide::kSlideInTimer) && ticks < 20) {
        open().OnSlideTimer(SidePanelSlide::kSlideInTimer);
        ++ticks;
    }
    EXPECT_EQ(list->geometry(), QRect(0, 0, 240, 500));
    EXPECT_TRUE(list->hoverTimerRunning());  // not pinned
    // While the list is shown the panel declines the wheel, and the list's selection stays on
    // Powers.
    EXPECT_FALSE(open().ScrollByWheel(-120));
    EXPECT_EQ(list->selectedNode(), page(powers()));

    open().SlideOutBookList();
    EXPECT_FALSE(open().bookListShown());
    EXPECT_TRUE(open().currentSheet()->isVisible());
    while (open().slideTimerRunning(SidePanelSlide::kSlideOutTimer) && ticks < 40) {
        open().OnSlideTimer(SidePanelSlide::kSlideOutTimer);
        ++ticks;
    }
    // The list is hidden only once the slide-out finishes; from then on ScrollByWheel accepts the
    // wheel again.
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(open().ScrollByWheel(-120));
}

TEST_F(SidePanelTest, NextAndPreviousPageStopAtTheEndsWithAMessage) {
    open().OpenPage(page(powers()), false);
    // Powers is the first page of Algebra, so "previous" stays put and shows text 5 of gMSG_1.
    open().OpenPreviousPage();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, LangText(QStringLiteral("LANG_11.xml"), QStringLiteral("gMSG_1"), 5));
    open().OpenNextPage();
    EXPECT_EQ(lastPath, roots());
    EXPECT_EQ(open().bookList()->selectedNode(), page(roots()));
    // Roots is the last page, so "next" shows text 6 and lastPath keeps Roots.
    open().OpenNextPage();
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text, LangText(QStringLiteral("LANG_11.xml"), QStringLiteral("gMSG_1"), 6));
    EXPECT_EQ(lastPath, roots());
}

TEST_F(SidePanelTest, FavouritesFollowTheCurrentPage) {
    open().OpenPage(page(powers()), false);
    EXPECT_FALSE(open().IsCurrentPageFavourite());
    // UpdateFavourites(false) adds the current page and UpdateFavourites(true) removes it.
    open().UpdateFavourites(false);
    EXPECT_TRUE(open().IsCurrentPageFavourite());
    open().UpdateFavourites(true);
    EXPECT_FALSE(open().IsCurrentPageFavourite());
}

TEST_F(SidePanelTest, DeletingTheShownUserPageEmptiesTheBookPage) {
    CDlgBookList* list = open().EnsureBookList();
    // The two prompts are answered in order: the new book's name first, then the new page's.
    std::deque<QString> answers{QStringLiteral("Mine"), QStringLiteral("P")};
    list->askLine = [&](const QString&, const QString&, const QString&) -> std::optional<QString> {
        QString a = answers.front();
        answers.pop_front();
        return a;
    };
    list->NewBook();
    CKwTBT* mine = list->selectedNode();
    list->NewPage();
    open().OpenPage(list->selectedNode(), false);
    // The first user page gets the file B0001 in the user book folder.
    EXPECT_EQ(lastPath, QStringLiteral("UserBooks\\BP\\B0001.abk"));
    list->SelectNode(mine);
    // The confirmation is answered IDYES, so deleting the book that holds the shown page goes
    // ahead.
    messages.answers = {IDYES};
    list->DeleteSelected();
    EXPECT_EQ(open().currentPage(), nullptr);
    EXPECT_TRUE(lastPath.isEmpty());
    EXPECT_TRUE(lastName.isEmpty());
    EXPECT_EQ(open().sheet(CDlgMFCB::kBookPage)->list().count(), 0);
}

TEST_F(SidePanelTest, ALanguageChoiceGivesTheBarsTheirNewTexts) {
    open().EnsureBookList();
    EXPECT_EQ(open().toolbar()->buttons()[0]->tip, QStringLiteral("Show the notes sheet"));
    open().OnToolbarCommand(CDlgMFCB::kCmdTiles);
    // lanSel 2 picks the Chinese texts checked below.
    app.lanSel = 2;
    open().ApplyLanguage();
    EXPECT_EQ(open().toolbar()->buttons()[0]->tip, QStringLiteral("显示笔记页"));
    EXPECT_EQ(open().toolbar()->buttonState(1), 21);  // the tiles stay checked
    EXPECT_EQ(open().bookList()->toolbar()->buttons()[0]->tip, QStringLiteral("新建一本书"));
    // The book list's menu speaks the new language too.
    std::vector<QString> texts;
    open().bookList()->trackMenu = [&](CKwMenu& menu, QPoint) {
        for (QAction* a : menu.actions())
            if (CKwMenu::ActionId(a) == CDlgBookList::kMenuNewBook) texts.push_back(a->text());
        return 0u;
    };
    // The hook collects the text of the new-book item from a menu built after the language change.
    open().bookList()->ShowContextMenu(QPoint());
    EXPECT_EQ(texts, std::vector<QString>{QStringLiteral("新建书本")});
}

TEST_F(SidePanelTest, ARenameReopensTheShownPageWhenTheListSlidesOut) {
    open().show();
    open().OpenPage(page(powers()), false);
    open().SlideInBookList(true);
    CDlgBookList* list = open().bookList();
    list->askLine = [](const QString&, const QString&, const QString&) -> std::optional<QString> {
        return QStringLiteral("Exponents");
    };
    list->SelectNode(page(powers()));
    // The rename happens while the list covers the page; the shown page is reopened only when the
    // slide-out ends.
    list->RenameSelected();
    open().SlideOutBookList();
    for (int i = 0; i < 20 && open().slideTimerRunning(SidePanelSlide::kSlideOutTimer); ++i)
        open().OnSlideTimer(SidePanelSlide::kSlideOutTimer);
    // lastName takes the new name, and the pending rename flag is cleared.
    EXPECT_EQ(lastName, QStringLiteral("Algebra / Exponents"));
    EXPECT_FALSE(list->m_bRenamePending);
}

}  // namespace
}  // namespace toliva::test
