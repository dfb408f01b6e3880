#include "platform/CaptureHandoff.h"

#include "platform/Folders.h"
#include "platform/SafeFile.h"

#include <QFile>

#include <QDir>
#include <QLockFile>

namespace toliva {

namespace {

// The per-user runtime folder; without one (a bare session) the temporary
// folder, which both programs see alike.
QString handoffFolder() {
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::tempPath();
    return folder;
}

}  // namespace

QString CaptureLockPath() { return handoffFolder() + QStringLiteral("/pirnel-capture.lock"); }

QString CaptureHandoverPicturePath() {
    // A picture is no lock: without a runtime folder it goes to the user's
    // own data folder rather than the shared temporary one.
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir(folder).exists()) folder = userDataBase();
    return folder + QStringLiteral("/pirnel-capture.png");
}

QImage TakeCaptureHandoverPicture(const QString& path) {
    QByteArray bytes;
    QImage image;
    if (ReadFileCapped(path, kMaxInputFileBytes, &bytes, nullptr)) image.loadFromData(bytes, "PNG");
    QFile::remove(path);
    return image;
}

bool IsCaptureWindowOpen(const QString& path) {
    QLockFile probe(path);
    // A lock of a live process is never stale by age: the capture may take long.
    probe.setStaleLockTime(0);
    if (probe.tryLock(0)) {
        probe.unlock();
        return false;
    }
    return probe.error() == QLockFile::LockFailedError;
}

CaptureWindowLock::CaptureWindowLock(const QString& path) : m_lock(std::make_unique<QLockFile>(path)) {
    m_lock->setStaleLockTime(0);
}

CaptureWindowLock::~CaptureWindowLock() { release(); }

bool CaptureWindowLock::acquire() {
    if (m_held) return true;
    m_held = m_lock->tryLock(0);
    return m_held;
}

void CaptureWindowLock::release() {
    if (!m_held) return;
    m_lock->unlock();
    m_held = false;
}

}  // namespace toliva
