// The main view's settings and help: the interface settings dialog (its
// pages filled from the settings, its Apply and Defaults buttons, the
// changed settings put on the strip, the side panel and the layout), the
// symbol groups' colours, the recognition settings and the help documents.
// It knows nothing of the view: it is handed the windows it changes and the
// few view operations it asks for.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <utility>

class QWidget;

namespace toliva {

struct AppContext;
struct AppSettings;
class CDlgGU;
class CKwEESheet;
class CKwTBPanel_Scr;

class ViewSettings {
public:
    // The symbol strip's groups.
    static constexpr int kStripGroupCount = 11;

    // What the settings work with; every reference outlives them. runDialog
    // is read when a dialog opens: empty, the dialog runs its modal loop.
    struct Context {
        QWidget* owner = nullptr;  // the dialogs' parent
        AppContext& app;           // the language
        AppSettings& settings;
        const QString& tempFolder;  // where the recognition settings' test writes
        const std::function<int(CDlgGU&)>& runDialog;
        // The view's windows as they are now (null: not there).
        std::function<CKwEESheet*()> sheet;
        std::function<CKwTBPanel_Scr*()> strip;
        // The strip's context from the settings as they are now, the side
        // panel drawn again, and the children laid out again.
        std::function<void()> refreshPanelContext;
        std::function<void()> redrawSidePanel;
        std::function<void()> relayout;
    };

    explicit ViewSettings(Context context) : m_context(std::move(context)) {}

    // The interface settings dialog, modal; OK applies it. Once at a time.
    bool ShowDialog();
    // A button of a settings dialog: from the interface settings dialog 0
    // applies, 1 resets its pages; from another the sheet takes it.
    void OnDialogButton(CDlgGU* dialog, int code);
    // The interface settings dialog while it runs; null otherwise.
    CDlgGU* dialog() const { return m_dialog; }

    // The groups' colours (opaque ARGB): with "TBP" bit 1 their own colours
    // ("TBP\Color"), else the interface background.
    static void FillStripGroupColours(const AppSettings& settings, std::array<uint32_t, 12>& colours);
    // The strip's groups take their colours; redrawn when asked and shown.
    void ApplyPanelColours(bool redraw);
    void MarkSymbolGroupsChanged();

    // The recognition settings over owner (null: the context's owner).
    bool ShowRecognitionSettings(QWidget* owner);
    // Kind 0 "Help.pdf", 1 the product's web page, other "OCR_Help.pdf".
    void OpenHelpDocument(int kind);

private:
    void apply(CDlgGU& dialog);

    Context m_context;
    CDlgGU* m_dialog = nullptr;
};

}  // namespace toliva
