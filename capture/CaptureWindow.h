// The capture window: a borderless full-screen window over the frozen image
// of the desktop. It shows the image dimmed with the selection in colour, a
// marching frame, a size label and, while a rectangle is being placed, a
// magnifier; the selection snaps to the window under the cursor until the
// user drags one of their own. The same window carries the highlighter pen.
// While a capture runs it holds the keyboard (and the mouse while a button
// is down).
//
// What happens around a capture (the command bar, the outputs, the end of
// the capture, the tray) is the program's: the window asks for it through
// its signals and the program calls back.
#pragma once

#include "capture/Annotation.h"
#include "capture/CaptureModel.h"
#include "capture/WindowTree.h"

#include <QBasicTimer>
#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

namespace toliva {

class CaptureWindow : public QWidget {
    Q_OBJECT

public:
    // The desktop source must outlive the window.
    explicit CaptureWindow(DesktopSource& desktop, QWidget* parent = nullptr);
    ~CaptureWindow() override;

    // --- a capture ---------------------------------------------------------
    // Starts a capture unless one runs: frees the strokes, reads the virtual
    // screen, waits before the first capture of the window's life, builds the
    // window tree, grabs the desktop, covers the virtual screen and takes the
    // keyboard; reads the caller code ("Caller" under Software\Pirnel).
    // Returns whether a capture started.
    bool beginCapture();
    // The capture is over: hides the window and lets go of the keyboard and
    // the mouse. Running it again changes nothing.
    void endCapture();
    bool captureRunning() const { return m_running; }
    bool desktopGrabbed() const { return m_grabbed; }
    int callerCode() const { return m_caller; }

    // How the window waits (the first capture's delay); the default sleeps.
    void setSleeper(std::function<void(int ms)> sleeper) { m_sleep = std::move(sleeper); }
    // Whether the next capture waits kFirstCaptureDelayMs first (set when the
    // window is made).
    void setFirstCaptureDelayPending(bool pending) { m_firstDelayPending = pending; }

    // --- the selection -----------------------------------------------------
    CaptureRect selection() const { return m_model.selection(); }
    bool selectionDone() const { return m_model.selectionDone(); }
    // The virtual screen's origin (screen pixels) and size.
    QPoint virtualOrigin() const { return m_screen.topLeft(); }
    QSize imageSize() const { return m_model.imageSize(); }
    const CaptureModel& model() const { return m_model; }

    // --- the output --------------------------------------------------------
    // The part of the selection that lies on the image, with the strokes
    // drawn on it (shifted by minus its top-left corner). A null image when
    // nothing of the selection lies on the image.
    QImage outputImage() const;
    bool hasImage() const { return !m_model.outputRect().isEmpty() && m_grabbed; }

    // --- keys --------------------------------------------------------------
    // The capture's keys (arrows, Enter, Esc, Space and the pen's keys), for
    // this window and the command bar. Returns whether the key was taken.
    bool handleKeyDown(int key, Qt::KeyboardModifiers modifiers);

    // --- the pen -----------------------------------------------------------
    const AnnotationModel& annotation() const { return m_pen; }
    int penState() const { return m_pen.penState(); }
    // The bar's pen button: off becomes armed, armed or drawing off.
    void togglePen();
    // Outputs and the bar's close and menu buttons.
    void switchPenOff();
    // Menu entries and keys; nothing when the caller code is not 0.
    void undoStroke();
    void redoStroke();
    void deleteStrokes();
    // Menu ids 2048 to 2052 (colours) and 2064 to 2068 (widths): arms the
    // pen and writes "HL_Color" and "HL_Size" under Software\Pirnel.
    void saveHighlightSettings(int menuId);
    // The indexes read at start ("HL_Color", "HL_Size"), clamped to 0 to 4.
    void setPenIndexes(int colour, int width);

    // While the program's popup menu is open the cursor is the default one.
    void setMenuOpen(bool open);

    // --- for tests and the program's own drawing ---------------------------
    // The composed picture (grey image, selection, strokes, magnifier,
    // frame, label) as last drawn.
    const QImage& composition() const { return m_composition; }
    const QImage& frozenImage() const { return m_colour; }
    const QImage& greyImage() const { return m_grey; }
    // Runs timer 1 (snap animation) or 2 (marching frame) once.
    void tickTimer(int id);
    bool timerActive(int id) const;
    // The cursor the window shows at a point now.
    Qt::CursorShape cursorShapeAt(QPoint point) const;
    // Composes the picture again and repaints.
    void redraw();

signals:
    // Hide the command bar (a press begins) or show it (the release).
    void commandBarRequested(bool show);
    // Enter: deliver the selection (SNAPCMD_COPY).
    void deliverRequested(int command);
    // Esc with the pen off, or the window being closed while a capture runs:
    // the capture ends without an image. The program answers with
    // endCapture(); a close asked for while it answers is not passed on again.
    void cancelRequested();
    // The pen was armed, switched off or given another colour or width: the
    // command bar redraws its pen button.
    void penChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void compose();
    void drawMagnifier(QPainter& painter) const;
    void drawMarchingFrame(int phase);
    void drawSizeLabel(QPainter& painter) const;
    void startTimer1();
    void startTimer2();
    void updateCursor(QPoint point);
    void leftPress(QPoint point);
    void leftMove(QPoint point);
    void leftRelease(QPoint point);
    void rightPress(QPoint point);
    void rightRelease(QPoint point);
    void drawLiveSegment(const QLine& segment);
    void refreshAfterPenChange();
    // Qt's logical pixels to the image's pixels, and back for repainting.
    QPoint toImage(QPointF logical) const;
    QPoint cursorPoint() const;
    void updateImageRect(const QRect& imageRect);

    DesktopSource& m_desktop;
    CaptureModel m_model;
    AnnotationModel m_pen;
    QRect m_screen;
    QImage m_colour;
    QImage m_grey;
    QImage m_composition;
    QBasicTimer m_timer1;
    QBasicTimer m_timer2;
    std::function<void(int)> m_sleep;
    bool m_running = false;
    bool m_grabbed = false;
    bool m_firstDelayPending = true;
    bool m_rightDown = false;
    bool m_penLeft = false;  // the left button draws a freehand stroke
    bool m_menuOpen = false;
    bool m_cancelling = false;  // cancelRequested is being answered
    qreal m_dpr = 1.0;          // device pixels per logical pixel
    int m_caller = 0;
};

}  // namespace toliva
