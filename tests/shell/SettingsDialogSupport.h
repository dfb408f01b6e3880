// The equation settings dialog's tests: a sheet showing a one-line equation
// in a recording host, and the dialog opened on it.
#pragma once

#include "tests/shell/ShellTestSupport.h"

#include "model/layout/RenderContext.h"
#include "model/tree/EqBuilder.h"
#include "model/tree/EqModel.h"
#include "sheet/CKwEESheet.h"
#include "sheet/SheetBackend.h"
#include "sheet/SheetScript.h"
#include "shell/dialogs/CEESettingDlg.h"
#include "shell/settings/AppSettings.h"
#include "shell/settings/EquationSettingsValues.h"
#include "tests/common/ModelFixtures.h"
#include "uikit/CKwMenu.h"
#include "uikit/LangTable.h"

#include <memory>
#include <string>
#include <vector>

namespace toliva::test {

// Records what the dialog asks of the program around the sheet.
class SettingsHost : public SheetHost {
public:
    // Names of the host hooks the dialog triggered, in call order, for tests to compare.
    std::vector<std::string> calls;
    // Returned by IsEmbedded; tests set it before opening the dialog.
    bool embedded = false;
    // Counts SetModifiedFlag calls rather than storing a flag, so repeated marking is visible.
    int modified = 0;

    void SetModifiedFlag() override { ++modified; }
    bool IsEmbedded() const override { return embedded; }
    void UpdateToolbarStates() override { calls.push_back("UpdateToolbarStates"); }
    void ApplyPanelColours() override { calls.push_back("ApplyPanelColours"); }
    void RedrawLibrarySheets() override { calls.push_back("RedrawLibrarySheets"); }
    void MarkSymbolGroupsChanged() override { calls.push_back("MarkSymbolGroupsChanged"); }
    // Records the request and always reports success.
    bool ShowRecognitionSettings() override {
        calls.push_back("ShowRecognitionSettings");
        return true;
    }
};

class SettingsDialogFixture : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        // The user folder is created on disk before the model and sheet exist.
        app.userFolder = home() + QStringLiteral("user/");
        QDir().mkpath(app.userFolder);
        eq = std::make_unique<EqModel>(builtInStyle());
        EqBuilder b(eq.get());
        b.text(b.line(), u"ab", EqTypeCharItalic);
        // Static, so the render context is loaded once and shared by every test in the process.
        static const RenderContext render = RenderContext::FromDataFolder();
        sheet = std::make_unique<CKwEESheet>(app, render, &host, std::make_unique<HeadlessSheetBackend>());
        ShowSheetOffscreen(*sheet, QSize(400, 300), eq.get());
    }
    // Destroys in dependency order: the dialog targets the sheet, and the sheet shows the model.
    // All three go before the base fixture tears down.
    void TearDown() override {
        dialog.reset();
        sheet.reset();
        eq.reset();
        ShellFixture::TearDown();
    }

    // The dialog on the sheet, created and initialised (not run).
    CEESettingDlg& open(bool restricted = false) {
        // The restriction flag and target must be set before OnInitDialog reads them. Each call
        // replaces any earlier dialog.
        dialog = std::make_unique<CEESettingDlg>(context);
        dialog->m_bRestricted = restricted;
        dialog->m_pTarget = sheet.get();
        dialog->OnInitDialog();
        return *dialog;
    }

    static void writeDword(const QString& subkey, const QString& name, int value) {
        RegKey key;
        // A failed assertion returns only from this helper, and the test continues.
        ASSERT_TRUE(OpenRegKey(subkey, key));
        ASSERT_TRUE(WriteRegDword(key, name, value));
    }
    // When the subkey cannot be opened the result is def, so -999 shows a value was never found.
    static int readDword(const QString& subkey, const QString& name, int def = -999) {
        RegKey key;
        int value = def;
        if (OpenRegKey(subkey, key)) ReadRegDword(key, name, value, def);
        return value;
    }
    std::vector<QString> messageTexts() const {
        std::vector<QString> out;
        for (const auto& m : messages.shown) out.push_back(m.text);
        return out;
    }

    AppContext app;
    AppSettings settings;
    SettingsHost host;
    std::unique_ptr<EqModel> eq;
    std::unique_ptr<CKwEESheet> sheet;
    // Each menu shown: its entries in order ("-" for a separator), and
    // whether every entry found its icon.
    struct ShownMenu {
        std::vector<std::pair<unsigned, QString>> entries;
        bool allIcons = true;
    };
    std::vector<ShownMenu> menus;
    unsigned menuAnswer = 0;
    // Declared after app, settings, menus and menuAnswer, which it uses, so those members are
    // constructed first. Instead of popping up a menu, the callback records each entry's id and
    // text and returns menuAnswer as the chosen command.
    EquationSettingsContext context{app, settings, programFolder(), QFont(), [this](CKwMenu& menu, QPoint) {
                                        ShownMenu shown;
                                        for (QAction* a : menu.actions()) {
                                            const unsigned id = CKwMenu::ActionId(a);
                                            shown.entries.emplace_back(
                                                id, a->isSeparator() ? QStringLiteral("-") : a->text());
                                            const CKwMenu::ItemRecord* record = menu.FindRecord(id);
                                            // A non-separator entry with no record, or a record
                                            // without an icon, clears allIcons.
                                            if (!a->isSeparator() && (!record || !record->icon))
                                                shown.allIcons = false;
                                        }
                                        menus.push_back(shown);
                                        return menuAnswer;
                                    }};
    // Reset first in TearDown even though it is declared last, because it holds a pointer to the
    // sheet.
    std::unique_ptr<CEESettingDlg> dialog;
};

}  // namespace toliva::test
