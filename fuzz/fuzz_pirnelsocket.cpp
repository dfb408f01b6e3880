// Bytes as what a second start (or anything else of this user) writes to
// the capture program's single-copy socket, in pieces: the running copy is
// asked to show itself only by a line.
#include "capture/PirnelSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "fuzz_pirnelsocket";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace toliva;
    application();
    static QTemporaryDir folder;
    static SingleInstance* running = [] {
        auto* instance = new SingleInstance(folder.filePath(QStringLiteral("pirnel.socket")));
        if (!instance->listen()) __builtin_trap();
        return instance;
    }();
    int shown = 0;
    const QMetaObject::Connection counting =
        QObject::connect(running, &SingleInstance::showRequested, [&] { ++shown; });

    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QLocalSocket socket;
    socket.connectToServer(folder.filePath(QStringLiteral("pirnel.socket")));
    if (!socket.waitForConnected(5000)) __builtin_trap();
    // The first byte cuts the rest into pieces written one by one.
    const qsizetype piece = bytes.isEmpty() ? 1 : 1 + uint8_t(bytes[0]) % 64;
    for (qsizetype at = 0; at < bytes.size() && socket.state() == QLocalSocket::ConnectedState; at += piece) {
        socket.write(bytes.mid(at, piece));
        socket.flush();
        QCoreApplication::processEvents();
    }
    socket.disconnectFromServer();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QObject::disconnect(counting);
    // Asked to show only for a line.
    if (shown > 0 && !bytes.contains('\n')) __builtin_trap();
    return 0;
}
