// Symbol library bytes: read the three parts, look every entry up, draw the
// glyphs, outlines and operator records, store the library again and check
// that the stored bytes read back to the same bytes.
#include "model/draw/GlyphOutline.h"
#include "model/draw/SymbolLibrary.h"
#include "model/shapes/OperatorPrimitives.h"
#include "platform/Archive.h"
#include "platform/gdiplus/Graphics.h"
#include "platform/gdiplus/GraphicsPath.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

using namespace toliva;

namespace {

// Serializes a library into a new byte array; the function is used twice so that the first stored
// bytes and those of the re-read library can be compared.
QByteArray store(const SymbolLibrary& lib) {
    QByteArray bytes;
    Archive ar(&bytes, Archive::Store);
    WriteSymbolLibrary(ar, lib);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Archive in(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    SymbolLibrary lib;
    // The result of the read is not checked, so whatever part of a damaged stream was read is
    // drawn and stored.
    ReadSymbolLibrary(in, lib);

    gp::RecordingGraphics rec;
    // Codes run one past the count and beyond, so lookups at and after the end are reached; only
    // non-null lookups are drawn.
    for (int code = 0; code <= int(lib.glyphs.size()) + 1; ++code) {
        if (GlyphOutline* g = lib.glyph(code)) DrawGlyph(rec, 0xFF000000, true, true, *g);
        GlyphScriptOffset(code);
    }
    // Indices from -1 to the count cover both out-of-range ends.
    for (int i = -1; i <= int(lib.outlines.size()); ++i) {
        if (GlyphOutline* g = lib.outline(i)) {
            gp::GraphicsPath path;
            GetGlyphPath(*g, path, 220, -9.999f);
            path.GetBounds();
        }
    }
    OperatorFrame frame;
    frame.unit = 20;
    frame.strokeWidth = 1;
    for (int type = kFirstOperatorType - 1; type <= kLastOperatorType + 1; ++type) {
        if (const OperatorDrawRecord* r = lib.operatorRecord(type)) {
            DrawOperatorRecord(*r, frame, rec);
            // The negation takes the type's offset, e.g. kFirstOperatorType + 2 gives 2.
            DrawOperatorNegation(type - kFirstOperatorType, frame, rec);
        }
    }
    // No drawing may leave the recording's transform changed.
    if (rec.GetTransform() != gp::Matrix()) __builtin_trap();

    const QByteArray first = store(lib);
    Archive again(first);
    SymbolLibrary back;
    ReadSymbolLibrary(again, back);
    // Reading the stored bytes must consume all of them, and storing again must reproduce them
    // exactly.
    if (again.bytesLeft() != 0 || store(back) != first) __builtin_trap();
    return 0;
}
