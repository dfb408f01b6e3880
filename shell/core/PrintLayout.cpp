/*
 * Lays an equation out on paper: paper sizes are turned into page units, print scales are chosen
 * from a list, and the print dialog's six choices are read and written under one key.
 * PreviewFitFactor sizes the preview, and DrawPage draws the lines of an already laid-out
 * equation. DrawPage works out the scale and the starting point, shifts and scales the graphics,
 * then either sends every line through a PrintPageSink or draws only the first page for the
 * preview. The sink starts a new page whenever a line would cross the bottom margin.
 */
#include "shell/core/PrintLayout.h"

#include "model/draw/EqDraw.h"
#include "model/layout/EqSpacing.h"
#include "model/layout/RenderContext.h"
#include "model/tree/EqModel.h"
#include "platform/RegKey.h"
#include "platform/gdiplus/Font.h"
#include "platform/gdiplus/Graphics.h"

#include <algorithm>
#include <cmath>

namespace toliva {

// Sizes are in millimetres, in portrait. A position in this table is what the print choices store,
// so inserting an entry shifts every remembered paper choice.
const std::array<PaperSize, kPaperCount> kPaperTable = {{
    {1, 215.9f, 279.4f},     // Letter
    {3, 279.4f, 431.8f},     // Tabloid
    {6, 139.7f, 215.9f},     // Statement
    {8, 297.0f, 420.0f},     // A3
    {9, 210.0f, 297.0f},     // A4
    {11, 148.0f, 210.0f},    // A5
    {12, 250.0f, 354.0f},    // B4 (JIS)
    {13, 182.0f, 257.0f},    // B5 (JIS)
    {20, 104.775f, 241.3f},  // Envelope #10
}};

PaperSize PaperAt(int index) {
    if (index < 0 || index >= kPaperCount) return PaperSize{};
    return kPaperTable[size_t(index)];
}

gp::SizeF GetPaperSize(int paperIndex, int orientation) {
    const PaperSize paper = PaperAt(paperIndex);
    float w = paper.widthMm, h = paper.heightMm;
    // Example: A4 (index 4) gives 826.8 by 1169.3 page units in portrait, and 1169.3 by 826.8 for
    // any other orientation.
    if (orientation != PaperPortrait) std::swap(w, h);
    return {w * kPageUnitsPerMillimetre, h * kPageUnitsPerMillimetre};
}

float PrintScale(int index, float pageWidth, float equationWidth, float margin) {
    static constexpr float kFactors[kScaleCount] = {1.0f, 1.0f, 0.25f, 0.5f, 1.2f, 1.5f, 2.0f, 3.0f, 4.0f, 5.0f};
    // The fit entry is tested before the range check, so its slot in kFactors is never read.
    // Example: page width 826.8, margin 30 and equation width 383.4 give (826.8 - 60) / 383.4 =
    // 2.0. The max keeps an empty equation from dividing by zero.
    if (index == kScaleFitWidth) return (pageWidth - 2 * margin) / std::max(equationWidth, 1.0f);
    if (index < 0 || index >= kScaleCount) return 1.0f;
    return kFactors[index];
}

// ---- remembered choices

namespace {

// Pairs a stored value's name with the PrintChoices field it fills, so reading and writing walk
// the same list.
struct ChoiceValue {
    const char* name;
    int PrintChoices::*field;
};

constexpr ChoiceValue kChoiceValues[] = {
    {"print_centered", &PrintChoices::centered},
    {"sel_printer", &PrintChoices::printer},
    {"sel_color", &PrintChoices::colour},
    {"sel_paper_size", &PrintChoices::paperSize},
    {"sel_paper_layout", &PrintChoices::paperLayout},
    {"sel_scale", &PrintChoices::scale},
};

}  // namespace

PrintChoices ReadPrintChoices() {
    PrintChoices choices;
    RegKey key;
    OpenRegKey(kPrintKey, key);
    for (const ChoiceValue& v : kChoiceValues) {
        int& field = choices.*v.field;
        // The field's own value is passed as the default, so a value missing from the key leaves
        // the PrintChoices default in place.
        ReadRegDword(key, QString::fromLatin1(v.name), field, field);
    }
    return choices;
}

bool StorePrintChoices(const PrintChoices& choices) {
    RegKey key;
    if (!OpenRegKey(kPrintKey, key)) return false;
    bool stored = true;
    for (const ChoiceValue& v : kChoiceValues)
        stored = WriteRegDword(key, QString::fromLatin1(v.name), choices.*v.field) && stored;
    return stored;
}

// ---- preview

float PreviewFitFactor(gp::SizeF area, gp::SizeF page) {
    const float w = std::max(page.width, 1.0f), h = std::max(page.height, 1.0f);
    // Example: an area of 500 by 700 and an A4 page of 826.8 by 1169.3 give min(450 / 826.8, 650 /
    // 1169.3) = min(0.544, 0.556) = 0.544.
    const float f = std::min((area.width - kPreviewBorder) / w, (area.height - kPreviewBorder) / h);
    return f > kMinPreviewFit ? f : kMinPreviewFit;
}

// ---- pages

void DrawFooterText(gp::Graphics& g, const PageFooter& footer) {
    gp::FontFamily family(footer.fontName);
    // A family that is not installed is replaced by the generic serif family.
    if (!family.IsAvailable()) family = gp::FontFamily::GenericSerif();
    const gp::Font font(family, footer.size, gp::FontStyleRegular, gp::UnitPixel);
    gp::StringFormat format;
    format.SetAlignment(gp::StringAlignmentFar);
    format.SetLineAlignment(gp::StringAlignmentNear);
    // A zero-size rectangle with far alignment makes the point the right end of the text, and near
    // line alignment puts the text's top at the point. The colour is opaque black as ARGB.
    g.DrawString(footer.text, font, gp::RectF{footer.at.x, footer.at.y, 0, 0}, format, 0xFF000000);
}

void PrintPageSink::drawFooter(gp::Graphics& g, const PageFooter& footer) { DrawFooterText(g, footer); }

namespace {

// Turns mark highlighting off for a drawing and back on afterwards.
class NoMarkHighlight {
public:
    // Saves the flag and clears it. The destructor restores the saved value on every way out of
    // the scope that holds this object.
    explicit NoMarkHighlight(EqModel* eq) : m_eq(eq), m_saved(eq->markHighlight) { eq->markHighlight = 0; }
    ~NoMarkHighlight() { m_eq->markHighlight = m_saved; }
    NoMarkHighlight(const NoMarkHighlight&) = delete;
    NoMarkHighlight& operator=(const NoMarkHighlight&) = delete;

private:
    EqModel* m_eq;
    uint8_t m_saved;
};

}  // namespace

int DrawPage(const RenderContext& context, gp::Graphics& g, EqModel* eq, const PageSetup& setup,
             PrintPageSink* printer) {
    // Saved so that footers can be drawn in plain page units and so that g can be handed back
    // unchanged at the end.
    const gp::Matrix start = g.GetTransform();
    const float W = setup.page.width, H = setup.page.height, m = setup.margin;

    // Footers sit at the bottom-right margin corner (W - m, H - m) in page units. The lambda
    // therefore swaps in the starting transform, draws, and then restores the line transform that
    // the print loop still needs.
    auto drawFooter = [&](int page) {
        const gp::Matrix current = g.GetTransform();
        g.SetTransform(start);
        const PageFooter footer{
            QString::asprintf("Page %d", page), {W - m, H - m}, setup.footerFont, setup.footerSize};
        if (printer) printer->drawFooter(g, footer);
        else DrawFooterText(g, footer);
        g.SetTransform(current);
    };

    // With no equation, a single page holding only the footer of page 1 is produced, with or
    // without a sink.
    if (!eq) {
        if (printer) printer->startPage();
        drawFooter(1);
        if (printer) printer->endPage();
        return 1;
    }

    const RenderScope pass(eq, context);
    const NoMarkHighlight noMarks(eq);
    // widestLine and the placements are in equation units at scale 1; s converts them to page
    // units.
    const float width = eq->widestLine;
    const float s = PrintScale(setup.scaleIndex, W, width, m);
    float x0 = m;
    // Option 1 centres the scaled width on the page, and option 2 puts its right end at the right
    // margin. Any other value keeps the left margin.
    switch (eq->settings.options[EqLayoutSettings::OptLineAlignment]) {
    case 1: x0 = (W - s * width) / 2; break;
    case 2: x0 = W - m - s * width; break;
    default: break;
    }
    // The gap is a spacing factor times the font size, so it is in equation units and is scaled by
    // s like the lines.
    const float gap = SpacingOf(eq, SpacingLineGap) * eq->settings.fontSize;
    const float available = H - 2 * m;

    float y0 = m;
    if (setup.centred) {
        x0 = (W - s * width) / 2;
        // The height of the lines on the first page, broken as printing
        // breaks them; centred down the page only when every line is there.
        float used = 0, y = 0;
        bool onePage = true, holdsLine = false;
        for (const LinePlacement& p : eq->placements) {
            const float J = (p.ascent + p.descent) * s;
            // This is the same break test as the print loop below, so the height measured here is
            // that of the first printed page. A first line taller than the page still counts as
            // fitting.
            if (available < y + J && holdsLine) {
                onePage = false;
                break;
            }
            used = y + J;
            y += J + s * gap;
            holdsLine = true;
        }
        // used ends at the last line's descent, without its trailing gap. Example: available 1109
        // and two lines of 200 with a gap of 20 give used 420 and y0 = m + 344.5.
        if (onePage) y0 = m + std::max(0.0f, (available - used) / 2);
    }

    // Translation comes before scaling, so the offset is in page units and everything drawn
    // afterwards is in equation units.
    g.TranslateTransform(x0, y0);
    g.ScaleTransform(s, s);

    int pages = 1;
    float y = 0;
    if (printer) {
        printer->startPage();
        bool pageHoldsLine = false;
        for (const LinePlacement& p : eq->placements) {
            const float J = (p.ascent + p.descent) * s;
            // A line moves to a new page only when the current page already holds a line, so a
            // line taller than the whole area is still drawn, alone on its page.
            if (available < y + J && pageHoldsLine) {
                drawFooter(pages);
                ++pages;
                printer->endPage();
                printer->startPage();
                // y is in page units while the graphics is scaled by s, so -y / s shifts the
                // drawing up by the height, gaps included, of the lines on the page just ended.
                g.TranslateTransform(0, -y / s);
                // The new page's running height starts with this line and its gap.
                y = J + s * gap;
            } else {
                y += J + s * gap;
            }
            DrawElement(p.head, g, p.x, p.y, nullptr, 1.0f, false);
            pageHoldsLine = true;
        }
        drawFooter(pages);
        printer->endPage();
    } else {
        for (const LinePlacement& p : eq->placements) {
            // The preview adds each line's following gap before testing, so a line is drawn only
            // while its bottom plus that gap stays inside the available height.
            y += (p.ascent + p.descent + gap) * s;
            if (!(available > y)) break;
            DrawElement(p.head, g, p.x, p.y, nullptr, 1.0f, false);
        }
        drawFooter(1);
    }
    g.SetTransform(start);
    return pages;
}

}  // namespace toliva
