// Editing one hotkey binding of the sheet's hotkey table on the "hot_key"
// page of the settings dialog. The editor knows nothing of the sheet: it is
// handed the table, the window the page belongs to and the few services it
// asks for.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace toliva {

struct AppContext;
class CDlgGU;
class HotkeyTable;
class SheetHost;
struct SymbolKey;

class SheetHotkeyEditor {
public:
    // What the editor works with; every reference outlives it. runDialog is
    // read when a page opens: empty, the page runs its modal loop.
    struct Context {
        QWidget* owner = nullptr;
        AppContext& app;     // the language of the page
        SheetHost& host;     // opens the user-symbol panel
        HotkeyTable& table;  // the bindings edited
        const std::function<int(CDlgGU&)>& runDialog;
    };

    explicit SheetHotkeyEditor(const Context& context) : m_context(context) {}

    // Edits the binding of one key; caption names the symbol on the page. A
    // refused combination (no Ctrl or Alt, or one the editor keeps) is
    // reported and the page opens again. The user-symbol panel key is not
    // edited: the panel opens instead, unless the call comes from a panel.
    void Edit(const SymbolKey& key, bool fromPanel, const QString& caption);

private:
    Context m_context;
};

}  // namespace toliva
