// The tile sheet's window: state, rendering, scrolling, hit testing and the
// mouse. The commands of the context menu are in CKwCTSheetCommands.cpp, the
// extension host in CKwCTSheetExtension.cpp.
#include "library/ui/CKwCTSheet.h"

#include "library/data/FormulaPicture.h"
#include "library/data/LibraryContext.h"
#include "library/ui/TileSheetLayout.h"
#include "platform/AppContext.h"
#include "platform/LangTable.h"
#include "platform/WorkAside.h"
#include "uikit/CKwEMF.h"
#include "uikit/Utilities.h"

#include <QCoreApplication>
#include <QDrag>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include "editing/ClipboardFormats.h"
#include "model/layout/PassStop.h"
#include "model/layout/RenderContext.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqStream.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>

namespace toliva {

namespace {

// Shows a library's equation items in a scrolling widget, either as a vertical list (notes or a
// book page with a header) or as a sheet of tiles. The layout is drawn off screen into a cached
// image, and paintEvent only copies that image. Each render lays out the items, draws the due
// pictures of the items shown within a time slice, and lays out again until no picture was drawn
// in place. Larger pictures are drawn on worker threads and come back through pictureDrawnAside or
// TakePicturesDrawnAside. The mouse handlers hit-test against the cell rectangles stored in the
// items during the last render, and they share the selection, press and drag flags.
QColor fromColorRef(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// Used for the rule lines, the tile borders, the outline of a pressed header button and the fill
// of a selected tile or caption.
const QColor kRuleColour = fromColorRef(0xFAD2C8);
// Fill for the current list row and the pressed header button.
const QColor kSelectedCell = fromColorRef(0xFFE6E6);

// item.cell holds left, top and an exclusive right and bottom, while QRect's corner is inclusive,
// hence the -1. For example, cell {10,20,110,70} gives a rectangle 100 wide and 50 high.
QRect cellRect(const CKwENH_EEL& item) {
    return QRect(QPoint(item.cell[0], item.cell[1]), QPoint(item.cell[2] - 1, item.cell[3] - 1));
}

// Inverse of cellRect: storing left plus width as the exclusive right makes the round trip exact,
// and HitTest reads these stored values.
void setCellRect(CKwENH_EEL& item, const QRect& r) {
    item.cell[0] = r.left();
    item.cell[1] = r.top();
    item.cell[2] = r.left() + r.width();
    item.cell[3] = r.top() + r.height();
}

// Text centred both ways, cut with an ellipsis, on one line.
void drawCentredText(QPainter& p, const QRect& r, const QString& text, const QFont& font, const QColor& colour,
                     Qt::Alignment align = Qt::AlignCenter) {
    p.save();
    p.setFont(font);
    p.setPen(colour);
    // The width is clamped to zero so that a client narrower than its margins never passes a
    // negative width.
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, std::max(0, r.width()));
    p.drawText(r, int(align) | Qt::TextSingleLine, shown);
    p.restore();
}

QFont pixelFont(const QString& family, int px) {
    QFont f(family);
    // Scaled sizes such as h - 3 can reach zero or below, and Qt ignores a pixel size that is not
    // positive, so it is kept at least 1.
    f.setPixelSize(std::max(1, px));
    return f;
}

}  // namespace

CKwCTSheet::CKwCTSheet(const TileSheetContext& context, uint8_t kind, TileSheetOwner* owner, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_owner(owner),
      m_list(std::make_unique<CKwENHList>(context.library, kind)) {
    // paintEvent always covers the whole widget, with the buffer or a white fill, so Qt need not
    // erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    setProperty("ctrlId", kControlId);
    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    // A provisional range that updateScrollBar replaces after the first render.
    m_scrollBar->setRange(0, 500);
    m_scrollBar->setTracking(false);
    // Qt has already moved the slider position when actionTriggered fires but has not yet applied
    // it. Setting the position to the m_scrollPos that OnVScroll chose makes that the value Qt
    // keeps.
    connect(m_scrollBar, &QScrollBar::actionTriggered, this, [this](int action) {
        int code = -1;
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub: code = kLineUp; break;
        case QAbstractSlider::SliderSingleStepAdd: code = kLineDown; break;
        case QAbstractSlider::SliderPageStepSub: code = kPageUp; break;
        case QAbstractSlider::SliderPageStepAdd: code = kPageDown; break;
        default: return;  // thumb tracking: no change until released
        }
        OnVScroll(code, 0);
        m_scrollBar->setSliderPosition(m_scrollPos);
    });
    // With tracking off, a thumb drag scrolls only once it is released, to the final thumb
    // position.
    connect(m_scrollBar, &QScrollBar::sliderReleased, this,
            [this]() { OnVScroll(kThumbPosition, m_scrollBar->sliderPosition()); });
    // Pictures for the next-page and previous-page header buttons, drawn by renderList.
    const QString icons = m_context.library.programFolder + QStringLiteral("icons/menu/");
    m_nextPicture = std::make_unique<CKwEMF>();
    m_prevPicture = std::make_unique<CKwEMF>();
    m_nextPicture->LoadFile(icons + QStringLiteral("NextPage.apx"));
    m_prevPicture->LoadFile(icons + QStringLiteral("PrevPage.apx"));
}

CKwCTSheet::~CKwCTSheet() {
    // The extension is unloaded before the cached buffer is freed.
    UnloadExtension();
    FreeCachedBitmap(m_buffer);
}

void CKwCTSheet::SetReady(bool ready) {
    m_ready = ready;
    // RenderBuffer does nothing while the sheet is not ready, so the sheet is drawn as soon as it
    // becomes ready.
    if (ready) RenderAndUpdate();
}

bool CKwCTSheet::LoadList(const QString& path) {
    const bool ok = m_list->Load(m_context.library, path);
    // The sheet is redrawn whether or not the load succeeded.
    RenderAndUpdate();
    return ok;
}

bool CKwCTSheet::LoadPage(const QString& path) {
    // Only a book page list takes pages. Everything below is cleared first, so any failure leaves
    // an empty page marked as changed.
    if (m_list->kind != kBookPageList) return false;
    for (QString& h : m_list->headers) h.clear();
    m_list->path.clear();
    m_list->RemoveAll();
    m_list->current = -1;
    m_list->changed = true;
    m_pressed = -1;
    // The check is case-sensitive: "a.dll" names a library, while "a.DLL" is read as a list file.
    const bool namesLibrary = path.size() > 3 && path.endsWith(QStringLiteral("dll"), Qt::CaseSensitive);
    if (namesLibrary && LoadExtension(path)) {
        // A bound extension supplies the page. The list keeps the path but becomes read-only, the
        // page is laid out anew and its title fills headers[0].
        m_list->path = path;
        m_list->readOnly = true;
        LayoutExtensionPage(true);
        GetPageTitle(&m_list->headers[0]);
        return true;
    }
    // The path did not bind, so any extension from an earlier page is let go.
    UnloadExtension();
    m_list->readOnly = false;
    if (namesLibrary) {
        // A library that did not bind is never read as a list: the page stays
        // empty, takes no edit and keeps no path, so nothing is ever saved
        // over the library.
        m_list->readOnly = true;
        m_list->changed = false;
        RenderAndUpdate();
        return false;
    }
    const QString file = LibraryFilePath(m_context.library, path);
    // Any other path is resolved through the library. A path that does not resolve returns false
    // with the page left empty.
    return !file.isEmpty() && m_list->Load(m_context.library, file);
}

void CKwCTSheet::RenderAndUpdate() {
    RenderBuffer();
    update();
}

// Draws the whole sheet, without the scroll bar, into the cached image and leaves the showing to
// update().
void CKwCTSheet::RenderBuffer() {
    if (!m_ready) return;
    // Clamped to at least 1 so that the cached bitmap is never requested with a zero size.
    m_client = QRect(0, 0, std::max(1, width() - m_scrollBar->width()), std::max(1, height()));
    QImage* buffer = GetCachedCompatibleBitmap(m_buffer, m_client.width(), m_client.height());
    if (!buffer) return;
    // The lock is recursive because the redraw below calls RenderBuffer again while this guard is
    // still held.
    std::lock_guard<std::recursive_mutex> lock(m_context.app.drawingLock);
    // Notes use the shared background from the settings, and other lists use their own colour.
    const uint32_t back = m_list->kind == kNotesList ? m_context.settings.notesBack : m_list->colour;
    buffer->fill(fromColorRef(back));
    {
        QPainter painter(buffer);
        painter.setRenderHint(QPainter::Antialiasing, false);
        if (m_list->kind == kTilesList) renderTiles(painter, m_client);
        else renderList(painter, m_client);
    }
    if (IsExtensionBound()) {
        SendPageRedraw();
        // The extension's page lies under the list's content, so its height is added to the scroll
        // range.
        m_contentHeight += float(GetPageHeight());
    }
    const int drawnAt = m_scrollPos;
    // updateScrollBar may pull m_scrollPos down to the new maximum. For example, if the content
    // was drawn at 500 and the maximum is now 300, the position becomes 300 and the sheet is drawn
    // once more.
    updateScrollBar();
    // The content shrank below the position it was drawn at: draw it again
    // where the scroll bar now stands (once; the content does not change).
    if (m_scrollPos != drawnAt && !m_redrawing) {
        // The flag stops a second nested redraw, because the content is the same the second time.
        m_redrawing = true;
        LayoutExtensionPage(false);
        RenderBuffer();
        m_redrawing = false;
    }
}

// A zero deadline is already expired, so the first frame draws no due pictures inline. Every later
// render gets kDuePictureSliceMs.
qint64 CKwCTSheet::dueSliceMs() {
    // The sheet's first frame shows at once: its pictures follow.
    if (m_firstRenderDone) return kDuePictureSliceMs;
    m_firstRenderDone = true;
    return 0;
}

// Returns true when at least one picture was drawn inline, which tells the caller that item
// heights changed and the layout must be made again.
bool CKwCTSheet::drawShownDuePictures(const std::vector<bool>& shown, const QDeadlineTimer& slice) {
    bool drew = false, left = false;
    for (size_t i = 0; i < shown.size() && i < m_list->items.size(); ++i) {
        CKwENH_EEL& item = *m_list->items[i];
        if (!shown[i] || !item.pictureDue) continue;
        // When the slice has run out, the remaining shown items wait. On the first frame this
        // happens at the first due item.
        if (slice.hasExpired()) {
            left = true;
            break;
        }
        // A large equation takes seconds to draw: aside, so that the window
        // answers meanwhile; the item shows once its picture is there.
        if (!m_drawnHere.count(&item) && drawPictureAside(&item)) continue;
        if (item.DrawDuePicture(m_context.library)) drew = true;
    }
    // The rest in a later turn of the event loop: the window answers
    // between the slices.
    if (left && !m_duePicturesPosted) {
        // m_duePicturesPosted keeps to one pending follow-up render, however many renders run out
        // of time.
        m_duePicturesPosted = true;
        QTimer::singleShot(0, this, [this] {
            m_duePicturesPosted = false;
            if (isVisible()) RenderAndUpdate();
        });
    }
    return drew;
}

void CKwCTSheet::renderList(QPainter& p, const QRect& client) {
    const float s = m_context.library.uiScale;
    const int h = TileSheetUIMetric(s);
    const QString fontName = m_context.library.uiFontName;
    ListLayoutInput in;
    in.client = client;
    in.scrollPos = m_scrollPos;
    in.uiScale = s;
    in.bookPage = m_list->kind == kBookPageList;
    // Items whose pictures are still due (added in haste, or left out of the
    // file) get them when first shown; each drawn picture moves the items
    // under it, so the layout is made again until the shown ones are drawn.
    const QDeadlineTimer slice(dueSliceMs());
    ListLayout layout;
    do {
        in.itemHeights.clear();
        for (auto& item : m_list->items) {
            // The height limit is effectively unbounded, and the width leaves a margin of 20
            // pixels.
            item->FitToBox(1.0e6f, float(client.width() - 20), 1.0f, s);
            in.itemHeights.push_back(item->GetHeight(s));
        }
        layout = LayoutList(in);
    } while (drawShownDuePictures(layout.visible, slice));
    p.setPen(kRuleColour);

    // The header rectangles are cleared on every pass, so a list that is not a book page, or a
    // page with no path, offers no button for OnLButtonDown to hit.
    for (QRect& r : m_headerButtons) r = QRect();
    m_header = QRect();
    if (in.bookPage) {
        m_header = layout.header;
        p.drawLine(client.left(), layout.headerBottom, client.right(), layout.headerBottom);
        const QRect band(QPoint(client.left(), layout.header.top() - 5), QPoint(client.right(), layout.headerBottom));
        const bool hasPage = !m_list->path.isEmpty();
        // Height of the book-name line at the top of the header band. For example, s = 1 gives 20
        // pixels and s = 2 gives 27.
        const int b = int(7.0f * s + 13.0f);
        if (hasPage) {
            const BookHeaderButtons buttons = LayoutBookHeader(band, s);
            for (int i = 0; i < 3; ++i) m_headerButtons[i] = buttons.button[i];
            // The pressed button is filled and outlined until the release in OnLButtonUp resets
            // m_pressedButton.
            if (m_pressedButton >= 0 && m_pressedButton < 3) {
                p.fillRect(m_headerButtons[m_pressedButton], kSelectedCell);
                p.drawRect(m_headerButtons[m_pressedButton].adjusted(0, 0, -1, -1));
            }
            m_nextPicture->DrawToDC(&p, m_headerButtons[2]);
            m_prevPicture->DrawToDC(&p, m_headerButtons[1]);
            drawCentredText(p, QRect(band.left() + 22, band.top() + b - 3, band.width() - 44, band.height() - b),
                            m_list->headers[0], pixelFont(fontName, int(5.0f * s) + h), Qt::black);
        }
        // With a page loaded, the owner's current book name is shown (empty without an owner).
        // Otherwise a text from the language table is shown.
        const QString bookName = hasPage ? (m_owner ? m_owner->CurrentBookName() : QString())
                                         : langText(QStringLiteral("LANG_11.xml"), QStringLiteral("gMSG_1"), 4);
        drawCentredText(p, QRect(band.left() + 22, band.top(), band.width() - 44, b), bookName,
                        pixelFont(fontName, h - int(2.0f * s)), QColor(0x00, 0x00, 0x8B));
        p.setPen(kRuleColour);
    }

    for (size_t i = 0; i < m_list->items.size(); ++i) {
        CKwENH_EEL& item = *m_list->items[i];
        // HitTest reads the stored cells, so a hidden item's cell is set to kHiddenCellRect
        // instead of keeping its place from an earlier scroll.
        if (!layout.visible[i]) {
            setCellRect(item, kHiddenCellRect);
            // Only the items shown keep their drawing.
            item.cache = QImage();
            continue;
        }
        const QRect& r = layout.cells[i];
        if (int(i) == m_list->current) p.fillRect(r, kSelectedCell);
        p.setPen(kRuleColour);
        p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        setCellRect(item, r);
        item.Draw(m_context.library, &p, r);
    }

    float footer = 0;
    if (in.bookPage && !m_list->headers[3].isEmpty()) {
        const QString text = langText(QStringLiteral("LANG_11.xml"), QStringLiteral("gPAG_0"), 1) + QLatin1Char(' ') +
                             m_list->headers[3];
        const QFont font = pixelFont(fontName, h - 3);
        const QRect box(client.left() + 2, layout.lastCellBottom + 17, client.width() - 4, int(100.0f * s));
        const QRect used = QFontMetrics(font).boundingRect(box, Qt::AlignCenter | Qt::TextSingleLine, text);
        drawCentredText(p, box, text, font, QColor(0x8B, 0x00, 0x00));
        footer = float(std::min(used.height(), box.height()) + 1);
    }
    m_contentHeight = ListLayoutFinish(layout, footer);
}

void CKwCTSheet::renderTiles(QPainter& p, const QRect& client) {
    const float s = m_context.library.uiScale;
    const int h = TileSheetUIMetric(s);
    TileLayoutInput in;
    in.client = client;
    in.scrollPos = m_scrollPos;
    in.uiScale = s;
    // A cell counts as shown when it overlaps the client vertically and is not the hidden
    // rectangle.
    const auto onScreen = [&](const QRect& r) {
        return r.bottom() >= client.top() && r.top() <= client.bottom() && r != kHiddenCellRect;
    };
    // As in a list: the shown tiles' due pictures first, then the layout
    // again.
    const QDeadlineTimer slice(dueSliceMs());
    TileLayout layout;
    std::vector<bool> shown;
    do {
        in.items.clear();
        for (auto& item : m_list->items) {
            item->FitToBox(1.0e6f, float(client.width() - 20), 1.0f, s);
            // A caption enters the layout with no size of its own and a caption flag, and a
            // picture enters with the tile size computed from it.
            if (item->IsCaption()) in.items.push_back({0, 0, true});
            else in.items.push_back(TileForPicture(item->GetWidth(), item->GetHeight(s)));
        }
        layout = LayoutTiles(in);
        shown.assign(layout.cells.size(), false);
        for (size_t i = 0; i < layout.cells.size(); ++i) shown[i] = onScreen(layout.cells[i]);
    } while (drawShownDuePictures(shown, slice));
    m_contentHeight = layout.contentHeight;
    // In single-click mode the current tile looks selected only while the button is held.
    // Otherwise the selection stays visible.
    const bool singleClick = m_context.app.option(OptSingleClickTiles);
    const int aero = m_context.settings.tilesAero;
    const int grad = m_context.settings.tilesGrad;

    for (size_t i = 0; i < m_list->items.size(); ++i) {
        CKwENH_EEL& item = *m_list->items[i];
        const QRect& r = layout.cells[i];
        if (!shown[i]) {
            setCellRect(item, kHiddenCellRect);
            continue;
        }
        setCellRect(item, r);
        const bool selectedLook = int(i) == m_list->current && (m_buttonDown || !singleClick);
        if (item.IsCaption()) {
            if (selectedLook) p.fillRect(r, kRuleColour);
            drawCentredText(p, r.adjusted(2, 0, 0, 0), item.title, pixelFont(m_context.library.uiFontName, h),
                            fromColorRef(item.colour), Qt::AlignLeft | Qt::AlignVCenter);
            continue;
        }
        const QRect inset = r.adjusted(2, 2, -2, -2);
        if (selectedLook) {
            p.fillRect(inset, kRuleColour);
        } else if (aero <= 0) {
            p.fillRect(QRect(inset.left(), inset.top() + 1, inset.width() - 1, inset.height() - 2),
                       fromColorRef(item.colour));
        } else {
            // The gradient runs from the item colour with alpha 35 - aero/3 to a shade at 75
            // percent with alpha aero + 35. For example, aero 30, grad 50 and an inset 80 pixels
            // high give alphas 25 and 65, with the stop at 16/80 = 0.2.
            const QColor base = fromColorRef(item.colour);
            QColor top = base;
            top.setAlpha((35 - aero / 3) & 0xFF);
            QColor deep(int(base.red() * 0.75f), int(base.green() * 0.75f), int(base.blue() * 0.75f),
                        (aero + 35) & 0xFF);
            const float th = float(std::max(1, inset.height()));
            const float mid = std::clamp((float(grad) * 32.0f / 100.0f) / th, 0.0f, 1.0f);
            QLinearGradient g(inset.topLeft(), inset.bottomLeft());
            g.setColorAt(0, top);
            g.setColorAt(mid, deep);
            g.setColorAt(1, deep);
            p.fillRect(inset, g);
        }
        p.setPen(kRuleColour);
        // The border is drawn inside the inset, and the item's picture one pixel further in.
        p.drawRect(inset.adjusted(0, 0, -1, -1));
        item.Draw(m_context.library, &p, inset.adjusted(1, 1, -1, -1));
    }
}

void CKwCTSheet::updateScrollBar() {
    // Example: content maximum 1200 with a page of 400 gives m_maxScroll = 800. The bar is
    // reconfigured only when the maximum or the page changes.
    const int maximum = ScrollRangeMaximum(m_contentHeight);
    const int page = m_client.height();
    if (maximum != m_scrollRangeMax || page != m_scrollPage) {
        m_scrollRangeMax = maximum;
        m_scrollPage = page;
        m_maxScroll = std::max(0, maximum - page);
        // Signals are blocked so that configuring the bar does not loop back into OnVScroll.
        m_scrollBar->blockSignals(true);
        m_scrollBar->setRange(0, m_maxScroll);
        m_scrollBar->setPageStep(std::max(1, page));
        m_scrollBar->setSingleStep(50);
        m_scrollBar->blockSignals(false);
    }
    // Clamps the position after the content shrinks. RenderBuffer compares this against the
    // position it drew at.
    if (m_scrollPos > m_maxScroll) m_scrollPos = m_maxScroll;
    m_scrollBar->blockSignals(true);
    m_scrollBar->setValue(m_scrollPos);
    m_scrollBar->blockSignals(false);
}

void CKwCTSheet::OnVScroll(int code, int thumbPos) {
    const int old = m_scrollPos;
    // ScrollTarget turns the code, or the thumb position for kThumbPosition, into a new position
    // within 0 to m_maxScroll.
    const int pos = ScrollTarget(code, old, thumbPos, m_maxScroll);
    m_scrollPos = pos;
    m_scrollBar->blockSignals(true);
    m_scrollBar->setValue(pos);
    m_scrollBar->blockSignals(false);
    // The extension page is laid out at the new position before the sheet is drawn.
    LayoutExtensionPage(false);
    RenderAndUpdate();
}

void CKwCTSheet::ScrollBy(int pixels) {
    const int pos = WheelTarget(pixels, m_scrollPos, m_maxScroll);
    // At either end the target does not change, so no redraw happens.
    if (pos == m_scrollPos) return;
    m_scrollPos = pos;
    m_scrollBar->blockSignals(true);
    m_scrollBar->setValue(pos);
    m_scrollBar->blockSignals(false);
    LayoutExtensionPage(false);
    RenderAndUpdate();
}

bool CKwCTSheet::AddEquation(EqModel* eq, bool atCursor, const QPoint& cursor, bool ctrlHeld, bool pictureLater) {
    // Nothing goes into the hidden list behind an extension page (or the
    // empty page of a library that did not bind).
    if (m_list->readOnly) return false;
    if (m_list->kind != kNotesList && isLocked()) return false;
    // A drop at the cursor targets the item under it. Otherwise the index is -1.
    const int index = atCursor ? HitTest(cursor) : -1;
    // Taken before the insertion, because adding an item changes what lies at the index.
    const bool atIndex = m_list->item(index) != nullptr;
    const bool added = m_list->AddEquation(m_context.library, index, eq, ctrlHeld, pictureLater);
    if (!added) return false;
    if (!pictureLater) {
        if (isVisible()) RenderAndUpdate();
        return true;
    }
    // Where the list put the new item.
    CKwENH_EEL* item = atIndex                      ? m_list->item(index)
                       : m_list->kind == kNotesList ? m_list->item(0)
                                                    : m_list->item(m_list->count() - 1);
    if (item && drawPictureAside(item)) return true;
    // The new item's picture is drawn with the sheet, once the caller (a
    // copy that has the clipboard to serve) has returned.
    renderLater(0);
    return true;
}

void CKwCTSheet::renderLater(int ms) {
    // Requests are coalesced into a single pending render. A hidden sheet is only marked stale,
    // and showEvent draws it.
    if (m_renderPosted) return;
    m_renderPosted = true;
    QTimer::singleShot(ms, this, [this] {
        m_renderPosted = false;
        if (isVisible()) RenderAndUpdate();
        else m_stale = true;
    });
}

bool CKwCTSheet::drawPictureAside(CKwENH_EEL* item) {
    const RenderContext* render = m_context.library.render;
    // Only a context that keeps its library alive may draw on after the
    // window is gone.
    if (!render || !render->ownsSymbols() || !item->pictureDue || item->picture.hasBytes()) return false;
    // Drawn aside, not by the sheet's next drawing; the item shows once its
    // picture is there.
    item->pictureDue = false;
    RenderContext own = *render;
    // The copy runs without the sheet's drawing lock.
    own.drawingLock = nullptr;
    QPointer<CKwCTSheet> self(this);
    // The record is shared by the worker, m_picturesAside and TakePicturesDrawnAside, and it
    // carries the stream so that results can be matched to the live item.
    auto aside = std::make_shared<PictureAside>();
    aside->stream = item->stream;
    m_picturesAside[item] = aside;
    // Queued for a few threads: a page of small equations may show
    // thousands of due pictures at once.
    QueueAside([self, item, own, aside] {
        // An equation of its own, read from the item's stream.
        EqModel scratch;
        QByteArray picture;
        bool stopped = false;
        {
            // A picture for this window: not wanted once the program ends.
            const ScopedPassStop stop(&WorkAsideStopping());
            if (LoadEquationAtomically(&scratch, aside->stream)) picture = RecordFormulaPicture(own, &scratch);
            // Drawn in part, and the window is going: not kept.
            stopped = PassStopped();
        }
        if (stopped) picture.clear();
        {
            const std::lock_guard<std::mutex> lock(aside->mutex);
            aside->finished = true;
            aside->picture = picture;
        }
        aside->done.notify_all();
        // A stopped pass posts nothing. A waiter in TakePicturesDrawnAside still sees it finished
        // with an empty picture.
        if (stopped) return;
        QMetaObject::invokeMethod(
            qApp,
            [self, item, stream = aside->stream, picture] {
                // QPointer drops the result if the sheet was destroyed before the queued call ran.
                if (self) self->pictureDrawnAside(item, stream, picture);
            },
            Qt::QueuedConnection);
    });
    return true;
}

void CKwCTSheet::pictureDrawnAside(const CKwENH_EEL* item, const QByteArray& stream, const QByteArray& picture) {
    const auto aside = m_picturesAside.find(item);
    // The map entry is removed only when its stream matches, so a newer request for an item now at
    // the same address keeps its own record.
    if (aside != m_picturesAside.end() && aside->second->stream == stream) m_picturesAside.erase(aside);
    // The item may be gone meanwhile, and another made at its place.
    for (const std::unique_ptr<CKwENH_EEL>& entry : m_list->items) {
        if (entry.get() != item || entry->stream != stream) continue;
        if (!entry->picture.hasBytes()) {
            // Not drawn there: the sheet draws it when it next shows it.
            if (picture.isEmpty()) {
                entry->pictureDue = true;
                m_drawnHere.insert(item);
            } else {
                entry->picture.SetBytes(picture);
            }
            entry->redraw = true;
        }
        // Pictures arrive one after another: the sheet shows those come
        // meanwhile together, and answers between its drawings.
        renderLater(kArrivedPicturesMs);
        return;
    }
}

// Collects pending aside pictures synchronously, waiting up to the deadline (or without limit for
// a forever deadline). It returns how many were still unfinished. A deadline with no time left
// checks each item once without waiting.
int CKwCTSheet::TakePicturesDrawnAside(QDeadlineTimer deadline) {
    int missing = 0;
    for (const std::unique_ptr<CKwENH_EEL>& entry : m_list->items) {
        const auto found = m_picturesAside.find(entry.get());
        if (found == m_picturesAside.end()) continue;
        const std::shared_ptr<PictureAside> aside = found->second;
        // The map entry is erased before any wait. An unfinished picture still arrives later
        // through pictureDrawnAside, which matches by address and stream.
        m_picturesAside.erase(found);
        // Another item made at the place of the one it was drawn for.
        if (aside->stream != entry->stream || entry->picture.hasBytes()) continue;
        std::unique_lock<std::mutex> lock(aside->mutex);
        const auto finished = [&] { return aside->finished; };
        if (deadline.isForever()) aside->done.wait(lock, finished);
        else
            aside->done.wait_for(lock, std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime())),
                                 finished);
        if (!aside->finished) {
            // Still being drawn: left to the next start.
            ++missing;
            continue;
        }
        if (aside->picture.isEmpty()) {
            // It could not be drawn there: drawn here, as the sheet would.
            entry->pictureDue = true;
        } else {
            entry->picture.SetBytes(aside->picture);
        }
        entry->redraw = true;
    }
    return missing;
}

void CKwCTSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // m_stale is set by renderLater when a render came due while the sheet was hidden.
    if (!m_stale) return;
    m_stale = false;
    RenderAndUpdate();
}

int CKwCTSheet::HitTest(const QPoint& point) const {
    // Returns the first item in list order whose cell from the last render contains the point, or
    // -1 if none does.
    for (size_t i = 0; i < m_list->items.size(); ++i)
        if (cellRect(*m_list->items[i]).contains(point)) return int(i);
    return -1;
}

QString CKwCTSheet::langText(const QString& file, const QString& group, int item) const {
    // A table is opened for the current language on each call.
    LangTable table(m_context.app.languageCode(), file);
    return LoadLangString(table, group, item);
}

// ---- painting and events

void CKwCTSheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Until the first render creates the buffer, the sheet shows white. The extension then paints
    // over either one.
    if (m_buffer.bitmap) painter.drawImage(0, 0, *m_buffer.bitmap);
    else painter.fillRect(rect(), Qt::white);
    SendPagePaint(&painter);
}

void CKwCTSheet::resizeEvent(QResizeEvent*) {
    // The scroll bar takes its preferred width at the right edge, and the client is the rest.
    const int w = m_scrollBar->sizeHint().width();
    m_scrollBar->setGeometry(width() - w, 0, w, height());
    m_client = QRect(0, 0, std::max(1, width() - w), std::max(1, height()));
    // A new size lays out the extension page again.
    LayoutExtensionPage(true);
    RenderAndUpdate();
}

void CKwCTSheet::wheelEvent(QWheelEvent* event) {
    // Upward rotation gives a positive delta, which is negated so that the sheet scrolls toward
    // the top.
    ScrollBy(-event->angleDelta().y());
    event->accept();
}

void CKwCTSheet::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton) OnLButtonDown(point, event->modifiers());
    else if (event->button() == Qt::RightButton) OnRButtonDown(point);
}

void CKwCTSheet::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) OnLButtonUp(event->position().toPoint());
}

void CKwCTSheet::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) OnLButtonDblClk(event->position().toPoint());
}

void CKwCTSheet::mouseMoveEvent(QMouseEvent* event) {
    // Mouse tracking is off, so moves arrive only while a button is held.
    OnMouseMove(event->position().toPoint(), event->buttons() & Qt::LeftButton);
}

void CKwCTSheet::OnLButtonDown(const QPoint& point, Qt::KeyboardModifiers) {
    // The extension page takes the press first, and a consumed press changes nothing here.
    if (SendPageButtonDown(1, point.x(), point.y())) return;
    m_buttonDown = true;
    m_pressPoint = point;
    // While the owner shows its book list, only the press point and flag are kept.
    if (m_owner && m_owner->IsBookListShown()) return;
    m_pressed = HitTest(point);
    // While the menu is open, the selection and header button stay as they were. Otherwise the
    // current item follows the press, becoming -1 on empty space.
    if (!m_menuOpen) {
        m_pressedButton = -1;
        if (m_list->kind == kBookPageList) {
            for (int i = 0; i < 3; ++i)
                if (m_headerButtons[i].contains(point)) m_pressedButton = i;
        }
        if (m_pressedButton < 0) m_list->current = m_pressed;
    }
    RenderAndUpdate();
}

void CKwCTSheet::OnLButtonUp(const QPoint& point) {
    if (SendPageButtonUp(0, point.x(), point.y())) return;
    const bool wasDown = m_buttonDown;
    m_dragging = false;
    m_menuOpen = false;
    m_buttonDown = false;
    // Releasing on a tile caption clears the selection and opens the caption for editing. The TeX
    // labels are published only if the edit reports success.
    if (m_list->kind == kTilesList && m_list->IsCurrentCaption()) {
        m_list->current = -1;
        m_pressed = -1;
        if (m_list->EditCaption(m_context.library, true, askLineFunction())) PublishTeXLabels();
        RenderAndUpdate();
        return;
    }
    const int button = m_pressedButton;
    m_pressedButton = -1;
    if (button >= 0 && m_owner) {
        RenderAndUpdate();
        // Button 0 slides in the book list, button 1 opens the previous page and button 2 the
        // next. The sheet is redrawn first to clear the pressed look.
        if (button == 0) m_owner->SlideInBookList();
        else if (button == 1) m_owner->OpenPreviousPage();
        else m_owner->OpenNextPage();
        return;
    }
    // A single-click insertion needs the press to have started here, not to have become a drag,
    // and the release to land on the same tile.
    if (wasDown && m_context.app.option(OptSingleClickTiles) && m_list->kind == kTilesList && m_pressed >= 0 &&
        HitTest(point) == m_pressed) {
        InsertItem(m_pressed);
        return;
    }
    RenderAndUpdate();
}

void CKwCTSheet::OnLButtonDblClk(const QPoint&) {
    // Inserts the item found by the press that preceded the double click.
    if (m_pressed < 0) return;
    InsertItem(m_pressed);
}

void CKwCTSheet::OnMouseMove(const QPoint& point, bool leftDown) {
    // A drag starts only once, from a pressed item, while the left button is held.
    if (!leftDown || !m_buttonDown || m_dragging || m_pressed < 0) return;
    if (!IsDragMove(m_pressPoint, point)) return;
    // Clearing m_buttonDown keeps the release after the drag from counting as a single click.
    m_buttonDown = false;
    startDrag(m_pressed);
}

std::unique_ptr<QMimeData> CKwCTSheet::MakeDragData(int index) const {
    const CKwENH_EEL* item = m_list->item(index);
    // Returns null for a missing item, a caption or an empty stream. Otherwise the native format
    // is always set, LaTeX text is added when the editor gives any, and a PNG when the picture has
    // one.
    if (!item || item->IsCaption() || item->stream.isEmpty()) return nullptr;
    auto mime = std::make_unique<QMimeData>();
    mime->setData(kNativeClipboardFormat, item->stream);
    if (m_context.editor) {
        const QString tex = m_context.editor->EquationLaTeX(item->stream);
        if (!tex.isEmpty()) mime->setText(tex);
    }
    if (const QByteArray png = item->picture.PngBytes(); !png.isEmpty())
        mime->setData(QStringLiteral("image/png"), png);
    return mime;
}

void CKwCTSheet::startDrag(int index) {
    std::unique_ptr<QMimeData> mime = MakeDragData(index);
    if (!mime) return;
    // m_dragging stops OnMouseMove from starting a second drag while this one runs.
    m_dragging = true;
    auto* drag = new QDrag(this);
    drag->setMimeData(mime.release());
    const Qt::DropAction action =
        runDrag ? runDrag(*drag) : drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    if (runDrag) drag->deleteLater();
    m_dragging = false;
    // A drop that was taken clears the press and the selection, and a refused one keeps them.
    if (action != Qt::IgnoreAction) {
        m_pressed = -1;
        m_list->current = -1;
    }
    RenderAndUpdate();
}

}  // namespace toliva
