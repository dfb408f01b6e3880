// Bytes as a formula list file of each kind: the first byte picks the kind
// (notes, tiles, book page) and whether pictures are kept; the rest is the
// file. It is loaded, saved, loaded again and saved again: the second load
// must be whole and both saves the same bytes, and the notes clipped.
#include "library/data/FormulaList.h"
#include "library/data/LibraryContext.h"

#include "FuzzSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using namespace toliva;

namespace {

void writeScratch(const QString& path, const QByteArray& bytes) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()) __builtin_trap();
}

QByteArray readScratch(const QString& path) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) __builtin_trap();
    return in.readAll();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::useScratchHomeAndSilence();
    if (size < 1) return 0;
    static QTemporaryDir folder;
    static RecordingMessageSink sink;
    sink.shown.clear();

    LibraryContext context;
    context.programFolder = folder.path() + u'/';
    context.userFolder = folder.path() + u'/';
    context.tempFolder = folder.path() + u'/';
    context.messages = &sink;
    context.clipFrames = 24;
    context.keepEquationPictures = (data[0] & 0x10) == 0;
    const uint8_t kind = uint8_t((data[0] & 0x0F) % 3);

    const QString in = folder.filePath(QStringLiteral("in.dat"));
    const QString first = folder.filePath(QStringLiteral("first.dat"));
    const QString second = folder.filePath(QStringLiteral("second.dat"));
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    writeScratch(in, bytes);

    CKwENHList list(kind);
    if (!list.Load(context, in)) __builtin_trap();
    // One message exactly when the load stopped part-way; every item took
    // at least 14 bytes of the file.
    if (sink.shown.size() != (list.IsPartialLoad() ? 1u : 0u)) __builtin_trap();
    if (qsizetype(list.count()) * 14 > bytes.size()) __builtin_trap();
    for (const auto& item : list.items) {
        item->GetWidth();
        item->GetHeight(1.25f);
        item->FitToBox(300, 400, 1.0f, 1.25f);
    }
    list.GetSearchText(0);

    if (!list.Save(context, first)) __builtin_trap();
    const int saved = kind == kNotesList ? std::min(list.count(), 24) : list.count();

    CKwENHList again(kind);
    if (!again.Load(context, first) || again.IsPartialLoad() || again.count() != saved) __builtin_trap();
    if (!again.Save(context, second)) __builtin_trap();
    if (readScratch(first) != readScratch(second)) __builtin_trap();
    return 0;
}
