// What the journeys through the built programs on an X server share: xdotool
// (real key and mouse events through the XTEST extension), xclip (the
// clipboard as another program reads it), a copy of the build's program
// folder to run the programs from, the program's process with a fresh home,
// its windows (the main window placed at a known size, menus and dialogs as
// they appear), keys, text, clicks, screenshots and registry values. Every
// wait polls for what it waits for, bounded by kPollMs; whether the window
// keeps answering is asked with a ping bounded by kAnswerMs.
#pragma once

#include "ScratchProgramFolder.h"
#include "TestSupport.h"
#include "WindowProbe.h"
#include "platform/Folders.h"
#include "platform/RegKey.h"
#include "platform/RegistryStore.h"
#include "shell/core/ViewLayout.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QSize>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cstdlib>
#include <functional>

namespace toliva::test {

// Runs a tool (xdotool, xclip); false when it failed. Its standard output,
// trimmed, goes to *out. Variables in *environment are added to the test's.
inline bool runTool(const QString& program, const QStringList& arguments, QString* out = nullptr,
                    const QProcessEnvironment* environment = nullptr) {
    QProcess p;
    if (environment) {
        QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
        all.insert(*environment);
        p.setProcessEnvironment(all);
    }
    p.start(program, arguments);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return false;
    if (out) *out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return true;
}
inline bool xdotool(const QStringList& arguments, QString* out = nullptr) {
    return runTool(QStringLiteral("xdotool"), arguments, out);
}
// What another program reads from the clipboard in the target format
// ("TARGETS" lists the formats), through xclip; false when xclip failed.
inline bool clipboardBytes(const QString& target, QByteArray* out) {
    QProcess p;
    p.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                                      target, QStringLiteral("-o")});
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return false;
    *out = p.readAllStandardOutput();
    return true;
}

// Waits, the test's own events running, until the condition holds or the
// bound passes; whether it held.
template <typename Condition>
bool waitUntil(Condition condition, int ms) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (condition()) return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(50);
    }
    return condition();
}

// openbox on the journey's display, as on a desktop: started, and stopped
// with the test (the next one announces itself afresh).
class OpenboxSession {
public:
    OpenboxSession() = default;
    OpenboxSession(const OpenboxSession&) = delete;
    OpenboxSession& operator=(const OpenboxSession&) = delete;
    ~OpenboxSession() { stop(); }

    // Starts it and waits until it has announced itself on the root window;
    // false when it stopped instead.
    bool start(int ms) {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!process.waitForStarted(-1)) return false;
        waitUntil(
            [this] {
                QString out;
                return process.state() == QProcess::NotRunning ||
                       (runTool(QStringLiteral("xprop"),
                                {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}, &out) &&
                        out.contains(QLatin1String("window id")));
            },
            ms);
        return process.state() == QProcess::Running;
    }
    void stop() {
        if (process.state() == QProcess::NotRunning) return;
        process.terminate();
        if (!process.waitForFinished(10000)) process.kill();
        process.waitForFinished(-1);
        runTool(QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("-remove"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    }

private:
    QProcess process;
};

// A window's place and size on the screen (xdotool's shell form); empty when
// xdotool cannot tell.
inline QRect WindowRect(const QString& id) {
    QString out;
    if (!xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id}, &out)) return {};
    int x = 0, y = 0, w = 0, h = 0;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        const QString name = line.section(QLatin1Char('='), 0, 0), value = line.section(QLatin1Char('='), 1);
        if (name == QLatin1String("X")) x = value.toInt();
        if (name == QLatin1String("Y")) y = value.toInt();
        if (name == QLatin1String("WIDTH")) w = value.toInt();
        if (name == QLatin1String("HEIGHT")) h = value.toInt();
    }
    return QRect(x, y, w, h);
}

// The whole screen; with a name, its part within area is also saved as
// screenshots/<name> in the build folder.
inline QImage GrabScreen(const QRect& area = QRect(), const QString& name = QString()) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    const QImage shot = screen->grabWindow(0).toImage();
    if (!name.isEmpty()) {
        const QString folder = QStringLiteral(TOLIVA_BINARY_DIR "/screenshots");
        QDir().mkpath(folder);
        (area.isEmpty() ? shot : shot.copy(area)).save(folder + QLatin1Char('/') + name);
    }
    return shot;
}
// The screen, or its part within area; with a name, saved as well.
inline QImage screenshot(const QString& name = QString(), const QRect& area = QRect()) {
    const QImage shot = GrabScreen(area, name);
    return area.isEmpty() ? shot : shot.copy(area);
}

// The words on a picture as tesseract reads them in the language
// ("eng", "chi_sim"), blanks left out; empty when tesseract could not run.
// Further options (a page segmentation mode) follow the language. The
// picture read is left as screenshots/ocr-<name>.
inline QString ReadWords(const QImage& picture, const QString& name, const QString& language,
                         const QStringList& options = {}) {
    // In grey and three times the size small interface text reads far better.
    const QString path = screenshotFolder() + QStringLiteral("ocr-") + name;
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8)
                            .scaled(picture.size() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!grey.save(path)) return {};
    // On one thread: tesseract's worker threads spin while they wait, and
    // with the other tests busy on every core one reading then takes
    // minutes instead of seconds.
    QProcessEnvironment oneThread;
    oneThread.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    QString text;
    if (!runTool(QStringLiteral("tesseract"),
                 QStringList{path, QStringLiteral("stdout"), QStringLiteral("-l"), language} << options, &text,
                 &oneThread))
        return {};
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

// A left-button drag from one screen point to another, moved in steps as a
// hand moves it, with the pauses a drag-and-drop needs to start and to see
// its target.
inline void DragWithMouse(QPoint from, QPoint to) {
    const auto move = [](QPoint p) {
        xdotool(
            {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(p.x()), QString::number(p.y())});
        QThread::msleep(60);
    };
    move(from);
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    QThread::msleep(200);
    for (int i = 1; i <= 20; ++i) move(from + (to - from) * i / 20);
    QThread::msleep(400);
    move(to + QPoint(2, 2));
    QThread::msleep(400);
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}

// The dark pixels' bounding box of a picture: where a formula is drawn.
inline QRect InkBox(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128 && qAlpha(image.pixel(x, y)) > 128) box |= QRect(x, y, 1, 1);
    return box;
}

class EditorJourney : public ::testing::Test {
protected:
    // Waits are bounded generously: a slow machine only waits longer.
    static constexpr int kPollMs = 240000;
    // How long the window may stay busy with one thing a user did (a large
    // paste, an open) before it counts as hung: far above what the work
    // takes on a slow machine, far below the minutes of a real hang.
    static constexpr int kAnswerMs = 90000;

    // Whether the main window answers a window manager's ping within ms:
    // sent after keys or clicks, it is answered once they are handled.
    bool mainWindowAnswers(int ms = kAnswerMs) const { return WindowAnswers(mainWindowId, ms); }

    // Polls until the condition holds; false only after kPollMs.
    static bool pollUntil(const std::function<bool()>& condition) { return waitUntil(condition, kPollMs); }
    // Polls until a part of the screen stands still (two pictures alike).
    static bool waitForStill(const QRect& area) {
        QImage last;
        return pollUntil([&] {
            const QImage now = test::screenshot(QString(), area);
            const bool still = now == last;
            last = now;
            return still;
        });
    }
    // Moves the pointer to a point of the screen and clicks the button there.
    // (One xdotool command for both, in order; its "--sync" would wait long
    // when the pointer is there already.)
    static void clickAt(QPoint point, int button = 1) {
        EXPECT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                             QStringLiteral("click"), QString::number(button)}));
    }
    // The visible windows of a process.
    // xdotool's search fails when a window it looks at goes away meanwhile
    // (an X error for that window), and finds nothing when the process has
    // no visible window: asked again a few times before it counts as none.
    static QStringList windowsOf(qint64 pid) {
        QString found;
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                         QString::number(pid)},
                        &found) &&
                !found.isEmpty())
                return found.split(QLatin1Char('\n'));
            QThread::msleep(100);
        }
        return {};
    }

    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            TOLIVA_SKIP_UNLESS_CI() << "needs an X server: run under xvfb-run with QT_QPA_PLATFORM=xcb";
        requireTool("xdotool");
        ASSERT_TRUE(home.isValid());
    }
    // Ends the test (a skip; a failure under .ci/run) when a tool that
    // tools/install-deps.sh installs is not on PATH: callers look at
    // IsSkipped() and HasFatalFailure() next.
    static void requireTool(const char* tool) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            TOLIVA_SKIP_UNLESS_CI() << tool << " is not on PATH (tools/install-deps.sh installs it)";
    }
    void TearDown() override {
        stopEditor();
        if (!programs.isEmpty()) QDir(programs).removeRecursively();
    }
    void stopEditor() {
        if (editor.state() != QProcess::NotRunning) {
            editor.kill();
            editor.waitForFinished(-1);
        }
    }

    // A copy of the build's program folder (hard links) under test-programs/,
    // removed after the test; the folder, without a trailing '/'.
    QString copyProgramFolder(const QString& name) {
        programs =
            QStringLiteral(TOLIVA_BINARY_DIR "/test-programs/%1-%2").arg(name).arg(QCoreApplication::applicationPid());
        QDir(programs).removeRecursively();
        QString error;
        EXPECT_TRUE(MirrorFolder(QStringLiteral(TOLIVA_BINARY_DIR "/bin"), programs, &error)) << error.toStdString();
        return programs;
    }

    // The editor's environment: the fresh home, the X platform and an update
    // check that asks this machine.
    QProcessEnvironment editorEnvironment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TOLIVA_HOME"), home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        KeepUpdateCheckLocal(env);
        return env;
    }
    // Starts program with the editor's environment.
    void startEditor(const QString& program, const QStringList& arguments, const QProcessEnvironment& env) {
        editor.setProcessEnvironment(env);
        editor.setProcessChannelMode(QProcess::ForwardedChannels);
        editor.start(program, arguments);
        ASSERT_TRUE(editor.waitForStarted(-1));
    }

    // "LanSel" in the home's registry.
    void setLanguage(const char* lanSel) {
        setRegistryString(QStringLiteral("Software\\Toliva\\Language"), QStringLiteral("LanSel"),
                          QString::fromLatin1(lanSel));
    }
    // Runs use on the home's registry (the store the programs started next
    // read), opened afresh and closed after.
    template <typename Use>
    auto onHomeRegistry(Use use) {
        qputenv("TOLIVA_HOME", home.path().toLocal8Bit());
        RegistryStore::resetInstance();
        struct Closed {
            ~Closed() { RegistryStore::resetInstance(); }
        } closed;
        return use();
    }
    // A string value in the home's registry, as a program started next reads it.
    void setRegistryString(const QString& keyPath, const QString& name, const QString& value) {
        onHomeRegistry([&] {
            RegKey key;
            ASSERT_TRUE(OpenRegKey(keyPath, key));
            ASSERT_TRUE(WriteRegString(key, name, value));
        });
    }
    // A DWORD value in the home's registry, as a program started next reads it.
    void setRegistryDword(const QString& keyPath, const QString& name, int value) {
        onHomeRegistry([&] {
            RegKey key;
            ASSERT_TRUE(OpenRegKey(keyPath, key));
            ASSERT_TRUE(WriteRegDword(key, name, value));
        });
    }
    // A DWORD value of the home's registry as a program left it (-1 when it
    // is missing).
    int registryDword(const QString& keyPath, const QString& name) {
        return onHomeRegistry([&] {
            RegKey key;
            int value = -1;
            if (OpenRegKey(keyPath, key)) ReadRegDword(key, name, value, -1);
            return value;
        });
    }
    // A string value of the home's registry as a program left it ("<none>"
    // when it is missing).
    QString registryString(const QString& keyPath, const QString& name) {
        return onHomeRegistry([&] {
            RegKey key;
            QString value;
            const bool found = OpenRegKey(keyPath, key) && ReadRegString(key, name, value, QString());
            return found ? value : QStringLiteral("<none>");
        });
    }

    // The first visible window whose name holds name, focused for the keys
    // that follow; empty when the editor ended first.
    QString waitForWindow(const QString& name) {
        const QDeadlineTimer deadline(kPollMs);
        while (!deadline.hasExpired() && editor.state() != QProcess::NotRunning) {
            QString found;
            xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), name},
                    &found);
            const QString id = found.section(QLatin1Char('\n'), 0, 0);
            if (!id.isEmpty()) {
                xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
                waitForStill(test::WindowRect(id));
                return id;
            }
            QThread::msleep(200);
        }
        return {};
    }
    // The editor's main window (named "Toliva ..."), moved to the screen's
    // top-left corner, sized (kWindowSize unless told), focused and drawn;
    // its place goes to mainWindow. Empty when the editor ended first.
    static constexpr QSize kWindowSize{1000, 620};
    QString waitForMainWindow(QSize size = kWindowSize) {
        mainWindowId.clear();
        pollUntil([&] {
            QString found;
            xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                     QString::number(editor.processId()), QStringLiteral("--name"), QStringLiteral("Toliva")},
                    &found);
            mainWindowId = found.section(QLatin1Char('\n'), 0, 0);
            return !mainWindowId.isEmpty() || editor.state() == QProcess::NotRunning;
        });
        if (mainWindowId.isEmpty()) return {};
        xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), mainWindowId, QStringLiteral("0"),
                 QStringLiteral("0")});
        xdotool({QStringLiteral("windowsize"), QStringLiteral("--sync"), mainWindowId, QString::number(size.width()),
                 QString::number(size.height())});
        mainWindow = test::WindowRect(mainWindowId);
        focusMainWindow();
        // Drawn at its new size: the sheet's white shows at its middle.
        EXPECT_TRUE(pollUntil([&] {
            const QImage shot = test::screenshot(QString(), mainWindow);
            return !shot.isNull() && shot.pixelColor(shot.width() / 3, shot.height() / 4) == QColor(Qt::white);
        })) << "the main window was not drawn";
        return mainWindowId;
    }
    // The main view's layout for the main window as placed, on a fresh home
    // (the library panel shows). Journeys that use it link toliva_shellcore.
    ViewLayout mainLayout() const {
        ViewLayoutInput input;
        input.client = mainWindow.size();
        const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
        input.uiScale = dpi > 0 ? float(dpi / 96.0) : 1.0f;
        input.panelShown = true;
        return ComputeViewLayout(input);
    }
    // Opens the main menu with the tool bar's first button (its left end) and
    // returns the menu's window.
    QString clickMenuButton() {
        const QRect bar = mainLayout().mainToolbar;
        const QStringList before = windowsOf(editor.processId());
        clickAt(mainWindow.topLeft() + QPoint(bar.left() + bar.height() / 2, bar.center().y()));
        return waitForNewWindow(before);
    }
    // The visible window of the editor that was not among `before` (a menu,
    // a dialog), once it shows; empty when none came.
    QString waitForNewWindow(const QStringList& before) {
        QString found;
        pollUntil([&] {
            for (const QString& id : windowsOf(editor.processId()))
                if (!before.contains(id)) found = id;
            return !found.isEmpty() || editor.state() == QProcess::NotRunning;
        });
        return found;
    }
    // Answers the file dialog that shows: the path typed over the offered
    // name, then Enter.
    void answerFileDialog(const QString& dialog, const QString& path, const QString& screenshotName = QString()) {
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog});
        if (!screenshotName.isEmpty()) test::screenshot(screenshotName, test::WindowRect(dialog));
        keys({QStringLiteral("ctrl+a")});
        type(path);
        keys({QStringLiteral("Return")});
    }
    void focusMainWindow() {
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), mainWindowId});
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), mainWindowId});
    }
    void keys(const QStringList& names, int delayMs = 80) {
        EXPECT_TRUE(
            xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QString::number(delayMs)} + names));
        QThread::msleep(400);
    }
    void type(const QString& text) {
        // "--": a text may begin with a minus sign.
        EXPECT_TRUE(xdotool(
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("--"), text}));
        QThread::msleep(400);
    }

    QTemporaryDir home;
    QProcess editor;
    QString programs;
    QString mainWindowId;
    QRect mainWindow;
};

// The journeys' main: the xcb platform where there is a display (without
// one the tests report what they need), a fresh home, and the test runner.
// A journey that makes widgets of its own runs under a QApplication.
template <typename Application = QGuiApplication>
int RunJourneys(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    QDir().mkpath(QStringLiteral(TOLIVA_BINARY_DIR "/test-programs"));
    QTemporaryDir home;
    setenv("TOLIVA_HOME", home.path().toLocal8Bit().constData(), 1);
    Application application(argc, argv);
    return RUN_ALL_TESTS();
}

// While it lives, this test process's own registry and home are a folder of
// their own: a dialog or panel built here as the program builds it (to learn
// where its controls stand) reads and keeps nothing of the program's home.
// programFolder, when given, is the program folder the process reads from.
class ThrowawayHome {
public:
    explicit ThrowawayHome(const QString& programFolder = QString()) : m_saved(qgetenv("TOLIVA_HOME")) {
        EXPECT_TRUE(m_scratch.isValid());
        qputenv("TOLIVA_HOME", m_scratch.path().toLocal8Bit());
        RegistryStore::resetInstance();
        if (!programFolder.isEmpty()) SetProgramFolder(programFolder);
    }
    ~ThrowawayHome() {
        RegistryStore::resetInstance();
        qputenv("TOLIVA_HOME", m_saved);
    }
    // The folder that stands for the home.
    QString path() const { return m_scratch.path(); }
    ThrowawayHome(const ThrowawayHome&) = delete;
    ThrowawayHome& operator=(const ThrowawayHome&) = delete;

private:
    QTemporaryDir m_scratch;
    QByteArray m_saved;
};

}  // namespace toliva::test
