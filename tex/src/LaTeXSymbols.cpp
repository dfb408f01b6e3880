// The LaTeX writer's symbol commands: operators, arrow symbols, glyph-library
// symbols, decorations, big operators and integrals.
#include "LaTeXWriter.h"

#include "GlyphChars.h"

#include "model/tree/EqElement.h"
#include "model/tree/EqTypes.h"
#include "model/tree/OperatorChars.h"
#include "tex/TeXCode.h"

#include <iterator>

namespace toliva {
namespace {

QString childChainText(const TeXWriteContext& ctx, const EqElement* e) { return LaTeXChildText(ctx, e, 1); }

struct StyledRange {
    int first;
    int last;
    int offset;         // index + offset = the letter
    const char* plain;  // pattern of type 6
    const char* bold;   // pattern of type 8, or null: the plain one
};

// Styled alphabets of the glyph library.
const StyledRange kStyledRanges[] = {
    {2, 27, 63, "\\mathbb{%1} ", "\\mathbbbf{%1} "},
    {441, 450, -393, "\\mathbb{%1} ", "\\mathbbbf{%1} "},
    {451, 476, -354, "\\mathbb{%1} ", "\\mathbbbf{%1} "},
    {32, 57, 33, "\\mathscr{%1} ", "\\mathscrbf{%1} "},
    // The second script alphabet: in the class word of a letter, which sets
    // the same and keeps it apart from the first.
    {198, 223, -133, "\\mathord{\\mathscr{%1}} ", "\\mathord{\\mathscrbf{%1}} "},
    {58, 83, 7, "\\mathcal{%1} ", "\\mathbfcal{%1} "},
    {84, 109, -19, "\\mathfrak{%1} ", "\\mathfrakbf{%1} "},
    {110, 135, -13, "\\mathfrak{%1} ", "\\mathfrakbf{%1} "},
    {355, 380, -290, "\\mathbfcal{%1} ", nullptr},
    {383, 408, -318, "\\mathsf{%1} ", nullptr},
    {409, 434, -312, "\\mathsf{%1} ", nullptr},
};

// Fixed texts of type 6. The script capitals kept apart from their
// alphabet hold the letter in its class word, which sets the same and keeps
// them apart from the letters of both script alphabets.
const char* fixedGlyphText(int index) {
    switch (index) {
    case 141: return "\\mathscr{\\mathord{B}} ";
    case 142: return "\\mathscr{\\mathord{H}} ";
    case 143: return "\\mathscr{\\mathord{J}} ";
    case 144: return "\\mathscr{\\mathord{L}} ";
    case 145: return "\\mathscr{\\mathord{R}} ";
    case 146: return "\\mathscr{\\mathord{E}} ";
    case 147: return "\\mathscr{\\mathord{F}} ";
    case 148: return "\\symbol{\"24EA} ";
    default: return nullptr;
    }
}

// The styled-letter text of a glyph index, or an empty text when the name
// table has to answer.
QString styledGlyphText(int type, int index) {
    if (type == EqTypeUserSymbol) return {};
    for (const StyledRange& r : kStyledRanges) {
        if (index < r.first || index > r.last) continue;
        // Without a bold pattern the letter is written in its plain face
        // rather than not at all.
        const char* pattern = type == EqTypeGlyphSymbolBold && r.bold ? r.bold : r.plain;
        return QString::fromLatin1(pattern).arg(QChar(char16_t(index + r.offset)));
    }
    if (type != EqTypeGlyphSymbol) return {};
    if (index >= 149 && index <= 158)
        return QStringLiteral("\\symbol{\"") + QString::number(index + 9163, 16).toUpper() + QStringLiteral("} ");
    if (const char* fixed = fixedGlyphText(index)) return QLatin1String(fixed);
    return {};
}

// The commands of the over accents and of the under accents, one per code
// from the first of each; null: an underline.
constexpr const char* kOverAccentCommands[] = {
    "\\overgroup",     "\\widetilde",        "\\overbracket", "\\widehat",  "\\overrightarrow", "\\overleftrightarrow",
    "\\overleftarrow", "\\overrightharpoon", "\\overbrace",   "\\overline", "\\overline",       "\\overlinesegment",
};
static_assert(std::size(kOverAccentCommands) == EqTypeOverAccentLast - EqTypeOverAccentFirst + 1);
constexpr const char* kUnderAccentCommands[] = {
    "\\underparen",
    nullptr,
    "\\underbracket",
    nullptr,
    "\\underrightarrow",
    "\\underleftrightarrow",
    "\\underleftarrow",
    "\\underrightharpoon",
    "\\underbrace",
    nullptr,
    nullptr,
    "\\underlinesegment",
};
static_assert(std::size(kUnderAccentCommands) == EqTypeUnderAccentLast - EqTypeUnderAccentFirst + 1);

const char* decorationCommand(int t) {
    if (IsOverAccentType(t)) return kOverAccentCommands[t - EqTypeOverAccentFirst];
    if (IsUnderAccentType(t) && kUnderAccentCommands[t - EqTypeUnderAccentFirst])
        return kUnderAccentCommands[t - EqTypeUnderAccentFirst];
    switch (t) {
    case EqTypeStrikeDown: return "\\bcancel";
    case EqTypeStrikeCross: return "\\xcancel";
    case EqTypeStrikeUp: return "\\cancel";
    case EqTypeBox: return "\\boxed";
    case EqTypeFrameCircle: return "\\textcircled";
    default: return "\\underline";
    }
}

// The forms of the arrow symbols, one per code from the first, each
// following the direction the symbol is drawn in. The command of an arrow
// alone names a glyph of the library (\rightarrow): an arrow symbol drawn
// as such a glyph is that command in its class word, which sets the same;
// the others are set from the arrows they are drawn of (two arrows laid
// over each other, one over a shorter one, an arrow in a box), in the class
// word too. The reader reads exactly these forms back to the arrow symbol
// (LaTeXArrowOfClassWordForm). Arrows that the name table names themselves
// (\leftsquigarrow) are written by that name.
constexpr const char* kArrowSymbolForms[] = {
    "\\mathrel{\\rightarrow}",
    "\\mathrel{\\nearrow}",
    "\\mathrel{\\uparrow}",
    "\\mathrel{\\nwarrow}",
    "\\mathrel{\\leftarrow}",
    "\\mathrel{\\swarrow}",
    "\\mathrel{\\downarrow}",
    "\\mathrel{\\searrow}",
    "\\mathrel{\\leftrightarrow}",
    "\\mathrel{\\nearrow\\mkern-18mu\\swarrow}",
    "\\mathrel{\\updownarrow}",
    "\\mathrel{\\nwarrow\\mkern-18mu\\searrow}",
    "\\mathrel{\\Rightarrow}",
    "\\mathrel{\\Leftarrow}",
    "\\mathrel{\\Downarrow}",
    "\\mathrel{\\Uparrow}",
    "\\mathrel{\\Leftrightarrow}",
    "\\mathrel{\\Updownarrow}",
    "\\mathrel{\\rightleftarrows}",
    "\\mathrel{\\underset{\\leftarrow}{\\rightarrow}}",
    "\\mathrel{\\overset{\\rightarrow}{\\leftarrow}}",
    "\\mathrel{\\rightleftharpoons}",
    "\\mathrel{\\underset{\\leftharpoondown}{\\rightharpoonup}}",
    "\\mathrel{\\overset{\\rightharpoonup}{\\leftharpoondown}}",
    "\\mathrel{\\mapsto}",
    "\\mapsfrom ",
    "\\Rdsh ",
    "\\Ldsh ",
    "\\cwcirclearrow ",
    "\\acwcirclearrow ",
    "\\mathrel{\\rightsquigarrow}",
    "\\leftsquigarrow ",
    "\\mathrel{\\leftrightsquigarrow}",
    "\\mathrel{\\looparrowright}",
    "\\mathrel{\\looparrowleft}",
    "\\mathrel{\\leftrightarrow\\mkern-13.5mu\\mathrel{\\circ}\\mkern4.5mu}",
    "\\mathrel{\\hookrightarrow}",
    "\\mathrel{\\hookleftarrow}",
    "\\mathrel{\\circlearrowright}",
    "\\mathrel{\\circlearrowleft}",
    "\\mathrel{\\boxed{\\scriptstyle\\rightarrow}}",
    "\\mathrel{\\boxed{\\scriptstyle\\leftarrow}}",
    "\\mathrel{\\boxed{\\scriptstyle\\uparrow}}",
    "\\mathrel{\\boxed{\\scriptstyle\\downarrow}}",
    "\\mathrel{\\boxed{\\scriptstyle\\leftrightarrow}}",
};
static_assert(std::size(kArrowSymbolForms) == EqTypeArrowSymbolLast - EqTypeArrowSymbolFirst + 1);

// The text without its blanks, by which a form is compared.
QString withoutBlanks(QStringView text) {
    QString plain;
    for (QChar c : text)
        if (!c.isSpace()) plain += c;
    return plain;
}

// The operators whose command is also the only name of their character.
constexpr int kOrdinaryCharOperators[] = {1059};  // \propto

// Operators that draw the character of an earlier operator, whose command
// they share, with the class word that sets that command as it stands.
struct ClassWordOperator {
    int type;
    int sharesWith;  // the operator the command alone reads as
    const char* word;
};
constexpr ClassWordOperator kClassWordOperators[] = {
    {1215, 1193, "mathrel"},  // \nsupseteq
    {1216, 1194, "mathrel"},  // \subsetneq
    {1280, 1279, "mathrel"},  // \mathratio
    {1283, 1263, "mathbin"},  // \setminus
};

}  // namespace

int LaTeXArrowOfClassWordForm(QStringView word, QStringView inside) {
    const QString form =
        QLatin1Char('\\') + word.toString() + QLatin1Char('{') + withoutBlanks(inside) + QLatin1Char('}');
    for (size_t i = 0; i < std::size(kArrowSymbolForms); ++i)
        if (form == QLatin1String(kArrowSymbolForms[i])) return EqTypeArrowSymbolFirst + int(i);
    return 0;
}

int LaTeXOperatorOfOrdinaryChar(char16_t c) {
    for (int type : kOrdinaryCharOperators)
        if (OperatorCharOf(type) == c) return type;
    return 0;
}

char16_t LaTeXOrdinaryCharOfOperator(int type) {
    for (int t : kOrdinaryCharOperators)
        if (t == type) return OperatorCharOf(type);
    return 0;
}

const char* LaTeXOperatorClassWord(int type) {
    for (const ClassWordOperator& o : kClassWordOperators)
        if (o.type == type) return o.word;
    return nullptr;
}

int LaTeXOperatorOfClassWord(QStringView word, int type) {
    for (const ClassWordOperator& o : kClassWordOperators)
        if (o.sharesWith == type && word == QLatin1String(o.word)) return o.type;
    return 0;
}

void WriteLaTeXOperator(const TeXWriteContext& ctx, const EqElement* e, QString* text) {
    QString name;
    switch (e->type) {
    case EqTypeOperatorPlus: name = QStringLiteral("+"); break;
    case EqTypeOperatorMinus: name = QStringLiteral("-"); break;
    case EqTypeOperatorEquals: name = QStringLiteral("="); break;
    case EqTypeOperatorLess: name = QStringLiteral("<"); break;
    case EqTypeOperatorGreater: name = QStringLiteral(">"); break;
    case EqTypeOperatorReversedTilde: name = QStringLiteral("\\text{\u223D}"); break;
    case EqTypeOperatorAllEqual: name = QStringLiteral("\\text{\u224C}"); break;
    default:
        if (ctx.names) ctx.names->TeXNameOfOperator(e->type, &name);
        if (const char* word = LaTeXOperatorClassWord(e->type); word && !name.isEmpty())
            name = QLatin1Char('\\') + QLatin1String(word) + QLatin1Char('{') + name.trimmed() + QLatin1Char('}');
        // No command draws it: its character as text, which the reader
        // reads back as the operator.
        if (name.isEmpty()) {
            if (const char16_t c = OperatorCharOf(e->type); c > 0x20 && !QChar::isSurrogate(c))
                name = QStringLiteral("\\text{") + QChar(c) + QLatin1Char('}');
        }
        break;
    }
    if (e->ch == 0xEEFF && !name.isEmpty()) name.prepend(QStringLiteral("\\not "));
    *text = name;
}

void WriteLaTeXArrow(const EqElement* e, QString* text) {
    const char* name =
        IsArrowSymbolType(e->type) ? kArrowSymbolForms[e->type - EqTypeArrowSymbolFirst] : "\\rightarrow ";
    *text = QLatin1String(name);
}

namespace {

// Glyph symbols whose name the name table gives first to another key (a
// character, or an earlier glyph of the same character), with the class
// word that pdflatex sets that name in: written as the name in its class
// word, which sets the same and reads back to them. The arrows among them
// hold their name in \mathord as well: the arrow symbols drawn as that
// glyph are written as the bare name in \mathrel.
struct ClassWordGlyph {
    int index;
    const char* word;
    const char* name;  // what follows the backslash inside the class word
};
constexpr ClassWordGlyph kClassWordGlyphs[] = {
    {162, "mathrel", "backepsilon"},
    {171, "mathord", "eth"},
    {177, "mathord", "P"},
    {193, "mathord", "euro"},
    {194, "mathord", "circledR"},
    {264, "mathrel", "mathord{\\leftarrow}"},
    {265, "mathrel", "mathord{\\rightarrow}"},
    {293, "mathrel", "mathord{\\rightleftharpoons}"},
};

// The capitals of the script alphabet kept apart from it (141-147).
constexpr char16_t kKeptApartScriptLetters[] = {u'B', u'H', u'J', u'L', u'R', u'E', u'F'};

// The code of "\symbol{"hex}", or 0 for another text.
char16_t symbolCode(QStringView text) {
    const QLatin1String open("\\symbol{\"");
    if (!text.startsWith(open) || !text.endsWith(QLatin1Char('}'))) return 0;
    bool ok = false;
    const uint code = text.mid(open.size(), text.size() - open.size() - 1).toUInt(&ok, 16);
    return ok && code <= 0xFFFF ? char16_t(code) : 0;
}

}  // namespace

QString LaTeXGlyphText(const TeXWriteContext& ctx, int type, int index, char16_t recorded) {
    QString name = styledGlyphText(type, index);
    if (name.isEmpty() && ctx.names) ctx.names->TeXNameOfGlyph(index, &name);
    if (!name.isEmpty()) {
        for (const ClassWordGlyph& g : kClassWordGlyphs)
            if (g.index == index)
                return QLatin1Char('\\') + QLatin1String(g.word) + QStringLiteral("{\\") + QLatin1String(g.name) +
                       QLatin1Char('}');
        return name;
    }
    // Without a name: the character the symbol records, by its code; in the
    // class word of a character when the library's first glyph of that
    // character is this one, which the reader then finds.
    if (recorded <= 0x20 || QChar::isSurrogate(recorded)) return {};
    const QString code = QStringLiteral("\\symbol{\"") + QString::number(recorded, 16).toUpper() + QLatin1Char('}');
    if (type == EqTypeGlyphSymbol && FirstGlyphOfChar(ctx.symbols, recorded) == index)
        return QStringLiteral("\\mathord{") + code + QLatin1Char('}');
    return code + QLatin1Char(' ');
}

int LaTeXGlyphOfClassWord(const TeXWriteContext& ctx, QStringView word, QStringView argument, int* type) {
    const QString inside = withoutBlanks(argument);
    *type = EqTypeGlyphSymbol;
    for (const ClassWordGlyph& g : kClassWordGlyphs)
        if (word == QLatin1String(g.word) && inside == QLatin1Char('\\') + QLatin1String(g.name)) return g.index;
    if (word != QLatin1String("mathord")) return 0;
    // The second script alphabet.
    for (const bool bold : {false, true}) {
        const QLatin1String open(bold ? "\\mathscrbf{" : "\\mathscr{");
        if (inside.size() == open.size() + 2 && inside.startsWith(open) && inside.endsWith(QLatin1Char('}')) &&
            inside[open.size()] >= u'A' && inside[open.size()] <= u'Z') {
            *type = bold ? EqTypeGlyphSymbolBold : EqTypeGlyphSymbol;
            return 198 + (inside[open.size()].unicode() - u'A');
        }
    }
    // A character by its code, when the writer writes the library's first
    // glyph of that character so.
    if (const char16_t c = symbolCode(inside)) {
        const int index = FirstGlyphOfChar(ctx.symbols, c);
        if (index && withoutBlanks(LaTeXGlyphText(ctx, EqTypeGlyphSymbol, index, c)) ==
                         QStringLiteral("\\mathord{") + inside + QLatin1Char('}'))
            return index;
    }
    return 0;
}

int LaTeXKeptApartScriptLetter(QStringView argument) {
    const QString inside = withoutBlanks(argument);
    const QLatin1String open("\\mathord{");
    if (inside.size() != open.size() + 2 || !inside.startsWith(open) || !inside.endsWith(QLatin1Char('}'))) return 0;
    for (size_t i = 0; i < std::size(kKeptApartScriptLetters); ++i)
        if (inside[open.size()] == kKeptApartScriptLetters[i]) return 141 + int(i);
    return 0;
}

void WriteLaTeXGlyph(const TeXWriteContext& ctx, const EqElement* e, QString* text) {
    const QString name = LaTeXGlyphText(ctx, e->type, e->ch, RecordedGlyphChar(ctx, e));
    *text = name.isEmpty() ? name : ApplyLaTeXAccents(e, name);
}

// A colour box that holds only a box outline of a colour of its own, both
// colours named: "\fcolorbox{frame}{background}{..}", which reads back to
// the same. The content is written as the outline's child, so each part of
// it in another colour than the frame's names its colour; a part in the
// frame's colour would take the colour around the box, so such a box is
// written as its parts.
static bool framedColourBox(const TeXWriteContext& ctx, const EqElement* e, QString* text) {
    if (e->children.size() != 1) return false;
    const EqElement* outline = e->children.front()->next;
    if (!outline || outline->next || outline->type != EqTypeBox || outline->children.size() != 1) return false;
    if (outline->colour == e->colour) return false;
    for (const EqElement* c = outline->children.front()->next; c; c = c->next)
        if (c->colour == outline->colour && !IsSpaceElement(c)) return false;
    const QString frame = LaTeXColourText(outline->colour, 1);
    const QString background = LaTeXColourText(GetBoxColour(e), 1);
    if (frame.contains(QLatin1Char(',')) || background.contains(QLatin1Char(','))) return false;
    auto braced = [](const QString& option) {
        return QLatin1Char('{') + option.mid(1, option.size() - 2) + QLatin1Char('}');
    };
    *text = QStringLiteral("\\fcolorbox") + braced(frame) + braced(background) + QLatin1Char('{') +
            childChainText(ctx, outline) + QLatin1Char('}');
    return true;
}

// Decorations drawn as the decoration of another written twice, with that
// other one.
struct TwiceWrittenDecoration {
    int type;
    int once;
};
constexpr TwiceWrittenDecoration kTwiceWrittenDecorations[] = {
    {EqTypeOverDoubleLine, EqTypeOverLine},
    {EqTypeUnderDoubleLine, EqTypeUnderLine},
};

int LaTeXDecorationWrittenTwice(int once) {
    for (const TwiceWrittenDecoration& d : kTwiceWrittenDecorations)
        if (d.once == once) return d.type;
    return 0;
}

// Decorations that no command draws, with a form of other commands that
// draws them; "%1" stands for the content.
struct DrawnDecoration {
    int type;
    const char* form;
};
constexpr DrawnDecoration kDrawnDecorations[] = {
    {EqTypeUnderTilde, "\\underset{\\sim}{%1}"},
    {EqTypeUnderHat, "\\underset{\\hat{}}{%1}"},
    {EqTypeCornerTopLeft, "\\left|\\overline{%1}\\right."},
    {EqTypeCornerBottomLeft, "\\left|\\underline{%1}\\right."},
    {EqTypeCornerBottomRight, "\\left.\\underline{%1}\\right|"},
    {EqTypeCornerTopRight, "\\left.\\overline{%1}\\right|"},
    {EqTypeArcArrowOverRight, "\\overset{\\curvearrowright}{%1}"},
    {EqTypeArcArrowOverLeft, "\\overset{\\curvearrowleft}{%1}"},
    // The arc arrows under: the arc arrow over turned half round, so that
    // it bends under and points the other way.
    {EqTypeArcArrowUnderRight,
     "\\underset{\\rotatebox[origin=c]{180}{\\ensuremath{\\scriptstyle\\curvearrowleft}}}{%1}"},
    {EqTypeArcArrowUnderLeft,
     "\\underset{\\rotatebox[origin=c]{180}{\\ensuremath{\\scriptstyle\\curvearrowright}}}{%1}"},
    // The strikes through the middle: a line over the content with its
    // height taken away, set at the height of a thin strut; the double one
    // is two of them. (\sout in math draws a line under it.)
    {EqTypeStrikeHorizontal, "\\overline{\\smash[t]{%1}\\rule{0pt}{0.15em}}"},
    {EqTypeStrikeDouble, "\\overline{\\smash[t]{\\overline{\\smash[t]{%1}\\rule{0pt}{0.08em}}}\\rule{0pt}{0.28em}}"},
    // The square arrows: a side, the line over (under) and the arrow down
    // (up) beside the other side.
    {EqTypeSquareArrowRisingRight, "\\left|\\overline{%1}\\right.\\downarrow"},
    {EqTypeSquareArrowFallingRight, "\\left|\\underline{%1}\\right.\\uparrow"},
    {EqTypeSquareArrowRisingLeft, "\\downarrow\\left.\\overline{%1}\\right|"},
    {EqTypeSquareArrowFallingLeft, "\\uparrow\\left.\\underline{%1}\\right|"},
};

const char* LaTeXDecorationForm(size_t k, int* type) {
    if (k >= std::size(kDrawnDecorations)) return nullptr;
    *type = kDrawnDecorations[k].type;
    return kDrawnDecorations[k].form;
}

const char* LaTeXHatchStrike(int type) {
    switch (type) {
    case EqTypeHatchForward: return "\\bcancel";
    case EqTypeHatchBackward: return "\\cancel";
    default: return nullptr;
    }
}

void WriteLaTeXDecoration(const TeXWriteContext& ctx, const EqElement* e, QString* text) {
    for (const DrawnDecoration& d : kDrawnDecorations) {
        if (d.type != e->type) continue;
        *text = QStringLiteral("\\mathord{") + QLatin1String(d.form).arg(childChainText(ctx, e)) + QLatin1Char('}');
        return;
    }
    for (const TwiceWrittenDecoration& d : kTwiceWrittenDecorations) {
        if (d.type != e->type) continue;
        const QString command = QLatin1String(decorationCommand(d.once));
        *text = QStringLiteral("\\mathord{") + command + QLatin1Char('{') + command + QLatin1Char('{') +
                childChainText(ctx, e) + QStringLiteral("}}}");
        return;
    }
    QString command;
    if (e->type == EqTypePhasor) {
        command = QStringLiteral("\\phase");
        if (e->parent && e->parent->type == EqTypeSubscript) command += QStringLiteral("[2]");
    } else if (IsColourBoxType(e->type)) {
        if (e->type == EqTypeColourBox && framedColourBox(ctx, e, text)) return;
        command = QStringLiteral("\\bbox") + LaTeXColourText(GetBoxColour(e), 1);
        if (const char* strike = LaTeXHatchStrike(e->type)) {
            *text = QStringLiteral("\\mathord{") + command + QLatin1Char('{') + QLatin1String(strike) +
                    QLatin1Char('{') + childChainText(ctx, e) + QStringLiteral("}}}");
            return;
        }
    } else {
        command = QLatin1String(decorationCommand(e->type));
    }
    *text = command + QLatin1Char('{') + childChainText(ctx, e) + QLatin1Char('}');
}

QString LaTeXBigOperatorCommand(int t) {
    static const char* const kSideCommands[] = {
        "\\sum\\nolimits",      "\\prod\\nolimits",      "\\coprod\\nolimits",   "\\bigcap\\nolimits",
        "\\bigcup\\nolimits",   "\\bigvee\\nolimits",    "\\bigwedge\\nolimits", "\\bigsqcup\\nolimits",
        "\\biguplus\\nolimits", "\\bigotimes\\nolimits", "\\bigodot\\nolimits",  "\\bigoplus\\nolimits",
    };
    static const char* const kCommands[] = {"\\sum",    "\\prod",     "\\coprod",    "\\bigcap",  "\\bigcup",
                                            "\\bigvee", "\\bigwedge", "\\bigotimes", "\\bigodot", "\\bigoplus"};
    if (inRange(t, EqTypeBigOperatorFirst, EqTypeBigOperatorLast))
        return QLatin1String(kCommands[(t - EqTypeBigOperatorFirst) / 3]);
    if (inRange(t, EqTypeSquareCupNone, EqTypeMultisetUnionNone - 1)) return QStringLiteral("\\bigsqcup");
    if (inRange(t, EqTypeMultisetUnionNone, EqTypeBigOperator2Last)) return QStringLiteral("\\biguplus");
    if (IsSideLimitsBigOperatorType(t)) return QLatin1String(kSideCommands[t - EqTypeSideLimitsFirst]);
    return QStringLiteral("\\sum");
}

QString LaTeXIntegralCommand(int t) {
    switch (t) {
    case EqTypeIntegralBarBelow: return QStringLiteral("\\lowint");
    case EqTypeIntegralBarAbove: return QStringLiteral("\\upint");
    case EqTypeDotsIntegralNone:
    case EqTypeDotsIntegralLower:
    case EqTypeDotsIntegralBoth: return QStringLiteral("\\int\\dotsi\\int");
    case EqTypeAnticlockwiseIntegralBoth:
    case EqTypeAnticlockwiseIntegralNone:
    case EqTypeAnticlockwiseIntegralLower: return QStringLiteral("\\ointctrclockwise");
    case EqTypeClockwiseIntegralBoth:
    case EqTypeClockwiseIntegralNone:
    case EqTypeClockwiseIntegralLower: return QStringLiteral("\\ointclockwise");
    case EqTypeContourIntegralBoth:
    case EqTypeContourIntegralNone:
    case EqTypeContourIntegralLower: return QStringLiteral("\\oint");
    case EqTypeDoubleIntegralBoth:
    case EqTypeDoubleIntegralNone:
    case EqTypeDoubleIntegralLower: return QStringLiteral("\\iint");
    case EqTypeSurfaceIntegralBoth:
    case EqTypeSurfaceIntegralNone:
    case EqTypeSurfaceIntegralLower: return QStringLiteral("\\oiint");
    case EqTypeTripleIntegralBoth:
    case EqTypeTripleIntegralNone:
    case EqTypeTripleIntegralLower: return QStringLiteral("\\iiint");
    case EqTypeVolumeIntegralBoth:
    case EqTypeVolumeIntegralNone:
    case EqTypeVolumeIntegralLower: return QStringLiteral("\\oiiint");
    case EqTypeQuadrupleIntegralNone:
    case EqTypeQuadrupleIntegralBoth:
    case EqTypeQuadrupleIntegralLower: return QStringLiteral("\\iiiint");
    case EqTypeIntegralLimitsLower:
    case EqTypeIntegralLimitsBoth: return QStringLiteral("\\int\\limits");
    case EqTypeAnticlockwiseIntegralLimitsLower:
    case EqTypeAnticlockwiseIntegralLimitsBoth: return QStringLiteral("\\ointctrclockwise\\limits");
    case EqTypeClockwiseIntegralLimitsLower:
    case EqTypeClockwiseIntegralLimitsBoth: return QStringLiteral("\\ointclockwise\\limits");
    case EqTypeContourIntegralLimitsLower:
    case EqTypeContourIntegralLimitsBoth: return QStringLiteral("\\oint\\limits");
    case EqTypeDoubleIntegralLimitsLower:
    case EqTypeDoubleIntegralLimitsBoth: return QStringLiteral("\\iint\\limits");
    case EqTypeSurfaceIntegralLimitsLower:
    case EqTypeSurfaceIntegralLimitsBoth: return QStringLiteral("\\oiint\\limits");
    case EqTypeTripleIntegralLimitsLower:
    case EqTypeTripleIntegralLimitsBoth: return QStringLiteral("\\iiint\\limits");
    case EqTypeVolumeIntegralLimitsLower:
    case EqTypeVolumeIntegralLimitsBoth: return QStringLiteral("\\oiiint\\limits");
    case EqTypeQuadrupleIntegralLimitsLower:
    case EqTypeQuadrupleIntegralLimitsBoth: return QStringLiteral("\\iiiint\\limits");
    case EqTypeDotsIntegralLimitsLower:
    case EqTypeDotsIntegralLimitsBoth: return QStringLiteral("\\int\\dotsi\\int\\limits");
    default: return QStringLiteral("\\int");
    }
}

void WriteLaTeXLimits(const TeXWriteContext& ctx, const EqElement* e, const QString& command, QString* text) {
    switch (e->children.size()) {
    case 0: text->clear(); return;
    case 1: *text = command + QLatin1Char('{') + LaTeXChildText(ctx, e, 1) + QLatin1Char('}'); return;
    case 2:
        *text = command + QLatin1Char('_') + LaTeXBareArgument(LaTeXChildText(ctx, e, 1)) + QLatin1Char('{') +
                LaTeXChildText(ctx, e, 2) + QLatin1Char('}');
        return;
    default:
        *text = command + QLatin1Char('_') + LaTeXBareArgument(LaTeXChildText(ctx, e, 2)) + QLatin1Char('^') +
                LaTeXBareArgument(LaTeXChildText(ctx, e, 1)) + QLatin1Char('{') + LaTeXChildText(ctx, e, 3) +
                QLatin1Char('}');
        return;
    }
}

void WriteLaTeXBigOperator(const TeXWriteContext& ctx, const EqElement* e, QString* text) {
    WriteLaTeXLimits(ctx, e, LaTeXBigOperatorCommand(e->type), text);
}

void WriteLaTeXIntegral(const TeXWriteContext& ctx, const EqElement* e, QString* text) {
    WriteLaTeXLimits(ctx, e, LaTeXIntegralCommand(e->type), text);
}

}  // namespace toliva
