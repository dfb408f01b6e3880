// The LaTeX editing pane.
#include "sheet/CDialogTeXEdt.h"

#include "editing/LaTeXEditorStyle.h"
#include "platform/Folders.h"
#include "sheet/CDlgTESettings.h"
#include "sheet/CDlgTeXPromptBar.h"

#include "model/layout/EqFonts.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqNotes.h"
#include "platform/AppContext.h"
#include "platform/MessageSink.h"
#include "sheet/CKwEESheet.h"
#include "sheet/EditStep.h"
#include "tex/LaTeX.h"

#include <Qsci/qsciscintillabase.h>

#include <QPainter>
#include <QResizeEvent>

namespace toliva {

namespace {

// Unpacks a COLORREF-style value: the low byte is red, the next byte green, the third blue, and
// the top byte is dropped. For example, 0x0000FF gives red 255 with green and blue 0.
QColor fromColorRef(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

}  // namespace

// The editor's notifications are connected only when Create succeeds. Without a created editor the
// pane still builds, and every operation that checks isCreated returns early. The 10×10 starting
// rectangle lasts only until the first resizeEvent sets the real geometry.
CDialogTeXEdt::CDialogTeXEdt(AppContext& app, TolivaSourceEditorFactory factory, QWidget* parent)
    : QWidget(parent), m_app(app), m_editor(this) {
    setProperty("ctrlId", kPaneId);
    if (m_editor.Create(factory, QRect(0, 0, 10, 10), this, kEditorId)) {
        QsciScintillaBase* sci = m_editor.control();
        connect(sci, &QsciScintillaBase::SCN_CHARADDED, this, &CDialogTeXEdt::OnCharAdded);
        // SCN_UPDATEUI carries an int that is dropped here, because OnUpdateUI takes no argument.
        connect(sci, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int) { OnUpdateUI(); });
        connect(sci, &QsciScintillaBase::SCN_ZOOM, this, &CDialogTeXEdt::OnZoom);
    }
    // Focus given to the pane passes on to the editor widget.
    setFocusProxy(m_editor.widget());
    // The style files of the user's folder and the program's, and the
    // settings dialog, unless the caller puts others in their place.
    loadStyle = [this](LaTeXEditorStyle& style) { LoadEditorStyle(style, m_app.userFolder, programFolder()); };
    // The editor's save hook writes to the user's folder. When the file cannot be written it shows
    // a message box and returns false.
    m_editor.saveStyle = [this](const LaTeXEditorStyle& style) {
        return SaveEditorStyleOrTell(style, m_app.userFolder);
    };
    // The dialog edits the style record it is given in place, and the hook answers true only when
    // the dialog ends with OK.
    runSettingsDialog = [this](LaTeXEditorStyle& style) {
        CDlgTESettings dialog(style, m_app, this);
        return dialog.exec() == QDialog::Accepted;
    };
}

CDialogTeXEdt::~CDialogTeXEdt() {
    // The notifications stop before the editor goes.
    if (QWidget* w = m_editor.widget()) w->disconnect(this);
}

// Every hook set here captures the driver by reference, so the driver has to outlive the pane or
// the hooks have to be replaced first. The driver's own callbacks capture this pane.
void CDialogTeXEdt::ConnectPromptBar(TeXPromptDriver& driver) {
    // An empty typed command passes mode 0, the same call promptHide makes, so the bar hides. Any
    // other command passes mode 2, the mode isPromptShowing tests for.
    promptStep = [&driver](const QString& typed, QPoint) { driver.ShowPromptBar(typed, typed.isEmpty() ? 0 : 2); };
    promptHide = [&driver] { driver.ShowPromptBar(QString(), 0); };
    promptKey = [&driver](int vk, bool ctrl, bool shift, bool alt) {
        return driver.PromptBarKeyDown(vk, ctrl, shift, alt);
    };
    isPromptShowing = [&driver] { return driver.mode() == 2; };
    // With refresh set, the caret point is computed again before it is read; without it, the last
    // stored point is returned.
    driver.sourceCaretPoint = [this](bool refresh) {
        if (refresh) m_editor.UpdateCaretPoint();
        return m_editor.caretPoint();
    };
    driver.insertIntoSource = [this](int kind, const QString& text) { m_editor.InsertCandidate(kind, text); };
    driver.focusSource = [this] {
        if (QWidget* w = m_editor.widget()) w->setFocus();
    };
}

void CDialogTeXEdt::InitEditorStyle() {
    if (!m_editor.isCreated()) return;
    if (loadStyle) loadStyle(m_editor.style);
    m_editor.ApplyEditorStyle(false);
}

// ---- moving text

bool CDialogTeXEdt::ApplyToEquation() {
    if (!m_sheet || !m_sheet->equation() || !m_editor.isCreated()) return false;
    EqModel* eq = m_sheet->equation();
    const QString text = m_editor.editorText();
    // Read into a scratch equation first: what the sheet holds stays until
    // the whole text has converted.
    EqModel scratch(eq->settings);
    // The text is read with the sheet's reader settings. A result with ok set can still carry an
    // error, and that partial read fails as well.
    const LaTeXReadResult read = ReadLaTeXInto(text, &scratch, m_sheet->texRead);
    if (!read.ok || read.error) {
        QString message = SourceWindowMessage(
            m_app.languageCode(), 1,
            QStringLiteral("The LaTeX text could not be converted; the equation was left as it was."));
        QStringList report = LaTeXReadReport(read, text);
        // The reader's report leaves out the verdict when it was a partial one.
        if (report.isEmpty() && !read.message.isEmpty()) report << read.message;
        for (const QString& line : report) message += QLatin1Char('\n') + line;
        showMessage(message, MB_OK | MB_ICONWARNING);
        return false;
    }
    // The step snapshots the whole equation before anything changes, so undo brings back the old
    // content. The step is committed only after the swap, the note merge and the invalidation.
    EditStep step(*m_sheet, EditStep::Snapshot::Whole);
    // After the swap the old elements live in scratch, which is destroyed on return. That is why
    // the selection is cleared here and made to forget its elements below.
    m_sheet->ClearSelection(false);
    // Notes the sheet has not shown yet stay with its equation.
    const EqNotes pending = TakeEquationNotes(eq);
    eq->swap(scratch);
    EquationFonts(eq).notes.add(pending);
    m_sheet->selection().forgetElements();
    InvalidateAllLineCaches(eq);
    // The line caches are invalidated and a layout is requested so the swapped-in content gets
    // measured and drawn again.
    eq->needsLayout = 1;
    m_sheet->ExpandItemReferences(eq);
    m_sheet->CommitExternalEdit(step);
    // Recording both sides after the commit makes HasUnappliedEdits false and lets EnterLaTeXMode
    // compare the equation against this state.
    markSynced();
    // Each note from the read gets its own message box, with a warning icon only for kinds whose
    // source is marked as a warning.
    for (const EqNote& note : read.notes.items)
        showMessage(NoteText(note), NoteTextSource(note.kind).warning ? MB_OK | MB_ICONWARNING : MB_OK);
    return true;
}

QString CDialogTeXEdt::equationLaTeX() const {
    if (!m_sheet || !m_sheet->equation()) return QString();
    // The sheet's writer context is copied, so the app's delimiter code overrides it for this call
    // only.
    TeXWriteContext context = m_sheet->texWrite;
    context.delimiters = m_app.texDelimCode;
    return EquationToLaTeX(*m_sheet->equation(), context);
}

void CDialogTeXEdt::markSynced() {
    m_syncedText = m_editor.editorText();
    m_syncedEquation = equationLaTeX();
}

bool CDialogTeXEdt::LoadFromEquation() {
    if (!m_sheet || !m_sheet->equation() || !m_editor.isCreated()) return false;
    const QString text = equationLaTeX();
    // An empty result returns false and leaves the editor untouched; Refill then clears the editor
    // itself.
    if (text.isEmpty()) return false;
    m_editor.SetEditorText(text);
    markSynced();
    return true;
}

void CDialogTeXEdt::Refill() {
    // LoadFromEquation returns false for a missing sheet or equation and for empty LaTeX. In each
    // of those cases the editor is emptied and synced on the empty text.
    if (!m_editor.isCreated() || LoadFromEquation()) return;
    m_editor.SetEditorText(QString());
    markSynced();
}

bool CDialogTeXEdt::HasUnappliedEdits() { return m_editor.isCreated() && m_editor.editorText() != m_syncedText; }

// With no unapplied edits the pane refills. With edits, LaTeX that still matches what was recorded
// at the last sync means the equation has not changed since then, so the edits are simply kept.
// Otherwise the user is told, and the edits are kept anyway.
CDialogTeXEdt::Entry CDialogTeXEdt::EnterLaTeXMode() {
    if (!HasUnappliedEdits()) {
        Refill();
        return Entry::Refilled;
    }
    if (equationLaTeX() == m_syncedEquation) return Entry::KeptEdits;
    showMessage(
        SourceWindowMessage(m_app.languageCode(), 3,
                            QStringLiteral("The LaTeX pane keeps the text you have not applied. The equation "
                                           "was changed meanwhile: applying the text will replace those changes.")),
        MB_OK | MB_ICONINFORMATION);
    return Entry::KeptOverChanges;
}

bool CDialogTeXEdt::ShowEditorSettings() {
    // A missing hook or a cancelled dialog returns false without reapplying anything; on Cancel
    // the dialog has already put the style back.
    if (!runSettingsDialog || !runSettingsDialog(m_editor.style)) return false;
    m_editor.ApplyEditorStyle(false);
    return true;
}

void CDialogTeXEdt::ActivateFromEditor() {
    if (m_sheet) m_sheet->StopCaret();
    hidePrompt();
}

// ---- the prompt bar

void CDialogTeXEdt::hidePrompt() {
    if (promptHide) promptHide();
}

void CDialogTeXEdt::OnCharAdded(int ch) { PromptStep(ch); }

void CDialogTeXEdt::OnUpdateUI() {
    // The brace match is refreshed first. PromptStep(0) then lets caret moves and deletions update
    // the bar, or hide it.
    m_editor.UpdateBraceMatch();
    PromptStep(0);
}

void CDialogTeXEdt::OnZoom() { hidePrompt(); }

// With the option on, a backslash opens or updates the bar whether or not it was showing. Any
// other character, or 0, only updates a bar that is already showing, and hides it otherwise. Each
// update reads the command at the caret again, so the bar follows the typing.
void CDialogTeXEdt::PromptStep(int ch) {
    const bool served = m_app.option(OptPromptForSource);
    if (ch == '\\') {
        // The bar shows for the source window only with its option on, and
        // for a backslash that begins a name: the second one of "\\" hides it.
        if (!served) return;
        m_editor.UpdateCaretPoint();
        m_typed = m_editor.FindTypedCommand() ? m_editor.typedCommand() : QString();
        if (promptStep) promptStep(m_typed, m_editor.caretPoint());
        return;
    }
    if (!served || !promptShowing()) {
        hidePrompt();
        return;
    }
    m_editor.UpdateCaretPoint();
    m_typed = m_editor.FindTypedCommand() ? m_editor.typedCommand() : QString();
    if (promptStep) promptStep(m_typed, m_editor.caretPoint());
    // Focus goes back to the source window so further keys keep reaching the editor.
    if (QWidget* w = m_editor.widget()) w->setFocus();
}

// ---- layout and painting

void CDialogTeXEdt::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The editor starts one pixel down, leaving row 0 for the line paintEvent draws. Its height is
    // clamped at 0 for a pane shorter than two pixels.
    if (QWidget* w = m_editor.widget()) w->setGeometry(0, 1, width(), std::max(0, height() - 1));
    update();
}

void CDialogTeXEdt::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(fromColorRef(kTopLineColour));
    painter.drawLine(0, 0, width() - 1, 0);
}

}  // namespace toliva
