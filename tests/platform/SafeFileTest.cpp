#include "platform/SafeFile.h"

#include "common/TestSupport.h"
#include "platform/Archive.h"
#include "platform/Folders.h"
#include "platform/LangTable.h"
#include "platform/UserFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <functional>
#include <set>

#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace toliva;

namespace {

// Runs write in a child process whose files may grow to at most limit bytes
// (SIGXFSZ ignored, so a write beyond it fails with EFBIG, as on a full disk)
// and returns the text it returned, or "no answer" when the child died.
QString runWithFileSizeLimit(qint64 limit, const std::function<QString()>& write) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return QStringLiteral("no pipe");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit r {};
        r.rlim_cur = r.rlim_max = rlim_t(limit);
        ::setrlimit(RLIMIT_FSIZE, &r);
        const QByteArray answer = write().toUtf8();
        const bool sent = ::write(pipeFds[1], answer.constData(), size_t(answer.size())) == answer.size();
        ::_exit(sent ? 0 : 1);
    }
    ::close(pipeFds[1]);
    QByteArray answer;
    char chunk[1024];
    for (ssize_t n; (n = ::read(pipeFds[0], chunk, sizeof chunk)) > 0;) answer.append(chunk, n);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (pid < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return QStringLiteral("no answer");
    return QString::fromUtf8(answer);
}

std::set<QByteArray> namesIn(const QString& folder) {
    std::set<QByteArray> names;
    DIR* dir = ::opendir(EncodeFileName(folder).constData());
    while (const dirent* e = dir ? ::readdir(dir) : nullptr) {
        const QByteArray name(e->d_name);
        if (name != "." && name != "..") names.insert(name);
    }
    if (dir) ::closedir(dir);
    return names;
}

const QByteArray kOld = "the old contents";

// The two ways a file is saved: the helper itself and a storing archive.
QString writeDirectly(const QString& path, const QByteArray& bytes) {
    QString reason;
    return WriteFileSafely(path, bytes, &reason) ? QStringLiteral("written") : reason;
}

QString writeThroughArchive(const QString& path, const QByteArray& bytes) {
    try {
        Archive ar = Archive::openFile(path, Archive::Store);
        ar.writeBytes(bytes.constData(), bytes.size());
        ar.close();
        return QStringLiteral("written");
    } catch (const FileException& e) {
        return QString::fromUtf8(e.what());
    }
}

}  // namespace

// A write that fails part way (here at a file-size limit, as on a full disk)
// keeps the old file whole, leaves no temporary file behind and reports the
// system's reason; for a file far below and far above a write buffer's size.
TEST(SafeFile, AFailedWriteKeepsTheOldFileAndSaysWhy) {
    struct Case {
        const char* name;
        QString (*write)(const QString&, const QByteArray&);
        qint64 size;
        qint64 limit;
        const char* reason;
    };
    const Case cases[] = {
        {"small, direct", writeDirectly, 100, 20, "File too large"},
        {"large, direct", writeDirectly, 1 << 20, 64 << 10, "File too large"},
        {"small, archive", writeThroughArchive, 100, 20, "cannot write %1: File too large"},
        {"large, archive", writeThroughArchive, 1 << 20, 64 << 10, "cannot write %1: File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchFolder dir;
        const QString path = dir.file(QStringLiteral("a.bin"));
        ASSERT_TRUE(test::writeFile(path, kOld));
        const QByteArray bytes(c.size, 'x');
        const QString answer = runWithFileSizeLimit(c.limit, [&] { return c.write(path, bytes); });
        EXPECT_EQ(answer, QString::fromLatin1(c.reason).arg(path));
        EXPECT_EQ(test::readFile(path), kOld);
        EXPECT_EQ(namesIn(dir.path()), std::set<QByteArray>{"a.bin"});
        // Without the limit the same write goes through.
        EXPECT_EQ(c.write(path, bytes), QStringLiteral("written"));
        EXPECT_EQ(test::readFile(path), bytes);
    }
}

// A replaced file keeps its permissions; a symbolic link stays a link and the
// file it names is replaced.
TEST(SafeFile, ReplacesTheFileALinkNamesAndKeepsItsPermissions) {
    test::ScratchFolder dir;
    const QString file = dir.file(QStringLiteral("file"));
    const QString link = dir.file(QStringLiteral("link"));
    ASSERT_TRUE(test::writeFile(file, kOld));
    ASSERT_EQ(::chmod(EncodeFileName(file).constData(), 0600), 0);
    ASSERT_EQ(::symlink("file", EncodeFileName(link).constData()), 0);

    QString reason;
    ASSERT_TRUE(WriteFileSafely(link, "new", &reason)) << reason.toStdString();
    EXPECT_EQ(test::readFile(file), QByteArray("new"));
    struct stat st;
    ASSERT_EQ(::lstat(EncodeFileName(link).constData(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::stat(EncodeFileName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(namesIn(dir.path()), (std::set<QByteArray>{"file", "link"}));
}

// A file without write permission for the user is not replaced, though its
// folder would let the new contents be renamed over it; through a link too.
// The mode bits decide where no one may write, so this holds for the
// super-user as well. A file the user may write is replaced as before.
TEST(SafeFile, RefusesToReplaceAReadOnlyFile) {
    struct Case {
        mode_t mode;
        bool throughLink;
        bool replaced;
    };
    const Case cases[] = {
        {0444, false, false}, {0400, false, false}, {0444, true, false},
        {0000, false, false}, {0644, false, true},  {0600, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.mode << (c.throughLink ? " link" : ""));
        test::ScratchFolder dir;
        const QString file = dir.file(QStringLiteral("file"));
        ASSERT_TRUE(test::writeFile(file, kOld));
        QString target = file;
        if (c.throughLink) {
            target = dir.file(QStringLiteral("link"));
            ASSERT_EQ(::symlink("file", EncodeFileName(target).constData()), 0);
        }
        ASSERT_EQ(::chmod(EncodeFileName(file).constData(), c.mode), 0);
        QString reason;
        EXPECT_EQ(WriteFileSafely(target, "new", &reason), c.replaced) << reason.toStdString();
        ::chmod(EncodeFileName(file).constData(), 0600);
        EXPECT_EQ(test::readFile(file), c.replaced ? QByteArray("new") : kOld);
        if (!c.replaced) {
            EXPECT_EQ(reason, FileErrorText(EACCES));
        }
        EXPECT_EQ(namesIn(dir.path()).size(), c.throughLink ? 2u : 1u);
    }
}

// Only a regular file (or none) is replaced; whatever else is there stays.
TEST(SafeFile, RefusesTargetsThatAreNotRegularFiles) {
    test::ScratchFolder dir;
    const QByteArray fifo = EncodeFileName(dir.file(QStringLiteral("fifo")));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    ASSERT_EQ(::symlink("nothing", EncodeFileName(dir.file(QStringLiteral("dangling"))).constData()), 0);
    struct Case {
        QString path;
        const char* reason;
    };
    const QString notRegular = NotRegularFileText();
    const Case cases[] = {
        {dir.file(QStringLiteral("fifo")), nullptr},
        {dir.file(QStringLiteral("folder")), nullptr},
        {dir.file(QStringLiteral("dangling")), nullptr},
        {QString(), "no file name"},
        {dir.file(QStringLiteral("no/such/folder/x")), "The file or folder does not exist."},
    };
    for (const Case& c : cases) {
        QString reason;
        EXPECT_FALSE(WriteFileSafely(c.path, "new", &reason)) << c.path.toStdString();
        EXPECT_EQ(reason, c.reason ? QString::fromLatin1(c.reason) : notRegular) << c.path.toStdString();
    }
    struct stat st;
    ASSERT_EQ(::stat(fifo.constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(namesIn(dir.path()), (std::set<QByteArray>{"dangling", "fifo", "folder"}));
    EXPECT_THROW(Archive::openFile(QString(), Archive::Store), FileException);
    EXPECT_THROW(Archive::openFile(QString(), Archive::Load), FileException);
}

// A program run from a folder without its language files (a build tool, a
// damaged installation) still says why a file could not be read, in the
// built-in words, though reading the language file fails the same way.
TEST(SafeFile, AReasonIsGivenWithoutTheLanguageFiles) {
    const QString shipped = programFolder();
    test::ScratchFolder empty;
    SetProgramFolder(empty.path());
    QByteArray bytes;
    QString reason;
    const bool read = ReadFileCapped(empty.file(QStringLiteral("missing")), 10, &bytes, &reason);
    SetProgramFolder(shipped);
    EXPECT_FALSE(read);
    EXPECT_EQ(reason, QStringLiteral("The file or folder does not exist."));
}

// A file above the cap is refused with both sizes named, before it is read;
// one at the cap is read whole.
TEST(SafeFile, ReadingIsCapped) {
    test::ScratchFolder dir;
    const QString path = dir.file(QStringLiteral("a.bin"));
    ASSERT_TRUE(test::writeFile(path, QByteArray(1000, 'x')));
    struct Case {
        qint64 cap;
        bool read;
        const char* reason;
    };
    const Case cases[] = {
        {1000, true, ""},
        {999, false, "the file is 1000 bytes, more than the limit of 999 bytes"},
    };
    for (const Case& c : cases) {
        QByteArray bytes;
        QString reason;
        EXPECT_EQ(ReadFileCapped(path, c.cap, &bytes, &reason), c.read) << c.cap;
        EXPECT_EQ(reason, QLatin1String(c.reason));
        EXPECT_EQ(bytes.size(), c.read ? 1000 : 0);
    }
    QByteArray bytes;
    QString reason;
    EXPECT_FALSE(ReadFileCapped(dir.file(QStringLiteral("missing")), 10, &bytes, &reason));
    EXPECT_EQ(reason, QStringLiteral("The file or folder does not exist."));

    // The archive's load keeps to the input cap and says so.
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(kMaxInputFileBytes + 1));  // sparse
    }
    try {
        Archive::openFile(path, Archive::Load);
        FAIL() << "no exception";
    } catch (const FileException& e) {
        EXPECT_EQ(e.cause(), FileException::CannotOpen);
        EXPECT_EQ(e.reason(), QStringLiteral("the file is 67108865 bytes, more than the limit of 67108864 bytes"));
    }
}

// Every name the system can hand over comes back byte for byte; valid UTF-8
// decodes as Qt decodes it.
TEST(SafeFile, FileNamesRoundTripByteForByte) {
    struct Case {
        QByteArray native;
        bool utf8;
    };
    const Case cases[] = {
        {"plain.eqs", true},
        {"\xc3\xa9t\xc3\xa9.eqs", true},  // é
        {"\xf0\x9d\x91\xa5.eqs", true},   // U+1D465, a surrogate pair in UTF-16
        {"\xf0\x90\x82\x80", true},       // U+10080: low surrogate U+DC80 inside a pair
        {"a\xff"
         "b.eqs",
         false},                              // a byte that is never UTF-8
        {"\xc0\xaf", false},                  // an overlong '/'
        {"\xed\xa0\x80", false},              // an encoded surrogate
        {"\xe2\x82", false},                  // a cut sequence
        {"\xf4\x90\x80\x80", false},          // above U+10FFFF
        {"\xf0\x90\x82\x80\x80\xff", false},  // a pair followed by stray bytes
    };
    for (const Case& c : cases) {
        const QString name = DecodeFileName(c.native);
        EXPECT_EQ(EncodeFileName(name), c.native) << c.native.toHex().constData();
        if (c.utf8) {
            EXPECT_EQ(name, QFile::decodeName(c.native)) << c.native.toHex().constData();
        }
    }
}

// A save killed before its rename leaves a hidden temporary file beside the
// document. The next save into that folder removes such leftovers once they
// are a day old; a younger one (another copy's save in progress), other
// names, folders and links of that name stay.
TEST(SafeFile, TheFirstSaveIntoAFolderRemovesItsOldLeftovers) {
    test::ScratchFolder dir;
    const auto make = [&](const char* name, qint64 ageSeconds) {
        const QString path = dir.file(QString::fromLatin1(name));
        EXPECT_TRUE(test::writeFile(path, "left over"));
        const struct timespec times[2] = {{::time(nullptr) - ageSeconds, 0}, {::time(nullptr) - ageSeconds, 0}};
        EXPECT_EQ(::utimensat(AT_FDCWD, EncodeFileName(path).constData(), times, 0), 0) << name;
    };
    const qint64 day = kStaleTemporarySeconds;
    make(".toliva-save-1a2b3c4d.tmp", day + 60);   // a killed save: goes
    make(".toliva-save-0.tmp", 30 * day);          // goes
    make(".toliva-save-5e6f.tmp", day - 600);      // younger than a day: stays
    make(".toliva-save-XYZ.tmp", 30 * day);        // not a name of ours: stays
    make(".toliva-save-123456789.tmp", 30 * day);  // longer than ours: stays
    make("notes.tmp", 30 * day);                   // stays
    make("target.bin", 30 * day);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral(".toliva-save-abc.tmp")));  // a folder: stays
    const QByteArray link = EncodeFileName(dir.file(QStringLiteral(".toliva-save-def.tmp")));
    ASSERT_EQ(::symlink("target.bin", link.constData()), 0);
    const struct timespec old[2] = {{::time(nullptr) - 30 * day, 0}, {::time(nullptr) - 30 * day, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, link.constData(), old, AT_SYMLINK_NOFOLLOW), 0);

    ASSERT_EQ(writeDirectly(dir.file(QStringLiteral("document.afx")), "new"), QStringLiteral("written"));
    const std::set<QByteArray> expected{".toliva-save-5e6f.tmp",
                                        ".toliva-save-XYZ.tmp",
                                        ".toliva-save-123456789.tmp",
                                        "notes.tmp",
                                        "target.bin",
                                        ".toliva-save-abc.tmp",
                                        ".toliva-save-def.tmp",
                                        "document.afx"};
    EXPECT_EQ(namesIn(dir.path()), expected);
    EXPECT_EQ(test::readFile(dir.file(QStringLiteral("target.bin"))), "left over");
}

// A named pipe, a device, a socket or a folder given where a file is read is
// refused at once with the reason, never waited on: opening a pipe for
// reading would otherwise wait for a writer that never comes. A regular file
// is read with blocking reads as before.
TEST(SafeFile, ReadersRefuseWhatIsNotARegularFileWithoutWaiting) {
    test::ScratchFolder dir;
    const QString fifo = dir.file(QStringLiteral("x.afx"));
    ASSERT_EQ(::mkfifo(EncodeFileName(fifo).constData(), 0600), 0);
    const QString picture = dir.file(QStringLiteral("x.png"));
    ASSERT_EQ(::mkfifo(EncodeFileName(picture).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    const QString socketPath = dir.file(QStringLiteral("socket"));
    const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listening, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketName = EncodeFileName(socketPath);
    ASSERT_LT(size_t(socketName.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketName.constData(), size_t(socketName.size()));
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const QString regular = dir.file(QStringLiteral("plain.txt"));
    ASSERT_TRUE(test::writeFile(regular, "plain"));
    const QString linkToFifo = dir.file(QStringLiteral("link.afx"));
    ASSERT_EQ(::symlink("x.afx", EncodeFileName(linkToFifo).constData()), 0);

    for (const QString& path :
         {fifo, picture, linkToFifo, dir.file(QStringLiteral("folder")), socketPath, QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(path.toStdString());
        QByteArray bytes;
        QString reason;
        EXPECT_FALSE(ReadFileCapped(path, kMaxInputFileBytes, &bytes, &reason));
        EXPECT_EQ(reason, NotRegularFileText());
        EXPECT_TRUE(ReadImageFile(path).isNull());
        EXPECT_FALSE(IsRegularFile(path));
        // A language table or a data file at such a path reads as missing.
        LangTable table;
        OpenLangTableFile(table, QStringLiteral("en"), path);
        EXPECT_FALSE(table.root);
    }
    ::close(listening);
    EXPECT_FALSE(NotRegularFileText().isEmpty());

    const int fd = OpenFileForReading(regular, nullptr);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    ::close(fd);
    EXPECT_TRUE(IsRegularFile(regular));
    QByteArray bytes;
    EXPECT_TRUE(ReadFileCapped(regular, 100, &bytes, nullptr));
    EXPECT_EQ(bytes, "plain");
}

// The file dialog shows a name that is not valid UTF-8 with U+FFFD for its
// odd bytes (in the folders on the way as well); the name it hands back is
// turned into the file with those bytes. A name two files would show alike
// and a path that names a file as it stands stay as they are.
TEST(SafeFile, NamesShownWithReplacementCharactersFindTheirFile) {
    test::ScratchFolder dir;
    const QByteArray root = EncodeFileName(dir.path());
    ASSERT_EQ(::mkdir((root + "/sub\xfe").constData(), 0700), 0);
    const QByteArray file = root + "/sub\xfe/n\xff\xe9.afx";
    ASSERT_TRUE(WriteFileSafely(DecodeFileName(file), "document", nullptr));
    ASSERT_TRUE(WriteFileSafely(DecodeFileName(root + "/twin\xfa"), "one", nullptr));
    ASSERT_TRUE(WriteFileSafely(DecodeFileName(root + "/twin\xfb"), "two", nullptr));
    ASSERT_TRUE(test::writeFile(dir.file(QStringLiteral("a\uFFFDb")), "real"));

    const QString shown = QFile::decodeName(file);
    ASSERT_TRUE(shown.contains(QChar::ReplacementCharacter));
    EXPECT_EQ(EncodeFileName(ResolveShownFileName(shown)), file);
    QByteArray bytes;
    EXPECT_TRUE(ReadFileCapped(ResolveShownFileName(shown), 100, &bytes, nullptr));
    EXPECT_EQ(bytes, "document");

    const QString twin = QFile::decodeName(root + "/twin\xfa");
    EXPECT_EQ(ResolveShownFileName(twin), twin);
    EXPECT_EQ(ResolveShownFileName(dir.file(QStringLiteral("a\uFFFDb"))), dir.file(QStringLiteral("a\uFFFDb")));
    EXPECT_EQ(ResolveShownFileName(dir.file(QStringLiteral("plain"))), dir.file(QStringLiteral("plain")));
}

// A save killed at exit leaves its temporary file; the name carries the
// writer's process, so the next start removes it at once when that process
// is gone. A save of a running process (this one, a live child) stays, as
// does a file of another user; the older names without a process still wait
// for a day.
TEST(SafeFile, LeftoversOfSavesWhoseProcessIsGoneAreRemovedAtOnce) {
    test::ScratchFolder dir;
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    int hold[2];
    ASSERT_EQ(::pipe(hold), 0);
    const pid_t running = ::fork();
    if (running == 0) {
        char c;
        ::close(hold[1]);
        while (::read(hold[0], &c, 1) < 0) {
        }
        ::_exit(0);
    }
    ASSERT_GT(running, 0);
    ::close(hold[0]);

    const QByteArray root = EncodeFileName(dir.path());
    const auto leftover = [&](qint64 pid) {
        const QByteArray path = TemporaryFileName(root, pid);
        EXPECT_TRUE(test::writeFile(QFile::decodeName(path), "a killed save"));
        return path.mid(root.size() + 1);
    };
    const QByteArray goneName = leftover(gone);
    const QByteArray runningName = leftover(running);
    const QByteArray ownName = leftover(::getpid());
    EXPECT_TRUE(goneName.startsWith(".toliva-save-" + QByteArray::number(gone) + "-")) << goneName.constData();
    ASSERT_TRUE(test::writeFile(dir.file(QStringLiteral(".toliva-save-5e6f.tmp")), "young, no process"));
    ASSERT_TRUE(test::writeFile(dir.file(QStringLiteral(".toliva-save-x-5e6f.tmp")), "not ours"));
    std::set<QByteArray> expected{runningName, ownName, ".toliva-save-5e6f.tmp", ".toliva-save-x-5e6f.tmp"};
    // Another user's save is never taken for ours (only root can make one).
    if (::geteuid() == 0) {
        const QByteArray othersName = leftover(gone);
        ASSERT_EQ(::chown((root + "/" + othersName).constData(), 65534, 65534), 0);
        expected.insert(othersName);
    }

    RemoveLeftoverSaves({dir.path() + QLatin1Char('/')});
    EXPECT_EQ(namesIn(dir.path()), expected);
    ::close(hold[1]);
    ::waitpid(running, nullptr, 0);
}

namespace toliva {
namespace {

// A kept copy never takes the place of another: the first goes to ".bak",
// the next (of other bytes) to ".2.bak", one of the same bytes is the copy
// already there; a file too large to read is renamed, to a free name too.
// A file read in part that another copy replaced since is kept and merged.
TEST(UserFiles, AKeptCopyNeverReplacesAnotherAndAnotherCopysFileIsMerged) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("list.dat"));
    TakeKeptCopies();
    struct Step {
        QByteArray bytes;  // empty: one byte over the read limit
        int keptAs;
    };
    for (const Step& step : {Step{"first", 1}, Step{"second", 2}, Step{"first", 1}, Step{{}, 3}, Step{"third", 4}}) {
        SCOPED_TRACE(step.bytes.toStdString());
        QFile::remove(path);
        if (step.bytes.isEmpty()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_TRUE(file.resize(kMaxInputFileBytes + 1));
        } else {
            ASSERT_TRUE(test::writeFile(path, step.bytes));
        }
        QString reason;
        ASSERT_TRUE(KeepBackupCopy(path, &reason)) << reason.toStdString();
        EXPECT_EQ(TakeKeptCopies(), QStringList{QDir::toNativeSeparators(BackupName(path, step.keptAs))});
        if (step.bytes.isEmpty()) {
            EXPECT_EQ(QFileInfo(BackupName(path, step.keptAs)).size(), kMaxInputFileBytes + 1);
        } else {
            EXPECT_EQ(test::readFile(BackupName(path, step.keptAs)), step.bytes);
        }
    }
    EXPECT_EQ(test::readFile(BackupName(path, 1)), QByteArray("first"));
    EXPECT_EQ(test::readFile(BackupName(path, 2)), QByteArray("second"));

    // Read in part at start; another copy wrote the file since: kept, and
    // merged. Still the file read: kept, and written over.
    for (const bool otherCopyWrote : {true, false}) {
        ASSERT_TRUE(test::writeFile(path, "damaged"));
        UserFileRead read{true, true, true, "damaged"};
        if (otherCopyWrote) {
            ASSERT_TRUE(test::writeFile(path, "the other copy's"));
        }
        UserFileSave step = UserFileSave::Keep;
        QByteArray now;
        QString reason;
        ASSERT_TRUE(PrepareUserFileSave(path, read, true, &step, &now, &reason)) << reason.toStdString();
        EXPECT_EQ(step, otherCopyWrote ? UserFileSave::Merge : UserFileSave::Write);
        if (otherCopyWrote) {
            EXPECT_EQ(now, QByteArray("the other copy's"));
        }
        EXPECT_EQ(TakeKeptCopies().size(), 1);
    }
}

}  // namespace
}  // namespace toliva
