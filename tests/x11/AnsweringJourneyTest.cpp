// The window keeps answering while it waits for something outside it or
// works through a large input, asked as a window manager asks (a ping that
// must come back within kAnswerMs, where a hang lasts minutes):
// - another program holds the clipboard and never answers: Ctrl+V, the
//   sheet's context menu and the menu button each look once, within a few
//   seconds, and find nothing to paste, without a message;
// - another program tells its formats but never sends their data, or stops
//   after the first piece: Ctrl+V and Ctrl+Shift+V each ask for one format,
//   give up when nothing comes and end there without a message; data that
//   keeps coming in pieces a while apart is pasted whole;
// - Ctrl+Shift+V of a long plain text pastes it in time; a text longer than
//   a paste takes is refused with a message;
// - recognition of a clipboard picture through the local folder with a long
//   "WaitSec" waits without holding the window, and inserts what the outside
//   program answers;
// - a document of thousands of lines opened at start-up, and gone through
//   to its end, keeps the window answering;
// - Select All of ten thousand lines, Shift+Ctrl+End from their start,
//   Shift+Ctrl+Home from their end and a drag over the first lines each
//   show their selection with the window answering;
// - another program pasting the PNG of a copy of those lines as soon as it
//   is copied: the window answers while the PNG is drawn, and the PNG comes;
// - twenty quick copies of those lines: the pictures are drawn one at a
//   time (a few threads at most, not one per copy), the window answers, and
//   the last copy's PNG comes whole.
// Real keys and clicks through xdotool, from a copy of the build's program
// folder and a fresh home.
#include "JourneySupport.h"
#include "ModelFixtures.h"
#include "model/tree/EqBuilder.h"
#include "model/tree/EqModel.h"
#include "shell/core/AfxFile.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>

#include <algorithm>
#include <bit>
#include <functional>

namespace toliva {
namespace {

using test::runTool;
using test::xdotool;

class AnsweringJourney : public test::EditorJourney {
protected:
    void SetUp() override {
        EditorJourney::SetUp();
        requireTool("xclip");
        if (IsSkipped() || HasFatalFailure()) return;
        copyProgramFolder(QStringLiteral("answering-journey"));
        setLanguage("1");
    }
    void start() {
        startEditor(programs + QStringLiteral("/toliva"), {}, editorEnvironment());
        ASSERT_FALSE(waitForMainWindow().isEmpty()) << "the editor's window did not appear";
    }
    // The first window of the editor beside those in before that shows
    // within kAnswerMs; empty when none did.
    QString newWindowWithin(const QStringList& before, int ms = kAnswerMs) {
        QString found;
        test::waitUntil(
            [&] {
                for (const QString& id : windowsOf(editor.processId()))
                    if (!before.contains(id)) found = id;
                return !found.isEmpty();
            },
            ms);
        return found;
    }
    // Puts the file's bytes on the clipboard as type, served by xclip.
    static void clipboardFromFile(const QString& path, const QString& type) {
        ASSERT_TRUE(runTool(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                                      QStringLiteral("-t"), type, QStringLiteral("-i"), path}));
    }
    // The sheet's drawing area on the screen, without its scroll bars (whose
    // dark arrows show or not as the first layout goes).
    QRect sheetOnScreen() const {
        constexpr int kScrollBar = 24;
        return mainLayout().sheet.translated(mainWindow.topLeft()).adjusted(0, 0, -kScrollBar, -kScrollBar);
    }
    // The ink of the new document's sheet once it is painted: a picture
    // taken before the sheet's first paint is dark all over. At most the
    // caret's.
    static QRect emptySheetInk(const QRect& sheet) {
        QRect ink;
        pollUntil([&] {
            ink = test::InkBox(test::screenshot(QString(), sheet));
            return ink.width() < 8;
        });
        return ink;
    }
    // Writes a document of so many sample lines to path and starts the
    // editor with it; elements, when given, is set to the number of its
    // elements.
    void openSampleDocument(const QString& path, int lines, qint64* elements = nullptr) {
        EqModel eq(test::builtInStyle());
        EqBuilder b(&eq);
        for (int k = 0; k < lines; ++k) test::addSampleLine(b, k);
        if (elements) {
            std::function<qint64(const EqElement*)> count = [&](const EqElement* e) {
                qint64 n = 0;
                for (; e; e = e->next) {
                    ++n;
                    for (const EqElement* chain : e->children) n += count(chain);
                }
                return n;
            };
            *elements = 0;
            for (const EqElement* line : eq.lines) *elements += count(line);
        }
        QString reason;
        ASSERT_TRUE(WriteAfxFile(path, AfxArchiveBytes(&eq, 300, 200), &reason)) << reason.toStdString();
        startEditor(programs + QStringLiteral("/toliva"), {path}, editorEnvironment());
    }
};

TEST_F(AnsweringJourney, ClipboardOwnerThatNeverAnswersHoldsNothingToPaste) {
    start();
    if (HasFatalFailure()) return;
    type(QStringLiteral("ab"));
    const QRect sheet = sheetOnScreen();
    test::SilentClipboardOwner owner;
    ASSERT_TRUE(owner.holds()) << "the test's window did not take the clipboard";
    const QStringList alone = windowsOf(editor.processId());

    // Ctrl+V: nothing to paste, and nothing said.
    QElapsedTimer timer;
    timer.start();
    keys({QStringLiteral("ctrl+v")});
    EXPECT_TRUE(mainWindowAnswers()) << "the window did not answer after Ctrl+V";
    EXPECT_LT(timer.elapsed(), kAnswerMs);
    EXPECT_EQ(windowsOf(editor.processId()), alone) << "Ctrl+V showed a window";

    // The sheet's context menu looks at the clipboard for its Paste item.
    timer.restart();
    clickAt(sheet.center(), 3);
    const QString contextMenu = newWindowWithin(alone);
    EXPECT_FALSE(contextMenu.isEmpty()) << "the context menu did not open in time";
    EXPECT_LT(timer.elapsed(), kAnswerMs);
    EXPECT_TRUE(mainWindowAnswers()) << "the window did not answer with its context menu open";
    keys({QStringLiteral("Escape")});
    EXPECT_TRUE(test::waitUntil([&] { return windowsOf(editor.processId()) == alone; }, kPollMs));

    // So does the main menu behind the menu button.
    timer.restart();
    const QRect bar = mainLayout().mainToolbar;
    clickAt(mainWindow.topLeft() + QPoint(bar.left() + bar.height() / 2, bar.center().y()));
    const QString mainMenu = newWindowWithin(alone);
    EXPECT_FALSE(mainMenu.isEmpty()) << "the main menu did not open in time";
    EXPECT_LT(timer.elapsed(), kAnswerMs);
    EXPECT_TRUE(mainWindowAnswers()) << "the window did not answer with its main menu open";
    keys({QStringLiteral("Escape")});
    EXPECT_TRUE(test::waitUntil([&] { return windowsOf(editor.processId()) == alone; }, kPollMs));
    EXPECT_TRUE(owner.holds());
}

TEST_F(AnsweringJourney, ClipboardOwnerThatStopsSendingEndsThePasteAtItsFirstFormat) {
    start();
    if (HasFatalFailure()) return;
    const QRect sheet = sheetOnScreen();
    const QRect caret = emptySheetInk(sheet);
    type(QStringLiteral("ab"));
    const QStringList alone = windowsOf(editor.processId());
    // The two letters once they are painted: the keys are handled after
    // xdotool has sent them, and a picture taken before holds the caret only.
    QRect typed;
    ASSERT_TRUE(pollUntil([&] {
        typed = test::InkBox(test::screenshot(QString(), sheet));
        return typed.width() > caret.width() + 16;
    })) << "the typed letters did not show";

    using Answers = test::TestClipboardOwner::Answers;
    for (const Answers answers : {Answers::FormatsOnly, Answers::OnePiece}) {
        for (const char* key : {"ctrl+v", "ctrl+shift+v"}) {
            SCOPED_TRACE(std::string(key) + (answers == Answers::OnePiece ? ", one piece" : ", formats only"));
            test::TestClipboardOwner owner(answers);
            ASSERT_TRUE(owner.holds()) << "the test's window did not take the clipboard";
            keys({QString::fromLatin1(key)});
            EXPECT_TRUE(mainWindowAnswers()) << "the window did not answer after the paste";
            // The paste gave up at the first format that did not come,
            // where each format would have been waited for in turn.
            EXPECT_EQ(owner.dataRequests(), 1);
            EXPECT_EQ(windowsOf(editor.processId()), alone) << "the paste showed a window";
            // The caret may blink between the two pictures.
            EXPECT_LE(test::InkBox(test::screenshot(QString(), sheet)).width(), typed.width() + 8)
                << "something was pasted";
        }
    }

    // A piece every 1.5 s, three in all: longer than the limit of one wait,
    // and pasted whole.
    test::TestClipboardOwner slow(Answers::SlowPieces, "x+y+z", 2, 1500);
    ASSERT_TRUE(slow.holds());
    keys({QStringLiteral("ctrl+shift+v")});
    EXPECT_TRUE(mainWindowAnswers()) << "the window did not answer after the paste";
    EXPECT_EQ(slow.dataRequests(), 1);
    EXPECT_TRUE(pollUntil([&] {
        return test::InkBox(test::screenshot(QString(), sheet)).width() > typed.width() + 20;
    })) << "the text sent in pieces was not pasted";
    test::screenshot(QStringLiteral("answering-journey-slow-owner.png"), sheet);
    EXPECT_EQ(windowsOf(editor.processId()), alone) << "the paste showed a window";
}

TEST_F(AnsweringJourney, PlainTextPasteOfALongTextKeepsAnswering) {
    start();
    if (HasFatalFailure()) return;
    const QRect sheet = sheetOnScreen();
    const QRect emptyInk = emptySheetInk(sheet);
    const QStringList alone = windowsOf(editor.processId());
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());

    // 300,000 characters on one line: letters, operators and brackets.
    const QString text = scratch.filePath(QStringLiteral("long.txt"));
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray line;
        while (line.size() < 300000) line += "a+(b-c)=x ";
        line.truncate(300000);
        ASSERT_EQ(file.write(line), line.size());
    }
    clipboardFromFile(text, QStringLiteral("UTF8_STRING"));
    if (HasFatalFailure()) return;
    QElapsedTimer timer;
    timer.start();
    keys({QStringLiteral("ctrl+shift+v")});
    EXPECT_TRUE(mainWindowAnswers()) << "the window did not answer after pasting 300,000 characters";
    EXPECT_LT(timer.elapsed(), kAnswerMs);
    EXPECT_EQ(windowsOf(editor.processId()), alone) << "the paste showed a window";
    // The pasted line runs across the sheet once it is painted.
    EXPECT_TRUE(pollUntil([&] {
        return test::InkBox(test::screenshot(QString(), sheet)).width() > emptyInk.width() + sheet.width() / 2;
    })) << "nothing was pasted";
    test::screenshot(QStringLiteral("answering-journey-long-text.png"), sheet);

    // Longer than a paste takes: said, and nothing inserted.
    const QStringList windows = windowsOf(editor.processId());
    const QString tooLong = scratch.filePath(QStringLiteral("too-long.txt"));
    {
        QFile file(tooLong);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(QByteArray((1 << 20) + 1, 'x')), (1 << 20) + 1);
    }
    clipboardFromFile(tooLong, QStringLiteral("UTF8_STRING"));
    if (HasFatalFailure()) return;
    keys({QStringLiteral("ctrl+shift+v")});
    const QString message = newWindowWithin(windows);
    ASSERT_FALSE(message.isEmpty()) << "a text too long to paste was refused without a message";
    test::screenshot(QStringLiteral("answering-journey-too-long.png"), test::WindowRect(message));
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), message});
    keys({QStringLiteral("Return")});
    EXPECT_TRUE(test::waitUntil([&] { return windowsOf(editor.processId()) == windows; }, kPollMs));
    EXPECT_TRUE(mainWindowAnswers());
}

TEST_F(AnsweringJourney, RecognitionWaitsWithoutHoldingTheWindow) {
    QTemporaryDir exchange;
    ASSERT_TRUE(exchange.isValid());
    const QString ocr = QStringLiteral("Software\\Toliva\\OCR");
    setRegistryDword(ocr, QStringLiteral("SerOpt"), 2);
    setRegistryString(ocr, QStringLiteral("LocalPath"), exchange.path());
    // Ten minutes: the outside program answers long before.
    setRegistryDword(ocr, QStringLiteral("WaitSec"), std::bit_cast<int>(600.0f));
    if (HasFatalFailure()) return;
    start();
    if (HasFatalFailure()) return;
    const QRect sheet = sheetOnScreen();
    const QRect emptyInk = emptySheetInk(sheet);

    // Only a picture on the clipboard: Ctrl+V recognises it.
    QImage picture(120, 40, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString png = scratch.filePath(QStringLiteral("formula.png"));
    ASSERT_TRUE(picture.save(png, "PNG"));
    clipboardFromFile(png, QStringLiteral("image/png"));
    if (HasFatalFailure()) return;
    keys({QStringLiteral("ctrl+v")});
    const QString request = exchange.filePath(QStringLiteral("src.png"));
    ASSERT_TRUE(pollUntil([&] { return QFileInfo::exists(request); })) << "no picture was handed to recognition";

    // Waiting for the answer, the window answers.
    EXPECT_TRUE(mainWindowAnswers()) << "the window did not answer while recognition waited";
    EXPECT_TRUE(mainWindowAnswers()) << "the window did not answer a second time while recognition waited";
    EXPECT_FALSE(QFileInfo::exists(exchange.filePath(QStringLiteral("res.tex"))));

    {
        QFile result(exchange.filePath(QStringLiteral("res.tex")));
        ASSERT_TRUE(result.open(QIODevice::WriteOnly));
        result.write("x^{2}");
    }
    // The recognised LaTeX goes onto the clipboard and into the equation.
    QByteArray clipboard;
    EXPECT_TRUE(pollUntil([&] {
        return test::clipboardBytes(QStringLiteral("UTF8_STRING"), &clipboard) && clipboard == "x^{2}";
    })) << clipboard.toStdString();
    // x with its exponent: wider than the caret alone, blinking or not.
    EXPECT_LT(emptyInk.width(), 8);
    EXPECT_TRUE(pollUntil([&] { return test::InkBox(test::screenshot(QString(), sheet)).width() >= 20; }))
        << "the recognised formula was not inserted";
    test::screenshot(QStringLiteral("answering-journey-recognised.png"), sheet);
    EXPECT_TRUE(mainWindowAnswers());
}

TEST_F(AnsweringJourney, ALargeDocumentOpensAndIsGoneThroughWithTheWindowAnswering) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    openSampleDocument(scratch.filePath(QStringLiteral("large.afx")), 3000);
    if (HasFatalFailure()) return;
    ASSERT_FALSE(waitForMainWindow().isEmpty()) << "the editor's window did not appear";
    EXPECT_TRUE(mainWindowAnswers()) << "the window did not answer with the document open";
    const QRect sheet = sheetOnScreen();
    EXPECT_FALSE(test::InkBox(test::screenshot(QStringLiteral("answering-journey-large.png"), sheet)).isEmpty())
        << "the document was not drawn";
    // To its end and back, a page at a time and at once.
    for (const char* key : {"ctrl+End", "Prior", "ctrl+Home", "Next"}) {
        QElapsedTimer timer;
        timer.start();
        keys({QString::fromLatin1(key)});
        EXPECT_TRUE(mainWindowAnswers()) << "the window did not answer after " << key;
        EXPECT_LT(timer.elapsed(), kAnswerMs) << key;
    }
}

// Pixels of the sheet tinted by the selection's brush (blue over white).
int selectionTinted(const QImage& sheet) {
    const QImage image = sheet.convertToFormat(QImage::Format_RGB32);
    int tinted = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            tinted += qBlue(row[x]) > 240 && qBlue(row[x]) - qRed(row[x]) > 12 && qBlue(row[x]) - qGreen(row[x]) > 12;
    }
    return tinted;
}

// The page faults a process has taken that needed no reading (minor
// faults); -1 when they cannot be read.
qint64 minorFaultsOf(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    // The fields after the program's name, which ends with the last ')':
    // state, parent, group, session, terminal, its group, flags, minor faults.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 1).simplified().split(' ');
    return fields.size() > 7 ? fields[7].toLongLong() : -1;
}

TEST_F(AnsweringJourney, SelectAllOfTenThousandLinesShowsWithTheWindowAnswering) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    qint64 elements = 0;
    openSampleDocument(scratch.filePath(QStringLiteral("selected.afx")), 10000, &elements);
    if (HasFatalFailure()) return;
    ASSERT_FALSE(waitForMainWindow().isEmpty()) << "the editor's window did not appear";
    ASSERT_TRUE(mainWindowAnswers()) << "the window did not answer with the document open";
    const QRect sheet = sheetOnScreen();
    ASSERT_TRUE(waitForStill(sheet));
    ASSERT_EQ(selectionTinted(test::screenshot(QString(), sheet)), 0) << "a selection before any was made";

    // Select All, Shift+Ctrl+End from the start and Shift+Ctrl+Home from
    // the end, then a drag over the first lines: each shows, the window
    // answering.
    struct Step {
        const char* name;
        std::function<void()> act;
    };
    const Step steps[] = {
        {"ctrl+a", [&] { keys({QStringLiteral("ctrl+a")}); }},
        {"shift+ctrl+End",
         [&] {
             keys({QStringLiteral("ctrl+Home"), QStringLiteral("shift+ctrl+End")});
         }},
        {"shift+ctrl+Home",
         [&] {
             keys({QStringLiteral("ctrl+End"), QStringLiteral("shift+ctrl+Home")});
         }},
        {"a drag",
         [&] {
             keys({QStringLiteral("ctrl+Home")});
             const QPoint from = sheet.topLeft() + QPoint(6, 6);
             const QPoint to = sheet.bottomRight() - QPoint(40, 40);
             xdotool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                      QStringLiteral("mousedown"), QStringLiteral("1")});
             for (int i = 1; i <= 8; ++i) {
                 const QPoint at = from + (to - from) * i / 8;
                 xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
             }
             xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const qint64 faultsBefore = minorFaultsOf(editor.processId());
        step.act();
        QElapsedTimer timer;
        timer.start();
        EXPECT_TRUE(mainWindowAnswers()) << "the window did not answer after " << step.name;
        EXPECT_LT(timer.elapsed(), kAnswerMs);
        // The tint over the lines shown.
        int tinted = 0;
        EXPECT_TRUE(pollUntil([&] {
            tinted = selectionTinted(test::screenshot(QString(), sheet));
            return tinted > 2000;
        })) << "the selection did not show: "
            << tinted << " pixels tinted";
        // Marking the lines selected writes to every element of them once.
        // That takes a fault for each page the elements lie on only when
        // those pages are shared with another process, as they are after a
        // fork (a helper started by copying the program once the document
        // was read): then the window is held for seconds by the faults
        // alone. The step's own memory (the list of what is selected) lies
        // on far fewer pages.
        const qint64 faults = minorFaultsOf(editor.processId()) - faultsBefore;
        ASSERT_GE(faultsBefore, 0);
        const qint64 elementPages = elements * qint64(sizeof(EqElement)) / 4096;
        EXPECT_LT(faults, elementPages / 2)
            << "page faults of the step, against " << elementPages << " pages of elements";
        test::screenshot(QStringLiteral("answering-journey-selected-%1.png").arg(&step - steps), sheet);
        // Esc clears it, so that the next step's tint is its own.
        keys({QStringLiteral("Escape")});
        EXPECT_TRUE(pollUntil([&] { return selectionTinted(test::screenshot(QString(), sheet)) == 0; }));
    }
}

TEST_F(AnsweringJourney, AnotherProgramPastingTheCopysPngKeepsTheWindowAnswering) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    openSampleDocument(scratch.filePath(QStringLiteral("copied.afx")), 1000);
    if (HasFatalFailure()) return;
    ASSERT_FALSE(waitForMainWindow().isEmpty()) << "the editor's window did not appear";
    keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")});
    // The copy is the clipboard's once its formats show.
    QByteArray targets;
    ASSERT_TRUE(pollUntil([&] {
        return test::clipboardBytes(QStringLiteral("TARGETS"), &targets) && targets.contains("image/png");
    })) << targets.toStdString();

    // Another program asks for the PNG; the window answers meanwhile.
    QProcess paste;
    paste.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                          QStringLiteral("-t"), QStringLiteral("image/png"), QStringLiteral("-o")});
    ASSERT_TRUE(paste.waitForStarted(kPollMs));
    EXPECT_TRUE(mainWindowAnswers()) << "the window did not answer while the PNG was taken";
    ASSERT_TRUE(paste.waitForFinished(kPollMs));
    EXPECT_EQ(paste.exitCode(), 0);
    // Its size from its header: the picture is larger than a reader decodes
    // by default.
    QByteArray png = paste.readAllStandardOutput();
    EXPECT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n")) << "the PNG did not come";
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    const QSize size = QImageReader(&buffer, "PNG").size();
    EXPECT_GT(size.height(), size.width() / 4) << "not the picture of a thousand lines";
    EXPECT_TRUE(mainWindowAnswers());
}

// The threads of a process now (0 when they cannot be told).
int threadsOf(qint64 pid) {
    return int(QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

TEST_F(AnsweringJourney, TwentyQuickCopiesDrawOnePictureAtATimeAndTheLastPngComes) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    openSampleDocument(scratch.filePath(QStringLiteral("copied.afx")), 1000);
    if (HasFatalFailure()) return;
    ASSERT_FALSE(waitForMainWindow().isEmpty()) << "the editor's window did not appear";
    keys({QStringLiteral("ctrl+a")});
    ASSERT_TRUE(mainWindowAnswers());
    const qint64 pid = editor.processId();
    const int before = threadsOf(pid);
    ASSERT_GT(before, 0);

    // Twenty Ctrl+C as fast as xdotool sends them; the threads counted all
    // the while, until the last copy's picture is drawn.
    QStringList twenty{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")};
    for (int i = 0; i < 20; ++i) twenty << QStringLiteral("ctrl+c");
    QProcess sending;
    sending.start(QStringLiteral("xdotool"), twenty);
    ASSERT_TRUE(sending.waitForStarted(kPollMs));
    int most = before;
    while (sending.state() != QProcess::NotRunning) {
        most = std::max(most, threadsOf(pid));
        sending.waitForFinished(10);
    }
    EXPECT_EQ(sending.exitCode(), 0);
    EXPECT_TRUE(mainWindowAnswers()) << "the window did not answer after twenty copies";
    QByteArray targets;
    ASSERT_TRUE(pollUntil([&] {
        most = std::max(most, threadsOf(pid));
        return test::clipboardBytes(QStringLiteral("TARGETS"), &targets) && targets.contains("image/png");
    })) << targets.toStdString();

    QProcess paste;
    paste.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                          QStringLiteral("-t"), QStringLiteral("image/png"), QStringLiteral("-o")});
    ASSERT_TRUE(paste.waitForStarted(kPollMs));
    while (paste.state() != QProcess::NotRunning) {
        most = std::max(most, threadsOf(pid));
        paste.waitForFinished(10);
    }
    EXPECT_EQ(paste.exitCode(), 0);
    QByteArray png = paste.readAllStandardOutput();
    ASSERT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n")) << "the PNG did not come (" << png.size() << " bytes)";
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    QImageReader reader(&buffer, "PNG");
    const QSize size = reader.size();
    EXPECT_GT(size.height(), size.width() / 4) << "not the picture of a thousand lines";
    // The picture drawn (its rows compressed by a few threads of its own),
    // the notes' pictures and the program's own: not a thread per copy.
    EXPECT_LE(most, before + 14) << "threads before the copies: " << before;
    EXPECT_TRUE(mainWindowAnswers());
}

}  // namespace
}  // namespace toliva

int main(int argc, char** argv) { return toliva::test::RunJourneys(argc, argv); }
