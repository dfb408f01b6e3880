// eqtool at start-up: what opening the registry found is shown once.
#include "ScratchProgramFolder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

namespace toliva {
namespace {

// Runs "eqtool empty -o FILE" with the per-user data in home; its standard error.
QString runEmptyIn(const QString& home) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TOLIVA_HOME"), home);
    p.setProcessEnvironment(env);
    // TOLIVA_HOME, set just above, points the run at the scratch home. The registry.sqlite the
    // test writes there is therefore the one this run opens.
    p.start(test::ProgramInCopy(QStringLiteral(EQTOOL_PATH)),
            {QStringLiteral("empty"), QStringLiteral("-o"), home + "/empty.eqs"});
    // Three outcomes collapse to the string "failed": the program not finishing, ending
    // abnormally, or exiting nonzero. The message counts below then find nothing, and the test
    // fails instead of reading a half-run's output.
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return "failed";
    return QString::fromUtf8(p.readAllStandardError());
}

TEST(EqtoolStartup, DamagedRegistryIsReportedOnceAndPutAside) {
    test::ScratchFolder home;
    // 4096 bytes of 'x' are no database, so opening the registry has to find it damaged.
    ASSERT_TRUE(test::writeFile(home.file("registry.sqlite"), QByteArray(4096, 'x')));

    const QString first = runEmptyIn(home.path());
    EXPECT_EQ(first.count("The settings database was damaged"), 1) << first.toStdString();
    // The test expects exactly one file named with the "registry.sqlite.damaged-" prefix, holding
    // the original 4096 bytes untouched. That shows the file was moved aside, not rewritten.
    const QStringList kept = QDir(home.path()).entryList({"registry.sqlite.damaged-*"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(first.contains(kept[0])) << first.toStdString();
    EXPECT_EQ(test::readFile(home.file(kept[0])), QByteArray(4096, 'x'));

    // A second start must say nothing about the settings database, because the damaged file is no
    // longer in the registry's place.
    const QString second = runEmptyIn(home.path());
    EXPECT_FALSE(second.contains("settings database")) << second.toStdString();
}

}  // namespace
}  // namespace toliva
