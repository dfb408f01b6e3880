// Packet bytes imported into a scratch user folder beside a user page, a
// user index, a shipped page and stale scratch files of an earlier import:
// whatever the bytes, nothing outside the user folder changes, the user's
// own files stay as they were, and an import that succeeds exports and
// imports again.
#include "library/data/BookLibrary.h"
#include "library/data/LibraryContext.h"

#include "platform/MessageSink.h"
#include "platform/SafeFile.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <map>

using namespace toliva;

namespace {

using Snapshot = std::map<QString, QByteArray>;

Snapshot snapshotOf(const QString& folder) {
    Snapshot files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QByteArray bytes;
        ReadFileCapped(path, kMaxInputFileBytes, &bytes, nullptr);
        files[path.mid(folder.size())] = bytes;
    }
    return files;
}

void put(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    WriteFileSafely(path, bytes, nullptr);
}

struct Scratch {
    QTemporaryDir root;
    LibraryContext context;
    SilentMessageSink sink;
    QString mine, index, packet, again;
    Snapshot program, temp;

    Scratch() {
        context.programFolder = root.path() + QStringLiteral("/program/");
        context.userFolder = root.path() + QStringLiteral("/user/");
        context.tempFolder = root.path() + QStringLiteral("/temp/");
        context.messages = &sink;
        mine = context.userFolder + QStringLiteral("UserBooks/BP/B0003.abk");
        index = context.userFolder + QStringLiteral("UserBooks/index.abb");
        packet = root.path() + QStringLiteral("/in.xpk");
        again = root.path() + QStringLiteral("/again.xpk");
        put(context.programFolder + QStringLiteral("KwBooks/BP/B0003.abk"), "shipped page");
        put(context.programFolder + QStringLiteral("Quend.dll"), "extension");
        put(context.tempFolder + QStringLiteral("_B0003.abk"), "stale page");
        put(context.tempFolder + QStringLiteral("_index.abb"), "stale index");
        program = snapshotOf(context.programFolder);
        temp = snapshotOf(context.tempFolder);
    }

    // The user folder as each run starts: one page of the user's own.
    void resetUser() {
        QDir(context.userFolder).removeRecursively();
        put(mine, "my page");
    }
};

Scratch& scratch() {
    static Scratch s;
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Scratch& s = scratch();
    s.resetUser();
    put(s.packet, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    {
        BookLibrary library(s.context);
        library.LoadIndexes();
        std::vector<CKwTBT*> imported;
        const BookLibrary::PacketResult result = library.ImportPacket(s.packet, &imported);
        if (result != BookLibrary::PacketResult::Done && !imported.empty()) __builtin_trap();
        if (result == BookLibrary::PacketResult::Done) {
            for (const CKwTBT* book : imported)
                if (book->source != CKwTBT::User) __builtin_trap();
            if (!QFile::exists(s.index)) __builtin_trap();
            if (library.CheckExport() == BookLibrary::ExportCheck::Ready) {
                if (library.ExportPacket(s.again) != BookLibrary::PacketResult::Done) __builtin_trap();
                if (library.ImportPacket(s.again) != BookLibrary::PacketResult::Done) __builtin_trap();
            }
            // Deleting what came in removes only files of the user's pages.
            for (CKwTBT* book : imported) library.Delete(book);
        } else if (QFile::exists(s.index)) {
            __builtin_trap();  // nothing merged, nothing saved
        }
    }
    QByteArray bytes;
    ReadFileCapped(s.mine, 1024, &bytes, nullptr);
    if (bytes != "my page") __builtin_trap();

    // Stopped after a few pages, or never merged: the user folder is as it was.
    s.resetUser();
    const auto userBefore = snapshotOf(s.context.userFolder);
    {
        const int stopAfter = int(size % 5);
        PacketImport import =
            PreparePacketImport(s.context, s.packet, [&](int done, int) { return done < stopAfter; });
        if (import.result == PacketResult::Done && !import.root) __builtin_trap();
        if (import.result != PacketResult::Done && (import.root || !import.written.empty())) __builtin_trap();
        UndoPacketImport(import);
    }
    if (snapshotOf(s.context.userFolder) != userBefore) __builtin_trap();
    if (snapshotOf(s.context.programFolder) != s.program) __builtin_trap();
    if (snapshotOf(s.context.tempFolder) != s.temp) __builtin_trap();
    return 0;
}
