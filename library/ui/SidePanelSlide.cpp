/*
 * Computes the side panel's header band, where its children sit, and the position of the book list
 * on each tick as it slides. StartIn or StartOut sets the edges and a step of an eighth of the
 * width. Each TickIn or TickOut then moves x by one step until it is within a step of the end.
 */
#include "library/ui/SidePanelSlide.h"

namespace toliva {

int SidePanelHeaderHeight(float uiScale) { return int(24.0f * uiScale + 20.0f); }

int SidePanelHeaderLineY(int top, float uiScale) { return int(float(top) + 19.0f + 24.0f * uiScale); }

SidePanelPlaces LayOutSidePanel(const QRect& client, float uiScale) {
    // Window-system rectangles: right and bottom one past the last pixel.
    const int left = client.left(), top = client.top();
    const int right = client.left() + client.width(), bottom = client.top() + client.height();
    const int h = SidePanelHeaderHeight(uiScale);
    SidePanelPlaces places;
    places.bookList = client;
    places.sheets = QRect(QPoint(left + 1, top + h), QPoint(right - 1, bottom - 1));
    places.header = QRect(QPoint(left + 1, 1), QPoint(right - 1, top + h - 2));
    places.toolbar = QRect(left + 1, 1, right - left - 1, h - 2);
    return places;
}

void SidePanelSlide::StartIn(int left, int top, int right, int bottom) {
    m_left = left;
    m_top = top;
    m_right = right;
    m_bottom = bottom;
    // Example: StartIn(0, 0, 400, 300) gives step 50 and x 350. Six ticks reach 50, and the
    // seventh snaps x to 0 and returns false.
    m_step = (right - left) / 8;
    m_x = right - m_step;
}

void SidePanelSlide::StartOut(int right) {
    m_x = 0;
    m_right = right;
    m_step = (right - m_x) / 8;
}

bool SidePanelSlide::TickIn() {
    // A zero step (a panel narrower than eight pixels) ends at once.
    if (m_step > 0 && m_x - m_left > m_step) {
        m_x -= m_step;
        return true;
    }
    m_x = m_left;
    return false;
}

bool SidePanelSlide::TickOut() {
    if (m_step > 0 && m_right - m_x > m_step) {
        m_x += m_step;
        return true;
    }
    return false;
}

QRect SidePanelSlide::InRect() const { return QRect(m_x, m_top, m_right - m_x, m_bottom - m_top); }

}  // namespace toliva
