// Editing one hotkey binding on the "hot_key" page of the settings dialog.
#include "sheet/CKwEESheet.h"

#include "platform/LangTable.h"
#include "platform/MessageSink.h"
#include "uikit/CDlgGU.h"
#include "uikit/LangTable.h"

#include <algorithm>

namespace toliva {

namespace {

// Property items of the page (group 0).
enum HotkeyPageItem : int { kItemCtrl = 0, kItemShift = 1, kItemAlt = 2, kItemKey = 3, kItemCaption = 4 };

// True only for the four consecutive codes 0x25 to 0x28.
bool isArrowKey(int vk) { return vk >= 0x25 && vk <= 0x28; }

}  // namespace

// Tells whether a combination is one the built-in keys already take (Ctrl+1..6, listed Ctrl
// letters, Ctrl+Shift+C/V, Alt+Return or arrows, Ctrl+Alt+arrows); built-in keys run before the
// hotkey table, so such a binding would never fire.
bool CKwEESheet::IsReservedHotkey(int vk, bool ctrl, bool shift, bool alt) {
    if (ctrl && !shift && !alt) {
        if (vk >= '1' && vk <= '6') return true;
        static constexpr char kLetters[] = "ABCGIMNSTVWXYZ";
        // end()-1 skips the string's terminating zero, so only the fourteen letters match: 'G'
        // gives true, 'D' false.
        return vk >= 'A' && vk <= 'Z' &&
               std::find(std::begin(kLetters), std::end(kLetters) - 1, char(vk)) != std::end(kLetters) - 1;
    }
    if (ctrl && shift && !alt) return vk == 'C' || vk == 'V';
    if (alt && !ctrl && !shift) return vk == 0x0D || isArrowKey(vk);
    if (ctrl && alt && !shift) return isArrowKey(vk);
    return false;
}

// Kind 6 with code 1 only opens the user-symbol panel, and not when the request came from that
// panel.
void CKwEESheet::EditHotkey(const SymbolKey& key, bool fromPanel, const QString& caption) {
    // The user-symbol panel key has its own fixed key (F4).
    if (key.kind == 6 && key.code == 1) {
        if (!fromPanel) m_host->OpenUserSymbolPanel();
        return;
    }

    const HotkeyTable::Binding bound = m_hotkeys->GetBinding(key);
    bool ctrl = bound.ctrl, shift = bound.shift, alt = bound.alt;
    int position = bound.vk < 0 ? 0 : HotkeyDialogPosition(bound.vk);

    LangTable messages(m_app.languageCode(), QStringLiteral("LANG_05.xml"));
    LangTable dialogTexts(m_app.languageCode(), QStringLiteral("DlgGU.xml"));
    const QString title = LoadLangString(dialogTexts, QStringLiteral("gTT_1"), 2);
    // After each warning the dialog reopens with the user's last choices; only Cancel, an invalid
    // key or a stored binding ends the loop.
    for (;;) {
        CDlgGU dlg(this);
        dlg.pageFolder = QStringLiteral("hot_key");
        dlg.title = title;
        dlg.widthFactor = 1.0f;
        dlg.heightFactor = 0.8f;
        dlg.modalRunner = runSettingsDialog;
        dlg.SetItemBool(0, kItemCtrl, ctrl);
        dlg.SetItemBool(0, kItemShift, shift);
        dlg.SetItemBool(0, kItemAlt, alt);
        dlg.GetOrAddItem(0, kItemKey)->choice = position;
        dlg.GetOrAddItem(0, kItemCaption)->text = caption;
        if (dlg.DoModal() != IDOK) return;

        ctrl = dlg.propertyList.GetItemBool(0, kItemCtrl);
        shift = dlg.propertyList.GetItemBool(0, kItemShift);
        alt = dlg.propertyList.GetItemBool(0, kItemAlt);
        position = dlg.propertyList.GetItemChoice(0, kItemKey);
        // Position 0 (no key chosen) or past the list leaves the binding unchanged.
        if (position < 1 || position > int(HotkeyDialogKeys().size())) return;
        const int vk = HotkeyDialogKeys()[size_t(position - 1)];
        // A binding needs Ctrl or Alt; Shift alone or no modifier is refused with warning 1.
        if (!ctrl && !alt) {
            LangMessageBox(messages, QStringLiteral("gMSG_2"), 1, MB_OK | MB_ICONWARNING);
            continue;
        }
        if (IsReservedHotkey(vk, ctrl, shift, alt)) {
            LangMessageBox(messages, QStringLiteral("gMSG_2"), 2, MB_OK | MB_ICONWARNING);
            continue;
        }
        m_hotkeys->SetBinding(key, HotkeyTable::KeyIndexOfVirtualKey(vk), ctrl, shift, alt);
        return;
    }
}

}  // namespace toliva
