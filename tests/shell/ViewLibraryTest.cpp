// The library side panel in the main window, as a user meets it: a shipped
// page opened, one of its formulas clicked into the equation, the equation
// kept as a tile with a hot key, the key used; and what survives a restart.
// Pictures of the window in both languages go to screenshots/.
#include "LibraryProgramFixture.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"

#include "../sheet/SheetTestSupport.h"
#include "editing/ClipboardData.h"
#include "editing/ClipboardFormats.h"
#include "editing/CommandCodes.h"
#include "editing/HotkeyTable.h"
#include "library/data/FormulaList.h"
#include "library/data/LibraryContext.h"
#include "library/data/PageLists.h"
#include "library/ui/CDlgMFCB.h"
#include "library/ui/CKwCTSheet.h"
#include "library/ui/TileHotkeys.h"
#include "library/ui/TileSheetLayout.h"
#include "model/tree/EqBuilder.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqStream.h"
#include "panels/CDlgToolbar.h"
#include "platform/ClipboardService.h"
#include "platform/WorkAside.h"
#include "sheet/CKwEESheet.h"
#include "shell/CMainFrame.h"
#include "shell/CTolivaApp.h"
#include "shell/CTolivaView.h"
#include "shell/pages/CEEDPP_SCTeX.h"
#include "shell/settings/AppSettings.h"
#include "uikit/CDlgGU.h"
#include "uikit/CKwMenu.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

#include <algorithm>

namespace toliva::test {
namespace {

const QString kPage = QStringLiteral("KwBooks\\BP\\B0025.abk");

class ViewLibraryTest : public LibraryProgramFixture {
protected:
    void start(int lanSel = 1) { startWithPanel(lanSel); }
    CKwCTSheet* sheetOf(int view) { return panel()->sheet(view); }
    std::string text() { return equationText(*sheet().equation()); }
    std::string itemText(const CKwENH_EEL& item) {
        EqModel eq(sheet().equation()->settings);
        return item.LoadEquation(&eq) ? equationText(eq) : std::string();
    }
    static QPoint centreOf(const CKwENH_EEL& item) {
        return QRect(QPoint(item.cell[0], item.cell[1]), QPoint(item.cell[2], item.cell[3])).center();
    }
    void shoot(const QString& name) {
        QApplication::processEvents();
        const QImage shot = frame().grab().toImage();
        ASSERT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(screenshotFolder() + name));
    }
    // A menu as it would open, saved instead of tracked.
    static unsigned shootMenu(CKwMenu& menu, const QString& name) {
        menu.adjustSize();
        EXPECT_TRUE(menu.grab().toImage().save(screenshotFolder() + name));
        return 0u;
    }

    // A drag brought over a point of the panel and dropped there, as the
    // window system delivers it; whether the drop was taken.
    bool dropOnPanel(const QMimeData& data, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, mods);
        QApplication::sendEvent(panel(), &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, mods);
        QApplication::sendEvent(panel(), &drop);
        return drop.isAccepted();
    }
    // The sheet's equation as its own drag carries it.
    std::unique_ptr<QMimeData> equationData() {
        EqModel eq(sheet().equation()->settings);
        EXPECT_TRUE(LoadEquationAtomically(&eq, EquationToBytes(sheet().equation())));
        return EquationMimeData(&eq, QByteArray());
    }
    void pressOnSheet(int qtKey, Qt::KeyboardModifiers mods) {
        QKeyEvent press(QEvent::KeyPress, qtKey, mods);
        QApplication::sendEvent(&sheet(), &press);
        QKeyEvent release(QEvent::KeyRelease, qtKey, mods);
        QApplication::sendEvent(&sheet(), &release);
    }

    // Opens the shipped page, double-clicks its first formula into the
    // equation, files the equation as a tile with Ctrl+Q and uses the key.
    void runScenario(const QString& language) {
        CKwTBT* node = panel()->EnsureBookList()->FindPageByFile(kPage);
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->file, kPage);
        panel()->OpenPage(node, true);
        EXPECT_EQ(theApp->settings().lastBookPath, kPage);
        CKwCTSheet* page = sheetOf(CDlgMFCB::kBookPage);
        ASSERT_TRUE(page->isVisible());
        page->RenderAndUpdate();
        int first = -1;
        for (int i = 0; i < page->list().count() && first < 0; ++i)
            if (!page->list().item(i)->IsCaption()) first = i;
        ASSERT_GE(first, 0) << "the shipped page holds no formula";
        const CKwENH_EEL& item = *page->list().item(first);
        const std::string formula = itemText(item);
        ASSERT_FALSE(formula.empty());
        shoot(QStringLiteral("library_page_%1.png").arg(language));
        panel()->trackMenu = [&](CKwMenu& menu, QPoint) {
            return shootMenu(menu, QStringLiteral("library_history_%1.png").arg(language));
        };
        panel()->OnToolbarCommand(CDlgMFCB::kCmdHistory);
        // The book list slid in over the sheets, with its menu.
        panel()->SlideInBookList(true);
        for (int i = 0; i < 20 && panel()->slideTimerRunning(SidePanelSlide::kSlideInTimer); ++i)
            panel()->OnSlideTimer(SidePanelSlide::kSlideInTimer);
        shoot(QStringLiteral("library_booklist_%1.png").arg(language));
        panel()->bookList()->trackMenu = [&](CKwMenu& menu, QPoint) {
            return shootMenu(menu, QStringLiteral("library_booklist_menu_%1.png").arg(language));
        };
        panel()->bookList()->ShowContextMenu(QPoint());
        panel()->SlideOutBookList();
        for (int i = 0; i < 20 && panel()->slideTimerRunning(SidePanelSlide::kSlideOutTimer); ++i)
            panel()->OnSlideTimer(SidePanelSlide::kSlideOutTimer);
        ASSERT_TRUE(page->isVisible());

        const std::string before = text();
        page->OnLButtonDown(centreOf(item));
        page->OnLButtonUp(centreOf(item));
        page->OnLButtonDblClk(centreOf(item));
        const std::string clicked = text();
        EXPECT_NE(clicked, before);
        EXPECT_NE(clicked.find(formula), std::string::npos);

        // A tile of the equation, given Ctrl+Q.
        panel()->OnToolbarCommand(CDlgMFCB::kCmdTiles);
        CKwCTSheet* tiles = sheetOf(CDlgMFCB::kTiles);
        const int count = tiles->list().count();
        EqModel copy(sheet().equation()->settings);
        ASSERT_TRUE(LoadEquationAtomically(&copy, EquationToBytes(sheet().equation())));
        ASSERT_TRUE(panel()->AddEquationToSheet(&copy, false, false));
        ASSERT_EQ(tiles->list().count(), count + 1);
        const int tile = count;  // appended
        tiles->list().current = tile;
        tiles->runHotkeyDialog = [](CDlgGU& dlg) {
            dlg.SetItemBool(0, 0, true);
            dlg.SetItemBool(0, 1, false);
            dlg.SetItemBool(0, 2, false);
            dlg.GetOrAddItem(0, 3)->choice = HotkeyDialogPosition('Q');
            dlg.GetOrAddItem(0, 4)->text = QStringLiteral("mine");
            return IDOK;
        };
        tiles->EditTileHotkey();
        EXPECT_GT(tiles->list().item(tile)->keyCode, 0);
        EXPECT_EQ(tiles->list().item(tile)->texLabel, QStringLiteral("mine"));
        EXPECT_TRUE(theApp->m_texLabels.contains(QStringLiteral("mine")));
        tiles->RenderAndUpdate();
        shoot(QStringLiteral("library_tiles_%1.png").arg(language));

        // The key in the equation inserts the tile.
        const std::string tileText = itemText(*tiles->list().item(tile));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier);
        QApplication::sendEvent(&sheet(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Q, Qt::ControlModifier);
        QApplication::sendEvent(&sheet(), &release);
        EXPECT_EQ(text().size(), clicked.size() + tileText.size());
        shoot(QStringLiteral("library_hotkey_%1.png").arg(language));
    }
};

TEST_F(ViewLibraryTest, APageFormulaBecomesATileWithAHotKeyInBothLanguages) {
    for (const auto& [lanSel, language] : {std::pair{1, QStringLiteral("en")}, std::pair{2, QStringLiteral("cn")}}) {
        SCOPED_TRACE(language.toStdString());
        start(lanSel);
        runScenario(language);
        stopProgram();
    }
}

// Before any page was opened, the panel names the page it opens first by
// that page's title path in the shipped books, in either language.
TEST_F(ViewLibraryTest, TheFirstPagesNameIsItsTitlePath) {
    for (int lanSel : {1, 2}) {
        SCOPED_TRACE(lanSel);
        RegistryStore::instance().deleteValue(kAppSettingsKey, QStringLiteral("CTSLastBookName"));
        start(lanSel);
        const CKwTBT* node = panel()->EnsureBookList()->FindPageByFile(kPage);
        ASSERT_NE(node, nullptr);
        EXPECT_FALSE(node->titlePath.isEmpty());
        EXPECT_EQ(theApp->settings().lastBookName, node->titlePath);
        stopProgram();
    }
}

TEST_F(ViewLibraryTest, HistoryTilesAndThePageSurviveARestart) {
    start();
    CKwTBT* node = panel()->EnsureBookList()->FindPageByFile(kPage);
    ASSERT_NE(node, nullptr);
    panel()->OpenPage(node, false);
    panel()->UpdateFavourites(false);
    EqModel eq(sheet().equation()->settings);
    ASSERT_TRUE(LoadEquationAtomically(&eq, EquationToBytes(sheet().equation())));
    const int tiles = sheetOf(CDlgMFCB::kTiles)->list().count();
    panel()->SelectView(CDlgMFCB::kTiles, false);
    ASSERT_TRUE(panel()->AddEquationToSheet(&eq, false, false));
    stopProgram();

    start();
    EXPECT_EQ(panel()->history().value(0),
              PageListEntry(kPage, node == nullptr ? QString() : theApp->settings().lastBookName));
    EXPECT_TRUE(panel()->IsCurrentPageFavourite());
    EXPECT_EQ(sheetOf(CDlgMFCB::kTiles)->list().count(), tiles + 1);
    EXPECT_EQ(panel()->currentSheet(), sheetOf(CDlgMFCB::kTiles));
    EXPECT_EQ(theApp->settings().lastBookPath, kPage);
}

TEST_F(ViewLibraryTest, TheShortcutPageListsTheTilesAndClearingTheTableClearsThem) {
    start();
    CKwCTSheet* tiles = sheetOf(CDlgMFCB::kTiles);
    ASSERT_GT(tiles->list().count(), 0);
    std::unique_ptr<ShortcutSources> sources = MakeViewShortcutSources(view());
    size_t withKeys = 0;
    for (ShortcutTile* tile : sources->tileItems()) {
        const ShortcutTile::Shortcut s = tile->shortcut();
        withKeys += (s.ctrl > 0 || s.alt > 0) && s.keyCode > 0;
    }
    ASSERT_GT(withKeys, 0u) << "the shipped tiles carry hot keys";
    // Clearing the table, even answered No, takes the tiles' keys too.
    messages.answers = {IDNO};
    sheet().hotkeys().ClearAll(sources->tileHotkeys());
    for (const auto& item : tiles->list().items) {
        EXPECT_EQ(item->keyCode, 0);
        EXPECT_TRUE(item->texLabel.isEmpty());
    }
}

TEST_F(ViewLibraryTest, EquationsDroppedOnThePanelAreKeptAndRefusedDropsSayWhy) {
    start();
    sheet().InsertPlainText(u"x+1");
    const std::string dropped = text();
    const std::unique_ptr<QMimeData> data = equationData();
    CKwCTSheet* tiles = sheetOf(CDlgMFCB::kTiles);
    const QString tilesFile = theApp->context().userFolder + QStringLiteral("KwTiles.dat");
    ASSERT_FALSE(QFileInfo::exists(tilesFile));  // a fresh home shows the shipped tiles

    // Over the tiles, where no tile is, it is appended and written at once.
    panel()->OnToolbarCommand(CDlgMFCB::kCmdTiles);
    tiles->RenderAndUpdate();
    const int count = tiles->list().count();
    const QPoint overBar(panel()->width() / 2, 4);
    ASSERT_TRUE(dropOnPanel(*data, overBar));
    ASSERT_EQ(tiles->list().count(), count + 1);
    EXPECT_EQ(itemText(*tiles->list().item(count)), dropped);
    EXPECT_TRUE(QFileInfo::exists(tilesFile));
    EXPECT_EQ(text(), dropped);  // the equation stays as it was

    // With Ctrl over a tile, the tile's equation is replaced.
    tiles->RenderAndUpdate();
    int first = 0;
    while (tiles->list().item(first)->IsCaption()) ++first;
    const QPoint overFirst = tiles->mapTo(panel(), centreOf(*tiles->list().item(first)));
    ASSERT_TRUE(dropOnPanel(*data, overFirst, Qt::ControlModifier));
    EXPECT_EQ(tiles->list().count(), count + 1);
    EXPECT_EQ(itemText(*tiles->list().item(first)), dropped);

    // A tile dragged onto the notes is kept there, first.
    const std::string tileText = itemText(*tiles->list().item(count));
    const std::unique_ptr<QMimeData> tileData = tiles->MakeDragData(count);
    panel()->OnToolbarCommand(CDlgMFCB::kCmdNotes);
    CKwCTSheet* notes = sheetOf(CDlgMFCB::kNotes);
    const int noteCount = notes->list().count();
    ASSERT_TRUE(dropOnPanel(*tileData, overBar));
    ASSERT_EQ(notes->list().count(), noteCount + 1);
    EXPECT_EQ(itemText(*notes->list().item(0)), tileText);

    // Refused: a locked tile list, an empty page; each says why.
    const struct {
        int view;
        QString says;
    } refusals[] = {{CDlgMFCB::kTiles, QStringLiteral("locked")},
                    {CDlgMFCB::kBookPage, QStringLiteral("No page is open")}};
    tiles->list().headers[2] = QStringLiteral("secret");
    sheetOf(CDlgMFCB::kBookPage)->LoadPage(QString());
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.says.toStdString());
        panel()->SelectView(refusal.view, true);
        const int before = panel()->currentSheet()->list().count();
        messages.shown.clear();
        EXPECT_FALSE(dropOnPanel(*data, overBar));
        EXPECT_EQ(panel()->currentSheet()->list().count(), before);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_TRUE(messages.shown[0].text.contains(refusal.says)) << messages.shown[0].text.toStdString();
    }
    tiles->list().headers[2].clear();

    // Files dropped over the panel go on to the frame, which opens them: no
    // list takes them.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(home() + QStringLiteral("a.afx"))});
    panel()->SelectView(CDlgMFCB::kNotes, true);
    messages.shown.clear();
    dropOnPanel(files, overBar);
    EXPECT_EQ(notes->list().count(), noteCount + 1);
    for (const auto& shown : messages.shown)
        EXPECT_TRUE(shown.text.contains(QStringLiteral("a.afx"))) << shown.text.toStdString();

    stopProgram();
    start();
    ASSERT_EQ(sheetOf(CDlgMFCB::kTiles)->list().count(), count + 1);
    EXPECT_EQ(itemText(*sheetOf(CDlgMFCB::kTiles)->list().item(count)), dropped);
    EXPECT_EQ(sheetOf(CDlgMFCB::kNotes)->list().count(), noteCount + 1);
}

// Text dragged from another program onto the tiles and the notes: each
// keeps the equation that a drop of the same text on the sheet makes (LaTeX
// where it reads as LaTeX, else the characters); blanks add nothing and say
// nothing; the equation stays as it was.
TEST_F(ViewLibraryTest, TextDroppedOnTheTilesAndTheNotesIsKeptAsTheSheetReadsIt) {
    start();
    CKwCTSheet* tiles = sheetOf(CDlgMFCB::kTiles);
    CKwCTSheet* notes = sheetOf(CDlgMFCB::kNotes);
    const QPoint overBar(panel()->width() / 2, 4);
    const std::string before = text();
    for (const QString& dropped : {QStringLiteral("x^2+y"), QStringLiteral("\u901F\u5EA6 v")}) {
        SCOPED_TRACE(dropped.toStdString());
        QMimeData data;
        data.setText(dropped);
        // What the sheet makes of the same text.
        const std::unique_ptr<EqModel> read = sheet().EquationFromDataObject(data);
        ASSERT_NE(read, nullptr);
        const std::string expected = equationText(*read);
        ASSERT_FALSE(expected.empty());
        for (CKwCTSheet* target : {tiles, notes}) {
            panel()->SelectView(target == tiles ? CDlgMFCB::kTiles : CDlgMFCB::kNotes, true);
            target->RenderAndUpdate();
            const int count = target->list().count();
            messages.shown.clear();
            ASSERT_TRUE(dropOnPanel(data, overBar));
            ASSERT_EQ(target->list().count(), count + 1);
            const int added = target == tiles ? count : 0;  // the notes put the newest first
            EXPECT_EQ(itemText(*target->list().item(added)), expected);
            EXPECT_TRUE(messages.shown.empty());
        }
    }
    QMimeData blanks;
    blanks.setText(QStringLiteral(" \n "));
    const int count = tiles->list().count();
    panel()->SelectView(CDlgMFCB::kTiles, true);
    messages.shown.clear();
    EXPECT_FALSE(dropOnPanel(blanks, overBar));
    EXPECT_EQ(tiles->list().count(), count);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(text(), before);
}

// The shipped tiles' keys and labels work on a fresh home, and again after
// a restart.
TEST_F(ViewLibraryTest, ShippedTileKeysAndLabelsInsertTheirTiles) {
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        start();
        CKwCTSheet* tiles = sheetOf(CDlgMFCB::kTiles);
        const CKwENH_EEL* quadratic = nullptr;
        for (const auto& item : tiles->list().items)
            if (item->ctrl && item->alt && !item->shift && item->keyCode == TileKeyCodeOfVirtualKey('Q'))
                quadratic = item.get();
        ASSERT_NE(quadratic, nullptr) << "a shipped tile carries Ctrl+Alt+Q";
        const std::string formula = itemText(*quadratic);
        ASSERT_FALSE(formula.empty());
        pressOnSheet(Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_EQ(text(), formula);
        // Its TeX label typed and ended with Enter inserts it too.
        sheet().SelectAll();
        pressOnSheet(Qt::Key_Delete, Qt::NoModifier);
        ASSERT_TRUE(text().empty());
        for (const QChar c : QStringLiteral("\\quadform")) {
            const int key = c == QLatin1Char('\\') ? int(Qt::Key_Backslash) : int(c.toUpper().unicode());
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(&sheet(), &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(&sheet(), &release);
        }
        pressOnSheet(Qt::Key_Return, Qt::NoModifier);
        EXPECT_EQ(text(), formula);
        stopProgram();
    }
}

// At the default window size "Book list" is in the panel bar's » menu; the
// menu reaches past the panel, and the list stays until the pointer has been
// over it and leaves.
TEST_F(ViewLibraryTest, TheBookListFromThePanelsMoreMenuStaysOpen) {
    start();
    frame().resize(1200, 800);
    QApplication::processEvents();
    CDlgToolbar* bar = panel()->toolbar();
    ASSERT_TRUE(bar->overflowActive()) << "all buttons fit: the window is wider than the default";
    QPoint pointer = panel()->mapToGlobal(QPoint(-60, 80));  // on the menu, left of the panel
    const auto follow = [&](CDlgBookList& list) { list.cursorPos = [&] { return pointer; }; };
    panel()->onBookListCreated = follow;
    if (panel()->bookList()) follow(*panel()->bookList());
    std::vector<unsigned> offered;
    bar->trackMenu = [&](CKwMenu& menu, QPoint) {
        for (QAction* a : menu.actions())
            if (!a->isSeparator()) offered.push_back(a->data().toUInt());
        return unsigned(CDlgMFCB::kCmdBookList);
    };
    const QPoint more = bar->overflowButton().rect.center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(more), QPointF(bar->mapToGlobal(more)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &event);
    }
    QApplication::processEvents();  // the bar posts its command
    EXPECT_NE(std::find(offered.begin(), offered.end(), unsigned(CDlgMFCB::kCmdBookList)), offered.end());
    ASSERT_TRUE(panel()->bookListShown());
    for (int i = 0; i < 20 && panel()->slideTimerRunning(SidePanelSlide::kSlideInTimer); ++i)
        panel()->OnSlideTimer(SidePanelSlide::kSlideInTimer);
    CDlgBookList* list = panel()->bookList();
    ASSERT_TRUE(list->hoverTimerRunning());
    for (int i = 0; i < 5; ++i) list->OnHoverTimer();
    EXPECT_TRUE(panel()->bookListShown());
    pointer = list->mapToGlobal(QPoint(20, 20));
    list->OnHoverTimer();
    EXPECT_TRUE(panel()->bookListShown());
    pointer = list->mapToGlobal(QPoint(-20, 20));
    list->OnHoverTimer();
    EXPECT_FALSE(panel()->bookListShown());
}

TEST_F(ViewLibraryTest, ACopyIsFiledIntoTheNotes) {
    start();
    CKwCTSheet* notes = sheetOf(CDlgMFCB::kNotes);
    const int count = notes->list().count();
    sheet().InsertPlainText(u"x+1");
    sheet().SelectAll();
    sheet().Copy();
    EXPECT_EQ(notes->list().count(), count + 1);
}

// A copy serves the clipboard first and files its note after: the note
// keeps the equation at once and gets its picture, drawn on a thread of its
// own while the window goes on, whether the notes are shown or not; the
// notes are written at the end with every picture.
TEST_F(ViewLibraryTest, ACopyServesTheClipboardFirstAndItsNoteGetsItsPictureDrawnAside) {
    // The clipboard notes how many notes there were when it was written.
    class OrderClipboard : public MemoryClipboardService {
    public:
        void setMimeData(std::unique_ptr<QMimeData> mime) override {
            notesAtWrite = noteCount ? noteCount() : -1;
            MemoryClipboardService::setMimeData(std::move(mime));
        }
        std::function<int()> noteCount;
        int notesAtWrite = -1;
    };
    OrderClipboard clipboard;
    ScopedClipboardService guard(&clipboard);
    start();
    CKwCTSheet* notes = sheetOf(CDlgMFCB::kNotes);
    clipboard.noteCount = [&] { return notes->list().count(); };
    const QString notesFile = theApp->m_strUserFolder + QStringLiteral("KwMEMO.dat");

    struct Case {
        int view;
        const char16_t* typed;
    };
    const Case cases[] = {
        {CDlgMFCB::kNotes, u"x+1"},
        {CDlgMFCB::kTiles, u"y+2"},
        {CDlgMFCB::kTiles, u"z+3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        panel()->SelectView(c.view, true);
        QApplication::processEvents();
        const int count = notes->list().count();
        sheet().SelectAll();
        sheet().InsertPlainText(c.typed);
        sheet().SelectAll();
        sheet().ExecuteCommand(CMD_COPY);
        EXPECT_EQ(clipboard.notesAtWrite, count) << "the clipboard before the note";
        EXPECT_TRUE(clipboard.data(kNativeClipboardFormat).size() > 0);
        ASSERT_EQ(notes->list().count(), count + 1);
        const CKwENH_EEL& note = *notes->list().item(0);
        EXPECT_EQ(itemText(note), text());
        EXPECT_FALSE(note.picture.hasBytes()) << "drawn after the copy has returned";
        const QDeadlineTimer patience(kPatientWaitMs);
        while (!note.picture.hasBytes() && !patience.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(note.picture.hasBytes()) << "the note never got its picture";
        // The picture is the one the note would have drawn itself.
        LibraryContext drawing;
        drawing.render = &theApp->renderContext();
        CKwENHList alone(kNotesList);
        EqModel copied;
        ASSERT_TRUE(note.LoadEquation(&copied));
        ASSERT_TRUE(alone.AddEquation(drawing, 0, &copied, false));
        EXPECT_EQ(note.picture.bytes, alone.items[0]->picture.bytes);
    }
    stopProgram();

    // Written at the end with every note's picture.
    LibraryContext noDrawing;
    CKwENHList saved(kNotesList);
    ASSERT_TRUE(saved.Load(noDrawing, notesFile));
    ASSERT_GE(saved.count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(saved.item(i)->picture.hasBytes()) << i;
}

// The threads of work aside now, started on their own or serving the queue
// (other threads of the process, Qt's own among them, come and go as they
// will).
int threadCount() {
    int count = 0;
    const QString tasks = QStringLiteral("/proc/self/task");
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks + QLatin1Char('/') + task + QStringLiteral("/comm"));
        if (!comm.open(QIODevice::ReadOnly)) continue;
        const QByteArray name = comm.readAll().trimmed();
        if (name == kQueuedAsideThreadName || name == kRunAsideThreadName) ++count;
    }
    return count;
}

// Notes by the hundred whose pictures are still due (as a notes file written
// without them gives), shown screen after screen as the user scrolls down:
// a few threads draw them all, not one thread each, and every picture
// arrives and is shown.
TEST_F(ViewLibraryTest, ManyDueNotesShownAreDrawnByAFewThreadsAndEveryPictureArrives) {
    start();
    panel()->SelectView(CDlgMFCB::kNotes, true);
    CKwCTSheet* notes = sheetOf(CDlgMFCB::kNotes);
    ASSERT_TRUE(notes->isVisible());
    CKwENHList& list = notes->list();
    list.items.clear();
    constexpr int kNotes = 400;
    for (int i = 0; i < kNotes; ++i) {
        EqModel eq(sheet().equation()->settings);
        EqBuilder b(&eq);
        b.text(b.line(), QStringLiteral("x+%1").arg(i).toStdU16String(), EqTypeCharItalic);
        auto item = std::make_unique<CKwENH_EEL>();
        item->stream = EquationToBytes(&eq);
        item->pictureDue = true;
        list.items.push_back(std::move(item));
    }
    WaitForWorkAside();
    const int before = threadCount();
    int peak = before;
    const auto arrived = [&] {
        return std::count_if(list.items.begin(), list.items.end(),
                             [](const auto& item) { return item->picture.hasBytes(); });
    };
    notes->RenderAndUpdate();
    int screens = 1;
    for (; screens < 10 * kNotes; ++screens) {
        QApplication::processEvents();
        peak = std::max(peak, threadCount());
        if (notes->ScrollPosition() >= notes->MaxScrollPosition()) break;
        notes->ScrollBy(std::max(1, notes->height() / 2));
    }
    EXPECT_GT(screens, 5) << "the notes fill a few screens";
    const QDeadlineTimer patience(kPatientWaitMs);
    while (arrived() < kNotes && !patience.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        peak = std::max(peak, threadCount());
    }
    EXPECT_EQ(arrived(), kNotes) << "every note shown gets its picture";
    EXPECT_LE(peak, before + kQueuedAsideWorkers) << "threads started for " << kNotes << " pictures";
    // The last screen shows its notes with their pictures, once the sheet
    // has drawn the pictures that arrived last.
    const auto shownWithoutPicture = [&] {
        int shown = 0, missing = 0;
        for (const auto& item : list.items) {
            // The cell as the sheet keeps it: right and bottom exclusive.
            const QRect cell(QPoint(item->cell[0], item->cell[1]), QPoint(item->cell[2] - 1, item->cell[3] - 1));
            if (cell == kHiddenCellRect) continue;
            ++shown;
            if (item->cache.isNull()) ++missing;
        }
        return shown == 0 ? -1 : missing;
    };
    const QDeadlineTimer drawing(kPatientWaitMs);
    while (shownWithoutPicture() != 0 && !drawing.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(shownWithoutPicture(), 0) << "every note shown is drawn from its picture";
    shoot(QStringLiteral("library_many_due_notes.png"));
}

}  // namespace
}  // namespace toliva::test
