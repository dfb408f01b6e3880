// What the tests that run a real web view share (header only: only test
// programs that link Qt WebEngine include it). The web view runs in a child
// copy of the test program, with the browser's sandbox and GPU off; the
// parent runs one disabled test there and checks its report.
#pragma once

#include "TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace toliva::test {

// Runs the event loop until done() holds or the time is up.
inline bool waitUntil(const std::function<bool()>& done, int milliseconds = kPatientWaitMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds) return false;
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Runs a script in the page and waits for its value.
inline QVariant evaluate(QWebEngineView* view, const QString& script) {
    QVariant result;
    bool answered = false;
    view->page()->runJavaScript(script, [&](const QVariant& value) {
        result = value;
        answered = true;
    });
    waitUntil([&] { return answered; });
    return result;
}

// Runs the disabled test `filter` in a child copy of this program with
// childVariable set (and the extra variables), and expects it to pass.
// Offscreen unless TOLIVA_SEARCH_SHOTS asks for pictures (under an X server).
inline void runWebViewChild(const char* childVariable, const QString& filter,
                            const std::vector<std::pair<QString, QString>>& extra = {}) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(childVariable), QStringLiteral("1"));
    for (const auto& [name, value] : extra) env.insert(name, value);
    env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--no-sandbox --disable-gpu"));
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    if (!env.contains(QStringLiteral("TOLIVA_SEARCH_SHOTS")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The browser's libraries (built without the checks) keep memory to
    // the end of the process. The deletes of their own with another size
    // than they allocated go through the test program's sized delete, as in
    // the program (platform/SizedDeleteExemptions.h): every other check
    // stays on.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:abort_on_error=0"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + filter});
    ASSERT_TRUE(child.waitForStarted(-1));
    const bool ended = child.waitForFinished(-1);
    const QString output = QString::fromLocal8Bit(child.readAll());
    if (!ended) child.kill();
    ASSERT_TRUE(ended) << output.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The child ran the test it was asked for, that one only, and it passed.
    EXPECT_TRUE(output.contains(QStringLiteral("[ RUN      ] ") + filter)) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[       OK ] ") + filter)) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test."))) << output.toStdString();
}

}  // namespace toliva::test
