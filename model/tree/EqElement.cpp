/*
 * Creates, destroys, recycles and edits the nodes of the equation tree, which are linked into
 * chains by prev/next and into structures by parent/children. Deletion and recycling walk the tree
 * with explicit work lists, while colour, mark and phantom setters recurse into child chains. A
 * process-wide atomic counts live elements and another hands out line stamps. Typed accessors pack
 * values into each element's payload bytes (space amount, calculation result, matrix counts and
 * rule record, box colour, accent marks). Offset helpers add up laid-out widths along a chain.
 */
#include "EqElement.h"
#include "EqElementCount.h"

#include "EqModel.h"
#include "model/draw/GlyphOutline.h"
#include "model/shapes/ShapeObject.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <bit>
#include <new>

namespace toliva {
namespace {

// Little-endian byte helpers for the payload.
template <typename Bits>
void appendLittleEndian(std::vector<uint8_t>& out, Bits v) {
    // Low byte first: the bits of 1.0f, 0x3F800000, append as 00 00 80 3F.
    for (size_t i = 0; i < sizeof(Bits); ++i) out.push_back(uint8_t(v >> (8 * i)));
}

template <typename Bits>
Bits readLittleEndian(const std::vector<uint8_t>& in, size_t at) {
    Bits v = 0;
    // Each byte is widened to Bits before shifting, so shifts of 32 and more stay in range for
    // 64-bit values; callers check that at + sizeof(Bits) bytes exist.
    for (size_t i = 0; i < sizeof(Bits); ++i) v |= Bits(in[at + i]) << (8 * i);
    return v;
}

// The elements constructed and not yet destroyed, in every equation.
std::atomic<int64_t> g_liveElements{0};

// Whether deleting e also deletes the elements after it.
bool ownsFollowing(const EqElement* e) { return e->parent || (e->owner && e->owner->ownsChains); }

}  // namespace

// fetch_add returns the old value, so the first stamp is 1.
uint64_t NextLineStamp() {
    static std::atomic<uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// shapeStamp is only ever set equal to a fresh placeStamp, so a line measured now has both stamps
// equal. The equation's pending count is kept from going below zero.
void StampLine(EqElement* e, bool shape) {
    if (!IsLineHead(e)) return;
    e->placeStamp = NextLineStamp();
    if (shape) e->shapeStamp = e->placeStamp;
    if (e->placePending) {
        e->placePending = false;
        if (e->owner && e->owner->pendingPlacements > 0) --e->owner->pendingPlacements;
    }
}

// Both colours start as the equation's current colour; without an owner the defaults (opaque
// black) stay.
EqElement::EqElement(EqModel* owner_) : owner(owner_) {
    g_liveElements.fetch_add(1, std::memory_order_relaxed);
    if (owner) {
        colour = owner->currentColour;
        colour2 = owner->currentColour;
    }
}

// glyph, shape and lineBitmap are complete here; chains are freed by
// DeleteEqElement, never by the destructor.
EqElement::~EqElement() { g_liveElements.fetch_sub(1, std::memory_order_relaxed); }

int64_t LiveEqElementCount() { return g_liveElements.load(std::memory_order_relaxed); }

// The type argument is used only with a predecessor; a new child chain always starts with a head.
// parent is set even when linking after a predecessor, so the new element shares the chain's
// parent, and a parent's colour replaces the equation's current colour.
EqElement* NewChildElement(EqElement* parent, int32_t type, uint16_t ch, EqElement* predecessor) {
    if (!parent && !predecessor) return nullptr;
    EqModel* owner = parent ? parent->owner : predecessor->owner;
    auto* e = new EqElement(owner);
    e->parent = parent;
    e->ch = ch;
    if (parent) {
        e->colour = parent->colour;
        e->colour2 = parent->colour;
    }
    if (predecessor) {
        e->type = type;
        predecessor->next = e;
        e->prev = predecessor;
    } else {
        e->type = EqTypeChainHead;
        parent->children.push_back(e);
    }
    return e;
}

// Pending is used as a stack. Example: cur with successor N and child chains A, B leaves [N, A,
// B], so B is deleted first and N last. children and next are cleared before delete so nothing
// reaches freed elements.
void DeleteEqElement(EqElement* e) {
    if (!e) return;
    // An explicit work list instead of recursion: chains may be very long and
    // structures deeply nested.
    std::vector<EqElement*> pending{e};
    while (!pending.empty()) {
        EqElement* cur = pending.back();
        pending.pop_back();
        // The successor goes only when ownsFollowing holds, so in an equation without ownsChains
        // the rest of a top-level line is not taken.
        if (cur->next && ownsFollowing(cur)) pending.push_back(cur->next);
        // Pushed in order so that the last child chain is deleted first.
        pending.insert(pending.end(), cur->children.begin(), cur->children.end());
        cur->children.clear();
        cur->next = nullptr;
        delete cur;
    }
}

// next() detaches each element and queues its successor and child chains, so every tree still held
// is freed one element at a time.
ElementRecycler::~ElementRecycler() {
    while (EqElement* e = next()) delete e;
}

void ElementRecycler::give(EqElement* first) {
    if (first) m_pending.push_back(first);
}

// colour and the layout fields other than the line bitmap and placement flags (chainWidth and the
// rest) are left as they were.
void ElementRecycler::takeContentOf(EqElement* head) {
    if (EqElement* run = head->next) {
        head->next = nullptr;
        run->prev = nullptr;
        give(run);
    }
    for (EqElement* chain : head->children) give(chain);
    head->children.clear();
    head->lineBitmap.reset();
    head->viewLayoutKept = false;
    head->chainPlaced = false;
    head->payload.clear();
    head->glyph.reset();
    head->shape.reset();
    head->mark = 0;
    head->mark2 = 0;
    head->ch2 = 0;
    head->colour2 = head->owner ? head->owner->currentColour : 0xFF000000;
}

// Pushing the successor before the child chains (those in reverse) makes the order depth-first: e,
// then its first child chain and all below it, then the next child chain, and only then e's
// successor.
EqElement* ElementRecycler::next() {
    if (m_pending.empty()) return nullptr;
    EqElement* e = m_pending.back();
    m_pending.pop_back();
    // Its child chains first, then the rest of its chain: the order in which
    // a read of the same tree asks for elements again.
    if (e->next) m_pending.push_back(e->next);
    for (auto it = e->children.rbegin(); it != e->children.rend(); ++it) m_pending.push_back(*it);
    e->children.clear();
    e->next = nullptr;
    e->prev = nullptr;
    e->parent = nullptr;
    return e;
}

// Running the destructor and constructor balances the live count and resets every field to its
// default.
EqElement* ElementRecycler::take(EqModel* owner) {
    EqElement* e = next();
    if (!e) return new EqElement(owner);
    // Whatever the element held (payload, outline, shape, bitmap, layout)
    // goes with it; it is then as new.
    e->~EqElement();
    return new (e) EqElement(owner);
}

// Swapping the list out first leaves e with no children while its chains are deleted.
void DeleteChildChains(EqElement* e) {
    if (!e) return;
    e->lineBitmap.reset();
    e->viewLayoutKept = false;
    e->chainPlaced = false;
    std::vector<EqElement*> chains;
    chains.swap(e->children);
    for (auto it = chains.rbegin(); it != chains.rend(); ++it) DeleteEqElement(*it);
}

// A head stays in its parent's children list; only prev and next are rejoined.
void UnlinkElement(EqElement* e) {
    if (!e) return;
    if (e->prev) e->prev->next = e->next;
    if (e->next) e->next->prev = e->prev;
    e->prev = nullptr;
    e->next = nullptr;
}

void SetChainParent(EqElement* first, EqElement* parent) {
    for (EqElement* e = first; e; e = e->next) e->parent = parent;
}

// The caret moves to the element before a removed head. Each removed head is unlinked first, so
// DeleteEqElement takes it and its child chains but not the elements after it.
void RemoveInnerChainHeads(EqElement* chain) {
    if (!chain) return;
    EqElement* e = chain->next;
    while (e) {
        EqElement* following = e->next;
        if (e->type == EqTypeChainHead) {
            if (e->owner && e->owner->caret == e) e->owner->caret = e->prev;
            UnlinkElement(e);
            DeleteEqElement(e);
        }
        e = following;
    }
}

// A COLORREF keeps red in its low byte; the bytes are stored red, green, blue. Example: 0x00302010
// gives payload 10 20 30, which GetBoxColour reads back as 0xFF102030.
void SetBoxColour(EqElement* e, uint32_t colorref) {
    if (!e) return;
    e->payload = {uint8_t(colorref), uint8_t(colorref >> 8), uint8_t(colorref >> 16)};
}

gp::ARGB GetBoxColour(const EqElement* e) {
    if (!e || e->payload.size() < 3) return 0xFFD3D3D3;
    return 0xFF000000u | (gp::ARGB(e->payload[0]) << 16) | (gp::ARGB(e->payload[1]) << 8) | e->payload[2];
}

// A colour box gets only the payload; its colour and child chains stay. continue still steps to
// the next element when withFollowing is set.
void SetElementColour(EqElement* e, uint32_t colorref, bool withFollowing) {
    for (; e; e = withFollowing ? e->next : nullptr) {
        if (IsColourBoxType(e->type)) {
            SetBoxColour(e, colorref);
            continue;
        }
        e->colour = gp::ArgbFromColorref(colorref);
        for (EqElement* chain : e->children) SetElementColour(chain, colorref, true);
    }
}

// A phantom element takes the equation's phantom colour first; when settings.ints[0] is nonzero,
// an in-range role index picks a settings colour; otherwise the element's own colour.
gp::ARGB GetElementDrawColour(const EqElement* e, int roleIndex) {
    if (!e) return 0;
    const EqModel* eq = e->owner;
    if (!eq) return e->colour;
    if (e->phantomKind() > 0) return eq->phantomColour;
    if (eq->settings.ints[0] != 0 && roleIndex >= 0 && roleIndex < int(eq->settings.colours.size()))
        return eq->settings.colours[size_t(roleIndex)];
    return e->colour;
}

// Recurses once per nesting level, through every child chain of every element of the chain.
bool HasMarkedElement(const EqElement* chain) {
    for (const EqElement* e = chain; e; e = e->next) {
        if (e->mark) return true;
        for (const EqElement* child : e->children) {
            if (HasMarkedElement(child)) return true;
        }
    }
    return false;
}

void ClearElementMarks(EqElement* chain, bool alsoSecond) {
    for (EqElement* e = chain; e; e = e->next) {
        e->mark = 0;
        if (alsoSecond) e->mark2 = 0;
        for (EqElement* child : e->children) ClearElementMarks(child, alsoSecond);
    }
}

// The whole phantom byte is replaced, so the caret mark bit (0x10) is cleared too.
void SetPhantomKind(EqElement* e, int8_t kind, bool withFollowing) {
    for (; e; e = withFollowing ? e->next : nullptr) {
        e->phantom = kind;
        for (EqElement* child : e->children) SetPhantomKind(child, kind, true);
    }
}

// e is always descended into, even when it has a kind already (which it then keeps). An inner
// element with a kind of its own is skipped with all below it. Example: phantom 0x10 given kind 2
// becomes 0x12.
void SetPhantomKindKeepingInner(EqElement* e, int8_t kind) {
    std::vector<EqElement*> stack{e};
    while (!stack.empty()) {
        EqElement* x = stack.back();
        stack.pop_back();
        if (x->phantomKind() != 0 && x != e) continue;
        if (x->phantomKind() == 0) x->phantom = int8_t((x->phantom & ~0x0F) | kind);
        for (EqElement* head : x->children)
            for (EqElement* c = head; c; c = c->next) stack.push_back(c);
    }
}

// Clearing the rest of the chain first leaves one align mark per chain.
void SetAlignMark(EqElement* e) {
    if (!e) return;
    for (EqElement* x = FindChainStart(e); x; x = x->next) x->alignMark = 0;
    e->alignMark = 1;
}

// The first four payload bytes hold the float's bits; a shorter payload reads as 0.
float GetSpaceAmount(const EqElement* e) {
    if (!e || e->type != EqTypeSpaceCustom || e->payload.size() < 4) return 0;
    return std::bit_cast<float>(readLittleEndian<uint32_t>(e->payload, 0));
}

void SetSpaceAmount(EqElement* e, float amount) {
    if (!e || e->type != EqTypeSpaceCustom) return;
    e->payload.clear();
    appendLittleEndian(e->payload, std::bit_cast<uint32_t>(amount));
}

// Payload: value in bytes 0-7, second in 8-15, format at 16, angle at 17. out may be null to test
// only for a stored result.
bool GetCalcResult(const EqElement* e, CalcResult* out) {
    if (!e || e->type != EqTypeCalcResult || e->payload.size() < 16) return false;
    if (out) {
        out->value = std::bit_cast<double>(readLittleEndian<uint64_t>(e->payload, 0));
        out->second = std::bit_cast<double>(readLittleEndian<uint64_t>(e->payload, 8));
        GetCalcResultOptions(e, &out->format, &out->angle);
    }
    return true;
}

void SetCalcResult(EqElement* e, const CalcResult& r) {
    if (!e || e->type != EqTypeCalcResult) return;
    e->payload.clear();
    appendLittleEndian(e->payload, std::bit_cast<uint64_t>(r.value));
    appendLittleEndian(e->payload, std::bit_cast<uint64_t>(r.second));
    e->payload.push_back(r.format);
    e->payload.push_back(r.angle);
}

void GetCalcResultOptions(const EqElement* e, uint8_t* format, uint8_t* angle) {
    const bool isResult = e && e->type == EqTypeCalcResult;
    if (format) *format = isResult && e->payload.size() > 16 ? e->payload[16] : 0;
    if (angle) *angle = isResult && e->payload.size() > 17 ? e->payload[17] : 0;
}

// Truncating to 16 bytes before appending keeps repeated calls from growing the payload.
void SetCalcResultOptions(EqElement* e, uint8_t format, uint8_t angle) {
    if (!e || e->type != EqTypeCalcResult || e->payload.size() < 16) return;
    e->payload.resize(16);
    e->payload.push_back(format);
    e->payload.push_back(angle);
}

// A general matrix keeps its counts in the first two payload bytes, so they are removed before the
// new shape is decided and put back only for a matrix again. Example: count1 3, count2 2 gives
// type Matrix with payload 02 03 ahead of the rules. With one count above 1, a column or cases
// becomes a row when count1 > 1, a matrix becomes a column or a row, and any other type becomes a
// column when count2 > 1.
void SetMatrixShape(int count1, EqElement* e, int count2) {
    if (!e) return;
    auto& p = e->payload;
    if (e->type == EqTypeMatrix) p.erase(p.begin(), p.begin() + std::min<size_t>(2, p.size()));
    if (count1 > 1 && count2 > 1) {
        p.insert(p.begin(), 2, 0);
        e->type = EqTypeMatrix;
        SetMatrixCounts(e, count2, count1);
        return;
    }
    if (count1 == 1 && count2 == 1) {
        if (e->type != EqTypeCases) e->type = EqTypeMatrixColumn;
        return;
    }
    switch (e->type) {
    case EqTypeMatrixColumn:
    case EqTypeCases:
        if (count1 > 1) e->type = EqTypeMatrixRow;
        break;
    case EqTypeMatrix: e->type = count1 == 1 ? EqTypeMatrixColumn : EqTypeMatrixRow; break;
    default:
        if (count2 > 1) e->type = EqTypeMatrixColumn;
        break;
    }
}

// For a matrix the two count bytes stay; a null or all-zero record stores no rule bytes, which
// GetMatrixShape reads as zeros anyway.
void SetMatrixRules(EqElement* e, const uint8_t record[32]) {
    if (!e) return;
    const size_t keep = e->type == EqTypeMatrix ? 2 : 0;
    if (e->payload.size() > keep) e->payload.resize(keep);
    if (!record || std::all_of(record, record + 32, [](uint8_t b) { return b == 0; })) return;
    e->payload.insert(e->payload.end(), record, record + 32);
}

// Counts are stored as single bytes, so values above 255 wrap.
void SetMatrixCounts(EqElement* e, int rows, int columns) {
    if (!e || e->type != EqTypeMatrix) return;
    if (e->payload.size() < 2) e->payload.resize(2);
    e->payload[0] = uint8_t(rows);
    e->payload[1] = uint8_t(columns);
}

// Each mask takes four bytes. Example: mask 1, bit 10 sets bit 2 of record byte 5.
void SetMatrixRuleBit(uint8_t record[32], int mask, int bit) {
    if (!record || mask < 0 || mask > 7 || bit < 0 || bit >= 32) return;
    record[4 * mask + bit / 8] |= uint8_t(1u << (bit % 8));
}

// Reads the four bytes of the mask low byte first, the inverse of SetMatrixRuleBit.
uint32_t MatrixRuleMask(const MatrixShape& shape, int mask) {
    if (mask < 0 || mask > 7) return 0;
    const uint8_t* b = shape.rules + 4 * mask;
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void AddAccentMark(EqElement* e, uint8_t mark) {
    if (e) e->payload.push_back(mark);
}

// A row counts its child chains as count1 and other list types as count2, while a general matrix
// reads them from the payload. Missing rule bytes stay zero.
MatrixShape GetMatrixShape(const EqElement* e) {
    MatrixShape shape;
    if (!e || !IsMatrixType(e->type)) return shape;
    const int cells = int(e->children.size());
    size_t recordAt = 0;
    switch (e->type) {
    case EqTypeMatrixRow:
        shape.count1 = cells;
        shape.count2 = 1;
        break;
    case EqTypeMatrix:
        recordAt = 2;
        if (e->payload.size() >= 2) {
            shape.count2 = e->payload[0];
            shape.count1 = e->payload[1];
        }
        break;
    default:
        shape.count1 = 1;
        shape.count2 = cells;
        break;
    }
    for (size_t i = 0; i < 32 && recordAt + i < e->payload.size(); ++i) shape.rules[i] = e->payload[recordAt + i];
    return shape;
}

// Colours, marks, phantom kind and layout are not compared, nor the elements after a or b. Either
// side null gives false.
bool ElementsEqual(const EqElement* a, const EqElement* b) {
    if (!a || !b) return false;
    if (a->type != b->type || a->ch != b->ch || a->payload != b->payload) return false;
    if (bool(a->glyph) != bool(b->glyph)) return false;
    if (a->glyph && !GlyphsEqual(*a->glyph, *b->glyph)) return false;
    if (a->children.size() != b->children.size()) return false;
    // Every argument takes part, not only the first.
    for (size_t i = 0; i < a->children.size(); ++i) {
        const EqElement* x = a->children[i];
        const EqElement* y = b->children[i];
        for (; x && y; x = x->next, y = y->next) {
            if (!ElementsEqual(x, y)) return false;
        }
        // One chain running out before the other makes them unequal.
        if (x || y) return false;
    }
    return true;
}

// The source spans fontSize plus the chain's width and its ascent plus descent plus 2. Source
// composition replaces the destination pixels, alpha included. Without an owner the font size
// counts as 0.
void BlitLineBitmap(const EqElement* lineHead, QPainter* painter, gp::PointF pos) {
    if (!lineHead || !lineHead->lineBitmap || !painter) return;
    const float fontSize = lineHead->owner ? lineHead->owner->settings.fontSize : 0;
    const QRectF source(0, 0, fontSize + lineHead->chainWidth, lineHead->chainAscent + lineHead->chainDescent + 2);
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->drawImage(QPointF(pos.x, pos.y - lineHead->chainAscent), *lineHead->lineBitmap, source);
    painter->restore();
}

// Example: widths 5 and 7, then a marked element with xOffset 1, gives 13. A marked head replaces
// the sum with its chainWidth.
bool OffsetToAlignMark(const EqElement* first, float* offset) {
    float sum = 0;
    for (const EqElement* e = first; e; e = e->next) {
        if (e->alignMark) {
            if (e->type == EqTypeChainHead) sum = e->chainWidth;
            else sum += e->xOffset;
            if (offset) *offset = sum;
            return true;
        }
        sum += e->width;
    }
    if (offset) *offset = 0;
    return false;
}

// With no decimal point the whole chain's width is returned.
float OffsetToDecimalPoint(const EqElement* first) {
    float sum = 0;
    for (const EqElement* e = first; e; e = e->next) {
        if (IsCharType(e) && e->ch == '.') return sum + e->xOffset;
        sum += e->width;
    }
    return sum;
}

// Unlike OffsetToDecimalPoint, no relation operator gives 0.
float OffsetToRelation(const EqElement* first) {
    float sum = 0;
    for (const EqElement* e = first; e; e = e->next) {
        if (IsRelationOperator(e)) return sum + e->xOffset;
        sum += e->width;
    }
    return 0;
}

EqElement* FindChainStart(EqElement* e) {
    if (!e) return nullptr;
    while (e->prev) e = e->prev;
    return e;
}

EqElement* FindChainEnd(EqElement* e) {
    if (!e) return nullptr;
    while (e->next) e = e->next;
    return e;
}

// The top ancestor may itself sit in the middle of a line, so the walk then goes back along prev
// to the line's first element.
EqElement* FindLineHead(EqElement* e) {
    if (!e) return nullptr;
    while (e->parent) e = e->parent;
    return FindChainStart(e);
}

// The search starts at the parent, so e itself never counts.
EqElement* FindCalcResultAncestor(EqElement* e) {
    if (!e) return nullptr;
    for (EqElement* p = e->parent; p; p = p->parent) {
        if (p->type == EqTypeCalcResult) return p;
    }
    return nullptr;
}

}  // namespace toliva
