// Feeds bytes as the capture program's hand-over picture: the editor's read
// must fail softly on any file (no picture, a damaged or a huge one) and
// always remove the file.
#include "platform/CaptureHandoff.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

QString picturePath() {
    static const QString path = QDir::tempPath() + QStringLiteral("/toliva-fuzz-handover-%1.png").arg(getpid());
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_handover";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    const QString path = picturePath();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const QImage image = toliva::TakeCaptureHandoverPicture(path);
    if (QFile::exists(path)) abort();
    if (!image.isNull() && (image.width() <= 0 || image.height() <= 0)) abort();
    return 0;
}
