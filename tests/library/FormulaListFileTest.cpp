// The list file, byte for byte: what a save writes for each kind of content,
// the archive string lengths at the edges of their forms, and what a load
// keeps of a damaged file.
#include "library/data/FormulaList.h"

#include "LibraryTestSupport.h"
#include "common/ModelFixtures.h"

#include "model/tree/EqStream.h"

#include <QFile>

#include <functional>

namespace toliva {
namespace {

using test::LibraryFixture;

// The bytes a list file should hold, written here without the archive so
// that the two can be compared.
struct Bytes {
    QByteArray b;
    Bytes& u8(uint8_t v) {
        b.append(char(v));
        return *this;
    }
    // Takes 64 bits so that negative counts and unsigned colours both fit, keeps the low 32 bits
    // and writes them little-endian: -5 becomes FB FF FF FF.
    Bytes& i32(int64_t v) {
        const uint32_t u = uint32_t(v);
        for (int i = 0; i < 4; ++i) u8(uint8_t(u >> (8 * i)));
        return *this;
    }
    Bytes& f32(float v) {
        // The float's IEEE bits are copied unchanged and written as an int, so 1.0f gives 00 00 80
        // 3F.
        uint32_t u;
        std::memcpy(&u, &v, 4);
        return i32(u);
    }
    Bytes& raw(const QByteArray& bytes) {
        b.append(bytes);
        return *this;
    }
    // The archive string form.
    Bytes& str(const QString& s) {
        const qsizetype n = s.size();
        // Every marked string starts FF FE FF, followed by the length in the smallest form that
        // holds it. Up to 254 characters that is one byte, since FF itself announces a longer
        // form.
        u8(0xFF).u8(0xFE).u8(0xFF);
        if (n < 255) {
            u8(uint8_t(n));
        } else if (n < 0xFFFE) {
            // From 255 to 65533 characters: FF, then a little-endian 16-bit length, so 300 gives
            // FF 2C 01.
            u8(0xFF).u8(uint8_t(n)).u8(uint8_t(n >> 8));
        } else {
            // From 65534 up: FF FF FF, then a 32-bit length.
            u8(0xFF).u8(0xFF).u8(0xFF).i32(n);
        }
        // Characters follow as UTF-16 code units, low byte first, so n characters take 2n bytes.
        for (QChar c : s) u8(uint8_t(c.unicode())).u8(uint8_t(c.unicode() >> 8));
        return *this;
    }
    Bytes& header(uint32_t colour, const QString& h1, const QString& h2, const QString& h3, const QString& h4,
                  int count) {
        // List header: the list colour, the four header strings, then the number of item records
        // after it.
        return i32(colour).str(h1).str(h2).str(h3).str(h4).i32(count);
    }
    Bytes& picture(float base, float zoom, float w, float h, const QByteArray& emf) {
        // Base, zoom, width and height as floats, then the byte count and the bytes; an empty
        // array writes count 0 and nothing after it.
        f32(base).f32(zoom).f32(w).f32(h).i32(emf.size());
        return raw(emf);
    }
};

// The serialized stream of one sample line, a real equation, unlike the "damaged" stream used
// below.
QByteArray sampleStream() {
    EqModel eq(test::builtInStyle());
    EqBuilder b(&eq);
    test::addSampleLine(b, 1);
    return EquationToBytes(&eq);
}

const QByteArray kEmf = QByteArray("picture bytes");
const QByteArray kAttached = QByteArray("attached");
// The length is given because the first byte is zero; the char* constructor alone would stop there
// and give an empty array.
const QByteArray kCaption = QByteArray("\x00\x01\x02\x03", 4);

// Every field formulaRecord writes is set here to the value it expects, so a save of this item can
// be compared byte for byte.
std::unique_ptr<CKwENH_EEL> formula(const QByteArray& stream, const QString& title, const QString& memo) {
    auto item = std::make_unique<CKwENH_EEL>(0x00112233);
    item->stream = stream;
    item->title = title;
    item->memo = memo;
    item->picture.bytes = kEmf;
    item->picture.width = 116;
    item->picture.height = 40;
    item->attached.bytes = kAttached;
    item->attached.width = 20;
    item->attached.height = 30;
    item->attached.zoom = 0.5f;
    item->attachedOffset = 2.5f;
    return item;
}

Bytes formulaRecord(const QByteArray& stream, const QString& title, const QString& memo, bool pictureBytes) {
    Bytes r;
    // Record order: colour, title, memo, attached offset, stream length and bytes, main picture,
    // attached picture.
    r.i32(0x00112233).str(title).str(memo).f32(2.5f).i32(stream.size()).raw(stream);
    // With pictureBytes false the main picture is written with byte count 0, while its size and
    // scale stay.
    r.picture(1, 1, 116, 40, pictureBytes ? kEmf : QByteArray());
    // The attached picture is always written with its bytes, whatever the picture setting.
    r.picture(1, 0.5f, 20, 30, kAttached);
    return r;
}

struct FileCase {
    const char* name;
    uint8_t kind;
    bool keepPictures;
    std::function<void(CKwENHList&)> fill;
    std::function<QByteArray()> expected;
};

class ListFileTest : public LibraryFixture {};

TEST_F(ListFileTest, SavesEachKindOfContentByteForByte) {
    const QByteArray stream = sampleStream();
    const FileCase cases[] = {
        {"caption only", kTilesList, true,
         [](CKwENHList& list) {
             list.headers[0] = QStringLiteral("Tiles");
             list.headers[3] = QStringLiteral("end");
             auto caption = std::make_unique<CKwENH_EEL>(0x00ABCDEF);
             // The caption text becomes the record's title, with an empty memo, offset 0 and the
             // four kCaption bytes as its stream.
             caption->MakeCaption(QStringLiteral("Cap"));
             list.items.push_back(std::move(caption));
         },
         [] {
             return Bytes()
                 .header(0x00C0FFEE, "Tiles", "", "", "end", 1)
                 .i32(0x00ABCDEF)
                 .str("Cap")
                 .str("")
                 .f32(0)
                 .i32(4)
                 .raw(kCaption)
                 .b;
         }},
        {"pictures kept", kNotesList, true, [&](CKwENHList& list) { list.items.push_back(formula(stream, "t", "m")); },
         [&] { return Bytes().header(0x00C0FFEE, "", "", "", "", 1).raw(formulaRecord(stream, "t", "m", true).b).b; }},
        {"pictures left out", kBookPageList, false,
         [&](CKwENHList& list) { list.items.push_back(formula(stream, "t", "m")); },
         [&] {
             return Bytes().header(0x00C0FFEE, "", "", "", "", 1).raw(formulaRecord(stream, "t", "m", false).b).b;
         }},
        {"the only picture of a damaged stream kept", kBookPageList, false,
         [](CKwENHList& list) { list.items.push_back(formula("damaged", "t", "m")); },
         [] {
             return Bytes().header(0x00C0FFEE, "", "", "", "", 1).raw(formulaRecord("damaged", "t", "m", true).b).b;
         }},
        {"hot key packed", kTilesList, true,
         [&](CKwENHList& list) {
             auto item = formula(stream, "title", "memo");
             // Ctrl 1, shift 0, alt 1 and key 65 are packed into the memo as 10165, a backslash
             // and the TeX label. The title and memo given here are not written.
             item->ctrl = 1;
             item->alt = 1;
             item->keyCode = 65;
             item->texLabel = QStringLiteral("alpha");
             list.items.push_back(std::move(item));
         },
         [&] {
             return Bytes()
                 .header(0x00C0FFEE, "", "", "", "", 1)
                 .raw(formulaRecord(stream, "", "10165\\alpha", true).b)
                 .b;
         }},
        {"notes clipped from 30 to 24", kNotesList, true,
         [&](CKwENHList& list) {
             // With clipFrames 24, a notes list writes only its first 24 items and a count of 24.
             for (int i = 0; i < 30; ++i) list.items.push_back(formula(stream, QString::number(i), ""));
         },
         [&] {
             Bytes b;
             b.header(0x00C0FFEE, "", "", "", "", 24);
             for (int i = 0; i < 24; ++i) b.raw(formulaRecord(stream, QString::number(i), "", true).b);
             return b.b;
         }},
        {"tiles not clipped", kTilesList, true,
         [&](CKwENHList& list) {
             // Tiles are written in full, and each memo is packed even with no hot key, giving
             // 0000 and a backslash.
             for (int i = 0; i < 30; ++i) list.items.push_back(formula(stream, "", ""));
         },
         [&] {
             Bytes b;
             b.header(0x00C0FFEE, "", "", "", "", 30);
             for (int i = 0; i < 30; ++i) b.raw(formulaRecord(stream, "", "0000\\", true).b);
             return b.b;
         }},
    };
    // Set once for every case; only the notes list is clipped by it.
    context.clipFrames = 24;
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        context.keepEquationPictures = c.keepPictures;
        CKwENHList list(c.kind, 0x00C0FFEE);
        c.fill(list);
        const QString path = userFile(QStringLiteral("list.dat"));
        ASSERT_TRUE(list.Save(context, path));
        const QByteArray expected = c.expected();
        // Compared as spaced hex, so a failure shows where the bytes part.
        EXPECT_EQ(test::readFile(path).toHex(' '), expected.toHex(' '));

        // What was written reads back to the same bytes.
        context.keepEquationPictures = true;
        // Reloading with pictures kept and no renderer means nothing can be redrawn or dropped.
        // The second save must therefore repeat what was read, including a main picture that was
        // left out.
        const LibraryContext noRender = [&] {
            LibraryContext copy = context;
            copy.render = nullptr;
            return copy;
        }();
        CKwENHList again(c.kind);
        ASSERT_TRUE(again.Load(noRender, path));
        EXPECT_FALSE(again.IsPartialLoad());
        EXPECT_TRUE(messages.shown.empty());
        const QString copy = userFile(QStringLiteral("copy.dat"));
        ASSERT_TRUE(again.Save(noRender, copy));
        EXPECT_EQ(test::readFile(copy), test::readFile(path));
    }
}

TEST_F(ListFileTest, HotKeyOfATileComesBackFromItsMemo) {
    CKwENHList list(kTilesList);
    auto item = formula(sampleStream(), "title", "memo");
    item->ctrl = 1;
    item->alt = 1;
    item->keyCode = 65;
    item->texLabel = QStringLiteral("alpha");
    list.items.push_back(std::move(item));
    const QString path = userFile(QStringLiteral("KwTiles.dat"));
    // The packing is done on the item itself, so after the save its title is empty in memory too.
    ASSERT_TRUE(list.Save(context, path));
    // The packing stays in memory.
    EXPECT_EQ(list.items[0]->title, QString());

    CKwENHList loaded(kTilesList);
    // Loading a tiles list unpacks the memo back into the key fields and the label.
    ASSERT_TRUE(loaded.Load(context, path));
    ASSERT_EQ(loaded.count(), 1);
    const CKwENH_EEL& back = *loaded.items[0];
    EXPECT_EQ(back.ctrl, 1);
    EXPECT_EQ(back.shift, 0);
    EXPECT_EQ(back.alt, 1);
    EXPECT_EQ(back.keyCode, 65);
    EXPECT_EQ(back.texLabel, QStringLiteral("alpha"));
}

TEST_F(ListFileTest, StringLengthsAtTheEdgesOfTheirForms) {
    struct Case {
        int length;
        const char* prefix;  // what follows the marker FF FE FF
    };
    // 254 takes one length byte. 255 takes FF and then FF 00, and 65533 takes FF and then FD FF.
    // 65534 and 65535 are not below 0xFFFE, so they take FF FF FF and a 32-bit length.
    const Case cases[] = {
        {254, "fe"},
        {255, "ff ff 00"},
        {65533, "ff fd ff"},
        {65534, "ff ff ff fe ff 00 00"},
        {65535, "ff ff ff ff ff 00 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        CKwENHList list(kBookPageList, 0x01020304);
        // A character with both bytes nonzero, taking two bytes each in the file.
        list.headers[0] = QString(c.length, QChar(u'\x4E2D'));
        const QString path = userFile(QStringLiteral("long.abk"));
        ASSERT_TRUE(list.Save(context, path));
        const QByteArray bytes = test::readFile(path);
        const QByteArray prefix = QByteArray::fromHex(QByteArray("fffeff") + QByteArray(c.prefix).replace(" ", ""));
        // The four colour bytes are skipped, then the marker and length form of the first header
        // are checked.
        EXPECT_EQ(bytes.mid(4, prefix.size()).toHex(' '), prefix.toHex(' '));
        // Colour, first header, three empty headers of four bytes each (marker and a zero length),
        // then the count. For 254 that is 4 + 4 + 508 + 12 + 4 = 532.
        EXPECT_EQ(bytes.size(), 4 + prefix.size() + 2 * c.length + 3 * 4 + 4);

        CKwENHList loaded(kBookPageList);
        ASSERT_TRUE(loaded.Load(context, path));
        EXPECT_FALSE(loaded.IsPartialLoad());
        EXPECT_EQ(loaded.colour, 0x01020304u);
        EXPECT_EQ(loaded.headers[0], list.headers[0]);
    }
}

TEST_F(ListFileTest, ReadsTheNarrowStringForm) {
    const QString path = userFile(QStringLiteral("narrow.dat"));
    Bytes b;
    // Header strings without the marker: a length byte, then one byte per character read as
    // Latin-1, so E9 becomes U+00E9. Marked strings may follow in the same header.
    b.i32(0).u8(3).raw("abc").u8(1).raw("\xE9").str("").str("x").i32(1);
    // One item in the narrow form, with colour 7, title hi, an empty memo, offset 0 and the
    // caption stream, so it loads as a caption.
    b.i32(7).u8(2).raw("hi").u8(0).f32(0).i32(4).raw(kCaption);
    putFile(path, b.b);
    CKwENHList list(kNotesList);
    ASSERT_TRUE(list.Load(context, path));
    EXPECT_FALSE(list.IsPartialLoad());
    EXPECT_EQ(list.headers[0], QStringLiteral("abc"));
    EXPECT_EQ(list.headers[1], QString(QChar(0xE9)));
    EXPECT_EQ(list.headers[3], QStringLiteral("x"));
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.items[0]->title, QStringLiteral("hi"));
    EXPECT_TRUE(list.items[0]->IsCaption());
}

// A file of three whole items, cut at several places.
class DamagedFileTest : public LibraryFixture {
protected:
    // Header with count 3, then three records of the undrawable stream "damaged", titled 0 to 2.
    // headerEnd is the offset after the count, and itemEnds holds the offset after each record.
    DamagedFileTest() {
        Bytes b;
        b.header(0x00FFFFFF, "page", "", "", "", 3);
        headerEnd = b.b.size();
        for (int i = 0; i < 3; ++i) {
            b.raw(formulaRecord("damaged", QString::number(i), "", true).b);
            itemEnds.push_back(b.b.size());
        }
        whole = b.b;
    }
    QByteArray whole;
    qsizetype headerEnd = 0;
    std::vector<qsizetype> itemEnds;
};

TEST_F(DamagedFileTest, KeepsOnlyWholeItemsAndSaysSo) {
    struct Case {
        const char* name;
        qsizetype cut;
        int items;
    };
    // 9 bytes stop inside the first header, after the colour, marker, length and one byte of
    // "page". At itemEnds[1] two items are whole, but the count still promises three. Every cut
    // loads with true, reports partial and keeps only whole items.
    const Case cases[] = {
        {"inside the headers", 9, 0},
        {"after the count", headerEnd, 0},
        {"inside the first item", headerEnd + 6, 0},
        {"after the second item", itemEnds[1], 2},
        {"inside the third item's stream", itemEnds[1] + 20, 2},
        {"inside the third item's attached picture", itemEnds[2] - 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        const QString path = userFile(QStringLiteral("B0001.abk"));
        putFile(path, whole.left(c.cut));
        CKwENHList list(kBookPageList);
        ASSERT_TRUE(list.Load(context, path));
        EXPECT_TRUE(list.IsPartialLoad());
        ASSERT_EQ(list.count(), c.items);
        for (int i = 0; i < c.items; ++i) EXPECT_EQ(list.items[size_t(i)]->title, QString::number(i));
        // Every damaged load shows one message naming the file and keeps the path for a later
        // save.
        EXPECT_EQ(shownTexts(), std::vector<QString>{QStringLiteral("failed to open file : ") + path});
        EXPECT_EQ(list.path, path);
    }
}

TEST_F(DamagedFileTest, FirstSaveOverAPartialLoadKeepsTheOriginal) {
    const QString path = userFile(QStringLiteral("B0001.abk"));
    const QByteArray damaged = whole.left(itemEnds[1] + 20);
    putFile(path, damaged);
    CKwENHList list(kBookPageList);
    ASSERT_TRUE(list.Load(context, path));
    ASSERT_TRUE(list.IsPartialLoad());

    // The first save after a partial load copies the file as found to .bak before writing.
    ASSERT_TRUE(list.Save(context, path));
    EXPECT_EQ(test::readFile(path + QStringLiteral(".bak")), damaged);
    // Only the two whole items are written, and the count, the four bytes just before headerEnd,
    // becomes 2 instead of 3.
    EXPECT_EQ(test::readFile(path), whole.left(itemEnds[1]).replace(headerEnd - 4, 4, Bytes().i32(2).b));
    // The save ends the partial state, so later saves make no copy.
    EXPECT_FALSE(list.IsPartialLoad());

    // Later saves leave the copy alone.
    list.items.pop_back();
    ASSERT_TRUE(list.Save(context, path));
    EXPECT_EQ(test::readFile(path + QStringLiteral(".bak")), damaged);

    // A save elsewhere is no overwrite of the damaged file.
    putFile(path, damaged);
    QFile::remove(path + QStringLiteral(".bak"));
    CKwENHList other(kBookPageList);
    ASSERT_TRUE(other.Load(context, path));
    // Saving to another path overwrites nothing of the damaged file, so no copy is made.
    ASSERT_TRUE(other.Save(context, userFile(QStringLiteral("elsewhere.abk"))));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".bak")));
}

TEST_F(DamagedFileTest, CountsAndLengthsBeyondTheFileEndTheLoad) {
    struct Case {
        const char* name;
        QByteArray bytes;
        int items;
    };
    // One whole record of the undrawable stream, placed after counts that do not match it.
    const QByteArray oneItem = formulaRecord("damaged", "0", "", true).b;
    // A huge count with one record present keeps that record and stops at the file end. A negative
    // count reads nothing. A stream length far past the three bytes present is refused. The huge
    // picture case is built with an empty main picture whose zero byte count is chopped off and
    // replaced by 0x7FFFFFFF. The last case puts a 32-bit string length in the first header.
    const Case cases[] = {
        {"huge count", Bytes().header(0, "", "", "", "", 0x7FFFFFFF).raw(oneItem).b, 1},
        {"negative count", Bytes().header(0, "", "", "", "", -5).raw(oneItem).b, 0},
        {"huge stream length",
         Bytes().header(0, "", "", "", "", 1).i32(0).str("").str("").f32(0).i32(0x7FFFFFF0).raw("abc").b, 0},
        {"huge picture length",
         Bytes().header(0, "", "", "", "", 1)
                 .i32(0)
                 .str("")
                 .str("")
                 .f32(0)
                 .i32(1)
                 .raw("x")
                 .picture(1, 1, 1, 1, {})
                 .b.chopped(4) +
             Bytes().i32(0x7FFFFFFF).b,
         0},
        {"huge string length", Bytes().i32(0).u8(0xFF).u8(0xFE).u8(0xFF).u8(0xFF).u8(0xFF).u8(0xFF).i32(0x7FFFFFFF).b,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = userFile(QStringLiteral("bad.dat"));
        putFile(path, c.bytes);
        CKwENHList list(kNotesList);
        // Each case still loads with true, reports partial and holds only the items read whole.
        ASSERT_TRUE(list.Load(context, path));
        EXPECT_TRUE(list.IsPartialLoad());
        EXPECT_EQ(list.count(), c.items);
    }
}

TEST_F(ListFileTest, AFileThatCannotBeOpenedOrWritten) {
    CKwENHList list(kNotesList);
    list.headers[0] = QStringLiteral("kept?");
    // A missing file fails the load without a message and clears the headers and path set before.
    EXPECT_FALSE(list.Load(context, userFile(QStringLiteral("missing.dat"))));
    EXPECT_EQ(list.headers[0], QString());
    EXPECT_EQ(list.path, QString());
    EXPECT_TRUE(messages.shown.empty());

    EXPECT_FALSE(list.Save(context, userFile(QStringLiteral("no/such/folder/list.dat"))));
    // The target is a folder: the save fails.
    QDir(context.userFolder).mkpath(QStringLiteral("folder.dat"));
    // A save also fails when the target name is taken by a folder.
    EXPECT_FALSE(list.Save(context, userFile(QStringLiteral("folder.dat"))));
}

TEST_F(ListFileTest, AFailedSaveKeepsTheOldFile) {
    QDir(context.userFolder).mkpath(QStringLiteral("ro"));
    const QString path = userFile(QStringLiteral("ro/list.dat"));
    CKwENHList list(kNotesList);
    list.headers[0] = QStringLiteral("old");
    ASSERT_TRUE(list.Save(context, path));
    const QByteArray old = test::readFile(path);
    // The folder becomes read and execute only, so the file in it cannot be replaced where
    // permissions hold.
    QFile::setPermissions(context.userFolder + QStringLiteral("ro"), QFile::ReadOwner | QFile::ExeOwner);
    list.headers[0] = QStringLiteral("new");
    // The save may succeed where the permissions are not enforced, so the old bytes are checked
    // only when it fails.
    const bool saved = list.Save(context, path);
    // Write permission is restored before any expectation is checked.
    QFile::setPermissions(context.userFolder + QStringLiteral("ro"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!saved) {
        EXPECT_EQ(test::readFile(path), old);
    }
}

TEST_F(ListFileTest, AReadOnlyListWritesNothing) {
    CKwENHList list(kBookPageList);
    list.readOnly = true;
    const QString path = userFile(QStringLiteral("page.abk"));
    // A read-only list reports success and writes no file.
    EXPECT_TRUE(list.Save(context, path));
    EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
}  // namespace toliva
