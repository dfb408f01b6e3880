// The main view's menus: the hot-key menu of a tool-bar button and the symbol
// context menu of a strip cell, and what each of their entries does. The
// menus know nothing of the view: they are handed the windows they read and
// the few view operations an entry asks for.
#pragma once

#include <QPoint>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <utility>

class QWidget;

namespace toliva {

struct AppContext;
struct AppSettings;
class CDlgToolbar;
class CKwEESheet;
class CKwMenu;
class CKwTBPanel_Scr;
class CTeXCode;
struct SymbolKey;

class ViewMenuCommands {
public:
    // What the menus work with; every reference outlives them. trackMenu is
    // read when a menu opens: empty, the menu runs its own tracking.
    struct Context {
        QWidget* owner = nullptr;                  // the menus' parent
        AppContext& app;                           // the language
        AppSettings& settings;                     // the option of the groups' own colours
        const std::unique_ptr<CTeXCode>& texCode;  // the TeX hints (may be missing)
        const std::function<unsigned(CKwMenu&, QPoint)>& trackMenu;
        // The view's windows as they are now (null: not there), and whether
        // the strip has its more-symbols picker.
        std::function<CKwEESheet*()> sheet;
        std::function<CKwTBPanel_Scr*()> strip;
        std::function<std::array<const CDlgToolbar*, 2>()> toolbars;
        std::function<bool()> hasPicker;
        // The strip painted in the groups' colours again, and the interface
        // settings dialog.
        std::function<void()> applyPanelColours;
        std::function<void()> showSettings;
    };

    explicit ViewMenuCommands(Context context) : m_context(std::move(context)) {}

    // The one-entry hot-key menu of a tool-bar button (commands 5, 6, 22 to
    // 26, 255, 256); false when the command has none.
    bool ShowHotkeyMenu(int command, QPoint screenPoint);
    // The caption of the tool-bar button that carries the command (title,
    // else tip, without the part after a tab); empty when no bar has it.
    QString ToolbarButtonCaption(int command) const;
    // The symbol context menu of a strip cell.
    void ShowSymbolMenu(const SymbolKey& key, QPoint screenPoint, bool groupAllowsReplace);
    // The "TeX : ..." hint of a symbol key (the hot-key page's caption).
    QString TeXHint(const SymbolKey& key) const;
    // The key's symbol, built alone, in place of every marked run of the sheet.
    void ReplaceMarkedWithSymbol(const SymbolKey& key);

private:
    unsigned track(CKwMenu& menu, QPoint screenPoint) const;

    Context m_context;
};

}  // namespace toliva
