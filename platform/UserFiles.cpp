#include "platform/UserFiles.h"

#include "platform/AppContext.h"
#include "platform/LangTable.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <utility>

namespace toliva {
namespace {

QMutex g_mergedMutex;
QStringList g_merged;
QStringList g_kept;

void noteOnce(QStringList& list, const QString& path) {
    QMutexLocker lock(&g_mergedMutex);
    const QString native = QDir::toNativeSeparators(path);
    if (!list.contains(native)) list << native;
}
QString g_unkeptFolder;  // under g_mergedMutex

QString language07(int item, const char* english) {
    LangTable table(app().languageCode(), QStringLiteral("LANG_07.xml"));
    QString text = LoadLangString(table, QStringLiteral("gMSG_1"), item);
    if (text.isEmpty()) text = QString::fromUtf8(english);
    text.replace(QLatin1Char('|'), QLatin1Char('\n'));
    return text;
}

}  // namespace

QString SaveFailureText(const QString& path, const QString& reason) {
    QString text = language07(7, "failed to save file : ") + QDir::toNativeSeparators(path);
    if (!reason.isEmpty()) text += QLatin1Char('\n') + reason;
    return text;
}

void SetUnkeptFolder(const QString& folder) {
    QMutexLocker lock(&g_mergedMutex);
    g_unkeptFolder = folder.isEmpty() ? QString() : QDir::cleanPath(folder) + QLatin1Char('/');
}

bool TellSaveFailure(const QString& path) {
    QMutexLocker lock(&g_mergedMutex);
    return g_unkeptFolder.isEmpty() || !QDir::cleanPath(path).startsWith(g_unkeptFolder);
}

bool KeepBackupCopy(const QString& path, QString* reason) {
    const QString backup = path + QStringLiteral(".bak");
    QByteArray bytes;
    QString readFailure;
    if (ReadFileCapped(path, kMaxInputFileBytes, &bytes, &readFailure)) {
        QFile::remove(backup);
        if (!WriteFileSafely(backup, bytes, reason)) return false;
        NoteKeptCopy(backup);
        return true;
    }
    // Too large to read whole (or unreadable past its start): the file
    // itself is set aside, for a copy would have to read it.
    if (!QFileInfo(path).isFile()) {
        if (reason) *reason = readFailure;
        return false;
    }
    QFile::remove(backup);
    QFile file(path);
    if (!file.rename(backup)) {
        if (reason) *reason = readFailure + QLatin1Char('\n') + file.errorString();
        return false;
    }
    NoteKeptCopy(backup);
    return true;
}

bool PrepareUserFileSave(const QString& path, const UserFileRead& read, bool changed, UserFileSave* step,
                         QByteArray* now, QString* reason) {
    *step = UserFileSave::Write;
    if (!read.loaded) return true;
    // Nothing changed: what is there stays, be it another copy's list or a
    // file read only in part.
    if (!changed && (read.existed || read.partial)) {
        *step = UserFileSave::Keep;
        return true;
    }
    if (read.partial) return !QFileInfo::exists(path) || KeepBackupCopy(path, reason);
    if (ReadFileCapped(path, kMaxInputFileBytes, now, nullptr) && (!read.existed || *now != read.fileBytes))
        *step = UserFileSave::Merge;
    return true;
}

void NoteMergedFile(const QString& path) { noteOnce(g_merged, path); }

QStringList TakeMergedFiles() {
    QMutexLocker lock(&g_mergedMutex);
    return std::exchange(g_merged, {});
}

void NoteKeptCopy(const QString& backupPath) { noteOnce(g_kept, backupPath); }

QStringList TakeKeptCopies() {
    QMutexLocker lock(&g_mergedMutex);
    return std::exchange(g_kept, {});
}

QString KeptCopiesText(const QStringList& copies) {
    return language07(14,
                      "These files could not be read whole and were kept under another name before they were "
                      "replaced:|") +
           copies.join(QLatin1Char('\n'));
}

QString MergedFilesText(const QStringList& files) {
    return language07(11,
                      "Another copy of Toliva changed these files while this one ran; its changes were kept "
                      "together with this copy's:|") +
           files.join(QLatin1Char('\n'));
}

}  // namespace toliva
