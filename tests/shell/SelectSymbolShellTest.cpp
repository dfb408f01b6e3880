// The font-character picker as the program runs it for its sheet: the big
// operators 860 to 863 take the chosen character's outline on OK, Cancel
// inserts nothing, and OK without a choice keeps the picker open and gives
// the sheet nothing.
#include "ShellTestSupport.h"
#include "model/draw/GlyphOutline.h"
#include "model/tree/EqElement.h"
#include "model/tree/EqModel.h"
#include "model/tree/SymbolKey.h"
#include "panels/CDlgSelSym.h"
#include "sheet/CKwEESheet.h"
#include "shell/CTolivaView.h"
#include "shell/dialogs/ShellEditDialogs.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>

#include <algorithm>

namespace toliva::test {
namespace {

// Drives the font-character picker through the running program, with a test hook on the view's
// edit dialogs standing in for the picker's modal run. Each test sets that hook, sends a symbol
// key to the view, and then searches the sheet's first equation line for an element of the
// requested type. The operator test inserts, inspects and undoes one type at a time. The other
// test checks that neither a cancel nor a refused OK leaves an element behind.
constexpr int kElementKind = 3;

// Depth-first search: it walks the sibling chain and descends into each element's children,
// returning the first match of the given type, or null when the tree holds none.
EqElement* findType(EqElement* head, int32_t type) {
    for (EqElement* e = head; e; e = e->next) {
        if (e->type == type) return e;
        for (EqElement* child : e->children)
            if (EqElement* found = findType(child, type)) return found;
    }
    return nullptr;
}

class SelectSymbolShellTest : public ProgramFixture {
protected:
    // ASSERT_TRUE in a void helper returns only from start, not from the calling test.
    void start() {
        ASSERT_TRUE(startProgram());
        sheet().setFocus();
    }
    EqElement* find(int32_t type) { return findType(sheet().equation()->lines[0], type); }
    // Chooses the character in DejaVu Sans and presses OK.
    void answerWith(char16_t code) {
        // The hook replaces the picker's modal run and reports IDOK only when OnOK accepted the
        // dialog.
        view().editDialogs()->runSelectSymbol = [=, this](CDlgSelSym& d) {
            ++runs;
            d.fontCombo()->setCurrentIndex(d.fontCombo()->findText(QStringLiteral("DejaVu Sans")));
            d.ApplyFontChoice();
            const auto it = std::find(d.m_chars.begin(), d.m_chars.end(), uint16_t(code));
            EXPECT_NE(it, d.m_chars.end());
            const int index = int(it - d.m_chars.begin());
            // Rows hold 12 characters, so index 30 asks for row 2. The cell is computed from the
            // position the scroll actually reached, 1-based: at position 2 that is 30 - 24 + 1 =
            // 7.
            d.ScrollCharactersTo(index / 12);
            d.SelectCharacterCell(index - d.m_scroll.position * 12 + 1);
            d.OnOK();
            return d.result() == QDialog::Accepted ? IDOK : IDCANCEL;
        };
    }
    // Counts hook runs across every answerWith call, so tests compare against a saved value.
    int runs = 0;
};

TEST_F(SelectSymbolShellTest, TheBigOperatorsTakeTheChosenCharacter) {
    start();
    const std::pair<int32_t, char16_t> cases[] = {{860, u'A'}, {861, u'Σ'}, {862, u'x'}, {863, u'∮'}};
    for (const auto& [type, code] : cases) {
        SCOPED_TRACE(type);
        answerWith(code);
        const int before = runs;
        view().TakeSymbolKey(SymbolKey{kElementKind, type, 0});
        // Each key must open the picker exactly once.
        EXPECT_EQ(runs, before + 1);
        EqElement* e = find(type);
        ASSERT_NE(e, nullptr);
        ASSERT_NE(e->glyph, nullptr);
        EXPECT_EQ(e->glyph->charCode, int16_t(code));
        EXPECT_GT(e->glyph->count, 0);
        EXPECT_EQ(e->glyph->m[1], e->glyph->m[2]);
        if (type == 861) {
            // Pending paint events are handled before grabbing, so the screenshot shows the
            // inserted operator.
            QApplication::processEvents();
            EXPECT_TRUE(
                view().grab().save(QDir(screenshotFolder()).filePath(QStringLiteral("selsym_sheet_operator.png"))));
        }
        // Undo must take the inserted element back out, proving the insertion is a single undoable
        // step.
        sheet().Undo();
        EXPECT_EQ(find(type), nullptr);
    }
}

TEST_F(SelectSymbolShellTest, CancelAndAnEmptyChoiceInsertNothing) {
    start();
    // Cancel without touching the dialog.
    view().editDialogs()->runSelectSymbol = [](CDlgSelSym&) { return IDCANCEL; };
    view().TakeSymbolKey(SymbolKey{kElementKind, 860, 0});
    EXPECT_EQ(find(860), nullptr);

    // OK without characters stays open (the message is shown); the user then cancels.
    int refusals = 0;
    view().editDialogs()->runSelectSymbol = [&](CDlgSelSym& d) {
        // Clearing the character list and the scroll count leaves nothing selectable, so OnOK
        // refuses and the dialog stays unaccepted.
        d.m_chars.clear();
        d.m_scroll.count = 0;
        d.OnOK();
        if (d.result() != QDialog::Accepted) ++refusals;
        return d.result() == QDialog::Accepted ? IDOK : IDCANCEL;
    };
    view().TakeSymbolKey(SymbolKey{kElementKind, 861, 0});
    // Exactly one refused OK, and no element reaches the sheet.
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(find(861), nullptr);
}

}  // namespace
}  // namespace toliva::test
