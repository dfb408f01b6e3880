/*
 * Lays out and paints the settings pages. The page picture is scaled so that the first field's
 * line matches a chosen point size, and every field's rectangle is mapped to device units. Value
 * fields are then painted by type from a CKwPGL property list: text boxes, colour swatches, option
 * marks, check boxes, font boxes, fill-style samples and button highlights. DrawAndLayout must run
 * before DrawFields, which does nothing until the layout flag is set; loading fields, SetPointSize
 * and each new layout clear that flag. The laid-out rectangles, the font swatch hit areas and the
 * expanded placeholder texts stay in the fields after painting, and all drawing holds the
 * application's recursive drawing lock.
 */
#include "uikit/CKwEMF_GPL.h"

#include "platform/AppContext.h"
#include "platform/HostAddress.h"
#include "platform/emf/EmfPlayer.h"
#include "platform/gdiplus/Brush.h"
#include "platform/gdiplus/Graphics.h"
#include "platform/gdiplus/GraphicsPath.h"
#include "platform/gdiplus/Pen.h"
#include "uikit/CKwPGL.h"

#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace toliva {
namespace {

constexpr gp::ARGB kFrameGrey = 0xFFA9A9A9;
constexpr gp::ARGB kBlack = 0xFF000000;
constexpr gp::ARGB kWhite = 0xFFFFFFFF;
constexpr gp::ARGB kReadOnlyFill = 0xFFBBBBBB;
constexpr gp::ARGB kBlue = 0xFF3232C8;
constexpr gp::ARGB kGreen = 0xFF32C832;
constexpr gp::ARGB kFrame3D = 0xFFC8C8C8;

// The reference field's line is this many point sizes high.
constexpr float kReferenceLine = 1.12f;
// Option tiles and font fields count this share of their height as the line.
constexpr float kTileLineShare = 0.285f;
// Text boxes taller than this many point sizes hold several lines.
constexpr float kMultiLineHeight = 1.8f;
// A button lies on its text field's row when their tops differ by at most
// this share of the text field's height.
constexpr float kRowTolerance = 0.5f;
// Rounded boxes: corner radius per point size.
constexpr float kCornerRadius = 0.11f;
// Text insets inside a box, pixels.
constexpr float kTextInsetLeft = 5;
constexpr float kTextInsetTop = 3;
constexpr float kTextInsetRight = 3;
// The width of a vertical scroll bar at 96 dots per inch.
constexpr float kScrollBarWidth = 17;
// Diameter of the dot of a chosen round option, per point size.
constexpr float kOptionDot = 0.22f;
// Share of the gradient span at which the linear fill styles reach their middle colour.
constexpr float kGoldenFocus = 0.618f;

bool positiveFinite(float v) { return std::isfinite(v) && v > 0; }

// A box needs a finite origin and a positive finite size; NaN anywhere fails.
bool usableBox(const gp::RectF& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && positiveFinite(r.width) && positiveFinite(r.height);
}

// Fields are painted only in boxes that device pixels can address; a page
// file may place a field anywhere.
constexpr float kMaxDeviceExtent = 1.0e6f;

bool paintableBox(const gp::RectF& r) {
    return usableBox(r) && std::fabs(r.x) <= kMaxDeviceExtent && std::fabs(r.y) <= kMaxDeviceExtent &&
           r.width <= kMaxDeviceExtent && r.height <= kMaxDeviceExtent;
}

// Example: 12 points at interface scale 1 give 16 pixels, and at scale 1.5 give 24.
float pointsToPixels(float points) { return points * 96.0f / 72.0f * app().uiScale; }

// Fonts are built in pixel units, so the interface scale applied in pointsToPixels is their only
// scaling.
gp::Font makeFont(const char* family, float points) {
    return gp::Font(gp::FontFamily(QString::fromLatin1(family)), pointsToPixels(points), gp::FontStyleRegular,
                    gp::UnitPixel);
}

// Each value is rounded on its own and negative sizes become zero, so a box of width -3 gives an
// empty rectangle.
QRect deviceRect(const gp::RectF& r) {
    return QRect(qRound(r.x), qRound(r.y), std::max(0, qRound(r.width)), std::max(0, qRound(r.height)));
}

// A rounded box around r; the radius shrinks to fit a small box.
gp::GraphicsPath roundBox(const gp::RectF& r, float radius) {
    const QRect box = deviceRect(r);
    // Integer sizes make fit either zero or at least 0.5, so the clamp's lower bound never passes
    // its upper. Example: a 20 x 8 box with radius 10 gets radius 4.
    const float fit = std::min(box.width(), box.height()) / 2.0f;
    gp::GraphicsPath path;
    // A zero-sized box gives an empty path, which strokeFrame skips.
    if (fit <= 0) return path;
    CKwEMF::AddRoundRectPath(path, box, std::clamp(radius, 0.5f, fit));
    return path;
}

gp::RectF inset(const gp::RectF& r, float dx, float dy) {
    return gp::RectF{r.x + dx, r.y + dy, std::max(0.0f, r.width - 2 * dx), std::max(0.0f, r.height - 2 * dy)};
}

float textWidth(gp::Graphics& g, const QString& text, const gp::Font& font) {
    gp::RectF box;
    // A failed measurement counts as zero width, so the text is taken as fitting.
    if (g.MeasureString(text, font, gp::RectF{}, gp::StringFormat(), &box) != gp::Ok) return 0;
    return box.width;
}

// A cut never falls between the two halves of a surrogate pair.
int safeCut(const QString& text, int n) {
    // Example: when the characters at 3 and 4 form a surrogate pair, a cut at 4 becomes 3 so the
    // pair stays whole.
    if (n > 0 && n < text.size() && text.at(n).isLowSurrogate()) --n;
    return n;
}

// The longest start of text that fits width with an ellipsis after it.
QString elided(gp::Graphics& g, const QString& text, const gp::Font& font, float width) {
    // Text that fits whole gets no ellipsis.
    if (textWidth(g, text, font) <= width) return text;
    const QString dots(QChar(0x2026));
    int lo = 0, hi = int(text.size());
    // Binary search for the longest prefix that fits with the ellipsis, measuring each candidate;
    // when not even one character fits, lo ends at 0 and the result is the ellipsis alone.
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (textWidth(g, text.left(safeCut(text, mid)) + dots, font) <= width) lo = mid;
        else hi = mid - 1;
    }
    return text.left(safeCut(text, lo)) + dots;
}

// The longest start of word (at least one character) that fits width.
int fittingPrefix(gp::Graphics& g, const QString& word, const gp::Font& font, float width) {
    // The search starts from one character, so a first character wider than the line is still
    // taken.
    int lo = 1, hi = int(word.size());
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (textWidth(g, word.left(safeCut(word, mid)), font) <= width) lo = mid;
        else hi = mid - 1;
    }
    const int cut = safeCut(word, lo);
    // A cut that safeCut moves to zero (a word starting with a surrogate pair) takes the whole
    // pair, two code units, instead.
    return cut > 0 ? cut : std::min<int>(2, int(word.size()));
}

// Breaks text into lines no wider than width: at spaces, inside words that
// are wider than a line, and at line feeds; at most maxLines lines.
QStringList wrapped(gp::Graphics& g, const QString& text, const gp::Font& font, float width, int maxLines) {
    QStringList lines;
    QString normal = text;
    // CR LF and a lone CR both become LF, so every line-break style starts a new paragraph.
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString& paragraph : normal.split(QLatin1Char('\n'))) {
        QString line;
        // Runs of spaces collapse because words are rejoined with one space; an empty paragraph
        // still gives one empty line.
        for (QString word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // Reaching the limit in the middle of a paragraph returns at once and drops the line
            // being built.
            if (int(lines.size()) >= maxLines) return lines;
            const QString joined = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (textWidth(g, joined, font) <= width) {
                line = joined;
                continue;
            }
            // Example: with room for 'alpha beta' but not 'alpha beta gamma', 'alpha beta' is
            // pushed and 'gamma' starts the next line. A word wider than a whole line is cut into
            // fitting pieces, each on its own line, and its rest begins the next line.
            if (!line.isEmpty()) lines.push_back(line);
            line.clear();
            while (!word.isEmpty() && int(lines.size()) < maxLines && textWidth(g, word, font) > width) {
                const int n = fittingPrefix(g, word, font, width);
                lines.push_back(word.left(n));
                word = word.mid(n);
            }
            line = word;
        }
        if (int(lines.size()) >= maxLines) return lines;
        lines.push_back(line);
    }
    while (int(lines.size()) > maxLines) lines.pop_back();
    return lines;
}

// Whether some face of the font's family draws every character of text.
bool familyCovers(const gp::Font& font, const QString& text) {
    const gp::FontFamily& family = font.family();
    for (char32_t code : text.toUcs4()) {
        // Spaces and control characters need no glyph.
        if (QChar::isSpace(code) || code < 0x20) continue;
        bool found = false;
        // A character counts as covered when any of the four styles has a glyph for it.
        for (int style : {gp::FontStyleRegular, gp::FontStyleBold, gp::FontStyleItalic, gp::FontStyleBoldItalic}) {
            const gp::FontFace* face = family.face(style);
            if (face && face->glyphFor(code)) {
                found = true;
                break;
            }
        }
        if (!found) return false;
    }
    return true;
}

// The font for a value text: the given one, or, for text it cannot draw
// (Chinese in the Latin interface font), the system's Chinese interface font
// at the same size, as the system's font linking would pick it.
gp::Font fontForText(const gp::Font& font, const QString& text) {
    if (familyCovers(font, text)) return font;
    const gp::Font linked(gp::FontFamily(QStringLiteral("Microsoft YaHei")), font.GetSize(), font.GetStyle(),
                          gp::UnitPixel);
    // When the linked font is not installed, the given font is used as it is.
    return linked.IsAvailable() ? linked : font;
}

// The 0-based item a field shows; -1 (no item) for numbers below 1.
int itemIndex(int itemNumber) { return itemNumber > 0 ? itemNumber - 1 : -1; }

// Text is anchored at the top left of its area.
gp::StringFormat nearFormat() {
    gp::StringFormat format;
    format.SetAlignment(gp::StringAlignmentNear);
    format.SetLineAlignment(gp::StringAlignmentNear);
    return format;
}

void strokeFrame(gp::Graphics& g, const gp::GraphicsPath& path) {
    if (path.GetPointCount() > 0) g.DrawPath(gp::Pen(kFrameGrey, 1), path);
}

}  // namespace

CKwEMF_GPL::CKwEMF_GPL(int pointSize)
    : m_pointSize(float(pointSize)), m_textFont(makeFont("Segoe UI", 10.5f)), m_fixedFont(makeFont("Consolas", 11)) {}

CKwEMF_GPL::~CKwEMF_GPL() = default;

void CKwEMF_GPL::OnFieldsLoaded() {
    m_laidOut = false;
    // One expansion flag per field, all cleared, so a reloaded page expands its placeholders
    // again; the reference rectangle goes with the old fields.
    m_expanded.assign(fields.size(), 0);
    referenceRect = gp::RectF();
}

// Example: at 12 points the limit is 21.6, so a 30-unit box wraps its text while a 20-unit box
// shows one line.
bool CKwEMF_GPL::IsMultiLineBox(float boxHeight, float textSize) { return boxHeight > kMultiLineHeight * textSize; }

QFont CKwEMF_GPL::WidgetFont(bool fixedPitch) const {
    const gp::Font& font = fixedPitch ? m_fixedFont : m_textFont;
    const gp::FontFace* face = font.family().face(gp::FontStyleRegular);
    // The regular face's own family name is preferred, else the family's name; the pixel size is
    // rounded and kept at 1 or more.
    QFont qfont(face && !face->familyName.isEmpty() ? face->familyName : font.family().GetFamilyName());
    qfont.setPixelSize(std::max(1, qRound(font.GetSize())));
    if (fixedPitch) qfont.setStyleHint(QFont::Monospace);
    return qfont;
}

QString CKwEMF_GPL::ExpandIPv4Placeholder(const QString& text) {
    // Only text that equals the placeholder exactly is replaced by the host's IPv4 address;
    // anything else comes back unchanged.
    if (text != QLatin1String(kIPv4Placeholder)) return text;
    return HostIPv4Address();
}

// ---- layout

void CKwEMF_GPL::clearLayout() {
    // Runs before every new layout, so no stale rectangle or hit area survives a layout that stops
    // early.
    m_laidOut = false;
    referenceRect = gp::RectF();
    for (PictureField& f : fields) {
        f.laidOut = gp::RectF();
        f.hitArea = QRect();
    }
}

// Returns the field count once the page is laid out and 0 otherwise; DrawPage paints fields only
// after a nonzero result.
int CKwEMF_GPL::DrawAndLayout(gp::Graphics& graphics, const gp::RectF& rect) {
    std::lock_guard<std::recursive_mutex> lock(app().drawingLock);
    clearLayout();
    // The layout was cleared above, so each early return leaves every field with empty rectangles.
    if (!IsDrawable() || fields.empty() || !usableBox(rect) || !positiveFinite(m_pointSize)) return 0;
    const gp::RectF bounds = pageBounds;
    if (!usableBox(bounds)) return 0;

    const float line = referenceLine();
    if (!positiveFinite(line)) {
        // Without a reference line there is no scale: the page is shown as
        // a picture and no field can be hit.
        Draw(graphics, rect);
        return 0;
    }

    const float e = kReferenceLine * m_pointSize / line;
    const float pageW = e * bounds.width;
    const float pageH = e * bounds.height;
    if (!positiveFinite(e) || !positiveFinite(pageW) || !positiveFinite(pageH)) return 0;
    const gp::RectF page{rect.x + (rect.width - pageW) / 2, rect.y + (rect.height - pageH) / 2, pageW, pageH};
    if (!usableBox(page)) return 0;
    // referenceRect holds the laid-out page rectangle itself.
    referenceRect = page;

    const gp::Matrix saved = graphics.GetTransform();
    graphics.TranslateTransform(page.x + pageW / 2, page.y + pageH / 2);
    graphics.ScaleTransform(e, e);
    graphics.TranslateTransform(-bounds.width / 2, -bounds.height / 2);
    // The metafile is played into the page bounds' size rather than its own frame, so it shares
    // one scale with the field records; only a QPainter-backed Graphics plays it.
    if (auto* pg = dynamic_cast<gp::PainterGraphics*>(&graphics)) {
        QPainter* painter = pg->painter();
        if (painter && painter->isActive())
            emf::EmfPlayer::play(metafile, painter, QRectF(0, 0, bounds.width, bounds.height));
    }
    graphics.SetTransform(saved);

    // Example with e = 0.672 and page bounds starting at 0: a field from (100, 50) to (300, 70)
    // lands at page.x + 67.2, page.y + 33.6, 134.4 wide and 13.44 high.
    for (PictureField& f : fields) {
        f.laidOut = gp::RectF{page.x + e * (f.x - bounds.x), page.y + e * (f.y - bounds.y), e * (f.x2 - f.x),
                              e * (f.y2 - f.y)};
    }
    // Buttons are snapped after every field has its rectangle, because they take the text field's
    // laid-out top and height.
    layoutButtonRows();
    m_laidOut = true;
    return FieldCount();
}

float CKwEMF_GPL::referenceLine() const {
    // The first field is the reference; an empty page has no line and so no scale.
    if (fields.empty()) return 0;
    const PictureField& reference = fields.front();
    float line = reference.y2 - reference.y;
    // Example: a square-option tile 70 units high counts 70 x 0.285 = 19.95 units as its line.
    if (reference.type == kFieldSquareOption || reference.type == kFieldFont) line *= kTileLineShare;
    return line;
}

float CKwEMF_GPL::PointSizeToFit(const gp::RectF& rect) const {
    const float line = referenceLine();
    if (!usableBox(rect) || !usableBox(pageBounds) || !positiveFinite(line)) return 0;
    // The inverse of the scale in DrawAndLayout: the point size at which the page fits rect.
    // Example: rect 800 x 600, bounds 600 x 400 and a 20-unit line give fit = 1.333 and a point
    // size of about 23.8, for which e comes out as 1.333 again.
    const float fit = std::min(rect.width / pageBounds.width, rect.height / pageBounds.height);
    const float pointSize = fit * line / kReferenceLine;
    return positiveFinite(pointSize) ? pointSize : 0;
}

void CKwEMF_GPL::SetPointSize(float pointSize) {
    m_pointSize = pointSize;
    // A new size voids the layout, so DrawFields paints nothing until DrawAndLayout runs again.
    clearLayout();
}

void CKwEMF_GPL::layoutButtonRows() {
    const size_t n = fields.size();
    for (size_t i = 0; i < n; ++i) {
        const PictureField& text = fields[i];
        if (text.type != kFieldText && text.type != kFieldFixedText) continue;
        // Only the buttons directly after the text field with the same item number join its row;
        // the first other field ends the run.
        for (size_t j = i + 1; j < n && fields[j].type == kFieldButton && fields[j].item == text.item; ++j) {
            PictureField& button = fields[j];
            // Example: a text field at y 100, 20 high, takes a button at y 108 (8 <= 10) onto its
            // row, while a button at y 115 keeps its place.
            if (std::fabs(button.laidOut.y - text.laidOut.y) <= kRowTolerance * std::fabs(text.laidOut.height)) {
                button.laidOut.y = text.laidOut.y;
                button.laidOut.height = text.laidOut.height;
            }
        }
    }
}

// ---- painting

void CKwEMF_GPL::DrawPage(gp::Graphics& graphics, const gp::RectF& rect, const CKwPGL* list, int group,
                          int selectedField) {
    // The lock is recursive because DrawAndLayout and DrawFields take it again on this thread.
    std::lock_guard<std::recursive_mutex> lock(app().drawingLock);
    // A page without fields is drawn as a plain fitted picture with no field layout.
    if (fields.empty()) {
        clearLayout();
        Draw(graphics, rect);
        return;
    }
    if (DrawAndLayout(graphics, rect) > 0) DrawFields(graphics, list, group, selectedField);
}

void CKwEMF_GPL::DrawFields(gp::Graphics& graphics, const CKwPGL* list, int group, int selectedField) {
    std::lock_guard<std::recursive_mutex> lock(app().drawingLock);
    if (!m_laidOut) return;
    // The flags are resized when the field list changed size without a load, so readOnlyText stays
    // within them.
    if (m_expanded.size() != fields.size()) m_expanded.assign(fields.size(), 0);
    // The graphics state is saved and restored so the antialiasing set here does not reach the
    // caller.
    const gp::GraphicsState state = graphics.Save();
    graphics.SetSmoothingMode(gp::SmoothingModeAntiAlias);
    for (int i = 0; i < FieldCount(); ++i) {
        const PictureField& f = fields[size_t(i)];
        // Only value fields whose box device pixels can address are painted.
        if (f.kind != kFieldKindValue || !paintableBox(f.laidOut)) continue;
        drawField(graphics, list, group, i, i == selectedField);
    }
    graphics.Restore(state);
}

void CKwEMF_GPL::drawField(gp::Graphics& g, const CKwPGL* list, int group, int index, bool selected) {
    PictureField& f = fields[size_t(index)];
    const gp::RectF box = f.laidOut;
    const int item = itemIndex(f.item);
    const float radius = kCornerRadius * m_pointSize;
    // Option fields of one item are numbered in page order, and a field is chosen when the list's
    // choice equals its number. Example: three round options of one item at indices 10 to 12 with
    // a choice of 1 mark the field at 11.
    auto choiceIsMine = [&] { return list && list->GetItemChoice(group, item) == OptionIndexOf(index); };

    switch (f.type) {
    case kFieldText:
    case kFieldReadOnlyText:
    case kFieldFixedText: drawTextField(g, list, group, index); break;
    case kFieldColorref: {
        const gp::GraphicsPath path = roundBox(box, radius);
        // The colour reference is converted to ARGB; without a list it is 0.
        const uint32_t colour = list ? uint32_t(list->GetItemInt(group, item)) : 0u;
        g.FillPath(gp::SolidBrush(gp::ArgbFromColorref(colour)), path);
        strokeFrame(g, path);
        break;
    }
    case kFieldFrame:
        // The half-pixel offset puts the one-pixel line on whole pixels inside the box.
        g.DrawRectangle(gp::Pen(kFrame3D, 1), box.x + 0.5f, box.y + 0.5f, box.width - 1, box.height - 1);
        break;
    case kFieldSquareOption:
        // The option's own picture lies under the mark, so the chosen one
        // is tinted and framed rather than covered.
        if (choiceIsMine()) {
            g.FillRectangle(gp::SolidBrush(f.highlight), box);
            g.DrawRectangle(gp::Pen(kBlue, 2), inset(box, 1, 1));
        } else {
            g.DrawRectangle(gp::Pen(kFrameGrey, 1), box.x + 0.5f, box.y + 0.5f, box.width - 1, box.height - 1);
        }
        break;
    case kFieldFont: drawFontField(g, list, group, index); break;
    case kFieldArgb: {
        // A field whose visible flag is off is skipped; loading sets the flag on every field.
        if (!f.visible) break;
        const gp::GraphicsPath path = roundBox(box, radius);
        g.FillPath(gp::SolidBrush(kWhite), path);
        // A dark square under the colour shows how transparent it is.
        const float side = std::max(1.0f, box.height / 2);
        g.FillRectangle(gp::SolidBrush(kBlack), box.x + 3, box.y + (box.height - side) / 2, side, side);
        const gp::ARGB colour = list ? gp::ARGB(uint32_t(list->GetItemColor(group, item))) : 0u;
        g.FillPath(gp::SolidBrush(colour), path);
        strokeFrame(g, path);
        break;
    }
    case kFieldRoundOption: {
        const float d = std::min(box.width, box.height);
        const gp::RectF circle{box.x + (box.width - d) / 2, box.y + (box.height - d) / 2, d, d};
        g.FillEllipse(gp::SolidBrush(kWhite), inset(circle, 0.5f, 0.5f));
        g.DrawEllipse(gp::Pen(kFrameGrey, 1), inset(circle, 0.5f, 0.5f));
        if (choiceIsMine()) {
            // The dot is 0.22 point sizes across, centred in the circle.
            const float dot = kOptionDot * m_pointSize;
            g.FillEllipse(gp::SolidBrush(kBlue), circle.x + (d - dot) / 2, circle.y + (d - dot) / 2, dot, dot);
        }
        break;
    }
    case kFieldCheckBox: {
        const gp::GraphicsPath path = roundBox(box, radius);
        const bool checked = list && list->GetItemBool(group, item);
        g.FillPath(gp::SolidBrush(checked ? kBlue : kWhite), path);
        if (checked) {
            // The tick's three points are shares of the box, so the tick scales with the field.
            const gp::PointF tick[3] = {{box.x + 0.2f * box.width, box.y + 0.5f * box.height},
                                        {box.x + 0.4f * box.width, box.y + 0.7f * box.height},
                                        {box.x + 0.8f * box.width, box.y + 0.3f * box.height}};
            gp::Pen pen(kWhite, 3);
            pen.SetLineJoin(gp::LineJoinRound);
            pen.SetLineCap(gp::LineCapRound, gp::LineCapRound, gp::DashCapRound);
            g.DrawLines(pen, tick, 3);
        } else {
            strokeFrame(g, path);
        }
        break;
    }
    case kFieldFillStyle: drawFillStyleField(g, list, group, index); break;
    case kFieldButton: {
        // The caption is part of the page picture: the flat fill is the
        // field's translucent highlight.
        const gp::GraphicsPath path = roundBox(box, radius);
        g.FillPath(gp::SolidBrush(f.highlight), path);
        if (selected) g.DrawPath(gp::Pen(kGreen, 2), path);
        else strokeFrame(g, path);
        break;
    }
    default: break;
    }

    // Any selected field, whatever its type, gets a blue bar along its left inner edge, drawn over
    // the field.
    if (selected) {
        const float x = box.x + 2;
        g.DrawLine(gp::Pen(kBlue, 2), x, box.y + 3, x, box.bottom() - 3);
    }
}

QString CKwEMF_GPL::readOnlyText(int index, const QString& value) {
    // Only the placeholder text is expanded; other texts are shown as they are.
    if (value != QLatin1String(kIPv4Placeholder)) return value;
    PictureField& f = fields[size_t(index)];
    // The address is fetched once per field and load, then read back from the field's text.
    if (!m_expanded[size_t(index)]) {
        f.text = ExpandIPv4Placeholder(value);
        m_expanded[size_t(index)] = 1;
    }
    return f.text;
}

void CKwEMF_GPL::drawTextField(gp::Graphics& g, const CKwPGL* list, int group, int index) {
    const PictureField& f = fields[size_t(index)];
    const gp::RectF box = f.laidOut;
    const gp::GraphicsPath path = roundBox(box, kCornerRadius * m_pointSize);
    g.FillPath(gp::SolidBrush(f.type == kFieldReadOnlyText ? kReadOnlyFill : kWhite), path);
    strokeFrame(g, path);

    // Item numbers are 1-based in the page and 0-based in the list.
    QString text = list ? list->GetItemText(group, itemIndex(f.item), true) : QString();
    const gp::Font* font = &m_textFont;
    float lower = 0;
    // Fixed-pitch text, and read-only text starting with '@', use the fixed font and sit one pixel
    // lower.
    if (f.type == kFieldFixedText) {
        font = &m_fixedFont;
        lower = 1;
    } else if (f.type == kFieldReadOnlyText && text.startsWith(QLatin1Char('@'))) {
        font = &m_fixedFont;
        lower = 1;
        text = readOnlyText(index, text);
    }
    // An empty text or a missing font leaves only the framed box.
    if (text.isEmpty() || !font->IsAvailable()) return;
    const gp::Font drawn = fontForText(*font, text);
    font = &drawn;

    gp::RectF area{box.x + kTextInsetLeft, box.y + kTextInsetTop + lower, 0, box.height - kTextInsetTop - lower};
    if (IsMultiLineBox(box.height, m_pointSize)) {
        // A multi-line box keeps room on the right for a vertical scroll bar at the interface
        // scale.
        area.width = box.width - kTextInsetLeft - kScrollBarWidth * app().uiScale;
        if (area.width <= 0) return;
        const float lineHeight = font->GetHeight();
        // Example: a 60-unit box leaves 57 units of area, and with a 19-unit line height 3 lines
        // fit; at least one line is always allowed.
        const int maxLines = lineHeight > 0 ? std::max(1, int(area.height / lineHeight)) : 1;
        text = wrapped(g, text, *font, area.width, maxLines).join(QLatin1Char('\n'));
    } else {
        area.width = box.width - kTextInsetLeft - kTextInsetRight;
        if (area.width <= 0) return;
        // A single-line box shows only the text before the first line break, shortened with an
        // ellipsis.
        const qsizetype lineEnd = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
        if (lineEnd >= 0) text.truncate(lineEnd);
        text = elided(g, text, *font, area.width);
    }
    g.DrawString(text, *font, area, nearFormat(), kBlack);
}

void CKwEMF_GPL::drawFontField(gp::Graphics& g, const CKwPGL* list, int group, int index) {
    PictureField& f = fields[size_t(index)];
    const gp::RectF box = f.laidOut;
    QString face = QStringLiteral("Segoe UI");
    int size = 12;
    int style = kFontBold;
    int colour = 0;
    // Without a list, the face, size and colour set above are shown.
    if (list) list->GetItemFont(group, itemIndex(f.item), face, size, style, colour);

    const gp::GraphicsPath path = roundBox(box, kCornerRadius * m_pointSize);
    g.FillPath(gp::SolidBrush(kWhite), path);
    strokeFrame(g, path);

    // The font colour, which the grid opens the colour dialog for.
    const float side = std::max(0.0f, box.height - 6);
    // The swatch is a square inset 3 pixels from the top and right, its side the box height less
    // 6; it is drawn and made the hit area only when it lies right of the box's left edge.
    const gp::RectF swatch{box.right() - 3 - side, box.y + 3, side, side};
    if (side > 0 && swatch.x > box.x) {
        g.FillRectangle(gp::SolidBrush(gp::ArgbFromColorref(uint32_t(colour))), swatch);
        g.DrawRectangle(gp::Pen(kFrameGrey, 1), swatch);
        f.hitArea = deviceRect(swatch);
    }

    gp::FontFamily family(face);
    // A face that is not installed is drawn in the value font's family, while its name is still
    // shown.
    if (!family.IsAvailable()) family = m_textFont.family();
    const QString text = QStringLiteral("%1 / %2").arg(face).arg(size);
    // The name and size are drawn at the value text size, not the chosen size; for example 'Segoe
    // UI / 12'.
    const gp::Font font =
        fontForText(gp::Font(family, m_textFont.GetSize(), gp::FontStyleRegular, gp::UnitPixel), text);
    if (!font.IsAvailable()) return;
    // The text stops at the swatch when there is one, else it spans the box, with 3 pixels kept
    // free on each side.
    const float right = f.hitArea.isEmpty() ? box.right() : swatch.x;
    const gp::RectF area{box.x + 3, box.y, right - box.x - 6, box.height};
    if (area.width <= 0) return;
    gp::StringFormat centred;
    centred.SetAlignment(gp::StringAlignmentCenter);
    centred.SetLineAlignment(gp::StringAlignmentCenter);
    g.DrawString(elided(g, text, font, area.width), font, area, centred, kBlack);
}

void CKwEMF_GPL::drawFillStyleField(gp::Graphics& g, const CKwPGL* list, int group, int index) {
    const PictureField& f = fields[size_t(index)];
    gp::ARGB colours[3] = {0, 0, 0};
    int style = 0;
    if (list) {
        // The three fields before this one hold its colours; a field near
        // the start of the page has fewer before it.
        for (int k = 0; k < 3; ++k) {
            // Example: for the field at index 1, only index 0 lies before it and gives the third
            // colour; the first two stay 0, which is fully transparent.
            const int before = index - 3 + k;
            if (before >= 0)
                colours[k] = gp::ARGB(uint32_t(list->GetItemColor(group, itemIndex(fields[size_t(before)].item))));
        }
        // The style number is the item's choice.
        style = list->GetItemChoice(group, itemIndex(f.item));
    }
    const gp::GraphicsPath path = roundBox(f.laidOut, kCornerRadius * m_pointSize);
    FillPathWithStyle(colours[0], colours[1], colours[2], g, path, style);
    strokeFrame(g, path);
}

void CKwEMF_GPL::DrawPreviewLine(gp::Graphics& graphics, const QString& text) const {
    if (text.isEmpty() || !m_laidOut || fields.empty()) return;
    // The preview goes into the last field's box, which is cleared to white first.
    const gp::RectF box = fields.back().laidOut;
    if (!paintableBox(box)) return;
    std::lock_guard<std::recursive_mutex> lock(app().drawingLock);
    graphics.FillRectangle(gp::SolidBrush(kWhite), box);
    const gp::Font font = fontForText(makeFont("Consolas", 20), text);
    if (!font.IsAvailable()) return;
    const gp::FontFamily& family = font.family();
    const int em = family.GetEmHeight(gp::FontStyleRegular);
    // The ascent in pixels is the font size times the cell ascent over the em height, or 0 when
    // the em height is not positive.
    const float ascent = em > 0 ? font.GetSize() * float(family.GetCellAscent(gp::FontStyleRegular)) / float(em) : 0;
    gp::StringFormat format;
    format.SetAlignment(gp::StringAlignmentCenter);
    format.SetLineAlignment(gp::StringAlignmentNear);
    // A zero-size anchor at the box's centre, raised by the ascent, puts the text's baseline on
    // the box's middle line.
    const gp::RectF anchor{box.x + box.width / 2, box.y + box.height / 2 - ascent, 0, 0};
    graphics.DrawString(text, font, anchor, format, kBlack);
}

// ---- fill styles

void CKwEMF_GPL::FillPathWithStyle(gp::ARGB c0, gp::ARGB c1, gp::ARGB c2, gp::Graphics& graphics,
                                   const gp::GraphicsPath& path, int style) {
    // An empty path or a style outside the known range draws nothing.
    if (path.GetPointCount() == 0 || style < kStyleSolid || style > kStylePathGradient) return;
    const gp::RectF b = path.GetBounds();
    if (!std::isfinite(b.x) || !std::isfinite(b.y) || !std::isfinite(b.width) || !std::isfinite(b.height)) return;
    const gp::PointF centre{b.x + b.width / 2, b.y + b.height / 2};

    if (style == kStyleSolid) {
        graphics.FillPath(gp::SolidBrush(c0), path);
    } else if (style <= kStyleLastHatch) {
        // Hatch styles are numbered from the first hatch style, so kStyleFirstHatch gives hatch
        // style 0.
        graphics.FillPath(gp::HatchBrush(gp::HatchStyle(style - kStyleFirstHatch), c0, c1), path);
    } else if (style <= kStyleLinear45) {
        // Across the bounds from the corner the direction meets first: c0
        // at the start, c1 at the focus, then on to c2 at the end, drawn as
        // c2 fading in over the c1 that the first gradient holds past its end.
        const float angle = style == kStyleLinear0 ? 0.0f : style == kStyleLinear90 ? 90.0f : 45.0f;
        const double rad = angle * M_PI / 180.0;
        const float dx = float(std::cos(rad)), dy = float(std::sin(rad));
        const gp::PointF corners[4] = {{b.x, b.y}, {b.right(), b.y}, {b.right(), b.bottom()}, {b.x, b.bottom()}};
        float lo = 0, hi = 0;
        gp::PointF start = corners[0];
        // Each corner is projected onto the direction: the smallest projection gives lo and the
        // start corner, the largest gives hi. Example at 0 degrees on a box 100 wide: the start is
        // the top-left corner, the span is 100 and the focus lies 61.8 to its right.
        for (int i = 0; i < 4; ++i) {
            const float p = corners[i].x * dx + corners[i].y * dy;
            if (i == 0 || p < lo) lo = p, start = corners[i];
            if (i == 0 || p > hi) hi = p;
        }
        const float span = hi - lo;
        // A span of zero, or one that is not a number, fills the path with c1 alone.
        if (!(span > 0)) {
            graphics.FillPath(gp::SolidBrush(c1), path);
            return;
        }
        const gp::PointF focus{start.x + dx * span * kGoldenFocus, start.y + dy * span * kGoldenFocus};
        const gp::PointF end{start.x + dx * span, start.y + dy * span};
        gp::LinearGradientBrush first(start, focus, c0, c1);
        first.SetWrapMode(gp::WrapModeClamp);
        graphics.FillPath(first, path);
        // The second gradient runs from c2 with its alpha cleared to c2 itself.
        gp::LinearGradientBrush second(focus, end, c2 & 0x00FFFFFFu, c2);
        second.SetWrapMode(gp::WrapModeClamp);
        graphics.FillPath(second, path);
    } else {
        gp::GraphicsPath shape;
        if (style == kStyleRadial) {
            // The radial shape is a circle whose diameter is the bounds' diagonal, centred on
            // them, so it encloses every point of the path.
            const float d = std::hypot(b.width, b.height);
            shape.AddEllipse(centre.x - d / 2, centre.y - d / 2, d, d);
        }
        // The other styles use the path's own outline as the gradient shape.
        gp::PathGradientBrush brush(style == kStyleRadial ? shape : path);
        brush.SetCenterPoint(centre);
        brush.SetCenterColor(c1);
        int count = 1;
        brush.SetSurroundColors(&c0, &count);
        // The centre colour c1 fades out to the single surround colour c0; the tiny focus scales
        // keep pure c1 to almost a point at the centre.
        brush.SetFocusScales(0.01f, 0.01f);
        graphics.FillPath(brush, path);
    }
}

}  // namespace toliva
