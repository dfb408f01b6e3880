// The LaTeX reader's builder: the token tree of one segment into elements.
//
// Tokens are built left to right into the current chain; a structure's
// arguments go into new child chains. A group adds no structure: its content
// is built in place, and the colour that ran before it runs again after it.
#include "LaTeXTokens.h"
#include "LaTeXWriter.h"
#include "MathCharacterTables.h"

#include "model/tree/EqElement.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqTreeOps.h"
#include "model/tree/EqTypes.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <vector>

namespace toliva::latex {
namespace {

constexpr char16_t kPrime = 0x2032;
constexpr char16_t kDoublePrime = 0x2033;
constexpr char16_t kTriplePrime = 0x2034;

// ---- Characters ---------------------------------------------------------------

struct Styled {
    int type;
    int ch;
};

bool isUpper(int c) { return c >= 'A' && c <= 'Z'; }
bool isLower(int c) { return c >= 'a' && c <= 'z'; }
bool isDigit(int c) { return c >= '0' && c <= '9'; }

// Characters that stay upright in the italic style.
bool uprightInItalic(int c) {
    if (isDigit(c) || (c >= 0x2032 && c <= 0x2035)) return true;
    switch (c) {
    case '!':
    case '&':
    case '(':
    case ')':
    case '*':
    case ',':
    case '.':
    case '/':
    case ':':
    case ';':
    case '?':
    case '[':
    case '\\':
    case ']':
    case '{':
    case '|':
    case '}':
    case '~': return true;
    default: return false;
    }
}

Styled italic(int c) { return {uprightInItalic(c) ? EqTypeCharUpright : EqTypeCharItalic, c}; }

// A character in a style of the style commands.
Styled styledCharacter(int c, int style) {
    switch (style) {
    case 2:
    case 9:
    case 10:
    case 13: return {EqTypeCharUpright, c};
    case 3:
    case 11: return {EqTypeCharBold, c};
    case 4: return {EqTypeCharBoldItalic, c};
    case 16: return {EqTypeCharSans, c};
    case 17: return {EqTypeCharMono, c};
    case 6:
    case 22: {  // double-struck
        const int type = style == 6 ? EqTypeGlyphSymbol : EqTypeGlyphSymbolBold;
        if (isUpper(c)) return {type, c - 63};
        if (isLower(c)) return {type, c + 354};
        if (isDigit(c)) return {type, c + 393};
        return italic(c);
    }
    case 7:
    case 23: {  // fraktur
        const int type = style == 7 ? EqTypeGlyphSymbol : EqTypeGlyphSymbolBold;
        if (isUpper(c)) return {type, c + 19};
        if (isLower(c)) return {type, c + 13};
        return italic(c);
    }
    case 5:
    case 14:  // calligraphic
        if (isUpper(c)) return {style == 5 ? EqTypeGlyphSymbol : EqTypeGlyphSymbolBold, c - 7};
        return italic(c);
    case 8:
    case 24:  // script
        if (isUpper(c)) return {style == 8 ? EqTypeGlyphSymbol : EqTypeGlyphSymbolBold, c - 33};
        return italic(c);
    default: return italic(c);
    }
}

// A symbol character of the name table (key kind 6) in a style: upright
// unless a style says otherwise; a few letter-like symbols are italic.
int symbolCharacterType(int c, int style) {
    switch (style) {
    case 3:
    case 11: return EqTypeCharBold;
    case 4: return EqTypeCharBoldItalic;
    case 16: return EqTypeCharSans;
    case 17: return EqTypeCharMono;
    case 1:
    case 12: return EqTypeCharItalic;
    case 2:
    case 9:
    case 10:
    case 13: return EqTypeCharUpright;
    default: break;
    }
    return LaTeXSymbolCharIsItalic(char16_t(c)) ? EqTypeCharItalic : EqTypeCharUpright;
}

// ---- Tables -----------------------------------------------------------------------

int negatedOperator(int type) {
    static const int kPairs[][2] = {
        {1051, 1217}, {1052, 1218}, {1053, 1219}, {1060, 1184}, {1061, 1185}, {1062, 1186}, {1063, 1187},
        {1066, 1188}, {1067, 1189}, {1068, 1190}, {1069, 1191}, {1074, 1078}, {1079, 1192}, {1080, 1193},
        {1082, 1083}, {1085, 1183}, {1114, 1198}, {1115, 1199}, {1116, 1202}, {1117, 1203}, {1123, 1204},
        {1124, 1205}, {1125, 1206}, {1132, 1207}, {1133, 1208}, {1168, 1226}, {1169, 1227}, {1172, 1232},
        {1173, 1233}, {1174, 1234}, {1175, 1235}, {1176, 1236}, {1179, 1237}, {1180, 1238},
    };
    for (const auto& p : kPairs)
        if (p[0] == type) return p[1];
    return 0;
}

// The integrals without limits and the first of each three big operators:
// the codes the name table gives, which their scripts turn into others.
bool isBigOperatorBase(int type) {
    switch (type) {
    case EqTypeIntegralBarBelow:
    case EqTypeIntegralBarAbove:
    case EqTypeDotsIntegralNone:
    case EqTypeQuadrupleIntegralNone:
    case EqTypeIntegralNone:
    case EqTypeContourIntegralNone:
    case EqTypeDoubleIntegralNone:
    case EqTypeSurfaceIntegralNone:
    case EqTypeTripleIntegralNone:
    case EqTypeVolumeIntegralNone:
    case EqTypeClockwiseIntegralNone:
    case EqTypeAnticlockwiseIntegralNone: return true;
    default: return IsBigOperatorBaseType(type);
    }
}

enum Limits { LimitsDefault = 0, LimitsAbove = 1, LimitsSide = 2 };

// The type of a big operator or integral by its scripts.
int bigOperatorType(int base, bool both, bool one, int limits) {
    if (!both && !one) return base;
    if (inRange(base, EqTypeBigOperatorFirst, EqTypeBigOperatorLastBase)) {
        // The side forms of the first block, in its order; those of the
        // second block lie between them.
        static const int kSide[] = {
            EqTypeSideLimitsFirst,     EqTypeSideLimitsFirst + 1,   EqTypeSideLimitsFirst + 2,
            EqTypeSideLimitsFirst + 3, EqTypeSideLimitsFirst + 4,   EqTypeSideLimitsFirst + 5,
            EqTypeSideLimitsFirst + 6, EqTypeSideMultisetUnion + 1, EqTypeSideMultisetUnion + 2,
            EqTypeSideLimitsLast,
        };
        if (limits == LimitsSide) return kSide[(base - EqTypeBigOperatorFirst) / 3];
        return both ? base + 2 : base + 1;
    }
    if (base == EqTypeSquareCupNone || base == EqTypeMultisetUnionNone) {
        if (limits == LimitsSide) return base == EqTypeSquareCupNone ? EqTypeSideSquareCup : EqTypeSideMultisetUnion;
        return both ? base + 2 : base + 1;
    }
    struct Integral {
        int base, bothAbove, both, oneAbove, one;
    };
    static const Integral kIntegrals[] = {
        {EqTypeDotsIntegralNone, EqTypeDotsIntegralLimitsBoth, EqTypeDotsIntegralBoth, EqTypeDotsIntegralLimitsLower,
         EqTypeDotsIntegralLower},
        {EqTypeQuadrupleIntegralNone, EqTypeQuadrupleIntegralLimitsBoth, EqTypeQuadrupleIntegralBoth,
         EqTypeQuadrupleIntegralLimitsLower, EqTypeQuadrupleIntegralLower},
        {EqTypeIntegralNone, EqTypeIntegralLimitsBoth, EqTypeIntegralBoth, EqTypeIntegralLimitsLower,
         EqTypeIntegralLower},
        {EqTypeContourIntegralNone, EqTypeContourIntegralLimitsBoth, EqTypeContourIntegralBoth,
         EqTypeContourIntegralLimitsLower, EqTypeContourIntegralLower},
        {EqTypeDoubleIntegralNone, EqTypeDoubleIntegralLimitsBoth, EqTypeDoubleIntegralBoth,
         EqTypeDoubleIntegralLimitsLower, EqTypeDoubleIntegralLower},
        {EqTypeSurfaceIntegralNone, EqTypeSurfaceIntegralLimitsBoth, EqTypeSurfaceIntegralBoth,
         EqTypeSurfaceIntegralLimitsLower, EqTypeSurfaceIntegralLower},
        {EqTypeTripleIntegralNone, EqTypeTripleIntegralLimitsBoth, EqTypeTripleIntegralBoth,
         EqTypeTripleIntegralLimitsLower, EqTypeTripleIntegralLower},
        {EqTypeVolumeIntegralNone, EqTypeVolumeIntegralLimitsBoth, EqTypeVolumeIntegralBoth,
         EqTypeVolumeIntegralLimitsLower, EqTypeVolumeIntegralLower},
        {EqTypeClockwiseIntegralNone, EqTypeClockwiseIntegralLimitsBoth, EqTypeClockwiseIntegralBoth,
         EqTypeClockwiseIntegralLimitsLower, EqTypeClockwiseIntegralLower},
        {EqTypeAnticlockwiseIntegralNone, EqTypeAnticlockwiseIntegralLimitsBoth, EqTypeAnticlockwiseIntegralBoth,
         EqTypeAnticlockwiseIntegralLimitsLower, EqTypeAnticlockwiseIntegralLower},
    };
    for (const Integral& i : kIntegrals) {
        if (i.base != base) continue;
        if (both) return limits == LimitsAbove ? i.bothAbove : i.both;
        return limits == LimitsAbove ? i.oneAbove : i.one;
    }
    return base;  // the integrals with a bar
}

// The script steps a math style word sets.
int styleLevel(const QString& name) {
    return name == QLatin1String("scriptstyle") ? 1 : name == QLatin1String("scriptscriptstyle") ? 2 : 0;
}

bool isMathStyleWord(const QString& name) {
    return name == QLatin1String("displaystyle") || name == QLatin1String("textstyle") ||
           name == QLatin1String("scriptstyle") || name == QLatin1String("scriptscriptstyle");
}

// Matrices, arrays and cases set their cells in text style; aligned
// blocks, gathered and multline lines and dcases in display style.
bool isTextStyleEnvironment(int code, const QString& name) {
    for (const char* display : {"gathered", "gather", "gather*", "multline", "multline*", "dcases"})
        if (name == QLatin1String(display)) return false;
    return (code >= 1 && code <= 9) || code == 15;
}

struct EnvironmentShape {
    int ch;
    int bracket;
};

EnvironmentShape environmentShape(int code) {
    switch (code) {
    case 1: return {0, EqTypeBracketSquare};
    case 2: return {0, EqTypeBracketRound};
    case 3: return {0, EqTypeBracketCurly};
    case 4: return {0, EqTypeBracketBar};
    case 5: return {0, EqTypeBracketDoubleBar};
    case 7: return {0, 0};
    case 8: return {16, 0};
    case 10: return {3, 0};
    case 13: return {3, 0};
    case 14: return {3, 0};
    case 15: return {1, EqTypeBracketLeftCurly};
    case 16: return {3, 0};
    default: return {0, 0};
    }
}

bool isAlignedEnvironment(int code) { return code == 10 || code == 12 || code == 13; }

// The bracket type that has the delimiters left and right of its own, 336
// (which holds them in its ch) when none has.
int bracketTypeOf(int left, int right) {
    if (left == 1 && right == 17) return 337;
    if (left == 2 && right == 18) return 338;
    if (left == 3 && right == 19) return 339;
    if (left == 5 && right == 21) return 341;
    if (left == 6 && right == 22) return 342;
    if (right == 0 && left >= 1 && left <= 6) return 352 + left;
    if (left == 0 && right >= 17 && right <= 22) return 343 + right;
    return 336;
}

// Colours by name, compared without regard to case.
// A colour by its name, without regard to case; with baseOnly only the
// basic names, in lower case.
bool namedColour(QStringView name, uint32_t* rgb, bool baseOnly = false) {
    struct Named {
        const char* name;
        uint32_t rgb;
    };
    static const Named kColours[] = {
        {"black", 0x000000}, {"blue", 0x0000FF},   {"brown", 0xA52A2A},  {"cyan", 0x00FFFF}, {"gray", 0x808080},
        {"green", 0x008000}, {"orange", 0xFFA500}, {"plum", 0xDDA0DD},   {"pink", 0xFFC0CB}, {"purple", 0x800080},
        {"red", 0xFF0000},   {"white", 0xFFFFFF},  {"yellow", 0xFFFF00},
    };
    if (baseOnly) {
        for (const Named& n : kColours) {
            if (name == QLatin1String(n.name)) {
                *rgb = n.rgb;
                return true;
            }
        }
        return false;
    }
    // The further names of xcolor: its base colours, then the dvipsnames set
    // (their CMYK values as xcolor turns them into RGB).
    static const Named kFurther[] = {
        {"darkgray", 0x404040},     {"lightgray", 0xBFBFBF},
        {"lime", 0xBFFF00},         {"magenta", 0xFF00FF},
        {"olive", 0x808000},        {"teal", 0x008080},
        {"violet", 0x800080},       {"GreenYellow", 0xD9FF4F},
        {"Yellow", 0xFFFF00},       {"Goldenrod", 0xFFE629},
        {"Dandelion", 0xFFB529},    {"Apricot", 0xFFAD7A},
        {"Peach", 0xFF804D},        {"Melon", 0xFF8A80},
        {"YellowOrange", 0xFF9400}, {"Orange", 0xFF6321},
        {"BurntOrange", 0xFF7D00},  {"Bittersweet", 0xC20300},
        {"RedOrange", 0xFF3B21},    {"Mahogany", 0xA60000},
        {"Maroon", 0xAD0000},       {"BrickRed", 0xB80000},
        {"Red", 0xFF0000},          {"OrangeRed", 0xFF0080},
        {"RubineRed", 0xFF00DE},    {"WildStrawberry", 0xFF0A9C},
        {"Salmon", 0xFF789E},       {"CarnationPink", 0xFF5EFF},
        {"Magenta", 0xFF00FF},      {"VioletRed", 0xFF30FF},
        {"Rhodamine", 0xFF2EFF},    {"Mulberry", 0xA314FA},
        {"RedViolet", 0x9600A8},    {"Fuchsia", 0x7303EB},
        {"Lavender", 0xFF85FF},     {"Thistle", 0xE069FF},
        {"Orchid", 0xAD5CFF},       {"DarkOrchid", 0x9933CC},
        {"Purple", 0x8C24FF},       {"Plum", 0x8000FF},
        {"Violet", 0x361FFF},       {"RoyalPurple", 0x4019FF},
        {"BlueViolet", 0x190DF5},   {"Periwinkle", 0x6E73FF},
        {"CadetBlue", 0x616EC4},    {"CornflowerBlue", 0x59DEFF},
        {"MidnightBlue", 0x007091}, {"NavyBlue", 0x0F75FF},
        {"RoyalBlue", 0x0080FF},    {"Blue", 0x0000FF},
        {"Cerulean", 0x0FE3FF},     {"Cyan", 0x00FFFF},
        {"ProcessBlue", 0x0AFFFF},  {"SkyBlue", 0x61FFE0},
        {"Turquoise", 0x26FFCC},    {"TealBlue", 0x1FFAA3},
        {"Aquamarine", 0x2EFFB2},   {"BlueGreen", 0x26FFAB},
        {"Emerald", 0x00FF80},      {"JungleGreen", 0x03FF7A},
        {"SeaGreen", 0x4FFF80},     {"Green", 0x00FF00},
        {"ForestGreen", 0x00E000},  {"PineGreen", 0x00BF29},
        {"LimeGreen", 0x80FF00},    {"YellowGreen", 0x8FFF42},
        {"SpringGreen", 0xBDFF3D},  {"OliveGreen", 0x009900},
        {"RawSienna", 0x8C0000},    {"Sepia", 0x4D0000},
        {"Brown", 0x660000},        {"Tan", 0xDB9470},
        {"Gray", 0x808080},         {"Black", 0x000000},
        {"White", 0xFFFFFF},
    };
    for (const Named* table : {std::begin(kColours), std::begin(kFurther)}) {
        const Named* end = table == std::begin(kColours) ? std::end(kColours) : std::end(kFurther);
        for (const Named* n = table; n != end; ++n) {
            if (name.compare(QLatin1String(n->name), Qt::CaseInsensitive) == 0) {
                *rgb = n->rgb;
                return true;
            }
        }
    }
    return false;
}

// A colour: a name, or three comma-separated numbers (fractions with the
// model "rgb", integers 0-255 otherwise). Gives 0xRRGGBB.
// Colours the text names with \definecolor, by name.
using DefinedColours = std::map<QString, uint32_t>;

bool parseColour(QStringView text, QStringView model, uint32_t* rgb, const DefinedColours* defined = nullptr) {
    text = text.trimmed();
    if (defined) {
        if (const auto it = defined->find(text.toString()); it != defined->end()) {
            *rgb = it->second;
            return true;
        }
    }
    if (namedColour(text, rgb)) return true;
    model = model.trimmed();
    if (model == QLatin1String("gray") || model == QLatin1String("cmyk")) {
        const auto parts = text.split(QLatin1Char(','));
        std::vector<double> f;
        for (QStringView part : parts) {
            bool ok = false;
            f.push_back(part.trimmed().toDouble(&ok));
            if (!ok || !(f.back() >= 0.0 && f.back() <= 1.0)) return false;
        }
        auto byte = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
        if (model == QLatin1String("gray") && f.size() == 1) {
            *rgb = byte(f[0]) * 0x010101u;
            return true;
        }
        if (model == QLatin1String("cmyk") && f.size() == 4) {
            *rgb = byte(1 - std::min(1.0, f[0] + f[3])) << 16 | byte(1 - std::min(1.0, f[1] + f[3])) << 8 |
                   byte(1 - std::min(1.0, f[2] + f[3]));
            return true;
        }
        return false;
    }
    // "#0f0", "#00ff00", and the model HTML: "00FF00".
    const bool hash = text.startsWith(u'#');
    if (hash || model.trimmed() == QLatin1String("HTML")) {
        QString hex = text.mid(hash ? 1 : 0).toString();
        if (hex.size() == 3) hex = QString(hex[0]) + hex[0] + hex[1] + hex[1] + hex[2] + hex[2];
        bool ok = false;
        const uint value = hex.toUInt(&ok, 16);
        if (!ok || hex.size() != 6) return false;
        *rgb = value;
        return true;
    }
    const auto parts = text.split(QLatin1Char(','));
    if (parts.size() != 3) return false;
    const bool fractions = model.trimmed() == QLatin1String("rgb");
    uint32_t value = 0;
    for (QStringView part : parts) {
        bool ok = false;
        int byte = 0;
        if (fractions) {
            const double f = part.trimmed().toDouble(&ok);
            if (!ok || !(f >= 0.0 && f <= 1.0)) return false;
            byte = int(std::lround(f * 255.0));
        } else {
            byte = part.trimmed().toInt(&ok);
            if (!ok || byte < 0 || byte > 255) return false;
        }
        value = value << 8 | uint32_t(byte);
    }
    *rgb = value;
    return true;
}

int spaceUnit(QStringView unit) {
    static const char* const kUnits[] = {"em", "mu", "ex", "pc", "pt", "px", "in", "mm", "cm"};
    for (int i = 0; i < 9; ++i)
        if (unit == QLatin1String(kUnits[i])) return i;
    return 255;
}

// "-2.5pt": the amount and the unit code; false without digits.
bool parseSpace(QStringView text, float* amount, int* unit) {
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && text[i].isSpace()) ++i;
    };
    skipBlanks();
    QString number;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) number += text[i++];
    skipBlanks();
    bool digits = false;
    while (i < text.size() && (text[i].isDigit() || text[i] == u'.')) {
        digits = digits || text[i].isDigit();
        number += text[i++];
    }
    if (!digits) return false;
    skipBlanks();
    *amount = number.toFloat();
    *unit = spaceUnit(text.mid(i, 2));
    return true;
}

// ---- The builder --------------------------------------------------------------------

// Where building goes on: new elements follow cur; owner is the structure
// whose argument the chain is (none on a line); colour is the running colour.
struct Chain {
    EqElement* cur;
    EqElement* owner;
    uint32_t colour;
};

LaTeXToken* nextSignificant(LaTeXToken* t) { return t ? skipInsignificant(t->next) : nullptr; }

// Blanks, \limits and \nolimits between a script character and its argument.
LaTeXToken* skipScriptGap(LaTeXToken* t) {
    while (t && (!isSignificant(t) || t->kind == TokLimits || t->kind == TokNoLimits)) t = t->next;
    return t;
}

bool stopsOperand(const LaTeXToken* t) {
    return t->isOperatorSymbol() || t->kind == TokLineBreak || t->kind == TokCell || t->kind == TokMiddle;
}

bool isPrimeToken(const LaTeXToken* t) { return t && t->kind == TokChar && t->value2 == kPrime; }

// Function names are read as their upright letters, which is what they are.
const char* const kFunctionNames[] = {
    "arccos", "arccot", "arccsc", "arcsec", "arcsin", "arctan", "arg", "cos", "cosh", "cot", "coth",
    "csc",    "csch",   "deg",    "det",    "dim",    "exp",    "gcd", "hom", "ker",  "lg",  "liminf",
    "limsup", "ln",     "log",    "Pr",     "sec",    "sech",   "sgn", "sin", "sinh", "tan", "tanh",
};
bool isFunctionName(const QString& name) {
    for (const char* n : kFunctionNames)
        if (name == QLatin1String(n)) return true;
    return false;
}

// The logos, set as their letters.
const char* const kLogos[] = {"TeX", "LaTeX", "KaTeX"};
bool isLogo(const QString& name) {
    for (const char* n : kLogos)
        if (name == QLatin1String(n)) return true;
    return false;
}

// Commands that only change how much room their argument takes (overlaps,
// smashed height): the model has no form for that, so the argument is read
// in place and the command is reported.
const char* const kRoomCommands[] = {"smash", "rlap", "llap", "clap", "mathrlap", "mathllap", "mathclap"};
bool isRoomCommand(const QString& name) {
    for (const char* n : kRoomCommands)
        if (name == QLatin1String(n)) return true;
    return false;
}

// The commands of other forms the builder reads by their names
// (buildToken, buildReference, takeDefinition, buildKnownForm).
const char* const kFormCommands[] = {
    "label", "tag",   "eqref",  "def",       "definecolor", "fcolorbox", "Set",        "Braket",
    "angl",  "angln", "htmlId", "htmlClass", "htmlData",    "htmlStyle", "mathchoice",
};

// The old style switches apply to the rest of their group.
bool isStyleSwitch(const QString& name) {
    static const char* const kSwitches[] = {"rm", "bf", "it", "sf", "tt", "cal"};
    for (const char* s : kSwitches)
        if (name == QLatin1String(s)) return true;
    return false;
}

// Sets the style mark of t and of everything inside it.
void markStyle(LaTeXToken* t, int style, bool withFollowing) {
    std::vector<LaTeXToken*> stack;
    for (LaTeXToken* x = t; x; x = withFollowing ? x->next : nullptr) stack.push_back(x);
    while (!stack.empty()) {
        LaTeXToken* x = stack.back();
        stack.pop_back();
        x->style = style;
        // Math inside a text keeps its own styles.
        if (x->flags & kMathInText) continue;
        for (LaTeXToken* c = x->content; c; c = c->next) stack.push_back(c);
        if (x->env)
            for (auto& row : x->env->rows)
                for (LaTeXToken* cell : row) stack.push_back(cell);
    }
}

class Builder {
public:
    Builder(EqModel* eq, TokenTree& tree, QStringView text, SegmentError* report, const TeXReadContext& context)
        : m_eq(eq), m_tree(&tree), m_text(text), m_report(report) {
        m_glyphs.names = context.names;
        m_glyphs.symbols = context.symbols;
    }

    // False when the tokens nest too deeply to build (the lines made are
    // then incomplete).
    bool buildLine(LaTeXToken* root) {
        takeClassWordForms(root);
        EqElement* head = AddEmptyLine(m_eq);
        Chain c{head, nullptr, head->colour};
        buildSequence(root->content, c);
        return !m_tooDeep;
    }

private:
    // Deeper structures could not be stored (the equation stream takes 512
    // levels).
    static constexpr int kMaxBuildDepth = 2 * kLaTeXMaxNesting;

    EqModel* m_eq;
    TokenTree* m_tree;
    QStringView m_text;
    SegmentError* m_report;
    // What the writer writes glyph symbols with, for the forms that read
    // back to them.
    TeXWriteContext m_glyphs;
    int m_depth = 0;
    bool m_tooDeep = false;
    DefinedColours m_colours;
    // The commands defined by "\def\name{body}" so far, by name, and those
    // being expanded now.
    std::map<QString, LaTeXToken*> m_macros;
    std::set<QString> m_expanding;
    int m_expansions = 0;
    // The token being built, whose arguments are read.
    const LaTeXToken* m_command = nullptr;
    // Text style: in the cells of matrices, arrays and cases and after
    // \textstyle or \scriptstyle, up to the end of the group. A \frac is
    // then the small fraction, as \tfrac. The parts of fractions and
    // scripts start again in display style: the layout makes them smaller
    // itself.
    bool m_textStyle = false;
    // Inside the parts of a fraction, which the layout sets smaller itself:
    // a switch of the math style there changes sizes the equation cannot
    // hold.
    bool m_inFractionPart = false;
    // After \textstyle (or a script style), up to the end of the group: the
    // limits of big operators and function names stand beside them unless
    // \limits says otherwise. The cells of matrices and arrays keep the
    // limits in their place, as the layout sets them.
    bool m_textLimits = false;
    // Script steps below the line's size: 1 in scripts and limits, 2 in
    // their scripts, and as many as the small groups around.
    int m_scriptLevel = 0;

    // Sets a field of the builder for the life of the scope.
    template <typename T>
    class Scoped {
    public:
        Scoped(T& field, T value) : m_field(field), m_saved(field) { field = value; }
        ~Scoped() { m_field = m_saved; }
        Scoped(const Scoped&) = delete;
        Scoped& operator=(const Scoped&) = delete;

    private:
        T& m_field;
        T m_saved;
    };
    using StyleScope = Scoped<bool>;
    using LevelScope = Scoped<int>;

    // "\mathrel{\rightarrow}", "\mathrel{\boxed{\scriptstyle\uparrow}}"
    // and the other forms the writer gives arrow symbols become the token of
    // that arrow symbol, "\mathrel{\nsupseteq}" and the other operators in
    // their class word the token of that operator, "\mathord{\propto}" the
    // token of the character of the operator, "\mathord{\eth}" and the
    // other forms of glyph symbols the token of that glyph, so that what
    // looks past a class word (for a script or a limit) finds them. Anything
    // else in a class word is read as it stands.
    void takeClassWordForms(LaTeXToken* root) {
        std::vector<LaTeXToken*> stack{root};
        while (!stack.empty()) {
            LaTeXToken* x = stack.back();
            stack.pop_back();
            for (LaTeXToken* t = x->content; t; t = t->next) {
                stack.push_back(t);
                if (t->keyKind == TeXKeyReaderWord) takeClassWordForm(t);
            }
            if (x->env)
                for (auto& row : x->env->rows)
                    for (LaTeXToken* cell : row) stack.push_back(cell);
        }
    }

    void takeClassWordForm(LaTeXToken* t) {
        LaTeXToken* group = skipInsignificant(t->next);
        if (!group || !group->isBraceGroup()) return;
        int keyKind = 0, value = 0;
        LaTeXToken* inner = skipInsignificant(group->content);
        const bool one = inner && !skipInsignificant(inner->next);
        if (const int type = LaTeXArrowOfClassWordForm(t->text, GroupText(group, m_text))) {
            keyKind = TeXKeyElement;
            value = type;
        } else if (one && inner->kind == TokSymbol && inner->keyKind == TeXKeyElement &&
                   LaTeXOperatorOfClassWord(t->text, inner->value1)) {
            keyKind = TeXKeyElement;
            value = LaTeXOperatorOfClassWord(t->text, inner->value1);
        } else if (one && t->text == QLatin1String("mathord") && inner->isOperatorSymbol()) {
            keyKind = TeXKeySymbolChar;
            value = LaTeXOrdinaryCharOfOperator(inner->value1);
        } else if (int type = 0, index = LaTeXGlyphOfClassWord(m_glyphs, t->text, GroupText(group, m_text), &type);
                   index && type == EqTypeGlyphSymbol) {
            keyKind = TeXKeyGlyph;
            value = index;
        }
        if (!value) return;
        while (t->next != group) UnlinkToken(t->next);
        UnlinkToken(group);
        t->kind = TokSymbol;
        t->keyKind = keyKind;
        t->value1 = value;
        t->value2 = 0;
        t->end = group->end;
    }

    // ---- Elements and chains

    EqElement* add(Chain& c, int type, int ch = 0) {
        EqElement* e = NewElementAfter(c.cur, uint16_t(ch), m_eq, type);
        e->colour = e->colour2 = c.colour;
        c.cur = e;
        return e;
    }

    EqElement* newChain(EqElement* owner, int mode = ChainAppend) { return NewChildChain(owner, m_eq, mode); }
    static Chain chainAt(EqElement* head) { return {head, head->parent, head->colour}; }

    void appendText(Chain& c, QStringView text, int type = EqTypeCharUpright) {
        EqElement* first = c.cur;
        c.cur = AppendCharRun(text, c.cur, m_eq);
        for (EqElement* e = first->next; e; e = e->next) {
            e->type = type;
            e->colour = e->colour2 = c.colour;
        }
    }

    // Calls f on each element built in c since before.
    template <typename F>
    void forEachMade(EqElement* before, const Chain& c, F f) {
        for (EqElement* e = before->next; e; e = e->next) {
            f(e);
            if (e == c.cur) break;
        }
    }

    // ---- Sequences, groups and arguments

    void buildSequence(LaTeXToken* t, Chain& c) {
        while (t) t = buildInSequence(t, c);
    }

    // One token of a sequence (with the tokens it takes). An empty group
    // there followed by scripts is their base: "{}^{14}_{6}\mathrm{C}" and
    // "\to{}^{f}" are the prescripts of what follows, while "\to^{f}" is a
    // script of the arrow.
    LaTeXToken* buildInSequence(LaTeXToken* t, Chain& c) {
        if (!t->isBraceGroup() || skipInsignificant(t->content)) return buildOne(t, c);
        LaTeXToken* n = skipInsignificant(t->next);
        if (!n || (n->kind != TokSub && n->kind != TokSup)) return buildOne(t, c);
        EqElement* e = add(c, EqTypePreScripts, kPreScriptsOnEmptyBase);
        Scripts s;
        n = collectScripts(n, e, &s);
        e->type = s.sup && s.sub ? EqTypePreScripts : s.sup ? EqTypePreSuperscript : EqTypePreSubscript;
        // The superscript first.
        for (EqElement* chain : {s.sup, s.sub})
            if (chain) AttachChildChain(e, chain, ChainAppend);
        return n;
    }

    // A group's content, in place; the running colour is restored after it.
    void buildContent(LaTeXToken* group, Chain& c) {
        const StyleScope style(m_textStyle, m_textStyle);
        const StyleScope limits(m_textLimits, m_textLimits);
        const uint32_t colour = c.colour;
        if (!buildSlantedFraction(group, c)) buildSequence(group->content, c);
        c.colour = colour;
    }

    // The next significant token (a group counts as one) in place.
    LaTeXToken* buildInPlace(LaTeXToken* t, Chain& c) {
        t = skipInsignificant(t);
        if (!t) return m_command && !m_tooDeep ? missingArgument(m_command) : nullptr;
        return buildOne(t, c);
    }

    // The next significant token into a new child chain of owner.
    LaTeXToken* buildArgument(LaTeXToken* t, EqElement* owner, int mode = ChainAppend) {
        Chain sub = chainAt(newChain(owner, mode));
        return buildInPlace(t, sub);
    }

    // The content of a group token (a cell, an optional argument) into a new
    // child chain of owner.
    void buildContentArgument(LaTeXToken* group, EqElement* owner, int mode = ChainAppend) {
        Chain sub = chainAt(newChain(owner, mode));
        if (group) buildContent(group, sub);
    }

    // The two parts of a fraction, in display style.
    LaTeXToken* buildFractionParts(LaTeXToken* t, EqElement* f) {
        const StyleScope style(m_textStyle, false);
        const StyleScope limits(m_textLimits, false);
        const StyleScope part(m_inFractionPart, true);
        return buildArgument(buildArgument(t, f), f);
    }

    // ---- Dispatch

    // Builds t (with the tokens it takes) and returns the token after them.
    // Commands that take the next token as argument ("\\hat\\hat...",
    // "x^^^", "\\frac\\frac...") nest without groups, so the depth is
    // counted here; past the limit building stops.
    LaTeXToken* buildOne(LaTeXToken* t, Chain& c) {
        if (m_tooDeep || m_depth >= kMaxBuildDepth) {
            m_tooDeep = true;
            return nullptr;
        }
        ++m_depth;
        const LaTeXToken* outer = m_command;
        m_command = t;
        LaTeXToken* next = buildToken(t, c);
        m_command = outer;
        --m_depth;
        return m_tooDeep ? nullptr : next;
    }

    LaTeXToken* buildToken(LaTeXToken* t, Chain& c) {
        switch (t->kind) {
        case TokChar: return buildCharacter(t, c);
        case TokSymbol: return buildSymbol(t, c);
        case TokUnknown:
            if (isReferenceCommand(t->text)) return buildReference(t, c);
            if (t->text == QLatin1String("def"))
                if (LaTeXToken* n = takeDefinition(t); n != t) return n;
            if (auto m = m_macros.find(t->text); m != m_macros.end()) return expandMacro(t, m->second, c);
            if (isRoomCommand(t->text)) {
                m_report->noteUnknown(QLatin1Char('\\') + t->text, t->pos);
                LaTeXToken* n = skipInsignificant(t->next);
                return buildInPlace(n && n->kind == TokOptional ? n->next : n, c);
            }
            if (LaTeXToken* n = buildColourMacro(t, c); n != t) return n;
            if (LaTeXToken* n = buildKnownForm(t, c); n != t) return n;
            if (!isFunctionName(t->text) && !isLogo(t->text))
                m_report->noteUnknown(QLatin1Char('\\') + t->text, t->pos);
            appendText(c, t->text);
            return t->next;
        case TokSub:
        case TokSup: return buildScript(t, c);
        case TokGroup:
            if (!buildArcMark(t, c)) buildContent(t, c);
            return t->next;
        case TokOptional: {
            EqElement* b = add(c, EqTypeBracketSquare);
            buildContentArgument(t, b);
            return t->next;
        }
        case TokEnvironment: buildEnvironment(t, c); return t->next;
        case TokInfix: buildInfix(t, c); return t->next;
        case TokBracket: buildBracket(t, c); return t->next;
        case TokMiddle:
            // Outside the bracket it divides, the bar stays at its own size.
            if (!(t->flags & kMiddleNoted))
                m_report->note(LaTeXReportItem::MiddleOutsideBracket, {QStringLiteral("\\middle|")}, t->pos);
            add(c, EqTypeCharUpright, '|');
            return t->next;
        case TokCell: m_report->note(LaTeXReportItem::CellOutsideArray, {}, t->pos); return t->next;
        case TokHLine:
        case TokVLine:
        case TokHDashLine:
        case TokVDashLine:
            m_report->note(LaTeXReportItem::RuleOutsideArray, {QLatin1Char('\\') + t->text}, t->pos);
            return t->next;
        case TokMacro: add(c, EqTypeLibraryRef, t->value2); return t->next;
        case TokNot: return buildNegation(t, c);
        case TokColor: return buildColour(t, c);
        case TokBlank:
            if ((t->style >= 10 && t->style <= 13) || (t->flags & kReadAsText)) add(c, EqTypeSpaceThird);
            return t->next;
        case TokLineBreak: {
            // At the top level the line ends; inside a structure it is dropped.
            if (!c.owner) {
                const uint32_t colour = c.colour;
                c = Chain{AddEmptyLine(m_eq), nullptr, colour};
            }
            LaTeXToken* n = t->next;
            return n && n->kind == TokOptional ? n->next : n;
        }
        default:
            // \displaystyle, \textstyle, \scriptstyle, \scriptscriptstyle:
            // up to the end of the group.
            if (t->keyKind == TeXKeyReaderWord && isMathStyleWord(t->text)) return buildMathStyle(t, c);
            if (t->keyKind == TeXKeyReaderWord) {
                if (LaTeXToken* n = nullptr; buildClassWordGlyph(t, c, &n)) return n;
                return buildClassWord(t, c);
            }
            return t->next;
        }
    }

    // "{\Bigr)\mkern-3mu x}", as the writer writes an arc mark: the arc
    // mark holding x.
    bool buildArcMark(LaTeXToken* group, Chain& c) {
        if (!group->isBraceGroup()) return false;
        const QStringView inside = GroupText(group, m_text);
        const QStringView open = QStringView(kLaTeXArcMarkOpen).mid(1).trimmed();
        if (!inside.startsWith(open)) return false;
        const int contentFrom = group->pos + 1 + int(open.size());
        LaTeXToken* t = group->content;
        while (t && t->pos < contentFrom) t = t->next;
        EqElement* e = add(c, EqTypeArcMark);
        Chain sub = chainAt(newChain(e));
        const uint32_t colour = c.colour;
        buildSequence(t, sub);
        c.cur = e;
        c.colour = colour;
        return true;
    }

    // "\mathord{\eth}", "\mathord{\mathscr{A}}", "\mathord{\symbol{"2606}}",
    // as the writer writes a glyph symbol that would otherwise read as
    // another key: that glyph, and *next the token after it. False for
    // another argument.
    bool buildClassWordGlyph(LaTeXToken* t, Chain& c, LaTeXToken** next) {
        LaTeXToken* group = skipInsignificant(t->next);
        if (!group || !group->isBraceGroup()) return false;
        int type = 0;
        const int index = LaTeXGlyphOfClassWord(m_glyphs, t->text, GroupText(group, m_text), &type);
        if (!index) return false;
        add(c, type, index);
        *next = group->next;
        return true;
    }

    // A class word (\mathrel, \mathbin, \mathord) leaves its argument as it
    // stands, but around the command of an operator that shares it with
    // another it is that other operator, as the writer writes it.
    LaTeXToken* buildClassWord(LaTeXToken* t, Chain& c) {
        LaTeXToken* group = skipInsignificant(t->next);
        if (!group || !group->isBraceGroup()) return t->next;
        if (t->text == QLatin1String("mathord"))
            if (LaTeXToken* n = buildOrdForm(group, c); n != group) return n;
        LaTeXToken* inner = skipInsignificant(group->content);
        if (!inner || skipInsignificant(inner->next) || inner->kind != TokSymbol || inner->keyKind != TeXKeyElement)
            return t->next;
        const int type = LaTeXOperatorOfClassWord(t->text, inner->value1);
        if (!type) return t->next;
        add(c, type);
        return group->next;
    }

    // The writer's forms of structures that have no command of their own or
    // share it with another, each in a \mathord group, which sets it as it
    // stands: the decorations drawn by other commands
    // ("\mathord{\left|\overline{x}\right.}"), the bevelled fraction,
    // "\mathord{}_{b}^{a}" stacked scripts before no big operator,
    // "\mathord{\scriptstyle x}" the script on the baseline, a case list
    // without its brace, "\mathord{\overline{\overline{x}}}" a decoration
    // whose command is written twice, the hatched boxes,
    // "\mathord{\underset{u}{\overset{o}{x}}}" over and under text, and
    // "\mathord{\mathop{x}\limits_{y}}" a limit under a name of no
    // operator. Returns group when it holds none of them.
    LaTeXToken* buildOrdForm(LaTeXToken* group, Chain& c) {
        if (buildDrawnDecoration(group, c)) return group->next;
        LaTeXToken* parts[2] = {};
        if (matchForm(group, QLatin1String(kLaTeXBevelledForm), parts, 2)) {
            EqElement* f = add(c, EqTypeBevelledFraction);
            const StyleScope style(m_textStyle, false);
            const StyleScope limits(m_textLimits, false);
            const StyleScope part(m_inFractionPart, true);
            buildArgument(parts[0], f);
            buildArgument(parts[1], f);
            c.cur = f;
            return group->next;
        }
        LaTeXToken* word = group->content;
        while (word && word->kind == TokBlank) word = word->next;
        if (!word) {
            LaTeXToken* n = skipInsignificant(group->next);
            if (!n || (n->kind != TokSub && n->kind != TokSup)) return group;
            EqElement* e = add(c, EqTypeSideScripts);
            Scripts s;
            n = collectScripts(n, e, &s);
            AttachChildChain(e, s.sup ? s.sup : emptyChain(e), ChainAppend);
            AttachChildChain(e, s.sub ? s.sub : emptyChain(e), ChainAppend);
            c.cur = e;
            return n;
        }
        if (word->keyKind == TeXKeyReaderWord && word->text == QLatin1String("scriptstyle")) {
            EqElement* e = add(c, EqTypeBaselineScript);
            Chain sub = chainAt(newChain(e));
            const StyleScope style(m_textStyle, false);
            const StyleScope limits(m_textLimits, false);
            const LevelScope level(m_scriptLevel, m_scriptLevel + 1);
            buildSequence(word->next, sub);
            c.cur = e;
            return group->next;
        }
        LaTeXToken* first = skipInsignificant(group->content);
        // "\mathord{\begin{array}{l}..\end{array}}": a case list without its
        // brace, where the array alone is a column matrix.
        if (first && first->kind == TokEnvironment && !nextSignificant(first)) {
            EqElement* before = c.cur;
            buildContent(group, c);
            if (before->next == c.cur && c.cur->type == EqTypeMatrixColumn) c.cur->type = EqTypeCases;
            return group->next;
        }
        if (!first || first->kind != TokSymbol) return group;
        LaTeXToken* args[3] = {};
        auto groupsOnly = [](LaTeXToken* from, LaTeXToken** out, int count) {
            for (int k = 0; k < count; ++k) {
                from = nextSignificant(from);
                if (!from || !from->isBraceGroup()) return false;
                out[k] = from;
            }
            return !nextSignificant(from);
        };
        if (first->keyKind == TeXKeyElement && groupsOnly(first, args, 1)) {
            LaTeXToken* inner = skipInsignificant(args[0]->content);
            LaTeXToken* innerArgs[1] = {};
            const int type = LaTeXDecorationWrittenTwice(first->value1);
            if (type && inner && inner->hasKey(TeXKeyElement, first->value1) && inner->text == first->text &&
                groupsOnly(inner, innerArgs, 1)) {
                buildArgument(innerArgs[0], add(c, type));
                return group->next;
            }
        }
        if (first->hasKey(TeXKeyElement, EqTypeColourBox) && first->text == QLatin1String("bbox"))
            if (LaTeXToken* n = buildHatchedBox(group, first, c); n != group) return n;
        if (first->text == QLatin1String("underset") && groupsOnly(first, args, 2)) {
            LaTeXToken* inner = skipInsignificant(args[1]->content);
            LaTeXToken* innerArgs[2] = {};
            if (inner && inner->kind == TokSymbol && inner->text == QLatin1String("overset") &&
                groupsOnly(inner, innerArgs, 2)) {
                // The base, the over text, the under text.
                EqElement* e = add(c, EqTypeOverUnderScript);
                buildArgument(innerArgs[1], e);
                buildArgument(innerArgs[0], e);
                buildArgument(args[0], e);
                c.cur = e;
                return group->next;
            }
        }
        if (first->text == QLatin1String("mathop")) {
            EqElement* before = c.cur;
            buildContent(group, c);
            if (before->next == c.cur && c.cur->type == EqTypeUnderScriptClose && c.cur->ch == 1) c.cur->ch = 0;
            return group->next;
        }
        return group;
    }

    // "\mathord{\bbox[colour]{\bcancel{x}}}": the box hatched as the strike
    // runs, holding x. Returns group when the group holds more or another.
    LaTeXToken* buildHatchedBox(LaTeXToken* group, LaTeXToken* bbox, Chain& c) {
        LaTeXToken* argument = nextSignificant(bbox);
        if (argument && argument->kind == TokOptional) argument = nextSignificant(argument);
        if (!argument || !argument->isBraceGroup() || nextSignificant(argument)) return group;
        LaTeXToken* strike = skipInsignificant(argument->content);
        LaTeXToken* content = nextSignificant(strike);
        if (!strike || strike->kind != TokSymbol || !content || !content->isBraceGroup() || nextSignificant(content))
            return group;
        int type = 0;
        for (int hatch : {EqTypeHatchForward, EqTypeHatchBackward})
            if (strike->text == QLatin1String(LaTeXHatchStrike(hatch)).mid(1)) type = hatch;
        if (!type) return group;
        // The box with its colour, then the strike's content in its place.
        buildOne(bbox, c);
        EqElement* box = c.cur;
        if (box->type != EqTypeColourBox || box->children.size() != 1) return group->next;
        EqElement* head = box->children[0];
        EqElement* mark = head->next;
        if (!mark || mark->next || mark->children.size() != 1) return group->next;
        EqElement* run = mark->children[0]->next;
        if (run) DetachRun(run);
        UnlinkElement(mark);
        DeleteEqElement(mark);
        if (run) InsertRunAfter(head, run);
        box->type = type;
        return group->next;
    }

    // "\mathord{\left|\overline{x}\right.}" and the other forms, exactly as
    // the writer writes them, of decorations that no command draws: that
    // decoration holding x.
    bool buildDrawnDecoration(LaTeXToken* group, Chain& c) {
        int type = 0;
        LaTeXToken* content = nullptr;
        for (size_t k = 0; const char* form = LaTeXDecorationForm(k, &type); ++k) {
            if (!matchForm(group, QLatin1String(form), &content, 1)) continue;
            buildArgument(content, add(c, type));
            return true;
        }
        return false;
    }

    // Whether the text inside group is exactly pattern, each of its places
    // "%1", "%2"... (in order, each in braces) one group token: those go to
    // parts.
    bool matchForm(LaTeXToken* group, QLatin1String pattern, LaTeXToken** parts, int count) {
        const QStringView inside = GroupText(group, m_text);
        const int from = group->pos + 1;
        qsizetype at = 0;
        qsizetype x = 0;
        for (int k = 0; k < count; ++k) {
            const qsizetype place = pattern.indexOf(QLatin1Char('%'), at);
            if (place < 1) return false;
            const QLatin1String literal = pattern.mid(at, place - at);
            if (!inside.mid(x).startsWith(literal)) return false;
            x += literal.size();
            LaTeXToken* part = groupOpeningAt(group->content, from + int(x) - 1);
            if (!part || !part->isBraceGroup()) return false;
            parts[k] = part;
            // On at the part's closing brace.
            x = part->end - 1 - from;
            at = place + 2;
            if (x < 0 || x > inside.size()) return false;
        }
        return inside.mid(x) == pattern.mid(at);
    }

    // The group token that opens at pos, in the sequence from t or inside
    // one of its tokens that begin before pos (a group only when it ends
    // after pos).
    static LaTeXToken* groupOpeningAt(LaTeXToken* t, int pos) {
        for (; t; t = t->next) {
            if (t->kind == TokGroup && t->pos == pos) return t;
            const bool before = (t->kind == TokGroup || t->kind == TokOptional) && t->end <= pos;
            if (t->content && t->pos < pos && !before)
                if (LaTeXToken* g = groupOpeningAt(t->content, pos)) return g;
        }
        return nullptr;
    }

    // A math style word: text style makes fractions small and sets the
    // limits of big operators and function names beside them; the script
    // styles make the rest of the group small, as many steps as it lies
    // above them. A display or text style inside a script would make the
    // rest larger, which has no form here.
    LaTeXToken* buildMathStyle(LaTeXToken* t, Chain& c) {
        const bool display = t->text == QLatin1String("displaystyle");
        const int level = styleLevel(t->text);
        // The equation holds no math style: a line is set in display style
        // and each part of a structure as the layout sets it. A switch to the
        // display or the text style is kept in what it changes after it: the
        // form of the fractions and where the limits stand. In the parts of
        // a fraction the layout chooses the sizes itself, so of a switch
        // there only the form of the fractions is kept. The script styles
        // become small groups.
        const bool change = m_inFractionPart && (display || !m_textStyle);
        if (level == 0 && m_scriptLevel == 0 && change)
            m_report->noteNotKept(QLatin1Char('\\') + t->text, t->pos, LaTeXReportItem::StyleKeepsFractionsOnly);
        m_textStyle = !display;
        m_textLimits = !display;
        if (level > m_scriptLevel) return buildSmallRest(t->next, c, level - m_scriptLevel);
        if (level < m_scriptLevel)
            m_report->noteNotKept(QLatin1Char('\\') + t->text, t->pos, LaTeXReportItem::LargerSizeInScript);
        return t->next;
    }

    // The rest of the sequence from n, up to a line break, in small groups
    // steps deep.
    LaTeXToken* buildSmallRest(LaTeXToken* n, Chain& c, int steps) {
        if (!skipInsignificant(n) || skipInsignificant(n)->kind == TokLineBreak) return n;
        Chain sub = c;
        EqElement* outer = nullptr;
        for (int k = 0; k < steps; ++k) {
            EqElement* e = add(sub, EqTypeSmall);
            if (!outer) outer = e;
            sub = chainAt(newChain(e));
        }
        const LevelScope level(m_scriptLevel, m_scriptLevel + steps);
        // A style word that sets a larger size ends the small groups.
        while (n && n->kind != TokLineBreak &&
               !(n->keyKind == TeXKeyReaderWord && isMathStyleWord(n->text) && styleLevel(n->text) < m_scriptLevel))
            n = buildOne(n, sub);
        c.cur = outer;
        return n;
    }

    // ---- Forms of commands the name table does not hold

    // The next count significant tokens after t, or false when fewer follow.
    static bool takeArguments(LaTeXToken* t, LaTeXToken** args, int count) {
        for (int k = 0; k < count; ++k) {
            t = k == 0 ? skipInsignificant(t->next) : nextSignificant(t);
            if (!t) return false;
            args[k] = t;
        }
        return true;
    }

    // Builds a command of a form the model has, and returns the token after
    // it; returns t itself when the command is none of them.
    LaTeXToken* buildKnownForm(LaTeXToken* t, Chain& c) {
        const QString& name = t->text;
        LaTeXToken* args[4] = {};
        // A colour's name is a colour only where a colour is due (\color,
        // \textcolor, the boxes, the basic colours' own commands): "\tan"
        // as a command names no colour.
        if (name == QLatin1String("definecolor") && takeArguments(t, args, 3) && args[0]->isBraceGroup() &&
            args[1]->isBraceGroup() && args[2]->isBraceGroup()) {
            uint32_t rgb = 0;
            if (parseColour(GroupText(args[2], m_text), GroupText(args[1], m_text), &rgb, &m_colours))
                m_colours[GroupText(args[0], m_text).trimmed().toString()] = rgb;
            else
                m_report->note(LaTeXReportItem::ColourNameNotDefined,
                               {GroupText(args[2], m_text).toString(), GroupText(args[0], m_text).toString()},
                               args[2]->pos);
            return args[2]->next;
        }
        if (name == QLatin1String("fcolorbox") && takeArguments(t, args, 3) && args[0]->isBraceGroup() &&
            args[1]->isBraceGroup())
            return buildFramedColourBox(args, c);
        if ((name == QLatin1String("Set") || name == QLatin1String("Braket")) && takeArguments(t, args, 1) &&
            args[0]->isBraceGroup())
            return buildBraket(args[0], c, name == QLatin1String("Set"));
        // The actuarial angle: "\angl{n}", and "\angln" for the usual n.
        if (name == QLatin1String("angl") && takeArguments(t, args, 1))
            return buildArgument(args[0], add(c, EqTypeCornerTopRight));
        if (name == QLatin1String("angln")) {
            Chain inside = chainAt(newChain(add(c, EqTypeCornerTopRight)));
            add(inside, EqTypeCharItalic, 'n');
            return t->next;
        }
        // "\htmlId{id}{x}" and its kin mark x for a web page, which has no
        // look; "\htmlStyle{color: red;}{x}" colours it.
        if ((name == QLatin1String("htmlId") || name == QLatin1String("htmlClass") ||
             name == QLatin1String("htmlData") || name == QLatin1String("htmlStyle")) &&
            takeArguments(t, args, 2) && args[0]->isBraceGroup())
            return buildWebMark(t, args, c);
        // "\mathchoice{D}{T}{S}{SS}": the part for the style it stands in.
        if (name == QLatin1String("mathchoice") && takeArguments(t, args, 4)) {
            const int part = m_scriptLevel >= 2 ? 3 : m_scriptLevel == 1 ? 2 : m_textStyle ? 1 : 0;
            buildOne(args[part], c);
            return args[3]->next;
        }
        return t;
    }

    LaTeXToken* buildWebMark(const LaTeXToken* t, LaTeXToken** args, Chain& c) {
        const uint32_t colour = c.colour;
        if (t->text == QLatin1String("htmlStyle")) {
            // Only colour declarations have a place here.
            for (QStringView declaration : GroupText(args[0], m_text).split(u';', Qt::SkipEmptyParts)) {
                const qsizetype colon = declaration.indexOf(u':');
                uint32_t rgb = 0;
                if (colon > 0 && declaration.left(colon).trimmed() == QLatin1String("color") &&
                    parseColour(declaration.mid(colon + 1), {}, &rgb, &m_colours))
                    c.colour = 0xFF000000u | rgb;
                else if (!declaration.trimmed().isEmpty())
                    m_report->note(LaTeXReportItem::StyleNotKept, {declaration.trimmed().toString()}, args[0]->pos);
            }
        }
        LaTeXToken* n = buildOne(args[1], c);
        c.colour = colour;
        return n;
    }

    // "\fcolorbox{frame}{background}{x}": a box filled with the background
    // holding an outline in the frame's colour around x.
    LaTeXToken* buildFramedColourBox(LaTeXToken** args, Chain& c) {
        uint32_t frame = 0, background = 0;
        for (int k = 0; k < 2; ++k) {
            if (!parseColour(GroupText(args[k], m_text), {}, k == 0 ? &frame : &background, &m_colours))
                m_report->note(LaTeXReportItem::ColourBoxKeepsOwn, {GroupText(args[k], m_text).toString()},
                               args[k]->pos);
        }
        EqElement* box = add(c, EqTypeColourBox);
        SetBoxColour(box, (background >> 16 & 0xFF) | (background & 0xFF00) | (background & 0xFF) << 16);
        Chain inBox = chainAt(newChain(box));
        EqElement* outline = add(inBox, 248);
        outline->colour = outline->colour2 = 0xFF000000u | frame;
        Chain inside = chainAt(newChain(outline));
        inside.colour = inside.cur->colour = inside.cur->colour2 = c.colour;
        LaTeXToken* n = buildInPlace(args[2], inside);
        c.cur = box;
        return n;
    }

    // ---- Characters

    LaTeXToken* buildCharacter(LaTeXToken* t, Chain& c) {
        if (isPrimeToken(t)) {
            // Primes before a superscript are its start: x'^2 is x^{\prime 2}.
            LaTeXToken* after = skipInsignificant(afterPrimes(t));
            if (after && after->kind == TokSup) {
                const StyleScope style(m_textStyle, false);
                const StyleScope limits(m_textLimits, false);
                EqElement* s = add(c, EqTypeSuperscript);
                LaTeXToken* next = buildPrimedSuperscript(t, s, ChainAppend);
                LaTeXToken* other = skipInsignificant(next);
                if (other && other->kind == TokSub) {
                    next = buildArgument(skipScriptGap(other->next), s);
                    s->type = EqTypeSubSuperscript;
                }
                c.cur = s;
                return next;
            }
        }
        return buildPlainCharacter(t, c);
    }

    static LaTeXToken* afterPrimes(LaTeXToken* t) {
        while (isPrimeToken(t)) t = t->next;
        return t;
    }

    // The primes at t, and the superscript that follows them if any, into a
    // new superscript chain of s.
    LaTeXToken* buildPrimedSuperscript(LaTeXToken* t, EqElement* s, int mode) {
        Chain sup = chainAt(newChain(s, mode));
        while (isPrimeToken(t)) t = buildPlainCharacter(t, sup);
        LaTeXToken* n = skipInsignificant(t);
        if (n && n->kind == TokSup) return buildInPlace(skipScriptGap(n->next), sup);
        return t;
    }

    LaTeXToken* buildPlainCharacter(LaTeXToken* t, Chain& c) {
        int code = t->value2;
        LaTeXToken* next = t->next;
        if (code == kPrime) {
            // Primes in a row collapse into double and triple primes.
            while (isPrimeToken(next) && (code == kPrime || code == kDoublePrime)) {
                code = code == kPrime ? kDoublePrime : kTriplePrime;
                next = next->next;
            }
        }
        if (code < 0x20) return next;
        // Letters of the mathematical alphanumeric block carry their style.
        if (QChar::isHighSurrogate(char16_t(code)) && next && next->kind == TokChar &&
            QChar::isLowSurrogate(char16_t(next->value2))) {
            mathmlread::StyledElement styled;
            if (mathmlread::MathAlphanumericElement(QChar::surrogateToUcs4(char16_t(code), char16_t(next->value2)),
                                                    &styled)) {
                add(c, styled.type, styled.ch);
                return next->next;
            }
        }
        if (t->style == 13 && isLower(code)) code -= 32;
        const Styled s = styledCharacter(code, t->style);
        if (const char* alphabet = letterAlphabet(t->style); alphabet && s.type != EqTypeGlyphSymbol &&
                                                             s.type != EqTypeGlyphSymbolBold &&
                                                             (isUpper(code) || isLower(code) || isDigit(code)))
            m_report->noteNotKept(QLatin1Char('\\') + QLatin1String(alphabet), t->pos,
                                  LaTeXReportItem::NoSuchLetterForm, {QString(QChar(char16_t(code)))});
        add(c, s.type, s.ch);
        return next;
    }

    // The command of a styled alphabet whose letters are glyph symbols;
    // none for the other styles.
    static const char* letterAlphabet(int style) {
        switch (style) {
        case 5: return "mathcal";
        case 6: return "mathbb";
        case 7: return "mathfrak";
        case 8: return "mathscr";
        case 14: return "mathbfcal";
        case 22: return "mathbbbf";
        case 23: return "mathbffrak";
        case 24: return "mathbfscr";
        default: return nullptr;
        }
    }

    void buildNamedCharacter(LaTeXToken* t, Chain& c) {
        int style = t->style;
        // Upright letters (the Greek capitals) stay upright, or become bold;
        // sans-serif and monospace keep their face.
        if (t->value1 == 1 && style != 16 && style != 17) style = (style == 3 || style == 4 || style == 11) ? 3 : 2;
        const Styled s = styledCharacter(t->value2, style);
        add(c, s.type, s.ch);
    }

    // ---- Definitions

    // Nested definitions could make every use double the text: past this
    // many expansions a name is left unknown.
    static constexpr int kMaxExpansions = 1000;

    // "\def\name{body}": a command without parameters, used later in the
    // formula. Definitions of other shapes stay unknown (t is returned).
    LaTeXToken* takeDefinition(LaTeXToken* t) {
        LaTeXToken* name = skipInsignificant(t->next);
        if (!name || name->kind != TokUnknown) return t;
        LaTeXToken* body = skipInsignificant(name->next);
        if (!body || !body->isBraceGroup()) return t;
        m_macros[name->text] = body;
        return body->next;
    }

    // A use of a defined command: its body in place, in the style of the
    // place.
    LaTeXToken* expandMacro(LaTeXToken* t, LaTeXToken* body, Chain& c) {
        if (m_expanding.count(t->text) || ++m_expansions > kMaxExpansions) {
            m_report->noteUnknown(QLatin1Char('\\') + t->text, t->pos);
            appendText(c, t->text);
            return t->next;
        }
        m_expanding.insert(t->text);
        markStyle(body->content, t->style, true);
        buildContent(body, c);
        m_expanding.erase(t->text);
        return t->next;
    }

    // ---- Labels, tags and references

    static bool isReferenceCommand(const QString& name) {
        return name == QLatin1String("label") || name == QLatin1String("tag") || name == QLatin1String("eqref");
    }

    // "\tag{1}" is kept as the text "(1)" after a quad ("\tag*{1}" without
    // the parentheses), "\eqref{A}" as "(A)". A label has no visible form:
    // it is dropped and reported, since its name is lost.
    LaTeXToken* buildReference(LaTeXToken* t, Chain& c) {
        LaTeXToken* n = skipInsignificant(t->next);
        bool starred = false;
        if (t->text == QLatin1String("tag") && n && n->kind == TokChar && n->value2 == '*') {
            starred = true;
            n = skipInsignificant(n->next);
        }
        if (!n || !n->isBraceGroup()) return missingArgument(t);
        if (t->text == QLatin1String("label")) {
            m_report->noteUnknown(QStringLiteral("\\label"), t->pos);
            return n->next;
        }
        if (t->text == QLatin1String("tag")) add(c, EqTypeSpaceQuad);
        const QString inside = GroupText(n, m_text).trimmed().toString();
        // A tag's text with math in it ("\tag{$+$a}") is built as text is.
        if (t->text == QLatin1String("tag") && (inside.contains(u'$') || inside.contains(QLatin1String("\\(")))) {
            if (!starred) appendText(c, u"(");
            markStyle(n, 10, false);
            buildContent(n, c);
            if (!starred) appendText(c, u")");
            return n->next;
        }
        appendText(c, starred ? inside : QLatin1Char('(') + inside + QLatin1Char(')'));
        return n->next;
    }

    // A command or script whose argument is missing fails the segment.
    LaTeXToken* missingArgument(const LaTeXToken* t) {
        const QString what = t->kind == TokSub   ? QStringLiteral("_")
                             : t->kind == TokSup ? QStringLiteral("^")
                                                 : QLatin1Char('\\') + t->text;
        // Reported where its sequence ends: there the argument was due.
        int at = t->end;
        for (const LaTeXToken* x = t; x; x = x->next) at = std::max(at, x->end);
        m_report->fail(LaTeXReportItem::MissingArgument, {what}, at);
        return nullptr;
    }

    // ---- Symbol commands

    // Whether the chain has made only primes so far, the last a prime or a
    // double prime without accents, and is a script's chain.
    static bool leadingScriptPrime(const Chain& c) {
        const EqElement* last = c.cur;
        if (!last || !IsCharType(last->type) || !last->payload.empty() ||
            (last->ch != kPrime && last->ch != kDoublePrime))
            return false;
        const EqElement* e = last;
        for (; e->prev; e = e->prev)
            if (!IsCharType(e->type) || e->ch < kPrime || e->ch > kTriplePrime) break;
        if (e->type != EqTypeChainHead || !e->parent) return false;
        return IsRaisedScriptType(e->parent->type);
    }

    LaTeXToken* buildSymbol(LaTeXToken* t, Chain& c) {
        switch (t->keyKind) {
        case TeXKeyCharacter:
        case TeXKeyStyledChar: buildNamedCharacter(t, c); return t->next;
        case TeXKeyAccent: return buildAccent(t->next, c, t->value1, t);
        case TeXKeyElement: return buildStructure(t, c);
        case TeXKeySymbolChar:
            // "\big/": a delimiter word before a character of its own.
            if (t->text.endsWith(QLatin1Char('/')) && t->text.size() > 1)
                m_report->noteNotKept(QLatin1Char('\\') + t->text, t->pos,
                                      t->text.startsWith(QLatin1String("middle"))
                                          ? LaTeXReportItem::OnlyBarStretchesInMiddle
                                          : LaTeXReportItem::NoSizedForm);
            // "\\prime\\prime" that starts a script is its double prime, as
            // "''" before a superscript is.
            if (t->value1 == kPrime && leadingScriptPrime(c)) {
                c.cur->ch = c.cur->ch == kPrime ? kDoublePrime : kTriplePrime;
                return t->next;
            }
            add(c, symbolCharacterType(t->value1, t->style), t->value1);
            return t->next;
        case TeXKeyGlyph: add(c, EqTypeGlyphSymbol, t->value1); return t->next;
        case TeXKeyNamed: return buildNamed(t, c);
        case TeXKeyLimitWord: {
            const int type = t->value1 == 2   ? EqTypeUnderLeftArrow
                             : t->value1 == 3 ? EqTypeUnderLine
                             : t->value1 == 4 ? EqTypeOverLine
                                              : EqTypeUnderRightArrow;
            EqElement* e = add(c, type);
            Chain sub = chainAt(newChain(e));
            appendText(sub, u"lim");
            return t->next;
        }
        case TeXKeyStyle: return buildStyle(t, c);
        case TeXKeyExtArrow: return buildExtensibleArrow(t, c);
        case TeXKeySymbolByCode: return buildSymbolByCode(t, c);
        default: return t->next;
        }
    }

    // The wide accent that covers an argument of more than one element for
    // an accent of a character; 0 when the accent has none.
    static int wideAccentType(int code) {
        switch (code) {
        case 5: return EqTypeOverRightArrow;
        case 11: return EqTypeOverLine;
        case 12: return EqTypeOverTilde;
        case 13: return EqTypeOverHat;
        case 139: return EqTypeUnderLine;
        default: return 0;
        }
    }

    static bool takesAccentMark(const EqElement* e) {
        return (IsGlyphSymbolType(e->type) || IsStyledCharType(e->type)) && !(IsCharType(e->type) && e->ch == u' ');
    }

    // Builds the next token and gives the element it made the accent. An
    // accent command of math (command) over more than one element, or over
    // a structure, covers all of it: as its wide form, or, where it has
    // none, over the first character only, which the report tells.
    LaTeXToken* buildAccent(LaTeXToken* t, Chain& c, int code, const LaTeXToken* command = nullptr) {
        EqElement* before = c.cur;
        LaTeXToken* next = buildInPlace(t, c);
        EqElement* first = before->next;
        if (code <= 0 || !first) return next;
        const bool single = first == c.cur && takesAccentMark(first);
        if (!single && command && !(command->flags & kReadAsText)) {
            if (const int wide = wideAccentType(code)) {
                DetachRun(first);
                c.cur = before;
                EqElement* w = add(c, wide);
                InsertRunAfter(newChain(w), first);
                return next;
            }
            // Without a wide form: the accent's character over the whole
            // argument.
            if (const char16_t mark = LaTeXAccentOverChar(code)) {
                DetachRun(first);
                c.cur = before;
                EqElement* over = add(c, EqTypeOverScript);
                InsertRunAfter(newChain(over), first);
                Chain script = chainAt(newChain(over));
                add(script, EqTypeCharUpright, mark);
                return next;
            }
            m_report->noteNotKept(QLatin1Char('\\') + command->text, command->pos,
                                  takesAccentMark(first) ? LaTeXReportItem::AccentOverFirstLetterOnly
                                                         : LaTeXReportItem::AccentNoFormOverArgument);
        }
        if (takesAccentMark(first)) AddAccentMark(first, uint8_t(code & 0xFF));
        return next;
    }

    static void negate(EqElement* op) {
        if (const int negated = negatedOperator(op->type)) op->type = negated;
        else op->ch = 0xEEFF;
    }

    LaTeXToken* buildNegation(LaTeXToken* t, Chain& c) {
        // "\not \mathbin{\setminus}": the operator of the class word, negated.
        LaTeXToken* w = t->next;
        while (w && !isSignificant(w) && w->keyKind != TeXKeyReaderWord) w = w->next;
        if (w && !isSignificant(w)) {
            EqElement* before = c.cur;
            LaTeXToken* next = buildClassWord(w, c);
            if (c.cur != before) {
                negate(c.cur);
                return next;
            }
        }
        LaTeXToken* n = skipInsignificant(t->next);
        if (!n) return missingArgument(t);
        if (n->isOperatorSymbol()) {
            negate(add(c, n->value1, 0));
            return n->next;
        }
        // "\not{=}", "\not\text{...}": an operator made by the argument is
        // negated too; anything else gets the slash accent. The slash of
        // "\not" has no width: it stands over the start of what follows, so
        // over a structure ("\not\operatorname{R}") on its first letter.
        EqElement* before = c.cur;
        LaTeXToken* next = buildAccent(n, c, 27);
        EqElement* first = before->next;
        if (!first) return next;
        if (IsOperatorType(first->type)) {
            negate(first);
        } else if (!takesAccentMark(first)) {
            if (EqElement* letter = firstMarkable(first)) AddAccentMark(letter, 27);
            else m_report->noteNotKept(QStringLiteral("\\not"), t->pos, LaTeXReportItem::AccentNoFormOverArgument);
        }
        return next;
    }

    // The first element at the start of a structure's first part (or of
    // that part's own structure) that takes an accent mark.
    static EqElement* firstMarkable(EqElement* e) {
        for (int depth = 0; e && depth < 8; ++depth) {
            if (e->children.empty()) return nullptr;
            e = e->children.front()->next;
            if (e && takesAccentMark(e)) return e;
        }
        return nullptr;
    }

    LaTeXToken* buildColour(LaTeXToken* t, Chain& c) {
        LaTeXToken* n = skipInsignificant(t->next);
        QStringView model;
        if (n && n->kind == TokOptional) {
            model = GroupText(n, m_text);
            n = skipInsignificant(n->next);
        }
        if (!n || !n->isBraceGroup()) {
            m_report->note(LaTeXReportItem::MissingArgument, {QLatin1Char('\\') + t->text}, t->pos);
            return t->next;
        }
        uint32_t rgb = 0;
        const bool known = parseColour(GroupText(n, m_text), model, &rgb, &m_colours);
        if (!known) m_report->note(LaTeXReportItem::ColourBeforeKept, {GroupText(n, m_text).toString()}, n->pos);
        if (t->value2 != 1) {
            if (known) c.colour = 0xFF000000u | rgb;
            return n->next;
        }
        // \textcolor: the colour holds for the next argument only.
        const uint32_t colour = c.colour;
        if (known) c.colour = 0xFF000000u | rgb;
        LaTeXToken* after = buildInPlace(n->next, c);
        c.colour = colour;
        return after;
    }

    // "\blue{x}", the colour commands of web renderers: a basic colour's
    // name as a command colours its argument, as \textcolor{blue}{x} does.
    // Gives t when the name is no such colour or no argument follows.
    LaTeXToken* buildColourMacro(LaTeXToken* t, Chain& c) {
        uint32_t rgb = 0;
        LaTeXToken* arg = skipInsignificant(t->next);
        if (!arg || !namedColour(t->text, &rgb, true)) return t;
        const uint32_t colour = c.colour;
        c.colour = 0xFF000000u | rgb;
        LaTeXToken* after = buildInPlace(arg, c);
        c.colour = colour;
        return after;
    }

    // "{{a}\Bigg/{b}}": the writer's slanted fraction.
    bool buildSlantedFraction(LaTeXToken* group, Chain& c) {
        LaTeXToken* a = skipInsignificant(group->content);
        LaTeXToken* slash = nextSignificant(a);
        LaTeXToken* b = nextSignificant(slash);
        if (!a || !a->isBraceGroup() || !slash || slash->kind != TokSymbol || slash->text != QLatin1String("Bigg/") ||
            !b || !b->isBraceGroup() || nextSignificant(b))
            return false;
        EqElement* f = add(c, EqTypeSlashFraction);
        const StyleScope part(m_inFractionPart, true);
        buildContentArgument(a, f);
        buildContentArgument(b, f);
        return true;
    }

    // ---- Scripts

    LaTeXToken* buildScript(LaTeXToken* t, Chain& c) {
        const StyleScope style(m_textStyle, false);
        const StyleScope limits(m_textLimits, false);
        const LevelScope level(m_scriptLevel, m_scriptLevel + 1);
        const bool sub = t->kind == TokSub;
        EqElement* s = add(c, sub ? 174 : 173);
        LaTeXToken* next = buildArgument(skipScriptGap(t->next), s);
        LaTeXToken* other = skipInsignificant(next);
        if (other && other->kind == (sub ? TokSup : TokSub)) {
            next = buildArgument(skipScriptGap(other->next), s, sub ? ChainPrepend : ChainAppend);
            s->type = EqTypeSubSuperscript;
        } else if (sub && isPrimeToken(other)) {
            // Primes after a subscript are the superscript: x_3'^2 is x_3^{\prime 2}.
            next = buildPrimedSuperscript(other, s, ChainPrepend);
            s->type = EqTypeSubSuperscript;
        }
        c.cur = s;
        return next;
    }

    // Scripts after a big operator or an operator name, each built into a
    // chain of owner that is not linked yet.
    struct Scripts {
        EqElement* sub = nullptr;
        EqElement* sup = nullptr;
        int limits = LimitsDefault;
    };

    LaTeXToken* collectScripts(LaTeXToken* from, EqElement* owner, Scripts* s) {
        for (;;) {
            LaTeXToken* t = skipInsignificant(from);
            if (!t) return t;
            if (t->kind == TokLimits || t->kind == TokNoLimits) {
                s->limits = t->kind == TokLimits ? LimitsAbove : LimitsSide;
                from = t->next;
                continue;
            }
            EqElement** slot = t->kind == TokSub ? &s->sub : t->kind == TokSup ? &s->sup : nullptr;
            if (!slot || *slot) {
                // A word skipped on the way begins what follows ("x^2\mathord{..}").
                while (from != t && from->keyKind != TeXKeyReaderWord) from = from->next;
                return from;
            }
            *slot = newChain(owner, ChainDetached);
            Chain sub = chainAt(*slot);
            const LaTeXToken* outer = m_command;
            m_command = t;
            const StyleScope style(m_textStyle, false);
            const StyleScope limits(m_textLimits, false);
            const LevelScope level(m_scriptLevel, m_scriptLevel + 1);
            from = buildInPlace(skipScriptGap(t->next), sub);
            m_command = outer;
        }
    }

    EqElement* emptyChain(EqElement* owner) { return newChain(owner, ChainDetached); }

    // The optional arguments at n of the command t, which the element has no
    // place for: each is reported and skipped. Returns the token after them.
    LaTeXToken* skipOptions(const LaTeXToken* t, LaTeXToken* n, LaTeXReportItem why) {
        for (LaTeXToken* o = skipInsignificant(n); o && o->kind == TokOptional; o = skipInsignificant(n)) {
            m_report->noteNotKept(
                QLatin1Char('\\') + t->text + QLatin1Char('[') + GroupText(o, m_text).toString() + QLatin1Char(']'),
                o->pos, why);
            n = o->next;
        }
        return n;
    }

    // ---- Structures (key kind 3)

    // \overbrace{x}^{n} and \underbrace{x}_{n}: a label on the brace's own
    // side is centred over (under) the brace as a limit of an over (under)
    // script whose base is the brace. A brace without such a label, or with
    // scripts on both sides, keeps its scripts beside it.
    LaTeXToken* buildBrace(LaTeXToken* t, Chain& c, int type) {
        const bool over = type == EqTypeOverBrace;
        LaTeXToken* argument = skipInsignificant(t->next);
        LaTeXToken* label = argument ? skipInsignificant(argument->next) : nullptr;
        const bool labelled = label && label->kind == (over ? TokSup : TokSub);
        LaTeXToken* afterLabel = nullptr;
        if (labelled) {
            LaTeXToken* labelArgument = skipScriptGap(label->next);
            afterLabel = labelArgument ? skipInsignificant(labelArgument->next) : nullptr;
        }
        if (!labelled || (afterLabel && afterLabel->kind == (over ? TokSub : TokSup)))
            return buildArgument(t->next, add(c, type));
        EqElement* e = add(c, over ? 177 : 179);
        Chain base = chainAt(newChain(e));
        LaTeXToken* n = buildArgument(t->next, add(base, type));
        n = skipInsignificant(n);  // the label's '^' or '_'
        n = buildArgument(skipScriptGap(n->next), e);
        c.cur = e;
        return n;
    }

    LaTeXToken* buildStructure(LaTeXToken* t, Chain& c) {
        const int type = t->value1;
        LaTeXToken* n = t->next;
        if (isBigOperatorBase(type)) return buildBigOperator(t, c, type, nullptr);
        if (type == EqTypeOperatorMinus && t->style == 10) {
            add(c, EqTypeCharUpright, '-');
            return n;
        }
        if (type == EqTypeOverBrace || type == EqTypeUnderBrace) return buildBrace(t, c, type);
        // "\overbracket[3px][1px]{x}": the bracket's rule and height have no
        // place in the element, nor the options of "\cancel[color=red]{x}".
        if (type == EqTypeOverBracket || type == EqTypeUnderBracket)
            n = skipOptions(t, n, LaTeXReportItem::BracketSizeNotKept);
        else if (IsEnclosureType(type) && !IsColourBoxType(type))
            n = skipOptions(t, n, LaTeXReportItem::OptionLeftOut);
        if (IsOverAccentType(type) || IsUnderAccentType(type) ||
            (IsEnclosureType(type) && !IsColourBoxType(type) && type != EqTypeStrikeDouble) ||
            type == EqTypePreSuperscript || type == EqTypePreSubscript || type == EqTypeFrameCircle)
            return buildArgument(n, add(c, type));
        switch (type) {
        case EqTypeColourBox:
        case EqTypeHatchForward:
        case EqTypeHatchBackward: {
            EqElement* box = add(c, type);
            LaTeXToken* o = skipInsignificant(n);
            QStringView model;
            const bool colourArgument = t->text == QLatin1String("colorbox");
            if (colourArgument && o && o->kind == TokOptional) {
                // \colorbox[model]{colour}{..}: the colour is an argument.
                model = GroupText(o, m_text);
                o = skipInsignificant(o->next);
            }
            if (o && (colourArgument ? o->isBraceGroup() : o->kind == TokOptional)) {
                uint32_t rgb = 0;
                if (parseColour(GroupText(o, m_text), model, &rgb, &m_colours))
                    SetBoxColour(box, (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16);
                else m_report->note(LaTeXReportItem::ColourBoxKeepsOwn, {GroupText(o, m_text).toString()}, o->pos);
                n = o->next;
            }
            return buildArgument(n, box);
        }
        case EqTypeLongDivision: {
            EqElement* e = add(c, type);
            n = buildArgument(buildArgument(n, e), e);
            newChain(e);
            return n;
        }
        case EqTypeSqrt:
        case EqTypeSmall: {
            // With an optional argument: radicand (or content) first, then the index.
            LaTeXToken* o = skipInsignificant(n);
            // The size switches below the normal size (value2 their steps),
            // and "\small" without a group: the rest of the group (up to a
            // line break) is small. "\small{x}" makes x small.
            if (type == EqTypeSmall && (t->value2 > 0 || !o || (o->kind != TokOptional && !o->isBraceGroup())))
                return buildSmallRest(n, c, std::max(1, t->value2));
            EqElement* e = add(c, type);
            if (!o || o->kind != TokOptional) return buildArgument(n, e);
            if (type == EqTypeSqrt) e->type = EqTypeRoot;
            buildContentArgument(o, e);
            return buildArgument(o->next, e, ChainPrepend);
        }
        case EqTypePhasor: {
            LaTeXToken* o = skipInsignificant(n);
            Chain* target = &c;
            Chain inner{};
            if (o && o->kind == TokOptional) {
                const QStringView option = GroupText(o, m_text).trimmed();
                if (option == u"1" || option == u"2" || option == u"3") {
                    EqElement* script = add(c, EqTypeSubscript);
                    inner = chainAt(newChain(script));
                    target = &inner;
                }
                n = o->next;
            }
            return buildArgument(n, add(*target, type));
        }
        case EqTypeFraction:
            // In text style \frac is the small fraction; \dfrac keeps the form.
            return buildFractionParts(n, add(c, m_textStyle && t->text == QLatin1String("frac") ? 132 : 128));
        case EqTypeBevelledFraction:
        case EqTypeSlashFraction:
        case EqTypeSmallFraction: return buildFractionParts(n, add(c, type));
        case EqTypePreScripts: {
            EqElement* e = add(c, type);
            return buildArgument(buildArgument(n, e), e);
        }
        case EqTypeOverScript:
        case EqTypeUnderScript: {
            // \overset{over}{base}: the base is the first child.
            EqElement* e = add(c, type, t->value2);
            return buildArgument(buildArgument(n, e), e, ChainPrepend);
        }
        case EqTypeSpaceNegThin:
            // "\!\:" is the hair space, as the writer writes it.
            if (n && n->kind == TokSymbol && n->keyKind == TeXKeyElement && n->value1 == EqTypeSpaceMedium) {
                add(c, EqTypeSpaceHair);
                return n->next;
            }
            add(c, type, t->value2);
            return n;
        default:
            if (n && t->text == QLatin1String("mid") && (n->kind == TokSub || n->kind == TokSup))
                if (LaTeXToken* after = buildBarScripts(n, c); after != n) return after;
            add(c, type, t->value2);
            return n;
        }
    }

    // "\mid_{b}^{a}" and "\mid_{b}", as the writer writes the bar with
    // scripts: that element, its superscript first. A bar with a
    // superscript only is the bar and its script.
    LaTeXToken* buildBarScripts(LaTeXToken* n, Chain& c) {
        LaTeXToken* argument = skipScriptGap(n->next);
        LaTeXToken* other = argument ? skipInsignificant(argument->next) : nullptr;
        if (n->kind == TokSup && !(other && other->kind == TokSub)) return n;
        EqElement* e = add(c, EqTypeBarScripts);
        Scripts s;
        LaTeXToken* after = collectScripts(n, e, &s);
        for (EqElement* chain : {s.sup, s.sub})
            if (chain) AttachChildChain(e, chain, ChainAppend);
        c.cur = e;
        return after;
    }

    // ---- Big operators and integrals

    // The operand: a brace group alone, else the tokens up to the next
    // operator symbol, line break or cell. An operator inside a round or
    // square bracket opened in the operand does not end it: the bracket
    // would be split ("\sum_k f(x-a)").
    LaTeXToken* buildOperand(LaTeXToken* t, Chain& c) {
        LaTeXToken* first = skipInsignificant(t);
        if (first && first->isBraceGroup()) {
            buildContent(first, c);
            return first->next;
        }
        int open = 0;
        while (t && !(stopsOperand(t) && (open == 0 || !t->isOperatorSymbol()))) {
            if (t->kind == TokChar && (t->value2 == '(' || t->value2 == '[')) ++open;
            if (t->kind == TokChar && (t->value2 == ')' || t->value2 == ']') && open > 0) --open;
            t = buildInSequence(t, c);
        }
        return t;
    }

    LaTeXToken* buildBigOperator(LaTeXToken* t, Chain& c, int base, LaTeXToken* rightSideScripts) {
        LaTeXToken* n = t->next;
        // "\int\dotsi\int" is one operator.
        if (base == EqTypeIntegralNone) {
            LaTeXToken* dots = skipInsignificant(n);
            LaTeXToken* second = nextSignificant(dots);
            if (dots && dots->hasKey(TeXKeyElement, EqTypeOperatorHorizontalDots) && second &&
                second->hasKey(TeXKeyElement, EqTypeIntegralNone)) {
                base = EqTypeDotsIntegralNone;
                n = second->next;
            }
        }
        EqElement* e = add(c, base);
        Scripts s;
        n = collectScripts(n, e, &s);
        // In text style the limits stand beside the sign unless \limits says otherwise.
        if (s.limits == LimitsDefault && m_textLimits) s.limits = LimitsSide;
        // A lone upper limit keeps its place above: both limits, the lower
        // one empty.
        if (s.sup && !s.sub) s.sub = emptyChain(e);
        const bool both = s.sub && s.sup;
        const bool one = s.sub && !s.sup;
        e->type = bigOperatorType(base, both, one, s.limits);
        if (both) {
            AttachChildChain(e, s.sup, ChainAppend);
            AttachChildChain(e, s.sub, ChainAppend);
        } else if (one) {
            if (IsSideLimitsBigOperatorType(e->type)) newChain(e, ChainAppend);
            AttachChildChain(e, s.sub, ChainAppend);
        } else if (base == EqTypeIntegralBarBelow || base == EqTypeIntegralBarAbove) {
            newChain(e, ChainAppend);
        }
        Chain operand = chainAt(newChain(e));
        if (rightSideScripts) buildSideScripts(rightSideScripts, operand);
        n = buildOperand(n, operand);
        c.cur = e;
        return n;
    }

    // The scripts of one \sideset group become side scripts (182), with the
    // superscript first; a lone one gets an empty partner.
    void buildSideScripts(LaTeXToken* group, Chain& c) {
        EqElement* before = c.cur;
        buildContent(group, c);
        forEachMade(before, c, [this](EqElement* e) {
            if (e->type == EqTypeSuperscript) newChain(e, ChainAppend);
            if (e->type == EqTypeSubscript) newChain(e, ChainPrepend);
            if (IsSubSupScriptType(e->type)) e->type = EqTypeSideScripts;
        });
    }

    // A prime standing alone in a \sideset group is a superscript.
    void primesToScripts(LaTeXToken* group) {
        for (LaTeXToken* p = group->content; p; p = p->next) {
            if (!isPrimeToken(p)) continue;
            LaTeXToken* last = p;
            while (isPrimeToken(last->next)) last = last->next;
            LaTeXToken* after = skipInsignificant(last->next);
            if (after && (after->kind == TokSub || after->kind == TokSup)) {
                p = last;
                continue;
            }
            // "'" becomes "^{'}".
            LaTeXToken* sup = m_tree->makeExtra(TokSup, p->pos);
            LaTeXToken* arg = m_tree->makeExtra(TokGroup, p->pos);
            sup->parent = arg->parent = group;
            sup->prev = p->prev;
            if (p->prev) p->prev->next = sup;
            else group->content = sup;
            sup->next = arg;
            arg->prev = sup;
            arg->next = last->next;
            if (last->next) last->next->prev = arg;
            arg->content = p;
            p->prev = nullptr;
            last->next = nullptr;
            for (LaTeXToken* x = p; x; x = x->next) x->parent = arg;
            p = arg;
        }
    }

    // ---- Named constructs (key kind 149)

    LaTeXToken* buildNamed(LaTeXToken* t, Chain& c) {
        LaTeXToken* n = t->next;
        switch (t->value1) {
        case 1: {  // binomial
            EqElement* bracket = add(c, EqTypeBracketRound);
            Chain inside = chainAt(newChain(bracket));
            // \tbinom, and \binom in text style, set their parts in script
            // size, as \tfrac does.
            const bool small =
                t->text == QLatin1String("tbinom") || (m_textStyle && t->text == QLatin1String("binom"));
            EqElement* m = add(inside, EqTypeMatrixColumn, small ? 16 : 0);
            return buildFractionParts(n, m);
        }
        case 2: appendText(c, u"mod"); return n;
        case 3:
        case 4: {
            EqElement* bracket = add(c, EqTypeBracketRound);
            Chain inside = chainAt(newChain(bracket));
            if (t->value1 == 3) {
                appendText(inside, u"mod");
                add(inside, EqTypeSpaceThick);
            }
            return buildInPlace(n, inside);
        }
        case 5:
        case 6:
        case 7:
        case 8:
        case 9: {
            static const char16_t* const kNames[] = {u"lim", u"max", u"min", u"inf", u"sup"};
            const QStringView name(kNames[t->value1 - 5]);
            // The limit stands under the name, or beside it as a subscript
            // after \nolimits or in text style without \limits.
            int limits = LimitsDefault;
            LaTeXToken* script = n;
            for (; script && (!isSignificant(script) || script->kind == TokLimits || script->kind == TokNoLimits);
                 script = script->next)
                if (script->kind == TokLimits || script->kind == TokNoLimits)
                    limits = script->kind == TokLimits ? LimitsAbove : LimitsSide;
            const bool beside = limits == LimitsSide || (limits == LimitsDefault && m_textLimits);
            if (!script || script->kind != TokSub || beside) {
                appendText(c, name);
                return n;
            }
            EqElement* e = add(c, EqTypeUnderScriptClose);
            Chain nameChain = chainAt(newChain(e));
            appendText(nameChain, name);
            return buildArgument(skipScriptGap(script->next), e);
        }
        case 32: appendText(c, u"..."); return n;
        case 48: {
            // "\cfrac[l]": the numerator's alignment has no form here, nor the
            // font of "\nicefrac[\mathsf]".
            n = skipOptions(t, n,
                            t->text == QLatin1String("cfrac") ? LaTeXReportItem::NumeratorAlignmentNotKept
                                                              : LaTeXReportItem::OptionLeftOut);
            // \dfrac and \cfrac keep the display form in text style.
            return buildFractionParts(n, add(c, t->value2 == '1' ? 130 : 128));
        }
        case 65:
        case 66:
        case 67: {
            EqElement* before = c.cur;
            n = buildInPlace(n, c);
            const int8_t kind = int8_t(t->value1 - 64);
            forEachMade(before, c, [kind](EqElement* e) { SetPhantomKindKeepingInner(e, kind); });
            return n;
        }
        case 68: return buildCustomSpace(t, c);
        case 80: return buildSideset(t, c);
        case 81:
        case 82: return buildAccentSet(t, c, t->value1 == 82);
        default: return n;
        }
    }

    // "\accentset{mark}{..}" and "\underaccent{mark}{..}": the accent whose
    // mark it is, or under the symbol the accent command given as the mark;
    // an unknown mark is left out, which the report tells.
    LaTeXToken* buildAccentSet(LaTeXToken* t, Chain& c, bool under) {
        LaTeXToken* mark = skipInsignificant(t->next);
        if (!mark || !mark->isBraceGroup()) return missingArgument(t);
        LaTeXToken* base = skipInsignificant(mark->next);
        if (!base) return missingArgument(t);
        int code = LaTeXAccentSetCode(GroupText(mark, m_text), under);
        const LaTeXToken* inner = skipInsignificant(mark->content);
        if (!code && under && inner && !skipInsignificant(inner->next) && inner->keyKind == TeXKeyAccent &&
            inner->value1 > 0 && inner->value1 < 128)
            code = inner->value1 + 128;
        if (!code) m_report->noteNotKept(QLatin1Char('\\') + t->text, t->pos, LaTeXReportItem::AccentHasNoMark);
        return buildAccent(base, c, code, t);
    }

    LaTeXToken* buildCustomSpace(LaTeXToken* t, Chain& c) {
        LaTeXToken* n = skipInsignificant(t->next);
        // "\hspace*{1em}" keeps its space at a line break too; a formula
        // has none, so it is the same space.
        if (n && n->kind == TokChar && n->value2 == u'*' && t->text == QLatin1String("hspace") && n->next &&
            n->next->isBraceGroup())
            n = n->next;
        float amount = 0;
        int unit = 0;
        if (n && n->isBraceGroup()) {
            if (!parseSpace(GroupText(n, m_text), &amount, &unit)) {
                m_report->note(LaTeXReportItem::MissingArgument, {QLatin1Char('\\') + t->text}, t->pos);
                amount = 0;
                unit = 0;
            }
            n = n->next;
        } else {
            // "\kern -2.5pt ": the amount and the unit are the next tokens.
            QString number;
            LaTeXToken* x = n;
            if (x && (x->hasKey(TeXKeyElement, EqTypeOperatorMinus) || x->hasKey(TeXKeyElement, EqTypeOperatorPlus))) {
                number += x->value1 == EqTypeOperatorMinus ? u'-' : u'+';
                x = skipInsignificant(x->next);
            }
            bool digits = false;
            while (x && x->kind == TokChar && (isDigit(x->value2) || x->value2 == '.')) {
                digits = digits || isDigit(x->value2);
                number += QChar(char16_t(x->value2));
                x = x->next;
            }
            if (!digits) {
                m_report->note(LaTeXReportItem::MissingArgument, {QLatin1Char('\\') + t->text}, t->pos);
                return t->next;
            }
            amount = number.toFloat();
            x = skipInsignificant(x);
            unit = 255;
            if (x && x->next && x->kind == TokChar && x->next->kind == TokChar) {
                const QString word = QString(QChar(char16_t(x->value2))) + QChar(char16_t(x->next->value2));
                unit = spaceUnit(word);
                if (unit != 255) x = x->next->next;
            }
            n = x;
        }
        EqElement* e = add(c, EqTypeSpaceCustom, (unit & 0xFF) + (t->value2 << 8));
        SetSpaceAmount(e, amount);
        return n;
    }

    LaTeXToken* buildSideset(LaTeXToken* t, Chain& c) {
        LaTeXToken* left = skipInsignificant(t->next);
        LaTeXToken* right = nextSignificant(left);
        LaTeXToken* op = nextSignificant(right);
        if (!left || !left->isBraceGroup() || !right || !right->isBraceGroup() || !op || op->kind != TokSymbol ||
            op->keyKind != TeXKeyElement || !IsBigOperatorBaseType(op->value1))
            return t->next;
        primesToScripts(left);
        primesToScripts(right);
        buildSideScripts(left, c);
        return buildBigOperator(op, c, op->value1, right);
    }

    // ---- Styles (key kind 151)

    LaTeXToken* buildStyle(LaTeXToken* t, Chain& c) {
        if (t->value1 == 224) return buildOperatorName(t, c);
        int style = t->value1;
        if (t->style == 4 && style >= 1 && style <= 3) style = 4;
        if (t->style == 4 && style == 5) style = 14;
        if (t->style == 5 && style == 4) style = 14;
        if (isStyleSwitch(t->text)) {
            // In text the switches give the text styles.
            if (t->flags & kReadAsText) style = style == 1 ? 12 : style == 2 ? 10 : style == 3 ? 11 : style;
            if (t->next) markStyle(t->next, style, true);
            return t->next;
        }
        LaTeXToken* arg = skipInsignificant(t->next);
        if (!arg) return missingArgument(t);
        // "\mathscr{\mathord{B}}", as the writer writes a script capital
        // kept apart from its alphabet.
        if (t->text == QLatin1String("mathscr") && arg->isBraceGroup()) {
            if (const int index = LaTeXKeptApartScriptLetter(GroupText(arg, m_text))) {
                add(c, EqTypeGlyphSymbol, index);
                return arg->next;
            }
        }
        markStyle(arg, style, false);
        return buildOne(arg, c);
    }

    // \operatorname{name} and \mathop{name}: the name with its scripts as limits.
    LaTeXToken* buildOperatorName(LaTeXToken* t, Chain& c) {
        LaTeXToken* n = skipInsignificant(t->next);
        int limits = LimitsDefault;
        if (n && n->kind == TokChar && n->value2 == '*') {  // \operatorname*
            limits = LimitsAbove;
            n = skipInsignificant(n->next);
        }
        if (!n) return missingArgument(t);
        if (t->text == QLatin1String("operatorname")) markStyle(n, 2, false);
        EqElement* e = add(c, EqTypeUnderScript, 1);
        Chain name = chainAt(newChain(e));
        Scripts s;
        s.limits = limits;
        n = collectScripts(buildOne(n, name), e, &s);
        if (s.sup && s.sub) {
            e->type = EqTypeOverUnderScript;
            AttachChildChain(e, s.sup, ChainAppend);
            AttachChildChain(e, s.sub, ChainAppend);
        } else if (s.sup) {
            e->type = EqTypeOverScript;
            AttachChildChain(e, s.sup, ChainAppend);
        } else {
            e->type = s.limits == LimitsAbove ? EqTypeUnderScriptClose : EqTypeUnderScript;
            AttachChildChain(e, s.sub ? s.sub : emptyChain(e), ChainAppend);
        }
        c.cur = e;
        return n;
    }

    // ---- Extensible arrows (key kind 152) and \symbol (154)

    LaTeXToken* buildExtensibleArrow(LaTeXToken* t, Chain& c) {
        // Values 10-12: two arrows, the upper one pointing right; in 11 the
        // lower one is the shorter, in 12 the upper one.
        static const int kWithText[] = {628, 629, 630, 574, 631, 570, 640, 641, 643, 567, 568, 569};
        static const int kWithout[] = {624, 625, 626, 553, 627, 560, 632, 633, 642, 557, 558, 559};
        LaTeXToken* n = skipInsignificant(t->next);
        LaTeXToken* under = n && n->kind == TokOptional ? n : nullptr;
        const int index = t->value1 >= 1 && t->value1 <= int(std::size(kWithout)) ? t->value1 - 1 : 1;
        // The harpoons take their direction from the name (value2).
        EqElement* e = add(c, under ? kWithText[index] : kWithout[index], index == 5 ? t->value2 : 0);
        n = buildArgument(under ? under->next : n, e);
        if (under) buildContentArgument(under, e);
        return n;
    }

    LaTeXToken* buildSymbolByCode(LaTeXToken* t, Chain& c) {
        LaTeXToken* n = skipInsignificant(t->next);
        if (!n) return missingArgument(t);
        QStringView source = n->isBraceGroup() ? GroupText(n, m_text) : m_text.mid(n->pos, n->end - n->pos);
        QString text;
        for (QChar q : source)
            if (q != u' ' && q != u'\t') text += q;
        bool ok = false;
        uint32_t code = 0;
        if (text.startsWith(u'"')) code = text.mid(1).toUInt(&ok, 16);
        else if (text.startsWith(u'\'')) code = text.mid(1).toUInt(&ok, 8);
        else if (text.startsWith(u'`')) {
            QStringView rest = QStringView(text).mid(1);
            if (rest.startsWith(u'\\')) rest = rest.mid(1);
            ok = !rest.isEmpty();
            if (ok)
                code = rest.size() >= 2 && rest[0].isHighSurrogate() && rest[1].isLowSurrogate()
                           ? QChar::surrogateToUcs4(rest[0], rest[1])
                           : rest[0].unicode();
        } else code = text.toUInt(&ok, 10);
        // No character of that code: said, as an argument missing.
        const auto noCharacter = [&] {
            m_report->note(LaTeXReportItem::MissingArgument, {QLatin1Char('\\') + t->text}, t->pos);
            return n->next;
        };
        if (!ok) return noCharacter();
        if (code == 0x24EA) {
            add(c, EqTypeGlyphSymbol, 148);
        } else if (code >= 0x2460 && code <= 0x2469) {
            add(c, EqTypeGlyphSymbol, int(149 + code - 0x2460));
        } else if (code > 0xFFFF && code <= 0x10FFFF) {
            add(c, EqTypeCharUpright, QChar::highSurrogate(code));
            add(c, EqTypeCharUpright, QChar::lowSurrogate(code));
        } else if (code > 10 && code <= 0xFFFF && !QChar::isSurrogate(char32_t(code))) {
            // In a face ("\mathtt{\symbol{"7E}}") the character takes it.
            add(c, t->style ? symbolCharacterType(int(code), t->style) : EqTypeCharUpright, int(code));
        } else {
            return noCharacter();
        }
        return n->next;
    }

    // ---- Brackets and environments

    // "\left( \begin{matrix}...\end{matrix} \right)" is the written form of
    // a bracket type around a matrix: it reads as that type.
    static bool holdsOnlyMatrix(const LaTeXToken* t) {
        const LaTeXToken* only = skipInsignificant(t->content);
        return t->flags == 0 && only && only->kind == TokEnvironment && only->env->bracket < 0 &&
               environmentShape(only->env->code).bracket == 0 && !skipInsignificant(only->next);
    }

    void buildBracket(LaTeXToken* t, Chain& c) {
        const int fixed =
            holdsOnlyMatrix(t) ? bracketTypeOf(t->value1 >> 8 & 0xFF, t->value1 & 0xFF) : EqTypeBracketCustom;
        EqElement* b = add(c, fixed, fixed == EqTypeBracketCustom ? t->value1 & 0xFFFF : 0);
        LaTeXToken* middle = nullptr;
        for (LaTeXToken* x = t->content; x && !middle; x = x->next)
            if (x->kind == TokMiddle) middle = x;
        Chain first = chainAt(newChain(b));
        const uint32_t colour = first.colour;
        for (LaTeXToken* x = t->content; x && x != middle;) x = buildOne(x, first);
        if (!middle) return;
        // The bracket has one middle bar; a further one stays a bar at its
        // own size.
        for (LaTeXToken* x = middle->next; x; x = x->next)
            if (x->kind == TokMiddle) {
                m_report->noteNotKept(QStringLiteral("\\middle|"), x->pos, LaTeXReportItem::FurtherMiddleBar);
                x->flags |= kMiddleNoted;
            }
        Chain second = chainAt(newChain(b));
        second.colour = colour;
        buildSequence(middle->next, second);
    }

    // "\Set{x | x > 0}" and "\Braket{a | b}": stretched braces or angle
    // brackets, their first bar a stretched middle one, as "\left\{ x
    // \middle| x > 0 \right\}" reads.
    LaTeXToken* buildBraket(LaTeXToken* group, Chain& c, bool set) {
        const int left = set ? 3 : 4;
        EqElement* b = add(c, EqTypeBracketCustom, left << 8 | (left + 16));
        LaTeXToken* bar = nullptr;
        for (LaTeXToken* x = group->content; x && !bar; x = x->next)
            if (x->kind == TokChar && x->value2 == u'|') bar = x;
        Chain first = chainAt(newChain(b));
        const uint32_t colour = first.colour;
        for (LaTeXToken* x = group->content; x && x != bar;) x = buildOne(x, first);
        if (bar) {
            Chain second = chainAt(newChain(b));
            second.colour = colour;
            buildSequence(bar->next, second);
        }
        return group->next;
    }

    // A two-part token: a fraction or a column of the two parts, inside its
    // bracket when it has delimiters.
    void buildInfix(LaTeXToken* t, Chain& c) {
        Chain inside{};
        Chain* target = &c;
        EqElement* bracket = nullptr;
        if (t->flags & 1) {
            const int left = t->value2 >> 8 & 0xFF;
            const int right = t->value2 & 0xFF;
            const int type = bracketTypeOf(left, right);
            bracket = add(c, type, type == EqTypeBracketCustom ? left << 8 | right : 0);
            inside = chainAt(newChain(bracket));
            target = &inside;
        }
        const int type = t->value1 == InfixStack           ? EqTypeMatrixColumn
                         : t->value1 == InfixSmallFraction ? EqTypeSmallFraction
                                                           : EqTypeFraction;
        EqElement* e = add(*target, type);
        const StyleScope inPart(m_inFractionPart, true);
        for (LaTeXToken* part = t->content; part; part = part->next) {
            Chain sub = chainAt(newChain(e));
            buildOne(part, sub);
        }
        if (bracket) c.cur = bracket;
    }

    void buildEnvironment(LaTeXToken* t, Chain& c) {
        const Environment& env = *t->env;
        const EnvironmentShape shape = environmentShape(env.code);
        const size_t rows = env.rows.size();
        size_t columns = 1;
        for (const auto& row : env.rows) columns = std::max(columns, row.size());

        Chain inside{};
        Chain* target = &c;
        EqElement* bracket = nullptr;
        const int bracketType = env.bracket >= 0 ? env.bracket : shape.bracket;
        if (bracketType) {
            bracket = add(c, bracketType);
            inside = chainAt(newChain(bracket));
            target = &inside;
        }
        auto cell = [&](size_t r, size_t k) -> LaTeXToken* {
            return r < rows && k < env.rows[r].size() ? env.rows[r][k] : nullptr;
        };

        const StyleScope style(m_textStyle, isTextStyleEnvironment(env.code, t->text));
        const StyleScope limits(m_textLimits, false);
        if (rows <= 1 && columns == 1) {
            // One cell: its content stands in the chain itself, without rules.
            if (LaTeXToken* only = cell(0, 0)) buildContent(only, *target);
            keptRules(env, 1, 1);
        } else {
            int ch = env.align >= 0 ? env.align : shape.ch;
            if (env.code == 7) ch |= 16;
            EqElement* m = nullptr;
            // eqnarray's three columns are one pair with the relation in the middle.
            if (isAlignedEnvironment(env.code) && env.code != 10 && columns > 2) {
                m = buildAlignedPairs(env, *target);
            } else if (isAlignedEnvironment(env.code)) {
                m = add(*target, EqTypeMatrixColumn, 3);
                for (size_t r = 0; r < rows; ++r) buildAlignedRow(env.rows[r], m);
            } else if (rows == 1) {
                m = add(*target, EqTypeMatrixRow, ch);
                for (size_t k = 0; k < columns; ++k) buildContentArgument(cell(0, k), m);
            } else if (columns == 1) {
                m = add(*target, EqTypeMatrixColumn, ch);
                for (size_t r = 0; r < rows; ++r) buildContentArgument(cell(r, 0), m);
            } else {
                m = add(*target, EqTypeMatrix, ch);
                for (size_t r = 0; r < rows; ++r)
                    for (size_t k = 0; k < columns; ++k) buildContentArgument(cell(r, k), m);
                SetMatrixCounts(m, int(rows), int(columns));
            }
            const MatrixShape built = GetMatrixShape(m);
            uint8_t rules[32];
            if (keptRules(env, built.count2, built.count1, rules)) SetMatrixRules(m, rules);
        }
        if (bracket) c.cur = bracket;
    }

    // The rules of the environment that fall between the rows and columns
    // of a matrix of this shape, in *record; false when none does. The
    // others are reported: the matrix draws nothing outside.
    bool keptRules(const Environment& env, int rows, int columns, uint8_t* record = nullptr) {
        bool kept = false;
        if (record) std::copy(std::begin(env.rules), std::end(env.rules), record);
        for (int word = 0; word < 8; ++word) {
            const bool row = word % 2 == 1;
            const int boundaries = (row ? rows : columns) - 1;
            for (int bit = 0; bit < 32; ++bit) {
                const int at = word * 4 + bit / 8;
                const uint8_t mask = uint8_t(1u << (bit % 8));
                if (!(env.rules[at] & mask)) continue;
                if (bit < boundaries) kept = true;
                else if (record) record[at] &= uint8_t(~mask);
            }
        }
        for (const Environment::RuleSource& r : env.ruleSources) {
            if (r.bit < (r.row ? rows : columns) - 1) continue;
            if (r.row) m_report->note(LaTeXReportItem::RuleBelowLastRow, {r.text}, r.position);
            else if (r.inCell) m_report->note(LaTeXReportItem::RuleAfterLastColumn, {r.text}, r.position);
            else m_report->note(LaTeXReportItem::RuleOutsideColumns, {r.text}, r.position);
        }
        return kept;
    }

    // Rows of several aligned pairs ("a &= 1 & b &= 2"): a matrix aligned
    // at the alignment point, one cell per pair, each pair marked at the
    // start of its second part.
    EqElement* buildAlignedPairs(const Environment& env, Chain& c) {
        size_t pairs = 1;
        for (const auto& row : env.rows) pairs = std::max(pairs, (row.size() + 1) / 2);
        EqElement* m = add(c, EqTypeMatrix, 3);
        for (const auto& row : env.rows) {
            for (size_t k = 0; k < pairs; ++k) {
                EqElement* head = newChain(m);
                Chain cell = chainAt(head);
                if (2 * k < row.size()) buildContent(row[2 * k], cell);
                EqElement* before = cell.cur;
                if (2 * k + 1 < row.size()) buildContent(row[2 * k + 1], cell);
                // Without a second part the pair ends at the point.
                SetAlignMark(before->next ? before->next : head);
            }
        }
        SetMatrixCounts(m, int(env.rows.size()), int(pairs));
        return m;
    }

    // One row of an aligned block: its cells one after the other in one
    // chain; the alignment point is the start of the second cell.
    void buildAlignedRow(const std::vector<LaTeXToken*>& cells, EqElement* m) {
        EqElement* head = newChain(m);
        Chain row = chainAt(head);
        EqElement* mark = nullptr;
        for (size_t k = 0; k < cells.size(); ++k) {
            EqElement* before = row.cur;
            buildContent(cells[k], row);
            // An empty second cell puts the point at the end of the row: on the head.
            if (k == 1) mark = before->next ? before->next : head;
        }
        if (mark) SetAlignMark(mark);
    }
};

}  // namespace

void AppendBuilderCommandNames(QStringList* names, bool functionsOnly) {
    for (const char* n : kFunctionNames) names->append(QLatin1String(n));
    if (functionsOnly) return;
    for (const char* n : kLogos) names->append(QLatin1String(n));
    for (const char* n : kRoomCommands) names->append(QLatin1String(n));
    for (const char* n : kFormCommands) names->append(QLatin1String(n));
}

bool BuildLaTeXLine(EqModel* eq, TokenTree& tree, QStringView text, SegmentError* report,
                    const TeXReadContext& context) {
    Builder builder(eq, tree, text, report, context);
    return builder.buildLine(tree.root());
}

}  // namespace toliva::latex
