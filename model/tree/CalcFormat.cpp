/*
 * Turns a computed double into the elements of a calculation result. FormatCalcResultText chooses
 * a printf format, applies the angle or ratio scaling and upper-cases the text. FormatCalcResult
 * then moves a caret out of the old chains, deletes them and builds one new chain from that text.
 * Infinities, NaN and an exponent become operator, character and superscript elements.
 */
#include "CalcFormat.h"

#include "EqElement.h"
#include "EqModel.h"
#include "EqTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace toliva {
namespace {

// Indexed by the format option minus 1: indices 0 to 8 fix 1 to 9 decimals.
constexpr const char* kFormats[13] = {"%.1f", "%.2f", "%.3f", "%.4f", "%.5f", "%.6f", "%.7f",
                                      "%.8f", "%.9f", "%g",   "%E",   "%f",   "%.0f"};
constexpr uint16_t kMinus = EqTypeOperatorMinus;
constexpr uint16_t kPlus = EqTypeOperatorPlus;
constexpr int32_t kTimes = EqTypeOperatorTimes;
constexpr int32_t kSuperscript = EqTypeSuperscript;
constexpr char16_t kInfinity = 0x221E;

QString formatNumber(const char* format, double v) {
    // Special values bypass snprintf so their text is fixed, and the later upper-casing turns it
    // into the INF and NAN that FormatCalcResult looks for.
    if (std::isnan(v)) return QStringLiteral("nan");
    if (std::isinf(v)) return v < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    char buf[512];
    std::snprintf(buf, sizeof buf, format, v);
    return QString::fromLatin1(buf);
}

// The search starts at the parent, so e never counts as inside itself, and a null e is never
// inside.
bool isInside(const EqElement* e, const EqElement* ancestor) {
    for (const EqElement* p = e ? e->parent : nullptr; p; p = p->parent)
        if (p == ancestor) return true;
    return false;
}

EqElement* appendText(EqElement* parent, EqElement* pred, const QString& text) {
    // Each UTF-16 unit becomes one upright character element linked after the last; empty text
    // returns pred unchanged.
    for (QChar c : text) pred = NewChildElement(parent, EqTypeCharUpright, c.unicode(), pred);
    return pred;
}

// The sign and digits of a plain number.
EqElement* appendNumber(EqElement* parent, EqElement* pred, const QString& text) {
    if (text.startsWith(QLatin1Char('-'))) {
        pred = NewChildElement(parent, kMinus, 0, pred);
        return appendText(parent, pred, text.mid(1));
    }
    return appendText(parent, pred, text);
}

}  // namespace

QString FormatCalcResultText(double value, int format, int angle, int defaultIndex) {
    // Format 3 gives index 2, "%.3f"; format 0 takes defaultIndex as it is; format 20 clamps to
    // 12, "%.0f".
    const int index = std::clamp(format == 0 ? defaultIndex : format - 1, 0, 12);
    const char* f = kFormats[index];
    const double pi = std::numbers::pi;
    QString text;
    switch (angle) {
    case 1: text = formatNumber(f, value * 180 / pi) + QChar(0x00B0); break;
    case 2: {
        // Whole seconds first, so 1.5 degrees shows 1°30′0″ and not 1°29′60″.
        const double s = std::round(value * 648000 / pi);
        if (!std::isfinite(s)) {
            text = formatNumber(f, s);
            break;
        }
        // trunc rounds toward zero, so a negative angle gives every part a minus sign: -5400 s
        // shows -1°-30′0″.
        const double m = std::trunc(s / 60);
        const double d = std::trunc(s / 3600);
        text = formatNumber("%.0f", d) + QChar(0x00B0) + formatNumber("%.0f", m - 60 * d) + QChar(0x2032) +
               formatNumber("%.0f", s - 60 * m) + QChar(0x2033);
        break;
    }
    case 3: text = formatNumber(f, value * 100) + QLatin1Char('%'); break;
    case 4: text = formatNumber(f, value * 1000) + QChar(0x2030); break;
    default: text = formatNumber(f, value); break;
    }
    return text.toUpper();
}

void FormatCalcResult(EqElement* result, double value, int format, int angle) {
    if (!result || result->type != EqTypeCalcResult) return;
    EqModel* eq = result->owner;
    // The caret moves before the chains are deleted, so it does not stay on an element of the old
    // chains.
    if (eq && isInside(eq->caret, result)) eq->caret = result;
    // Without an equation the default index 9 gives "%g".
    const int defaultIndex = eq ? eq->settings.options[6] : 9;
    const QString text = FormatCalcResultText(value, format, angle, defaultIndex);

    DeleteChildChains(result);
    EqElement* head = NewChildElement(result, EqTypeChainHead, 0, nullptr);
    EqElement* pred = head;
    // Tested before "INF", which it contains.
    if (text.contains(QLatin1String("-INF"))) {
        pred = NewChildElement(result, kMinus, 0, pred);
        NewChildElement(result, EqTypeCharUpright, kInfinity, pred);
        return;
    }
    if (text.contains(QLatin1String("INF"))) {
        pred = NewChildElement(result, kPlus, 0, pred);
        NewChildElement(result, EqTypeCharUpright, kInfinity, pred);
        return;
    }
    if (text.contains(QLatin1String("NAN"))) {
        appendText(result, pred, QStringLiteral("Syntax Error"));
        return;
    }
    // The search starts at 1: "1.5E+03" splits at 3 into the mantissa "1.5" and the exponent
    // "+03".
    const int ePos = text.indexOf(QLatin1Char('E'), 1);
    if (ePos < 0) {
        appendNumber(result, pred, text);
        return;
    }
    pred = appendNumber(result, pred, text.left(ePos));
    // The exponent: an optional sign and its digits.
    const QString rest = text.mid(ePos + 1);
    int i = 0;
    bool negative = false;
    if (i < rest.size() && (rest[i] == QLatin1Char('-') || rest[i] == QLatin1Char('+')))
        negative = rest[i++] == QLatin1Char('-');
    long long exponent = 0;
    // Digits stop at the first non-digit or once the value reaches 100000; "+03" gives 3.
    for (; i < rest.size() && rest[i].isDigit() && exponent < 100000; ++i)
        exponent = exponent * 10 + rest[i].digitValue();
    // A zero exponent, as in "1E+00", shows only the mantissa.
    if (exponent == 0) return;
    pred = NewChildElement(result, kTimes, 0, pred);
    pred = appendText(result, pred, QStringLiteral("10"));
    EqElement* sup = NewChildElement(result, kSuperscript, 0, pred);
    EqElement* supHead = NewChildElement(sup, EqTypeChainHead, 0, nullptr);
    EqElement* p = supHead;
    if (negative) p = NewChildElement(sup, kMinus, 0, p);
    appendText(sup, p, QString::number(exponent));
}

}  // namespace toliva
