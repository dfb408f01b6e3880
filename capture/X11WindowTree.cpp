/*
 * Supplies the DesktopSource that captures use, and converts raw X images to RGB32. X11Desktop
 * owns an Xlib display and reads the root window's image and the tree of viewable windows.
 * XErrorTrap counts X errors in one global shared by every trap, so vanished windows are skipped
 * instead of ending the program. ImageFromScreenPixels checks the sizes of the raw data and
 * decodes each pixel with the colour masks. OpenDesktop uses X11 on the xcb platform when the
 * display opens, and otherwise falls back to Qt's screens with a tree that is only the desktop.
 */
#include "capture/X11WindowTree.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>

namespace toliva {

namespace {

// Windows may go away between asking for the tree and asking about one of
// them; Xlib's default handler would end the program on the error. While
// the tree is read, errors are counted instead.
int g_xErrors = 0;
// Returning 0 lets Xlib carry on after the error.
int CountXError(Display*, XErrorEvent*) {
    ++g_xErrors;
    return 0;
}

class XErrorTrap {
public:
    explicit XErrorTrap(Display* d) : m_display(d) {
        // The sync first lets errors from earlier requests reach the previous handler before the
        // count is reset.
        XSync(m_display, False);
        g_xErrors = 0;
        m_previous = XSetErrorHandler(CountXError);
    }
    ~XErrorTrap() {
        // The sync lets errors from the trapped requests reach the counter before the previous
        // handler comes back.
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    bool failed() {
        // Errors arrive only after a round trip, so the count is exact only after the sync.
        XSync(m_display, False);
        return g_xErrors != 0;
    }

private:
    Display* m_display;
    int (*m_previous)(Display*, XErrorEvent*) = nullptr;
};

// Deep trees are cut here; a desktop has far fewer levels and windows.
constexpr int kMaxDepth = 24;
constexpr int kMaxNodes = 20000;

int MaskShift(unsigned long mask) {
    int shift = 0;
    if (!mask) return 0;
    // Counts trailing zero bits: 0xFF00 gives 8. A zero mask returns early, which keeps the loop
    // from running forever.
    while (!(mask & 1UL)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

int MaskValue(unsigned long pixel, unsigned long mask) {
    if (!mask) return 0;
    const int shift = MaskShift(mask);
    const unsigned long top = mask >> shift;
    // Scales a channel to 0 to 255. For a red mask of 0xF800 the shift is 11 and top is 31, so the
    // channel bits 31 give 255 and 16 give 131.
    return static_cast<int>(std::min<unsigned long>(((pixel & mask) >> shift) * 255UL / top, 255UL));
}

class X11Desktop : public DesktopSource {
public:
    explicit X11Desktop(Display* d) : m_display(d), m_root(DefaultRootWindow(d)) {}
    // The source owns the display and closes it when destroyed.
    ~X11Desktop() override { XCloseDisplay(m_display); }

    QRect virtualScreen() override {
        XWindowAttributes a;
        if (!XGetWindowAttributes(m_display, m_root, &a)) return {};
        return QRect(0, 0, a.width, a.height);
    }

    QImage grab(const QRect& area) override {
        const QRect screen = virtualScreen();
        const QRect part = area.intersected(screen);
        // The result always has the area's size. Parts outside the screen stay black, and only the
        // part inside is read. For example, the area (-10, 0, 100, 50) reads (0, 0, 90, 50) and
        // draws it at (10, 0).
        QImage out(area.size(), QImage::Format_RGB32);
        if (out.isNull()) return {};
        out.fill(Qt::black);
        // An area wholly off the screen gives an all-black image, not a null one.
        if (part.isEmpty()) return out;
        XImage* img = nullptr;
        {
            XErrorTrap trap(m_display);
            img = XGetImage(m_display, m_root, part.x(), part.y(), static_cast<unsigned>(part.width()),
                            static_cast<unsigned>(part.height()), AllPlanes, ZPixmap);
            // Any error during the request discards the image, so the grab returns null.
            if (trap.failed() && img) {
                XDestroyImage(img);
                img = nullptr;
            }
        }
        if (!img) return {};
        ScreenPixels pixels;
        pixels.width = img->width;
        pixels.height = img->height;
        pixels.bytesPerLine = img->bytes_per_line;
        pixels.bitsPerPixel = img->bits_per_pixel;
        pixels.msbFirst = img->byte_order == MSBFirst;
        pixels.redMask = img->red_mask;
        pixels.greenMask = img->green_mask;
        pixels.blueMask = img->blue_mask;
        pixels.data = reinterpret_cast<const unsigned char*>(img->data);
        // Covers every line; a negative height counts as 0.
        pixels.size = static_cast<size_t>(img->bytes_per_line) * static_cast<size_t>(std::max(img->height, 0));
        const QImage read = ImageFromScreenPixels(pixels);
        XDestroyImage(img);
        if (read.isNull()) return {};
        QPainter p(&out);
        p.drawImage(part.topLeft() - area.topLeft(), read);
        p.end();
        return out;
    }

    std::unique_ptr<WindowRectNode> windowTree(QPoint origin, uint64_t exclude) override {
        auto root = std::make_unique<WindowRectNode>();
        root->window = m_root;
        root->rect = CaptureRect::fromQRect(virtualScreen()).translated(-origin.x(), -origin.y());
        // The trap lives for the whole walk: a window that vanishes makes its calls fail, and it
        // is skipped.
        XErrorTrap trap(m_display);
        // The count starts at 1 for the root.
        int nodes = 1;
        addChildren(*root, m_root, origin, static_cast<Window>(exclude), 0, nodes);
        return root;
    }

private:
    void addChildren(WindowRectNode& parent, Window w, QPoint origin, Window exclude, int depth, int& nodes) {
        if (depth >= kMaxDepth) return;
        Window rootReturn = 0, parentReturn = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, w, &rootReturn, &parentReturn, &children, &count)) return;
        // XQueryTree lists the children bottom-most first.
        for (unsigned int i = count; i-- > 0 && nodes < kMaxNodes;) {
            const Window child = children[i];
            // Skipping the excluded window also skips everything below it.
            if (child == exclude) continue;
            XWindowAttributes a;
            if (!XGetWindowAttributes(m_display, child, &a)) continue;
            // A window that is not viewable (for example unmapped, or under an unmapped parent),
            // input-only or empty is dropped together with its subtree.
            if (a.map_state != IsViewable || a.c_class == InputOnly || a.width <= 0 || a.height <= 0) continue;
            int rx = 0, ry = 0;
            Window dummy = 0;
            if (!XTranslateCoordinates(m_display, child, m_root, 0, 0, &rx, &ry, &dummy)) continue;
            const int bw = a.border_width;
            // The border widens the rectangle. A window at (100, 50) of 200×100 with border 1 and
            // origin (0, 0) spans (99, 49) to (301, 151).
            const CaptureRect r{rx - bw - origin.x(), ry - bw - origin.y(), rx + a.width + bw - origin.x(),
                                ry + a.height + bw - origin.y()};
            WindowRectNode* node = parent.addChild(child, r);
            ++nodes;
            addChildren(*node, child, origin, exclude, depth + 1, nodes);
        }
        if (children) XFree(children);
    }

    Display* m_display;
    Window m_root;
};

// Without an X server: the screens Qt knows, and the desktop alone.
class QtScreenDesktop : public DesktopSource {
public:
    QRect virtualScreen() override {
        QScreen* s = QGuiApplication::primaryScreen();
        // The primary screen's virtual geometry covers every screen of that desktop.
        return s ? s->virtualGeometry() : QRect();
    }
    QImage grab(const QRect& area) override {
        QImage out(area.size(), QImage::Format_RGB32);
        if (out.isNull()) return {};
        out.fill(Qt::black);
        QPainter p(&out);
        for (QScreen* s : QGuiApplication::screens()) {
            // Each screen is grabbed in its own coordinates and placed into the area; gaps between
            // screens stay black.
            const QRect g = s->geometry().intersected(area);
            if (g.isEmpty()) continue;
            const QPixmap shot =
                s->grabWindow(0, g.x() - s->geometry().x(), g.y() - s->geometry().y(), g.width(), g.height());
            p.drawPixmap(g.topLeft() - area.topLeft(), shot);
        }
        return out;
    }
    std::unique_ptr<WindowRectNode> windowTree(QPoint origin, uint64_t) override {
        auto root = std::make_unique<WindowRectNode>();
        // No windows are listed, so snapping can only find the whole desktop.
        root->rect = CaptureRect::fromQRect(virtualScreen()).translated(-origin.x(), -origin.y());
        return root;
    }
};

}  // namespace

QImage ImageFromScreenPixels(const ScreenPixels& px) {
    if (px.width <= 0 || px.height <= 0 || !px.data) return {};
    if (px.bitsPerPixel != 16 && px.bitsPerPixel != 24 && px.bitsPerPixel != 32) return {};
    const int bytes = px.bitsPerPixel / 8;
    const int64_t rowBytes = static_cast<int64_t>(px.width) * bytes;
    if (px.bytesPerLine < rowBytes) return {};
    // The last line needs only its pixels, not a full stride. With width 10 at 32 bits, stride 48
    // and height 3, that is 48 × 2 + 40 = 136 bytes.
    const int64_t needed = static_cast<int64_t>(px.bytesPerLine) * (px.height - 1) + rowBytes;
    if (needed < 0 || static_cast<uint64_t>(needed) > px.size) return {};
    // Images of more than 2^28 pixels are refused.
    if (static_cast<int64_t>(px.width) * px.height > (int64_t(1) << 28)) return {};
    QImage out(px.width, px.height, QImage::Format_RGB32);
    if (out.isNull()) return {};
    const bool plain =
        bytes == 4 && !px.msbFirst && px.redMask == 0xFF0000 && px.greenMask == 0xFF00 && px.blueMask == 0xFF;
    for (int y = 0; y < px.height; ++y) {
        const unsigned char* src = px.data + static_cast<ptrdiff_t>(y) * px.bytesPerLine;
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < px.width; ++x, src += bytes) {
            unsigned long p = 0;
            if (px.msbFirst) {
                for (int i = 0; i < bytes; ++i) p = (p << 8) | src[i];
            } else {
                // With the least significant byte first, the bytes 0x11 0x22 0x33 assemble to
                // 0x332211.
                for (int i = bytes; i-- > 0;) p = (p << 8) | src[i];
            }
            line[x] = plain ? (0xFF000000u | static_cast<QRgb>(p & 0xFFFFFFu))
                            : qRgb(MaskValue(p, px.redMask), MaskValue(p, px.greenMask), MaskValue(p, px.blueMask));
        }
    }
    return out;
}

std::unique_ptr<DesktopSource> OpenX11Desktop(const char* displayName) {
    Display* d = XOpenDisplay(displayName);
    if (!d) return nullptr;
    return std::make_unique<X11Desktop>(d);
}

std::unique_ptr<DesktopSource> OpenDesktop() {
    // Off xcb, or when the display cannot be opened, Qt's screens are used.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (auto x = OpenX11Desktop()) return x;
    }
    return std::make_unique<QtScreenDesktop>();
}

}  // namespace toliva
