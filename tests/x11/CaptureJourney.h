// What the journeys through the capture program share: a desktop to capture
// (a window of bands of colour), the capture program started by hand under a
// window manager (openbox) or without one, its windows found by process and
// by name, where each lies in the X server's stacking (the root's children,
// read with xwininfo), a selection dragged with the mouse and the command
// bar found above the capture window.
#pragma once

#include "JourneySupport.h"
#include "platform/CaptureHandoff.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QTemporaryDir>
#include <QThread>

namespace toliva::test {

inline QString number(qint64 v) { return QString::number(v); }

// The desktop the user captures: light, with bands of colour, so that both
// a picture of it and the dark bar on it are told apart.
class TargetWindow : public QRasterWindow {
public:
    TargetWindow() {
        setFlags(Qt::Window | Qt::FramelessWindowHint);
        setTitle(QStringLiteral("capture bar target"));
        setGeometry(QRect(200, 150, 600, 420));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(QRect(QPoint(), size()), QColor(230, 230, 170));
        for (int x = 0; x < width(); x += 48) p.fillRect(QRect(x, 0, 12, 140), QColor(40 + x % 200, 120, 220));
        p.fillRect(QRect(60, 60, 80, 50), QColor(250, 60, 60));
    }
};

// An X window id as xdotool (decimal) or xwininfo (hexadecimal) writes it.
inline unsigned long windowNumber(const QString& id) {
    bool ok = false;
    const unsigned long n = id.startsWith(QLatin1String("0x")) ? id.mid(2).toULong(&ok, 16) : id.toULong(&ok, 10);
    return ok ? n : 0;
}

// The children of the root window as xwininfo lists them, the top-most first.
inline std::vector<unsigned long> rootStacking() {
    QString out;
    std::vector<unsigned long> ids;
    if (!runTool(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")}, &out)) return ids;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        const QString first = line.trimmed().section(QLatin1Char(' '), 0, 0);
        if (first.startsWith(QLatin1String("0x"))) ids.push_back(windowNumber(first));
    }
    return ids;
}

// The child of the root that holds the window: its frame under a window
// manager, the window itself without one.
inline unsigned long topLevelOf(unsigned long window) {
    for (int depth = 0; depth < 32 && window; ++depth) {
        QString out;
        if (!runTool(QStringLiteral("xwininfo"), {QStringLiteral("-children"), QStringLiteral("-id"), number(window)},
                     &out))
            return 0;
        for (const QString& line : out.split(QLatin1Char('\n'))) {
            if (!line.trimmed().startsWith(QLatin1String("Parent window id:"))) continue;
            if (line.contains(QLatin1String("(the root window)"))) return window;
            window = windowNumber(line.trimmed().section(QLatin1Char(' '), 3, 3));
        }
    }
    return 0;
}

// Where a window's top-left corner lies on the screen, frames counted.
inline QPoint absolutePlace(const QString& id) {
    QString out;
    runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}, &out);
    QPoint at;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        const QString value = line.section(QLatin1Char(':'), 1).trimmed();
        if (line.contains(QLatin1String("Absolute upper-left X"))) at.setX(value.toInt());
        if (line.contains(QLatin1String("Absolute upper-left Y"))) at.setY(value.toInt());
    }
    return at;
}

// Where the window's top level lies among the root's children, 0 for the
// top-most; -1 when it is not there.
inline int stackPosition(const QString& id) {
    const unsigned long top = topLevelOf(windowNumber(id));
    const std::vector<unsigned long> order = rootStacking();
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] == top) return int(i);
    return -1;
}

class CaptureJourney : public EditorJourney {
protected:
    // "openbox" or "nowm".
    virtual const char* desktop() const = 0;
    // The language of both programs: "1" English, "2" Chinese.
    virtual const char* lanSel() const { return "1"; }
    bool withWindowManager() const { return QLatin1String(desktop()) == QLatin1String("openbox"); }
    QString name(const QString& what) const {
        return what + u'-' + QLatin1String(desktop()) + (QLatin1String(lanSel()) == QLatin1String("1") ? "" : "-cn") +
               ".png";
    }

    void SetUp() override {
        EditorJourney::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        for (const char* tool : {"xclip", "xwininfo", "xprop"}) requireTool(tool);
        if (withWindowManager()) requireTool("openbox");
        if (IsSkipped()) return;
        ASSERT_TRUE(runtime.isValid());
        ASSERT_TRUE(recognizer.isValid());
        ASSERT_TRUE(out.isValid());
        onHomeRegistry([&] {
            // The programs' language; recognition answers through a local
            // folder, which the test answers.
            RegKey gablen, ocr, language;
            ASSERT_TRUE(OpenRegKey(QStringLiteral("Software\\Gablen\\Language"), gablen));
            ASSERT_TRUE(WriteRegString(gablen, QStringLiteral("LanSel"), QLatin1String(lanSel())));
            ASSERT_TRUE(OpenRegKey(QStringLiteral("Software\\Toliva\\Language"), language));
            ASSERT_TRUE(WriteRegString(language, QStringLiteral("LanSel"), QLatin1String(lanSel())));
            ASSERT_TRUE(OpenRegKey(QStringLiteral("Software\\Toliva\\OCR"), ocr));
            ASSERT_TRUE(WriteRegDword(ocr, QStringLiteral("SerOpt"), 2));
            ASSERT_TRUE(WriteRegFloat(ocr, QStringLiteral("WaitSec"), 600.0f));
            ASSERT_TRUE(WriteRegString(ocr, QStringLiteral("LocalPath"), recognizer.path()));
        });
        if (withWindowManager()) startWindowManager();
        if (HasFatalFailure()) return;
        copyProgramFolder(QStringLiteral("capture-") + QLatin1String(desktop()) + u'-' + QLatin1String(lanSel()));
        // A window manager that has only just started may miss the first
        // map: the window is shown again after a while without it.
        for (int attempt = 0; attempt < 8 && !target.isExposed(); ++attempt) {
            target.hide();
            target.show();
            test::waitUntil([&] { return target.isExposed(); }, kPollMs / 8);
        }
        ASSERT_TRUE(target.isExposed());
        // Placed and drawn (a window manager may place it elsewhere).
        QThread::msleep(500);
        QCoreApplication::processEvents();
        area = target.geometry();
        ASSERT_TRUE(waitForStill(area));
    }
    void TearDown() override {
        if (pirnel.state() != QProcess::NotRunning) {
            pirnel.kill();
            pirnel.waitForFinished(-1);
        }
        // The capture program the editor started is no child of this test.
        if (startedPirnel > 0 && QFileInfo(QStringLiteral("/proc/%1/exe").arg(startedPirnel)).symLinkTarget() ==
                                     QFileInfo(programs + QStringLiteral("/Pirnel")).canonicalFilePath())
            runTool(QStringLiteral("kill"), {QStringLiteral("-9"), number(startedPirnel)});
        target.hide();
        EditorJourney::TearDown();
        if (wm.state() != QProcess::NotRunning) {
            wm.kill();
            wm.waitForFinished(-1);
            // The next window manager announces itself afresh.
            runTool(QStringLiteral("xprop"),
                    {QStringLiteral("-root"), QStringLiteral("-remove"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        }
    }

    void startWindowManager() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), out.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), out.path() + QStringLiteral("/wm-config"));
        wm.setProcessEnvironment(env);
        wm.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        wm.start(QStringLiteral("openbox"), {QStringLiteral("--config-file"),
                                             QStringLiteral(TOLIVA_SOURCE_DIR "/tests/x11/capture-openbox-rc.xml")});
        ASSERT_TRUE(wm.waitForStarted(-1));
        ASSERT_TRUE(pollUntil([&] {
            QString answer;
            runTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")},
                    &answer);
            return answer.contains(QLatin1String("window id")) || wm.state() == QProcess::NotRunning;
        }));
        ASSERT_EQ(wm.state(), QProcess::Running) << "openbox did not start";
    }

    QProcessEnvironment programEnvironment() const {
        QProcessEnvironment env = editorEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        // Nothing on the search path could stand in for the programs.
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        return env;
    }
    void startPirnel() {
        pirnel.setProcessEnvironment(programEnvironment());
        pirnel.setProcessChannelMode(QProcess::ForwardedChannels);
        pirnel.start(programs + QStringLiteral("/Pirnel"), {});
        ASSERT_TRUE(pirnel.waitForStarted(-1));
    }

    // The first visible window whose name matches.
    QString windowNamed(const QString& pattern) {
        QString id;
        pollUntil([&] {
            QString found;
            xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), pattern},
                    &found);
            id = found.section(QLatin1Char('\n'), 0, 0);
            return !id.isEmpty();
        });
        return id;
    }
    bool visible(const QString& id) {
        QString found;
        xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                 QStringLiteral("Pirnel & Fenwo")},
                &found);
        return found.split(QLatin1Char('\n')).contains(id);
    }
    // The visible windows of the capture program.
    QStringList captureWindows(qint64 pid) {
        QString found;
        xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), number(pid)},
                &found);
        return found.isEmpty() ? QStringList() : found.split(QLatin1Char('\n'));
    }
    // The window of the program of that size, once it shows.
    QString windowOfSize(qint64 pid, QSize size) {
        QString id;
        pollUntil([&] {
            for (const QString& w : captureWindows(pid))
                if (test::WindowRect(w).size() == size) id = w;
            return !id.isEmpty();
        });
        return id;
    }
    // A window of the program that is none of those, once it shows.
    QString newWindow(qint64 pid, const QStringList& known) {
        QString id;
        pollUntil([&] {
            for (const QString& w : captureWindows(pid))
                if (!known.contains(w)) id = w;
            return !id.isEmpty();
        });
        return id;
    }
    qint64 pidOf(const QString& window) {
        QString pid;
        xdotool({QStringLiteral("getwindowpid"), window}, &pid);
        return pid.toLongLong();
    }

    // The capture window, shown over the frozen desktop.
    QString captureWindow() { return windowNamed(QStringLiteral("Pirnel & Fenwo")); }

    void move(QPoint at) {
        EXPECT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), number(at.x()), number(at.y())}));
        QThread::msleep(80);
    }
    void click(QPoint at) {
        clickAt(at);
        QThread::msleep(300);
    }
    // Drags the selection with the mouse, from its top-left to its bottom-right corner.
    void drag(const QRect& r) {
        move(r.topLeft());
        EXPECT_TRUE(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
        QThread::msleep(100);
        move(r.topLeft() + QPoint(40, 20));
        move(r.topLeft() + QPoint(r.width(), r.height()) - QPoint(20, 10));
        move(r.topLeft() + QPoint(r.width(), r.height()));
        EXPECT_TRUE(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
        QThread::msleep(300);
    }
    // The part of the desktop the tests select, and where the bar of the
    // given width goes: centred 10 pixels below it.
    QRect selection() const { return QRect(area.topLeft() + QPoint(40, 30), QSize(320, 150)); }
    QPoint barPlace(int width) const {
        const QRect s = selection();
        return QPoint((s.left() + s.left() + s.width()) / 2 - width / 2, s.top() + s.height() + 10);
    }
    // The middle of the icon of slot i of a bar at the given place.
    static QPoint button(QPoint bar, int slot) { return bar + QPoint(60 * slot + 50, 40); }

    // Starts Pirnel, waits for its capture and drags the selection; returns
    // the full bar's window, checked to lie on top.
    QString selectWithPirnel(const QString& shotName) {
        startPirnel();
        capture = captureWindow();
        EXPECT_FALSE(capture.isEmpty()) << "the capture window did not appear";
        if (capture.isEmpty()) return {};
        QThread::msleep(500);
        drag(selection());
        return barOnTop(pirnel.processId(), 520, shotName);
    }
    // The bar of that width: placed below the selection, above the capture
    // window in the X server's stacking, and on the screen.
    QString barOnTop(qint64 pid, int width, const QString& shotName) {
        const QString bar = windowOfSize(pid, QSize(width, 80));
        EXPECT_FALSE(bar.isEmpty()) << "no command bar of width " << width;
        if (bar.isEmpty()) return {};
        EXPECT_EQ(test::WindowRect(bar).topLeft(), barPlace(width));
        const int barAt = stackPosition(bar), captureAt = stackPosition(capture);
        EXPECT_GE(barAt, 0);
        EXPECT_GE(captureAt, 0);
        EXPECT_LT(barAt, captureAt) << "the bar lies beneath the capture window";
        // Showing the bar left the keyboard focus where it was.
        QString focus;
        xdotool({QStringLiteral("getwindowfocus")}, &focus);
        EXPECT_NE(windowNumber(focus), windowNumber(bar)) << "the bar took the focus";
        QThread::msleep(300);
        const QImage shot = test::screenshot(shotName);
        // The dark capsule shows where the grey frozen desktop would be.
        const QColor body = shot.pixelColor(barPlace(width) + QPoint(40, 15));
        EXPECT_LT(body.red() + body.green() + body.blue(), 3 * 70) << body.name().toStdString();
        return bar;
    }
    // Opens the editor's main menu with the tool bar's first button. A
    // window manager that focuses the window on the press may let the menu
    // close again at once (only its tip stays): the button is pressed again.
    bool openMainMenu() {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const QString shown = clickMenuButton();
            QThread::msleep(500);
            if (!shown.isEmpty() && windowsOf(editor.processId()).contains(shown) &&
                test::WindowRect(shown).height() > 100)
                return true;
            keys({QStringLiteral("Escape")});
        }
        return false;
    }
    int captureState() { return registryDword(kCaptureRegKey, kCaptureStateValue); }
    // What the capture put on the clipboard, as another program reads it.
    QImage clipboardPicture() {
        QByteArray png;
        pollUntil([&] { return test::clipboardBytes(QStringLiteral("image/png"), &png) && !png.isEmpty(); });
        return QImage::fromData(png, "PNG");
    }
    // The desktop's part under the selection as it was before the capture.
    void expectSelectedDesktop(const QImage& picture) {
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), selection().size());
        EXPECT_EQ(picture.convertToFormat(QImage::Format_RGB32),
                  before.copy(selection()).convertToFormat(QImage::Format_RGB32));
    }
    void rememberDesktop() { before = test::screenshot(); }

    TargetWindow target;
    QRect area;
    QImage before;
    QTemporaryDir runtime;
    QTemporaryDir recognizer;
    QTemporaryDir out;
    QProcess wm;
    QProcess pirnel;
    QString capture;
    qint64 startedPirnel = 0;
};

}  // namespace toliva::test
