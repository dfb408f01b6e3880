#include "MathMLWriter.h"

#include "GlyphChars.h"
#include "MathCharacterTables.h"
#include "MathMLReader.h"
#include "MathMLTables.h"
#include "model/draw/GlyphOutline.h"
#include "model/shapes/ShapeOperator.h"
#include "model/tree/EqElement.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqTypeRoutes.h"
#include "tex/MathML.h"

#include <charconv>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace toliva {
namespace {

using mathml::LimitLayout;

constexpr const char* kMathMLNamespace = "http://www.w3.org/1998/Math/MathML";

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Characters that XML 1.0 allows, one UTF-16 unit at a time (surrogates are
// checked in pairs by the caller).
bool isXmlUnit(char16_t c) {
    if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
    return c != 0xFFFE && c != 0xFFFF;
}

// UTF-16 text to UTF-8, dropping what XML cannot hold: control characters,
// lone surrogates and the two non-characters U+FFFE and U+FFFF. With
// mapAngles, the codes 381 and 382 of delimiter and operator tables become
// the angle brackets U+2329 and U+232A.
std::string xmlText(std::u16string_view text, bool mapAngles = false) {
    std::u16string clean;
    clean.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (mapAngles && c == 381) c = 0x2329;
        else if (mapAngles && c == 382) c = 0x232A;
        if (isHighSurrogate(c)) {
            if (i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
                clean += c;
                clean += text[++i];
            }
            continue;
        }
        if (isLowSurrogate(c) || !isXmlUnit(c)) continue;
        clean += c;
    }
    return QString::fromUtf16(clean.data(), qsizetype(clean.size())).toStdString();
}

std::string xmlChar(char16_t c, bool mapAngles = false) {
    return xmlText(std::u16string_view(&c, c ? 1 : 0), mapAngles);
}

void setText(pugi::xml_node node, const std::string& utf8) {
    if (!utf8.empty()) node.append_child(pugi::node_pcdata).set_value(utf8.c_str());
}

void setAttribute(pugi::xml_node node, const char* name, const std::string& value) {
    node.append_attribute(name).set_value(value.c_str());
}

// A word added to the node's class list.
void addClass(pugi::xml_node node, const std::string& word) {
    if (pugi::xml_attribute a = node.attribute("class")) a.set_value((std::string(a.value()) + ' ' + word).c_str());
    else setAttribute(node, "class", word);
}

// What the presentation attributes cannot say about an element, for reading
// it back: a class "<word>-<n>" or "<word>-<n>-<m>".
void setClassMark(pugi::xml_node node, const char* word, int n, int m = -1) {
    std::string value = std::string(word) + '-' + std::to_string(n);
    if (m >= 0) value += '-' + std::to_string(m);
    addClass(node, value);
}

// Characters that the reader would take for something else unless marked
// as meant literally: operators, glyph-library symbols, the prime, and the
// look-alikes (Greek capitals that look like Latin letters and others).
bool readsAsOther(char16_t c) {
    return c == u'\'' || mathmlread::OperatorTypeOf(c) || mathmlread::GlyphIndexOf(c) || mathmlread::LookAlike(c) != c;
}

// Whether a surrogate pair is a letter or digit of the mathematical
// alphanumeric block, which reads in its own style.
bool isMathAlphanumeric(char16_t high, char16_t low) {
    mathmlread::StyledCode styled;
    return mathmlread::MathAlphanumericOf(QChar::surrogateToUcs4(high, low), &styled);
}

// Whether an identifier of this one character reads as italic without a
// variant.
bool readsItalic(char16_t c) {
    const char16_t l = mathmlread::LookAlike(c);
    if ((l >= u'a' && l <= u'z') || (l >= u'A' && l <= u'Z')) return true;
    return l == 0x0131 || (l >= 0x0391 && l <= 0x03F5) || c == 0x210F;
}

// A letter or digit of the sans-serif alphabet of the mathematical
// alphanumeric block; 0 for other characters.
char32_t sansSerifCode(char16_t c) {
    if (c >= u'A' && c <= u'Z') return 0x1D5A0 + (c - u'A');
    if (c >= u'a' && c <= u'z') return 0x1D5BA + (c - u'a');
    if (c >= u'0' && c <= u'9') return 0x1D7E2 + (c - u'0');
    return 0;
}

// "%g" of the C library: six significant digits, no trailing zeros; the
// decimal point is always '.'.
std::string formatG(double v) {
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 6);
    return std::string(buffer, r.ptr);
}

// A payload byte of 0 or 128 marks nothing.
bool isAccentByte(uint8_t b) { return b != 0 && b != 128; }

bool hasAccents(const EqElement* e) {
    for (uint8_t b : e->payload)
        if (isAccentByte(b)) return true;
    return false;
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The low surrogate that completes a character element holding a high one.
const EqElement* pairedLowSurrogate(const EqElement* e) {
    if (!IsCharType(e->type) || !isHighSurrogate(e->ch)) return nullptr;
    const EqElement* n = e->next;
    if (n && IsCharType(n->type) && isLowSurrogate(n->ch)) return n;
    return nullptr;
}

const char* scriptElementName(int type) {
    switch (type) {
    case EqTypeSuperscript: return "msup";
    case EqTypeSubscript:
    case EqTypeBaselineScript: return "msub";
    default: return "msubsup";
    }
}
int scriptSlots(int type) {
    return type == EqTypeSuperscript || type == EqTypeSubscript || type == EqTypeBaselineScript ? 1 : 2;
}

class Writer {
public:
    explicit Writer(const TeXWriteContext& context) : m_context(context) {}

    // Writes e and, with cont, everything after it in its chain.
    void chain(const EqElement* e, pugi::xml_node parent, bool cont) {
        while (e) {
            if (cont && e->type != EqTypeChainHead && e->phantomKind() != m_phantom) e = phantomRun(e, parent);
            else e = cont ? unit(e, parent) : byType(e, parent);
            if (!cont) break;
            e = e->next;
        }
    }

private:
    // The run of elements from e that share its phantom kind, inside the
    // form of that kind: mphantom, within an mpadded without height and
    // depth (the width kept) or without width (the height kept). Returns
    // the last element written.
    const EqElement* phantomRun(const EqElement* e, pugi::xml_node parent) {
        const int kind = e->phantomKind();
        const int outer = m_phantom;
        m_phantom = kind;
        pugi::xml_node place = parent;
        if (kind == PhantomHorizontal || kind == PhantomVertical) {
            pugi::xml_node padded = parent.append_child("mpadded");
            if (kind == PhantomHorizontal) {
                padded.append_attribute("height") = "0";
                padded.append_attribute("depth") = "0";
            } else {
                padded.append_attribute("width") = "0";
            }
            place = padded.append_child("mphantom");
        } else if (kind == PhantomFull) {
            place = parent.append_child("mphantom");
        }
        const EqElement* last = unit(e, place);
        while (last->next && last->next->phantomKind() == kind) last = unit(last->next, place);
        m_phantom = outer;
        return last;
    }

    static int unit(const EqElement* e) { return e->ch & 0x0F; }

    // A chain wrapped in an mrow; an empty mrow for a missing chain.
    void wrapped(const EqElement* head, pugi::xml_node parent) {
        pugi::xml_node row = parent.append_child("mrow");
        if (head) chain(head, row, true);
    }

    const EqElement* child(const EqElement* e, size_t i) const {
        return i < e->children.size() ? e->children[i] : nullptr;
    }

    // Child chains at the given positions, each wrapped in mrow; a position
    // that has no chain gives an empty mrow, so that elements with a fixed
    // number of arguments keep it.
    void wrappedChildren(const EqElement* e, pugi::xml_node parent, std::initializer_list<size_t> positions) {
        for (size_t i : positions) wrapped(child(e, i), parent);
    }

    // The chains from the last back to the first, exactly n of them.
    void reversedChildren(const EqElement* e, pugi::xml_node parent, size_t n) {
        const size_t count = e->children.size();
        for (size_t k = 0; k < n; ++k) wrapped(k < count ? e->children[count - 1 - k] : nullptr, parent);
    }

    void allChildrenWrapped(const EqElement* e, pugi::xml_node parent) {
        for (const EqElement* head : e->children) wrapped(head, parent);
    }

    // One step of the chain walk: e, or e as the base of the scripts that
    // follow it. Returns the last element written.
    const EqElement* unit(const EqElement* e, pugi::xml_node parent) {
        const EqElement* low = pairedLowSurrogate(e);
        const EqElement* end = low ? low : e;
        if (end->next && IsScriptType(end->next->type)) return scriptGroup(e, parent);
        return byType(e, parent);
    }

    // The base, then its run of scripts: the last script holds the previous
    // one as its base, and so on down to the base itself.
    const EqElement* scriptGroup(const EqElement* base, pugi::xml_node parent) {
        const EqElement* last = pairedLowSurrogate(base);
        const EqElement* first = (last ? last : base)->next;
        const EqElement* s = first;
        while (s->next && IsScriptType(s->next->type)) s = s->next;
        const EqElement* lastScript = s;
        pugi::xml_node node = scriptNode(parent.append_child(scriptElementName(s->type)), s);
        reversedChildren(s, node, size_t(scriptSlots(s->type)));
        while (s != first) {
            s = s->prev;
            pugi::xml_node inner = scriptNode(node.prepend_child(scriptElementName(s->type)), s);
            reversedChildren(s, inner, size_t(scriptSlots(s->type)));
            node = inner;
        }
        byType(base, node.prepend_child("mrow"));
        return lastScript;
    }

    // Script types written alike are marked with their own.
    static pugi::xml_node scriptNode(pugi::xml_node node, const EqElement* s) {
        if (s->type != EqTypeSuperscript && s->type != EqTypeSubscript && s->type != EqTypeSubSuperscript)
            setClassMark(node, "script", s->type);
        return node;
    }

    // Writes e alone by the writer of its family; returns the last element
    // consumed (a prescript consumes its base, a surrogate pair both halves).
    const EqElement* byType(const EqElement* e, pugi::xml_node parent) {
        return (this->*writerOf(FamilyOfType(e->type)))(e, parent);
    }

    using FamilyWriter = const EqElement* (Writer::*)(const EqElement*, pugi::xml_node);

    // A writer that consumes only its element.
    template <void (Writer::*Write)(const EqElement*, pugi::xml_node)>
    const EqElement* alone(const EqElement* e, pugi::xml_node parent) {
        (this->*Write)(e, parent);
        return e;
    }

    static FamilyWriter writerOf(EqFamily family) {
        switch (family) {
        case EqFamily::Char: return &Writer::characterElement;
        case EqFamily::Space: return &Writer::alone<&Writer::space>;
        case EqFamily::GlyphSymbol: return &Writer::alone<&Writer::glyphElement>;
        case EqFamily::CalcResult: return &Writer::alone<&Writer::calcResult>;
        case EqFamily::Fraction: return &Writer::alone<&Writer::fraction>;
        case EqFamily::BevelledFraction: return &Writer::alone<&Writer::bevelled>;
        case EqFamily::SlashFraction: return &Writer::alone<&Writer::slashFraction>;
        case EqFamily::LongDivision: return &Writer::alone<&Writer::longDivision>;
        case EqFamily::SmallFraction: return &Writer::alone<&Writer::smallFraction>;
        case EqFamily::Radical: return &Writer::alone<&Writer::radical>;
        case EqFamily::Superscript:
        case EqFamily::Subscript:
        case EqFamily::SubSuperscript:
        case EqFamily::BaselineScript:
        case EqFamily::BarScripts:
        case EqFamily::SideScripts: return &Writer::scriptAlone;
        case EqFamily::OverScript: return &Writer::alone<&Writer::overScript>;
        case EqFamily::OverUnderScript: return &Writer::alone<&Writer::overUnderScript>;
        case EqFamily::UnderScript: return &Writer::alone<&Writer::underScript>;
        case EqFamily::PreSuperscript:
        case EqFamily::PreSubscript:
        case EqFamily::PreScripts: return &Writer::prescripts;
        case EqFamily::OverAccent:
        case EqFamily::UnderAccent: return &Writer::alone<&Writer::wideAccent>;
        case EqFamily::Enclosure:
        case EqFamily::Phasor: return &Writer::alone<&Writer::enclosure>;
        case EqFamily::Integral:
        case EqFamily::BigOperator: return &Writer::alone<&Writer::bigOperator>;
        case EqFamily::Bracket: return &Writer::alone<&Writer::bracket>;
        case EqFamily::Matrix: return &Writer::alone<&Writer::matrix>;
        case EqFamily::ArrowSymbol: return &Writer::alone<&Writer::arrowSymbol>;
        case EqFamily::ExtArrow:
        case EqFamily::ExtArrowGlyph: return &Writer::alone<&Writer::extensibleArrow>;
        case EqFamily::Operator: return &Writer::alone<&Writer::operatorToken>;
        case EqFamily::Stack:
        case EqFamily::ArcMark:
        case EqFamily::ChemForm:
        case EqFamily::FrameMark:
        case EqFamily::SmallGroup: return &Writer::alone<&Writer::childrenInRow>;
        }
        return &Writer::characterElement;
    }

    // Codes of no family of their own that are no characters write nothing.
    const EqElement* characterElement(const EqElement* e, pugi::xml_node parent) {
        return IsCharType(e->type) ? character(e, parent) : e;
    }

    // A script is written with its base (scriptGroup); met alone, it writes
    // nothing.
    const EqElement* scriptAlone(const EqElement* e, pugi::xml_node) { return e; }

    // A user symbol has no MathML form.
    void glyphElement(const EqElement* e, pugi::xml_node parent) {
        if (e->type == EqTypeUserSymbol) return;
        accented(e, parent, [this](const EqElement* g, pugi::xml_node p) { glyphSymbol(g, p); });
    }

    void enclosure(const EqElement* e, pugi::xml_node parent) {
        const int t = e->type;
        pugi::xml_node node = parent.append_child("menclose");
        const char* notation = mathml::EnclosureNotation(t);
        node.append_attribute("notation") = notation;
        // Enclosures that share their notation with another one.
        if (mathmlread::EnclosureTypeOf(QString::fromLatin1(notation)) != t) setClassMark(node, "enclosure", t);
        wrapped(child(e, 0), node);
    }

    // Its character reads as a glyph symbol: the type is marked.
    void arrowSymbol(const EqElement* e, pugi::xml_node parent) {
        pugi::xml_node mo = parent.append_child("mo");
        setClassMark(mo, "arrow", e->type);
        setText(mo, xmlChar(mathml::ArrowSymbolChar(e->type)));
    }

    void extensibleArrow(const EqElement* e, pugi::xml_node parent) {
        const int t = e->type;
        if (t == EqTypeExtArrowEquals) {
            defArrow(e, parent);
            return;
        }
        mathml::ExtArrowForm form = mathml::ExtArrowFormOf(t);
        // Two harpoons point as drawn: the upper one left unless ch says right.
        if (IsExtArrowHarpoonsType(t)) form.ch = e->ch == kHarpoonsRightOverLeft ? 0x21CC : 0x21CB;
        extArrow(e, parent, form);
    }

    // An operator; a negated one carries the combining long solidus overlay.
    void operatorToken(const EqElement* e, pugi::xml_node parent) {
        const char16_t ch = mathml::OperatorChar(e->type);
        std::u16string text(ch ? 1 : 0, ch);
        if (ch && e->ch == kNegatedOperatorChar) text += char16_t(0x0338);
        pugi::xml_node mo = parent.append_child("mo");
        // Operator types that share their character with another one.
        if (mathmlread::OperatorTypeOf(ch) != e->type) setClassMark(mo, "operator", e->type);
        setText(mo, xmlText(text, true));
    }

    void calcResult(const EqElement* e, pugi::xml_node parent) {
        if (const EqElement* head = child(e, 0)) chain(head, parent, true);
    }

    void fraction(const EqElement* e, pugi::xml_node parent) {
        wrappedChildren(e, parent.append_child("mfrac"), {0, 1});
    }

    // The small fraction: bevelled, in text style.
    void smallFraction(const EqElement* e, pugi::xml_node parent) {
        pugi::xml_node style = parent.append_child("mstyle");
        style.append_attribute("displaystyle") = "false";
        bevelled(e, style);
    }

    void slashFraction(const EqElement* e, pugi::xml_node parent) {
        pugi::xml_node row = parent.append_child("mrow");
        if (const EqElement* head = child(e, 0)) chain(head, row, true);
        setText(row.append_child("mo"), "/");
        if (e->children.size() > 1) chain(e->children.back(), row, true);
    }

    void radical(const EqElement* e, pugi::xml_node parent) {
        if (e->type == EqTypeSqrt) allChildrenWrapped(e, parent.append_child("msqrt"));
        else wrappedChildren(e, parent.append_child("mroot"), {0, 1});
    }

    void overScript(const EqElement* e, pugi::xml_node parent) {
        wrappedChildren(e, overUnder(e, parent, "mover"), {0, 1});
    }

    void overUnderScript(const EqElement* e, pugi::xml_node parent) {
        if (e->children.size() == 3) wrappedChildren(e, overUnder(e, parent, "munderover"), {0, 2, 1});
        else wrappedChildren(e, parent.append_child("munderover"), {0, 1, 2});
    }

    // The under-script, drawn apart or close.
    void underScript(const EqElement* e, pugi::xml_node parent) {
        wrappedChildren(e, overUnder(e, parent, "munder"), {0, 1});
    }

    // Structures without a form of their own keep their chains in an mrow.
    void childrenInRow(const EqElement* e, pugi::xml_node parent) {
        allChildrenWrapped(e, parent.append_child("mrow"));
    }

    // An over, under or over-and-under structure. Marked when its base is
    // one symbol (read back, an arrow, an equals sign or a tilde there
    // makes an extensible arrow), when it carries a flag in ch, or when it
    // is the under-script drawn close.
    pugi::xml_node overUnder(const EqElement* e, pugi::xml_node parent, const char* name) {
        pugi::xml_node node = parent.append_child(name);
        const EqElement* head = child(e, 0);
        const EqElement* base = head ? head->next : nullptr;
        const bool symbolBase = base && !base->next && (IsOperatorType(base->type) || IsGlyphSymbolType(base->type));
        if (symbolBase || e->ch || e->type == EqTypeUnderScriptClose) setClassMark(node, "overunder", e->type, e->ch);
        return node;
    }

    void bevelled(const EqElement* e, pugi::xml_node parent) {
        pugi::xml_node node = parent.append_child("mfrac");
        node.append_attribute("bevelled") = "true";
        wrappedChildren(e, node, {0, 1});
    }

    // Dividend, divisor and quotient; without a quotient chain the division
    // is written as a bevelled fraction.
    void longDivision(const EqElement* e, pugi::xml_node parent) {
        if (e->children.size() < 3) {
            bevelled(e, parent);
            return;
        }
        wrappedChildren(e, parent.append_child("mlongdiv"), {1, 2, 0});
    }

    // --- characters -------------------------------------------------------

    // Wraps the element's accents around what write puts in the innermost
    // place: the last payload byte outermost.
    template <typename Write>
    void accented(const EqElement* e, pugi::xml_node parent, Write write) {
        pugi::xml_node place = parent;
        for (size_t i = e->payload.size(); i-- > 0;) {
            const uint8_t code = e->payload[i];
            if (!isAccentByte(code)) continue;
            const bool under = code > 128;
            pugi::xml_node node = place.append_child(under ? "munder" : "mover");
            node.append_attribute(under ? "accentunder" : "accent") = "true";
            const int kind = under ? code - 128 : code;
            const char16_t mark = mathml::AccentChar(kind);
            // Marks that share their character with another one.
            bool twice = false;
            if (mathmlread::AccentMarkOf(mark, &twice) != kind) setClassMark(node, "accent", kind);
            pugi::xml_node row = node.append_child("mrow");
            setText(node.append_child("mo"), xmlChar(mark));
            place = row;
        }
        write(e, place);
    }

    const EqElement* character(const EqElement* e, pugi::xml_node parent) {
        const EqElement* low = pairedLowSurrogate(e);
        accented(e, parent, [this, low](const EqElement* c, pugi::xml_node p) { plainCharacter(c, low, p); });
        return low ? low : e;
    }

    void plainCharacter(const EqElement* e, const EqElement* low, pugi::xml_node parent) {
        char16_t ch = e->ch;
        switch (ch) {
        case 0x0127: ch = 0x210F; break;
        case 0x01B1: ch = 0x2127; break;
        // The Greek capitals Delta and Sigma stay letters: U+2206 and U+2211
        // are the increment and summation operators.
        default: break;
        }
        std::u16string units(1, ch);
        if (low) units += char16_t(low->ch);
        // Sans-serif letters and digits by their code in the mathematical
        // alphanumeric block: the variant names the glyph library's letters.
        const char32_t sans = e->type == EqTypeCharSans && !low ? sansSerifCode(ch) : 0;
        if (sans) units = QString::fromUcs4(&sans, 1).toStdU16String();
        const std::string text = xmlText(units);
        // The four characters written as others read back only unmarked.
        const bool replaced = ch != e->ch;
        const bool literal = !low && !sans && !replaced && readsAsOther(ch);

        // An upright run such as "sin" or "12" forms one token.
        const EqElement* prev = e->prev;
        if (e->type == EqTypeCharUpright && !low && !(replaced && m_lastTokenLiteral) &&
            !(literal && m_lastTokenReplaced) && prev && prev == m_lastElement && prev->type == EqTypeCharUpright &&
            !hasAccents(prev) && m_lastToken && m_lastToken.parent() == parent && parent.last_child() == m_lastToken &&
            isDigit(prev->ch) == isDigit(e->ch)) {
            pugi::xml_node data = m_lastToken.first_child();
            if (data) data.set_value((std::string(data.value()) + text).c_str());
            else setText(m_lastToken, text);
            if (literal && !m_lastTokenLiteral) addClass(m_lastToken, "literal");
            m_lastTokenLiteral = m_lastTokenLiteral || literal;
            m_lastTokenReplaced = m_lastTokenReplaced || replaced;
            m_lastElement = e;
            return;
        }
        pugi::xml_node token = parent.append_child(isDigit(ch) ? "mn" : "mi");
        switch (e->type) {
        case EqTypeCharUpright:
            if (!isDigit(ch)) token.append_attribute("mathvariant") = "normal";
            break;
        // A number is upright unless it says otherwise.
        case EqTypeCharItalic:
            // A number, and what is not read as a letter, says it.
            if (!text.empty() && (isDigit(ch) || (low ? !isMathAlphanumeric(ch, low->ch) : !readsItalic(ch))))
                token.append_attribute("mathvariant") = "italic";
            break;
        case EqTypeCharBold: token.append_attribute("mathvariant") = "bold"; break;
        case EqTypeCharBoldItalic: token.append_attribute("mathvariant") = "bold-italic"; break;
        case EqTypeCharMono: token.append_attribute("mathvariant") = "monospace"; break;
        case EqTypeCharSans:
            if (!sans) token.append_attribute("mathvariant") = "sans-serif";
            break;
        default: break;
        }
        // Text characters and characters meant as they stand are marked.
        if (e->type == EqTypeCharText) addClass(token, "text");
        if (literal) addClass(token, "literal");
        setText(token, text);
        m_lastToken = token;
        m_lastTokenLiteral = literal;
        m_lastTokenReplaced = replaced;
        m_lastElement = low ? low : e;
    }

    void glyphSymbol(const EqElement* e, pugi::xml_node parent) {
        const mathml::GlyphMeaning m = mathml::GlyphMeaningOf(e->ch, e->type);
        if (m.kind == mathml::GlyphMeaning::Letter) {
            pugi::xml_node token = parent.append_child(isDigit(m.ch) ? "mn" : "mi");
            token.append_attribute("mathvariant") = m.variant;
            // Alphabets that share one variant: the letter reads as the
            // first one's unless marked.
            const mathmlread::StyledElement back = mathmlread::VariantLetter(m.variant, m.ch);
            if (back.type != e->type || back.ch != e->ch) setClassMark(token, "glyph", e->ch, e->type);
            setText(token, xmlChar(m.ch));
            return;
        }
        char16_t ch = m.ch;
        if (m.kind == mathml::GlyphMeaning::Unknown) {
            ch = RecordedGlyphChar(m_context, e);
            // The angle brackets are known by their index alone.
            if (!ch && (e->ch == 381 || e->ch == 382)) ch = e->ch;
        }
        pugi::xml_node mo = parent.append_child("mo");
        // A symbol its character does not name reads back only as marked.
        const char16_t written = ch == 381 ? char16_t(0x2329) : ch == 382 ? char16_t(0x232A) : ch;
        if (e->type != EqTypeGlyphSymbol || mathmlread::OperatorTypeOf(written) ||
            mathmlread::GlyphIndexOf(written) != e->ch)
            setClassMark(mo, "glyph", e->ch, e->type);
        setText(mo, xmlChar(ch, true));
    }

    // --- spaces, brackets, accents ------------------------------------------

    void space(const EqElement* e, pugi::xml_node parent) {
        // A thin space right after a function name ("sin") is the function
        // application, which reads back as that space.
        const EqElement* prev = e->prev;
        const pugi::xml_node before = parent.last_child();
        if (e->type == EqTypeSpaceHair && prev && prev->type == EqTypeCharUpright && QChar(prev->ch).isLetter() &&
            !hasAccents(prev) && before && std::strcmp(before.name(), "mi") == 0) {
            setText(parent.append_child("mo"), xmlChar(0x2061));
            return;
        }
        std::string width;
        if (e->type == EqTypeSpaceCustom) {
            static const char* const units[] = {"em", "mu", "ex", "pc", "pt", "px", "in", "mm", "cm", "%"};
            const int unit = e->ch & 0x0F;
            width = formatG(double(GetSpaceAmount(e))) + (unit <= 9 ? units[unit] : "em");
        } else {
            width = formatG(mathml::NamedSpaceEm(e->type)) + "em";
        }
        pugi::xml_node node = parent.append_child("mspace");
        setAttribute(node, "width", width);
        // A width reads as a custom space of that width: a named space says
        // which it is, and a custom space that carries more than its unit
        // says so.
        if (e->type != EqTypeSpaceCustom) setClassMark(node, "named", e->type);
        else if ((e->ch & ~0x0Fu) || unit(e) > 9) setClassMark(node, "space", e->ch);
    }

    void bracket(const EqElement* e, pugi::xml_node parent) {
        const BracketDelimiters d = GetBracketDelimiters(e);
        pugi::xml_node node = parent.append_child("mfenced");
        const char16_t open = mathml::DelimiterChar(d.left);
        const char16_t close = mathml::DelimiterChar(d.right);
        setAttribute(node, "open", xmlChar(open, true));
        setAttribute(node, "close", xmlChar(close, true));
        node.append_attribute("separators") = "|";
        // The delimiters alone read as the general bracket of their codes:
        // bracket types of their own and fixed sizes are marked.
        const uint16_t read = uint16_t(DelimiterCode(open, false) << 8 | DelimiterCode(close, true));
        if (e->type != EqTypeBracketFirst || e->ch != read) setClassMark(node, "bracket", e->type, e->ch);
        if (e->children.empty()) return;
        wrapped(e->children.front(), node);
        if (e->children.size() > 1) wrapped(e->children.back(), node);
    }

    void wideAccent(const EqElement* e, pugi::xml_node parent) {
        const bool under = IsUnderAccentType(e->type);
        pugi::xml_node node = parent.append_child(under ? "munder" : "mover");
        // Over a single element, a wide accent marked as an accent would read
        // back as that element's accent mark.
        const EqElement* head = child(e, 0);
        const bool single = head && head->next && !head->next->next;
        node.append_attribute(under ? "accentunder" : "accent") = single ? "false" : "true";
        wrapped(head, node);
        setText(node.append_child("mo"), xmlChar(mathml::WideAccentChar(e->type)));
    }

    // --- arrows ---------------------------------------------------------------

    void extArrow(const EqElement* e, pugi::xml_node parent, mathml::ExtArrowForm form) {
        using P = mathml::ExtArrowForm::Place;
        pugi::xml_node node;
        switch (form.place) {
        case P::Over:
            node = parent.append_child("mover");
            node.append_attribute("accent") = "false";
            break;
        case P::Under:
            node = parent.append_child("munder");
            node.append_attribute("accentunder") = "false";
            break;
        case P::Both:
            node = parent.append_child("munderover");
            node.append_attribute("accent") = "false";
            node.append_attribute("accentunder") = "false";
            break;
        case P::None: return;
        }
        // The reader knows the arrows of the glyph table, the equals sign
        // and the tilde by their character; the others are marked.
        if (!readsAsArrow(e->type)) setClassMark(node, "arrow", e->type);
        setText(node.append_child("mo"), xmlChar(form.ch));
        if (form.place == P::Both) {
            wrapped(e->children.size() > 1 ? e->children.back() : nullptr, node);
            wrapped(child(e, 0), node);
        } else {
            wrapped(child(e, 0), node);
        }
    }

    static bool readsAsArrow(int type) {
        return type == EqTypeExtArrowEquals || type == EqTypeExtArrowBelowEquals || IsExtArrowGlyphType(type);
    }

    // "def", "m" and "?" over an equals sign have characters of their own.
    void defArrow(const EqElement* e, pugi::xml_node parent) {
        std::u16string word;
        bool upright = true;
        if (const EqElement* head = child(e, 0)) {
            for (const EqElement* c = head->next; c; c = c->next) {
                if (c->type != EqTypeCharUpright) {
                    upright = false;
                    break;
                }
                word += char16_t(c->ch);
            }
        }
        char16_t ch = 0;
        if (upright && word == u"def") ch = 0x225D;
        else if (upright && word == u"m") ch = 0x225E;
        else if (upright && word == u"?") ch = 0x225F;
        if (ch) {
            setText(parent.append_child("mo"), xmlChar(ch));
            return;
        }
        extArrow(e, parent, {mathml::ExtArrowForm::Over, u'='});
    }

    // --- big operators, integrals -------------------------------------------

    void bigOperator(const EqElement* e, pugi::xml_node parent) {
        mathml::BigOperatorForm form;
        if (!mathml::BigOperatorFormOf(e->type, &form)) return;
        const size_t chains = e->children.size();
        const size_t limits = chains > 0 ? chains - 1 : 0;
        LimitLayout layout = form.layout;
        if (layout == LimitLayout::SideByCount)
            layout = limits == 0 ? LimitLayout::Plain : limits == 1 ? LimitLayout::Sub : LimitLayout::SubSup;
        else if (layout == LimitLayout::StackByCount)
            layout = limits == 0 ? LimitLayout::Plain : limits == 1 ? LimitLayout::Under : LimitLayout::UnderOver;

        std::string text;
        if (form.text) text = xmlText(form.text);
        else if (e->glyph && e->glyph->charCode) text = xmlChar(char16_t(e->glyph->charCode));

        pugi::xml_node row = parent.append_child("mrow");
        const EqElement* operand = chains ? e->children.back() : nullptr;
        auto writeOperator = [&](pugi::xml_node node) {
            pugi::xml_node mo = node.append_child("mo");
            mo.append_attribute("stretchy") = "false";
            // Drawn from an outline of its own: its character does not tell.
            if (IsOwnOutlineBigOperatorType(e->type)) setClassMark(mo, "bigop", e->type);
            setText(mo, text);
        };
        if (layout == LimitLayout::Plain) {
            writeOperator(row);
            if (operand) wrapped(operand, row);
            return;
        }
        const char* name = "msub";
        size_t limitSlots = 1;
        switch (layout) {
        case LimitLayout::SubSup:
            name = "msubsup";
            limitSlots = 2;
            break;
        case LimitLayout::Under: name = "munder"; break;
        case LimitLayout::UnderOver:
            name = "munderover";
            limitSlots = 2;
            break;
        default: break;
        }
        pugi::xml_node node = row.append_child(name);
        writeOperator(node);
        // The limits from the second-to-last chain back to the first.
        for (size_t k = 0; k < limitSlots; ++k) wrapped(k < limits ? e->children[limits - 1 - k] : nullptr, node);
        if (operand) wrapped(operand, row);
    }

    // --- matrices -------------------------------------------------------------

    // One entry per boundary; empty when every entry would be "none".
    // Style masks: dashed in 0 and 1, solid in 2 and 3 (columns at even
    // places of the record, rows at odd ones).
    static std::string ruleLines(const MatrixShape& shape, int count, int rowOffset) {
        std::string text;
        bool any = false;
        for (int i = 1; i < count; ++i) {
            const int bit = i - 1;
            auto has = [&](int style) {
                return bit < 32 && (MatrixRuleMask(shape, 2 * style + rowOffset) >> bit & 1u);
            };
            const char* entry = "none";
            if (has(0) || has(1)) entry = "dashed";
            else if (has(2) || has(3)) entry = "solid";
            if (entry[0] != 'n') any = true;
            if (!text.empty()) text += ' ';
            text += entry;
        }
        return any ? text : std::string();
    }

    void matrix(const EqElement* e, pugi::xml_node parent) {
        // Two stacked chains with overlapping rows and nothing else set: a
        // fraction without a bar, as such a fraction reads.
        if (e->type == EqTypeMatrixColumn && e->children.size() == 2 && e->ch == 0x0100) {
            pugi::xml_node node = parent.append_child("mfrac");
            node.append_attribute("linethickness") = "0";
            wrappedChildren(e, node, {0, 1});
            return;
        }
        const MatrixShape shape = GetMatrixShape(e);
        const int columns = shape.count1;
        const int rows = shape.count2;
        pugi::xml_node table = parent.append_child("mtable");
        const int align = e->ch & 0x0F;
        const bool inLeftBrace = e->parent && e->parent->type == EqTypeBracketLeftCurly;
        if (!inLeftBrace && align == 1) table.append_attribute("columnalign") = "left";
        else if (align == 2) table.append_attribute("columnalign") = "right";
        // In a left brace a table without alignment is a case list, whose
        // columns are left-aligned.
        else if (inLeftBrace && align != 1) table.append_attribute("columnalign") = "center";
        // What the alignment cannot say is marked.
        if (e->ch != (align == 1 || align == 2 ? align : 0)) setClassMark(table, "matrix", e->ch);
        // A table type that its shape does not give is marked.
        const int shapeType = columns <= 1 ? EqTypeMatrixColumn : rows == 1 ? EqTypeMatrixRow : EqTypeMatrix;
        if (e->type != shapeType) setClassMark(table, "table", e->type);
        // Rule lines both dashed and solid are written dashed and marked.
        const uint32_t bothColumns = (MatrixRuleMask(shape, 0) & MatrixRuleMask(shape, 4)) & 0x7FFFFFFFu;
        const uint32_t bothRows = (MatrixRuleMask(shape, 1) & MatrixRuleMask(shape, 5)) & 0x7FFFFFFFu;
        if (bothColumns || bothRows) setClassMark(table, "rules", int(bothColumns), int(bothRows));
        if (columns > 1) {
            const std::string lines = ruleLines(shape, columns, 0);
            if (!lines.empty()) setAttribute(table, "columnlines", lines);
        }
        if (rows > 1) {
            const std::string lines = ruleLines(shape, rows, 1);
            if (!lines.empty()) setAttribute(table, "rowlines", lines);
        }
        for (int r = 0; r < rows; ++r) {
            pugi::xml_node tr = table.append_child("mtr");
            for (int c = 0; c < columns; ++c) {
                pugi::xml_node td = tr.append_child("mtd");
                if (const EqElement* head = child(e, size_t(r) * size_t(columns) + size_t(c))) chain(head, td, true);
            }
        }
    }

    // --- prescripts -------------------------------------------------------------

    // A run of prescripts nests: each one's base is the next, and the last
    // one's base is the element after the run together with its scripts.
    // Returns the last element consumed.
    const EqElement* prescripts(const EqElement* e, pugi::xml_node parent) {
        pugi::xml_node place = parent;
        const EqElement* p = e;
        for (;;) {
            pugi::xml_node node = place.append_child("mmultiscripts");
            pugi::xml_node base = node.append_child("mrow");
            node.append_child("mprescripts");
            if (p->type == EqTypePreSuperscript) node.append_child("none");
            reversedChildren(p, node, p->type == EqTypePreScripts ? 2 : 1);
            if (p->type == EqTypePreSubscript) node.append_child("none");
            place = base;
            const EqElement* next = p->next;
            if (!next || IsScriptType(next->type)) return p;
            if (!IsPreScriptType(next->type)) return unit(next, place);
            p = next;
        }
    }

    const TeXWriteContext& m_context;
    int m_phantom = 0;  // the phantom kind of the form being written into
    pugi::xml_node m_lastToken;
    bool m_lastTokenLiteral = false;   // the last token is marked literal
    bool m_lastTokenReplaced = false;  // it holds a character written as another
    const EqElement* m_lastElement = nullptr;
};

// Named references of the serialiser become numeric ones.
std::string numericReferences(const std::string& xml) {
    static const std::pair<std::string_view, std::string_view> kRefs[] = {
        {"&amp;", "&#38;"}, {"&lt;", "&#60;"}, {"&gt;", "&#62;"}, {"&quot;", "&#34;"}, {"&apos;", "&#39;"},
    };
    std::string out;
    out.reserve(xml.size());
    for (size_t i = 0; i < xml.size();) {
        if (xml[i] == '&') {
            bool replaced = false;
            for (const auto& [named, numeric] : kRefs) {
                if (xml.compare(i, named.size(), named) != 0) continue;
                out += numeric;
                i += named.size();
                replaced = true;
                break;
            }
            if (replaced) continue;
        }
        out += xml[i++];
    }
    return out;
}

}  // namespace

void xml_string_writer::write(const void* data, size_t size) { result.append(static_cast<const char*>(data), size); }

void WriteMathMLChain(const TeXWriteContext& context, const EqElement* e, pugi::xml_node parent, bool cont) {
    Writer writer(context);
    writer.chain(e, parent, cont);
}

QString EquationToMathML(const EqModel& eq, const TeXWriteContext& context, unsigned int saveFlags) {
    pugi::xml_document doc;
    pugi::xml_node math = doc.append_child("math");
    math.append_attribute("xmlns") = kMathMLNamespace;
    for (const EqElement* head : eq.lines) WriteMathMLChain(context, head, math, true);
    xml_string_writer sink;
    doc.save(sink, "\t", saveFlags, pugi::encoding_utf8);
    return QString::fromStdString(numericReferences(sink.result));
}

}  // namespace toliva
