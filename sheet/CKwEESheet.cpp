// The sheet's window: construction, rendering, painting, scrolling, the
// caret, the mouse, the wheel and the capture hand-off. Keys, commands,
// selection and undo are in CKwEESheetEdit.cpp.
#include "sheet/CKwEESheet.h"

#include "editing/HitTest.h"
#include "model/draw/EqOutput.h"
#include "model/layout/EqFonts.h"
#include "model/layout/EqLayout.h"
#include "model/tree/EqElement.h"
#include "model/tree/EqModel.h"
#include "platform/CaptureHandoff.h"
#include "platform/Folders.h"
#include "platform/MessageSink.h"
#include "platform/RegKey.h"
#include "platform/UserFiles.h"
#include "platform/gdiplus/Graphics.h"
#include "sheet/EditStep.h"
#include "sheet/SheetClipboard.h"
#include "sheet/SheetHotkeyEditor.h"
#include "sheet/SheetLineEvaluation.h"
#include "sheet/SheetPictureExport.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace toliva {

namespace {

// An equation of more lines than this shows its first page before the rest
// is laid out, in slices of about this many milliseconds; the lines laid
// out so far are placed (the scroll range grows) this often.
constexpr size_t kLinesLaidOutAtOnce = 2000;
constexpr qint64 kLayoutSliceMs = 12;
constexpr qint64 kLayoutShownMs = 500;

// Whether the caret stands in a line after the first laidOut ones.
bool caretBeyond(EqModel* eq, size_t laidOut) {
    if (!eq || laidOut >= eq->lines.size()) return false;
    const EqElement* caretLine = FindLineHead(GetEquationCaret(eq));
    const auto end = eq->lines.begin() + std::ptrdiff_t(laidOut);
    return std::find(eq->lines.begin(), end, caretLine) == end;
}

// A host for a sheet without a program around it.
SheetHost& idleHost() {
    static SheetHost host;
    return host;
}

int roundPixel(double v) {
    if (!std::isfinite(v)) return 0;
    return int(std::lround(std::clamp(v, -1.0e7, 1.0e7)));
}

}  // namespace

CKwEESheet::CKwEESheet(AppContext& app, const RenderContext& render, SheetHost* host,
                       std::unique_ptr<SheetBackend> backend, QWidget* parent)
    : QWidget(parent),
      m_app(app),
      m_render(render),
      m_host(host ? host : &idleHost()),
      m_backend(backend ? std::move(backend) : std::make_unique<OnScreenSheetBackend>()) {
    m_render.drawingLock = &app.drawingLock;
    m_render.options = app.options;
    m_render.resultBackColour = app.resultBackColour;
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled);
    // Equations are dragged out of the sheet and dropped onto it.
    setAcceptDrops(true);
    dragSelection = [this](QPoint) { return m_clipboard->StartSelectionDrag(); };
    m_backend->attach(
        this, [this](int id) { OnTimer(id); },
        [this](Qt::Orientation o, ScrollAction a, int thumb) { onScrollAction(o, a, thumb); });
    // Creation: the hotkey table with the user's file.
    m_hotkeys = std::make_unique<HotkeyTable>();
    if (m_app.userFolder.isEmpty()) m_hotkeys->SetDefaults();  // no user: the built-in bindings
    else m_hotkeys->LoadUserFile(m_app.userFolder);
    m_hotkeyEditor = std::make_unique<SheetHotkeyEditor>(
        SheetHotkeyEditor::Context{this, m_app, *m_host, *m_hotkeys, runSettingsDialog});
    m_pictureExport = std::make_unique<SheetPictureExport>(SheetPictureExport::Context{
        this, m_app, m_render, *m_backend, [this] { return m_eq; }, [this] { Refresh(0); }});
    m_lineEvaluation = std::make_unique<SheetLineEvaluation>(SheetLineEvaluation::Context{
        m_app, *m_host, *m_backend, m_sel, m_words.constants, [this] { return m_eq; }, [this] { Refresh(0); }});
    m_clipboard = std::make_unique<SheetClipboard>(SheetClipboard::Context{
        this,
        m_app,
        m_render,
        *m_host,
        *m_backend,
        m_sel,
        m_pressCaret,
        m_words,
        autoWords,
        texRead,
        texWrite,
        readEmbeddedItem,
        lastRecognitionInserted,
        [this] { return m_eq; },
        [this](EditStep::Snapshot snapshot, unsigned options, const std::function<bool()>& change) {
            EditStep step(*this, snapshot, options);
            if (change()) step.finish(EditStep::Show::PictureAndCaret);
        },
        [this](bool rebuild) { ClearSelection(rebuild); },
        [this](EqElement* anchor, EqElement* caret) { SelectRange(anchor, caret); },
        [this](QPoint point) { MoveCaretToPoint(point); },
        [this] { forgetTypedKeys(); },
        [this](EqModel* eq) { ExpandItemReferences(eq); }});
    // Initialisation: scroll ranges, the word lists, the update check.
    m_backend->setScrollRange(Qt::Horizontal, 0, 500, 0);
    m_backend->setScrollRange(Qt::Vertical, 0, 500, 0);
    LoadWordLists(m_words, m_app.userFolder, programFolder());
    m_words.UpdateListNameLengths();
    m_host->ScheduleUpdateCheck();
}

CKwEESheet::~CKwEESheet() {
    m_tearingDown = true;
    m_backend->killTimer(kCaretTimer);
    // Without a per-user folder (tools, some tests) nothing is written.
    // A file that cannot be written is said before the program ends.
    if (!m_app.userFolder.isEmpty()) {
        const auto tell = [](const QString& path, const QString& reason) {
            if (TellSaveFailure(path)) showMessage(SaveFailureText(path, reason), MB_OK | MB_ICONWARNING);
        };
        QString reason;
        if (!m_hotkeys->Save(m_app.userFolder, &reason))
            tell(QDir(m_app.userFolder).filePath(QString::fromLatin1(HotkeyTable::kUserFileName)), reason);
        reason.clear();
        if (!SaveUserWordLists(m_words, m_app.userFolder, &reason))
            tell(QDir(m_app.userFolder).filePath(QString::fromLatin1(WordLists::kFileName)), reason);
    }
}

// ---- content

void CKwEESheet::SetEquation(EqModel* eq) {
    m_sel.forgetElements();
    m_eq = eq;
    forgetTypedKeys();
    m_laidOutLines = SIZE_MAX;
    m_caretAwaitsLayout = false;
    if (!eq) {
        m_backend->invalidate(QRect());
        return;
    }
    if (eq->lines.empty()) AddEmptyLine(eq);
    // The caret goes to the first line: the view shows the top, not where
    // the equation before was scrolled to.
    for (Qt::Orientation o : {Qt::Horizontal, Qt::Vertical})
        if (m_backend->scrollBar(o).position != 0) m_backend->setScrollPosition(o, 0);
    // Many lines: the first page is shown before the rest is laid out.
    if (eq->lines.size() > kLinesLaidOutAtOnce) m_laidOutLines = 0;
    EqElement* head = eq->lines.front();
    SetEquationCaret(eq, head->children.empty() ? head : head->children.front());
    // Pictures cached for another view of the equation are not this one's.
    InvalidateAllLineCaches(eq);
    m_host->UpdateAlignButtons();
    refresh(0, false);
    if (m_host->IsEmbedded()) m_host->NotifyEmbeddedChanged();
    setFocus();
}

void CKwEESheet::Refresh(int mode) { refresh(mode, true); }

void CKwEESheet::refresh(int mode, bool notify) {
    if (!m_eq || !m_shown) return;
    const bool rendered = !m_pictureCurrent;
    if (rendered) RenderEquation(mode);
    if (m_sel.exists()) {
        ComposeSelection();
        m_shownBitmap = &m_displayBitmap;
    } else {
        m_shownBitmap = &m_renderBitmap;
    }
    // A render that changed only some lines of the picture shown before
    // repaints only them; anything else repaints the whole window.
    const bool partly = rendered && !m_renderedChange.isEmpty() && m_shownBitmap == &m_renderBitmap &&
                        m_lastShownBitmap == m_shownBitmap;
    m_lastShownBitmap = m_shownBitmap;
    m_backend->invalidate(partly ? m_renderedChange : QRect());
    m_pictureCurrent = false;
    if (mode == 0 && notify && m_host->IsEmbedded()) m_host->NotifyEmbeddedChanged();
}

void CKwEESheet::refreshAfterKey() {
    if (!m_keyFromWindowSystem) {
        m_refreshPending = false;
        refreshAndShowCaret();
        return;
    }
    m_refreshPending = true;
    if (m_flushPosted) return;
    // Posted events run once the window system's events at hand are
    // delivered, before the next ones are read.
    m_flushPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_flushPosted = false;
            EnsureLaidOut();
        },
        Qt::QueuedConnection);
}

void CKwEESheet::EnsureLaidOut() {
    if (!m_refreshPending || m_tearingDown) return;
    m_refreshPending = false;
    refreshAndShowCaret();
}

void CKwEESheet::refreshAndShowCaret() {
    m_caretLine = CaretLine{true};
    Refresh(0);
    EnsureCaretVisible();
    m_caretLine = CaretLine{};
}

EqElement* CKwEESheet::caretLineHead(EqElement* caret) const {
    if (m_caretLine.kept && m_caretLine.caret == caret && caret) return m_caretLine.head;
    EqElement* head = FindLineHead(caret);
    if (m_caretLine.kept) {
        m_caretLine.caret = caret;
        m_caretLine.head = head;
    }
    return head;
}

bool CKwEESheet::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride: break;
    default: EnsureLaidOut(); break;
    }
    return QWidget::event(event);
}

void CKwEESheet::refreshPictureCurrent() {
    m_pictureCurrent = true;
    Refresh(-1);
}

void CKwEESheet::CommitExternalEdit(EditStep& step) {
    step.finish(EditStep::Show::Nothing);
    m_host->SetModifiedFlag();
    Refresh(0);
    if (m_host->IsEmbedded()) m_host->NotifyEmbeddedChanged();
}

void CKwEESheet::ensureBitmaps() {
    const QSize client = m_client.size();
    if (!m_renderBitmap.isNull() && m_renderBitmap.width() >= client.width() &&
        m_renderBitmap.height() >= client.height())
        return;
    // As large as the screen, made once; a client larger than the screen
    // (an offscreen sheet of a given size) makes them larger.
    QSize size(800, 600);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) size = screen->size();
    size = size.expandedTo(client).expandedTo(m_renderBitmap.size()).expandedTo(QSize(1, 1));
    std::lock_guard lock(m_cs);
    const bool showingDisplay = m_shownBitmap == &m_displayBitmap;
    // Not filled: only the part the client uses is ever shown, and a render
    // fills that part before it draws (the selection's picture copies it).
    // The screen-sized pages are touched only where the client reaches.
    m_renderBitmap = QImage(size, QImage::Format_RGB32);
    m_displayBitmap = QImage(size, QImage::Format_RGB32);
    if (m_shownBitmap) m_shownBitmap = showingDisplay ? &m_displayBitmap : &m_renderBitmap;
    // A selection's picture shown until it is composed again shows white.
    if (showingDisplay) m_displayBitmap.fill(Qt::white);
}

void CKwEESheet::RenderEquation(int mode) {
    if (!m_eq) return;
    ensureBitmaps();
    if (m_renderBitmap.isNull()) return;
    std::lock_guard lock(m_cs);
    m_render.options = m_app.options;
    m_render.resultBackColour = m_app.resultBackColour;
    m_usedSize = m_client.size();
    QPainter painter(&m_renderBitmap);
    painter.setClipRect(QRect(QPoint(0, 0), m_usedSize));
    painter.fillRect(QRect(QPoint(0, 0), m_usedSize),
                     QColor::fromRgb(m_eq->settings.colours[EqLayoutSettings::ColourBackground] | 0xFF000000));
    gp::PainterGraphics graphics(&painter);
    graphics.SetSmoothingMode(gp::SmoothingModeAntiAlias);
    graphics.SetTextRenderingHint(gp::TextRenderingHintAntiAliasGridFit);
    const float s = displayScale();
    const RenderScope pass(m_eq, m_render);
    if (m_eq->needsLayout) {
        MeasureFontMetrics(&graphics, m_eq);
        m_eq->needsLayout = 0;
    }
    const size_t placed = layOutLines(graphics, s, mode);
    EqElement* caret = GetEquationCaret(m_eq);
    const EqElement* caretLine = caret ? caretLineHead(caret) : nullptr;
    // The equation's size may have changed, and the scroll bars keep their
    // positions within the new ranges: when that moved them (a line that
    // became shorter), the picture is drawn again at the new positions.
    for (int pass = 0; pass < 2; ++pass) {
        const int sx = scrollX(), sy = scrollY();
        if (pass > 0) {
            painter.fillRect(QRect(QPoint(0, 0), m_usedSize),
                             QColor::fromRgb(m_eq->settings.colours[EqLayoutSettings::ColourBackground] | 0xFF000000));
        }
        // Three points of margin at the left, half a line gap and one point
        // at the top.
        const float x = 3 * s - float(sx);
        const float y = m_eq->settings.fontSize * m_eq->settings.spacing[0] * s * 0.5f + s - float(sy);
        const gp::RectF view{x, y, float(m_client.width()) - 6 * s, float(m_client.height())};
        // A caret in a line not laid out yet has no place to be drawn at.
        m_caretElementVisible = DrawEquationView(m_render, view, m_eq, &painter, s, m_app.option(OptDottedSeparators),
                                                 caretLine, placed) &&
                                !caretBeyond(m_eq, placed);
        UpdateScrollRanges();
        if (scrollX() == sx && scrollY() == sy) break;
    }
    // The hit boxes follow the lines' stamps: a line measured or moved by
    // this render has its boxes walked or read again when next asked for.

    // What changed since the last render.
    ShownView now;
    now.scrollX = scrollX();
    now.scrollY = scrollY();
    now.size = m_usedSize;
    now.background = m_eq->settings.colours[EqLayoutSettings::ColourBackground];
    now.separators = m_app.option(OptDottedSeparators);
    now.lineGap = m_eq->viewLineGap;
    for (const LinePlacement& p : m_eq->placements) {
        if (!p.visible) continue;
        now.lines.push_back(
            {p.head, p.x, p.y, p.ascent, p.descent, p.head->lineBitmap ? p.head->lineBitmap->cacheKey() : 0});
    }
    const ShownView& was = m_shownView;
    m_renderedChange = QRect();
    if (now.scrollX == was.scrollX && now.scrollY == was.scrollY && now.size == was.size &&
        now.background == was.background && now.separators == was.separators && now.lineGap == was.lineGap &&
        now.lines.size() == was.lines.size()) {
        QRect change;
        // A line drawn without a picture may reach beyond its box.
        bool direct = false;
        for (size_t i = 0; i < now.lines.size(); ++i) {
            const ShownLine& a = was.lines[i];
            const ShownLine& b = now.lines[i];
            direct = direct || b.picture == 0;
            if (a == b) continue;
            change |= lineArea(a, was.lineGap);
            change |= lineArea(b, now.lineGap);
        }
        if (!direct) m_renderedChange = change.intersected(QRect(QPoint(0, 0), m_usedSize));
    }
    m_shownView = std::move(now);
    // A family the layout loaded on first use may have left a note.
    if (HasEquationNotes(m_eq)) postEquationNotes();
}

size_t CKwEESheet::layOutLines(gp::Graphics& graphics, float scale, int mode) {
    const std::vector<EqElement*>& lines = m_eq->lines;
    if (m_laidOutLines < lines.size()) {
        // The lines laid out so far (those changed since again), then more
        // until they fill the window twice from where it shows: a scroll to
        // the end of the lines laid out so far finds the next ones there.
        if (mode >= 0) LayoutLineRange(m_render, m_eq, &graphics, scale, 0, m_laidOutLines, true);
        float height = 0;
        for (size_t i = 0; i < m_laidOutLines; ++i) height += lines[i]->chainAscent + lines[i]->chainDescent;
        const float wanted = 2.0f * float(m_client.height()) + float(scrollY());
        while (m_laidOutLines < lines.size() && height < wanted) {
            const size_t end = std::min(lines.size(), m_laidOutLines + 16);
            LayoutLineRange(m_render, m_eq, &graphics, scale, m_laidOutLines, end, true);
            for (size_t i = m_laidOutLines; i < end; ++i) height += lines[i]->chainAscent + lines[i]->chainDescent;
            m_laidOutLines = end;
        }
        // The rest in slices, wherever the caret is: one beyond them is
        // brought into view once they are done.
        if (m_laidOutLines < lines.size()) {
            postLayoutSlice();
            return m_laidOutLines;
        }
        m_laidOutLines = SIZE_MAX;
        mode = 0;
        // Not from inside a render: bringing the caret into view scrolls.
        if (m_caretAwaitsLayout) {
            QMetaObject::invokeMethod(
                this, [this] { showCaretWhenLaidOut(); }, Qt::QueuedConnection);
        }
    }
    LayoutLines(m_render, m_eq, &graphics, scale, mode < 0 ? -1 : 0, true);
    return SIZE_MAX;
}

void CKwEESheet::postLayoutSlice() {
    if (m_layoutSlicePosted) return;
    m_layoutSlicePosted = true;
    // After the events at hand: the window answers and repaints between
    // two slices.
    QTimer::singleShot(0, this, [this] {
        m_layoutSlicePosted = false;
        layOutSlice();
    });
}

void CKwEESheet::layOutSlice() {
    if (!m_eq || m_tearingDown || m_laidOutLines == SIZE_MAX || m_renderBitmap.isNull()) return;
    if (m_eq->needsLayout) {
        // The style changed: a render measures it first, and goes on.
        refresh(-1, false);
        return;
    }
    const size_t count = m_eq->lines.size();
    {
        std::lock_guard lock(m_cs);
        QPainter painter(&m_renderBitmap);
        gp::PainterGraphics graphics(&painter);
        graphics.SetSmoothingMode(gp::SmoothingModeAntiAlias);
        graphics.SetTextRenderingHint(gp::TextRenderingHintAntiAliasGridFit);
        QElapsedTimer timer;
        timer.start();
        while (m_laidOutLines < count && !timer.hasExpired(kLayoutSliceMs)) {
            const size_t end = std::min(count, m_laidOutLines + 8);
            LayoutLineRange(m_render, m_eq, &graphics, displayScale(), m_laidOutLines, end, true);
            m_laidOutLines = end;
        }
    }
    if (m_laidOutLines < count) {
        // Now and then the lines so far are placed, and the scroll range
        // grows with them.
        if (!m_layoutShownTimer.isValid() || m_layoutShownTimer.hasExpired(kLayoutShownMs)) {
            m_layoutShownTimer.start();
            refresh(-1, false);
        }
        postLayoutSlice();
        return;
    }
    // Every line laid out: all of them placed, the scroll range whole.
    m_laidOutLines = SIZE_MAX;
    m_layoutShownTimer.invalidate();
    refresh(-1, false);
    showCaretWhenLaidOut();
}

void CKwEESheet::showCaretWhenLaidOut() {
    if (!m_caretAwaitsLayout || m_tearingDown || !m_eq || m_laidOutLines != SIZE_MAX) return;
    m_caretAwaitsLayout = false;
    EnsureCaretVisible();
}

void CKwEESheet::postEquationNotes() {
    if (m_notesPosted) return;
    // Said after the render: a message box must not open inside a layout or
    // a paint.
    m_notesPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_notesPosted = false;
            if (!m_tearingDown) m_host->ShowEquationNotes();
        },
        Qt::QueuedConnection);
}

QRect CKwEESheet::lineArea(const ShownLine& line, float lineGap) const {
    // The whole width, from above the line to below its separator.
    const double top = std::floor(double(line.y) - double(line.ascent)) - 2;
    const double bottom = std::ceil(double(line.y) + double(line.descent) + double(lineGap) / 2) + 3;
    constexpr double kFar = 1 << 24;
    const int t = int(std::clamp(top, -kFar, kFar));
    const int b = int(std::clamp(bottom, -kFar, kFar));
    return QRect(0, t, std::max(1, m_usedSize.width()), std::max(1, b - t));
}

void CKwEESheet::ComposeSelection() {
    if (!m_eq || m_renderBitmap.isNull()) return;
    std::lock_guard lock(m_cs);
    QPainter painter(&m_displayBitmap);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), m_renderBitmap, QRect(QPoint(0, 0), m_usedSize));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    gp::PainterGraphics graphics(&painter);
    const RenderScope pass(m_eq, m_render);
    PaintSelection(m_eq, m_sel, graphics);
}

void CKwEESheet::ShowFirstPicture() {
    if (m_shown || !m_eq) return;
    m_shown = true;
    RenderEquation(0);
    m_shownBitmap = &m_renderBitmap;
    m_lastShownBitmap = m_shownBitmap;
    m_caretEnabled = true;
    if (m_caretRunning && !m_caretDrawn) drawCaret(true);
}

const QImage* CKwEESheet::shownPicture() const { return m_shownBitmap; }

void CKwEESheet::SetEditorScale(float scale) {
    if (!(scale > 0.2f)) scale = 0.2f;
    if (!(scale < 20.0f)) scale = 20.0f;
    if (scale == m_app.eeScale) return;
    if (m_eq) InvalidateAllLineCaches(m_eq);
    m_app.eeScale = scale;
    StopCaret();
    Refresh(0);
    StartCaret();
    m_host->UpdateTitle();
}

void CKwEESheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!m_eq) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    if (!m_shown) ShowFirstPicture();
    const QRect used(QPoint(0, 0), m_usedSize);
    if (m_shownBitmap) {
        std::lock_guard lock(m_cs);
        painter.drawImage(QPoint(0, 0), *m_shownBitmap, used);
    }
    // Whatever the picture does not cover (a corner beside the scroll bars).
    const QRegion rest = QRegion(rect()) - QRegion(m_shownBitmap ? used : QRect());
    for (const QRect& r : rest) painter.fillRect(r, Qt::white);
    if (m_caretDrawn) {
        std::lock_guard lock(m_cs);
        painter.setCompositionMode(QPainter::CompositionMode_Difference);
        painter.fillRect(m_caret.bar, Qt::white);
        if (m_caret.hasUnderline) painter.fillRect(m_caret.underline, Qt::white);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    // The input method's text being composed, underlined, at the caret.
    if (!m_preedit.isEmpty()) {
        const QRect bar = ComputeCaretGeometry().bar;
        QFont f = font();
        f.setPixelSize(std::clamp(bar.height() * 2 / 3, 8, 200));
        f.setUnderline(true);
        const QFontMetrics metrics(f);
        const QRect box(bar.right() + 2, bar.top(), metrics.horizontalAdvance(m_preedit) + 4,
                        std::max(bar.height(), metrics.height()));
        painter.fillRect(box, Qt::white);
        painter.setFont(f);
        painter.setPen(Qt::black);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, m_preedit);
    }
    UpdateScrollRanges();
}

void CKwEESheet::resizeEvent(QResizeEvent*) {
    m_client = m_backend->clientRect(size());
    m_backend->layout(size());
    UpdateScrollRanges();
    if (m_tearingDown) return;
    refresh(0, false);
    StopCaret();
    StartCaret();
}

bool CKwEESheet::focusNextPrevChild(bool) { return false; }

// ---- scrolling

void CKwEESheet::UpdateScrollRanges() {
    const int width = m_eq ? roundPixel(m_eq->widestLine) : 0;
    const int height = m_eq ? roundPixel(m_eq->totalHeight) : 0;
    for (Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) {
        const bool h = o == Qt::Horizontal;
        const int maximum = (h ? width : height) + 100;
        const int page = h ? m_client.width() : m_client.height();
        const SheetBackend::ScrollBarState s = m_backend->scrollBar(o);
        if (s.minimum != 0 || s.maximum != maximum || s.page != page) {
            m_backend->setScrollRange(o, 0, maximum, page);
            // The bar keeps its position within the new range.
            const int limit = std::max(0, maximum - page);
            if (s.position > limit) m_backend->setScrollPosition(o, limit);
        }
        (h ? m_hScrollMax : m_vScrollMax) = maximum - page;
    }
}

void CKwEESheet::OnHScroll(ScrollAction action, int thumb) { onScrollAction(Qt::Horizontal, action, thumb); }
void CKwEESheet::OnVScroll(ScrollAction action, int thumb) { onScrollAction(Qt::Vertical, action, thumb); }

void CKwEESheet::onScrollAction(Qt::Orientation o, ScrollAction action, int thumb) {
    const int position = m_backend->scrollBar(o).position;
    int target = position;
    switch (action) {
    case ScrollAction::LineBack: target = position - kLineStep; break;
    case ScrollAction::LineForward: target = position + kLineStep; break;
    case ScrollAction::PageBack: target = position - kPageStep; break;
    case ScrollAction::PageForward: target = position + kPageStep; break;
    case ScrollAction::ThumbTrack:
    case ScrollAction::ThumbPosition: target = thumb / kThumbStep * kThumbStep; break;
    case ScrollAction::End: return;
    }
    const int maximum = o == Qt::Horizontal ? m_hScrollMax : m_vScrollMax;
    target = std::max(0, std::min(target, maximum));
    if (target != position) {
        const int moved = target - position;
        if (o == Qt::Horizontal) m_backend->scrollContent(-moved, 0);
        else m_backend->scrollContent(0, -moved);
        m_backend->setScrollPosition(o, target);
    }
    Refresh(-1);
    StopCaret();
    StartCaret();
}

bool CKwEESheet::ScrollHorz(int delta, bool restart) { return scrollBy(Qt::Horizontal, delta, restart); }
bool CKwEESheet::ScrollVert(int delta, bool restart) { return scrollBy(Qt::Vertical, delta, restart); }

bool CKwEESheet::scrollBy(Qt::Orientation o, int delta, bool restart) {
    const int position = m_backend->scrollBar(o).position;
    const int maximum = o == Qt::Horizontal ? m_hScrollMax : m_vScrollMax;
    if (delta == 0 || (delta < 0 && position <= 0) || (delta > 0 && position >= maximum)) return false;
    // The bar keeps the position within its range.
    const int target = std::max(0, std::min(position + delta, maximum));
    const int moved = target - position;
    if (o == Qt::Horizontal) m_backend->scrollContent(-moved, 0);
    else m_backend->scrollContent(0, -moved);
    m_backend->setScrollPosition(o, target);
    if (restart) {
        Refresh(-1);
        StopCaret();
        StartCaret();
    }
    return true;
}

void CKwEESheet::EnsureCaretVisible() {
    if (!m_caretEnabled || !m_eq) {
        StartCaret();
        return;
    }
    // A caret moved beyond the lines laid out so far has no place yet: the
    // slices lay out the rest while the window answers, and the view goes
    // to the caret when they are done (the lines up to it must all be
    // measured to know where it is).
    m_caretAwaitsLayout = caretBeyond(m_eq, m_laidOutLines);
    if (m_caretAwaitsLayout) {
        postLayoutSlice();
        m_caretElementVisible = false;
        StopCaret();
        StartCaret();
        return;
    }
    EqElement* caret = GetEquationCaret(m_eq);
    bool scrolled = false;
    SettleLineOf(caret);
    if (caret) {
        const int w = m_client.width();
        const int h = m_client.height();
        // Either side: the caret comes to the middle of the client, as far
        // as the scroll range allows.
        const int x = roundPixel(caret->rect.x + caret->rect.width);
        if (x < 0 || x + 50 > w) scrolled |= ScrollHorz(x - w / 2, false);
        // Vertically: the caret's element, and its whole line where it fits
        // (a tall line is not left with its top cut off), but never at the
        // cost of the element itself.
        const int top = roundPixel(caret->rect.y);
        const int bottom = roundPixel(caret->rect.y + caret->rect.height);
        int dy = 0;
        if (top < 0) dy = top - h / 2;
        else if (bottom > h - 50) dy = bottom - h / 2;
        if (dy != 0) {
            const EqElement* line = caretLineHead(caret);
            for (const LinePlacement& p : m_eq->placements) {
                if (p.head != line) continue;
                const int lineTop = roundPixel(p.y - p.ascent);
                const int lineBottom = roundPixel(p.y + p.descent);
                if (lineBottom - dy > h) dy = lineBottom - h;
                if (lineTop - dy < 0) dy = lineTop;
            }
            if (dy < bottom - h) dy = bottom - h;
            if (dy > top) dy = top;
            scrolled |= ScrollVert(dy, false);
        }
    }
    if (scrolled) Refresh(-1);
    StopCaret();
    StartCaret();
}

// ---- caret

CKwEESheet::CaretGeometry CKwEESheet::ComputeCaretGeometry() const {
    CaretGeometry g;
    const float s = displayScale();
    EqElement* caret = m_eq ? GetEquationCaret(m_eq) : nullptr;
    if (!caret) {
        const float lineHeight = m_eq ? m_eq->settings.fontSize * s : 12 * s;
        g.bar = QRect(1, 1, 1, std::max(1, roundPixel(lineHeight)));
        return g;
    }
    // A caret in a line itself (not in a structure's chain) is in its chain.
    const EqElement* head = caret->parent ? FindChainStart(caret) : caretLineHead(caret);
    if (!caret->parent) SettleLine(const_cast<EqElement*>(head));
    const gp::RectF& chain = head->origin;  // the chain's box as last drawn
    const int top = roundPixel(chain.y + 0.5);
    const int height = std::max(1, roundPixel(chain.height));
    if (caret->type != EqTypeChainHead) {
        g.bar = QRect(roundPixel(caret->rect.x + caret->rect.width), top, 1, height);
        g.underline = QRect(roundPixel(chain.x), top + height, roundPixel(chain.width) + 1, 1);
        g.hasUnderline = true;
        return g;
    }
    if (head->parent) {
        g.bar = QRect(roundPixel(chain.x), top, 1, height);
    } else {
        // The start of a line: shorter by a tenth at each end.
        const double h = chain.height;
        g.bar = QRect(roundPixel(chain.x), roundPixel(chain.y + 0.5 + 0.1 * h + 1), 1,
                      std::max(1, roundPixel(h - 0.2 * h)));
    }
    return g;
}

void CKwEESheet::drawCaret(bool on) {
    std::lock_guard lock(m_cs);
    if (on) {
        if (!m_eq || !m_shown || !m_caretElementVisible) return;
        m_caret = ComputeCaretGeometry();
        m_caretDrawn = true;
    } else {
        if (!m_caretDrawn) return;
        m_caretDrawn = false;
    }
    m_backend->invalidate(m_caret.bar);
    if (m_caret.hasUnderline) m_backend->invalidate(m_caret.underline);
}

void CKwEESheet::StartCaret() {
    if (m_caretRunning || m_mouseSelecting) return;
    m_caretDrawn = false;
    bool placed = false;
    if (m_eq) {
        EqElement* caret = GetEquationCaret(m_eq);
        const EqElement* line = caret ? caretLineHead(caret) : nullptr;
        for (const LinePlacement& p : m_eq->placements)
            if (p.head == line) placed = p.visible;
        if (!caret) placed = true;
    }
    if (placed) drawCaret(true);
    m_caretRunning = true;
    m_backend->startTimer(kCaretTimer, kCaretBlinkMs);
}

void CKwEESheet::StopCaret() {
    if (m_mouseSelecting) return;
    m_caretRunning = false;
    m_backend->killTimer(kCaretTimer);
    drawCaret(false);
}

void CKwEESheet::OnTimer(int id) {
    if (id != kCaretTimer || !m_caretEnabled) return;
    drawCaret(!m_caretDrawn);
}

QPoint CKwEESheet::GetCaretScreenPoint() const {
    EqElement* caret = m_eq ? GetEquationCaret(m_eq) : nullptr;
    if (!caret) return mapToGlobal(QPoint(0, 0));
    SettleLineOf(caret);
    return mapToGlobal(QPoint(roundPixel(caret->rect.x), roundPixel(caret->rect.y + caret->rect.height)));
}

void CKwEESheet::MoveCaretToPoint(QPoint point) {
    if (!m_eq || m_eq->placements.empty()) return;
    if (m_sel.rebuildHitBoxes) RebuildHitBoxes(m_eq, m_sel);
    // The line whose band (its box and half the gaps around it) holds the
    // point; above the first line the first, below the last the last.
    const LinePlacement* chosen = nullptr;
    const float gap = m_eq->viewLineGap / 2;
    for (const LinePlacement& p : m_eq->placements) {
        chosen = &p;
        if (point.y() < p.y + p.descent + gap) break;
    }
    EqElement* head = chosen->head;
    SettleLine(head);
    const QPointF at(point);
    EqElement* hit = CaretHitElement(head, at, displayScale());
    if (!hit) {
        // Beside the line: its start at the left, its end elsewhere.
        hit = at.x() < head->origin.x ? head : FindChainEnd(head);
    }
    SetEquationCaret(m_eq, hit);
    // The caret goes elsewhere: the next typed key starts an undo step of its
    // own, whose snapshot holds the line it is typed in.
    forgetTypedKeys();
}

// ---- mouse and wheel

void CKwEESheet::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        setFocus();
        if (!(event->modifiers() & Qt::ShiftModifier)) ShowContextMenu(mapToGlobal(point), point);
        return;
    }
    if (event->button() != Qt::LeftButton || !m_eq) return;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    m_pressCaret = GetEquationCaret(m_eq);
    // The caret goes elsewhere: the next typed key starts an undo step of its
    // own, whose snapshot holds the line it is typed in.
    forgetTypedKeys();
    setFocus();
    m_backend->captureMouse();
    if (m_sel.exists() && dragSelection && PointInSelection(m_sel, point, nullptr)) {
        m_dragging = true;
        // A drop while the drag runs comes from this sheet.
        m_clipboard->setDragFromHere(true);
        const bool dragged = dragSelection(point);
        m_clipboard->setDragFromHere(false);
        m_dragging = false;
        m_sel.anchor = nullptr;
        // The drag took the button's release.
        if (dragged) m_backend->releaseMouse();
        return;
    }
    StopCaret();
    m_mouseSelecting = true;
    if (!shift) ClearSelection(true);
    Refresh(-1);
    MoveCaretToPoint(point);
    EqElement* caret = GetEquationCaret(m_eq);
    m_sel.anchor = caret;
    if (shift && m_pressCaret && caret) {
        SelectRange(m_pressCaret, caret);
        refreshPictureCurrent();
    }
}

void CKwEESheet::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) || !m_eq || !m_mouseSelecting) return;
    if (!m_dragging) StopCaret();
    MoveCaretToPoint(event->position().toPoint());
    EqElement* caret = GetEquationCaret(m_eq);
    if (m_sel.anchor && caret && (m_sel.anchor != m_sel.appliedAnchor || caret != m_sel.appliedEnd)) {
        SelectRange(m_sel.anchor, caret);
        m_sel.appliedAnchor = m_sel.anchor;
        m_sel.appliedEnd = caret;
        refreshPictureCurrent();
    }
}

void CKwEESheet::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    m_backend->releaseMouse();
    m_mouseSelecting = false;
    m_sel.anchor = nullptr;
    m_dragging = false;
    m_host->UpdateAlignButtons();
    setFocus();
    m_caretElementVisible = true;
    StartCaret();
}

void CKwEESheet::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_eq) return;
    // The press before it has placed the caret at the point.
    SelectWordAt(m_eq, m_sel, event->position());
    refreshPictureCurrent();
}

void CKwEESheet::wheelEvent(QWheelEvent* event) {
    const QPoint angle = event->angleDelta();
    // A horizontal wheel (or a platform that turns Shift+wheel into one)
    // reports its turn in x.
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    if (delta == 0) return;
    if (event->modifiers() & Qt::ControlModifier) {
        SetEditorScale(m_app.eeScale + (delta > 0 ? 0.2f : -0.2f));
    } else if ((event->modifiers() & Qt::ShiftModifier) || angle.y() == 0) {
        ScrollHorz(-delta, true);
    } else {
        ScrollVert(-delta, true);
    }
    event->accept();
}

// ---- the rest of the window

void CKwEESheet::CloseIfEmbedded() {
    if (m_host->IsEmbedded()) m_host->CloseMainWindow();
}

void CKwEESheet::RunCapture() {
    // 1. The main window out of the way; a window manager may refuse to
    //    minimise it, so the wait is bounded.
    m_host->MinimiseMainWindow();
    for (int i = 0; i < kIconicPolls && !m_host->IsMainWindowIconic(); ++i) m_backend->sleep(100);
    m_backend->sleep(200);
    // 2. The capture is pending, for the main program; a hand-over picture
    //    left from an earlier capture is no answer to this one.
    QFile::remove(handoverPath());
    RegKey key;
    OpenRegKey(kCaptureRegKey, key);
    WriteRegDword(key, kCaptureStateValue, CaptureStatePending);
    WriteRegDword(key, kCaptureCallerValue, CaptureCallerMain);
    m_backend->sleep(50);
    // 3. The capture program.
    m_host->StartProgram(programFolder() + QStringLiteral("Pirnel"), {QStringLiteral("Toliva")});
    m_backend->sleep(50);
    // 4. Its outcome, while its capture window exists.
    auto readState = [&key] {
        int state = CaptureStateTaken;
        // A value that is not a 4-byte number counts as taken.
        ReadRegDword(key, kCaptureStateValue, state, CaptureStateTaken);
        return state;
    };
    //    A program that is still starting (or a running copy being asked
    //    to show itself) has not taken the lock yet: a free lock ends the
    //    wait only once it was seen held, or after kCaptureStartPolls.
    int state = readState();
    bool seenOpen = false;
    for (int polls = 0; state == CaptureStatePending; ++polls) {
        if (polls >= kCapturePolls) break;
        m_backend->sleep(100);
        state = readState();
        const bool open = IsCaptureWindowOpen(captureLockPath.isEmpty() ? CaptureLockPath() : captureLockPath);
        seenOpen = seenOpen || open;
        if (!open && (seenOpen || polls + 1 >= kCaptureStartPolls)) break;
    }
    // 5. Done: the window back.
    WriteRegDword(key, kCaptureCallerValue, CaptureCallerNone);
    m_host->RestoreMainWindow();
    // 6. A taken image becomes a formula.
    if (state == CaptureStateTaken) RecognizeCapturedImage();
    CloseRegKey(key);
}

QString CKwEESheet::handoverPath() const {
    return captureHandoverPath.isEmpty() ? CaptureHandoverPicturePath() : captureHandoverPath;
}

void CKwEESheet::RecognizeCapturedImage() {
    const QImage image = TakeCaptureHandoverPicture(handoverPath());
    if (image.isNull()) {
        RecognizeClipboardImage();
        return;
    }
    m_clipboard->RecognizeImage(image);
}

// ---- the sections that collaborators carry: the sheet's calls forward

void CKwEESheet::EditHotkey(const SymbolKey& key, bool fromPanel, const QString& caption) {
    m_hotkeyEditor->Edit(key, fromPanel, caption);
}

void CKwEESheet::ExportDialog() { m_pictureExport->ExportDialog(); }
void CKwEESheet::ExportBitmapFile(const QString& path) { m_pictureExport->ExportBitmapFile(path); }
void CKwEESheet::CopyPicture() { m_pictureExport->CopyPicture(); }

bool CKwEESheet::CalcLine(EqElement* element, bool output) { return m_lineEvaluation->CalcLine(element, output); }
void CKwEESheet::CalcAll() { m_lineEvaluation->CalcAll(); }
bool CKwEESheet::EvaluateAndInsert(EqElement* equals, int format, int angle) {
    return m_lineEvaluation->EvaluateAndInsert(equals, format, angle);
}

bool CKwEESheet::PrepareClipboardEquation() { return m_clipboard->PrepareClipboardEquation(); }
EqModel* CKwEESheet::clipboardEquation() const { return m_clipboard->clipboardEquation(); }
bool CKwEESheet::Copy() { return m_clipboard->Copy(); }
void CKwEESheet::Cut() { m_clipboard->Cut(); }
void CKwEESheet::CopyAsText(bool asMathML) { m_clipboard->CopyAsText(asMathML); }
EqElement* CKwEESheet::CopyElementTreeIntoSheet(const EqElement* source, EqElement* previous, EqElement* parent) {
    return m_clipboard->CopyElementTreeIntoSheet(source, previous, parent);
}
void CKwEESheet::InsertEquationAtCaret(EqModel* source) { m_clipboard->InsertEquationAtCaret(source); }
void CKwEESheet::InsertEquation(EqModel* eq) { m_clipboard->InsertEquation(eq); }
bool CKwEESheet::InsertLaTeXText(const QString& text) { return m_clipboard->InsertLaTeXText(text); }
void CKwEESheet::Paste() { m_clipboard->Paste(); }
void CKwEESheet::PasteText() { m_clipboard->PasteText(); }
void CKwEESheet::ReplaceMarked() { m_clipboard->ReplaceMarked(); }
void CKwEESheet::ReplaceAllMarked(EqModel* replacement) { m_clipboard->ReplaceAllMarked(replacement); }
void CKwEESheet::InsertPlainText(QStringView text) { m_clipboard->InsertPlainText(text); }
bool CKwEESheet::DropDataObject(const QMimeData& data, bool ctrlHeld) {
    return m_clipboard->DropDataObject(data, ctrlHeld);
}
std::unique_ptr<EqModel> CKwEESheet::EquationFromDataObject(const QMimeData& data) {
    return m_clipboard->EquationFromDataObject(data);
}
void CKwEESheet::ImportLaTeXFile() { m_clipboard->ImportLaTeXFile(); }
void CKwEESheet::PasteClipboardMathML() { m_clipboard->PasteClipboardMathML(); }
void CKwEESheet::RecognizeClipboardImage() { m_clipboard->RecognizeClipboardImage(); }
void CKwEESheet::RecognizeImageFile(const QString& path, bool isMetafile) {
    m_clipboard->RecognizeImageFile(path, isMetafile);
}
void CKwEESheet::setRecognition(RecognitionService* recognition) { m_clipboard->setRecognition(recognition); }
RecognitionService& CKwEESheet::recognition() { return m_clipboard->recognition(); }

void CKwEESheet::dragEnterEvent(QDragEnterEvent* event) { m_clipboard->AcceptDrag(event); }

void CKwEESheet::dragMoveEvent(QDragMoveEvent* event) {
    if (!m_clipboard->AcceptDrag(event)) return;
    // The caret shows where the drop goes.
    StopCaret();
    MoveCaretToPoint(event->position().toPoint());
    StartCaret();
}

void CKwEESheet::dropEvent(QDropEvent* event) { m_clipboard->Drop(event); }

}  // namespace toliva
