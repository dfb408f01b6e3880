// The shape objects in the gallery: accent marks, brackets, matrices,
// integrals, big operators, operators and chemical marks. Small kinds share
// a picture (a row of operators, a row of accent marks, a row of integrals);
// every sample is drawn plain, in a superscript and nested, and each family
// gets its own contact sheet. Two showcase pictures at a larger scale close
// the set: the quadratic formula and a ruled matrix in brackets.
#include "GalleryShapes.h"
#include "Commands.h"

#include "model/draw/GlyphOutline.h"
#include "model/draw/SymbolLibrary.h"
#include "model/layout/EqMeasure.h"
#include "model/layout/RenderContext.h"
#include "model/tree/EqBuilder.h"
#include "model/tree/EqModel.h"

#include <QDir>
#include <QFont>
#include <QPainter>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace toliva::eqtool {
namespace {

// Scale passed to renderGalleryPicture for every per-sample picture. The two showcases at the end
// use kShowcaseScale instead.
constexpr float kScale = 3.0f;
constexpr float kShowcaseScale = 4.0f;
// Passed as the character argument of b.add for the negated-operator sample. The label names the
// types it is paired with.
constexpr uint16_t kNegated = 0xEEFF;  // an operator's character: drawn with a negation slash

// The three ways each sample is drawn. ShapeSettingCount gives the size of the two name tables
// below and the column count of each contact sheet. Any new setting needs an entry in both tables
// and a case in buildSample.
enum ShapeSetting { ShapePlain, ShapeScripted, ShapeNested, ShapeSettingCount };
// The index must match ShapeSetting. These names become the file-name suffix, as in
// "<key>-plain.png".
const char* const kShapeSettingNames[ShapeSettingCount] = {"plain", "scripted", "nested"};
// Column headings on the contact sheet, in the same order as ShapeSetting.
const char* const kShapeSettingTitles[ShapeSettingCount] = {"plain", "in a superscript", "nested"};

// Appends the sample to chain; nest asks for the sample inside itself.
using SampleBuild = std::function<void(EqBuilder& b, EqElement* chain, bool nest)>;

// Families are built with positional aggregate initializers {key, label, build, style,
// nestsItself}. Reordering these fields would silently change every sample.
struct ShapeSample {
    QString key;    // part of the file names
    QString label;  // the contact sheet's row label
    SampleBuild build;
    std::function<void(EqLayoutSettings&)> style;  // changes to the built-in style, if any
    bool nestsItself = true;                       // false: the nested setting puts it in a numerator
};

// Initialized positionally as {key, title, cellWidth, cellHeight, groups, samples, nestedWidth},
// so the field order is part of the layout of every family below.
struct ShapeFamily {
    QString key;
    QString title;
    int cellWidth = 300;
    int cellHeight = 130;
    // The number of side-by-side blocks the contact sheet splits its rows into. Each block repeats
    // the label column and the three setting columns.
    int groups = 1;
    std::vector<ShapeSample> samples;
    int nestedWidth = 0;  // the nested column's width when it differs

    // Falls back to cellWidth unless nestedWidth is set. For example, the integral families use
    // 760 for the plain and scripted columns and 1520 for the nested one.
    int columnWidth(int setting) const { return setting == ShapeNested && nestedWidth > 0 ? nestedWidth : cellWidth; }
    // Left edge of a setting's column: the sum of the widths of the columns before it. With
    // integrals, columnX(2) = 760 + 760 = 1520, and columnX(ShapeSettingCount) = 3040 gives the
    // total width of all three columns.
    int columnX(int setting) const {
        int x = 0;
        for (int s = 0; s < setting; ++s) x += columnWidth(s);
        return x;
    }
};

// ---- building blocks

// Appends text: letters italic, digits and the rest upright, "+", "-" and
// "=" as the operators 1042, 1043 and 1049.
void math(EqBuilder& b, EqElement* chain, std::u16string_view s) {
    // Each character becomes one element. For example, u"x+1" gives an italic "x", element 1042
    // and an upright "1". Characters not listed as operators (digits, ".", ",") fall to the
    // default case.
    for (char16_t c : s) {
        switch (c) {
        case u'+': b.add(chain, 1042); break;
        case u'-': b.add(chain, 1043); break;
        case u'=': b.add(chain, 1049); break;
        default:
            // QChar::isLetter is true for Greek as well as Latin letters, so Greek letters also
            // come out italic.
            b.text(chain, std::u16string(1, c), QChar(c).isLetter() ? EqTypeCharItalic : EqTypeCharUpright);
            break;
        }
    }
}

// Builds a two-chain fraction element: chain 0 holds num, chain 1 holds den. It returns the
// element so callers can nest more content into it.
EqElement* fraction(EqBuilder& b, EqElement* chain, std::u16string_view num, std::u16string_view den) {
    EqElement* f = b.add(chain, EqTypeFraction, 2);
    math(b, EqBuilder::arg(f, 0), num);
    math(b, EqBuilder::arg(f, 1), den);
    return f;
}

// Content of growing height: "a", a fraction, a fraction of fractions, a
// column of four and a column of seven.
void tallContent(EqBuilder& b, EqElement* chain, int level) {
    // Levels 0 to 2 add nesting depth. Level 3 and above switch to a single matrix column whose
    // cell count sets the height.
    switch (level) {
    case 0: math(b, chain, u"a"); break;
    case 1: fraction(b, chain, u"a", u"b"); break;
    case 2: {
        EqElement* f = b.add(chain, EqTypeFraction, 2);
        fraction(b, EqBuilder::arg(f, 0), u"a", u"b");
        fraction(b, EqBuilder::arg(f, 1), u"c", u"d");
        break;
    }
    default: {
        // Level 3 gives four cells and every higher level gives seven. The cells hold the digits
        // "1" upward: "1".."4" or "1".."7".
        const int n = level == 3 ? 4 : 7;
        EqElement* m = b.add(chain, EqTypeMatrixColumn, n);
        for (int i = 0; i < n; ++i) math(b, EqBuilder::arg(m, i), std::u16string(1, char16_t(u'1' + i)));
        break;
    }
    }
}

// Used for labels, for example range(274, 281) gives "274-281".
QString range(int first, int last) { return QStringLiteral("%1-%2").arg(first).arg(last); }
// Zero-pads to four digits so file names sort in type order, for example code4(337) gives "0337".
QString code4(int n) { return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')); }

// ---- accents

ShapeSample accentRow(int first, int last, bool below) {
    // Each sample is one row of seven accent kinds on separate "x" characters. Rows for marks
    // below use the same kind numbers, offset by 128 in the payload.
    const QString where = QLatin1String(below ? "below" : "above");
    ShapeSample s;
    // For example, first 8, last 14, below gives the key "accent-below-08-14". The two-digit
    // padding keeps the rows in order.
    s.key = QStringLiteral("accent-%1-%2-%3")
                .arg(where)
                .arg(first, 2, 10, QLatin1Char('0'))
                .arg(last, 2, 10, QLatin1Char('0'));
    // Produces a label such as "kinds 8-14 below x".
    s.label = QStringLiteral("kinds %1 %2 x").arg(range(first, last), where);
    s.build = [first, last, below](EqBuilder& b, EqElement* chain, bool) {
        // Each kind k gets its own "x", whose payload is the single byte k, or 128 + k for below.
        // For example, kind 3 below stores 131.
        for (int k = first; k <= last; ++k)
            b.text(chain, u"x", EqTypeCharItalic)->payload = {uint8_t(below ? 128 + k : k)};
    };
    // The nested setting places the row in a fraction's numerator over "2" instead of calling
    // build with nest set; the nest flag is ignored here.
    s.nestsItself = false;
    return s;
}

// Characters of one type, each with the same marks.
void markedText(EqBuilder& b, EqElement* chain, std::u16string_view text, int32_t type, std::vector<uint8_t> marks) {
    // Every character receives its own copy of the same payload bytes, so a multi-byte list stacks
    // several marks on each character.
    for (char16_t c : text) b.text(chain, std::u16string(1, c), type)->payload = marks;
}

// Holds eight generated rows, then four hand-made samples. The rows cover kinds 1-28 above and
// 1-28 below, with first = 1, 8, 15, 22 and last = first + 6.
ShapeFamily accentFamily() {
    ShapeFamily f{QStringLiteral("accents"), QStringLiteral("accent marks on characters"), 300, 130, 1, {}};
    for (bool below : {false, true})
        for (int first = 1; first <= 28; first += 7) f.samples.push_back(accentRow(first, first + 6, below));

    // Helper for the hand-made samples. It prefixes the key with "accent-", uses no style change,
    // and marks the sample as not nesting itself.
    auto extra = [&f](const char* key, const char* label, SampleBuild build) {
        f.samples.push_back({QStringLiteral("accent-%1").arg(QLatin1String(key)),
                             QString::fromUtf8(label),
                             std::move(build),
                             {},
                             false});
    };
    // One bar mark (payload 11) on five capitals and on three lower-case letters, with a plus
    // between the two groups.
    extra("capitals", "bar 11 over AETWZ, a h x", [](EqBuilder& b, EqElement* chain, bool) {
        markedText(b, chain, u"AETWZ", EqTypeCharItalic, {11});
        math(b, chain, u"+");
        markedText(b, chain, u"ahx", EqTypeCharItalic, {11});
    });
    // Several mark bytes on a single character: three above, three below, and combinations mixing
    // bytes below 128 and from 128 up, as the label lists.
    extra("stacks", "3 above, 3 below, 1+1, 28+1, 156+129, 27+1", [](EqBuilder& b, EqElement* chain, bool) {
        markedText(b, chain, u"x", EqTypeCharItalic, {1, 5, 12});
        markedText(b, chain, u"y", EqTypeCharItalic, {129, 133, 140});
        markedText(b, chain, u"A", EqTypeCharItalic, {2, 130});
        markedText(b, chain, u"x", EqTypeCharItalic, {28, 1});
        markedText(b, chain, u"x", EqTypeCharItalic, {156, 129});
        markedText(b, chain, u"B", EqTypeCharItalic, {27, 1});
    });
    // The same two mark bytes (5 and 139) put on characters of the numbered element types 1, 3, 4,
    // 5, 16 and 17. They are also put on childless elements of types 6 and 8, each made with its
    // own character code.
    extra("types", "5 and 139 on types 1 3 4 5 16 17 6 8", [](EqBuilder& b, EqElement* chain, bool) {
        for (int32_t type : {1, 3, 4, 5, 16, 17}) markedText(b, chain, u"x", type, {5, 139});
        for (auto [type, code] : {std::pair{6, 19}, std::pair{8, 44}, std::pair{6, 33}})
            b.add(chain, type, 0, uint16_t(code))->payload = {5, 139};
    });
    // Both mark bytes are put on every character of a string of Greek letters.
    extra("greek", "11 and 139 on italic Greek", [](EqBuilder& b, EqElement* chain, bool) {
        markedText(b, chain, u"\u03B1\u03B2\u03B4\u03B8\u03BB\u03C9\u0394\u03A9", EqTypeCharItalic, {11, 139});
    });
    return f;
}

// ---- brackets

QString delimiterName(uint8_t code) {
    // Indexed directly by the opening code, so slot 0 is a placeholder: code 0 is handled before
    // the lookup, and codes 1-9 use slots 1-9.
    static const char* const open[] = {"", "(", "[", "{", "\u27E8", "|", "\u2016", "\u230A", "\u2308", "\u27E6"};
    static const char* const close[] = {")", "]", "}", "\u27E9", "|", "\u2016", "\u2309", "\u230B", "\u27E7"};
    // Codes 1-9 name opening delimiters and codes 17-25 name closing ones. For example, 2 gives
    // "[" and 18 gives close[1], "]". Anything else, 10-16 or above 25, is printed in hex, such as
    // "0x1a".
    if (code == 0) return QStringLiteral("-");
    if (code <= 9) return QString::fromUtf8(open[code]);
    if (code >= 17 && code <= 25) return QString::fromUtf8(close[code - 17]);
    return QStringLiteral("0x%1").arg(code, 2, 16, QLatin1Char('0'));
}

// Builds a throwaway model holding one bracket element of this type and character. It reads back
// the delimiters the model reports, so the label reflects the model's own mapping rather than a
// table in this file.
QString bracketLabel(int32_t type, uint16_t ch) {
    EqModel eq(galleryStyle());
    EqBuilder b(&eq);
    // Produces a label such as "<type>  ( )", or "-" for a side with no delimiter.
    const BracketDelimiters d = GetBracketDelimiters(b.add(b.line(), type, 1, ch));
    return QStringLiteral("%1  %2 %3").arg(type).arg(delimiterName(d.left), delimiterName(d.right));
}

// A bracket around "a+b"; nested, around a bracket of its kind holding a
// fraction, and "+c".
void bracket(EqBuilder& b, EqElement* chain, int32_t type, uint16_t ch, bool nest) {
    // in is the bracket's only chain. Both branches fill it, so the element always has content.
    EqElement* in = EqBuilder::arg(b.add(chain, type, 1, ch), 0);
    if (!nest) {
        math(b, in, u"a+b");
        return;
    }
    // Nested: an inner bracket of the same type and character holds a/b. The "+c" is then appended
    // after it in the outer chain.
    fraction(b, EqBuilder::arg(b.add(in, type, 1, ch), 0), u"a", u"b");
    math(b, in, u"+c");
}

// A row of five brackets of one type with content growing through tallContent levels 0-4, used to
// show how delimiters stretch. style, if non-empty, is applied to the gallery style before layout.
ShapeSample bracketGrowth(int32_t type, const std::function<void(EqLayoutSettings&)>& style, const QString& key,
                          const QString& label) {
    ShapeSample s;
    s.key = key;
    s.label = label;
    s.build = [type](EqBuilder& b, EqElement* chain, bool nest) {
        for (int level = 0; level <= 4; ++level) {
            EqElement* in = EqBuilder::arg(b.add(chain, type, 1), 0);
            // Nested wraps each level in a second bracket of the same type instead of building the
            // usual inner content.
            if (nest) in = EqBuilder::arg(b.add(in, type, 1), 0);
            tallContent(b, in, level);
        }
    };
    s.style = style;
    return s;
}

ShapeFamily bracketFamily() {
    // Uses two groups, so the long list of bracket samples is split into two side-by-side blocks
    // on the contact sheet.
    ShapeFamily f{QStringLiteral("brackets"), QStringLiteral("brackets"), 380, 150, 2, {}};
    // (4 << 8) | 18 = 0x0412: high byte 4 for the opening and low byte 18 for the closing.
    // delimiterName maps 18 to "]".
    const uint16_t ch336 = (4 << 8) | 18;  // an angle opening and a square closing
    // One sample per type in the range. Only EqTypeBracketCustom gets a non-zero character; the
    // others pass 0.
    for (int32_t type = EqTypeBracketFirst; type <= EqTypeBracketLast; ++type) {
        const uint16_t ch = type == EqTypeBracketCustom ? ch336 : 0;
        f.samples.push_back(
            {QStringLiteral("bracket-%1").arg(code4(type)),
             bracketLabel(type, ch),
             [type, ch](EqBuilder& b, EqElement* chain, bool nest) { bracket(b, chain, type, ch, nest); },
             {},
             true});
    }

    // Fixed sizes: one row per size class, the kinds 1-10 in pairs.
    struct SizeClass {
        int bits;
        const char* name;
    };
    // Each entry's bits are ORed into both bytes of the character for type 336. The names are only
    // printed in the labels.
    const SizeClass classes[] = {{0x20, "3.5"},        {0x30, "3.5 turned"}, {0x40, "2.5"},
                                 {0x50, "2.5 turned"}, {0x60, "1.8"},        {0x70, "1.8 turned"},
                                 {0x80, "1.3"},        {0x90, "1.3 turned"}, {0xA0, "previous height"}};
    for (const SizeClass& c : classes) {
        const int bits = c.bits;
        f.samples.push_back({QStringLiteral("bracket-fixed-%1").arg(bits, 2, 16, QLatin1Char('0')),
                             QStringLiteral("336 fixed 0x%1: %2, kinds 1-10")
                                 .arg(bits, 2, 16, QLatin1Char('0'))
                                 .arg(QLatin1String(c.name)),
                             [bits](EqBuilder& b, EqElement* chain, bool nest) {
                                 // Five brackets per row, pairing kinds k and k + 1 for k = 1, 3,
                                 // 5, 7, 9. For example, bits 0x20 and k = 1 give (0x21 << 8) |
                                 // 0x22 = 0x2122. Both shifts happen before the OR, so the high
                                 // byte holds the opening.
                                 for (int k = 1; k <= 9; k += 2)
                                     bracket(b, chain, 336, uint16_t((bits | k) << 8 | (bits | (k + 1))), nest);
                             },
                             {},
                             true});
    }
    // Both bytes are the size class 0x30 with kind 0, for a bracket whose size is fixed but whose
    // kind is empty.
    f.samples.push_back({QStringLiteral("bracket-fixed-30-empty"),
                         QStringLiteral("336 fixed 0x30 0x30 (no kind)"),
                         [](EqBuilder& b, EqElement* chain, bool nest) { bracket(b, chain, 336, 0x3030, nest); },
                         {},
                         true});

    // Types 337, 340 and 341, each built with two chains: chain 0 holds "a" (or, nested, an inner
    // element of the same type), and chain 1 holds a fraction b/c.
    f.samples.push_back({QStringLiteral("bracket-middle-bar"),
                         QStringLiteral("337 340 341 with two chains"),
                         [](EqBuilder& b, EqElement* chain, bool nest) {
                             for (int32_t type : {337, 340, 341}) {
                                 EqElement* e = b.add(chain, type, 2);
                                 EqElement* first = EqBuilder::arg(e, 0);
                                 if (nest) {
                                     EqElement* inner = b.add(first, type, 2);
                                     math(b, EqBuilder::arg(inner, 0), u"a");
                                     math(b, EqBuilder::arg(inner, 1), u"b");
                                 } else {
                                     math(b, first, u"a");
                                 }
                                 fraction(b, EqBuilder::arg(e, 1), u"b", u"c");
                             }
                         },
                         {},
                         true});
    // Type 355 wraps a two-row cases element, and type 362 wraps a three-cell column. The label
    // pairs 355 with 372 and 362 with 370.
    f.samples.push_back({QStringLiteral("bracket-lone-braces"),
                         QStringLiteral("355 around 372, 362 around 370"),
                         [](EqBuilder& b, EqElement* chain, bool nest) {
                             math(b, chain, u"f=");
                             EqElement* cases = b.add(EqBuilder::arg(b.add(chain, 355, 1), 0), EqTypeCases, 2);
                             math(b, EqBuilder::arg(cases, 0), u"x+1");
                             // Nested puts a second 355 with its own cases into the second case
                             // row instead of "0".
                             if (nest) {
                                 EqElement* inner =
                                     b.add(EqBuilder::arg(b.add(EqBuilder::arg(cases, 1), 355, 1), 0), EqTypeCases, 2);
                                 math(b, EqBuilder::arg(inner, 0), u"0");
                                 math(b, EqBuilder::arg(inner, 1), u"1");
                             } else {
                                 math(b, EqBuilder::arg(cases, 1), u"0");
                             }
                             math(b, chain, u"+");
                             EqElement* column = b.add(EqBuilder::arg(b.add(chain, 362, 1), 0), EqTypeMatrixColumn, 3);
                             for (int i = 0; i < 3; ++i) math(b, EqBuilder::arg(column, i), u"a");
                         },
                         {},
                         true});
    return f;
}

// Delimiters growing with their content, one row per kind, and the styles
// that change their shapes.
ShapeFamily bracketSizeFamily() {
    // Tall cells (420 by 400) leave room for the level-4 column of seven digits.
    ShapeFamily f{
        QStringLiteral("bracket-sizes"), QStringLiteral("delimiters growing with their content"), 420, 400, 1, {}};
    // One growth row per bracket type from EqTypeBracketRound to EqTypeBracketDoubleSquare, each
    // with the gallery style unchanged.
    for (int32_t type = EqTypeBracketRound; type <= EqTypeBracketDoubleSquare; ++type)
        f.samples.push_back(bracketGrowth(type, {}, QStringLiteral("bracket-growth-%1").arg(code4(type)),
                                          bracketLabel(type, 0) + QStringLiteral(" growing")));
    // Type 339 is shown once with option byte 2 set to 1. The label calls this the brace style.
    f.samples.push_back(bracketGrowth(
        339, [](EqLayoutSettings& s) { s.options[2] = 1; }, QStringLiteral("bracket-growth-0339-brace-style"),
        QStringLiteral("339 { } growing, brace style on")));
    // Type 337 is shown twice, with option byte 3 set to 0 and then to 1, which the labels call
    // the round style off and on.
    for (int round : {0, 1})
        f.samples.push_back(bracketGrowth(
            337, [round](EqLayoutSettings& s) { s.options[3] = uint8_t(round); },
            QStringLiteral("bracket-growth-0337-round-%1").arg(round),
            QStringLiteral("337 ( ) growing, round style %1").arg(QLatin1String(round ? "on" : "off"))));
    return f;
}

// ---- matrices

struct MatrixSpec {
    // The defaults give a 3 by 3 EqTypeMatrix with character 0, no rules, and cells of "a".
    int32_t type = EqTypeMatrix;
    int columns = 3;
    int rows = 3;
    uint16_t ch = 0;
    std::vector<int> vertical;    // rule style of each column boundary
    std::vector<int> horizontal;  // rule style of each row boundary
    std::vector<std::u16string> cells;
    std::function<void(EqElement*)> finish;  // last touches on the built element
};

// The 32-byte rule record: style bit j of boundary k sets bit k-1 of mask
// 2j (columns) or 2j+1 (rows).
void setRules(EqElement* e, const std::vector<int>& vertical, const std::vector<int>& horizontal) {
    // Eight four-byte masks, 32 bits each. Columns use the even masks and rows the odd ones,
    // selected by style bits 0-3.
    uint8_t record[32] = {};
    auto put = [&record](const std::vector<int>& styles, int first) {
        // k is the zero-based position in the style list. It is capped at 32 so that k / 8 stays
        // within a mask's four bytes.
        for (size_t k = 0; k < styles.size() && k < 32; ++k)
            for (int j = 0; j < 4; ++j)
                if (styles[k] & (1 << j)) record[4 * (2 * j + first) + k / 8] |= uint8_t(1u << (k % 8));
    };
    // For example, vertical {4, 4}: style 4 is bit j = 2, so mask 4 (bytes 16-19) gets bits 0 and
    // 1, and record[16] becomes 0x03. horizontal {4, 4} does the same in mask 5, giving record[20]
    // = 0x03.
    put(vertical, 0);
    put(horizontal, 1);
    SetMatrixRules(e, record);
}

// Builds a columns by rows element with cells in index order and applies the rules. Nesting puts a
// non-nested copy of the same spec in cell 0. Finally m.finish runs on the finished element.
EqElement* matrix(EqBuilder& b, EqElement* chain, const MatrixSpec& m, bool nest) {
    // The element gets one chain per cell. For example, a 2 by 3 alignment matrix has 6 chains,
    // and a single-column case list with the default 3 rows has 3.
    const int n = m.columns * m.rows;
    EqElement* e = b.add(chain, m.type, n, m.ch);
    // Only the general matrix type is given an explicit shape. Rows, columns and cases rely on the
    // chain count alone.
    if (m.type == EqTypeMatrix) SetMatrixShape(m.columns, e, m.rows);
    setRules(e, m.vertical, m.horizontal);
    for (int i = 0; i < n; ++i) {
        EqElement* cell = EqBuilder::arg(e, i);
        // The inner copy is built with nest false, so the nesting stops at one level.
        if (nest && i == 0) matrix(b, cell, m, false);
        else math(b, cell, m.cells.empty() ? std::u16string(u"a") : m.cells[size_t(i) % m.cells.size()]);
    }
    // Runs after every cell is filled, so finish can walk cell content or overwrite payload bytes
    // that earlier steps set.
    if (m.finish) m.finish(e);
    return e;
}

// Cells are used in index order. The matrix function wraps around this list with a modulo, so a
// larger matrix repeats it.
const std::vector<std::u16string> kCells3x3 = {u"1", u"x+y", u"0", u"22", u"b", u"c", u"0", u"1", u"z"};

// Every matrix sample is "A=" followed by the matrix. The key is prefixed with "matrix-", and the
// style is left unchanged.
ShapeSample matrixSample(const QString& key, const QString& label, const MatrixSpec& m) {
    return {QStringLiteral("matrix-%1").arg(key),
            label,
            [m](EqBuilder& b, EqElement* chain, bool nest) {
                math(b, chain, u"A=");
                matrix(b, chain, m, nest);
            },
            {},
            true};
}

ShapeFamily matrixFamily() {
    ShapeFamily f{QStringLiteral("matrices"), QStringLiteral("matrices"), 320, 180, 1, {}};
    // Rule styles 1-8, each applied to both inner column boundaries and both inner row boundaries
    // of a 3 by 3 matrix.
    for (int style = 1; style <= 8; ++style) {
        MatrixSpec m;
        m.vertical = {style, style};
        m.horizontal = {style, style};
        m.cells = kCells3x3;
        f.samples.push_back(matrixSample(QStringLiteral("0371-rule-%1").arg(style),
                                         QStringLiteral("371 3x3, rule style %1").arg(style), m));
    }
    // Alignments: numbers in the first column, relations in the second, an
    // alignment mark on the last cell's plus.
    const char* const alignNames[] = {"centred", "left", "right", "alignment mark", "decimal point"};
    // The matrix character carries the alignment value 0-4, which indexes alignNames for the
    // label.
    for (int align = 0; align <= 4; ++align) {
        MatrixSpec m;
        m.columns = 2;
        m.ch = uint16_t(align);
        m.cells = {u"3.14", u"x=1", u"12.5", u"yy=22", u"100", u"q+r"};
        // Walks the last cell, index 5, which holds "q+r", and sets the alignment mark on its plus
        // element.
        m.finish = [](EqElement* e) {
            for (EqElement* x = EqBuilder::arg(e, 5); x; x = x->next)
                if (x->type == EqTypeOperatorPlus) SetAlignMark(x);
        };
        f.samples.push_back(matrixSample(QStringLiteral("0371-align-%1").arg(align),
                                         QStringLiteral("371 3x2, %1").arg(QLatin1String(alignNames[align])), m));
    }
    for (int gap = 1; gap <= 4; ++gap) {
        MatrixSpec m;
        // The gap class goes in the high byte of the character: class 3 gives 0x0300.
        m.ch = uint16_t(gap << 8);
        m.cells = kCells3x3;
        f.samples.push_back(
            matrixSample(QStringLiteral("0371-gap-%1").arg(gap), QStringLiteral("371 row gap class %1").arg(gap), m));
    }
    {
        MatrixSpec m;
        // The character is 16 (bit 4 set). The label calls this script size, and the sample also
        // rules the column boundaries with style 4.
        m.ch = 1 << 4;
        m.cells = kCells3x3;
        m.vertical = {4, 4};
        f.samples.push_back(
            matrixSample(QStringLiteral("0371-script"), QStringLiteral("371 script size, ruled 4"), m));
    }
    {
        MatrixSpec m;
        m.cells = kCells3x3;
        // Overwrites the first two payload bytes with 4 after the nine cells are built, so the
        // element claims 4 by 4 while holding nine chains.
        m.finish = [](EqElement* e) { e->payload[0] = e->payload[1] = 4; };
        f.samples.push_back(
            matrixSample(QStringLiteral("0371-counts"), QStringLiteral("371 counts 4x4 over 9 cells"), m));
    }
    // Each pass adds a row (369) and a column (370), first without rules and then with them.
    for (bool ruled : {false, true}) {
        MatrixSpec row;
        row.type = EqTypeMatrixRow;
        row.columns = 4;
        row.rows = 1;
        row.cells = {u"1", u"x", u"22", u"c"};
        // Three styles for the three boundaries between four cells.
        if (ruled) row.vertical = {1, 4, 8};
        f.samples.push_back(matrixSample(QStringLiteral("0369%1").arg(QLatin1String(ruled ? "-ruled" : "")),
                                         QStringLiteral("369 row%1").arg(QLatin1String(ruled ? ", rules 1 4 8" : "")),
                                         row));
        // One column with the default three rows, so three cells.
        MatrixSpec column;
        column.type = EqTypeMatrixColumn;
        column.columns = 1;
        column.cells = {u"a", u"b+c", u"1"};
        if (ruled) column.horizontal = {2, 6};
        f.samples.push_back(matrixSample(QStringLiteral("0370%1").arg(QLatin1String(ruled ? "-ruled" : "")),
                                         QStringLiteral("370 column%1").arg(QLatin1String(ruled ? ", rules 2 6" : "")),
                                         column));
    }
    // Cases (372) with alignments 0-2. Only alignment 0 also gets row rules, and its label says
    // so.
    for (int align : {0, 1, 2}) {
        MatrixSpec m;
        m.type = EqTypeCases;
        m.columns = 1;
        m.ch = uint16_t(align);
        m.cells = {u"x+1", u"0", u"2y=x"};
        if (align == 0) m.horizontal = {3, 7};
        f.samples.push_back(matrixSample(QStringLiteral("0372-align-%1").arg(align),
                                         QStringLiteral("372 cases, %1%2")
                                             .arg(QLatin1String(alignNames[align]))
                                             .arg(QLatin1String(align == 0 ? ", rules 3 7" : "")),
                                         m));
    }
    return f;
}

// ---- integrals and big operators

// An integral with chains limits (0, 1 lower, 2 upper and lower) and "f";
// nested, the integrand starts with an integral of its kind.
void integral(EqBuilder& b, EqElement* chain, int32_t type, bool nest, int limits = 2) {
    // The element has limits + 1 chains, with the integrand last. limits == 2 puts the upper limit
    // "b" in chain 0 and the lower "a" in chain 1. limits == 1 puts "a" in chain 0. limits == 0
    // has only the integrand.
    EqElement* e = b.add(chain, type, limits + 1);
    if (limits == 2) math(b, EqBuilder::arg(e, 0), u"b");
    if (limits >= 1) math(b, EqBuilder::arg(e, limits - 1), u"a");
    EqElement* body = EqBuilder::arg(e, limits);
    // Nested places one inner integral with the same limit count ahead of "f" in the integrand.
    if (nest) integral(b, body, type, false, limits);
    math(b, body, u"f");
}

// Same chain layout as integral: "n" on top, "i=1" below, and "x" as the body.
void bigOperator(EqBuilder& b, EqElement* chain, int32_t type, bool nest, int limits = 2) {
    EqElement* e = b.add(chain, type, limits + 1);
    if (limits == 2) math(b, EqBuilder::arg(e, 0), u"n");
    if (limits >= 1) math(b, EqBuilder::arg(e, limits - 1), u"i=1");
    EqElement* body = EqBuilder::arg(e, limits);
    if (nest) bigOperator(b, body, type, false, limits);
    math(b, body, u"x");
}

using RowItem = std::function<void(EqBuilder&, EqElement*, int32_t, bool, int)>;

// One sample showing each listed type once, with both limits. For example, prefix "integral-s3"
// over types 274-281 gives the key "integral-s3-0274-0281" and the label "<labelPrefix>274-281".
ShapeSample typeRow(const QString& prefix, const QString& labelPrefix, std::vector<int32_t> types, RowItem item,
                    int optionIndex, int optionValue) {
    ShapeSample s;
    s.key = QStringLiteral("%1-%2-%3").arg(prefix, code4(types.front()), code4(types.back()));
    s.label = labelPrefix + range(types.front(), types.back());
    s.build = [types, item](EqBuilder& b, EqElement* chain, bool nest) {
        for (int32_t t : types) item(b, chain, t, nest, 2);
    };
    // An optionIndex of -1 keeps the gallery style. Otherwise that option byte is set to
    // optionValue before layout.
    if (optionIndex >= 0)
        s.style = [optionIndex, optionValue](EqLayoutSettings& st) {
            st.options[size_t(optionIndex)] = uint8_t(optionValue);
        };
    return s;
}

// An inclusive range: typesFrom(274, 281) gives 8 types, and first > last gives an empty list.
std::vector<int32_t> typesFrom(int32_t first, int32_t last) {
    std::vector<int32_t> t;
    for (int32_t x = first; x <= last; ++x) t.push_back(x);
    return t;
}

// "a", then the element with no limits, one and both, each after a letter.
ShapeSample limitsSample(const QString& key, const QString& label, int32_t type, RowItem item) {
    // Shows the same type three times, with 0, 1 and 2 limits, each after an "a" so its spacing
    // against a letter is visible.
    return {key,
            label,
            [type, item](EqBuilder& b, EqElement* chain, bool nest) {
                for (int limits = 0; limits <= 2; ++limits) {
                    math(b, chain, u"a");
                    item(b, chain, type, nest, limits);
                }
            },
            {},
            true};
}

// Integrals with limits at the side (274-305) or above and below (769-788).
ShapeFamily integralFamily(bool overUnder) {
    // cellWidth 760 with nestedWidth 1520 makes each group 230 + 760 + 760 + 1520 = 3270 pixels
    // wide.
    ShapeFamily f{QLatin1String(overUnder ? "integrals-over-under" : "integrals"),
                  QStringLiteral("integrals by style (option byte 0)"),
                  760,
                  150,
                  1,
                  {},
                  1520};
    // The inclusive type ranges, one sample row each. The side form has 4 rows of 8 types, and the
    // over-under form has 7, 7 and 6.
    const std::vector<std::pair<int, int>> rows =
        overUnder ? std::vector<std::pair<int, int>>{{769, 775}, {776, 782}, {783, 788}}
                  : std::vector<std::pair<int, int>>{{274, 281}, {282, 289}, {290, 297}, {298, 305}};
    const RowItem item = [](EqBuilder& b, EqElement* chain, int32_t t, bool nest, int limits) {
        integral(b, chain, t, nest, limits);
    };
    // Every row is repeated for option byte 0 values 0-5. This gives 24 samples for the side form
    // and 18 for the over-under form, before the limits sample.
    for (int style = 0; style <= 5; ++style)
        for (auto [first, last] : rows)
            f.samples.push_back(typeRow(QStringLiteral("integral-s%1").arg(style),
                                        QStringLiteral("style %1: ").arg(style), typesFrom(first, last), item, 0,
                                        style));
    const int32_t type = overUnder ? 769 : 274;
    f.samples.push_back(limitsSample(QStringLiteral("integral-%1-limits").arg(code4(type)),
                                     QStringLiteral("%1 after a letter, 0 1 2 limits").arg(type), type, item));
    return f;
}

// The rows listed below keep the gallery style. The four style rows set option byte 1 to 0-3.
ShapeFamily bigOperatorFamily() {
    ShapeFamily f{QStringLiteral("big-operators"),
                  QStringLiteral("big operators (style 1 unless named)"),
                  760,
                  160,
                  1,
                  {},
                  1480};
    const RowItem item = [](EqBuilder& b, EqElement* chain, int32_t t, bool nest, int limits) {
        bigOperator(b, chain, t, nest, limits);
    };
    const std::pair<int, int> rows[] = {{306, 313}, {314, 321}, {322, 329}, {330, 335},
                                        {800, 805}, {848, 855}, {856, 863}};
    // An empty label prefix makes these labels bare ranges, such as "306-313".
    for (auto [first, last] : rows)
        f.samples.push_back(typeRow(QStringLiteral("bigop"), QString(), typesFrom(first, last), item, -1, 0));
    for (int style = 0; style <= 3; ++style) {
        ShapeSample s =
            typeRow(QStringLiteral("bigop-s%1").arg(style), QString(), {306, 309, 312, 848, 850}, item, 1, style);
        // Replaces the range label that typeRow made, since these five types are not contiguous.
        s.label = QStringLiteral("style %1: 306 309 312 848 850").arg(style);
        f.samples.push_back(std::move(s));
    }
    f.samples.push_back(limitsSample(QStringLiteral("bigop-0306-limits"),
                                     QStringLiteral("306 after a letter, 0 1 2 limits"), 306, item));
    f.samples.push_back(limitsSample(QStringLiteral("bigop-0848-limits"),
                                     QStringLiteral("848 after a letter, 0 1 2 limits"), 848, item));
    // Puts an element of type 182 with two chains at the start of a 306 body. Nested, an inner 306
    // comes before it.
    f.samples.push_back({QStringLiteral("bigop-0306-body-182"),
                         QStringLiteral("306 with a body starting with 182"),
                         [](EqBuilder& b, EqElement* chain, bool nest) {
                             EqElement* e = b.add(chain, 306, 3);
                             math(b, EqBuilder::arg(e, 0), u"n");
                             math(b, EqBuilder::arg(e, 1), u"i=1");
                             EqElement* body = EqBuilder::arg(e, 2);
                             if (nest) bigOperator(b, body, 306, false);
                             EqElement* scripts = b.add(body, 182, 2);
                             math(b, EqBuilder::arg(scripts, 0), u"a");
                             math(b, EqBuilder::arg(scripts, 1), u"b");
                             math(b, body, u"x");
                         },
                         {},
                         true});
    return f;
}

// ---- operators

ShapeFamily operatorFamily() {
    // Each sample is a row of at most kPerRow operator types, each preceded by a letter.
    ShapeFamily f{QStringLiteral("operators"), QStringLiteral("operators between letters"), 700, 100, 1, {}};
    constexpr int kPerRow = 12;
    // Steps through EqTypeOperatorFirst to EqTypeOperatorLast in chunks of 12.
    for (int first = EqTypeOperatorFirst; first <= EqTypeOperatorLast; first += kPerRow) {
        // The last chunk is cut short at EqTypeOperatorLast, so it may hold fewer than 12 types.
        const int last = std::min(first + kPerRow - 1, int(EqTypeOperatorLast));
        f.samples.push_back({QStringLiteral("operator-%1-%2").arg(code4(first), code4(last)),
                             range(first, last),
                             [first, last](EqBuilder& b, EqElement* chain, bool) {
                                 for (int t = first; t <= last; ++t) {
                                     // The letters run "a", "b", … by position in the chunk,
                                     // cycling after 26, and a final "z" closes the row. A 12-type
                                     // chunk therefore reads a op b op … l op z.
                                     b.text(chain, std::u16string(1, char16_t(u'a' + (t - first) % 26)),
                                            EqTypeCharItalic);
                                     b.add(chain, t);
                                 }
                                 b.text(chain, u"z", EqTypeCharItalic);
                             },
                             {},
                             false});
    }
    f.samples.push_back({QStringLiteral("operator-negated"),
                         QStringLiteral("negated 1049 1052 1055 1060 1061 1095 1132, then 1284"),
                         [](EqBuilder& b, EqElement* chain, bool) {
                             for (int t : {1049, 1052, 1055, 1060, 1061, 1095, 1132}) {
                                 b.text(chain, u"a", EqTypeCharItalic);
                                 // The same kNegated character is given to each of the seven
                                 // types. Type 1284 follows with the default character for
                                 // comparison.
                                 b.add(chain, t, 0, kNegated);
                             }
                             b.text(chain, u"a", EqTypeCharItalic);
                             b.add(chain, 1284);
                             b.text(chain, u"b", EqTypeCharItalic);
                         },
                         {},
                         false});
    // Shared by the two samples below, so the only difference between them is option byte 9.
    const SampleBuild unary = [](EqBuilder& b, EqElement* chain, bool) {
        // -a, -b after a comma, =-c, (-d), e-f (binary)
        math(b, chain, u"-a");
        b.text(chain, u",", EqTypeCharUpright);
        math(b, chain, u"-b=-c");
        b.text(chain, u"(", EqTypeCharUpright);
        math(b, chain, u"-d");
        b.text(chain, u")", EqTypeCharUpright);
        math(b, chain, u"e-f");
    };
    f.samples.push_back(
        {QStringLiteral("operator-unary-minus"), QStringLiteral("unary minus (option byte 9 on)"), unary, {}, false});
    // The second copy clears option byte 9. The first keeps the gallery style unchanged.
    f.samples.push_back({QStringLiteral("operator-unary-minus-off"), QStringLiteral("the same, option byte 9 off"),
                         unary, [](EqLayoutSettings& s) { s.options[9] = 0; }, false});
    return f;
}

// ---- chemical marks

void chem(EqBuilder& b, EqElement* chain, std::u16string_view symbol, std::vector<uint8_t> payload) {
    // A chemical-form element with one chain holding the upright symbol. The mark bytes go into
    // the element's payload, not the characters'.
    EqElement* e = b.add(chain, EqTypeChemForm, 1);
    b.text(EqBuilder::arg(e, 0), symbol, EqTypeCharUpright);
    // The payload is moved rather than copied, since each call gets its own vector.
    e->payload = std::move(payload);
}

ShapeFamily chemFamily() {
    ShapeFamily f{QStringLiteral("chemical"), QStringLiteral("chemical marks (608)"), 300, 130, 1, {}};
    auto add = [&f](const char* key, const char* label, SampleBuild build) {
        f.samples.push_back({QStringLiteral("chem-%1").arg(QLatin1String(key)),
                             QString::fromUtf8(label),
                             std::move(build),
                             {},
                             false});
    };
    // Payloads of five bytes, four of them repeated. Which value means one, two or three dots is
    // given only by the label.
    add("dots", "1, 2, 3 dots on every side", [](EqBuilder& b, EqElement* chain, bool) {
        chem(b, chain, u"O", {0x01, 0x01, 0x01, 0x01, 0});
        math(b, chain, u"+");
        chem(b, chain, u"N", {0x05, 0x05, 0x05, 0x05, 0});
        math(b, chain, u"+");
        chem(b, chain, u"C", {0x15, 0x15, 0x15, 0x15, 0});
    });
    add("crosses", "1, 2, 3 crosses on every side", [](EqBuilder& b, EqElement* chain, bool) {
        chem(b, chain, u"O", {0x02, 0x02, 0x02, 0x02, 0});
        math(b, chain, u"+");
        chem(b, chain, u"N", {0x0A, 0x0A, 0x0A, 0x0A, 0});
        math(b, chain, u"+");
        chem(b, chain, u"C", {0x2A, 0x2A, 0x2A, 0x2A, 0});
    });
    // Mixes different values across the four repeated bytes, including zeros, which the label
    // calls empty sides.
    add("mixed", "mixed marks, empty sides", [](EqBuilder& b, EqElement* chain, bool) {
        chem(b, chain, u"Cl", {0x05, 0, 0x09, 0x21, 0});
        math(b, chain, u"+");
        chem(b, chain, u"H", {0, 0, 0, 0, 0});
        math(b, chain, u"+");
        chem(b, chain, u"S", {0, 0x15, 0, 0x15, 0});
    });
    // Varies only the fifth byte, through 1, 2 and 0, keeping the other four at 0x05.
    add("shift", "shift byte 1, 2, 0", [](EqBuilder& b, EqElement* chain, bool) {
        for (uint8_t shift : {1, 2, 0}) {
            math(b, chain, u"x");
            chem(b, chain, u"O", {0x05, 0x05, 0x05, 0x05, shift});
        }
        math(b, chain, u"x");
    });
    add("compact", "three side by side", [](EqBuilder& b, EqElement* chain, bool) {
        chem(b, chain, u"H", {0, 0, 0x01, 0, 0});
        chem(b, chain, u"O", {0x01, 0x05, 0x01, 0x05, 0});
        chem(b, chain, u"H", {0x01, 0, 0, 0, 0});
    });
    // Payloads shorter than five bytes, down to empty, sit beside a full one.
    add("short", "payloads of 1, 2 and 0 bytes", [](EqBuilder& b, EqElement* chain, bool) {
        chem(b, chain, u"O", {0x05});
        math(b, chain, u"+");
        chem(b, chain, u"N", {0x05, 0x05});
        math(b, chain, u"+");
        chem(b, chain, u"C", {});
    });
    return f;
}

// ---- rendering

void buildSample(EqModel* eq, const ShapeSample& s, ShapeSetting setting) {
    // Every setting starts from the model's first line. Each call fills a fresh model made by
    // renderSample.
    EqBuilder b(eq);
    EqElement* line = b.line();
    switch (setting) {
    case ShapePlain: s.build(b, line, false); break;
    // An italic "e" followed by an element of type 173 whose only chain holds the sample. The
    // column heading calls this "in a superscript".
    case ShapeScripted: {
        b.text(line, u"e", EqTypeCharItalic);
        s.build(b, EqBuilder::arg(b.add(line, 173, 1), 0), false);
        break;
    }
    // Self-nesting samples build their own nested form. The others go into a fraction's numerator
    // over an upright "2".
    case ShapeNested:
        if (s.nestsItself) {
            s.build(b, line, true);
        } else {
            EqElement* frac = b.add(line, EqTypeFraction, 2);
            s.build(b, EqBuilder::arg(frac, 0), false);
            b.text(EqBuilder::arg(frac, 1), u"2", EqTypeCharUpright);
        }
        break;
    default: break;
    }
}

// Big operators of the kinds that carry their own outline get the library's
// double-struck R.
void giveBigOperatorsOutlines(EqElement* e, const SymbolLibrary& library) {
    // Walks the sibling chain through next and recurses into each child chain, so operators at any
    // depth, such as a nested 306 inside another body, receive the outline.
    for (; e; e = e->next) {
        if (IsOwnOutlineBigOperatorType(e->type)) giveOwnOutline(e, library, 19);
        for (EqElement* c : e->children) giveBigOperatorsOutlines(c, library);
    }
}

// Builds a fresh model per shot. The gallery style is copied, the sample's style changes are
// applied, and then the model is built, given outlines and rendered at kScale.
GalleryShot renderSample(const RenderContext& context, const ShapeSample& s, ShapeSetting setting) {
    EqLayoutSettings style = galleryStyle();
    if (s.style) s.style(style);
    EqModel eq(style);
    buildSample(&eq, s, setting);
    for (EqElement* line : eq.lines) giveBigOperatorsOutlines(line, *context.symbols);
    return renderGalleryPicture(context, &eq, kScale);
}

// Pixel width of the label column at the left of each group. Labels wrap within it, less 10 pixels
// of margin.
constexpr int kLabelWidth = 230;
constexpr int kHeaderHeight = 28;

QImage familySheet(const ShapeFamily& f, const std::vector<std::array<GalleryShot, ShapeSettingCount>>& shots) {
    // Rounds up so every sample fits. For example, 25 samples in 2 groups give 13 rows, and the
    // second group holds 12.
    const int rowsPerGroup = (int(f.samples.size()) + f.groups - 1) / f.groups;
    // The label column plus all three setting columns. For brackets this is 230 + 3 × 380 = 1370,
    // making the sheet 2740 wide.
    const int groupWidth = kLabelWidth + f.columnX(ShapeSettingCount);
    // The height is the header row plus rowsPerGroup cells. For 13 bracket rows this is 28 + 13 ×
    // 150 = 1978.
    QImage sheet(f.groups * groupWidth, kHeaderHeight + rowsPerGroup * f.cellHeight,
                 QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    p.setFont(font);
    // Each group repeats the family title and the three setting headings in the top strip.
    for (int g = 0; g < f.groups; ++g) {
        const int x0 = g * groupWidth;
        p.setPen(Qt::black);
        p.drawText(QRect(x0 + 6, 0, kLabelWidth - 10, kHeaderHeight), Qt::AlignLeft | Qt::AlignVCenter, f.title);
        p.setPen(Qt::darkBlue);
        for (int s = 0; s < ShapeSettingCount; ++s)
            p.drawText(QRect(x0 + kLabelWidth + f.columnX(s), 0, f.columnWidth(s), kHeaderHeight), Qt::AlignCenter,
                       QString::fromLatin1(kShapeSettingTitles[s]));
    }
    for (size_t i = 0; i < f.samples.size(); ++i) {
        // Samples fill a group top to bottom before moving on. With 13 rows per group, sample 13
        // lands in group 1, row 0.
        const int x0 = int(i) / rowsPerGroup * groupWidth;
        const int y0 = kHeaderHeight + int(i) % rowsPerGroup * f.cellHeight;
        p.setPen(Qt::black);
        p.drawText(QRect(x0 + 6, y0, kLabelWidth - 10, f.cellHeight),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, f.samples[i].label);
        for (int s = 0; s < ShapeSettingCount; ++s)
            drawGalleryCell(p, QRect(x0 + kLabelWidth + f.columnX(s), y0, f.columnWidth(s), f.cellHeight),
                            shots[i][size_t(s)]);
    }
    return sheet;
}

// ---- showcases

// x = (-b +- sqrt(b^2 - 4ac)) / 2a
void buildQuadratic(EqModel* eq) {
    // Built directly rather than through the sample machinery, with no nesting variant and the
    // gallery style unchanged.
    EqBuilder b(eq);
    EqElement* line = b.line();
    math(b, line, u"x=");
    EqElement* frac = b.add(line, EqTypeFraction, 2);
    EqElement* num = EqBuilder::arg(frac, 0);
    math(b, num, u"-b");
    b.add(num, 1046);
    // The square-root element's single chain holds the rest of the radicand.
    EqElement* root = EqBuilder::arg(b.add(num, EqTypeSqrt, 1), 0);
    math(b, root, u"b");
    // An element of type 173 after "b" holds "2". The same type carries the sample in the scripted
    // setting.
    math(b, EqBuilder::arg(b.add(root, 173, 1), 0), u"2");
    math(b, root, u"-4ac");
    math(b, EqBuilder::arg(frac, 1), u"2a");
}

// A = [a_ij], every boundary ruled solid.
void buildRuledMatrix(EqModel* eq) {
    EqBuilder b(eq);
    EqElement* line = b.line();
    math(b, line, u"A=");
    // Type 338 wraps the matrix. setRules({4, 4}, {4, 4}) then sets style bit 2 on both inner
    // column and row boundaries.
    EqElement* inside = EqBuilder::arg(b.add(line, 338, 1), 0);
    EqElement* m = b.add(inside, EqTypeMatrix, 9);
    SetMatrixShape(3, m, 3);
    setRules(m, {4, 4}, {4, 4});
    for (int i = 0; i < 9; ++i) {
        EqElement* cell = EqBuilder::arg(m, i);
        math(b, cell, u"a");
        // Two digits from the cell index, row then column. For example, i = 5 gives "23", which
        // goes into the chain of a type-174 element after "a".
        const std::u16string index{char16_t(u'1' + i / 3), char16_t(u'1' + i % 3)};
        math(b, EqBuilder::arg(b.add(cell, 174, 1), 0), index);
    }
}

}  // namespace

// When the library has no glyph for glyphCode, the element is left as it was. Otherwise a new
// outline replaces the element's glyph and receives a copy of the library's.
void giveOwnOutline(EqElement* e, const SymbolLibrary& library, int glyphCode) {
    if (const GlyphOutline* g = library.glyph(glyphCode)) {
        e->glyph = std::make_unique<GlyphOutline>();
        CopyGlyph(*e->glyph, *g);
    }
}

// Renders every family's samples in all three settings and writes each picture, then one contact
// sheet per family, then the two showcases. It returns false at the first file that cannot be
// written; pictures already written stay on disk.
bool writeShapeGallery(const RenderContext& context, const QDir& dir) {
    const ShapeFamily families[] = {accentFamily(),      bracketFamily(),       bracketSizeFamily(),
                                    matrixFamily(),      integralFamily(false), integralFamily(true),
                                    bigOperatorFamily(), operatorFamily(),      chemFamily()};
    // Counts only the per-sample pictures, not the contact sheets or showcases, for the closing
    // summary.
    int written = 0;
    for (const ShapeFamily& f : families) {
        // One row of three shots per sample, indexed [sample][setting] to match what familySheet
        // reads.
        std::vector<std::array<GalleryShot, ShapeSettingCount>> shots(f.samples.size());
        for (size_t i = 0; i < f.samples.size(); ++i) {
            for (int s = 0; s < ShapeSettingCount; ++s) {
                GalleryShot shot = renderSample(context, f.samples[i], ShapeSetting(s));
                const QString name =
                    QStringLiteral("%1-%2.png").arg(f.samples[i].key, QLatin1String(kShapeSettingNames[s]));
                // writePngFile reports the reason itself, so a failure just stops the whole
                // gallery.
                if (!writePngFile(dir.filePath(name), shot.image)) return false;
                ++written;
                // Moved only after its file is written, since the image is still needed for
                // writePngFile.
                shots[i][size_t(s)] = std::move(shot);
            }
        }
        // The sheet is composed from the stored shots after all of a family's samples are
        // rendered.
        if (!writePngFile(dir.filePath(QStringLiteral("contact-sheet-%1.png").arg(f.key)), familySheet(f, shots)))
            return false;
    }

    // Each showcase pairs a file name with a builder that fills a model made with the unchanged
    // gallery style.
    const std::pair<const char*, void (*)(EqModel*)> showcases[] = {{"showcase-quadratic.png", buildQuadratic},
                                                                    {"showcase-ruled-matrix.png", buildRuledMatrix}};
    for (auto [name, build] : showcases) {
        EqModel eq(galleryStyle());
        build(&eq);
        if (!writePngFile(dir.filePath(QLatin1String(name)), renderGalleryPicture(context, &eq, kShowcaseScale).image))
            return false;
    }
    // Reports the picture count, the number of families (one contact sheet each) and the two
    // showcases.
    printOut(QStringLiteral("%1 shape pictures, %2 contact sheets contact-sheet-<family>.png, 2 showcases\n")
                 .arg(written)
                 .arg(std::size(families)));
    return true;
}

}  // namespace toliva::eqtool
