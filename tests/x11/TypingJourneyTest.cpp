// A person typing LaTeX into the editor on an X server: the program runs from
// a private copy of the build's program folder with a fresh home, keys come
// through xdotool (XTEST), the TeX prompt bar stays on as it is by default.
// "\frac{" that does not convert yet, Enter, then the rest typed on: the
// message says so without swallowing the keys, and Enter converts the whole
// "\frac{1}{n^2}". Then an edit in the LaTeX pane survives leaving LaTeX mode
// and coming back, is applied, and the document saved and read back.
// Screenshots of the prompt bar in English and Chinese are left in the build
// folder. Runs under xvfb-run with the xcb platform (tests/CMakeLists.txt).
#include "JourneySupport.h"
#include "model/tree/EqModel.h"
#include "shell/core/AfxFile.h"
#include "tests/sheet/SheetTestSupport.h"

#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdlib>

namespace toliva {
namespace {

using test::xdotool;

class TypingJourney : public test::EditorJourney {
protected:
    void SetUp() override {
        EditorJourney::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The program runs from its own hard-linked copy of the program
        // folder: nothing it does can reach the build's.
        copyProgramFolder(QStringLiteral("typing-journey"));
    }
    void startEditor(const QStringList& arguments) {
        EditorJourney::startEditor(programs + QStringLiteral("/toliva"), arguments, editorEnvironment());
    }
    // The editor's main window, focused for the keys that follow.
    QString waitForWindow() { return EditorJourney::waitForWindow(QStringLiteral("Toliva - ")); }
    // The whole screen (the prompt bar is a window of its own), saved beside
    // the tests.
    void screenshot(const QString& name) {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen) return;
        const QString folder = QStringLiteral(TOLIVA_BINARY_DIR "/screenshots");
        QDir().mkpath(folder);
        screen->grabWindow(0).toImage().save(folder + QLatin1Char('/') + name);
    }
    // Whether a visible window of the program is named so.
    bool windowNamed(const QString& name) {
        QString found;
        return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), name},
                       &found) &&
               !found.isEmpty();
    }
};

TEST_F(TypingJourney, TypedLaTeXAndAPaneEditAcrossAModeSwitchAreSaved) {
    const QString path = home.path() + QStringLiteral("/typed.afx");
    {
        EqModel eq;
        QString reason;
        ASSERT_TRUE(WriteAfxFile(path, AfxArchiveBytes(&eq, 300, 200), &reason)) << reason.toStdString();
    }
    setLanguage("1");
    startEditor({path});
    const QString id = waitForWindow();
    ASSERT_FALSE(id.isEmpty()) << "the editor's window did not appear";

    // The bar offers commands for "\fr".
    type(QStringLiteral("\\fr"));
    screenshot(QStringLiteral("typing-prompt-bar-en.png"));
    // "\frac{" and Enter: not a formula yet. The message shows, and the keys
    // typed next still reach the sheet.
    type(QStringLiteral("ac{"));
    keys({QStringLiteral("Return")});
    QThread::msleep(600);
    screenshot(QStringLiteral("typing-not-converted-en.png"));
    type(QStringLiteral("1}{n^2}"));
    keys({QStringLiteral("Return")});
    screenshot(QStringLiteral("typing-converted-en.png"));

    // LaTeX mode: an edit at the end of the pane's text, not applied; out of
    // LaTeX mode and back, the edit is still there and Shift+Enter applies it.
    // The pane holds one line ending in the closing "$$" of the default
    // delimiters.
    keys({QStringLiteral("ctrl+Tab")});
    keys({QStringLiteral("End"), QStringLiteral("Left"), QStringLiteral("Left")});
    type(QStringLiteral("+x"));
    keys({QStringLiteral("ctrl+Tab")});
    keys({QStringLiteral("ctrl+Tab")});
    screenshot(QStringLiteral("typing-pane-kept-en.png"));
    keys({QStringLiteral("shift+Return")});
    keys({QStringLiteral("ctrl+Tab")});
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
    keys({QStringLiteral("ctrl+s")});
    keys({QStringLiteral("ctrl+w")});
    ASSERT_TRUE(editor.waitForFinished(-1)) << "the editor did not end after Ctrl+W";
    EXPECT_EQ(editor.exitCode(), 0);

    AfxContent saved;
    QString reason;
    ASSERT_TRUE(ReadAfxFile(path, saved, &reason)) << reason.toStdString();
    const std::string text = test::equationText(*saved.equation);
    EXPECT_EQ(text.rfind("[128:1|n", 0), 0u) << text;            // the fraction, 1 over n squared
    EXPECT_NE(text.find("[1042]x"), std::string::npos) << text;  // the pane's "+x"
    EXPECT_EQ(text.find('\\'), std::string::npos) << text;       // nothing left as typed TeX
    EXPECT_EQ(text.find('{'), std::string::npos) << text;

    // The bar in Chinese.
    setLanguage("2");
    startEditor({path});
    ASSERT_FALSE(waitForWindow().isEmpty());
    keys({QStringLiteral("ctrl+End")});
    type(QStringLiteral("\\al"));
    screenshot(QStringLiteral("typing-prompt-bar-cn.png"));
    editor.kill();
    editor.waitForFinished(5000);
}

}  // namespace
}  // namespace toliva

int main(int argc, char** argv) { return toliva::test::RunJourneys(argc, argv); }
