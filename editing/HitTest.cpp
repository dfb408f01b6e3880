/*
 * Finds the element under a point and moves between chains and lines for the editing sheet. Point
 * lookups first pick a line from the equation's line placements, then recurse through each
 * element's rect and its child chains, so the deepest element holding the point wins. Caret hits
 * widen each box by d to the sides and by a font-scaled reach above and below, and pick a side of
 * an element by its middle. Vertical moves look for a neighbouring argument chain in the enclosing
 * structures, working outward, before falling back to the previous or next top-level line, and
 * then take the element whose edge lies nearest in x.
 */
#include "HitTest.h"

#include "model/layout/EqLayout.h"

#include "Selection.h"

#include "model/layout/EqSpacing.h"
#include "model/tree/EqModel.h"

#include <algorithm>
#include <cmath>

namespace toliva {

namespace {

// Half-open: the left and top edges are inside and the right and bottom edges are outside, so two
// boxes that touch never both hold a point.
bool boxHolds(const gp::RectF& r, QPointF p) {
    return p.x() >= r.x && p.x() < r.x + r.width && p.y() >= r.y && p.y() < r.y + r.height;
}

// A placement's y is the baseline, so the box runs from ascent above it to descent below; with y
// 50, ascent 12 and descent 4 the box spans y 38 to 54.
gp::RectF placementBox(const LinePlacement& p) { return {p.x, p.y - p.ascent, p.width, p.ascent + p.descent}; }

// Returns -1 when head is not one of the structure's child chains.
int chainIndexIn(const EqElement* structure, const EqElement* head) {
    const auto& c = structure->children;
    const auto it = std::find(c.begin(), c.end(), head);
    return it == c.end() ? -1 : int(it - c.begin());
}

int lineIndexOf(const EqModel* eq, const EqElement* head) {
    const auto it = std::find(eq->lines.begin(), eq->lines.end(), head);
    return it == eq->lines.end() ? -1 : int(it - eq->lines.begin());
}

// When hi is below lo, only lo itself matches; for example, lo 5 and hi 0 accept only type 5.
bool inTypeRange(int32_t t, int lo, int hi) { return t == lo || (t >= lo && t <= hi); }

}  // namespace

// Read from count1 and clamped to at least 1; 0 for null or a non-matrix.
int MatrixColumnCount(const EqElement* m) {
    if (!m || !IsMatrixType(m->type)) return 0;
    return std::max(1, GetMatrixShape(m).count1);
}

int MatrixRowCount(const EqElement* m) {
    if (!m || !IsMatrixType(m->type)) return 0;
    return std::max(1, GetMatrixShape(m).count2);
}

// Only the first sibling whose rect holds the point is searched; a hit in one of its child chains
// wins over the element itself.
EqElement* ElementAtPoint(EqElement* first, QPointF point) {
    for (EqElement* e = first; e; e = e->next) {
        if (!boxHolds(e->rect, point)) continue;
        for (EqElement* head : e->children) {
            if (EqElement* inner = ElementAtPoint(head, point)) return inner;
        }
        return e;
    }
    return nullptr;
}

// The line is settled before its rects are read; a point between line boxes gives null.
EqElement* ElementAtPointInLines(EqModel* eq, QPointF point) {
    if (!eq) return nullptr;
    for (const LinePlacement& p : eq->placements) {
        if (p.head && boxHolds(placementBox(p), point)) {
            SettleLine(p.head);
            return ElementAtPoint(p.head, point);
        }
    }
    return nullptr;
}

// reach is fontSize times the element gap times d. Chain heads get 3d of slack on the left and are
// returned without a search of children. With an x of 10, a width of 20 and d 1, a point at x 22
// returns e and a point at x 15 returns the element before it, as the caret sits after that.
EqElement* CaretHitElement(EqElement* first, QPointF point, float d) {
    if (!first || !first->owner) return nullptr;
    const EqModel* eq = first->owner;
    const float reach = eq->settings.fontSize * SpacingOf(eq, SpacingElementGap) * d;
    for (EqElement* e = first; e; e = e->next) {
        const gp::RectF& r = e->rect;
        const float left = r.x - (e->type == EqTypeChainHead ? 3 * d : d);
        const float right = r.x + r.width + d;
        const float top = r.y - reach;
        const float bottom = r.y + r.height + reach;
        if (point.x() < left || point.x() >= right || point.y() < top || point.y() >= bottom) continue;
        if (e->type == EqTypeChainHead) return e;
        for (EqElement* head : e->children) {
            if (EqElement* inner = CaretHitElement(head, point, d)) return inner;
        }
        if (point.x() >= r.x + r.width / 2) return e;
        // The first element of a chain, which has no prev, returns itself.
        return e->prev ? e->prev : e;
    }
    return nullptr;
}

// Picks the line with the smallest vertical distance, which is 0 inside its box; on a tie the
// earlier line is kept, because the comparison is strict.
EqElement* CaretHitInLines(EqModel* eq, QPointF point, float d) {
    if (!eq) return nullptr;
    const LinePlacement* best = nullptr;
    float bestDistance = 0;
    for (const LinePlacement& p : eq->placements) {
        if (!p.head) continue;
        const gp::RectF box = placementBox(p);
        float distance = 0;
        if (point.y() < box.y) distance = float(box.y - point.y());
        else if (point.y() >= box.bottom()) distance = float(point.y() - box.bottom());
        if (!best || distance < bestDistance) {
            best = &p;
            bestDistance = distance;
        }
    }
    if (!best) return nullptr;
    if (EqElement* hit = CaretHitElement(best->head, point, d)) return hit;
    // Off every box of the line: its start when left of its middle, else its end.
    if (point.x() < best->x + best->width / 2) return best->head;
    return FindChainEnd(best->head);
}

EqElement* FindTypedElementForMenu(EqModel* eq, const SheetSelection& selection, QPointF cursor, int lo, int hi,
                                   bool ancestors) {
    return FindElementForMenu(
        eq, selection, cursor, [lo, hi](const EqElement* e) { return inTypeRange(e->type, lo, hi); }, ancestors);
}

// Without a selection, the element under the cursor is tested, then its parents if ancestors is
// set. With a selection, the cursor is ignored and the run of selected elements starting at
// items.front() is tested in order.
EqElement* FindElementForMenu(EqModel* eq, const SheetSelection& selection, QPointF cursor,
                              const std::function<bool(const EqElement*)>& accepts, bool ancestors) {
    if (!eq) return nullptr;
    if (!selection.exists()) {
        EqElement* e = ElementAtPointInLines(eq, cursor);
        if (!e) return nullptr;
        if (accepts(e)) return e;
        if (!ancestors) return nullptr;
        for (EqElement* p = e->parent; p; p = p->parent) {
            if (accepts(p)) return p;
        }
        return nullptr;
    }
    EqElement* first = selection.items.front();
    if (accepts(first)) return first;
    for (EqElement* e = first->next; e && IsElementSelected(e); e = e->next) {
        if (accepts(e)) return e;
    }
    return nullptr;
}

// Accepts one selected item: a matrix, or an element with exactly one child chain whose first
// element is a matrix.
EqElement* SelectedMatrix(const SheetSelection& selection) {
    if (selection.items.size() != 1) return nullptr;
    EqElement* e = selection.items.front();
    if (IsMatrixType(e->type)) return e;
    if (e->children.size() == 1) {
        // The front child is the chain head, so its next element is the first real one.
        EqElement* first = e->children.front()->next;
        if (first && IsMatrixType(first->type)) return first;
    }
    return nullptr;
}

EqElement* LineAfter(EqElement* lineHead) {
    if (!lineHead || !lineHead->owner) return nullptr;
    const EqModel* eq = lineHead->owner;
    // -1 when lineHead is not a top-level line head, which gives null.
    const int i = lineIndexOf(eq, lineHead);
    if (i < 0 || i + 1 >= int(eq->lines.size())) return nullptr;
    return eq->lines[size_t(i) + 1];
}

EqElement* NextLineHead(EqElement* e) { return LineAfter(FindLineHead(e)); }

EqElement* PreviousLineHead(EqElement* e) {
    EqElement* head = FindLineHead(e);
    if (!head || !head->owner) return nullptr;
    const int i = lineIndexOf(head->owner, head);
    if (i <= 0) return nullptr;
    return head->owner->lines[size_t(i) - 1];
}

// In a matrix, stepping by the column count moves one row: with 3 columns, chain 4 goes up to 1
// and down to 7, and null is returned outside the children.
EqElement* VerticalNeighbourChain(EqElement* e, int direction) {
    if (!e) return nullptr;
    EqElement* head = FindChainStart(e);
    EqElement* s = head->parent;
    if (!s) return nullptr;
    const int index = chainIndexIn(s, head);
    if (index < 0) return nullptr;
    const int count = int(s->children.size());
    if (IsMatrixType(s->type)) {
        const int target = index + (direction < 0 ? -1 : 1) * MatrixColumnCount(s);
        if (target < 0 || target >= count) return nullptr;
        return s->children[size_t(target)];
    }
    // Other structures choose the chain whose centre is nearest in the direction; distances below
    // 1e-8 skip chains at the same height or on the other side.
    if (count < 2) return nullptr;
    const double centre = double(e->rect.y) + double(e->rect.height) / 2;
    EqElement* best = nullptr;
    double bestDistance = 0;
    for (int i = 0; i < count; ++i) {
        if (i == index) continue;
        EqElement* other = s->children[size_t(i)];
        const double c = double(other->origin.y) + double(other->origin.height) / 2;
        const double distance = direction < 0 ? centre - c : c - centre;
        if (distance < 1e-8) continue;
        if (!best || distance < bestDistance) {
            best = other;
            bestDistance = distance;
        }
    }
    return best;
}

EqElement* NearestByX(const EqElement* e, EqElement* head) {
    if (!e || !head) return nullptr;
    // Lines outside the view may wait to be placed.
    SettleLineOf(const_cast<EqElement*>(e));
    SettleLine(head);
    // Measures from e's right edge to both edges of each candidate and keeps the first closest
    // one.
    const float x = e->rect.x + e->rect.width;
    EqElement* best = nullptr;
    float bestDistance = 0;
    for (EqElement* c = head; c; c = c->next) {
        const float distance = std::min(std::fabs(c->rect.x - x), std::fabs(c->rect.x + c->rect.width - x));
        if (!best || distance < bestDistance) {
            best = c;
            bestDistance = distance;
        }
    }
    return best;
}

namespace {

// Walks outward: from e to the structure holding its chain, and so on, until a chain start has no
// parent; only then are top-level lines tried.
EqElement* elementInDirection(EqElement* e, int direction) {
    if (!e) return nullptr;
    for (EqElement* x = e; x; x = FindChainStart(x)->parent) {
        if (EqElement* chain = VerticalNeighbourChain(x, direction)) return NearestByX(e, chain);
    }
    EqElement* line = direction < 0 ? PreviousLineHead(e) : NextLineHead(e);
    return line ? NearestByX(e, line) : nullptr;
}

}  // namespace

EqElement* ElementAbove(EqElement* e) { return elementInDirection(e, -1); }
EqElement* ElementBelow(EqElement* e) { return elementInDirection(e, 1); }

}  // namespace toliva
