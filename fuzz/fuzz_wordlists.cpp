// Bytes as "KwEAFEAC.dat" (automatic words and constants): read them, and
// check that the lists read, written and read again give the same bytes; then
// as another copy's version of the user's file, merged with this copy's.
#include "editing/WordLists.h"

#include "FuzzSupport.h"

#include "platform/Archive.h"
#include "platform/SafeFile.h"
#include "platform/UserFiles.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>

#include <cstddef>
#include <cstdint>

using namespace toliva;

namespace {

QByteArray store(WordLists& lists) {
    QByteArray bytes;
    Archive ar(&bytes, Archive::Store);
    SerializeAutoWords(lists, ar);
    SerializeConstantList(lists.constants, ar);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WordLists lists;
    try {
        Archive ar(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
        SerializeAutoWords(lists, ar);
        SerializeConstantList(lists.constants, ar);
    } catch (const ArchiveException&) {
        // A damaged file keeps what was read; it must store as well.
    }
    lists.UpdateListNameLengths();

    const QByteArray first = store(lists);
    WordLists back;
    Archive again(first);
    SerializeAutoWords(back, again);
    SerializeConstantList(back.constants, again);
    if (again.bytesLeft() != 0 || back.words.size() != lists.words.size() ||
        back.constants.size() != lists.constants.size() || store(back) != first)
        __builtin_trap();

    // The bytes as another copy's version of the user's file, which this copy
    // read (as the lists above) and changed: merged as this copy ends, its
    // own word kept, and the file written reads back whole.
    static QTemporaryDir home(fuzz::memoryFolderTemplate());
    const QString path = QDir(home.path()).filePath(QString::fromLatin1(WordLists::kFileName));
    if (!WriteFileSafely(path, first, nullptr)) return 0;
    WordLists mine;
    if (!LoadWordLists(mine, home.path(), QString())) __builtin_trap();
    mine.words.push_back({QStringLiteral("\x01mine"), true, 0});
    if (!WriteFileSafely(path, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), nullptr)) return 0;
    if (!SaveUserWordLists(mine, home.path(), nullptr)) return 0;
    TakeMergedFiles();
    WordLists saved;
    if (!LoadWordLists(saved, home.path(), QString()) || store(saved) != store(mine)) __builtin_trap();
    if (std::none_of(saved.words.begin(), saved.words.end(),
                     [](const AutoWord& w) { return w.word == QStringLiteral("\x01mine"); }))
        __builtin_trap();
    return 0;
}
