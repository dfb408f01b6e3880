/*
 * Parses item texts into typed forms, splits value lists, keeps a mutex-guarded table of named
 * values, and gives the property list its getters and setters. Every setter that stores text goes
 * through ParseItemValue, which fills all typed fields at once. Every getter except GetItemChoice
 * first tries to resolve a "#name#" link through the optional source and falls back to the parsed
 * form. lookupValue and lookupColour share lookupBits, which splits a reference into a name and
 * index texts, resolves nested indexes, then locks and reads either the scalar or one array
 * element.
 */
#include "uikit/CKwPGL.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace toliva {
namespace {

// The six blanks of isspace in the C locale; no Unicode spaces.
bool isBlank(QChar c) {
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\v' || u == '\f' || u == '\r';
}

// Only ASCII digits count; returns 0..15, or -1 to stop the scan.
int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    return -1;
}

// Reads the text as scanf's "%08X" does: blanks, then at most eight characters
// of an optional sign, an optional "0X" and hex digits. False without digits.
bool scanHex8(const QString& s, uint32_t& out) {
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n && isBlank(s[i])) ++i;
    // The sign and the "0X" prefix use up the eight-character width as they do in scanf, so
    // "123456789" reads only "12345678".
    int width = 8;
    bool negative = false;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
        --width;
    }
    // The prefix is skipped only when a hex digit follows it, so "0x" alone reads as the digit 0.
    // Example: "-0x1F" leaves width 5 and reads 0x1F.
    if (width >= 3 && i + 2 < n && s[i] == u'0' && (s[i + 1] == u'X' || s[i + 1] == u'x') && hexDigit(s[i + 2]) >= 0) {
        i += 2;
        width -= 2;
    }
    uint32_t value = 0;
    int digits = 0;
    for (; i < n && width > 0; ++i, --width) {
        const int d = hexDigit(s[i]);
        if (d < 0) break;
        value = (value << 4) | uint32_t(d);
        ++digits;
    }
    if (digits == 0) return false;
    // Negation wraps modulo 2^32: "-0x1F" gives 0xFFFFFFE1.
    out = negative ? uint32_t(0) - value : value;
    return true;
}

// Trims only ' ', not tabs, unlike QString::trimmed.
QString trimSpaces(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == u' ') ++b;
    while (e > b && s[e - 1] == u' ') --e;
    return s.mid(b, e - b);
}

bool isOpenBracket(QChar c) { return c == u'[' || c == u'(' || c == u'{'; }
bool isCloseBracket(QChar c) { return c == u']' || c == u')' || c == u'}'; }

// A reference split into its name and its (at most two) index texts.
struct Reference {
    QString name;
    QString row;
    QString column;
};

Reference splitReference(const QString& text) {
    Reference ref;
    QString current;
    int depth = 0;
    int groups = 0;
    auto commit = [&] {
        (groups == 0 ? ref.row : ref.column) = current;
        ++groups;
        current.clear();
    };
    for (const QChar c : text) {
        if (isOpenBracket(c)) {
            // Characters inside nested brackets are kept: "m[a[b]c]" gives row "abc". Name text
            // after a group is appended, so "m[1]x" is named "mx".
            ++depth;  // an inner bracket is dropped
        } else if (isCloseBracket(c)) {
            if (depth == 0) continue;  // unmatched: dropped
            if (--depth == 0) commit();
        } else if (depth == 0) {
            ref.name += c;
        } else {
            current += c;
        }
    }
    if (depth > 0) commit();  // an unclosed group ends with the text
    ref.name = ref.name.trimmed();
    ref.row = ref.row.trimmed();
    ref.column = ref.column.trimmed();
    return ref;
}

}  // namespace

// --- Numbers -------------------------------------------------------------------

int ClampToInt(double value) {
    // NaN is tested first because it fails both range tests, and casting it would be undefined. In
    // range the cast truncates toward zero: -2.7 gives -2.
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT_MAX;
    if (value <= -2147483648.0) return INT_MIN;
    return static_cast<int>(value);
}

// --- Items ---------------------------------------------------------------------

void ParseItemValue(PropertyItem& item, const QString& text) {
    item.text = text;
    item.intValue = TextToInt(text);
    item.realValue = TextToDouble(text);
    // bool and colour come from the int before any hex override, so "0.5" gives intValue 0 and
    // boolValue false.
    item.boolValue = item.intValue > 0;
    item.colorValue = item.intValue;
    if (text.size() > 1) {
        QString upper = text.toUpper();
        // Every '#' and 'H' is removed, inner ones too. "FF00H" becomes "FF00", giving 0xFF00. If
        // no hex digit is read (as in "#ZZ"), the colour keeps the int value.
        if (upper.startsWith(u'#') || upper.endsWith(u'H')) {
            upper.remove(u'#');
            upper.remove(u'H');
            uint32_t colour = 0;
            if (scanHex8(upper, colour)) item.colorValue = static_cast<int>(colour);
        }
    }
    const QString trimmed = trimSpaces(text);
    // Because the size must exceed 2, "##" is not a link, while "#FF0000#" is both a colour and a
    // link.
    item.linked = trimmed.size() > 2 && trimmed.startsWith(u'#') && trimmed.endsWith(u'#');
    item.linkedName = item.linked ? trimmed.mid(1, trimmed.size() - 2) : QString();
}

QStringList SplitValueList(const QString& text) {
    QStringList parts;
    QString current;
    auto flush = [&] {
        qsizetype b = 0, e = current.size();
        while (b < e && (current[b] == u' ' || current[b] == u'\t')) ++b;
        while (e > b && (current[e - 1] == u' ' || current[e - 1] == u'\t')) --e;
        // Empty parts are dropped, so later parts move up: "Arial,10,,1" gives three parts.
        if (e > b) parts.push_back(current.mid(b, e - b));
        current.clear();
    };
    for (const QChar c : text) {
        if (c == u',' || c == u';' || c == QChar(0xFF0C) || c == QChar(0xFF1B)) flush();
        else current += c;
    }
    flush();
    return parts;
}

// --- Value source ----------------------------------------------------------------

void PropertyValueSource::Entry::setColour(uint32_t colour) {
    // Keeps the high 32 bits of the scalar's bit pattern and replaces the low 32 bits, which
    // lookupColour reads back unchanged.
    const uint64_t bits = (std::bit_cast<uint64_t>(scalar) & 0xFFFFFFFF00000000ull) | colour;
    scalar = std::bit_cast<double>(bits);
}

void PropertyValueSource::setEntry(const Entry& entry) {
    std::lock_guard lock(m_mutex);
    for (Entry& e : m_entries) {
        // Only the first case-insensitive match is replaced. If no entry matches, the new one is
        // appended.
        if (e.name.compare(entry.name, Qt::CaseInsensitive) == 0) {
            e = entry;
            return;
        }
    }
    m_entries.push_back(entry);
}

void PropertyValueSource::clear() {
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

const PropertyValueSource::Entry* PropertyValueSource::find(const QString& name) const {
    // A linear scan with no locking of its own. lookupBits and lookupText call it while holding
    // the lock.
    for (const Entry& e : m_entries)
        if (e.name.compare(name, Qt::CaseInsensitive) == 0) return &e;
    return nullptr;
}

bool PropertyValueSource::lookupBits(const QString& reference, uint64_t& out) const {
    const Reference ref = splitReference(reference);
    // An index text becomes a 0-based index. Index texts hold no brackets (the
    // inner ones were dropped), so a nested reference nests one level only.
    auto indexOf = [this](const QString& t, int64_t& index) {
        if (t.isEmpty()) {
            index = 0;
            return true;
        }
        if (t.size() >= 2 && t.startsWith(u'#') && t.endsWith(u'#')) {
            double v = 0;
            if (!lookupValue(t.mid(1, t.size() - 2), v)) return false;
            // The arithmetic is in int64_t, so INT_MIN - 1 cannot overflow. Example: "#i#" with i
            // = 2.0 gives index 1.
            index = int64_t(ClampToInt(v)) - 1;
            return true;
        }
        // Unreadable text and "0" both give -1, which the range check later rejects for array
        // entries.
        index = int64_t(TextToInt(t)) - 1;
        return true;
    };
    int64_t row = 0, column = 0;
    if (!indexOf(ref.row, row) || !indexOf(ref.column, column)) return false;

    // The lock is taken only after the indexes are resolved, because a nested index calls
    // lookupValue, which locks the same std::mutex. That mutex is not recursive.
    std::lock_guard lock(m_mutex);
    const Entry* e = find(ref.name);
    if (!e) return false;
    // A scalar entry ignores its indexes, even "[0]". Only a failed nested lookup above makes it
    // fail.
    if (e->values.empty()) {
        out = std::bit_cast<uint64_t>(e->scalar);
        return true;
    }
    if (row < 0 || row >= e->rows || column < 0 || column >= e->columns) return false;
    // Row-major: in a 2 x 3 entry, "m[2][3]" gives row 1 and column 2, so at = 1*3+2 = 5. The next
    // line guards against values shorter than rows x columns.
    const int64_t at = row * e->columns + column;
    if (at >= int64_t(e->values.size())) return false;
    out = std::bit_cast<uint64_t>(e->values[size_t(at)]);
    return true;
}

bool PropertyValueSource::lookupValue(const QString& reference, double& out) const {
    uint64_t bits = 0;
    if (!lookupBits(reference, bits)) return false;
    out = std::bit_cast<double>(bits);
    return true;
}

bool PropertyValueSource::lookupColour(const QString& reference, uint32_t& out) const {
    uint64_t bits = 0;
    if (!lookupBits(reference, bits)) return false;
    out = uint32_t(bits & 0xFFFFFFFFu);
    return true;
}

bool PropertyValueSource::lookupText(const QString& reference, QString& out) const {
    // Only the name is used; any indexes are ignored.
    const Reference ref = splitReference(reference);
    std::lock_guard lock(m_mutex);
    const Entry* e = find(ref.name);
    if (!e) return false;
    out = e->text;
    return true;
}

// --- List ------------------------------------------------------------------------

PropertyItem* CKwPGL::Item(int group, int item) {
    // The const overload does the bounds checks; the const_cast only restores the caller's own
    // non-const access.
    return const_cast<PropertyItem*>(static_cast<const CKwPGL*>(this)->Item(group, item));
}

const PropertyItem* CKwPGL::Item(int group, int item) const {
    if (group < 0 || size_t(group) >= groups.size()) return nullptr;
    const PropertyGroup& g = groups[size_t(group)];
    if (item < 0 || size_t(item) >= g.items.size()) return nullptr;
    return &g.items[size_t(item)];
}

PropertyItem* CKwPGL::GetOrAddItem(int group, int item) {
    if (group < 0 || item < 0) return nullptr;
    while (groups.size() <= size_t(group)) groups.emplace_back();
    auto& items = groups[size_t(group)].items;
    while (items.size() <= size_t(item)) items.emplace_back();
    return &items[size_t(item)];
}

void CKwPGL::SetItemText(int group, int item, const QString& text) {
    if (PropertyItem* p = Item(group, item)) {
        ParseItemValue(*p, text);
        modified = true;
    }
}

void CKwPGL::SetItemChoice(int group, int item, int choice) {
    if (PropertyItem* p = Item(group, item)) {
        p->choice = choice;
        modified = true;
    }
}

void CKwPGL::SetItemValue(int group, int item, const QString& face, int size, int style, int colour) {
    if (PropertyItem* p = Item(group, item)) {
        // One pass over the pattern: a face name holding "%2" stays as it is.
        ParseItemValue(*p, QStringLiteral("%1,%2,%3,%4")
                               .arg(face, QString::number(size), QString::number(style), QString::number(colour)));
        modified = true;
    }
}

QString CKwPGL::GetItemText(int group, int item, bool resolve) const {
    const PropertyItem* p = Item(group, item);
    if (!p) return {};
    QString resolved;
    // With resolve false, or when the lookup fails, the raw "#name#" text is returned.
    if (resolve && p->linked && source && source->lookupText(p->linkedName, resolved)) return resolved;
    return p->text;
}

int CKwPGL::GetItemInt(int group, int item) const {
    const PropertyItem* p = Item(group, item);
    if (!p) return 0;
    double v = 0;
    // A linked value is truncated and clamped, so 2.9 gives 2.
    if (p->linked && source && source->lookupValue(p->linkedName, v)) return ClampToInt(v);
    return p->intValue;
}

double CKwPGL::GetItemDouble(int group, int item) const {
    const PropertyItem* p = Item(group, item);
    if (!p) return 0.0;
    double v = 0;
    if (p->linked && source && source->lookupValue(p->linkedName, v)) return v;
    return p->realValue;
}

bool CKwPGL::GetItemBool(int group, int item) const {
    const PropertyItem* p = Item(group, item);
    if (!p) return false;
    double v = 0;
    // A linked 0.5 gives true, while the text "0.5" parses to false because its int is 0.
    if (p->linked && source && source->lookupValue(p->linkedName, v)) return v > 0;
    return p->boolValue;
}

int CKwPGL::GetItemColor(int group, int item) const {
    const PropertyItem* p = Item(group, item);
    if (!p) return 0;
    uint32_t c = 0;
    // The value is the low 32 bits of the double's bit pattern, not its number: a plain 1.0 gives
    // 0, while a value stored by setColour comes back as stored.
    if (p->linked && source && source->lookupColour(p->linkedName, c)) return static_cast<int>(c);
    return p->colorValue;
}

int CKwPGL::GetItemChoice(int group, int item) const {
    const PropertyItem* p = Item(group, item);
    // Choices are never linked.
    return p ? p->choice : 0;
}

bool CKwPGL::GetItemFont(int group, int item, QString& face, int& size, int& style, int& colour) const {
    // "Arial,10,,1" sets face "Arial", size 10 and style 1, leaves the colour unchanged and
    // returns false.
    const QStringList parts = SplitValueList(GetItemText(group, item, true));
    if (parts.size() > 0) face = parts[0];
    if (parts.size() > 1) size = TextToInt(parts[1]);
    if (parts.size() > 2) style = TextToInt(parts[2]);
    if (parts.size() > 3) colour = TextToInt(parts[3]);
    // The clamp also applies when no size part is present, so a given size of 0 becomes 5.
    size = std::clamp(size, 5, 100);
    return parts.size() >= 4;
}

bool CKwPGL::IsFreeEditItem(int group, int item) const {
    const PropertyItem* p = Item(group, item);
    // The comparison is case-sensitive and exact, so the item text must be "#**#" after space
    // trimming.
    return p && p->linked && p->linkedName == QStringLiteral("**");
}

}  // namespace toliva
