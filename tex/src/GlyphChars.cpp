/*
 * Maps a glyph symbol to its recorded character, trying the element's own outline copy before the
 * library, and maps a character back to the first library glyph recording it.
 */
#include "GlyphChars.h"

#include "model/draw/GlyphOutline.h"
#include "model/draw/SymbolLibrary.h"
#include "model/tree/EqElement.h"

namespace toliva {

char16_t RecordedGlyphChar(const TeXWriteContext& context, const EqElement* e) {
    if (!e) return 0;
    // A copy whose charCode is 0 falls through to the library lookup by e->ch.
    if (e->glyph && e->glyph->charCode) return char16_t(e->glyph->charCode);
    if (context.symbols) {
        if (const GlyphOutline* g = context.symbols->glyph(e->ch)) return char16_t(g->charCode);
    }
    return 0;
}

int FirstGlyphOfChar(const SymbolLibrary* symbols, char16_t c) {
    if (!symbols || !c) return 0;
    for (size_t i = 0; i < symbols->glyphs.size(); ++i) {
        const GlyphOutline* g = symbols->glyphs[i].get();
        // The index is 1-based, so the first glyph gives 1 and 0 stays free to mean none found.
        if (g && char16_t(g->charCode) == c) return int(i) + 1;
    }
    return 0;
}

}  // namespace toliva
