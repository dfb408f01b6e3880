/*
 * Each step ends at most once, through finish() or else the destructor with Show::Nothing. Both
 * first let refuseTooDeep() revert a too-deep change while the step still owns its snapshot.
 */
#include "sheet/EditStep.h"

#include "sheet/CKwEESheet.h"

namespace toliva {

EditStep::EditStep(CKwEESheet& sheet, Snapshot snapshot, unsigned options) : m_sheet(sheet), m_options(options) {
    // Deferred leaves m_taken false, so a later take() can still push the snapshot.
    if (snapshot != Snapshot::Deferred) take(snapshot == Snapshot::Line);
}

EditStep::~EditStep() { finish(Show::Nothing); }

void EditStep::take(bool lineOnly) {
    if (m_taken || m_ended) return;
    m_taken = true;
    UndoHistory& history = m_sheet.m_undo;
    if (m_options & JoinPrevious) {
        const bool recording = history.recording;
        history.recording = false;
        // Recording is off only around this push and restored right after it. m_pushed stays
        // false, so this step never drops a snapshot and never refuses a too-deep change.
        m_sheet.PushUndo(lineOnly);
        history.recording = recording;
    } else {
        m_pushed = m_sheet.PushUndo(lineOnly);
    }
    if (m_options & Quiet) {
        m_recordingBefore = history.recording;
        history.recording = false;
        m_quietened = true;
    }
}

bool EditStep::refuseTooDeep() {
    if (m_ended || !m_pushed) return false;
    if (!m_sheet.revertTooDeepChange()) return false;
    m_ended = true;
    m_refused = true;
    if (m_quietened) m_sheet.m_undo.recording = m_recordingBefore;
    m_sheet.tellTooDeep();
    return true;
}

bool EditStep::finish(Show show) {
    if (refuseTooDeep()) return false;
    // A step that already ended keeps answering false if it was refused.
    if (m_ended) return !m_refused;
    m_ended = true;
    if (m_quietened) m_sheet.m_undo.recording = m_recordingBefore;
    if (show == Show::AfterKey) m_sheet.refreshAfterKey();
    else if (show != Show::Nothing) m_sheet.Refresh(0);
    if (show == Show::PictureAndCaret) m_sheet.EnsureCaretVisible();
    if (show == Show::PictureThenModified) m_sheet.m_host->SetModifiedFlag();
    if (m_pushed && !(m_options & Kept)) m_sheet.DropUnchangedUndo();
    return true;
}

}  // namespace toliva
