/*
 * Shows a live preview of a user symbol's equation and forwards mouse, wheel and key input to the
 * UserSymEditModel. Drawing goes into a cached off-screen image that paintEvent only copies to the
 * screen, so every change must go through RenderCanvas first; changed() does both steps.
 * resizeEvent sets the client rectangle that RenderCanvas sizes the image and lays out the
 * equation by. Each render draws, in order, the background and border, tints under character
 * elements, ascent and descent bands of the symbol box, the equation, and dotted red guide lines
 * over the box edges.
 */
#include "panels/CKwGECanvas.h"

#include "model/draw/EqDraw.h"
#include "model/layout/RenderContext.h"
#include "model/tree/EqElement.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqTypes.h"
#include "panels/UserSymEditModel.h"
#include "platform/gdiplus/Graphics.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QWheelEvent>

namespace toliva {

namespace {

// True for the character types inside the EqTypeCharUpright..EqTypeCharText range, plus the sans
// and mono types, which are tested on their own.
bool IsCharacterType(int32_t type) {
    return (type >= EqTypeCharUpright && type <= EqTypeCharText) || type == EqTypeCharSans || type == EqTypeCharMono;
}

// The value is read as a QRgb, with alpha in the top byte.
QColor Argb(uint32_t argb) { return QColor::fromRgba(argb); }

}  // namespace

CKwGECanvas::CKwGECanvas(UserSymEditModel& model, const QString& programFolder, QWidget* parent)
    : QWidget(parent), m_model(model) {
    setProperty("ctrlId", 2104);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A missing picture leaves a plain brush.
    const QPixmap picture(programFolder + QStringLiteral("Pics/bgd.bmp"));
    // A missing or unreadable file gives a null pixmap, so a white brush is used instead.
    m_background = picture.isNull() ? QBrush(QColor(255, 255, 255)) : QBrush(picture);
}

// The buffer is released through the same cache helper that allocates it in RenderCanvas.
CKwGECanvas::~CKwGECanvas() { FreeCachedBitmap(m_buffer); }

// Gives a null image until the first successful render has made the buffer.
QImage CKwGECanvas::picture() const { return m_buffer.bitmap ? *m_buffer.bitmap : QImage(); }

void CKwGECanvas::RenderCanvas() {
    // The buffer takes its size from m_client, which resizeEvent keeps at least 1×1; a null image
    // means nothing can be drawn.
    QImage* image = GetCachedCompatibleBitmap(m_buffer, m_client.width(), m_client.height());
    if (!image) return;
    QPainter painter(image);
    painter.fillRect(m_client, m_background);
    painter.setPen(QColor(0xC8, 0xC8, 0xC8));
    // Shrunk by one pixel so the 1-pixel border's right and bottom edges fall inside the image.
    painter.drawRect(m_client.adjusted(0, 0, -1, -1));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    EqModel* eq = m_model.preview();
    // The background and border stay drawn even when there is no equation, no first line or no
    // render context; renderContext is tested before it is called.
    if (!eq || eq->lines.empty() || !eq->lines[0] || !renderContext) return;
    const RenderContext& context = renderContext();
    // Element rectangles and the symbol box read below are only valid after a successful layout.
    if (!m_model.Layout(m_client, context)) return;
    EqElement* head = eq->lines[0];
    // The tints go under the equation.
    for (EqElement* e = head; e; e = e->next) {
        if (IsCharacterType(e->type))
            painter.fillRect(QRectF(e->rect.x, e->rect.y, e->rect.width, e->rect.height), Argb(0x1E6464C8));
    }
    const QRectF box = m_model.symbolBox();
    const EqElement* symbol = m_model.symbolElement();
    // The upper band is as tall as the symbol's ascent and the lower one starts where it ends and
    // is as tall as its descent.
    if (symbol && !box.isEmpty()) {
        const double ascent = double(symbol->ascent);
        painter.fillRect(QRectF(box.x(), box.y(), box.width(), ascent), Argb(0x1EC86464));
        painter.fillRect(QRectF(box.x(), box.y() + ascent, box.width(), double(symbol->descent)), Argb(0x1E64C864));
    }
    {
        // The block ends the graphics wrapper and the render scope before the guide lines are
        // drawn with the plain painter.
        gp::PainterGraphics graphics(&painter);
        graphics.SetSmoothingMode(gp::SmoothingModeAntiAlias);
        graphics.SetTextRenderingHint(gp::TextRenderingHintAntiAliasGridFit);
        const RenderScope pass(eq, context);
        // The chain starts at the model's line x and baseline y and is scaled by its zoom.
        DrawChain(head, graphics, m_model.lineX(), m_model.baselineY(), float(m_model.zoom()), false);
    }
    if (symbol && !box.isEmpty()) {
        // Antialiasing is turned off so the 1-pixel dotted lines stay on whole pixels.
        painter.setRenderHint(QPainter::Antialiasing, false);
        QPen pen(QColor(255, 0, 0), 1, Qt::DotLine);
        painter.setPen(pen);
        const double x = box.x(), y = box.y(), w = box.width(), h = box.height();
        // The horizontal lines run across the whole client width, one pixel below the box top and
        // at its bottom; the vertical lines span the full height at the box's left and right
        // edges.
        painter.drawLine(QPointF(m_client.left(), y + 1), QPointF(m_client.right(), y + 1));
        painter.drawLine(QPointF(m_client.left(), y + h), QPointF(m_client.right(), y + h));
        painter.drawLine(QPointF(x, m_client.top()), QPointF(x, m_client.bottom()));
        painter.drawLine(QPointF(x + w, m_client.top()), QPointF(x + w, m_client.bottom()));
        // The last line spans only the box width, at the vertical middle of the client area.
        const double mid = m_client.top() + m_client.height() / 2.0;
        painter.drawLine(QPointF(x, mid), QPointF(x + w, mid));
    }
}

// Rendering must come before update(): paintEvent only copies the buffer, so update() alone would
// show the old picture.
void CKwGECanvas::changed() {
    RenderCanvas();
    update();
}

// A key the model does not take returns false, so keyPressEvent passes it on to QWidget.
bool CKwGECanvas::HandleKey(int key, bool ctrl) {
    if (!m_model.Key(key, ctrl)) return false;
    changed();
    return true;
}

void CKwGECanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_buffer.bitmap) painter.drawImage(QPoint(0, 0), *m_buffer.bitmap);
}

void CKwGECanvas::resizeEvent(QResizeEvent*) {
    // Clamped to at least 1 so the buffer is never requested with a zero size.
    m_client = QRect(0, 0, std::max(width(), 1), std::max(height(), 1));
    RenderCanvas();
}

// Bands 0 and 2 give a horizontal resize cursor and bands 1 and 3 a vertical one; the model must
// hand back at least four bands.
void CKwGECanvas::updateCursor(QPoint point) {
    const auto& bands = m_model.guideBands();
    if (bands[0].contains(point) || bands[2].contains(point)) setCursor(Qt::SizeHorCursor);
    else if (bands[1].contains(point) || bands[3].contains(point)) setCursor(Qt::SizeVerCursor);
    else setCursor(Qt::PointingHandCursor);
}

void CKwGECanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Taking focus here lets the following key presses reach keyPressEvent.
    setFocus();
    m_model.MouseDown(event->position().toPoint());
}

void CKwGECanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    // The model is moved only while the left button is held; during a drag the cursor is left as
    // it is.
    if ((event->buttons() & Qt::LeftButton) && m_model.MouseMove(point)) changed();
    if (!m_model.dragging()) updateCursor(point);
}

void CKwGECanvas::mouseReleaseEvent(QMouseEvent* event) {
    // Release does not re-render; the last move that changed the model already did.
    if (event->button() == Qt::LeftButton) m_model.MouseUp();
}

void CKwGECanvas::wheelEvent(QWheelEvent* event) {
    // Always accepted so the wheel never reaches the parent; it is ignored while the left button
    // is down.
    event->accept();
    if (event->buttons() & Qt::LeftButton) return;
    if (m_model.Wheel(event->angleDelta().y(), event->modifiers() & Qt::ControlModifier)) changed();
}

void CKwGECanvas::keyPressEvent(QKeyEvent* event) {
    if (HandleKey(event->key(), event->modifiers() & Qt::ControlModifier)) return;
    QWidget::keyPressEvent(event);
}

}  // namespace toliva
