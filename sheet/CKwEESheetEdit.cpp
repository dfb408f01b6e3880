// The sheet's editing entry points: caret placement, selection, styles and
// marks, undo and redo, the command dispatcher, symbol keys and the keys.
// The tree operations themselves live in editing/.
#include "sheet/CKwEESheet.h"

#include "editing/CaretMoves.h"
#include "editing/CommandCodes.h"
#include "editing/ElementWork.h"
#include "model/tree/EqElement.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqStream.h"
#include "platform/LangTable.h"
#include "platform/MessageSink.h"
#include "sheet/EditStep.h"
#include "uikit/KitDialogs.h"

#include <QKeyEvent>

#include <algorithm>
#include <array>

namespace toliva {

// ---- services

EditDialogService& CKwEESheet::editDialogs() {
    if (m_dialogs) return *m_dialogs;
    if (!m_noDialogs) m_noDialogs = std::make_unique<UnavailableEditDialogs>();
    m_noDialogs->languageCode = m_app.languageCode();
    return *m_noDialogs;
}

void CKwEESheet::NotAvailableYet(Unavailable what) { ShowNotAvailableYet(m_app.languageCode(), what); }

void CKwEESheet::ShowRecognitionSettings() {
    if (!m_host->ShowRecognitionSettings()) NotAvailableYet(Unavailable::Dialog);
}

// ---- caret

void CKwEESheet::SetCaretElement(EqElement* e) {
    if (!m_eq) return;
    StopCaret();
    SetEquationCaret(m_eq, e);
    m_host->UpdateAlignButtons();
    if (m_caretEnabled) EnsureCaretVisible();
    else StartCaret();
    // A typed run ends where the caret is placed.
    forgetTypedKeys();
}

// ---- selection, styles, marks

void CKwEESheet::ClearSelection(bool rebuild) {
    if (m_eq) toliva::ClearSelection(m_eq, m_sel, rebuild);
}

void CKwEESheet::SelectRange(EqElement* anchor, EqElement* caret) {
    if (m_eq) toliva::SelectRange(m_eq, m_sel, anchor, caret);
}

void CKwEESheet::SelectAll() {
    if (!m_eq) return;
    if (m_sel.rebuildHitBoxes) RebuildHitBoxes(m_eq, m_sel);
    EqElement* end = toliva::SelectAll(m_eq, m_sel);
    Refresh(-1);
    if (end) SetCaretElement(end);
}

int CKwEESheet::SelectionScope() const { return m_eq ? toliva::SelectionScope(m_eq, m_sel) : 0; }

void CKwEESheet::SetSelectionStyle(int style) {
    if (!m_eq) return;
    if (!m_sel.exists()) {
        EqElement* caret = GetEquationCaret(m_eq);
        if (!caret) return;
        const int32_t t = caret->type;
        if (!(IsBasicStyledCharType(t) || IsGlyphSymbolType(t))) return;
        EditStep step(*this, EditStep::Snapshot::Whole);
        RestyleElement(caret, style, &m_render);
        step.finish(EditStep::Show::PictureThenModified);
    } else {
        EditStep step(*this, EditStep::LineWhen(SelectionScope() > 0));
        RestyleSelection(m_eq, m_sel, style, &m_render);
        step.finish(EditStep::Show::PictureThenModified);
    }
}

void CKwEESheet::SetSelectionColour(gp::ARGB colour) {
    if (!m_eq) return;
    if (m_sel.exists()) {
        EditStep step(*this, EditStep::LineWhen(SelectionScope() > 0));
        SetSelectionColourOn(m_sel, colour);
        step.finish(EditStep::Show::PictureThenModified);
    }
    m_eq->currentColour = colour | 0xFF000000u;
}

void CKwEESheet::ChooseSelectionColour() {
    if (!m_eq) return;
    gp::ARGB initial = m_eq->currentColour;
    if (m_sel.exists()) initial = m_sel.items.front()->colour;
    uint32_t colour = gp::ColorrefFromArgb(initial);
    if (RunColorDialog(colour, QString::fromLatin1(kCustomColourKey)))
        SetSelectionColour(gp::ArgbFromColorref(colour));
}

void CKwEESheet::SetSelectionFlags(uint8_t flags) {
    if (!m_eq) return;
    EditStep step(*this, EditStep::LineWhen(SelectionScope() > 0));
    SetSelectionFlagsOn(m_sel, flags);
    step.finish();
}

void CKwEESheet::MarkOccurrences() {
    if (!m_eq) return;
    m_sel.foundPatternLength = toliva::MarkOccurrences(m_eq, m_sel);
    // Marks are drawn into the lines' pictures.
    InvalidateAllLineCaches(m_eq);
    Refresh(0);
}

void CKwEESheet::ResetFindMarks(bool flag) {
    if (!m_eq) return;
    if (EquationHasMarks(m_eq)) InvalidateAllLineCaches(m_eq);
    toliva::ResetFindMarks(m_eq, m_sel, flag);
}

// ---- undo

bool CKwEESheet::PushUndo(bool lineOnly) {
    if (!m_eq) return false;
    // Every change ends a typed run (the typed key sets its own afterwards).
    forgetTypedKeys();
    if (!m_undo.recording) {
        InvalidateLineCache(m_eq, nullptr);
        return false;
    }
    // Whether the document was unchanged before this step: a step dropped as
    // unchanged leaves it so.
    m_unmodifiedBeforeStep = !lineOnly && !m_host->IsModified();
    m_host->SetModifiedFlag();
    return m_undo.Push(m_eq, lineOnly);
}

void CKwEESheet::DropUnchangedUndo() {
    if (!m_eq || !m_undo.DropUnchanged(m_eq)) return;
    if (m_unmodifiedBeforeStep) m_host->ClearModifiedFlag();
    m_unmodifiedBeforeStep = false;
}

bool CKwEESheet::revertTooDeepChange() {
    const UndoSnapshot* before = m_undo.newestUndo();
    if (!m_eq || !before) return false;
    // A step that kept only the caret's line changed only that line: the
    // rest of a long document need not be walked after every key.
    const int line = before->lineIndex;
    const bool fits = line >= 0 && line < int(m_eq->lines.size())
                          ? ChainTreeNestingDepth(m_eq->lines[size_t(line)]) <= kMaxStreamDepth
                          : FitsEquationStream(*m_eq);
    if (fits) return false;
    StopCaret();
    ClearSelection(false);
    m_undo.RevertNewest(m_eq);
    // The elements the selection and the keys knew are gone.
    m_sel.forgetElements();
    m_sel.rebuildHitBoxes = true;
    m_pressCaret = nullptr;
    forgetTypedKeys();
    if (m_undo.restoredLine() < 0) InvalidateAllLineCaches(m_eq);
    if (m_unmodifiedBeforeStep) m_host->ClearModifiedFlag();
    m_unmodifiedBeforeStep = false;
    Refresh(0);
    EnsureCaretVisible();
    return true;
}

void CKwEESheet::tellTooDeep() {
    // Item 6 of the command messages ("LANG_03.xml", group "gMSG_2").
    LangTable table(m_app.languageCode(), QStringLiteral("LANG_03.xml"));
    QString text = LoadLangString(table, QStringLiteral("gMSG_2"), 6);
    if (text.isEmpty())
        text = QStringLiteral("The equation cannot be nested more than 512 levels deep: the change was not made.");
    showMessage(text, MB_OK | MB_ICONWARNING);
}

void CKwEESheet::Undo() { restoreFromHistory(false); }

void CKwEESheet::Redo() { restoreFromHistory(true); }

void CKwEESheet::restoreFromHistory(bool redo) {
    if (!m_eq || (redo ? m_undo.redoCount() : m_undo.undoCount()) == 0) return;
    m_lastKey = PendingKey{};
    m_unmodifiedBeforeStep = false;
    StopCaret();
    ClearSelection(false);
    if (redo) m_undo.Redo(m_eq);
    else m_undo.Undo(m_eq);
    // The elements the selection knew are gone.
    m_sel.forgetElements();
    m_pressCaret = nullptr;
    // A restored line dropped its own cache; the other lines are as they were.
    if (m_undo.restoredLine() < 0) InvalidateAllLineCaches(m_eq);
    Refresh(0);
    EnsureCaretVisible();
}

}  // namespace toliva
