/*
 * Passes each message on to the wrapped sink, using the program's name for an empty caption and
 * the owner callback's window for a null owner.
 */
#include "capture/PirnelMessages.h"

namespace toliva {

PirnelMessageSink::PirnelMessageSink(MessageSink& shows, std::function<QWidget*()> owner)
    : m_shows(shows), m_owner(std::move(owner)) {}

int PirnelMessageSink::show(const QString& text, const QString& caption, unsigned flags, void* owner) {
    if (!owner && m_owner) owner = m_owner();
    return m_shows.show(text, caption.isEmpty() ? kPirnelName : caption, flags, owner);
}

}  // namespace toliva
