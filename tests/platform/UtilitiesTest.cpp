/*
 * Checks the platform utilities by their results: the program's folder and path, per-user data
 * folders under userDataBase(), numeric name stems, splitting text at a bar, and reading code page
 * 936 files as text. Each test builds its input in a scratch folder or under the data base. It
 * then compares the return value and what each call writes through its out-parameters.
 */
#include "platform/Utilities.h"

#include "TestSupport.h"
#include "platform/Folders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace toliva {
namespace {

using test::fromHex;
using test::ScratchFolder;
using test::writeFile;

TEST(UtilitiesTest, ModuleFolderEndsInSlashAndListGetsProgramPathAtHead) {
    const QString folder = GetModuleFolder();
    EXPECT_TRUE(folder.endsWith('/'));
    EXPECT_TRUE(QFileInfo(folder).isDir());

    QStringList list{QStringLiteral("existing")};
    // A list argument gets programPath() put before its existing entries, and the returned folder
    // is unchanged.
    EXPECT_EQ(GetModuleFolder(&list), folder);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.front(), programPath());
    EXPECT_EQ(QFileInfo(list.front()).absolutePath() + '/', folder);
    EXPECT_EQ(list.back(), QStringLiteral("existing"));

    // A null list is accepted and still yields the folder.
    EXPECT_EQ(GetModuleFolder(nullptr), folder);
}

TEST(UtilitiesTest, MakeAppDataFolderCreatesBothAndIsRepeatable) {
    const QString base = userDataBase();
    QString first, second;
    // True asks for a trailing slash on both paths; the false call below gives "/Gablen/Temp" with
    // none.
    ASSERT_TRUE(MakeAppDataFolder("Toliva", "Temp", true, &first, &second));
    EXPECT_EQ(first, base + "/Toliva/");
    EXPECT_EQ(second, base + "/Toliva/Temp/");
    EXPECT_TRUE(QFileInfo(first).isDir());
    EXPECT_TRUE(QFileInfo(second).isDir());

    // A second run leaves what is inside alone and gives the same paths.
    ASSERT_TRUE(writeFile(second + "keep.txt", "x"));
    QString first2, second2;
    ASSERT_TRUE(MakeAppDataFolder("Toliva", "Temp", true, &first2, &second2));
    EXPECT_EQ(first2, first);
    EXPECT_EQ(second2, second);
    EXPECT_TRUE(QFileInfo::exists(second + "keep.txt"));

    QString noSlash;
    // The first out-parameter may be null when only the inner folder is wanted.
    ASSERT_TRUE(MakeAppDataFolder("Gablen", "Temp", false, nullptr, &noSlash));
    EXPECT_EQ(noSlash, base + "/Gablen/Temp");
}

TEST(UtilitiesTest, MakeAppDataFolderReportsAFolderItCannotMake) {
    // A file where the first folder should be.
    ASSERT_TRUE(writeFile(userDataBase() + "/Blocked", "x"));
    QString first, second;
    // A file named Blocked already sits at the base, so the first folder cannot be made and the
    // call returns false.
    EXPECT_FALSE(MakeAppDataFolder("Blocked", "Temp", true, &first, &second));
}

TEST(UtilitiesTest, RandomFileNamesAreTwoGroupsOfFourDigits) {
    EXPECT_EQ(RandomFileNameStem(0, 0), QStringLiteral("0000_0000"));
    // Each group keeps the last four decimal digits, zero-padded: 123456789 gives 0789, 42 gives
    // 0042, and 4294967295 gives 0295.
    EXPECT_EQ(RandomFileNameStem(123456789, 42), QStringLiteral("0789_0042"));
    EXPECT_EQ(RandomFileNameStem(999, 4294967295u), QStringLiteral("0999_0295"));
    const QRegularExpression stem(QStringLiteral("^\\d{4}_\\d{4}$"));
    EXPECT_TRUE(stem.match(MakeRandomFileName()).hasMatch());
}

TEST(UtilitiesTest, SplitAtBar) {
    struct Case {
        const char* text;
        const char* first;
        const char* second;  // "old" when left as it was
    };
    // Only the first bar counts, and only past the first character. A leading bar, as in "|a|b",
    // or no bar leaves first as the whole text and second as it was. A trailing bar leaves second
    // empty.
    const Case cases[] = {
        {"a|b|c", "a", "b|c"}, {"abc", "abc", "old"}, {"|abc", "|abc", "old"}, {"|a|b", "|a|b", "old"},
        {"abc|", "abc", ""},   {"", "", "old"},       {"|", "|", "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // First starts as "stale" to show it is overwritten in every case.
        QString first = "stale", second = "old";
        SplitAtBar(QString::fromUtf8(c.text), &first, &second);
        EXPECT_EQ(first, QString::fromUtf8(c.first));
        EXPECT_EQ(second, QString::fromUtf8(c.second));
    }
}

TEST(UtilitiesTest, ReadTextFileDecodesLinesOfCodePage936) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
    };
    const QString repl(QChar(0xFFFD));
    // Every line comes out ending in "\n": CRLF becomes LF, a lone CR stays, and a missing final
    // break is added. A byte that cannot be decoded, or a lead byte cut off by the end or by a
    // break, becomes U+FFFD.
    const Case cases[] = {
        // 中文 CRLF 第二行, no final line break
        {"chinese", fromHex("D6D0CEC4 0D0A B5DAB6FED0D0"), QString::fromUtf8("中文\n第二行\n")},
        {"no final break", "one\ntwo", "one\ntwo\n"},
        {"final break", "one\ntwo\n", "one\ntwo\n"},
        {"crlf", "one\r\ntwo\r\n", "one\ntwo\n"},
        {"lone cr stays", "a\rb", "a\rb\n"},
        {"empty lines", "\n\nx", "\n\nx\n"},
        {"only a break", "\n", "\n"},
        {"euro", fromHex("80"), QString(QChar(0x20AC)) + "\n"},
        {"invalid byte", fromHex("61 FF 62"), "a" + repl + "b\n"},
        {"cut lead byte", fromHex("61 D6"), "a" + repl + "\n"},
        {"lead byte before break", fromHex("D6 0A 62"), repl + "\nb\n"},
    };
    ScratchFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.file("t.txt");
        ASSERT_TRUE(writeFile(path, c.bytes));
        QString out;
        EXPECT_TRUE(ReadTextFile(path, &out));
        EXPECT_EQ(out, c.text);
    }
}

TEST(UtilitiesTest, ReadTextFileEmptyOrMissing) {
    ScratchFolder dir;
    ASSERT_TRUE(writeFile(dir.file("empty.txt"), QByteArray()));
    // An empty file, a missing file and a folder all return false and clear the previous output.
    for (const QString& path : {dir.file("empty.txt"), dir.file("missing.txt"), dir.path()}) {
        SCOPED_TRACE(path.toStdString());
        QString out = "previous";
        EXPECT_FALSE(ReadTextFile(path, &out));
        EXPECT_TRUE(out.isEmpty());
    }
}

}  // namespace
}  // namespace toliva
