// The desktop as the X server shows it: the virtual screen is the root
// window, its frozen image is read from the root, and the window tree holds
// the viewable windows in stacking order (top-most first). Under a
// reparenting window manager a top-level node is the manager's frame (title
// bar and borders included) and the application's window is its child.
#pragma once

#include "capture/WindowTree.h"

#include <QImage>

#include <cstddef>
#include <memory>

namespace toliva {

// The pixels of a screen image as the X server sends them (ZPixmap).
struct ScreenPixels {
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
    int bitsPerPixel = 0;   // 16, 24 or 32 are read
    bool msbFirst = false;  // the byte order of a pixel
    unsigned long redMask = 0;
    unsigned long greenMask = 0;
    unsigned long blueMask = 0;
    const unsigned char* data = nullptr;
    size_t size = 0;
};

// The 32-bit image of the pixels; null when the layout does not fit the
// data, names another pixel size or the image cannot be made.
QImage ImageFromScreenPixels(const ScreenPixels& pixels);

// Null when no X display can be opened (for example on Qt's offscreen
// platform); displayName null means $DISPLAY.
std::unique_ptr<DesktopSource> OpenX11Desktop(const char* displayName = nullptr);

// The X desktop when there is one, else the screens Qt knows with a window
// tree of the desktop alone.
std::unique_ptr<DesktopSource> OpenDesktop();

}  // namespace toliva
