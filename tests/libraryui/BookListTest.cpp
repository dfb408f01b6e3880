// The book list as the user drives it: the tree of shipped and own books,
// new books, folders and pages, renaming, deleting, the pin and its timer,
// the context menu and packets.
#include "library/ui/CDlgBookList.h"

#include "library/data/BookTree.h"
#include "library/data/FormulaList.h"
#include "library/ui/BookTreeControl.h"
#include "panels/CDlgToolbar.h"
#include "panels/PanelContext.h"
#include "platform/Archive.h"
#include "platform/Folders.h"
#include "platform/UserFiles.h"
#include "uikit/CKwMenu.h"
#include "uikit/LangTable.h"

#include "library/LibraryTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <deque>

namespace toliva::test {
namespace {

// Records each call the list makes on its owner, so the tests can check what was asked without a
// real panel. The bool passed to OpenPage is ignored.
struct RecordingOwner : BookListOwner {
    std::vector<CKwTBT*> opened;
    int slidOut = 0, cleared = 0, saved = 0;
    std::vector<const CKwTBT*> removed;
    void OpenPage(CKwTBT* node, bool) override { opened.push_back(node); }
    void SlideOutBookList() override { ++slidOut; }
    void ClearMissingCurrentPage() override { ++cleared; }
    void SaveShownPage() override { ++saved; }
    void NodesRemoved(const CKwTBT* node) override { removed.push_back(node); }
};

class BookListTest : public LibraryFixture {
protected:
    // Writes a shipped index and the page file for number 25 into the program folder, and makes an
    // empty folder for user pages. The extension page "Units" gets no page file. No user index is
    // written, so the user's books start out empty.
    void SetUp() override {
        // Shipped: "Algebra" with page 25 "Powers" and the unit converter.
        CKwTBT shipped;
        CKwTBT* algebra = shipped.AddChild(QStringLiteral("Algebra"), CKwTBT::Folder, 0);
        algebra->AddChild(QStringLiteral("Powers"), CKwTBT::BookPage, 25);
        algebra->AddChild(QStringLiteral("Units"), CKwTBT::ExtensionPage, 2);
        QDir().mkpath(programFile(QStringLiteral("KwBooks/BP")));
        ASSERT_TRUE(SaveBookIndex(shipped, programFile(QStringLiteral("KwBooks/index.abb"))));
        ASSERT_TRUE(WriteEmptyPageFile(context, programFile(QStringLiteral("KwBooks/BP/B0025.abk")), "Powers"));
        QDir().mkpath(userFile(QStringLiteral("UserBooks/BP")));
        panel.programFolder = programFolder();
        bookContext.library = &context;
        bookContext.panel = &panel;
        bookContext.options = &options;
        bookContext.programFolder = programFolder();
    }

    // The list is made on first use and builds its tree then, reading the indexes on disk at that
    // moment. After m_list.reset() the next call makes a new list that reads back what the old one
    // wrote. The hooks a test sets, such as pickPacketFile, are set on the list after it has been
    // made.
    CDlgBookList& list() {
        if (!m_list) {
            m_list = std::make_unique<CDlgBookList>(&owner, bookContext, nullptr);
            m_list->resize(260, 400);
            // Replaces the question box. It records the prefilled text and hands out the queued
            // answers in order. When the queue is empty it returns nullopt, as a dismissed
            // question would.
            m_list->askLine = [this](const QString&, const QString&,
                                     const QString& initial) -> std::optional<QString> {
                asked.push_back(initial);
                if (answers.empty()) return std::nullopt;
                QString a = answers.front();
                answers.pop_front();
                return a;
            };
            m_list->OnInitDialog();
        }
        return *m_list;
    }
    // Reads the texts of the top-level tree items in the order the tree shows them.
    QStringList topLevelTexts() {
        QStringList out;
        for (int i = 0; i < list().tree()->topLevelItemCount(); ++i) out << list().tree()->topLevelItem(i)->text(0);
        return out;
    }
    // Runs the window's events until the packet import has ended (it runs
    // on a thread of its own; the bound is only there against a hang).
    void waitForImport() {
        QElapsedTimer clock;
        clock.start();
        // The events are run in slices of 20 ms, so the window can take the import's end. The test
        // gives up after 240000 ms.
        while (list().importRunning() && clock.elapsed() < 240000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(list().importRunning());
    }
    // Searches only the top level of the root, by exact name, and returns the first match or
    // nullptr.
    CKwTBT* topNode(const QString& name) {
        for (auto& c : list().root().children)
            if (c->name == name) return c.get();
        return nullptr;
    }

    // Declared first, so it is destroyed last. Messages shown while the list is being destroyed
    // are still caught in messages.
    ScopedMessageSink scoped{&messages};
    PanelContext panel;
    // The list writes its pin bit into this value through bookContext.options.
    uint32_t options = 0;
    BookListContext bookContext;
    RecordingOwner owner;
    std::deque<QString> answers;
    std::vector<QString> asked;
    // Declared last, so the list is destroyed before the owner and the contexts it points to.
    std::unique_ptr<CDlgBookList> m_list;
};

// The user's index is written as each book is made; a write that fails is
// said with its reason at once (the book would be gone at the next start).
TEST_F(BookListTest, ANewBookWhoseIndexCannotBeWrittenIsSaid) {
    ASSERT_TRUE(QDir().mkpath(userFile(QStringLiteral("UserBooks/index.abb"))));  // no file can go there
    // The answer names the new book; the failing write must not stop the book from appearing in
    // the tree.
    answers = {QStringLiteral("Mine")};
    list().OnToolbarCommand(CDlgBookList::kCmdNewBook);
    ASSERT_NE(topNode(QStringLiteral("Mine")), nullptr);
    const std::vector<QString> shown = shownTexts();
    ASSERT_FALSE(shown.empty());
    // The shown text begins with the save-failure text for the index path with an empty reason,
    // and the actual reason follows after a line break.
    EXPECT_TRUE(shown.back().startsWith(SaveFailureText(userFile(QStringLiteral("UserBooks/index.abb")), QString())))
        << shown.back().toStdString();
    EXPECT_TRUE(shown.back().contains(QLatin1Char('\n'))) << "with the reason";
}

TEST_F(BookListTest, TreeShowsShippedAndOwnBooksSortedWithTheirPictures) {
    // The answers are used in order, so the first new book is "zeta" and the second is "Mine". The
    // tree order differs from the order in which the books were made.
    answers = {QStringLiteral("zeta"), QStringLiteral("Mine")};
    list().NewBook();
    list().NewBook();
    EXPECT_EQ(topLevelTexts(), (QStringList{"Algebra", "Mine", "zeta"}));
    // The selection is the book just made.
    ASSERT_NE(list().selectedNode(), nullptr);
    EXPECT_EQ(list().selectedNode()->name, QStringLiteral("Mine"));
    EXPECT_EQ(list().selectedNode()->source, CKwTBT::User);
    // The pictures are drawn, on a clear ground.
    const QImage picture = list().tree()->topLevelItem(0)->icon(0).pixmap(19, 19).toImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
    EXPECT_NE(picture.pixel(9, 9), picture.pixel(0, 0));
    // Written to the user index when the list goes, read back next time.
    m_list.reset();
    EXPECT_EQ(topLevelTexts(), (QStringList{"Algebra", "Mine", "zeta"}));
}

TEST_F(BookListTest, EmptyNamesAndNodesOutsideOwnBooksAreRefused) {
    // An empty string answer, unlike a dismissed question, reaches the name check and is refused
    // with message 1.
    answers = {QString()};
    list().NewBook();
    ASSERT_EQ(messages.shown.size(), 1u);  // message 1: empty name
    EXPECT_EQ(topLevelTexts(), QStringList{"Algebra"});

    // A shipped folder takes no new folder or page: message 8, no question.
    list().SelectNode(topNode(QStringLiteral("Algebra")));
    list().NewFolder();
    list().NewPage();
    // NewFolder and NewPage show one message each. asked still holds only the question from
    // NewBook, so neither of them asked for a name.
    EXPECT_EQ(messages.shown.size(), 3u);
    EXPECT_EQ(asked.size(), 1u);
    // Looks up the nth text of gMSG_1 in LANG_11.xml, the same text the list shows.
    const auto item = [](int n) { return LangText(QStringLiteral("LANG_11.xml"), QStringLiteral("gMSG_1"), n); };
    EXPECT_EQ(messages.shown[0].text, item(1));
    EXPECT_EQ(messages.shown[1].text, item(8));
}

TEST_F(BookListTest, NewPageGoesToTheFirstFreeNumberInTheSelectedPagesFolder) {
    // The answers name the book, the folder, then the two pages, in that order.
    answers = {QStringLiteral("Mine"), QStringLiteral("Ch 1"), QStringLiteral("Page A"), QStringLiteral("Page B")};
    // B0001.abk already exists without being in any index. Number 1 counts as taken, so Page A
    // gets number 2.
    putFile(userFile(QStringLiteral("UserBooks/BP/B0001.abk")), QByteArray("taken"));
    list().NewBook();
    list().NewFolder();
    list().NewPage();
    CKwTBT* pageA = list().selectedNode();
    ASSERT_NE(pageA, nullptr);
    EXPECT_EQ(pageA->kind, CKwTBT::BookPage);
    EXPECT_EQ(pageA->number, 2);
    EXPECT_EQ(pageA->file, QStringLiteral("UserBooks\\BP\\B0002.abk"));
    EXPECT_EQ(pageA->titlePath, QStringLiteral("Mine / Ch 1 / Page A"));
    // The new page file is written at once, with the page's name as its first header.
    CKwENHList page(kBookPageList);
    ASSERT_TRUE(page.Load(context, userFile(QStringLiteral("UserBooks/BP/B0002.abk"))));
    EXPECT_EQ(page.headers[0], QStringLiteral("Page A"));
    // With a page selected the next page goes beside it, not inside it.
    list().NewPage();
    CKwTBT* pageB = list().selectedNode();
    ASSERT_NE(pageB, nullptr);
    EXPECT_EQ(pageB->parent, pageA->parent);
    // Numbers 1 and 2 are taken, so the page beside Page A gets 3.
    EXPECT_EQ(pageB->number, 3);
}

TEST_F(BookListTest, AnExtensionPageTakesNoChildren) {
    answers = {QStringLiteral("Mine"), QStringLiteral("Units here")};
    list().NewBook();
    CKwTBT* mine = list().selectedNode();
    // The extension page is added to the data directly, bypassing the list, so RefreshTree is
    // needed before it can be selected in the tree.
    CKwTBT* ext = mine->AddChild(QStringLiteral("Units"), CKwTBT::ExtensionPage, 2);
    list().RefreshTree();
    list().SelectNode(ext);
    // The folder named "Units here" goes beside the extension page under "Mine". That leaves
    // "Mine" with two children and the new folder selected.
    list().NewFolder();
    EXPECT_TRUE(ext->children.empty());
    ASSERT_EQ(mine->children.size(), 2u);
    EXPECT_EQ(list().selectedNode()->parent, mine);
}

TEST_F(BookListTest, RenameResolvesTheTitlePathsAndAsksThePanelToReopen) {
    // The answers name the book and the page, then give the first new name, then an empty name for
    // the second rename.
    answers = {QStringLiteral("Mine"), QStringLiteral("P"), QStringLiteral("Yours"), QString()};
    list().NewBook();
    CKwTBT* mine = list().selectedNode();
    list().NewPage();
    CKwTBT* page = list().selectedNode();
    list().SelectNode(mine);
    // Renaming the book also updates the title path of the page below it.
    list().RenameSelected();
    EXPECT_EQ(asked.back(), QStringLiteral("Mine"));  // prefilled
    EXPECT_EQ(page->titlePath, QStringLiteral("Yours / P"));
    EXPECT_TRUE(list().m_bRenamePending);
    EXPECT_EQ(topLevelTexts(), (QStringList{"Algebra", "Yours"}));
    // An empty new name: message 1, the name stays.
    list().RenameSelected();
    EXPECT_EQ(mine->name, QStringLiteral("Yours"));
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(BookListTest, DeletingABookRemovesItsPageFilesAfterAYes) {
    answers = {QStringLiteral("Mine"), QStringLiteral("P")};
    list().NewBook();
    CKwTBT* mine = list().selectedNode();
    list().NewPage();
    // The user's page folder starts empty, so the first page gets number 1.
    const QString pageFile = userFile(QStringLiteral("UserBooks/BP/B0001.abk"));
    ASSERT_TRUE(QFile::exists(pageFile));

    list().SelectNode(mine);
    // With a "no" answer, the file stays and the owner is not told anything.
    messages.answers = {IDNO};
    list().DeleteSelected();
    EXPECT_TRUE(QFile::exists(pageFile));
    EXPECT_EQ(owner.cleared, 0);

    // The user's index names the page as soon as it is made.
    {
        CKwTBT index;
        ASSERT_TRUE(LoadBookIndex(context, index, userFile(QStringLiteral("UserBooks/index.abb"))));
        std::vector<CKwTBT*> pages;
        index.CollectPages(pages);
        EXPECT_EQ(pages.size(), 1u);
    }
    // With a "yes" answer, the page file is removed and the index is rewritten without the book.
    // The owner is told once of the removed book node and asked once to clear its current page.
    // The selection then moves to the shipped book.
    messages.answers = {IDYES};
    list().DeleteSelected();
    EXPECT_FALSE(QFile::exists(pageFile));
    // And forgets it as soon as it is deleted.
    {
        CKwTBT index;
        ASSERT_TRUE(LoadBookIndex(context, index, userFile(QStringLiteral("UserBooks/index.abb"))));
        EXPECT_TRUE(index.children.empty());
    }
    // The book's node is compared only by its address, which it had before it was deleted.
    EXPECT_EQ(owner.removed, std::vector<const CKwTBT*>{mine});
    EXPECT_EQ(owner.cleared, 1);
    EXPECT_EQ(topLevelTexts(), QStringList{"Algebra"});
    EXPECT_EQ(list().selectedNode(), topNode(QStringLiteral("Algebra")));

    // Shipped nodes are never deleted.
    list().DeleteSelected();
    EXPECT_EQ(topLevelTexts(), QStringList{"Algebra"});
}

TEST_F(BookListTest, DoubleClickingAPageOpensIt) {
    list();
    // Pages are found by their stored relative path with backslashes.
    CKwTBT* powers = list().FindPageByFile(QStringLiteral("KwBooks\\BP\\B0025.abk"));
    ASSERT_NE(powers, nullptr);
    QTreeWidgetItem* item = FindNodeItem(*list().tree(), powers);
    ASSERT_NE(item, nullptr);
    // The signal is emitted directly, as a real double-click would emit it.
    emit list().tree()->itemDoubleClicked(item, 0);
    EXPECT_EQ(owner.opened, std::vector<CKwTBT*>{powers});
    // A folder opens nothing.
    emit list().tree()->itemDoubleClicked(FindNodeItem(*list().tree(), topNode("Algebra")), 0);
    EXPECT_EQ(owner.opened.size(), 1u);
}

TEST_F(BookListTest, ContextMenuOffersWhatTheSelectedNodeAllows) {
    // ids holds the command ids of a menu's non-separator actions, in menu order.
    struct Case {
        const char* what;
        std::vector<unsigned> ids;
    };
    answers = {QStringLiteral("Mine")};
    list().NewBook();
    CKwTBT* mine = list().selectedNode();
    std::vector<unsigned> seen;
    // Replaces showing the menu. It only records the ids the menu holds and returns 0.
    list().trackMenu = [&](CKwMenu& menu, QPoint) {
        seen.clear();
        for (QAction* a : menu.actions())
            if (!a->isSeparator()) seen.push_back(CKwMenu::ActionId(a));
        return 0u;
    };
    // The cases follow the order of the nodes below. The user's book offers 1, 2, 5 and 6 on top
    // of the shipped folder's commands.
    const Case cases[] = {
        {"shipped page", {4, 3, 7, 8}},
        {"shipped folder", {3, 7, 8}},
        {"user book", {1, 2, 3, 5, 6, 7, 8}},
    };
    CKwTBT* nodes[] = {list().FindPageByFile(QStringLiteral("KwBooks\\BP\\B0025.abk")), topNode("Algebra"), mine};
    for (size_t i = 0; i < 3; ++i) {
        list().SelectNode(nodes[i]);
        list().ShowContextMenu(QPoint());
        EXPECT_EQ(seen, cases[i].ids) << cases[i].what;
    }
}

TEST_F(BookListTest, PinSetsTheOptionBitAndTheTimerSlidesAnUnpinnedListOut) {
    list();
    // Pinning sets the option bit, sets button 4 to state 21 and leaves the hover timer stopped.
    // Unpinning clears the bit, sets the button back to state 1 and starts the timer.
    list().TogglePin();
    EXPECT_EQ(options & CDlgBookList::kPinnedBit, CDlgBookList::kPinnedBit);
    EXPECT_EQ(list().toolbar()->buttonState(4), 21);
    EXPECT_FALSE(list().hoverTimerRunning());
    list().TogglePin();
    EXPECT_EQ(options & CDlgBookList::kPinnedBit, 0u);
    EXPECT_EQ(list().toolbar()->buttonState(4), 1);
    EXPECT_TRUE(list().hoverTimerRunning());

    // The cursor inside: nothing; outside: the list slides out, the timer stops.
    list().cursorPos = [this] { return list().mapToGlobal(QPoint(10, 10)); };
    list().OnHoverTimer();
    EXPECT_EQ(owner.slidOut, 0);
    list().cursorPos = [this] { return list().mapToGlobal(QPoint(-5, 10)); };
    list().OnHoverTimer();
    EXPECT_EQ(owner.slidOut, 1);
    EXPECT_FALSE(list().hoverTimerRunning());
    // The hide button slides it out too.
    list().OnToolbarCommand(CDlgBookList::kCmdHide);
    EXPECT_EQ(owner.slidOut, 2);
}

TEST_F(BookListTest, ExportNeedsOwnBooksWithPagesAndImportBringsThemBack) {
    // Counts how often the file is asked for. Each time it gives the same packet path and says the
    // pick succeeded.
    int picked = 0;
    const QString packet = tempFile(QStringLiteral("mine.xpk"));
    list().pickPacketFile = [&](bool, QString& path) {
        ++picked;
        path = packet;
        return true;
    };
    // With no books of the user's own, message 9 is shown before any file is asked for.
    list().ExportPacket();
    ASSERT_EQ(messages.shown.size(), 1u);  // message 9: no own books
    EXPECT_EQ(picked, 0);

    answers = {QStringLiteral("Mine"), QStringLiteral("P")};
    list().NewBook();
    list().ExportPacket();  // books without pages: nothing, silently
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(picked, 0);

    list().NewPage();
    // The shown page is saved before the packet is written.
    list().ExportPacket();
    EXPECT_EQ(picked, 1);
    EXPECT_EQ(owner.saved, 1);
    ASSERT_TRUE(QFile::exists(packet));

    // Imported again: a second "Mine" whose page takes the next free number.
    list().ImportPacket();
    // The import runs on its own thread, so the test waits for it. The original "Mine" holds
    // B0001.abk, so the imported page takes B0002.abk.
    waitForImport();
    EXPECT_EQ(topLevelTexts(), (QStringList{"Algebra", "Mine", "Mine"}));
    EXPECT_TRUE(QFile::exists(userFile(QStringLiteral("UserBooks/BP/B0002.abk"))));
}

TEST_F(BookListTest, ADamagedPacketIsReportedAndMergesNothing) {
    const QString packet = tempFile(QStringLiteral("bad.xpk"));
    // These bytes form a packet the import cannot read; the test relies only on that.
    putFile(packet, QByteArray::fromHex("02000000"
                                        "01000000"
                                        "ff000000"
                                        "0102"));
    list().pickPacketFile = [&](bool, QString& path) {
        path = packet;
        return true;
    };
    list().ImportPacket();
    waitForImport();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.startsWith(QStringLiteral("failed to open file : ")));
    EXPECT_EQ(topLevelTexts(), QStringList{"Algebra"});
}

// A packet of count pages numbered 1 in one book "Big".
QByteArray PacketOfPages(int count) {
    QByteArray bytes;
    Archive ar(&bytes, Archive::Store);
    // The page section starts with the page count. Each page follows as the number 1, a length of
    // 4 and four bytes of content. Since every page carries number 1, the import must give each
    // page a free number of its own.
    ar.writeI32(count);
    for (int i = 0; i < count; ++i) {
        ar.writeI32(1);
        ar.writeI32(4);
        ar.writeBytes("page", 4);
    }
    QByteArray index;
    Archive ix(&index, Archive::Store);
    // Each index record holds a name, a kind, a number (1 for a page, 0 otherwise), a byte 1 and a
    // child count. The records are written depth first: a nameless root with one child, then "Big"
    // with count children, then the pages.
    const auto record = [&](const QString& name, int32_t kind, int32_t children) {
        ix.writeString(name);
        ix.writeI32(kind);
        ix.writeI32(kind == CKwTBT::BookPage ? 1 : 0);
        ix.writeU8(1);
        ix.writeI32(children);
    };
    record(QString(), CKwTBT::Folder, 1);
    record(QStringLiteral("Big"), CKwTBT::Folder, count);
    for (int i = 0; i < count; ++i) record(QStringLiteral("P"), CKwTBT::BookPage, 0);
    // The index goes after the pages, preceded by its byte length.
    ar.writeI32(int32_t(index.size()));
    ar.writeBytes(index.constData(), index.size());
    return bytes;
}

TEST_F(BookListTest, AnImportRunsBesideTheWindowAndItsCancelLeavesNothing) {
    const QString packet = tempFile(QStringLiteral("big.xpk"));
    // With 2000 pages, the import is still running when the test checks it.
    putFile(packet, PacketOfPages(2000));
    list().pickPacketFile = [&](bool, QString& path) {
        path = packet;
        return true;
    };
    const QStringList pagesBefore = QDir(userFile(QStringLiteral("UserBooks/BP"))).entryList(QDir::Files);
    // The context menu's command returns at once: the packet is read on a
    // thread of its own, the progress row stands below the tree, and the
    // commands that change the books wait.
    list().trackMenu = [](CKwMenu&, QPoint) { return unsigned(CDlgBookList::kMenuImport); };
    list().ShowContextMenu(QPoint(10, 10));
    ASSERT_TRUE(list().importRunning());
    ASSERT_TRUE(list().importProgress());
    EXPECT_TRUE(list().importProgress()->isVisibleTo(&list()));
    EXPECT_TRUE(list().grab().save(screenshotFolder() + QStringLiteral("book_list_import_en.png")));
    answers = {QStringLiteral("Other")};
    // NewBook while the import runs asks nothing, so asked stays empty.
    list().NewBook();
    EXPECT_TRUE(asked.empty());
    // The cancel button is found by its object name.
    auto* cancel = list().importProgress()->findChild<QPushButton*>(QStringLiteral("import_cancel"));
    ASSERT_TRUE(cancel);
    cancel->click();
    waitForImport();
    EXPECT_FALSE(list().importProgress()->isVisibleTo(&list()));
    EXPECT_EQ(topLevelTexts(), QStringList{"Algebra"});
    EXPECT_EQ(QDir(userFile(QStringLiteral("UserBooks/BP"))).entryList(QDir::Files), pagesBefore);
    EXPECT_TRUE(messages.shown.empty());

    // Not cancelled, the same packet comes in whole.
    list().ImportPacket();
    waitForImport();
    EXPECT_EQ(topLevelTexts(), (QStringList{"Algebra", "Big"}));
    // Each of the 2000 pages, all numbered 1 in the packet, gets a file of its own.
    EXPECT_EQ(QDir(userFile(QStringLiteral("UserBooks/BP"))).entryList(QDir::Files).size(), pagesBefore.size() + 2000);
    EXPECT_TRUE(messages.shown.empty());

    // In Chinese; a list that goes while it imports takes its pages back.
    const QStringList pagesNow = QDir(userFile(QStringLiteral("UserBooks/BP"))).entryList(QDir::Files);
    {
        // A copy of the same context that differs only in its language code.
        BookListContext chinese = bookContext;
        chinese.languageCode = QStringLiteral("cn");
        CDlgBookList other(&owner, chinese, nullptr);
        other.resize(260, 400);
        other.OnInitDialog();
        other.pickPacketFile = list().pickPacketFile;
        other.ImportPacket();
        // The list goes out of scope at the closing brace while its import is still running.
        ASSERT_TRUE(other.importRunning());
        EXPECT_TRUE(other.grab().save(screenshotFolder() + QStringLiteral("book_list_import_cn.png")));
    }
    // No page file from the unfinished import is left behind.
    EXPECT_EQ(QDir(userFile(QStringLiteral("UserBooks/BP"))).entryList(QDir::Files), pagesNow);
}

TEST_F(BookListTest, APacketThatIsNotImportedSaysWhy) {
    const QString packet = tempFile(QStringLiteral("p.xpk"));
    list().pickPacketFile = [&](bool, QString& path) {
        path = packet;
        return true;
    };
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* says;
    };
    // Each case names the text that the shown reason must contain.
    const std::vector<Case> cases = {
        {"no pages", QByteArray::fromHex("00000000"), "holds no pages"},
        {"twenty thousand pages", PacketOfPages(20000), "too large"},
        {"cut short", PacketOfPages(3).chopped(5), "damaged"},
    };
    for (const Case& c : cases) {
        putFile(packet, c.bytes);
        // Cleared on each round, so each case sees only its own message.
        messages.shown.clear();
        list().ImportPacket();
        waitForImport();
        ASSERT_EQ(messages.shown.size(), 1u) << c.what;
        EXPECT_TRUE(messages.shown[0].text.startsWith(QStringLiteral("failed to open file : ") + packet)) << c.what;
        EXPECT_TRUE(messages.shown[0].text.contains(QLatin1String(c.says)))
            << c.what << messages.shown[0].text.toStdString();
        EXPECT_EQ(topLevelTexts(), QStringList{"Algebra"}) << c.what;
    }
    // Imported, but the list of the user's books cannot be written: the
    // books are shown and the user is told.
    QDir().mkpath(userFile(QStringLiteral("UserBooks/index.abb")));
    putFile(packet, PacketOfPages(2));
    messages.shown.clear();
    list().ImportPacket();
    waitForImport();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains(QLatin1String("could not be written")))
        << messages.shown[0].text.toStdString();
    EXPECT_EQ(topLevelTexts(), (QStringList{"Algebra", "Big"}));
    // The folder standing in place of the index is removed again.
    QDir(userFile(QStringLiteral("UserBooks/index.abb"))).removeRecursively();
}

}  // namespace
}  // namespace toliva::test
