// The converter plug-ins in the locales and at the interface scales users
// run them in: a conversion typed into the edit box is right whatever the
// process's decimal separator, a shown value edited further keeps its value,
// every row lies within the height the page gives its host, and text that is
// no valid value marks its row.
#include "common/ScratchRegistryHome.h"
#include "common/TestSupport.h"
#include "extensions/PluginHost.h"
#include "extensions/framework/CKwMMCtrl.h"
#include "extensions/framework/CKwUDPage.h"
#include "platform/RegKey.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>

using namespace toliva;
using namespace toliva::test;

namespace {

const QString kMuc = QStringLiteral("Software\\Toliva\\Ext\\MUC");

void setDword(const QString& keyPath, const QString& name, int value) {
    RegKey key;
    ASSERT_TRUE(OpenRegKey(keyPath, key));
    ASSERT_TRUE(WriteRegDword(key, name, value));
}

// The process's locale for one test, from the locales the build compiled.
class LocaleScope {
public:
    explicit LocaleScope(const char* name) : m_old(std::setlocale(LC_ALL, nullptr)) {
        setenv("LOCPATH", TOLIVA_TEST_LOCALE_DIR, 1);
        m_ok = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~LocaleScope() {
        std::setlocale(LC_ALL, m_old.c_str());
        unsetenv("LOCPATH");
    }
    bool ok() const { return m_ok; }

private:
    std::string m_old;
    bool m_ok = false;
};

// A page of a plug-in on its host, in a registry of its own.
class ConverterFixture {
public:
    ConverterFixture() : home(scratch.path()) {
        RegKey key;
        OpenRegKey(kLanguageKey, key);
        WriteRegString(key, QStringLiteral("LanSel"), QStringLiteral("1"));
    }
    ~ConverterFixture() {
        if (host.page) host.send(EXTCMD_DESTROY);
        host.block.strTitle = QString();  // may point into the library's constants
        library.close();
    }
    ::testing::AssertionResult open(const char* file, float scale) {
        host.resize(int(300 * scale), 620);
        ::testing::AssertionResult loaded = LoadPlugin(library, host, file);
        if (!loaded) return loaded;
        host.layoutPage(scale);
        host.send(EXTCMD_REDRAW);
        return ::testing::AssertionSuccess();
    }
    CKwUDPage& page() const { return *static_cast<CKwUDPage*>(host.page); }
    CKwMMCtrl* control(size_t i) const { return page().controls()[i]; }
    // A press and release on the control's value, as the host passes them;
    // the edit box then lies over it.
    QLineEdit* editValueOf(CKwMMCtrl* c) {
        const QRect visible = c->VisibleRect();
        host.block.x = visible.center().x();
        host.block.y = visible.top() + int(visible.height() * 0.8);
        EXPECT_EQ(host.send(EXTCMD_BUTTON_DOWN), EXTRES_HIT);
        EXPECT_EQ(host.send(EXTCMD_BUTTON_UP), EXTRES_HIT);
        auto* edit = host.findChild<QLineEdit*>(QStringLiteral("1252"));
        EXPECT_TRUE(edit && edit->isVisibleTo(&host));
        return edit;
    }
    // Every row wholly placed and within the height the host scrolls over.
    void expectEveryRowReachable(size_t firstRow) {
        ASSERT_EQ(host.send(EXTCMD_GET_HEIGHT), EXTRES_DONE);
        const int height = host.block.y;
        for (size_t i = firstRow; i < page().controls().size(); ++i) {
            const CKwMMCtrl* c = control(i);
            EXPECT_EQ(c->visH, c->Height()) << "row " << i;
            EXPECT_LE(c->relBottom, height) << "row " << i;
        }
    }

    ScratchFolder scratch;
    ScratchRegistryHome home;
    DynamicLibrary library;
    PageHost host;
};

bool hasRedInk(const CKwMMCtrl& c) {
    for (int y = 0; y < c.cache.height(); ++y)
        for (int x = 0; x < c.cache.width(); ++x) {
            const QColor p = c.cache.pixelColor(x, y);
            if (p.red() > 200 && p.green() < 80 && p.blue() < 80) return true;
        }
    return false;
}

using Params = std::tuple<const char*, int>;  // locale, interface size step

class ConverterLocales : public ::testing::TestWithParam<Params>, public ConverterFixture {
protected:
    float scale() const { return 1.0f + 0.25f * float(std::get<1>(GetParam()) - 1); }
    void SetUp() override {
        setDword(QStringLiteral("Software\\Toliva\\TBP"), QStringLiteral("AppUISS"), std::get<1>(GetParam()));
    }
};

TEST_P(ConverterLocales, UnitsConvertAndEveryRowIsReachable) {
    LocaleScope locale(std::get<0>(GetParam()));
    ASSERT_TRUE(locale.ok()) << std::get<0>(GetParam());
    // The shipped tables: group, unit index, typed text, the base unit's text.
    struct Case {
        int group, unit;
        const char* typed;
        const char* base;
    } const cases[] = {
        {0, 9, "1", "0.0254"},     // inch to metre
        {0, 12, "1", "1609.34"},   // mile
        {11, 2, "212", "373.15"},  // degree Fahrenheit to kelvin
        {8, 6, "1", "101325"},     // standard atmosphere to pascal
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        setDword(kMuc, QStringLiteral("CurrentGroupI"), c.group);
        setDword(kMuc + QStringLiteral("\\G%1").arg(c.group), QStringLiteral("I0"), c.unit);
        ASSERT_TRUE(open("libLotra.so", scale()));
        EXPECT_FLOAT_EQ(page().scale(), scale());
        expectEveryRowReachable(3);
        CKwMMCtrl* base = control(3);
        CKwMMCtrl* chosen = control(4);
        QLineEdit* edit = editValueOf(chosen);
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(base->GetText(), QString::fromLatin1(c.base));
        EXPECT_EQ(chosen->textColour, 0u);
        // The base value shown, taken into the box and edited further, keeps
        // its value: the rows do not fall to 0.
        edit = editValueOf(base);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.base));
        edit->end(false);
        edit->insert(QStringLiteral("e0"));
        const double typed = std::atof(c.typed);
        EXPECT_NEAR(chosen->doubleValue, typed, 1e-5 * typed);  // as far as six digits hold it
        EXPECT_EQ(base->textColour, 0u);
        host.send(EXTCMD_DESTROY);
        library.close();
    }
}

TEST_P(ConverterLocales, BasesConvertAndEveryRowIsReachable) {
    LocaleScope locale(std::get<0>(GetParam()));
    ASSERT_TRUE(locale.ok()) << std::get<0>(GetParam());
    ASSERT_TRUE(open("libQuend.so", scale()));
    expectEveryRowReachable(0);
    QLineEdit* edit = editValueOf(control(1));  // hexadecimal
    ASSERT_NE(edit, nullptr);
    edit->setText(QStringLiteral("ff"));
    EXPECT_EQ(control(0)->GetText(), QStringLiteral("255"));
    EXPECT_EQ(control(2)->GetText(), QStringLiteral("377"));
    EXPECT_EQ(control(3)->GetText(), QStringLiteral("11111111"));
}

std::string paramName(const ::testing::TestParamInfo<Params>& info) {
    std::string name = std::get<0>(info.param);
    name = name.substr(0, name.find('.'));
    return name + "_step" + std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(LocalesAndScales, ConverterLocales,
                         ::testing::Combine(::testing::Values("C", "de_DE.UTF-8", "zh_CN.UTF-8"),
                                            ::testing::Values(1, 3, 5)),
                         paramName);

// The fault these tests guard against is real in that locale: the runtime
// writes a comma there.
TEST(ConverterLocale, TheGermanLocaleWritesADecimalComma) {
    LocaleScope locale("de_DE.UTF-8");
    ASSERT_TRUE(locale.ok());
    char buf[32];
    std::snprintf(buf, sizeof buf, "%G", 0.001);
    EXPECT_STREQ(buf, "0,001");
    EXPECT_EQ(FormatGeneral(0.001), QStringLiteral("0.001"));
    EXPECT_EQ(FormatGeneral(1e7), QStringLiteral("1E+07"));
}

class InvalidInput : public ::testing::Test, public ConverterFixture {
protected:
    void SetUp() override { setDword(QStringLiteral("Software\\Toliva\\TBP"), QStringLiteral("AppUISS"), 1); }
};

// Text that is no value of its row converts as the runtime reads it and marks
// the row in red until valid text comes.
TEST_F(InvalidInput, MarksTheEditedRowUntilValidTextComes) {
    setDword(kMuc, QStringLiteral("CurrentGroupI"), 0);
    ASSERT_TRUE(open("libLotra.so", 1.0f));
    struct UnitCase {
        const char* typed;
        bool marked;
        const char* other;  // what the next row shows
    } const unitCases[] = {
        {"abc", true, "0"}, {"1e400", true, "INF"}, {"2x", true, "20"},           {"1,5", true, "10"},
        {"", true, "0"},    {" 2 ", false, "20"},   {"-1.5e-3", false, "-0.015"},
    };
    CKwMMCtrl* base = control(3);
    QLineEdit* edit = editValueOf(base);
    ASSERT_NE(edit, nullptr);
    for (const UnitCase& c : unitCases) {
        SCOPED_TRACE(c.typed);
        edit->setText(QStringLiteral("9"));
        edit->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(base->textColour == kInvalidValueColour, c.marked);
        EXPECT_EQ(hasRedInk(*base), c.marked);
        EXPECT_EQ(control(5)->GetText(), QString::fromLatin1(c.other));  // decimetre
        EXPECT_EQ(control(5)->textColour, 0u);
    }
    host.send(EXTCMD_DESTROY);
    library.close();

    ASSERT_TRUE(open("libQuend.so", 1.0f));
    struct BaseCase {
        size_t row;
        const char* typed;
        bool marked;
        const char* decimal;
    } const baseCases[] = {
        {3, "102", true, "0"},
        {3, "1 0", false, "2"},
        {0, "99999999999", true, "2147483647"},
        {0, "-2147483648", false, "-2147483648"},
        {0, "2147483648", true, "2147483647"},
        {0, " 12 ", false, "12"},
        {0, "12a", true, "12"},
        {1, "100000000", true, "0"},
        {1, "FFFFFFFF", false, "-1"},
        {1, "-", true, "0"},
        {2, "8", true, "0"},
        {2, "-17", false, "-15"},
    };
    for (const BaseCase& c : baseCases) {
        SCOPED_TRACE(c.typed);
        edit = editValueOf(control(c.row));
        ASSERT_NE(edit, nullptr);
        edit->setText(QStringLiteral("1"));
        edit->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(control(c.row)->textColour == kInvalidValueColour, c.marked);
        EXPECT_EQ(hasRedInk(*control(c.row)), c.marked);
        EXPECT_EQ(control(0)->stringValue, QString::fromLatin1(c.decimal));
        for (size_t i = 0; i < 4; ++i) {
            if (i != c.row) {
                EXPECT_EQ(control(i)->textColour, 0u) << i;
            }
        }
    }
}

}  // namespace
