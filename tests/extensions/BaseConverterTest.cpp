// The number-base converter: the rows' parsing and formatting, and the page
// rewriting every row from the one typed into.
#include "extensions/ExtTestSupport.h"
#include "extensions/framework/BaseConvert.h"
#include "extensions/framework/CKwMMCtrl.h"
#include "extensions/framework/CKwUDPageBDH.h"
#include "platform/DialogService.h"

#include <gtest/gtest.h>

#include <climits>

using namespace toliva;
using namespace toliva::test;

namespace {

// Page tests take host from ExtFixtureBase.
class BaseConverterPage : public ::testing::Test, public ExtFixtureBase {};

// All cases run on one page in turn, each rewriting all four rows, so each expectation depends
// only on its own text. The cases show that values are 32-bit: hex FFFFFFFF reads as -1 and
// 100000000 as 0, decimal text beyond the range is clamped, a negative value shows a minus sign in
// every base, and a binary "102" gives 0 while the space in "1 0" is passed over.
TEST_F(BaseConverterPage, TypingIntoOneRowRewritesAll) {
    CKwUDPageBDH page(&host, 1.0f, 1);
    page.Create();
    struct Case {
        int row;  // sub kind: 1 dec, 2 hex, 3 oct, 4 bin
        const char* text;
        const char* dec;
        const char* hex;
        const char* oct;
        const char* bin;
    };
    const Case cases[] = {
        {1, "-1", "-1", "-1", "-1", "-1"},
        {2, "ff", "255", "FF", "377", "11111111"},
        {4, "1 0", "2", "2", "2", "10"},
        {4, "102", "0", "0", "0", "0"},
        {2, "FFFFFFFF", "-1", "-1", "-1", "-1"},
        {1, "-2147483648", "-2147483648", "-80000000", "-20000000000", "-10000000000000000000000000000000"},
        {2, "100000000", "0", "0", "0", "0"},
        // Beyond the seven: the sign rules and out-of-range decimals.
        {2, "-80000000", "-2147483648", "-80000000", "-20000000000", "-10000000000000000000000000000000"},
        {1, "2147483648", "2147483647", "7FFFFFFF", "17777777777", "1111111111111111111111111111111"},
        {1, "-99999999999999999999", "-2147483648", "-80000000", "-20000000000", "-10000000000000000000000000000000"},
        {1, "  +42abc", "42", "2A", "52", "101010"},
        {3, "+17", "15", "F", "17", "1111"},
        {3, "", "0", "0", "0", "0"},
        {2, "-", "0", "0", "0", "0"},
        {2, "1-", "0", "0", "0", "0"},
    };
    for (const Case& c : cases) {
        // Rows are numbered from 1, controls from 0.
        page.OnValueEdited(page.controls()[size_t(c.row - 1)], QString::fromUtf8(c.text));
        const char* want[] = {c.dec, c.hex, c.oct, c.bin};
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(page.controls()[size_t(k)]->GetText(), QString::fromLatin1(want[k]))
                << c.text << " row " << k + 1;
    }
}

// The third constructor argument picks the language, 1 English and 2 Chinese as the titles show; a
// fresh page shows "0" in every row.
TEST_F(BaseConverterPage, RowsAndTitleFromTheLanguageFile) {
    CKwUDPageBDH english(&host, 1.0f, 1);
    english.Create();
    QString title;
    english.GetTitle(title);
    EXPECT_EQ(title, QStringLiteral("Number Base Converter"));
    EXPECT_EQ(english.controls()[1]->label, QStringLiteral("Hexadecimal"));
    EXPECT_EQ(english.controls()[3]->secondLine, QStringLiteral("bin"));
    EXPECT_EQ(english.GetHeight(), 400);
    CKwUDPageBDH chinese(&host, 1.0f, 2);
    chinese.Create();
    chinese.GetTitle(title);
    EXPECT_EQ(title, QStringLiteral("进制转换"));
    for (const CKwMMCtrl* c : chinese.controls()) EXPECT_EQ(c->GetText(), QStringLiteral("0"));
}

// At scale 2 each row is 180 high with a step of 185, so the third row (k = 2) has relTop 370,
// relBottom 550 and is shown at y 78 + 370 = 448 after the page's position is added.
TEST_F(BaseConverterPage, LayoutStacksFourRows) {
    CKwUDPageBDH page(&host, 2.0f, 1);
    page.Create();
    page.SetSize(288, 800);
    page.SetPosition(6, 78);
    page.Layout();
    for (int k = 0; k < 4; ++k) {
        const CKwMMCtrl* c = page.controls()[size_t(k)];
        EXPECT_EQ(c->relTop, k * 185) << k;
        EXPECT_EQ(c->relBottom, k * 185 + 180) << k;
        EXPECT_EQ(c->VisibleRect(), QRect(6, 78 + k * 185, 288, 180)) << k;
    }
}

// The magnitude 2^31 does not fit a positive int32, yet it is shown in full; decimal parsing
// clamps out-of-range text to the nearest limit and gives 0 for text that starts with no digit.
TEST(BaseConvert, MostNegativeValueHasItsFullMagnitude) {
    EXPECT_EQ(FormatInBase(INT32_MIN, 16), QStringLiteral("-80000000"));
    EXPECT_EQ(FormatInBase(INT32_MIN, 10), QStringLiteral("-2147483648"));
    EXPECT_EQ(ParseBaseDigits(QStringLiteral("-80000000"), 16), INT32_MIN);
    EXPECT_EQ(ParseDecimalInt32(QStringLiteral("4294967296")), INT32_MAX);
    EXPECT_EQ(ParseDecimalInt32(QStringLiteral("-2147483649")), INT32_MIN);
    EXPECT_EQ(ParseDecimalInt32(QStringLiteral("x12")), 0);
}

}  // namespace

namespace {

TEST_F(BaseConverterPage, BaseRowColourHasItsOwnCustomColours) {
    CKwUDPageBDH page(&host, 1.0f, 1);
    page.Create();
    page.SetSize(288, 800);
    page.Layout();
    ScriptedDialogService dialogs;
    std::array<QColor, 16> customs;
    customs.fill(QColor(1, 2, 3));
    // Red 0x40, green 0x50, blue 0x60 is stored as 0x605040, red in the low byte; the custom
    // colour (1, 2, 3) likewise becomes 0x030201.
    dialogs.answers.push_back(ScriptedDialogService::Answer::withColour(QColor(0x40, 0x50, 0x60), customs));
    ExtHostServices services;
    services.dialogs = &dialogs;
    HostBlock block;
    block.pServices = &services;
    page.m_block = &block;
    std::vector<ExtMenuItem*> list;
    int32_t x = 20, y = 20;  // the decimal row
    // The point (20, 20) lies on the decimal row; the test owns the returned items and deletes
    // them.
    page.BuildContextMenu(&x, &y, &list);
    ASSERT_EQ(list.size(), 2u);
    for (ExtMenuItem* item : list) delete item;
    block.nCommandId = EXTMENU_SET_COLOR;
    page.OnMenuCommand(&block);
    EXPECT_EQ(page.controls()[0]->fillColour, 0x605040u);
    EXPECT_EQ(page.controls()[1]->fillColour, 0xFFD08Eu);  // the other rows keep theirs
    const QString bdh = QStringLiteral("Software\\Toliva\\Ext\\BDH");
    EXPECT_EQ(uint32_t(ExtFixtureBase::dword(bdh, QStringLiteral("SIColor"), 0)), 0x605040u);
    // The base row's colour group is 21.
    EXPECT_EQ(uint32_t(ExtFixtureBase::dword(QStringLiteral("Software\\Toliva\\CDInit"), QStringLiteral("G21C0"), 0)),
              0x030201u);
    // Cancel changes nothing.
    block.nCommandId = EXTMENU_SET_COLOR;
    // The dialog's one scripted answer was used by the first command.
    page.OnMenuCommand(&block);
    EXPECT_EQ(page.controls()[0]->fillColour, 0x605040u);
    // block lives on this stack frame, so the page must not keep pointing at it.
    page.m_block = nullptr;
}

}  // namespace
