// The LaTeX pane on an X server, as a user meets it: the program runs from a
// private copy of the build's program folder with a fresh home, keys and
// clicks are real X events (xdotool). A click on the sheet, Ctrl+Tab, a click
// into the pane, "\frac{1}{2}" typed at the end of the pane's text (a
// backslash at the very end of the text on the way), Shift+Enter: the program
// lives on and the equation holds the fraction, as its LaTeX copy (Ctrl+T,
// read by xclip) and the saved document show. Then a formula with every token
// class typed into the pane, in English and in Chinese, with pictures of the
// pane in its colours left in screenshots/ ("latex-pane-en.png",
// "latex-pane-zh.png"). Runs under xvfb-run with the xcb platform.
#include "JourneySupport.h"
#include "editing/LaTeXEditorStyle.h"
#include "model/tree/EqBuilder.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqTypes.h"
#include "shell/core/AfxFile.h"
#include "tests/sheet/SheetTestSupport.h"

#include <QFileInfo>

#include <cstdlib>

namespace toliva {
namespace {

using test::xdotool;

// "TeXDelimCode" 4: the pane shows the equation's LaTeX without delimiters,
// so that its end is the end of the formula.
constexpr int kNoDelimiters = 4;

class LaTeXPaneJourney : public test::EditorJourney {
protected:
    void SetUp() override {
        EditorJourney::SetUp();
        requireTool("xclip");
        if (IsSkipped() || HasFatalFailure()) return;
        copyProgramFolder(QStringLiteral("latex-pane-journey"));
    }
    void startEditor(const QStringList& arguments) {
        EditorJourney::startEditor(programs + QStringLiteral("/toliva"), arguments, editorEnvironment());
    }
    bool running() const { return editor.state() == QProcess::Running; }

    // Where the view puts the sheet and, in LaTeX mode, the pane, on the
    // screen.
    QRect onScreen(int viewMode, bool pane) const {
        ViewLayoutInput input;
        input.client = mainWindow.size();
        const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
        input.uiScale = dpi > 0 ? float(dpi / 96.0) : 1.0f;
        input.panelShown = true;
        input.viewMode = viewMode;
        const ViewLayout layout = ComputeViewLayout(input);
        return (pane ? layout.latexPane : layout.sheet).translated(mainWindow.topLeft());
    }
    // Click on the sheet, Ctrl+Tab, a click into the pane's first line: the
    // pane's area on the screen.
    QRect intoThePane() {
        const QRect sheet = onScreen(0, false);
        clickAt(sheet.center());
        keys({QStringLiteral("ctrl+Tab")});
        const QRect pane = onScreen(1, true);
        EXPECT_TRUE(waitForStill(pane));
        // Right of the line numbers, on the first line.
        clickAt(pane.topLeft() + QPoint(60, 12));
        return pane;
    }
};

TEST_F(LaTeXPaneJourney, AFractionTypedAtTheEndOfThePaneIsApplied) {
    const QString path = home.path() + QStringLiteral("/pane.afx");
    {
        EqModel eq;
        EqBuilder b(&eq);
        b.text(b.line(), u"y", EqTypeCharItalic);
        QString reason;
        ASSERT_TRUE(WriteAfxFile(path, AfxArchiveBytes(&eq, 300, 200), &reason)) << reason.toStdString();
    }
    setLanguage("1");
    setRegistryDword(QStringLiteral("Software\\Toliva\\AppSettings"), QStringLiteral("TeXDelimCode"), kNoDelimiters);
    startEditor({path});
    ASSERT_FALSE(waitForMainWindow().isEmpty()) << "the editor's window did not appear";

    const QRect pane = intoThePane();
    // The end of the pane's text ("y"), then the fraction key by key.
    keys({QStringLiteral("End")});
    type(QStringLiteral("\\frac{1}{2}"));
    test::screenshot(QStringLiteral("latex-pane-typed-en.png"), pane);
    ASSERT_TRUE(running()) << "the program ended while the pane was typed into";
    keys({QStringLiteral("shift+Return")});
    ASSERT_TRUE(running()) << "the program ended when the pane was applied";

    // Back in the sheet: the whole equation copied as LaTeX.
    keys({QStringLiteral("ctrl+Tab")});
    focusMainWindow();
    keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+t")});
    QByteArray latex;
    ASSERT_TRUE(pollUntil([&] {
        return test::clipboardBytes(QStringLiteral("UTF8_STRING"), &latex) && latex.contains("frac");
    })) << "Ctrl+T put no fraction on the clipboard: "
        << latex.toStdString();
    EXPECT_EQ(latex.toStdString(), "y\\frac{1}{2}");

    // Saved and closed: the document holds y and the fraction 1 over 2.
    keys({QStringLiteral("ctrl+s")});
    keys({QStringLiteral("ctrl+w")});
    ASSERT_TRUE(editor.waitForFinished(-1)) << "the editor did not end after Ctrl+W";
    EXPECT_EQ(editor.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(editor.exitCode(), 0);
    AfxContent saved;
    QString reason;
    ASSERT_TRUE(ReadAfxFile(path, saved, &reason)) << reason.toStdString();
    EXPECT_EQ(test::equationText(*saved.equation), "y[128:1|2]");
}

// Text, math, a command, paired commands, an environment with its name,
// brackets, operators, numbers, special characters and a double backslash;
// a comment and a lone backslash follow on lines of their own.
const char kEveryClass[] = "$$\\begin{matrix}\\left(x_1^2+3.5\\right)&\\frac{a}{b}\\\\\\#\\end{matrix}$$";

TEST_F(LaTeXPaneJourney, ThePaneShowsEveryTokenClassInItsColours) {
    LaTeXEditorStyle shipped;
    ASSERT_TRUE(ReadStyleFile(ShippedEditorStylePath(programs + QLatin1Char('/')), shipped));
    for (const char* language : {"1", "2"}) {
        const QString code = language[0] == '1' ? QStringLiteral("en") : QStringLiteral("zh");
        SCOPED_TRACE(code.toStdString());
        setLanguage(language);
        startEditor({});
        ASSERT_FALSE(waitForMainWindow().isEmpty()) << "the editor's window did not appear";
        const QRect pane = intoThePane();
        keys({QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
        // Text in the language of the program, typed as an input method
        // would deliver it.
        type(code == QLatin1String("en") ? QStringLiteral("Area: ") : QStringLiteral("\u9762\u79EF: "));
        type(QString::fromLatin1(kEveryClass));
        keys({QStringLiteral("Return")});
        type(QStringLiteral("% note"));
        keys({QStringLiteral("Return")});
        type(QStringLiteral("\\"));
        ASSERT_TRUE(running()) << "the program ended while the pane was typed into";
        // The prompt bar the backslash brought up goes; the pane stands
        // still for its picture, and the whole window for another.
        keys({QStringLiteral("Escape")});
        ASSERT_TRUE(waitForStill(pane));
        const QImage shot = test::screenshot(QStringLiteral("latex-pane-%1.png").arg(code), pane);
        test::screenshot(QStringLiteral("latex-pane-window-%1.png").arg(code), mainWindow);

        // Each token class's colour shows somewhere in the pane.
        auto shows = [&](uint32_t colorref) {
            const QColor want(int(colorref & 0xFF), int((colorref >> 8) & 0xFF), int((colorref >> 16) & 0xFF));
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    if (std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) +
                            std::abs(c.blue() - want.blue()) <=
                        24)
                        return true;
                }
            return false;
        };
        for (size_t i = 0; i < shipped.tokens.size(); ++i)
            EXPECT_TRUE(shows(shipped.tokens[i].foreColour)) << "token class " << i;
        stopEditor();
    }
}

}  // namespace
}  // namespace toliva

int main(int argc, char** argv) { return toliva::test::RunJourneys(argc, argv); }
