#include "shell/ViewSettings.h"

#include "panels/CKwTBPanel.h"
#include "platform/AppContext.h"
#include "platform/LangTable.h"
#include "platform/MessageSink.h"
#include "platform/gdiplus/GpTypes.h"
#include "sheet/CKwEESheet.h"
#include "shell/ShellTexts.h"
#include "shell/core/RecognitionClient.h"
#include "shell/dialogs/CRecognitionSettingsDlg.h"
#include "shell/settings/AppSettings.h"
#include "uikit/CDlgAMF.h"
#include "uikit/CDlgGU.h"
#include "uikit/LangTable.h"
#include "uikit/WindowMessages.h"

#include <algorithm>

namespace toliva {

namespace {

// The items of the interface settings dialog (group = page): where each
// value lives, how the page shows it and what the reset button puts back.
enum class ItemKind { Colour, Number, Flag, Choice };
struct SettingsItem {
    int group;
    int item;
    ItemKind kind;
    int resetValue;
    uint32_t AppSettings::*colour = nullptr;  // Colour
    int AppSettings::*number = nullptr;       // Number, Choice
    int panelOption = -1;                     // Flag: "TBP" bit
};

constexpr SettingsItem colourItem(int group, int item, int reset, uint32_t AppSettings::*field) {
    return {group, item, ItemKind::Colour, reset, field, nullptr, -1};
}
constexpr SettingsItem numberItem(int group, int item, int reset, int AppSettings::*field,
                                  ItemKind kind = ItemKind::Number) {
    return {group, item, kind, reset, nullptr, field, -1};
}
constexpr SettingsItem flagItem(int group, int item, bool reset, int bit) {
    return {group, item, ItemKind::Flag, reset ? 1 : 0, nullptr, nullptr, bit};
}

// The reset value of "ScrTabBkClr" (0xF0E6E6) is not its default at load
// (0xF0E6EA); both are kept as the program has always had them.
const SettingsItem kSettingsItems[] = {
    // The window.
    colourItem(0, 0, 0xF0F0F0, &AppSettings::uiBack),
    flagItem(0, 1, false, 2),  // tool bar and strip above the sheet
    flagItem(0, 2, true, 3),   // the top border line
    numberItem(0, 3, 0, &AppSettings::uiSizeStep, ItemKind::Choice),
    // The symbol strip.
    colourItem(1, 0, 0xF0E6E6, &AppSettings::scrTabBack),
    colourItem(1, 1, 0xAAE6AA, &AppSettings::markerBar),
    numberItem(1, 2, 50, &AppSettings::tabGrad),
    numberItem(1, 3, 25, &AppSettings::buttonAero),
    numberItem(1, 4, 75, &AppSettings::buttonGrad),
    flagItem(1, 5, true, 1),  // the groups' own colours
    flagItem(1, 6, true, 0),  // arched tabs
    // The formula tiles.
    numberItem(2, 0, 2, &AppSettings::tilesAero),
    numberItem(2, 1, 0, &AppSettings::tilesGrad),
};

int fieldValue(const SettingsItem& it, const AppSettings& s) {
    switch (it.kind) {
    case ItemKind::Colour: return int(s.*it.colour);
    case ItemKind::Flag: return s.panelOptions[size_t(it.panelOption)] ? 1 : 0;
    case ItemKind::Number:
    case ItemKind::Choice: return s.*it.number;
    }
    return 0;
}

void setField(const SettingsItem& it, AppSettings& s, int value) {
    switch (it.kind) {
    case ItemKind::Colour: s.*it.colour = uint32_t(value) & 0xFFFFFFu; break;
    case ItemKind::Flag: s.panelOptions[size_t(it.panelOption)] = value != 0; break;
    case ItemKind::Number:
    case ItemKind::Choice: s.*it.number = value; break;
    }
}

void showOnPage(CDlgGU& dialog, const SettingsItem& it, int value) {
    switch (it.kind) {
    case ItemKind::Colour:
    case ItemKind::Number: dialog.SetItemInt(it.group, it.item, value); break;
    case ItemKind::Flag: dialog.SetItemBool(it.group, it.item, value != 0); break;
    case ItemKind::Choice:
        if (PropertyItem* p = dialog.GetOrAddItem(it.group, it.item)) p->choice = value;
        break;
    }
}

int readFromPage(const CKwPGL& list, const SettingsItem& it) {
    switch (it.kind) {
    case ItemKind::Flag: return list.GetItemBool(it.group, it.item) ? 1 : 0;
    case ItemKind::Choice: return list.GetItemChoice(it.group, it.item);
    case ItemKind::Colour:
    case ItemKind::Number: return list.GetItemInt(it.group, it.item);
    }
    return 0;
}

}  // namespace

// ---- the interface settings dialog

bool ViewSettings::ShowDialog() {
    if (m_dialog) return true;
    const AppSettings& s = m_context.settings;
    LangTable texts(m_context.app.languageCode(), QStringLiteral("DlgGU.xml"));
    CDlgGU dialog(m_context.owner);
    dialog.pageFolder = QStringLiteral("AppSet");
    dialog.title = LoadLangString(texts, QStringLiteral("gTT_1"), 1);
    dialog.pageListFraction = 0.26f;
    dialog.widthFactor = 0.72f;
    dialog.gridVerticalFraction = -0.1f;
    dialog.heightFactor = 1.0f;
    // Apply (code 0) and Defaults (code 1).
    dialog.showButton3 = true;
    dialog.showButton1389 = true;
    dialog.modalRunner = m_context.runDialog;
    for (const SettingsItem& it : kSettingsItems) showOnPage(dialog, it, fieldValue(it, s));

    m_dialog = &dialog;
    const int result = dialog.DoModal();
    m_dialog = nullptr;
    if (result == IDOK) apply(dialog);
    return true;
}

void ViewSettings::OnDialogButton(CDlgGU* dialog, int code) {
    if (!dialog) return;
    // Another settings dialog the view owns (the recognition settings): its
    // button is the sheet's, which opens the help document it names.
    if (dialog != m_dialog) {
        if (CKwEESheet* sheet = m_context.sheet())
            SendWindowMessage(sheet, WM_SETTINGS_DIALOG_BUTTON, reinterpret_cast<intptr_t>(dialog), code);
        return;
    }
    if (code == 0) {
        apply(*dialog);
    } else if (code == 1) {
        for (const SettingsItem& it : kSettingsItems) showOnPage(*dialog, it, it.resetValue);
        if (CDlgAMF* grid = dialog->Grid()) grid->RenderPage();
    }
}

void ViewSettings::apply(CDlgGU& dialog) {
    AppSettings& s = m_context.settings;
    const int sizeStep = s.uiSizeStep;
    for (const SettingsItem& it : kSettingsItems) setField(it, s, readFromPage(dialog.propertyList, it));
    if (s.uiSizeStep != sizeStep) {
        // The interface scale is fixed at start-up.
        LangTable texts(m_context.app.languageCode(), QStringLiteral("LANG_12.xml"));
        LangMessageBox(texts, QStringLiteral("gMSG_1"), 1, MB_OK | MB_ICONINFORMATION);
    }
    ApplyPanelColours(false);
    // The strip and the side panel draw with the new style.
    if (CKwTBPanel_Scr* strip = m_context.strip()) {
        strip->RefreshStyle();
        if (strip->isVisible()) strip->Redraw();
    }
    m_context.redrawSidePanel();
    if (s.viewMode != 1) m_context.relayout();
}

// ---- the symbol groups' colours

void ViewSettings::FillStripGroupColours(const AppSettings& settings, std::array<uint32_t, 12>& colours) {
    if (settings.panelOptions[1]) {
        const std::array<uint32_t, 12> own = LoadPanelGroupColours();
        for (size_t i = 0; i < size_t(kStripGroupCount); ++i) colours[i] = gp::ArgbFromColorref(own[i]);
    } else {
        // The groups' colours are ARGB: the background's COLORREF is turned
        // into an opaque colour as the groups' own are.
        for (size_t i = 0; i < size_t(kStripGroupCount); ++i) colours[i] = gp::ArgbFromColorref(settings.uiBack);
    }
}

void ViewSettings::ApplyPanelColours(bool redraw) {
    CKwTBPanel_Scr* strip = m_context.strip();
    if (!strip) return;
    // The strip reads the option of the groups' own colours from its context.
    m_context.refreshPanelContext();
    std::array<uint32_t, 12> colours{};
    FillStripGroupColours(m_context.settings, colours);
    const int count = std::min(strip->groupCount(), int(kStripGroupCount));
    for (int i = 0; i < count; ++i) {
        CKwTBG* group = strip->group(i);
        // A group's own colour follows it when the tabs are reordered.
        const int slot = std::clamp(strip->colourSlotOf(i), 0, int(colours.size()) - 1);
        group->fillColour = colours[size_t(slot)];
        group->redraw = 1;
    }
    if (redraw && strip->isVisible()) strip->Redraw();
}

void ViewSettings::MarkSymbolGroupsChanged() {
    CKwTBPanel_Scr* strip = m_context.strip();
    if (!strip) return;
    strip->MarkGroupsChanged();
    if (strip->isVisible()) strip->Redraw();
}

// ---- the recognition settings and help

bool ViewSettings::ShowRecognitionSettings(QWidget* owner) {
    CRecognitionSettingsDlg dialog(owner ? owner : m_context.owner, m_context.app.languageCode(), m_context.tempFolder,
                                   RecognitionEndpoints{}.webServicePage);
    dialog.Run(m_context.runDialog);
    return true;
}

void ViewSettings::OpenHelpDocument(int kind) {
    if (kind == 1) {
        OpenMakerLink(MakerProductPage, m_context.app.lanSel);
        return;
    }
    m_context.sheet()->OpenHelpDocument(kind == 0 ? QStringLiteral("Help.pdf") : QStringLiteral("OCR_Help.pdf"));
}

}  // namespace toliva
