#include "platform/WorkAside.h"

#include <QCoreApplication>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace toliva {

namespace {

struct Running {
    std::mutex mutex;
    std::condition_variable finished;
    int count = 0;
};

std::atomic<bool> g_stopping{false};

// As the application ends.
void stopAndWait() {
    g_stopping = true;
    WaitForWorkAside();
}

Running& running() {
    // Never destroyed: a thread may end at any time, even as the program ends.
    static Running* r = new Running;
    return *r;
}

}  // namespace

void RunAside(std::function<void()> work) {
    Running& r = running();
    {
        std::lock_guard lock(r.mutex);
        ++r.count;
    }
    static QCoreApplication* registeredFor = nullptr;
    if (QCoreApplication::instance() && registeredFor != QCoreApplication::instance()) {
        registeredFor = QCoreApplication::instance();
        qAddPostRoutine(stopAndWait);
    }
    std::thread([work = std::move(work)] {
        work();
        Running& done = running();
        std::lock_guard lock(done.mutex);
        --done.count;
        done.finished.notify_all();
    }).detach();
}

const std::atomic<bool>& WorkAsideStopping() { return g_stopping; }

void WaitForWorkAside() {
    Running& r = running();
    std::unique_lock lock(r.mutex);
    r.finished.wait(lock, [&] { return r.count == 0; });
}

}  // namespace toliva
