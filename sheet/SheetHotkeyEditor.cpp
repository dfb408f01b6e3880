// Editing one hotkey binding on the "hot_key" page of the settings dialog.
#include "sheet/SheetHotkeyEditor.h"

#include "editing/HotkeyTable.h"
#include "model/tree/SymbolKey.h"
#include "platform/AppContext.h"
#include "sheet/SheetHost.h"
#include "uikit/HotkeyDialog.h"

#include <algorithm>

namespace toliva {

void SheetHotkeyEditor::Edit(const SymbolKey& key, bool fromPanel, const QString& caption) {
    // The user-symbol panel key has its own fixed key (F4).
    if (key.kind == 6 && key.code == 1) {
        if (!fromPanel) m_context.host.OpenUserSymbolPanel();
        return;
    }

    const HotkeyTable::Binding bound = m_context.table.GetBinding(key);
    HotkeyDialogSetup setup;
    setup.owner = m_context.owner;
    setup.languageCode = m_context.app.languageCode();
    setup.modalRunner = m_context.runDialog;
    // Dialog key positions are 1-based indexes into HotkeyDialogKeys, and any position outside 1
    // to size maps to 0. Position 0, which the page shows for an unbound key, therefore yields no
    // key, and the check below rejects it.
    setup.virtualKeyOf = [](int position) {
        return position < 1 || position > int(HotkeyDialogKeys().size()) ? 0
                                                                         : HotkeyDialogKeys()[size_t(position - 1)];
    };
    setup.isReserved = &IsReservedHotkey;
    const std::optional<HotkeyChoice> chosen = RunHotkeyDialog(
        setup, {bound.ctrl, bound.shift, bound.alt, bound.vk < 0 ? 0 : HotkeyDialogPosition(bound.vk), caption});
    // A cancelled page leaves the binding unchanged.
    if (!chosen) return;
    const int vk = setup.virtualKeyOf(chosen->keyPosition);
    if (vk <= 0) return;
    // The table stores a key index rather than the virtual key, so the chosen key is converted
    // before storing.
    m_context.table.SetBinding(key, HotkeyTable::KeyIndexOfVirtualKey(vk), chosen->ctrl, chosen->shift, chosen->alt);
}

}  // namespace toliva
