// The capture's command bars and dialogs as a user meets them on an X server,
// under a window manager (openbox) and without one: Pirnel started by hand,
// a rectangle dragged with the mouse, the full bar found above the capture
// window (the X server's stacking, read with xwininfo, and the screen
// itself), Copy clicked (the PNG read back with xclip), Save clicked (its
// file dialog above the capture window, answered with keys typed without
// focusing it first), Enter after clicks on the bar, and the hot-key
// settings page from the bar's menu above the capture window, closed by
// Esc. Then the editor's Edit > Capture and Recognize: the two-button bar
// above the capture window, its hand-over button clicked, the picture in the
// editor's recognition. Runs under xvfb-run (tests/CMakeLists.txt).
#include "JourneySupport.h"
#include "editing/CommandCodes.h"
#include "editing/MenuModel.h"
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

namespace toliva {
namespace {

using test::runTool;
using test::xdotool;

QString number(qint64 v) { return QString::number(v); }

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
unsigned long windowNumber(const QString& id) {
    bool ok = false;
    const unsigned long n = id.startsWith(QLatin1String("0x")) ? id.mid(2).toULong(&ok, 16) : id.toULong(&ok, 10);
    return ok ? n : 0;
}

// The children of the root window as xwininfo lists them, the top-most first.
std::vector<unsigned long> rootStacking() {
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
unsigned long topLevelOf(unsigned long window) {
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
QPoint absolutePlace(const QString& id) {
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
int stackPosition(const QString& id) {
    const unsigned long top = topLevelOf(windowNumber(id));
    const std::vector<unsigned long> order = rootStacking();
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] == top) return int(i);
    return -1;
}

class CaptureBarJourney : public test::EditorJourney, public ::testing::WithParamInterface<const char*> {
protected:
    bool withWindowManager() const { return QLatin1String(GetParam()) == QLatin1String("openbox"); }
    QString name(const QString& what) const { return what + u'-' + QLatin1String(GetParam()) + ".png"; }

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
            // The capture program speaks English; recognition answers
            // through a local folder, which this test answers.
            RegKey gablen, ocr, language;
            ASSERT_TRUE(OpenRegKey(QStringLiteral("Software\\Gablen\\Language"), gablen));
            ASSERT_TRUE(WriteRegString(gablen, QStringLiteral("LanSel"), QStringLiteral("1")));
            ASSERT_TRUE(OpenRegKey(QStringLiteral("Software\\Toliva\\Language"), language));
            ASSERT_TRUE(WriteRegString(language, QStringLiteral("LanSel"), QStringLiteral("1")));
            ASSERT_TRUE(OpenRegKey(QStringLiteral("Software\\Toliva\\OCR"), ocr));
            ASSERT_TRUE(WriteRegDword(ocr, QStringLiteral("SerOpt"), 2));
            ASSERT_TRUE(WriteRegFloat(ocr, QStringLiteral("WaitSec"), 600.0f));
            ASSERT_TRUE(WriteRegString(ocr, QStringLiteral("LocalPath"), recognizer.path()));
        });
        if (withWindowManager()) startWindowManager();
        if (HasFatalFailure()) return;
        copyProgramFolder(QStringLiteral("capture-bar-") + QLatin1String(GetParam()));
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
                                             QStringLiteral(TOLIVA_SOURCE_DIR "/tests/x11/monkey/openbox-rc.xml")});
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

TEST_P(CaptureBarJourney, TheBarLiesAboveTheCaptureAndCopiesWithTheMouse) {
    rememberDesktop();
    ASSERT_FALSE(selectWithPirnel(name(QStringLiteral("capture-bar"))).isEmpty());
    const QPoint bar = barPlace(520);
    click(button(bar, 4));  // Copy
    ASSERT_TRUE(pollUntil([&] { return captureState() == CaptureStateTaken; }));
    expectSelectedDesktop(clipboardPicture());
    EXPECT_TRUE(pollUntil([&] { return !visible(capture); })) << "the capture did not end";
}

TEST_P(CaptureBarJourney, EnterCopiesAfterClicksOnTheBar) {
    rememberDesktop();
    ASSERT_FALSE(selectWithPirnel(QString()).isEmpty());
    const QPoint bar = barPlace(520);
    click(button(bar, 2));  // the pen on
    click(button(bar, 2));  // and off
    keys({QStringLiteral("Return")});
    ASSERT_TRUE(pollUntil([&] { return captureState() == CaptureStateTaken; }));
    expectSelectedDesktop(clipboardPicture());
}

TEST_P(CaptureBarJourney, SavesFileDialogShowsAboveTheCaptureAndTakesKeys) {
    rememberDesktop();
    ASSERT_FALSE(selectWithPirnel(QString()).isEmpty());
    const QStringList known = captureWindows(pirnel.processId());
    click(button(barPlace(520), 3));  // Save
    const QString dialog = newWindow(pirnel.processId(), known);
    ASSERT_FALSE(dialog.isEmpty()) << "Save showed no dialog";
    QThread::msleep(800);
    // The frozen desktop stays, below the dialog.
    EXPECT_TRUE(visible(capture));
    EXPECT_LT(stackPosition(dialog), stackPosition(capture)) << "the save dialog lies beneath the capture window";
    test::screenshot(name(QStringLiteral("capture-save-dialog")));
    // Keys typed straight away reach the dialog's file name.
    const QString path = out.path() + QStringLiteral("/saved capture.png");
    keys({QStringLiteral("ctrl+a")});
    type(path);
    keys({QStringLiteral("Return")});
    ASSERT_TRUE(pollUntil([&] { return QFileInfo(path).size() > 0; })) << "nothing was saved";
    expectSelectedDesktop(QImage(path));
    EXPECT_TRUE(pollUntil([&] { return !visible(capture); })) << "the capture did not end";
}

TEST_P(CaptureBarJourney, TheMenusSettingsPageShowsAboveTheCaptureAndTakesKeys) {
    ASSERT_FALSE(selectWithPirnel(QString()).isEmpty());
    const QStringList known = captureWindows(pirnel.processId());
    click(button(barPlace(520), 1));  // the menu
    const QString menu = newWindow(pirnel.processId(), known);
    ASSERT_FALSE(menu.isEmpty()) << "the menu did not open";
    // Its first entry: the hot-key settings.
    const QStringList withMenu = captureWindows(pirnel.processId());
    keys({QStringLiteral("Down"), QStringLiteral("Return")});
    const QString page = newWindow(pirnel.processId(), withMenu + known);
    ASSERT_FALSE(page.isEmpty()) << "the settings page did not open";
    QThread::msleep(800);
    EXPECT_TRUE(visible(capture));
    EXPECT_LT(stackPosition(page), stackPosition(capture)) << "the settings page lies beneath the capture window";
    test::screenshot(name(QStringLiteral("capture-settings-page")));
    // Esc closes the page, not the capture; the bar comes back on top.
    keys({QStringLiteral("Escape")});
    EXPECT_TRUE(pollUntil([&] { return !captureWindows(pirnel.processId()).contains(page); }));
    EXPECT_TRUE(visible(capture));
    barOnTop(pirnel.processId(), 520, name(QStringLiteral("capture-bar-after-page")));
    keys({QStringLiteral("Escape")});
    EXPECT_TRUE(pollUntil([&] { return captureState() == CaptureStateNothing; }));
}

// Edit > Capture and Recognize: the editor steps aside, the capture program
// shows the two-button bar above its capture window, and its hand-over
// button brings the picture to the editor's recognition.
TEST_P(CaptureBarJourney, TheEditorsTwoButtonBarLiesAboveTheCaptureAndHandsOver) {
    // The capture program the editor starts ends with its capture.
    setRegistryDword(QStringLiteral("Software\\Pirnel"), QStringLiteral("RunBackground"), 0);
    startEditor(programs + QStringLiteral("/toliva"), {}, programEnvironment());
    ASSERT_FALSE(waitForMainWindow().isEmpty()) << "the editor's window did not appear";
    // The Edit menu opens on its first entry; Up goes round to its end,
    // then back over the entries that follow Capture and Recognize.
    int after = 0;
    const MenuEntries menu = BuildMainMenu(MenuState{});
    const MenuEntries& edit = menu.at(1).children;
    for (auto e = edit.rbegin(); e != edit.rend() && e->code != CMD_CAPTURE_OCR; ++e)
        if (!e->isSeparator()) ++after;
    // Under a window manager the window lies inside its frame: its place
    // on the screen as the X server has it.
    mainWindow.moveTopLeft(absolutePlace(mainWindowId));
    ASSERT_TRUE(openMainMenu()) << "the main menu did not open";
    keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Right")});
    keys(QStringList(after + 1, QStringLiteral("Up")) << QStringLiteral("Return"));

    capture = captureWindow();
    ASSERT_FALSE(capture.isEmpty()) << "the capture window did not appear";
    startedPirnel = pidOf(capture);
    QThread::msleep(500);
    drag(selection());
    ASSERT_FALSE(barOnTop(startedPirnel, 160, name(QStringLiteral("capture-editor-bar"))).isEmpty());
    click(button(barPlace(160), 1));  // to the editor

    const QString request = recognizer.path() + QStringLiteral("/src.png");
    ASSERT_TRUE(pollUntil([&] { return QFileInfo(request).size() > 0 && !QImage(request).isNull(); }))
        << "no picture reached the editor's recognition";
    EXPECT_EQ(QImage(request).size(), selection().size());
    {
        QFile result(recognizer.path() + QStringLiteral("/res.part"));
        ASSERT_TRUE(result.open(QIODevice::WriteOnly));
        result.write("x^2");
        result.close();
        ASSERT_TRUE(QFile::rename(result.fileName(), recognizer.path() + QStringLiteral("/res.tex")));
    }
    EXPECT_EQ(captureState(), CaptureStateTaken);
    // The formula is in the sheet: its LaTeX copy (Ctrl+A, Ctrl+T).
    ASSERT_TRUE(pollUntil([&] { return !visible(capture); }));
    QThread::msleep(1000);
    focusMainWindow();
    test::screenshot(name(QStringLiteral("capture-editor-after")));
    runTool(QStringLiteral("sh"),
            {QStringLiteral("-c"), QStringLiteral("printf marker | xclip -selection clipboard")});
    keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+t")});
    QString latex;
    ASSERT_TRUE(pollUntil([&] {
        QByteArray text;
        test::clipboardBytes(QStringLiteral("UTF8_STRING"), &text);
        latex = QString::fromUtf8(text);
        return !latex.isEmpty() && latex != QLatin1String("marker");
    }));
    QString bare = latex;
    for (const QChar c : {u'{', u'}', u' ', u'$', u'\n'}) bare.remove(c);
    EXPECT_EQ(bare, QStringLiteral("x^2")) << latex.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Desktops, CaptureBarJourney, ::testing::Values("openbox", "nowm"));

}  // namespace
}  // namespace toliva

int main(int argc, char** argv) { return toliva::test::RunJourneys(argc, argv); }
