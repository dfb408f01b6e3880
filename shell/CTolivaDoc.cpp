/*
 * The editor's document: it owns the edited equation plus an alternate one that GetServedEquation
 * returns while m_bServeAlternate is set, and hands the equation to the view after each
 * replacement. Opening a file, opening an embedding and Serialize's loading branch all end in
 * takeContent. Saving goes through ArchiveBytes, which checks the served equation before Serialize
 * writes it. m_bEmbedded decides whether saves go to the container's storage or to a file.
 * ShowForVerb defers an office job to OnFileSave, which runs the job, saves, then arms the frame's
 * close timer.
 */
#include "shell/CTolivaDoc.h"

#include "editing/CommandCodes.h"
#include "editing/CommandWork.h"
#include "editing/Undo.h"
#include "model/layout/EqFonts.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqStream.h"
#include "platform/Archive.h"
#include "platform/CaptureHandoff.h"
#include "platform/DialogService.h"
#include "platform/MessageSink.h"
#include "sheet/CKwEESheet.h"
#include "shell/CMainFrame.h"
#include "shell/CTolivaApp.h"
#include "shell/CTolivaSrvrItem.h"
#include "shell/CTolivaView.h"
#include "shell/ShellTexts.h"
#include "shell/core/Presentation.h"

#include <QFileInfo>
#include <QTimer>

namespace toliva {
namespace {

QString withReason(const QString& text, const QString& reason) {
    // An empty reason gives the text alone; otherwise the reason follows on its own line.
    return reason.isEmpty() ? text : text + QLatin1Char('\n') + reason;
}

}  // namespace

CTolivaDoc::CTolivaDoc(CTolivaApp& app) : m_app(app), m_pEquation(std::make_unique<EqModel>()) {}

CTolivaDoc::~CTolivaDoc() = default;

// ---- equations

EqModel* CTolivaDoc::GetAltEquation() {
    // Made on first request; later calls return the same object.
    if (!m_pAltEquation) m_pAltEquation = std::make_unique<EqModel>();
    return m_pAltEquation.get();
}

EqModel* CTolivaDoc::GetServedEquation() { return m_bServeAlternate ? GetAltEquation() : m_pEquation.get(); }

QString CTolivaDoc::GetTitle() const {
    // An embedded item goes by the program's name (no container names it
    // here); a document that has no file yet by the framework's name.
    if (m_bEmbedded) return QString::fromLatin1(CTolivaApp::kAppTitle);
    if (m_strPathName.isEmpty()) return UntitledDocumentName(m_app.context().languageCode());
    return QFileInfo(m_strPathName).fileName();
}

void CTolivaDoc::SetModifiedFlag(bool modified) {
    m_bModified = modified;
    // Only setting the flag notifies, and only for an embedded document; clearing it never tells
    // the container.
    if (modified && m_bEmbedded && onEmbeddedChanged) onEmbeddedChanged();
}

void CTolivaDoc::handToView() {
    if (m_pView) m_pView->SetEquation(m_pEquation.get());
}

// ---- new documents

bool CTolivaDoc::OnNewDocument() {
    m_pEquation = std::make_unique<EqModel>();
    // A fresh note run, so notes about the new equation are said again.
    m_noteRun = EqNoteRun();
    const AppContext& app = m_app.context();
    // The default size is applied only when the option asks for it and outside the add-in's run.
    if (app.option(OptDocFontSizeAfterImport) && !m_app.m_bAddinMode)
        ApplyDocEnvSize(m_pEquation.get(), QStringLiteral("12"));
    m_wmfCache.clear();
    m_strPathName.clear();
    // The view gets the new equation before the capture hand-off below, which inserts through the
    // sheet.
    handToView();

    AppSettings& settings = m_app.settings();
    if (m_pView && settings.calledByCapture) {
        // The capture program started this run with an image on the
        // clipboard: it is recognised as a formula; when nothing could be
        // inserted, the recognised text goes into the LaTeX pane instead.
        settings.calledByCapture = false;
        CKwEESheet* sheet = m_pView->sheet();
        sheet->RecognizeClipboardImage();
        if (!sheet->lastRecognitionInserted) {
            // View mode 0 switches to the LaTeX pane before the paste.
            if (m_pView->ViewMode() == 0) m_pView->ToggleLaTeXMode();
            m_pView->PasteIntoLaTeXPane();
        }
        ClearMainProgramHandover();
    }
    // Cleared after the hand-off, so an inserted formula still leaves the document unmodified.
    m_bModified = false;
    ShowEquationNotes();
    return true;
}

void CTolivaDoc::ShowEquationNotes() {
    const CMainFrame* frame = m_app.frame();
    // Returns before TakeEquationNotes, so while the frame is hidden the notes wait for a later
    // call.
    if (!m_pEquation || !frame || !frame->isVisible()) return;
    for (const EqNote& note : TakeEquationNotes(m_pEquation.get()).items) {
        // Skips notes the run has already said for this equation.
        if (!m_noteRun.admit(note)) continue;
        const unsigned flags = NoteTextSource(note.kind).warning ? MB_OK | MB_ICONWARNING : MB_OK;
        messageSink().show(NoteText(note, m_app.context().languageCode()), {}, flags, m_app.frame());
    }
}

// ---- the archive

void CTolivaDoc::takeContent(AfxContent&& content) {
    m_pEquation = std::move(content.equation);
    m_noteRun = EqNoteRun();
    m_wmfCache = std::move(content.metafileCache);
    // A picture that came with the file is shown as it is, hatched only
    // when the equation is empty.
    if (!m_wmfCache.isEmpty()) m_bEmpty = PresentationIsEmpty(m_pEquation.get()) ? 1 : 0;
    m_fExtentX = content.extentX;
    m_fExtentY = content.extentY;
    handToView();
}

void CTolivaDoc::fileIntoNotes() {
    if (!m_pView) return;
    EqModel* served = GetServedEquation();
    // The layout settings are put back after filing, so filing leaves the served equation's
    // settings as they were.
    EqLayoutSettings kept = served->settings;
    EqModel copy;
    CopyEquationContent(served, &copy);
    m_pView->AddEquationToNotes(copy);
    served->settings = kept;
}

void CTolivaDoc::Serialize(Archive& ar) {
    if (ar.isLoading()) {
        AfxContent content;
        ReadAfxArchive(ar, content);
        takeContent(std::move(content));
        return;
    }
    // Only a save of the main equation files it: the option is on, this is not the add-in's run,
    // and the alternate is not being served.
    if (m_app.context().option(OptFileIntoNotes) && !m_app.m_bAddinMode && !m_bServeAlternate) fileIntoNotes();
    WriteAfxArchive(ar, GetServedEquation(), m_fExtentX, m_fExtentY);
}

bool CTolivaDoc::ArchiveBytes(QByteArray* bytes, QString* reason) {
    const QString tooDeep = ShellMessage(m_app.context().languageCode(), MsgNestedTooDeep);
    // Checked before anything is written or filed into the notes.
    if (!FitsEquationStream(*GetServedEquation())) {
        if (reason) *reason = tooDeep;
        return false;
    }
    QByteArray out;
    try {
        // Written into a local buffer; *bytes changes only on success.
        Archive ar(&out, Archive::Store);
        Serialize(ar);
    } catch (const ArchiveException& e) {
        // BadFormat is reported with the same nested-too-deep message; any other cause uses the
        // exception's text.
        if (reason) *reason = e.cause() == ArchiveException::BadFormat ? tooDeep : QString::fromUtf8(e.what());
        return false;
    }
    *bytes = std::move(out);
    return true;
}

// ---- files

bool CTolivaDoc::OnOpenDocument(const QString& path) {
    AfxContent content;
    QString reason;
    // The file is read into a local content object, so on failure the open document stays as it
    // was.
    if (!ReadAfxFile(path, content, &reason)) {
        showMessage(withReason(ShellMessage(m_app.context().languageCode(), MsgCannotOpenFile) + path, reason),
                    MB_OK | MB_ICONWARNING);
        return false;
    }
    takeContent(std::move(content));
    // The path is stored absolute, and only after the content was taken.
    m_strPathName = QFileInfo(path).absoluteFilePath();
    m_bModified = false;
    ShowEquationNotes();
    return true;
}

bool CTolivaDoc::OnSaveDocument(const QString& path) {
    QString reason;
    QByteArray bytes;
    // The file is written only after archiving succeeded; either failure gives one message with
    // its reason appended.
    if (!ArchiveBytes(&bytes, &reason) || !WriteAfxFile(path, bytes, &reason)) {
        showMessage(withReason(ShellMessage(m_app.context().languageCode(), MsgCannotSaveFile) + path, reason),
                    MB_OK | MB_ICONWARNING);
        return false;
    }
    m_strPathName = QFileInfo(path).absoluteFilePath();
    m_bModified = false;
    // The recent-file list and the frame title change only after a successful write.
    m_app.recentFiles().Add(m_strPathName);
    if (CMainFrame* frame = m_app.frame()) frame->UpdateFrameTitle();
    return true;
}

bool CTolivaDoc::OnFileSaveAs() {
    FileDialogRequest request;
    request.save = true;
    request.filter = QStringLiteral("Toliva Files (*.afx)|*.afx||");
    request.defaultExtension = QStringLiteral("afx");
    request.defaultName =
        m_strPathName.isEmpty() ? QString::fromLatin1(CTolivaApp::kAppTitle) : QFileInfo(m_strPathName).fileName();
    request.initialFolder = m_strPathName.isEmpty() ? QString() : QFileInfo(m_strPathName).absolutePath();
    request.owner = m_app.frame();
    QString path;
    // A cancelled dialog returns false without saving.
    if (!dialogService().pickFile(request, &path)) return false;
    return OnSaveDocument(path);
}

bool CTolivaDoc::SaveModified() {
    if (!m_bModified) return true;
    // An embedded document saves without asking, and the failure reason is dropped.
    if (m_bEmbedded) {
        QString reason;
        return SaveEmbedding(&reason);
    }
    const QString text = ShellMessage(m_app.context().languageCode(), MsgAskToSave).arg(GetTitle());
    switch (messageSink().show(text, {}, MB_YESNOCANCEL | MB_ICONQUESTION, m_app.frame())) {
    case IDCANCEL: return false;
    case IDNO: return true;
    // Yes saves, asking for a name when the document has none; the save's result decides whether
    // the close goes on.
    default: return m_strPathName.isEmpty() ? OnFileSaveAs() : OnSaveDocument(m_strPathName);
    }
}

// ---- embedding and the office add-in's jobs

bool CTolivaDoc::OpenEmbedding(const QString& storagePath, QString* reason) {
    const QFileInfo info(storagePath);
    // A missing or zero-length storage starts a new document instead.
    if (info.exists() && info.size() > 0) {
        AfxContent content;
        if (!ReadAfxFile(storagePath, content, reason)) return false;
        takeContent(std::move(content));
    } else if (!OnNewDocument()) {
        return false;
    }
    m_bEmbedded = true;
    m_strEmbeddingPath = storagePath;
    m_bModified = false;
    return true;
}

bool CTolivaDoc::SaveEmbedding(QString* reason) {
    // Without an open embedding nothing is written, and false is returned with the reason
    // untouched.
    if (!m_bEmbedded || m_strEmbeddingPath.isEmpty()) return false;
    QByteArray bytes;
    if (!ArchiveBytes(&bytes, reason) || !WriteAfxFile(m_strEmbeddingPath, bytes, reason)) return false;
    m_bModified = false;
    if (onEmbeddingSaved) onEmbeddingSaved(m_strEmbeddingPath);
    return true;
}

void CTolivaDoc::OnFileSave() {
    if (m_bEmbedded) {
        // Job codes above 1 run the office job through the sheet; a result of 1 marks the document
        // modified, which notifies the container.
        if (m_nJobCode > 1) {
            if (m_pView && m_pView->sheet()->RunOfficeJob(m_nJobCode) == 1) SetModifiedFlag(true);
        } else if (!m_bClosing) {
            RenderAndUpdateItems();
        }
    }
    // While the alternate equation is served, nothing is saved.
    if (!m_bServeAlternate) {
        if (m_bEmbedded) {
            QString reason;
            if (!SaveEmbedding(&reason))
                showMessage(
                    withReason(ShellMessage(m_app.context().languageCode(), MsgCannotSaveFile) + m_strEmbeddingPath,
                               reason),
                    MB_OK | MB_ICONWARNING);
        } else if (m_strPathName.isEmpty()) {
            OnFileSaveAs();
        } else {
            OnSaveDocument(m_strPathName);
        }
    }
    // The close timer is armed after a job whether or not the save succeeded; conversion jobs also
    // set the application's waiting flag.
    if (m_bEmbedded && m_nJobCode > 1) {
        if (IsOfficeConversionJob(m_nJobCode)) m_app.m_bWaitingConvert = 1;
        if (CMainFrame* frame = m_app.frame()) frame->SetCloseTimer();
    }
}

void CTolivaDoc::ShowForVerb() {
    CMainFrame* frame = m_app.frame();
    if (!frame) return;
    if (m_nJobCode > 1 && m_bEmbedded) {
        // The save runs the job once the verb's call has returned.
        QTimer::singleShot(0, frame, [this] { OnFileSave(); });
        frame->hide();
    } else {
        frame->show();
        if (m_pView) m_pView->FocusSheet();
        ShowEquationNotes();
    }
}

void CTolivaDoc::DoVerb(int verb) { GetEmbeddedItem()->OnDoVerb(verb); }

CTolivaSrvrItem* CTolivaDoc::GetEmbeddedItem() {
    // Made on first use and owned by the document; later calls return the same item.
    if (!m_pEmbeddedItem) m_pEmbeddedItem = std::make_unique<CTolivaSrvrItem>(*this, m_app);
    return m_pEmbeddedItem.get();
}

void CTolivaDoc::RenderAndUpdateItems() {
    // The cache is rendered before the container is told, so the picture it asks for next is
    // current.
    if (m_pView) m_pView->RenderMetafileCache(true);
    if (onEmbeddedChanged) onEmbeddedChanged();
}

}  // namespace toliva
