// Find and replace over equations in memory: the tree functions and the
// dialog's steps, through a target that records what the sheet is asked.
#include "TestSupport.h"

#include "model/tree/EqBuilder.h"
#include "model/tree/EqElement.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqTypes.h"
#include "panels/CDlgFindReplace.h"
#include "panels/CDlgToolbar.h"
#include "panels/EquationSearch.h"
#include "platform/Folders.h"
#include "platform/MessageSink.h"
#include "uikit/WindowMessages.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <functional>
#include <string>

namespace toliva::test {
namespace {

// A line as text: characters as themselves, a structure as [chains|...].
std::string chainText(const EqElement* head) {
    // The walk starts at head->next, so the chain's head is never printed and a null head gives an
    // empty string; each child of a structure is itself such a head and is printed by recursion,
    // so "a" followed by a fraction holding "b" over "c" reads "a[b|c]".
    std::string out;
    for (const EqElement* e = head ? head->next : nullptr; e; e = e->next) {
        // A character element is appended as its code narrowed to one char, so only ASCII texts
        // come out readable.
        if (IsCharType(e->type)) {
            out += char(e->ch);
            continue;
        }
        out += "[";
        // The separator goes before every child but the first, so two children give "[x|y]" and
        // one gives "[x]".
        for (size_t i = 0; i < e->children.size(); ++i) out += (i ? "|" : "") + chainText(e->children[i]);
        out += "]";
    }
    return out;
}

// Lines are joined with "/", so a first line "ab" and a second "cab" read "ab/cab"; an equation
// with no lines gives "".
std::string equationText(const EqModel& eq) {
    std::string out;
    for (size_t i = 0; i < eq.lines.size(); ++i) out += (i ? "/" : "") + chainText(eq.lines[i]);
    return out;
}

// Every element of the tree in document order.
void collect(EqElement* e, std::vector<EqElement*>& out) {
    // Depth first: each element, heads included, is pushed before its children's chains and before
    // its next sibling, which is the order the next-match tests expect.
    for (; e; e = e->next) {
        out.push_back(e);
        for (EqElement* c : e->children) collect(c, out);
    }
}

// Stands in for the sheet: it owns the equation, moves the caret directly and only counts or
// records the undo, refresh and pattern-length requests, so each test can read what the find and
// replace steps asked for.
class MemoryTarget : public FindReplaceTarget {
public:
    EqModel eq;
    // Counts pushUndo calls; the replace tests expect one per change that is carried out, not one
    // per press.
    int undoPushes = 0;
    int refreshes = 0;
    // Stays -1 until a step reports a pattern length; the steps report 0 when nothing was found.
    int foundLength = -1;
    std::string undoText;  // the equation as the last snapshot saw it

    EqModel* equation() override { return &eq; }
    // Both caret calls go to the same setter, so after any step the caret shows where the search
    // stopped.
    void moveCaret(EqElement* e) override { SetEquationCaret(&eq, e); }
    void showFoundCaret(EqElement* e) override { SetEquationCaret(&eq, e); }
    void pushUndo() override {
        ++undoPushes;
        // The snapshot is taken when the undo is pushed, so comparing it with the text from before
        // a replace shows that the push came before the edit.
        undoText = equationText(eq);
    }
    void clearSelection() override {}
    void setFoundPatternLength(int n) override { foundLength = n; }
    void refresh() override { ++refreshes; }

    // Walks every line from its head, so sentinel heads are counted too; they are never marked, so
    // the counts below are unaffected.
    std::vector<EqElement*> elements() {
        std::vector<EqElement*> all;
        for (EqElement* head : eq.lines) collect(head, all);
        return all;
    }
    // Counts elements with mark set; a match of two characters adds 2.
    int marked() {
        int n = 0;
        for (EqElement* e : elements()) n += e->mark ? 1 : 0;
        return n;
    }
    // Counts elements carrying either flag, so a result of 0 shows that both mark and mark2 were
    // cleared.
    int flagged() {
        int n = 0;
        for (EqElement* e : elements()) n += (e->mark || e->mark2) ? 1 : 0;
        return n;
    }
};

// ---- finding: one table of equations, texts and what gets marked

struct FindCase {
    const char* name;
    std::function<void(EqBuilder&)> build;
    const char16_t* pattern;
    // The number of matches returned in the found vector.
    size_t matches;
    // The number of marked elements; overlapping matches share elements, so "aa" in "aaa" gives 2
    // matches but only 3 marked.
    int marked;
};

TEST(FindReplaceTest, FindAllMarksWhatSpellsTheTextAmongPlainCharacters) {
    const FindCase cases[] = {
        {"an accent breaks a match",
         [](EqBuilder& b) {
             // b.text returns the last character it added, here the "b" that gets the accent.
             EqElement* last = b.text(b.line(), u"ab");
             AddAccentMark(last, 1);
         },
         u"ab", 0, 0},
        {"the same characters without the accent", [](EqBuilder& b) { b.text(b.line(), u"ab"); }, u"ab", 1, 2},
        {"X does not match x", [](EqBuilder& b) { b.text(b.line(), u"x", EqTypeCharItalic); }, u"X", 0, 0},
        {"italic and upright x both match",
         [](EqBuilder& b) {
             EqElement* line = b.line();
             b.text(line, u"x", EqTypeCharItalic);
             b.text(line, u"+");
             b.text(line, u"x", EqTypeCharUpright);
         },
         u"x", 2, 2},
        {"a run across styles matches",
         [](EqBuilder& b) {
             EqElement* line = b.line();
             b.text(line, u"a", EqTypeCharBold);
             b.text(line, u"b", EqTypeCharText);
         },
         u"ab", 1, 2},
        {"the numerator is searched",
         [](EqBuilder& b) {
             // A fraction with two argument chains; arg(frac, 0) is the numerator.
             EqElement* frac = b.add(b.line(), EqTypeFraction, 2);
             b.text(EqBuilder::arg(frac, 0), u"ab");
             b.text(EqBuilder::arg(frac, 1), u"c");
         },
         u"ab", 1, 2},
        {"a calculation result is not",
         [](EqBuilder& b) {
             EqElement* line = b.line();
             b.text(line, u"1=");
             // The "ab" sits inside a calculation result, which the expected counts of zero show
             // is not searched.
             b.text(EqBuilder::arg(b.add(line, EqTypeCalcResult, 1), 0), u"ab");
         },
         u"ab", 0, 0},
        {"aa in aaa marks all three", [](EqBuilder& b) { b.text(b.line(), u"aaa"); }, u"aa", 2, 3},
        {"every line",
         [](EqBuilder& b) {
             b.text(b.line(), u"ab");
             b.text(b.line(), u"cab");
         },
         u"ab", 2, 4},
        {"a match does not run past its chain",
         [](EqBuilder& b) {
             EqElement* line = b.line();
             b.text(line, u"a");
             // The "b" is in the fraction's numerator while the "a" is on the line, so the two
             // never form one run.
             b.text(EqBuilder::arg(b.add(line, EqTypeFraction, 2), 0), u"b");
         },
         u"ab", 0, 0},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryTarget t;
        EqBuilder b(&t.eq);
        c.build(b);
        std::vector<EqElement*> found;
        // FindInEquation marks the matches in the tree itself and returns them in found.
        FindInEquation(&t.eq, c.pattern, found);
        EXPECT_EQ(found.size(), c.matches);
        EXPECT_EQ(t.marked(), c.marked);

        // The marks from the first search are cleared first, so the counts after FindAllStep come
        // from that step alone.
        ClearFindFlags(&t.eq, true);
        const SearchOutcome outcome = FindAllStep(t, QString::fromStdU16String(c.pattern));
        EXPECT_EQ(outcome, c.matches ? SearchOutcome::Done : SearchOutcome::NothingFound);
        // The reported length is counted in UTF-16 units, e.g. 2 for "ab", and is 0 when nothing
        // matched.
        EXPECT_EQ(t.foundLength, c.matches ? int(std::u16string_view(c.pattern).size()) : 0);
        EXPECT_EQ(t.marked(), c.marked);
    }
}

TEST(FindReplaceTest, EmptyTextsAreRefusedBeforeAnythingChanges) {
    MemoryTarget t;
    EqBuilder b(&t.eq);
    b.text(b.line(), u"ab");
    // An empty find text is refused by every step, and ReplaceStep checks it before the
    // replacement, since with an empty find and "x" to replace it still answers EmptyFind.
    EXPECT_EQ(FindAllStep(t, QString()), SearchOutcome::EmptyFind);
    EXPECT_EQ(FindNextStep(t, QString()), SearchOutcome::EmptyFind);
    EXPECT_EQ(ReplaceStep(t, QString(), QStringLiteral("x"), 0), SearchOutcome::EmptyFind);
    EXPECT_EQ(ReplaceStep(t, QStringLiteral("a"), QString(), 0), SearchOutcome::EmptyReplace);
    EXPECT_EQ(ReplaceAllStep(t, QStringLiteral("a"), QString(), 0), SearchOutcome::EmptyReplace);
    EXPECT_EQ(equationText(t.eq), "ab");
    // No step pushed an undo, so a refused request leaves the history as well as the text
    // untouched.
    EXPECT_EQ(t.undoPushes, 0);
}

TEST(FindReplaceTest, AFailedSearchTakesTheOldHighlightOffTheScreen) {
    MemoryTarget t;
    EqBuilder b(&t.eq);
    b.text(b.line(), u"ab");
    ASSERT_EQ(FindAllStep(t, QStringLiteral("ab")), SearchOutcome::Done);
    // Gives the line a cached picture standing for the highlighted drawing, so the test can see
    // the failed search drop it.
    t.eq.lines.front()->lineBitmap = std::make_unique<QImage>(4, 4, QImage::Format_RGB32);
    const int refreshes = t.refreshes;
    EXPECT_EQ(FindAllStep(t, QStringLiteral("zz")), SearchOutcome::NothingFound);
    EXPECT_EQ(t.marked(), 0);
    EXPECT_EQ(t.foundLength, 0);
    // The stale picture is dropped and one refresh is asked for, so the old highlight is not drawn
    // again.
    EXPECT_EQ(t.eq.lines.front()->lineBitmap, nullptr);
    EXPECT_EQ(t.refreshes, refreshes + 1);
}

// ---- next

TEST(FindReplaceTest, NextVisitsEveryMatchInDocumentOrderThenSaysNothingMoreAndClearsTheMarks) {
    MemoryTarget t;
    EqBuilder b(&t.eq);
    EqElement* line = b.line();
    EqElement* first = b.text(line, u"a");
    EqElement* frac = b.add(line, EqTypeFraction, 2);
    EqElement* num = b.text(EqBuilder::arg(frac, 0), u"a");
    EqElement* den = b.text(EqBuilder::arg(frac, 1), u"a");
    EqElement* after = b.text(line, u"a");
    EqElement* second = b.text(b.line(), u"xa");
    // With the caret on the line's head the search starts before the first character.
    t.eq.caret = line;

    std::vector<EqElement*> visited;
    // Ten presses are more than the five matches need; the bound stops an endless loop if the step
    // never answers NothingMore.
    for (int i = 0; i < 10; ++i) {
        const SearchOutcome outcome = FindNextStep(t, QStringLiteral("a"));
        if (outcome != SearchOutcome::Done) {
            EXPECT_EQ(outcome, SearchOutcome::NothingMore);
            break;
        }
        if (!t.eq.caret->mark) continue;  // the last match stepped over, nothing after it
        visited.push_back(t.eq.caret);
    }
    // Document order: the line's own "a", the numerator, the denominator, the "a" after the
    // fraction, then the second line.
    EXPECT_EQ(visited, (std::vector<EqElement*>{first, num, den, after, second}));
    // Answering NothingMore also clears every mark and mark2.
    EXPECT_EQ(t.flagged(), 0);
}

TEST(FindReplaceTest, NextWithTheCaretAfterTheLastMatchTellsAndRemovesEveryHighlight) {
    MemoryTarget t;
    EqBuilder b(&t.eq);
    EqElement* line = b.line();
    b.text(line, u"ab");
    EqElement* end = b.text(line, u"cd");
    std::vector<EqElement*> found;
    FindInEquation(&t.eq, u"ab", found);
    ASSERT_EQ(t.marked(), 2);
    // The caret is on the last character "d", after the only match.
    t.eq.caret = end;
    EXPECT_EQ(FindNextStep(t, QStringLiteral("ab")), SearchOutcome::NothingMore);
    EXPECT_EQ(t.flagged(), 0);
    EXPECT_EQ(t.foundLength, 0);
}

TEST(FindReplaceTest, NextFromInsideACalculationResultStartsAfterIt) {
    MemoryTarget t;
    EqBuilder b(&t.eq);
    EqElement* line = b.line();
    EqElement* result = b.add(line, EqTypeCalcResult, 1);
    EqElement* inside = b.text(EqBuilder::arg(result, 0), u"a");
    EqElement* a = b.text(line, u"a");
    // The caret is inside the calculation result, so the next match found is the plain "a" after
    // it on the line.
    t.eq.caret = inside;
    EXPECT_EQ(FindNextStep(t, QStringLiteral("a")), SearchOutcome::Done);
    EXPECT_EQ(t.eq.caret, a);
}

// ---- replace

TEST(FindReplaceTest, ReplaceTakesTheMatchAtTheCaretAndGoesOnToTheNext) {
    MemoryTarget t;
    EqBuilder b(&t.eq);
    EqElement* line = b.line();
    b.text(line, u"ab+ab");
    // The caret starts on the line head, before either match.
    t.eq.caret = line;
    // The first press only finds.
    EXPECT_EQ(ReplaceStep(t, QStringLiteral("ab"), QStringLiteral("c"), 0), SearchOutcome::Done);
    EXPECT_EQ(equationText(t.eq), "ab+ab");
    EXPECT_EQ(ReplaceStep(t, QStringLiteral("ab"), QStringLiteral("c"), 0), SearchOutcome::Done);
    EXPECT_EQ(equationText(t.eq), "c+ab");
    // Two presses so far but one undo push: only the press that changed the text pushed one.
    EXPECT_EQ(t.undoPushes, 1);
    EXPECT_EQ(ReplaceStep(t, QStringLiteral("ab"), QStringLiteral("c"), 0), SearchOutcome::Done);
    EXPECT_EQ(equationText(t.eq), "c+c");
    // No match is left, so the press answers NothingMore and clears every flag.
    EXPECT_EQ(ReplaceStep(t, QStringLiteral("ab"), QStringLiteral("c"), 0), SearchOutcome::NothingMore);
    EXPECT_EQ(t.flagged(), 0);
}

TEST(FindReplaceTest, ReplacedCharactersTakeTheStyleAskedFor) {
    struct Case {
        int style;
        std::vector<int32_t> types;
    };
    const Case cases[] = {
        {0, {EqTypeCharItalic, EqTypeCharBold, EqTypeCharBold}},
        {1, {EqTypeCharUpright, EqTypeCharUpright, EqTypeCharUpright}},
        {4, {EqTypeCharBoldItalic, EqTypeCharBoldItalic, EqTypeCharBoldItalic}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        MemoryTarget t;
        EqBuilder b(&t.eq);
        EqElement* line = b.line();
        b.text(line, u"a", EqTypeCharItalic);
        b.text(line, u"b", EqTypeCharBold);
        b.text(line, u"=");
        EXPECT_EQ(ReplaceAllStep(t, QStringLiteral("ab"), QStringLiteral("xyz"), c.style), SearchOutcome::Done);
        ASSERT_EQ(equationText(t.eq), "xyz=");
        std::vector<int32_t> types;
        // Collects the types of the replaced characters, from the first character up to the "=".
        for (EqElement* e = line->next; e && e->ch != '='; e = e->next) types.push_back(e->type);
        EXPECT_EQ(types, c.types);
    }
}

TEST(FindReplaceTest, ReplaceAllEndsOneUndoStepAndDropsEveryLinePicture) {
    struct Case {
        const char16_t* before;
        const char* find;
        const char* replacement;
        const char* after;
    };
    const Case cases[] = {
        {u"a+ba", "a", "aa", "aa+baa/[aa|aa]"},  // the inserted characters never match again
        {u"aaa", "aa", "b", "ba/[a|a]"},         // overlapping matches: the first one wins
        {u"xy", "y", "yy", "xyy/[a|a]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.find);
        MemoryTarget t;
        EqBuilder b(&t.eq);
        EqElement* line = b.line();
        b.text(line, c.before);
        EqElement* frac = b.add(b.line(), EqTypeFraction, 2);
        b.text(EqBuilder::arg(frac, 0), u"a");
        b.text(EqBuilder::arg(frac, 1), u"a");
        // Kept to compare with the undo snapshot, which must show the equation as it was before
        // anything changed.
        const std::string original = equationText(t.eq);
        // Every line gets a cached picture so the test can check that all of them are dropped, not
        // only the edited ones.
        for (EqElement* head : t.eq.lines) head->lineBitmap = std::make_unique<QImage>(4, 4, QImage::Format_RGB32);

        const SearchOutcome outcome =
            ReplaceAllStep(t, QString::fromLatin1(c.find), QString::fromLatin1(c.replacement), 0);
        EXPECT_EQ(outcome, SearchOutcome::Done);
        EXPECT_EQ(equationText(t.eq), c.after);
        // However many matches are replaced, a single undo is pushed, and its snapshot equals the
        // original text.
        EXPECT_EQ(t.undoPushes, 1);
        EXPECT_EQ(t.undoText, original);
        EXPECT_EQ(t.flagged(), 0);
        for (EqElement* head : t.eq.lines) EXPECT_EQ(head->lineBitmap, nullptr);
    }
}

TEST(FindReplaceTest, ReplaceDropsThePictureOfTheEditedLineNotOnlyOfTheCaretsLine) {
    MemoryTarget t;
    EqBuilder b(&t.eq);
    EqElement* first = b.line();
    b.text(first, u"a");
    EqElement* second = b.line();
    b.text(second, u"a");
    t.eq.caret = first;
    // From the first line's head the next match is that line's "a", which becomes the caret.
    ASSERT_EQ(FindNextStep(t, QStringLiteral("a")), SearchOutcome::Done);
    ASSERT_EQ(t.eq.caret, first->next);
    // The lines as drawn with the highlight.
    for (EqElement* head : t.eq.lines) head->lineBitmap = std::make_unique<QImage>(4, 4, QImage::Format_RGB32);

    // The replace edits the first line and then moves on, so the line that changed is not the one
    // the caret ends up on.
    EXPECT_EQ(ReplaceStep(t, QStringLiteral("a"), QStringLiteral("b"), 0), SearchOutcome::Done);
    EXPECT_EQ(equationText(t.eq), "b/a");
    // The caret went on to the second line; the first one changed.
    EXPECT_EQ(t.eq.caret, second->next);
    EXPECT_EQ(first->lineBitmap, nullptr);
    EXPECT_EQ(second->lineBitmap, nullptr);
}

TEST(FindReplaceTest, ReplaceAtCaretRefusesWhatIsNotAMarkedMatch) {
    MemoryTarget t;
    EqBuilder b(&t.eq);
    EqElement* line = b.line();
    EqElement* last = b.text(line, u"ab");
    // The element at the caret spells "ab" but nothing has been marked yet, so nothing is
    // replaced.
    EXPECT_FALSE(ReplaceAtCaret(t, last, u"ab", u"c", 0, true));  // not marked
    std::vector<EqElement*> found;
    FindInEquation(&t.eq, u"ab", found);
    // Marked now, but "xb" is not what those characters spell.
    EXPECT_FALSE(ReplaceAtCaret(t, last, u"xb", u"c", 0, true));  // marked but spells another text
    // An empty replacement is refused even on a real marked match.
    EXPECT_FALSE(ReplaceAtCaret(t, last, u"ab", u"", 0, true));
    // The line head is not a character of a match.
    EXPECT_FALSE(ReplaceAtCaret(t, line, u"ab", u"c", 0, true));
    // None of the refused calls pushed an undo.
    EXPECT_EQ(t.undoPushes, 0);
    EXPECT_TRUE(ReplaceAtCaret(t, last, u"ab", u"c", 0, true));
    EXPECT_EQ(equationText(t.eq), "c");
    // The caret lands on the inserted character, which carries mark2 set to 1.
    EXPECT_EQ(t.eq.caret, line->next);
    EXPECT_EQ(line->next->mark2, 1);
}

// ---- the dialog

struct FindReplaceDialogPanel : ::testing::Test {
    // Each test starts with one line "ab+ab" and the caret on its head, so two matches of "ab"
    // exist.
    void SetUp() override {
        context.programFolder = programFolder();
        EqBuilder b(&target.eq);
        b.text(b.line(), u"ab+ab");
        target.eq.caret = target.eq.lines.front();
    }
    MemoryTarget target;
    PanelContext context;
    RecordingMessageSink messages;
    // Declared after messages so the redirection is set up after the recorder exists and undone
    // before it is destroyed.
    ScopedMessageSink scoped{&messages};
};

TEST_F(FindReplaceDialogPanel, TheFindTextMovesTheFocusAndTheBarTypesIntoTheFocusedField) {
    CDlgFindReplace dialog(target, context, nullptr);
    EXPECT_FALSE(dialog.isModal());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Find and Replace"));
    EXPECT_EQ(dialog.button(CDlgFindReplace::kReplaceAll)->text(), QStringLiteral("Replace All"));
    // The character bar offers 40 buttons.
    EXPECT_EQ(dialog.characterBar()->buttons().size(), 40u);
    // Style 0 is the one checked when the dialog opens.
    EXPECT_TRUE(dialog.styleButton(0)->isChecked());

    // Setting a non-empty find text also moves the focus to the replace field, so the bar's next
    // character goes there.
    dialog.SetFindText(QStringLiteral("ab"));
    EXPECT_EQ(dialog.findEdit()->text(), QStringLiteral("ab"));
    EXPECT_EQ(dialog.focusedField(), dialog.replaceEdit());
    // A toolbar command whose code is a character types that character into the field that has the
    // focus.
    SendWindowMessage(&dialog, WM_TOOLBAR_COMMAND, 0x03B1, 0x03B1);
    EXPECT_EQ(dialog.replaceEdit()->text(), QString(QChar(0x03B1)));

    // An empty find text sends the focus back to the find field.
    dialog.SetFindText(QString());
    EXPECT_EQ(dialog.findEdit()->text(), QString());
    EXPECT_EQ(dialog.focusedField(), dialog.findEdit());
    SendWindowMessage(&dialog, WM_TOOLBAR_COMMAND, 0x03B2, 0x03B2);
    EXPECT_EQ(dialog.findEdit()->text(), QString(QChar(0x03B2)));

    // As the bar posts it; a code that is no character types nothing.
    PostWindowMessage(&dialog, WM_TOOLBAR_COMMAND, 0x03B3, 0x03B3);
    PostWindowMessage(&dialog, WM_TOOLBAR_COMMAND, -1, 0x03B3);
    QApplication::processEvents();
    // Posted messages wait for the event loop; after it runs only the first was typed, the one
    // with -1 typed nothing.
    EXPECT_EQ(dialog.findEdit()->text(), QString(QChar(0x03B2)) + QChar(0x03B3));

    // F3 and the close button only hide it.
    dialog.show();
    // F3 hides the dialog rather than destroying it, so it can be shown again at once.
    QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &f3);
    EXPECT_FALSE(dialog.isVisible());
    dialog.show();
    dialog.button(CDlgFindReplace::kClose)->click();
    EXPECT_FALSE(dialog.isVisible());

    dialog.ApplyLanguage(QStringLiteral("cn"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("查找和替换"));
}

TEST_F(FindReplaceDialogPanel, TheButtonsRunTheStepsAndTellWhatIsMissing) {
    CDlgFindReplace dialog(target, context, nullptr);
    dialog.show();
    // With no find text the button shows one message and changes nothing.
    dialog.button(CDlgFindReplace::kFindAll)->click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown.back().text, QStringLiteral("Please type a text."));

    dialog.SetFindText(QStringLiteral("zz"));
    dialog.button(CDlgFindReplace::kFindAll)->click();
    EXPECT_EQ(messages.shown.back().text, QStringLiteral("The text was not found in the equation."));
    // After a failed search the focus goes back to the find field for a new text.
    EXPECT_EQ(dialog.focusedField(), dialog.findEdit());

    dialog.SetFindText(QStringLiteral("ab"));
    dialog.button(CDlgFindReplace::kFindAll)->click();
    // Two matches of two characters each give 4 marked elements.
    EXPECT_EQ(target.marked(), 4);
    EXPECT_FALSE(dialog.isVisible());  // find all hides the dialog

    dialog.show();
    dialog.styleButton(3)->click();
    // Clicking the fourth style button makes style() read 3.
    EXPECT_EQ(dialog.style(), 3);
    dialog.replaceEdit()->setText(QStringLiteral("q"));
    const size_t before = messages.shown.size();
    dialog.button(CDlgFindReplace::kReplaceAll)->click();
    // A successful replace all adds no message.
    EXPECT_EQ(messages.shown.size(), before);
    EXPECT_EQ(equationText(target.eq), "q+q");
    // Style 3 gives the replaced characters the bold character type.
    EXPECT_EQ(target.eq.lines.front()->next->type, EqTypeCharBold);

    dialog.button(CDlgFindReplace::kNext)->click();
    // With every match replaced, next finds nothing and says so.
    EXPECT_EQ(messages.shown.back().text, QStringLiteral("No further match was found."));
}

}  // namespace
}  // namespace toliva::test
