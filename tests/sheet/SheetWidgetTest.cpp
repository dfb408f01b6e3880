// The editing sheet as a window: an equation handed over without lines, a
// sheet without an equation, the scrolling arithmetic, the wheel, the
// caret's geometry and blinking, keeping the caret in view, and the capture
// hand-off with a scripted capture program.
#include "editing/Recognition.h"
#include "editing/Undo.h"
#include "model/tree/EqBuilder.h"
#include "model/tree/EqModel.h"
#include "platform/CaptureHandoff.h"
#include "platform/ClipboardService.h"
#include "platform/RegKey.h"
#include "sheet/CKwEESheet.h"
#include "sheet/SheetBackend.h"
#include "sheet/SheetScript.h"
#include "tests/common/ModelFixtures.h"
#include "tests/common/TestSupport.h"
#include "tests/model/EqLayoutTestSupport.h"
#include "tests/sheet/SheetFixtures.h"
#include "tests/sheet/SheetTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

// Marks an event as one from the window system (the name QEvent lets do so).
class QSpontaneKeyEvent {
public:
    static void setSpontaneous(QEvent* event) { event->setSpontaneous(); }
};

namespace toliva {
namespace {

class SheetWidgetTest : public ::testing::Test {
protected:
    SheetWidgetTest() : eq(test::builtInStyle()), b(&eq) {}

    // A sheet of the size around the equation (null: none), shown offscreen.
    void makeSheet(EqModel* equation, QSize size = QSize(400, 300), SheetHost* host = nullptr) {
        auto owned = std::make_unique<HeadlessSheetBackend>();
        backend = owned.get();
        sheet = std::make_unique<CKwEESheet>(app, test::programContext(), host, std::move(owned));
        ShowSheetOffscreen(*sheet, size, equation);
    }

    // n lines of "x+y" with a fraction in every second one.
    void addLines(int n, int width = 3) {
        for (int i = 0; i < n; ++i) {
            EqElement* line = b.line();
            std::u16string text;
            for (int k = 0; k < width; ++k) text += char16_t(u'a' + k % 26);
            b.text(line, text, EqTypeCharItalic);
            if (i % 2) {
                EqElement* frac = b.add(line, EqTypeFraction, 2);
                b.text(EqBuilder::arg(frac, 0), u"a", EqTypeCharItalic);
                b.text(EqBuilder::arg(frac, 1), u"b", EqTypeCharItalic);
            }
        }
    }

    void wheel(int delta, Qt::KeyboardModifiers mods) {
        const QPointF at(10, 10);
        QWheelEvent e(at, at, QPoint(), QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(sheet.get(), &e);
    }

    AppContext app;
    EqModel eq;
    EqBuilder b;
    HeadlessSheetBackend* backend = nullptr;
    std::unique_ptr<CKwEESheet> sheet;
};

TEST_F(SheetWidgetTest, WithoutAnEquationNothingIsDrawnAndNothingFails) {
    makeSheet(nullptr);
    const QImage shot = sheet->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    for (int y = 0; y < shot.height(); y += 7)
        for (int x = 0; x < shot.width(); x += 7) ASSERT_EQ(shot.pixel(x, y) | 0xFF000000u, 0xFFFFFFFFu);
    sheet->Refresh(0);
    sheet->StartCaret();
    backend->tick();
    EXPECT_FALSE(sheet->caretDrawn());
    wheel(120, Qt::NoModifier);
    EXPECT_FALSE(sheet->HandleKeyPress(Qt::Key_Left, Qt::NoModifier, QString(), false));
    sheet->ExecuteCommand(11);
    sheet->RunCapture();  // the idle host starts nothing
}

TEST_F(SheetWidgetTest, AnEquationWithoutLinesGetsOneWithTheCaretOnItsHead) {
    ASSERT_TRUE(eq.lines.empty());
    makeSheet(&eq);
    ASSERT_EQ(eq.lines.size(), 1u);
    EXPECT_EQ(GetEquationCaret(&eq), eq.lines[0]);
    EXPECT_TRUE(sheet->hasBeenShown());
    ASSERT_NE(sheet->shownPicture(), nullptr);
}

// The pictures behind the sheet are made as large as the screen without
// being cleared: whatever of them the sheet shows is the equation's
// background where nothing is drawn, at its first picture, as it grows
// beyond the screen (the pictures made again) and with a selection shown.
TEST_F(SheetWidgetTest, TheShownPictureIsBackgroundWhereNothingIsDrawn) {
    constexpr uint32_t kBackground = 0xFFC8E6D2;
    eq.settings.colours[EqLayoutSettings::ColourBackground] = kBackground & 0xFFFFFF;
    addLines(1);
    makeSheet(&eq);
    const auto expectBackgroundBelowTheLine = [&](const char* when) {
        SCOPED_TRACE(when);
        const QImage shot = sheet->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        // Below the one line, down to the bottom edge, across the width
        // (the scroll bars are not part of the sheet's window).
        int wrong = 0;
        for (int y = shot.height() / 2; y < shot.height(); y += 3)
            for (int x = 0; x < shot.width(); x += 3)
                if ((shot.pixel(x, y) | 0xFF000000u) != kBackground) ++wrong;
        EXPECT_EQ(wrong, 0);
    };
    expectBackgroundBelowTheLine("first picture");
    const QSize screen = QGuiApplication::primaryScreen()->size();
    sheet->resize(screen + QSize(300, 200));
    sheet->Refresh(0);
    expectBackgroundBelowTheLine("grown beyond the screen");
    sheet->SelectRange(eq.lines[0]->next, eq.lines[0]->next->next);
    sheet->Refresh(-1);
    sheet->resize(screen + QSize(600, 400));
    sheet->Refresh(-1);
    expectBackgroundBelowTheLine("grown again with a selection");
}

TEST_F(SheetWidgetTest, TheWheelScrollsANotchOf120PixelsAndCtrlZoomsByATenthOfTwo) {
    addLines(40, 60);
    makeSheet(&eq);
    ASSERT_GT(sheet->vScrollMax(), 240);
    ASSERT_GT(sheet->hScrollMax(), 240);
    wheel(-120, Qt::NoModifier);
    EXPECT_EQ(sheet->scrollY(), 120);
    wheel(-240, Qt::NoModifier);
    EXPECT_EQ(sheet->scrollY(), 360);
    wheel(120, Qt::NoModifier);
    EXPECT_EQ(sheet->scrollY(), 240);
    wheel(-120, Qt::ShiftModifier);
    EXPECT_EQ(sheet->scrollX(), 120);
    EXPECT_EQ(sheet->scrollY(), 240);

    const float before = app.eeScale;
    wheel(120, Qt::ControlModifier);
    EXPECT_NEAR(app.eeScale, before + 0.2f, 1e-5);
    wheel(-120, Qt::ControlModifier);
    wheel(-120, Qt::ControlModifier);
    EXPECT_NEAR(app.eeScale, before - 0.2f, 1e-5);
    // The scale has its bounds.
    app.eeScale = 0.3f;
    wheel(-120, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(app.eeScale, 0.2f);
}

TEST_F(SheetWidgetTest, ScrollingFollowsTheLinePageAndThumbSteps) {
    addLines(60, 80);
    makeSheet(&eq);
    const int maxY = sheet->vScrollMax();
    ASSERT_GT(maxY, 600);
    struct Step {
        ScrollAction action;
        int thumb;
        int expected;  // -1: the maximum
    };
    const Step steps[] = {
        {ScrollAction::ThumbTrack, 237, 230}, {ScrollAction::ThumbPosition, 239, 230},
        {ScrollAction::LineForward, 0, 280},  {ScrollAction::LineBack, 0, 230},
        {ScrollAction::PageForward, 0, 430},  {ScrollAction::PageBack, 0, 230},
        {ScrollAction::ThumbTrack, 0, 0},     {ScrollAction::LineBack, 0, 0},
        {ScrollAction::PageBack, 0, 0},       {ScrollAction::ThumbTrack, 1 << 20, -1},
        {ScrollAction::PageForward, 0, -1},
    };
    for (const Step& s : steps) {
        sheet->OnVScroll(s.action, s.thumb);
        EXPECT_EQ(sheet->scrollY(), s.expected < 0 ? maxY : s.expected)
            << "action " << int(s.action) << " thumb " << s.thumb;
    }
    // Right at the maximum nothing more happens.
    EXPECT_FALSE(sheet->ScrollVert(1, true));
    EXPECT_FALSE(sheet->ScrollVert(0, true));
    EXPECT_TRUE(sheet->ScrollVert(-50, true));
    EXPECT_EQ(sheet->scrollY(), maxY - 50);
    // A step past the end stops at it.
    EXPECT_TRUE(sheet->ScrollVert(500, true));
    EXPECT_EQ(sheet->scrollY(), maxY);
    sheet->OnVScroll(ScrollAction::ThumbTrack, 0);
    EXPECT_FALSE(sheet->ScrollVert(-1, true));
    EXPECT_FALSE(sheet->ScrollHorz(-1, true));
    // The content scrolled with every change.
    EXPECT_EQ(backend->scrolledY, 0);
    // Ranges: the equation's size and 100 pixels, less the page.
    const SheetBackend::ScrollBarState v = backend->scrollBar(Qt::Vertical);
    EXPECT_EQ(v.maximum, int(std::lround(eq.totalHeight)) + 100);
    EXPECT_EQ(v.page, sheet->clientRect().height());
    EXPECT_EQ(sheet->vScrollMax(), v.maximum - v.page);
}

TEST_F(SheetWidgetTest, CaretGeometryAtALineStartInAnArgumentAndAfterAnElement) {
    EqElement* line = b.line();
    b.text(line, u"x", EqTypeCharItalic);
    EqElement* frac = b.add(line, EqTypeFraction, 2);
    b.text(EqBuilder::arg(frac, 0), u"a", EqTypeCharItalic);
    b.text(EqBuilder::arg(frac, 1), u"b", EqTypeCharItalic);
    makeSheet(&eq);

    // The start of a top-level line: 80 % of the line's height, 10 % + 1
    // pixel below its top, no underline.
    SetEquationCaret(&eq, line);
    const gp::RectF lineBox = line->origin;
    CKwEESheet::CaretGeometry g = sheet->ComputeCaretGeometry();
    EXPECT_FALSE(g.hasUnderline);
    EXPECT_EQ(g.bar.width(), 1);
    EXPECT_NEAR(g.bar.height(), 0.8 * lineBox.height, 1.0);
    EXPECT_NEAR(g.bar.top(), lineBox.y + 0.1 * lineBox.height + 1.5, 1.0);
    EXPECT_NEAR(g.bar.left(), lineBox.x, 1.0);

    // The head of an argument chain: the chain's full height, no underline.
    EqElement* numerator = EqBuilder::arg(frac, 0);
    SetEquationCaret(&eq, numerator);
    g = sheet->ComputeCaretGeometry();
    EXPECT_FALSE(g.hasUnderline);
    EXPECT_NEAR(g.bar.height(), numerator->origin.height, 1.0);
    EXPECT_NEAR(g.bar.top(), numerator->origin.y + 0.5, 1.0);
    EXPECT_LT(g.bar.height(), lineBox.height);

    // After an element: a bar at its right edge over its chain and an
    // underline under the chain.
    EqElement* a = numerator->next;
    SetEquationCaret(&eq, a);
    g = sheet->ComputeCaretGeometry();
    EXPECT_TRUE(g.hasUnderline);
    EXPECT_NEAR(g.bar.left(), a->rect.x + a->rect.width, 1.0);
    EXPECT_NEAR(g.bar.height(), numerator->origin.height, 1.0);
    EXPECT_EQ(g.underline.top(), g.bar.bottom() + 1);
    EXPECT_EQ(g.underline.height(), 1);
    EXPECT_NEAR(g.underline.width(), numerator->origin.width + 1, 1.0);

    // No caret element: a bar at (1, 1).
    EqModel empty(test::builtInStyle());
    sheet->SetEquation(&empty);
    empty.caret = nullptr;
    g = sheet->ComputeCaretGeometry();
    EXPECT_EQ(g.bar.topLeft(), QPoint(1, 1));
    sheet->SetEquation(nullptr);
}

TEST_F(SheetWidgetTest, TheCaretBlinksOnTimerOneAndIsDrawnInverted) {
    EqElement* line = b.line();
    b.text(line, u"xy", EqTypeCharItalic);
    makeSheet(&eq);
    SetEquationCaret(&eq, line->next);
    sheet->StopCaret();
    EXPECT_FALSE(backend->timerRunning(CKwEESheet::kCaretTimer));
    EXPECT_FALSE(sheet->caretDrawn());
    sheet->StartCaret();
    EXPECT_EQ(backend->timers[CKwEESheet::kCaretTimer], 500);
    ASSERT_TRUE(sheet->caretDrawn());
    const QRect bar = sheet->caretGeometry().bar;
    const QImage on = sheet->grab().toImage();
    backend->tick();
    EXPECT_FALSE(sheet->caretDrawn());
    const QImage off = sheet->grab().toImage();
    // Inverted: white under the caret becomes black, black becomes white.
    const QPoint p(bar.left(), bar.top() + 1);
    EXPECT_EQ(on.pixel(p) & 0xFFFFFF, ~off.pixel(p) & 0xFFFFFF);
    // The geometry drawn is the geometry erased.
    EXPECT_EQ(sheet->caretGeometry().bar, bar);
    backend->tick();
    EXPECT_TRUE(sheet->caretDrawn());
    // A second start while running changes nothing.
    sheet->StartCaret();
    EXPECT_TRUE(sheet->caretDrawn());
}

TEST_F(SheetWidgetTest, KeepingTheCaretInViewBringsItToTheMiddleOnEitherSide) {
    addLines(30, 120);
    makeSheet(&eq, QSize(300, 200));
    const QRect client = sheet->clientRect();
    auto visible = [&](EqElement* e) {
        const double right = e->rect.x + e->rect.width;
        return right >= 0 && right <= client.width() && e->rect.y >= 0 &&
               e->rect.y + e->rect.height <= client.height();
    };
    // Far side, both ways: the end of the last line.
    EqElement* end = FindChainEnd(eq.lines.back());
    SetEquationCaret(&eq, end);
    sheet->EnsureCaretVisible();
    EXPECT_GT(sheet->scrollX(), 0);
    EXPECT_GT(sheet->scrollY(), 0);
    EXPECT_TRUE(visible(end)) << end->rect.x << "," << end->rect.y;
    // Near side: the start of the first line.
    EqElement* start = eq.lines.front()->next;
    SetEquationCaret(&eq, start);
    sheet->EnsureCaretVisible();
    EXPECT_EQ(sheet->scrollY(), 0);
    EXPECT_EQ(sheet->scrollX(), 0);
    EXPECT_TRUE(visible(start));
    // Far side, close to the end of the range: clamped, still in view.
    EqElement* middle = eq.lines[15];
    for (int i = 0; i < 100; ++i) middle = middle->next;
    SetEquationCaret(&eq, middle);
    sheet->EnsureCaretVisible();
    EXPECT_LE(sheet->scrollX(), sheet->hScrollMax());
    EXPECT_TRUE(visible(middle)) << middle->rect.x << "," << middle->rect.y;
}

// A line scrolled into view that then becomes short (typed TeX converted,
// text deleted) is drawn where the scroll bar now stands, not at the old
// scroll position, which would leave it out of view.
TEST_F(SheetWidgetTest, ALineThatBecomesShortIsDrawnAtTheClampedScrollPosition) {
    addLines(1, 120);
    makeSheet(&eq, QSize(300, 200));
    EqElement* end = FindChainEnd(eq.lines.front());
    sheet->SetCaretElement(end);
    ASSERT_GT(sheet->scrollX(), 0);
    // Everything but the first character goes in one edit.
    sheet->SelectRange(eq.lines.front()->next, end);
    sheet->HandleKeyPress(Qt::Key_Backspace, Qt::NoModifier, QString(), false);
    EXPECT_EQ(sheet->scrollX(), 0);
    const EqElement* x = eq.lines.front()->next;
    ASSERT_NE(x, nullptr);
    EXPECT_GE(x->rect.x, 0);
    EXPECT_LT(x->rect.x + x->rect.width, sheet->clientRect().width());
}

// Lines that kept their layout or their picture through edits, undo, redo
// and scrolling look as a sheet that lays everything out afresh draws them;
// Ctrl+Home from far down shows the top at once.
TEST_F(SheetWidgetTest, AfterEditsUndoAndScrollingTheSheetDrawsWhatAFreshSheetDraws) {
    addLines(40);
    makeSheet(&eq, QSize(400, 300));
    SheetScript script(*sheet, backend);
    const char* const steps[] = {"key Ctrl+End", "type ab", "key Enter",    "type x(y", "key Ctrl+Home",
                                 "type q",       "undo",    "undo",         "redo",     "key Down",
                                 "key Down",     "type 2",  "key Ctrl+End", "undo",     "key Ctrl+Home"};
    for (const char* step : steps) {
        QString error;
        ASSERT_TRUE(script.runLine(QString::fromLatin1(step), &error)) << step << ": " << error.toStdString();
    }

    EqModel copy(test::builtInStyle());
    CopyEquationContent(&eq, &copy);
    AppContext freshApp;
    auto freshBackend = std::make_unique<HeadlessSheetBackend>();
    HeadlessSheetBackend* freshBackendPtr = freshBackend.get();
    CKwEESheet fresh(freshApp, test::programContext(), nullptr, std::move(freshBackend));
    ShowSheetOffscreen(fresh, QSize(400, 300), &copy);
    SheetScript freshScript(fresh, freshBackendPtr);
    for (const char* step : {"key Ctrl+Home", "key Ctrl+End"}) {
        SCOPED_TRACE(step);
        QString error;
        ASSERT_TRUE(script.runLine(QString::fromLatin1(step), &error)) << error.toStdString();
        ASSERT_TRUE(freshScript.runLine(QString::fromLatin1(step), &error)) << error.toStdString();
        ASSERT_TRUE(sheet->shownPicture());
        ASSERT_TRUE(fresh.shownPicture());
        const QRect used = sheet->clientRect();
        EXPECT_EQ(sheet->shownPicture()->copy(used), fresh.shownPicture()->copy(used));
        EXPECT_EQ(sheet->scrollY(), fresh.scrollY());
    }
}

// A large equation shows its first page at once; the rest of its lines
// are laid out from the event loop, and the scroll range grows to hold them
// all. The first page is drawn as when every line is laid out. A key that
// takes the caret beyond the lines laid out leaves the rest to the event
// loop, and the view goes to the caret when they are all laid out.
TEST_F(SheetWidgetTest, ALargeEquationShowsItsFirstPageFirstAndTheRestAfter) {
    constexpr size_t kLines = 2600;
    addLines(int(kLines));
    makeSheet(&eq, QSize(400, 300));
    ASSERT_TRUE(sheet->shownPicture());
    const QRect used = sheet->clientRect();
    const QImage firstPage = sheet->shownPicture()->copy(used);
    EXPECT_GT(eq.placements.size(), 10u);
    EXPECT_LT(eq.placements.size(), kLines / 4);
    const int firstRange = backend->scrollBar(Qt::Vertical).maximum;
    for (int turn = 0; turn < 100000 && eq.placements.size() < kLines; ++turn) QApplication::processEvents();
    ASSERT_EQ(eq.placements.size(), kLines);
    EXPECT_GT(backend->scrollBar(Qt::Vertical).maximum, firstRange * 10);
    EXPECT_EQ(sheet->shownPicture()->copy(used), firstPage);

    // The same lines in a sheet of their own, every line laid out at once.
    EqModel copy(test::builtInStyle());
    CopyEquationContent(&eq, &copy);
    AppContext otherApp;
    auto otherBackend = std::make_unique<HeadlessSheetBackend>();
    HeadlessSheetBackend* otherBackendPtr = otherBackend.get();
    CKwEESheet other(otherApp, test::programContext(), nullptr, std::move(otherBackend));
    ShowSheetOffscreen(other, QSize(400, 300), &copy);
    ASSERT_LT(copy.placements.size(), kLines);
    SheetScript script(other, otherBackendPtr);
    QString error;
    ASSERT_TRUE(script.runLine(QStringLiteral("key Ctrl+End"), &error)) << error.toStdString();
    EXPECT_LT(copy.placements.size(), kLines) << "laid out by the key";
    EXPECT_EQ(other.scrollY(), 0);
    for (int turn = 0; turn < 100000 && copy.placements.size() < kLines; ++turn) QApplication::processEvents();
    for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
    EXPECT_EQ(copy.placements.size(), kLines);
    EXPECT_EQ(otherBackendPtr->scrollBar(Qt::Vertical).maximum, backend->scrollBar(Qt::Vertical).maximum);
    EXPECT_GT(other.scrollY(), 0);
    // The sheet laid out in slices shows the end as the other does.
    SheetScript first(*sheet, backend);
    ASSERT_TRUE(first.runLine(QStringLiteral("key Ctrl+End"), &error)) << error.toStdString();
    EXPECT_EQ(sheet->scrollY(), other.scrollY());
    EXPECT_EQ(sheet->shownPicture()->copy(used), other.shownPicture()->copy(used));
}

// A key repaints the lines it changed; what moved the whole picture (a new
// line above others, a scroll) repaints the whole window.
TEST_F(SheetWidgetTest, AKeyRepaintsTheLinesItChangedAndAScrollEverything) {
    addLines(12);
    makeSheet(&eq, QSize(400, 700));
    sheet->SetCaretElement(FindChainEnd(eq.lines[2]));
    const auto rowsOf = [&](int line) {
        for (const LinePlacement& p : eq.placements)
            if (p.head == eq.lines[size_t(line)]) return std::pair{int(p.y - p.ascent), int(p.y + p.descent)};
        return std::pair{0, 0};
    };
    const auto repainted = [&] {
        QRect all;
        bool whole = false;
        for (const QRect& r : backend->invalidated) {
            whole = whole || r.isEmpty();
            all |= r;
        }
        backend->invalidated.clear();
        return whole ? QRect(QPoint(0, 0), sheet->clientRect().size()) : all;
    };
    repainted();
    ASSERT_GT(rowsOf(5).first, 0);
    ASSERT_LT(rowsOf(5).second, sheet->clientRect().height());

    sheet->HandleKeyPress(Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"), false);
    QRect area = repainted();
    EXPECT_LE(area.top(), rowsOf(2).first);
    EXPECT_GE(area.bottom(), rowsOf(2).second);
    EXPECT_GT(area.top(), rowsOf(1).first) << "the line above stays";
    EXPECT_LT(area.bottom(), rowsOf(4).first) << "the lines below stay";

    // A new line moves every line after it.
    sheet->HandleKeyPress(Qt::Key_Return, Qt::NoModifier, QString(), false);
    area = repainted();
    EXPECT_LE(area.top(), rowsOf(2).first);
    EXPECT_GE(area.bottom(), rowsOf(5).second);

    wheel(-120, Qt::NoModifier);
    EXPECT_EQ(repainted(), QRect(QPoint(0, 0), sheet->clientRect().size()));
}

// Keys from the window system that come together are laid out once, when the
// event loop has handled them; a key that goes by where things stand (an
// arrow key, Enter) has what the keys before it typed laid out first. The
// same keys one at a time end in the same equation, caret, scroll position
// and picture.
TEST_F(SheetWidgetTest, KeysThatComeTogetherEndAsTheSameKeysOneAtATime) {
    struct Key {
        int code;
        const char* text;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    };
    const Key a{Qt::Key_A, "a"}, q{Qt::Key_Q, "q"}, back{Qt::Key_Backspace, ""}, down{Qt::Key_Down, ""},
        up{Qt::Key_Up, ""}, left{Qt::Key_Left, ""}, end{Qt::Key_End, ""}, enter{Qt::Key_Return, ""},
        undo{Qt::Key_Z, "\x1a", Qt::ControlModifier};
    struct Case {
        const char* name;
        std::vector<Key> keys;
        // A sheet narrow enough that the typed line runs out of the view.
        int width = 400;
    };
    const Case cases[] = {
        {"typed and deleted", {q, q, a, back, q}},
        {"typed, then down under the end of what was typed", {q, q, q, q, q, q, down, a}},
        {"typed, then up and left", {a, a, a, up, left, q}},
        {"typed, Enter, typed", {q, a, enter, q, q}},
        {"typed, undone, typed", {q, q, a, undo, q}},
        {"typed beyond the view's right edge", std::vector<Key>(60, q), 160},
        {"typed beyond the edge, then End and down", {q, q, q, q, q, q, q, q, q, q, q, q, end, down, a}, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EqModel one(test::builtInStyle()), together(test::builtInStyle());
        for (EqModel* e : {&one, &together}) {
            EqBuilder builder(e);
            for (int i = 0; i < 8; ++i) builder.text(builder.line(), u"xyz", EqTypeCharItalic);
        }
        auto sheetFor = [this, &c](EqModel* e) {
            auto s = std::make_unique<CKwEESheet>(app, test::programContext(), nullptr,
                                                  std::make_unique<HeadlessSheetBackend>());
            ShowSheetOffscreen(*s, QSize(c.width, 300), e);
            s->SetCaretElement(FindChainEnd(e->lines[3]));
            s->Refresh(0);
            return s;
        };
        auto oneByOne = sheetFor(&one);
        auto inABatch = sheetFor(&together);
        for (const Key& k : c.keys) {
            for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent sent(type, k.code, k.modifiers, QString::fromLatin1(k.text));
                QApplication::sendEvent(oneByOne.get(), &sent);
                QKeyEvent fromWindowSystem(type, k.code, k.modifiers, QString::fromLatin1(k.text));
                // As the window system delivers it (sendEvent would clear the mark).
                QSpontaneKeyEvent::setSpontaneous(&fromWindowSystem);
                QCoreApplication::instance()->notify(inABatch.get(), &fromWindowSystem);
            }
        }
        EXPECT_FALSE(oneByOne->layoutPending());
        EXPECT_TRUE(inABatch->layoutPending()) << "the last key typed: its layout waits for the event loop";
        QCoreApplication::sendPostedEvents(inABatch.get());
        EXPECT_FALSE(inABatch->layoutPending());

        EXPECT_EQ(test::equationText(together), test::equationText(one));
        EXPECT_EQ(test::elementPath(GetEquationCaret(&together)), test::elementPath(GetEquationCaret(&one)));
        EXPECT_EQ(inABatch->scrollX(), oneByOne->scrollX());
        EXPECT_EQ(inABatch->scrollY(), oneByOne->scrollY());
        EXPECT_EQ(inABatch->ComputeCaretGeometry().bar, oneByOne->ComputeCaretGeometry().bar);
        ASSERT_TRUE(inABatch->shownPicture() && oneByOne->shownPicture());
        const QRect used = oneByOne->clientRect();
        EXPECT_EQ(inABatch->shownPicture()->copy(used), oneByOne->shownPicture()->copy(used));
    }
}

TEST_F(SheetWidgetTest, KeepingTheCaretInViewShowsItsWholeLineWhereItFits) {
    // A short element at the end of a tall last line: scrolling by the
    // element alone would cut the top of the line (the stacked scripts).
    addLines(12);
    EqElement* line = b.line();
    b.text(line, u"y", EqTypeCharItalic);
    EqElement* scripts = b.add(line, EqTypeSubSuperscript, 2);
    EqElement* tower = b.add(EqBuilder::arg(scripts, 0), EqTypeFraction, 2);
    b.text(EqBuilder::arg(tower, 0), u"a", EqTypeCharItalic);
    EqElement* inner = b.add(EqBuilder::arg(tower, 1), EqTypeFraction, 2);
    b.text(EqBuilder::arg(inner, 0), u"b", EqTypeCharItalic);
    b.text(EqBuilder::arg(inner, 1), u"c", EqTypeCharItalic);
    b.text(EqBuilder::arg(scripts, 1), u"d", EqTypeCharItalic);
    EqElement* end = b.text(line, u"x", EqTypeCharItalic);
    makeSheet(&eq, QSize(300, 160));
    SetEquationCaret(&eq, end);
    sheet->EnsureCaretVisible();
    ASSERT_GT(sheet->scrollY(), 0);
    const LinePlacement& last = eq.placements.back();
    ASSERT_EQ(last.head, line);
    EXPECT_GE(last.y - last.ascent, -1.0f);
    EXPECT_LE(end->rect.y + end->rect.height, float(sheet->clientRect().height()) + 1);
}

TEST_F(SheetWidgetTest, ADragSelectsAndTheReleaseGivesTheMouseBack) {
    EqElement* line = b.line();
    b.text(line, u"ab", EqTypeCharItalic);
    EqElement* frac = b.add(line, EqTypeFraction, 2);
    b.text(EqBuilder::arg(frac, 0), u"c", EqTypeCharItalic);
    b.text(EqBuilder::arg(frac, 1), u"d", EqTypeCharItalic);
    makeSheet(&eq);
    auto send = [&](QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, p, sheet->mapToGlobal(p), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(sheet.get(), &e);
    };
    EqElement* a = line->next;
    const QPointF start(a->rect.x + 1, a->rect.y + a->rect.height / 2);
    const QPointF end(frac->rect.x + frac->rect.width + 2, frac->rect.y + frac->rect.height / 2);
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(backend->mouseCaptured());
    EXPECT_FALSE(sheet->caretRunning());
    EXPECT_EQ(GetEquationCaret(&eq), line);  // the left half of "a": the line's start
    send(QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
    ASSERT_TRUE(sheet->selection().exists());
    EXPECT_EQ(sheet->selection().items.front(), a);
    EXPECT_EQ(sheet->selection().items.back(), frac);
    send(QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(backend->mouseCaptured());
    EXPECT_TRUE(sheet->caretRunning());
    EXPECT_EQ(sheet->selection().anchor, nullptr);
    // The selection is painted over the picture.
    const QImage shot = sheet->grab().toImage();
    const QPoint inside(int(a->rect.x + a->rect.width / 2), int(a->rect.y + 2));
    EXPECT_NE(shot.pixel(inside) & 0xFFFFFF, 0xFFFFFFu);
    // A press elsewhere without Shift clears it (a press inside it starts a
    // drag of the selection).
    send(QEvent::MouseButtonPress, end, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(sheet->selection().exists());
}

TEST_F(SheetWidgetTest, TheOnScreenServicesRunTheSameSheet) {
    addLines(40, 60);
    CKwEESheet onScreen(app, test::programContext());
    ShowSheetOffscreen(onScreen, QSize(400, 300), &eq);
    // The scroll bars take their strips of the client area.
    const QRect client = onScreen.clientRect();
    EXPECT_LT(client.width(), 400);
    EXPECT_LT(client.height(), 300);
    auto bars = onScreen.findChildren<QScrollBar*>();
    ASSERT_EQ(bars.size(), 2);
    QScrollBar* vertical = bars[0]->orientation() == Qt::Vertical ? bars[0] : bars[1];
    EXPECT_EQ(vertical->maximum(), onScreen.vScrollMax());
    // A click on the bar's arrow is the sheet's line step.
    vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(onScreen.scrollY(), 50);
    EXPECT_EQ(vertical->value(), 50);
    vertical->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(onScreen.scrollY(), 250);
    // The blink timer is a real timer.
    onScreen.StopCaret();
    onScreen.StartCaret();
    EXPECT_TRUE(onScreen.backend().timerRunning(CKwEESheet::kCaretTimer));
    onScreen.StopCaret();
    EXPECT_FALSE(onScreen.backend().timerRunning(CKwEESheet::kCaretTimer));
    onScreen.SetEquation(nullptr);
}

// A main window and capture program played by the test.
// Counts the images handed to recognition; recognises nothing.
class CountingRecognition : public RecognitionService {
public:
    bool SaveRecognitionImage(const QImage& image, const QString&) override {
        sizes.push_back(image.size());
        return true;
    }
    std::vector<QSize> sizes;
    QString RecognizeFormula(const QString&) override {
        ++recognised;
        return {};
    }
    int recognised = 0;
};

class ScriptedCaptureHost : public SheetHost {
public:
    void MinimiseMainWindow() override { ++minimised; }
    void RestoreMainWindow() override { ++restored; }
    bool IsMainWindowIconic() const override { return iconic; }
    bool StartProgram(const QString& path, const QStringList& arguments) override {
        started = path;
        startArguments = arguments;
        if (onStart) onStart();
        return true;
    }

    int minimised = 0, restored = 0;
    bool iconic = true;
    QString started;
    QStringList startArguments;
    std::function<void()> onStart;
};

int readCaptureValue(const QString& name) {
    RegKey key;
    OpenRegKey(kCaptureRegKey, key);
    int v = -1;
    ReadRegDword(key, name, v, -1);
    return v;
}

void writeCaptureState(int state) {
    RegKey key;
    OpenRegKey(kCaptureRegKey, key);
    WriteRegDword(key, kCaptureStateValue, state);
}

class CaptureTest : public SheetWidgetTest {
protected:
    void SetUp() override {
        // The capture program leaves its picture on the clipboard.
        QImage taken(20, 10, QImage::Format_ARGB32);
        taken.fill(Qt::white);
        clipboard.setImage(taken);
        makeSheet(&eq, QSize(200, 100), &host);
        sheet->captureLockPath = folder.file(QStringLiteral("capture.lock"));
        sheet->captureHandoverPath = folder.file(QStringLiteral("handover.png"));
        sheet->setRecognition(&recognition);
        backend->onSleep = [this](int ms) {
            if (ms == 100 && started) ++pollsAfterStart;
            if (onPoll && ms == 100 && started) onPoll(pollsAfterStart);
        };
        host.onStart = [this] {
            started = true;
            EXPECT_EQ(readCaptureValue(kCaptureStateValue), CaptureStatePending);
            EXPECT_EQ(readCaptureValue(kCaptureCallerValue), CaptureCallerMain);
            if (onStart) onStart();
        };
    }

    test::ScratchFolder folder;
    MemoryClipboardService clipboard;
    ScopedClipboardService clipboardGuard{&clipboard};
    ScriptedCaptureHost host;
    CountingRecognition recognition;
    bool started = false;
    int pollsAfterStart = 0;
    std::function<void()> onStart;
    std::function<void(int)> onPoll;
};

TEST_F(CaptureTest, ACancelledCaptureRestoresTheWindowAndInsertsNothing) {
    auto lock = std::make_unique<CaptureWindowLock>(sheet->captureLockPath);
    onStart = [&] {
        ASSERT_TRUE(lock->acquire());
        writeCaptureState(CaptureStateNothing);
    };
    sheet->RunCapture();
    EXPECT_EQ(host.minimised, 1);
    EXPECT_EQ(host.restored, 1);
    EXPECT_EQ(recognition.recognised, 0);
    EXPECT_TRUE(host.started.endsWith(QLatin1String("Pirnel")));
    EXPECT_EQ(host.startArguments, QStringList{QStringLiteral("Toliva")});
    EXPECT_EQ(pollsAfterStart, 0);
    EXPECT_EQ(readCaptureValue(kCaptureCallerValue), CaptureCallerNone);
}

TEST_F(CaptureTest, ATakenImageIsHandedToRecognition) {
    CaptureWindowLock lock(sheet->captureLockPath);
    onStart = [&] { ASSERT_TRUE(lock.acquire()); };
    onPoll = [&](int polls) {
        if (polls == 3) writeCaptureState(CaptureStateTaken);
    };
    sheet->RunCapture();
    EXPECT_EQ(pollsAfterStart, 3);
    EXPECT_EQ(recognition.recognised, 1);
    EXPECT_EQ(host.restored, 1);
    EXPECT_EQ(readCaptureValue(kCaptureCallerValue), CaptureCallerNone);
}

TEST_F(CaptureTest, TheHandOverPictureIsPreferredAndRemoved) {
    // The capture program ended: its clipboard is gone, its picture is left.
    clipboard.clear();
    QImage handed(33, 17, QImage::Format_RGB32);
    handed.fill(Qt::black);
    CaptureWindowLock lock(sheet->captureLockPath);
    onStart = [&] {
        ASSERT_TRUE(lock.acquire());
        ASSERT_TRUE(handed.save(sheet->captureHandoverPath, "PNG"));
        writeCaptureState(CaptureStateTaken);
        lock.release();
    };
    sheet->RunCapture();
    ASSERT_EQ(recognition.sizes.size(), 1u);
    EXPECT_EQ(recognition.sizes[0], QSize(33, 17));
    EXPECT_FALSE(QFile::exists(sheet->captureHandoverPath));
}

TEST_F(CaptureTest, APictureLeftFromAnEarlierCaptureIsNoAnswer) {
    QImage old(5, 5, QImage::Format_RGB32);
    old.fill(Qt::black);
    ASSERT_TRUE(old.save(sheet->captureHandoverPath, "PNG"));
    // Taken, with only the clipboard's image (20 x 10).
    CaptureWindowLock lock(sheet->captureLockPath);
    onStart = [&] {
        EXPECT_FALSE(QFile::exists(sheet->captureHandoverPath));
        ASSERT_TRUE(lock.acquire());
        writeCaptureState(CaptureStateTaken);
    };
    sheet->RunCapture();
    ASSERT_EQ(recognition.sizes.size(), 1u);
    EXPECT_EQ(recognition.sizes[0], QSize(20, 10));
    // A damaged picture falls back to the clipboard too.
    ASSERT_TRUE(test::writeFile(sheet->captureHandoverPath, "not a picture"));
    writeCaptureState(CaptureStateTaken);
    sheet->RecognizeCapturedImage();
    ASSERT_EQ(recognition.sizes.size(), 2u);
    EXPECT_EQ(recognition.sizes[1], QSize(20, 10));
    EXPECT_FALSE(QFile::exists(sheet->captureHandoverPath));
}

TEST_F(CaptureTest, TheCaptureWindowClosingWhileStillPendingEndsTheWaitAtOnce) {
    CaptureWindowLock lock(sheet->captureLockPath);
    onStart = [&] { ASSERT_TRUE(lock.acquire()); };
    onPoll = [&](int polls) {
        EXPECT_TRUE(IsCaptureWindowOpen(sheet->captureLockPath));
        if (polls == 5) lock.release();
    };
    sheet->RunCapture();
    EXPECT_EQ(pollsAfterStart, 5);
    EXPECT_EQ(recognition.recognised, 0);
    EXPECT_EQ(host.restored, 1);
    EXPECT_FALSE(IsCaptureWindowOpen(sheet->captureLockPath));
}

TEST_F(CaptureTest, AProgramThatNeverShowsItsWindowEndsTheWaitAfterTenSeconds) {
    sheet->RunCapture();
    EXPECT_TRUE(started);
    EXPECT_EQ(pollsAfterStart, CKwEESheet::kCaptureStartPolls);
    EXPECT_EQ(CKwEESheet::kCaptureStartPolls, 100);
    EXPECT_EQ(recognition.recognised, 0);
    EXPECT_EQ(host.restored, 1);
}

TEST_F(CaptureTest, AProgramThatTakesItsTimeToStartIsWaitedFor) {
    // The lock appears half a second after the start (a slow start, or a
    // running copy asked to show itself), the capture is taken later.
    CaptureWindowLock lock(sheet->captureLockPath);
    onPoll = [&](int polls) {
        if (polls == 5) {
            ASSERT_TRUE(lock.acquire());
        }
        if (polls == 40) {
            writeCaptureState(CaptureStateTaken);
            lock.release();
        }
    };
    sheet->RunCapture();
    EXPECT_EQ(pollsAfterStart, 40);
    EXPECT_EQ(recognition.recognised, 1);
}

TEST_F(CaptureTest, AWindowThatNeverBecomesIconicStopsTheWaitAfterTwoSeconds) {
    host.iconic = false;
    std::vector<int> sleeps;
    backend->onSleep = [&](int ms) { sleeps.push_back(ms); };
    sheet->RunCapture();
    // Where nothing iconifies (a desktop without a window manager) the wait
    // is short: 20 polls of 100 ms.
    EXPECT_EQ(CKwEESheet::kIconicPolls, 20);
    ASSERT_GE(sleeps.size(), size_t(CKwEESheet::kIconicPolls) + 1);
    for (int i = 0; i < CKwEESheet::kIconicPolls; ++i) EXPECT_EQ(sleeps[size_t(i)], 100) << i;
    EXPECT_EQ(sleeps[size_t(CKwEESheet::kIconicPolls)], 200);
    EXPECT_EQ(host.restored, 1);
}

TEST_F(CaptureTest, TheLockIsHeldOnlyByItsHolder) {
    const QString path = folder.file(QStringLiteral("other.lock"));
    EXPECT_FALSE(IsCaptureWindowOpen(path));
    {
        CaptureWindowLock lock(path);
        ASSERT_TRUE(lock.acquire());
        EXPECT_TRUE(IsCaptureWindowOpen(path));
        CaptureWindowLock second(path);
        EXPECT_FALSE(second.acquire());
    }
    EXPECT_FALSE(IsCaptureWindowOpen(path));
    EXPECT_TRUE(CaptureLockPath().endsWith(QLatin1String("/pirnel-capture.lock")));
}

}  // namespace
}  // namespace toliva
