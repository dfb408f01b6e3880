/*
 * Computes each caret move from the tree alone: a structure's chains are its children, and each
 * chain runs through prev and next from its head. Every move first lifts a caret that is inside a
 * calculation result onto the result. Left and Right choose the chain to enter or switch to
 * through EnteringChain and SiblingChain, both keyed by the walk of the structure's type. Up and
 * Down use stackedChain, and fall back to ElementAbove or ElementBelow when no structure is next
 * to the caret.
 */
#include "CaretMoves.h"

#include "HitTest.h"

#include "model/tree/EqModel.h"
#include "model/tree/EqTypeRoutes.h"

#include <algorithm>

namespace toliva {

namespace {

int chainIndexIn(const EqElement* s, const EqElement* head) {
    const auto it = std::find(s->children.begin(), s->children.end(), head);
    return it == s->children.end() ? -1 : int(it - s->children.begin());
}

// The caret inside a calculation result stands on the result.
EqElement* outerCaret(EqElement* caret) {
    EqElement* result = FindCalcResultAncestor(caret);
    return result ? result : caret;
}

// A calculation result has children but counts as no structure, so caret moves never enter it.
bool isStructure(const EqElement* e) { return e && !e->children.empty() && e->type != EqTypeCalcResult; }

ChainWalk walkOf(const EqElement* s) { return RouteOfType(s->type).walk; }

bool isMatrixWalk(ChainWalk w) {
    return w == ChainWalk::MatrixGrid || w == ChainWalk::MatrixRow || w == ChainWalk::MatrixColumn;
}

// Bevelled fractions and brackets with more than one chain go from chain 0 to 1.
bool pairsFirstTwo(const EqElement* s) {
    const ChainWalk w = walkOf(s);
    return w == ChainWalk::Bevelled || (w == ChainWalk::BracketPair && s->children.size() > 1);
}

// Any index out of range, including the -1 that the chain functions return, gives null, so callers
// can nest these calls.
EqElement* chainAt(const EqElement* s, int i) {
    if (i < 0 || i >= int(s->children.size())) return nullptr;
    return s->children[size_t(i)];
}

}  // namespace

int EnteringChain(const EqElement* s, bool fromRight) {
    if (!s) return -1;
    const int n = int(s->children.size());
    if (n == 0) return -1;
    const ChainWalk w = walkOf(s);
    if (fromRight) {
        if (n == 1) return 0;
        // Entered from the right, limits and matrices start in their last chain (a matrix's last
        // cell); two-chain pairs start in chain 1.
        if (w == ChainWalk::Limits || isMatrixWalk(w)) return n - 1;
        if (pairsFirstTwo(s)) return 1;
        return 0;
    }
    if (isMatrixWalk(w)) return 0;
    // Entered from the left, limits and long division with three or more chains start at chain 1,
    // as do roots and double scripts with two chains.
    if (n >= 3) return (w == ChainWalk::Limits || w == ChainWalk::LongDivision) ? 1 : 0;
    if (n == 2) return (w == ChainWalk::Root || w == ChainWalk::DoubleScript) ? 1 : 0;
    return 0;
}

int SiblingChain(const EqElement* s, int b, bool left) {
    if (!s) return -1;
    const int n = int(s->children.size());
    if (n < 2 || b < 0 || b >= n) return -1;
    const ChainWalk w = walkOf(s);
    const bool limits = w == ChainWalk::Limits;
    const bool divisionOrRoot = w == ChainWalk::LongDivision || w == ChainWalk::Root;
    // Cells run row by row, with columns cells to a row, and the move stays within the row: with 3
    // columns, Left from cell 3 or Right from cell 2 leaves the structure.
    if (w == ChainWalk::MatrixGrid) {
        const int columns = MatrixColumnCount(s);
        if (left) return (b > 0 && b % columns != 0) ? b - 1 : -1;
        return (b + 1 < n && (b + 1) % columns != 0) ? b + 1 : -1;
    }
    if (w == ChainWalk::MatrixRow) {
        const int target = left ? b - 1 : b + 1;
        return (target >= 0 && target < n) ? target : -1;
    }
    // Left from chain 2 or beyond goes to chain 0 for limits and to chain 1 for long division;
    // other walks leave the structure.
    if (left) {
        if (b == 0) return divisionOrRoot ? 1 : -1;
        if (b == 1) return (limits || pairsFirstTwo(s)) ? 0 : -1;
        if (limits) return 0;
        return w == ChainWalk::LongDivision ? 1 : -1;
    }
    if (b == 0) {
        if (limits) return n < 3 ? 1 : 2;
        return pairsFirstTwo(s) ? 1 : -1;
    }
    if (b == 1) {
        if (limits && n > 2) return 2;
        return divisionOrRoot ? 0 : -1;
    }
    return -1;
}

namespace {

int stackedChain(const EqElement* s, bool fromRight, bool upper) {
    if (!s || s->children.empty()) return -1;
    const EqTypeRoute& route = RouteOfType(s->type);
    int chain = -1;
    if (isMatrixWalk(route.walk)) {
        const int rows = MatrixRowCount(s), columns = MatrixColumnCount(s);
        if (rows < 2) return -1;
        // The upper row's cell is column columns - 1 from the right or 0 from the left; the lower
        // row's is the last cell or the first cell of the last row. With 2 rows and 3 columns:
        // upper 2 or 0, lower 5 or 3.
        if (upper) chain = fromRight ? columns - 1 : 0;
        else chain = fromRight ? int(s->children.size()) - 1 : (rows - 1) * columns;
    } else {
        chain = upper ? route.upper : route.lower;
    }
    return chain < int(s->children.size()) ? chain : -1;
}

EqElement* vertical(EqElement* caret, bool upper) {
    if (!caret) return nullptr;
    caret = outerCaret(caret);
    if (isStructure(caret)) {
        // The caret stands after a structure, so it goes in from the right, to the end of the
        // chosen chain.
        if (EqElement* head = chainAt(caret, stackedChain(caret, true, upper))) return FindChainEnd(head);
    }
    if (isStructure(caret->next)) {
        if (EqElement* head = chainAt(caret->next, stackedChain(caret->next, false, upper))) return head;
    }
    return upper ? ElementAbove(caret) : ElementBelow(caret);
}

}  // namespace

int UpperChain(const EqElement* s, bool fromRight) { return stackedChain(s, fromRight, true); }
int LowerChain(const EqElement* s, bool fromRight) { return stackedChain(s, fromRight, false); }

EqElement* CaretLeft(EqModel*, EqElement* caret, bool shift) {
    if (!caret) return nullptr;
    caret = outerCaret(caret);
    // With Shift the caret steps over a structure instead of entering it.
    if (!shift && isStructure(caret)) {
        if (EqElement* head = chainAt(caret, EnteringChain(caret, true))) return FindChainEnd(head);
    }
    if (caret->prev) return caret->prev;
    // At a chain head.
    if (EqElement* s = caret->parent) {
        if (!shift) {
            if (EqElement* head = chainAt(s, SiblingChain(s, chainIndexIn(s, caret), true))) return FindChainEnd(head);
        }
        // With no sibling chain the caret leaves to before the structure, that is, after the
        // element that precedes it.
        return s->prev;
    }
    EqElement* previous = PreviousLineHead(caret);
    return previous ? FindChainEnd(previous) : nullptr;
}

EqElement* CaretRight(EqModel*, EqElement* caret, bool shift) {
    if (!caret) return nullptr;
    caret = outerCaret(caret);
    EqElement* head = FindChainStart(caret);
    EqElement* s = head->parent;
    if (!shift) {
        if (isStructure(caret->next)) {
            if (EqElement* target = chainAt(caret->next, EnteringChain(caret->next, false))) return target;
        }
        if (!caret->next && s) {
            if (EqElement* target = chainAt(s, SiblingChain(s, chainIndexIn(s, head), false))) return target;
        }
    }
    if (caret->next) return caret->next;
    // At the end of a chain with no sibling to go to, the caret stands on the structure, that is,
    // after it.
    if (s) return s;
    return NextLineHead(caret);
}

EqElement* CaretUp(EqModel*, EqElement* caret) { return vertical(caret, true); }
EqElement* CaretDown(EqModel*, EqElement* caret) { return vertical(caret, false); }

EqElement* CaretHome(EqElement* caret) {
    if (!caret) return nullptr;
    caret = outerCaret(caret);
    EqElement* head = FindChainStart(caret);
    if (head != caret) return head;
    // A second Home, from a chain head, goes to the head of the chain that holds the enclosing
    // structure.
    return head->parent ? FindChainStart(head->parent) : nullptr;
}

EqElement* CaretEnd(EqElement* caret) {
    if (!caret) return nullptr;
    caret = outerCaret(caret);
    EqElement* last = FindChainEnd(caret);
    if (last != caret) return last;
    // Already at the end: the end of the chain that holds the enclosing structure, or null when
    // there is no enclosing structure.
    EqElement* s = FindChainStart(caret)->parent;
    if (!s) return nullptr;
    EqElement* outerLast = FindChainEnd(s);
    return outerLast != caret ? outerLast : nullptr;
}

EqElement* CaretTab(EqElement* caret) {
    if (!caret) return nullptr;
    caret = outerCaret(caret);
    EqElement* head = FindChainStart(caret);
    // Only structures with more than one chain count here: Tab from the last chain puts the caret
    // after the structure, while a single-chain structure falls through to the structure after the
    // caret.
    if (EqElement* s = head->parent; s && s->children.size() > 1) {
        const int i = chainIndexIn(s, head);
        if (EqElement* nextChain = chainAt(s, i + 1)) return nextChain;
        return s;
    }
    if (isStructure(caret->next)) return caret->next->children.front();
    return nullptr;
}

EqElement* DocumentStart(EqModel* eq) { return eq && !eq->lines.empty() ? eq->lines.front() : nullptr; }

EqElement* DocumentEnd(EqModel* eq) { return eq && !eq->lines.empty() ? FindChainEnd(eq->lines.back()) : nullptr; }

}  // namespace toliva
