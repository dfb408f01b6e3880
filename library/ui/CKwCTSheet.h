// The tile sheet: the scrolling window that shows one formula list inside
// the library side panel. The list's kind chooses how: notes and book pages
// as a list of cells, tiles packed into rows under their captions. In
// book-page mode a book entry may name an extension library instead of a
// page file; the sheet then binds it and shows its page (the host half is in
// CKwCTSheetExtension.cpp).
//
// The user inserts an item by double click (or a single click, when the
// option is on), by its hot key or its TeX label, drags it out, and edits
// the list through the context menu.
#pragma once

#include "library/data/FormulaList.h"
#include "library/ui/TileSheetLinks.h"
#include "uikit/KitDialogs.h"

#include <QDeadlineTimer>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QDrag;
class QMimeData;
class QPainter;
class QScrollBar;

namespace toliva {

class CDialogMemoEdit;
class CDialogSetString;
class CDlgGU;
class CKwEMF;
class CKwMenu;
class EqModel;

// The extension binding (library, entry, page, parameter block); defined
// with the host in CKwCTSheetExtension.cpp.
struct TileSheetExtension;
struct TileSheetExtensionDeleter {
    void operator()(TileSheetExtension* binding) const;
};

class CKwCTSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kControlId = 2105;

    // Context menu commands (ids of the menu entries).
    enum Command : unsigned {
        CmdMemo = 1,
        CmdPageTitle = 2,
        CmdPageColour = 3,
        CmdDelete = 5,
        CmdMoveUp = 6,
        CmdMoveDown = 7,
        CmdMoveHead = 8,
        CmdMoveTail = 9,
        CmdLock = 10,
        CmdUnlock = 11,
        CmdClear = 12,
        CmdColour = 13,
        CmdCopyPicture = 14,
        CmdFavourite = 15,
        CmdImport = 16,
        CmdExport = 17,
        CmdSecondHeading = 18,
        CmdHotkey = 32,
        CmdSettings = 33,
        CmdReplace = 48,
        CmdAddCaption = 64,
        CmdEditCaption = 65,
        CmdLabel = 96,
        CmdCompact = 238,
        CmdFirstPageCommand = 4097,
    };
    // The master code that unlocks every locked list.
    static constexpr char kMasterCode[] = "581306924";

    // kind: 0 notes, 1 tiles, 2 book page. owner may be null (tests).
    CKwCTSheet(const TileSheetContext& context, uint8_t kind, TileSheetOwner* owner, QWidget* parent = nullptr);
    ~CKwCTSheet() override;

    CKwENHList& list() { return *m_list; }
    const CKwENHList& list() const { return *m_list; }
    const TileSheetContext& context() const { return m_context; }

    // Rendering is allowed once the owner has placed the sheet.
    void SetReady(bool ready);
    bool IsReady() const { return m_ready; }

    // ---- the owner's operations

    // Reads a list file into the sheet (notes and tiles: a native path) and
    // re-renders. Same result as CKwENHList::Load.
    bool LoadList(const QString& path);
    // Opens a book entry: an extension library when the path ends in "dll"
    // and it binds, else the page file (a data name: "userbooks..." in the
    // user folder, any other in the program folder). Book-page mode only;
    // false otherwise.
    bool LoadPage(const QString& path);
    // Draws the list into the back buffer (when ready); the caller
    // invalidates. RenderAndUpdate does both.
    void RenderBuffer();
    void RenderAndUpdate();
    // The wheel: moves by pixels (minus the wheel's delta).
    void ScrollBy(int pixels);
    // A scroll-bar request (ScrollCode of TileSheetLayout.h).
    void OnVScroll(int code, int thumbPos);
    int ScrollPosition() const { return m_scrollPos; }
    int MaxScrollPosition() const { return m_maxScroll; }
    float ContentHeight() const { return m_contentHeight; }
    // Adds an equation before the item under the cursor (atCursor, a client
    // point) or at the list's default place. False when refused. With
    // pictureLater the item's picture is drawn on a thread of its own (or,
    // when it cannot be, with the sheet after the caller has returned), and
    // the sheet drawn again when it is there (a hidden sheet when it is next
    // shown).
    bool AddEquation(EqModel* eq, bool atCursor, const QPoint& cursor, bool ctrlHeld = false,
                     bool pictureLater = false);
    // For the end of the run, which has no event loop left to bring them:
    // waits for the pictures being drawn aside for the items, until the
    // deadline at most, and gives each its picture. An item whose picture
    // is not there by then keeps none and is not drawn here again (the
    // file then holds it without, and the next start draws it). How many
    // were not there in time.
    int TakePicturesDrawnAside(QDeadlineTimer deadline);

    // ---- items

    // The item under a client point; -1 for none.
    int HitTest(const QPoint& clientPoint) const;
    int PressedItem() const { return m_pressed; }
    // Inserts the first item whose modifiers and key code match at the
    // editor's caret; 1 when one was inserted, else 0.
    int InsertItemByHotkey(bool ctrl, bool shift, bool alt, int keyCode);
    // Loads every non-caption item carrying the label at that index of the
    // published list into target. False when the index has no label.
    bool InsertItemByLabel(int labelIndex, EqModel* target);
    // Inserts (or, replacing, puts over the editor's marked elements) the
    // item's equation. Caption items and empty indexes do nothing.
    bool InsertItem(int index, bool replaceMarked = false);
    // Rebuilds the TeX label list from every item's non-empty label and
    // hands it to the editor.
    void PublishTeXLabels();
    // Marks the tiles' hot keys in the editor's hotkey table, where the
    // combination is free and the editor does not keep it.
    void MarkTileHotkeys();
    const QStringList& TeXLabels() const { return m_labels; }
    // Every item loses its hot key and TeX label.
    void ClearShortcuts();

    // ---- the context menu

    // Shows the menu for a client point and runs the chosen command.
    void ShowContextMenu(const QPoint& clientPos);
    // Builds the menu for the current state (the selection, the lock, the
    // mode, a bound page).
    void BuildContextMenu(CKwMenu& menu, const QPoint& clientPos);
    // Runs a menu command on the selected item.
    void RunCommand(unsigned id);

    // The hot-key dialog of the selected tile (commands 32 and 96).
    void EditTileHotkey();
    bool Lock();
    bool Unlock();
    bool EditMemo();
    bool ImportList();
    bool ExportList();

    // ---- the extension page (CKwCTSheetExtension.cpp)

    bool LoadExtension(const QString& path);
    void UnloadExtension();
    // A library, its entry and its page are all there and the list is
    // read-only: the commands below reach the page.
    bool IsExtensionBound() const;
    bool SendPageSize(int width, int height);
    bool SendPageOrigin(int x, int y);
    bool SendPageLayout();
    bool SendPageRedraw();
    bool SendPagePaint(QPainter* painter);
    // True when the page took the press or release.
    bool SendPageButtonDown(int mouseFlags, int x, int y);
    bool SendPageButtonUp(int mouseFlags, int x, int y);
    bool GetPageTitle(QString* title);
    // The page's height; 0 when nothing is bound.
    int GetPageHeight();
    // Appends the page's entries (client coordinates x, y) to the menu.
    bool AppendPageMenu(int x, int y, CKwMenu& menu);
    bool SendPageMenuCommand(unsigned id);
    // Sizes and places the page in the client area; re-renders when asked.
    void LayoutExtensionPage(bool rerender);

    // ---- what tests replace (empty: the real thing)

    std::function<unsigned(CKwMenu&, const QPoint& screenPos)> trackMenu;
    std::function<int(CDialogSetString&)> runStringDialog;
    std::function<int(CDlgGU&)> runHotkeyDialog;
    std::function<int(CDialogMemoEdit&)> runMemoDialog;
    // Runs the drag (QDrag::exec); returns the drop action.
    std::function<Qt::DropAction(QDrag&)> runDrag;

    // The data a drag of the item carries: the native format, the LaTeX text
    // (when the editor gives one) and a PNG of its picture. Null for caption
    // items and empty indexes.
    std::unique_ptr<QMimeData> MakeDragData(int index) const;

    const QImage* BackBuffer() const { return m_buffer.bitmap.get(); }
    // The rectangles of the book-page header's buttons (client coordinates).
    QRect HeaderButton(int index) const { return m_headerButtons[index]; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

public:
    // The mouse handlers with client points (the events call them; tests too).
    void OnLButtonDown(const QPoint& point, Qt::KeyboardModifiers modifiers = {});
    void OnLButtonUp(const QPoint& point);
    void OnLButtonDblClk(const QPoint& point);
    void OnMouseMove(const QPoint& point, bool leftDown);
    void OnRButtonDown(const QPoint& point);

private:
    void renderList(QPainter& painter, const QRect& client);
    void renderTiles(QPainter& painter, const QRect& client);
    // Draws the pictures still due of the items shown (shown[i]), none begun
    // after the slice ended; the rest are drawn by a render posted to the
    // event loop. True when any was drawn (the layout changes).
    bool drawShownDuePictures(const std::vector<bool>& shown, const QDeadlineTimer& slice);
    // How long one render spends drawing due pictures; none in the sheet's
    // first render (dueSliceMs).
    static constexpr qint64 kDuePictureSliceMs = 200;
    qint64 dueSliceMs();
    void updateScrollBar();
    void startDrag(int index);
    void setColour(bool pageColour);
    bool editHeader(int header, int titleItem, int promptItem);
    void deleteItem();
    void clearList();
    void moveItem(unsigned command);
    bool isLocked() const { return !m_list->headers[2].isEmpty(); }
    bool askYesNoOnPage(int textItem);
    QString langText(const QString& file, const QString& group, int item) const;
    // The one-line input (password mode hides the text); nothing on Cancel.
    std::optional<QString> askLine(const QString& title, const QString& prompt, const QString& initial, bool password);
    AskLineFunction askLineFunction();
    int showMessage(const QString& file, const QString& group, int item, unsigned flags);
    // Takes a tile's mark out of the editor's hotkey table, or puts it in
    // (over another binding only with overwrite).
    void markTileHotkey(const CKwENH_EEL& item, bool set, bool overwrite = false);
    void clearTileHotkey(CKwENH_EEL& item);

    TileSheetContext m_context;
    TileSheetOwner* m_owner;
    std::unique_ptr<CKwENHList> m_list;
    QRect m_client;
    int m_maxScroll = 100;
    int m_scrollPos = 0;
    int m_scrollRangeMax = 500;
    int m_scrollPage = 0;
    int m_pressed = -1;
    bool m_dragging = false;
    bool m_buttonDown = false;
    QPoint m_pressPoint;
    bool m_menuOpen = false;
    float m_contentHeight = 10;
    std::unique_ptr<CKwEMF> m_nextPicture;
    std::unique_ptr<CKwEMF> m_prevPicture;
    CachedBitmap m_buffer;
    QRect m_header;
    QRect m_headerButtons[3];
    int m_pressedButton = -1;
    bool m_ready = false;
    // Starts drawing a new item's due picture on a thread of its own, from
    // the item's stream; false when it cannot (the sheet's next drawing
    // then draws it).
    bool drawPictureAside(CKwENH_EEL* item);
    // The picture drawn aside for item (empty: it could not be drawn),
    // when the item is still there with the stream it was drawn from.
    void pictureDrawnAside(const CKwENH_EEL* item, const QByteArray& stream, const QByteArray& picture);

    // Posts one drawing of the sheet (or marks it stale while hidden) after
    // ms; nothing when one is posted already.
    void renderLater(int ms);
    // How long pictures drawn aside gather before the sheet shows them.
    static constexpr int kArrivedPicturesMs = 50;

    // A drawing of the sheet is posted; the sheet changed while hidden.
    bool m_renderPosted = false;
    bool m_stale = false;
    bool m_redrawing = false;
    bool m_duePicturesPosted = false;
    bool m_firstRenderDone = false;
    // Items whose picture could not be drawn aside: drawn by the sheet.
    std::unordered_set<const CKwENH_EEL*> m_drawnHere;
    // A picture being drawn aside, as its thread leaves it (also when it
    // could not draw it, or stopped), with the stream it is drawn from.
    struct PictureAside {
        QByteArray stream;
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        QByteArray picture;
    };
    std::unordered_map<const CKwENH_EEL*, std::shared_ptr<PictureAside>> m_picturesAside;
    QStringList m_labels;
    QScrollBar* m_scrollBar = nullptr;
    std::unique_ptr<TileSheetExtension, TileSheetExtensionDeleter> m_extension;
};

}  // namespace toliva
