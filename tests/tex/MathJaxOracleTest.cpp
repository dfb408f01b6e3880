// A second opinion on the LaTeX reader: MathJax (npm package mathjax-full,
// pinned in tools/mathjax, run by node) turns the same TeX into MathML, our
// MathML reader reads that, and both trees must agree in their letters,
// digits, operators and structure. Formulas: the shared corpus, and every
// command of the TeX name table in the argument forms it takes.
//
// Trees are compared through a canonical text (OracleText) that leaves out
// what the two ways legitimately differ in: spacing, italic against upright,
// colours, phantoms, size switches, how a bracket pairs with its content,
// where a big operator's operand ends and whether its limits sit beside it,
// cell boundaries of aligned rows; and that gives one form to what MathJax
// writes otherwise than our model holds it: accents (a plain mover/munder
// with the accent character), primes (a superscript), big operators without
// an operand (a plain character), the sans-serif letters (glyphs), "*" (the
// asterisk operator). Every other difference is a fault of one of the
// readers or is listed, with its reason, in the one exception table,
// tests/tex/oracle/OracleExceptions.inc.
//
// TOLIVA_ORACLE_PRINT=1 prints every formula that differs now as a row of
// that table, ready to paste (the reasons of rows already there are kept),
// with both canonical texts and MathJax's MathML beside it.
#include "LaTeXReaderTestSupport.h"
#include "LaTeXWriter.h"
#include "TeXTestContext.h"
#include "common/TestSupport.h"
#include "model/tree/EqElement.h"
#include "model/tree/EqTypes.h"
#include "platform/MessageSink.h"
#include "tex/LaTeX.h"
#include "tex/MathML.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace toliva::test {
namespace {

// ---- The exception table --------------------------------------------------------------
//
// One row per formula that may differ: the formula's id (corpus: "file:key";
// generated: the TeX itself) or, for the generated set, a command ("\name")
// for all of its forms; and why. A row that no longer matches a difference
// fails the test too, so the table stays the list of what differs now.
struct OracleException {
    const char* id;
    const char* reason;
};

const std::vector<OracleException> kOracleExceptions = {
#include "oracle/OracleExceptions.inc"
};

// ---- Canonical text of a tree ---------------------------------------------------------

QString delimiterText(int code) {
    switch (code) {
    case 1: return QStringLiteral("(");
    case 17: return QStringLiteral(")");
    case 2: return QStringLiteral("[");
    case 18: return QStringLiteral("]");
    case 3: return QStringLiteral("{");
    case 19: return QStringLiteral("}");
    case 4: return QStringLiteral("<");
    case 20: return QStringLiteral(">");
    case 5:
    case 21: return QStringLiteral("|");
    case 6:
    case 22: return QStringLiteral("||");
    case 7: return QStringLiteral("lfloor");
    case 24: return QStringLiteral("rfloor");
    case 8: return QStringLiteral("lceil");
    case 23: return QStringLiteral("rceil");
    case 9: return QStringLiteral("[[");
    case 25: return QStringLiteral("]]");
    default: break;
    }
    if (code > 32) {
        static const char* const pieces[] = {"", "(", ")", "[", "]", "{", "}", "<", ">", "|", "||"};
        const int piece = code & 15;
        if (piece >= 1 && piece <= 10) return QString::fromLatin1(pieces[piece]);
    }
    return QString();
}

// The character as the canonical text shows it: the bracket characters as
// the delimiter codes show them, others as themselves.
QString characterText(char16_t c) {
    switch (c) {
    case u'(': return QStringLiteral("(");
    case u')': return QStringLiteral(")");
    case u'[': return QStringLiteral("[");
    case u']': return QStringLiteral("]");
    case u'{': return QStringLiteral("{");
    case u'}': return QStringLiteral("}");
    case u'|': return QStringLiteral("|");
    case 0x2016: return QStringLiteral("||");
    case u'*': return QStringLiteral("op1245");  // MathJax writes "*" as the asterisk operator
    case 0x27E8:
    case 0x2329: return QStringLiteral("<");
    case 0x27E9:
    case 0x232A: return QStringLiteral(">");
    case 0x230A: return QStringLiteral("lfloor");
    case 0x230B: return QStringLiteral("rfloor");
    case 0x2308: return QStringLiteral("lceil");
    case 0x2309: return QStringLiteral("rceil");
    default: return QString(QChar(c));
    }
}

// A family name for the big operators and integrals, whatever their limits
// and their placement; empty for other types.
QString bigOperatorName(int t) {
    struct Family {
        const char* name;
        std::initializer_list<int> types;
    };
    static const Family families[] = {
        {"sum", {306, 307, 308, 848}},
        {"prod", {309, 310, 311, 849}},
        {"coprod", {312, 313, 314, 850}},
        {"bigcap", {315, 316, 317, 851}},
        {"bigcup", {318, 319, 320, 852}},
        {"bigvee", {321, 322, 323, 853}},
        {"bigwedge", {324, 325, 326, 854}},
        {"bigotimes", {327, 328, 329, 857}},
        {"bigodot", {330, 331, 332, 858}},
        {"bigoplus", {333, 334, 335, 859}},
        {"bigsqcup", {800, 801, 802, 855}},
        {"biguplus", {803, 804, 805, 856}},
        {"int", {288, 289, 290, 769, 773}},
        {"intop", {286, 287, 301, 785, 786}},
        {"oint", {291, 292, 281, 772, 776}},
        {"iint", {293, 294, 282, 777, 779}},
        {"oiint", {295, 296, 283, 778, 780}},
        {"iiint", {297, 298, 284, 781, 783}},
        {"oiiint", {299, 300, 285, 782, 784}},
        {"intclockwise", {302, 303, 280, 771, 775}},
        {"ointctrclockwise", {304, 305, 279, 770, 774}},
        {"lowerint", {274}},
        {"upperint", {275}},
        {"sumlike", {276, 277, 278, 787, 788}},
    };
    for (const Family& f : families)
        for (int type : f.types)
            if (type == t) return QString::fromLatin1(f.name);
    return QString();
}

// The big operator a lone character or glyph stands for (MathJax writes one
// without an operand or with its limits beside it as a plain token).
QString bigOperatorOfCharacter(const EqElement* e) {
    if (IsCharType(e->type)) {
        switch (e->ch) {
        case 0x2211: return QStringLiteral("sum");
        case 0x220F: return QStringLiteral("prod");
        case 0x2210: return QStringLiteral("coprod");
        case 0x22C2: return QStringLiteral("bigcap");
        case 0x22C3: return QStringLiteral("bigcup");
        case 0x22C1: return QStringLiteral("bigvee");
        case 0x22C0: return QStringLiteral("bigwedge");
        case 0x2A02: return QStringLiteral("bigotimes");
        case 0x2A00: return QStringLiteral("bigodot");
        case 0x2A01: return QStringLiteral("bigoplus");
        case 0x2A06: return QStringLiteral("bigsqcup");
        case 0x2A04: return QStringLiteral("biguplus");
        case 0x222B: return QStringLiteral("int");
        case 0x222C: return QStringLiteral("iint");
        case 0x222D: return QStringLiteral("iiint");
        case 0x222E: return QStringLiteral("oint");
        case 0x222F: return QStringLiteral("oiint");
        case 0x2230: return QStringLiteral("oiiint");
        case 0x2A0C: return QStringLiteral("intop");
        default: return QString();
        }
    }
    if (e->type == 6 && e->ch == 176) return QStringLiteral("int");  // the integral sign's glyph
    return QString();
}

// One name for an accent, whether it is a mark on a character (its accent
// code), a wide accent over or under an argument (its element type) or the
// script of an over or under structure (its character, as MathJax writes
// accents: a plain mover or munder). Empty when it is none.
QString accentOfCode(int code) {
    switch (code & 127) {
    case 1: return QStringLiteral("dot");
    case 2: return QStringLiteral("ddot");
    case 3: return QStringLiteral("dddot");
    case 4: return QStringLiteral("ddddot");
    case 5: return QStringLiteral("rarrow");
    case 6: return QStringLiteral("larrow");
    case 7: return QStringLiteral("rharpoon");
    case 8: return QStringLiteral("lharpoon");
    case 9: return QStringLiteral("lrarrow");
    case 11: return QStringLiteral("bar");
    case 12:
    case 19: return QStringLiteral("tilde");
    case 13:
    case 17: return QStringLiteral("hat");
    case 14:
    case 18: return QStringLiteral("check");
    case 15: return QStringLiteral("arc");
    case 16: return QStringLiteral("breve");
    case 20: return QStringLiteral("ring");
    case 21: return QStringLiteral("grave");
    case 22: return QStringLiteral("acute");
    default: return QString();
    }
}

QString accentOfWideType(int type) {
    const int over = type >= 224 && type <= 235 ? type - 16 : type;
    switch (over) {
    case 208: return QStringLiteral("arc");
    case 209: return QStringLiteral("tilde");
    case 210: return QStringLiteral("bracket");
    case 211: return QStringLiteral("hat");
    case 212: return QStringLiteral("rarrow");
    case 213: return QStringLiteral("lrarrow");
    case 214: return QStringLiteral("larrow");
    case 215: return QStringLiteral("rharpoon");
    case 216: return QStringLiteral("brace");
    case 217: return QStringLiteral("bar");
    case 218: return QStringLiteral("dbar");
    case 219: return QStringLiteral("tortoise");
    default: return QString();
    }
}

QString accentOfScript(const EqElement* head) {
    const EqElement* e = head ? head->next : nullptr;
    if (!e || e->next || !e->children.empty()) return QString();
    if (e->type == 6) {
        switch (e->ch) {
        case 233: return QStringLiteral("larrow");
        case 235: return QStringLiteral("rarrow");
        case 237: return QStringLiteral("lrarrow");
        default: return QString();
        }
    }
    if (e->type == 1052) return QStringLiteral("tilde");
    if (e->type == 1043) return QStringLiteral("bar");
    if (!IsCharType(e->type)) return QString();
    switch (e->ch) {
    case 0x2D9: return QStringLiteral("dot");
    case 0xA8: return QStringLiteral("ddot");
    case 0x20DB: return QStringLiteral("dddot");
    case 0x20DC: return QStringLiteral("ddddot");
    case 0x20D7:
    case 0x2192: return QStringLiteral("rarrow");
    case 0x20D6:
    case 0x2190: return QStringLiteral("larrow");
    case 0x20E1:
    case 0x2194: return QStringLiteral("lrarrow");
    case 0x20D1:
    case 0x21C0: return QStringLiteral("rharpoon");
    case 0x20D0:
    case 0x21BC: return QStringLiteral("lharpoon");
    case 0xAF:
    case 0x2015:
    case 0x203E:
    case u'_': return QStringLiteral("bar");
    case u'~':
    case 0x2DC:
    case 0x303: return QStringLiteral("tilde");
    case u'^':
    case 0x2C6:
    case 0x302: return QStringLiteral("hat");
    case 0x2C7: return QStringLiteral("check");
    case 0x2D8:
    case 0x306: return QStringLiteral("breve");
    case 0x2DA: return QStringLiteral("ring");
    case u'`':
    case 0x2CB: return QStringLiteral("grave");
    case 0xB4:
    case 0x2CA: return QStringLiteral("acute");
    case 0x23DE:
    case 0x23DF: return QStringLiteral("brace");
    case 0x23B4:
    case 0x23B5: return QStringLiteral("bracket");
    case 0x311:
    case 0x23DC:
    case 0x23DD: return QStringLiteral("arc");
    case 0x23E0:
    case 0x23E1: return QStringLiteral("tortoise");
    case 0x33F: return QStringLiteral("dbar");
    default: return QString();
    }
}

int extensibleArrow(const EqElement* base, bool under) {
    if (base->type == 1049) return 553;
    if (base->type == 1052) return under ? 643 : 642;
    if (base->type < 6 || base->type > 8) return 0;  // the arrows' glyphs
    switch (base->ch) {
    case 233: return under ? 635 : 625;
    case 235: return under ? 634 : 624;
    case 237: return under ? 636 : 626;
    case 251: return under ? 638 : 632;
    case 253: return under ? 637 : 627;
    case 255: return under ? 639 : 633;
    default: return 0;
    }
}

class OracleText {
public:
    QString of(const EqModel& eq) {
        QStringList lines;
        for (const EqElement* line : eq.lines) {
            m_out.clear();
            chain(line);
            lines << m_out.join(QLatin1Char(' '));
        }
        while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines.join(QStringLiteral(" \\\\ "));
    }

private:
    QStringList m_out;

    static bool onlyPrimes(const EqElement* head) {
        const EqElement* e = head ? head->next : nullptr;
        if (!e) return false;
        for (; e; e = e->next)
            if (!IsCharType(e->type) || e->ch < 0x2032 || e->ch > 0x2034) return false;
        return true;
    }

    void chain(const EqElement* head) {
        for (const EqElement* e = head ? head->next : nullptr; e; e = e->next) {
            const QString big = (e->payload.empty() && (e->phantom & 3) == 0) ? bigOperatorOfCharacter(e) : QString();
            if (big.isEmpty()) {
                element(e);
                continue;
            }
            // A big operator's character with its scripts beside it: the
            // operator with those limits.
            m_out << big;
            if (e->next && e->next->type >= 173 && e->next->type <= 175) {
                e = e->next;
                for (const EqElement* c : e->children) group(c);
            }
        }
    }

    // An accent over (or, under, "u") the content.
    void accent(const QString& name, bool under, const std::function<void()>& content) {
        m_out << (under ? QStringLiteral("uacc") : QStringLiteral("acc")) << QStringLiteral("{");
        content();
        m_out << QStringLiteral("}") << name;
    }

    void group(const EqElement* head) {
        m_out << QStringLiteral("{");
        chain(head);
        m_out << QStringLiteral("}");
    }

    // A character with its accent marks, each as the accent over what the
    // marks before it made.
    void accented(const QString& text, const std::vector<uint8_t>& accents) {
        QStringList made = {text};
        for (uint8_t code : accents) {
            const QString name = accentOfCode(code);
            if (name.isEmpty()) {
                made.last() += QStringLiteral("/a%1").arg(code);
                continue;
            }
            made = QStringList{code >= 128 ? QStringLiteral("uacc") : QStringLiteral("acc"), QStringLiteral("{")} +
                   made + QStringList{QStringLiteral("}"), name};
        }
        m_out << made;
    }

    void element(const EqElement* e) {
        const int t = e->type;
        if ((e->phantom & 3) != 0) return;  // invisible
        if (t == 0) {
            for (const EqElement* c : e->children) chain(c);
            return;
        }
        if (IsCharType(t)) {
            // Blanks, whatever their width, are spacing.
            if (e->ch == u' ' || e->ch == 0xA0 || (e->ch >= 0x2000 && e->ch <= 0x200B) || e->ch == 0x205F) return;
            QString text = characterText(e->ch);
            if (t == 3 || t == 4) text += QStringLiteral("/b");
            if (t == 16) text += QStringLiteral("/sf");
            if (t == 17) text += QStringLiteral("/tt");
            accented(text, e->payload);
            return;
        }
        if (t >= 96 && t <= 105) return;  // spaces
        if (t == 6 && (e->ch == 381 || e->ch == 382) && e->payload.empty()) {
            m_out << (e->ch == 381 ? QStringLiteral("<") : QStringLiteral(">"));  // the angle brackets' glyphs
            return;
        }
        if (t == 6 && e->ch >= 383 && e->ch <= 434) {
            // The sans-serif letters as glyphs: the same letters as
            // characters in the sans-serif style.
            const char16_t letter = e->ch <= 408 ? char16_t(u'A' + e->ch - 383) : char16_t(u'a' + e->ch - 409);
            accented(QString(QChar(letter)) + QStringLiteral("/sf"), e->payload);
            return;
        }
        if (t >= 6 && t <= 8) {
            QString text = QStringLiteral("g%1").arg(e->ch);
            if (t != 6) text += QStringLiteral("/t%1").arg(t);
            accented(text, e->payload);
            return;
        }
        if (t >= 1042 && t <= 1289) {
            if (t == 1180) {
                m_out << QStringLiteral("||");  // U+2016, a delimiter or an operator
            } else if (t == 1049 && e->ch == 0xEEFF) {
                m_out << QStringLiteral("op1058");  // "=" struck through is the not-equal sign
            } else {
                m_out << QStringLiteral("op%1").arg(t) + (e->ch == 0xEEFF ? QStringLiteral("/not") : QString());
            }
            return;
        }
        if (t >= 336 && t <= 368) {
            // Flattened: which characters pair as a bracket is the readers' own business.
            const BracketDelimiters d = GetBracketDelimiters(e);
            const QString left = delimiterText(d.left);
            if (!left.isEmpty()) m_out << left;
            for (size_t i = 0; i < e->children.size(); ++i) {
                if (i > 0) m_out << QStringLiteral("|");
                chain(e->children[i]);
            }
            const QString right = delimiterText(d.right);
            if (!right.isEmpty()) m_out << right;
            return;
        }
        if (t == 173 && e->children.size() == 1 && onlyPrimes(e->children[0])) {
            chain(e->children[0]);  // x' is a superscript prime in MathJax, a prime character here
            return;
        }
        if (t >= 369 && t <= 372) {
            // The cells' content in order: an aligned block keeps a row in one
            // chain here where MathJax has a cell for each side of the mark,
            // and a one-cell matrix is only its content.
            if (e->children.size() == 1) {
                chain(e->children[0]);
                return;
            }
            m_out << QStringLiteral("matrix") << QStringLiteral("{");
            for (const EqElement* c : e->children) chain(c);
            m_out << QStringLiteral("}");
            return;
        }
        if (t == 1536) {
            for (const EqElement* c : e->children) chain(c);  // a size switch's group: only a size
            return;
        }
        const QString wide = accentOfWideType(t);
        if (!wide.isEmpty() && e->children.size() == 1) {
            accent(wide, t >= 224, [&] { chain(e->children[0]); });
            return;
        }
        if (t >= 177 && t <= 180 && e->ch == 1 && e->children.size() == 2 && !e->children[1]->next) {
            // \operatorname{..} and \mathop{..} without scripts: the name alone.
            chain(e->children[0]);
            return;
        }
        if ((t == 177 || t == 179) && e->children.size() == 2) {
            // A big operator with one limit over or under it.
            const EqElement* base = e->children[0]->next;
            // An arrow or "=" with text over or under it is an extensible
            // arrow (the MathML reader's arrow rule; "\\stackrel" and
            // "\\overset" keep the over structure).
            const int arrow = base && !base->next ? extensibleArrow(base, t == 179) : 0;
            if (arrow) {
                m_out << QStringLiteral("t%1").arg(arrow);
                group(e->children[1]);
                return;
            }
            if (base && !base->next) {
                const QString big = bigOperatorOfCharacter(base);
                if (!big.isEmpty()) {
                    m_out << big;
                    group(e->children[1]);
                    return;
                }
            }
            // MathJax writes accents as a plain over or under structure.
            const QString name = accentOfScript(e->children[1]);
            if (!name.isEmpty()) {
                accent(name, t == 179, [&] { chain(e->children[0]); });
                return;
            }
        }
        const QString big = bigOperatorName(t);
        if (!big.isEmpty()) {
            // The limits (empty ones left out), then the operand in line: where
            // the operand ends differs between the readers and means nothing.
            m_out << big;
            for (size_t i = 0; i + 1 < e->children.size(); ++i)
                if (e->children[i]->next) group(e->children[i]);
            if (!e->children.empty()) chain(e->children.back());
            return;
        }
        QString name;
        switch (t) {
        case 128:
        case 132: name = QStringLiteral("frac"); break;
        case 136:
        case 137: name = QStringLiteral("sqrt"); break;
        case 173: name = QStringLiteral("^"); break;
        case 174: name = QStringLiteral("_"); break;
        case 175: name = QStringLiteral("^_"); break;
        default: name = QStringLiteral("t%1").arg(t); break;
        }
        // Prescripts read from scripts on an empty base ("{}^{14}_{6}C") are
        // those scripts.
        if (IsPreScriptType(t) && e->ch == kPreScriptsOnEmptyBase)
            name = t == 189 ? QStringLiteral("^") : t == 190 ? QStringLiteral("_") : QStringLiteral("^_");
        m_out << name;
        for (const EqElement* c : e->children) group(c);
    }
};

// ---- The two readings -----------------------------------------------------------------

struct OracleFormula {
    QString id;
    QString tex;
    QString command;  // of a generated formula: the command it tries, "\\name"
};

struct MathJaxReading {
    QString mathml;
    QString error;
};

// The folder of the installed npm packages, or empty when mathjax-full is
// not there.
QString mathJaxModules() {
    const QString folder = QStringLiteral(TOLIVA_MATHJAX_MODULES);
    return QFileInfo::exists(folder + QStringLiteral("/mathjax-full/package.json")) ? folder : QString();
}

// MathJax's MathML of every formula, in one run of node; empty with *problem
// set when node does not run or answers otherwise than it should.
std::vector<MathJaxReading> readWithMathJax(const std::vector<OracleFormula>& formulas, const QString& node,
                                            const QString& modules, QString* problem) {
    QJsonArray input;
    for (const OracleFormula& f : formulas) input.append(f.tex);
    QProcess process;
    process.start(node, {QStringLiteral(TOLIVA_ORACLE_SCRIPT), modules});
    if (!process.waitForStarted(kPatientWaitMs)) {
        *problem = QStringLiteral("node did not start: ") + process.errorString();
        return {};
    }
    process.write(QJsonDocument(input).toJson(QJsonDocument::Compact));
    process.closeWriteChannel();
    if (!process.waitForFinished(kPatientWaitMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        *problem = QStringLiteral("node tex2mml.js failed: ") + QString::fromUtf8(process.readAllStandardError());
        return {};
    }
    const QJsonDocument output = QJsonDocument::fromJson(process.readAllStandardOutput());
    const QJsonArray answers = output.array();
    if (int(answers.size()) != int(formulas.size())) {
        *problem =
            QStringLiteral("node tex2mml.js answered %1 formulas of %2").arg(answers.size()).arg(formulas.size());
        return {};
    }
    std::vector<MathJaxReading> readings;
    for (const QJsonValue& answer : answers) {
        const QJsonObject o = answer.toObject();
        readings.push_back({o.value(QStringLiteral("mml")).toString(), o.value(QStringLiteral("error")).toString()});
    }
    return readings;
}

struct Difference {
    QString id;
    QString command;
    QString tex;
    QString ours;    // canonical text of our LaTeX reading, or why there is none
    QString theirs;  // canonical text of MathJax's MathML as our MathML reader reads it, or why none
    QString mathml;
};

// The canonical text of our LaTeX reader's tree of the TeX, or why there is none.
QString latexReading(const QString& tex) {
    EqModel eq(builtInStyle());
    LaTeXReadResult r;
    ReadLaTeXDocument(tex, &eq, readContext(), &r);
    return r.ok ? OracleText().of(eq) : QStringLiteral("(not read: %1)").arg(r.message);
}

// The canonical text of our MathML reader's tree of the MathML, or why there is none.
QString mathmlReading(const QString& mathml) {
    MathMLReader reader;
    const QByteArray bytes = mathml.toUtf8();
    MathMLReadResult r = ReadMathML(reader, bytes.constData(), size_t(bytes.size()), builtInStyle());
    return r.ok && r.equation ? OracleText().of(*r.equation) : QStringLiteral("(not read: %1)").arg(r.message);
}

// Reads every formula both ways and returns those whose canonical texts differ.
std::vector<Difference> compare(const std::vector<OracleFormula>& formulas,
                                const std::vector<MathJaxReading>& mathjax) {
    std::vector<Difference> differences;
    RecordingMessageSink sink;
    ScopedMessageSink guard(&sink);
    for (size_t i = 0; i < formulas.size(); ++i) {
        const OracleFormula& f = formulas[i];
        const QString ours = latexReading(f.tex);
        const QString theirs = mathjax[i].error.isEmpty() ? mathmlReading(mathjax[i].mathml)
                                                          : QStringLiteral("(MathJax: %1)").arg(mathjax[i].error);
        if (ours != theirs) differences.push_back({f.id, f.command, f.tex, ours, theirs, mathjax[i].mathml});
    }
    return differences;
}

QString cString(const QString& s) {
    QString out;
    for (QChar c : s) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"')) out += QLatin1Char('\\');
        out += c;
    }
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// Checks the differences against the exception table: every difference is
// listed, every row of the set's formulas still differs.
void checkAgainstExceptions(const std::vector<OracleFormula>& formulas, const std::vector<Difference>& differences) {
    std::map<QString, QString> rows;
    for (const OracleException& x : kOracleExceptions) rows[QString::fromUtf8(x.id)] = QString::fromUtf8(x.reason);
    std::set<QString> ids;
    std::map<QString, int> forms;    // generated forms of each command
    std::map<QString, int> differs;  // of those, the ones that differ
    for (const OracleFormula& f : formulas) {
        ids.insert(f.id);
        if (!f.command.isEmpty()) {
            ids.insert(f.command);
            ++forms[f.command];
        }
    }
    for (const Difference& d : differences)
        if (!d.command.isEmpty()) ++differs[d.command];
    // A command's row stands for all of its forms: only while all of them
    // differ, so that it hides no form that reads the same.
    const auto wholeCommand = [&](const QString& command) {
        return !command.isEmpty() && differs[command] == forms[command];
    };
    std::set<QString> used;
    std::map<QString, int> byReason;
    int unlisted = 0;
    const bool print = qEnvironmentVariableIntValue("TOLIVA_ORACLE_PRINT") != 0;
    QString paste;
    std::set<QString> pasted;
    for (const Difference& d : differences) {
        QString row = d.id;
        if (!rows.count(row) && !d.command.isEmpty() && (rows.count(d.command) || wholeCommand(d.command)))
            row = d.command;
        const bool listed = rows.count(row) != 0;
        if (listed && row == d.command && !wholeCommand(d.command))
            ADD_FAILURE() << "the row " << row.toStdString()
                          << " stands for all forms of the command, but some read as MathJax reads them now: "
                             "give the forms that differ rows of their own";
        if (listed) {
            used.insert(row);
            ++byReason[rows[row]];
        } else {
            ++unlisted;
            ADD_FAILURE() << "differs from MathJax, and no row of the exception table says why: " << d.id.toStdString()
                          << "\n  TeX:     " << d.tex.toStdString() << "\n  ours:    " << d.ours.toStdString()
                          << "\n  MathJax: " << d.theirs.toStdString();
        }
        // The row to paste: the command's when all its forms differ.
        const QString suggested = wholeCommand(d.command) ? d.command : d.id;
        if (print && pasted.insert(suggested).second) {
            paste += QStringLiteral("    {%1, %2},\n")
                         .arg(cString(suggested), cString(listed ? rows[row] : QStringLiteral("TODO")));
            if (!d.command.isEmpty()) paste += QStringLiteral("    //   command: %1\n").arg(d.command);
            paste += QStringLiteral("    //   ours:    %1\n    //   MathJax: %2\n").arg(d.ours, d.theirs);
            if (!d.mathml.isEmpty())
                paste += QStringLiteral("    //   MathML:  %1\n")
                             .arg(QString(d.mathml).replace(QLatin1Char('\n'), QString()).simplified());
        }
    }
    for (const auto& [id, reason] : rows) {
        if (ids.count(id) && !used.count(id))
            ADD_FAILURE() << "no longer differs from MathJax: remove its row from the exception table: "
                          << id.toStdString();
    }
    std::printf("MathJax oracle: %d formulas, %d differ: %d listed, %d not listed\n", int(formulas.size()),
                int(differences.size()), int(differences.size()) - unlisted, unlisted);
    for (const auto& [reason, count] : byReason) std::printf("  %4d x %s\n", count, qPrintable(reason));
    if (print) std::printf("---- rows for tests/tex/oracle/OracleExceptions.inc ----\n%s", qPrintable(paste));
}

// ---- The formulas ---------------------------------------------------------------------

// Every command of the name table in the argument forms it takes.
std::vector<OracleFormula> generatedFormulas() {
    shippedNames().LoadTeXNameTable();
    std::vector<OracleFormula> out;
    std::set<QString> seen;
    const QStringList symbolForms = {QStringLiteral("%1 x"), QStringLiteral("%1(x)"), QStringLiteral("%1^2 x"),
                                     QStringLiteral("%1{\\frac ab}")};
    const QStringList oneArgument = {QStringLiteral("%1 x"), QStringLiteral("%1{\\frac ab}")};
    const QStringList twoArguments = {QStringLiteral("%1 xy"), QStringLiteral("%1{\\frac ab}{x}")};
    for (const TeXNameEntry& entry : shippedNames().entries()) {
        const QString name = entry.nameText();
        const QString command = QLatin1Char('\\') + name;
        QStringList forms;
        const int v = entry.value1;
        switch (entry.kind) {
        case 2:
        case 151:
        case 152: forms = oneArgument; break;
        case 3:
            if ((v >= 208 && v <= 219) || (v >= 224 && v <= 235) || (v >= 240 && v <= 251) || v == 136 || v == 256 ||
                v == 1536 || v == 189 || v == 190 || v == 598)
                forms = oneArgument;
            else if ((v >= 128 && v <= 132) || v == 177 || v == 179 || v == 191) forms = twoArguments;
            else forms = symbolForms;
            break;
        case 149:
            if (v == 1 || v == 48) forms = twoArguments;
            else if (v == 3 || v == 4 || (v >= 65 && v <= 67)) forms = oneArgument;
            else if (v == 68) forms = {QStringLiteral("x%1{1em}y")};
            else if (v == 80) forms = {QStringLiteral("%1{_a}{^b}\\sum x")};
            else forms = symbolForms;
            break;
        case 153:
            // Reader words: the delimiter names and the switches stand alone;
            // the others are read in the corpus, in the company they need.
            if (v == 1281 || v == 1296) forms = symbolForms;
            else if (v == 0) forms = oneArgument;
            else if (v == 2) forms = {QStringLiteral("x%1= y"), QStringLiteral("x%1\\in y")};
            else if (v == 4) forms = {QStringLiteral("%1{red} x")};
            break;
        case 154: forms = {QStringLiteral("%1{65}")}; break;
        default: forms = symbolForms; break;
        }
        if (name == QLatin1String("\\")) forms.clear();  // the line break
        // Commands whose argument is text, or that take more than the table says.
        if ((entry.kind == 151 && v >= 10 && v <= 13) || name == QLatin1String("fbox") ||
            name == QLatin1String("textsf") || name == QLatin1String("texttt"))
            forms = {QStringLiteral("%1 x"), QStringLiteral("%1{a b}")};
        if (name == QLatin1String("colorbox")) forms = {QStringLiteral("%1{yellow}{x}")};
        if (name == QLatin1String("bbox"))
            forms = {QStringLiteral("%1[yellow]{x}"), QStringLiteral("%1[yellow]{\\frac ab}")};
        if (name == QLatin1String("middle")) forms = {QStringLiteral("\\left(x%1| y\\right)")};
        if (name == QLatin1String("middle/")) forms = {QStringLiteral("\\left(x%1 y\\right)")};
        if (name == QLatin1String("prescript")) forms = {QStringLiteral("%1{a}{b}{x}")};
        for (const QString& form : forms) {
            const QString tex = form.arg(command);
            if (seen.insert(tex).second) out.push_back({tex, tex, command});
        }
    }
    return out;
}

std::vector<OracleFormula> corpusFormulas() {
    std::vector<OracleFormula> out;
    for (const CorpusFormula& f : readCorpus()) out.push_back({f.id, f.tex, QString()});
    return out;
}

class MathJaxOracleTest : public ::testing::Test {
protected:
    void run(const std::vector<OracleFormula>& formulas) {
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        if (node.isEmpty()) TOLIVA_SKIP_UNLESS_CI() << "node is not on PATH (tools/install-deps.sh installs nodejs)";
        const QString modules = mathJaxModules();
        if (modules.isEmpty())
            TOLIVA_SKIP_UNLESS_CI() << "mathjax-full is not in " << TOLIVA_MATHJAX_MODULES
                                    << " (tools/install-deps.sh installs it)";
        QString problem;
        const std::vector<MathJaxReading> mathjax = readWithMathJax(formulas, node, modules, &problem);
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        checkAgainstExceptions(formulas, compare(formulas, mathjax));
    }
};

// The comparison itself, without node: what MathJax writes otherwise than
// our model holds it compares equal, and a changed letter, operator, script,
// argument order, accent or delimiter does not.
TEST(MathJaxOracleComparisonTest, CanonicalTextKeepsMeaningApart) {
    struct Case {
        const char* tex;
        const char* mathml;  // inside <math>
        bool same;
    };
    const Case cases[] = {
        {"\\hat x", "<mover><mi>x</mi><mo>^</mo></mover>", true},
        {"\\hat x", "<mover><mi>x</mi><mo>~</mo></mover>", false},
        {"\\overline{ab}", "<mover><mrow><mi>a</mi><mi>b</mi></mrow><mo accent=\"true\">&#x2015;</mo></mover>", true},
        {"x'", "<msup><mi>x</mi><mo>&#x2032;</mo></msup>", true},
        {"\\sum_i x", "<munder><mo>&#x2211;</mo><mi>i</mi></munder><mi>x</mi>", true},
        {"\\sum_i x", "<munder><mo>&#x220F;</mo><mi>i</mi></munder><mi>x</mi>", false},
        {"\\int_a x", "<msub><mo>&#x222B;</mo><mi>a</mi></msub><mi>x</mi>", true},
        {"\\int_a x", "<msub><mo>&#x222B;</mo><mi>b</mi></msub><mi>x</mi>", false},
        {"a+b", "<mi>a</mi><mo>+</mo><mi>b</mi>", true},
        {"a+b", "<mi>a</mi><mo>&#x2212;</mo><mi>b</mi>", false},
        {"x^2", "<msup><mi>x</mi><mn>2</mn></msup>", true},
        {"x^2", "<msub><mi>x</mi><mn>2</mn></msub>", false},
        {"\\frac ab", "<mfrac><mi>a</mi><mi>b</mi></mfrac>", true},
        {"\\frac ab", "<mfrac><mi>b</mi><mi>a</mi></mfrac>", false},
        {"\\sin x", "<mi>sin</mi><mo>&#x2061;</mo><mi>x</mi>", true},
        {"(x)", "<mo stretchy=\"false\">(</mo><mi>x</mi><mo stretchy=\"false\">)</mo>", true},
        {"\\left[x\\right)", "<mo>(</mo><mi>x</mi><mo>)</mo>", false},
        {"\\mathsf{a}", "<mi mathvariant=\"sans-serif\">a</mi>", true},
        {"\\mathbf{a}", "<mi mathvariant=\"sans-serif\">a</mi>", false},
        {"\\xrightarrow{f}", "<mover><mo>&#x2192;</mo><mi>f</mi></mover>", true},
        {"\\xleftarrow{f}", "<mover><mo>&#x2192;</mo><mi>f</mi></mover>", false},
    };
    RecordingMessageSink sink;
    ScopedMessageSink guard(&sink);
    for (const Case& c : cases) {
        const QString tex = QString::fromUtf8(c.tex);
        const QString mathml = QStringLiteral("<math xmlns=\"http://www.w3.org/1998/Math/MathML\">%1</math>")
                                   .arg(QString::fromUtf8(c.mathml));
        const QString ours = latexReading(tex);
        const QString theirs = mathmlReading(mathml);
        EXPECT_EQ(ours == theirs, c.same) << c.tex << " against " << c.mathml << "\n  ours:   " << ours.toStdString()
                                          << "\n  MathML: " << theirs.toStdString();
    }
}

TEST_F(MathJaxOracleTest, CorpusReadsAsMathJaxReadsIt) {
    const std::vector<OracleFormula> formulas = corpusFormulas();
    if (formulas.empty()) TOLIVA_SKIP_UNLESS_CI() << "no corpus in " << corpusFolder().toStdString();
    run(formulas);
}

TEST_F(MathJaxOracleTest, NameTableCommandsReadAsMathJaxReadsThem) {
    const std::vector<OracleFormula> formulas = generatedFormulas();
    ASSERT_GT(formulas.size(), 1000u);
    run(formulas);
}

// The rows, stars and rules of amsmath's environments and of arrays: a row
// that begins with a bracket after "\\" and a blank, the spacing directly
// after "\\", "\\*", rules outside and between the cells, middle bars.
std::vector<OracleFormula> rowFormulas() {
    const char16_t* const texts[] = {
        uR"(\begin{aligned} [\hat{x}, \hat{p}] &= i\hbar \\ [\hat{L}_x, \hat{L}_y] &= i\hbar \hat{L}_z \end{aligned})",
        uR"(\begin{aligned} c &= [\hat{x}, \hat{p}] \\ [\hat{L}_x, \hat{L}_y] &= i\hbar \hat{L}_z \end{aligned})",
        uR"(\begin{cases} 1 & x>0 \\ [0,1] & x=0 \end{cases})",
        uR"(\begin{pmatrix} a \\ [b] \end{pmatrix})",
        uR"(\begin{bmatrix} a & b \\ [c] & d \end{bmatrix})",
        uR"(\begin{gathered} a \\ [b] \end{gathered})",
        uR"(\begin{aligned} a &= b \\[2pt] c &= d \end{aligned})",
        uR"(\begin{aligned} a &= b \\[-1ex] [c] &= d \end{aligned})",
        uR"(\begin{pmatrix} a \\[abc] \end{pmatrix})",
        uR"(\begin{aligned} a &= b \\* c &= d \end{aligned})",
        uR"(\begin{aligned} a &= b \\*[2pt] c &= d \end{aligned})",
        uR"(\begin{cases} a & b \\* c & d \end{cases})",
        uR"(\begin{array}{|c|}\hline a\\\hline\end{array})",
        uR"(\begin{array}{c}\hline a\\\hline\end{array})",
        uR"(\begin{array}{:c:}\hline a\\\hline\end{array})",
        uR"(\begin{array}{|c|c|}\hline a & b \\ \hline c & d \\ \hline\end{array})",
        uR"(\begin{array}{|c|c|} a & b \\ c & d \end{array})",
        uR"(\begin{array}{c|c} a & b \\ \hdashline c & d \end{array})",
        uR"(\left(x\middle|y\,\middle|\,z\right))",
    };
    std::vector<OracleFormula> out;
    for (const char16_t* t : texts) out.push_back({QString::fromUtf16(t), QString::fromUtf16(t), QString()});
    return out;
}

TEST_F(MathJaxOracleTest, AmsmathRowsStarsAndRulesReadAsMathJaxReadsThem) { run(rowFormulas()); }

}  // namespace
}  // namespace toliva::test
