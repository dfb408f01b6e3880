// The main view's menus, its interface settings dialog, the symbol groups'
// colours and the help documents, with the program running in this process.
#include "ShellTestSupport.h"

#include "../sheet/SheetTestSupport.h"
#include "editing/CommandCodes.h"
#include "model/tree/EqModel.h"
#include "panels/CDialogMoreSym.h"
#include "panels/CDlgToolbar.h"
#include "panels/CKwTBPanel.h"
#include "platform/LangTable.h"
#include "platform/gdiplus/GpTypes.h"
#include "sheet/CKwEESheet.h"
#include "shell/CTolivaApp.h"
#include "shell/CTolivaDoc.h"
#include "shell/CTolivaView.h"
#include "shell/ShellTexts.h"
#include "shell/dialogs/CEESettingDlg.h"
#include "shell/dialogs/ShellEditDialogs.h"
#include "shell/dialogs/ShellMoreSymbols.h"
#include "tex/TeXCode.h"
#include "uikit/CDlgGU.h"
#include "uikit/CKwEMF.h"
#include "uikit/CKwMenu.h"

#include <QApplication>
#include <QFileInfo>
#include <QMouseEvent>

#include <algorithm>
#include <map>
#include <set>

namespace toliva::test {
namespace {

// Registry path under which the strip's per-group colours are kept as DWORD values named "Clr"
// plus a number; the tests below seed these values and read them back through it.
const QString kTbpColour = QStringLiteral("Software\\Toliva\\TBP\\Color");

// A tracked menu as ids in order, "-" for a separator.
struct ShownMenu {
    // Holds the menu's entries in display order: each action as its decimal id, and each separator
    // as "-". This lets a whole layout be compared against one string.
    std::vector<std::string> order;
    // Filled only for actions whose item record is found, so lookups with at() assume that the id
    // was shown with a record.
    std::map<unsigned, QString> captions;  // caption and shortcut as the entry's text
    // Ids whose action was checked, disabled or given an icon by its record; the tests check
    // membership with count().
    std::set<unsigned> checked, greyed, withIcon;

    // Joins the entries with single spaces and no leading or trailing space, e.g. {"8","-","3"}
    // gives "8 - 3"; an empty menu gives "".
    std::string sequence() const {
        std::string out;
        for (const std::string& s : order) out += (out.empty() ? "" : " ") + s;
        return out;
    }
};

// Takes a snapshot of a menu at the moment it would pop up, so the fixture can record its layout
// and state without showing any real popup.
ShownMenu readMenu(const CKwMenu& menu) {
    ShownMenu shown;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            shown.order.push_back("-");
            continue;
        }
        // The id comes from the action itself and the menu's record adds caption, shortcut and
        // icon. An action without a record still lands in order and in the checked and greyed
        // sets, but not in captions.
        const unsigned id = CKwMenu::ActionId(action);
        shown.order.push_back(std::to_string(id));
        if (const CKwMenu::ItemRecord* r = menu.FindRecord(id)) {
            shown.captions[id] = r->caption + r->shortcut;
            if (r->icon) shown.withIcon.insert(id);
        }
        if (action->isChecked()) shown.checked.insert(id);
        if (!action->isEnabled()) shown.greyed.insert(id);
    }
    return shown;
}

// Loads one string from a language table for the given language code, so the expected texts follow
// the language the program is running in.
QString langText(const QString& code, const char* file, const char* group, int item) {
    LangTable table(code, QString::fromLatin1(file));
    return LoadLangString(table, QString::fromLatin1(group), item);
}

// Starts the program in this process and replaces each modal step (menu tracking, the view's
// settings dialog, the sheet's hot-key dialog) with hooks. Tests script the answers through the
// fields below and read back what would have been shown.
class ViewMenusTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        ASSERT_TRUE(startProgram());
        // Every tracked menu is recorded, then the current choice is returned as the picked id;
        // the tests use 0 as a cancelled menu.
        view().trackMenu = [this](CKwMenu& menu, QPoint) {
            menus.push_back(readMenu(menu));
            return choice;
        };
        // Counts each run; without a scripted answer the dialog counts as cancelled.
        view().runSettingsDialog = [this](CDlgGU& dlg) {
            ++settingsRuns;
            return settingsAnswer ? settingsAnswer(dlg) : int(IDCANCEL);
        };
        // Keeps the page folder and the text of item 4 of group 0, the caption the hot-key page
        // names, so tests can see which command the page was opened for.
        sheet().runSettingsDialog = [this](CDlgGU& dlg) {
            hotkeyPages.push_back({dlg.pageFolder, dlg.propertyList.GetItemText(0, 4, false)});
            return hotkeyAnswer ? hotkeyAnswer(dlg) : int(IDCANCEL);
        };
    }
    QString code() const { return context.languageCode(); }

    // "a+b+a" with both a marked (the pattern of the last search).
    void markTwoLetters() {
        ASSERT_TRUE(sheet().InsertLaTeXText(QStringLiteral("a+b+a")));
        // The assertion below requires the element after head to be the first 'a' of the inserted
        // text.
        EqElement* head = sheet().equation()->lines.front();
        ASSERT_EQ(head->next->ch, u'a');
        // The range covers only that first letter. MarkOccurrences then marks each equal letter,
        // here both a's, and the selection is dropped, so later menus see marks but no selection.
        sheet().SelectRange(head, head->next);
        ASSERT_TRUE(sheet().selection().exists());
        sheet().MarkOccurrences();
        sheet().ClearSelection(false);
        ASSERT_TRUE(EquationHasMarks(sheet().equation()));
    }

    std::vector<ShownMenu> menus;
    // Returned by every tracked menu until a test changes it; it defaults to 0.
    unsigned choice = 0;
    int settingsRuns = 0;
    std::function<int(CDlgGU&)> settingsAnswer;
    struct HotkeyPage {
        QString folder, caption;
    };
    std::vector<HotkeyPage> hotkeyPages;
    std::function<int(CDlgGU&)> hotkeyAnswer;
};

// ---- the equation settings

// The settings opened from the menu and cancelled change nothing: an
// unmodified document stays unmodified and no undo step is left; a modified
// one stays modified.
TEST_F(ViewMenusTest, EquationSettingsCancelledLeaveTheDocumentAsItWas) {
    // Counts the settings runs; each of the two passes below must open the dialog once, so the
    // count must end at 2.
    int runs = 0;
    view().editDialogs()->runSettings = [&](CEESettingDlg&) {
        ++runs;
        return int(IDCANCEL);
    };
    // The first pass starts from a clean document; the second first inserts "x" so the document is
    // modified. In both passes, cancelling must keep the flag and the undo count.
    for (bool editedFirst : {false, true}) {
        SCOPED_TRACE(editedFirst);
        if (editedFirst) ASSERT_TRUE(sheet().InsertLaTeXText(QStringLiteral("x")));
        else doc().SetModifiedFlag(false);
        ASSERT_EQ(doc().IsModified(), editedFirst);
        const int steps = sheet().undoHistory().undoCount();
        sheet().ExecuteCommand(CMD_EQ_SETTINGS);
        EXPECT_EQ(doc().IsModified(), editedFirst);
        EXPECT_EQ(sheet().undoHistory().undoCount(), steps);
    }
    EXPECT_EQ(runs, 2);
}

// ---- the tool bar's hot-key menu

TEST_F(ViewMenusTest, HotkeyMenuOnlyForTheCommandsThatTakeOne) {
    // Each of these commands must give a menu holding only entry 3. The second list, which
    // includes neighbours such as 4, 21, 27, 254, 257 and -1, must return false and track no menu
    // at all.
    for (const int command : {5, 6, 22, 23, 24, 25, 26, 255, 256}) {
        SCOPED_TRACE(command);
        menus.clear();
        ASSERT_TRUE(view().ShowHotkeyMenu(command, QPoint(10, 10)));
        ASSERT_EQ(menus.size(), 1u);
        EXPECT_EQ(menus[0].sequence(), "3");
        // The buttons' hot keys are looked up under a key with 0xFFFFF as its first field and 0 as
        // its third. The entry's caption must equal that key's text and must not be empty.
        const SymbolKey key{0xFFFFF, command, 0};
        EXPECT_EQ(menus[0].captions[3], sheet().hotkeys().GetKeysText(key, false));
        EXPECT_FALSE(menus[0].captions[3].isEmpty());
        EXPECT_TRUE(menus[0].withIcon.count(3));
    }
    for (const int command : {27, 0, 1, 4, 21, 227, 254, 257, -1}) {
        SCOPED_TRACE(command);
        menus.clear();
        EXPECT_FALSE(view().ShowHotkeyMenu(command, QPoint(10, 10)));
        EXPECT_TRUE(menus.empty());
    }
    // The default choice 0 picks nothing, so merely showing the menu never opens the hot-key page.
    EXPECT_TRUE(hotkeyPages.empty());
}

TEST_F(ViewMenusTest, ChoosingTheHotkeyEntryBindsTheButtonsCommand) {
    const SymbolKey key{0xFFFFF, CMD_ALIGN_CENTER, 0};
    // The binding is removed first, so the checks below see only what the dialog writes.
    sheet().hotkeys().RemoveBinding(key);
    const int position = HotkeyDialogPosition('Q');
    // The scripted page sets Ctrl and Alt, leaves Shift unset, picks the list position of 'Q' and
    // confirms.
    hotkeyAnswer = [position](CDlgGU& dlg) {
        dlg.SetItemBool(0, 0, true);  // Ctrl
        dlg.SetItemBool(0, 2, true);  // Alt
        dlg.GetOrAddItem(0, 3)->choice = position;
        return int(IDOK);
    };
    choice = 0;  // cancelled: no page
    view().ShowHotkeyMenu(CMD_ALIGN_CENTER, {});
    EXPECT_TRUE(hotkeyPages.empty());
    // Picking entry 3 opens the page exactly once, in the "hot_key" folder, and OK stores vk 'Q'
    // with Ctrl and Alt but no Shift.
    choice = 3;
    view().ShowHotkeyMenu(CMD_ALIGN_CENTER, {});
    ASSERT_EQ(hotkeyPages.size(), 1u);
    EXPECT_EQ(hotkeyPages[0].folder, QStringLiteral("hot_key"));
    const HotkeyTable::Binding bound = sheet().hotkeys().GetBinding(key);
    EXPECT_EQ(bound.vk, 'Q');
    EXPECT_TRUE(bound.ctrl && bound.alt && !bound.shift);
}

// A right click on a bar button opens the hot-key dialog naming the button.
TEST_F(ViewMenusTest, TheHotkeyDialogOfAToolBarButtonNamesTheButton) {
    // The frame is shown at a fixed size so the toolbar lays out its buttons; separators,
    // overflowed buttons and buttons with empty rectangles are skipped.
    frame().resize(1600, 900);
    frame().show();
    QApplication::processEvents();
    CDlgToolbar* bar = view().mainToolbar();
    ASSERT_NE(bar, nullptr);
    choice = 3;
    int clicked = 0;
    for (const auto& button : bar->buttons()) {
        const int command = button->command;
        if (button->isSeparator() || button->overflow || button->rect.isEmpty()) continue;
        // Only buttons for the commands that take a hot key in the menu test above are clicked.
        if (command != 5 && command != 6 && !(command >= 22 && command <= 26) && command != 255 && command != 256)
            continue;
        SCOPED_TRACE(command);
        hotkeyPages.clear();
        // The press goes to the button's centre. Handling may be queued, so events are pumped up
        // to 200 times until a page is recorded.
        const QPointF at = QRectF(button->rect).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        QApplication::sendEvent(bar, &press);
        for (int i = 0; i < 200 && hotkeyPages.empty(); ++i) QApplication::processEvents();
        ASSERT_EQ(hotkeyPages.size(), 1u);
        EXPECT_FALSE(hotkeyPages[0].caption.isEmpty());
        // The caption must be the bare button text, with no tab-separated shortcut part.
        EXPECT_FALSE(hotkeyPages[0].caption.contains(QLatin1Char('\t')));
        if (command == 5) {
            EXPECT_EQ(hotkeyPages[0].caption, QStringLiteral("Colours by Role"));
        }
        ++clicked;
    }
    // At least three qualifying buttons must have been clicked for the loop to prove anything. An
    // unknown command gives an empty caption.
    EXPECT_GE(clicked, 3);
    EXPECT_EQ(view().toolbarButtonCaption(5), QStringLiteral("Colours by Role"));
    EXPECT_TRUE(view().toolbarButtonCaption(987654).isEmpty());
}

// ---- the symbol context menu

TEST_F(ViewMenusTest, SymbolMenuEntriesAndSeparatorsFollowTheirConditions) {
    CTeXCode& tex = *theApp->m_texCode;
    const SymbolKey withHint{1, 209, 0};    // \hphantom
    const SymbolKey more{10000, 10000, 0};  // the more-symbols cell
    const SymbolKey accent{2, 0x2192, 0};
    // These assertions fix the premise of the cases below: of the three keys, only withHint has
    // hint text.
    ASSERT_FALSE(tex.TeXHintText(withHint.kind, withHint.code, withHint.ch).isEmpty());
    ASSERT_TRUE(tex.TeXHintText(more.kind, more.code, more.ch).isEmpty());
    ASSERT_TRUE(tex.TeXHintText(accent.kind, accent.code, accent.ch).isEmpty());
    struct Case {
        bool marks;
        SymbolKey key;
        bool replace;
        bool ownColours;
        const char* expected;
    };
    // From these cases: 8 needs marks and does not appear for the accent key even with marks; 3 is
    // missing only for the more-symbols cell; 2 needs hint text; 4 needs replace mode; 5 needs the
    // groups' own colours; 6 and 7 always appear. Separators fall only between groups that are
    // present.
    const Case cases[] = {
        {true, withHint, true, true, "8 - 3 - 2 - 4 - 6 5 - 7"},
        {false, withHint, false, false, "3 - 2 - 6 7"},
        {true, more, true, true, "8 - 4 - 6 5 - 7"},
        {true, accent, false, false, "3 - 6 7"},  // no replacing with an accent
        {false, more, false, true, "6 5 - 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        if (c.marks) markTwoLetters();
        else ClearEquationMarks(sheet().equation(), true);
        // panelOptions[1] is the option that entry 6 shows checked and toggles.
        settings().panelOptions[1] = c.ownColours;
        menus.clear();
        view().OnSymbolContextMenu(c.key, QPoint(5, 5), c.replace);
        ASSERT_EQ(menus.size(), 1u);
        const ShownMenu& m = menus[0];
        EXPECT_EQ(m.sequence(), c.expected);
        EXPECT_EQ(m.checked.count(6) == 1, c.ownColours);
        // When the hint entry is shown, it is greyed and carries the symbol's hint text; the
        // hot-key entry carries the key's text.
        if (m.captions.count(2)) {
            EXPECT_TRUE(m.greyed.count(2));
            EXPECT_EQ(m.captions.at(2), tex.TeXHintText(c.key.kind, c.key.code, c.key.ch));
        }
        if (m.captions.count(3)) {
            EXPECT_EQ(m.captions.at(3), sheet().hotkeys().GetKeysText(c.key, false));
        }
        // Entries 8, 3 and 5 must carry an icon whenever they are shown.
        for (const unsigned id : {8u, 3u, 5u}) {
            if (m.captions.count(id)) {
                EXPECT_TRUE(m.withIcon.count(id)) << id;
            }
        }
    }
}

TEST_F(ViewMenusTest, SymbolMenuTextsInBothLanguages) {
    for (const int lanSel : {1, 2}) {
        SCOPED_TRACE(lanSel);
        // lanSel switches the language; code() follows it, so the expected texts are reloaded from
        // each language's tables.
        context.lanSel = lanSel;
        markTwoLetters();
        settings().panelOptions[1] = true;
        menus.clear();
        view().OnSymbolContextMenu({1, 209, 0}, {}, true);
        ASSERT_EQ(menus.size(), 1u);
        const auto& captions = menus[0].captions;
        // Entry 8 takes its text from LANG_11.xml, and entries 4 to 7 take items 1 to 4 of gPOP_1
        // in LANG_12.xml.
        const std::pair<unsigned, QString> expected[] = {
            {8, langText(code(), "LANG_11.xml", "gPOP_1", 20)}, {4, langText(code(), "LANG_12.xml", "gPOP_1", 1)},
            {5, langText(code(), "LANG_12.xml", "gPOP_1", 2)},  {6, langText(code(), "LANG_12.xml", "gPOP_1", 3)},
            {7, langText(code(), "LANG_12.xml", "gPOP_1", 4)},
        };
        std::set<QString> distinct;
        for (const auto& [id, text] : expected) {
            EXPECT_FALSE(text.isEmpty()) << id;
            EXPECT_EQ(captions.at(id), text) << id;
            distinct.insert(text);
        }
        // All five texts must differ, so no two entries can share a caption by mistake.
        EXPECT_EQ(distinct.size(), std::size(expected));
        ClearEquationMarks(sheet().equation(), true);
    }
    // The two languages differ for at least this item, so the loop really compared two different
    // sets of text.
    EXPECT_NE(langText(QStringLiteral("en"), "LANG_12.xml", "gPOP_1", 1),
              langText(QStringLiteral("cn"), "LANG_12.xml", "gPOP_1", 1));
}

TEST_F(ViewMenusTest, SymbolMenuChoicesDoWhatTheySay) {
    const SymbolKey alpha{6, 0x3B1, 0};
    markTwoLetters();
    const std::string before = equationText(*sheet().equation());

    // The strip's own actions are not there yet: nothing changes.
    for (const unsigned id : {4u, 5u, 0u}) {
        // For ids 4, 5 and 0, neither the equation, the own-colours option, the settings dialog
        // nor the hot-key page may be touched.
        SCOPED_TRACE(id);
        choice = id;
        settings().panelOptions[1] = true;
        view().OnSymbolContextMenu(alpha, {}, true);
        EXPECT_EQ(equationText(*sheet().equation()), before);
        EXPECT_TRUE(settings().panelOptions[1]);
        EXPECT_EQ(settingsRuns, 0);
        EXPECT_TRUE(hotkeyPages.empty());
    }

    choice = 6;  // the groups' own colours, off and on again
    view().OnSymbolContextMenu(alpha, {}, true);
    EXPECT_FALSE(settings().panelOptions[1]);
    // When the strip exists, turning own colours off fills group 0 with the interface background
    // converted from COLORREF to ARGB.
    if (CKwTBPanel_Scr* strip = view().symbolStrip()) {
        EXPECT_EQ(strip->group(0)->fillColour, gp::ArgbFromColorref(settings().uiBack));
    }
    // choice is still 6, so this second call turns the option back on.
    view().OnSymbolContextMenu(alpha, {}, true);
    EXPECT_TRUE(settings().panelOptions[1]);

    // Entry 7 opens the interface settings dialog, which is counted by the view's settings hook.
    choice = 7;
    view().OnSymbolContextMenu(alpha, {}, true);
    EXPECT_EQ(settingsRuns, 1);

    // Entry 3 opens the hot-key page, captioned with the hint text of the chosen key.
    choice = 3;
    const SymbolKey hinted{1, 209, 0};
    view().OnSymbolContextMenu(hinted, {}, true);
    ASSERT_EQ(hotkeyPages.size(), 1u);
    EXPECT_EQ(hotkeyPages[0].folder, QStringLiteral("hot_key"));
    EXPECT_EQ(hotkeyPages[0].caption, theApp->m_texCode->TeXHintText(1, 209, 0));

    // The symbol takes the place of every marked letter, in one undo step.
    choice = 8;
    // The undo count before the replacement; it must grow by exactly one.
    const int steps = sheet().undoHistory().undoCount();
    view().OnSymbolContextMenu(alpha, {}, true);
    const std::string after = equationText(*sheet().equation());
    EXPECT_EQ(after.find('a'), std::string::npos) << after;
    // No 'a' may remain, and b must sit between two copies of the inserted symbol as equationText
    // writes it. A single Undo must then restore the saved text.
    EXPECT_NE(after.find("[1042]b[1042]"), std::string::npos) << after;
    EXPECT_EQ(sheet().undoHistory().undoCount(), steps + 1);
    EXPECT_FALSE(sheet().copyFreshEquation);
    sheet().Undo();
    EXPECT_EQ(equationText(*sheet().equation()), before);
}

// ---- the strip's right click

TEST_F(ViewMenusTest, StripRightClickOpensTheSymbolMenuOfTheCell) {
    frame().resize(1200, 800);
    // Events are processed after the resize so the strip lays out its cells before their positions
    // are read.
    QApplication::processEvents();
    CKwTBPanel_Scr* strip = view().symbolStrip();
    ASSERT_NE(strip, nullptr);
    // Maps a cell's centre from strip to view coordinates and sends the right press to the view,
    // so the view's own routing of the click to the strip is what gets tested.
    const auto rightClick = [&](int group, int cell) {
        const TBCell& c = strip->group(group)->cells()[size_t(cell)];
        const QPoint at = strip->mapTo(&view(), QPoint(int(c.x + c.width / 2), int(c.y + c.height / 2)));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(view().mapToGlobal(at)), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(&view(), &press);
    };
    settings().panelOptions[1] = true;
    // Own colours are switched on and applied first, so the strip's menus offer entry 5.
    view().ApplyPanelColours(false);

    // Alpha of the fixed Greek group: no replacing, the hot key of its key.
    rightClick(0, 0);
    ASSERT_EQ(menus.size(), 1u);
    // The menu opens with the hot-key entry, offers no entry 4, and the strip records the pressed
    // cell's key as {4, 0x3B1, 0}.
    EXPECT_EQ(menus[0].order.front(), "3");
    EXPECT_EQ(std::count(menus[0].order.begin(), menus[0].order.end(), "4"), 0);
    EXPECT_EQ(strip->pressedKey(), (SymbolKey{4, 0x3B1, 0}));

    // The operators (an orderable group): the cell can take another symbol
    // through the more-symbols picker in replace mode; cancelled, the cell
    // keeps its symbol.
    strip->SetCurrentGroup(2);
    // Entry 4 with a picker hook that cancels: the picker must open once, in replace mode, show no
    // message, and leave the group's order as it was.
    choice = 4;
    messages.shown.clear();
    const std::vector<int> order = strip->group(2)->order();
    std::vector<bool> replaceModes;
    view().moreSymbolsPicker()->runDialog = [&](CDialogMoreSym& d) {
        replaceModes.push_back(d.m_bReplaceMode);
        return int(IDCANCEL);
    };
    rightClick(2, 5);
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(std::count(menus[1].order.begin(), menus[1].order.end(), "4"), 1) << menus[1].sequence();
    EXPECT_EQ(replaceModes, std::vector<bool>{true});
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(strip->group(2)->order(), order);
    // The group's own colour, kept as "Clr3".
    choice = 5;
    // The colour hook returns COLORREF 0x00FF00. The fill becomes 0xFF00FF00 (alpha FF added; the
    // swap of red and blue changes nothing here because both are zero), and group index 2 is saved
    // under "Clr3".
    strip->chooseColour = [](uint32_t& colour) {
        colour = 0x00FF00;
        return true;
    };
    rightClick(2, 5);
    EXPECT_EQ(strip->group(2)->fillColour, 0xFF00FF00u);
    RegKey key;
    int stored = 0;
    ASSERT_TRUE(OpenRegKey(kTbpColour, key));
    EXPECT_TRUE(ReadRegDword(key, QStringLiteral("Clr3"), stored, 0));
    EXPECT_EQ(stored, 0x00FF00);
    // The colours applied again keep it.
    view().ApplyPanelColours(true);
    EXPECT_EQ(strip->group(2)->fillColour, 0xFF00FF00u);

    // The more-symbols cell has no hot key, and an empty press no menu.
    choice = 0;
    // The group's last cell is the more-symbols cell. Its menu, the fourth recorded so far, must
    // not begin with the hot-key entry.
    rightClick(2, strip->group(2)->cellCount() - 1);
    ASSERT_EQ(menus.size(), 4u);
    EXPECT_NE(menus[3].order.front(), "3");

    // Its tab moved to the front through the tab menu, the group keeps its
    // colour when the colours are applied again; the group now third keeps
    // its own.
    const uint32_t secondsColour = strip->group(1)->fillColour;
    // The tab menu hook answers 2 for the press on tab 2's centre, given in global coordinates.
    // The hook is cleared right after, so later presses track no menu.
    strip->trackMenu = [](CKwMenu&, QPoint) { return 2u; };  // to the front
    const StripTab& tab = strip->tabs()[2];
    strip->Press(strip->mapToGlobal(QPoint(int(tab.x + tab.width / 2), int(tab.y + tab.height / 2))), false);
    strip->trackMenu = nullptr;
    // After the move, the first tab was built at position 2, and the groups follow the tabs: group
    // 0 now shows the green of "Clr3", and group 2 shows what group 1 had.
    ASSERT_EQ(strip->tabs()[0].builtPosition, 2);
    view().ApplyPanelColours(true);
    EXPECT_EQ(strip->group(0)->fillColour, 0xFF00FF00u);
    EXPECT_EQ(strip->group(2)->fillColour, secondsColour);
}

// ---- the symbol groups' colours

TEST_F(ViewMenusTest, GroupColoursComeFromTheirOwnValuesOrTheBackground) {
    RegKey key;
    ASSERT_TRUE(OpenRegKey(kTbpColour, key));
    // "Clr1", "Clr11" and "Clr12" are seeded while "Clr2" is left unset, to test a default and the
    // upper end of the range.
    ASSERT_TRUE(WriteRegDword(key, QStringLiteral("Clr1"), 0x0000FF));     // red
    ASSERT_TRUE(WriteRegDword(key, QStringLiteral("Clr11"), 0x00FF0000));  // blue
    ASSERT_TRUE(WriteRegDword(key, QStringLiteral("Clr12"), 0x0000FF00));
    // A fresh settings object with only uiBack set; FillStripGroupColours is static, so it runs
    // without the view.
    AppSettings s;
    s.uiBack = 0x00D0E0F0;
    // A marker value that shows which slots the call wrote.
    constexpr uint32_t kUntouched = 0x12345678;

    s.panelOptions[1] = true;
    std::array<uint32_t, 12> colours;
    colours.fill(kUntouched);
    CTolivaView::FillStripGroupColours(s, colours);
    // COLORREF 0x000000FF becomes ARGB 0xFFFF0000: the red and blue bytes swap and alpha FF is
    // added. Likewise "Clr11" 0x00FF0000 gives 0xFF0000FF in slot 10, while "Clr12" is never read.
    EXPECT_EQ(colours[0], 0xFFFF0000u);
    EXPECT_EQ(colours[1], 0xFFFFBBDBu);  // "Clr2" missing: its default 0xDBBBFF
    EXPECT_EQ(colours[10], 0xFF0000FFu);
    EXPECT_EQ(colours[11], kUntouched);  // the strip has eleven groups

    // With own colours off, every one of the eleven groups gets uiBack: 0x00D0E0F0 gives
    // 0xFFF0E0D0.
    s.panelOptions[1] = false;
    colours.fill(kUntouched);
    CTolivaView::FillStripGroupColours(s, colours);
    for (size_t i = 0; i < 11; ++i) EXPECT_EQ(colours[i], 0xFFF0E0D0u) << i;
    EXPECT_EQ(colours[11], kUntouched);
}

// ---- the interface settings dialog

struct PageItem {
    // One dialog item: its group (page) and item index, the kind that picks how it is read, and
    // the value the defaults button must put there.
    int group, item;
    // The kind selects the getter in pageValue and, in the page-file test, the field type and
    // count expected in the page picture.
    enum Kind { Colour, Number, Flag, Choice } kind;
    int reset;
};
// The dialog's items and their reset values. The tab background resets to
// 0xF0E6E6, which is not its default at load (0xF0E6EA).
const PageItem kPageItems[] = {
    {0, 0, PageItem::Colour, 0xF0F0F0}, {0, 1, PageItem::Flag, 0},          {0, 2, PageItem::Flag, 1},
    {0, 3, PageItem::Choice, 0},        {1, 0, PageItem::Colour, 0xF0E6E6}, {1, 1, PageItem::Colour, 0xAAE6AA},
    {1, 2, PageItem::Number, 50},       {1, 3, PageItem::Number, 25},       {1, 4, PageItem::Number, 75},
    {1, 5, PageItem::Flag, 1},          {1, 6, PageItem::Flag, 1},          {2, 0, PageItem::Number, 2},
    {2, 1, PageItem::Number, 0},
};

// Reads an item as an int: a Flag as 0 or 1, a Choice as its chosen index, and Colour and Number
// items through GetItemInt.
int pageValue(const CKwPGL& list, const PageItem& p) {
    switch (p.kind) {
    case PageItem::Flag: return list.GetItemBool(p.group, p.item) ? 1 : 0;
    case PageItem::Choice: return list.GetItemChoice(p.group, p.item);
    default: return list.GetItemInt(p.group, p.item);
    }
}

// The fields in the dialog's item order.
std::vector<int> fieldValues(const AppSettings& s) {
    // Must match kPageItems entry by entry so whole vectors compare. For example, index 1 is
    // panelOptions[2] for item (0,1), and index 10 is panelOptions[0] for item (1,6).
    return {int(s.uiBack),     s.panelOptions[2], s.panelOptions[3], s.uiSizeStep, int(s.scrTabBack),
            int(s.markerBar),  s.tabGrad,         s.buttonAero,      s.buttonGrad, s.panelOptions[1],
            s.panelOptions[0], s.tilesAero,       s.tilesGrad};
}

std::vector<int> pageValues(const CKwPGL& list) {
    std::vector<int> values;
    for (const PageItem& p : kPageItems) values.push_back(pageValue(list, p));
    return values;
}

std::vector<int> resetValues() {
    std::vector<int> values;
    for (const PageItem& p : kPageItems) values.push_back(p.reset);
    return values;
}

// Presets every field to a value unlike its reset value, so any write by the dialog shows; start
// keeps the snapshot.
class SettingsDialogTest : public ViewMenusTest {
protected:
    void SetUp() override {
        ViewMenusTest::SetUp();
        AppSettings& s = settings();
        s.uiBack = 0x123456;
        s.panelOptions = {false, false, true, false};
        s.uiSizeStep = 3;
        s.scrTabBack = 0x010203;
        s.markerBar = 0x040506;
        s.tabGrad = 10;
        s.buttonAero = 20;
        s.buttonGrad = 30;
        s.tilesAero = 1;
        s.tilesGrad = 5;
        start = fieldValues(s);
    }
    size_t sizeMessages() const {
        // Counts information messages carrying text 1 of gMSG_1 from LANG_12.xml; the tests expect
        // it once for each change of the size step.
        const QString text = langText(code(), "LANG_12.xml", "gMSG_1", 1);
        return size_t(std::count_if(messages.shown.begin(), messages.shown.end(),
                                    [&](const auto& m) { return m.text == text && (m.flags & MB_ICONINFORMATION); }));
    }
    std::vector<int> start;
};

TEST_F(SettingsDialogTest, TheDialogShowsTheFieldsOnTheAppSetPages) {
    // While the dialog runs, the view exposes it and the page shows the folder, title, layout
    // factors, both buttons, three page files and the current fields.
    settingsAnswer = [this](CDlgGU& dlg) {
        EXPECT_EQ(view().settingsDialog(), &dlg);
        EXPECT_EQ(dlg.pageFolder, QStringLiteral("AppSet"));
        EXPECT_EQ(dlg.title, langText(code(), "DlgGU.xml", "gTT_1", 1));
        EXPECT_FALSE(dlg.title.isEmpty());
        EXPECT_FLOAT_EQ(dlg.pageListFraction, 0.26f);
        EXPECT_FLOAT_EQ(dlg.widthFactor, 0.72f);
        EXPECT_FLOAT_EQ(dlg.gridVerticalFraction, -0.1f);
        EXPECT_FLOAT_EQ(dlg.heightFactor, 1.0f);
        EXPECT_TRUE(dlg.showButton3 && dlg.showButton1389);
        EXPECT_EQ(dlg.Grid()->pageFiles.size(), 3);
        EXPECT_EQ(pageValues(dlg.propertyList), start);
        return int(IDCANCEL);
    };
    EXPECT_TRUE(view().ShowAppSettingsDialog());
    EXPECT_EQ(settingsRuns, 1);
    // After Cancel, the view's dialog pointer is cleared and the fields are unchanged.
    EXPECT_EQ(view().settingsDialog(), nullptr);
    EXPECT_EQ(fieldValues(settings()), start);
}

// The main menu's entry names the dialog it opens, in either language.
TEST_F(SettingsDialogTest, TheMenuEntryNamesTheDialogItOpens) {
    for (int lanSel : {1, 2}) {
        SCOPED_TRACE(lanSel);
        context.lanSel = lanSel;
        QString entry;
        // Walks submenus recursively for the settings item and keeps its caption, then returns
        // that id so the sheet runs the command and opens the dialog.
        sheet().trackMenu = [&](CKwMenu& menu, QPoint) -> unsigned {
            std::function<void(const CKwMenu&)> find = [&](const CKwMenu& m) {
                for (QAction* action : m.actions()) {
                    if (auto* sub = qobject_cast<CKwMenu*>(action->menu())) find(*sub);
                    else if (const CKwMenu::ItemRecord* r = m.FindRecord(CKwMenu::ActionId(action));
                             r && CKwMenu::ActionId(action) == unsigned(CMD_APP_SETTINGS))
                        entry = r->caption;
                }
            };
            find(menu);
            return unsigned(CMD_APP_SETTINGS);
        };
        QString title;
        settingsAnswer = [&](CDlgGU& dlg) {
            title = dlg.title;
            return int(IDCANCEL);
        };
        const int runs = settingsRuns;
        sheet().ShowMainMenu(QPoint(10, 10));
        EXPECT_EQ(settingsRuns, runs + 1);
        ASSERT_FALSE(title.isEmpty());
        // The entry's caption must be the dialog's title followed by "...".
        EXPECT_EQ(entry, title + QStringLiteral("...")) << entry.toStdString();
    }
}

TEST_F(SettingsDialogTest, OkAppliesAndCancelKeeps) {
    // These five edits land in field indices 0, 1, 10, 7 and 12; they are applied only in the OK
    // run.
    const auto edit = [](CDlgGU& dlg) {
        dlg.SetItemInt(0, 0, 0xABCDEF);
        dlg.SetItemBool(0, 1, false);
        dlg.SetItemBool(1, 6, true);
        dlg.SetItemInt(1, 3, 60);
        dlg.SetItemInt(2, 1, 7);
    };
    settingsAnswer = [&](CDlgGU& dlg) {
        edit(dlg);
        return int(IDCANCEL);
    };
    view().ShowAppSettingsDialog();
    EXPECT_EQ(fieldValues(settings()), start);

    settingsAnswer = [&](CDlgGU& dlg) {
        edit(dlg);
        return int(IDOK);
    };
    view().ShowAppSettingsDialog();
    std::vector<int> expected = start;
    expected[0] = 0xABCDEF;
    expected[1] = 0;
    expected[10] = 1;
    expected[7] = 60;
    expected[12] = 7;
    EXPECT_EQ(fieldValues(settings()), expected);
    EXPECT_EQ(sizeMessages(), 0u);  // the interface size did not change
}

// The strip draws with what the dialog applied: its background, the flat
// tabs, their darkening and the buttons' shading.
TEST_F(SettingsDialogTest, TheStripTakesTheAppliedStyle) {
    settingsAnswer = [](CDlgGU& dlg) {
        // The background, tab gradient, button shading and item (1,6) set here must reach the
        // panel context and the strip; with item (1,6) off, the tabs are flat.
        dlg.SetItemInt(0, 0, 0x102030);
        dlg.SetItemInt(1, 2, 10);
        dlg.SetItemInt(1, 3, 0);
        dlg.SetItemBool(1, 6, false);
        return int(IDOK);
    };
    view().ShowAppSettingsDialog();
    const PanelContext* panel = view().panelContext();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->uiBack, 0x102030u);
    EXPECT_EQ(panel->tabGrad, 10);
    EXPECT_EQ(panel->buttonAero, 0);
    EXPECT_FALSE(panel->archedTabs);
    EXPECT_EQ(view().symbolStrip()->background, 0x102030u);
}

TEST_F(SettingsDialogTest, DefaultsButtonPutsTheTableValuesOnThePagesOnly) {
    settingsAnswer = [this](CDlgGU& dlg) {
        // Button 1 is the defaults button: it rewrites the page values to the reset column but
        // leaves the settings alone until OK.
        view().OnSettingsPanelButton(&dlg, 1);
        EXPECT_EQ(pageValues(dlg.propertyList), resetValues());
        EXPECT_EQ(fieldValues(settings()), start);
        return int(IDCANCEL);
    };
    view().ShowAppSettingsDialog();
    EXPECT_EQ(fieldValues(settings()), start);

    settingsAnswer = [this](CDlgGU& dlg) {
        view().OnSettingsPanelButton(&dlg, 1);
        return int(IDOK);
    };
    view().ShowAppSettingsDialog();
    // After OK, the fields equal the reset column, including the tab background 0xF0E6E6. The size
    // step goes from 3 to 0, which gives one message.
    EXPECT_EQ(fieldValues(settings()), resetValues());
    EXPECT_EQ(settings().scrTabBack, 0xF0E6E6u);
    EXPECT_EQ(sizeMessages(), 1u);  // 3 -> 0
}

TEST_F(SettingsDialogTest, ApplyButtonAppliesAtOnceAndTellsOfTheSizeOnce) {
    const float scale = context.uiScale;
    settingsAnswer = [this](CDlgGU& dlg) {
        // Size step 5 and tab gradient 99, then button 0 applies them at once. The message shows
        // during the dialog, and the OK that follows adds none, because the step is already 5.
        dlg.GetOrAddItem(0, 3)->choice = 5;
        dlg.SetItemInt(1, 2, 99);
        view().OnSettingsPanelButton(&dlg, 0);
        EXPECT_EQ(settings().uiSizeStep, 5);
        EXPECT_EQ(settings().tabGrad, 99);
        EXPECT_EQ(sizeMessages(), 1u);
        return int(IDOK);
    };
    view().ShowAppSettingsDialog();
    EXPECT_EQ(settings().uiSizeStep, 5);
    EXPECT_EQ(sizeMessages(), 1u);
    // Only a step: the scale of this run stays.
    EXPECT_EQ(context.uiScale, scale);
}

TEST_F(SettingsDialogTest, ButtonsOfAnotherDialogAreIgnored) {
    // A dialog the view did not open: both buttons and a null pointer must change no setting, must
    // not reset this dialog's values (item (0,2) stays 0 although its reset is 1), and must show
    // no message.
    CDlgGU other;
    for (const PageItem& p : kPageItems) other.SetItemInt(p.group, p.item, 0);
    other.GetOrAddItem(0, 3)->choice = 4;
    view().OnSettingsPanelButton(&other, 0);
    view().OnSettingsPanelButton(&other, 1);
    view().OnSettingsPanelButton(nullptr, 0);
    EXPECT_EQ(fieldValues(settings()), start);
    EXPECT_EQ(pageValue(other.propertyList, kPageItems[2]), 0);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SettingsDialogTest, EveryPageOfTheSetShowsItsGroupsItemsInBothLanguages) {
    // Field types of the page pictures: colour box, text, check box, option.
    const std::map<PageItem::Kind, int> types = {
        {PageItem::Colour, 4}, {PageItem::Number, 1}, {PageItem::Flag, 21}, {PageItem::Choice, 19}};
    for (const char* language : {"en", "cn"}) {
        SCOPED_TRACE(language);
        const QStringList pages =
            CDlgGU::CollectPageFiles(programFolder() + QStringLiteral("GenDef/AppSet/") + QLatin1String(language));
        ASSERT_EQ(pages.size(), 3);
        for (int group = 0; group < 3; ++group) {
            SCOPED_TRACE(group);
            CKwEMF page;
            ASSERT_TRUE(page.LoadFile(pages[group]));
            EXPECT_TRUE(page.IsDrawable());
            std::map<int, std::vector<int>> fieldTypes;  // item index -> types of its fields
            for (const PictureField& f : page.fields) {
                EXPECT_EQ(f.kind, 3);
                // Item numbers in the page picture start at 1, hence the -1 to match kPageItems.
                fieldTypes[f.item - 1].push_back(f.type);
            }
            std::map<int, std::vector<int>> expected;
            for (const PageItem& p : kPageItems)
                if (p.group == group)
                    expected[p.item] = std::vector<int>(p.kind == PageItem::Choice ? 6 : 1, types.at(p.kind));
            EXPECT_EQ(fieldTypes, expected);
        }
    }
}

// ---- help

TEST_F(ViewMenusTest, HelpDocumentsAndTheProductPage) {
    // The not-found text that the message must begin with.
    const QString notFound = langText(code(), "LANG_01.xml", "gMSG_2", 1);
    ASSERT_FALSE(notFound.isEmpty());
    struct Case {
        int kind;
        const char* file;
    };
    // Kind -1 is expected to open the same file as kind 2.
    for (const Case c : {Case{0, "Help.pdf"}, Case{2, "OCR_Help.pdf"}, Case{-1, "OCR_Help.pdf"}}) {
        SCOPED_TRACE(c.kind);
        // Missing: the message names the path.
        shell.forcedResult = ShellFileNotFound;
        messages.shown.clear();
        view().OpenHelpDocument(c.kind);
        ASSERT_FALSE(shell.documents.empty());
        const QString path = shell.documents.back();
        // The path must end in Help/, then the language code, then the file name; the message is
        // the not-found text with the path appended.
        EXPECT_TRUE(path.endsWith(QStringLiteral("Help/") + code() + u'/' + QLatin1String(c.file)))
            << path.toStdString();
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, notFound + path);
        // Found: opened, nothing said.
        shell.forcedResult = ShellOpened;
        messages.shown.clear();
        view().OpenHelpDocument(c.kind);
        EXPECT_EQ(shell.documents.back(), path);
        EXPECT_TRUE(messages.shown.empty());
    }
    // Opening documents must never open a URL.
    EXPECT_TRUE(shell.urls.empty());

    const size_t documents = shell.documents.size();
    // Kind 1 opens the product page instead of a file. lanSel 0 is expected to give the same page
    // as 1, and MakerLink must agree with the page that was opened.
    const std::pair<int, const char*> pages[] = {{1, "https://www.ravelt.example/toliva"},
                                                 {2, "https://www.ravelt.example/cn/toliva"},
                                                 {0, "https://www.ravelt.example/toliva"}};
    for (const auto& [lanSel, url] : pages) {
        context.lanSel = lanSel;
        view().OpenHelpDocument(1);
        EXPECT_EQ(shell.urls.back(), QLatin1String(url));
        EXPECT_EQ(MakerLink(MakerProductPage, lanSel), QLatin1String(url));
    }
    // The help menu's web page goes the same way.
    sheet().ExecuteCommand(CMD_ONLINE);
    // Four URLs: three from the loop and one from CMD_ONLINE. No document was opened and no
    // message shown.
    EXPECT_EQ(shell.urls.size(), 4u);
    EXPECT_EQ(shell.documents.size(), documents);
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace toliva::test
