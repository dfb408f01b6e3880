/*
 * Converts auto-word lists to and from the bytes of ".aad" files and supplies the built-in default
 * word list. Reading takes a capped file read, checks the stored count, then runs
 * SerializeAutoWords into a scratch list, so the caller's lists change only after the whole
 * archive has read. Writing serializes the lists into a byte array and hands it to
 * WriteFileSafely.
 */
#include "shell/settings/AutoWordFiles.h"

#include "platform/Archive.h"
#include "platform/SafeFile.h"

#include <QtEndian>

#include <utility>

namespace toliva {

const std::vector<QString>& DefaultAutoWordTexts() {
    // The static local is built once, on the first call; C++ makes that initialization
    // thread-safe, and every later call returns the same vector.
    static const std::vector<QString> words = [] {
        static const char* const table[] = {
            "Im",     "Re",     "ln",     "sinh",   "cosh",   "tanh", "coth", "sech", "csch", "sin",
            "cos",    "sec",    "csc",    "tan",    "cot",    "exp",  "lg",   "log",  "lim",  "max",
            "min",    "abs",    "det",    "asin",   "acos",   "atan", "acot", "asec", "acsc", "arcsin",
            "arccos", "arctan", "arccot", "arcsec", "arccsc", "diag", "sgn",
        };
        std::vector<QString> out;
        for (const char* w : table) out.push_back(QString::fromLatin1(w));
        return out;
    }();
    return words;
}

AutoWordFileStatus ReadAutoWordData(const QByteArray& bytes, WordLists& lists) {
    // The count follows the three option bytes: a negative one is a damaged
    // file, not an empty list.
    constexpr qsizetype kCountAt = 3;
    // This needs at least seven bytes. For example, bytes 3 to 6 holding FF FF FF FF read as -1
    // and give Damaged before any archive parsing.
    if (bytes.size() >= kCountAt + 4 && qFromLittleEndian<qint32>(bytes.constData() + kCountAt) < 0)
        return AutoWordFileStatus::Damaged;
    WordLists scratch;
    try {
        Archive ar(bytes);
        SerializeAutoWords(scratch, ar);
    } catch (const ArchiveException&) {
        return AutoWordFileStatus::Damaged;
    }
    // A stored list holds no empty word; one in a file could never be typed.
    std::erase_if(scratch.words, [](const AutoWord& w) { return w.word.isEmpty(); });
    // Only the three option bytes and the words are replaced; every other member of lists, such as
    // its constants, keeps its value.
    for (int i = 0; i < 3; ++i) lists.autoFormat[i] = scratch.autoFormat[i];
    lists.words = std::move(scratch.words);
    // This must follow the move, because the longest lengths are computed from the new words.
    lists.UpdateListNameLengths();
    return AutoWordFileStatus::Read;
}

AutoWordFileStatus ReadAutoWordFile(const QString& path, WordLists& lists) {
    QByteArray bytes;
    if (!ReadFileCapped(path, kMaxInputFileBytes, &bytes, nullptr)) return AutoWordFileStatus::CannotOpen;
    return ReadAutoWordData(bytes, lists);
}

QByteArray AutoWordData(const WordLists& lists) {
    QByteArray bytes;
    Archive ar(&bytes, Archive::Store);
    // Storing reads the lists only.
    SerializeAutoWords(const_cast<WordLists&>(lists), ar);
    return bytes;
}

bool WriteAutoWordFile(const QString& path, const WordLists& lists) {
    return WriteFileSafely(path, AutoWordData(lists), nullptr);
}

}  // namespace toliva
