#include "TestSupport.h"
#include "platform/ClipboardService.h"
#include "platform/ShellService.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>
#include <unistd.h>

#include <utility>
#include <vector>

using namespace toliva;

// Opening a document reports a missing file and a missing folder with the
// codes callers turn into their "not found" message.
TEST(ShellServiceTest, MissingFileAndFolderAreReportedApart) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString present = dir.filePath(QStringLiteral("Help.pdf"));
    QFile f(present);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    struct Case {
        QString path;
        int expected;
    } cases[] = {
        {present, 0},
        {dir.filePath(QStringLiteral("Other.pdf")), ShellFileNotFound},
        {dir.filePath(QStringLiteral("Help/Help.pdf")), ShellPathNotFound},
    };
    for (const Case& c : cases) EXPECT_EQ(ShellResultForMissing(c.path), c.expected) << c.path.toStdString();

    RecordingShellService shell;
    ScopedShellService scoped(&shell);
    EXPECT_EQ(shellService().openDocument(cases[2].path), ShellPathNotFound);
    EXPECT_EQ(shellService().openDocument(present), ShellOpened);
    ASSERT_EQ(shell.documents.size(), 2u);
}

// The desktop's opener decides whether a program takes the document, and
// says so only as it ends: an opener that ends with a failure is reported to
// the caller as "no program" (the missing-file answers come at once, without
// the opener). A stand-in opener on the PATH plays the desktop: it fails for
// "none.pdf" and opens everything else.
TEST(ShellServiceTest, AnOpenerThatFindsNoProgramIsReportedWhenItEnds) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString bin = dir.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString log = dir.filePath(QStringLiteral("opened.log"));
    ASSERT_TRUE(test::writeFile(bin + QStringLiteral("/xdg-open"),
                                "#!/bin/sh\n"
                                "echo \"$1\" >> '" +
                                    log.toUtf8() +
                                    "'\n"
                                    "case \"$1\" in *none.pdf) exit 3;; esac\n"
                                    "exit 0\n"));
    ASSERT_TRUE(QFile::setPermissions(bin + QStringLiteral("/xdg-open"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8() + ':' + oldPath);

    const QString opens = dir.filePath(QStringLiteral("opens.pdf"));
    const QString none = dir.filePath(QStringLiteral("none.pdf"));
    ASSERT_TRUE(test::writeFile(opens, "%PDF-"));
    ASSERT_TRUE(test::writeFile(none, "%PDF-"));

    std::vector<std::pair<QString, int>> failed;
    const auto failedFor = [&failed](const QString& path) {
        return [&failed, path](int result) { failed.emplace_back(path, result); };
    };
    DesktopShellService desktop;
    EXPECT_EQ(desktop.openDocument(dir.filePath(QStringLiteral("missing.pdf")), failedFor(QStringLiteral("missing"))),
              ShellFileNotFound);
    // The opener that succeeds ends before the failing one starts.
    EXPECT_EQ(desktop.openDocument(opens, failedFor(opens)), ShellOpened);
    QElapsedTimer clock;
    clock.start();
    while (test::readFile(log).count('\n') < 1 && clock.elapsed() < test::kPatientWaitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(desktop.openDocument(none, failedFor(none)), ShellOpened);
    while (failed.empty() && clock.elapsed() < test::kPatientWaitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();

    // An address goes to the same opener. Neither way copies this process
    // to start it: after a copy, every page of a large document would be
    // shared with it, and each first write to one would fault.
    std::vector<char> document(64 << 20);
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const auto writeEveryPage = [&] {
        for (size_t at = 0; at < document.size(); at += page) ++document[at];
    };
    writeEveryPage();
    const auto minorFaults = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return qint64(usage.ru_minflt);
    };
    const qint64 before = minorFaults();
    const QString address = QStringLiteral("https://example.org/page?a=1&b=2");
    EXPECT_TRUE(desktop.openUrl(address));
    EXPECT_EQ(desktop.openDocument(opens), ShellOpened);
    while (test::readFile(log).count('\n') < 4 && clock.elapsed() < test::kPatientWaitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    writeEveryPage();
    EXPECT_LT(minorFaults() - before, qint64(document.size() / page / 4));
    qputenv("PATH", oldPath);

    EXPECT_EQ(failed, (std::vector<std::pair<QString, int>>{{none, ShellNoAssociation}}));
    const QByteArray opened = test::readFile(log);
    EXPECT_TRUE(opened.startsWith((opens + u'\n' + none + u'\n').toUtf8())) << opened.toStdString();
    // The last two in either order: each opener runs on its own.
    EXPECT_EQ(QSet<QByteArray>({opened.split('\n').value(2), opened.split('\n').value(3)}),
              QSet<QByteArray>({address.toUtf8(), opens.toUtf8()}))
        << opened.toStdString();
}

namespace {

// The children of this process that have ended and not been waited for.
int zombieChildren() {
    int zombies = 0;
    const QString self = QString::number(QCoreApplication::applicationPid());
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        const QByteArray stat = test::readFile(QStringLiteral("/proc/%1/stat").arg(entry));
        // After the command's closing parenthesis: the state, then the parent.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[0] == "Z" && fields[1] == self.toLatin1()) ++zombies;
    }
    return zombies;
}

}  // namespace

// A started program gets its arguments as they were given (a bare name is
// found on the PATH), runs apart from this process and leaves no zombie
// once it ends; one that cannot be started says so.
TEST(ShellServiceTest, AStartedProgramRunsWithItsArgumentsAndIsWaitedFor) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("out"));
    DesktopShellService desktop;
    const int zombiesBefore = zombieChildren();
    ASSERT_TRUE(desktop.startProgram(QStringLiteral("sh"),
                                     {QStringLiteral("-c"),
                                      QStringLiteral("printf '%s|%s' \"$1\" \"$2\" > \"$3.tmp\" && "
                                                     "cut -d' ' -f6 /proc/$$/stat > \"$3.sid\" && "
                                                     "mv \"$3.tmp\" \"$3\""),
                                      QStringLiteral("sh"), QStringLiteral("a b"), QStringLiteral("\u00e9 $x"), out}));
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(out) && clock.elapsed() < test::kPatientWaitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(QString::fromLocal8Bit(test::readFile(out)), QStringLiteral("a b|\u00e9 $x"));
    // A session of its own: not this process's.
    const QByteArray session = test::readFile(out + QStringLiteral(".sid")).trimmed();
    EXPECT_FALSE(session.isEmpty());
    EXPECT_NE(session.toLongLong(), qint64(getsid(0)));
    // The program ended: it is waited for.
    while (zombieChildren() > zombiesBefore && clock.elapsed() < test::kPatientWaitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(zombieChildren(), zombiesBefore);

    EXPECT_FALSE(desktop.startProgram(dir.filePath(QStringLiteral("missing")), {}));
    EXPECT_FALSE(desktop.startProgram(out, {}));  // not executable
    EXPECT_FALSE(desktop.startProgram(QString(), {}));
}

// The recording service plays an opener that gives up later: its answer
// reaches the caller through the event loop, after the call returned.
TEST(ShellServiceTest, TheRecordingServicePlaysAnOpenerThatGivesUpLater) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString present = dir.filePath(QStringLiteral("Help.pdf"));
    ASSERT_TRUE(test::writeFile(present, "%PDF-"));
    RecordingShellService shell;
    shell.laterResult = ShellNoAssociation;
    ScopedShellService scoped(&shell);
    std::vector<int> failed;
    EXPECT_EQ(shellService().openDocument(present, [&failed](int result) { failed.push_back(result); }), ShellOpened);
    EXPECT_TRUE(failed.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(failed, std::vector<int>{ShellNoAssociation});
    // A missing document is said at once, and nothing more later.
    EXPECT_EQ(shellService().openDocument(dir.filePath(QStringLiteral("Other.pdf")),
                                          [&failed](int result) { failed.push_back(result); }),
              ShellFileNotFound);
    QCoreApplication::processEvents();
    EXPECT_EQ(failed.size(), 1u);
}

// The in-memory clipboard replaces its contents on every write, as the
// system clipboard does.
// A started program runs with its arguments as given (a blank and a
// non-ASCII letter inside one), in a session of its own, with none of this
// program's descriptors beyond the standard three; a program that cannot be
// started is reported at once.
TEST(ShellServiceTest, StartedProgramsRunDetachedWithTheirArguments) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("r\u00e9sult file"));
    QFile held(dir.filePath(QStringLiteral("held")));
    ASSERT_TRUE(held.open(QIODevice::WriteOnly));  // a descriptor the child must not see
    DesktopShellService shell;
    // The group's output goes to the file as a whole once the group ends;
    // "end" tells that it has.
    const QString script = QStringLiteral(
        "{ echo \"$1\"; [ \"$(cut -d' ' -f6 /proc/$$/stat)\" = \"$$\" ] && echo own-session; "
        "set -- /proc/$$/fd/*; echo $#; echo end; } > \"$2\"");
    ASSERT_TRUE(shell.startProgram(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, QStringLiteral("sh"),
                                                               QStringLiteral("two w\u00f6rds"), out}));
    auto written = [&out] {
        QFile result(out);
        return result.open(QIODevice::ReadOnly) ? QString::fromUtf8(result.readAll()) : QString();
    };
    QElapsedTimer waited;
    waited.start();
    while (!written().endsWith(QStringLiteral("end\n")) && waited.elapsed() < 120000) QThread::msleep(20);
    const QStringList lines = written().split(u'\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("two w\u00f6rds"));
    EXPECT_EQ(lines[1], QStringLiteral("own-session"));
    // 0, 1, 2, the copy of the standard output the shell keeps while the
    // group's goes to the file, and the folder it reads to count them.
    EXPECT_LE(lines[2].toInt(), 5) << lines[2].toStdString();

    EXPECT_FALSE(shell.startProgram(dir.filePath(QStringLiteral("no such program")), {}));
}

TEST(ShellServiceTest, MemoryClipboardReplacesContents) {
    MemoryClipboardService clip;
    ScopedClipboardService scoped(&clip);
    clipboardService().setData(QStringLiteral("application/x-test"), "abc");
    clipboardService().setText(QStringLiteral("x"));
    EXPECT_FALSE(clipboardService().hasFormat(QStringLiteral("application/x-test")));
    EXPECT_EQ(clipboardService().text(), QStringLiteral("x"));
    clipboardService().clear();
    EXPECT_TRUE(clipboardService().text().isEmpty());
    EXPECT_EQ(clip.writes, 2);
    EXPECT_EQ(clip.clears, 1);
}
