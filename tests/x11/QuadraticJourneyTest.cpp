// A user's first formula on an X server: the quadratic formula entered with
// the keys (the letters, the hot keys of the fraction, the root and the
// superscript) and the symbol strip (the plus-minus sign), saved as a new
// .afx document through the save dialog, the program quit with Ctrl+W and
// started again on the file, and the LaTeX copy (Ctrl+T) read by another
// program (xclip). The program runs from a copy of the build's program
// folder with a fresh home; the keys and clicks are real X events
// (xdotool). Pictures of the window are left in screenshots/. A second
// journey clicks a symbol that no LaTeX command draws between two letters
// and reads its LaTeX copy.
#include "JourneySupport.h"
#include "StripCells.h"
#include "model/tree/EqModel.h"
#include "model/tree/SymbolKey.h"
#include "shell/core/AfxFile.h"
#include "tests/sheet/SheetTestSupport.h"

#include <QApplication>
#include <QFileInfo>

namespace toliva {
namespace {

class QuadraticJourney : public test::EditorJourney {
protected:
    void SetUp() override {
        EditorJourney::SetUp();
        requireTool("xclip");
        if (IsSkipped() || HasFatalFailure()) return;
        copyProgramFolder(QStringLiteral("quadratic-journey"));
    }
    // Clicks the symbol strip's cell of the key: first the tab of its group,
    // then the cell.
    void clickStripSymbol(const SymbolKey& key) {
        const QRect stripArea = mainLayout().strip;
        const test::StripCellPlace place = test::StripCellOf(key, programs, stripArea.size());
        ASSERT_TRUE(place.found()) << "no strip cell holds the key";
        const QRect onScreen = stripArea.translated(mainWindow.topLeft());
        clickAt(onScreen.topLeft() + place.tab);
        // The strip has moved the group into view once it stands still.
        ASSERT_TRUE(waitForStill(onScreen));
        clickAt(onScreen.topLeft() + place.cell);
    }
};

TEST_F(QuadraticJourney, EnteredSavedReopenedAndCopiedAsLaTeX) {
    setLanguage("1");
    startEditor(programs + QStringLiteral("/toliva"), {}, editorEnvironment());
    const QString main = waitForMainWindow();
    ASSERT_FALSE(main.isEmpty()) << "the editor's window did not appear";
    test::screenshot(QStringLiteral("quadratic-empty-en.png"), mainWindow);

    // x = (-b ± √(b² - 4ac)) / 2a
    type(QStringLiteral("x="));
    keys({QStringLiteral("ctrl+f")});
    type(QStringLiteral("-b"));
    clickStripSymbol(SymbolKey{3, 1046, 0});  // plus-minus
    keys({QStringLiteral("ctrl+r")});
    type(QStringLiteral("b"));
    keys({QStringLiteral("ctrl+h")});
    type(QStringLiteral("2"));
    keys({QStringLiteral("Right")});
    type(QStringLiteral("-4ac"));
    keys({QStringLiteral("Down")});
    type(QStringLiteral("2a"));
    test::screenshot(QStringLiteral("quadratic-typed-en.png"), mainWindow);

    // Ctrl+S on the new document asks where to save it.
    const QString path = home.path() + QStringLiteral("/quadratic.afx");
    const QStringList before = windowsOf(editor.processId());
    keys({QStringLiteral("ctrl+s")});
    const QString dialog = waitForNewWindow(before);
    ASSERT_FALSE(dialog.isEmpty()) << "Ctrl+S asked for no file";
    answerFileDialog(dialog, path, QStringLiteral("quadratic-save-dialog-en.png"));
    ASSERT_TRUE(pollUntil([&] { return QFileInfo::exists(path); })) << "nothing was saved";
    focusMainWindow();
    keys({QStringLiteral("ctrl+w")});
    ASSERT_TRUE(editor.waitForFinished(-1));
    EXPECT_EQ(editor.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(editor.exitCode(), 0);

    AfxContent saved;
    QString reason;
    ASSERT_TRUE(ReadAfxFile(path, saved, &reason)) << reason.toStdString();
    ASSERT_TRUE(saved.equation);
    // x, =, the fraction of (-, b, ±, the root of (b, superscript 2, -, 4ac))
    // over 2a.
    EXPECT_EQ(test::equationText(*saved.equation), "x[1049][128:[1043]b[1046][136:b[173:2][1043]4ac]|2a]");

    // Opened again: the LaTeX copy of the whole formula.
    startEditor(programs + QStringLiteral("/toliva"), {path}, editorEnvironment());
    ASSERT_FALSE(waitForMainWindow().isEmpty());
    test::screenshot(QStringLiteral("quadratic-reopened-en.png"), mainWindow);
    keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+t")});
    QByteArray latex;
    ASSERT_TRUE(pollUntil([&] {
        return test::clipboardBytes(QStringLiteral("UTF8_STRING"), &latex) && !latex.isEmpty();
    })) << "Ctrl+T put no text on the clipboard";
    EXPECT_EQ(latex.toStdString(), "$$x=\\frac{-b\\pm \\sqrt{b^2-4ac}}{2a}$$");
    stopEditor();
}

// A symbol that no LaTeX command draws (the slanted parallel of the operator
// group) clicked between AB and CD: the LaTeX copy keeps it, as its
// character in \text, which reads back as the same operator.
TEST_F(QuadraticJourney, ASymbolWithoutACommandIsKeptInTheLaTeXCopy) {
    setLanguage("1");
    startEditor(programs + QStringLiteral("/toliva"), {}, editorEnvironment());
    ASSERT_FALSE(waitForMainWindow().isEmpty()) << "the editor's window did not appear";
    type(QStringLiteral("AB"));
    clickStripSymbol(SymbolKey{3, 1095, 0});
    type(QStringLiteral("CD"));
    test::screenshot(QStringLiteral("slanted-parallel-en.png"), mainWindow);
    keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+t")});
    QByteArray latex;
    ASSERT_TRUE(pollUntil([&] {
        return test::clipboardBytes(QStringLiteral("UTF8_STRING"), &latex) && !latex.isEmpty();
    })) << "Ctrl+T put no text on the clipboard";
    EXPECT_EQ(QString::fromUtf8(latex).toStdString(), QStringLiteral("$$AB\\text{\u20EB}CD$$").toStdString());
    stopEditor();
}

}  // namespace
}  // namespace toliva

int main(int argc, char** argv) { return toliva::test::RunJourneys<QApplication>(argc, argv); }
