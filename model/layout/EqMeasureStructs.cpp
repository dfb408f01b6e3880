// Measurers of fractions, stacks, arc marks, radicals and small groups.
#include "EqMeasure.h"
#include "EqMeasureInternal.h"

#include <cmath>

namespace toliva {

using namespace measure;

namespace {

// The scale of a fraction's parts: 0.8 (spacing 4) of the scale inside
// another fraction, never below the minimum scale.
float fractionPartScale(const EqElement* e, float s) {
    // Inside another fraction the scale is multiplied by spacing factor 4: with s = 1 and a factor
    // of 0.8, the parts get 0.8, and the parts of a fraction nested below that get 0.64. minScale
    // then clamps the result from below, so deep nesting stops shrinking at that floor.
    const float scale = HasFractionAncestor(e) ? s * SpacingOf(e, SpacingNestedFractionScale) : s;
    return std::max(scale, minScale(e));
}

// Box of a fraction bar with its parts (128, and 132 with S for S').
void fractionBox(EqElement* e, const ChainBox& num, const ChainBox& den, float S2) {
    // a is the distance from the baseline to each part: half of (bar gap + 0.1) in S'. With a gap
    // of 0.2 and S' = 12, a = 0.3 × 12 / 2 = 1.8. It also goes to setBox as its last argument.
    const float a = (SpacingOf(e, SpacingFractionBarGap) + 0.1f) * S2 / 2;
    float ascent = a + num.height();
    float descent = a + den.height();
    // A side taller than 1.125 S' is pulled in by 0.025 S'. With S' = 12, a side over 13.5 loses
    // 0.3.
    if (ascent > 1.125f * S2) ascent -= 0.025f * S2;
    if (descent > 1.125f * S2) descent -= 0.025f * S2;
    // The extra width factor grows by half the overhang plus the element gap once for each side
    // where a neighbour calls for it. The left side checks noPrevOrNotHead and the right side
    // checks for a next element.
    float p = SpacingOf(e, SpacingFractionExtraWidth);
    const float side = SpacingOf(e, SpacingFractionOverhang) / 2 + SpacingOf(e, SpacingElementGap);
    if (noPrevOrNotHead(e)) p += side;
    if (e->next) p += side;
    // The width is the wider part plus S' times p. The bar spans both parts whichever is wider.
    setBox(e, std::max(num.width, den.width) + S2 * p, ascent, descent, a);
}

// Takes the bare type so that prevIs and nextIs can use it as a predicate.
bool isCompactGroup(int32_t t) { return IsCompactGroupType(t); }

// Room beside a radical or small group (sizes in S' of the group).
float radicalSideSpace(const EqElement* e, float S2) {
    // Space on the left is added only after a previous element that isn't a head, with 0.05 S'
    // more after a character. Space on the right is added before a character. With a gap of 0.2
    // and S' = 12 between two characters: left 1.2 + 0.6, right 1.2 + 1.8.
    float w = 0;
    if (prevNotHead(e)) {
        w += SpacingOf(e, SpacingElementGap) * S2 / 2;
        if (IsCharType(prevSkipped(e))) w += 0.05f * S2;
    }
    if (nextIs(e, IsCharType)) w += SpacingOf(e, SpacingElementGap) * S2 / 2 + 0.15f * S2;
    return w;
}

}  // namespace

void MeasureFraction(EqElement* e, gp::Graphics* g, float s, uint8_t flag) {
    const float ps = fractionPartScale(e, s);
    // Both parts are laid at the part scale before the box is sized, because fractionBox reads
    // their widths and heights.
    const ChainBox num = layChild(e, 0, g, ps, flag);
    const ChainBox den = layChild(e, 1, g, ps, flag);
    fractionBox(e, num, den, baseSize(e) * ps);
}

// The parts shrink to script scale and are laid with flag 1, but the bar gaps are measured in S of
// the outer scale s. The gaps therefore don't shrink with the parts.
void MeasureSmallFraction(EqElement* e, gp::Graphics* g, float s, uint8_t) {
    const float ps = scriptScale(e, s);
    const ChainBox num = layChild(e, 0, g, ps, 1);
    const ChainBox den = layChild(e, 1, g, ps, 1);
    fractionBox(e, num, den, baseSize(e) * s);
}

void MeasureBevelledFraction(EqElement* e, gp::Graphics* g, float s, uint8_t flag) {
    const float ps = fractionPartScale(e, s);
    const float S2 = baseSize(e) * ps;
    const ChainBox num = layChild(e, 0, g, ps, flag);
    const ChainBox den = layChild(e, 1, g, ps, flag);
    // The box trims a quarter of S' from each part's full height, so the numerator and denominator
    // overlap the baseline region.
    const float ascent = num.height() - 0.25f * S2;
    const float descent = den.height() - 0.25f * S2;
    // The slash crosses the baseline S'/8 after the numerator and leans 0.618
    // of the height to each side of it, its ends pulled in by two rules and
    // rounded by half a rule. A part much taller than the other one makes it
    // reach past the other part's side: the box takes it in, on the left by
    // moving the parts right (xOffset).
    const float rule = SpacingOf(e, SpacingRuleThickness) * S2;
    // Example: num.width 10, S' 8, rule 0.5, ascent 12, descent 30. crossing = 11. slashRight = 11
    // + 7.416 − 0.75 = 17.666. slashLeft = 11 − 18.54 + 0.75 = −6.79, so shift = 6.79. w = 6.79 +
    // max(2 + 10 + den.width, 17.666).
    const float crossing = num.width + S2 / 8;
    const float slashRight = crossing + 0.618f * ascent - 1.5f * rule;
    const float slashLeft = crossing - 0.618f * descent + 1.5f * rule;
    const float shift = std::max(0.0f, -slashLeft);
    float w = shift + std::max(0.25f * S2 + num.width + den.width, slashRight);
    // Each neighbour adds (element gap + 0.1) S'. Unlike fractionBox, the left test here is
    // prevNotHead.
    const float side = (SpacingOf(e, SpacingElementGap) + 0.1f) * S2;
    if (prevNotHead(e)) w += side;
    if (e->next) w += side;
    setBox(e, w, ascent, descent, shift);
}

void MeasureSlashFraction(EqElement* e, gp::Graphics* g, float s, uint8_t flag) {
    const float ps = fractionPartScale(e, s);
    const float S2 = baseSize(e) * ps;
    const ChainBox num = layChild(e, 0, g, ps, flag);
    const ChainBox den = layChild(e, 1, g, ps, flag);
    // The parts sit side by side. Each extent is the larger of the two parts' extents, plus ps
    // itself rather than a multiple of S'.
    const float ascent = std::max(num.ascent, den.ascent) + ps;
    const float descent = std::max(num.descent, den.descent) + ps;
    // The slash takes 0.35 of the full height across. Ascent 10 and descent 4 give 4.9, before the
    // parts' widths and 0.1 S'.
    float w = 0.35f * (ascent + descent) + num.width + den.width + 0.1f * S2;
    if (noPrevOrNotHead(e)) w += SpacingOf(e, SpacingElementGap) * S2;
    if (e->next) w += SpacingOf(e, SpacingElementGap) * S2;
    setBox(e, w, ascent, descent);
}

void MeasureLongDivision(EqElement* e, gp::Graphics* g, float s, uint8_t flag) {
    const float S = baseSize(e) * s;
    const ChainBox c1 = layChild(e, 0, g, s, flag);
    const ChainBox c2 = layChild(e, 1, g, s, flag);
    const ChainBox c3 = layChild(e, 2, g, s, flag);
    // Chains 0 and 2 share one column whose width is the wider of the two. Chain 1 sits beside
    // that column, and S is added for the sign.
    float w = S + std::max(c1.width, c3.width) + c2.width;
    if (noPrevOrNotHead(e)) w += 0.1f * S;
    if (e->next) w += 0.1f * S;
    // The ascent stacks chain 2's full height on chain 1's ascent, plus the top gap. The descent
    // covers either chain 1's descent, or chain 0's full height measured down from chain 1's top,
    // whichever is larger, plus 0.05 S.
    setBox(e, w, c2.ascent + c3.ascent + c3.descent + SpacingOf(e, SpacingRadicalTopGap) * S,
           0.05f * S + std::max(c2.descent, c1.ascent + c1.descent - c2.ascent));
}

void MeasureStack(EqElement* e, gp::Graphics* g, float s, uint8_t flag) {
    const float S = baseSize(e) * s;
    const ChainBox c1 = layChild(e, 0, g, s, flag);
    const ChainBox c2 = layChild(e, 1, g, s, flag);
    // The width is the first chain's alone, less 0.048 S for each compact group beside it. The
    // second chain adds only height: above the first for EqTypeStackOver, below it otherwise.
    float w = c1.width;
    if (prevIs(e, isCompactGroup)) w -= 0.048f * S;
    if (nextIs(e, isCompactGroup)) w -= 0.048f * S;
    if (e->type == EqTypeStackOver) setBox(e, w, c2.height() + c1.ascent, c1.descent);
    else setBox(e, w, c1.ascent, c2.height() + c1.descent);
}

void MeasureArcMark(EqElement* e, gp::Graphics* g, float s, uint8_t flag) {
    const float S = baseSize(e) * s;
    // The child is laid so that its own box is set, but the mark's size comes from its neighbour,
    // not from the child.
    layChild(e, 0, g, s, flag);
    const EqElement* p = prevSkipped(e);
    // A previous box with a negative extent would close the arcs' circle.
    const float a = p ? std::max(p->ascent, 0.0f) : 0.5f * S;
    // Without a previous element, each side defaults to 0.5 S. Either way, 0.8 S is added above
    // and below.
    const float d = p ? std::max(p->descent, 0.0f) : 0.5f * S;
    float w = 1.36f * S;
    // Only the first of consecutive arc marks gets the extra 0.4 S. With S = 10, a first mark is
    // 17.6 wide and a following one is 13.6.
    if (!(p && p->type == EqTypeArcMark)) w += 0.4f * S;
    setBox(e, w, a + 0.8f * S, d + 0.8f * S);
}

void MeasureRadical(EqElement* e, gp::Graphics* g, float s, uint8_t flag) {
    const float S = baseSize(e) * s;
    const float r = SpacingOf(e, SpacingRuleThickness) * S;
    const ChainBox c = layChild(e, 0, g, s, flag);
    // The ascent clears the radicand by the top gap plus one rule, and the descent adds one rule
    // below it.
    float ascent = SpacingOf(e, SpacingRadicalTopGap) * S + c.ascent + r;
    const float descent = r + c.descent;
    float w = r + SpacingOf(e, SpacingRadicalSignWidth) * S + 2 * SpacingOf(e, SpacingRadicalHook) * S + c.width;
    // Only EqTypeRoot with two or more children has an index; it is the last child, laid at script
    // scale with flag 1.
    if (e->type == EqTypeRoot && e->children.size() >= 2) {
        const ChainBox index = layLastChild(e, g, scriptScale(e, s), 1);
        // The index fits in the room left by two hooks less the index gap and element gap.
        // Example: S = 10, hook 0.3, index gap 0.1, element gap 0.2 give a room of 6 − 3 = 3. An
        // index 5 wide widens the box by 2.
        const float wider =
            index.width - (2 * SpacingOf(e, SpacingRadicalHook) * S -
                           (SpacingOf(e, SpacingRadicalIndexGap) + SpacingOf(e, SpacingElementGap)) * S);
        if (wider > 0) w += wider;
        // The index sits on the line SpacingRadicalIndexRise × S below the top, and the box grows
        // by whatever it rises above the ascent, plus 0.12 S.
        const float taller = index.height() + 0.12f * S - (ascent - SpacingOf(e, SpacingRadicalIndexRise) * S);
        if (taller > 0) ascent += taller;
    }
    // x is the room before the sign, set by what follows. It is added to the width and passed to
    // setBox as its last argument.
    float x;
    const EqElement* n = e->next;
    if (n && n->type == EqTypeFraction) {
        x = 0.05f * S;
    } else if (n && IsRadicalType(n->type)) {
        x = 0;
    } else if (n && (IsCharType(n) || IsOperatorType(n->type))) {
        const float h = ascent + descent;
        // Before a character or an operator, the room shrinks as the box rises: ascent 15 and
        // descent 5 give x = S × (0.1 − 0.075) = 0.025 S. A zero height skips the division and
        // gives 0.1 S.
        x = S * (0.1f - (h != 0 ? 0.1f * ascent / h : 0.0f));
    } else {
        x = 0.0618f * S;
    }
    w += x + radicalSideSpace(e, S);
    setBox(e, w, ascent, descent, x);
}

void MeasureSmallGroup(EqElement* e, gp::Graphics* g, float s, uint8_t flag) {
    // The content is scaled by spacing factor 57, with minScale as the floor.
    const float s2 = std::max(s * SpacingOf(e, SpacingSmallGroupScale), minScale(e));
    const float S2 = baseSize(e) * s2;
    const ChainBox c = layChild(e, 0, g, s2, flag);
    // The content is shifted right by 0.075 S', half of the 0.15 S' added to the width, so it sits
    // centred in that margin.
    setBox(e, c.width + 0.15f * S2 + radicalSideSpace(e, S2), c.ascent, c.descent, 0.075f * S2);
}

}  // namespace toliva
