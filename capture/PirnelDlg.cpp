/*
 * Runs the capture program's sessions: CPirnelDlg owns the capture window, the window lock, the
 * global hot key, the tray icon or its fallback window, and one command bar per caller kind. It
 * also serves as the bars' CommandBarOwner. BeginCapture starts a capture. The window's signals
 * then lead to ShowToolbar, DeliverCapture or closeCaptureWithoutImage, and every ending goes
 * through a queued OnCancel. OnCancel ends the capture, records the result, releases the lock, and
 * then hides to the tray or emits finished. Menus are built as PirnelMenuEntry lists, filled into
 * CKwMenu and run through RunMenuCommand, and dialogs are wrapped in the nesting
 * DialogAboveCapture guard.
 */
#include "capture/PirnelDlg.h"

#include "capture/CaptureWindow.h"
#include "capture/PirnelHotKey.h"
#include "capture/PirnelMessages.h"
#include "capture/PirnelSession.h"
#include "capture/X11Stacking.h"
#include "platform/Folders.h"
#include "platform/HelpDocuments.h"
#include "platform/LangTable.h"
#include "platform/MessageSink.h"
#include "platform/RegKey.h"
#include "platform/ShellService.h"
#include "platform/gdiplus/Graphics.h"
#include "uikit/CDlgGU.h"
#include "uikit/CKwEMF.h"
#include "uikit/CKwMenu.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <QWindow>

namespace toliva {

namespace {

const QString kLanguageFile = QStringLiteral("Pirnel.xml");
const QString kHelpFile = QStringLiteral("PirnelHelp.pdf");
const QString kOcrHelpFile = QStringLiteral("OCR_Help.pdf");
const QString kOcrKey = QStringLiteral("Software\\Toliva\\OCR");

// The window Pirnel waits in where no system tray can hold its icon;
// closing it ends the program like the menu's Exit.
class BackgroundWindow : public QWidget {
public:
    std::function<void()> onClose;

protected:
    void closeEvent(QCloseEvent* event) override {
        // The close is ignored so the window survives; the callback runs Exit, which ends the
        // program through OnCancel.
        event->ignore();
        if (onClose) onClose();
    }
};

// The hot-key page's items (group 0).
enum HotKeyPageItem : int { kItemCtrl = 0, kItemShift = 1, kItemAlt = 2, kItemKey = 3, kItemTitle = 4 };

// The recognition settings with the two links of their page, as the
// editor's recognition settings have them: item 5 the recognition help,
// item 6 the web service's page about its programming interface.
class OcrSettingsDialog : public CDlgGU {
public:
    OcrSettingsDialog(QWidget* owner, std::function<void()> openHelp)
        : CDlgGU(owner), m_openHelp(std::move(openHelp)) {}

    intptr_t OnWindowMessage(int message, intptr_t wParam, intptr_t lParam) override {
        // Only item clicks are handled here. A click on an item other than 5 or 6 returns 0
        // without reaching CDlgGU.
        if (message != WM_PROPERTY_ITEM_CLICK) return CDlgGU::OnWindowMessage(message, wParam, lParam);
        if (wParam == 5) m_openHelp();
        else if (wParam == 6) shellService().openUrl(RecognitionServiceApiPage());
        return 0;
    }

private:
    std::function<void()> m_openHelp;
};

// The main program and the drawing product each index their own bar by their caller code; every
// other caller shares index 0.
int barIndexOf(int caller) { return caller == CaptureByMain || caller == CaptureByDrawing ? caller : 0; }

void fillMenu(CKwMenu& menu, const std::vector<PirnelMenuEntry>& entries, bool icons) {
    for (const PirnelMenuEntry& e : entries) {
        // An entry with a submenu becomes a popup and its id is unused. An entry with id 0 and no
        // submenu becomes a separator.
        if (!e.submenu.empty()) {
            CKwMenu* sub = menu.AppendPopup(MF_STRING, e.text, icons ? e.icon : QString());
            fillMenu(*sub, e.submenu, icons);
        } else if (e.id == 0) {
            menu.AppendItem(MF_SEPARATOR, 0, QString());
        } else {
            // The tray menu passes icons false, so its items show no icons.
            menu.AppendItem(e.checked ? MF_CHECKED : MF_STRING, e.id, e.text, icons ? e.icon : QString());
        }
    }
}

}  // namespace

CPirnelDlg::CPirnelDlg(DesktopSource& desktop, const Options& options, QObject* parent)
    : QObject(parent), m_options(options), m_window(std::make_unique<CaptureWindow>(desktop)) {
    // When the caller gives no lock, an own one is made, so m_lock is never null afterwards.
    if (!m_options.lock) m_ownLock = std::make_unique<CaptureWindowLock>();
    m_lock = m_options.lock ? m_options.lock : m_ownLock.get();
    m_window->setWindowTitle(kCaptureWindowTitle);
    m_window->setWindowIcon(ProgramIcon(m_options.programFolder));
    m_window->setFirstCaptureDelayPending(m_options.firstCaptureDelay);
    connect(m_window.get(), &CaptureWindow::commandBarRequested, this, &CPirnelDlg::ShowToolbar);
    connect(m_window.get(), &CaptureWindow::deliverRequested, this, &CPirnelDlg::DeliverCapture);
    connect(m_window.get(), &CaptureWindow::cancelRequested, this, &CPirnelDlg::closeCaptureWithoutImage);
    // A pen change redraws the current bar, so the pen button's glow follows the window's pen
    // state.
    connect(m_window.get(), &CaptureWindow::penChanged, this, [this] {
        if (m_currentBar) m_currentBar->Redraw();
    });

    m_output.programFolder = m_options.programFolder;
    m_output.tempFolder = m_options.tempFolder;
    m_output.languageCode = m_options.ui.languageCode();
    m_output.owner = m_window.get();
    // The output code hides the bar and shows it again through this callback.
    m_output.showBar = [this](bool show) {
        if (show) showCurrentBar();
        else if (m_currentBar) m_currentBar->hide();
    };
    m_output.waitCursor = [](bool on) {
        // The override cursor is a stack, so each call with true must be matched by one with
        // false.
        if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
        else QApplication::restoreOverrideCursor();
    };
}

CPirnelDlg::~CPirnelDlg() { OnDestroy(); }

QIcon CPirnelDlg::ProgramIcon(const QString& programFolder) {
    CKwEMF picture;
    picture.LoadFile(programFolder + QStringLiteral("icons/Snap/Pirnel.apx"));
    QIcon icon;
    // The vector picture is drawn at three sizes so that QIcon can pick the one closest to each
    // use.
    for (const int side : {16, 32, 64}) {
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            gp::PainterGraphics graphics(&painter);
            picture.Draw(graphics, gp::RectF{0, 0, float(side), float(side)});
        }
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

// ---- the window's life

void CPirnelDlg::OnCreate() {
    m_settings = ReadCaptureSettings();
    m_window->setPenIndexes(m_settings.penColourIndex, m_settings.penWidthIndex);
    // The hot key object and its connection are made only once, but OnCreate registers the key
    // each time it runs.
    if (!m_hotKey) {
        m_hotKey = std::make_unique<GlobalHotKey>();
        connect(m_hotKey.get(), &GlobalHotKey::activated, this, &CPirnelDlg::BeginCapture);
    }
    registerHotKey();
}

void CPirnelDlg::registerHotKey() {
    // The old grab goes first, so a changed key replaces it; a key code of zero or less leaves no
    // hot key.
    m_hotKey->unregisterHotKey();
    // A refused grab is not reported.
    if (m_settings.hotKeyVk > 0) m_hotKey->registerHotKey(m_settings.hotKeyModifiers(), m_settings.hotKeyVk);
}

bool CPirnelDlg::hotKeyRegistered() const { return m_hotKey && m_hotKey->registered(); }

void CPirnelDlg::OnInitDialog() {
    if (m_options.autoStart) {
        // Started at log-on: the start's capture ends at once ("KwGEW" 3,
        // "Caller" 0) and the program waits in the tray, or ends.
        m_options.autoStart = false;
        // Setting m_captureOpen lets OnCancel's guard pass. Clearing autoStart makes this happen
        // only on the first call.
        m_captureOpen = true;
        OnCancel();
        return;
    }
    BeginCapture();
}

void CPirnelDlg::OnDestroy() {
    if (m_hotKey) m_hotKey->unregisterHotKey();
    if (m_tray) m_tray->hide();
    m_tray.reset();
    m_background.reset();
    m_currentBar = nullptr;
    for (auto& bar : m_bars) bar.reset();
    endWindowLock();
}

// ---- a capture

void CPirnelDlg::BeginCapture() {
    // A hot key or a second start during a capture does nothing.
    if (m_window->captureRunning()) return;
    // The editor looks for the capture window through the lock from its start
    // on. Without it the editor's wait ends early: the user is told so.
    if (!m_lock->acquire() && ReadCaptureCaller() == CaptureByMain) {
        LangTable texts(m_options.ui.languageCode(), kLanguageFile);
        const QString path = m_lock->path().isEmpty() ? QStringLiteral("pirnel-capture.lock") : m_lock->path();
        showMessage(LoadLangString(texts, QStringLiteral("gMsg"), 3).replace(u'|', u'\n') + path,
                    MB_OK | MB_ICONWARNING);
    }
    // Each capture starts with these flags reset, so the end record and tray state describe this
    // capture only.
    m_imageDelivered = false;
    m_inTray = false;
    m_captureOpen = true;
    if (m_background) m_background->hide();
    m_window->beginCapture();
}

void CPirnelDlg::DeliverCapture(int command) {
    // Only output codes during a running capture pass, and a delivery already in progress blocks
    // another.
    if (!m_window->captureRunning() || m_delivering || command < SNAPCMD_SAVE || command > SNAPCMD_TO_DRAWING) return;
    m_delivering = true;
    m_window->switchPenOff();
    // Save keeps its bar here; when the capture window is visible, DialogAboveCapture hides it
    // during the dialog.
    if (command != SNAPCMD_SAVE && m_currentBar) m_currentBar->hide();
    const QImage image = m_window->outputImage();
    if (command != SNAPCMD_SAVE) {
        // These end the capture at once: the frozen screen goes now, and a
        // message about a hand-over shows over the desktop.
        m_window->releaseKeyboard();
        m_window->hide();
    }
    {
        // The save dialog (and a message about a failed save) shows over
        // the frozen screen; the capture ends after it.
        const DialogAboveCapture above(*this, false);
        // m_imageDelivered is set only when the output reports success; a cancelled save leaves it
        // false.
        if (DeliverCaptureImage(command, image, m_window->callerCode(), m_output)) m_imageDelivered = true;
    }
    m_delivering = false;
    // Every output ends the capture, a cancelled save too.
    QMetaObject::invokeMethod(this, &CPirnelDlg::OnCancel, Qt::QueuedConnection);
}

void CPirnelDlg::closeCaptureWithoutImage() {
    // An output that is being made ends the capture itself.
    if (m_delivering) return;
    m_imageDelivered = false;
    QMetaObject::invokeMethod(this, &CPirnelDlg::OnCancel, Qt::QueuedConnection);
}

void CPirnelDlg::OnCancel() {
    // A capture ends once; the tray's exit ends the program without one.
    if (!m_captureOpen && !m_exitOnClose) return;
    m_captureOpen = false;
    // The order is: the bar goes, the window ends the capture, the end record is written with the
    // delivered flag, and the lock is released before the program waits or ends.
    ShowToolbar(false);
    m_window->endCapture();
    WriteCaptureEnd(m_imageDelivered);
    endWindowLock();
    if (m_exitOnClose) {
        emit finished();
        return;
    }
    HideToTray();
}

void CPirnelDlg::endWindowLock() { m_lock->release(); }

void CPirnelDlg::HideToTray() {
    // Without running in the background, the end of a capture ends the program.
    if (!m_settings.runBackground) {
        emit finished();
        return;
    }
    m_window->hide();
    // The tray icon is made only once, and only when a system tray exists. A click (Trigger) or a
    // context request opens the tray menu.
    if (!m_tray && QSystemTrayIcon::isSystemTrayAvailable()) {
        m_tray = std::make_unique<QSystemTrayIcon>(m_window->windowIcon());
        m_tray->setToolTip(kPirnelName);
        connect(m_tray.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context) OnTrayNotify();
        });
    }
    if (m_tray) m_tray->show();
    else showBackgroundWindow();
    m_inTray = true;
}

void CPirnelDlg::showBackgroundWindow() {
    if (!m_background) {
        LangTable texts(m_options.ui.languageCode(), kLanguageFile);
        auto window = std::make_unique<BackgroundWindow>();
        window->setObjectName(QStringLiteral("PirnelBackground"));
        window->setWindowTitle(kPirnelName);
        window->setWindowIcon(m_window->windowIcon());
        // Closing the background window runs Exit.
        window->onClose = [this] { RunMenuCommand(kMenuExit); };
        auto* note = new QLabel(LoadLangString(texts, QStringLiteral("gBKG"), 1), window.get());
        note->setObjectName(QStringLiteral("note"));
        note->setWordWrap(true);
        note->setMinimumWidth(360);
        const auto button = [&](const QString& name, const QString& text, unsigned command) {
            // Only the text before the first tab is shown on the button. Command 0 opens the tray
            // menu instead of running a command.
            auto* b = new QPushButton(QString(text).section(QLatin1Char('\t'), 0, 0), window.get());
            b->setObjectName(name);
            connect(b, &QPushButton::clicked, this, [this, command] {
                if (command == 0) OnTrayNotify();
                else RunMenuCommand(command);
            });
            return b;
        };
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(
            button(QStringLiteral("capture"), LoadLangString(texts, QStringLiteral("gPOP"), 1), kMenuCapture));
        buttons->addWidget(button(QStringLiteral("menu"), LoadLangString(texts, QStringLiteral("gBKG"), 2), 0));
        buttons->addStretch(1);
        buttons->addWidget(
            button(QStringLiteral("exit"), LoadLangString(texts, QStringLiteral("gPOP"), 2), kMenuExit));
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(note);
        layout->addLayout(buttons);
        // Where a tray's icon would be: the screen's bottom right corner,
        // clear of the windows being worked in, and without taking the focus.
        window->setAttribute(Qt::WA_ShowWithoutActivating);
        window->adjustSize();
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            // The window sits 16 pixels from the area's right edge and 48 from its bottom. For an
            // area ending at (1919, 1039) and a 400 by 120 window, that is (1503, 871).
            window->move(area.right() - window->width() - 16, area.bottom() - window->height() - 48);
        }
        m_background = std::move(window);
    }
    m_background->show();
    m_background->raise();
}

void CPirnelDlg::ShowToolbar(bool show) {
    // Every bar is hidden first, so at most one shows; hiding is all that happens when show is
    // false or no capture runs.
    for (auto& bar : m_bars)
        if (bar) bar->hide();
    if (!show || !m_window->captureRunning()) return;
    const int caller = m_window->callerCode();
    std::unique_ptr<pirnel::CDlgToolbar>& bar = m_bars[barIndexOf(caller)];
    // Bars are made on first use for a caller kind and kept for later captures.
    if (!bar) {
        bar = std::make_unique<pirnel::CDlgToolbar>(this, pirnel::CommandBarCodes(caller), m_options.programFolder,
                                                    m_options.ui.languageCode());
        // Only the X11 platform without a compositing manager gets the shaped, hard-edged bar.
        if (QGuiApplication::platformName() == QLatin1String("xcb") && !X11CompositingManagerRunning())
            bar->setShaped(true);
    }
    m_currentBar = bar.get();
    // The bar is placed anew each time, because the selection differs between requests.
    bar->move(pirnel::PlaceCommandBar(m_window->selection().toQRect(), bar->size(), m_window->imageSize(),
                                      m_window->virtualOrigin()));
    bar->Redraw();
    showCurrentBar();
}

void CPirnelDlg::showCurrentBar() {
    if (!m_currentBar) return;
    // Both are override-redirect windows: the one raised last lies on top,
    // with or without a window manager.
    m_currentBar->show();
    m_currentBar->raise();
}

bool CPirnelDlg::isCommandBar(const QWindow* window) const {
    // Used by the dialog filter to tell the bars' windows from other windows.
    for (const auto& bar : m_bars)
        if (bar && window && bar->windowHandle() == window) return true;
    return false;
}

// ---- menus

std::vector<PirnelMenuEntry> CPirnelDlg::TrayMenuEntries() const {
    // Run at start and Run in background are checked from the current settings; the numbers pick
    // gPOP texts.
    LangTable texts(m_options.ui.languageCode(), kLanguageFile);
    auto item = [&texts](int n) { return LoadLangString(texts, QStringLiteral("gPOP"), n); };
    return {
        {kMenuCapture, item(1), {}, false, {}},
        {kMenuHotKey, item(3), {}, false, {}},
        {kMenuOcr, item(11), {}, false, {}},
        {kMenuRunAtStart, item(4), {}, m_settings.runAtStart, {}},
        {kMenuRunBackground, item(5), {}, m_settings.runBackground, {}},
        {kMenuHelp, item(10), {}, false, {}},
        {kMenuExit, item(2), {}, false, {}},
    };
}

std::vector<PirnelMenuEntry> CPirnelDlg::CaptureMenuEntries() const {
    LangTable texts(m_options.ui.languageCode(), kLanguageFile);
    auto item = [&texts](int n) { return LoadLangString(texts, QStringLiteral("gPOP"), n); };
    const AnnotationModel& pen = m_window->annotation();
    std::vector<PirnelMenuEntry> pens;
    // The colour items take gPOP_1 texts from 1 and the width items from 6. Each is checked when
    // it matches the pen model's current index.
    for (int k = 0; k < kPenChoices; ++k)
        pens.push_back({unsigned(kMenuPenColour + k),
                        LoadLangString(texts, QStringLiteral("gPOP_1"), k + 1),
                        {},
                        pen.colourIndex() == k,
                        {}});
    // The empty entry has id 0 and no submenu, so fillMenu makes it a separator.
    pens.push_back({});
    for (int k = 0; k < kPenChoices; ++k)
        pens.push_back({unsigned(kMenuPenWidth + k),
                        LoadLangString(texts, QStringLiteral("gPOP_1"), k + 6),
                        {},
                        pen.widthIndex() == k,
                        {}});
    std::vector<PirnelMenuEntry> entries = {
        {kMenuHotKey, item(3), QStringLiteral("menu\\HotKey"), false, {}},
        {kMenuOcr, item(11), {}, false, {}},
        {},
        {kMenuRunAtStart, item(4), {}, m_settings.runAtStart, {}},
        {kMenuRunBackground, item(5), {}, m_settings.runBackground, {}},
        {},
        {0, item(6), {}, false, pens},
    };
    // Delete and undo appear only when strokes exist, and redo only when the model can redo.
    if (pen.hasStrokes()) {
        entries.push_back({kMenuDeleteStrokes, item(7), QStringLiteral("tb\\delete"), false, {}});
        entries.push_back({kMenuUndoStroke, item(8), QStringLiteral("tb\\undo"), false, {}});
    }
    if (pen.canRedo()) entries.push_back({kMenuRedoStroke, item(9), QStringLiteral("tb\\redo"), false, {}});
    entries.push_back({});
    entries.push_back({kMenuHelp, item(10), QStringLiteral("tb\\Help"), false, {}});
    return entries;
}

unsigned CPirnelDlg::track(CKwMenu& menu) {
    // When the cursorPos and trackMenu hooks are set, they replace the real cursor position and
    // menu tracking.
    const QPoint at = cursorPos ? cursorPos() : QCursor::pos();
    return trackMenu ? trackMenu(menu, at) : menu.TrackPopupMenu(at);
}

void CPirnelDlg::ShowContextMenu() {
    CKwMenu menu;
    fillMenu(menu, CaptureMenuEntries(), true);
    m_window->setMenuOpen(true);
    // The menu takes the keys while it is open (Esc closes it, not the capture).
    m_window->releaseKeyboard();
    const unsigned id = track(menu);
    m_window->setMenuOpen(false);
    // An id that matches no case in RunMenuCommand, such as one from a dismissed menu, does
    // nothing.
    RunMenuCommand(id);
    // The menu (and a dialog run from it) took the keyboard; the capture's
    // keys come back to the capture window.
    if (m_window->captureRunning()) {
        m_window->activateWindow();
        m_window->setFocus();
        m_window->grabKeyboard();
    }
}

void CPirnelDlg::OnTrayNotify() {
    CKwMenu menu;
    fillMenu(menu, TrayMenuEntries(), false);
    RunMenuCommand(track(menu));
}

void CPirnelDlg::RunMenuCommand(unsigned id) {
    // The checks are unsigned ranges, and saveHighlightSettings receives the id unchanged for both
    // colour and width.
    if (id >= unsigned(kMenuPenColour) && id < unsigned(kMenuPenColour + kPenChoices)) {
        m_window->saveHighlightSettings(int(id));
        if (m_currentBar) m_currentBar->Redraw();
        return;
    }
    if (id >= unsigned(kMenuPenWidth) && id < unsigned(kMenuPenWidth + kPenChoices)) {
        m_window->saveHighlightSettings(int(id));
        if (m_currentBar) m_currentBar->Redraw();
        return;
    }
    switch (id) {
    case kMenuCapture: BeginCapture(); break;
    case kMenuExit:
        // The flag lets OnCancel end the program even when no capture is open, and queuing lets
        // the menu close first.
        m_exitOnClose = true;
        QMetaObject::invokeMethod(this, &CPirnelDlg::OnCancel, Qt::QueuedConnection);
        break;
    case kMenuHotKey: EditHotKeySettings(); break;
    case kMenuOcr: EditOcrSettings(); break;
    case kMenuRunAtStart: RunAtStartup(); break;
    case kMenuRunBackground: SaveRunBackground(); break;
    case kMenuDeleteStrokes: m_window->deleteStrokes(); break;
    case kMenuUndoStroke: m_window->undoStroke(); break;
    case kMenuRedoStroke: m_window->redoStroke(); break;
    case kMenuHelp: OpenHelp(kHelpFile); break;
    default: break;
    }
}

// ---- settings

void CPirnelDlg::SaveRunBackground() { m_settings.runBackground = FlipRunBackground(); }

// The run-at-start check likewise takes the value SetRunAtStartup returns.
void CPirnelDlg::RunAtStartup() { m_settings.runAtStart = SetRunAtStartup(m_options.programPath); }

CPirnelDlg::DialogAboveCapture::DialogAboveCapture(CPirnelDlg& dlg, bool comeBack) : m_dlg(dlg), m_comeBack(comeBack) {
    // The depth rises before any early return, so the destructor's decrement always matches. Only
    // the outermost guard during a running capture does any work.
    const bool outer = dlg.m_dialogDepth++ == 0;
    if (!outer || !dlg.m_window->captureRunning()) return;
    // The dialog takes the keys, also when the capture window has gone
    // already (a message about a hand-over shows over the desktop).
    m_filter = std::make_unique<DialogsAboveCaptureFilter>(
        dlg.m_window.get(), [&dlg](QWindow* window) { return dlg.isCommandBar(window); });
    // m_active records whether the window was visible; only then are the keys released and the bar
    // hidden, and only then are they restored later.
    m_active = dlg.m_window->isVisible();
    if (!m_active) return;
    // The capture's keys come back afterwards.
    dlg.m_window->releaseKeyboard();
    if (dlg.m_currentBar) dlg.m_currentBar->hide();
}

CPirnelDlg::DialogAboveCapture::~DialogAboveCapture() {
    --m_dlg.m_dialogDepth;
    // The filter goes before the window takes the keyboard back.
    m_filter.reset();
    if (!m_active || !m_comeBack || !m_dlg.m_window->captureRunning()) return;
    m_dlg.m_window->raise();
    m_dlg.m_window->activateWindow();
    m_dlg.m_window->grabKeyboard();
    // The bar returns only once a selection is finished.
    if (m_dlg.m_window->selectionDone()) m_dlg.showCurrentBar();
}

QWidget* CPirnelDlg::dialogOwner() const {
    // A visible modal dialog owns a new dialog first, so nested dialogs stack. Otherwise the
    // visible capture window owns it; otherwise nothing does.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) return modal;
    if (m_window->captureRunning() && m_window->isVisible()) return m_window.get();
    return nullptr;
}

void CPirnelDlg::EditHotKeySettings() {
    // The guard lives for the whole dialog and restores the capture's keys when the method
    // returns.
    const DialogAboveCapture above(*this);
    LangTable texts(m_options.ui.languageCode(), kLanguageFile);
    CDlgGU dlg(dialogOwner());
    dlg.headerPicture = QStringLiteral("icons\\snap\\Pirnel.apx");
    dlg.widthFactor = 1.0f;
    dlg.heightFactor = 0.8f;
    dlg.title = LoadLangString(texts, QStringLiteral("gTT_1"), 1);
    dlg.pageFolder = QStringLiteral("hot_key");
    dlg.SetItemBool(0, kItemCtrl, m_settings.hotKeyCtrl);
    dlg.SetItemBool(0, kItemShift, m_settings.hotKeyShift);
    dlg.SetItemBool(0, kItemAlt, m_settings.hotKeyAlt);
    // The key is shown as a choice index from HotKeyChoiceOf.
    dlg.GetOrAddItem(0, kItemKey)->choice = HotKeyChoiceOf(m_settings.hotKeyVk);
    dlg.GetOrAddItem(0, kItemTitle)->text = dlg.title;
    // When runSettings is set it replaces DoModal; any answer but IDOK leaves the settings
    // unchanged.
    if ((runSettings ? runSettings(dlg) : dlg.DoModal()) != IDOK) return;
    m_settings.hotKeyCtrl = dlg.propertyList.GetItemBool(0, kItemCtrl);
    m_settings.hotKeyShift = dlg.propertyList.GetItemBool(0, kItemShift);
    m_settings.hotKeyAlt = dlg.propertyList.GetItemBool(0, kItemAlt);
    // A key the page does not offer becomes none.
    m_settings.hotKeyVk = HotKeyOfChoice(dlg.propertyList.GetItemChoice(0, kItemKey));
    // The new key replaces the old grab before the settings are written.
    if (m_hotKey) registerHotKey();
    WriteHotKeySettings(m_settings);
}

void CPirnelDlg::EditOcrSettings() {
    const DialogAboveCapture above(*this);
    RegKey key;
    OpenRegKey(kOcrKey, key);
    int mode = 0;
    // Missing values fall back to mode 0, 1.0 seconds and empty strings.
    ReadRegDword(key, QStringLiteral("SerOpt"), mode, 0);
    float waitSec = 1.0f;
    ReadRegFloat(key, QStringLiteral("WaitSec"), waitSec, 1.0f);
    QString token, localPath;
    ReadRegString(key, QStringLiteral("SimpleTeX_token"), token, QString());
    ReadRegString(key, QStringLiteral("LocalPath"), localPath, QString());

    LangTable dialogTexts(m_options.ui.languageCode(), QStringLiteral("DlgGU.xml"));
    OcrSettingsDialog dlg(dialogOwner(), [this] { OpenHelp(kOcrHelpFile); });
    dlg.widthFactor = 0.86f;
    dlg.heightFactor = 1.08f;
    dlg.title = LoadLangString(dialogTexts, QStringLiteral("gTT_1"), 4);
    dlg.pageFolder = QStringLiteral("OCR");
    dlg.GetOrAddItem(0, 0)->choice = mode;
    dlg.SetItemDouble(0, 1, waitSec);
    ParseItemValue(*dlg.GetOrAddItem(0, 2), token);
    // The stored path is offered only if it names an existing folder; otherwise the temporary
    // folder is offered.
    const bool folderSet = !localPath.isEmpty() && QFileInfo(localPath).isDir();
    ParseItemValue(*dlg.GetOrAddItem(0, 3), folderSet ? localPath : m_options.tempFolder);
    if ((runSettings ? runSettings(dlg) : dlg.DoModal()) != IDOK) return;
    WriteRegDword(key, QStringLiteral("SerOpt"), dlg.propertyList.GetItemChoice(0, 0));
    WriteRegFloat(key, QStringLiteral("WaitSec"), float(dlg.propertyList.GetItemDouble(0, 1)));
    WriteRegString(key, QStringLiteral("SimpleTeX_token"), dlg.propertyList.GetItemText(0, 2, false));
    // The "Desktop" and "Work folder" links leave their names in the field.
    WriteRegString(key, QStringLiteral("LocalPath"),
                   ResolveFolderLink(dlg.propertyList.GetItemText(0, 3, false), m_options.tempFolder));
}

void CPirnelDlg::OpenHelp(const QString& fileName) {
    const QString code = m_options.ui.languageCode();
    // An opener that fails later may find the window gone (the program ending).
    const QPointer<CPirnelDlg> self(this);
    OpenHelpDocumentFile(HelpDocumentPath(m_options.programFolder, code, fileName),
                         {code, QStringLiteral("ALL_MSG.xml"), QStringLiteral("gMSG_4")}, [self](const QString& text) {
                             if (!self) return;
                             const DialogAboveCapture above(*self);
                             showMessage(text, MB_OK | MB_ICONWARNING);
                         });
}

// ---- the command bar's owner

int CPirnelDlg::penState() const { return m_window->penState(); }

void CPirnelDlg::setPenState(int state) {
    // Any state other than off only switches the pen on from off; an armed or drawing pen stays as
    // it is.
    if (state == PenOff) m_window->switchPenOff();
    else if (m_window->penState() == PenOff) m_window->togglePen();
}

bool CPirnelDlg::handleCaptureKey(int key, Qt::KeyboardModifiers modifiers) {
    // The bar's keys are handled as the capture window's own keys.
    return m_window->handleKeyDown(key, modifiers);
}

}  // namespace toliva
