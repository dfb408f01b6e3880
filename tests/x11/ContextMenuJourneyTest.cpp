// The sheet's context menu as a user opens it on an X server, with real
// mouse and key events (xdotool) into the built editor, started from a copy
// of the program folder with a fresh home on a document of three lines: "ab",
// a round bracket around t, and a 2 x 2 matrix. A right click on the bracket
// or on the matrix, with the caret in the first line, offers that element's
// submenu and its entry changes that element; so does a right click anywhere
// while the bracket is selected, a right click where nothing is drawn (the
// element at the caret), and the menu key (the caret's cell: rows and
// columns). Each result is read back as the LaTeX copy (Ctrl+A, Ctrl+T)
// and, for the matrix, from the saved document. Under a window manager
// (openbox) and without one.
#include "JourneySupport.h"
#include "ModelFixtures.h"
#include "model/tree/EqBuilder.h"
#include "model/tree/EqElement.h"
#include "model/tree/EqModel.h"
#include "shell/core/AfxFile.h"

#include <QFile>
#include <QImage>

#include <optional>
#include <vector>

namespace toliva {
namespace {

using test::xdotool;

// Run under a window manager (openbox) and without one.
class ContextMenuJourney : public test::EditorJourney, public ::testing::WithParamInterface<const char*> {
protected:
    bool withWindowManager() const { return QLatin1String(GetParam()) == QLatin1String("openbox"); }

    void SetUp() override {
        EditorJourney::SetUp();
        requireTool("xclip");
        if (withWindowManager()) requireTool("openbox");
        if (IsSkipped() || HasFatalFailure()) return;
        if (withWindowManager()) {
            ASSERT_TRUE(wm.start(kPollMs)) << "openbox did not start";
        }
        copyProgramFolder(QStringLiteral("context-menu-journey"));
        document = home.path() + QStringLiteral("/menus.afx");
        EqModel eq(test::builtInStyle());
        EqBuilder b(&eq);
        b.text(b.line(), u"ab", EqTypeCharItalic);
        EqElement* bracket = b.add(b.line(), EqTypeBracketRound, 1);
        b.text(bracket->children[0], u"t", EqTypeCharItalic);
        EqElement* matrix = b.add(b.line(), EqTypeMatrix, 4);
        SetMatrixCounts(matrix, 2, 2);
        const char16_t* cells[] = {u"w", u"x", u"y", u"z"};
        for (int i = 0; i < 4; ++i) b.text(matrix->children[size_t(i)], cells[i], EqTypeCharItalic);
        QString reason;
        ASSERT_TRUE(WriteAfxFile(document, AfxArchiveBytes(&eq, 300, 200), &reason)) << reason.toStdString();
    }

    // The ink of each line of the equation in the sheet, top to bottom, in
    // screen coordinates: bands of rows holding dark pixels. The matrix's
    // rows may come as bands of their own. The sheet's scroll bars (their
    // arrows are dark too) are left out.
    std::vector<QRect> lineBands() {
        const QRect sheet = drawingArea();
        const QImage shot =
            test::screenshot(QStringLiteral("context-menu-sheet-%1.png").arg(QLatin1String(GetParam())), sheet);
        std::vector<QRect> bands;
        QRect band;
        for (int y = 0; y < shot.height(); ++y) {
            QRect row;
            for (int x = 0; x < shot.width(); ++x)
                if (qGray(shot.pixel(x, y)) < 128) row |= QRect(x, y, 1, 1);
            if (row.isEmpty()) {
                if (!band.isEmpty()) bands.push_back(band.translated(sheet.topLeft()));
                band = QRect();
            } else {
                band |= row;
            }
        }
        if (!band.isEmpty()) bands.push_back(band.translated(sheet.topLeft()));
        return bands;
    }

    // The sheet without its scroll bars and border, in screen coordinates.
    QRect drawingArea() const {
        return mainLayout().sheet.translated(mainWindow.topLeft()).adjusted(4, 4, -kScrollBarRoom, -kScrollBarRoom);
    }
    static constexpr int kScrollBarRoom = 40;

    // Opens the menu with a right click at the point (or the menu key when
    // there is none) and walks it with the keys; false when no menu showed.
    bool chooseFromMenu(std::optional<QPoint> at, const QStringList& walk) {
        focusMainWindow();
        const QStringList before = windowsOf(editor.processId());
        if (at) clickAt(*at, 3);
        else keys({QStringLiteral("Menu")});
        const QString menu = waitForNewWindow(before);
        if (menu.isEmpty()) return false;
        test::screenshot(QStringLiteral("context-menu-%1-%2.png").arg(QLatin1String(GetParam())).arg(++shots),
                         test::WindowRect(menu));
        keys(walk);
        EXPECT_TRUE(mainWindowAnswers());
        return true;
    }

    // The document's LaTeX copy (Ctrl+A, Ctrl+T) once it differs from
    // before; the caret is left at the document's end.
    QByteArray latexAfter(const QByteArray& before) {
        focusMainWindow();
        QByteArray latex;
        pollUntil([&] {
            keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+t")});
            return test::clipboardBytes(QStringLiteral("UTF8_STRING"), &latex) && !latex.isEmpty() && latex != before;
        });
        keys({QStringLiteral("ctrl+End")});
        return latex;
    }

    // The matrix's flag word in the saved document (Ctrl+S).
    int savedMatrixFlags() {
        focusMainWindow();
        keys({QStringLiteral("ctrl+s")});
        EXPECT_TRUE(mainWindowAnswers());
        AfxContent saved;
        QString reason;
        if (!ReadAfxFile(document, saved, &reason) || saved.equation->lines.size() < 3) return -1;
        const EqElement* matrix = saved.equation->lines[2]->next;
        return matrix && IsMatrixType(matrix->type) ? matrix->ch : -1;
    }

    QString document;
    int shots = 0;
    test::OpenboxSession wm;
};

QStringList walk(std::initializer_list<const char*> names) {
    QStringList out;
    for (const char* n : names) out << QString::fromLatin1(n);
    return out;
}

TEST_P(ContextMenuJourney, TheMenuActsOnTheElementPointedAtSelectedOrAtTheCaret) {
    startEditor(programs + QStringLiteral("/toliva"), {document}, editorEnvironment());
    ASSERT_FALSE(waitForMainWindow().isEmpty()) << "the editor's window did not appear";
    QByteArray latex = latexAfter({});
    ASSERT_TRUE(latex.contains("(")) << latex.toStdString();
    // Where the three lines are drawn now (the view may have scrolled).
    QRect first, bracket, matrix;
    const auto findLines = [&] {
        keys({QStringLiteral("ctrl+Home")});
        const std::vector<QRect> bands = lineBands();
        ASSERT_GE(bands.size(), 3u) << "the three lines were not found on the sheet";
        first = bands[0];
        bracket = bands[1];
        matrix = QRect();
        for (size_t i = 2; i < bands.size(); ++i) matrix |= bands[i];
    };
    findLines();
    if (HasFatalFailure()) return;

    // On the bracket, the caret in the first line: its kinds; the second,
    // square, is chosen.
    ASSERT_TRUE(chooseFromMenu(bracket.center(), walk({"Down", "Right", "Down", "Return"})));
    latex = latexAfter(latex);
    EXPECT_TRUE(latex.contains("[") && !latex.contains("(")) << latex.toStdString();

    // On the matrix, the caret in the first line: right alignment.
    findLines();
    const int flags = savedMatrixFlags();
    ASSERT_GE(flags, 0);
    findLines();
    ASSERT_TRUE(chooseFromMenu(matrix.center(), walk({"Down", "Right", "Down", "Down", "Return"})));
    EXPECT_EQ(savedMatrixFlags() & 0x0F, 2) << "the matrix was not aligned right";

    // The bracket selected (Shift+End from the start of its line), the
    // click on the first line: curly.
    findLines();
    keys({QStringLiteral("ctrl+Home"), QStringLiteral("Down"), QStringLiteral("Home"), QStringLiteral("shift+End")});
    ASSERT_TRUE(chooseFromMenu(first.center(), walk({"Down", "Right", "Down", "Down", "Return"})));
    latex = latexAfter(latex);
    EXPECT_TRUE(latex.contains("\\{") && !latex.contains("[")) << latex.toStdString();

    // The caret in the bracket (a click on it), the right click where
    // nothing is drawn: the caret's bracket (after the caret's rows and
    // columns), the fourth kind.
    findLines();
    clickAt(bracket.center());
    const QPoint blank(drawingArea().right() - 20, first.center().y());
    ASSERT_TRUE(chooseFromMenu(blank, walk({"Down", "Down", "Right", "Down", "Down", "Down", "Return"})));
    const QByteArray fourth = latexAfter(latex);
    EXPECT_FALSE(fourth.contains("\\{")) << fourth.toStdString();
    EXPECT_NE(fourth, latex);
    latex = fourth;

    // The menu key with the caret in the matrix (a click on its first
    // cell): rows and columns of the caret's cell; a column is added at
    // the left.
    findLines();
    clickAt(QPoint(matrix.left() + 2, matrix.top() + 2));
    ASSERT_TRUE(chooseFromMenu(std::nullopt, walk({"Down", "Right", "Return"})));
    latex = latexAfter(latex);
    EXPECT_EQ(latex.count('&'), 4) << latex.toStdString();  // two rows of three cells
    editor.kill();
    editor.waitForFinished(-1);
}

INSTANTIATE_TEST_SUITE_P(Desktops, ContextMenuJourney, ::testing::Values("openbox", "nowm"));

}  // namespace
}  // namespace toliva

int main(int argc, char** argv) { return toliva::test::RunJourneys(argc, argv); }
