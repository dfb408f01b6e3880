/*
 * Reads the command line into a PirnelStart and starts the capture program through CPirnelApp.
 * InitInstance claims the single running copy, prepares the folders and clears leftover saves. It
 * then reads screen metrics and the UI record, sets the language, opens a desktop if none was
 * given, and builds and wires CPirnelDlg before starting it. ExitInstance takes these down again.
 */
#include "capture/PirnelApp.h"

#include "capture/X11WindowTree.h"
#include "platform/AppContext.h"
#include "platform/Folders.h"
#include "platform/SafeFile.h"
#include "platform/Utilities.h"
#include "uikit/QtTranslations.h"

#include <QGuiApplication>
#include <QScreen>

namespace toliva {

PirnelStart ParsePirnelArguments(const QStringList& arguments) {
    PirnelStart start;
    for (const QString& a : arguments) {
        // contains matches the autorun text anywhere inside an argument, while the editor's marker
        // must match the whole argument.
        if (a.contains(kCaptureArgAutorun)) start.autoStart = true;
        if (a == QStringLiteral("Toliva")) start.startedByEditor = true;
    }
    return start;
}

CPirnelApp::CPirnelApp(const PirnelStart& start, CaptureWindowLock* lock, QObject* parent)
    : QObject(parent), m_start(start), m_lock(lock) {}

CPirnelApp::~CPirnelApp() = default;

bool CPirnelApp::InitInstance(DesktopSource* desktop) {
    m_instance = std::make_unique<SingleInstance>();
    // Returns false when another copy answers within 2000 ms, or when this copy cannot start
    // listening.
    if (m_instance->signalRunning(2000) || !m_instance->listen()) return false;

    MakeAppDataFolder(QStringLiteral("Gablen"), QStringLiteral("Temp"), true, &m_gablenFolder, &m_tempFolder);
    // Saves killed before they finished left their temporary files there.
    RemoveLeftoverSaves({m_gablenFolder, m_tempFolder, AutostartFolder(), configFolder()});
    // The defaults hold when there is no primary screen or it reports a zero size. dpi is a ratio
    // to 96, so 144 logical dpi gives 1.5.
    float dpi = 1.0f, mmPerPixel = 0.35260416666666666f;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        dpi = float(screen->logicalDotsPerInch() / 96.0);
        if (screen->size().width() > 0 && screen->physicalSize().width() > 0)
            mmPerPixel = float(screen->physicalSize().width() / screen->size().width());
    }
    m_ui = ReadPirnelUiRecord(dpi, mmPerPixel);
    // The UI kit's dialogs and texts, and Qt's own, speak the program's language.
    app().lanSel = m_ui.languageNumber;
    ApplyQtLanguage(app().languageCode());

    if (!desktop) {
        // A desktop opened here is owned by m_ownDesktop and lives as long as the application
        // object.
        m_ownDesktop = OpenDesktop();
        desktop = m_ownDesktop.get();
    }
    CPirnelDlg::Options options;
    options.programFolder = programFolder();
    options.tempFolder = m_tempFolder;
    options.programPath = programPath();
    options.ui = m_ui;
    options.autoStart = m_start.autoStart;
    options.lock = m_lock;
    m_dlg = std::make_unique<CPirnelDlg>(*desktop, options);
    connect(m_dlg.get(), &CPirnelDlg::finished, this, &CPirnelApp::finished);
    // A second start of the program begins a capture here.
    connect(m_instance.get(), &SingleInstance::showRequested, m_dlg.get(), &CPirnelDlg::BeginCapture);
    // OnCreate must come first: it reads the settings and registers the hot key that
    // OnInitDialog's first capture relies on.
    m_dlg->OnCreate();
    m_dlg->OnInitDialog();
    return true;
}

int CPirnelApp::ExitInstance(int code) {
    // OnDestroy runs before the reset, while the hot key, tray and lock still exist.
    if (m_dlg) m_dlg->OnDestroy();
    m_dlg.reset();
    m_instance.reset();
    return code;
}

}  // namespace toliva
