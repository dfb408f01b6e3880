// Lines typed into the editor on an X server with real keys and clicks on the
// symbol strip's cells (a fraction, a sum with both limits, a subscript, a
// superscript, a square root, a matrix), with calculations that fail and
// ones that succeed, each read back with Ctrl+A, Ctrl+T through xclip. What
// is typed after an "=" goes where it was typed, wherever else in the line
// results were placed: right after the "=", or after its own result. With
// automatic calculation as installed and with it turned off (the option word
// in the home's registry). Where the cells lie comes from the strip built
// here from the program's own tables. Pictures of the lines in screenshots/.
#include "JourneySupport.h"
#include "StripCells.h"
#include "model/tree/EqTypes.h"
#include "model/tree/SymbolKey.h"
#include "platform/AppContext.h"
#include "platform/RegKey.h"

#include <QApplication>

namespace toliva {
namespace {

// One thing the user does: characters typed, a strip cell clicked, or keys
// pressed (xdotool's names).
struct Step {
    const char* text = nullptr;
    SymbolKey cell{};
    const char* key = nullptr;
};
Step typed(const char* text) { return Step{text, {}, nullptr}; }
Step cell(int kind, int code) { return Step{nullptr, SymbolKey{kind, code, 0}, nullptr}; }
Step structure(int type) { return cell(3, type); }
Step key(const char* name) { return Step{nullptr, {}, name}; }

struct Case {
    const char* name;
    std::vector<Step> steps;
    const char* withCalc;     // Ctrl+T with automatic calculation
    const char* withoutCalc;  // and without
};

// The square matrix of two rows of the matrix group.
constexpr int kMatrixTwoByTwo = 69;

const std::vector<Case>& cases() {
    static const std::vector<Case> table{
        {"a limit in a fraction after a definition that does not evaluate",
         {typed("y=2, "), structure(EqTypeFraction), typed("k=1")},
         "$$y=2,\\ \\frac{k=1}{}$$",
         "$$y=2,\\ \\frac{k=1}{}$$"},
        {"a calculation in a fraction after one of the line",
         {typed("1+1=, "), structure(EqTypeFraction), typed("2+3=7")},
         "$$1+1=2,\\ \\frac{2+3=57}{}$$",
         "$$1+1=,\\ \\frac{2+3=7}{}$$"},
        {"a lower limit of a sum on a line that holds \"= 1\"",
         {typed("n=1, "), structure(EqTypeSumBoth), key("Down"), typed("k=1")},
         "$$n=1,\\ \\sum_{k=1}^{}{}$$",
         "$$n=1,\\ \\sum_{k=1}^{}{}$$"},
        {"a calculation in the upper limit of a sum",
         {typed("1+1=, "), structure(EqTypeSumBoth), key("Up"), typed("2+2=0")},
         "$$1+1=2,\\ \\sum_{}^{2+2=40}{}$$",
         "$$1+1=,\\ \\sum_{}^{2+2=0}{}$$"},
        {"a subscript", {typed("x"), structure(EqTypeSubscript), typed("n=1")}, "$$x_{n=1}$$", "$$x_{n=1}$$"},
        {"a calculation in a superscript",
         {typed("2"), structure(EqTypeSuperscript), typed("1+2=0")},
         "$$2^{1+2=30}$$",
         "$$2^{1+2=0}$$"},
        {"a square root after a result",
         {typed("1+1=, "), structure(EqTypeSqrt), typed("k=1")},
         "$$1+1=2,\\ \\sqrt{k=1}$$",
         "$$1+1=,\\ \\sqrt{k=1}$$"},
        {"a matrix cell",
         {typed("y=2, "), cell(5, kMatrixTwoByTwo), typed("k=1")},
         "$$y=2,\\ \\begin{matrix}\n\tk=1&\t\\\\\n\t&\t\\\\\n\\end{matrix}$$",
         "$$y=2,\\ \\begin{matrix}\n\tk=1&\t\\\\\n\t&\t\\\\\n\\end{matrix}$$"},
        {"a fraction where the line's result would go",
         {typed("1+1="), key("BackSpace"), structure(EqTypeFraction), typed("k=1")},
         "$$1+1=\\frac{k=1}{}$$",
         "$$1+1\\frac{k=1}{}$$"},
    };
    return table;
}

class CalculationWhileTypingJourney : public test::EditorJourney, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        EditorJourney::SetUp();
        requireTool("xclip");
        if (IsSkipped() || HasFatalFailure()) return;
        copyProgramFolder(QStringLiteral("typing-calculation-journey"));
    }
    bool autoCalc() const { return GetParam(); }

    // Clicks the strip's cell of the key: first the tab of its group, then
    // the cell.
    void clickStripCell(const SymbolKey& key) {
        const QRect stripArea = mainLayout().strip;
        const test::StripCellPlace place = test::StripCellOf(key, programs, stripArea.size());
        ASSERT_TRUE(place.found()) << "no strip cell holds the key " << key.kind << " " << key.code;
        const QRect onScreen = stripArea.translated(mainWindow.topLeft());
        clickAt(onScreen.topLeft() + place.tab);
        ASSERT_TRUE(waitForStill(onScreen));
        clickAt(onScreen.topLeft() + place.cell);
        // The click leaves the keys with the sheet.
        focusMainWindow();
    }
    // Text on the clipboard, owned by xclip, that no copy of the editor holds.
    static void putOnClipboard(const QByteArray& text) {
        QProcess xclip;
        xclip.setStandardOutputFile(QProcess::nullDevice());
        xclip.setStandardErrorFile(QProcess::nullDevice());
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")});
        ASSERT_TRUE(xclip.waitForStarted(-1));
        xclip.write(text);
        xclip.closeWriteChannel();
        ASSERT_TRUE(xclip.waitForFinished(-1));
    }
    // The sheet's whole equation as LaTeX: Ctrl+A, Ctrl+T, read by xclip.
    QString copiedLaTeX() {
        static constexpr char kSentinel[] = "nothing copied yet";
        putOnClipboard(kSentinel);
        keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+t")});
        QByteArray latex;
        EXPECT_TRUE(pollUntil([&] {
            return test::clipboardBytes(QStringLiteral("UTF8_STRING"), &latex) && !latex.isEmpty() &&
                   latex != kSentinel;
        })) << "Ctrl+T put no text on the clipboard";
        return QString::fromUtf8(latex);
    }
};

TEST_P(CalculationWhileTypingJourney, KeysAfterATypedEqualsSignGoWhereTheUserTyped) {
    setLanguage("1");
    if (!autoCalc())
        setRegistryDword(kAppSettingsKey, QStringLiteral("dw1"), int(AppContext::kDefaultOptions & ~OptAutoCalc));
    startEditor(programs + QStringLiteral("/toliva"), {}, editorEnvironment());
    ASSERT_FALSE(waitForMainWindow().isEmpty()) << "the editor's window did not appear";
    int shot = 0;
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        // An empty sheet: Select All and Delete.
        focusMainWindow();
        keys({QStringLiteral("ctrl+a"), QStringLiteral("Delete")});
        keys({QStringLiteral("ctrl+a"), QStringLiteral("Delete")});
        for (const Step& step : c.steps) {
            if (step.text) type(QString::fromUtf8(step.text));
            else if (step.key) keys({QString::fromLatin1(step.key)});
            else clickStripCell(step.cell);
            ASSERT_FALSE(HasFatalFailure());
        }
        test::screenshot(QStringLiteral("typing-calculation-%1-%2.png")
                             .arg(autoCalc() ? QStringLiteral("on") : QStringLiteral("off"))
                             .arg(++shot),
                         mainWindow);
        EXPECT_EQ(copiedLaTeX().toStdString(), autoCalc() ? c.withCalc : c.withoutCalc);
    }
    EXPECT_TRUE(mainWindowAnswers());
    stopEditor();
}

INSTANTIATE_TEST_SUITE_P(AutomaticCalculation, CalculationWhileTypingJourney, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "On" : "Off");
                         });

}  // namespace
}  // namespace toliva

int main(int argc, char** argv) { return toliva::test::RunJourneys<QApplication>(argc, argv); }
