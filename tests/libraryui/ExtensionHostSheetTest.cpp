// The tile sheet hosting an extension page, against the recording plug-in:
// what a book entry naming a library does, where the page goes, what the
// sheet forwards, and the list behind the page.
#include "libraryui/ExtensionRecorder.h"
#include "libraryui/TileSheetFixture.h"
#include "platform/RegKey.h"
#include "uikit/CKwMenu.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QScrollBar>

using namespace toliva;
using namespace toliva::test;

namespace {

// The sheet shows a book page list and reads plug-ins from the test binary's folder. It is sized
// so its client area matches the first PlaceExtensionPage case.
class ExtensionHostSheet : public TileSheetFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(recorder.ok());
        recorder.reset();
        // The plug-ins lie in the program folder.
        context.programFolder = GetModuleFolder();
        sheet = makeSheet(kBookPageList, QSize(400, 600));
        // A client area of 300 x 600 beside the scroll bar.
        QScrollBar* bar = sheet->findChild<QScrollBar*>();
        ASSERT_NE(bar, nullptr);
        // The scroll bar's own width is added so the client area is exactly 300 x 600, which gives
        // the placement of 288 x 800 at (6, 78) checked below.
        sheet->resize(300 + bar->width(), 600);
        sheet->RenderBuffer();
    }
    // Picks out the records of one command from the recorder's log, in the order they were sent.
    std::vector<Sent> sentOf(int32_t command) const {
        std::vector<Sent> out;
        for (const Sent& s : recorder.log())
            if (s.command == command) out.push_back(s);
        return out;
    }

    Recorder recorder;
    std::unique_ptr<CKwCTSheet> sheet;
};

TEST_F(ExtensionHostSheet, BookEntryBindsAndPlacesThePage) {
    // "ExtRecorder.dll" is a book entry, not a file name; it maps to libExtRecorder.so in the
    // program folder.
    ASSERT_TRUE(sheet->LoadPage(QStringLiteral("ExtRecorder.dll")));
    EXPECT_TRUE(sheet->IsExtensionBound());
    // The list behind an extension page is read-only, keeps the entry as its path, and takes its
    // first header from the page's title.
    EXPECT_TRUE(sheet->list().readOnly);
    EXPECT_EQ(sheet->list().path, QStringLiteral("ExtRecorder.dll"));
    EXPECT_EQ(sheet->list().headers[0], QStringLiteral("Recorder"));
    const std::vector<int32_t> commands = recorder.commands();
    ASSERT_GE(commands.size(), 4u);
    EXPECT_EQ(commands[0], EXTCMD_CREATE);
    // The first EXTCMD_SET_SIZE carries width and height, and the first EXTCMD_SET_POSITION
    // carries the place; both use the record's x and y fields.
    const std::vector<Sent> sizes = sentOf(EXTCMD_SET_SIZE), places = sentOf(EXTCMD_SET_POSITION);
    ASSERT_FALSE(sizes.empty());
    ASSERT_FALSE(places.empty());
    EXPECT_EQ(sizes[0].x, 288);
    EXPECT_EQ(sizes[0].y, 800);
    EXPECT_EQ(places[0].x, 6);
    EXPECT_EQ(places[0].y, 78);
    // Layout follows the place; a render asks for a redraw, then the height.
    EXPECT_FALSE(sentOf(EXTCMD_LAYOUT).empty());
    // The last three commands come from the render: a redraw, the height query and the title
    // query, in that order.
    const std::vector<int32_t> tail(commands.end() - 3, commands.end());
    EXPECT_EQ(tail, (std::vector<int32_t>{EXTCMD_REDRAW, EXTCMD_GET_HEIGHT, EXTCMD_GET_TITLE}));
    // The sheet's content is at least as tall as the 333 the page reports for its height.
    EXPECT_GE(sheet->ContentHeight(), 333.0f);
}

TEST_F(ExtensionHostSheet, AnotherPageDestroysTheOldOneAndClearsTheFlag) {
    ASSERT_TRUE(sheet->LoadPage(QStringLiteral("ExtRecorder.dll")));
    auto eq = SampleEquation();
    // Nothing goes into the hidden list behind the page.
    EXPECT_FALSE(sheet->AddEquation(eq.get(), false, QPoint()));
    EXPECT_EQ(sheet->list().count(), 0);
    // A user page holding one equation is saved under the user folder, so the next LoadPage names
    // an ordinary .abk file.
    CKwENHList stored(context, kBookPageList);
    stored.path = userFile(QStringLiteral("UserBooks/BP/B0009.abk"));
    QDir().mkpath(context.userFolder + QStringLiteral("UserBooks/BP"));
    addEquations(stored, 1);
    ASSERT_TRUE(stored.Save(context, stored.path));
    // Loading it sends EXTCMD_DESTROY to the extension page and unbinds it before the new list is
    // shown.
    EXPECT_TRUE(sheet->LoadPage(QStringLiteral("UserBooks\\BP\\B0009.abk")));
    EXPECT_EQ(recorder.commands().back(), EXTCMD_DESTROY);
    EXPECT_FALSE(sheet->IsExtensionBound());
    // The next page is an ordinary, editable one.
    EXPECT_FALSE(sheet->list().readOnly);
    EXPECT_TRUE(sheet->AddEquation(eq.get(), false, QPoint()));
    // Nothing is sent once unbound.
    const size_t before = recorder.log().size();
    EXPECT_FALSE(sheet->SendPageLayout());
    EXPECT_EQ(sheet->GetPageHeight(), 0);
    sheet->grab();
    EXPECT_EQ(recorder.log().size(), before);
}

TEST_F(ExtensionHostSheet, LibraryThatDoesNotBindGivesAnEmptyReadOnlyPage) {
    // The library's size is kept to show that loading these entries never writes to the library
    // file.
    const QString library = GetModuleFolder() + QStringLiteral("libExtRecorder.so");
    const qint64 size = QFileInfo(library).size();
    // There are three ways to fail here. The recorder can answer EXTRES_NONE to the create, or the
    // entry's library can be absent. The third entry has directory parts, which are dropped, so it
    // names libLotra_.so in the program folder, which is not there.
    for (const char* entry : {"ExtRecorder.dll", "NoSuchLibrary.dll", "..\\Elsewhere\\Lotra_.dll"}) {
        recorder.reset(EXTRES_NONE);
        EXPECT_FALSE(sheet->LoadPage(QString::fromLatin1(entry))) << entry;
        EXPECT_FALSE(sheet->IsExtensionBound()) << entry;
        EXPECT_EQ(sheet->list().count(), 0) << entry;
        // A failed bind leaves an empty, read-only list with no path, so neither AddEquation nor
        // SaveIfChanged has anything to write.
        EXPECT_TRUE(sheet->list().path.isEmpty()) << entry;
        EXPECT_TRUE(sheet->list().readOnly) << entry;
        auto eq = SampleEquation();
        EXPECT_FALSE(sheet->AddEquation(eq.get(), false, QPoint())) << entry;
        EXPECT_FALSE(sheet->list().SaveIfChanged(context)) << entry;
    }
    // The create was refused: nothing else was sent, no destroy of a page
    // that never was.
    EXPECT_EQ(recorder.commands(), std::vector<int32_t>{});
    EXPECT_EQ(QFileInfo(library).size(), size);
    // No message box is shown for any of the three failures.
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ExtensionHostSheet, RefusedCreateSendsNothingMore) {
    // EXTRES_HIT as the create answer is a refusal too; the log holds only the create.
    recorder.reset(EXTRES_HIT);
    EXPECT_FALSE(sheet->LoadPage(QStringLiteral("ExtRecorder.dll")));
    EXPECT_EQ(recorder.commands(), std::vector<int32_t>{EXTCMD_CREATE});
}

TEST_F(ExtensionHostSheet, MouseMenuAndPaintReachThePage) {
    ASSERT_TRUE(sheet->LoadPage(QStringLiteral("ExtRecorder.dll")));
    // The log is cleared after the load so that it holds just the two clicks.
    recorder.reset();
    sheet->OnLButtonDown(QPoint(40, 120));
    sheet->OnLButtonUp(QPoint(41, 121));
    std::vector<Sent> log = recorder.log();
    ASSERT_EQ(log.size(), 2u);
    // The down record carries the click point as given to OnLButtonDown, with 1 in its id field
    // and 0 in painter.
    EXPECT_EQ(log[0], (Sent{EXTCMD_BUTTON_DOWN, 40, 120, 1, 0}));
    EXPECT_EQ(log[1].command, EXTCMD_BUTTON_UP);
    EXPECT_EQ(log[1].x, 41);

    CKwMenu menu;
    // Building the menu sends EXTCMD_BUILD_MENU with the click point, and the page adds the item
    // 4097 with the caption "Colour".
    sheet->BuildContextMenu(menu, QPoint(50, 200));
    const CKwMenu::ItemRecord* item = menu.FindRecord(4097);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->caption, QStringLiteral("Colour"));
    EXPECT_EQ(sentOf(EXTCMD_BUILD_MENU).back().x, 50);
    // Running that id sends EXTCMD_MENU_COMMAND with the point given when the menu was built and
    // the id in the id field.
    sheet->RunCommand(4097);
    EXPECT_EQ(recorder.log().back(), (Sent{EXTCMD_MENU_COMMAND, 50, 200, 4097, 0}));

    recorder.reset();
    sheet->grab();
    // A grab paints the sheet, which forwards EXTCMD_PAINT; the first such record has 1 in its
    // painter field.
    const std::vector<Sent> paints = sentOf(EXTCMD_PAINT);
    ASSERT_FALSE(paints.empty());
    EXPECT_EQ(paints[0].painter, 1);
}

TEST_F(ExtensionHostSheet, DestroyIsSentWhenTheSheetGoes) {
    ASSERT_TRUE(sheet->LoadPage(QStringLiteral("ExtRecorder.dll")));
    // Destroying the sheet while a page is bound sends EXTCMD_DESTROY as the last command.
    sheet.reset();
    EXPECT_EQ(recorder.commands().back(), EXTCMD_DESTROY);
}

}  // namespace

namespace {

// The shipped plug-ins in a sheet, in both languages. Set TOLIVA_SHOT_DIR to
// keep a picture of each.
class ShippedPagesInASheet : public TileSheetFixture, public ::testing::WithParamInterface<int> {
protected:
    // The parameter is written to the language key as LanSel before any sheet is made; check
    // expects the Chinese title for 2 and the English one for 1.
    void SetUp() override {
        context.programFolder = GetModuleFolder();
        RegKey key;
        OpenRegKey(kLanguageKey, key);
        WriteRegString(key, QStringLiteral("LanSel"), QString::number(GetParam()));
    }
    // Counts pixels whose colour, with alpha masked off, is not pure white. Both bounds are
    // inclusive, so QRect(20, 130, 250, 300) spans x 20..269 and y 130..429.
    static int ink(const QImage& image, const QRect& area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) ++n;
        return n;
    }
    void check(const char* entry, const QString& english, const QString& chinese, const char* shot) {
        auto sheet = makeSheet(kBookPageList, QSize(330, 700));
        ASSERT_TRUE(sheet->LoadPage(QString::fromLatin1(entry)));
        EXPECT_EQ(sheet->list().headers[0], GetParam() == 2 ? chinese : english);
        const QImage image = sheet->grab().toImage();
        // With TOLIVA_SHOT_DIR unset or empty no picture is written.
        const QByteArray dir = qgetenv("TOLIVA_SHOT_DIR");
        if (!dir.isEmpty())
            image.save(QString::fromLocal8Bit(dir) +
                       QStringLiteral("/sheet-%1-%2.png").arg(QLatin1String(shot)).arg(GetParam()));
        // The page's rows are drawn below the header.
        EXPECT_GT(ink(image, QRect(20, 130, 250, 300)), 3000);
        sheet.reset();  // the page goes before its library
    }
};

TEST_P(ShippedPagesInASheet, UnitConverter) {
    check("Lotra.dll", QStringLiteral("Unit Converter"), QStringLiteral("单位换算"), "lotra");
}

TEST_P(ShippedPagesInASheet, NumberBaseConverter) {
    check("Quend.dll", QStringLiteral("Number Base Converter"), QStringLiteral("进制转换"), "quend");
}

INSTANTIATE_TEST_SUITE_P(Languages, ShippedPagesInASheet, ::testing::Values(1, 2));

}  // namespace
