#include "platform/IdleMemory.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace toliva {

IdleMemoryTrim::IdleMemoryTrim(QObject* parent, int lookMs)
    : QObject(parent),
      m_lookEvery(lookMs),
      m_lastActivity(std::chrono::steady_clock::now()),
      m_lastLook(m_lastActivity) {
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
    auto* timer = new QTimer(this);
    timer->setInterval(lookMs);
    connect(timer, &QTimer::timeout, this, [this] { look(); });
    timer->start();
}

bool IdleMemoryTrim::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ShortcutOverride: m_lastActivity = std::chrono::steady_clock::now(); break;
    default: break;
    }
    return false;
}

void IdleMemoryTrim::look() {
    const auto now = std::chrono::steady_clock::now();
    // A look that comes late found the event loop busy: work counts as
    // activity as input does (an undo in a very long line takes seconds).
    if (now - m_lastLook > m_lookEvery + std::chrono::milliseconds(250)) m_lastActivity = now;
    m_lastLook = now;
    if (now - m_lastActivity < kIdleAfter) return;
    if (TrimNow()) ++trims;
}

size_t IdleMemoryTrim::FreeHeldBytes() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 info = mallinfo2();
    // Freed blocks in the heaps, the part at the top among them.
    return info.fordblks;
#else
    return 0;
#endif
}

bool IdleMemoryTrim::TrimNow() {
#ifdef __GLIBC__
    if (FreeHeldBytes() < kKeptFreeBytes) return false;
    malloc_trim(0);
    return true;
#else
    return false;
#endif
}

}  // namespace toliva
