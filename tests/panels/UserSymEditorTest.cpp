/*
 * Tests the user-symbol editor at two levels: UserSymEditModel alone (guide drags, wheel and keys,
 * the three-element preview, typed numbers, slants, picks and the registry defaults), then the
 * CDlgUserSymEditor dialog and the panel that opens it. The dialog tests replace its modal loop,
 * character picker, number prompt and add callback with lambdas (runModal, pickCharacter,
 * runSetString, addGlyph), so toolbar commands can be driven and their effect read from model().
 * MakeSquare gives every test the same known outline, and FakeSheet feeds the preview the
 * characters around a caret. The model must get a working glyph and BuildPreview before symbol()
 * exists, and Layout before the guide bands have places. Some tests save screenshots to the shared
 * screenshot folder.
 */
#include "model/draw/GlyphOutline.h"
#include "model/tree/EqElement.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqTypes.h"
#include "panels/CDialogSetString.h"
#include "panels/CDlgSelSym.h"
#include "panels/CDlgToolbar.h"
#include "panels/CDlgUserSymEditor.h"
#include "panels/CDlgUserSymPanel.h"
#include "panels/CKwGECanvas.h"
#include "panels/FontCharacters.h"
#include "panels/UserSymEditModel.h"
#include "platform/Folders.h"
#include "platform/MessageSink.h"
#include "platform/RegKey.h"
#include "tests/common/ScratchRegistryHome.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWheelEvent>

#include <bit>
#include <cmath>
#include <limits>

using namespace toliva;

namespace {

// A square outline 60 wide, 80 high, centred on the origin.
void MakeSquare(GlyphOutline& g, int16_t code = 0x41) {
    // Corners with x from -30 to 30 and y from -40 to 40; a left-right mirror turns the first
    // point's x from -30 into the 30 that the in-place edit test checks.
    g.points = {{-30, -40}, {30, -40}, {30, 40}, {-30, 40}};
    g.types = {0, 1, 1, 0x81};
    g.count = 4;
    // m[0] is the width the side guides change; m[1] and m[2] are the two vertical extents the top
    // guide changes together, 40 + 40 giving the 80-high box.
    g.m[0] = 60;
    g.m[1] = 40;
    g.m[2] = 40;
    // The code field shows this code in decimal, so the default 0x41 appears as "65".
    g.charCode = code;
    EnsureGlyphOwnPath(g);
}

// Gives the preview its caret neighbours from two public fields; with no layout settings and no
// render context the preview still builds, at font size 100.
class FakeSheet : public UserSymSheet {
public:
    PreviewNeighbour caret, after;
    bool layoutSettings(EqLayoutSettings&) const override { return false; }
    PreviewNeighbour caretElement() const override { return caret; }
    PreviewNeighbour elementAfterCaret() const override { return after; }
    const RenderContext* renderContext() const override { return nullptr; }
};

std::vector<std::pair<int, uint16_t>> LineOf(const UserSymEditModel& model) {
    std::vector<std::pair<int, uint16_t>> line;
    for (EqElement* e = model.preview()->lines[0]->next; e; e = e->next) line.push_back({e->type, e->ch});
    return line;
}

class UserSymModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        GlyphOutline g;
        MakeSquare(g);
        // Order matters: the working glyph, then BuildPreview, which makes symbol(), then Layout;
        // a 600 x 300 client gives the zoom of 2 the first test asserts.
        model.SetWorkingGlyph(g);
        model.BuildPreview(nullptr);
        ASSERT_NE(model.symbol(), nullptr);
        ASSERT_TRUE(model.Layout(client, UserSymEditModel::ContextOf(nullptr)));
    }
    // Drags from the centre of a guide band by (dx, dy) pixels.
    void DragGuide(int guide, int dx, int dy) {
        // The band's centre must pick that guide, or the ASSERT stops the drag before any move;
        // MouseUp ends it so the next drag starts clean.
        const QPoint from = model.guideBands()[size_t(guide)].center();
        model.MouseDown(from);
        ASSERT_EQ(model.pickedGuide(), guide);
        model.MouseMove(from + QPoint(dx, dy));
        model.MouseUp();
    }
    const QRect client{0, 0, 600, 300};
    UserSymEditModel model;
};

}  // namespace

TEST_F(UserSymModelTest, GuidesResizeTheBoxSymmetricallyAndStopAtTen) {
    ASSERT_DOUBLE_EQ(model.zoom(), 2.0);
    DragGuide(UserSymEditModel::kRight, 10, 0);
    EXPECT_FLOAT_EQ(model.symbol()->m[0], 70.0f);  // 2 x 10 px / zoom 2
    // Laid out again so the guide bands follow the widened box before the next drag.
    ASSERT_TRUE(model.Layout(client, UserSymEditModel::ContextOf(nullptr)));
    // Moving the left guide 10 px right takes the 10 units the right guide added back off, because
    // both sides move together.
    DragGuide(UserSymEditModel::kLeft, 10, 0);  // inward: narrower
    EXPECT_FLOAT_EQ(model.symbol()->m[0], 60.0f);
    ASSERT_TRUE(model.Layout(client, UserSymEditModel::ContextOf(nullptr)));
    // 200 px at zoom 2 is 100 units, which would take each 40-unit half below zero; both halves
    // stop at 10.
    DragGuide(UserSymEditModel::kTop, 0, 200);  // far down: the box would vanish
    EXPECT_FLOAT_EQ(model.symbol()->m[1], 10.0f);
    EXPECT_FLOAT_EQ(model.symbol()->m[2], 10.0f);
    // Off the guides the drag moves the symbol.
    model.MouseDown(QPoint(2, 2));
    EXPECT_EQ(model.pickedGuide(), UserSymEditModel::kNone);
    model.MouseMove(QPoint(12, -2));
    EXPECT_FLOAT_EQ(model.symbol()->m[3], 5.0f);
    EXPECT_FLOAT_EQ(model.symbol()->m[4], -2.0f);
}

TEST_F(UserSymModelTest, WheelZoomsAndCtrlWheelScalesWithinLimits) {
    // Ctrl with the wheel scales the symbol; 25 notches up and 60 down are enough to hit the 100
    // and 0.01 limits, so the checks see the clamps.
    for (int i = 0; i < 25; ++i) model.Wheel(120, true);
    EXPECT_FLOAT_EQ(model.symbol()->scale, 100.0f);
    for (int i = 0; i < 60; ++i) model.Wheel(-120, true);
    EXPECT_FLOAT_EQ(model.symbol()->scale, 0.01f);
    // Without Ctrl the wheel zooms; 20 notches down reach the 0.2 floor, and one notch up from
    // there gives 0.4.
    for (int i = 0; i < 20; ++i) model.Wheel(-120, false);
    EXPECT_DOUBLE_EQ(model.zoom(), 0.2);
    model.Wheel(120, false);
    EXPECT_NEAR(model.zoom(), 0.4, 1e-9);
    // Arrow keys move by zoom x 2, or zoom x 0.5 with Ctrl; other keys pass.
    model.setZoom(2.0);
    EXPECT_TRUE(model.Key(Qt::Key_Right, false));
    EXPECT_TRUE(model.Key(Qt::Key_Up, true));
    EXPECT_FALSE(model.Key(Qt::Key_A, false));
    EXPECT_FLOAT_EQ(model.symbol()->m[3], 4.0f);
    EXPECT_FLOAT_EQ(model.symbol()->m[4], -1.0f);
}

TEST(UserSymModel, PreviewTakesTheCaretsCharactersOrAAndX) {
    GlyphOutline g;
    MakeSquare(g, 0x263A);
    const struct {
        PreviewNeighbour caret, after;
        std::pair<int, uint16_t> first, last;
    } cases[] = {
        {{EqTypeUserSymbol, 1}, {0, 0}, {EqTypeCharItalic, 'A'}, {EqTypeCharItalic, 'x'}},
        {{0, 0}, {EqTypeGlyphSymbol, 7}, {EqTypeCharItalic, 'A'}, {EqTypeCharItalic, 'x'}},
        {{EqTypeCharUpright, 'b'}, {EqTypeCharBold, 'c'}, {EqTypeCharUpright, 'b'}, {EqTypeCharBold, 'c'}},
        {{EqTypeCharMono, '1'}, {EqTypeCharSans, '2'}, {EqTypeCharMono, '1'}, {EqTypeCharSans, '2'}},
    };
    // Each side holding no plain character (nothing, a user symbol or a glyph symbol) becomes
    // italic A before and italic x after; plain characters keep their type, such as upright b or
    // bold c.
    for (const auto& c : cases) {
        FakeSheet sheet;
        sheet.caret = c.caret;
        sheet.after = c.after;
        UserSymEditModel model;
        model.SetWorkingGlyph(g);
        model.BuildPreview(&sheet);
        const auto line = LineOf(model);
        ASSERT_EQ(line.size(), 3u);
        EXPECT_EQ(line[0], c.first);
        EXPECT_EQ(line[1], (std::pair<int, uint16_t>{EqTypeUserSymbol, 0x263A}));
        EXPECT_EQ(line[2], c.last);
        // The model's code follows the working glyph's code, here 0x263A.
        EXPECT_EQ(model.code, 0x263A);
        EXPECT_EQ(model.preview()->settings.fontSize, 100.0f);
    }
    // Without a working glyph there is no preview, and no command acts.
    UserSymEditModel empty;
    // With no working glyph BuildPreview leaves the preview null, and every command below returns
    // false without acting.
    empty.BuildPreview(nullptr);
    EXPECT_EQ(empty.preview(), nullptr);
    EXPECT_FALSE(empty.Reset(nullptr));
    EXPECT_FALSE(empty.FitToNeighbours());
    EXPECT_FALSE(empty.SetScalePercent(50));
    EXPECT_FALSE(empty.Slant(10));
    EXPECT_FALSE(empty.FlipHorizontal());
    EXPECT_FALSE(empty.Wheel(120, true));
}

TEST(UserSymModel, TypedNumbersThatAreNotFiniteCountAsZero) {
    const struct {
        const char* text;
        double value;
    } cases[] = {{"150", 150}, {"1.5cm", 1.5}, {"abc", 0}, {"", 0}, {"nan", 0}, {"-inf", 0}, {"1e999", 0}};
    // A leading number is read and trailing text like "cm" ignored; no number, NaN, infinity, or
    // 1e999 overflowing to infinity all give 0.
    for (const auto& c : cases) EXPECT_EQ(ParseTypedNumber(QString::fromLatin1(c.text)), c.value) << c.text;

    GlyphOutline g;
    MakeSquare(g);
    UserSymEditModel model;
    model.SetWorkingGlyph(g);
    model.BuildPreview(nullptr);
    // NaN counts as 0 percent, so the scale stops at its 0.01 floor yet the call still reports
    // that it acted; 250 percent is 2.5.
    EXPECT_TRUE(model.SetScalePercent(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FLOAT_EQ(model.symbol()->scale, 0.01f);
    EXPECT_TRUE(model.SetScalePercent(250));
    EXPECT_FLOAT_EQ(model.symbol()->scale, 2.5f);
}

TEST(UserSymModel, SlantsNearARightAngleAreRefusedAndLeaveTheOutline) {
    const struct {
        double degrees;
        bool done;
    } cases[] = {{30, true},  {-45, true},    {88.9, true}, {89.5, false},
                 {90, false}, {-90.3, false}, {270, false}, {std::numeric_limits<double>::infinity(), false}};
    // 88.9 degrees is accepted while 89.5, 90, -90.3, 270 and infinity are refused.
    for (const auto& c : cases) {
        GlyphOutline g;
        MakeSquare(g);
        UserSymEditModel model;
        model.SetWorkingGlyph(g);
        model.BuildPreview(nullptr);
        EXPECT_EQ(model.Slant(c.degrees), c.done) << c.degrees;
        // Even at 88.9 degrees, where the tangent is about 52 and a corner 40 units off moves
        // about 2100, each x stays finite and under 10000 in size.
        for (const gp::PointF& p : model.symbol()->points) {
            EXPECT_TRUE(std::isfinite(p.x) && std::fabs(p.x) < 10000) << c.degrees;
        }
        // A refused slant must leave the outline exactly as it was.
        if (!c.done) {
            EXPECT_TRUE(GlyphsEqual(*model.symbol(), g)) << c.degrees;
        }
    }
}

TEST(UserSymModel, PickKeepsThePlacementAndTakesThePickedBox) {
    GlyphOutline g;
    MakeSquare(g);
    UserSymEditModel model;
    // The saved placement (x offset, scale, colour) goes onto the merged symbol, while the box 55,
    // 33, 33 comes from the picked glyph.
    model.saved.xOffset = 3;
    model.saved.scale = 2;
    model.saved.colour = 0xFF;
    GlyphOutline picked;
    MakeSquare(picked, 0x42);
    picked.m[0] = 55;
    picked.m[1] = 33;
    picked.m[2] = 33;
    model.MergePicked(picked, nullptr);
    ASSERT_NE(model.symbol(), nullptr);
    EXPECT_FLOAT_EQ(model.symbol()->m[0], 55);
    EXPECT_FLOAT_EQ(model.symbol()->m[1], 33);
    EXPECT_FLOAT_EQ(model.symbol()->m[3], 3);
    EXPECT_FLOAT_EQ(model.symbol()->scale, 2);
    EXPECT_EQ(model.symbol()->colour, 0xFFu);
    // A second pick keeps what was done to the first one.
    model.symbol()->m[4] = -7;
    model.MergePicked(picked, nullptr);
    EXPECT_FLOAT_EQ(model.symbol()->m[4], -7);
}

TEST(UserSymModel, RegistryValuesRoundTripAndDamagedBitsGiveTheDefaults) {
    toliva::test::ScratchFolder scratch;
    toliva::test::ScratchRegistryHome home(scratch.path());
    GlyphMetricsBlock block;
    block.xOffset = 1.5f;
    block.yOffset = -2.25f;
    block.scale = 3.0f;
    block.hollow = 5;
    block.colour = 0x123456;
    // The values round-trip through the registry, except hollow: 5 reads back as 1.
    WriteUserSymDefaults(block);
    GlyphMetricsBlock read;
    ReadUserSymDefaults(read);
    EXPECT_FLOAT_EQ(read.xOffset, 1.5f);
    EXPECT_FLOAT_EQ(read.yOffset, -2.25f);
    EXPECT_FLOAT_EQ(read.scale, 3.0f);
    EXPECT_EQ(read.hollow, 1);
    EXPECT_EQ(read.colour, 0x123456u);
    {
        // Raw bit patterns for non-finite floats replace three values; reading then falls back to
        // offsets of 0 and a scale of 1.
        RegKey key;
        ASSERT_TRUE(OpenRegKey(kUserSymRegKeyName, key));
        WriteRegDword(key, QStringLiteral("pos_x"), int(0x7FC00000));  // NaN
        WriteRegDword(key, QStringLiteral("pos_y"), int(0x7F800000));  // infinity
        WriteRegDword(key, QStringLiteral("scale"), int(0xFFC00000));  // NaN
        CloseRegKey(key);
    }
    ReadUserSymDefaults(read);
    EXPECT_EQ(read.xOffset, 0.0f);
    EXPECT_EQ(read.yOffset, 0.0f);
    EXPECT_EQ(read.scale, 1.0f);
}

// ---- the dialog

namespace {

class UserSymEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        context.programFolder = programFolder();
        // Built here after scratch exists; being declared after scratch, home is destroyed before
        // it.
        home = std::make_unique<toliva::test::ScratchRegistryHome>(scratch.path());
    }
    toliva::test::ScratchFolder scratch;
    std::unique_ptr<toliva::test::ScratchRegistryHome> home;
    PanelContext context;
};

}  // namespace

TEST_F(UserSymEditorTest, OkWhileEditingChangesTheSymbolInPlaceWithItsNewCode) {
    GlyphList panel;  // the panel's list as the fake panel holds it
    panel.push_back(std::make_unique<GlyphOutline>());
    MakeSquare(*panel[0], 0x41);
    int added = 0;
    {
        CDlgUserSymEditor editor(context);
        editor.addGlyph = [&](const GlyphOutline&) { ++added; };
        editor.m_bEditExisting = true;
        editor.m_pSourceGlyph = panel[0].get();
        // Runs in place of the modal loop: in edit mode the add-and-new button is hidden, the code
        // shows 65, command 8 mirrors, 66 is typed and OK applies it.
        editor.runModal = [](CDlgUserSymEditor& dialog) {
            EXPECT_TRUE(dialog.addAndNewButton()->isHidden());
            EXPECT_EQ(dialog.codeEdit()->text(), QStringLiteral("65"));
            dialog.OnToolbarCommand(8);
            dialog.codeEdit()->setText(QStringLiteral("66"));
            dialog.OnOK();
            return IDOK;
        };
        EXPECT_EQ(editor.DoModal(), IDOK);
    }
    // OK while editing writes into the source glyph itself: addGlyph is never called and the list
    // keeps one entry, now with code 66.
    EXPECT_EQ(added, 0);
    ASSERT_EQ(panel.size(), 1u);
    EXPECT_EQ(panel[0]->charCode, 66);
    EXPECT_FLOAT_EQ(panel[0]->points[0].x, 30.0f);  // mirrored left to right
}

TEST_F(UserSymEditorTest, TheCharacterPickerOpensOnAVisibleCharacterAndListsNoControlCodes) {
    // Nothing stored: the real picker opened by the bar's command 2.
    CDlgUserSymEditor editor(context);
    editor.OnInitDialog();
    uint16_t shown = 0;
    bool answered = false;
    QTimer poll;
    // OnToolbarCommand(2) below runs the real picker's modal loop; this 20 ms timer fires inside
    // that loop, finds the picker as the active modal widget, checks it and closes it.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* picker = dynamic_cast<CDlgSelSym*>(QApplication::activeModalWidget());
        // answered makes the checks and the close run once, since the timer keeps firing until the
        // loop returns.
        if (!picker || answered) return;
        answered = true;
        for (uint16_t code : picker->m_chars) EXPECT_NE(QChar::category(code), QChar::Other_Control) << code;
        const bool inside = picker->m_nChosen >= 0 && size_t(picker->m_nChosen) < picker->m_chars.size();
        EXPECT_TRUE(inside) << picker->m_nChosen;
        if (inside) shown = picker->m_chars[size_t(picker->m_nChosen)];
        EXPECT_TRUE(QChar(shown).isPrint() && !QChar(shown).isSpace()) << shown;
        EXPECT_EQ(picker->codeEdit()->text(), QString::number(shown));
        picker->grab().save(QDir(toliva::test::screenshotFolder()).filePath(QStringLiteral("selsym_first_open.png")));
        picker->OnOK();
        // If OnOK leaves the picker open, reject still ends its loop so the test cannot hang.
        if (picker->isVisible()) picker->reject();
    });
    poll.start(20);
    editor.OnToolbarCommand(2);
    poll.stop();
    ASSERT_TRUE(answered);
    // OK made a symbol of that character, with ink.
    ASSERT_NE(editor.model().symbol(), nullptr);
    EXPECT_EQ(uint16_t(editor.model().symbol()->charCode), shown);
    EXPECT_FALSE(editor.model().symbol()->points.empty());
}

TEST_F(UserSymEditorTest, NewSymbolsStartEmptyAndAddAndCreateNewClearsTheCanvas) {
    std::vector<int> codes;
    CDlgUserSymEditor editor(context);
    editor.addGlyph = [&](const GlyphOutline& g) { codes.push_back(g.charCode); };
    editor.pickCharacter = [](GlyphOutline& picked) {
        MakeSquare(picked, 0x43);
        return true;
    };
    // Every number prompt is answered with "nan".
    editor.runSetString = [](CDialogSetString& input) {
        input.m_strText = QStringLiteral("nan");
        return IDOK;
    };
    editor.OnInitDialog();
    EXPECT_EQ(editor.model().symbol(), nullptr);
    // Before any pick there is no symbol, so command 5 changes nothing.
    editor.OnToolbarCommand(5);  // nothing to scale yet
    editor.OnToolbarCommand(2);
    ASSERT_NE(editor.model().symbol(), nullptr);
    editor.OnToolbarCommand(5);  // "nan" counts as 0: the lowest scale
    EXPECT_FLOAT_EQ(editor.model().symbol()->scale, 0.01f);
    // Command 11 makes the symbol stroke-only and sets the states of toolbar buttons 13 and 12 to
    // 21 and 1.
    editor.OnToolbarCommand(11);
    EXPECT_EQ(editor.model().symbol()->strokeOnly, 1);
    EXPECT_EQ(editor.toolbar()->buttonState(13), 21);
    EXPECT_EQ(editor.toolbar()->buttonState(12), 1);
    editor.codeEdit()->setText(QStringLiteral("90"));
    // Applying hands the glyph with code 90 to addGlyph once, then clears the preview for a new
    // symbol; saved.hollow keeps the 1 set above.
    editor.OnApplyValue();
    EXPECT_EQ(codes, std::vector<int>{90});
    EXPECT_EQ(editor.model().preview(), nullptr);
    EXPECT_EQ(editor.model().saved.hollow, 1);
}

TEST_F(UserSymEditorTest, KeysResetFitAndCancelKeepTheStartValues) {
    {
        GlyphMetricsBlock start;
        start.xOffset = 4;
        start.scale = 1.5f;
        WriteUserSymDefaults(start);
        RegKey key;
        ASSERT_TRUE(OpenRegKey(kUserSymRegKeyName, key));
        // A NaN y offset on disk must read as 0 while the other stored values survive.
        WriteRegDword(key, QStringLiteral("pos_y"), int(0x7FC00000));  // NaN
        CloseRegKey(key);
    }
    {
        CDlgUserSymEditor editor(context);
        editor.pickCharacter = [](GlyphOutline& picked) {
            MakeSquare(picked);
            return true;
        };
        editor.OnInitDialog();
        EXPECT_FLOAT_EQ(editor.model().saved.xOffset, 4);
        EXPECT_FLOAT_EQ(editor.model().saved.yOffset, 0);
        editor.OnToolbarCommand(2);
        ASSERT_NE(editor.model().symbol(), nullptr);
        // The pick takes the stored x offset 4 and scale 1.5.
        EXPECT_FLOAT_EQ(editor.model().symbol()->m[3], 4);
        EXPECT_FLOAT_EQ(editor.model().symbol()->scale, 1.5f);
        // An arrow typed in the code field moves the symbol by zoom x 2.
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QApplication::sendEvent(editor.codeEdit(), &right);
        // 4 to 8 is a step of 4, so the zoom is 2 here.
        EXPECT_FLOAT_EQ(editor.model().symbol()->m[3], 8);
        editor.OnToolbarCommand(3);  // back to the picked glyph with no offsets
        EXPECT_FLOAT_EQ(editor.model().symbol()->m[3], 0);
        // Sized and rendered before command 4, which compares against the A laid out beside the
        // symbol.
        editor.canvas()->resize(400, 200);
        editor.canvas()->RenderCanvas();
        editor.OnToolbarCommand(4);  // as high and deep as the "A" beside it
        const EqElement* a = editor.model().firstCharacter();
        EXPECT_FLOAT_EQ(editor.model().symbol()->m[1], float(a->ascent / editor.model().zoom()));
        // Cancelling keeps the stored defaults: they still read 4, 0 and 1.5 despite the key move
        // and reset.
        editor.reject();
    }
    GlyphMetricsBlock read;
    ReadUserSymDefaults(read);
    EXPECT_FLOAT_EQ(read.xOffset, 4);
    EXPECT_FLOAT_EQ(read.yOffset, 0);
    EXPECT_FLOAT_EQ(read.scale, 1.5f);
}

TEST_F(UserSymEditorTest, ThePanelsNewAndEditOpenTheEditorAndKeepItsSymbols) {
    CDlgUserSymPanel panel(nullptr, scratch.path(), context.programFolder, context.languageCode, 1.0f);
    std::string codeTyped = "65";
    // Routes each open through RunUserSymEditor with a setup callback; a new symbol is picked by
    // command 2, while an edit keeps its source glyph.
    panel.runEditor = [&](CDlgUserSymPanel& owner, GlyphOutline* source) {
        return RunUserSymEditor(context, nullptr, owner, source, [&](CDlgUserSymEditor& editor) {
            editor.pickCharacter = [](GlyphOutline& picked) {
                MakeSquare(picked, 0x41);
                return true;
            };
            editor.runModal = [&](CDlgUserSymEditor& dialog) {
                if (!dialog.m_bEditExisting) dialog.OnToolbarCommand(2);
                dialog.codeEdit()->setText(QString::fromStdString(codeTyped));
                dialog.OnOK();
                return IDOK;
            };
        });
    };
    panel.OnNewSymbol();
    ASSERT_EQ(panel.symbols().size(), 1u);
    EXPECT_EQ(panel.symbols()[0]->charCode, 65);
    const GlyphOutline* record = panel.symbols()[0].get();
    // The lambda holds codeTyped by reference, so the edit below types 8364.
    codeTyped = "8364";
    panel.RunMenuCommand(CDlgUserSymPanel::kMenuEdit, 0);
    ASSERT_EQ(panel.symbols().size(), 1u);
    // Editing changes the existing record: the same pointer, now with code 8364.
    EXPECT_EQ(panel.symbols()[0].get(), record);  // changed in place
    EXPECT_EQ(uint16_t(panel.symbols()[0]->charCode), 8364);
}

TEST_F(UserSymEditorTest, TheCanvasTurnsMouseAndWheelIntoDragsAndScale) {
    CDlgUserSymEditor editor(context);
    editor.pickCharacter = [](GlyphOutline& picked) {
        MakeSquare(picked);
        return true;
    };
    editor.OnInitDialog();
    editor.OnToolbarCommand(2);
    CKwGECanvas& canvas = *editor.canvas();
    canvas.resize(500, 300);
    canvas.RenderCanvas();
    const float width = editor.model().symbol()->m[0];
    // The band's place is known only after the canvas has its size and has been rendered.
    const QPoint from = editor.model().guideBands()[UserSymEditModel::kRight].center();
    auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(at), QPointF(canvas.mapToGlobal(at)), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&canvas, &e);
    };
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    mouse(QEvent::MouseMove, from + QPoint(10, 0), Qt::LeftButton);
    // The wheel does nothing while the button is down.
    QWheelEvent held{QPointF(from),  QPointF(from),       QPoint(),          QPoint(0, 120),
                     Qt::LeftButton, Qt::ControlModifier, Qt::NoScrollPhase, false};
    // Sent while the left button is down, this Ctrl wheel is ignored: the scale stays 1.
    QApplication::sendEvent(&canvas, &held);
    mouse(QEvent::MouseButtonRelease, from + QPoint(10, 0), Qt::NoButton);
    // The 10 px move widens the box by 10, as at zoom 2 in the model test.
    EXPECT_FLOAT_EQ(editor.model().symbol()->m[0], width + 10);
    EXPECT_FLOAT_EQ(editor.model().symbol()->scale, 1.0f);
    QWheelEvent wheel{QPointF(from), QPointF(from),       QPoint(),          QPoint(0, 120),
                      Qt::NoButton,  Qt::ControlModifier, Qt::NoScrollPhase, false};
    // With no button held, one Ctrl notch of 120 takes the scale from 1 to 1.25.
    QApplication::sendEvent(&canvas, &wheel);
    EXPECT_FLOAT_EQ(editor.model().symbol()->scale, 1.25f);
    EXPECT_FALSE(canvas.picture().isNull());
}

// At the size it opens at, the editor shows every tool (none in the overflow
// menu, the filled and hollow states among them) and the picked symbol's
// whole box with its four guides.
TEST_F(UserSymEditorTest, OpensShowingEveryToolAndTheWholeBox) {
    for (const float scale : {1.0f, 2.0f}) {
        for (const char* language : {"en", "cn"}) {
            SCOPED_TRACE(language);
            context.languageCode = QString::fromLatin1(language);
            context.uiScale = scale;
            context.dpiScale = scale;
            CDlgUserSymEditor editor(context);
            // Captures this so the glyph is built with the program folder of the current context.
            editor.pickCharacter = [this](GlyphOutline& picked) {
                return BuildGlyphFromCharacter(picked, QStringLiteral("DejaVu Sans"), 0, uint16_t('W'),
                                               context.programFolder);
            };
            editor.runModal = [&](CDlgUserSymEditor& dialog) {
                dialog.OnToolbarCommand(2);  // pick the character
                dialog.show();
                QApplication::processEvents();
                dialog.canvas()->RenderCanvas();
                QApplication::processEvents();
                // At both scales and in both languages every tool must fit on the bar without the
                // overflow menu.
                EXPECT_FALSE(dialog.toolbar()->overflowActive());
                for (const auto& b : dialog.toolbar()->buttons()) EXPECT_FALSE(b->overflow);
                const QRect canvas = dialog.canvas()->rect();
                const QRectF box = dialog.model().symbolBox();
                EXPECT_FALSE(box.isEmpty());
                // Each of the four guide bands must lie wholly inside the canvas, or the whole box
                // is not visible.
                for (const QRect& band : dialog.model().guideBands())
                    EXPECT_TRUE(canvas.contains(band))
                        << band.x() << "," << band.y() << " " << band.width() << "x" << band.height();
                // Screenshots are kept only at scale 1, one per language.
                if (scale == 1.0f) {
                    const QString path =
                        toliva::test::screenshotFolder() +
                        QStringLiteral("/user_symbol_editor_opening_%1.png").arg(context.languageCode);
                    EXPECT_TRUE(dialog.grab().save(path)) << path.toStdString();
                }
                return IDCANCEL;
            };
            EXPECT_EQ(editor.DoModal(), IDCANCEL);
        }
    }
}

TEST_F(UserSymEditorTest, ScreenshotsOfASlantedFontCharacter) {
    for (const char* language : {"en", "cn"}) {
        context.languageCode = QString::fromLatin1(language);
        CDlgUserSymEditor editor(context);
        editor.pickCharacter = [this](GlyphOutline& picked) {
            // The code field shows the code in decimal: 0x3A9 is 937.
            return BuildGlyphFromCharacter(picked, QStringLiteral("DejaVu Sans"), 0, uint16_t(0x3A9),
                                           context.programFolder);
        };
        // The slant prompt of command 7 is answered with 20 degrees.
        editor.runSetString = [](CDialogSetString& input) {
            input.m_strText = QStringLiteral("20");
            return IDOK;
        };
        editor.OnInitDialog();
        editor.OnToolbarCommand(2);
        ASSERT_NE(editor.model().symbol(), nullptr);
        EXPECT_GT(editor.model().symbol()->count, 0);
        EXPECT_EQ(editor.codeEdit()->text(), QStringLiteral("937"));
        const float meanX = GlyphMeanX(*editor.model().symbol());
        editor.OnToolbarCommand(7);  // slant by 20 degrees: the mean stays
        // The slant keeps the mean x of the outline within 0.01.
        EXPECT_NEAR(GlyphMeanX(*editor.model().symbol()), meanX, 0.01);
        editor.show();
        // A fixed size so the saved screenshots are comparable between languages.
        editor.resize(640, 420);
        QApplication::processEvents();
        editor.canvas()->RenderCanvas();
        QApplication::processEvents();
        const QString path =
            toliva::test::screenshotFolder() + QStringLiteral("/user_symbol_editor_%1.png").arg(context.languageCode);
        EXPECT_TRUE(editor.grab().save(path)) << path.toStdString();
    }
}
