// Symbol keys carried out by the sheet: every kind, the fresh equation a
// symbol is copied from, the big operators with a chosen outline, custom
// spaces, user symbols, the chemical-marks page and library-item references.
// Dialogs are answered by script, settings pages through runSettingsDialog.
#include "editing/ChemMarks.h"
#include "editing/ElementWork.h"
#include "editing/ItemReferences.h"
#include "editing/SpaceAmount.h"
#include "model/draw/GlyphOutline.h"
#include "model/draw/SymbolLibrary.h"
#include "model/tree/EqBuilder.h"
#include "model/tree/EqModel.h"
#include "platform/LangTable.h"
#include "platform/MessageSink.h"
#include "platform/ShellService.h"
#include "platform/Utilities.h"
#include "sheet/CKwEESheet.h"
#include "sheet/SheetBackend.h"
#include "sheet/SheetScript.h"
#include "tests/common/ModelFixtures.h"
#include "tests/model/EqLayoutTestSupport.h"
#include "tests/sheet/SheetTestSupport.h"
#include "uikit/CDlgGU.h"
#include "uikit/CKwEMF.h"

#include <gtest/gtest.h>

#include <QPushButton>

#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <set>

namespace toliva {
namespace {

// What the sheet asks of the program around it, recorded.
class RecordingHost : public SheetHost {
public:
    // Each call only adds one to panelOpened, so a test can check that the panel key opened the
    // panel exactly once and changed nothing in the equation.
    void OpenUserSymbolPanel() override { ++panelOpened; }
    // Looks the index up in items and gives nullptr for any index that was not put there; the
    // reference expansion leaves such references as they are.
    const EqModel* LibraryItemEquation(int index) const override {
        const auto it = items.find(index);
        return it == items.end() ? nullptr : it->second;
    }

    int panelOpened = 0;
    // Item equations by index, not owned here: each test keeps the EqModel objects alive for as
    // long as the sheet may read them.
    std::map<int, const EqModel*> items;
};

// Fixture that runs a sheet over the single equation eq. Builder b fills eq, dialogs answer edit
// dialogs from queued answers, pageAnswers answers settings pages, and messages collects whatever
// would be shown to the user.
class SymbolKeyTest : public ::testing::Test {
protected:
    // b keeps a pointer to eq, so eq has to be built first; declaring eq before b ensures that.
    SymbolKeyTest() : eq(test::builtInStyle()), b(&eq) {}

    // Table-driven tests call SetUp again for each case. Reassigning the unique_ptr destroys the
    // previous sheet, so no undo history or state carries over between cases.
    void SetUp() override {
        sheet =
            std::make_unique<CKwEESheet>(app, test::programContext(), &host, std::make_unique<HeadlessSheetBackend>());
        sheet->setEditDialogs(&dialogs);
        // Settings pages never appear on screen. Each run adds to pageRuns and pops the next
        // queued answer; when the queue is empty the page counts as cancelled.
        sheet->runSettingsDialog = [this](CDlgGU& dlg) {
            ++pageRuns;
            if (pageAnswers.empty()) return int(IDCANCEL);
            auto answer = pageAnswers.front();
            pageAnswers.pop_front();
            return answer(dlg);
        };
    }

    // Shows the sheet on eq (an equation without lines gets an empty one)
    // with the caret at the end of the last line.
    void show() {
        // The sheet needs a line to place the caret on, so an empty equation gets one first.
        if (eq.lines.empty()) b.line();
        ShowSheetOffscreen(*sheet, QSize(400, 300), &eq);
        // Puts the caret on the last element of the last line's chain, so every key inserts after
        // any text already there.
        SetEquationCaret(&eq, FindChainEnd(eq.lines.back()));
    }
    std::string text() const { return test::equationText(eq); }
    EqElement* first() const { return eq.lines.front()->next; }
    // Counts the steps in the sheet's undo history; a key that inserts nothing must leave this at
    // 0.
    int undoSteps() { return sheet->undoHistory().undoCount(); }

    AppContext app;
    EqModel eq;
    EqBuilder b;
    RecordingHost host;
    ScriptedEditDialogs dialogs;
    RecordingMessageSink messages;
    // Initialised after messages because it is declared after it. While the fixture lives, it
    // routes shown messages into messages.
    ScopedMessageSink sinkGuard{&messages};
    // Declared after host and dialogs, so it is destroyed before the objects whose addresses it
    // was given.
    std::unique_ptr<CKwEESheet> sheet;
    // Answers for settings pages, consumed front first, one per page run.
    std::deque<std::function<int(CDlgGU&)>> pageAnswers;
    int pageRuns = 0;
};

// ---- every kind

struct KindCase {
    const char* name;
    SymbolKey key;
    int typing;            // the typing type before the key
    std::string expected;  // line 0 afterwards
    // A case with -1 expects nothing inserted, so the element checks are skipped.
    int32_t firstType;     // type of the first element (-1: none expected)
    // 0 means the element's character is not checked.
    uint16_t firstCh;
    int undoSteps;
};

// Each case starts from a new sheet and a cleared equation, so the text and undo count reflect
// that one key only.
TEST_F(SymbolKeyTest, EachKindInsertsItsElementOrNothing) {
    // Every case that expects empty text also expects 0 undo steps: chain head, control code
    // without a character, glyph 0 or beyond the library, missing user symbol, more symbols and
    // unknown kind. Bold typing turns glyph key 0x10005 into type 8 with character 5.
    const KindCase cases[] = {
        {"structure", {3, 128, 0}, 2, "[128:|]", 128, 0, 1},
        {"space", {3, 101, 0}, 2, "[101]", 101, 0, 1},
        {"operator", {3, 1042, 0}, 2, "[1042]", 1042, 0, 1},
        {"chain head is no element", {3, 0, 0}, 2, "", -1, 0, 0},
        {"character in the typing type", {4, 'x', 0}, 3, "x", 3, 'x', 1},
        {"control code takes the carried character", {4, 16, 960}, 2, "[2]", 2, 960, 1},
        {"control code without a character", {4, 16, 0}, 2, "", -1, 0, 0},
        {"symbol in the typing type", {6, 0x3B1, 0}, 2, "[2]", 2, 0x3B1, 1},
        {"degree sign upright", {6, 176, 0}, 2, "[1]", 1, 176, 1},
        {"per mille upright", {6, 8240, 0}, 4, "[1]", 1, 8240, 1},
        {"glyph symbol", {13, 5, 0}, 2, "[6]", 6, 5, 1},
        {"glyph symbol in bold typing", {13, 0x10005, 0}, 4, "[8]", 8, 5, 1},
        {"glyph number 0", {13, 0, 0}, 2, "", -1, 0, 0},
        {"glyph number beyond the library", {13, 0xFFFF, 0}, 2, "", -1, 0, 0},
        {"user symbol missing", {14, 9, 0}, 2, "", -1, 0, 0},
        {"more symbols", {10000, 10000, 0}, 2, "", -1, 0, 0},
        {"unknown kind", {7, 128, 0}, 2, "", -1, 0, 0},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        ClearEquation(&eq);
        show();
        // Set after show() so this typing type applies to this key alone.
        sheet->typingType = c.typing;
        sheet->ExecuteSymbolKey(c.key);
        EXPECT_EQ(text(), c.expected);
        if (c.firstType >= 0) {
            ASSERT_NE(first(), nullptr);
            EXPECT_EQ(first()->type, c.firstType);
            if (c.firstCh) {
                EXPECT_EQ(first()->ch, c.firstCh);
            }
        }
        EXPECT_EQ(undoSteps(), c.undoSteps);
        // No case may show a message, including the ones that insert nothing.
        EXPECT_TRUE(messages.shown.empty());
    }
}

TEST_F(SymbolKeyTest, UprightSymbolsCarryTheSelectedStyleMarkAndOthersDoNot) {
    show();
    sheet->typingType = 2;
    sheet->ExecuteSymbolKey({6, 176, 0});
    sheet->ExecuteSymbolKey({6, 0x3B1, 0});
    // The degree sign takes type 1 whatever the typing type is, while alpha takes typing type 2.
    ASSERT_EQ(text(), "[1][2]");
    EXPECT_TRUE(HasWorkMark(first(), kSelectedStyleMark));
    EXPECT_FALSE(HasWorkMark(first()->next, kSelectedStyleMark));
    // After two keys the caret rests on the second inserted element.
    EXPECT_EQ(sheet->equation()->caret, first()->next);
}

TEST_F(SymbolKeyTest, UserSymbolPanelKeyOpensThePanelAndInsertsNothing) {
    show();
    // Kind 6 with value 1 is the panel key, not a symbol.
    sheet->ExecuteSymbolKey({6, 1, 0});
    EXPECT_EQ(host.panelOpened, 1);
    EXPECT_EQ(text(), "");
    EXPECT_EQ(undoSteps(), 0);
}

TEST_F(SymbolKeyTest, CommandKindsGoToTheDispatcherOnly) {
    // Select all (149) by either command kind: the key inserts nothing.
    for (int32_t kind : {1, 0xFFFFF}) {
        SCOPED_TRACE(kind);
        SetUp();
        ClearEquation(&eq);
        b.text(b.line(), u"ab", EqTypeCharItalic);
        show();
        sheet->ExecuteSymbolKey({kind, 149, 0});
        EXPECT_EQ(text(), "ab");
        // Select all covers both characters of "ab"; selecting is not recorded as an undo step.
        EXPECT_EQ(sheet->selection().items.size(), 2u);
        EXPECT_EQ(undoSteps(), 0);
    }
}

TEST_F(SymbolKeyTest, AccentKindMarksTheCharacterAtTheCaret) {
    b.text(b.line(), u"a", EqTypeCharItalic);
    show();
    // The accent applies to the character at the caret, so the caret is moved onto 'a'.
    SetEquationCaret(&eq, first());
    sheet->ExecuteSymbolKey({2, 0x105, 0});
    EXPECT_EQ(text(), "a");
    // Key value 0x105 leaves the single payload byte 0x05 on the character and inserts no element.
    EXPECT_EQ(first()->payload, std::vector<uint8_t>{0x05});
    EXPECT_EQ(undoSteps(), 1);
}

TEST_F(SymbolKeyTest, AnInsertedStructureIsOneUndoStep) {
    b.text(b.line(), u"ab", EqTypeCharItalic);
    show();
    sheet->ExecuteSymbolKey({3, 128, 0});
    sheet->ExecuteSymbolKey({6, 176, 0});
    // The degree sign goes into the structure's open slot, shown by "|". Each key is its own undo
    // step, so two Undo calls remove them in reverse order.
    EXPECT_EQ(text(), "ab[128:[1]|]");
    sheet->Undo();
    EXPECT_EQ(text(), "ab[128:|]");
    sheet->Undo();
    EXPECT_EQ(text(), "ab");
}

// ---- kinds built by the template and matrix code

TEST_F(SymbolKeyTest, MatrixTemplateKeyAsksTheMatrixDialogAndCancelLeavesNoStep) {
    show();
    sheet->ExecuteSymbolKey({5, 118, 0});
    // No matrix answer is queued, so the dialog that was asked counts as cancelled.
    ASSERT_FALSE(dialogs.asked.empty());
    EXPECT_EQ(dialogs.asked.front(), "matrix");
    EXPECT_EQ(text(), "");
    EXPECT_EQ(undoSteps(), 0);
}

TEST_F(SymbolKeyTest, TemplateKeyBuildsItsTemplate) {
    show();
    // Template key 64 builds a 1536 element whose content is an empty 128 structure.
    sheet->ExecuteSymbolKey({15, 64, 0});
    EXPECT_EQ(text(), "[1536:[128:|]]");
}

// ---- the fresh equation of a copied symbol

TEST_F(SymbolKeyTest, FreshEquationHoldsTheSymbolAloneAndTheSheetKeepsItsOwn) {
    b.text(b.line(), u"ab", EqTypeCharItalic);
    show();
    SetEquationCaret(&eq, first());
    const EqElement* caretBefore = eq.caret;
    sheet->typingType = 2;
    std::vector<std::string> copied;
    std::vector<int> copiedTypes;
    // Receives the equation built for the copy. It must be a separate equation, never the one the
    // sheet shows.
    sheet->copyFreshEquation = [&](EqModel* built) {
        ASSERT_NE(built, &eq);
        copied.push_back(test::equationText(*built));
        copiedTypes.push_back(built->lines.front()->next ? built->lines.front()->next->type : -1);
    };
    // The true argument sends the result to copyFreshEquation instead of inserting it in the
    // sheet.
    sheet->ExecuteSymbolKey({6, 0x3B1, 0}, true);
    sheet->ExecuteSymbolKey({3, 128, 0}, true);

    ASSERT_EQ(copied.size(), 2u);
    EXPECT_EQ(copied[0], "[2]");
    EXPECT_EQ(copied[1], "[128:|]");
    EXPECT_EQ(text(), "ab");
    // The sheet's own equation is untouched: same text, same caret, no undo step.
    EXPECT_EQ(eq.caret, caretBefore);
    EXPECT_EQ(sheet->equation(), &eq);
    EXPECT_EQ(undoSteps(), 0);
    // Recording is switched back on once the fresh equation has been handed over.
    EXPECT_TRUE(sheet->undoHistory().recording);
    for (EqElement* e = eq.lines.front(); e; e = e->next) EXPECT_EQ(e->owner, &eq);
}

TEST_F(SymbolKeyTest, FreshEquationHandsNothingOnWhenTheInsertionWasCancelled) {
    show();
    int copies = 0;
    sheet->copyFreshEquation = [&](EqModel*) { ++copies; };
    sheet->ExecuteSymbolKey({3, 860, 0}, true);  // the symbol selection answers Cancel
    EXPECT_EQ(copies, 0);
    EXPECT_EQ(text(), "");
    // Recording is back on even on the cancel path.
    EXPECT_TRUE(sheet->undoHistory().recording);
}

// ---- big operators with their own outline

TEST_F(SymbolKeyTest, OwnOutlineOperatorCancelInsertsNothingAndOkAttachesTheChosenGlyph) {
    b.text(b.line(), u"a", EqTypeCharItalic);
    show();
    // No answer is queued, so the outline dialog is cancelled; symbolTypes records that it was
    // asked for type 861.
    sheet->ExecuteSymbolKey({3, 861, 0});
    EXPECT_EQ(dialogs.symbolTypes, std::vector<int>{861});
    EXPECT_EQ(text(), "a");
    EXPECT_EQ(undoSteps(), 0);

    // Glyph 3 from the program's library stands in as the outline the user picked.
    const GlyphOutline* sample = test::programContext().symbols->glyph(3);
    ASSERT_NE(sample, nullptr);
    dialogs.symbolGlyph = sample;
    dialogs.symbolAnswers = {true};
    sheet->ExecuteSymbolKey({3, 861, 0});
    ASSERT_NE(first()->next, nullptr);
    const EqElement* op = first()->next;
    EXPECT_EQ(op->type, 861);
    ASSERT_TRUE(op->glyph);
    // The element holds its own copy, equal in shape but not the library's object.
    EXPECT_NE(op->glyph.get(), sample);
    EXPECT_TRUE(GlyphsEqual(*op->glyph, *sample));
    EXPECT_EQ(undoSteps(), 1);

    // OK without an outline keeps the library's (no empty outline attached).
    dialogs.symbolGlyph = nullptr;
    dialogs.symbolAnswers = {true};
    sheet->ExecuteSymbolKey({3, 862, 0});
    // The caret may be inside the operator's argument, so the operator is found by walking up
    // parents until type 862.
    const EqElement* plain = eq.caret;
    while (plain && plain->type != 862) plain = plain->parent;
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->glyph);
}

// ---- user symbols

TEST_F(SymbolKeyTest, UserSymbolTakesACopyOfItsGlyphAndTheKeysCharacter) {
    const GlyphOutline* sample = test::programContext().symbols->glyph(7);
    ASSERT_NE(sample, nullptr);
    GlyphOutline own;
    CopyGlyph(own, *sample);
    // Key value 1 reaches the nullptr slot and value 2 reaches own, as the two results below show.
    const std::vector<GlyphOutline*> symbols = {nullptr, &own};
    // The vector is local, so it lives only until this test returns.
    sheet->userSymbols = &symbols;
    show();

    sheet->ExecuteSymbolKey({14, 1, 'u'});  // an empty place
    EXPECT_EQ(text(), "");
    EXPECT_EQ(undoSteps(), 0);

    sheet->ExecuteSymbolKey({14, 2, 'u'});
    ASSERT_NE(first(), nullptr);
    EXPECT_EQ(first()->type, EqTypeUserSymbol);
    EXPECT_EQ(first()->ch, 'u');
    ASSERT_TRUE(first()->glyph);
    // The element gets its own copy of the glyph, not a pointer to own.
    EXPECT_NE(first()->glyph.get(), &own);
    EXPECT_TRUE(GlyphsEqual(*first()->glyph, own));
    EXPECT_EQ(undoSteps(), 1);
    // Undo removes the user symbol in one step.
    sheet->Undo();
    EXPECT_EQ(text(), "");
}

TEST_F(SymbolKeyTest, UserSymbolReplacesTheSelection) {
    b.text(b.line(), u"abc", EqTypeCharItalic);
    show();
    sheet->SelectRange(first(), first()->next->next);  // "bc"
    ASSERT_TRUE(sheet->selection().exists());
    sheet->ExecuteSymbolKey({13, 5, 0});
    // The glyph symbol takes the place of the selection and 'a' stays.
    EXPECT_EQ(text(), "a[6]");
}

// ---- automatic calculation after "="

TEST_F(SymbolKeyTest, EqualsAsksForTheCalculationOnlyWithTheOptionOnAndTheSwitchOff) {
    struct Case {
        const char* name;
        SymbolKey key;
        bool option;
        int calcSwitch;
        int evaluations;
    };
    const Case cases[] = {
        {"operator key", {3, 1049, 0}, true, 0, 1},   {"typed equals sign", {4, '=', 0}, true, 0, 1},
        {"option off", {3, 1049, 0}, false, 0, 0},    {"switch on", {3, 1049, 0}, true, 1, 0},
        {"other operator", {3, 1042, 0}, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        ClearEquation(&eq);
        show();
        // Types '2' first so the equals sign has something to calculate.
        sheet->ExecuteSymbolKey({4, '2', 0});
        // Sets or clears only the OptAutoCalc bit, leaving the other options as they were.
        app.options = c.option ? (app.options | OptAutoCalc) : (app.options & ~uint32_t(OptAutoCalc));
        app.calcSwitch = c.calcSwitch;
        sheet->ExecuteSymbolKey(c.key);
        int results = 0;
        for (EqElement* e = eq.lines.front(); e; e = e->next) results += e->type == EqTypeCalcResult;
        EXPECT_EQ(results, c.evaluations);
        EXPECT_TRUE(messages.shown.empty());
    }
}

// ---- custom spaces

TEST_F(SymbolKeyTest, CustomSpaceAsksItsAmountAndStoresAmountAndUnit) {
    show();
    // The answer typed into the amount dialog.
    dialogs.stringAnswers.push_back({true, QStringLiteral("2 mu")});
    sheet->ExecuteSymbolKey({3, 104, 0});
    ASSERT_EQ(dialogs.stringRequests.size(), 1u);
    const StringRequest& asked = dialogs.stringRequests[0];
    // The dialog opens prefilled with 0.5.
    EXPECT_EQ(asked.text, "0.5");
    EXPECT_EQ(asked.title, LangText(QStringLiteral("LANG_06.xml"), QStringLiteral("gHXS"), 1));
    EXPECT_EQ(asked.prompt, LangText(QStringLiteral("LANG_06.xml"), QStringLiteral("gHXS"), 2));
    EXPECT_FALSE(asked.title.isEmpty());
    EXPECT_FALSE(asked.prompt.isEmpty());
    ASSERT_EQ(text(), "[104]");
    // The low four bits of ch hold the unit: "mu" parses to unit 1, as the table of typed amounts
    // shows.
    EXPECT_EQ(first()->ch & 0x0F, 1);
    EXPECT_FLOAT_EQ(GetSpaceAmount(first()), 2.0f);
    EXPECT_EQ(undoSteps(), 1);
}

TEST_F(SymbolKeyTest, CustomSpaceCancelInsertsNothingAndAWrongAmountIsAskedAgain) {
    show();
    // With no answer queued, the dialog is cancelled.
    sheet->ExecuteSymbolKey({3, 104, 0});  // Cancel
    EXPECT_EQ(text(), "");
    EXPECT_EQ(undoSteps(), 0);

    dialogs.stringRequests.clear();
    // "wide" fails to parse, which shows a message and asks again. "1.5" names no unit, so the
    // unit bits stay 0.
    dialogs.stringAnswers.push_back({true, QStringLiteral("wide")});
    dialogs.stringAnswers.push_back({true, QStringLiteral("1.5")});
    sheet->ExecuteSymbolKey({3, 104, 0});
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, LangText(QStringLiteral("LANG_06.xml"), QStringLiteral("gHXS"), 3));
    ASSERT_EQ(dialogs.stringRequests.size(), 2u);
    EXPECT_EQ(dialogs.stringRequests[1].text, "wide");  // the typed text is kept
    ASSERT_EQ(text(), "[104]");
    EXPECT_EQ(first()->ch & 0x0F, 0);
    EXPECT_FLOAT_EQ(GetSpaceAmount(first()), 1.5f);
}

TEST_F(SymbolKeyTest, CustomSpaceWidthChangesOnlyACustomSpaceAtTheCaret) {
    show();
    // "1cm" gives unit 8.
    dialogs.stringAnswers.push_back({true, QStringLiteral("1cm")});
    sheet->ExecuteSymbolKey({3, 104, 0});
    ASSERT_EQ(first()->type, EqTypeSpaceCustom);
    sheet->SetCustomSpaceWidth(3.25f);
    EXPECT_FLOAT_EQ(GetSpaceAmount(first()), 3.25f);
    EXPECT_EQ(first()->ch & 0x0F, 8);  // the unit stays
    // A NaN width is ignored and the previous amount stays.
    sheet->SetCustomSpaceWidth(std::nanf(""));
    EXPECT_FLOAT_EQ(GetSpaceAmount(first()), 3.25f);
    // A width above the limit is clamped to kMaxSpaceAmount.
    sheet->SetCustomSpaceWidth(1e9f);
    EXPECT_FLOAT_EQ(GetSpaceAmount(first()), kMaxSpaceAmount);

    sheet->ExecuteSymbolKey({4, 'x', 0});
    // The caret now rests on 'x', which is not a custom space, so the space keeps its width and
    // 'x' gets no payload.
    sheet->SetCustomSpaceWidth(7.0f);
    EXPECT_FLOAT_EQ(GetSpaceAmount(first()), kMaxSpaceAmount);
    EXPECT_TRUE(first()->next->payload.empty());
}

TEST(SpaceAmountTest, TypedAmountsAndUnits) {
    struct Case {
        const char* text;
        bool ok;
        float amount;
        int unit;  // 77: left as it was
    };
    // "1e3" is rejected, so exponent notation is not accepted, and text after the unit fails too.
    const Case cases[] = {
        {"0.5", true, 0.5f, 77},  {" 2 mu ", true, 2, 1}, {"-1.25pt", true, -1.25f, 4}, {"+3EX", true, 3, 2},
        {".5in", true, 0.5f, 6},  {"50%", true, 50, 9},   {"12 px", true, 12, 5},       {"1 pc", true, 1, 3},
        {"7mm", true, 7, 7},      {"1em", true, 1, 0},    {"1000cm", true, 1000, 8},    {"1000.5", false, 0, 77},
        {"", false, 0, 77},       {"em", false, 0, 77},   {"2 furlongs", false, 0, 77}, {"1.2.3", false, 0, 77},
        {"2 mu x", false, 0, 77}, {"-", false, 0, 77},    {"1e3", false, 0, 77},
    };
    // On failure the amount stays at -99. The unit stays 77 both on failure and when the text
    // names no unit, as "0.5" shows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        float amount = -99;
        int unit = 77;
        EXPECT_EQ(ParseSpaceAmount(QString::fromUtf8(c.text), &amount, &unit), c.ok);
        if (c.ok) {
            EXPECT_FLOAT_EQ(amount, c.amount);
        } else {
            EXPECT_EQ(amount, -99);
        }
        EXPECT_EQ(unit, c.unit);
    }
    // Unit 0 is formatted with no suffix.
    EXPECT_EQ(FormatSpaceAmount(0.5f, 0), "0.5");
    EXPECT_EQ(FormatSpaceAmount(2, 1), "2mu");
    EXPECT_EQ(FormatSpaceAmount(50, 9), "50%");
    // What is shown reads back the same.
    for (int unit = 0; unit <= 9; ++unit) {
        float amount = 0;
        int read = -1;
        ASSERT_TRUE(ParseSpaceAmount(FormatSpaceAmount(1.75f, unit), &amount, &read));
        EXPECT_FLOAT_EQ(amount, 1.75f);
        // Because unit 0 is written without a suffix, reading it back names no unit and read keeps
        // -1; every other unit reads back as itself.
        EXPECT_EQ(read, unit == 0 ? -1 : unit);
    }
}

// ---- chemical marks

TEST(ChemMarksTest, PayloadAndChoicesAgreeWithWhatIsDrawn) {
    struct Case {
        const char* name;
        std::vector<uint8_t> payload;
        ChemMarkChoices choices;
        // The fifth byte is the shift; four bytes hold the marks of the four places.
        std::vector<uint8_t> written;
    };
    ChemMarkChoices none;
    ChemMarkChoices threeDotsLeft;
    threeDotsLeft.marks[0] = {ChemMarkDot, ChemMarkDot, ChemMarkDot};
    ChemMarkChoices mixed;
    mixed.marks[1] = {ChemMarkDot, ChemMarkCross, ChemMarkNone};
    mixed.marks[3] = {ChemMarkCross, ChemMarkNone, ChemMarkNone};
    mixed.shift = ChemShiftUp;
    ChemMarkChoices oneCross;
    oneCross.marks[2] = {ChemMarkCross, ChemMarkNone, ChemMarkNone};
    // Reading then writing normalises the payload: a short payload is padded to five bytes, an
    // unknown shift reads as none, and field value 3 reads as a cross and is written in the plain
    // cross form.
    const Case cases[] = {
        {"empty payload", {}, none, {0, 0, 0, 0, 0}},
        {"three dots", {0x15, 0, 0, 0, 0}, threeDotsLeft, {0x15, 0, 0, 0, 0}},
        {"short payload", {0x15}, threeDotsLeft, {0x15, 0, 0, 0, 0}},
        {"mixed and shifted", {0, 0x09, 0, 0x02, 2}, mixed, {0, 0x09, 0, 0x02, 2}},
        {"field value 3 is a cross", {0, 0x0D, 0, 0x03, 2}, mixed, {0, 0x09, 0, 0x02, 2}},
        // One mark in the second field is drawn from the first field: a cross.
        {"gap before the mark", {0, 0, 0x04, 0, 0}, oneCross, {0, 0, 0x02, 0, 0}},
        {"unknown shift", {0, 0, 0, 0, 7}, none, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each payload must give the choices shown and write back as written.
        EXPECT_EQ(ChemMarkChoicesOf(c.payload), c.choices);
        EXPECT_EQ(ChemMarkPayload(c.choices), c.written);
    }
    // Chosen places with gaps are packed from the first field.
    ChemMarkChoices gaps;
    gaps.marks[0] = {ChemMarkNone, ChemMarkCross, ChemMarkDot};
    gaps.marks[1] = {ChemMarkNone, 9, ChemMarkDot};  // out of range: none
    // The cross in the second position of place 0 moves to the first field, and place 1's
    // out-of-range mark is dropped, leaving its dot.
    EXPECT_EQ(ChemMarkPayload(gaps), (std::vector<uint8_t>{0x06, 0x01, 0, 0, 0}));
}

TEST_F(SymbolKeyTest, ChemicalMarksPageIsAnsweredAppliedLiveAndTakenBackOnCancel) {
    show();
    std::vector<std::vector<uint8_t>> seenWhileOpen;
    CDlgGU* seenDialog = nullptr;
    // Builds a page answer that checks the page setup, picks four marks, clicks Apply, records the
    // payload while the page is still open, then returns result.
    auto chooseAndApply = [&](int result) {
        return [&, result](CDlgGU& dlg) {
            seenDialog = &dlg;
            EXPECT_EQ(dlg.pageFolder, "efe");
            EXPECT_EQ(dlg.title, LangText(QStringLiteral("DlgGU.xml"), QStringLiteral("gTT_1"), 5));
            EXPECT_FALSE(dlg.title.isEmpty());
            EXPECT_FLOAT_EQ(dlg.widthFactor, 0.7f);
            EXPECT_FLOAT_EQ(dlg.heightFactor, 1.2f);
            EXPECT_TRUE(dlg.showButton3);
            EXPECT_FALSE(dlg.Grid()->pageFiles.isEmpty());
            // A newly inserted form starts with every choice at 0.
            for (int item = 0; item <= kChemPageShiftItem; ++item)
                EXPECT_EQ(dlg.propertyList.GetItemChoice(0, item), 0) << item;
            dlg.GetOrAddItem(0, ChemPageMarkItem(0, 0))->choice = ChemMarkDot;
            dlg.GetOrAddItem(0, ChemPageMarkItem(0, 1))->choice = ChemMarkCross;
            dlg.GetOrAddItem(0, ChemPageMarkItem(1, 2))->choice = ChemMarkDot;
            dlg.GetOrAddItem(0, kChemPageShiftItem)->choice = ChemShiftUp;
            // Apply: the dialog's button message reaches the sheet.
            dlg.Button(CDlgGU::kButtonApply)->click();
            seenWhileOpen.push_back(first()->payload);
            return result;
        };
    };
    // The payload the four choices above give.
    const std::vector<uint8_t> chosen = {0x09, 0x01, 0, 0, 2};

    pageAnswers.push_back(chooseAndApply(IDCANCEL));
    // Key 608 inserts the chemical form and opens its marks page.
    sheet->ExecuteSymbolKey({3, 608, 0});
    ASSERT_EQ(pageRuns, 1);
    ASSERT_EQ(text(), "[608:]");
    ASSERT_EQ(seenWhileOpen.size(), 1u);
    EXPECT_EQ(seenWhileOpen[0], chosen);
    EXPECT_TRUE(first()->payload.empty());  // Cancel took the applied marks back
    EXPECT_EQ(undoSteps(), 1);              // the inserted form is one step

    // A character typed into the form's content opens its marks again; OK keeps them.
    pageAnswers.push_back(chooseAndApply(IDOK));
    // Typing into the form's content reruns the page, and this time IDOK keeps the marks.
    sheet->ExecuteSymbolKey({3, 1042, 0});
    ASSERT_EQ(pageRuns, 2);
    EXPECT_EQ(first()->payload, chosen);

    // The page shows what the element holds, and its content.
    sheet->ExecuteSymbolKey({4, 'N', 0});
    // Mark (1,2) was chosen but now reads at (1,0) and not at (1,2): marks are packed from the
    // first field, as in the payload table.
    pageAnswers.push_back([&](CDlgGU& dlg) {
        EXPECT_EQ(dlg.propertyList.GetItemChoice(0, ChemPageMarkItem(0, 0)), ChemMarkDot);
        EXPECT_EQ(dlg.propertyList.GetItemChoice(0, ChemPageMarkItem(0, 1)), ChemMarkCross);
        EXPECT_EQ(dlg.propertyList.GetItemChoice(0, ChemPageMarkItem(1, 0)), ChemMarkDot);
        EXPECT_EQ(dlg.propertyList.GetItemChoice(0, ChemPageMarkItem(1, 2)), ChemMarkNone);
        EXPECT_EQ(dlg.propertyList.GetItemChoice(0, kChemPageShiftItem), ChemShiftUp);
        EXPECT_EQ(dlg.propertyList.Item(0, kChemPageContentItem)->text, "N");
        return int(IDOK);
    });
    sheet->EditChemMarks(first());
    EXPECT_EQ(pageRuns, 3);
    EXPECT_EQ(first()->payload, chosen);

    // Only a chemical form has marks to edit.
    sheet->EditChemMarks(first()->children[0]->next);
    EXPECT_EQ(pageRuns, 3);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SymbolKeyTest, ChemicalMarksPagesHoldAFieldForEveryItem) {
    for (const char* language : {"en", "cn"}) {
        SCOPED_TRACE(language);
        const QStringList files =
            CDlgGU::CollectPageFiles(GetModuleFolder() + QStringLiteral("GenDef/efe/") + QLatin1String(language));
        ASSERT_EQ(files.size(), 1);
        CKwEMF page;
        ASSERT_TRUE(page.LoadFile(files.front()));
        ASSERT_FALSE(page.fields.empty());
        // The content text comes first: it sets the page's text size.
        EXPECT_EQ(page.fields.front().item, kChemPageContentItem + 1);
        EXPECT_EQ(page.fields.front().type, 2);
        std::map<int, int> options;
        for (const PictureField& f : page.fields) {
            // Every field is of kind 3. All fields other than the content are type 19 and counted
            // per item.
            EXPECT_EQ(f.kind, 3);
            if (f.item != kChemPageContentItem + 1) {
                EXPECT_EQ(f.type, 19) << f.item;
                ++options[f.item];
            }
        }
        // Items 1 to kChemPageShiftItem + 1 each have three option fields.
        ASSERT_EQ(int(options.size()), kChemPageShiftItem + 1);
        for (const auto& [item, count] : options) {
            EXPECT_GE(item, 1);
            EXPECT_LE(item, kChemPageShiftItem + 1);
            EXPECT_EQ(count, 3) << item;
        }
    }
}

TEST_F(SymbolKeyTest, ButtonOfAnotherSettingsDialogOpensItsHelpDocument) {
    show();
    RecordingShellService shell;
    ScopedShellService shellGuard(&shell);
    // A failed open shows one message made of the language text followed by the document path.
    shell.forcedResult = ShellFileNotFound;
    CDlgGU other(sheet.get());
    // A dialog other than the sheet's own sends the button message: wparam 0 opens Help.pdf and 1
    // opens OCR_Help.pdf.
    SendWindowMessage(sheet.get(), WM_SETTINGS_DIALOG_BUTTON, intptr_t(&other), 0);
    ASSERT_EQ(shell.documents.size(), 1u);
    EXPECT_TRUE(shell.documents[0].endsWith(QStringLiteral("Help/en/Help.pdf"))) << shell.documents[0].toStdString();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              LangText(QStringLiteral("LANG_01.xml"), QStringLiteral("gMSG_2"), 1) + shell.documents[0]);

    shell.forcedResult = ShellOpened;
    SendWindowMessage(sheet.get(), WM_SETTINGS_DIALOG_BUTTON, intptr_t(&other), 1);
    ASSERT_EQ(shell.documents.size(), 2u);
    EXPECT_TRUE(shell.documents[1].endsWith(QStringLiteral("Help/en/OCR_Help.pdf")));
    // A successful open adds no message, and the equation stays empty.
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(text(), "");
}

// ---- library-item references

TEST_F(SymbolKeyTest, ItemReferencesAreReplacedByCopiesOfTheirFormulas) {
    EqModel oneLine(test::builtInStyle());
    EqBuilder ob(&oneLine);
    EqElement* itemLine = ob.line();
    ob.text(itemLine, u"xy", EqTypeCharItalic);
    EqElement* sub = ob.add(itemLine, 174, 1);
    ob.text(EqBuilder::arg(sub, 0), u"2", EqTypeCharUpright);
    EqModel twoLines(test::builtInStyle());
    EqBuilder tb(&twoLines);
    tb.text(tb.line(), u"a", EqTypeCharItalic);
    tb.text(tb.line(), u"b", EqTypeCharItalic);
    EqModel empty(test::builtInStyle());
    // An item with no lines at all.
    empty.lines.clear();
    host.items = {{2, &oneLine}, {3, &twoLines}, {4, &empty}};

    EqElement* line = b.line();
    b.text(line, u"p", EqTypeCharItalic);
    b.add(line, EqTypeLibraryRef, 0, 2);
    b.text(line, u"q", EqTypeCharItalic);
    EqElement* frac = b.add(line, 128, 2);
    b.add(EqBuilder::arg(frac, 0), EqTypeLibraryRef, 0, 3);
    b.add(EqBuilder::arg(frac, 1), EqTypeLibraryRef, 0, 7);  // unknown: stays
    // The empty item's reference disappears from the result, unlike the unknown index 7, which
    // stays.
    b.add(line, EqTypeLibraryRef, 0, 4);
    EqElement* second = b.line();
    EqElement* last = b.add(second, EqTypeLibraryRef, 0, 2);
    show();
    SetEquationCaret(&eq, last);

    sheet->ExpandItemReferences(&eq);
    // Traced: reference 2 becomes "xy[174:2]". Item 3's two lines become one 370 element "a|b".
    // Index 7 stays as [65], and index 4 leaves nothing.
    EXPECT_EQ(text(), "pxy[174:2]q[128:[370:a|b]|[65]]/xy[174:2]");
    // The caret on a replaced reference goes to the last copied element.
    EXPECT_EQ(eq.caret, FindChainEnd(eq.lines[1]));
    EXPECT_EQ(eq.caret->type, 174);
    // The copies belong to the equation and are its own.
    const EqElement* x = eq.lines[0]->next->next;
    EXPECT_EQ(x->owner, &eq);
    EXPECT_EQ(x->parent, nullptr);
    // The copied x is a new element, not the item's own.
    EXPECT_NE(x, itemLine->next);
    const EqElement* column = frac->children[0]->next;
    EXPECT_EQ(column->parent, frac);
    EXPECT_EQ(column->children[1]->next->parent, column);
    // Expanding references leaves the item equation as it was.
    EXPECT_EQ(test::equationText(oneLine), "xy[174:2]");

    // Without a formula the references stay.
    host.items.clear();
    EqModel scratch(test::builtInStyle());
    EqBuilder sb(&scratch);
    sb.add(sb.line(), EqTypeLibraryRef, 0, 2);
    // With items cleared, every lookup gives nullptr, so the reference stays as [65].
    sheet->ExpandItemReferences(&scratch);
    EXPECT_EQ(test::equationText(scratch), "[65]");
}

}  // namespace
}  // namespace toliva
