/*
 * Keeps the sheet's selection of equation elements and everything drawn or changed through it. Hit
 * boxes are cached for each top-level line in SheetSelection and checked against the line head's
 * shape and place stamps. Selecting flags each element as selected and appends it to
 * selection.items in walking order. Painting fills the selected elements and merges their boxes,
 * row by row, into the highlight rectangles that PointInSelection tests. Restyling, colouring,
 * phantom flags and find marks all act on those items and then invalidate the line caches they
 * touch, so the next layout draws the change.
 */
#include "Selection.h"

#include "CaretMoves.h"
#include "HitTest.h"

#include "model/draw/GlyphOutline.h"
#include "model/layout/EqLayout.h"
#include "model/layout/EqMeasure.h"
#include "model/layout/RenderContext.h"
#include "model/tree/EqModel.h"

#include "platform/gdiplus/Brush.h"
#include "platform/gdiplus/Graphics.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace toliva {

namespace {

HitBox boxOf(EqElement* e, int depth) {
    const gp::RectF& r = e->rect;
    return {e,
            int(std::lround(r.x)),
            int(std::lround(r.y)),
            int(std::lround(r.x + r.width)),
            int(std::lround(r.y + r.height)),
            depth};
}

// Walks the chain in preorder, each element before its children, and stores the element's index in
// the box list in its workInt. Depth is 0 in the line and one more for each level of nesting.
void walkHitBoxes(EqElement* head, int depth, std::vector<HitBox>& boxes) {
    for (EqElement* e = head; e; e = e->next) {
        e->workInt = int(boxes.size());
        boxes.push_back(boxOf(e, depth));
        for (EqElement* child : e->children) walkHitBoxes(child, depth + 1, boxes);
    }
}

// The head of the top-level line that holds e.
const EqElement* lineHeadOf(const EqElement* e) {
    // Climbs by prev to the start of each chain, then to the chain's parent, until it reaches a
    // chain without a parent; e must not be null.
    for (;;) {
        while (e->prev) e = e->prev;
        if (!e->parent) return e;
        e = e->parent;
    }
}

// A calculation result is selected as a whole, so any element inside one stands for that result.
EqElement* outerElement(EqElement* e) {
    EqElement* result = FindCalcResultAncestor(e);
    return result ? result : e;
}

// A null element is never a word character, so callers can pass prev or next at the end of a
// chain.
bool isWordChar(const EqElement* e) { return e && IsCharType(e->type) && e->ch != 0 && e->ch != 32; }

// The element after a caret position: the rest of its chain, then, in a
// top-level line, the next line's head.
EqElement* elementAfter(EqElement* e) {
    // Inside a nested chain the last position has no element after it, and the result is null.
    if (e->next) return e->next;
    if (!FindChainStart(e)->parent) return NextLineHead(e);
    return nullptr;
}

}  // namespace

// Only drops cached boxes; HitBoxesOfLine rebuilds a line lazily when it is next asked for. For
// example, with 10 lines everything is dropped once more than 84 entries are kept.
void RebuildHitBoxes(EqModel* eq, SheetSelection& selection) {
    if (!eq) return;
    // Lines deleted leave their entries behind; once they outnumber the lines
    // everything is dropped rather than sorted out.
    if (selection.rebuildHitBoxes || selection.hitBoxLines.size() > 2 * eq->lines.size() + 64)
        selection.hitBoxLines.clear();
    // Reset here so a later call keeps the boxes of lines that are still current.
    selection.rebuildHitBoxes = false;
}

// The returned reference lives in selection.hitBoxLines, so it stops being valid once that cache
// is cleared.
const std::vector<HitBox>& HitBoxesOfLine(SheetSelection& selection, EqElement* head) {
    // Settling first makes the rectangles and stamps current before they are compared.
    SettleLine(head);
    // A head never measured gets stamps of its own, so that boxes kept for a
    // line freed before it at the same address cannot pass for its own.
    if (head->shapeStamp == 0) head->shapeStamp = head->placeStamp = NextLineStamp();
    LineHitBoxes& line = selection.hitBoxLines[head];
    if (line.shapeStamp != head->shapeStamp) {
        line.boxes.clear();
        walkHitBoxes(head, 0, line.boxes);
    } else if (line.placeStamp != head->placeStamp) {
        // Moved, not changed: the same elements in the same order.
        for (HitBox& box : line.boxes) box = boxOf(box.element, box.depth);
    }
    line.shapeStamp = head->shapeStamp;
    line.placeStamp = head->placeStamp;
    return line.boxes;
}

// Copies every line's boxes, in the order of eq->lines, into one list.
std::vector<HitBox> AllHitBoxes(EqModel* eq, SheetSelection& selection) {
    std::vector<HitBox> all;
    if (!eq) return all;
    RebuildHitBoxes(eq, selection);
    for (EqElement* head : eq->lines) {
        const std::vector<HitBox>& boxes = HitBoxesOfLine(selection, head);
        all.insert(all.end(), boxes.begin(), boxes.end());
    }
    return all;
}

// For ends on different lines, the line found first in eq->lines comes first; when neither line is
// listed the answer is false. Within one line it refreshes the line's boxes before comparing
// RunningIndex.
bool WalksBefore(EqModel* eq, SheetSelection& selection, const EqElement* a, const EqElement* b) {
    const EqElement* lineA = lineHeadOf(a);
    const EqElement* lineB = lineHeadOf(b);
    if (lineA != lineB) {
        for (const EqElement* head : eq->lines) {
            if (head == lineA) return true;
            if (head == lineB) return false;
        }
        return false;
    }
    RebuildHitBoxes(eq, selection);
    HitBoxesOfLine(selection, const_cast<EqElement*>(lineA));
    return RunningIndex(a) < RunningIndex(b);
}

// Each item loses its selected flag, so AddToSelection can select it again later.
void ClearSelection(EqModel* eq, SheetSelection& selection, bool rebuild) {
    if (rebuild) RebuildHitBoxes(eq, selection);
    if (!selection.exists()) return;
    for (EqElement* e : selection.items) SetElementSelected(e, false);
    selection.items.clear();
    selection.appliedAnchor = selection.appliedEnd = nullptr;
}

// The selected flag also keeps duplicates out of items, for example two characters inside one
// result.
void AddToSelection(SheetSelection& selection, EqElement* e) {
    if (!e) return;
    e = outerElement(e);
    if (IsElementSelected(e)) return;  // several elements of one result
    SetElementSelected(e, true);
    selection.items.push_back(e);
}

// From first to last inclusive along next; if last is not on first's chain, the run goes to the
// chain's end.
void SelectRun(SheetSelection& selection, EqElement* first, EqElement* last) {
    for (EqElement* e = first; e; e = e->next) {
        AddToSelection(selection, e);
        if (e == last) break;
    }
}

// Both ends are raised to a pair of elements on one chain before selecting. For example, with the
// anchor inside a fraction's numerator and the caret after the fraction on the same line, the
// anchor is raised to the fraction. Because it was raised, the fraction itself is selected
// together with everything up to the caret.
void SelectRange(EqModel* eq, SheetSelection& selection, EqElement* anchor, EqElement* caret) {
    if (!eq) return;
    ClearSelection(eq, selection, true);
    if (!anchor || !caret) return;
    EqElement* a = outerElement(anchor);
    EqElement* c = outerElement(caret);
    if (a == c) return;
    bool aRaised = false, cRaised = false;
    if (FindLineHead(a) == FindLineHead(c)) {
        if (FindChainStart(a) != FindChainStart(c)) {
            // The nearest ancestors of the two ends that share one chain.
            std::vector<EqElement*> aPath;
            for (EqElement* x = a; x; x = x->parent) aPath.push_back(x);
            EqElement* aCommon = nullptr;
            EqElement* cCommon = nullptr;
            for (EqElement* y = c; y && !aCommon; y = y->parent) {
                EqElement* chain = FindChainStart(y);
                for (EqElement* x : aPath) {
                    if (FindChainStart(x) == chain) {
                        aCommon = x;
                        cCommon = y;
                        break;
                    }
                }
            }
            // The two ends share no chain: the selection stays empty.
            if (!aCommon) return;
            aRaised = aCommon != a;
            cRaised = cCommon != c;
            a = aCommon;
            c = cCommon;
            // Both ends were raised to the same structure: that structure alone is selected.
            if (a == c) {
                // Different argument chains of one structure: the structure.
                AddToSelection(selection, a);
                return;
            }
        }
    } else {
        // Across lines both ends become top-level elements of their lines.
        EqElement* aTop = a;
        while (aTop->parent) aTop = aTop->parent;
        EqElement* cTop = c;
        while (cTop->parent) cTop = cTop->parent;
        aRaised = aTop != a;
        cRaised = cTop != c;
        a = aTop;
        c = cTop;
    }
    bool startRaised = aRaised;
    // The ends are swapped so that a is always the earlier one, and the start's raised state
    // follows it.
    if (WalksBefore(eq, selection, c, a)) {
        std::swap(a, c);
        startRaised = cRaised;
    }
    // The start is a caret position: its own element is not selected, unless
    // the start was raised to a structure that holds the position.
    EqElement* start = startRaised ? a : elementAfter(a);
    // An end of a nested chain has nothing after it, and nothing is selected.
    if (!start) return;
    if (FindLineHead(a) == FindLineHead(c)) {
        SelectRun(selection, start, c);
        return;
    }
    // Across lines the ends are top-level elements: the lines are walked by
    // their place in the list, looked up once (the line after each by a
    // search of its own would cost the number of lines for each line).
    const std::vector<EqElement*>& lines = eq->lines;
    auto line = std::find(lines.begin(), lines.end(), FindLineHead(start));
    for (EqElement* e = start; e;) {
        AddToSelection(selection, e);
        if (e == c) break;
        if (e->next) {
            e = e->next;
        } else {
            // Stops at the last line, or when the start's line is not in the list.
            if (line == lines.end() || ++line == lines.end()) break;
            e = *line;
        }
    }
}

// The first item is the first line's head, a caret position, so it is unflagged and removed, just
// as SelectRange leaves out the start's own element. The caret then goes to the end of the last
// line, and that element is returned.
EqElement* SelectAll(EqModel* eq, SheetSelection& selection) {
    if (!eq || eq->lines.empty()) return nullptr;
    ClearSelection(eq, selection, true);
    // The elements of the top-level lines, in order.
    for (EqElement* head : eq->lines) {
        for (EqElement* e = head; e; e = e->next) AddToSelection(selection, e);
    }
    if (!selection.items.empty()) {
        SetElementSelected(selection.items.front(), false);
        selection.items.erase(selection.items.begin());
    }
    EqElement* end = FindChainEnd(eq->lines.back());
    SetEquationCaret(eq, end);
    return end;
}

void SelectWordAt(EqModel* eq, SheetSelection& selection, QPointF point) {
    if (!eq) return;
    ClearSelection(eq, selection, true);
    EqElement* caret = GetEquationCaret(eq);
    if (!caret) return;
    EqElement* lineHead = FindLineHead(caret);
    bool insideLine = false;
    // No break: when a head has several placements, the last one decides.
    for (const LinePlacement& p : eq->placements) {
        if (p.head != lineHead) continue;
        insideLine = point.x() >= p.x && point.x() < p.x + p.width && point.y() >= p.y - p.ascent &&
                     point.y() < p.y + p.descent;
    }
    // A point outside the caret's line selects from the caret's element, or the one after a chain
    // head, to the end of its chain.
    if (!insideLine) {
        EqElement* first = caret->type == EqTypeChainHead ? caret->next : caret;
        if (first) SelectRun(selection, first, FindChainEnd(first));
        return;
    }
    // The word the caret stands in: a click at a word's left edge leaves the
    // caret before its first character.
    EqElement* seed = caret;
    if (!isWordChar(seed) && isWordChar(seed->next)) seed = seed->next;
    // Outside a word, only the element at the caret is selected, and nothing at all at a chain
    // head.
    if (!isWordChar(seed)) {
        if (seed->type != EqTypeChainHead) SelectRun(selection, seed, seed);
        return;
    }
    EqElement* first = seed;
    while (isWordChar(first->prev)) first = first->prev;
    EqElement* last = seed;
    while (isWordChar(last->next)) last = last->next;
    SelectRun(selection, first, last);
}

// On a hit, *unionOut holds the union only of the rectangles tested up to and including the one
// hit.
bool PointInSelection(const SheetSelection& selection, QPoint point, QRect* unionOut) {
    QRect tested;
    bool inside = false;
    for (const QRect& r : selection.highlight) {
        tested = tested.united(r);
        if (r.contains(point)) {
            inside = true;
            break;
        }
    }
    if (unionOut) *unionOut = tested;
    return inside;
}

// Gives 2 with no selection, and 0 when the caret has no line or either end lies on another line.
// Gives 2 when both ends have neighbours outside the run, or both are nested; otherwise 1.
int SelectionScope(EqModel* eq, const SheetSelection& selection) {
    if (!selection.exists()) return 2;
    EqElement* line = FindLineHead(GetEquationCaret(eq));
    EqElement* first = selection.items.front();
    EqElement* last = selection.items.back();
    if (!line || FindLineHead(first) != line || FindLineHead(last) != line) return 0;
    if ((first->prev && last->next) || (first->parent && last->parent)) return 2;
    return 1;
}

// Leading chain heads are skipped; any later chain head, a line break inside the run, gives an
// empty result.
std::vector<EqElement*> FirstSelectedElements(const SheetSelection& selection) {
    auto it = std::find_if(selection.items.begin(), selection.items.end(),
                           [](const EqElement* e) { return e->type != EqTypeChainHead; });
    std::vector<EqElement*> run(it, selection.items.end());
    for (const EqElement* e : run) {
        if (e->type == EqTypeChainHead) return {};
    }
    return run;
}

namespace {

// A selected element is filled whole and its children are not visited; an unselected one is
// searched for selected descendants. Selected chain heads are neither filled nor searched.
void paintChain(EqElement* head, HighlightBuilder& highlight, gp::Graphics& graphics, const gp::SolidBrush& brush) {
    for (EqElement* e = head; e; e = e->next) {
        if (IsElementSelected(e)) {
            if (e->type == EqTypeChainHead) continue;
            const gp::RectF& r = e->rect;
            graphics.FillRectangle(brush, r);
            highlight.add(int(std::lround(r.x)), int(std::lround(r.y)), int(std::lround(r.x + r.width)),
                          int(std::lround(r.y + r.height)));
        } else {
            for (EqElement* child : e->children) paintChain(child, highlight, graphics, brush);
        }
    }
}

// Relies on the four character styles lying next to each other in the type numbering.
bool isToggleStyle(int32_t t) { return t >= EqTypeCharUpright && t <= EqTypeCharBoldItalic; }

// Swaps upright and italic while keeping the weight; any other type comes back unchanged.
int toggledStyle(int32_t t) {
    switch (t) {
    case EqTypeCharUpright: return EqTypeCharItalic;
    case EqTypeCharItalic: return EqTypeCharUpright;
    case EqTypeCharBold: return EqTypeCharBoldItalic;
    case EqTypeCharBoldItalic: return EqTypeCharBold;
    default: return t;
    }
}

// A negative style toggles the character style, and any other style is used directly as the new
// type. Glyph symbols 355 to 380 under style 1 or 2 are moved down by 297, so 360 becomes 63, and
// their path is rebuilt in a render scope when a context and owner exist. Child chains are entered
// past their head element.
bool restyleOne(EqElement* e, int style, const RenderContext* context) {
    bool changed = false;
    const int32_t t = e->type;
    if (IsCharType(t)) {
        const int target = style < 0 ? toggledStyle(t) : style;
        // A character style only: a glyph or structure type would turn the
        // character into something it is not.
        if (style < 0 || IsCharType(target)) {
            if (target != t) {
                e->type = target;
                changed = true;
            }
        }
    } else if (t == EqTypeGlyphSymbol) {
        if ((style == 1 || style == 2) && e->ch >= 355 && e->ch <= 380) {
            e->ch = uint16_t(e->ch - 297);
            e->glyph.reset();
            if (context && e->owner) {
                RenderScope scope(e->owner, *context);
                EnsureGlyphPath(e);
            }
            changed = true;
        } else if (style == 3 || style == 4) {
            e->type = EqTypeGlyphSymbolBold;
            changed = true;
        }
    } else if (t == EqTypeGlyphSymbolBold) {
        if (style == 1 || style == 2) {
            e->type = EqTypeGlyphSymbol;
            changed = true;
        }
    }
    for (EqElement* head : e->children) {
        // The call comes before the or, so every child is restyled even after an earlier change.
        for (EqElement* c = head->next; c; c = c->next) changed = restyleOne(c, style, context) || changed;
    }
    return changed;
}

// Keeps the caret mark bit of phantom and replaces all its other bits with flags. Unlike
// restyling, it also reaches the head of each child chain.
void setFlagsDeep(EqElement* e, uint8_t flags) {
    e->phantom = int8_t((uint8_t(e->phantom) & kCaretMarkBit) | (flags & ~kCaretMarkBit));
    for (EqElement* head : e->children) {
        for (EqElement* c = head; c; c = c->next) setFlagsDeep(c, flags);
    }
}

// An empty pattern matches anywhere; running past the end of the chain fails the match.
bool matchesAt(const EqElement* e, const std::vector<EqElement*>& pattern) {
    for (const EqElement* p : pattern) {
        if (!e || !ElementsEqual(e, p)) return false;
        e = e->next;
    }
    return true;
}

// A match is marked and skipped in one step, so matches never overlap and the inside of a matched
// element is not searched.
void markChain(EqElement* head, const std::vector<EqElement*>& pattern) {
    EqElement* e = head;
    while (e) {
        if (e->type != EqTypeChainHead && matchesAt(e, pattern)) {
            for (size_t i = 0; i < pattern.size(); ++i) {
                e->mark = 1;
                e = e->next;
            }
            continue;
        }
        for (EqElement* child : e->children) markChain(child, pattern);
        e = e->next;
    }
}

}  // namespace

namespace {

// Larger than any index, so std::min always prefers a real rectangle.
constexpr size_t kNoRectangle = size_t(-1);

// Top fills the high 32 bits and bottom the low 32 bits, so boxes with the same top and bottom
// share one row.
uint64_t rowKey(int top, int bottom) { return (uint64_t(uint32_t(top)) << 32) | uint32_t(bottom); }

}  // namespace

// Returns the lowest index of a row rectangle that overlaps or touches [left, right]. Spans map a
// start x to the end x and the first rectangle covering that range; rectangles of negative width
// sit in reversed and are tested one by one.
size_t HighlightBuilder::firstOver(Row& row, int left, int right) const {
    size_t first = kNoRectangle;
    if (left > right) {
        // A box with a negative width (a negative space): the rectangles in
        // the order made, as it is rare.
        for (size_t i : row.all) {
            const QRect& r = m_rects[i];
            if (left <= r.x() + r.width() && right >= r.x()) return i;
        }
        return first;
    }
    auto it = row.spans.upper_bound(left);
    // The span just before left is included when it reaches left.
    if (it != row.spans.begin() && std::prev(it)->second.right >= left) --it;
    for (; it != row.spans.end() && it->first <= right; ++it) first = std::min(first, it->second.first);
    for (size_t i : row.reversed) {
        const QRect& r = m_rects[i];
        if (left <= r.x() + r.width() && right >= r.x()) first = std::min(first, i);
    }
    return first;
}

// Gives [left, right] to index: it cuts the span that straddles left, removes the spans inside,
// keeps any tail beyond right, then joins neighbouring spans of the same index. For example, spans
// {0..5: r0} and assigning 3..8 to r1 give {0..2: r0, 3..8: r1}.
void HighlightBuilder::assign(Row& row, int left, int right, size_t index) {
    auto it = row.spans.upper_bound(left);
    if (it != row.spans.begin()) {
        auto before = std::prev(it);
        if (before->second.right >= left) {
            // Begins before the run: its part before stays, and its part
            // after the run too when it reaches beyond.
            const Span whole = before->second;
            before->second.right = left - 1;
            if (whole.right > right) row.spans.emplace(right + 1, Span{whole.right, whole.first});
        }
    }
    it = row.spans.lower_bound(left);
    while (it != row.spans.end() && it->first <= right) {
        const Span span = it->second;
        it = row.spans.erase(it);
        if (span.right > right) {
            row.spans.emplace(right + 1, span);
            break;
        }
    }
    int from = left, to = right;
    // The INT_MAX and INT_MIN checks keep right + 1 and left - 1 from overflowing.
    it = row.spans.find(right == INT_MAX ? right : right + 1);
    if (right < INT_MAX && it != row.spans.end() && it->second.first == index) {
        to = it->second.right;
        row.spans.erase(it);
    }
    it = row.spans.lower_bound(left);
    if (it != row.spans.begin()) {
        auto before = std::prev(it);
        if (left > INT_MIN && before->second.right == left - 1 && before->second.first == index) {
            before->second.right = to;
            return;
        }
    }
    row.spans.emplace(from, Span{to, index});
}

// Widens the first overlapping rectangle of the same row instead of adding another. For example,
// r0 covering 0..10 plus a box at 8..20 becomes 0..20, and its spans join into one.
void HighlightBuilder::add(int left, int top, int right, int bottom) {
    Row& row = m_rows[rowKey(top, bottom)];
    const size_t i = firstOver(row, left, right);
    if (i == kNoRectangle) {
        const size_t made = m_rects.size();
        m_rects.emplace_back(left, top, right - left, bottom - top);
        row.all.push_back(made);
        if (left <= right) assign(row, left, right, made);
        else row.reversed.push_back(made);
        return;
    }
    QRect& r = m_rects[i];
    const int x = r.x(), xRight = r.x() + r.width();
    const int l = std::min(left, x), rr = std::max(right, xRight);
    r = QRect(l, top, rr - l, bottom - top);
    // A box with a negative width leaves the rectangle it lies in as it was
    // (and never lies in one with a negative width). Otherwise every x of
    // the box now has this rectangle as its first: none made before it
    // reaches the box.
    if (left > right) return;
    // A rectangle that had a negative width now has a proper width, so it leaves reversed and is
    // tracked through spans.
    if (x > xRight) std::erase(row.reversed, i);
    assign(row, left, right, i);
}

// The highlight is rebuilt on every paint, so hit tests only see what was last drawn.
void PaintSelection(EqModel* eq, SheetSelection& selection, gp::Graphics& graphics) {
    selection.highlight.clear();
    if (!eq || !selection.exists()) return;
    const gp::SolidBrush brush(kSelectionFill);
    HighlightBuilder highlight(selection.highlight);
    // The lines drawn: a line outside the view shows nothing of the
    // selection and holds no point of the window.
    for (const LinePlacement& p : eq->placements) {
        if (!p.head || !p.visible) continue;
        SettleLine(p.head);
        paintChain(p.head, highlight, graphics, brush);
    }
}

bool RestyleElement(EqElement* e, int style, const RenderContext* context) {
    if (!e) return false;
    const bool changed = restyleOne(e, style, context);
    if (changed && e->owner) InvalidateLineCache(e->owner, e);
    return changed;
}

// With no selection, only the caret's element is restyled, and only when it is a toggled character
// style or a glyph symbol.
bool RestyleSelection(EqModel* eq, const SheetSelection& selection, int style, const RenderContext* context) {
    if (!eq) return false;
    if (!selection.exists()) {
        EqElement* caret = GetEquationCaret(eq);
        if (!caret || !(isToggleStyle(caret->type) || IsGlyphSymbolType(caret->type))) return false;
        return RestyleElement(caret, style, context);
    }
    bool changed = false;
    // The call comes first so every item is restyled.
    for (EqElement* e : selection.items) changed = RestyleElement(e, style, context) || changed;
    return changed;
}

// Converts the ARGB colour to a COLORREF and invalidates each owner's line cache.
void SetSelectionColourOn(const SheetSelection& selection, gp::ARGB colour) {
    for (EqElement* e : selection.items) {
        SetElementColour(e, gp::ColorrefFromArgb(colour), false);
        if (e->owner) InvalidateLineCache(e->owner, e);
    }
}

void SetSelectionFlagsOn(const SheetSelection& selection, uint8_t flags) {
    for (EqElement* e : selection.items) {
        // A line head in a selection across lines stands for the line break;
        // a phantom kind on it would fold the whole line.
        if (e->type == EqTypeChainHead && !e->parent) continue;
        setFlagsDeep(e, flags);
        if (e->owner) InvalidateLineCache(e->owner, e);
    }
}

// The selection must be a run of consecutive siblings without chain heads; otherwise 0 is returned
// and nothing changes. Marks every occurrence, the selection included, and returns the pattern's
// length, not the number of matches.
int MarkOccurrences(EqModel* eq, SheetSelection& selection) {
    if (!eq || !selection.exists()) return 0;
    const std::vector<EqElement*>& pattern = selection.items;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i]->type == EqTypeChainHead) return 0;
        if (i > 0 && pattern[i - 1]->next != pattern[i]) return 0;
    }
    ClearEquationMarks(eq, false);
    selection.foundPatternLength = int(pattern.size());
    for (EqElement* head : eq->lines) markChain(head, pattern);
    InvalidateAllLineCaches(eq);
    return selection.foundPatternLength;
}

// With flag false only the length is reset, and the marks stay.
void ResetFindMarks(EqModel* eq, SheetSelection& selection, bool flag) {
    if (eq && flag) {
        ClearEquationMarks(eq, false);
        InvalidateAllLineCaches(eq);
    }
    selection.foundPatternLength = 0;
}

// Starts at e itself; null when only spaces lie before the chain start.
EqElement* SkipBackOverSpaces(EqElement* e) {
    for (; e; e = e->prev) {
        if (IsCharType(e->type) && e->ch == 32) continue;
        if (IsSpaceType(e->type)) continue;
        return e;
    }
    return nullptr;
}

// Gives e, and stores it in *out, only when e is a subscript; otherwise null with *out untouched.
EqElement* IsScriptOfType174(EqElement* e, EqElement** out) {
    if (!e || e->type != EqTypeSubscript) return nullptr;
    if (out) *out = e;
    return e;
}

}  // namespace toliva
