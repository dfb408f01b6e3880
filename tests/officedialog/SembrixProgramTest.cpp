// The program itself, run the way the office add-in runs it: the slot left
// in the store, the program started, and asked to stop; the add-in must find
// a result and "Waiting" whatever happened.
#include "ScratchRegistryHome.h"
#include "TestSupport.h"
#include "platform/RegKey.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace toliva {
namespace {

TEST(SembrixProgram, AnOffscreenRunAskedToStopWritesCancelToItsSlot) {
    test::ScratchFolder home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TOLIVA_HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The add-in's side, written into the program's store.
    test::ScratchRegistryHome registry(home.path());
    {
        RegKey key;
        ASSERT_TRUE(OpenRegKey(kWordCmdsKey, key));
        WriteRegString(key, QStringLiteral("MSO_ii"), QStringLiteral("3"));
        WriteRegString(key, QStringLiteral("MSO_03_Name"), QStringLiteral("FEN"));
        WriteRegString(key, QStringLiteral("MSO_03_Value"), QStringLiteral("(#C1.#E1)"));
    }

    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(SEMBRIX_PATH), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    // The program reads its slot and waits for the user.
    QThread::msleep(1500);
    EXPECT_EQ(program.state(), QProcess::Running);
    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    RegKey key;
    OpenRegKey(kWordCmdsKey, key);
    QString value, waiting;
    ReadRegString(key, QStringLiteral("MSO_03_Value"), value, QString());
    ReadRegString(key, QStringLiteral("MSO_03_Waiting"), waiting, QString());
    EXPECT_EQ(value, QStringLiteral("Cancel"));
    EXPECT_EQ(waiting, QStringLiteral("0"));
}

}  // namespace
}  // namespace toliva
