// What the office command dialog knows without a window: the command slot the
// office add-in leaves under "Software\Toliva\WordCmds", the table of its
// commands, and the equation number formats ("(#C1.#E1)") with their markers.
//
// The slot:
//   "MSO_ii"          the number n of the slot to serve (default "0")
//   "MSO_nn_Name"     the command code ("FEN", "NSB", ...)
//   "MSO_nn_Value"    in: the command's current setting; out: the result text
//   "MSO_nn_Waiting"  "0", written together with the result
// The add-in parses the result text: "OK|..." fields split at '|', "Delete"
// or "Cancel". The store keeps at most kRegStringMaxChars characters of a
// value, so a result must fit in that many to reach the add-in whole.
#pragma once

#include "platform/RegKey.h"

#include <QString>

#include <array>

namespace toliva {

class CKwPGL;

// The commands' type numbers; 0 for a code not in the table.
enum OfficeCommand : int {
    OFFICECMD_NONE = 0,
    OFFICECMD_FEN = 1,  // equation number format
    OFFICECMD_FEQ = 2,  // format equations
    OFFICECMD_MSB = 3,  // modify a section break
    OFFICECMD_MSG = 4,  // a message with help
    OFFICECMD_NAR = 5,  // numbers kept up to date
    OFFICECMD_NNE = 6,  // number new equations
    OFFICECMD_NSB = 7,  // new section break
    OFFICECMD_OCC = 8,  // confirm a conversion
    OFFICECMD_SEQ = 9,  // size of equations
};

struct OfficeCommandInfo {
    const char* code;
    OfficeCommand type;
    double heightFactor;  // the window's height and width are multiplied by these
    double widthFactor;
    int button;  // the page field item number whose activation confirms
};

// The nine commands, in type order.
extern const std::array<OfficeCommandInfo, 9> kOfficeCommands;

// The entry of a command code (exact, case-sensitive); null for any other code.
const OfficeCommandInfo* FindOfficeCommand(const QString& code);

// ---- the slot

inline const QString kSlotNumberValue = QStringLiteral("MSO_ii");
// The longest result the store keeps whole.
inline constexpr int kMaxResultChars = kRegStringMaxChars;

// "MSO_%02d_" with n (a negative n keeps its sign: "MSO_-1_").
QString SlotPrefix(int n);

struct OfficeCommandSlot {
    int number = 0;
    QString prefix;  // SlotPrefix(number)
    QString name;    // the command code as stored (may be anything)
    QString value;   // the command's current setting
};

// Reads the slot from "Software\Toliva\WordCmds"; missing values take their
// defaults ("0", empty).
OfficeCommandSlot ReadOfficeCommandSlot();

// Writes prefix + "Value" = result and prefix + "Waiting" = "0". The result
// is written as it is; the store cuts it to kMaxResultChars. True when both
// writes succeeded.
bool WriteOfficeCommandResult(const QString& prefix, const QString& result);

// ---- names that become folder names

// Whether a command name may name a page folder: one or more of A-Z, a-z,
// 0-9 and '_'. Anything else ("..", '/', '\\', blanks) never reaches a path.
bool IsSafeCommandName(const QString& name);

// The MSG command's page folder: when the value holds a '|' after its first
// character, the name + "_" + the text before the first '|' ("2|x" gives
// "MSG_2"), but only when that text is itself a safe name; otherwise the
// name unchanged ("|x", "x", "../x|y" keep "MSG").
QString MsgSubformName(const QString& name, const QString& value);

// A text the user typed, made safe for a field of the result: every '|'
// (which would split the field in two) is removed.
QString StripFieldSeparators(const QString& text);

// ---- number formats

// The markers, by group 1 to 6 and entry 1 to 5:
//   1 chapter style   "#C1" "#CI" "#Ci" "#CA" "#Ca"
//   2 section style   "#S1" "#SI" "#Si" "#SA" "#Sa"
//   3 equation style  "#E1" "#EI" "#Ei" "#EA" "#Ea"
//   4 opening bracket "(" "[" "{" U+FF08 U+3010
//   5 separator       "." "-" "_" U+2014 "/"
//   6 closing bracket ")" "]" "}" U+FF09 U+3011
extern const char16_t* const NumberFormatMarkers[6][5];
// One marker as text; empty outside the table.
QString NumberFormatMarker(int group, int entry);

// For each of the groups 1 to 5, the number (1 to 5) of the group's first
// entry, in entry order, that occurs anywhere in the text; 0 when none does.
// Group 6 is not searched. Index 0 of the result is group 1.
std::array<int, 5> ParseNumberFormat(const QString& text);

// The format the form's choices compose. ownFormat != 0: ownText as it is.
// Otherwise the separator is " ", or the chosen entry of group 5 (1 to 5);
// the chosen chapter, section and equation styles (1 to 5) follow one another
// with the separator between them; a chosen bracket (1 to 5) encloses them.
// A choice outside 1 to 5 chooses nothing.
struct NumberFormatChoices {
    int ownFormat = 0;
    int chapter = 0;
    int section = 0;
    int equation = 0;
    int bracket = 0;
    int separator = 0;
    QString ownText;
};
QString ComposeNumberFormat(const NumberFormatChoices& choices);

// How the add-in will show a format: every "#C", "#S" and "#E" removed
// ("(#C1.#E1)" shows as "(1.1)").
QString NumberFormatPreview(const QString& format);

}  // namespace toliva
