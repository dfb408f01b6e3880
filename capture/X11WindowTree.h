// The desktop as the X server shows it: the virtual screen is the root
// window, its frozen image is read from the root, and the window tree holds
// the viewable windows in stacking order (top-most first). Under a
// reparenting window manager a top-level node is the manager's frame (title
// bar and borders included) and the application's window is its child.
#pragma once

#include "capture/WindowTree.h"

#include <memory>

namespace toliva {

// Null when no X display can be opened (for example on Qt's offscreen
// platform); displayName null means $DISPLAY.
std::unique_ptr<DesktopSource> OpenX11Desktop(const char* displayName = nullptr);

// The X desktop when there is one, else the screens Qt knows with a window
// tree of the desktop alone.
std::unique_ptr<DesktopSource> OpenDesktop();

}  // namespace toliva
