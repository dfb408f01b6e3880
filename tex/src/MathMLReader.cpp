/*
 * Parses a byte buffer into a pugixml document that the reader owns, then turns each "math"
 * element in it into one line of a new EqModel. readInto does the checks in a fixed order: empty
 * input, size limit, well-formed XML, some child node, then at least one line and a non-empty
 * equation. Only after all of these does it hand the equation over. The node helpers (names,
 * attributes, token text, class marks) are shared with the tree reader, which does the
 * element-by-element conversion.
 */
#include "MathMLReader.h"

#include "MathMLReadTree.h"
#include "model/tree/EqModel.h"

#include <algorithm>

namespace toliva {
namespace {

// Only these four characters count as white space, so a no-break space or another Unicode space
// stays inside token text.
bool isXmlSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

QString fromUtf8(const char* s) { return QString::fromUtf8(s); }

}  // namespace

// --- reader state -----------------------------------------------------------

MathMLReader::MathMLReader() = default;
MathMLReader::~MathMLReader() = default;

// The old document is destroyed before the new one is built, so two parsed trees never exist at
// once and no node from an earlier read stays valid.
pugi::xml_document& MathMLReader::newDocument() {
    m_document.reset();
    m_document = std::make_unique<pugi::xml_document>();
    return *m_document;
}

void FreeMathMLDocument(MathMLReader& reader) { reader.freeDocument(); }

// --- nodes and attributes ---------------------------------------------------

QString MathMLNodeName(pugi::xml_node node) {
    // Example: "mml:MFrac" becomes "mfrac". Every occurrence of the prefixes is removed, not only
    // a leading one.
    QString name = fromUtf8(node.name());
    name.remove(QStringLiteral("mml:"));
    name.remove(QStringLiteral("m:"));
    name.remove(QLatin1Char(' '));
    return name.toLower();
}

// An attribute that is present but empty returns "" and not fallback. With inherit, only direct
// child elements are searched, and the first one in document order that has the attribute wins.
QString MathMLAttribute(pugi::xml_node node, const char* name, const QString& fallback, bool inherit) {
    if (pugi::xml_attribute a = node.attribute(name)) return fromUtf8(a.value());
    if (inherit) {
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) continue;
            if (pugi::xml_attribute a = c.attribute(name)) return fromUtf8(a.value());
        }
    }
    return fallback;
}

// The three-way result tells a missing attribute apart from an explicit "false". The comparison is
// exact and case-sensitive, so "True" gives 0.
int MathMLBoolAttribute(pugi::xml_node node, const char* name) {
    const QString v = MathMLAttribute(node, name);
    if (v == QLatin1String("true")) return 1;
    if (v == QLatin1String("false")) return 2;
    return 0;
}

// Text, comment and other non-element children are not counted.
int MathMLChildCount(pugi::xml_node node) {
    int n = 0;
    for (pugi::xml_node c = mathmlread::firstElement(node); c; c = mathmlread::nextElement(c)) ++n;
    return n;
}

std::u16string MathMLTokenText(pugi::xml_node node) {
    return mathmlread::withLookAlikes(mathmlread::rawTokenText(node));
}

// For the paired brackets the closing code is the opening code plus 16: '(' gives 1 and ')' gives
// 0x11 = 17, and DelimiterChar maps both back. closing matters only for '|' and 0x2016, which are
// the same character on both sides: '|' gives 5 when opening and 21 when closing.
uint8_t DelimiterCode(char16_t c, bool closing) {
    switch (c) {
    case u'(': return 1;
    case u')': return 0x11;
    case u'[': return 2;
    case u']': return 0x12;
    case u'{': return 3;
    case u'}': return 0x13;
    case 0x2329:
    case 0x27E8: return 4;
    case 0x232A:
    case 0x27E9: return 0x14;
    case u'|': return closing ? 21 : 5;
    case 0x2016: return closing ? 22 : 6;
    case 0x230A: return 7;
    case 0x230B: return 24;
    case 0x2308: return 8;
    case 0x2309: return 23;
    case 0x27E6: return 9;
    case 0x27E7: return 25;
    default: return 0;
    }
}

namespace mathmlread {

// The node itself is skipped. The result is a null node when no later sibling is an element.
pugi::xml_node nextElement(pugi::xml_node node) {
    for (node = node.next_sibling(); node; node = node.next_sibling())
        if (node.type() == pugi::node_element) return node;
    return {};
}

// The first child may be text, so this steps on to the first element sibling after it.
pugi::xml_node firstElement(pugi::xml_node node) {
    pugi::xml_node c = node.first_child();
    if (!c || c.type() == pugi::node_element) return c;
    return nextElement(c);
}

// A negative i gives the first element, and an i past the last element gives a null node.
pugi::xml_node elementAt(pugi::xml_node node, int i) {
    pugi::xml_node c = firstElement(node);
    for (; c && i > 0; --i) c = nextElement(c);
    return c;
}

bool nameIs(pugi::xml_node node, const char16_t* name) { return MathMLNodeName(node) == QStringView(name); }

// Only direct text and CDATA children are joined; text inside child elements is ignored. Example:
// "  a \n b " gives written 8 and the text "a b".
std::u16string rawTokenText(pugi::xml_node node, qsizetype* written) {
    QString all;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) all += fromUtf8(c.value());
    if (written) *written = all.size();
    std::u16string text;
    text.reserve(size_t(all.size()));
    bool blank = false;
    for (QChar q : all) {
        const char16_t c = q.unicode();
        if (isXmlSpace(c)) {
            blank = true;
            continue;
        }
        // A blank is emitted only before a following character and never into an empty result, so
        // leading and trailing white space both vanish.
        if (blank && !text.empty()) text += u' ';
        blank = false;
        text += c;
    }
    return text;
}

std::u16string withLookAlikes(std::u16string text) {
    for (char16_t& c : text) c = LookAlike(c);
    return text;
}

QString attribute(pugi::xml_node node, const char* name, const QString& fallback) {
    return MathMLAttribute(node, name, fallback, false);
}

// The class is split on single blanks only, and the word must match a whole part.
bool hasClass(pugi::xml_node node, QLatin1String word) {
    const pugi::xml_attribute a = node.attribute("class");
    if (!a) return false;
    return fromUtf8(a.value()).split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(word);
}

// Example: class "x limits-2-1" with word "limits" gives n=2 and m=1. When m is null, a two-number
// mark is skipped and a later one-number mark can still match. A part whose numbers fail toInt is
// skipped.
bool classMark(pugi::xml_node node, QLatin1String word, int* n, int* m) {
    const pugi::xml_attribute a = node.attribute("class");
    if (!a) return false;
    for (const QString& part : fromUtf8(a.value()).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList fields = part.split(QLatin1Char('-'));
        if (fields.size() < 2 || fields.size() > 3 || fields[0] != word) continue;
        bool ok = false;
        const int first = fields[1].toInt(&ok);
        if (!ok) continue;
        int second = -1;
        if (fields.size() == 3) {
            second = fields[2].toInt(&ok);
            if (!ok || !m) continue;
        }
        *n = first;
        if (m) *m = second;
        return true;
    }
    return false;
}

}  // namespace mathmlread

// --- entry and walk ---------------------------------------------------------

EqElement* ReadMathMLElement(pugi::xml_node node, EqElement* after, EqModel* eq, bool cont) {
    // A fresh reader is made for each call, so budgets, problems and reports start at zero and are
    // dropped afterwards; only the last element built comes back.
    mathmlread::TreeReader reader(eq);
    return reader.read(node, after, cont);
}

std::vector<MathMLReportText> ReadMathMLTree(pugi::xml_node node, EqModel* eq, bool* overflow,
                                             std::vector<MathMLReadProblem>* problems) {
    // A single reader serves the whole walk, so the element and text budgets are shared across all
    // "math" elements.
    mathmlread::TreeReader reader(eq);
    // Document order without recursion: every "math" element is read as one
    // line and not descended into; everything else is descended into.
    const pugi::xml_node top = node.parent();
    pugi::xml_node n = node;
    while (n && !reader.full()) {
        // A "math" element gets a new line and its children are read with cont. It is not
        // descended into; the sibling step below moves past it.
        if (n.type() == pugi::node_element && MathMLNodeName(n) == QLatin1String("math")) {
            // newLine returns null once the budget is reached. The loop condition then sees full()
            // and stops.
            if (EqElement* line = reader.newLine()) reader.read(n.first_child(), line, true);
        } else if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        // Moves to the next sibling, or climbs to a parent and tries its sibling. Reaching top,
        // the parent of the start node, ends the walk, so siblings of node are visited but nothing
        // above them.
        while (n) {
            if (pugi::xml_node s = n.next_sibling()) {
                n = s;
                break;
            }
            n = n.parent();
            if (n == top) n = pugi::xml_node();
        }
    }
    if (overflow) *overflow = reader.full();
    if (problems) *problems = reader.problems();
    return reader.report();
}

namespace {

// The result's message: the texts, and their English joined by a blank.
void say(MathMLReadResult& result, std::vector<MathMLReportText> texts) {
    // The message is always English. Other languages are produced later from messageTexts by
    // MathMLReadReport.
    QStringList sentences;
    for (const MathMLReportText& t : texts) sentences << MathMLReportEnglish(t);
    result.message = sentences.join(QLatin1Char(' '));
    result.messageTexts = std::move(texts);
}

MathMLReadResult readInto(MathMLReader& reader, const void* data, size_t size, std::unique_ptr<EqModel> eq) {
    MathMLReadResult result;
    // The document is replaced before any check, so an earlier document is freed even when this
    // read returns early.
    pugi::xml_document& doc = reader.newDocument();
    if (!data || !size) {
        say(result, {{MathMLReportItem::Empty, {}}});
        return result;
    }
    // The size limit is checked before parsing, so an oversized buffer is never parsed. This is
    // the only early return that sets overflow.
    if (size > kMaxMathMLInputSize) {
        result.overflow = true;
        say(result, {{MathMLReportItem::TooLarge, {QString::number(qulonglong(kMaxMathMLInputSize))}}});
        return result;
    }
    const pugi::xml_parse_result parsed = doc.load_buffer(data, size, pugi::parse_default, pugi::encoding_auto);
    if (!parsed) {
        say(result, {{MathMLReportItem::NotWellFormed,
                      {QString::fromUtf8(parsed.description()), QString::number(qlonglong(parsed.offset))}}});
        return result;
    }
    if (!doc.first_child()) {
        say(result, {{MathMLReportItem::NoElement, {}}});
        return result;
    }
    // The walk starts at the document's first child and also visits that child's following
    // siblings.
    std::vector<MathMLReportText> leftOut =
        ReadMathMLTree(doc.first_child(), eq.get(), &result.overflow, &result.problems);
    // Lines are added only for "math" elements, so no lines means none was found.
    if (eq->lines.empty()) {
        say(result, {{MathMLReportItem::NoMath, {}}});
        return result;
    }
    // When lines exist but nothing converted, ok stays false and the equation is dropped. The
    // left-out texts explain why, with NothingConverts used when there are none.
    if (IsEquationEmpty(eq.get())) {
        if (leftOut.empty()) leftOut.push_back({MathMLReportItem::NothingConverts, {}});
        say(result, std::move(leftOut));
        return result;
    }
    result.equation = std::move(eq);
    result.ok = true;
    say(result, std::move(leftOut));
    return result;
}

}  // namespace

// The two overloads differ only in how the EqModel is constructed.
MathMLReadResult ReadMathML(MathMLReader& reader, const void* data, size_t size) {
    return readInto(reader, data, size, std::make_unique<EqModel>());
}

MathMLReadResult ReadMathML(MathMLReader& reader, const void* data, size_t size, const EqLayoutSettings& style) {
    return readInto(reader, data, size, std::make_unique<EqModel>(style));
}

}  // namespace toliva
