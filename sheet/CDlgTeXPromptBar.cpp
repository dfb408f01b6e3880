/*
 * Draws and drives a frameless, non-activating tool window that shows one page of TeX command
 * candidates with rendered previews, plus the owner-side driver that shows it, routes keys to it
 * and delivers picks. The bar reads its look from the registry when built, keeps it in bounds
 * through setLook, and writes it back each time the context menu closes. Use counts are saved in
 * the destructor. Each new typed text ranks the candidates and redraws one cached image in
 * RebuildBitmap, which paintEvent copies to the screen and then tints the pressed cell. A
 * preview's fitted scale is cached in its candidate, and any change to font, size or list sets
 * previewScale to -1 to force a new layout. TeXPromptDriver keeps the 0/1/2 mode, places the bar
 * under the sheet's or source window's caret and hands focus back, since the bar never takes it.
 */
#include "sheet/CDlgTeXPromptBar.h"

#include "editing/EditDialogs.h"
#include "editing/VirtualKeys.h"
#include "model/draw/EqOutput.h"
#include "model/tree/EqModel.h"
#include "platform/AppContext.h"
#include "platform/DialogService.h"
#include "platform/Folders.h"
#include "platform/LangTable.h"
#include "platform/RegKey.h"
#include "platform/RegSettings.h"
#include "platform/gdiplus/Graphics.h"
#include "sheet/CKwEESheet.h"
#include "uikit/CKwMenu.h"
#include "uikit/KitDialogs.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace toliva {

namespace {

// Reads a COLORREF-style word with red in the low byte and blue in the third. Bits above 24 are
// ignored, so 0x0000FF gives pure red.
QColor colourOf(uint32_t colorref, int alpha = 255) {
    return QColor(int(colorref & 0xFF), int((colorref >> 8) & 0xFF), int((colorref >> 16) & 0xFF), alpha);
}

// Inverse of colourOf: alpha is dropped and the top byte of the result is always zero.
uint32_t colorrefOf(const QColor& c) {
    return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
}

// Captions of the context menu (group "gTPB") in the application's language,
// with the English text when the language file lacks one.
QString menuCaption(LangTable& table, int item) {
    // Indexed by item minus one. Items outside 1 to 12 get no English fallback and return whatever
    // the language file gave, possibly empty.
    static const char* const kEnglish[] = {
        "Previous Page",       "Next Page", "First Page",           "Candidates per Page",
        "Appearance",          "Font...",   "Label Band Colour...", "Preview Band Colour...",
        "Separator Colour...", "Flat Look", "Default Look",         "Preview Size..."};
    QString text = LoadLangString(table, QStringLiteral("gTPB"), item);
    if (text.isEmpty() && item >= 1 && item <= 12) text = QLatin1String(kEnglish[item - 1]);
    return text;
}

// The look as stored; a value without a default of its own starts as
// PromptBarLook's field does. The load keeps the colours' 24 bits; setLook
// keeps the rest in bounds.
using LookRow = RegSetting<PromptBarLook>;
// FontBold's row default of 0 differs from the struct's 400. CreateBarFont maps any weight of 0 or
// below to 400, so an absent value still draws at normal weight.
const LookRow kLookRows[] = {
    {.name = "FontFace", .field = &PromptBarLook::fontFace},
    {.name = "FontSize", .field = &PromptBarLook::fontSize},
    {.name = "FontItalic", .field = &PromptBarLook::fontItalic},
    {.name = "FontBold", .field = &PromptBarLook::fontBold, .def = 0},
    {.name = "SampleSize", .field = &PromptBarLook::sampleSize},
    {.name = "SepLineClr", .field = &PromptBarLook::sepLineClr, .mask = 0xFFFFFF},
    {.name = "TitleBkClr", .field = &PromptBarLook::titleBkClr, .mask = 0xFFFFFF},
    {.name = "EMFBkClr", .field = &PromptBarLook::emfBkClr, .mask = 0xFFFFFF},
    {.name = "TexTClr", .field = &PromptBarLook::texTClr, .mask = 0xFFFFFF},
    {.name = "CandidateN", .field = &PromptBarLook::candidateN},
    {.name = "FlatApp", .field = &PromptBarLook::flatApp},
};

}  // namespace

// ---- the bar

CDlgTeXPromptBar::CDlgTeXPromptBar(AppContext& app, const RenderContext& render, TeXPromptOwner* owner,
                                   QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      m_app(app),
      m_render(render),
      m_owner(owner) {
    // Together with WindowDoesNotAcceptFocus, showing the bar leaves keyboard focus in the editor
    // where typing goes on.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    SetDefaultLayoutSettings(previewStyle);
    CandidateFiles files;
    files.shipped = programFolder() + dataName(QStringLiteral("Dat\\KwTCMData.dat"));
    // files.user stays empty when the app has no per-user folder.
    if (!app.userFolder.isEmpty()) files.user = app.userFolder + QStringLiteral("KwTCMData.dat");
    m_list.setFiles(files);
    // Mode 1 reads the registry and goes through setLook, which also builds the font; the real
    // size is set by the first RebuildBitmap.
    PromptBarSettings(1);
    resize(100, 10);
}

CDlgTeXPromptBar::~CDlgTeXPromptBar() {
    // A failed write keeps the old copy; nothing to tell the user on the way out.
    m_list.SaveCandidates();
}

void CDlgTeXPromptBar::CreateBarFont() {
    m_font = QFont(m_look.fontFace);
    // A LOGFONT height: negative is the character height, positive the
    // cell height; both taken as pixels here.
    m_font.setPixelSize(std::max(1, std::abs(m_look.fontSize)));
    m_font.setItalic(m_look.fontItalic != 0);
    // Weights of 0 or below become 400. Other values pass straight through, as QFont::Weight uses
    // the same 100 to 900 numbers as LOGFONT, with Normal at 400.
    m_font.setWeight(QFont::Weight(m_look.fontBold <= 0 ? 400 : m_look.fontBold));
    // Cell widths follow the font and previews are fitted to the cells, so every cached scale is
    // dropped.
    for (TeXCandidate& c : m_list.candidates()) c.previewScale = -1.0f;
}

void CDlgTeXPromptBar::setLook(const PromptBarLook& look) {
    m_look = look;
    // A registry value of 0 becomes 1 cell, and 50 becomes kMaxCandidateN (20).
    m_look.candidateN = std::clamp(m_look.candidateN, 1, kMaxCandidateN);
    // NaN fails both comparisons and also resets to 12. Note that the lower bound here is 1, not
    // kMinSampleSize.
    if (!(m_look.sampleSize >= 1.0f && m_look.sampleSize <= kMaxSampleSize)) m_look.sampleSize = 12.0f;
    m_look.fontSize = std::clamp(m_look.fontSize, -200, 200);
    m_look.fontBold = std::clamp(m_look.fontBold, 0, 1000);
    // Normalised to 0 or 1, so the menu's toggle and check mark see only those two values.
    m_look.flatApp = m_look.flatApp ? 1 : 0;
    // The list's page size is set before the font is rebuilt, so the next ranking and drawing
    // agree on the cell count.
    m_list.setCandidatesPerPage(m_look.candidateN);
    CreateBarFont();
}

void CDlgTeXPromptBar::PromptBarSettings(int mode) {
    // Builds a default look but carries over the cells per page and the preview size.
    if (mode == 0) {
        PromptBarLook look;
        look.candidateN = m_look.candidateN;
        look.sampleSize = m_look.sampleSize;
        setLook(look);
        return;
    }
    // The key is opened for every mode but 0. Modes other than 1 and 2 then do nothing.
    RegKey key;
    OpenRegKey(QLatin1String(kRegistryKey), key);
    if (mode == 1) {
        PromptBarLook look;
        LoadRegSettings(key, kLookRows, look);
        // An empty face from the registry falls back to the struct's default face.
        if (look.fontFace.isEmpty()) look.fontFace = PromptBarLook{}.fontFace;
        setLook(look);
    } else if (mode == 2) {
        // m_look is written as it stands.
        SaveRegSettings(key, kLookRows, m_look);
    }
}

void CDlgTeXPromptBar::LoadCandidates() {
    m_list.ReloadCandidates();
    // Reloaded candidates are laid out afresh at the next RebuildBitmap.
    for (TeXCandidate& c : m_list.candidates()) c.previewScale = -1.0f;
}

bool CDlgTeXPromptBar::SetTypedText(const QString& text) {
    if (text.isEmpty()) return false;
    // An unchanged text still returns true, but without ranking, redrawing or repainting.
    if (text != m_typed) {
        m_typed = text;
        RankCandidates();
        RebuildBitmap();
        update();
    }
    return true;
}

void CDlgTeXPromptBar::RankCandidates() {
    // The candidate files are read by the first ranking. When this call is the one that loads
    // them, the fresh candidates get their scales reset.
    const bool wasLoaded = m_list.loaded();
    m_list.RankCandidates(m_typed);
    if (!wasLoaded && m_list.loaded())
        for (TeXCandidate& c : m_list.candidates()) c.previewScale = -1.0f;
}

int CDlgTeXPromptBar::PickCandidate(int number, QString* text) { return m_list.PickCandidate(number, text); }

void CDlgTeXPromptBar::placeAndReturnFocus() {
    if (!m_owner) return;
    // Refreshes the caret point before placing, then gives focus back. With no owner, neither
    // happens.
    m_owner->PlacePromptBar(true);
    m_owner->ReturnFocus();
}

void CDlgTeXPromptBar::MovePage(int step) {
    // When the list reports that the page did not change, nothing is redrawn or moved.
    if (!m_list.MovePage(step)) return;
    RebuildBitmap();
    update();
    placeAndReturnFocus();
}

bool CDlgTeXPromptBar::TurnPageByKey(int step) {
    // While only the backslash is typed, comma and period return false, so the key is typed as
    // text.
    if (m_typed == QLatin1String("\\")) return false;
    MovePage(step);
    return true;
}

void CDlgTeXPromptBar::RebuildAndPlace() {
    RebuildBitmap();
    update();
    placeAndReturnFocus();
}

void CDlgTeXPromptBar::MakePreview(TeXCandidate& c) {
    // Set before reading, so a text that yields no preview is not read again on every rebuild. In
    // that case preview stays null and the cell shows only its label.
    c.previewTried = true;
    c.preview = ReadCandidatePreview(c.kind, c.text, previewStyle, texRead, expandReferences);
    c.previewScale = -1.0f;
}

void CDlgTeXPromptBar::RebuildBitmap() {
    const QFontMetrics fm(m_font);
    const int cells = m_list.shownCount();
    m_cellWidths.assign(size_t(cells), 0);
    QStringList labels;
    for (int i = 0; i < cells; ++i) {
        const int index = m_list.candidateInCell(i);
        // The label is the 1-based cell number, a dot and a backslash, then the candidate text.
        // For cell 2 with text frac it is "2.\frac"; an empty cell shows just "2.\".
        QString label = QStringLiteral("%1.\\").arg(i + 1);
        if (index >= 0) label += m_list.candidates()[size_t(index)].text;
        label.remove(QLatin1Char(' '));
        const int extent = fm.horizontalAdvance(label);
        // An extent of 39 gives 50 (kMinCellWidth), 40 gives 50, and 60 gives 70.
        m_cellWidths[size_t(i)] = extent < 40 ? kMinCellWidth : extent + 10;
        labels << label;
    }
    // The label band is the font height plus 6 pixels.
    const int h = fm.height() + 6;
    int width = 0;
    for (int w : m_cellWidths) width += w;
    // An empty list still shows an (empty) bar of one cell's width.
    width = std::max(width, kMinCellWidth);
    // With a font height of 20, h is 26 and the height is int(26 * 2.5 + 16) = 81.
    const int height = int(h * 2.5 + 16);
    m_bandHeight = h;

    m_bitmap = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    m_bitmap.fill(Qt::white);
    {
        // The lock is held for all painting and preview layout into the image. It is recursive, so
        // code called under it may take it again.
        const std::lock_guard<std::recursive_mutex> lock(m_app.drawingLock);
        QPainter p(&m_bitmap);
        p.fillRect(0, 0, width, h, colourOf(m_look.titleBkClr));
        const QRect band(0, h + 1, width, height - h - 1);
        // The flat look fills the band opaque. The default look blends the colour over the white
        // fill, from alpha 100 at the top to 50 at the bottom.
        if (m_look.flatApp) {
            p.fillRect(band, colourOf(m_look.emfBkClr));
        } else {
            QLinearGradient g(0, h + 1, 0, height);
            g.setColorAt(0, colourOf(m_look.emfBkClr, 100));
            g.setColorAt(1, colourOf(m_look.emfBkClr, 50));
            p.fillRect(band, g);
        }
        p.setFont(m_font);
        p.setPen(colourOf(m_look.texTClr));
        int x = 0;
        for (int i = 0; i < cells; ++i) {
            const int w = m_cellWidths[size_t(i)];
            p.drawText(QRect(x, 3, w, fm.height()), Qt::AlignHCenter | Qt::AlignTop, labels[i]);
            x += w;
        }

        // The previews.
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // The UI scale is clamped to 1 to 2 and multiplied by the preview size. A scale of 1.5
        // with size 12 gives a base of 18.
        const float base = std::clamp(m_app.uiScale, 1.0f, 2.0f) * m_look.sampleSize;
        gp::PainterGraphics graphics(&p);
        graphics.SetSmoothingMode(gp::SmoothingModeAntiAlias);
        graphics.SetTextRenderingHint(gp::TextRenderingHintAntiAlias);
        x = 0;
        for (int i = 0; i < cells; ++i) {
            const int w = m_cellWidths[size_t(i)];
            const int index = m_list.candidateInCell(i);
            if (index >= 0) {
                TeXCandidate& c = m_list.candidates()[size_t(index)];
                if (!c.previewTried) MakePreview(c);
                if (c.preview) {
                    EqModel* eq = c.preview.get();
                    // Layout runs only while the scale is unset; later rebuilds reuse the cached
                    // scale and half sizes.
                    if (c.previewScale < 0) {
                        // size2 keeps its ratio to fontSize. A style with fontSize 12 and size2 8
                        // becomes 18 and 12 at base 18.
                        if (eq->settings.fontSize > 0) eq->settings.size2 *= base / eq->settings.fontSize;
                        eq->settings.fontSize = base;
                        // Laid out at scale 1 only to learn widestLine and totalHeight.
                        LayoutForOutput(m_render, &graphics, eq, gp::PointF{0, 0}, 1.0f);
                        const float pw = std::max(eq->widestLine, 1.0f);
                        const float ph = std::max(eq->totalHeight, 1.0f);
                        // The width is fitted to the cell less base, and the height to the area
                        // below the band plus 20 less base. Example: w 70, base 18, pw 26 gives
                        // 52/26 = 2; height 81, h 26, ph 19 gives 57/19 = 3; the minimum is 2, the
                        // cap keeps 2, and ph 19 is not above 36, so the scale stays 2.
                        float scale = std::min((float(w) - base) / pw, (float(height - h + 20) - base) / ph);
                        scale = std::min(scale, 2.0f);
                        if (2 * base < ph) scale *= 0.75f;
                        // A cell narrower than the base size still shows a small preview.
                        scale = std::max(scale, 0.05f);
                        c.previewScale = scale;
                        c.previewHalfWidth = pw * scale / 2;
                        c.previewHalfHeight = ph * scale / 2;
                    }
                    // Centred horizontally in the cell and vertically at the middle of the span
                    // from h to the bottom.
                    const gp::PointF origin{float(x) + float(w) / 2 - c.previewHalfWidth,
                                            float(h + height) / 2 - c.previewHalfHeight};
                    p.save();
                    // Clipped to this cell below the band, so a wide preview cannot spill onto its
                    // neighbours or the labels.
                    p.setClipRect(QRect(x, h + 1, w, height - h - 1));
                    DrawEquation(m_render, origin, graphics, eq, c.previewScale, false, false);
                    p.restore();
                }
            }
            x += w;
        }

        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(colourOf(m_look.sepLineClr), 1));
        p.setBrush(Qt::NoBrush);
        x = 0;
        // A full-height separator follows every cell but the last; the frame then closes the outer
        // edges.
        for (int i = 0; i + 1 < cells; ++i) {
            x += m_cellWidths[size_t(i)];
            p.drawLine(x, 0, x, height - 1);
        }
        p.drawRect(0, 0, width - 1, height - 1);
    }
    // The widths may have changed, so any mark is cleared.
    m_marked = 0;
    // Fixed to the image size, so the widget is exactly as large as the picture.
    setFixedSize(width, height);
}

// The edges are strict, so x on a separator, or at 0, hits nothing. With widths 50 and 70, x 50
// gives 0, x 51 gives 2, and x 120 gives 0.
int CDlgTeXPromptBar::HitTestCell(int x) const {
    int left = 0;
    for (size_t i = 0; i < m_cellWidths.size(); ++i) {
        const int right = left + m_cellWidths[i];
        if (x > left && x < right) return int(i) + 1;
        left = right;
    }
    return 0;
}

void CDlgTeXPromptBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Before the first RebuildBitmap there is no image, so the widget is painted white.
    if (m_bitmap.isNull()) {
        p.fillRect(rect(), Qt::white);
        return;
    }
    p.drawImage(0, 0, m_bitmap);
    if (m_marked >= 1 && m_marked <= int(m_cellWidths.size())) {
        int left = 0;
        // The marked cell's left edge is the sum of the widths of the cells before it.
        for (int i = 0; i + 1 < m_marked; ++i) left += m_cellWidths[size_t(i)];
        p.setRenderHint(QPainter::Antialiasing);
        // kMarkFill is read with alpha in the top byte, then red, green and blue, which is not the
        // COLORREF order colourOf uses.
        const QColor fill(int((kMarkFill >> 16) & 0xFF), int((kMarkFill >> 8) & 0xFF), int(kMarkFill & 0xFF),
                          int(kMarkFill >> 24));
        p.fillRect(QRect(left, 0, m_cellWidths[size_t(m_marked - 1)], m_bitmap.height()), fill);
    }
}

void CDlgTeXPromptBar::mousePressEvent(QMouseEvent* event) {
    const int x = int(event->position().x());
    if (event->button() == Qt::LeftButton) {
        // A press on a separator leaves nothing marked, so the drag and release that follow do
        // nothing.
        m_marked = HitTestCell(x);
        update();
    } else if (event->button() == Qt::RightButton) {
        // The menu opens on press, not release.
        ShowContextMenu(event->globalPosition().toPoint());
    }
}

void CDlgTeXPromptBar::mouseMoveEvent(QMouseEvent* event) {
    if (!m_marked) return;
    const int hit = HitTestCell(int(event->position().x()));
    // Passing over a separator or off the bar keeps the last marked cell, since only hits above 0
    // move the mark.
    if (hit > 0 && hit != m_marked) {
        m_marked = hit;
        update();
    }
}

void CDlgTeXPromptBar::mouseReleaseEvent(QMouseEvent* event) {
    // Only a left release after a marked press picks. The mark is cleared before the owner is
    // told.
    if (event->button() != Qt::LeftButton || !m_marked) return;
    const int number = m_marked;
    m_marked = 0;
    update();
    if (m_owner) m_owner->PickPromptCandidate(number);
}

// ---- the context menu

void CDlgTeXPromptBar::ShowContextMenu(QPoint screenPoint) {
    LangTable table(m_app.languageCode(), QStringLiteral("LANG_08.xml"));
    CKwMenu menu(this);
    // Back and first page are offered only when the list's page start is past 0.
    const bool notFirst = m_list.pageStart() > 0;
    if (notFirst) menu.AppendItem(MF_STRING, IdPrevPage, menuCaption(table, 1), QStringLiteral("menu\\PrevPage"));
    menu.AppendItem(MF_STRING, IdNextPage, menuCaption(table, 2), QStringLiteral("menu\\NextPage"));
    if (notFirst) menu.AppendItem(MF_STRING, IdFirstPage, menuCaption(table, 3));
    menu.AppendItem(MF_SEPARATOR, 0, QString());
    CKwMenu* cells = menu.AppendPopup(MF_STRING, menuCaption(table, 4));
    // Items 4 to 9 use ids 14 to 19. A registry count outside 4 to 9 leaves none checked.
    for (int n = 4; n <= 9; ++n)
        cells->AppendItem(n == m_look.candidateN ? MF_CHECKED : MF_STRING, IdCells4 + unsigned(n - 4),
                          QString::number(n));
    menu.AppendItem(MF_SEPARATOR, 0, QString());
    CKwMenu* look = menu.AppendPopup(MF_STRING, menuCaption(table, 5));
    look->AppendItem(MF_STRING, IdFont, menuCaption(table, 6), QStringLiteral("menu\\Font"));
    look->AppendItem(MF_STRING, IdPreviewSize, menuCaption(table, 12), QStringLiteral("menu\\FontSize"));
    look->AppendItem(MF_SEPARATOR, 0, QString());
    look->AppendItem(MF_STRING, IdTitleColour, menuCaption(table, 7), QStringLiteral("menu\\Color"));
    look->AppendItem(MF_STRING, IdPreviewColour, menuCaption(table, 8), QStringLiteral("menu\\Color"));
    look->AppendItem(MF_STRING, IdSeparatorColour, menuCaption(table, 9), QStringLiteral("menu\\Color"));
    look->AppendItem(MF_SEPARATOR, 0, QString());
    look->AppendItem(m_look.flatApp ? MF_CHECKED : MF_STRING, IdFlat, menuCaption(table, 10));
    look->AppendItem(MF_SEPARATOR, 0, QString());
    look->AppendItem(MF_STRING, IdDefaults, menuCaption(table, 11));

    // Any result, including 0 for a dismissed menu, goes to RunMenuCommand. The look is written
    // after every menu use.
    const unsigned chosen = trackMenu ? trackMenu(menu, screenPoint) : menu.TrackPopupMenu(screenPoint);
    RunMenuCommand(chosen);
    PromptBarSettings(2);
}

void CDlgTeXPromptBar::RunMenuCommand(unsigned id) {
    auto forgetSizes = [this] {
        for (TeXCandidate& c : m_list.candidates()) c.previewScale = -1.0f;
    };
    switch (id) {
    // The menu ids map to MovePage steps: 1 is back, 2 is forward, 0 is the first page.
    case IdPrevPage: MovePage(1); return;
    case IdNextPage: MovePage(2); return;
    case IdFirstPage: MovePage(0); return;
    case IdFont: {
        FontDialogRequest request;
        request.font = m_font;
        request.colour = colourOf(m_look.texTClr);
        request.effects = true;
        request.owner = this;
        FontDialogResult result;
        if (!dialogService().pickFont(request, &result)) return;
        m_look.fontFace = result.font.family();
        // A pixel size is preferred. A point size is converted at 96 dpi, so 12 pt gives 16 px,
        // stored negative as a character height.
        if (result.font.pixelSize() > 0) {
            m_look.fontSize = -result.font.pixelSize();
        } else if (result.font.pointSizeF() > 0) {
            m_look.fontSize = -std::max(1, int(std::lround(result.font.pointSizeF() * 96.0 / 72.0)));
        }
        m_look.fontItalic = result.font.italic() ? 1 : 0;
        // The raw weight is stored; setLook clamps it to 0 to 1000 and rebuilds the font, which
        // also resets the preview scales.
        m_look.fontBold = int(result.font.weight());
        if (result.colour.isValid()) m_look.texTClr = colorrefOf(result.colour);
        setLook(m_look);
        RebuildAndPlace();
        return;
    }
    case IdPreviewSize: {
        LangTable table(m_app.languageCode(), QStringLiteral("LANG_08.xml"));
        StringRequest request;
        request.title = LoadLangString(table, QStringLiteral("gDLG"), 1);
        request.prompt = LoadLangString(table, QStringLiteral("gDLG"), 2);
        // %g shows 12 rather than 12.000000.
        request.text = QString::asprintf("%g", double(m_look.sampleSize));
        UnavailableEditDialogs unavailable(m_app.languageCode());
        // Without a dialogs hook, the fallback service is asked; that service tells the user the
        // input is not available.
        EditDialogService& service = dialogs ? *dialogs : static_cast<EditDialogService&>(unavailable);
        if (!service.askString(request)) return;
        bool ok = false;
        float size = request.text.trimmed().toFloat(&ok);
        // "abc" reads as 0 and is clamped up to 12; "100" is clamped down to 60.
        if (!ok || !std::isfinite(size)) size = 0;  // text that is no number reads as 0
        m_look.sampleSize = std::clamp(size, kMinSampleSize, kMaxSampleSize);
        forgetSizes();
        RebuildAndPlace();
        return;
    }
    case IdTitleColour:
    case IdPreviewColour:
    case IdSeparatorColour: {
        uint32_t* colour = id == IdTitleColour     ? &m_look.titleBkClr
                           : id == IdPreviewColour ? &m_look.emfBkClr
                                                   : &m_look.sepLineClr;
        // The ids are consecutive, so title, preview and separator use custom-colour groups 11, 12
        // and 13.
        const int group = 11 + int(id - IdTitleColour);
        uint32_t chosen = *colour;
        if (!PickColourWithCustomColours(chosen, group, QLatin1String(kCustomColourKey), true)) return;
        *colour = chosen & 0xFFFFFF;
        RebuildAndPlace();
        return;
    }
    case IdFlat:
        // Only the band's fill changes, so the preview scales are kept.
        m_look.flatApp = m_look.flatApp ? 0 : 1;
        RebuildAndPlace();
        return;
    case IdDefaults:
        // Mode 0 goes through setLook, which rebuilds the font and drops every preview scale.
        PromptBarSettings(0);
        RebuildAndPlace();
        return;
    default:
        // Ids 14 to 19 give 4 to 9 cells. Any other id, including 0, is ignored.
        if (id >= IdCells4 && id <= IdCells4 + 5) {
            m_look.candidateN = 4 + int(id - IdCells4);
            m_list.setCandidatesPerPage(m_look.candidateN);
            RebuildAndPlace();
        }
        return;
    }
}

// ---- the view's side

TeXPromptDriver::TeXPromptDriver(AppContext& app, CDlgTeXPromptBar* bar, CKwEESheet* sheet)
    : m_app(app), m_bar(bar), m_sheet(sheet) {
    // Done here because the bar is built before its driver.
    if (m_bar) m_bar->setOwner(this);
}

void TeXPromptDriver::ShowPromptBar(const QString& text, int mode) {
    if (!m_bar) return;
    // Hiding also resets the mode, so later keys are not taken by the bar.
    if (mode == 0 || text.isEmpty()) {
        m_bar->hide();
        m_mode = 0;
        return;
    }
    const bool enabled =
        (mode == 1 && m_app.option(OptPromptForSheet)) || (mode == 2 && m_app.option(OptPromptForSource));
    // A disabled mode returns at once, leaving the bar's visibility and m_mode as they were.
    if (!enabled) return;
    // The text is drawn before showing, and placement comes after, so it uses the bar's new width.
    m_bar->SetTypedText(text);
    m_mode = mode;
    m_bar->show();
    PlacePromptBar(false);
}

// More than one character means a backslash and at least one letter. Callers have already checked
// m_bar.
bool TeXPromptDriver::namesCommand() const { return m_bar->typedText().size() > 1; }

bool TeXPromptDriver::IsPromptBarShowingForSheet() const { return m_bar && m_bar->isVisible() && m_mode == 1; }

bool TeXPromptDriver::PromptBarKeyDown(int key, bool ctrl, bool shift, bool alt) {
    // Returning false lets the editor handle the key as usual.
    if (!m_bar || !m_bar->isVisible() || m_mode == 0 || ctrl || shift || alt) return false;
    switch (key) {
    case vk::Escape:
        m_bar->hide();
        // The mode is cleared only after MovePage, so its placement and focus return still see the
        // current mode.
        m_bar->MovePage(0);
        m_mode = 0;
        return true;
    case vk::Home: m_bar->MovePage(0); return true;
    case vk::Prior:
    case vk::Up: m_bar->MovePage(3); return true;
    case vk::Next:
    case vk::Down: m_bar->MovePage(4); return true;
    case vk::OemComma: return m_bar->TurnPageByKey(1);
    case vk::OemPeriod: return m_bar->TurnPageByKey(2);
    // A lone backslash names nothing yet: a space or digit after it is
    // typed (as in "\ "), the bar then giving way.
    case vk::Space: return namesCommand() && PickPromptCandidate(1);
    default:
        // Key codes for digits equal their ASCII characters. 0 is outside 1 to CandidateN, so
        // PickCandidate gives -1 and the key is typed.
        if (key >= '0' && key <= '9') return namesCommand() && PickPromptCandidate(key - '0');
        return false;
    }
}

bool TeXPromptDriver::PickPromptCandidate(int number) {
    if (!m_bar) return false;
    QString text;
    const int kind = m_bar->PickCandidate(number, &text);
    // -1 means an empty cell or a number out of range; nothing is inserted.
    if (kind == -1) return false;
    // Mode 2 goes to the source callback. Any other mode, including 0, goes to the sheet, which
    // also gets focus back.
    if (m_mode == 2) {
        if (insertIntoSource) insertIntoSource(kind, text);
    } else if (m_sheet) {
        m_sheet->AcceptTeXCandidate(text, kind);
        m_sheet->setFocus(Qt::OtherFocusReason);
    }
    return true;
}

void TeXPromptDriver::PlacePromptBar(bool refreshCaretPoint) {
    if (!m_bar) return;
    QPoint at;
    if (m_mode == 2) {
        // Without a caret callback, the bar is not moved in mode 2.
        if (!sourceCaretPoint) return;
        at = sourceCaretPoint(refreshCaretPoint);
    } else if (m_sheet) {
        at = m_sheet->GetCaretScreenPoint();
    } else {
        return;
    }
    // Kept inside the right edge of the virtual screen.
    QScreen* screen = QGuiApplication::screenAt(at);
    // Falls back to the primary screen when the caret point lies on no screen.
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect desktop = screen->virtualGeometry();
        // With the desktop's right edge at 1919, a width of 300 and x 1800, x becomes 1620. y is
        // never adjusted.
        if (at.x() + m_bar->width() > desktop.right() + 1) at.setX(desktop.right() + 1 - m_bar->width());
        // A bar wider than the desktop is then pinned to its left edge.
        at.setX(std::max(at.x(), desktop.left()));
    }
    m_bar->move(at);
}

void TeXPromptDriver::ReturnFocus() {
    // Mirrors PickPromptCandidate: mode 2 focuses the source window, and any other mode the sheet.
    if (m_mode == 2) {
        if (focusSource) focusSource();
    } else if (m_sheet) {
        m_sheet->setFocus(Qt::OtherFocusReason);
    }
}

}  // namespace toliva
