// Every cell of the main symbol strip in the running main window: each
// group's cells pressed and released with the view's mouse events at their
// centres, one cell at a time on an empty equation, and the result (its LaTeX
// and the tree dump) checked against the group's table under
// tests/data/strip/. TOLIVA_WRITE_GOLDENS=1 writes the tables anew.
//
// Cells skipped, since they open a dialog of a part still to come (the
// test shows that the others open none):
// - the more-symbols cell (10000, 10000): the more-symbols picker;
// - kind 5, codes 64 to 66, 76 to 111 and 118 (cases of a chosen size):
//   the matrix dialog;
// - (6, 1): the user-symbol panel;
// - kind 3, code 104: the custom-space dialog;
// - kind 3, code 608 (the chemical-mark dialog after the insertion) and
//   codes 860 to 863 (the symbol selection of a big operator with its own
//   outline): not among the cells a group shows in its built order (they
//   lie behind the more-symbols cell), skipped should an order show them.
// The accents (group 5) go on a letter x typed first, since an accent needs
// a character at the caret.
#include "ShellTestSupport.h"

#include "model/tree/EqDump.h"
#include "model/tree/EqModel.h"
#include "panels/CKwTBPanel.h"
#include "panels/SymbolBarTables.h"
#include "tests/common/TestSupport.h"
#include "tex/LaTeX.h"

#include <QApplication>
#include <QMouseEvent>

#include <map>

namespace toliva::test {
namespace {

constexpr int kAccentGroup = 4;  // 0-based: group 5

QString goldenPath(int group) {
    return QStringLiteral(TOLIVA_SOURCE_DIR "/tests/data/strip/group%1.txt").arg(group + 1, 2, 10, QLatin1Char('0'));
}

// The blocks of a table, by their first line ("== cell N ...").
std::map<int, QString> readBlocks(const QString& path) {
    std::map<int, QString> blocks;
    const QString text = QString::fromUtf8(readFile(path));
    int cell = -1;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("== cell "))) cell = line.mid(8).section(QLatin1Char(':'), 0, 0).toInt();
        if (cell >= 0 && !line.isEmpty()) blocks[cell] += line + QLatin1Char('\n');
    }
    return blocks;
}

void mouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), QPointF(w.mapToGlobal(at)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}

class SymbolStripGroupsTest : public ProgramFixture, public ::testing::WithParamInterface<int> {
protected:
    // The block of one cell: its key, then the LaTeX and the dump of the
    // equation after its press (the dump from its first line on).
    QString resultBlock(int cell, const SymbolKey& key) {
        const EqModel& eq = *sheet().equation();
        QString block = QStringLiteral("== cell %1: %2 %3 %4\n").arg(cell).arg(key.kind).arg(key.code).arg(key.ch);
        block += QStringLiteral("latex: ") + EquationToLaTeX(eq, sheet().texWrite) + QLatin1Char('\n');
        const QString dump = DumpEquation(eq);
        const qsizetype from = dump.indexOf(QStringLiteral("line 0"));
        for (const QString& line : dump.mid(from < 0 ? 0 : from).split(QLatin1Char('\n')))
            if (!line.isEmpty()) block += QStringLiteral("  ") + line + QLatin1Char('\n');
        return block;
    }
};

TEST_P(SymbolStripGroupsTest, EveryCellWithoutADialogInsertsWhatItShows) {
    const int index = GetParam();
    ASSERT_TRUE(startProgram());
    frame().resize(1200, 800);
    QApplication::processEvents();
    CKwTBPanel_Scr* strip = view().symbolStrip();
    ASSERT_NE(strip, nullptr);
    ASSERT_TRUE(strip->isVisible());
    // The stored order is the built one: position = group.
    strip->SetCurrentGroup(index);
    const CKwTBG& group = *strip->group(index);
    ASSERT_EQ(group.rows, MainStripGroups()[size_t(index)].rows);
    ASSERT_EQ(group.cols, MainStripGroups()[size_t(index)].cols);
    // The whole group lies inside the strip.
    ASSERT_GE(group.x, 0);
    ASSERT_LE(group.x + group.width, float(strip->width()));

    const bool write = qEnvironmentVariableIntValue("TOLIVA_WRITE_GOLDENS") == 1;
    const std::map<int, QString> golden = readBlocks(goldenPath(index));
    if (!write) {
        ASSERT_FALSE(golden.empty()) << goldenPath(index).toStdString();
    }
    QString table;
    int pressed = 0;
    for (int cell = 0; cell < group.cellCount(); ++cell) {
        const CKwTBN* node = group.cells()[size_t(cell)].node;
        if (!node) continue;
        const SymbolKey key = node->key();
        QString block;
        if (const char* reason = keyThatAsksFirst(key)) {
            block = QStringLiteral("== cell %1: %2 %3 %4 skipped: %5\n")
                        .arg(cell)
                        .arg(key.kind)
                        .arg(key.code)
                        .arg(key.ch)
                        .arg(QString::fromLatin1(reason));
        } else {
            SCOPED_TRACE(QStringLiteral("cell %1 key %2 %3").arg(cell).arg(key.kind).arg(key.code).toStdString());
            ASSERT_TRUE(doc().OnNewDocument());
            if (index == kAccentGroup) sheet().ExecuteSymbolKey(SymbolKey{4, 'x', 0});
            messages.shown.clear();
            const TBCell& c = group.cells()[size_t(cell)];
            const QPoint at = strip->mapTo(&view(), QPoint(int(c.x + c.width / 2), int(c.y + c.height / 2)));
            mouse(view(), QEvent::MouseButtonPress, at, Qt::LeftButton);
            EXPECT_EQ(strip->pressedKey(), key);
            mouse(view(), QEvent::MouseButtonRelease, at, Qt::NoButton);
            ++pressed;
            // No dialog of a later part was asked for.
            for (const auto& m : messages.shown) ADD_FAILURE() << m.text.toStdString();
            // Something was inserted (or the command ran on the equation).
            block = resultBlock(cell, key);
        }
        table += block;
        if (!write) {
            const auto it = golden.find(cell);
            if (it == golden.end()) {
                ADD_FAILURE() << "cell " << cell << " missing from the table";
            } else {
                EXPECT_EQ(block.toStdString(), it->second.toStdString());
            }
        }
    }
    EXPECT_GT(pressed, 0);
    if (write) {
        ASSERT_TRUE(writeFile(goldenPath(index), table.toUtf8()));
    }
}

INSTANTIATE_TEST_SUITE_P(Groups, SymbolStripGroupsTest, ::testing::Range(0, kMainStripGroupCount),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Group" + std::to_string(info.param + 1);
                         });

}  // namespace
}  // namespace toliva::test
