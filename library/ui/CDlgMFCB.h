// The library side panel beside the editing sheet: three tile sheets (the
// notes, the tiles and the current book page) under a tool bar ("tb_rsb")
// that switches between them, the book list that slides in over the sheets,
// the page history (most recent first) and the favourites. It loads its
// files when it is initialised and writes them when it goes.
//
// Files in the per-user folder: "KwMEMO.dat" (notes), "KwTiles.dat" (tiles;
// the shipped "KwBooks\KwTiles.dat" on a first start), "KwPLData.dat"
// (history) and "KwFLData.dat" (favourites).
#pragma once

#include "library/data/PageLists.h"
#include "library/ui/CDlgBookList.h"
#include "library/ui/SidePanelSlide.h"
#include "library/ui/TileSheetLinks.h"
#include "uikit/WindowMessages.h"

#include <QBasicTimer>
#include <QPoint>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <future>
#include <memory>

namespace toliva {

class CKwCTSheet;
class CDlgToolbar;
class CKwMenu;
class EqModel;
struct LangTable;
struct PanelContext;

// The settings the panel reads and writes; they live in the program's
// settings record, which saves them with the others.
struct SidePanelSettings {
    int& view;               // "CTS_enhli": 0 notes, 1 tiles, 2 book page
    QString& lastBookPath;   // "CTSLastBookPN": the current page's relative file
    QString& lastBookName;   // "CTSLastBookName": its title path
    const int& recentBooks;  // "nReccentBooks": the length of history and favourites
};

// Everything the panel works with; the references must outlive it.
struct SidePanelContext {
    TileSheetContext sheets;    // what its tile sheets get
    const PanelContext& panel;  // the tool bars' look, the language
    SidePanelSettings settings;
};

class CDlgMFCB : public QWidget, public TileSheetOwner, public BookListOwner, public MessageTarget {
public:
    static constexpr int kTemplateId = 145;
    enum View { kNotes = 0, kTiles = 1, kBookPage = 2 };
    // Tool bar commands.
    enum Command {
        kCmdNotes = 1,
        kCmdTiles = 2,
        kCmdBookPage = 3,
        kCmdFavourites = 4,
        kCmdHistory = 5,
        kCmdSearch = 6,
        kCmdBookList = 7
    };
    // The first id of the page entries of the history and favourites menus.
    static constexpr unsigned kFirstPageEntry = 10;
    static constexpr uint32_t kLineColour = 0xDCC8C8;  // COLORREF

    CDlgMFCB(const SidePanelContext& context, QWidget* owner);
    // Writes the five files (when the panel was initialised): the history,
    // the favourites, the notes, the tiles and the book page when changed;
    // only then closes the book search (closeSearch) and destroys the book
    // list, so that nothing they do on their way out can lose what the user
    // made.
    ~CDlgMFCB() override;

    // Loads the notes, the tiles, the current page, the history and the
    // favourites, and shows the stored view (once).
    void OnInitDialog();

    CKwCTSheet* sheet(int view) const { return view >= 0 && view < 3 ? m_sheets[size_t(view)] : nullptr; }
    CKwCTSheet* currentSheet() const { return m_current; }
    CDlgToolbar* toolbar() const { return m_toolbar; }
    CDlgBookList* bookList() const { return m_bookList; }
    CKwTBT* currentPage() const { return m_currentPage; }
    const QStringList& history() const { return m_history; }
    const QStringList& favourites() const { return m_favourites; }
    QStringList& history() { return m_history; }
    QStringList& favourites() { return m_favourites; }
    bool bookListShown() const { return m_bookListShown; }

    // Shows one of the three sheets, checks its button and stores the view.
    void SelectView(int view, bool redraw);
    // Adds a copy of the equation to the notes (toNotes) or the current
    // sheet, before the item under the cursor with atCursor; false when
    // refused (no window, or a locked tile list or page).
    bool AddEquationToSheet(EqModel* eq, bool atCursor, bool toNotes);
    // Why the current sheet refuses an equation dropped on it: an item of
    // group "gMSG_1" of "LANG_11.xml", 0 when it takes it.
    int DropRefusal() const;
    // An equation dropped at a point of the panel: added to the current
    // sheet before the item there (with ctrlHeld it replaces that item) and
    // the list saved. A refused drop says why; false then.
    bool DropEquation(EqModel* eq, QPoint point, bool ctrlHeld);
    // Opens a page or extension node in the book-page sheet.
    void OpenPage(CKwTBT* node, bool hideList) override;
    void OpenNextPage() override;
    void OpenPreviousPage() override;
    bool IsCurrentPageFavourite() const override;
    // Removes the current page's entry from list and, unless removeOnly,
    // puts it first.
    void UpdatePageList(QStringList& list, bool removeOnly);
    void CompactAllPages() override;
    void ClearMissingCurrentPage() override;
    // After a language choice: the texts, the bars, the book list, and an
    // extension page shown.
    void ApplyLanguage();
    void RedrawSheets();
    // The wheel over the panel; false while the book list is shown.
    bool ScrollByWheel(int delta);

    // The book list.
    CDlgBookList* EnsureBookList();
    void SlideInBookList(bool select);
    void SlideOutBookList() override;
    void OnSlideTimer(int timer);
    bool slideTimerRunning(int timer) const;

    // The history (header item 1) and favourites (3) menus.
    void ShowPageListMenu(QStringList& list, int headerItem);
    void ShowSearch();

    // The view sets it while it resizes the panel.
    bool m_bLayoutSuspended = false;
    void LayoutChildren();

    // Opens the book search (the shell sets it); empty: nothing.
    std::function<void(CDlgMFCB&)> onShowSearch;
    // Destroys the book search, stopping a running search first (the shell
    // sets it); called as the panel goes, after its files are written and
    // before its book list, whose books a running search reads.
    std::function<void()> closeSearch;
    // Tracks a menu in place of its modal loop (tests choose); empty: the
    // menu's own tracking.
    std::function<unsigned(CKwMenu&, QPoint)> trackMenu;
    // Made with every book list (tests answer its dialogs).
    std::function<void(CDlgBookList&)> onBookListCreated;

    intptr_t OnWindowMessage(int message, intptr_t wParam, intptr_t lParam) override;
    void OnToolbarCommand(int command);

    // ---- TileSheetOwner
    bool IsBookListShown() const override { return m_bookListShown; }
    void SlideInBookList() override { SlideInBookList(true); }
    void UpdateFavourites(bool removeOnly) override { UpdatePageList(m_favourites, removeOnly); }
    void InvalidateOwner() override { update(); }
    QString CurrentBookName() const override { return m_context.settings.lastBookName; }

    // ---- BookListOwner
    void SaveShownPage() override;
    void NodesRemoved(const CKwTBT* node) override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QString currentEntry() const;
    void renderIfReady(CKwCTSheet* sheet);
    void showMessage(int item);
    bool isExtensionPath(const QString& path) const;
    // The tool bar in the panel's language.
    void makeToolbar();
    // Says that a list could not be written, and why.
    void reportUnsaved(const QString& path, const QString& reason = QString());
    // Writes the notes or the tiles to the user folder, unless the file there
    // could not be read and the list is unchanged; says when it fails.
    void saveUserList(int view);
    // The notes written to the user folder on a thread of their own once
    // the notes filed have their pictures (looked at again every
    // kNotesWriteMs while they are drawn), one write at a time; the end of
    // the run then writes only what changed since. finishNotesWrite waits
    // for the write in progress and takes in what it wrote.
    void writeNotesAside();
    void notesWrittenAside(const CKwENHList::UserFileWrite* write);
    void finishNotesWrite();
    static constexpr int kNotesWriteMs = 500;
    // How long the end of the run waits for the notes' pictures being drawn
    // aside.
    static constexpr int kNotesPictureWaitMs = 1500;
    // Adds to target, before the item at a point of the target with atPoint.
    bool addTo(CKwCTSheet* target, EqModel* eq, bool atPoint, QPoint point, bool ctrlHeld);

    SidePanelContext m_context;
    QWidget* m_owner;
    QString m_language;  // the code of the texts shown ("en", "cn")
    std::unique_ptr<LangTable> m_lang;
    std::array<CKwCTSheet*, 3> m_sheets{};
    CKwCTSheet* m_current = nullptr;
    CKwTBT* m_currentPage = nullptr;
    CDlgToolbar* m_toolbar = nullptr;
    CDlgBookList* m_bookList = nullptr;
    SidePanelSlide m_slide;
    QBasicTimer m_slideIn, m_slideOut;
    QBasicTimer m_notesWriteTimer;
    std::shared_ptr<CKwENHList::UserFileWrite> m_notesWrite;
    std::future<void> m_notesWritten;
    bool m_bookListShown = false;
    QStringList m_history;
    QStringList m_favourites;
    // The two lists as read at start (what the exit compares with).
    PageListRead m_historyRead, m_favouritesRead;
    bool m_initialised = false;
    bool m_firstPaint = true;
    // A notes or tiles file that exists but could not be read is not
    // overwritten with an empty list on exit.
    bool m_notesUnread = false, m_tilesUnread = false;
};

}  // namespace toliva
