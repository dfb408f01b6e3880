// Bytes as a tile's hot-key picture file (".hkt"): read the picture back,
// check that what is read writes the same bytes again, and that any picture
// written reads back whole.
#include "library/ui/TileHotkeys.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

using namespace toliva;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<QByteArray> picture = ReadHktBytes(bytes)) {
        if (MakeHktBytes(*picture) != bytes) __builtin_trap();
    }
    const std::optional<QByteArray> back = ReadHktBytes(MakeHktBytes(bytes));
    if (!back || *back != bytes) __builtin_trap();
    return 0;
}
