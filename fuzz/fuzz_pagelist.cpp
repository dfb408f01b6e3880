// Page history and favourites bytes ("KwPLData.dat", "KwFLData.dat") read as
// the side panel reads them at start: at most the length limit, damaged files
// kept in part. The entries are then split, normalised against a scratch
// folder, moved to the front and written back, and the written file must read
// back to the same entries. Then the bytes stand for another copy's version of
// a list this copy changed, merged when this copy ends.
#include "library/data/LibraryContext.h"
#include "library/data/PageLists.h"

#include "platform/MessageSink.h"
#include "platform/UserFiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using namespace toliva;

namespace {

struct Scratch {
    Scratch() {
        QDir(dir.path()).mkpath(QStringLiteral("program/KwBooks/BP"));
        QDir(dir.path()).mkpath(QStringLiteral("user/UserBooks/BP"));
        context.programFolder = dir.path() + QStringLiteral("/program/");
        context.userFolder = dir.path() + QStringLiteral("/user/");
        context.tempFolder = dir.path() + QStringLiteral("/");
        context.messages = &sink;
        QFile page(context.programFolder + QStringLiteral("KwBooks/BP/B0025.abk"));
        page.open(QIODevice::WriteOnly);
        QFile user(context.userFolder + QStringLiteral("UserBooks/BP/B0001.abk"));
        user.open(QIODevice::WriteOnly);
        // An extension entry ("Lotra.dll") stays while its library is there.
        QFile library(context.programFolder + QStringLiteral("libLotra.so"));
        library.open(QIODevice::WriteOnly);
        input = dir.path() + QStringLiteral("/in.dat");
        output = dir.path() + QStringLiteral("/out.dat");
    }
    QTemporaryDir dir;
    SilentMessageSink sink;
    LibraryContext context;
    QString input, output;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Scratch s;
    {
        QFile file(s.input);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    // The limit comes from the first byte, within the setting's range.
    const int limit = size > 0 ? 5 + data[0] % 96 : 12;
    bool partial = false;
    QStringList list = LoadPageList(s.context, s.input, limit, &partial);
    if (list.size() > limit) __builtin_trap();
    for (const QString& entry : list) {
        const QString file = PageListEntryFile(entry);
        PageListEntryTitle(entry);
        if (file.contains(QLatin1Char('#'))) __builtin_trap();
    }
    const QStringList kept = NormalizePageList(s.context, list, limit);
    if (kept.size() > list.size()) __builtin_trap();
    for (const QString& entry : kept)
        if (!PageFileExists(s.context, PageListEntryFile(entry))) __builtin_trap();
    QStringList moved = list;
    if (!moved.isEmpty()) {
        const QString first = moved.back();
        UpdatePageList(moved, first, false);
        if (moved.front() != first || moved.count(first) != 1) __builtin_trap();
    }
    if (!SavePageList(s.output, list)) return 0;
    bool again = false;
    const QStringList back = LoadPageList(s.context, s.output, limit, &again);
    if (again || back != list) __builtin_trap();

    // The bytes as another copy's version of the file this copy read and
    // changed: merged at the end of the run, this copy's entry first, at most
    // the limit, and the file written reads back to the merged list.
    PageListRead read;
    QStringList mine = LoadUserPageList(s.context, s.output, limit, &read);
    mine.prepend(QStringLiteral("mine###Mine"));
    {
        QFile file(s.output);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    if (!SaveUserPageList(s.output, mine, read, limit, nullptr)) return 0;
    TakeMergedFiles();
    if (mine.size() > limit || mine.front() != QStringLiteral("mine###Mine")) __builtin_trap();
    if (LoadPageList(s.context, s.output, limit, &again) != mine || again) __builtin_trap();
    return 0;
}
