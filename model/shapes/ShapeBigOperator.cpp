/*
 * Lays out and draws big operators (sums, products, unions, circled operators and the like)
 * together with an optional upper limit, lower limit and body. Layout fixes the stroke style, the
 * gap and the symbol size, then BuildSymbol makes the symbol path and its box, and then the child
 * chains are laid out to set the element's width, ascent and descent. Draw reads the path, box,
 * sideLimits and gap that Layout left in the object, so Layout has to run first. An operator is
 * either filled from a glyph outline or stroked from a shape built to the outline's height.
 */
#include "model/shapes/ShapeBigOperator.h"

#include "model/draw/EqDraw.h"
#include "model/draw/EqDrawers.h"
#include "model/draw/GlyphOutline.h"
#include "model/draw/SymbolLibrary.h"
#include "model/layout/EqLayout.h"
#include "model/layout/EqMeasure.h"
#include "model/layout/EqSpacing.h"
#include "model/layout/RenderContext.h"
#include "model/tree/EqElement.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqTypes.h"
#include "platform/gdiplus/Brush.h"
#include "platform/gdiplus/Graphics.h"
#include "platform/gdiplus/Pen.h"

#include <algorithm>

namespace toliva {

namespace {

// The element's child chains split by role; any of them may be null.
struct Chains {
    EqElement* body = nullptr;
    EqElement* lower = nullptr;
    EqElement* upper = nullptr;
    bool all = false;  // upper limit, lower limit and body
};

// With three or more children, child 0 is the upper limit and child 1 the lower one; with exactly
// two, child 0 is the lower limit. The body is always the last child chain, so a single child is
// just a body.
Chains chainsOf(const EqElement* e) {
    Chains c;
    const size_t n = e->children.size();
    c.body = LastChildChain(e);
    if (n >= 3) {
        c.upper = ChildChain(e, 0);
        c.lower = ChildChain(e, 1);
        c.all = true;
    } else if (n == 2) {
        c.lower = ChildChain(e, 0);
    }
    return c;
}

// Ascent plus descent of a whole chain; a missing chain counts as 0.
float heightOf(const EqElement* head) { return head ? head->chainAscent + head->chainDescent : 0.0f; }

// Round caps and round joins, so the corners of the stroked shapes stay smooth.
gp::Pen strokePen(gp::ARGB colour, float width) {
    gp::Pen pen = draw::RoundPen(colour, width);
    pen.SetLineJoin(gp::LineJoinRound);
    return pen;
}

bool isCircleShape(BigOperatorShape s) {
    return s == BigOperatorShape::CircleTimes || s == BigOperatorShape::CircleDot || s == BigOperatorShape::CirclePlus;
}

// Whether t is the operator of the three codes from base or its side form.
bool isOperator(int32_t t, int32_t base, int32_t side) { return BigOperatorBaseOf(t) == base || t == side; }

}  // namespace

// Intersection and union share the arch, and "or" and "and" share the vee: the second of each pair
// is told apart by being drawn turned round (see IsTurnedBigOperator). Types not matched here are
// filled from their outline.
BigOperatorShape BigOperatorShapeOf(int32_t t) {
    if (isOperator(t, EqTypeIntersectionNone, EqTypeSideIntersection) ||
        isOperator(t, EqTypeUnionNone, EqTypeSideUnion))
        return BigOperatorShape::Arch;
    if (isOperator(t, EqTypeSquareCupNone, EqTypeSideSquareCup)) return BigOperatorShape::SquareArch;
    if (isOperator(t, EqTypeMultisetUnionNone, EqTypeSideMultisetUnion)) return BigOperatorShape::ArchPlus;
    if (isOperator(t, EqTypeOrNone, EqTypeSideOr) || isOperator(t, EqTypeAndNone, EqTypeSideAnd))
        return BigOperatorShape::Vee;
    if (isOperator(t, EqTypeCircledTimesNone, EqTypeSideCircledTimes)) return BigOperatorShape::CircleTimes;
    if (isOperator(t, EqTypeCircledDotNone, EqTypeSideCircledDot)) return BigOperatorShape::CircleDot;
    if (isOperator(t, EqTypeCircledPlusNone, EqTypeSideCircledPlus)) return BigOperatorShape::CirclePlus;
    return BigOperatorShape::Outline;
}

bool IsTurnedBigOperator(int32_t t) {
    return isOperator(t, EqTypeCoproductNone, EqTypeSideCoproduct) ||
           isOperator(t, EqTypeUnionNone, EqTypeSideUnion) ||
           isOperator(t, EqTypeMultisetUnionNone, EqTypeSideMultisetUnion) ||
           isOperator(t, EqTypeAndNone, EqTypeSideAnd);
}

// The last operator with an outline of its own takes its limits at the side too.
bool HasSideLimits(int32_t t) { return IsSideLimitsBigOperatorType(t) || t == EqTypeBigOperator3Last; }

// Options above 3 are treated as 3. Sums take library outlines 0 to 3 and every other operator 4
// to 7; for example option 5 on a product gives 3 + 4 = 7.
int BigOperatorOutlineIndex(int32_t t, uint8_t optionByte) {
    const int s = optionByte > 3 ? 3 : optionByte;
    return isOperator(t, EqTypeSumNone, EqTypeSideSum) ? s : s + 4;
}

void CKwEE_O_SPB::BuildSymbol() {
    EqElement* e = element;
    path.Reset();
    box = {};
    // The element's own glyph wins; the symbol library is used only when the element has none.
    GlyphOutline* outline = e->glyph.get();
    if (!outline) {
        const uint8_t option = e->owner ? e->owner->settings.options[1] : 0;
        const SymbolLibrary* library = PassSymbols(e);
        outline = library ? library->outline(BigOperatorOutlineIndex(e->type, option)) : nullptr;
    }
    if (outline) GetGlyphPath(*outline, path, symbolSize, 0);
    box = path.GetBounds();

    const BigOperatorShape shape = BigOperatorShapeOf(e->type);
    if (shape == BigOperatorShape::Outline) return;
    // The drawn groups take the outline's height and build their own shape.
    const float h = box.height;
    // Circles are h wide and the other drawn shapes 0.8 h, and the box is re-centred on the
    // outline's horizontal middle.
    const float side = isCircleShape(shape) ? h : 0.8f * h;
    box = {box.x + (box.width - side) / 2, box.y, side, h};
    path.Reset();
    // A zero or NaN height leaves the path empty, and Draw then returns before drawing any symbol.
    if (!(h > 0)) return;
    // p is the stroke width Draw uses. Lines are inset by p / 2, so the stroke stays inside the
    // box.
    const float p = 0.08f * h;
    const float X = box.x;
    const float Y = box.y;
    const float w = 0.8f * h;
    switch (shape) {
    case BigOperatorShape::Arch:
    case BigOperatorShape::ArchPlus:
        // The legs stand at the bottom, and the arc from 180 to 360 degrees is the upper half of a
        // circle w - p wide, which gives an upright arch.
        path.AddLine(X + p / 2, Y + h - p / 2, X + p / 2, Y + h - 1.5f * p);
        path.AddArc(X + p / 2, Y + p / 2, w - p, w - p, 180, 180);
        path.AddLine(X + w - p / 2, Y + h - 1.5f * p, X + w - p / 2, Y + h - p / 2);
        break;
    case BigOperatorShape::SquareArch:
        path.AddLine(X + p / 2, Y + p / 2, X + p / 2, Y + h - p / 2);
        path.AddLine(X + w - p / 2, Y + h - p / 2, X + w - p / 2, Y + p / 2);
        break;
    case BigOperatorShape::Vee:
        // The apex at 0.4 h sits in the middle of the 0.8 h wide box.
        path.AddLine(X + p / 2, Y + p / 2, X + 0.4f * h, Y + h - p / 2);
        path.AddLine(X + 0.4f * h, Y + h - p / 2, X + w - p / 2, Y + p / 2);
        break;
    default:  // the circles
        path.AddEllipse(X + p / 2, Y + p / 2, h - p, h - p);
        break;
    }
}

void CKwEE_O_SPB::Layout(EqElement* e, gp::Graphics* graphics, float s, uint8_t flag) {
    CKwEE_O::Layout(e, graphics, s, flag);
    if (!e) return;
    // Side-limit operators get their own symbol size factor.
    sideLimits = HasSideLimits(e->type) ? 1 : 0;
    symbolSize =
        (sideLimits ? SpacingOf(e, SpacingSideLimitOperatorSize) : SpacingOf(e, SpacingBigOperatorSize)) * size;
    const Chains c = chainsOf(e);
    gap = size * (SpacingOf(e, SpacingBigOperatorGap) + 0.06f + SpacingOf(e, SpacingElementGap));
    // When side scripts follow the body, the gap shrinks to 0.1 size.
    if (c.body && c.body->next && c.body->next->type == EqTypeSideScripts) gap = 0.1f * size;
    BuildSymbol();

    // Half the symbol's height plus 0.2 size: the least ascent and descent the operator takes.
    const float own = box.height / 2 + 0.2f * size;
    // Limits are laid out at the script scale and the body at the full scale s.
    const float limitScale = s * ScriptScaleFactor(e->owner);
    if (c.upper) LayoutElement(c.upper, graphics, limitScale, flag);
    if (c.lower) LayoutElement(c.lower, graphics, limitScale, flag);
    if (c.body) LayoutElement(c.body, graphics, s, flag);
    const float bw = draw::W(c.body);
    const float uw = draw::W(c.upper);
    const float lw = draw::W(c.lower);
    const float K = (SpacingOf(e, SpacingBigOperatorLimitGap) - 0.15f) * size;

    float ascent = std::max(own, draw::A(c.body));
    float descent = std::max(own, draw::D(c.body));
    float width = 0;
    // Limits go to the side only when all three chains exist. Otherwise they stack above and
    // below, and the widest of symbol and limits sets the column width.
    if (sideLimits && c.all) {
        const float F = 0.25f * size + K;
        ascent = std::max(ascent, heightOf(c.upper) + F);
        descent = std::max(descent, heightOf(c.lower) + F);
        width = bw + box.width + std::max(uw, lw) + 1.6f * gap;
    } else {
        // Example: own 8, K 1 and a lower chain 6 high give a descent of at least 15.
        if (c.lower) descent = std::max(descent, own + K + heightOf(c.lower));
        if (c.upper) ascent = std::max(ascent, own + K + heightOf(c.upper));
        width = std::max({box.width, uw, lw}) + bw + gap;
    }

    width += 0.1f * size;
    // Leading room after a character, or a smaller one after anything but a chain head or side
    // scripts. It is added to the width, and Draw takes its own lead off again.
    if (e->prev) {
        const EqElement* p = SkipSpacesBack(e->prev);
        if (IsCharType(p->type)) width += size * (SpacingOf(e, SpacingElementGap) + 0.16f);
        else if (p->type != EqTypeChainHead && p->type != EqTypeSideScripts) width += 0.1f * size;
    }
    // Trailing room when another element follows.
    if (e->next) width += size * (SpacingOf(e, SpacingElementGap) + 0.16f);
    e->width = width;
    e->ascent = ascent;
    e->descent = descent;
    e->xOffset = 0;
}

void CKwEE_O_SPB::Draw(gp::Graphics* graphics, float x, float y, uint8_t flag) {
    EqElement* e = element;
    if (!e || !graphics) return;
    gp::Graphics& g = *graphics;
    const bool script = flag != 0;
    const Chains c = chainsOf(e);

    // x0 and W become the operator's own span, without the leading and trailing room.
    float x0 = x;
    float W = e->width;
    if (e->prev) {
        const EqElement* p = SkipSpacesBack(e->prev);
        float lead = 0;
        if (IsCharType(p->type)) lead = size * (SpacingOf(e, SpacingElementGap) + 0.16f);
        else if (p->type != EqTypeChainHead) lead = 0.1f * size;
        x0 += lead;
        W -= lead;
    }
    if (e->next) W -= size * (SpacingOf(e, SpacingElementGap) + 0.16f);

    const float bw = draw::W(c.body);
    // The body is right-aligned in the span.
    DrawChain(c.body, g, x0 + W - bw, y, scale, script);

    const float limitScale = scale * ScriptScaleFactor(e->owner);
    const float K = (SpacingOf(e, SpacingBigOperatorLimitGap) - 0.15f) * size;
    const float uw = draw::W(c.upper);
    const float lw = draw::W(c.lower);
    float column = 0;
    if (sideLimits && c.all) {
        // m is where the side limits start: left of the body by the wider limit plus 1.25 gap.
        const float m = W - bw - std::max(uw, lw) - 1.25f * gap;
        const float V = box.height / 2 + 0.1f * size;
        const float F = K + 0.25f * size;
        // Of the two baselines, the higher is taken: one keeps the limit F clear of the baseline,
        // the other lifts its top to V above it. The lower limit uses the mirror choice.
        const float upperY = std::min(y - F - draw::D(c.upper), y - V + draw::A(c.upper));
        const float lowerY = std::max(y + F + draw::A(c.lower), y + V - draw::D(c.lower));
        DrawChain(c.upper, g, x0 + m, upperY, limitScale, script);
        DrawChain(c.lower, g, x0 + m, lowerY, limitScale, script);
        // The symbol's column ends 0.35 gap before the side limits.
        column = m - 0.35f * gap;
    } else {
        // Stacked limits are centred in the column left of the body, N above and below the
        // baseline.
        column = W - bw - gap;
        const float N = box.height / 2 + 0.2f * size + K;
        if (c.lower) DrawChain(c.lower, g, x0 + (column - lw) / 2, y + N + draw::A(c.lower), limitScale, script);
        if (c.upper) DrawChain(c.upper, g, x0 + (column - uw) / 2, y - N - draw::D(c.upper), limitScale, script);
    }

    // The symbol, its box centred on (x0 + column / 2, y).
    if (path.GetPointCount() == 0) return;
    const gp::ARGB colour = GetElementDrawColour(e, 6);
    gp::SavedState saved(g);
    g.TranslateTransform(x0 + column / 2, y);
    // Turned operators (coproduct, union, multiset union, "and") are rotated half a turn about the
    // symbol's centre.
    if (IsTurnedBigOperator(e->type)) g.RotateTransform(180);
    // Moves the box centre to the origin, so the path's own coordinates do not shift where the
    // symbol lands.
    g.TranslateTransform(-(box.x + box.width / 2), -(box.y + box.height / 2));

    const BigOperatorShape shape = BigOperatorShapeOf(e->type);
    if (shape == BigOperatorShape::Outline) {
        g.FillPath(colour, path);
        return;
    }
    const float h = box.height;
    const float p = 0.08f * h;
    // Drawn shapes are stroked at width p, and the inner marks below use a thinner 0.064 h pen.
    g.DrawPath(strokePen(colour, p), path);
    const gp::PointF mid{box.x + box.width / 2, box.y + h / 2};
    const gp::Pen inner = strokePen(colour, 0.064f * h);
    // Arm length is a factor of box.width. For the arch plus that is 0.3 × 0.8 h = 0.24 h; for the
    // circled plus it is 0.475 h, close to the circle's radius of 0.46 h.
    auto plus = [&](float factor) {
        const float r = factor * box.width;
        g.DrawLine(inner, mid.x - r, mid.y, mid.x + r, mid.y);
        g.DrawLine(inner, mid.x, mid.y - r, mid.x, mid.y + r);
    };
    switch (shape) {
    case BigOperatorShape::Vee: {
        // Cover the joint at the bottom with a dot of the stroke's width.
        const gp::PointF joint{box.x + 0.4f * h, box.y + h - p / 2};
        // Fills the vee's bottom joint with a round dot as wide as the stroke.
        g.FillEllipse(gp::SolidBrush(colour), joint.x - p / 2, joint.y - p / 2, p, p);
        break;
    }
    case BigOperatorShape::ArchPlus: plus(0.3f); break;
    case BigOperatorShape::CirclePlus: plus(0.475f); break;
    case BigOperatorShape::CircleTimes: {
        // Each diagonal reaches 0.31 × √2 ≈ 0.44 h from the centre, just inside the circle.
        const float r = 0.31f * box.width;
        g.DrawLine(inner, mid.x - r, mid.y - r, mid.x + r, mid.y + r);
        g.DrawLine(inner, mid.x - r, mid.y + r, mid.x + r, mid.y - r);
        break;
    }
    case BigOperatorShape::CircleDot: {
        const float r = 0.08f * h;
        g.FillEllipse(gp::SolidBrush(colour), mid.x - r, mid.y - r, 2 * r, 2 * r);
        break;
    }
    default: break;
    }
}

}  // namespace toliva
