/*
 * Runs one capture in this window. beginCapture freezes the virtual screen into a colour image and
 * a grey copy, gives the model the window tree and covers the screen. Mouse and key events then go
 * either to the model, which holds the selection, or to the pen, which holds the strokes.
 * compose() rebuilds m_composition in this order: grey image, the selection in colour, strokes,
 * magnifier, marching frame and size label; paintEvent only copies it to the screen. Timer 1 steps
 * the snap animation and hands over to timer 2, which walks the frame in place; outputImage cuts
 * the selection from the colour image.
 */
#include "capture/CaptureWindow.h"

#include "platform/CaptureHandoff.h"
#include "platform/RegKey.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QTimerEvent>

#include <algorithm>

namespace toliva {

namespace {

// The window's own ids for its two timers, as tickTimer and timerActive take them; timerEvent maps
// Qt's timer ids to these.
constexpr int kSnapTimer = 1;
constexpr int kMarchTimer = 2;

// The pen cursor: a slanted highlighter with its tip at the hot spot.
QCursor PenCursor() {
    // Built once, on first use, and kept from then on; the hot spot (2,30) is the point of the
    // black tip triangle.
    static const QCursor cursor = [] {
        QPixmap pix(32, 32);
        pix.fill(Qt::transparent);
        QPainter p(&pix);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath body;
        body.moveTo(2, 30);
        body.lineTo(6, 20);
        body.lineTo(22, 4);
        body.lineTo(28, 10);
        body.lineTo(12, 26);
        body.closeSubpath();
        p.setPen(QPen(Qt::black, 1.5));
        p.setBrush(QColor(255, 255, 51));
        p.drawPath(body);
        p.setBrush(Qt::black);
        QPainterPath tip;
        tip.moveTo(2, 30);
        tip.lineTo(6, 20);
        tip.lineTo(12, 26);
        tip.closeSubpath();
        p.drawPath(tip);
        p.end();
        return QCursor(pix, 2, 30);
    }();
    return cursor;
}

// The style hint gives Qt a monospace fallback when the named family is not installed.
QFont SizeLabelFont() {
    QFont f(QStringLiteral("Consolas"));
    f.setStyleHint(QFont::Monospace);
    f.setWeight(QFont::Normal);
    f.setPointSizeF(11.2);
    return f;
}

}  // namespace

// Pen indexes come from the capture key, with 0 (colour) and 2 (width) when the key or a value is
// missing; the default sleeper blocks the thread.
CaptureWindow::CaptureWindow(DesktopSource& desktop, QWidget* parent)
    : QWidget(parent,
              Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint),
      m_desktop(desktop),
      m_sleep([](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }) {
    // paintEvent covers every pixel (black or the whole composition), so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    RegKey key;
    int colour = 0, width = 2;
    if (OpenRegKey(kCaptureRegKey, key)) {
        ReadRegDword(key, QStringLiteral("HL_Color"), colour, 0);
        ReadRegDword(key, QStringLiteral("HL_Size"), width, 2);
    }
    m_pen.setIndexes(colour, width);
}

CaptureWindow::~CaptureWindow() = default;

// --- a capture ---------------------------------------------------------------------

bool CaptureWindow::beginCapture() {
    // A second call while a capture runs changes nothing and returns false.
    if (m_running) return false;
    // Drops the strokes before anything else; the caller code is only read at the end, where the
    // pen is reset again with it.
    m_pen.reset(0);
    m_running = true;
    m_rightDown = false;
    m_penLeft = false;
    m_timer1.stop();
    m_timer2.stop();
    m_screen = m_desktop.virtualScreen();
    // Waits once, then clears the flag; only setFirstCaptureDelayPending(true) makes a later
    // capture wait again.
    if (m_firstDelayPending) {
        m_firstDelayPending = false;
        if (m_sleep) m_sleep(kFirstCaptureDelayMs);
    }
    // The window is hidden while the tree is read, and left out of it.
    hide();
    // Only on X is the window's id one the desktop knows.
    const bool onX = QGuiApplication::platformName() == QLatin1String("xcb");
    // Checking WA_WState_Created first keeps winId() from creating a native window just to read
    // its id; 0 means nothing is left out of the tree.
    const uint64_t self = onX && testAttribute(Qt::WA_WState_Created) ? static_cast<uint64_t>(winId()) : 0;
    m_model.begin(m_screen.size(), m_desktop.windowTree(m_screen.topLeft(), self));
    // An empty virtual screen skips the grab, so m_grabbed becomes false: compose does nothing,
    // paintEvent paints black and outputImage is null.
    m_colour = m_screen.isEmpty() ? QImage() : m_desktop.grab(m_screen);
    // A grab of another size is stretched to the screen size, so one image pixel matches one model
    // pixel.
    if (!m_colour.isNull() && m_colour.size() != m_screen.size()) m_colour = m_colour.scaled(m_screen.size());
    // 32-bit pixels let drawMarchingFrame write QRgb values straight into the scan lines.
    if (!m_colour.isNull()) m_colour = m_colour.convertToFormat(QImage::Format_RGB32);
    m_grey = MakeGreyImage(m_colour);
    m_grabbed = !m_colour.isNull() && !m_grey.isNull();
    compose();

    // The image is in device pixels; the window's geometry and the mouse
    // are in Qt's logical pixels, smaller by the screen's pixel ratio.
    QScreen* screen = QGuiApplication::primaryScreen();
    // With a ratio of 1.5, a 3840x2160 screen at (0,0) gives a 2560x1440 window, and the mouse at
    // logical (100,40) is image pixel (150,60).
    m_dpr = screen && screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
    if (m_dpr == 1.0) setGeometry(m_screen);
    else
        setGeometry(
            QRect((QPointF(m_screen.topLeft()) / m_dpr).toPoint(), (QSizeF(m_screen.size()) / m_dpr).toSize()));
    show();
    raise();
    activateWindow();
    setFocus();
    grabKeyboard();

    RegKey key;
    int caller = 0;
    // A missing key or value gives caller 0; the pen is reset with that code, then the cursor is
    // set to match.
    if (OpenRegKey(kCaptureRegKey, key)) ReadRegDword(key, kCaptureCallerValue, caller, 0);
    m_caller = caller;
    m_pen.reset(caller);
    updateCursor(cursorPoint());
    update();
    return true;
}

void CaptureWindow::endCapture() {
    // Repeated calls return at once; both timers stop, so no tick runs on a hidden window.
    if (!m_running) return;
    m_running = false;
    m_timer1.stop();
    m_timer2.stop();
    m_rightDown = false;
    m_penLeft = false;
    releaseKeyboard();
    releaseMouse();
    hide();
}

// --- the output --------------------------------------------------------------------

QImage CaptureWindow::outputImage() const {
    // The strokes are in image pixels; shifting by minus the corner moves a stroke point at
    // (120,60) to (20,10) for a selection starting at (100,50).
    const CaptureRect r = m_model.outputRect();
    if (!m_grabbed || r.isEmpty()) return {};
    QImage out = m_colour.copy(r.toQRect());
    if (out.isNull()) return {};
    if (m_pen.allowed() && m_pen.hasStrokes()) {
        QPainter p(&out);
        DrawAnnotations(p, m_pen.strokes(), QPoint(-r.left, -r.top));
    }
    return out;
}

// --- composition -------------------------------------------------------------------

void CaptureWindow::compose() {
    // Without a grab there is nothing to compose, and paintEvent shows black.
    if (!m_grabbed) return;
    m_composition = m_grey.copy();
    QPainter p(&m_composition);
    const CaptureRect clip = m_model.outputRect();
    if (!clip.isEmpty()) p.drawImage(QPoint(clip.left, clip.top), m_colour, clip.toQRect());
    const bool magnifier = m_model.showsMagnifier();
    if (magnifier || m_pen.hasStrokes()) {
        p.setRenderHint(QPainter::Antialiasing, true);
        if (m_pen.allowed() && m_pen.hasStrokes()) DrawAnnotations(p, m_pen.strokes(), QPoint());
        if (magnifier) drawMagnifier(p);
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    // Each composition restarts the march, so the frame is drawn here from the phase that follows
    // the reset.
    m_model.resetMarch();
    // The painter is ended before the frame is written into the pixels directly, then begun again
    // so the label lies on top of the frame.
    p.end();
    drawMarchingFrame(m_model.advanceMarch());
    p.begin(&m_composition);
    drawSizeLabel(p);
}

void CaptureWindow::redraw() {
    compose();
    update();
}

void CaptureWindow::drawMagnifier(QPainter& p) const {
    const MagnifierPlacement m = PlaceMagnifier(m_model.imageSize(), m_model.selectionDone(), m_model.selection(),
                                                m_model.grabbed(), m_model.currentPoint());
    // The lens is kMagnifierDiameter across, centred on m.centre; the source square around m.point
    // is scaled without smoothing, so each pixel shows as a block.
    const int half = kMagnifierDiameter / 2;
    const QRect lens(m.centre.x() - half, m.centre.y() - half, kMagnifierDiameter, kMagnifierDiameter);
    // Pixels outside the image come out black.
    const QImage source = m_colour.copy(m.point.x() - kMagnifierSource / 2, m.point.y() - kMagnifierSource / 2,
                                        kMagnifierSource, kMagnifierSource);
    p.save();
    QPainterPath circle;
    circle.addEllipse(QRectF(lens));
    p.setClipPath(circle);
    p.drawImage(lens, source.scaled(lens.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
    p.setClipping(false);
    // The mark: dashed one-pixel lines.
    p.setRenderHint(QPainter::Antialiasing, false);
    // Each mark line is plotted point by point: the step is the sign of each difference, so a line
    // from (10,4) to (14,4) gives n = 4, step (1,0) and five points coloured DashColourAt(0) to
    // DashColourAt(4).
    for (const MarkLine& line : MagnifierMarkLines(m.centre, m.mark)) {
        const QPoint d = line.to - line.from;
        const int n = std::max(std::abs(d.x()), std::abs(d.y()));
        const QPoint step(d.x() > 0 ? 1 : (d.x() < 0 ? -1 : 0), d.y() > 0 ? 1 : (d.y() < 0 ? -1 : 0));
        for (int i = 0; i <= n; ++i) {
            p.setPen(QColor::fromRgb(DashColourAt(i)));
            p.drawPoint(line.from + step * i);
        }
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(Qt::NoBrush);
    // One pixel smaller than the lens, so the ring's pen stays on the lens's edge.
    const QRectF ring(lens.x(), lens.y(), kMagnifierDiameter - 1, kMagnifierDiameter - 1);
    // The three rings lie over each other: only the widest, faintest pen reaches the outside, and
    // the centre line gets all three alphas.
    const int widths[3] = {4, 3, 2};
    const int alphas[3] = {5, 55, 105};
    for (int i = 0; i < 3; ++i) {
        QColor c = QColor::fromRgb(kLensRing);
        c.setAlpha(alphas[i]);
        p.setPen(QPen(c, widths[i]));
        p.drawEllipse(ring);
    }
    p.restore();
}

// The colour of each point comes from its index on the path, and the phase shifts the path, which
// makes the dashes walk. Points off the image are skipped. The direct QRgb write relies on
// m_composition having 32-bit pixels.
void CaptureWindow::drawMarchingFrame(int phase) {
    // Straight into the pixels: the frame is one pixel wide and walks.
    QImage& img = m_composition;
    const int w = img.width(), h = img.height();
    const std::vector<QPoint> path = MarchingFramePath(m_model.selection(), phase);
    for (size_t i = 0; i < path.size(); ++i) {
        const QPoint& pt = path[i];
        if (pt.x() < 0 || pt.y() < 0 || pt.x() >= w || pt.y() >= h) continue;
        reinterpret_cast<QRgb*>(img.scanLine(pt.y()))[pt.x()] = DashColourAt(static_cast<int>(i));
    }
}

void CaptureWindow::drawSizeLabel(QPainter& p) const {
    const CaptureRect s = m_model.selection();
    const QString text = SizeLabelText(s);
    // The box is as wide as the text's advance and as tall as the font, placed where
    // SizeLabelPlace says.
    const QPoint at = SizeLabelPlace(s);
    p.save();
    p.setFont(SizeLabelFont());
    const QFontMetrics fm(p.font());
    const QRect box(at, QSize(fm.horizontalAdvance(text), fm.height()));
    p.fillRect(box, QColor::fromRgb(kLabelBackground));
    p.setPen(QColor::fromRgb(kLabelText));
    p.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
    p.restore();
}

void CaptureWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!m_grabbed || m_composition.isNull()) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    // Setting the ratio on this copy only, Qt draws it at logical size with one image pixel per
    // device pixel, and m_composition keeps ratio 1 for the drawing code.
    QImage view = m_composition;  // shares the pixels
    view.setDevicePixelRatio(m_dpr);
    p.drawImage(QPointF(0, 0), view);
}

QPoint CaptureWindow::toImage(QPointF logical) const { return (logical * m_dpr).toPoint(); }

QPoint CaptureWindow::cursorPoint() const { return toImage(QPointF(mapFromGlobal(QCursor::pos()))); }

// The image rectangle is converted to logical pixels, rounded outwards and widened by one, so
// rounding never leaves an edge pixel unrepainted.
void CaptureWindow::updateImageRect(const QRect& r) {
    if (m_dpr == 1.0) update(r);
    else update(QRectF(QPointF(r.topLeft()) / m_dpr, QSizeF(r.size()) / m_dpr).toAlignedRect().adjusted(-1, -1, 1, 1));
}

// --- timers ------------------------------------------------------------------------

void CaptureWindow::startTimer1() {
    // Only one timer runs at a time; each start stops the other.
    m_timer2.stop();
    m_timer1.start(kSnapTimerMs, this);
}

void CaptureWindow::startTimer2() {
    m_timer1.stop();
    m_timer2.start(kMarchTimerMs, this);
}

bool CaptureWindow::timerActive(int id) const {
    return id == kSnapTimer ? m_timer1.isActive() : (id == kMarchTimer ? m_timer2.isActive() : false);
}

void CaptureWindow::tickTimer(int id) {
    if (id == kSnapTimer) {
        // When the model reports the snap animation finished, the marching frame takes over; every
        // tick composes the picture again.
        if (m_model.tickAnimation()) startTimer2();
        redraw();
    } else if (id == kMarchTimer) {
        // A march tick only rewrites the frame's pixels and repaints four one-pixel strips.
        // QRect's right() and bottom() are the last pixels inside: a selection with left 10 and
        // right 20 gives column 19.
        if (!m_grabbed) return;
        drawMarchingFrame(m_model.advanceMarch());
        const QRect r = m_model.selection().toQRect();
        updateImageRect(QRect(r.left(), r.top(), r.width(), 1));
        updateImageRect(QRect(r.left(), r.bottom(), r.width(), 1));
        updateImageRect(QRect(r.left(), r.top(), 1, r.height()));
        updateImageRect(QRect(r.right(), r.top(), 1, r.height()));
    }
}

void CaptureWindow::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_timer1.timerId()) tickTimer(kSnapTimer);
    else if (event->timerId() == m_timer2.timerId()) tickTimer(kMarchTimer);
    else QWidget::timerEvent(event);
}

// --- cursor ------------------------------------------------------------------------

Qt::CursorShape CaptureWindow::cursorShapeAt(QPoint point) const {
    // The order matters: an open menu wins over the pen, and the pen cursor wins even when no
    // capture runs.
    if (m_menuOpen) return Qt::ArrowCursor;
    // BitmapCursor only marks the pen here; updateCursor swaps in PenCursor().
    if (m_pen.penState() != PenOff) return Qt::BitmapCursor;  // the pen
    if (!m_running) return Qt::ArrowCursor;
    if (!m_model.selectionDone()) return Qt::CrossCursor;
    switch (m_model.hitForCursor(point)) {
    case HitLeft | HitTop:
    case HitRight | HitBottom: return Qt::SizeFDiagCursor;
    case HitCentre | HitTop:
    case HitCentre | HitBottom: return Qt::SizeVerCursor;
    case HitRight | HitTop:
    case HitLeft | HitBottom: return Qt::SizeBDiagCursor;
    case HitLeft | HitMiddle:
    case HitRight | HitMiddle: return Qt::SizeHorCursor;
    case HitInside: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

void CaptureWindow::updateCursor(QPoint point) {
    const Qt::CursorShape shape = cursorShapeAt(point);
    if (shape == Qt::BitmapCursor) setCursor(PenCursor());
    else setCursor(shape);
}

void CaptureWindow::setMenuOpen(bool open) {
    m_menuOpen = open;
    updateCursor(cursorPoint());
}

// --- mouse -------------------------------------------------------------------------

void CaptureWindow::mousePressEvent(QMouseEvent* event) {
    const QPoint p = toImage(event->position());
    if (event->button() == Qt::LeftButton) leftPress(p);
    else if (event->button() == Qt::RightButton) rightPress(p);
    updateCursor(p);
}

void CaptureWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = toImage(event->position());
    // While the left button is down, the move belongs to the drag or the stroke.
    if (event->buttons() & Qt::LeftButton) {
        leftMove(p);
    } else if (m_running) {
        // With no button down, a drawing pen takes the move first; before the selection is done,
        // hovering may redraw or start the snap animation on timer 1.
        if (m_pen.penState() == PenDrawing) {
            if (m_pen.moveArrow(p)) redraw();
        } else if (!m_model.selectionDone()) {
            switch (m_model.hover(p)) {
            case CaptureModel::Hover::Nothing: break;
            case CaptureModel::Hover::Redraw: redraw(); break;
            case CaptureModel::Hover::AnimationStarted: startTimer1(); break;
            }
        }
    }
    updateCursor(p);
}

void CaptureWindow::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = toImage(event->position());
    if (event->button() == Qt::LeftButton) leftRelease(p);
    else if (event->button() == Qt::RightButton) rightRelease(p);
    updateCursor(p);
}

void CaptureWindow::leftPress(QPoint p) {
    if (!m_running) return;
    // An armed pen turns the left press into a freehand stroke instead of a selection; m_penLeft
    // records that the left button owns it.
    if (m_pen.penState() == PenArmed) {
        m_pen.beginFreehand();
        m_penLeft = true;
        m_pen.collect(p);
        update();
        return;
    }
    setFocus();
    m_model.pressLeft(p);
    // The bar hides on every selection press and returns in leftRelease only when the model
    // accepts the release.
    emit commandBarRequested(false);
}

void CaptureWindow::leftMove(QPoint p) {
    if (!m_running) return;
    if (m_penLeft && m_pen.penState() == PenDrawing) {
        // Each new segment is painted straight into the composition; the redraw in leftRelease
        // replaces it with the composed strokes.
        if (const std::optional<QLine> segment = m_pen.collect(p)) drawLiveSegment(*segment);
        return;
    }
    if (m_model.leftDown() && m_model.dragLeft(p)) redraw();
}

void CaptureWindow::leftRelease(QPoint) {
    if (!m_running) return;
    if (m_penLeft) {
        m_penLeft = false;
        if (m_pen.penState() == PenDrawing) m_pen.finishFreehand();
        redraw();
        return;
    }
    if (m_model.releaseLeft()) {
        redraw();
        emit commandBarRequested(true);
    }
}

void CaptureWindow::drawLiveSegment(const QLine& segment) {
    if (!m_grabbed) return;
    QPainter p(&m_composition);
    const float w = FreehandPenWidth(m_pen.widthIndex());
    p.setPen(QPen(QColor::fromRgb(PenColour(m_pen.colourIndex())), w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(segment);
    // Width plus 2 covers the round caps: a width of 3 widens the repainted box by 5 on each side.
    const int m = static_cast<int>(w) + 2;
    updateImageRect(QRect(segment.p1(), segment.p2()).normalized().adjusted(-m, -m, m, m));
}

void CaptureWindow::rightPress(QPoint p) {
    if (!m_running) return;
    setFocus();
    m_rightDown = true;
    if (m_pen.pressRight(p)) redraw();
}

void CaptureWindow::rightRelease(QPoint p) {
    if (!m_running) return;
    if (m_pen.releaseRight(p)) redraw();
    m_rightDown = false;
}

// --- keys --------------------------------------------------------------------------

bool CaptureWindow::handleKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    // Returns false outside a capture, so keyPressEvent passes the key to QWidget.
    if (!m_running) return false;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool plain = !(modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier));
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        m_model.arrowKey(key, ctrl);
        redraw();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: emit deliverRequested(SNAPCMD_COPY); return true;
    case Qt::Key_Escape:
        if (m_pen.penState() == PenOff) {
            // m_cancelling stops a second cancelRequested while the first one is being answered,
            // for instance by a close that comes during it.
            if (!m_cancelling) {
                m_cancelling = true;
                emit cancelRequested();
                m_cancelling = false;
            }
            return true;
        }
        // With the pen on, Esc goes to the pen with the buttons that are drawing; the picture and
        // the bar only change when the pen reports a change.
        if (m_pen.escape(m_penLeft, m_rightDown)) {
            m_penLeft = false;
            redraw();
            emit penChanged();
            updateCursor(cursorPoint());
        }
        return true;
    case Qt::Key_Space:
        // Space only arms the pen from off, and only when the pen is allowed; otherwise the key is
        // not taken.
        if (m_pen.penState() == PenOff && m_pen.allowed()) {
            m_pen.arm();
            emit penChanged();
            updateCursor(cursorPoint());
            return true;
        }
        return false;
    case Qt::Key_Delete:
    case Qt::Key_Backspace: deleteStrokes(); return true;
    default: break;
    }
    if (ctrl && key == Qt::Key_Z) {
        undoStroke();
        return true;
    }
    if (ctrl && key == Qt::Key_Y) {
        redoStroke();
        return true;
    }
    // Ctrl+Z and Ctrl+Y are handled above, so a plain Y reaches the colour keys below; any other
    // modifier leaves the key untaken.
    if (!plain) return false;
    if (key >= Qt::Key_1 && key <= Qt::Key_5) {
        // Keys 1 to 5 give kMenuPenWidth + 0 to 4; key 3 chooses kMenuPenWidth + 2.
        saveHighlightSettings(kMenuPenWidth + (key - Qt::Key_1));
        return true;
    }
    // The letters follow the colour indexes 0 to kPenChoices - 1.
    static constexpr int kColourKeys[kPenChoices] = {Qt::Key_R, Qt::Key_G, Qt::Key_B, Qt::Key_Y, Qt::Key_P};
    for (int k = 0; k < kPenChoices; ++k) {
        if (key == kColourKeys[k]) {
            saveHighlightSettings(kMenuPenColour + k);
            return true;
        }
    }
    return false;
}

void CaptureWindow::keyPressEvent(QKeyEvent* event) {
    if (!handleKeyDown(event->key(), event->modifiers())) QWidget::keyPressEvent(event);
}

void CaptureWindow::closeEvent(QCloseEvent* event) {
    if (m_running) {
        // Closing the window ends the capture the one way: without an image.
        event->ignore();
        if (!m_cancelling) {
            m_cancelling = true;
            emit cancelRequested();
            m_cancelling = false;
        }
        return;
    }
    QWidget::closeEvent(event);
}

// --- the pen -----------------------------------------------------------------------

void CaptureWindow::refreshAfterPenChange() {
    emit penChanged();
    updateCursor(cursorPoint());
}

void CaptureWindow::togglePen() {
    m_pen.togglePen();
    m_penLeft = false;
    refreshAfterPenChange();
}

void CaptureWindow::switchPenOff() {
    // penChanged and the cursor update only follow when the pen was on.
    const bool was = m_pen.penState() != PenOff;
    m_pen.switchOff();
    m_penLeft = false;
    if (was) refreshAfterPenChange();
}

void CaptureWindow::undoStroke() {
    if (m_pen.undo()) redraw();
}

void CaptureWindow::redoStroke() {
    if (m_pen.redo()) redraw();
}

void CaptureWindow::deleteStrokes() {
    if (m_pen.deleteAll()) redraw();
}

void CaptureWindow::saveHighlightSettings(int menuId) {
    // A menu id the pen does not take writes nothing and signals nothing.
    if (!m_pen.choose(menuId)) return;
    RegKey key;
    if (OpenRegKey(kCaptureRegKey, key)) {
        WriteRegDword(key, QStringLiteral("HL_Size"), m_pen.widthIndex());
        WriteRegDword(key, QStringLiteral("HL_Color"), m_pen.colourIndex());
    }
    refreshAfterPenChange();
}

// Only sets the indexes: no signal and no cursor update.
void CaptureWindow::setPenIndexes(int colour, int width) { m_pen.setIndexes(colour, width); }

}  // namespace toliva
