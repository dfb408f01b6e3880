// Input into the LaTeX pane of the running program (offscreen) never ends the
// program nor changes what came in: every character class typed as keys,
// pasted with Ctrl+V and opened from a text file through the context menu, at
// the start, in the middle and at the end of short texts, right after a
// backslash and after a "%", into an empty pane, with the pane's prompt bar
// on and off. Every text the pane shows is styled by the pane's own lexer,
// token class by token class; no lexer of the control library ever runs.
#include "ShellTestSupport.h"
#include "TestSupport.h"

#include "editing/LaTeXSourceStyler.h"
#include "platform/AppContext.h"
#include "platform/RegKey.h"
#include "sheet/CDialogTeXEdt.h"
#include "sheet/CLaTeXWnd.h"
#include "uikit/CKwMenu.h"

#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>

#include <string>
#include <vector>

namespace toliva::test {
namespace {

using Sci = QsciScintillaBase;

// One character as a US keyboard delivers it: its key, with Shift where the
// keyboard needs it, and its text.
struct Key {
    int key = 0;
    Qt::KeyboardModifiers mods;
    QString text;
};
Key keyFor(QChar c) {
    static const struct {
        char c;
        int key;
        bool shift;
    } kKeys[] = {
        {'\\', Qt::Key_Backslash, false},  {'{', Qt::Key_BraceLeft, true},     {'}', Qt::Key_BraceRight, true},
        {'[', Qt::Key_BracketLeft, false}, {']', Qt::Key_BracketRight, false}, {'(', Qt::Key_ParenLeft, true},
        {')', Qt::Key_ParenRight, true},   {'$', Qt::Key_Dollar, true},        {'%', Qt::Key_Percent, true},
        {'&', Qt::Key_Ampersand, true},    {'^', Qt::Key_AsciiCircum, true},   {'_', Qt::Key_Underscore, true},
        {'#', Qt::Key_NumberSign, true},   {'~', Qt::Key_AsciiTilde, true},    {' ', Qt::Key_Space, false},
        {'+', Qt::Key_Plus, true},         {'=', Qt::Key_Equal, false},        {'\n', Qt::Key_Return, false},
    };
    for (const auto& k : kKeys)
        if (c == QLatin1Char(k.c))
            return {k.key, k.shift ? Qt::ShiftModifier : Qt::NoModifier,
                    k.c == '\n' ? QStringLiteral("\r") : QString(c)};
    if (c.unicode() < 0x80 && c.isLetterOrNumber())
        return {int(c.toUpper().unicode()), c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c)};
    // Other characters come from an input method with no key of their own.
    return {0, Qt::NoModifier, QString(c)};
}

// The character classes that come in, and a pasted text ending in a
// backslash.
const QString kPieces[] = {
    QStringLiteral("a"), QStringLiteral("7"), QStringLiteral("\\"), QStringLiteral("{"),      QStringLiteral("}"),
    QStringLiteral("["), QStringLiteral("]"), QStringLiteral("("),  QStringLiteral(")"),      QStringLiteral("$"),
    QStringLiteral("%"), QStringLiteral("&"), QStringLiteral("^"),  QStringLiteral("_"),      QStringLiteral("#"),
    QStringLiteral("~"), QStringLiteral(" "), QStringLiteral("\n"), QStringLiteral("\u4E2D"),
};

// A short text and where in it the piece goes.
struct Place {
    const char* text;
    int at;
    const char* what;
};
const Place kPlaces[] = {
    {"", 0, "empty"},
    {"ab", 0, "start"},
    {"ab", 1, "middle"},
    {"ab", 2, "end"},
    {"ab \\", 4, "after a backslash at the end"},
    {"\\al", 1, "after a backslash before a name"},
    {"x^2 \\\\", 6, "after a double backslash"},
    {"% c", 1, "after a percent sign"},
    {"c%", 2, "after a percent sign at the end"},
    {"$$\\frac{1}{2}$$", 15, "after display math"},
};

enum class Way { Typed, Pasted, Opened };
const char* wayName(Way w) { return w == Way::Typed ? "typed" : w == Way::Pasted ? "pasted" : "opened"; }

class LaTeXPaneInput : public ProgramFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        // The option word as the program reads it at start: the pane's
        // prompt bar on or off.
        const bool bar = GetParam();
        RegKey key;
        ASSERT_TRUE(OpenRegKey(kAppSettings, key));
        const uint32_t options = bar ? AppContext::kDefaultOptions | OptPromptForSource
                                     : AppContext::kDefaultOptions & ~uint32_t(OptPromptForSource);
        ASSERT_TRUE(WriteRegDword(key, QStringLiteral("dw1"), int(options)));
        ASSERT_TRUE(startProgram());
        ASSERT_EQ(context.option(OptPromptForSource), bar);
        frame().resize(1000, 700);
        QApplication::processEvents();
        // Ctrl+Tab on the sheet, then a click into the pane.
        press(&sheet(), {Qt::Key_Tab, Qt::ControlModifier, QString()});
        ASSERT_EQ(settings().viewMode, 1);
        ASSERT_TRUE(editor().isCreated());
        ASSERT_EQ(editor().Send(Sci::SCI_GETLEXER), CLaTeXWnd::kLexerContainer);
        ASSERT_FALSE(editor().style.tokens.empty()) << "the pane's colours were loaded";
        QWidget* viewport = editor().control()->viewport();
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(5, 5), viewport->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(5, 5), viewport->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                       Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &up);
        control()->setFocus();
        // The context menu answers Open in place of its modal loop.
        editor().trackMenu = [](CKwMenu&, QPoint) { return unsigned(CLaTeXWnd::MenuOpen); };
    }

    CLaTeXWnd& editor() { return view().latexPane()->editor(); }
    QWidget* control() { return editor().widget(); }

    static void press(QWidget* w, const Key& k) {
        QKeyEvent down(QEvent::KeyPress, k.key, k.mods, k.text);
        QApplication::sendEvent(w, &down);
        QKeyEvent up(QEvent::KeyRelease, k.key, k.mods, k.text);
        QApplication::sendEvent(w, &up);
    }
    void pressOn(const Key& k) {
        press(control(), k);
        // Painting asks for styling and reports the update that matches
        // braces and steps the prompt bar.
        control()->grab();
        QApplication::processEvents();
    }
    void typeText(const QString& text) {
        for (QChar c : text) pressOn(keyFor(c));
    }
    // The pane emptied with Ctrl+A and Backspace, then text typed into it
    // and the caret moved to at with Home and Right (the texts are one line
    // of ASCII).
    void typeInto(const QString& text, int at) {
        pressOn({Qt::Key_A, Qt::ControlModifier, QString()});
        pressOn({Qt::Key_Backspace, Qt::NoModifier, QString()});
        ASSERT_EQ(editor().editorText(), QString());
        typeText(text);
        ASSERT_EQ(editor().editorText(), text);
        // A prompt bar showing for a name takes Home, a space or a digit as
        // its own: Escape hides it first.
        pressOn({Qt::Key_Escape, Qt::NoModifier, QString()});
        pressOn({Qt::Key_Home, Qt::NoModifier, QString()});
        for (int i = 0; i < at; ++i) pressOn({Qt::Key_Right, Qt::NoModifier, QString()});
    }

    void put(Way way, const Place& place, const QString& piece, const QString& expected) {
        const QString base = QString::fromUtf8(place.text);
        switch (way) {
        case Way::Typed:
            typeInto(base, place.at);
            typeText(piece);
            break;
        case Way::Pasted:
            typeInto(base, place.at);
            QGuiApplication::clipboard()->setText(piece);
            pressOn({Qt::Key_V, Qt::ControlModifier, QString()});
            break;
        case Way::Opened: {
            // A text file holding the whole text, opened through the context
            // menu and the file dialog answered by script.
            const QString path = home() + QStringLiteral("opened.txt");
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(expected.toUtf8());
            file.close();
            typeInto(QStringLiteral("old"), 3);
            dialogs.answers.push_back(ScriptedDialogService::Answer::withFile(path));
            QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), control()->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(control(), &menu);
            control()->grab();
            QApplication::processEvents();
            break;
        }
        }
    }

    // The pane's styles: those of its lexer for the text as it stands.
    void expectStyled() {
        editor().Send(Sci::SCI_COLOURISE, 0, -1);
        const QByteArray bytes = editor().editorText().toUtf8();
        const std::vector<uint8_t> expected = StyleLaTeXSourceWhole(std::string_view(bytes.constData(), bytes.size()));
        std::string got, want;
        for (size_t i = 0; i < expected.size(); ++i) {
            got += char('A' + editor().Send(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(i)));
            want += char('A' + expected[i]);
        }
        EXPECT_EQ(got, want);
    }
};

TEST_P(LaTeXPaneInput, EveryCharacterTypedPastedOrOpenedAnywhereStaysAsItCame) {
    for (Way way : {Way::Typed, Way::Pasted, Way::Opened}) {
        for (const Place& place : kPlaces) {
            for (const QString& piece : kPieces) {
                QString expected = QString::fromUtf8(place.text);
                expected.insert(place.at, piece);
                SCOPED_TRACE(std::string(wayName(way)) + " " + piece.toStdString() + " " + place.what + " of \"" +
                             place.text + "\"");
                put(way, place, piece, expected);
                if (HasFatalFailure()) return;
                EXPECT_EQ(editor().editorText().toStdString(), expected.toStdString());
                expectStyled();
            }
        }
    }
    // A pasted text that ends in a backslash, at the end of the text.
    typeInto(QStringLiteral("ab"), 2);
    QGuiApplication::clipboard()->setText(QStringLiteral("c \\"));
    pressOn({Qt::Key_V, Qt::ControlModifier, QString()});
    EXPECT_EQ(editor().editorText().toStdString(), "abc \\");
    expectStyled();
    // The pane still applies its text: the program goes on.
    typeInto(QStringLiteral("x^2"), 3);
    pressOn({Qt::Key_Return, Qt::ShiftModifier, QString()});
    EXPECT_EQ(editor().editorText(), QStringLiteral("x^2"));
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(PromptBar, LaTeXPaneInput, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return std::string(info.param ? "On" : "Off");
});

}  // namespace
}  // namespace toliva::test
