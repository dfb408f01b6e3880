#include "capture/PirnelSession.h"

#include "capture/PirnelSettings.h"
#include "platform/Folders.h"
#include "platform/RegKey.h"
#include "platform/SafeFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace toliva {

namespace {
const QByteArray kShowRequest = QByteArrayLiteral("show\n");
}

QString AutostartFolder() {
    const QString home = qEnvironmentVariable("TOLIVA_HOME");
    if (!home.isEmpty()) return home + QStringLiteral("/autostart");
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty()) config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart");
}

QString AutostartEntryPath() { return AutostartFolder() + QStringLiteral("/Pirnel.desktop"); }

QByteArray AutostartEntryText(const QString& programPath) {
    // Exec quoting of desktop entries: the path in double quotes, with '"',
    // '`', '$' and '\' escaped by a backslash.
    QString quoted;
    for (const QChar c : programPath) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
        quoted += c;
    }
    QString text = QStringLiteral(
                       "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=Pirnel\n"
                       "Exec=\"%1\" /%2\n"
                       "Terminal=false\n"
                       "X-GNOME-Autostart-enabled=true\n")
                       .arg(quoted, kCaptureArgAutorun);
    return text.toUtf8();
}

bool WriteAutostartEntry(bool on, const QString& programPath) {
    const QString path = AutostartEntryPath();
    if (!on) return !QFile::exists(path) || QFile::remove(path);
    if (!ensureFolder(AutostartFolder())) return false;
    return WriteFileSafely(path, AutostartEntryText(programPath), nullptr);
}

bool SetRunAtStartup(const QString& programPath) {
    RegKey key;
    OpenRegKey(kPirnelKey, key);
    int v = 1;
    ReadRegDword(key, QStringLiteral("RunAtStart"), v, 1);
    const bool on = v == 0;
    WriteAutostartEntry(on, programPath);
    WriteRegDword(key, QStringLiteral("RunAtStart"), on ? 1 : 0);
    return on;
}

QString SingleInstanceSocketPath() {
    // In the user's private folder: in a shared one another user could plant
    // a file of this name and make every start end as a second copy.
    const QString folder = PrivateRuntimeFolder();
    if (folder.isEmpty()) return {};
    QString name = QStringLiteral("pirnel-%1").arg(uint(getuid()));
    // A private home (tests, a second set of settings) has a copy of its own.
    const QString home = qEnvironmentVariable("TOLIVA_HOME");
    if (!home.isEmpty())
        name += u'-' + QString::fromLatin1(
                           QCryptographicHash::hash(home.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
    return folder + u'/' + name + QStringLiteral(".sock");
}

SingleInstance::SingleInstance(const QString& socketPath, QObject* parent) : QObject(parent), m_path(socketPath) {}

SingleInstance::~SingleInstance() {
    if (m_server) m_server->close();
}

bool SingleInstance::signalRunning(int timeoutMs) { return SignalRunningCopy(m_path, timeoutMs); }

bool SignalRunningCopy(const QString& socketPath, int timeoutMs) {
    // Plain socket calls: this runs before the application object exists.
    const QByteArray path = QFile::encodeName(socketPath);
    // Only a socket of this user counts: in a shared temporary folder another
    // user could leave one there.
    struct stat info {};
    if (lstat(path.constData(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != getuid()) return false;
    sockaddr_un address{};
    if (path.size() >= int(sizeof(address.sun_path))) return false;
    address.sun_family = AF_UNIX;
    memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool answered = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
        ::send(fd, kShowRequest.constData(), size_t(kShowRequest.size()), MSG_NOSIGNAL) == kShowRequest.size()) {
        // The running copy closes the connection once it has read the request.
        pollfd waiting{fd, POLLIN, 0};
        char byte = 0;
        answered = poll(&waiting, 1, timeoutMs) > 0 && recv(fd, &byte, 1, 0) == 0;
    }
    ::close(fd);
    return answered;
}

bool SingleInstance::listen() {
    if (m_server) return m_server->isListening();
    // Without a private folder the copy runs on, unreachable by later starts.
    if (m_path.isEmpty()) return true;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_path)) {
        // Another copy may have begun listening since it was asked; if nobody
        // answers, a copy that died left its socket behind.
        if (SignalRunningCopy(m_path, 1000)) return false;
        QLocalServer::removeServer(m_path);
        if (!m_server->listen(m_path)) return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->readAll().contains('\n')) return;
                socket->disconnectFromServer();
                emit showRequested();
            });
        }
    });
    return true;
}

}  // namespace toliva
