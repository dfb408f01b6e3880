// Bytes as a picture handed to formula recognition: decoded as any picture
// format Qt reads, or taken as raw pixels of a small image of any format,
// then made grey as recognition sends it. The grey picture has the size of
// the source, and a pixel's grey never exceeds its brightest channel.
#include "shell/core/RecognitionClient.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

void check(const QImage& source) {
    const QImage grey = toliva::ConvertToGrayImage(source);
    if (source.isNull()) return;
    if (grey.isNull()) return;  // a picture too large to convert
    if (grey.size() != source.size() || grey.format() != QImage::Format_Indexed8) __builtin_trap();
    const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < std::min(argb.height(), 64); ++y)
        for (int x = 0; x < std::min(argb.width(), 64); ++x) {
            const QRgb p = argb.pixel(x, y);
            const int brightest = std::max({qRed(p), qGreen(p), qBlue(p)});
            if (grey.pixelIndex(x, y) > brightest + 1) __builtin_trap();
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    // Pictures Qt decodes, as a drop or a paste brings them.
    // (Only small ones: the conversion's time grows with the pixels.)
    {
        QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QSize announced = reader.size();
        if (announced.isValid() && qint64(announced.width()) * announced.height() <= 256 * 256) check(reader.read());
    }
    // Raw pixels in any of Qt's formats.
    const int width = 1 + data[0] % 64;
    const int height = 1 + data[1] % 64;
    const auto format = QImage::Format(1 + data[2] % (QImage::NImageFormats - 1));
    QImage raw(width, height, format);
    if (raw.isNull()) return 0;
    if (raw.colorCount() == 0 &&
        (format == QImage::Format_Indexed8 || format == QImage::Format_Mono || format == QImage::Format_MonoLSB))
        raw.setColorCount(format == QImage::Format_Indexed8 ? 256 : 2);
    const size_t pixels = size_t(raw.sizeInBytes());
    uchar* bits = raw.bits();
    for (size_t i = 0; i < pixels; ++i) bits[i] = data[3 + i % (size - 3)];
    check(raw);
    return 0;
}
