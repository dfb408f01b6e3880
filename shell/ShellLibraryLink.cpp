/*
 * Connects the library side panel to the editor and the settings. ShellLibraryLink turns equation
 * streams into fresh models in the sheet's style before inserting, replacing or converting them.
 * PanelShortcuts wraps each non-caption tile for the shortcut page. ShellLibrary fills the library
 * and tile contexts from the settings (PullSettings), writes the chosen colours back
 * (PushSettings), makes the panel over them and owns the book search, which its destructor closes.
 */
#include "shell/ShellLibraryLink.h"

#include "library/search/dialog/CDHTMLSearch.h"
#include "library/ui/CDlgMFCB.h"
#include "library/ui/CKwCTSheet.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqStream.h"
#include "platform/MessageSink.h"
#include "platform/gdiplus/Graphics.h"
#include "sheet/CDlgTeXPromptBar.h"
#include "sheet/CKwEESheet.h"
#include "shell/CTolivaApp.h"
#include "shell/CTolivaView.h"
#include "tex/LaTeX.h"
#include "uikit/Utilities.h"

namespace toliva {

ShellLibraryLink::ShellLibraryLink(CTolivaApp& app, CTolivaView& view) : m_app(app), m_view(view) {}

std::unique_ptr<EqModel> ShellLibraryLink::load(const QByteArray& stream) const {
    CKwEESheet* sheet = m_view.sheet();
    // Null for a missing sheet or equation, or an empty stream; otherwise the model starts from
    // the sheet's own layout settings so it matches the editor.
    if (!sheet || !sheet->equation() || stream.isEmpty()) return nullptr;
    auto eq = std::make_unique<EqModel>(sheet->equation()->settings);
    // On a failed load the unique_ptr frees the partly built model.
    if (!LoadEquationAtomically(eq.get(), stream)) return nullptr;
    return eq;
}

bool ShellLibraryLink::InsertEquationAtCaret(const QByteArray& stream) {
    // A non-null model means load found a sheet, so the sheet pointer below is not null.
    std::unique_ptr<EqModel> eq = load(stream);
    if (!eq) return false;
    CKwEESheet* sheet = m_view.sheet();
    sheet->InsertEquation(eq.get());
    sheet->setFocus(Qt::OtherFocusReason);
    return true;
}

bool ShellLibraryLink::ReplaceMarkedWithEquation(const QByteArray& stream) {
    // Marks are checked first, so nothing is loaded when there is nothing to replace.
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
    // Focus returns to the sheet even when the text did not read; the result reports whether it
    // did.
    const bool read = sheet->InsertLaTeXText(tex);
    sheet->setFocus(Qt::OtherFocusReason);
    return read;
}

QByteArray ShellLibraryLink::CurrentEquationStream() const {
    CKwEESheet* sheet = m_view.sheet();
    // An equation too deep to be written gives no stream, as no equation does.
    if (!sheet || !sheet->equation() || !FitsEquationStream(*sheet->equation())) return {};
    return EquationToBytes(sheet->equation());
}

QString ShellLibraryLink::EquationLaTeX(const QByteArray& stream) const {
    std::unique_ptr<EqModel> eq = load(stream);
    if (!eq) return {};
    // A loaded model again proves the sheet exists; the sheet's texWrite options shape the LaTeX.
    return EquationToLaTeX(*eq, m_view.sheet()->texWrite);
}

void ShellLibraryLink::ApplyEditorLayout(EqModel& eq) const {
    CKwEESheet* sheet = m_view.sheet();
    // Only the layout settings are copied; without an editor equation, eq keeps its own.
    if (sheet && sheet->equation()) eq.settings = sheet->equation()->settings;
}

HotkeyTable* ShellLibraryLink::Hotkeys() {
    CKwEESheet* sheet = m_view.sheet();
    return sheet ? &sheet->hotkeys() : nullptr;
}

void ShellLibraryLink::SetTeXLabels(const QStringList& labels) {
    // The labels go to three readers: the application's copy, the sheet's TeX reader and the
    // prompt bar, which reloads its candidates so it offers the new labels.
    m_app.m_texLabels = labels;
    if (CKwEESheet* sheet = m_view.sheet()) sheet->texRead.labels = labels;
    if (CDlgTeXPromptBar* bar = m_view.promptBar()) {
        bar->texRead.labels = labels;
        bar->SetLabels(labels);
        bar->LoadCandidates();
    }
}

void ShellLibraryLink::ShowAppSettingsDialog() { m_view.ShowAppSettingsDialog(); }

// ---- the tiles on the shortcut page

namespace {

class PanelShortcutTile final : public ShortcutTile {
public:
    PanelShortcutTile(CKwENH_EEL& item, const LibraryContext& context) : m_item(item), m_context(context) {}
    Shortcut shortcut() const override {
        return {m_item.ctrl, m_item.shift, m_item.alt, m_item.keyCode, m_item.texLabel};
    }
    void clearShortcut() override {
        // Clearing removes the modifier flags, the key and the TeX label together.
        m_item.ctrl = m_item.shift = m_item.alt = 0;
        m_item.keyCode = 0;
        m_item.texLabel.clear();
    }
    void formatHotkeyText(QString* hotkey, QString* label) const override {
        // FormatHotkeyText takes the label before the hotkey, the reverse of this method's
        // parameters.
        m_item.FormatHotkeyText(m_context.language, label, hotkey, false);
    }
    void draw(QPainter& painter, const QRectF& cell, qreal side) const override {
        CKwENH& picture = m_item.picture;
        // A tile with no picture bytes leaves its cell empty.
        if (picture.bytes.isEmpty()) return;
        // Fitted for this drawing only: the sheet keeps its own zoom.
        const float zoom = picture.zoom;
        // The picture is fitted to a side-by-side square, and its previous zoom is put back after
        // drawing.
        picture.FitZoom(float(side), float(side), 1.0f, 1.0f);
        gp::PainterGraphics graphics(&painter);
        picture.Draw(graphics, cell.toAlignedRect(), 0.0f, true);
        picture.zoom = zoom;
    }

private:
    CKwENH_EEL& m_item;
    const LibraryContext& m_context;
};

class PanelShortcuts final : public LibraryShortcuts {
public:
    explicit PanelShortcuts(CTolivaView& view) : m_view(view) {}
    std::vector<ShortcutTile*> tiles() override {
        // Each call destroys the tiles made by the previous one, so pointers returned earlier must
        // not be used after the next call.
        m_tiles.clear();
        std::vector<ShortcutTile*> out;
        CKwCTSheet* sheet = tileSheet();
        if (!sheet || !m_view.library()) return out;
        for (auto& item : sheet->list().items) {
            // Captions get no row; only real items become tiles.
            if (item->IsCaption()) continue;
            m_tiles.push_back(std::make_unique<PanelShortcutTile>(*item, m_view.library()->library()));
            out.push_back(m_tiles.back().get());
        }
        return out;
    }
    void publishTeXLabels() override {
        if (CKwCTSheet* sheet = tileSheet()) {
            // The list is marked changed before the labels are published.
            sheet->list().changed = true;
            sheet->PublishTeXLabels();
        }
    }
    bool takeKey(uint16_t key, bool ctrl, bool shift, bool alt) override {
        CKwCTSheet* sheet = tileSheet();
        // Only a result of exactly 1 counts as the key being taken.
        return sheet && sheet->InsertItemByHotkey(ctrl, shift, alt, key) == 1;
    }
    void clearShortcuts() override {
        if (CKwCTSheet* sheet = tileSheet()) sheet->ClearShortcuts();
    }

private:
    CKwCTSheet* tileSheet() const {
        CDlgMFCB* panel = m_view.sidePanel();
        // Null without a side panel, which makes every operation here a no-op.
        return panel ? panel->sheet(CDlgMFCB::kTiles) : nullptr;
    }
    CTolivaView& m_view;
    std::vector<std::unique_ptr<PanelShortcutTile>> m_tiles;
};

}  // namespace

std::unique_ptr<LibraryShortcuts> MakeLibraryShortcuts(CTolivaView& view) {
    return std::make_unique<PanelShortcuts>(view);
}

// ---- the contexts

namespace {

// The library's messages go to whichever sink is installed when they are
// shown, not to the one installed when the panel was made.
class InstalledMessageSink final : public MessageSink {
public:
    int show(const QString& text, const QString& caption, unsigned flags, void* owner) override {
        // The sink is looked up on each call, so a sink installed later still receives the
        // message.
        return messageSink().show(text, caption, flags, owner);
    }
    void notify(const QString& text, unsigned flags) override { messageSink().notify(text, flags); }
};

}  // namespace

ShellLibrary::ShellLibrary(CTolivaApp& app, CTolivaView& view) : m_app(app), m_link(app, view) {
    m_library.programFolder = app.m_strProgramFolder;
    m_library.userFolder = app.m_strUserFolder;
    m_library.tempFolder = app.m_strTempFolder;
    m_library.render = &app.renderContext();
    // One static instance serves every ShellLibrary; it holds no state of its own.
    static InstalledMessageSink installed;
    m_library.messages = &installed;
    // The contexts are filled from the settings once here and again whenever PullSettings is
    // called.
    PullSettings();
}

ShellLibrary::~ShellLibrary() { CloseSearch(); }

void ShellLibrary::PullSettings() {
    const AppSettings& s = m_app.settings();
    const AppContext& c = m_app.context();
    // Once compacting has turned picture keeping off it stays off for the
    // rest of the run, whatever the settings record still says.
    m_library.keepEquationPictures = m_library.keepEquationPictures && s.keepEquationPictures;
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
    // The contexts are built fresh on each call; the tile sheets reach the editor through m_link.
    TileSheetContext sheets{m_library, m_app.context(), m_tileSettings};
    sheets.editor = &m_link;
    SidePanelContext context{sheets, panel,
                             SidePanelSettings{s.ctsEnhli, s.lastBookPath, s.lastBookName, s.recentBooks}};
    return new CDlgMFCB(context, parent);
}

// ---- the book search

SearchContext ShellLibrary::MakeSearchContext(CDlgMFCB& panel) const {
    SearchContext context;
    context.library = m_library;
    context.lanSel = m_app.context().lanSel;
    context.uiScale = m_app.context().uiScale;
    context.dpiScale = m_app.settings().display.dpiScale;
    CDlgMFCB* owner = &panel;
    // The books as the book list holds them when the search asks; the list
    // is made (hidden) when the panel has not shown it yet.
    context.bookRoot = [owner]() -> CKwTBT* {
        // A list that still cannot be made gives a null root.
        CDlgBookList* list = owner->EnsureBookList();
        return list ? &list->root() : nullptr;
    };
    context.openPage = [owner](CKwTBT* node) { owner->OpenPage(node, false); };
    return context;
}

void ShellLibrary::ShowSearch(CDlgMFCB& panel) {
    // The books are read before the first search, on this thread.
    panel.EnsureBookList();
    const SearchContext context = MakeSearchContext(panel);
    // The hook replaces ShowBookSearch completely; m_search is left as it was.
    if (runSearch) {
        runSearch(context, panel);
        return;
    }
    // ShowBookSearch receives m_search so it can create the dialog on first use and reuse it
    // later.
    ShowBookSearch(m_search, context, &panel);
}

void ShellLibrary::CloseSearch() {
    // Stops and joins a running search before the panel it reads goes.
    m_search.reset();
}

void ShellLibrary::ApplySearchLanguage(int lanSel) {
    // Does nothing when no search has been made yet.
    if (m_search) m_search->ApplyLanguage(lanSel);
}

}  // namespace toliva
