/*
 * Gives null-safe element forms of the type-code predicates and adds tests on the character an
 * element holds. Those tests go through charHolds, so only character-type elements (1-5, 16, 17)
 * can match, never glyph symbols. It also walks a chain forward looking for digits and
 * punctuation, walks parent links looking for a fraction, and maps a bracket element to its
 * delimiter codes through a table in bracket-code order.
 */
#include "EqTypes.h"

#include "EqElement.h"
#include "OperatorChars.h"

#include <iterator>

namespace toliva {
namespace {

// A character element holding the given code range.
bool charHolds(const EqElement* e, uint16_t lo, uint16_t hi) {
    // Both bounds are inclusive, so lo == hi tests a single code. A null element, or one whose
    // type is not a character type, fails before ch is read.
    return e && IsCharType(e->type) && e->ch >= lo && e->ch <= hi;
}

}  // namespace

bool IsCharType(const EqElement* e) { return e && IsCharType(e->type); }
bool IsStyledCharType(const EqElement* e) { return e && IsStyledCharType(e->type); }
bool IsGlyphSymbolType(const EqElement* e) { return e && IsGlyphSymbolType(e->type); }
bool IsGlyphSymbolOperator(const EqElement* e) {
    // Only the plain glyph symbol type 6 counts, not types 7 or 8, and both glyph bounds are
    // inclusive.
    return e && e->type == EqTypeGlyphSymbol && inRange(e->ch, 233, 354);
}
bool IsOverAccentType(const EqElement* e) { return e && IsOverAccentType(e->type); }
bool IsUnderAccentType(const EqElement* e) { return e && IsUnderAccentType(e->type); }
bool IsEnclosureType(const EqElement* e) { return e && IsEnclosureType(e->type); }
bool IsIntegralType(const EqElement* e) { return e && IsIntegralType(e->type); }
bool IsBigOperatorType(const EqElement* e) { return e && IsBigOperatorType(e->type); }
bool IsBracketType(const EqElement* e) { return e && IsBracketType(e->type); }
bool IsMatrixType(const EqElement* e) { return e && IsMatrixType(e->type); }
bool IsArrowSymbolType(const EqElement* e) { return e && IsArrowSymbolType(e->type); }
bool IsExtArrowType(const EqElement* e) { return e && IsExtArrowType(e->type); }
bool IsExtArrowAboveType(const EqElement* e) { return e && IsExtArrowAboveType(e->type); }
bool IsExtArrowBelowType(const EqElement* e) { return e && IsExtArrowBelowType(e->type); }
bool IsExtArrowGlyphType(const EqElement* e) { return e && IsExtArrowGlyphType(e->type); }
bool IsFrameMarkType(const EqElement* e) { return e && IsFrameMarkType(e->type); }
bool IsCompactGroupType(const EqElement* e) { return e && IsCompactGroupType(e->type); }
bool IsOperatorType(const EqElement* e) { return e && IsOperatorType(e->type); }
bool IsRelationOperator(const EqElement* e) { return e && IsRelationOperatorType(e->type); }

bool IsSpaceElement(const EqElement* e) {
    if (!e) return false;
    // A space-type code passes with no character test at all; a character element passes only if
    // it holds U+0020.
    return IsSpaceType(e->type) || charHolds(e, 0x20, 0x20);
}

bool IsDigitElement(const EqElement* e) { return charHolds(e, '0', '9'); }

bool IsNumberCharElement(const EqElement* e) { return charHolds(e, '0', '9') || charHolds(e, '.', '.'); }

bool IsBracketCharElement(const EqElement* e) {
    if (!IsCharType(e)) return false;
    switch (e->ch) {
    case '(':
    case ')':
    case '[':
    case ']':
    case '{':
    case '}': return true;
    default: return false;
    }
}

// Works on a bare code, so callers without an element can use it. No digit is in the set, so
// IsNumericChain never sees a character that is both a digit and punctuation.
bool IsPunctuationChar(uint16_t code) {
    switch (code) {
    case 0x21:
    case 0x23:
    case 0x24:
    case 0x25:
    case 0x26:
    case 0x2A:
    case 0x2C:
    case 0x2E:
    case 0x2F:
    case 0x3A:
    case 0x3B:
    case 0x3F:
    case 0x40:
    case 0x5C:
    case 0x5E:
    case 0x5F:
    case 0x7C:
    case 0x7E:
    case 0x2030: return true;
    default: return false;
    }
}

bool IsPunctuationElement(const EqElement* e) { return IsCharType(e) && IsPunctuationChar(e->ch); }

bool IsCJKElement(const EqElement* e) { return charHolds(e, 0x2E80, 0x9FFF) || charHolds(e, 0xFF00, 0xFFEF); }

// The walk starts at e, not at the chain's head, and follows next links to the end. For head, '1',
// '.', '5' it returns true. For '1', 'x' it fails at 'x', and a '1' that has child chains fails
// too.
bool IsNumericChain(const EqElement* e) {
    if (!e) return false;
    for (; e; e = e->next) {
        if (!e->children.empty()) return false;
        if (e->type != EqTypeChainHead && !IsDigitElement(e) && !IsPunctuationElement(e)) return false;
    }
    return true;
}

// The search begins at e's parent, so a fraction element itself counts only if one of its own
// ancestors is a fraction.
bool HasFractionAncestor(const EqElement* e) {
    if (!e) return false;
    for (const EqElement* p = e->parent; p; p = p->parent) {
        if (IsPlainFractionType(p->type)) return true;
    }
    return false;
}

namespace {

// The left and right delimiters of each bracket code from the round pair on,
// one entry per code (the custom bracket carries its own in ch).
constexpr BracketDelimiters kBracketDelimiters[] = {
    {1, 17}, {2, 18}, {3, 19}, {4, 20}, {5, 21}, {6, 22}, {7, 24}, {8, 23}, {9, 25}, {2, 2},  {18, 18},
    {18, 2}, {1, 18}, {2, 17}, {4, 21}, {5, 20}, {1, 0},  {2, 0},  {3, 0},  {4, 0},  {5, 0},  {6, 0},
    {9, 0},  {0, 17}, {0, 18}, {0, 19}, {0, 20}, {0, 21}, {0, 22}, {0, 25}, {2, 18}, {4, 20},
};
// 32 entries cover codes 337-368. The custom bracket 336 has no entry because its delimiters are
// stored in ch.
static_assert(std::size(kBracketDelimiters) == EqTypeBracketLast - EqTypeBracketRound + 1,
              "one pair of delimiters per bracket code");

}  // namespace

BracketDelimiters GetBracketDelimiters(const EqElement* bracket) {
    if (!bracket) return {};
    const int32_t t = bracket->type;
    // The table is indexed from EqTypeBracketRound, so EqTypeBracketSquare (338) reads entry 1,
    // which is {2, 18}.
    if (inRange(t, EqTypeBracketRound, EqTypeBracketLast)) return kBracketDelimiters[t - EqTypeBracketRound];
    // Every other type, the custom bracket among them, splits ch into two bytes: ch 0x0112 gives
    // left 1 and right 18.
    return BracketDelimiters{uint8_t(bracket->ch >> 8), uint8_t(bracket->ch & 0xFF)};
}

}  // namespace toliva
