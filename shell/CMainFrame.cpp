/*
 * Builds the main window, a frame holding one view, and keeps its placement across runs: the
 * stored position and size are read from the settings key, clamped onto the union of all screens,
 * and written back on close. Each move and resize updates the remembered rectangle unless the
 * window is minimised, maximised or full screen. Work put in onFirstFrame runs once, on the
 * event-loop turn after the window is first exposed. Closing goes through OnClose, which the
 * document's save prompt can refuse. Files dropped from the desktop are either opened as documents
 * or handed to the sheet as a picture to recognise.
 */
#include "shell/CMainFrame.h"

#include "platform/RegKey.h"
#include "platform/SafeFile.h"
#include "sheet/CDlgTeXPromptBar.h"
#include "sheet/CKwEESheet.h"
#include "shell/CTolivaApp.h"
#include "shell/CTolivaDoc.h"
#include "shell/CTolivaView.h"
#include "shell/OfficeLink.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QTimer>
#include <QTimerEvent>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace toliva {
namespace {

// The stored placement and its defaults.
constexpr int kDefaultX = 0, kDefaultY = 0, kDefaultW = 1200, kDefaultH = 800;

// One side of the placement: the length at least minimum but at most the
// screen's, then the start inside [screenStart, screenStart + screenLength -
// length]. Computed wide, so that stored extremes cannot overflow.
void clampSpan(int storedStart, int storedLength, int minimum, int screenStart, int screenLength, int& start,
               int& length) {
    // std::clamp needs minimum to be at most screenLength, which the caller ensures. Example:
    // screen start 0 and length 1920, stored start 1800 and length 400, minimum 600: the length
    // becomes 600 and the start is clamped to at most 1320.
    const long long len = std::clamp<long long>(storedLength, minimum, screenLength);
    start = int(std::clamp<long long>(storedStart, screenStart, (long long)screenStart + screenLength - len));
    length = int(len);
}

}  // namespace

QStringList DroppedLocalPaths(const QMimeData* data) {
    QStringList paths;
    if (!data || !data->hasUrls()) return paths;
    // Only local-file URLs with a nonempty local path are kept; others are skipped silently.
    for (const QUrl& url : data->urls()) {
        // "file:" alone names no file. The path's bytes as the address
        // spells them: a name that is not valid UTF-8 keeps its bytes (a
        // host, as QUrl::toLocalFile gives it, goes before as "//host").
        if (!url.isLocalFile() || url.toLocalFile().isEmpty()) continue;
        // Undoes the percent escapes of the still-encoded path to get raw bytes, and hands those
        // to DecodeFileName.
        QString path = DecodeFileName(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
        if (!url.host().isEmpty()) path.prepend(QStringLiteral("//") + url.host());
        if (!path.isEmpty()) paths << path;
    }
    return paths;
}

QRect ClampFramePlacement(int x, int y, int width, int height, const QRect& virtualScreen) {
    // With no screen area known, the origin is used and only the size is bounded, by the minimum
    // and Qt's widget limit.
    if (virtualScreen.isEmpty())
        return QRect(0, 0, std::clamp(width, kMinFrameWidth, QWIDGETSIZE_MAX),
                     std::clamp(height, kMinFrameHeight, QWIDGETSIZE_MAX));
    int left = 0, top = 0, w = 0, h = 0;
    // The minimum is capped at the screen size, so a screen smaller than the minimum frame still
    // gets a frame that fits.
    clampSpan(x, width, std::min(kMinFrameWidth, virtualScreen.width()), virtualScreen.x(), virtualScreen.width(),
              left, w);
    clampSpan(y, height, std::min(kMinFrameHeight, virtualScreen.height()), virtualScreen.y(), virtualScreen.height(),
              top, h);
    return QRect(left, top, w, h);
}

QRect DesktopVirtualScreen() {
    QRect area;
    // The union of every screen's geometry. It is empty when there are no screens, which
    // ClampFramePlacement treats as an unknown area.
    for (const QScreen* screen : QGuiApplication::screens()) area = area.united(screen->geometry());
    return area;
}

DroppedFiles ClassifyDroppedFiles(const QStringList& paths) {
    static const QStringList kPictures = {QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                          QStringLiteral("png"), QStringLiteral("gif"), QStringLiteral("tiff")};
    static const QStringList kMetafiles = {QStringLiteral("emf"), QStringLiteral("wmf")};
    DroppedFiles drop;
    for (const QString& path : paths) {
        const QString name = QFileInfo(path).fileName();
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toLower();
        // Files ending in .afx are collected as documents. Any other file, known or not, clears
        // documentsOnly, and when several pictures are dropped the last one wins. A name with no
        // dot has an empty extension.
        if (extension == QLatin1String("afx")) {
            drop.documents << path;
            continue;
        }
        drop.documentsOnly = false;
        if (kPictures.contains(extension)) {
            drop.picture = path;
            drop.pictureIsMetafile = false;
        } else if (kMetafiles.contains(extension)) {
            drop.picture = path;
            drop.pictureIsMetafile = true;
        }
    }
    return drop;
}

// ---- the frame

CMainFrame::CMainFrame(CTolivaApp& app) : QWidget(nullptr), m_app(app) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The minimum width depends on whether the library panel option is on.
    m_nMinTrackWidth = app.context().option(OptLibraryPanel) ? kMinTrackWidthWithPanel : kMinTrackWidthPlain;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new CTolivaView(app, this);
    layout->addWidget(m_view);
    setMinimumSize(m_nMinTrackWidth, kMinTrackHeight);
    // Places the window from the stored settings before it is first shown.
    PreCreateWindow();
    // Files dropped from the desktop (the view takes the drops it knows).
    setAcceptDrops(true);
    UpdateFrameTitle();
}

CMainFrame::~CMainFrame() = default;

// ---- placement and size

void CMainFrame::PreCreateWindow() {
    RegKey key;
    OpenRegKey(kAppSettingsKey, key);
    int x = kDefaultX, y = kDefaultY, w = kDefaultW, h = kDefaultH;
    ReadRegDword(key, QStringLiteral("MF_X"), x, kDefaultX);
    ReadRegDword(key, QStringLiteral("MF_Y"), y, kDefaultY);
    ReadRegDword(key, QStringLiteral("MF_W"), w, kDefaultW);
    ReadRegDword(key, QStringLiteral("MF_H"), h, kDefaultH);

    // The app's virtualScreen hook, when set, supplies the screen area; otherwise it is the union
    // of the screens. The area is also copied into the app settings.
    const QRect screen = m_app.virtualScreen ? m_app.virtualScreen() : DesktopVirtualScreen();
    AppSettings& settings = m_app.settings();
    settings.virtualLeft = screen.x();
    settings.virtualTop = screen.y();
    settings.virtualWidth = screen.width();
    settings.virtualHeight = screen.height();

    const QRect placement = ClampFramePlacement(x, y, w, h, screen);
    move(placement.topLeft());
    resize(placement.size());
    // The remembered placement starts as the clamped one, so closing without a move or resize
    // stores the clamped values.
    m_rcRemembered = placement;
}

void CMainFrame::SetMinTrackWidth(int width) {
    m_nMinTrackWidth = width;
    setMinimumSize(m_nMinTrackWidth, kMinTrackHeight);
}

void CMainFrame::OnSize() {
    // True in any of the minimised, maximised or full-screen states.
    m_bMinOrMax = (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) != 0;
}

void CMainFrame::OnExitSizeMove() {
    if (m_view)
        if (TeXPromptDriver* prompt = m_view->promptDriver()) prompt->PlacePromptBar(true);
    // Only normal-state geometry is remembered, so a window closed while maximised keeps its
    // earlier normal size for the next run.
    if (!m_bMinOrMax) m_rcRemembered = QRect(pos(), size());
}

void CMainFrame::StorePlacement() const {
    RegKey key;
    // If the key cannot be opened, nothing is written.
    if (!OpenRegKey(kAppSettingsKey, key)) return;
    WriteRegDword(key, QStringLiteral("MF_X"), m_rcRemembered.x());
    WriteRegDword(key, QStringLiteral("MF_Y"), m_rcRemembered.y());
    WriteRegDword(key, QStringLiteral("MF_W"), m_rcRemembered.width());
    WriteRegDword(key, QStringLiteral("MF_H"), m_rcRemembered.height());
}

void CMainFrame::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) OnSize();
    QWidget::changeEvent(event);
}

// The window system reports no end of a move or size loop: every move and
// size change counts as one.
void CMainFrame::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // OnSize must update the state before OnExitSizeMove reads it.
    OnSize();
    OnExitSizeMove();
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    OnSize();
    OnExitSizeMove();
}

// ---- showing and the title

void CMainFrame::ActivateFrame() {
    const CTolivaDoc* doc = m_app.document();
    const bool embedded = m_app.m_bRunEmbedded || (doc && doc->IsEmbedded());
    // The first activation of an embedded run hides the frame; later activations show it.
    if (m_bFirstActivation && embedded) {
        m_bFirstActivation = false;
        hide();
        return;
    }
    show();
    // The window paints its frame as it is first exposed, within that
    // event; the work after it runs at the next turn.
    if (!onFirstFrame || !windowHandle()) return;
    if (windowHandle()->isExposed()) RunFirstFrameWorkLater();
    else windowHandle()->installEventFilter(this);
}

void CMainFrame::RunFirstFrameWorkLater() {
    QTimer::singleShot(0, this, [this] {
        if (!onFirstFrame) return;
        // Taken out and cleared before it runs, so queued timers or work that sets onFirstFrame
        // again do not repeat the same work.
        const std::function<void()> work = std::move(onFirstFrame);
        onFirstFrame = nullptr;
        work();
    });
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        // The filter is removed at the first exposure, so the work is queued only once.
        watched->removeEventFilter(this);
        RunFirstFrameWorkLater();
    }
    return QWidget::eventFilter(watched, event);
}

void CMainFrame::UpdateFrameTitle() {
    if (m_view) m_view->UpdateWindowTitle();
    else setWindowTitle(QString::fromLatin1(CTolivaApp::kAppTitle));
}

// ---- closing

void CMainFrame::SetCloseTimer() { m_closeTimer.start(kCloseTimerMs, this); }

void CMainFrame::OnTimer(int id) {
    // Only the close timer is handled.
    if (id != kCloseTimer) return;
    m_closeTimer.stop();
    close();
}

void CMainFrame::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_closeTimer.timerId()) {
        OnTimer(kCloseTimer);
        return;
    }
    QWidget::timerEvent(event);
}

bool CMainFrame::OnClose() {
    CTolivaDoc* doc = m_app.document();
    if (doc) {
        // m_bClosing stays set while closing, and is cleared again if the save prompt cancels the
        // close.
        doc->m_bClosing = true;
        if (doc->IsEmbedded()) {
            // For an embedded document, the metafile cache is rendered and onEmbeddedChanged is
            // told before any save prompt.
            if (m_view) m_view->RenderMetafileCache(false);
            if (doc->onEmbeddedChanged) doc->onEmbeddedChanged();
            // After a job the document has been saved: close at once, and
            // the hidden window's placement is not kept.
            if (doc->m_nJobCode > 1) return true;
        }
    }
    // The placement is stored even when the save prompt then cancels the close.
    StorePlacement();
    if (doc && !doc->SaveModified()) {
        doc->m_bClosing = false;
        return false;
    }
    return true;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (!OnClose()) {
        event->ignore();
        return;
    }
    event->accept();
    // An accepted close stops any pending close timer and notifies the OfficeLink, if there is
    // one.
    m_closeTimer.stop();
    if (OfficeLink* link = m_app.officeLink()) link->Notify(QStringLiteral("closed"));
    // The program ends with its one window, shown or hidden.
    if (m_app.quitWithFrame) QCoreApplication::quit();
}

// ---- dropped files

void CMainFrame::OnDropFiles(const QStringList& paths) {
    const DroppedFiles drop = ClassifyDroppedFiles(paths);
    // When only documents were dropped, each one is opened. Otherwise no document is opened, and
    // only the last picture, if there is one, goes to the sheet.
    if (drop.documentsOnly) {
        activateWindow();
        for (const QString& path : drop.documents) m_app.OpenDocumentFile(path);
        return;
    }
    if (!drop.picture.isEmpty() && m_view && m_view->sheet())
        m_view->sheet()->RecognizeImageFile(drop.picture, drop.pictureIsMetafile);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // A drag is accepted only when it carries at least one local file path.
    if (!DroppedLocalPaths(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void CMainFrame::dragMoveEvent(QDragMoveEvent* event) {
    if (!DroppedLocalPaths(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    const QStringList paths = DroppedLocalPaths(event->mimeData());
    if (paths.isEmpty()) return;
    event->acceptProposedAction();
    OnDropFiles(paths);
}

}  // namespace toliva
