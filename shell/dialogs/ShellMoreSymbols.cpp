/*
 * Runs the more-symbols dialog for a strip group and hands the resulting key back to the caller. A
 * ViewSheetForMenu adapter forwards the dialog's symbol-menu queries and actions to the view and
 * its sheet. The dialog gets it only when picking, not replacing, and only when the view has a
 * sheet.
 */
#include "shell/dialogs/ShellMoreSymbols.h"

#include "model/tree/EqModel.h"
#include "panels/CDialogMoreSym.h"
#include "panels/CKwTBG.h"
#include "platform/MessageSink.h"
#include "sheet/CKwEESheet.h"
#include "shell/CTolivaView.h"

namespace toliva {

namespace {

// The symbol menu's view of the sheet: its marks, hot keys and TeX hints.
class ViewSheetForMenu : public SymbolMenuSheet {
public:
    explicit ViewSheetForMenu(CTolivaView& view) : m_view(view) {}
    bool HasMarkedElements() const override { return EquationHasMarks(m_view.sheet()->equation()); }
    QString HotkeyText(const SymbolKey& key) const override {
        return m_view.sheet()->hotkeys().GetKeysText(key, false);
    }
    QString TeXHint(const SymbolKey& key) const override { return m_view.texHint(key); }
    void ReplaceMarked(const SymbolKey& key) override { m_view.ReplaceMarkedWithSymbol(key); }
    // The picker is a symbol panel: the hot key keeps the symbol's own key.
    void EditHotkey(const SymbolKey& key, const QString& hint) override {
        // The true flag is what keeps the symbol's own key for the hot key.
        m_view.sheet()->EditHotkey(key, true, hint);
    }

private:
    CTolivaView& m_view;
};

}  // namespace

ShellMoreSymbolsPicker::ShellMoreSymbolsPicker(CTolivaView& view) : m_view(view) {}

bool ShellMoreSymbolsPicker::pick(CKwTBG& group, bool largeCells, bool replaceMode, SymbolKey& key) {
    CDialogMoreSym dialog(&group.nodes(), group.context(), &m_view);
    // The adapter lives on this call's stack, so it is gone once the dialog has returned.
    ViewSheetForMenu sheet(m_view);
    dialog.m_bReplaceMode = replaceMode;
    dialog.m_bLargeCells = largeCells;
    dialog.m_currentKey = key;
    // Both keys start as the incoming key, so confirming without a change gives it back.
    dialog.m_chosenKey = key;
    if (!replaceMode && m_view.sheet()) dialog.m_pSheet = &sheet;
    dialog.trackMenu = m_view.trackMenu;
    dialog.runModal = runDialog;
    if (dialog.DoModal() != IDOK) return false;
    // Replace mode reports the current key, picking the chosen one; on cancel the key is left
    // untouched.
    key = replaceMode ? dialog.m_currentKey : dialog.m_chosenKey;
    return true;
}

}  // namespace toliva
