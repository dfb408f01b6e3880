// The book search on an X server: on a fresh home the side panel's Search
// button clicked, words typed into the search page and Enter pressed, the
// first result clicked; the panel opens that page and the program keeps it
// as the last page when it ends. The program runs from a copy of the build's
// program folder; keys and clicks are real X events (xdotool). Where the
// button lies comes from the same tool bar laid out here; where the result
// lies, from the page's link colour on the screen. Pictures of the search
// are left in screenshots/.
//
// A second journey makes things in the same run (a tile's hot key and
// label, a note copied from the sheet, the found page as a favourite, the
// page cleared) and ends the sanitizer-checked program with Ctrl+W: it ends
// cleanly, and the side panel's files hold what was made.
#include "JourneySupport.h"
#include "library/data/FormulaList.h"
#include "library/data/LibraryContext.h"
#include "library/data/PageLists.h"
#include "library/ui/CDlgMFCB.h"
#include "library/ui/CKwCTSheet.h"
#include "library/ui/SidePanelSlide.h"
#include "library/ui/TileSheetLinks.h"
#include "model/tree/EqModel.h"
#include "model/tree/SymbolKey.h"
#include "panels/CDlgToolbar.h"
#include "panels/PanelContext.h"
#include "platform/AppContext.h"
#include "shell/core/AfxFile.h"

#include <QApplication>
#include <QColor>
#include <QFile>

#include <cstdlib>

namespace toliva {
namespace {

using test::xdotool;

// Wide enough for all of the side panel's buttons.
constexpr QSize kWideWindow{1500, 800};
// The page the search for "Eigenvalues" finds first.
constexpr char kFoundPage[] = "KwBooks\\BP\\B0018.abk";

// The page's result links: #1a4f9c.
bool linkColoured(const QColor& c) {
    return std::abs(c.red() - 0x1a) < 10 && std::abs(c.green() - 0x4f) < 10 && std::abs(c.blue() - 0x9c) < 10;
}

class BookSearchJourney : public test::EditorJourney {
protected:
    void SetUp() override {
        EditorJourney::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        copyProgramFolder(QStringLiteral("book-search-journey"));
    }

    // Where a button of the side panel's tool bar lies on the screen; (-1,
    // -1) when the panel's tool bar has no room for it.
    QPoint panelButton(int command) {
        const QRect panel = mainLayout().sidePanel;
        const QRect bar = LayOutSidePanel(QRect(QPoint(0, 0), panel.size()), uiScale()).toolbar;
        PanelContext context;
        context.uiScale = context.dpiScale = uiScale();
        context.programFolder = programs + QLatin1Char('/');
        CDlgToolbar toolbar(nullptr, context, nullptr);
        if (!toolbar.LoadButtons(QStringLiteral("tb_rsb"))) return {-1, -1};
        toolbar.m_nSpacing = 1;  // as the panel packs it
        toolbar.resize(bar.size());
        toolbar.RecalcLayout();
        for (const auto& button : toolbar.buttons())
            if (button->command == command && !button->overflow && !button->rect.isEmpty())
                return mainWindow.topLeft() + panel.topLeft() + bar.topLeft() + button->rect.center();
        return {-1, -1};
    }
    QPoint searchButton() { return panelButton(CDlgMFCB::kCmdSearch); }
    static float uiScale() {
        const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
        return dpi > 0 ? float(dpi / 96.0) : 1.0f;
    }
    // Where the shipped tile that carries Ctrl+Alt+key lies on the screen
    // once the panel shows the tiles of a first start: from a tile sheet of
    // the same size laid out here with the shipped tiles; (-1, -1) when no
    // tile carries it.
    QPoint shippedTile(const LibraryContext& library, int vk) {
        AppContext app;
        app.uiScale = uiScale();
        TileSheetSettings settings;
        TileSheetContext context{const_cast<LibraryContext&>(library), app, settings};
        const QRect panel = mainLayout().sidePanel;
        const QRect area = LayOutSidePanel(QRect(QPoint(0, 0), panel.size()), uiScale()).sheets;
        CKwCTSheet sheet(context, kTilesList, nullptr);
        sheet.resize(area.size());
        if (!sheet.LoadList(LibraryFilePath(library, QStringLiteral("KwBooks\\KwTiles.dat")))) return {-1, -1};
        sheet.SetReady(true);
        sheet.RenderAndUpdate();
        for (const auto& item : sheet.list().items)
            if (item->ctrl && item->alt && !item->shift && item->keyCode == TileKeyCodeOfVirtualKey(vk)) {
                const QPoint centre((item->cell[0] + item->cell[2]) / 2, (item->cell[1] + item->cell[3]) / 2);
                return mainWindow.topLeft() + panel.topLeft() + area.topLeft() + centre;
            }
        return {-1, -1};
    }

    // Clicks the Search button, types the words into the page, presses
    // Enter and opens the first result in the panel; pictures named with
    // shots (none when empty).
    void searchAndOpenTheFirstResult(const QString& words, const QString& shots) {
        const QPoint button = searchButton();
        ASSERT_GE(button.x(), 0) << "the side panel shows no Search button";

        const QStringList before = windowsOf(editor.processId());
        clickAt(button);
        const QString dialog = waitForNewWindow(before);
        ASSERT_FALSE(dialog.isEmpty()) << "the Search button opened no window";
        const QRect box = test::WindowRect(dialog);
        // The first point of the page below its search bar (whose lower edge is
        // #c8c8dc) in the colour; (-1, -1) when there is none.
        const auto belowTheBar = [&](const std::function<bool(const QColor&)>& wanted) {
            const QImage shot = test::screenshot(QString(), box);
            int y = 0;
            while (y < shot.height() && shot.pixelColor(4, y) != QColor(0xc8, 0xc8, 0xdc)) ++y;
            for (++y; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    if (wanted(shot.pixelColor(x, y))) return QPoint(x, y);
            return QPoint(-1, -1);
        };
        // The page is there once its bar shows, and ready once it stands still.
        ASSERT_TRUE(pollUntil([&] { return belowTheBar([](const QColor&) { return true; }).x() >= 0; }))
            << "the search page did not show";
        ASSERT_TRUE(waitForStill(box));
        if (!shots.isEmpty()) test::screenshot(QStringLiteral("book-search-start-%1.png").arg(shots), box);

        // The words box takes the focus when the page has loaded; on a busy
        // machine that may come after the window is drawn, so the box is
        // clicked, and the words typed once it shows its focus border (#3b7dd8).
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog});
        const auto wordsBox = [&] {
            const QImage shot = test::screenshot(QString(), box);
            const auto border = [&](int x, int y) {
                const QColor c = shot.pixelColor(x, y);
                return c == QColor(0xa9, 0xb4, 0xc2) || c == QColor(0x3b, 0x7d, 0xd8);
            };
            // The boxes' row: the first line with a long run of border colour;
            // the words box is the second box on it, after the scope box.
            for (int y = 0; y < shot.height() && shot.pixelColor(4, y) != QColor(0xc8, 0xc8, 0xdc); ++y) {
                int run = 0;
                for (int x = 0; x < shot.width() && run < 40; ++x) run = border(x, y) ? run + 1 : 0;
                if (run < 40) continue;
                const int middle = y + 8;
                QList<int> edges;
                for (int x = 0; x < shot.width(); ++x)
                    if (border(x, middle) && (edges.isEmpty() || x > edges.last() + 2)) edges << x;
                if (edges.size() >= 4) return QPoint(edges[2] + 12, middle);
                return QPoint(-1, -1);
            }
            return QPoint(-1, -1);
        };
        QPoint wordsAt(-1, -1);
        ASSERT_TRUE(pollUntil([&] {
            wordsAt = wordsBox();
            return wordsAt.x() >= 0;
        })) << "the search page shows no words box";
        clickAt(box.topLeft() + wordsAt);
        ASSERT_TRUE(pollUntil([&] {
            const QImage shot = test::screenshot(QString(), box);
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixelColor(x, wordsAt.y()) == QColor(0x3b, 0x7d, 0xd8)) return true;
            return false;
        })) << "the words box did not take the focus";
        type(words);
        keys({QStringLiteral("Return")});
        QPoint link(-1, -1);
        ASSERT_TRUE(pollUntil([&] {
            link = belowTheBar(linkColoured);
            return link.x() >= 0;
        })) << "the search listed nothing";
        if (!shots.isEmpty()) test::screenshot(QStringLiteral("book-search-results-%1.png").arg(shots), box);
        const QRect panel = mainLayout().sidePanel.translated(mainWindow.topLeft());
        const QImage pageBefore = test::screenshot(QString(), panel);
        clickAt(box.topLeft() + link);

        // The panel shows the page.
        ASSERT_TRUE(pollUntil([&] { return test::screenshot(QString(), panel) != pageBefore; }))
            << "the panel still shows the page it showed";
        if (!shots.isEmpty()) test::screenshot(QStringLiteral("book-search-opened-%1.png").arg(shots), mainWindow);
    }
};

TEST_F(BookSearchJourney, ASearchOfTheShippedBooksOpensTheFoundPage) {
    setLanguage("1");
    QProcessEnvironment env = editorEnvironment();
    // The system's graphics driver, unloaded at exit, leaves memory the leak
    // report cannot name; every other check stays on.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:abort_on_error=0"));
    env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--no-sandbox --disable-gpu"));
    startEditor(programs + QStringLiteral("/toliva"), {}, env);
    ASSERT_FALSE(waitForMainWindow(kWideWindow).isEmpty()) << "the editor's window did not appear";
    searchAndOpenTheFirstResult(QStringLiteral("Eigenvalues"), QStringLiteral("en"));
    if (HasFatalFailure()) return;

    // The program keeps the page as the last page.
    focusMainWindow();
    keys({QStringLiteral("ctrl+w")});
    ASSERT_TRUE(editor.waitForFinished(-1));
    EXPECT_EQ(editor.exitCode(), 0);
    EXPECT_EQ(registryString(QStringLiteral("Software\\Toliva\\AppSettings"), QStringLiteral("CTSLastBookPN")),
              QString(kFoundPage));
}

// After a search the web engine is loaded; the program still ends cleanly
// (under the sanitizer's memory checks) and the side panel writes what the
// user made in the run: the tile's new hot key and label, the note copied
// from the sheet, the history and the favourite, and the changed page.
TEST_F(BookSearchJourney, WhatWasMadeAfterASearchIsWrittenWhenTheProgramEnds) {
    setLanguage("1");
    const QString document = home.path() + QStringLiteral("/journey.afx");
    {
        EqModel empty;
        QString reason;
        ASSERT_TRUE(WriteAfxFile(document, AfxArchiveBytes(&empty, 300, 200), &reason)) << reason.toStdString();
    }
    QProcessEnvironment env = editorEnvironment();
    // Every check of the sanitizer build on but the leak report (the
    // system's graphics driver, unloaded at exit, leaves memory it cannot
    // name).
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:abort_on_error=0"));
    env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--no-sandbox --disable-gpu"));
    const QString errors = home.path() + QStringLiteral("/stderr.txt");
    editor.setProcessEnvironment(env);
    editor.setStandardErrorFile(errors);
    editor.start(programs + QStringLiteral("/toliva"), {document});
    ASSERT_TRUE(editor.waitForStarted(-1));
    ASSERT_FALSE(waitForMainWindow(kWideWindow).isEmpty()) << "the editor's window did not appear";

    LibraryContext library;
    library.programFolder = programs + QLatin1Char('/');
    library.userFolder = home.path() + QStringLiteral("/Toliva/");

    // The tiles: the quadratic formula's tile (Ctrl+Alt+Q as shipped) gets a
    // label and Ctrl+Alt+1 in the hot-key dialog of its menu (its first
    // entry): Tab to the label, typed over; on through Ctrl, Shift, Alt,
    // None and ` to the key 1, Space, Enter.
    const QPoint tilesButton = panelButton(CDlgMFCB::kCmdTiles);
    ASSERT_GE(tilesButton.x(), 0) << "the side panel shows no Tiles button";
    const QPoint tile = shippedTile(library, 'Q');
    ASSERT_GE(tile.x(), 0) << "no shipped tile carries Ctrl+Alt+Q";
    clickAt(tilesButton);
    waitForStill(mainWindow);
    {
        QStringList before = windowsOf(editor.processId());
        clickAt(tile, 3);
        const QString menu = waitForNewWindow(before);
        ASSERT_FALSE(menu.isEmpty()) << "the tile's menu did not open";
        waitForStill(test::WindowRect(menu));
        before = windowsOf(editor.processId());
        keys({QStringLiteral("Down"), QStringLiteral("Return")});
        const QString dialog = waitForNewWindow(before);
        ASSERT_FALSE(dialog.isEmpty()) << "the hot-key dialog did not open";
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog});
        waitForStill(test::WindowRect(dialog));
        keys({QStringLiteral("Tab"), QStringLiteral("ctrl+a")});
        type(QStringLiteral("journeylabel"));
        keys(QStringList(6, QStringLiteral("Tab")) << QStringLiteral("space"));
        test::screenshot(QStringLiteral("book-search-tile-hotkey-en.png"), test::WindowRect(dialog));
        keys({QStringLiteral("Return")});
        ASSERT_TRUE(pollUntil([&] { return !windowsOf(editor.processId()).contains(dialog); }))
            << "the hot-key dialog did not close";
    }

    // A formula typed, saved, and copied: the copy goes into the notes.
    focusMainWindow();
    type(QStringLiteral("a+b"));
    keys({QStringLiteral("ctrl+s"), QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")});

    searchAndOpenTheFirstResult(QStringLiteral("Eigenvalues"), QString());
    if (HasFatalFailure()) return;

    // The page's menu, opened anywhere on the page, ends with the settings
    // entry; before it come the favourite entry, then the clear entry (and
    // the delete entry when an item was hit): Up from the end reaches them.
    const QRect panel = mainLayout().sidePanel.translated(mainWindow.topLeft());
    const QPoint onThePage(panel.center().x(), panel.top() + panel.height() * 2 / 3);
    const auto pageMenu = [&](int ups) {
        const QStringList before = windowsOf(editor.processId());
        clickAt(onThePage, 3);
        const QString menu = waitForNewWindow(before);
        ASSERT_FALSE(menu.isEmpty()) << "the page's menu did not open";
        waitForStill(test::WindowRect(menu));
        keys(QStringList(ups, QStringLiteral("Up")) << QStringLiteral("Return"));
        ASSERT_TRUE(pollUntil([&] { return !windowsOf(editor.processId()).contains(menu); }));
    };
    focusMainWindow();
    pageMenu(2);  // the favourite
    if (HasFatalFailure()) return;
    const QString pageFile = programs + QStringLiteral("/KwBooks/BP/B0018.abk");
    CKwENHList shipped(kBookPageList);
    ASSERT_TRUE(shipped.Load(library, pageFile));
    ASSERT_GT(shipped.count(), 0);
    {
        // Clear, and Yes to the question.
        const QStringList before = windowsOf(editor.processId());
        pageMenu(3);
        if (HasFatalFailure()) return;
        const QString question = waitForNewWindow(before);
        ASSERT_FALSE(question.isEmpty()) << "clearing the page asked nothing";
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), question});
        keys({QStringLiteral("Return")});
        ASSERT_TRUE(pollUntil([&] { return !windowsOf(editor.processId()).contains(question); }));
    }
    test::screenshot(QStringLiteral("book-search-made-en.png"), mainWindow);
    // The favourites are not on disk yet: they are written when the program
    // ends. (The notes may be: a note filed is written aside once its
    // picture is drawn.)
    EXPECT_FALSE(QFile::exists(library.userFolder + kFavouritesFileName));

    focusMainWindow();
    keys({QStringLiteral("ctrl+w")});
    ASSERT_TRUE(editor.waitForFinished(-1));
    QFile report(errors);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QString said = QString::fromLocal8Bit(report.readAll());
    EXPECT_EQ(editor.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(editor.exitCode(), 0) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("Sanitizer")) || said.contains(QStringLiteral("runtime error")))
        << said.toStdString();

    CKwENHList notes(kNotesList);
    ASSERT_TRUE(notes.Load(library, library.userFolder + QStringLiteral("KwMEMO.dat")))
        << "the notes were not written";
    EXPECT_EQ(notes.count(), 1);
    const QString entry = PageListEntry(
        QString(kFoundPage),
        registryString(QStringLiteral("Software\\Toliva\\AppSettings"), QStringLiteral("CTSLastBookName")));
    EXPECT_EQ(LoadPageList(library, library.userFolder + kHistoryFileName, 12).value(0), entry)
        << "the history was not written";
    EXPECT_EQ(LoadPageList(library, library.userFolder + kFavouritesFileName, 12), QStringList{entry})
        << "the favourites were not written";
    CKwENHList page(kBookPageList);
    ASSERT_TRUE(page.Load(library, pageFile));
    EXPECT_EQ(page.count(), 0) << "the cleared page was not written";
    CKwENHList tiles(kTilesList), shippedTiles(kTilesList);
    ASSERT_TRUE(shippedTiles.Load(library, LibraryFilePath(library, QStringLiteral("KwBooks\\KwTiles.dat"))));
    ASSERT_TRUE(tiles.Load(library, library.userFolder + QStringLiteral("KwTiles.dat")))
        << "the tiles were not written";
    EXPECT_EQ(tiles.count(), shippedTiles.count());
    int relabelled = 0, stillOnQ = 0;
    for (const auto& item : tiles.items) {
        if (item->ctrl && item->alt && !item->shift && item->keyCode == TileKeyCodeOfVirtualKey('1') &&
            item->texLabel == QLatin1String("journeylabel"))
            ++relabelled;
        if (item->ctrl && item->alt && item->keyCode == TileKeyCodeOfVirtualKey('Q')) ++stillOnQ;
    }
    EXPECT_EQ(relabelled, 1) << "the tile's new hot key and label were not written";
    EXPECT_EQ(stillOnQ, 0);
}

}  // namespace
}  // namespace toliva

int main(int argc, char** argv) { return toliva::test::RunJourneys<QApplication>(argc, argv); }
