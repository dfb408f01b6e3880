// The desktop read from a real X server: a private Xvfb with windows of our
// own (one of them reparented into a frame, as a window manager does) and,
// for the pictures, the X clients xeyes, xclock and xlogo. Also the reading
// of the server's pixel layouts.
#include "capture/CaptureWindow.h"
#include "capture/X11WindowTree.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace toliva {
namespace {

// Xvfb on a free display number of its own choosing, ended with the object.
class PrivateXServer {
public:
    bool start(QString& why) {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) {
            why = QStringLiteral("Xvfb is not on PATH (package xvfb)");
            return false;
        }
        m_process.setProgram(xvfb);
        m_process.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                QStringLiteral("0"), QStringLiteral("800x600x24"), QStringLiteral("-nolisten"),
                                QStringLiteral("tcp")});
        m_process.start();
        if (!m_process.waitForStarted(-1)) {
            why = QStringLiteral("Xvfb did not start");
            return false;
        }
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (!out.contains('\n') && t.elapsed() < test::kPatientWaitMs && m_process.state() == QProcess::Running) {
            m_process.waitForReadyRead(500);
            out += m_process.readAllStandardOutput();
        }
        bool ok = false;
        const int n = out.trimmed().toInt(&ok);
        if (!ok) {
            why = QStringLiteral("Xvfb gave no display number");
            return false;
        }
        name = QStringLiteral(":%1").arg(n).toLatin1();
        return true;
    }
    ~PrivateXServer() {
        for (QProcess* c : m_clients) {
            c->kill();
            c->waitForFinished(3000);
            delete c;
        }
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000)) m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    // Starts an X client on this server; false when it is not installed.
    bool client(const QString& program, const QStringList& args) {
        const QString path = QStandardPaths::findExecutable(program);
        if (path.isEmpty()) return false;
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(name));
        p->setProcessEnvironment(env);
        p->start(path, args);
        m_clients.push_back(p);
        return p->waitForStarted(-1);
    }

    QByteArray name;

private:
    QProcess m_process;
    std::vector<QProcess*> m_clients;
};

Window Simple(Display* d, Window parent, int x, int y, int w, int h, unsigned long colour, bool map = true) {
    const Window win =
        XCreateSimpleWindow(d, parent, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), 0, 0, colour);
    if (map) XMapWindow(d, win);
    return win;
}

TEST(X11Desktop, ReadsTheWindowsInStackingOrderAndTheRootImage) {
    PrivateXServer server;
    QString why;
    if (!server.start(why)) TOLIVA_SKIP_UNLESS_CI() << why.toStdString();
    Display* d = XOpenDisplay(server.name.constData());
    ASSERT_NE(d, nullptr);
    const Window root = DefaultRootWindow(d);
    const Window red = Simple(d, root, 20, 30, 200, 100, 0xFF0000);
    // A frame with a client reparented into it, as under a window manager.
    const Window frame = Simple(d, root, 300, 50, 220, 170, 0x808080);
    const Window client = Simple(d, root, 0, 0, 200, 130, 0x0000FF, false);
    XReparentWindow(d, client, frame, 10, 30);
    XMapWindow(d, client);
    Simple(d, root, 600, 400, 50, 50, 0xFFFFFF, false);  // never mapped
    const Window inner =
        Simple(d, Simple(d, root, 700, 10, 60, 60, 0x00FFFF, false), 5, 5, 10, 10, 0);  // parent unmapped
    (void)inner;
    const Window green = Simple(d, root, 150, 60, 100, 100, 0x00FF00);  // top-most
    XSync(d, False);

    auto desktop = OpenX11Desktop(server.name.constData());
    ASSERT_NE(desktop, nullptr);
    EXPECT_EQ(desktop->virtualScreen(), QRect(0, 0, 800, 600));
    const auto tree = desktop->windowTree(QPoint(0, 0), 0);
    ASSERT_EQ(tree->children.size(), 3u);  // the unmapped windows are left out
    EXPECT_EQ(tree->children[0]->window, green);
    EXPECT_EQ(tree->children[1]->window, frame);
    EXPECT_EQ(tree->children[2]->window, red);
    EXPECT_EQ(tree->children[1]->rect, (CaptureRect{300, 50, 520, 220}));
    ASSERT_EQ(tree->children[1]->children.size(), 1u);
    EXPECT_EQ(tree->children[1]->children[0]->rect, (CaptureRect{310, 80, 510, 210}));
    struct {
        QPoint p;
        Window w;
    } cases[] = {{{160, 70}, green}, {{30, 40}, red}, {{320, 100}, client}, {{305, 55}, frame}, {{790, 590}, root}};
    for (const auto& c : cases) EXPECT_EQ(FindWindowRectAt(tree.get(), c.p)->window, c.w) << c.p.x() << "," << c.p.y();
    // Shifted by the origin, and without the excluded window.
    const auto shifted = desktop->windowTree(QPoint(100, 10), green);
    EXPECT_EQ(shifted->children.size(), 2u);
    EXPECT_EQ(FindWindowRectAt(shifted.get(), {60, 60})->window, red);

    const QImage image = desktop->grab(QRect(0, 0, 800, 600));
    ASSERT_EQ(image.size(), QSize(800, 600));
    EXPECT_EQ(image.pixel(30, 40), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(160, 70), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(320, 100), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(305, 55), qRgb(128, 128, 128));
    // An area reaching past the screen: the part outside is black.
    const QImage edge = desktop->grab(QRect(780, 0, 40, 10));
    ASSERT_EQ(edge.size(), QSize(40, 10));
    EXPECT_EQ(edge.pixel(35, 5), qRgb(0, 0, 0));
    XCloseDisplay(d);
}

TEST(X11Desktop, PixelLayoutsByTable) {
    const unsigned char bgrx[] = {0x10, 0x20, 0x30, 0x00, 0xFF, 0xFE, 0xFD, 0x00};
    const unsigned char rgb565[] = {0x00, 0xF8, 0xE0, 0x07};  // red, green (LSB first)
    const unsigned char msb24[] = {0x11, 0x22, 0x33, 0xAA, 0xBB, 0xCC};
    struct {
        const char* name;
        ScreenPixels px;
        QRgb first, second;
    } cases[] = {
        {"32 bits",
         {2, 1, 8, 32, false, 0xFF0000, 0xFF00, 0xFF, bgrx, sizeof bgrx},
         qRgb(0x30, 0x20, 0x10),
         qRgb(0xFD, 0xFE, 0xFF)},
        {"16 bits, 5-6-5",
         {2, 1, 4, 16, false, 0xF800, 0x7E0, 0x1F, rgb565, sizeof rgb565},
         qRgb(255, 0, 0),
         qRgb(0, 255, 0)},
        {"24 bits, most significant first",
         {2, 1, 6, 24, true, 0xFF0000, 0xFF00, 0xFF, msb24, sizeof msb24},
         qRgb(0x11, 0x22, 0x33),
         qRgb(0xAA, 0xBB, 0xCC)},
    };
    for (const auto& c : cases) {
        const QImage img = ImageFromScreenPixels(c.px);
        ASSERT_EQ(img.size(), QSize(2, 1)) << c.name;
        EXPECT_EQ(img.pixel(0, 0), c.first) << c.name;
        EXPECT_EQ(img.pixel(1, 0), c.second) << c.name;
    }
    // Layouts that do not fit their data are refused.
    ScreenPixels bad{2, 2, 8, 32, false, 0xFF0000, 0xFF00, 0xFF, bgrx, sizeof bgrx};
    EXPECT_TRUE(ImageFromScreenPixels(bad).isNull());  // two rows, one row of data
    bad = {3, 1, 8, 32, false, 0xFF0000, 0xFF00, 0xFF, bgrx, sizeof bgrx};
    EXPECT_TRUE(ImageFromScreenPixels(bad).isNull());  // a row longer than its line
    bad = {2, 1, 8, 8, false, 0, 0, 0, bgrx, sizeof bgrx};
    EXPECT_TRUE(ImageFromScreenPixels(bad).isNull());  // palette pixels
    bad = {-1, 1, 8, 32, false, 0xFF0000, 0xFF00, 0xFF, bgrx, sizeof bgrx};
    EXPECT_TRUE(ImageFromScreenPixels(bad).isNull());
}

// The capture window over a desktop of X clients: the pictures for a person
// to look at (the window shows no language texts, only the size label's
// digits, so one set serves both languages).
TEST(X11Desktop, CaptureWindowOverXClients) {
    PrivateXServer server;
    QString why;
    if (!server.start(why)) TOLIVA_SKIP_UNLESS_CI() << why.toStdString();
    const bool clients =
        server.client(QStringLiteral("xlogo"), {QStringLiteral("-geometry"), QStringLiteral("220x220+40+60")}) &&
        server.client(QStringLiteral("xclock"), {QStringLiteral("-geometry"), QStringLiteral("200x200+330+120"),
                                                 QStringLiteral("-update"), QStringLiteral("1")}) &&
        server.client(QStringLiteral("xeyes"), {QStringLiteral("-geometry"), QStringLiteral("180x120+560+380")});
    if (!clients) TOLIVA_SKIP_UNLESS_CI() << "xlogo, xclock or xeyes is missing (package x11-apps)";
    auto desktop = OpenX11Desktop(server.name.constData());
    ASSERT_NE(desktop, nullptr);
    QElapsedTimer t;
    t.start();
    while (desktop->windowTree({0, 0}, 0)->children.size() < 3 && t.elapsed() < test::kPatientWaitMs)
        QThread::msleep(100);
    QThread::msleep(700);  // the clients draw once mapped
    ASSERT_GE(desktop->windowTree({0, 0}, 0)->children.size(), 3u);

    CaptureWindow w(*desktop);
    w.setSleeper([](int) {});
    ASSERT_TRUE(w.beginCapture());
    auto send = [&w](QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons bs) {
        QMouseEvent e(type, QPointF(p), QPointF(p), b, bs, Qt::NoModifier);
        QApplication::sendEvent(&w, &e);
    };
    // Hovering over the clock snaps to its innermost window: the clock face
    // inside the top-level window's one-pixel border.
    send(QEvent::MouseMove, {430, 220}, Qt::NoButton, Qt::NoButton);
    for (int i = 0; i < 5; ++i) w.tickTimer(1);
    EXPECT_EQ(w.selection(), (CaptureRect{331, 121, 531, 321}));
    const QString folder = test::screenshotFolder();
    EXPECT_TRUE(w.composition().save(folder + "capture_x11_snapped.png"));
    // A selection of the logo and the clock, annotated.
    send(QEvent::MouseButtonPress, {30, 40}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, {560, 350}, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(w.composition().save(folder + "capture_x11_dragging.png"));
    send(QEvent::MouseButtonRelease, {560, 350}, Qt::LeftButton, Qt::NoButton);
    w.handleKeyDown(Qt::Key_G, Qt::NoModifier);
    w.handleKeyDown(Qt::Key_4, Qt::NoModifier);
    send(QEvent::MouseButtonPress, {60, 300}, Qt::LeftButton, Qt::LeftButton);
    for (int x = 60; x <= 240; x += 5)
        send(QEvent::MouseMove, {x, 300 + (x / 15 % 2 ? 6 : -6)}, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {240, 300}, Qt::LeftButton, Qt::NoButton);
    w.handleKeyDown(Qt::Key_P, Qt::NoModifier);
    w.handleKeyDown(Qt::Key_2, Qt::NoModifier);
    send(QEvent::MouseButtonPress, {300, 80}, Qt::RightButton, Qt::RightButton);
    send(QEvent::MouseMove, {400, 160}, Qt::NoButton, Qt::NoButton);
    send(QEvent::MouseButtonRelease, {400, 160}, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(w.annotation().strokes().size(), 2u);
    EXPECT_TRUE(w.composition().save(folder + "capture_x11_annotated.png"));
    const QImage out = w.outputImage();
    EXPECT_EQ(out.size(), QSize(530, 310));
    EXPECT_TRUE(out.save(folder + "capture_x11_output.png"));
    w.endCapture();
}

// The child half of the test below: a capture window on Qt's X platform,
// reporting when it holds the screen and when Esc ended the capture. Run
// only as the child (TOLIVA_CAPTURE_CHILD set).
TEST(X11Desktop, DISABLED_CaptureChild) {
    if (!std::getenv("TOLIVA_CAPTURE_CHILD")) GTEST_SKIP() << "run by X11Desktop.KeyboardIsHeldWhileCapturing";
    auto desktop = OpenDesktop();
    CaptureWindow w(*desktop);
    w.setSleeper([](int) {});
    QEventLoop loop;
    QObject::connect(&w, &CaptureWindow::cancelRequested, [&] {
        std::printf("cancelled\n");
        std::fflush(stdout);
        w.endCapture();
        loop.quit();
    });
    ASSERT_TRUE(w.beginCapture());
    // The parent asks the X server itself when the keyboard is held.
    QTimer::singleShot(0, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    QTimer::singleShot(test::kPatientWaitMs, &loop, &QEventLoop::quit);
    loop.exec();
}

// A capture holds the keyboard: another client cannot take it, and Esc
// typed on the X server reaches the capture window whatever has the focus.
TEST(X11Desktop, KeyboardIsHeldWhileCapturing) {
    PrivateXServer server;
    QString why;
    if (!server.start(why)) TOLIVA_SKIP_UNLESS_CI() << why.toStdString();
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty()) TOLIVA_SKIP_UNLESS_CI() << "xdotool is not on PATH (package xdotool)";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server.name));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("TOLIVA_CAPTURE_CHILD"), QStringLiteral("1"));
    // Qt's X platform leaves a D-Bus buffer at exit that the leak check
    // cannot always trace back to its library; the window's own code is
    // checked for leaks by the offscreen tests.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:abort_on_error=0"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=X11Desktop.DISABLED_CaptureChild")});
    ASSERT_TRUE(child.waitForStarted(-1));
    QByteArray out;
    QElapsedTimer t;
    t.start();
    while (!out.contains("ready") && t.elapsed() < test::kPatientWaitMs && child.state() == QProcess::Running) {
        child.waitForReadyRead(200);
        out += child.readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains("ready")) << out.toStdString() << child.readAllStandardError().toStdString();

    Display* d = XOpenDisplay(server.name.constData());
    ASSERT_NE(d, nullptr);
    const Window other = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 50, 50, 0, 0, 0);
    XMapWindow(d, other);
    XSync(d, False);
    // The capture window takes the keyboard once it is mapped: until then
    // this client may take it (and gives it back at once).
    int grab = GrabSuccess;
    t.restart();
    while (t.elapsed() < test::kPatientWaitMs && child.state() == QProcess::Running) {
        grab = XGrabKeyboard(d, other, False, GrabModeAsync, GrabModeAsync, CurrentTime);
        if (grab == AlreadyGrabbed) break;
        if (grab == GrabSuccess) XUngrabKeyboard(d, CurrentTime);
        XSync(d, False);
        QThread::msleep(100);
    }
    EXPECT_EQ(grab, AlreadyGrabbed);
    XCloseDisplay(d);

    QProcess key;
    key.setProcessEnvironment(env);
    key.start(xdotool, {QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(key.waitForFinished(-1));
    t.restart();
    while (!out.contains("cancelled") && t.elapsed() < test::kPatientWaitMs && child.state() == QProcess::Running) {
        child.waitForReadyRead(200);
        out += child.readAllStandardOutput();
    }
    EXPECT_TRUE(out.contains("cancelled")) << out.toStdString();
    ASSERT_TRUE(child.waitForFinished(-1));
    out += child.readAllStandardOutput();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString() << child.readAllStandardError().toStdString();
}

}  // namespace
}  // namespace toliva
