/*
 * Implements the sheet's editing dialogs. Each method builds a panel dialog over the app's context
 * and the owner widget, copies request fields in, runs it and copies results out only on OK. Each
 * method has a matching run member; when set, it replaces that dialog's modal loop. Most panel
 * dialogs take a PanelContext made by panelContext from the app's current settings. chooseMatrix
 * gives its dialog a callback to askEntryName, so a fill button opens the word dialog inside the
 * matrix dialog.
 */
#include "shell/dialogs/ShellEditDialogs.h"

#include "panels/CDialogSetString.h"
#include "panels/CDlgCreateAW.h"
#include "panels/CDlgSelSym.h"
#include "panels/CDlgSetMatVecSL.h"
#include "panels/CDlgSetMatrix.h"
#include "platform/MessageSink.h"
#include "sheet/CKwEESheet.h"
#include "shell/CTolivaApp.h"
#include "shell/CTolivaDoc.h"
#include "shell/CTolivaView.h"
#include "shell/PanelContextFromSettings.h"
#include "shell/dialogs/CDialogPrint.h"
#include "shell/dialogs/CEESettingDlg.h"
#include "shell/pages/CEEDPP_SCTeX.h"
#include "uikit/Utilities.h"

namespace toliva {

ShellEditDialogs::ShellEditDialogs(CTolivaApp& app, CKwEESheet& sheet, QWidget* owner)
    : UnavailableEditDialogs(app.context().languageCode()), m_app(app), m_sheet(sheet), m_owner(owner) {}

int ShellEditDialogs::equationSettings(EqModel* eq, bool officeMode) {
    // Without an equation nothing opens and 0 is returned.
    if (!eq) return 0;
    EquationSettingsContext context{m_app.context(), m_app.settings(), m_app.m_strProgramFolder, m_app.m_fontUI, {}};
    // The shortcut page lists the view's symbol strip and opens its LaTeX pane.
    std::unique_ptr<ShortcutSources> shortcuts;
    // Shortcut sources exist only when the owner is a CTolivaView; the unique_ptr is declared
    // before the dialog, so it outlives the raw pointer the context holds.
    if (auto* view = dynamic_cast<CTolivaView*>(m_owner)) shortcuts = MakeViewShortcutSources(*view);
    context.shortcuts = shortcuts.get();
    CEESettingDlg dialog(context, m_owner);
    dialog.m_bRestricted = officeMode;
    dialog.m_pTarget = &m_sheet;
    if (runSettings) dialog.runModal = runSettings;
    // Only a result of 1 counts as OK; any other result gives 0.
    return dialog.DoModal() == 1 ? 1 : 0;
}

void ShellEditDialogs::print(EqModel* eq) {
    if (!eq) return;
    // The title is empty when the app has no document.
    PrintDialogContext context{m_app.context(), m_app.renderContext(), GetUIFontName(), m_app.settings().uiMetric,
                               m_app.document() ? m_app.document()->GetTitle() : QString()};
    CDialogPrint dialog(context, m_owner);
    dialog.m_pTarget = &m_sheet;
    if (runPrint) dialog.runModal = runPrint;
    dialog.DoModal();
}

bool ShellEditDialogs::askString(StringRequest& request) {
    CDialogSetString dialog(m_app.context().languageCode(), m_owner);
    dialog.m_strTitle = request.title;
    dialog.m_strPrompt = request.prompt;
    dialog.m_strText = request.text;
    dialog.m_bShowCheck = request.showCheck;
    dialog.m_bChecked = request.checked;
    dialog.m_strCheckCaption = request.checkCaption;
    dialog.m_bPassword = request.password;
    // Live preview switches the dialog to numeric input with an Apply button; each apply passes
    // the amount straight to the sheet, whether or not the dialog later ends with OK.
    if (request.livePreview) {
        dialog.m_bShowApply = true;
        dialog.m_nNumericMode = 1;
        dialog.m_applyValue = [this](float amount) { m_sheet.SetCustomSpaceWidth(amount); };
    }
    if (runString) dialog.runModal = runString;
    // On cancel the request keeps its original text and checked state.
    if (dialog.DoModal() != IDOK) return false;
    request.text = dialog.m_strText;
    request.checked = dialog.m_bChecked;
    return true;
}

bool ShellEditDialogs::selectSymbol(int, GlyphOutline* out) {
    CDlgSelSym dialog(panelContext(), m_owner);
    // The picker fills the slot only when OK closes it with a valid choice.
    dialog.m_pPendingGlyph = out;
    if (runSelectSymbol) dialog.runModal = runSelectSymbol;
    return dialog.DoModal() == IDOK;
}

PanelContext ShellEditDialogs::panelContext() const {
    PanelContext context;
    // Built anew on each call from the app's current settings.
    FillPanelContext(context, m_app.context(), m_app.settings(), m_app.m_strProgramFolder);
    return context;
}

bool ShellEditDialogs::askEntryName(QString& name, int& style) {
    // The word dialog without its enable box, italic preset; its style
    // becomes the style the names are typed in.
    CDlgCreateAW dialog(panelContext(), m_owner);
    dialog.m_nMode = 1;
    dialog.m_nStyle = 1;
    if (runEntryName) dialog.runModal = runEntryName;
    if (dialog.DoModal() != IDOK) return false;
    name = dialog.m_strWord;
    style = dialog.m_nStyle;
    // OK with an empty name counts as a refusal, although name and style have already been
    // overwritten.
    return !name.isEmpty();
}

bool ShellEditDialogs::chooseMatrix(const MatrixRequest& request, MatrixChoice* out) {
    CDlgSetMatrix dialog(panelContext(), m_owner);
    dialog.m_nMode = request.mode;
    // A negative alignment keeps the dialog's own default.
    if (request.alignment >= 0) dialog.m_nAlign = uint16_t(request.alignment);
    dialog.m_bShowFillButtons = !request.hideFill;
    QStringList names;
    // The dialog gets a list to fill only when names are wanted; otherwise out->names stays empty.
    if (request.wantNames) dialog.m_pNames = &names;
    dialog.askEntryName = [this](QString& name, int& style) { return askEntryName(name, style); };
    if (runMatrix) dialog.runModal = runMatrix;
    if (dialog.DoModal() != IDOK) return false;
    // A null out still reports OK, without copying anything.
    if (!out) return true;
    *out = MatrixChoice{};
    out->rows = dialog.m_nRows;
    out->columns = dialog.m_nCols;
    out->alignment = dialog.m_nAlign;
    out->lineSpacingEntry = dialog.m_nLineSpacing;
    out->scriptSize = dialog.m_nScriptSize != 0;
    // With the fill buttons hidden, partition is false even if the dialog reports one.
    out->partition = dialog.m_nPartition != 0 && !request.hideFill;
    out->names = names;
    out->entryStyle = dialog.m_nEntryStyle;
    return true;
}

bool ShellEditDialogs::editMatrixLines(MatrixLinesRequest& request) {
    // A matrix that CanEditRuleLines rejects opens no dialog and returns false, the same as a
    // cancel.
    if (!CanEditRuleLines(request.columns, request.rows)) return false;
    CDlgSetMatVecSL dialog(panelContext(), m_owner);
    dialog.m_nColumns = request.columns;
    dialog.m_nRows = request.rows;
    // The rules are copied into the dialog and are copied back only on OK, so Cancel leaves the
    // request unchanged.
    std::copy(std::begin(request.rules), std::end(request.rules), dialog.m_record.begin());
    if (runMatrixLines) dialog.runModal = runMatrixLines;
    if (dialog.DoModal() != IDOK) return false;
    std::copy(dialog.m_record.begin(), dialog.m_record.end(), std::begin(request.rules));
    return true;
}

}  // namespace toliva
