// Bytes as a symbol bar's picture strip cached in the user folder
// ("TAB_Pnn<size>.bmp"): read as the bar loads it, then the bar drawn with
// every cell's tile cut from it, and each node's picture drawn into a cell.
// The cache file is never changed by reading it.
#include "FuzzWidgets.h"

#include "panels/CKwTBG.h"
#include "panels/PanelContext.h"
#include "panels/SymbolBarTables.h"
#include "platform/Folders.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    toliva::fuzz::startWidgetsApplication();
    std::atexit([] { delete qApp; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace toliva;
    static QTemporaryDir user(fuzz::memoryFolderTemplate());
    if (size < 1) return 0;
    // The first byte picks the group; the rest is the cached file.
    const int index = data[0] % kMainStripGroupCount;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    PanelContext context;
    context.programFolder = programFolder();
    context.userFolder = user.path() + QLatin1Char('/');
    const QString name = QStringLiteral("TAB_P%1").arg(index + 1, 2, 10, QLatin1Char('0'));
    const QString cache = context.userFolder + name + context.iconSizeFolder + QStringLiteral(".bmp");
    {
        QFile out(cache);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
            __builtin_trap();
    }
    // Stamped as made from the shipped picture, so the bar takes it as
    // current rather than making it again. The shipped pictures do not change
    // during the run: each one's digest is taken once.
    static QByteArray digests[kMainStripGroupCount];
    QByteArray& digest = digests[index];
    if (digest.isEmpty()) {
        QFile shipped(context.programFolder + QStringLiteral("Pics/") + context.iconSizeFolder + QLatin1Char('/') +
                      name + QStringLiteral(".bmp"));
        if (!shipped.open(QIODevice::ReadOnly)) __builtin_trap();
        digest = QCryptographicHash::hash(shipped.readAll(), QCryptographicHash::Sha256).toHex();
    }
    {
        QFile stamp(context.userFolder + name + context.iconSizeFolder + QStringLiteral(".stamp"));
        if (!stamp.open(QIODevice::WriteOnly | QIODevice::Truncate) || stamp.write(digest) != digest.size())
            __builtin_trap();
    }
    const MainStripGroup& g = MainStripGroups()[size_t(index)];
    CKwTBG group(context);
    group.rows = g.rows;
    group.cols = g.cols;
    if (!group.BuildGroup(g.cellWidth, g.cellHeight, g.id, 0, g.records)) __builtin_trap();
    group.dpiScaled = 1.0f;
    group.LoadGroupPicture(name);
    QImage target(int(group.width) + 8, int(group.height) + 8, QImage::Format_ARGB32);
    target.fill(Qt::white);
    {
        QPainter painter(&target);
        group.RenderGroup(painter, 0xFFFFFF);
        for (const CKwTBN* node : group.nodes()) group.DrawSymbolPicture(painter, *node, QRectF(0, 0, 36, 36));
    }
    QFile in(cache);
    if (!in.open(QIODevice::ReadOnly) || in.readAll() != bytes) __builtin_trap();
    return 0;
}
