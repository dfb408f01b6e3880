// The unit converter page: conversions, its choices in the registry, the
// group steps, the table files and their damage.
#include "extensions/ExtTestSupport.h"
#include "extensions/framework/CDlgEditBox.h"
#include "extensions/framework/CKwMMCtrl.h"
#include "extensions/framework/CKwUDPageUC.h"
#include "platform/DialogService.h"
#include "platform/MessageSink.h"

#include <gtest/gtest.h>

#include <QLineEdit>

using namespace toliva;
using namespace toliva::test;

namespace {

// The page keeps its choices under this key: the current group as CurrentGroupI, the colour as
// AppColor, and each group's chosen units in a subkey G<index> as values I<n>.
const QString kMuc = QStringLiteral("Software\\Toliva\\Ext\\MUC");

// Three groups: temperature (5 units), a pair, and a group without units.
UnitTable sampleTable() {
    UnitTable t;
    t.title = QStringLiteral("Units");
    // Each unit shows the base value as base × factor + offset. The stored 273.15 K gives 273.15 ×
    // 1.8 − 459.67 = 32 °F and 273.15 × 0.8 − 218.52 = 0 °Ré. Only the first unit carries a value,
    // the base the page converts when it loads.
    UnitGroup temp{QStringLiteral("Temperature"),
                   {makeUnit(1, 0, "kelvin", "K", 273.15), makeUnit(1, -273.15, "Celsius", "°C"),
                    makeUnit(1.8, -459.67, "Fahrenheit", "°F"), makeUnit(1.8, 0, "Rankine", "°R"),
                    makeUnit(0.8, -218.52, "Réaumur", "°Ré")}};
    UnitGroup pair{QStringLiteral("Pair"), {makeUnit(1, 0, "metre", "m", 1), makeUnit(1000, 0, "millimetre", "mm")}};
    UnitGroup none{QStringLiteral("Empty"), {}};
    t.groups = {temp, pair, none};
    return t;
}

class UnitPage : public ::testing::Test, public ExtFixtureBase {
protected:
    std::unique_ptr<CKwUDPageUC> open(int lanSel = 1) {
        auto page = std::make_unique<CKwUDPageUC>(&host, 1.0f, dataFolder(), lanSel);
        page->Create();
        page->SetSize(288, 800);
        page->SetPosition(6, 78);
        page->Layout();
        return page;
    }
    // Controls 0 to 2 are the group selector and the previous and next buttons, so value row k
    // sits at index 2 + k.
    static CKwMMCtrl* row(CKwUDPageUC& page, int k) { return page.controls()[size_t(2 + k)]; }  // k = 1 .. 5
    static void type(CKwUDPageUC& page, int k, const QString& text) {
        CKwMMCtrl* r = row(page, k);
        // Calls the page's edit handler directly, without the edit box, so each case converts at
        // once.
        page.OnValueEdited(r, text);
    }
};

TEST_F(UnitPage, TemperaturesConvertWithOffsets) {
    writeTable(1, sampleTable());
    auto page = open();
    ASSERT_EQ(page->currentGroupIndex(), 0);
    // Stored base value 273.15 K converts on load: 0 °C, 32 °F.
    EXPECT_NEAR(row(*page, 2)->doubleValue, 0.0, 1e-9);
    EXPECT_NEAR(row(*page, 3)->doubleValue, 32.0, 1e-9);
    struct Case {
        int row;
        const char* text;
        double kelvin, celsius, fahrenheit, rankine, reaumur;
    };
    // Each case types into one row and checks all five. Réaumur "80" gives (80 + 218.52) / 0.8 =
    // 373.15 K. " 491.67xyz" is read as 491.67 °R despite the leading space and the trailing
    // letters. "abc" counts as 0 in the typed unit, so 0 °C brings every row back to 273.15 K.
    const Case cases[] = {
        {2, "100", 373.15, 100, 212, 671.67, 80},    {3, "-40", 233.15, -40, -40, 419.67, -32},
        {1, "0", 0, -273.15, -459.67, 0, -218.52},   {5, "80", 373.15, 100, 212, 671.67, 80},
        {4, " 491.67xyz", 273.15, 0, 32, 491.67, 0}, {2, "abc", 273.15, 0, 32, 491.67, 0},
    };
    for (const Case& c : cases) {
        type(*page, c.row, QString::fromUtf8(c.text));
        const double want[] = {c.kelvin, c.celsius, c.fahrenheit, c.rankine, c.reaumur};
        for (int k = 1; k <= 5; ++k)
            EXPECT_NEAR(row(*page, k)->doubleValue, want[k - 1], 1e-9) << c.text << " row " << k;
    }
    // The rows show "%G".
    type(*page, 2, QStringLiteral("1e7"));
    // %G switches to exponent form at this size, so 1e7 shows as 1E+07.
    EXPECT_EQ(row(*page, 2)->GetText(), QStringLiteral("1E+07"));
}

TEST_F(UnitPage, TypingAbcGivesZeroInEveryRow) {
    writeTable(1, sampleTable());
    auto page = open();
    page->SelectGroup(1);
    // In the metre/millimetre group, unreadable text is 0 m, and 0 × 1000 + 0 is 0 in every row.
    type(*page, 1, QStringLiteral("abc"));
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(row(*page, k)->doubleValue, 0.0);
}

TEST_F(UnitPage, TwoUnitGroupClampsEveryChosenRow) {
    writeTable(1, sampleTable());
    // I<n> belongs to row n + 2, so these set rows 4 and 5. With only two units, 0 is raised to 1
    // and 9 is cut to 1. Rows 2 and 3 also end on unit 1.
    setDword(kMuc + QStringLiteral("\\G1"), QStringLiteral("I2"), 0);  // below 1 becomes 1
    setDword(kMuc + QStringLiteral("\\G1"), QStringLiteral("I3"), 9);
    auto page = open();
    page->SelectGroup(1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(page->chosenUnit(i), 1);
    for (int k = 2; k <= 5; ++k) EXPECT_EQ(row(*page, k)->label, QStringLiteral("millimetre"));
    type(*page, 1, QStringLiteral("2.5"));
    // 2.5 m × 1000 gives 2500 mm in each of the four chosen rows.
    for (int k = 2; k <= 5; ++k) EXPECT_DOUBLE_EQ(row(*page, k)->doubleValue, 2500.0);
}

TEST_F(UnitPage, GroupWithoutUnitsLeavesTheRowsUnbound) {
    writeTable(1, sampleTable());
    auto page = open();
    page->SelectGroup(2);
    EXPECT_EQ(page->controls()[0]->label, QStringLiteral("Empty"));
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(row(*page, k)->data, nullptr);
    // With no units in the group, no row is bound to data, and typing and rendering must cope with
    // that.
    type(*page, 2, QStringLiteral("5"));  // converts nothing, and does not crash
    page->RenderAll();
}

TEST_F(UnitPage, NextAndPreviousWrapAround) {
    writeTable(1, sampleTable());
    auto page = open();
    CKwMMCtrl* previous = page->controls()[1];
    CKwMMCtrl* next = page->controls()[2];
    // Previous from the first group wraps to the last (2), and next from the last wraps to the
    // first.
    page->OnControlClick(previous);
    EXPECT_EQ(page->currentGroupIndex(), 2);
    page->OnControlClick(next);
    EXPECT_EQ(page->currentGroupIndex(), 0);
    page->OnControlClick(next);
    EXPECT_EQ(page->currentGroupIndex(), 1);
}

TEST_F(UnitPage, ChoicesAreSavedPerGroup) {
    writeTable(1, sampleTable());
    {
        auto page = open();
        ExtHostServices services;
        // The popup lists units 1 to 4 of temperature, so entry 2 stands for unit 3. Returning 4
        // picks Réaumur for row 4.
        services.trackPopup = [](const std::vector<ExtPopupEntry>& entries, QPoint) {
            EXPECT_EQ(entries.size(), 4u);    // every unit after the base
            EXPECT_TRUE(entries[2].checked);  // row 4 shows unit 3
            EXPECT_EQ(entries[0].text, QStringLiteral("Celsius\t°C"));
            return 4;
        };
        HostBlock block;
        block.pServices = &services;
        // The page reaches host services through m_block. It is cleared before the local block
        // goes out of scope.
        page->m_block = &block;
        page->ShowPopupList(row(*page, 4));
        EXPECT_EQ(row(*page, 4)->label, QStringLiteral("Réaumur"));
        EXPECT_EQ(row(*page, 4)->fontSize, 13.0f);
        page->SelectGroup(1);
        page->m_block = nullptr;
    }
    // The page was destroyed at the end of the block above, which stored group 1 as current and
    // unit 4 for row 4 of group 0. A fresh page reads both back.
    EXPECT_EQ(dword(kMuc, QStringLiteral("CurrentGroupI"), -1), 1);
    EXPECT_EQ(dword(kMuc + QStringLiteral("\\G0"), QStringLiteral("I2"), -1), 4);
    auto again = open();
    EXPECT_EQ(again->currentGroupIndex(), 1);
    again->SelectGroup(0);
    EXPECT_EQ(again->chosenUnit(2), 4);
}

TEST_F(UnitPage, GroupSelectorListsTheGroups) {
    writeTable(1, sampleTable());
    auto page = open();
    ExtHostServices services;
    std::vector<ExtPopupEntry> shown;
    services.trackPopup = [&](const std::vector<ExtPopupEntry>& entries, QPoint) {
        shown = entries;
        // Returned ids are 1-based group indices: id 2 selects group 1.
        return 2;
    };
    HostBlock block;
    block.pServices = &services;
    page->m_block = &block;
    page->OnControlClick(page->controls()[0]);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_TRUE(shown[0].checked);
    EXPECT_EQ(shown[1].id, 2);
    EXPECT_EQ(page->currentGroupIndex(), 1);
    page->m_block = nullptr;
}

TEST_F(UnitPage, StoredGroupBeyondTheTableSelectsTheLast) {
    writeTable(1, sampleTable());
    setDword(kMuc, QStringLiteral("CurrentGroupI"), 99);
    auto page = open();
    // A stored group of 99 is cut to the last index, 2. Destroying the page stores 2, which is
    // then overwritten with -4; a negative value is raised to 0.
    EXPECT_EQ(page->currentGroupIndex(), 2);
    page.reset();  // saves 2
    setDword(kMuc, QStringLiteral("CurrentGroupI"), -4);
    EXPECT_EQ(open()->currentGroupIndex(), 0);
}

TEST_F(UnitPage, LanguageFileFallsBackToTheFirst) {
    UnitTable english = sampleTable(), chinese = sampleTable();
    chinese.title = QStringLiteral("单位");
    writeTable(1, english);
    writeTable(2, chinese);
    QString title;
    open(2)->GetTitle(title);
    EXPECT_EQ(title, QStringLiteral("单位"));
    // With no file for language 5, the first language's file is read instead.
    open(5)->GetTitle(title);  // no KwUCData5.dat
    EXPECT_EQ(title, QStringLiteral("Units"));
}

TEST_F(UnitPage, NoTableGivesAnEmptyPage) {
    RecordingMessageSink sink;
    ScopedMessageSink scope(&sink);
    auto page = open();
    QString title = QStringLiteral("x");
    page->GetTitle(title);
    EXPECT_TRUE(title.isEmpty());
    EXPECT_EQ(page->currentGroup(), nullptr);
    type(*page, 2, QStringLiteral("3"));
    // A missing table leaves an empty title and no current group. Typing does nothing, and no
    // message is shown, unlike a damaged file.
    EXPECT_TRUE(sink.shown.empty());
}

TEST_F(UnitPage, TruncatedTableKeepsItsCompleteGroups) {
    RecordingMessageSink sink;
    ScopedMessageSink scope(&sink);
    const QByteArray whole = WriteUnitTable(sampleTable());
    UnitTable firstOnly = sampleTable();
    firstOnly.groups.resize(1);
    // firstEnd is the byte length of a table holding only the first group. Keeping 20 bytes more
    // cuts the file inside the second group.
    const int firstEnd = int(WriteUnitTable(firstOnly).size());
    // Cut inside the second group's units; a complete first language file
    // is not tried instead.
    writeFile(dataFolder() + QStringLiteral("ExtDat/KwUCData2.dat"), whole.left(firstEnd + 20));
    writeTable(1, sampleTable());
    auto page = open(2);
    // The complete first group is kept, and one message names the damaged file.
    ASSERT_EQ(page->table().groups.size(), 1u);
    EXPECT_EQ(page->table().groups[0].units.size(), 5u);
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_TRUE(sink.shown[0].text.startsWith(QStringLiteral("failed to open file : ")));
    EXPECT_TRUE(sink.shown[0].text.endsWith(QStringLiteral("KwUCData2.dat")));
}

TEST_F(UnitPage, ContextMenuOnAValueRowSetsItsColour) {
    writeTable(1, sampleTable());
    auto page = open();
    ScriptedDialogService dialogs;
    dialogs.answers.push_back(ScriptedDialogService::Answer::withColour(QColor(0x11, 0x22, 0x33)));
    ExtHostServices services;
    services.dialogs = &dialogs;
    HostBlock block;
    block.pServices = &services;
    page->m_block = &block;
    std::vector<ExtMenuItem*> list;
    CKwMMCtrl* third = row(*page, 3);
    int32_t x = third->visX + 10, y = third->visY + 10;
    page->BuildContextMenu(&x, &y, &list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->id, 0);
    EXPECT_EQ(list[1]->id, EXTMENU_SET_COLOR);
    EXPECT_EQ(list[1]->text, QStringLiteral("Set Colour..."));
    for (ExtMenuItem* item : list) delete item;
    block.nCommandId = EXTMENU_SET_COLOR;
    page->OnMenuCommand(&block);
    ASSERT_EQ(dialogs.colourRequests.size(), 1u);
    // QColor(0x11, 0x22, 0x33) is stored as 0x332211, red in the low byte. Only value rows 2 to 5
    // take it, while base row 1 keeps its own colour.
    for (int k = 2; k <= 5; ++k) EXPECT_EQ(row(*page, k)->fillColour, 0x332211u);
    EXPECT_EQ(row(*page, 1)->fillColour, 0xB4C8FFu);
    EXPECT_EQ(uint32_t(dword(kMuc, QStringLiteral("AppColor"), 0)), 0x332211u);
    // Off the rows nothing is offered.
    list.clear();
    // The page starts at (6, 78), so (2, 2) lies outside every row and yields an empty menu.
    x = 2;
    y = 2;
    page->BuildContextMenu(&x, &y, &list);
    EXPECT_TRUE(list.empty());
    page->m_block = nullptr;
}

TEST(UnitTableFile, DamagedBytesNeverReadPastTheData) {
    const QByteArray whole = WriteUnitTable(sampleTable());
    // Every proper prefix, from zero bytes up, must read as Truncated and must never yield more
    // groups than were written.
    for (int cut = 0; cut < whole.size(); ++cut) {
        UnitTable t;
        EXPECT_EQ(ReadUnitTable(whole.left(cut), t), UnitTableRead::Truncated) << cut;
        EXPECT_LE(t.groups.size(), 3u);
    }
    UnitTable t;
    EXPECT_EQ(ReadUnitTable(whole, t), UnitTableRead::Complete);
    // A huge unit count is refused before anything is allocated.
    QByteArray bad = WriteUnitTable(UnitTable{QStringLiteral("x"), {UnitGroup{QStringLiteral("g"), {}}}});
    // The last four bytes are replaced with a huge count. The reader reports Truncated and keeps
    // no group at all.
    bad.chop(4);
    bad.append("\xff\xff\xff\x7f", 4);
    EXPECT_EQ(ReadUnitTable(bad, t), UnitTableRead::Truncated);
    EXPECT_TRUE(t.groups.empty());
}

}  // namespace
