// The unit converter's table of unit groups and its file.
//
// File (an archive stream, little-endian, no header): title (archive
// string); group count (int32); per group: name (archive string), unit count
// (int32), per unit: kind (uint8), factor (double), offset (double), value
// (double), name (archive string), symbol (archive string).
//
// Within a group the first unit is the base: every other unit's value is
// factor x base value + offset.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace toliva {

struct Unit {
    uint8_t kind = 0;
    double factor = 1.0;
    double offset = 0.0;
    double value = 0.0;
    QString name;
    QString symbol;
};

struct UnitGroup {
    QString name;
    std::vector<Unit> units;
};

struct UnitTable {
    QString title;
    std::vector<UnitGroup> groups;
};

// Converts every unit of the group from the value x given in unit `from`.
// A group without units, or an index outside it, converts nothing.
void ConvertUnits(UnitGroup& group, int from, double x);

enum class UnitTableRead {
    Complete,   // the whole table was read
    Truncated,  // the data ended or did not fit: the groups read whole are kept
};

// Reads a table from bytes. Groups are converted from their first unit's
// stored value as they are read.
UnitTableRead ReadUnitTable(const QByteArray& bytes, UnitTable& table);
// Writes a table (the generator and tests use it).
QByteArray WriteUnitTable(const UnitTable& table);

// Loads the table for a language from the program folder: "ExtDat/KwUCData"
// + lanSel + ".dat", else "ExtDat/KwUCData1.dat". A file that cannot be
// opened leaves the table empty; a damaged one keeps its complete groups and
// shows "failed to open file : " and the path through the message sink.
void LoadUnitTable(const QString& folder, int lanSel, UnitTable& table);

// The standard conversion of the C runtime (strtod) in the C locale: leading
// white space, sign, digits, point, exponent; no number gives 0. valid, when
// given, tells whether the whole text (white space aside) was one finite
// number.
double ParseTypedNumber(const QString& text, bool* valid = nullptr);

}  // namespace toliva
