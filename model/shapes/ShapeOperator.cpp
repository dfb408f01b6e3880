/*
 * Measures and draws operator elements from a table of draw records indexed by type. Layout takes
 * the table (its own, or the one in the pass's symbol library) and maps the type to a record. It
 * takes the height from the nearest plain character before the element and the width from the
 * record's width factor plus gaps beside the neighbours. Draw relies on the unit, strokeWidth,
 * colour and recordIndex of the last Layout, so it must follow one, and it stores where it put the
 * operator.
 */
#include "model/shapes/ShapeOperator.h"

#include "model/draw/SymbolLibrary.h"
#include "model/layout/EqFonts.h"
#include "model/layout/EqLayout.h"
#include "model/layout/EqMeasure.h"
#include "model/layout/EqSpacing.h"
#include "model/layout/RenderContext.h"
#include "model/tree/EqElement.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqTypes.h"
#include "platform/gdiplus/Graphics.h"

#include <algorithm>

namespace toliva {

namespace {

// Narrowing of a unary minus: a unit of 10 becomes 6.2.
constexpr float kUnaryMinusFactor = 0.62f;

}  // namespace

bool StartsUnaryContext(const EqElement* p) {
    if (!p) return false;
    return p->type == EqTypeChainHead || IsPunctuationElement(p) || IsSpaceElement(p) || IsGlyphSymbolOperator(p) ||
           IsArrowSymbolType(p) || IsExtArrowType(p);
}

CKwEE_O_Operator::CKwEE_O_Operator() = default;

// With a null table the count is dropped, so record() finds nothing; m_ownTable keeps Layout from
// swapping in the library's table.
CKwEE_O_Operator::CKwEE_O_Operator(const OperatorDrawRecord* t, int count)
    : table(t), tableCount(t ? count : 0), m_ownTable(true) {}

const OperatorDrawRecord* CKwEE_O_Operator::record() const {
    return FindOperatorRecord(table, tableCount, recordIndex);
}

void CKwEE_O_Operator::Layout(EqElement* e, gp::Graphics* graphics, float s, uint8_t flag) {
    CKwEE_O::Layout(e, graphics, s, flag);
    if (!e || !e->owner) return;
    if (!m_ownTable) {
        const SymbolLibrary* library = PassSymbols(e);
        table = library ? library->operators.get() : nullptr;
        tableCount = table ? library->operatorCount : 0;
    }
    const EqLayoutSettings& st = e->owner->settings;

    // The type is rewritten on the element itself, before recordIndex is taken, so this and every
    // later layout use the not-equal record drawn with the slash.
    if (e->type == EqTypeOperatorNegatedEquals) {
        e->type = EqTypeOperatorNotEqual;
        e->ch = kNegatedOperatorChar;
    }
    recordIndex = e->type - kFirstOperatorType;
    strokeWidth = SpacingOf(e, SpacingRuleThickness) * size;

    // An operator missing from the table takes no width of its own and the
    // height of its reference; it draws nothing.
    const OperatorDrawRecord* r = record();
    const float widthFactor = r ? r->widthFactor : 0.0f;
    const float heightFactor = r ? r->heightFactor : 1.0f;
    const int spacingClass = r ? r->spacingClass() : 0;

    // With no previous element, or no plain character found before it, ascent and descent are 0; a
    // height factor of 0.8 on a reference ascent of 10 gives 8.
    const EqElement* ref = e->prev ? FindPlainCharBack(e->prev) : nullptr;
    e->ascent = ref ? heightFactor * ref->ascent : 0.0f;
    e->descent = ref ? heightFactor * ref->descent : 0.0f;

    unit = widthFactor * SpacingOf(e, SpacingOperatorUnit) * size;
    // The narrowing needs style option 9, neighbours on both sides and a previous element that
    // starts a unary context.
    if (e->type == EqTypeOperatorMinus && e->prev && e->next && st.options[9] != 0 && StartsUnaryContext(e->prev))
        unit *= kUnaryMinusFactor;

    // The negation slash is measured in units of the operator's width and
    // stands about the baseline: a wide relation or a short neighbour must
    // not leave its ends outside the box (and outside the picture).
    if (e->ch == kNegatedOperatorChar && r) {
        // Half the stroke width is added so the stroked ends of the slash stay inside the box.
        const float reach = OperatorNegationReach(recordIndex) * unit + strokeWidth / 2;
        e->ascent = std::max(e->ascent, reach);
        e->descent = std::max(e->descent, reach);
    }

    const bool wideClass = spacingClass == 0 || spacingClass == 2;
    auto gapBeside = [&](const EqElement* neighbour) {
        // The gap is in size units: spacings summing to 0.2 give 0.25, or 0.37 beside a
        // non-operator in a wide class, which is 3.7 at size 10.
        float gap = SpacingOf(e, SpacingOperatorGap) + SpacingOf(e, SpacingElementGap) + 0.05f;
        if (!IsOperatorType(neighbour) && wideClass) gap += 0.12f;
        return gap * size;
    };
    // No left gap at the start of a chain and no right gap at its end.
    const float leftGap = (!e->prev || e->prev->type == EqTypeChainHead) ? 0.0f : gapBeside(e->prev);
    const float rightGap = e->next ? gapBeside(e->next) : 0.0f;
    e->xOffset = leftGap;
    e->width = leftGap + unit + rightGap;

    colour = GetElementDrawColour(e, 7);
}

void CKwEE_O_Operator::Draw(gp::Graphics* graphics, float x, float y, uint8_t) {
    EqElement* e = element;
    if (!e || !graphics || !e->owner) return;
    centreX = x + e->xOffset + unit / 2;
    baselineY = y;
    const OperatorDrawRecord* r = record();
    if (!r) return;

    OperatorFrame frame;
    frame.centreX = centreX;
    frame.baselineY = baselineY;
    frame.unit = unit;
    frame.strokeWidth = strokeWidth;
    frame.colour = colour;
    const bool negated = e->ch == kNegatedOperatorChar;
    const float equationAxis = e->owner->fontMetrics[MetricAxisOffset];
    // A narrowed unit (the unary minus) makes the operator narrower, not lower:
    // the record's heights keep the full unit, so the bar stays where the
    // binary minus has it.
    const float fullUnit = r->widthFactor * SpacingOf(e, SpacingOperatorUnit) * size;
    // The unit differs from the full one only when it was narrowed; scaling each y by fullUnit /
    // unit (10 / 6.2, about 1.61) keeps the vertical extent a full unit would give.
    if (unit > 0 && fullUnit > 0 && unit != fullUnit) {
        OperatorDrawRecord narrowed = *r;
        const float keep = fullUnit / unit;
        for (OperatorPrimitive& p : narrowed.primitives) {
            p.y *= keep;
            if (p.kind == OpPrimLine) p.sy *= keep;
        }
        frame.axisOffset = OperatorAxisOffset(narrowed, equationAxis, size, strokeWidth);
        DrawOperatorRecord(narrowed, frame, *graphics);
        if (negated) DrawOperatorNegation(recordIndex, frame, *graphics);
    } else {
        // An operator that was not narrowed draws straight from the table.
        DrawOperatorFromTable(table, tableCount, recordIndex, frame, equationAxis, size, negated, *graphics);
    }
    axisOffset = negated ? 0.0f : OperatorAxisOffset(*r, equationAxis, size, strokeWidth);
}

}  // namespace toliva
