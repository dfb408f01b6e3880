// Bytes as a unit table file: read, every group converted from each of its
// units, written and read again. A table read whole must come back the same;
// a damaged one keeps only complete groups. The typed-number readers of both
// pages run over the same bytes as text.
#include "extensions/framework/BaseConvert.h"
#include "extensions/framework/UnitTable.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace toliva;

namespace {

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    UnitTable table;
    const UnitTableRead result = ReadUnitTable(bytes, table);
    for (const UnitGroup& g : table.groups)
        if (g.units.size() > size) __builtin_trap();  // never more units than bytes

    // Converting never reads outside a group, whatever the factors.
    for (UnitGroup& g : table.groups) {
        for (int i = -1; i <= int(g.units.size()); ++i) ConvertUnits(g, i, 1.5);
    }

    if (result == UnitTableRead::Complete) {
        UnitTable again;
        const QByteArray written = WriteUnitTable(table);
        if (ReadUnitTable(written, again) != UnitTableRead::Complete) __builtin_trap();
        if (again.title != table.title || again.groups.size() != table.groups.size()) __builtin_trap();
        for (size_t g = 0; g < table.groups.size(); ++g) {
            const auto& a = table.groups[g].units;
            const auto& b = again.groups[g].units;
            if (a.size() != b.size() || table.groups[g].name != again.groups[g].name) __builtin_trap();
            for (size_t u = 0; u < a.size(); ++u)
                if (!sameBits(a[u].factor, b[u].factor) || !sameBits(a[u].offset, b[u].offset) ||
                    a[u].name != b[u].name || a[u].symbol != b[u].symbol || a[u].kind != b[u].kind)
                    __builtin_trap();
        }
    }

    // The same bytes typed into a row.
    const QString text = QString::fromUtf8(bytes.left(256));
    (void)ParseTypedNumber(text);
    for (int row = 1; row <= 4; ++row) {
        const int32_t v = ParseRowText(text, row);
        const QString shown = FormatInBase(v, BaseOfRow(row));
        // Formatting and reading back give the value again.
        if (ParseRowText(shown, row) != v) __builtin_trap();
    }
    return 0;
}
