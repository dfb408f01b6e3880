// The script runner: what each command sends to the sheet, errors with
// their line numbers, and short edit scripts end to end through the sheet's
// key handling, symbol keys, commands and undo.
#include "model/tree/EqBuilder.h"
#include "model/tree/EqDump.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqStream.h"
#include "sheet/CKwEESheet.h"
#include "sheet/SheetBackend.h"
#include "sheet/SheetScript.h"
#include "tests/common/ModelFixtures.h"
#include "tests/model/EqLayoutTestSupport.h"

#include <gtest/gtest.h>

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>

namespace toliva {
namespace {

// Records the input events that reach the sheet (and lets them through).
class EventLog : public QObject {
public:
    // One record per filtered event: key presses fill key and text and leave point empty, while
    // mouse events fill point and leave key at zero and text empty.
    struct Entry {
        QEvent::Type type;
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        QString text;
        QPoint point;
    };
    // Returns false for every event, so the sheet still handles everything the log sees. Only key
    // presses and four mouse event types are recorded; key releases are not, which is why each
    // "key" command below yields exactly one entry.
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(e);
            entries.push_back({e->type(), k->key(), k->modifiers(), k->text(), {}});
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(e);
            // The floating position is rounded to a whole point, so the expected coordinates below
            // are compared as integers.
            entries.push_back({e->type(), 0, m->modifiers(), {}, m->position().toPoint()});
            break;
        }
        default: break;
        }
        return false;
    }
    // Entries append in arrival order and are never trimmed by the filter; each test clears them
    // between cases.
    std::vector<Entry> entries;
};

// Each test gets a fresh sheet over a headless backend, shown offscreen at 400 by 200 around eq,
// and a script that drives that sheet.
class SheetScriptTest : public ::testing::Test {
protected:
    // eq gets the built-in style before the sheet exists, since ShowSheetOffscreen hands it to the
    // sheet right away.
    SheetScriptTest() : eq(test::builtInStyle()) {
        auto owned = std::make_unique<HeadlessSheetBackend>();
        // The raw pointer is taken before ownership moves into the sheet; it stays valid only
        // while sheet lives, and script uses it.
        backend = owned.get();
        sheet = std::make_unique<CKwEESheet>(app, test::programContext(), nullptr, std::move(owned));
        ShowSheetOffscreen(*sheet, QSize(400, 200), &eq);
        // The script needs both the sheet and its backend, so it is built last, after the sheet is
        // shown.
        script = std::make_unique<SheetScript>(*sheet, backend);
    }

    // The whole text runs as one script, lines split at newlines; the result carries ok, the
    // failing line, its error and the count of commands run.
    SheetScriptResult run(const char* text) { return script->run(QString::fromUtf8(text)); }

    // Members are destroyed in reverse order, so script and then sheet go before eq and app, which
    // the sheet refers to.
    AppContext app;
    EqModel eq;
    HeadlessSheetBackend* backend = nullptr;
    std::unique_ptr<CKwEESheet> sheet;
    std::unique_ptr<SheetScript> script;
};

TEST_F(SheetScriptTest, KeyNamesBecomeKeyPressesWithTheirModifiers) {
    EventLog log;
    sheet->installEventFilter(&log);
    struct Case {
        const char* line;
        int key;
        Qt::KeyboardModifiers modifiers;
    };
    // Named keys map to Qt key codes, with Enter giving Key_Return and Esc giving Key_Escape; any
    // mix of Ctrl, Shift and Alt prefixes sets the matching modifier flags.
    const Case cases[] = {
        {"key Ctrl+Left", Qt::Key_Left, Qt::ControlModifier},
        {"key Shift+Right", Qt::Key_Right, Qt::ShiftModifier},
        {"key Home", Qt::Key_Home, Qt::NoModifier},
        {"key Ctrl+End", Qt::Key_End, Qt::ControlModifier},
        {"key Tab", Qt::Key_Tab, Qt::NoModifier},
        {"key Enter", Qt::Key_Return, Qt::NoModifier},
        {"key Backspace", Qt::Key_Backspace, Qt::NoModifier},
        {"key Delete", Qt::Key_Delete, Qt::NoModifier},
        {"key Esc", Qt::Key_Escape, Qt::NoModifier},
        {"key F3", Qt::Key_F3, Qt::NoModifier},
        {"key Ctrl+A", Qt::Key_A, Qt::ControlModifier},
        {"key Ctrl+Z", Qt::Key_Z, Qt::ControlModifier},
        {"key Ctrl+1", Qt::Key_1, Qt::ControlModifier},
        {"key Ctrl+Shift+Alt+F", Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier},
    };
    for (const Case& c : cases) {
        // Clearing first makes each case's count start at zero, so an extra press from one line
        // cannot leak into the next check.
        log.entries.clear();
        QString error;
        // runLine runs a single line and writes the reason into error on failure; the line text
        // and that reason are printed if the assertion fails.
        ASSERT_TRUE(script->runLine(QString::fromLatin1(c.line), &error)) << c.line << ": " << error.toStdString();
        ASSERT_EQ(log.entries.size(), 1u) << c.line;
        EXPECT_EQ(log.entries[0].key, c.key) << c.line;
        EXPECT_EQ(log.entries[0].modifiers, c.modifiers) << c.line;
    }
    // Typed text: one press per character, carrying the character.
    log.entries.clear();
    // A null error pointer is accepted. The capital B is sent with Shift held, as a keyboard would
    // produce it, while the lower case and the plus sign carry no modifier check here.
    ASSERT_TRUE(script->runLine(QStringLiteral("type aB+"), nullptr));
    ASSERT_EQ(log.entries.size(), 3u);
    EXPECT_EQ(log.entries[0].text, QStringLiteral("a"));
    EXPECT_EQ(log.entries[1].text, QStringLiteral("B"));
    EXPECT_EQ(log.entries[1].modifiers, Qt::ShiftModifier);
    EXPECT_EQ(log.entries[2].text, QStringLiteral("+"));
}

TEST_F(SheetScriptTest, MouseCommandsSendPressesMovesAndReleases) {
    EventLog log;
    sheet->installEventFilter(&log);
    // The three commands run as one script, so the log holds their events back to back.
    ASSERT_TRUE(run("click 12,34\ndblclick 5,6\ndrag 0,0 40,20").ok);
    std::vector<QEvent::Type> types;
    for (const auto& e : log.entries) types.push_back(e.type);
    // The types are compared across all three commands as one sequence of twelve events, so only
    // their order matters, not where one command's events end.
    const std::vector<QEvent::Type> expected = {
        QEvent::MouseButtonPress,   QEvent::MouseButtonRelease,                               // click
        QEvent::MouseButtonPress,   QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,  // dblclick
        QEvent::MouseButtonRelease, QEvent::MouseButtonPress,   QEvent::MouseMove,
        QEvent::MouseMove,          QEvent::MouseMove,  // drag
        QEvent::MouseMove,          QEvent::MouseButtonRelease};
    EXPECT_EQ(types, expected);
    // The first entry is the click's press at its given point, and the last is the drag's release
    // at the drag's second point, 40,20.
    EXPECT_EQ(log.entries[0].point, QPoint(12, 34));
    EXPECT_EQ(log.entries.back().point, QPoint(40, 20));
}

TEST_F(SheetScriptTest, AnUnknownOrMalformedLineIsAnErrorWithItsNumber) {
    struct Case {
        const char* script;
        int line;
        const char* error;
    };
    const Case cases[] = {
        {"# comment\n\nfrobnicate", 3, "unknown command: frobnicate"},
        {"type x\nkey NoSuchKey", 2, "unknown key: NoSuchKey"},
        {"click 1", 1, "click needs X,Y"},
        {"wheel 1 alt", 1, "wheel takes ctrl or shift, not alt"},
        {"wheel 99999999", 1, "wheel needs N (-1000 to 1000) [ctrl|shift]"},
        {"sym 3 128", 1, "sym needs KIND CODE CHAR"},
        {"sym 3 128 70000", 1, "sym needs KIND CODE CHAR"},
        {"cmd", 1, "cmd needs a code"},
        {"size 0,10", 1, "size needs W,H (1 to 8192)"},
        {"undo now", 1, "unknown command: undo now"},
        {"caret\n  # indented comment\nscroll 1;2", 3, "scroll needs X,Y"},
        {"type", 1, "type needs a text"},
        {"key", 1, "key needs one key name"},
        {"press Ctrl+A B", 1, "press needs one key name"},
        {"release Hyper+A", 1, "unknown key: Hyper+A"},
        {"key Ctrl+", 1, "unknown key: Ctrl+"},
        {"char 65536", 1, "char needs a code from 0 to 65535"},
        {"char -1", 1, "char needs a code from 0 to 65535"},
        {"ime", 1, "ime needs a text"},
        {"dblclick 1,x", 1, "dblclick needs X,Y"},
        {"drag 1,1", 1, "drag needs X1,Y1 X2,Y2"},
        {"job", 1, "job needs a number"},
        {"lang two", 1, "lang needs a number"},
        {"redo 1", 1, "unknown command: redo 1"},
        {"caret now", 1, "unknown command: caret now"},
        {"Type x", 1, "unknown command: Type x"},
    };
    // Every case runs on the same sheet, so a line that succeeds before the failing one, such as
    // "type x", does edit the equation.
    for (const Case& c : cases) {
        const SheetScriptResult r = run(c.script);
        EXPECT_FALSE(r.ok) << c.script;
        EXPECT_EQ(r.line, c.line) << c.script;
        EXPECT_EQ(r.error, QLatin1String(c.error)) << c.script;
    }
    // Comments, blank lines and lines of only spaces are skipped without counting as commands, so
    // this script succeeds with zero commands.
    const SheetScriptResult fine = run("# only comments\n\n   \n# and blanks");
    EXPECT_TRUE(fine.ok);
    EXPECT_EQ(fine.commands, 0);
}

TEST_F(SheetScriptTest, SizeScrollWheelAndCaretReachTheSheet) {
    EqBuilder b(&eq);
    // Forty lines of 52 italic letters make the content larger than the 400 by 200 view both ways,
    // so both scroll directions have room to move.
    for (int i = 0; i < 40; ++i)
        b.text(b.line(), u"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz", EqTypeCharItalic);
    sheet->SetEquation(&eq);
    ASSERT_TRUE(run("size 300,150").ok);
    EXPECT_EQ(sheet->size(), QSize(300, 150));
    // The requested 237 comes back as 230 on both axes, so the scroll position is not taken
    // exactly as given.
    ASSERT_TRUE(run("scroll 237,237").ok);
    EXPECT_EQ(sheet->scrollX(), 230);
    EXPECT_EQ(sheet->scrollY(), 230);
    // One wheel unit is one notch of 120 pixels and a negative count scrolls forward: 230 + 120 =
    // 350.
    ASSERT_TRUE(run("wheel -1").ok);
    EXPECT_EQ(sheet->scrollY(), 350);
    // With shift the notch scrolls sideways, and a positive count moves back: 230 - 120 = 110,
    // leaving the vertical position where it was.
    ASSERT_TRUE(run("wheel 1 shift").ok);
    EXPECT_EQ(sheet->scrollX(), 110);
    const float scale = app.eeScale;
    // With ctrl a notch changes the scale instead of scrolling; one notch forward adds 0.2.
    ASSERT_TRUE(run("wheel 1 ctrl").ok);
    EXPECT_NEAR(app.eeScale, scale + 0.2f, 1e-5);
    // Command 29 sets the scale to 2.0 whatever it was before the wheel zoomed it.
    ASSERT_TRUE(run("cmd 29").ok);  // the standard zoom
    EXPECT_FLOAT_EQ(app.eeScale, 2.0f);
    // Back to the caret's line, at the top.
    ASSERT_TRUE(run("scroll 0,0").ok);
    // Stopping and then starting the blink puts the caret in a known phase before the toggles are
    // checked.
    sheet->StopCaret();
    sheet->StartCaret();
    const bool drawn = sheet->caretDrawn();
    // Each caret command flips whether the caret is drawn, so two in a row return to the starting
    // state.
    ASSERT_TRUE(run("caret").ok);
    EXPECT_NE(sheet->caretDrawn(), drawn);
    ASSERT_TRUE(run("caret").ok);
    EXPECT_EQ(sheet->caretDrawn(), drawn);
}

// ---- edit scripts through the sheet's own entry points

TEST_F(SheetScriptTest, TypingInsertsCharactersAndOperators) {
    ASSERT_TRUE(run("type a+b").ok);
    // One undo step per style run: a, the operator, b.
    EXPECT_EQ(sheet->undoHistory().undoCount(), 3);
    // A line is a chain starting at a head element with no character; the typed content follows
    // through next.
    const EqElement* head = eq.lines.at(0);
    ASSERT_NE(head->next, nullptr);
    EXPECT_EQ(head->next->ch, u'a');
    ASSERT_NE(head->next->next, nullptr);
    // The plus sign becomes an element of type 1042 rather than a character element.
    EXPECT_EQ(head->next->next->type, 1042);
    ASSERT_NE(head->next->next->next, nullptr);
    EXPECT_EQ(head->next->next->next->ch, u'b');
    // The caret names the element it stands after, so after typing it is the last inserted
    // element, b.
    EXPECT_EQ(GetEquationCaret(&eq), head->next->next->next);
    // "=" and "-" become their operators, a space the third-of-an-em space.
    ASSERT_TRUE(run("type = -").ok);
    // The new elements start right after b, where the caret stood at the end of the last command.
    const EqElement* e = head->next->next->next->next;
    const int32_t expected[] = {1049, EqTypeSpaceThird, 1043};
    for (int32_t type : expected) {
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->type, type);
        // Operators and spaces carry their meaning in the type alone, so their character field
        // stays zero.
        EXPECT_EQ(e->ch, 0);
        e = e->next;
    }
}

TEST_F(SheetScriptTest, TheDefaultHotkeysInsertAFractionAndAnUprightDegreeSign) {
    // Ctrl+F makes a fraction and leaves the caret in its numerator; the first Tab goes to the
    // denominator, the second leaves the fraction, and Ctrl+D then inserts after it.
    ASSERT_TRUE(run("key Ctrl+F\ntype a\nkey Tab\ntype b\nkey Tab\nkey Ctrl+D").ok);
    // The fraction is the first element of the line, so the degree sign, inserted after it, is its
    // next element.
    const EqElement* frac = eq.lines.at(0)->next;
    ASSERT_NE(frac, nullptr);
    EXPECT_EQ(frac->type, EqTypeFraction);
    ASSERT_NE(frac->next, nullptr);
    EXPECT_EQ(frac->next->type, EqTypeCharUpright);
    EXPECT_EQ(frac->next->ch, 0xB0);
    // Shift alone with a letter is typed, never looked up.
    ASSERT_TRUE(run("type F").ok);
    ASSERT_NE(frac->next->next, nullptr);
    EXPECT_EQ(frac->next->next->ch, u'F');
}

TEST_F(SheetScriptTest, AFractionBySymbolKeyTakesTheTypedArguments) {
    // Kind 3 with code 128 and no character inserts the same fraction as Ctrl+F, with the caret in
    // the first argument.
    ASSERT_TRUE(run("sym 3 128 0\ntype a\nkey Tab\ntype b").ok);
    const EqElement* frac = eq.lines.at(0)->next;
    ASSERT_NE(frac, nullptr);
    ASSERT_EQ(frac->type, EqTypeFraction);
    // Each argument is a chain with its own head, so the typed character is the head's next, not
    // the child itself.
    ASSERT_EQ(frac->children.size(), 2u);
    ASSERT_NE(frac->children[0]->next, nullptr);
    EXPECT_EQ(frac->children[0]->next->ch, u'a');
    ASSERT_NE(frac->children[1]->next, nullptr);
    EXPECT_EQ(frac->children[1]->next->ch, u'b');
}

TEST_F(SheetScriptTest, UndoAndRedoGiveBackTheBytes) {
    // The serialised bytes stand for the whole equation, so equal byte arrays mean an undo
    // restored everything it covers.
    const QByteArray start = EquationToBytes(&eq);
    ASSERT_TRUE(run("sym 3 128 0\ntype x").ok);
    const QByteArray end = EquationToBytes(&eq);
    ASSERT_NE(start, end);
    // Two undos match the two edits, the fraction and the x, and return to the empty start.
    ASSERT_TRUE(run("undo\nundo").ok);
    EXPECT_EQ(EquationToBytes(&eq), start);
    ASSERT_TRUE(run("redo\nredo").ok);
    EXPECT_EQ(EquationToBytes(&eq), end);
    // Ctrl+Z twice followed by Ctrl+Y twice undoes both edits and redoes them, ending at the same
    // bytes.
    ASSERT_TRUE(run("key Ctrl+Z\nkey Ctrl+Z\nkey Ctrl+Y\nkey Ctrl+Y").ok);
    EXPECT_EQ(EquationToBytes(&eq), end);
}

TEST_F(SheetScriptTest, TheDefaultCtrlPInsertsPiNotAControlCharacter) {
    // Kind 4 inserts its third field as a character, here 960.
    sheet->ExecuteSymbolKey(SymbolKey{4, 2, 960});
    const EqElement* e = eq.lines.at(0)->next;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->ch, 960);
    // Without a character nothing is inserted.
    sheet->ExecuteSymbolKey(SymbolKey{4, 2, 0});
    // A character of 0 is a no-op for kind 4: the line still ends at the first element.
    EXPECT_EQ(e->next, nullptr);
    // An upright symbol of kind 6 keeps its type whatever the typing style.
    sheet->ExecuteSymbolKey(SymbolKey{6, 176, 0});
    ASSERT_NE(e->next, nullptr);
    EXPECT_EQ(e->next->type, EqTypeCharUpright);
    EXPECT_EQ(e->next->ch, 176);
    // The same through the default Ctrl+P binding.
    ASSERT_TRUE(run("key Ctrl+P").ok);
    ASSERT_NE(e->next->next, nullptr);
    EXPECT_EQ(e->next->next->ch, 960);
}

// Kind 2 puts an accent (the code's low byte) on the character or glyph
// symbol at the caret, as one undo step; elsewhere it does nothing.
TEST_F(SheetScriptTest, AKindTwoKeyAccentsTheCharacterAtTheCaret) {
    ASSERT_TRUE(run("type x").ok);
    EqElement* x = eq.lines.at(0)->next;
    ASSERT_NE(x, nullptr);
    const QByteArray plain = EquationToBytes(&eq);
    // Only the low byte of 0x1203 goes into the payload, so the accent stored is 0x03; the caret
    // stays on x.
    sheet->ExecuteSymbolKey(SymbolKey{2, 0x1203, 0});
    ASSERT_EQ(x->payload.size(), 1u);
    EXPECT_EQ(x->payload[0], 0x03);
    EXPECT_EQ(x->next, nullptr);  // nothing inserted
    // A second accent is appended after the first rather than replacing it.
    sheet->ExecuteSymbolKey(SymbolKey{2, 0x05, 0});
    EXPECT_EQ(x->payload, (std::vector<uint8_t>{0x03, 0x05}));
    // Two undos, one per accent, bring back the unaccented bytes.
    ASSERT_TRUE(run("undo\nundo").ok);
    EXPECT_EQ(EquationToBytes(&eq), plain);

    // A glyph symbol takes it; a structure, an operator or a line head does not.
    struct Case {
        int32_t type;
        bool accented;
    };
    // Each case appends a new element with character 'a' at the end of the same line and puts the
    // caret on it, so earlier cases stay in the line.
    for (const Case c : {Case{EqTypeGlyphSymbol, true}, Case{EqTypeGlyphSymbolBold, true}, Case{EqTypeCharSans, true},
                         Case{EqTypeCharText, false}, Case{EqTypeFraction, false}, Case{1042, false}}) {
        SCOPED_TRACE(c.type);
        EqElement* e = NewChildElement(nullptr, c.type, 'a', FindChainEnd(eq.lines.at(0)));
        SetEquationCaret(&eq, e);
        sheet->ExecuteSymbolKey(SymbolKey{2, 0x03, 0});
        EXPECT_EQ(e->payload.size(), c.accented ? 1u : 0u);
    }
    // With the caret on the line head there is nothing to accent, so the bytes must come out
    // unchanged.
    SetEquationCaret(&eq, eq.lines.at(0));
    const QByteArray before = EquationToBytes(&eq);
    sheet->ExecuteSymbolKey(SymbolKey{2, 0x03, 0});
    EXPECT_EQ(EquationToBytes(&eq), before);
}

// Enter in a radical makes its content a column array of two cells;
// Backspace at the second cell's head takes it back to the same bytes, and
// undo gives back each state.
TEST_F(SheetScriptTest, EnterInARadicalThenBackspaceLeavesTheBytesUnchanged) {
    // Kind 3 with code 136 inserts a radical; ab goes inside it and Left puts the caret between a
    // and b, where Enter will split.
    ASSERT_TRUE(run("sym 3 136 0\ntype ab\nkey Left").ok);
    const QByteArray before = EquationToBytes(&eq);
    ASSERT_TRUE(run("key Enter").ok);
    const EqElement* root = eq.lines.at(0)->next;
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->children.at(0)->next, nullptr);
    // The column array replaces the content directly, as the first element of the radical's only
    // argument chain.
    const EqElement* array = root->children[0]->next;
    EXPECT_EQ(array->type, EqTypeMatrixColumn);
    EXPECT_EQ(array->children.size(), 2u);
    const QByteArray split = EquationToBytes(&eq);
    // The caret stands at the head of the second cell after Enter, so Backspace joins the cells
    // back into one chain.
    ASSERT_TRUE(run("key Backspace").ok);
    EXPECT_EQ(EquationToBytes(&eq), before);
    // Enter and Backspace are one undo step each, so two undos pass through the split state back
    // to before.
    ASSERT_TRUE(run("undo").ok);
    EXPECT_EQ(EquationToBytes(&eq), split);
    ASSERT_TRUE(run("undo").ok);
    EXPECT_EQ(EquationToBytes(&eq), before);
}

// A matrix row or column from the sheet is one undo step; a refusal leaves
// none.
TEST_F(SheetScriptTest, MatrixLinesFromTheSheetAreOneUndoStepEach) {
    // Kind 3 with code 370 inserts a matrix, and the typed a fills its first cell.
    ASSERT_TRUE(run("sym 3 370 0\ntype a").ok);
    const QByteArray start = EquationToBytes(&eq);
    // A refused removal returns false and records no undo step; otherwise the count of undos at
    // the end would be one higher.
    EXPECT_FALSE(sheet->RemoveMatrixLine(1));
    EXPECT_EQ(EquationToBytes(&eq), start);
    ASSERT_TRUE(sheet->AddMatrixLine(3));
    ASSERT_TRUE(run("type b").ok);
    const EqElement* m = eq.lines.at(0)->next;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->children.size(), 2u);
    // Adding a line takes the matrix from two cells to four, and it keeps the matrix type.
    ASSERT_TRUE(sheet->AddMatrixLine(2));
    EXPECT_EQ(m->type, EqTypeMatrix);
    EXPECT_EQ(m->children.size(), 4u);
    const QByteArray grown = EquationToBytes(&eq);
    ASSERT_TRUE(sheet->RemoveMatrixLine(0));
    EXPECT_EQ(m->children.size(), 2u);
    ASSERT_TRUE(run("undo").ok);
    EXPECT_EQ(EquationToBytes(&eq), grown);
    // The three remaining steps are AddMatrixLine(2), the typed b and AddMatrixLine(3), so three
    // undos reach start.
    ASSERT_TRUE(run("undo\nundo\nundo").ok);
    EXPECT_EQ(EquationToBytes(&eq), start);
}

TEST_F(SheetScriptTest, SelectAllAndRestyleThroughTheKeys) {
    // Ctrl+A selects the whole line and Ctrl+3 restyles every selected element to type 3; the
    // selection stays afterward.
    ASSERT_TRUE(run("type ab\nkey Ctrl+A\nkey Ctrl+3").ok);
    const EqElement* a = eq.lines.at(0)->next;
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->next, nullptr);
    EXPECT_EQ(a->type, 3);
    EXPECT_EQ(a->next->type, 3);
    EXPECT_TRUE(sheet->selection().exists());
    // Esc ends the selection without changing the restyled types.
    ASSERT_TRUE(run("key Esc").ok);
    EXPECT_FALSE(sheet->selection().exists());
}

TEST_F(SheetScriptTest, F3MarksEveryOccurrenceAndEscClearsThem) {
    // Home goes to the line start and two Shift+Right select "ab"; F3 then marks that pattern
    // wherever it occurs.
    ASSERT_TRUE(run("type ab+ab\nkey Home\nkey Shift+Right\nkey Shift+Right\nkey F3").ok);
    std::vector<int> marked;
    int i = 0;
    // The index counts every element, so the operator at 2 splits the two occurrences into 0 and 1
    // and then 3 and 4.
    for (const EqElement* e = eq.lines.at(0)->next; e; e = e->next, ++i)
        if (e->mark) marked.push_back(i);
    EXPECT_EQ(marked, (std::vector<int>{0, 1, 3, 4}));
    EXPECT_EQ(sheet->selection().foundPatternLength, 2);
    // Esc clears the marks, the selection and the pattern length together.
    ASSERT_TRUE(run("key Esc").ok);
    EXPECT_FALSE(EquationHasMarks(&eq));
    EXPECT_FALSE(sheet->selection().exists());
    EXPECT_EQ(sheet->selection().foundPatternLength, 0);
}

TEST_F(SheetScriptTest, StyleCommandsColourAndUnknownCodes) {
    // Shift+Left from the end selects only y, leaving x outside the selection.
    ASSERT_TRUE(run("type xy\nkey Shift+Left").ok);
    const EqElement* x = eq.lines.at(0)->next;
    ASSERT_NE(x, nullptr);
    const EqElement* y = x->next;
    ASSERT_NE(y, nullptr);
    const QByteArray before = EquationToBytes(&eq, true);
    // Codes no case names change nothing.
    for (int code : {8, 100, 300, 9001}) sheet->ExecuteCommand(code);
    EXPECT_EQ(EquationToBytes(&eq, true), before);
    const int undos = sheet->undoHistory().undoCount();
    // 220: the selected character becomes type 16; the other one stays.
    ASSERT_TRUE(run("cmd 220").ok);
    EXPECT_EQ(y->type, 16);
    EXPECT_EQ(x->type, EqTypeCharItalic);
    // Command 220 adds exactly one undo step.
    EXPECT_EQ(sheet->undoHistory().undoCount(), undos + 1);
    // The colour of the selection, and the colour typed from now on.
    sheet->SetSelectionColour(0xFF0000C0);
    EXPECT_EQ(y->colour, 0xFF0000C0u);
    EXPECT_EQ(x->colour, 0xFF000000u);
    // The same colour is also taken as the colour for text typed afterward.
    EXPECT_EQ(eq.currentColour, 0xFF0000C0u);
    // Two undos, one for the colour and one for command 220, return to the bytes from before
    // either.
    ASSERT_TRUE(run("undo\nundo").ok);
    EXPECT_EQ(EquationToBytes(&eq, true), before);
    // A restyle of the caret's character that changes nothing leaves no
    // step behind (its snapshot is a whole one).
    const int left = sheet->undoHistory().undoCount();
    // End leaves the caret after y, which undo made upright-free again; Ctrl+2 on it changes
    // nothing and so adds no step.
    ASSERT_TRUE(run("key End\nkey Ctrl+2").ok);
    EXPECT_EQ(sheet->undoHistory().undoCount(), left);
    // Ctrl+1 does change the caret's character, so it adds one step and leaves it upright.
    ASSERT_TRUE(run("key Ctrl+1").ok);
    EXPECT_EQ(sheet->undoHistory().undoCount(), left + 1);
    // (Undo made the elements anew.)
    EXPECT_EQ(FindChainEnd(eq.lines.at(0))->type, EqTypeCharUpright);
}

}  // namespace
}  // namespace toliva

namespace toliva {
namespace {

// Records key presses, key releases and input-method events (and lets them
// through).
class KeyLog : public QObject {
public:
    struct Entry {
        QEvent::Type type = QEvent::None;
        int key = 0;
        Qt::KeyboardModifiers modifiers = {};
        QString text = {};     // the key's text, or the input method's commit
        QString preedit = {};  // the input method's composition
        // The defaulted comparison lets a whole vector of entries be compared against the expected
        // list in one check.
        bool operator==(const Entry&) const = default;
    };
    // Unlike EventLog, this records key releases too, and input-method events with their commit
    // and preedit texts; it still lets every event through.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
            auto* k = static_cast<QKeyEvent*>(e);
            entries.push_back({e->type(), k->key(), k->modifiers(), k->text(), {}});
        } else if (e->type() == QEvent::InputMethod) {
            auto* im = static_cast<QInputMethodEvent*>(e);
            // Input-method entries have no key or modifiers, so only the two texts distinguish
            // them.
            entries.push_back({e->type(), 0, {}, im->commitString(), im->preeditString()});
        }
        return false;
    }
    std::vector<Entry> entries;
};

TEST_F(SheetScriptTest, EveryKeyNameIsAPressAndAReleaseAsAUsKeyboardMakesThem) {
    KeyLog log;
    sheet->installEventFilter(&log);
    using E = KeyLog::Entry;
    constexpr auto press = QEvent::KeyPress;
    constexpr auto release = QEvent::KeyRelease;
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    struct Case {
        const char* line;
        std::vector<E> events;
    };
    // Text is empty whenever Ctrl or Alt is held, keypad keys carry the keypad modifier, and a
    // modifier key's own release no longer includes its flag.
    const Case cases[] = {
        {"key q", {{press, Qt::Key_Q, none, "q"}, {release, Qt::Key_Q, none, "q"}}},
        {"key Shift+Q", {{press, Qt::Key_Q, Qt::ShiftModifier, "Q"}, {release, Qt::Key_Q, Qt::ShiftModifier, "Q"}}},
        {"key Shift+1",
         {{press, Qt::Key_Exclam, Qt::ShiftModifier, "!"}, {release, Qt::Key_Exclam, Qt::ShiftModifier, "!"}}},
        {"key Backquote", {{press, Qt::Key_QuoteLeft, none, "`"}, {release, Qt::Key_QuoteLeft, none, "`"}}},
        {"key Shift+/",
         {{press, Qt::Key_Question, Qt::ShiftModifier, "?"}, {release, Qt::Key_Question, Qt::ShiftModifier, "?"}}},
        {"key Ctrl+5", {{press, Qt::Key_5, Qt::ControlModifier, ""}, {release, Qt::Key_5, Qt::ControlModifier, ""}}},
        {"key Alt+Backquote",
         {{press, Qt::Key_QuoteLeft, Qt::AltModifier, ""}, {release, Qt::Key_QuoteLeft, Qt::AltModifier, ""}}},
        {"key F12", {{press, Qt::Key_F12, none, ""}, {release, Qt::Key_F12, none, ""}}},
        {"key Apps", {{press, Qt::Key_Menu, none, ""}, {release, Qt::Key_Menu, none, ""}}},
        {"key Num7", {{press, Qt::Key_7, Qt::KeypadModifier, "7"}, {release, Qt::Key_7, Qt::KeypadModifier, "7"}}},
        {"key NumDivide",
         {{press, Qt::Key_Slash, Qt::KeypadModifier, "/"}, {release, Qt::Key_Slash, Qt::KeypadModifier, "/"}}},
        {"key NumEnter",
         {{press, Qt::Key_Enter, Qt::KeypadModifier, "\r"}, {release, Qt::Key_Enter, Qt::KeypadModifier, "\r"}}},
        // A modifier key is down in its own press and up in its release.
        {"key Alt", {{press, Qt::Key_Alt, Qt::AltModifier, ""}, {release, Qt::Key_Alt, none, ""}}},
        {"key Ctrl+Shift",
         {{press, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier, ""},
          {release, Qt::Key_Shift, Qt::ControlModifier, ""}}},
        // Pressed modifiers stay held for the keys after them.
        {"press Ctrl\nkey Shift+A\nrelease Ctrl\nkey a",
         {{press, Qt::Key_Control, Qt::ControlModifier, ""},
          {press, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, ""},
          {release, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, ""},
          {release, Qt::Key_Control, none, ""},
          {press, Qt::Key_A, none, "a"},
          {release, Qt::Key_A, none, "a"}}},
        {"ime \u4F60\u597D", {{QEvent::InputMethod, 0, none, "\u4F60\u597D", ""}}},
        {"preedit ni hao\npreedit",
         {{QEvent::InputMethod, 0, none, "", "ni hao"}, {QEvent::InputMethod, 0, none, "", ""}}},
    };
    // Cases run in order on one sheet; each clears the log so only its own events are compared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        log.entries.clear();
        ASSERT_TRUE(run(c.line).ok);
        EXPECT_EQ(log.entries, c.events);
    }
    // A typed character without a key reaches the sheet as one.
    log.entries.clear();
    // Swapping in an empty model and handing it to the sheet again lets the char results be read
    // from the first element of an empty line.
    EqModel empty(test::builtInStyle());
    eq.swap(empty);
    sheet->SetEquation(&eq);
    // char commands reach the sheet without key events, so the log stays empty; 966 is inserted,
    // and 9 adds nothing after it.
    ASSERT_TRUE(run("char 966\nchar 9").ok);
    EXPECT_TRUE(log.entries.empty());
    ASSERT_NE(eq.lines.at(0)->next, nullptr);
    EXPECT_EQ(eq.lines.at(0)->next->ch, 966);
    EXPECT_EQ(eq.lines.at(0)->next->next, nullptr);
}

TEST_F(SheetScriptTest, MalformedKeyInputAndJobLinesAreErrors) {
    for (const char* line :
         {"key", "key Ctrl+", "key Hyper+A", "key A B", "key Num", "key F25", "key \u00E9", "press", "release Nothing",
          "char", "char 70000", "char -1", "char x", "ime", "job", "job x", "lang", "lang 1 2"}) {
        SCOPED_TRACE(line);
        const SheetScriptResult r = run(line);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.line, 1);
    }
}

}  // namespace
}  // namespace toliva
