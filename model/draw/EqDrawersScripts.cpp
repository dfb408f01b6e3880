// Drawers of scripts, pre-scripts, over and under scripts, scripts with a bar
// and stacked side scripts.
#include "model/draw/EqDrawers.h"

#include "model/layout/EqLayout.h"

namespace toliva {

using namespace draw;

namespace {

// Script chains are drawn at the reduced scale, flagged as script content.
void DrawScriptChain(EqElement* e, EqElement* chain, gp::Graphics& g, float x, float y, float scale) {
    // Script content is always flagged as such here, whatever flag the element itself was drawn
    // with.
    DrawChain(chain, g, x, y, ScriptScale(e, scale), true);
}

// Baselines of a chain whose top touches the element's top, or whose bottom
// touches the element's bottom.
float TopAligned(const EqElement* e, const EqElement* chain, float y) { return y - e->ascent + A(chain); }
// A missing chain has A and D of 0, so its baseline falls on the element's top or bottom edge.
// Nothing is drawn there.
float BottomAligned(const EqElement* e, const EqElement* chain, float y) { return y + e->descent - D(chain); }

// A chain holding one prime and nothing else.
bool IsLonePrime(const EqElement* head) {
    // The head is a marker, and real elements start at head->next. An empty chain, a null chain,
    // or one with two or more elements is not a lone prime.
    const EqElement* only = head ? head->next : nullptr;
    return only && !only->next && IsCharType(only->type) && only->ch == 0x2032;
}

// The base and the limits of the over and under forms, centred in the width
// the layout gave the content.
struct OverUnder {
    EqElement* e;
    // This holds a reference to the caller's graphics, so an OverUnder must not outlive the drawer
    // that made it.
    gp::Graphics& g;
    float centre;
    float y;
    float scale;
    float size;

    void limit(EqElement* chain, float baseline) const {
        DrawScriptChain(e, chain, g, centre - W(chain) / 2, baseline, scale);
    }
};

OverUnder DrawBase(EqElement* e, gp::Graphics& g, float x, float y, float scale, bool script) {
    // The centre includes the x offset. For example, with width 30 and xOffset 4, the centre is x
    // + 17.
    OverUnder o{e, g, x + (e->width + e->xOffset) / 2, y, scale, SizeAt(e, scale)};
    EqElement* base = ChildChain(e, 0);
    DrawChain(base, g, o.centre - W(base) / 2, y, scale, script);
    return o;
}

}  // namespace

void DrawSuperscript(EqElement* e, gp::Graphics& g, float x, float y, float scale, bool) {
    // The superscript is the element's last child chain. It starts after the x offset plus the
    // superscript gap, with its top on the element's top.
    EqElement* chain = LastChildChain(e);
    const float size = SizeAt(e, scale);
    DrawScriptChain(e, chain, g, x + e->xOffset + GapBeforeSuperscript(e) * size, TopAligned(e, chain, y), scale);
}

void DrawSubscript(EqElement* e, gp::Graphics& g, float x, float y, float scale, bool) {
    EqElement* chain = LastChildChain(e);
    const float size = SizeAt(e, scale);
    DrawScriptChain(e, chain, g, x + e->xOffset + GapBeforeSubscript(e) * size, BottomAligned(e, chain, y), scale);
}

void DrawSubSuperscript(EqElement* e, gp::Graphics& g, float x, float y, float scale, bool) {
    // Chain 0 is the superscript and chain 1 the subscript. This order is assumed by every
    // two-script drawer here, DrawPreScripts included.
    EqElement* sup = ChildChain(e, 0);
    EqElement* sub = ChildChain(e, 1);
    const float size = SizeAt(e, scale);
    DrawScriptChain(e, sup, g, x + e->xOffset + GapBeforeSuperscript(e) * size, TopAligned(e, sup, y), scale);
    DrawScriptChain(e, sub, g, x + e->xOffset + GapBeforeSubscript(e) * size, BottomAligned(e, sub, y), scale);
}

void DrawBaselineScript(EqElement* e, gp::Graphics& g, float x, float y, float scale, bool) {
    const float size = SizeAt(e, scale);
    // The script sits on the main baseline. It is indented by a quarter of the summed sub and
    // super gaps; gaps of 0.1 and 0.2 at size 20 give 1.5.
    DrawScriptChain(e, LastChildChain(e), g,
                    x + (SpacingOf(e, SpacingSubscriptGap) + SpacingOf(e, SpacingSuperscriptGap)) * 0.25f * size, y,
                    scale);
}

void DrawPreSuperscript(EqElement* e, gp::Graphics& g, float x, float y, float scale, bool) {
    EqElement* chain = LastChildChain(e);
    const float size = SizeAt(e, scale);
    // Pre-scripts subtract their gap, so they lie before the x offset.
    DrawScriptChain(e, chain, g, x + e->xOffset - GapBeforePreSuperscript(e) * size, TopAligned(e, chain, y), scale);
}

void DrawPreSubscript(EqElement* e, gp::Graphics& g, float x, float y, float scale, bool) {
    EqElement* chain = LastChildChain(e);
    const float size = SizeAt(e, scale);
    DrawScriptChain(e, chain, g, x + e->xOffset - GapBeforePreSubscript(e) * size, BottomAligned(e, chain, y), scale);
}

void DrawPreScripts(EqElement* e, gp::Graphics& g, float x, float y, float scale, bool) {
    // Each script is right-aligned with the gap the layout gave it.
    EqElement* sup = ChildChain(e, 0);
    EqElement* sub = ChildChain(e, 1);
    const float size = SizeAt(e, scale);
    // Each script's right edge is at end minus its gap. For example, with end 40, a script 10 wide
    // and a gap of 2, it starts at x = 28.
    const float end = x + e->width + e->xOffset;
    DrawScriptChain(e, sup, g, end - W(sup) - GapBeforePreSuperscript(e) * size, TopAligned(e, sup, y), scale);
    DrawScriptChain(e, sub, g, end - W(sub) - GapBeforePreSubscript(e) * size, BottomAligned(e, sub, y), scale);
}

void DrawOverScript(EqElement* e, gp::Graphics& g, float x, float y, float scale, bool script) {
    const OverUnder o = DrawBase(e, g, x, y, scale, script);
    // With fewer than two child chains this is null, so no limit is drawn.
    EqElement* over = SecondChain(e);
    float baseline = TopAligned(e, over, y);
    // With ch equal to 1, the limit drops 0.1 size towards the base: 2 at size 20.
    if (e->ch == 1) baseline += 0.1f * o.size;
    o.limit(over, baseline);
}

void DrawUnderScript(EqElement* e, gp::Graphics& g, float x, float y, float scale, bool script) {
    const OverUnder o = DrawBase(e, g, x, y, scale, script);
    EqElement* under = SecondChain(e);
    float baseline = BottomAligned(e, under, y);
    // The close under-script form, or ch equal to 1, lifts the limit 0.1 size towards the base.
    if (e->type == EqTypeUnderScriptClose || e->ch == 1) baseline -= 0.1f * o.size;
    o.limit(under, baseline);
}

void DrawOverUnderScript(EqElement* e, gp::Graphics& g, float x, float y, float scale, bool script) {
    const OverUnder o = DrawBase(e, g, x, y, scale, script);
    // The limits are chains 1 and 2 directly. A missing one is treated as empty and draws nothing.
    EqElement* over = ChildChain(e, 1);
    EqElement* under = ChildChain(e, 2);
    const float shift = e->ch == 1 ? 0.1f * o.size : 0.0f;
    o.limit(over, TopAligned(e, over, y) + shift);
    o.limit(under, BottomAligned(e, under, y) - shift);
}

void DrawBarScripts(EqElement* e, gp::Graphics& g, float x, float y, float scale, bool) {
    const float size = SizeAt(e, scale);
    const float rule = RuleAt(e, size);
    // Except at the start of a chain, everything moves right by 0.1 size.
    const float lead = FirstInChain(e) ? x : x + 0.1f * size;
    // The vertical bar stops two rule widths short of the element's top and bottom. It sits one
    // rule width after lead.
    g.DrawLine(RoundPen(GetElementDrawColour(e, 7), rule), lead + rule, y - e->ascent + 2 * rule, lead + rule,
               y + e->descent - 2 * rule);
    EqElement* upper = ChildChain(e, 0);
    EqElement* lower = ChildChain(e, 1);
    // Both scripts start 0.2 size after lead, to the right of the bar.
    DrawScriptChain(e, upper, g, lead + 0.2f * size, TopAligned(e, upper, y), scale);
    DrawScriptChain(e, lower, g, lead + 0.2f * size, BottomAligned(e, lower, y), scale);
}

void DrawSideScripts(EqElement* e, gp::Graphics& g, float x, float y, float scale, bool script) {
    const float size = SizeAt(e, scale);
    // At the start of a chain the x offset is ignored.
    const float left = FirstInChain(e) ? x : x + e->xOffset;
    auto draw = [&](EqElement* chain, float baseline) {
        // A lone prime keeps the full size.
        if (IsLonePrime(chain)) DrawChain(chain, g, left + 0.1f * size, baseline, scale, script);
        else DrawScriptChain(e, chain, g, left, baseline, scale);
    };
    EqElement* upper = ChildChain(e, 0);
    EqElement* lower = ChildChain(e, 1);
    draw(upper, TopAligned(e, upper, y));
    draw(lower, BottomAligned(e, lower, y));
}

}  // namespace toliva
