/*
 * Exercises glyph outline records: building them from a path, serialising them through an Archive,
 * comparing, copying, editing and drawing them, and keeping them in lists and files. makeGlyph
 * gives a six-point closed figure with every stored field set. stored() and listBytes() turn
 * records into bytes, and drawLog() captures the calls DrawGlyph makes on a recording graphics.
 * The byte-level tests fix the record size at 38 bytes plus 9 per point. The damage tests check
 * that bad counts, cut streams and out-of-range numbers throw ArchiveException with a specific
 * cause. The list tests cover appending, replacing, and keeping the records read in full when a
 * stream breaks.
 */
#include "model/draw/GlyphOutline.h"

#include "common/TestSupport.h"
#include "platform/Archive.h"
#include "platform/gdiplus/Graphics.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>
#include <functional>
#include <limits>

using namespace toliva;
using toliva::test::fromHex;
using toliva::test::readFile;
using toliva::test::ScratchFolder;
using toliva::test::writeFile;

namespace {

// A closed triangle with a curved side, in glyph units.
std::unique_ptr<GlyphOutline> makeGlyph(int16_t code = 65) {
    // The line adds two points and the curve four, six in all. Point 1 is (40, 0), which
    // GetGlyphPath follows below.
    gp::GraphicsPath p;
    p.AddLine(0, 0, 40, 0);
    p.AddBezier({40, 0}, {50, 30}, {30, 60}, {20, 80});
    p.CloseFigure();
    auto g = std::make_unique<GlyphOutline>();
    // This takes the points and types from the path. The fields set after it all differ from a new
    // record's, so equality and drawing tests see each of them.
    SetGlyphFromPath(*g, p);
    g->m[0] = 60;
    g->m[1] = 80;
    g->m[2] = 5;
    g->m[3] = 1.5f;
    g->m[4] = -2;
    g->scale = 1.25f;
    // This colour is drawn as #FF112233 in the drawing cases below.
    g->colour = 0x00332211;
    g->charCode = code;
    return g;
}

// Serialises one record into a fresh byte array through a storing Archive.
QByteArray stored(GlyphOutline& g) {
    QByteArray bytes;
    Archive ar(&bytes, Archive::Store);
    SerializeGlyph(g, ar);
    return bytes;
}

// This writes claimedCount instead of list.size(), so tests can build streams whose count
// disagrees with the records that follow.
QByteArray listBytes(GlyphList& list, int32_t claimedCount) {
    QByteArray bytes;
    Archive ar(&bytes, Archive::Store);
    ar.writeI32(claimedCount);
    for (auto& g : list) SerializeGlyph(*g, ar);
    return bytes;
}

// 0xFFABCDEF is the colour used when useColour is set. The log lists each fill and stroke call in
// order.
std::vector<std::string> drawLog(GlyphOutline& g, bool useColour, bool outline) {
    gp::RecordingGraphics rec;
    DrawGlyph(rec, 0xFFABCDEF, useColour, outline, g);
    return rec.log;
}

}  // namespace

TEST(GlyphOutline, NewRecordStoresThirtyEightBytesAndStaysEmptyUnderEdits) {
    GlyphOutline g;
    const QByteArray bytes = stored(g);
    EXPECT_EQ(bytes, fromHex("00000000 00000000 00000000 00000000 00000000 00000000 0000803F"
                             "00000000 00000000 0000"));
    // A new record counts as empty and draws nothing, and both of its means are 0.
    EXPECT_TRUE(GlyphIsEmptyRecord(g));
    EXPECT_TRUE(drawLog(g, false, true).empty());
    EXPECT_EQ(GlyphMeanX(g), 0);
    EXPECT_EQ(GlyphMeanY(g), 0);
    // With no points, shearing and both flips leave the stored bytes unchanged and build no path.
    ShearGlyph(g, 0.3);
    FlipGlyphVertical(g);
    FlipGlyphHorizontal(g);
    EXPECT_EQ(stored(g), bytes);
    EXPECT_FALSE(g.path);

    // Reading the record back must consume exactly the 38 bytes.
    Archive in(bytes);
    GlyphOutline loaded;
    SerializeGlyph(loaded, in);
    EXPECT_TRUE(GlyphIsEmptyRecord(loaded));
    EXPECT_EQ(in.bytesLeft(), 0);
}

TEST(GlyphOutline, RecordLayoutIsInterleavedPointsThenFields) {
    GlyphOutline g;
    g.count = 1;
    g.points = {{1.0f, -2.0f}};
    g.types = {0x80};
    g.m[0] = 0.5f;
    g.scale = 2.0f;
    g.strokeOnly = 1;
    g.colour = 0x00ABCDEF;
    g.charCode = -2;
    const QByteArray bytes = stored(g);
    // One point adds 9 bytes to the 38: x and y as two 4-byte floats plus a type byte, written
    // before the fixed fields.
    EXPECT_EQ(bytes.size(), 38 + 9);
    EXPECT_EQ(bytes, fromHex("01000000 0000803F 000000C0 80 0000003F 00000000 00000000 00000000 00000000"
                             "00000040 01000000 EFCDAB00 FEFF"));

    GlyphOutline back;
    Archive in(bytes);
    SerializeGlyph(back, in);
    EXPECT_EQ(back.charCode, -2);
    // Loading builds the path from the points it read.
    ASSERT_TRUE(back.path);
    EXPECT_EQ(back.path->GetPointCount(), 1);
    EXPECT_TRUE(GlyphsEqual(back, g));
}

TEST(GlyphOutline, CopyIsIndependentAndEqualUntilAnyStoredFieldChanges) {
    auto source = makeGlyph();
    GlyphOutline copy;
    CopyGlyph(copy, *source);
    EXPECT_TRUE(GlyphsEqual(copy, *source));
    ASSERT_TRUE(copy.path);
    // The copy gets its own path object, not one shared with the source.
    EXPECT_NE(copy.path.get(), source->path.get());

    source->points[0].x = 99;  // the copy owns its own points
    EXPECT_FALSE(GlyphsEqual(copy, *source));
    // Copying a glyph onto itself must keep its data, not clear it first.
    CopyGlyph(*source, *source);  // copying onto itself keeps it
    EXPECT_EQ(source->points[0].x, 99);

    // Each edit changes one stored field. Any one of them must make two otherwise equal glyphs
    // differ, and must make the record non-empty.
    const std::vector<std::function<void(GlyphOutline&)>> changes = {
        [](GlyphOutline& g) { g.charCode = 66; },
        [](GlyphOutline& g) { g.colour = 0x00332212; },
        [](GlyphOutline& g) { g.scale = 1.0f; },
        [](GlyphOutline& g) { g.strokeOnly = 1; },
        [](GlyphOutline& g) { g.m[4] = 0; },
        [](GlyphOutline& g) { g.types[1] = 3; },
        [](GlyphOutline& g) { g.points.back().y += 0.001f; },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        auto a = makeGlyph();
        auto b = makeGlyph();
        ASSERT_TRUE(GlyphsEqual(*a, *b));
        changes[i](*b);
        EXPECT_FALSE(GlyphsEqual(*a, *b));
        EXPECT_FALSE(GlyphIsEmptyRecord(*b));
    }
}

TEST(GlyphOutline, ClearedArraysStoreAsNoPoints) {
    auto g = makeGlyph();
    // ClearGlyph empties the arrays and drops the path but keeps count at 6. The stored size of 38
    // shows that the arrays, not count, decide how many points are written.
    ClearGlyph(*g);
    EXPECT_EQ(g->count, 6);  // the count is left as it was
    EXPECT_FALSE(g->path);
    // With no points, there is nothing to build a path from.
    EnsureGlyphOwnPath(*g);
    EXPECT_FALSE(g->path);
    const QByteArray bytes = stored(*g);
    EXPECT_EQ(bytes.size(), 38);
    EXPECT_TRUE(drawLog(*g, false, false).empty());
}

TEST(GlyphOutline, DamagedRecordsThrowWithoutHugeAllocations) {
    struct Case {
        const char* name;
        QByteArray bytes;
        ArchiveException::Cause cause;
    };
    // A count this large in 50 bytes must fail for lack of input (EndOfFile), rather than by first
    // reserving room for that many points.
    QByteArray huge = fromHex("FFFFFF7F");  // 0x7FFFFFFF points
    huge.append(46, '\0');                  // in a 50-byte stream
    auto whole = makeGlyph();
    const QByteArray good = stored(*whole);
    // The "cut in the points" case keeps the 4-byte count, two whole 9-byte points and 3 bytes of
    // the third. The "no count" case has only 2 of the 4 count bytes.
    const Case cases[] = {
        {"huge count", huge, ArchiveException::EndOfFile},
        {"negative count", fromHex("FFFFFFFF") + QByteArray(40, '\0'), ArchiveException::BadFormat},
        {"cut in the points", good.left(4 + 9 * 2 + 3), ArchiveException::EndOfFile},
        {"cut in the fields", good.left(good.size() - 1), ArchiveException::EndOfFile},
        {"no count", fromHex("0100"), ArchiveException::EndOfFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Archive in(c.bytes);
        GlyphOutline g;
        try {
            SerializeGlyph(g, in);
            ADD_FAILURE() << "no exception";
        } catch (const ArchiveException& e) {
            EXPECT_EQ(e.cause(), c.cause);
        }
        // Whatever the failure, points and types must end with the same length.
        EXPECT_EQ(g.points.size(), g.types.size());
    }
}

// Numbers no drawing can use mark a damaged record (they would lay an
// equation out to an infinite size); the limits themselves still read.
TEST(GlyphOutline, NumbersOutOfRangeAreDamage) {
    // Each case edits one value of a good glyph, stores it, and expects reading it back to throw
    // BadFormat, except the last case.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        std::function<void(GlyphOutline&)> edit;
        bool damaged;
    } cases[] = {
        {"point not a number", [&](GlyphOutline& g) { g.points[1].x = nan; }, true},
        {"point far out", [](GlyphOutline& g) { g.points[2].y = -1e6f; }, true},
        {"metric infinite", [&](GlyphOutline& g) { g.m[1] = inf; }, true},
        {"metric far out", [](GlyphOutline& g) { g.m[0] = 3e30f; }, true},
        {"scale far out", [](GlyphOutline& g) { g.scale = 1e4f; }, true},
        {"scale not a number", [&](GlyphOutline& g) { g.scale = nan; }, true},
        {"at the limits",
         [](GlyphOutline& g) {
             // Values exactly at the bounds, positive or negative, must read back unchanged.
             g.points[0].x = kMaxGlyphUnits;
             g.m[2] = -kMaxGlyphUnits;
             g.scale = -kMaxGlyphScale;
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = makeGlyph();
        c.edit(*g);
        const QByteArray bytes = stored(*g);
        Archive in(bytes);
        GlyphOutline read;
        if (c.damaged) {
            try {
                SerializeGlyph(read, in);
                ADD_FAILURE() << "no exception";
            } catch (const ArchiveException& e) {
                EXPECT_EQ(e.cause(), ArchiveException::BadFormat);
            }
            // A rejected record is left without a path.
            EXPECT_FALSE(read.path);
        } else {
            SerializeGlyph(read, in);
            EXPECT_TRUE(GlyphsEqual(read, *g));
        }
    }
}

TEST(GlyphOutline, DrawFillsOrStrokesInTheChosenColour) {
    struct Case {
        int32_t strokeOnly;
        bool useColour;
        bool outline;
        std::vector<std::string> want;
    };
    // The glyph is filled in its own colour, or in the given one when useColour is set. outline
    // adds a stroke of width 5. Any non-zero strokeOnly strokes at width 3.90625 and never fills,
    // even with outline set.
    const Case cases[] = {
        {0, false, false, {"fill #FF112233 path n=6"}},
        {0, false, true, {"fill #FF112233 path n=6", "stroke #FF112233 w=5 path n=6"}},
        {0, true, false, {"fill #FFABCDEF path n=6"}},
        {1, false, false, {"stroke #FF112233 w=3.90625 path n=6"}},
        {7, true, true, {"stroke #FFABCDEF w=3.90625 path n=6"}},  // never filled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.strokeOnly << c.useColour << c.outline);
        auto g = makeGlyph();  // scale 1.25
        g->strokeOnly = c.strokeOnly;
        // Dropping the path makes DrawGlyph build it from the six points.
        g->path.reset();  // drawing builds it
        EXPECT_EQ(drawLog(*g, c.useColour, c.outline), c.want);
    }
}

TEST(GlyphOutline, FlipsTwiceRestoreAndShearSlantsAboutTheMeanY) {
    // Each flip, applied twice, must bring every point back to within 1e-4.
    for (auto flip : {&FlipGlyphVertical, &FlipGlyphHorizontal}) {
        auto g = makeGlyph();
        const std::vector<gp::PointF> before = g->points;
        flip(*g);
        EXPECT_NE(g->points, before);
        flip(*g);
        for (size_t i = 0; i < before.size(); ++i) {
            EXPECT_NEAR(g->points[i].x, before[i].x, 1e-4);
            EXPECT_NEAR(g->points[i].y, before[i].y, 1e-4);
        }
        // After each flip the path holds exactly the edited points.
        EXPECT_EQ(g->path->points(), g->points);  // path rebuilt
    }

    gp::GraphicsPath p;
    // The mean y is (0 + 10 + 10) / 3 = 20/3, and the mean x is (0 + 0 + 10) / 3 = 10/3.
    const gp::PointF tri[] = {{0, 0}, {0, 10}, {10, 10}};
    p.AddLines(tri, 3);
    GlyphOutline g;
    SetGlyphFromPath(g, p);
    EXPECT_NEAR(GlyphMeanY(g), 20.0 / 3, 1e-5);
    EXPECT_NEAR(GlyphMeanX(g), 10.0 / 3, 1e-5);
    // With tan = 0.5, each x moves by 0.5 · (y − 20/3): (0,0) goes to −10/3, (0,10) to 5/3, and
    // (10,10) to 10 + 5/3 = 35/3. Each y stays the same.
    ShearGlyph(g, std::atan(0.5));
    const float want[] = {-10.0f / 3, 5.0f / 3, 35.0f / 3};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(g.points[i].x, want[i], 1e-4);
        EXPECT_EQ(g.points[i].y, tri[i].y);
        EXPECT_EQ(g.path->points()[i], g.points[i]);
    }
}

// A glyph whose points lie near the edge of what a record may hold, slanted
// or flipped past it, stays within it: it is copied and saved again (a copy
// of a glyph beyond it failed, and the program ended).
TEST(GlyphOutline, EditsKeepPointsARecordCanHold) {
    for (auto edit : {+[](GlyphOutline& g) { ShearGlyph(g, 1.5); }, +[](GlyphOutline& g) { FlipGlyphVertical(g); },
                      +[](GlyphOutline& g) { FlipGlyphHorizontal(g); }}) {
        // The outer points lie at corners of the allowed square. Shearing by 1.5 radians, or
        // flipping about the mean, would carry some of them past it, yet every result must stay
        // within ±kMaxGlyphUnits.
        gp::GraphicsPath p;
        const gp::PointF line[] = {
            {-kMaxGlyphUnits, -kMaxGlyphUnits}, {kMaxGlyphUnits, 0}, {kMaxGlyphUnits, kMaxGlyphUnits}};
        p.AddLines(line, 3);
        GlyphOutline g;
        SetGlyphFromPath(g, p);
        edit(g);
        for (const gp::PointF& point : g.points) {
            EXPECT_LE(std::fabs(point.x), kMaxGlyphUnits);
            EXPECT_LE(std::fabs(point.y), kMaxGlyphUnits);
        }
        GlyphOutline copy;
        // Copying the edited glyph must not throw, and must give an equal glyph.
        EXPECT_NO_THROW(CopyGlyph(copy, g));
        EXPECT_TRUE(GlyphsEqual(copy, g));
    }
}

TEST(GlyphOutline, GetGlyphPathScalesBySizeAndScaleAndRotates) {
    struct Case {
        float scale, size, angle;
        gp::PointF want;  // where (40, 0) goes
    };
    // The point (40, 0) is scaled by scale · size / 100 and then rotated by the angle. For
    // example, 2 · 50 / 100 = 1 gives 40, and 2 · 150 / 100 = 3 gives 120. Turning 0.5 · 40 = 20
    // by −90 degrees gives (0, −20).
    const Case cases[] = {
        {2.0f, 50, 0, {40, 0}},   {1.0f, 250, 0, {100, 0}},   {2.0f, 150, 0, {120, 0}},
        {1.0f, 100, 90, {0, 40}}, {0.5f, 100, -90, {0, -20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << ' ' << c.size << ' ' << c.angle);
        auto g = makeGlyph();
        g->scale = c.scale;
        g->path.reset();
        gp::GraphicsPath target;
        // These stale points must be replaced, not appended to. The count of 6 below proves it.
        target.AddLine(-1, -1, -2, -2);  // replaced, not appended to
        GetGlyphPath(*g, target, c.size, c.angle);
        ASSERT_EQ(target.GetPointCount(), 6);
        EXPECT_EQ(target.types(), g->types);
        EXPECT_NEAR(target.points()[1].x, c.want.x, 1e-4);
        EXPECT_NEAR(target.points()[1].y, c.want.y, 1e-4);
        // Building the path leaves the stored points unscaled.
        EXPECT_EQ(g->points[1], (gp::PointF{40, 0}));  // the record is untouched
    }
}

TEST(GlyphList, FileRoundTripAppendAndEmptyList) {
    ScratchFolder dir;
    const QString path = dir.file("KwGLData.gph");

    GlyphList empty;
    ASSERT_TRUE(WriteGlyphListFile(empty, path));
    // An empty list writes only its 4-byte count of zero.
    EXPECT_EQ(readFile(path), fromHex("00000000"));

    GlyphList list;
    list.push_back(makeGlyph(65));
    list.push_back(std::make_unique<GlyphOutline>());
    list.push_back(makeGlyph(-300));
    ASSERT_TRUE(WriteGlyphListFile(list, path));
    // Each of the two made glyphs stores 38 + 6 · 9 = 92 bytes and the empty one stores 38, all
    // after the 4-byte count.
    EXPECT_EQ(readFile(path).size(), 4 + (38 + 54) + 38 + (38 + 54));

    GlyphList back;
    back.push_back(makeGlyph(1));
    // With false, the records read are added after the glyph already in the list.
    ASSERT_TRUE(ReadGlyphListFile(back, path, false));  // appends
    ASSERT_EQ(back.size(), 4u);
    EXPECT_EQ(back[0]->charCode, 1);
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(GlyphsEqual(*back[i + 1], *list[i])) << i;

    // With true, the list is emptied before reading.
    ASSERT_TRUE(ReadGlyphListFile(back, path, true));  // replaces
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[2]->charCode, -300);
    ClearGlyphList(back);
    EXPECT_TRUE(back.empty());
}

TEST(GlyphList, DamagedStreamsKeepTheRecordsReadInFull) {
    GlyphList two;
    two.push_back(makeGlyph(10));
    two.push_back(makeGlyph(11));
    const QByteArray whole = listBytes(two, 2);
    struct Case {
        const char* name;
        QByteArray bytes;
        size_t records;
    };
    // Reading keeps each record it completes. It stops at the end of the data when the count is
    // too large, after count records when the count is too small, and reads nothing for a negative
    // or cut count.
    const Case cases[] = {
        {"whole", whole, 2},
        {"last record cut", whole.left(whole.size() - 5), 1},
        {"first record cut", whole.left(20), 0},
        {"count larger than the records", listBytes(two, 0x7FFFFFFF), 2},
        {"count smaller than the records", listBytes(two, 1), 1},
        {"negative count", listBytes(two, -5), 0},
        {"no count", fromHex("0200"), 0},
        {"nothing", QByteArray(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GlyphList list;
        list.push_back(makeGlyph(1));
        Archive in(c.bytes);
        // Replace mode drops the glyph placed first, even when no record can be read.
        ReadGlyphList(in, list, true);
        ASSERT_EQ(list.size(), c.records);
        for (size_t i = 0; i < list.size(); ++i) EXPECT_TRUE(GlyphsEqual(*list[i], *two[i]));
    }
}

TEST(GlyphList, FileFailuresAreReportedAndChangeNothing) {
    ScratchFolder dir;
    GlyphList list;
    list.push_back(makeGlyph(7));

    // A read that fails to open its file returns false and leaves the list as it was, even in
    // replace mode.
    EXPECT_FALSE(ReadGlyphListFile(list, dir.file("missing.gph"), true));
    ASSERT_EQ(list.size(), 1u);  // not emptied
    EXPECT_EQ(list[0]->charCode, 7);

    EXPECT_FALSE(WriteGlyphListFile(list, dir.file("no/such/folder/x.gph")));
    // A path that names a folder cannot be written as a file.
    EXPECT_FALSE(WriteGlyphListFile(list, dir.path()));  // a folder, not a file

    // A failed write leaves the old file as it was.
    const QString path = dir.file("kept.gph");
    ASSERT_TRUE(writeFile(path, fromHex("00000000")));
    // Making the folder read-only should make the write fail. Permissions are restored straight
    // after, so the scratch folder can still be removed.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    const bool written = WriteGlyphListFile(list, path);
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The old content is checked only when the write did fail.
    if (!written) {  // root may write anyway
        EXPECT_EQ(readFile(path), fromHex("00000000"));
    }
}
