// The number-base converter's arithmetic: one signed 32-bit value read from
// and written in bases 10, 16, 8 and 2.
#pragma once

#include <QString>

#include <cstdint>

namespace toliva {

// A decimal integer as the C runtime reads one (leading white space, sign,
// digits up to the first other character; none gives 0). A value outside the
// signed 32-bit range saturates to INT32_MIN or INT32_MAX, as the runtime's
// 32-bit conversion does.
int32_t ParseDecimalInt32(const QString& text);

// Text in base 16, 8 or 2: upper-cased; a leading '+' is dropped, a leading
// '-' negates; spaces are skipped; any other character gives 0. The low 32
// bits of the written number, as a signed value, negated (in 32-bit
// unsigned arithmetic) when a '-' led.
int32_t ParseBaseDigits(const QString& text, int base);

// A row's text by its sub kind: 2 hexadecimal, 3 octal, 4 binary, any other
// decimal.
int32_t ParseRowText(const QString& text, int subKind);

// Whether a row's text is one number of its base that the row can hold: the
// decimal row a signed 32-bit value (white space around it allowed), the
// other rows a sign and digits of their base (spaces between them allowed)
// whose magnitude fits in 32 bits. Text that is not gives a value all the
// same (ParseRowText); the page marks the row.
bool IsRowTextValid(const QString& text, int subKind);

// The value in a base: "0" for 0; else a '-' for a negative value and the
// magnitude (taken as unsigned, so INT32_MIN has 2147483648), most
// significant digit first.
QString FormatInBase(int32_t value, int base);

// The base of a row's sub kind: 1 decimal, 2 hexadecimal, 3 octal, 4 binary.
int BaseOfRow(int subKind);

}  // namespace toliva
