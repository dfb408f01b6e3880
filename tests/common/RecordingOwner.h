// An owner window for the dialogs of the widget kit that records every
// numbered message it gets: those sent to it (MessageTarget) and those posted
// to it (WindowMessageEvent), each in order.
#pragma once

#include "uikit/WindowMessages.h"

#include <QEvent>
#include <QWidget>

#include <cstdint>
#include <ostream>
#include <vector>

namespace toliva::test {

struct Message {
    int message;
    intptr_t wParam, lParam;
    bool operator==(const Message&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Message& m) {
    return os << "{0x" << std::hex << m.message << std::dec << ", " << m.wParam << ", " << m.lParam << "}";
}

class RecordingOwner : public QWidget, public MessageTarget {
public:
    intptr_t OnWindowMessage(int message, intptr_t wParam, intptr_t lParam) override {
        sent.push_back({message, wParam, lParam});
        return 0;
    }
    bool event(QEvent* e) override {
        if (e->type() == WindowMessageEvent::eventType()) {
            auto* m = static_cast<WindowMessageEvent*>(e);
            posted.push_back({m->message, m->wParam, m->lParam});
            return true;
        }
        return QWidget::event(e);
    }
    std::vector<Message> sent;
    std::vector<Message> posted;
};

}  // namespace toliva::test
