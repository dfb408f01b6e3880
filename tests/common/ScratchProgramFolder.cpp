#include "ScratchProgramFolder.h"

#include "platform/Folders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

namespace toliva::test {

bool MirrorFolder(const QString& from, const QString& to, QString* error) {
    auto fail = [&](const QString& what) {
        if (error) *error = what;
        return false;
    };
    const QDir source(from);
    if (!source.exists()) return fail(QStringLiteral("no folder %1").arg(from));
    if (!QDir().mkpath(to)) return fail(QStringLiteral("cannot make %1").arg(to));
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString target = to + QLatin1Char('/') + source.relativeFilePath(info.filePath());
        if (info.isSymLink()) {
            // The link's own text, so that a relative link points into the copy.
            char text[4096];
            const ssize_t length = ::readlink(QFile::encodeName(info.filePath()).constData(), text, sizeof text);
            if (length <= 0 || length >= ssize_t(sizeof text) ||
                ::symlink(std::string(text, size_t(length)).c_str(), QFile::encodeName(target).constData()) != 0)
                return fail(QStringLiteral("cannot link %1").arg(target));
        } else if (info.isDir()) {
            if (!QDir().mkpath(target)) return fail(QStringLiteral("cannot make %1").arg(target));
        } else if (::link(QFile::encodeName(info.filePath()).constData(), QFile::encodeName(target).constData()) !=
                   0) {
            // Gone since the folder was listed (a build writing into it
            // while a test program is asked for its tests): nothing to copy.
            if (errno == ENOENT && !QFileInfo::exists(info.filePath())) continue;
            // Another file system: a real copy.
            if (!QFile::copy(info.filePath(), target))
                return fail(QStringLiteral("cannot copy %1 to %2 (%3)")
                                .arg(info.filePath(), target, QString::fromLocal8Bit(std::strerror(errno))));
        }
    }
    return true;
}

QString ProgramInCopy(const QString& builtPath) { return programFolder() + QFileInfo(builtPath).fileName(); }

ScratchProgramFolder::ScratchProgramFolder() {
    const QString root = QStringLiteral(TOLIVA_TEST_PROGRAMS_DIR);
    QDir().mkpath(root);
    m_dir = std::make_unique<QTemporaryDir>(root + QStringLiteral("/program-XXXXXX"));
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("cannot make a folder below %1: %2").arg(root, m_dir->errorString());
        return;
    }
    // The folder the test program lies in, also when it runs from another
    // test program's copy.
    const QString from = QFileInfo(programPath()).absolutePath();
    if (!MirrorFolder(from, m_dir->path(), &m_error)) return;
    SetProgramFolder(m_dir->path());
}

ScratchProgramFolder::~ScratchProgramFolder() = default;

QString ScratchProgramFolder::path() const { return m_dir ? m_dir->path() : QString(); }

}  // namespace toliva::test
