// Drives the capture model and the highlighter pen with byte scripts: a
// described desktop of windows, then mouse presses, moves and releases, the
// arrow keys, the timers and the pen's commands, in any order. Nothing may
// crash, and what the capture would output must lie on the image.
#include "capture/Annotation.h"
#include "capture/CaptureModel.h"
#include "capture/WindowTree.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Takes bytes from the front and gives 0 once they run out, so a short script still ends cleanly.
struct Reader {
    const uint8_t* data;
    size_t size;
    bool more() const { return size > 0; }
    uint8_t byte() {
        if (!size) return 0;
        --size;
        return *data++;
    }
    // The result lies in -100 to extent + 99, which puts points past every edge; for an extent of
    // 160 the range is -100 to 259.
    int coord(int extent) { return static_cast<int>((byte() << 8 | byte()) % (extent + 200)) - 100; }
};

void AddWindows(toliva::FakeWindow& parent, Reader& r, int w, int h, int depth, int& budget) {
    // Windows nest to depth 3 at most, up to three per level, and the shared budget caps the total
    // at 40.
    const int n = depth > 3 ? 0 : r.byte() % 4;
    for (int i = 0; i < n && budget > 0; ++i, --budget) {
        toliva::FakeWindow win;
        win.id = static_cast<uint64_t>(budget);
        const int x = r.coord(w), y = r.coord(h);
        // The right edge is x plus 0 to extent + 199 and the bottom is y plus 0 to extent + 199,
        // so neither falls before the left or top edge.
        win.rect = {x, y, x + r.coord(w) + 100, y + r.coord(h) + 100};
        // Only byte values that are multiples of 8 give a hidden window.
        win.visible = r.byte() % 8 != 0;
        AddWindows(win, r, w, h, depth + 1, budget);
        parent.children.push_back(std::move(win));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The last argument 0 keeps any platform already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace toliva;
    Reader r{data, size};
    // The image is 1 to 160 pixels wide and 1 to 120 high.
    const int w = 1 + r.byte() % 160, h = 1 + r.byte() % 120;
    FakeDesktop desktop(QRect(r.coord(50), r.coord(50), w, h), QImage());
    FakeWindow top;
    int budget = 40;
    AddWindows(top, r, w, h, 0, budget);
    desktop.windows = top.children;
    CaptureModel model;
    // The window tree is taken relative to the virtual screen's top-left corner, in the same space
    // as the image.
    model.begin(QSize(w, h), desktop.windowTree(desktop.virtualScreen().topLeft(), 0));
    AnnotationModel pen;
    pen.reset(r.byte() % 3);
    QImage canvas(w, h, QImage::Format_RGB32);
    // The step cap bounds each run even when the input is long.
    for (int steps = 0; r.more() && steps < 2000; ++steps) {
        const QPoint p(r.coord(w), r.coord(h));
        switch (r.byte() % 16) {
        case 0: model.hover(p); break;
        case 1: model.tickAnimation(); break;
        case 2: model.advanceMarch(); break;
        case 3: model.pressLeft(p); break;
        case 4: model.dragLeft(p); break;
        case 5: model.releaseLeft(); break;
        // Key_Left plus 0 to 3 gives the Left, Up, Right and Down keys.
        case 6: model.arrowKey(Qt::Key_Left + r.byte() % 4, r.byte() & 1); break;
        case 7:
            pen.arm();
            pen.beginFreehand();
            pen.collect(p);
            break;
        case 8: pen.collect(p); break;
        case 9: pen.finishFreehand(); break;
        case 10:
            pen.pressRight(p);
            pen.moveArrow(p);
            pen.releaseRight(p + QPoint(r.byte(), r.byte()));
            break;
        case 11: pen.undo(); break;
        case 12: pen.redo(); break;
        case 13: pen.deleteAll(); break;
        case 14: pen.choose(kMenuPenColour + r.byte() % 24); break;
        case 15: pen.escape(r.byte() & 1, r.byte() & 1); break;
        }
        const CaptureRect out = model.outputRect();
        // After every step, a non-empty output must lie within 0..w by 0..h.
        if (!out.isEmpty() && (out.left < 0 || out.top < 0 || out.right > w || out.bottom > h)) __builtin_trap();
        (void)MarchingFramePath(model.selection(), model.marchPhase());
        (void)PlaceMagnifier(model.imageSize(), model.selectionDone(), model.selection(), model.grabbed(), p);
    }
    QPainter painter(&canvas);
    // Strokes are shifted by the selection's top-left corner so they are drawn relative to the
    // selection's origin.
    DrawAnnotations(painter, pen.strokes(), QPoint(-model.selection().left, -model.selection().top));
    return 0;
}
