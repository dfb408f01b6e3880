// Character kerning, script kerning and script gaps (all in em).
#include "EqLayout.h"
#include "EqSpacing.h"
#include "model/tree/EqElement.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqTypes.h"
#include "platform/gdiplus/Font.h"

#include <QChar>

#include <algorithm>

namespace toliva {
namespace {

// Null gives false, and only the two italic character types count, so a bold upright character is
// treated as upright by every kern below.
bool isItalic(const EqElement* e) { return e && (e->type == EqTypeCharItalic || e->type == EqTypeCharBoldItalic); }

// True only for a character-type element carrying that code, so a non-character element whose ch
// happens to match never counts.
bool holds(const EqElement* e, uint16_t c) { return IsCharType(e) && e->ch == c; }

// A point standing between two digits is a decimal point: "4.25" is set
// without any kern on either side of it.
bool isDecimalPoint(const EqElement* e) { return holds(e, '.') && IsDigitElement(e->prev) && IsDigitElement(e->next); }

bool isHead(const EqElement* e) { return e && e->type == EqTypeChainHead; }

bool isLower(uint16_t c) { return c >= 'a' && c <= 'z'; }

bool oneOf(uint16_t c, std::initializer_list<uint16_t> set) {
    for (uint16_t x : set)
        if (x == c) return true;
    return false;
}

// The character element a script follows, or null.
const EqElement* charBefore(const EqElement* script) {
    // Spaces are not skipped here. A script right after the chain head, or after any non-character
    // element such as a bracket, gets no kern because this returns null.
    const EqElement* p = script ? script->prev : nullptr;
    if (!p || isHead(p) || !IsCharType(p)) return nullptr;
    return p;
}

// The element after a pre-script, spaces skipped.
const EqElement* elementAfter(const EqElement* script) {
    // Used by the pre-script kerns and gaps, where the base follows the script. Null when the
    // script or its next is null; otherwise the first element from next with spaces skipped.
    return script && script->next ? SkipSpacesAfter(static_cast<const EqElement*>(script->next)) : nullptr;
}

// The counterpart for scripts set after their base; the gap functions use it only to ask whether
// that base is italic.
const EqElement* elementBefore(const EqElement* script) {
    return script && script->prev ? SkipSpacesBack(static_cast<const EqElement*>(script->prev)) : nullptr;
}

// Names of functions and operators set in upright letters ("sin", "det").
bool isFunctionName(const char16_t* run, int length) {
    // Each name is ASCII widened to char16_t and compared case-sensitively, so "Pr" is a name but
    // "pr" is not.
    static const char* const kNames[] = {
        "arccos", "arccot", "arccsc", "arcsec", "arcsin", "arctan", "arg",  "cos", "cosh", "cot",
        "coth",   "csc",    "csch",   "deg",    "det",    "dim",    "exp",  "gcd", "hom",  "inf",
        "ker",    "lg",     "lcm",    "lim",    "liminf", "limsup", "ln",   "log", "max",  "min",
        "mod",    "Pr",     "sec",    "sech",   "sgn",    "sin",    "sinh", "sup", "tan",  "tanh",
    };
    for (const char* name : kNames) {
        int i = 0;
        while (i < length && name[i] && char16_t(name[i]) == run[i]) ++i;
        // A match needs every one of the length characters to agree and the name to end exactly
        // there. The run "sinh" stops at i = 3 against "sin" because name[3] is the terminator, so
        // it fails, and it matches "sinh" with i = 4.
        if (i == length && !name[i]) return true;
    }
    return false;
}

// Only ASCII letters of the plain upright type count. A letter carrying a payload ends the run, so
// an accented letter never forms part of a name.
bool isUprightLetter(const EqElement* e) {
    return e && e->type == EqTypeCharUpright && e->payload.empty() &&
           ((e->ch >= 'a' && e->ch <= 'z') || (e->ch >= 'A' && e->ch <= 'Z'));
}

// Whether the run of plain upright letters that ends at e spells a function
// name.
bool endsFunctionName(const EqElement* e) {
    // e must be the last letter of the run. If the next element is also an upright letter, e lies
    // inside a longer run and the answer is false.
    if (!isUprightLetter(e) || isUprightLetter(e->next)) return false;
    constexpr int kLongest = 6;
    char16_t run[kLongest];
    int length = 0;
    const EqElement* first = e;
    // Walks back over the whole run, which can hold at most six letters. Every letter counts, so
    // "xsin" is read as the four-letter run "xsin" and is not a name, and a run of seven or more
    // is rejected at once.
    for (const EqElement* p = e; isUprightLetter(p); p = p->prev) {
        if (length == kLongest) return false;
        ++length;
        first = p;
    }
    int i = 0;
    // Copies the run in reading order, from first forward, into the buffer compared with the name
    // table.
    for (const EqElement* p = first; i < length; p = p->next) run[i++] = p->ch;
    return isFunctionName(run, length);
}

// What a function name is set apart from: an argument that begins with a
// letter or a digit, written right after the name.
bool isNameArgument(const EqElement* n) {
    // Spaces, empty codes and non-character elements are never arguments. Digits always are, and
    // letters only when they are not of the plain upright type.
    if (!IsCharType(n) || !n->ch || n->ch == 0x20) return false;
    if (IsDigitElement(n)) return true;
    return n->type != EqTypeCharUpright && QChar::isLetter(n->ch);
}

}  // namespace

float FunctionNameGap() {
    // A thin space between the glyphs. The character width rule takes 0.36
    // em off the measured box, which holds the glyph's advance and the side
    // padding on both sides; what it takes beyond the padding is added back.
    constexpr float kThinSpace = 1.0f / 6.0f;
    constexpr float kWidthTrim = 0.36f;
    // The gap is in em, like CharGapAfter's result, which its caller scales by the character's
    // size.
    return kThinSpace + kWidthTrim - 2 * gp::kStringSidePaddingEm;
}

// Maps a few codes onto Latin capitals so that the Latin-letter tests in KernItalicPair and
// SuperscriptKern also fire for them. Any other code comes back unchanged.
uint16_t Latinise(uint16_t code) {
    switch (code) {
    case 0x0393: return 'F';
    case 0x0394:
    case 0x039B: return 'A';
    case 0x0398:
    case 0x03A9: return 'O';
    case 0x039E:
    case 0x03A3: return 'E';
    case 0x03A0: return 'M';
    case 0x03A6:
    case 0x03A8: return 'B';
    case 0x03D2: return 'Y';
    case 0x2207: return 'V';
    default: return code;
    }
}

float KernItalicToUpright(const EqElement* n) {
    // A digit after an italic gets half the spacing value, punctuation gets none, and everything
    // else gets the full value.
    if (IsDigitElement(n)) return 0.5f * SpacingOf(n, SpacingItalicToUprightKern);
    if (IsPunctuationElement(n)) return 0;
    return SpacingOf(n, SpacingItalicToUprightKern);
}

float KernUprightToItalic(const EqElement* c) {
    if (IsPunctuationElement(c)) return 0;
    if (IsDigitElement(c)) return 0.25f * SpacingOf(c, SpacingUprightToItalicKern);
    if (!c) return 0;
    // One code gets a fixed 0.05 em. 'd' and two other codes get no kern, and everything else
    // falls through to the spacing value.
    if (c->ch == 0x2202) return 0.05f;
    if (c->ch == 'd' || c->ch == 0x2207 || c->ch == 0x0394) return 0;
    return SpacingOf(c, SpacingUprightToItalicKern);
}

float KernUprightPair(const EqElement* c, const EqElement* n) {
    const bool dc = IsDigitElement(c);
    const bool dn = IsDigitElement(n);
    // A digit beside a non-digit is pushed 0.1 em apart. Two digits stay as measured, except "11",
    // which is pulled together by 0.05 em.
    if (dc != dn) return 0.1f;
    if (dc && dn) return holds(c, '1') && holds(n, '1') ? -0.05f : 0.0f;
    return 0;
}

float KernItalicPair(const EqElement* ce, const EqElement* ne) {
    // A next character carrying a payload, such as an accent, is never kerned.
    if (!ce || !ne || !ne->payload.empty()) return 0;
    const uint16_t c = Latinise(ce->ch);
    const uint16_t n = Latinise(ne->ch);
    float d = (c == 'C' && (n == 'V' || n == 'W' || n == 'Y')) ? 0.03f : 0.0f;
    if (isLower(n)) {
        // The tests below apply only when the next letter is lowercase. For "Vr", V takes 0.06 off
        // because r is not b, h, k or l, then r adds 0.06 back, giving 0. For "Cy", nothing
        // applies and the result is 0.
        if (oneOf(c, {'U', 'V', 'W', 'Y'}) && !oneOf(n, {'b', 'h', 'k', 'l'})) d -= 0.06f;
        if (n == 'r') d += 0.06f;
        if (c == 'x') d += 0.03f;
        else if (oneOf(c, {0x03B2, 0x03C1, 0x03C9})) d += 0.09f;
    }
    return d;
}

// Returns em, which MeasureCharElement multiplies by its scaled size. A null element, or one with
// nothing after it, gets 0.
float CharGapAfter(const EqElement* e) {
    if (!e || !e->next) return 0;
    const EqElement* n = e->next;
    // Spaces are skipped only when something follows them; a trailing space stays as the
    // neighbour.
    if (IsSpaceElement(n) && n->next) n = SkipSpacesAfter(n);
    float g = 0;
    // A space or empty character gets no gap at all. None of the later additions can fire for it
    // either, so the result is 0.
    if (e->ch != 0x20 && e->ch != 0) {
        float d = 0;
        // Counts as a decimal only when the neighbour is the very next element, with no skipped
        // spaces.
        const bool decimal = n == e->next && (isDecimalPoint(e) || isDecimalPoint(n));
        // This test relies on the character types being numbered at or below the bold italic type,
        // so kerns apply only between characters. For italic 'f' followed by italic 'f', d is 0.06
        // + 0 + 0.06 = 0.12 em on top of the element gap.
        if (n->type <= EqTypeCharBoldItalic && !decimal) {
            if (isItalic(n) && n->ch == 'f') d = 0.06f;
            if (isItalic(e)) {
                if (!isItalic(n)) d += KernItalicToUpright(n);
                else if (!IsDigitElement(e) && !IsDigitElement(n)) d += KernItalicPair(e, n);
                if (e->ch == 'f') d += 0.06f;
            } else {
                d += isItalic(n) ? KernUprightToItalic(e) : KernUprightPair(e, n);
            }
        }
        g = SpacingOf(e, SpacingElementGap) + d;
    }
    // "!!" stays tight because only the last '!' in the pair gets the 0.1 em.
    if (e->ch == '!' && !holds(n, '!')) g += 0.1f;
    if (e->ch == ',' || e->ch == ';') g += 0.12f;
    // A function name stays apart from its argument: "sin h" must not read
    // as "sinh".
    if (endsFunctionName(e) && isNameArgument(e->next)) g = std::max(g, FunctionNameGap());
    return g;
}

float SuperscriptKern(const EqElement* script) {
    const EqElement* p = charBefore(script);
    if (!p) return 0;
    const uint16_t c = Latinise(p->ch);
    // This test is checked before the italic test, so an upright 'A', or a code Latinise maps to
    // 'A', also gets 0.08 em.
    if (c == 0x03BB || c == 'A') return 0.08f;
    if (!isItalic(p)) return 0;
    // Covers the italic capitals U through Y, X included.
    if (c >= 'U' && c <= 'Y') return 0.08f;
    if (c == 'b' || c == 'h') return 0.04f;
    if (c == 'l') return 0.02f;
    return 0;
}

float SubscriptKern(const EqElement* script) {
    const EqElement* p = charBefore(script);
    if (!p) return 0;
    // Unlike SuperscriptKern, no Latinise step is applied here, and italic and upright bases use
    // separate tables.
    const uint16_t c = p->ch;
    if (isItalic(p)) {
        if (oneOf(c, {'C', 'H', 'I', 'J', 'K', 'M', 'N', 'r', 0x03C3, 0x03C4})) return 0.05f;
        if (c == 'F' || c == 'P') return 0.1f;
        if (oneOf(c, {'T', 'V', 'W', 'Y'})) return 0.12f;
        if (c == 'U' || c == 'f') return 0.08f;
        return 0;
    }
    if (c == 'F' || c == 'P') return 0.08f;
    if (oneOf(c, {'T', 'V', 'W', 'Y'})) return 0.1f;
    if (oneOf(c, {'U', 'f', 'r', 0x03C3, 0x03C4})) return 0.04f;
    return 0;
}

float PreSuperscriptKern(const EqElement* script) {
    const EqElement* n = elementAfter(script);
    // Only an italic base after the script, with spaces skipped, is kerned.
    if (!isItalic(n)) return 0;
    const uint16_t c = n->ch;
    if (c == 'A') return 0.07f;
    if (oneOf(c, {'B', 'D', 'E', 'F', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'P', 'R', 'S', 'X', 'g', 'j', 'p'}))
        return 0.04f;
    if (oneOf(c, {'C', 'G', 'Z', 0x03BB})) return 0.02f;
    return 0;
}

float PreSubscriptKern(const EqElement* script) {
    const EqElement* n = elementAfter(script);
    if (!isItalic(n)) return 0;
    const uint16_t c = n->ch;
    if (oneOf(c, {'J', 'O', 'S', 'X', 'Y'})) return 0.04f;
    if (c == 'T' || c == 'U') return 0.06f;
    // Earlier tests take precedence, so 'T' gets 0.06 em, not 0.02. 'A', 'B' and 'R' get 0.
    if ((c >= 'C' && c <= 'Z' && c != 'R') || c == 0x03C3 || c == 0x03C4) return 0.02f;
    return 0;
}

float GapBeforeSuperscript(const EqElement* script) {
    // Spacing is looked up on the script element. With gap g and italic kern k, an italic base
    // gives g + k/2 before a superscript and, below, g − k/2 before a subscript.
    return SpacingOf(script, SpacingSuperscriptGap) +
           (isItalic(elementBefore(script)) ? 0.5f * SpacingOf(script, SpacingItalicScriptKern) : 0.0f);
}

float GapBeforeSubscript(const EqElement* script) {
    return SpacingOf(script, SpacingSubscriptGap) -
           (isItalic(elementBefore(script)) ? 0.5f * SpacingOf(script, SpacingItalicScriptKern) : 0.0f);
}

float GapBeforePreSuperscript(const EqElement* script) {
    return SpacingOf(script, SpacingSuperscriptGap) +
           (isItalic(elementAfter(script)) ? 0.5f * SpacingOf(script, SpacingItalicScriptKern) : 0.0f);
}

float GapBeforePreSubscript(const EqElement* script) {
    return SpacingOf(script, SpacingSubscriptGap) -
           (isItalic(elementAfter(script)) ? 0.5f * SpacingOf(script, SpacingItalicScriptKern) : 0.0f);
}

float GapAfterScript(const EqElement* next, const EqElement* script) {
    const float base = SpacingOf(script, SpacingElementGap);
    // A null next or a chain head means the script ends its chain. Otherwise an operator gets base
    // + 0.01 em, another script gets exactly base, and anything else gets base + 0.15 em.
    if (next && !isHead(next)) {
        if (IsOperatorType(next->type)) return base + 0.01f;
        // This range test relies on the script types lying between the superscript type and the
        // baseline script type in the type numbering.
        if (inRange(next->type, EqTypeSuperscript, EqTypeBaselineScript) || IsPreScriptType(next->type)) return base;
        return base + 0.15f;
    }
    // At the end of a chain, extra room is added only inside a bracket and never after a plain
    // subscript. Every other case at a chain's end gets 0, not even the base gap.
    if (script && script->parent && IsBracketType(script->parent->type) && script->type != EqTypeSubscript)
        return base + (script->type == EqTypeBaselineScript ? 0.05f : 0.1f);
    return 0;
}

}  // namespace toliva
