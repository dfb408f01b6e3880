// The capture model by tables: hit testing of the selection's edges, edge
// moves and their limits, the snap animation, the grey image, the magnifier,
// the marching frame, the size label, clipping at output, and the
// selection's life under the mouse and the arrow keys over a described
// desktop.
#include "capture/CaptureModel.h"
#include "capture/WindowTree.h"

#include <gtest/gtest.h>

#include <Qt>

namespace toliva {
namespace {

// The selection from (100,100) to (200,160). Right and bottom are exclusive: 199 and 159 are its
// last pixels, as the hit table shows.
const CaptureRect kSel{100, 100, 200, 160};

struct HitCase {
    int x, y, expected;
};

// A band of 5 pixels inside each border grabs that edge: 100 to 104 grab the left edge, 195 to 199
// the right. On the other axis the hit is Middle or Centre unless a corner is also within 5.
TEST(CaptureModel, HitTestSelectionEdgeByTable) {
    const HitCase cases[] = {
        {150, 130, HitInside},
        {100, 130, HitLeft | HitMiddle},
        {104, 130, HitLeft | HitMiddle},
        {105, 130, HitInside},
        {194, 130, HitInside},
        {195, 130, HitRight | HitMiddle},
        {199, 130, HitRight | HitMiddle},
        {150, 104, HitCentre | HitTop},
        {150, 105, HitInside},
        {150, 154, HitInside},
        {150, 155, HitCentre | HitBottom},
        {100, 100, HitLeft | HitTop},
        {199, 100, HitRight | HitTop},
        {100, 159, HitLeft | HitBottom},
        {199, 159, HitRight | HitBottom},
        // Outside the selection: the nearest edges.
        {10, 130, HitLeft | HitMiddle},
        {10, 10, HitLeft | HitTop},
        {500, 500, HitRight | HitBottom},
        {150, 20, HitCentre | HitTop},
        {300, 130, HitRight | HitMiddle},
    };
    // Points outside the selection grab the nearest edges, so a press anywhere can resize.
    for (const HitCase& c : cases) EXPECT_EQ(HitTestSelectionEdge(kSel, c.x, c.y), c.expected) << c.x << "," << c.y;
}

struct EdgeCase {
    int edge, delta;
    CaptureRect expected;
};

// An edge stops 10 pixels from the opposite one and at the image border. Left + 95 would reach 195
// but stops at 200 - 10 = 190. Right + 500 stops at the width of 300, and Bottom - 80 stops at 100
// + 10 = 110.
TEST(CaptureModel, MoveSelectionEdgeKeepsTenPixelsAndTheImage) {
    const QSize image(300, 200);
    const EdgeCase cases[] = {
        {HitLeft, -30, {70, 100, 200, 160}},    {HitLeft, -500, {0, 100, 200, 160}},
        {HitLeft, 95, {190, 100, 200, 160}},    {HitLeft, 200, {190, 100, 200, 160}},
        {HitTop, 45, {100, 145, 200, 160}},     {HitTop, 55, {100, 150, 200, 160}},
        {HitTop, -150, {100, 0, 200, 160}},     {HitRight, -95, {100, 100, 110, 160}},
        {HitRight, 500, {100, 100, 300, 160}},  {HitBottom, -80, {100, 100, 200, 110}},
        {HitBottom, 100, {100, 100, 200, 200}}, {HitInside, 50, kSel},  // not an edge: nothing moves
    };
    for (const EdgeCase& c : cases) {
        CaptureRect s = kSel;
        MoveSelectionEdge(s, c.edge, c.delta, image);
        EXPECT_EQ(s, c.expected) << c.edge << " by " << c.delta;
    }
}

// Step k moves each edge (k/6)^2 of the way to the target. Step 1: left 0 + 36/36 = 1, right 360 -
// 360/36 = 350.
TEST(CaptureModel, SnapAnimationEasesIn) {
    const CaptureRect start{0, 0, 360, 720};
    const CaptureRect target{36, 72, 0, 0};
    // t = (k/6)^2 in single precision: 1/36, 4/36, 9/36, 16/36, each edge
    // truncated (16/36 comes out a hair above, so 200 and 400 lose one).
    EXPECT_EQ(SnapAnimationStep(start, target, 1), (CaptureRect{1, 2, 350, 700}));
    EXPECT_EQ(SnapAnimationStep(start, target, 2), (CaptureRect{4, 8, 320, 640}));
    EXPECT_EQ(SnapAnimationStep(start, target, 3), (CaptureRect{9, 18, 270, 540}));
    EXPECT_EQ(SnapAnimationStep(start, target, 4), (CaptureRect{16, 32, 199, 399}));
}

// The pure colours give 55 + 107 + 20 = 182, which is white's level. The weights therefore sum to
// about 0.71 of full brightness, so the grey image is also darker.
TEST(CaptureModel, GreyLevelDimsAndGreys) {
    struct {
        int r, g, b, grey;
    } cases[] = {{0, 0, 0, 0},     {255, 255, 255, 182}, {255, 0, 0, 55},
                 {0, 255, 0, 107}, {0, 0, 255, 20},      {100, 150, 200, 100}};
    for (const auto& c : cases) EXPECT_EQ(GreyLevel(c.r, c.g, c.b), c.grey) << c.r << "," << c.g << "," << c.b;

    QImage colour(2, 1, QImage::Format_RGB32);
    colour.setPixel(0, 0, qRgb(255, 255, 255));
    colour.setPixel(1, 0, qRgb(255, 0, 0));
    const QImage grey = MakeGreyImage(colour);
    EXPECT_EQ(grey.pixel(0, 0), qRgb(182, 182, 182));
    EXPECT_EQ(grey.pixel(1, 0), qRgb(55, 55, 55));
    // A null image gives a null grey image rather than an empty one.
    EXPECT_TRUE(MakeGreyImage(QImage()).isNull());
}

// One magnifier case: whether the selection is done, the selection and grabbed part, the cursor,
// and the expected magnified point, lens centre and mark as PlaceMagnifier returns them.
struct LensCase {
    const char* name;
    bool done;
    CaptureRect sel;
    int grabbed;
    QPoint cursor;
    QPoint point, centre;
    int mark;
};

// Before a selection the lens sits 96 right and below the cursor, (300,200) to (396,296). When
// within less than 176 of the far border it flips to 96 left and above, so (900,700) gives
// (804,604). At exactly 176 it keeps its side.
TEST(CaptureModel, MagnifierPlacementByTable) {
    const QSize image(1000, 800);
    const LensCase cases[] = {
        {"new selection, room on both sides", false, {}, 0, {300, 200}, {300, 200}, {396, 296}, 68},
        {"new selection near the right and bottom", false, {}, 0, {900, 700}, {900, 700}, {804, 604}, 68},
        {"exactly 176 from the border keeps its side", false, {}, 0, {824, 624}, {824, 624}, {920, 720}, 68},
        {"top-left corner", true, {300, 300, 600, 500}, HitLeft | HitTop, {0, 0}, {300, 300}, {204, 204}, 17},
        {"top-left corner near the origin",
         true,
         {100, 50, 600, 500},
         HitLeft | HitTop,
         {0, 0},
         {100, 50},
         {196, 146},
         17},
        {"bottom-right corner near the far border",
         true,
         {100, 100, 900, 700},
         HitRight | HitBottom,
         {0, 0},
         {900, 700},
         {804, 604},
         68},
        {"right edge, the middle follows the cursor",
         true,
         {100, 100, 500, 400},
         HitRight | HitMiddle,
         {450, 250},
         {500, 250},
         {596, 250},
         36},
        {"bottom edge, cursor near the left border",
         true,
         {100, 100, 500, 400},
         HitCentre | HitBottom,
         {20, 400},
         {20, 400},
         {80, 496},
         66},
        {"left edge, cursor near the bottom",
         true,
         {400, 100, 500, 790},
         HitLeft | HitMiddle,
         {400, 790},
         {400, 790},
         {304, 720},
         33},
    };
    for (const LensCase& c : cases) {
        const MagnifierPlacement m = PlaceMagnifier(image, c.done, c.sel, c.grabbed, c.cursor);
        EXPECT_EQ(m.point, c.point) << c.name;
        EXPECT_EQ(m.centre, c.centre) << c.name;
        EXPECT_EQ(m.mark, c.mark) << c.name;
    }
}

TEST(CaptureModel, MagnifierMarkPointsToWhatIsPlaced) {
    const QPoint c(200, 200);
    auto lines = MagnifierMarkLines(c, HitLeft | HitTop);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].to, QPoint(279, 200));
    EXPECT_EQ(lines[1].to, QPoint(200, 279));
    lines = MagnifierMarkLines(c, HitRight | HitBottom);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].to, QPoint(121, 200));
    EXPECT_EQ(lines[1].to, QPoint(200, 121));
    lines = MagnifierMarkLines(c, HitCentre | HitTop);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].from, QPoint(120, 200));
    EXPECT_EQ(lines[0].to, QPoint(279, 200));
    lines = MagnifierMarkLines(c, HitRight | HitMiddle);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].from, QPoint(200, 120));
    EXPECT_EQ(lines[0].to, QPoint(200, 279));
    EXPECT_TRUE(MagnifierMarkLines(c, HitInside).empty());
    // Dashes: five of each colour.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(DashColourAt(i), kDashColour);
    for (int i = 5; i < 10; ++i) EXPECT_EQ(DashColourAt(i), kDashComplement);
    EXPECT_EQ(DashColourAt(10), kDashColour);
}

// The walk goes clockwise on screen from the top-left corner: down the left side, along the
// bottom, up the right and back along the top. Each of the 2 x (4-1) + 2 x (3-1) = 10 border
// pixels appears once.
TEST(CaptureModel, MarchingFrameWalksTheBorderFromThePhase) {
    const CaptureRect s{10, 20, 14, 23};  // 4 by 3
    const std::vector<QPoint> phase0 = MarchingFramePath(s, 0);
    const std::vector<QPoint> expected = {{10, 20}, {10, 21},             // down the left side
                                          {10, 22}, {11, 22}, {12, 22},   // along the bottom
                                          {13, 22}, {13, 21},             // up the right side
                                          {13, 20}, {12, 20}, {11, 20}};  // along the top
    EXPECT_EQ(phase0, expected);
    const std::vector<QPoint> phase1 = MarchingFramePath(s, 1);
    ASSERT_EQ(phase1.size(), expected.size());
    // The phase moves the start down the left side, and the pixels skipped at the start wrap to
    // the end.
    EXPECT_EQ(phase1.front(), QPoint(10, 21));  // starts at top + phase
    EXPECT_EQ(phase1.back(), QPoint(10, 20));   // ends with the left side's top
    // Every border pixel once, for every phase.
    for (int phase = 0; phase < kMarchPhases; ++phase)
        EXPECT_EQ(MarchingFramePath({0, 0, 30, 20}, phase).size(), size_t(2 * 29 + 2 * 19)) << phase;
    // A rectangle with no height has no border to walk. One pixel high, 8 - 5 = 3 pixels wide,
    // gives one pixel per column.
    EXPECT_TRUE(MarchingFramePath({5, 5, 50, 5}, 0).empty());  // no height, no frame
    EXPECT_EQ(MarchingFramePath({5, 5, 8, 6}, 3).size(), 3u);  // a one-pixel line
}

// The text is width*height. The label sits 5 right of and below the top-left corner when the
// selection is at least 100 wide and 50 tall. Otherwise it goes 5 below the bottom: 70 + 5 = 75.
TEST(CaptureModel, SizeLabelTextAndPlace) {
    struct {
        CaptureRect s;
        const char* text;
        QPoint place;
    } cases[] = {
        {{10, 20, 110, 70}, "100*50", {15, 25}},
        {{10, 20, 109, 70}, "99*50", {15, 75}},   // narrower than 100: below
        {{10, 20, 110, 69}, "100*49", {15, 74}},  // lower than 50: below
        {{-40, -30, 300, 200}, "340*230", {-35, -25}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SizeLabelText(c.s), QString::fromLatin1(c.text));
        EXPECT_EQ(SizeLabelPlace(c.s), c.place) << c.text;
    }
}

// Clipping keeps only the part on the image and gives an empty rectangle when no area is left,
// including a drag with no height.
TEST(CaptureModel, OutputIsClippedToTheImageAndEmptyWhenNothingIsLeft) {
    const QSize image(640, 480);
    struct {
        const char* name;
        CaptureRect s, expected;
    } cases[] = {
        {"inside", {10, 10, 100, 50}, {10, 10, 100, 50}},
        {"partly left of the image", {-30, 10, 100, 50}, {0, 10, 100, 50}},
        {"partly below and right", {600, 450, 700, 520}, {600, 450, 640, 480}},
        {"no height (a flat drag)", {10, 40, 200, 40}, {}},
        {"moved off the image", {700, 10, 800, 50}, {}},
        {"moved above the image", {10, -100, 100, -20}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClipToImage(c.s, image), c.expected) << c.name;
        EXPECT_EQ(ClipToImage(c.s, image).isEmpty(), c.expected.isEmpty()) << c.name;
    }
}

// A desktop of 1000 by 800 whose virtual screen starts at (-100, 0): an
// editor window over a terminal, a dialog inside the editor, a hidden and a
// minimised window.
FakeDesktop MakeDesktop() {
    // The virtual screen, with no picture: these tests only need the window tree.
    FakeDesktop d(QRect(-100, 0, 1000, 800), QImage());
    // Window coordinates are on the screen, while the tree's rectangles are on the image, which
    // starts at x = -100. Screen x 800 is therefore image x 900.
    d.desktopRect = {-100, 0, 800, 800};  // the last 100 columns lie outside it
    // The fields are the id, the screen rectangle, two flags and the child windows. Dialog 11 lies
    // inside the editor. Child 12 has its first flag clear and gets no node, as the count of 5
    // below shows.
    FakeWindow editor{1, {0, 0, 400, 300}, true, false, {}};
    editor.children.push_back({11, {50, 50, 150, 120}, true, false, {}});
    editor.children.push_back({12, {60, 60, 100, 100}, false, false, {}});
    FakeWindow terminal{2, {300, 200, 700, 600}, true, false, {}};
    terminal.children.push_back({21, {305, 225, 695, 595}, true, false, {}});
    // Window 3 has both flags set and window 4 has its first flag clear. Neither adds a node, so
    // the whole-screen window 3 hides nothing.
    d.windows = {editor, terminal, {3, {0, 0, 900, 800}, true, true, {}}, {4, {500, 0, 600, 50}, false, false, {}}};
    return d;
}

// The tree adds 100 to x. Image (110,10) is screen (10,10) in the editor. (450,250) is screen
// (350,250), where the editor, listed first, wins over the terminal. (401,310) is screen
// (301,310), left of the client's 305.
TEST(WindowTree, FindsTheInnermostTopMostWindow) {
    FakeDesktop d = MakeDesktop();
    const auto root = d.windowTree(QPoint(-100, 0), 0);
    EXPECT_EQ(CountWindowRects(root.get()), 5);  // desktop, editor, its dialog, terminal, its client
    struct {
        QPoint p;
        uint64_t window;
    } cases[] = {
        {{110, 10}, 1},    // the editor (window coordinates are shifted by 100)
        {{160, 60}, 11},   // its dialog
        {{450, 250}, 1},   // editor and terminal overlap: the editor is on top
        {{520, 250}, 21},  // the terminal's client
        {{401, 310}, 2},   // the terminal's frame
        {{850, 10}, 0},    // only the desktop
        {{0, 0}, 0},
    };
    for (const auto& c : cases) {
        const WindowRectNode* n = FindWindowRectAt(root.get(), c.p);
        ASSERT_NE(n, nullptr) << c.p.x() << "," << c.p.y();
        EXPECT_EQ(n->window, c.window) << c.p.x() << "," << c.p.y();
    }
    // Outside the desktop window's rectangle nothing is found.
    EXPECT_EQ(FindWindowRectAt(root.get(), {950, 10}), nullptr);
    EXPECT_EQ(FindWindowRectAt(root.get(), {-1, 10}), nullptr);
    EXPECT_EQ(FindWindowRectAt(nullptr, {1, 1}), nullptr);
    // The capture window itself is left out.
    const auto withoutEditor = d.windowTree(QPoint(-100, 0), 1);
    EXPECT_EQ(FindWindowRectAt(withoutEditor.get(), {160, 60})->window, 0u);
}

class CaptureModelFlow : public ::testing::Test {
protected:
    void SetUp() override {
        FakeDesktop d = MakeDesktop();
        // Every flow test starts a capture on a 1000 by 800 image with the tree of MakeDesktop.
        model.begin(QSize(1000, 800), d.windowTree(QPoint(-100, 0), 0));
    }
    void finishAnimation() {
        // tickAnimation returns true on its last step, so this loop runs the snap to its end.
        while (!model.tickAnimation()) {
        }
    }
    CaptureModel model;
};

TEST_F(CaptureModelFlow, StartsWithTheWholeImage) {
    EXPECT_EQ(model.selection(), (CaptureRect{0, 0, 1000, 800}));
    EXPECT_FALSE(model.selectionDone());
    // Before any choice the candidate selection is the whole image, and that is what would be
    // output.
    EXPECT_EQ(model.outputRect(), (CaptureRect{0, 0, 1000, 800}));
}

TEST_F(CaptureModelFlow, HoverSnapsWithAnimationAndAClickSelects) {
    // Image (160,60) lies in dialog 11, whose rectangle on the image is (150,50) to (250,120).
    EXPECT_EQ(model.hover({160, 60}), CaptureModel::Hover::AnimationStarted);
    EXPECT_EQ(model.highlighted()->window, 11u);
    // Four eased steps, then the target.
    EXPECT_FALSE(model.tickAnimation());
    EXPECT_EQ(model.selection(), SnapAnimationStep({0, 0, 1000, 800}, {150, 50, 250, 120}, 1));
    EXPECT_FALSE(model.tickAnimation());
    EXPECT_FALSE(model.tickAnimation());
    EXPECT_FALSE(model.tickAnimation());
    EXPECT_TRUE(model.tickAnimation());
    EXPECT_EQ(model.selection(), (CaptureRect{150, 50, 250, 120}));
    // Hovering on the same window only redraws.
    EXPECT_EQ(model.hover({170, 70}), CaptureModel::Hover::Redraw);
    // A click without movement selects the snapped window.
    model.pressLeft({170, 70});
    EXPECT_FALSE(model.dragLeft({170, 70}));
    EXPECT_TRUE(model.releaseLeft());
    EXPECT_TRUE(model.selectionDone());
    EXPECT_EQ(model.selection(), (CaptureRect{150, 50, 250, 120}));
    // No node on the far side of the desktop: nothing happens.
    CaptureModel other;
    FakeDesktop d = MakeDesktop();
    other.begin(QSize(1000, 800), d.windowTree(QPoint(-100, 0), 0));
    // Image x 999 lies outside the desktop rectangle, so no node is found and the selection stays
    // whole.
    EXPECT_EQ(other.hover({999, 10}), CaptureModel::Hover::Nothing);
    EXPECT_EQ(other.selection(), (CaptureRect{0, 0, 1000, 800}));
}

// A drag 10 across but far down keeps the snap, which suggests the width of the drag is what
// counts. Once it moves 40 to the left, a new rectangle between the press and the cursor replaces
// the snapped one, and the highlight is no longer followed.
TEST_F(CaptureModelFlow, ShortHorizontalDragsKeepTheSnappedRectangle) {
    model.hover({160, 60});
    finishAnimation();
    model.pressLeft({160, 60});
    EXPECT_TRUE(model.showsMagnifier());
    EXPECT_FALSE(model.dragLeft({170, 400}));  // 10 across, far down: still snapped
    EXPECT_EQ(model.selection(), (CaptureRect{150, 50, 250, 120}));
    EXPECT_TRUE(model.dragLeft({120, 30}));  // 40 to the left and up
    EXPECT_EQ(model.selection(), (CaptureRect{120, 30, 160, 60}));
    EXPECT_FALSE(model.followsHighlight());
    model.releaseLeft();
    EXPECT_TRUE(model.selectionDone());
    EXPECT_FALSE(model.showsMagnifier());
}

// A drag during the snap animation wins. The next tick ends the animation and leaves the dragged
// rectangle in place.
TEST_F(CaptureModelFlow, ADragDuringTheSnapAnimationIsNotOverwritten) {
    model.hover({160, 60});
    EXPECT_FALSE(model.tickAnimation());
    model.pressLeft({300, 300});
    model.dragLeft({400, 350});
    EXPECT_TRUE(model.tickAnimation());  // the animation gives up
    EXPECT_FALSE(model.animating());
    EXPECT_EQ(model.selection(), (CaptureRect{300, 300, 400, 350}));
}

TEST_F(CaptureModelFlow, AFlatDragLeavesNoImage) {
    model.pressLeft({100, 300});
    // The drag still makes a selection, but with no height there is no output.
    EXPECT_TRUE(model.dragLeft({400, 300}));
    model.releaseLeft();
    EXPECT_EQ(model.selection().height(), 0);
    EXPECT_TRUE(model.outputRect().isEmpty());
}

TEST_F(CaptureModelFlow, EdgesAndCornersDragWithinLimitsAndTheWholeMovesFreely) {
    model.pressLeft({100, 100});
    model.dragLeft({300, 250});
    model.releaseLeft();
    ASSERT_EQ(model.selection(), (CaptureRect{100, 100, 300, 250}));

    // Bottom-right corner.
    model.pressLeft({298, 248});
    EXPECT_EQ(model.grabbed(), HitRight | HitBottom);
    EXPECT_TRUE(model.showsMagnifier());
    model.dragLeft({318, 258});
    EXPECT_EQ(model.selection(), (CaptureRect{100, 100, 320, 260}));
    // The corner stops at the image size, 1000 by 800.
    model.dragLeft({5000, 5000});
    EXPECT_EQ(model.selection(), (CaptureRect{100, 100, 1000, 800}));
    model.releaseLeft();
    EXPECT_EQ(model.grabbed(), 0);

    // Left edge, pulled past the right one: stops 10 short.
    model.pressLeft({100, 400});
    EXPECT_EQ(model.grabbed(), HitLeft | HitMiddle);
    // A Middle hit moves only the left edge. The drag's vertical move is ignored and x stops at
    // 1000 - 10 = 990.
    model.dragLeft({2000, 0});
    EXPECT_EQ(model.selection(), (CaptureRect{990, 100, 1000, 800}));
    model.releaseLeft();

    // Pressing above-left of the selection grabs the top-left corner.
    model.pressLeft({5, 5});
    EXPECT_EQ(model.grabbed(), HitLeft | HitTop);
    // The drag is (-15,-5), so left goes from 990 to 975 and top from 100 to 95.
    model.dragLeft({-10, 0});
    EXPECT_EQ(model.selection(), (CaptureRect{975, 95, 1000, 800}));
    model.releaseLeft();

    // Inside: the whole selection moves without bounds.
    model.pressLeft({990, 400});
    EXPECT_EQ(model.grabbed(), HitInside);
    EXPECT_FALSE(model.showsMagnifier());
    // A move of (+100,+100) takes the selection wholly off the image. Unlike edges, a move of the
    // whole is not clamped.
    model.dragLeft({1090, 500});
    EXPECT_EQ(model.selection(), (CaptureRect{1075, 195, 1100, 900}));
    model.releaseLeft();
    EXPECT_TRUE(model.outputRect().isEmpty());  // nothing of it on the image
}

// Without Ctrl an arrow key moves the whole selection by 5, and with Ctrl by 1. Other keys are not
// taken.
TEST_F(CaptureModelFlow, ArrowKeysMoveTheSelectionOrTheGrabbedEdge) {
    model.pressLeft({100, 100});
    model.dragLeft({300, 250});
    model.releaseLeft();
    struct {
        int key;
        bool ctrl;
        CaptureRect expected;
    } moves[] = {
        {Qt::Key_Left, false, {95, 100, 295, 250}},
        {Qt::Key_Down, false, {95, 105, 295, 255}},
        {Qt::Key_Right, true, {96, 105, 296, 255}},
        {Qt::Key_Up, true, {96, 104, 296, 254}},
    };
    for (const auto& m : moves) {
        EXPECT_TRUE(model.arrowKey(m.key, m.ctrl));
        EXPECT_EQ(model.selection(), m.expected) << m.key;
    }
    EXPECT_FALSE(model.arrowKey(Qt::Key_A, false));
    // Not bounded: far off the image.
    for (int i = 0; i < 100; ++i) model.arrowKey(Qt::Key_Up, false);
    EXPECT_EQ(model.selection().top, -396);

    // With the right edge held, Left and Right move that edge; Up moves all.
    model.setSelection({100, 100, 300, 250});
    // (299,150) is in the right edge's band. While it is held, Left moves that edge by 1 (300 to
    // 299), and Up still moves the whole selection by 5.
    model.pressLeft({299, 150});
    ASSERT_EQ(model.grabbed(), HitRight | HitMiddle);
    model.arrowKey(Qt::Key_Left, false);
    EXPECT_EQ(model.selection(), (CaptureRect{100, 100, 299, 250}));
    model.arrowKey(Qt::Key_Up, false);
    EXPECT_EQ(model.selection(), (CaptureRect{100, 95, 299, 245}));
    model.releaseLeft();
}

TEST_F(CaptureModelFlow, CursorHitFollowsTheGrabbedPart) {
    // hitForCursor is 0 until there is a selection. While a part is held, it reports that part
    // wherever the cursor is.
    EXPECT_EQ(model.hitForCursor({10, 10}), 0);  // no selection yet
    model.pressLeft({100, 100});
    model.dragLeft({300, 250});
    model.releaseLeft();
    EXPECT_EQ(model.hitForCursor({200, 200}), HitInside);
    model.pressLeft({100, 100});
    EXPECT_EQ(model.hitForCursor({200, 200}), HitLeft | HitTop);  // held: the grabbed part
}

}  // namespace
}  // namespace toliva
