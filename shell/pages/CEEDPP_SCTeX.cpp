/*
 * Builds and runs the settings page for TeX options and shortcut rows: on the left a dialect and
 * delimiter choice and six check boxes mapped to option bits of the application context, on the
 * right a painted, scrollable list of shortcut rows with its own scroll bar and a row menu. The
 * constructor only creates and places the controls; OnInitDialog must run before the page is
 * shown, since it sets the texts, sizes the rows, builds them and loads the settings. Rows come
 * from symbol cells bound in the target's hotkey table and from shortcut tiles, and RenderRows
 * paints them into an off-screen image that paintEvent copies. Scroll bar, wheel, clicks and menu
 * commands change the first row, the selection or the hotkey table, and every change ends in a new
 * render.
 */
#include "shell/pages/CEEDPP_SCTeX.h"
#include "shell/ShellLibraryLink.h"

#include "shell/CTolivaView.h"
#include "shell/dialogs/CEESettingDlg.h"
#include "shell/settings/AppSettings.h"

#include "editing/HotkeyTable.h"
#include "panels/CKwTBG.h"
#include "panels/CKwTBPanel.h"
#include "platform/AppContext.h"
#include "sheet/CDialogTeXEdt.h"
#include "sheet/CKwEESheet.h"
#include "uikit/CKwEMF.h"
#include "uikit/CKwMenu.h"
#include "uikit/LangTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <mutex>

namespace toliva {
namespace {

// Group of the page's texts in the language table, used with the indices given in OnInitDialog.
constexpr char kGroup[] = "gPP_6";
const QString kLangFile = QStringLiteral("LANG_04.xml");
const QString kMenuLangFile = QStringLiteral("LANG_02.xml");
const QColor kGridLine(180, 180, 180);
const QColor kLeftColumn = QColor::fromRgba(0xFFF0F0F0);
const QColor kSelection = QColor::fromRgba(0x3CC8C8FF);
// Wanted row height before the interface scale; OnInitDialog stretches it so a whole number of
// rows fills the area.
constexpr float kTargetRowHeight = 48;

// The delimiters of copied LaTeX, in the order of their codes.
const std::array<QString, 5> kDelimiterTexts = {QStringLiteral("$$..$$"), QStringLiteral("$..$"),
                                                QStringLiteral("\\[..\\]"), QStringLiteral("\\(..\\)"),
                                                QStringLiteral("None")};

// The check boxes and their bits; the last is shown inverted.
struct OptionBox {
    int id;
    uint32_t bit;
    // When set, the bit is on while the box is unchecked.
    bool inverted;
};
// The order here is the top-to-bottom order of the boxes on the page and the order of the loops in
// TransferSettings; kAltTap is checked exactly when OptNoAltTap is clear.
constexpr std::array<OptionBox, 6> kOptionBoxes = {{
    {CEEDPP_SCTeX::kTeXTyping, OptTeXTyping, false},
    {CEEDPP_SCTeX::kPromptSheet, OptPromptForSheet, false},
    {CEEDPP_SCTeX::kPromptSource, OptPromptForSource, false},
    {CEEDPP_SCTeX::kKeepLineFeeds, OptKeepDelimiterLineFeeds, false},
    {CEEDPP_SCTeX::kUsLayout, OptNativeUsLayout, false},
    {CEEDPP_SCTeX::kAltTap, OptNoAltTap, true},
}};

// Stores the control id in kCtrlIdProperty and returns the widget, so creating, tagging and
// placing fit in one expression.
template <typename W>
W* withId(W* widget, int id) {
    widget->setProperty(kCtrlIdProperty, id);
    return widget;
}

// The sources of the program's view.
class ViewShortcutSources : public ShortcutSources {
public:
    // The tile shortcuts are made once from the view; the tile methods below hand their work to
    // them.
    explicit ViewShortcutSources(CTolivaView& view) : m_view(view), m_tiles(MakeLibraryShortcuts(view)) {}
    std::vector<ShortcutTile*> tileItems() const override { return m_tiles->tiles(); }
    void publishTeXLabels() override { m_tiles->publishTeXLabels(); }
    TileHotkeys* tileHotkeys() override { return m_tiles.get(); }
    // Gives an empty list when the view has no symbol strip, so BuildRows then adds no symbol
    // rows.
    std::vector<const CKwTBG*> symbolGroups() const override {
        std::vector<const CKwTBG*> groups;
        if (const CKwTBPanel_Scr* strip = m_view.symbolStrip())
            for (const auto& group : strip->groups()) groups.push_back(group.get());
        return groups;
    }
    // Returns false without opening anything when the view has no LaTeX pane.
    bool showLaTeXEditorSettings() override {
        CDialogTeXEdt* pane = m_view.latexPane();
        if (!pane) return false;
        pane->ShowEditorSettings();
        return true;
    }

private:
    CTolivaView& m_view;
    std::unique_ptr<LibraryShortcuts> m_tiles;
};

}  // namespace

std::unique_ptr<ShortcutSources> MakeViewShortcutSources(CTolivaView& view) {
    return std::make_unique<ViewShortcutSources>(view);
}

CEEDPP_SCTeX::CEEDPP_SCTeX(CEESettingDlg* owner) : QWidget(owner), m_owner(owner) {
    setProperty(kCtrlIdProperty, kCtrlId);
    setWindowTitle(QStringLiteral("TeX Shortcuts"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setFont(owner->context().uiFont);

    // Laid out for the interface size like the dialog: the page is 718 x 548
    // at the normal size.
    const int metric = owner->context().settings.uiMetric;
    // A metric of 15 is the normal size; for example a metric of 20 gives f = 1.333, so the page's
    // 718 width becomes 957. A metric of 0 or below keeps the design size.
    const double f = metric > 0 ? metric / 15.0 : 1.0;
    const auto place = [f](QWidget* w, int x, int y, int width, int height) {
        // Rounds to the nearest pixel, halves upward, for the non-negative design values used
        // here.
        const auto px = [f](int v) { return int(v * f + 0.5); };
        w->setGeometry(px(x), px(y), px(width), px(height));
    };

    auto* tex = withId(new QGroupBox(QStringLiteral("TeX"), this), kTeXGroup);
    place(tex, 16, 8, 330, 338);
    place(withId(new QLabel(QStringLiteral("Dialect:"), this), kDialectLabel), 30, 38, 182, 26);
    place(withId(new QComboBox(this), kDialect), 214, 38, 120, 26);
    place(withId(new QLabel(QStringLiteral("Delimiters:"), this), kDelimitersLabel), 30, 72, 182, 26);
    place(withId(new QComboBox(this), kDelimiters), 214, 72, 120, 26);
    int y = 110;
    // Six boxes at y 110, 140, ... 260, without text until OnInitDialog sets it; the last ends at
    // 288, just above the button at 298.
    for (const OptionBox& box : kOptionBoxes) {
        auto* check = withId(new QCheckBox(this), box.id);
        place(check, 30, y, 312, 28);
        y += 30;
    }
    place(withId(new QPushButton(QStringLiteral("LaTeX Editor Settings..."), this), kEditorSettings), 30, 298, 240,
          32);
    auto* picture = withId(new QFrame(this), kPicture);
    place(picture, 16, 356, 330, 180);
    // The frame only reserves the rectangle; paintEvent draws the loaded picture into its
    // geometry.
    picture->hide();  // painted by the page

    place(withId(new QLabel(QStringLiteral("Shortcuts"), this), kListLabel), 362, 14, 230, 26);
    place(withId(new QPushButton(QStringLiteral("Menu"), this), kMenuButton), 604, 10, 100, 30);
    auto* area = withId(new QFrame(this), kArea);
    place(area, 362, 48, 322, 488);
    area->hide();  // the rows are painted by the page
    auto* bar = withId(new QScrollBar(Qt::Vertical, this), kScrollBar);
    place(bar, 686, 48, 18, 488);

    // Gives every child the white page palette except the scroll bar, which keeps its own look.
    for (QWidget* child : findChildren<QWidget*>())
        if (child != bar) child->setPalette(pal);

    // Only user actions reach the page; the flag skips them while the page itself moves the bar.
    // After the page scrolls, the bar is put back to the first row, because ScrollRows may clamp
    // the value the user asked for.
    connect(bar, &QScrollBar::actionTriggered, this, [this, bar](int action) {
        if (m_bSettingScroll) return;
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub: OnScrollBar(LineUp, 0); break;
        case QAbstractSlider::SliderSingleStepAdd: OnScrollBar(LineDown, 0); break;
        case QAbstractSlider::SliderPageStepSub: OnScrollBar(PageUp, 0); break;
        case QAbstractSlider::SliderPageStepAdd: OnScrollBar(PageDown, 0); break;
        case QAbstractSlider::SliderMove: OnScrollBar(ThumbTrack, bar->sliderPosition()); break;
        default: return;
        }
        // The page decides where the bar stands.
        bar->setSliderPosition(m_nFirstRow);
    });
    connect(qobject_cast<QPushButton*>(control(kEditorSettings)), &QPushButton::clicked, this,
            [this] { OnEditorSettings(); });
    connect(qobject_cast<QPushButton*>(control(kMenuButton)), &QPushButton::clicked, this,
            [this] { ShowRowMenu(QCursor::pos()); });
}

CEEDPP_SCTeX::~CEEDPP_SCTeX() = default;

QWidget* CEEDPP_SCTeX::control(int id) const { return DialogControl(const_cast<CEEDPP_SCTeX*>(this), id); }
QCheckBox* CEEDPP_SCTeX::checkBox(int id) const { return qobject_cast<QCheckBox*>(control(id)); }
QComboBox* CEEDPP_SCTeX::comboBox(int id) const { return qobject_cast<QComboBox*>(control(id)); }
QScrollBar* CEEDPP_SCTeX::scrollBar() const { return qobject_cast<QScrollBar*>(control(kScrollBar)); }

// Null when the dialog has no target; then BuildRows adds no symbol rows and RunRowCommand does
// nothing.
HotkeyTable* CEEDPP_SCTeX::hotkeys() const { return m_owner->m_pTarget ? &m_owner->m_pTarget->hotkeys() : nullptr; }

// A shared default object stands in when the context gives no sources, so callers never test for
// null.
ShortcutSources* CEEDPP_SCTeX::sources() const {
    static ShortcutSources none;
    ShortcutSources* given = m_owner->context().shortcuts;
    return given ? given : &none;
}

// ---- initialisation and the settings

bool CEEDPP_SCTeX::OnInitDialog() {
    // The language table is read anew on each call.
    LangTable table(m_owner->context().app.languageCode(), kLangFile);
    SetDialogLangTexts(table, QString::fromLatin1(kGroup), this,
                       {{0, 1},
                        {kTeXGroup, 2},
                        {kDialectLabel, 3},
                        {kDelimitersLabel, 4},
                        {kEditorSettings, 5},
                        {kListLabel, 6},
                        {kPromptSheet, 7},
                        {kPromptSource, 8},
                        {kTeXTyping, 9},
                        {kKeepLineFeeds, 10},
                        {kMenuButton, 11},
                        {kUsLayout, 12},
                        {kAltTap, 13}});

    // The rows fill the area exactly.
    const QRect frame = control(kArea)->geometry();
    // The painted area is one pixel up and left of the frame, one pixel wider and two taller.
    m_area = QRect(frame.left() - 1, frame.top() - 1, frame.width() + 1, frame.height() + 2);
    const float target = kTargetRowHeight * m_owner->context().app.uiScale;
    // For example, at normal size the area is 490 high; with uiScale 1, 490 / 48 gives 10 rows,
    // each 49.0 high. At least one row is kept, and the target is never below 1.
    m_nVisibleRows = std::max(1, int(float(m_area.height()) / std::max(target, 1.0f)));
    m_fRowHeight = float(m_area.height()) / float(m_nVisibleRows);

    // The picture is loaded once; later calls reuse it.
    if (!m_picture) {
        m_picture = std::make_unique<CKwEMF>();
        m_picture->LoadFile(m_owner->context().programFolder + QStringLiteral("GenDef/set_hk.apx"));
    }

    BuildRows();
    UpdateScrollBar();
    RenderRows();

    // The combo items are added on the first call only, so a second initialisation does not repeat
    // them.
    if (!m_bFilled) {
        m_bFilled = true;
        QComboBox* dialect = comboBox(kDialect);
        dialect->addItem(QStringLiteral("AMS/LaTeX"));
        dialect->setCurrentIndex(0);
        QComboBox* delimiters = comboBox(kDelimiters);
        for (const QString& text : kDelimiterTexts) delimiters->addItem(text);
    }
    // Runs after the items exist, so the stored delimiter code can select one.
    TransferSettings(false);
    return true;
}

void CEEDPP_SCTeX::TransferSettings(bool apply) {
    AppContext& app = m_owner->context().app;
    QComboBox* delimiters = comboBox(kDelimiters);
    if (apply) {
        // An index of -1, nothing selected, leaves the stored code as it was.
        if (delimiters->currentIndex() >= 0) app.texDelimCode = delimiters->currentIndex();
        for (const OptionBox& box : kOptionBoxes) {
            // Set is checked XOR inverted, then the bit alone is set or cleared in the options.
            const bool set = checkBox(box.id)->isChecked() != box.inverted;
            app.options = set ? (app.options | box.bit) : (app.options & ~box.bit);
        }
        return;
    }
    // A code outside the list selects nothing and is kept as it is.
    const int code = app.texDelimCode;
    delimiters->setCurrentIndex(code >= 0 && code < delimiters->count() ? code : -1);
    for (const OptionBox& box : kOptionBoxes) checkBox(box.id)->setChecked(app.option(box.bit) != box.inverted);
}

// ---- the rows

void CEEDPP_SCTeX::BuildRows() {
    // Symbol rows come first, then tile rows. Rows keep raw pointers to cells and tiles, so they
    // are rebuilt after every change to the table.
    m_rows.clear();
    ShortcutSources* src = sources();
    if (const HotkeyTable* table = hotkeys()) {
        for (const CKwTBG* group : src->symbolGroups()) {
            if (!group) continue;
            for (const TBCell& cell : group->cells())
                if (cell.node && table->HasBinding(cell.node->key()))
                    m_rows.push_back({HotkeyRow::Symbol, cell.node, nullptr});
        }
    }
    for (ShortcutTile* tile : src->tileItems()) {
        if (!tile) continue;
        const ShortcutTile::Shortcut s = tile->shortcut();
        // A tile is listed when it has a TeX label, or a Ctrl or Alt count above zero together
        // with a key code.
        if (!s.texLabel.isEmpty() || ((s.ctrl > 0 || s.alt > 0) && s.keyCode > 0))
            m_rows.push_back({HotkeyRow::Tile, nullptr, tile});
    }
}

void CEEDPP_SCTeX::UpdateScrollBar() {
    QScrollBar* bar = scrollBar();
    m_bSettingScroll = true;
    // The range ends at the last row rather than the last full page, so the thumb can go past what
    // ScrollRows allows; the handler then sets it back. With no rows the range is 0 to 0.
    bar->setRange(0, std::max(0, int(m_rows.size()) - 1));
    bar->setPageStep(m_nVisibleRows);
    bar->setSingleStep(1);
    bar->setValue(m_nFirstRow);
    m_bSettingScroll = false;
}

void CEEDPP_SCTeX::RenderRows() {
    if (m_area.isEmpty()) return;
    // Holds the application's recursive drawing lock, which paintEvent also takes while drawing
    // the picture.
    std::lock_guard<std::recursive_mutex> lock(m_owner->context().app.drawingLock);
    // A new image is made only when the area's size changes.
    if (m_bitmap.size() != m_area.size()) m_bitmap = QImage(m_area.size(), QImage::Format_RGB32);
    m_bitmap.fill(Qt::white);
    QPainter p(&m_bitmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const qreal h = m_fRowHeight;
    const int width = m_bitmap.width(), height = m_bitmap.height();
    // The left column is as wide as a row is high, so each row's picture cell is square.
    p.fillRect(QRectF(0, 0, h, height), kLeftColumn);

    const int count = int(m_rows.size());
    // The first row is clamped for drawing only; m_nFirstRow itself is not changed.
    const int first = count > 0 ? std::clamp(m_nFirstRow, 0, count - 1) : 0;
    p.setFont(m_owner->context().uiFont);
    const QFontMetricsF metrics(p.font());
    const qreal cx = metrics.horizontalAdvance(QLatin1Char('A')), cy = metrics.height();
    p.setPen(Qt::black);
    const auto text = [&](int x, int y, const QString& s) {
        p.drawText(QRectF(x, y, width - x, cy + 2), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, s);
    };
    const HotkeyTable* table = hotkeys();
    for (int l = 0; l < m_nVisibleRows; ++l) {
        const int index = first + l;
        if (index >= count) break;
        const HotkeyRow& row = m_rows[size_t(index)];
        const qreal y = l * h;
        const QRectF cell(0, y, h, h);
        if (row.kind == HotkeyRow::Tile && row.tile) {
            row.tile->draw(p, cell, h - 6);
            QString hotkey, label;
            row.tile->formatHotkeyText(&hotkey, &label);
            // Text starts just right of the picture cell, half a character in.
            const int x = int(h + 2 + cx / 2);
            // With both texts, the hotkey goes just above the middle and the label just below it;
            // with one, it is centred on the middle.
            if (!hotkey.isEmpty() && !label.isEmpty()) {
                text(x, int(y + h * 0.5 - cy - 2), hotkey);
                text(x, int(h * 0.5 + y + cy / 2 - 2), label);
            } else if (!hotkey.isEmpty() || !label.isEmpty()) {
                text(x, int(y + h * 0.5 - cy / 2), hotkey.isEmpty() ? label : hotkey);
            }
        } else if (row.kind == HotkeyRow::Symbol && row.cell) {
            if (const CKwTBG* group = row.cell->owner) group->DrawSymbolPicture(p, *row.cell, cell);
            const QString keys = table ? table->GetKeysText(row.cell->key(), false) : QString();
            if (!keys.isEmpty()) text(int(h + cx / 2), int(h * 0.5 + y - cy / 2), keys);
        }
        // The selection tint is drawn over the row's content and lets it show through.
        if (index == m_nSelected) p.fillRect(QRectF(0, y, width, h), kSelection);
    }

    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(kGridLine, 1));
    // Lines between the visible rows, then the column edge and the outer border, without
    // antialiasing so they stay one pixel sharp.
    for (int i = 1; i < m_nVisibleRows; ++i) {
        const int ly = int(h * i);
        p.drawLine(0, ly, width - 1, ly);
    }
    p.drawLine(int(h), 0, int(h), height - 1);
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, width - 1, height - 1);
}

void CEEDPP_SCTeX::ScrollRows(int value, bool absolute) {
    const int count = int(m_rows.size());
    int first = absolute ? value : m_nFirstRow + value;
    // The upper bound first: with fewer rows than fit it is below 0.
    first = std::min(first, count - std::max(1, m_nVisibleRows));
    first = std::max(first, 0);
    // An unchanged first row skips both the bar update and the render.
    if (first == m_nFirstRow) return;
    m_nFirstRow = first;
    m_bSettingScroll = true;
    scrollBar()->setValue(m_nFirstRow);
    m_bSettingScroll = false;
    RenderRows();
    update();
}

// Takes the focus from the controls. Page steps use kPageRows, not the number of visible rows.
void CEEDPP_SCTeX::OnScrollBar(int code, int trackPosition) {
    setFocus();
    switch (code) {
    case LineUp: ScrollRows(-1, false); break;
    case LineDown: ScrollRows(1, false); break;
    case PageUp: ScrollRows(-kPageRows, false); break;
    case PageDown: ScrollRows(kPageRows, false); break;
    case ThumbTrack: ScrollRows(trackPosition, true); break;
    default: break;
    }
}

void CEEDPP_SCTeX::OnWheel(int delta) {
    // A negative delta, the wheel turned toward the user, moves down by kPageRows; a delta of zero
    // does nothing.
    if (delta < 0) ScrollRows(kPageRows, false);
    else if (delta > 0) ScrollRows(-kPageRows, false);
}

int CEEDPP_SCTeX::RowAt(QPoint point) const {
    if (!m_area.contains(point) || m_fRowHeight <= 0) return -1;
    // For example, with rows 49 high and first row 3, a point 100 pixels below the area's top
    // gives 100 / 49 + 3 = 5.04, so row 5.
    const int row = int(float(point.y() - m_area.top()) / m_fRowHeight + float(m_nFirstRow));
    return row >= 0 && row < int(m_rows.size()) ? row : -1;
}

bool CEEDPP_SCTeX::OnLButtonDown(QPoint point) {
    const int row = RowAt(point);
    // Returns false for empty space or a click on the row already selected, so the press goes on
    // to QWidget.
    if (row < 0 || row == m_nSelected) return false;
    m_nSelected = row;
    RenderRows();
    update();
    return true;
}

// A right click in the area selects the row under it, if there is one, and then opens the menu;
// outside the area it is not handled.
bool CEEDPP_SCTeX::OnRButtonDown(QPoint point, QPoint screenPoint) {
    if (!m_area.contains(point)) return false;
    OnLButtonDown(point);
    ShowRowMenu(screenPoint);
    return true;
}

void CEEDPP_SCTeX::ShowRowMenu(QPoint screenPoint) {
    LangTable table(m_owner->context().app.languageCode(), kMenuLangFile);
    const QString group = QStringLiteral("gPOP_1");
    CKwMenu menu(this);
    menu.AppendItem(MF_STRING, RowDelete, table, group, 2);
    menu.AppendItem(MF_STRING, RowClearAll, table, group, 3);
    menu.AppendItem(MF_SEPARATOR, 0, QString());
    menu.AppendItem(MF_STRING, RowDefaults, table, group, 4);
    menu.AppendItem(MF_SEPARATOR, 0, QString());
    menu.AppendItem(MF_STRING, RowImport, table, group, 7);
    menu.AppendItem(MF_STRING, RowExport, table, group, 8);
    const auto& track = m_owner->context().trackMenu;
    // A trackMenu hook in the context, when set, replaces the menu's own tracking; 0 means no item
    // was chosen.
    const unsigned chosen = track ? track(menu, screenPoint) : menu.TrackPopupMenu(screenPoint);
    if (chosen) RunRowCommand(int(chosen));
}

void CEEDPP_SCTeX::RunRowCommand(int command) {
    HotkeyTable* table = hotkeys();
    if (!table) return;
    ShortcutSources* src = sources();
    switch (command) {
    case RowDelete: {
        // Without a valid selection nothing is removed, but the rows are still rebuilt below.
        if (m_nSelected < 0 || m_nSelected >= int(m_rows.size())) break;
        const HotkeyRow& row = m_rows[size_t(m_nSelected)];
        if (row.kind == HotkeyRow::Symbol && row.cell) {
            table->RemoveBinding(row.cell->key());
        } else if (row.kind == HotkeyRow::Tile && row.tile) {
            const int keyCode = row.tile->shortcut().keyCode;
            // A tile's binding is keyed by the marker in both modifier fields and the tile's key
            // code.
            table->RemoveBinding(SymbolKey{kTileHotkeyMarker, kTileHotkeyMarker, uint16_t(keyCode)});
            row.tile->clearShortcut();
            // The tiles publish their TeX labels again after the shortcut is cleared.
            src->publishTeXLabels();
        }
        break;
    }
    case RowClearAll: table->ClearAll(src->tileHotkeys()); break;
    case RowDefaults: table->SetDefaults(); break;
    case RowImport: table->ImportFile(); break;
    case RowExport: table->ExportFile(); break;
    // Unknown commands return without rebuilding the rows.
    default: return;
    }
    refreshRows();
}

void CEEDPP_SCTeX::refreshRows() {
    BuildRows();
    // The first row keeps within the new rows; the selection may now lie
    // beyond them, which selects nothing.
    const int count = int(m_rows.size());
    // Same bounds as in ScrollRows, applied to the current first row after the rows are rebuilt.
    m_nFirstRow = std::max(0, std::min(m_nFirstRow, count - std::max(1, m_nVisibleRows)));
    UpdateScrollBar();
    RenderRows();
    update();
}

void CEEDPP_SCTeX::OnEditorSettings() { sources()->showLaTeXEditorSettings(); }

// ---- painting and the mouse

void CEEDPP_SCTeX::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The bitmap is drawn at the area's corner, one pixel outside the frame.
    if (!m_bitmap.isNull()) p.drawImage(m_area.topLeft(), m_bitmap);
    const QRect pictureRect = control(kPicture)->geometry();
    if (m_picture && m_picture->IsDrawable()) {
        std::lock_guard<std::recursive_mutex> lock(m_owner->context().app.drawingLock);
        m_picture->DrawToDC(&p, pictureRect);
    }
    // A frame one pixel outside the scroll bar, in the grid colour.
    const QRect bar = scrollBar()->geometry().adjusted(-1, -1, 1, 1);
    p.setPen(kGridLine);
    p.setBrush(Qt::NoBrush);
    p.drawRect(bar.adjusted(0, 0, -1, -1));
}

void CEEDPP_SCTeX::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    bool handled = false;
    if (event->button() == Qt::LeftButton) handled = OnLButtonDown(point);
    else if (event->button() == Qt::RightButton) handled = OnRButtonDown(point, event->globalPosition().toPoint());
    // Presses the page does not handle go to QWidget's default handling.
    if (!handled) QWidget::mousePressEvent(event);
}

void CEEDPP_SCTeX::wheelEvent(QWheelEvent* event) {
    OnWheel(event->angleDelta().y());
    // The wheel event is always accepted, so it does not travel to the parent dialog.
    event->accept();
}

}  // namespace toliva
