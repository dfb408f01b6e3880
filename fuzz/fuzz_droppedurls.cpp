// Bytes as the address list ("text/uri-list") of something dropped on the
// main window: the local files it names (their names' bytes kept), then what
// the window does with them (documents to open, the picture to recognise).
#include "platform/SafeFile.h"
#include "shell/CMainFrame.h"

#include <QMimeData>
#include <QUrl>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace toliva;
    QMimeData mime;
    mime.setData(QStringLiteral("text/uri-list"), QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QStringList paths = DroppedLocalPaths(&mime);
    if (paths.size() > mime.urls().size()) __builtin_trap();
    // Every path is a local file's, though not every one makes an address
    // again ("file:////[x" names "//[x", which no address can hold).
    for (const QString& path : paths) {
        if (path.isEmpty()) __builtin_trap();
        // The name keeps its bytes: it makes them again, whatever they are.
        if (DecodeFileName(EncodeFileName(path)) != path) __builtin_trap();
    }
    const DroppedFiles drop = ClassifyDroppedFiles(paths);
    if (drop.documents.size() > paths.size()) __builtin_trap();
    if (!drop.picture.isEmpty() && !paths.contains(drop.picture)) __builtin_trap();
    for (const QString& document : drop.documents)
        if (!paths.contains(document)) __builtin_trap();
    if (paths.isEmpty() && (!drop.documents.isEmpty() || !drop.picture.isEmpty())) __builtin_trap();
    return 0;
}
