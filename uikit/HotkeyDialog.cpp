/*
 * Runs the hot-key page in a loop: each pass builds a fresh CDlgGU from the current choice, runs
 * it modally, reads its items back and checks the result with the caller's callbacks. A refused
 * choice is warned about and becomes the starting state of the next pass, so the user edits what
 * was refused rather than the initial value. Cancel on any pass ends the loop with nullopt.
 */
#include "uikit/HotkeyDialog.h"

#include "platform/LangTable.h"
#include "platform/MessageSink.h"
#include "uikit/CDlgGU.h"

namespace toliva {
namespace {

// Property items of the page (group 0).
enum HotkeyPageItem : int { kItemCtrl = 0, kItemShift = 1, kItemAlt = 2, kItemKey = 3, kItemText = 4 };

// The refusals, as items of group "gMSG_2" of "LANG_05.xml".
enum Refusal : int { kAccepted = 0, kNeedsCtrlOrAlt = 1, kReserved = 2 };

Refusal refusalOf(const HotkeyDialogSetup& setup, const HotkeyChoice& choice) {
    // Without a virtualKeyOf callback every choice maps to 0 and is accepted unchecked.
    const int vk = setup.virtualKeyOf ? setup.virtualKeyOf(choice.keyPosition) : 0;
    if (vk <= 0) return kAccepted;
    // The Ctrl/Alt rule is checked before isReserved, so a Shift-only or bare key is refused with
    // item 1 even when it is also reserved.
    if (!choice.ctrl && !choice.alt) return kNeedsCtrlOrAlt;
    if (setup.isReserved && setup.isReserved(vk, choice.ctrl, choice.shift, choice.alt)) return kReserved;
    return kAccepted;
}

// The refusal value is the item index within group "gMSG_2".
void showRefusal(const HotkeyDialogSetup& setup, Refusal refusal) {
    LangTable messages(setup.languageCode, QStringLiteral("LANG_05.xml"));
    QString text = LoadLangString(messages, QStringLiteral("gMSG_2"), refusal);
    // A '|' in the language text marks a line break.
    text.replace(QLatin1Char('|'), QLatin1Char('\n'));
    // Falls back to the global sink when the setup names none.
    MessageSink& sink = setup.messages ? *setup.messages : messageSink();
    sink.show(text, QString(), MB_OK | MB_ICONWARNING, setup.messageOwner);
}

}  // namespace

std::optional<HotkeyChoice> RunHotkeyDialog(const HotkeyDialogSetup& setup, const HotkeyChoice& initial) {
    LangTable dialogTexts(setup.languageCode, QStringLiteral("DlgGU.xml"));
    const QString title = LoadLangString(dialogTexts, QStringLiteral("gTT_1"), 2);
    HotkeyChoice choice = initial;
    for (;;) {
        // A new dialog on each pass, seeded from choice, so a refused combination is shown again
        // as the user left it.
        CDlgGU dlg(setup.owner);
        dlg.pageFolder = QStringLiteral("hot_key");
        if (!setup.pageRoot.isEmpty()) dlg.pageRoot = setup.pageRoot;
        dlg.title = title;
        dlg.widthFactor = 1.0f;
        dlg.heightFactor = 0.8f;
        dlg.modalRunner = setup.modalRunner;
        if (setup.textEditable) dlg.editableTextItems = {kItemText};
        dlg.SetItemBool(0, kItemCtrl, choice.ctrl);
        dlg.SetItemBool(0, kItemShift, choice.shift);
        dlg.SetItemBool(0, kItemAlt, choice.alt);
        dlg.GetOrAddItem(0, kItemKey)->choice = choice.keyPosition;
        dlg.GetOrAddItem(0, kItemText)->text = choice.text;
        // Any result other than IDOK counts as a cancel.
        if (dlg.DoModal() != IDOK) return std::nullopt;

        choice.ctrl = dlg.propertyList.GetItemBool(0, kItemCtrl);
        choice.shift = dlg.propertyList.GetItemBool(0, kItemShift);
        choice.alt = dlg.propertyList.GetItemBool(0, kItemAlt);
        choice.keyPosition = dlg.propertyList.GetItemChoice(0, kItemKey);
        choice.text = dlg.GetOrAddItem(0, kItemText)->text;
        const Refusal refusal = refusalOf(setup, choice);
        if (refusal == kAccepted) return choice;
        showRefusal(setup, refusal);
    }
}

}  // namespace toliva
