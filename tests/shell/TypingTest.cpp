// Typing in the running program (offscreen) never loses or changes what was
// typed: formulas typed key by key with the TeX prompt bar on, into the sheet
// and into the LaTeX pane, give what pasting their text gives; the pane keeps
// its unapplied edits across a mode switch; the pane's two commands act only
// in LaTeX mode; the calculation switch follows "res_echotype" from the
// start; decimal numbers are set without a kern at their point; replacing
// marks needs a selection; a conversion error leaves the typed text.
#include "ShellTestSupport.h"
#include "TestSupport.h"

#include "../sheet/SheetTestSupport.h"
#include "editing/CommandCodes.h"
#include "model/layout/EqLayout.h"
#include "model/layout/EqSpacing.h"
#include "model/tree/EqDump.h"
#include "model/tree/EqElement.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqTypes.h"
#include "model/tree/SymbolKey.h"
#include "sheet/CDialogTeXEdt.h"
#include "sheet/CDlgTeXPromptBar.h"
#include "sheet/CKwEESheet.h"
#include "sheet/CLaTeXWnd.h"
#include "uikit/QtMessageSink.h"

#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>

namespace toliva::test {
namespace {

// Characters typed with Shift on a US keyboard.
bool needsShift(QChar c) { return (c >= u'A' && c <= u'Z') || QStringLiteral("~!@#$%^&*()_+{}|:\"<>?").contains(c); }

// The canonical tree without the caret's place.
QString tree(const EqModel& eq) {
    QStringList lines = DumpEquation(eq).split(QLatin1Char('\n'));
    lines.removeIf([](const QString& l) { return l.startsWith(QLatin1String("caret")); });
    return lines.join(QLatin1Char('\n'));
}

// Real formulas as a person types them. A command name is never followed
// directly by a digit, space, comma or period: those pick from the prompt bar
// while it shows for a name.
const char* const kFormulas[] = {
    "\\frac{1}{n^2}",
    "\\frac{\\sqrt{\\pi}}{2}",
    "\\frac{\\pi^2}{6}",
    "\\sqrt[3]{x+1}",
    "\\sum_{k=1}^{n}k^2",
    "\\int_{0}^{1}x^2dx",
    "\\lim_{x\\to\\infty}\\frac{1}{x}",
    "\\alpha+\\beta=\\gamma",
    "\\begin{pmatrix}a&b\\\\c&d\\end{pmatrix}",
    "\\left(\\frac{a}{b}\\right)^2",
    "\\text{for all}x>0",
    "\\vec{v}\\cdot\\vec{w}",
    "\\mathbf{A}^{-1}",
    "\\hat{x}_i",
    "\\begin{bmatrix}1&0\\\\0&1\\end{bmatrix}",
    "\\binom{n}{k}",
    "\\overline{z}+\\underline{w}",
    "\\left[x^2+y^2\\right]",
    "\\sin^2\\theta+\\cos^2\\theta=1",
    "\\frac{d}{dx}e^{x}=e^{x}",
    "\\int_{0}^{\\infty}t^{z-1}e^{-t}dt",
    "\\frac{-b\\pm\\sqrt{b^2-4ac}}{2a}",
    "\\{x|x>0\\}",
    "\\alpha\\,\\beta",
    "\\Gamma(\\frac{1}{2})",
};

class TypingTest : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        ASSERT_TRUE(startProgram());
        frame().resize(1200, 800);
        QApplication::processEvents();
        // The defaults: TeX typing and the prompt bar for both sides.
        ASSERT_TRUE(context.option(OptTeXTyping));
        ASSERT_TRUE(context.option(OptPromptForSheet));
        ASSERT_TRUE(context.option(OptPromptForSource));
    }

    QWidget* editor() { return view().latexPane()->editor().control(); }
    bool barShows() { return view().promptBar()->isVisible(); }

    // Types text key by key; true when the prompt bar showed on the way.
    bool type(QWidget* w, const QString& text) {
        bool barShown = false;
        for (QChar c : text) {
            key(w, c.toUpper().unicode(), needsShift(c) ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
            barShown = barShown || barShows();
        }
        return barShown;
    }
    // The sheet emptied: every line selected and deleted.
    void emptySheet() {
        key(&sheet(), Qt::Key_A, Qt::ControlModifier);
        key(&sheet(), Qt::Key_Delete);
    }
    // What pasting the text into an empty sheet gives.
    QString pasted(const QString& text) {
        emptySheet();
        clipboard.setText(text);
        key(&sheet(), Qt::Key_V, Qt::ControlModifier);
        const QString t = tree(*sheet().equation());
        emptySheet();
        return t;
    }
    void toLaTeXMode() {
        if (settings().viewMode != 1) key(&sheet(), Qt::Key_Tab, Qt::ControlModifier);
        ASSERT_EQ(settings().viewMode, 1);
    }
    void toVisualMode() {
        if (settings().viewMode != 0) key(editor(), Qt::Key_Tab, Qt::ControlModifier);
        ASSERT_EQ(settings().viewMode, 0);
    }
    QString paneText() { return view().latexPane()->editor().editorText(); }
    // The cell of the prompt bar's shown page that holds the candidate; -1
    // when none does.
    int shownCellOf(const QString& candidate) {
        const auto& list = view().promptBar()->list();
        for (int i = 0; i < list.shownCount(); ++i)
            if (list.candidates()[size_t(list.candidateInCell(i))].text == candidate) return i;
        return -1;
    }
    // The formula typed key by key into the emptied pane (the prompt bar
    // showing on the way) and applied with Shift+Enter gives the expected
    // tree; back in the visual mode after.
    void typedIntoThePaneGives(const QString& latex, const QString& expected) {
        emptySheet();
        toLaTeXMode();
        view().latexPane()->editor().SetEditorText(QString());
        EXPECT_TRUE(type(editor(), latex)) << "the prompt bar never showed";
        EXPECT_EQ(paneText(), latex);
        key(editor(), Qt::Key_Return, Qt::ShiftModifier, QStringLiteral("\r"));
        EXPECT_EQ(tree(*sheet().equation()), expected) << text();
        toVisualMode();
    }
    std::string text() { return equationText(*sheet().equation()); }
};

TEST_F(TypingTest, FormulasTypedKeyByKeyGiveWhatPastingGivesInBothModes) {
    for (const char* formula : kFormulas) {
        SCOPED_TRACE(formula);
        const QString latex = QString::fromLatin1(formula);
        const QString expected = pasted(latex);
        ASSERT_TRUE(expected.contains(QLatin1String("type="))) << "the paste gave nothing";

        // Into the sheet, then Enter.
        toVisualMode();
        sheet().setFocus();
        emptySheet();
        EXPECT_TRUE(type(&sheet(), latex)) << "the prompt bar never showed";
        key(&sheet(), Qt::Key_Return);
        EXPECT_EQ(tree(*sheet().equation()), expected) << text();
        EXPECT_FALSE(barShows());

        // Into the pane, then Shift+Enter applies it.
        typedIntoThePaneGives(latex, expected);
    }
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text.toStdString();
}

TEST_F(TypingTest, APickedFractionWaitsInItsNumeratorAndADigitThereIsTyped) {
    sheet().setFocus();
    type(&sheet(), QStringLiteral("\\fr"));
    ASSERT_TRUE(barShows());
    // The cell that holds "frac{}{}".
    const int cell = shownCellOf(QStringLiteral("frac{}{}"));
    ASSERT_GE(cell, 0);
    ASSERT_LT(cell, 9);
    key(&sheet(), Qt::Key_1 + cell, {}, QString(QChar(u'1' + cell)));
    EXPECT_FALSE(barShows());
    // 1, Tab, n: the numerator and the denominator.
    type(&sheet(), QStringLiteral("1"));
    key(&sheet(), Qt::Key_Tab);
    type(&sheet(), QStringLiteral("n"));
    EXPECT_EQ(text(), "[128:1|n]");
}

TEST_F(TypingTest, ThePaneKeepsUnappliedEditsAcrossAModeSwitch) {
    sheet().setFocus();
    type(&sheet(), QStringLiteral("x+1"));
    const std::string typed = text();

    // Entering refills the pane from the equation.
    toLaTeXMode();
    const QString loaded = paneText();
    ASSERT_TRUE(loaded.contains(QLatin1Char('x')));
    // An edit, not applied; Ctrl+Tab out and in again: it stays, silently.
    // Inside the delimiters, after the "x".
    CLaTeXWnd& source = view().latexPane()->editor();
    source.Send(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(loaded.indexOf(QLatin1Char('x')) + 1));
    type(editor(), QStringLiteral("+y"));
    const QString edited = paneText();
    ASSERT_TRUE(edited.contains(QLatin1String("x+y"))) << edited.toStdString();
    toVisualMode();
    EXPECT_EQ(text(), typed) << "nothing is applied without the user";
    toLaTeXMode();
    EXPECT_EQ(paneText(), edited);
    EXPECT_TRUE(messages.shown.empty());

    // The equation changes meanwhile: the pane keeps its text and says that
    // applying it replaces those changes.
    toVisualMode();
    type(&sheet(), QStringLiteral("z"));
    const std::string changed = text();
    ASSERT_NE(changed.find('z'), std::string::npos) << changed;
    toLaTeXMode();
    EXPECT_EQ(paneText(), edited);
    EXPECT_EQ(text(), changed);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, SourceWindowMessage(context.languageCode(), 3, QString()));
    EXPECT_FALSE(messages.shown[0].text.isEmpty());

    // Applied: the equation takes it; then a visual edit, and entering shows
    // the equation again.
    key(editor(), Qt::Key_Return, Qt::ShiftModifier, QStringLiteral("\r"));
    EXPECT_NE(text().find('y'), std::string::npos) << text();
    toVisualMode();
    type(&sheet(), QStringLiteral("w"));
    toLaTeXMode();
    EXPECT_TRUE(paneText().contains(QLatin1Char('w'))) << paneText().toStdString();
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(TypingTest, ThePanesCommandsActOnlyInLaTeXMode) {
    sheet().setFocus();
    type(&sheet(), QStringLiteral("a"));
    // Stale pane text from an earlier visit.
    toLaTeXMode();
    view().latexPane()->editor().SetEditorText(QStringLiteral("\\beta"));
    toVisualMode();
    type(&sheet(), QStringLiteral("b"));
    const std::string visual = text();
    // As a hotkey runs them.
    sheet().ExecuteSymbolKey(SymbolKey{1, CMD_TEX_TO_EQUATION, 0});
    EXPECT_EQ(text(), visual) << "stale pane text overwrote the equation";
    sheet().ExecuteSymbolKey(SymbolKey{1, CMD_EQUATION_TO_TEX, 0});
    EXPECT_EQ(paneText(), QStringLiteral("\\beta"));

    // In LaTeX mode both act.
    toLaTeXMode();
    messages.shown.clear();
    sheet().ExecuteSymbolKey(SymbolKey{1, CMD_EQUATION_TO_TEX, 0});
    EXPECT_FALSE(paneText().contains(QLatin1String("beta")));
    view().latexPane()->editor().SetEditorText(QStringLiteral("\\gamma"));
    sheet().ExecuteSymbolKey(SymbolKey{1, CMD_TEX_TO_EQUATION, 0});
    EXPECT_EQ(text().find('a'), std::string::npos) << text();
    EXPECT_EQ(sheet().equation()->lines.front()->next->ch, 0x03B3);
}

TEST_F(TypingTest, TheCalculationSwitchFollowsTheStoredTriggerFromTheStart) {
    struct Case {
        int trigger;  // "res_echotype"
        bool atOnce;  // a typed "=" evaluates
    };
    for (const Case c : {Case{1, false}, Case{0, true}}) {
        SCOPED_TRACE(c.trigger);
        stopProgram();
        {
            RegKey key;
            ASSERT_TRUE(OpenRegKey(kAppSettings, key));
            ASSERT_TRUE(WriteRegDword(key, QStringLiteral("res_echotype"), c.trigger));
        }
        ASSERT_TRUE(startProgram());
        ASSERT_TRUE(context.option(OptAutoCalc));
        sheet().setFocus();
        type(&sheet(), QStringLiteral("2+3="));
        EXPECT_EQ(text().find('5') != std::string::npos, c.atOnce) << text();
        key(&sheet(), Qt::Key_Return, Qt::ShiftModifier, QStringLiteral("\r"));
        EXPECT_NE(text().find('5'), std::string::npos) << text();
        EXPECT_EQ(sheet().equation()->lines.size(), c.atOnce ? 2u : 1u) << "Shift+Enter evaluated instead of breaking";
    }
}

TEST_F(TypingTest, ADecimalPointBetweenDigitsIsSetWithoutAKern) {
    sheet().setFocus();
    // Typed, and calculated: 1.5+2.75= gives 4.25.
    type(&sheet(), QStringLiteral("1.5+2.75="));
    ASSERT_TRUE(context.option(OptAutoCalc));
    QApplication::processEvents();
    const EqModel& eq = *sheet().equation();
    const std::string all = text();
    ASSERT_NE(all.find("4.25"), std::string::npos) << all;
    // Every point between two digits: the gaps on both sides are the plain
    // gap between two digits that are not both '1'.
    int points = 0;
    std::vector<const EqElement*> todo{eq.lines.front()};
    while (!todo.empty()) {
        const EqElement* head = todo.back();
        todo.pop_back();
        for (const EqElement* e = head->next; e; e = e->next) {
            for (const EqElement* c : e->children) todo.push_back(c);
            if (e->ch != u'.' || !IsDigitElement(e->prev) || !IsDigitElement(e->next)) continue;
            ++points;
            EXPECT_FLOAT_EQ(CharGapAfter(e->prev), SpacingOf(e->prev, SpacingElementGap)) << "before the point";
            EXPECT_FLOAT_EQ(CharGapAfter(e), SpacingOf(e, SpacingElementGap)) << "after the point";
        }
    }
    EXPECT_EQ(points, 3) << all;
}

TEST_F(TypingTest, ReplaceMarkedWithoutASelectionKeepsTheMarkedRuns) {
    sheet().setFocus();
    type(&sheet(), QStringLiteral("ab+ab"));
    // "a" selected and marked wherever it stands, then the selection gone.
    key(&sheet(), Qt::Key_Home);
    key(&sheet(), Qt::Key_Right, Qt::ShiftModifier);
    key(&sheet(), Qt::Key_F3);
    ASSERT_TRUE(EquationHasMarks(sheet().equation()));
    key(&sheet(), Qt::Key_End);
    const std::string before = text();
    sheet().ExecuteCommand(CMD_REPLACE_MARKED);
    EXPECT_EQ(text(), before);
    // With a selection the marks take it.
    key(&sheet(), Qt::Key_Left, Qt::ShiftModifier);
    sheet().ExecuteCommand(CMD_REPLACE_MARKED);
    EXPECT_EQ(text(), "bb[1042]bb");
}

TEST_F(TypingTest, ATypedTextThatDoesNotConvertStaysAndTypingGoesOn) {
    sheet().setFocus();
    type(&sheet(), QStringLiteral("\\frac{"));
    key(&sheet(), Qt::Key_Return);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(text(), "\\frac{");
    EXPECT_EQ(sheet().equation()->caret->ch, u'{');
    // The message asked nothing: the keys that follow reach the sheet.
    type(&sheet(), QStringLiteral("1}{n^2}"));
    key(&sheet(), Qt::Key_Return);
    const std::string converted = text();
    EXPECT_EQ(converted.rfind("[128:1|n", 0), 0u) << converted;
    EXPECT_EQ(converted.find('\\'), std::string::npos) << converted;
}

// A command name inside a group still open, ended by a space: the space
// picks the command from the prompt bar, and stays in the text.
const char* const kSpacedFormulas[] = {
    "\\sqrt{\\sin x}",
    "\\frac{\\partial f}{\\partial x}",
    "\\frac{\\alpha x}{2}",
};

TEST_F(TypingTest, ASpaceAfterACommandInAnOpenGroupPicksItAndStaysInTheText) {
    for (const char* formula : kSpacedFormulas) {
        SCOPED_TRACE(formula);
        const QString latex = QString::fromLatin1(formula);
        const QString expected = pasted(latex);
        ASSERT_TRUE(expected.contains(QLatin1String("type="))) << "the paste gave nothing";

        toVisualMode();
        sheet().setFocus();
        emptySheet();
        EXPECT_TRUE(type(&sheet(), latex)) << "the prompt bar never showed";
        EXPECT_EQ(text(), formula) << "the typed text differs before Enter";
        key(&sheet(), Qt::Key_Return);
        EXPECT_EQ(tree(*sheet().equation()), expected) << text();

        typedIntoThePaneGives(latex, expected);
    }
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text.toStdString();
}

// A whole command name ended by Space keeps that command, whatever other
// name the bar holds for letters like it ("\right" is no
// "\rightthreetimes", "\end" no "\yen", "\hline" no "\hskip" with its
// unit); a name begun still completes ("\alp" gives alpha). In the sheet a
// command that cannot convert yet stays typed with the space after it; in
// the pane the text is what was typed.
TEST_F(TypingTest, SpaceAfterAWholeCommandNameKeepsTheCommand) {
    struct Case {
        const char* typed;
        const char* sheet;  // the sheet's line after typing (equationText)
        const char* pane;   // the pane's text after typing
    };
    const Case cases[] = {
        {"\\right ", "\\right ", "\\right "}, {"\\end ", "\\end ", "\\end "},
        {"\\hline ", "\\hline ", "\\hline "}, {"\\limits ", "\\limits ", "\\limits "},
        {"\\bigl ", "\\bigl ", "\\bigl "},    {"\\left( x \\right )", "\\left( x \\right )", "\\left( x \\right )"},
        {"\\alp ", "[2]", "\\alpha "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromLatin1(c.typed);
        // The bar holds the whole name first when Space comes.
        const qsizetype space = typed.lastIndexOf(QLatin1Char(' '));
        const QString name = typed.left(space).mid(typed.left(space).lastIndexOf(QLatin1Char('\\')) + 1);

        toVisualMode();
        sheet().setFocus();
        emptySheet();
        type(&sheet(), typed.left(space));
        ASSERT_TRUE(barShows());
        EXPECT_EQ(view()
                      .promptBar()
                      ->list()
                      .candidates()[size_t(view().promptBar()->list().candidateInCell(0))]
                      .text.toStdString(),
                  name == u"alp" ? "alpha" : name.toStdString());
        type(&sheet(), typed.mid(space));
        EXPECT_EQ(text(), c.sheet);
        EXPECT_FALSE(barShows());

        emptySheet();
        toLaTeXMode();
        view().latexPane()->editor().SetEditorText(QString());
        type(editor(), typed);
        EXPECT_EQ(paneText().toStdString(), c.pane);
        toVisualMode();
    }
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text.toStdString();

    // The brackets typed so convert with Enter, as pasted.
    const QString brackets = QStringLiteral("\\left( x \\right )");
    const QString expected = pasted(brackets);
    ASSERT_TRUE(expected.contains(QLatin1String("type=Bracket"))) << expected.toStdString();
    toVisualMode();
    sheet().setFocus();
    emptySheet();
    type(&sheet(), brackets);
    key(&sheet(), Qt::Key_Return);
    EXPECT_EQ(tree(*sheet().equation()), expected) << text();
    typedIntoThePaneGives(brackets, expected);
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text.toStdString();
}

// Space after a command the reader knows by its own code keeps it (\sgn is
// no \sin, \choose no \cancel, \over no \overset), and after a name begun
// gives the symbol meant (\ti is \times, \be \beta, \cd \cdot), never a name
// that draws nothing (\tiny, \begin, \cr). Typed key by key into the sheet
// (Enter converting what stays typed) and into the pane (applied with
// Shift+Enter), each gives what its whole text pasted gives. In the sheet a
// "{" makes a bracket of its own, so a word that takes the parts on both
// of its sides (\choose, \over) is typed into the pane only.
TEST_F(TypingTest, SpaceKeepsACommandTheReaderKnowsAndCompletesABegunNameToItsSymbol) {
    struct Case {
        const char* typed;
        const char* pane;   // the pane's text after typing
        const char* meant;  // what pasted gives the same formula
        bool sheet;         // typed into the sheet too
    };
    const Case cases[] = {
        {"\\sgn x", "\\sgn x", "\\sgn x", true},
        {"\\sech x", "\\sech x", "\\sech x", true},
        {"\\arccot x", "\\arccot x", "\\arccot x", true},
        {"\\liminf x", "\\liminf x", "\\liminf x", true},
        {"a\\ti b", "a\\times b", "a\\times b", true},
        {"\\be x", "\\beta x", "\\beta x", true},
        {"a\\cd b", "a\\cdot b", "a\\cdot b", true},
        {"{n \\choose k}", "{n \\choose k}", "{n \\choose k}", false},
        {"{a \\over b}", "{a \\over b}", "{a \\over b}", false},
        {"{a \\atop b}", "{a \\atop b}", "{a \\atop b}", false},
        {"{n \\brack k}", "{n \\brack k}", "{n \\brack k}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromLatin1(c.typed);
        const QString expected = pasted(QString::fromLatin1(c.meant));
        ASSERT_FALSE(expected.isEmpty());

        if (c.sheet) {
            toVisualMode();
            sheet().setFocus();
            emptySheet();
            EXPECT_TRUE(type(&sheet(), typed)) << "the prompt bar never showed";
            if (tree(*sheet().equation()).contains(QLatin1String("type=CharText"))) key(&sheet(), Qt::Key_Return);
            EXPECT_EQ(tree(*sheet().equation()).toStdString(), expected.toStdString()) << text();
        }

        emptySheet();
        toLaTeXMode();
        view().latexPane()->editor().SetEditorText(QString());
        EXPECT_TRUE(type(editor(), typed)) << "the prompt bar never showed";
        EXPECT_EQ(paneText().toStdString(), c.pane);
        key(editor(), Qt::Key_Return, Qt::ShiftModifier, QStringLiteral("\r"));
        EXPECT_EQ(tree(*sheet().equation()).toStdString(), expected.toStdString()) << text();
        toVisualMode();
    }
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text.toStdString();
}

// "\int" and the integral with both limits from the bar: the caret waits in
// the lower limit, where the candidate puts it.
TEST_F(TypingTest, AnIntegralWithLimitsFromTheBarWaitsInItsLowerLimit) {
    sheet().setFocus();
    type(&sheet(), QStringLiteral("\\int"));
    ASSERT_TRUE(barShows());
    const int cell = shownCellOf(QStringLiteral("int_{}^{}"));
    ASSERT_GE(cell, 0);
    ASSERT_LT(cell, 9);
    key(&sheet(), Qt::Key_1 + cell, {}, QString(QChar(u'1' + cell)));
    EXPECT_FALSE(barShows());
    type(&sheet(), QStringLiteral("0"));
    // Upper limit, lower limit, operand.
    EXPECT_EQ(text(), "[290:|0|]");
}

// Enter again on a text that still does not convert leaves the one notice
// showing (the notices as the program shows them, not recorded).
TEST_F(TypingTest, ASecondEnterOnTextThatDoesNotConvertStacksNoSecondNotice) {
    QtMessageSink shown;
    ScopedMessageSink guard(&shown);
    auto notices = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(w) && w->isVisible()) ++n;
        return n;
    };
    sheet().setFocus();
    type(&sheet(), QStringLiteral("\\frac{"));
    key(&sheet(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(notices(), 1);
    key(&sheet(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(notices(), 1) << "a second notice stacked on the first";
    EXPECT_EQ(text(), "\\frac{");
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(w)) w->close();
    QApplication::processEvents();
}

// Letters read from typed LaTeX take the reader's style (italic) and the
// typing colour; the typing style (here Italic off) is for typed
// characters only.
TEST_F(TypingTest, LettersFromTypedLaTeXAreItalicInTheTypingColourWhateverTheTypingStyle) {
    sheet().setFocus();
    key(&sheet(), Qt::Key_I, Qt::ControlModifier);  // Italic off
    ASSERT_EQ(sheet().typingType, EqTypeCharUpright);
    // The colour command (tool bar and menu) with a colour chosen in its dialog.
    dialogs.answers.push_back(ScriptedDialogService::Answer::withColour(QColor(0x20, 0x60, 0xA0)));
    sheet().ExecuteSymbolKey(SymbolKey{1, CMD_COLOUR, 0});
    const gp::ARGB colour = 0xFF2060A0;
    ASSERT_EQ(sheet().equation()->currentColour, colour);

    // Converted by Enter, then one converted by the space that picks it.
    type(&sheet(), QStringLiteral("\\frac{\\alpha x}{y}"));
    key(&sheet(), Qt::Key_Return);
    type(&sheet(), QStringLiteral("\\beta z"));
    EXPECT_EQ(text(), "[128:[2]x|y][2]z");
    const EqElement* frac = sheet().equation()->lines.front()->next;
    const EqElement* beta = frac->next;
    EXPECT_EQ(beta->ch, 0x03B2);
    EXPECT_EQ(beta->type, EqTypeCharItalic);
    EXPECT_EQ(beta->colour, colour);
    int letters = 0;
    std::vector<const EqElement*> todo{frac};
    while (!todo.empty()) {
        const EqElement* e = todo.back();
        todo.pop_back();
        for (const EqElement* c : e->children)
            for (const EqElement* x = c->next; x; x = x->next) todo.push_back(x);
        EXPECT_EQ(e->colour, colour) << e->type << " " << e->ch;
        if (!IsCharType(e->type)) continue;
        ++letters;
        EXPECT_EQ(e->type, EqTypeCharItalic) << QString(QChar(e->ch)).toStdString();
    }
    EXPECT_EQ(letters, 3);  // alpha, x, y
    // What is typed after it keeps the typing style.
    const EqElement* z = beta->next;
    EXPECT_EQ(z->type, EqTypeCharUpright);
    EXPECT_EQ(z->colour, colour);
}

}  // namespace
}  // namespace toliva::test
