// The side panel's arithmetic without a window: the header band, where its
// children go, and the steps of the book list sliding in over the sheets and
// out again.
#pragma once

#include <QRect>

namespace toliva {

// The header band's height for an interface scale: 24 x scale + 20, whole
// pixels.
int SidePanelHeaderHeight(float uiScale);
// The y of the line under the header band: top + 19 + 24 x scale.
int SidePanelHeaderLineY(int top, float uiScale);

// Where the panel's children go in a client rectangle (left, top, right,
// bottom as the window system counts them: right and bottom are one past the
// last pixel).
struct SidePanelPlaces {
    QRect bookList;  // the whole client area
    QRect sheets;    // (left + 1, top + h) to the right and bottom edges
    QRect header;    // (left + 1, 1) to (right, top + h - 1)
    QRect toolbar;   // at the header's corner, right - left - 1 wide, h - 2 high
};
SidePanelPlaces LayOutSidePanel(const QRect& client, float uiScale);

// One slide of the book list: timer 1 slides it in from the right edge,
// timer 2 out to the right. Each tick moves x by one step, eight steps over
// the width; the last tick places the list at its end.
class SidePanelSlide {
public:
    // Timer numbers and their interval.
    static constexpr int kSlideInTimer = 1, kSlideOutTimer = 2, kIntervalMs = 15;

    // Starts sliding in over the client rectangle (left, top, right, bottom):
    // step = (right - left) / 8, x = right - step.
    void StartIn(int left, int top, int right, int bottom);
    // Starts sliding out over the list's own client rectangle: x = 0,
    // step = (right - 0) / 8.
    void StartOut(int right);
    // One tick; false once the slide is over (the timer stops then).
    bool TickIn();
    bool TickOut();

    // The list's rectangle while it slides in: (x, top) with width right - x
    // and height bottom - top.
    QRect InRect() const;
    // The list's offset while it slides out (it keeps its size).
    int x() const { return m_x; }
    int step() const { return m_step; }
    int left() const { return m_left; }

private:
    int m_left = 0, m_step = 0, m_x = 0, m_top = 0, m_right = 0, m_bottom = 0;
};

}  // namespace toliva
