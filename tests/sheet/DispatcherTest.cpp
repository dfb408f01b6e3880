// The command dispatcher: every command code reaches its action or tells the
// user it is not available yet, the editor scale, the typing style, the base
// font size, colour-by-role drawing, line alignment, the equation settings,
// printing, help documents, forwarded frame commands, the language, and the
// jobs of the office add-in with their theme and exchange files.
#include "editing/CommandCodes.h"
#include "model/tree/EqBuilder.h"
#include "model/tree/EqElement.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqNotes.h"
#include "model/tree/EqStream.h"
#include "platform/ClipboardService.h"
#include "platform/DialogService.h"
#include "platform/Folders.h"
#include "platform/LangTable.h"
#include "platform/MessageSink.h"
#include "platform/RegKey.h"
#include "platform/RegistryStore.h"
#include "platform/ShellService.h"
#include "sheet/CKwEESheet.h"
#include "sheet/SheetBackend.h"
#include "sheet/SheetScript.h"
#include "tests/common/ModelFixtures.h"
#include "tests/common/TestSupport.h"
#include "tests/model/EqLayoutTestSupport.h"
#include "tests/sheet/SheetFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <string>

namespace toliva {
namespace {

// Tests the sheet's command dispatcher and its office jobs. Each test feeds a command code to
// ExecuteCommand, or a job number to RunOfficeJob, on a freshly built two-line equation. A
// recording host, scripted dialogs and recording message, shell, clipboard and picker services
// note every effect. Tests compare the host calls, message counts, equation bytes, registry values
// and files in the scratch folder before and after. These three registry keys are deleted in
// SetUp, so values written by one test read as absent in the next.
const QString kAppSettings = QStringLiteral("Software\\Toliva\\AppSettings");
const QString kWordCmds = QStringLiteral("Software\\Toliva\\WordCmds");
// Values named G14C<n> under this key hold the colour command's custom colours; the colour test
// also checks that a G1C<n> name stays unwritten.
const QString kCustomColours = QStringLiteral("Software\\Toliva\\CDInit");

// Records what the sheet asks of the view, the frame and the document; each
// window function answers `available`.
class RecordingHost : public SheetHost {
public:
    // The answer of every bool window function that goes through note(); false makes the sheet
    // take its "not available yet" path.
    bool available = true;
    // Answered by IsEmbedded; true turns File New into starting a new program and makes Open and
    // Save As refuse.
    bool embedded = false;
    // Answered by HasView; with false the LaTeX pane's two codes do nothing.
    bool view = true;
    int viewMode = 1;  // LaTeX mode, where the pane's two codes act
    // Every host function name in call order, repeats kept; it is never cleared by build(), so
    // tests either clear it or slice off the part one command added.
    std::vector<std::string> calls;
    // Ids forwarded by SendFrameCommand in order, recorded even when `available` is false.
    std::vector<int> frameIds;
    // The text each find-dialog request carried, one entry per call.
    std::vector<QString> findTexts;
    // Counts SetModifiedFlag calls; alignment tests expect it to grow.
    int modified = 0;

    // True if `name` was recorded at any time since `calls` was last cleared, not just by the
    // latest command.
    bool called(const std::string& name) const { return std::count(calls.begin(), calls.end(), name) > 0; }

    void SetModifiedFlag() override { ++modified; }
    bool IsEmbedded() const override { return embedded; }
    void NotifyEmbeddedChanged() override { calls.push_back("NotifyEmbeddedChanged"); }
    void UpdateAlignButtons() override { calls.push_back("UpdateAlignButtons"); }
    void UpdateTitle() override { calls.push_back("UpdateTitle"); }
    void MinimiseMainWindow() override { calls.push_back("MinimiseMainWindow"); }
    void OpenUserSymbolPanel() override { calls.push_back("OpenUserSymbolPanel"); }
    bool HasView() const override { return view; }
    int ViewMode() const override { return viewMode; }
    // The id is stored before the answer, so a refused forward is still visible in frameIds.
    bool SendFrameCommand(int id) override {
        frameIds.push_back(id);
        return note("SendFrameCommand");
    }
    // A fixed position; the embedded File New test expects these two numbers back as the MF_X and
    // MF_Y registry values.
    QPoint MainWindowPosition() const override { return {120, 45}; }
    bool ShowAppSettingsDialog() override { return note("ShowAppSettingsDialog"); }
    bool ToggleLibraryPanel() override { return note("ToggleLibraryPanel"); }
    bool ToggleLaTeXMode() override { return note("ToggleLaTeXMode"); }
    bool ShowWritingPad() override { return note("ShowWritingPad"); }
    bool CheckForUpdate() override { return note("CheckForUpdate"); }
    bool OpenProductWebPage() override { return note("OpenProductWebPage"); }
    bool ShowFindDialog(const QString& text) override {
        findTexts.push_back(text);
        return note("ShowFindDialog");
    }
    void UpdateToolbarStates() override { calls.push_back("UpdateToolbarStates"); }
    void ApplyPanelColours() override { calls.push_back("ApplyPanelColours"); }
    void RedrawLibrarySheets() override { calls.push_back("RedrawLibrarySheets"); }
    void ApplyLanguage() override { calls.push_back("ApplyLanguage"); }
    bool CopyEmbeddedItem() override { return note("CopyEmbeddedItem"); }

private:
    // Records the call first and then answers `available`, so a failing window function still
    // shows in `calls`.
    bool note(const char* name) {
        calls.push_back(name);
        return available;
    }
};

// The equation settings dialog as a user who changes the base size and
// presses OK; it notes whether undo recording was off meanwhile.
class ResizingDialogs : public ScriptedEditDialogs {
public:
    // Lets the base class record the request and its office mode, samples whether undo recording
    // is on while the dialog is open, then sets the base size to 20 and answers 1, which the sheet
    // takes as OK.
    int equationSettings(EqModel* eq, bool officeMode) override {
        ScriptedEditDialogs::equationSettings(eq, officeMode);
        if (recordingOf) recordingSeen = recordingOf->recording;
        eq->settings.fontSize = 20;
        return 1;
    }
    // Null means the recording state is not sampled.
    const UndoHistory* recordingOf = nullptr;
    // Starts true so that a false afterwards proves recording was off while the dialog ran.
    bool recordingSeen = true;
};

// Each test gets a new scratch folder as the user folder, cleared registry keys, and scoped guards
// that install the recording services for the test's lifetime.
class DispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const QString& key : {kAppSettings, kWordCmds, kCustomColours}) RegistryStore::instance().deleteKey(key);
        // Ends in a slash because the expected file paths, such as layoutFile(), are the folder
        // path joined directly with the file name.
        app.userFolder = folder.path() + '/';
        build();
    }

    // Line 0 "ab", line 1 a 2 x 2 matrix of w, x, y, z; the caret at the end
    // of line 0.
    void build() {
        // The old sheet goes first, because it refers to the model that the next line replaces.
        sheet.reset();
        eq = std::make_unique<EqModel>(test::builtInStyle());
        matrix = test::buildTextAndMatrix(eq.get(), &line0);
        // The raw pointer is kept for inspection while ownership moves into the sheet; it is valid
        // only as long as that sheet lives.
        auto owned = std::make_unique<HeadlessSheetBackend>();
        backend = owned.get();
        sheet = std::make_unique<CKwEESheet>(app, test::programContext(), &host, std::move(owned));
        sheet->setEditDialogs(&dialogs);
        sheet->captureLockPath = folder.file("no-capture-window");
        // Menus are counted and closed at once.
        sheet->trackMenu = [this](CKwMenu&, QPoint) {
            ++menusShown;
            return 0u;
        };
        // Lays the sheet out offscreen at 400 x 300 so the caret and element positions exist
        // before any command runs.
        ShowSheetOffscreen(*sheet, QSize(400, 300), eq.get());
        // line0 is the line's head element, so next->next is b and the caret sits after it, at the
        // end of "ab".
        sheet->SetCaretElement(line0->next->next);
    }

    EqElement* a() const { return line0->next; }
    EqElement* b() const { return line0->next->next; }
    // Caret after b, selection from the line head to b: both characters, a and b, are selected.
    void selectLine0() {
        sheet->SetCaretElement(b());
        sheet->SelectRange(line0, b());
    }
    // children[0] is the first cell's head, so the caret lands after w.
    void caretInMatrix() { sheet->SetCaretElement(matrix->children[0]->next); }

    QString layoutFile() const { return folder.file(QStringLiteral("KwELayout.dat")); }
    // On a failed read the default-constructed settings are returned, and `ok`, if given, reports
    // the failure.
    static EqLayoutSettings readRecord(const QString& path, bool* ok = nullptr) {
        EqLayoutSettings s;
        const bool read = ReadLayoutSettingsFile(nullptr, path, s);
        if (ok) *ok = read;
        return s;
    }
    // The expected message for an unavailable command in the given language code.
    static QString notAvailable(const char* language = "en") {
        return NotAvailableYetText(QString::fromLatin1(language), Unavailable::Command);
    }
    std::vector<QString> messageTexts() const {
        std::vector<QString> out;
        for (const auto& m : messages.shown) out.push_back(m.text);
        return out;
    }
    // ASSERT_* inside a void helper returns only from the helper, so a failed open or write stops
    // the write but not the calling test.
    static void writeString(const QString& keyPath, const QString& name, const QString& value) {
        RegKey key;
        ASSERT_TRUE(OpenRegKey(keyPath, key));
        ASSERT_TRUE(WriteRegString(key, name, value));
    }
    static void writeDword(const QString& keyPath, const QString& name, int value) {
        RegKey key;
        ASSERT_TRUE(OpenRegKey(keyPath, key));
        ASSERT_TRUE(WriteRegDword(key, name, value));
    }
    // Yields "(none)" when the value is absent, which lets tests tell a missing value from an
    // empty one.
    static QString readString(const QString& keyPath, const QString& name) {
        RegKey key;
        OpenRegKey(keyPath, key);
        QString out;
        ReadRegString(key, name, out, QStringLiteral("(none)"));
        return out;
    }
    // Yields -1 when the value is absent; the font-size tests use this to show the checkbox state
    // was never stored.
    static int readDword(const QString& keyPath, const QString& name) {
        RegKey key;
        OpenRegKey(keyPath, key);
        int out = -1;
        ReadRegDword(key, name, out, -1);
        return out;
    }

    // Members are destroyed in reverse order: the sheet goes before the model it draws, and the
    // scratch folder goes last.
    test::ScratchFolder folder;
    AppContext app;
    RecordingHost host;
    ScriptedEditDialogs dialogs;
    RecordingMessageSink messages;
    // Each guard is declared after its service, so the service outlives the guard that installed
    // it.
    ScopedMessageSink messageGuard{&messages};
    RecordingShellService shell;
    ScopedShellService shellGuard{&shell};
    MemoryClipboardService clipboard;
    ScopedClipboardService clipboardGuard{&clipboard};
    ScriptedDialogService pickers;
    ScopedDialogService pickerGuard{&pickers};
    std::unique_ptr<EqModel> eq;
    std::unique_ptr<CKwEESheet> sheet;
    HeadlessSheetBackend* backend = nullptr;
    EqElement* line0 = nullptr;
    EqElement* matrix = nullptr;
    int menusShown = 0;
};

// ---- every code

// What shows that a code reached its action.
enum class Seen {
    Host,          // the host function `what` was called
    NotAvailable,  // the "not available yet" message
    Dialog,        // the editing dialog `what` was asked
    // A colour request reached the picker service.
    ColourPicker,
    FilePicker,  // the file picker was asked
    Clipboard,   // the clipboard was written
    ShellOpen,   // a document was opened with the shell
    Equation,    // the equation (its marks included) changed
    // app.eeScale changed.
    Scale,
    // The sheet's typing type changed.
    TypingType,
    Selection,  // the selection changed
    Nothing,    // a code the dispatcher does not name: nothing at all
    Menu,       // a menu was shown (and closed without a choice)
};

// What the sheet is made to hold before the code runs.
enum class Prep { None, Select, SelectUpright, SelectPhantom, Typed, Undone, InMatrix, Sum, ClipboardText };

// One row of the table: the code, what must show that it worked, the host function or dialog name
// for Seen::Host and Seen::Dialog, and the preparation.
struct CodeCase {
    int code;
    Seen seen;
    const char* what = "";
    Prep prep = Prep::None;
};

// Everything a command could change, to compare before and after.
struct Trace {
    std::vector<std::string> calls;
    // Counts of shown messages, dialog requests, colour and file picker requests, and shell
    // documents, compared as growth.
    size_t messages = 0, dialogs = 0, pickers = 0, documents = 0, files = 0;
    // Serialised with marks included, so mark-only changes count as an equation change.
    QByteArray equation;
    float scale = 0;
    int typing = 0, lanSel = 0;
    size_t selected = 0;
    int clipboardWrites = 0;
    int undo = 0, redo = 0;
    int menus = 0;
};

// Each row rebuilds the sheet, so rows do not depend on each other; only host.calls and the
// recording services carry over, and the checks use differences.
TEST_F(DispatcherTest, EveryCodeReachesItsActionOrSaysItIsNotAvailableYet) {
    // The shell reports success, so the help codes open their documents without adding a message;
    // otherwise the final message check would fail.
    shell.forcedResult = ShellOpened;
    const CodeCase cases[] = {
        {CMD_MAIN_MENU, Seen::Menu},
        {CMD_TOGGLE_BOLD, Seen::TypingType},
        {CMD_TOGGLE_ITALIC, Seen::TypingType},
        {CMD_FONT_SIZE, Seen::Dialog, "string"},
        {CMD_TOGGLE_LAYOUT_OPTION, Seen::Equation},
        {CMD_COLOUR, Seen::ColourPicker},
        {CMD_APP_SETTINGS, Seen::Host, "ShowAppSettingsDialog"},
        {CMD_UNDO, Seen::Equation, "", Prep::Typed},
        {CMD_REDO, Seen::Equation, "", Prep::Undone},
        {CMD_EQ_SETTINGS, Seen::Dialog, "settings"},
        {CMD_FILE_NEW, Seen::Host, "SendFrameCommand"},
        {CMD_FILE_OPEN, Seen::Host, "SendFrameCommand"},
        {CMD_FILE_SAVE, Seen::Host, "SendFrameCommand"},
        {CMD_FILE_SAVE_AS, Seen::Host, "SendFrameCommand"},
        {CMD_APP_ABOUT, Seen::Host, "SendFrameCommand"},
        {CMD_ALIGN_LEFT, Seen::Equation},
        {CMD_ALIGN_CENTER, Seen::Host, "UpdateAlignButtons"},  // centre is the default
        {CMD_ALIGN_RIGHT, Seen::Equation},
        {CMD_ALIGN_AT_MARK, Seen::Equation},
        {CMD_ALIGN_AUTO_MARK, Seen::Equation},
        {CMD_ZOOM_IN, Seen::Scale},
        {CMD_ZOOM_OUT, Seen::Scale},
        {CMD_ZOOM_STANDARD, Seen::Scale},
        {CMD_CUT, Seen::Equation, "", Prep::Select},
        {CMD_COPY, Seen::Clipboard, "", Prep::Select},
        {CMD_PASTE, Seen::Equation, "", Prep::ClipboardText},
        {CMD_TOGGLE_LIBRARY_PANEL, Seen::Host, "ToggleLibraryPanel"},
        {CMD_PASTE_TEXT, Seen::Equation, "", Prep::ClipboardText},
        {CMD_EXPORT, Seen::FilePicker},
        {CMD_COPY_LATEX, Seen::Clipboard, "", Prep::Select},
        {CMD_COPY_MATHML, Seen::Clipboard, "", Prep::Select},
        {CMD_COPY_PICTURE, Seen::Clipboard},
        {CMD_SELECT_ALL, Seen::Selection},
        {CMD_CALC_LINE, Seen::Equation, "", Prep::Sum},
        {CMD_CALC_ALL, Seen::Equation, "", Prep::Sum},
        {CMD_FIND_REPLACE, Seen::Host, "ShowFindDialog"},
        {CMD_CLEAR_MARKS, Seen::Selection, "", Prep::Select},
        {CMD_USER_SYMBOLS, Seen::Host, "OpenUserSymbolPanel"},
        {CMD_FIND_SELECTION, Seen::Equation, "", Prep::Select},
        {CMD_REPLACE_MARKED, Seen::Selection, "", Prep::Select},
        {CMD_PRINT, Seen::Dialog, "print"},
        {CMD_HELP, Seen::ShellOpen},
        {CMD_ONLINE, Seen::Host, "OpenProductWebPage"},
        {CMD_CHECK_UPDATE, Seen::Host, "CheckForUpdate"},
        {CMD_OCR_HELP, Seen::ShellOpen},
        {CMD_MARK_STYLE_0, Seen::Equation, "", Prep::SelectPhantom},
        {CMD_MARK_STYLE_1, Seen::Equation, "", Prep::Select},
        {CMD_MARK_STYLE_2, Seen::Equation, "", Prep::Select},
        {CMD_MARK_STYLE_3, Seen::Equation, "", Prep::Select},
        {CMD_CHAR_UPRIGHT, Seen::Equation, "", Prep::Select},
        {CMD_CHAR_ITALIC, Seen::Equation, "", Prep::SelectUpright},
        {CMD_CHAR_BOLD, Seen::Equation, "", Prep::Select},
        {CMD_CHAR_BOLD_ITALIC, Seen::Equation, "", Prep::Select},
        {CMD_CHAR_TYPE_16, Seen::Equation, "", Prep::Select},
        {CMD_CHAR_TYPE_17, Seen::Equation, "", Prep::Select},
        {CMD_TEX_TO_EQUATION, Seen::NotAvailable},
        {CMD_EQUATION_TO_TEX, Seen::NotAvailable},
        {CMD_TOGGLE_LATEX_MODE, Seen::Host, "ToggleLaTeXMode"},
        {CMD_WRITING_PAD, Seen::Host, "ShowWritingPad"},
        {CMD_CAPTURE_OCR, Seen::Host, "MinimiseMainWindow"},
        {CMD_MOVE_FIRST_KIND + 0, Seen::Equation, "", Prep::InMatrix},
        {CMD_MOVE_FIRST_KIND + 1, Seen::Equation, "", Prep::InMatrix},
        {CMD_MOVE_FIRST_KIND + 2, Seen::Equation, "", Prep::InMatrix},
        {CMD_MOVE_FIRST_KIND + 3, Seen::Equation, "", Prep::InMatrix},
        {CMD_MOVE_SECOND_KIND + 0, Seen::Equation, "", Prep::InMatrix},
        {CMD_MOVE_SECOND_KIND + 1, Seen::Equation, "", Prep::InMatrix},
        {CMD_MOVE_SECOND_KIND + 2, Seen::Equation, "", Prep::InMatrix},
        {CMD_MOVE_LAST, Seen::Equation, "", Prep::InMatrix},
        {CMD_LANGUAGE_BASE + 1, Seen::Host, "ApplyLanguage"},
        {CMD_LANGUAGE_BASE + 2, Seen::Host, "ApplyLanguage"},
        // Codes no case names, the context menu's element codes that its
        // element handler declined, and the main menu's own identifiers.
        {8, Seen::Nothing},
        {100, Seen::Nothing},
        {300, Seen::Nothing},
        {CMD_MATRIX_ALIGN_FIRST, Seen::Nothing, "", Prep::InMatrix},
        {CMD_MATRIX_ALIGN_LAST, Seen::Nothing, "", Prep::InMatrix},
        {CMD_MATRIX_LINES_DIALOG, Seen::Nothing, "", Prep::InMatrix},
        {CMD_MATRIX_LINE_FIRST, Seen::Nothing, "", Prep::InMatrix},
        {CMD_MATRIX_FRAME_ON, Seen::Nothing, "", Prep::InMatrix},
        {CMD_MATRIX_FRAME_OFF, Seen::Nothing, "", Prep::InMatrix},
        {CMD_MATRIX_TRANSPOSE, Seen::Nothing, "", Prep::InMatrix},
        {CMD_CUSTOM_SPACE_AMOUNT, Seen::Nothing},
        {CMD_CHEM_MARKS, Seen::Nothing},
        {CMD_SWAP_VARIANT, Seen::Nothing},
        {CMD_NUMBER_FORMAT_FIRST, Seen::Nothing},
        {CMD_NUMBER_FORMAT_LAST, Seen::Nothing},
        {CMD_BRACKET_KIND_FIRST, Seen::Nothing},
        {CMD_BRACKET_KIND_LAST, Seen::Nothing},
        {CMD_LANGUAGE_BASE, Seen::Nothing},
        {CMD_EXIT, Seen::Nothing},
        {-1, Seen::Nothing},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code);
        // Scale 4 and language 1 are reset before each build; from 4 both zoom in and zoom out can
        // move, and language codes 1 and 2 both call ApplyLanguage from the same start.
        app.eeScale = 4.0f;
        app.lanSel = 1;
        build();
        // A fixed typing type so both bold and italic have something to toggle.
        sheet->typingType = EqTypeCharItalic;
        switch (c.prep) {
        case Prep::None: break;
        case Prep::Select: selectLine0(); break;
        // The selection is made upright first, so the italic code has a real change to make.
        case Prep::SelectUpright:
            selectLine0();
            sheet->ExecuteCommand(CMD_CHAR_UPRIGHT);
            break;
        // Mark style 3 is applied first, so mark style 0 has a mark to change.
        case Prep::SelectPhantom:
            selectLine0();
            sheet->ExecuteCommand(CMD_MARK_STYLE_3);
            break;
        // Typing "c" leaves an undo step for the undo code; Undone undoes it at once, leaving a
        // redo step for the redo code.
        case Prep::Typed:
        case Prep::Undone: {
            SheetScript script(*sheet, backend);
            ASSERT_TRUE(script.run(QStringLiteral("type c")).ok);
            if (c.prep == Prep::Undone) sheet->Undo();
            break;
        }
        case Prep::InMatrix: caretInMatrix(); break;
        case Prep::ClipboardText: clipboard.setText(QStringLiteral("c")); break;
        // The original options are restored before the code runs, so the calculation codes run
        // with the fixture's normal options.
        case Prep::Sum: {
            // A sum and its equals sign, not evaluated as it is typed.
            const uint32_t options = app.options;
            app.options &= ~uint32_t(OptAutoCalc);
            sheet->SetCaretElement(AddEmptyLine(sheet->equation()));
            SheetScript script(*sheet, backend);
            ASSERT_TRUE(script.run(QStringLiteral("type 2+3=")).ok);
            app.options = options;
            break;
        }
        }
        // Captures everything by reference and is called once before and once after the code, so
        // both snapshots read the same live objects.
        const auto trace = [&] {
            Trace t;
            t.calls = host.calls;
            t.messages = messages.shown.size();
            t.dialogs = dialogs.asked.size();
            t.pickers = pickers.colourRequests.size();
            t.files = pickers.fileRequests.size();
            t.documents = shell.documents.size();
            t.equation = EquationToBytes(eq.get(), true);
            t.scale = app.eeScale;
            t.typing = sheet->typingType;
            t.lanSel = app.lanSel;
            t.selected = sheet->selection().items.size();
            t.clipboardWrites = clipboard.writes;
            t.undo = sheet->undoHistory().undoCount();
            t.redo = sheet->undoHistory().redoCount();
            t.menus = menusShown;
            return t;
        };
        const Trace before = trace();
        sheet->ExecuteCommand(c.code);
        const Trace after = trace();
        // host.calls grows across rows, so only the part after the "before" length belongs to this
        // code.
        const std::vector<std::string> newCalls(after.calls.begin() + long(before.calls.size()), after.calls.end());

        switch (c.seen) {
        case Seen::Host:
            // The named host function must appear at least once among this code's new calls; other
            // calls may accompany it.
            EXPECT_TRUE(std::count(newCalls.begin(), newCalls.end(), std::string(c.what)) > 0) << c.what;
            break;
        case Seen::NotAvailable:
            // ASSERT_* returns from the whole test, so a failing row ends the loop there.
            ASSERT_EQ(after.messages, before.messages + 1);
            EXPECT_EQ(messages.shown.back().text, notAvailable());
            EXPECT_EQ(after.equation, before.equation);
            break;
        case Seen::Dialog:
            ASSERT_EQ(after.dialogs, before.dialogs + 1);
            EXPECT_EQ(dialogs.asked.back(), QString::fromLatin1(c.what));
            break;
        case Seen::ColourPicker: EXPECT_EQ(after.pickers, before.pickers + 1); break;
        case Seen::FilePicker: EXPECT_EQ(after.files, before.files + 1); break;
        case Seen::Clipboard: EXPECT_GT(after.clipboardWrites, before.clipboardWrites); break;
        case Seen::ShellOpen: EXPECT_EQ(after.documents, before.documents + 1); break;
        // Any byte difference counts, whatever the command did.
        case Seen::Equation: EXPECT_NE(after.equation, before.equation); break;
        case Seen::Scale: EXPECT_NE(after.scale, before.scale); break;
        case Seen::TypingType: EXPECT_NE(after.typing, before.typing); break;
        case Seen::Selection: EXPECT_NE(after.selected, before.selected); break;
        case Seen::Menu:
            EXPECT_EQ(after.menus, before.menus + 1);
            EXPECT_EQ(after.equation, before.equation);
            break;
        // Every observer must stay unchanged; the message count is checked after the switch.
        case Seen::Nothing:
            EXPECT_TRUE(newCalls.empty());
            EXPECT_EQ(after.equation, before.equation);
            EXPECT_EQ(after.dialogs, before.dialogs);
            EXPECT_EQ(after.pickers, before.pickers);
            EXPECT_EQ(after.documents, before.documents);
            EXPECT_EQ(after.scale, before.scale);
            EXPECT_EQ(after.typing, before.typing);
            EXPECT_EQ(after.lanSel, before.lanSel);
            EXPECT_EQ(after.selected, before.selected);
            EXPECT_EQ(after.clipboardWrites, before.clipboardWrites);
            EXPECT_EQ(after.undo, before.undo);
            EXPECT_EQ(after.redo, before.redo);
            break;
        }
        // Only the codes of parts still to come say so.
        if (c.seen != Seen::NotAvailable) {
            // The streamed text is built only on failure, and since messages.shown is never
            // cleared here a failure means it grew, so back() has an element.
            EXPECT_EQ(after.messages, before.messages) << messageTexts().back().toStdString();
        }
    }
}

// With `available` false, each of these codes must produce exactly one "not available yet" message
// instead of failing silently.
TEST_F(DispatcherTest, WithoutTheViewOrFrameFunctionTheUserIsToldInsteadOfNothingHappening) {
    host.available = false;
    const int codes[] = {CMD_APP_SETTINGS,
                         CMD_FILE_NEW,
                         CMD_FILE_OPEN,
                         CMD_FILE_SAVE,
                         CMD_FILE_SAVE_AS,
                         CMD_APP_ABOUT,
                         CMD_TOGGLE_LIBRARY_PANEL,
                         CMD_FIND_REPLACE,
                         CMD_ONLINE,
                         CMD_CHECK_UPDATE,
                         CMD_TOGGLE_LATEX_MODE,
                         CMD_WRITING_PAD};
    for (int code : codes) {
        SCOPED_TRACE(code);
        // Cleared per code, so a size of one belongs to this code alone.
        messages.shown.clear();
        sheet->ExecuteCommand(code);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, notAvailable());
    }
    // The LaTeX pane's two codes belong to the view's LaTeX mode: in visual
    // mode, and without a view, they do nothing at all.
    host.viewMode = 0;
    messages.shown.clear();
    sheet->ExecuteCommand(CMD_TEX_TO_EQUATION);
    sheet->ExecuteCommand(CMD_EQUATION_TO_TEX);
    EXPECT_TRUE(messages.shown.empty());
    // LaTeX mode is restored so that the next check covers only the missing view.
    host.viewMode = 1;
    host.view = false;
    messages.shown.clear();
    sheet->ExecuteCommand(CMD_TEX_TO_EQUATION);
    sheet->ExecuteCommand(CMD_EQUATION_TO_TEX);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DispatcherTest, TheFindDialogGetsTheFirstRunOfCharactersOfTheSelection) {
    sheet->ExecuteCommand(CMD_FIND_REPLACE);
    selectLine0();
    sheet->ExecuteCommand(CMD_FIND_REPLACE);
    // The first request, with no selection, carries an empty text; the second carries the selected
    // "ab".
    EXPECT_EQ(host.findTexts, (std::vector<QString>{QString(), QStringLiteral("ab")}));
    // An accented character can never match a typed one: the run stops there.
    AddAccentMark(b(), 1);
    selectLine0();
    sheet->ExecuteCommand(CMD_FIND_REPLACE);
    EXPECT_EQ(host.findTexts.back(), QStringLiteral("a"));
}

// ---- the editor scale

TEST_F(DispatcherTest, ZoomStaysWithinItsBoundsAndAnUnchangedScaleRendersNothing) {
    struct Case {
        float start;
        int code;
        float expected;
    };
    const Case cases[] = {
        {19.8f, CMD_ZOOM_IN, 20.0f},     {20.0f, CMD_ZOOM_IN, 20.0f},     {0.5f, CMD_ZOOM_OUT, 0.2f},
        {0.2f, CMD_ZOOM_OUT, 0.2f},      {4.0f, CMD_ZOOM_OUT, 3.5f},      {4.0f, CMD_ZOOM_IN, 4.5f},
        {7.0f, CMD_ZOOM_STANDARD, 2.0f}, {2.0f, CMD_ZOOM_STANDARD, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " code " << c.code);
        app.eeScale = c.start;
        // Cleared so that called("UpdateTitle") reflects this code only.
        host.calls.clear();
        // A changed scale must invalidate the backend at least once, and an unchanged one never.
        const int invalidations = backend->invalidations;
        sheet->ExecuteCommand(c.code);
        EXPECT_FLOAT_EQ(app.eeScale, c.expected);
        const bool changed = c.expected != c.start;
        EXPECT_EQ(host.called("UpdateTitle"), changed);
        EXPECT_EQ(backend->invalidations != invalidations, changed);
    }
}

// ---- typing style

TEST_F(DispatcherTest, BoldAndItalicSwitchTheTypingTypeAndLeaveTheOtherTypesAlone) {
    // In the table, types 1 to 4 pair up: bold swaps 1 with 3 and 2 with 4, italic swaps 1 with 2
    // and 3 with 4. Types 16 and 17 belong to neither pair and stay.
    struct Case {
        int start, code, expected;
    };
    const Case cases[] = {
        {1, CMD_TOGGLE_BOLD, 3},   {2, CMD_TOGGLE_BOLD, 4},   {3, CMD_TOGGLE_BOLD, 1},     {4, CMD_TOGGLE_BOLD, 2},
        {16, CMD_TOGGLE_BOLD, 16}, {17, CMD_TOGGLE_BOLD, 17}, {1, CMD_TOGGLE_ITALIC, 2},   {2, CMD_TOGGLE_ITALIC, 1},
        {3, CMD_TOGGLE_ITALIC, 4}, {4, CMD_TOGGLE_ITALIC, 3}, {16, CMD_TOGGLE_ITALIC, 16}, {17, CMD_TOGGLE_ITALIC, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " code " << c.code);
        sheet->typingType = c.start;
        host.calls.clear();
        const QByteArray before = EquationToBytes(eq.get(), true);
        sheet->ExecuteCommand(c.code);
        EXPECT_EQ(sheet->typingType, c.expected);
        // The tool bar follows a change.
        EXPECT_EQ(host.called("UpdateToolbarStates"), c.expected != c.start);
        // Only the style of future typing changes; the equation bytes, marks included, stay the
        // same.
        EXPECT_EQ(EquationToBytes(eq.get(), true), before);
    }
}

// ---- base font size

TEST_F(DispatcherTest, FontSizeDialogClampsTheSizeAndKeepsTheSecondSizeAtMostAThird) {
    // Sizes are cut to 4..36 and the second size to at most a third of the base. "2" becomes 4 and
    // its second size 3 > 4/3 drops to 4/3; " 18 " is trimmed to 18 and 9 > 6 drops to 6; "50"
    // becomes 36 and 3 <= 12 stays. Text that is not a finite number changes nothing and returns
    // 0.
    struct Case {
        const char* typed;
        float size2Before;
        float size;   // afterwards
        float size2;  // afterwards
        int result;
    };
    const Case cases[] = {
        {"2", 3.0f, 4.0f, 4.0f / 3.0f, 1},
        {"50", 3.0f, 36.0f, 3.0f, 1},
        {" 18 ", 9.0f, 18.0f, 6.0f, 1},
        {"12.5", 2.0f, 12.5f, 2.0f, 1},
        {"-7", 3.0f, 4.0f, 4.0f / 3.0f, 1},
        // No number: nothing changes, as with Cancel.
        {"abc", 3.0f, 12.0f, 3.0f, 0},
        {"", 3.0f, 12.0f, 3.0f, 0},
        {"inf", 3.0f, 12.0f, 3.0f, 0},
        {"nan", 3.0f, 12.0f, 3.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        eq->settings.fontSize = 12.0f;
        eq->settings.size2 = c.size2Before;
        // One scripted answer: accepted, the typed text, and the checkbox state.
        dialogs.stringAnswers = {{true, QString::fromLatin1(c.typed), false}};
        EXPECT_EQ(sheet->FontSizeDialog(true), c.result);
        EXPECT_FLOAT_EQ(eq->settings.fontSize, c.size);
        EXPECT_FLOAT_EQ(eq->settings.size2, c.size2);
        // The one-third rule must hold in every row, with a small allowance for float rounding.
        EXPECT_LE(eq->settings.size2, eq->settings.fontSize / 3.0f + 1e-6f);
    }
    // What the dialog shows.
    const StringRequest& shown = dialogs.stringRequests.front();
    EXPECT_EQ(shown.title, "Font Size");
    EXPECT_EQ(shown.prompt, "Base font size (4 to 36 points):");
    EXPECT_EQ(shown.checkCaption, "Save as the default for new equations");
    EXPECT_TRUE(shown.showCheck);
    EXPECT_FALSE(shown.checked);
    EXPECT_EQ(shown.text, "12");
    // No row ticked the box, so no defaults file was written.
    EXPECT_FALSE(QFile::exists(layoutFile()));
}

TEST_F(DispatcherTest, FontSizeCancelChangesNothingAndTheCheckBoxSavesTheDefaults) {
    const QByteArray before = EquationToBytes(eq.get(), true);
    const int undos = sheet->undoHistory().undoCount();
    EXPECT_EQ(sheet->FontSizeDialog(true), 0);  // the empty queue cancels
    EXPECT_EQ(EquationToBytes(eq.get(), true), before);
    EXPECT_EQ(sheet->undoHistory().undoCount(), undos);
    // Cancelling stores no checkbox state; the value stays absent.
    EXPECT_EQ(readDword(kAppSettings, QStringLiteral("fs_check_check")), -1);

    // The box as the user left it last time; ticked, the style becomes the
    // default of new equations.
    writeDword(kAppSettings, QStringLiteral("fs_check_check"), 1);
    dialogs.stringAnswers = {{true, QStringLiteral("16"), true}};
    sheet->ExecuteCommand(CMD_FONT_SIZE);
    EXPECT_TRUE(dialogs.stringRequests.back().checked);
    EXPECT_FLOAT_EQ(eq->settings.fontSize, 16.0f);
    bool read = false;
    // A ticked box writes the whole current style as the defaults file.
    EXPECT_EQ(readRecord(layoutFile(), &read), eq->settings);
    EXPECT_TRUE(read);
    EXPECT_EQ(readDword(kAppSettings, QStringLiteral("fs_check_check")), 1);
    // One undo step gives the old size back.
    EXPECT_EQ(sheet->undoHistory().undoCount(), undos + 1);
    sheet->Undo();
    EXPECT_FLOAT_EQ(eq->settings.fontSize, 12.0f);

    // Unticked: the defaults file stays as it was.
    QFile::remove(layoutFile());
    dialogs.stringAnswers = {{true, QStringLiteral("20"), false}};
    EXPECT_EQ(sheet->FontSizeDialog(true), 1);
    EXPECT_FALSE(QFile::exists(layoutFile()));
    // The unticked state is remembered as 0.
    EXPECT_EQ(readDword(kAppSettings, QStringLiteral("fs_check_check")), 0);

    // Without a dialog service the user is told, and nothing changes.
    sheet->setEditDialogs(nullptr);
    messages.shown.clear();
    EXPECT_EQ(sheet->FontSizeDialog(true), 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, NotAvailableYetText(QStringLiteral("en"), Unavailable::StringInput));
}

// ---- colour-by-role drawing

TEST_F(DispatcherTest, RoleColoursFlipAndBecomeTheDefaultKeepingTheRestOfTheDefaultsFile) {
    // No defaults file yet: the built-in defaults with the new value.
    ASSERT_EQ(eq->settings.ints[0], 0);
    // With no defaults file, the toggle writes the built-in style plus the new value and the
    // current version stamp.
    sheet->ExecuteCommand(CMD_TOGGLE_LAYOUT_OPTION);
    EXPECT_EQ(eq->settings.ints[0], 1);
    EqLayoutSettings expected = test::builtInStyle();
    expected.ints[0] = 1;
    expected.options[EqLayoutSettings::OptVersion] = EqLayoutSettings::kVersion;
    EXPECT_EQ(readRecord(layoutFile()), expected);
    EXPECT_TRUE(host.called("UpdateToolbarStates"));

    // A defaults file of the user's: only the value changes.
    EqLayoutSettings mine = test::builtInStyle();
    mine.fontSize = 20;
    mine.fontName = QStringLiteral("Cambria");
    mine.ints[0] = 1;
    // The file already holds 1, matching the equation, so after the toggle both sides should read
    // 0 with the other fields unchanged.
    ASSERT_TRUE(WriteLayoutSettingsFile(nullptr, layoutFile(), mine));
    sheet->ExecuteCommand(CMD_TOGGLE_LAYOUT_OPTION);
    EXPECT_EQ(eq->settings.ints[0], 0);
    mine.ints[0] = 0;
    EXPECT_EQ(readRecord(layoutFile()), mine);

    // The change is one undo step.
    sheet->Undo();
    EXPECT_EQ(eq->settings.ints[0], 1);

    // A damaged file: the user is told, and it is written anew.
    ASSERT_TRUE(test::writeFile(layoutFile(), QByteArray("\x03\x00\x41", 3)));
    messages.shown.clear();
    sheet->ExecuteCommand(CMD_TOGGLE_LAYOUT_OPTION);
    // The equation was 1 after the undo, so the toggle still flips it to 0 despite the bad file.
    EXPECT_EQ(eq->settings.ints[0], 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains(layoutFile())) << messages.shown[0].text.toStdString();
    bool read = false;
    const EqLayoutSettings rewritten = readRecord(layoutFile(), &read);
    EXPECT_TRUE(read);
    EXPECT_EQ(rewritten.ints[0], 0);
    // The rewritten file has base size 12, not the 20 of the user's earlier file, so nothing from
    // the damaged file was carried over.
    EXPECT_FLOAT_EQ(rewritten.fontSize, 12.0f);
}

// ---- line alignment

TEST_F(DispatcherTest, LineAlignmentGoesToTheEquationAndTheDefaultsFile) {
    // Equation line alignment values: left 0, centre 1, right 2, at mark 3. Centre runs last so
    // the loop ends on it.
    const struct {
        int code;
        uint8_t option;
    } cases[] = {{CMD_ALIGN_LEFT, 0}, {CMD_ALIGN_RIGHT, 2}, {CMD_ALIGN_AT_MARK, 3}, {CMD_ALIGN_CENTER, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        host.calls.clear();
        const int modified = host.modified;
        sheet->ExecuteCommand(c.code);
        EXPECT_EQ(eq->settings.options[EqLayoutSettings::OptLineAlignment], c.option);
        EXPECT_EQ(readRecord(layoutFile()).options[EqLayoutSettings::OptLineAlignment], c.option);
        EXPECT_TRUE(host.called("UpdateAlignButtons"));
        EXPECT_GT(host.modified, modified);  // the document is marked changed
    }
    EXPECT_EQ(matrix->ch & 0xF, 0);

    // The mark goes on the element after the caret, and only there.
    b()->alignMark = 1;
    sheet->SetCaretElement(a());
    sheet->ExecuteCommand(CMD_ALIGN_AUTO_MARK);
    EXPECT_EQ(eq->settings.options[EqLayoutSettings::OptLineAlignment], 3);
    EXPECT_EQ(b()->alignMark, 1);
    EXPECT_EQ(a()->alignMark, 0);
    sheet->SetCaretElement(line0);
    // With the caret at the line head, the element after it is a: a gains the mark and b loses it,
    // so only one element carries it.
    sheet->ExecuteCommand(CMD_ALIGN_AUTO_MARK);
    EXPECT_EQ(a()->alignMark, 1);
    EXPECT_EQ(b()->alignMark, 0);

    // Undone, the mark comes back where it was (the undo replaces the
    // elements).
    sheet->Undo();
    // Read through eq->lines because the undo replaced the elements that a() and b() reach from
    // line0.
    EXPECT_EQ(eq->lines[0]->next->next->alignMark, 1);
    EXPECT_EQ(eq->lines[0]->next->alignMark, 0);
}

// Inside a matrix, the low four bits of its flag word hold the alignment with their own numbers:
// left 1, centre 0, right 2, both mark codes 3.
TEST_F(DispatcherTest, LineAlignmentInAMatrixUsesTheMatrixNumberingAndLeavesTheEquationAlone) {
    const struct {
        int code;
        int bits;
    } cases[] = {
        {CMD_ALIGN_LEFT, 1},    {CMD_ALIGN_CENTER, 0},    {CMD_ALIGN_RIGHT, 2},
        {CMD_ALIGN_AT_MARK, 3}, {CMD_ALIGN_AUTO_MARK, 3},
    };
    // The low four bits start at zero, so the 0xFFF0 mask below checks that the rest of the word
    // survives each code.
    matrix->ch = 0x0240;  // other bits of the flag word stay
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Placed again each time, so every code starts from the same caret.
        caretInMatrix();  // after w, at the end of the first cell
        sheet->ExecuteCommand(c.code);
        EXPECT_EQ(matrix->ch & 0xF, c.bits);
        EXPECT_EQ(matrix->ch & 0xFFF0, 0x0240);
        // The equation's own alignment stays at its starting value 1 throughout.
        EXPECT_EQ(eq->settings.options[EqLayoutSettings::OptLineAlignment], 1);
    }
    // At the end of the cell the reference is the cell's head.
    EXPECT_EQ(matrix->children[0]->alignMark, 1);
    EXPECT_EQ(matrix->children[0]->next->alignMark, 0);
    // Matrix alignment writes no defaults file.
    EXPECT_FALSE(QFile::exists(layoutFile()));
}

// ---- equation settings and printing

TEST_F(DispatcherTest, EquationSettingsAreOneUndoStepAndTheViewFollowsAnOk) {
    ResizingDialogs resizing;
    resizing.recordingOf = &sheet->undoHistory();
    sheet->setEditDialogs(&resizing);
    const int undos = sheet->undoHistory().undoCount();
    sheet->ExecuteCommand(CMD_EQ_SETTINGS);
    EXPECT_FALSE(resizing.recordingSeen);  // the dialog's own changes leave no steps
    // Recording is back on once the dialog has closed.
    EXPECT_TRUE(sheet->undoHistory().recording);
    // The command path opens the dialog outside office mode.
    EXPECT_EQ(resizing.settingsOfficeModes, std::vector<bool>{false});
    EXPECT_FLOAT_EQ(eq->settings.fontSize, 20.0f);
    EXPECT_EQ(sheet->undoHistory().undoCount(), undos + 1);
    for (const char* call : {"ApplyPanelColours", "UpdateToolbarStates", "RedrawLibrarySheets"})
        EXPECT_TRUE(host.called(call)) << call;
    // Undo restores the built-in base size of 12 in one step.
    sheet->Undo();
    EXPECT_FLOAT_EQ(eq->settings.fontSize, 12.0f);

    // Cancel: no step is left, the library panel still redraws.
    sheet->setEditDialogs(&dialogs);
    host.calls.clear();
    const int undosNow = sheet->undoHistory().undoCount();
    dialogs.settingsAnswers = {0};
    EXPECT_EQ(sheet->ShowEquationSettings(false), 0);
    EXPECT_EQ(sheet->undoHistory().undoCount(), undosNow);
    EXPECT_TRUE(sheet->undoHistory().recording);
    EXPECT_FALSE(host.called("ApplyPanelColours"));
    EXPECT_TRUE(host.called("RedrawLibrarySheets"));

    // Office mode: the dialog alone, its answer returned.
    host.calls.clear();
    dialogs.settingsAnswers = {1};
    EXPECT_EQ(sheet->ShowEquationSettings(true), 1);
    EXPECT_EQ(dialogs.settingsOfficeModes.back(), true);
    // Office mode makes no host refresh calls and leaves no undo step.
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(sheet->undoHistory().undoCount(), undosNow);
}

// After printing, the caret is running again and its timer is set to the blink period.
TEST_F(DispatcherTest, PrintingKeepsTheCaretBlinkingAndNeedsAnEquation) {
    sheet->StartCaret();
    ASSERT_TRUE(sheet->caretRunning());
    sheet->ExecuteCommand(CMD_PRINT);
    EXPECT_EQ(dialogs.printed, 1);
    EXPECT_TRUE(sheet->caretRunning());
    EXPECT_EQ(backend->timers.at(CKwEESheet::kCaretTimer), CKwEESheet::kCaretBlinkMs);

    // Without an equation the print dialog is not asked, so the count stays 1.
    sheet->SetEquation(nullptr);
    sheet->ExecuteCommand(CMD_PRINT);
    EXPECT_EQ(dialogs.printed, 1);
}

// ---- help documents, frame commands, language

TEST_F(DispatcherTest, HelpDocumentsOpenBesideTheProgramAndAMissingOneIsReported) {
    // The not-found text from the language table; the reported message is this text followed
    // directly by the document path.
    const QString notFound = LangText(QStringLiteral("LANG_01.xml"), QStringLiteral("gMSG_2"), 1);
    ASSERT_FALSE(notFound.isEmpty());
    struct Case {
        int code;
        const char* file;
        int shellResult;
        bool reported;
    };
    const Case cases[] = {
        {CMD_HELP, "Help.pdf", ShellOpened, false},
        {CMD_OCR_HELP, "OCR_Help.pdf", ShellOpened, false},
        {CMD_HELP, "Help.pdf", ShellFileNotFound, true},
        {CMD_OCR_HELP, "OCR_Help.pdf", ShellPathNotFound, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        shell.forcedResult = c.shellResult;
        shell.documents.clear();
        messages.shown.clear();
        sheet->ExecuteCommand(c.code);
        // Expected path: program folder, "Help/", the current language code, a slash, then the
        // file name.
        const QString path = programFolder() + QStringLiteral("Help/") + sheet->appContext().languageCode() + u'/' +
                             QString::fromLatin1(c.file);
        // The shell is asked exactly once in every row, whether or not opening succeeds.
        EXPECT_EQ(shell.documents, std::vector<QString>{path});
        if (c.reported) {
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].text, notFound + path);
        } else {
            EXPECT_TRUE(messages.shown.empty());
        }
    }
}

TEST_F(DispatcherTest, FrameCommandsGoToTheMainWindowWithTheSelectionCleared) {
    const struct {
        int code, id;
    } cases[] = {{CMD_FILE_NEW, ID_FILE_NEW},
                 {CMD_FILE_OPEN, ID_FILE_OPEN},
                 {CMD_FILE_SAVE, ID_FILE_SAVE},
                 {CMD_FILE_SAVE_AS, ID_FILE_SAVE_AS},
                 {CMD_APP_ABOUT, ID_APP_ABOUT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        selectLine0();
        // Serialised without marks, so clearing the selection alone leaves the bytes equal.
        const QByteArray before = EquationToBytes(eq.get());
        sheet->ExecuteCommand(c.code);
        EXPECT_EQ(host.frameIds.back(), c.id);
        EXPECT_FALSE(sheet->selection().exists());
        EXPECT_EQ(EquationToBytes(eq.get()), before);  // cleared, not deleted
    }
    // `available` stayed true, so no forward produced a message.
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DispatcherTest, AnEmbeddedEquationStartsANewProgramAndRefusesOpenAndSaveAs) {
    host.embedded = true;
    // Embedded, File New starts another copy of the program instead of forwarding, and stores the
    // main window position from the host.
    sheet->ExecuteCommand(CMD_FILE_NEW);
    EXPECT_TRUE(host.frameIds.empty());
    ASSERT_EQ(shell.programs.size(), 1u);
    EXPECT_EQ(shell.programs[0].first, programFolder() + QStringLiteral("Toliva"));
    EXPECT_EQ(readDword(kAppSettings, QStringLiteral("MF_X")), 120);
    EXPECT_EQ(readDword(kAppSettings, QStringLiteral("MF_Y")), 45);
    EXPECT_TRUE(messages.shown.empty());

    // The language text separates its lines with '|', which become line feeds in the shown
    // message.
    const QString refusal = LangText(QStringLiteral("LANG_03.xml"), QStringLiteral("gMSG_2"), 1).replace('|', '\n');
    ASSERT_FALSE(refusal.isEmpty());
    for (int code : {CMD_FILE_OPEN, CMD_FILE_SAVE_AS}) {
        messages.shown.clear();
        sheet->ExecuteCommand(code);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, refusal);
    }
    EXPECT_TRUE(host.frameIds.empty());

    // Save and about go to the frame, and the container hears of it.
    host.calls.clear();
    sheet->ExecuteCommand(CMD_FILE_SAVE);
    EXPECT_EQ(host.frameIds, std::vector<int>{ID_FILE_SAVE});
    EXPECT_TRUE(host.called("NotifyEmbeddedChanged"));

    // A program that does not start is reported.
    shell.startSucceeds = false;
    messages.shown.clear();
    sheet->ExecuteCommand(CMD_FILE_NEW);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.endsWith(programFolder() + QStringLiteral("Toliva")));
}

// Choice 2 selects Chinese ("cn", lanSel 2); 1, 3 and 7 all give English (lanSel 1). Choice 2 is
// repeated after 1 to show the switch works in both directions.
TEST_F(DispatcherTest, LanguageTwoIsChineseAndEveryOtherChoiceEnglish) {
    const struct {
        int n, lanSel;
        const char* code;
    } cases[] = {{2, 2, "cn"}, {1, 1, "en"}, {2, 2, "cn"}, {3, 1, "en"}, {7, 1, "en"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        host.calls.clear();
        sheet->ExecuteCommand(CMD_LANGUAGE_BASE + c.n);
        EXPECT_EQ(app.lanSel, c.lanSel);
        EXPECT_TRUE(host.called("ApplyLanguage"));
        // The sheet's own messages follow at once.
        messages.shown.clear();
        // In LaTeX mode this code always says "not available yet", which makes it a probe of the
        // current message language.
        sheet->ExecuteCommand(CMD_TEX_TO_EQUATION);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, notAvailable(c.code));
    }
    // Guards the loop: if both languages gave the same text, the check above could not tell them
    // apart.
    EXPECT_NE(notAvailable("cn"), notAvailable("en"));
}

// ---- the colour command and the matrix lines

TEST_F(DispatcherTest, TheColourCommandKeepsItsCustomColoursInGroupFourteen) {
    using Answer = ScriptedDialogService::Answer;
    // Stored in the registry order 0x00BBGGRR, so 0x123456 reaches the picker as red 0x56, green
    // 0x34, blue 0x12.
    writeDword(kCustomColours, QStringLiteral("G14C3"), 0x123456);
    std::array<QColor, 16> customs;
    for (auto& colour : customs) colour = QColor(1, 2, 3);
    // Slot 15 as the user left it; saved back, (0x40, 0x80, 0xC0) becomes 0xC08040.
    customs[15] = QColor(0x40, 0x80, 0xC0);
    // One scripted answer, the chosen colour together with the edited custom colours; the second
    // request finds the queue empty and cancels.
    pickers.answers = {Answer::withColour(QColor(0x10, 0x20, 0x30), customs)};
    selectLine0();
    sheet->ExecuteCommand(CMD_COLOUR);
    ASSERT_EQ(pickers.colourRequests.size(), 1u);
    const ColourDialogRequest& request = pickers.colourRequests[0];
    EXPECT_TRUE(request.fullOpen);
    EXPECT_EQ(request.initial, QColor(0, 0, 0));
    // Slot 0 has no stored value, so it keeps its built-in colour.
    EXPECT_EQ(request.customColours[0], QColor(240, 0, 0));         // built-in
    EXPECT_EQ(request.customColours[3], QColor(0x56, 0x34, 0x12));  // the user's
    // The colour is stored as opaque ARGB: (0x10, 0x20, 0x30) becomes 0xFF102030 on each selected
    // element and as the current colour.
    EXPECT_EQ(a()->colour, 0xFF102030u);
    EXPECT_EQ(b()->colour, 0xFF102030u);
    EXPECT_EQ(eq->currentColour, 0xFF102030u);
    EXPECT_EQ(readDword(kCustomColours, QStringLiteral("G14C15")), 0xC08040);
    // Only group 14 is written; group 1 stays absent.
    EXPECT_EQ(readDword(kCustomColours, QStringLiteral("G1C15")), -1);

    // Cancel changes nothing.
    const QByteArray before = EquationToBytes(eq.get(), true);
    sheet->ExecuteCommand(CMD_COLOUR);
    EXPECT_EQ(EquationToBytes(eq.get(), true), before);
}

// Starting from 2 x 2, the first-kind codes 3 and 2 add a row below and a column to the right, and
// the second-kind codes 1 and 0 delete the caret's row and column. Deletion stops at one column,
// as the last two rows show. count2 is rows and count1 columns.
TEST_F(DispatcherTest, MoveCodesAddAndRemoveMatrixRowsAndColumnsAtTheCaret) {
    const struct {
        int code;
        int rows, columns;  // afterwards
    } cases[] = {
        {CMD_MOVE_FIRST_KIND + 3, 3, 2},                                     // a row below
        {CMD_MOVE_FIRST_KIND + 2, 3, 3},                                     // a column right
        {CMD_MOVE_SECOND_KIND + 1, 2, 3},                                    // the caret's row
        {CMD_MOVE_SECOND_KIND + 0, 2, 2},                                    // the caret's column
        {CMD_MOVE_SECOND_KIND + 0, 2, 1}, {CMD_MOVE_SECOND_KIND + 2, 2, 1},  // refused: the last column stays
    };
    // Placed once; each later code acts wherever the previous one left the caret.
    caretInMatrix();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        sheet->ExecuteCommand(c.code);
        const MatrixShape shape = GetMatrixShape(matrix);
        EXPECT_EQ(shape.count2, c.rows);
        EXPECT_EQ(shape.count1, c.columns);
    }
}

// ---- office jobs

TEST_F(DispatcherTest, ThemeJobsSaveAndRestoreTheEquationStyle) {
    eq->settings.fontSize = 14;
    eq->settings.colours[3] = 0xFF123456;
    // Saving the theme returns 0 and writes the current style to MyTheme.thm in the user folder.
    EXPECT_EQ(sheet->RunOfficeJob(OfficeJobSaveMyTheme), 0);
    const EqLayoutSettings saved = eq->settings;
    EXPECT_EQ(readRecord(folder.file(QStringLiteral("MyTheme.thm"))), saved);

    eq->settings.fontSize = 30;
    eq->settings.ints[0] = 1;
    // Loading answers 1 and replaces every changed field with the saved style.
    EXPECT_EQ(sheet->RunOfficeJob(OfficeJobLoadMyTheme), 1);
    EXPECT_EQ(eq->settings, saved);

    // Job 8: the built-in style.
    EXPECT_EQ(sheet->RunOfficeJob(OfficeJobDefaultStyle), 1);
    EqLayoutSettings defaults;
    SetDefaultLayoutSettings(defaults);
    EXPECT_EQ(eq->settings, defaults);

    // The active theme is read the same way; a missing one gives the
    // built-in style, a damaged one the built-in style and a message.
    EqLayoutSettings active = saved;
    ASSERT_TRUE(WriteLayoutSettingsFile(nullptr, folder.file(QStringLiteral("ActiveTheme.thm")), active));
    eq->settings.fontSize = 9;
    EXPECT_EQ(sheet->RunOfficeJob(OfficeJobLoadActiveTheme), 1);
    EXPECT_EQ(eq->settings, saved);
    // With MyTheme.thm removed, loading gives the built-in style and no message.
    QFile::remove(folder.file(QStringLiteral("MyTheme.thm")));
    EXPECT_EQ(sheet->RunOfficeJob(OfficeJobLoadMyTheme), 1);
    EXPECT_EQ(eq->settings, defaults);
    EXPECT_TRUE(messages.shown.empty());
    // Bytes that do not form a record: loading falls back to the built-in style and shows one
    // message.
    ASSERT_TRUE(test::writeFile(folder.file(QStringLiteral("ActiveTheme.thm")), QByteArray(7, '\x01')));
    eq->settings = saved;
    EXPECT_EQ(sheet->RunOfficeJob(OfficeJobLoadActiveTheme), 1);
    EXPECT_EQ(eq->settings, defaults);
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(DispatcherTest, StyleDialogJobsHandTheirChoiceToTheAddIn) {
    // Job 4: the font size dialog; OK makes the style the active theme.
    dialogs.stringAnswers = {{true, QStringLiteral("20"), false}};
    EXPECT_EQ(sheet->RunOfficeJob(OfficeJobFontSizes), 1);
    EXPECT_FLOAT_EQ(eq->settings.fontSize, 20.0f);
    EXPECT_EQ(readRecord(folder.file(QStringLiteral("ActiveTheme.thm"))), eq->settings);
    EXPECT_EQ(readString(kWordCmds, QStringLiteral("WaitingDoVerb")), "2");
    // Office jobs change the style without leaving an undo step.
    EXPECT_EQ(sheet->undoHistory().undoCount(), 0);  // no undo step in an office job

    QFile::remove(folder.file(QStringLiteral("ActiveTheme.thm")));
    // A cancel sets WaitingDoVerb to "1" and writes no active theme.
    EXPECT_EQ(sheet->RunOfficeJob(OfficeJobFontSizes), 0);  // cancelled
    EXPECT_EQ(readString(kWordCmds, QStringLiteral("WaitingDoVerb")), "1");
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("ActiveTheme.thm"))));

    // Job 5: the equation settings dialog in office mode.
    dialogs.settingsAnswers = {1, 0};
    EXPECT_EQ(sheet->RunOfficeJob(OfficeJobSettings), 1);
    EXPECT_EQ(dialogs.settingsOfficeModes.back(), true);
    EXPECT_EQ(readString(kWordCmds, QStringLiteral("WaitingDoVerb")), "2");
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("ActiveTheme.thm"))));
    EXPECT_EQ(sheet->RunOfficeJob(OfficeJobSettings), 0);
    EXPECT_EQ(readString(kWordCmds, QStringLiteral("WaitingDoVerb")), "1");

    // An active theme that cannot be written is not reported as handed on.
    app.userFolder = folder.file(QStringLiteral("missing")) + '/';
    dialogs.stringAnswers = {{true, QStringLiteral("22"), false}};
    messages.shown.clear();
    sheet->RunOfficeJob(OfficeJobFontSizes);
    // A failed write sets WaitingDoVerb to "1", as for a cancel, and the message names the file.
    EXPECT_EQ(readString(kWordCmds, QStringLiteral("WaitingDoVerb")), "1");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("ActiveTheme.thm")));
    app.userFolder = folder.path() + '/';
}

TEST_F(DispatcherTest, Job10CopiesTheWholeEquationAsLaTeXWithoutLineFeeds) {
    // Line 1 becomes "c": two lines a b / c.
    ClearEquation(eq.get());
    EqBuilder builder(eq.get());
    builder.text(builder.line(), u"ab", EqTypeCharItalic);
    builder.text(builder.line(), u"c", EqTypeCharItalic);
    sheet->SetEquation(eq.get());
    struct Case {
        const char* display;  // "isDisplay"
        int delimCode;        // "TeXDelimCode"
        bool keepLineFeeds;
        const char* text;
    };
    // A display value of "1" gives display delimiters, while "0" or an empty value gives inline
    // ones. In the table, codes 0 and 1 give dollar signs and codes 2 to 4 give bracket pairs.
    // Lines are always joined by "\\", with no line feed, whatever the option.
    const Case cases[] = {
        {"1", 0, false, "$$ab\\\\c$$"},  {"0", 0, false, "$ab\\\\c$"},     {"1", 1, false, "$$ab\\\\c$$"},
        {"0", 1, true, "$ab\\\\c$"},     {"1", 2, false, "\\[ab\\\\c\\]"}, {"0", 2, false, "\\(ab\\\\c\\)"},
        {"0", 3, true, "\\(ab\\\\c\\)"}, {"1", 4, true, "\\[ab\\\\c\\]"},  {"", 0, false, "$ab\\\\c$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.display << " " << c.delimCode);
        writeString(kWordCmds, QStringLiteral("isDisplay"), QString::fromLatin1(c.display));
        writeDword(kAppSettings, QStringLiteral("TeXDelimCode"), c.delimCode);
        app.options = c.keepLineFeeds ? AppContext::kDefaultOptions | OptKeepDelimiterLineFeeds
                                      : AppContext::kDefaultOptions & ~uint32_t(OptKeepDelimiterLineFeeds);
        EXPECT_EQ(sheet->RunOfficeJob(OfficeJobCopyLaTeX), 1);
        EXPECT_EQ(clipboard.text(), QString::fromLatin1(c.text));
        // The delimiter code read from the registry is kept in the app context.
        EXPECT_EQ(app.texDelimCode, c.delimCode);
    }
    // Job 12: MathML.
    EXPECT_EQ(sheet->RunOfficeJob(OfficeJobCopyMathML), 1);
    EXPECT_TRUE(clipboard.text().contains(QStringLiteral("<math"))) << clipboard.text().toStdString();

    // An empty equation leaves the clipboard as it was.
    ClearEquation(eq.get());
    sheet->SetEquation(eq.get());
    const int writes = clipboard.writes;
    EXPECT_EQ(sheet->RunOfficeJob(OfficeJobCopyLaTeX), 1);
    EXPECT_EQ(clipboard.writes, writes);
}

TEST_F(DispatcherTest, Job255WritesTheEquationStreamWhereTheAddInAsksAndNothingPartial) {
    const QString path = folder.file(QStringLiteral("exchange.afx"));
    // No path: nothing.
    EXPECT_EQ(sheet->RunOfficeJob(OfficeJobWriteEquationFile), 0);
    EXPECT_TRUE(QDir(folder.path()).entryList({QStringLiteral("*.afx")}).isEmpty());

    writeString(kWordCmds, QStringLiteral("pCCI"), path);
    // The job answers 0 even when the write succeeds.
    EXPECT_EQ(sheet->RunOfficeJob(OfficeJobWriteEquationFile), 0);
    EqModel back(test::builtInStyle());
    // The file is read back into a separate model and compared without marks.
    ASSERT_TRUE(LoadEquationAtomically(&back, test::readFile(path)));
    EXPECT_EQ(EquationToBytes(&back), EquationToBytes(eq.get()));
    EXPECT_TRUE(messages.shown.empty());

    // A path that cannot be written: the user is told and no file appears.
    const struct {
        QString path;
        bool isFolder;
    } bad[] = {{folder.file(QStringLiteral("no-such-folder/x.afx")), false}, {folder.path(), true}};
    for (const auto& c : bad) {
        SCOPED_TRACE(c.path.toStdString());
        writeString(kWordCmds, QStringLiteral("pCCI"), c.path);
        messages.shown.clear();
        EXPECT_EQ(sheet->RunOfficeJob(OfficeJobWriteEquationFile), 0);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_TRUE(messages.shown[0].text.contains(c.path));
        // The folder stays a folder, and for the file case no file, whole or partial, is left
        // behind.
        EXPECT_EQ(QFileInfo(c.path).isDir(), c.isFolder);
        EXPECT_FALSE(QFileInfo::exists(c.path) && !c.isFolder);
    }
}

TEST_F(DispatcherTest, OtherJobsAndTheirResults) {
    const QByteArray before = EquationToBytes(eq.get());
    // Job 0 answers 1 and leaves the equation unchanged.
    EXPECT_EQ(sheet->RunOfficeJob(OfficeJobNone), 1);
    EXPECT_EQ(EquationToBytes(eq.get()), before);

    // Job 3 flips colour-by-role drawing and writes no file.
    EXPECT_EQ(sheet->RunOfficeJob(OfficeJobFlipFirstOption), 1);
    EXPECT_EQ(eq->settings.ints[0], 1);
    EXPECT_FALSE(QFile::exists(layoutFile()));

    // Job 32: the embedded item copies itself.
    EXPECT_EQ(sheet->RunOfficeJob(OfficeJobCopyItem), 0);
    EXPECT_TRUE(host.called("CopyEmbeddedItem"));
    EXPECT_TRUE(messages.shown.empty());

    // An item that cannot copy itself.
    host.available = false;
    messages.shown.clear();
    EXPECT_EQ(sheet->RunOfficeJob(OfficeJobCopyItem), 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, notAvailable());
    // Unknown jobs, and any job without an equation.
    messages.shown.clear();
    // An unknown job answers 0 without a message.
    EXPECT_EQ(sheet->RunOfficeJob(99), 0);
    sheet->SetEquation(nullptr);
    // Without an equation, each listed job answers 0, shows nothing and writes no theme file.
    for (int job : {2, 3, 6, 7, 8, 10, 255}) EXPECT_EQ(sheet->RunOfficeJob(job), 0) << job;
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("MyTheme.thm"))));
}

}  // namespace
}  // namespace toliva
