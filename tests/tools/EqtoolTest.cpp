// eqtool as a program: its commands over the golden streams.
#include "EqtoolRun.h"
#include "TestSupport.h"
#include "model/layout/EqLayoutSettings.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqStream.h"
#include "tests/common/ModelFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace toliva {
namespace {

using test::eqtool;
using test::ToolRun;

// The golden streams folder from the test data. stream() builds a path to one file in it.
QDir streams() { return QDir(test::testDataPath(QStringLiteral("streams"))); }

QString stream(const char* name) { return streams().filePath(QLatin1String(name)); }

// Names starting "v1-" or "v2-" are older stream versions. A roundtrip saves them as the current
// version, so their bytes change, and they stay out of the byte-exact roundtrip runs.
bool isOldVersion(const QString& name) {
    return name.startsWith(QLatin1String("v1-")) || name.startsWith(QLatin1String("v2-"));
}
// Streams whose names end in "-marks.eqs" need the --marks flag, for roundtrip and for dump alike.
bool isMarkMode(const QString& name) { return name.endsWith(QLatin1String("-marks.eqs")); }

TEST(Eqtool, RoundtripOverCurrentGoldens) {
    QStringList plain;
    QStringList marked;
    const QStringList names = streams().entryList({QStringLiteral("*.eqs")}, QDir::Files, QDir::Name);
    // At least six streams must be found. A wrong or empty data folder then fails here instead of
    // passing a roundtrip over nothing.
    ASSERT_GE(names.size(), 6);
    for (const QString& name : names) {
        if (isOldVersion(name)) continue;
        (isMarkMode(name) ? marked : plain) << streams().filePath(name);
    }
    // The marked list must not be empty, so the --marks run really checks at least one file.
    ASSERT_FALSE(marked.isEmpty());

    // Every plain file goes to one run. Exit code 0 means each file was read and written back byte
    // for byte.
    ToolRun r = eqtool(QStringList{QStringLiteral("roundtrip")} << plain);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = eqtool(QStringList{QStringLiteral("roundtrip"), QStringLiteral("--marks")} << marked);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
}

TEST(Eqtool, DumpMatchesStoredDumps) {
    const QStringList names = streams().entryList({QStringLiteral("*.eqs")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        // Each x.eqs is compared with the x.dump beside it. completeBaseName keeps everything
        // before the last dot, so "v1-basic.eqs" pairs with "v1-basic.dump".
        const QString dumpPath = streams().filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".dump"));
        ASSERT_TRUE(QFileInfo::exists(dumpPath)) << dumpPath.toStdString();
        QStringList args{QStringLiteral("dump")};
        if (isMarkMode(name)) args << QStringLiteral("--marks");
        const ToolRun r = eqtool(args << streams().filePath(name));
        ASSERT_EQ(r.exitCode, 0) << name.toStdString() << r.err.toStdString();
        // The whole standard output must equal the stored dump, not just contain it.
        EXPECT_EQ(r.out, QString::fromUtf8(test::readFile(dumpPath))) << name.toStdString();
    }
}

TEST(Eqtool, DumpShowsTheTree) {
    const ToolRun r = eqtool({QStringLiteral("dump"), stream("v1-basic.eqs")});
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.startsWith(QLatin1String("version 1\n"))) << r.out.toStdString();
    // Each nesting level indents by two spaces: a line at 0, its ChainHead at 2, an argument at 4,
    // and that argument's ChainHead at 6.
    EXPECT_TRUE(r.out.contains(QLatin1String("line 0\n  type=ChainHead ")));
    EXPECT_TRUE(r.out.contains(QLatin1String("\n    arg 1\n      type=ChainHead ")));
    // A character shows as its four hex digits, then itself in quotes, then the colour as eight
    // hex digits.
    EXPECT_TRUE(r.out.contains(QLatin1String("type=CharItalic ch=0078 'x' colour=FF102030 align\n")));
}

TEST(Eqtool, RoundtripNamesTheFirstChangedFile) {
    // Old versions are saved as the current one, so their bytes change.
    const ToolRun r =
        eqtool({QStringLiteral("roundtrip"), stream("fields.eqs"), stream("v2-basic.eqs"), stream("v1-basic.eqs")});
    // Only the first file whose bytes change is named. fields.eqs passes and v2-basic.eqs changes,
    // so v1-basic.eqs, which would also change, must not appear.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QLatin1String("v2-basic.eqs"))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QLatin1String("fields.eqs")));
    EXPECT_FALSE(r.err.contains(QLatin1String("v1-basic.eqs")));
}

TEST(Eqtool, DamagedAndMissingFilesFail) {
    test::ScratchFolder folder;
    const QString cut = folder.file(QStringLiteral("cut.eqs"));
    // The first 600 bytes of a valid stream make a cut file. Both commands must call it a damaged
    // stream, not a missing one.
    ASSERT_TRUE(test::writeFile(cut, test::readFile(stream("fields.eqs")).left(600)));
    for (const QString& command : {QStringLiteral("roundtrip"), QStringLiteral("dump")}) {
        ToolRun r = eqtool({command, cut});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(cut + QStringLiteral(": damaged equation stream"))) << r.err.toStdString();
        // A name that does not exist fails with "cannot read" instead.
        r = eqtool({command, folder.file(QStringLiteral("none.eqs"))});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(QLatin1String("cannot read"))) << r.err.toStdString();
    }
}

// What the libraries note while eqtool works shows on standard error, once:
// a damaged defaults file that a stream's own-style marker makes it read,
// and LaTeX text cut at the token cap.
TEST(Eqtool, NotesShowOnStandardErrorOnce) {
    test::ScratchFolder folder;
    // The defaults file gets four bytes that the test expects to fail opening. The stream's
    // own-style option set to 0xFF makes a dump read those defaults.
    const QString defaults = UserLayoutSettingsPath();
    ASSERT_TRUE(test::writeFile(defaults, test::fromHex("FF FE FF 05")));
    EqLayoutSettings style = test::builtInStyle();
    style.options[EqLayoutSettings::OptOwnStyle] = 0xFF;
    EqModel eq(style);
    AddEmptyLine(&eq);
    const QString marked = folder.file(QStringLiteral("own-style.eqs"));
    ASSERT_TRUE(test::writeFile(marked, EquationToBytes(&eq)));

    ToolRun r = eqtool({QStringLiteral("dump"), marked});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The note appears exactly once in a run, not once per attempt to read the defaults.
    EXPECT_EQ(r.err.count(QStringLiteral("failed to open file : ") + defaults), 1) << r.err.toStdString();
    // With the defaults file removed, the same dump must produce no note at all.
    QFile::remove(defaults);
    r = eqtool({QStringLiteral("dump"), marked});
    EXPECT_FALSE(r.err.contains(QLatin1String("failed to open file"))) << r.err.toStdString();

    // Two $-delimited segments of 5000 'x' each. Each is cut at the token cap, yet the cut message
    // must appear only once.
    const QString x(5000, QLatin1Char('x'));
    r = eqtool({QStringLiteral("from-latex"), QLatin1Char('$') + x + QStringLiteral("$ $") + x + QLatin1Char('$'),
                QStringLiteral("-o"), folder.file(QStringLiteral("long.eqs"))});
    // Written, with the cut told: the rest of each segment was not read.
    EXPECT_EQ(r.exitCode, 3) << r.err.toStdString();
    // Exit code 3 still writes the file; the test checks that it exists.
    EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("long.eqs"))));
    EXPECT_EQ(r.err.count(QStringLiteral("The formula is too long and was cut.\nOnly its first part was read.")), 1)
        << r.err.toStdString();
}

// The LaTeX is read and written with the symbol library beside the program,
// as in the editor: a glyph known only by its character and an arrow glyph
// that shares its name with an arrow symbol keep their forms both ways.
TEST(Eqtool, LaTeXKeepsTheGlyphsTheSymbolLibraryTells) {
    test::ScratchFolder folder;
    const QString out = folder.file(QStringLiteral("glyphs.eqs"));
    // The \symbol code names a glyph only by its character. \mathord{\leftarrow} wrapped in
    // \mathrel and the bare \mathrel{\leftarrow} must stay distinct through from-latex and back
    // through latex.
    const QString forms =
        QStringLiteral("\\mathord{\\symbol{\"2606}}\\mathrel{\\mathord{\\leftarrow}}\\mathrel{\\leftarrow}");
    ToolRun r = eqtool({QStringLiteral("from-latex"), forms, QStringLiteral("-o"), out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = eqtool({QStringLiteral("latex"), out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Only surrounding whitespace is trimmed; the LaTeX must otherwise come back exactly as given.
    EXPECT_EQ(r.out.trimmed().toStdString(), forms.toStdString());
}

TEST(Eqtool, EmptyWritesTheNewEquation) {
    test::ScratchFolder folder;
    const QString out = folder.file(QStringLiteral("e.eqs"));
    const ToolRun r = eqtool({QStringLiteral("empty"), QStringLiteral("-o"), out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The new equation is 484 bytes. The comparison with empty.eqs then pins down every byte.
    EXPECT_EQ(QFileInfo(out).size(), 484);
    EXPECT_EQ(test::readFile(out), test::readFile(stream("empty.eqs")));

    // The folder "no/dir" does not exist, so the write must fail with exit code 1.
    const QString unwritable = folder.file(QStringLiteral("no/dir/e.eqs"));
    EXPECT_EQ(eqtool({QStringLiteral("empty"), QStringLiteral("-o"), unwritable}).exitCode, 1);
}

TEST(Eqtool, BadArgumentsPrintUsage) {
    // Each case has no command, an unknown command, too few or too many operands, or no -o. Every
    // one must exit with 2 and print the usage on standard error.
    const QStringList cases[] = {
        {},
        {QStringLiteral("frobnicate")},
        {QStringLiteral("dump")},
        {QStringLiteral("dump"), QStringLiteral("a"), QStringLiteral("b")},
        {QStringLiteral("roundtrip")},
        {QStringLiteral("empty")},
        {QStringLiteral("empty"), QStringLiteral("x.eqs")},
    };
    for (const QStringList& args : cases) {
        const ToolRun r = eqtool(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String("usage:"))) << args.join(' ').toStdString();
    }
    // Asked for, the usage goes to standard output and is no error.
    const ToolRun help = eqtool({QStringLiteral("--help")});
    // --help exits with 0 and prints the usage text, including "eqtool render", on standard
    // output.
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains(QLatin1String("eqtool render")));
}

}  // namespace
}  // namespace toliva
