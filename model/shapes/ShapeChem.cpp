/*
 * Lays out and draws an element made of one content chain with up to three small marks on each of
 * its four sides. DecodeChemMarks turns the element's payload into a count and kinds for each side
 * plus a vertical shift. Layout calls it, sizes the box around the content, and stores the unit,
 * the two compact-neighbour flags and the decoded marks on the object. Draw reads only that stored
 * state, so Layout must run before Draw for the same element.
 */
#include "model/shapes/ShapeChem.h"

#include "model/draw/EqDraw.h"
#include "model/draw/EqDrawers.h"
#include "model/layout/EqLayout.h"
#include "model/tree/EqElement.h"
#include "model/tree/EqTypes.h"
#include "platform/gdiplus/Brush.h"
#include "platform/gdiplus/Graphics.h"
#include "platform/gdiplus/Pen.h"

namespace toliva {

namespace {

// Four side bytes followed by the shift byte; any payload bytes past these five are ignored.
constexpr int kPayloadBytes = 5;

// Offsets of one, two or three marks along their side, in units.
constexpr float kOffsets[4][3] = {{0, 0, 0}, {0, 0, 0}, {-2, 2, 0}, {-4, 0, 4}};

// Returns the shift in drawing units, where y grows downward: 1 gives +4u (down), 2 gives -4u
// (up), and any other value gives 0.
float shiftOf(uint8_t shift, float u) {
    if (shift == 1) return 4 * u;
    if (shift == 2) return -4 * u;
    return 0;
}

void drawMark(gp::Graphics& g, uint8_t kind, float cx, float cy, float u, gp::ARGB colour) {
    if (kind == 1) {
        g.FillEllipse(gp::SolidBrush(colour), cx - u, cy - u, 2 * u, 2 * u);
        return;
    }
    const float d = 1.4f * u;
    const gp::Pen pen(colour, 0.5f * u);
    g.DrawLine(pen, cx - d, cy - d, cx + d, cy + d);
    g.DrawLine(pen, cx - d, cy + d, cx + d, cy - d);
}

}  // namespace

ChemMarks DecodeChemMarks(const std::vector<uint8_t>& payload) {
    uint8_t bytes[kPayloadBytes] = {};
    // Copies at most five bytes and leaves the rest zero, so an empty payload decodes to no marks
    // and no shift.
    for (size_t i = 0; i < kPayloadBytes && i < payload.size(); ++i) bytes[i] = payload[i];
    ChemMarks m;
    for (int side = 0; side < 4; ++side) {
        const uint8_t b = bytes[side];
        // Splits the side byte into three 2-bit fields and ignores bits 6-7. For example, 0x19
        // gives the fields 1, 2, 1: count 3, drawn as dot, cross, dot.
        uint8_t fields[3] = {uint8_t(b & 3), uint8_t((b >> 2) & 3), uint8_t((b >> 4) & 3)};
        ChemMarks::Side& s = m.sides[side];
        for (const uint8_t f : fields)
            if (f != 0) ++s.count;
        // The kinds are stored by field position, while count only tallies the non-zero fields;
        // Draw reads positions 0 to count-1.
        for (int i = 0; i < 3; ++i) s.kinds[i] = fields[i];
    }
    m.shift = bytes[4];
    return m;
}

void CKwEE_O_ChemEForm::Layout(EqElement* e, gp::Graphics* graphics, float s, uint8_t flag) {
    CKwEE_O::Layout(e, graphics, s, flag);
    if (!e) return;
    // The unit is 7% of size after the base layout call. It is stored so that Draw uses the same
    // scale.
    const float u = unit = 0.07f * size;

    float w = 0;
    float a = 0;
    float d = 0;
    if (EqElement* content = ChildChain(e, 0)) {
        LayoutElement(content, graphics, s, flag);
        w = content->chainWidth;
        a = content->chainAscent;
        d = content->chainDescent;
    }
    // The box has six units of margin at each side and three above and below. With content 20 wide
    // and u = 1, the box is 32 wide before the trims below.
    e->width = w + 12 * u;
    e->ascent = a + 3 * u;
    e->descent = d + 3 * u;
    e->xOffset = 0;

    // Next to a compact-group neighbour the box loses 0.6u. Draw also moves its centre by 0.6u
    // toward that neighbour.
    afterCompact = e->prev && IsCompactGroupType(e->prev->type) ? 1 : 0;
    beforeCompact = e->next && IsCompactGroupType(e->next->type) ? 1 : 0;
    if (afterCompact) e->width -= 0.6f * u;
    if (beforeCompact) e->width -= 0.6f * u;

    marks = DecodeChemMarks(e->payload);
    // An empty left or right side gives back 4u. Draw moves the centre a further 2u toward that
    // side, so with no other trims the content sits 2u from that edge instead of 6u.
    if (marks.sides[ChemLeft].count == 0) e->width -= 4 * u;
    if (marks.sides[ChemRight].count == 0) e->width -= 4 * u;
    // The shift moves the content and the marks: the box grows with them,
    // so that nothing is drawn outside it.
    const float shift = shiftOf(marks.shift, u);
    // With u = 1, shift 1 adds 4 to the descent. Shift 2 makes shiftOf negative, so it adds 4 to
    // the ascent instead.
    if (shift > 0) e->descent += shift;
    if (shift < 0) e->ascent -= shift;
}

void CKwEE_O_ChemEForm::Draw(gp::Graphics* graphics, float x, float y, uint8_t flag) {
    EqElement* e = element;
    if (!e || !graphics) return;
    gp::Graphics& g = *graphics;
    const float u = unit;

    // Rebuilds the centre from the stored width and the same trims Layout applied. The two methods
    // must stay in step, or the content and marks leave the box.
    float cx = x + e->width / 2;
    if (marks.sides[ChemLeft].count == 0) cx -= 2 * u;
    if (marks.sides[ChemRight].count == 0) cx += 2 * u;
    if (afterCompact) cx -= 0.6f * u;
    if (beforeCompact) cx += 0.6f * u;
    // The baseline of the content and of the left and right marks, moved by the decoded shift.
    const float line = y + shiftOf(marks.shift, u);

    EqElement* content = ChildChain(e, 0);
    const float w = draw::W(content);
    DrawChain(content, g, cx - w / 2, line, scale, flag != 0);

    // Mark centres lie 3u outside the content's left and right ends, and u beyond its ascent and
    // descent.
    const float leftX = cx - w / 2 - 3 * u;
    const float rightX = cx + w / 2 + 3 * u;
    const float topY = line - draw::A(content) - u;
    const float bottomY = line + draw::D(content) + u;
    const gp::ARGB colour = GetElementDrawColour(e, 7);

    for (int side = 0; side < 4; ++side) {
        const ChemMarks::Side& s = marks.sides[side];
        for (int i = 0; i < s.count; ++i) {
            // kOffsets is indexed by count: a lone mark sits at offset 0, two marks at ±2u, and
            // three at -4u, 0 and +4u along their side.
            const float offset = kOffsets[s.count][i] * u;
            switch (side) {
            case ChemLeft: drawMark(g, s.kinds[i], leftX, line + offset, u, colour); break;
            case ChemRight: drawMark(g, s.kinds[i], rightX, line + offset, u, colour); break;
            case ChemTop: drawMark(g, s.kinds[i], cx + offset, topY, u, colour); break;
            // Side 3, the bottom, falls to the default case.
            default: drawMark(g, s.kinds[i], cx + offset, bottomY, u, colour); break;
            }
        }
    }
}

}  // namespace toliva
