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
int CountXError(Display*, XErrorEvent*) {
    ++g_xErrors;
    return 0;
}

class XErrorTrap {
public:
    explicit XErrorTrap(Display* d) : m_display(d) {
        XSync(m_display, False);
        g_xErrors = 0;
        m_previous = XSetErrorHandler(CountXError);
    }
    ~XErrorTrap() {
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    bool failed() {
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
    if (!mask)
        return 0;
    while (!(mask & 1UL)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

int MaskValue(unsigned long pixel, unsigned long mask) {
    if (!mask)
        return 0;
    const int shift = MaskShift(mask);
    const unsigned long top = mask >> shift;
    return static_cast<int>(((pixel & mask) >> shift) * 255UL / top);
}

class X11Desktop : public DesktopSource {
public:
    explicit X11Desktop(Display* d) : m_display(d), m_root(DefaultRootWindow(d)) {}
    ~X11Desktop() override { XCloseDisplay(m_display); }

    QRect virtualScreen() override {
        XWindowAttributes a;
        if (!XGetWindowAttributes(m_display, m_root, &a))
            return {};
        return QRect(0, 0, a.width, a.height);
    }

    QImage grab(const QRect& area) override {
        const QRect screen = virtualScreen();
        const QRect part = area.intersected(screen);
        QImage out(area.size(), QImage::Format_RGB32);
        if (out.isNull())
            return {};
        out.fill(Qt::black);
        if (part.isEmpty())
            return out;
        XImage* img = nullptr;
        {
            XErrorTrap trap(m_display);
            img = XGetImage(m_display, m_root, part.x(), part.y(), static_cast<unsigned>(part.width()),
                            static_cast<unsigned>(part.height()), AllPlanes, ZPixmap);
            if (trap.failed() && img) {
                XDestroyImage(img);
                img = nullptr;
            }
        }
        if (!img)
            return {};
        const int ox = part.x() - area.x();
        const int oy = part.y() - area.y();
        const bool plain32 = img->bits_per_pixel == 32 && img->red_mask == 0xFF0000 && img->green_mask == 0xFF00 &&
                             img->blue_mask == 0xFF && img->byte_order == LSBFirst;
        for (int y = 0; y < part.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(out.scanLine(oy + y)) + ox;
            if (plain32) {
                const auto* src = reinterpret_cast<const uint32_t*>(img->data + static_cast<ptrdiff_t>(y) * img->bytes_per_line);
                for (int x = 0; x < part.width(); ++x)
                    line[x] = 0xFF000000u | (src[x] & 0xFFFFFFu);
            } else {
                for (int x = 0; x < part.width(); ++x) {
                    const unsigned long p = XGetPixel(img, x, y);
                    line[x] = qRgb(MaskValue(p, img->red_mask), MaskValue(p, img->green_mask),
                                   MaskValue(p, img->blue_mask));
                }
            }
        }
        XDestroyImage(img);
        return out;
    }

    std::unique_ptr<WindowRectNode> windowTree(QPoint origin, uint64_t exclude) override {
        auto root = std::make_unique<WindowRectNode>();
        root->window = m_root;
        root->rect = CaptureRect::fromQRect(virtualScreen()).translated(-origin.x(), -origin.y());
        XErrorTrap trap(m_display);
        int nodes = 1;
        addChildren(*root, m_root, origin, static_cast<Window>(exclude), 0, nodes);
        return root;
    }

private:
    void addChildren(WindowRectNode& parent, Window w, QPoint origin, Window exclude, int depth, int& nodes) {
        if (depth >= kMaxDepth)
            return;
        Window rootReturn = 0, parentReturn = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, w, &rootReturn, &parentReturn, &children, &count))
            return;
        // XQueryTree lists the children bottom-most first.
        for (unsigned int i = count; i-- > 0 && nodes < kMaxNodes;) {
            const Window child = children[i];
            if (child == exclude)
                continue;
            XWindowAttributes a;
            if (!XGetWindowAttributes(m_display, child, &a))
                continue;
            if (a.map_state != IsViewable || a.c_class == InputOnly || a.width <= 0 || a.height <= 0)
                continue;
            int rx = 0, ry = 0;
            Window dummy = 0;
            if (!XTranslateCoordinates(m_display, child, m_root, 0, 0, &rx, &ry, &dummy))
                continue;
            const int bw = a.border_width;
            const CaptureRect r{rx - bw - origin.x(), ry - bw - origin.y(), rx + a.width + bw - origin.x(),
                                ry + a.height + bw - origin.y()};
            WindowRectNode* node = parent.addChild(child, r);
            ++nodes;
            addChildren(*node, child, origin, exclude, depth + 1, nodes);
        }
        if (children)
            XFree(children);
    }

    Display* m_display;
    Window m_root;
};

// Without an X server: the screens Qt knows, and the desktop alone.
class QtScreenDesktop : public DesktopSource {
public:
    QRect virtualScreen() override {
        QScreen* s = QGuiApplication::primaryScreen();
        return s ? s->virtualGeometry() : QRect();
    }
    QImage grab(const QRect& area) override {
        QImage out(area.size(), QImage::Format_RGB32);
        if (out.isNull())
            return {};
        out.fill(Qt::black);
        QPainter p(&out);
        for (QScreen* s : QGuiApplication::screens()) {
            const QRect g = s->geometry().intersected(area);
            if (g.isEmpty())
                continue;
            const QPixmap shot = s->grabWindow(0, g.x() - s->geometry().x(), g.y() - s->geometry().y(), g.width(),
                                               g.height());
            p.drawPixmap(g.topLeft() - area.topLeft(), shot);
        }
        return out;
    }
    std::unique_ptr<WindowRectNode> windowTree(QPoint origin, uint64_t) override {
        auto root = std::make_unique<WindowRectNode>();
        root->rect = CaptureRect::fromQRect(virtualScreen()).translated(-origin.x(), -origin.y());
        return root;
    }
};

}  // namespace

std::unique_ptr<DesktopSource> OpenX11Desktop(const char* displayName) {
    Display* d = XOpenDisplay(displayName);
    if (!d)
        return nullptr;
    return std::make_unique<X11Desktop>(d);
}

std::unique_ptr<DesktopSource> OpenDesktop() {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (auto x = OpenX11Desktop())
            return x;
    }
    return std::make_unique<QtScreenDesktop>();
}

}  // namespace toliva
