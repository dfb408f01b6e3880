/*
 * Decides from an extensible arrow's type, and for outline arrows its child count, which child
 * chain is the text over the arrow and which the text under it. A null arrow gives the default
 * Over form with no texts. The width factor is a fixed value per type group.
 */
#include "ExtArrowForm.h"

#include "model/tree/EqElement.h"
#include "model/tree/EqTypes.h"

namespace toliva {
namespace {

// Bounds-checked so that an arrow without children yields null texts instead of reading past the
// list.
EqElement* chainAt(const EqElement* e, size_t i) { return i < e->children.size() ? e->children[i] : nullptr; }

}  // namespace

ExtArrowTexts ExtArrowTextChains(const EqElement* arrow) {
    ExtArrowTexts t;
    if (!arrow) return t;
    const size_t n = arrow->children.size();
    EqElement* first = chainAt(arrow, 0);
    // With two or more children, the text under is the final child, so any children between the
    // first and last are ignored. With one child, this stays null.
    EqElement* last = n >= 2 ? arrow->children.back() : nullptr;
    const int32_t type = arrow->type;
    if (IsExtArrowBelowType(type)) {
        t.form = ExtArrowTextForm::OverUnder;
        t.over = first;
        t.under = last;
    } else if (IsExtArrowGlyphType(type)) {
        if (n >= 2) {
            t.form = ExtArrowTextForm::OverUnder;
            t.over = first;
            t.under = last;
        } else if (inRange(type, EqTypeExtArrowGlyphUnderFirst, EqTypeExtArrowGlyphUnderLast)) {
            t.form = ExtArrowTextForm::Under;
            t.under = first;
        } else {
            t.form = ExtArrowTextForm::Over;
            t.over = first;
        }
    } else {
        t.form = ExtArrowTextForm::Over;
        t.over = first;
    }
    return t;
}

float ExtArrowMinWidthFactor(int32_t type) { return IsExtArrowGlyphType(type) ? 1.2f : 0.0f; }

}  // namespace toliva
