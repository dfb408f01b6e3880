/*
 * Builds the equation settings dialog, scaled to the interface metric, and runs its six pages one
 * at a time beside a page list it paints and hit-tests itself. OnCreate makes the pages and copies
 * the target's style record into m_layout. OnInitDialog, which calls OnCreate first, sets texts
 * and the starting page and records the list's edges. ApplyPages moves page values into m_layout
 * and then into the equation; ReloadPages pushes m_layout back into the pages. m_initialized gates
 * painting and the move timer, and m_bRestricted limits both the reachable pages and the buttons.
 */
#include "shell/dialogs/CEESettingDlg.h"

#include "shell/pages/CEEDPP_Advanced.h"
#include "shell/pages/CEEDPP_AutoCal.h"
#include "shell/pages/CEEDPP_Colors.h"
#include "shell/pages/CEEDPP_Editor.h"
#include "shell/pages/CEEDPP_Layout.h"
#include "shell/pages/CEEDPP_SCTeX.h"
#include "shell/settings/AppSettings.h"
#include "shell/settings/EquationSettingsValues.h"
#include "shell/settings/EquationThemes.h"

#include "model/layout/EqFonts.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqNotes.h"
#include "platform/AppContext.h"
#include "platform/MessageSink.h"
#include "sheet/CKwEESheet.h"
#include "uikit/CKwMenu.h"
#include "uikit/KitDialogs.h"
#include "uikit/LangTable.h"

#include <QCheckBox>
#include <QCursor>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QWheelEvent>

#include <algorithm>

namespace toliva {
namespace {

const QString kLangFile = QStringLiteral("LANG_04.xml");
const QString kThemeFilter = QStringLiteral("Toliva Themes (*.thm)|*.thm|All Files (*.*)|*.*||");
const QColor kListLine(180, 180, 180);
const QColor kListHalo(230, 230, 230);
// Fill of the rows that are not the current page; the current row is filled white.
const QColor kListRow(235, 235, 235);
// Moves closer together than this belong to one drag of the window.
constexpr int kMoveEndMs = 250;

// Stores the control id under kCtrlIdProperty, the id that control(id) passes to DialogControl and
// that SetDialogLangTexts is given.
template <typename W>
W* withId(W* widget, int id) {
    widget->setProperty(kCtrlIdProperty, id);
    return widget;
}

// A frame of one-pixel lines: light above and left, dark below and right, on
// the edges of r (right and bottom exclusive).
void draw3dRect(QPainter& painter, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    // rr and b are the last pixel column and row inside r; for r = (10, 20, 5x4), rr = 14 and b =
    // 23. The light lines stop one short, so both far corners take the dark colour.
    const int l = r.left(), t = r.top(), rr = l + r.width() - 1, b = t + r.height() - 1;
    painter.setPen(topLeft);
    painter.drawLine(l, t, rr - 1, t);
    painter.drawLine(l, t, l, b - 1);
    painter.setPen(bottomRight);
    painter.drawLine(rr, t, rr, b);
    painter.drawLine(l, b, rr, b);
}

}  // namespace

CEESettingDlg::CEESettingDlg(EquationSettingsContext& context, QWidget* parent) : QDialog(parent), m_context(context) {
    SetDefaultLayoutSettings(m_layout);
    setFont(CreateMenuFont());
    setWindowTitle(QStringLiteral("Equation Settings"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    // Laid out for the interface size: 900 x 620 at the normal size.
    const int metric = m_context.settings.uiMetric;
    // Metric 15 is the normal size; metric 18 gives f = 1.2, so 900 becomes 1080 and px(96) =
    // int(115.7) = 115. A metric of zero or below keeps the unscaled layout.
    const double f = metric > 0 ? metric / 15.0 : 1.0;
    const auto px = [f](int v) { return int(v * f + 0.5); };
    const auto place = [&](QWidget* w, int x, int y, int width, int height) {
        w->setGeometry(px(x), px(y), px(width), px(height));
    };

    auto* frame = withId(new QFrame(this), kPageFrame);
    frame->setFrameShape(QFrame::NoFrame);
    place(frame, 170, 12, 718, 548);
    // The frame goes to the bottom of the stacking order so that the pages placed over it later
    // stay above it.
    frame->lower();

    const auto button = [&](int id, const QString& text, int x) {
        auto* b = withId(new QPushButton(text, this), id);
        place(b, x, 574, 96, 30);
        return b;
    };
    QPushButton* help = button(kHelp, QStringLiteral("Help"), 12);
    QPushButton* theme = button(kTheme, QStringLiteral("Themes"), 114);
    QPushButton* ok = button(kOk, QStringLiteral("OK"), 582);
    QPushButton* cancel = button(kCancel, QStringLiteral("Cancel"), 687);
    QPushButton* apply = button(kApply, QStringLiteral("Apply"), 792);
    ok->setDefault(true);
    auto* defaults =
        withId(new QCheckBox(QStringLiteral("Also save as the default for new equations"), this), kWriteDefaults);
    place(defaults, 222, 574, 350, 30);
    // A fixed size makes the dialog non-resizable, so only moves reach moveEvent's timer.
    setFixedSize(px(900), px(620));

    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(apply, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(help, &QPushButton::clicked, this, [this] { OnHelp(); });
    connect(theme, &QPushButton::clicked, this, [this] { OnThemeMenu(QCursor::pos()); });

    // Single-shot and restarted on every move, so OnExitSizeMove runs once, 250 ms after the last
    // move of a drag.
    m_moveEnd.setSingleShot(true);
    m_moveEnd.setInterval(kMoveEndMs);
    connect(&m_moveEnd, &QTimer::timeout, this, [this] { OnExitSizeMove(); });
}

CEESettingDlg::~CEESettingDlg() = default;

QWidget* CEESettingDlg::control(int id) const { return DialogControl(const_cast<CEESettingDlg*>(this), id); }

// ---- creation and initialisation

void CEESettingDlg::OnCreate() {
    // OnInitDialog calls this again, so the pages are made only once.
    if (m_created) return;
    m_created = true;
    // Without a target equation the working record keeps the defaults set in the constructor.
    if (m_pTarget && m_pTarget->equation()) m_layout.CopyFrom(m_pTarget->equation()->settings);

    m_pLayout = new CEEDPP_Layout(this);
    m_pColors = new CEEDPP_Colors(this);
    m_pEditor = new CEEDPP_Editor(this);
    m_pSCTeX = new CEEDPP_SCTeX(this);
    m_pAutoCal = new CEEDPP_AutoCal(this);
    m_pAdvanced = new CEEDPP_Advanced(this);
    // The order matches PageIndex, so m_pages[i] and m_captions[i] belong to page i.
    m_pages = {m_pLayout, m_pColors, m_pEditor, m_pSCTeX, m_pAutoCal, m_pAdvanced};
    m_pLayout->setProperty(kCtrlIdProperty, 130);

    // Each page starts at the frame's place and initialises itself there.
    const QRect frame = control(kPageFrame)->geometry();
    // Pages sit one pixel left of the frame; ApplyPages and OnInitDialog use the same rectangle.
    const QRect pageRect = frame.translated(-1, 0);
    for (QWidget* page : m_pages) {
        page->setGeometry(pageRect);
        page->hide();
    }
    m_pLayout->OnInitDialog();
    m_pColors->OnInitDialog();
    m_pEditor->OnInitDialog();
    m_pSCTeX->OnInitDialog();
    m_pAutoCal->OnInitDialog();
    m_pAdvanced->OnInitDialog();
}

bool CEESettingDlg::OnInitDialog() {
    OnCreate();
    if (m_initialized) return true;
    m_initialized = true;

    // The geometry is set again after the pages' own initialisation, and captions are read from
    // their window titles for the page list.
    const QRect frame = control(kPageFrame)->geometry();
    const QRect pageRect = frame.translated(-1, 0);
    for (size_t i = 0; i < m_pages.size(); ++i) {
        m_pages[i]->setGeometry(pageRect);
        m_captions[i] = m_pages[i]->windowTitle();
    }

    LangTable table(m_context.app.languageCode(), kLangFile);
    SetDialogLangTexts(table, QStringLiteral("gCS_1"), this,
                       {{0, 1}, {kOk, 2}, {kCancel, 3}, {kApply, 4}, {kHelp, 5}, {kTheme, 6}, {kWriteDefaults, 7}});

    // The check box shows the stored choice, which OnOK writes back.
    qobject_cast<QCheckBox*>(control(kWriteDefaults))->setChecked(ReadWriteDefaultsOnOK());

    // Restricted mode hides Apply and always opens the layout page at its font section, ignoring
    // stored indexes.
    if (m_bRestricted) {
        control(kApply)->hide();
        m_nPage = PageLayout;
        m_pLayout->m_nSection = CEEDPP_Layout::kFontSection;
    } else {
        if (m_pTarget) m_pLayout->m_nSection = ReadLayoutSectionIndex();
        // A stored index out of range, for example 9, is clamped to the last page, 5.
        m_nPage = std::clamp(ReadSettingsPageIndex(), 0, kPageCount - 1);
    }

    m_pLayout->ShowSection();
    m_pLayout->FillFontLists();
    // The list runs from one pixel right of Help's left edge to the frame's left edge (the
    // separator), and one pixel beyond the frame above and below.
    m_listLeft = control(kHelp)->geometry().left() + 1;
    m_listTop = frame.top() - 1;
    m_listBottom = frame.top() + frame.height() + 1;
    m_separatorX = frame.left();
    m_listRight = frame.left() + frame.width();
    ShowPage(m_nPage);
    update();
    return true;
}

int CEESettingDlg::DoModal() {
    OnInitDialog();
    // runModal replaces the event loop when set; otherwise exec's result maps to IDOK or IDCANCEL.
    if (runModal) return runModal(*this);
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// ---- pages

void CEESettingDlg::ShowPage(int index) {
    // In restricted mode lastPage is 1, so ShowPage(4) shows page 1.
    m_nPage = std::clamp(index, 0, lastPage());
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i]) m_pages[i]->setVisible(int(i) == m_nPage);
    if (m_nPage == PageAdvanced && m_pAdvanced) m_pAdvanced->SyncOfficeOptions(0);
    if (m_nPage == PageLayout && m_pLayout) m_pLayout->SyncOfficeOptions(0);
    update();
}

void CEESettingDlg::ApplyPages() {
    // Without a target equation, or before OnCreate, nothing is stored.
    EqModel* eq = m_pTarget ? m_pTarget->equation() : nullptr;
    if (!eq || !m_created) return;
    // Exchange(1) reads the layout page into m_layout; ReloadPages uses Exchange(0) for the other
    // direction. The colour checks land in ints[0] and ints[5], the same slots ReloadPages reads.
    m_pLayout->Exchange(1);
    m_pEditor->Store();
    m_pAutoCal->Store();
    m_pSCTeX->Store();
    m_pColors->ReadChecks();
    m_layout.ints[0] = m_pColors->m_nCheck1212;
    m_layout.ints[5] = m_pColors->m_nCheck1214;
    m_pAdvanced->Apply();
    // Copied only after every page has stored into m_layout, then the equation's fonts are rebuilt
    // from the new record.
    eq->settings.CopyFrom(m_layout);
    SetupEquationFonts(eq);

    SheetHost& host = m_pTarget->host();
    host.MarkSymbolGroupsChanged();
    host.RedrawLibrarySheets();
    host.ApplyPanelColours();
    host.UpdateToolbarStates();
}

void CEESettingDlg::ReloadPages() {
    if (!m_created) return;
    // Reverse of ApplyPages: the pages take their values from m_layout, after a theme reset or
    // load.
    m_pLayout->Exchange(0);
    m_pColors->m_nCheck1212 = m_layout.ints[0];
    m_pColors->m_nCheck1214 = m_layout.ints[5];
    m_pColors->PushChecks();
    m_pColors->update();
    m_pEditor->Load();
    m_pAutoCal->Load();
    m_pSCTeX->Load();
}

// ---- buttons

void CEESettingDlg::OnOK() {
    // OK applies the pages even in restricted mode; the defaults file is written only with a
    // target equation and a user folder.
    ApplyPages();
    const bool writeDefaults = qobject_cast<QCheckBox*>(control(kWriteDefaults))->isChecked();
    StoreWriteDefaultsOnOK(writeDefaults);
    EqModel* eq = m_pTarget ? m_pTarget->equation() : nullptr;
    if (writeDefaults && eq && !m_context.app.userFolder.isEmpty()) {
        const QString path = UserDefaultsPath(m_context.app.userFolder);
        if (!WriteThemeFile(path, eq->settings)) cannotWrite(path);
    }
    // Page and section are remembered only outside restricted mode, where they were chosen by the
    // user.
    if (!m_bRestricted) {
        StoreSettingsPageIndex(m_nPage);
        StoreLayoutSectionIndex(m_pLayout ? m_pLayout->m_nSection : 0);
    }
    done(QDialog::Accepted);
}

void CEESettingDlg::OnApply() {
    if (m_bRestricted) return;
    ApplyPages();
    EqModel* eq = m_pTarget ? m_pTarget->equation() : nullptr;
    if (!eq) return;
    // Line caches are dropped and needsLayout set so the next refresh lays the equation out again;
    // the sheet is redrawn only when visible.
    InvalidateAllLineCaches(eq);
    eq->needsLayout = 1;
    if (m_pTarget->isVisible()) {
        m_pTarget->Refresh(0);
        m_pTarget->ComposeSelection();
        m_pTarget->update();
    }
    // Only an embedded host is marked modified.
    if (m_pTarget->host().IsEmbedded()) m_pTarget->host().SetModifiedFlag();
}

void CEESettingDlg::OnHelp() {
    if (m_pTarget) m_pTarget->OpenHelpDocument(QStringLiteral("Help.pdf"));
}

// ---- themes

void CEESettingDlg::OnThemeMenu(QPoint screenPoint) {
    if (!m_pTarget || !m_pTarget->equation()) return;
    LangTable table(m_context.app.languageCode(), kLangFile);
    const QString group = QStringLiteral("gCS_2");
    CKwMenu menu(this);
    menu.AppendItem(MF_OWNERDRAW, ThemeReset, table, group, 1, QStringLiteral("menu\\ThemeReset"));
    menu.AppendItem(MF_SEPARATOR, 0, QString());
    menu.AppendItem(MF_OWNERDRAW, ThemeSaveAs, table, group, 2, QStringLiteral("menu\\ThemeSave"));
    menu.AppendItem(MF_OWNERDRAW, ThemeOpen, table, group, 3, QStringLiteral("menu\\ThemeOpen"));
    menu.AppendItem(MF_SEPARATOR, 0, QString());
    menu.AppendItem(MF_OWNERDRAW, ThemeSaveMine, table, group, 4, QStringLiteral("menu\\MyThemeSave"));
    menu.AppendItem(MF_OWNERDRAW, ThemeLoadMine, table, group, 5, QStringLiteral("menu\\MyThemeLoad"));
    // trackMenu replaces the menu's own loop when set; 0 (nothing chosen) falls to the default
    // case of OnThemeItem.
    const unsigned chosen =
        m_context.trackMenu ? m_context.trackMenu(menu, screenPoint) : menu.TrackPopupMenu(screenPoint);
    OnThemeItem(int(chosen));
}

void CEESettingDlg::OnThemeItem(int item) {
    if (!m_pTarget || !m_pTarget->equation()) return;
    const QString& folder = m_context.app.userFolder;
    QString path;
    switch (item) {
    case ThemeReset:
        // Resets only the working record and the pages; the equation changes on OK or Apply.
        SetDefaultLayoutSettings(m_layout);
        ReloadPages();
        return;
    case ThemeSaveAs:
        // The path is filled in by the file dialog only when it returns true.
        if (RunThemeFileDialog(true, path)) SaveTheme(path);
        return;
    case ThemeOpen:
        if (RunThemeFileDialog(false, path)) LoadTheme(path);
        return;
    case ThemeSaveMine:
        // The "mine" items need a user folder; without one they do nothing.
        if (!folder.isEmpty()) SaveTheme(MyThemePath(folder));
        return;
    case ThemeLoadMine:
        if (!folder.isEmpty()) LoadTheme(MyThemePath(folder));
        return;
    default: return;
    }
}

bool CEESettingDlg::RunThemeFileDialog(bool save, QString& path) {
    return PickFileWithLastFolder(kThemeFilter, this, path, QString::fromLatin1(kLastFolderKey), save,
                                  QStringLiteral("*.thm"), kSiteThemeFiles,
                                  save ? QStringLiteral("New Theme.thm") : QString());
}

void CEESettingDlg::LoadTheme(const QString& path) {
    EqNotes notes;
    // Pages are reloaded only when the file was read, but the notes are shown either way.
    if (ReadThemeFile(path, m_layout, notes)) ReloadPages();
    showNotes(notes);
}

void CEESettingDlg::SaveTheme(const QString& path) {
    // Applying first saves edits not yet applied, and also copies them into the target equation,
    // as ApplyPages always does.
    ApplyPages();
    if (!WriteThemeFile(path, m_layout)) cannotWrite(path);
}

void CEESettingDlg::showNotes(const EqNotes& notes) {
    for (const EqNote& note : notes.items)
        showMessage(NoteText(note), NoteTextSource(note.kind).warning ? MB_OK | MB_ICONWARNING : MB_OK);
}

void CEESettingDlg::cannotWrite(const QString& path) {
    LangTable table(m_context.app.languageCode(), QStringLiteral("LANG_03.xml"));
    // The message is the language text for gMSG_2 followed directly by the path.
    showMessage(LoadLangString(table, QStringLiteral("gMSG_2"), 2) + path, MB_OK | MB_ICONWARNING);
}

// ---- the page list

QRect CEESettingDlg::pageListRect() const {
    return QRect(m_listLeft, m_listTop, m_separatorX - m_listLeft, m_listBottom - m_listTop);
}

// For a list 570 pixels tall the rows are 570 / 19 = 30 pixels high.
int CEESettingDlg::pageListRowHeight() const { return PageListRowHeight(m_listTop, m_listBottom); }

QRect CEESettingDlg::pageListRow(int i) const {
    const int h = pageListRowHeight();
    // Rows start one pixel below the top; with top 11 and h 30, row 2 spans y 72 to 99 (h - 2 = 28
    // rows of pixels).
    const int top = m_listTop + 1 + i * h;
    return QRect(m_listLeft + 1, top, m_separatorX - (m_listLeft + 1), h - 2);
}

bool CEESettingDlg::OnPageListClick(QPoint point) {
    setFocus();
    // In restricted mode only the first two rows respond to clicks.
    const int rows = m_bRestricted ? 2 : kPageCount;
    for (int i = 0; i < rows; ++i) {
        if (!pageListRow(i).contains(point)) continue;
        // Clicking the current page returns false so QDialog still gets the press.
        if (i == m_nPage) return false;
        ShowPage(i);
        update();
        return true;
    }
    return false;
}

bool CEESettingDlg::OnMouseWheel(int delta) {
    int next = m_nPage;
    // A negative delta (wheel turned toward the user) goes to the next page, a positive one to the
    // previous; the clamp stops at the ends.
    if (delta < 0) ++next;
    else if (delta > 0) --next;
    next = std::clamp(next, 0, lastPage());
    if (next == m_nPage) return false;
    ShowPage(next);
    update();
    return true;
}

void CEESettingDlg::OnExitSizeMove() {
    // After a drag ends, the layout page refreshes its section controls.
    if (m_pLayout) m_pLayout->RefreshSectionControls();
}

void CEESettingDlg::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // Before OnInitDialog the list edges are all zero, so nothing is painted.
    if (!m_initialized) return;
    QPainter painter(this);
    DrawPageList(painter);
}

void CEESettingDlg::DrawPageList(QPainter& painter) {
    // The outer frame reaches m_listRight, the frame's right edge, while rows stop at the
    // separator.
    const QRect outer(m_listLeft, m_listTop, m_listRight - m_listLeft, m_listBottom - m_listTop);
    draw3dRect(painter, outer, kListLine, kListLine);
    // A lighter line one pixel outside the first frame.
    draw3dRect(painter, outer.adjusted(-1, -1, 1, 1), kListHalo, kListHalo);

    const int h = pageListRowHeight();
    // A small downward nudge for the captions: a 570-pixel list gives 7.
    const int offset = (m_listBottom - m_listTop) / 80;
    painter.setFont(m_context.uiFont);
    painter.setBackgroundMode(Qt::TransparentMode);
    for (int i = 0; i < kPageCount; ++i) {
        // Painted rows end two pixels before the separator and are h - 1 high, slightly unlike the
        // hit rectangles of pageListRow.
        const QRect row(m_listLeft + 1, m_listTop + 1 + i * h, m_separatorX - 2 - (m_listLeft + 1), h - 1);
        if (i == m_nPage) {
            painter.fillRect(row, Qt::white);
        } else {
            painter.fillRect(row, kListRow);
            draw3dRect(painter, row, Qt::white, kListRow);
        }
        // Rows past the first two are still painted in restricted mode, but without captions.
        if (m_bRestricted && i >= 2) continue;
        painter.setPen(Qt::black);
        const QRect text(m_listLeft, row.top() + offset - 1, m_separatorX - m_listLeft, h);
        painter.drawText(text, Qt::AlignHCenter | Qt::AlignTop, m_captions[size_t(i)]);
    }
    painter.setPen(kListLine);
    painter.drawLine(m_separatorX - 2, m_listTop, m_separatorX - 2, m_listBottom - 1);
    // One line under each of the six rows, the last at m_listTop + 6h.
    for (int k = 1; k <= kPageCount; ++k)
        painter.drawLine(m_listLeft, m_listTop + k * h, m_separatorX - 2, m_listTop + k * h);
}

void CEESettingDlg::mousePressEvent(QMouseEvent* event) {
    // A handled click is accepted; any other press goes to QDialog.
    if (event->button() == Qt::LeftButton && OnPageListClick(event->position().toPoint())) {
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void CEESettingDlg::wheelEvent(QWheelEvent* event) {
    if (OnMouseWheel(event->angleDelta().y())) {
        event->accept();
        return;
    }
    QDialog::wheelEvent(event);
}

void CEESettingDlg::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    // Moves before initialisation do not start the timer.
    if (m_initialized) m_moveEnd.start();
}

}  // namespace toliva
