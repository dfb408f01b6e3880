// gallery: one picture of every element type that is not a shape object, in
// a few typical settings (plain, nested, in a superscript, coloured, as
// phantoms), each written as its own PNG, and a contact sheet of all of them
// with labels for review at a glance. The shape objects (accents, brackets,
// matrices, integrals, big operators, operators, chemical marks) follow with
// their own pictures and one contact sheet per family (GalleryShapes.cpp).
#include "Commands.h"
#include "GalleryShapes.h"

#include "model/draw/EqOutput.h"
#include "model/draw/GlyphOutline.h"
#include "model/draw/SymbolLibrary.h"
#include "model/layout/EqFonts.h"
#include "model/layout/EqLayout.h"
#include "model/layout/EqMeasure.h"
#include "model/layout/RenderContext.h"
#include "model/tree/EqBuilder.h"
#include "model/tree/EqModel.h"
#include "platform/gdiplus/Bitmap.h"
#include "platform/gdiplus/Graphics.h"

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace toliva::eqtool {
namespace {

// Both the pictures and the editing views are laid out at three times the model's size.
constexpr float kScale = 3.0f;
constexpr uint32_t kSampleColour = 0xC85A00;  // COLORREF of a mid blue

// The order of this enum sets the column order on the contact sheet and indexes both name tables.
// SettingCount must stay last, because it sizes those tables.
enum Setting { Plain, Nested, Scripted, Coloured, Phantom, SettingCount };
// These names form the second part of each picture's file name, as in NNNN-coloured.png.
const char* const kSettingNames[SettingCount] = {"plain", "nested", "scripted", "coloured", "phantom"};
// These titles are the column headers of each group on the contact sheet.
const char* const kSettingTitles[SettingCount] = {"plain", "nested", "in a superscript", "coloured",
                                                  "phantoms 1, 2, 3 (view)"};

struct TypeEntry {
    int32_t type;
    QString name;
};

// The order of this list is the row order of the contact sheet and the order in which pictures are
// written.
std::vector<TypeEntry> galleryTypes() {
    std::vector<TypeEntry> t;
    auto add = [&t](int32_t type, const char* name) { t.push_back({type, QString::fromLatin1(name)}); };
    // Names are numbered from 1 within each inclusive range: the first over accent is "over accent
    // 1", the next "over accent 2", and so on.
    auto addRange = [&t](int32_t first, int32_t last, const char* name) {
        for (int32_t type = first; type <= last; ++type)
            t.push_back({type, QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(type - first + 1)});
    };
    add(EqTypeCharUpright, "upright"), add(EqTypeCharItalic, "italic"), add(EqTypeCharBold, "bold"),
        add(EqTypeCharBoldItalic, "bold italic"), add(EqTypeCharText, "text colour"),
        add(EqTypeCharSans, "sans-serif"), add(EqTypeCharMono, "monospace");
    add(EqTypeGlyphSymbol, "glyph symbol"), add(EqTypeUserSymbol, "user symbol"),
        add(EqTypeGlyphSymbolBold, "bold glyph symbol");
    add(EqTypeCalcResult, "calculation result");
    // The ten labels match EqTypeSpaceFirst + 0 to + 9 by index, so they depend on those space
    // types being consecutive and in this order.
    const char* spaces[] = {"space -1/6", "space 1/18", "space 1/6", "space 1/4.5", "space 5/18",
                            "space 1/3",  "space 1",    "space 2",   "custom 1 cm", "space 1/2"};
    for (int i = 0; i < 10; ++i) add(EqTypeSpaceFirst + i, spaces[i]);
    add(EqTypeFraction, "fraction"), add(EqTypeBevelledFraction, "bevelled"),
        add(EqTypeSlashFraction, "slash fraction"), add(EqTypeLongDivision, "long division"),
        add(EqTypeSmallFraction, "small fraction");
    add(EqTypeStackOver, "stack over"), add(EqTypeStackUnder, "stack under"), add(EqTypeArcMark, "arc mark"),
        add(EqTypeSqrt, "square root"), add(EqTypeRoot, "root with index");
    add(EqTypeSuperscript, "superscript"), add(EqTypeSubscript, "subscript"),
        add(EqTypeSubSuperscript, "sub and superscript"), add(EqTypeBaselineScript, "baseline script"),
        add(EqTypeOverScript, "over script"), add(EqTypeOverUnderScript, "over and under"),
        add(EqTypeUnderScript, "under script"), add(EqTypeUnderScriptClose, "limit under"),
        add(EqTypeBarScripts, "scripts with bar"), add(EqTypeSideScripts, "stacked scripts");
    add(EqTypePreSuperscript, "pre-superscript"), add(EqTypePreSubscript, "pre-subscript"),
        add(EqTypePreScripts, "pre-scripts");
    addRange(EqTypeOverAccentFirst, EqTypeOverAccentLast, "over accent");
    addRange(EqTypeUnderAccentFirst, EqTypeUnderAccentLast, "under accent");
    addRange(EqTypeEnclosureFirst, EqTypeEnclosureLast, "enclosure");
    add(EqTypePhasor, "phasor");
    addRange(EqTypeArrowSymbolFirst, EqTypeArrowSymbolLast, "arrow");
    addRange(EqTypeExtArrowAboveFirst, EqTypeExtArrowAboveLast, "arrow, over");
    addRange(EqTypeExtArrowBelowFirst, EqTypeExtArrowBelowLast, "arrow, over+under");
    addRange(EqTypeExtArrowGlyphFirst, EqTypeExtArrowGlyphLast, "outline arrow");
    addRange(EqTypeFrameMarkFirst, EqTypeFrameMarkLast, "frame mark");
    add(EqTypeSmall, "small group");
    return t;
}

// The texts of the child chains a sample of the type gets.
std::vector<std::u16string> argTexts(int32_t type) {
    // The function returns one text per child chain. The length of the list is the child count
    // given to add, and an empty list means no children.
    switch (type) {
    // A calculation result gets one empty child, but hasArgs rules it out, so in the nested
    // setting it goes under a fraction instead of nesting into itself.
    case EqTypeCalcResult: return {u""};
    case EqTypeFraction:
    case EqTypeBevelledFraction:
    case EqTypeSlashFraction:
    case EqTypeSmallFraction:
    case EqTypeStackOver:
    case EqTypeStackUnder: return {u"a", u"b"};
    case EqTypeLongDivision: return {u"161", u"7", u"23"};  // dividend, divisor, quotient
    case EqTypeArcMark: return {u"AB"};
    case EqTypeSqrt: return {u"x"};
    case EqTypeRoot: return {u"x", u"3"};
    case EqTypeSuperscript:
    case EqTypeSubscript:
    case EqTypeBaselineScript:
    case EqTypePreSuperscript:
    case EqTypePreSubscript: return {u"2"};
    case EqTypeSubSuperscript:
    case EqTypePreScripts: return {u"2", u"i"};
    case EqTypeOverScript:
    case EqTypeUnderScript: return {u"x", u"n"};
    case EqTypeOverUnderScript: return {u"x", u"n", u"k"};
    // In element(), the first child of this type is set upright, so "lim" is not italic. Every
    // other child text is italic.
    case EqTypeUnderScriptClose: return {u"lim", u"n"};
    case EqTypeBarScripts:
    case EqTypeSideScripts: return {u"a", u"b"};
    case EqTypePhasor: return {u"30"};
    case EqTypeSmall: return {u"ab"};
    default: break;
    }
    // Types not named above are matched by family. A type in none of these families gets no
    // children.
    if (IsOverAccentType(type) || IsUnderAccentType(type)) return {u"xy"};
    if (IsEnclosureType(type) || IsFrameMarkType(type)) return {u"AB"};
    if (IsExtArrowAboveType(type)) return {u"f"};
    if (IsExtArrowBelowType(type) || IsExtArrowGlyphType(type)) return {u"f", u"g"};
    return {};
}

// Scripts and the arc mark get a base "x" before them and pre-scripts get one after, so they are
// not drawn without a base.
bool baseBefore(int32_t type) { return IsScriptType(type) || type == EqTypeArcMark; }
bool baseAfter(int32_t type) { return IsPreScriptType(type); }
// This check decides whether the nested setting puts the sample inside its own first child or over
// 2 in a fraction.
bool hasArgs(int32_t type) { return !argTexts(type).empty() && type != EqTypeCalcResult; }

// A Range holds the first and last of a run of consecutive elements on one chain. A character
// sample adds several elements, while every other sample adds one.
struct Range {
    EqElement* first = nullptr;
    EqElement* last = nullptr;
};

class SampleBuilder {
public:
    SampleBuilder(EqModel* eq, const SymbolLibrary& library) : m_b(eq), m_library(library) {}

    // Appends a sample of the type with what it needs around it (the base
    // of a script, letters around a space unless the caller puts its own)
    // to chain; returns the sample.
    Range append(EqElement* chain, int32_t type, bool nestSelf, bool letters = true) {
        // Spaces are put between "a" and "b" so the gap can be seen. The phantom setting passes
        // letters = false because it places its own letters.
        const bool around = letters && IsSpaceType(type);
        if (baseBefore(type)) m_b.text(chain, u"x", EqTypeCharItalic);
        if (around) m_b.text(chain, u"a", EqTypeCharItalic);
        Range r = element(chain, type, nestSelf);
        if (baseAfter(type)) m_b.text(chain, u"x", EqTypeCharItalic);
        if (around) m_b.text(chain, u"b", EqTypeCharItalic);
        return r;
    }

    EqBuilder& builder() { return m_b; }

private:
    Range element(EqElement* chain, int32_t type, bool nestSelf) {
        // Character types are built from a word: type 5 gets "Text" and every other character type
        // gets "Ag2". The first code unit goes on an added element and the rest go through text(),
        // and the Range covers all of them.
        if (IsCharType(type)) {
            const std::u16string text = type == 5 ? u"Text" : u"Ag2";
            EqElement* first = m_b.add(chain, type, 0, text[0]);
            EqElement* last = m_b.text(chain, std::u16string_view(text).substr(1), type);
            return {first, last};
        }
        const std::vector<std::u16string> args = argTexts(type);
        EqElement* e = m_b.add(chain, type, int(args.size()), glyphCode(type));
        for (size_t i = 0; i < args.size(); ++i) {
            EqElement* arg = EqBuilder::arg(e, int(i));
            // Only the first child nests, and the inner call passes nestSelf = false, so the
            // nesting is one level deep. For example, a nested fraction gets a/b as its numerator
            // and "b" as its denominator.
            if (i == 0 && nestSelf) append(arg, type, false);
            else
                m_b.text(arg, args[i],
                         type == EqTypeUnderScriptClose && i == 0 ? EqTypeCharUpright : EqTypeCharItalic);
        }
        // The type-specific values are set after the children have been filled.
        setUp(e);
        return {e, e};
    }

    static uint16_t glyphCode(int32_t type) {
        switch (type) {
        case 6: return 19;  // double-struck R
        case 7: return 43;  // script L, kept on the element as a user symbol
        case 8: return 44;  // script M
        default: return 0;
        }
    }

    // The extra values these types need are a calculation result of pi, a custom space of 1.0 with
    // unit code 8, a light box colour, and the user symbol's own outline from the library.
    void setUp(EqElement* e) const {
        if (e->type == EqTypeCalcResult) SetCalcResult(e, {3.14159265358979, 0, 0, 0});
        if (e->type == EqTypeSpaceCustom) {
            e->ch = 8;  // centimetres
            SetSpaceAmount(e, 1.0f);
        }
        if (IsColourBoxType(e->type)) SetBoxColour(e, 0x80E0FF);
        if (e->type == EqTypeUserSymbol) giveOwnOutline(e, m_library, e->ch);
    }

    EqBuilder m_b;
    const SymbolLibrary& m_library;
};

// The style comes only from SetDefaultLayoutSettings through galleryStyle.
EqLayoutSettings builtInStyle() { return galleryStyle(); }

// Each call builds one fresh line in an empty model, so settings never share elements.
void buildSample(EqModel* eq, const SymbolLibrary& library, int32_t type, Setting setting) {
    SampleBuilder sb(eq, library);
    EqBuilder& b = sb.builder();
    EqElement* line = b.line();
    switch (setting) {
    case Plain: sb.append(line, type, false); break;
    case Nested:
        if (hasArgs(type)) {
            sb.append(line, type, true);
        } else {
            EqElement* frac = b.add(line, EqTypeFraction, 2);
            sb.append(EqBuilder::arg(frac, 0), type, false);
            b.text(EqBuilder::arg(frac, 1), u"2", EqTypeCharUpright);
        }
        break;
    case Scripted: {
        b.text(line, u"e", EqTypeCharItalic);
        // The sample goes into the single child of the element added after an italic "e".
        EqElement* sup = b.add(line, 173, 1);
        sb.append(EqBuilder::arg(sup, 0), type, false);
        break;
    }
    case Coloured: {
        const Range r = sb.append(line, type, false);
        // The loop follows next from r.first and stops after r.last, so it colours the sample's
        // own elements but not the base letters or space neighbours that append added.
        for (EqElement* e = r.first; e; e = e == r.last ? nullptr : e->next) SetElementColour(e, kSampleColour, false);
        break;
    }
    case Phantom:
        // Phantom kinds 1, 2 and 3 each follow the letter "a", "b" or "c", and a final "d" closes
        // the line, so each phantom sits between visible letters.
        for (int kind = 1; kind <= 3; ++kind) {
            b.text(line, kind == 1 ? u"a" : kind == 2 ? u"b" : u"c", EqTypeCharItalic);
            const Range r = sb.append(line, type, false, false);
            for (EqElement* e = r.first; e; e = e == r.last ? nullptr : e->next)
                SetPhantomKind(e, int8_t(kind), false);
        }
        b.text(line, u"d", EqTypeCharItalic);
        break;
    default: break;
    }
}

using Shot = GalleryShot;

// A picture of width x height pixels, rounded up; a null image, with the
// reason printed, when it is over the picture limit.
QImage pictureImage(float width, float height) {
    // PicturePixelSize decides the rounded size and whether it is within the limit. When it is
    // not, the reason is printed and a null image comes back.
    QSize size;
    QString reason;
    if (gp::PicturePixelSize(width, height, &size, &reason)) return QImage(size, QImage::Format_ARGB32_Premultiplied);
    printError(QStringLiteral("eqtool: %1").arg(reason));
    return QImage();
}

Shot renderPicture(const RenderContext& context, EqModel* eq) { return renderGalleryPicture(context, eq, kScale); }

// The editing view shows what output hides: the phantom marks.
Shot renderView(const RenderContext& context, EqModel* eq) {
    constexpr float margin = 6;
    // Font metrics must be measured before LayoutLines, and the layout must run before chainWidth
    // and the chain's ascent and descent are read below.
    MeasureFontMetrics(nullptr, eq);
    LayoutLines(context, eq, nullptr, kScale, 0, false);
    const EqElement* head = eq->lines.front();
    // The width adds one font size of room plus a margin on each side. For example, a chain 100
    // wide with fontSize 12 gives 100 + 12 + 12 = 124.
    const float w = head->chainWidth + eq->settings.fontSize + 2 * margin;
    const float h = head->chainAscent + head->chainDescent + 2 + 2 * margin;
    Shot shot;
    shot.image = pictureImage(w, h);
    // A null image leaves the shot empty, and drawGalleryCell then draws only the cell border.
    if (shot.image.isNull()) return shot;
    shot.image.fill(Qt::white);
    QPainter painter(&shot.image);
    DrawEquationView(context, {margin, margin, w - margin, h - margin}, eq, &painter, kScale, false, nullptr);
    // The baseline is measured from the top of the image: the top margin plus the chain's ascent.
    shot.baseline = margin + head->chainAscent;
    showNotes(eq);
    return shot;
}

// ---- the contact sheet

constexpr int kGroups = 3;
// The contact sheet layout uses a label column and one cell column per setting, with each row
// kCellHeight pixels tall under a kHeaderHeight header.
constexpr int kLabelWidth = 190;
constexpr int kCellWidth = 190;
constexpr int kCellHeight = 104;
constexpr int kHeaderHeight = 26;

void drawCell(QPainter& p, const QRect& cell, const Shot& shot) { drawGalleryCell(p, cell, shot); }

}  // namespace

EqLayoutSettings galleryStyle() {
    EqLayoutSettings s;
    SetDefaultLayoutSettings(s);
    return s;
}

GalleryShot renderGalleryPicture(const RenderContext& context, EqModel* eq, float scale) {
    // The picture is drawn twice. The first pass into RecordingGraphics only yields its metrics,
    // which size the image, and the second pass paints into that image.
    gp::RecordingGraphics measuring;
    const EqPictureMetrics m = DrawEquationPicture(context, measuring, eq, scale);
    GalleryShot shot;
    shot.image = pictureImage(m.width, m.height);
    if (shot.image.isNull()) return shot;
    // Pictures keep a transparent background, while renderView fills white.
    shot.image.fill(Qt::transparent);
    gp::PainterGraphics g(&shot.image);
    g.SetSmoothingMode(gp::SmoothingModeAntiAlias);
    g.SetTextRenderingHint(gp::TextRenderingHintAntiAlias);
    DrawEquationPicture(context, g, eq, scale);
    shot.baseline = m.baseline();
    showNotes(eq);
    return shot;
}

// The picture is scaled down to fit inside a 4-pixel inset and never scaled up, then centred. For
// example, a 400x150 image in a 182x96 inner rect gets k = min(1, 0.455, 0.64) = 0.455 and is
// drawn at about 182x68.
void drawGalleryCell(QPainter& p, const QRect& cell, const GalleryShot& shot) {
    p.setPen(QColor(0xE4, 0xE4, 0xE4));
    p.drawRect(cell.adjusted(0, 0, -1, -1));
    if (shot.image.isNull()) return;
    const QRect inner = cell.adjusted(4, 4, -4, -4);
    const double k =
        std::min({1.0, double(inner.width()) / shot.image.width(), double(inner.height()) / shot.image.height()});
    const QSizeF size(shot.image.width() * k, shot.image.height() * k);
    const QRectF target(inner.x() + (inner.width() - size.width()) / 2,
                        inner.y() + (inner.height() - size.height()) / 2, size.width(), size.height());
    p.setPen(QColor(0xF0, 0xD0, 0xD0));
    p.drawRect(target);
    p.drawImage(target, shot.image);
    // The baseline, as a tick on each side of the picture.
    const double y = target.y() + shot.baseline * k;
    p.setPen(QColor(0xE0, 0x30, 0x30));
    p.drawLine(QPointF(target.left() - 4, y), QPointF(target.left() - 1, y));
    p.drawLine(QPointF(target.right() + 1, y), QPointF(target.right() + 4, y));
}

namespace {

// The types are split into kGroups side-by-side groups, and the rows per group are rounded up. For
// example, 100 types give (100 + 2) / 3 = 34 rows, and the last group has 32.
QImage contactSheet(const std::vector<TypeEntry>& types, const std::vector<std::vector<Shot>>& shots) {
    const int rowsPerGroup = (int(types.size()) + kGroups - 1) / kGroups;
    const int groupWidth = kLabelWidth + SettingCount * kCellWidth;
    QImage sheet(kGroups * groupWidth, kHeaderHeight + rowsPerGroup * kCellHeight,
                 QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    p.setFont(font);
    // Every group gets its own header row: a baseline key over the label column and the setting
    // titles over the cell columns.
    for (int g = 0; g < kGroups; ++g) {
        const int x0 = g * groupWidth;
        p.setPen(QColor(0xE0, 0x30, 0x30));
        p.drawText(QRect(x0 + 6, 0, kLabelWidth - 10, kHeaderHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("- - baseline"));
        p.setPen(Qt::darkBlue);
        for (int s = 0; s < SettingCount; ++s)
            p.drawText(QRect(x0 + kLabelWidth + s * kCellWidth, 0, kCellWidth, kHeaderHeight), Qt::AlignCenter,
                       QString::fromLatin1(kSettingTitles[s]));
    }
    for (size_t i = 0; i < types.size(); ++i) {
        // Types fill the first group from top to bottom before moving to the next. With 34 rows, i
        // = 40 lands in group 1 at row 6.
        const int x0 = int(i) / rowsPerGroup * groupWidth;
        const int y0 = kHeaderHeight + int(i) % rowsPerGroup * kCellHeight;
        p.setPen(Qt::black);
        p.drawText(QRect(x0 + 6, y0, kLabelWidth - 10, kCellHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("%1  %2").arg(types[i].type).arg(types[i].name));
        for (int s = 0; s < SettingCount; ++s)
            drawCell(p, QRect(x0 + kLabelWidth + s * kCellWidth, y0, kCellWidth, kCellHeight), shots[i][size_t(s)]);
    }
    return sheet;
}

}  // namespace

// The one argument is the output folder, created with any missing parents; an existing folder is
// used as it is.
int runGallery(const QStringList& args) {
    if (args.size() != 1 || args[0].isEmpty()) return kUsageError;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        printError(QStringLiteral("eqtool: gallery needs the font engine of a GUI application"));
        return 1;
    }
    const QDir dir(args[0]);
    if (!QDir().mkpath(dir.absolutePath())) {
        printError(QStringLiteral("eqtool: cannot create %1").arg(args[0]));
        return 1;
    }
    // One render context, and its symbol library, serves every sample and the shape gallery.
    const RenderContext context = RenderContext::FromDataFolder();
    const std::vector<TypeEntry> types = galleryTypes();
    std::vector<std::vector<Shot>> shots(types.size());
    int written = 0;
    for (size_t i = 0; i < types.size(); ++i) {
        for (int s = 0; s < SettingCount; ++s) {
            // Each picture gets its own model built from the same default style, so no sample
            // affects the next.
            EqModel eq(builtInStyle());
            buildSample(&eq, *context.symbols, types[i].type, Setting(s));
            // Phantoms are drawn through the editing view, since picture output hides the phantom
            // marks.
            Shot shot = s == Phantom ? renderView(context, &eq) : renderPicture(context, &eq);
            // The type is padded to four digits, so type 42 with the plain setting is written as
            // "0042-plain.png".
            const QString name = QStringLiteral("%1-%2.png")
                                     .arg(types[i].type, 4, 10, QLatin1Char('0'))
                                     .arg(QLatin1String(kSettingNames[s]));
            // The first failed write ends the run with 1, and no contact sheet or shape pictures
            // follow.
            if (!writePngFile(dir.filePath(name), shot.image)) return 1;
            ++written;
            shots[i].push_back(std::move(shot));
        }
    }
    const QString sheetPath = dir.filePath(QStringLiteral("contact-sheet.png"));
    if (!writePngFile(sheetPath, contactSheet(types, shots))) return 1;
    printOut(QStringLiteral("%1 pictures of %2 element types, contact sheet %3\n")
                 .arg(written)
                 .arg(types.size())
                 .arg(sheetPath));
    // The shape gallery comes last, and its result alone decides between 0 and 1 once the sheet
    // has been written.
    return writeShapeGallery(context, dir) ? 0 : 1;
}

}  // namespace toliva::eqtool
