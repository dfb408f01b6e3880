/*
 * Measures and places chains of equation elements. MeasurerOf maps each type's family to its
 * measuring function. LayoutElement walks a chain forward, measuring each element, and measures
 * pre-scripts again once their successor has its box. It then walks back, so each chain head sums
 * the final boxes and phantoms give up their width or height. PlaceChain, SettleLine and
 * OffsetTree turn boxes into positions. LayoutLineRange lays out whole lines and skips those laid
 * out under an unchanged key; an atomic flag installed for the thread can stop a pass between
 * lines.
 */
#include "EqLayout.h"

#include "EqFonts.h"
#include "EqMeasure.h"
#include "PassStop.h"
#include "RenderContext.h"
#include "model/shapes/ShapeObject.h"
#include "model/tree/EqElement.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqTypeRoutes.h"
#include "model/tree/EqTypes.h"

#include <algorithm>

namespace toliva {
namespace {

// Pre-scripts take the box of the element after them, which is measured
// after them; they are measured again once it is.
bool readsFollowingBox(const EqElement* e) { return IsPreScriptType(e->type) && e->next && !IsCharType(e->next); }

// A horizontal phantom keeps its width, but its ascent and descent shrink to 0.01 per unit of
// scale; a vertical phantom keeps its height and narrows to that width. At scale 2 the kept size
// is 0.02.
void applyPhantom(EqElement* e, float scale) {
    switch (e->phantomKind()) {
    case PhantomHorizontal: e->ascent = e->descent = e->chainAscent = e->chainDescent = 0.01f * scale; break;
    case PhantomVertical: e->width = e->chainWidth = 0.01f * scale; break;
    default: break;
    }
}

// Shared by the const and non-const SkipSpacesBack; stops at the first non-space or at the chain's
// first element, which may itself be a space.
template <typename E>
E skipBack(E e) {
    while (e && IsSpaceElement(e) && e->prev) e = e->prev;
    return e;
}

void measureElement(EqElement* e, gp::Graphics* g, float s, uint8_t flag) { MeasurerOf(e->type)(e, g, s, flag); }

}  // namespace

// Several families share the shape-object route; a family not listed falls through to the
// character measurer.
Measurer MeasurerOf(int32_t type) {
    switch (FamilyOfType(type)) {
    case EqFamily::Char: return MeasureCharElement;
    case EqFamily::GlyphSymbol: return MeasureGlyphSymbol;
    case EqFamily::CalcResult: return MeasureCalcResult;
    case EqFamily::Space: return MeasureSpace;
    case EqFamily::Fraction: return MeasureFraction;
    case EqFamily::BevelledFraction: return MeasureBevelledFraction;
    case EqFamily::SlashFraction: return MeasureSlashFraction;
    case EqFamily::LongDivision: return MeasureLongDivision;
    case EqFamily::SmallFraction: return MeasureSmallFraction;
    case EqFamily::Stack: return MeasureStack;
    case EqFamily::ArcMark: return MeasureArcMark;
    case EqFamily::Radical: return MeasureRadical;
    case EqFamily::Superscript: return MeasureSuperscript;
    case EqFamily::Subscript: return MeasureSubscript;
    case EqFamily::SubSuperscript: return MeasureSubSuperscript;
    case EqFamily::BaselineScript: return MeasureBaselineScript;
    case EqFamily::OverScript: return MeasureOverScript;
    case EqFamily::OverUnderScript: return MeasureOverUnderScript;
    case EqFamily::UnderScript: return MeasureUnderScript;
    case EqFamily::BarScripts: return MeasureBarScripts;
    case EqFamily::SideScripts: return MeasureSideScripts;
    case EqFamily::PreSuperscript: return MeasurePreSuperscript;
    case EqFamily::PreSubscript: return MeasurePreSubscript;
    case EqFamily::PreScripts: return MeasurePreScripts;
    case EqFamily::OverAccent: return MeasureOverAccent;
    case EqFamily::UnderAccent: return MeasureUnderAccent;
    case EqFamily::Enclosure: return MeasureEnclosure;
    case EqFamily::Phasor: return MeasurePhasor;
    case EqFamily::ArrowSymbol: return MeasureArrowSymbol;
    case EqFamily::ExtArrow:
    case EqFamily::ExtArrowGlyph: return MeasureExtArrow;
    case EqFamily::FrameMark: return MeasureFrameMark;
    case EqFamily::SmallGroup: return MeasureSmallGroup;
    case EqFamily::Integral:
    case EqFamily::BigOperator:
    case EqFamily::Bracket:
    case EqFamily::Matrix:
    case EqFamily::ChemForm:
    case EqFamily::Operator: return LayoutShapeObject;
    }
    return MeasureCharElement;
}

int LayoutElement(EqElement* e, gp::Graphics* graphics, float scale, uint8_t flag) {
    if (!e) return 0;
    EqModel* eq = e->owner;
    // The scale never drops below the equation's minimum: a request for 0.5 with minScale 0.7
    // measures at 0.7.
    if (eq && scale < eq->minScale) scale = eq->minScale;
    StampLine(e, true);

    // Measure along the chain, each element after its predecessor.
    EqElement* last = e;
    bool remeasure = false;
    // Each element takes the family that is current when it is reached, so a measurer that changes
    // the current family affects the elements after it.
    for (EqElement* x = e; x; x = x->next) {
        x->chainPlaced = false;
        if (eq) x->font = EquationFonts(eq).currentFamily;
        measureElement(x, graphics, scale, flag);
        // Noted during the first pass, because the successor's box is final only after it has been
        // measured.
        remeasure = remeasure || readsFollowingBox(x);
        last = x;
    }
    if (remeasure) {
        // Only pre-scripts whose successor is not a character are measured again; every other
        // element keeps its first box.
        for (EqElement* x = e; x; x = x->next)
            if (readsFollowingBox(x)) measureElement(x, graphics, scale, flag);
    }
    // Heads sum what follows them, phantoms give up their width or height;
    // from the chain's end back, so a head sums the final boxes.
    for (EqElement* x = last; x; x = x->prev) {
        // The head's sums restart at zero so a repeated layout does not add up; SumChainMetrics
        // starts at the head itself and runs to the chain's end.
        if (x->type == EqTypeChainHead) {
            x->chainWidth = x->chainAscent = x->chainDescent = 0;
            SumChainMetrics(x, &x->chainDescent, &x->chainAscent, &x->chainWidth);
        }
        applyPhantom(x, scale);
        // Stops at e, so elements before e in the chain keep their boxes and sums.
        if (x == e) break;
    }
    return e->phantomKind();
}

int LayoutElement(const RenderContext& context, EqElement* e, gp::Graphics* graphics, float scale, uint8_t flag) {
    // The scope lends the context only for this call.
    const RenderScope pass(e ? e->owner : nullptr, context);
    return LayoutElement(e, graphics, scale, flag);
}

void SumChainMetrics(const EqElement* first, float* descent, float* ascent, float* width) {
    // Widths 3 and 5, ascents 4 and 6 and descents 1 and 0, starting from zeros, give width 8,
    // ascent 6 and descent 1.
    for (const EqElement* e = first; e; e = e->next) {
        *width += e->width;
        *ascent = std::max(*ascent, e->ascent);
        *descent = std::max(*descent, e->descent);
    }
}

void PlaceChain(EqElement* first, float x, float y) {
    if (first) StampLine(first, false);
    for (EqElement* e = first; e; e = e->next) {
        // y is the baseline: x 10, y 20, ascent 4, descent 1 and width 3 give (10, 16, 3, 5), and
        // the next element starts at x 13.
        e->rect = gp::RectF{x, y - e->ascent, e->width, e->ascent + e->descent};
        x += e->width;
    }
}

void SettleLine(EqElement* head) {
    // Does nothing unless a placement is pending, so repeated calls do no harm.
    if (!head || !head->placePending) return;
    const gp::PointF at = head->pendingAt;
    PlaceChain(head, at.x, at.y);
    head->chainPlaced = true;
    // The place is recorded with chainPlaced, so later code can tell where the line went.
    head->chainPlacedAt = at;
}

void SettleLineOf(EqElement* e) {
    // Only top-level elements (no parent) settle, and the walk to the head is skipped when no line
    // of the equation is pending.
    if (!e || e->parent || !e->owner || e->owner->pendingPlacements == 0) return;
    while (e->prev) e = e->prev;
    SettleLine(e);
}

void OffsetTree(EqElement* e, float dx, float dy) {
    if (e) StampLine(e, false);
    for (; e; e = e->next) {
        e->rect.x += dx;
        e->rect.y += dy;
        e->origin.x += dx;
        e->origin.y += dy;
        // Child chains move with their element, so a whole subtree shifts by the same dx and dy.
        for (EqElement* c : e->children) OffsetTree(c, dx, dy);
    }
}

EqElement* ChildChain(const EqElement* e, int i) {
    // Negative or out-of-range indexes give null instead of reading outside the vector.
    if (!e || i < 0 || size_t(i) >= e->children.size()) return nullptr;
    return e->children[size_t(i)];
}

EqElement* LastChildChain(const EqElement* e) {
    if (!e || e->children.empty()) return nullptr;
    return e->children.back();
}

EqElement* SkipSpacesBack(EqElement* e) { return skipBack(e); }
const EqElement* SkipSpacesBack(const EqElement* e) { return skipBack(e); }

EqElement* SkipSpacesAfter(EqElement* e) {
    // Starts from the successor and skips spaces back from there, so a space followed by a
    // non-space yields that non-space.
    if (e && IsSpaceElement(e) && e->next) return SkipSpacesBack(e->next);
    return e;
}

const EqElement* SkipSpacesAfter(const EqElement* e) {
    if (e && IsSpaceElement(e) && e->next) return SkipSpacesBack(static_cast<const EqElement*>(e->next));
    return e;
}

EqElement* FindPlainCharBack(EqElement* e) {
    while (e && e->type != EqTypeChainHead && !(IsCharType(e) && e->payload.empty()) && e->prev) e = e->prev;
    return e;
}

void LayoutLines(const RenderContext& context, EqModel* eq, gp::Graphics* graphics, float scale, int skipCount,
                 bool keepCached) {
    if (!eq) return;
    // A negative count only refreshes the minimum scale and lays out nothing.
    if (skipCount < 0) {
        const EqLayoutSettings& s = eq->settings;
        // Size2 6 at scale 2 with font size 12 gives a minimum scale of 1; a font size of 0 gives
        // 0.
        eq->minScale = s.fontSize > 0 ? s.size2 * scale / s.fontSize : 0.0f;
        return;
    }
    LayoutLineRange(context, eq, graphics, scale, size_t(skipCount), eq->lines.size(), keepCached);
}

void LayoutLineRange(const RenderContext& context, EqModel* eq, gp::Graphics* graphics, float scale, size_t begin,
                     size_t end, bool keepCached) {
    if (!eq) return;
    const RenderScope pass(eq, context);
    const EqLayoutSettings& s = eq->settings;
    eq->minScale = s.fontSize > 0 ? s.size2 * scale / s.fontSize : 0.0f;
    ViewLayoutKey key;
    key.context = &context;
    key.fonts = eq->fonts.get();
    key.scale = scale;
    key.minScale = eq->minScale;
    std::copy(std::begin(eq->fontMetrics), std::end(eq->fontMetrics), key.fontMetrics.begin());
    std::copy(std::begin(eq->fontKinds), std::end(eq->fontKinds), key.fontKinds.begin());
    key.settings = s;
    // Layouts made with anything else are not kept: a line measured before
    // the key changed has an older shape stamp. The lines are not walked
    // here, so that a range of a few lines of a long equation costs only
    // those lines.
    if (!(key == eq->viewLayoutKey)) {
        eq->viewLayoutKey = std::move(key);
        // A changed key takes a fresh stamp, which makes every earlier line stamp older and so
        // drops all kept layouts at once.
        eq->viewLayoutKeyStamp = NextLineStamp();
    }
    // The end is clamped to the line count, and a stop request ends the loop between lines,
    // leaving later lines as they were.
    for (size_t i = begin; i < std::min(end, eq->lines.size()) && !PassStopped(); ++i) {
        EqElement* line = eq->lines[i];
        // A line with a bitmap is drawn from it; one that kept its layout is
        // placed from its metrics.
        const bool kept = line->viewLayoutKept && line->shapeStamp > eq->viewLayoutKeyStamp;
        if (keepCached && (line->lineBitmap || kept)) continue;
        // Cleared before measuring, so the line counts as kept only after LayoutElement has
        // returned.
        line->viewLayoutKept = false;
        LayoutElement(line, graphics, scale, 0);
        line->viewLayoutKept = true;
    }
}

namespace {
thread_local const std::atomic<bool>* t_passStop = nullptr;
}  // namespace

// Saves the previous flag so that nested scopes restore it in reverse order.
ScopedPassStop::ScopedPassStop(const std::atomic<bool>* flag) : m_previous(t_passStop) { t_passStop = flag; }
ScopedPassStop::~ScopedPassStop() { t_passStop = m_previous; }

// With no flag installed a pass never stops; the load is relaxed because only the flag's own value
// is read.
bool PassStopped() { return t_passStop && t_passStop->load(std::memory_order_relaxed); }

}  // namespace toliva
