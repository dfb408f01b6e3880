// The book data's names of extension libraries ("Lotra.dll", "Quend.dll")
// and the files that stand for them here: "libLotra.so" and "libQuend.so" in
// the program folder. A pure mapping of names, shared by the page host that
// loads the library and the page lists that check an entry still exists.
#pragma once

#include <QString>

namespace toliva {

// Whether a book entry names an extension library: longer than 3 characters
// and ending in "dll" exactly (an upper-case "DLL" is not one).
bool NamesExtensionLibrary(const QString& bookPath);

// The file that stands for a library the book data names ("Lotra.dll",
// "..\\x\\Quend.dll"): "lib" + its base name + ".so" in the program folder
// (folder, with a trailing '/'). Only the name counts, never its folders, so
// nothing outside the program folder is ever named. Empty when bookPath
// names no library.
QString ExtensionLibraryFile(const QString& bookPath, const QString& folder);

}  // namespace toliva
