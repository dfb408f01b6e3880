/*
 * Exercises the equation element tree: elements sit in chains linked by prev and next, each chain
 * starting at a chain-head element, and a structure element owns one child chain per argument in
 * children. Every test builds on a fixture model with one empty line and grows it through
 * test::append and NewChildElement. It then checks linking, deletion, recolouring, marks and
 * phantoms, alignment offsets, the byte payloads of spaces, calculation results and matrices,
 * structural equality, bitmap blitting and chain navigation. CountingShape's shared live count
 * lets deletion tests see that every owned shape was freed.
 */
#include "model/draw/GlyphOutline.h"
#include "model/shapes/ShapeObject.h"
#include "model/tree/EqElement.h"
#include "model/tree/EqModel.h"
#include "tests/common/ModelFixtures.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cstring>
#include <string>
#include <vector>

namespace toliva {
namespace {

// Appends one character element per code.
EqElement* appendText(EqElement* pred, const std::u16string& text, int32_t type = EqTypeCharItalic) {
    // Each new element becomes the predecessor of the next, so the chain keeps the text order; the
    // last one is returned, or pred itself when text is empty.
    for (char16_t c : text) pred = test::append(pred, type, c);
    return pred;
}

// A structure with one child chain per text, appended after pred.
EqElement* appendStructure(EqElement* pred, int32_t type, const std::vector<std::u16string>& args) {
    EqElement* s = test::append(pred, type);
    // NewChildElement adds a chain head to s->children whatever type it is given, so
    // children[i]->next is the first character of args[i] and an empty text leaves a bare head;
    // the structure, not its last child, is returned so callers can append after it.
    for (const auto& text : args) appendText(NewChildElement(s, 0, 0, nullptr), text);
    return s;
}

// Counts live shape objects so a test can see that a whole tree was freed.
struct CountingShape : CKwEE_O {
    // One counter for the whole test process: checks of an exact count assume every earlier test
    // freed all the shapes it made.
    static inline int live = 0;
    CountingShape() { ++live; }
    ~CountingShape() override { --live; }
};

class EqElementTest : public ::testing::Test {
protected:
    // line is the head returned by AddEmptyLine, of chain-head type as checked in
    // SetChainParentAndRemoveInnerChainHeads; top-level elements are appended after it.
    EqElementTest() : eq(test::builtInStyle()) { line = AddEmptyLine(&eq); }

    EqModel eq;
    EqElement* line = nullptr;
};

TEST_F(EqElementTest, NewElementTakesTheEquationsColour) {
    EqElement plain(&eq);
    EXPECT_EQ(plain.type, EqTypeCharUpright);
    EXPECT_EQ(plain.ch, 0);
    EXPECT_EQ(plain.colour, 0xFF000000u);
    EXPECT_EQ(plain.colour2, 0xFF000000u);
    EXPECT_EQ(plain.rect, (gp::RectF{0, 0, 1, 1}));
    EXPECT_EQ(plain.origin, (gp::RectF{0, 0, 1, 1}));
    EXPECT_EQ(plain.owner, &eq);

    // The constructor copies currentColour into both colour fields, so only elements made after
    // the change take it; the default model gives opaque black 0xFF000000.
    eq.currentColour = 0xFF112233;
    EqElement red(&eq);
    EXPECT_EQ(red.colour, 0xFF112233u);
    EXPECT_EQ(red.colour2, 0xFF112233u);
}

TEST_F(EqElementTest, NewChildElementLinksOrAppendsAChain) {
    EqElement* frac = test::append(line, EqTypeFraction);
    frac->colour = 0xFF00FF00;
    // The 99 passed as type has no effect: each new child is a chain head that takes the
    // structure's colour and the given ch, and repeated calls append to children in call order.
    EqElement* num = NewChildElement(frac, 99, 'q', nullptr);
    EqElement* den = NewChildElement(frac, 99, 'r', nullptr);
    ASSERT_EQ(frac->children, (std::vector<EqElement*>{num, den}));
    EXPECT_EQ(num->type, EqTypeChainHead);  // a new chain always starts with a head
    EXPECT_EQ(num->parent, frac);
    EXPECT_EQ(num->colour, 0xFF00FF00u);
    EXPECT_EQ(num->ch, 'q');

    // append inserts right after its predecessor and gives the new element the chain's parent,
    // which for this child chain is frac.
    EqElement* a = test::append(num, EqTypeCharItalic, 'a');
    EqElement* b = test::append(num, EqTypeCharItalic, 'b');  // the old successor is not relinked
    EXPECT_EQ(num->next, b);
    EXPECT_EQ(b->prev, num);
    EXPECT_EQ(b->next, nullptr);
    EXPECT_EQ(b->parent, frac);
    EXPECT_EQ(b->type, EqTypeCharItalic);
    // a is no longer reachable from num, so it has to be freed on its own.
    DeleteEqElement(a);

    // Elements on a line's top level have no parent; they reach the model only through owner.
    EXPECT_EQ(frac->parent, nullptr);
    EXPECT_EQ(frac->owner, &eq);
    EXPECT_EQ(NewChildElement(nullptr, 1, 0, nullptr), nullptr);
}

TEST_F(EqElementTest, DeletingFreesTheRestOfTheChainAndAllChildren) {
    EqElement* first = test::append(line, EqTypeCharItalic, 'a');
    EqElement* frac = appendStructure(first, EqTypeFraction, {u"xy", u"z"});
    frac->shape = std::make_unique<CountingShape>();
    // children[1]->next is the z of the second chain, so the three counted shapes lie on frac,
    // inside one of its chains, and on last.
    frac->children[1]->next->shape = std::make_unique<CountingShape>();
    EqElement* last = test::append(frac, EqTypeGlyphSymbol, 3);
    last->glyph = std::make_unique<GlyphOutline>();
    last->shape = std::make_unique<CountingShape>();
    last->payload = {1, 2, 3};
    line->lineBitmap = std::make_unique<QImage>(4, 4, QImage::Format_ARGB32);
    ASSERT_EQ(CountingShape::live, 3);

    // Deleting a middle element alone: unlink it first.
    EqElement* middle = frac;
    // UnlinkElement joins frac's neighbours directly so the chain stays whole once frac is gone.
    UnlinkElement(middle);
    EXPECT_EQ(first->next, last);
    EXPECT_EQ(last->prev, first);
    DeleteEqElement(middle);
    // Live falls from 3 to 1: frac's own shape and the one in its child chain are freed while last
    // keeps its shape, so an unlinked element no longer leads on to its old successor.
    EXPECT_EQ(CountingShape::live, 1);

    // A top-level element takes the rest of its line with it.
    first->prev->next = nullptr;
    // first->prev is line, so clearing line->next keeps the head from pointing at freed memory;
    // deleting first then frees last too, with its glyph, payload and shape.
    DeleteEqElement(first);
    EXPECT_EQ(CountingShape::live, 0);
    EXPECT_EQ(line->next, nullptr);
}

TEST_F(EqElementTest, DeletingAVeryLongChainDoesNotRecurse) {
    EqElement* holder = test::append(line, 136);
    EqElement* e = NewChildElement(holder, 0, 0, nullptr);
    // A million elements in one chain: a deletion that recursed once per successor would need that
    // many stack frames.
    for (int i = 0; i < 1000000; ++i) e = test::append(e, EqTypeCharUpright, '1');
    holder->shape = std::make_unique<CountingShape>();
    e->shape = std::make_unique<CountingShape>();
    // Unlinking first confines the deletion to holder, its one child chain, and the shapes on
    // holder and on that chain's last element.
    UnlinkElement(holder);
    DeleteEqElement(holder);
    EXPECT_EQ(CountingShape::live, 0);
}

TEST_F(EqElementTest, DeletingDeeplyNestedStructuresDoesNotRecurse) {
    EqElement* outer = test::append(line, 136);
    EqElement* e = outer;
    for (int i = 0; i < 10000; ++i) {
        EqElement* head = NewChildElement(e, 0, 0, nullptr);
        // Each level nests one structure inside a chain head of the one above, alternating types
        // 136 and 337, ten thousand levels deep.
        e = test::append(head, i % 2 ? 136 : 337);
        // Shapes go on levels 0, 1000, and so on up to 9000, ten in all; with the innermost one
        // below that makes the 11 counted.
        if (i % 1000 == 0) e->shape = std::make_unique<CountingShape>();
    }
    e->shape = std::make_unique<CountingShape>();
    EXPECT_EQ(CountingShape::live, 11);
    // outer is the last element on the line, so clearing line->next has the same effect as
    // unlinking it and keeps the head from pointing at freed memory.
    line->next = nullptr;
    DeleteEqElement(outer);
    EXPECT_EQ(CountingShape::live, 0);
}

TEST_F(EqElementTest, DeleteChildChainsKeepsTheElement) {
    EqElement* frac = appendStructure(line, EqTypeFraction, {u"ab", u"c"});
    frac->children[0]->next->shape = std::make_unique<CountingShape>();
    frac->lineBitmap = std::make_unique<QImage>(2, 2, QImage::Format_ARGB32);
    // The children are freed with their contents and the element's lineBitmap is dropped, yet the
    // element itself stays linked after line.
    DeleteChildChains(frac);
    EXPECT_TRUE(frac->children.empty());
    EXPECT_FALSE(frac->lineBitmap);
    EXPECT_EQ(CountingShape::live, 0);
    EXPECT_EQ(line->next, frac);
}

TEST_F(EqElementTest, SetChainParentAndRemoveInnerChainHeads) {
    EqElement* a = test::append(line, EqTypeCharItalic, 'a');
    EqElement* inner1 = test::append(a, EqTypeChainHead);
    EqElement* b = test::append(inner1, EqTypeCharItalic, 'b');
    EqElement* inner2 = test::append(b, EqTypeChainHead);
    eq.caret = inner2;

    EqElement* holder = test::append(inner2, 136);
    EqElement other(&eq);
    // SetChainParent sets parent on b and every element after it to the chain's end, including
    // holder past inner2, but not on a before it.
    SetChainParent(b, &other);
    EXPECT_EQ(a->parent, nullptr);
    EXPECT_EQ(b->parent, &other);
    EXPECT_EQ(holder->parent, &other);
    // Back to null so the top-level chain has no parent again before heads are removed.
    SetChainParent(b, nullptr);

    // Every chain head after the one the chain starts with is unlinked and its neighbours joined,
    // and a caret on a removed head moves to the element before it.
    RemoveInnerChainHeads(line);
    EXPECT_EQ(line->next, a);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->prev, a);
    EXPECT_EQ(b->next, holder);
    EXPECT_EQ(holder->prev, b);
    EXPECT_EQ(eq.caret, b);  // the caret stood on a removed head
    EXPECT_EQ(line->type, EqTypeChainHead);
}

TEST_F(EqElementTest, SetElementColourRecolours) {
    EqElement* a = test::append(line, EqTypeCharItalic, 'a');
    EqElement* box = appendStructure(a, 249, {u"b"});
    box->colour = 0xFF010203;
    EqElement* frac = appendStructure(box, EqTypeFraction, {u"cd", u"e"});
    EqElement* after = test::append(frac, EqTypeCharItalic, 'f');

    // Passing 0x00332211 stores 0xFF112233: the three colour bytes come out in reverse order with
    // alpha forced opaque. With true the colour runs on to the end of the chain and into fraction
    // arguments, while the 249 box records it as three payload bytes read back by GetBoxColour.
    SetElementColour(a, 0x00332211, true);
    EXPECT_EQ(a->colour, 0xFF112233u);
    EXPECT_EQ(box->payload, (std::vector<uint8_t>{0x11, 0x22, 0x33}));
    EXPECT_EQ(GetBoxColour(box), 0xFF112233u);
    EXPECT_EQ(box->colour, 0xFF010203u);                     // the box itself keeps its colour
    EXPECT_EQ(box->children[0]->next->colour, 0xFF000000u);  // and so do its contents
    EXPECT_EQ(frac->colour, 0xFF112233u);
    EXPECT_EQ(frac->children[0]->next->next->colour, 0xFF112233u);
    EXPECT_EQ(frac->children[1]->next->colour, 0xFF112233u);
    EXPECT_EQ(after->colour, 0xFF112233u);

    // With false only a changes; 0x000000FF becomes 0xFFFF0000 by the same byte reversal.
    SetElementColour(a, 0x000000FF, false);
    EXPECT_EQ(a->colour, 0xFFFF0000u);
    EXPECT_EQ(after->colour, 0xFF112233u);

    box->payload = {1, 2};
    // A two-byte payload is not read as a colour; GetBoxColour returns 0xFFD3D3D3 instead.
    EXPECT_EQ(GetBoxColour(box), 0xFFD3D3D3u);
}

TEST_F(EqElementTest, DrawColourPrefersPhantomThenRoleThenOwn) {
    EqElement* a = test::append(line, EqTypeCharItalic, 'a');
    a->colour = 0xFF123456;
    eq.settings.colours[7] = 0xFF777777;
    eq.phantomColour = 0xFFAAAAAA;
    // By default the element's own colour wins even though a role colour is set.
    EXPECT_EQ(GetElementDrawColour(a, 7), 0xFF123456u);
    // Setting settings.ints[0] to 1 switches to settings.colours indexed by the role argument,
    // here 7.
    eq.settings.ints[0] = 1;
    EXPECT_EQ(GetElementDrawColour(a, 7), 0xFF777777u);
    // A phantom element takes phantomColour ahead of both.
    SetPhantomKind(a, PhantomVertical, false);
    EXPECT_EQ(GetElementDrawColour(a, 7), 0xFFAAAAAAu);
}

TEST_F(EqElementTest, MarksAndPhantomsReachChildChains) {
    EqElement* a = test::append(line, EqTypeCharItalic, 'a');
    EqElement* frac = appendStructure(a, EqTypeFraction, {u"b", u"cd"});
    EqElement* deep = frac->children[1]->next->next;
    EqElement* after = test::append(frac, EqTypeCharItalic, 'e');

    EXPECT_FALSE(HasMarkedElement(line));
    deep->mark = 1;
    deep->mark2 = 1;
    EXPECT_TRUE(HasMarkedElement(line));
    // The search runs from the given element to the end of its chain and down into child chains,
    // so a mark two levels down is found from line but not from after, which lies past it.
    EXPECT_FALSE(HasMarkedElement(after));
    // false clears mark only, leaving mark2 set; true clears mark2 as well.
    ClearElementMarks(line, false);
    EXPECT_FALSE(HasMarkedElement(line));
    EXPECT_EQ(deep->mark2, 1);
    ClearElementMarks(line, true);
    EXPECT_EQ(deep->mark2, 0);

    // With false the kind goes to frac, its chain heads and their contents and stops there, so
    // neighbours a and after keep PhantomNone.
    SetPhantomKind(frac, PhantomFull, false);
    EXPECT_EQ(frac->phantom, PhantomFull);
    EXPECT_EQ(deep->phantom, PhantomFull);
    EXPECT_EQ(frac->children[0]->phantom, PhantomFull);
    EXPECT_EQ(after->phantom, PhantomNone);
    EXPECT_EQ(a->phantom, PhantomNone);
    // With true it runs from a through the rest of the chain, replacing the earlier PhantomFull
    // inside frac as well.
    SetPhantomKind(a, PhantomHorizontal, true);
    EXPECT_EQ(after->phantom, PhantomHorizontal);
    EXPECT_EQ(deep->phantom, PhantomHorizontal);
}

TEST_F(EqElementTest, AlignMarkIsUniqueInItsChain) {
    EqElement* a = test::append(line, EqTypeCharItalic, 'a');
    EqElement* b = test::append(a, EqTypeCharItalic, 'b');
    EqElement* c = test::append(b, EqTypeCharItalic, 'c');
    // Each call clears the mark from every other element of the chain, head included, so the last
    // call, on b, is the one that stays.
    SetAlignMark(a);
    SetAlignMark(c);
    SetAlignMark(b);
    EXPECT_EQ(a->alignMark + b->alignMark + c->alignMark + line->alignMark, 1);
    EXPECT_EQ(b->alignMark, 1);
}

TEST_F(EqElementTest, AlignmentOffsets) {
    // head(2) a(10) b(10) =(12, point 6) c(10) .(4, point 1) d(10)
    line->width = 2;
    // chainWidth is set by hand to the sum of the widths below: 2+10+10+12+10+4+10 = 58.
    line->chainWidth = 58;
    EqElement* a = test::append(line, EqTypeCharItalic, 'a');
    EqElement* b = test::append(a, EqTypeCharItalic, 'b');
    EqElement* eqSign = test::append(b, 1049);
    EqElement* c = test::append(eqSign, EqTypeCharItalic, 'c');
    EqElement* point = test::append(c, EqTypeCharUpright, '.');
    EqElement* d = test::append(point, EqTypeCharItalic, 'd');
    for (EqElement* e : {a, b, c, d}) e->width = 10;
    eqSign->width = 12;
    eqSign->xOffset = 6;
    point->width = 4;
    point->xOffset = 1;
    a->xOffset = 100;  // only the marked element's own offset counts

    float offset = -1;
    // With no mark the call returns false and resets the out value from -1 to 0.
    EXPECT_FALSE(OffsetToAlignMark(line, &offset));
    EXPECT_EQ(offset, 0);
    c->alignMark = 1;
    c->xOffset = 3;
    EXPECT_TRUE(OffsetToAlignMark(line, &offset));
    // The widths of head, a, b and the 1049 element before c, plus c's own xOffset: 2+10+10+12+3 =
    // 37.
    EXPECT_EQ(offset, 2 + 10 + 10 + 12 + 3);
    SetAlignMark(line);
    EXPECT_TRUE(OffsetToAlignMark(line, &offset));
    // Marking the head makes the offset the whole chainWidth, 58, not the head's width of 2.
    EXPECT_EQ(offset, 58);

    // The widths up to the 1049 element plus that element's xOffset: 2+10+10+6 = 28; searching
    // from c finds none and gives 0.
    EXPECT_EQ(OffsetToRelation(line), 2 + 10 + 10 + 6);
    EXPECT_EQ(OffsetToRelation(c), 0);  // no relation after c
    // Widths before the '.' element, 2+10+10+12+10 = 44, plus its xOffset 1 give 45; from d, with
    // no point after it, the result is the width to the chain's end, 10.
    EXPECT_EQ(OffsetToDecimalPoint(line), 2 + 10 + 10 + 12 + 10 + 1);
    EXPECT_EQ(OffsetToDecimalPoint(d), 10);  // no point: the whole width
}

TEST_F(EqElementTest, CustomSpaceAmount) {
    EqElement* space = test::append(line, EqTypeSpaceCustom);
    // An empty payload reads as 0.
    EXPECT_EQ(GetSpaceAmount(space), 0);
    SetSpaceAmount(space, 1.0f);
    // The amount is kept as the float's four raw bytes in the payload.
    EXPECT_EQ(space->payload, (std::vector<uint8_t>{0x00, 0x00, 0x80, 0x3F}));
    SetSpaceAmount(space, -2.5f);
    EXPECT_EQ(GetSpaceAmount(space), -2.5f);
    space->payload.resize(3);
    // A three-byte payload is too short and reads as 0.
    EXPECT_EQ(GetSpaceAmount(space), 0);

    EqElement* other = test::append(space, 105);
    // On another type, here 105, the setter does nothing and the getter returns 0 even with valid
    // bytes present.
    SetSpaceAmount(other, 3.0f);
    EXPECT_TRUE(other->payload.empty());
    other->payload = {0x00, 0x00, 0x80, 0x3F};
    EXPECT_EQ(GetSpaceAmount(other), 0);
}

TEST_F(EqElementTest, CalculationResultPayload) {
    EqElement* result = test::append(line, EqTypeCalcResult);
    CalcResult r;
    EXPECT_FALSE(GetCalcResult(result, &r));

    SetCalcResult(result, {1.0, -0.5, 7, 2});
    // Eighteen bytes: value and second as two eight-byte doubles, then format at byte 16 and angle
    // at byte 17.
    ASSERT_EQ(result->payload.size(), 18u);
    EXPECT_EQ(std::vector<uint8_t>(result->payload.begin(), result->payload.begin() + 8),
              (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
    ASSERT_TRUE(GetCalcResult(result, &r));
    EXPECT_EQ(r.value, 1.0);
    EXPECT_EQ(r.second, -0.5);
    EXPECT_EQ(r.format, 7);
    EXPECT_EQ(r.angle, 2);

    // Options overwrite bytes 16 and 17 in place without changing the size.
    SetCalcResultOptions(result, 3, 1);
    uint8_t format = 0, angle = 0;
    GetCalcResultOptions(result, &format, &angle);
    EXPECT_EQ(format, 3);
    EXPECT_EQ(angle, 1);
    EXPECT_EQ(result->payload.size(), 18u);

    // Missing option bytes read as 0.
    result->payload.resize(17);
    // With 17 bytes format is read and the missing angle byte is 0; with 16 both are 0, and the
    // read still succeeds because both doubles are there.
    ASSERT_TRUE(GetCalcResult(result, &r));
    EXPECT_EQ(r.format, 3);
    EXPECT_EQ(r.angle, 0);
    result->payload.resize(16);
    ASSERT_TRUE(GetCalcResult(result, &r));
    EXPECT_EQ(r.format, 0);
    EXPECT_EQ(r.angle, 0);
    // On a 16-byte payload the options call pads it back to 18 bytes before writing.
    SetCalcResultOptions(result, 4, 2);
    EXPECT_EQ(result->payload.size(), 18u);
    EXPECT_EQ(result->payload[16], 4);

    result->payload.resize(15);
    // With fewer than 16 bytes nothing is written and the read fails.
    SetCalcResultOptions(result, 1, 1);
    EXPECT_EQ(result->payload.size(), 15u);
    EXPECT_FALSE(GetCalcResult(result, &r));

    EqElement* other = test::append(result, EqTypeCharItalic, 'x');
    // On a non-result element the setter and options call leave the payload untouched, and even a
    // full 18-byte payload is not read.
    SetCalcResult(other, {1.0, 2.0, 0, 0});
    EXPECT_TRUE(other->payload.empty());
    other->payload.assign(18, 1);
    EXPECT_FALSE(GetCalcResult(other, &r));
    SetCalcResultOptions(other, 5, 5);
    EXPECT_EQ(other->payload, std::vector<uint8_t>(18, 1));
}

TEST_F(EqElementTest, SetMatrixShapeChoosesTheType) {
    struct Case {
        int32_t from;
        std::vector<uint8_t> payload;
        int count1, count2;
        int32_t type;
        std::vector<uint8_t> expected;
    };
    // In these cases a count1 of 1 gives 370 unless the element is already 372; count1 above 1
    // with count2 of 1 gives 369, type 1 staying 1; both above 1 give 371, whose payload is
    // count2, then count1, then the old record. Leaving 371 drops its two count bytes, and a 371
    // payload of two bytes or fewer leaves an empty record.
    const std::vector<Case> cases = {
        {370, {}, 3, 1, 369, {}},
        {369, {}, 1, 4, 370, {}},
        {369, {}, 3, 1, 369, {}},
        {369, {9}, 2, 3, 371, {3, 2, 9}},
        {371, {5, 5, 9}, 2, 3, 371, {3, 2, 9}},
        {371, {5, 5, 9}, 1, 4, 370, {9}},
        {371, {5, 5}, 4, 1, 369, {}},
        {371, {5}, 4, 1, 369, {}},
        {372, {}, 1, 1, 372, {}},
        {372, {}, 1, 5, 372, {}},
        {372, {}, 5, 1, 369, {}},
        {369, {}, 1, 1, 370, {}},
        {371, {2, 2}, 1, 1, 370, {}},
        {1, {}, 3, 1, 1, {}},  // only a column count turns a plain element into a matrix
        {1, {}, 1, 3, 370, {}},
    };
    for (const Case& c : cases) {
        EqElement e(&eq);
        e.type = c.from;
        e.payload = c.payload;
        SetMatrixShape(c.count1, &e, c.count2);
        EXPECT_EQ(e.type, c.type) << c.from << " " << c.count1 << "x" << c.count2;
        EXPECT_EQ(e.payload, c.expected) << c.from << " " << c.count1 << "x" << c.count2;
    }
}

TEST_F(EqElementTest, MatrixShapeAndRules) {
    uint8_t record[32];
    for (int i = 0; i < 32; ++i) record[i] = uint8_t(i + 1);
    const uint8_t zero[32] = {};

    EqElement* m = appendStructure(line, 371, {u"a", u"b", u"c", u"d", u"e", u"f"});
    SetMatrixShape(3, m, 2);
    // The 32-byte record goes after the two count bytes, making the 34-byte payload checked below.
    SetMatrixRules(m, record);
    MatrixShape s = GetMatrixShape(m);
    EXPECT_EQ(s.count1, 3);
    EXPECT_EQ(s.count2, 2);
    EXPECT_EQ(std::memcmp(s.rules, record, 32), 0);
    EXPECT_EQ(m->payload.size(), 34u);

    // A new record replaces the old one; reshaping keeps it.
    record[0] = 99;
    SetMatrixRules(m, record);
    // Reshaping rewrites only the counts, keeping the record and the size of 34.
    SetMatrixShape(2, m, 3);
    s = GetMatrixShape(m);
    EXPECT_EQ(s.count1, 2);
    EXPECT_EQ(s.count2, 3);
    EXPECT_EQ(s.rules[0], 99);
    EXPECT_EQ(m->payload.size(), 34u);

    // An all-zero record is not stored: the payload shrinks to the two count bytes, and reading it
    // back gives zeros.
    SetMatrixRules(m, zero);
    EXPECT_EQ(m->payload, (std::vector<uint8_t>{3, 2}));
    s = GetMatrixShape(m);
    EXPECT_EQ(std::memcmp(s.rules, zero, 32), 0);

    // A damaged short payload gives no cells rather than a read past its end.
    m->payload = {4};
    // A one-byte 371 payload cannot hold both counts, so the shape reads as 0 by 0.
    s = GetMatrixShape(m);
    EXPECT_EQ(s.count1, 0);
    EXPECT_EQ(s.count2, 0);

    // Vectors count their child chains; a short record is zero-filled.
    EqElement* column = appendStructure(m, 370, {u"a", u"b", u"c"});
    // For 370 the payload is the record itself with no count bytes, and count2 is the number of
    // child chains.
    column->payload = {7, 8};
    s = GetMatrixShape(column);
    EXPECT_EQ(s.count1, 1);
    EXPECT_EQ(s.count2, 3);
    EXPECT_EQ(s.rules[0], 7);
    EXPECT_EQ(s.rules[1], 8);
    EXPECT_EQ(s.rules[2], 0);
    // 369 puts the chain count in count1 with count2 of 1, while 372 counts it in count2 like 370.
    column->type = 369;
    EXPECT_EQ(GetMatrixShape(column).count1, 3);
    EXPECT_EQ(GetMatrixShape(column).count2, 1);
    column->type = 372;
    EXPECT_EQ(GetMatrixShape(column).count2, 3);
}

TEST_F(EqElementTest, ElementsEqualComparesEveryArgument) {
    EqElement* f1 = appendStructure(line, EqTypeFraction, {u"a", u"b"});
    EqElement* f2 = appendStructure(f1, EqTypeFraction, {u"a", u"b"});
    EqElement* otherDenominator = appendStructure(f2, EqTypeFraction, {u"a", u"c"});
    EqElement* longerNumerator = appendStructure(otherDenominator, EqTypeFraction, {u"ax", u"b"});
    EqElement* shorterDenominator = appendStructure(longerNumerator, EqTypeFraction, {u"a", u""});
    EqElement* oneArgument = appendStructure(shorterDenominator, EqTypeFraction, {u"a"});
    EqElement* otherType = appendStructure(oneArgument, 129, {u"a", u"b"});

    // Only the two elements and what hangs below them are compared, not the siblings after them,
    // since f1 and f2 are followed by different elements.
    EXPECT_TRUE(ElementsEqual(f1, f2));
    EXPECT_TRUE(ElementsEqual(line, line));
    EXPECT_FALSE(ElementsEqual(f1, otherDenominator));
    EXPECT_FALSE(ElementsEqual(f1, longerNumerator));
    EXPECT_FALSE(ElementsEqual(longerNumerator, f1));
    // An empty argument differs from a one-letter one, and a missing second argument differs from
    // a present one.
    EXPECT_FALSE(ElementsEqual(f1, shorterDenominator));
    EXPECT_FALSE(ElementsEqual(f1, oneArgument));
    // The same arguments under another structure type still differ.
    EXPECT_FALSE(ElementsEqual(f1, otherType));
    EXPECT_FALSE(ElementsEqual(f1, nullptr));

    // Differences deep inside an argument count too.
    EqElement* n1 = appendStructure(f1->children[1]->next, 136, {u"x"});
    // n1 and n2 sit inside the denominators, so their differing x and y two levels down already
    // break equality.
    EqElement* n2 = appendStructure(f2->children[1]->next, 136, {u"y"});
    EXPECT_FALSE(ElementsEqual(f1, f2));
    // Matching the character restores equality, so elements compare by ch, not by identity.
    n2->children[0]->next->ch = 'x';
    EXPECT_TRUE(ElementsEqual(f1, f2));

    // Payload and glyph.
    n1->payload = {1};
    // Payload bytes take part in the comparison.
    EXPECT_FALSE(ElementsEqual(f1, f2));
    n2->payload = {1};
    EXPECT_TRUE(ElementsEqual(f1, f2));
    n1->glyph = std::make_unique<GlyphOutline>();
    // A glyph on only one side differs; two glyphs compare by content, where their colour counts.
    EXPECT_FALSE(ElementsEqual(f1, f2));
    n2->glyph = std::make_unique<GlyphOutline>();
    EXPECT_TRUE(ElementsEqual(f1, f2));
    n2->glyph->colour = 0xFF;
    EXPECT_FALSE(ElementsEqual(f1, f2));

    // Fields that are not content do not count.
    n2->glyph->colour = 0;
    // Colour, mark and width are left out of the comparison, so changing them on one side keeps
    // the elements equal.
    n2->colour = 0xFFFF0000;
    n2->mark = 1;
    n2->width = 40;
    EXPECT_TRUE(ElementsEqual(f1, f2));
}

TEST_F(EqElementTest, BlitCopiesTheLineBitmapUnblended) {
    // fontSize 12 + chainWidth 20 = 32 wide; 10 + 5 + 2 = 17 high.
    line->chainWidth = 20;
    line->chainAscent = 10;
    line->chainDescent = 5;
    line->lineBitmap = std::make_unique<QImage>(60, 40, QImage::Format_ARGB32);
    line->lineBitmap->fill(QColor(255, 0, 0, 128));

    QImage target(100, 100, QImage::Format_ARGB32);
    target.fill(Qt::white);
    {
        QPainter painter(&target);
        // Drawn at {10, 30} the copy's top is at 30 - chainAscent = 20, so it covers x 10 to 41
        // and y 20 to 36; the larger 60 by 40 bitmap is cut to that size.
        BlitLineBitmap(line, &painter, {10, 30});
    }
    EXPECT_EQ(target.pixelColor(10, 20), QColor(255, 0, 0, 128));  // copied, not blended
    EXPECT_EQ(target.pixelColor(41, 36), QColor(255, 0, 0, 128));
    // These probes sit one pixel past each edge of the copied area.
    EXPECT_EQ(target.pixelColor(42, 25), QColor(Qt::white));
    EXPECT_EQ(target.pixelColor(20, 37), QColor(Qt::white));
    EXPECT_EQ(target.pixelColor(9, 25), QColor(Qt::white));
    EXPECT_EQ(target.pixelColor(20, 19), QColor(Qt::white));

    // With no bitmap the call draws nothing, leaving the target as it was.
    line->lineBitmap.reset();
    QImage untouched = target;
    {
        QPainter painter(&target);
        BlitLineBitmap(line, &painter, {0, 0});
    }
    EXPECT_EQ(target, untouched);
}

TEST_F(EqElementTest, ChainNavigation) {
    EqElement* a = test::append(line, EqTypeCharItalic, 'a');
    EqElement* result = appendStructure(a, EqTypeCalcResult, {u"12"});
    // root is appended after the 2 inside result's child chain, so y's chain sits inside root,
    // which sits inside result.
    EqElement* root = appendStructure(result->children[0]->next->next, 136, {u"xy"});
    EqElement* y = root->children[0]->next->next;

    // FindChainStart returns the chain head, not the first character.
    EXPECT_EQ(FindChainStart(y), root->children[0]);
    EXPECT_EQ(FindChainEnd(root->children[0]), y);
    // From the line head the end is result, the last top-level element; child chains are not
    // entered.
    EXPECT_EQ(FindChainEnd(line), result);
    // FindLineHead climbs through parents up to the head of the top-level chain.
    EXPECT_EQ(FindLineHead(y), line);
    EXPECT_EQ(FindLineHead(line), line);
    // The search goes up through parents, so y finds result two levels up, while result itself and
    // the top-level a have no such ancestor.
    EXPECT_EQ(FindCalcResultAncestor(y), result);
    EXPECT_EQ(FindCalcResultAncestor(result), nullptr);
    EXPECT_EQ(FindCalcResultAncestor(a), nullptr);
    // A null element gives null.
    EXPECT_EQ(FindChainStart(nullptr), nullptr);
    EXPECT_EQ(FindLineHead(nullptr), nullptr);
}

}  // namespace
}  // namespace toliva
