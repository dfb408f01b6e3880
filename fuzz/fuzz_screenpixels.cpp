// Feeds bytes as a screen image from the X server: a layout header (size,
// line length, pixel size, byte order, colour masks) and the pixels. A
// layout that does not fit its data must be refused, never read past.
#include "capture/X11WindowTree.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

template <typename T>
T take(const uint8_t*& data, size_t& size) {
    T v{};
    const size_t n = size < sizeof(T) ? size : sizeof(T);
    std::memcpy(&v, data, n);
    data += n;
    size -= n;
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    toliva::ScreenPixels px;
    px.width = take<int16_t>(data, size);
    px.height = take<int16_t>(data, size);
    px.bytesPerLine = take<int32_t>(data, size);
    px.bitsPerPixel = take<uint8_t>(data, size);
    px.msbFirst = take<uint8_t>(data, size) & 1;
    px.redMask = take<uint32_t>(data, size);
    px.greenMask = take<uint32_t>(data, size);
    px.blueMask = take<uint32_t>(data, size);
    px.data = data;
    px.size = size;
    const QImage img = toliva::ImageFromScreenPixels(px);
    if (!img.isNull() && (img.width() != px.width || img.height() != px.height)) __builtin_trap();
    return 0;
}
