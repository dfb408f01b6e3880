// The user symbol panel: the per-user glyph file survives a damaged read,
// loading, extracting, the context menu's items and moves, the grid's rows and
// the window's size at high resolution, and pictures in both languages.
#include "panels/CDlgUserSymPanel.h"

#include "platform/Archive.h"
#include "platform/MessageSink.h"
#include "platform/UserFiles.h"
#include "tests/common/TestSupport.h"
#include "uikit/LangTable.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

namespace toliva::test {
namespace {

// Builds a closed triangle glyph whose base runs from 0 to size along the x axis and whose apex is
// at height size, on the negative y side. It sets m[0] and m[1] to size, m[2] to 0, and gives the
// glyph the character code, so callers that vary size get records that differ in both bytes and
// content.
std::unique_ptr<GlyphOutline> triangle(float size, int16_t code) {
    auto g = std::make_unique<GlyphOutline>();
    gp::GraphicsPath path;
    path.AddLine(gp::PointF{0, 0}, gp::PointF{size, 0});
    path.AddLine(gp::PointF{size, 0}, gp::PointF{size / 2, -size});
    path.CloseFigure();
    SetGlyphFromPath(*g, path);
    g->m[0] = size;
    g->m[1] = size;
    g->m[2] = 0;
    g->charCode = code;
    return g;
}

// Returns an empty array when the file cannot be opened, so a file that does not exist compares
// equal to empty bytes.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed open is a fatal assertion, and inside a void helper that ends only this helper, not the
// test that called it.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Produces the on-disk list layout: a 32-bit record count, then each record as SerializeGlyph
// writes it. Record i is a triangle of size 40 + i with code 'a' + i, so listBytes(2) holds 'a' at
// size 40 and 'b' at size 41.
QByteArray listBytes(int records) {
    GlyphList list;
    for (int i = 0; i < records; ++i) list.push_back(triangle(40.0f + float(i), int16_t('a' + i)));
    QByteArray bytes;
    Archive ar(&bytes, Archive::Store);
    ar.writeI32(int32_t(list.size()));
    for (auto& g : list) SerializeGlyph(*g, ar);
    return bytes;
}

// Stands in for the equation sheet and records each index the panel asks it to insert.
struct FakeSheet : UserSymbolSheet {
    std::vector<int> inserted;
    std::vector<const GlyphOutline*> inEquation;
    void InsertUserSymbol(int index) override { inserted.push_back(index); }
    // Returns fresh copies of the glyphs listed in inEquation, so the panel owns what it receives
    // and never holds the test's own objects.
    std::vector<std::unique_ptr<GlyphOutline>> CollectUserSymbols() override {
        std::vector<std::unique_ptr<GlyphOutline>> out;
        for (const GlyphOutline* g : inEquation) {
            out.push_back(std::make_unique<GlyphOutline>());
            CopyGlyph(*out.back(), *g);
        }
        return out;
    }
};

// Each test gets its own temporary folder as the user home, so the panels made within one test
// share a single user file. Messages shown while the fixture lives go to the recording sink.
class UserSymPanelTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    RecordingMessageSink messages;
    ScopedMessageSink scopedMessages{&messages};
    FakeSheet sheet;
    QString userFile() const { return QDir(dir.path()).filePath(QStringLiteral("KwGLData.gph")); }
    // Fixes the resolution at 96 and the work area at 1920 by 1040 so that grid sizes do not
    // depend on the machine. Successive calls make new panels on the same folder and sheet, so
    // each new panel reads whatever the earlier ones wrote when they were destroyed.
    std::unique_ptr<CDlgUserSymPanel> makePanel(const QString& language = QStringLiteral("en")) {
        auto panel = std::make_unique<CDlgUserSymPanel>(&sheet, dir.path(), QString(), language, 1.0f);
        panel->logPixelsY = 96;
        panel->workArea = QRect(0, 0, 1920, 1040);
        panel->OnInitDialog();
        return panel;
    }
};

// Pins the record layout as fields in little-endian order: the point count, 9 bytes per point (two
// floats and a type byte), five 4-byte m values, the scale, the outline flag, the colour, and a
// 2-byte code. Without points that is 4 + 20 + 4 + 4 + 4 + 2 = 38 bytes, which the damage test
// relies on.
TEST(UserSymbolRecordTest, OneRecordStoresToTheseBytes) {
    GlyphOutline g;
    g.points = {gp::PointF{1.0f, -2.0f}};
    g.types = {0};
    g.count = 1;
    g.m[0] = 50;
    g.scale = 1;
    g.strokeOnly = 1;
    g.colour = 0x00FF0080u;
    g.charCode = 0x41;
    QByteArray bytes;
    Archive ar(&bytes, Archive::Store);
    SerializeGlyph(g, ar);
    const QByteArray golden = QByteArray::fromHex(
        "01000000"  // one point
        "0000803f"
        "000000c0"
        "00"  // x 1, y -2, type 0
        "00004842"
        "00000000"
        "00000000"
        "00000000"
        "00000000"  // width 50, ascent, descent, offsets
        "0000803f"  // scale 1
        "01000000"  // outline only
        "8000ff00"  // colour
        "4100");    // 'A'
    // Comparing the hex strings makes a failure print readable bytes instead of raw data.
    EXPECT_EQ(bytes.toHex(), golden.toHex());
}

// Overwrites the second record's point count with values the remaining bytes cannot satisfy. In
// every case the first record must still be returned and the read flagged as partial.
TEST(UserSymbolRecordTest, AnImpossiblePointCountIsDamageAndMarksTheReadPartial) {
    const QByteArray good = listBytes(2);
    struct Case {
        const char* name;
        int32_t pointCount;
    };
    for (const Case& c : {Case{"negative", -1}, Case{"beyond the bytes left", 0x7FFFFFFF}, Case{"9n one past", 0}}) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = good;
        // The second record's point count.
        const int second = 4 + (38 + 9 * 4);
        int32_t n = c.pointCount;
        // The count becomes one more point than the bytes after the count field can hold at 9
        // bytes each, so the shortfall is exactly one point.
        if (std::string(c.name) == "9n one past") n = int32_t((bytes.size() - second - 4) / 9 + 1);
        std::memcpy(bytes.data() + second, &n, 4);
        Archive in(bytes);
        GlyphList list;
        bool partial = false;
        ReadGlyphList(in, list, true, &partial);
        EXPECT_TRUE(partial);
        EXPECT_EQ(list.size(), 1u);
    }
    // The intact bytes are read with the flag starting at true, which shows the reader also clears
    // it, not only sets it.
    Archive in(good);
    GlyphList list;
    bool partial = true;
    ReadGlyphList(in, list, true, &partial);
    EXPECT_FALSE(partial);
    EXPECT_EQ(list.size(), 2u);
}

TEST_F(UserSymPanelTest, ATruncatedFileKeepsItsPrefixAndIsNotOverwrittenOnClose) {
    // Dropping 10 bytes cuts into the third record only, so the first two still read.
    const QByteArray whole = listBytes(3);
    const QByteArray cut = whole.left(whole.size() - 10);
    writeBytes(userFile(), cut);
    {
        auto panel = makePanel();
        EXPECT_EQ(panel->symbols().size(), 2u);
        EXPECT_TRUE(panel->loadedInPart());
        // The user is told; the two symbols read stay.
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text,
                  QStringLiteral("failed to open file : ") + QDir::toNativeSeparators(userFile()));
    }
    // Closing a panel that loaded only part of the file and changed nothing must leave the damaged
    // file byte for byte as it was.
    EXPECT_EQ(fileBytes(userFile()), cut);
    // Once the user changes the list, it is what is saved, and the old file is kept beside it.
    {
        auto panel = makePanel();
        // Deleting symbol 0 leaves one of the two symbols that were read.
        panel->RunMenuCommand(CDlgUserSymPanel::kMenuDelete, 0);
        EXPECT_EQ(panel->symbols().size(), 1u);
    }
    EXPECT_EQ(fileBytes(userFile() + QStringLiteral(".bak")), cut);
    // The rewritten file now reads whole, so the partial flag is clear.
    auto panel = makePanel();
    EXPECT_EQ(panel->symbols().size(), 1u);
    EXPECT_FALSE(panel->loadedInPart());
}

// Two copies of the program on one home, each with the panel: the one that
// closes last keeps the symbols the other added and removed; a list neither
// changed is not written again.
TEST_F(UserSymPanelTest, TwoCopiesKeepEachOthersSymbols) {
    // Both panels start from the same two records.
    writeBytes(userFile(), listBytes(2));  // 'a' and 'b'
    {
        auto first = makePanel();
        auto second = makePanel();
        first->AddGlyph(*triangle(30, 'x'));
        second->RunMenuCommand(CDlgUserSymPanel::kMenuDelete, 0);  // 'a'
        second->AddGlyph(*triangle(31, 'y'));
        // The first panel closes while the second is still open, and that close reports no merged
        // file.
        first.reset();
        EXPECT_TRUE(TakeMergedFiles().isEmpty());
    }
    // The second panel's close merges with what the first wrote, and it reports the file under its
    // native-separator name.
    EXPECT_EQ(TakeMergedFiles(), QStringList{QDir::toNativeSeparators(userFile())});
    auto panel = makePanel();
    std::vector<int> codes;
    for (const auto& g : panel->symbols()) codes.push_back(g->charCode);
    // The second panel's own list ('b', 'y') comes first, followed by the 'x' that the first panel
    // added; the 'a' deleted by the second panel stays gone.
    EXPECT_EQ(codes, (std::vector<int>{'b', 'y', 'x'}));
    const QByteArray written = fileBytes(userFile());
    panel.reset();
    // A panel that loaded the merged file and changed nothing leaves its bytes as they were.
    EXPECT_EQ(fileBytes(userFile()), written);
    EXPECT_TRUE(messages.shown.empty());
}

// Save As to a place that cannot be written says so, with the reason.
TEST_F(UserSymPanelTest, ASaveAsThatFailsIsSaid) {
    writeBytes(userFile(), listBytes(1));
    auto panel = makePanel();
    const QString target = QDir(dir.path()).filePath(QStringLiteral("folder.gph"));
    // The target is made a directory, so writing a file at that path fails.
    ASSERT_TRUE(QDir().mkpath(target));
    panel->chooseFile = [&](bool, const QString&) { return target; };
    panel->OnSaveAs();
    ASSERT_EQ(messages.shown.size(), 1u);
    // The text must begin with the failure wording for the target and a newline, and the reason
    // follows it. Streaming the actual text makes a mismatch readable.
    EXPECT_TRUE(messages.shown[0].text.startsWith(SaveFailureText(target, QString()) + QLatin1Char('\n')))
        << messages.shown[0].text.toStdString();
}

// Closing a panel that found no file and added nothing must create no file and show no message.
TEST_F(UserSymPanelTest, AFileThatReadsWholeIsWrittenBackAndNoFileIsMadeForNothing) {
    { auto panel = makePanel(); }
    EXPECT_FALSE(QFile::exists(userFile()));
    EXPECT_TRUE(messages.shown.empty());  // a missing file is no fault
    {
        auto panel = makePanel();
        auto g = triangle(30, 'q');
        // The added glyph makes the list worth saving, so the user file is written when this panel
        // closes.
        panel->AddGlyph(*g);
    }
    auto panel = makePanel();
    ASSERT_EQ(panel->symbols().size(), 1u);
    EXPECT_EQ(panel->symbols()[0]->charCode, 'q');
}

TEST_F(UserSymPanelTest, LoadingTwiceDoublesTheListAndExtractWithAllPresentAddsNone) {
    const QString other = QDir(dir.path()).filePath(QStringLiteral("mine.gph"));
    writeBytes(other, listBytes(3));
    auto panel = makePanel();
    panel->chooseFile = [&](bool save, const QString&) { return save ? QString() : other; };
    // Each load appends the file's three records rather than replacing the list, so two loads give
    // 6.
    panel->OnLoad();
    panel->OnLoad();
    EXPECT_EQ(panel->symbols().size(), 6u);
    // The pointer list has to stay the same length as the owned list.
    EXPECT_EQ(panel->symbolPointers().size(), 6u);
    EXPECT_TRUE(panel->windowTitle().endsWith(QStringLiteral(" / 6")));

    // The sheet returns copies of symbols 0 and 2, so finding them already present relies on
    // comparing content, not pointers.
    sheet.inEquation = {panel->symbols()[0].get(), panel->symbols()[2].get()};
    QString report;
    panel->showInfo = [&](const QString& text) { report = text; };
    panel->OnExtract();
    EXPECT_EQ(panel->symbols().size(), 6u);
    EXPECT_EQ(report, QStringLiteral("2 user symbols were found in the equation; 0 were added."));

    auto fresh = triangle(77, 'z');
    // The same new glyph appears twice in the equation; both count as found, but only one is
    // added.
    sheet.inEquation = {fresh.get(), fresh.get()};
    panel->OnExtract();
    EXPECT_EQ(panel->symbols().size(), 7u);
    EXPECT_EQ(report, QStringLiteral("2 user symbols were found in the equation; 1 were added."));
}

TEST_F(UserSymPanelTest, SaveAsAndClearActOnlyOnAListAndAsTheUserAnswers) {
    auto panel = makePanel();
    int asked = 0;
    const QString saved = QDir(dir.path()).filePath(QStringLiteral("out.gph"));
    panel->chooseFile = [&](bool save, const QString& suggested) {
        ++asked;
        EXPECT_TRUE(save);
        EXPECT_EQ(suggested, QStringLiteral("Untitled.gph"));
        return saved;
    };
    bool answer = false;
    panel->askYesNo = [&](const QString&, const QString& title) {
        ++asked;
        EXPECT_EQ(title, QStringLiteral("Clear User Symbols"));
        return answer;
    };
    // With an empty list, neither Save As nor Clear asks the user anything, so asked stays 0.
    panel->OnSaveAs();
    panel->OnClear();
    EXPECT_EQ(asked, 0);  // nothing to save or clear

    panel->AddGlyph(*triangle(30, 'a'));
    panel->AddGlyph(*triangle(31, 'b'));
    // The file is suggested as Untitled.gph, and the file it writes reads back as two records.
    panel->OnSaveAs();
    GlyphList back;
    ASSERT_TRUE(ReadGlyphListFile(back, saved, true));
    EXPECT_EQ(back.size(), 2u);
    panel->OnClear();
    EXPECT_EQ(panel->symbols().size(), 2u);  // No
    answer = true;
    panel->OnClear();
    EXPECT_TRUE(panel->symbols().empty());
    EXPECT_TRUE(panel->symbolPointers().empty());
    // One file choice and two Clear questions make three.
    EXPECT_EQ(asked, 3);
}

// A cell that holds no symbol, whether index -1 or the trailing cell at index 3, offers only Add.
// The first cell has no Up or Front, and the last has no Down or End.
TEST_F(UserSymPanelTest, TheMenuShowsWhatFitsTheClickedCell) {
    using P = CDlgUserSymPanel;
    auto panel = makePanel();
    for (int i = 0; i < 3; ++i) panel->AddGlyph(*triangle(20.0f + float(i), int16_t('a' + i)));
    const std::vector<int> all = {P::kMenuAdd,        P::kMenuEdit, P::kMenuDelete,
                                  P::kMenuCopyFormat, P::kMenuCut,  P::kMenuCopy};
    struct Case {
        int index;
        std::vector<int> items;
    };
    const Case cases[] = {
        {-1, {P::kMenuAdd}},
        {3, {P::kMenuAdd}},  // the empty cell after the last symbol
        {0,
         {P::kMenuAdd, P::kMenuEdit, P::kMenuDown, P::kMenuEnd, P::kMenuDelete, P::kMenuCopyFormat, P::kMenuCut,
          P::kMenuCopy}},
        {1,
         {P::kMenuAdd, P::kMenuEdit, P::kMenuUp, P::kMenuFront, P::kMenuDown, P::kMenuEnd, P::kMenuDelete,
          P::kMenuCopyFormat, P::kMenuCut, P::kMenuCopy}},
        {2,
         {P::kMenuAdd, P::kMenuEdit, P::kMenuUp, P::kMenuFront, P::kMenuDelete, P::kMenuCopyFormat, P::kMenuCut,
          P::kMenuCopy}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(panel->MenuItems(c.index), c.items);
    }
    // Copy and copy format make paste and paste format appear.
    panel->RunMenuCommand(P::kMenuCopy, 1);
    panel->RunMenuCommand(P::kMenuCopyFormat, 1);
    EXPECT_EQ(panel->MenuItems(-1), (std::vector<int>{P::kMenuAdd, P::kMenuPaste}));
    const std::vector<int> withPaste = panel->MenuItems(0);
    EXPECT_NE(std::find(withPaste.begin(), withPaste.end(), P::kMenuPasteFormat), withPaste.end());
    // Paste with no symbol appends; before symbol 0 puts it first; move up of 1 puts it at 0.
    panel->RunMenuCommand(P::kMenuPaste, -1);
    EXPECT_EQ(panel->symbols().back()->charCode, 'b');
    panel->RunMenuCommand(P::kMenuPaste, 0);
    EXPECT_EQ(panel->symbols().front()->charCode, 'b');
    panel->RunMenuCommand(P::kMenuUp, 2);
    EXPECT_EQ(panel->symbols()[1]->charCode, 'b');
    EXPECT_EQ(panel->symbols()[2]->charCode, 'a');
    // Moves with an invalid index do nothing.
    panel->RunMenuCommand(P::kMenuDown, 99);
    EXPECT_EQ(panel->symbols().size(), 5u);
    // The menu's choice runs through the hook.
    panel->trackMenu = [](const std::vector<int>& items, QPoint) {
        return items.back() == P::kMenuCopy ? P::kMenuEnd : 0;
    };
    // End moves symbol 0, a 'b', to the back of the list.
    panel->ShowSymbolMenu(0, QPoint());
    EXPECT_EQ(panel->symbols().back()->charCode, 'b');
}

TEST_F(UserSymPanelTest, RowsColumnsClicksAndTheWindowAtHighResolution) {
    // Rows cover every symbol plus one trailing empty cell: 18 symbols need 19 cells, which is 2
    // rows of 18, while 17 symbols need 18 cells, which is 1 row.
    EXPECT_EQ(CDlgUserSymPanel::RowCount(18, 18), 2);
    EXPECT_EQ(CDlgUserSymPanel::RowCount(17, 18), 1);
    EXPECT_EQ(CDlgUserSymPanel::ColumnsForDpi(96), 18);
    // Columns grow in proportion to resolution: 18 at 96, 36 at 192.
    EXPECT_EQ(CDlgUserSymPanel::ColumnsForDpi(192), 36);

    auto panel = makePanel();
    for (int i = 0; i < 18; ++i) panel->AddGlyph(*triangle(20, int16_t('a' + i)));
    EXPECT_EQ(panel->columns(), 18);
    EXPECT_EQ(panel->rowCount(), 2);
    EXPECT_EQ(panel->cellSize(), 36);
    // Eight rows are always shown; each side gets one pixel beyond its 36-pixel cells.
    EXPECT_EQ(panel->gridRect().size(), QSize(18 * 36 + 1, 8 * 36 + 1));
    // Fewer than eight rows: nothing to scroll.
    panel->ScrollPanel(3, false);
    EXPECT_EQ(panel->scrollPosition(), 0);

    // A point 10 pixels into the sixth column of row 0 selects index 5.
    const QPoint cell = panel->gridRect().topLeft() + QPoint(36 * 5 + 10, 10);
    panel->ClickCell(cell);
    // Index 18 is the trailing empty cell, so clicking it inserts nothing, and only 5 is recorded.
    panel->ClickCell(panel->gridRect().topLeft() + QPoint(10, 36 + 10));  // index 18: empty
    EXPECT_EQ(sheet.inserted, std::vector<int>{5});

    // Twice the resolution and twice the scale would need a window four times as large.
    CDlgUserSymPanel big(&sheet, QString(), QString(), QStringLiteral("en"), 2.0f);
    big.logPixelsY = 192;
    big.workArea = QRect(0, 0, 1920, 1040);
    big.OnInitDialog();
    EXPECT_LE(big.width(), 1920);
    EXPECT_LE(big.height(), 1040);
    EXPECT_GE(big.columns(), 18);
}

TEST_F(UserSymPanelTest, ScrollingStaysWithinTheRowsAndTheLanguageCanChange) {
    auto panel = makePanel();
    for (int i = 0; i < 200; ++i) panel->AddGlyph(*triangle(20, 'a'));
    // 200 symbols plus the trailing cell need 201 cells; at 18 per row that rounds up to 12.
    EXPECT_EQ(panel->rowCount(), 12);  // 11 full rows and the row after them
    struct Step {
        int value;
        bool relative;
        int expected;
    };
    // With 12 rows and 8 shown, positions run from 0 to 4. Traced: 100 clamps to 4, -1 gives 3,
    // -40 clamps to 0, and the absolute 2 gives 2.
    for (const Step& step : {Step{100, false, 4}, Step{-1, true, 3}, Step{-40, true, 0}, Step{2, false, 2}}) {
        panel->ScrollPanel(step.value, step.relative);
        EXPECT_EQ(panel->scrollPosition(), step.expected);
    }
    // The grid's cells then start two rows down.
    panel->ClickCell(panel->gridRect().topLeft() + QPoint(5, 5));
    // At scroll position 2 the top-left cell is index 2 × 18 = 36.
    EXPECT_EQ(sheet.inserted, std::vector<int>{36});

    auto* newButton = qobject_cast<QPushButton*>(DialogControl(panel.get(), CDlgUserSymPanel::kNew));
    ASSERT_NE(newButton, nullptr);
    EXPECT_EQ(newButton->text(), QStringLiteral("New..."));
    // Switching the language retranslates the existing button in place and keeps the symbol count
    // in the title.
    panel->ApplyLanguage(QStringLiteral("cn"));
    EXPECT_EQ(newButton->text(), QStringLiteral("新建..."));
    EXPECT_TRUE(panel->windowTitle().endsWith(QStringLiteral(" / 200")));
}

TEST_F(UserSymPanelTest, PicturesInBothLanguages) {
    for (const char* language : {"en", "cn"}) {
        auto panel = makePanel(QString::fromLatin1(language));
        // The sizes cycle through seven values, so the picture shows glyphs of differing sizes.
        for (int i = 0; i < 30; ++i) panel->AddGlyph(*triangle(30.0f + float(i % 7) * 8, int16_t('a' + i)));
        const auto* button = panel->findChild<QPushButton*>();
        ASSERT_NE(button, nullptr);
        // The title has to carry text before the " / count" part in both languages.
        EXPECT_FALSE(panel->windowTitle().startsWith(QStringLiteral(" /")));
        const QImage image = panel->grab().toImage();
        // One picture is saved per language into the shared screenshot folder.
        EXPECT_TRUE(image.save(screenshotFolder() + QStringLiteral("UserSymPanel_%1.png").arg(language)));
        panel->RunMenuCommand(CDlgUserSymPanel::kMenuDelete, 99);  // nothing; keeps the file untouched
    }
}

}  // namespace
}  // namespace toliva::test
