/*
 * Works out the program's and the user's folders. Environment variables are read through
 * envFolder, which treats an empty value as unset, and each has a fallback. The executable's place
 * is computed once, cached, and can be redirected by SetProgramFolder. PrivateRuntimeFolder tries
 * three places in turn and accepts each only after isPrivateFolder has checked its owner and mode.
 */
#include "Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace toliva {
namespace {

QString envFolder(const char* name) {
    const char* v = std::getenv(name);
    // cleanPath drops a trailing '/': HOME="/home/u/" gives "/home/u".
    return (v && *v) ? QDir::cleanPath(QString::fromLocal8Bit(v)) : QString();
}

QString homeFolder() {
    QString h = envFolder("HOME");
    return h.isEmpty() ? QDir::homePath() : h;
}

struct ProgramPlace {
    QString path;
    QString folder;
};

// The executable does not move while it runs: both are worked out once.
ProgramPlace& programPlace() {
    static ProgramPlace place = [] {
        ProgramPlace p;
        // /proc/self/exe is a link, and canonicalFilePath follows it to the real file.
        p.path = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        p.folder = QFileInfo(p.path).absolutePath();
        if (!p.folder.endsWith('/')) p.folder += '/';
        return p;
    }();
    return place;
}

}  // namespace

QString programPath() { return programPlace().path; }

QString programFolder() { return programPlace().folder; }

void SetProgramFolder(const QString& folder) {
    ProgramPlace& place = programPlace();
    QString dir = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (!dir.endsWith('/')) dir += '/';
    // The executable's own name is kept: folder "/tmp/copy" and path "/opt/t/Editor" give path
    // "/tmp/copy/Editor" and folder "/tmp/copy/".
    place.path = dir + QFileInfo(place.path).fileName();
    place.folder = dir;
}

QString userDataBase() {
    QString f = envFolder("TOLIVA_HOME");
    if (!f.isEmpty()) return f;
    f = envFolder("XDG_DATA_HOME");
    if (!f.isEmpty()) return f;
    return homeFolder() + QStringLiteral("/.local/share");
}

QString configFolder() {
    // TOLIVA_HOME is used as it is, without the "/toliva" that the XDG and home fallbacks get.
    QString f = envFolder("TOLIVA_HOME");
    if (!f.isEmpty()) return f;
    f = envFolder("XDG_CONFIG_HOME");
    if (f.isEmpty()) f = homeFolder() + QStringLiteral("/.config");
    return f + QStringLiteral("/toliva");
}

namespace {

// Whether path is a folder (not a link to one) of this user that no one else
// may enter or change; with create, it is made first when missing.
bool isPrivateFolder(const QByteArray& path, bool create) {
    if (path.isEmpty() || path[0] != '/') return false;
    // A failed mkdir, or an entry that already exists, is not checked here: the lstat test below
    // decides either way.
    if (create) ::mkdir(path.constData(), 0700);
    struct stat st;
    // lstat does not follow a link, so a link to a folder fails S_ISDIR; (mode & 077) == 0 means
    // no group or other permission bits are set.
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

}  // namespace

QString PrivateRuntimeFolder() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (isPrivateFolder(runtime, false)) return QFile::decodeName(runtime);
    QByteArray temp = qgetenv("TMPDIR");
    if (temp.isEmpty() || temp[0] != '/') temp = "/tmp";
    while (temp.size() > 1 && temp.endsWith('/')) temp.chop(1);
    const QByteArray own = temp + "/toliva-" + QByteArray::number(uint(::geteuid()));
    if (isPrivateFolder(own, true)) return QFile::decodeName(own);
    const QString config = configFolder();
    // mkdir makes one level only, so the config folder and its parents must exist before its "run"
    // can be made.
    if (!ensureFolder(config)) return {};
    const QByteArray run = QFile::encodeName(config + QStringLiteral("/run"));
    if (isPrivateFolder(run, true)) return QFile::decodeName(run);
    return {};
}

QString dataName(const QString& name) {
    QString s = name;
    s.replace('\\', '/');
    return s;
}

bool ensureFolder(const QString& path) { return QDir().mkpath(path); }

QString desktopFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    while (folder.size() > 1 && folder.endsWith(u'/')) folder.chop(1);
    return folder;
}

QString ResolveFolderLink(const QString& text, const QString& workFolder) {
    if (text == QLatin1String("#Desktop#")) return desktopFolder();
    if (text == QLatin1String("#WorkPath#")) {
        QString folder = workFolder;
        while (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(u'\\'))) folder.chop(1);
        return folder;
    }
    return text;
}

}  // namespace toliva
