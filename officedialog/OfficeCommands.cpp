/*
 * Finds commands in a fixed table, reads the command slot from the registry key and writes results
 * back to it, checks which command names may become folder names, and turns equation number
 * formats into choices and back. The registry reads and writes each open the key, touch the slot's
 * values by prefix and close it again, so no state is kept between calls. The number format
 * functions all use the one marker table, so a choice number is an entry number of that table.
 */
#include "officedialog/OfficeCommands.h"

#include "platform/Utilities.h"

namespace toliva {

// Each row is the code, the type, the height and width factors, and the page field item whose
// activation confirms; lookup goes by code, so the row order matters only to anything that indexes
// the array.
const std::array<OfficeCommandInfo, 9> kOfficeCommands = {{
    {"FEN", OFFICECMD_FEN, 1.0, 1.0, 14},
    {"FEQ", OFFICECMD_FEQ, 0.4, 0.8, 2},
    {"MSB", OFFICECMD_MSB, 0.8, 0.8, 6},
    {"MSG", OFFICECMD_MSG, 0.4, 0.8, 3},
    {"NAR", OFFICECMD_NAR, 0.5, 0.8, 2},
    {"NNE", OFFICECMD_NNE, 0.7, 0.8, 4},
    {"NSB", OFFICECMD_NSB, 0.8, 0.8, 6},
    {"OCC", OFFICECMD_OCC, 0.4, 0.8, 2},
    {"SEQ", OFFICECMD_SEQ, 0.55, 0.8, 3},
}};

// A linear scan with an exact, case-sensitive compare; "fen" or " FEN" gives null.
const OfficeCommandInfo* FindOfficeCommand(const QString& code) {
    for (const OfficeCommandInfo& info : kOfficeCommands)
        if (code == QLatin1String(info.code)) return &info;
    return nullptr;
}

// ---- the slot

QString SlotPrefix(int n) {
    // "%02d": at least two digits, a sign counted among them.
    QString digits = QString::number(n);
    // Pads only one-character results: 5 gives "05" and "MSO_05_"; 12 gives "MSO_12_"; -1 is
    // already two characters, giving "MSO_-1_".
    if (digits.size() < 2) digits.prepend(QLatin1Char('0'));
    return QStringLiteral("MSO_") + digits + QLatin1Char('_');
}

OfficeCommandSlot ReadOfficeCommandSlot() {
    OfficeCommandSlot slot;
    RegKey key;
    OpenRegKey(kWordCmdsKey, key);
    QString number;
    ReadRegString(key, kSlotNumberValue, number, QStringLiteral("0"));
    slot.number = TextToInt(number);
    // The prefix is rebuilt from the parsed number, not from the stored text, so a stored "5"
    // still selects the "MSO_05_" values.
    slot.prefix = SlotPrefix(slot.number);
    ReadRegString(key, slot.prefix + QStringLiteral("Name"), slot.name, QString());
    ReadRegString(key, slot.prefix + QStringLiteral("Value"), slot.value, QString());
    CloseRegKey(key);
    return slot;
}

bool WriteOfficeCommandResult(const QString& prefix, const QString& result) {
    RegKey key;
    OpenRegKey(kWordCmdsKey, key);
    // Both writes are attempted even when the first one fails; the result is true only if both
    // succeed.
    const bool value = WriteRegString(key, prefix + QStringLiteral("Value"), result);
    const bool waiting = WriteRegString(key, prefix + QStringLiteral("Waiting"), QStringLiteral("0"));
    CloseRegKey(key);
    return value && waiting;
}

// ---- names

bool IsSafeCommandName(const QString& name) {
    if (name.isEmpty()) return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        // Only ASCII letters, digits and '_' pass, so accented letters, '.', '/' and '\\' all
        // reject the whole name.
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
        if (!ok) return false;
    }
    return true;
}

QString MsgSubformName(const QString& name, const QString& value) {
    // The search starts at index 1, so a '|' at index 0 is never found; bar < 1 also covers "not
    // found" (-1). For "2|x", bar is 1, the suffix is "2" and the result is "MSG_2".
    const qsizetype bar = value.indexOf(QLatin1Char('|'), 1);
    if (bar < 1) return name;
    const QString suffix = value.left(bar);
    if (!IsSafeCommandName(suffix)) return name;
    return name + QLatin1Char('_') + suffix;
}

QString StripFieldSeparators(const QString& text) {
    QString out = text;
    out.remove(QLatin1Char('|'));
    return out;
}

// ---- number formats

const char16_t* const NumberFormatMarkers[6][5] = {
    {u"#C1", u"#CI", u"#Ci", u"#CA", u"#Ca"}, {u"#S1", u"#SI", u"#Si", u"#SA", u"#Sa"},
    {u"#E1", u"#EI", u"#Ei", u"#EA", u"#Ea"}, {u"(", u"[", u"{", u"\uFF08", u"\u3010"},
    {u".", u"-", u"_", u"\u2014", u"/"},      {u")", u"]", u"}", u"\uFF09", u"\u3011"},
};

namespace {

bool inEntries(int entry) { return entry >= 1 && entry <= 5; }

}  // namespace

QString NumberFormatMarker(int group, int entry) {
    // Any group or entry outside the table gives an empty text rather than an out-of-range read.
    if (group < 1 || group > 6 || !inEntries(entry)) return {};
    return QString::fromUtf16(NumberFormatMarkers[group - 1][entry - 1]);
}

std::array<int, 5> ParseNumberFormat(const QString& text) {
    std::array<int, 5> choices{};
    // Within a group the first matching entry wins. For "(#C1.#E1)" the result is {1, 0, 1, 1, 1}:
    // chapter "#C1", no section, equation "#E1", bracket "(", separator "."; a text holding both
    // "." and "-" reports 1, because "." is tested first.
    for (int group = 1; group <= 5; ++group) {
        for (int entry = 1; entry <= 5; ++entry) {
            if (text.contains(NumberFormatMarker(group, entry))) {
                choices[size_t(group - 1)] = entry;
                break;
            }
        }
    }
    return choices;
}

QString ComposeNumberFormat(const NumberFormatChoices& c) {
    // Own-format mode returns the typed text untouched and ignores every other choice.
    if (c.ownFormat != 0) return c.ownText;
    const QString separator = inEntries(c.separator) ? NumberFormatMarker(5, c.separator) : QStringLiteral(" ");
    QString format;
    const int styles[3] = {c.chapter, c.section, c.equation};
    for (int k = 0; k < 3; ++k) {
        if (!inEntries(styles[k])) continue;
        // The separator goes only between chosen styles: chapter 1, section 0, equation 1,
        // separator 1, bracket 1 gives "#C1.#E1", which becomes "(#C1.#E1)".
        if (!format.isEmpty()) format += separator;
        format += NumberFormatMarker(k + 1, styles[k]);
    }
    // A bracket encloses even an empty format, so choosing only bracket 1 gives "()".
    if (inEntries(c.bracket)) format = NumberFormatMarker(4, c.bracket) + format + NumberFormatMarker(6, c.bracket);
    return format;
}

QString NumberFormatPreview(const QString& format) {
    QString preview = format;
    // Only the two-character prefixes are removed and the style character stays, so "#CI.#Ea"
    // previews as "I.a".
    for (const char* mark : {"#C", "#S", "#E"}) preview.remove(QLatin1String(mark));
    return preview;
}

}  // namespace toliva
