#include "Folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdlib>

namespace toliva {
namespace {

QString envFolder(const char* name) {
    const char* v = std::getenv(name);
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
    QString f = envFolder("TOLIVA_HOME");
    if (!f.isEmpty()) return f;
    f = envFolder("XDG_CONFIG_HOME");
    if (f.isEmpty()) f = homeFolder() + QStringLiteral("/.config");
    return f + QStringLiteral("/toliva");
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
