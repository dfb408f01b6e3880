// What the shell's tests share: a fresh per-user folder and registry for
// every test, recorded messages, scripted pickers, an in-memory clipboard and
// a shell service that starts nothing.
#pragma once

#include "ScriptedServices.h"
#include "TestSupport.h"
#include "platform/ClipboardService.h"
#include "platform/DialogService.h"
#include "platform/Folders.h"
#include "platform/MessageSink.h"
#include "platform/NetworkService.h"
#include "platform/RegKey.h"
#include "platform/RegistryStore.h"
#include "platform/ShellService.h"
#include "sheet/CKwEESheet.h"
#include "shell/CMainFrame.h"
#include "shell/CTolivaApp.h"
#include "shell/CTolivaDoc.h"
#include "shell/CTolivaView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

namespace toliva::test {

// Why a key of the symbol strip inserts nothing before the user answers a
// picker or a dialog it opens; nullptr for a key that inserts at once.
inline const char* keyThatAsksFirst(const SymbolKey& k) {
    if (k == kMoreSymbolsKey) return "the more-symbols picker";
    if (k.kind == 5 && ((k.code >= 64 && k.code <= 66) || (k.code >= 76 && k.code <= 111) || k.code == 118))
        return "the matrix dialog";
    if (k.kind == 6 && k.code == 1) return "the user-symbol panel";
    if (k.kind == 3 && k.code == 104) return "the custom-space dialog";
    if (k.kind == 3 && k.code == 608) return "the chemical-mark dialog";
    if (k.kind == 3 && k.code >= 860 && k.code <= 863) return "the symbol selection";
    return nullptr;
}

inline const QString kWordCmds = QStringLiteral("Software\\Toliva\\WordCmds");
inline const QString kAppSettings = QStringLiteral("Software\\Toliva\\AppSettings");
inline const QString kLanguage = QStringLiteral("Software\\Toliva\\Language");

// A key pressed and released on a window as a person presses it.
inline void key(QWidget* w, int qtKey, Qt::KeyboardModifiers mods = {}, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, mods, text);
    QApplication::sendEvent(w, &release);
}

// Lets the event loop run for a while (posted calls, timers).
inline void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The value as a string; "<none>" when it is missing or not a string.
inline QString readString(const QString& subkey, const QString& name) {
    RegKey key;
    QString value;
    if (!OpenRegKey(subkey, key) || !ReadRegString(key, name, value, QStringLiteral("<none>")))
        return QStringLiteral("<none>");
    return value;
}
inline void writeString(const QString& subkey, const QString& name, const QString& value) {
    RegKey key;
    ASSERT_TRUE(OpenRegKey(subkey, key));
    ASSERT_TRUE(WriteRegString(key, name, value));
}
inline bool hasValue(const QString& subkey, const QString& name) {
    RegKey key;
    int v = 0;
    QString s;
    if (!OpenRegKey(subkey, key)) return false;
    return ReadRegDword(key, name, v, 0) || ReadRegString(key, name, s, QString());
}

class ShellFixture : public ::testing::Test, protected ScriptedServices {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_home.isValid());
        m_oldHome = qgetenv("TOLIVA_HOME");
        qputenv("TOLIVA_HOME", m_home.path().toLocal8Bit());
        RegistryStore::resetInstance();
    }
    void TearDown() override {
        RegistryStore::resetInstance();
        qputenv("TOLIVA_HOME", m_oldHome);
    }

    QString home() const { return m_home.path() + QLatin1Char('/'); }

    // A program folder holding only the named files of the real one
    // (relative paths such as "Dat/KwSLData.dat", "libViVeDoV.so").
    QString programFolderWith(const QStringList& files) {
        const QString folder = home() + QStringLiteral("program/");
        for (const QString& file : files) {
            QDir().mkpath(QFileInfo(folder + file).absolutePath());
            QFile::copy(programFolder() + file, folder + file);
        }
        QDir().mkpath(folder);
        return folder;
    }

private:
    QTemporaryDir m_home;
    QByteArray m_oldHome;
};

// The program running in the test's process: its start-up with the hooks a
// test sets first, and its shut-down after the test.
class ProgramFixture : public ShellFixture {
protected:
    bool startProgram(const QStringList& arguments = {}, const std::function<void(CTolivaApp&)>& configure = {},
                      const QString& programFolder = QString()) {
        theApp = std::make_unique<CTolivaApp>(context, programFolder);
        theApp->quitWithFrame = false;
        if (configure) configure(*theApp);
        return theApp->InitInstance(arguments);
    }
    void stopProgram() {
        if (theApp) theApp->ExitInstance(0);
        theApp.reset();
    }
    void TearDown() override {
        stopProgram();
        ShellFixture::TearDown();
    }
    CTolivaDoc& doc() { return *theApp->document(); }
    CTolivaView& view() { return *theApp->view(); }
    CKwEESheet& sheet() { return *theApp->view()->sheet(); }
    CMainFrame& frame() { return *theApp->frame(); }
    AppSettings& settings() { return theApp->settings(); }

    AppContext context;
    std::unique_ptr<CTolivaApp> theApp;
};

}  // namespace toliva::test
