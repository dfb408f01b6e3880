// The program itself, run the way the office add-in runs it: the slot left
// in the store, the program started, and asked to stop; the add-in must find
// a result and "Waiting" whatever happened. On an X server (xvfb-run with
// QT_QPA_PLATFORM=xcb) the runs also take the screen for a person to look at.
#include "ScratchProgramFolder.h"
#include "ScratchRegistryHome.h"
#include "TestSupport.h"
#include "platform/RegKey.h"

#include <QColor>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace toliva {
namespace {

struct ProgramRun {
    const char* code;
    const char* value;
    const char* lanSel;
    const char* language;
};

void runProgram(const ProgramRun& run, bool takePicture) {
    SCOPED_TRACE(std::string(run.code) + " " + run.language);
    test::ScratchFolder home;
    test::ScratchRegistryHome registry(home.path());
    {
        RegKey key;
        ASSERT_TRUE(OpenRegKey(kWordCmdsKey, key));
        WriteRegString(key, QStringLiteral("MSO_ii"), QStringLiteral("3"));
        WriteRegString(key, QStringLiteral("MSO_03_Name"), QLatin1String(run.code));
        WriteRegString(key, QStringLiteral("MSO_03_Value"), QString::fromUtf8(run.value));
        RegKey language;
        ASSERT_TRUE(OpenRegKey(kLanguageKey, language));
        WriteRegString(language, QStringLiteral("LanSel"), QLatin1String(run.lanSel));
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TOLIVA_HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QGuiApplication::platformName());
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(test::ProgramInCopy(QStringLiteral(SEMBRIX_PATH)), {});
    ASSERT_TRUE(program.waitForStarted(-1));
    // The program makes its per-user folders once it runs (after it took
    // over the stop signals), then reads its slot and waits for the user.
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo(home.path() + QStringLiteral("/Sembrix/Temp")).isDir() &&
           waited.elapsed() < test::kPatientWaitMs && program.state() == QProcess::Running)
        QThread::msleep(50);
    EXPECT_EQ(program.state(), QProcess::Running);
    if (takePicture) {
        // The window opens at the top-left corner, white where the screen is black.
        QImage screen;
        do {
            QThread::msleep(250);
            screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        } while (screen.pixelColor(4, 4) != QColor(Qt::white) && waited.elapsed() < test::kPatientWaitMs);
        QThread::msleep(500);
        screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        EXPECT_TRUE(
            screen.save(test::screenshotFolder() + QStringLiteral("sembrix_program_%1_%2_x11.png")
                                                       .arg(QLatin1String(run.code), QLatin1String(run.language))));
    }
    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(-1));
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

TEST(SembrixProgram, AnOffscreenRunAskedToStopWritesCancelToItsSlot) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        runProgram({"FEN", "(#C1.#E1)", "1", "en"}, false);
        return;
    }
    for (const ProgramRun& run : {ProgramRun{"FEN", "(#C1.#E1)", "1", "en"}, ProgramRun{"FEN", "(#C1.#E1)", "2", "cn"},
                                  ProgramRun{"SEQ", "", "1", "en"}, ProgramRun{"SEQ", "", "2", "cn"}})
        runProgram(run, true);
}

}  // namespace
}  // namespace toliva
