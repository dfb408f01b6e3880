// Files that are not what their names promise, given to the editor as a user
// gives them, on an X server. A named pipe called "x.afx" on the command line
// or chosen through File > Open... is refused with a message at once: the
// program never waits for a writer that never comes, its message answers the
// keyboard and, after File > Open..., its window goes on taking keys. A
// document whose name is not valid UTF-8 opens from the command line and
// through the file dialog. The program runs from a copy of the build's
// program folder with a fresh home; keys are real X events (xdotool).
// A notes file larger than the program reads is set aside at the end of a
// session that filed a note, and the note is kept; two copies on one home
// with such a file keep it once and both their notes.
// Pictures of the messages are left in screenshots/.
#include "EmptyDocument.h"
#include "JourneySupport.h"
#include "ModelFixtures.h"
#include "library/data/FormulaList.h"
#include "library/data/LibraryContext.h"
#include "model/tree/EqBuilder.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqStream.h"
#include "platform/Archive.h"
#include "platform/SafeFile.h"
#include "shell/core/AfxFile.h"
#include "tests/sheet/SheetTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace toliva {
namespace {

using test::xdotool;

// File's entries: New, Open, ...
constexpr int kOpenDowns = 1;

class HostileFilesJourney : public test::EditorJourney {
protected:
    void SetUp() override {
        EditorJourney::SetUp();
        requireTool("xclip");
        if (IsSkipped() || HasFatalFailure()) return;
        copyProgramFolder(QStringLiteral("hostile-files-journey"));
    }

    // A named pipe in the home; its path.
    QString fifo(const QString& name) {
        const QString path = home.path() + QLatin1Char('/') + name;
        EXPECT_EQ(::mkfifo(EncodeFileName(path).constData(), 0600), 0);
        return path;
    }

    // A document of x+1 at the path with these bytes; the path as the program
    // spells it.
    QString documentAt(const QByteArray& native) {
        EqModel eq(test::builtInStyle());
        EqBuilder b(&eq);
        b.text(b.line(), u"x+1", EqTypeCharItalic);
        QByteArray archive = EquationToBytes(&eq);
        {
            Archive ar(&archive, Archive::Store);  // the rest of the document's archive
            ar.writeU8(0);
            ar.writeF32(300);
            ar.writeF32(200);
        }
        const QString path = DecodeFileName(native);
        QString reason;
        EXPECT_TRUE(WriteAfxFile(path, archive, &reason)) << reason.toStdString();
        return path;
    }

    // File > Open... from the main menu, the dialog answered with the path;
    // the menus' and the dialog's windows go to *passed.
    // With pasted, the name is put on the clipboard (through xclip) and
    // pasted into the dialog's name field: xdotool cannot type every
    // character on every keyboard map (U+FFFD comes out as nothing).
    void openFromMenu(const QString& path, QStringList* passed = nullptr, bool pasted = false) {
        const QString menu = clickMenuButton();
        ASSERT_FALSE(menu.isEmpty()) << "the main menu did not open";
        const QStringList withMenu = windowsOf(editor.processId());
        keys({QStringLiteral("Down"), QStringLiteral("Right")});
        const QString submenu = waitForNewWindow(withMenu);
        ASSERT_FALSE(submenu.isEmpty()) << "the File submenu did not open";
        const QStringList before = windowsOf(editor.processId());
        keys(QStringList(kOpenDowns, QStringLiteral("Down")) << QStringLiteral("Return"));
        const QString dialog = waitForNewWindow(before);
        ASSERT_FALSE(dialog.isEmpty()) << "Open showed no file dialog";
        if (passed) *passed << menu << submenu << dialog;
        if (!pasted) {
            answerFileDialog(dialog, path);
            return;
        }
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"),
                    {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                     QStringLiteral("UTF8_STRING"), QStringLiteral("-i")});
        xclip.write(path.toUtf8());
        xclip.closeWriteChannel();
        ASSERT_TRUE(xclip.waitForFinished(-1) && xclip.exitCode() == 0) << "xclip did not take the name";
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog});
        keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+v"), QStringLiteral("Return")});
    }

    // The formula the open document holds, as its LaTeX copy (Ctrl+A,
    // Ctrl+T) reads on the clipboard; waits until it holds expected.
    bool documentHolds(const QByteArray& expected) {
        focusMainWindow();
        keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+t")});
        QByteArray latex;
        return pollUntil(
            [&] { return test::clipboardBytes(QStringLiteral("UTF8_STRING"), &latex) && latex.contains(expected); });
    }

    // The message that shows, pictured and answered with Enter; false when
    // none came.
    bool answerMessage(const QStringList& before, const QString& screenshotName) {
        const QString message = waitForNewWindow(before);
        if (message.isEmpty()) return false;
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), message});
        const QRect box = test::WindowRect(message);
        EXPECT_TRUE(waitForStill(box));
        test::screenshot(screenshotName, box);
        keys({QStringLiteral("Return")});
        EXPECT_TRUE(pollUntil([&] {
            return editor.state() == QProcess::NotRunning || !windowsOf(editor.processId()).contains(message);
        })) << "the message did not answer Enter";
        return true;
    }

    QString mainTitle() {
        QString title;
        xdotool({QStringLiteral("getwindowname"), mainWindowId}, &title);
        return title;
    }
};

// Started to open a named pipe, the program says it is no file it can open
// and ends when the message is answered; it never waits in the pipe.
TEST_F(HostileFilesJourney, APipeOnTheCommandLineIsRefusedWithAMessage) {
    const QString pipe = fifo(QStringLiteral("x.afx"));
    startEditor(programs + QStringLiteral("/toliva"), {pipe}, editorEnvironment());
    ASSERT_TRUE(answerMessage({}, QStringLiteral("hostile-fifo-command-line.png")))
        << "no message showed: the program waits in the pipe or ended silently";
    ASSERT_TRUE(pollUntil([&] { return editor.state() == QProcess::NotRunning; }))
        << "the program did not end after its start failed";
    EXPECT_EQ(editor.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(editor.exitCode(), 0);
}

// A named pipe chosen in File > Open... is refused with a message; the
// document stays and the window goes on taking keys.
TEST_F(HostileFilesJourney, APipeChosenInFileOpenIsRefusedAndTheWindowGoesOn) {
    const QString pipe = fifo(QStringLiteral("x.afx"));
    const QString document = test::WriteEmptyDocument(home.path() + QStringLiteral("/start.afx"));
    startEditor(programs + QStringLiteral("/toliva"), {document}, editorEnvironment());
    ASSERT_FALSE(waitForMainWindow().isEmpty()) << "the editor's window did not appear";
    const QString title = mainTitle();
    ASSERT_TRUE(title.contains(QStringLiteral("start.afx"))) << title.toStdString();

    // The dialog closes, then the message shows.
    QStringList before = windowsOf(editor.processId());
    openFromMenu(pipe, &before);
    ASSERT_TRUE(answerMessage(before, QStringLiteral("hostile-fifo-file-open.png")))
        << "no message showed: the program waits in the pipe";
    ASSERT_EQ(editor.state(), QProcess::Running);
    EXPECT_EQ(mainTitle(), title);

    // The window still takes keys: a letter typed shows in the document's
    // LaTeX copy.
    focusMainWindow();
    type(QStringLiteral("y"));
    EXPECT_TRUE(documentHolds("y")) << "the window no longer takes keys";
}

// A document whose name holds bytes that are not UTF-8 opens from the
// command line (the program gets the name's bytes) and through the file
// dialog, which shows the odd bytes as U+FFFD.
TEST_F(HostileFilesJourney, ADocumentWhoseNameIsNotUtf8Opens) {
    const QByteArray native = QFile::encodeName(home.path()) + "/f\xe9\xff.afx";
    const QString document = documentAt(native);
    ASSERT_TRUE(IsRegularFile(document));

    // The shell hands the bytes over as they are (printf makes them from
    // octal escapes; a QProcess argument would be re-encoded).
    QString escaped;
    for (const char c : native) escaped += QStringLiteral("\\%1").arg(uint(uchar(c)), 3, 8, QLatin1Char('0'));
    QProcessEnvironment env = editorEnvironment();
    env.insert(QStringLiteral("DOCUMENT_BYTES"), escaped);
    startEditor(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$(printf \"$DOCUMENT_BYTES\")\""),
                 programs + QStringLiteral("/toliva")},
                env);
    ASSERT_FALSE(waitForMainWindow().isEmpty()) << "the editor's window did not appear (or a message did)";
    EXPECT_TRUE(documentHolds("x+1")) << "the document did not open from the command line";
    stopEditor();

    // Through the file dialog: the name typed as the dialog shows it, over
    // an empty document.
    const QString start = test::WriteEmptyDocument(home.path() + QStringLiteral("/start.afx"));
    startEditor(programs + QStringLiteral("/toliva"), {start}, editorEnvironment());
    ASSERT_FALSE(waitForMainWindow().isEmpty());
    ASSERT_TRUE(mainTitle().contains(QStringLiteral("start.afx"))) << mainTitle().toStdString();
    const QString shown = QFile::decodeName(native);
    ASSERT_TRUE(shown.contains(QChar::ReplacementCharacter));
    openFromMenu(shown, nullptr, true);
    ASSERT_TRUE(pollUntil([&] { return !mainTitle().contains(QStringLiteral("start.afx")); }))
        << "the document did not open through the dialog: " << mainTitle().toStdString();
    EXPECT_TRUE(documentHolds("x+1"));
}

// A notes file one byte over the read limit: the start says it cannot open
// it; a copy files a note; at the end the old file is renamed to ".bak" (it
// cannot be copied, for that would read it), the notes are written with the
// new note, and a notice names the kept file.
TEST_F(HostileFilesJourney, ANotesFileOverTheReadLimitIsSetAsideAndTheNewNoteKept) {
    LibraryContext library;
    library.programFolder = programs + QLatin1Char('/');
    library.userFolder = home.path() + QStringLiteral("/Toliva/");
    ASSERT_TRUE(QDir().mkpath(library.userFolder));
    const QString notesPath = library.userFolder + QStringLiteral("KwMEMO.dat");
    const qint64 oversize = kMaxInputFileBytes + 1;
    {
        QFile notes(notesPath);
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        ASSERT_TRUE(notes.resize(oversize));
    }
    const QString document = test::WriteEmptyDocument(home.path() + QStringLiteral("/start.afx"));
    QProcessEnvironment env = editorEnvironment();
    // The system's message bus library leaves a buffer at exit that is not
    // the program's; the exit code says whether the program ended well.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    startEditor(programs + QStringLiteral("/toliva"), {document}, env);
    ASSERT_TRUE(answerMessage({}, QStringLiteral("hostile-notes-over-limit-start.png")))
        << "the start did not say the notes could not be opened";
    ASSERT_FALSE(waitForMainWindow().isEmpty()) << "the editor's window did not appear";

    type(QStringLiteral("a+b"));
    keys({QStringLiteral("ctrl+s"), QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")});
    QByteArray targets;
    ASSERT_TRUE(pollUntil([&] { return test::clipboardBytes(QStringLiteral("TARGETS"), &targets); }))
        << "the copy put nothing on the clipboard";
    const QStringList before = windowsOf(editor.processId());
    keys({QStringLiteral("ctrl+w")});
    ASSERT_TRUE(answerMessage(before, QStringLiteral("hostile-notes-over-limit-kept.png")))
        << "the end did not say where the old notes were kept";
    ASSERT_TRUE(pollUntil([&] { return editor.state() == QProcess::NotRunning; }));
    EXPECT_EQ(editor.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(editor.exitCode(), 0);

    EXPECT_EQ(QFileInfo(notesPath + QStringLiteral(".bak")).size(), oversize) << "the old notes were not set aside";
    CKwENHList notes(kNotesList);
    ASSERT_TRUE(notes.Load(library, notesPath)) << "the notes were not written";
    EXPECT_FALSE(notes.IsPartialLoad());
    ASSERT_EQ(notes.count(), 1) << "the note of the copy was not kept";
    EqModel eq;
    ASSERT_TRUE(notes.item(0)->LoadEquation(&eq));
    const std::string text = test::equationText(eq);
    for (char c : {'a', 'b'}) EXPECT_NE(text.find(c), std::string::npos) << text;
}

// Two copies of the editor on one home whose notes file is larger than the
// program reads: each says so at start, each files a note (Ctrl+C), then
// they end one after the other. The file is set aside once,
// under ".bak", and the notes file holds both notes: the copy ending second
// merged with what the first wrote.
TEST_F(HostileFilesJourney, TwoCopiesOnOneHomeKeepTheNotesFileTheyCouldNotReadAndBothNotes) {
    LibraryContext library;
    library.programFolder = programs + QLatin1Char('/');
    library.userFolder = home.path() + QStringLiteral("/Toliva/");
    ASSERT_TRUE(QDir().mkpath(library.userFolder));
    const QString notesPath = library.userFolder + QStringLiteral("KwMEMO.dat");
    const qint64 oversize = kMaxInputFileBytes + 1;
    const QString document = test::WriteEmptyDocument(home.path() + QStringLiteral("/start.afx"));
    QProcessEnvironment env = editorEnvironment();
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));

    QProcess second;
    const auto stopSecond = [&] {
        if (second.state() != QProcess::NotRunning) {
            second.kill();
            second.waitForFinished(-1);
        }
    };
    // The window of process p that was not among before, once it shows.
    const auto newWindowOf = [&](QProcess& p, const QStringList& before) {
        QString found;
        pollUntil([&] {
            for (const QString& id : windowsOf(p.processId()))
                if (!before.contains(id)) found = id;
            return !found.isEmpty() || p.state() == QProcess::NotRunning;
        });
        return found;
    };
    // The message p shows, answered with Enter; false when none came.
    const auto answer = [&](QProcess& p, const QStringList& before, const QString& name) {
        const QString message = newWindowOf(p, before);
        if (message.isEmpty()) return false;
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), message});
        const QRect box = test::WindowRect(message);
        EXPECT_TRUE(waitForStill(box));
        test::screenshot(name, box);
        keys({QStringLiteral("Return")});
        EXPECT_TRUE(pollUntil(
            [&] { return p.state() == QProcess::NotRunning || !windowsOf(p.processId()).contains(message); }));
        return true;
    };
    // Starts a copy, answers the start's message, files a note of text and
    // leaves the copy's main window in *window.
    const auto startAndFile = [&](QProcess& p, const QString& text, const QString& tag, QString* window) {
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(programs + QStringLiteral("/toliva"), {document});
        ASSERT_TRUE(p.waitForStarted(-1));
        ASSERT_TRUE(answer(p, {}, QStringLiteral("two-copies-too-large-%1.png").arg(tag)))
            << "the start did not say the notes file is too large";
        ASSERT_TRUE(pollUntil([&] {
            QString found;
            xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                     QString::number(p.processId()), QStringLiteral("--name"), QStringLiteral("Toliva")},
                    &found);
            *window = found.section(QLatin1Char('\n'), 0, 0);
            return !window->isEmpty();
        }));
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), *window});
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), *window});
        type(text);
        keys({QStringLiteral("ctrl+s"), QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")});
        EXPECT_TRUE(test::WindowAnswers(*window, kAnswerMs));
    };
    // Ends a copy with Ctrl+W and answers what it says at its end.
    const auto endCopy = [&](QProcess& p, const QString& window, const QString& tag) {
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        // The main window counts as there even when a search missed it.
        const QStringList before = windowsOf(p.processId()) << window;
        keys({QStringLiteral("ctrl+w")});
        EXPECT_TRUE(answer(p, before, QStringLiteral("two-copies-end-%1.png").arg(tag)))
            << "the end said nothing of the notes";
        EXPECT_TRUE(pollUntil([&] {
            if (p.state() == QProcess::NotRunning) return true;
            // A further message (the other copy's notes merged, say).
            const QStringList now = windowsOf(p.processId());
            for (const QString& id : now)
                if (!before.contains(id) && id != window) {
                    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
                    keys({QStringLiteral("Return")});
                }
            return false;
        }));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
    };

    for (const bool firstEndsFirst : {true}) {
        SCOPED_TRACE(firstEndsFirst ? "first ends first" : "second ends first");
        for (const QString& name :
             {notesPath, notesPath + QStringLiteral(".bak"), notesPath + QStringLiteral(".2.bak")})
            QFile::remove(name);
        {
            QFile notes(notesPath);
            ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
            ASSERT_TRUE(notes.resize(oversize));
        }
        QString first, other;
        startAndFile(editor, QStringLiteral("a+b"), QStringLiteral("first"), &first);
        if (HasFatalFailure()) return;
        startAndFile(second, QStringLiteral("c-d"), QStringLiteral("second"), &other);
        if (HasFatalFailure()) {
            stopSecond();
            return;
        }
        if (firstEndsFirst) {
            endCopy(editor, first, QStringLiteral("first-1"));
            endCopy(second, other, QStringLiteral("second-2"));
        } else {
            endCopy(second, other, QStringLiteral("second-1"));
            endCopy(editor, first, QStringLiteral("first-2"));
        }
        stopSecond();
        stopEditor();

        EXPECT_EQ(QFileInfo(notesPath + QStringLiteral(".bak")).size(), oversize)
            << "the notes file they could not read was not kept";
        EXPECT_FALSE(QFile::exists(notesPath + QStringLiteral(".2.bak")));
        CKwENHList notes(kNotesList);
        ASSERT_TRUE(notes.Load(library, notesPath)) << "the notes were not written";
        EXPECT_FALSE(notes.IsPartialLoad());
        ASSERT_EQ(notes.count(), 2) << "a copy's note was not kept";
        std::string texts;
        for (int i = 0; i < 2; ++i) {
            EqModel eq;
            ASSERT_TRUE(notes.item(i)->LoadEquation(&eq));
            texts += test::equationText(eq) + '\n';
        }
        for (char c : {'a', 'b', 'c', 'd'}) EXPECT_NE(texts.find(c), std::string::npos) << texts;
    }
}

}  // namespace
}  // namespace toliva

int main(int argc, char** argv) { return toliva::test::RunJourneys<QGuiApplication>(argc, argv); }
