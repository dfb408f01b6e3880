// What the editor tells the user on an X server, in English and in Chinese.
// A document made by a newer version of the program, opened as a user opens
// a file: the main menu's File > Open..., the file dialog answered with the
// path. The warning that some of its settings may not show comes first; once
// it is answered the document is open. A document of this version opens
// without a word. Fractions nested past what an equation holds are refused
// with a message, and the document saves whole after it. And F1 on a desktop with no program for PDF documents (its
// opener, xdg-open, gives up): the message says where the help document is.
// Ctrl+V with only blanks on the clipboard says that the text is blank.
// The program runs from a copy of the build's program folder with a fresh
// home; keys and clicks are real X events (xdotool). Pictures of the
// messages are left in screenshots/.
#include "JourneySupport.h"
#include "ModelFixtures.h"
#include "model/tree/EqBuilder.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqStream.h"
#include "platform/Archive.h"
#include "shell/core/AfxFile.h"
#include "tests/sheet/SheetTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace toliva {
namespace {

using test::xdotool;

// File's entries: New, Open, ...
constexpr int kOpenDowns = 1;

class MessagesJourney : public test::EditorJourney {
protected:
    void SetUp() override {
        EditorJourney::SetUp();
        requireTool("xclip");
        if (IsSkipped() || HasFatalFailure()) return;
        copyProgramFolder(QStringLiteral("messages-journey"));
    }

    // A document file of x+1, as a newer version or as this version writes it.
    QString documentOf(const QString& name, bool newer) {
        EqModel eq(test::builtInStyle());
        EqBuilder b(&eq);
        b.text(b.line(), u"x+1", EqTypeCharItalic);
        QByteArray archive = newer ? test::newerVersionStream(&eq) : EquationToBytes(&eq);
        {
            Archive ar(&archive, Archive::Store);  // appends the rest of the document's archive
            ar.writeU8(0);
            ar.writeF32(300);
            ar.writeF32(200);
        }
        const QString path = home.path() + QLatin1Char('/') + name;
        QString reason;
        EXPECT_TRUE(WriteAfxFile(path, archive, &reason)) << reason.toStdString();
        return path;
    }

    // File > Open... from the main menu, the dialog answered with the path.
    void openFromMenu(const QString& path) {
        ASSERT_FALSE(clickMenuButton().isEmpty()) << "the main menu did not open";
        const QStringList withMenu = windowsOf(editor.processId());
        keys({QStringLiteral("Down"), QStringLiteral("Right")});
        ASSERT_FALSE(waitForNewWindow(withMenu).isEmpty()) << "the File submenu did not open";
        const QStringList before = windowsOf(editor.processId());
        keys(QStringList(kOpenDowns, QStringLiteral("Down")) << QStringLiteral("Return"));
        const QString dialog = waitForNewWindow(before);
        ASSERT_FALSE(dialog.isEmpty()) << "Open showed no file dialog";
        answerFileDialog(dialog, path);
    }

    // The main window's title, as the window manager reads it.
    QString mainTitle() {
        QString title;
        xdotool({QStringLiteral("getwindowname"), mainWindowId}, &title);
        return title;
    }
};

TEST_F(MessagesJourney, TheWarningShowsBeforeTheDocumentInTheUsersLanguage) {
    const QString newer = documentOf(QStringLiteral("newer.afx"), true);
    const QString current = documentOf(QStringLiteral("current.afx"), false);
    for (const char* lanSel : {"1", "2"}) {
        SCOPED_TRACE(lanSel);
        const QString language =
            QLatin1String(lanSel) == QLatin1String("2") ? QStringLiteral("cn") : QStringLiteral("en");
        setLanguage(lanSel);
        startEditor(programs + QStringLiteral("/toliva"), {}, editorEnvironment());
        ASSERT_FALSE(waitForMainWindow().isEmpty()) << "the editor's window did not appear";

        // A document of this version: its name in the title, nothing asked
        // before (the title follows the warning's answer).
        openFromMenu(current);
        ASSERT_TRUE(pollUntil([&] { return mainTitle().contains(QStringLiteral("current.afx")); }))
            << "the document of this version did not open: " << mainTitle().toStdString();

        // The newer one: the warning shows, and the document after it.
        focusMainWindow();
        const QStringList before = windowsOf(editor.processId());
        openFromMenu(newer);
        const QString warning = waitForNewWindow(before);
        ASSERT_FALSE(warning.isEmpty()) << "no warning showed";
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), warning});
        const QRect box = test::WindowRect(warning);
        ASSERT_TRUE(waitForStill(box));
        test::screenshot(QStringLiteral("msgs-newer-version-warning-%1.png").arg(language), box);
        test::screenshot(QStringLiteral("msgs-newer-version-window-%1.png").arg(language),
                         QRect(QPoint(0, 0), mainWindow.size()).united(box));
        EXPECT_TRUE(mainTitle().contains(QStringLiteral("current.afx"))) << mainTitle().toStdString();
        keys({QStringLiteral("Return")});
        ASSERT_TRUE(pollUntil([&] { return mainTitle().contains(QStringLiteral("newer.afx")); }))
            << "the newer document did not open after the warning: " << mainTitle().toStdString();
        EXPECT_FALSE(windowsOf(editor.processId()).contains(warning));

        // The document is the file's: its LaTeX copy (Ctrl+A, Ctrl+T).
        focusMainWindow();
        keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+t")});
        QByteArray latex;
        ASSERT_TRUE(pollUntil([&] {
            return test::clipboardBytes(QStringLiteral("UTF8_STRING"), &latex) && latex.contains("x+1");
        })) << "the opened document is not the file's: "
            << latex.toStdString();
        stopEditor();
    }
}

// Ctrl+F pressed once more than an equation can nest fractions: the last one
// is refused with a message, the program goes on, and Ctrl+S saves the
// document whole (every fraction made before, read back from the file).
TEST_F(MessagesJourney, FractionsPastTheNestingLimitAreRefusedAndTheDocumentSaves) {
    setLanguage("1");
    startEditor(programs + QStringLiteral("/toliva"), {}, editorEnvironment());
    ASSERT_FALSE(waitForMainWindow().isEmpty()) << "the editor's window did not appear";
    const QStringList before = windowsOf(editor.processId());
    keys(QStringList(kMaxStreamDepth + 1, QStringLiteral("ctrl+f")), 20);
    const QString message = waitForNewWindow(before);
    ASSERT_FALSE(message.isEmpty()) << "the fraction past the limit said nothing";
    const QRect box = test::WindowRect(message);
    ASSERT_TRUE(waitForStill(box));
    test::screenshot(QStringLiteral("msgs-nested-too-deep-en.png"), box);
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), message});
    keys({QStringLiteral("Return")});
    ASSERT_TRUE(pollUntil([&] { return !windowsOf(editor.processId()).contains(message); }));

    focusMainWindow();
    const QString path = home.path() + QStringLiteral("/deep.afx");
    const QStringList withMain = windowsOf(editor.processId());
    keys({QStringLiteral("ctrl+s")});
    const QString dialog = waitForNewWindow(withMain);
    ASSERT_FALSE(dialog.isEmpty()) << "Ctrl+S showed no file dialog";
    answerFileDialog(dialog, path);
    ASSERT_TRUE(pollUntil([&] { return mainTitle().contains(QStringLiteral("deep.afx")); }))
        << "the document was not saved: " << mainTitle().toStdString();
    EXPECT_EQ(editor.state(), QProcess::Running);
    EXPECT_EQ(windowsOf(editor.processId()), withMain) << "something more showed after the save";

    AfxContent content;
    QString reason;
    ASSERT_TRUE(ReadAfxFile(path, content, &reason)) << reason.toStdString();
    EXPECT_EQ(EquationNestingDepth(*content.equation), kMaxStreamDepth);
    stopEditor();
}

TEST_F(MessagesJourney, F1WithoutAViewerSaysWhereTheHelpIs) {
    // An opener ahead on PATH that finds no program, as xdg-open ends then.
    QTemporaryDir opener;
    ASSERT_TRUE(opener.isValid());
    const QString log = opener.path() + QStringLiteral("/opened.txt");
    ASSERT_TRUE(test::writeFile(opener.path() + QStringLiteral("/xdg-open"),
                                "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log.toUtf8() +
                                    "'\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n"));
    ASSERT_TRUE(QFile::setPermissions(opener.path() + QStringLiteral("/xdg-open"),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QProcessEnvironment env = editorEnvironment();
    env.insert(QStringLiteral("PATH"), opener.path() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    for (const char* lanSel : {"1", "2"}) {
        SCOPED_TRACE(lanSel);
        const QString language =
            QLatin1String(lanSel) == QLatin1String("2") ? QStringLiteral("cn") : QStringLiteral("en");
        setLanguage(lanSel);
        startEditor(programs + QStringLiteral("/toliva"), {}, env);
        ASSERT_FALSE(waitForMainWindow().isEmpty()) << "the editor's window did not appear";
        QFile::remove(log);
        const QStringList before = windowsOf(editor.processId());
        keys({QStringLiteral("F1")});
        const QString message = waitForNewWindow(before);
        ASSERT_FALSE(message.isEmpty()) << "F1 said nothing";
        const QString help = programs + QStringLiteral("/Help/%1/Help.pdf").arg(language);
        EXPECT_EQ(QFileInfo(QString::fromUtf8(test::readFile(log)).trimmed()).canonicalFilePath(),
                  QFileInfo(help).canonicalFilePath());
        const QRect box = test::WindowRect(message);
        ASSERT_TRUE(waitForStill(box));
        test::screenshot(QStringLiteral("msgs-help-no-viewer-%1.png").arg(language), box);
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), message});
        keys({QStringLiteral("Return")});
        EXPECT_TRUE(pollUntil([&] { return !windowsOf(editor.processId()).contains(message); }));
        stopEditor();
    }
}

// Ctrl+V with only blanks on the clipboard (put there by another program,
// xclip): nothing is pasted and the message says the text is empty or only
// blanks, where it used to end at a colon with nothing after it. The words
// are read off the message as a person reads them.
TEST_F(MessagesJourney, PastingBlankTextSaysTheTextIsBlank) {
    const struct {
        const char* lanSel;
        const char* language;
        const char* ocrLanguage;
        QString says;  // blanks left out, as the words are read
    } cases[] = {
        {"1", "en", "eng", QStringLiteral("isemptyorholdsonlyblanks")},
        {"2", "cn", "chi_sim", QStringLiteral("为空或只有空白")},
    };
    requireTool("tesseract");
    if (IsSkipped() || HasFatalFailure()) return;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        setLanguage(c.lanSel);
        startEditor(programs + QStringLiteral("/toliva"), {}, editorEnvironment());
        ASSERT_FALSE(waitForMainWindow().isEmpty()) << "the editor's window did not appear";
        type(QStringLiteral("x"));
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")});
        ASSERT_TRUE(xclip.waitForStarted(-1));
        xclip.write(" \t\n  \n");
        xclip.closeWriteChannel();
        ASSERT_TRUE(xclip.waitForFinished(-1));
        focusMainWindow();
        const QStringList before = windowsOf(editor.processId());
        keys({QStringLiteral("ctrl+v")});
        const QString message = waitForNewWindow(before);
        ASSERT_FALSE(message.isEmpty()) << "the paste said nothing";
        const QRect box = test::WindowRect(message);
        ASSERT_TRUE(waitForStill(box));
        const QString name = QStringLiteral("msgs-blank-paste-%1.png").arg(QLatin1String(c.language));
        const QString told =
            test::ReadWords(test::screenshot(name, box), name, QLatin1String(c.ocrLanguage)).remove(u'\u3002');
        EXPECT_TRUE(told.contains(c.says)) << told.toStdString();
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), message});
        keys({QStringLiteral("Return")});
        ASSERT_TRUE(pollUntil([&] { return !windowsOf(editor.processId()).contains(message); }));

        // The sheet is as it was: its LaTeX copy is the typed x.
        focusMainWindow();
        keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+t")});
        QByteArray latex;
        EXPECT_TRUE(pollUntil([&] {
            return test::clipboardBytes(QStringLiteral("UTF8_STRING"), &latex) &&
                   QString::fromUtf8(latex).remove(QRegularExpression(QStringLiteral("[\\s$]"))) == u"x";
        })) << latex.toStdString();
        stopEditor();
    }
}

}  // namespace
}  // namespace toliva

int main(int argc, char** argv) { return toliva::test::RunJourneys<QGuiApplication>(argc, argv); }
