// The hot-key dialog: the "hot_key" page of the settings dialog (CDlgGU) shown
// again and again until the user cancels or picks a combination the caller
// can take. The editor's hot keys and the tiles' hot keys both ask through it;
// what a key means and which combinations are kept stays with the caller.
#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace toliva {

class CDlgGU;
class MessageSink;

// What the page shows and what the user chose on it.
struct HotkeyChoice {
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    int keyPosition = 0;  // position in the page's key list; 0 is "none"
    QString text;         // the page's text field: a caption, or a label
};

struct HotkeyDialogSetup {
    QWidget* owner = nullptr;
    QString languageCode;
    // The folder of the page sets; empty: "GenDef/" beside the program.
    QString pageRoot;
    // The text field takes typed text (else it only shows the text).
    bool textEditable = false;
    // Runs the dialog in place of its modal loop (see CDlgGU::modalRunner).
    std::function<int(CDlgGU&)> modalRunner;
    // Where refusals are shown, and the window they belong to.
    MessageSink* messages = nullptr;
    void* messageOwner = nullptr;
    // The virtual key of a key position; 0 or below when the position names
    // no key (such a choice is taken without the checks below).
    std::function<int(int keyPosition)> virtualKeyOf;
    // Combinations that belong to the editor itself.
    std::function<bool(int vk, bool ctrl, bool shift, bool alt)> isReserved;
};

// Shows the page with initial until the user cancels (nullopt) or confirms a
// choice. A key without Ctrl or Alt, and a reserved combination, are refused
// with a warning (items 1 and 2 of group "gMSG_2" of "LANG_05.xml") and the
// page shows the refused choice again.
std::optional<HotkeyChoice> RunHotkeyDialog(const HotkeyDialogSetup& setup, const HotkeyChoice& initial);

}  // namespace toliva
