// The capture program's command bar: a small dark capsule of icon buttons
// floating below the selection. Its buttons end the capture, open the
// capture menu, switch the pen or pick an output (SnapCommand codes).
//
// The bar is a frameless top-most window with a translucent background that
// no window manager handles (like the capture window it floats on, so it can
// lie above it and never takes the focus from it), drawn at 80 pixels high
// and 60 pixels per button plus 40. The
// buttons fill the slots one after another, so a bar of two buttons is 160
// pixels wide and both lie on it.
#pragma once

#include <QImage>
#include <QPainterPath>
#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

namespace toliva {

class CKwEMF;

namespace pirnel {

// What the bar asks of the capture window.
class CommandBarOwner {
public:
    virtual ~CommandBarOwner() = default;
    // 0 off, 1 armed, 2 drawing.
    virtual int penState() const = 0;
    virtual void setPenState(int state) = 0;
    // The close button: the capture ends without an image.
    virtual void closeCaptureWithoutImage() = 0;
    // The menu button: the capture window's popup menu.
    virtual void showCaptureMenu() = 0;
    // An output, SNAPCMD_SAVE to SNAPCMD_TO_DRAWING.
    virtual void deliverCapture(int command) = 0;
    // A key pressed while the bar has the focus; true when handled.
    virtual bool handleCaptureKey(int key, Qt::KeyboardModifiers modifiers) = 0;
};

// The buttons of the bar for a caller code: the full bar (close, menu, pen,
// save, copy, image editor, main program, drawing product) for the
// program's own capture, close and the hand-over for the other two.
std::vector<int> CommandBarCodes(int caller);

// Where the bar's top-left corner goes, in screen coordinates: centred
// under the selection (window coordinates; its right and bottom edges are
// x + width and y + height) 10 pixels below it, then pushed inside the image (left
// border first, then right, then bottom); the window's origin is the
// virtual screen's top-left corner.
QPoint PlaceCommandBar(const QRect& selection, const QSize& bar, const QSize& image, const QPoint& origin);

class CDlgToolbar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSlots = 8;
    static constexpr int kHeight = 80;
    static constexpr int kIconHalf = 18;
    static int BarWidth(int buttons) { return buttons * 60 + 40; }

    // The buttons' pictures are "icons/Snap/s<code>.apx" under the program
    // folder, their tips item <code> of "gTTC" of "Pirnel.xml".
    CDlgToolbar(CommandBarOwner* owner, const std::vector<int>& codes, const QString& programFolder,
                const QString& languageCode);
    ~CDlgToolbar() override;

    int buttonCount() const { return m_count; }
    int code(int slot) const { return slot >= 0 && slot < kSlots ? m_codes[slot] : 0; }
    QString tip(int slot) const;
    // The icon square of a slot (36 by 36, centred in the slot's part of the bar).
    QRect IconSquare(int slot) const;
    // The first slot with a code whose icon square holds the point; -1 for none.
    int HitTest(const QPoint& point) const;
    int pressedSlot() const { return m_pressed; }
    int hoverSlot() const { return m_hover; }

    // Draws the bar anew and shows it.
    void Redraw();
    // The bar's picture as Redraw draws it.
    QImage Render() const;
    // The capsule's outline in the bar.
    QPainterPath Capsule() const;
    // Without a compositor nothing is see-through: the bar is then cut to
    // its capsule (without the shadow).
    void setShaped(bool shaped);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void runCommand(int command);
    void setHover(int slot);

    CommandBarOwner* m_owner;
    int m_codes[kSlots] = {};
    int m_count = 0;
    std::vector<std::unique_ptr<CKwEMF>> m_pictures;
    QString m_tips[kSlots];
    int m_pressed = -1;
    int m_hover = -1;
    QImage m_picture;
};

}  // namespace pirnel
}  // namespace toliva
