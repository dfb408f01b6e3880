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
// with a notes or tiles file they cannot read whole keep it once and both
// their items, whichever ends first.
// Pictures of the messages are left in screenshots/.
#include "EmptyDocument.h"
#include "JourneySupport.h"
#include "ModelFixtures.h"
#include "library/data/FormulaList.h"
#include "library/data/LibraryContext.h"
#include "library/data/StoredFormula.h"
#include "model/tree/EqBuilder.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqStream.h"
#include "platform/Archive.h"
#include "platform/SafeFile.h"
#include "shell/core/AfxFile.h"
#include "shell/core/ViewLayout.h"
#include "tests/sheet/SheetTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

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

// Two copies of the editor side by side on one home whose notes or tiles
// file they cannot read whole (larger than the program reads, or cut
// short). Each files an item: a note by Ctrl+C, or a tile by dragging its
// equation onto the tiles, which keep it at once. Then they end one after
// the other through the main menu's Exit, in both orders. The file they
// read is set aside once, under ".bak", by the copy that writes the list
// first, and that copy says so when it ends; the copy that writes second
// merges with what the first wrote and says so; the list file then holds
// both items and what was read of the old file.
TEST_F(HostileFilesJourney, TwoCopiesOnOneHomeKeepTheListFileTheyCouldNotReadAndBothItemsInEitherExitOrder) {
    requireTool("tesseract");
    if (IsSkipped() || HasFatalFailure()) return;
    LibraryContext library;
    library.programFolder = programs + QLatin1Char('/');
    library.userFolder = home.path() + QStringLiteral("/Toliva/");
    ASSERT_TRUE(QDir().mkpath(library.userFolder));
    QString document;  // a fresh one for each case
    QProcessEnvironment env = editorEnvironment();
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));

    struct Copy {
        QProcess process;
        QString window;
        QRect place;
        QString said;  // the words of its messages at its end, blanks left out
    };
    Copy copies[2];
    const auto stopCopies = [&] {
        for (Copy& c : copies)
            if (c.process.state() != QProcess::NotRunning) {
                c.process.kill();
                c.process.waitForFinished(-1);
            }
    };
    // The window of a copy that was not among before, once it shows.
    const auto newWindowOf = [&](Copy& c, const QStringList& before) {
        QString found;
        pollUntil([&] {
            for (const QString& id : windowsOf(c.process.processId()))
                if (!before.contains(id)) found = id;
            return !found.isEmpty() || c.process.state() == QProcess::NotRunning;
        });
        return found;
    };
    // The message a copy shows, its words read and answered with Enter;
    // empty when none came.
    const auto answer = [&](Copy& c, const QStringList& before, const QString& name) {
        const QString message = newWindowOf(c, before);
        if (message.isEmpty()) return QString();
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), message});
        const QRect box = test::WindowRect(message);
        EXPECT_TRUE(waitForStill(box));
        const QString words = test::ReadWords(test::screenshot(name, box), name, QStringLiteral("eng"));
        keys({QStringLiteral("Return")});
        EXPECT_TRUE(pollUntil([&] {
            return c.process.state() == QProcess::NotRunning || !windowsOf(c.process.processId()).contains(message);
        }));
        return words.isEmpty() ? QStringLiteral("(a message tesseract did not read)") : words;
    };
    const auto layoutOf = [](const QRect& place) {
        ViewLayoutInput input;
        input.client = place.size();
        const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
        input.uiScale = dpi > 0 ? float(dpi / 96.0) : 1.0f;
        input.panelShown = true;
        return ComputeViewLayout(input);
    };
    const auto focus = [&](const Copy& c) {
        xdotool({QStringLiteral("windowraise"), c.window});
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), c.window});
    };
    // Starts copy n, answers what its start says of the file (as too large,
    // or naming it) and places its window in its half of the screen.
    const auto start = [&](int n, const QString& says, const QString& tag) {
        Copy& c = copies[n];
        c.said.clear();
        c.process.setProcessEnvironment(env);
        c.process.setProcessChannelMode(QProcess::ForwardedChannels);
        c.process.start(programs + QStringLiteral("/toliva"), {document});
        ASSERT_TRUE(c.process.waitForStarted(-1));
        const QString said = answer(c, {}, QStringLiteral("two-copies-start-%1.png").arg(tag));
        ASSERT_TRUE(said.contains(says, Qt::CaseInsensitive)) << said.toStdString();
        ASSERT_TRUE(pollUntil([&] {
            QString found;
            // Both conditions (xdotool takes either by default): the
            // other copy's window has the same name.
            xdotool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--pid"), QString::number(c.process.processId()), QStringLiteral("--name"),
                     QStringLiteral("Toliva")},
                    &found);
            c.window = found.section(QLatin1Char('\n'), 0, 0);
            return !c.window.isEmpty();
        }));
        const QRect place(n * 805, 0, 790, 600);
        ASSERT_TRUE(pollUntil([&] {
            xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), c.window, QString::number(place.x()),
                     QString::number(place.y())});
            xdotool({QStringLiteral("windowsize"), QStringLiteral("--sync"), c.window, QString::number(place.width()),
                     QString::number(place.height())});
            c.place = test::WindowRect(c.window);
            return c.place == place;
        })) << "the window stays at "
            << c.place.x() << "," << c.place.y() << " " << c.place.width() << "x" << c.place.height();
        ASSERT_TRUE(pollUntil([&] {
            const QImage shot = test::screenshot(QString(), c.place);
            return !shot.isNull() && shot.pixelColor(shot.width() / 3, shot.height() / 4) == QColor(Qt::white);
        })) << "the window was not drawn";
        ASSERT_TRUE(waitForStill(c.place));
    };
    // Types text into copy n and saves it.
    const auto typeInto = [&](int n, const QString& text) {
        focus(copies[n]);
        type(text);
        keys({QStringLiteral("ctrl+s")});
    };
    // Ctrl+A and a drag of the selection onto copy n's tiles.
    const auto dragOntoTiles = [&](int n) {
        Copy& c = copies[n];
        focus(c);
        const QRect sheet = layoutOf(c.place).sheet.translated(c.place.topLeft());
        const QImage before = test::screenshot(QString(), sheet);
        keys({QStringLiteral("ctrl+a")});
        QRect selection;
        ASSERT_TRUE(pollUntil([&] {
            const QImage now = test::screenshot(QString(), sheet);
            selection = QRect();
            for (int y = 0; y < now.height() && y < before.height(); ++y)
                for (int x = 0; x < now.width() && x < before.width(); ++x)
                    if (now.pixel(x, y) != before.pixel(x, y)) selection |= QRect(x, y, 1, 1);
            return !selection.isEmpty();
        })) << "Ctrl+A showed no selection";
        const QRect panel = layoutOf(c.place).sidePanel.translated(c.place.topLeft());
        ASSERT_FALSE(panel.isEmpty());
        const QPoint from = sheet.topLeft() + selection.center();
        const QPoint to(panel.center().x(), panel.top() + panel.height() * 3 / 4);
        test::DragWithMouse(from, to);
    };
    // Ends copy n through the main menu's Exit (its last entry) and reads
    // every message it shows before it is gone.
    const auto end = [&](int n, const QString& tag) {
        Copy& c = copies[n];
        focus(c);
        const QRect bar = layoutOf(c.place).mainToolbar;
        const QStringList withoutMenu = windowsOf(c.process.processId()) << c.window;
        // The menu button's picture, a bar's height from the bar's left end;
        // clicked again while the window has not shown the menu.
        const QPoint button = c.place.topLeft() + QPoint(bar.left() + bar.height() * 3 / 4, bar.center().y());
        QString menu;
        ASSERT_TRUE(pollUntil([&] {
            clickAt(button);
            for (int look = 0; look < 20 && menu.isEmpty(); ++look) {
                QThread::msleep(100);
                for (const QString& id : windowsOf(c.process.processId()))
                    if (!withoutMenu.contains(id)) menu = id;
            }
            return !menu.isEmpty();
        })) << "the main menu did not open";
        const QStringList before = QStringList(withoutMenu) << menu;
        keys({QStringLiteral("Up"), QStringLiteral("Return")});
        for (int k = 1; c.process.state() != QProcess::NotRunning; ++k) {
            const QString said = answer(c, before, QStringLiteral("two-copies-end-%1-%2.png").arg(tag).arg(k));
            if (said.isEmpty()) break;
            c.said += said + QLatin1Char('\n');
        }
        EXPECT_TRUE(c.process.state() == QProcess::NotRunning || c.process.waitForFinished(-1));
        EXPECT_EQ(c.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(c.process.exitCode(), 0);
    };
    // The items a list file holds (read whole), by their equations' text.
    const auto itemsOf = [&](uint8_t kind, const QString& path, QStringList* texts) {
        CKwENHList list(kind);
        if (!list.Load(library, path) || list.IsPartialLoad()) return false;
        texts->clear();
        for (const auto& item : list.items) {
            EqModel eq;
            if (item->LoadEquation(&eq)) *texts << QString::fromStdString(test::equationText(eq));
        }
        return true;
    };

    const struct {
        bool tiles;
        bool overLimit;
        bool firstEndsFirst;
    } cases[] = {
        {false, true, true},  {false, true, false},  {true, true, false},
        {false, false, true}, {false, false, false}, {true, false, true},
    };
    const QString typed[2] = {QStringLiteral("a+b"), QStringLiteral("c-d")};
    for (const auto& c : cases) {
        const QString tag =
            QStringLiteral("%1-%2-%3")
                .arg(QLatin1String(c.tiles ? "tiles" : "notes"), QLatin1String(c.overLimit ? "over" : "cut"),
                     QLatin1String(c.firstEndsFirst ? "first" : "second"));
        SCOPED_TRACE(tag.toStdString());
        const uint8_t kind = c.tiles ? kTilesList : kNotesList;
        const QString path =
            library.userFolder + (c.tiles ? QStringLiteral("KwTiles.dat") : QStringLiteral("KwMEMO.dat"));
        QDir(library.userFolder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(library.userFolder));
        setRegistryDword(kAppSettingsKey, QStringLiteral("CTS_enhli"), c.tiles ? 1 : 0);
        document = test::WriteEmptyDocument(home.path() + QStringLiteral("/%1.afx").arg(tag));
        QByteArray old;
        QStringList kept;  // what is read of the old file
        if (c.overLimit) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_TRUE(file.resize(kMaxInputFileBytes + 1));
        } else {
            CKwENHList list(kind);
            for (const char16_t* text : {u"x+1", u"y+2"}) {
                EqModel eq(test::builtInStyle());
                EqBuilder b(&eq);
                b.text(b.line(), text, EqTypeCharItalic);
                auto item = std::make_unique<CKwENH_EEL>();
                item->StoreEquation(&eq);
                list.items.push_back(std::move(item));
            }
            ASSERT_TRUE(list.Save(library, path));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            old = file.readAll();
            file.close();
            old.chop(3);  // into the last item
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(old), old.size());
            file.close();
            CKwENHList read(kind);
            ASSERT_TRUE(read.Load(library, path));
            ASSERT_TRUE(read.IsPartialLoad());
            for (const auto& item : read.items) {
                EqModel eq;
                ASSERT_TRUE(item->LoadEquation(&eq));
                kept << QString::fromStdString(test::equationText(eq));
            }
            ASSERT_EQ(kept.size(), 1);
        }

        for (int n = 0; n < 2; ++n) {
            start(n, c.overLimit ? QStringLiteral("largerthanToliva") : QFileInfo(path).fileName(),
                  QStringLiteral("%1-%2").arg(tag).arg(n + 1));
            if (HasFatalFailure()) return stopCopies();
        }
        QStringList items;
        for (int n = 0; n < 2; ++n) {
            typeInto(n, typed[n]);
            if (c.tiles) {
                dragOntoTiles(n);
                if (HasFatalFailure()) return stopCopies();
                // Kept at once: the first sets the old file aside, the
                // second merges with what the first wrote.
                EXPECT_TRUE(pollUntil([&] {
                    return itemsOf(kind, path, &items) && items.size() == kept.size() + n + 1;
                })) << "the drop of copy "
                    << n + 1 << " wrote no tiles: " << items.join(' ').toStdString();
            } else {
                keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")});
            }
            EXPECT_TRUE(test::WindowAnswers(copies[n].window, kAnswerMs));
        }
        const int order[2] = {c.firstEndsFirst ? 0 : 1, c.firstEndsFirst ? 1 : 0};
        for (int k = 0; k < 2; ++k) {
            end(order[k], QStringLiteral("%1-copy%2").arg(tag).arg(order[k] + 1));
            if (HasFatalFailure()) return stopCopies();
        }
        stopCopies();

        // The copy that wrote first set the file aside and names the kept
        // file; the other merged with what the first wrote and names the
        // list file among the files another copy changed (with others the
        // copy that ended first wrote at its end).
        const int firstWriter = c.tiles ? 0 : order[0];
        const QString name = QFileInfo(path).fileName();
        const QString& kept1 = copies[firstWriter].said;
        const QString& merged2 = copies[1 - firstWriter].said;
        // File names are compared in any case: the reading takes the w of
        // "KwMEMO" for a capital now and then.
        EXPECT_TRUE(kept1.contains(QStringLiteral("couldnotbereadwhole")) &&
                    kept1.contains(name + QStringLiteral(".bak"), Qt::CaseInsensitive))
            << kept1.toStdString();
        EXPECT_TRUE(merged2.contains(QStringLiteral("AnothercopyofToliva")) &&
                    merged2.contains(name, Qt::CaseInsensitive))
            << merged2.toStdString();
        EXPECT_FALSE(merged2.contains(QStringLiteral("couldnotbereadwhole"))) << merged2.toStdString();

        const QString bak = path + QStringLiteral(".bak");
        if (c.overLimit) {
            EXPECT_EQ(QFileInfo(bak).size(), kMaxInputFileBytes + 1) << "the file they could not read was not kept";
        } else {
            QFile file(bak);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly) && file.readAll() == old)
                << "the file they read in part was not kept";
        }
        EXPECT_FALSE(QFile::exists(path + QStringLiteral(".2.bak")));
        ASSERT_TRUE(itemsOf(kind, path, &items)) << "the list was not written whole";
        for (const QString& item : kept) EXPECT_EQ(items.count(item), 1) << items.join(' ').toStdString();
        for (const QString& text : typed) {
            const QString letters = QString(text).remove(QRegularExpression(QStringLiteral("[^a-z]")));
            EXPECT_EQ(std::count_if(items.begin(), items.end(),
                                    [&](const QString& item) {
                                        return QString(item).remove(QRegularExpression(QStringLiteral("[^a-z]"))) ==
                                               letters;
                                    }),
                      1)
                << text.toStdString() << " in " << items.join(" | ").toStdString();
        }
        EXPECT_EQ(items.size(), kept.size() + 2) << items.join(" | ").toStdString();
    }
}

}  // namespace
}  // namespace toliva

int main(int argc, char** argv) { return toliva::test::RunJourneys<QGuiApplication>(argc, argv); }
