// The office command dialog's window-free half: the command table, the
// number formats, the names that become folders and the slot in the store.
#include "officedialog/OfficeCommands.h"

#include "ScratchRegistryHome.h"
#include "TestSupport.h"
#include "platform/RegKey.h"

#include <gtest/gtest.h>

namespace toliva {
namespace {

// Each command's type is its 1-based position in kOfficeCommands; lookups are exact and
// case-sensitive, with no trimming and no prefix match.
TEST(OfficeCommandTable, FindsEachCodeExactlyAndNothingElse) {
    int type = 0;
    for (const OfficeCommandInfo& info : kOfficeCommands) {
        ++type;
        const OfficeCommandInfo* found = FindOfficeCommand(QLatin1String(info.code));
        ASSERT_NE(found, nullptr) << info.code;
        EXPECT_EQ(found->type, type) << info.code;
        EXPECT_GT(found->button, 0);
    }
    for (const char* other : {"", "fen", "FEN ", " FEN", "FENX", "MSG_2", "MSO"})
        EXPECT_EQ(FindOfficeCommand(QString::fromLatin1(other)), nullptr) << other;
}

TEST(OfficeCommandTable, SizesAndButtonsOfTheCommands) {
    struct Row {
        const char* code;
        double height, width;
        int button;
    };
    const Row rows[] = {{"FEN", 1, 1, 14},    {"FEQ", 0.4, 0.8, 2}, {"MSB", 0.8, 0.8, 6},
                        {"MSG", 0.4, 0.8, 3}, {"NAR", 0.5, 0.8, 2}, {"NNE", 0.7, 0.8, 4},
                        {"NSB", 0.8, 0.8, 6}, {"OCC", 0.4, 0.8, 2}, {"SEQ", 0.55, 0.8, 3}};
    for (const Row& r : rows) {
        const OfficeCommandInfo* info = FindOfficeCommand(QLatin1String(r.code));
        ASSERT_NE(info, nullptr);
        EXPECT_DOUBLE_EQ(info->heightFactor, r.height) << r.code;
        EXPECT_DOUBLE_EQ(info->widthFactor, r.width) << r.code;
        EXPECT_EQ(info->button, r.button) << r.code;
    }
}

// The five choices are the #C, #S and #E styles, the bracket and the separator, in that order,
// each 0 when absent.
TEST(NumberFormat, ParseTakesTheFirstEntryOfEachGroupInEntryOrder) {
    struct Row {
        const char16_t* text;
        std::array<int, 5> choices;
    };
    const Row rows[] = {
        {u"(#C1.#E1)", {1, 0, 1, 1, 1}},
        {u"", {0, 0, 0, 0, 0}},
        {u"#E1", {0, 0, 1, 0, 0}},
        // Case matters: "#Ci" is lower roman, not "#CI".
        {u"#Ci-#Sa", {3, 5, 0, 0, 2}},
        // Several of a group: the first in entry order wins, not the first in the text.
        {u"[#CA/#SI.#Ea](", {4, 2, 5, 1, 1}},
        {u"\u3010#C1\u2014#E1\u3011", {1, 0, 1, 5, 4}},
        {u"\uFF08#EI\uFF09", {0, 0, 2, 4, 0}},
        // Closing brackets alone are not searched.
        {u"#E1)", {0, 0, 1, 0, 0}},
        {u"#C #S #E 1", {0, 0, 0, 0, 0}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ParseNumberFormat(QString::fromUtf16(r.text)), r.choices)
            << QString::fromUtf16(r.text).toStdString();
}

TEST(NumberFormat, ComposeFromChoices) {
    struct Row {
        NumberFormatChoices choices;
        const char16_t* format;
    };
    // The first field of NumberFormatChoices other than 0 takes the own text as it stands, even
    // when it is empty.
    const Row rows[] = {
        {{0, 1, 2, 1, 0, 4, {}}, u"#C1\u2014#SI\u2014#E1"},
        {{0, 1, 0, 1, 1, 1, {}}, u"(#C1.#E1)"},
        {{0, 0, 0, 0, 0, 0, {}}, u""},
        {{0, 0, 0, 0, 2, 3, {}}, u"[]"},
        // Without a chosen separator the styles are parted by a blank.
        {{0, 5, 0, 3, 0, 0, {}}, u"#Ca #Ei"},
        {{0, 0, 0, 2, 5, 5, {}}, u"\u3010#EI\u3011"},
        // Choices outside 1 to 5 choose nothing.
        {{0, 6, -1, 1, 9, 7, {}}, u"#E1"},
        // The own format is taken as it is.
        {{1, 1, 1, 1, 1, 1, QStringLiteral("Eq. #E1")}, u"Eq. #E1"},
        {{3, 1, 0, 0, 0, 0, QString()}, u""},
    };
    for (const Row& r : rows) EXPECT_EQ(ComposeNumberFormat(r.choices), QString::fromUtf16(r.format));
}

// Every composition with at least two styles parses back to its choices: the
// marker table and both directions agree.
TEST(NumberFormat, ComposedFormatsParseBackToTheirChoices) {
    int checked = 0;
    for (int ch = 0; ch <= 5; ++ch)
        for (int se = 0; se <= 5; ++se)
            for (int eq = 0; eq <= 5; ++eq)
                for (int br = 0; br <= 5; ++br)
                    for (int sp = 1; sp <= 5; ++sp) {
                        // With fewer than two styles no separator is written, so the separator
                        // could not parse back; those combinations are skipped.
                        if ((ch > 0) + (se > 0) + (eq > 0) < 2) continue;
                        const NumberFormatChoices c{0, ch, se, eq, br, sp, {}};
                        const std::array<int, 5> expected{ch, se, eq, br, sp};
                        ASSERT_EQ(ParseNumberFormat(ComposeNumberFormat(c)), expected) << ch << se << eq << br << sp;
                        ++checked;
                    }
    // Of the 216 style triples 16 have fewer than two styles, so 200 × 6 × 5 = 6000 combinations
    // are checked.
    EXPECT_GT(checked, 3000);
}

TEST(NumberFormat, PreviewDropsTheStyleMarks) {
    // Each mark is replaced by the character after it, as "#C1" by "1"; an unknown mark such as
    // "#X" stays.
    EXPECT_EQ(NumberFormatPreview(QStringLiteral("(#C1.#E1)")), QStringLiteral("(1.1)"));
    EXPECT_EQ(NumberFormatPreview(QString::fromUtf16(u"#CA\u2014#Si-#Ea")), QString::fromUtf16(u"A\u2014i-a"));
    EXPECT_EQ(NumberFormatPreview(QStringLiteral("Eq. #E1 #X")), QStringLiteral("Eq. 1 #X"));
    EXPECT_EQ(NumberFormatPreview(QString()), QString());
}

TEST(NumberFormat, MarkersOutsideTheTableAreEmpty) {
    // Groups run from 1 to 6 and entries from 1 to 5; anything outside gives an empty string.
    EXPECT_EQ(NumberFormatMarker(1, 1), QStringLiteral("#C1"));
    EXPECT_EQ(NumberFormatMarker(6, 5), QString::fromUtf16(u"\u3011"));
    for (auto [g, e] : {std::pair{0, 1}, {7, 1}, {1, 0}, {1, 6}, {-1, -1}})
        EXPECT_TRUE(NumberFormatMarker(g, e).isEmpty());
}

// Only non-empty names of ASCII letters, digits and underscores pass, which keeps dots, slashes,
// blanks and drive letters out of folder names.
TEST(CommandNames, OnlyPlainNamesMayNameAFolder) {
    for (const char* ok : {"FEN", "MSG_2", "a", "Z9_", "_"})
        EXPECT_TRUE(IsSafeCommandName(QString::fromLatin1(ok))) << ok;
    for (const char16_t* bad :
         {u"", u"..", u"../FEN", u"FEN/..", u"a\\b", u"F N", u"FEN\n", u"C:", u"\u00C9T", u"a.b", u"/tmp"})
        EXPECT_FALSE(IsSafeCommandName(QString::fromUtf16(bad))) << QString::fromUtf16(bad).toStdString();
}

TEST(CommandNames, MessageSubformFromTheValue) {
    struct Row {
        const char* value;
        const char* name;
    };
    // The digits before the first bar are appended after an underscore; a part that is empty or
    // not all digits leaves the plain name.
    const Row rows[] = {{"2|x", "MSG_2"},   {"|x", "MSG"},     {"x", "MSG"},     {"", "MSG"},  {"12|", "MSG_12"},
                        {"3|4|5", "MSG_3"}, {"../x|y", "MSG"}, {"a b|c", "MSG"}, {"||", "MSG"}};
    for (const Row& r : rows)
        EXPECT_EQ(MsgSubformName(QStringLiteral("MSG"), QString::fromLatin1(r.value)), QLatin1String(r.name))
            << r.value;
}

TEST(CommandNames, BarsLeaveUserTexts) {
    // Every bar is removed, including doubled ones.
    EXPECT_EQ(StripFieldSeparators(QStringLiteral("a|b||c")), QStringLiteral("abc"));
    EXPECT_EQ(StripFieldSeparators(QStringLiteral("|")), QString());
    EXPECT_EQ(StripFieldSeparators(QStringLiteral("plain")), QStringLiteral("plain"));
}

TEST(CommandSlot, PrefixHasTwoDigitsAtLeast) {
    // Numbers are padded to two digits; wider numbers and negatives are written as they are.
    EXPECT_EQ(SlotPrefix(0), QStringLiteral("MSO_00_"));
    EXPECT_EQ(SlotPrefix(3), QStringLiteral("MSO_03_"));
    EXPECT_EQ(SlotPrefix(42), QStringLiteral("MSO_42_"));
    EXPECT_EQ(SlotPrefix(123), QStringLiteral("MSO_123_"));
    EXPECT_EQ(SlotPrefix(-1), QStringLiteral("MSO_-1_"));
}

// Each test gets a scratch folder and a registry home inside it, so store values never carry over
// between tests.
class CommandSlotStore : public ::testing::Test {
protected:
    test::ScratchFolder home;
    test::ScratchRegistryHome registry{home.path()};

    static void put(const QString& name, const QString& value) {
        RegKey key;
        ASSERT_TRUE(OpenRegKey(kWordCmdsKey, key));
        ASSERT_TRUE(WriteRegString(key, name, value));
    }
    static QString get(const QString& name) {
        RegKey key;
        OpenRegKey(kWordCmdsKey, key);
        QString value;
        // A value that cannot be read comes back as "<missing>", which lets tests tell an absent
        // value from an empty one.
        return ReadRegString(key, name, value, QStringLiteral("<missing>")) ? value : QStringLiteral("<missing>");
    }
};

TEST_F(CommandSlotStore, MissingValuesTakeTheirDefaults) {
    const OfficeCommandSlot slot = ReadOfficeCommandSlot();
    EXPECT_EQ(slot.number, 0);
    EXPECT_EQ(slot.prefix, QStringLiteral("MSO_00_"));
    EXPECT_TRUE(slot.name.isEmpty());
    EXPECT_TRUE(slot.value.isEmpty());
}

TEST_F(CommandSlotStore, ServesTheSlotItNames) {
    // MSO_ii names the slot to serve, so the values under slot 0 are ignored.
    put(QStringLiteral("MSO_ii"), QStringLiteral("3"));
    put(QStringLiteral("MSO_03_Name"), QStringLiteral("SEQ"));
    put(QStringLiteral("MSO_03_Value"), QStringLiteral("x"));
    put(QStringLiteral("MSO_00_Name"), QStringLiteral("FEN"));
    const OfficeCommandSlot slot = ReadOfficeCommandSlot();
    EXPECT_EQ(slot.number, 3);
    EXPECT_EQ(slot.name, QStringLiteral("SEQ"));
    EXPECT_EQ(slot.value, QStringLiteral("x"));

    // The result goes into the served slot's Value and sets its Waiting to "0"; slot 0 gets no
    // Waiting value.
    EXPECT_TRUE(WriteOfficeCommandResult(slot.prefix, QStringLiteral("OK|1|100")));
    EXPECT_EQ(get(QStringLiteral("MSO_03_Value")), QStringLiteral("OK|1|100"));
    EXPECT_EQ(get(QStringLiteral("MSO_03_Waiting")), QStringLiteral("0"));
    EXPECT_EQ(get(QStringLiteral("MSO_00_Waiting")), QStringLiteral("<missing>"));
}

TEST_F(CommandSlotStore, ASlotNumberThatIsNoNumberServesSlotZero) {
    // A slot number not starting with digits serves slot 0; a leading blank is skipped and
    // trailing text after the digits is ignored.
    put(QStringLiteral("MSO_ii"), QStringLiteral("x7"));
    EXPECT_EQ(ReadOfficeCommandSlot().prefix, QStringLiteral("MSO_00_"));
    put(QStringLiteral("MSO_ii"), QStringLiteral(" 7abc"));
    EXPECT_EQ(ReadOfficeCommandSlot().prefix, QStringLiteral("MSO_07_"));
}

}  // namespace
}  // namespace toliva
