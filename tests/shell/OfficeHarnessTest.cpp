// The office add-in's side played against the program itself: an embedded
// instance is started, handed an item's storage and a verb over its link,
// and what it saved and left in the registry is read back.
#include "ShellTestSupport.h"

#include "../sheet/SheetTestSupport.h"
#include "common/ScratchProgramFolder.h"
#include "common/TestSupport.h"
#include "model/tree/EqBuilder.h"
#include "model/tree/EqModel.h"
#include "platform/Archive.h"
#include "platform/SafeFile.h"
#include "platform/emf/EmfCheck.h"
#include "shell/OfficeLink.h"
#include "shell/core/AfxFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <cstring>

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace toliva::test {
namespace {

#ifdef TOLIVA_PATH

// One embedded instance and the container's end of its link.
class Container {
public:
    // Starts the program as an embedded instance (the -Embedding argument) with the given folder
    // as TOLIVA_HOME and the offscreen platform, so no window reaches a display. Its output is
    // forwarded to the test's own channels.
    explicit Container(const QString& home) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TOLIVA_HOME"), home);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        KeepUpdateCheckLocal(env);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(ProgramInCopy(QStringLiteral(TOLIVA_PATH)), {QStringLiteral("-Embedding")});
    }
    // An instance still running when the container goes, for example after an ASSERT has left a
    // test early, is killed and waited for without a time limit.
    ~Container() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(-1);
        }
    }
    bool connect() {
        if (!m_process.waitForStarted(-1)) return false;
        QElapsedTimer clock;
        clock.start();
        // The link may not be listening yet when the process has started. Connecting is tried
        // again every 100 ms, each try waiting up to 500 ms, until kPatientWaitMs has passed.
        // False means it never answered.
        while (clock.elapsed() < kPatientWaitMs) {
            m_socket.connectToServer(OfficeLinkName(m_process.processId()));
            if (m_socket.waitForConnected(500)) return true;
            QThread::msleep(100);
        }
        return false;
    }
    // Sends a command and returns its answer, keeping the notices that came
    // before it.
    QString ask(const QString& command) {
        m_socket.write((command + QLatin1Char('\n')).toUtf8());
        m_socket.flush();
        // Lines other than ok, error… and state… are notices, such as "closed" or "saved <path>",
        // and are kept in the order they came. An empty line (link closed or patience gone) is
        // returned as the answer, so the caller's check fails instead of waiting forever.
        while (true) {
            const QString line = nextLine();
            if (line.isEmpty() || line == QLatin1String("ok") || line.startsWith(QLatin1String("error")) ||
                line.startsWith(QLatin1String("state")))
                return line;
            notices << line;
        }
    }
    // Sends bytes as they are; the first line that comes back.
    QString sendRaw(const QByteArray& bytes) {
        m_socket.write(bytes);
        QElapsedTimer clock;
        clock.start();
        // Waits until all bytes are written. A readable line, a dropped link or the end of
        // kPatientWaitMs also ends the wait, because the instance can answer and close before it
        // has taken every byte.
        while (m_socket.bytesToWrite() > 0 && !m_socket.canReadLine() &&
               m_socket.state() == QLocalSocket::ConnectedState && clock.elapsed() < kPatientWaitMs)
            m_socket.waitForBytesWritten(100);
        return nextLine();
    }
    // A container that writes a line without end on a connection of its
    // own: how many bytes went before the instance closed it, and what it
    // answered (empty when it never did).
    QString writeWithoutEnd(qint64 limit, qint64* sent) {
        *sent = 0;
        // A plain socket is used instead of QLocalSocket so that each send() reports the bytes the
        // kernel actually took, and *sent counts what left rather than what was queued.
        // SOCK_CLOEXEC keeps the descriptor out of child processes.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return {};
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(OfficeLinkName(m_process.processId()));
        // The address is zero-initialised and at most sun_path's size minus one is copied, so the
        // path always keeps a terminating zero. A longer path is cut.
        std::memcpy(address.sun_path, path.constData(), std::min(size_t(path.size()), sizeof(address.sun_path) - 1));
        // Only whole seconds are set: a patience of 5500 ms would become a 5 s send and receive
        // timeout.
        timeval wait{kPatientWaitMs / 1000, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        QString answer;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            // 1 MiB chunks of 'a' with no newline. The loop ends at the limit or when send() fails
            // or returns 0, as it does once the instance has closed. MSG_NOSIGNAL keeps a closed
            // peer from raising SIGPIPE in the test process.
            const QByteArray chunk(1 << 20, 'a');
            while (*sent < limit) {
                const ssize_t n = ::send(fd, chunk.constData(), size_t(chunk.size()), MSG_NOSIGNAL);
                if (n <= 0) break;
                *sent += n;
            }
            QByteArray reply;
            char c = 0;
            while (::recv(fd, &c, 1, 0) == 1 && c != '\n') reply.append(c);
            answer = QString::fromUtf8(reply);
        }
        ::close(fd);
        return answer;
    }
    // Whether the instance closed this connection.
    bool closedByInstance() {
        QElapsedTimer clock;
        clock.start();
        // Polls in 200 ms steps. A link still connected after kPatientWaitMs counts as not closed.
        while (m_socket.state() == QLocalSocket::ConnectedState && clock.elapsed() < kPatientWaitMs)
            m_socket.waitForDisconnected(200);
        return m_socket.state() == QLocalSocket::UnconnectedState;
    }
    // A new connection to the same instance.
    bool reconnect() {
        // abort() drops the old connection at once, without flushing, before the new one is made.
        m_socket.abort();
        m_socket.connectToServer(OfficeLinkName(m_process.processId()));
        return m_socket.waitForConnected(kPatientWaitMs);
    }
    // Waits for the process to end, collecting the notices it sent.
    bool finished() {
        // Notices are drained until the link closes or goes quiet. Only then is the process
        // awaited, without a time limit, and it must have exited normally with code 0.
        while (m_socket.state() == QLocalSocket::ConnectedState) {
            const QString line = nextLine();
            if (line.isEmpty()) break;
            notices << line;
        }
        return m_process.waitForFinished(-1) && m_process.exitStatus() == QProcess::NormalExit &&
               m_process.exitCode() == 0;
    }
    QStringList notices;

private:
    // The next line the program sends; empty when it closed the link.
    QString nextLine() {
        // Bytes already buffered are still read out after the link has closed. Empty is returned
        // only when nothing is left, or when kPatientWaitMs passes without a full line. trimmed()
        // drops the newline and any surrounding blanks.
        QElapsedTimer clock;
        clock.start();
        while (!m_socket.canReadLine()) {
            if (m_socket.state() != QLocalSocket::ConnectedState && !m_socket.bytesAvailable()) return {};
            if (clock.elapsed() > kPatientWaitMs) return {};
            m_socket.waitForReadyRead(200);
        }
        return QString::fromUtf8(m_socket.readLine()).trimmed();
    }
    QProcess m_process;
    QLocalSocket m_socket;
};

class OfficeHarnessTest : public ShellFixture {};

TEST_F(OfficeHarnessTest, VerbOneShowsTheWindowAndCloseEndsTheInstance) {
    Container container(home());
    ASSERT_TRUE(container.connect());
    const QString storage = home() + QStringLiteral("shown.afx");
    EXPECT_EQ(container.ask(QStringLiteral("open ") + storage), "ok");
    EXPECT_EQ(container.ask(QStringLiteral("verb 1")), "ok");
    EXPECT_EQ(container.ask(QStringLiteral("state")), "state visible=1 modified=0 job=1 embedded=1");
    container.ask(QStringLiteral("close"));
    EXPECT_TRUE(container.finished());
    EXPECT_TRUE(container.notices.contains(QStringLiteral("closed")));
    // Once the instance has ended, the occupy value it keeps under the office-commands key must
    // read "0".
    EXPECT_EQ(readString(kWordCmds, QStringLiteral("TolivaOccupy")), "0");
}

TEST_F(OfficeHarnessTest, ALineLongerThanAnyCommandIsRefusedAndItsConnectionClosed) {
    Container container(home());
    ASSERT_TRUE(container.connect());
    // One byte more than a line may hold: refused, and the connection goes.
    EXPECT_EQ(container.sendRaw(QByteArray(kMaxOfficeLinkLine + 1, 'a')), "error line too long");
    EXPECT_TRUE(container.closedByInstance());
    // A container that never stops: cut off long before 400 megabytes.
    qint64 sent = 0;
    // 400 << 20 is 419430400 bytes offered. The instance must close the connection before 16 << 20
    // of them were sent, so it stops reading long before the line would end.
    EXPECT_EQ(container.writeWithoutEnd(qint64(400) << 20, &sent), "error line too long");
    EXPECT_LT(sent, qint64(16) << 20);
    // The instance goes on serving other connections.
    ASSERT_TRUE(container.reconnect());
    EXPECT_EQ(container.ask(QStringLiteral("state")), "state visible=0 modified=0 job=0 embedded=0");
    // A line of the longest length taken is still read as a command.
    EXPECT_EQ(container.ask(QStringLiteral("verb ") + QString(int(kMaxOfficeLinkLine) - 7, QLatin1Char('9'))),
              QStringLiteral("error not a verb: ") + QString(int(kMaxOfficeLinkLine) - 7, QLatin1Char('9')));
    container.ask(QStringLiteral("close"));
    EXPECT_TRUE(container.finished());
}

TEST_F(OfficeHarnessTest, JobsSaveTheEmbeddingAndEndTheInstance) {
    struct Case {
        int job;
        const char* waitingConvert;
        bool drawn;  // the job copied the item, whose picture gave the extent
    };
    for (const Case c : {Case{3, "<none>", false}, Case{14, "<none>", false}, Case{32, "1", true}}) {
        SCOPED_TRACE(c.job);
        // The key is cleared for each case, so values left by an earlier case cannot make the
        // registry checks pass.
        RegistryStore::instance().deleteKey(kWordCmds);
        const QString storage = home() + QStringLiteral("job%1.afx").arg(c.job);
        int option = 0;  // the option job 3 switches
        {
            EqModel eq;
            // The default of a fresh equation's first int setting. Job 3 must save it switched;
            // the other jobs must keep it.
            option = eq.settings.ints[0];
            QString reason;
            // The stored extents 1234 x 567 let the test tell a kept extent from one taken from a
            // drawn picture.
            ASSERT_TRUE(WriteAfxFile(storage, AfxArchiveBytes(&eq, 1234.0f, 567.0f), &reason));
        }
        Container container(home());
        ASSERT_TRUE(container.connect());
        EXPECT_EQ(container.ask(QStringLiteral("open ") + storage), "ok");
        EXPECT_EQ(container.ask(QStringLiteral("verb %1").arg(c.job)), "ok");
        ASSERT_TRUE(container.finished());
        EXPECT_TRUE(container.notices.contains(QStringLiteral("saved ") + storage));
        EXPECT_EQ(readString(kWordCmds, QStringLiteral("WaitingConvert")), c.waitingConvert);
        EXPECT_EQ(readString(kWordCmds, QStringLiteral("DocEnvSize")), "0");

        AfxContent content;
        QString reason;
        ASSERT_TRUE(ReadAfxFile(storage, content, &reason)) << reason.toStdString();
        // A drawn item's extent comes from its picture and must be positive and smaller than the
        // 1234 written. Any other job leaves it exactly as stored.
        if (c.drawn) {
            EXPECT_GT(content.extentX, 0.0f);
            EXPECT_LT(content.extentX, 1234.0f);
        } else {
            EXPECT_FLOAT_EQ(content.extentX, 1234.0f);
        }
        // If the default is 0, job 3 saves 1; if it is any other value, job 3 saves 0.
        EXPECT_EQ(content.equation->settings.ints[0], c.job == 3 ? (option ? 0 : 1) : option);
    }
}

TEST_F(OfficeHarnessTest, PictureOfTheItemThenAJobSavesTheEmbedding) {
    const QString storage = home() + QStringLiteral("drawn.afx");
    {
        EqModel eq;
        EqBuilder b(&eq);
        b.text(b.line(), u"x", EqTypeCharItalic);
        QString reason;
        ASSERT_TRUE(WriteAfxFile(storage, AfxArchiveBytes(&eq, 300.0f, 200.0f), &reason));
    }
    Container container(home());
    ASSERT_TRUE(container.connect());
    EXPECT_EQ(container.ask(QStringLiteral("open ") + storage), "ok");
    EXPECT_EQ(container.ask(QStringLiteral("verb 1")), "ok");
    const QString path = home() + QStringLiteral("shown.wmf");
    // draw writes the item's picture to the given path. Without a path the command must answer
    // with an error.
    EXPECT_EQ(container.ask(QStringLiteral("draw ") + path), "ok");
    EXPECT_TRUE(container.ask(QStringLiteral("draw ")).startsWith(QLatin1String("error")));

    QByteArray picture;
    ASSERT_TRUE(ReadFileCapped(path, kMaxInputFileBytes, &picture, nullptr));
    const emf::MetafileCheck check = emf::checkWmf(picture);
    ASSERT_TRUE(check.ok) << check.problem.toStdString();
    // The escapes in order: the baseline first, then the LaTeX text.
    QList<QByteArray> comments;
    // Starts past a 22-byte placeable header and the 18-byte header after it. Each record holds
    // its size in 16-bit words (32 bits), its function (16 bits), then for an escape its number
    // and data length (16 bits each), with the data from byte 10. A size under 3 stops the walk,
    // since it cannot hold a record header and would never advance.
    for (qsizetype at = 22 + 18; at + 6 <= picture.size();) {
        const quint32 words = qFromLittleEndian<quint32>(picture.constData() + at);
        if (words < 3) break;
        if (qFromLittleEndian<quint16>(picture.constData() + at + 4) == 0x0626)
            comments << picture.mid(at + 10, qFromLittleEndian<quint16>(picture.constData() + at + 8));
        at += qsizetype(words) * 2;
    }
    ASSERT_GE(comments.size(), 2);
    EXPECT_EQ(comments[0].size(), 12);
    EXPECT_TRUE(comments[0].startsWith("MathType"));
    // The 12-byte first comment ends in a little-endian int16, the baseline, which is positive for
    // a drawn equation.
    EXPECT_GT(qFromLittleEndian<qint16>(comments[0].constData() + 10), 0);
    EXPECT_TRUE(comments[1].startsWith("TL-TEX-1"));
    // After the text comment's 16-byte head come UTF-16 little-endian units, so the letter x
    // appears as the bytes 'x' and 0.
    EXPECT_TRUE(comments[1].mid(16).contains(QByteArray("x\0", 2)));

    // A job sent after the picture still saves and ends the instance, and the saved item keeps its
    // single line.
    EXPECT_EQ(container.ask(QStringLiteral("verb 3")), "ok");
    ASSERT_TRUE(container.finished());
    EXPECT_TRUE(container.notices.contains(QStringLiteral("saved ") + storage));
    AfxContent content;
    QString reason;
    ASSERT_TRUE(ReadAfxFile(storage, content, &reason)) << reason.toStdString();
    EXPECT_EQ(content.equation->lines.size(), 1u);
}

#endif

}  // namespace
}  // namespace toliva::test
