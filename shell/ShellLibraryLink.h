// The library side panel's link to the rest of the program: the editor as
// the tile sheets see it (LibraryEditorLink over the view's editing sheet),
// and the contexts the panel is made with, filled from the application's
// settings and written back to them.
#pragma once

#include "editing/HotkeyTable.h"
#include "library/data/LibraryContext.h"
#include "library/ui/TileSheetLinks.h"
#include "shell/pages/CEEDPP_SCTeX.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace toliva {

class CDHTMLSearch;
class CDlgMFCB;
class CTolivaApp;
class CTolivaView;
class EqModel;
struct PanelContext;
struct SearchContext;

class ShellLibraryLink final : public LibraryEditorLink {
public:
    ShellLibraryLink(CTolivaApp& app, CTolivaView& view);

    bool InsertEquationAtCaret(const QByteArray& stream) override;
    bool ReplaceMarkedWithEquation(const QByteArray& stream) override;
    bool HasMarkedElements() const override;
    bool InsertLaTeXAtCaret(const QString& tex) override;
    QByteArray CurrentEquationStream() const override;
    QString EquationLaTeX(const QByteArray& stream) const override;
    void ApplyEditorLayout(EqModel& eq) const override;
    HotkeyTable* Hotkeys() override;
    void SetTeXLabels(const QStringList& labels) override;
    void ShowAppSettingsDialog() override;

private:
    // A fresh equation in the editor's style read from the stream; null when
    // there is no editor or the stream does not load.
    std::unique_ptr<EqModel> load(const QByteArray& stream) const;

    CTolivaApp& m_app;
    CTolivaView& m_view;
};

// The tiles of the side panel as the shortcut settings page sees them: one
// row per tile, and the tiles' hot keys that clearing the table clears too.
class LibraryShortcuts : public TileHotkeys {
public:
    virtual std::vector<ShortcutTile*> tiles() = 0;
    virtual void publishTeXLabels() = 0;
};
// Over the view's side panel; tiles() is empty without one.
std::unique_ptr<LibraryShortcuts> MakeLibraryShortcuts(CTolivaView& view);

// What the view keeps for its side panel: the library context, the tile
// settings, the editor link, the panel made over them and the book search
// its search button opens.
class ShellLibrary {
public:
    ShellLibrary(CTolivaApp& app, CTolivaView& view);
    ~ShellLibrary();

    // Makes the panel as a child of parent with the strip's look.
    CDlgMFCB* CreatePanel(const PanelContext& panel, QWidget* parent);
    // The application's settings into the contexts (after the settings
    // dialogs), and the colours the sheets chose back into the settings.
    void PullSettings();
    void PushSettings();

    // The book search over the panel's books: made on first use with the
    // panel as its parent, then shown again as it was left. The panel closes
    // it as it goes, after writing its files (CloseSearch).
    void ShowSearch(CDlgMFCB& panel);
    void CloseSearch();
    // After a language choice: the search's texts and page in the language.
    void ApplySearchLanguage(int lanSel);
    // What the search reads: the library's folders and messages, the
    // language and scales, the panel's books, and its page opening.
    SearchContext MakeSearchContext(CDlgMFCB& panel) const;
    CDHTMLSearch* search() const { return m_search.get(); }
    // Runs in place of making and showing the dialog (tests: no web view).
    std::function<void(const SearchContext&, CDlgMFCB&)> runSearch;

    LibraryContext& library() { return m_library; }
    TileSheetSettings& tileSettings() { return m_tileSettings; }
    ShellLibraryLink& link() { return m_link; }

private:
    CTolivaApp& m_app;
    LibraryContext m_library;
    TileSheetSettings m_tileSettings;
    ShellLibraryLink m_link;
    std::unique_ptr<CDHTMLSearch> m_search;
};

}  // namespace toliva
