// Every node of every group of the main symbol strip, those behind the
// more-symbols cell included, carried out in the running program on an
// empty equation and between the letters a and b: the LaTeX copy (Ctrl+A,
// Ctrl+T) writes it as something, and the copy read back gives the very
// same elements (types, characters and accents), brackets compared by
// their delimiters.
//
// Keys left out, as they insert nothing of their own or ask first:
// commands (kind 1), the more-symbols cell, the user-symbol panel (6, 1),
// and the keys that open a dialog (the matrix dialog, the custom space, the
// chemical mark, a big operator's own outline). Accents (kind 2) go on the
// letter x. The keys still written as nothing are named with why.
#include "ShellTestSupport.h"

#include "editing/CommandCodes.h"
#include "model/tree/EqDump.h"
#include "model/tree/EqModel.h"
#include "panels/SymbolBarTables.h"
#include "tests/common/ModelFixtures.h"
#include "tex/LaTeX.h"

#include <algorithm>
#include <map>
#include <set>

namespace toliva::test {
namespace {

const char* notInserted(const SymbolKey& k) {
    if (k.kind == 1) return "a command";
    return keyThatAsksFirst(k);
}

// The elements of a chain and of its child chains, as "type:ch" with the
// accents, one after the other; the chain heads are left out. A bracket is
// its two delimiters: the reader makes every pair of delimiters the bracket
// that holds them as codes.
void elementList(const EqElement* head, QStringList* out) {
    for (const EqElement* e = head ? head->next : nullptr; e; e = e->next) {
        QString item = QStringLiteral("%1:%2").arg(e->type).arg(e->ch, 0, 16);
        if (IsBracketType(e->type)) {
            const BracketDelimiters d = GetBracketDelimiters(e);
            item = QStringLiteral("bracket:%1,%2").arg(d.left).arg(d.right);
        }
        if (IsCharType(e->type) || IsGlyphSymbolType(e->type))
            for (uint8_t accent : e->payload) item += QStringLiteral("/%1").arg(accent);
        *out << item;
        for (const EqElement* c : e->children) elementList(c, out);
    }
}

// Keys whose LaTeX is still nothing, with why.
const char* writtenAsNothing(const SymbolKey& k) {
    if (k.kind == 3 && (k.code == 133 || k.code == 134))
        return "an empty stack: only its empty places, which print nothing";
    if (k.kind == 5 && k.code == 57) return "a template of one empty place, which prints nothing";
    if (k.kind == 3 && k.code == EqTypeOperatorLast) return "an operator with neither a character nor an outline";
    if (k.kind == 13 && k.code == 302) return "a glyph without a shape: an empty place of the arrow run";
    return nullptr;
}

class BarCellsLaTeXTest : public ProgramFixture {
protected:
    // The LaTeX copy of the whole equation, as Ctrl+A and Ctrl+T make it;
    // the caret is put back where it was.
    QString copyAsLaTeX() {
        EqModel& eq = *sheet().equation();
        EqElement* caret = eq.caret;
        clipboard.setText(QString());
        sheet().ExecuteCommand(CMD_SELECT_ALL);
        sheet().ExecuteCommand(CMD_COPY_LATEX);
        sheet().ClearSelection(false);
        SetEquationCaret(&eq, caret);
        return clipboard.text();
    }
    QString elementsOf(const EqModel& eq) {
        QStringList items;
        for (const EqElement* line : eq.lines) elementList(line, &items);
        return items.join(QLatin1Char(' '));
    }
};

// Every key is written as something, and what is written reads back to the
// very same elements, but for the keys named above.
TEST_F(BarCellsLaTeXTest, EveryCellIsWrittenAsSomethingAndReadsBack) {
    ASSERT_TRUE(startProgram());
    int tried = 0;
    std::set<QString> namedButFine;
    std::set<QString> named;
    for (int g = 0; g < kMainStripGroupCount; ++g) {
        for (const SymbolKey& key : ExpandBarRecords(MainStripGroups()[size_t(g)].records)) {
            if (notInserted(key)) continue;
            const QString name = QStringLiteral("group %1 key %2 %3").arg(g + 1).arg(key.kind).arg(key.code);
            SCOPED_TRACE(name.toStdString());
            for (bool between : {false, true}) {
                ASSERT_TRUE(doc().OnNewDocument());
                EqModel& eq = *sheet().equation();
                const bool accent = key.kind == 2;
                if (accent || between) sheet().ExecuteSymbolKey(SymbolKey{4, accent ? 'x' : 'a', 0});
                if (between && !accent) {
                    sheet().ExecuteSymbolKey(SymbolKey{4, 'b', 0});
                    SetEquationCaret(&eq, eq.lines.front()->next);
                }
                const QString without = copyAsLaTeX();
                const QString before = elementsOf(eq);
                sheet().ExecuteSymbolKey(key);
                const QString inserted = elementsOf(eq);
                ASSERT_NE(inserted, before) << "nothing inserted";
                const QString copy = copyAsLaTeX();
                ++tried;
                if (writtenAsNothing(key)) {
                    named.insert(name);
                    if (between && copy != without) namedButFine.insert(name + QStringLiteral(" is written"));
                    continue;
                }
                EXPECT_NE(copy, without) << "written as nothing: " << inserted.toStdString();
                EqModel back(eq.settings);
                ReadLaTeXDocument(copy, &back, sheet().texRead, nullptr);
                const QString read = elementsOf(back);
                EXPECT_EQ(read.toStdString(), inserted.toStdString()) << copy.toStdString();
            }
        }
    }
    EXPECT_GT(tried, 1000);
    // Each name still holds: a key named that is now written
    // comes off the list.
    EXPECT_TRUE(namedButFine.empty())
        << QStringList(namedButFine.begin(), namedButFine.end()).join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(named.empty());
}

}  // namespace
}  // namespace toliva::test
