// The book list: the whole book tree (the shipped books with the user's own
// merged in) in a tree control under a tool bar ("tb_book_list"). The user
// opens pages from it and manages their own books: new books, folders and
// pages, renaming, deleting, and packets (".xpk") that carry their books to
// another installation. The side panel slides it in over its sheets and out
// again; the list reads both indexes when it is first filled and writes the
// user's index when it goes.
#pragma once

#include "library/data/BookLibrary.h"
#include "library/data/FormulaList.h"
#include "library/ui/BookTreeControl.h"
#include "uikit/WindowMessages.h"

#include <QBasicTimer>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace toliva {

class CDlgToolbar;
class CKwMenu;
struct LangTable;
struct LibraryContext;
struct PanelContext;

// What the book list asks of the side panel that owns it.
class BookListOwner {
public:
    virtual ~BookListOwner() = default;
    // Opens a page or extension node in the book-page sheet; with hideList
    // the list slides out.
    virtual void OpenPage(CKwTBT* node, bool hideList) = 0;
    // Slides the list out.
    virtual void SlideOutBookList() = 0;
    // Forgets the current page when its file is gone.
    virtual void ClearMissingCurrentPage() = 0;
    // Saves the shown book page when it changed (before a packet is written).
    virtual void SaveShownPage() = 0;
    // The node and everything below it are about to be destroyed: the owner
    // lets go of any of them it holds.
    virtual void NodesRemoved(const CKwTBT* node) = 0;
};

// What the book list reads of the program.
struct BookListContext {
    LibraryContext* library = nullptr;    // folders, list settings, messages
    const PanelContext* panel = nullptr;  // the tool bar's look, the language
    uint32_t* options = nullptr;          // the option word "dw1" (bit 3: pinned)
    float uiScale = 1.0f;
    uint32_t uiBack = 0xF0F0F0;  // the interface background, COLORREF
    QString languageCode = QStringLiteral("en");
    QString programFolder;  // trailing '/'
};

class CDlgBookList : public QWidget, public MessageTarget {
public:
    static constexpr int kTemplateId = 153;
    static constexpr int kTreeId = 1421;
    static constexpr uint32_t kPinnedBit = 0x8;
    static constexpr int kHoverTimer = 1, kHoverIntervalMs = 200;
    // Context menu ids.
    enum MenuId {
        kMenuNewPage = 1,
        kMenuNewFolder = 2,
        kMenuNewBook = 3,
        kMenuOpen = 4,
        kMenuDelete = 5,
        kMenuRename = 6,
        kMenuExport = 7,
        kMenuImport = 8
    };
    // Tool bar commands.
    enum Command { kCmdNewBook = 1, kCmdNewFolder = 2, kCmdNewPage = 3, kCmdPin = 4, kCmdHide = 5 };
    // The last-folder slot of the packet dialogs ("LID_10").
    static constexpr int kPacketFolderSite = 10;

    CDlgBookList(BookListOwner* owner, const BookListContext& context, QWidget* parent);
    // Writes the user's index when the indexes were read.
    ~CDlgBookList() override;

    // The image list, the tree, the pin button (once).
    void OnInitDialog();
    // The texts and the bar in another language.
    void ApplyLanguage(const QString& languageCode);

    BookLibrary& library() { return *m_library; }
    CKwTBT& root() { return m_library->root(); }
    QTreeWidget* tree() const { return m_tree; }
    CDlgToolbar* toolbar() const { return m_toolbar; }

    // Deletes every item, reads the indexes (once) and fills the tree.
    void RefreshTree();
    void LoadIndexes();
    // Selects the node's item, expanding its ancestors.
    void SelectNode(CKwTBT* node);
    // See BookLibrary::FindPageByFile.
    CKwTBT* FindPageByFile(const QString& file) const;
    // The selected node from the tree: the current item, else the first
    // visible item.
    void UpdateSelection();
    CKwTBT* selectedNode() const { return m_pSelNode; }
    // Opens the selected page or extension with the list hidden.
    void OpenSelected();

    // The commands.
    void NewBook();
    void NewFolder();
    void NewPage();
    void RenameSelected();
    void DeleteSelected();
    void TogglePin();
    void UpdatePinButton();
    bool pinned() const;
    void ExportPacket();
    // Starts importing a packet the user picks: it is read and its pages
    // stored on a thread of its own while a progress row with a Cancel
    // button stands below the tree; the books are merged when it is done.
    // The commands that change the books wait for it.
    void ImportPacket();
    bool importRunning() const { return m_import != nullptr; }
    // The Cancel button: the import stops and leaves nothing behind.
    void CancelImport();
    QWidget* importProgress() const { return m_importRow; }
    void ShowContextMenu(QPoint screenPoint);

    // The hover timer: with the list unpinned, a cursor that was over the
    // list and is outside it now slides it out.
    void StartHoverTimer();
    void StopHoverTimer();
    bool hoverTimerRunning() const { return m_hoverTimer.isActive(); }
    void OnHoverTimer();

    // Set by a rename; the side panel reopens its page when the list slides
    // out and clears it.
    bool m_bRenamePending = false;

    // Replaceable for tests.
    AskLineFunction askLine;                                       // the one-line input
    std::function<unsigned(CKwMenu&, QPoint)> trackMenu;           // the context menu
    std::function<QPoint()> cursorPos;                             // the cursor, in screen points
    std::function<bool(bool save, QString& path)> pickPacketFile;  // the packet file dialogs

    intptr_t OnWindowMessage(int message, intptr_t wParam, intptr_t lParam) override;
    void OnToolbarCommand(int command);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // The folder a new node goes into; false (message 8) when none.
    bool FindUserFolder();
    // Shows item n of "gMSG_1".
    void showMessage(int item);
    std::optional<QString> ask(int titleItem, int promptItem, const QString& initial);
    // Inserts a new child item for node under the folder item (null: top
    // level), sorts the level and selects the item.
    void insertAndSelect(CKwTBT* node, QTreeWidgetItem* parentItem);
    void layoutChildren();
    void makeToolbar();
    // Writes the user's index after a change to the user's books.
    void keepUserIndex();
    bool packetFile(bool save, QString& path);
    // Polled by the import timer: the progress row, then the merge.
    void OnImportTimer();
    void finishImport();
    void showPacketMessage(int item, const QString& detail);

    BookListOwner* m_owner;
    BookListContext m_context;
    std::unique_ptr<LangTable> m_lang;
    BookTreeImages m_images;
    QTreeWidget* m_tree = nullptr;
    std::unique_ptr<BookLibrary> m_library;
    CDlgToolbar* m_toolbar = nullptr;
    bool m_initialised = false;
    CKwTBT* m_pFolderNode = nullptr;
    QTreeWidgetItem* m_pFolderItem = nullptr;
    CKwTBT* m_pSelNode = nullptr;
    QTreeWidgetItem* m_pSelItem = nullptr;
    QBasicTimer m_hoverTimer;
    bool m_pointerCame = false;  // the pointer was over the list since the timer started
    std::unique_ptr<PacketImportTask> m_import;
    QString m_importPath;
    QBasicTimer m_importTimer;
    QWidget* m_importRow = nullptr;
    QLabel* m_importLabel = nullptr;
    QProgressBar* m_importBar = nullptr;
    QPushButton* m_importCancel = nullptr;
};

}  // namespace toliva
