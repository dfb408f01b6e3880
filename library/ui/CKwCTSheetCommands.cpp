// What the user does with the items of a tile sheet: inserting them into the
// editor, hot keys and labels, and the commands of the context menu.
#include "library/ui/CKwCTSheet.h"

#include "editing/HotkeyTable.h"
#include "library/data/LibraryContext.h"
#include "library/ui/TileHotkeys.h"
#include "library/ui/TileSheetMenu.h"
#include "model/tree/SymbolKey.h"
#include "panels/CDialogMemoEdit.h"
#include "panels/CDialogSetString.h"
#include "platform/AppContext.h"
#include "platform/LangTable.h"
#include "platform/MessageSink.h"
#include "uikit/CKwMenu.h"
#include "uikit/HotkeyDialog.h"
#include "uikit/KitDialogs.h"

#include <QCursor>

#include <algorithm>

namespace toliva {

namespace {

// Language file from which the menu, dialog and message texts are read by group name and item
// number.
const QString kLang11 = QStringLiteral("LANG_11.xml");
// Settings keys under which the colour picker keeps its custom colours and the file picker
// remembers the last folder used for list files.
const QString kCustomColoursKey = QStringLiteral("Software\\Toliva\\CDInit");
const QString kListFolderKey = QStringLiteral("Software\\Toliva\\FDInit");

// A hotkey-table entry whose kind and code both equal kTileHotkeyMarker marks a combination as
// taken by a tile; its third field carries the tile's own key code, so InsertItemByHotkey can find
// the tile again.
SymbolKey tileMarker(int keyCode) { return SymbolKey{kTileHotkeyMarker, kTileHotkeyMarker, uint16_t(keyCode)}; }

// A tile with no key (keyCode 0 or less) never matches; the stored modifier fields are read as
// non-zero, so an item with ctrl 1, shift 0, alt 0 and keyCode 5 matches only (true, false, false,
// 5).
bool sameHotkey(const CKwENH_EEL& a, bool ctrl, bool shift, bool alt, int keyCode) {
    return a.keyCode > 0 && a.keyCode == keyCode && (a.ctrl != 0) == ctrl && (a.shift != 0) == shift &&
           (a.alt != 0) == alt;
}

}  // namespace

// ---- small helpers

std::optional<QString> CKwCTSheet::askLine(const QString& title, const QString& prompt, const QString& initial,
                                           bool password) {
    // The dialog is shown through runStringDialog when a test set it, else modally. Only IDOK
    // yields a value, so an empty string (OK on a blank line) stays distinct from Cancel, which
    // Lock relies on.
    CDialogSetString dlg(m_context.app.languageCode(), this);
    dlg.m_strTitle = title;
    dlg.m_strPrompt = prompt;
    dlg.m_strText = initial;
    dlg.m_bPassword = password;
    dlg.runModal = runStringDialog;
    if (dlg.DoModal() != IDOK) return std::nullopt;
    return dlg.m_strText;
}

// The function captures this, so it must not be kept beyond the sheet's life; it never uses
// password mode.
AskLineFunction CKwCTSheet::askLineFunction() {
    return [this](const QString& title, const QString& prompt, const QString& initial) {
        return askLine(title, prompt, initial, false);
    };
}

// A '|' in the language text stands for a line break; the message has no title, and the sink's
// answer is passed back.
int CKwCTSheet::showMessage(const QString& file, const QString& group, int item, unsigned flags) {
    QString text = langText(file, group, item);
    text.replace(QLatin1Char('|'), QLatin1Char('\n'));
    return m_context.messageSink().show(text, QString(), flags, this);
}

// Only book pages ask for confirmation; notes and tiles go ahead as if Yes were chosen. The title
// is item 3 of gMSG_1.
bool CKwCTSheet::askYesNoOnPage(int textItem) {
    if (m_list->kind != kBookPageList) return true;
    const QString title = langText(kLang11, QStringLiteral("gMSG_1"), 3);
    const QString text = langText(kLang11, QStringLiteral("gMSG_1"), textItem);
    return m_context.messageSink().show(text, title, MB_YESNO | MB_ICONINFORMATION, this) == IDYES;
}

void CKwCTSheet::markTileHotkey(const CKwENH_EEL& item, bool set, bool overwrite) {
    // The editor may be absent, and then there is no table to mark.
    HotkeyTable* table = m_context.editor ? m_context.editor->Hotkeys() : nullptr;
    // Nothing is marked outside tile mode or for a tile without a key; the same guards hold when
    // unmarking.
    if (!table || item.keyCode <= 0 || m_list->kind != kTilesList) return;
    const int vk = VirtualKeyOfTileKeyCode(item.keyCode);
    const int index = HotkeyTable::KeyIndexOfVirtualKey(vk);
    // The modifiers choose the table's slot, so they must match those used when the mark was set
    // for the unmark to reach the same entry.
    const bool ctrl = item.ctrl != 0, shift = item.shift != 0, alt = item.alt != 0;
    if (index < 0) return;
    if (!set) {
        // A key index past the table empties the slot's entry that holds the mark.
        table->SetBinding(tileMarker(item.keyCode), HotkeyTable::kKeys, ctrl, shift, alt);
        return;
    }
    // A tile from a file may carry a combination the editor keeps: it is
    // never handed to the tiles.
    if ((!ctrl && !alt) || IsReservedHotkey(vk, ctrl, shift, alt)) return;
    const int slot = HotkeyTable::SlotOf(ctrl, shift, alt);
    const SymbolKey& entry = table->entries[slot][index];
    const bool marked = entry.kind == kTileHotkeyMarker && entry.code == kTileHotkeyMarker;
    // Without overwrite only an empty entry or one already holding a tile mark is taken, so the
    // editor's own bindings win; EditTileHotkey passes overwrite and may replace any unreserved
    // binding.
    if (!overwrite && !IsEmptyKey(entry) && !marked) return;
    table->SetBinding(tileMarker(item.keyCode), index, ctrl, shift, alt);
}

void CKwCTSheet::MarkTileHotkeys() {
    // Not overwriting: where two tiles share a combination, the later one marks over the earlier
    // one's mark.
    for (auto& item : m_list->items) markTileHotkey(*item, true, false);
}

void CKwCTSheet::clearTileHotkey(CKwENH_EEL& item) {
    // The mark is removed before the key fields are cleared, because markTileHotkey needs the old
    // key code and modifiers to find the entry; clearing first would leave the mark in the table.
    markTileHotkey(item, false);
    item.ctrl = item.shift = item.alt = 0;
    item.keyCode = 0;
    item.texLabel.clear();
}

// ---- inserting

bool CKwCTSheet::InsertItem(int index, bool replaceMarked) {
    // With no item at the index nothing changes and nothing is redrawn. A caption, or a missing
    // editor, still clears the press and the selection and redraws, but yields false.
    CKwENH_EEL* item = m_list->item(index);
    bool done = false;
    if (item && !item->IsCaption() && m_context.editor) {
        done = replaceMarked ? m_context.editor->ReplaceMarkedWithEquation(item->stream)
                             : m_context.editor->InsertEquationAtCaret(item->stream);
    }
    if (item) {
        m_pressed = -1;
        m_list->current = -1;
        RenderAndUpdate();
    }
    return done;
}

// The first matching non-caption item in list order wins; 1 is returned even without an editor, so
// the key counts as handled.
int CKwCTSheet::InsertItemByHotkey(bool ctrl, bool shift, bool alt, int keyCode) {
    if (keyCode <= 0) return 0;
    for (auto& item : m_list->items) {
        if (item->IsCaption() || !sameHotkey(*item, ctrl, shift, alt, keyCode)) continue;
        if (m_context.editor) m_context.editor->InsertEquationAtCaret(item->stream);
        return 1;
    }
    return 0;
}

bool CKwCTSheet::InsertItemByLabel(int labelIndex, EqModel* target) {
    if (labelIndex < 0 || labelIndex >= m_labels.size() || !target) return false;
    const QString& label = m_labels[labelIndex];
    bool loaded = false;
    for (auto& item : m_list->items)
        if (!item->IsCaption() && item->texLabel == label) loaded = item->LoadEquation(target) || loaded;
    return loaded;
}

// Captions' labels and duplicates are included as they come; the position in m_labels is the index
// InsertItemByLabel later takes, so the list's order fixes the indexes.
void CKwCTSheet::PublishTeXLabels() {
    m_labels.clear();
    for (auto& item : m_list->items)
        if (!item->texLabel.isEmpty()) m_labels.append(item->texLabel);
    if (m_context.editor) m_context.editor->SetTeXLabels(m_labels);
}

void CKwCTSheet::ClearShortcuts() {
    for (auto& item : m_list->items) {
        // The list is marked changed only when some item really had a key or label, so clearing a
        // bare list leaves it unchanged; the published label list ends up empty.
        if (item->keyCode > 0 || !item->texLabel.isEmpty()) m_list->changed = true;
        clearTileHotkey(*item);
    }
    PublishTeXLabels();
}

// ---- the context menu

void CKwCTSheet::OnRButtonDown(const QPoint& point) {
    // Right clicks are ignored while the owner shows the book list, and while a menu is already
    // being tracked.
    if (m_owner && m_owner->IsBookListShown()) return;
    if (m_menuOpen) return;
    // The selection moves to the item under the point (-1 for none) before the menu is built, so
    // the menu and the chosen command act on it.
    m_list->current = HitTest(point);
    m_buttonDown = true;
    RenderAndUpdate();
    ShowContextMenu(point);
}

void CKwCTSheet::BuildContextMenu(CKwMenu& menu, const QPoint& clientPos) {
    // PlanTileMenu decides the entries from this snapshot of the sheet's state; an entry with id 0
    // is a separator.
    TileMenuState st;
    st.kind = m_list->kind;
    st.count = m_list->count();
    st.selected = m_list->current;
    const CKwENH_EEL* sel = m_list->currentItem();
    st.selectedIsCaption = sel && sel->IsCaption();
    st.selectedHasPicture = sel && sel->picture.hasBytes();
    st.locked = isLocked();
    st.pageBound = IsExtensionBound();
    st.editorHasMarks = m_context.editor && m_context.editor->HasMarkedElements();
    st.favourite = m_owner && m_owner->IsCurrentPageFavourite();

    LangTable table(m_context.app.languageCode(), kLang11);
    for (const TileMenuEntry& e : PlanTileMenu(st)) {
        if (!e.id) {
            menu.AppendItem(MF_SEPARATOR, 0, QString());
            continue;
        }
        QString text;
        // Entries with text item 0 take their text from the selected item: the hot-key entry shows
        // its hot key, the others its label. An empty text falls back to the numeric id.
        if (e.textItem == 0 && sel) {
            QString label, hotkey;
            sel->FormatHotkeyText(m_context.app.languageCode(), &label, &hotkey, true);
            text = e.id == CmdHotkey ? hotkey : label;
        } else {
            text = LoadLangString(table, QStringLiteral("gPOP_1"), e.textItem);
        }
        if (text.isEmpty()) text = QString::number(e.id);
        menu.AppendItem(MF_STRING | MF_OWNERDRAW | (e.checked ? MF_CHECKED : 0u), e.id, text, e.icon);
    }
    // The page's own entries follow; their ids start at CmdFirstPageCommand and RunCommand sends
    // them back to the page.
    if (st.pageBound) AppendPageMenu(clientPos.x(), clientPos.y(), menu);
}

void CKwCTSheet::ShowContextMenu(const QPoint& clientPos) {
    m_menuOpen = true;
    unsigned chosen = 0;
    {
        // The menu lives in this block and is gone before the command runs; trackMenu (for tests)
        // replaces the real popup and gets screen coordinates.
        CKwMenu menu(this);
        BuildContextMenu(menu, clientPos);
        const QPoint screen = mapToGlobal(clientPos);
        chosen = trackMenu ? trackMenu(menu, screen) : menu.TrackPopupMenu(screen);
    }
    // The flags are reset before the command runs, so a command that opens a dialog or another
    // menu is not blocked by them.
    m_menuOpen = false;
    m_buttonDown = false;
    if (chosen) RunCommand(chosen);
    // In single-click tile mode the sheet is redrawn after the menu whatever was chosen.
    if (m_context.app.option(OptSingleClickTiles) && m_list->kind == kTilesList) RenderAndUpdate();
}

void CKwCTSheet::RunCommand(unsigned id) {
    // Ids at or above CmdFirstPageCommand belong to the bound extension page, not to the sheet.
    if (id >= CmdFirstPageCommand) {
        SendPageMenuCommand(id);
        return;
    }
    switch (id) {
    case CmdHotkey:
    case CmdLabel: EditTileHotkey(); break;
    case CmdReplace: InsertItem(m_list->current, true); break;
    case CmdCopyPicture:
        if (CKwENH_EEL* item = m_list->currentItem()) item->picture.CopyToClipboard(m_context.clipboardService());
        break;
    case CmdUnlock: Unlock(); break;
    case CmdLock: Lock(); break;
    case CmdMemo: EditMemo(); break;
    // editHeader takes the header index and the dialog's title and prompt items: the page title is
    // headers[0] with items 1 and 2, the second heading headers[1] with items 7 and 8.
    case CmdPageTitle: editHeader(0, 1, 2); break;
    case CmdSecondHeading: editHeader(1, 7, 8); break;
    case CmdPageColour:
    case CmdColour: setColour(id == CmdPageColour); break;
    case CmdMoveUp:
    case CmdMoveDown:
    case CmdMoveHead:
    case CmdMoveTail: moveItem(id); break;
    case CmdAddCaption:
    case CmdEditCaption:
        if (m_list->EditCaption(m_context.library, id == CmdEditCaption, askLineFunction())) RenderAndUpdate();
        break;
    case CmdSettings:
        if (m_context.editor) m_context.editor->ShowAppSettingsDialog();
        break;
    case CmdDelete: deleteItem(); break;
    case CmdClear: clearList(); break;
    case CmdFavourite:
        if (m_owner) m_owner->UpdateFavourites(m_owner->IsCurrentPageFavourite());
        break;
    case CmdImport: ImportList(); break;
    case CmdExport: ExportList(); break;
    case CmdCompact:
        if (m_owner) m_owner->CompactAllPages();
        break;
    default: break;
    }
}

// ---- item commands

void CKwCTSheet::deleteItem() {
    const int index = m_list->current;
    // A locked list or no selection refuses the deletion; a book page also asks first (text item
    // 2).
    if (!m_list->item(index) || isLocked()) return;
    if (!askYesNoOnPage(2)) return;
    // The tile's mark leaves the hotkey table before the item is destroyed by the erase, since the
    // mark is found through the item's key.
    markTileHotkey(*m_list->items[size_t(index)], false);
    m_list->items.erase(m_list->items.begin() + index);
    m_list->current = -1;
    m_pressed = -1;
    m_list->changed = true;
    // Only tile lists republish their labels after a deletion; notes and book pages are redrawn
    // only.
    if (m_list->kind == kTilesList) PublishTeXLabels();
    RenderAndUpdate();
}

// Unlike deleteItem this needs no selection; a locked list still refuses.
void CKwCTSheet::clearList() {
    if (isLocked()) return;
    if (!askYesNoOnPage(2)) return;
    for (auto& item : m_list->items) markTileHotkey(*item, false);
    m_list->RemoveAll();
    m_list->current = -1;
    m_pressed = -1;
    m_list->changed = true;
    if (m_list->kind == kTilesList) PublishTeXLabels();
    RenderAndUpdate();
}

void CKwCTSheet::moveItem(unsigned command) {
    const int from = m_list->current;
    const int last = m_list->count() - 1;
    if (!m_list->item(from) || isLocked()) return;
    int to = from;
    switch (command) {
    // The target is clamped to the list: with 5 items, down from 4 stays 4, up from 0 stays 0,
    // tail from 1 gives 4.
    case CmdMoveUp: to = std::max(0, from - 1); break;
    case CmdMoveDown: to = std::min(last, from + 1); break;
    case CmdMoveHead: to = 0; break;
    case CmdMoveTail: to = last; break;
    default: return;
    }
    if (to != from) {
        // Erasing before inserting at the target lands the item there: moving b from 1 to 3 in
        // [a,b,c,d,e] gives [a,c,d,e] and then [a,c,d,b,e].
        std::unique_ptr<CKwENH_EEL> moved = std::move(m_list->items[size_t(from)]);
        m_list->items.erase(m_list->items.begin() + from);
        m_list->items.insert(m_list->items.begin() + to, std::move(moved));
        m_list->current = to;
    }
    // The list is marked changed even when the item did not move.
    m_list->changed = true;
    RenderAndUpdate();
}

bool CKwCTSheet::editHeader(int header, int titleItem, int promptItem) {
    const std::optional<QString> text =
        askLine(langText(kLang11, QStringLiteral("gDLG_3"), titleItem),
                langText(kLang11, QStringLiteral("gDLG_3"), promptItem), m_list->headers[header], false);
    // Cancel leaves the header unchanged and returns false; an empty text is accepted and stored.
    if (!text) return false;
    m_list->headers[header] = *text;
    m_list->changed = true;
    RenderAndUpdate();
    return true;
}

void CKwCTSheet::setColour(bool /*pageColour: the same colour rules apply*/) {
    // The picker starts from the settings' colour for notes and tiles, and from the list's own
    // colour on a book page.
    uint32_t colour = m_list->kind == kNotesList   ? m_context.settings.notesBack
                      : m_list->kind == kTilesList ? m_context.settings.tileColour
                                                   : m_list->colour;
    if (!PickColourWithCustomColours(colour, 0, kCustomColoursKey, true)) return;
    // Only the low 24 bits of the picked colour are kept.
    colour &= 0xFFFFFF;
    if (m_list->kind == kNotesList) {
        m_context.settings.notesBack = colour;
    } else if (m_list->kind == kTilesList) {
        m_context.settings.tileColour = colour;
        m_context.library.tileColour = colour;
        // For tiles the colour becomes the default in the settings and library, and the selected
        // tile takes it too, flagged to redraw its picture.
        if (CKwENH_EEL* item = m_list->currentItem()) {
            item->colour = colour;
            item->redraw = true;
        }
    } else {
        m_context.settings.pageBack = colour;
        m_context.library.listColour = colour;
        m_list->colour = colour;
    }
    if (m_owner) m_owner->InvalidateOwner();
    m_list->changed = true;
    RenderAndUpdate();
}

bool CKwCTSheet::Lock() {
    if (isLocked()) return false;
    const QString group = QStringLiteral("gDLG_1");
    // An empty code warns and asks again; only Cancel leaves the loop unlocked. A non-empty
    // headers[2] is what makes isLocked true.
    for (;;) {
        const std::optional<QString> code =
            askLine(langText(kLang11, group, 4), langText(kLang11, group, 2), QString(), true);
        if (!code) return false;
        if (code->isEmpty()) {
            showMessage(kLang11, group, 5, MB_OK | MB_ICONWARNING);
            continue;
        }
        m_list->headers[2] = *code;
        break;
    }
    // The second question is optional: Cancel keeps the old headers[3], and the list stays locked
    // either way.
    if (const std::optional<QString> closing =
            askLine(langText(kLang11, group, 6), langText(kLang11, group, 7), m_list->headers[3], false))
        m_list->headers[3] = *closing;
    m_list->changed = true;
    RenderAndUpdate();
    return true;
}

bool CKwCTSheet::Unlock() {
    if (!isLocked()) return false;
    const QString group = QStringLiteral("gDLG_1");
    for (;;) {
        const std::optional<QString> code =
            askLine(langText(kLang11, group, 1), langText(kLang11, group, 2), QString(), true);
        if (!code) return false;
        // Either the list's own code or kMasterCode unlocks; a wrong code warns and asks again
        // until it is right or the user cancels.
        if (*code == m_list->headers[2] || *code == QLatin1String(kMasterCode)) break;
        showMessage(kLang11, group, 3, MB_OK | MB_ICONWARNING);
    }
    m_list->headers[2].clear();
    m_list->changed = true;
    RenderAndUpdate();
    return true;
}

bool CKwCTSheet::EditMemo() {
    CKwENH_EEL* item = m_list->currentItem();
    // Memos cannot be edited on a locked list or without a selection.
    if (!item || isLocked()) return false;
    CDialogMemoEdit dlg(m_context.library, m_context.app.languageCode(), this);
    dlg.labelColour = &m_context.settings.labelColour;
    dlg.SetList(m_list.get());
    dlg.SetItem(item, true);
    dlg.runModal = runMemoDialog;
    if (dlg.DoModal() != IDOK) {
        RenderAndUpdate();  // previous and next store what they leave
        return false;
    }
    RenderAndUpdate();
    return true;
}

bool CKwCTSheet::ImportList() {
    const bool tiles = m_list->kind == kTilesList;
    // Book pages have no import; the file filter follows the list's kind.
    if (m_list->kind == kBookPageList) return false;
    QString path;
    const QString filter =
        tiles ? QStringLiteral("Toliva Tiles (*.til)|*.til|") : QStringLiteral("Toliva Notes (*.mem)|*.mem|");
    if (!PickFileWithLastFolder(filter, this, path, kListFolderKey, false, QString(), tiles ? 7 : 11)) return false;
    // Read into a list of its own first: a file that cannot be read leaves
    // the sheet's items as they were.
    CKwENHList read(m_context.library, m_list->kind);
    if (!read.Load(m_context.library, path)) {
        showMessage(kLang11, QStringLiteral("gMSG_1"), 10, MB_OK | MB_ICONWARNING);
        return false;
    }
    // The old tiles' marks go before the items are replaced, as they can only be found through
    // those items' keys.
    for (auto& item : m_list->items) markTileHotkey(*item, false);
    // The sheet keeps its own path, so later saves still go to its file and not to the imported
    // one; all four headers, the lock code included, come from the file.
    const QString keptPath = m_list->path;
    m_list->items = std::move(read.items);
    m_list->colour = read.colour;
    for (int i = 0; i < 4; ++i) m_list->headers[i] = read.headers[i];
    m_list->path = keptPath;
    m_list->current = -1;
    m_pressed = -1;
    m_list->changed = true;
    // The new tiles' keys are marked without overwriting, and their labels published.
    MarkTileHotkeys();
    RenderAndUpdate();
    PublishTeXLabels();
    return true;
}

bool CKwCTSheet::ExportList() {
    const bool tiles = m_list->kind == kTilesList;
    if (m_list->kind == kBookPageList) return false;
    QString path;
    const QString filter = tiles ? QStringLiteral("Toliva Tiles (*.til)|*.til|All Files (*.*)|*.*||")
                                 : QStringLiteral("Toliva Notes (*.mem)|*.mem|All Files (*.*)|*.*||");
    if (!PickFileWithLastFolder(filter, this, path, kListFolderKey, true,
                                tiles ? QStringLiteral("*.til") : QStringLiteral(".mem"), tiles ? 7 : 11,
                                tiles ? QStringLiteral("MyTiles.til") : QStringLiteral("MyNote.mem")))
        return false;
    // Save may set the list's path to the exported file; it is put back so the sheet keeps saving
    // to its own file.
    const QString keptPath = m_list->path;
    const bool ok = m_list->Save(m_context.library, path);
    m_list->path = keptPath;
    if (!ok) showMessage(kLang11, QStringLiteral("gMSG_1"), 11, MB_OK | MB_ICONWARNING);
    return ok;
}

// ---- the hot-key dialog

void CKwCTSheet::EditTileHotkey() {
    CKwENH_EEL* item = m_list->currentItem();
    // Only a selected non-caption tile in tile mode has a hot key to edit.
    if (!item || item->IsCaption() || m_list->kind != kTilesList) return;
    HotkeyDialogSetup setup;
    setup.owner = this;
    setup.languageCode = m_context.app.languageCode();
    setup.pageRoot = m_context.library.programFolder + QStringLiteral("GenDef/");
    // The page shows the editor's caption here; for a tile it is the label.
    setup.textEditable = true;
    setup.modalRunner = runHotkeyDialog;
    setup.messages = &m_context.messageSink();
    setup.messageOwner = this;
    // The dialog speaks in positions; each maps to a tile key code and then to a virtual key, so
    // the dialog can test the combination against IsReservedHotkey.
    setup.virtualKeyOf = [](int position) { return VirtualKeyOfTileKeyCode(TileKeyCodeOfDialogPosition(position)); };
    setup.isReserved = IsReservedHotkey;
    const std::optional<HotkeyChoice> chosen =
        RunHotkeyDialog(setup, {item->ctrl != 0, item->shift != 0, item->alt != 0,
                                DialogPositionOfTileKeyCode(item->keyCode), item->texLabel});
    if (!chosen) return;

    const bool ctrl = chosen->ctrl, shift = chosen->shift, alt = chosen->alt;
    const int keyCode = TileKeyCodeOfDialogPosition(chosen->keyPosition);
    // Any other tile holding the chosen combination loses its key and its TeX label as well, since
    // clearTileHotkey clears both.
    if (keyCode > 0) {
        for (auto& other : m_list->items)
            if (other.get() != item && sameHotkey(*other, ctrl, shift, alt, keyCode)) clearTileHotkey(*other);
        // The old mark goes while the item still holds its old key; the new one is then set with
        // overwrite.
        markTileHotkey(*item, false);
        item->ctrl = ctrl;
        item->shift = shift;
        item->alt = alt;
        item->keyCode = keyCode;
        markTileHotkey(*item, true, true);
        // A tile with a picture also stores it in the user folder, in a file numbered by the key's
        // virtual key and modifiers.
        if (item->picture.hasBytes())
            WriteHktFile(HktFilePath(m_context.library.userFolder,
                                     HktFileNumber(VirtualKeyOfTileKeyCode(keyCode), ctrl, shift, alt)),
                         item->picture.bytes);
    } else {
        // Choosing no key removes the mark and the key, but the label below is still taken from
        // the dialog.
        markTileHotkey(*item, false);
        item->ctrl = item->shift = item->alt = 0;
        item->keyCode = 0;
    }
    QString label = chosen->text;
    while (label.startsWith(QLatin1Char('\\'))) label.remove(0, 1);
    item->texLabel = label;
    m_list->changed = true;
    // The labels are published again because the item's label may have changed or another tile may
    // have lost its own.
    PublishTeXLabels();
    RenderAndUpdate();
}

}  // namespace toliva
