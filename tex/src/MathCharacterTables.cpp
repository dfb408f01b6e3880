/*
 * Maps characters and short strings from math markup to the equation model's numeric codes:
 * operator types, symbol-library glyph indices, accent marks, enclosure and space-unit codes,
 * big-operator types with their limit count, and styled-alphabet elements. Most lookups are switch
 * statements or small static tables scanned in order; kGlyphs is searched by binary search and so
 * must stay sorted by character. Unlisted input gives 0 from the code lookups, -1 from
 * SpaceUnitOf, EqTypeBox from EnclosureTypeOf, false from the bool functions and the character
 * itself from LookAlike. MathAlphanumericElement chains MathAlphanumericOf, AlphabetElement and
 * AlphabetGlyph, falling back to a plainly styled character when an alphabet has no glyph.
 */
#include "MathCharacterTables.h"

#include "model/tree/EqTypes.h"
#include "model/tree/OperatorChars.h"

#include <QList>

#include <algorithm>
#include <iterator>

namespace toliva::mathmlread {
namespace {

// A key-to-code pair: kGlyphs maps characters to glyph indices, and BigOperatorOf reuses it to map
// one element type to another, storing the source type in ch.
struct CharCode {
    char16_t ch;
    int code;
};

// Sorted by character. U+2300 is an operator and never reaches this table.
const CharCode kGlyphs[] = {
    {0x00AE, 194}, {0x00B6, 177}, {0x03DC, 165}, {0x03F6, 162}, {0x20A3, 191}, {0x20A4, 192}, {0x20AC, 193},
    {0x2130, 146}, {0x2131, 147}, {0x2132, 163}, {0x2136, 166}, {0x2137, 167}, {0x2138, 168}, {0x2141, 164},
    {0x2190, 233}, {0x2191, 234}, {0x2192, 235}, {0x2193, 236}, {0x2194, 237}, {0x2195, 238}, {0x2196, 239},
    {0x2197, 240}, {0x2198, 241}, {0x2199, 242}, {0x219A, 266}, {0x219B, 267}, {0x219E, 268}, {0x21A0, 269},
    {0x21A2, 270}, {0x21A3, 271}, {0x21A6, 243}, {0x21A9, 244}, {0x21AA, 245}, {0x21AB, 273}, {0x21AC, 272},
    {0x21AD, 274}, {0x21AE, 275}, {0x21B0, 276}, {0x21B1, 277}, {0x21B6, 278}, {0x21B7, 279}, {0x21BA, 280},
    {0x21BB, 281}, {0x21BC, 246}, {0x21BD, 247}, {0x21BE, 282}, {0x21BF, 283}, {0x21C0, 248}, {0x21C1, 249},
    {0x21C2, 284}, {0x21C3, 285}, {0x21C4, 286}, {0x21C6, 287}, {0x21C7, 288}, {0x21C8, 289}, {0x21C9, 290},
    {0x21CA, 291}, {0x21CB, 292}, {0x21CC, 250}, {0x21CD, 294}, {0x21CE, 295}, {0x21CF, 296}, {0x21D0, 251},
    {0x21D1, 252}, {0x21D2, 253}, {0x21D3, 254}, {0x21D4, 255}, {0x21D5, 256}, {0x21DA, 297}, {0x21DB, 298},
    {0x21DD, 299}, {0x21E0, 300}, {0x21E2, 301}, {0x2201, 197}, {0x2205, 174}, {0x221A, 190}, {0x222B, 176},
    {0x226C, 169}, {0x22BA, 170}, {0x22C6, 172}, {0x2460, 149}, {0x2461, 150}, {0x2462, 151}, {0x2463, 152},
    {0x2464, 153}, {0x2465, 154}, {0x2466, 155}, {0x2467, 156}, {0x2468, 157}, {0x2469, 158}, {0x24EA, 148},
    {0x25A0, 196}, {0x25B2, 181}, {0x25B6, 183}, {0x25BC, 182}, {0x25C0, 184}, {0x25CA, 159}, {0x2660, 189},
    {0x2661, 188}, {0x2662, 187}, {0x2663, 186}, {0x2666, 160}, {0x266D, 178}, {0x266E, 179}, {0x266F, 180},
    {0x2713, 231}, {0x2720, 185}, {0x27F5, 257}, {0x27F6, 258}, {0x27F7, 259}, {0x27F8, 260}, {0x27F9, 261},
    {0x27FA, 262}, {0x27FC, 263}, {0x2A3F, 161},
};

// Binary search, so [begin, end) must be sorted ascending by ch; returns 0 when the character is
// absent, which is why 0 means "no glyph".
int lookup(const CharCode* begin, const CharCode* end, char16_t c) {
    // lower_bound yields the first entry whose ch is not below c, or end when c is past the last
    // entry.
    const CharCode* it = std::lower_bound(begin, end, c, [](const CharCode& e, char16_t v) { return e.ch < v; });
    // The equality check rejects a neighbour: for 0x2199, lower_bound lands on {0x219A, 266}, and
    // the result is 0.
    return it != end && it->ch == c ? it->code : 0;
}

}  // namespace

int OperatorTypeOf(char16_t c) {
    // Invisible function application and invisible times stand for the
    // hair space the writer puts between a function name and its operand.
    if (c == 0x2061 || c == 0x2062) return EqTypeSpaceHair;
    // Every other character is decided by the operator rows.
    return OperatorTypeOfChar(c);
}

// Example: 0x2192 finds {0x2192, 235} and gives 235; 0x2300 has no entry and gives 0.
int GlyphIndexOf(char16_t c) { return lookup(std::begin(kGlyphs), std::end(kGlyphs), c); }

// Characters not listed come back unchanged, so this can be applied to every character read.
// Targets are either ASCII letters or other code points, e.g. 0x2211 becomes the Greek capital
// 0x03A3 and 0x03A5 becomes 0x03D2 rather than Latin Y.
char16_t LookAlike(char16_t c) {
    switch (c) {
    case 0x0391: return u'A';
    case 0x0392: return u'B';
    case 0x0395: return u'E';
    case 0x0396: return u'Z';
    case 0x0397: return u'H';
    case 0x0399: return u'I';
    case 0x039A: return u'K';
    case 0x039C: return u'M';
    case 0x039D: return u'N';
    case 0x039F: return u'O';
    case 0x03A1: return u'P';
    case 0x03A4: return u'T';
    case 0x03A7: return u'X';
    case 0x03A5: return 0x03D2;
    case 0x210F: return 0x0127;
    case 0x2127: return 0x01B1;
    case 0x2146: return u'd';
    case 0x2147: return u'e';
    case 0x2148: return u'i';
    case 0x2149: return u'j';
    case 0x2206: return 0x0394;
    case 0x2211: return 0x03A3;
    default: return c;
    }
}

bool BigOperatorOf(std::u16string_view text, int limits, bool stacked, BigOperator* out) {
    // An empty string has no first character to switch on, so it is rejected before text[0] is
    // read.
    if (text.empty()) return false;
    // Out-of-range limit counts are pinned: -1 becomes 0 and 5 becomes 2.
    int n = std::clamp(limits, 0, 2);
    int type = 0;
    // Integrals: the type with both limits, else the base type + limits.
    auto integral = [&](int both, int base) { type = n == 2 ? both : base + n; };
    // The dotted and the quadruple integral: none, one and two limits at the
    // side, and above and below.
    auto multiple = [&](int none, int one, int two, int oneStacked, int twoStacked) {
        // Example: one limit, stacked, picks oneStacked; one limit, not stacked, picks one; zero
        // limits picks none whatever stacked is.
        type = n == 0 ? none : stacked ? (n == 1 ? oneStacked : twoStacked) : (n == 1 ? one : two);
    };
    // A text shorter than three units gives a shorter substring, which cannot equal the three-unit
    // pattern, so short text falls through to the switch.
    if (text.substr(0, 3) == std::u16string_view(u"\u222B\u22EF\u222B")) {
        multiple(EqTypeDotsIntegralNone, EqTypeDotsIntegralLower, EqTypeDotsIntegralBoth,
                 EqTypeDotsIntegralLimitsLower, EqTypeDotsIntegralLimitsBoth);
        // The dotted integral returns here, skipping the stacked and side remapping below, because
        // multiple() has already chosen the stacked or side form.
        out->type = type;
        out->limits = n;
        return true;
    }
    switch (text[0]) {
    case 0x2A0C:
        multiple(EqTypeQuadrupleIntegralNone, EqTypeQuadrupleIntegralLower, EqTypeQuadrupleIntegralBoth,
                 EqTypeQuadrupleIntegralLimitsLower, EqTypeQuadrupleIntegralLimitsBoth);
        break;
    // Sum-like operators assume their None, one-limit and two-limit types are consecutive, so n
    // selects among them: ∑ with two limits gives EqTypeSumNone + 2.
    case 0x2211: type = EqTypeSumNone + n; break;
    case 0x220F: type = EqTypeProductNone + n; break;
    case 0x2210: type = EqTypeCoproductNone + n; break;
    case 0x22C2: type = EqTypeIntersectionNone + n; break;
    case 0x22C3: type = EqTypeUnionNone + n; break;
    case 0x22C1: type = EqTypeOrNone + n; break;
    case 0x22C0: type = EqTypeAndNone + n; break;
    case 0x2A02: type = EqTypeCircledTimesNone + n; break;
    case 0x2A00: type = EqTypeCircledDotNone + n; break;
    case 0x2A01: type = EqTypeCircledPlusNone + n; break;
    case 0x2A06: type = EqTypeSquareCupNone + n; break;
    case 0x2A04: type = EqTypeMultisetUnionNone + n; break;
    // For integrals, limits 0 and 1 give the None type and None + 1; limits 2 gives the separate
    // Both type.
    case 0x222B: integral(EqTypeIntegralBoth, EqTypeIntegralNone); break;
    case 0x222C: integral(EqTypeDoubleIntegralBoth, EqTypeDoubleIntegralNone); break;
    case 0x222D: integral(EqTypeTripleIntegralBoth, EqTypeTripleIntegralNone); break;
    case 0x222E: integral(EqTypeContourIntegralBoth, EqTypeContourIntegralNone); break;
    case 0x222F: integral(EqTypeSurfaceIntegralBoth, EqTypeSurfaceIntegralNone); break;
    case 0x2230: integral(EqTypeVolumeIntegralBoth, EqTypeVolumeIntegralNone); break;
    case 0x2232: integral(EqTypeClockwiseIntegralBoth, EqTypeClockwiseIntegralNone); break;
    case 0x2233: integral(EqTypeAnticlockwiseIntegralBoth, EqTypeAnticlockwiseIntegralNone); break;
    case 0x2A1B:
        // These two integrals always report one limit chain, whatever limits was.
        type = EqTypeIntegralBarAbove;
        n = 1;
        break;
    case 0x2A1C:
        type = EqTypeIntegralBarBelow;
        n = 1;
        break;
    // Any other first character is not a big operator; out is left untouched.
    default: return false;
    }
    if (stacked) {
        // Integrals with their limits above and below.
        static const CharCode kStacked[] = {
            {EqTypeAnticlockwiseIntegralBoth, EqTypeAnticlockwiseIntegralLimitsBoth},
            {EqTypeClockwiseIntegralBoth, EqTypeClockwiseIntegralLimitsBoth},
            {EqTypeContourIntegralBoth, EqTypeContourIntegralLimitsBoth},
            {EqTypeDoubleIntegralBoth, EqTypeDoubleIntegralLimitsBoth},
            {EqTypeSurfaceIntegralBoth, EqTypeSurfaceIntegralLimitsBoth},
            {EqTypeTripleIntegralBoth, EqTypeTripleIntegralLimitsBoth},
            {EqTypeVolumeIntegralBoth, EqTypeVolumeIntegralLimitsBoth},
            {EqTypeQuadrupleIntegralBoth, EqTypeQuadrupleIntegralLimitsBoth},
            {EqTypeIntegralLower, EqTypeIntegralLimitsLower},
            {EqTypeIntegralBoth, EqTypeIntegralLimitsBoth},
            {EqTypeContourIntegralLower, EqTypeContourIntegralLimitsLower},
            {EqTypeDoubleIntegralLower, EqTypeDoubleIntegralLimitsLower},
            {EqTypeSurfaceIntegralLower, EqTypeSurfaceIntegralLimitsLower},
            {EqTypeTripleIntegralLower, EqTypeTripleIntegralLimitsLower},
            {EqTypeVolumeIntegralLower, EqTypeVolumeIntegralLimitsLower},
            {EqTypeQuadrupleIntegralLower, EqTypeQuadrupleIntegralLimitsLower},
            {EqTypeClockwiseIntegralLower, EqTypeClockwiseIntegralLimitsLower},
            {EqTypeAnticlockwiseIntegralLower, EqTypeAnticlockwiseIntegralLimitsLower},
        };
        // Remaps the side-limit integral type to its stacked form; types not listed, such as sums
        // or the None integrals, are kept.
        for (const CharCode& r : kStacked)
            if (r.ch == type) type = r.code;
    } else {
        // Sums and their kin with side limits: always two limit chains.
        static const CharCode kSide[] = {
            {EqTypeSumLower, EqTypeSideSum},
            {EqTypeSumBoth, EqTypeSideSum},
            {EqTypeProductNone + 1, EqTypeSideProduct},
            {EqTypeProductNone + 2, EqTypeSideProduct},
            {EqTypeCoproductNone + 1, EqTypeSideCoproduct},
            {EqTypeCoproductNone + 2, EqTypeSideCoproduct},
            {EqTypeIntersectionNone + 1, EqTypeSideIntersection},
            {EqTypeIntersectionNone + 2, EqTypeSideIntersection},
            {EqTypeUnionNone + 1, EqTypeSideUnion},
            {EqTypeUnionNone + 2, EqTypeSideUnion},
            {EqTypeOrNone + 1, EqTypeSideOr},
            {EqTypeOrNone + 2, EqTypeSideOr},
            {EqTypeAndNone + 1, EqTypeSideAnd},
            {EqTypeAndNone + 2, EqTypeSideAnd},
            {EqTypeCircledTimesNone + 1, EqTypeSideCircledTimes},
            {EqTypeCircledTimesNone + 2, EqTypeSideCircledTimes},
            {EqTypeCircledDotNone + 1, EqTypeSideCircledDot},
            {EqTypeCircledDotNone + 2, EqTypeSideCircledDot},
            {EqTypeCircledPlusNone + 1, EqTypeSideCircledPlus},
            {EqTypeCircledPlusNone + 2, EqTypeSideCircledPlus},
            {EqTypeSquareCupNone + 1, EqTypeSideSquareCup},
            {EqTypeSquareCupNone + 2, EqTypeSideSquareCup},
            {EqTypeMultisetUnionNone + 1, EqTypeSideMultisetUnion},
            {EqTypeMultisetUnionNone + 2, EqTypeSideMultisetUnion},
        };
        // Only sum-like types with one or two limits are listed, so a side sum always takes two
        // limit chains: ∏ with one limit becomes EqTypeSideProduct with limits 2, while ∏ with no
        // limits keeps EqTypeProductNone and 0.
        for (const CharCode& r : kSide) {
            if (r.ch != type) continue;
            type = r.code;
            n = 2;
            break;
        }
    }
    out->type = type;
    out->limits = n;
    return true;
}

int AccentMarkOf(char16_t c, bool* twice) {
    *twice = false;
    switch (c) {
    case u'*': return 26;
    case u'-':
    case 0x00AF: return 11;
    // The double overline shares the overline's mark code 11 and is told apart only through
    // *twice.
    case 0x033F: *twice = true; return 11;
    case u'^': return 13;
    case u'`': return 21;
    case u'~': return 12;
    case 0x00A8: return 2;
    case 0x00B4: return 22;
    case 0x02C7: return 14;
    case 0x02D8:
    case 0x0306: return 16;
    case 0x02D9: return 1;
    case 0x0311:
    case 0x23DC: return 15;
    case 0x20D0: return 8;
    case 0x20D1: return 7;
    case 0x20DB: return 3;
    case 0x20E1: return 9;
    case 0x2190: return 6;
    case 0x2192: return 5;
    case 0x21A0: return 23;
    default: return 0;
    }
}

// Paired over and under characters (0x23B4/0x23B5, 0x23DC/0x23DD, 0x23DE/0x23DF, 0x23E0/0x23E1)
// give the same over type, so the result alone does not say which side the accent was on.
int WideAccentOf(char16_t c) {
    switch (c) {
    case u'-':
    case u'_':
    case 0x00AF: return EqTypeOverLine;
    case u'^': return EqTypeOverHat;
    case u'~': return EqTypeOverTilde;
    case 0x0311: return EqTypeOverParen;
    case 0x033F: return EqTypeOverDoubleLine;
    case 0x20D1: return EqTypeOverRightHarpoon;
    case 0x20E1: return EqTypeOverLeftRightArrow;
    case 0x2190: return EqTypeOverLeftArrow;
    case 0x2192: return EqTypeOverRightArrow;
    case 0x23B4:
    case 0x23B5: return EqTypeOverBracket;
    case 0x23DC:
    case 0x23DD: return EqTypeOverParen;
    case 0x23DE:
    case 0x23DF: return EqTypeOverBrace;
    case 0x23E0:
    case 0x23E1: return EqTypeOverShell;
    default: return 0;
    }
}

int EnclosureTypeOf(QStringView notation) {
    static const struct {
        const char16_t* name;
        int type;
    } kNotations[] = {
        {u"horizontalstrike", EqTypeStrikeHorizontal},
        {u"downdiagonalstrike", EqTypeStrikeDown},
        {u"updiagonalstrike", EqTypeStrikeUp},
        {u"updiagonalarrow", EqTypeStrikeUp},
        {u"circle", EqTypeFrameCircle},
        {u"madruwb", EqTypeCornerBottomRight},
        {u"phasorangle", EqTypePhasor},
        {u"actuarial", EqTypeCornerTopRight},
        {u"top", EqTypeOverLine},
        {u"bottom", EqTypeUnderLine},
        {u"radical", EqTypeSqrt},
    };
    // Whole-string match first, so a multi-word notation misses this table and reaches the split
    // below.
    for (const auto& n : kNotations)
        if (notation == QStringView(n.name)) return n.type;
    // Both diagonal strikes, in either order, cross the content out.
    const QList<QStringView> words = notation.split(u' ', Qt::SkipEmptyParts);
    // Exactly two words are required: "updiagonalstrike updiagonalstrike" has no down strike and a
    // third word spoils the match, both giving EqTypeBox, as does an empty or unknown notation.
    if (words.size() == 2 && words.contains(QStringView(u"updiagonalstrike")) &&
        words.contains(QStringView(u"downdiagonalstrike")))
        return EqTypeStrikeCross;
    return EqTypeBox;
}

int SpaceUnitOf(QStringView unit) {
    // The unit code is the index in this list, so the order is fixed: em is 0, pt is 4, % is 9.
    // Matching is case-sensitive.
    static const char16_t* const kUnits[] = {u"em", u"mu", u"ex", u"pc", u"pt", u"px", u"in", u"mm", u"cm", u"%"};
    for (int i = 0; i < int(std::size(kUnits)); ++i)
        if (unit == QStringView(kUnits[i])) return i;
    return -1;
}

int AlphabetGlyph(Alphabet alphabet, char16_t c) {
    // Symbols of their own in every alphabet.
    switch (c) {
    // These symbols are checked before the alphabet, so they give their index even for
    // Alphabet::None.
    case 0x03DC: return 165;
    case 0x2107: return 146;
    case 0x2132: return 163;
    case 0x2136: return 166;
    case 0x2137: return 167;
    case 0x2138: return 168;
    case 0x2141: return 164;
    case 0x2201: return 197;
    default: break;
    }
    const bool upper = c >= u'A' && c <= u'Z';
    const bool lower = c >= u'a' && c <= u'z';
    const bool digit = c >= u'0' && c <= u'9';
    switch (alphabet) {
    // Each alphabet adds a fixed offset to the character code. For example, Fraktur 'A' (65) gives
    // 84 and 'a' (97) gives 110; double-struck 'a' gives 451 and '0' (48) gives 441. Characters
    // outside an alphabet's ranges give 0.
    case Alphabet::Script: return upper ? c - 33 : 0;
    case Alphabet::Calligraphic: return upper ? c - 7 : 0;
    case Alphabet::BoldScript: return upper ? c + 290 : 0;
    case Alphabet::Fraktur: return upper ? c + 19 : lower ? c + 13 : 0;
    case Alphabet::DoubleStruck: return upper ? c - 63 : lower ? c + 354 : digit ? c + 393 : 0;
    case Alphabet::SansSerif: return upper ? c + 318 : lower ? c + 312 : 0;
    // No alphabet has no offsets; only the fixed symbols above give a glyph for it.
    case Alphabet::None: break;
    }
    return 0;
}

StyledElement AlphabetElement(int type, Alphabet alphabet, char16_t c) {
    // Letter-like symbols of their own; alphabets without small letters
    // take the script l.
    if (c == u'l' &&
        (alphabet == Alphabet::Script || alphabet == Alphabet::BoldScript || alphabet == Alphabet::Calligraphic))
        return {EqTypeCharUpright, 0x2113};
    // These code points become upright characters for every alphabet, None included, before any
    // glyph lookup.
    if (c == 0x2127 || c == 0x01B1) return {EqTypeCharUpright, 0x01B1};
    if (c == 0x2118 || c == 0x2135) return {EqTypeCharUpright, c};
    // The glyph index is returned as the element's character; an index of 0 falls through to the
    // empty element, type 0.
    if (const int glyph = AlphabetGlyph(alphabet, c)) return {type, char16_t(glyph)};
    return {};
}

namespace {

// The styles of the block, in its order: 52 Latin letters each (capitals,
// then small letters) from U+1D400, 58 Greek ones each from U+1D6A8, ten
// digits each from U+1D7CE. Each becomes what the LaTeX style command of
// its face reads as (\mathbf, \mathcal, \mathfrak, \mathbb, \mathsf,
// \mathtt and their bold forms), so that what is written reads back alike;
// sans-serif bold keeps the bold, which the model has no sans form of.
struct BlockStyle {
    // The element type the character takes in this style.
    int type;
    // The alphabet whose glyph the character becomes; None keeps the plain character in the type's
    // style.
    Alphabet alphabet;
};
// Indexed by offset / 52 from U+1D400; the 13 styles end at U+1D6A4, where the dotless i is
// handled on its own.
constexpr BlockStyle kLatinStyles[] = {
    {EqTypeCharBold, Alphabet::None},                 // bold
    {EqTypeCharItalic, Alphabet::None},               // italic
    {EqTypeCharBoldItalic, Alphabet::None},           // bold italic
    {EqTypeGlyphSymbol, Alphabet::Calligraphic},      // script
    {EqTypeGlyphSymbolBold, Alphabet::Calligraphic},  // bold script
    {EqTypeGlyphSymbol, Alphabet::Fraktur},           // fraktur
    {EqTypeGlyphSymbol, Alphabet::DoubleStruck},      // double-struck
    {EqTypeGlyphSymbolBold, Alphabet::Fraktur},       // bold fraktur
    {EqTypeCharSans, Alphabet::None},                 // sans-serif
    {EqTypeCharBold, Alphabet::None},                 // sans-serif bold
    {EqTypeCharSans, Alphabet::None},                 // sans-serif italic
    {EqTypeCharBoldItalic, Alphabet::None},           // sans-serif bold italic
    {EqTypeCharMono, Alphabet::None},                 // monospace
};
// Indexed by offset / 58 from U+1D6A8; the five styles cover up to U+1D7C9.
constexpr BlockStyle kGreekStyles[] = {
    {EqTypeCharBold, Alphabet::None},        // bold
    {EqTypeCharItalic, Alphabet::None},      // italic
    {EqTypeCharBoldItalic, Alphabet::None},  // bold italic
    {EqTypeCharBold, Alphabet::None},        // sans-serif bold
    {EqTypeCharBoldItalic, Alphabet::None},  // sans-serif bold italic
};
// Indexed by offset / 10 from U+1D7CE; the five styles end at U+1D800.
constexpr BlockStyle kDigitStyles[] = {
    {EqTypeCharBold, Alphabet::None},             // bold
    {EqTypeGlyphSymbol, Alphabet::DoubleStruck},  // double-struck
    {EqTypeCharSans, Alphabet::None},             // sans-serif
    {EqTypeCharBold, Alphabet::None},             // sans-serif bold
    {EqTypeCharMono, Alphabet::None},             // monospace
};
// The 58 Greek places of one style.
constexpr char16_t kGreekTail[] = {0x2202, 0x03F5, 0x03D1, 0x03F0, 0x03D5, 0x03F1, 0x03D6};

// i is 0 to 57. Places 0-24 are the capitals from 0x0391 except place 17, where 0x0391 + 17 =
// 0x03A2 is replaced by 0x03F4; 25 is 0x2207; 26-50 are the small letters from 0x03B1 (i = 30
// gives 0x03B5); 51-57 come from kGreekTail.
char16_t greekAt(int i) {
    if (i < 25) return i == 17 ? char16_t(0x03F4) : char16_t(0x0391 + i);
    if (i == 25) return 0x2207;
    if (i < 51) return char16_t(0x03B1 + i - 26);
    return kGreekTail[i - 51];
}

}  // namespace

bool MathAlphanumericOf(char32_t code, StyledCode* out) {
    // Example: 0x1D4D0 has offset 208; 208 / 52 = 4 picks the bold script style and 208 % 52 = 0
    // the letter 'A'. Offset 26 gives bold 'a'.
    if (code >= 0x1D400 && code < 0x1D400 + 52 * std::size(kLatinStyles)) {
        const int i = int(code - 0x1D400);
        const BlockStyle& s = kLatinStyles[i / 52];
        const int k = i % 52;
        *out = {s.type, s.alphabet, char16_t(k < 26 ? u'A' + k : u'a' + k - 26)};
        return true;
    }
    // Code points outside these ranges, such as 0x1D6A6 or 0x1D7CC, give false and leave out
    // unchanged.
    if (code == 0x1D6A4 || code == 0x1D6A5) {  // dotless i and j
        *out = {EqTypeCharItalic, Alphabet::None, code == 0x1D6A4 ? char16_t(0x0131) : char16_t(0x0237)};
        return true;
    }
    if (code >= 0x1D6A8 && code < 0x1D6A8 + 58 * std::size(kGreekStyles)) {
        const int i = int(code - 0x1D6A8);
        const BlockStyle& s = kGreekStyles[i / 58];
        *out = {s.type, s.alphabet, greekAt(i % 58)};
        return true;
    }
    if (code >= 0x1D7CE && code < 0x1D7CE + 10 * std::size(kDigitStyles)) {
        const int i = int(code - 0x1D7CE);
        const BlockStyle& s = kDigitStyles[i / 10];
        *out = {s.type, s.alphabet, char16_t(u'0' + i % 10)};
        return true;
    }
    return false;
}

bool MathAlphanumericElement(char32_t code, StyledElement* out) {
    StyledCode styled;
    // On false, out is not written.
    if (!MathAlphanumericOf(code, &styled)) return false;
    const char16_t c = styled.base;
    if (styled.alphabet == Alphabet::None) {
        *out = {styled.type, c};
        return true;
    }
    *out = AlphabetElement(styled.type, styled.alphabet, c);
    // A nonzero type means the alphabet, or one of AlphabetElement's fixed symbols, supplied the
    // element.
    if (out->type) return true;
    // Not in the alphabet (digits of most, small letters of the script
    // ones): the character in a matching style.
    const bool bold = styled.type == EqTypeGlyphSymbolBold;
    const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    // Example: the script small 'b' (U+1D4B7) has no calligraphic glyph, so it becomes an italic
    // 'b', and the bold script one a bold italic 'b'; a character that is not a Latin letter takes
    // the bold or upright type instead.
    if (letter) *out = {bold ? EqTypeCharBoldItalic : EqTypeCharItalic, c};
    else *out = {bold ? EqTypeCharBold : EqTypeCharUpright, c};
    return true;
}

}  // namespace toliva::mathmlread
