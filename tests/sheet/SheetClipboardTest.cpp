// The sheet's clipboard driven without a sheet: every change it makes to the
// equation happens inside the one undo step it is handed, so that undo takes
// back all of it.
#include "sheet/SheetClipboard.h"

#include "editing/Selection.h"
#include "editing/WordLists.h"
#include "model/tree/EqBuilder.h"
#include "model/tree/EqModel.h"
#include "platform/AppContext.h"
#include "platform/ClipboardService.h"
#include "platform/MessageSink.h"
#include "sheet/SheetBackend.h"
#include "sheet/SheetHost.h"
#include "tests/common/ModelFixtures.h"
#include "tests/common/TestSupport.h"
#include "tests/model/EqLayoutTestSupport.h"
#include "tests/sheet/SheetFixtures.h"
#include "tests/sheet/SheetTestSupport.h"
#include "tex/TeXContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace toliva {
namespace {

class SheetClipboardTest : public ::testing::Test {
protected:
    // Points both folders at the scratch folder, because the LaTeX-file case writes TLObj.tex
    // there before importing.
    SheetClipboardTest() {
        app.userFolder = folder.path() + '/';
        app.tempFolder = folder.path() + '/';
    }

    // A fresh equation "ab" with the caret at its end.
    void reset() {
        // Each case gets a new equation "ab" with the caret after b, an empty selection and the
        // step count back at 0.
        owned = std::make_unique<EqModel>(test::builtInStyle());
        eq = owned.get();
        EqBuilder b(eq);
        b.text(b.line(), u"ab", EqTypeCharItalic);
        selection = SheetSelection{};
        SetEquationCaret(eq, test::elementAt(eq, "L0/2"));
        steps = 0;
    }

    test::ScratchFolder folder;
    AppContext app;
    SheetHost host;
    HeadlessSheetBackend backend;
    SheetSelection selection;
    EqElement* pressCaret = nullptr;
    WordLists words;
    bool autoWords = true;
    TeXReadContext texRead;
    TeXWriteContext texWrite;
    std::function<std::unique_ptr<EqModel>(const QByteArray&)> readEmbeddedItem;
    bool lastRecognitionInserted = false;
    std::unique_ptr<EqModel> owned;
    EqModel* eq = nullptr;
    // Each guard is declared after the service it installs, so it is built after it and destroyed
    // before it.
    MemoryClipboardService clipboard;
    ScopedClipboardService clipboardGuard{&clipboard};
    RecordingMessageSink messages;
    ScopedMessageSink messageGuard{&messages};

    // What the steps saw: how many were opened, the equation when the last
    // one opened and when it ended.
    int steps = 0;
    std::string atOpen, atEnd;

    // The context is built positionally, so the members must follow the order of Context's fields.
    // The equation is looked up through a callback, which lets reset replace it between cases.
    SheetClipboard clipboardSection{SheetClipboard::Context{
        nullptr,
        app,
        test::programContext(),
        host,
        backend,
        selection,
        pressCaret,
        words,
        autoWords,
        texRead,
        texWrite,
        readEmbeddedItem,
        lastRecognitionInserted,
        [this] { return eq; },
        [this](EditStep::Snapshot, unsigned, const std::function<bool()>& change) {
            // Records the text as the step opens, runs the change, and records the text again when
            // it ends. The snapshot kind, the number and change's result are ignored.
            ++steps;
            atOpen = test::equationText(*eq);
            change();
            atEnd = test::equationText(*eq);
        },
        [this](bool rebuild) { ClearSelection(eq, selection, rebuild); },
        [this](EqElement* anchor, EqElement* caret) { SelectRange(eq, selection, anchor, caret); },
        [](QPoint) {},
        [] {},
        [](EqModel*) {}}};
};

TEST_F(SheetClipboardTest, EveryChangeIsMadeWithinTheOneStepItIsHanded) {
    struct Case {
        const char* name;
        std::function<void()> run;
        const char* result;
    };
    // The replacement "Z" is used by the replace-all case.
    EqModel replacement(test::builtInStyle());
    EqBuilder rb(&replacement);
    rb.text(rb.line(), u"Z", EqTypeCharItalic);
    const Case cases[] = {
        {"paste",
         [&] {
             clipboard.setText(QStringLiteral("x"));
             clipboardSection.Paste();
         },
         "abx"},
        {"plain-text paste",
         [&] {
             clipboard.setText(QStringLiteral("xy"));
             clipboardSection.PasteText();
         },
         "abxy"},
        {"LaTeX text", [&] { clipboardSection.InsertLaTeXText(QStringLiteral("z")); }, "abz"},
        {"cut",
         [&] {
             SelectAll(eq, selection);
             clipboardSection.Cut();
         },
         ""},
        {"replace-all",
         [&] {
             // Marks a and b as one found run of length 2, so replace-all turns "ab" into "Z".
             for (const char* place : {"L0/1", "L0/2"}) test::elementAt(eq, place)->mark = 1;
             selection.foundPatternLength = 2;
             clipboardSection.ReplaceAllMarked(&replacement);
         },
         "Z"},
        {"LaTeX file",
         [&] {
             // The file holds "q". The expected result "q" shows the import replacing the whole
             // "ab".
             ASSERT_TRUE(test::writeFile(folder.file(QStringLiteral("TLObj.tex")), "q"));
             clipboardSection.ImportLaTeXFile();
         },
         "q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        const std::string before = test::equationText(*eq);
        c.run();
        // One step per action; text at open equal to the text before shows nothing changed ahead
        // of the step. End and final text matching shows nothing changed after it.
        EXPECT_EQ(steps, 1);
        EXPECT_EQ(atOpen, before);
        EXPECT_EQ(atEnd, c.result);
        EXPECT_EQ(test::equationText(*eq), c.result);
    }
    // No case may show a message, so a silent failure or a warning also fails the test.
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace toliva
