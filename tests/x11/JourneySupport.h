// What the journeys through the built editor on an X server share: xdotool
// (real key and mouse events through the XTEST extension), a copy of the
// build's program folder to run the program from, the editor's process with
// a fresh home, its windows, keys, text and the language setting.
#pragma once

#include "ScratchProgramFolder.h"
#include "TestSupport.h"
#include "platform/RegKey.h"
#include "platform/RegistryStore.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cstdlib>

namespace toliva::test {

// Runs a tool (xdotool, xclip); false when it failed. Its standard output,
// trimmed, goes to *out.
inline bool runTool(const QString& program, const QStringList& arguments, QString* out = nullptr) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return false;
    if (out) *out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return true;
}
inline bool xdotool(const QStringList& arguments, QString* out = nullptr) {
    return runTool(QStringLiteral("xdotool"), arguments, out);
}

// Waits, the test's own events running, until the condition holds or the
// bound passes; whether it held.
template <typename Condition>
bool waitUntil(Condition condition, int ms) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (condition()) return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(50);
    }
    return condition();
}

// A window's place and size on the screen (xdotool's shell form); empty when
// xdotool cannot tell.
inline QRect WindowRect(const QString& id) {
    QString out;
    if (!xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id}, &out)) return {};
    int x = 0, y = 0, w = 0, h = 0;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        const QString name = line.section(QLatin1Char('='), 0, 0), value = line.section(QLatin1Char('='), 1);
        if (name == QLatin1String("X")) x = value.toInt();
        if (name == QLatin1String("Y")) y = value.toInt();
        if (name == QLatin1String("WIDTH")) w = value.toInt();
        if (name == QLatin1String("HEIGHT")) h = value.toInt();
    }
    return QRect(x, y, w, h);
}

// The whole screen; with a name, its part within area is also saved as
// screenshots/<name> in the build folder.
inline QImage GrabScreen(const QRect& area = QRect(), const QString& name = QString()) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    const QImage shot = screen->grabWindow(0).toImage();
    if (!name.isEmpty()) {
        const QString folder = QStringLiteral(TOLIVA_BINARY_DIR "/screenshots");
        QDir().mkpath(folder);
        (area.isEmpty() ? shot : shot.copy(area)).save(folder + QLatin1Char('/') + name);
    }
    return shot;
}

class EditorJourney : public ::testing::Test {
protected:
    // Waits are bounded generously: a slow machine only waits longer.
    static constexpr int kPollMs = 240000;

    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            TOLIVA_SKIP_UNLESS_CI() << "needs an X server: run under xvfb-run with QT_QPA_PLATFORM=xcb";
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            TOLIVA_SKIP_UNLESS_CI() << "xdotool is not on PATH (tools/install-deps.sh installs it)";
        ASSERT_TRUE(home.isValid());
    }
    void TearDown() override {
        stopEditor();
        if (!programs.isEmpty()) QDir(programs).removeRecursively();
    }
    void stopEditor() {
        if (editor.state() != QProcess::NotRunning) {
            editor.kill();
            editor.waitForFinished(-1);
        }
    }

    // A copy of the build's program folder (hard links) under test-programs/,
    // removed after the test; the folder, without a trailing '/'.
    QString copyProgramFolder(const QString& name) {
        programs = QStringLiteral(TOLIVA_BINARY_DIR "/test-programs/%1-%2")
                       .arg(name)
                       .arg(QCoreApplication::applicationPid());
        QDir(programs).removeRecursively();
        QString error;
        EXPECT_TRUE(MirrorFolder(QStringLiteral(TOLIVA_BINARY_DIR "/bin"), programs, &error)) << error.toStdString();
        return programs;
    }

    // The editor's environment: the fresh home, the X platform and an update
    // check that asks this machine.
    QProcessEnvironment editorEnvironment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TOLIVA_HOME"), home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        KeepUpdateCheckLocal(env);
        return env;
    }
    // Starts program with the editor's environment.
    void startEditor(const QString& program, const QStringList& arguments,
                     const QProcessEnvironment& env) {
        editor.setProcessEnvironment(env);
        editor.setProcessChannelMode(QProcess::ForwardedChannels);
        editor.start(program, arguments);
        ASSERT_TRUE(editor.waitForStarted(-1));
    }

    // "LanSel" in the home's registry.
    void setLanguage(const char* lanSel) {
        qputenv("TOLIVA_HOME", home.path().toLocal8Bit());
        RegistryStore::resetInstance();
        RegKey key;
        ASSERT_TRUE(OpenRegKey(QStringLiteral("Software\\Toliva\\Language"), key));
        ASSERT_TRUE(WriteRegString(key, QStringLiteral("LanSel"), QString::fromLatin1(lanSel)));
        RegistryStore::resetInstance();
    }

    // The first visible window whose name holds name, focused for the keys
    // that follow; empty when the editor ended first.
    QString waitForWindow(const QString& name) {
        const QDeadlineTimer deadline(kPollMs);
        while (!deadline.hasExpired() && editor.state() != QProcess::NotRunning) {
            QString found;
            xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), name}, &found);
            const QString id = found.section(QLatin1Char('\n'), 0, 0);
            if (!id.isEmpty()) {
                xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
                QThread::msleep(500);
                return id;
            }
            QThread::msleep(200);
        }
        return {};
    }
    void keys(const QStringList& names, int delayMs = 80) {
        EXPECT_TRUE(xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QString::number(delayMs)} +
                            names));
        QThread::msleep(400);
    }
    void type(const QString& text) {
        EXPECT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), text}));
        QThread::msleep(400);
    }

    QTemporaryDir home;
    QProcess editor;
    QString programs;
};

// The journeys' main: the xcb platform where there is a display (without
// one the tests report what they need), a fresh home, and the test runner.
inline int RunJourneys(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    QDir().mkpath(QStringLiteral(TOLIVA_BINARY_DIR "/test-programs"));
    QTemporaryDir home;
    setenv("TOLIVA_HOME", home.path().toLocal8Bit().constData(), 1);
    QGuiApplication application(argc, argv);
    return RUN_ALL_TESTS();
}

}  // namespace toliva::test
