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
// Queues work for the few threads that serve the queue (at most
// kQueuedAsideWorkers run at once, in the order queued): for work that may
// come in thousands, such as a picture for each note shown. Work still
// queued once the application begins to end is dropped unrun.
void QueueAside(std::function<void()> work);
constexpr int kQueuedAsideWorkers = 2;
// The names the threads of work aside run under: RunAside's, and each
// thread serving the queue.
constexpr const char* kRunAsideThreadName = "run-aside";
constexpr const char* kQueuedAsideThreadName = "queued-aside";
// Waits until every work started with RunAside or QueueAside is done (or
// dropped). As the application ends it waits so, having first set
// WorkAsideStopping().
void WaitForWorkAside();
// Set as the application ends: work aside whose result is no longer wanted
// then (a picture for a window) looks at it and stops early.
const std::atomic<bool>& WorkAsideStopping();

}  // namespace toliva
