/*
 * Shows a grid of symbol nodes in a modal dialog: a CKwTBPanel holds one group that shows one
 * page, and the scroll bar's position is the first visible row. In pick mode the OK button is
 * hidden and a left click on a cell with a key closes the dialog with that key. In replace mode a
 * click marks the clicked symbol and OK confirms. The mark is a cell number counted from the page
 * start plus CKwTBG::kMarkCellBase, so every change of m_nFirstRow must recompute it, which
 * showPage does. OnInitDialog has to run first, because it sets the grid size, the layout and the
 * row count that scrolling relies on.
 */
#include "panels/CDialogMoreSym.h"
#include "panels/PanelDialog.h"

#include "panels/CKwTBG.h"
#include "panels/CKwTBPanel.h"
#include "panels/PanelContext.h"
#include "platform/MessageSink.h"
#include "uikit/CKwMenu.h"
#include "uikit/LangTable.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace toliva {

namespace {

constexpr char kTextsFile[] = "LANG_12.xml";
constexpr char kTextsGroup[] = "gCS_1";
// Smallest button width and height and the gap between OK and Cancel; buttons grow to their size
// hints when those are larger.
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;
constexpr int kButtonGap = 8;

}  // namespace

CDialogMoreSym::CDialogMoreSym(const std::vector<CKwTBN*>* nodes, const PanelContext& context, QWidget* parent)
    : QDialog(parent), m_nodes(nodes), m_context(context) {
    setObjectName(QStringLiteral("CDialogMoreSym"));
    setModal(true);
    // The 10 by 10 rect is only for creation; OnInitDialog sets the real geometry.
    m_panel = new CKwTBPanel(m_context, this);
    m_panel->Create(QString(), true, QRect(0, 0, 10, 10), this, CKwTBPanel::kControlId);
    m_scroll = WithCtrlId(new QScrollBar(Qt::Vertical, this), kScrollBar);
    m_placeholder = WithCtrlId(new QWidget(this), kPlaceholder);
    // The hidden placeholder only supplies a position: the panel's corner, and its x as the margin
    // on every side.
    m_placeholder->setGeometry(kPlaceholderX, kPlaceholderY, 1, 1);
    m_placeholder->hide();
    m_ok = WithCtrlId(new QPushButton(QStringLiteral("OK"), this), kOk);
    m_cancel = WithCtrlId(new QPushButton(QStringLiteral("Cancel"), this), kCancel);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Each scroll bar action becomes an OnVScroll code; only SliderMove carries a position.
    connect(m_scroll, &QScrollBar::actionTriggered, this, [this](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub: OnVScroll(kLineUp); break;
        case QAbstractSlider::SliderSingleStepAdd: OnVScroll(kLineDown); break;
        case QAbstractSlider::SliderPageStepSub: OnVScroll(kPageUp); break;
        case QAbstractSlider::SliderPageStepAdd: OnVScroll(kPageDown); break;
        case QAbstractSlider::SliderMove: OnVScroll(kThumbTrack, m_scroll->sliderPosition()); break;
        default: break;
        }
        // The slider shows the dialog's row, not its own step.
        m_scroll->setSliderPosition(m_nFirstRow);
    });
}

CDialogMoreSym::~CDialogMoreSym() = default;

// The picker uses group 0, the only group AddGroupFromNodes adds here.
CKwTBG* CDialogMoreSym::pickerGroup() const { return m_panel->group(0); }

// Null nodes count as none, giving an empty grid and zero rows.
int CDialogMoreSym::nodeCount() const { return m_nodes ? int(m_nodes->size()) : 0; }

int CDialogMoreSym::DoModal() { return RunPanelDialog(*this, runModal); }

void CDialogMoreSym::OnInitDialog() {
    // Runs once, so a second DoModal keeps its layout and scroll position.
    if (m_initialized) return;
    m_initialized = true;
    LangTable texts(m_context.languageCode, QString::fromLatin1(kTextsFile));
    SetDialogLangTexts(texts, QString::fromLatin1(kTextsGroup), this, {{0, 1}, {kOk, 2}, {kCancel, 3}});

    // The grid: 16 x 8 cells of 36, or 12 x 6 of 48.
    const float cell = m_bLargeCells ? 48.0f : 36.0f;
    m_nCols = m_bLargeCells ? 12 : 16;
    m_nVisibleRows = m_bLargeCells ? 6 : 8;
    // 128 cells per page for small cells, 72 for large.
    m_nCellsPerPage = m_nCols * m_nVisibleRows;
    m_panel->AddGroupFromNodes(m_nVisibleRows, m_nCols, cell, cell, m_nodes);

    // The dialog around the panel: the panel, 2 pixels, the scroll bar; the
    // placeholder's left offset as the margin; the buttons below, right-aligned
    // with the scroll bar.
    const QPoint corner = m_placeholder->geometry().topLeft();
    const int margin = corner.x();
    // Pixel size of a cell: at uiScale 1.5 with 36-pixel cells it is 54, so the panel is 54 × 16 +
    // 1 = 865 wide.
    const int step = int(m_context.uiScale * cell);
    const QRect panelRect(corner, QSize(step * m_nCols + 1, step * m_nVisibleRows + 1));
    m_panel->setGeometry(panelRect);
    const int barWidth = std::max(12, m_scroll->sizeHint().width());
    const QRect barRect(panelRect.x() + panelRect.width() + 2, panelRect.y() + 1, barWidth, panelRect.height() - 2);
    m_scroll->setGeometry(barRect);
    const int right = barRect.x() + barRect.width();
    const int buttonsTop = panelRect.y() + panelRect.height() + margin;
    const int buttonWidth = std::max(kButtonWidth, std::max(m_ok->sizeHint().width(), m_cancel->sizeHint().width()));
    const int buttonHeight = std::max(kButtonHeight, m_ok->sizeHint().height());
    // Cancel sits flush with the scroll bar's right edge, and OK sits one button width plus
    // kButtonGap to its left.
    m_cancel->setGeometry(right - buttonWidth, buttonsTop, buttonWidth, buttonHeight);
    m_ok->setGeometry(right - 2 * buttonWidth - kButtonGap, buttonsTop, buttonWidth, buttonHeight);
    const QSize size(right + margin, buttonsTop + buttonHeight + margin);
    setFixedSize(size);

    // The pointerPos hook, when set, replaces the real cursor position.
    const QPoint pointer = pointerPos ? pointerPos() : QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(pointer);
    if (!screen) screen = QGuiApplication::primaryScreen();
    // Without any screen the work area is the dialog's own size at the origin; without a parent
    // window the main rect is the work area.
    const QRect workArea = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), size);
    const QWidget* main = parentWidget() ? parentWidget()->window() : nullptr;
    const QRect mainRect = main ? main->frameGeometry() : workArea;
    move(Placement(size, pointer, mainRect, workArea));

    // Rows enough for every node; the caption with the count.
    const int count = nodeCount();
    // Rows are rounded up: 300 nodes in 16 columns give 18 rows plus 1 for the remaining 12.
    m_nTotalRows = count / m_nCols + (count % m_nCols ? 1 : 0);
    // The caption is the language text followed by the count, as in "… / 300".
    setWindowTitle(LoadLangString(texts, QString::fromLatin1(kTextsGroup), 1) + QStringLiteral(" / %1").arg(count));

    if (m_bReplaceMode) {
        CKwTBG* group = pickerGroup();
        // The index is -1 when there is no group or the key is not found; the loop below then
        // leaves the first row at 0.
        m_nCurrentIndex = group ? group->FindNodeByKey(m_currentKey) : -1;
        // The page that holds the current symbol (its first cell included).
        while (m_nCurrentIndex >= 0 && (m_nVisibleRows + m_nFirstRow) * m_nCols <= m_nCurrentIndex) ++m_nFirstRow;
        // Example with 16 columns and 8 rows: index 200 moves the first row to 5 (rows 5 to 12 are
        // shown), and the mark becomes 200 − 80 + kMarkCellBase.
        if (group)
            group->mark = m_nCurrentIndex >= 0 ? m_nCurrentIndex - m_nCols * m_nFirstRow + CKwTBG::kMarkCellBase : -1;
    } else {
        // In pick mode only a cell click accepts; Cancel and Esc reject.
        m_ok->hide();
    }
    syncScrollBar();
    showPage();
}

void CDialogMoreSym::syncScrollBar() {
    // The dialog's range is 0 .. total - 1 with a page of the visible rows;
    // the slider's own maximum is where its page ends at the last row.
    m_syncing = true;
    // With 19 rows and 8 visible the range is 0 to 11, and it is 0 to 0 when everything fits.
    m_scroll->setRange(0, std::max(0, m_nTotalRows - m_nVisibleRows));
    m_scroll->setPageStep(m_nVisibleRows);
    m_scroll->setSingleStep(1);
    m_scroll->setValue(m_nFirstRow);
    m_syncing = false;
}

void CDialogMoreSym::showPage() {
    CKwTBG* group = pickerGroup();
    if (m_nFirstRow < 0) m_nFirstRow = 0;
    const int count = nodeCount();
    if (group && count > 0) {
        // A first row whose start lies at or past the last node is pulled back by one row without
        // calling ShowFrom.
        if (m_nFirstRow * m_nCols < count) group->ShowFrom(m_nFirstRow * m_nCols);
        else --m_nFirstRow;
    }
    if (group && m_bReplaceMode) {
        const int start = m_nFirstRow * m_nCols;
        // When the current symbol is off the page the mark is -1, so nothing is highlighted.
        if (m_nCurrentIndex < start || m_nCurrentIndex >= start + m_nCellsPerPage) group->mark = -1;
        else group->mark = m_nCurrentIndex - start + CKwTBG::kMarkCellBase;
        group->redraw = 1;
    }
    m_panel->Redraw();
}

void CDialogMoreSym::ScrollTo(int rows, bool relative) {
    const int wanted = relative ? m_nFirstRow + rows : rows;
    // Clamps to the last full page: from row 10, ScrollTo(4, true) with 19 rows and 8 visible
    // gives 11.
    const int first = std::clamp(wanted, 0, std::max(0, m_nTotalRows - m_nVisibleRows));
    // An unchanged row causes no resync and no redraw.
    if (first == m_nFirstRow) return;
    m_nFirstRow = first;
    syncScrollBar();
    showPage();
}

void CDialogMoreSym::OnVScroll(ScrollCode code, int thumbPosition) {
    // Calls made while syncScrollBar is updating the bar are ignored, so setting the value cannot
    // scroll again.
    if (m_syncing) return;
    setFocus();
    switch (code) {
    case kLineUp: ScrollTo(-1, true); break;
    case kLineDown: ScrollTo(1, true); break;
    // A page step scrolls half the visible rows: 4 for 8 rows, 3 for 6.
    case kPageUp: ScrollTo(-(m_nVisibleRows / 2), true); break;
    case kPageDown: ScrollTo(m_nVisibleRows / 2, true); break;
    case kThumbTrack: ScrollTo(thumbPosition, false); break;
    }
}

void CDialogMoreSym::OnWheel(int notchesTowardsUser) {
    // Turns toward the user scroll down and turns away scroll up, half a page each whatever the
    // count.
    if (notchesTowardsUser > 0) ScrollTo(m_nVisibleRows / 2, true);
    else if (notchesTowardsUser < 0) ScrollTo(-(m_nVisibleRows / 2), true);
}

void CDialogMoreSym::OnLeftButtonDown(QPoint screenPoint) {
    // The press counts only when the panel takes it; m_pressed pairs the next release with this
    // press.
    if (!m_panel->Press(screenPoint, true)) return;
    m_pressed = true;
    // In replace mode the panel is suspended while the button is held.
    if (m_bReplaceMode) m_panel->suspended = true;
}

void CDialogMoreSym::OnLeftButtonUp(QPoint screenPoint) {
    if (!m_pressed) return;
    m_pressed = false;
    // The flags are cleared before Release, so a release off any cell still ends the press.
    m_panel->suspended = false;
    if (!m_panel->Release(screenPoint)) return;
    const SymbolKey key = m_panel->pressedKey();
    if (!m_bReplaceMode) {
        // A cell whose key has no kind or code closes nothing.
        if (key.kind > 0 && key.code > 0) {
            m_chosenKey = key;
            // The dialog closes as accepted, with the key kept in m_chosenKey.
            done(QDialog::Accepted);
        }
        return;
    }
    CKwTBG* group = pickerGroup();
    if (!group) return;
    m_currentKey = key;
    // The mark is the found index relative to the page: index 90 with first row 5 and 16 columns
    // gives 10 + kMarkCellBase.
    m_nCurrentIndex = group->FindNodeByKey(key);
    group->mark = m_nCurrentIndex - m_nFirstRow * m_nCols + CKwTBG::kMarkCellBase;
    group->redraw = 1;
    m_panel->Redraw();
}

void CDialogMoreSym::OnRightButtonDown(QPoint screenPoint) {
    if (m_bReplaceMode) return;
    m_panel->Press(screenPoint, false);
}

intptr_t CDialogMoreSym::OnWindowMessage(int message, intptr_t wParam, intptr_t) {
    // Only the right-click notice from this dialog's own panel is handled; the answer is always 0.
    if (message != WM_SYMBOL_PANEL_RCLICK || wParam != reinterpret_cast<intptr_t>(m_panel)) return 0;
    if (!m_pSheet || !m_panel->pressedGroup() || !m_panel->pressedNode()) return 0;
    ShowSymbolMenu(m_panel->pressedKey(), pointerPos ? pointerPos() : QCursor::pos());
    return 0;
}

void CDialogMoreSym::ShowSymbolMenu(const SymbolKey& key, QPoint screenPoint) {
    if (!m_pSheet) return;
    LangTable popup(m_context.languageCode, QStringLiteral("LANG_11.xml"));
    CKwMenu menu(this);
    // Replace is offered only when the sheet has marked elements and the key's kind is not 2.
    if (m_pSheet->HasMarkedElements() && key.kind != 2) {
        menu.AppendItem(MF_STRING, kMenuReplaceMarked, popup, QStringLiteral("gPOP_1"), 20,
                        QStringLiteral("menu\\Replace"));
        menu.AppendItem(MF_SEPARATOR, 0, QString());
    }
    // Every key except kMoreSymbolsKey gets the hotkey entry, captioned with its current hotkey
    // text.
    if (key != kMoreSymbolsKey)
        menu.AppendItem(MF_STRING, kMenuHotkey, m_pSheet->HotkeyText(key), QStringLiteral("menu\\HotKey"));
    const QString hint = m_pSheet->TeXHint(key);
    if (!hint.isEmpty()) {
        menu.AppendItem(MF_SEPARATOR, 0, QString());
        // The hint shows as a greyed owner-drawn line that cannot be chosen.
        menu.AppendItem(MF_OWNERDRAW | MF_GRAYED, kMenuTeXHint, hint);
    }
    // The trackMenu hook, when set, replaces the popup; any result other than the two ids does
    // nothing.
    switch (trackMenu ? trackMenu(menu, screenPoint) : menu.TrackPopupMenu(screenPoint)) {
    case kMenuReplaceMarked: m_pSheet->ReplaceMarked(key); break;
    case kMenuHotkey: m_pSheet->EditHotkey(key, hint); break;
    default: break;
    }
}

QPoint CDialogMoreSym::Placement(QSize size, QPoint pointer, const QRect& mainWindow, const QRect& workArea) {
    const int w = size.width(), h = size.height();
    int x = pointer.x() - w / 2;
    // Right limits are applied first and left limits last, so a dialog wider than the space ends
    // up at workArea.x() + 5. Example: w = 600 at pointer x = 100 gives -200, raised to 5 in a
    // work area starting at 0.
    x = std::min(x, mainWindow.x() + mainWindow.width() - 5 - w);
    x = std::min(x, workArea.x() + workArea.width() - 5 - w);
    x = std::max(x, mainWindow.x() + 5);
    // The screen's left edge wins over everything: the dialog stays on it.
    x = std::max(x, workArea.x() + 5);
    int y = pointer.y();
    // The top follows the pointer, raised to keep the bottom 5 pixels inside the main window and
    // fully inside the work area; the work area's top is applied last and wins.
    y = std::min(y, mainWindow.y() + mainWindow.height() - 5 - h);
    y = std::min(y, workArea.y() + workArea.height() - h);
    y = std::max(y, workArea.y());
    return QPoint(x, y);
}

void CDialogMoreSym::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(180, 180, 180));
    // Draws a grey frame one pixel outside the scroll bar's top and left edges.
    painter.drawRect(m_scroll->geometry().adjusted(-1, -1, 0, 0));
}

void CDialogMoreSym::mousePressEvent(QMouseEvent* event) {
    // Global coordinates are passed because the panel's Press and Release take screen points.
    const QPoint global = event->globalPosition().toPoint();
    if (event->button() == Qt::LeftButton) OnLeftButtonDown(global);
    else if (event->button() == Qt::RightButton) OnRightButtonDown(global);
    event->accept();
}

void CDialogMoreSym::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) OnLeftButtonUp(event->globalPosition().toPoint());
    event->accept();
}

void CDialogMoreSym::wheelEvent(QWheelEvent* event) {
    // Qt gives 120 per notch: one notch toward the user (-120) becomes OnWheel(1), which scrolls
    // down; deltas smaller than 120 become 0 and scroll nothing.
    const int notches = event->angleDelta().y() / 120;
    OnWheel(-notches);
    event->accept();
}

}  // namespace toliva
