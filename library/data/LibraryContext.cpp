#include "library/data/LibraryContext.h"

#include "platform/Folders.h"
#include "platform/MessageSink.h"

namespace toliva {

QString LibraryFilePath(const LibraryContext& context, const QString& name) {
    if (name.isEmpty()) return {};
    // The per-user folder is "UserBooks" on this system's case-sensitive
    // file names, however a stored name spells it.
    static const QString kUserBooks = QStringLiteral("UserBooks");
    if (name.startsWith(kUserBooks, Qt::CaseInsensitive))
        return context.userFolder + dataName(kUserBooks + name.mid(kUserBooks.size()));
    return context.programFolder + dataName(name);
}

void ShowLibraryMessage(const LibraryContext& context, const QString& text) {
    if (context.messages) context.messages->show(text, {}, MB_OK, nullptr);
}

}  // namespace toliva
