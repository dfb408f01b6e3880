/*
 * Exercises an archive that reads and writes values over a byte buffer or a file: bytes stored by
 * one archive in Store mode are read back by another built over the same bytes. The tests pin the
 * little-endian layout of numbers and the string forms with and without a marker, including their
 * length escapes. They cover the exceptions for reading past the end, for lengths larger than the
 * data and for the wrong mode. They also check that stored bytes are appended to the caller's
 * buffer, how shared reads split from their source on a write, and what file errors carry.
 */
#include "platform/Archive.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace toliva;
using toliva::test::fromHex;

namespace {

// Runs the given writes against a Store archive over a fresh buffer and returns that buffer, so a
// test can compare the raw bytes.
QByteArray stored(const std::function<void(Archive&)>& write) {
    QByteArray buf;
    Archive ar(&buf, Archive::Store);
    write(ar);
    return buf;
}

}  // namespace

TEST(Archive, IntegersAndFloatsAreLittleEndian) {
    QByteArray b = stored([](Archive& ar) {
        ar.writeU8(0x12);
        ar.writeU16(0x3456);
        ar.writeI32(-2);
        ar.writeF32(1.5f);
        ar.writeF64(-0.25);
    });
    // Each value is stored low byte first: 0x3456 becomes 56 34, -2 becomes FE FF FF FF, and each
    // float is its IEEE 754 bit pattern reversed, 1.5f being 3FC00000.
    EXPECT_EQ(b, fromHex("12 5634 FEFFFFFF 0000C03F 000000000000D0BF"));

    Archive in(b);
    EXPECT_EQ(in.readU8(), 0x12);
    EXPECT_EQ(in.readU16(), 0x3456);
    EXPECT_EQ(in.readI32(), -2);
    EXPECT_EQ(in.readF32(), 1.5f);
    EXPECT_EQ(in.readF64(), -0.25);
    // 1 + 2 + 4 + 4 + 8 = 19 bytes were written, and all 19 must be consumed.
    EXPECT_EQ(in.bytesLeft(), 0);
}

TEST(Archive, NonFiniteFloatsKeepTheirBits) {
    QByteArray b = stored([](Archive& ar) {
        ar.writeF32(std::numeric_limits<float>::infinity());
        ar.writeF64(std::numeric_limits<double>::quiet_NaN());
    });
    Archive in(b);
    // Checked by class rather than equality, since NaN never compares equal to itself.
    EXPECT_TRUE(std::isinf(in.readF32()));
    EXPECT_TRUE(std::isnan(in.readF64()));
}

struct StringCase {
    // Number of code units in the test string.
    int length;
    const char* prefix;  // bytes before the code units
};

class ArchiveStringForm : public ::testing::TestWithParam<StringCase> {};

TEST_P(ArchiveStringForm, WritesMarkerAndLengthFormAndReadsBack) {
    const StringCase c = GetParam();
    // The string repeats one character outside eight bits, and the size check below expects two
    // bytes per code unit after the prefix.
    QString s(c.length, QChar(0x4E2D));
    QByteArray b = stored([&](Archive& ar) { ar.writeString(s); });
    const QByteArray prefix = fromHex(c.prefix);
    // For 255 units this is 3 marker bytes, FF and the 16-bit length FF00, then 510 bytes of text.
    ASSERT_EQ(b.size(), prefix.size() + 2 * c.length);
    EXPECT_EQ(b.left(prefix.size()), prefix);
    Archive in(b);
    EXPECT_EQ(in.readString(), s);
    EXPECT_EQ(in.bytesLeft(), 0);
}

// Lengths up to 254 fit in one byte after the marker. A byte of FF is followed by a 16-bit length,
// and 0xFFFD still fits there. 0xFFFE is written as FFFF followed by a 32-bit length.
INSTANTIATE_TEST_SUITE_P(Lengths, ArchiveStringForm,
                         ::testing::Values(StringCase{0, "FFFEFF 00"}, StringCase{15, "FFFEFF 0F"},
                                           StringCase{254, "FFFEFF FE"}, StringCase{255, "FFFEFF FF FF00"},
                                           StringCase{0xFFFD, "FFFEFF FF FDFF"},
                                           StringCase{0xFFFE, "FFFEFF FF FFFF FEFF0000"}));

TEST(Archive, StringWithoutMarkerIsEightBitText) {
    // With no marker, the first byte is the length in bytes. E9 followed by 43 is not valid UTF-8,
    // so the three bytes are read as Latin-1, giving the text the expected literal spells in
    // UTF-8.
    Archive in(fromHex("03 41 E9 43"));
    EXPECT_EQ(in.readString(), QString::fromUtf8("A\xC3\xA9"
                                                 "C"));
}

TEST(Archive, EightBitTextIsUtf8WhenItCanBeElseLatin1) {
    struct Case {
        const char* hex;
        QString text;
    } cases[] = {
        {"04 41 C3A9 43", QString::fromUtf8("A\xC3\xA9"
                                            "C")},      // UTF-8
        {"03 E4B8AD", QString(QChar(0x4E2D))},          // three bytes, one character
        {"02 C3 28", QString::fromLatin1("\xC3(")},     // a broken sequence
        {"02 E4B8", QString::fromLatin1("\xE4\xB8")},   // cut short
        {"02 C0 80", QString::fromLatin1("\xC0\x80")},  // overlong
        {"00", QString()},
    };
    // Each case must consume exactly its own bytes; the hex in the message names the failing case.
    for (const Case& c : cases) {
        Archive in(fromHex(c.hex));
        EXPECT_EQ(in.readString(), c.text) << c.hex;
        EXPECT_EQ(in.bytesLeft(), 0) << c.hex;
    }
}

TEST(Archive, LongEightBitLengthForm) {
    // FF is followed by a 16-bit length, here 00 01 read low byte first as 256.
    QByteArray b = fromHex("FF 0001");
    b.append(QByteArray(256, 'x'));
    Archive in(b);
    EXPECT_EQ(in.readString(), QString(256, 'x'));
}

TEST(Archive, ReadingPastTheEndThrowsEndOfFile) {
    // After the first of these two bytes is read, only one remains, which is too few for a 32-bit
    // value.
    Archive in(fromHex("0102"));
    EXPECT_EQ(in.readU8(), 1);
    try {
        in.readU32();
        FAIL() << "no exception";
    } catch (const ArchiveException& e) {
        EXPECT_EQ(e.cause(), ArchiveException::EndOfFile);
    }
}

TEST(Archive, StringLengthBeyondTheDataIsRefusedBeforeAllocating) {
    // Claims 0xFFFFFFF0 code units but holds four bytes.
    Archive in(fromHex("FFFEFF FF FFFF F0FFFFFF 41004200"));
    EXPECT_THROW(in.readString(), ArchiveException);
    // The eight-bit form escapes the same way: FF, then FFFF, then the 32-bit length 0x7FFFFFFF
    // over a single byte of data.
    Archive narrow(fromHex("FF FFFF FFFFFF7F 41"));
    EXPECT_THROW(narrow.readString(), ArchiveException);
}

// Storing grows the caller's buffer in place: the bytes already there stay,
// another copy of them is not written through, and the buffer holds exactly
// what was written after every value, across many growths of its capacity.
TEST(Archive, StoringAppendsExactlyAcrossGrowth) {
    QByteArray buf("head");
    // This second handle on the same bytes must still read "head" at the end, so the archive's
    // writes must not have reached it.
    const QByteArray shared = buf;
    QByteArray expected = buf;
    // position() counts only the bytes this archive wrote, not the four already in buf, which is
    // why it is compared with expected.size() - 4.
    Archive ar(&buf, Archive::Store);
    for (int i = 0; i < 20000; ++i) {
        const uint32_t v = uint32_t(i) * 2654435761u;
        switch (i % 4) {
        case 0:
            ar.writeU8(uint8_t(v));
            expected.append(char(v));
            break;
        case 1:
            ar.writeU16(uint16_t(v));
            // The expected bytes are appended low byte first to mirror the archive's layout.
            expected.append(char(v)).append(char(v >> 8));
            break;
        case 2:
            ar.writeU32(v);
            expected.append(char(v)).append(char(v >> 8)).append(char(v >> 16)).append(char(v >> 24));
            break;
        default: {
            // Runs are 0 to 36 bytes long, so empty writes occur and must add nothing.
            const QByteArray run(i % 37, char(v));
            ar.writeBytes(run.constData(), run.size());
            expected.append(run);
            break;
        }
        }
        ASSERT_EQ(buf.size(), expected.size()) << i;
        ASSERT_EQ(ar.position(), expected.size() - 4) << i;
    }
    EXPECT_EQ(buf, expected);
    EXPECT_EQ(shared, QByteArray("head"));
    // The byte one past the end must read as a terminator, as QByteArray keeps one after its data.
    EXPECT_EQ(buf.constData()[buf.size()], '\0');
}

TEST(Archive, RequireItemsChecksCountsAgainstBytesLeft) {
    Archive in(QByteArray(20, '\0'));
    // Five items of 4 bytes use exactly the 20 bytes left, while six would need 24. A negative
    // count is refused. The largest count times 8 would overflow a 64-bit product, and it must
    // also be refused rather than wrap.
    EXPECT_NO_THROW(in.requireItems(5, 4));
    EXPECT_THROW(in.requireItems(6, 4), ArchiveException);
    EXPECT_THROW(in.requireItems(-1, 1), ArchiveException);
    EXPECT_THROW(in.requireItems(std::numeric_limits<qint64>::max(), 8), ArchiveException);
}

TEST(Archive, WrongModeIsRefused) {
    QByteArray buf;
    Archive out(&buf, Archive::Store);
    // A Store archive refuses reads, and a Load archive refuses writes.
    EXPECT_THROW(out.readU8(), ArchiveException);
    Archive in(fromHex("00"));
    EXPECT_THROW(in.writeU8(1), ArchiveException);
}

TEST(Archive, FileStoreWritesOnCloseAndLoadReadsItBack) {
    toliva::test::ScratchFolder dir;
    const QString path = dir.file("a.bin");
    // The file starts with other contents, which shows it stays untouched until close.
    toliva::test::writeFile(path, "old contents");
    {
        Archive out = Archive::openFile(path, Archive::Store);
        out.writeString(QStringLiteral("Times New Roman"));
        out.writeI32(7);
        // Nothing reaches the file before close: the old file stays whole.
        EXPECT_EQ(toliva::test::readFile(path), QByteArray("old contents"));
        // Only close writes the stored bytes to the file.
        out.close();
    }
    Archive in = Archive::openFile(path, Archive::Load);
    EXPECT_EQ(in.readString(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(in.readI32(), 7);
}

TEST(Archive, FileErrorsCarryThePath) {
    toliva::test::ScratchFolder dir;
    const QString missing = dir.file("missing.bin");
    try {
        Archive::openFile(missing, Archive::Load);
        FAIL() << "no exception";
    } catch (const FileException& e) {
        EXPECT_EQ(e.path(), missing);
        EXPECT_EQ(e.cause(), FileException::CannotOpen);
        EXPECT_EQ(e.reason(), QStringLiteral("The file or folder does not exist."));
        // what() joins the verb, the path and the reason.
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("cannot open %1: The file or folder does not exist.").arg(missing));
    }
    const QString unwritable = dir.file("no/such/folder/x.bin");
    // Opening for Store in a folder that does not exist does not throw. The error comes at close,
    // when the bytes are written, with cause CannotWrite.
    Archive out = Archive::openFile(unwritable, Archive::Store);
    out.writeU8(1);
    try {
        out.close();
        FAIL() << "no exception";
    } catch (const FileException& e) {
        EXPECT_EQ(e.cause(), FileException::CannotWrite);
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("cannot write %1: The file or folder does not exist.").arg(unwritable));
    }
}

// Bytes read shared with the archive's buffer: the same bytes as a copy,
// alive after the archive and the buffer are gone, and a write through
// either side leaves the other as it was.
TEST(Archive, SharedBytesOutliveTheArchiveAndAWriteGoesToACopy) {
    toliva::test::ScratchFolder dir;
    const QString path = dir.file("list.bin");
    QByteArray contents;
    for (int i = 0; i < 70000; ++i) contents.append(char(i * 7));
    toliva::test::writeFile(path, contents);
    QByteArray first, second, whole;
    {
        Archive in = Archive::openFile(path, Archive::Load);
        first = in.readSharedBytes(3);
        // Reading 3 + 60000 of the 70000 bytes leaves 9997, so asking for 10001 throws.
        second = in.readSharedBytes(60000);
        EXPECT_THROW(in.readSharedBytes(10001), ArchiveException);
        whole = in.bytes();
    }
    EXPECT_EQ(first, contents.left(3));
    EXPECT_EQ(second, contents.mid(3, 60000));
    // second points into whole's block, 3 bytes in, so no copy was made.
    EXPECT_EQ(second.constData(), whole.constData() + 3) << "shared, not copied";
    // Writing through second detaches it, and whole and first keep the file's bytes.
    second[0] = char(~second[0]);
    EXPECT_EQ(whole, contents);
    EXPECT_EQ(first, contents.left(3));
    // A write through whole also goes to a copy: second's byte at index 1, which is file offset 4,
    // stays the original.
    whole[4] = char(~whole[4]);
    EXPECT_EQ(first, contents.left(3));
    EXPECT_EQ(second.mid(1), contents.mid(4, 59999));
    whole = QByteArray();
    // The last holder of the block may grow its part in place.
    first.append("xyz");
    EXPECT_EQ(first, contents.left(3) + "xyz");

    // Bytes the archive does not own are copied.
    const char raw[] = "abcdef";
    Archive overRaw(QByteArray::fromRawData(raw, 6));
    overRaw.readU8();
    const QByteArray part = overRaw.readSharedBytes(3);
    EXPECT_EQ(part, QByteArray("bcd"));
    // part holds its own copy rather than pointing into raw.
    EXPECT_NE(part.constData(), raw + 1);
}
