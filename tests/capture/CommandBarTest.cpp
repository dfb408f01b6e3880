// The command bar: its buttons for each caller, its width and place, its
// hit test and the commands a click runs.
#include "capture/CaptureOutputs.h"
#include "capture/CommandBar.h"
#include "platform/Folders.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>

namespace toliva::pirnel {
namespace {

// Stands in for the capture window: each callback only records what it was asked, so a test can
// check which commands a click ran, and pen is the state the bar reads and changes.
class RecordingOwner : public CommandBarOwner {
public:
    int penState() const override { return pen; }
    void setPenState(int state) override { pen = state; }
    void closeCaptureWithoutImage() override { ++closes; }
    void showCaptureMenu() override { ++menus; }
    void deliverCapture(int command) override { delivered.push_back(command); }
    bool handleCaptureKey(int key, Qt::KeyboardModifiers) override {
        keys.push_back(key);
        return true;
    }
    int pen = 0, closes = 0, menus = 0;
    std::vector<int> delivered, keys;
};

using toliva::programFolder;

// Sends a left press and then a release straight to the bar, so both events are handled before
// this returns. The release carries no held buttons, as a real one would.
void click(CDlgToolbar& bar, QPoint press, QPoint release) {
    QMouseEvent down(QEvent::MouseButtonPress, press, bar.mapToGlobal(press), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&bar, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, release, bar.mapToGlobal(release), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QCoreApplication::sendEvent(&bar, &up);
}

// Each case gives a caller, the button codes it must get and the bar width that follows from them:
// 8 buttons give 8*60+40 = 520 and 2 give 2*60+40 = 160.
TEST(CommandBarTest, EachCallerGetsItsButtonsInFilledSlots) {
    RecordingOwner owner;
    struct Case {
        int caller;
        std::vector<int> codes;
        int width;
    };
    // The caller value 5 is none of the named ones and gets the same eight buttons as
    // CaptureBySelf.
    for (const Case& c : {Case{CaptureBySelf, {1, 2, 3, 4, 5, 6, 7, 8}, 520}, Case{CaptureByMain, {1, 7}, 160},
                          Case{CaptureByDrawing, {1, 8}, 160}, Case{5, {1, 2, 3, 4, 5, 6, 7, 8}, 520}}) {
        EXPECT_EQ(CommandBarCodes(c.caller), c.codes) << c.caller;
        CDlgToolbar bar(&owner, CommandBarCodes(c.caller), programFolder(), QStringLiteral("en"));
        EXPECT_EQ(bar.buttonCount(), int(c.codes.size()));
        EXPECT_EQ(bar.width(), c.width);
        EXPECT_EQ(bar.height(), 80);
        for (int i = 0; i < bar.buttonCount(); ++i) {
            EXPECT_EQ(bar.code(i), c.codes[size_t(i)]);
            // Every button lies on the capsule, 10 pixels in from both ends.
            const QRect square = bar.IconSquare(i);
            EXPECT_EQ(square.size(), QSize(36, 36));
            EXPECT_GE(square.left(), 10) << c.caller << " " << i;
            EXPECT_LE(square.right(), c.width - 10) << c.caller << " " << i;
            EXPECT_FALSE(bar.tip(i).isEmpty()) << c.caller << " " << i;
        }
    }
    // The main program's bar: close at the left, the hand-over at the right.
    CDlgToolbar main(&owner, CommandBarCodes(CaptureByMain), programFolder(), QStringLiteral("en"));
    // Slot 0's centre is 20 + 30 = 50 and slot 1's is 50 + 60 = 110; a 36-pixel square starts 18
    // to the left of its centre.
    EXPECT_EQ(main.IconSquare(0).left(), 50 - 18);
    EXPECT_EQ(main.IconSquare(1).left(), 110 - 18);
    EXPECT_EQ(main.tip(1), QStringLiteral("Copy and Hand to Toliva"));
}

// Selections are in image coordinates, and the result is shifted by origin into window
// coordinates. For example, (500,200,400,300) has its centre at x 700, so x = 700 - 260 = 440 and
// y = 200 + 300 + 10 = 510.
TEST(CommandBarTest, TheBarIsPlacedUnderTheSelectionAndKeptOnTheImage) {
    const QSize bar(520, 80), image(1600, 900);
    const QPoint origin(-1600, 100);
    struct Case {
        QRect selection;
        QPoint expected;  // window coordinates
    };
    for (const Case& c : {
             // At the right border the centred x of 1290 is clamped to 1600 - 520 = 1080. At the
             // bottom, 900 + 10 + 80 would pass 900, so y becomes 900 - 80 = 820.
             Case{QRect(500, 200, 400, 300), QPoint(440, 510)},    // centred, 10 below
             Case{QRect(0, 100, 100, 100), QPoint(0, 210)},        // at the left border
             Case{QRect(1500, 100, 100, 100), QPoint(1080, 210)},  // at the right border
             Case{QRect(600, 500, 300, 400), QPoint(490, 820)},    // touching the bottom: over the selection
             Case{QRect(-50, 860, 60, 60), QPoint(0, 820)},        // a corner
         }) {
        EXPECT_EQ(PlaceCommandBar(c.selection, bar, image, origin), c.expected + origin) << c.selection.x();
    }
    // A two-button bar under a small selection.
    EXPECT_EQ(PlaceCommandBar(QRect(100, 100, 41, 20), QSize(160, 80), image, QPoint()), QPoint(40, 130));
}

TEST(CommandBarTest, AReleaseOffThePressedButtonRunsNothing) {
    RecordingOwner owner;
    CDlgToolbar bar(&owner, CommandBarCodes(CaptureBySelf), programFolder(), QStringLiteral("en"));
    const QPoint save = bar.IconSquare(3).center(), copy = bar.IconSquare(4).center();
    EXPECT_EQ(bar.HitTest(save), 3);
    EXPECT_EQ(bar.HitTest(QPoint(2, 2)), -1);
    // Between two icons there is no button.
    EXPECT_EQ(bar.HitTest(QPoint(bar.IconSquare(3).right() + 3, 40)), -1);

    // Three cases that run nothing: a release on another button, a release off every button, and a
    // press off every button.
    click(bar, save, copy);
    click(bar, save, QPoint(2, 2));
    click(bar, QPoint(2, 2), save);
    EXPECT_TRUE(owner.delivered.empty());
    // After a click that runs nothing, no slot stays pressed or hovered.
    EXPECT_EQ(bar.pressedSlot(), -1);
    EXPECT_EQ(bar.hoverSlot(), -1);

    // A release 5 pixels from the centre is still inside the same 18-pixel half square, so the
    // command runs.
    click(bar, copy, copy + QPoint(5, 5));
    EXPECT_EQ(owner.delivered, std::vector<int>{SNAPCMD_COPY});
}

TEST(CommandBarTest, TheButtonsRunTheirCommands) {
    RecordingOwner owner;
    CDlgToolbar bar(&owner, CommandBarCodes(CaptureBySelf), programFolder(), QStringLiteral("en"));
    auto press = [&](int slot) { click(bar, bar.IconSquare(slot).center(), bar.IconSquare(slot).center()); };
    // The pen button turns a zero state on (1) and any other state off.
    press(2);  // pen: off to armed
    EXPECT_EQ(owner.pen, 1);
    press(2);
    EXPECT_EQ(owner.pen, 0);
    owner.pen = 2;  // drawing switches off too
    press(2);
    EXPECT_EQ(owner.pen, 0);
    owner.pen = 1;
    // The menu and close buttons switch the pen off before they ask the owner.
    press(1);  // menu: the pen off first
    EXPECT_EQ(owner.pen, 0);
    EXPECT_EQ(owner.menus, 1);
    owner.pen = 1;
    press(0);  // close
    EXPECT_EQ(owner.pen, 0);
    EXPECT_EQ(owner.closes, 1);
    // Slots 3 to 7 hand the owner their own button codes, 4 to 8.
    for (int slot = 3; slot < 8; ++slot) press(slot);
    EXPECT_EQ(owner.delivered, (std::vector<int>{4, 5, 6, 7, 8}));
}

TEST(CommandBarTest, ThePenButtonShowsItsRingWhileThePenIsOn) {
    RecordingOwner owner;
    CDlgToolbar bar(&owner, CommandBarCodes(CaptureBySelf), programFolder(), QStringLiteral("en"));
    const QRect pen = bar.IconSquare(2);
    // The ring lies just outside the icon square, inside the grown one.
    const QPoint ring(pen.left() - 1, pen.center().y());
    // Each Render reads the owner's pen state again, so changing owner.pen is enough to change the
    // picture.
    const QRgb off = bar.Render().pixel(ring);
    owner.pen = 1;
    const QRgb armed = bar.Render().pixel(ring);
    owner.pen = 2;
    const QRgb drawing = bar.Render().pixel(ring);
    EXPECT_NE(off, armed);
    // Armed and drawing show the same ring, with red stronger than blue.
    EXPECT_EQ(armed, drawing);
    EXPECT_GT(qRed(armed), qBlue(armed));
    // The capsule is dark and see-through; the corners are clear.
    EXPECT_EQ(qAlpha(bar.Render().pixel(0, 0)), 0);
    EXPECT_GE(qAlpha(bar.Render().pixel(bar.width() / 2, 40)), 170);
}

TEST(CommandBarTest, AShapedBarIsCutToItsCapsule) {
    RecordingOwner owner;
    CDlgToolbar bar(&owner, CommandBarCodes(CaptureByMain), programFolder(), QStringLiteral("en"));
    bar.setShaped(true);
    const QRegion mask = bar.mask();
    EXPECT_FALSE(mask.contains(QPoint(2, 2)));
    EXPECT_FALSE(mask.contains(QPoint(12, 12)));  // outside the rounded end
    EXPECT_TRUE(mask.contains(QPoint(80, 40)));
    EXPECT_TRUE(mask.contains(bar.IconSquare(0).center()));
    EXPECT_TRUE(mask.contains(bar.IconSquare(1).center()));
    // Turning the shape off clears the mask.
    bar.setShaped(false);
    EXPECT_TRUE(bar.mask().isEmpty());
}

// The bar does not act on a key itself but passes it to the owner's handleCaptureKey.
TEST(CommandBarTest, KeysOnTheBarGoToTheCaptureWindow) {
    RecordingOwner owner;
    CDlgToolbar bar(&owner, CommandBarCodes(CaptureByMain), programFolder(), QStringLiteral("en"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&bar, &enter);
    EXPECT_EQ(owner.keys, std::vector<int>{Qt::Key_Return});
}

}  // namespace
}  // namespace toliva::pirnel
