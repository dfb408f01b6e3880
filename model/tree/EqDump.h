// A canonical text form of an equation, for tests and tools: the same tree
// always gives the same text, and any stored difference shows in it.
//
//     version 16
//     font "Times New Roman" "Times New Roman" size 12 min 3
//     changed options[7]=2 colours[14]=FF102030      (fields that differ from the defaults)
//     line 0
//       type=ChainHead ch=0000 colour=FF000000
//       type=Fraction ch=0000 colour=FF000000
//         arg 0
//           type=ChainHead ...
//     caret line 0 elem 1 arg 0 elem 0
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace toliva {

class EqModel;

QString DumpEquation(const EqModel& eq);

// A type code as the dump shows it: its name in EqType without the prefix
// ("Fraction"), or its number when it has no name of its own.
QString DumpTypeName(int32_t type);
// The code of a name DumpTypeName gives (or of a number); nothing for any
// other text.
std::optional<int32_t> TypeOfDumpName(QStringView name);

}  // namespace toliva
