/*
 * Builds and searches trees of window rectangles, and plays a described desktop for tests. Each
 * node owns its children through unique_ptr and points back to its parent. FindWindowRectAt walks
 * down from the root, taking at each level the first child that holds the point, so the top-most
 * window wins. FakeDesktop turns its FakeWindow lists into such a tree and cuts images from one
 * stored picture. It counts each call so tests can check how often a capture asked.
 */
#include "capture/WindowTree.h"

namespace toliva {

// The returned pointer stays valid while the parent lives, because moving the unique_ptr into the
// vector does not move the node.
WindowRectNode* WindowRectNode::addChild(uint64_t id, const CaptureRect& r) {
    auto node = std::make_unique<WindowRectNode>();
    node->window = id;
    node->rect = r;
    node->parent = this;
    children.push_back(std::move(node));
    return children.back().get();
}

namespace {

// The first of the nodes (one level, top-most first) that holds the point,
// then the deepest node below it that does.
const WindowRectNode* FindAmong(const std::vector<std::unique_ptr<WindowRectNode>>& level, QPoint p) {
    for (const auto& node : level) {
        // Once one node holds the point, later siblings are never tried, even when the deeper
        // search finds nothing.
        if (node->rect.contains(p.x(), p.y())) {
            const WindowRectNode* deeper = FindAmong(node->children, p);
            return deeper ? deeper : node.get();
        }
    }
    return nullptr;
}

}  // namespace

const WindowRectNode* FindWindowRectAt(const WindowRectNode* root, QPoint p) {
    // Children are not clipped to the root, so a point outside the root returns null even where a
    // child's rectangle holds it.
    if (!root || !root->rect.contains(p.x(), p.y())) return nullptr;
    const WindowRectNode* deeper = FindAmong(root->children, p);
    return deeper ? deeper : root;
}

int CountWindowRects(const WindowRectNode* root) {
    if (!root) return 0;
    int n = 1;
    for (const auto& child : root->children) n += CountWindowRects(child.get());
    return n;
}

DesktopSource::~DesktopSource() = default;

FakeDesktop::FakeDesktop(const QRect& virtualScreen, const QImage& image)
    : desktopRect(CaptureRect::fromQRect(virtualScreen)), m_screen(virtualScreen), m_image(image) {}

QImage FakeDesktop::grab(const QRect& area) {
    ++grabCount;
    // grabCount is counted even when no image can be given.
    if (m_image.isNull()) return {};
    // The area is in screen pixels; shifting by minus the screen's top-left gives image pixels.
    // With the screen at (-1920, 0), the area (-1920, 0, 100, 100) is cut from (0, 0) of the
    // image.
    return m_image.copy(area.translated(-m_screen.topLeft())).convertToFormat(QImage::Format_RGB32);
}

namespace {

void AddFakeWindows(WindowRectNode& parent, const std::vector<FakeWindow>& windows, QPoint origin, uint64_t exclude) {
    for (const FakeWindow& w : windows) {
        // A skipped window never recurses, so all its children are skipped too. An exclude of 0
        // excludes nothing.
        if (!w.visible || w.minimised || (exclude != 0 && w.id == exclude)) continue;
        WindowRectNode* node = parent.addChild(w.id, w.rect.translated(-origin.x(), -origin.y()));
        AddFakeWindows(*node, w.children, origin, exclude);
    }
}

}  // namespace

std::unique_ptr<WindowRectNode> FakeDesktop::windowTree(QPoint origin, uint64_t exclude) {
    ++treeCount;
    auto root = std::make_unique<WindowRectNode>();
    root->rect = desktopRect.translated(-origin.x(), -origin.y());
    AddFakeWindows(*root, windows, origin, exclude);
    return root;
}

}  // namespace toliva
