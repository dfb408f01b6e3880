/*
 * Turns a book entry that names an extension library into a "lib<name>.so" path in a given folder,
 * keeping only the entry's last path component.
 */
#include "library/data/ExtensionFiles.h"

#include <algorithm>

namespace toliva {

bool NamesExtensionLibrary(const QString& bookPath) {
    return bookPath.size() > 3 && bookPath.endsWith(QLatin1String("dll"), Qt::CaseSensitive);
}

QString ExtensionLibraryFile(const QString& bookPath, const QString& folder) {
    if (!NamesExtensionLibrary(bookPath)) return {};
    QString name = bookPath;
    // The later of the two separators wins. For example, "..\\x\\Quend.dll" becomes "Quend.dll",
    // then "Quend".
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char('/')));
    if (slash >= 0) name = name.mid(slash + 1);
    name.chop(3);
    if (name.endsWith(QLatin1Char('.'))) name.chop(1);
    // For example, "..dll" reduces to "." and is rejected, while "xdll" gives "libx.so".
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return {};
    return folder + QStringLiteral("lib") + name + QStringLiteral(".so");
}

}  // namespace toliva
