/*
 * Places the page's controls and draws each one into its own picture. Every Draw paints at the
 * control's own size, starting from the outline that RoundedPath builds once per layout. Place
 * turns the relative rectangle, page and origin into a visible host rectangle plus an offset into
 * the picture, which the page copies when painting. The value row's Draw also records valueBox and
 * listPart, the rectangles that the edit box and press handling read, so a row must be drawn
 * before those are used.
 */
#include "extensions/framework/CKwMMCtrl.h"

#include "extensions/framework/PageSettings.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTextOption>

#include <algorithm>
#include <charconv>
#include <system_error>

namespace toliva {

namespace {

QColor argb(uint32_t v) { return QColor::fromRgba(v); }
// Stored colours are COLORREF values and are turned into ARGB before Qt sees them.
QColor colorref(uint32_t c) { return argb(ColorrefToArgb(c)); }

QFont pixelFont(const QString& family, float size) {
    QFont f(family);
    // Rounds to the nearest pixel and keeps the size at least 1 pixel.
    f.setPixelSize(std::max(1, int(size + 0.5f)));
    return f;
}

// Near-aligned (or centred), vertically centred, no wrapping, elided text.
void drawTextIn(QPainter& g, const QRectF& r, const QString& text, bool centred) {
    // An empty or inverted rectangle draws nothing, which also keeps the elision width from going
    // negative.
    if (r.width() <= 0 || r.height() <= 0) return;
    const QString shown = g.fontMetrics().elidedText(text, Qt::ElideRight, int(r.width()));
    g.drawText(r, (centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

// Draws a bitmap file combined with what lies below by AND, scaled.
void andPicture(QPainter& g, const QString& path, double x, double y, double scale) {
    QImage pic(path);
    if (pic.isNull()) return;
    g.save();
    // Source AND destination: white in the picture leaves the background as it is and dark pixels
    // darken it, so the picture needs no mask.
    g.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    const QRectF target(x, y, pic.width() * scale, pic.height() * scale);
    g.drawImage(target, pic.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    g.restore();
}

}  // namespace

QString FormatGeneral(double value) {
    // The C conventions whatever the process's locale: the rows are read back
    // with a point (ParseTypedNumber), so a comma shown here would read as
    // the end of the number.
    char buf[64];
    // Six significant digits in general format, as "%G" gives; e.g. 12345678 becomes
    // "1.23457e+07", then upper-cased to "1.23457E+07".
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
    // On a conversion failure the row shows "0".
    if (r.ec != std::errc()) return QStringLiteral("0");
    return QString::fromLatin1(buf, int(r.ptr - buf)).toUpper();
}

const QPainterPath& CKwMMCtrl::RoundedPath(double a) {
    // The path is kept until Layout clears pathBuilt, so a later call with another inset still
    // returns the first path.
    if (pathBuilt) return path;
    path = QPainterPath();
    const double w = Width(), h = Height();
    // d is the side of an arc's bounding square, twice the radius; the inset shrinks every side,
    // e.g. width 100 with inset 2 spans 2 to 98.
    const double d = 2.0 * cornerRadius;
    const double l = a, t = a, r = w - a, b = h - a;
    switch (cornerStyle) {
    case 1:  // left rounded
        // Starts at the bottom of the lower-left arc, turns up through both left corners, then
        // runs square along the top, right and bottom edges.
        path.arcMoveTo(l, b - d, d, d, 270);
        path.arcTo(l, b - d, d, d, 270, -90);
        path.arcTo(l, t, d, d, 180, -90);
        path.lineTo(r, t);
        path.lineTo(r, b);
        path.lineTo(l + d / 2, b);
        path.closeSubpath();
        break;
    case 2:  // right rounded
        // Square on the left; the two arcs on the right are drawn top first.
        path.moveTo(l, b);
        path.lineTo(l, t);
        path.arcTo(r - d, t, d, d, 90, -90);
        path.arcTo(r - d, b - d, d, d, 0, -90);
        path.closeSubpath();
        break;
    case 3:  // all rounded
        path.addRoundedRect(QRectF(l, t, r - l, b - t), cornerRadius, cornerRadius);
        break;
    default: path.addRect(QRectF(l, t, r - l, b - t)); break;
    }
    pathBuilt = true;
    return path;
}

void CKwMMCtrl::Place() {
    // The control's place in host coordinates, clipped to the page: the
    // visible part and where it starts in the control's picture. A control
    // wholly off the page shows nothing (rather than its last place).
    const int left = relLeft + originX + pageLeft;
    const int top = relTop + originY + pageTop;
    const int right = relRight + originX + pageLeft;
    const int bottom = relBottom + originY + pageTop;
    // Clips to the page; e.g. relLeft 10, origin -50 and page left 0 give left -40, so l is 0 and
    // srcX is 40, hiding the picture's first 40 columns.
    const int l = std::max(left, pageLeft), t = std::max(top, pageTop);
    const int r = std::min(right, pageRight), b = std::min(bottom, pageBottom);
    // With no visible width or height, CopyAll and InvalidateControl skip the control.
    if (r <= l || b <= t) {
        visX = left;
        visY = top;
        visW = visH = 0;
        srcX = srcY = 0;
        return;
    }
    visX = l;
    visY = t;
    srcX = l - left;
    srcY = t - top;
    visW = r - l;
    visH = b - t;
}

QString CKwMMCtrl_LabelEdit::GetText() const {
    switch (valueType) {
    case 1:
    case 2: return QString::number(intValue1);
    case 3: return FormatGeneral(doubleValue);
    default: return stringValue;
    }
}

void CKwMMCtrl_LabelEdit::Draw(QPainter& g, const QString& family) {
    const double w = Width(), h = Height(), r = cornerRadius, f = drawScale;
    g.fillPath(RoundedPath(2), colorref(fillColour));
    // White field for the value in the lower third, inset by the corner radius.
    g.fillRect(QRectF(r, 0.67 * h - r, w - 2 * r, 0.33 * h), Qt::white);
    g.setFont(pixelFont(family, fontSize));
    g.setPen(colorref(textColour));
    // Label and second line share the top two thirds, with about 25 pixels at the right kept clear
    // for the list arrow.
    drawTextIn(g, QRectF(r + 2, r, w - r - 25 - (r + 2), 0.33 * h - r), label, false);
    drawTextIn(g, QRectF(r + 2, 0.33 * h - 0.5 * r, w - r - 25 - (r + 2), 0.33 * h - r), secondLine, false);
    // Where the edit box goes, in host coordinates.
    const int dx = originX + pageLeft + relLeft, dy = originY + pageTop + relTop;
    // valueBox is set only here, from the unclipped place, so the edit box lands right only once
    // the row has been drawn at its current place.
    valueBox =
        QRect(QPoint(int(r) + dx + 1, int(0.67 * h - r) + dy + 3), QPoint(int(w - r) + dx - 2, int(h - r) + dy - 1));
    drawTextIn(g, QRectF(r + 3, 0.67 * h - r, w - 2 * r - 6, 0.33 * h), GetText(), false);
    // listPart is page-relative, unlike valueBox, and PressAt moves it to host coordinates before
    // testing; at scale 1 it is a 20 by 16 square ending 5 pixels inside the right edge.
    listPart = QRect(QPoint(relRight - int(25 * f), relTop + int(5 * f)),
                     QPoint(relRight - int(5 * f) - 1, relTop + int(21 * f) - 1));
    if (hasListPart) {
        // Highlights the arrow's square while a press on it is held.
        if (listPartHit) g.fillRect(QRectF(w - 25 * f, 5 * f, 20 * f, 16 * f), argb(0xFFFFEC8B));
        const QPointF tri[3] = {{w - 20 * f, 10 * f}, {w - 10 * f, 10 * f}, {w - 15 * f, 18 * f}};
        QPainterPath arrow;
        arrow.addPolygon(QPolygonF({tri[0], tri[1], tri[2]}));
        g.fillPath(arrow, colorref(textColour));
    }
}

void CKwMMCtrl_BitmapButton::Draw(QPainter& g, const QString&) {
    // A pressed button fills with a fixed highlight colour in place of its own.
    g.fillPath(RoundedPath(1), colorref(pressed ? 0x8BECFF : fillColour));
    andPicture(g, picture1, 0, 0, drawScale);
}

void CKwMMCtrl_ListButton::Draw(QPainter& g, const QString& family) {
    const double w = Width(), h = Height(), f = drawScale;
    const QPainterPath& p = RoundedPath(2);
    if (pressed) g.fillPath(p, argb(0xFFFFEC8B));
    g.setPen(QPen(colorref(fillColour), 1));
    g.drawLine(QPointF(w - 26 * f, 3 * f), QPointF(w - 26 * f, h - 2 * f));
    g.setPen(QPen(colorref(fillColour), 2));
    g.drawPath(p);
    g.setFont(pixelFont(family, fontSize));
    g.setPen(argb(0xFF8B0000));
    drawTextIn(g, QRectF(5 * f, 0, w - 30 * f - 5 * f, h), label, true);
    andPicture(g, picture1, w - 24 * f, 8 * f, f);
}

}  // namespace toliva
