// Tokens: identifiers, numbers, operators and text.
#include "MathMLReadTree.h"

#include "MathMLReader.h"
#include "MathMLTables.h"
#include "model/shapes/ShapeOperator.h"
#include "model/tree/EqElement.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqTreeOps.h"

namespace toliva::mathmlread {
namespace {

// Characters an identifier of one character is italic for.
bool isMathLetter(char16_t raw) {
    const char16_t c = LookAlike(raw);
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) return true;
    return c == 0x0131 || (c >= 0x0391 && c <= 0x03F5) || raw == 0x210F;
}

struct Variant {
    int type = EqTypeCharUpright;
    Alphabet alphabet = Alphabet::None;
};

Variant variantOf(const QString& v) {
    static const struct {
        const char* name;
        int type;
        Alphabet alphabet;
    } kVariants[] = {
        {"script", EqTypeGlyphSymbol, Alphabet::Script},
        {"bold-script", EqTypeGlyphSymbolBold, Alphabet::BoldScript},
        {"fraktur", EqTypeGlyphSymbol, Alphabet::Fraktur},
        {"bold-fraktur", EqTypeGlyphSymbolBold, Alphabet::Fraktur},
        {"double-struck", EqTypeGlyphSymbol, Alphabet::DoubleStruck},
        {"sans-serif", EqTypeGlyphSymbol, Alphabet::SansSerif},
        {"bold-sans-serif", EqTypeGlyphSymbolBold, Alphabet::SansSerif},
        {"italic", EqTypeCharItalic, Alphabet::None},
        {"bold", EqTypeCharBold, Alphabet::None},
        {"bold-italic", EqTypeCharBoldItalic, Alphabet::None},
        {"monospace", EqTypeCharMono, Alphabet::None},
    };
    for (const auto& k : kVariants)
        if (v == QLatin1String(k.name)) return {k.type, k.alphabet};
    return {};
}

}  // namespace

StyledElement VariantLetter(const char* variant, char16_t c) {
    const Variant v = variantOf(QLatin1String(variant));
    if (v.alphabet == Alphabet::None) return {};
    return AlphabetElement(v.type, v.alphabet, c);
}

namespace {

bool isLimitWord(const std::u16string& text) {
    const QString lower = QString::fromStdU16String(text).toLower();
    return lower == QLatin1String("lim") || lower == QLatin1String("max") || lower == QLatin1String("min");
}

}  // namespace

TreeReader::Step TreeReader::token(pugi::xml_node node, EqElement* after, TokenKind kind) {
    return tokenFrom(node, after, kind, readTokenText(node));
}

TreeReader::Step TreeReader::tokenFrom(pugi::xml_node node, EqElement* after, TokenKind kind,
                                       const std::u16string& text) {
    if (text.empty()) return {read(node.first_child(), after, true), node};

    // Equals signs with a word over them.
    if (kind != TokenKind::Identifier && text.size() == 1 && text[0] >= 0x225D && text[0] <= 0x225F) {
        static const char16_t* const kWords[] = {u"def", u"m", u"?"};
        const QStringView word(kWords[text[0] - 0x225D]);
        if (!roomFor(2 + word.size())) return {after, node};
        EqElement* e = link(after, EqTypeExtArrowEquals);
        AppendCharRun(word, newChain(e), m_eq);
        m_elements += word.size();
        return {e, node};
    }

    const QString variantName = attribute(node, "mathvariant");
    Variant variant = variantOf(variantName);
    // MathML has one script variant for both; MathJax tells the calligraphic
    // letters apart by its own attribute.
    if (variant.alphabet == Alphabet::Script &&
        attribute(node, "data-mjx-variant").endsWith(QLatin1String("calligraphic")))
        variant.alphabet = Alphabet::Calligraphic;
    // Text characters, as marked.
    if (variantName.isEmpty() && hasClass(node, QLatin1String("text"))) variant.type = EqTypeCharText;
    if (variantName.isEmpty() && variant.type == EqTypeCharUpright && kind == TokenKind::Identifier &&
        text.size() == 1 && isMathLetter(text[0]))
        variant.type = EqTypeCharItalic;

    // The writer marks characters meant as they stand, which would otherwise
    // read as their look-alikes.
    const bool literal = hasClass(node, QLatin1String("literal"));
    // A glyph letter of an alphabet that shares its variant, as marked.
    int glyph = 0;
    int glyphType = 0;
    if (variant.alphabet != Alphabet::None && text.size() == 1 &&
        classMark(node, QLatin1String("glyph"), &glyph, &glyphType)) {
        if (glyphType != EqTypeGlyphSymbol && glyphType != EqTypeGlyphSymbolBold) glyphType = variant.type;
        const mathml::GlyphMeaning m = mathml::GlyphMeaningOf(glyph, glyphType);
        if (m.kind == mathml::GlyphMeaning::Letter && m.ch == text[0] && roomFor(1))
            return {link(after, glyphType, uint16_t(glyph)), node};
    }
    EqElement* last = after;
    for (size_t k = 0; k < text.size(); ++k) {
        if (!roomFor(1)) break;
        const char16_t c = text[k];
        // Letters of the mathematical alphanumeric block carry their style.
        StyledElement styled;
        if (QChar::isHighSurrogate(c) && k + 1 < text.size() && QChar::isLowSurrogate(text[k + 1]) &&
            MathAlphanumericElement(QChar::surrogateToUcs4(c, text[k + 1]), &styled)) {
            last = link(last, styled.type, styled.ch);
            ++k;
            continue;
        }
        // U+22A5 is two symbols: as an identifier the up tack (an ordinary
        // symbol, "\bot"), as an operator the relation perpendicular to.
        if (kind == TokenKind::Identifier && text.size() == 1 && c == 0x22A5) {
            last = link(last, variant.type, c);
            continue;
        }
        last = tokenCharacter(last, c, variant.type, variant.alphabet, literal);
    }

    // "lim", "max" and "min" under something are limit words.
    EqElement* owner = after->parent;
    if (owner && owner->type == EqTypeUnderScript && variant.type == EqTypeCharUpright && isLimitWord(text))
        owner->type = EqTypeUnderScriptClose;
    return {last, node};
}

EqElement* TreeReader::tokenCharacter(EqElement* after, char16_t c, int type, Alphabet alphabet, bool literal) {
    if (c == u' ') return link(after, EqTypeCharUpright, c);
    if (const int op = literal ? 0 : OperatorTypeOf(c)) return link(after, op);
    if (alphabet != Alphabet::None) {
        const bool bold = type == EqTypeGlyphSymbolBold;
        if (const StyledElement e = AlphabetElement(type, alphabet, c); e.type) return link(after, e.type, e.ch);
        // Not in the alphabet: a character in a matching style.
        if (alphabet == Alphabet::SansSerif && !bold) type = EqTypeCharSans;
        else if (isMathLetter(c)) type = bold ? EqTypeCharBoldItalic : EqTypeCharItalic;
        else type = bold ? EqTypeCharBold : EqTypeCharUpright;
    }
    if (literal) return link(after, type, c);
    if (const int glyph = GlyphIndexOf(c)) return link(after, EqTypeGlyphSymbol, uint16_t(glyph));
    if (c == u'\'') return link(after, EqTypeCharUpright, 0x2032);
    return link(after, type, LookAlike(c));
}

TreeReader::Step TreeReader::operatorToken(pugi::xml_node node, EqElement* after, bool cont) {
    const std::u16string raw = readTokenText(node);
    const std::u16string text = withLookAlikes(raw);
    // Following siblings are taken as arguments only where the reading goes
    // on after this node; otherwise they are arguments of the parent.
    const pugi::xml_node next = cont ? nextElement(node) : pugi::xml_node();

    // An operator type that shares its character with another or has none,
    // as marked.
    const bool hasMark = bool(node.attribute("class"));
    int marked = 0;
    if (hasMark && text.size() <= 2 && classMark(node, QLatin1String("operator"), &marked) && IsOperatorType(marked) &&
        mathml::OperatorChar(marked) == (text.empty() ? 0 : text[0]) && (text.size() < 2 || text[1] == 0x0338) &&
        roomFor(1))
        return {link(after, marked, text.size() == 2 ? kNegatedOperatorChar : 0), node};
    // An arrow symbol, as marked.
    int arrow = 0;
    if (hasMark && classMark(node, QLatin1String("arrow"), &arrow) && IsArrowSymbolType(arrow) && roomFor(1))
        return {link(after, arrow), node};
    // A glyph-library symbol that its character does not name, as marked.
    int glyph = 0;
    int glyphType = 0;
    if (hasMark && classMark(node, QLatin1String("glyph"), &glyph, &glyphType) &&
        (glyphType == EqTypeGlyphSymbol || glyphType == EqTypeGlyphSymbolBold) && glyph >= 0 && glyph <= 0xFFFF &&
        roomFor(1))
        return {link(after, glyphType, uint16_t(glyph)), node};

    // A big operator with the next sibling as its operand.
    BigOperator op;
    const bool stacked = attribute(node, "stretchy", QStringLiteral("true")) == QLatin1String("true");
    if (next && (MarkedBigOperator(node, 0, &op) || BigOperatorOf(raw, 0, stacked, &op))) {
        EqElement* e = link(after, op.type);
        for (int i = 0; i < op.limits; ++i) newChain(e);
        read(next, newChain(e), false);
        return {e, next};
    }

    // An opening bracket closed by the next sibling or the one after it.
    if (next && !text.empty()) {
        if (const uint8_t left = DelimiterCode(text[0], false)) {
            const QString stretchy = attribute(node, "stretchy");
            auto closing = [&stretchy](pugi::xml_node n) -> uint8_t {
                if (!n || !nameIs(n, u"mo") || attribute(n, "stretchy") != stretchy) return 0;
                const std::u16string t = MathMLTokenText(n);
                return t.empty() ? 0 : DelimiterCode(t[0], true);
            };
            if (const uint8_t right = closing(next)) {
                EqElement* e = link(after, EqTypeBracketCustom, uint16_t(left << 8 | right));
                newChain(e);
                return {e, next};
            }
            const pugi::xml_node end = nextElement(next);
            if (const uint8_t right = closing(end)) {
                EqElement* e = link(after, EqTypeBracketCustom, uint16_t(left << 8 | right));
                read(next, newChain(e), false);
                return {e, end};
            }
        }
    }

    if (text.size() == 1) {
        if (const int type = OperatorTypeOf(text[0])) return {link(after, type), node};
    }
    // An operator with the combining long solidus overlay is negated.
    if (text.size() == 2 && text[1] == 0x0338) {
        if (const int type = OperatorTypeOf(text[0])) return {link(after, type, kNegatedOperatorChar), node};
    }
    // So is a character that is an operator with that overlay ("\u220C" is
    // "\u220B\u0338") and has no operator type of its own.
    if (text.size() == 1 && !OperatorTypeOf(text[0])) {
        const QString parts = QChar::decomposition(text[0]);
        if (parts.size() == 2 && parts[1] == QChar(0x0338)) {
            if (const int type = OperatorTypeOf(parts[0].unicode()))
                return {link(after, type, kNegatedOperatorChar), node};
        }
    }

    // A solidus between the element before it and the next sibling; one that
    // stretches is a delimiter between the two ("\middle/"), not a fraction.
    if (next && !text.empty() && text[0] == u'/' && after->type != EqTypeChainHead && !after->next && after->prev &&
        attribute(node, "stretchy") != QLatin1String("true")) {
        EqElement* numerator = after;
        EqElement* before = numerator->prev;
        UnlinkElement(numerator);
        EqElement* e = link(before, EqTypeSlashFraction);
        LinkAfter(newChain(e), numerator);
        read(next, newChain(e), false);
        return {e, next};
    }

    return tokenFrom(node, after, TokenKind::Text, raw);
}

}  // namespace toliva::mathmlread
