#include "shell/ShellLibraryLink.h"

#include "library/ui/CDlgMFCB.h"
#include "model/EqModel.h"
#include "model/EqStream.h"
#include "platform/MessageSink.h"
#include "shell/CTolivaApp.h"
#include "shell/CTolivaView.h"
#include "sheet/CDlgTeXPromptBar.h"
#include "sheet/CKwEESheet.h"
#include "tex/LaTeX.h"
#include "uikit/Utilities.h"

namespace toliva {

ShellLibraryLink::ShellLibraryLink(CTolivaApp& app, CTolivaView& view) : m_app(app), m_view(view) {}

std::unique_ptr<EqModel> ShellLibraryLink::load(const QByteArray& stream) const {
    CKwEESheet* sheet = m_view.sheet();
    if (!sheet || !sheet->equation() || stream.isEmpty()) return nullptr;
    auto eq = std::make_unique<EqModel>(sheet->equation()->settings);
    if (!LoadEquationAtomically(eq.get(), stream)) return nullptr;
    return eq;
}

bool ShellLibraryLink::InsertEquationAtCaret(const QByteArray& stream) {
    std::unique_ptr<EqModel> eq = load(stream);
    if (!eq) return false;
    CKwEESheet* sheet = m_view.sheet();
    sheet->InsertEquation(eq.get());
    sheet->setFocus(Qt::OtherFocusReason);
    return true;
}

bool ShellLibraryLink::ReplaceMarkedWithEquation(const QByteArray& stream) {
    if (!HasMarkedElements()) return false;
    std::unique_ptr<EqModel> eq = load(stream);
    if (!eq) return false;
    CKwEESheet* sheet = m_view.sheet();
    sheet->ReplaceAllMarked(eq.get());
    sheet->setFocus(Qt::OtherFocusReason);
    return true;
}

bool ShellLibraryLink::HasMarkedElements() const {
    CKwEESheet* sheet = m_view.sheet();
    return sheet && EquationHasMarks(sheet->equation());
}

bool ShellLibraryLink::InsertLaTeXAtCaret(const QString& tex) {
    CKwEESheet* sheet = m_view.sheet();
    if (!sheet || !sheet->equation()) return false;
    const bool read = sheet->InsertLaTeXText(tex);
    sheet->setFocus(Qt::OtherFocusReason);
    return read;
}

QByteArray ShellLibraryLink::CurrentEquationStream() const {
    CKwEESheet* sheet = m_view.sheet();
    if (!sheet || !sheet->equation()) return {};
    return EquationToBytes(sheet->equation());
}

QString ShellLibraryLink::EquationLaTeX(const QByteArray& stream) const {
    std::unique_ptr<EqModel> eq = load(stream);
    if (!eq) return {};
    return EquationToLaTeX(*eq, m_view.sheet()->texWrite);
}

void ShellLibraryLink::ApplyEditorLayout(EqModel& eq) const {
    CKwEESheet* sheet = m_view.sheet();
    if (sheet && sheet->equation()) eq.settings = sheet->equation()->settings;
}

HotkeyTable* ShellLibraryLink::Hotkeys() {
    CKwEESheet* sheet = m_view.sheet();
    return sheet ? &sheet->hotkeys() : nullptr;
}

void ShellLibraryLink::SetTeXLabels(const QStringList& labels) {
    m_app.m_texLabels = labels;
    if (CKwEESheet* sheet = m_view.sheet()) sheet->texRead.labels = labels;
    if (CDlgTeXPromptBar* bar = m_view.promptBar()) {
        bar->texRead.labels = labels;
        bar->SetLabels(labels);
        bar->LoadCandidates();
    }
}

void ShellLibraryLink::ShowAppSettingsDialog() { m_view.ShowAppSettingsDialog(); }

// ---- the contexts

ShellLibrary::ShellLibrary(CTolivaApp& app, CTolivaView& view) : m_app(app), m_link(app, view) {
    m_library.programFolder = app.m_strProgramFolder;
    m_library.userFolder = app.m_strUserFolder;
    m_library.tempFolder = app.m_strTempFolder;
    m_library.render = &app.renderContext();
    m_library.messages = &messageSink();
    PullSettings();
}

ShellLibrary::~ShellLibrary() = default;

void ShellLibrary::PullSettings() {
    const AppSettings& s = m_app.settings();
    const AppContext& c = m_app.context();
    m_library.keepEquationPictures = s.keepEquationPictures;
    m_library.clipFrames = s.clipFrames;
    m_library.labelColour = s.ctsLabel;
    m_library.listColour = s.ctsBack1;
    m_library.tileColour = s.ctsBack2;
    m_library.uiScale = c.uiScale;
    m_library.uiFontName = GetUIFontName();
    m_library.language = c.languageCode();
    m_tileSettings.notesBack = s.ctsBack0;
    m_tileSettings.pageBack = s.ctsBack1;
    m_tileSettings.tileColour = s.ctsBack2;
    m_tileSettings.labelColour = s.ctsLabel;
    m_tileSettings.tilesAero = s.tilesAero;
    m_tileSettings.tilesGrad = s.tilesGrad;
}

void ShellLibrary::PushSettings() {
    AppSettings& s = m_app.settings();
    s.ctsBack0 = m_tileSettings.notesBack;
    s.ctsBack1 = m_tileSettings.pageBack;
    s.ctsBack2 = m_tileSettings.tileColour;
    s.ctsLabel = m_tileSettings.labelColour;
    // Compacting turns picture keeping off for the rest of the run.
    s.keepEquationPictures = m_library.keepEquationPictures;
}

CDlgMFCB* ShellLibrary::CreatePanel(const PanelContext& panel, QWidget* parent) {
    AppSettings& s = m_app.settings();
    TileSheetContext sheets{m_library, m_app.context(), m_tileSettings};
    sheets.editor = &m_link;
    SidePanelContext context{sheets, panel, SidePanelSettings{s.ctsEnhli, s.lastBookPath, s.lastBookName, s.recentBooks}};
    return new CDlgMFCB(context, parent);
}

}  // namespace toliva
