/*
 * Tests saving and loading the word lists (auto-format flags, words and named constants) through
 * two scratch folders: one for the user and one for the program, whose copy sits under Dat. Each
 * test records shown messages in a sink installed for the fixture's lifetime, so a test can check
 * that a failed load reported its file and that other paths stayed silent. LoadWordLists tries the
 * user file first, then the program's copy, and reports whether the read was complete.
 * SaveUserWordLists writes only when the lists changed, and merges with edits that another copy of
 * the program saved in the meantime.
 */
#include "editing/WordLists.h"

#include "common/TestSupport.h"
#include "platform/Archive.h"
#include "platform/MessageSink.h"
#include "platform/UserFiles.h"
#include "platform/Utilities.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace toliva {
namespace {

using test::fromHex;
using test::readFile;
using test::ScratchFolder;
using test::writeFile;

// Compares bit patterns rather than values, so NaN matches itself and -0.0 differs from 0.0; with
// == the sample's NaN constant would never match and -0.0 would match 0.0.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Checks the three flags, then each word and constant by position; longestWord and longestName are
// not compared.
void expectSame(const WordLists& a, const WordLists& b) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a.autoFormat[i], b.autoFormat[i]) << "option " << i;
    ASSERT_EQ(a.words.size(), b.words.size());
    for (size_t i = 0; i < a.words.size(); ++i) {
        EXPECT_EQ(a.words[i].word, b.words[i].word) << i;
        EXPECT_EQ(a.words[i].enabled, b.words[i].enabled) << i;
        EXPECT_EQ(a.words[i].style, b.words[i].style) << i;
    }
    ASSERT_EQ(a.constants.size(), b.constants.size());
    for (size_t i = 0; i < a.constants.size(); ++i) {
        EXPECT_EQ(a.constants[i].name, b.constants[i].name) << i;
        EXPECT_EQ(a.constants[i].enabled, b.constants[i].enabled) << i;
        EXPECT_TRUE(sameBits(a.constants[i].value, b.constants[i].value)) << i;
    }
}

// Edge cases for the file format: an empty word, a 300-character word, characters outside the
// Basic Multilingual Plane (two UTF-16 units each), -0.0, the smallest denormal, NaN, a
// 256-character name and -1e300.
WordLists sample() {
    WordLists l;
    l.autoFormat[0] = true;
    l.autoFormat[1] = false;
    l.autoFormat[2] = true;
    l.words = {{"sin", true, 0},
               {"arcsin", false, 1},
               {"", true, 3},
               {QString(300, u'w'), true, 2},
               {QString::fromUtf16(u"\u03b1\U0001D465"), true, 7}};
    l.constants = {{QString::fromUtf16(u"\u03c0"), true, 2 * std::asin(1.0)},
                   {"neg0", false, -0.0},
                   {"tiny", true, std::numeric_limits<double>::denorm_min()},
                   {"nan", true, std::numeric_limits<double>::quiet_NaN()},
                   {QString(256, u'c'), true, -1e300}};
    return l;
}

class WordListsTest : public ::testing::Test {
protected:
    // Declared before messageGuard, so the sink exists before the guard installs it and outlives
    // the guard's removal of it.
    RecordingMessageSink messages;
    ScopedMessageSink messageGuard{&messages};
    ScratchFolder user;
    ScratchFolder program;

    QString userFile() const { return user.file("KwEAFEAC.dat"); }
    QString programFile() const { return program.file("Dat/KwEAFEAC.dat"); }
    // Dat is created first because the program copy is looked for inside it.
    void writeProgramFile(const WordLists& l) {
        ASSERT_TRUE(QDir(program.path()).mkpath("Dat"));
        ASSERT_TRUE(WriteWordListsFile(l, programFile()));
    }
};

TEST_F(WordListsTest, ListsWrittenAndReadBackAreIdentical) {
    const WordLists a = sample();
    ASSERT_TRUE(SaveWordLists(a, user.path()));
    WordLists b;
    // The stale entry shows that loading replaces the lists rather than appending to them.
    b.words = {{"stale", true, 0}};
    EXPECT_TRUE(LoadWordLists(b, user.path(), program.path()));
    expectSame(a, b);
    // 300 comes from the long word and 256 from the long constant name, measured in UTF-16 units.
    EXPECT_EQ(b.longestWord, 300);
    EXPECT_EQ(b.longestName, 256);
    EXPECT_TRUE(messages.shown.empty());

    ASSERT_TRUE(WriteWordListsFile(b, user.file("again.dat")));
    // Writing what was read gives the same bytes, so nothing is lost or normalised on the way.
    EXPECT_EQ(readFile(user.file("again.dat")), readFile(userFile()));
}

// Per the expected bytes, the three flags come first (1, 0, 1), then a four-byte little-endian
// count (01000000 is one word), then each entry: a string, an enabled byte and, for a word, a
// style byte or, for a constant, eight value bytes.
TEST_F(WordListsTest, FileLayoutAndDoubleHalves) {
    WordLists l;
    l.autoFormat[1] = false;
    l.words = {{"ln", true, 0}};
    l.constants = {{"g", true, 9.8}, {"one", false, 1.0}};
    ASSERT_TRUE(SaveWordLists(l, user.path()));
    // 9.8 = 0x40239999 9999999A: the low half first.
    EXPECT_EQ(readFile(userFile()), fromHex("01 00 01"
                                            "01000000 FFFEFF02 6C00 6E00 01 00"
                                            "02000000"
                                            "FFFEFF01 6700 01 9A999999 99992340"
                                            "FFFEFF03 6F00 6E00 6500 00 00000000 0000F03F"));
}

// Cutting three bytes from the end lands inside the value of the fifth constant, so that constant
// alone is dropped and the four before it, "nan" last, are kept.
TEST_F(WordListsTest, DamagedFileKeepsTheEntriesReadSoFar) {
    const WordLists full = sample();
    ASSERT_TRUE(SaveWordLists(full, user.path()));
    const QByteArray bytes = readFile(userFile());
    // Cut inside the value of the last constant.
    ASSERT_TRUE(writeFile(userFile(), bytes.left(bytes.size() - 3)));
    // An empty program copy that would leave no constants at all if the damaged user file fell
    // back to it.
    writeProgramFile(WordLists{});  // must not be used instead

    WordLists l;
    EXPECT_FALSE(LoadWordLists(l, user.path(), program.path()));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "failed to open file : " + userFile());
    ASSERT_EQ(l.words.size(), full.words.size());
    ASSERT_EQ(l.constants.size(), full.constants.size() - 1);
    EXPECT_EQ(l.constants[3].name, "nan");
    EXPECT_EQ(l.longestWord, 300);
    EXPECT_EQ(l.autoFormat[1], false);

    // Cut inside the words: the words before the cut stay, no constants.
    ASSERT_TRUE(writeFile(userFile(), bytes.left(40)));
    // l still holds the first load's entries; the result shows they are replaced, with only the
    // two words read before the 40-byte cut left.
    EXPECT_FALSE(LoadWordLists(l, user.path(), program.path()));
    EXPECT_EQ(messages.shown.size(), 2u);
    ASSERT_EQ(l.words.size(), 2u);
    EXPECT_EQ(l.words[1].word, "arcsin");
    EXPECT_TRUE(l.constants.empty());
}

// Each case declares more entries or characters than the file holds; the load must stop without
// reserving space for the declared count.
TEST_F(WordListsTest, CountsBeyondTheBytesLeftAllocateNothing) {
    struct Case {
        const char* name;
        const char* hex;
        size_t words, constants;
        bool complete;
    };
    const Case cases[] = {
        {"huge word count", "01 01 01 FFFFFF7F FFFEFF01 6100 01 00", 1, 0, false},
        {"huge constant count", "01 01 01 00000000 FFFFFF7F", 0, 0, false},
        {"negative counts read nothing", "01 01 01 00000080 FFFFFFFF", 0, 0, true},
        {"huge string length", "01 01 01 01000000 FFFEFFFFFFFFFFFFFF7F", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFile(userFile(), fromHex(c.hex)));
        WordLists l;
        EXPECT_EQ(LoadWordLists(l, user.path(), program.path()), c.complete);
        EXPECT_EQ(l.words.size(), c.words);
        EXPECT_EQ(l.constants.size(), c.constants);
        // The small capacity bound shows the lists grew with what was read, not with the declared
        // count.
        EXPECT_LE(l.words.capacity(), 8u);
        EXPECT_LE(l.constants.capacity(), 8u);
    }
}

TEST_F(WordListsTest, UserFileFirstThenTheProgramsCopyThenNothing) {
    WordLists shipped;
    shipped.words = {{"shipped", true, 0}};
    WordLists mine;
    mine.words = {{"mine", true, 2}};

    WordLists l;
    // With neither file present the load fails without a message and leaves everything empty,
    // longestWord included.
    EXPECT_FALSE(LoadWordLists(l, user.path(), program.path()));
    EXPECT_TRUE(l.words.empty());
    EXPECT_TRUE(l.constants.empty());
    EXPECT_EQ(l.longestWord, 0);

    writeProgramFile(shipped);
    EXPECT_TRUE(LoadWordLists(l, user.path(), program.path()));
    ASSERT_EQ(l.words.size(), 1u);
    EXPECT_EQ(l.words[0].word, "shipped");

    ASSERT_TRUE(SaveWordLists(mine, user.path()));
    EXPECT_TRUE(LoadWordLists(l, user.path(), program.path()));
    ASSERT_EQ(l.words.size(), 1u);
    EXPECT_EQ(l.words[0].word, "mine");
    EXPECT_EQ(l.words[0].style, 2);
    EXPECT_TRUE(messages.shown.empty());

    // Writing goes through a new file renamed over the old one: no temporary
    // file stays behind, and a second name of the old file keeps its bytes.
    EXPECT_EQ(QDir(user.path()).entryList(QDir::Files), QStringList{"KwEAFEAC.dat"});
    const QByteArray old = readFile(userFile());
    // A second hard link to the old file: a save that overwrote in place would change its bytes
    // too, while a rename over the name leaves it alone.
    ASSERT_EQ(::link(QFile::encodeName(userFile()).constData(), QFile::encodeName(user.file("other")).constData()), 0);
    ASSERT_TRUE(SaveWordLists(shipped, user.path()));
    EXPECT_EQ(readFile(user.file("other")), old);
    EXPECT_NE(readFile(userFile()), old);
    // A folder that does not exist makes the save fail without showing a message.
    EXPECT_FALSE(SaveWordLists(mine, user.file("missing-folder")));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(WordListsTest, ShippedDefaultFileHoldsFunctionNamesAndConstants) {
    WordLists l;
    // Reads the data file placed beside the test binary as the program's copy.
    ASSERT_TRUE(LoadWordLists(l, user.path(), GetModuleFolder())) << "Dat/KwEAFEAC.dat beside the tests";
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(l.autoFormat[0] && l.autoFormat[1] && l.autoFormat[2]);
    for (const char* name : {"sin", "cos", "tan", "log", "ln", "lim", "exp", "max", "min", "det"}) {
        const auto it =
            std::find_if(l.words.begin(), l.words.end(), [&](const AutoWord& w) { return w.word == name; });
        ASSERT_NE(it, l.words.end()) << name;
        EXPECT_TRUE(it->enabled) << name;
        EXPECT_EQ(it->style, 0) << name << " is upright";
    }
    // Kept in the reverse of the display order g, e, pi.
    ASSERT_EQ(l.constants.size(), 3u);
    EXPECT_EQ(l.constants[0].name, QString(QChar(0x03C0)));
    EXPECT_EQ(l.constants[0].value, 2 * std::asin(1.0));
    EXPECT_EQ(l.constants[1].name, "e");
    EXPECT_EQ(l.constants[1].value, std::exp(1.0));
    EXPECT_EQ(l.constants[2].name, "g");
    EXPECT_EQ(l.constants[2].value, 9.8);
    for (const UserConstant& c : l.constants) EXPECT_TRUE(c.enabled);
    EXPECT_EQ(l.longestWord, 6);  // arcsin
}

// The user's file at the end of a run (SaveUserWordLists after LoadWordLists).
TEST_F(WordListsTest, ADamagedUserFileIsKeptUnlessTheListsChange) {
    WordLists full;
    full.words = {{"sin", true, 0}, {"cos", true, 0}};
    full.constants = {{"g", true, 9.8}};
    ASSERT_TRUE(SaveWordLists(full, user.path()));
    QByteArray damaged = readFile(userFile());
    // Byte 22 is the length of "cos": 3 flag bytes, a 4-byte count, then "sin" as a 4-byte string
    // header, 6 bytes of text, an enabled byte and a style byte (3 + 4 + 4 + 6 + 1 + 1 = 19), then
    // the next 3 header bytes. 0x40 asks for 64 characters, far past the end.
    ASSERT_EQ(damaged[22], char(3));
    damaged[22] = char(0x40);  // the second word's length, past the end
    ASSERT_TRUE(writeFile(userFile(), damaged));

    WordLists l;
    EXPECT_FALSE(LoadWordLists(l, user.path(), program.path()));
    EXPECT_EQ(messages.shown.size(), 1u);
    ASSERT_EQ(l.words.size(), 1u);
    QString reason;
    // The lists are as loaded, so the damaged file is left untouched and no backup is made.
    EXPECT_TRUE(SaveUserWordLists(l, user.path(), &reason));
    EXPECT_EQ(readFile(userFile()), damaged);
    EXPECT_FALSE(QFile::exists(userFile() + ".bak"));

    l.words.push_back({"new", true, 0});
    // Once the lists change, the damaged file is kept as .bak and the new lists are written in its
    // place.
    EXPECT_TRUE(SaveUserWordLists(l, user.path(), &reason));
    EXPECT_EQ(readFile(userFile() + ".bak"), damaged);
    WordLists back;
    EXPECT_TRUE(LoadWordLists(back, user.path(), program.path()));
    expectSame(back, l);
}

// Two copies of the program on one home: each keeps what the other added,
// changed or removed where it left the entry as it read it.
TEST_F(WordListsTest, TwoCopiesMergeTheirWordsAndConstantsByEntry) {
    WordLists start;
    start.words = {{"sin", true, 0}, {"cos", true, 0}};
    start.constants = {{"g", true, 9.8}, {"c", true, 3e8}};
    ASSERT_TRUE(SaveWordLists(start, user.path()));
    WordLists first, second;
    ASSERT_TRUE(LoadWordLists(first, user.path(), program.path()));
    ASSERT_TRUE(LoadWordLists(second, user.path(), program.path()));

    first.words.push_back({"tan", true, 1});
    first.constants[0].value = 9.81;
    second.words.erase(second.words.begin() + 1);  // cos
    second.words.push_back({"log", true, 0});
    second.constants.push_back({"h", true, 6.6e-34});
    second.autoFormat[2] = false;
    QString reason;
    // The first save finds the file as it was read, so there is nothing to merge.
    ASSERT_TRUE(SaveUserWordLists(first, user.path(), &reason));
    EXPECT_TRUE(TakeMergedFiles().isEmpty());
    // The second copy finds the file changed since its load and merges, reporting the file under
    // its native path.
    ASSERT_TRUE(SaveUserWordLists(second, user.path(), &reason));
    EXPECT_EQ(TakeMergedFiles(), QStringList{QDir::toNativeSeparators(userFile())});

    // The merge keeps sin, drops cos (removed by the second copy), adds log and tan, takes g's
    // 9.81 from the first copy (the second left it as read), adds h and takes the cleared third
    // flag from the second copy.
    WordLists expected;
    expected.autoFormat[2] = false;
    expected.words = {{"sin", true, 0}, {"log", true, 0}, {"tan", true, 1}};
    expected.constants = {{"g", true, 9.81}, {"c", true, 3e8}, {"h", true, 6.6e-34}};
    WordLists back;
    ASSERT_TRUE(LoadWordLists(back, user.path(), program.path()));
    expectSame(back, expected);
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace toliva
