/*
 * Builds the page's widgets and moves values between them and the editing sheet: five check boxes
 * map to bits of the application's option word, three to the sheet's auto-format bytes, and a
 * sorted, checkable list holds one WordRow per automatic word, each carrying its own AutoWord
 * record. OnInitDialog loads the boxes, fills the rows from the sheet and sets the language texts.
 * New and edited words both go through RunWordDialog and are refused when another row already
 * holds the word. TransferSettings(true) writes the boxes back and rebuilds the sheet's word list
 * from the rows. Import and export go through the sheet's lists directly, and import then refills
 * the rows.
 */
#include "shell/pages/CEEDPP_Editor.h"

#include "shell/PanelContextFromSettings.h"
#include "shell/dialogs/CEESettingDlg.h"
#include "shell/pages/SettingsListMenu.h"
#include "shell/settings/AutoWordFiles.h"

#include "panels/CDlgCreateAW.h"
#include "platform/AppContext.h"
#include "platform/MessageSink.h"
#include "sheet/CKwEESheet.h"
#include "uikit/LangTable.h"
#include "uikit/Utilities.h"

#include <QCheckBox>
#include <QCursor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace toliva {
namespace {

// Language group of the page's texts; OnInitDialog converts it from Latin-1.
constexpr char kGroup[] = "gPP_3";
// File dialog filter given to SettingsListMenu::AskFilePath: description and pattern pairs, each
// ending in '|'.
const QString kFilter = QStringLiteral("Toliva AutoWord Definition(*.aad)|*.aad|");
// Rows filled from the sheet's list carry these after the word.
const QString kLoadedRowTail = QStringLiteral("   ");

// Stores the control id in the property that DialogControl and SetDialogLangTexts look up, and
// returns the widget so creation and tagging fit in one expression.
template <typename W>
W* withId(W* widget, int id) {
    widget->setProperty(kCtrlIdProperty, id);
    return widget;
}

// Sets or clears one bit and leaves the others alone: with word 0x100, bit 0x200 and on, the word
// becomes 0x300; off with bit 0x100 gives 0.
void setBit(uint32_t& word, uint32_t bit, bool on) { word = on ? (word | bit) : (word & ~bit); }

// The option bits and their boxes.
struct BitBox {
    int id;
    uint32_t bit;
};
// TransferSettings walks this table in both directions, so a box listed here must also be created
// in the constructor, or checkBox returns null.
constexpr BitBox kBitBoxes[] = {
    {CEEDPP_Editor::kDottedSeparators, OptDottedSeparators}, {CEEDPP_Editor::kSpaceMarks, OptShowSpaceMarks},
    {CEEDPP_Editor::kAutoBrackets, OptAutoBrackets},         {CEEDPP_Editor::kUprightInSubscripts, OptExtraUpright1},
    {CEEDPP_Editor::kUprightInScripts, OptExtraUpright2},
};
// Position i maps to lists.autoFormat[i], so the order is fixed: digits 0, punctuation 1, CJK 2.
constexpr int kOptionBoxes[3] = {CEEDPP_Editor::kDigitsUpright, CEEDPP_Editor::kPunctuationUpright,
                                 CEEDPP_Editor::kCjkUpright};

// A row of the word list: its record, sorted by the row text as the list
// shows it (letters without regard to case first, then by case).
class WordRow : public QListWidgetItem {
public:
    // The UserType tag is what lets wordRow tell these rows apart from any other item.
    WordRow(const QString& text, AutoWord record)
        : QListWidgetItem(text, nullptr, QListWidgetItem::UserType), record(std::move(record)) {}
    // Case-insensitive order first, with a case-sensitive comparison only to break ties. "Sin" and
    // "sin" fold equal, and 'S' (0x53) is below 's' (0x73), so "Sin" comes first. Loaded rows end
    // in three spaces, so "ab" sorts before "ab   ".
    bool operator<(const QListWidgetItem& other) const override {
        const QString a = text(), b = other.text();
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a.compare(b, Qt::CaseSensitive) < 0;
    }
    AutoWord record;
};

// Null for a null item or any item that is not a WordRow; every caller skips such rows.
WordRow* wordRow(QListWidgetItem* item) {
    return item && item->type() == QListWidgetItem::UserType ? static_cast<WordRow*>(item) : nullptr;
}

// The check mark comes from the record's enabled flag and the font from its style, so the row
// shows both at once.
void setRowLook(WordRow* row, bool checked) {
    row->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    row->setFont(AutoWordRowFont(row->record.style, GetWindowsMajorVersion()));
}

}  // namespace

// Example: style 3 gives black weight and italic, style 1 italic only, style 5 is outside 0 to 3
// and is drawn regular; major version 5 gives 8 points.
QFont AutoWordRowFont(int style, unsigned windowsMajorVersion) {
    QFont font(UIFontNameFor(windowsMajorVersion));
    font.setPointSize(windowsMajorVersion < 6 ? 8 : 9);
    const bool known = style >= 0 && style <= 3;
    font.setWeight(known && style >= 2 ? QFont::Black : QFont::Normal);
    font.setItalic(known && (style == 1 || style == 3));
    return font;
}

CEEDPP_Editor::CEEDPP_Editor(CEESettingDlg* owner) : QWidget(owner), m_owner(owner) {
    setProperty(kCtrlIdProperty, kCtrlId);
    setWindowTitle(QStringLiteral("Editor"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setFont(owner->context().uiFont);

    // Every box is parented to the page and tagged with its id, so checkBox(id) can find it later.
    const auto box = [this](int id, const QString& text) { return withId(new QCheckBox(text, this), id); };

    auto* general = new QVBoxLayout;
    general->setSpacing(10);
    general->addWidget(box(kDottedSeparators, QStringLiteral("Dotted lines between the lines while editing")));
    general->addWidget(box(kSpaceMarks, QStringLiteral("Show the marks of spaces")));
    general->addWidget(box(kAutoBrackets, QStringLiteral("Typed brackets become bracket pairs")));

    auto* upright = withId(new QGroupBox(QStringLiteral("Set upright as they are typed"), this), kUprightGroup);
    auto* uprightBox = new QVBoxLayout(upright);
    uprightBox->setSpacing(8);
    uprightBox->addWidget(box(kDigitsUpright, QStringLiteral("Digits")));
    uprightBox->addWidget(box(kPunctuationUpright, QStringLiteral("Punctuation and brackets")));
    uprightBox->addWidget(box(kCjkUpright, QStringLiteral("CJK characters")));
    uprightBox->addWidget(box(kUprightInSubscripts, QStringLiteral("Letters in subscripts")));
    uprightBox->addWidget(box(kUprightInScripts, QStringLiteral("Letters in superscripts over a subscript")));
    general->addSpacing(6);
    general->addWidget(upright);
    general->addStretch(1);

    auto* words = new QVBoxLayout;
    words->setSpacing(6);
    auto* menuButton = withId(new QPushButton(QStringLiteral("Automatic Words ▾"), this), kMenuButton);
    words->addWidget(menuButton, 0, Qt::AlignLeft);
    m_list = withId(new QListWidget(this), kList);
    // With sorting on, addItem places each row by WordRow::operator<, so row indices shift as rows
    // are added. Code that needs an item's current position asks the list with row(item).
    m_list->setSortingEnabled(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setUniformItemSizes(false);
    words->addWidget(m_list, 1);

    auto* page = new QHBoxLayout(this);
    page->setContentsMargins(24, 20, 24, 20);
    page->setSpacing(24);
    page->addLayout(general, 1);
    page->addLayout(words, 1);

    // The button opens the menu at the cursor with onlyOverList false, so it opens wherever the
    // button is.
    connect(menuButton, &QPushButton::clicked, this, [this] { ShowListMenu(false, QCursor::pos()); });
    connect(m_list, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { EditRow(m_list->row(item)); });
    // A right-button press anywhere on the page stays with the page; over
    // the list it opens the menu.
    m_menu = new SettingsListMenu(owner->context(), this, /*withPictures=*/false);
    // Right-button presses over the list come back here with their screen point; ShowListMenu
    // still checks that the point lies over the list.
    m_menu->TakeRightButton(m_list, [this](QPoint at) { ShowListMenu(true, at); });
}

CEEDPP_Editor::~CEEDPP_Editor() = default;

// Null when the dialog has no editing sheet; every caller checks for that.
CKwEESheet* CEEDPP_Editor::sheet() const { return m_owner->m_pTarget; }

QCheckBox* CEEDPP_Editor::checkBox(int id) const {
    // DialogControl takes a non-const widget, hence the cast. The result is null unless the id
    // belongs to a check box, and callers use it without checking, so only the constructor's box
    // ids may be passed.
    return qobject_cast<QCheckBox*>(DialogControl(const_cast<CEEDPP_Editor*>(this), id));
}

bool CEEDPP_Editor::OnInitDialog() {
    LangTable table(m_owner->context().app.languageCode(), QStringLiteral("LANG_04.xml"));
    // Boxes first, then rows. Without a sheet both return early, leaving the boxes unchecked and
    // the list empty.
    TransferSettings(false);
    FillList();
    // Each pair maps a control id to an entry number of the group.
    SetDialogLangTexts(table, QString::fromLatin1(kGroup), this,
                       {{0, 1},
                        {kDottedSeparators, 2},
                        {kUprightGroup, 3},
                        {kDigitsUpright, 4},
                        {kPunctuationUpright, 5},
                        {kCjkUpright, 6},
                        {kAutoBrackets, 7},
                        {kSpaceMarks, 8},
                        {kMenuButton, 9},
                        {kUprightInSubscripts, 10},
                        {kUprightInScripts, 11}});
    return true;
}

void CEEDPP_Editor::TransferSettings(bool apply) {
    CKwEESheet* target = sheet();
    if (!target) return;
    AppContext& app = m_owner->context().app;
    WordLists& lists = target->wordLists();
    if (!apply) {
        // Load direction: the option bits come from the application and the three auto-format
        // bytes from the sheet's lists.
        for (const BitBox& b : kBitBoxes) checkBox(b.id)->setChecked(app.option(b.bit));
        for (int i = 0; i < 3; ++i) checkBox(kOptionBoxes[i])->setChecked(lists.autoFormat[i]);
        return;
    }
    // Store direction: each box's state sets or clears its bit and byte.
    for (const BitBox& b : kBitBoxes) setBit(app.options, b.bit, checkBox(b.id)->isChecked());
    for (int i = 0; i < 3; ++i) lists.autoFormat[i] = checkBox(kOptionBoxes[i])->isChecked();
    // The sheet keeps the words in the reverse of the rows' order.
    lists.words.clear();
    // Walking from the last row to the first stores the words in descending display order. Rows
    // with an empty word are dropped, and a row's check mark overrides the enabled flag in its
    // record.
    for (int i = m_list->count() - 1; i >= 0; --i) {
        QListWidgetItem* item = m_list->item(i);
        const WordRow* row = wordRow(item);
        if (!row || row->record.word.isEmpty()) continue;
        AutoWord w = row->record;
        w.enabled = item->checkState() == Qt::Checked;
        lists.words.push_back(std::move(w));
    }
    // Runs after every rebuild of the words.
    lists.UpdateListNameLengths();
}

// The list takes ownership of the new row and sorts it into place, so the returned pointer, not an
// index, identifies it.
QListWidgetItem* CEEDPP_Editor::AddRow(const QString& text, const AutoWord& record) {
    auto* row = new WordRow(text, record);
    setRowLook(row, record.enabled);
    m_list->addItem(row);
    return row;
}

void CEEDPP_Editor::FillList() {
    // The list is cleared before the sheet check, so without a sheet it ends up empty.
    m_list->clear();
    CKwEESheet* target = sheet();
    if (!target) return;
    // Loaded rows show the word plus three spaces. Only the text carries the tail: record.word
    // stays bare, and the duplicate check compares records.
    for (const AutoWord& w : target->wordLists().words) AddRow(w.word + kLoadedRowTail, w);
}

// An exact, case-sensitive match on record.word. skipRow -1 checks every row, and items that are
// not WordRows are ignored.
bool CEEDPP_Editor::HasDuplicateWord(const QString& word, int skipRow) const {
    for (int i = 0; i < m_list->count(); ++i) {
        if (i == skipRow) continue;
        const WordRow* row = wordRow(m_list->item(i));
        if (row && row->record.word == word) return true;
    }
    return false;
}

// An item that is not a WordRow gets a default record but still reports its text and check mark.
std::vector<CEEDPP_Editor::Row> CEEDPP_Editor::rows() const {
    std::vector<Row> out;
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        Row r;
        r.text = item->text();
        if (const WordRow* row = wordRow(item)) r.record = row->record;
        r.checked = item->checkState() == Qt::Checked;
        out.push_back(std::move(r));
    }
    return out;
}

// ---- the word dialog

bool CEEDPP_Editor::RunWordDialog(AutoWord& record, int mode) {
    EquationSettingsContext& context = m_owner->context();
    PanelContext panel;
    // The word dialog gets a panel context built from the application, the settings and the
    // program folder.
    FillPanelContext(panel, context.app, context.settings, context.programFolder);
    CDlgCreateAW dlg(panel, this);
    dlg.m_nMode = mode;
    dlg.m_strWord = record.word;
    // A stored style above 3 opens as 0; for example, style 7 shows as style 0.
    dlg.m_nStyle = record.style <= 3 ? record.style : 0;
    dlg.m_nEnabled = record.enabled ? 1 : 0;
    // When the test hook is set, it replaces the dialog's own modal loop.
    if (runWordDialog) dlg.runModal = runWordDialog;
    // On cancel or an empty word the record is left untouched.
    if (dlg.DoModal() != IDOK || dlg.m_strWord.isEmpty()) return false;
    record.word = dlg.m_strWord;
    // The style is masked to 0 through 3; a returned 6 becomes 6 & 3 = 2.
    record.style = uint8_t(dlg.m_nStyle & 3);
    record.enabled = dlg.m_nEnabled != 0;
    return true;
}

void CEEDPP_Editor::showDuplicate() {
    LangTable table(m_owner->context().app.languageCode(), QStringLiteral("LANG_02.xml"));
    // Entry 1 of group gMSG_2 in LANG_02.xml, shown as an OK warning.
    LangMessageBox(table, QStringLiteral("gMSG_2"), 1, MB_OK | MB_ICONWARNING);
}

void CEEDPP_Editor::EditRow(int index) {
    QListWidgetItem* item = m_list->item(index);
    WordRow* row = wordRow(item);
    // A double click on an item that is not a WordRow does nothing.
    if (!row) return;
    AutoWord record = row->record;
    // The dialog shows the row as the list shows it: its check mark.
    record.enabled = item->checkState() == Qt::Checked;
    if (!RunWordDialog(record, 0)) return;
    // Runs after the dialog closes and skips the edited row itself, by its current position. On a
    // clash the row keeps its old word, style and mark.
    if (HasDuplicateWord(record.word, m_list->row(item))) {
        showDuplicate();
        return;
    }
    row->record = record;
    // The new text is the bare word, so an edited loaded row loses its three trailing spaces.
    row->setText(record.word);
    setRowLook(row, record.enabled);
}

// ---- the list menu

void CEEDPP_Editor::RunMenuCommand(int item) {
    switch (item) {
    case SettingsListMenu::kNew: {
        AutoWord record;
        // Mode 0 is the same mode EditRow uses.
        if (!RunWordDialog(record, 0)) return;
        if (HasDuplicateWord(record.word, -1)) {
            showDuplicate();
            return;
        }
        // A new word is always enabled.
        record.enabled = true;
        // The row can land anywhere once sorted, so the list scrolls to it.
        m_list->scrollToItem(AddRow(record.word, record));
        return;
    }
    case SettingsListMenu::kDeleteSelected:
        // selectedItems is copied before the loop, and deleting an item removes it from the list.
        for (QListWidgetItem* selected : m_list->selectedItems()) delete selected;
        return;
    // Only the page's rows are cleared; the sheet keeps its words until the dialog applies the
    // page.
    case SettingsListMenu::kClear: m_list->clear(); return;
    case SettingsListMenu::kDefaultList:
        m_list->clear();
        // Each built-in word becomes a row with the bare word and otherwise default AutoWord
        // fields; the old rows are dropped first.
        for (const QString& word : DefaultAutoWordTexts()) {
            AutoWord record;
            record.word = word;
            AddRow(word, record);
        }
        return;
    case SettingsListMenu::kCheckAll:
    case SettingsListMenu::kUncheckAll:
        // Both commands share one loop and differ only in the state they set. Records are left as
        // they are, because TransferSettings and EditRow read the check mark.
        for (int i = 0; i < m_list->count(); ++i)
            m_list->item(i)->setCheckState(item == int(SettingsListMenu::kCheckAll) ? Qt::Checked : Qt::Unchecked);
        return;
    case SettingsListMenu::kImport: ImportFile(); return;
    case SettingsListMenu::kExport: ExportFile(); return;
    // Any other value from the menu does nothing.
    default: return;
    }
}

void CEEDPP_Editor::ShowListMenu(bool onlyOverList, QPoint screenPoint) {
    // The screen point is mapped into the list's coordinates; outside the list, no menu opens.
    if (onlyOverList && !m_list->rect().contains(m_list->mapFromGlobal(screenPoint))) return;
    // The second argument tells the menu whether any row is selected.
    RunMenuCommand(int(m_menu->Track(screenPoint, !m_list->selectedItems().isEmpty())));
}

bool CEEDPP_Editor::AskAutoWordFilePath(bool save, QString& path) {
    // Proposes "Untitled.aad" and filters on "*.aad"; save chooses between the save and open
    // dialogs.
    return SettingsListMenu::AskFilePath(kFilter, QStringLiteral("Untitled.aad"), this, path, save,
                                         QStringLiteral("*.aad"));
}

void CEEDPP_Editor::ImportFile() {
    CKwEESheet* target = sheet();
    QString path;
    if (!target || !AskAutoWordFilePath(false, path)) return;
    // The sheet's words change only when the whole file reads.
    switch (ReadAutoWordFile(path, target->wordLists())) {
    // The rows are rebuilt from the sheet, which discards any unapplied changes on the page.
    case AutoWordFileStatus::Read: FillList(); return;
    // A file that cannot be opened is passed over without a message.
    case AutoWordFileStatus::CannotOpen: return;
    case AutoWordFileStatus::Damaged: {
        LangTable table(m_owner->context().app.languageCode(), QStringLiteral("LANG_02.xml"));
        // Entry 3 of gMSG_2, with each '|' turned into a line break and the file path appended.
        showMessage(
            LoadLangString(table, QStringLiteral("gMSG_2"), 3).replace(QLatin1Char('|'), QLatin1Char('\n')) + path,
            MB_OK | MB_ICONWARNING);
        return;
    }
    }
}

void CEEDPP_Editor::ExportFile() {
    CKwEESheet* target = sheet();
    QString path;
    if (!target || !AskAutoWordFilePath(true, path)) return;
    // Writes the sheet's lists, not the page's rows.
    if (!WriteAutoWordFile(path, target->wordLists())) {
        LangTable table(m_owner->context().app.languageCode(), QStringLiteral("LANG_03.xml"));
        // Entry 2 of gMSG_2 in LANG_03.xml, followed by the path.
        showMessage(LoadLangString(table, QStringLiteral("gMSG_2"), 2) + path, MB_OK | MB_ICONWARNING);
    }
}

}  // namespace toliva
