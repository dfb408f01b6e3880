/*
 * Builds the capture's floating command bar and runs its buttons. CommandBarCodes picks the button
 * codes for a caller, and PlaceCommandBar works out where the bar goes on screen. CDlgToolbar
 * loads an icon and a tip for each code into fixed slots. It renders the capsule and icons into a
 * cached image, which paintEvent copies to the window. The mouse handlers keep the pressed and
 * hover slots, every change to them goes through Redraw, and a completed click calls runCommand,
 * which acts through the CommandBarOwner.
 */
#include "capture/CommandBar.h"

#include "capture/CaptureOutputs.h"
#include "platform/LangTable.h"
#include "platform/gdiplus/Graphics.h"
#include "uikit/CKwEMF.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QToolTip>

#include <algorithm>

namespace toliva::pirnel {

// Any caller other than the main program or the drawing product gets the full bar of eight codes,
// which exactly fills kSlots.
std::vector<int> CommandBarCodes(int caller) {
    if (caller == CaptureByMain) return {SNAPCMD_CLOSE, SNAPCMD_TO_MAIN};
    if (caller == CaptureByDrawing) return {SNAPCMD_CLOSE, SNAPCMD_TO_DRAWING};
    return {SNAPCMD_CLOSE, SNAPCMD_MENU,  SNAPCMD_PEN,     SNAPCMD_SAVE,
            SNAPCMD_COPY,  SNAPCMD_PAINT, SNAPCMD_TO_MAIN, SNAPCMD_TO_DRAWING};
}

QPoint PlaceCommandBar(const QRect& selection, const QSize& bar, const QSize& image, const QPoint& origin) {
    // The selection's right and bottom edges are exclusive: x + width, y + height.
    const int left = selection.left(), right = selection.x() + selection.width();
    const int bottom = selection.y() + selection.height();
    // Example: a selection at x 100, width 200, bottom 150 and a bar 160 by 80 in a 1920 by 1080
    // image give x = 200 - 80 = 120 and y = 160.
    int x = (left + right) / 2 - bar.width() / 2;
    int y = bottom + 10;
    if (x < 0) x = 0;
    // The right clamp runs after the left one, so a bar wider than the image ends up with a
    // negative x.
    if (x + bar.width() > image.width()) x = image.width() - bar.width();
    // With no room below, the bar is pulled up over the selection; y is never clamped at the top.
    if (y + bar.height() > image.height()) y = image.height() - bar.height();
    // The origin is added only after clamping, because the clamps work in image coordinates.
    return QPoint(x, y) + origin;
}

CDlgToolbar::CDlgToolbar(CommandBarOwner* owner, const std::vector<int>& codes, const QString& programFolder,
                         const QString& languageCode)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint),
      m_owner(owner) {
    // The translucent background lets the capsule's alpha and shadow show through, and showing
    // without activating leaves the focus with the capture window.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Tracking delivers mouse moves with no button held, which the hover highlight and tooltips
    // need.
    setMouseTracking(true);
    LangTable texts(languageCode, QStringLiteral("Pirnel.xml"));
    // The buttons fill the slots one after another.
    for (const int c : codes) {
        // Codes of zero or less are skipped and codes past the eighth slot are dropped, so a slot
        // index need not equal the code's position in codes.
        if (c <= 0 || m_count >= kSlots) continue;
        m_codes[m_count] = c;
        auto picture = std::make_unique<CKwEMF>();
        picture->LoadFile(programFolder + QStringLiteral("icons/Snap/s%1.apx").arg(c));
        // m_pictures gains exactly one entry per filled slot, so Render can index it by slot.
        m_pictures.push_back(std::move(picture));
        m_tips[m_count] = LoadLangString(texts, QStringLiteral("gTTC"), c);
        ++m_count;
    }
    // For example, three buttons give a width of 3 * 60 + 40 = 220.
    setFixedSize(BarWidth(m_count), kHeight);
    Redraw();
}

CDlgToolbar::~CDlgToolbar() = default;

// A slot outside the filled range gives an empty tip.
QString CDlgToolbar::tip(int slot) const { return slot >= 0 && slot < m_count ? m_tips[slot] : QString(); }

QRect CDlgToolbar::IconSquare(int slot) const {
    if (m_count == 0) return {};
    const int w = BarWidth(m_count);
    // Because BarWidth is count * 60 + 40, s always comes out as 60. Slot 0 is then centred at x
    // 50, slot 1 at x 110, with cy 40, so slot 0's square runs from (32, 22) to 36 by 36.
    const int s = (w - 40) / m_count;
    const int cx = int(s * (slot + 0.5) + 20);
    const int cy = kHeight / 2;
    return QRect(cx - kIconHalf, cy - kIconHalf, 2 * kIconHalf, 2 * kIconHalf);
}

int CDlgToolbar::HitTest(const QPoint& point) const {
    for (int i = 0; i < m_count; ++i)
        if (m_codes[i] > 0 && IconSquare(i).contains(point)) return i;
    return -1;
}

QPainterPath CDlgToolbar::Capsule() const {
    // 10 pixels inside the bar: the right half circle from the top
    // clockwise, then the left one from the bottom.
    const int w = BarWidth(m_count), h = kHeight;
    QPainterPath capsule;
    // With h 80, both end circles are 60 across: the left at (10, 10), the right at (w - 70, 10).
    // For two buttons, w is 160 and the right circle spans x 90 to 150.
    const QRectF rightEnd(w - h + 10, 10, h - 20, h - 20), leftEnd(10, 10, h - 20, h - 20);
    capsule.arcMoveTo(rightEnd, 90);
    // The sweep starts at the top of the right circle and goes clockwise to its bottom. The next
    // arcTo joins the bottom edge with a straight line, and closeSubpath draws the top edge.
    capsule.arcTo(rightEnd, 90, -180);
    capsule.arcTo(leftEnd, 270, -180);
    capsule.closeSubpath();
    return capsule;
}

void CDlgToolbar::setShaped(bool shaped) {
    // The mask follows the polygon with hard edges, so the antialiasing and shadow are lost.
    if (shaped) setMask(QRegion(Capsule().toFillPolygon().toPolygon()));
    else clearMask();
}

QImage CDlgToolbar::Render() const {
    const int w = BarWidth(m_count), h = kHeight;
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // The image starts fully transparent, so everything outside the capsule stays see-through.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath capsule = Capsule();
    // A soft shadow: ten strokes from wide and faint to narrow.
    for (int m = 10; m >= 1; --m) {
        // Widths run from 10 down to 1 with alpha from 2 up to 11. The strokes overlap, so the
        // shadow darkens towards the capsule's edge.
        QPen pen(QColor(0, 0, 0, 12 - m), m);
        painter.strokePath(capsule, pen);
    }
    painter.fillPath(capsule, QColor(0, 0, 0, 180));

    gp::PainterGraphics graphics(&painter);
    // d is 0.08 * 36 = 2.88 pixels. A pressed icon shrinks to about 30.2 pixels and a hovered one
    // grows to about 41.8.
    const double d = 0.08 * 2 * kIconHalf;
    // Without an owner the pen counts as off, so the pen button gets no glow.
    const int pen = m_owner ? m_owner->penState() : 0;
    for (int i = 0; i < m_count; ++i) {
        QRectF square = IconSquare(i);
        if (m_codes[i] == SNAPCMD_PEN && pen != 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(221, 221, 0, 51));
            painter.drawEllipse(square.adjusted(-d, -d, d, d));
        }
        // The pressed look wins over the hover look.
        if (i == m_pressed) square.adjust(d, d, -d, -d);
        else if (i == m_hover) square.adjust(-d, -d, d, d);
        m_pictures[size_t(i)]->Draw(
            graphics, gp::RectF{float(square.x()), float(square.y()), float(square.width()), float(square.height())});
    }
    return image;
}

void CDlgToolbar::Redraw() {
    // The picture is cached, so paintEvent only copies it and a state change must call Redraw to
    // show.
    m_picture = Render();
    update();
}

void CDlgToolbar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Source mode copies the alpha as it is instead of blending it onto what the window held
    // before.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, m_picture);
}

void CDlgToolbar::setHover(int slot) {
    // An unchanged slot returns early, so ordinary moves neither redraw nor flicker the tooltip.
    if (slot == m_hover) return;
    m_hover = slot;
    // The hand cursor stays while a button is pressed, even once the pointer is off every button.
    setCursor(slot >= 0 || m_pressed >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (slot >= 0 && isVisible()) QToolTip::showText(mapToGlobal(IconSquare(slot).bottomLeft()), tip(slot), this);
    else QToolTip::hideText();
    Redraw();
}

// The grab makes the release arrive here even when the pointer has left the bar. Hover is cleared
// so the pressed look replaces it.
void CDlgToolbar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    grabMouse();
    m_hover = -1;
    const int slot = HitTest(event->position().toPoint());
    if (slot != m_pressed) {
        m_pressed = slot;
        Redraw();
    }
}

void CDlgToolbar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    releaseMouse();
    // A press that hit no button only ends the grab.
    if (m_pressed < 0) return;
    const int pressed = m_pressed;
    const int slot = HitTest(event->position().toPoint());
    // The state is cleared and redrawn before the command runs, because the command can hide the
    // bar or end the capture.
    m_pressed = -1;
    m_hover = -1;
    setCursor(Qt::ArrowCursor);
    Redraw();
    // A release off the pressed button runs nothing.
    if (slot == pressed) runCommand(m_codes[slot]);
}

void CDlgToolbar::runCommand(int command) {
    if (!m_owner) return;
    switch (command) {
    case SNAPCMD_CLOSE:
        // Close switches the pen off first, so the bar does not keep the pen's glow.
        if (m_owner->penState() != 0) {
            m_owner->setPenState(0);
            Redraw();
        }
        m_owner->closeCaptureWithoutImage();
        break;
    case SNAPCMD_MENU:
        m_owner->setPenState(0);
        m_owner->showCaptureMenu();
        Redraw();
        break;
    case SNAPCMD_PEN:
        // Any state that is not off, armed or drawing alike, becomes off; off becomes armed.
        m_owner->setPenState(m_owner->penState() == 0 ? 1 : 0);
        Redraw();
        break;
    default:
        // Codes outside the output range that are not handled above do nothing.
        if (command >= SNAPCMD_SAVE && command <= SNAPCMD_TO_DRAWING) m_owner->deliverCapture(command);
        break;
    }
}

void CDlgToolbar::mouseMoveEvent(QMouseEvent* event) {
    // Moves with the left button held leave the hover alone, so the pressed look stays during a
    // press.
    if (event->buttons() & Qt::LeftButton) return;
    setHover(HitTest(event->position().toPoint()));
}

void CDlgToolbar::leaveEvent(QEvent*) {
    // While a button is pressed the grab still runs, so leaving keeps the state.
    if (m_pressed < 0) setHover(-1);
}

void CDlgToolbar::keyPressEvent(QKeyEvent* event) {
    // The owner sees each key first; only keys it does not handle reach QWidget's default
    // handling.
    if (m_owner && m_owner->handleCaptureKey(event->key(), event->modifiers())) return;
    QWidget::keyPressEvent(event);
}

}  // namespace toliva::pirnel
