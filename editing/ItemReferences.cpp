/*
 * Replaces library-item reference elements in an equation with copies of the stored formulas they
 * name. All references are collected before any of them is replaced, so the copies spliced in are
 * never searched for further references. For each reference the lookup knows, a detached run is
 * built: the formula's single line, or a column array with one cell per line. The run is linked
 * after the reference, the caret is moved off the reference, and then the reference is unlinked
 * and deleted.
 */
#include "editing/ItemReferences.h"

#include "editing/EditOps.h"
#include "model/tree/EqElement.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqTreeOps.h"
#include "model/tree/EqTypes.h"

#include <vector>

namespace toliva {

namespace {

// Every reference of the equation, depth first.
std::vector<EqElement*> collectReferences(EqModel* eq) {
    std::vector<EqElement*> found;
    // Line heads are pushed in reverse so that back() yields the first line first.
    std::vector<EqElement*> chains(eq->lines.rbegin(), eq->lines.rend());
    while (!chains.empty()) {
        EqElement* head = chains.back();
        chains.pop_back();
        for (EqElement* e = head; e; e = e->next) {
            if (e->type == EqTypeLibraryRef) found.push_back(e);
            // Every element's argument chains are pushed too, so nested chains are searched until
            // the stack runs dry.
            for (auto it = e->children.rbegin(); it != e->children.rend(); ++it) chains.push_back(*it);
        }
    }
    return found;
}

// Copies of the elements after head, linked as a run that stands nowhere;
// null for an empty chain.
EqElement* copyRun(const EqElement* head, EqModel* eq) {
    EqElement* first = nullptr;
    EqElement* last = nullptr;
    // The chain head itself is skipped; only the elements after it are copied.
    for (const EqElement* e = head->next; e; e = e->next) {
        EqElement* copy = CopyElementTree(e, eq);
        if (last) {
            LinkAfter(last, copy);
        } else {
            first = copy;
        }
        last = copy;
    }
    return first;
}

// The run that takes a reference's place: the formula's one line, or a
// column array of its lines.
EqElement* contentRun(const EqModel* item, EqModel* eq) {
    if (item->lines.size() == 1) return copyRun(item->lines.front(), eq);
    if (item->lines.empty()) return nullptr;
    // A line with no elements gives an empty cell, because copyRun returns null and nothing is
    // inserted.
    EqElement* column = NewChildChain(nullptr, eq, ChainDetached);
    column->type = EqTypeMatrixColumn;
    for (const EqElement* line : item->lines) {
        EqElement* cell = NewChildChain(column, eq, ChainAppend);
        if (EqElement* run = copyRun(line, eq)) InsertRunAfter(cell, run);
    }
    return column;
}

}  // namespace

int ExpandLibraryReferences(EqModel* eq, const LibraryItemLookup& lookup) {
    if (!eq || !lookup) return 0;
    int replaced = 0;
    for (EqElement* ref : collectReferences(eq)) {
        const EqModel* item = lookup(int(ref->ch));
        // A reference without a predecessor is left in place, because `before` is needed as the
        // caret fallback and as the start of cache invalidation.
        if (!item || !ref->prev) continue;
        EqElement* before = ref->prev;
        EqElement* run = contentRun(item, eq);
        // The end is found while the run is still detached, so it is the run's own last element.
        EqElement* last = run ? FindChainEnd(run) : before;
        if (run) InsertRunAfter(ref, run);
        // The caret is moved before the reference is deleted, so it never points at freed memory.
        if (eq->caret == ref) SetEquationCaret(eq, last);
        UnlinkElement(ref);
        DeleteEqElement(ref);
        InvalidateLineCache(eq, before);
        ++replaced;
    }
    if (replaced) eq->needsLayout = 1;
    return replaced;
}

}  // namespace toliva
