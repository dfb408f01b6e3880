/*
 * Lookup functions that map equation element types and codes to the characters and MathML
 * attribute values that stand for them. These cover arrow symbols, accents, wide accents,
 * delimiters, enclosure notations, glyph-list indices, big-operator shapes, extensible arrows and
 * named spaces. Most functions are a switch or an offset into a constant table, and static_asserts
 * tie table sizes to the type ranges they serve. NamedSpaceOfEm inverts NamedSpaceEm by searching
 * the named-space types for a matching width.
 */
#include "MathMLTables.h"

#include "model/tree/OperatorChars.h"

#include <cmath>
#include <iterator>

namespace toliva::mathml {
namespace {

// Arrow symbols 506-542; 543-550 are drawn as 506.
const char16_t kArrowChars[] = {
    0x2192, 0x2197, 0x2191, 0x2196, 0x2190, 0x2199, 0x2193, 0x2198, 0x27F7, 0x2922,  // 506
    0x2195, 0x2192, 0x27F9, 0x27F8, 0x21D3, 0x21D1, 0x27FA, 0x21D5, 0x21C4, 0x2942,  // 516
    0x2944, 0x21CC, 0x21CC, 0x21CC, 0x21A6, 0x21A4, 0x21B3, 0x21B2, 0x2941, 0x2940,  // 526
    0x21DD, 0x21DC, 0x21AD, 0x21AC, 0x21AB, 0x2948, 0x21AA,                          // 536
};
// The table must hold exactly one entry per type from EqTypeArrowSymbolFirst up to, but not
// including, EqTypeArrowHookLeft. Adding a type without an entry fails to compile.
static_assert(std::size(kArrowChars) == EqTypeArrowHookLeft - EqTypeArrowSymbolFirst);

// Glyph symbols 148-198 written as operators.
const char16_t kGlyphSymbols148[] = {
    0x24EA, 0x2460, 0x2461, 0x2462, 0x2463, 0x2464, 0x2465, 0x2466, 0x2467, 0x2468,  // 148
    0x2469, 0x25CA, 0x2666, 0x2A3F, 0x03F6, 0x2132, 0x2141, 0x03DC, 0x2136, 0x2137,  // 158
    0x2138, 0x226C, 0x22BA, 0x00F0, 0x22C6, 0x2605, 0x2205, 0x2300, 0x222B, 0x00B6,  // 168
    0x266D, 0x266E, 0x266F, 0x25B2, 0x25BC, 0x25B6, 0x25C0, 0x2720, 0x2663, 0x2662,  // 178
    0x2661, 0x2660, 0x221A, 0x20A3, 0x20A4, 0x20AC, 0x00AE, 0x0053, 0x25A0, 0x2201,  // 188
    0x2190,                                                                          // 198
};
// Ties the 51 entries to the inclusive index range, so index - 148 cannot run past the table.
static_assert(std::size(kGlyphSymbols148) == 198 - 148 + 1);

// Glyph symbols 233-301: the arrows.
const char16_t kGlyphSymbols233[] = {
    0x2190, 0x2191, 0x2192, 0x2193, 0x2194, 0x2195, 0x2196, 0x2197, 0x2198, 0x2199,  // 233
    0x21A6, 0x21A9, 0x21AA, 0x21BC, 0x21BD, 0x21C0, 0x21C1, 0x21CC, 0x21D0, 0x21D1,  // 243
    0x21D2, 0x21D3, 0x21D4, 0x21D5, 0x27F5, 0x27F6, 0x27F7, 0x27F8, 0x27F9, 0x27FA,  // 253
    0x27FC, 0x2190, 0x2192, 0x219A, 0x219B, 0x219E, 0x21A0, 0x21A2, 0x21A3, 0x21AC,  // 263
    0x21AB, 0x21AD, 0x21AE, 0x21B0, 0x21B1, 0x21B6, 0x21B7, 0x21BA, 0x21BB, 0x21BE,  // 273
    0x21BF, 0x21C2, 0x21C3, 0x21C4, 0x21C6, 0x21C7, 0x21C8, 0x21C9, 0x21CA, 0x21CB,  // 283
    0x21CC, 0x21CD, 0x21CE, 0x21CF, 0x21DA, 0x21DB, 0x21DD, 0x21E0, 0x21E2,          // 293
};
// The same size check for the inclusive range 233-301, which is 69 entries.
static_assert(std::size(kGlyphSymbols233) == 301 - 233 + 1);

// Styled alphabets of the glyph list: a run of glyph indices, the character
// of its first index, and the variant for plain (type 6) and bold (type 8)
// symbols.
struct AlphabetRun {
    // first and last are both inclusive glyph indices.
    int first;
    int last;
    char16_t firstChar;
    const char* variant;
    const char* boldVariant;
};
// Runs are searched in this order and the first match wins; the letter is firstChar + (index -
// first). Example: index 60 falls in 58-83 and gives 'A' + 2 = 'C', with "script" or
// "bold-script".
const AlphabetRun kAlphabets[] = {
    {2, 27, u'A', "double-struck", "double-struck"},
    {32, 57, u'A', "script", "bold-script"},
    {198, 223, u'A', "script", "bold-script"},
    {58, 83, u'A', "script", "bold-script"},
    {355, 380, u'A', "bold-script", "bold-script"},
    {84, 109, u'A', "fraktur", "bold-fraktur"},
    {110, 135, u'a', "fraktur", "bold-fraktur"},
    // The further alphabets of the glyph list, as the symbol hints name them.
    {383, 408, u'A', "sans-serif", "bold-sans-serif"},
    {409, 434, u'a', "sans-serif", "bold-sans-serif"},
    {441, 450, u'0', "double-struck", "double-struck"},
    {451, 476, u'a', "double-struck", "double-struck"},
    {29, 31, u'i', "double-struck", "double-struck"},
};

// Script capitals kept apart from their alphabet: glyphs 141-147.
const char16_t kScriptExtras[] = {u'B', u'H', u'J', u'L', u'R', u'E', u'F'};

// Glyph symbols that only the MathML reader's glyph table names.
struct GlyphChar {
    // The glyph-list index this entry answers for.
    int index;
    char16_t ch;
};
// This list is searched only after every range in GlyphMeaningOf has failed.
const GlyphChar kReaderOnlyGlyphs[] = {{231, 0x2713}};

}  // namespace

// Forwards to the shared operator table so both directions use one mapping.
char16_t OperatorChar(int type) { return OperatorCharOf(type); }

// Types from EqTypeArrowHookLeft to EqTypeArrowSymbolLast all share the first entry. Types outside
// both ranges give 0.
char16_t ArrowSymbolChar(int type) {
    if (inRange(type, EqTypeArrowSymbolFirst, EqTypeArrowHookLeft - 1))
        return kArrowChars[type - EqTypeArrowSymbolFirst];
    if (inRange(type, EqTypeArrowHookLeft, EqTypeArrowSymbolLast)) return kArrowChars[0];
    return 0;
}

// Kinds not listed here, 0 included, fall back to '-'. Some kinds share one character, such as 12
// and 19.
char16_t AccentChar(int kind) {
    switch (kind) {
    case 1: return 0x02D9;
    case 2: return 0x00A8;
    case 3: return 0x20DB;
    case 5: return 0x2192;
    case 6: return 0x2190;
    case 7: return 0x20D1;
    case 8: return 0x20D0;
    case 9: return 0x20E1;
    case 12:
    case 19: return u'~';
    case 13:
    case 17: return u'^';
    case 14:
    case 18: return 0x02C7;
    case 15: return 0x0311;
    case 16: return 0x02D8;
    case 21: return u'`';
    case 22: return 0x00B4;
    case 23: return 0x21A0;
    case 26: return u'*';
    default: return u'-';
    }
}

// Any unlisted type at or after EqTypeUnderAccentFirst gives '_', and any earlier one gives '-'.
// This relies on the under accents being numbered from that type upward.
char16_t WideAccentChar(int type) {
    switch (type) {
    case EqTypeOverParen: return 0x0311;
    case EqTypeOverTilde:
    case EqTypeUnderTilde: return u'~';
    case EqTypeOverBracket: return 0x23B4;
    case EqTypeOverHat:
    case EqTypeUnderHat: return u'^';
    case EqTypeOverRightArrow:
    case EqTypeUnderRightArrow: return 0x2192;
    case EqTypeOverLeftRightArrow:
    case EqTypeUnderLeftRightArrow: return 0x20E1;
    case EqTypeOverLeftArrow:
    case EqTypeUnderLeftArrow: return 0x2190;
    case EqTypeOverRightHarpoon:
    case EqTypeUnderRightHarpoon: return 0x20D1;
    case EqTypeOverBrace: return 0x23DE;
    case EqTypeOverDoubleLine:
    case EqTypeUnderDoubleLine: return 0x033F;
    case EqTypeOverShell: return 0x23E0;
    case EqTypeUnderParen: return 0x23DD;
    case EqTypeUnderBracket: return 0x23B5;
    case EqTypeUnderBrace: return 0x23DF;
    case EqTypeUnderShell: return 0x23E1;
    default: return type >= EqTypeUnderAccentFirst ? u'_' : u'-';
    }
}

// Codes 1-25 are the ones DelimiterCode produces, while codes from 33 up are fixed-size pieces.
// Example: 34 & 0x0F = 2 gives ')'. A piece of 0, or 11 and above, gives 0, and so do codes 10-16
// and 26-32.
char16_t DelimiterChar(int code) {
    if (code >= 33) {
        // Fixed-size delimiters: the low four bits choose the piece.
        static const char16_t pieces[] = {0, u'(', u')', u'[', u']', u'{', u'}', 0x2329, 0x232A, u'|', 0x2016};
        const int piece = code & 0x0F;
        return piece < int(std::size(pieces)) ? pieces[piece] : 0;
    }
    switch (code) {
    case 1: return u'(';
    case 2: return u'[';
    case 3: return u'{';
    case 4: return 0x2329;
    case 5: return u'|';
    case 6: return 0x2016;
    case 7: return 0x230A;
    case 8: return 0x2308;
    case 9: return 0x27E6;
    case 17: return u')';
    case 18: return u']';
    case 19: return u'}';
    case 20: return 0x232A;
    case 21: return u'|';
    case 22: return 0x2016;
    case 23: return 0x2309;
    case 24: return 0x230B;
    case 25: return 0x27E7;
    default: return 0;
    }
}

// Every type not listed, enclosures and others alike, gets "box".
const char* EnclosureNotation(int type) {
    switch (type) {
    case EqTypeStrikeHorizontal: return "horizontalstrike";
    case EqTypeStrikeDown: return "downdiagonalstrike";
    case EqTypeStrikeUp: return "updiagonalstrike";
    // Two notations separated by a blank form a MathML menclose notation list and draw both
    // strikes.
    case EqTypeStrikeCross: return "updiagonalstrike downdiagonalstrike";
    case EqTypeCornerBottomRight: return "madruwb";
    case EqTypeCornerTopRight: return "actuarial";
    case EqTypePhasor: return "phasorangle";
    default: return "box";
    }
}

// The lookup order is alphabet runs, the script extras 141-147, symbols 148-198, symbols 233-301,
// 302 as Empty, and the reader-only list. Any other index returns the default-constructed meaning.
// type affects only the variant of letters.
GlyphMeaning GlyphMeaningOf(int index, int type) {
    GlyphMeaning m;
    const bool bold = type == EqTypeGlyphSymbolBold;
    for (const AlphabetRun& run : kAlphabets) {
        if (index < run.first || index > run.last) continue;
        m.kind = GlyphMeaning::Letter;
        m.ch = char16_t(run.firstChar + (index - run.first));
        m.variant = bold ? run.boldVariant : run.variant;
        return m;
    }
    // The letter comes straight from the table: 141 gives 'B' and 147 gives 'F'.
    if (index >= 141 && index <= 147) {
        m.kind = GlyphMeaning::Letter;
        m.ch = kScriptExtras[index - 141];
        m.variant = "script";
        return m;
    }
    if (index >= 148 && index <= 198) {
        m.kind = GlyphMeaning::Symbol;
        m.ch = kGlyphSymbols148[index - 148];
        return m;
    }
    if (index >= 233 && index <= 301) {
        m.kind = GlyphMeaning::Symbol;
        m.ch = kGlyphSymbols233[index - 233];
        return m;
    }
    if (index == 302) {
        m.kind = GlyphMeaning::Empty;
        return m;
    }
    for (const GlyphChar& g : kReaderOnlyGlyphs) {
        if (g.index != index) continue;
        m.kind = GlyphMeaning::Symbol;
        m.ch = g.ch;
        return m;
    }
    return m;
}

// On false, *form is not written. The character text is null only for the own-outline operators.
bool BigOperatorFormOf(int type, BigOperatorForm* form) {
    using L = LimitLayout;
    // Sums and their kin: plain, limits under, limits under and over.
    struct Triple {
        int first;
        const char16_t* text;
    };
    static const Triple triples[] = {
        {EqTypeSumNone, u"\u2211"},          {EqTypeProductNone, u"\u220F"},      {EqTypeCoproductNone, u"\u2210"},
        {EqTypeIntersectionNone, u"\u22C2"}, {EqTypeUnionNone, u"\u22C3"},        {EqTypeOrNone, u"\u22C1"},
        {EqTypeAndNone, u"\u22C0"},          {EqTypeCircledTimesNone, u"\u2A02"}, {EqTypeCircledDotNone, u"\u2A00"},
        {EqTypeCircledPlusNone, u"\u2A01"},  {EqTypeSquareCupNone, u"\u2A06"},    {EqTypeMultisetUnionNone, u"\u2A04"},
    };
    for (const Triple& t : triples) {
        // Each triple is three consecutive types: None, then limits under, then under and over.
        // Example: EqTypeProductNone + 2 gives the product character with UnderOver.
        if (type < t.first || type > t.first + 2) continue;
        static const L layouts[] = {L::Plain, L::Under, L::UnderOver};
        *form = {t.text, layouts[type - t.first]};
        return true;
    }
    // The twelve side-limit types index the table from EqTypeSideLimitsFirst. Its order differs
    // from the triples above.
    if (IsSideLimitsBigOperatorType(type)) {
        static const char16_t* const side[] = {u"\u2211", u"\u220F", u"\u2210", u"\u22C2", u"\u22C3", u"\u22C1",
                                               u"\u22C0", u"\u2A06", u"\u2A04", u"\u2A02", u"\u2A00", u"\u2A01"};
        *form = {side[type - EqTypeSideLimitsFirst], L::SubSup};
        return true;
    }
    static const char16_t* const sideScripts[] = {u"\u2233", u"\u2232", u"\u222E", u"\u222C",
                                                  u"\u222F", u"\u222D", u"\u2230"};
    static const char16_t* const pairs[] = {u"\u222E", u"\u222C", u"\u222F", u"\u222D", u"\u2230"};
    static const char16_t* const stacked[] = {u"\u222B", u"\u2233", u"\u2232", u"\u222E"};
    const char16_t* const dotted = u"\u222B\u22EF\u222B";
    const char16_t* const quadruple = u"\u2A0C";
    // These explicit cases are tried before the range checks below, so they win for any type that
    // also falls in one of those ranges.
    switch (type) {
    case EqTypeIntegralBarBelow: *form = {u"\u2A1C", L::Sub}; return true;
    case EqTypeIntegralBarAbove: *form = {u"\u2A1B", L::Sub}; return true;
    case EqTypeDotsIntegralNone:
    case EqTypeDotsIntegralLower:
    case EqTypeDotsIntegralBoth: *form = {dotted, L::SideByCount}; return true;
    case EqTypeQuadrupleIntegralNone:
    case EqTypeQuadrupleIntegralBoth:
    case EqTypeQuadrupleIntegralLower: *form = {quadruple, L::SideByCount}; return true;
    case EqTypeIntegralNone: *form = {u"\u222B", L::Plain}; return true;
    case EqTypeIntegralLower: *form = {u"\u222B", L::Sub}; return true;
    case EqTypeIntegralBoth: *form = {u"\u222B", L::SubSup}; return true;
    case EqTypeClockwiseIntegralNone: *form = {u"\u2232", L::Plain}; return true;
    case EqTypeClockwiseIntegralLower: *form = {u"\u2232", L::Sub}; return true;
    case EqTypeAnticlockwiseIntegralNone: *form = {u"\u2233", L::Plain}; return true;
    case EqTypeAnticlockwiseIntegralLower: *form = {u"\u2233", L::Sub}; return true;
    case EqTypeDoubleIntegralLimitsLower: *form = {u"\u222C", L::Under}; return true;
    case EqTypeSurfaceIntegralLimitsLower: *form = {u"\u222F", L::Under}; return true;
    case EqTypeDoubleIntegralLimitsBoth: *form = {u"\u222C", L::UnderOver}; return true;
    case EqTypeSurfaceIntegralLimitsBoth: *form = {u"\u222F", L::UnderOver}; return true;
    case EqTypeTripleIntegralLimitsLower: *form = {u"\u222D", L::Under}; return true;
    case EqTypeVolumeIntegralLimitsLower: *form = {u"\u2230", L::Under}; return true;
    case EqTypeTripleIntegralLimitsBoth: *form = {u"\u222D", L::UnderOver}; return true;
    case EqTypeVolumeIntegralLimitsBoth: *form = {u"\u2230", L::UnderOver}; return true;
    case EqTypeQuadrupleIntegralLimitsLower:
    case EqTypeQuadrupleIntegralLimitsBoth: *form = {quadruple, L::StackByCount}; return true;
    case EqTypeDotsIntegralLimitsLower:
    case EqTypeDotsIntegralLimitsBoth: *form = {dotted, L::StackByCount}; return true;
    default: break;
    }
    // Operators drawn from their own outline: the character comes from it;
    // the last one takes its limits at the side.
    if (IsOwnOutlineBigOperatorType(type)) {
        *form = {nullptr, type == EqTypeBigOperator3Last ? L::SideByCount : L::StackByCount};
        return true;
    }
    // sideScripts is indexed from EqTypeAnticlockwiseIntegralBoth, so the range must cover exactly
    // its seven entries.
    if (inRange(type, EqTypeAnticlockwiseIntegralBoth, EqTypeVolumeIntegralBoth)) {
        *form = {sideScripts[type - EqTypeAnticlockwiseIntegralBoth], L::SubSup};
        return true;
    }
    // Types come in None/Lower pairs: offset / 2 picks the character and an odd offset means Sub.
    // Example: offset 3 gives the second character with Sub.
    if (inRange(type, EqTypeContourIntegralNone, EqTypeVolumeIntegralLower)) {
        *form = {pairs[(type - EqTypeContourIntegralNone) / 2],
                 (type - EqTypeContourIntegralNone) % 2 ? L::Sub : L::Plain};
        return true;
    }
    // offset % 4 cycles through the four stacked characters. Types up to
    // EqTypeContourIntegralLimitsLower take Under and later ones take UnderOver; example: offset 5
    // gives the second character.
    if (inRange(type, EqTypeIntegralLimitsLower, EqTypeContourIntegralLimitsBoth)) {
        *form = {stacked[(type - EqTypeIntegralLimitsLower) % 4],
                 type <= EqTypeContourIntegralLimitsLower ? L::Under : L::UnderOver};
        return true;
    }
    return false;
}

// Place says where the arrow's texts go: over it, under it or both. Any type not handled returns a
// default-constructed form.
ExtArrowForm ExtArrowFormOf(int type) {
    using P = ExtArrowForm::Place;
    // The paired arrows are drawn like the arrow symbols 524-529.
    static const char16_t pairs[] = {0x21C4, 0x2942, 0x2944, 0x21CC, 0x21CC, 0x21CC};
    switch (type) {
    case EqTypeExtArrowEquals: return {P::Over, u'='};
    case EqTypeExtArrowPlain:
    case EqTypeExtArrowGlyphRight: return {P::Over, 0x2192};
    case EqTypeExtArrowLeft:
    case EqTypeExtArrowGlyphLeft: return {P::Over, 0x2190};
    case EqTypeExtArrowLeftRight:
    case EqTypeExtArrowGlyphLeftRight: return {P::Over, 0x2194};
    case EqTypeExtArrowDoubleLine:
    case EqTypeExtArrowGlyphRightDouble: return {P::Over, 0x21D2};
    case EqTypeExtArrowGlyphLeftDouble: return {P::Over, 0x21D0};
    case EqTypeExtArrowGlyphLeftRightDouble: return {P::Over, 0x21D4};
    case EqTypeExtArrowGlyphTilde: return {P::Over, u'~'};
    case EqTypeExtArrowGlyphUnderRight: return {P::Under, 0x2192};
    case EqTypeExtArrowGlyphUnderLeft: return {P::Under, 0x2190};
    case EqTypeExtArrowGlyphUnderLeftRight: return {P::Under, 0x2194};
    case EqTypeExtArrowGlyphUnderRightDouble: return {P::Under, 0x21D2};
    case EqTypeExtArrowGlyphUnderLeftDouble: return {P::Under, 0x21D0};
    case EqTypeExtArrowGlyphUnderLeftRightDouble: return {P::Under, 0x21D4};
    case EqTypeExtArrowBelowPlain:
    case EqTypeExtArrowGlyphRightTwoTexts: return {P::Both, 0x2192};
    case EqTypeExtArrowBelowLeft:
    case EqTypeExtArrowGlyphLeftTwoTexts: return {P::Both, 0x2190};
    case EqTypeExtArrowBelowLeftRight:
    case EqTypeExtArrowGlyphLeftRightTwoTexts: return {P::Both, 0x2194};
    case EqTypeExtArrowBelowDoubleLine:
    case EqTypeExtArrowGlyphRightDoubleTwoTexts: return {P::Both, 0x21D2};
    case EqTypeExtArrowBelowEquals: return {P::Both, u'='};
    case EqTypeExtArrowGlyphLeftDoubleTwoTexts: return {P::Both, 0x21D0};
    case EqTypeExtArrowGlyphLeftRightDoubleTwoTexts: return {P::Both, 0x21D4};
    case EqTypeExtArrowGlyphTildeTwoTexts: return {P::Both, u'~'};
    default: break;
    }
    // Both pair ranges index the same six characters by offset, so each range must span six
    // consecutive types.
    if (inRange(type, EqTypeExtArrowPairFirst, EqTypeExtArrowHarpoonsLast))
        return {P::Over, pairs[type - EqTypeExtArrowPairFirst]};
    if (inRange(type, EqTypeExtArrowBelowPairFirst, EqTypeExtArrowBelowPairLast))
        return {P::Both, pairs[type - EqTypeExtArrowBelowPairFirst]};
    return {};
}

// Widths are in em. Types that are not named spaces give 0.
double NamedSpaceEm(int type) {
    switch (type) {
    case EqTypeSpaceNegThin: return -1.0 / 6;
    case EqTypeSpaceHair: return 1.0 / 18;
    case EqTypeSpaceThin: return 1.0 / 6;
    case EqTypeSpaceMedium: return 2.0 / 9;
    case EqTypeSpaceThick: return 5.0 / 18;
    case EqTypeSpaceThird: return 1.0 / 3;
    case EqTypeSpaceQuad: return 1;
    case EqTypeSpaceQquad: return 2;
    case EqTypeSpaceHalf: return 0.5;
    default: return 0;
    }
}

// The match uses a relative tolerance of 5e-6 of the width. Example: 0.166667 differs from 1/6 by
// about 3.3e-7, within 8.3e-7, and gives the thin space; 0.1667 differs by about 3.3e-5 and
// matches nothing. Zero widths are skipped, so 0 returns 0. The first match in type order wins.
int NamedSpaceOfEm(double em) {
    for (int type = EqTypeSpaceFirst; type <= EqTypeSpaceLast; ++type) {
        const double width = NamedSpaceEm(type);
        if (width != 0 && std::fabs(width - em) <= 5e-6 * std::fabs(width)) return type;
    }
    return 0;
}

}  // namespace toliva::mathml
