// Work that runs on a thread of its own and may outlive whoever started it
// (a picture drawn ahead for the clipboard, a note's picture): it holds its
// own data, never the window's. The application waits for every such
// thread as it begins to end, while the fonts and the library they draw
// with are still there.
#pragma once

#include <atomic>
#include <functional>

namespace toliva {

// Runs work on a thread of its own, now.
void RunAside(std::function<void()> work);
// Waits until every work started with RunAside is done. As the application
// ends it waits so, having first set WorkAsideStopping().
void WaitForWorkAside();
// Set as the application ends: work aside whose result is no longer wanted
// then (a picture for a window) looks at it and stops early.
const std::atomic<bool>& WorkAsideStopping();

}  // namespace toliva
