// The capture window over a described desktop: the start of a capture, the
// composed picture, snapping and its timers, the mouse, the keys, the pen,
// the cursor and the output image. Pictures of the window for a person to
// look at go to the screenshots folder.
#include "capture/CaptureWindow.h"

#include "platform/CaptureHandoff.h"
#include "platform/RegKey.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QScreen>

#include <cstdlib>

namespace toliva {
namespace {

// A desktop of 400 by 300 at (-50, 20): four coloured quarters and a white
// stripe, with two windows.
QImage DesktopImage() {
    // The quarters meet at x 200 and y 150, so each quarter is one flat colour that the tests can
    // read back.
    QImage img(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            img.setPixel(x, y,
                         x < 200 ? (y < 150 ? qRgb(200, 40, 40) : qRgb(40, 160, 40))
                                 : (y < 150 ? qRgb(40, 40, 200) : qRgb(230, 230, 230)));
    return img;
}

// What a signal carried, one entry per emission.
struct Recorder {
    // A lambda connected to a signal pushes one value per emission, and count gives how many there
    // were.
    std::vector<int> values;
    int count() const { return static_cast<int>(values.size()); }
};

// The caller code is written where the window reads it when a capture starts. The next test checks
// that callerCode follows it.
void WriteCaller(int caller) {
    RegKey key;
    ASSERT_TRUE(OpenRegKey(kCaptureRegKey, key));
    WriteRegDword(key, kCaptureCallerValue, caller);
}

// Gives def when the value cannot be read, so an unwritten setting is told apart from a written 0.
int ReadDword(const char* name, int def) {
    RegKey key;
    OpenRegKey(kCaptureRegKey, key);
    int v = def;
    ReadRegDword(key, QString::fromLatin1(name), v, def);
    return v;
}

class CaptureWindowTest : public ::testing::Test {
protected:
    // Windows are in screen coordinates: window 8, at (-20,60) to (60,110), is (30,40) to (110,90)
    // on the image after subtracting the origin (-50,20).
    CaptureWindowTest() : desktop(QRect(-50, 20, 400, 300), DesktopImage()), window(desktop) {
        desktop.windows = {{7, {-30, 40, 70, 120}, true, false, {{8, {-20, 60, 60, 110}, true, false, {}}}},
                           {9, {150, 170, 330, 300}, true, false, {}}};
        // The delay of the first capture is recorded instead of slept.
        window.setSleeper([this](int ms) { slept.push_back(ms); });
        // Caller 0 lets the pen draw in every test that does not set another caller.
        WriteCaller(0);
    }
    // The capture ends with the fixture, so none carries over to the next test.
    ~CaptureWindowTest() override { window.endCapture(); }

    // sendEvent delivers the event at once, so the window's state has changed when these helpers
    // return.
    void mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(p), QPointF(p), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&window, &e);
    }
    void move(QPoint p, Qt::MouseButtons buttons = Qt::NoButton) {
        mouse(QEvent::MouseMove, p, Qt::NoButton, buttons);
    }
    void press(QPoint p, Qt::MouseButton b = Qt::LeftButton) { mouse(QEvent::MouseButtonPress, p, b, b); }
    void release(QPoint p, Qt::MouseButton b = Qt::LeftButton) {
        mouse(QEvent::MouseButtonRelease, p, b, Qt::NoButton);
    }
    void drag(QPoint from, QPoint to) {
        press(from);
        move(to, Qt::LeftButton);
        release(to);
    }
    // Goes straight to the window's key handler. Its result says whether the key was taken.
    bool key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { return window.handleKeyDown(k, m); }
    QRgb shown(int x, int y) const { return window.composition().pixel(x, y); }

    FakeDesktop desktop;
    CaptureWindow window;
    std::vector<int> slept;
};

// Only the first beginCapture of a window sleeps. Every begin grabs the desktop and builds the
// window tree anew, as the counts of 2 show.
TEST_F(CaptureWindowTest, ACaptureCoversTheVirtualScreenAndOnlyTheFirstWaits) {
    ASSERT_TRUE(window.beginCapture());
    EXPECT_EQ(slept, std::vector<int>{kFirstCaptureDelayMs});
    EXPECT_TRUE(window.captureRunning());
    EXPECT_TRUE(window.desktopGrabbed());
    EXPECT_EQ(window.geometry(), QRect(-50, 20, 400, 300));
    EXPECT_EQ(window.virtualOrigin(), QPoint(-50, 20));
    EXPECT_EQ(window.selection(), (CaptureRect{0, 0, 400, 300}));
    EXPECT_FALSE(window.beginCapture());  // one runs already
    EXPECT_EQ(desktop.grabCount, 1);

    window.endCapture();
    window.endCapture();  // a second end changes nothing
    EXPECT_FALSE(window.captureRunning());
    EXPECT_TRUE(window.isHidden());
    ASSERT_TRUE(window.beginCapture());
    EXPECT_EQ(slept.size(), 1u);
    EXPECT_EQ(desktop.grabCount, 2);
    EXPECT_EQ(desktop.treeCount, 2);
}

// The drag from (20,30) to (120,130) lies in the red quarter. Outside the selection, (300,60)
// shows the grey of the blue quarter.
TEST_F(CaptureWindowTest, TheSelectionShowsInColourOverTheGreyImage) {
    window.beginCapture();
    drag({20, 30}, {120, 130});
    ASSERT_EQ(window.selection(), (CaptureRect{20, 30, 120, 130}));
    EXPECT_EQ(shown(60, 60), qRgb(200, 40, 40));  // inside: the frozen colour
    const int g = GreyLevel(40, 40, 200);
    EXPECT_EQ(shown(300, 60), qRgb(g, g, g));  // outside: grey
    // The marching frame starts with the dash colour at its top-left corner.
    EXPECT_EQ(shown(20, 30), kDashColour);
    // Five pixels down the left side the dashes change to the complement colour.
    EXPECT_EQ(shown(20, 35), kDashComplement);
    // The size label's background below the frame's top-left corner.
    EXPECT_EQ(shown(26, 36), kLabelBackground);
    // The marching frame moves on each tick of timer 2.
    window.tickTimer(2);
    EXPECT_EQ(shown(20, 31), kDashColour);
    EXPECT_EQ(shown(20, 30), kDashComplement);  // the last pixel of the walk (396 in all)
}

TEST_F(CaptureWindowTest, HoverSnapsToTheWindowUnderTheCursorAndAClickTakesIt) {
    window.beginCapture();
    Recorder bar;
    QObject::connect(&window, &CaptureWindow::commandBarRequested, [&bar](bool show) { bar.values.push_back(show); });
    // Timer 1 runs the snap animation. When it stops, timer 2, the marching frame, starts. Five
    // ticks take the selection to window 8.
    move({50, 60});  // inside window 8 (screen (0,80))
    EXPECT_TRUE(window.timerActive(1));
    EXPECT_FALSE(window.timerActive(2));
    for (int i = 0; i < 5; ++i) window.tickTimer(1);
    EXPECT_FALSE(window.timerActive(1));
    EXPECT_TRUE(window.timerActive(2));
    EXPECT_EQ(window.selection(), (CaptureRect{30, 40, 110, 90}));
    press({50, 60});
    release({50, 60});
    EXPECT_TRUE(window.selectionDone());
    EXPECT_EQ(window.selection(), (CaptureRect{30, 40, 110, 90}));
    ASSERT_EQ(bar.count(), 2);
    // commandBarRequested fires twice during the click, first with false and then with true.
    EXPECT_EQ(bar.values, (std::vector<int>{0, 1}));
    // With a selection done hovering snaps no more.
    move({250, 200});
    EXPECT_FALSE(window.timerActive(1));
}

TEST_F(CaptureWindowTest, TheOutputIsTheSelectionWithItsStrokes) {
    window.beginCapture();
    drag({150, 100}, {250, 200});
    QImage out = window.outputImage();
    ASSERT_EQ(out.size(), QSize(100, 100));
    // The output is the frozen image's own pixels within the selection, so no grey or frame is
    // drawn into it.
    EXPECT_EQ(out, window.frozenImage().copy(150, 100, 100, 100));
    EXPECT_TRUE(window.hasImage());

    // A freehand stroke across it (the pen armed by Space).
    EXPECT_TRUE(key(Qt::Key_Space));
    EXPECT_EQ(window.penState(), PenArmed);
    press({160, 160});
    move({200, 160}, Qt::LeftButton);
    move({240, 160}, Qt::LeftButton);
    release({240, 160});
    ASSERT_EQ(window.annotation().strokes().size(), 1u);
    out = window.outputImage();
    // Output (50,60) is image (200,160) less the selection's corner (150,100), which lies on the
    // stroke.
    EXPECT_EQ(out.pixel(50, 60), PenColour(window.annotation().colourIndex()));
    EXPECT_EQ(shown(200, 160), PenColour(window.annotation().colourIndex()));
}

TEST_F(CaptureWindowTest, ASelectionWithNothingOnTheImageGivesNoImage) {
    window.beginCapture();
    // A flat drag: no height.
    drag({20, 50}, {200, 50});
    EXPECT_EQ(window.selection().height(), 0);
    EXPECT_FALSE(window.hasImage());
    EXPECT_TRUE(window.outputImage().isNull());

    // A selection moved off the image by the arrow keys: only what is left.
    window.endCapture();
    window.beginCapture();
    // The selection from (300,200) to (380,280) moves by 5 per key. 4 keys give 320 to 400, all on
    // the image. 12 more give 380 to 460, leaving 20. 10 more give 430 to 510, leaving nothing.
    drag({300, 200}, {380, 280});
    for (int i = 0; i < 4; ++i) key(Qt::Key_Right);
    EXPECT_EQ(window.outputImage().size(), QSize(80, 80));  // 320..400
    for (int i = 0; i < 12; ++i) key(Qt::Key_Right);
    EXPECT_EQ(window.outputImage().size(), QSize(20, 80));
    for (int i = 0; i < 10; ++i) key(Qt::Key_Right);
    EXPECT_FALSE(window.hasImage());
    EXPECT_TRUE(window.outputImage().isNull());
}

TEST_F(CaptureWindowTest, EnterDeliversAndEscapeCancelsOrDisarms) {
    window.beginCapture();
    Recorder deliver, cancel, pen;
    QObject::connect(&window, &CaptureWindow::deliverRequested, [&deliver](int c) { deliver.values.push_back(c); });
    QObject::connect(&window, &CaptureWindow::cancelRequested, [&cancel] { cancel.values.push_back(1); });
    QObject::connect(&window, &CaptureWindow::penChanged, [&pen] { pen.values.push_back(1); });
    // Enter before any selection: the candidate, the whole image.
    EXPECT_TRUE(key(Qt::Key_Return));
    ASSERT_EQ(deliver.count(), 1);
    EXPECT_EQ(deliver.values[0], SNAPCMD_COPY);
    EXPECT_EQ(window.outputImage().size(), QSize(400, 300));

    key(Qt::Key_Space);
    EXPECT_EQ(pen.count(), 1);
    // Escape first switches the armed pen off. Only an Escape with the pen off asks to cancel.
    EXPECT_TRUE(key(Qt::Key_Escape));  // disarms
    EXPECT_EQ(window.penState(), PenOff);
    EXPECT_EQ(cancel.count(), 0);
    EXPECT_TRUE(key(Qt::Key_Escape));  // ends the capture
    EXPECT_EQ(cancel.count(), 1);

    // Closing the window while a capture runs is the same end.
    window.close();
    EXPECT_EQ(cancel.count(), 2);
    EXPECT_TRUE(window.isVisible());
}

// The handler closes the window and ends the capture from inside the signal. Escape must still
// emit cancelRequested only once and leave the capture ended and hidden.
TEST_F(CaptureWindowTest, AnAnswerThatClosesTheWindowEndsTheCaptureOnce) {
    window.beginCapture();
    int cancels = 0;
    QObject::connect(&window, &CaptureWindow::cancelRequested, [&] {
        ++cancels;
        window.close();  // the program's end of a capture may close first
        window.endCapture();
    });
    key(Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(window.captureRunning());
    EXPECT_TRUE(window.isHidden());
}

TEST_F(CaptureWindowTest, ArrowAndEscapeWhileDrawingAnArrow) {
    window.beginCapture();
    drag({10, 10}, {300, 250});
    key(Qt::Key_Space);
    // With the pen armed, the right press adds the arrow at once. A move with no buttons reported
    // still sets its end.
    press({50, 50}, Qt::RightButton);
    move({150, 90});
    ASSERT_EQ(window.annotation().strokes().size(), 1u);
    EXPECT_EQ(window.annotation().strokes()[0].points[1], QPoint(150, 90));
    // With the right button down, Escape removes that arrow and leaves the pen armed. The release
    // after it adds nothing.
    EXPECT_TRUE(key(Qt::Key_Escape));  // right button down: the arrow goes
    EXPECT_TRUE(window.annotation().strokes().empty());
    EXPECT_EQ(window.penState(), PenArmed);
    release({150, 90}, Qt::RightButton);

    press({50, 50}, Qt::RightButton);
    move({150, 90});
    release({160, 100}, Qt::RightButton);
    ASSERT_EQ(window.annotation().strokes().size(), 1u);
    EXPECT_EQ(window.annotation().strokes()[0].points[1], QPoint(160, 100));
    EXPECT_EQ(window.penState(), PenArmed);
    // Ctrl+Z, Ctrl+Y and Delete.
    EXPECT_TRUE(key(Qt::Key_Z, Qt::ControlModifier));
    EXPECT_TRUE(window.annotation().strokes().empty());
    EXPECT_TRUE(key(Qt::Key_Y, Qt::ControlModifier));
    EXPECT_EQ(window.annotation().strokes().size(), 1u);
    // Delete removes all the strokes but keeps them for redo.
    EXPECT_TRUE(key(Qt::Key_Delete));
    EXPECT_TRUE(window.annotation().strokes().empty());
    EXPECT_TRUE(window.annotation().canRedo());
}

TEST_F(CaptureWindowTest, PenKeysChooseAndRemember) {
    window.beginCapture();
    Recorder pen;
    QObject::connect(&window, &CaptureWindow::penChanged, [&pen] { pen.values.push_back(1); });
    struct {
        int key;
        int colour, width;
    } cases[] = {{Qt::Key_R, 0, 2}, {Qt::Key_5, 0, 4}, {Qt::Key_P, 4, 4}, {Qt::Key_1, 4, 0},
                 {Qt::Key_G, 1, 0}, {Qt::Key_B, 2, 0}, {Qt::Key_Y, 3, 0}, {Qt::Key_3, 3, 2}};
    window.setPenIndexes(0, 2);
    for (const auto& c : cases) {
        // The pen is switched off before each key so that the key can be seen to arm it.
        window.switchPenOff();
        EXPECT_TRUE(key(c.key)) << c.key;
        EXPECT_EQ(window.penState(), PenArmed) << c.key;  // a colour or width key arms the pen
        EXPECT_EQ(window.annotation().colourIndex(), c.colour) << c.key;
        EXPECT_EQ(window.annotation().widthIndex(), c.width) << c.key;
        EXPECT_EQ(ReadDword("HL_Color", -1), c.colour) << c.key;
        EXPECT_EQ(ReadDword("HL_Size", -1), c.width) << c.key;
    }
    EXPECT_GE(pen.count(), 8);
    // With a modifier the letters are not the pen's.
    EXPECT_FALSE(key(Qt::Key_R, Qt::ShiftModifier));
    // A new window starts with the remembered indexes.
    CaptureWindow second(desktop);
    EXPECT_EQ(second.annotation().colourIndex(), 3);
    EXPECT_EQ(second.annotation().widthIndex(), 2);
}

TEST_F(CaptureWindowTest, AnotherProgramsCaptureHasNoPen) {
    // With CaptureByMain as caller the pen keys are refused. Even a pen armed by togglePen draws
    // no arrow, and the colour is not stored, yet Enter still delivers.
    WriteCaller(CaptureByMain);
    window.beginCapture();
    EXPECT_EQ(window.callerCode(), CaptureByMain);
    EXPECT_FALSE(key(Qt::Key_Space));
    EXPECT_EQ(window.penState(), PenOff);
    drag({10, 10}, {200, 200});
    window.togglePen();  // even armed by the bar, the right button draws nothing
    press({50, 50}, Qt::RightButton);
    move({150, 150});
    release({150, 150}, Qt::RightButton);
    EXPECT_TRUE(window.annotation().strokes().empty());
    const int before = ReadDword("HL_Color", -1);
    window.saveHighlightSettings(kMenuPenColour + 4);
    EXPECT_EQ(ReadDword("HL_Color", -1), before);
    Recorder deliver;
    QObject::connect(&window, &CaptureWindow::deliverRequested, [&deliver](int c) { deliver.values.push_back(c); });
    key(Qt::Key_Enter);
    EXPECT_EQ(deliver.count(), 1);
}

TEST_F(CaptureWindowTest, CursorsByState) {
    window.beginCapture();
    // Before any selection the cursor is a cross.
    EXPECT_EQ(window.cursorShapeAt({10, 10}), Qt::CrossCursor);
    drag({100, 100}, {200, 200});
    struct {
        QPoint p;
        Qt::CursorShape shape;
    } cases[] = {
        {{150, 150}, Qt::SizeAllCursor},   {{101, 101}, Qt::SizeFDiagCursor}, {{199, 199}, Qt::SizeFDiagCursor},
        {{199, 101}, Qt::SizeBDiagCursor}, {{101, 199}, Qt::SizeBDiagCursor}, {{150, 101}, Qt::SizeVerCursor},
        {{150, 199}, Qt::SizeVerCursor},   {{101, 150}, Qt::SizeHorCursor},   {{199, 150}, Qt::SizeHorCursor},
        {{20, 150}, Qt::SizeHorCursor},  // outside: the nearest edge
    };
    for (const auto& c : cases) EXPECT_EQ(window.cursorShapeAt(c.p), c.shape) << c.p.x() << "," << c.p.y();
    // While the left edge is held its cursor shows everywhere. An armed pen shows its bitmap
    // cursor, and an open menu gives the plain arrow.
    press({101, 150});  // holding the left edge: its cursor anywhere
    EXPECT_EQ(window.cursorShapeAt({150, 150}), Qt::SizeHorCursor);
    release({101, 150});
    window.togglePen();
    EXPECT_EQ(window.cursorShapeAt({150, 150}), Qt::BitmapCursor);  // the pen
    window.setMenuOpen(true);
    EXPECT_EQ(window.cursorShapeAt({150, 150}), Qt::ArrowCursor);
    window.setMenuOpen(false);
}

// Pictures for a person to look at: a selection with strokes and an arrow,
// and a corner being dragged with the magnifier. The window shows no
// language texts (the size label is digits), so one set serves both.
TEST_F(CaptureWindowTest, Screenshots) {
    // A desktop painted for the pictures: a window with a title bar and text, and a dark terminal.
    QImage img(900, 600, QImage::Format_RGB32);
    img.fill(qRgb(58, 110, 165));
    {
        QPainter p(&img);
        p.fillRect(60, 50, 420, 300, qRgb(240, 240, 240));
        p.fillRect(60, 50, 420, 28, qRgb(50, 50, 60));
        p.setPen(Qt::black);
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
        p.drawText(QRect(80, 100, 380, 220), Qt::AlignLeft | Qt::TextWordWrap,
                   QStringLiteral("E = mc^2\n\\int_0^1 x^2 dx = 1/3\na^2 + b^2 = c^2"));
        p.fillRect(520, 220, 330, 330, qRgb(20, 20, 20));
        p.setPen(qRgb(0, 230, 0));
        p.drawText(QRect(530, 240, 300, 300), Qt::AlignLeft, QStringLiteral("$ ls\nCaptureModel.cpp\nAnnotation.cpp"));
    }
    FakeDesktop shots(QRect(0, 0, 900, 600), img);
    shots.windows = {{1, {60, 50, 480, 350}, true, false, {{2, {60, 78, 480, 350}, true, false, {}}}},
                     {3, {520, 220, 850, 550}, true, false, {}}};
    CaptureWindow w(shots);
    w.setSleeper([](int) {});
    ASSERT_TRUE(w.beginCapture());
    auto send = [&w](QEvent::Type t, QPoint p, Qt::MouseButton b, Qt::MouseButtons bs) {
        QMouseEvent e(t, QPointF(p), QPointF(p), b, bs, Qt::NoModifier);
        QApplication::sendEvent(&w, &e);
    };
    // Selects (40,30) to (500,380), around the whole window.
    send(QEvent::MouseButtonPress, {40, 30}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, {500, 380}, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {500, 380}, Qt::LeftButton, Qt::NoButton);
    // R and 3 arm the pen in colour 0 and width index 2.
    w.handleKeyDown(Qt::Key_R, Qt::NoModifier);
    w.handleKeyDown(Qt::Key_3, Qt::NoModifier);
    send(QEvent::MouseButtonPress, {90, 300}, Qt::LeftButton, Qt::LeftButton);
    // A wavy freehand line: y moves 4 up or down every 12 pixels of x.
    for (int x = 90; x <= 330; x += 6)
        send(QEvent::MouseMove, {x, 300 + (x % 24 < 12 ? 4 : -4)}, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {330, 300}, Qt::LeftButton, Qt::NoButton);
    // B switches to blue before the right-button arrow from (430,200) to (300,140).
    w.handleKeyDown(Qt::Key_B, Qt::NoModifier);
    send(QEvent::MouseButtonPress, {430, 200}, Qt::RightButton, Qt::RightButton);
    send(QEvent::MouseMove, {300, 140}, Qt::NoButton, Qt::NoButton);
    send(QEvent::MouseButtonRelease, {300, 140}, Qt::RightButton, Qt::NoButton);
    const QString folder = test::screenshotFolder();
    EXPECT_TRUE(w.composition().save(folder + "capture_selection_annotated.png"));
    EXPECT_TRUE(w.outputImage().save(folder + "capture_output.png"));
    w.switchPenOff();
    // (499,379) is the last pixel of the selection's bottom-right corner, so the press grabs it
    // and the magnifier is in the picture.
    send(QEvent::MouseButtonPress, {499, 379}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, {560, 420}, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(w.composition().save(folder + "capture_corner_magnifier.png"));
    send(QEvent::MouseButtonRelease, {560, 420}, Qt::LeftButton, Qt::NoButton);
    w.endCapture();
    // Hovering before any selection: snapped to the terminal.
    w.beginCapture();
    // Screen (600,300) lies in window 3, so five ticks snap the selection to its rectangle.
    send(QEvent::MouseMove, {600, 300}, Qt::NoButton, Qt::NoButton);
    for (int i = 0; i < 5; ++i) w.tickTimer(1);
    EXPECT_EQ(w.selection(), (CaptureRect{520, 220, 850, 550}));
    EXPECT_TRUE(w.composition().save(folder + "capture_snapped.png"));
    w.endCapture();
}

}  // namespace
}  // namespace toliva

namespace toliva {
namespace {

// The child half of the test below, run with Qt's pixel ratio 2: the
// window's geometry and the mouse are in logical pixels, the selection and
// the picture in the desktop's own.
TEST(CaptureWindowScaled, DISABLED_Child) {
    // The child runs only under the environment the parent sets. The DISABLED_ prefix keeps it out
    // of ordinary runs.
    if (!std::getenv("TOLIVA_CAPTURE_CHILD"))
        GTEST_SKIP() << "run by CaptureWindowScaled.MouseAndGeometryFollowThePixelRatio";
    ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
    FakeDesktop desktop(QRect(-50, 20, 400, 300), DesktopImage());
    CaptureWindow w(desktop);
    w.setSleeper([](int) {});
    ASSERT_TRUE(w.beginCapture());
    // Under ratio 2 the logical geometry is half the desktop's: (-50,20,400,300) becomes
    // (-25,10,200,150).
    EXPECT_EQ(w.geometry(), QRect(-25, 10, 200, 150));
    auto send = [&w](QEvent::Type t, QPointF p, Qt::MouseButton b, Qt::MouseButtons bs) {
        QMouseEvent e(t, p, p, b, bs, Qt::NoModifier);
        QApplication::sendEvent(&w, &e);
    };
    // Logical (10,15) and (60,65) become desktop pixels (20,30) and (120,130), as the selection
    // checks.
    send(QEvent::MouseButtonPress, {10, 15}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, {60, 65}, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {60, 65}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(w.selection(), (CaptureRect{20, 30, 120, 130}));
    // The grab is in device pixels, 400 by 300, so (60,60) is inside the red selection.
    const QImage shown = w.grab().toImage();
    EXPECT_EQ(shown.size(), QSize(400, 300));
    EXPECT_EQ(shown.pixel(60, 60), qRgb(200, 40, 40));
    w.endCapture();
}

// Runs this test program again with the offscreen platform and a scale factor of 2, restricted to
// the child test. Success needs exit code 0 and gtest's line for one passed test, so a skipped
// child fails here.
TEST(CaptureWindowScaled, MouseAndGeometryFollowThePixelRatio) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    env.insert(QStringLiteral("TOLIVA_CAPTURE_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=CaptureWindowScaled.DISABLED_Child")});
    // -1 waits with no time limit.
    ASSERT_TRUE(child.waitForFinished(-1));
    const QByteArray out = child.readAllStandardOutput();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString() << child.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}

}  // namespace
}  // namespace toliva
