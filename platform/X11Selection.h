// A look at the X server's CLIPBOARD selection that waits no longer than it
// is told. Qt's own clipboard asks the owner for each format in turn and
// waits several seconds for every answer it does not get, so an owner that
// never answers would hold the window for minutes; the window asks here
// first, once, with one limit for the whole look.
#pragma once

#include <QStringList>

namespace toliva {

enum class SelectionOwnerAnswer {
    NoDisplay,  // not on an X server (another platform, or none)
    NoOwner,    // nobody holds the clipboard
    Answered,   // the owner told its formats (or refused to, which is an answer)
    Silent,     // the owner did not answer within the limit
};

// Asks the owner of the CLIPBOARD selection for its formats (TARGETS) on a
// connection of its own to the X server displayName (empty: $DISPLAY) and
// waits at most timeoutMs in all. The names of the formats offered go to
// *targets when given.
SelectionOwnerAnswer AskClipboardOwner(const QByteArray& displayName, int timeoutMs, QStringList* targets = nullptr);

}  // namespace toliva
