// One undo step of the editing sheet around one change of its equation.
//
// A step takes its snapshot when it is opened (the whole equation, or only
// the top-level line that holds the caret), or at take() when the operation
// only knows later that it will change something (once a dialog has been
// answered, at its first insertion). finish() shows the change (Refresh, and
// the caret scrolled into view when asked) and then drops a whole snapshot
// that equals the equation as it is now: a change that changed nothing (a
// cancelled dialog, a command with nothing to act on) leaves no step behind.
// A step that ends without finish() (an early return) drops an unchanged
// snapshot in the same way and shows nothing.
//
// A change that nests the equation deeper than an equation stream holds
// could be neither saved, copied nor undone: a step with a snapshot of its
// own gives it back at once and tells the user (refuseTooDeep(), which
// finish() and the destructor call first).
//
// Only a step that took a snapshot of its own looks for one to drop: a step
// that took none (recording was off, there was no caret line, take() never
// came) leaves the history as it was. Line snapshots are always kept, as the
// history keeps them.
#pragma once

namespace toliva {

class CKwEESheet;

class EditStep {
public:
    enum class Snapshot {
        Whole,     // the whole equation, taken now
        Line,      // the caret's top-level line, taken now
        Deferred,  // none until take()
    };
    enum Option : unsigned {
        None = 0,
        // Recording is off from the snapshot to the end of the step, so that
        // the operations the change is built from take no step of their own;
        // it is as before again when the step ends.
        Quiet = 1,
        // The snapshot is asked for with recording off: the change joins the
        // step before it (a run of typed characters). Only the caret line's
        // picture is dropped.
        JoinPrevious = 2,
        // The step is never compared at its end: a change that always changes
        // the equation, or one that the caller ends on its own terms.
        Kept = 4,
    };
    // What finish() does before it looks for an unchanged snapshot.
    enum class Show {
        Nothing,
        Picture,              // Refresh(0)
        PictureAndCaret,      // Refresh(0), then the caret scrolled into view
        PictureThenModified,  // Refresh(0), then the document told it is modified
        // Refresh(0) and the caret scrolled into view after a key, left for
        // when the event loop has handled the keys that came with it.
        AfterKey,
    };

    EditStep(CKwEESheet& sheet, Snapshot snapshot, unsigned options = None);
    ~EditStep();
    EditStep(const EditStep&) = delete;
    EditStep& operator=(const EditStep&) = delete;

    // Line when lineOnly, else whole.
    static Snapshot LineWhen(bool lineOnly) { return lineOnly ? Snapshot::Line : Snapshot::Whole; }

    // Takes the snapshot of a deferred step; a step that has one already (or
    // has ended) is left as it is.
    void take(bool lineOnly);
    // Ends the step: recording as it was before a quiet step, the change
    // shown, and a whole snapshot of this step dropped when the equation is
    // the same as it holds. Later calls and the destructor do nothing.
    // False when the change was refused as too deep (see refuseTooDeep).
    bool finish(Show show = Show::Picture);
    // When the change has nested the equation deeper than a stream holds and
    // the step has a snapshot of its own: the equation as it was before the
    // step, the step ended and the user told why (true then). The elements
    // the change made are gone. Otherwise nothing happens.
    bool refuseTooDeep();

private:
    CKwEESheet& m_sheet;
    unsigned m_options;
    bool m_taken = false;
    bool m_pushed = false;
    bool m_ended = false;
    bool m_quietened = false;
    bool m_refused = false;
    bool m_recordingBefore = true;
};

}  // namespace toliva
