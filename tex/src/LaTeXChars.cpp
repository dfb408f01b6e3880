// The LaTeX writer's characters and spaces: one character's text and class,
// runs of neighbouring characters, function names and accents.
#include "LaTeXWriter.h"

#include "tex/LaTeX.h"

#include "model/tree/EqElement.h"
#include "model/tree/EqTypes.h"
#include "tex/TeXCode.h"

#include <cmath>

namespace toliva {
namespace {

QString spaceText(const EqElement* e) {
    switch (e->type) {
    case EqTypeSpaceNegThin: return QStringLiteral("\\!");
    case EqTypeSpaceHair: return QStringLiteral("\\!\\:");
    case EqTypeSpaceThin: return QStringLiteral("\\,");
    case EqTypeSpaceMedium: return QStringLiteral("\\:");
    case EqTypeSpaceThick: return QStringLiteral("\\;");
    case EqTypeSpaceThird:
        // A bare blank would read as nothing: a control space instead. Each
        // of two or more in a row is one too, since "\,\," reads back as
        // two thin spaces.
        if (e->prev && (e->prev->type == EqTypeCharUpright || e->prev->type == EqTypeSpaceThird))
            return QStringLiteral("\\ ");
        if (e->next && e->next->type == EqTypeSpaceThird) return QStringLiteral("\\ ");
        return QStringLiteral("\\,\\,");
    case EqTypeSpaceQuad: return QStringLiteral("\\quad ");
    case EqTypeSpaceQquad: return QStringLiteral("\\qquad ");
    case EqTypeSpaceHalf: return QStringLiteral("\\enspace ");
    default: break;
    }
    // Custom space: amount, unit by the low four bits, command by bits 8-11.
    static const char* const kUnits[] = {"em", "mu", "ex", "pc", "pt", "px", "in", "mm", "cm"};
    float amount = GetSpaceAmount(e);
    if (!std::isfinite(amount)) amount = 0;
    const int unit = e->ch & 0x0F;
    const QString value = QString::asprintf("%g", double(amount)) + QLatin1String(unit <= 8 ? kUnits[unit] : "em");
    // The commands of math units (\mkern, \mskip, \mspace) take only mu,
    // the others anything but mu: each is written as its sibling when the
    // unit is the other kind.
    const bool mu = unit == 1;
    switch ((e->ch >> 8) & 0x0F) {
    case 1: return (mu ? QStringLiteral("\\mspace{") : QStringLiteral("\\hspace{")) + value + QLatin1Char('}');
    case 2: return (mu ? QStringLiteral("\\mkern ") : QStringLiteral("\\kern ")) + value + QLatin1Char(' ');
    case 3: return (mu ? QStringLiteral("\\mskip ") : QStringLiteral("\\hskip ")) + value + QLatin1Char(' ');
    case 4: return (mu ? QStringLiteral("\\mkern ") : QStringLiteral("\\kern ")) + value + QLatin1Char(' ');
    case 5: return (mu ? QStringLiteral("\\mskip ") : QStringLiteral("\\hskip ")) + value + QLatin1Char(' ');
    default: return (mu ? QStringLiteral("\\mspace{") : QStringLiteral("\\hspace{")) + value + QLatin1Char('}');
    }
}

const char* greekCapitalName(char16_t c) {
    switch (c) {
    case 0x0393: return "Gamma";
    case 0x0394: return "Delta";
    case 0x0398: return "Theta";
    case 0x039B: return "Lambda";
    case 0x039E: return "Xi";
    case 0x03A0: return "Pi";
    case 0x03A3: return "Sigma";
    case 0x03A6: return "Phi";
    case 0x03A8: return "Psi";
    case 0x03A9: return "Omega";
    case 0x03D2: return "Upsilon";
    default: return nullptr;
    }
}

bool isRunClass(int c) { return (c >= 1 && c <= 4) || c == 16 || c == 17; }

bool isCJK(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xFF00 && u <= 0xFFEF);
}

bool holdsCJK(QStringView s) {
    for (QChar c : s)
        if (isCJK(c)) return true;
    return false;
}

QString plainPart(QStringView part) {
    const bool cjk = holdsCJK(part);
    return (cjk ? QStringLiteral("\\text{") : QStringLiteral("\\mathrm{")) + part.toString() + QLatin1Char('}');
}

bool onlyDigitsAndPunctuation(QStringView s) {
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (!(u >= '0' && u <= '9') && !IsPunctuationChar(u)) return false;
    }
    return true;
}

// Besides the names of the editor's own list, every function name LaTeX
// defines is written as its command: as \mathrm{..} it would lose the
// operator's spacing ("\mathrm{gcd}x" sets no space before x).
const char* const kFunctionNames[] = {
    "ln",   "sinh", "cosh", "tanh", "coth", "sech",   "csch",   "sin",    "cos",    "sec",    "csc",    "tan",
    "cot",  "exp",  "lg",   "log",  "lim",  "liminf", "limsup", "max",    "min",    "abs",    "det",    "asin",
    "acos", "atan", "acot", "asec", "acsc", "arcsin", "arccos", "arctan", "arccot", "arcsec", "arccsc", "diag",
    "sgn",  "arg",  "deg",  "dim",  "gcd",  "hom",    "inf",    "ker",    "Pr",     "sup",
};

// Names without a command in LaTeX (and "\abs" of the physics package
// means bars around its argument): written as upright letters.
bool upright(const char* name) {
    static const char* const kUpright[] = {"diag", "asin", "acos", "atan", "acot", "asec", "acsc", "abs"};
    for (const char* u : kUpright)
        if (qstrcmp(u, name) == 0) return true;
    return false;
}

bool isLiteralLetter(const QString& text, const QList<bool>& literal, qsizetype i) {
    return literal[i] && text[i].isLetter();
}

const char* wholeName(QStringView word) {
    for (const char* name : kFunctionNames)
        if (word == QLatin1String(name)) return name;
    return nullptr;
}

// The function names that a word of letters spells one after another, the
// longest first where two readings exist ("sincos" is \sin\cos, "sinh" is
// itself); none when some letters are left over ("second" is no secant).
QList<const char*> namesOf(QStringView word) {
    if (word.isEmpty()) return {};
    if (const char* name = wholeName(word)) return {name};
    // Longest names first, so "liminfsup" reads liminf, sup.
    for (qsizetype len = word.size() - 1; len >= 2; --len) {
        const char* name = wholeName(word.left(len));
        if (!name) continue;
        QList<const char*> rest = namesOf(word.mid(len));
        if (rest.isEmpty()) continue;
        rest.prepend(name);
        return rest;
    }
    return {};
}

// The word of literal letters starting at pos: empty when a letter stands
// right before pos (the word starts earlier).
QStringView wordAt(const QString& text, const QList<bool>& literal, qsizetype pos) {
    if (!isLiteralLetter(text, literal, pos) || (pos > 0 && isLiteralLetter(text, literal, pos - 1))) return {};
    qsizetype end = pos;
    while (end < text.size() && isLiteralLetter(text, literal, end)) ++end;
    return QStringView(text).mid(pos, end - pos);
}

// What may follow a name as it is: digits, punctuation and round brackets,
// which read back as the same upright characters. A square bracket stays
// inside \mathrm{..}: it could close an optional argument around the run.
bool plainAfterName(QStringView s) {
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u != '(' && u != ')' && !(u >= '0' && u <= '9') && !IsPunctuationChar(u)) return false;
    }
    return true;
}

const char* accentCommand(uint8_t code) {
    switch (code) {
    case 1: return "\\dot";
    case 2: return "\\ddot";
    case 3: return "\\dddot";
    case 4: return "\\ddddot";
    case 5: return "\\vec";
    case 11: return "\\bar";
    case 12: return "\\tilde";
    case 13: return "\\hat";
    case 14: return "\\check";
    case 16: return "\\breve";
    case 20: return "\\mathring";
    case 21: return "\\grave";
    case 22: return "\\acute";
    case 25: return "\\overbridge";
    case 26: return "\\overstar";
    case 27: return "\\not";
    case 139: return "\\ul";
    default: return nullptr;
    }
}

// Primes, and the apostrophe, which is written as TeX's prime.
bool isPrimeChar(const EqElement* e) {
    return e && IsCharType(e->type) && ((e->ch >= 0x2032 && e->ch <= 0x2034) || e->ch == u'\'');
}

// Whether the LaTeX of e ends in a superscript, on which a prime written
// right after it would be a second one.
bool endsInSuperscript(const EqElement* e) {
    switch (e->type) {
    case EqTypeSuperscript:
    case EqTypeSubSuperscript:
    case EqTypeBarScripts:
    case EqTypeSideScripts:
    case EqTypePreSuperscript:
    case EqTypePreScripts: return true;
    case EqTypeOverScript:
    case EqTypeOverUnderScript: return e->ch == 1;  // "\mathop {..}^.."
    default: return isPrimeChar(e);
    }
}

// Whether e stands in the run of primes that begins a script's chain.
bool leadsScript(const EqElement* e) {
    const EqElement* p = e;
    while (p->prev && p->prev->type != EqTypeChainHead) {
        p = p->prev;
        if (!isPrimeChar(p) || p->ch == u'\'') return false;
    }
    return e->parent && IsRaisedScriptType(e->parent->type);
}

// Primes after their base are TeX's primes "'", which set them raised and
// small; "\prime" is the full-size sign on the baseline, right only where a
// prime starts its chain, a script of its own ("f^{\prime}"), or carries a
// superscript of its own ("'^2" would be one superscript, the prime and the
// 2 together). After a superscript, or another prime, primes take an empty
// base, so that they are no second superscript.
QString primeText(const EqElement* e) {
    const EqElement* prev = e->prev;
    const EqElement* next = e->next;
    const bool starts = !prev || prev->type == EqTypeChainHead;
    // Primes that are a script themselves ("y^{\prime\prime}") are the
    // sign: "'" there would be a script of the script, "{}'" a prime on an
    // empty base in script size. A double or triple prime there is written
    // as the primes it is drawn as.
    if (leadsScript(e) && e->payload.empty()) {
        const int count = e->ch == 0x2032 ? 1 : e->ch == 0x2033 ? 2 : 3;
        QString text = QStringLiteral("\\prime").repeated(count);
        if (!isPrimeChar(next)) text += QLatin1Char(' ');
        return text;
    }
    QString text;
    switch (e->ch) {
    case 0x2032:
        if (starts || !e->payload.empty() ||
            (next && (next->type == EqTypeSuperscript || next->type == EqTypeSubSuperscript)))
            return QStringLiteral("\\prime ");
        text = QStringLiteral("'");
        break;
    case 0x2033: text = QStringLiteral("'' "); break;
    default: text = QStringLiteral("''' "); break;
    }
    if (!starts && endsInSuperscript(prev)) text.prepend(QStringLiteral("{}"));
    return text;
}

// A member of a run stands for itself when its text is its own character.
bool isLiteral(const EqElement* e, const QString& text) { return text.size() == 1 && text[0].unicode() == e->ch; }

}  // namespace

QString WriteLaTeXChar(const TeXWriteContext& ctx, const EqElement* e, int* classCode) {
    const int t = e->type;
    if (IsSpaceType(t)) {
        *classCode = LaTeXClassAlone;
        return spaceText(e);
    }
    *classCode = t;
    const char16_t c = e->ch;
    // Control characters have no LaTeX form (and the reader drops them).
    if (c < 0x20) return {};
    auto alone = [&](const QString& text) {
        *classCode = LaTeXClassAlone;
        return text;
    };
    // Written alone; a face other than the running one goes around it.
    auto aloneInFace = [&](QString text) {
        *classCode = LaTeXClassAlone;
        if (t == EqTypeCharBold || t == EqTypeCharBoldItalic || t == EqTypeCharSans || t == EqTypeCharMono)
            ChopTrailingBlank(&text);
        switch (t) {
        case EqTypeCharBold: return QStringLiteral("\\mathbf{") + text + QLatin1Char('}');
        case EqTypeCharBoldItalic: return QStringLiteral("\\boldsymbol{") + text + QLatin1Char('}');
        case EqTypeCharSans: return QStringLiteral("\\mathsf{") + text + QLatin1Char('}');
        case EqTypeCharMono: return QStringLiteral("\\mathtt{") + text + QLatin1Char('}');
        default: return text;
        }
    };
    switch (c) {
    case u' ': return alone(QStringLiteral("\\ "));
    case u'!':
    case u'*':
    case u',':
    case u'.':
    case u'/':
    case u':':
    case u';':
    case u'?':
    case u'@':
    case u'|': return aloneInFace(QString(QChar(c)));
    // A bare '~' would read as a tie, a space.
    case u'~': return aloneInFace(QStringLiteral("\\symbol{\"7E} "));
    // In a face, a bare '+', '<', '=' or '>' would read as an operator and a
    // bare quote as a prime, outside the face: the character is written by
    // its code.
    case u'+':
    case u'<':
    case u'=':
    case u'>':
    case u'\'':
        if (t == EqTypeCharBold || t == EqTypeCharBoldItalic || t == EqTypeCharSans || t == EqTypeCharMono)
            return aloneInFace(QStringLiteral("\\symbol{\"%1}").arg(QString::number(int(c), 16).toUpper()));
        break;
    case u'\\': return alone(QString(QChar(c)));
    case u'#':
    case u'$':
    case u'%':
    case u'&':
    case u'_':
    case u'{':
    case u'}': return aloneInFace(QLatin1Char('\\') + QChar(c));
    case u'-': return aloneInFace(QStringLiteral("\\-"));
    // A bare '^' would read as a superscript.
    case u'^': return aloneInFace(QStringLiteral("\\symbol{\"5E} "));
    case 0x00B0: return alone(QStringLiteral("\\degree "));
    case 0x2032:
    case 0x2033:
    case 0x2034: return alone(primeText(e));
    default: break;
    }
    if (const char* greek = greekCapitalName(c)) {
        if (t == EqTypeCharUpright || t == EqTypeCharBold) {
            if (t == EqTypeCharUpright) *classCode = LaTeXClassGreekUpright;
            return QLatin1Char('\\') + QLatin1String(greek) + QLatin1Char(' ');
        }
        if (t == EqTypeCharItalic || t == EqTypeCharBoldItalic)
            return QStringLiteral("\\var") + QLatin1String(greek) + QLatin1Char(' ');
    }
    int cls = t;
    QString name;
    if (ctx.names && ctx.names->TeXNameOfChar(c, t, &cls, &name)) {
        // The name alone would read as the operator, or as the upright
        // character.
        if (cls == LaTeXClassNamedSymbol && t == EqTypeCharUpright && LaTeXOperatorOfOrdinaryChar(c))
            return alone(QStringLiteral("\\mathord{") + name.trimmed() + QLatin1Char('}'));
        if (cls == LaTeXClassNamedSymbol && t == EqTypeCharItalic && !LaTeXSymbolCharIsItalic(c) &&
            !LaTeXOperatorOfOrdinaryChar(c))
            return alone(QStringLiteral("\\mathit{") + name.trimmed() + QLatin1Char('}'));
        if (cls == LaTeXClassNamedSymbol && (t == EqTypeCharUpright || t == EqTypeCharItalic)) cls = LaTeXClassItalic;
        *classCode = cls;
        return name;
    }
    return QString(QChar(c));
}

bool LaTeXSymbolCharIsItalic(char16_t c) {
    switch (c) {
    case 0x0127:  // ħ
    case 0x0131:  // ı
    case 0x019B:  // ƛ
    case 0x0237:  // ȷ
    case 0x03F1:  // ϱ
    case 0x03F5:  // ϵ
        return true;
    default: return false;
    }
}

QString LaTeXCharacterText(const EqElement* e, const TeXWriteContext& context) {
    int classCode = 0;
    return WriteLaTeXChar(context, e, &classCode);
}

const EqElement* WriteLaTeXCharRun(const TeXWriteContext& ctx, const EqElement* first, QString* out) {
    int c = 0;
    QString text = WriteLaTeXChar(ctx, first, &c);
    const EqElement* last = first;
    if (!isRunClass(c)) {
        if (text == QLatin1String("\\")) text = QStringLiteral("\\backslash ");
    } else if (c == LaTeXClassUpright &&
               (IsNumberCharElement(first) || IsBracketCharElement(first) || IsPunctuationElement(first))) {
        // written alone
    } else {
        QList<bool> literal(text.size(), isLiteral(first, text));
        if (first->payload.empty()) {
            for (const EqElement* q = first->next; q; q = q->next) {
                if (q->alignMark || q->phantomKind() != first->phantomKind() || q->colour != first->colour) break;
                if (!(IsCharType(q->type) || IsSpaceType(q->type)) || !q->payload.empty()) break;
                if (IsNumberCharElement(q) || IsPunctuationElement(q)) break;
                int qc = 0;
                const QString qt = WriteLaTeXChar(ctx, q, &qc);
                if (qc != c) break;
                text += qt;
                literal += QList<bool>(qt.size(), isLiteral(q, qt));
                last = q;
            }
        }
        switch (c) {
        case LaTeXClassBold: text = QStringLiteral("\\mathbf{") + text + QLatin1Char('}'); break;
        case LaTeXClassBoldItalic: text = QStringLiteral("\\boldsymbol{") + text + QLatin1Char('}'); break;
        case LaTeXClassSans: text = QStringLiteral("\\mathsf{") + text + QLatin1Char('}'); break;
        case LaTeXClassMono: text = QStringLiteral("\\mathtt{") + text + QLatin1Char('}'); break;
        case LaTeXClassUpright:
            text = LaTeXFunctionNames(text, literal);
            text.replace(QStringLiteral(" \\"), QStringLiteral("\\"));
            // A subscript beside a name that takes its limit under it
            // ("lim" followed by a subscript, not a limit structure).
            if (last->next && (last->next->type == EqTypeSubscript || last->next->type == EqTypeSubSuperscript)) {
                for (const char* word : {"\\lim ", "\\max ", "\\min ", "\\inf ", "\\sup "}) {
                    if (text.endsWith(QLatin1String(word))) {
                        text.chop(1);
                        text += QStringLiteral("\\nolimits ");
                        break;
                    }
                }
            }
            break;
        default: break;
        }
    }
    // Only characters carry accents; a custom space's payload is its amount.
    *out = IsCharType(first->type) ? ApplyLaTeXAccents(first, text) : text;
    return last;
}

QString LaTeXFunctionNames(const QString& text, const QList<bool>& literalIn) {
    const QList<bool> literal = literalIn.size() == text.size() ? literalIn : QList<bool>(text.size(), true);
    QString out;
    qsizetype from = 0;
    bool afterName = false;
    while (from < text.size()) {
        const QStringView rest = QStringView(text).mid(from);
        // What follows a name and holds no letter ("\sin(") stays as it is.
        if (onlyDigitsAndPunctuation(rest) || (afterName && plainAfterName(rest))) {
            out += rest;
            break;
        }
        QList<const char*> names;
        qsizetype pos = from;
        QStringView word;
        for (; pos < text.size(); ++pos) {
            word = wordAt(text, literal, pos);
            if (!word.isEmpty() && !(names = namesOf(word)).isEmpty()) break;
        }
        if (names.isEmpty()) {
            QString plain = rest.toString();
            ChopTrailingBlank(&plain);
            out += plainPart(plain);
            break;
        }
        if (pos > from) out += plainPart(QStringView(text).mid(from, pos - from));
        for (const char* name : names) {
            if (upright(name)) out += QStringLiteral("\\mathrm{") + QLatin1String(name) + QLatin1Char('}');
            else out += QLatin1Char('\\') + QLatin1String(name) + QLatin1Char(' ');
        }
        from = pos + word.size();
        afterName = true;
    }
    return out;
}

namespace {
struct AccentOver {
    int code;
    char16_t ch;
    const char* command;
};
const AccentOver kAccentsOver[] = {
    {1, 0x02D9, "\\dot"},       {2, 0x00A8, "\\ddot"},   {3, 0x20DB, "\\dddot"},
    {4, 0x20DC, "\\ddddot"},    {14, 0x02C7, "\\check"}, {16, 0x02D8, "\\breve"},
    {20, 0x02DA, "\\mathring"}, {21, u'`', "\\grave"},   {22, 0x00B4, "\\acute"},
};
}  // namespace

char16_t LaTeXAccentOverChar(int code) {
    for (const AccentOver& a : kAccentsOver)
        if (a.code == code) return a.ch;
    return 0;
}

const char* LaTeXAccentOverCommand(char16_t ch) {
    for (const AccentOver& a : kAccentsOver)
        if (a.ch == ch) return a.command;
    return nullptr;
}

namespace {
// Accent marks without a command of their own, set by the accents package:
// \accentset{mark}{..} over the symbol, \underaccent{mark}{..} under it.
// Each mark is written as it stands here and read back by the same text.
struct AccentSet {
    uint8_t code;
    const char* mark;
};
const AccentSet kAccentSets[] = {
    {6, "\\leftarrow"},
    {7, "\\rightharpoonup"},
    {8, "\\leftharpoonup"},
    {9, "\\leftrightarrow"},
    {10, "\\leftrightharpoons"},
    {15, "\\frown"},
    {17, "\\wedge"},
    {18, "\\vee"},
    {19, "\\sim"},
    {23, "\\twoheadrightarrow"},
    {24, "\\rightharpoonup\\mkern-14mu\\rightharpoonup"},
    {129, "\\dot"},
    {130, "\\ddot"},
    {131, ".\\mkern-1mu.\\mkern-1mu."},
    {132, ".\\mkern-1mu.\\mkern-1mu.\\mkern-1mu."},
    {133, "\\rightarrow"},
    {134, "\\leftarrow"},
    {135, "\\rightharpoondown"},
    {136, "\\leftharpoondown"},
    {137, "\\leftrightarrow"},
    {138, "\\leftrightharpoons"},
    {140, "\\tilde"},
    {141, "\\hat"},
    {142, "\\check"},
    {143, "\\frown"},
    {144, "\\breve"},
    {145, "\\wedge"},
    {146, "\\vee"},
    {147, "\\sim"},
    {148, "\\mathring"},
    {149, "\\grave"},
    {150, "\\acute"},
    {151, "\\twoheadrightarrow"},
    {152, "\\rightharpoondown\\mkern-14mu\\rightharpoondown"},
    {153, "\\sqcup"},
    {154, "*"},
};
}  // namespace

const char* LaTeXAccentSetMark(int code) {
    for (const AccentSet& a : kAccentSets)
        if (a.code == code) return a.mark;
    return nullptr;
}

int LaTeXAccentSetCode(QStringView mark, bool under) {
    QString plain;
    for (QChar c : mark)
        if (!c.isSpace()) plain += c;
    for (const AccentSet& a : kAccentSets)
        if ((a.code > 128) == under && plain == QLatin1String(a.mark)) return a.code;
    return 0;
}

QString ApplyLaTeXAccents(const EqElement* e, const QString& text) {
    if (e->payload.empty()) return text;
    QString out = text;
    for (uint8_t code : e->payload) {
        if (const char* command = accentCommand(code))
            out = QLatin1String(command) + QLatin1Char('{') + out + QLatin1Char('}');
        else if (const char* mark = LaTeXAccentSetMark(code))
            out = QLatin1String(code > 128 ? "\\underaccent{" : "\\accentset{") + QLatin1String(mark) +
                  QLatin1String("}{") + out + QLatin1Char('}');
    }
    // " }" becomes "}", except for a control space "\ ".
    QString cleaned;
    cleaned.reserve(out.size());
    for (qsizetype i = 0; i < out.size(); ++i) {
        const bool blankBeforeBrace = out[i] == QLatin1Char(' ') && i + 1 < out.size() &&
                                      out[i + 1] == QLatin1Char('}') && !(i > 0 && out[i - 1] == QLatin1Char('\\'));
        if (!blankBeforeBrace) cleaned += out[i];
    }
    return cleaned;
}

}  // namespace toliva
