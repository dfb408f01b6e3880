/*
 * Keeps the user's own symbols as an ordered list of owned glyph records, shows them in a
 * scrolling grid and hands clicked ones to the sheet. OnCreate reads the per-user file and records
 * a baseline (its bytes and each record's bytes); SaveUserFile, called from the destructor,
 * compares against that baseline and folds in symbols another running copy wrote meanwhile. Each
 * edit path goes through changed(), which also rebuilds the raw pointer mirror the sheet reads,
 * and then RefreshPanel, which resizes the scroll range and repaints. LayoutUserSymbolPanel must
 * run before painting or hit testing, since m_cell, m_columns and m_gridRect come from it.
 * Dialogs, menus and the editor go through replaceable hooks when set.
 */
#include "panels/CDlgUserSymPanel.h"

#include "platform/MessageSink.h"
#include "platform/SafeFile.h"
#include "platform/UserFiles.h"
#include "platform/gdiplus/Graphics.h"
#include "uikit/CKwMenu.h"
#include "uikit/KitDialogs.h"
#include "uikit/LangTable.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace toliva {

namespace {

// Every text lookup in this file reads its groups (gCS_1, gMSG_1, gCM_1) from this one language
// file.
const QString kLangFile = QStringLiteral("LANG_10.xml");

// The two integers of the extract report put into the item's text; the text
// itself is never used as a format, so a stray '%' shows as it stands.
QString withTwoIntegers(const QString& text, int first, int second) {
    QString out;
    int used = 0;
    // Only the first two "%d" pairs are replaced: "%d found, %d added %d" with 5 and 2 gives "5
    // found, 2 added %d"; a '%' before any other character is copied unchanged.
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('%') && i + 1 < text.size() && text[i + 1] == QLatin1Char('d') && used < 2) {
            out += QString::number(used++ == 0 ? first : second);
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

// A non-positive uiScale falls back to 1. Buttons are stored in the order of ids, and the layout
// relies on that order: the first five sit on the left and index 5 (Close) on the right.
CDlgUserSymPanel::CDlgUserSymPanel(UserSymbolSheet* sheet, const QString& userFolder, const QString& programFolder,
                                   const QString& languageCode, float uiScale, QWidget* parent)
    : QDialog(parent),
      m_sheet(sheet),
      m_userFolder(userFolder),
      m_programFolder(programFolder),
      m_languageCode(languageCode),
      m_uiScale(uiScale > 0 ? uiScale : 1.0f) {
    // Modeless, so the sheet stays usable while the panel is open.
    setModal(false);
    m_scrollBar = WithCtrlId(new QScrollBar(Qt::Vertical, this), kScrollBar);
    // The bar's value is taken as an absolute row position.
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this](int v) { ScrollPanel(v, false); });
    const int ids[6] = {kNew, kLoad, kSaveAs, kClear, kExtract, kClose};
    for (int i = 0; i < 6; ++i) {
        m_buttons[i] = WithCtrlId(new QPushButton(this), ids[i]);
        // Without this, a focused button would become the default button that Enter presses.
        m_buttons[i]->setAutoDefault(false);
    }
    connect(m_buttons[0], &QPushButton::clicked, this, [this] { OnNewSymbol(); });
    connect(m_buttons[1], &QPushButton::clicked, this, [this] { OnLoad(); });
    connect(m_buttons[2], &QPushButton::clicked, this, [this] { OnSaveAs(); });
    connect(m_buttons[3], &QPushButton::clicked, this, [this] { OnClear(); });
    connect(m_buttons[4], &QPushButton::clicked, this, [this] { OnExtract(); });
    // Close goes through reject, which only hides the panel.
    connect(m_buttons[5], &QPushButton::clicked, this, [this] { reject(); });
    // Runs after the widgets exist; reads the user file once.
    OnCreate();
}

CDlgUserSymPanel::~CDlgUserSymPanel() {
    // Said before the program ends: the symbols are lost otherwise.
    QString reason;
    // The message shows only when saving failed and TellSaveFailure agrees; the reason text comes
    // from the failed save.
    if (!SaveUserFile(&reason) && TellSaveFailure(userFilePath()))
        showMessage(SaveFailureText(userFilePath(), reason), MB_OK | MB_ICONWARNING);
}

QString CDlgUserSymPanel::userFilePath() const {
    // With no user folder the path is empty: OnCreate finds no file and SaveUserFile returns true
    // without writing.
    if (m_userFolder.isEmpty()) return {};
    return QDir(m_userFolder).filePath(QStringLiteral("KwGLData.gph"));
}

void CDlgUserSymPanel::OnCreate() {
    const QString path = userFilePath();
    // Emptied first, so calling OnCreate again replaces the list rather than adding to it.
    ClearGlyphList(m_symbols);
    m_partialLoad = false;
    m_fileFound = !path.isEmpty() && QFileInfo::exists(path);
    if (m_fileFound) {
        bool partial = false;
        // A file that is there but does not open counts as read in part:
        // what it holds must not be replaced by an empty list.
        if (!ReadGlyphListFile(m_symbols, path, true, &partial)) partial = true;
        m_partialLoad = partial;
        if (partial) reportPartialRead(path);
    }
    m_changed = false;
    m_readFile.clear();
    // The byte snapshot is taken only after a full read; after a partial read it stays empty and
    // SaveUserFile skips the merge check.
    if (m_fileFound && !m_partialLoad) ReadFileCapped(path, kMaxInputFileBytes, &m_readFile, nullptr);
    m_readRecords.clear();
    // The records as read are the merge base and the yardstick for a real change: moving a symbol
    // up and back down sets m_changed, but the records still match, so nothing is written.
    for (const auto& g : m_symbols) m_readRecords.push_back(GlyphRecordBytes(*g));
    syncPointers();
}

namespace {

// One symbol of a version of the list, told apart by its record.
struct SymbolEntry {
    // The record bytes are the key the merge compares entries by.
    QByteArray record;
    // Points at the owning slot in this copy's list or in the other copy's list; base entries
    // carry null.
    std::unique_ptr<GlyphOutline>* glyph;
};

}  // namespace

bool CDlgUserSymPanel::SaveUserFile(QString* reason) {
    const QString path = userFilePath();
    if (path.isEmpty()) return true;
    std::vector<QByteArray> records;
    for (const auto& g : m_symbols) records.push_back(GlyphRecordBytes(*g));
    // Both must hold: an edit was made, and the records now differ from the ones read.
    const bool changed = m_changed && records != m_readRecords;
    // A file read only in part keeps what could not be read, unless the user
    // has changed the list since (then the list is what the user wants);
    // an unchanged list leaves the file as it is (another copy may have
    // written it).
    if (!changed && (m_fileFound || m_partialLoad)) return true;
    // Nothing to save and nothing there: no file is made.
    if (!m_fileFound && m_symbols.empty()) return true;
    // A snapshot that differs from the disk, or a file that appeared after none was found, means
    // another copy wrote it since this list was read.
    QByteArray now;
    if (!m_partialLoad && ReadFileCapped(path, kMaxInputFileBytes, &now, nullptr) &&
        (!m_fileFound || now != m_readFile)) {
        // Another copy wrote the file: its new symbols join this copy's.
        GlyphList theirs;
        bool partial = false;
        // The merge runs only on a full read of their file; otherwise this copy's list is written
        // as it stands.
        if (ReadGlyphListFile(theirs, path, true, &partial) && !partial) {
            std::vector<SymbolEntry> base, ours, other;
            for (const QByteArray& r : m_readRecords) base.push_back({r, nullptr});
            for (size_t i = 0; i < m_symbols.size(); ++i) ours.push_back({records[i], &m_symbols[i]});
            for (auto& g : theirs) other.push_back({GlyphRecordBytes(*g), &g});
            // Three-way merge keyed by record bytes: base is the list as read, ours the current
            // list, other the file now on disk.
            const std::vector<SymbolEntry> merged = MergeByKey<SymbolEntry, QByteArray>(
                base, ours, other, [](const SymbolEntry& e) { return e.record; },
                [](const SymbolEntry& a, const SymbolEntry& b) { return a.record == b.record; });
            GlyphList result;
            // Each merged glyph is moved out of whichever list its entry points into, so the
            // result owns it and the old slots are left empty.
            for (const SymbolEntry& e : merged) result.push_back(std::move(*e.glyph));
            m_symbols = std::move(result);
            // The owning pointers were replaced, so the sheet's raw pointers must be rebuilt.
            syncPointers();
            NoteMergedFile(path);
        }
    }
    // An existing file is backed up first; if that fails, nothing is written and the reason is
    // passed back.
    if (QFileInfo::exists(path) && !KeepBackupCopy(path, reason)) return false;
    // The writer puts the list into a temporary file and renames it over the old one.
    if (!WriteGlyphListFile(m_symbols, path, reason)) return false;
    // After a successful write, the file on disk becomes the new baseline, so a later save writes
    // only changes made after this one.
    m_partialLoad = false;
    m_fileFound = true;
    m_changed = false;
    ReadFileCapped(path, kMaxInputFileBytes, &m_readFile, nullptr);
    m_readRecords.clear();
    for (const auto& g : m_symbols) m_readRecords.push_back(GlyphRecordBytes(*g));
    return true;
}

void CDlgUserSymPanel::reportPartialRead(const QString& path) {
    // This text is fixed and is not taken from the language file.
    showMessage(QStringLiteral("failed to open file : ") + QDir::toNativeSeparators(path), MB_OK | MB_ICONWARNING);
}

// m_pointers holds raw pointers into the unique_ptrs of m_symbols. It must be rebuilt after any
// insert, erase or replacement of the list, or the sheet would read records that moved or were
// destroyed.
void CDlgUserSymPanel::syncPointers() {
    m_pointers.clear();
    for (auto& g : m_symbols) m_pointers.push_back(g.get());
}

// Each edit of the list goes through here, which is what lets SaveUserFile tell an edited list
// from an untouched one.
void CDlgUserSymPanel::changed() {
    m_changed = true;
    syncPointers();
}

void CDlgUserSymPanel::ApplyLanguage(const QString& languageCode) {
    m_languageCode = languageCode;
    LangTable texts(m_languageCode, kLangFile);
    SetDialogLangTexts(texts, QStringLiteral("gCS_1"), this,
                       {{kNew, 2}, {kLoad, 3}, {kSaveAs, 4}, {kClear, 5}, {kExtract, 6}, {kClose, 7}, {-1, -1}});
    RefreshPanel();
}

void CDlgUserSymPanel::OnInitDialog() {
    // Texts go first so the buttons' size hints, which the layout uses, match the chosen language.
    ApplyLanguage(m_languageCode);
    LayoutUserSymbolPanel();
    m_scroll = 0;
    RefreshPanel();
}

// 36 pixels per cell at scale 1; scale 1.5 gives 54; never below 1.
int CDlgUserSymPanel::cellSize() const { return std::max(1, int(m_uiScale * 36)); }

void CDlgUserSymPanel::LayoutUserSymbolPanel() {
    int dpi = logPixelsY;
    QScreen* screen = QGuiApplication::primaryScreen();
    // Order of sources: the logPixelsY field, then the primary screen, then 96.
    if (dpi <= 0) dpi = screen ? int(screen->logicalDotsPerInchY()) : 96;
    // 96 dpi gives 18 columns; 144 gives 27.
    m_columns = std::max(1, ColumnsForDpi(dpi));
    QRect area = workArea;
    if (area.isEmpty() && screen) area = screen->availableGeometry();
    int cell = cellSize();
    const int margin = 7;
    const int buttonHeight = std::max(23, int(23 * m_uiScale));
    const int scrollWidth = m_scrollBar->sizeHint().width();
    // Columns grow with the resolution and cells with the scale, so the
    // window would grow with the square of the resolution: fewer columns
    // (and, failing that, smaller cells) keep it inside the work area.
    if (!area.isEmpty()) {
        // Worked example at 144 dpi and scale 1.5, with a 1280x720 area and a 17-pixel bar: roomX
        // = 1280-14-17-2-16 = 1231. 27 columns of 54 need 1459, so the column count becomes
        // 1230/54 = 22. roomY = 720-21-34-40 = 625, which fits 8 rows (433).
        const int roomX = area.width() - 2 * margin - scrollWidth - 2 - 16;
        const int roomY = area.height() - 3 * margin - buttonHeight - 40;
        if (m_columns * cell + 1 > roomX) m_columns = std::max(1, (roomX - 1) / cell);
        if (kRows * cell + 1 > roomY) cell = std::max(8, (roomY - 1) / kRows);
        // If even the reduced column count is too wide (a single column at least), the cells
        // shrink instead, down to 8 pixels.
        if (m_columns * cell + 1 > roomX) cell = std::max(8, (roomX - 1) / std::max(1, m_columns));
    }
    m_cell = cell;
    // The extra pixel keeps the last grid line inside the rectangle.
    m_gridRect = QRect(margin, margin, m_columns * cell + 1, kRows * cell + 1);
    m_scrollBar->setGeometry(m_gridRect.right() + 3, m_gridRect.top() + 1, scrollWidth, m_gridRect.height() - 2);
    int x = margin;
    const int y = m_gridRect.bottom() + 1 + margin;
    const int width = m_scrollBar->geometry().right() + 1 + margin;
    // The first five buttons run left to right, 4 pixels apart and at least 75 wide; Close is
    // right-aligned below the scroll bar.
    for (int i = 0; i < 5; ++i) {
        const int w = std::max(75, m_buttons[i]->sizeHint().width());
        m_buttons[i]->setGeometry(x, y, w, buttonHeight);
        x += w + 4;
    }
    const int closeWidth = std::max(75, m_buttons[5]->sizeHint().width());
    m_buttons[5]->setGeometry(width - margin - closeWidth, y, closeWidth, buttonHeight);
    // The width is the larger of the grid-plus-bar width and the row of buttons.
    setFixedSize(std::max(width, x + closeWidth + margin), y + buttonHeight + margin);
    placeWindow(area);
}

void CDlgUserSymPanel::placeWindow(const QRect& area) {
    // Bottom 5 pixels above the main window's bottom, centred on the mouse,
    // at least 5 pixels inside the main window's sides, and inside the work area.
    const QWidget* main = parentWidget() ? parentWidget()->window() : nullptr;
    if (!main) return;
    const QRect frame = main->frameGeometry();
    const QSize size = frameGeometry().size().expandedTo(this->size());
    int x = QCursor::pos().x() - size.width() / 2;
    // If the main window is narrower than the panel, the min gives a bound left of frame.left()+5,
    // and the max then pins the panel to frame.left()+5.
    x = std::max(frame.left() + 5, std::min(x, frame.right() + 1 - 5 - size.width()));
    int y = frame.bottom() + 1 - 5 - size.height();
    if (!area.isEmpty()) {
        // The work-area clamp comes last, so it wins over the main-window rules.
        x = std::max(area.left(), std::min(x, area.right() + 1 - size.width()));
        y = std::max(area.top(), std::min(y, area.bottom() + 1 - size.height()));
    }
    move(x, y);
}

void CDlgUserSymPanel::RefreshPanel() {
    LangTable texts(m_languageCode, kLangFile);
    // The title carries the symbol count, as in "<text> / 12".
    setWindowTitle(LoadLangString(texts, QStringLiteral("gCS_1"), 1) + QStringLiteral(" / %1").arg(m_symbols.size()));
    m_rowCount = RowCount(int(m_symbols.size()), m_columns);
    // Without the blocker, setting the range or value would fire valueChanged and re-enter
    // ScrollPanel.
    const QSignalBlocker block(m_scrollBar);
    // The range ends where the last page starts (the bar's own convention).
    m_scrollBar->setRange(0, std::max(0, m_rowCount - kRows));
    m_scrollBar->setPageStep(kRows);
    // Keeps the position valid after deletions shrink the row count.
    m_scroll = std::clamp(m_scroll, 0, std::max(0, m_rowCount - kRows));
    m_scrollBar->setValue(m_scroll);
    update();
}

void CDlgUserSymPanel::ScrollPanel(int position, bool relative) {
    int next = relative ? m_scroll + position : position;
    // With fewer rows than kRows the upper bound is negative, and the max brings it back to 0.
    next = std::max(0, std::min(next, m_rowCount - kRows));
    if (next == m_scroll) return;
    m_scroll = next;
    // The bar is updated silently so it does not echo the value back into this method.
    const QSignalBlocker block(m_scrollBar);
    m_scrollBar->setValue(m_scroll);
    update();
}

int CDlgUserSymPanel::IndexAt(QPoint p) const {
    if (!m_gridRect.contains(p)) return -1;
    // Cell 36 at grid point (80,40) gives column 2 and row 1; with scroll 3 and 18 columns, the
    // index is (3+1)*18+2 = 74. The index can lie past the list's end, and callers check it.
    const int col = (p.x() - m_gridRect.left()) / m_cell;
    const int row = (p.y() - m_gridRect.top()) / m_cell;
    if (col < 0 || col >= m_columns || row < 0 || row >= kRows) return -1;
    return (m_scroll + row) * m_columns + col;
}

void CDlgUserSymPanel::ClickCell(QPoint p) {
    const int index = IndexAt(p);
    if (index < 0 || index >= int(m_symbols.size())) return;  // an empty cell inserts nothing
    // The sheet gets the 0-based index, which it turns into the key code index + 1.
    if (m_sheet) m_sheet->InsertUserSymbol(index);
}

void CDlgUserSymPanel::AddGlyph(const GlyphOutline& glyph) {
    auto copy = std::make_unique<GlyphOutline>();
    // The panel keeps its own copy, independent of the caller's glyph.
    CopyGlyph(*copy, glyph);
    // m_insertAt comes from OpenSymbolEditor; -1 or any index past the end appends.
    if (m_insertAt >= 0 && m_insertAt < int(m_symbols.size()))
        m_symbols.insert(m_symbols.begin() + m_insertAt, std::move(copy));
    else m_symbols.push_back(std::move(copy));
    changed();
    RefreshPanel();
}

void CDlgUserSymPanel::OpenSymbolEditor(int index) {
    // Set before the editor runs, because the editor's AddGlyph reads it.
    m_insertAt = index;
    if (runEditor && runEditor(*this, nullptr) == IDOK) RefreshPanel();
}

void CDlgUserSymPanel::OnNewSymbol() { OpenSymbolEditor(-1); }

bool CDlgUserSymPanel::LoadFile(const QString& path) {
    bool partial = false;
    if (!ReadGlyphListFile(m_symbols, path, false, &partial)) return false;
    // A partial read is reported but keeps what was read, and it marks the list changed, so the
    // loaded symbols reach the user file at the next save.
    if (partial) reportPartialRead(path);
    changed();
    RefreshPanel();
    return true;
}

QString CDlgUserSymPanel::ChooseGlyphFile(bool save, const QString& suggested) {
    if (chooseFile) return chooseFile(save, suggested);
    // The folder of the last glyph file is kept as site 4.
    QString path;
    if (!PickFileWithLastFolder(QStringLiteral("Toliva Glyphs (*.gph)|*.gph|"), this, path,
                                QString::fromLatin1(kLastFolderKey), save, QStringLiteral("gph"), 4, suggested))
        return {};
    return path;
}

void CDlgUserSymPanel::OnLoad() {
    const QString path = ChooseGlyphFile(false, QString());
    if (!path.isEmpty()) LoadFile(path);
}

void CDlgUserSymPanel::OnSaveAs() {
    // An empty list opens no dialog and writes nothing.
    if (m_symbols.empty()) return;
    const QString path = ChooseGlyphFile(true, QStringLiteral("Untitled.gph"));
    QString reason;
    // A cancelled dialog returns an empty path and writes nothing. This write leaves the user
    // file's baseline and m_changed untouched.
    if (!path.isEmpty() && !WriteGlyphListFile(m_symbols, path, &reason))
        showMessage(SaveFailureText(path, reason), MB_OK | MB_ICONWARNING);
}

void CDlgUserSymPanel::OnClear() {
    if (m_symbols.empty()) return;
    LangTable texts(m_languageCode, kLangFile);
    const QString text = LoadLangString(texts, QStringLiteral("gMSG_1"), 2);
    const QString title = LoadLangString(texts, QStringLiteral("gMSG_1"), 3);
    // The askYesNo hook replaces the language message box when it is set.
    const bool yes =
        askYesNo ? askYesNo(text, title) : LangYesNoBox(this, texts, QStringLiteral("gMSG_1"), 3, 2) == IDYES;
    if (!yes) return;
    // Marking the cleared list as changed lets the next save write the empty list over a non-empty
    // file.
    ClearGlyphList(m_symbols);
    changed();
    RefreshPanel();
}

void CDlgUserSymPanel::OnExtract() {
    if (!m_sheet) return;
    // The wait cursor covers only the collection and de-duplication, and it is restored before the
    // report appears.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    auto found = m_sheet->CollectUserSymbols();
    int added = 0;
    for (auto& g : found) {
        if (!g) continue;
        // Copies pushed earlier in this loop count as present too, so duplicates within the
        // sheet's own list are added once.
        const bool present =
            std::any_of(m_symbols.begin(), m_symbols.end(), [&](const auto& s) { return s && GlyphsEqual(*s, *g); });
        if (present) continue;
        auto copy = std::make_unique<GlyphOutline>();
        CopyGlyph(*copy, *g);
        m_symbols.push_back(std::move(copy));
        ++added;
    }
    QGuiApplication::restoreOverrideCursor();
    if (added) changed();
    LangTable texts(m_languageCode, kLangFile);
    const QString report =
        withTwoIntegers(LoadLangString(texts, QStringLiteral("gMSG_1"), 1), int(found.size()), added);
    if (showInfo) showInfo(report);
    else showMessage(report, MB_OK | MB_ICONINFORMATION);
    RefreshPanel();
}

std::vector<int> CDlgUserSymPanel::MenuItems(int i) const {
    const int count = int(m_symbols.size());
    const bool valid = i >= 0 && i < count;
    // Add is offered even for an empty cell (-1). For 3 symbols and i = 0 the menu is Add, Edit,
    // Down, End, Delete, Copy Format, then Paste Format, Cut, Copy and Paste as available.
    std::vector<int> items{kMenuAdd};
    if (valid) {
        items.push_back(kMenuEdit);
        if (count > 1 && i > 0) {
            items.push_back(kMenuUp);
            items.push_back(kMenuFront);
        }
        if (count > 1 && i < count - 1) {
            items.push_back(kMenuDown);
            items.push_back(kMenuEnd);
        }
        items.push_back(kMenuDelete);
        items.push_back(kMenuCopyFormat);
        if (m_format) items.push_back(kMenuPasteFormat);
        items.push_back(kMenuCut);
        items.push_back(kMenuCopy);
    }
    if (m_clipboard) items.push_back(kMenuPaste);
    // m_pressed is set by the mouse press that opens the menu, so the hotkey item shows for a
    // right-clicked symbol.
    if (valid && m_pressed >= 0) items.push_back(kMenuHotkey);
    return items;
}

void CDlgUserSymPanel::RunMenuCommand(int id, int i) {
    const int count = int(m_symbols.size());
    const bool valid = i >= 0 && i < count;
    auto move = [&](int to) {
        // Erase and then insert at the clamped target: with 4 symbols, End on i = 1 erases it,
        // leaving 3, and inserts it at clamp(3,0,3) = 3, the last place.
        auto g = std::move(m_symbols[size_t(i)]);
        m_symbols.erase(m_symbols.begin() + i);
        m_symbols.insert(m_symbols.begin() + std::clamp(to, 0, int(m_symbols.size())), std::move(g));
        changed();
    };
    switch (id) {
    // On a symbol, the new symbol is inserted before it; on an empty cell, it is appended.
    case kMenuAdd: OpenSymbolEditor(valid ? i : -1); break;
    case kMenuEdit:
        // The editor receives the record itself and changes it in place; the list is marked
        // changed only on IDOK.
        if (valid && runEditor && runEditor(*this, m_symbols[size_t(i)].get()) == IDOK) changed();
        break;
    case kMenuUp:
        if (valid && i > 0) move(i - 1);
        break;
    case kMenuFront:
        if (valid && i > 0) move(0);
        break;
    case kMenuDown:
        if (valid && i < count - 1) move(i + 1);
        break;
    case kMenuEnd:
        if (valid && i < count - 1) move(count - 1);
        break;
    case kMenuDelete:
        if (valid) {
            m_symbols.erase(m_symbols.begin() + i);
            changed();
        }
        break;
    case kMenuCopyFormat:
        if (valid) {
            // The format is 8 floats: the five m values, the scale, the stroke flag and the
            // colour, the last two converted to float.
            if (!m_format) m_format = std::make_unique<std::array<float, 8>>();
            const GlyphOutline& g = *m_symbols[size_t(i)];
            *m_format = {g.m[0], g.m[1], g.m[2], g.m[3], g.m[4], g.scale, float(g.strokeOnly), float(g.colour)};
        }
        break;
    case kMenuPasteFormat:
        if (valid && m_format) {
            GlyphOutline& g = *m_symbols[size_t(i)];
            const auto& f = *m_format;
            std::copy(f.begin(), f.begin() + 5, g.m);
            g.scale = f[5];
            g.strokeOnly = int32_t(f[6]);
            g.colour = uint32_t(f[7]);
            changed();
        }
        break;
    case kMenuCut:
    case kMenuCopy:
        if (valid) {
            // The clipboard is a private copy, so later edits, cuts or deletes in the list do not
            // touch it.
            if (!m_clipboard) m_clipboard = std::make_unique<GlyphOutline>();
            CopyGlyph(*m_clipboard, *m_symbols[size_t(i)]);
            if (id == kMenuCut) {
                m_symbols.erase(m_symbols.begin() + i);
                changed();
            }
        }
        break;
    case kMenuPaste:
        if (m_clipboard) {
            auto copy = std::make_unique<GlyphOutline>();
            CopyGlyph(*copy, *m_clipboard);
            // Pasting on a symbol inserts before it; pasting on an empty cell appends.
            if (valid) m_symbols.insert(m_symbols.begin() + i, std::move(copy));
            else m_symbols.push_back(std::move(copy));
            changed();
        }
        break;
    case kMenuHotkey:
        // The hotkey code is index + 1, the same code the sheet's key for this symbol uses.
        if (valid && m_sheet) m_sheet->SetHotkeyForUserSymbol(i + 1);
        break;
    // Unknown ids, including 0, return without a refresh.
    default: return;
    }
    RefreshPanel();
}

void CDlgUserSymPanel::ShowSymbolMenu(int index, QPoint at) {
    const std::vector<int> items = MenuItems(index);
    int chosen = 0;
    if (trackMenu) {
        chosen = trackMenu(items, at);
    } else {
        LangTable texts(m_languageCode, kLangFile);
        CKwMenu menu(this);
        const QString cm = QStringLiteral("gCM_1");
        int group = 0;
        for (int id : items) {
            // A separator between the menu's groups.
            const int g = id == kMenuAdd    ? 0
                          : id == kMenuEdit ? 1
                          : id < 32         ? 2
                          : id < 48         ? 3
                          : id < 64         ? 4
                          : id < 128        ? 5
                                            : 6;
            if (g != group) menu.AppendItem(MF_SEPARATOR, 0, QString());
            group = g;
            switch (id) {
            case kMenuAdd:
                menu.AppendItem(MF_STRING, id, texts, QStringLiteral("gCS_1"), 2, QStringLiteral("menu\\Add"));
                break;
            case kMenuEdit: menu.AppendItem(MF_STRING, id, texts, cm, 1, QStringLiteral("menu\\Edit")); break;
            case kMenuUp: menu.AppendItem(MF_STRING, id, texts, cm, 2); break;
            case kMenuFront: menu.AppendItem(MF_STRING, id, texts, cm, 4); break;
            case kMenuDown: menu.AppendItem(MF_STRING, id, texts, cm, 3); break;
            case kMenuEnd: menu.AppendItem(MF_STRING, id, texts, cm, 5); break;
            case kMenuDelete: menu.AppendItem(MF_STRING, id, texts, cm, 6, QStringLiteral("tb\\Delete")); break;
            case kMenuCopyFormat: menu.AppendItem(MF_STRING, id, texts, cm, 7); break;
            case kMenuPasteFormat: menu.AppendItem(MF_STRING, id, texts, cm, 8); break;
            case kMenuCut: menu.AppendItem(MF_STRING, id, texts, cm, 11, QStringLiteral("tb\\Cut")); break;
            case kMenuCopy: menu.AppendItem(MF_STRING, id, texts, cm, 9, QStringLiteral("tb\\Copy")); break;
            case kMenuPaste: menu.AppendItem(MF_STRING, id, texts, cm, 10, QStringLiteral("tb\\Paste")); break;
            case kMenuHotkey:
                menu.AppendItem(MF_STRING, id, m_sheet ? m_sheet->HotkeyCaption(index + 1) : QString(),
                                QStringLiteral("menu\\HotKey"));
                break;
            }
        }
        // 0 means nothing was chosen, so no command runs.
        chosen = int(menu.TrackPopupMenu(at));
    }
    if (chosen) RunMenuCommand(chosen, index);
}

void CDlgUserSymPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(m_gridRect, Qt::white);
    painter.setPen(QColor(0xB4, 0xB4, 0xB4));
    for (int c = 0; c <= m_columns; ++c)
        painter.drawLine(m_gridRect.left() + c * m_cell, m_gridRect.top(), m_gridRect.left() + c * m_cell,
                         m_gridRect.top() + kRows * m_cell);
    for (int r = 0; r <= kRows; ++r)
        painter.drawLine(m_gridRect.left(), m_gridRect.top() + r * m_cell, m_gridRect.left() + m_columns * m_cell,
                         m_gridRect.top() + r * m_cell);
    painter.drawRect(m_scrollBar->geometry().adjusted(-1, -1, 0, 0));
    painter.setRenderHint(QPainter::Antialiasing);
    gp::PainterGraphics graphics(&painter);
    graphics.SetSmoothingMode(gp::SmoothingModeAntiAlias);
    // Glyphs are drawn at 0.24 of their units for a 36-pixel cell, scaled in proportion for other
    // cell sizes.
    const float s = float(m_cell) / 36.0f * 0.24f;
    const int first = m_scroll * m_columns;
    // Only the kRows × columns visible cells, starting at the scrolled row; the loop stops at the
    // end of the list.
    for (int t = 0; t < kRows * m_columns; ++t) {
        const int index = first + t;
        if (index >= int(m_symbols.size())) break;
        GlyphOutline& g = *m_symbols[size_t(index)];
        const int col = t % m_columns, row = t / m_columns;
        // Each glyph's transform starts from the saved state, so the translations do not add up
        // from cell to cell.
        const gp::GraphicsState state = graphics.Save();
        graphics.TranslateTransform(float(m_gridRect.left() + col * m_cell + m_cell / 2.0f),
                                    float(m_gridRect.top() + row * m_cell + m_cell / 2.0f) + g.m[4] * s);
        graphics.ScaleTransform(s, s);
        DrawGlyph(graphics, 0xFF000000u, true, false, g);
        graphics.Restore(state);
    }
}

void CDlgUserSymPanel::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    m_pressed = IndexAt(p);
    // A right press opens the menu at once and then clears m_pressed, so no later release inserts
    // the symbol.
    if (event->button() == Qt::RightButton && m_pressed >= 0) {
        ShowSymbolMenu(m_pressed, event->globalPosition().toPoint());
        m_pressed = -1;
    }
}

void CDlgUserSymPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = event->position().toPoint();
    // A symbol is inserted only when the left button is released over the same cell it was pressed
    // on; dragging off cancels.
    if (m_pressed >= 0 && IndexAt(p) == m_pressed) ClickCell(p);
    m_pressed = -1;
}

void CDlgUserSymPanel::wheelEvent(QWheelEvent* event) {
    // One 120-unit notch scrolls 4 rows, and rolling up moves toward the top. Deltas smaller than
    // 120 round to 0 and are ignored.
    const int notches = event->angleDelta().y() / 120;
    if (notches) ScrollPanel(-4 * notches, true);
}

void CDlgUserSymPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F4) {
        hide();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Escape and Close both end here: the panel hides rather than closing, so it keeps its list and
// the user file is saved only at destruction.
void CDlgUserSymPanel::reject() { hide(); }

}  // namespace toliva
