#include "officedialog/CSembrixApp.h"

#include "officedialog/CSembrixDlg.h"
#include "platform/AppContext.h"
#include "platform/Utilities.h"
#include "uikit/QtTranslations.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace toliva {

namespace {

int g_stopPipe[2] = {-1, -1};

void onStopSignal(int) {
    const char byte = 1;
    // Only async-signal-safe calls here; a full pipe already holds a request.
    [[maybe_unused]] const ssize_t written = ::write(g_stopPipe[1], &byte, 1);
}

}  // namespace

void InstallStopSignalHandlers() {
    if (g_stopPipe[0] >= 0) return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_stopPipe) != 0) {
        g_stopPipe[0] = g_stopPipe[1] = -1;
        return;
    }
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

void WatchStopSignals(CSembrixDlg& dialog) {
    if (g_stopPipe[0] < 0) return;
    auto* notifier = new QSocketNotifier(g_stopPipe[0], QSocketNotifier::Read, &dialog);
    QObject::connect(notifier, &QSocketNotifier::activated, &dialog, [&dialog] {
        char bytes[16];
        while (::read(g_stopPipe[0], bytes, sizeof bytes) > 0) {
        }
        dialog.reject();
    });
}

void CSembrixApp::InitSettings() {
    // Logical pixels per inch over 96; the grid's text grows with it.
    dpiScale = 1.0f;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const double dpi = screen->logicalDotsPerInchX();
        if (dpi > 0) dpiScale = float(dpi / 96.0);
    }
    textSize = int(25.0f * dpiScale);
    AppContext& context = app();
    context.uiScale = dpiScale;

    MakeAppDataFolder(QStringLiteral("Sembrix"), QStringLiteral("Temp"), true, &userFolder, &tempFolder);
    context.userFolder = userFolder;
    context.tempFolder = tempFolder;

    programFolder = GetModuleFolder();
    // The language the installer chose for a new user (the locale's) is
    // stored first, as the editor does at its start; only a store that names
    // none gets it.
    InstallLanguageDefaults(userLocale);
    languageNumber = ReadLanguageSelection(2);
    context.lanSel = languageNumber;
    languageCode = context.languageCode();
    ApplyQtLanguage(languageCode);
}

void CSembrixApp::ConfigureDialog(CSembrixDlg& dialog) const {
    dialog.programFolder = programFolder;
    dialog.languageCode = languageCode;
    dialog.uiScale = dpiScale;
}

bool CSembrixApp::InitInstance() {
    InitSettings();
    CSembrixDlg dialog;
    ConfigureDialog(dialog);
    WatchStopSignals(dialog);
    dialog.OnInitDialog();
    dialogResult = dialog.exec();
    return false;
}

int CSembrixApp::ExitInstance() { return 0; }

}  // namespace toliva
