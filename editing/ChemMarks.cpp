/*
 * Converts between a type-608 element's payload and the marks page's choices: reading goes through
 * the drawing code's DecodeChemMarks, while writing builds the five bytes here.
 */
#include "editing/ChemMarks.h"

#include "model/shapes/ShapeChem.h"
#include "model/tree/EqElement.h"
#include "model/tree/EqTypes.h"

namespace toliva {

ChemMarkChoices ChemMarkChoicesOf(const std::vector<uint8_t>& payload) {
    const ChemMarks decoded = DecodeChemMarks(payload);
    ChemMarkChoices out;
    for (int side = 0; side < 4; ++side) {
        const ChemMarks::Side& s = decoded.sides[side];
        // At most three places are read per side, and places beyond a side's count stay none; kind
        // 1 is a dot and any other kind is a cross.
        for (int place = 0; place < s.count && place < 3; ++place)
            out.marks[size_t(side)][size_t(place)] = s.kinds[place] == 1 ? ChemMarkDot : ChemMarkCross;
    }
    out.shift = decoded.shift == 1 ? ChemShiftDown : decoded.shift == 2 ? ChemShiftUp : ChemShiftNone;
    return out;
}

std::vector<uint8_t> ChemMarkPayload(const ChemMarkChoices& choices) {
    std::vector<uint8_t> bytes(5, 0);
    for (size_t side = 0; side < 4; ++side) {
        int field = 0;
        // A none between marks leaves no gap: left choices none, dot, cross give field 0 dot (1)
        // and field 1 cross (2 << 2 = 8), so byte 9, which reads back as dot, cross, none.
        for (int choice : choices.marks[side]) {
            if (choice != ChemMarkDot && choice != ChemMarkCross) continue;
            bytes[side] = uint8_t(bytes[side] | ((choice == ChemMarkDot ? 1 : 2) << (2 * field)));
            ++field;
        }
    }
    // Any other shift value leaves the shift byte 0.
    if (choices.shift == ChemShiftDown || choices.shift == ChemShiftUp) bytes[4] = uint8_t(choices.shift);
    return bytes;
}

bool SetChemMarks(EqElement* element, const ChemMarkChoices& choices) {
    if (!element || element->type != EqTypeChemForm) return false;
    element->payload = ChemMarkPayload(choices);
    return true;
}

}  // namespace toliva
