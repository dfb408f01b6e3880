/*
 * Lays out and draws integral elements: one or more filled signs from a glyph outline, an optional
 * decoration, the integrand, and up to two limit chains. Layout picks a style from option byte 0
 * and calls BuildSign to make the sign path and its metrics. It then lays out the chains and sizes
 * the box, with the limits either to the right of the sign or centred above and below it. Draw
 * reads the stored path, widths and style, and places the integrand at the right end of the box,
 * then the limits, the signs and the decoration. Layout must run before Draw, and the placement
 * arithmetic of the two methods must change together.
 */
#include "model/shapes/ShapeIntegral.h"

#include "model/draw/EqDraw.h"
#include "model/draw/EqDrawers.h"
#include "model/draw/GlyphOutline.h"
#include "model/draw/SymbolLibrary.h"
#include "model/layout/EqLayout.h"
#include "model/layout/EqMeasure.h"
#include "model/layout/EqSpacing.h"
#include "model/layout/RenderContext.h"
#include "model/shapes/ShapeBuilders.h"
#include "model/tree/EqElement.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqTypes.h"
#include "platform/gdiplus/Brush.h"
#include "platform/gdiplus/Graphics.h"
#include "platform/gdiplus/Pen.h"

#include <algorithm>

namespace toliva {

namespace {

// Row count of kStyleFactors. IntegralStyle caps the style at 5, so any style it returns indexes a
// valid row.
constexpr int kStyles = 6;
// The arrowhead of the rings, in units of the stroke: length along the ring
// and half-width.
constexpr float kRingHeadLength = 3.5f;
constexpr float kRingHeadWidth = 1.6f;

// Per style: slant (degrees), outline record, horizontal widening of the
// bounds, limit shift Q, step addend S, upper-limit addend U, lower-limit
// subtrahend L.
struct StyleFactors {
    float slant;
    int outline;
    float widen;
    float limitShift;
    float stepAddend;
    float upperAddend;
    float lowerSubtrahend;
};
// Indexed by style. Rows 3 to 5 slant the outline and widen its bounds; rows 0 to 2 do neither.
constexpr StyleFactors kStyleFactors[kStyles] = {
    {0, 8, 0, 0.139f, 0.16f, 0.05f, 0.15f},     {0, 9, 0, 0.139f, 0.08f, 0.05f, 0.145f},
    {0, 10, 0, 0.139f, 0.12f, 0.05f, 0.15f},    {5.5f, 8, 0.08f, 0.099f, 0.14f, 0, 0.12f},
    {9.999f, 9, 0.3f, 0.059f, 0.05f, 0, 0.09f}, {7.5f, 10, 0.12f, 0.079f, 0.102f, 0, 0.09f},
};

// A linear search over a short fixed list of type numbers.
bool isOneOf(int32_t t, std::initializer_list<int32_t> list) {
    return std::find(list.begin(), list.end(), t) != list.end();
}

// The second block of integrals takes its limits above and below the sign.
bool hasSideLimits(int32_t type) { return type < EqTypeIntegral2First; }

// Types that Draw decorates with an anticlockwise arrow ring.
bool isArrowRingType(int32_t t) { return isOneOf(t, {279, 304, 305, 770, 774}); }
// Types that Draw decorates with a clockwise arrow ring.
bool isTurnedArrowRingType(int32_t t) { return isOneOf(t, {280, 302, 303, 771, 775}); }
// Types that Draw decorates with a plain ellipse across the signs.
bool isContourType(int32_t t) {
    return isOneOf(t, {281, 283, 285, 291, 292, 295, 296, 299, 300, 772, 776, 778, 780, 782, 784});
}

// The child chains: the integrand is the last; with three or more chains the
// first is the upper and the second the lower limit, with two the first is
// the lower limit.
struct Chains {
    EqElement* integrand = nullptr;
    EqElement* lower = nullptr;
    EqElement* upper = nullptr;
};

// With one child only the integrand is set. With three or more, chains 0 and 1 are the limits, and
// any chains between them and the last one are not used here.
Chains chainsOf(const EqElement* e) {
    Chains c;
    const size_t n = e->children.size();
    c.integrand = LastChildChain(e);
    if (n >= 3) {
        c.upper = ChildChain(e, 0);
        c.lower = ChildChain(e, 1);
    } else if (n == 2) {
        c.lower = ChildChain(e, 0);
    }
    return c;
}

// The total height of a laid-out chain, or 0 for a missing one, so an absent limit adds nothing to
// the sums that use it.
float heightOf(const EqElement* head) { return head ? head->chainAscent + head->chainDescent : 0.0f; }

// Looks back past spaces to the previous real element. A character there earns extra lead before
// the sign, in both Layout and Draw.
bool prevIsChar(const EqElement* e) {
    const EqElement* p = e->prev ? SkipSpacesBack(e->prev) : nullptr;
    return p && IsCharType(p->type);
}

// The distance from the signs' right end to a side upper limit. The bar of
// type 275 runs over the sign's top to 1.05 of a single sign's width; the
// limit starts clear of it.
float upperLimitLead(const EqElement* e, const StyleFactors& f, float h, float singleSignWidth, float signWidth) {
    // The lead scales with the sign height h. For type 275 with a single sign 10 wide and
    // signWidth 10, the pen is max(1, 0.5) = 1, so the lead is at least 10.5 + 0.5 + 0.8 - 10 =
    // 1.8.
    float lead = (f.upperAddend + SpacingOf(e, SpacingIntegralUpperShift)) * h;
    if (e->type == EqTypeIntegralBarAbove) {
        const float w = singleSignWidth;
        const float pen = std::max(1.0f, 0.05f * w);
        lead = std::max(lead, 1.05f * w + pen / 2 + 0.08f * w - signWidth);
    }
    return lead;
}

}  // namespace

// Clamps the option byte to the last style row.
int IntegralStyle(uint8_t optionByte) { return optionByte > 5 ? 5 : optionByte; }

// The lists are checked in order. Dotted types get 3 extra steps, leaving room for the dots
// between the first and the last sign.
int IntegralExtraSteps(int32_t t) {
    if (isOneOf(t, {282, 283, 293, 294, 295, 296, 777, 778, 779, 780})) return 1;
    if (isOneOf(t, {284, 285, 297, 298, 299, 300, 781, 782, 783, 784})) return 2;
    if (isOneOf(t, {286, 287, 301, 785, 786})) return 3;
    if (IsDottedIntegralType(t)) return 3;
    return 0;
}

bool IsDottedIntegralType(int32_t t) { return isOneOf(t, {276, 277, 278, 787, 788}); }

// Clamps an out-of-range style instead of reading past the table.
int IntegralOutlineIndex(int s) { return kStyleFactors[std::clamp(s, 0, kStyles - 1)].outline; }

void CKwEE_O_integral::BuildSign() {
    const EqElement* e = element;
    const StyleFactors& f = kStyleFactors[style];
    // The path is rebuilt from scratch on each layout. If the symbol library or its outline record
    // is missing, the path stays empty, Draw skips the signs, and the metrics below come from the
    // empty path's bounds.
    path.Reset();
    const SymbolLibrary* library = PassSymbols(e);
    if (GlyphOutline* outline = library ? library->outline(f.outline) : nullptr)
        GetGlyphPath(*outline, path, SpacingOf(e, SpacingIntegralSignSize) * size, -f.slant);
    gp::RectF b = path.GetBounds();
    // Widening grows the bounds equally on both sides. A sign 20 wide with widen 0.3 has its x
    // moved left by 3 and its width raised to 26.
    if (f.widen > 0) {
        b.x -= f.widen * b.width / 2;
        b.width += f.widen * b.width;
    }
    // These offsets move the path so that its widened left edge lands on the sign's x and its
    // vertical centre on the baseline.
    pathOffsetX = -b.x;
    pathOffsetY = -b.y - b.height / 2;
    signHeight = b.height;
    signWidth = singleSignWidth = b.width;
    // The step between repeated signs is a fraction of the sign height, and signWidth then covers
    // every extra sign. With height 40, fractions summing to 0.3 and two extra steps, step is 12
    // and signWidth is the single width plus 24.
    step = (SpacingOf(e, SpacingIntegralStep) + f.stepAddend) * signHeight;
    limitShift = f.limitShift * signHeight;
    signWidth += float(IntegralExtraSteps(e->type)) * step;
}

void CKwEE_O_integral::Layout(EqElement* e, gp::Graphics* graphics, float s, uint8_t flag) {
    CKwEE_O::Layout(e, graphics, s, flag);
    if (!e) return;
    const EqModel* eq = e->owner;
    // The base for the gap kept after the integrand when another element follows.
    gapUnit = size * (SpacingOf(e, SpacingElementGap) + 0.2f);
    // A missing model falls back to style 0.
    style = IntegralStyle(eq ? eq->settings.options[0] : 0);
    // BuildSign reads style, so style must be set before this call.
    BuildSign();
    const StyleFactors& f = kStyleFactors[style];

    const Chains c = chainsOf(e);
    // The gap between the sign and the integrand.
    const EqElement* first = c.integrand ? c.integrand->next : nullptr;
    // When the element after the integrand's head is a character type, the gap is 0.1 × size
    // smaller.
    float a = first && IsCharType(first->type)
                  ? size * (SpacingOf(e, SpacingIntegralLead) + SpacingOf(e, SpacingElementGap))
                  : size * (0.1f + SpacingOf(e, SpacingIntegralLead) + SpacingOf(e, SpacingElementGap));
    // Matches the lead that Draw adds to startX when prevIsChar holds.
    if (prevIsChar(e)) a += (SpacingOf(e, SpacingElementGap) + 0.08f) * size;

    // The limits are laid out at the script scale, the integrand at the element's own scale.
    const float limitScale = s * ScriptScaleFactor(eq);
    if (c.upper) LayoutElement(c.upper, graphics, limitScale, flag);
    if (c.lower) LayoutElement(c.lower, graphics, limitScale, flag);
    if (c.integrand) LayoutElement(c.integrand, graphics, s, flag);
    const float iw = draw::W(c.integrand);
    const float ia = draw::A(c.integrand);
    const float id = draw::D(c.integrand);
    const float uw = draw::W(c.upper);
    const float lw = draw::W(c.lower);
    const float h = signHeight;
    // The space kept after the integrand when something follows. Draw subtracts the same amount
    // when it places the integrand.
    const float nextGap = e->next ? 0.4f * gapUnit : 0.0f;

    float width = a + iw + nextGap;
    if (hasSideLimits(e->type)) {
        // Without limits, each half of the box is half the sign plus 0.05 × size.
        const float plain = h / 2 + 0.05f * size;
        const float cc = 0.18f * size;
        float ascent = plain;
        float descent = plain;
        // A limit raises its side by cc plus its gap, and by the part of its height beyond 0.4(cc
        // + h). With h = 40, size 20 (so cc = 3.6), gap 0 and a lower limit 25 high: 20 + 3.6 +
        // max(0, 25 - 17.44) = 31.16.
        if (c.lower)
            descent = h / 2 + cc + SpacingOf(e, SpacingIntegralLowerGap) * size +
                      std::max(0.0f, heightOf(c.lower) - 0.4f * (cc + h));
        if (c.upper)
            ascent = h / 2 + cc + SpacingOf(e, SpacingIntegralUpperGap) * size +
                     std::max(0.0f, heightOf(c.upper) - 0.4f * (cc + h));
        // Room for the strokes over and under the sign.
        if (e->type == EqTypeIntegralBarAbove) ascent += 0.2f * size;
        if (e->type == EqTypeIntegralBarBelow) descent += 0.2f * size;
        // The box takes the larger extent: the integrand's, or the sign's with its limits.
        e->ascent = std::max(ia, ascent);
        e->descent = std::max(id, descent);
        // Reach is how far the wider limit extends past the signs' right end. The sign width plus
        // this reach is added to the lead and the integrand width.
        float reach = 0;
        if (c.upper) reach = std::max(reach, upperLimitLead(e, f, h, singleSignWidth, signWidth) + uw);
        if (c.lower) reach = std::max(reach, (SpacingOf(e, SpacingIntegralLowerShift) - f.lowerSubtrahend) * h + lw);
        width += signWidth + reach;
    } else {
        // With limits above and below, the ascent is half the sign plus 0.03 × size, then the
        // upper limit's height and its gap.
        float ascent = 0.03f * size + h / 2;
        if (c.upper) {
            ascent += heightOf(c.upper) + SpacingOf(e, SpacingIntegralUpperGap) * size;
            // The upper limit's top lies two ascents above the sign's top.
            ascent = std::max(ascent, h / 2 + 2 * draw::A(c.upper));
        }
        // With no lower limit heightOf gives 0, but the lower gap is still added.
        const float descent = 0.03f * size + h / 2 + heightOf(c.lower) + SpacingOf(e, SpacingIntegralLowerGap) * size;
        e->ascent = std::max(ia, ascent);
        e->descent = std::max(id, descent);
        // The union of the sign and the limits, each centred; the lower limit
        // moved left and the upper right by the limit shift.
        float left = signWidth / 2;
        float right = signWidth / 2;
        // With a sign 10 wide, an upper limit 16 wide and limitShift 2: left = max(5, 8 - 2) = 6
        // and right = max(5, 8 + 2) = 10, so 16 is added to the width.
        if (c.upper) {
            left = std::max(left, uw / 2 - limitShift);
            right = std::max(right, uw / 2 + limitShift);
        }
        if (c.lower) {
            left = std::max(left, lw / 2 + limitShift);
            right = std::max(right, lw / 2 - limitShift);
        }
        width += left + right;
    }
    // The trailing gap when an element follows. Draw removes it again from the usable width.
    if (e->next) width += (SpacingOf(e, SpacingElementGap) + 0.06f) * size;
    e->width = width;
    e->xOffset = 0;
}

void CKwEE_O_integral::Draw(gp::Graphics* graphics, float x, float y, uint8_t flag) {
    EqElement* e = element;
    if (!e || !graphics) return;
    gp::Graphics& g = *graphics;
    const bool script = flag != 0;
    const StyleFactors& f = kStyleFactors[style];
    const Chains c = chainsOf(e);

    // startX and usable describe the box without its trailing gap and without the lead after a
    // character, mirroring Layout.
    float startX = x;
    float usable = e->width;
    if (e->next) usable -= (SpacingOf(e, SpacingElementGap) + 0.06f) * size;
    if (prevIsChar(e)) {
        const float lead = (SpacingOf(e, SpacingElementGap) + 0.08f) * size;
        startX += lead;
        usable -= lead;
    }
    const float iw = draw::W(c.integrand);
    // The integrand is right-aligned in the usable width, short of the 0.4 gapUnit that Layout
    // reserved.
    DrawChain(c.integrand, g, startX + usable - iw - (e->next ? 0.4f * gapUnit : 0.0f), y, scale, script);

    const float limitScale = scale * ScriptScaleFactor(e->owner);
    const float h = signHeight;
    const float cc = 0.18f * size;
    // With side limits the signs start at startX. With limits above and below, signX is moved so
    // that the signs centre on C.
    float signX = startX;
    if (hasSideLimits(e->type)) {
        if (c.upper) {
            // The upper limit's top lies above the baseline by its gap, cc and half the sign, and
            // higher still by any excess of gap plus limit height over 0.4(cc + h). Its baseline
            // is one ascent below that top.
            const float t = SpacingOf(e, SpacingIntegralUpperGap) * size + cc + h / 2;
            const float over = SpacingOf(e, SpacingIntegralUpperGap) * size + heightOf(c.upper) - 0.4f * (cc + h);
            const float top = y - t - std::max(over, 0.0f);
            const float lead = upperLimitLead(e, f, h, singleSignWidth, signWidth);
            // The x position uses the same upperLimitLead that Layout used for reach.
            DrawChain(c.upper, g, startX + signWidth + lead, top + draw::A(c.upper), limitScale, script);
        }
        if (c.lower) {
            const float t = SpacingOf(e, SpacingIntegralLowerGap) * size + cc + h / 2;
            const float under = SpacingOf(e, SpacingIntegralLowerGap) * size + heightOf(c.lower) - 0.4f * (cc + h);
            const float bottom = y + t + std::max(under, 0.0f);
            // The lower limit's baseline sits one descent above the computed bottom, at the lower
            // shift from the signs' right end.
            DrawChain(c.lower, g,
                      startX + signWidth + (SpacingOf(e, SpacingIntegralLowerShift) - f.lowerSubtrahend) * h,
                      bottom - draw::D(c.lower), limitScale, script);
        }
    } else {
        const float uw = draw::W(c.upper);
        const float lw = draw::W(c.lower);
        float left = signWidth / 2;
        if (c.upper) left = std::max(left, uw / 2 - limitShift);
        if (c.lower) left = std::max(left, lw / 2 + limitShift);
        // C is the signs' centre. It sits as far right as the widest of the sign and the limits
        // needs on its left, as in Layout.
        const float C = startX + left;
        signX = C - signWidth / 2;
        if (c.lower) {
            // The lower limit's centre moves left by limitShift and the upper's moves right, then
            // each moves by its own spacing shift times h.
            const float centre = C - limitShift + SpacingOf(e, SpacingIntegralLowerShift) * h;
            DrawChain(c.lower, g, centre - lw / 2, y + h / 2 + draw::A(c.lower), limitScale, script);
        }
        if (c.upper) {
            const float centre = C + limitShift + SpacingOf(e, SpacingIntegralUpperShift) * h;
            // Both limits keep their ascent between their baseline and the
            // sign, so the two gaps match.
            DrawChain(c.upper, g, centre - uw / 2, y - h / 2 - draw::A(c.upper), limitScale, script);
        }
    }

    // The signs.
    const gp::ARGB colour = GetElementDrawColour(e, 6);
    const int extra = IntegralExtraSteps(e->type);
    const bool dotted = IsDottedIntegralType(e->type);
    // An empty path, from a missing outline, draws no signs, but the decoration below is still
    // drawn.
    if (path.GetPointCount() > 0) {
        const gp::SolidBrush brush(colour);
        // Sign i is drawn i steps to the right. Dotted types draw only the first and the last:
        // with extra 3, signs 0 and 3, with the dots between them.
        for (int i = 0; i <= extra; ++i) {
            if (dotted && i != 0 && i != extra) continue;
            // Saves the transform so that each translation starts from the caller's state.
            gp::SavedState saved(g);
            g.TranslateTransform(signX + pathOffsetX + float(i) * step, y + pathOffsetY);
            g.FillPath(brush, path);
        }
    }

    // The decoration of the type.
    const float w = singleSignWidth;
    // The decoration stroke is 5% of a single sign's width, and never less than 1.
    const float pen = std::max(1.0f, 0.05f * w);
    const int32_t t = e->type;
    if (t == EqTypeIntegralBarBelow) {
        // The bar below runs from just left of the sign to 0.55 of its width. The bar above runs
        // from 0.45 to 1.05, the extent that upperLimitLead keeps the upper limit clear of.
        const float ly = y + h / 2 + 0.13f * w;
        g.DrawLine(draw::RoundPen(colour, pen), signX - 0.05f * w, ly, signX + 0.55f * w, ly);
    } else if (t == EqTypeIntegralBarAbove) {
        const float ly = y - h / 2 - 0.13f * w;
        g.DrawLine(draw::RoundPen(colour, pen), signX + 0.45f * w, ly, signX + 1.05f * w, ly);
    } else if (dotted) {
        // Three dots of radius 0.0235 h on the baseline: one at the signs' middle and one 0.55
        // step to either side.
        const float r = 0.0235f * h;
        const float middle = signX + signWidth / 2;
        const gp::SolidBrush brush(colour);
        for (int i = -1; i <= 1; ++i) {
            const float cx = middle + float(i) * 0.55f * step;
            g.FillEllipse(brush, cx - r, y - r, 2 * r, 2 * r);
        }
    } else if (isArrowRingType(t) || isTurnedArrowRingType(t)) {
        // The ring radius is 0.309 of a single sign's width, centred on the whole run of signs.
        const float r = 0.309f * w;
        const gp::PointF centre{signX + signWidth / 2, y};
        // 279 and its kin run anticlockwise from the bottom round to it
        // again; 280 and its kin clockwise from the right end round to it,
        // where the head, pointing down, stays clear of the sign's stem.
        if (isArrowRingType(t))
            FillArrowCircle(g, r, r, centre, 90.0f, -350.0f, colour, pen, kRingHeadLength, kRingHeadWidth);
        else FillArrowCircle(g, r, r, centre, 0.0f, 359.0f, colour, pen, kRingHeadLength, kRingHeadWidth);
    } else if (isContourType(t)) {
        // The contour ellipse is 0.618 w tall and spans the signs less 0.191 w at each end. With a
        // single sign it is 0.618 w wide, so it is a circle.
        g.DrawEllipse(gp::Pen(colour, pen), signX + 0.191f * w, y - 0.309f * w, signWidth - 0.382f * w, 0.618f * w);
    }
}

}  // namespace toliva
