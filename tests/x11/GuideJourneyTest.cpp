// The user guide tried in the running editor on an X server, in English and
// in Chinese: every key the guide names (its "<!-- key ... -->" marks) is
// pressed with real X keys (xdotool) and does what the guide says of it,
// every menu path it gives ("<!-- menu CODE -->") is followed from the menu
// button with the keys to the entry and does what the guide says, and every
// worked example (a paragraph with the keys to type, <kbd>, and the result,
// <samp>) typed as written gives its result. The keys, paths and examples
// are read from the guide's own source, so one added to the guide that this
// journey cannot try fails it. What the sheet holds is read back as its
// LaTeX copy (Ctrl+A, Ctrl+T) through xclip.
#include "JourneySupport.h"
#include "editing/CommandCodes.h"
#include "editing/MenuModel.h"
#include "editing/TeXCandidates.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <map>
#include <vector>

namespace toliva {
namespace {

using test::xdotool;

// A worked example: what to type ("t:" text, or a key as xdotool names it),
// in the guide's order, and the result it promises.
struct GuideExample {
    QStringList steps;
    QString result;
};
struct Guide {
    QStringList keys;            // each key once, in the guide's order
    std::vector<int> menuCodes;  // the commands of the menu paths it gives
    std::vector<GuideExample> examples;
};

Guide readGuide(const QString& language) {
    Guide guide;
    QFile file(QStringLiteral(TOLIVA_SOURCE_DIR "/data/sources/help/%1/Help.html").arg(language));
    if (!file.open(QIODevice::ReadOnly)) return guide;
    const QString html = QString::fromUtf8(file.readAll());
    static const QRegularExpression keyMark(QStringLiteral("<!-- key (\\S+) -->"));
    for (auto it = keyMark.globalMatch(html); it.hasNext();) {
        const QString key = it.next().captured(1);
        if (!guide.keys.contains(key)) guide.keys << key;
    }
    static const QRegularExpression menuMark(QStringLiteral("<!-- menu (\\d+) -->"));
    for (auto it = menuMark.globalMatch(html); it.hasNext();) guide.menuCodes.push_back(it.next().captured(1).toInt());
    static const QRegularExpression paragraph(QStringLiteral("<p>(.*?)</p>"),
                                              QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression part(QStringLiteral("<kbd>(.*?)</kbd>|<!-- key (\\S+) -->|<samp>(.*?)</samp>"));
    for (auto p = paragraph.globalMatch(html); p.hasNext();) {
        const QString text = p.next().captured(1);
        if (!text.contains(QLatin1String("<samp>"))) continue;
        GuideExample example;
        for (auto it = part.globalMatch(text); it.hasNext() && example.result.isEmpty();) {
            const QRegularExpressionMatch m = it.next();
            if (m.capturedLength(1) > 0) example.steps << QStringLiteral("t:") + m.captured(1);
            else if (m.capturedLength(2) > 0) example.steps << m.captured(2);
            else example.result = m.captured(3);
        }
        guide.examples.push_back(example);
    }
    return guide;
}

class GuideJourney : public test::EditorJourney, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        EditorJourney::SetUp();
        requireTool("xclip");
        if (IsSkipped() || HasFatalFailure()) return;
        copyProgramFolder(QStringLiteral("guide-journey-") + QLatin1String(GetParam()));
        ASSERT_TRUE(opener.isValid());
    }
    QString language() const { return QLatin1String(GetParam()); }

    // The editor on the fresh home, with an opener of documents ahead on
    // PATH that notes what it was asked to open.
    void start() {
        setLanguage(language() == QLatin1String("cn") ? "2" : "1");
        const QString script = opener.path() + QStringLiteral("/xdg-open");
        ASSERT_TRUE(test::writeFile(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + openedLog().toUtf8() + "'\n"));
        ASSERT_TRUE(
            QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QProcessEnvironment env = editorEnvironment();
        env.insert(QStringLiteral("PATH"), opener.path() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        startEditor(programs + QStringLiteral("/toliva"), {}, env);
        ASSERT_FALSE(waitForMainWindow().isEmpty()) << "the editor's window did not appear";
    }
    QString openedLog() const { return opener.path() + QStringLiteral("/opened.txt"); }
    bool running() {
        if (editor.state() == QProcess::Running) editor.waitForFinished(0);
        return editor.state() == QProcess::Running;
    }

    // Steps as the guide's examples hold them: "t:" and text to type, or a
    // key.
    void run(const QStringList& steps) {
        for (const QString& step : steps) {
            if (step.startsWith(QLatin1String("t:"))) type(step.mid(2));
            else keys({step});
        }
    }
    // An empty sheet, then the steps.
    void fresh(const QStringList& steps = {}) {
        focusMainWindow();
        keys({QStringLiteral("ctrl+a"), QStringLiteral("Delete")});
        run(steps);
    }
    // Puts text on the clipboard as another program does.
    void offerText(const QString& text) {
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")});
        ASSERT_TRUE(xclip.waitForStarted(-1));
        xclip.write(text.toUtf8());
        xclip.closeWriteChannel();
        ASSERT_TRUE(xclip.waitForFinished(-1));
    }
    // What the clipboard holds as text once it is no longer the marker put
    // there before the keys; empty when the editor ended.
    QString clipboardAfter(const QStringList& keyNames) {
        offerText(QStringLiteral("marker"));
        keys(keyNames);
        QByteArray text;
        pollUntil([&] {
            return !running() ||
                   (test::clipboardBytes(QStringLiteral("UTF8_STRING"), &text) && !text.isEmpty() && text != "marker");
        });
        return running() ? QString::fromUtf8(text) : QString();
    }
    // The sheet's LaTeX copy (Ctrl+A, Ctrl+T), blanks, the "$$" around it
    // and the "gathered" environment of several lines left out.
    QString latex() {
        return clipboardAfter({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+t")})
            .remove(QRegularExpression(QStringLiteral("[\\s$]|\\\\(begin|end)\\{gathered\\}")));
    }
    // The LaTeX of the sheet after the steps, from an empty sheet.
    QString latexAfter(const QStringList& steps) {
        fresh(steps);
        return latex();
    }
    // The window that the key opens, closed again with Esc; empty when none
    // showed.
    QString windowOfKey(const QString& key) {
        const QStringList before = windowsOf(editor.processId());
        keys({key});
        const QString window = waitForNewWindow(before);
        if (window.isEmpty()) return window;
        waitForStill(test::WindowRect(window));
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        keys({QStringLiteral("Escape")});
        EXPECT_TRUE(pollUntil([&] { return !windowsOf(editor.processId()).contains(window); }))
            << key.toStdString() << ": its window did not close with Esc";
        focusMainWindow();
        return window;
    }
    // How many pixels of a part of the main window are in colour (the pale
    // colours of marks and of the selection), not black, white or grey.
    int colouredPixels(const QRect& area) {
        const QImage shot = test::screenshot(QString(), area.translated(mainWindow.topLeft()));
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 15) ++n;
            }
        return n;
    }

    // The matrix the matrix keys work in: two rows of two cells, the caret
    // in its last cell.
    void freshMatrix() {
        fresh();
        offerText(QStringLiteral("\\begin{pmatrix}a&b\\\\c&d\\end{pmatrix}"));
        keys({QStringLiteral("ctrl+v"), QStringLiteral("Left")});
    }
    // The rows (in hundreds) and columns of the matrix of a LaTeX copy
    // ("\begin{matrix}a&b\\c&d\\\end{matrix}": every row ends in "\\"; a
    // single column is an "array").
    static int cellsOf(const QString& latex) {
        static const QRegularExpression matrix(
            QStringLiteral("\\\\begin\\{(matrix|array)\\}(\\{[a-z]*\\})?(.*)\\\\end\\{(matrix|array)\\}"));
        const QString body = matrix.match(latex).captured(3);
        return int(body.count(QStringLiteral("\\\\")) * 100 + body.section(QStringLiteral("\\\\"), 0, 0).count(u'&') +
                   1);
    }

    // The TeX prompt bar: the begun command typed, then the keys, the last
    // of which picks a cell; the sheet then holds the command that the same
    // moves and pick give on the bar's own list (the shipped candidates,
    // ranked as the bar ranks them, with the use counts of every pick made
    // before).
    void tryPromptPick(const QStringList& promptKeys);
    // Esc closes the bar and leaves the begun command as typed.
    void tryPromptEscape();

    // Tries one key of the guide: does it do what the guide says?
    void tryKey(const QString& key);
    // Follows the guide's menu path to the entry of the command, and sees
    // it do what the guide says.
    void tryMenuPath(int code);

    QTemporaryDir opener;
    TeXCandidateList candidates;
    // The document's file once a save key gave it one.
    QString savedPath;
};

const QString kBegunCommand = QStringLiteral("\\al");

void GuideJourney::tryPromptPick(const QStringList& promptKeys) {
    if (!candidates.loaded()) {
        candidates.setFiles({programs + QStringLiteral("/Dat/KwTCMData.dat"), QString()});
        candidates.LoadCandidates();
        ASSERT_TRUE(candidates.loaded()) << "the bar's candidates were not read";
    }
    static const std::map<QString, int> kMoves = {{QStringLiteral("Down"), 4},   {QStringLiteral("Next"), 4},
                                                  {QStringLiteral("Up"), 3},     {QStringLiteral("Prior"), 3},
                                                  {QStringLiteral("period"), 2}, {QStringLiteral("comma"), 1}};
    candidates.RankCandidates(kBegunCommand);
    for (const QString& key : promptKeys.mid(0, promptKeys.size() - 1)) {
        ASSERT_TRUE(kMoves.count(key)) << key.toStdString();
        candidates.MovePage(kMoves.at(key));
    }
    const QString pick = promptKeys.last();
    const int cell = pick == QLatin1String("space") ? 1 : pick.toInt();
    QString text;
    ASSERT_NE(candidates.PickCandidate(cell, &text), -1) << "the bar has no cell " << cell;
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    if (!text.startsWith(u'\\')) text.prepend(u'\\');

    fresh({QStringLiteral("t:") + kBegunCommand});
    keys(promptKeys);
    const QString got = latex();
    SCOPED_TRACE(promptKeys.join(QLatin1Char(' ')).toStdString() + ": " + got.toStdString() + ", picked " +
                 text.toStdString());
    // A command the sheet cannot read stays as typed text ("\backslash"
    // and its name); one it reads is copied as it stands, or as the same
    // command pasted as LaTeX is copied ("\smallfrown" as "\frown").
    const QString typed = QStringLiteral("\\backslash") + text.mid(1);
    const auto heads = [&](const QString& name) {
        return got.startsWith(name) && (got.size() == name.size() || !got[name.size()].isLetter());
    };
    if (heads(text) || heads(typed)) return;
    EXPECT_FALSE(got.startsWith(QStringLiteral("\\backslash"))) << "the picked command did not replace the typed one";
    fresh();
    offerText(text);
    keys({QStringLiteral("ctrl+v")});
    EXPECT_EQ(got, latex());
}

void GuideJourney::tryPromptEscape() {
    fresh();
    const QStringList before = windowsOf(editor.processId());
    type(kBegunCommand);
    QStringList shown;
    EXPECT_TRUE(pollUntil([&] {
        shown = windowsOf(editor.processId());
        return shown.size() > before.size();
    })) << "the prompt bar did not show";
    keys({QStringLiteral("Escape")});
    EXPECT_TRUE(pollUntil([&] { return windowsOf(editor.processId()).size() == before.size(); }))
        << "Esc left the prompt bar";
    // The backslash and the letters, as typed.
    EXPECT_EQ(latex(), QStringLiteral("\\backslash") + kBegunCommand.mid(1));
}

void GuideJourney::tryKey(const QString& key) {
    const ViewLayout layout = mainLayout();
    static const QRegularExpression styleKey(QStringLiteral("^ctrl\\+([1-6])$"));
    static const QRegularExpression colourKey(QStringLiteral("^alt\\+([1-9])$"));
    static const QRegularExpression matrixKey(QStringLiteral("^(ctrl\\+)?alt\\+(Left|Up|Right|Down)$"));
    const QRegularExpressionMatch style = styleKey.match(key);
    const QRegularExpressionMatch colour = colourKey.match(key);
    const QRegularExpressionMatch matrix = matrixKey.match(key);
    if (key == QLatin1String("Tab")) {
        // From a fraction's numerator to its denominator.
        EXPECT_EQ(latexAfter({QStringLiteral("ctrl+f"), QStringLiteral("t:1"), key, QStringLiteral("t:2")}),
                  QStringLiteral("\\frac{1}{2}"));
    } else if (key == QLatin1String("Home") || key == QLatin1String("End")) {
        EXPECT_EQ(latexAfter({QStringLiteral("t:ab"), QStringLiteral("Home"), QStringLiteral("t:x"),
                              QStringLiteral("End"), QStringLiteral("t:y")}),
                  QStringLiteral("xaby"));
    } else if (key == QLatin1String("ctrl+Home") || key == QLatin1String("ctrl+End")) {
        // To the ends of the equation, across its lines.
        const QString got = latexAfter({QStringLiteral("t:a"), QStringLiteral("Return"), QStringLiteral("t:b"),
                                        QStringLiteral("ctrl+Home"), QStringLiteral("t:x"), QStringLiteral("ctrl+End"),
                                        QStringLiteral("t:y")});
        EXPECT_TRUE(got.contains(QLatin1String("xa")) && got.contains(QLatin1String("by"))) << got.toStdString();
    } else if (key == QLatin1String("Return")) {
        const QString got = latexAfter({QStringLiteral("t:a"), key, QStringLiteral("t:b")});
        EXPECT_TRUE(got.contains(QLatin1String("a\\\\")) && got.endsWith(QLatin1String("b"))) << got.toStdString();
    } else if (key == QLatin1String("shift+Left")) {
        EXPECT_EQ(latexAfter({QStringLiteral("t:ab"), key, QStringLiteral("t:x")}), QStringLiteral("ax"));
    } else if (key == QLatin1String("shift+Right")) {
        EXPECT_EQ(latexAfter({QStringLiteral("t:ab"), QStringLiteral("Home"), key, QStringLiteral("t:x")}),
                  QStringLiteral("xb"));
    } else if (key == QLatin1String("Right")) {
        // Out of a typed bracket pair.
        EXPECT_EQ(latexAfter({QStringLiteral("t:(1"), key, QStringLiteral("t:2")}),
                  QStringLiteral("\\left(1\\right)2"));
    } else if (key == QLatin1String("F1")) {
        QFile::remove(openedLog());
        fresh({key});
        const QString help = programs + QStringLiteral("/Help/%1/Help.pdf").arg(language());
        EXPECT_TRUE(pollUntil([&] { return QFileInfo::exists(openedLog()); })) << "F1 opened nothing";
        EXPECT_EQ(QFileInfo(QString::fromUtf8(test::readFile(openedLog())).trimmed()).canonicalFilePath(),
                  QFileInfo(help).canonicalFilePath());
    } else if (key == QLatin1String("ctrl+z")) {
        EXPECT_EQ(latexAfter({QStringLiteral("t:a+b"), key}), QStringLiteral("a+"));
    } else if (key == QLatin1String("ctrl+y")) {
        EXPECT_EQ(latexAfter({QStringLiteral("t:a+b"), QStringLiteral("ctrl+z"), key}), QStringLiteral("a+b"));
    } else if (key == QLatin1String("ctrl+a")) {
        EXPECT_EQ(latexAfter({QStringLiteral("t:ab"), QStringLiteral("Return"), QStringLiteral("t:c"), key,
                              QStringLiteral("t:x")}),
                  QStringLiteral("x"));
    } else if (key == QLatin1String("ctrl+c") || key == QLatin1String("ctrl+v")) {
        EXPECT_EQ(latexAfter({QStringLiteral("t:ab"), QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c"),
                              QStringLiteral("End"), QStringLiteral("ctrl+v")}),
                  QStringLiteral("abab"));
    } else if (key == QLatin1String("ctrl+x")) {
        EXPECT_EQ(latexAfter({QStringLiteral("t:ab"), QStringLiteral("ctrl+a"), key, QStringLiteral("t:c"),
                              QStringLiteral("ctrl+v")}),
                  QStringLiteral("cab"));
    } else if (key == QLatin1String("ctrl+t")) {
        // The helper itself copies with Ctrl+T.
        EXPECT_EQ(latexAfter({QStringLiteral("t:a+b")}), QStringLiteral("a+b"));
    } else if (key == QLatin1String("ctrl+m")) {
        fresh({QStringLiteral("t:ab")});
        const QString mathml = clipboardAfter({QStringLiteral("ctrl+a"), key});
        EXPECT_TRUE(mathml.contains(QLatin1String("<math")) && mathml.contains(QLatin1String(">a</mi>")))
            << mathml.toStdString();
    } else if (key == QLatin1String("ctrl+shift+c")) {
        fresh({QStringLiteral("t:ab")});
        offerText(QStringLiteral("marker"));
        keys({QStringLiteral("ctrl+a"), key});
        QByteArray targets;
        EXPECT_TRUE(pollUntil([&] {
            return test::clipboardBytes(QStringLiteral("TARGETS"), &targets) && targets.contains("image/png");
        })) << targets.toStdString();
    } else if (key == QLatin1String("ctrl+shift+v")) {
        fresh();
        offerText(QStringLiteral("x+1"));
        keys({key});
        // Pasted as the characters of the text: upright.
        EXPECT_EQ(latex(), QStringLiteral("\\mathrm{x}+1"));
    } else if (style.hasMatch()) {
        // The character before the caret takes the style; what is typed
        // next keeps the typing style (italic).
        static const std::map<int, QString> kStyled = {{1, QStringLiteral("\\mathrm{x}")},
                                                       {2, QStringLiteral("x")},
                                                       {3, QStringLiteral("\\mathbf{x}")},
                                                       {4, QStringLiteral("\\boldsymbol{x}")}};
        const int n = style.captured(1).toInt();
        ASSERT_TRUE(kStyled.count(n)) << key.toStdString();
        EXPECT_EQ(latexAfter({QStringLiteral("t:x"), key, QStringLiteral("t:y")}),
                  kStyled.at(n) + QStringLiteral("y"));
        // A selection takes it whole.
        EXPECT_EQ(latexAfter({QStringLiteral("t:xy"), QStringLiteral("ctrl+a"), key}),
                  n == 2 ? QStringLiteral("xy") : QString(kStyled.at(n)).replace(u'x', QStringLiteral("xy")));
    } else if (key == QLatin1String("ctrl+b")) {
        // On for what is typed next, off again.
        EXPECT_EQ(latexAfter({key, QStringLiteral("t:x"), key, QStringLiteral("t:y")}),
                  QStringLiteral("\\boldsymbol{x}y"));
    } else if (key == QLatin1String("ctrl+i")) {
        EXPECT_EQ(latexAfter({key, QStringLiteral("t:x"), key, QStringLiteral("t:y")}),
                  QStringLiteral("\\mathrm{x}y"));
    } else if (key == QLatin1String("ctrl+g")) {
        EXPECT_EQ(latexAfter({key, QStringLiteral("t:aa")}), QStringLiteral("\\alphaa"));
    } else if (colour.hasMatch()) {
        // The selection coloured with the first colour, then with this one:
        // the colour changes (the last colours are black as shipped).
        const QString first = latexAfter({QStringLiteral("t:ab"), QStringLiteral("ctrl+a"), QStringLiteral("alt+1")});
        EXPECT_TRUE(first.contains(QLatin1String("\\color")) && first.contains(QLatin1String("ab")))
            << first.toStdString();
        if (colour.captured(1) != QLatin1String("1")) {
            keys({QStringLiteral("ctrl+a"), key});
            const QString got = latex();
            EXPECT_NE(got, first);
            EXPECT_TRUE(got.contains(QLatin1String("ab"))) << got.toStdString();
        }
    } else if (matrix.hasMatch()) {
        freshMatrix();
        const int before = cellsOf(latex());
        ASSERT_EQ(before, 202) << "the matrix of the matrix keys was not made";
        // Back into its last cell from after it (the copy selected all).
        keys({QStringLiteral("Left"), key});
        // Rows count in hundreds, columns in ones.
        const bool row = matrix.captured(2) == QLatin1String("Up") || matrix.captured(2) == QLatin1String("Down");
        const int change = (row ? 100 : 1) * (matrix.capturedLength(1) > 0 ? -1 : 1);
        const QString got = latex();
        EXPECT_EQ(cellsOf(got), before + change) << got.toStdString();
    } else if (key == QLatin1String("F3") || key == QLatin1String("Escape")) {
        // The selected "a" marks the other one; Esc clears the marks and the
        // selection.
        fresh({QStringLiteral("t:aba"), QStringLiteral("Home"), QStringLiteral("shift+Right")});
        const int selected = colouredPixels(layout.sheet);
        keys({QStringLiteral("F3")});
        const int marked = colouredPixels(layout.sheet);
        EXPECT_GT(marked, selected) << "F3 marked nothing";
        keys({QStringLiteral("Escape")});
        EXPECT_LT(colouredPixels(layout.sheet), selected) << "Esc left marks or the selection";
        if (key == QLatin1String("Escape")) tryPromptEscape();
    } else if (key == QLatin1String("ctrl+F3") || key == QLatin1String("F4")) {
        fresh();
        EXPECT_FALSE(windowOfKey(key).isEmpty()) << key.toStdString() << " showed no window";
    } else if (key == QLatin1String("F5") || key == QLatin1String("F6")) {
        // Both lines edited before their "=" after their results were
        // placed; F5 places the caret's line's result again, F6 every
        // line's.
        fresh({QStringLiteral("t:2+3="), QStringLiteral("Return"), QStringLiteral("t:1+1="), QStringLiteral("Home"),
               QStringLiteral("t:1"), QStringLiteral("ctrl+Home"), QStringLiteral("t:1")});
        const QString stale = latex();
        ASSERT_EQ(stale, QStringLiteral("12+3=5\\\\11+1=2")) << "the results did not stay as they were";
        keys({QStringLiteral("ctrl+Home"), key});
        EXPECT_EQ(latex(), key == QLatin1String("F5") ? QStringLiteral("12+3=15\\\\11+1=2")
                                                      : QStringLiteral("12+3=15\\\\11+1=12"));
    } else if (key == QLatin1String("F7")) {
        // The library panel goes, and comes back.
        fresh();
        const QRect panel = layout.sidePanel.translated(mainWindow.topLeft());
        const QImage shown = test::screenshot(QString(), panel);
        keys({key});
        EXPECT_TRUE(pollUntil([&] { return test::screenshot(QString(), panel) != shown; })) << "F7 hid no panel";
        waitForStill(panel);
        const QImage hidden = test::screenshot(QString(), panel);
        keys({key});
        EXPECT_TRUE(pollUntil([&] { return test::screenshot(QString(), panel) != hidden; }))
            << "F7 did not show the panel again";
    } else if (key == QLatin1String("ctrl+Tab") || key == QLatin1String("shift+Return") ||
               key == QLatin1String("ctrl+Return")) {
        // LaTeX mode: the pane's text replaced, applied with the key, back
        // to the sheet.
        const QString apply = key == QLatin1String("ctrl+Tab") ? QStringLiteral("shift+Return") : key;
        fresh({QStringLiteral("t:a"), QStringLiteral("ctrl+Tab"), QStringLiteral("ctrl+a"), QStringLiteral("t:z^2"),
               apply, QStringLiteral("ctrl+Tab")});
        EXPECT_EQ(latex(), QStringLiteral("z^2"));
    } else if (key == QLatin1String("ctrl+s") || key == QLatin1String("F2")) {
        // A document without a file asks where to save it; one saved before
        // is written again, with what the sheet holds now.
        fresh({QStringLiteral("t:") + QString(key).remove(u'+')});
        const QByteArray before = savedPath.isEmpty() ? QByteArray() : test::readFile(savedPath);
        const QStringList windows = windowsOf(editor.processId());
        keys({key});
        if (savedPath.isEmpty()) {
            const QString dialog = waitForNewWindow(windows);
            ASSERT_FALSE(dialog.isEmpty()) << key.toStdString() << " showed no save dialog";
            savedPath = home.path() + QStringLiteral("/saved.afx");
            answerFileDialog(dialog, savedPath);
        }
        EXPECT_TRUE(pollUntil([&] {
            const QByteArray now = test::readFile(savedPath);
            return !now.isEmpty() && now != before;
        })) << key.toStdString()
            << " saved nothing";
        focusMainWindow();
    } else if (key == QLatin1String("ctrl+n")) {
        // A new document: the sheet is empty (the typed "n" alone after it).
        fresh({QStringLiteral("t:m")});
        const QStringList before = windowsOf(editor.processId());
        keys({key});
        // A question about the changed document, if any, is answered No.
        QThread::msleep(500);
        for (const QString& id : windowsOf(editor.processId()))
            if (!before.contains(id) && id != mainWindowId) {
                xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
                keys({QStringLiteral("alt+n")});
            }
        focusMainWindow();
        type(QStringLiteral("n"));
        EXPECT_EQ(latex(), QStringLiteral("n"));
    } else if (key == QLatin1String("space") || QRegularExpression(QStringLiteral("^[1-9]$")).match(key).hasMatch()) {
        // The prompt bar's cells: the first, and the cell of the digit.
        tryPromptPick({key});
    } else if (key == QLatin1String("Down") || key == QLatin1String("Next")) {
        tryPromptPick({key, QStringLiteral("1")});
        tryPromptPick({key, key, QStringLiteral("2")});
    } else if (key == QLatin1String("Up") || key == QLatin1String("Prior")) {
        tryPromptPick({QStringLiteral("Down"), QStringLiteral("Down"), key, QStringLiteral("1")});
    } else if (key == QLatin1String("period")) {
        tryPromptPick({key, QStringLiteral("1")});
        tryPromptPick({key, key, QStringLiteral("space")});
    } else if (key == QLatin1String("comma")) {
        tryPromptPick({QStringLiteral("period"), QStringLiteral("period"), key, QStringLiteral("2")});
    } else if (key == QLatin1String("ctrl+w")) {
        // Tried last: the program ends.
    } else {
        ADD_FAILURE() << "the guide names the key " << key.toStdString() << ", which this journey does not try";
    }
}

// The keys that go from the main menu, opened with its button, to the entry
// of the command: Down to each entry on the way (the first Down reaches the
// menu's first entry, a submenu opens on its first), Right into a submenu,
// Return on the entry. Empty when the menu has no such entry.
QStringList menuKeysTo(int code) {
    const MenuEntries menu = BuildMainMenu(MenuState{});
    QStringList out;
    const MenuEntries* level = &menu;
    for (bool top = true;; top = false) {
        int before = 0;
        const MenuEntry* way = nullptr;
        for (const MenuEntry& entry : *level) {
            if (entry.isSeparator()) continue;
            if (entry.code == code || (entry.isPopup() && FindMenuEntry(entry.children, code))) {
                way = &entry;
                break;
            }
            ++before;
        }
        if (!way) return {};
        for (int i = 0; i < before + (top ? 1 : 0); ++i) out << QStringLiteral("Down");
        if (way->code == code) return out << QStringLiteral("Return");
        out << QStringLiteral("Right");
        level = &way->children;
    }
}

void GuideJourney::tryMenuPath(int code) {
    const QStringList path = menuKeysTo(code);
    ASSERT_FALSE(path.isEmpty()) << "the main menu has no entry of the command";
    fresh({QStringLiteral("t:m")});
    QFile::remove(openedLog());
    const QStringList before = windowsOf(editor.processId());
    ASSERT_FALSE(clickMenuButton().isEmpty()) << "the main menu did not open";
    keys(path);
    switch (code) {
    case CMD_TOGGLE_LATEX_MODE:
        // The LaTeX pane: its text replaced and applied, back to the sheet.
        keys({QStringLiteral("ctrl+a")});
        type(QStringLiteral("w"));
        keys({QStringLiteral("shift+Return"), QStringLiteral("ctrl+Tab")});
        EXPECT_EQ(latex(), QStringLiteral("w"));
        break;
    case CMD_OCR_HELP: {
        // The recognition guide of the language, handed to the opener.
        const QString help = programs + QStringLiteral("/Help/%1/OCR_Help.pdf").arg(language());
        EXPECT_TRUE(pollUntil([&] { return QFileInfo::exists(openedLog()); })) << "the entry opened nothing";
        EXPECT_EQ(QFileInfo(QString::fromUtf8(test::readFile(openedLog())).trimmed()).canonicalFilePath(),
                  QFileInfo(help).canonicalFilePath());
        break;
    }
    case CMD_EXPORT:
    case CMD_PRINT:
    case CMD_EQ_SETTINGS:
    case CMD_APP_SETTINGS: {
        // Its dialog (the export's file dialog, the print dialog, the
        // settings), closed again with Esc.
        const QString dialog = waitForNewWindow(before);
        ASSERT_FALSE(dialog.isEmpty()) << "the entry showed no dialog";
        waitForStill(test::WindowRect(dialog));
        test::screenshot(QStringLiteral("guide-menu-%1-%2.png").arg(code).arg(language()), test::WindowRect(dialog));
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog});
        keys({QStringLiteral("Escape")});
        EXPECT_TRUE(pollUntil([&] { return !windowsOf(editor.processId()).contains(dialog); }))
            << "the dialog did not close with Esc";
        focusMainWindow();
        break;
    }
    default:
        ADD_FAILURE() << "the guide names the menu entry of the command " << code
                      << ", which this journey does not try";
    }
}

TEST_P(GuideJourney, EveryKeyAndExampleOfTheGuideDoesWhatItSays) {
    const Guide guide = readGuide(language());
    ASSERT_FALSE(guide.keys.isEmpty()) << "the guide names no key";
    ASSERT_FALSE(guide.examples.empty()) << "the guide gives no example";
    start();
    if (HasFatalFailure()) return;

    for (const GuideExample& example : guide.examples) {
        SCOPED_TRACE(example.steps.join(QLatin1Char(' ')).toStdString());
        const QString got = latexAfter(example.steps);
        EXPECT_TRUE(got.endsWith(QLatin1Char('=') + example.result)) << got.toStdString();
    }
    for (const QString& key : guide.keys) {
        SCOPED_TRACE(key.toStdString());
        tryKey(key);
        ASSERT_TRUE(running()) << "the editor ended";
    }
    for (const int code : guide.menuCodes) {
        SCOPED_TRACE(code);
        tryMenuPath(code);
        ASSERT_TRUE(running()) << "the editor ended";
    }
    if (guide.keys.contains(QStringLiteral("ctrl+w"))) {
        focusMainWindow();
        keys({QStringLiteral("ctrl+w")});
        // A question about the changed document is answered No.
        const QStringList before = windowsOf(editor.processId());
        pollUntil([&] {
            if (!running()) return true;
            for (const QString& id : windowsOf(editor.processId()))
                if (id != mainWindowId) {
                    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
                    keys({QStringLiteral("alt+n")});
                }
            return !running();
        });
        EXPECT_FALSE(running()) << "Ctrl+W did not end the program";
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, GuideJourney, ::testing::Values("en", "cn"));

}  // namespace
}  // namespace toliva

int main(int argc, char** argv) { return toliva::test::RunJourneys(argc, argv); }
