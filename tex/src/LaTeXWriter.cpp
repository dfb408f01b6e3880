// The LaTeX writer's chain walk: the writer of each element family, phantom
// and colour groups, alignment markers and double scripts.
#include "LaTeXWriter.h"

#include "tex/LaTeX.h"

#include "model/tree/EqElement.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqTypes.h"

#include <QStringList>

namespace toliva {
namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000;

bool isScriptForDoubling(const EqElement* e) { return e && IsBaseScriptType(e->type); }

// Groups opened along one chain walk. A phantom group opens inside the colour
// group and always closes before it, so the braces nest.
struct GroupState {
    bool colourOpen = false;
    uint32_t colour = 0;
    bool colourOpenedByLast = false;  // the last element written opened the colour group
    bool phantomOpen = false;
    int phantomKind = 0;
    // A line written for an aligned block of lines: the "&" of its
    // alignment point goes before this element.
    const EqElement* lineAlignAt = nullptr;
};

QString phantomPrefix(int kind) {
    switch (kind) {
    case 1: return QStringLiteral("\\hphantom{");
    case 2: return QStringLiteral("\\vphantom{");
    default: return QStringLiteral("\\phantom{");
    }
}

// The marker an element of an aligned block (370 or 371 with alignment 3)
// carries.
QString alignMarker(const EqElement* e) {
    if (!e || e->type == EqTypeChainHead) return {};
    const EqElement* p = e->parent;
    if (!p || (p->type != EqTypeMatrixColumn && p->type != EqTypeMatrix) || (p->ch & 0x0F) != 3) return {};
    if (e->alignMark) return kLaTeXAlignMarker;
    if (IsRelationOperator(e)) return kLaTeXRelationMarker;
    return {};
}

// Writes one element together with the elements its writer consumes and
// returns the last element used.
const EqElement* writeUnit(const TeXWriteContext& ctx, const EqElement* e, QString* out, GroupState& st, bool cont) {
    const EqElement* last = e;
    QString text = e->type == EqTypeChainHead ? QString() : LaTeXElementText(ctx, e, &last);
    // x^a^b: the first script goes into one group with the element (and so
    // on for longer runs of scripts, so that no base carries two).
    while (cont && isScriptForDoubling(last->next) && isScriptForDoubling(last->next->next)) {
        const EqElement* script = last->next;
        const EqElement* ignored = nullptr;
        text = QLatin1Char('{') + text + LaTeXElementText(ctx, script, &ignored) + QLatin1Char('}');
        last = script;
    }
    const EqElement* after = cont ? last->next : nullptr;
    const QString marker = e == st.lineAlignAt ? QStringLiteral("&") : alignMarker(e);

    // An open colour group ends where the colour changes, and before an
    // alignment marker so that the marker's "&" stays outside every group.
    if (st.colourOpen && (e->colour != st.colour || !marker.isEmpty())) {
        out->append(QLatin1Char('}'));
        st.colourOpen = false;
    }
    // Inside a structure its own colour runs: a part of another colour, black
    // too (the text in a box with a coloured frame), opens a group of its own.
    QString colourPrefix;
    const uint32_t ambient = e->parent ? e->parent->colour : kOpaqueBlack;
    const bool coloured = e->colour != ambient && e->type != EqTypeChainHead && !IsSpaceElement(e);
    if (coloured && !st.colourOpen) {
        colourPrefix = LaTeXColourText(e->colour, 0);
        st.colourOpen = true;
        st.colour = e->colour;
    }
    st.colourOpenedByLast = !colourPrefix.isEmpty();

    // Neighbours of one phantom kind share one group; it opens and closes
    // under the same state, tested after the last element used.
    QString phantomOpen;
    QString phantomClose;
    const int kind = e->phantomKind();
    const bool phantomHere =
        e->type != EqTypeChainHead && kind != 0 && (!e->parent || e->parent->phantomKind() != kind);
    if (phantomHere && !st.phantomOpen) {
        phantomOpen = phantomPrefix(kind);
        st.phantomOpen = true;
        st.phantomKind = kind;
    }
    if (st.phantomOpen) {
        const bool goesOn = after && after->phantomKind() == st.phantomKind && after->colour == e->colour &&
                            after != st.lineAlignAt && alignMarker(after).isEmpty();
        if (!goesOn) {
            phantomClose = QStringLiteral("}");
            st.phantomOpen = false;
        }
    }

    out->append(marker);
    out->append(colourPrefix);
    out->append(phantomOpen);
    out->append(text);
    out->append(phantomClose);
    return last;
}

QString child(const TeXWriteContext& ctx, const EqElement* e, int i) { return LaTeXChildText(ctx, e, i); }
QString lastChild(const TeXWriteContext& ctx, const EqElement* e) {
    return LaTeXChildText(ctx, e, int(e->children.size()));
}

QString twoArguments(const TeXWriteContext& ctx, const char* command, const EqElement* e) {
    return QLatin1String(command) + QLatin1Char('{') + child(ctx, e, 1) + QStringLiteral("}{") + child(ctx, e, 2) +
           QLatin1Char('}');
}

// An optional argument in square brackets. A '[' or ']' inside would pair
// with the argument's own brackets, so such text goes into braces.
QString optionalArgument(const QString& text) {
    if (text.contains(QLatin1Char('[')) || text.contains(QLatin1Char(']')))
        return QStringLiteral("[{") + text + QStringLiteral("}]");
    return QLatin1Char('[') + text + QLatin1Char(']');
}

QString radicalForm(const TeXWriteContext& ctx, const char* command, const EqElement* e) {
    if (e->children.size() <= 1)
        return QLatin1String(command) + QLatin1Char('{') + child(ctx, e, 1) + QLatin1Char('}');
    return QLatin1String(command) + optionalArgument(lastChild(ctx, e)) + QLatin1Char('{') + child(ctx, e, 1) +
           QLatin1Char('}');
}

// A subscript whose argument holds a phasor is written as the phasor alone:
// the phasor carries the subscript form itself ("\phase[2]").
// Whether a fraction stands in text style where it is read back: in a cell
// of a matrix, an array or cases (not of an aligned block), with no
// fraction or script between. There \frac reads as the small fraction, so
// the full fraction is written \dfrac.
bool inTextStyleCell(const EqElement* e) {
    for (const EqElement* p = e->parent; p; p = p->parent) {
        if (IsPlainFractionType(p->type) || IsSubSupScriptType(p->type)) return false;
        if (IsMatrixType(p->type)) return (p->ch & 0x0F) != 3;
    }
    return false;
}

bool holdsPhasor(const EqElement* script) {
    if (script->type != EqTypeSubscript || script->children.empty()) return false;
    for (const EqElement* c = script->children[0]; c; c = c->next)
        if (c->type == EqTypePhasor) return true;
    return false;
}

QString scriptsText(const TeXWriteContext& ctx, const EqElement* e) {
    if (e->children.size() >= 2)
        return QStringLiteral("_{") + lastChild(ctx, e) + QStringLiteral("}^{") + child(ctx, e, 1) + QLatin1Char('}');
    if (e->type == EqTypeSuperscript) return QLatin1Char('^') + LaTeXBareArgument(child(ctx, e, 1));
    if (holdsPhasor(e)) return child(ctx, e, 1);
    return QLatin1Char('_') + LaTeXBareArgument(child(ctx, e, 1));
}

bool firstOfBigOperatorChain(const EqElement* e) {
    return e->prev && e->prev->type == EqTypeChainHead && !e->prev->prev && IsBigOperatorType(e->parent);
}

QString sidesetText(const TeXWriteContext& ctx, const EqElement* e) {
    if (firstOfBigOperatorChain(e)) return {};
    // \sideset sets scripts on a big operator; before anything else the
    // scripts stand on an empty \mathord, which keeps them apart from
    // prescripts on an empty group.
    if (!e->next || !IsBigOperatorType(e->next)) return QStringLiteral("\\mathord{}") + scriptsText(ctx, e);
    QString text = QStringLiteral("\\sideset{") + scriptsText(ctx, e) + QLatin1Char('}');
    // The second group is always written: the reader takes \sideset only
    // with both groups.
    QString second;
    const EqElement* op = e->next;
    if (op && IsBigOperatorType(op) && !op->children.empty()) {
        const EqElement* first = op->children.back()->next;
        if (first && first->type == EqTypeSideScripts) second = scriptsText(ctx, first);
    }
    return text + QLatin1Char('{') + second + QLatin1Char('}');
}

// Scripts that stand at the start of a big operator's operand belong to a
// \sideset before the operator. Without a sideset element in front, the
// operator writes the \sideset itself so that they are not lost.
QString sidesetBefore(const TeXWriteContext& ctx, const EqElement* op) {
    if (op->children.empty()) return {};
    const EqElement* first = op->children.back()->next;
    if (!first || first->type != EqTypeSideScripts) return {};
    const EqElement* prev = op->prev;
    if (prev && prev->type == EqTypeSideScripts && !firstOfBigOperatorChain(prev)) return {};
    return QStringLiteral("\\sideset{}{") + scriptsText(ctx, first) + QLatin1Char('}');
}

// The accent command of an over structure whose script is one accent
// character and whose base is more than one element or a structure (which
// the command reads back to); none otherwise.
const char* accentOver(const EqElement* e) {
    if (e->children.size() != 2) return nullptr;
    const EqElement* base = e->children[0]->next;
    const EqElement* mark = e->children[1]->next;
    if (!base || !mark || mark->next || mark->type != EqTypeCharUpright || !mark->payload.empty() ||
        mark->colour != e->colour)
        return nullptr;
    const bool markable = !base->next && (IsGlyphSymbolType(base->type) || IsStyledCharType(base->type));
    return markable ? nullptr : LaTeXAccentOverCommand(mark->ch);
}

QString limitUnderName(const TeXWriteContext& ctx, const EqElement* e) {
    const QString name = child(ctx, e, 1);
    for (const char* limitWord : {"\\lim", "\\max", "\\min", "\\inf", "\\sup"})
        if (name == QLatin1String(limitWord))
            return name + QLatin1Char('_') + LaTeXBareArgument(child(ctx, e, 2)) + QLatin1Char(' ');
    const QString text = QStringLiteral("\\mathop ") + LaTeXBareArgument(name) + QStringLiteral(" \\limits_{") +
                         child(ctx, e, 2) + QLatin1Char('}');
    // A name read as an operator name is one; any other stays of ordinary
    // class.
    return e->ch == 1 ? text : QStringLiteral("\\mathord{") + text + QLatin1Char('}');
}

// Arrows with their text under the shaft.
QString arrowUnder(const TeXWriteContext& ctx, const char* command, const EqElement* e) {
    return QLatin1String(command) + optionalArgument(child(ctx, e, 1)) + QLatin1Char('{') +
           (e->children.size() >= 2 ? child(ctx, e, 2) : QString()) + QLatin1Char('}');
}

// Structures without a LaTeX form of their own keep their arguments.
QString argumentsOnly(const TeXWriteContext& ctx, const EqElement* e) {
    QString text;
    for (size_t i = 1; i <= e->children.size(); ++i) {
        const QString c = child(ctx, e, int(i));
        if (!c.isEmpty()) text += QLatin1Char('{') + c + QLatin1Char('}');
    }
    return text;
}

// ---- The writer of each element family ----------------------------------
// Each writes one element and sets *last when it consumes more than that
// element (a run of characters). Symbols, operators and decorations are
// written in LaTeXSymbols.cpp, brackets and matrices in LaTeXBrackets.cpp,
// characters in LaTeXChars.cpp.

QString charRunText(const TeXWriteContext& ctx, const EqElement* e, const EqElement** last) {
    // Codes of no family of their own that are no characters write nothing.
    if (!IsCharType(e->type) && !IsSpaceType(e->type)) return {};
    QString text;
    *last = WriteLaTeXCharRun(ctx, e, &text);
    return text;
}

// The families whose writer appends the element's text to a string.
template <void (*Write)(const TeXWriteContext&, const EqElement*, QString*)>
QString appendedText(const TeXWriteContext& ctx, const EqElement* e, const EqElement**) {
    QString text;
    Write(ctx, e, &text);
    return text;
}

QString arrowSymbolText(const TeXWriteContext&, const EqElement* e, const EqElement**) {
    QString text;
    WriteLaTeXArrow(e, &text);
    return text;
}

QString bigOperatorText(const TeXWriteContext& ctx, const EqElement* e, const EqElement**) {
    QString text;
    WriteLaTeXBigOperator(ctx, e, &text);
    return sidesetBefore(ctx, e) + text;
}

QString calcResultText(const TeXWriteContext& ctx, const EqElement* e, const EqElement**) {
    return e->children.empty() ? QString() : LaTeXChainText(ctx, e->children[0]);
}

QString fractionText(const TeXWriteContext& ctx, const EqElement* e, const EqElement**) {
    return twoArguments(ctx, inTextStyleCell(e) ? "\\dfrac" : "\\frac", e);
}

// The bevelled and the slash fraction.
QString slashFractionText(const TeXWriteContext& ctx, const EqElement* e, const EqElement**) {
    if (e->type == EqTypeBevelledFraction)
        return QStringLiteral("\\mathord{") +
               QLatin1String(kLaTeXBevelledForm).arg(child(ctx, e, 1), child(ctx, e, 2)) + QLatin1Char('}');
    return QStringLiteral("{{") + child(ctx, e, 1) + QStringLiteral("}\\Bigg/{") + child(ctx, e, 2) +
           QStringLiteral("}}");
}

QString longDivisionText(const TeXWriteContext& ctx, const EqElement* e, const EqElement**) {
    return twoArguments(ctx, "\\longdiv", e);
}

QString smallFractionText(const TeXWriteContext& ctx, const EqElement* e, const EqElement**) {
    return twoArguments(ctx, "\\tfrac", e);
}

// An arc mark: its content in the gap of a closing parenthesis that it
// overlaps, as the two arcs stand beside the content.
QString arcMarkText(const TeXWriteContext& ctx, const EqElement* e, const EqElement**) {
    return kLaTeXArcMarkOpen + child(ctx, e, 1) + QLatin1Char('}');
}

// Stacks and chemical formulas.
QString argumentsOnlyText(const TeXWriteContext& ctx, const EqElement* e, const EqElement**) {
    return argumentsOnly(ctx, e);
}

QString radicalText(const TeXWriteContext& ctx, const EqElement* e, const EqElement**) {
    return radicalForm(ctx, "\\sqrt", e);
}

// Superscript, subscript, both and the baseline script, which is set in
// script size on the baseline.
QString baseScriptText(const TeXWriteContext& ctx, const EqElement* e, const EqElement**) {
    if (e->type == EqTypeBaselineScript)
        return QStringLiteral("\\mathord{\\scriptstyle ") + child(ctx, e, 1) + QLatin1Char('}');
    // After the scripts of a barred or side-script element, a script needs a
    // base of its own ("\mid_a^b{}^c"), else it is a double script.
    if (e->prev && (e->prev->type == EqTypeBarScripts || e->prev->type == EqTypeSideScripts))
        return QStringLiteral("{}") + scriptsText(ctx, e);
    return scriptsText(ctx, e);
}

QString overScriptText(const TeXWriteContext& ctx, const EqElement* e, const EqElement**) {
    if (e->ch == 1)
        return QStringLiteral("\\mathop {") + child(ctx, e, 1) + QStringLiteral("}^") +
               LaTeXBareArgument(child(ctx, e, 2));
    if (const char* accent = accentOver(e))
        return QLatin1String(accent) + QLatin1Char('{') + child(ctx, e, 1) + QLatin1Char('}');
    return QStringLiteral("\\overset{") + child(ctx, e, 2) + QStringLiteral("}{") + child(ctx, e, 1) +
           QLatin1Char('}');
}

QString overUnderScriptText(const TeXWriteContext& ctx, const EqElement* e, const EqElement**) {
    if (e->ch == 1)
        return QStringLiteral("\\mathop {") + child(ctx, e, 1) + QStringLiteral("}_") +
               LaTeXBareArgument(child(ctx, e, 3)) + QLatin1Char('^') + LaTeXBareArgument(child(ctx, e, 2));
    // In a \mathord group: an under script holding an over script stands
    // without it.
    return QStringLiteral("\\mathord{\\underset{") + child(ctx, e, 3) + QStringLiteral("}{\\overset{") +
           child(ctx, e, 2) + QStringLiteral("}{") + child(ctx, e, 1) + QStringLiteral("}}}");
}

QString underScriptText(const TeXWriteContext& ctx, const EqElement* e, const EqElement**) {
    if (e->type == EqTypeUnderScriptClose) return limitUnderName(ctx, e);
    if (e->ch == 1)
        return QStringLiteral("\\mathop {") + child(ctx, e, 1) + QStringLiteral("}_") +
               LaTeXBareArgument(child(ctx, e, 2));
    return QStringLiteral("\\underset{") + child(ctx, e, 2) + QStringLiteral("}{") + child(ctx, e, 1) +
           QLatin1Char('}');
}

QString barScriptsText(const TeXWriteContext& ctx, const EqElement* e, const EqElement**) {
    return QStringLiteral("\\mid") + scriptsText(ctx, e);
}

QString sideScriptsText(const TeXWriteContext& ctx, const EqElement* e, const EqElement**) {
    return sidesetText(ctx, e);
}

// Prescripts read from scripts on an empty base are written back so; they
// stand before the element they belong to.
bool onEmptyBase(const EqElement* e) { return e->ch == kPreScriptsOnEmptyBase; }

QString preSuperscriptText(const TeXWriteContext& ctx, const EqElement* e, const EqElement**) {
    if (onEmptyBase(e)) return QStringLiteral("{}^") + LaTeXBareArgument(child(ctx, e, 1));
    return radicalForm(ctx, "\\presuperscript", e);
}

QString preSubscriptText(const TeXWriteContext& ctx, const EqElement* e, const EqElement**) {
    if (onEmptyBase(e)) return QStringLiteral("{}_") + LaTeXBareArgument(child(ctx, e, 1));
    return radicalForm(ctx, "\\presubscript", e);
}

QString preScriptsText(const TeXWriteContext& ctx, const EqElement* e, const EqElement**) {
    if (onEmptyBase(e))
        return QStringLiteral("{}^{") + child(ctx, e, 1) + QStringLiteral("}_{") + child(ctx, e, 2) + QLatin1Char('}');
    return twoArguments(ctx, "\\prescript", e);
}

// The extensible arrows, drawn and with an outline of their own.
QString extArrowText(const TeXWriteContext& ctx, const EqElement* e, const EqElement**) {
    const int t = e->type;
    if (IsExtArrowHarpoonsType(t) && e->ch == kHarpoonsRightOverLeft)
        return radicalForm(ctx, "\\xrightleftharpoons", e);
    // Two arrows, the upper one pointing right; in the equilibrium forms the
    // lower one, or the upper one, is the shorter.
    if (IsExtArrowPairType(t) && !IsExtArrowHarpoonsType(t)) {
        static const char* const kPairs[] = {"\\xrightleftarrows", "\\xrightequilibrium", "\\xleftequilibrium"};
        return radicalForm(ctx, kPairs[ExtArrowShapeType(t) - EqTypeExtArrowPairFirst], e);
    }
    if (IsExtArrowPairType(t)) return radicalForm(ctx, "\\xleftrightharpoons", e);
    switch (t) {
    case EqTypeExtArrowEquals:
    case EqTypeExtArrowBelowEquals: return radicalForm(ctx, "\\xlongequal", e);
    case EqTypeExtArrowPlain:
    case EqTypeExtArrowBelowPlain:
    case EqTypeExtArrowGlyphRight:
    case EqTypeExtArrowGlyphRightTwoTexts: return radicalForm(ctx, "\\xrightarrow", e);
    case EqTypeExtArrowLeft:
    case EqTypeExtArrowBelowLeft:
    case EqTypeExtArrowGlyphLeft:
    case EqTypeExtArrowGlyphLeftTwoTexts: return radicalForm(ctx, "\\xleftarrow", e);
    case EqTypeExtArrowLeftRight:
    case EqTypeExtArrowBelowLeftRight:
    case EqTypeExtArrowGlyphLeftRight:
    case EqTypeExtArrowGlyphLeftRightTwoTexts: return radicalForm(ctx, "\\xleftrightarrow", e);
    case EqTypeExtArrowDoubleLine:
    case EqTypeExtArrowBelowDoubleLine:
    case EqTypeExtArrowGlyphRightDouble:
    case EqTypeExtArrowGlyphRightDoubleTwoTexts: return radicalForm(ctx, "\\xRightarrow", e);
    case EqTypeExtArrowGlyphLeftDouble:
    case EqTypeExtArrowGlyphLeftDoubleTwoTexts: return radicalForm(ctx, "\\xLeftarrow", e);
    case EqTypeExtArrowGlyphLeftRightDouble:
    case EqTypeExtArrowGlyphLeftRightDoubleTwoTexts: return radicalForm(ctx, "\\xLeftrightarrow", e);
    case EqTypeExtArrowGlyphUnderRight: return arrowUnder(ctx, "\\xrightarrow", e);
    case EqTypeExtArrowGlyphUnderLeft: return arrowUnder(ctx, "\\xleftarrow", e);
    case EqTypeExtArrowGlyphUnderLeftRight: return arrowUnder(ctx, "\\xleftrightarrow", e);
    case EqTypeExtArrowGlyphUnderRightDouble: return arrowUnder(ctx, "\\xRightarrow", e);
    case EqTypeExtArrowGlyphUnderLeftDouble: return arrowUnder(ctx, "\\xLeftarrow", e);
    case EqTypeExtArrowGlyphUnderLeftRightDouble: return arrowUnder(ctx, "\\xLeftrightarrow", e);
    case EqTypeExtArrowGlyphTilde:
    case EqTypeExtArrowGlyphTildeTwoTexts: return radicalForm(ctx, "\\xsim", e);
    default: return {};
    }
}

QString smallGroupText(const TeXWriteContext& ctx, const EqElement* e, const EqElement**) {
    return radicalForm(ctx, "\\small", e);
}

}  // namespace

LaTeXFamilyWriter LaTeXWriterOf(EqFamily family) {
    switch (family) {
    case EqFamily::Char:
    case EqFamily::Space: return charRunText;
    case EqFamily::GlyphSymbol: return appendedText<WriteLaTeXGlyph>;
    case EqFamily::CalcResult: return calcResultText;
    case EqFamily::Fraction: return fractionText;
    case EqFamily::BevelledFraction:
    case EqFamily::SlashFraction: return slashFractionText;
    case EqFamily::LongDivision: return longDivisionText;
    case EqFamily::SmallFraction: return smallFractionText;
    case EqFamily::Stack:
    case EqFamily::ChemForm: return argumentsOnlyText;
    case EqFamily::ArcMark: return arcMarkText;
    case EqFamily::Radical: return radicalText;
    case EqFamily::Superscript:
    case EqFamily::Subscript:
    case EqFamily::SubSuperscript:
    case EqFamily::BaselineScript: return baseScriptText;
    case EqFamily::OverScript: return overScriptText;
    case EqFamily::OverUnderScript: return overUnderScriptText;
    case EqFamily::UnderScript: return underScriptText;
    case EqFamily::BarScripts: return barScriptsText;
    case EqFamily::SideScripts: return sideScriptsText;
    case EqFamily::PreSuperscript: return preSuperscriptText;
    case EqFamily::PreSubscript: return preSubscriptText;
    case EqFamily::PreScripts: return preScriptsText;
    case EqFamily::OverAccent:
    case EqFamily::UnderAccent:
    case EqFamily::Enclosure:
    case EqFamily::Phasor:
    case EqFamily::FrameMark: return appendedText<WriteLaTeXDecoration>;
    case EqFamily::Integral: return appendedText<WriteLaTeXIntegral>;
    case EqFamily::BigOperator: return bigOperatorText;
    case EqFamily::Bracket: return appendedText<WriteLaTeXBracket>;
    case EqFamily::Matrix: return appendedText<WriteLaTeXMatrix>;
    case EqFamily::ArrowSymbol: return arrowSymbolText;
    case EqFamily::ExtArrow:
    case EqFamily::ExtArrowGlyph: return extArrowText;
    case EqFamily::Operator: return appendedText<WriteLaTeXOperator>;
    case EqFamily::SmallGroup: return smallGroupText;
    }
    return charRunText;
}

QString LaTeXElementText(const TeXWriteContext& ctx, const EqElement* e, const EqElement** last) {
    *last = e;
    return LaTeXWriterOf(FamilyOfType(e->type))(ctx, e, last);
}

void WriteLaTeX(const TeXWriteContext& ctx, const EqElement* e, QString* out, bool colourGroupOpen, bool cont) {
    if (!e || !out) return;
    GroupState st;
    st.colourOpen = colourGroupOpen;
    st.colour = e->prev ? e->prev->colour : e->colour;
    if (!cont) {
        writeUnit(ctx, e, out, st, false);
        if (st.colourOpen && st.colourOpenedByLast) out->append(QLatin1Char('}'));
        return;
    }
    for (const EqElement* cur = e; cur;) {
        const EqElement* last = writeUnit(ctx, cur, out, st, true);
        cur = last->next;
    }
    if (st.phantomOpen) out->append(QLatin1Char('}'));
    if (st.colourOpen) out->append(QLatin1Char('}'));
}

namespace {

// Where a line aligns when the equation aligns its lines at marks: before
// its marked element, else before its first relation operator, else at its
// start; *atEnd is set instead for a marked line head (the point after the
// line's last element) and for an empty line.
const EqElement* lineAlignElement(const EqElement* head, bool* atEnd) {
    *atEnd = false;
    if (head->alignMark || !head->next) {
        *atEnd = true;
        return nullptr;
    }
    for (const EqElement* e = head->next; e; e = e->next)
        if (e->alignMark) return e;
    for (const EqElement* e = head->next; e; e = e->next)
        if (IsRelationOperator(e)) return e;
    return head->next;
}

// One line of an aligned block of lines, with "&" at its alignment point.
QString alignedLineText(const TeXWriteContext& ctx, const EqElement* head) {
    bool atEnd = false;
    GroupState st;
    st.colour = head->colour;
    st.lineAlignAt = lineAlignElement(head, &atEnd);
    QString text;
    for (const EqElement* cur = head; cur;) cur = writeUnit(ctx, cur, &text, st, true)->next;
    if (st.phantomOpen) text.append(QLatin1Char('}'));
    if (st.colourOpen) text.append(QLatin1Char('}'));
    if (atEnd) text.append(QLatin1Char('&'));
    return text;
}

}  // namespace

QString LaTeXChainText(const TeXWriteContext& ctx, const EqElement* head) {
    QString text;
    WriteLaTeX(ctx, head, &text, false, true);
    return text;
}

QString LaTeXChildText(const TeXWriteContext& ctx, const EqElement* e, int i) {
    if (!e || i < 1 || size_t(i) > e->children.size()) return {};
    QString text = LaTeXChainText(ctx, e->children[size_t(i - 1)]);
    ChopTrailingBlank(&text);
    return text;
}

void ChopTrailingBlank(QString* text) {
    const qsizetype n = text->size();
    if (n == 0 || text->at(n - 1) != QLatin1Char(' ')) return;
    // Count the backslashes before the blank: an odd number escapes it.
    qsizetype slashes = 0;
    while (slashes < n - 1 && text->at(n - 2 - slashes) == QLatin1Char('\\')) ++slashes;
    if (slashes % 2 == 0) text->chop(1);
}

namespace {

// The delimiters of the context's setting, with their line feeds only when
// the context keeps them.
void delimiterTexts(const TeXWriteContext& ctx, QString* open, QString* close) {
    switch (ctx.delimiters) {
    case LaTeXInlineDollar:
        *open = QStringLiteral("$\n");
        *close = QStringLiteral("\n$\n");
        break;
    case LaTeXDisplayBracket:
        *open = QStringLiteral("\\[\n");
        *close = QStringLiteral("\n\\]\n");
        break;
    case LaTeXInlineParen:
        *open = QStringLiteral("\\(\n");
        *close = QStringLiteral("\n\\)\n");
        break;
    case LaTeXNoDelimiters: break;
    default:
        *open = QStringLiteral("$$\n");
        *close = QStringLiteral("\n$$\n");
        break;
    }
    if (!ctx.delimiterLineFeeds) {
        open->remove(QLatin1Char('\n'));
        close->remove(QLatin1Char('\n'));
    }
}

const QString kLineBreak = QStringLiteral("\n\\\\\n");

}  // namespace

QString EquationToLaTeX(const EqModel& eq, const TeXWriteContext& ctx) {
    QString open;
    QString close;
    delimiterTexts(ctx, &open, &close);
    QStringList parts;
    for (const EqElement* head : eq.lines) parts << LaTeXChainText(ctx, head);
    return open + parts.join(kLineBreak) + close;
}

QString EquationToLaTeXCopy(const EqModel& eq, const TeXWriteContext& ctx) {
    if (eq.lines.size() < 2) return EquationToLaTeX(eq, ctx);
    // The lines set as the equation sets them: aligned at their alignment
    // points, left-aligned (every line's point at its start), right-aligned
    // (no point: the block's first column is set flush right), or centred.
    const int alignment = eq.settings.options[EqLayoutSettings::OptLineAlignment];
    QStringList parts;
    for (const EqElement* head : eq.lines) {
        switch (alignment) {
        case 0: parts << QLatin1Char('&') + LaTeXChainText(ctx, head); break;
        case 3: parts << alignedLineText(ctx, head); break;
        default: {
            // An empty line is an empty group: the row must hold something,
            // or an empty last row would leave a blank source line.
            const QString text = LaTeXChainText(ctx, head);
            parts << (text.isEmpty() ? QStringLiteral("{}") : text);
            break;
        }
        }
    }
    const bool aligned = alignment == 0 || alignment == 2 || alignment == 3;
    // A row break at the end of each line keeps an empty line from making
    // an empty source line, which ends math mode.
    const QString lines = parts.join(QStringLiteral(" \\\\\n"));
    // Display math of its own is the amsmath environment of several
    // displayed lines; every other setting leaves math mode to the text
    // around (or opens it inline), where the block is the environment that
    // stands inside math mode.
    if (ctx.delimiters == LaTeXDisplayBracket) {
        const QString name = aligned ? QStringLiteral("align*") : QStringLiteral("gather*");
        return QStringLiteral("\\begin{") + name + QStringLiteral("}\n") + lines + QStringLiteral("\n\\end{") + name +
               QLatin1Char('}') + (ctx.delimiterLineFeeds ? QStringLiteral("\n") : QString());
    }
    const QString name = aligned ? QStringLiteral("aligned") : QStringLiteral("gathered");
    QString open;
    QString close;
    delimiterTexts(ctx, &open, &close);
    return open + QStringLiteral("\\begin{") + name + QStringLiteral("}\n") + lines + QStringLiteral("\n\\end{") +
           name + QLatin1Char('}') + close;
}

QString LaTeXBareArgument(const QString& text) {
    if (text.size() == 1 && text != QLatin1String("'")) return text;
    return QLatin1Char('{') + text + QLatin1Char('}');
}

QString LaTeXColourText(uint32_t argb, int mode) {
    struct Named {
        uint32_t argb;
        const char* name;
    };
    static const Named kNames[] = {
        {0xFF000000, "black"},  {0xFF0000FF, "blue"},   {0xFF008000, "green"}, {0xFF00FFFF, "cyan"},
        {0xFF800080, "purple"}, {0xFF808080, "gray"},   {0xFFA52A2A, "brown"}, {0xFFDDA0DD, "plum"},
        {0xFFFF0000, "red"},    {0xFFFFA500, "orange"}, {0xFFFFC0CB, "pink"},  {0xFFFFFF00, "yellow"},
        {0xFFFFFFFF, "white"},
    };
    for (const Named& n : kNames) {
        if (n.argb != argb) continue;
        const QString name = QLatin1String(n.name);
        if (mode == 0) return QStringLiteral("{\\color{") + name + QStringLiteral("} ");
        return QLatin1Char('[') + name + QLatin1Char(']');
    }
    const QString rgb =
        QString::asprintf("%d, %d, %d", int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF));
    if (mode == 0) return QStringLiteral("{\\color[RGB]{") + rgb + QStringLiteral("} ");
    return QLatin1Char('[') + rgb + QLatin1Char(']');
}

}  // namespace toliva
