/*
 * Turns the tab-separated unit source into two unit tables, one per language, that share every
 * number and differ only in title and names. ParseUnitSource reads line by line and dispatches on
 * the first field. A group record opens a group in both tables at once, and each unit record is
 * appended to the last group of both, so the two tables keep the same shape. Sizes go through
 * EvaluateUnitSize, which folds a chain of '*' and '/' from left to right. The first bad line
 * stops parsing and leaves both tables partly filled.
 */
#include "UnitSource.h"

#include <QStringList>

#include <cmath>

namespace toliva {

// There is no precedence: each separator, or the end of the text, closes the token started after
// the previous separator, and the pending operator (starting as '*' on 1.0) applies it. Example:
// "pi/180" gives 1*pi = 3.14159…, then /180 = 0.0174533.
bool EvaluateUnitSize(const QString& text, double& value) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    double result = 1.0;
    QChar op = '*';
    int start = 0;
    // i runs one past the end so the last token is closed as well.
    for (int i = 0; i <= t.size(); ++i) {
        if (i < t.size() && t[i] != '*' && t[i] != '/') continue;
        const QString token = t.mid(start, i - start).trimmed();
        double v = 0;
        // "pi" is the only name accepted; any other token must convert as a number.
        if (token == QLatin1String("pi")) {
            v = M_PI;
        } else {
            bool ok = false;
            v = token.toDouble(&ok);
            // An empty token, as in "2**3" or a trailing '/', fails here.
            if (!ok) return false;
        }
        if (op == '*') result *= v;
        else result /= v;
        if (i < t.size()) op = t[i];
        start = i + 1;
    }
    // "1/0" yields infinity and "0" yields zero; both are refused, since the table's factor is 1 /
    // size.
    if (!std::isfinite(result) || result == 0) return false;
    // value is written only on success.
    value = result;
    return true;
}

bool ParseUnitSource(const QString& text, UnitTable& english, UnitTable& chinese, QString& error) {
    // Both tables are reset first, so a call never merges with earlier contents.
    english = UnitTable();
    chinese = UnitTable();
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        // Blank or whitespace-only lines are skipped; '#' marks a comment only in the first
        // column.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const QStringList f = line.split(QLatin1Char('\t'));
        auto fail = [&](const QString& why) {
            error = QStringLiteral("line %1: %2").arg(n + 1).arg(why);
            return false;
        };
        if (f[0] == QLatin1String("title")) {
            if (f.size() != 3) return fail(QStringLiteral("a title has an English and a Chinese text"));
            english.title = f[1];
            chinese.title = f[2];
        } else if (f[0] == QLatin1String("group")) {
            if (f.size() != 3) return fail(QStringLiteral("a group has an English and a Chinese name"));
            english.groups.push_back({f[1], {}});
            chinese.groups.push_back({f[2], {}});
        } else if (f[0] == QLatin1String("unit")) {
            if (f.size() != 7) return fail(QStringLiteral("a unit has kind, size, offset, two names and a symbol"));
            // Only the English table is checked, because groups are always pushed to both tables
            // together.
            if (english.groups.empty()) return fail(QStringLiteral("a unit before the first group"));
            bool kindOk = false, offsetOk = false;
            const int kind = f[1].toInt(&kindOk);
            double size = 0;
            const double offset = f[3].toDouble(&offsetOk);
            if (!kindOk || kind < 0 || kind > 255) return fail(QStringLiteral("bad kind"));
            if (!EvaluateUnitSize(f[2], size)) return fail(QStringLiteral("bad size: ") + f[2]);
            if (!offsetOk) return fail(QStringLiteral("bad offset: ") + f[3]);
            UnitGroup& ge = english.groups.back();
            // The group's base comes first; a first unit with size 0.0254 or offset 32 is refused.
            if (ge.units.empty() && (size != 1.0 || offset != 0.0))
                return fail(QStringLiteral("the first unit of a group is its base: size 1, offset 0"));
            Unit u;
            u.kind = uint8_t(kind);
            // For size "0.0254*12" the factor is 1/0.3048 ≈ 3.2808.
            u.factor = 1.0 / size;
            u.offset = offset;
            // Only the base unit starts with value 1; every other unit starts with 0.
            u.value = ge.units.empty() ? 1.0 : 0.0;
            u.symbol = f[6];
            u.name = f[4];
            ge.units.push_back(u);
            // The same Unit, with only its name changed, goes to the Chinese group, so both tables
            // hold identical numbers.
            u.name = f[5];
            chinese.groups.back().units.push_back(u);
        } else {
            return fail(QStringLiteral("unknown record ") + f[0]);
        }
    }
    // A source with only a title, or with nothing at all, is refused.
    if (english.groups.empty()) {
        error = QStringLiteral("no groups");
        return false;
    }
    return true;
}

}  // namespace toliva
