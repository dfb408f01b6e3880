// A rectangle of the capture window in its own pixels (0,0 is the top-left
// corner of the virtual screen). Right and bottom are exclusive, as the
// selection, the window tree and the output all count them.
#pragma once

#include <QRect>

namespace toliva {

struct CaptureRect {
    int left = 0;
    int top = 0;
    int right = 0;   // exclusive
    int bottom = 0;  // exclusive

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    QRect toQRect() const { return QRect(left, top, width(), height()); }
    static CaptureRect fromQRect(const QRect& r) {
        return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    }
    CaptureRect translated(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    bool operator==(const CaptureRect&) const = default;
};

}  // namespace toliva
