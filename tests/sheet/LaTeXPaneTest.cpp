// The LaTeX editing pane with a real source window (offscreen) beside a
// headless sheet: text to the equation and back as one undo step, text that
// does not convert, the prompt bar's steps and keys, zoom, the settings
// dialog and the layout.
#include "SheetTestSupport.h"
#include "common/ModelFixtures.h"
#include "common/TestSupport.h"
#include "model/tree/EqBuilder.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqStream.h"
#include "platform/LangTable.h"
#include "platform/MessageSink.h"
#include "sheet/CDialogTeXEdt.h"
#include "sheet/CDlgTeXPromptBar.h"
#include "sheet/CKwEESheet.h"
#include "sheet/SheetBackend.h"
#include "sheet/SheetScript.h"
#include "tests/model/EqLayoutTestSupport.h"
#include "tests/tex/TeXTestContext.h"

#include <gtest/gtest.h>

#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace toliva {
namespace {

using Sci = QsciScintillaBase;
using test::equationText;

// Loads the source-editor library once, on the first call, through a function-local static, and
// returns its create function; every fixture reuses that one loaded library.
TolivaSourceEditorFactory editorFactory() {
    static const SourceEditorLibrary library = LoadSourceEditorLibrary();
    return library.create;
}

// Does nothing but count: each CloseMainWindow raises closed and each SetModifiedFlag raises
// modified, while IsEmbedded reports the embedded field, so a test sets it to take the embedded
// path.
class EmbeddedHost : public SheetHost {
public:
    bool IsEmbedded() const override { return embedded; }
    void CloseMainWindow() override { ++closed; }
    void SetModifiedFlag() override { ++modified; }
    bool embedded = false;
    int closed = 0;
    int modified = 0;
};

// The prompt bar as the view runs it: its mode (0 hidden, 1 for the sheet,
// 2 for the source window) and its text.
struct FakePromptBar {
    int mode = 0;
    QString text;
    // Every text handed to promptStep, in call order.
    std::vector<QString> steps;
    // Counts the promptHide calls.
    int hides = 0;
    // Each virtual key offered to promptKey, in order.
    std::vector<int> keys;
    // What promptKey returns; false makes the pane treat the key as declined so the editor types
    // it.
    bool takesKeys = true;
};

class LaTeXPaneTest : public ::testing::Test {
protected:
    // The option with OptPromptForSource makes a backslash open the bar. The sheet gets the
    // headless backend and holds the italic "xy", which is what the failure cases compare against.
    // The pane's prompt, toggle and dialog hooks are then swapped for lambdas that only record
    // into bar and toggles.
    LaTeXPaneTest() : pane(app, editorFactory()) {
        app.options = AppContext::kDefaultOptions | OptPromptForSource;
        sheet =
            std::make_unique<CKwEESheet>(app, test::programContext(), &host, std::make_unique<HeadlessSheetBackend>());
        sheet->texRead = test::readContext();
        sheet->texWrite = test::writeContext();
        EqBuilder b(&eq);
        b.text(b.line(), u"xy", EqTypeCharItalic);
        ShowSheetOffscreen(*sheet, QSize(400, 300), &eq);
        pane.setSheet(sheet.get());
        // Mirrors the view: an empty typed text hides the bar (mode 0), any other text shows it
        // for the source window (mode 2).
        pane.promptStep = [this](const QString& typed, QPoint) {
            bar.steps.push_back(typed);
            bar.text = typed;
            bar.mode = typed.isEmpty() ? 0 : 2;
        };
        pane.promptHide = [this] {
            ++bar.hides;
            bar.mode = 0;
        };
        // Only mode 2 counts as showing, so a bar in mode 1, serving the sheet, is not treated as
        // the pane's own.
        pane.isPromptShowing = [this] { return bar.mode == 2; };
        pane.promptKey = [this](int vk, bool, bool, bool) {
            bar.keys.push_back(vk);
            return bar.takesKeys;
        };
        pane.toggleLaTeXMode = [this] { ++toggles; };
        // No modal dialog in a test: a test that wants one answers it.
        pane.runSettingsDialog = nullptr;
        pane.resize(400, 200);
        pane.show();
    }
    // Every test drives the Scintilla control, so a failed create stops the test here rather than
    // later on a missing widget.
    void SetUp() override { ASSERT_TRUE(pane.editor().isCreated()); }

    QWidget* control() { return pane.editor().widget(); }
    CLaTeXWnd& editor() { return pane.editor(); }
    void setText(const QString& text) {
        editor().SetEditorText(text);
        // Moves the caret to the end (SCI_GETLENGTH) so the keys typed next append to the text.
        editor().Send(Sci::SCI_GOTOPOS, static_cast<unsigned long>(editor().Send(Sci::SCI_GETLENGTH)));
    }
    // The returned accepted flag tells whether the pane consumed the key rather than passing it
    // on.
    bool key(int qtKey, const QString& text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
        QApplication::sendEvent(control(), &press);
        return press.isAccepted();
    }
    void type(const QString& text) {
        // Each character becomes a key press whose Qt key is its upper-cased code, e.g. 'a' gives
        // 0x41, Qt::Key_A, with the character itself as the event text; a backslash is sent as
        // Qt::Key_Backslash.
        for (QChar c : text) key(c == u'\\' ? int(Qt::Key_Backslash) : int(c.toUpper().unicode()), QString(c));
    }
    // Scintilla reports its update notification when it paints.
    void paint() { control()->grab(); }
    // The equation as equationText dumps it, the form the expected strings below use.
    std::string text() const { return equationText(eq); }
    int undoCount() { return sheet->undoHistory().undoCount(); }

    AppContext app;
    EmbeddedHost host;
    EqModel eq{test::builtInStyle()};
    std::unique_ptr<CKwEESheet> sheet;
    CDialogTeXEdt pane;
    FakePromptBar bar;
    int toggles = 0;
    RecordingMessageSink messages;
    // Declared after messages, so it is destroyed first and the sink is never left pointing at a
    // destroyed recorder.
    ScopedMessageSink messageGuard{&messages};
};

// ---- text to the equation and back

TEST_F(LaTeXPaneTest, ApplyAndLoadRoundTripAsOneUndoStep) {
    const int undo = undoCount();
    setText(QStringLiteral("$$a=\\frac{b}{c}\\\\\nk^{2}$$"));
    // The whole text, two lines with a fraction and a superscript, goes in as one apply and must
    // raise the undo count by exactly one.
    ASSERT_TRUE(pane.ApplyToEquation());
    EXPECT_EQ(text(), "a[1049][128:b|c]/k[173:2]");
    EXPECT_EQ(undoCount(), undo + 1) << "one undo step";
    EXPECT_GT(host.modified, 0);
    EXPECT_TRUE(messages.shown.empty());
    // Snapshot of the applied equation, compared after the load-and-apply round trip.
    const QByteArray applied = EquationToBytes(&eq);

    // Loaded back and applied again, the equation is the same and the
    // unchanged apply leaves no undo step.
    editor().SetEditorText(QString());
    ASSERT_TRUE(pane.LoadFromEquation());
    const QString loaded = editor().editorText();
    EXPECT_TRUE(loaded.startsWith(QStringLiteral("$$"))) << loaded.toStdString();
    EXPECT_TRUE(loaded.contains(QStringLiteral("\\frac")));
    ASSERT_TRUE(pane.ApplyToEquation());
    EXPECT_EQ(EquationToBytes(&eq), applied);
    EXPECT_EQ(undoCount(), undo + 1);

    // The undo step brings back what the sheet held.
    sheet->Undo();
    EXPECT_EQ(text(), "xy");
}

TEST_F(LaTeXPaneTest, LoadingUsesTheApplicationsDelimiters) {
    // The application's delimiter setting, not the text last applied, decides what wraps the
    // loaded source.
    app.texDelimCode = LaTeXInlineParen;
    ASSERT_TRUE(pane.LoadFromEquation());
    EXPECT_TRUE(editor().editorText().startsWith(QStringLiteral("\\("))) << editor().editorText().toStdString();
}

TEST_F(LaTeXPaneTest, ATextThatDoesNotConvertLeavesTheEquationAndTellsTheUser) {
    // The reader once emptied the equation first and its verdict was never
    // shown: the user lost the formula without a word.
    const QString deep = QString(300, u'{') + u'x' + QString(300, u'}');
    struct Case {
        const char* name;
        QString text;
        QString where;  // the position the message names
    };
    // An empty where skips the position check; "2:" expects the failure on the second line, since
    // the deep text follows a newline.
    const Case cases[] = {
        {"nothing to show", QString(), QStringLiteral("1:1")},
        {"empty delimiters", QStringLiteral("$$  $$"), QString()},
        {"nested too deeply", QStringLiteral("\n") + deep, QStringLiteral("2:")},
        {"one segment of two fails", QStringLiteral("$a$ and $") + deep + QStringLiteral("$"), QStringLiteral("1:")},
    };
    // The translated message each warning must begin with, followed by the reader's own finding.
    const QString said = LangText(QStringLiteral("LANG_08.xml"), QStringLiteral("gMSG_3"), 1);
    ASSERT_FALSE(said.isEmpty());
    const QByteArray before = EquationToBytes(&eq);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        const int undo = undoCount();
        setText(c.text);
        EXPECT_FALSE(pane.ApplyToEquation());
        // For every case the equation's bytes, its dump and the undo count stay as before, so a
        // rejected text neither alters nor records anything.
        EXPECT_EQ(EquationToBytes(&eq), before);
        EXPECT_EQ(text(), "xy");
        EXPECT_EQ(undoCount(), undo);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_TRUE(messages.shown[0].text.startsWith(said)) << messages.shown[0].text.toStdString();
        EXPECT_GT(messages.shown[0].text.size(), said.size()) << "with what the reader found";
        if (!c.where.isEmpty()) {
            EXPECT_TRUE(messages.shown[0].text.contains(c.where)) << messages.shown[0].text.toStdString();
        }
        // Each message carries the warning icon flag.
        EXPECT_NE(messages.shown[0].flags & MB_ICONWARNING, 0u);
    }
}

TEST_F(LaTeXPaneTest, WithoutASheetOrAnEditorNothingHappens) {
    // Without a sheet, apply and load both return false and show no message.
    pane.setSheet(nullptr);
    setText(QStringLiteral("x"));
    EXPECT_FALSE(pane.ApplyToEquation());
    EXPECT_FALSE(pane.LoadFromEquation());
    EXPECT_TRUE(messages.shown.empty());

    // A null factory creates no editor, so apply, load, style setup and a prompt step all do
    // nothing and the sheet keeps "xy".
    CDialogTeXEdt bare(app, nullptr);
    bare.setSheet(sheet.get());
    EXPECT_FALSE(bare.editor().isCreated());
    EXPECT_FALSE(bare.ApplyToEquation());
    EXPECT_FALSE(bare.LoadFromEquation());
    bare.InitEditorStyle();
    bare.PromptStep('\\');
    EXPECT_EQ(text(), "xy");
}

TEST_F(LaTeXPaneTest, ShiftEnterAppliesAndCtrlEnterAppliesAndClosesAnEmbeddedDocument) {
    setText(QStringLiteral("a+b"));
    // Shift+Enter is consumed: it applies the text and the editor gets no line break.
    EXPECT_TRUE(key(Qt::Key_Return, QStringLiteral("\r"), Qt::ShiftModifier));
    EXPECT_EQ(text(), "a[1042]b");
    EXPECT_EQ(editor().editorText(), QStringLiteral("a+b")) << "no line break typed";
    EXPECT_EQ(host.closed, 0);

    host.embedded = true;
    setText(QStringLiteral("c"));
    // With an embedded host, Ctrl+Enter applies and then closes the main window once.
    EXPECT_TRUE(key(Qt::Key_Return, QStringLiteral("\r"), Qt::ControlModifier));
    EXPECT_EQ(text(), "c");
    EXPECT_EQ(host.closed, 1);

    // Ctrl+Tab only calls the toggleLaTeXMode hook.
    EXPECT_TRUE(key(Qt::Key_Tab, QString(), Qt::ControlModifier));
    EXPECT_EQ(toggles, 1);
}

// ---- the prompt bar

TEST_F(LaTeXPaneTest, ABackslashShowsTheBarOnlyWithItsOptionOn) {
    type(QStringLiteral("\\"));
    ASSERT_FALSE(bar.steps.empty());
    EXPECT_EQ(bar.steps.front(), QStringLiteral("\\"));
    EXPECT_EQ(bar.mode, 2);
    // Each step carries the text from the backslash up to the caret, so the bar now holds "\\fr".
    type(QStringLiteral("fr"));
    EXPECT_EQ(bar.text, QStringLiteral("\\fr"));

    // The bar's frac: the caret inside the first argument, the bar hidden.
    editor().InsertCandidate(1003, QStringLiteral("frac{}{}"));
    EXPECT_EQ(editor().editorText(), QStringLiteral("\\frac{}{}"));
    EXPECT_EQ(editor().Send(Sci::SCI_GETCURRENTPOS), 6);
    EXPECT_EQ(bar.mode, 0);

    // Option off: no bar.
    app.options &= ~uint32_t(OptPromptForSource);
    setText(QString());
    // A fresh bar, so the check below sees only what typing with the option off produced.
    bar = FakePromptBar{};
    type(QStringLiteral("\\al"));
    EXPECT_TRUE(bar.steps.empty());
    EXPECT_EQ(bar.mode, 0);
}

TEST_F(LaTeXPaneTest, ALetterWhileTheBarServesTheSheetHidesIt) {
    // Mode 1 stands for the bar serving the sheet; a letter typed into the editor hides it without
    // a step.
    bar.mode = 1;
    type(QStringLiteral("a"));
    EXPECT_EQ(bar.mode, 0);
    EXPECT_GT(bar.hides, 0);
    EXPECT_TRUE(bar.steps.empty());
}

TEST_F(LaTeXPaneTest, MovingTheCaretInsideACommandKeepsTheBarOnTheTextBeforeTheCaret) {
    type(QStringLiteral("x\\alpha"));
    ASSERT_EQ(bar.mode, 2);
    // Left arrows go to the prompt bar while it shows; it declines them.
    bar.takesKeys = false;
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    // The step after a caret move comes from Scintilla's update notification, which fires on
    // paint. Two Lefts from the end of "x\\alpha" leave the caret after "p", so the bar shows
    // "\\alp".
    paint();
    EXPECT_EQ(bar.mode, 2);
    EXPECT_EQ(bar.text, QStringLiteral("\\alp"));
    // The caret after the word's end moves onto a space: no command, hidden.
    setText(QStringLiteral("\\alpha x"));
    paint();
    EXPECT_EQ(bar.mode, 0);
}

TEST_F(LaTeXPaneTest, KeysGoToTheBarWhileItShows) {
    type(QStringLiteral("\\al"));
    ASSERT_EQ(bar.mode, 2);
    // While the bar shows, a digit goes to it first; it records 0x32 for '2', consumes it, and the
    // editor text is unchanged.
    EXPECT_TRUE(key(Qt::Key_2, QStringLiteral("2")));
    EXPECT_EQ(bar.keys, std::vector<int>{0x32});
    EXPECT_EQ(editor().editorText(), QStringLiteral("\\al")) << "the bar used the digit";
    bar.takesKeys = false;
    key(Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(bar.keys.back(), 0x20);
    EXPECT_EQ(editor().editorText(), QStringLiteral("\\al ")) << "declined: typed";

    type(QStringLiteral("\\b"));
    ASSERT_EQ(bar.mode, 2);
    // Enter while the bar shows is consumed: it hides the bar and types no line break.
    EXPECT_TRUE(key(Qt::Key_Return, QStringLiteral("\r")));
    EXPECT_EQ(bar.mode, 0);
    EXPECT_EQ(editor().editorText(), QStringLiteral("\\al \\b")) << "Enter only hid the bar";
}

TEST_F(LaTeXPaneTest, OnlyANameBeingTypedKeepsTheRealBarAndItsKeys) {
    // A scratch user folder keeps the real bar's saved settings out of the user's own folder.
    test::ScratchFolder folder;
    app.userFolder = folder.path() + QLatin1Char('/');
    CDlgTeXPromptBar realBar(app, test::programContext(), nullptr);
    TeXPromptDriver driver(app, &realBar, sheet.get());
    // Wires the pane's prompt hooks to the real driver, replacing the fixture's recording lambdas.
    pane.ConnectPromptBar(driver);
    struct Case {
        const char* typed;
        const char* text;  // the editor's text afterwards
    };
    const Case cases[] = {
        // Once "\\ " took candidate 1 ("\\quadform" and the like).
        {"\\\\ ", "\\\\ "},
        {"\\\\2", "\\\\2"},
        // A digit or space right after a lone backslash is typed too.
        {"\\ ", "\\ "},
        {"\\1", "\\1"},
        {"\\,", "\\,"},
        // "}" ends the name: the digit after it is typed, not picked.
        {"\\pi}2", "\\pi}2"},
        {"\\frac{1", "\\frac{1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        setText(QString());
        type(QString::fromLatin1(c.typed));
        // For every case the editor holds exactly what was typed: no candidate was picked, the
        // real bar is hidden and the driver is in mode 0.
        EXPECT_EQ(editor().editorText(), QString::fromLatin1(c.text));
        EXPECT_FALSE(realBar.isVisible());
        EXPECT_EQ(driver.mode(), 0);
    }
    // While a name is typed its digits still pick.
    setText(QString());
    type(QStringLiteral("\\al"));
    ASSERT_TRUE(realBar.isVisible());
    // With "\\al" shown in the bar, the digit picks candidate 1, so neither a '1' nor "\\al1"
    // reaches the text.
    type(QStringLiteral("1"));
    EXPECT_FALSE(editor().editorText().contains(QLatin1Char('1')));
    EXPECT_FALSE(editor().editorText().contains(QStringLiteral("\\al1")));
}

TEST_F(LaTeXPaneTest, ZoomingTheEditorHidesTheBar) {
    type(QStringLiteral("\\al"));
    ASSERT_EQ(bar.mode, 2);
    // A zoom change hides the bar; its placement would no longer match the text.
    editor().Send(Sci::SCI_ZOOMIN);
    EXPECT_EQ(bar.mode, 0);
}

TEST_F(LaTeXPaneTest, AClickInTheEditorStopsTheSheetsCaretAndHidesTheBar) {
    sheet->StartCaret();
    ASSERT_TRUE(sheet->caretRunning());
    // The bar in mode 1 (serving the sheet), with the sheet's caret running before the click.
    bar.mode = 1;
    QWidget* viewport = editor().control()->viewport();
    // A left press at (20, 10) inside the viewport must both stop the sheet's caret and hide the
    // bar.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 10), viewport->mapToGlobal(QPointF(20, 10)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    EXPECT_FALSE(sheet->caretRunning());
    EXPECT_EQ(bar.mode, 0);
}

// ---- settings and layout

TEST_F(LaTeXPaneTest, TheSettingsDialogsOkAppliesTheStyleAgain) {
    // With runSettingsDialog null, ShowEditorSettings returns false and changes nothing.
    EXPECT_FALSE(pane.ShowEditorSettings()) << "no dialog";
    LaTeXEditorStyle loaded;
    loaded.tokens.resize(12);
    loaded.backColour = 0x112233;
    // The loadStyle hook supplies the style; InitEditorStyle applies its background to
    // STYLE_DEFAULT and sets the container lexer.
    pane.loadStyle = [&](LaTeXEditorStyle& s) { s = loaded; };
    pane.InitEditorStyle();
    EXPECT_EQ(editor().Send(Sci::SCI_STYLEGETBACK, Sci::STYLE_DEFAULT), 0x112233);
    EXPECT_EQ(editor().Send(Sci::SCI_GETLEXER), CLaTeXWnd::kLexerContainer);

    bool ok = false;
    // The fake dialog edits the style it is given and returns ok; false acts as Cancel, so the
    // edit is not applied.
    pane.runSettingsDialog = [&](LaTeXEditorStyle& s) {
        s.backColour = 0x445566;
        return ok;
    };
    EXPECT_FALSE(pane.ShowEditorSettings());
    EXPECT_EQ(editor().Send(Sci::SCI_STYLEGETBACK, Sci::STYLE_DEFAULT), 0x112233) << "Cancel: not applied";
    ok = true;
    EXPECT_TRUE(pane.ShowEditorSettings());
    EXPECT_EQ(editor().Send(Sci::SCI_STYLEGETBACK, Sci::STYLE_DEFAULT), 0x445566);

    // The context menu's entry runs it too.
    editor().style.backColour = 0;
    editor().RunMenuCommand(CLaTeXWnd::MenuSettings);
    EXPECT_EQ(editor().Send(Sci::SCI_STYLEGETBACK, Sci::STYLE_DEFAULT), 0x445566);
}

TEST_F(LaTeXPaneTest, TheEditorFillsThePaneBelowItsTopLine) {
    pane.resize(300, 120);
    // The control starts at y 1 and is one pixel shorter than the pane, leaving row 0 for the top
    // line.
    EXPECT_EQ(control()->geometry(), QRect(0, 1, 300, 119));
    EXPECT_EQ(pane.property("ctrlId").toInt(), 150);
    EXPECT_EQ(control()->property("ctrlId").toInt(), 100000);
    const QImage shot = pane.grab().toImage();
    // A pixel in row 0, above the control, must have the top line's colour.
    EXPECT_EQ(shot.pixel(150, 0) & 0xFFFFFF, 0xC8C8DCu) << "the top line";
}

// The pane with the real prompt bar and its shipped candidates: typing "\fr"
// offers \frac, and picking it leaves the caret inside the first argument.
TEST_F(LaTeXPaneTest, TypingACommandOffersItAndAPickPutsTheCaretInTheFirstArgument) {
    test::ScratchFolder folder;
    app.userFolder = folder.path() + QLatin1Char('/');
    CDlgTeXPromptBar realBar(app, test::programContext(), nullptr);
    TeXPromptDriver driver(app, &realBar, sheet.get());
    pane.ConnectPromptBar(driver);

    setText(QString());
    type(QStringLiteral("x+\\fr"));
    ASSERT_EQ(driver.mode(), 2);
    ASSERT_TRUE(realBar.isVisible());
    int cell = -1;
    // The first ten cells are searched; candidateInCell gives -1 for an empty cell, otherwise an
    // index into candidates.
    for (int i = 0; i < 10 && cell < 0; ++i) {
        const int index = realBar.list().candidateInCell(i);
        if (index >= 0 && realBar.list().candidates()[size_t(index)].text == QLatin1String("frac{}{}")) cell = i;
    }
    ASSERT_GE(cell, 0) << "\\frac is offered";
    // PickPromptCandidate takes a 1-based cell number, hence cell + 1.
    ASSERT_TRUE(driver.PickPromptCandidate(cell + 1));
    EXPECT_EQ(editor().editorText(), QStringLiteral("x+\\frac{}{}"));
    const long caret = long(editor().Send(Sci::SCI_GETCURRENTPOS));
    // The caret sits after "x+\\frac{", 8 characters in, inside the first braces.
    EXPECT_EQ(caret, long(QStringLiteral("x+\\frac{").size())) << "inside the first braces";
    EXPECT_FALSE(realBar.isVisible());
}

}  // namespace
}  // namespace toliva
