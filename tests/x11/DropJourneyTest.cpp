// Text dragged from another program into the editor, with real X input on an
// X server with a window manager (openbox): this test process is the other
// program, a small window that starts a drag of text/plain when the mouse
// pulls on it; xdotool presses, moves and releases the mouse, and the drop
// reaches the editor through XDND. The text goes into the sheet as Ctrl+V
// puts it (read back with Ctrl+A, Ctrl+T and xclip) and onto the tiles
// (read back from the tiles file). A source that offers only to move its text
// is told a move when the text went in, and no action when nothing did (empty,
// blank or unreadable text), as the XdndFinished message it gets shows too.
// Also with real keys: Select All and Delete leave one empty line. And a home
// that can keep nothing: the start speaks the locale's language and says so
// once, Ctrl+W says nothing more.
// Screenshots go to screenshots/. Runs under xvfb-run with the xcb platform
// (tests/CMakeLists.txt).
#include "EmptyDocument.h"
#include "JourneySupport.h"
#include "library/data/FormulaList.h"
#include "library/data/LibraryContext.h"
#include "library/data/StoredFormula.h"
#include "model/tree/EqModel.h"
#include "platform/MessageSink.h"
#include "shell/core/AfxFile.h"
#include "tests/common/TestSupport.h"
#include "tests/sheet/SheetTestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDrag>
#include <QElapsedTimer>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QWidget>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace toliva {
namespace {

using test::xdotool;

QString number(int v) { return QString::number(v); }

// The other program: a window that drags its text out when the left button
// pulls on it.
class DragSource : public QWidget {
public:
    explicit DragSource(const QString& text) : m_text(text) {
        setWindowTitle(QStringLiteral("drag source"));
        setFixedSize(220, 90);
    }
    void setText(const QString& text) {
        m_text = text;
        update();
    }
    int drags = 0;
    Qt::DropAction lastResult = Qt::IgnoreAction;
    // The actions the drag offers.
    Qt::DropActions offered = Qt::CopyAction;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(255, 250, 200));
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!(event->buttons() & Qt::LeftButton)) return;
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setText(m_text);
        drag->setMimeData(data);
        ++drags;
        lastResult = drag->exec(offered);
    }

private:
    QString m_text;
};

// The drop target's last word to the drag's source, as the X server brings
// it: the XdndFinished message, whose second field says whether the target
// accepted the drop and whose third names the action it performed (XDND 5).
class FinishedMessages : public QAbstractNativeEventFilter {
public:
    FinishedMessages() : m_display(XOpenDisplay(nullptr)) {
        if (m_display) m_finished = XInternAtom(m_display, "XdndFinished", False);
    }
    ~FinishedMessages() override {
        if (m_display) XCloseDisplay(m_display);
    }
    FinishedMessages(const FinishedMessages&) = delete;
    FinishedMessages& operator=(const FinishedMessages&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t" || !m_display) return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        if (client->type != m_finished) return false;
        ++count;
        accepted = client->data.data32[1] & 1;
        action.clear();
        if (const Atom atom = client->data.data32[2]) {
            char* name = XGetAtomName(m_display, atom);
            action = QString::fromLatin1(name);
            XFree(name);
        }
        return false;
    }

    int count = 0;
    bool accepted = false;
    QString action;  // the action's atom name, empty for none

private:
    Display* m_display = nullptr;
    Atom m_finished = 0;
};

class DropJourney : public test::EditorJourney {
protected:
    void SetUp() override {
        EditorJourney::SetUp();
        requireTool("xclip");
        requireTool("openbox");
        if (IsSkipped() || HasFatalFailure()) return;
        copyProgramFolder(QStringLiteral("drop-journey"));
        userFolder = home.path() + QStringLiteral("/Toliva/");
        context.programFolder = programs + QLatin1Char('/');
        context.userFolder = userFolder;
        context.tempFolder = home.path() + QStringLiteral("/");
        context.messages = &messages;
        document = test::WriteEmptyDocument(home.path() + QStringLiteral("/journey.afx"));
        // The window manager, as on a desktop.
        ASSERT_TRUE(wm.start(kPollMs)) << "openbox did not start";
    }

    // The editor on the document, its window placed; the tiles shown.
    void start() {
        setLanguage("1");
        setRegistryDword(kAppSettingsKey, QStringLiteral("CTS_enhli"), 1);
        startEditor(programs + QStringLiteral("/toliva"), {document}, editorEnvironment());
        ASSERT_FALSE(waitForMainWindow().isEmpty()) << "the editor's window did not appear";
        waitForStill(mainWindow);
    }
    // The drag source shown to the right of the editor's window.
    void showSource(const QString& text) {
        source.setText(text);
        if (!source.isVisible()) {
            source.move(mainWindow.right() + 60, 120);
            source.show();
        }
        QString id;
        ASSERT_TRUE(pollUntil([&] {
            QCoreApplication::processEvents();
            xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                     QStringLiteral("drag source")},
                    &id);
            return !id.isEmpty();
        })) << "the drag source did not show";
        sourceRect = test::WindowRect(id.section(QLatin1Char('\n'), 0, 0));
    }
    // A left-button drag from the source's middle to a point of the screen,
    // moved in steps as a hand moves it: one xdotool run, while this process
    // serves the drag.
    void dragTextTo(const QString& text, QPoint to, Qt::DropAction expected = Qt::CopyAction) {
        showSource(text);
        if (HasFatalFailure()) return;
        const QPoint from = sourceRect.center();
        QStringList chain{QStringLiteral("mousemove"),
                          QStringLiteral("--sync"),
                          number(from.x()),
                          number(from.y()),
                          QStringLiteral("sleep"),
                          QStringLiteral("0.3"),
                          QStringLiteral("mousedown"),
                          QStringLiteral("1"),
                          QStringLiteral("sleep"),
                          QStringLiteral("0.3")};
        for (int i = 1; i <= 20; ++i) {
            const QPoint p = from + (to - from) * i / 20;
            chain << QStringLiteral("mousemove") << number(p.x()) << number(p.y()) << QStringLiteral("sleep")
                  << QStringLiteral("0.06");
        }
        chain << QStringLiteral("sleep") << QStringLiteral("0.5") << QStringLiteral("mousemove") << number(to.x() + 2)
              << number(to.y() + 2) << QStringLiteral("sleep") << QStringLiteral("0.5") << QStringLiteral("mouseup")
              << QStringLiteral("1");
        const int drags = source.drags;
        QProcess hand;
        hand.start(QStringLiteral("xdotool"), chain);
        ASSERT_TRUE(hand.waitForStarted(-1));
        EXPECT_TRUE(pollUntil([&] { return hand.state() == QProcess::NotRunning && source.drags > drags; }))
            << "no drag started";
        hand.waitForFinished(-1);
        EXPECT_EQ(source.lastResult, expected) << "the editor did not answer the drop as expected";
    }
    // The sheet's whole equation as LaTeX, copied with Ctrl+A, Ctrl+T and
    // read by xclip; empty when nothing came.
    // The keys go again every few seconds while the clipboard does not hold
    // it yet: under load the window manager may hand the focus back to the
    // drag's source after the main window took it, and the keys then go
    // there. Selecting all and copying again changes nothing.
    QString copiedLaTeX(const QString& holding) {
        QByteArray latex;
        QElapsedTimer sent;
        pollUntil([&] {
            if (!sent.isValid() || sent.elapsed() > 3000) {
                focusMainWindow();
                keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+t")});
                sent.start();
            }
            return test::clipboardBytes(QStringLiteral("UTF8_STRING"), &latex) &&
                   QString::fromUtf8(latex).contains(holding);
        });
        keys({QStringLiteral("End")});
        return QString::fromUtf8(latex);
    }
    std::string documentText() {
        AfxContent saved;
        QString reason;
        EXPECT_TRUE(ReadAfxFile(document, saved, &reason)) << reason.toStdString();
        return saved.equation ? test::equationText(*saved.equation) : std::string();
    }
    // Saves with Ctrl+S and waits until the file holds something else than before.
    std::string save(const std::string& before) {
        focusMainWindow();
        keys({QStringLiteral("ctrl+s")});
        std::string now;
        pollUntil([&] {
            now = documentText();
            return now != before;
        });
        return now;
    }
    int holding(const CKwENHList& list, const std::string& text) {
        int n = 0;
        for (const auto& item : list.items) {
            EqModel eq;
            n += item->LoadEquation(&eq) && test::equationText(eq) == text;
        }
        return n;
    }

    QString userFolder, document;
    LibraryContext context;
    RecordingMessageSink messages;
    DragSource source{QString()};
    QRect sourceRect;
    test::OpenboxSession wm;
};

TEST_F(DropJourney, TextDraggedFromAnotherProgramGoesIntoTheSheetAndOntoTheTiles) {
    start();
    ASSERT_FALSE(HasFatalFailure());
    const ViewLayout layout = mainLayout();
    const QPoint sheetMiddle = mainWindow.topLeft() + layout.sheet.center();

    // Onto the sheet: the text read as LaTeX, as Ctrl+V reads it.
    dragTextTo(QStringLiteral("x^2+y"), sheetMiddle);
    const QString latex = copiedLaTeX(QStringLiteral("x^2+y"));
    EXPECT_TRUE(latex.contains(QLatin1String("x^2+y"))) << latex.toStdString();
    test::screenshot(QStringLiteral("drop-journey-sheet.png"), mainWindow);
    const std::string dropped = save(std::string());
    ASSERT_FALSE(dropped.empty());
    // A superscript, not the character "^".
    EXPECT_EQ(dropped.find('^'), std::string::npos) << dropped;

    // Onto the tiles: kept at once in the user's tiles file.
    CKwENHList shipped(kTilesList);
    ASSERT_TRUE(shipped.Load(context, LibraryFilePath(context, QStringLiteral("KwBooks\\KwTiles.dat"))));
    const QRect panel = layout.sidePanel.translated(mainWindow.topLeft());
    ASSERT_FALSE(panel.isEmpty());
    dragTextTo(QStringLiteral("x^2+y"), QPoint(panel.center().x(), panel.top() + panel.height() * 3 / 4));
    CKwENHList tiles(kTilesList);
    ASSERT_TRUE(pollUntil([&] {
        CKwENHList read(kTilesList);
        return read.Load(context, userFolder + QStringLiteral("KwTiles.dat")) && read.count() > shipped.count();
    })) << "the drop on the tiles wrote no tiles";
    ASSERT_TRUE(tiles.Load(context, userFolder + QStringLiteral("KwTiles.dat")));
    EXPECT_EQ(tiles.count(), shipped.count() + 1);
    EXPECT_EQ(holding(tiles, dropped), 1);
    waitForStill(mainWindow);
    test::screenshot(QStringLiteral("drop-journey-tiles.png"), mainWindow);
    // The sheet kept what it had.
    EXPECT_EQ(documentText(), dropped);

    // Chinese characters onto the sheet, after what is there: as characters.
    dragTextTo(QStringLiteral("\u901F\u5EA6"), sheetMiddle + QPoint(300, 0));
    const QString both = copiedLaTeX(QStringLiteral("\u901F\u5EA6"));
    EXPECT_TRUE(both.contains(QStringLiteral("\u901F\u5EA6"))) << both.toStdString();
    EXPECT_TRUE(both.contains(QLatin1String("x^2+y"))) << both.toStdString();
    EXPECT_TRUE(mainWindowAnswers());
}

// A source that offers only to move its text: a drop that inserts something
// takes it as a move; a drop of empty, blank or unreadable text inserts
// nothing and tells the source so (not accepted, no action), so that it keeps
// its text.
TEST_F(DropJourney, ADropThatInsertsNothingLeavesTheSourceItsText) {
    start();
    ASSERT_FALSE(HasFatalFailure());
    const QPoint sheetMiddle = mainWindow.topLeft() + mainLayout().sheet.center();
    FinishedMessages finished;
    QCoreApplication::instance()->installNativeEventFilter(&finished);
    source.offered = Qt::MoveAction;
    struct Case {
        const char* name;
        QString text;
        bool inserts;
    };
    const Case cases[] = {
        {"blank", QStringLiteral(" \t "), false},
        {"MathML that does not read", QStringLiteral("<math><mi>x</mi"), false},
        {"empty", QString(), false},
        {"LaTeX", QStringLiteral("a+b"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = finished.count;
        dragTextTo(c.text, sheetMiddle, c.inserts ? Qt::MoveAction : Qt::IgnoreAction);
        if (HasFatalFailure()) break;
        // What the editor said last to the source: a drop of text that inserts
        // nothing is refused while the drag moves (the source then ends the
        // drag without a drop), or else answered as not accepted, with no action.
        if (!c.inserts && finished.count > before) {
            EXPECT_FALSE(finished.accepted);
            EXPECT_EQ(finished.action, QString());
        }
        EXPECT_TRUE(mainWindowAnswers());
    }
    QCoreApplication::instance()->removeNativeEventFilter(&finished);
    // Only the LaTeX went in.
    const QString latex = copiedLaTeX(QStringLiteral("a+b"));
    EXPECT_EQ(latex, QStringLiteral("$$a+b$$"));
    test::screenshot(QStringLiteral("drop-journey-move-only.png"), mainWindow);
}

// Typed "a", Enter, then Ctrl+A and Delete: one empty line is left, and what
// is typed next is the equation's only line.
TEST_F(DropJourney, SelectAllAndDeleteLeaveOneEmptyLine) {
    start();
    ASSERT_FALSE(HasFatalFailure());
    type(QStringLiteral("a"));
    keys({QStringLiteral("Return")});
    const std::string twoLines = save(std::string());
    ASSERT_EQ(twoLines, "a/");
    keys({QStringLiteral("ctrl+a"), QStringLiteral("Delete")});
    keys({QStringLiteral("ctrl+a"), QStringLiteral("Delete")});
    type(QStringLiteral("b"));
    EXPECT_EQ(save(twoLines), "b");
    test::screenshot(QStringLiteral("drop-journey-delete-all.png"), mainWindow);
}

// A home that can keep nothing (TOLIVA_HOME names a file) and an English
// locale: the start speaks English and says once that settings and lists
// cannot be kept; Ctrl+W then ends the program without another message.
TEST_F(DropJourney, AStartWithoutASettingsStoreSpeaksTheLocalesLanguageAndSaysSoOnce) {
    const QString file = home.path() + QStringLiteral("/a-file");
    ASSERT_TRUE(test::writeFile(file, "x"));
    QProcessEnvironment env = editorEnvironment();
    env.insert(QStringLiteral("TOLIVA_HOME"), file);
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        env.insert(QLatin1String(name), QStringLiteral("en_US.UTF-8"));
    startEditor(programs + QStringLiteral("/toliva"), {}, env);
    // The message, over the window.
    QString message;
    ASSERT_TRUE(pollUntil([&] {
        const QStringList windows = windowsOf(editor.processId());
        if (windows.size() < 2) return editor.state() == QProcess::NotRunning;
        QString name;
        for (const QString& id : windows) {
            xdotool({QStringLiteral("getwindowname"), id}, &name);
            if (!name.startsWith(QLatin1String("Toliva - "))) message = id;
        }
        return !message.isEmpty();
    }));
    ASSERT_FALSE(message.isEmpty()) << "nothing was said at the start";
    // Drawn: its middle no longer black, and standing still.
    const QRect box = test::WindowRect(message);
    ASSERT_TRUE(pollUntil([&] {
        const QImage shot = test::screenshot();
        return !shot.isNull() && qGray(shot.pixel(box.center())) > 64;
    })) << "the message was not drawn";
    waitForStill(box);
    test::screenshot(QStringLiteral("start-without-store-en.png"));
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), message});
    keys({QStringLiteral("Return")});
    ASSERT_TRUE(pollUntil([&] { return !windowsOf(editor.processId()).contains(message); }));
    ASSERT_FALSE(waitForMainWindow().isEmpty());
    test::screenshot(QStringLiteral("start-without-store-window-en.png"), mainWindow);
    // Ctrl+W ends the program without a message about the settings or any
    // list.
    const QStringList before = windowsOf(editor.processId());
    keys({QStringLiteral("ctrl+w")});
    QString extra;
    pollUntil([&] {
        if (editor.state() == QProcess::NotRunning) return true;
        for (const QString& id : windowsOf(editor.processId()))
            if (!before.contains(id)) extra = id;
        return !extra.isEmpty();
    });
    if (!extra.isEmpty()) {
        test::screenshot(QStringLiteral("start-without-store-exit-message-en.png"), test::WindowRect(extra));
        ADD_FAILURE() << "a message showed at the end";
        stopEditor();
    }
    if (editor.state() != QProcess::NotRunning) editor.waitForFinished(-1);
    EXPECT_EQ(editor.state(), QProcess::NotRunning);
    EXPECT_EQ(editor.exitStatus(), QProcess::NormalExit);
}

}  // namespace
}  // namespace toliva

int main(int argc, char** argv) { return toliva::test::RunJourneys<QApplication>(argc, argv); }
