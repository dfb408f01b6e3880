/*
 * Checks the SQLite-backed registry store. Key paths are normalised and case-insensitive, and
 * creating a key creates its parents. Value names ignore case, and deleting a key removes only its
 * subtree. The tests also cover the little-endian string and DWORD codecs, failed opens, and
 * recovery that moves a damaged file aside and starts fresh. Further tests cover write-lock
 * reporting, the singleton placed under TOLIVA_HOME, and visibility of writes between processes.
 * The fixtures open a store on a new file in a scratch folder. The process tests fork children
 * that open their own store and leave with _exit.
 */
#include "platform/RegistryStore.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstdlib>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace toliva {
namespace {

using test::ScratchFolder;

// Members initialise in declaration order: the folder, then dbPath inside it, then the store on
// dbPath. Reordering them would open the store on an empty path.
class RegistryStoreTest : public ::testing::Test {
protected:
    ScratchFolder folder;
    QString dbPath = folder.file(QStringLiteral("registry.sqlite"));
    RegistryStore store{dbPath};
};

// Leading and trailing backslashes and doubled separators are dropped. Case folding covers
// non-ASCII letters such as Ä and ä.
TEST_F(RegistryStoreTest, KeyPathsAreNormalisedAndCaseInsensitive) {
    struct Case {
        const char* created;
        const char* looked;
    } cases[] = {
        {"Software\\Toliva\\AppSettings", "software\\TOLIVA\\appsettings"},
        {"\\Software\\Toliva\\Dlgs\\", "Software\\\\Toliva\\Dlgs"},
        {"Software\\Ärger", "SOFTWARE\\äRGER"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.created);
        ASSERT_TRUE(store.isOpen());
        // The cases share one store, so each looked-up key must still be absent here. They share
        // only the Software parent.
        EXPECT_FALSE(store.keyExists(QString::fromUtf8(c.looked)));
        EXPECT_TRUE(store.createKey(QString::fromUtf8(c.created)));
        EXPECT_TRUE(store.keyExists(QString::fromUtf8(c.looked)));
        EXPECT_EQ(RegistryStore::normaliseKey(QString::fromUtf8(c.created)),
                  RegistryStore::normaliseKey(QString::fromUtf8(c.looked)));
    }
}

TEST_F(RegistryStoreTest, CreateKeyMakesEveryParentAndKeepsFirstSpelling) {
    ASSERT_TRUE(store.createKey(QStringLiteral("Software\\Toliva\\Dlgs\\UserSym")));
    EXPECT_TRUE(store.keyExists(QStringLiteral("Software")));
    EXPECT_TRUE(store.keyExists(QStringLiteral("Software\\Toliva")));
    EXPECT_TRUE(store.keyExists(QStringLiteral("Software\\Toliva\\Dlgs")));
    // Creating with other casing reuses the existing parents instead of renaming them. The
    // listings below still show "Toliva", its first spelling.
    EXPECT_TRUE(store.createKey(QStringLiteral("SOFTWARE\\TOLIVA\\FDInit")));  // existing parents
    EXPECT_EQ(store.subkeys(QStringLiteral("software")), QStringList{QStringLiteral("Toliva")});
    EXPECT_EQ(store.subkeys(QStringLiteral("Software\\Toliva")),
              (QStringList{QStringLiteral("Dlgs"), QStringLiteral("FDInit")}));
}

TEST_F(RegistryStoreTest, ValuesNeedAnExistingKeyAndIgnoreNameCase) {
    const QString key = QStringLiteral("Software\\Toliva\\AppSettings");
    // A value cannot be set under a key that does not exist, and nothing is found there either.
    EXPECT_FALSE(store.set(key, QStringLiteral("dw1"), REG_DWORD, RegistryStore::encodeDword(7)));
    EXPECT_FALSE(store.query(key, QStringLiteral("dw1")));

    ASSERT_TRUE(store.createKey(key));
    EXPECT_TRUE(store.set(key, QStringLiteral("LanSel"), REG_DWORD, RegistryStore::encodeDword(2)));
    // The same key and name in upper case overwrite the one value and change its type. valueNames
    // still lists the first spelling, LanSel.
    EXPECT_TRUE(store.set(key.toUpper(), QStringLiteral("LANSEL"), REG_SZ, RegistryStore::encodeString("x")));
    EXPECT_TRUE(store.set(key, QString(), REG_BINARY, QByteArray()));  // unnamed value, empty data

    // The unnamed value is listed as an empty string.
    EXPECT_EQ(store.valueNames(key), (QStringList{QString(), QStringLiteral("LanSel")}));
    auto v = store.query(key, QStringLiteral("lansel"));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->type, REG_SZ);
    // "x" is stored as UTF-16LE followed by a two-byte terminator.
    EXPECT_EQ(v->data, test::fromHex("78 00 00 00"));
    auto unnamed = store.query(key, QStringLiteral(""));
    ASSERT_TRUE(unnamed);
    EXPECT_EQ(unnamed->type, REG_BINARY);
    EXPECT_TRUE(unnamed->data.isEmpty());

    EXPECT_TRUE(store.deleteValue(key, QStringLiteral("LANSEL")));
    // The first delete removed the value, so a second delete in any case reports failure.
    EXPECT_FALSE(store.deleteValue(key, QStringLiteral("LanSel")));
    EXPECT_FALSE(store.query(key, QStringLiteral("LanSel")));
}

TEST_F(RegistryStoreTest, DeleteKeyRemovesItsSubtreeOnly) {
    // A\BC starts with the text A\B but is a sibling, so deletion must match whole path segments.
    for (const char* k : {"A\\B", "A\\B\\C", "A\\BC"}) {
        ASSERT_TRUE(store.createKey(k));
        ASSERT_TRUE(store.set(k, "v", REG_DWORD, RegistryStore::encodeDword(1)));
    }
    EXPECT_TRUE(store.deleteKey(QStringLiteral("a\\b")));
    EXPECT_FALSE(store.keyExists("A\\B"));
    EXPECT_FALSE(store.keyExists("A\\B\\C"));
    EXPECT_FALSE(store.query("A\\B\\C", "v"));
    EXPECT_TRUE(store.keyExists("A\\BC"));
    EXPECT_TRUE(store.query("A\\BC", "v"));
    EXPECT_FALSE(store.deleteKey("A\\B"));
    // Deleting the empty path, the root, fails.
    EXPECT_FALSE(store.deleteKey(""));  // the root stays
}

TEST(RegistryStoreCodec, StringsAndDwordsAreLittleEndian) {
    // Even an empty string carries the two-byte terminator. "A€" becomes 0x0041 and 0x20AC in
    // little-endian order.
    EXPECT_EQ(RegistryStore::encodeString(QString()), test::fromHex("00 00"));
    EXPECT_EQ(RegistryStore::encodeString(QString::fromUtf8("A€")), test::fromHex("41 00 AC 20 00 00"));
    EXPECT_EQ(RegistryStore::encodeDword(0x3FC00000), test::fromHex("00 00 C0 3F"));

    struct Case {
        const char* hex;
        const char* text;
    } cases[] = {
        {"41 00 AC 20 00 00", "A€"},
        {"41 00 42 00", "AB"},             // no terminator
        {"41 00 00 00 42 00 00 00", "A"},  // stops at the first terminator
        {"41 00 42", "A"},                 // odd trailing byte ignored
        {"", ""},
    };
    // Decoding stops at the first 00 00 pair or at the end, whichever comes first. A trailing odd
    // byte is dropped.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        EXPECT_EQ(RegistryStore::decodeString(test::fromHex(c.hex)), QString::fromUtf8(c.text));
    }
}

// One path lies under a regular file, so it cannot be created, and the other is empty. In both
// cases every call fails, and a write's reason repeats the open reason.
TEST(RegistryStoreOpen, UnusableDatabaseFailsEveryCallWithItsReason) {
    ScratchFolder folder;
    ASSERT_TRUE(test::writeFile(folder.file("plain"), "not a folder"));
    const QString paths[] = {
        folder.file("plain/registry.sqlite"),  // parent is a file: cannot be created
        QString(),
    };
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        RegistryStore store(path);
        EXPECT_FALSE(store.isOpen());
        EXPECT_EQ(store.openResult().status, RegistryOpenResult::Failed);
        EXPECT_FALSE(store.openResult().reason.isEmpty());
        EXPECT_TRUE(store.openResult().movedTo.isEmpty());
        const RegWriteResult created = store.createKey("Software");
        EXPECT_FALSE(created);
        EXPECT_EQ(created.reason, store.openResult().reason);
        EXPECT_FALSE(store.keyExists("Software"));
        EXPECT_FALSE(store.set("", "v", REG_DWORD, RegistryStore::encodeDword(1)));
        EXPECT_FALSE(store.query("", "v"));
        EXPECT_FALSE(store.deleteKey("Software"));
        EXPECT_FALSE(store.deleteValue("", "v"));
        EXPECT_TRUE(store.subkeys("").isEmpty());
        EXPECT_TRUE(store.valueNames("").isEmpty());
    }
}

// A sound database file holding enough values to span several pages.
QByteArray soundDatabaseBytes() {
    // 300 values of 40 UTF-16 characters each make over 24 KB of payload. That is well past the
    // four 4096-byte pages the caller asserts.
    ScratchFolder folder;
    const QString path = folder.file("sound.sqlite");
    {
        RegistryStore store(path);
        EXPECT_TRUE(store.createKey("Software\\Toliva\\AppSettings"));
        for (int i = 0; i < 300; ++i)
            EXPECT_TRUE(store.set("Software\\Toliva\\AppSettings", QStringLiteral("value%1").arg(i), REG_SZ,
                                  RegistryStore::encodeString(QString(40, QChar(u'a' + i % 26)))));
    }  // the last connection folds the log into the file
    // The store is destroyed at the closing brace above, before the file is read, so the bytes
    // include everything written.
    return test::readFile(path);
}

// A file in the registry's place that is no sound database is moved aside,
// kept byte for byte, and a fresh database takes its place; the next open
// finds nothing to report.
TEST(RegistryStoreOpen, DamagedFileIsMovedAsideAndAFreshOneStarted) {
    const QByteArray sound = soundDatabaseBytes();
    ASSERT_GT(sound.size(), 4 * 4096);
    QByteArray badPage = sound;
    // Offset 2 * 4096 is the third page, given a 4096-byte page size, which the size check above
    // relies on too.
    badPage.replace(2 * 4096, 4096, QByteArray(4096, '\x5A'));  // a b-tree page overwritten
    // A valid SQLite file with a table named keys but columns the store does not use.
    QByteArray foreign;
    {
        ScratchFolder f;
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(f.file("f.sqlite").toUtf8().constData(), &db), SQLITE_OK);
        const char* sql = "CREATE TABLE keys(a, b); INSERT INTO keys VALUES(1, 2);";
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        foreign = test::readFile(f.file("f.sqlite"));
    }
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"garbage bytes", QByteArray(4096, 'x')},
        {"garbage after a database header", sound.left(100) + QByteArray(8000, '\x7F')},
        {"truncated database", sound.left(sound.size() / 2)},
        {"overwritten page", badPage},
        {"foreign schema", foreign},
        // A header and schema that send the check out of memory.
        {"schema asking too much",
         test::readFile(test::testDataPath(QStringLiteral("registry/schema-asks-too-much.sqlite")))},
    };
    // Each case gets its own folder. The store must report Recovered and keep the old bytes
    // exactly at a ".damaged-" path. It must then work on an empty fresh database. A second open
    // must find a sound file, report Opened and still hold the value.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        const QString path = folder.file("registry.sqlite");
        ASSERT_TRUE(test::writeFile(path, c.bytes));
        {
            RegistryStore store(path);
            const RegistryOpenResult& opened = store.openResult();
            EXPECT_EQ(opened.status, RegistryOpenResult::Recovered) << opened.reason.toStdString();
            EXPECT_FALSE(opened.reason.isEmpty());
            EXPECT_TRUE(opened.movedTo.startsWith(path + ".damaged-")) << opened.movedTo.toStdString();
            EXPECT_EQ(test::readFile(opened.movedTo), c.bytes);
            ASSERT_TRUE(store.isOpen());
            EXPECT_FALSE(store.keyExists("Software"));
            ASSERT_TRUE(store.createKey("Software\\Toliva"));
            ASSERT_TRUE(store.set("Software\\Toliva", "v", REG_DWORD, RegistryStore::encodeDword(5)));
        }
        RegistryStore again(path);
        EXPECT_EQ(again.openResult().status, RegistryOpenResult::Opened);
        auto v = again.query("Software\\Toliva", "v");
        ASSERT_TRUE(v);
        EXPECT_EQ(v->data, RegistryStore::encodeDword(5));
        // The pattern ends in a digit, so it matches the moved file alone and not any "-wal" or
        // "-shm" file next to it.
        EXPECT_EQ(QDir(folder.path()).entryList({"registry.sqlite.damaged-*[0-9]"}, QDir::Files).size(), 1);
    }
}

// The journals of a damaged file go with it: left behind, SQLite would replay
// them into the fresh database.
TEST(RegistryStoreOpen, DamagedFileTakesItsJournalAlong) {
    ScratchFolder folder;
    const QString path = folder.file("registry.sqlite");
    // The WAL file is moved next to the damaged copy. The -shm file is not kept there.
    ASSERT_TRUE(test::writeFile(path, QByteArray(4096, 'x')));
    ASSERT_TRUE(test::writeFile(path + "-wal", "old log"));
    ASSERT_TRUE(test::writeFile(path + "-shm", "old index"));
    RegistryStore store(path);
    ASSERT_EQ(store.openResult().status, RegistryOpenResult::Recovered);
    EXPECT_EQ(test::readFile(store.openResult().movedTo + "-wal"), "old log");
    EXPECT_FALSE(QFileInfo::exists(store.openResult().movedTo + "-shm"));
    EXPECT_TRUE(store.createKey("Software"));
}

// Another connection holds the write lock past the busy timeout: every write
// fails and says why; reads go on; writes work again once the lock is gone.
TEST(RegistryStoreOpen, WriteLockedPastTheBusyTimeoutIsReported) {
    ScratchFolder folder;
    const QString path = folder.file("registry.sqlite");
    // The second argument is the busy timeout. Keeping it small lets each locked write fail
    // quickly.
    RegistryStore store(path, 50);
    ASSERT_TRUE(store.createKey("A\\B"));
    ASSERT_TRUE(store.set("A\\B", "v", REG_DWORD, RegistryStore::encodeDword(1)));

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock on the second connection and holds it until the
    // ROLLBACK below.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const struct {
        const char* what;
        std::function<RegWriteResult()> write;
    } writes[] = {
        {"set", [&] { return store.set("A\\B", "v", REG_DWORD, RegistryStore::encodeDword(2)); }},
        {"createKey", [&] { return store.createKey("A\\C"); }},
        {"deleteValue", [&] { return store.deleteValue("A\\B", "v"); }},
        {"deleteKey", [&] { return store.deleteKey("A"); }},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.what);
        const RegWriteResult r = w.write();
        EXPECT_FALSE(r);
        EXPECT_TRUE(r.reason.contains("locked")) << r.reason.toStdString();
    }
    // Reads still succeed under the foreign write lock and see the last committed value, 1.
    auto v = store.query("A\\B", "v");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->data, RegistryStore::encodeDword(1));

    // Releasing the lock lets the same set succeed with an empty reason.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    const RegWriteResult r = store.set("A\\B", "v", REG_DWORD, RegistryStore::encodeDword(2));
    EXPECT_TRUE(r);
    EXPECT_TRUE(r.reason.isEmpty());
}

TEST(RegistryStoreOpen, InstanceLivesInTheConfigFolderInWalMode) {
    ScratchFolder folder;
    // The old value is restored and the instance reset at the end, so later tests get the usual
    // singleton again.
    const QByteArray oldHome = qgetenv("TOLIVA_HOME");
    const QString home = folder.file("not/yet/there");
    setenv("TOLIVA_HOME", home.toLocal8Bit().constData(), 1);
    // Resetting makes instance() build a new store that reads the changed TOLIVA_HOME, whose
    // folder does not exist yet.
    RegistryStore::resetInstance();

    RegistryStore& store = RegistryStore::instance();
    EXPECT_TRUE(store.isOpen());
    EXPECT_EQ(store.path(), home + "/registry.sqlite");
    EXPECT_TRUE(store.createKey("Software\\Toliva"));
    EXPECT_TRUE(QFileInfo::exists(store.path()));
    // A -wal file beside the database after a write shows the connection is in WAL mode.
    EXPECT_TRUE(QFileInfo::exists(store.path() + "-wal"));

    setenv("TOLIVA_HOME", oldHome.constData(), 1);
    RegistryStore::resetInstance();
}

// Two processes on one database file. The children open their own store and
// leave with _exit, so they never touch the parent's connection.
class RegistryStoreProcesses : public RegistryStoreTest {
protected:
    // Runs body in a child process and returns its exit code (-1 when it
    // did not exit normally).
    template <class Body>
    static int runChild(Body body) {
        // The child runs body and leaves through _exit with its result. This skips destructors and
        // atexit handlers, so the parent's connection and test state stay untouched. A failed fork
        // gives a negative pid, which waitFor turns into -1.
        const pid_t pid = fork();
        if (pid == 0) _exit(body());
        return waitFor(pid);
    }
    static int waitFor(pid_t pid) {
        int status = 0;
        // -1 covers a failed fork, a failed wait and a child killed by a signal. The caller's
        // EXPECT_EQ against 0 then fails.
        if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }
    const QString key = QStringLiteral("Software\\Pirnel");
};

TEST_F(RegistryStoreProcesses, WriteInOneProcessIsSeenByTheOtherAtOnce) {
    // The parent's store has read the key before the child writes.
    ASSERT_TRUE(store.createKey(key));
    ASSERT_FALSE(store.query(key, "KwGEW"));

    const QString path = dbPath;
    const QString k = key;
    EXPECT_EQ(runChild([&] {
                  RegistryStore own(path);
                  return own.set(k, "KwGEW", REG_DWORD, RegistryStore::encodeDword(2)) ? 0 : 1;
              }),
              0);
    auto v = store.query(key, "kwgew");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->data, RegistryStore::encodeDword(2));

    ASSERT_TRUE(store.set(key, "Caller", REG_DWORD, RegistryStore::encodeDword(0)));
    // The reverse direction: a fresh child store sees the parent's committed value, with name case
    // ignored.
    EXPECT_EQ(runChild([&] {
                  RegistryStore own(path);
                  auto seen = own.query(k, "CALLER");
                  return (seen && seen->type == REG_DWORD && seen->data == RegistryStore::encodeDword(0)) ? 0 : 1;
              }),
              0);
}

TEST_F(RegistryStoreProcesses, ConcurrentWritersLoseNothing) {
    constexpr int kPerWriter = 200;
    // A pipe acts as the start gate. Each child closes its write end and blocks in read until the
    // parent closes both ends. read then returns 0. Any byte or error exits with 3.
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = fork();
        if (writers[w] == 0) {
            close(gate[1]);
            char c;
            if (read(gate[0], &c, 1) != 0) _exit(3);  // wait until the parent closes the gate
            RegistryStore own(dbPath);
            if (!own.createKey(key)) _exit(1);
            for (int n = 0; n < kPerWriter; ++n) {
                const QString name = QStringLiteral("W%1_%2").arg(w).arg(n);
                // Exit code 1 marks a failed createKey, and 2 a failed set. Either one makes the
                // parent's waitFor check fail.
                if (!own.set(key, name, REG_DWORD, RegistryStore::encodeDword(uint32_t(n)))) _exit(2);
            }
            _exit(0);
        }
    }
    close(gate[0]);
    close(gate[1]);  // both writers start together
    EXPECT_EQ(waitFor(writers[0]), 0);
    EXPECT_EQ(waitFor(writers[1]), 0);

    // All 400 names must be present. The lookup uses a lower-case "w" because value names ignore
    // case.
    const QStringList names = store.valueNames(key);
    EXPECT_EQ(names.size(), 2 * kPerWriter);
    for (int w = 0; w < 2; ++w) {
        auto last = store.query(key, QStringLiteral("w%1_%2").arg(w).arg(kPerWriter - 1));
        ASSERT_TRUE(last);
        EXPECT_EQ(last->data, RegistryStore::encodeDword(kPerWriter - 1));
    }
}

}  // namespace
}  // namespace toliva
