// The capture program as the editor uses it, on an X server: started with
// the registry values and the argument "Toliva" the editor gives it, a
// window hovered and clicked, Enter pressed; the receiving side finds the
// picture on the clipboard and as the hand-over file, "KwGEW" = 2 and
// "Caller" = 0. Esc gives "KwGEW" = 3. The program's own capture through
// the global hot key is annotated with the pen, its menu opened, and the
// windows pictured (English and Chinese) into screenshots/ of the build.
//
// Without a display the program starts itself again under xvfb-run.
#include "platform/CaptureHandoff.h"
#include "platform/RegKey.h"
#include "platform/RegistryStore.h"
#include "tests/common/ScratchProgramFolder.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace toliva {
namespace {

// The window the user captures: a plain colour with a mark in its corner.
class TargetWindow : public QWidget {
public:
    TargetWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
        setWindowTitle(QStringLiteral("capture target"));
        setGeometry(kRect);
    }
    static constexpr QRect kRect{200, 150, 320, 180};

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(200, 30, 160));
        p.fillRect(QRect(0, 0, 40, 40), QColor(250, 250, 60));
        p.setPen(Qt::white);
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 20));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("x² + y² = r²"));
    }
};

// A desktop to capture from: a light background under the target.
class BackgroundWindow : public QWidget {
public:
    BackgroundWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
        setWindowTitle(QStringLiteral("capture desktop"));
        setGeometry(0, 0, 1280, 800);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(170, 200, 230));
        p.setPen(QColor(120, 150, 190));
        for (int x = 0; x < width(); x += 40) p.drawLine(x, 0, x, height());
        for (int y = 0; y < height(); y += 40) p.drawLine(0, y, width(), y);
    }
};

bool xdotool(const QStringList& arguments, QString* out = nullptr) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), arguments);
    if (!p.waitForFinished(int(test::kPatientWaitMs)) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        p.kill();
        p.waitForFinished(5000);
        return false;
    }
    if (out) *out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return true;
}

void pause(int ms) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Waits (events running) until the condition holds; false only after as long
// as ctest lets the test run.
template <typename F>
bool waitFor(F condition) {
    const QDeadlineTimer deadline(test::kPatientWaitMs);
    while (!deadline.hasExpired()) {
        if (condition()) return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return condition();
}

class CaptureEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            TOLIVA_SKIP_UNLESS_CI() << "needs an X server (xvfb-run) and Qt's xcb platform";
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            TOLIVA_SKIP_UNLESS_CI() << "xdotool is not on PATH (tools/install-deps.sh installs it)";
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(runtime.isValid());
        // The registry, the hand-over picture, the lock and the program's
        // socket live in private folders, for this test and the program.
        qputenv("TOLIVA_HOME", home.path().toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        RegistryStore::resetInstance();
    }
    void TearDown() override {
        for (QProcess* p : {&pirnel, &second}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000)) p->kill();
                p->waitForFinished(5000);
            }
        }
        RegistryStore::resetInstance();
    }

    void setValue(const QString& keyPath, const QString& name, int value) {
        RegKey key;
        ASSERT_TRUE(OpenRegKey(keyPath, key));
        ASSERT_TRUE(WriteRegDword(key, name, value));
    }
    int value(const QString& name) {
        RegKey key;
        OpenRegKey(kCaptureRegKey, key);
        int v = -1;
        ReadRegDword(key, name, v, -1);
        return v;
    }
    void setLanguage(const char* lanSel) {
        RegKey key;
        ASSERT_TRUE(OpenRegKey(QStringLiteral("Software\\Gablen\\Language"), key));
        ASSERT_TRUE(WriteRegString(key, QStringLiteral("LanSel"), QString::fromLatin1(lanSel)));
    }
    // What the editor does before it starts the program.
    void askAsTheEditor() {
        setValue(kCaptureRegKey, kCaptureStateValue, CaptureStatePending);
        setValue(kCaptureRegKey, kCaptureCallerValue, CaptureCallerMain);
    }
    void start(QProcess& process, const QStringList& arguments) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(test::ProgramInCopy(QStringLiteral(PIRNEL_PATH)), arguments);
        ASSERT_TRUE(process.waitForStarted(-1));
    }
    QString captureWindow() {
        QString id;
        waitFor([&] {
            QString found;
            xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                     QStringLiteral("Pirnel & Fenwo")},
                    &found);
            id = found.section(QLatin1Char('\n'), 0, 0);
            return !id.isEmpty();
        });
        return id;
    }
    void move(int x, int y, int settleMs = 60) {
        EXPECT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y)}));
        pause(settleMs);
    }
    void click(int x, int y, int button = 1) {
        move(x, y);
        EXPECT_TRUE(xdotool({QStringLiteral("click"), QString::number(button)}));
        pause(250);
    }
    void drag(QPoint from, QPoint to, int button) {
        move(from.x(), from.y());
        EXPECT_TRUE(xdotool({QStringLiteral("mousedown"), QString::number(button)}));
        for (int i = 1; i <= 6; ++i)
            move(from.x() + (to.x() - from.x()) * i / 6, from.y() + (to.y() - from.y()) * i / 6 + (i % 2) * 6, 20);
        EXPECT_TRUE(xdotool({QStringLiteral("mouseup"), QString::number(button)}));
        pause(150);
    }
    void key(const QString& keys) {
        EXPECT_TRUE(xdotool({QStringLiteral("key"), keys}));
        pause(200);
    }
    // The whole screen, saved for a person to look at.
    QImage screenshot(const QString& name) {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen) return {};
        const QImage shot = screen->grabWindow(0).toImage();
        const QString folder = QStringLiteral(TOLIVA_BINARY_DIR "/screenshots");
        QDir().mkpath(folder);
        shot.save(folder + QLatin1Char('/') + name);
        return shot;
    }
    // Whether the screen is dimmed (grey) at a point: outside the selection.
    static bool dimmedAt(QPoint point) {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen) return false;
        const QColor c = screen->grabWindow(0, point.x(), point.y(), 1, 1).toImage().pixelColor(0, 0);
        return c.red() == c.green() && c.green() == c.blue();
    }
    // Hovers over the target until the selection has snapped to it (the
    // animation comes from the whole screen, so the area just outside the
    // window turns grey last), then clicks.
    void snapAndClick() {
        move(60, 60);
        const QPoint centre = TargetWindow::kRect.center();
        move(centre.x(), centre.y());
        EXPECT_TRUE(waitFor([] { return dimmedAt(TargetWindow::kRect.topLeft() - QPoint(6, 6)); }));
        pause(100);
        click(centre.x(), centre.y());
    }
    // Where the full command bar's button of a slot lies for a selection.
    static QPoint fullBarButton(const QRect& selection, int slot) {
        const int width = 8 * 60 + 40;
        const int left = (selection.left() + selection.left() + selection.width()) / 2 - width / 2;
        return QPoint(left + 60 * slot + 30 + 20, selection.top() + selection.height() + 10 + 40);
    }

    QTemporaryDir home;
    QTemporaryDir runtime;
    QProcess pirnel;
    QProcess second;
};

TEST_F(CaptureEndToEnd, TheEditorsCaptureReachesItAndEscCancels) {
    BackgroundWindow background;
    background.show();
    pause(200);
    TargetWindow target;
    target.show();
    ASSERT_TRUE(waitFor([&] { return target.isVisible(); }));
    pause(300);
    QGuiApplication::clipboard()->clear();
    setLanguage("1");
    askAsTheEditor();
    start(pirnel, {QStringLiteral("Toliva")});
    // The editor's first look: the capture window's lock is held from the start on (a
    // sanitizer build on a busy machine may take seconds to get there).
    EXPECT_TRUE(waitFor([] { return IsCaptureWindowOpen(); }));
    ASSERT_FALSE(captureWindow().isEmpty()) << "the capture window did not appear";
    pause(300);

    // Hover over the window (the selection snaps to it), click, Enter.
    snapAndClick();
    const QImage selected = screenshot(QStringLiteral("capture-editor-selection-en.png"));
    // The selection shows in colour on the dimmed screen, the two-button bar below it.
    ASSERT_FALSE(selected.isNull());
    EXPECT_EQ(selected.pixelColor(TargetWindow::kRect.center() + QPoint(100, 0)), QColor(200, 30, 160));
    // Outside it the desktop is dimmed to grey.
    const QColor dimmed = selected.pixelColor(50, 50);
    EXPECT_EQ(dimmed.red(), dimmed.green());
    EXPECT_LT(dimmed.blue(), 200);
    key(QStringLiteral("Return"));

    ASSERT_TRUE(waitFor([&] { return value(kCaptureStateValue) != CaptureStatePending; }));
    EXPECT_EQ(value(kCaptureStateValue), CaptureStateTaken);
    EXPECT_EQ(value(kCaptureCallerValue), CaptureCallerNone);
    EXPECT_TRUE(waitFor([] { return !IsCaptureWindowOpen(); }));
    // The receiving side: the clipboard (the program waits in the background
    // and serves it) and the hand-over picture.
    const QImage clip = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(clip.isNull()) << "nothing on the clipboard";
    EXPECT_EQ(clip.size(), TargetWindow::kRect.size());
    EXPECT_EQ(clip.pixelColor(300, 170), QColor(200, 30, 160));
    EXPECT_EQ(clip.pixelColor(10, 10), QColor(250, 250, 60));
    const QImage handed = TakeCaptureHandoverPicture();
    EXPECT_EQ(handed.size(), TargetWindow::kRect.size());

    // The editor asks again: a second start shows the running program and ends.
    askAsTheEditor();
    start(second, {QStringLiteral("Toliva")});
    // Waited for with the test's own events running: its windows stay
    // answering while the two programs speak.
    EXPECT_TRUE(waitFor([&] { return second.state() == QProcess::NotRunning; })) << "the second start did not end";
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_FALSE(captureWindow().isEmpty());
    pause(300);
    key(QStringLiteral("Escape"));
    ASSERT_TRUE(waitFor([&] { return value(kCaptureStateValue) != CaptureStatePending; }));
    EXPECT_EQ(value(kCaptureStateValue), CaptureStateNothing);
    EXPECT_EQ(value(kCaptureCallerValue), CaptureCallerNone);
    EXPECT_TRUE(TakeCaptureHandoverPicture().isNull());
    EXPECT_EQ(pirnel.state(), QProcess::Running);
}

TEST_F(CaptureEndToEnd, TheHotKeyCaptureIsAnnotatedAndCopied) {
    BackgroundWindow background;
    background.show();
    pause(200);
    TargetWindow target;
    target.show();
    ASSERT_TRUE(waitFor([&] { return target.isVisible(); }));
    for (const char* language : {"1", "2"}) {
        const QString suffix =
            QLatin1String(language) == QLatin1String("1") ? QStringLiteral("en") : QStringLiteral("cn");
        setLanguage(language);
        // Started at log-on: it goes to the background at once.
        setValue(kCaptureRegKey, kCaptureStateValue, CaptureStatePending);
        start(pirnel, {QStringLiteral("/run:auto")});
        ASSERT_TRUE(waitFor([&] { return value(kCaptureStateValue) == CaptureStateNothing; }));
        pause(200);
        // Ctrl+Alt+A, the hot key of a fresh installation; the second time
        // with NumLock on, which the grab ignores.
        const bool numLock = suffix == QLatin1String("cn");
        if (numLock) key(QStringLiteral("Num_Lock"));
        key(QStringLiteral("ctrl+alt+a"));
        if (numLock) key(QStringLiteral("Num_Lock"));
        // (The first capture of the program waits 2 s before its window shows.)
        ASSERT_FALSE(captureWindow().isEmpty()) << "the hot key began no capture";
        pause(300);
        snapAndClick();
        // The pen: red (R), a freehand stroke, a blue arrow (B) with the right button.
        key(QStringLiteral("r"));
        drag(QPoint(230, 300), QPoint(400, 290), 1);
        key(QStringLiteral("b"));
        drag(QPoint(480, 200), QPoint(380, 250), 3);
        screenshot(QStringLiteral("capture-annotated-") + suffix + QStringLiteral(".png"));
        // The capture menu from the bar's menu button.
        const QPoint menu = fullBarButton(TargetWindow::kRect, 1);
        click(menu.x(), menu.y());
        pause(300);
        screenshot(QStringLiteral("capture-menu-") + suffix + QStringLiteral(".png"));
        key(QStringLiteral("Escape"));
        setValue(kCaptureRegKey, kCaptureStateValue, CaptureStatePending);
        key(QStringLiteral("Return"));
        ASSERT_TRUE(waitFor([&] { return value(kCaptureStateValue) != CaptureStatePending; }));
        EXPECT_EQ(value(kCaptureStateValue), CaptureStateTaken);
        EXPECT_EQ(value(kCaptureCallerValue), CaptureCallerNone);
        const QImage clip = QGuiApplication::clipboard()->image();
        ASSERT_EQ(clip.size(), TargetWindow::kRect.size());
        // The red stroke is in the picture.
        int red = 0;
        for (int y = 0; y < clip.height(); ++y)
            for (int x = 0; x < clip.width(); ++x) {
                const QColor c = clip.pixelColor(x, y);
                red += c.red() > 220 && c.green() < 40 && c.blue() < 40;
            }
        EXPECT_GT(red, 50) << suffix.toStdString();
        // The program's own capture leaves no hand-over picture.
        EXPECT_TRUE(TakeCaptureHandoverPicture().isNull());
        pirnel.terminate();
        pirnel.waitForFinished(-1);
    }
}

}  // namespace
}  // namespace toliva

int main(int argc, char** argv) {
    // No display: the same program again under a virtual X server.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && !qEnvironmentVariableIsSet("TOLIVA_UNDER_XVFB")) {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
        if (!xvfb.isEmpty()) {
            setenv("TOLIVA_UNDER_XVFB", "1", 1);
            std::vector<std::string> args = {xvfb.toStdString(), "-a", "-s", "-screen 0 1280x800x24", argv[0]};
            for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
            std::vector<char*> raw;
            for (std::string& a : args) raw.push_back(a.data());
            raw.push_back(nullptr);
            execv(raw[0], raw.data());
        }
    }
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb", 1);
    toliva::test::ScratchProgramFolder program;
    if (!program.isValid()) {
        std::fprintf(stderr, "no copy of the program folder: %s\n", program.error().toLocal8Bit().constData());
        return 1;
    }
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
