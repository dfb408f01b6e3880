// The equation document file: its archive, the compound file around it, and
// the office document's font size for new equations.
#include "shell/core/AfxFile.h"

#include "TestSupport.h"
#include "editing/CommandWork.h"
#include "model/tree/EqBuilder.h"
#include "model/tree/EqDump.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqStream.h"
#include "platform/Archive.h"
#include "platform/RegKey.h"
#include "platform/RegistryStore.h"
#include "platform/SafeFile.h"
#include "tests/common/ModelFixtures.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstring>
#include <optional>

using namespace toliva;

namespace {

// The eight-byte signature a compound file starts with. It is checked with startsWith on the
// wrapped file.
const QByteArray kCompoundMagic = test::fromHex("D0 CF 11 E0 A1 B1 1A E1");

// A style that differs from the built-in one, so that a lost style shows.
EqLayoutSettings documentStyle() {
    // Starts from the built-in style and changes the font size, a second size and one colour. A
    // read that fell back to the built-in style would then show in the checks on those fields.
    EqLayoutSettings s = test::builtInStyle();
    s.fontSize = 20;
    s.size2 = 5;
    s.colours[14] = 0xFF102030;
    return s;
}

// Three lines of a typical formula.
std::unique_ptr<EqModel> sampleEquation() {
    // Builds the model on the changed style, so the style travels in the equation stream.
    auto eq = std::make_unique<EqModel>(documentStyle());
    EqBuilder b(eq.get());
    for (int k = 0; k < 3; ++k) test::addSampleLine(b, k);
    return eq;
}

// The canonical dump of eq as a read gives it back.
QString readBackDump(EqModel* eq) {
    // Loads into a model that starts with the built-in style, so the style must come from the
    // bytes. The dump therefore reflects one write and read, which is the same path a file read
    // takes.
    EqModel back(test::builtInStyle());
    // A failed load gives a marker that cannot equal a real dump, so the comparison fails instead
    // of passing on two empty strings.
    if (!LoadEquationAtomically(&back, EquationToBytes(eq))) return QStringLiteral("(unreadable)");
    return DumpEquation(back);
}

// Gives the float's four bytes in machine order, to build the expected archive tail byte by byte.
QByteArray f32Bytes(float v) {
    QByteArray out(4, Qt::Uninitialized);
    std::memcpy(out.data(), &v, 4);  // little-endian machine, as the archive
    return out;
}

// Gives the four bytes of a signed 32-bit value in machine order, used for the metafile size
// field, including negative sizes.
QByteArray i32Bytes(int32_t v) {
    QByteArray out(4, Qt::Uninitialized);
    std::memcpy(out.data(), &v, 4);
    return out;
}

QByteArray archiveOf(EqModel* eq, float extentX, float extentY) { return AfxArchiveBytes(eq, extentX, extentY); }

// A content that a failed read must leave as it is.
struct Previous {
    AfxContent content;
    EqModel* equation = nullptr;

    Previous() {
        content.equation = sampleEquation();
        content.metafileCache = "old picture";
        content.extentX = 1;
        content.extentY = 2;
        // A raw copy used only for the identity check. The unique_ptr in `content` still owns the
        // model.
        equation = content.equation.get();
    }
    void expectUnchanged() const {
        EXPECT_EQ(content.equation.get(), equation);
        EXPECT_EQ(content.metafileCache, QByteArray("old picture"));
        EXPECT_EQ(content.extentX, 1.0f);
        EXPECT_EQ(content.extentY, 2.0f);
    }
};

}  // namespace

TEST(AfxFile, WritingAndReadingGiveTheSameDocumentBack) {
    test::ScratchFolder folder;
    auto eq = sampleEquation();
    const QByteArray archive = archiveOf(eq.get(), 1234.5f, 678.25f);
    // The archive: the equation stream, the flag 0 (never a metafile), the extents.
    EXPECT_EQ(archive, EquationToBytes(eq.get()) + QByteArray(1, '\0') + f32Bytes(1234.5f) + f32Bytes(678.25f));

    // Runs the same read for the archive wrapped in a compound file and for the archive written
    // bare, since the reader accepts both.
    for (bool compound : {true, false}) {
        SCOPED_TRACE(compound ? "compound file" : "bare archive");
        const QString path = folder.file(compound ? "compound.afx" : "bare.afx");
        QString reason;
        if (compound) {
            ASSERT_TRUE(WriteAfxFile(path, archive, &reason)) << reason.toStdString();
        } else {
            ASSERT_TRUE(test::writeFile(path, archive));
        }

        // Reading into a Previous also checks that a successful read replaces every field: the old
        // picture must be gone and the old extents overwritten.
        Previous previous;
        ASSERT_TRUE(ReadAfxFile(path, previous.content, &reason)) << reason.toStdString();
        const AfxContent& read = previous.content;
        ASSERT_TRUE(read.equation);
        EXPECT_EQ(DumpEquation(*read.equation), readBackDump(eq.get()));
        // 20 is documentStyle's font size, not the built-in one, so the style was read from the
        // file.
        EXPECT_EQ(read.equation->settings.fontSize, 20.0f);
        EXPECT_EQ(read.equation->settings.colours[14], 0xFF102030u);
        EXPECT_EQ(read.equation->warnNewerVersion, 0);
        EXPECT_TRUE(read.metafileCache.isEmpty());
        EXPECT_EQ(read.extentX, 1234.5f);
        EXPECT_EQ(read.extentY, 678.25f);
    }
}

TEST(AfxFile, TheFileIsACompoundFileWithAContentsStream) {
    auto eq = sampleEquation();
    const QByteArray archive = archiveOf(eq.get(), 300, 200);
    // WrapInCompoundFile puts the archive in a stream named "Contents", and ArchiveOfDocumentFile
    // takes it back out.
    const QByteArray file = WrapInCompoundFile(archive);
    EXPECT_TRUE(file.startsWith(kCompoundMagic));
    // The directory names the stream in UTF-16.
    EXPECT_TRUE(file.contains(QByteArray("C\0o\0n\0t\0e\0n\0t\0s\0", 16)));
    QByteArray back;
    QString reason;
    ASSERT_TRUE(ArchiveOfDocumentFile(file, &back, &reason)) << reason.toStdString();
    EXPECT_EQ(back, archive);

    // Anything else is taken as the bare archive.
    ASSERT_TRUE(ArchiveOfDocumentFile(archive, &back, &reason));
    EXPECT_EQ(back, archive);

    // A large archive (past the compound file's small-block limit) too.
    const QByteArray large = archive.repeated(200);
    ASSERT_TRUE(ArchiveOfDocumentFile(WrapInCompoundFile(large), &back, &reason));
    EXPECT_EQ(back, large);
}

TEST(AfxFile, TheMetafileFlagAndSize) {
    auto eq = sampleEquation();
    const QByteArray stream = EquationToBytes(eq.get());
    const QByteArray extents = f32Bytes(10) + f32Bytes(20);
    // Each row adds a tail after the equation stream. A nonzero flag byte must be followed by a
    // 32-bit size and that many bytes. A negative size or one larger than what follows is
    // BadFormat, and bytes running out is EndOfFile. For example, "size beyond the archive" claims
    // 9 bytes when only the 8 extent bytes follow.
    struct Case {
        const char* name;
        QByteArray tail;                  // after the equation stream
        std::optional<QByteArray> cache;  // none: a malformed archive
        ArchiveException::Cause cause = ArchiveException::BadFormat;
    };
    // In "size cut", two bytes of a four-byte size are present, so the read runs out rather than
    // finding a bad value.
    const Case cases[] = {
        {"flag 1 with bytes", QByteArray(1, '\1') + i32Bytes(4) + "WMF!" + extents, QByteArray("WMF!")},
        {"any flag but 0", QByteArray(1, '\x7F') + i32Bytes(2) + "ab" + extents, QByteArray("ab")},
        {"flag 1, size 0: no bytes", QByteArray(1, '\1') + i32Bytes(0) + extents, QByteArray()},
        {"negative size", QByteArray(1, '\1') + i32Bytes(-1) + extents, std::nullopt},
        {"most negative size", QByteArray(1, '\1') + i32Bytes(INT32_MIN) + extents, std::nullopt},
        {"size beyond the archive", QByteArray(1, '\1') + i32Bytes(9) + extents, std::nullopt},
        {"huge size", QByteArray(1, '\1') + i32Bytes(INT32_MAX) + extents, std::nullopt},
        {"extents cut", QByteArray(1, '\0') + f32Bytes(10), std::nullopt, ArchiveException::EndOfFile},
        {"size cut", QByteArray(1, '\1') + "\4\0", std::nullopt, ArchiveException::EndOfFile},
    };
    test::ScratchFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray archive = stream + c.tail;

        AfxContent content;
        Archive ar(archive);
        // Rows with a cache must read cleanly, keep the bytes as the cache, read both extents, and
        // consume every byte of the archive.
        if (c.cache) {
            ReadAfxArchive(ar, content);
            EXPECT_EQ(content.metafileCache, *c.cache);
            EXPECT_EQ(content.extentX, 10.0f);
            EXPECT_EQ(content.extentY, 20.0f);
            EXPECT_EQ(ar.bytesLeft(), 0);
            continue;
        }
        try {
            ReadAfxArchive(ar, content);
            ADD_FAILURE() << "read a malformed archive";
        } catch (const ArchiveException& e) {
            EXPECT_EQ(e.cause(), c.cause);
        }
        // A throwing read must not have set the equation in the fresh content.
        EXPECT_FALSE(content.equation);

        // The file reader reports it and keeps what it had.
        const QString path = folder.file("malformed.afx");
        // Wraps the malformed archive in a compound file, so that the failure comes from the
        // archive and not from the file wrapping.
        ASSERT_TRUE(WriteAfxFile(path, archive, nullptr));
        Previous previous;
        QString reason;
        // The file reader turns the exception into false and a reason instead of letting it
        // escape.
        EXPECT_FALSE(ReadAfxFile(path, previous.content, &reason));
        EXPECT_FALSE(reason.isEmpty());
        previous.expectUnchanged();
    }
}

TEST(AfxFile, FilesThatDoNotReadLeaveThePreviousContent) {
    test::ScratchFolder folder;
    auto eq = sampleEquation();
    const QByteArray archive = archiveOf(eq.get(), 300, 200);
    const QByteArray compound = WrapInCompoundFile(archive);
    // The same file with its stream named otherwise.
    QByteArray renamed = compound;
    const QByteArray name("C\0o\0n\0t\0e\0n\0t\0s\0", 16);
    ASSERT_EQ(renamed.count(name), 1);
    renamed.replace(name, QByteArray("C\0o\0n\0t\0e\0n\0t\0z\0", 16));

    struct Case {
        const char* name;
        std::optional<QByteArray> bytes;  // none: no file
    };
    const Case cases[] = {
        {"no file", std::nullopt},
        {"truncated compound file", compound.left(compound.size() / 2)},
        {"compound header only", compound.left(512)},
        {"truncated bare archive", archive.left(archive.size() - 3)},
        {"compound file without the Contents stream", renamed},
        {"empty file", QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.file("doc.afx");
        // Removes the previous row's file, so the "no file" row really finds none.
        QFile::remove(path);
        if (c.bytes) {
            ASSERT_TRUE(test::writeFile(path, *c.bytes));
        }
        Previous previous;
        QString reason;
        EXPECT_FALSE(ReadAfxFile(path, previous.content, &reason));
        EXPECT_FALSE(reason.isEmpty());
        previous.expectUnchanged();
    }

    // On failure ArchiveOfDocumentFile must leave its output as it was and name the missing stream
    // in quotes.
    QByteArray out = "unchanged";
    QString reason;
    EXPECT_FALSE(ArchiveOfDocumentFile(renamed, &out, &reason));
    EXPECT_TRUE(reason.contains(QStringLiteral("\"Contents\""))) << reason.toStdString();
    EXPECT_EQ(out, QByteArray("unchanged"));

    // A file beyond the cap is refused before it is read.
    const QString huge = folder.file("huge.afx");
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(kMaxInputFileBytes + 1));
    }
    Previous previous;
    EXPECT_FALSE(ReadAfxFile(huge, previous.content, &reason));
    previous.expectUnchanged();
}

TEST(AfxFile, AFailedWriteKeepsTheOldFile) {
    test::ScratchFolder folder;
    auto eq = sampleEquation();
    QString reason;
    // The folder does not exist, so the write must fail with a reason.
    EXPECT_FALSE(WriteAfxFile(folder.file("no/such/folder/doc.afx"), archiveOf(eq.get(), 1, 2), &reason));
    EXPECT_FALSE(reason.isEmpty());
    // A folder in the file's place is not replaced.
    EXPECT_FALSE(WriteAfxFile(folder.path(), archiveOf(eq.get(), 1, 2), &reason));
    EXPECT_TRUE(QFileInfo(folder.path()).isDir());
}

// ---- the office document's font size

TEST(DocEnvSize, SetsTheBaseSizeAndScalesTheSecondSize) {
    const QString kWordCmds = QStringLiteral("Software\\Toliva\\WordCmds");
    const QString kValue = QStringLiteral("DocEnvSize");
    struct Case {
        const char* name;
        std::optional<QString> text;  // none: no value
        std::optional<int> dword;     // a DWORD stored instead
        QString defaultText;
        float oldBase;
        bool applied;
        float base;
        float size2;  // from 3
    };
    // NaN as an old base checks that a non-finite old base skips the scaling.
    const float nan = std::nanf("");
    const Case cases[] = {
        {"2", QStringLiteral("2"), {}, QStringLiteral("12"), 12, false, 12, 3},
        {"0", QStringLiteral("0"), {}, QStringLiteral("12"), 12, false, 12, 3},
        {"not a number", QStringLiteral("abc"), {}, QStringLiteral("12"), 12, false, 12, 3},
        {"empty text", QString(), {}, QStringLiteral("12"), 12, false, 12, 3},
        {"50 is at most 36", QStringLiteral("50"), {}, QString(), 12, true, 36, 9},
        {"10.5", QStringLiteral("10.5"), {}, QString(), 12, true, 10.5f, 3 * 10.5f / 12},
        {"blanks around", QStringLiteral(" 18 "), {}, QString(), 12, true, 18, 4.5f},
        {"a DWORD", {}, 14, QString(), 12, true, 14, 3.5f},
        {"missing, no default", {}, {}, QString(), 12, false, 12, 3},
        {"missing, default 12", {}, {}, QStringLiteral("12"), 10, true, 12, 3.6f},
        {"old base 0: no division", QStringLiteral("10.5"), {}, QString(), 0, true, 10.5f, 3},
        {"old base not finite", QStringLiteral("10.5"), {}, QString(), nan, true, 10.5f, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegKey key;
        ASSERT_TRUE(OpenRegKey(kWordCmds, key));
        // Deletes the value so that each row starts without it, whatever the row before stored.
        RegistryStore::instance().deleteValue(kWordCmds, kValue);
        if (c.text) {
            ASSERT_TRUE(WriteRegString(key, kValue, *c.text));
        }
        if (c.dword) {
            ASSERT_TRUE(WriteRegDword(key, kValue, *c.dword));
        }

        EqModel eq(test::builtInStyle());
        eq.settings.fontSize = c.oldBase;
        eq.settings.size2 = 3;
        // Cleared so that the 1 expected after an applied size shows that the call asked for a new
        // layout.
        eq.needsLayout = 0;
        EXPECT_EQ(ApplyDocEnvSize(&eq, c.defaultText), c.applied);
        if (c.applied) {
            EXPECT_FLOAT_EQ(eq.settings.fontSize, c.base);
            EXPECT_EQ(eq.needsLayout, 1);
        } else if (std::isfinite(c.oldBase)) {
            EXPECT_EQ(eq.settings.fontSize, c.oldBase);
            EXPECT_EQ(eq.needsLayout, 0);
        }
        EXPECT_FLOAT_EQ(eq.settings.size2, c.size2);
    }
    // Leaves no DocEnvSize behind for later tests.
    RegistryStore::instance().deleteValue(kWordCmds, kValue);
}
