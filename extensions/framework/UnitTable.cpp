/*
 * Holds the unit converter's arithmetic, its file reader and writer, the loader that picks the
 * file for the language, and the parser for typed numbers. Reading recomputes each group from its
 * base unit, so the values stored for other units are replaced.
 */
#include "extensions/framework/UnitTable.h"

#include "platform/Archive.h"
#include "platform/MessageSink.h"
#include "platform/SafeFile.h"

#include <QFile>

#include <clocale>
#include <cmath>
#include <cstdlib>

namespace toliva {

void ConvertUnits(UnitGroup& group, int from, double x) {
    if (group.units.empty() || from < 0 || from >= int(group.units.size())) return;
    Unit& base = group.units[0];
    const Unit& given = group.units[size_t(from)];
    // Every conversion goes through the base: with factor 1.8 and offset 32, x = 212 gives a base
    // of (212 - 32) / 1.8 = 100, and a unit with factor 1 and offset 273.15 then shows 373.15.
    base.value = from == 0 ? x : (x - given.offset) / given.factor;
    for (size_t i = 1; i < group.units.size(); ++i) {
        Unit& v = group.units[i];
        // The given unit keeps x exactly as typed rather than a value recomputed from the base.
        v.value = int(i) == from ? x : v.factor * base.value + v.offset;
    }
}

UnitTableRead ReadUnitTable(const QByteArray& bytes, UnitTable& table) {
    // Resetting first means that on Truncated the table holds the title and the groups read whole;
    // a group cut off partway is dropped with its local copy.
    table = UnitTable();
    Archive ar(bytes);
    try {
        table.title = ar.readString();
        const int32_t groups = ar.readI32();
        if (groups < 0) return UnitTableRead::Truncated;
        for (int32_t g = 0; g < groups; ++g) {
            UnitGroup group;
            group.name = ar.readString();
            const int32_t count = ar.readI32();
            if (count < 0) return UnitTableRead::Truncated;
            // Each unit takes at least 27 bytes: no count beyond what is left.
            ar.requireItems(count, 27);
            group.units.reserve(size_t(count));
            for (int32_t u = 0; u < count; ++u) {
                Unit unit;
                unit.kind = ar.readU8();
                unit.factor = ar.readF64();
                unit.offset = ar.readF64();
                unit.value = ar.readF64();
                unit.name = ar.readString();
                unit.symbol = ar.readString();
                group.units.push_back(std::move(unit));
            }
            // Overwrites the stored values of units 1 and onward with those derived from the
            // base's stored value.
            if (!group.units.empty()) ConvertUnits(group, 0, group.units[0].value);
            table.groups.push_back(std::move(group));
        }
    } catch (const ArchiveException&) {
        return UnitTableRead::Truncated;
    }
    return UnitTableRead::Complete;
}

QByteArray WriteUnitTable(const UnitTable& table) {
    QByteArray bytes;
    Archive ar(&bytes, Archive::Store);
    ar.writeString(table.title);
    // The same field order ReadUnitTable expects, with counts written as int32.
    ar.writeI32(int32_t(table.groups.size()));
    for (const UnitGroup& g : table.groups) {
        ar.writeString(g.name);
        ar.writeI32(int32_t(g.units.size()));
        for (const Unit& u : g.units) {
            ar.writeU8(u.kind);
            ar.writeF64(u.factor);
            ar.writeF64(u.offset);
            ar.writeF64(u.value);
            ar.writeString(u.name);
            ar.writeString(u.symbol);
        }
    }
    return bytes;
}

void LoadUnitTable(const QString& folder, int lanSel, UnitTable& table) {
    table = UnitTable();
    QString path = folder + QStringLiteral("ExtDat/KwUCData%1.dat").arg(lanSel);
    QByteArray bytes;
    QString error;
    // When the language's file cannot be read, the file of language 1 is tried; the error message
    // names whichever file was read.
    if (!ReadFileCapped(path, kMaxInputFileBytes, &bytes, &error)) {
        path = folder + QStringLiteral("ExtDat/KwUCData1.dat");
        if (!ReadFileCapped(path, kMaxInputFileBytes, &bytes, &error)) return;
    }
    if (ReadUnitTable(bytes, table) != UnitTableRead::Complete)
        showMessage(QStringLiteral("failed to open file : ") + path, MB_OK | MB_ICONERROR);
}

double ParseTypedNumber(const QString& text, bool* valid) {
    // The C locale's point, whatever the process's locale says.
    const QByteArray utf8 = text.toUtf8();
    const char* begin = utf8.constData();
    char* end = nullptr;
    // A C numeric locale of its own, freed after the call, so a decimal comma in the process
    // locale does not change what is read; without it, strtod uses the process locale.
    locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    double v = 0.0;
    if (c) {
        v = strtod_l(begin, &end, c);
        freelocale(c);
    } else {
        v = std::strtod(begin, &end);
    }
    if (valid) {
        const char* rest = end;
        while (*rest == ' ' || (*rest >= '\t' && *rest <= '\r')) ++rest;
        *valid = end != begin && *rest == '\0' && std::isfinite(v);
    }
    return v;
}

}  // namespace toliva
