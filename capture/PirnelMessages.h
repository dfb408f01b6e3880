// The capture program's messages: titled with the program's own name and
// owned by the window they show over (a settings page, the save dialog, the
// capture window), so that they stay above it and it gets the keys back
// when they close.
#pragma once

#include "platform/MessageSink.h"

#include <QString>

#include <functional>

class QWidget;

namespace toliva {

// The name the capture program's windows carry.
inline const QString kPirnelName = QStringLiteral("Pirnel");

// Hands every message on to another sink, with the program's name as the
// caption where none is given and, where no owner is given, the window that
// owner() names (null: none).
class PirnelMessageSink : public MessageSink {
public:
    PirnelMessageSink(MessageSink& shows, std::function<QWidget*()> owner);
    int show(const QString& text, const QString& caption, unsigned flags, void* owner) override;

private:
    MessageSink& m_shows;
    std::function<QWidget*()> m_owner;
};

}  // namespace toliva
