// Settings declared once: each stored value of a settings record is one row
// (its name as the store spells it, its default, the field that holds it,
// the range the load keeps it in), and the record's loader, writer, defaults
// and checks all walk the same rows.
//
// A row's stored type follows its field: an int, a uint32_t (a colour, an
// option word) or a bool is a REG_DWORD (a bool 0 or 1), a float a REG_DWORD
// of its bits, a QString a REG_SZ. A value a record keeps in another form
// (bits of a word, a number kept as text, a scale) is a row with a pair of
// functions in place of a field. Rows may reach into several records at once
// (Rs...), each field naming the record it belongs to; the loader and the
// writer take the records in the order of Rs.
//
// Reading follows RegKey: a closed key, a missing value or one of another
// type gives the default; a float that is no finite number counts as missing.
#pragma once

#include "platform/RegKey.h"
#include "platform/RegistryStore.h"

#include <QString>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <variant>

namespace toliva {

// A row's default when it differs from what a default-made record holds: a
// number (int, colour, bool, float) or a text. Without one a missing value
// takes the field's value in a default-made record.
struct RegDefault {
    bool given = false;
    double number = 0;
    const char* text = "";

    constexpr RegDefault() = default;
    constexpr RegDefault(int n) : given(true), number(n) {}
    constexpr RegDefault(unsigned n) : given(true), number(n) {}
    constexpr RegDefault(float n) : given(true), number(n) {}
    constexpr RegDefault(bool n) : given(true), number(n ? 1 : 0) {}
    constexpr RegDefault(const char* t) : given(true), text(t) {}
};

// The bounds the load keeps a number within; none unless lo <= hi.
struct RegRange {
    double lo = 1, hi = 0;
    constexpr bool given() const { return lo <= hi; }
};

enum class RegUse {
    LoadAndSave,
    LoadOnly,  // read; the record's writer leaves it alone
    SaveOnly,  // written; the load gives the field its default without reading
};

template <class... Rs>
struct RegSetting {
    // A value the records keep in another form: a number the store holds as
    // a REG_DWORD ...
    struct Number {
        int (*get)(const Rs&...);
        void (*set)(int, Rs&...);
    };
    // ... or a REG_SZ text.
    struct Text {
        QString (*get)(const Rs&...);
        void (*set)(const QString&, Rs&...);
    };
    using Field =
        std::variant<int Rs::*..., uint32_t Rs::*..., float Rs::*..., bool Rs::*..., QString Rs::*..., Number, Text>;

    const char* name;
    Field field;
    RegDefault def = {};
    RegRange range = {};
    uint32_t mask = 0xFFFFFFFF;  // the bits of a uint32_t the load keeps
    RegUse use = RegUse::LoadAndSave;
    // Sets the field when the store holds no value of the row's type, in
    // place of the default (a default that depends on other settings).
    void (*fallback)(Rs&...) = nullptr;

    QString valueName() const { return QString::fromLatin1(name); }
};

namespace regsettings {

template <class F>
struct MemberOf;
template <class T, class C>
struct MemberOf<T C::*> {
    using Value = T;
    using Record = C;
};

template <class Row, class F>
constexpr bool isAccessor = std::is_same_v<F, typename Row::Number> || std::is_same_v<F, typename Row::Text>;

// The field of a member row within the records.
template <class F, class... Ts>
auto& fieldOf(F field, Ts&... records) {
    using Record = typename MemberOf<F>::Record;
    using Ref = std::conditional_t<(std::is_const_v<Ts> && ...), const Record&, Record&>;
    return std::get<Ref>(std::tuple<Ts&...>(records...)).*field;
}

// The default of a row: its own, else the field of the default-made records.
template <class T, class Row, class F, class... Rs>
T defaultOf(const Row& row, F field, const std::tuple<Rs...>& defaults) {
    if (!row.def.given) {
        if constexpr (std::is_same_v<F, typename Row::Number> || std::is_same_v<F, typename Row::Text>)
            return std::apply([&](const Rs&... d) { return field.get(d...); }, defaults);
        else return std::get<typename MemberOf<F>::Record>(defaults).*field;
    }
    if constexpr (std::is_same_v<T, QString>) return QString::fromUtf8(row.def.text);
    else if constexpr (std::is_same_v<T, bool>) return row.def.number != 0;
    else if constexpr (std::is_same_v<T, float>) return float(row.def.number);
    else return T(int64_t(row.def.number));
}

template <class T>
T clampTo(T value, const RegRange& range) {
    return range.given() ? std::clamp(value, T(range.lo), T(range.hi)) : value;
}

}  // namespace regsettings

// Keeps the row's field within its range (nothing for a row without one).
template <class... Rs>
void ClampRegSetting(const RegSetting<Rs...>& row, Rs&... records) {
    if (!row.range.given()) return;
    std::visit(
        [&](auto field) {
            using F = decltype(field);
            if constexpr (std::is_same_v<F, typename RegSetting<Rs...>::Number>) {
                field.set(regsettings::clampTo(field.get(records...), row.range), records...);
            } else if constexpr (!regsettings::isAccessor<RegSetting<Rs...>, F>) {
                using T = typename regsettings::MemberOf<F>::Value;
                if constexpr (std::is_same_v<T, int> || std::is_same_v<T, float>) {
                    T& value = regsettings::fieldOf(field, records...);
                    value = regsettings::clampTo(value, row.range);
                }
            }
        },
        row.field);
}

namespace regsettings {

// Reads one row into the records; defaults holds default-made records.
template <class... Rs>
void load(RegKey& key, const RegSetting<Rs...>& row, const std::tuple<Rs...>& defaults, Rs&... records) {
    using Row = RegSetting<Rs...>;
    RegKey closed;
    RegKey& from = row.use == RegUse::SaveOnly ? closed : key;
    const QString name = row.valueName();
    bool found = false;
    std::visit(
        [&](auto field) {
            using F = decltype(field);
            if constexpr (std::is_same_v<F, typename Row::Number>) {
                int value = 0;
                found = ReadRegDword(from, name, value, defaultOf<int>(row, field, defaults));
                field.set(value, records...);
            } else if constexpr (std::is_same_v<F, typename Row::Text>) {
                QString text;
                found = ReadRegString(from, name, text, defaultOf<QString>(row, field, defaults));
                field.set(text, records...);
            } else {
                using T = typename MemberOf<F>::Value;
                T& out = fieldOf(field, records...);
                const T def = defaultOf<T>(row, field, defaults);
                if constexpr (std::is_same_v<T, QString>) {
                    found = ReadRegString(from, name, out, def);
                } else if constexpr (std::is_same_v<T, float>) {
                    found = ReadRegFloat(from, name, out, def);
                    if (!std::isfinite(out)) out = def;
                } else {
                    int value = 0;
                    found = ReadRegDword(from, name, value, int(def));
                    if constexpr (std::is_same_v<T, bool>) out = value != 0;
                    else if constexpr (std::is_same_v<T, uint32_t>) out = uint32_t(value) & row.mask;
                    else out = value;
                }
            }
        },
        row.field);
    if (!found && row.fallback) row.fallback(records...);
    ClampRegSetting(row, records...);
}

}  // namespace regsettings

// Reads one row into the records through key (open or closed).
template <class... Rs>
void LoadRegSetting(RegKey& key, const RegSetting<Rs...>& row, Rs&... records) {
    const std::tuple<Rs...> defaults;
    regsettings::load(key, row, defaults, records...);
}

// The row's value in its stored form (a string cut as WriteRegString cuts it).
template <class... Rs>
RegValue RegSettingValue(const RegSetting<Rs...>& row, const Rs&... records) {
    const auto dword = [](uint32_t v) { return RegValue{REG_DWORD, RegistryStore::encodeDword(v)}; };
    const auto text = [](const QString& s) {
        return RegValue{REG_SZ, RegistryStore::encodeString(s.left(kRegStringMaxChars))};
    };
    return std::visit(
        [&](auto field) -> RegValue {
            using F = decltype(field);
            using Row = RegSetting<Rs...>;
            if constexpr (std::is_same_v<F, typename Row::Number>) {
                return dword(uint32_t(field.get(records...)));
            } else if constexpr (std::is_same_v<F, typename Row::Text>) {
                return text(field.get(records...));
            } else {
                using T = typename regsettings::MemberOf<F>::Value;
                const T& value = regsettings::fieldOf(field, records...);
                if constexpr (std::is_same_v<T, QString>) return text(value);
                else if constexpr (std::is_same_v<T, float>) return dword(std::bit_cast<uint32_t>(value));
                else if constexpr (std::is_same_v<T, bool>) return dword(value ? 1 : 0);
                else return dword(uint32_t(value));
            }
        },
        row.field);
}

// Writes one row; false when the key is closed or the store refused.
template <class... Rs>
bool SaveRegSetting(RegKey& key, const RegSetting<Rs...>& row, const Rs&... records) {
    return WriteRegValue(key, row.valueName(), RegSettingValue(row, records...));
}

// The whole table: every row read (LoadRegSettings) or every row but the
// load-only ones written (SaveRegSettings, false when a write failed; the
// others are still written).
template <class Rows, class... Rs>
void LoadRegSettings(RegKey& key, const Rows& rows, Rs&... records) {
    const std::tuple<Rs...> defaults;
    for (const auto& row : rows) regsettings::load(key, row, defaults, records...);
}

template <class Rows, class... Rs>
bool SaveRegSettings(RegKey& key, const Rows& rows, const Rs&... records) {
    bool ok = true;
    for (const auto& row : rows)
        if (row.use != RegUse::LoadOnly) ok = SaveRegSetting(key, row, records...) && ok;
    return ok;
}

// Whether a row of one record holds the field.
template <class R, class T>
bool RegSettingIs(const RegSetting<R>& row, T R::*field) {
    const auto* held = std::get_if<T R::*>(&row.field);
    return held && *held == field;
}

// Writes only the rows of the given fields of one record.
template <class Rows, class R, class... Fs>
bool SaveRegFields(RegKey& key, const Rows& rows, const R& record, Fs... fields) {
    bool ok = true;
    for (const auto& row : rows)
        if ((RegSettingIs(row, fields) || ...)) ok = SaveRegSetting(key, row, record) && ok;
    return ok;
}

// Keeps every field of the table within its row's range.
template <class Rows, class... Rs>
void ClampRegSettings(const Rows& rows, Rs&... records) {
    for (const auto& row : rows) ClampRegSetting(row, records...);
}

}  // namespace toliva
