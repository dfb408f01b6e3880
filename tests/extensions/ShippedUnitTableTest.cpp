// The unit tables the build ships: their size, both languages alike, and
// every factor checked by an independent list of definitions.
#include "common/TestSupport.h"
#include "extensions/framework/UnitTable.h"
#include "platform/Utilities.h"

#include <gtest/gtest.h>

#include <QProcess>

using namespace toliva;

namespace {

// Reads the table shipped for one language number from the program folder's ExtDat subfolder. An
// empty file or an incomplete read is recorded as a failure tagged with that number, but the
// partly filled table is still returned, so the caller's checks go on and report what they find.
UnitTable shipped(int lanSel) {
    UnitTable t;
    const QByteArray bytes = test::readFile(GetModuleFolder() + QStringLiteral("ExtDat/KwUCData%1.dat").arg(lanSel));
    EXPECT_FALSE(bytes.isEmpty()) << lanSel;
    EXPECT_EQ(ReadUnitTable(bytes, t), UnitTableRead::Complete) << lanSel;
    return t;
}

// Groups and units are paired by index across the two languages. Factor and symbol must match
// exactly, while each name must differ, so a language file that is a plain copy of the other fails
// here.
TEST(ShippedUnitTables, BothLanguagesHoldTheSameUnits) {
    const UnitTable en = shipped(1), cn = shipped(2);
    ASSERT_EQ(en.groups.size(), cn.groups.size());
    EXPECT_GE(en.groups.size(), 15u);
    size_t units = 0;
    for (size_t g = 0; g < en.groups.size(); ++g) {
        ASSERT_EQ(en.groups[g].units.size(), cn.groups[g].units.size()) << g;
        EXPECT_GE(en.groups[g].units.size(), 2u) << g;
        units += en.groups[g].units.size();
        for (size_t u = 0; u < en.groups[g].units.size(); ++u) {
            EXPECT_EQ(en.groups[g].units[u].factor, cn.groups[g].units[u].factor);
            EXPECT_EQ(en.groups[g].units[u].symbol, cn.groups[g].units[u].symbol);
            EXPECT_NE(en.groups[g].units[u].name, cn.groups[g].units[u].name);
        }
    }
    EXPECT_GE(units, 150u);
    EXPECT_LE(units, 250u);
    EXPECT_EQ(en.title, QStringLiteral("Unit Converter"));
}

TEST(ShippedUnitTables, EveryFactorMatchesItsDefinition) {
    QProcess check;
    // Runs a checker script from the test source folder on the English table only. The script's
    // output and errors are gathered into one text that is shown when its exit code is not 0.
    check.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(TOLIVA_EXT_TEST_DIR "/check_unit_factors.py"),
                                                     GetModuleFolder() + QStringLiteral("ExtDat/KwUCData1.dat")});
    // A timeout of -1 waits with no limit, so false here means the process never started or ended
    // abnormally.
    ASSERT_TRUE(check.waitForFinished(-1)) << "python3 did not run";
    const QString out = QString::fromUtf8(check.readAllStandardOutput() + check.readAllStandardError());
    EXPECT_EQ(check.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(check.exitCode(), 0) << out.toStdString();
}

}  // namespace
