/*
 * Tests the platform layer's folder helpers, the application context and the message sink against
 * the real file system and process environment. Several tests depend on process state: TOLIVA_HOME
 * must be set before the run, and the program folder must be a copy apart from the build's own
 * folder. The runtime-folder test rewrites XDG_RUNTIME_DIR and TMPDIR and puts them back at its
 * end. Tests that need a throwaway folder take it from ScratchFolder, and its MirrorFolder helper
 * is checked here too.
 */
#include "platform/AppContext.h"
#include "platform/Folders.h"
#include "platform/MessageSink.h"
#include "platform/SafeFile.h"

#include "ScratchProgramFolder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace toliva;

TEST(Folders, ProgramFolderHoldsTheRunningExecutable) {
    // The folder is the running executable's absolute directory plus a trailing slash, so callers
    // can append relative names such as "Dat/KwSLData.dat" directly.
    const QString folder = programFolder();
    ASSERT_TRUE(folder.endsWith('/'));
    EXPECT_TRUE(QFileInfo(programPath()).isFile());
    EXPECT_EQ(QFileInfo(programPath()).absolutePath() + '/', folder);
}

// The test programs run over a hard-linked copy of the build's program folder:
// a file saved there replaces the link and leaves the built file as it was,
// which holds only while every save writes a new file and renames it.
TEST(Folders, ASaveInTheProgramCopyLeavesTheBuiltProgramFolderAlone) {
    // canonicalPath resolves symbolic links in the executable's path; the test needs this folder
    // to differ from programFolder(), or there would be no separate copy to protect.
    const QString built = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + '/';
    ASSERT_NE(programFolder(), built) << "the test program runs over the build's own folder";
    const QString name = QStringLiteral("Dat/KwSLData.dat");
    const QByteArray original = test::readFile(built + name);
    // An empty original would make the final comparison prove nothing, so the file must have
    // content.
    ASSERT_FALSE(original.isEmpty());
    // Both paths must start out with the same bytes before the save.
    ASSERT_EQ(test::readFile(programFolder() + name), original);

    QString reason;
    ASSERT_TRUE(WriteFileSafely(programFolder() + name, QByteArrayLiteral("changed by a test"), &reason))
        << reason.toStdString();
    EXPECT_EQ(test::readFile(programFolder() + name), QByteArrayLiteral("changed by a test"));
    // The built file still holding its old bytes shows that the save replaced the directory entry
    // in the copy instead of writing into the shared file.
    EXPECT_EQ(test::readFile(built + name), original);
}

TEST(Folders, MirrorFolderKeepsSubfoldersFilesAndLinks) {
    test::ScratchFolder scratch;
    const QString from = scratch.file(QStringLiteral("from"));
    ASSERT_TRUE(QDir().mkpath(from + QStringLiteral("/a/b")));
    ASSERT_TRUE(QDir().mkpath(from + QStringLiteral("/empty")));
    ASSERT_TRUE(test::writeFile(from + QStringLiteral("/a/b/page.abk"), "page"));
    ASSERT_TRUE(test::writeFile(from + QStringLiteral("/top.dat"), "top"));
    // The link target is relative, so the mirrored link must resolve to top.dat inside "to", as
    // checked below.
    ASSERT_TRUE(QFile::link(QStringLiteral("top.dat"), from + QStringLiteral("/alias.dat")));

    const QString to = scratch.file(QStringLiteral("to"));
    QString error;
    ASSERT_TRUE(test::MirrorFolder(from, to, &error)) << error.toStdString();
    EXPECT_EQ(test::readFile(to + QStringLiteral("/a/b/page.abk")), "page");
    EXPECT_EQ(test::readFile(to + QStringLiteral("/top.dat")), "top");
    EXPECT_TRUE(QFileInfo(to + QStringLiteral("/empty")).isDir());
    EXPECT_EQ(QFileInfo(to + QStringLiteral("/alias.dat")).symLinkTarget(),
              QFileInfo(to + QStringLiteral("/top.dat")).absoluteFilePath());

    // A source that does not exist must fail and leave a non-empty reason in error.
    EXPECT_FALSE(test::MirrorFolder(scratch.file(QStringLiteral("missing")), to, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(Folders, TolivaHomeMovesUserDataAndRegistry) {
    const QByteArray home = qgetenv("TOLIVA_HOME");
    ASSERT_FALSE(home.isEmpty());
    // cleanPath drops any trailing slash, so both folders must equal the variable's value exactly,
    // without a separator at the end.
    EXPECT_EQ(userDataBase(), QDir::cleanPath(QString::fromLocal8Bit(home)));
    EXPECT_EQ(configFolder(), QDir::cleanPath(QString::fromLocal8Bit(home)));
}

TEST(Folders, DataNamesUseForwardSlashes) {
    // A trailing backslash becomes a trailing slash, so folder names stay marked as folders.
    EXPECT_EQ(dataName(QStringLiteral("Dat\\KwSLData.dat")), QStringLiteral("Dat/KwSLData.dat"));
    EXPECT_EQ(dataName(QStringLiteral("UserBooks\\BP\\")), QStringLiteral("UserBooks/BP/"));
}

TEST(AppContext, CreatesTheUserFoldersTwiceWithoutHarm) {
    AppContext ctx;
    ctx.createUserFolders();
    const QString first = ctx.userFolder;
    // A second call must keep the same userFolder and must not fail on folders that already exist.
    ctx.createUserFolders();
    EXPECT_EQ(ctx.userFolder, first);
    EXPECT_TRUE(first.endsWith(QStringLiteral("/Toliva/")));
    for (const char* sub : {"Temp", "UserBooks", "UserBooks/BP"}) EXPECT_TRUE(QFileInfo(first + sub).isDir()) << sub;
    EXPECT_EQ(ctx.tempFolder, first + QStringLiteral("Temp/"));
}

TEST(AppContext, LanguageCodeFollowsTheSelection) {
    AppContext ctx;
    ctx.lanSel = 2;
    EXPECT_EQ(ctx.languageCode(), QStringLiteral("cn"));
    ctx.lanSel = 1;
    EXPECT_EQ(ctx.languageCode(), QStringLiteral("en"));
    // The default option word 0x7F9F5.
    EXPECT_TRUE(ctx.option(OptHalfHeightBaseline));
    EXPECT_TRUE(ctx.option(OptDottedSeparators));
    EXPECT_FALSE(ctx.option(OptShowSpaceMarks));
    EXPECT_FALSE(ctx.option(OptKeepDelimiterLineFeeds));
}

TEST(MessageSink, RecorderKeepsTextsAndAnswersByScript) {
    RecordingMessageSink rec;
    // Answers are used in order: the yes/no message takes IDNO, and the second message, shown with
    // default flags, gets IDOK.
    rec.answers = {IDNO};
    {
        // The guard sends messages to rec only inside this block; after the block, messages go to
        // the standard-error sink.
        ScopedMessageSink guard(&rec);
        EXPECT_EQ(showMessage(QStringLiteral("first"), MB_YESNO), IDNO);
        EXPECT_EQ(showMessage(QStringLiteral("second")), IDOK);
    }
    ASSERT_EQ(rec.shown.size(), 2u);
    EXPECT_EQ(rec.shown[0].text, QStringLiteral("first"));
    EXPECT_EQ(rec.shown[0].flags, unsigned(MB_YESNO));
    // Outside the guard the standard-error sink answers with the first button.
    EXPECT_EQ(showMessage(QStringLiteral("to stderr"), MB_YESNO), IDYES);
}

// The programs' sockets lie in a folder no other user can enter, so nobody
// can take their names first. The runtime folder counts only when it is
// closed to others; the fallback in the temporary folder counts only as a
// real folder of this user closed to others, whatever another user (or a
// mistake) left under its name; past it the folder under the configuration
// folder is used.
TEST(Folders, PrivateRuntimeFolderIsOneOnlyThisUserCanEnter) {
    test::ScratchFolder dir;
    // isNull tells an unset variable from one set to an empty value, so the end of the test can
    // restore either state.
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR"), savedTemp = qgetenv("TMPDIR");
    const QString runtime = dir.file(QStringLiteral("runtime"));
    const QString temp = dir.file(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(temp));
    // The fallback folder is named after the effective user id, inside whatever TMPDIR points to.
    const QString own = temp + QStringLiteral("/toliva-%1").arg(::geteuid());
    const QString underConfig = configFolder() + QStringLiteral("/run");
    qputenv("TMPDIR", QFile::encodeName(temp));
    const auto isPrivate = [](const QString& folder) {
        struct stat st;
        // lstat does not follow links, so a link planted at the path counts as not a folder; the
        // mode mask 077 requires no group or other permission bits.
        return ::lstat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
               st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
    };

    struct Case {
        const char* what;
        std::function<void()> plant;
        QString expected;
    };
    const auto reset = [&] {
        QDir(runtime).removeRecursively();
        // The fallback may have been planted either as a file or as a folder, so it is removed
        // both ways.
        QFile::remove(own);
        QDir(own).removeRecursively();
        QDir(underConfig).removeRecursively();
    };
    const auto folderWithMode = [](const QString& path, mode_t mode) {
        // mkdir's mode is reduced by the umask, so chmod then sets the exact mode; for example,
        // 0777 under umask 022 would otherwise end up as 0755.
        ASSERT_EQ(::mkdir(QFile::encodeName(path).constData(), 0700), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    };
    std::vector<Case> cases = {
        {"a closed runtime folder", [&] { folderWithMode(runtime, 0700); }, runtime},
        {"an open runtime folder", [&] { folderWithMode(runtime, 0755); }, own},
        {"no runtime folder", [] {}, own},
        {"a file in the fallback's place", [&] { test::writeFile(own, "planted"); }, underConfig},
        {"a folder open to all in its place", [&] { folderWithMode(own, 0777); }, underConfig},
        {"a link to a closed folder in its place",
         [&] {
             folderWithMode(runtime, 0700);
             ::symlink(QFile::encodeName(runtime).constData(), QFile::encodeName(own).constData());
             // With the variable unset, the closed runtime folder is not picked directly, so the
             // linked fallback is what gets tested; it must be refused in favour of the folder
             // under the configuration folder.
             qunsetenv("XDG_RUNTIME_DIR");
         },
         underConfig},
    };
    // Only the superuser can leave a folder of another user.
    if (::geteuid() == 0)
        cases.push_back({"another user's folder in its place",
                         [&] {
                             // chown to another id succeeds only for the superuser, which is why
                             // this case is added only then.
                             folderWithMode(own, 0700);
                             ::chown(QFile::encodeName(own).constData(), 65534, 65534);
                         },
                         underConfig});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        // The variable is set before plant runs, so a case's plant can still unset it.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        c.plant();
        const QString folder = PrivateRuntimeFolder();
        EXPECT_EQ(folder, c.expected);
        // reset removed the folder under the configuration folder, so when that folder is
        // expected, PrivateRuntimeFolder must have created it closed to others.
        EXPECT_TRUE(isPrivate(folder));
    }
    reset();
    // Restore the environment exactly as the test found it, so that later tests are not affected.
    if (savedRuntime.isNull()) qunsetenv("XDG_RUNTIME_DIR");
    else qputenv("XDG_RUNTIME_DIR", savedRuntime);
    if (savedTemp.isNull()) qunsetenv("TMPDIR");
    else qputenv("TMPDIR", savedTemp);
}
