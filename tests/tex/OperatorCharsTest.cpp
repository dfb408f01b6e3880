// The operator rows shared by the MathML writer, both readers and the
// plain-text paste: every written character reads back as its own type or
// as the one type that owns it, the characters only one side knows, and the
// relation column.
#include "MathCharacterTables.h"
#include "MathMLTables.h"

#include "model/tree/EqTypes.h"
#include "model/tree/OperatorChars.h"

#include <gtest/gtest.h>

#include <map>

namespace toliva::test {
namespace {

// Types written with a character that reads as another type, and that type.
// The MathML writer marks these operators with their type.
const std::map<int, int> kWrittenAsAnother = {
    {1104, 1156}, {1159, 1053}, {1196, 1194}, {1197, 1195}, {1198, 1186}, {1199, 1187}, {1207, 1186},
    {1208, 1187}, {1211, 1209}, {1212, 1210}, {1215, 1193}, {1216, 1194}, {1226, 1192}, {1227, 1193},
    {1230, 1228}, {1231, 1229}, {1237, 1204}, {1238, 1205}, {1266, 1263}, {1279, 1280}, {1283, 1263},
};

TEST(OperatorCharsTest, EveryWrittenCharacterReadsBack) {
    for (int type = EqTypeOperatorFirst; type <= EqTypeOperatorLast; ++type) {
        SCOPED_TRACE(type);
        const char16_t ch = mathml::OperatorChar(type);
        if (type == EqTypeOperatorLast) {
            EXPECT_EQ(ch, 0);  // the one operator without a character
            continue;
        }
        ASSERT_NE(ch, 0);
        const auto other = kWrittenAsAnother.find(type);
        const int readAs = other == kWrittenAsAnother.end() ? type : other->second;
        EXPECT_EQ(mathmlread::OperatorTypeOf(ch), readAs);
        EXPECT_EQ(mathml::OperatorChar(readAs), ch);
    }
    EXPECT_EQ(mathml::OperatorChar(EqTypeOperatorFirst - 1), 0);
    EXPECT_EQ(mathml::OperatorChar(EqTypeOperatorLast + 1), 0);
}

TEST(OperatorCharsTest, CharactersOnlyTheReadersKnow) {
    struct Case {
        char16_t ch;
        int type;
    };
    const Case cases[] = {
        {0x2212, EqTypeOperatorMinus},  // the minus sign, written as a hyphen-minus
        {u'-', EqTypeOperatorMinus},
        {0x2061, EqTypeSpaceHair},  // invisible function application
        {0x2062, EqTypeSpaceHair},  // invisible times
        {u'a', 0},
        {0, 0},
        {0x2192, 0},  // an arrow symbol, not an operator
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.ch));
        EXPECT_EQ(mathmlread::OperatorTypeOf(c.ch), c.type);
    }
    EXPECT_EQ(mathml::OperatorChar(EqTypeOperatorMinus), u'-');
    EXPECT_EQ(OperatorTypeOfChar(0x2061), 0);  // the hair space is the MathML reader's own
}

// Pasted plain text keeps the older characters of the first 72 operators.
TEST(OperatorCharsTest, PlainTextCharactersDifferFromTheWrittenOnes) {
    struct Case {
        char16_t ch;
        int type;
        char16_t written;
    };
    const Case cases[] = {
        {u'+', 1042, u'+'},     {0x2022, 1044, 0x22C5}, {0x00AB, 1064, 0x226A}, {0x00BB, 1065, 0x226B},
        {0x00F8, 1073, 0x2300}, {0x222A, 1075, 0x2229}, {0x2229, 1077, 0x222A}, {0x02C4, 1092, 0x2227},
        {0x2225, 1095, 0x20EB}, {0x25CE, 1112, 0x229A}, {0x2264, 1062, 0x2A7D}, {0x223D, 1104, 0x223D},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(PlainTextOperatorType(c.ch), c.type);
        EXPECT_EQ(OperatorCharOf(c.type), c.written);
    }
    for (int type = 1114; type <= EqTypeOperatorLast; ++type) EXPECT_EQ(OperatorCharRowOf(type)->plainText, 0) << type;
    EXPECT_EQ(PlainTextOperatorType(0), 0);
    EXPECT_EQ(PlainTextOperatorType(0x22C5), 0);  // the written dot is no pasted operator
}

TEST(OperatorCharsTest, RelationColumnAtItsEdges) {
    struct Case {
        int type;
        bool relation;
    };
    const Case cases[] = {
        {1048, false}, {1049, true},  {1069, true},  {1070, false}, {1078, false}, {1079, true},
        {1080, true},  {1081, false}, {1113, false}, {1114, true},  {1117, true},  {1118, false},
        {1131, false}, {1132, true},  {1142, true},  {1143, false}, {1144, false}, {1145, true},
        {1167, true},  {1168, false}, {1289, false}, {1041, false}, {1290, false}, {2, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsRelationOperatorType(c.type), c.relation) << c.type;
}

}  // namespace
}  // namespace toliva::test
