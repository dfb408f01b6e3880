/*
 * A settings dialog that places itself near a point or centred on its owner, loads page pictures
 * from a language-specific folder into a property grid (CDlgAMF) and surrounds the grid with an
 * optional list box and up to five buttons. The caller sets the public fields and property items,
 * then calls DoModal or shows the dialog. OnInitDialog runs once: it sizes and places the window,
 * places the buttons, builds the grid and lays out the client area. The grid's messages come back
 * through OnWindowMessage, where clicks and changes go on to the owner with tag as lParam and
 * Enter or Escape close the dialog.
 */
#include "uikit/CDlgGU.h"

#include "platform/AppContext.h"
#include "platform/Folders.h"
#include "platform/ShellService.h"
#include "uikit/CKwMenu.h"
#include "uikit/LangTable.h"
#include "uikit/Utilities.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace toliva {

namespace {

// A COLORREF, so the low byte is red: this gives red 0xC8, green 0xC8, blue 0xDC.
constexpr uint32_t kSeparatorColorref = 0xDCC8C8;

// The buttons of the dialog's own layout at interface scale 1: id, left edge
// (negative: from the right edge), and whether the button follows the right
// edge when the window changes size.
struct ButtonSpot {
    int id;
    int left;
    bool followsRight;
};
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 30;
constexpr int kButtonBottomMargin = 12;
// At scale 1, OK's left edge is 14 + 96 + 8 + 96 = 214 pixels from the right edge: a 14 margin,
// Cancel's width, an 8 gap and its own width. Apply sits one more button and gap further left, and
// the last two count from the left edge.
constexpr ButtonSpot kButtonSpots[5] = {
    {IDOK, -(14 + 96 + 8 + 96), true},
    {IDCANCEL, -(14 + 96), true},
    {CDlgGU::kButtonApply, -(14 + 96 + 8 + 96 + 8 + 96), true},
    {CDlgGU::kButton1389, 14, false},
    {CDlgGU::kButton1390, 14 + 96 + 8, false},
};

// Uses the owner's screen, then the primary screen, and falls back to 1024x768 when neither
// exists.
QRect defaultWorkArea(QWidget* owner) {
    QScreen* screen = owner ? owner->screen() : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

}  // namespace

// --- Placement -------------------------------------------------------------------------

QRect CDlgGU::PlaceWindow(const QSize& templateSize, int mode, int x, int y, float widthFactor, float heightFactor,
                          const QRect* ownerRect, const QRect& workArea) {
    const int w = int(float(templateSize.width()) * widthFactor);
    // The height is scaled by both factors, so heightFactor is relative to widthFactor: a 600x400
    // template with factors 1.5 and 1 gives 900x600.
    const int h = int(float(templateSize.height()) * widthFactor * heightFactor);
    int left = 0;
    int top = 0;
    // Modes 4 and up centre on the owner, offset by (x, y). With an owner at (100,100) sized
    // 800x600 and a 600x400 window, the centre is (500,400) and the window starts at (200,200).
    if (mode >= 4) {
        // Centred on the owner, or on the work area when there is no owner.
        const QRect around = ownerRect ? *ownerRect : workArea;
        const QPoint centre = around.topLeft() + QPoint(around.width() / 2, around.height() / 2);
        left = centre.x() + x - w / 2;
        top = centre.y() + y - h / 2;
    } else {
        // Modes 1 and 2 put the right edge at x, and modes 2 and 3 put the bottom edge at y. Any
        // other mode below 4 puts the top-left corner at (x, y).
        left = (mode == 1 || mode == 2) ? x - w : x;
        top = (mode == 2 || mode == 3) ? y - h : y;
    }
    QRect r(left, top, w, h);
    if (r.left() < workArea.left()) r.moveLeft(workArea.left());
    // A window wider than the work area is moved by this second test last, so its right edge lines
    // up and its left edge lies outside the area. The same holds for height.
    if (r.left() + r.width() > workArea.left() + workArea.width()) r.moveLeft(workArea.left() + workArea.width() - w);
    if (r.top() < workArea.top()) r.moveTop(workArea.top());
    if (r.top() + r.height() > workArea.top() + workArea.height()) r.moveTop(workArea.top() + workArea.height() - h);
    return r;
}

QStringList CDlgGU::CollectPageFiles(const QString& folder) {
    QStringList files;
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) return files;
    // Hidden files count too. Only names ending in ".apx" in any letter case are kept, and an
    // empty or missing folder gives an empty list.
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : entries)
        if (info.isFile() && info.fileName().endsWith(QLatin1String(".apx"), Qt::CaseInsensitive))
            files << info.absoluteFilePath();
    // Names such as "010Display" and "020Colours" give the page order.
    std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        const int c = QString::compare(QFileInfo(a).fileName(), QFileInfo(b).fileName(), Qt::CaseInsensitive);
        // Equal file names compare by their full path, so the order does not depend on the order
        // in which the entries were listed.
        return c != 0 ? c < 0 : a < b;
    });
    return files;
}

// --- Construction -------------------------------------------------------------------------

CDlgGU::CDlgGU(QWidget* owner) : QDialog(owner), ownerWindow(owner) {
    pageRoot = GetModuleFolder() + QStringLiteral("GenDef/");
    // The dialog is not deleted on close, so the creator keeps ownership.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The buttons' captions in the interface font, whatever the interface size.
    setFont(CreateMenuFont());
    const int ids[5] = {IDOK, IDCANCEL, kButtonApply, kButton1389, kButton1390};
    const char* texts[5] = {"OK", "Cancel", "Apply", "", ""};
    for (int i = 0; i < 5; ++i) {
        auto* button = new QPushButton(QString::fromLatin1(texts[i]), this);
        button->setProperty(kCtrlIdProperty, ids[i]);
        // Without auto-default, Enter reaches the grid's own handling and does not press a button.
        button->setAutoDefault(false);
        button->hide();
        m_buttons[i] = button;
    }
    connect(m_buttons[0], &QPushButton::clicked, this, &QDialog::accept);
    connect(m_buttons[1], &QPushButton::clicked, this, &QDialog::reject);
    // The three extra buttons report codes 0, 1 and 2 through extraButton.
    connect(m_buttons[2], &QPushButton::clicked, this, [this]() { extraButton(0); });
    connect(m_buttons[3], &QPushButton::clicked, this, [this]() { extraButton(1); });
    connect(m_buttons[4], &QPushButton::clicked, this, [this]() { extraButton(2); });

    m_listBox = new QListWidget(this);
    m_listBox->setProperty(kCtrlIdProperty, kListBoxId);
    m_listBox->hide();
    connect(m_listBox, &QListWidget::currentRowChanged, this, [this](int row) { listSelectionChanged(row); });
    connect(m_listBox, &QListWidget::itemDoubleClicked, this, [](QListWidgetItem* item) {
        // Double-clicking an entry opens its text as a document through the shell service.
        if (item) shellService().openDocument(item->text());
    });
}

CDlgGU::~CDlgGU() {
    // Deleting the child grid takes it out of the dialog's children, so Qt does not delete it a
    // second time.
    delete m_grid;
    m_grid = nullptr;
}

QPushButton* CDlgGU::Button(int id) const {
    for (QPushButton* b : m_buttons)
        if (b->property(kCtrlIdProperty).toInt() == id) return b;
    return nullptr;
}

// Only the Apply and OK/Cancel buttons reserve a row. The negative value lets layoutClient run the
// grid past the client bottom, and paintEvent then draws no separators.
int CDlgGU::ButtonRowHeight() const { return (showButton3 || showOkCancel) ? int(54.0f * app().uiScale) : -2; }

QString CDlgGU::PageFolderPath() const {
    QString root = pageRoot;
    if (!root.isEmpty() && !root.endsWith(u'/')) root += u'/';
    // Gives root + "/" + data name + "/" + language code, with the slash added only when the root
    // lacks one.
    return root + dataName(pageFolder) + u'/' + app().languageCode();
}

int CDlgGU::DoModal() {
    OnInitDialog();
    if (modalRunner) return modalRunner(*this);
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CDlgGU::showEvent(QShowEvent* event) {
    OnInitDialog();
    QDialog::showEvent(event);
}

void CDlgGU::OnInitDialog() {
    // DoModal and showEvent both call this, so the guard keeps the window from being placed twice
    // and the grid from being built twice.
    if (m_initialized) return;
    m_initialized = true;

    LangTable texts(app().languageCode(), languageFile);
    SetDialogLangTexts(texts, QStringLiteral("gCC_1"), this,
                       {{IDOK, 1}, {IDCANCEL, 2}, {kButtonApply, 3}, {kButton1389, 4}, {kButton1390, 5}, {-1, -1}});
    setWindowTitle(title);

    const float scale = app().uiScale;
    const QSize templateSize(int(kTemplateWidth * scale), int(kTemplateHeight * scale));
    QRect owner;
    if (ownerWindow) owner = QRect(ownerWindow->mapToGlobal(QPoint(0, 0)), ownerWindow->size());
    const QRect area = workArea ? workArea() : defaultWorkArea(ownerWindow);
    const QRect placed = PlaceWindow(templateSize, placementMode, x, y, widthFactor, heightFactor,
                                     ownerWindow ? &owner : nullptr, area);
    setGeometry(placed);
    // The window cannot be resized, so the button offsets worked out below come only from the size
    // factors.
    setFixedSize(placed.size());

    placeButtons(templateSize, placed.size());

    m_grid = new CDlgAMF(this);
    m_grid->SetStartPage(startPage);
    m_grid->pageListFraction = pageListFraction;
    m_grid->verticalFraction = gridVerticalFraction;
    m_grid->propertyList = &propertyList;
    // The grid needs the property list and page files before Create, because Create loads the
    // pages.
    m_grid->pageFiles = CollectPageFiles(PageFolderPath());
    m_grid->Create();
    // A field's item number counts from 1.
    for (int page = 0; page < m_grid->PageCount(); ++page)
        for (PictureField& field : m_grid->Page(page)->fields)
            if (field.type == kFieldReadOnlyText && std::find(editableTextItems.begin(), editableTextItems.end(),
                                                              field.item - 1) != editableTextItems.end())
                field.type = kFieldText;

    // Clearing the list emits row -1, and listSelectionChanged ignores that row.
    m_listBox->clear();
    m_listBox->addItems(listBoxEntries);
    layoutClient();
    m_grid->setFocus();
}

void CDlgGU::placeButtons(const QSize& templateSize, const QSize& newSize) {
    const float s = app().uiScale;
    const int dx = newSize.width() - templateSize.width();
    const int dy = newSize.height() - templateSize.height();
    // At scale 1 this is 0. At scale 1.5 it is 4, so a 45-pixel button starts 4 lower and is 41
    // high.
    const int grow = int(8.0f * s - 8.0f);
    const bool shown[5] = {showOkCancel, showOkCancel, showButton3, showButton1389, showButton1390};
    for (int i = 0; i < 5; ++i) {
        const ButtonSpot& spot = kButtonSpots[i];
        const int w = int(kButtonWidth * s);
        const int h = int(kButtonHeight * s);
        int left = spot.left < 0 ? templateSize.width() + int(float(spot.left) * s) : int(float(spot.left) * s);
        // The bottom edge stays 12*s above the template bottom, and adding dy keeps it that far
        // above the dialog's bottom.
        int top = templateSize.height() - int(float(kButtonBottomMargin) * s) - h;
        // Right-anchored buttons shift by the width gained, so they keep their distance from the
        // right edge.
        if (spot.followsRight) left += dx;
        top += dy;
        // The top edge moves down, the bottom edge stays.
        m_buttons[i]->setGeometry(left, top + grow, w, std::max(1, h - grow));
        m_buttons[i]->setVisible(shown[i]);
    }
}

void CDlgGU::layoutClient() {
    const QRect client = rect();
    const int r = ButtonRowHeight();
    if (!listBoxShown) {
        m_listBox->hide();
        const int top = client.top() + 1;
        m_grid->setGeometry(client.left(), top, client.width(), std::max(1, client.bottom() + 1 - r - top));
    } else {
        // The list top depends on the dialog's width. At width 600, height 500, scale 1 and
        // splitFactor 0.5, y is 54 + 1 + 300 = 355, the grid is 352 high and the list is 500 - 56
        // - 355 = 89 high.
        const int y = client.top() + r + 1 + int(splitFactor * float(width()));
        const int top = client.top() + 1;
        m_grid->setGeometry(client.left(), top, client.width(), std::max(1, y - 2 - top));
        // The one-pixel gaps above and below the list are where paintEvent draws its separator
        // lines.
        m_listBox->setGeometry(client.left(), y, client.width(), std::max(1, client.bottom() + 1 - (r + 2) - y));
        m_listBox->show();
    }
}

// --- Items ---------------------------------------------------------------------------------

PropertyItem* CDlgGU::GetOrAddItem(int group, int item) { return propertyList.GetOrAddItem(group, item); }

void CDlgGU::SetItemDouble(int group, int item, double value) {
    // "%g" keeps six significant digits, so 0.1234567 is stored as "0.123457". All three setters
    // go through the same text parsing as any other value.
    if (PropertyItem* p = GetOrAddItem(group, item)) ParseItemValue(*p, QString::asprintf("%g", value));
}

void CDlgGU::SetItemInt(int group, int item, int value) {
    if (PropertyItem* p = GetOrAddItem(group, item)) ParseItemValue(*p, QString::number(value));
}

void CDlgGU::SetItemBool(int group, int item, bool value) {
    if (PropertyItem* p = GetOrAddItem(group, item))
        ParseItemValue(*p, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// --- Messages ------------------------------------------------------------------------------

intptr_t CDlgGU::OnWindowMessage(int message, intptr_t wParam, intptr_t lParam) {
    switch (message) {
    // The owner's return value comes back to the grid, and tag stands in for lParam so the owner
    // can tell which dialog sent it. Option-chosen and other messages fall to the default and
    // return 0.
    case WM_PROPERTY_ITEM_CLICK: return SendWindowMessage(ownerWindow, WM_PROPERTY_ITEM_CLICK, wParam, tag);
    case WM_PROPERTY_ITEM_CHANGED: PostWindowMessage(ownerWindow, WM_PROPERTY_ITEM_CHANGED, wParam, tag); return 0;
    case WM_COMMAND:
        if (wParam == IDOK) accept();
        else if (wParam == IDCANCEL) reject();
        return 0;
    default: return 0;
    }
}

bool CDlgGU::event(QEvent* event) {
    // When DispatchPostedMessage reports a posted message as handled, Qt's own handling is
    // skipped.
    if (DispatchPostedMessage(event, this)) return true;
    return QDialog::event(event);
}

// wParam carries the dialog's own address and lParam the button code.
void CDlgGU::extraButton(int code) { SendWindowMessage(ownerWindow, WM_SETTINGS_DIALOG_BUTTON, intptr_t(this), code); }

void CDlgGU::listSelectionChanged(int row) {
    if (row < 0 || row >= m_listBox->count()) return;
    // The chosen entry's text becomes the value of item 0 in group 0, and the grid is redrawn so
    // any field showing that item updates.
    if (PropertyItem* item = GetOrAddItem(0, 0)) {
        ParseItemValue(*item, m_listBox->item(row)->text());
        propertyList.modified = true;
    }
    if (m_grid) m_grid->RenderPage();
}

// --- Painting ------------------------------------------------------------------------------

void CDlgGU::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter p(this);
    const QColor separator(int(kSeparatorColorref & 0xFF), int((kSeparatorColorref >> 8) & 0xFF),
                           int((kSeparatorColorref >> 16) & 0xFF));
    p.setPen(QPen(separator, 1));
    const int w = width();
    if (listBoxShown && m_listBox) {
        const QRect list = m_listBox->geometry();
        p.drawLine(0, list.top() - 1, w, list.top() - 1);
        p.drawLine(0, list.bottom() + 1, w, list.bottom() + 1);
    } else if (ButtonRowHeight() > 0) {
        p.drawLine(0, 0, w, 0);
        const int rowTop = height() - ButtonRowHeight();
        p.drawLine(0, rowTop, w, rowTop);
    }
}

}  // namespace toliva
