/*
 * Checks the table-driven loader and saver for settings. A constant array of RegSetting rows maps
 * value names to fields of one or two records. Each row can carry a default, a range, a mask, a
 * fallback, a use restriction, or a getter/setter pair. The tests write raw values through the
 * RegistryStore singleton under a key opened in SetUp. They then call LoadRegSettings,
 * SaveRegSettings, ClampRegSettings or SaveRegFields and compare record fields or stored bytes.
 * Rows load in table order, so a fallback can rely on a field filled by an earlier row.
 */
#include "platform/RegSettings.h"

#include "tests/common/ScratchRegistryHome.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>

namespace toliva {
namespace {

const QString kKey = QStringLiteral("Software\\Toliva\\RegSettingsTest");

// A missing row without .def takes the field's in-class initialiser, not the value the record held
// before the load. A count set to 99 loads back as 7.
struct Record {
    int count = 7;
    uint32_t colour = 0x123456;
    float ratio = 0.5f;
    bool on = true;
    QString text = QStringLiteral("start");
    int saved = 3;
    int readOnly = 1;
    int bits = 0;  // kept as the word's low byte
};

// A second record the rows reach into together with the first.
struct Other {
    int level = 2;
};

// The pair below stores bits with bit 8 set and keeps only the low byte on load. Bits of 0x55 are
// saved as 0x155, and a stored 0x1AB loads as 0xAB.
int wordOf(const Record& r, const Other&) { return r.bits | 0x100; }
void setWord(int word, Record& r, Other&) { r.bits = word & 0xFF; }
// Reads o.level, so its result depends on the Level row having loaded first: the Level default of
// 5 gives "fallback 5".
void textFallback(Record& r, Other& o) { r.text = QStringLiteral("fallback %1").arg(o.level); }

using Row = RegSetting<Record, Other>;
// Level comes first so that textFallback sees the loaded level. Rows without .def fall back to the
// Record initialisers.
const Row kRows[] = {
    {.name = "Level", .field = &Other::level, .def = 5},
    {.name = "Count", .field = &Record::count, .range = {0, 10}},
    {.name = "Colour", .field = &Record::colour, .mask = 0xFFFFFF},
    {.name = "Ratio", .field = &Record::ratio, .def = 0.25f, .range = {0.1f, 0.8f}},
    {.name = "On", .field = &Record::on},
    {.name = "Text", .field = &Record::text, .fallback = textFallback},
    {.name = "Saved", .field = &Record::saved, .use = RegUse::SaveOnly},
    {.name = "ReadOnly", .field = &Record::readOnly, .use = RegUse::LoadOnly},
    {.name = "Word", .field = Row::Number{wordOf, setWord}},
};

class RegSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(OpenRegKey(kKey, key)); }
    // Writes a raw DWORD under the test key, bypassing the rows, so a test can plant out-of-range
    // or masked values.
    void dword(const char* name, uint32_t v) {
        ASSERT_TRUE(
            RegistryStore::instance().set(kKey, QLatin1String(name), REG_DWORD, RegistryStore::encodeDword(v)));
    }
    std::optional<RegValue> stored(const char* name) {
        return RegistryStore::instance().query(kKey, QLatin1String(name));
    }

    test::ScratchFolder home;
    test::ScratchRegistryHome registry{home.path()};
    RegKey key;
};

TEST_F(RegSettingsTest, MissingValuesTakeTheRowsDefaultOrTheRecordsOwn) {
    Record r;
    r.count = 99;
    r.text = QStringLiteral("changed");
    Other o;
    o.level = 9;
    LoadRegSettings(key, kRows, r, o);
    EXPECT_EQ(r.count, 7);
    EXPECT_EQ(r.colour, 0x123456u);
    EXPECT_EQ(r.ratio, 0.25f);
    EXPECT_TRUE(r.on);
    EXPECT_EQ(r.text, QStringLiteral("fallback 5"));  // rows load in order: the level is read first
    EXPECT_EQ(r.bits, 0);
    // The Level row's .def of 5 replaces the 9 the caller set.
    EXPECT_EQ(o.level, 5);
}

// Each case stores one value and checks every field. Out-of-range integers clamp (-5 to 0, 11 to
// 10), and finite floats clamp (5.0 to 0.8). The colour is masked (0xFFABCDEF to 0xABCDEF). NaN
// and -infinity take the default 0.25 instead of a bound. Any nonzero DWORD reads as true.
TEST_F(RegSettingsTest, StoredValuesAreReadWithinTheirRangesAndMasks) {
    struct Case {
        const char* name;
        uint32_t stored;
        int count;
        uint32_t colour;
        float ratio;
        bool on;
        int bits;
    } cases[] = {
        {"Count", 4, 4, 0x123456, 0.25f, true, 0},
        {"Count", uint32_t(-5), 0, 0x123456, 0.25f, true, 0},
        {"Count", 11, 10, 0x123456, 0.25f, true, 0},
        {"Colour", 0xFFABCDEF, 7, 0xABCDEF, 0.25f, true, 0},
        {"Ratio", std::bit_cast<uint32_t>(0.6f), 7, 0x123456, 0.6f, true, 0},
        {"Ratio", std::bit_cast<uint32_t>(5.0f), 7, 0x123456, 0.8f, true, 0},
        {"Ratio", std::bit_cast<uint32_t>(std::numeric_limits<float>::quiet_NaN()), 7, 0x123456, 0.25f, true, 0},
        {"Ratio", std::bit_cast<uint32_t>(-std::numeric_limits<float>::infinity()), 7, 0x123456, 0.25f, true, 0},
        {"On", 0, 7, 0x123456, 0.25f, false, 0},
        {"On", 2, 7, 0x123456, 0.25f, true, 0},
        {"Word", 0x1AB, 7, 0x123456, 0.25f, true, 0xAB},
    };
    for (const Case& c : cases) {
        // The key is deleted and reopened per case so that a value stored by an earlier case
        // cannot leak into this one.
        RegistryStore::instance().deleteKey(kKey);
        ASSERT_TRUE(OpenRegKey(kKey, key));
        dword(c.name, c.stored);
        Record r;
        Other o;
        LoadRegSettings(key, kRows, r, o);
        EXPECT_EQ(r.count, c.count) << c.name << ' ' << c.stored;
        EXPECT_EQ(r.colour, c.colour) << c.name << ' ' << c.stored;
        EXPECT_EQ(r.ratio, c.ratio) << c.name << ' ' << c.stored;
        EXPECT_EQ(r.on, c.on) << c.name << ' ' << c.stored;
        EXPECT_EQ(r.bits, c.bits) << c.name << ' ' << c.stored;
    }
}

// A REG_SZ under Count and a DWORD under Text are both treated as absent. Count gets its record
// default, and Text goes through its fallback.
TEST_F(RegSettingsTest, AValueOfAnotherTypeCountsAsMissing) {
    ASSERT_TRUE(RegistryStore::instance().set(kKey, QStringLiteral("Count"), REG_SZ,
                                              RegistryStore::encodeString(QStringLiteral("4"))));
    dword("Text", 1);
    Record r;
    Other o;
    LoadRegSettings(key, kRows, r, o);
    EXPECT_EQ(r.count, 7);
    EXPECT_EQ(r.text, QStringLiteral("fallback 5"));
}

TEST_F(RegSettingsTest, SavedRowsLoadBackAndLoadOnlyRowsAreNeverWritten) {
    Record r;
    r.count = 8;
    r.colour = 0x0A0B0C;
    r.ratio = 0.7f;
    r.on = false;
    // A 300-character text comes back cut to kRegStringMaxChars characters.
    r.text = QString(300, QLatin1Char('x'));
    r.saved = 42;
    r.readOnly = 13;
    r.bits = 0x55;
    Other o;
    o.level = 6;
    ASSERT_TRUE(SaveRegSettings(key, kRows, r, o));
    EXPECT_FALSE(stored("ReadOnly"));
    ASSERT_TRUE(stored("Saved"));
    EXPECT_EQ(stored("Saved")->data, RegistryStore::encodeDword(42));
    // 0x55 | 0x100 from wordOf.
    EXPECT_EQ(stored("Word")->data, RegistryStore::encodeDword(0x155));
    EXPECT_EQ(stored("Ratio")->data, RegistryStore::encodeDword(std::bit_cast<uint32_t>(0.7f)));

    Record back;
    // The 99 is there to show that a SaveOnly row is not read: the load resets it to the
    // initialiser 3.
    back.saved = 99;
    Other otherBack;
    LoadRegSettings(key, kRows, back, otherBack);
    EXPECT_EQ(back.count, 8);
    EXPECT_EQ(back.colour, 0x0A0B0Cu);
    EXPECT_EQ(back.ratio, 0.7f);
    EXPECT_FALSE(back.on);
    EXPECT_EQ(back.text, QString(kRegStringMaxChars, QLatin1Char('x')));
    EXPECT_EQ(back.saved, 3);     // written, but the load gives it its default
    EXPECT_EQ(back.readOnly, 1);  // read, but never written
    EXPECT_EQ(back.bits, 0x55);
    EXPECT_EQ(otherBack.level, 6);
}

TEST_F(RegSettingsTest, AClosedKeyWritesNothingAndReportsIt) {
    RegKey closed;
    // A default-constructed RegKey makes the save return false and leaves the key's value list
    // empty.
    EXPECT_FALSE(SaveRegSettings(closed, kRows, Record{}, Other{}));
    EXPECT_TRUE(RegistryStore::instance().valueNames(kKey).isEmpty());
}

struct Single {
    int a = 1;
    bool b = false;
    int c = 3;
};
using SingleRow = RegSetting<Single>;
const SingleRow kSingleRows[] = {
    {.name = "A", .field = &Single::a, .range = {0, 2}},
    {.name = "B", .field = &Single::b},
    {.name = "C", .field = &Single::c},
};

TEST_F(RegSettingsTest, OnlyTheGivenFieldsAreWrittenAndRangesClampOnRequest) {
    Single s{5, true, 4};
    // Only fields with a range are clamped: a goes from 5 to 2, while c has no range and keeps 4.
    ClampRegSettings(kSingleRows, s);
    EXPECT_EQ(s.a, 2);
    EXPECT_EQ(s.c, 4);
    // Only the named fields are written, so exactly two values exist. The bool is stored as DWORD
    // 1.
    ASSERT_TRUE(SaveRegFields(key, kSingleRows, s, &Single::a, &Single::b));
    EXPECT_EQ(RegistryStore::instance().valueNames(kKey).size(), 2);
    EXPECT_EQ(stored("A")->data, RegistryStore::encodeDword(2));
    EXPECT_EQ(stored("B")->data, RegistryStore::encodeDword(1));
    EXPECT_FALSE(stored("C"));
}

}  // namespace
}  // namespace toliva
