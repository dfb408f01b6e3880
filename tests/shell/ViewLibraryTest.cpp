// The library side panel in the main window, as a user meets it: a shipped
// page opened, one of its formulas clicked into the equation, the equation
// kept as a tile with a hot key, the key used; and what survives a restart.
// Pictures of the window in both languages go to screenshots/.
#include "LibraryProgramFixture.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"

#include "../sheet/SheetTestSupport.h"
#include "library/data/PageLists.h"
#include "library/ui/CDlgMFCB.h"
#include "library/ui/CKwCTSheet.h"
#include "library/ui/TileHotkeys.h"
#include "model/EqModel.h"
#include "model/EqStream.h"
#include "shell/CEEDPP_SCTeX.h"
#include "shell/CMainFrame.h"
#include "shell/CTolivaApp.h"
#include "shell/CTolivaView.h"
#include "shell/settings/AppSettings.h"
#include "sheet/CKwEESheet.h"
#include "sheet/editing/HotkeyTable.h"
#include "uikit/CDlgGU.h"
#include "uikit/CKwMenu.h"

#include <QApplication>
#include <QKeyEvent>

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
    EXPECT_EQ(panel()->history().value(0), PageListEntry(kPage, node == nullptr ? QString() : theApp->settings().lastBookName));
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

TEST_F(ViewLibraryTest, ACopyIsFiledIntoTheNotes) {
    start();
    CKwCTSheet* notes = sheetOf(CDlgMFCB::kNotes);
    const int count = notes->list().count();
    sheet().InsertPlainText(u"x+1");
    sheet().SelectAll();
    sheet().Copy();
    EXPECT_EQ(notes->list().count(), count + 1);
}

}  // namespace
}  // namespace toliva::test
