/*
 * Reads and writes the automatic-word and user-constant lists through the archive stream, and
 * saves the user's copy of their file. SerializeAutoWords and SerializeConstantList work in both
 * directions, by the archive's mode. listsFromBytes wraps them so that an ArchiveException becomes
 * false. WordListsBytes stores the lists as bytes; LoadWordLists keeps those bytes as listsAsRead
 * once it has read. SaveUserWordLists compares the current bytes with listsAsRead, lets
 * PrepareUserFileSave choose to keep, write or merge, and on success makes the written bytes the
 * new point of comparison.
 */
#include "editing/WordLists.h"

#include "platform/Archive.h"
#include "platform/MessageSink.h"
#include "platform/SafeFile.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace toliva {

namespace {

// The fewest bytes an entry takes: an empty string is one length byte.
constexpr qint64 kMinWordBytes = 1 + 1 + 1;
// One length byte for an empty name, one enabled byte, and eight bytes for the double's two
// halves.
constexpr qint64 kMinConstantBytes = 1 + 1 + 8;

// Room for the entries a count claims, but never more than the bytes left
// can hold: a huge count in a small file must not allocate.
template <typename T>
void reserveFor(std::vector<T>& list, int32_t count, const Archive& ar, qint64 minBytes) {
    if (count <= 0) return;
    // For example, 30 bytes left with minBytes 3 gives a fit of 10, so a claimed count of 1000000
    // reserves only 10 entries.
    const qint64 fit = ar.bytesLeft() / minBytes;
    // Loading appends, so the room is added to the entries already in the list.
    list.reserve(list.size() + size_t(std::min<qint64>(count, fit)));
}

}  // namespace

void WordLists::UpdateListNameLengths() {
    longestWord = 0;
    for (const AutoWord& w : words) longestWord = std::max(longestWord, int(w.word.size()));
    longestName = 0;
    for (const UserConstant& c : constants) longestName = std::max(longestName, int(c.name.size()));
}

void SerializeAutoWords(WordLists& lists, Archive& ar) {
    if (ar.isStoring()) {
        // One byte per option, in array order; loading treats any nonzero byte as true.
        for (bool option : lists.autoFormat) ar.writeU8(option ? 1 : 0);
        ar.writeI32(int32_t(lists.words.size()));
        for (const AutoWord& w : lists.words) {
            ar.writeString(w.word);
            ar.writeU8(w.enabled ? 1 : 0);
            ar.writeU8(w.style);
        }
        return;
    }
    for (bool& option : lists.autoFormat) option = ar.readU8() != 0;
    const int32_t count = ar.readI32();
    reserveFor(lists.words, count, ar, kMinWordBytes);
    // A negative count reads no entry; a count past the end stops at the
    // end with the archive's exception.
    for (int32_t i = 0; i < count; ++i) {
        AutoWord w;
        w.word = ar.readString();
        w.enabled = ar.readU8() != 0;
        w.style = ar.readU8();
        lists.words.push_back(std::move(w));
    }
}

void SerializeConstantList(std::vector<UserConstant>& constants, Archive& ar) {
    if (ar.isStoring()) {
        ar.writeI32(int32_t(constants.size()));
        for (const UserConstant& c : constants) {
            ar.writeString(c.name);
            ar.writeU8(c.enabled ? 1 : 0);
            uint64_t bits;
            static_assert(sizeof bits == sizeof c.value);
            // The double's bit pattern is copied whole and written as its low 32 bits, then its
            // high 32 bits; 1.0 writes 0 and then 0x3FF00000.
            std::memcpy(&bits, &c.value, sizeof bits);
            ar.writeU32(uint32_t(bits));
            ar.writeU32(uint32_t(bits >> 32));
        }
        return;
    }
    const int32_t count = ar.readI32();
    reserveFor(constants, count, ar, kMinConstantBytes);
    for (int32_t i = 0; i < count; ++i) {
        UserConstant c;
        c.name = ar.readString();
        c.enabled = ar.readU8() != 0;
        // Both halves are widened to 64 bits first, so that shifting the high half by 32 keeps its
        // bits.
        const uint64_t low = ar.readU32();
        const uint64_t high = ar.readU32();
        const uint64_t bits = low | (high << 32);
        std::memcpy(&c.value, &bits, sizeof bits);
        constants.push_back(std::move(c));
    }
}

namespace {

// Reads lists from file bytes; false unless they read whole.
bool listsFromBytes(const QByteArray& bytes, WordLists& lists) {
    try {
        Archive ar(bytes);
        // Entries are appended as they are read, so a throw part-way leaves in the lists every
        // entry read in full before it.
        SerializeAutoWords(lists, ar);
        SerializeConstantList(lists.constants, ar);
        return true;
    } catch (const ArchiveException&) {
        return false;
    }
}

}  // namespace

bool ReadWordListsFile(WordLists& lists, const QString& path, bool* damaged) {
    if (damaged) *damaged = false;
    QByteArray bytes;
    // A file that cannot be read returns false with damaged still false, so LoadWordLists moves on
    // to the next candidate.
    if (!ReadFileCapped(path, kMaxInputFileBytes, &bytes, nullptr)) return false;
    if (listsFromBytes(bytes, lists)) return true;
    if (damaged) *damaged = true;
    return false;
}

bool LoadWordLists(WordLists& lists, const QString& userFolder, const QString& programFolder) {
    lists.words.clear();
    lists.constants.clear();
    lists.userFile = UserFileRead{};
    const QString candidates[] = {
        userFolder.isEmpty() ? QString() : QDir(userFolder).filePath(QString::fromLatin1(WordLists::kFileName)),
        programFolder.isEmpty() ? QString()
                                : QDir(programFolder).filePath(QStringLiteral("Dat/") + WordLists::kFileName),
    };
    bool readInFull = false;
    for (const QString& path : candidates) {
        if (path.isEmpty()) continue;
        bool damaged = false;
        // The lists are emptied only once, before the loop; a damaged user file stops the loop, so
        // the shipped default is never read on top of its entries.
        readInFull = ReadWordListsFile(lists, path, &damaged);
        if (damaged) showMessage(QStringLiteral("failed to open file : ") + path);
        // Only the user's file records what the save compares with; an empty user folder leaves
        // userFile as it was reset above.
        if (path == candidates[0]) {
            // What the save compares with: the user's file and the lists as read.
            UserFileRead& read = lists.userFile;
            read.loaded = true;
            read.existed = readInFull || damaged;
            // Partial means damaged, or present on disk but not readable at all.
            read.partial = damaged || (!readInFull && QFileInfo::exists(path));
            if (read.existed) ReadFileCapped(path, kMaxInputFileBytes, &read.fileBytes, nullptr);
        }
        if (readInFull || damaged) break;
    }
    // Taken after reading, so a damaged file's partial entries count as the lists as read, and an
    // unchanged list does not trigger a rewrite.
    lists.listsAsRead = WordListsBytes(lists);
    lists.UpdateListNameLengths();
    return readInFull;
}

QByteArray WordListsBytes(const WordLists& lists) {
    QByteArray bytes;
    Archive ar(&bytes, Archive::Store);
    // Storing reads the lists only.
    SerializeAutoWords(const_cast<WordLists&>(lists), ar);
    SerializeConstantList(const_cast<std::vector<UserConstant>&>(lists.constants), ar);
    return bytes;
}

bool WriteWordListsFile(const WordLists& lists, const QString& path) {
    return WriteFileSafely(path, WordListsBytes(lists), nullptr);
}

bool SaveWordLists(const WordLists& lists, const QString& userFolder) {
    return WriteWordListsFile(lists, QDir(userFolder).filePath(QString::fromLatin1(WordLists::kFileName)));
}

namespace {

bool sameWord(const AutoWord& a, const AutoWord& b) {
    return a.word == b.word && a.enabled == b.enabled && a.style == b.style;
}

bool sameConstant(const UserConstant& a, const UserConstant& b) {
    return a.name == b.name && a.enabled == b.enabled && std::memcmp(&a.value, &b.value, sizeof a.value) == 0;
}

// Takes into ours what the other copy changed where this copy left things
// as it read them.
void mergeWordLists(WordLists& ours, const WordLists& base, const WordLists& theirs) {
    for (int i = 0; i < 3; ++i)
        if (ours.autoFormat[i] == base.autoFormat[i]) ours.autoFormat[i] = theirs.autoFormat[i];
    ours.words = MergeByKey<AutoWord, QString>(
        base.words, ours.words, theirs.words, [](const AutoWord& w) { return w.word; }, sameWord);
    ours.constants = MergeByKey<UserConstant, QString>(
        base.constants, ours.constants, theirs.constants, [](const UserConstant& c) { return c.name; }, sameConstant);
    ours.UpdateListNameLengths();
}

}  // namespace

bool SaveUserWordLists(WordLists& lists, const QString& userFolder, QString* reason) {
    const QString path = QDir(userFolder).filePath(QString::fromLatin1(WordLists::kFileName));
    QByteArray bytes = WordListsBytes(lists);
    UserFileSave step;
    QByteArray now;
    // The lists count as changed when their bytes differ from those taken at load or at the last
    // save.
    if (!PrepareUserFileSave(path, lists.userFile, bytes != lists.listsAsRead, &step, &now, reason)) return false;
    if (step == UserFileSave::Keep) return true;
    if (step == UserFileSave::Merge) {
        WordLists base, theirs;
        listsFromBytes(lists.listsAsRead, base);
        // When the file on disk does not read whole, no merge happens and this copy's bytes are
        // written as they are.
        if (listsFromBytes(now, theirs)) {
            mergeWordLists(lists, base, theirs);
            bytes = WordListsBytes(lists);
            NoteMergedFile(path);
        }
    }
    if (!WriteFileSafely(path, bytes, reason)) return false;
    // The file now holds exactly these bytes, so a later save compares both the file and the lists
    // with them.
    lists.userFile = {true, true, false, bytes};
    lists.listsAsRead = bytes;
    return true;
}

}  // namespace toliva
