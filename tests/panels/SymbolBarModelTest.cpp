// The symbol-bar model: records expanded into nodes, the cells mapped through
// the order files, the hit test, the more-symbols cell, the picture strips and
// the rendering of a group.
#include "panels/CKwTBG.h"
#include "panels/SymbolBarTables.h"

#include "platform/MessageSink.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <memory>
#include <tuple>
#include <vector>

using namespace toliva;
using test::ScratchFolder;

namespace {

// Codes of this group's nodes run from 1042 in build order, so order offset k shows code 1042 + k:
// offset 70 is 1112, and the last offset, 247, is 1289.
constexpr int kOperatorsGroup = 2;  // 0-based: group 3, id 1, 4 x 18 cells, 248 operator types
constexpr int kFirstOperator = 1042;

// Each instance gets fresh, empty scratch folders, so no order or cache file carries over from one
// case to the next; the paths end in '/' because file names are appended straight to them, as in
// userFolder + "TAB_P04100.bmp".
struct Folders {
    ScratchFolder program, user;
    PanelContext context;
    Folders() {
        context.programFolder = program.path() + '/';
        context.userFolder = user.path() + '/';
    }
};

// Builds main-strip group index from the shared table, with its cells scaled by uiScale, then sets
// dpiScaled to 1. For a group whose id is above 0, the build also reads its order file, which the
// order tests rely on.
std::unique_ptr<CKwTBG> makeMainGroup(const PanelContext& context, int index) {
    const MainStripGroup& g = MainStripGroups()[size_t(index)];
    auto group = std::make_unique<CKwTBG>(context);
    group->rows = g.rows;
    group->cols = g.cols;
    EXPECT_TRUE(group->BuildGroup(g.cellWidth * context.uiScale, g.cellHeight * context.uiScale, g.id, 0, g.records));
    group->dpiScaled = 1.0f;
    return group;
}

// A group from a test table with square cells, 36 unless given; dpiScaled is left as the build set
// it.
std::unique_ptr<CKwTBG> makeGroup(const PanelContext& context, int rows, int cols, int id, const BarRecord* table,
                                  float cell = 36) {
    auto group = std::make_unique<CKwTBG>(context);
    group->rows = rows;
    group->cols = cols;
    EXPECT_TRUE(group->BuildGroup(cell, cell, id, 0, table));
    return group;
}

// -1 stands for an empty cell.
int cellCode(const CKwTBG& group, int cell) {
    const CKwTBN* node = group.cells()[size_t(cell)].node;
    return node ? node->code : -1;
}

// OrderBytes writes a 4-byte count and then one 4-byte entry per offset; a saved order of 71 cells
// is 4 + 71 * 4 bytes. The count is then overwritten with n, so it can disagree with the entries,
// and cutBytes chops the tail to make a short file.
void writeOrder(const QString& path, int32_t n, const std::vector<int>& entries, int cutBytes = 0) {
    QByteArray bytes = CKwTBG::OrderBytes(entries);
    bytes.replace(0, 4, QByteArray(reinterpret_cast<const char*>(&n), 4));  // little-endian machine
    bytes.chop(cutBytes);
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(test::writeFile(path, bytes));
}

// A picker that answers by script and remembers how it was asked.
struct ScriptedPicker : MoreSymbolsPicker {
    // One entry per pick call, holding the key as it was passed in, before any answer overwrote
    // it.
    struct Call {
        bool large, replace;
        SymbolKey given;
    };
    bool ok = true;
    SymbolKey answer;
    std::vector<Call> calls;
    // With ok false, the key is left alone and false is returned, as a cancelled picker would do.
    bool pick(CKwTBG&, bool large, bool replace, SymbolKey& key) override {
        calls.push_back({large, replace, key});
        if (ok) key = answer;
        return ok;
    }
};

}  // namespace

// ---- Records into nodes ------------------------------------------------

TEST(SymbolBarModel, RecordsExpandWithTheCapAndARunningPictureIndex) {
    // Records read as kind, first code, count and a last field kept at 0 here. The first asks for
    // 600 codes but yields 500, codes 100 to 599; a count of 0 still yields one node; a count of 2
    // yields codes 7 and 8; the record after the {0, 0, 0, 0} end is never read.
    const BarRecord capped[] = {{4, 100, 600, 0}, {6, 2000, 0, 0}, {3, 7, 2, 0}, {0, 0, 0, 0}, {4, 9, 0, 0}};
    PanelContext context;
    auto group = makeGroup(context, 2, 3, 0, capped);
    ASSERT_EQ(group->nodes().size(), 503u);  // 500 of 600, one, two; nothing after the end record
    EXPECT_EQ(group->nodes()[499]->code, 599);
    const CKwTBN* single = group->nodes()[500];
    EXPECT_EQ(single->kind, 6);
    EXPECT_EQ(single->code, 2000);
    // pictureIndex counts nodes across records: the 501st node has 500 and the last node has 502.
    EXPECT_EQ(single->pictureIndex, 500);
    EXPECT_EQ(group->nodes()[502]->code, 8);
    EXPECT_EQ(group->nodes()[502]->pictureIndex, 502);
    for (const CKwTBN* node : group->nodes()) {
        EXPECT_EQ(node->owner, group.get());
        EXPECT_EQ(node->visible, 1);
    }
    // With id 0 the cells follow build order: cell 5 holds node 5, code 100 + 5.
    EXPECT_EQ(cellCode(*group, 5), 105);  // id 0: build order

    // A first record with code 0 ends the table at once: empty cells and no
    // more-symbols cell, even in a group that keeps an order.
    Folders f;
    // The first code is 0, so the table ends there despite its count of 3 and the record after it.
    const BarRecord empty[] = {{4, 0, 3, 0}, {4, 5, 0, 0}, {0, 0, 0, 0}};
    // Id 9 would otherwise give the group a more-symbols cell.
    auto none = makeGroup(f.context, 2, 2, 9, empty);
    EXPECT_TRUE(none->nodes().empty());
    EXPECT_EQ(none->moreNode(), nullptr);
    for (const TBCell& cell : none->cells()) EXPECT_EQ(cell.node, nullptr);

    // Rows are never set, so the build returns false.
    auto noRows = std::make_unique<CKwTBG>(context);
    noRows->cols = 3;
    EXPECT_FALSE(noRows->BuildGroup(36, 36, 0, 0, capped));
}

TEST(SymbolBarModel, TheElevenGroupsHoldTheirNodes) {
    Folders f;
    // Node counts of the eleven groups in table order; they add up to 1121, and only groups with
    // an id above 0 get a more-symbols node.
    const int expected[kMainStripGroupCount] = {40, 36, 248, 311, 52, 53, 37, 52, 53, 52, 187};
    size_t total = 0;
    int cells = 0;
    for (int i = 0; i < kMainStripGroupCount; ++i) {
        auto group = makeMainGroup(f.context, i);
        EXPECT_EQ(int(group->nodes().size()), expected[i]) << "group " << i + 1;
        EXPECT_EQ(group->moreNode() != nullptr, MainStripGroups()[size_t(i)].id > 0) << "group " << i + 1;
        total += group->nodes().size();
        cells += group->cellCount();
    }
    EXPECT_EQ(total, 1121u);
    EXPECT_EQ(cells, 487);
}

// The group is 4 x 18 = 72 cells: the first 71 take nodes 0 to 70 and the last is the more cell,
// so the order keeps 71 entries, one for every cell except the more cell.
TEST(SymbolBarModel, WithoutAnOrderFileTheOperatorsShowInBuildOrderThenTheMoreCell) {
    Folders f;
    auto group = makeMainGroup(f.context, kOperatorsGroup);
    ASSERT_EQ(group->cellCount(), 72);
    for (int i = 0; i < 71; ++i) EXPECT_EQ(cellCode(*group, i), kFirstOperator + i);
    EXPECT_EQ(cellCode(*group, 70), 1112);
    const CKwTBN* more = group->cells()[71].node;
    ASSERT_EQ(more, group->moreNode());
    EXPECT_EQ(more->key(), kMoreSymbolsKey);
    // The more node's picture index is 10000, outside the 0 to 247 range of the group's own nodes.
    EXPECT_EQ(more->pictureIndex, 10000);
    EXPECT_EQ(group->order().size(), 71u);
}

// ---- Order files ---------------------------------------------------------

TEST(SymbolBarModel, OrderFilesAreReadWithBoundsAndAShortFileIsReported) {
    // Each case writes one order file for id 1, the operators group's id, then builds the group
    // and reads cells back as offsets from the first operator.
    struct Case {
        const char* what;
        bool user;  // in the per-user folder, else the program's
        int32_t n;
        std::vector<int> entries;
        int cutBytes;
        std::vector<std::pair<int, int>> cells;  // cell -> operator offset shown
        bool message;
    };
    std::vector<int> hundred;
    for (int i = 0; i < 100; ++i) hundred.push_back(100 + i);
    std::vector<int> fill71(71, 3);
    std::vector<int> noNode = fill71;
    noNode[0] = 9999;
    noNode[1] = -5;
    noNode[2] = 2;
    // 'short' claims 71 entries but cuts the fourth down to 2 bytes: cells 0 to 2 take 5, 6 and 7,
    // cell 3 onward keeps build order, and a message names the file. A zero-byte file is reported
    // the same way. A count above the cell count reads only one entry per cell, so 71 entries are
    // enough; duplicate entries stay duplicates; an entry that names no node, 9999 or -5, shows
    // offset 0; a negative count reads nothing and gives no message.
    const Case cases[] = {
        {"short", true, 71, {5, 6, 7, 8}, 2, {{0, 5}, {1, 6}, {2, 7}, {3, 3}, {70, 70}}, true},
        {"empty", true, 0, {}, 4, {{0, 0}, {70, 70}}, true},
        {"N beyond the cells", true, 100, hundred, 0, {{0, 100}, {70, 170}}, false},
        {"N beyond the cells, cells-1 entries", false, 100, fill71, 0, {{0, 3}, {70, 3}}, false},
        {"entries with no node", true, 71, noNode, 0, {{0, 0}, {1, 0}, {2, 2}, {3, 3}}, false},
        {"negative N", true, -3, {5}, 0, {{0, 0}, {1, 1}}, false},
        {"program copy", false, 1, {10}, 0, {{0, 10}, {1, 1}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folders f;
        RecordingMessageSink sink;
        ScopedMessageSink scope(&sink);
        auto probe = std::make_unique<CKwTBG>(f.context);
        probe->id = 1;
        // The probe only supplies the two order paths; its id is set to 1 to match the operators
        // group.
        const QString path = c.user ? probe->UserOrderPath() : probe->ProgramOrderPath();
        writeOrder(path, c.n, c.entries, c.cutBytes);
        const QByteArray before = test::readFile(path);
        {
            // The group lives only in this block, so whatever it does when destroyed is done
            // before the message and file checks.
            auto group = makeMainGroup(f.context, kOperatorsGroup);
            for (auto [cell, offset] : c.cells) EXPECT_EQ(cellCode(*group, cell), kFirstOperator + offset) << cell;
            // The more cell stays last, whatever the file says.
            EXPECT_EQ(cellCode(*group, 71), CKwTBG::kMoreCode);
        }
        ASSERT_EQ(sink.shown.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(sink.shown[0].text, "failed to open file : " + path);
        }
        if (!c.user) {
            EXPECT_EQ(test::readFile(path), before);  // the program's copy is never written
        }
    }
}

// Both copies exist: the program's says 10 and the user's says 20, and cell 0 shows 20. Cell 5 is
// then replaced through the picker, which is asked with replace set and the cell's own key, code
// 1042 + 5.
TEST(SymbolBarModel, TheUserCopyComesFirstAndTheOrderSurvivesTheGroup) {
    Folders f;
    ScriptedPicker picker;
    f.context.picker = &picker;
    CKwTBG paths(f.context);
    paths.id = 1;
    writeOrder(paths.ProgramOrderPath(), 1, {10});
    writeOrder(paths.UserOrderPath(), 1, {20});
    const QByteArray programBytes = test::readFile(paths.ProgramOrderPath());
    {
        auto group = makeMainGroup(f.context, kOperatorsGroup);
        EXPECT_EQ(cellCode(*group, 0), kFirstOperator + 20);
        group->PlaceGroup(0, 0);
        SymbolKey key;
        // x = 36 * 5 + 3 falls in column 5 of the first row, which is cell 5.
        ASSERT_EQ(group->HitTestGroup(QPoint(36 * 5 + 3, 3), &key), 5);
        picker.answer = SymbolKey{3, kFirstOperator + 200, 0};
        EXPECT_TRUE(group->ReplaceCellSymbol());
        EXPECT_EQ(cellCode(*group, 5), kFirstOperator + 200);
        ASSERT_EQ(picker.calls.size(), 1u);
        EXPECT_TRUE(picker.calls[0].replace);
        EXPECT_EQ(picker.calls[0].given, (SymbolKey{3, kFirstOperator + 5, 0}));
    }
    // Once the group is gone, the user file holds the full order, a 4-byte count and 71 entries
    // (288 bytes), while the program copy is unchanged.
    const QByteArray saved = test::readFile(paths.UserOrderPath());
    EXPECT_EQ(saved.size(), 4 + 71 * 4);
    EXPECT_EQ(test::readFile(paths.ProgramOrderPath()), programBytes);
    auto again = makeMainGroup(f.context, kOperatorsGroup);
    // The rebuilt group reads the saved order back: 20 and 200 where they were set, and offset 6
    // at cell 6 from the build order that filled the rest.
    EXPECT_EQ(cellCode(*again, 0), kFirstOperator + 20);
    EXPECT_EQ(cellCode(*again, 5), kFirstOperator + 200);
    EXPECT_EQ(cellCode(*again, 6), kFirstOperator + 6);
    // The path probe goes back to id 0, the id of a fixed-order group.
    paths.id = 0;

    // A group of fixed order reads and writes no file.
    { auto fixed = makeMainGroup(f.context, 0); }
    EXPECT_FALSE(QFileInfo::exists(f.context.userFolder + "Dat/KwTBNSeq0.dat"));
}

// The user folder path points below a plain file, so no folder or file can be made under it; the
// order save fails with no message and the file keeps its single byte.
TEST(SymbolBarModel, AnOrderThatCannotBeWrittenIsSkippedQuietly) {
    Folders f;
    RecordingMessageSink sink;
    ScopedMessageSink scope(&sink);
    const QString blocker = f.user.file("blocker");
    ASSERT_TRUE(test::writeFile(blocker, "x"));
    f.context.userFolder = blocker + '/';
    { auto group = makeMainGroup(f.context, kOperatorsGroup); }
    EXPECT_TRUE(sink.shown.empty());
    EXPECT_EQ(test::readFile(blocker), QByteArray("x"));
}

// ---- Hit test, more cell, replacing ---------------------------------------

TEST(SymbolBarModel, HitTestTruncatesAndTakesLeftAndTopEdges) {
    PanelContext context;
    auto group = makeMainGroup(context, 0);  // 4 x 10 cells of 36, id 0
    group->PlaceGroup(10.7f, 20.2f);         // group rectangle 10..370 x 20..164
    struct Probe {
        int x, y, cell;
    };
    // Left and top edges count as inside, right and bottom as outside: (45, 55) is 35 px in on
    // both axes and still cell 0, (46, 20) is 36 px in and so cell 1, (10, 56) starts row 1 at
    // cell 10, while x = 370 and y = 164 miss.
    const Probe probes[] = {
        {10, 20, 0},    {45, 55, 0},    {46, 20, 1},   {9, 20, -1},  {10, 19, -1},
        {369, 163, 39}, {370, 100, -1}, {50, 164, -1}, {10, 56, 10},
    };
    for (const Probe& p : probes) {
        SymbolKey key{7, 7, 7};
        const int hit = group->HitTestGroup(QPoint(p.x, p.y), &key);
        EXPECT_EQ(hit, p.cell) << p.x << "," << p.y;
        // hitCell and pressedNode are updated on every probe, and become -1 and null on a miss.
        EXPECT_EQ(group->hitCell, p.cell);
        if (p.cell >= 0) {
            EXPECT_EQ(key, group->cells()[size_t(p.cell)].node->key());
            EXPECT_EQ(group->pressedNode, group->cells()[size_t(p.cell)].node);
        } else {
            EXPECT_EQ(key, (SymbolKey{7, 7, 7}));  // outside: the key is left alone
            EXPECT_EQ(group->pressedNode, nullptr);
        }
    }
}

// Three nodes in a 2 x 2 group leave cell 3 empty. A click there returns -1 like a miss, but it
// clears the key to {0, 0, 0} and still records the cell in hitCell.
TEST(SymbolBarModel, EmptyAndMoreCellsAnswerTheirKeys) {
    Folders f;
    const BarRecord three[] = {{4, 65, 3, 0}, {0, 0, 0, 0}};
    auto group = makeGroup(f.context, 2, 2, 0, three);
    group->PlaceGroup(0, 0);
    SymbolKey key{4, 65, 0};
    EXPECT_EQ(group->HitTestGroup(QPoint(40, 40), &key), -1);
    EXPECT_EQ(key, (SymbolKey{0, 0, 0}));
    EXPECT_EQ(group->hitCell, 3);
    EXPECT_EQ(group->pressedNode, nullptr);

    auto ordered = makeMainGroup(f.context, kOperatorsGroup);
    ordered->PlaceGroup(0, 0);
    // Column 17, row 3 of an 18-column group is cell 3 * 18 + 17 = 71, the more cell.
    EXPECT_EQ(ordered->HitTestGroup(QPoint(17 * 36 + 1, 3 * 36 + 1), &key), 71);
    EXPECT_EQ(key, kMoreSymbolsKey);
    // The more cell's symbol cannot be replaced, whatever the picker says.
    ScriptedPicker picker;
    f.context.picker = &picker;
    picker.answer = SymbolKey{3, kFirstOperator + 100, 0};
    // The hit cell is still 71, so the replace is refused before the picker is asked.
    EXPECT_FALSE(ordered->ReplaceCellSymbol());
    EXPECT_TRUE(picker.calls.empty());
    EXPECT_EQ(cellCode(*ordered, 71), CKwTBG::kMoreCode);
}

// ReplaceCellSymbol acts on the last hit: with no hit, or with a cancelled picker, it returns
// false and the cell keeps its symbol.
TEST(SymbolBarModel, ReplacingACellFollowsThePickersAnswer) {
    Folders f;
    ScriptedPicker picker;
    f.context.picker = &picker;
    auto group = makeMainGroup(f.context, kOperatorsGroup);
    group->PlaceGroup(0, 0);
    EXPECT_FALSE(group->ReplaceCellSymbol());  // no hit yet

    SymbolKey key;
    ASSERT_EQ(group->HitTestGroup(QPoint(1, 1), &key), 0);
    picker.ok = false;
    EXPECT_FALSE(group->ReplaceCellSymbol());
    EXPECT_EQ(cellCode(*group, 0), kFirstOperator);

    picker.ok = true;
    picker.answer = SymbolKey{6, 12345, 0};  // not a node of the group: the cell stays
    group->redraw = 0;
    EXPECT_TRUE(group->ReplaceCellSymbol());
    EXPECT_EQ(cellCode(*group, 0), kFirstOperator);
    // Even an answer from outside the group counts as done and sets redraw.
    EXPECT_EQ(group->redraw, 1);

    picker.answer = SymbolKey{3, 1289, 0};
    EXPECT_TRUE(group->ReplaceCellSymbol());
    EXPECT_EQ(cellCode(*group, 0), 1289);
    // 1289 is offset 247, the last operator, so order[0] becomes 247.
    EXPECT_EQ(group->order()[0], 247);

    // A group of fixed order has no order to change.
    auto fixed = makeMainGroup(f.context, 0);
    fixed->PlaceGroup(0, 0);
    ASSERT_EQ(fixed->HitTestGroup(QPoint(1, 1), &key), 0);
    EXPECT_FALSE(fixed->ReplaceCellSymbol());
}

// The picker is asked for large pictures when the cell outgrows its normal size. At scale 1, 48 is
// large and 36 is not; at scale 1.5, 72 is large and 54 is not while dpiScaled is set, but with
// dpiScaled 0 the same 54 asks for large.
TEST(SymbolBarModel, PickFromMoreChoosesTheCellSizeAndKeepsTheKeyOnCancel) {
    struct Case {
        float scale;
        float cell;
        float dpiScaled;
        bool large;
    };
    const Case cases[] = {
        {1.0f, 36, 1, false}, {1.0f, 48, 1, true}, {1.5f, 54, 1, false}, {1.5f, 72, 1, true}, {1.5f, 54, 0, true},
    };
    const BarRecord table[] = {{6, 8706, 5, 0}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        Folders f;
        ScriptedPicker picker;
        f.context.picker = &picker;
        f.context.uiScale = c.scale;
        auto group = makeGroup(f.context, 2, 2, 8, table, c.cell);
        group->dpiScaled = c.dpiScaled;
        picker.answer = SymbolKey{6, 8708, 0};
        SymbolKey key = kMoreSymbolsKey;
        group->PickFromMore(key);
        ASSERT_EQ(picker.calls.size(), 1u);
        EXPECT_EQ(picker.calls[0].large, c.large) << c.scale << " " << c.cell << " " << c.dpiScaled;
        EXPECT_FALSE(picker.calls[0].replace);
        // A picked symbol replaces the key; a cancelled pick keeps kMoreSymbolsKey.
        EXPECT_EQ(key, (SymbolKey{6, 8708, 0}));
        picker.ok = false;
        key = kMoreSymbolsKey;
        group->PickFromMore(key);
        EXPECT_EQ(key, kMoreSymbolsKey);
    }
    // A group of fixed order opens no picker.
    Folders f;
    ScriptedPicker picker;
    f.context.picker = &picker;
    auto fixed = makeGroup(f.context, 2, 2, 0, table);
    SymbolKey key = kMoreSymbolsKey;
    fixed->PickFromMore(key);
    EXPECT_TRUE(picker.calls.empty());
    EXPECT_EQ(key, kMoreSymbolsKey);
}

// ---- Pictures ------------------------------------------------------------

namespace {

// A strip of 10 x rows tiles of the cell size, white, with a square of colour
// in the middle of each tile.
QImage syntheticStrip(int cell, int rows, QRgb colour) {
    // Tile t sits at column t % 10, row t / 10; its 8 x 8 square spans cell/2 - 4 to cell/2 + 3,
    // so at a cell size of 36, pixel (18, 18) is inside it.
    QImage strip(cell * 10, cell * rows, QImage::Format_RGB32);
    strip.fill(Qt::white);
    QPainter p(&strip);
    for (int t = 0; t < 10 * rows; ++t)
        p.fillRect(QRect(cell * (t % 10) + cell / 2 - 4, cell * (t / 10) + cell / 2 - 4, 8, 8), QColor(colour));
    return strip;
}

void savePicture(const QString& path, const QImage& image, const char* format) {
    // The Pics size folders do not exist in a fresh scratch folder, so they are made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(image.save(path, format)) << path.toStdString();
}

}  // namespace

// Shipped pictures are BMP in Pics/100 and a double-size PNG in Pics/200; the cache name joins the
// picture name and the size folder, so TAB_P04 and 100 give TAB_P04100.bmp in the user folder.
TEST(SymbolBarModel, PictureStripsAreCachedPerUserAndSize) {
    Folders f;
    savePicture(f.program.file("Pics/100/TAB_P04.bmp"), syntheticStrip(36, 4, 0xFF0000FF), "BMP");
    savePicture(f.program.file("Pics/200/TAB_P04.png"), syntheticStrip(72, 4, 0xFFFF0000), "PNG");
    savePicture(f.program.file("Pics/100/MORE.bmp"), syntheticStrip(3, 1, 0xFF000000), "BMP");

    // Scale 1: the size folder's picture is copied into the cache.
    {
        auto group = makeMainGroup(f.context, 3);
        EXPECT_TRUE(group->LoadGroupPicture("TAB_P04"));
        const QString cache = f.context.userFolder + "TAB_P04100.bmp";
        ASSERT_TRUE(QFileInfo::exists(cache));
        // Ten tiles of 36 by four rows make 360 x 144; the more picture comes from MORE.bmp, 30 x
        // 3 here.
        EXPECT_EQ(group->pictureStrip().size(), QSize(360, 144));
        EXPECT_EQ(group->pictureStrip().pixel(18, 18), 0xFF0000FFu);
        EXPECT_EQ(group->morePicture().size(), QSize(30, 3));
    }
    // An existing cache is used as it is and never overwritten.
    {
        const QString cache = f.context.userFolder + "TAB_P04100.bmp";
        savePicture(cache, syntheticStrip(36, 4, 0xFF00FF00), "BMP");
        const QByteArray before = test::readFile(cache);
        auto group = makeMainGroup(f.context, 3);
        EXPECT_TRUE(group->LoadGroupPicture("TAB_P04"));
        // The green cache is read instead of the blue shipped picture.
        EXPECT_EQ(group->pictureStrip().pixel(18, 18), 0xFF00FF00u);
        EXPECT_EQ(test::readFile(cache), before);
    }
    // Scale 1.5: the double-size picture, scaled by 0.75 onto white, cached as BMP.
    {
        Folders g;
        g.context.programFolder = f.context.programFolder;
        g.context.uiScale = 1.5f;
        g.context.iconSizeFolder = "150";
        auto group = makeMainGroup(g.context, 3);
        EXPECT_TRUE(group->LoadGroupPicture("TAB_P04"));
        const QString cache = g.context.userFolder + "TAB_P04150.bmp";
        ASSERT_TRUE(QFileInfo::exists(cache));
        const QImage cached(cache, "BMP");
        // 720 x 288 scaled by 0.75 is 540 x 216, and a square centre at 36 moves to 27.
        EXPECT_EQ(cached.size(), QSize(540, 216));
        EXPECT_EQ(group->pictureStrip().size(), QSize(540, 216));
        EXPECT_EQ(QColor(cached.pixel(27, 27)).red(), 255);  // the square, red
        EXPECT_EQ(QColor(cached.pixel(27, 27)).blue(), 0);
        EXPECT_EQ(cached.pixel(5, 5), 0xFFFFFFFFu);  // tile background stays white
        EXPECT_TRUE(group->morePicture().isNull());  // no "Pics/150/MORE.bmp"
    }
    // A damaged cache at scale 1 is left alone; the size folder's picture shows.
    {
        Folders g;
        g.context.programFolder = f.context.programFolder;
        const QString cache = g.context.userFolder + "TAB_P04100.bmp";
        ASSERT_TRUE(makeMainGroup(g.context, 3)->LoadGroupPicture("TAB_P04"));
        // The cache is damaged only after a good first load, so just the second load meets it.
        ASSERT_TRUE(test::writeFile(cache, "BM damaged"));
        auto group = makeMainGroup(g.context, 3);
        EXPECT_TRUE(group->LoadGroupPicture("TAB_P04"));
        EXPECT_EQ(group->pictureStrip().pixel(18, 18), 0xFF0000FFu);
        EXPECT_EQ(test::readFile(cache), QByteArray("BM damaged"));
    }
    // A changed shipped picture (a program update) makes the cache again, at
    // both scales; an unchanged one keeps it.
    for (const auto& [scale, size, shipped, format] : {std::tuple{1.0f, "100", "Pics/100/TAB_P04.bmp", "BMP"},
                                                       std::tuple{1.5f, "150", "Pics/200/TAB_P04.png", "PNG"}}) {
        SCOPED_TRACE(size);
        Folders g;
        g.context.programFolder = f.context.programFolder;
        g.context.uiScale = scale;
        g.context.iconSizeFolder = QString::fromLatin1(size);
        const QString cache = g.context.userFolder + "TAB_P04" + size + ".bmp";
        const QString path = f.program.file(QString::fromLatin1(shipped));
        const QByteArray original = test::readFile(path);
        ASSERT_TRUE(makeMainGroup(g.context, 3)->LoadGroupPicture("TAB_P04"));
        const QByteArray first = test::readFile(cache);
        ASSERT_TRUE(makeMainGroup(g.context, 3)->LoadGroupPicture("TAB_P04"));
        EXPECT_EQ(test::readFile(cache), first);
        const int w = scale > 1 ? 72 : 36;
        savePicture(path, syntheticStrip(w, 4, 0xFF00FF00), format);
        auto group = makeMainGroup(g.context, 3);
        ASSERT_TRUE(group->LoadGroupPicture("TAB_P04"));
        EXPECT_NE(test::readFile(cache), first);
        const QRgb inside = group->pictureStrip().pixel(int(18 * scale), int(18 * scale));
        EXPECT_EQ(qGreen(inside), 255);
        EXPECT_EQ(qRed(inside), 0);
        ASSERT_TRUE(test::writeFile(path, original));
    }
    // Pictures in neither place: no strip, no cache file.
    {
        Folders g;
        auto group = makeMainGroup(g.context, 3);
        EXPECT_FALSE(group->LoadGroupPicture("TAB_P04"));
        // With no picture read, no cache file is written.
        EXPECT_FALSE(QFileInfo::exists(g.context.userFolder + "TAB_P04100.bmp"));
    }
    // A per-user folder that takes no file still shows the pictures.
    for (float scale : {1.0f, 1.5f}) {
        Folders g;
        g.context.programFolder = f.context.programFolder;
        g.context.uiScale = scale;
        g.context.iconSizeFolder = scale > 1 ? "150" : "100";
        const QString blocker = g.user.file("blocker");
        ASSERT_TRUE(test::writeFile(blocker, "x"));
        g.context.userFolder = blocker + '/';
        auto group = makeMainGroup(g.context, 3);
        EXPECT_TRUE(group->LoadGroupPicture("TAB_P04")) << scale;
    }
}

namespace {

// Renders the group placed at (5, 5) into a fresh image and returns it.
QImage renderAt5(CKwTBG& group, uint32_t background) {
    // The window is black and 20 pixels larger than the cells, so any pixel the render leaves
    // untouched, such as (4, 4), stays black.
    QImage window(group.cols * 36 + 20, group.rows * 36 + 20, QImage::Format_RGB32);
    window.fill(Qt::black);
    group.PlaceGroup(5, 5);
    QPainter painter(&window);
    group.RenderGroup(painter, background);
    return window;
}

// Alpha is not compared.
bool near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

}  // namespace

// Group 0 is 4 x 10 cells of 36, with cell 5 marked. The cached bitmap is 361 x 145, one pixel
// more than 360 x 144 so the right and bottom grid lines fit, and rendering clears redraw.
TEST(SymbolBarModel, RenderingDrawsButtonsPicturesAndTheGrid) {
    Folders f;
    savePicture(f.program.file("Pics/100/TAB_P01.bmp"), syntheticStrip(36, 4, 0xFF000000), "BMP");
    auto group = makeMainGroup(f.context, 0);  // 4 x 10, id 0
    ASSERT_TRUE(group->LoadGroupPicture("TAB_P01"));
    group->mark = CKwTBG::kMarkCellBase + 5;
    const uint32_t background = 0x00E0E0E0;  // COLORREF
    const QImage window = renderAt5(*group, background);
    EXPECT_EQ(group->redraw, 0);
    ASSERT_EQ(group->cachedBitmap().size(), QSize(361, 145));

    const QRgb line = 0xFFB4B4C8;
    EXPECT_EQ(window.pixel(5, 5 + 10), line);             // left edge
    EXPECT_EQ(window.pixel(5 + 36, 5 + 10), line);        // between cells 0 and 1
    EXPECT_EQ(window.pixel(5 + 10, 5 + 36), line);        // between rows
    EXPECT_EQ(window.pixel(5 + 360, 5 + 144 - 1), line);  // right edge
    EXPECT_EQ(window.pixel(5 + 100, 5 + 144), line);      // bottom edge
    EXPECT_EQ(window.pixel(4, 4), qRgb(0, 0, 0));         // copied at the origin only

    // Inside cell 1: white tile pixels let the button show through; the
    // picture's black square stays black.
    const int cx = 5 + 36, cy = 5;
    // Pixels 1 and 8 in from the cell's left both fall on white tile, so they show the same button
    // colour.
    const QRgb beside = window.pixel(cx + 1, cy + 10);
    EXPECT_EQ(window.pixel(cx + 8, cy + 10), beside);
    EXPECT_EQ(window.pixel(cx + 18, cy + 18), qRgb(0, 0, 0));
    // The button darkens towards the bottom of the cell.
    EXPECT_LT(qRed(window.pixel(cx + 1, cy + 33)), qRed(window.pixel(cx + 1, cy + 3)));

    // The marked cell is green, the others grey.
    const QRgb marked = window.pixel(5 + 5 * 36 + 1, 5 + 30);
    // Green more than 15 above red marks the highlighted cell; red and green within 2 of each
    // other mark plain grey.
    EXPECT_GT(qGreen(marked), qRed(marked) + 15);
    const QRgb plain = window.pixel(5 + 4 * 36 + 1, 5 + 30);
    EXPECT_LE(std::abs(qGreen(plain) - qRed(plain)), 2);

    // Redraw flag clear: the cached bitmap is copied as it stands.
    group->fillColour = 0xFFFF0000;
    EXPECT_EQ(renderAt5(*group, background), window);
    group->redraw = 1;
    EXPECT_NE(renderAt5(*group, background), window);
}

// A symbol whose code point lies above 10000 shows its own tile; only the
// more-symbols cell shows the more picture.
TEST(SymbolBarModel, HighCodePointsDrawTheirTiles) {
    Folders f;
    savePicture(f.program.file("Pics/100/TAB_P09.bmp"), syntheticStrip(36, 1, 0xFF000000), "BMP");
    QImage more(36, 36, QImage::Format_RGB32);
    more.fill(QColor(0, 0, 255));
    savePicture(f.program.file("Pics/100/MORE.bmp"), more, "BMP");
    // One record of count 0 gives one node; with id 9, the second of the two cells holds the more
    // node.
    const BarRecord table[] = {{6, 61694, 0, 0}, {0, 0, 0, 0}};
    auto group = makeGroup(f.context, 1, 2, 9, table);
    ASSERT_TRUE(group->LoadGroupPicture("TAB_P09"));
    const QImage window = renderAt5(*group, 0xFFFFFF);
    EXPECT_EQ(window.pixel(5 + 18, 5 + 18), qRgb(0, 0, 0));  // the symbol's tile
    EXPECT_EQ(qRed(window.pixel(5 + 36 + 18, 5 + 18)), 0);   // the more picture, blue
}

TEST(SymbolBarModel, ButtonStyleExtremesDrawWithinBounds) {
    Folders f;
    savePicture(f.program.file("Pics/100/TAB_P01.bmp"), syntheticStrip(36, 4, 0xFF000000), "BMP");
    const uint32_t background = 0x00204060;  // COLORREF: red 0x60, green 0x40, blue 0x20
    const QRgb backgroundRgb = qRgb(0x60, 0x40, 0x20);

    // Flat buttons: no fill, the background shows around the pictures.
    f.context.buttonAero = 0;
    auto flat = makeMainGroup(f.context, 0);
    ASSERT_TRUE(flat->LoadGroupPicture("TAB_P01"));
    QImage window = renderAt5(*flat, background);
    // Pixels 1 and 8 in from the left show the background itself, and the square stays black.
    EXPECT_EQ(window.pixel(5 + 1, 5 + 10), backgroundRgb);
    EXPECT_EQ(window.pixel(5 + 8, 5 + 10), backgroundRgb);
    EXPECT_EQ(window.pixel(5 + 18, 5 + 18), qRgb(0, 0, 0));

    // A strong setting: the top colour's alpha would be -31; it is clamped
    // to 0, so the top of a cell is nearly the background, not black.
    for (int aero : {107, 108, 200, 400}) {
        f.context.buttonAero = aero;
        auto strong = makeMainGroup(f.context, 0);
        ASSERT_TRUE(strong->LoadGroupPicture("TAB_P01"));
        window = renderAt5(*strong, background);
        EXPECT_TRUE(near(window.pixel(5 + 1, 5 + 1), backgroundRgb, 24))
            << aero << " " << std::hex << window.pixel(5 + 1, 5 + 1);
    }
}

TEST(SymbolBarModel, ButtonAlphasStayWithinAByte) {
    struct Case {
        int aero, top, bottom;
    };
    // The expected alphas fit top = 35 - aero / 3 with integer division, clamped at 0 (25 gives 35
    // - 8 = 27, 108 gives -1 and so 0), and bottom = 35 + aero modulo 256 (400 gives 435 - 256 =
    // 179, 221 gives 0). The bottom colour is each fill channel times 3/4: 0x80, 0xA0 and 0xC8
    // become 0x60, 0x78 and 0x96.
    const Case cases[] = {{1, 35, 36}, {25, 27, 60}, {107, 0, 142}, {108, 0, 143}, {221, 0, 0}, {400, 0, 179}};
    for (const Case& c : cases) {
        const CKwTBG::ButtonColours colours = CKwTBG::ButtonColoursFor(0xFF80A0C8, c.aero);
        ASSERT_TRUE(colours.top.isValid() && colours.bottom.isValid()) << c.aero;
        EXPECT_EQ(colours.top.alpha(), c.top) << c.aero;
        EXPECT_EQ(colours.bottom.alpha(), c.bottom) << c.aero;
        EXPECT_EQ(colours.top.rgb(), 0xFF80A0C8u);
        EXPECT_EQ(colours.bottom.rgb(), qRgb(0x60, 0x78, 0x96));
    }
}

// The group is built once, and the loop changes buttonAero on its context afterwards; the
// highlight follows the change, so the style is read at drawing time. Cell 11 is row 1, column 1,
// starting at (36, 36): flat buttons leave its first pixel inward white and fill from two pixels
// in.
TEST(SymbolBarModel, PressHighlightFollowsTheButtonStyle) {
    PanelContext context;
    auto group = makeMainGroup(context, 0);
    group->PlaceGroup(0, 0);
    for (int aero : {0, 25}) {
        context.buttonAero = aero;
        QImage window(400, 200, QImage::Format_RGB32);
        window.fill(Qt::white);
        {
            QPainter painter(&window);
            group->DrawPressHighlight(11, painter);
            group->DrawPressHighlight(99, painter);  // no such cell: nothing
        }
        if (aero == 0) {
            EXPECT_EQ(window.pixel(36 + 1, 36 + 1), qRgb(255, 255, 255));
            EXPECT_EQ(window.pixel(36 + 2, 36 + 2), qRgb(220, 200, 100));
        } else {
            EXPECT_NE(window.pixel(36, 36), qRgb(255, 255, 255));
        }
        // Cell 0 is never highlighted, so its corner stays white.
        EXPECT_EQ(window.pixel(2, 2), qRgb(255, 255, 255));
    }
}

// A picker group borrows the operators group's nodes: 0 rows or a null node list make the build
// fail, and the borrowing group has id 0 and no more cell.
TEST(SymbolBarModel, ShowFromAndFindNodeByKeyPageThroughAnotherGroupsNodes) {
    PanelContext context;
    auto owner = makeMainGroup(context, 2);
    CKwTBG picker(context);
    ASSERT_FALSE(picker.BuildGroupFromNodes(0, 4, 36, 36, &owner->nodes()));
    ASSERT_FALSE(picker.BuildGroupFromNodes(2, 4, 36, 36, nullptr));
    ASSERT_TRUE(picker.BuildGroupFromNodes(2, 4, 36, 36, &owner->nodes()));
    EXPECT_EQ(picker.sharesNodes, 1);
    EXPECT_EQ(picker.id, 0);
    EXPECT_EQ(picker.moreNode(), nullptr);
    EXPECT_EQ(picker.cells()[0].node, owner->nodes()[0]);
    // ShowFrom(244) puts nodes 244 to 247 in the first four cells, the last being 1289, and leaves
    // cell 4 empty because the list ends at 248 nodes.
    picker.ShowFrom(244);
    EXPECT_EQ(cellCode(picker, 0), kFirstOperator + 244);
    EXPECT_EQ(cellCode(picker, 3), 1289);
    EXPECT_EQ(picker.cells()[4].node, nullptr);
    // 1100 - 1042 = 58; a key whose third field differs finds nothing.
    EXPECT_EQ(picker.FindNodeByKey(SymbolKey{3, 1100, 0}), 58);
    EXPECT_EQ(picker.FindNodeByKey(SymbolKey{3, 1100, 1}), -1);
    CKwTBG empty(context);
    EXPECT_EQ(empty.FindNodeByKey(SymbolKey{3, 1100, 0}), -1);
}

// The operators group as a person sees it, at scales 1 and 2, with the
// default button style, flat buttons and a strong one, saved under
// screenshots/ for a look (the picture strip is synthetic: a ring per tile).
TEST(SymbolBarModel, GroupPicturesForALook) {
    // Scale 2 uses 72-pixel tiles saved as PNG in Pics/200. The strip has 10 x 25 = 250 tiles,
    // enough for the 248 operators, and a more picture is saved in each size folder.
    const QString folder = test::screenshotFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    for (float scale : {1.0f, 2.0f}) {
        for (int aero : {0, 25, 200}) {
            Folders f;
            f.context.uiScale = scale;
            f.context.iconSizeFolder = scale > 1 ? "200" : "100";
            f.context.buttonAero = aero;
            const int tile = scale > 1 ? 72 : 36;
            QImage strip(tile * 10, tile * 25, QImage::Format_RGB32);
            strip.fill(Qt::white);
            {
                QPainter p(&strip);
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(QPen(Qt::black, tile / 18.0));
                for (int t = 0; t < 250; ++t)
                    p.drawEllipse(
                        QRectF(tile * (t % 10) + tile / 4.0, tile * (t / 10) + tile / 4.0, tile / 2.0, tile / 2.0));
            }
            savePicture(f.program.file(scale > 1 ? "Pics/200/TAB_P03.png" : "Pics/100/TAB_P03.bmp"), strip,
                        scale > 1 ? "PNG" : "BMP");
            QImage more(tile, tile, QImage::Format_RGB32);
            more.fill(Qt::white);
            {
                QPainter p(&more);
                p.fillRect(QRect(tile / 3, tile / 2 - 2, tile / 3, 4), Qt::black);
            }
            savePicture(f.program.file(QStringLiteral("Pics/%1/MORE.bmp").arg(f.context.iconSizeFolder)), more, "BMP");
            auto group = makeMainGroup(f.context, kOperatorsGroup);
            ASSERT_TRUE(group->LoadGroupPicture("TAB_P03"));
            group->fillColour = 0xFFCADBFF;
            group->mark = CKwTBG::kMarkCellBase + 3;
            QImage window(int(group->cols * 36 * scale) + 20, int(group->rows * 36 * scale) + 20,
                          QImage::Format_RGB32);
            window.fill(QColor(0xF0, 0xF0, 0xF0));
            group->PlaceGroup(10, 10);
            {
                QPainter painter(&window);
                group->RenderGroup(painter, 0xF0F0F0);
                SymbolKey key;
                // 5.5 and 1.5 cells in hit column 5 of row 1, which is cell 23 of the 18-column
                // group; its highlight is drawn over the render.
                group->HitTestGroup(QPoint(int(10 + 36 * scale * 5.5), int(10 + 36 * scale * 1.5)), &key);
                group->DrawPressHighlight(group->hitCell, painter);
            }
            const QString name = QStringLiteral("symbolgroup-scale%1-aero%2.png").arg(int(scale)).arg(aero);
            EXPECT_TRUE(window.save(QDir(folder).filePath(name)));
        }
    }
}
