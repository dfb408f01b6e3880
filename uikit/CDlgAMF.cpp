/*
 * Shows one page of picture fields at a time as a property grid, with an optional list of page
 * titles down its left side. OnInitDialog loads the pages named in pageFiles, either single .apx
 * pages or .apg bundles. Every change of page, field or value ends in RenderPage, which redraws
 * the list and the page into cached bitmaps and schedules a repaint; paintEvent only copies those
 * bitmaps. Keys, clicks and Tab all lead to ActivateField, which dispatches on the field's type to
 * a text edit, colour or font dialogs, options, check boxes or buttons. It writes the result into
 * propertyList, with page index as group, and notifies m_owner through window messages. One
 * single-line edit and one multi-line edit are shared by all text fields, and SetCurrentPage and
 * ActivateField hide them before moving.
 */
#include "uikit/CDlgAMF.h"

#include "platform/AppContext.h"
#include "platform/DialogService.h"
#include "platform/gdiplus/Graphics.h"
#include "platform/gdiplus/GraphicsPath.h"
#include "uikit/CKwPGL.h"
#include "uikit/LangTable.h"
#include "uikit/Utilities.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace toliva {

// --- Page list entries ---------------------------------------------------------------

namespace {

constexpr gp::ARGB kTitleCurrent = 0xFF000000;
constexpr gp::ARGB kTitleOther = 0xFF808080;
constexpr gp::ARGB kMarkerLine = 0xFF87CEFA;
// The separator colour is in colorref byte order and goes through colorFromColorref, as
// backgroundColour does.
constexpr uint32_t kSeparatorColorref = 0xDCC8C8;

bool endsWithNoCase(const QString& text, const char* suffix) {
    return text.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
}

bool isTextType(int type) { return type == kFieldText || type == kFieldFixedText; }

// A laid-out box in whole pixels. Pages come from files, so a box may be huge
// or not a number: it is kept within a range that no arithmetic overflows.
QRect pixelBox(const gp::RectF& r) {
    // NaN becomes 0 and every other value is held within ±1e6, so the floor and ceil results below
    // always fit an int.
    auto bounded = [](double v) { return std::isnan(v) ? 0.0 : std::clamp(v, -1.0e6, 1.0e6); };
    const double left = bounded(r.x);
    const double top = bounded(r.y);
    // Example: x 10.4 and width 5.3 give left 10 and right ceil(15.7) = 16, so the width is 6 and
    // the box covers every pixel the float box touches.
    const double right = bounded(double(r.x) + double(r.width));
    const double bottom = bounded(double(r.y) + double(r.height));
    const int x1 = int(std::floor(left)), y1 = int(std::floor(top));
    // A negative size gives width or height 0, never a negative one.
    return QRect(x1, y1, std::max(0, int(std::ceil(right)) - x1), std::max(0, int(std::ceil(bottom)) - y1));
}

// The 0-based item a field shows; -1 for an item number below 1.
int itemOf(const PictureField& f) { return f.item > 0 ? f.item - 1 : -1; }

// A colorref holds red in its lowest byte and blue in bits 16-23, so 0x00FF0000 becomes pure blue.
QColor colorFromColorref(uint32_t c) { return QColor(int(c & 0xFFu), int((c >> 8) & 0xFFu), int((c >> 16) & 0xFFu)); }

uint32_t colorrefFromColor(const QColor& c) {
    return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
}

}  // namespace

// The text between the first two '$' marks becomes the title and is cut out of the path:
// "pages/$Colours$a.apx" gives title "Colours" and path "pages/a.apx". With fewer than two '$'
// marks nothing is split off.
CDlgAMF::PageEntry CDlgAMF::SplitPageEntry(const QString& entry) {
    PageEntry result{entry, {}};
    const qsizetype first = entry.indexOf(u'$');
    const qsizetype second = first < 0 ? -1 : entry.indexOf(u'$', first + 1);
    if (second > first) {
        result.title = entry.mid(first + 1, second - first - 1);
        result.path = entry.left(first) + entry.mid(second + 1);
    }
    return result;
}

// A case-insensitive ".apx" is dropped, and a name that starts with '0' and is longer than three
// characters loses its first three: "012Colours.apx" becomes "Colours".
QString CDlgAMF::TitleFromFileName(const QString& path) {
    QString name = QFileInfo(path).fileName();
    if (endsWithNoCase(name, ".apx")) name.chop(4);
    if (name.startsWith(u'0') && name.size() > 3) name = name.mid(3);
    return name;
}

// Fewer pages get taller rows, in multiples of fontSize: 5 pages use 5, 12 pages use 2, 20 use 1.
// Both renderPageList and mousePressEvent use this, so drawn rows and clicked rows agree.
int CDlgAMF::PageListRowFactor(int pageCount) {
    if (pageCount < 7) return 5;
    if (pageCount <= 8) return 4;
    if (pageCount <= 10) return 3;
    if (pageCount <= 16) return 2;
    return 1;
}

// --- Construction --------------------------------------------------------------------

CDlgAMF::CDlgAMF(QWidget* owner) : QWidget(owner), fontSize(float(int(25.0f * app().uiScale))), m_owner(owner) {
    // Strong focus lets the grid take Tab and Space itself, and mouse tracking lets mouseMoveEvent
    // set the hand cursor without a button held.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // paintEvent fills the whole page area itself, from the buffer or with the background.
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_singleEdit = new QLineEdit(this);
    m_singleEdit->setProperty(kCtrlIdProperty, kSingleLineEditId);
    m_singleEdit->setFrame(false);
    m_multiEdit = new QPlainTextEdit(this);
    m_multiEdit->setProperty(kCtrlIdProperty, kMultiLineEditId);
    m_multiEdit->setFrameStyle(0);
    m_multiEdit->setTabChangesFocus(true);
    // Both edits start hidden, and the event filter sends their key presses through
    // preTranslateKey so that Tab, Enter and Escape work while typing.
    for (QWidget* edit : {static_cast<QWidget*>(m_singleEdit), static_cast<QWidget*>(m_multiEdit)}) {
        edit->hide();
        edit->installEventFilter(this);
    }
    // Every keystroke is written back at once through editTextChanged; m_settingText mutes the
    // signal that openEdit itself causes.
    connect(m_singleEdit, &QLineEdit::textChanged, this, [this](const QString& text) { editTextChanged(text); });
    connect(m_multiEdit, &QPlainTextEdit::textChanged, this,
            [this]() { editTextChanged(m_multiEdit->toPlainText()); });
}

CDlgAMF::~CDlgAMF() {
    // The two cached bitmaps belong to this widget and are released with it.
    FreeCachedBitmap(m_listBuffer);
    FreeCachedBitmap(m_pageBuffer);
}

void CDlgAMF::Create() {
    // Pages are loaded and rendered before the widget is first shown.
    OnInitDialog();
    show();
}

void CDlgAMF::OnInitDialog() {
    // Loading starts from scratch, so pages from an earlier call are dropped.
    m_pages.clear();
    const int pointSize = std::max(1, int(fontSize));
    for (const QString& entry : pageFiles) {
        const PageEntry e = SplitPageEntry(entry);
        const QString name = QFileInfo(e.path).fileName();
        if (endsWithNoCase(name, ".apx")) {
            auto page = std::make_unique<CKwEMF_GPL>(pointSize);
            page->LoadFile(e.path);
            page->title = e.title.isEmpty() ? TitleFromFileName(e.path) : e.title;
            m_pages.push_back(std::move(page));
        } else if (endsWithNoCase(name, ".apg")) {
            // A bundle holds several pages. The callback makes one page per title, appends it to
            // m_pages in bundle order and returns a raw pointer for LoadPageBundle to fill, while
            // m_pages keeps ownership.
            LoadPageBundle(e.path, [this, pointSize](const QString& title) -> CKwEMF* {
                auto page = std::make_unique<CKwEMF_GPL>(pointSize);
                page->title = title;
                CKwEMF* raw = page.get();
                m_pages.push_back(std::move(page));
                return raw;
            });
        }
    }
    // Without pages the index stays 0 and every page operation does nothing.
    m_currentPage = std::clamp(m_currentPage, 0, std::max(0, PageCount() - 1));
    // Field, press and edit state refer to the current page, so they are reset along with it.
    m_currentField = -1;
    m_pressed = false;
    m_editing = false;
    m_editField = -1;
    // The edits sit on the grid's background.
    for (QWidget* edit : {static_cast<QWidget*>(m_singleEdit), static_cast<QWidget*>(m_multiEdit)}) {
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, colorFromColorref(backgroundColour));
        edit->setPalette(palette);
        edit->hide();
    }
    // The first render fills both buffers before show lets paintEvent draw them.
    RenderPage();
}

// Enter and Escape only post IDOK or IDCANCEL to the owner; the grid does not close itself.
void CDlgAMF::OnOK() { PostWindowMessage(m_owner, WM_COMMAND, IDOK, 0); }

void CDlgAMF::OnCancel() { PostWindowMessage(m_owner, WM_COMMAND, IDCANCEL, 0); }

// --- Pages and fields ------------------------------------------------------------------

CKwEMF_GPL* CDlgAMF::Page(int index) const {
    // Any out-of-range index, -1 included, gives nullptr, so callers test the pointer instead of
    // PageCount.
    return index >= 0 && index < PageCount() ? m_pages[size_t(index)].get() : nullptr;
}

void CDlgAMF::SetCurrentPage(int index) {
    // An out-of-range request is ignored and the current page stays as it was.
    if (index < 0 || index >= PageCount()) return;
    HideEdits();
    m_currentPage = index;
    m_currentField = -1;
    m_pressed = false;
    RenderPage();
}

void CDlgAMF::nextPage(bool wrap) {
    const int count = PageCount();
    if (count == 0) return;
    // Without wrap, the last page stays put. Ctrl+Tab and the arrow keys wrap; the mouse wheel
    // does not.
    if (m_currentPage + 1 < count) SetCurrentPage(m_currentPage + 1);
    else if (wrap) SetCurrentPage(0);
}

void CDlgAMF::previousPage(bool wrap) {
    const int count = PageCount();
    if (count == 0) return;
    if (m_currentPage > 0) SetCurrentPage(m_currentPage - 1);
    else if (wrap) SetCurrentPage(count - 1);
}

QRect CDlgAMF::PageListRect() const {
    if (!PageListShown()) return {};
    // The list takes pageListFraction of the width. When it is hidden the empty rect gives
    // PageRect a left edge of 0.
    return QRect(0, 0, int(pageListFraction * float(width())), height());
}

QRect CDlgAMF::PageRect() const {
    const int left = PageListRect().width();
    return QRect(left, 0, std::max(0, width() - left), height());
}

const PictureField* CDlgAMF::field(int fieldIndex) const {
    const CKwEMF_GPL* page = Page(m_currentPage);
    // Only fields of the current page are reachable through an index.
    if (!page || fieldIndex < 0 || fieldIndex >= page->FieldCount()) return nullptr;
    return &page->fields[size_t(fieldIndex)];
}

int CDlgAMF::itemIndexOf(int fieldIndex) const {
    const PictureField* f = field(fieldIndex);
    return f ? itemOf(*f) : -1;
}

int CDlgAMF::FieldAt(const QPoint& clientPoint) const {
    const CKwEMF_GPL* page = Page(m_currentPage);
    // No field can be hit before the page is laid out.
    if (!page || !page->IsLaidOut()) return -1;
    const QPointF p = clientPoint - PageRect().topLeft();
    // The first field in order whose box holds the point wins. Boxes are in page coordinates,
    // hence the shift by PageRect, and they include their left and top edges but not their right
    // and bottom ones.
    for (int i = 0; i < page->FieldCount(); ++i) {
        const gp::RectF& r = page->fields[size_t(i)].laidOut;
        if (p.x() >= r.x && p.x() < r.right() && p.y() >= r.y && p.y() < r.bottom()) return i;
    }
    return -1;
}

QRect CDlgAMF::FieldRect(int fieldIndex) const {
    const PictureField* f = field(fieldIndex);
    if (!f) return {};
    return pixelBox(f->laidOut).translated(PageRect().topLeft());
}

// A value button that follows a value text field of the same item, within three fields, is a path
// button; its distance is the kind. Kind 1 browses, 2 sets "#Desktop#" and 3 sets "#WorkPath#".
// Example: a text at 4 with buttons at 5, 6 and 7 gives kinds 1, 2 and 3. Any other field gives 0.
int CDlgAMF::PathButtonKind(int fieldIndex) const {
    const CKwEMF_GPL* page = Page(m_currentPage);
    const PictureField* f = field(fieldIndex);
    if (!f || f->kind != kFieldKindValue || f->type != kFieldButton) return 0;
    for (int places = 1; places <= 3; ++places) {
        const int before = fieldIndex - places;
        if (before < 0) break;
        const PictureField& t = page->fields[size_t(before)];
        if (t.kind == kFieldKindValue && t.type == kFieldText && t.item == f->item) return places;
    }
    return 0;
}

// --- Activation --------------------------------------------------------------------------

void CDlgAMF::ActivateField(int fieldIndex, Activation how, const QPoint& clientPoint) {
    const PictureField* f = field(fieldIndex);
    if (!f) return;
    HideEdits();
    m_currentField = fieldIndex;
    m_pressed = false;
    // Non-value fields only become current and are redrawn.
    if (f->kind != kFieldKindValue) {
        RenderPage();
        return;
    }
    // The page index is the property list's group, and a field's 1-based item number maps to a
    // 0-based item through itemOf.
    const int group = m_currentPage;
    const int item = itemOf(*f);

    // A text field opens its edit however it is reached, Tab included.
    if (isTextType(f->type)) {
        RenderPage();
        openEdit(fieldIndex);
        return;
    }
    // Tab only moves to a field; Space and clicks act on it.
    if (how == Activation::Tab) {
        RenderPage();
        return;
    }
    switch (f->type) {
    case kFieldColorref: pickColour(fieldIndex); break;
    case kFieldSquareOption:
    case kFieldRoundOption: {
        const int itemNumber = f->item;
        // OptionIndexOf tells which choice of the item this field stands for; the owner is sent
        // the 1-based item number.
        if (propertyList) propertyList->SetItemChoice(group, item, Page(group)->OptionIndexOf(fieldIndex));
        RenderPage();
        SendWindowMessage(m_owner, WM_PROPERTY_OPTION_CHOSEN, itemNumber, 0);
        break;
    }
    case kFieldFont: {
        const QPoint inPage = clientPoint - PageRect().topLeft();
        // A click inside the field's hitArea picks only the colour; a click elsewhere, or Space,
        // opens the full font dialog.
        pickFont(fieldIndex, how == Activation::Click && f->hitArea.contains(inPage));
        break;
    }
    case kFieldCheckBox:
        if (propertyList) {
            const bool on = propertyList->GetItemBool(group, item);
            // The check box toggles by writing the opposite of its current value as "0" or "1".
            propertyList->SetItemText(group, item, on ? QStringLiteral("0") : QStringLiteral("1"));
        }
        RenderPage();
        break;
    case kFieldButton:
        // Space fires at once. A click only presses, and mouseReleaseEvent fires the button if the
        // release lands on the same field.
        if (how == Activation::Space) fireButton(fieldIndex);
        else pressButton(fieldIndex);
        break;
    default: RenderPage(); break;
    }
}

// While m_pressed is set, renderPageBuffer draws the pressed overlay on the current field.
void CDlgAMF::pressButton(int fieldIndex) {
    m_currentField = fieldIndex;
    m_pressed = true;
    RenderPage();
}

void CDlgAMF::fireButton(int fieldIndex) {
    const PictureField* f = field(fieldIndex);
    m_pressed = false;
    if (!f) return;
    // Path buttons change the item's value here. Other buttons are reported to the owner as
    // WM_PROPERTY_ITEM_CLICK with the 1-based item number.
    const int kind = PathButtonKind(fieldIndex);
    if (kind != 0) {
        firePathButton(fieldIndex, kind);
        return;
    }
    const int itemNumber = f->item;
    RenderPage();
    SendWindowMessage(m_owner, WM_PROPERTY_ITEM_CLICK, itemNumber, 0);
}

void CDlgAMF::firePathButton(int fieldIndex, int kind) {
    const int group = m_currentPage;
    const int item = itemIndexOf(fieldIndex);
    // The button shares its item with the text field before it, so its value is the path being
    // edited.
    PropertyItem* value = propertyList ? propertyList->Item(group, item) : nullptr;
    if (!value) return;
    switch (kind) {
    case 1: {
        // A link naming a file filter ("#Hotkeys (*.hks)|*.hks|#") is kept for
        // this item: once a file is chosen the item holds its path, and later
        // browses still need the filter.
        const auto key = std::make_pair(group, item);
        QString filter = value->linked ? value->linkedName : QString();
        if (filter.contains(QLatin1String("*."))) m_fileFilters[key] = filter;
        else if (auto it = m_fileFilters.find(key); it != m_fileFilters.end()) filter = it->second;
        if (filter.contains(QLatin1String("*."))) {
            // A newline anywhere in the filter asks for a save dialog; it is removed before the
            // filter is used.
            const bool save = filter.contains(u'\n');
            filter.remove(u'\n');
            const QString extension = filter.right(4).left(3);
            QString path;
            if (PickFileWithLastFolder(filter, this, path, QString::fromLatin1(kLastFolderKey), save, extension,
                                       kSiteHotkeysAndGridFiles))
                propertyList->SetItemText(group, item, path);
        } else {
            // Without a file filter the item is taken as a folder, browsed from its current text.
            FolderDialogRequest request;
            request.initialFolder = value->text;
            request.owner = this;
            QString folder;
            if (dialogService().pickFolder(request, &folder)) propertyList->SetItemText(group, item, folder);
        }
        break;
    }
    case 2: propertyList->SetItemText(group, item, QStringLiteral("#Desktop#")); break;
    case 3: propertyList->SetItemText(group, item, QStringLiteral("#WorkPath#")); break;
    default: return;
    }
    // Reached only after a value changed. Any open edit is hidden so it cannot show the old text,
    // and the list is marked modified.
    HideEdits();
    propertyList->modified = true;
    RenderPage();
}

void CDlgAMF::openEdit(int fieldIndex) {
    const CKwEMF_GPL* page = Page(m_currentPage);
    const PictureField* f = field(fieldIndex);
    if (!page || !f || !page->IsLaidOut()) return;
    const int group = m_currentPage;
    const int item = itemOf(*f);
    // Items that IsFreeEditItem names get no edit box from here.
    if (propertyList && propertyList->IsFreeEditItem(group, item)) return;

    const QRect box = FieldRect(fieldIndex);
    // The edit sits 3 pixels in from each side and 2 from the top, and is at least 1 by 1 pixel: a
    // 100x20 box gives a 94x18 edit.
    const QRect place(box.x() + 3, box.y() + 2, std::max(1, box.width() - 6), std::max(1, box.height() - 2));
    const QString text = propertyList ? propertyList->GetItemText(group, item, false) : QString();
    const QFont font = page->WidgetFont(f->type == kFieldFixedText);

    // setText and setPlainText emit textChanged; m_settingText keeps editTextChanged from writing
    // the same text back and posting a change.
    m_settingText = true;
    QWidget* edit = nullptr;
    // The laid-out height, measured against the page's point size, chooses between the multi-line
    // and the single-line edit.
    if (CKwEMF_GPL::IsMultiLineBox(f->laidOut.height, page->PointSize())) {
        m_multiEdit->setFont(font);
        m_multiEdit->setPlainText(text);
        m_multiEdit->selectAll();
        m_multiEdit->ensureCursorVisible();
        edit = m_multiEdit;
    } else {
        m_singleEdit->setFont(font);
        m_singleEdit->setText(text);
        m_singleEdit->selectAll();
        edit = m_singleEdit;
    }
    m_settingText = false;
    edit->setGeometry(place);
    edit->show();
    edit->setFocus();
    // m_editing is set only after the text is in place, so nothing before this reaches the
    // property list.
    m_editing = true;
    m_editField = fieldIndex;
}

void CDlgAMF::editTextChanged(const QString& text) {
    // Each change goes straight into the property list, and WM_PROPERTY_ITEM_CHANGED is posted
    // with the 1-based item number.
    if (m_settingText || !m_editing) return;
    const PictureField* f = field(m_editField);
    if (!f || !propertyList) return;
    propertyList->SetItemText(m_currentPage, itemOf(*f), text);
    PostWindowMessage(m_owner, WM_PROPERTY_ITEM_CHANGED, f->item, 0);
}

void CDlgAMF::HideEdits() {
    // Focus is tested before hiding, since hiding a focused edit moves focus elsewhere; the grid
    // then takes it back so keys keep reaching preTranslateKey.
    const bool hadFocus = m_singleEdit->hasFocus() || m_multiEdit->hasFocus();
    m_singleEdit->hide();
    m_multiEdit->hide();
    if (hadFocus) setFocus();
    // The page is redrawn only when an edit was actually open.
    if (m_editing) {
        m_editing = false;
        m_editField = -1;
        RenderPage();
    }
}

void CDlgAMF::pickColour(int fieldIndex) {
    const int group = m_currentPage;
    const int item = itemIndexOf(fieldIndex);
    if (!propertyList || !propertyList->Item(group, item)) return;
    // Only the low 24 colorref bits go to the dialog, and the chosen colour is stored as a decimal
    // number.
    uint32_t colour = uint32_t(propertyList->GetItemInt(group, item)) & 0xFFFFFFu;
    if (RunColorDialog(colour, QString::fromLatin1(kCustomColourKey)))
        propertyList->SetItemText(group, item, QString::number(int(colour)));
    RenderPage();
}

void CDlgAMF::pickFont(int fieldIndex, bool colourOnly) {
    const int group = m_currentPage;
    const int item = itemIndexOf(fieldIndex);
    if (!propertyList || !propertyList->Item(group, item)) return;
    // These are the values used wherever GetItemFont leaves them: the UI face, 12 points, bold and
    // black.
    QString face = GetUIFontName();
    int size = 12;
    int style = kFontBold;
    int colour = 0;
    propertyList->GetItemFont(group, item, face, size, style, colour);

    if (colourOnly) {
        uint32_t c = uint32_t(colour) & 0xFFFFFFu;
        if (RunColorDialog(c, QString::fromLatin1(kCustomColourKey)))
            propertyList->SetItemValue(group, item, face, size, style, int(c));
        RenderPage();
        return;
    }

    FontDialogRequest request;
    request.font = QFont(face);
    request.font.setPointSize(size);
    // Bold is offered as Black weight; on return any weight from DemiBold up counts as bold.
    request.font.setWeight((style & kFontBold) ? QFont::Black : QFont::Normal);
    request.font.setItalic(style & kFontItalic);
    request.font.setUnderline(style & kFontUnderline);
    request.font.setStrikeOut(style & kFontStrikeOut);
    request.colour = colorFromColorref(uint32_t(colour));
    request.effects = true;
    request.owner = this;

    FontDialogResult result;
    if (dialogService().pickFont(request, &result)) {
        const QFont& f = result.font;
        int points = int(std::lround(f.pointSizeF()));
        // A font sized in pixels is converted to points at the widget's vertical DPI: 16 px at 96
        // dpi gives 12 points.
        if (f.pointSizeF() <= 0 && f.pixelSize() > 0) points = int(std::lround(f.pixelSize() * 72.0 / logicalDpiY()));
        // Any weight from semi-bold up counts as bold, so the dialog's Bold
        // (700) is kept as well as Black (900).
        int flags = f.weight() >= QFont::DemiBold ? kFontBold : 0;
        if (f.italic()) flags |= kFontItalic;
        if (f.underline()) flags |= kFontUnderline;
        if (f.strikeOut()) flags |= kFontStrikeOut;
        // An invalid colour from the dialog keeps the old one.
        const int newColour = result.colour.isValid() ? int(colorrefFromColor(result.colour)) : colour;
        propertyList->SetItemValue(group, item, f.family(), points, flags, newColour);
    }
    RenderPage();
}

// --- Posted choices ----------------------------------------------------------------------

intptr_t CDlgAMF::OnWindowMessage(int message, intptr_t wParam, intptr_t lParam) {
    // Only WM_PROPERTY_GRID_POSTED is handled: wParam 1 applies pendingChoice and 3 applies
    // pendingColour, both to the current field. The return value is always 0.
    if (message != WM_PROPERTY_GRID_POSTED) return 0;
    if (wParam == 1) applyPostedChoice();
    else if (wParam == 3) applyPostedColour();
    return 0;
}

void CDlgAMF::applyPostedChoice() {
    CKwEMF_GPL* page = Page(m_currentPage);
    const int item = itemIndexOf(m_currentField);
    if (!page || item < 0) return;
    if (propertyList) propertyList->SetItemChoice(m_currentPage, item, pendingChoice);
    // The three fields before a fill style show its colours: the first for
    // every style, the second from hatches on, the third for the gradients.
    const int thresholds[3] = {0, 1, 54};
    for (int k = 0; k < 3; ++k) {
        // With choice 0 all three fields are hidden, 1 shows only the first, 54 the first two, and
        // 55 all three. Indexes below 0 are skipped.
        const int index = m_currentField - 3 + k;
        if (index < 0) continue;
        page->fields[size_t(index)].visible = pendingChoice > thresholds[k];
    }
    RenderPage();
}

void CDlgAMF::applyPostedColour() {
    const int item = itemIndexOf(m_currentField);
    if (item < 0) return;
    // The colour is stored as '#' and eight uppercase hex digits, zero-padded: 0x1a2b becomes
    // "#00001A2B".
    if (propertyList)
        propertyList->SetItemText(m_currentPage, item,
                                  QStringLiteral("#%1").arg(pendingColour, 8, 16, QLatin1Char('0')).toUpper());
    RenderPage();
}

// --- Keys ----------------------------------------------------------------------------------

bool CDlgAMF::preTranslateKey(QKeyEvent* event) {
    const int key = event->key();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Tab and Backtab both move forward; with Ctrl they change page instead. The key is always
        // consumed.
        if (ctrl) nextPage(true);
        else tabToNextField();
        return true;
    case Qt::Key_Space: {
        const PictureField* f = field(m_currentField);
        if (!f) return false;
        // Space is left to text fields and frames; on any other field it activates the current
        // one.
        if (isTextType(f->type) || f->type == kFieldFrame) return false;
        HideEdits();
        ActivateField(m_currentField, Activation::Space);
        return true;
    }
    case Qt::Key_Up: previousPage(true); return true;
    case Qt::Key_Down: nextPage(true); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: OnOK(); return true;
    case Qt::Key_Escape: OnCancel(); return true;
    default: return false;
    }
}

void CDlgAMF::tabToNextField() {
    const CKwEMF_GPL* page = Page(m_currentPage);
    if (!page) return;
    const int count = page->FieldCount();
    // At most one round: a page without a visible value field ends the search.
    for (int step = 1; step <= count; ++step) {
        // The search starts after the current field, or at 0 when none is current, and wraps: with
        // 5 fields and current 3 it tries 4, 0, 1, 2, 3. A page with no fields never reaches the
        // modulo.
        const int index = ((m_currentField < 0 ? -1 : m_currentField) + step) % count;
        const PictureField& f = page->fields[size_t(index)];
        if (f.visible && f.kind == kFieldKindValue) {
            ActivateField(index, Activation::Tab);
            return;
        }
    }
}

bool CDlgAMF::event(QEvent* event) {
    // Posted window messages are dispatched before anything else, and key presses reach
    // preTranslateKey before QWidget's own handling.
    if (DispatchPostedMessage(event, this)) return true;
    if (event->type() == QEvent::KeyPress && preTranslateKey(static_cast<QKeyEvent*>(event))) return true;
    // Tab, Enter and Escape are the grid's own keys, not shortcuts of the window.
    if (event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return || key == Qt::Key_Enter ||
            key == Qt::Key_Escape) {
            // Accepting the override makes Qt deliver these keys as key presses to the widget
            // instead of running shortcuts.
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

bool CDlgAMF::eventFilter(QObject* watched, QEvent* event) {
    // Keys that preTranslateKey does not handle return false and reach the edit as usual.
    if ((watched == m_singleEdit || watched == m_multiEdit) && event->type() == QEvent::KeyPress)
        return preTranslateKey(static_cast<QKeyEvent*>(event));
    return QWidget::eventFilter(watched, event);
}

bool CDlgAMF::focusNextPrevChild(bool) {
    // Focus stays in the grid; Tab moves between fields.
    tabToNextField();
    return true;
}

// --- Mouse ---------------------------------------------------------------------------------

void CDlgAMF::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A click takes focus from any open edit and clears m_pressed, so an old press never fires.
    setFocus();
    m_pressed = false;
    const QPoint pos = event->position().toPoint();
    if (PageListShown() && PageListRect().contains(pos)) {
        // Rows are as tall as in renderPageList: fontSize 25 with 12 pages gives 50-pixel rows, so
        // y 120 selects page 2 (0-based).
        const int rowHeight = std::max(1, int(fontSize * float(PageListRowFactor(PageCount()))));
        const int row = pos.y() / rowHeight;
        if (row >= 0 && row < PageCount()) SetCurrentPage(row);
        return;
    }
    if (!Page(m_currentPage)) return;
    // m_lastClick is kept in page coordinates.
    m_lastClick = pos - PageRect().topLeft();
    const int index = FieldAt(pos);
    // A click on empty page area closes any edit and clears the current field.
    if (index < 0) {
        HideEdits();
        m_currentField = -1;
        RenderPage();
        return;
    }
    ActivateField(index, Activation::Click, pos);
}

void CDlgAMF::mouseReleaseEvent(QMouseEvent* event) {
    // A release with no press before it goes to QWidget.
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    const PictureField* f = field(m_currentField);
    // The button fires only if the release is over the same field; dragging off cancels it and
    // just redraws the button unpressed.
    if (f && f->type == kFieldButton && FieldAt(event->position().toPoint()) == m_currentField)
        fireButton(m_currentField);
    else RenderPage();
}

void CDlgAMF::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const PictureField* f = nullptr;
    // No field is looked up over the page list, and field(-1) gives nullptr, so empty areas reset
    // the cursor.
    if (!(PageListShown() && PageListRect().contains(pos))) f = field(FieldAt(pos));
    if (f && !isTextType(f->type)) setCursor(Qt::PointingHandCursor);
    else unsetCursor();
    QWidget::mouseMoveEvent(event);
}

void CDlgAMF::wheelEvent(QWheelEvent* event) {
    // The wheel turns pages only while the list is shown, and it never wraps. The event is
    // accepted either way, so it does not reach a parent.
    if (PageCount() > 1 && PageListShown()) {
        const int dy = event->angleDelta().y();
        if (dy < 0) nextPage(false);
        else if (dy > 0) previousPage(false);
    }
    event->accept();
}

// --- Painting ------------------------------------------------------------------------------

void CDlgAMF::renderPageList() {
    const QRect area = PageListRect();
    if (area.isEmpty()) return;
    // The buffer is reused between renders and sized to the list area, and all drawing happens
    // under the application's drawing lock.
    QImage* buffer = GetCachedCompatibleBitmap(m_listBuffer, area.width(), area.height());
    std::lock_guard lock(app().drawingLock);
    buffer->fill(colorFromColorref(backgroundColour));
    QPainter p(buffer);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QFont font;
    font.setFamilies({GetUIFontName(), QStringLiteral("DejaVu Sans")});
    // Titles are drawn at 65% of fontSize in pixels: a fontSize of 25 gives 16.
    font.setPixelSize(std::max(1, int(std::lround(0.65 * fontSize))));
    p.setFont(font);

    const int count = PageCount();
    const int rowHeight = std::max(1, int(fontSize * float(PageListRowFactor(count))));
    const QColor separator = colorFromColorref(kSeparatorColorref);
    // inset is 30% of fontSize and at least 2: a fontSize of 25 gives 7.
    const int inset = std::max(2, int(0.3f * fontSize));
    for (int i = 0; i < count; ++i) {
        const QRect row(0, i * rowHeight, area.width(), rowHeight);
        const bool current = i == m_currentPage;
        // The current page gets a vertical marker over the middle 60% of its row.
        if (current) {
            p.setPen(QPen(QColor::fromRgba(kMarkerLine), std::max(2.0, 0.12 * fontSize)));
            const int x = std::max(2, inset / 2);
            p.drawLine(QPointF(x, row.top() + rowHeight * 0.2), QPointF(x, row.bottom() - rowHeight * 0.2));
        }
        p.setPen(QColor::fromRgba(current ? kTitleCurrent : kTitleOther));
        const QRect textBox = row.adjusted(inset, 0, -inset / 2, 0);
        // Long titles are cut with an ellipsis to fit the row.
        p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(m_pages[size_t(i)]->title, Qt::ElideRight, textBox.width()));
        p.setPen(QPen(separator, 1));
        p.drawLine(QPointF(0, row.bottom() + 0.5), QPointF(area.width(), row.bottom() + 0.5));
    }
    p.setPen(QPen(separator, 1));
    // A line at the right edge separates the list from the page.
    p.drawLine(QPointF(area.width() - 0.5, 0), QPointF(area.width() - 0.5, area.height()));
}

void CDlgAMF::renderPageBuffer() {
    const QRect area = PageRect();
    QImage* buffer = GetCachedCompatibleBitmap(m_pageBuffer, area.width(), area.height());
    std::lock_guard lock(app().drawingLock);
    // The background is filled before the early return, so with no page an empty page is shown.
    buffer->fill(colorFromColorref(backgroundColour));
    CKwEMF_GPL* page = Page(m_currentPage);
    if (!page || area.isEmpty()) return;
    gp::PainterGraphics g(buffer);
    g.SetSmoothingMode(gp::SmoothingModeAntiAlias);
    g.SetTextRenderingHint(gp::TextRenderingHintAntiAlias);
    // The page draws itself across the whole buffer, taking values from propertyList for group
    // m_currentPage along with the current field.
    page->DrawPage(g, gp::RectF{0, 0, float(area.width()), float(area.height())}, propertyList, m_currentPage,
                   m_currentField);
    const PictureField* pressed = m_pressed ? field(m_currentField) : nullptr;
    // A pressed button gets a rounded overlay over its laid-out box, with a corner size of 0.11 *
    // fontSize.
    if (pressed && pressed->type == kFieldButton) {
        gp::GraphicsPath path;
        CKwEMF::AddRoundRectPath(path, pixelBox(pressed->laidOut), 0.11f * fontSize);
        g.FillPath(kPressedButtonArgb, path);
    }
    // The preview line is drawn last, over the fields and any overlay.
    page->DrawPreviewLine(g, previewText);
}

// Both buffers are rebuilt on every change and the widget is only scheduled for repaint;
// paintEvent itself never renders.
void CDlgAMF::RenderPage() {
    renderPageList();
    renderPageBuffer();
    BlitPage();
}

void CDlgAMF::BlitPage() { update(); }

void CDlgAMF::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect list = PageListRect();
    if (!list.isEmpty() && m_listBuffer.bitmap) p.drawImage(list.topLeft(), *m_listBuffer.bitmap);
    const QRect page = PageRect();
    // The page buffer is drawn only if its size matches the current page area (at least 1x1).
    // After a resize that has not been rendered yet, the area is filled with the background
    // instead.
    if (m_pageBuffer.bitmap && m_pageBuffer.width == std::max(1, page.width()) &&
        m_pageBuffer.height == std::max(1, page.height()))
        p.drawImage(page.topLeft(), *m_pageBuffer.bitmap);
    else p.fillRect(page, colorFromColorref(backgroundColour));
}

void CDlgAMF::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The edits are hidden because their geometry came from the old layout.
    HideEdits();
    RenderPage();
}

}  // namespace toliva
