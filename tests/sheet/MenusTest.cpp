// The main menu and the context menu: the entries each state gives, the
// language list, the submenus of the element at the caret, what a choice
// carries out, and the element codes with their undo steps.
#include "editing/ChemMarks.h"
#include "editing/ClipboardFormats.h"
#include "editing/CommandCodes.h"
#include "editing/EditOps.h"
#include "editing/MenuModel.h"
#include "model/tree/CalcFormat.h"
#include "model/tree/EqBuilder.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqStream.h"
#include "platform/ClipboardService.h"
#include "platform/Folders.h"
#include "platform/LangTable.h"
#include "platform/MessageSink.h"
#include "platform/RegKey.h"
#include "platform/RegistryStore.h"
#include "sheet/CKwEESheet.h"
#include "sheet/SheetBackend.h"
#include "sheet/SheetScript.h"
#include "tests/common/ModelFixtures.h"
#include "tests/model/EqLayoutTestSupport.h"
#include "tests/sheet/SheetFixtures.h"
#include "tests/sheet/SheetTestSupport.h"
#include "uikit/CDlgGU.h"
#include "uikit/CKwMenu.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

namespace toliva {
namespace {

const QString kLanguageKey = QStringLiteral("Software\\Toliva\\Language");

// Flattens a menu tree into the one-line form the expected strings use. Plain entries print as
// their command code, a separator as "|", and a popup as "group.item[children]". A "*" follows a
// checked entry. The empty language popup of a default state prints as "gCS_1.6~[]".
std::string outline(const MenuEntries& entries) { return MenuOutline(entries).toStdString(); }

// The state cases ask for codes such as CMD_UNDO and CMD_SELECT_ALL, which sit inside popups, so
// FindMenuEntry has to reach into submenus for these checks to pass.
bool has(const MenuEntries& entries, int code) { return FindMenuEntry(entries, code) != nullptr; }

// Returns false both when the code is absent and when it is present but unchecked. That is why the
// "unchecked" lists below also call has() on the same code.
bool checked(const MenuEntries& entries, int code) {
    const MenuEntry* e = FindMenuEntry(entries, code);
    return e && e->isChecked();
}

// The fullest state: everything that adds an entry or a check mark.
MenuState fullState() {
    // Each field is set to a value that adds entries or check marks, so the expected outlines
    // built from it show every group at once.
    MenuState s;
    s.canUndo = s.canRedo = true;
    s.hasSelection = s.selectionSearchable = s.hasMarks = true;
    // Kind 2 is the one the state cases show offering both Paste and Paste Text. Kinds 1 and 6
    // offer Paste alone.
    s.clipboardKind = 2;
    s.lineAlignment = 1;
    s.typingType = EqTypeCharBoldItalic;
    s.viewMode = 1;
    s.libraryPanel = true;
    // The language entries take the code 8000 plus the language's number. With currentLanguage 2,
    // the language popup reads "8001 8002*".
    s.languages = {{1, QStringLiteral("English")}, {2, QStringLiteral("中文")}};
    s.currentLanguage = 2;
    return s;
}

void writeLanguageValue(const QString& name, const QString& value) {
    // ASSERT_TRUE in a void helper returns only from the helper. A failed open or write is
    // reported, but the calling test runs on.
    RegKey key;
    ASSERT_TRUE(OpenRegKey(kLanguageKey, key));
    ASSERT_TRUE(WriteRegString(key, name, value));
}

// ---- the two menus as data

TEST(MenuModelTest, MainMenuHoldsItsEntriesInOrder) {
    // Against the default state below, the full state adds the undo/redo, selection, clipboard,
    // mark and search entries. It also adds the gCS_2.23 and gCS_2.44 popups and the language
    // entries, and turns on the marks on 35, 226 and the bold entry. Separators around groups that
    // drop out do not pile up.
    EXPECT_EQ(outline(BuildMainMenu(fullState())),
              "gCS_1.1[19 20 21 176 | 178] "
              "gCS_1.2[11 12 | 149 | 156 157 153 154 | 155 | 151 152 | 32 33 144 145 34 37 | 255 256 | "
              "gSM_Edit.2[22 23* 24 25] | 6 | 4 gSM_Edit.1[3* 2*] gCS_2.23[216 217 218 219] gCS_2.44[220 221]] "
              "gCS_1.3[27 28 29 146 5 226*] 136 18 7 gCS_1.6[8001 8002*] | 35* "
              "gCS_1.8[179 180 183 181 182] 9001");
    // Nothing selected, no history, an empty clipboard, no languages listed.
    EXPECT_EQ(outline(BuildMainMenu(MenuState{})),
              "gCS_1.1[19 20 21 176 | 178] "
              "gCS_1.2[149 | 153 154 | 155 | 151 152 | 255 256 | gSM_Edit.2[22 23* 24 25] 4 gSM_Edit.1[3* 2]] "
              "gCS_1.3[27 28 29 146 5 226] 136 18 7 gCS_1.6~[] | 35 gCS_1.8[179 180 183 181 182] 9001");
}

TEST(MenuModelTest, ContextMenuHoldsItsEntriesInOrder) {
    // The context menu has no file popup, language list or view entries. Its groups are the
    // editing ones, in their own order. As in the main menu, a group that is absent takes its
    // separator with it: the default state prints no "|" before 4.
    EXPECT_EQ(outline(BuildContextMenu(fullState(), {})),
              "11 12 | 32 33 144 145 34 37 | 149 | 6 | 4 gSM_Edit.1[3* 2*] gCS_2.23[216 217 218 219] "
              "gCS_2.44[220 221] | 156 157 153 154 | 146 136 | 151 152");
    EXPECT_EQ(outline(BuildContextMenu(MenuState{}, {})), "149 4 gSM_Edit.1[3* 2] | 153 154 | 146 136 | 151 152");
    // The element submenus come first, each with its separator.
    MenuEntries element;
    // One element entry, for the swap command, followed by its separator, stands in for what
    // FindElementMenuTargets and BuildElementSubmenus would give.
    MenuEntry swap;
    swap.group = QStringLiteral("gCS_2");
    swap.item = 37;
    swap.code = CMD_SWAP_VARIANT;
    element.push_back(swap);
    MenuEntry separator;
    separator.flags = MenuSeparator;
    element.push_back(separator);
    // The element entries are put in front unchanged. The swap entry prints by its code 242, and
    // the separator passed in is what parts it from the rest.
    EXPECT_EQ(outline(BuildContextMenu(MenuState{}, element)),
              "242 | 149 4 gSM_Edit.1[3* 2] | 153 154 | 146 136 | 151 152");
}

// What one change of the state shows in both menus.
struct StateCase {
    const char* name;
    std::function<void(MenuState&)> change;
    std::vector<int> shown;      // in both menus
    std::vector<int> hidden;     // in neither
    std::vector<int> checks;     // checked in the main menu
    std::vector<int> unchecked;  // shown unchecked in the main menu
    // Default empty, so the cases that give six values in their initializer leave the main-only
    // lists empty.
    std::vector<int> mainOnlyShown = {};
    std::vector<int> mainOnlyHidden = {};
};

TEST(MenuModelTest, EachStateShowsItsEntriesAndMarks) {
    // The entries that a selection by itself must bring into both menus: cutting and copying in
    // each form, the character types and the colour.
    const std::vector<int> selectionCodes = {CMD_CUT,          CMD_COPY,         CMD_COPY_LATEX, CMD_COPY_MATHML,
                                             CMD_CHAR_UPRIGHT, CMD_CHAR_ITALIC,  CMD_CHAR_BOLD,  CMD_CHAR_BOLD_ITALIC,
                                             CMD_CHAR_TYPE_16, CMD_CHAR_TYPE_17, CMD_COLOUR};
    const StateCase cases[] = {
        {"nothing",
         [](MenuState&) {},
         {CMD_SELECT_ALL, CMD_FIND_REPLACE, CMD_CLEAR_MARKS, CMD_CALC_LINE, CMD_CALC_ALL, CMD_FONT_SIZE},
         {CMD_UNDO, CMD_REDO, CMD_PASTE, CMD_PASTE_TEXT, CMD_FIND_SELECTION, CMD_REPLACE_MARKED, CMD_CUT, CMD_COPY,
          CMD_COPY_LATEX, CMD_COPY_MATHML, CMD_COLOUR, CMD_CHAR_UPRIGHT, CMD_CHAR_TYPE_17},
         {CMD_ALIGN_CENTER, CMD_TOGGLE_ITALIC},
         {CMD_ALIGN_LEFT, CMD_ALIGN_RIGHT, CMD_ALIGN_AT_MARK, CMD_TOGGLE_BOLD, CMD_TOGGLE_LAYOUT_OPTION,
          CMD_TOGGLE_LATEX_MODE, CMD_TOGGLE_LIBRARY_PANEL},
         {CMD_FILE_OPEN, CMD_FILE_SAVE_AS, CMD_EXIT}},
        {"undo stack", [](MenuState& s) { s.canUndo = true; }, {CMD_UNDO}, {CMD_REDO}, {}, {}},
        {"redo stack", [](MenuState& s) { s.canRedo = true; }, {CMD_REDO}, {CMD_UNDO}, {}, {}},
        {"selection", [](MenuState& s) { s.hasSelection = true; }, selectionCodes, {CMD_FIND_SELECTION}, {}, {}},
        {"selection drawn by role colours",
         [](MenuState& s) {
             // With colours by role, the colour entry is hidden even with a selection, and the
             // layout option shows checked.
             s.hasSelection = true;
             s.roleColours = true;
         },
         {CMD_CUT, CMD_CHAR_TYPE_16},
         {CMD_COLOUR},
         {CMD_TOGGLE_LAYOUT_OPTION},
         {}},
        {"searchable selection", [](MenuState& s) { s.selectionSearchable = true; }, {CMD_FIND_SELECTION}, {}, {}, {}},
        {"marks", [](MenuState& s) { s.hasMarks = true; }, {CMD_REPLACE_MARKED}, {}, {}, {}},
        {"clipboard of the editor's own",
         [](MenuState& s) { s.clipboardKind = 1; },
         {CMD_PASTE},
         {CMD_PASTE_TEXT},
         {},
         {}},
        {"clipboard text", [](MenuState& s) { s.clipboardKind = 2; }, {CMD_PASTE, CMD_PASTE_TEXT}, {}, {}, {}},
        {"clipboard picture", [](MenuState& s) { s.clipboardKind = 6; }, {CMD_PASTE}, {CMD_PASTE_TEXT}, {}, {}},
        {"embedded",
         [](MenuState& s) { s.embedded = true; },
         {},
         {},
         {},
         {},
         {CMD_FILE_NEW, CMD_FILE_SAVE, CMD_PRINT},
         {CMD_FILE_OPEN, CMD_FILE_SAVE_AS}},
        {"aligned right",
         [](MenuState& s) { s.lineAlignment = 2; },
         {},
         {},
         {CMD_ALIGN_RIGHT},
         {CMD_ALIGN_LEFT, CMD_ALIGN_CENTER, CMD_ALIGN_AT_MARK}},
        {"aligned at marks",
         [](MenuState& s) { s.lineAlignment = 3; },
         {},
         {},
         {CMD_ALIGN_AT_MARK},
         {CMD_ALIGN_CENTER}},
        {"typing upright", [](MenuState& s) { s.typingType = 1; }, {}, {}, {}, {CMD_TOGGLE_ITALIC, CMD_TOGGLE_BOLD}},
        {"typing bold", [](MenuState& s) { s.typingType = 3; }, {}, {}, {CMD_TOGGLE_BOLD}, {CMD_TOGGLE_ITALIC}},
        {"typing bold italic",
         [](MenuState& s) { s.typingType = 4; },
         {},
         {},
         {CMD_TOGGLE_BOLD, CMD_TOGGLE_ITALIC},
         {}},
        {"typing sans-serif",
         [](MenuState& s) { s.typingType = 16; },
         {},
         {},
         {},
         {CMD_TOGGLE_BOLD, CMD_TOGGLE_ITALIC}},
        {"colours by role", [](MenuState& s) { s.roleColours = true; }, {}, {}, {CMD_TOGGLE_LAYOUT_OPTION}, {}},
        {"LaTeX mode", [](MenuState& s) { s.viewMode = 1; }, {}, {}, {CMD_TOGGLE_LATEX_MODE}, {}},
        {"library panel", [](MenuState& s) { s.libraryPanel = true; }, {}, {}, {CMD_TOGGLE_LIBRARY_PANEL}, {}},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        MenuState state;
        // A fresh default state per case keeps one case's change from leaking into the next.
        c.change(state);
        const MenuEntries main = BuildMainMenu(state);
        const MenuEntries context = BuildContextMenu(state, {});
        for (const int code : c.shown) {
            // The code is streamed after each expectation so a failure names the missing entry, on
            // top of the case name from SCOPED_TRACE.
            EXPECT_TRUE(has(main, code)) << code;
            EXPECT_TRUE(has(context, code)) << code;
        }
        for (const int code : c.hidden) {
            EXPECT_FALSE(has(main, code)) << code;
            EXPECT_FALSE(has(context, code)) << code;
        }
        for (const int code : c.checks) EXPECT_TRUE(checked(main, code)) << code;
        for (const int code : c.unchecked) {
            EXPECT_TRUE(has(main, code)) << code;
            EXPECT_FALSE(checked(main, code)) << code;
        }
        for (const int code : c.mainOnlyShown) EXPECT_TRUE(has(main, code)) << code;
        for (const int code : c.mainOnlyHidden) EXPECT_FALSE(has(main, code)) << code;
        // The style submenu's marks are the same in both menus.
        EXPECT_EQ(checked(main, CMD_TOGGLE_BOLD), checked(context, CMD_TOGGLE_BOLD));
        EXPECT_EQ(checked(main, CMD_TOGGLE_ITALIC), checked(context, CMD_TOGGLE_ITALIC));
    }
}

TEST(MenuModelTest, SelectionCanBeSearchedForOnlyAsOneRunOfElements) {
    EqModel eq(test::builtInStyle());
    EqBuilder b(&eq);
    EqElement* line = b.line();
    b.text(line, u"abc");
    // The builder chains the three characters after the line head, so line->next is 'a' and
    // a->next->next is 'c'.
    EqElement* a = line->next;
    EqElement* c = a->next->next;
    EXPECT_TRUE(SelectionIsSearchable({a}));
    // Three neighbours in chain order count as one run. Leaving out the middle one, or starting
    // from the line head, does not.
    EXPECT_TRUE(SelectionIsSearchable({a, a->next, c}));
    EXPECT_FALSE(SelectionIsSearchable({}));
    EXPECT_FALSE(SelectionIsSearchable({a, c}));     // a gap
    EXPECT_FALSE(SelectionIsSearchable({line, a}));  // a line's head
}

// ---- the language list

class LanguageListTest : public ::testing::Test {
protected:
    // Clearing the key both before and after keeps the values one test writes from reaching
    // another, and from reaching the MenusTest fixture that reads the same key.
    void SetUp() override { RegistryStore::instance().deleteKey(kLanguageKey); }
    void TearDown() override { RegistryStore::instance().deleteKey(kLanguageKey); }
};

// The count is 3 and the second name is empty. That entry is dropped, but the others keep their
// registry numbers: the list shows 8001 and 8003, not 8002. Current language 3 therefore checks
// 8003.
TEST_F(LanguageListTest, NamesThatAreEmptyAreLeftOut) {
    writeLanguageValue(QStringLiteral("LanNum"), QStringLiteral("3"));
    writeLanguageValue(QStringLiteral("Lan1"), QStringLiteral("English"));
    writeLanguageValue(QStringLiteral("Lan2"), QString());
    writeLanguageValue(QStringLiteral("Lan3"), QStringLiteral("中文"));
    MenuState state;
    state.languages = ReadLanguageList();
    state.currentLanguage = 3;
    const MenuEntries main = BuildMainMenu(state);
    // The language popup is found by its group and item, gCS_1 item 6, as it appears in the main
    // menu outline. The last match wins, though only one is expected.
    const MenuEntry* list = nullptr;
    for (const MenuEntry& e : main)
        if (e.isPopup() && e.group == QLatin1String("gCS_1") && e.item == 6) list = &e;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(outline(list->children), "8001 8003*");
    EXPECT_EQ(list->children[0].text, "English");
    EXPECT_EQ(list->children[1].text, "中文");
    // With names listed, the popup is active. With an empty list, the default outline marks it
    // with "~" instead.
    EXPECT_FALSE(list->isGreyed());
}

TEST_F(LanguageListTest, CountIsReadAsADecimalNumber) {
    writeLanguageValue(QStringLiteral("Lan1"), QStringLiteral("English"));
    writeLanguageValue(QStringLiteral("Lan2"), QStringLiteral("中文"));
    writeLanguageValue(QStringLiteral("Lan3"), QStringLiteral("Deutsch"));
    // The cases run in order against one registry key, and LanNum is overwritten each time but
    // never deleted between cases. The missing-count case must therefore stay first.
    const struct {
        const char* count;  // null: the value is missing
        std::vector<int> numbers;
    } cases[] = {
        {nullptr, {1, 2}},  // "2" when missing
        {"1", {1}},        {" 3 ", {1, 2, 3}},        {"x", {}},
        {"-4", {}},        {"1000000000", {1, 2, 3}},  // no more than the menu has identifiers for
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count ? c.count : "(missing)");
        if (c.count) writeLanguageValue(QStringLiteral("LanNum"), QString::fromLatin1(c.count));
        std::vector<int> numbers;
        for (const LanguageName& l : ReadLanguageList()) numbers.push_back(l.number);
        EXPECT_EQ(numbers, c.numbers);
    }
}

// ---- element submenus as data

TEST(MenuModelTest, BracketSubmenuChecksTheBracketsKind) {
    EqModel eq(test::builtInStyle());
    EqBuilder b(&eq);
    // An element of type 337 with one argument. The loop then overwrites its type to walk through
    // every bracket type the submenu covers.
    EqElement* bracket = b.add(b.line(), 337, 1);
    for (int type = kBracketMenuFirstType; type <= kBracketMenuLastType; ++type) {
        SCOPED_TRACE(type);
        bracket->type = type;
        const MenuEntry menu = BuildBracketSubmenu(bracket);
        EXPECT_EQ(menu.group, "gCS_2");
        EXPECT_EQ(menu.item, 41);
        const std::string kinds[] = {"769* 770 771 772", "769 770* 771 772", "769 770 771* 772", "769 770 771 772*"};
        // Types 337 to 340 each check the entry at their offset from 337: type 338 picks kinds[1],
        // "769 770* 771 772". Any later type in the range checks none of the four.
        EXPECT_EQ(outline(menu.children), type <= 340 ? kinds[type - 337] : "769 770 771 772");
        for (const MenuEntry& e : menu.children) EXPECT_EQ(e.group, "gSM_Bra");
    }
}

TEST(MenuModelTest, NumberFormatSubmenuChecksTheResultsFormatAndUnit) {
    // Format 0 and unit 0 check the first entry of each group, 512 and 526.
    const MenuEntry plain = BuildNumberFormatSubmenu(0, 0);
    EXPECT_EQ(plain.file, kNumberFormatCaptionFile);
    EXPECT_EQ(plain.group, "gFL_x");
    EXPECT_EQ(plain.item, 1);
    EXPECT_EQ(outline(plain.children),
              "512* | 513 514 515 516 517 518 519 520 521 | 522 523 524 525 | 526* 527 528 529 530");
    // The decimal captions grow by one X per code. 513 has one decimal, 516 has four, and 521 has
    // nine, i.e. the code minus 512.
    EXPECT_EQ(FindMenuEntry(plain.children, 513)->text, "X.X");
    EXPECT_EQ(FindMenuEntry(plain.children, 516)->text, "X.XXXX");
    EXPECT_EQ(FindMenuEntry(plain.children, 521)->text, "X.XXXXXXXXX");
    EXPECT_EQ(FindMenuEntry(plain.children, 522)->group, "gFL_4");
    EXPECT_EQ(FindMenuEntry(plain.children, 530)->item, 5);
    // Formats 0 to 13 check 512 plus the format, and 14 checks nothing. Units 0 to 4 check 526
    // plus the unit, and 5 checks nothing. For example, format 3 with unit 2 must give exactly
    // {515, 528}.
    for (int format = 0; format <= 14; ++format) {
        for (int angle = 0; angle <= 5; ++angle) {
            SCOPED_TRACE(testing::Message() << format << " " << angle);
            const MenuEntry menu = BuildNumberFormatSubmenu(format, angle);
            std::vector<int> marks;
            for (const int code : MenuCodes(menu.children))
                if (checked(menu.children, code)) marks.push_back(code);
            std::vector<int> expected;
            if (format <= 13) expected.push_back(512 + format);
            if (angle <= 4) expected.push_back(526 + angle);
            EXPECT_EQ(marks, expected);
        }
    }
}

TEST(MenuModelTest, DirectionSubmenuOffersTheMovesThereAre) {
    using Moves = std::array<bool, 4>;
    const Moves all{true, true, true, true}, none{};
    const struct {
        Moves add, remove;
        std::string expected;
    } cases[] = {
        {all, all, "416 417 418 419 | 420 421 422 423"},
        {all, none, "416 417 418 419"},
        {none, {true, false, true, false}, "420 422"},
        {{false, true, false, true}, {true, false, false, false}, "417 419 | 420"},
        {none, none, ""},
    };
    for (const auto& c : cases) {
        const MenuEntry menu = BuildDirectionSubmenu(c.add, c.remove);
        EXPECT_EQ(outline(menu.children), c.expected);
        EXPECT_EQ(menu.file, kElementCaptionFile);
        EXPECT_EQ(menu.group, "gCS_3");
        EXPECT_EQ(menu.item, 1);
        for (const MenuEntry& e : menu.children)
            if (!e.isSeparator()) {
                // Each entry's caption item follows from its code. 416 to 419 take items 2 to 5,
                // and 420 to 423 take items 6 to 9. For example, 417 takes item 3 and 422 takes
                // item 8.
                EXPECT_EQ(e.item, e.code < 420 ? e.code - 416 + 2 : e.code - 420 + 6);
            }
    }
}

// A pure function from flag word and code to flag word. The checks cover the codes through a
// table, with no matrix and no sheet involved.
TEST(MenuModelTest, MatrixCodesSetTheirFieldOfTheFlagWord) {
    const struct {
        int code;
        uint16_t before, after;
    } cases[] = {
        {161, 0x0F3F, 0x0F31}, {162, 0x0F3F, 0x0F30}, {163, 0x0000, 0x0002}, {164, 0x0001, 0x0003},
        {165, 0x0102, 0x0104}, {167, 0x0F11, 0x0011}, {168, 0x0000, 0x0100}, {169, 0x0311, 0x0211},
        {170, 0x0000, 0x0300}, {171, 0x0102, 0x0402}, {172, 0x0302, 0x0312}, {172, 0x03F2, 0x0312},
        {173, 0x0312, 0x0302}, {166, 0x0312, 0x0312}, {174, 0x0312, 0x0312}, {11, 0x0312, 0x0312},
    };
    for (const auto& c : cases) EXPECT_EQ(MatrixFlagsAfterCode(c.before, c.code), c.after) << c.code;
}

// The variant pairs as given for the swap command, both ways.
const std::pair<int, int> kSwaps[31] = {
    {128, 130}, {308, 848}, {311, 849}, {314, 850}, {317, 851}, {320, 852}, {323, 853}, {805, 856},
    {802, 855}, {332, 858}, {335, 859}, {329, 857}, {326, 854}, {773, 290}, {784, 285}, {783, 284},
    {786, 287}, {774, 279}, {775, 280}, {776, 281}, {779, 282}, {780, 283}, {769, 289}, {772, 292},
    {777, 294}, {778, 296}, {781, 298}, {782, 300}, {785, 301}, {771, 303}, {770, 305},
};

TEST(MenuModelTest, EveryVariantPairSwapsBothWays) {
    std::set<int> types;
    for (const auto& [a, b] : kSwaps) {
        EXPECT_EQ(VariantPartner(a), b) << a;
        EXPECT_EQ(VariantPartner(b), a) << b;
        types.insert(a);
        types.insert(b);
    }
    EXPECT_EQ(types.size(), 62u);  // no type in two pairs
    // Type 0, neighbours of paired types (129, 131, 806, 860) and unrelated types have no partner
    // and give 0.
    for (const int other : {0, 1, 129, 131, 337, 369, 806, 860, 1042}) EXPECT_EQ(VariantPartner(other), 0) << other;
}

// ---- every caption and icon the menus name

void collectEntries(const MenuEntries& entries, std::vector<const MenuEntry*>& out) {
    for (const MenuEntry& e : entries) {
        if (e.isSeparator()) continue;
        out.push_back(&e);
        collectEntries(e.children, out);
    }
}

TEST(MenuModelTest, EveryCaptionAndIconExists) {
    EqModel eq(test::builtInStyle());
    EqBuilder b(&eq);
    // A 2 x 2 matrix is needed so that the matrix submenu's entries are built active and complete.
    EqElement* matrix = b.add(b.line(), EqTypeMatrix, 4);
    SetMatrixCounts(matrix, 2, 2);
    EqElement* bracket = b.add(b.line(), 337, 1);
    // Every menu goes into this vector before any entry pointer is taken. Growing it afterwards
    // could move the MenuEntries the pointers refer to.
    std::vector<MenuEntries> menus = {BuildMainMenu(fullState()), BuildContextMenu(fullState(), {})};
    MenuEntries element;
    element.push_back(BuildDirectionSubmenu({true, true, true, true}, {true, true, true, true}));
    element.push_back(BuildBracketSubmenu(bracket));
    element.push_back(BuildMatrixSubmenu(matrix));
    matrix->ch = 0x10;  // the other script-size entry
    element.push_back(BuildMatrixSubmenu(matrix));
    element.push_back(BuildNumberFormatSubmenu(0, 0));
    ElementMenuTargets targets;
    // The three targets point at the matrix only so that the swap, chemical-mark and custom-space
    // submenus are built. The code check below confirms that their entries came out.
    targets.swap = targets.chemForm = targets.customSpace = matrix;
    for (const MenuEntry& e : BuildStructureSubmenus(targets)) element.push_back(e);
    menus.push_back(element);

    std::vector<const MenuEntry*> entries;
    for (const MenuEntries& m : menus) collectEntries(m, entries);
    std::set<int> codes;
    for (const MenuEntry* e : entries) codes.insert(e->code);
    // These codes show up only in element submenus or only in the full main menu. Finding them
    // proves the caption loop below really covers those submenus.
    for (const int code : {CMD_MATRIX_FRAME_ON, CMD_MATRIX_FRAME_OFF, CMD_SWAP_VARIANT, CMD_CHEM_MARKS,
                           CMD_CUSTOM_SPACE_AMOUNT, CMD_EXIT})
        EXPECT_TRUE(codes.count(code)) << code;

    for (const char* language : {"en", "cn"}) {
        SCOPED_TRACE(language);
        for (const MenuEntry* e : entries) {
            // An entry without a caption file carries its own text, as the language names do. It
            // must not be blank.
            if (e->file.isEmpty()) {
                EXPECT_FALSE(e->text.isEmpty()) << e->code;
                continue;
            }
            LangTable table(QString::fromLatin1(language), e->file);
            // Each caption is looked up in both language tables. A missing group or item shows up
            // as an empty string.
            const QString text = LoadLangString(table, e->group, e->item);
            EXPECT_FALSE(text.isEmpty()) << e->file.toStdString() << " " << e->group.toStdString() << " " << e->item;
            // A tab only ever parts the caption from its keys.
            EXPECT_LE(text.count(QLatin1Char('\t')), 1) << text.toStdString();
            EXPECT_FALSE(text.startsWith(QLatin1Char('\t'))) << text.toStdString();
        }
    }
    // The check-mark icon is seeded by hand because no entry names it, yet its file must exist
    // like the rest.
    std::set<QString> icons = {QStringLiteral("menu\\check")};
    for (const MenuEntry* e : entries)
        if (!e->icon.isEmpty()) icons.insert(e->icon);
    // A floor on the number of distinct icons, so that a menu losing its icons is not silently
    // taken as passing.
    EXPECT_GE(icons.size(), 20u);
    for (const QString& icon : icons) {
        // Icon names are turned into file names by dataName and looked for under the program
        // folder's icons directory with the .apx extension.
        const QString path = programFolder() + QStringLiteral("icons/") + dataName(icon) + QStringLiteral(".apx");
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    }
}

// ---- the sheet's menus

// Records what the sheet asks of the program around it.
class MenuHost : public SheetHost {
public:
    bool embedded = false;
    int viewMode = 0;
    int closes = 0;
    std::vector<std::string> calls;

    bool IsEmbedded() const override { return embedded; }
    int ViewMode() const override { return viewMode; }
    void CloseMainWindow() override { ++closes; }
    void ApplyLanguage() override { calls.push_back("ApplyLanguage"); }
    void UpdateTitle() override { calls.push_back("UpdateTitle"); }
    void OpenUserSymbolPanel() override { calls.push_back("OpenUserSymbolPanel"); }
};

// What a menu offered, as the sheet built it.
struct ShownMenu {
    // Only leaf actions are listed here, with the id CKwMenu gives them. Popups go into popups by
    // title, in the order met.
    std::vector<std::pair<unsigned, QString>> items;  // id and caption, depth first
    std::set<unsigned> checkedIds, greyedIds, withIcon;
    std::vector<QString> popups;

    QString captionOf(unsigned id) const {
        for (const auto& [i, text] : items)
            if (i == id) return text;
        return {};
    }
    // Goes by a null caption, the value captionOf returns when the id is absent. An offered entry
    // with an empty caption still counts as offered.
    bool offers(unsigned id) const { return !captionOf(id).isNull(); }
};

void readMenu(const CKwMenu& menu, ShownMenu& out) {
    for (QAction* action : menu.actions()) {
        if (action->isSeparator()) continue;
        // A popup is recorded by its title and then walked, so its leaves follow it in items,
        // depth first.
        if (auto* sub = qobject_cast<CKwMenu*>(action->menu())) {
            out.popups.push_back(action->text());
            readMenu(*sub, out);
            continue;
        }
        const unsigned id = CKwMenu::ActionId(action);
        out.items.push_back({id, action->text()});
        if (action->isChecked()) out.checkedIds.insert(id);
        if (!action->isEnabled()) out.greyedIds.insert(id);
        // The icon record is looked up on the menu that holds the action, since a submenu keeps
        // its own records.
        if (const CKwMenu::ItemRecord* r = menu.FindRecord(id); r && r->icon) out.withIcon.insert(id);
    }
}

class MenusTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The language key is cleared before build(), so the sheet never sees a language list left
        // by another test.
        RegistryStore::instance().deleteKey(kLanguageKey);
        build();
    }
    void TearDown() override { RegistryStore::instance().deleteKey(kLanguageKey); }

    // Line 0 "ab", line 1 a 2 x 2 matrix of w, x, y, z (centred: flag word
    // 0); the caret at the end of line 0.
    void build() {
        // The old sheet was shown with the old model, so it is destroyed before eq is replaced.
        sheet.reset();
        eq = std::make_unique<EqModel>(test::builtInStyle());
        // Fills the model with the two lines described above and returns the matrix, setting line0
        // to the first line's head.
        matrix = test::buildTextAndMatrix(eq.get(), &line0);
        auto owned = std::make_unique<HeadlessSheetBackend>();
        // A raw pointer kept after ownership moves into the sheet. It stays valid only while this
        // sheet lives, which is why build() sets it afresh.
        backend = owned.get();
        sheet = std::make_unique<CKwEESheet>(app, test::programContext(), &host, std::move(owned));
        sheet->setEditDialogs(&dialogs);
        // Settings dialogs never open. Without a pageAnswer they are cancelled, and with one the
        // test edits the dialog and picks its result.
        sheet->runSettingsDialog = [this](CDlgGU& dlg) {
            if (!pageAnswer) return int(IDCANCEL);
            return pageAnswer(dlg);
        };
        // The menu is read and then answered by `choice`.
        sheet->trackMenu = [this](CKwMenu& menu, QPoint at) {
            // The menu never opens. Its contents are copied into shown, and the fixture's choice
            // comes back as if picked, so a choice of 0 means nothing was chosen.
            ++tracked;
            trackedAt = at;
            shown = ShownMenu{};
            readMenu(menu, shown);
            return choice;
        };
        ShowSheetOffscreen(*sheet, QSize(400, 300), eq.get());
        // line0->next->next is 'b', the last element of "ab", which puts the caret at the end of
        // the line.
        sheet->SetCaretElement(line0->next->next);
    }

    // The first element in the matrix's first cell, so the caret sits inside the matrix.
    void caretInMatrix() { sheet->SetCaretElement(matrix->children[0]->next); }
    // Runs a sheet script; an undo replaces every element, so the fixture's
    // element pointers are taken again afterwards.
    void run(const QString& script) {
        SheetScript s(*sheet, backend);
        EXPECT_TRUE(s.run(script).ok) << script.toStdString();
        refetch();
    }
    void refetch() {
        line0 = eq->lines[0];
        matrix = eq->lines[1]->next;
    }
    // A new line with the expression and its equals sign typed: the result
    // placed after it.
    EqElement* typeResult(const QString& expression) {
        // The caret goes to a new empty line so that typing "=" produces a result there, not in
        // the fixture's lines.
        sheet->SetCaretElement(AddEmptyLine(eq.get()));
        run(QStringLiteral("type ") + expression + QStringLiteral("="));
        EqElement* result = FindChainEnd(eq->lines.back());
        EXPECT_EQ(result->type, EqTypeCalcResult) << test::equationText(*eq);
        // Returns null when the typed line ends in something else, so callers stop with ASSERT_NE
        // instead of following a wrong element.
        return result->type == EqTypeCalcResult ? result : nullptr;
    }
    // The model's full byte form. Comparing it before and after an action shows whether anything
    // at all changed, beyond the fields a test inspects.
    QByteArray bytes() const { return EquationToBytes(eq.get(), true); }
    int undoSteps() { return sheet->undoHistory().undoCount(); }
    int redoSteps() { return sheet->undoHistory().redoCount(); }

    AppContext app;
    MenuHost host;
    ScriptedEditDialogs dialogs;
    RecordingMessageSink messages;
    // The guard installs the recording sink for the fixture's lifetime. Being declared after
    // messages, it is built after it and torn down before it.
    ScopedMessageSink messageGuard{&messages};
    MemoryClipboardService clipboard;
    // In the same way, clipboard reads and writes go to the memory clipboard, which the state
    // tests fill with text or native data.
    ScopedClipboardService clipboardGuard{&clipboard};
    std::unique_ptr<EqModel> eq;
    std::unique_ptr<CKwEESheet> sheet;
    HeadlessSheetBackend* backend = nullptr;
    EqElement* line0 = nullptr;
    EqElement* matrix = nullptr;
    // Empty by default, which makes every settings dialog cancel.
    std::function<int(CDlgGU&)> pageAnswer;
    // The code the tracked menu returns. Zero stands for a menu closed without a choice.
    unsigned choice = 0;
    int tracked = 0;
    QPoint trackedAt;
    ShownMenu shown;
};

TEST_F(MenusTest, MenusShowTheirCaptionsInTheSheetsLanguage) {
    writeLanguageValue(QStringLiteral("LanNum"), QStringLiteral("2"));
    writeLanguageValue(QStringLiteral("Lan1"), QStringLiteral("English"));
    writeLanguageValue(QStringLiteral("Lan2"), QStringLiteral("中文"));
    // Typing and undoing leaves a redo step and no undo step. Redo is therefore offered with its
    // icon, and Undo is not.
    run(QStringLiteral("type c\nundo"));  // a redo step
    for (const int lanSel : {1, 2}) {
        SCOPED_TRACE(lanSel);
        // Only the application's language number changes between rounds. The captions must follow
        // it, since the sheet is not rebuilt.
        app.lanSel = lanSel;
        const QString code = app.languageCode();
        const auto text = [&](const char* file, const char* group, int item) {
            LangTable table(code, QString::fromLatin1(file));
            return LoadLangString(table, QString::fromLatin1(group), item);
        };
        // With choice 0 the menu returns 0 and runs nothing. The position handed to trackMenu is
        // the one given.
        EXPECT_EQ(sheet->ShowMainMenu(QPoint(30, 40)), 0u);
        EXPECT_EQ(trackedAt, QPoint(30, 40));
        ASSERT_GE(shown.popups.size(), 3u);
        EXPECT_EQ(shown.popups[0], text("LANG_03.xml", "gCS_1", 1));
        // The caption alone: the keys after the tab are drawn by the menu.
        EXPECT_EQ(shown.captionOf(CMD_REDO), text("LANG_03.xml", "gCS_2", 2).section(QLatin1Char('\t'), 0, 0));
        EXPECT_FALSE(shown.offers(CMD_UNDO));
        EXPECT_TRUE(shown.withIcon.count(CMD_REDO));
        // The language names come from the registry values written above, not from a caption file,
        // so they read the same in both rounds.
        EXPECT_EQ(shown.captionOf(CMD_LANGUAGE_BASE + 2), "中文");
        // The checked language entry follows app.lanSel: 8001 in the first round, 8002 in the
        // second.
        EXPECT_TRUE(shown.checkedIds.count(CMD_LANGUAGE_BASE + lanSel));
        EXPECT_TRUE(shown.checkedIds.count(CMD_ALIGN_CENTER));
        EXPECT_TRUE(shown.checkedIds.count(CMD_TOGGLE_ITALIC));

        // In the matrix the context menu starts with the direction popup from LANG_06 and the
        // matrix popup from LANG_03, before the editing entries.
        caretInMatrix();
        EXPECT_EQ(sheet->ShowContextMenu(QPoint(5, 6)), 0u);
        ASSERT_GE(shown.popups.size(), 2u);
        EXPECT_EQ(shown.popups[0], text("LANG_06.xml", "gCS_3", 1));
        EXPECT_EQ(shown.popups[1], text("LANG_03.xml", "gCS_2", 29));
        EXPECT_EQ(shown.captionOf(CMD_MATRIX_ALIGN_FIRST), text("LANG_06.xml", "gSM_Arrange", 1));
        EXPECT_EQ(shown.captionOf(CMD_MATRIX_LINE_FIRST), text("LANG_03.xml", "gLSL_1", 1));
        sheet->SetCaretElement(line0->next->next);
    }
}

TEST_F(MenusTest, ChoosingNothingDoesNothing) {
    // A redo step and a caret in the matrix mean that both the history entries and the element
    // submenus are on offer, yet nothing is picked.
    run(QStringLiteral("type c\nundo"));
    caretInMatrix();
    const QByteArray before = bytes();
    const int undo = undoSteps(), redo = redoSteps();
    const float scale = app.eeScale;
    choice = 0;
    EXPECT_EQ(sheet->ShowMainMenu(QPoint()), 0u);
    EXPECT_EQ(sheet->ShowContextMenu(QPoint()), 0u);
    // Both menus were tracked, once each.
    EXPECT_EQ(tracked, 2);
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(undoSteps(), undo);
    EXPECT_EQ(redoSteps(), redo);
    // The scale is compared too, because zoom codes sit in the same main menu and change
    // app.eeScale.
    EXPECT_EQ(app.eeScale, scale);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(host.closes, 0);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MenusTest, MainMenuChoiceClosesSelectsALanguageOrRunsTheCommand) {
    choice = CMD_EXIT;
    // The chosen code is returned, and exit goes to the host as one close request.
    EXPECT_EQ(sheet->ShowMainMenu(QPoint()), unsigned(CMD_EXIT));
    EXPECT_EQ(host.closes, 1);

    // The language code sets app.lanSel to the number above the base and asks the host to apply
    // it. Only that one host call is made.
    choice = CMD_LANGUAGE_BASE + 2;
    sheet->ShowMainMenu(QPoint());
    EXPECT_EQ(app.lanSel, 2);
    EXPECT_EQ(host.calls, std::vector<std::string>{"ApplyLanguage"});
    // Number 3 has no language listed here, and it leaves the selection at 1, not 3.
    choice = CMD_LANGUAGE_BASE + 3;
    sheet->ShowMainMenu(QPoint());
    EXPECT_EQ(app.lanSel, 1);

    // From a scale of 4.0, one zoom-in step reaches 4.5.
    app.eeScale = 4.0f;
    choice = CMD_ZOOM_IN;
    sheet->ShowMainMenu(QPoint());
    EXPECT_FLOAT_EQ(app.eeScale, 4.5f);
    choice = CMD_USER_SYMBOLS;
    sheet->ShowMainMenu(QPoint());
    EXPECT_EQ(host.calls.back(), "OpenUserSymbolPanel");
    // Still the single close from the exit above: none of the other choices closes anything.
    EXPECT_EQ(host.closes, 1);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MenusTest, TheSheetsStateReachesTheMenus) {
    // Embedded, in LaTeX mode, the library panel shown, a selection that can
    // be searched for, text on the clipboard, colour-by-role drawing.
    host.embedded = true;
    host.viewMode = 1;
    app.options |= OptLibraryPanel;
    // With this setting value the menus show the colours-by-role state. The colour entry is hidden
    // and the layout option is checked, as in the "selection drawn by role colours" case.
    eq->settings.ints[0] = 1;
    eq->settings.options[EqLayoutSettings::OptLineAlignment] = 2;
    clipboard.setText(QStringLiteral("x"));
    sheet->typingType = EqTypeCharBold;
    // The range from the line head to 'b' selects "ab", one run, so Find Selection is offered.
    sheet->SelectRange(line0, line0->next->next);
    sheet->ShowMainMenu(QPoint());
    EXPECT_FALSE(shown.offers(CMD_FILE_OPEN));
    EXPECT_FALSE(shown.offers(CMD_FILE_SAVE_AS));
    EXPECT_TRUE(shown.offers(CMD_FIND_SELECTION));
    EXPECT_FALSE(shown.offers(CMD_REPLACE_MARKED));
    EXPECT_TRUE(shown.offers(CMD_PASTE_TEXT));
    EXPECT_TRUE(shown.offers(CMD_CUT));
    EXPECT_FALSE(shown.offers(CMD_COLOUR));
    const std::set<unsigned> marks = {CMD_ALIGN_RIGHT, CMD_TOGGLE_BOLD, CMD_TOGGLE_LAYOUT_OPTION,
                                      CMD_TOGGLE_LATEX_MODE, CMD_TOGGLE_LIBRARY_PANEL};
    // Exactly these marks, so bold typing does not check italic, right alignment checks no other
    // alignment, and no language is checked.
    EXPECT_EQ(shown.checkedIds, marks);

    // F3 marks the occurrences: replacing them is offered.
    sheet->ExecuteCommand(CMD_FIND_SELECTION);
    sheet->ShowContextMenu(QPoint());
    EXPECT_TRUE(shown.offers(CMD_REPLACE_MARKED));
    EXPECT_TRUE(shown.offers(CMD_PASTE));

    // A selection across two lines is no run to search for; the clipboard's
    // own equation can be pasted, not typed.
    clipboard.clear();
    // The clipboard now holds only a few bytes in the native format.
    clipboard.setData(kNativeClipboardFormat, QByteArray("x"));
    sheet->SelectRange(line0, matrix);
    sheet->ShowContextMenu(QPoint());
    EXPECT_FALSE(shown.offers(CMD_FIND_SELECTION));
    // Whether those bytes count as native content is left to ClipboardContentKind. The menu must
    // agree with it either way.
    EXPECT_EQ(shown.offers(CMD_PASTE), ClipboardContentKind(clipboard) != 0);
    EXPECT_FALSE(shown.offers(CMD_PASTE_TEXT));
}

// ---- the context menu's element submenus

TEST_F(MenusTest, ElementSubmenusFollowTheCaret) {
    // At the end of a plain line: none.
    sheet->ShowContextMenu(QPoint());
    // The typing style popup is the only popup, and no row or column move is offered.
    EXPECT_EQ(shown.popups.size(), 1u);  // the typing style alone
    EXPECT_FALSE(shown.offers(CMD_MOVE_FIRST_KIND));

    // In a 2 x 2 matrix: every row and column move, the matrix submenu.
    caretInMatrix();
    // Inside the matrix, the same element is the target both for matrix settings and for row and
    // column moves.
    const ElementMenuTargets inMatrix = FindElementMenuTargets(eq.get());
    EXPECT_EQ(inMatrix.matrix, matrix);
    EXPECT_EQ(inMatrix.direction, matrix);
    // Each element submenu ends with its own separator, so the list ends in "|" and the editing
    // entries follow after it.
    EXPECT_EQ(outline(BuildElementSubmenus(inMatrix)),
              "gCS_3.1[416 417 418 419 | 420 421 422 423] | "
              "gCS_2.29[161 162 163 164 165 | 167 168 169 170 171 | 172 | 166 174] |");

    // A row of two cells loses no row; one cell can be wrapped into an array
    // but loses nothing.
    EqBuilder b(eq.get());
    // A matrix row of two cells: all four adds are offered, but only 420 and 422 of the removals.
    EqElement* row = b.add(b.line(), EqTypeMatrixRow, 2);
    b.text(row->children[0], u"p");
    sheet->SetCaretElement(row->children[0]->next);
    EXPECT_EQ(
        outline(BuildElementSubmenus(FindElementMenuTargets(eq.get()))),
        "gCS_3.1[416 417 418 419 | 420 422] | gCS_2.29[161 162 163 164 165 | 167 168 169 170 171 | 172 | 166 174] |");
    // A square root has no matrix settings and nothing to remove. Only the four adds are offered,
    // with the root as the target.
    EqElement* root = b.add(b.line(), EqTypeSqrt, 1);
    b.text(root->children[0], u"q");
    sheet->SetCaretElement(root->children[0]->next);
    const ElementMenuTargets inRoot = FindElementMenuTargets(eq.get());
    EXPECT_EQ(inRoot.direction, root);
    EXPECT_EQ(outline(BuildElementSubmenus(inRoot)), "gCS_3.1[416 417 418 419] |");

    // A fraction in square brackets: the bracket kinds and the variant swap
    // (a fraction's argument holds no array).
    EqElement* bracket = b.add(b.line(), 338, 1);
    EqElement* fraction = b.add(bracket->children[0], EqTypeFraction, 2);
    b.text(fraction->children[0], u"1");
    sheet->SetCaretElement(fraction->children[0]->next);
    const ElementMenuTargets inFraction = FindElementMenuTargets(eq.get());
    EXPECT_EQ(inFraction.bracket, bracket);
    EXPECT_EQ(inFraction.swap, fraction);
    // Bracket type 338 checks 770, the second kind. The swap entry 242 belongs to the fraction,
    // which has a variant partner.
    EXPECT_EQ(outline(BuildElementSubmenus(inFraction)), "gCS_2.41[769 770* 771 772] | 242 |");

    // A custom space before the caret or after it; a chemical formula.
    EqElement* spaceLine = b.line();
    EqElement* space = b.add(spaceLine, EqTypeSpaceCustom);
    // With the caret on the line head, the space right after it is the target.
    sheet->SetCaretElement(spaceLine);
    EXPECT_EQ(FindElementMenuTargets(eq.get()).customSpace, space);
    // With the caret on the space itself, the space is still the target, and its submenu is the
    // single entry 240.
    sheet->SetCaretElement(space);
    EXPECT_EQ(outline(BuildElementSubmenus(FindElementMenuTargets(eq.get()))), "240 |");
    EqElement* chem = b.add(b.line(), EqTypeChemForm, 5);
    b.text(chem->children[0], u"Na");
    sheet->SetCaretElement(chem->children[0]->next);
    EXPECT_EQ(FindElementMenuTargets(eq.get()).chemForm, chem);
    // With the caret on the formula element, which is outside its argument, the formula is still
    // the target and gives the single entry 241.
    sheet->SetCaretElement(chem);
    EXPECT_EQ(outline(BuildElementSubmenus(FindElementMenuTargets(eq.get()))), "241 |");

    // The shown menu: the element submenus before the rest.
    caretInMatrix();
    sheet->ShowContextMenu(QPoint());
    ASSERT_GE(shown.items.size(), 3u);
    // The first leaf of the shown menu is a row or column move. The element submenus come before
    // the editing entries.
    EXPECT_EQ(shown.items[0].first, unsigned(CMD_MOVE_FIRST_KIND));
    EXPECT_TRUE(shown.offers(CMD_MATRIX_TRANSPOSE));
    // A 2 x 2 matrix can take every matrix entry, so nothing is greyed.
    EXPECT_TRUE(shown.greyedIds.empty());
}

// A right click (through the sheet's mouse handling) acts on the bracket or
// matrix under the mouse, or on the selected one, wherever the caret is;
// pointing at nothing, the caret's applies, and so does it for the menu
// key. The code chosen goes to the element the menu was built for, even
// when the caret moves meanwhile, and to none when that element is gone.
TEST_F(MenusTest, ContextMenuActsOnTheElementPointedAtOrSelected) {
    EqBuilder b(eq.get());
    EqElement* bracketLine = b.line();
    EqElement* bracket = b.add(bracketLine, 337, 1);
    b.text(bracket->children[0], u"t");
    EqElement* otherLine = b.line();
    EqElement* other = b.add(otherLine, 337, 1);
    b.text(other->children[0], u"u");
    // The sheet is given the model again and laid out, so the new lines have rectangles to aim the
    // clicks at.
    sheet->SetEquation(eq.get());
    sheet->EnsureLaidOut();
    const auto centre = [](const EqElement* e) {
        // The centre of the element's rectangle, in the sheet's coordinates, as used for the mouse
        // events.
        return QPointF(e->rect.x + e->rect.width / 2, e->rect.y + e->rect.height / 2);
    };
    const auto rightClick = [&](QPointF at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, sheet->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(sheet.get(), &press);
    };
    EqElement* lineEnd = line0->next->next;
    EqElement* inBracket = bracket->children[0]->next;
    EqElement* cell = matrix->children[3]->next;

    // On the bracket's character, the caret in another line.
    sheet->SetCaretElement(lineEnd);
    // Kind 770 turns the clicked bracket from 337 into 338. The other bracket and the caret stay
    // as they were.
    choice = 770;
    rightClick(centre(inBracket));
    EXPECT_TRUE(shown.offers(769));
    // The menu checks the kind of the bracket clicked, not anything at the caret. The matrix
    // entries are absent because only the bracket is under the mouse.
    EXPECT_TRUE(shown.checkedIds.count(769));
    EXPECT_FALSE(shown.offers(CMD_MATRIX_ALIGN_FIRST));
    EXPECT_EQ(bracket->type, 338);
    EXPECT_EQ(other->type, 337);
    EXPECT_EQ(GetEquationCaret(eq.get()), lineEnd);

    // On a matrix cell, the caret in the first line.
    choice = 163;  // right
    rightClick(centre(cell));
    EXPECT_TRUE(shown.offers(CMD_MATRIX_TRANSPOSE));
    EXPECT_FALSE(shown.offers(769));
    // The matrix flag word's low four bits now hold 2, as 163 sets them.
    EXPECT_EQ(matrix->ch & 0x0F, 2);

    // The bracket selected, the caret in the matrix, the click elsewhere.
    sheet->SetCaretElement(cell);
    // Selecting from the line head to the bracket selects the bracket alone, as the assertion
    // checks.
    sheet->SelectRange(bracketLine, bracket);
    ASSERT_EQ(sheet->selection().items, std::vector<EqElement*>{bracket});
    choice = 771;
    rightClick(centre(line0->next));
    EXPECT_TRUE(shown.checkedIds.count(770));
    EXPECT_EQ(bracket->type, 339);
    sheet->ClearSelection(true);

    // Nothing under the mouse: the bracket the caret is in.
    sheet->SetCaretElement(inBracket);
    choice = 772;
    // A point near the sheet's lower right corner, where no element is drawn.
    rightClick(QPointF(sheet->width() - 2, sheet->height() - 2));
    EXPECT_EQ(bracket->type, 340);

    // The menu key: the caret's matrix, whatever is under the mouse.
    sheet->SetCaretElement(cell);
    choice = 161;  // left
    // The key goes through a sheet script, so run() also reads line0 and matrix again afterwards.
    run(QStringLiteral("key Apps"));
    EXPECT_TRUE(shown.offers(CMD_MATRIX_TRANSPOSE));
    // 161 sets the low four bits to 1, the caret's matrix being the target.
    EXPECT_EQ(matrix->ch & 0x0F, 1);

    // The caret goes into the other bracket while the menu is open: the
    // code still goes to the bracket clicked.
    sheet->SetCaretElement(lineEnd);
    refetch();
    // The pointers are read again from the model's lines before this round, since the script run
    // above took the fixture's pointers afresh.
    bracket = eq->lines[2]->next;
    other = eq->lines[3]->next;
    inBracket = bracket->children[0]->next;
    // The fixture's hook is kept and called inside the wrapper, so shown and choice still work
    // while the caret is moved after the choice.
    const auto track = sheet->trackMenu;
    sheet->trackMenu = [&](CKwMenu& menu, QPoint at) {
        const unsigned chosen = track(menu, at);
        sheet->SetCaretElement(other->children[0]->next);
        return chosen;
    };
    // The clicked bracket is 338 and goes back to 337. The other bracket is already 337, so only
    // the next round can tell the two apart.
    choice = 769;
    rightClick(centre(inBracket));
    EXPECT_EQ(bracket->type, 337);
    EXPECT_EQ(other->type, 337);
    choice = 770;
    // Had 770 gone to the bracket the caret moved into, the other bracket would now read 338.
    rightClick(centre(inBracket));
    EXPECT_EQ(bracket->type, 338);
    EXPECT_EQ(other->type, 337);

    // The bracket taken out while the menu is open: the code goes nowhere.
    sheet->SetCaretElement(lineEnd);
    sheet->trackMenu = [&](CKwMenu& menu, QPoint at) {
        const unsigned chosen = track(menu, at);
        // The clicked bracket is cut while the menu is open, leaving the chosen code with no
        // element.
        sheet->SelectRange(eq->lines[2], bracket);
        sheet->ExecuteCommand(CMD_CUT);
        return chosen;
    };
    choice = 769;
    rightClick(centre(inBracket));
    // The bracket's line is empty and the other bracket keeps its type: the code was applied to
    // neither.
    EXPECT_EQ(eq->lines[2]->next, nullptr) << test::equationText(*eq);
    EXPECT_EQ(eq->lines[3]->next->type, 337);
}

// Scrolled down, a right click finds the bracket drawn under the mouse, not
// the element at that place of the unscrolled sheet.
TEST_F(MenusTest, RightClickInAScrolledSheetActsOnTheBracketDrawnThere) {
    EqBuilder b(eq.get());
    // Thirty one-character lines push the bracket below the first screen, so it can only be
    // reached by scrolling.
    for (int i = 0; i < 30; ++i) b.text(b.line(), u"n");
    EqElement* bracket = b.add(b.line(), 337, 1);
    b.text(bracket->children[0], u"t");
    sheet->SetEquation(eq.get());
    sheet->SetCaretElement(line0->next->next);
    sheet->EnsureLaidOut();
    const QPointF top(10, 10);
    // A wheel delta of -12000 scrolls downward. The assertion after the layout makes sure the
    // sheet really moved.
    QWheelEvent wheel(top, top, QPoint(), QPoint(0, -12000), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(sheet.get(), &wheel);
    sheet->EnsureLaidOut();
    ASSERT_GT(sheet->scrollY(), 0);
    const EqElement* inBracket = bracket->children[0]->next;
    const QPointF at(inBracket->rect.x + inBracket->rect.width / 2, inBracket->rect.y + inBracket->rect.height / 2);
    // The bracket's character lies inside the visible widget after the scroll, so the click lands
    // on what is drawn there.
    ASSERT_TRUE(QRectF(0, 0, sheet->width(), sheet->height()).contains(at));
    choice = 770;
    QMouseEvent press(QEvent::MouseButtonPress, at, sheet->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(sheet.get(), &press);
    EXPECT_TRUE(shown.offers(769));
    EXPECT_EQ(bracket->type, 338);
}

TEST_F(MenusTest, MatrixEntriesAMatrixCannotTakeAreGreyed) {
    // A 1 x 1 matrix takes no rule lines and does not transpose.
    EqBuilder b(eq.get());
    // A matrix column with one argument makes a matrix of one cell.
    EqElement* single = b.add(b.line(), EqTypeMatrixColumn, 1);
    b.text(single->children[0], u"s");
    sheet->SetCaretElement(single->children[0]->next);
    sheet->ShowContextMenu(QPoint());
    // Exactly these two are greyed. The other matrix entries stay active even for one cell.
    EXPECT_EQ(shown.greyedIds, (std::set<unsigned>{CMD_MATRIX_LINES_DIALOG, CMD_MATRIX_TRANSPOSE}));
    // Chosen all the same, they change nothing and leave no step.
    const QByteArray before = bytes();
    // Each greyed code is chosen anyway through the tracked menu, which bypasses the greying.
    for (const unsigned code : {CMD_MATRIX_LINES_DIALOG, CMD_MATRIX_TRANSPOSE}) {
        choice = code;
        sheet->ShowContextMenu(QPoint());
    }
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(undoSteps(), 0);
    // The lines dialog was not even opened for the single cell.
    EXPECT_TRUE(dialogs.asked.empty());
}

TEST_F(MenusTest, AlignmentCodeInsideAMatrixGoesToTheMatrixAndOutsideToTheDispatcher) {
    matrix->ch = 0x0101;  // left aligned, tight rows
    caretInMatrix();
    // 162 sets the low four bits to 0 and keeps the rest: 0x0101 becomes 0x0100.
    choice = CMD_MATRIX_ALIGN_FIRST + 1;  // 162
    EXPECT_EQ(sheet->ShowContextMenu(QPoint()), 162u);
    EXPECT_EQ(matrix->ch, 0x0100);
    EXPECT_EQ(undoSteps(), 1);
    run(QStringLiteral("undo"));
    // The undo replaced the elements, so the matrix is read again before its word is compared.
    matrix = eq->lines[1]->next;
    EXPECT_EQ(matrix->ch, 0x0101);

    // Outside any matrix the dispatcher is handed the code and ignores it.
    sheet->SetCaretElement(line0->next->next);
    const QByteArray before = bytes();
    const int undo = undoSteps(), redo = redoSteps();
    // The menu still returns the code it was given. Outside a matrix the code changes nothing and
    // adds no step.
    EXPECT_EQ(sheet->ShowContextMenu(QPoint()), 162u);
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(undoSteps(), undo);
    EXPECT_EQ(redoSteps(), redo);
    EXPECT_TRUE(messages.shown.empty());
    // A plain character and a null element both refuse the code.
    EXPECT_FALSE(sheet->ApplyElementMenuCode(line0->next, 162));
    EXPECT_FALSE(sheet->ApplyElementMenuCode(nullptr, 162));
}

// ---- the element codes

TEST_F(MenusTest, MatrixCodesSetTheirBitsAsOneUndoStepEach) {
    const struct {
        int code;
        uint16_t before, after;
    } cases[] = {
        {161, 0x0000, 0x0001}, {162, 0x0001, 0x0000}, {163, 0x0000, 0x0002}, {164, 0x0000, 0x0003},
        {165, 0x0000, 0x0004}, {167, 0x0300, 0x0000}, {168, 0x0000, 0x0100}, {169, 0x0000, 0x0200},
        {170, 0x0000, 0x0300}, {171, 0x0000, 0x0400}, {172, 0x0000, 0x0010}, {173, 0x0010, 0x0000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Each case starts from a freshly built fixture, so the history begins empty and one step
        // per code can be counted.
        build();
        matrix->ch = c.before;
        caretInMatrix();
        const QByteArray before = bytes();
        EXPECT_TRUE(sheet->ApplyElementMenuCode(matrix, c.code));
        // The table agrees with MatrixFlagsAfterCode: 164 gives 0x0003, 171 gives 0x0400, and 173
        // clears 0x0010.
        EXPECT_EQ(matrix->ch, c.after);
        EXPECT_EQ(undoSteps(), 1);
        EXPECT_NE(bytes(), before);
        // The same again changes nothing and leaves no further step.
        EXPECT_TRUE(sheet->ApplyElementMenuCode(matrix, c.code));
        EXPECT_EQ(undoSteps(), 1);
        run(QStringLiteral("undo"));
        EXPECT_EQ(bytes(), before);
    }
}

TEST_F(MenusTest, MatrixLinesDialogAndTransposeAreUndoable) {
    caretInMatrix();
    // Cancel: no step.
    EXPECT_TRUE(sheet->ApplyElementMenuCode(matrix, CMD_MATRIX_LINES_DIALOG));
    ASSERT_EQ(dialogs.linesRequests.size(), 1u);
    EXPECT_EQ(dialogs.linesRequests[0].rows, 2);
    EXPECT_EQ(dialogs.linesRequests[0].columns, 2);
    EXPECT_EQ(undoSteps(), 0);
    // OK with a rule between the columns.
    ScriptedEditDialogs::LinesAnswer answer;
    answer.ok = true;
    // Rule bit 0 of the first set, read back below as mask 1.
    SetMatrixRuleBit(answer.rules.data(), 0, 0);
    dialogs.linesAnswers.push_back(answer);
    const QByteArray before = bytes();
    EXPECT_TRUE(sheet->ApplyElementMenuCode(matrix, CMD_MATRIX_LINES_DIALOG));
    EXPECT_EQ(MatrixRuleMask(GetMatrixShape(matrix), 0), 1u);
    EXPECT_EQ(undoSteps(), 1);
    // One undo removes the whole dialog change and restores the bytes taken before it.
    run(QStringLiteral("undo"));
    EXPECT_EQ(bytes(), before);

    matrix = eq->lines[1]->next;
    caretInMatrix();
    EXPECT_TRUE(sheet->ApplyElementMenuCode(matrix, CMD_MATRIX_TRANSPOSE));
    // Cells are listed row by row: w x y z becomes w y x z, so cells 1 and 2 trade places.
    EXPECT_EQ(test::chainText(matrix->children[1]), "y");
    EXPECT_EQ(test::chainText(matrix->children[2]), "x");
    EXPECT_EQ(undoSteps(), 1);
    run(QStringLiteral("undo"));
    EXPECT_EQ(bytes(), before);
}

TEST_F(MenusTest, NumberFormatCodesSetTheResultsOptionsAndShowItAgain) {
    const struct {
        int code;
        int format, angle;
        std::string shown;  // the result's chain for 2/3
    } cases[] = {
        {513, 1, 0, "0.7"},       {515, 3, 0, "0.667"}, {521, 9, 0, "0.666666667"},
        {524, 12, 0, "0.666667"}, {525, 13, 0, "1"},    {529, 0, 3, ""},
        {530, 0, 4, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        build();
        EqElement* result = typeResult(QStringLiteral("2/3"));
        ASSERT_NE(result, nullptr);
        CalcResult r;
        ASSERT_TRUE(GetCalcResult(result, &r));
        const std::string plain = test::chainText(result->children[0]);
        const QByteArray before = bytes();
        const int steps = undoSteps();
        EXPECT_TRUE(sheet->ApplyElementMenuCode(result, c.code));
        uint8_t format = 0, angle = 0;
        GetCalcResultOptions(result, &format, &angle);
        EXPECT_EQ(format, c.format);
        EXPECT_EQ(angle, c.angle);
        CalcResult after;
        ASSERT_TRUE(GetCalcResult(result, &after));
        // Only the display changes: the stored value stays the one computed before.
        EXPECT_EQ(after.value, r.value);
        const std::string chain = test::chainText(result->children[0]);
        if (!c.shown.empty()) {
            EXPECT_EQ(chain, c.shown);
        } else {
            EXPECT_NE(chain, plain);  // a percent or per-mille sign
        }
        EXPECT_EQ(undoSteps(), steps + 1);
        // Applying the same code again counts as handled but adds no further step.
        EXPECT_TRUE(sheet->ApplyElementMenuCode(result, c.code));
        EXPECT_EQ(undoSteps(), steps + 1);
        run(QStringLiteral("undo"));
        EXPECT_EQ(bytes(), before);
    }
    // Every code, one after the other: the format codes leave the unit and
    // the unit codes the format.
    build();
    EqElement* result = typeResult(QStringLiteral("2/3"));
    ASSERT_NE(result, nullptr);
    int format = 0, angle = 0;
    // The codes run downward, so the unit codes come first and end on unit 0 (526). The format
    // codes then run from 13 down to 0 with that unit left in place. For example, 530 gives format
    // 0 with unit 4, and 525 gives format 13 with unit 0.
    for (int code = CMD_NUMBER_FORMAT_LAST; code >= CMD_NUMBER_FORMAT_FIRST; --code) {
        SCOPED_TRACE(code);
        if (code >= CMD_NUMBER_ANGLE_FIRST) angle = code - CMD_NUMBER_ANGLE_FIRST;
        else format = code - CMD_NUMBER_FORMAT_FIRST;
        EXPECT_TRUE(sheet->ApplyElementMenuCode(result, code));
        uint8_t f = 0, a = 0;
        GetCalcResultOptions(result, &f, &a);
        EXPECT_EQ(f, format);
        EXPECT_EQ(a, angle);
    }
    // Only a result takes them.
    EXPECT_FALSE(sheet->ApplyElementMenuCode(line0->next, 515));
}

TEST_F(MenusTest, ResultsNumberFormatIsChosenFromTheContextMenu) {
    EqElement* result = typeResult(QStringLiteral("2/3"));
    ASSERT_NE(result, nullptr);
    // The first element of the result's chain, which puts the caret inside the result.
    sheet->SetCaretElement(result->children[0]->next);  // inside the result
    choice = 514;
    sheet->ShowContextMenu(QPoint());
    // These marks come from the menu built before 514 took effect, so they still show the default
    // format and unit.
    EXPECT_TRUE(shown.checkedIds.count(512));
    EXPECT_TRUE(shown.checkedIds.count(526));
    EXPECT_EQ(test::chainText(result->children[0]), "0.67");
    sheet->ShowContextMenu(QPoint());
    EXPECT_TRUE(shown.checkedIds.count(514));
    EXPECT_FALSE(shown.checkedIds.count(512));
    // The menu built after the change checks 514 and shows its caption, two decimals as X.XX.
    EXPECT_EQ(shown.captionOf(514), "X.XX");
    // The formats past the decimals are named in words.
    EXPECT_EQ(shown.captionOf(522), "General");
    EXPECT_EQ(shown.captionOf(523), "Scientific (1.5 × 10³)");
    EXPECT_EQ(shown.captionOf(524), "Fixed (6 decimals)");
    EXPECT_EQ(shown.captionOf(525), "Whole Number");
}

TEST_F(MenusTest, BracketKindCodesChangeTheBracketsType) {
    EqBuilder b(eq.get());
    EqElement* bracket = b.add(b.line(), 337, 1);
    b.text(bracket->children[0], u"t");
    sheet->SetCaretElement(bracket->children[0]->next);
    for (const int code : {770, 771, 772, 769}) {
        SCOPED_TRACE(code);
        choice = unsigned(code);
        sheet->ShowContextMenu(QPoint());
        // Each kind code sets the bracket's type to the code minus 432: 770 gives 338, and 769
        // gives 337.
        EXPECT_EQ(eq->lines.back()->next->type, code - 432);
    }
    EXPECT_EQ(undoSteps(), 4);
    choice = 769;
    sheet->ShowContextMenu(QPoint());
    // Kind 769 on a bracket already of type 337 changes nothing and pushes no step.
    EXPECT_EQ(undoSteps(), 4);  // already round
    run(QStringLiteral("undo"));
    // The last step undone is the 772 to 769 change, so the bracket is back at type 340.
    EXPECT_EQ(eq->lines.back()->next->type, 340);
    // A bracket of another kind, or no bracket, does not take them.
    EXPECT_FALSE(sheet->ApplyElementMenuCode(matrix, 770));
    EqElement* wide = b.add(b.line(), 349, 1);
    // Type 349 lies outside the four kinds, so the code is refused and the type stays.
    EXPECT_FALSE(sheet->ApplyElementMenuCode(wide, 770));
    EXPECT_EQ(wide->type, 349);
}

TEST_F(MenusTest, CustomSpaceWidthIsAskedAndApplied) {
    EqBuilder b(eq.get());
    EqElement* spaceLine = b.line();
    EqElement* space = b.add(spaceLine, EqTypeSpaceCustom);
    // The space starts half a unit wide. That value is offered as the dialog's starting text.
    SetSpaceAmount(space, 0.5f);
    b.text(spaceLine, u"k");
    // The caret on the line head stands before the space, which is still its target.
    sheet->SetCaretElement(spaceLine);  // before the space
    // Cancel: only the caret moved behind the space.
    choice = CMD_CUSTOM_SPACE_AMOUNT;
    sheet->ShowContextMenu(QPoint());
    ASSERT_EQ(dialogs.stringRequests.size(), 1u);
    EXPECT_EQ(dialogs.stringRequests[0].text, "0.5");
    EXPECT_EQ(dialogs.stringRequests[0].title, LangText(QStringLiteral("LANG_06.xml"), QStringLiteral("gHXS"), 1));
    // Even on cancel the caret ends on the space, but no step is pushed.
    EXPECT_EQ(eq->caret, space);
    EXPECT_EQ(undoSteps(), 0);
    // A width that does not read is asked for again; then 2 mu.
    dialogs.stringAnswers.push_back({true, QStringLiteral("wide")});
    // "wide" does not read as a width, so one message is shown and the dialog is asked again. "2
    // mu" is then taken.
    dialogs.stringAnswers.push_back({true, QStringLiteral("2 mu")});
    EXPECT_TRUE(sheet->ApplyElementMenuCode(space, CMD_CUSTOM_SPACE_AMOUNT));
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_FLOAT_EQ(GetSpaceAmount(space), 2.0f);
    // The low four bits of the space's ch hold 1 once the width is set as "2 mu".
    EXPECT_EQ(space->ch & 0x0F, 1);
    EXPECT_EQ(undoSteps(), 1);
    // The same width again: no step.
    dialogs.stringAnswers.push_back({true, QStringLiteral("2mu")});
    EXPECT_TRUE(sheet->ApplyElementMenuCode(space, CMD_CUSTOM_SPACE_AMOUNT));
    EXPECT_EQ(undoSteps(), 1);
    run(QStringLiteral("undo"));
    // The undo replaced the elements, so the space is read again from the last line.
    space = eq->lines.back()->next;
    EXPECT_FLOAT_EQ(GetSpaceAmount(space), 0.5f);
    EXPECT_FALSE(sheet->ApplyElementMenuCode(line0->next, CMD_CUSTOM_SPACE_AMOUNT));
}

TEST_F(MenusTest, ChemicalMarksAreOneUndoStepAndCancelLeavesNone) {
    EqBuilder b(eq.get());
    EqElement* chem = b.add(b.line(), EqTypeChemForm, 5);
    b.text(chem->children[0], u"Na");
    sheet->SetCaretElement(chem->children[0]->next);
    pageAnswer = [](CDlgGU& dlg) {
        // Mark item (2, 0) on page 0 is set to a dot before the dialog is cancelled. The mark must
        // not stick.
        dlg.GetOrAddItem(0, ChemPageMarkItem(2, 0))->choice = ChemMarkDot;
        return int(IDCANCEL);
    };
    choice = CMD_CHEM_MARKS;
    sheet->ShowContextMenu(QPoint());
    // Cancelling leaves either no payload or one that reads as no marks.
    EXPECT_TRUE(chem->payload.empty() || ChemMarkChoicesOf(chem->payload) == ChemMarkChoices{});
    EXPECT_EQ(undoSteps(), 0);

    pageAnswer = [](CDlgGU& dlg) {
        dlg.GetOrAddItem(0, ChemPageMarkItem(2, 0))->choice = ChemMarkDot;
        return int(IDOK);
    };
    const QByteArray before = bytes();
    sheet->ShowContextMenu(QPoint());
    // With OK the dot is stored in the formula's payload at marks[2][0] as a single undo step.
    EXPECT_EQ(ChemMarkChoicesOf(chem->payload).marks[2][0], ChemMarkDot);
    EXPECT_EQ(undoSteps(), 1);
    run(QStringLiteral("undo"));
    EXPECT_EQ(bytes(), before);
    // The matrix is not a chemical formula, so the code is refused.
    EXPECT_FALSE(sheet->ApplyElementMenuCode(matrix, CMD_CHEM_MARKS));
}

TEST_F(MenusTest, EveryVariantSwapsBothWaysAndIsLaidOut) {
    EqBuilder b(eq.get());
    for (const auto& [first, second] : kSwaps) {
        // Each pair is tried from each side, so all 62 types are inserted and swapped.
        for (const auto& [from, to] : {std::pair{first, second}, std::pair{second, first}}) {
            SCOPED_TRACE(testing::Message() << from << " -> " << to);
            sheet->SetCaretElement(b.line());
            InsertionKey key;
            key.type = from;
            // The insertion goes through InsertElementKey, the same path that typing an element
            // takes, so the element is built and laid out as a typed one.
            sheet->InsertElementKey(key, true);
            EqElement* e = eq->lines.back()->next;
            ASSERT_NE(e, nullptr);
            ASSERT_EQ(e->type, from);
            sheet->ClearUndoStack();  // the history is only so deep
            const QByteArray before = bytes();
            EXPECT_TRUE(sheet->ApplyElementMenuCode(e, CMD_SWAP_VARIANT));
            EXPECT_EQ(e->type, to);
            EXPECT_EQ(undoSteps(), 1);
            // Swapping straight back restores the inserted element byte for byte.
            EXPECT_TRUE(sheet->SwapElementVariant(e));
            EXPECT_EQ(e->type, from);
            EXPECT_EQ(bytes(), before);
        }
    }
    EXPECT_FALSE(sheet->SwapElementVariant(line0->next));
    EXPECT_FALSE(sheet->SwapElementVariant(nullptr));
    // A plain character has no partner, so both the direct call and the menu code refuse it.
    EXPECT_FALSE(sheet->ApplyElementMenuCode(line0->next, CMD_SWAP_VARIANT));
}

TEST_F(MenusTest, RowAndColumnCodesGoThroughTheSheetsMatrixLines) {
    caretInMatrix();
    // Adding a row below the caret's row turns two rows of two into three rows of two, six cells.
    choice = CMD_MOVE_FIRST_KIND + 3;  // a row below
    sheet->ShowContextMenu(QPoint());
    EXPECT_EQ(matrix->children.size(), 6u);
    EXPECT_EQ(undoSteps(), 1);
    choice = CMD_MOVE_SECOND_KIND + 0;  // the column goes
    sheet->ShowContextMenu(QPoint());
    // Removing the caret's column leaves three rows of one cell.
    EXPECT_EQ(matrix->children.size(), 3u);
    EXPECT_EQ(undoSteps(), 2);
}

// Undo and Redo chosen from the context menu while the caret stands in an
// element with submenus: the element handler declines them before any
// snapshot, so the step is undone or redone instead of a blank step being
// pushed and the redo steps lost.
TEST_F(MenusTest, UndoAndRedoFromTheContextMenuInsideAnElement) {
    caretInMatrix();
    run(QStringLiteral("type 1"));
    // Setting the caret ends the typing run, so "2" becomes a second step and not part of the
    // first.
    sheet->SetCaretElement(eq->caret);  // the next character is a step of its own
    run(QStringLiteral("type 2"));
    ASSERT_EQ(undoSteps(), 2);
    const QByteArray typed = bytes();
    run(QStringLiteral("undo"));
    const QByteArray once = bytes();
    // Undo replaced the elements. caretInMatrix still uses the old matrix pointer, which the
    // explicit read further down renews.
    caretInMatrix();
    ASSERT_EQ(redoSteps(), 1);
    ASSERT_EQ(undoSteps(), 1);

    // The matrix handler turns down undo and redo and leaves both counts as they were, so the
    // dispatcher can take them.
    EXPECT_FALSE(sheet->ApplyElementMenuCode(eq->lines[1]->next, CMD_UNDO));
    EXPECT_FALSE(sheet->ApplyElementMenuCode(eq->lines[1]->next, CMD_REDO));
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_EQ(redoSteps(), 1);

    matrix = eq->lines[1]->next;
    caretInMatrix();
    choice = CMD_UNDO;
    sheet->ShowContextMenu(QPoint());
    // Undo from the menu reverts the remaining step: no undo steps and two redo steps.
    EXPECT_EQ(undoSteps(), 0);
    EXPECT_EQ(redoSteps(), 2);
    matrix = eq->lines[1]->next;
    caretInMatrix();
    choice = CMD_REDO;
    sheet->ShowContextMenu(QPoint());
    // Each redo restores one step in turn, first the state after "1" and then the state after "1"
    // and "2", with no redo step left.
    EXPECT_EQ(bytes(), once);
    sheet->ShowContextMenu(QPoint());
    EXPECT_EQ(bytes(), typed);
    EXPECT_EQ(redoSteps(), 0);
    EXPECT_EQ(undoSteps(), 2);
}

}  // namespace
}  // namespace toliva
