#include "shell/ViewMenuCommands.h"

#include "editing/EditDialogs.h"
#include "editing/HotkeyTable.h"
#include "model/tree/EqModel.h"
#include "model/tree/SymbolKey.h"
#include "panels/CDlgToolbar.h"
#include "panels/CKwTBPanel.h"
#include "platform/AppContext.h"
#include "platform/LangTable.h"
#include "sheet/CKwEESheet.h"
#include "shell/settings/AppSettings.h"
#include "tex/TeXCode.h"
#include "uikit/CKwMenu.h"
#include "uikit/LangTable.h"

#include <algorithm>
#include <iterator>

namespace toliva {

namespace {

// The tool-bar commands whose buttons offer their hot key on a right click.
constexpr int kHotkeyCommands[] = {5, 6, 22, 23, 24, 25, 26, 255, 256};

// The entries of the symbol context menu.
enum SymbolMenuId : unsigned {
    kMenuTeXHint = 2,
    kMenuHotkey = 3,
    kMenuReplaceCell = 4,
    kMenuGroupColour = 5,
    kMenuOwnColours = 6,
    kMenuSettings = 7,
    kMenuReplaceMarked = 8,
};

}  // namespace

unsigned ViewMenuCommands::track(CKwMenu& menu, QPoint screenPoint) const {
    return m_context.trackMenu ? m_context.trackMenu(menu, screenPoint) : menu.TrackPopupMenu(screenPoint);
}

QString ViewMenuCommands::TeXHint(const SymbolKey& key) const {
    return m_context.texCode ? m_context.texCode->TeXHintText(key.kind, key.code, key.ch) : QString();
}

void ViewMenuCommands::ReplaceMarkedWithSymbol(const SymbolKey& key) {
    CKwEESheet* sheet = m_context.sheet();
    if (!sheet) return;
    // The symbol is built alone and put in place of every marked run.
    std::function<void(EqModel*)> copy = std::move(sheet->copyFreshEquation);
    sheet->copyFreshEquation = [sheet](EqModel* built) { sheet->ReplaceAllMarked(built); };
    sheet->ExecuteSymbolKey(key, true);
    sheet->copyFreshEquation = std::move(copy);
}

// ---- the hot-key menu of a tool-bar button

bool ViewMenuCommands::ShowHotkeyMenu(int command, QPoint screenPoint) {
    if (std::find(std::begin(kHotkeyCommands), std::end(kHotkeyCommands), command) == std::end(kHotkeyCommands))
        return false;
    CKwEESheet* sheet = m_context.sheet();
    const SymbolKey key{kSymbolKindCommandAlt, command, 0};
    CKwMenu menu(m_context.owner);
    menu.AppendItem(MF_STRING, kMenuHotkey, sheet->hotkeys().GetKeysText(key, false), QStringLiteral("menu\\HotKey"));
    if (track(menu, screenPoint) != kMenuHotkey) return true;
    // The dialog names what the key is for: the command's TeX hint, else
    // the button's own caption.
    QString caption = TeXHint(key);
    if (caption.isEmpty()) caption = ToolbarButtonCaption(command);
    sheet->EditHotkey(key, false, caption);
    return true;
}

QString ViewMenuCommands::ToolbarButtonCaption(int command) const {
    for (const CDlgToolbar* bar : m_context.toolbars()) {
        if (!bar) continue;
        for (const auto& button : bar->buttons()) {
            if (button->isSeparator() || button->command != command) continue;
            // The text before the tab; the part after it is the usage hint.
            for (const QString& text : {button->title, button->tip}) {
                const QString shown = text.section(QLatin1Char('\t'), 0, 0).trimmed();
                if (!shown.isEmpty()) return shown;
            }
        }
    }
    return {};
}

// ---- the symbol context menu of a strip cell

void ViewMenuCommands::ShowSymbolMenu(const SymbolKey& key, QPoint screenPoint, bool groupAllowsReplace) {
    CKwEESheet* sheet = m_context.sheet();
    const QString code = m_context.app.languageCode();
    AppSettings& s = m_context.settings;
    LangTable popup11(code, QStringLiteral("LANG_11.xml"));
    LangTable popup12(code, QStringLiteral("LANG_12.xml"));
    const QString group = QStringLiteral("gPOP_1");
    const auto separator = [](CKwMenu& m) { m.AppendItem(MF_SEPARATOR, 0, QString()); };

    CKwMenu menu(m_context.owner);
    if (EquationHasMarks(sheet->equation()) && key.kind != 2) {
        menu.AppendItem(MF_STRING, kMenuReplaceMarked, popup11, group, 20, QStringLiteral("menu\\Replace"));
        separator(menu);
    }
    if (key.code < 10000) {
        menu.AppendItem(MF_STRING, kMenuHotkey, sheet->hotkeys().GetKeysText(key, false),
                        QStringLiteral("menu\\HotKey"));
        separator(menu);
    }
    const QString hint = TeXHint(key);
    if (!hint.isEmpty()) {
        menu.AppendItem(MF_OWNERDRAW | MF_GRAYED, kMenuTeXHint, hint);
        separator(menu);
    }
    if (groupAllowsReplace) {
        menu.AppendItem(MF_STRING, kMenuReplaceCell, popup12, group, 1);
        separator(menu);
    }
    menu.AppendItem(s.panelOptions[1] ? MF_CHECKED : MF_STRING, kMenuOwnColours, popup12, group, 3);
    if (s.panelOptions[1]) {
        menu.AppendItem(MF_STRING, kMenuGroupColour, popup12, group, 2, QStringLiteral("menu\\Color"));
        separator(menu);
    }
    menu.AppendItem(MF_STRING, kMenuSettings, popup12, group, 4);

    const unsigned chosen = track(menu, screenPoint);
    CKwTBPanel_Scr* strip = m_context.strip();
    switch (chosen) {
    case kMenuReplaceMarked: ReplaceMarkedWithSymbol(key); break;
    // The strip is a symbol panel: its user-symbol cell keeps its own key.
    case kMenuHotkey: sheet->EditHotkey(key, true, hint); break;
    case kMenuReplaceCell:
        // Another of the group's symbols in the cell right-clicked (the
        // more-symbols picker in replace mode).
        if (CKwTBG* g = strip ? strip->pressedGroup() : nullptr) {
            if (!m_context.hasPicker()) ShowNotAvailableYet(m_context.app.languageCode(), Unavailable::Dialog);
            else if (g->ReplaceCellSymbol()) strip->Redraw();
        }
        break;
    case kMenuGroupColour:
        if (CKwTBG* g = strip ? strip->pressedGroup() : nullptr) strip->ChooseGroupColour(g);
        break;
    case kMenuOwnColours:
        s.panelOptions[1] = !s.panelOptions[1];
        m_context.applyPanelColours();
        break;
    case kMenuSettings: m_context.showSettings(); break;
    default: break;
    }
}

}  // namespace toliva
