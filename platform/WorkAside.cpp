#include "platform/WorkAside.h"

#include <QCoreApplication>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace toliva {

namespace {

struct Running {
    std::mutex mutex;
    std::condition_variable finished;
    // Work started or queued and not yet done.
    int count = 0;
    // The queue and the threads serving it.
    std::deque<std::function<void()>> queue;
    int queueWorkers = 0;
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

void waitAtEnd() {
    static QCoreApplication* registeredFor = nullptr;
    if (QCoreApplication::instance() && registeredFor != QCoreApplication::instance()) {
        registeredFor = QCoreApplication::instance();
        qAddPostRoutine(stopAndWait);
    }
}

void workDone(Running& r, std::function<void()>& work) {
    // The work's data goes before it counts as done: nothing of it outlives
    // the wait at the end.
    work = nullptr;
    std::lock_guard lock(r.mutex);
    --r.count;
    r.finished.notify_all();
}

// One thread serving the queue until it is empty.
void serveQueue() {
    // Named so that a look at the process tells these threads from others.
    pthread_setname_np(pthread_self(), kQueuedAsideThreadName);
    Running& r = running();
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(r.mutex);
            if (r.queue.empty()) {
                --r.queueWorkers;
                return;
            }
            work = std::move(r.queue.front());
            r.queue.pop_front();
        }
        if (!g_stopping) work();
        workDone(r, work);
    }
}

}  // namespace

void RunAside(std::function<void()> work) {
    Running& r = running();
    {
        std::lock_guard lock(r.mutex);
        ++r.count;
    }
    waitAtEnd();
    std::thread([work = std::move(work)]() mutable {
        pthread_setname_np(pthread_self(), kRunAsideThreadName);
        work();
        workDone(running(), work);
    }).detach();
}

void QueueAside(std::function<void()> work) {
    Running& r = running();
    bool startWorker = false;
    {
        std::lock_guard lock(r.mutex);
        ++r.count;
        r.queue.push_back(std::move(work));
        if (r.queueWorkers < kQueuedAsideWorkers) {
            ++r.queueWorkers;
            startWorker = true;
        }
    }
    waitAtEnd();
    if (startWorker) std::thread(serveQueue).detach();
}

const std::atomic<bool>& WorkAsideStopping() { return g_stopping; }

void WaitForWorkAside() {
    Running& r = running();
    std::unique_lock lock(r.mutex);
    r.finished.wait(lock, [&] { return r.count == 0; });
}

}  // namespace toliva
