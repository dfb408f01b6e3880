/*
 * Serves one-line commands from office containers over a local socket and sends them notices.
 * Listen clears a stale socket file and starts the server. onConnection registers each client with
 * a capped read buffer and drops it on disconnect. onReadyRead splits incoming bytes into lines
 * and writes back Execute's answer for each, while Notify sends one line to every registered
 * client. Execute creates the document on the first command that needs one and hooks its save and
 * change callbacks to Notify, so containers hear "saved PATH" and "changed" without asking.
 */
#include "shell/OfficeLink.h"

#include "platform/Folders.h"
#include "platform/SafeFile.h"
#include "shell/CMainFrame.h"
#include "shell/CTolivaApp.h"
#include "shell/CTolivaDoc.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>

namespace toliva {

// Empty when there is no private folder, which Listen reports as a failure; otherwise pid 4321
// gives "<folder>/toliva-embedding-4321".
QString OfficeLinkName(qint64 pid) {
    // In the user's private folder: in a shared one another user could take
    // the name first and stop the instance from listening.
    const QString folder = PrivateRuntimeFolder();
    if (folder.isEmpty()) return {};
    return folder + QStringLiteral("/toliva-embedding-%1").arg(pid);
}

OfficeLink::OfficeLink(CTolivaApp& app) : m_app(app) {}

OfficeLink::~OfficeLink() {
    // Cuts every socket's signal connections to this object, so the readyRead and disconnected
    // handlers, which use m_clients, cannot run after the link is gone.
    for (QLocalSocket* socket : m_clients) socket->disconnect(this);
}

QString OfficeLink::name() const { return OfficeLinkName(QCoreApplication::applicationPid()); }

bool OfficeLink::Listen(QString* reason) {
    m_server = new QLocalServer(this);
    // Qt then limits access to the socket to the user who created it.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (name().isEmpty()) {
        if (reason) *reason = QStringLiteral("no private folder for the link's socket");
        return false;
    }
    // A socket file left by a process that died with this number.
    QLocalServer::removeServer(name());
    // On failure the reason is Qt's error text, e.g. when the name cannot be bound.
    if (!m_server->listen(name())) {
        if (reason) *reason = m_server->errorString();
        return false;
    }
    // Connected only after a successful listen; before that no client can arrive.
    connect(m_server, &QLocalServer::newConnection, this, [this] { onConnection(); });
    return true;
}

void OfficeLink::onConnection() {
    // One newConnection signal can stand for several waiting clients, so all pending ones are
    // taken.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        m_clients.push_back(socket);
        // No more than one line is ever waited for.
        socket->setReadBufferSize(kMaxOfficeLinkLine);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            // Removed from the list before deleteLater, so Notify never writes to a socket that is
            // being deleted.
            std::erase(m_clients, socket);
            socket->deleteLater();
        });
    }
}

void OfficeLink::onReadyRead(QLocalSocket* socket) {
    if (socket->state() != QLocalSocket::ConnectedState) return;
    while (socket->canReadLine()) {
        // trimmed drops the line feed and any surrounding spaces or carriage return, so
        // "state\r\n" reads as "state".
        const QString line = QString::fromUtf8(socket->readLine(kMaxOfficeLinkLine)).trimmed();
        // A blank line gets no answer at all.
        if (line.isEmpty()) continue;
        // Answers go out one line per command, in the order the commands arrived.
        socket->write((Execute(line) + QLatin1Char('\n')).toUtf8());
        socket->flush();
    }
    // A full buffer without a line feed: the line is longer than any command.
    if (socket->bytesAvailable() >= kMaxOfficeLinkLine) {
        socket->write("error line too long\n");
        socket->flush();
        // The disconnected handler then removes the socket from m_clients and deletes it.
        socket->disconnectFromServer();
    }
}

void OfficeLink::Notify(const QString& line) {
    // Encoded once; every client gets the same bytes.
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    for (QLocalSocket* socket : m_clients) {
        socket->write(bytes);
        socket->flush();
    }
}

// Only the first space splits: "open /a b.eq" gives command "open" and argument "/a b.eq"; "state"
// gives an empty argument.
QString OfficeLink::Execute(const QString& line) {
    const qsizetype space = line.indexOf(QLatin1Char(' '));
    const QString command = space < 0 ? line : line.left(space);
    const QString argument = space < 0 ? QString() : line.mid(space + 1);

    // The container's first call makes the document, its frame and its view.
    const auto ensureDocument = [this] {
        // Later calls return here, so the callbacks are hooked only once, on the document
        // EnsureFrame made.
        if (m_app.document()) return true;
        m_app.EnsureFrame();
        CTolivaDoc* doc = m_app.document();
        doc->onEmbeddingSaved = [this](const QString& path) { Notify(QStringLiteral("saved ") + path); };
        doc->onEmbeddedChanged = [this] { Notify(QStringLiteral("changed")); };
        // Its result decides whether the command answers "error no document".
        return doc->OnNewDocument();
    };

    if (command == QLatin1String("open")) {
        if (argument.isEmpty()) return QStringLiteral("error no storage named");
        if (!ensureDocument()) return QStringLiteral("error no document");
        QString reason;
        if (!m_app.document()->OpenEmbedding(argument, &reason)) return QStringLiteral("error ") + reason;
        m_app.frame()->UpdateFrameTitle();
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("verb")) {
        bool ok = false;
        // A non-number such as "2x" answers "error not a verb: 2x" and creates no document.
        const int verb = argument.toInt(&ok);
        if (!ok) return QStringLiteral("error not a verb: ") + argument;
        if (!ensureDocument()) return QStringLiteral("error no document");
        m_app.document()->DoVerb(verb);
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("draw")) {
        if (argument.isEmpty()) return QStringLiteral("error no file named");
        if (!ensureDocument()) return QStringLiteral("error no document");
        QByteArray picture;
        QSize size;
        // An empty picture counts as a failure, as a false return does.
        if (!m_app.document()->GetEmbeddedItem()->OnDraw(&picture, size) || picture.isEmpty())
            return QStringLiteral("error the picture could not be made");
        QString reason;
        if (!WriteFileSafely(argument, picture, &reason)) return QStringLiteral("error ") + reason;
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("state")) {
        // "state" never creates a document; before any open it answers "state visible=0 modified=0
        // job=0 embedded=0".
        const CTolivaDoc* doc = m_app.document();
        const CMainFrame* frame = m_app.frame();
        return QStringLiteral("state visible=%1 modified=%2 job=%3 embedded=%4")
            .arg(frame && frame->isVisible() ? 1 : 0)
            .arg(doc && doc->IsModified() ? 1 : 0)
            .arg(doc ? doc->m_nJobCode : 0)
            .arg(doc && doc->IsEmbedded() ? 1 : 0);
    }
    if (command == QLatin1String("close")) {
        if (CMainFrame* frame = m_app.frame()) {
            frame->close();
        } else {
            // With no frame to close, "closed" is sent here directly, and the application quits
            // only when quitWithFrame is set.
            Notify(QStringLiteral("closed"));
            if (m_app.quitWithFrame) QCoreApplication::quit();
        }
        return QStringLiteral("ok");
    }
    return QStringLiteral("error unknown command: ") + command;
}

}  // namespace toliva
