// A look at the X server's CLIPBOARD selection that waits no longer than it
// is told. Qt's own clipboard asks the owner for each format in turn and
// waits several seconds for every answer it does not get, so an owner that
// never answers would hold the window for minutes; the window asks here
// first, once, with one limit for the whole look, and reads the data of
// another program's clipboard here too, giving up on an owner that stops
// sending.
#pragma once

#include <QByteArray>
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

enum class SelectionDataAnswer {
    NoDisplay,  // not on an X server
    NoOwner,    // nobody holds the clipboard
    Received,   // the data came whole (or was cut off at the limit)
    Refused,    // the owner said it has no such data
    Stalled,    // nothing came for the limit: the answer, or the next piece
};

// Reads the CLIPBOARD's data in target (an atom name) from its owner on the
// connection of AskClipboardOwner: waits for the answer and, when the owner
// sends it in pieces (INCR), for each piece, at most stallMs each time: a
// piece that comes starts the wait again, so data that keeps arriving is
// read however long it takes. More than maxBytes is cut off after
// maxBytes + 1 bytes (the reader then sees a block larger than it takes).
// Format-32 data (atoms, numbers) comes as 32-bit values.
SelectionDataAnswer ReadClipboardData(const QByteArray& displayName, const QByteArray& target, int stallMs,
                                      qsizetype maxBytes, QByteArray* bytes);

// A request of another program for the selection, as the X server gave it
// to the owner (a SelectionRequest event).
struct SelectionRequestCopy {
    quint32 time = 0;
    quint32 owner = 0;
    quint32 requestor = 0;
    quint32 selection = 0;
    quint32 target = 0;
    quint32 property = 0;
};

// The name of an atom of the X server displayName (empty: $DISPLAY), asked
// on the connection above (and kept); empty when there is none.
QByteArray AtomName(const QByteArray& displayName, quint32 atom);
// Sends the request again to its owner's window, as the server sent it: the
// owner answers it then as any other. False without a connection.
bool ResendSelectionRequest(const QByteArray& displayName, const SelectionRequestCopy& request);

}  // namespace toliva
