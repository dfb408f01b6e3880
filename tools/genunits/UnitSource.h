// The readable source of the unit tables.
//
// One record a line, fields separated by tabs; '#' starts a comment line.
//   title <en> <cn>
//   group <en> <cn>
//   unit  <kind> <size> <offset> <en> <cn> <symbol>
// The size is how many base units (the group's first unit) one unit holds,
// written as numbers joined by '*' and '/' ("0.0254*12", "pi/180"); the
// offset is the unit's reading at base value 0. So a value in the unit is
// base / size + offset, and the table's factor is 1 / size.
#pragma once

#include "extensions/framework/UnitTable.h"

#include <QString>

namespace toliva {

// Evaluates a size; false when the text is not numbers joined by '*' and '/'.
bool EvaluateUnitSize(const QString& text, double& value);

// Parses the source into the English (lanSel 1) and Chinese (lanSel 2)
// tables. On a malformed line returns false with the line number and why.
bool ParseUnitSource(const QString& text, UnitTable& english, UnitTable& chinese, QString& error);

}  // namespace toliva
