/*
 * Registers the equation document type with the desktop by writing a MIME package and a desktop
 * entry under the user's data folder, and undoes this by deleting them. Each public call records
 * in a Changes value which of the two folders it actually altered. It then passes that value to
 * refreshCaches, which starts the cache tool for those folders only. Writes compare bytes first,
 * so the content builders must give identical bytes for identical input.
 */
#include "shell/ShellRegistration.h"

#include "platform/Folders.h"
#include "platform/SafeFile.h"
#include "platform/ShellService.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace toliva {
namespace {

// The files are a few hundred bytes; anything larger is not ours and is replaced.
constexpr qint64 kMaxRegistrationFileBytes = 64 * 1024;

QString mimeFolder() { return XdgDataHome() + QStringLiteral("/mime"); }
QString applicationsFolder() { return XdgDataHome() + QStringLiteral("/applications"); }
QString mimePackagePath() { return mimeFolder() + QStringLiteral("/packages/toliva-equation.xml"); }
QString desktopEntryPath() { return applicationsFolder() + QStringLiteral("/toliva.desktop"); }

// Built from kAfxMimeType alone, so every call yields the same bytes and a second registration
// finds the file unchanged.
QByteArray mimePackageContent() {
    return QByteArrayLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
               "  <mime-type type=\"") +
           kAfxMimeType +
           QByteArrayLiteral(
               "\">\n"
               "    <comment>Equation.Toliva</comment>\n"
               "    <glob pattern=\"*.afx\"/>\n"
               "  </mime-type>\n"
               "</mime-info>\n");
}

// The path goes through DesktopExecArgument and is followed by the desktop-entry field code %f,
// which the desktop replaces with the one file being opened.
QByteArray desktopEntryContent(const QString& programPath) {
    return QByteArrayLiteral(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=Toliva\n"
               "Exec=") +
           DesktopExecArgument(programPath).toUtf8() + QByteArrayLiteral(" %f\nMimeType=") + kAfxMimeType +
           QByteArrayLiteral(
               ";\n"
               "Categories=Office;Education;Math;\n");
}

// Which of the two folders changed, so that only their caches are refreshed.
struct Changes {
    bool mime = false;
    bool applications = false;
};

bool fail(QString* error, const QString& path, const QString& reason) {
    if (error) *error = path + QStringLiteral(": ") + reason;
    return false;
}

// Writes bytes to path unless the file already holds exactly them.
bool writeIfDifferent(const QString& path, const QByteArray& bytes, bool* changed, QString* error) {
    QByteArray present;
    // A file that cannot be read, or that holds other bytes, falls through to a full rewrite; a
    // match returns without touching changed.
    if (ReadFileCapped(path, kMaxRegistrationFileBytes, &present, nullptr) && present == bytes) return true;
    const QString folder = QFileInfo(path).path();
    if (!ensureFolder(folder)) return fail(error, folder, QStringLiteral("the folder cannot be created"));
    QString reason;
    if (!WriteFileSafely(path, bytes, &reason)) return fail(error, path, reason);
    *changed = true;
    return true;
}

// Removes path; a file that is not there is no error.
bool removeIfPresent(const QString& path, bool* changed, QString* error) {
    if (::unlink(EncodeFileName(path).constData()) == 0) {
        *changed = true;
        return true;
    }
    // Only a missing file counts as success, and then changed stays false; any other errno is
    // turned into its system message.
    if (errno == ENOENT) return true;
    return fail(error, path, QString::fromStdString(std::system_category().message(errno)));
}

bool writeDesktopEntry(const QString& programPath, Changes* changes, QString* error) {
    if (programPath.isEmpty()) return fail(error, desktopEntryPath(), QStringLiteral("no program path"));
    // A desktop entry is UTF-8; a path with bytes that are not cannot be written into it.
    if (!programPath.isValidUtf16())
        return fail(error, desktopEntryPath(), QStringLiteral("the program path is not valid UTF-8"));
    return writeIfDifferent(desktopEntryPath(), desktopEntryContent(programPath), &changes->applications, error);
}

// Starts tool on folder when it is installed; nobody waits for it.
void startUpdater(const char* tool, const QString& folder) {
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(tool));
    if (!program.isEmpty()) shellService().startProgram(program, {folder});
}

void refreshCaches(const Changes& changes) {
    if (changes.mime) startUpdater("update-mime-database", mimeFolder());
    if (changes.applications) startUpdater("update-desktop-database", applicationsFolder());
}

}  // namespace

QString XdgDataHome() { return userDataBase(); }

QString DesktopExecArgument(const QString& argument) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`=");
    // An empty argument must still appear as one, so it becomes a pair of double quotes; otherwise
    // a single reserved character forces quoting, so /opt/a b is quoted while /opt/ab stays bare.
    bool quote = argument.isEmpty();
    for (const QChar c : argument) quote = quote || reserved.contains(c);
    QString out;
    if (quote) {
        out += u'"';
        for (const QChar c : argument) {
            // A path /x\y is quoted here as "/x\\y"; the key-file pass below doubles each
            // backslash again, giving "/x\\\\y" in the file.
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') out += u'\\';
            out += c;
        }
        out += u'"';
    } else {
        out = argument;
    }
    // % is not reserved and so never causes quoting, but it is doubled in both forms so the
    // desktop does not read it as a field code: a%b gives a%%b.
    out.replace(u'%', QStringLiteral("%%"));
    // The key file's own escapes come last: its reader undoes them first.
    QString escaped;
    for (const QChar c : out) {
        switch (c.unicode()) {
        case u'\\': escaped += QStringLiteral("\\\\"); break;
        case u'\n': escaped += QStringLiteral("\\n"); break;
        case u'\t': escaped += QStringLiteral("\\t"); break;
        case u'\r': escaped += QStringLiteral("\\r"); break;
        default: escaped += c;
        }
    }
    return escaped;
}

bool RegisterShellFileTypes(const QString& programPath, QString* error) {
    Changes changes;
    // && stops at the first failure, so a MIME package that cannot be written leaves the desktop
    // entry untouched.
    const bool ok = writeIfDifferent(mimePackagePath(), mimePackageContent(), &changes.mime, error) &&
                    writeDesktopEntry(programPath, &changes, error);
    // Runs even after a failure, so a package written before the desktop entry failed still gets
    // its cache refreshed.
    refreshCaches(changes);
    return ok;
}

bool UnregisterShellFileTypes(QString* error) {
    // Both are tried; the first failure is the one reported.
    Changes changes;
    const bool mimeRemoved = removeIfPresent(mimePackagePath(), &changes.mime, error);
    const bool entryRemoved =
        removeIfPresent(desktopEntryPath(), &changes.applications, mimeRemoved ? error : nullptr);
    refreshCaches(changes);
    return mimeRemoved && entryRemoved;
}

bool UpdateServerRegistration(const QString& programPath, bool registering, QString* error) {
    Changes changes;
    // Only the desktop entry is written or removed here; the MIME package is left as it is.
    const bool ok = registering ? writeDesktopEntry(programPath, &changes, error)
                                : removeIfPresent(desktopEntryPath(), &changes.applications, error);
    refreshCaches(changes);
    return ok;
}

}  // namespace toliva
