/*
 * Builds the equation layout settings page: a section list on the left and a framed area on the
 * right. Each section except the font section draws a picture there and lays its controls over the
 * picture's laid-out fields; the font section instead shows four caption and combo rows above a
 * live preview equation. Every control is created once, parked off the page and hidden, and
 * ShowSection places only those of the current section. Exchange moves control states between the
 * widgets and the owner's working layout record, while the three office check boxes go to the
 * application's options and are mirrored to the advanced page. OnInitDialog must run before
 * resizes recompute the section area, and FillFontLists fills the combos and list before loading
 * values through Exchange(0).
 */
#include "shell/pages/CEEDPP_Layout.h"

#include "shell/dialogs/CEESettingDlg.h"
#include "shell/pages/CEEDPP_Advanced.h"
#include "shell/settings/EquationSettingsValues.h"
#include "shell/settings/LayoutPageRules.h"

#include "model/layout/RenderContext.h"
#include "model/tree/EqModel.h"
#include "platform/AppContext.h"
#include "platform/gdiplus/Graphics.h"
#include "sheet/CKwEESheet.h"
#include "uikit/CKwEMF_GPL.h"
#include "uikit/LangTable.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QRadioButton>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace toliva {
namespace {

// Group of the page's texts, which includes the default font entry.
const QString kTextGroup = QStringLiteral("gPP_1");
// Group of the section captions in the list.
const QString kCaptionGroup = QStringLiteral("gLC_1");
// Entry of kTextGroup whose text becomes item 0 of each font combo.
constexpr int kDefaultFontItem = 9;
// A parked control spans -100 to -1 on each axis, so it lies wholly outside the page.
constexpr int kParked = -100;
// Opaque grey, the same colour as the frame's style sheet.
constexpr QRgb kAreaFrame = 0xFFB4B4B4;  // RGB(180, 180, 180)

// The page as it opens; the settings dialog places and sizes it.
constexpr int kPageWidth = 640;
// Starting size only; LayoutChildren and resizeEvent follow the size the dialog sets.
constexpr int kPageHeight = 420;
constexpr int kListWidth = 160;
constexpr int kMargin = 6;
// Rows of the fonts section: caption, then combo box.
constexpr int kFontRowHeight = 30;
constexpr int kFontCaptionWidth = 150;
constexpr int kFontComboWidth = 260;
// The preview starts this far below the size-step combo.
constexpr int kPreviewGap = 20;

// Each row holds a caption id and a combo id; the order here is the top-to-bottom order
// PlaceFontControls uses.
const int kFontControls[][2] = {{kLayoutMainFontLabel, kLayoutMainFontCombo},
                                {kLayoutSecondFontLabel, kLayoutSecondFontCombo},
                                {kLayoutTextFontLabel, kLayoutTextFontCombo},
                                {kLayoutSizeStepLabel, kLayoutSizeStepCombo}};

template <typename W>
W* withId(W* widget, int id) {
    widget->setProperty(kCtrlIdProperty, id);
    return widget;
}

// The three size edits plus any id that LayoutSpacingOfEdit maps to a spacing (a non-negative
// result).
bool isEdit(int id) {
    return id == kLayoutBaseSizeEdit || id == kLayoutSecondSizeEdit || id == kLayoutSmallGroupEdit ||
           LayoutSpacingOfEdit(id) >= 0;
}

// These three live in the application's options, not the layout record, and are stored as soon as
// they are clicked.
bool isOfficeCheck(int id) {
    return id == kLayoutNoSpaceAfterInlineCheck || id == kLayoutHalfHeightBaselineCheck ||
           id == kLayoutDocFontSizeCheck;
}

// When nothing is selected, the index is -1 and the name is empty.
LayoutFontChoice choiceOf(const QComboBox* combo) {
    const int index = combo->currentIndex();
    return {index, index >= 0 ? combo->itemText(index) : QString()};
}

// Index 0 is the default entry FillFontLists puts first; otherwise the name must match exactly,
// including case.
void selectText(QComboBox* combo, const QString& text, bool useDefault) {
    // A name that is not installed leaves the combo without a selection.
    combo->setCurrentIndex(useDefault ? 0 : combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// Where a check box, radio button or caption laid over a picture field
// stands: the field shrinks with the picture, the text keeps the interface
// font, so the control takes at least the size its mark and text need. It
// grows to the right (a mark without text grows evenly about the field) and
// evenly up and down, and is kept inside the section area.
QRect FitCaption(const QWidget* w, QRect box, const QRect& area) {
    // Edits and other widgets keep the field box as it is.
    if (!qobject_cast<const QAbstractButton*>(w) && !qobject_cast<const QLabel*>(w)) return box;
    const QSize need = w->sizeHint();
    const QPoint centre = box.center();
    // Example: a box spanning y 100 to 111 has centre y 105; with a needed height of 20 it becomes
    // 20 high starting at y 95.
    if (box.height() < need.height()) {
        box.setHeight(need.height());
        box.moveTop(centre.y() - need.height() / 2);
    }
    // A control with text keeps its left edge and grows to the right; a bare mark grows evenly
    // about the field's centre.
    if (box.width() < need.width()) {
        const auto* button = qobject_cast<const QAbstractButton*>(w);
        const bool markOnly = button && button->text().isEmpty();
        box.setWidth(need.width());
        if (markOnly) box.moveLeft(centre.x() - need.width() / 2);
    }
    // Right is checked before left and bottom before top, so a box larger than the area ends up
    // flush with its left and top edges.
    if (box.right() > area.right()) box.moveRight(area.right());
    if (box.left() < area.left()) box.moveLeft(area.left());
    if (box.bottom() > area.bottom()) box.moveBottom(area.bottom());
    if (box.top() < area.top()) box.moveTop(area.top());
    return box;
}

}  // namespace

CEEDPP_Layout::CEEDPP_Layout(CEESettingDlg* owner) : QWidget(owner), m_pOwner(owner) {
    withId(this, kPageId);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    auto* frame = withId(new QFrame(this), kLayoutSectionFrame);
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setStyleSheet(QStringLiteral("QFrame { color: rgb(180, 180, 180); }"));

    m_pSectionList = withId(new QListWidget(this), kLayoutSectionList);
    // The rows carry trailing spaces that widen them; they are cut, not elided.
    m_pSectionList->setTextElideMode(Qt::ElideNone);
    m_pSectionList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // FillFontLists blocks this signal while it refills the list.
    connect(m_pSectionList, &QListWidget::currentRowChanged, this, [this] { OnSectionChange(); });

    // Each picture control is created by kind: line edits, the alignment caption label, check
    // boxes, and radio buttons for the rest.
    for (int id : LayoutPictureControls()) {
        QWidget* w = nullptr;
        if (isEdit(id)) {
            w = new QLineEdit(this);
        } else if (id == kLayoutAlignmentCaption) {
            w = new QLabel(this);
        } else if (IsLayoutCheck(id)) {
            auto* check = new QCheckBox(this);
            // Office boxes store into the application on every click instead of waiting for
            // Exchange(1).
            if (isOfficeCheck(id)) connect(check, &QCheckBox::clicked, this, [this] { SyncOfficeOptions(1); });
            w = check;
        } else {
            auto* radio = new QRadioButton(this);
            // Groups are kept by the page: all radios share one parent.
            radio->setAutoExclusive(false);
            // OnRadio enforces exclusivity within the clicked button's group.
            connect(radio, &QRadioButton::clicked, this, [this, id] { OnRadio(id); });
            w = radio;
        }
        // Parked and hidden until ShowSection places it.
        withId(w, id)->setGeometry(kParked, kParked, 100, 100);
        w->hide();
    }

    for (const auto& row : kFontControls) {
        withId(new QLabel(this), row[0])->hide();
        auto* combo = withId(new QComboBox(this), row[1]);
        combo->hide();
        // activated fires only on a user choice, not on setCurrentIndex, so loading values does
        // not store or redraw.
        connect(combo, &QComboBox::activated, this, [this] { OnFontChange(); });
    }
    // These pointers are used later without null checks, so every combo of kFontControls must
    // exist by this point.
    m_pMainFont = qobject_cast<QComboBox*>(DialogControl(this, kLayoutMainFontCombo));
    m_pSecondFont = qobject_cast<QComboBox*>(DialogControl(this, kLayoutSecondFontCombo));
    m_pTextFont = qobject_cast<QComboBox*>(DialogControl(this, kLayoutTextFontCombo));
    m_pSizeStep = qobject_cast<QComboBox*>(DialogControl(this, kLayoutSizeStepCombo));

    for (int s = 0; s < kSectionCount; ++s) {
        m_sections[size_t(s)].ids = kLayoutSections[size_t(s)];
        // Each section copies its control ids and remembers how many there are, which limits how
        // many fields ShowSection uses.
        m_sections[size_t(s)].count = int(kLayoutSections[size_t(s)].size());
    }

    // This may be null; DrawPreview checks for that before drawing.
    m_pPreview = LoadPreviewEquation(owner->context().programFolder);
    resize(kPageWidth, kPageHeight);
    // m_bInitialized is still false, so resizes before OnInitDialog only move the list and frame.
    LayoutChildren();
}

// Releases the cached preview bitmap that RenderPreview fills.
CEEDPP_Layout::~CEEDPP_Layout() { FreeCachedBitmap(m_previewBitmap); }

QWidget* CEEDPP_Layout::control(int id) const { return DialogControl(const_cast<CEEDPP_Layout*>(this), id); }

const CKwEMF_GPL* CEEDPP_Layout::sectionPicture(int section) const {
    if (section < 0 || section >= kSectionCount) return nullptr;
    // Null for the font section and for any picture that failed to load.
    return m_sections[size_t(section)].picture.get();
}

LangTable& CEEDPP_Layout::langTable() {
    // Opened on first use and reused for the page's lifetime.
    if (!m_lang) {
        m_lang = std::make_unique<LangTable>();
        OpenLangTableFile(*m_lang, m_pOwner->context().app.languageCode(),
                          m_pOwner->context().programFolder + QStringLiteral("Languages/LANG_04.xml"));
    }
    return *m_lang;
}

const RenderContext& CEEDPP_Layout::renderContext() {
    // Uses the editing sheet's context when there is a sheet; otherwise one is built once from the
    // data folder and kept.
    if (m_pOwner->m_pTarget) return m_pOwner->m_pTarget->renderContext();
    if (!m_ownRender) m_ownRender = std::make_unique<RenderContext>(RenderContext::FromDataFolder());
    return *m_ownRender;
}

// ---- geometry

void CEEDPP_Layout::LayoutChildren() {
    // Example: at height 420 the list is 408 high, and the frame starts at x 6 + 160 + 6 = 172 and
    // is 640 - 172 - 6 = 462 wide. Sizes never drop below 1.
    const int h = std::max(height() - 2 * kMargin, 1);
    m_pSectionList->setGeometry(kMargin, kMargin, kListWidth, h);
    const int frameLeft = kMargin + kListWidth + kMargin;
    if (QWidget* frame = control(kLayoutSectionFrame)) {
        frame->setGeometry(frameLeft, kMargin, std::max(width() - frameLeft - kMargin, 1), h);
        // Lowered so the controls laid over the section area stay above the frame.
        frame->lower();
    }
}

void CEEDPP_Layout::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutChildren();
    if (!m_bInitialized) return;
    // The section area follows the frame when the dialog sizes the page.
    const QRect frame = control(kLayoutSectionFrame)->geometry();
    // The inset is 10 at each side, 15 at the top and 2 at the bottom. A frame at (172, 6) sized
    // 462 by 408 gives an area at (182, 21) sized 442 by 391.
    const QRect area = frame.adjusted(10, 15, -10, -2);
    // An unchanged area skips the redraw and repositioning.
    if (area == m_rcSection) return;
    m_rcSection = m_rcSectionSaved = area;
    ShowSection();
}

QRect CEEDPP_Layout::renderArea() const {
    QRect area = m_rcSectionSaved;
    // QRect's bottom is inclusive, so +1 gives the first row below the combo: a combo ending at y
    // 140 puts the preview top at 161.
    area.setTop(m_pSizeStep->geometry().bottom() + 1 + kPreviewGap);
    return area;
}

void CEEDPP_Layout::PlaceFontControls() {
    const int left = m_rcSection.left() + 10;
    int top = m_rcSection.top() + 8;
    // The combo is 260 wide, narrowed to fit the area but never below 60. An area 442 wide leaves
    // 262, so 260; one 200 wide leaves 20, so 60.
    const int comboWidth = std::max(std::min(kFontComboWidth, m_rcSection.width() - kFontCaptionWidth - 30), 60);
    for (const auto& row : kFontControls) {
        // Captions sit 3 below the row top and are 22 high; combos are 26 high, and rows are 30
        // apart.
        control(row[0])->setGeometry(left, top + 3, kFontCaptionWidth, kFontRowHeight - 8);
        control(row[1])->setGeometry(left + kFontCaptionWidth + 10, top, comboWidth, kFontRowHeight - 4);
        top += kFontRowHeight;
    }
}

// ---- initialisation

bool CEEDPP_Layout::OnInitDialog() {
    // Pairs of control id and entry number. Entry 9 is left out because FillFontLists uses it for
    // the default font.
    static constexpr int kTexts[][2] = {{0, 1},     {1225, 2},  {1227, 3},  {1226, 4},  {1180, 5},
                                        {1181, 6},  {1182, 7},  {1184, 8},  {1274, 10}, {1187, 11},
                                        {1420, 12}, {1194, 13}, {1195, 14}, {1196, 15}, {-1, -1}};
    SetDialogLangTexts(langTable(), kTextGroup, this, kTexts);
    // Pictures must be loaded before ShowSection lays controls over them.
    LoadSectionPictures();
    // The same inset resizeEvent uses, so both agree on the area.
    m_rcSection = control(kLayoutSectionFrame)->geometry().adjusted(10, 15, -10, -2);
    m_rcSectionSaved = m_rcSection;
    // Set before ShowSection so that later resizes recompute the area.
    m_bInitialized = true;
    ShowSection();
    return true;
}

void CEEDPP_Layout::LoadSectionPictures() {
    const QString folder = m_pOwner->context().programFolder;
    for (int n = 0; n < kSectionCount; ++n) {
        LayoutSection& section = m_sections[size_t(n)];
        section.picture.reset();
        // The font section never has a picture.
        if (n == kFontSection) continue;
        // The point size is chosen for the section area when it is drawn.
        auto picture = std::make_unique<CKwEMF_GPL>(1);
        // Section n reads GenDef/ES/ES<n>.apx; section 2, for example, reads ES2.apx. On failure
        // the picture stays null, and the section shows a blank area with no controls.
        if (picture->LoadFile(folder + QStringLiteral("GenDef/ES/ES%1.apx").arg(n)))
            section.picture = std::move(picture);
    }
}

void CEEDPP_Layout::FillFontLists() {
    LangTable& table = langTable();
    const QString defaultEntry = LoadLangString(table, kTextGroup, kDefaultFontItem);
    // Installed font families, listed after the default entry, so family i sits at combo index i +
    // 1.
    const QStringList families = QFontDatabase::families();
    for (QComboBox* combo : {m_pMainFont, m_pSecondFont, m_pTextFont}) {
        // Blocked so that refilling fires no activated or row-change handlers.
        const QSignalBlocker block(combo);
        combo->clear();
        combo->addItem(defaultEntry);
        combo->addItems(families);
    }
    {
        const QSignalBlocker block(m_pSizeStep);
        m_pSizeStep->clear();
        for (const char* step : kLayoutSizeSteps) m_pSizeStep->addItem(QString::fromLatin1(step));
    }
    {
        const QSignalBlocker block(m_pSectionList);
        m_pSectionList->clear();
        // Twenty-six trailing spaces widen each row; the list cuts them instead of eliding.
        const QString padding(26, QLatin1Char(' '));
        // Entries are loaded from kSectionCount + 1 down to 2. Row index is used directly as the
        // section index in OnSectionChange, so row r shows entry kSectionCount + 1 - r.
        for (int item = kSectionCount + 1; item >= 2; --item)
            m_pSectionList->addItem(LoadLangString(table, kCaptionGroup, item) + padding);
        // All rows get the first row's height plus 2 pixels.
        const int rowHeight = m_pSectionList->count() > 0 ? m_pSectionList->sizeHintForRow(0) + 2 : 0;
        for (int row = 0; row < m_pSectionList->count(); ++row)
            m_pSectionList->item(row)->setSizeHint(QSize(0, rowHeight));
        // The remembered section is restored while signals are blocked, so OnSectionChange does
        // not run here.
        m_pSectionList->setCurrentRow(m_nSection);
    }
    // Runs after the combos are filled so that selectText can find the stored names.
    Exchange(0);
}

// ---- sections

void CEEDPP_Layout::DrawSectionPicture() {
    const QSize size = m_rcSection.size();
    // An empty area leaves a null image, which paintEvent and DrawPreview both skip.
    if (size.isEmpty()) {
        m_sectionImage = QImage();
        return;
    }
    // A new image is allocated only when the area's size changes.
    if (m_sectionImage.size() != size) m_sectionImage = QImage(size, QImage::Format_ARGB32_Premultiplied);
    m_sectionImage.fill(Qt::white);
    CKwEMF_GPL* picture =
        m_nSection >= 0 && m_nSection < kSectionCount ? m_sections[size_t(m_nSection)].picture.get() : nullptr;
    if (!picture) return;
    const gp::RectF rect{0, 0, float(size.width()), float(size.height())};
    // The point size is refitted to the area on every draw. DrawAndLayout also lays out the fields
    // whose rectangles ShowSection reads, so drawing must come before placement.
    picture->SetPointSize(picture->PointSizeToFit(rect));
    gp::PainterGraphics g(&m_sectionImage);
    g.SetSmoothingMode(gp::SmoothingModeAntiAlias);
    g.SetTextRenderingHint(gp::TextRenderingHintAntiAlias);
    picture->DrawAndLayout(g, rect);  // holds the application's drawing lock
}

void CEEDPP_Layout::ParkAllControls() {
    for (int id : LayoutPictureControls()) {
        QWidget* w = control(id);
        w->setGeometry(kParked, kParked, 100, 100);
        // Hiding also removes the control from keyboard focus order.
        w->hide();  // nor can the keyboard reach it
    }
}

void CEEDPP_Layout::ShowFontControls(bool show) {
    // Shows or hides every control listed for the font section.
    for (int id : kLayoutSections[kFontSection]) control(id)->setVisible(show);
}

void CEEDPP_Layout::ShowSection() {
    // The remembered section may come from anywhere.
    m_nSection = std::clamp(m_nSection, 0, kSectionCount - 1);
    // Drawn before the controls are placed so that the fields are laid out first.
    DrawSectionPicture();
    ParkAllControls();
    if (m_nSection == kFontSection) {
        PlaceFontControls();
        ShowFontControls(true);
        // Loads the font names and draws the preview in one step.
        ExchangeFonts(0, true);
    } else {
        ShowFontControls(false);
        const LayoutSection& section = m_sections[size_t(m_nSection)];
        const CKwEMF_GPL* picture = section.picture.get();
        if (picture && picture->IsLaidOut()) {
            // Extra fields or extra controls beyond the smaller count are ignored.
            const int n = std::min(picture->FieldCount(), section.count);
            for (int i = 0; i < n; ++i) {
                const gp::RectF& r = picture->fields[size_t(i)].laidOut;
                // Each field is inset 3 pixels left and right and 2 top and bottom. A field at
                // (20.4, 10.6) sized 50 by 18 becomes a box at area offset (23, 13) sized 44 by
                // 14.
                const QRect box(m_rcSection.left() + qRound(r.x) + 3, m_rcSection.top() + qRound(r.y) + 2,
                                qRound(r.width) - 6, qRound(r.height) - 4);
                QWidget* w = control(section.ids[size_t(i)]);
                w->setGeometry(FitCaption(w, box, m_rcSection));
                w->show();
            }
        }
    }
    update();
}

void CEEDPP_Layout::OnSectionChange() {
    m_nSection = m_pSectionList->currentRow();
    // The flag makes the first ExchangeFonts after selecting the font section refresh its
    // controls.
    m_bFontSectionJustSelected = m_nSection == kFontSection;
    ShowSection();
}

void CEEDPP_Layout::RefreshSectionControls() {
    if (m_nSection < 0 || m_nSection >= kSectionCount) return;
    for (int id : m_sections[size_t(m_nSection)].ids) {
        QWidget* w = control(id);
        // A hidden (parked) control is skipped; visible ones are hidden and shown again to force
        // them to redraw.
        if (!w->isVisibleTo(this)) continue;  // parked
        w->hide();
        w->show();
    }
}

// ---- values

void CEEDPP_Layout::Exchange(int store) {
    ExchangeFonts(store, false);
    SyncOfficeOptions(store);
    EqLayoutSettings& record = m_pOwner->workingLayout();
    if (store) {
        LayoutControlStates states;
        for (int id : LayoutPictureControls()) {
            // Edits store their text by id. Only checked buttons enter the ticked set, so an
            // unchecked one is known by its absence.
            if (auto* edit = qobject_cast<QLineEdit*>(control(id))) states.edits[id] = edit->text();
            else if (auto* button = qobject_cast<QAbstractButton*>(control(id)); button && button->isChecked())
                states.ticked.insert(id);
        }
        // The size step goes into the states as well as into the option that ExchangeFonts sets.
        states.sizeStep = m_pSizeStep->currentIndex();
        StoreLayoutControls(states, record);
        return;
    }
    const LayoutControlStates states = LoadLayoutControls(record);
    for (int id : LayoutPictureControls()) {
        if (auto* edit = qobject_cast<QLineEdit*>(control(id))) edit->setText(states.edit(id));
        else if (auto* button = qobject_cast<QAbstractButton*>(control(id)); button && !isOfficeCheck(id))
            button->setChecked(states.isTicked(id));
    }
    m_pSizeStep->setCurrentIndex(states.sizeStep);
}

void CEEDPP_Layout::ExchangeFonts(int store, bool preview) {
    EqLayoutSettings& record = m_pOwner->workingLayout();
    if (store) {
        StoreLayoutFonts(choiceOf(m_pMainFont), choiceOf(m_pSecondFont), choiceOf(m_pTextFont), record);
        // With no selection the index is -1, and the record keeps its size mode.
        const int step = m_pSizeStep->currentIndex();
        if (step >= 0 && step < int(kLayoutSizeSteps.size()))
            record.options[EqLayoutSettings::OptFontSizeMode] = uint8_t(step);
    } else {
        const LayoutFontNames names = LayoutFontNamesOf(record);
        selectText(m_pMainFont, names.main, names.mainDefault);
        // The second font counts as default when its name is empty; main and text carry their own
        // default flags.
        selectText(m_pSecondFont, names.second, names.second.isEmpty());
        selectText(m_pTextFont, names.text, names.textDefault);
    }
    // The flag is consumed once, refreshing the font section's controls after it is selected.
    if (m_bFontSectionJustSelected) {
        RefreshSectionControls();
        m_bFontSectionJustSelected = false;
    }
    if (preview) DrawPreview();
}

// The working record changes on every choice, before the dialog applies, so the preview follows at
// once.
void CEEDPP_Layout::OnFontChange() { ExchangeFonts(1, true); }

void CEEDPP_Layout::SyncOfficeOptions(int store) {
    auto* noSpace = qobject_cast<QCheckBox*>(control(kLayoutNoSpaceAfterInlineCheck));
    auto* halfHeight = qobject_cast<QCheckBox*>(control(kLayoutHalfHeightBaselineCheck));
    auto* docSize = qobject_cast<QCheckBox*>(control(kLayoutDocFontSizeCheck));
    AppContext& app = m_pOwner->context().app;
    if (store) {
        OfficeOptions options;
        options.noSpaceAfterInline = noSpace->isChecked();
        options.halfHeightBaseline = halfHeight->isChecked();
        options.docFontSize = docSize->isChecked();
        StoreOfficeOptions(app, options);
        // The advanced page reloads its own copy so both pages show the same options.
        if (CEEDPP_Advanced* advanced = m_pOwner->advancedPage()) advanced->SyncOfficeOptions(0);
        return;
    }
    const OfficeOptions options = ReadOfficeOptions(app);
    noSpace->setChecked(options.noSpaceAfterInline);
    halfHeight->setChecked(options.halfHeightBaseline);
    docSize->setChecked(options.docFontSize);
}

void CEEDPP_Layout::OnRadio(int id) {
    // Integral-style radios are handled by CheckAlignRadio; any other radio checks itself and
    // unchecks its group peers, since auto-exclusivity is off.
    if (IsIntegralStyleRadio(id)) {
        CheckAlignRadio(id);
        return;
    }
    for (int other : LayoutRadioGroup(id))
        if (auto* radio = qobject_cast<QAbstractButton*>(control(other))) radio->setChecked(other == id);
}

void CEEDPP_Layout::CheckAlignRadio(int id) {
    // Ignores any radio that is not an integral-style radio; otherwise it checks that radio and
    // unchecks the rest of its group.
    if (!IsIntegralStyleRadio(id)) return;
    for (int other : LayoutRadioGroup(id))
        if (auto* radio = qobject_cast<QAbstractButton*>(control(other))) radio->setChecked(other == id);
}

// ---- preview

void CEEDPP_Layout::RenderPreview() {
    const QRect area = renderArea();
    // The extent is reset first so that an empty area leaves 0 and DrawPreview skips drawing.
    m_fPreviewWidth = m_fPreviewHeight = 0;
    if (area.width() <= 0 || area.height() <= 0) return;
    // The cached bitmap is sized to the render area.
    QImage* bitmap = GetCachedCompatibleBitmap(m_previewBitmap, area.width(), area.height());
    bitmap->fill(Qt::white);
    gp::PainterGraphics g(bitmap);
    const PreviewExtent extent =
        DrawPreviewEquation(renderContext(), g, *m_pPreview, m_pOwner->workingLayout(), logicalDpiY());
    m_fPreviewWidth = extent.width;
    m_fPreviewHeight = extent.height;
}

void CEEDPP_Layout::DrawPreview() {
    // Draws only for the font section, with a preview loaded and a non-empty section image.
    if (!m_pPreview || m_nSection != kFontSection || m_sectionImage.isNull()) return;
    RenderPreview();
    // The whole section image is cleared; the font section has no picture to keep.
    m_sectionImage.fill(Qt::white);
    QPainter p(&m_sectionImage);
    const QImage* bitmap = m_previewBitmap.bitmap.get();
    const QRect render = renderArea();
    if (bitmap && m_fPreviewWidth > 0 && m_fPreviewHeight > 0 && render.height() > 0) {
        // The extent is rounded up and capped by the bitmap: a width of 120.3 draws 121 columns
        // unless the bitmap is narrower.
        const int w = int(std::min(std::ceil(m_fPreviewWidth), float(bitmap->width())));
        const int h = int(std::min(std::ceil(m_fPreviewHeight), float(bitmap->height())));
        // Centred in the section area, but never over the font controls.
        int x = (m_rcSection.width() - w) / 2;
        int y = (m_rcSection.height() - h) / 2;
        y = std::max(y, render.top() - m_rcSection.top());
        p.drawImage(QPoint(x, y), *bitmap, QRect(0, 0, w, h));
    }
    p.setPen(QColor::fromRgb(kAreaFrame));
    p.setBrush(Qt::NoBrush);
    // A 1-pixel grey border along the image's edges.
    p.drawRect(0, 0, m_rcSection.width() - 1, m_rcSection.height() - 1);
    update();
}

void CEEDPP_Layout::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // The image is null when the section area is empty.
    if (m_sectionImage.isNull()) return;
    QPainter p(this);
    // The image is drawn at the section area's top-left corner.
    p.drawImage(m_rcSection.topLeft(), m_sectionImage);
}

}  // namespace toliva
