// The capture window on a 1920 by 1080 desktop: making the grey image at the
// start of a capture, composing the picture while a corner is dragged (the
// magnifier and a few strokes on it; this runs on every mouse move), and one
// tick of the marching frame.
#include "capture/CaptureWindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

using namespace toliva;

namespace {

// A 1920 by 1080 image tiled with 48 by 27 squares of 40 pixels, their hue stepping with x + y
// modulo 360, so the picture is not one flat colour.
QImage Desktop() {
    QImage img(1920, 1080, QImage::Format_RGB32);
    QPainter p(&img);
    for (int y = 0; y < 1080; y += 40)
        for (int x = 0; x < 1920; x += 40) p.fillRect(x, y, 40, 40, QColor::fromHsv((x + y) % 360, 120, 220));
    return img;
}

// sendEvent delivers at once, so the window has handled the event when this returns; the local and
// scene positions are both p.
void Send(QWidget& w, QEvent::Type t, QPoint p, Qt::MouseButton b, Qt::MouseButtons bs) {
    QMouseEvent e(t, QPointF(p), QPointF(p), b, bs, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

void BM_GreyImage(benchmark::State& state) {
    const QImage colour = Desktop();
    for (auto _ : state) benchmark::DoNotOptimize(MakeGreyImage(colour));
}
BENCHMARK(BM_GreyImage)->Unit(benchmark::kMillisecond);

struct Capture {
    Capture() : desktop(QRect(0, 0, 1920, 1080), Desktop()), window(desktop) {
        // A sleeper that returns at once, so no wait asked for by the window stretches the setup
        // or the timings.
        window.setSleeper([](int) {});
        window.beginCapture();
        // Press, move and release span the rectangle from (300, 200) to (1400, 800), whose corner
        // the dragging benchmark grabs.
        Send(window, QEvent::MouseButtonPress, {300, 200}, Qt::LeftButton, Qt::LeftButton);
        Send(window, QEvent::MouseMove, {1400, 800}, Qt::NoButton, Qt::LeftButton);
        Send(window, QEvent::MouseButtonRelease, {1400, 800}, Qt::LeftButton, Qt::NoButton);
        window.handleKeyDown(Qt::Key_Space, Qt::NoModifier);
        // Five strokes, rows 80 pixels apart from y 300, each with 100 moves from x 400 to 1192 in
        // steps of 8, wobbling 0 to 8 pixels by (x / 16) % 9.
        for (int k = 0; k < 5; ++k) {
            Send(window, QEvent::MouseButtonPress, {400, 300 + 80 * k}, Qt::LeftButton, Qt::LeftButton);
            for (int x = 400; x < 1200; x += 8)
                Send(window, QEvent::MouseMove, {x, 300 + 80 * k + (x / 16) % 9}, Qt::NoButton, Qt::LeftButton);
            Send(window, QEvent::MouseButtonRelease, {1200, 300 + 80 * k}, Qt::LeftButton, Qt::NoButton);
        }
        window.switchPenOff();
    }
    ~Capture() { window.endCapture(); }
    FakeDesktop desktop;
    CaptureWindow window;
};

void BM_ComposeWhileDraggingACorner(benchmark::State& state) {
    Capture c;
    // Pressed one pixel inside the corner and held through every iteration, so each move counts as
    // a drag.
    Send(c.window, QEvent::MouseButtonPress, {1399, 799}, Qt::LeftButton, Qt::LeftButton);
    int d = 0;
    for (auto _ : state) {
        // d runs 1 to 49 then back to 0, so each move lands on a new point at most 49 pixels from
        // the press.
        d = (d + 1) % 50;
        Send(c.window, QEvent::MouseMove, {1399 + d, 799 + d}, Qt::NoButton, Qt::LeftButton);
    }
    Send(c.window, QEvent::MouseButtonRelease, {1399, 799}, Qt::LeftButton, Qt::NoButton);
}
BENCHMARK(BM_ComposeWhileDraggingACorner)->Unit(benchmark::kMillisecond);

void BM_MarchingFrameTick(benchmark::State& state) {
    Capture c;
    for (auto _ : state) c.window.tickTimer(2);
}
BENCHMARK(BM_MarchingFrameTick)->Unit(benchmark::kMicrosecond);

}  // namespace
