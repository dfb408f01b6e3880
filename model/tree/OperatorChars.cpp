/*
 * Builds, at compile time, a character-to-operator-type index from the operator rows, sorted by
 * character. A static_assert stops the build if a character would read as two types or if a
 * write-only character reads as none. OperatorTypeOfChar binary-searches that index, while
 * PlainTextOperatorType scans the plainText column instead.
 */
#include "model/tree/OperatorChars.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace toliva {
namespace {

struct CharType {
    char16_t ch;
    int32_t type;
};

constexpr std::size_t readableCount() {
    std::size_t n = 0;
    for (const OperatorCharRow& row : kOperatorCharRows) {
        if (row.reading == OperatorReading::Both) ++n;
        if (row.readAlso) ++n;
    }
    return n;
}

// Every character a reader takes as an operator, sorted by character.
constexpr auto makeReadIndex() {
    std::array<CharType, readableCount()> index{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < std::size(kOperatorCharRows); ++i) {
        const OperatorCharRow& row = kOperatorCharRows[i];
        // Row i is type 1042 + i, which is why the rows must stay in type order.
        const int32_t type = EqTypeOperatorFirst + int32_t(i);
        if (row.reading == OperatorReading::Both) index[n++] = {row.ch, type};
        if (row.readAlso) index[n++] = {row.readAlso, type};
    }
    std::sort(index.begin(), index.end(), [](const CharType& a, const CharType& b) { return a.ch < b.ch; });
    return index;
}

constexpr auto kReadIndex = makeReadIndex();

// Because the index is sorted, any duplicate sits next to its twin. A zero ch would mean a slot
// that makeReadIndex left unfilled.
constexpr bool eachCharReadOnce() {
    for (std::size_t i = 0; i < kReadIndex.size(); ++i)
        if (!kReadIndex[i].ch || (i > 0 && kReadIndex[i - 1].ch == kReadIndex[i].ch)) return false;
    return true;
}
static_assert(eachCharReadOnce(), "a character reads as one operator type");

// A row that writes a character no row reads would not come back.
constexpr bool eachWrittenCharRead() {
    for (const OperatorCharRow& row : kOperatorCharRows) {
        if ((row.reading == OperatorReading::NoChar) != (row.ch == 0)) return false;
        if (row.reading != OperatorReading::WriteOnly) continue;
        if (!std::any_of(kReadIndex.begin(), kReadIndex.end(), [&](const CharType& e) { return e.ch == row.ch; }))
            return false;
    }
    return true;
}
static_assert(eachWrittenCharRead(), "a write-only character reads as another operator type");

}  // namespace

int32_t OperatorTypeOfChar(char16_t c) {
    const auto it = std::lower_bound(kReadIndex.begin(), kReadIndex.end(), c,
                                     [](const CharType& e, char16_t v) { return e.ch < v; });
    // Returns 0 on a miss. '-' and 0x2212 both give 1043, and 0x2248 gives 1053, its Both row, not
    // 1159.
    return it != kReadIndex.end() && it->ch == c ? it->type : 0;
}

int32_t PlainTextOperatorType(char16_t c) {
    // Without this guard, 0 would match the first row that has no plain-text character, which is
    // 1046.
    if (!c) return 0;
    for (std::size_t i = 0; i < std::size(kOperatorCharRows); ++i)
        if (kOperatorCharRows[i].plainText == c) return EqTypeOperatorFirst + int32_t(i);
    return 0;
}

}  // namespace toliva
