// Formulas typed as LaTeX key by key on an X server, with the TeX prompt bar
// on as on a fresh home: a command name inside a group still open ends with
// a space, which picks the command from the bar. Each formula is typed into
// the sheet and converted with Enter, then typed into the LaTeX pane at the
// end of the text it holds and applied with Shift+Enter. After each, the
// LaTeX copy (Ctrl+T), read by another program (xclip), reads back into the
// same formula as the typed text does (the writer may spell it otherwise).
// The program runs from a copy of the build's program folder with a fresh
// home; keys and clicks are real X events (xdotool). Pictures are left in
// screenshots/.
#include "JourneySupport.h"
#include "model/tree/EqDump.h"
#include "model/tree/EqModel.h"
#include "tests/tex/TeXTestContext.h"
#include "tex/LaTeX.h"

#include <QApplication>

#include <tuple>

namespace toliva {
namespace {

const char* const kFormulas[] = {
    "\\sqrt{\\sin x}",
    "\\frac{\\partial f}{\\partial x}",
    "\\frac{\\alpha x}{2}",
    "\\sin\\cos\\tan\\ln\\log(x)",
};

// What the reader makes of text: the canonical tree of each line (without
// the caret), the lines separated by a rule; empty when nothing reads.
std::string readLines(const QString& text) {
    EqModel eq;
    if (!ReadLaTeXDocument(text, &eq, test::readContext())) return {};
    // A copy of several lines is one block of them: its rows are the lines,
    // as a paste reads it.
    SplitLaTeXLineBlock(text, &eq);
    std::string lines;
    bool inLines = false;
    for (const QString& row : DumpEquation(eq).split(QLatin1Char('\n'))) {
        if (row.startsWith(QLatin1String("line "))) {
            lines += inLines ? "----\n" : "";
            inLines = true;
        } else if (inLines && !row.isEmpty() && !row.startsWith(QLatin1String("caret"))) {
            lines += row.toStdString() + "\n";
        }
    }
    return lines;
}

class TypedLaTeXJourney : public test::EditorJourney {
protected:
    void SetUp() override {
        EditorJourney::SetUp();
        requireTool("xclip");
        if (IsSkipped() || HasFatalFailure()) return;
        requireTool("tesseract");
        if (IsSkipped() || HasFatalFailure()) return;
        copyProgramFolder(QStringLiteral("typed-latex-journey"));
    }

    // Ctrl+T on the whole equation (the sheet has the keys), and what
    // another program then reads from the clipboard.
    QString copiedLaTeX() {
        EXPECT_TRUE(
            test::runTool(QStringLiteral("sh"),
                          {QStringLiteral("-c"), QStringLiteral("printf marker | xclip -selection clipboard")}));
        keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+t")});
        QByteArray latex;
        EXPECT_TRUE(pollUntil([&] {
                        return !running() || (test::clipboardBytes(QStringLiteral("UTF8_STRING"), &latex) &&
                                              !latex.isEmpty() && latex != "marker");
                    }) &&
                    running())
            << "Ctrl+T put no text on the clipboard";
        return QString::fromUtf8(latex);
    }
    // The main view's layout in the mode shown (0 visual, 1 LaTeX).
    ViewLayout layoutIn(int viewMode) const {
        ViewLayoutInput input;
        input.client = mainWindow.size();
        const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
        input.uiScale = dpi > 0 ? float(dpi / 96.0) : 1.0f;
        input.panelShown = true;
        input.viewMode = viewMode;
        return ComputeViewLayout(input);
    }
    void clickInto(const QRect& area) { clickAt(mainWindow.topLeft() + area.center()); }
    // Into the emptied sheet key by key (a picture before Enter when
    // typedShot names one), then Enter and a picture.
    void typeIntoTheSheet(const QString& latex, const QString& typedShot, const QString& shot) {
        clickInto(layoutIn(0).sheet);
        keys({QStringLiteral("ctrl+a"), QStringLiteral("Delete")});
        type(latex);
        if (!typedShot.isEmpty()) test::screenshot(typedShot, mainWindow);
        keys({QStringLiteral("Return")});
        test::screenshot(shot, mainWindow);
    }
    // Whether the editor still runs (an ended one is noticed at once).
    bool running() {
        if (editor.state() == QProcess::Running) editor.waitForFinished(0);
        return editor.state() == QProcess::Running;
    }
};

TEST_F(TypedLaTeXJourney, FormulasTypedIntoTheSheetAndThePaneCopyBackAsTheSameFormulas) {
    setLanguage("1");
    startEditor(programs + QStringLiteral("/toliva"), {}, editorEnvironment());
    ASSERT_FALSE(waitForMainWindow().isEmpty()) << "the editor's window did not appear";

    // Into the sheet, each on its own, then Enter.
    int n = 0;
    for (const char* formula : kFormulas) {
        SCOPED_TRACE(formula);
        const QString latex = QString::fromLatin1(formula);
        const std::string expected = readLines(latex);
        ASSERT_FALSE(expected.empty());
        typeIntoTheSheet(latex, QString(), QStringLiteral("typed-latex-sheet-%1.png").arg(++n));
        ASSERT_TRUE(running()) << "the editor ended";
        const QString copied = copiedLaTeX();
        EXPECT_FALSE(copied.contains(QLatin1Char('\\') + QLatin1String("sinx"))) << copied.toStdString();
        // A function name typed as its command is copied as its command.
        for (const char* name : {"\\sin", "\\cos", "\\tan", "\\ln", "\\log"}) {
            if (latex.contains(QLatin1String(name))) {
                EXPECT_TRUE(copied.contains(QLatin1String(name))) << name << " in " << copied.toStdString();
            }
        }
        EXPECT_EQ(readLines(copied), expected) << "copied: " << copied.toStdString();
    }

    // Into the LaTeX pane, at the end of the text it holds (the last
    // formula between its delimiters): a new line with a formula of its
    // own, then Shift+Enter. The equation gets one more line each time.
    std::string lines = readLines(QString::fromLatin1(kFormulas[std::size(kFormulas) - 1]));
    n = 0;
    for (const char* formula : kFormulas) {
        SCOPED_TRACE(formula);
        const QString latex = QString::fromLatin1(formula);
        keys({QStringLiteral("ctrl+Tab")});
        clickInto(layoutIn(1).latexPane);
        keys({QStringLiteral("ctrl+End"), QStringLiteral("Return")});
        type(QStringLiteral("$$") + latex + QStringLiteral("$$"));
        test::screenshot(QStringLiteral("typed-latex-pane-%1.png").arg(++n), mainWindow);
        ASSERT_TRUE(running()) << "the editor ended while the pane was typed into";
        keys({QStringLiteral("shift+Return")});
        ASSERT_TRUE(running()) << "the editor ended when the pane's text was applied";
        lines += "----\n" + readLines(latex);
        // Back to the sheet for the copy.
        keys({QStringLiteral("ctrl+Tab")});
        clickInto(layoutIn(0).sheet);
        const QString copied = copiedLaTeX();
        EXPECT_EQ(readLines(copied), lines) << "copied: " << copied.toStdString();
    }
    ASSERT_TRUE(running());
    stopEditor();
}

// A command name typed whole and ended by Space stays that command in the
// sheet and in the pane: "\right" is no "\rightthreetimes" and "\hline" no
// "\hskip" with an "em" after it. Each formula, typed key by key, converts
// with Enter (in the pane Shift+Enter) and is copied back as the same
// formula.
TEST_F(TypedLaTeXJourney, ASpaceAfterAWholeCommandNameKeepsThatCommand) {
    const char* const formulas[] = {
        "\\left( x \\right )",
        "\\begin{array}{c} a \\\\ \\hline b \\end{array}",
    };
    setLanguage("1");
    startEditor(programs + QStringLiteral("/toliva"), {}, editorEnvironment());
    ASSERT_FALSE(waitForMainWindow().isEmpty()) << "the editor's window did not appear";
    auto expectKept = [](const QString& copied) {
        for (const char* other : {"rightthreetimes", "yen", "hskip", "em", "lim"})
            EXPECT_FALSE(copied.contains(QLatin1String(other))) << other << " in " << copied.toStdString();
    };
    int n = 0;
    for (const char* formula : formulas) {
        SCOPED_TRACE(formula);
        const QString latex = QString::fromLatin1(formula);
        const std::string expected = readLines(latex);
        ASSERT_FALSE(expected.empty());

        // Into the sheet, then Enter.
        ++n;
        typeIntoTheSheet(latex, QStringLiteral("space-keeps-command-typed-%1.png").arg(n),
                         QStringLiteral("space-keeps-command-sheet-%1.png").arg(n));
        ASSERT_TRUE(running()) << "the editor ended";
        QString copied = copiedLaTeX();
        EXPECT_EQ(readLines(copied), expected) << "copied: " << copied.toStdString();
        expectKept(copied);

        // Into the pane in place of its text, then Shift+Enter; the sheet
        // emptied first, so that only the pane's text can fill it.
        keys({QStringLiteral("ctrl+a"), QStringLiteral("Delete"), QStringLiteral("ctrl+Tab")});
        clickInto(layoutIn(1).latexPane);
        keys({QStringLiteral("ctrl+a"), QStringLiteral("Delete")});
        type(latex);
        test::screenshot(QStringLiteral("space-keeps-command-pane-%1.png").arg(n), mainWindow);
        keys({QStringLiteral("shift+Return")});
        ASSERT_TRUE(running()) << "the editor ended when the pane's text was applied";
        keys({QStringLiteral("ctrl+Tab")});
        clickInto(layoutIn(0).sheet);
        copied = copiedLaTeX();
        EXPECT_EQ(readLines(copied), expected) << "copied: " << copied.toStdString();
        expectKept(copied);
    }
    ASSERT_TRUE(running());
    stopEditor();
}

// Commands typed as a user types them, Space included, under a window
// manager (openbox) and without one, in English and in Chinese: a command the reader knows typed whole
// and ended by Space stays that command (\sgn is no \sin, \choose no
// \cancel), and a name begun and ended by Space gives the symbol a user
// means (\ti is \times, \be \beta, \cd \cdot, never \tiny, \begin or \cr).
// Each is typed into the sheet (converted with Enter where it stays typed),
// then into the pane in place of its text and applied with Shift+Enter; each
// time the LaTeX copy (Ctrl+T) reads back as what the user meant.
struct MeantCommand {
    const char* typed;      // key by key; each space is a Space key
    const char* meant;      // the formula that should come of it
    const char* notCopied;  // what the copy must not hold (the command Space once put in its place)
    // In the sheet: 0 not typed there (a "{" makes a bracket of its own, so
    // a word that takes the parts on both its sides is typed into the pane
    // only), 1 typed and whole without Enter (Space converted the command),
    // 2 typed and converted with Enter.
    int sheet;
};
const MeantCommand kMeantCommands[] = {
    {"\\sgn x", "\\sgn x", "\\sin", 1},
    {"{n \\choose k}", "{n \\choose k}", "cancel", 0},
    {"a\\ti b", "a\\times b", "small", 1},
    {"\\be ", "\\beta", "begin", 1},
    {"a\\cd b", "a\\cdot b", "cr", 1},
    {"\\left( x \\right)", "\\left( x \\right)", "rightthreetimes", 2},
    {"\\begin{array}{c} a \\\\ \\hline b \\end{array}", "\\begin{array}{c} a \\\\ \\hline b \\end{array}", "hskip", 2},
};

// A desktop ("openbox" or "nowm") and a language ("1" English, "2" Chinese).
using DesktopAndLanguage = std::tuple<const char*, const char*>;

class TypedCommandJourney : public TypedLaTeXJourney, public ::testing::WithParamInterface<DesktopAndLanguage> {
protected:
    QString desktop() const { return QLatin1String(std::get<0>(GetParam())); }
    const char* lanSel() const { return std::get<1>(GetParam()); }
    bool withWindowManager() const { return desktop() == QLatin1String("openbox"); }
    void SetUp() override {
        TypedLaTeXJourney::SetUp();
        if (IsSkipped() || HasFatalFailure() || !withWindowManager()) return;
        requireTool("openbox");
        requireTool("xprop");
        if (IsSkipped()) return;
        ASSERT_TRUE(wm.start(kPollMs)) << "openbox did not start";
    }
    test::OpenboxSession wm;
};

TEST_P(TypedCommandJourney, SpaceKeepsAWholeCommandAndCompletesABegunNameToTheSymbolMeant) {
    setLanguage(lanSel());
    startEditor(programs + QStringLiteral("/toliva"), {}, editorEnvironment());
    ASSERT_FALSE(waitForMainWindow().isEmpty()) << "the editor's window did not appear";
    // The pictures' names: the desktop, and "-cn" in Chinese.
    const QString shots = desktop() + QLatin1String(QLatin1String(lanSel()) == QLatin1String("2") ? "-cn" : "");
    // Typed in two parts, the first up to the first Space after a command
    // name, with a picture between them (the prompt bar with the
    // candidates of the name begun).
    auto typeShowingTheBar = [&](const QString& typed, const QString& shot) {
        const qsizetype slash = typed.indexOf(u'\\');
        const qsizetype space = slash < 0 ? -1 : typed.indexOf(u' ', slash);
        if (space < 0) {
            type(typed);
            return;
        }
        type(typed.left(space));
        waitForStill(mainWindow);
        test::screenshot(shot, mainWindow);
        type(typed.mid(space));
    };
    int n = 0;
    for (const MeantCommand& command : kMeantCommands) {
        SCOPED_TRACE(command.typed);
        const QString typed = QString::fromLatin1(command.typed);
        const std::string expected = readLines(QString::fromLatin1(command.meant));
        ASSERT_FALSE(expected.empty());
        ++n;

        QString copied;
        if (command.sheet > 0) {
            // Into the emptied sheet, then Enter where the text stays typed.
            clickInto(layoutIn(0).sheet);
            keys({QStringLiteral("ctrl+a"), QStringLiteral("Delete")});
            typeShowingTheBar(typed, QStringLiteral("typed-command-%1-sheet-bar-%2.png").arg(shots).arg(n));
            if (command.sheet == 2) keys({QStringLiteral("Return")});
            test::screenshot(QStringLiteral("typed-command-%1-sheet-%2.png").arg(shots).arg(n), mainWindow);
            ASSERT_TRUE(running()) << "the editor ended";
            copied = copiedLaTeX();
            EXPECT_EQ(readLines(copied), expected) << "sheet, copied: " << copied.toStdString();
            EXPECT_FALSE(copied.contains(QLatin1String(command.notCopied)))
                << "sheet, copied: " << copied.toStdString();
        }

        // Into the pane in place of its text, then Shift+Enter; the sheet
        // emptied first, so that only the pane's text can fill it.
        clickInto(layoutIn(0).sheet);
        keys({QStringLiteral("ctrl+a"), QStringLiteral("Delete"), QStringLiteral("ctrl+Tab")});
        clickInto(layoutIn(1).latexPane);
        keys({QStringLiteral("ctrl+a"), QStringLiteral("Delete")});
        typeShowingTheBar(typed, QStringLiteral("typed-command-%1-pane-bar-%2.png").arg(shots).arg(n));
        test::screenshot(QStringLiteral("typed-command-%1-pane-%2.png").arg(shots).arg(n), mainWindow);
        keys({QStringLiteral("shift+Return")});
        ASSERT_TRUE(running()) << "the editor ended when the pane's text was applied";
        keys({QStringLiteral("ctrl+Tab")});
        clickInto(layoutIn(0).sheet);
        copied = copiedLaTeX();
        EXPECT_EQ(readLines(copied), expected) << "pane, copied: " << copied.toStdString();
        EXPECT_FALSE(copied.contains(QLatin1String(command.notCopied))) << "pane, copied: " << copied.toStdString();
    }
    ASSERT_TRUE(running());
    stopEditor();
}

INSTANTIATE_TEST_SUITE_P(DesktopsAndLanguages, TypedCommandJourney,
                         ::testing::Combine(::testing::Values("openbox", "nowm"), ::testing::Values("1", "2")));

// In English ("1") and in Chinese ("2").
class TypedLaTeXLanguageJourney : public TypedLaTeXJourney, public ::testing::WithParamInterface<const char*> {
protected:
    bool chinese() const { return QLatin1String(GetParam()) == QLatin1String("2"); }
};

// A LaTeX text longer than the reader's token cap, lines of roots joined by
// " \\\\" and a line feed, put on the clipboard by another program (xclip)
// and pasted with Ctrl+V: the lines that fit are pasted, each whole, and a
// message says, in the program's language, that only the first tokens were
// read (its text read off the screen, as a person reads it); the window
// answers after it.
TEST_P(TypedLaTeXLanguageJourney, ALongLaTeXTextPastesTheLinesThatFitAndSaysSo) {
    constexpr int kLines = 452;
    QString latex;
    for (int n = 0; n < kLines; ++n) latex += QStringLiteral("\\sqrt{c_{%1}} \\\\\n").arg(n);
    latex.chop(4);
    const QString file = home.path() + QStringLiteral("/long.tex");
    ASSERT_TRUE(test::writeFile(file, latex.toUtf8()));
    setLanguage(GetParam());
    startEditor(programs + QStringLiteral("/toliva"), {}, editorEnvironment());
    ASSERT_FALSE(waitForMainWindow().isEmpty()) << "the editor's window did not appear";
    clickInto(layoutIn(0).sheet);
    ASSERT_TRUE(test::runTool(QStringLiteral("xclip"),
                              {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                               QStringLiteral("UTF8_STRING"), QStringLiteral("-i"), file}));
    const QStringList before = windowsOf(editor.processId());
    keys({QStringLiteral("ctrl+v")});
    const QString message = waitForNewWindow(before);
    ASSERT_FALSE(message.isEmpty()) << "the paste cut at the token cap said nothing";
    ASSERT_TRUE(running()) << "the editor ended on the paste";
    const QRect box = test::WindowRect(message);
    ASSERT_TRUE(waitForStill(box));
    // The message as a person reads it.
    const QString suffix = QLatin1String(chinese() ? "-cn" : "");
    const QString shot = QStringLiteral("long-latex-paste-message%1.png").arg(suffix);
    const QString told = test::ReadWords(test::screenshot(shot, box), shot,
                                         chinese() ? QStringLiteral("chi_sim") : QStringLiteral("eng"));
    if (chinese()) {
        // "只读入了前 4096 个记号": tesseract may read 入 as 人.
        EXPECT_TRUE(told.contains(QStringLiteral("只读")) && told.contains(QStringLiteral("了前4096个记号")))
            << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("缺少参数"))) << told.toStdString();
    } else {
        EXPECT_TRUE(told.contains(QStringLiteral("onlythefirst4096tokenswereread"))) << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("withoutitsargument"))) << told.toStdString();
    }
    test::xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), message});
    keys({QStringLiteral("Return")});
    ASSERT_TRUE(pollUntil([&] { return !windowsOf(editor.processId()).contains(message); }))
        << "the message did not close";
    EXPECT_TRUE(mainWindowAnswers()) << "the window did not answer after the paste";
    test::screenshot(QStringLiteral("long-latex-paste-sheet%1.png").arg(suffix), mainWindow);

    // The lines that fit, each whole and in order: the copy holds the
    // roots of the first of them, one a line.
    clickInto(layoutIn(0).sheet);
    const QString copied = copiedLaTeX();
    QStringList lines = copied.split(QLatin1Char('\n'));
    lines.removeIf([](const QString& l) { return !l.contains(QLatin1String("\\sqrt")); });
    EXPECT_GT(lines.size(), 300);
    EXPECT_LT(lines.size(), kLines);
    const QRegularExpression root(QStringLiteral("^\\s*\\\\sqrt\\{c_\\{?(\\d+)\\}?\\}( \\\\\\\\)?$"));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QRegularExpressionMatch m = root.match(lines[n]);
        ASSERT_TRUE(m.hasMatch() && m.captured(1) == QString::number(n))
            << "line " << n << ": " << lines[n].toStdString();
    }
    ASSERT_TRUE(running());
    stopEditor();
}

INSTANTIATE_TEST_SUITE_P(Languages, TypedLaTeXLanguageJourney, ::testing::Values("1", "2"));

}  // namespace
}  // namespace toliva

int main(int argc, char** argv) { return toliva::test::RunJourneys<QApplication>(argc, argv); }
