// The find-and-replace dialog in the program: opened by the find command with
// the selected characters, acting on the sheet, one undo step for replace
// all, the language choice, and pictures of it in both languages.
#include "../sheet/SheetTestSupport.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"

#include "editing/CommandCodes.h"
#include "model/tree/EqBuilder.h"
#include "panels/CDlgFindReplace.h"
#include "panels/CDlgToolbar.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

namespace toliva::test {
namespace {

// Starts the whole program in the chosen language, then fills the equation with one line holding
// italic "ab", "+" and italic "ab", with the caret on that line.
class FindReplaceDialogTest : public ProgramFixture {
protected:
    void start(const char* lanSel = "1") {
        writeString(kLanguage, QStringLiteral("LanSel"), QString::fromLatin1(lanSel));
        ASSERT_TRUE(startProgram());
        frame().resize(1000, 700);
        QApplication::processEvents();
        EqModel* eq = sheet().equation();
        // Clearing first makes the text exactly "ab+ab", whatever equation the program started
        // with.
        ClearEquation(eq);
        EqBuilder b(eq);
        EqElement* line = b.line();
        b.text(line, u"ab", EqTypeCharItalic);
        b.text(line, u"+");
        b.text(line, u"ab", EqTypeCharItalic);
        sheet().SetCaretElement(line);
        sheet().Refresh(0);
    }
    // The plain text of the sheet's equation, which the tests compare after replace and undo.
    std::string text() { return equationText(*sheet().equation()); }
};

TEST_F(FindReplaceDialogTest, TheFindCommandOpensTheDialogWithTheSelectedText) {
    start();
    EXPECT_EQ(view().findDialog(), nullptr);
    EqElement* head = sheet().equation()->lines.front();
    // The selected range starts at the line's first element, and its characters become the find
    // box's text.
    sheet().SelectRange(head, head->next->next);
    sheet().ExecuteCommand(CMD_FIND_REPLACE);
    QApplication::processEvents();
    CDlgFindReplace* dialog = view().findDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // The dialog is modeless and parented to the sheet; with find text given, focus goes to the
    // replace box.
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->parentWidget(), &sheet());
    EXPECT_EQ(dialog->findEdit()->text(), QStringLiteral("ab"));
    EXPECT_EQ(dialog->focusedField(), dialog->replaceEdit());

    // Shown again, not made again; without a selection the box keeps its text.
    dialog->hide();
    // With no selection, the same dialog is shown again with its find text kept, and focus goes to
    // the find box.
    sheet().ClearSelection(false);
    sheet().ExecuteCommand(CMD_FIND_REPLACE);
    EXPECT_EQ(view().findDialog(), dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->findEdit()->text(), QStringLiteral("ab"));
    EXPECT_EQ(dialog->focusedField(), dialog->findEdit());
}

TEST_F(FindReplaceDialogTest, ReplaceAllIsOneUndoStepOnTheSheet) {
    start();
    // Opens the dialog straight away with the given find text; a false return means it could not
    // be shown.
    ASSERT_TRUE(view().ShowFindDialog(QStringLiteral("ab")));
    CDlgFindReplace* dialog = view().findDialog();
    dialog->replaceEdit()->setText(QStringLiteral("xyz"));
    dialog->button(CDlgFindReplace::kReplaceAll)->click();
    EXPECT_EQ(text(), "xyz+xyz");
    EXPECT_EQ(messages.shown.size(), 0u);
    // Replace all leaves no found pattern marked and shows no message, and a single Undo restores
    // both occurrences.
    EXPECT_EQ(sheet().selection().foundPatternLength, 0);
    sheet().Undo();
    EXPECT_EQ(text(), "ab+ab");

    // Next and replace step through the sheet's caret.
    dialog->button(CDlgFindReplace::kNext)->click();
    // Next moves the sheet's caret to the element two after the line's first; Replace then changes
    // only the first "ab", and one Undo takes it back.
    EXPECT_EQ(sheet().equation()->caret, sheet().equation()->lines.front()->next->next);
    dialog->replaceEdit()->setText(QStringLiteral("c"));
    dialog->button(CDlgFindReplace::kReplace)->click();
    EXPECT_EQ(text(), "c+ab");
    sheet().Undo();
    EXPECT_EQ(text(), "ab+ab");
}

TEST_F(FindReplaceDialogTest, ALanguageChoiceReloadsTheTexts) {
    start();
    ASSERT_TRUE(view().ShowFindDialog(QString()));
    CDlgFindReplace* dialog = view().findDialog();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Find and Replace"));
    // A language command is CMD_LANGUAGE_BASE plus the language number, and the open dialog
    // changes its title at once.
    sheet().ExecuteCommand(CMD_LANGUAGE_BASE + 2);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("查找和替换"));
    sheet().ExecuteCommand(CMD_LANGUAGE_BASE + 1);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Find and Replace"));
}

TEST_F(FindReplaceDialogTest, ScreenshotsOfTheDialog) {
    const QString folder = screenshotFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    // The program runs once per language, and the picture names carry that language's code.
    for (const char* lanSel : {"1", "2"}) {
        start(lanSel);
        ASSERT_TRUE(view().ShowFindDialog(QStringLiteral("ab")));
        CDlgFindReplace* dialog = view().findDialog();
        dialog->replaceEdit()->setText(QStringLiteral("xyz"));
        dialog->adjustSize();
        QApplication::processEvents();
        const QImage picture = dialog->grab().toImage();
        const QString name = QStringLiteral("find_replace_%1.png").arg(context.languageCode());
        EXPECT_TRUE(picture.save(folder + name)) << name.toStdString();
        // The character bar shows its pictures: not one colour.
        const QImage bar = dialog->characterBar()->grab().toImage();
        // Scans until a pixel differs from the top-left one and stops at the first difference.
        bool varied = false;
        for (int y = 0; y < bar.height() && !varied; ++y)
            for (int x = 0; x < bar.width() && !varied; ++x) varied = bar.pixel(x, y) != bar.pixel(0, 0);
        EXPECT_TRUE(varied);
        // Find all hides the dialog and the sheet shows the marks.
        dialog->button(CDlgFindReplace::kFindAll)->click();
        EXPECT_FALSE(dialog->isVisible());
        QApplication::processEvents();
        const QString marks = QStringLiteral("find_replace_marks_%1.png").arg(context.languageCode());
        EXPECT_TRUE(sheet().grab().toImage().save(folder + marks)) << marks.toStdString();
        stopProgram();
    }
}

}  // namespace
}  // namespace toliva::test
