// The capture program's own part around the capture window: one capture
// from its start to its end (the command bar, the outputs, the values that
// tell the caller how it ended), the tray, the global hot key, the two
// menus, the two settings pages and the help.
//
// Between captures the capture window is hidden and the program waits in
// the tray; the hot key, the tray's first entry and a second start of the
// program begin a capture. With "RunBackground" off the program ends after
// each capture.
#pragma once

#include "capture/CaptureOutputs.h"
#include "capture/CommandBar.h"
#include "capture/PirnelSettings.h"
#include "platform/CaptureHandoff.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QIcon;
class QSystemTrayIcon;
class QWidget;
class QWindow;

namespace toliva {

class CaptureWindow;
class CDlgGU;
class CKwMenu;
class DesktopSource;
class DialogsAboveCaptureFilter;
class GlobalHotKey;

// Tray menu ids.
enum PirnelMenuId : unsigned {
    kMenuCapture = 1,
    kMenuExit = 2,
    kMenuHotKey = 257,
    kMenuRunAtStart = 258,
    kMenuRunBackground = 259,
    kMenuDeleteStrokes = 261,
    kMenuUndoStroke = 262,
    kMenuRedoStroke = 263,
    kMenuHelp = 513,
    kMenuOcr = 769,
};

// One entry of a menu as data: a separator when id is 0 and there is no
// submenu.
struct PirnelMenuEntry {
    unsigned id = 0;
    QString text;
    QString icon;  // below "icons/", as "menu\HotKey"
    bool checked = false;
    std::vector<PirnelMenuEntry> submenu;
};

class CPirnelDlg : public QObject, public pirnel::CommandBarOwner {
    Q_OBJECT
public:
    struct Options {
        QString programFolder;  // with a trailing '/'
        QString tempFolder;     // with a trailing '/'
        QString programPath;    // for the start at log-on
        PirnelUiRecord ui;
        bool autoStart = false;         // started with "run:auto"
        bool firstCaptureDelay = true;  // the first capture waits 2 s
        // The lock that tells the editor a capture window exists; the
        // program may have taken it before anything else (started by the
        // editor). Null: one of the window's own.
        CaptureWindowLock* lock = nullptr;
    };

    CPirnelDlg(DesktopSource& desktop, const Options& options, QObject* parent = nullptr);
    ~CPirnelDlg() override;

    // ---- the window's life
    // Reads the capture settings and registers the hot key.
    void OnCreate();
    // Begins a capture, or (auto-started) ends the start's capture at once
    // and goes to the tray.
    void OnInitDialog();
    // Unregisters the hot key, removes the tray icon, frees the bars.
    void OnDestroy();

    // ---- a capture
    // Starts a capture unless one runs (the hot key, the tray's entry, a
    // second start of the program).
    void BeginCapture();
    // The output of a command 4 to 8; the capture then ends.
    void DeliverCapture(int command);
    // The end of every capture: "KwGEW" and "Caller" written, then the tray
    // or the end of the program.
    void OnCancel();
    void ShowToolbar(bool show);
    // The capture menu at the cursor.
    void ShowContextMenu();
    void HideToTray();

    // ---- the tray and the settings
    void OnTrayNotify();
    void EditHotKeySettings();
    // The recognition settings of the editor; the page's links open the
    // recognition help and the web service's page about its interface.
    void EditOcrSettings();
    void SaveRunBackground();
    void RunAtStartup();
    void OpenHelp(const QString& fileName);
    // Runs a menu command by its id (both menus).
    void RunMenuCommand(unsigned id);

    std::vector<PirnelMenuEntry> TrayMenuEntries() const;
    // The program's icon, drawn from "icons/Snap/Pirnel.apx".
    static QIcon ProgramIcon(const QString& programFolder);
    std::vector<PirnelMenuEntry> CaptureMenuEntries() const;

    // ---- state
    CaptureWindow* captureWindow() const { return m_window.get(); }
    pirnel::CDlgToolbar* currentBar() const { return m_currentBar; }
    const CaptureSettings& settings() const { return m_settings; }
    bool imageDelivered() const { return m_imageDelivered; }
    bool hotKeyRegistered() const;
    bool inTray() const { return m_inTray; }
    // Where no system tray holds the icon: the small window Pirnel waits in
    // (its menu, a capture button, how to quit); null while none is shown.
    QWidget* backgroundWindow() const { return m_background.get(); }
    // The capture output's context (folders, language, waits).
    CaptureOutputContext& outputContext() { return m_output; }
    // The window a dialog or message opened now belongs to: the dialog
    // that runs on top (a settings page, the save dialog), else the capture
    // window while it shows; null between captures.
    QWidget* dialogOwner() const;

    // ---- hooks for tests: how menus are tracked (returns the chosen id, 0
    // for none), how the settings pages run (IDOK or IDCANCEL) and where the
    // cursor is.
    std::function<unsigned(CKwMenu& menu, const QPoint& at)> trackMenu;
    std::function<int(CDlgGU& dialog)> runSettings;
    std::function<QPoint()> cursorPos;

    // CommandBarOwner
    int penState() const override;
    void setPenState(int state) override;
    void closeCaptureWithoutImage() override;
    void showCaptureMenu() override { ShowContextMenu(); }
    void deliverCapture(int command) override { DeliverCapture(command); }
    bool handleCaptureKey(int key, Qt::KeyboardModifiers modifiers) override;

signals:
    // The program ends (RunBackground off after a capture, or the tray's exit).
    void finished();

private:
    // While a dialog or message runs during a capture, the capture window
    // (which lies above every other window) stays in view below it and lets
    // go of the keyboard, and the command bar hides; the dialog, and every
    // window it opens in turn, is kept above the capture window and gets the
    // keyboard. Afterwards, while the capture still runs and comeBack is
    // set, the capture window takes the keyboard again and the bar shows.
    // A dialog opened from another one (a message from a settings page)
    // leaves all this to the outer one: the page keeps its place and the
    // keys when the message closes.
    class DialogAboveCapture {
    public:
        explicit DialogAboveCapture(CPirnelDlg& dlg, bool comeBack = true);
        ~DialogAboveCapture();

    private:
        CPirnelDlg& m_dlg;
        bool m_active = false;
        bool m_comeBack = true;
        std::unique_ptr<DialogsAboveCaptureFilter> m_filter;
    };

    // Whether a window is one of the command bars.
    bool isCommandBar(const QWindow* window) const;
    // Shows the current bar above the capture window.
    void showCurrentBar();

    unsigned track(CKwMenu& menu);
    void showBackgroundWindow();
    void registerHotKey();
    void endWindowLock();

    Options m_options;
    CaptureSettings m_settings;
    std::unique_ptr<CaptureWindow> m_window;
    std::unique_ptr<GlobalHotKey> m_hotKey;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    std::unique_ptr<QWidget> m_background;
    std::unique_ptr<pirnel::CDlgToolbar> m_bars[3];
    pirnel::CDlgToolbar* m_currentBar = nullptr;
    std::unique_ptr<CaptureWindowLock> m_ownLock;
    CaptureWindowLock* m_lock;
    CaptureOutputContext m_output;
    bool m_imageDelivered = false;
    bool m_exitOnClose = false;
    bool m_delivering = false;  // an output is being made
    bool m_inTray = false;
    bool m_captureOpen = false;  // a capture (or the start of an auto-started program) is to end
    int m_dialogDepth = 0;       // dialogs running above the capture, one inside the other
};

}  // namespace toliva
