/*
 * Draws the colour page: swatches placed in fractions of the page's size, each showing either a
 * style colour slot of the working layout or an entry of the saved custom palette, with captions,
 * separator lines and two check boxes beside the first two swatches. ComputeColourLayout turns the
 * page rectangle into swatch rectangles and separator heights. ComputeLayout copies these into
 * m_items and places the check boxes, and HitColourItem maps a click back to an item index. Items
 * before kFirstPaletteItem edit the working layout's colours directly; later items edit the
 * palette, which is loaded on each paint and saved on each change. The check boxes mirror
 * m_nCheck1214 and m_nCheck1212 through PushChecks and ReadChecks.
 */
#include "shell/pages/CEEDPP_Colors.h"

#include "shell/dialogs/CEESettingDlg.h"

#include "platform/AppContext.h"
#include "platform/gdiplus/GpTypes.h"
#include "uikit/KitDialogs.h"
#include "uikit/LangTable.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace toliva {
namespace {

// Position of one item. Column counts column widths from the swatch column's left edge, with -1
// one column to its left; row counts row heights from the top line; slot is the colour index used
// for style items.
struct ItemPlace {
    float column;
    float row;
    int slot;
};

// Entries repeat slot 14; the slot is only read for items before kFirstPaletteItem.
constexpr std::array<ItemPlace, kColourItemCount> kItemTable = {{
    {-1, 0.0f, 15},  {-1, 1.5f, 0},   {-1, 2.5f, 1},  {-1, 3.5f, 2},  {-1, 4.5f, 4},   {-1, 5.5f, 5},
    {-1, 6.5f, 6},   {-1, 7.5f, 7},   {-1, 8.5f, 8},  {-1, 9.5f, 9},  {-1, 11.0f, 10}, {-1, 12.0f, 3},
    {-1, 13.5f, 14}, {-1, 15.0f, 14}, {0, 15.0f, 14}, {1, 15.0f, 14}, {-1, 16.0f, 14}, {0, 16.0f, 14},
    {1, 16.0f, 14},  {-1, 17.0f, 14}, {0, 17.0f, 14}, {1, 17.0f, 14},
}};

// Heights of the separator lines between groups of rows, in row heights from the top line.
constexpr std::array<float, 4> kSeparatorRows = {0.75f, 10.25f, 12.75f, 14.25f};

// Red from bits 16 to 23, green from 8 to 15, blue from 0 to 7; alpha is dropped.
QColor fromArgb(gp::ARGB c) { return QColor(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)); }
// The reverse byte order: red is the lowest byte.
QColor fromColorref(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

QString customColourKey() { return QString::fromLatin1(kCustomColourKey); }

}  // namespace

ColourItems DefaultColourItems() {
    ColourItems items;
    for (size_t k = 0; k < items.size(); ++k) {
        items[k].column = kItemTable[k].column;
        items[k].row = kItemTable[k].row;
        items[k].slot = kItemTable[k].slot;
    }
    return items;
}

ColourPageLayout ComputeColourLayout(int l, int t, int r, int b) {
    ColourPageLayout out;
    // Example: the page 0,0,400,330 gives m 23, top0 19, row height 17.21, column width 88.5, a
    // swatch of 48 by 12 and x0 214. The item at column -1, row 1.5 then lands at left 125, top
    // 38, and the first separator at 31.
    const int H = b - t;
    const int W = r - l;
    const int m = int(float(H) * 0.07f);
    const int top0 = int(float(m) * 0.83f + float(t));
    const int cx = (l + r) / 2;
    const float rh = float(H - 2 * m) / 16.5f;
    const float cw = float(W - 2 * m) * 0.25f;
    const float sh = rh * 0.7f;
    const float sw = float(W) * 0.12f;
    // Swatches start right of centre by 30% of a swatch width.
    const int x0 = int(sw * 0.3f + float(cx));
    for (size_t k = 0; k < kItemTable.size(); ++k) {
        const float yc = kItemTable[k].row * rh + float(top0);
        // Centred on the row's line; float-to-int conversion truncates toward zero.
        const int top = int(yc - sh * 0.5f);
        const int left = int(kItemTable[k].column * cw + float(x0));
        out.swatches[k] = QRect(left, top, int(sw), int(sh));
    }
    for (size_t i = 0; i < kSeparatorRows.size(); ++i) out.separators[i] = int(rh * kSeparatorRows[i] + float(top0));
    return out;
}

int HitColourItem(const ColourPageLayout& layout, QPoint point) {
    for (size_t k = 0; k < layout.swatches.size(); ++k) {
        const QRect& s = layout.swatches[k];
        // Half-open test, so the right and bottom edges are outside. The first item in table order
        // that contains the point wins, and -1 means none does.
        if (point.x() >= s.left() && point.x() < s.left() + s.width() && point.y() >= s.top() &&
            point.y() < s.top() + s.height())
            return int(k);
    }
    return -1;
}

CEEDPP_Colors::CEEDPP_Colors(CEESettingDlg* owner) : QWidget(owner), m_owner(owner), m_items(DefaultColourItems()) {
    setProperty(kCtrlIdProperty, kCtrlId);
    setWindowTitle(QStringLiteral("Colours"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // The boxes are found later by their ids; the page is their parent.
    for (int id : {kCheckRoles, kCheckTransparent}) {
        auto* box = new QCheckBox(this);
        box->setProperty(kCtrlIdProperty, id);
        box->setFont(m_owner->context().uiFont);
    }
    checkBox(kCheckRoles)->setText(QStringLiteral("Draw characters in these colours by role"));
    checkBox(kCheckTransparent)->setText(QStringLiteral("Transparent background in pictures"));
}

CEEDPP_Colors::~CEEDPP_Colors() = default;

QCheckBox* CEEDPP_Colors::checkBox(int id) const {
    return qobject_cast<QCheckBox*>(DialogControl(const_cast<CEEDPP_Colors*>(this), id));
}

bool CEEDPP_Colors::OnInitDialog() {
    LangTable table(m_owner->context().app.languageCode(), QStringLiteral("LANG_04.xml"));
    for (size_t k = 0; k < m_items.size(); ++k)
        m_items[k].caption = LoadLangString(table, QStringLiteral("gCC_2"), int(k) + 1);
    // The layout follows the page's size at this call.
    ComputeLayout();
    const EqLayoutSettings& working = m_owner->workingLayout();
    // ints[5] backs the transparent box and ints[0] the roles box, as PushChecks shows.
    m_nCheck1214 = working.ints[5];
    m_nCheck1212 = working.ints[0];
    update();
    PushChecks();
    SetDialogLangTexts(table, QStringLiteral("gPP_2"), this, {{0, 1}, {kCheckRoles, 2}, {kCheckTransparent, 3}});
    return true;
}

void CEEDPP_Colors::ComputeLayout() {
    m_layout = ComputeColourLayout(0, 0, width(), height());
    for (size_t k = 0; k < m_items.size(); ++k) {
        const QRect& s = m_layout.swatches[k];
        m_items[k].left = s.left();
        m_items[k].top = s.top();
        m_items[k].width = s.width();
        m_items[k].height = s.height();
    }
    // The check boxes stand beside the first two swatches, as high as their
    // mark and line of text need, and wide enough for the whole text.
    const QFontMetrics metrics(m_owner->context().uiFont);
    // One 'A' width of gap separates the boxes from the swatches.
    const int cx = metrics.horizontalAdvance(QLatin1Char('A'));
    const ColourItem& row0 = m_items[0];
    const int left = row0.left + row0.width + cx;
    const int right = int(float(width()) * 0.4f + float(left));
    const auto place = [&](int id, const ColourItem& row) {
        QCheckBox* box = checkBox(id);
        const QSize need = box->sizeHint();
        const int cy = std::max(metrics.height(), need.height());
        const int top = int(float(row.top) + float(row.height) * 0.5f - float(cy / 2));
        box->setGeometry(left, top, std::max(right - left, need.width()), cy);
    };
    place(kCheckTransparent, row0);
    place(kCheckRoles, m_items[1]);
}

void CEEDPP_Colors::PushChecks() {
    checkBox(kCheckTransparent)->setChecked(m_nCheck1214 != 0);
    checkBox(kCheckRoles)->setChecked(m_nCheck1212 != 0);
}

void CEEDPP_Colors::ReadChecks() {
    m_nCheck1214 = checkBox(kCheckTransparent)->isChecked() ? 1 : 0;
    m_nCheck1212 = checkBox(kCheckRoles)->isChecked() ? 1 : 0;
}

void CEEDPP_Colors::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const EqLayoutSettings& working = m_owner->workingLayout();
    CustomColours palette{};
    // The palette is reread on each paint, so a change saved by OnLButtonDown shows on the next
    // repaint.
    LoadCustomColours(customColourKey(), palette, kPaletteColourGroup);
    painter.setPen(Qt::black);
    for (size_t k = 0; k < m_items.size(); ++k) {
        const ColourItem& item = m_items[k];
        const QRect swatch(item.left, item.top, item.width, item.height);
        // Items before kFirstPaletteItem take their slot's colour from the working layout; the
        // rest take palette entry k minus kFirstPaletteItem.
        const QColor fill = k < size_t(kFirstPaletteItem) ? fromArgb(working.colours[size_t(item.slot)])
                                                          : fromColorref(palette[k - kFirstPaletteItem]);
        painter.fillRect(swatch, fill);
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    }

    painter.setFont(m_owner->context().uiFont);
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(Qt::white);
    const QFontMetrics metrics(painter.font());
    const int cx = metrics.horizontalAdvance(QLatin1Char('A'));
    const int cy = metrics.height();
    for (const ColourItem& item : m_items) {
        if (item.caption.isEmpty()) continue;
        // Captions end half an 'A' left of their swatch, right-aligned and vertically centred on
        // it, over an opaque white background.
        const int x = item.left - cx / 2;
        const int y = int(float(item.height) * 0.5f + float(item.top) - float(cy / 2));
        const int textWidth = metrics.horizontalAdvance(item.caption);
        painter.drawText(QRect(x - textWidth, y, textWidth, cy), Qt::AlignRight | Qt::AlignTop, item.caption);
    }

    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setPen(QPen(QColor(150, 150, 100), 0));
    // Separators run across the page 20 pixels in from each side; a pen width of 0 draws one-pixel
    // lines.
    for (int y : m_layout.separators) painter.drawLine(20, y, width() - 20, y);
}

void CEEDPP_Colors::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) OnLButtonDown(event->position().toPoint());
    QWidget::mousePressEvent(event);
}

void CEEDPP_Colors::OnLButtonDown(QPoint point) {
    const int row = HitColourItem(m_layout, point);
    if (row < 0) return;
    const QString key = customColourKey();
    if (row < kFirstPaletteItem) {
        gp::ARGB& slot = m_owner->workingLayout().colours[size_t(m_items[size_t(row)].slot)];
        // The slot is converted to the colour dialog's format and back after the choice; Cancel
        // leaves it unchanged.
        uint32_t colour = gp::ColorrefFromArgb(slot);
        if (!PickColourWithCustomColours(colour, kStyleColourGroup, key, true)) return;
        // Written into the working layout at once.
        slot = gp::ArgbFromColorref(colour);
    } else {
        // Only the chosen entry changes; the dialog's own custom colour boxes
        // are not kept.
        CustomColours palette{};
        LoadCustomColours(key, palette, kPaletteColourGroup);
        const size_t index = size_t(row - kFirstPaletteItem);
        uint32_t colour = palette[index];
        if (!PickColourWithCustomColours(colour, kPaletteColourGroup, key, false)) return;
        palette[index] = colour;
        SaveCustomColours(key, palette, kPaletteColourGroup);
    }
    update();
}

}  // namespace toliva
