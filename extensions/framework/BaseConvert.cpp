/*
 * Reads and writes the number-base converter's one signed 32-bit value. A row's sub kind picks its
 * base (BaseOfRow), and ParseRowText reads the text with the decimal parser or the digit-table
 * parser. IsRowTextValid separately judges whether the same text fits the row, so a row can be
 * marked while still giving a value. FormatInBase writes a value back in a row's base.
 */
#include "extensions/framework/BaseConvert.h"

#include <climits>

namespace toliva {

namespace {
// A digit's value is its position here, so base b looks only at the first b characters; input is
// upper-cased before lookup.
const char kDigits[] = "0123456789ABCDEF";
}

int32_t ParseDecimalInt32(const QString& text) {
    int i = 0;
    const int n = int(text.size());
    while (i < n && (text[i] == ' ' || (text[i].unicode() >= 9 && text[i].unicode() <= 13))) ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate with saturation: past 2^31 the result is pinned.
    int64_t magnitude = 0;
    bool any = false;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
        any = true;
        // Past 2^32 further digits are still consumed but not added, so the 64-bit sum cannot
        // overflow and the result still saturates below.
        if (magnitude <= int64_t(1) << 32) magnitude = magnitude * 10 + (text[i].unicode() - '0');
    }
    // No digit after the optional sign gives 0, as for "-" or "abc".
    if (!any) return 0;
    const int64_t v = negative ? -magnitude : magnitude;
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return int32_t(v);
}

int32_t ParseBaseDigits(const QString& input, int base) {
    QString text = input.toUpper();
    bool negative = false;
    if (!text.isEmpty() && text[0] == '+') {
        text.remove(0, 1);
    } else if (!text.isEmpty() && text[0] == '-') {
        text.remove(0, 1);
        negative = true;
    }
    uint32_t sum = 0;
    uint32_t weight = 1;
    // Digits are read from the least significant end, each times the next power of the base; e.g.
    // "1F" in base 16: F gives 15, then 1 times 16, sum 31.
    for (int i = int(text.size()) - 1; i >= 0; --i) {
        const QChar c = text[i];
        if (c == ' ') continue;
        int digit = -1;
        for (int d = 0; d < base; ++d)
            if (c == QLatin1Char(kDigits[d])) digit = d;
        // Any character outside the base's digits turns the whole text into 0, e.g. "2" in base 2.
        if (digit < 0) return 0;
        sum += uint32_t(digit) * weight;  // modulo 2^32
        weight *= uint32_t(base);
    }
    // Negation in unsigned arithmetic: "-1" in base 16 gives -1, and "-80000000" gives INT32_MIN.
    if (negative) sum = 0u - sum;
    return int32_t(sum);
}

int BaseOfRow(int subKind) {
    switch (subKind) {
    case 2: return 16;
    case 3: return 8;
    case 4: return 2;
    default: return 10;
    }
}

int32_t ParseRowText(const QString& text, int subKind) {
    const int base = BaseOfRow(subKind);
    return base == 10 ? ParseDecimalInt32(text) : ParseBaseDigits(text, base);
}

bool IsRowTextValid(const QString& text, int subKind) {
    const int base = BaseOfRow(subKind);
    const auto digitOf = [base](QChar c) {
        for (int d = 0; d < base; ++d)
            if (c.toUpper() == QLatin1Char(kDigits[d])) return d;
        return -1;
    };
    // Only the decimal row allows white space around the number; in other bases spaces are skipped
    // between digits instead, and a decimal inner space fails.
    const QString trimmed = base == 10 ? text.trimmed() : text;
    int i = 0;
    const int n = int(trimmed.size());
    bool negative = false;
    if (i < n && (trimmed[i] == '+' || trimmed[i] == '-')) {
        negative = trimmed[i] == '-';
        ++i;
    }
    uint64_t magnitude = 0;
    bool any = false;
    for (; i < n; ++i) {
        if (base != 10 && trimmed[i] == ' ') continue;
        const int digit = digitOf(trimmed[i]);
        if (digit < 0) return false;
        any = true;
        magnitude = magnitude * uint64_t(base) + uint64_t(digit);
        // Stops at the first digit that passes 32 bits, so the 64-bit magnitude never overflows.
        if (magnitude > UINT32_MAX) return false;
    }
    if (!any) return false;
    // Decimal must fit signed: 2147483648 passes only with a leading '-'. Other bases accept any
    // 32-bit magnitude, which ParseBaseDigits wraps.
    if (base == 10) return magnitude <= (negative ? uint64_t(INT32_MAX) + 1 : uint64_t(INT32_MAX));
    return true;
}

QString FormatInBase(int32_t value, int base) {
    if (value == 0) return QStringLiteral("0");
    if (base == 10) return QString::number(value);
    // Unsigned negation, so INT32_MIN gives 2147483648 with no signed overflow.
    uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
    QString digits;
    while (magnitude) {
        // Remainders come least significant first, hence prepend; e.g. 10 in base 2 gives
        // remainders 0, 1, 0, 1 and builds "1010".
        digits.prepend(QLatin1Char(kDigits[magnitude % uint32_t(base)]));
        magnitude /= uint32_t(base);
    }
    if (value < 0) digits.prepend(QLatin1Char('-'));
    return digits;
}

}  // namespace toliva
