/*
 * Turns a QImage into GIF bytes in memory. The image is flattened to RGB888, and a 256-entry
 * palette with one index per pixel is built: first exactly, then through giflib's quantiser when
 * there are more than 256 colours. giflib then writes a single-frame image line by line into a
 * QByteArray through the appendGifBytes callback. Each failure is reported as a message in problem
 * and leaves bytes untouched.
 */
#include "platform/GifEncoder.h"

#include <gif_lib.h>

#include <array>
#include <unordered_map>
#include <vector>

namespace toliva {

namespace {

constexpr int kPaletteSize = 256;

int appendGifBytes(GifFileType* gif, const GifByteType* data, int length) {
    // UserData is the QByteArray handed to EGifOpen; returning length tells giflib that every byte
    // was taken.
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

bool giflibFailed(int error, QString* problem) {
    if (problem) *problem = QStringLiteral("GIF: %1").arg(QString::fromUtf8(GifErrorString(error)));
    return false;
}

uint32_t rgbAt(const uchar* row, int x) {
    return uint32_t(row[3 * x]) << 16 | uint32_t(row[3 * x + 1]) << 8 | uint32_t(row[3 * x + 2]);
}

GifColorType gifColour(uint32_t rgb) {
    return GifColorType{GifByteType(rgb >> 16), GifByteType(rgb >> 8), GifByteType(rgb)};
}

// The palette and the pixels' indexes of a picture of at most 256 colours:
// every colour its own entry. False when there are more.
bool exactPalette(const QImage& rgb, std::array<GifColorType, kPaletteSize>& palette,
                  std::vector<GifByteType>& indexes) {
    std::unordered_map<uint32_t, int> entries;
    const int w = rgb.width(), h = rgb.height();
    for (int y = 0; y < h; ++y) {
        const uchar* row = rgb.constScanLine(y);
        GifByteType* out = indexes.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            const uint32_t colour = rgbAt(row, x);
            // A new colour takes the next index, which is the current map size: the first colour
            // gets 0, and the 257th gets 256, which ends the exact attempt.
            auto [it, added] = entries.try_emplace(colour, int(entries.size()));
            if (added) {
                if (it->second >= kPaletteSize) return false;
                palette[size_t(it->second)] = gifColour(colour);
            }
            out[x] = GifByteType(it->second);
        }
    }
    return true;
}

// giflib's quantiser over the picture (it works at 5 bits a channel) into
// 255 entries; the most frequent colour then takes the last entry exactly.
bool quantisedPalette(const QImage& rgb, std::array<GifColorType, kPaletteSize>& palette,
                      std::vector<GifByteType>& indexes) {
    const int w = rgb.width(), h = rgb.height();
    const size_t pixels = size_t(w) * size_t(h);
    std::vector<GifByteType> red(pixels), green(pixels), blue(pixels);
    std::unordered_map<uint32_t, size_t> counts;
    for (int y = 0; y < h; ++y) {
        const uchar* row = rgb.constScanLine(y);
        const size_t base = size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            red[base + size_t(x)] = row[3 * x];
            green[base + size_t(x)] = row[3 * x + 1];
            blue[base + size_t(x)] = row[3 * x + 2];
            // Counts are kept on the full 8-bit colour, so the background is chosen among exact
            // colours rather than quantiser cells.
            ++counts[rgbAt(row, x)];
        }
    }
    uint32_t background = 0;
    size_t most = 0;
    for (const auto& [colour, count] : counts)
        if (count > most || (count == most && colour < background)) {
            most = count;
            background = colour;
        }
    // paletteSize is passed by pointer as the number of entries allowed; 255 leaves entry 255 free
    // for the background.
    int paletteSize = kPaletteSize - 1;
    if (GifQuantizeBuffer(unsigned(w), unsigned(h), &paletteSize, red.data(), green.data(), blue.data(),
                          indexes.data(), palette.data()) != GIF_OK)
        return false;
    constexpr GifByteType kBackgroundEntry = kPaletteSize - 1;
    palette[kBackgroundEntry] = gifColour(background);
    for (int y = 0; y < h; ++y) {
        const uchar* row = rgb.constScanLine(y);
        GifByteType* out = indexes.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x)
            if (rgbAt(row, x) == background) out[x] = kBackgroundEntry;
    }
    return true;
}

}  // namespace

bool EncodeGif(const QImage& image, QByteArray* bytes, QString* problem) {
    constexpr int kMaxGifSide = 65535;
    if (image.isNull()) {
        if (problem) *problem = QStringLiteral("GIF: the picture is empty");
        return false;
    }
    if (image.width() > kMaxGifSide || image.height() > kMaxGifSide) {
        if (problem)
            *problem =
                QStringLiteral("GIF: a picture of %1 x %2 pixels is larger than a GIF can hold (%3 pixels a side)")
                    .arg(image.width())
                    .arg(image.height())
                    .arg(kMaxGifSide);
        return false;
    }
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const int w = rgb.width(), h = rgb.height();
    std::vector<GifByteType> indexes(size_t(w) * size_t(h));
    std::array<GifColorType, kPaletteSize> palette{};
    if (!exactPalette(rgb, palette, indexes)) {
        // The exact attempt may have filled part of the palette before failing, so the palette is
        // cleared; the quantiser writes every index again.
        palette = {};
        if (!quantisedPalette(rgb, palette, indexes)) {
            if (problem) *problem = QStringLiteral("GIF: the colours could not be reduced to a palette");
            return false;
        }
    }

    QByteArray out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, appendGifBytes, &error);
    if (!gif) return giflibFailed(error, problem);
    // The whole palette is written: giflib's colour maps have a power-of-two size.
    ColorMapObject* map = GifMakeMapObject(int(palette.size()), palette.data());
    bool ok = map && EGifPutScreenDesc(gif, w, h, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < h; ++y) ok = EGifPutLine(gif, indexes.data() + size_t(y) * size_t(w), w) == GIF_OK;
    // gif->Error holds the failing call's code and is read here, before EGifCloseFile frees gif.
    if (!ok) error = gif->Error;
    GifFreeMapObject(map);
    int closeError = 0;
    // The file is closed in every case to free it; a close error replaces the result only when
    // everything before it succeeded.
    if (EGifCloseFile(gif, &closeError) != GIF_OK && ok) {
        ok = false;
        error = closeError;
    }
    // A failure with no code from giflib, such as GifMakeMapObject returning null, is reported as
    // lack of memory.
    if (!ok) return giflibFailed(error ? error : E_GIF_ERR_NOT_ENOUGH_MEM, problem);
    *bytes = std::move(out);
    return true;
}

}  // namespace toliva
