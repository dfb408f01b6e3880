/*
 * Makes the structural edits of the equation tree behind typing, deleting, Enter and the matrix
 * row and column commands. Each public function takes the model and, where a selection can be
 * involved, the sheet's selection, which it deletes or forgets first. It then relinks chains
 * through the tree helpers and clears eq->caret before freeing anything the caret might point at.
 * Finally it invalidates the affected line's cache, sets needsLayout and places the caret again.
 * Lines are the heads in eq->lines, arguments and cells are child chains in a structure's
 * children, and a matrix keeps its cells row by row.
 */
#include "EditOps.h"

#include "editing/ElementWork.h"

#include "model/draw/GlyphOutline.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqTreeOps.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>
#include <vector>

namespace toliva {
namespace {

// An element with no parent stands in a top-level line. The line commands use this test to tell
// lines from arguments.
bool IsTopLevel(const EqElement* e) { return e && !e->parent; }

int LineIndexOf(const EqModel* eq, const EqElement* head) {
    const auto it = std::find(eq->lines.begin(), eq->lines.end(), head);
    return it == eq->lines.end() ? -1 : int(it - eq->lines.begin());
}

// Removes the line at index (its head and whatever still follows it).
void RemoveLine(EqModel* eq, int index) {
    EqElement* head = eq->lines[size_t(index)];
    eq->lines.erase(eq->lines.begin() + index);
    // The line's placements go with it. A caret anywhere in the line is cleared before the head
    // and its chain are freed, so no pointer into the freed line remains.
    std::erase_if(eq->placements, [head](const LinePlacement& p) { return p.head == head; });
    if (eq->caret && FindLineHead(eq->caret) == head) eq->caret = nullptr;
    DeleteEqElement(head);
    eq->needsLayout = 1;
}

// Inserts a new empty line head at index and returns it.
EqElement* InsertLine(EqModel* eq, int index) {
    EqElement* head = NewChildChain(nullptr, eq, ChainDetached);
    eq->lines.insert(eq->lines.begin() + index, head);
    eq->needsLayout = 1;
    return head;
}

// Appends the elements of the top-level line at index after element and
// removes that line. Returns the last element moved (element when none).
EqElement* JoinLineAfter(EqModel* eq, int index, EqElement* element) {
    EqElement* head = eq->lines[size_t(index)];
    EqElement* last = element;
    // An empty line has nothing after its head, so the run is null and element itself comes back.
    // The emptied head is then removed with its line.
    if (EqElement* run = DetachRun(head->next)) {
        last = FindChainEnd(run);
        InsertRunAfter(element, run);
    }
    RemoveLine(eq, index);
    return last;
}

void DeleteElement(EqModel* eq, EqElement* e) {
    // The caret is cleared first when it is the element itself, and callers place it again
    // afterwards.
    if (eq->caret == e) eq->caret = nullptr;
    UnlinkElement(e);
    DeleteEqElement(e);
}

// The selected elements that are not inside another selected element, and
// no chain heads, in the selection's order.
std::vector<EqElement*> OuterSelectedElements(const SheetSelection& sel) {
    const std::unordered_set<const EqElement*> all(sel.items.begin(), sel.items.end());
    std::vector<EqElement*> out;
    for (EqElement* e : sel.items) {
        if (!e || e->type == EqTypeChainHead) continue;
        bool inner = false;
        // An element is dropped when any of its ancestors is selected, because deleting or copying
        // the ancestor takes it along. A selected fraction and its selected numerator character
        // give only the fraction.
        for (const EqElement* p = e->parent; p && !inner; p = p->parent) inner = all.count(p) != 0;
        if (!inner) out.push_back(e);
    }
    return out;
}

void ForgetSelection(SheetSelection& sel) {
    for (EqElement* e : sel.items)
        if (e) SetElementSelected(e, false);
    sel.forgetElements();
}

// Copies of the selected elements, one detached chain per chain they stand
// in, in order.
std::vector<EqElement*> CopySelection(EqModel* eq, const std::vector<EqElement*>& outer) {
    std::vector<EqElement*> chains;
    const EqElement* currentStart = nullptr;
    EqElement* last = nullptr;
    for (const EqElement* e : outer) {
        const EqElement* start = FindChainStart(const_cast<EqElement*>(e));
        if (chains.empty() || start != currentStart) {
            chains.push_back(NewChildChain(nullptr, eq, ChainDetached));
            last = chains.back();
            currentStart = start;
        }
        EqElement* copy = CopyElementTree(e, eq);
        LinkAfter(last, copy);
        last = copy;
    }
    return chains;
}

void CopyFields(const EqElement* from, EqElement* to) {
    to->type = from->type;
    to->ch = from->ch;
    to->ch2 = from->ch2;
    to->colour = from->colour;
    to->colour2 = from->colour2;
    to->phantom = from->phantom;
    to->mark = from->mark;
    to->mark2 = from->mark2;
    to->alignMark = from->alignMark;
    to->fontSize = from->fontSize;
    to->work1 = from->work1;
    to->payload = from->payload;
    // The glyph outline is copied deeply, so the copy never shares the source's outline. Tree
    // links and children are not touched here.
    if (from->glyph) {
        to->glyph = std::make_unique<GlyphOutline>();
        CopyGlyph(*to->glyph, *from->glyph);
    }
}

EqElement* CopyChain(const EqElement* head, EqModel* eq) {
    // The head and each element after it are copied with their subtrees and linked in the same
    // order.
    EqElement* copy = CopyElementTree(head, eq);
    EqElement* last = copy;
    for (const EqElement* e = head->next; e; e = e->next) {
        EqElement* c = CopyElementTree(e, eq);
        LinkAfter(last, c);
        last = c;
    }
    return copy;
}

// A caret that stands in a calculation result selects the result.
bool SelectCalcResult(EqModel* eq, SheetSelection& sel) {
    // Backspace or Delete inside a calculation result first selects the whole result and moves the
    // caret onto it. The next press then deletes the result through the selection.
    EqElement* result = FindCalcResultAncestor(eq->caret);
    if (!result) return false;
    ForgetSelection(sel);
    sel.items.push_back(result);
    SetElementSelected(result, true);
    SetEquationCaret(eq, result);
    return true;
}

bool IsColumnArray(const EqElement* e) { return e && (e->type == EqTypeMatrixColumn || e->type == EqTypeCases); }

int ChildIndexOf(const EqElement* structure, const EqElement* head) {
    const auto it = std::find(structure->children.begin(), structure->children.end(), head);
    return it == structure->children.end() ? -1 : int(it - structure->children.begin());
}

// Removes child chain index of structure with whatever it still holds.
void RemoveChildChain(EqModel* eq, EqElement* structure, int index) {
    EqElement* head = structure->children[size_t(index)];
    structure->children.erase(structure->children.begin() + index);
    if (eq->caret && FindChainStart(eq->caret) == head) eq->caret = nullptr;
    DeleteEqElement(head);
}

// A new empty child chain of structure at index.
EqElement* InsertChildChain(EqModel* eq, EqElement* structure, int index) {
    // With ChainAppend the new head lands at the end of children, so it is taken off there and put
    // back at index.
    EqElement* head = NewChildChain(structure, eq, ChainAppend);
    structure->children.pop_back();
    structure->children.insert(structure->children.begin() + index, head);
    return head;
}

// Moves the elements after from's head to the end of the chain of to.
// Returns the element they now follow.
EqElement* AppendChainContent(EqElement* fromHead, EqElement* to) {
    EqElement* end = FindChainEnd(to);
    // The old end is returned so the caller can put the caret at the join point.
    if (EqElement* run = DetachRun(fromHead->next)) InsertRunAfter(end, run);
    return end;
}

// A column array left with one cell gives its elements to the chain it
// stands in and goes. A caret on the cell's head goes before the array.
void DissolveSingleCell(EqModel* eq, EqElement* array) {
    if (!IsColumnArray(array) || array->children.size() != 1) return;
    EqElement* cell = array->children.front();
    EqElement* before = array->prev;
    // Whether the caret is on the cell head is noted before the cell is freed. The content moves
    // after the array to take its place, and the caret then goes to the element that stood before
    // the array.
    const bool caretOnHead = eq->caret == cell;
    if (EqElement* run = DetachRun(cell->next)) InsertRunAfter(array, run);
    if (caretOnHead) eq->caret = nullptr;
    UnlinkElement(array);
    DeleteEqElement(array);
    if (caretOnHead) SetEquationCaret(eq, before);
}

// Delete at the end of a cell of a column array that is not the last one.
bool DeleteInStructure(EqModel* eq) {
    EqElement* caret = eq->caret;
    // Only a caret at its chain's end qualifies. For cells [x] and [y] with the caret after x, the
    // cells become [x y], and the array, now holding one cell, dissolves into the chain around it.
    if (!caret || caret->next) return false;
    EqElement* head = FindChainStart(caret);
    EqElement* array = head->parent;
    if (!IsColumnArray(array)) return false;
    const int index = ChildIndexOf(array, head);
    if (index < 0 || index + 1 >= int(array->children.size())) return false;
    AppendChainContent(array->children[size_t(index + 1)], caret);
    RemoveChildChain(eq, array, index + 1);
    InvalidateLineCache(eq, array);
    eq->needsLayout = 1;
    SetEquationCaret(eq, caret);
    DissolveSingleCell(eq, array);
    return true;
}

// Backspace at the head of a cell of a column array that is not the first.
bool BackspaceInStructure(EqModel* eq) {
    EqElement* head = eq->caret;
    if (!head || head->type != EqTypeChainHead) return false;
    EqElement* array = head->parent;
    if (!IsColumnArray(array)) return false;
    const int index = ChildIndexOf(array, head);
    // Index 0, or a head not found in the array, is left to the other Backspace cases.
    if (index <= 0) return false;
    // The caret goes to the previous cell's old end, where the two contents now meet.
    EqElement* target = AppendChainContent(head, array->children[size_t(index - 1)]);
    RemoveChildChain(eq, array, index);
    InvalidateLineCache(eq, array);
    eq->needsLayout = 1;
    SetEquationCaret(eq, target);
    DissolveSingleCell(eq, array);
    return true;
}

// Structures whose arguments never become a column array on Enter.
bool KeepsItsArguments(int32_t type) { return IsMatrixType(type) || IsIntegralType(type) || IsFractionType(type); }

// The caret's chain content becomes the one cell of a new column array that
// stands alone in that chain; the caret keeps its element (a caret on the
// chain head goes to the cell head). Returns the array.
EqElement* WrapChainInArray(EqModel* eq, EqElement* chainHead) {
    EqElement* structure = chainHead->parent;
    EqElement* array = NewChildChain(nullptr, eq, ChainDetached);
    array->type = EqTypeMatrixColumn;
    if (structure && IsRadicalType(structure->type)) array->ch = 1;
    EqElement* cell = NewChildChain(array, eq, ChainAppend);
    if (EqElement* run = DetachRun(chainHead->next)) InsertRunAfter(cell, run);
    // The array goes right after the head, whose content has just moved into the cell, so the
    // array stands alone in the chain.
    InsertRunAfter(chainHead, array);
    if (eq->caret == chainHead) SetEquationCaret(eq, cell);
    return array;
}

// The cell of the nearest matrix around the caret (the last cell when the
// caret is the matrix); a caret in another structure's argument that can
// hold an array is first wrapped into a column array when wrap is set. Null
// when the caret is in no such place.
EqElement* MatrixAtCaret(EqModel* eq, int* cellIndex, bool wrap) {
    EqElement* caret = eq->caret;
    if (!caret) return nullptr;
    if (IsMatrixType(caret->type) && !caret->children.empty()) {
        *cellIndex = int(caret->children.size()) - 1;
        return caret;
    }
    // Walks outward, taking at each step the chain that the owning structure stands in. The walk
    // stops at the first matrix that owns the chain or at a top-level line.
    for (EqElement* head = FindChainStart(caret); head && head->parent; head = FindChainStart(head->parent)) {
        if (IsMatrixType(head->parent->type)) {
            *cellIndex = ChildIndexOf(head->parent, head);
            return *cellIndex < 0 ? nullptr : head->parent;
        }
    }
    EqElement* head = FindChainStart(caret);
    // A new column array is made only when wrap is set and the owning structure is no matrix,
    // integral or fraction. Its single cell has index 0.
    if (!wrap || !head->parent || KeepsItsArguments(head->parent->type)) return nullptr;
    *cellIndex = 0;
    return WrapChainInArray(eq, head);
}
}  // namespace

BuilderChains ChainsOfBuilder(ArgumentBuilder builder, const InsertionKey& key) {
    switch (builder) {
    case BuildCharacter: return {};
    case BuildOneArgument:
    case BuildBracketPair: return {1, 0, 0, 0};
    case BuildTwoFirst: return {2, 0, 0, 1};
    case BuildTwoSecond: return {2, 1, 1, 0};
    case BuildThreeLast: return {3, 2, 2, 0};
    case BuildThreeFirst: return {3, 0, 0, 1};
    case BuildThreeMiddle: return {3, 1, 1, 2};
    // An N-argument key takes opt1 chains and a matrix takes opt1 * opt2, each count raised to at
    // least 1. A 2 by 3 key gives 6 cells, and a 0 by 3 key gives 3.
    case BuildNArguments: return {std::max<int>(1, key.opt1), 0, 0, 0};
    case BuildMatrixCells: return {std::max<int>(1, key.opt1) * std::max<int>(1, key.opt2), 0, 0, 0};
    case BuildLimitsInThrees: return ChainsOfBuilder(ArgumentBuilderOf(key.type), key);
    }
    return {};
}

EqElement* CopyElementTree(const EqElement* e, EqModel* eq) {
    if (!e) return nullptr;
    EqElement* copy = NewChildChain(nullptr, eq, ChainDetached);
    CopyFields(e, copy);
    // Fields go onto a fresh detached element, then every child chain is copied whole and appended
    // in order. The subtree is duplicated while the copy itself is linked to nothing.
    for (const EqElement* child : e->children) AttachChildChain(copy, CopyChain(child, eq), ChainAppend);
    return copy;
}

EqElement* InsertKey(EqModel* eq, SheetSelection& sel, const InsertionKey& key,
                     const TypedCharacterHook& characterHook) {
    if (!eq) return nullptr;
    const ArgumentBuilder builder = ArgumentBuilderOf(key.type);
    const BuilderChains shape = ChainsOfBuilder(builder, key);

    std::vector<EqElement*> wrapped;
    if (sel.exists()) {
        // The selection is copied before it is deleted, and only for structures. A character
        // simply replaces the selection.
        if (builder != BuildCharacter) wrapped = CopySelection(eq, OuterSelectedElements(sel));
        DeleteSelection(eq, sel);
    }
    // Without a caret an empty line is added, so the new element has somewhere to go.
    if (!GetEquationCaret(eq)) AddEmptyLine(eq);
    EqElement* caret = GetEquationCaret(eq);

    EqElement* e = NewChildChain(nullptr, eq, ChainDetached);
    e->type = key.type;
    e->ch = key.ch;
    InsertRunAfter(caret, e);
    InvalidateLineCache(eq, e);
    eq->needsLayout = 1;

    EqElement* caretTarget = e;
    if (builder != BuildCharacter) {
        for (int i = 0; i < shape.chains; ++i) NewChildChain(e, eq, ChainAppend);
        if (builder == BuildMatrixCells) SetMatrixCounts(e, std::max<int>(1, key.opt1), std::max<int>(1, key.opt2));
        bool pasted = false;
        // For a single copied chain, its content moves to the end of the builder's selection
        // chain.
        if (wrapped.size() == 1) {
            EqElement* into = e->children[size_t(shape.selectionChain)];
            if (EqElement* run = DetachRun(wrapped.front()->next)) InsertRunAfter(FindChainEnd(into), run);
            pasted = true;
        } else if (wrapped.size() > 1 && builder == BuildBracketPair) {
            // One cell of a column array per line.
            EqElement* column = NewChildChain(nullptr, eq, ChainDetached);
            column->type = EqTypeMatrixColumn;
            // A bracket type that is open on one side gives the column array 1 or 2 in its flag
            // word.
            if (IsLeftOnlyBracketType(key.type)) column->ch = 1;
            if (IsRightOnlyBracketType(key.type)) column->ch = 2;
            InsertRunAfter(e->children[0], column);
            for (EqElement* line : wrapped) {
                EqElement* cell = NewChildChain(column, eq, ChainAppend);
                if (EqElement* run = DetachRun(line->next)) InsertRunAfter(cell, run);
            }
            pasted = true;
            // Several lines in brackets leave the caret on the column array. With several chains
            // and any other builder the copies are dropped and the structure stays empty.
            caretTarget = column;
        }
        if (caretTarget == e) {
            // Otherwise the caret goes to the end of the chain the shape names, a different chain
            // when selected content was pasted in.
            const int chain = pasted ? shape.caretChainWithSelection : shape.caretChain;
            caretTarget = FindChainEnd(e->children[size_t(chain)]);
        }
    } else if (IsCharType(key.type) && characterHook) {
        characterHook(eq, e);
    }
    // What is left here are the copy heads, emptied or unused, and they are freed.
    for (EqElement* head : wrapped) DeleteEqElement(head);
    sel.forgetElements();
    SetEquationCaret(eq, caretTarget);
    return e;
}

// Unlike InsertKey, this handles no selection, invalidates no line cache and adds no empty line.
// Without a caret nothing is inserted.
EqElement* InsertKeyKeepingLineCache(EqModel* eq, const InsertionKey& key) {
    EqElement* caret = eq ? GetEquationCaret(eq) : nullptr;
    if (!caret) return nullptr;
    const ArgumentBuilder builder = ArgumentBuilderOf(key.type);
    const BuilderChains shape = ChainsOfBuilder(builder, key);
    EqElement* e = NewChildChain(nullptr, eq, ChainDetached);
    e->type = key.type;
    e->ch = key.ch;
    InsertRunAfter(caret, e);
    eq->needsLayout = 1;
    EqElement* caretTarget = e;
    if (builder != BuildCharacter) {
        for (int i = 0; i < shape.chains; ++i) NewChildChain(e, eq, ChainAppend);
        if (builder == BuildMatrixCells) SetMatrixCounts(e, std::max<int>(1, key.opt1), std::max<int>(1, key.opt2));
        caretTarget = FindChainEnd(e->children[size_t(shape.caretChain)]);
    }
    SetEquationCaret(eq, caretTarget);
    return e;
}

namespace {

// Whether the selection is every line: every element of every top-level
// line, and every line's head but the first's (what Select All selects).
bool selectsEveryLine(const EqModel* eq, const SheetSelection& sel) {
    const std::unordered_set<const EqElement*> all(sel.items.begin(), sel.items.end());
    for (const EqElement* head : eq->lines) {
        for (const EqElement* e = head; e; e = e->next) {
            // The first line's head is the only element allowed to be unselected. An empty later
            // line counts only when its head is selected.
            if (e != eq->lines.front() && !all.count(e)) return false;
        }
    }
    return true;
}

}  // namespace

bool DeleteSelection(EqModel* eq, SheetSelection& sel) {
    if (!eq || !sel.exists()) return false;
    // When everything is selected, the lines are not joined piece by piece. The equation is
    // cleared and starts over with one empty line.
    if (selectsEveryLine(eq, sel)) {
        // Nothing is left of any line: the equation starts again with one
        // empty line.
        ForgetSelection(sel);
        ClearEquation(eq);
        AddEmptyLine(eq);
        eq->needsLayout = 1;
        return true;
    }
    const std::vector<EqElement*> outer = OuterSelectedElements(sel);
    ForgetSelection(sel);
    if (outer.empty()) return false;

    const std::unordered_set<const EqElement*> doomed(outer.begin(), outer.end());
    // The caret will stand on the nearest element before the first deleted one that is not itself
    // deleted.
    EqElement* caretTarget = outer.front()->prev;
    while (caretTarget && doomed.count(caretTarget)) caretTarget = caretTarget->prev;

    // The top-level lines the selection reaches.
    int firstLine = -1, lastLine = -1;
    for (EqElement* e : outer) {
        if (!IsTopLevel(e)) continue;
        const int index = LineIndexOf(eq, FindChainStart(e));
        if (index < 0) continue;
        firstLine = firstLine < 0 ? index : std::min(firstLine, index);
        lastLine = std::max(lastLine, index);
    }

    // The caret is cleared before the elements are freed, since it may stand on one of them.
    eq->caret = nullptr;
    for (EqElement* e : outer) DeleteElement(eq, e);

    if (caretTarget && IsTopLevel(caretTarget) && lastLine > firstLine) {
        // The lines after the first are joined to it at the caret.
        const int at = LineIndexOf(eq, FindChainStart(caretTarget));
        EqElement* joinAt = caretTarget;
        for (int n = lastLine - firstLine; n > 0 && at + 1 < int(eq->lines.size()); --n)
            joinAt = JoinLineAfter(eq, at + 1, joinAt);
    }
    InvalidateLineCache(eq, caretTarget);
    eq->needsLayout = 1;
    SetEquationCaret(eq, caretTarget);
    return true;
}

bool DeleteBackward(EqModel* eq, SheetSelection& sel) {
    if (!eq) return false;
    if (sel.exists()) return DeleteSelection(eq, sel);
    if (!eq->caret) return false;
    // At a cell head of a column array the cells merge first. A caret in a calculation result
    // selects the result.
    if (eq->caret->type == EqTypeChainHead && BackspaceInStructure(eq)) return true;
    if (SelectCalcResult(eq, sel)) return true;
    EqElement* caret = eq->caret;
    // On an ordinary element, that element goes and the caret moves to the element before it.
    if (caret->type != EqTypeChainHead) {
        EqElement* before = caret->prev;
        DeleteElement(eq, caret);
        InvalidateLineCache(eq, before);
        eq->needsLayout = 1;
        SetEquationCaret(eq, before);
        return true;
    }
    if (caret->parent) {
        // The head of an argument: the structure becomes the selection, so
        // that a second Backspace deletes it.
        EqElement* structure = caret->parent;
        sel.items.push_back(structure);
        SetElementSelected(structure, true);
        // Nothing is deleted on this press. The flag asks the sheet to rebuild its hit boxes for
        // the new selection.
        sel.rebuildHitBoxes = true;
        return true;
    }
    const int index = LineIndexOf(eq, caret);
    // The head of the first line, or of no line, has nothing to join onto.
    if (index <= 0) return false;
    EqElement* end = FindChainEnd(eq->lines[size_t(index - 1)]);
    JoinLineAfter(eq, index, end);
    InvalidateLineCache(eq, end);
    SetEquationCaret(eq, end);
    return true;
}

bool DeleteForward(EqModel* eq, SheetSelection& sel) {
    if (!eq) return false;
    if (sel.exists()) return DeleteSelection(eq, sel);
    if (!eq->caret) return false;
    if (DeleteInStructure(eq)) return true;
    if (SelectCalcResult(eq, sel)) return true;
    EqElement* caret = eq->caret;
    // Delete removes the element after the caret. At a chain's end it joins the next top-level
    // line, and at the end of an argument it does nothing.
    if (caret->next) {
        DeleteElement(eq, caret->next);
        InvalidateLineCache(eq, caret);
        eq->needsLayout = 1;
        return true;
    }
    if (!IsTopLevel(caret)) return false;
    const int index = LineIndexOf(eq, FindChainStart(caret));
    if (index < 0 || index + 1 >= int(eq->lines.size())) return false;
    JoinLineAfter(eq, index + 1, caret);
    InvalidateLineCache(eq, caret);
    SetEquationCaret(eq, caret);
    return true;
}

bool BreakLine(EqModel* eq, SheetSelection& sel) {
    if (!eq) return false;
    if (sel.exists()) DeleteSelection(eq, sel);
    EqElement* caret = GetEquationCaret(eq);
    if (!caret || !IsTopLevel(caret)) return false;
    const int index = LineIndexOf(eq, FindChainStart(caret));
    if (index < 0) return false;
    // On a line head, a new empty line goes before the current one, and the current line moves
    // down with the caret still in it.
    if (caret->type == EqTypeChainHead) {
        InsertLine(eq, index);
        return true;
    }
    EqElement* head = InsertLine(eq, index + 1);
    // Otherwise everything after the caret moves to a new line below, and the caret goes to that
    // line's head.
    if (EqElement* run = DetachRun(caret->next)) InsertRunAfter(head, run);
    InvalidateLineCache(eq, caret);
    SetEquationCaret(eq, head);
    return true;
}

bool EnterMakesArrayCell(EqModel* eq) {
    EqElement* caret = eq ? GetEquationCaret(eq) : nullptr;
    // In a top-level line Enter breaks the line instead. In an argument it makes a cell unless the
    // structure keeps its arguments. An existing column array takes new cells only while it has
    // fewer than kMaxArrayCellsForEnter.
    if (!caret || IsTopLevel(caret)) return false;
    const EqElement* structure = FindChainStart(caret)->parent;
    if (!IsColumnArray(structure)) return structure && !KeepsItsArguments(structure->type);
    return structure->children.size() < kMaxArrayCellsForEnter;
}

bool EnterInStructure(EqModel* eq, SheetSelection& sel) {
    if (!eq) return false;
    if (sel.exists()) DeleteSelection(eq, sel);
    if (!EnterMakesArrayCell(eq)) return false;
    EqElement* caret = GetEquationCaret(eq);
    EqElement* head = FindChainStart(caret);
    EqElement* structure = head->parent;
    if (!IsColumnArray(structure)) {
        WrapChainInArray(eq, head);
        // After wrapping, the chain is a cell of a column array, so the second call reaches the
        // split below. The recursion happens only once.
        return EnterInStructure(eq, sel);
    }
    const int index = ChildIndexOf(structure, head);
    if (index < 0) return false;
    EqElement* cell;
    // On a cell head a new empty cell goes before it. Elsewhere the content after the caret moves
    // into a new cell after it.
    if (caret == head) {
        cell = InsertChildChain(eq, structure, index);
    } else {
        cell = InsertChildChain(eq, structure, index + 1);
        if (EqElement* run = DetachRun(caret->next)) InsertRunAfter(cell, run);
    }
    InvalidateLineCache(eq, structure);
    eq->needsLayout = 1;
    SetEquationCaret(eq, cell);
    return true;
}

MatrixLineResult CheckMatrixLine(EqModel* eq, int direction, bool add) {
    // Directions are 0 left, 1 up, 2 right and 3 down, matching where AddMatrixLine places the new
    // line.
    if (!eq || direction < 0 || direction > 3 || !eq->caret) return MatrixLineResult::NoMatrix;
    int cell = 0;
    const EqElement* m = MatrixAtCaret(eq, &cell, false);
    if (!m) {
        // Adding first wraps an argument that can hold an array into a
        // column array of one cell, which always takes a line.
        const EqElement* head = FindChainStart(eq->caret);
        const bool wraps = add && head->parent && !KeepsItsArguments(head->parent->type);
        // With no matrix, adding still counts as done when the caret's argument would first be
        // wrapped into a one-cell column array.
        return wraps ? MatrixLineResult::Done : MatrixLineResult::NoMatrix;
    }
    const MatrixShape shape = GetMatrixShape(m);
    const int columns = std::max(1, shape.count1), rows = std::max(1, shape.count2);
    const bool rowWise = direction == 1 || direction == 3;
    // A cell count that differs from columns times rows is refused before any index is derived
    // from it.
    if (int(m->children.size()) != rows * columns) return MatrixLineResult::Refused;
    // Adding is refused at the row or column limit. Removing is refused when only one row or
    // column is left.
    const bool refused =
        add ? (rowWise ? rows >= kMaxMatrixRows : columns > kMaxMatrixColumns) : (rowWise ? rows : columns) <= 1;
    return refused ? MatrixLineResult::Refused : MatrixLineResult::Done;
}

MatrixLineResult AddMatrixLine(EqModel* eq, SheetSelection& sel, int direction) {
    if (!eq) return MatrixLineResult::NoMatrix;
    if (sel.exists()) ForgetSelection(sel);
    if (const MatrixLineResult check = CheckMatrixLine(eq, direction, true); check != MatrixLineResult::Done)
        return check;
    int cell = 0;
    EqElement* m = MatrixAtCaret(eq, &cell, true);
    if (!m) return MatrixLineResult::NoMatrix;
    const MatrixShape shape = GetMatrixShape(m);
    const int columns = std::max(1, shape.count1), rows = std::max(1, shape.count2);
    const bool rowWise = direction == 1 || direction == 3;
    // Cells are stored row by row, so with 2 columns cell 3 is row 1, column 1. Direction 3 then
    // inserts cells 4 and 5 and leaves the caret on 5.
    const int row = cell / columns, column = cell % columns;
    EqElement* target = nullptr;
    if (rowWise) {
        const int newRow = direction == 1 ? row : row + 1;
        for (int c = 0; c < columns; ++c) {
            EqElement* head = InsertChildChain(eq, m, newRow * columns + c);
            if (c == column) target = head;
        }
        SetMatrixShape(columns, m, rows + 1);
    } else {
        const int newColumn = direction == 0 ? column : column + 1;
        // Last row first, so that the earlier indices stay valid.
        for (int r = rows - 1; r >= 0; --r) {
            // For a 2 by 2 matrix a b / c d with the caret on a, direction 2 inserts at index 3
            // and then at index 1, giving a _ b / c _ d.
            EqElement* head = InsertChildChain(eq, m, r * columns + newColumn);
            if (r == row) target = head;
        }
        SetMatrixShape(columns + 1, m, rows);
    }
    InvalidateLineCache(eq, m);
    eq->needsLayout = 1;
    SetEquationCaret(eq, target);
    return MatrixLineResult::Done;
}

MatrixLineResult RemoveMatrixLine(EqModel* eq, SheetSelection& sel, int direction) {
    if (!eq) return MatrixLineResult::NoMatrix;
    if (sel.exists()) ForgetSelection(sel);
    if (const MatrixLineResult check = CheckMatrixLine(eq, direction, false); check != MatrixLineResult::Done)
        return check;
    int cell = 0;
    EqElement* m = MatrixAtCaret(eq, &cell, false);
    if (!m) return MatrixLineResult::NoMatrix;
    const MatrixShape shape = GetMatrixShape(m);
    const int columns = std::max(1, shape.count1), rows = std::max(1, shape.count2);
    const bool rowWise = direction == 1 || direction == 3;
    const int row = cell / columns, column = cell % columns;
    // The caret is cleared because it stands in a cell that is about to be removed.
    eq->caret = nullptr;
    if (rowWise) {
        // Cells are removed from the highest index down, so the lower indices stay valid.
        for (int c = columns - 1; c >= 0; --c) RemoveChildChain(eq, m, row * columns + c);
        SetMatrixShape(columns, m, rows - 1);
    } else {
        for (int r = rows - 1; r >= 0; --r) RemoveChildChain(eq, m, r * columns + column);
        SetMatrixShape(columns - 1, m, rows);
    }
    // The caret goes to the neighbour that took the removed line's place
    // (the one before it when the last line went).
    const int newColumns = rowWise ? columns : columns - 1;
    const int newRows = rowWise ? rows - 1 : rows;
    // Removing the last of 3 rows (row 2) puts the caret in row 1, the new last row. Removing row
    // 0 puts it in the row that moved up into place 0.
    const int r = rowWise ? std::min(row, newRows - 1) : row;
    const int c = rowWise ? column : std::min(column, newColumns - 1);
    InvalidateLineCache(eq, m);
    eq->needsLayout = 1;
    SetEquationCaret(eq, m->children[size_t(r * newColumns + c)]);
    return MatrixLineResult::Done;
}

}  // namespace toliva
