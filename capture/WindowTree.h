// The windows on the screen, for snapping the capture selection to them.
//
// A capture asks a DesktopSource for three things: where the virtual screen
// lies, a frozen image of it and the tree of the windows that are visible
// (not unmapped, not minimised), each level in stacking order with the
// top-most window first. The X server gives the real ones
// (capture/X11WindowTree.h); FakeDesktop plays a described desktop for tests.
#pragma once

#include "capture/CaptureRect.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <memory>
#include <vector>

namespace toliva {

// One visible window. Its rectangle is in capture-window coordinates: the
// window's place on the screen shifted by minus the virtual-screen origin.
struct WindowRectNode {
    uint64_t window = 0;
    CaptureRect rect;
    WindowRectNode* parent = nullptr;
    std::vector<std::unique_ptr<WindowRectNode>> children;  // top-most first

    WindowRectNode* addChild(uint64_t window, const CaptureRect& rect);
};

// The innermost node whose rectangle holds the point, searching the first
// child that holds it at each level (the top-most); null when the point lies
// outside the root (the desktop window's rectangle).
const WindowRectNode* FindWindowRectAt(const WindowRectNode* root, QPoint point);

// Number of nodes in the tree (the root included).
int CountWindowRects(const WindowRectNode* root);

class DesktopSource {
public:
    virtual ~DesktopSource();
    // The virtual screen: its origin and size in screen pixels.
    virtual QRect virtualScreen() = 0;
    // The frozen image of the given screen area (32-bit); a null image when
    // the screen cannot be read.
    virtual QImage grab(const QRect& area) = 0;
    // The tree of the visible windows, root = the desktop window. Rectangles
    // are shifted by minus origin. The window `exclude` (the capture window
    // itself) and its children are left out.
    virtual std::unique_ptr<WindowRectNode> windowTree(QPoint origin, uint64_t exclude) = 0;
};

// A described desktop: windows in screen coordinates, listed top-most first.
struct FakeWindow {
    uint64_t id = 0;
    CaptureRect rect;
    bool visible = true;
    bool minimised = false;
    std::vector<FakeWindow> children;
};

class FakeDesktop : public DesktopSource {
public:
    FakeDesktop(const QRect& virtualScreen, const QImage& image);

    // The desktop window's rectangle (defaults to the virtual screen) and
    // the top-level windows.
    CaptureRect desktopRect;
    std::vector<FakeWindow> windows;
    int grabCount = 0;
    int treeCount = 0;

    QRect virtualScreen() override { return m_screen; }
    QImage grab(const QRect& area) override;
    std::unique_ptr<WindowRectNode> windowTree(QPoint origin, uint64_t exclude) override;

private:
    QRect m_screen;
    QImage m_image;
};

}  // namespace toliva
