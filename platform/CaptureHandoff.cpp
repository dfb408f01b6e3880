#include "platform/CaptureHandoff.h"

#include "platform/Folders.h"
#include "platform/RegKey.h"
#include "platform/SafeFile.h"

#include <QFile>

#include <QDir>
#include <QLockFile>

namespace toliva {

void RecordMainProgramFolder(const QString& folder) {
    RegKey key;
    if (!OpenRegKey(kMainProgramFolderKey, key)) return;
    QString stored;
    ReadRegString(key, QString(), stored, QString());
    if (stored != folder) WriteRegString(key, QString(), folder);
}

void MarkMainProgramHandover(qint64 nowMs) {
    RegKey key;
    if (!OpenRegKey(kAppSettingsKey, key)) return;
    WriteRegString(key, kCallerIsPirnelTimeValue, QString::number(nowMs));
    WriteRegDword(key, kCallerIsPirnelValue, 1);
}

bool MainProgramHandoverPending(qint64 nowMs) {
    RegKey key;
    if (!OpenRegKey(kAppSettingsKey, key)) return false;
    if (!ReadRegBool(key, kCallerIsPirnelValue, false)) return false;
    QString text;
    ReadRegString(key, kCallerIsPirnelTimeValue, text, QString());
    bool ok = false;
    const qint64 setAt = text.toLongLong(&ok);
    // A clock set back a little between the two programs is no reason to refuse.
    constexpr qint64 kClockSlackMs = 5000;
    return ok && setAt <= nowMs + kClockSlackMs && nowMs - setAt <= kMainProgramHandoverMs;
}

void ClearMainProgramHandover() {
    RegKey key;
    if (!OpenRegKey(kAppSettingsKey, key)) return;
    WriteRegBool(key, kCallerIsPirnelValue, false);
    WriteRegString(key, kCallerIsPirnelTimeValue, QString());
}

QString CaptureLockPath() {
    // Where the programs keep their sockets: in a folder others may write
    // to, anything planted under this name would pass for an open capture
    // window and keep the capture program from taking the lock.
    const QString folder = PrivateRuntimeFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/pirnel-capture.lock");
}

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
    if (path.isEmpty()) return false;
    QLockFile probe(path);
    // A lock of a live process is never stale by age: the capture may take long.
    probe.setStaleLockTime(0);
    if (probe.tryLock(0)) {
        probe.unlock();
        return false;
    }
    return probe.error() == QLockFile::LockFailedError;
}

CaptureWindowLock::CaptureWindowLock(const QString& path) : m_path(path), m_lock(std::make_unique<QLockFile>(path)) {
    m_lock->setStaleLockTime(0);
}

CaptureWindowLock::~CaptureWindowLock() { release(); }

bool CaptureWindowLock::acquire() {
    if (m_held) return true;
    m_held = !m_path.isEmpty() && m_lock->tryLock(0);
    return m_held;
}

void CaptureWindowLock::release() {
    if (!m_held) return;
    m_lock->unlock();
    m_held = false;
}

}  // namespace toliva
