// The LaTeX reader's tokeniser: one segment of text into a tree of tokens.
#include "LaTeXTokens.h"

#include "TreeBuilders.h"
#include "model/tree/OperatorChars.h"
#include "tex/TeXCode.h"

#include <algorithm>
#include <vector>

namespace toliva::latex {

TokenTree::TokenTree() {
    m_tokens.emplace_back();
    m_root = &m_tokens.back();
    m_root->kind = TokGroup;
}

LaTeXToken* TokenTree::make(int kind, int pos) {
    ++m_count;
    return makeExtra(kind, pos);
}

LaTeXToken* TokenTree::makeExtra(int kind, int pos) {
    m_tokens.emplace_back();
    LaTeXToken* t = &m_tokens.back();
    t->kind = kind;
    t->pos = pos;
    t->end = pos + 1;
    return t;
}

QStringView GroupText(const LaTeXToken* group, QStringView text) {
    const qsizetype from = qsizetype(group->pos) + 1;
    const qsizetype to = qsizetype(group->end) - 1;
    if (from < 0 || to > text.size() || to <= from) return {};
    return text.mid(from, to - from);
}

void UnlinkToken(LaTeXToken* t) {
    if (t->prev) t->prev->next = t->next;
    else if (t->parent) t->parent->content = t->next;
    if (t->next) t->next->prev = t->prev;
    t->prev = nullptr;
    t->next = nullptr;
    t->parent = nullptr;
}

void MoveIntoContent(LaTeXToken* owner, LaTeXToken* first, LaTeXToken* last) {
    if (!first || !last) return;
    LaTeXToken* before = first->prev;
    LaTeXToken* after = last->next;
    if (before) before->next = after;
    else if (first->parent) first->parent->content = after;
    if (after) after->prev = before;

    LaTeXToken* tail = lastOf(owner->content);
    first->prev = tail;
    if (tail) tail->next = first;
    else owner->content = first;
    last->next = nullptr;
    for (LaTeXToken* t = first; t; t = t->next) t->parent = owner;
}

void SpliceContent(LaTeXToken* t) {
    LaTeXToken* first = t->content;
    if (!first) {
        UnlinkToken(t);
        return;
    }
    LaTeXToken* last = lastOf(first);
    for (LaTeXToken* x = first; x; x = x->next) x->parent = t->parent;
    first->prev = t->prev;
    if (t->prev) t->prev->next = first;
    else if (t->parent) t->parent->content = first;
    last->next = t->next;
    if (t->next) t->next->prev = last;
    t->content = nullptr;
    t->prev = t->next = nullptr;
    t->parent = nullptr;
}

namespace {

bool isDelimiterWordName(QStringView name) {
    // Asked of every command of a text: the lengths are counted once, and a
    // name too short or too long to be one is passed at once.
    static constexpr QLatin1String kWords[] = {
        QLatin1String("left"), QLatin1String("right"), QLatin1String("middle"), QLatin1String("big"),
        QLatin1String("Big"),  QLatin1String("bigg"),  QLatin1String("Bigg"),   QLatin1String("bigl"),
        QLatin1String("Bigl"), QLatin1String("biggl"), QLatin1String("Biggl"),  QLatin1String("bigr"),
        QLatin1String("Bigr"), QLatin1String("biggr"), QLatin1String("Biggr"),  QLatin1String("bigm"),
        QLatin1String("Bigm"), QLatin1String("biggm"), QLatin1String("Biggm")};
    if (name.size() < 3 || name.size() > 6) return false;
    for (const QLatin1String w : kWords)
        if (name == w) return true;
    return false;
}

// A comment runs from '%' up to the end of its line; the line break stays.
int CommentEnd(QStringView s, int at) {
    const int n = int(s.size());
    while (at < n && s[at] != u'\n' && s[at] != u'\r') ++at;
    return at;
}

// Where each '{' and '[' of the text is closed, found once with a stack.
// Escaped characters ("\{", "\}", "\[") never open or close anything. A '['
// opened inside a brace group cannot be closed outside it.
struct Matches {
    std::vector<int> close;       // for '{' and '[': the closing index, or -1
    std::vector<int> nextDollar;  // for '$': the next unescaped '$', or -1
    std::vector<int> closeParen;  // for the backslash of "\(": that of the next "\)", or -1

    explicit Matches(QStringView s)
        : close(size_t(s.size()), -1), nextDollar(size_t(s.size()), -1), closeParen(size_t(s.size()), -1) {
        std::vector<int> open;
        std::vector<int> dollars;
        std::vector<int> parens;  // "\(" (as i) and "\)" (as -1 - i) in text order
        const int n = int(s.size());
        for (int i = 0; i < n; ++i) {
            const char16_t c = s[i].unicode();
            if (c == u'%') {  // a comment holds nothing that opens or closes
                i = CommentEnd(s, i) - 1;
                continue;
            }
            if (c == u'\\') {
                const int letters = CountCommandLetters(s.mid(i + 1));
                if (letters == 0) {
                    if (i + 1 < n && s[i + 1] == u'(') parens.push_back(i);
                    if (i + 1 < n && s[i + 1] == u')') parens.push_back(-1 - i);
                    ++i;  // the escaped character is skipped with the backslash
                    continue;
                }
                // The delimiter after "\right" or "\bigl" is no bracket.
                const QStringView name = s.mid(i + 1, letters);
                i += letters;
                if (isDelimiterWordName(name)) {
                    int k = i + 1;
                    while (k < n && s[k] == u' ') ++k;
                    if (k < n && (s[k] == u'[' || s[k] == u']')) i = k;
                }
                continue;
            }
            if (c == u'{' || c == u'[') {
                open.push_back(i);
            } else if (c == u'}') {
                int k = int(open.size()) - 1;
                while (k >= 0 && s[open[size_t(k)]] != u'{') --k;
                if (k < 0) continue;  // a '}' without a '{'
                close[size_t(open[size_t(k)])] = i;
                open.resize(size_t(k));
            } else if (c == u']') {
                if (!open.empty() && s[open.back()] == u'[') {
                    close[size_t(open.back())] = i;
                    open.pop_back();
                }
            } else if (c == u'$') {
                dollars.push_back(i);
            }
        }
        for (size_t k = 0; k + 1 < dollars.size(); ++k) nextDollar[size_t(dollars[k])] = dollars[k + 1];
        int closing = -1;
        for (size_t k = parens.size(); k-- > 0;) {
            if (parens[k] < 0) closing = -1 - parens[k];
            else closeParen[size_t(parens[k])] = closing;
        }
    }
};

// A frame of the tokeniser: the inside of one group.
struct Frame {
    int end;            // the frame's text ends here
    int resume;         // where the enclosing frame goes on
    LaTeXToken* owner;  // the group whose content is being made
    LaTeXToken* last;   // the last token made in this frame
    bool plain;         // inside the argument of a text command
};

void link(Frame& f, LaTeXToken* t) {
    t->parent = f.owner;
    t->prev = f.last;
    if (f.last) f.last->next = t;
    else f.owner->content = t;
    f.last = t;
}

void setKey(LaTeXToken* t, int kind, int v1, int v2) {
    t->kind = TokSymbol;
    t->keyKind = kind;
    t->value1 = v1;
    t->value2 = v2;
}

// The operator whose character c is and that no command of the table
// draws (the writer writes it as its character); 0 for none.
int32_t operatorWithoutName(CTeXCode* table, char16_t c) {
    if (!table || c < 0x80) return 0;
    const int32_t type = OperatorTypeOfChar(c);
    QString name;
    if (!type || OperatorCharOf(type) != c || table->TeXNameOfOperator(type, &name)) return 0;
    return type;
}

// The plain-character rule; with the name table, the character of an
// operator without a name is that operator.
void plainCharacter(LaTeXToken* t, char16_t c, CTeXCode* table = nullptr) {
    switch (c) {
    case u' ':
        t->kind = TokBlank;
        t->keyKind = TeXKeyElement;
        t->value1 = EqTypeSpaceThird;
        return;
    case u'\'':
        t->kind = TokChar;
        t->value2 = 0x2032;
        return;
    case u'+': setKey(t, TeXKeyElement, EqTypeOperatorPlus, 0); return;
    case u'-': setKey(t, TeXKeyElement, EqTypeOperatorMinus, 0); return;
    case u'<': setKey(t, TeXKeyElement, EqTypeOperatorLess, 0); return;
    case u'=': setKey(t, TeXKeyElement, EqTypeOperatorEquals, 0); return;
    case u'>': setKey(t, TeXKeyElement, EqTypeOperatorGreater, 0); return;
    case 0x223D: setKey(t, TeXKeyElement, EqTypeOperatorReversedTilde, 0); return;
    case 0x224C: setKey(t, TeXKeyElement, EqTypeOperatorAllEqual, 0); return;
    default: break;
    }
    if (c < 0x20) {
        t->kind = TokNone;
        return;
    }
    if (const int32_t type = operatorWithoutName(table, c)) {
        setKey(t, TeXKeyElement, type, 0);
        return;
    }
    t->kind = TokChar;
    t->value2 = c;
}

// A '[' after these tokens opens an optional argument.
bool takesOptionalArgument(const LaTeXToken* t) {
    if (!t) return false;
    if (t->kind == TokColor || t->kind == TokLineBreak) return true;
    // The second optional argument of \overbracket[thickness][height].
    if (t->kind == TokOptional && t->prev && t->prev->kind == TokSymbol && t->prev->keyKind == TeXKeyElement &&
        (t->prev->value1 == EqTypeOverBracket || t->prev->value1 == EqTypeUnderBracket))
        return true;
    if (t->kind == TokUnknown && t->text == QLatin1String("smash")) return true;  // \smash[t], \smash[b]
    if (t->kind != TokSymbol) return false;
    if (t->keyKind == TeXKeyExtArrow) return true;
    // \cfrac[l]{a}{b}, \nicefrac[\mathsf]{1}{2}, \sfrac[..]{1}{2}
    if (t->keyKind == TeXKeyNamed && t->value1 == 48)
        return t->text == QLatin1String("cfrac") || t->text == QLatin1String("nicefrac") ||
               t->text == QLatin1String("sfrac");
    if (t->keyKind != TeXKeyElement) return false;
    // \cancel[color=red]{x} and its siblings.
    if (t->text == QLatin1String("cancel") || t->text == QLatin1String("bcancel") ||
        t->text == QLatin1String("xcancel"))
        return true;
    switch (t->value1) {
    case EqTypeOverBracket:  // \overbracket[thickness][height]
    case EqTypeUnderBracket:
    case EqTypeSqrt:
    case EqTypeColourBox:  // \bbox
    case EqTypeHatchForward:
    case EqTypeHatchBackward:
    case EqTypePhasor:  // \phase[2]
    case EqTypeSmall:   // \small[..]
        return true;
    default: return false;
    }
}

// A length as TeX reads one: a signed number with a unit ("2pt", "-.5ex"),
// a length command ("\jot") or a number times one ("1.5\baselineskip").
bool isLength(QStringView x) {
    x = x.trimmed();
    qsizetype k = 0;
    const qsizetype n = x.size();
    if (k < n && (x[k] == u'+' || x[k] == u'-')) ++k;
    while (k < n && x[k] == u' ') ++k;
    bool digits = false;
    for (; k < n && (x[k].isDigit() || x[k] == u'.' || x[k] == u','); ++k) digits = digits || x[k].isDigit();
    while (k < n && x[k] == u' ') ++k;
    if (k < n && x[k] == u'\\') {
        const int letters = CountCommandLetters(x.mid(k + 1));
        return letters > 0 && k + 1 + letters == n;
    }
    if (!digits) return false;
    static const char* const kUnits[] = {"pt", "pc", "in", "bp", "cm", "mm", "dd", "cc", "sp", "em", "ex", "mu", "px"};
    const QStringView unit = x.mid(k);
    for (const char* u : kUnits)
        if (unit.compare(QLatin1String(u), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The argument of \text and its siblings is read as plain characters.
bool isTextCommand(const LaTeXToken* t) {
    return t && t->kind == TokSymbol && IsTextStyleCommand(t->keyKind, t->value1, t->text);
}

// "\tag" and "\tag*": their argument is text.
bool isTagWord(const LaTeXToken* t) {
    if (t && t->kind == TokChar && t->value2 == u'*') {
        t = t->prev;
        while (t && !isSignificant(t)) t = t->prev;
    }
    return t && t->kind == TokUnknown && t->text == QLatin1String("tag");
}

// The old style switches that also set text: \rm, \bf, \it, \sf, \tt.
bool isTextSwitch(int kind, const QString& name) {
    static const char* const kSwitches[] = {"rm", "bf", "it", "sf", "tt"};
    if (kind != TeXKeyStyle) return false;
    for (const char* w : kSwitches)
        if (name == QLatin1String(w)) return true;
    return false;
}

// The size switches above the normal size: the equation has one size for
// everything but its small groups, so the size they set is not kept.
bool isLargeSizeSwitch(QStringView name) {
    static const char* const kSwitches[] = {"large", "Large", "LARGE", "huge", "Huge"};
    for (const char* w : kSwitches)
        if (name == QLatin1String(w)) return true;
    return false;
}

// The size switches below the normal size become small groups: how many
// steps smaller (\tiny two, as a script of a script), 0 for other names.
int smallSizeSteps(QStringView name) {
    if (name == u"tiny") return 2;
    if (name == u"scriptsize" || name == u"footnotesize") return 1;
    return 0;
}

// Reports a reader word whose effect the equation cannot hold: a size
// switch above the normal size.
void noteWordNotKept(SegmentError* error, const QString& name, int at) {
    if (error && isLargeSizeSwitch(name))
        error->noteNotKept(QLatin1Char('\\') + name, at, LaTeXReportItem::SizeNotKept);
}

// A size switch below the normal size: a small group over the rest of its
// group (key 3, 1536, value2 = the steps).
void smallSizeSwitch(LaTeXToken* t, int steps) {
    t->kind = TokSymbol;
    t->keyKind = TeXKeyElement;
    t->value1 = EqTypeSmall;
    t->value2 = steps;
}

// The accents of text ("\'a", "\"o", "\r{a}") by the character after the
// backslash: the accent code of the next character, 0 for an accent the
// model has no mark for, -1 for no accent command.
int textAccentCode(QStringView name) {
    if (name.size() != 1) return -1;
    switch (name[0].unicode()) {
    case u'\'': return 22;
    case u'`': return 21;
    case u'"': return 2;
    case u'^': return 13;
    case u'~': return 12;
    case u'=': return 11;
    case u'.': return 1;
    case u'u': return 16;
    case u'v': return 14;
    case u'r': return 20;
    case u'H':
    case u'c':
    case u'k':
    case u'b':
    case u'd':
    case u't': return 0;
    default: return -1;
    }
}

// The logos, set as their letters.
bool isLogo(QStringView name) { return name == u"TeX" || name == u"LaTeX" || name == u"KaTeX"; }

// The structures of math that also take an argument of text inside text:
// \underline, \sout, \overline, \textcircled.
bool isTextArgumentStructure(int type) {
    return type == EqTypeUnderLine || type == EqTypeStrikeHorizontal || type == EqTypeOverLine ||
           type == EqTypeFrameCircle;
}

// Commands of math that also take an argument of text inside text.
bool takesTextArgument(const LaTeXToken* t) {
    if (!t || t->kind != TokSymbol || !(t->flags & kReadAsText)) return false;
    if (t->keyKind == TeXKeyNamed) return t->value1 >= 65 && t->value1 <= 67;  // the phantoms
    return t->keyKind == TeXKeyElement && isTextArgumentStructure(t->value1);
}

// What follows a delimiter word at at, for a report: a command's name with
// its backslash, or one character.
QString followingDelimiterText(QStringView s, int end, int at) {
    if (at >= end) return {};
    if (s[at] != u'\\' || at + 1 >= end) return s.mid(at, 1).toString();
    const int n = CountCommandLetters(s.mid(at + 1, end - at - 1));
    return s.mid(at, 1 + std::max(n, 1)).toString();
}

// The delimiter code that a named delimiter command gives after \left,
// \right or a fixed-size word; -1 for a command that is no delimiter. Bars
// are told apart by side later.
int namedDelimiter(CTeXCode* table, const QString& name) {
    struct Named {
        const char* name;
        int code;
    };
    static const Named kNames[] = {
        {"langle", 4},    {"rangle", 20},    {"vert", 5},   {"lvert", 5},   {"rvert", 21}, {"Vert", 6},
        {"lVert", 6},     {"rVert", 22},     {"lbrace", 3}, {"rbrace", 19}, {"lbrack", 2}, {"rbrack", 18},
        {"lfloor", 7},    {"rfloor", 24},    {"lceil", 8},  {"rceil", 23},  {"Lbrack", 9}, {"Rbrack", 25},
        {"llbracket", 9}, {"rrbracket", 25}, {"lgroup", 1}, {"rgroup", 17}, {"lt", 4},     {"gt", 20},
    };
    for (const Named& n : kNames)
        if (name == QLatin1String(n.name)) return n.code;
    // Further delimiter names of the table.
    int kind = 0, v1 = 0, v2 = 0;
    if (table && table->LookupTeXName(name, &kind, &v1, &v2) && kind == TeXKeyReaderWord &&
        (v1 == TokNameLeft || v1 == TokNameRight))
        return v2;
    return -1;
}

// Bars have one code per side.
int sideCode(int code, bool leftSide) {
    if (leftSide && (code == 21 || code == 22)) return code - 16;
    if (!leftSide && (code == 5 || code == 6)) return code + 16;
    return code;
}

// Reads the delimiter after a delimiter word at *at (blanks already skipped):
// a character, an escaped brace or bar, or a delimiter command. Returns the
// delimiter's piece: 1 ( 2 ) 3 [ 4 ] 5 \{ 6 \} 7 < 8 > 9 | 10 \|, 0 for '.',
// or -1 when none follows; for a command also the code of the named
// delimiter in *named (-1 for none). *at moves past what was consumed.
struct Delimiter {
    int piece = -1;
    int named = -1;
};

Delimiter readDelimiter(CTeXCode* table, QStringView s, int end, int* at) {
    Delimiter d;
    const int i = *at;
    if (i >= end) return d;
    switch (s[i].unicode()) {
    case u'(': d.piece = 1; break;
    case u')': d.piece = 2; break;
    case u'[': d.piece = 3; break;
    case u']': d.piece = 4; break;
    case u'<': d.piece = 7; break;
    case u'>': d.piece = 8; break;
    case u'|': d.piece = 9; break;
    case u'.': d.piece = 0; break;
    case u'/': d.piece = -1; return d;
    case u'\\': {
        if (i + 1 >= end) return d;
        const char16_t c = s[i + 1].unicode();
        if (c == u'{' || c == u'}' || c == u'|') {
            d.piece = c == u'{' ? 5 : c == u'}' ? 6 : 10;
            *at = i + 2;
            return d;
        }
        const int n = CountCommandLetters(s.mid(i + 1, end - i - 1));
        if (n == 0) return d;
        const int code = namedDelimiter(table, s.mid(i + 1, n).toString());
        if (code < 0) return d;
        d.named = code;
        *at = i + 1 + n;
        return d;
    }
    default: return d;
    }
    *at = i + 1;
    return d;
}

// The delimiter code after \left (leftSide) or \right.
int sideWordCode(const Delimiter& d, bool leftSide) {
    if (d.named >= 0) return sideCode(d.named, leftSide);
    switch (d.piece) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 17;
    case 3: return 2;
    case 4: return 18;
    case 5: return 3;
    case 6: return 19;
    case 7: return 4;
    case 8: return 20;
    case 9: return leftSide ? 5 : 21;
    case 10: return leftSide ? 6 : 22;
    default: return kNoDelimiter;
    }
}

// The code after a fixed-size word with size nibble s.
int fixedWordCode(const Delimiter& d, int s) {
    int piece = d.piece;
    if (d.named >= 0) {
        switch (d.named) {
        case 1: piece = 1; break;
        case 17: piece = 2; break;
        case 2: piece = 3; break;
        case 18: piece = 4; break;
        case 3: piece = 5; break;
        case 19: piece = 6; break;
        case 4: piece = 7; break;
        case 20: piece = 8; break;
        case 5:
        case 21: piece = 9; break;
        case 6:
        case 22: piece = 10; break;
        // Floors and ceilings have no fixed size: they stretch.
        case 7:
        case 8:
        case 23:
        case 24: return d.named;
        default: return kNoDelimiter;
        }
    }
    if (piece == 0) return 0;
    if (piece < 0) return kNoDelimiter;
    return s + piece;
}

// A delimiter word followed by a delimiter that has no code of its own
// ("\left/", "\left\uparrow", "\big\backslash"): the delimiter stays as
// content at its own size, and the report says so.
void noteDelimiterNotKept(SegmentError* error, const LaTeXToken* t, QStringView s, int end, int at) {
    if (!error) return;
    const QString name = QLatin1Char('\\') + t->text + followingDelimiterText(s, end, at);
    error->noteNotKept(name, t->pos,
                       t->kind == TokLeft || t->kind == TokRight ? LaTeXReportItem::DelimiterDoesNotStretch
                                                                 : LaTeXReportItem::NoSizedForm);
}

// The reader word of a name-table entry of kind TeXKeyReaderWord.
void readerWord(CTeXCode* table, LaTeXToken* t, int special, QStringView s, int end, int* at, SegmentError* error) {
    switch (special) {
    case 1: t->kind = TokLimits; return;
    case 2: t->kind = TokNot; return;
    case 3: t->kind = TokNoLimits; return;
    case 4: t->kind = TokColor; return;
    case 5: {
        int k = *at;
        while (k < end && (s[k] == u' ' || s[k] == u'\t')) ++k;
        if (k < end && s[k] == u'|') {
            t->kind = TokMiddle;
            *at = k + 1;
        } else {
            // Only a bar stands in the middle of a bracket; anything else
            // stays as content at its own size.
            if (error && k < end)
                error->noteNotKept(QLatin1Char('\\') + t->text + followingDelimiterText(s, end, k), t->pos,
                                   LaTeXReportItem::OnlyBarStretchesInMiddle);
            t->kind = TokNone;
        }
        return;
    }
    default: break;
    }
    if (special < 32) {
        t->kind = TokNone;
        return;
    }
    t->kind = special;
    if (special == TokLeft || special == TokRight) {
        const Delimiter d = readDelimiter(table, s, end, at);
        t->value1 = sideWordCode(d, special == TokLeft);
        if (t->value1 == kNoDelimiter) noteDelimiterNotKept(error, t, s, end, *at);
    } else if (special == TokNameLeft || special == TokNameRight) {
        t->value1 = t->value2;
    } else if (isFixedKind(special)) {
        const Delimiter d = readDelimiter(table, s, end, at);
        t->value1 = fixedWordCode(d, special & 0xF0);
        if (t->value1 == kNoDelimiter) noteDelimiterNotKept(error, t, s, end, *at);
    }
}

// "\verb|x y|" and "\verb*|x y|": the characters up to the next
// delimiter, set in the monospace face (a blank of the starred form as the
// open box U+2423). t is the command's token; at is where its name ends.
// False when the delimiter is not closed in the frame: the command is then
// unknown.
bool readVerbatim(TokenTree& tree, Frame& f, LaTeXToken* t, QStringView s, int at) {
    const bool starred = at < f.end && s[at] == u'*';
    if (starred) ++at;
    if (at >= f.end || s[at].isLetter()) return false;
    const qsizetype close = s.mid(0, f.end).indexOf(s[at], at + 1);
    if (close < 0) return false;
    t->kind = TokNone;
    t->text = QStringLiteral("verb");
    t->end = int(close) + 1;
    for (int k = at + 1; k < int(close) && !tree.full(); ++k) {
        const char16_t c = s[k].unicode();
        LaTeXToken* x = tree.make(TokChar, k);
        link(f, x);
        x->flags = kReadAsText;
        if (c < 0x20) {
            x->kind = TokNone;
        } else if (c == u' ' && !starred) {
            x->kind = TokBlank;
            x->keyKind = TeXKeyElement;
            x->value1 = EqTypeSpaceThird;
        } else {
            x->value2 = c == u' ' ? 0x2423 : c;
            x->style = 17;
        }
    }
    return true;
}

}  // namespace

bool IsTextStyleCommand(int kind, int value1, QStringView name) {
    if (kind != TeXKeyStyle) return false;
    if (value1 >= 10 && value1 <= 13) return true;
    // \textsf and \texttt; \mathsf and \mathtt set math.
    return (value1 == 16 || value1 == 17) && name.startsWith(QLatin1String("text"));
}

namespace {

// The tokeniser over one segment: the frames of the groups it is inside,
// innermost last, and the place it reads at. Text (the argument of a text
// command) and math are read apart.
struct Tokenizer {
    Tokenizer(TokenTree& tree, QStringView s, const TeXReadContext& context, int* truncatedAt, int* groupCutAt,
              SegmentError* error)
        : tree(tree),
          s(s),
          matches(s),
          table(context.names),
          labels(context.labels),
          truncatedAt(truncatedAt),
          groupCutAt(groupCutAt),
          error(error),
          groupedText(size_t(s.size()), false) {
        const int n = int(s.size());
        frames.push_back({n, n, tree.root(), nullptr, false});
    }

    void run();

    // What reading a backslash in text did.
    enum class Step {
        Read,       // a token was read (or nothing); the reader goes on
        Stop,       // the segment ends here: groups nest too deeply
        Character,  // the backslash stands for itself
    };

    // Each of these reads what starts at i into t, a token already linked
    // into f, and moves i on; false when the segment ends there. Once a new
    // frame is opened, f is no longer to be used.
    bool readText(Frame& f, LaTeXToken* t, char16_t c);
    Step readTextBackslash(Frame& f, LaTeXToken* t);
    bool readMath(Frame& f, LaTeXToken* t, char16_t c);
    void readMathCommand(Frame& f, LaTeXToken* t);

    // Opens the inside [from, to) of t as a new frame; the enclosing frame
    // goes on after the closing characters (closer of them).
    bool openFrame(LaTeXToken* t, int from, int to, bool plain, int closer = 1) {
        t->end = to + closer;
        if (int(frames.size()) > kLaTeXMaxNesting) {
            if (error) error->fail(LaTeXReportItem::NestedTooDeeply, {}, i);
            return false;
        }
        const Frame inner{to, to + closer, t, nullptr, plain};
        frames.push_back(inner);
        i = from;
        return true;
    }
    // "$x$" or "\(x\)" in text.
    bool openMathInText(LaTeXToken* t, int from, int to, int closer) {
        t->kind = TokGroup;
        t->value1 = 1;
        t->flags = kMathInText;
        return openFrame(t, from, to, false, closer);
    }
    // An opener without its partner in this frame is only a character.
    void asCharacter(LaTeXToken* t, char16_t c) {
        t->kind = TokChar;
        t->value2 = c;
        ++i;
    }
    // "$x$" or "[x]" in math, its partner at m: a group of the kind, or
    // only a character.
    bool openMathGroup(const Frame& f, LaTeXToken* t, char16_t c, int m, int kind) {
        if (!closesHere(f, m)) {
            asCharacter(t, c);
            return true;
        }
        t->kind = kind;
        t->value1 = 1;
        return openFrame(t, i + 1, m, false);
    }
    static bool closesHere(const Frame& f, int m) { return m >= 0 && m < f.end; }
    static LaTeXToken* significantBefore(LaTeXToken* t) {
        LaTeXToken* before = t->prev;
        while (before && !isSignificant(before)) before = before->prev;
        return before;
    }
    // A comment is dropped with its line break and the blanks that start
    // the next line.
    void skipComment(const Frame& f) {
        i = std::min(CommentEnd(s, i), f.end);
        if (i < f.end && s[i] == u'\r') ++i;
        if (i < f.end && s[i] == u'\n') ++i;
        while (i < f.end && (s[i] == u' ' || s[i] == u'\t')) ++i;
    }

    TokenTree& tree;
    const QStringView s;
    const Matches matches;
    CTeXCode* const table;
    const QStringList& labels;
    int* const truncatedAt;
    int* const groupCutAt;
    SegmentError* const error;
    // The '}' of braces in text that only group.
    std::vector<bool> groupedText;
    std::vector<Frame> frames;
    // The environments open where the tokeniser reads, innermost last, with
    // the number of frames open at their \begin.
    struct OpenEnvironment {
        QString name;
        size_t frames;
    };
    std::vector<OpenEnvironment> environments;
    int i = 0;

    // Follows \begin{name} and \end{name}, the group of the name at at.
    void trackEnvironment(bool begin, int at, int end);
    // Whether "\\" in the innermost open environment takes its star and
    // its spacing after blanks, as those of array and eqnarray do; the
    // others (matrices, cases, aligned ...) take them only directly.
    bool lineBreakSkipsBlanks() const;
};

void Tokenizer::trackEnvironment(bool begin, int at, int end) {
    if (at >= end || s[at] != u'{') return;
    const int m = matches.close[size_t(at)];
    if (m < 0 || m >= end) return;
    const QString name = s.mid(at + 1, m - at - 1).trimmed().toString();
    if (begin) {
        environments.push_back({name, frames.size()});
        return;
    }
    for (size_t k = environments.size(); k-- > 0;) {
        if (environments[k].frames != frames.size()) break;
        if (environments[k].name == name) {
            environments.resize(k);
            return;
        }
    }
}

bool Tokenizer::lineBreakSkipsBlanks() const {
    if (environments.empty()) return false;
    const QString& name = environments.back().name;
    return name == QLatin1String("array") || name == QLatin1String("eqnarray") || name == QLatin1String("eqnarray*");
}

void Tokenizer::run() {
    while (!frames.empty()) {
        Frame& f = frames.back();
        if (i >= f.end) {
            i = f.resume;
            frames.pop_back();
            // An environment left open in a group ends with it.
            while (!environments.empty() && environments.back().frames > frames.size()) environments.pop_back();
            continue;
        }
        const char16_t c = s[i].unicode();
        if (c == 0x19) {
            ++i;
            continue;
        }
        if (tree.full()) {
            if (truncatedAt) *truncatedAt = i;
            // Cut inside a group: where the group stands at the top level.
            if (groupCutAt && frames.size() > 1 && frames.front().last) *groupCutAt = frames.front().last->pos;
            return;
        }
        LaTeXToken* t = tree.make(TokNone, i);
        link(f, t);
        if (c == u'%') {
            skipComment(f);
            continue;
        }
        if (!(f.plain ? readText(f, t, c) : readMath(f, t, c))) return;
    }
}

// Text: characters stand for themselves; braces only group, and escaped
// special characters are those characters. Math inside the text ("$x$",
// "\(x\)") and the text style commands are read as such.
bool Tokenizer::readText(Frame& f, LaTeXToken* t, char16_t c) {
    t->flags = kReadAsText;
    switch (c) {
    case u'{': {
        const int m = matches.close[size_t(i)];
        const LaTeXToken* before = significantBefore(t);
        if (closesHere(f, m) && (isTextCommand(before) || takesTextArgument(before))) {
            t->kind = TokGroup;
            return openFrame(t, i + 1, m, true);
        }
        // Braces in text only group: both are left out.
        if (closesHere(f, m)) groupedText[size_t(m)] = true;
        ++i;
        return true;
    }
    case u'}':
        // A '}' that closes a group ends its frame and never comes here.
        if (error && !groupedText[size_t(i)]) error->note(LaTeXReportItem::ClosingBraceLeftOut, {}, i);
        ++i;
        return true;
    case u'~':  // a tie is a space
        t->kind = TokBlank;
        t->keyKind = TeXKeyElement;
        t->value1 = EqTypeSpaceThird;
        ++i;
        return true;
    case u'$':
        if (closesHere(f, matches.nextDollar[size_t(i)]))
            return openMathInText(t, i + 1, matches.nextDollar[size_t(i)], 1);
        break;
    case u'\\':
        switch (readTextBackslash(f, t)) {
        case Step::Read: return true;
        case Step::Stop: return false;
        case Step::Character: break;
        }
        break;
    case u'-':  // a hyphen
        t->kind = TokChar;
        t->value2 = c;
        ++i;
        return true;
    default: break;
    }
    plainCharacter(t, c, table);
    ++i;
    return true;
}

// A backslash in text: "\(" opens math, an escaped special character is
// that character, and the commands text knows are read; any other command
// stays its characters.
Tokenizer::Step Tokenizer::readTextBackslash(Frame& f, LaTeXToken* t) {
    if (i + 1 < f.end && s[i + 1] == u'(' && closesHere(f, matches.closeParen[size_t(i)]))
        return openMathInText(t, i + 2, matches.closeParen[size_t(i)], 2) ? Step::Read : Step::Stop;
    if (i + 1 < f.end && QStringView(u" {}$%&#_").contains(s[i + 1])) {
        plainCharacter(t, s[i + 1].unicode());
        t->flags = kReadAsText;
        i += 2;
        return Step::Read;
    }
    const int letters = CountCommandLetters(s.mid(i + 1, f.end - i - 1));
    const QString name = s.mid(i + 1, std::max(letters, 1)).toString();
    int kind = 0, v1 = 0, v2 = 0;
    const bool found = letters > 0 && table && table->LookupTeXName(name, &kind, &v1, &v2);
    // Text styles, the old style switches, and the words that have no effect
    // in math have none in text either. Symbols are those symbols, accents
    // mark the next character, sizes below the normal one make the rest
    // small.
    const bool style = found && (IsTextStyleCommand(kind, v1, name) || isTextSwitch(kind, name));
    const bool symbol = found && (kind == TeXKeyCharacter || kind == TeXKeyStyledChar || kind == TeXKeySymbolChar ||
                                  kind == TeXKeyGlyph);
    const int accent = i + 1 < f.end ? textAccentCode(name) : -1;
    const bool small = found && kind == TeXKeyElement && v1 == EqTypeSmall && name == u"small";
    if (style || symbol || accent >= 0 || small || smallSizeSteps(name) > 0 ||
        (found && (kind == TeXKeyReaderWord && v1 == 0)) ||
        (found && kind == TeXKeyElement && isTextArgumentStructure(v1)) ||
        (found && kind == TeXKeyNamed && v1 >= 65 && v1 <= 67)) {
        if (found && kind != TeXKeyReaderWord) setKey(t, kind, v1, v2);
        if (found && kind == TeXKeyReaderWord) noteWordNotKept(error, name, i);
        if (smallSizeSteps(name) > 0) smallSizeSwitch(t, smallSizeSteps(name));
        if (small) smallSizeSwitch(t, 1);
        if (accent >= 0) {
            setKey(t, TeXKeyAccent, accent, 0);
            if (accent == 0 && error)
                error->noteNotKept(QLatin1Char('\\') + name, i, LaTeXReportItem::AccentHasNoMark);
        }
        t->flags = kReadAsText;
        t->text = name;
        int at = i + 1 + std::max(letters, 1);
        if (letters > 0)
            while (at < f.end && (s[at] == u' ' || s[at].unicode() == 0x19)) ++at;
        t->end = at;
        i = at;
        return Step::Read;
    }
    if (letters > 0 && isLogo(name)) {  // its letters follow
        ++i;
        return Step::Read;
    }
    if (letters > 0 && error) error->noteUnknown(QLatin1Char('\\') + name, i);
    return Step::Character;
}

bool Tokenizer::readMath(Frame& f, LaTeXToken* t, char16_t c) {
    switch (c) {
    case u'{': {
        const int m = matches.close[size_t(i)];
        if (!closesHere(f, m)) {
            if (error) error->fail(LaTeXReportItem::BraceWithoutClose, {}, i);
            return false;
        }
        t->kind = TokGroup;
        return openFrame(t, i + 1, m, isTextCommand(significantBefore(t)) || isTagWord(significantBefore(t)));
    }
    case u'$': return openMathGroup(f, t, c, matches.nextDollar[size_t(i)], TokGroup);
    case u'&':
        t->kind = TokCell;
        ++i;
        return true;
    case u'[': {
        if (!takesOptionalArgument(t->prev)) {
            asCharacter(t, c);
            return true;
        }
        const int m = matches.close[size_t(i)];
        // The spacing after "\\" is a length; anything else stays content.
        if (t->prev->kind == TokLineBreak && closesHere(f, m) && !isLength(s.mid(i + 1, m - i - 1))) {
            if (error) error->note(LaTeXReportItem::NoLengthAfterLineBreak, {s.mid(i, m - i + 1).toString()}, i);
            asCharacter(t, c);
            return true;
        }
        return openMathGroup(f, t, c, m, TokOptional);
    }
    case u'^':
        t->kind = TokSup;
        ++i;
        return true;
    case u'_':
        t->kind = TokSub;
        ++i;
        return true;
    case u'\\': readMathCommand(f, t); return true;
    default:
        // A "}" that closes a group ends its frame and never comes here.
        if (c == u'}' && error) error->note(LaTeXReportItem::ClosingBraceAsCharacter, {}, i);
        if (c == u'~') {  // a tie is a space
            setKey(t, TeXKeyElement, EqTypeSpaceThird, 0);
            ++i;
            return true;
        }
        plainCharacter(t, c, table);
        ++i;
        return true;
    }
}

// A command in math: a name of the table, a label of the context, "\|", or
// an unknown command.
void Tokenizer::readMathCommand(Frame& f, LaTeXToken* t) {
    if (i + 1 >= f.end) {  // a backslash at the very end makes nothing
        ++i;
        return;
    }
    int length = CountCommandLetters(s.mid(i + 1, f.end - i - 1));
    if (length == 0) length = 1;
    QString name = s.mid(i + 1, length).toString();
    int kind = 0, v1 = 0, v2 = 0;
    bool found = table && table->LookupTeXName(name, &kind, &v1, &v2);
    // "\alpha/2": the slash belongs to the name only where the
    // table knows such a name ("\big/"); the longest known name wins.
    while (!found) {
        const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0) break;
        name.truncate(slash);
        length = int(slash);
        found = table && table->LookupTeXName(name, &kind, &v1, &v2);
    }
    int at = i + 1 + length;
    if (!found && name == QLatin1String("verb") && readVerbatim(tree, f, t, s, at)) {
        i = t->end;
        return;
    }
    // "\\" takes its star and its spacing ("\\*[2pt]") only directly
    // after it: a blank ends it, so that "\\ [0,1]" starts a row with a
    // bracket. In array and eqnarray it takes its spacing after blanks too
    // ("\\ [2pt]", "\\* [2pt]"), its star still only directly.
    if (found && kind == TeXKeyReaderWord && v1 == TokLineBreak && name == QLatin1String("\\")) {
        if (at < f.end && s[at] == u'*') ++at;
        if (lineBreakSkipsBlanks()) {
            int k = at;
            while (k < f.end &&
                   (s[k] == u' ' || s[k] == u'\t' || s[k] == u'\n' || s[k] == u'\r' || s[k].unicode() == 0x19))
                ++k;
            if (k < f.end && s[k] == u'[') at = k;
        }
    } else {
        while (at < f.end && (s[at] == u' ' || s[at].unicode() == 0x19)) ++at;
    }
    t->text = name;
    if (found && kind == TeXKeyReaderWord && (v1 == TokBegin || v1 == TokEnd))
        trackEnvironment(v1 == TokBegin, at, f.end);
    if (found && kind == TeXKeyReaderWord) {
        t->keyKind = kind;
        t->value2 = v2;
        if (v1 == 0) noteWordNotKept(error, name, i);
        readerWord(table, t, v1, s, f.end, &at, error);
        if (v1 == 0 && smallSizeSteps(name) > 0) smallSizeSwitch(t, smallSizeSteps(name));
    } else if (found) {
        setKey(t, kind, v1, v2);
    } else if (const qsizetype label = labels.indexOf(name); label >= 0) {
        t->kind = TokMacro;
        t->value2 = int(label);
    } else if (name == QLatin1String("|")) {
        setKey(t, TeXKeyElement, EqTypeOperatorParallel, 0);
    } else {
        t->kind = TokUnknown;
    }
    t->end = at;
    i = at;
}

}  // namespace

void AppendTokenizerCommandNames(QStringList* names) {
    names->append(QStringLiteral("verb"));  // readVerbatim
}

void TokenizeLaTeX(TokenTree& tree, QStringView s, const TeXReadContext& context, int* truncatedAt,
                   SegmentError* error, int* groupCutAt) {
    if (truncatedAt) *truncatedAt = -1;
    if (groupCutAt) *groupCutAt = -1;
    if (int(s.size()) <= 0) return;
    Tokenizer(tree, s, context, truncatedAt, groupCutAt, error).run();
}

}  // namespace toliva::latex
