// The tile sheet window: rendering in its modes, scrolling, pressing and
// inserting, dragging, the item commands of its menu, the lock, import and
// opening book entries.
#include "TileSheetFixture.h"

#include "editing/ClipboardFormats.h"
#include "library/data/FormulaList.h"
#include "library/data/LibraryContext.h"
#include "library/ui/TileHotkeys.h"
#include "library/ui/TileSheetLayout.h"
#include "model/tree/SymbolKey.h"
#include "panels/CDialogSetString.h"
#include "platform/ClipboardService.h"
#include "platform/DialogService.h"
#include "uikit/CKwMenu.h"

#include <QDir>
#include <QDrag>
#include <QImage>
#include <QMimeData>

namespace toliva {
namespace {

// Pixels that differ from the top-left corner's colour.
int inkPixels(const QImage& image) {
    // The top-left pixel is taken as the ground; every pixel of another colour counts as ink.
    const QRgb ground = image.pixel(0, 0);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) != ground;
    return n;
}

class TileSheetTest : public test::TileSheetFixture {
protected:
    // Answers the one-line input in turn (nullopt: Cancel); records the
    // dialogs' titles.
    void scriptStrings(CKwCTSheet& sheet, std::vector<std::optional<QString>> answers) {
        m_strings = std::move(answers);
        // Every opening records its title and whether the input was a password field before it is
        // answered. A nullopt answer or a used-up script cancels.
        sheet.runStringDialog = [this](CDialogSetString& dlg) {
            titlesAsked << dlg.m_strTitle;
            passwordAsked.push_back(dlg.m_bPassword);
            if (m_strings.empty()) return IDCANCEL;
            const std::optional<QString> a = m_strings.front();
            m_strings.erase(m_strings.begin());
            if (!a) return IDCANCEL;
            dlg.m_strText = *a;
            return IDOK;
        };
    }
    QStringList titlesAsked;
    std::vector<bool> passwordAsked;

private:
    std::vector<std::optional<QString>> m_strings;
};

// For each mode, four items are drawn with more than 200 ink pixels. The centre of each item's
// cell, whose four numbers are left, top, right and bottom, hits that item, and a point outside
// the sheet hits -1.
TEST_F(TileSheetTest, RendersEveryModeWithInkAndRecordsCells) {
    for (uint8_t kind : {kNotesList, kTilesList, kBookPageList}) {
        auto sheet = makeSheet(kind);
        sheet->list().path = QStringLiteral("page");
        addEquations(sheet->list(), 4);
        sheet->RenderAndUpdate();
        ASSERT_TRUE(sheet->BackBuffer());
        const QImage& image = *sheet->BackBuffer();
        EXPECT_GT(inkPixels(image), 200) << int(kind);
        for (int i = 0; i < 4; ++i) {
            const CKwENH_EEL& item = *sheet->list().item(i);
            const QPoint centre((item.cell[0] + item.cell[2]) / 2, (item.cell[1] + item.cell[3]) / 2);
            EXPECT_EQ(sheet->HitTest(centre), i) << int(kind);
        }
        EXPECT_EQ(sheet->HitTest(QPoint(-5, -5)), -1);
    }
}

TEST_F(TileSheetTest, ScrollsByBarAndWheelWithinTheContent) {
    auto sheet = makeSheet(kNotesList, QSize(300, 200));
    addEquations(sheet->list(), 12);
    sheet->RenderAndUpdate();
    const int maxPos = sheet->MaxScrollPosition();
    // The highest position is the scroll range less the 200-pixel window height.
    EXPECT_EQ(maxPos, ScrollRangeMaximum(sheet->ContentHeight()) - 200);
    ASSERT_GT(maxPos, 347);
    // As in ScrollTarget, a thumb at 347 lands on 340; then a wheel step of -120 moves up to 220.
    sheet->OnVScroll(kThumbPosition, 347);
    EXPECT_EQ(sheet->ScrollPosition(), 340);
    sheet->ScrollBy(-120);
    EXPECT_EQ(sheet->ScrollPosition(), 220);
    // At the highest position a further line down changes nothing.
    sheet->OnVScroll(kThumbPosition, maxPos);
    sheet->OnVScroll(kLineDown, 0);
    EXPECT_EQ(sheet->ScrollPosition(), sheet->MaxScrollPosition());

    // Scrolled, the first item is off the sheet and cannot be hit.
    EXPECT_NE(sheet->HitTest(QPoint(100, 5)), 0);
}

// One item in a 900-high sheet leaves nothing to scroll: the highest position is 0 and a wheel
// step keeps it there.
TEST_F(TileSheetTest, ShortListCannotScroll) {
    auto sheet = makeSheet(kNotesList, QSize(300, 900));
    addEquations(sheet->list(), 1);
    sheet->RenderAndUpdate();
    EXPECT_EQ(sheet->MaxScrollPosition(), 0);
    sheet->ScrollBy(120);
    EXPECT_EQ(sheet->ScrollPosition(), 0);
}

TEST_F(TileSheetTest, DoubleClickInsertsAndCaptionsAreNeverInserted) {
    auto sheet = makeSheet(kTilesList);
    addEquations(sheet->list(), 2);
    // The caption inserted at index 0 moves the two equations to indices 1 and 2.
    sheet->list().items.insert(sheet->list().items.begin(), std::make_unique<CKwENH_EEL>());
    sheet->list().item(0)->MakeCaption(QStringLiteral("Head"));
    sheet->RenderAndUpdate();
    auto centre = [&](int i) {
        const CKwENH_EEL& item = *sheet->list().item(i);
        return QPoint((item.cell[0] + item.cell[2]) / 2, (item.cell[1] + item.cell[3]) / 2);
    };
    // Press, release and double click on item 2 insert its stream once and leave no item selected.
    sheet->OnLButtonDown(centre(2));
    sheet->OnLButtonUp(centre(2));
    sheet->OnLButtonDblClk(centre(2));
    ASSERT_EQ(editor.inserted.size(), 1u);
    EXPECT_EQ(editor.inserted[0], sheet->list().item(2)->stream);
    EXPECT_EQ(sheet->list().current, -1);

    // A caption is never inserted and gives no drag data.
    EXPECT_FALSE(sheet->InsertItem(0));
    EXPECT_EQ(editor.inserted.size(), 1u);
    EXPECT_FALSE(sheet->MakeDragData(0));
}

TEST_F(TileSheetTest, SingleClickOptionInsertsOnRelease) {
    // With this option the release inserts. The double click that follows, on the same point,
    // inserts nothing more.
    app.options |= OptSingleClickTiles;
    auto sheet = makeSheet(kTilesList);
    addEquations(sheet->list(), 1);
    sheet->RenderAndUpdate();
    const CKwENH_EEL& item = *sheet->list().item(0);
    const QPoint p((item.cell[0] + item.cell[2]) / 2, (item.cell[1] + item.cell[3]) / 2);
    sheet->OnLButtonDown(p);
    sheet->OnLButtonUp(p);
    EXPECT_EQ(editor.inserted.size(), 1u);
    // The double click that follows finds nothing pressed.
    sheet->OnLButtonDblClk(p);
    EXPECT_EQ(editor.inserted.size(), 1u);
}

TEST_F(TileSheetTest, DragStartsAfter11PixelsAndCarriesNativeLaTeXAndPng) {
    auto sheet = makeSheet(kNotesList);
    addEquations(sheet->list(), 1);
    sheet->RenderAndUpdate();
    int drags = 0;
    QStringList formats;
    sheet->runDrag = [&](QDrag& drag) {
        ++drags;
        formats = drag.mimeData()->formats();
        return Qt::CopyAction;
    };
    const QPoint p(50, 20);
    ASSERT_EQ(sheet->HitTest(p), 0);
    sheet->OnLButtonDown(p);
    // A move of (6, 4) sums to 10 and starts no drag; (6, 5) sums to 11 and starts one.
    sheet->OnMouseMove(p + QPoint(6, 4), true);
    EXPECT_EQ(drags, 0);
    sheet->OnMouseMove(p + QPoint(6, 5), true);
    EXPECT_EQ(drags, 1);
    EXPECT_TRUE(formats.contains(kNativeClipboardFormat));
    EXPECT_TRUE(formats.contains(QStringLiteral("text/plain")));
    EXPECT_TRUE(formats.contains(QStringLiteral("image/png")));
    EXPECT_EQ(sheet->list().current, -1);

    // The drag data carries the item's stream in the native format, the editor's LaTeX as text
    // (the recording editor gives "x^{2}" for any non-empty stream) and a readable PNG.
    auto data = sheet->MakeDragData(0);
    EXPECT_EQ(data->data(kNativeClipboardFormat), sheet->list().item(0)->stream);
    EXPECT_EQ(data->text(), QStringLiteral("x^{2}"));
    EXPECT_FALSE(QImage::fromData(data->data(QStringLiteral("image/png")), "PNG").isNull());
}

TEST_F(TileSheetTest, MovingAtTheEndsKeepsTheOrder) {
    auto sheet = makeSheet(kNotesList);
    addTitled(sheet->list(), QStringLiteral("a b c d"));
    const struct {
        int selected;
        unsigned command;
        const char* order;
        int after;
    } cases[] = {
        {0, CKwCTSheet::CmdMoveUp, "a b c d", 0},   {3, CKwCTSheet::CmdMoveDown, "a b c d", 3},
        {1, CKwCTSheet::CmdMoveUp, "b a c d", 0},   {0, CKwCTSheet::CmdMoveTail, "a c d b", 3},
        {2, CKwCTSheet::CmdMoveHead, "d a c b", 0}, {1, CKwCTSheet::CmdMoveDown, "d c a b", 2},
    };
    // The cases run in sequence on one list, each from the order the one before left. For example,
    // moving "b" at index 0 to the tail gives "a c d b" and selects index 3. Moves past either end
    // change nothing.
    for (const auto& c : cases) {
        sheet->list().current = c.selected;
        sheet->RunCommand(c.command);
        EXPECT_EQ(titles(sheet->list()), QString::fromLatin1(c.order)) << c.command;
        EXPECT_EQ(sheet->list().current, c.after);
    }
}

TEST_F(TileSheetTest, DeleteOnABookPageAsksFirst) {
    auto sheet = makeSheet(kBookPageList);
    addTitled(sheet->list(), QStringLiteral("a b"));
    sheet->list().current = 0;
    // The first question is answered No, so "a" stays; the second is answered Yes, so "b" goes.
    messages.answers = {IDNO, IDYES};
    sheet->RunCommand(CKwCTSheet::CmdDelete);
    EXPECT_EQ(titles(sheet->list()), QStringLiteral("a b"));
    sheet->list().current = 1;
    sheet->RunCommand(CKwCTSheet::CmdDelete);
    EXPECT_EQ(titles(sheet->list()), QStringLiteral("a"));
    EXPECT_EQ(messages.shown.size(), 2u);

    // Notes and tiles do not ask.
    auto notes = makeSheet(kNotesList);
    addTitled(notes->list(), QStringLiteral("x y"));
    // Clearing a notes list empties it without a question: the count of messages stays at 2.
    notes->RunCommand(CKwCTSheet::CmdClear);
    EXPECT_EQ(notes->list().count(), 0);
    EXPECT_EQ(messages.shown.size(), 2u);
}

TEST_F(TileSheetTest, LockAsksAgainForAnEmptyCodeAndUnlockTakesTheCodeOrTheMasterCode) {
    auto sheet = makeSheet(kBookPageList);
    // The empty code is refused with a message and asked for again. "pw" becomes the code in
    // headers[2], and the third, non-password input, "closed", goes to headers[3].
    scriptStrings(*sheet, {QString(), QStringLiteral("pw"), QStringLiteral("closed")});
    ASSERT_TRUE(sheet->Lock());
    EXPECT_EQ(sheet->list().headers[2], QStringLiteral("pw"));
    EXPECT_EQ(sheet->list().headers[3], QStringLiteral("closed"));
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(passwordAsked, (std::vector<bool>{true, true, false}));

    // Locked: no item changes.
    addTitled(sheet->list(), QStringLiteral("a b"));
    sheet->list().current = 1;
    // While locked, both commands leave the items and their order unchanged.
    sheet->RunCommand(CKwCTSheet::CmdMoveUp);
    sheet->RunCommand(CKwCTSheet::CmdDelete);
    EXPECT_EQ(titles(sheet->list()), QStringLiteral("a b"));

    // The wrong code is refused with a message. The master code unlocks the sheet and clears the
    // stored code.
    scriptStrings(*sheet, {QStringLiteral("wrong"), QString::fromLatin1(CKwCTSheet::kMasterCode)});
    ASSERT_TRUE(sheet->Unlock());
    EXPECT_TRUE(sheet->list().headers[2].isEmpty());
    EXPECT_EQ(messages.shown.size(), 2u);

    scriptStrings(*sheet, {QStringLiteral("a"), QStringLiteral("b")});
    sheet->Lock();
    // A cancelled unlock returns false and keeps the code "a"; giving "a" then unlocks.
    scriptStrings(*sheet, {std::nullopt});
    EXPECT_FALSE(sheet->Unlock());
    EXPECT_EQ(sheet->list().headers[2], QStringLiteral("a"));
    scriptStrings(*sheet, {QStringLiteral("a")});
    EXPECT_TRUE(sheet->Unlock());
}

TEST_F(TileSheetTest, ImportOfAnUnreadableFileKeepsTheTiles) {
    auto sheet = makeSheet(kTilesList);
    addTitled(sheet->list(), QStringLiteral("keep me"));
    ScriptedDialogService dialogs;
    ScopedDialogService scoped(&dialogs);
    // The file dialog answers with a path that does not exist; the import fails and the tiles stay
    // as they were.
    dialogs.answers.push_back(test::FileAnswer(tempFile(QStringLiteral("missing.til"))));
    EXPECT_FALSE(sheet->ImportList());
    EXPECT_EQ(titles(sheet->list()), QStringLiteral("keep me"));

    // A written export imports back.
    CKwENHList exported(context, kTilesList);
    addEquations(exported, 2);
    exported.item(1)->texLabel = QStringLiteral("beta");
    ASSERT_TRUE(exported.Save(context, tempFile(QStringLiteral("two.til"))));
    dialogs.answers.push_back(test::FileAnswer(tempFile(QStringLiteral("two.til"))));
    EXPECT_TRUE(sheet->ImportList());
    EXPECT_EQ(sheet->list().count(), 2);
    EXPECT_EQ(editor.labels, QStringList{QStringLiteral("beta")});
}

TEST_F(TileSheetTest, BookEntriesAndModes) {
    auto notes = makeSheet(kNotesList);
    // A notes sheet does not load book pages.
    EXPECT_FALSE(notes->LoadPage(QStringLiteral("x.abk")));

    auto page = makeSheet(kBookPageList);
    // Upper-case "DLL" is no library: it goes to the list reader, which
    // fails on a missing file and leaves an empty page.
    EXPECT_FALSE(page->LoadPage(QStringLiteral("Lib.DLL")));
    EXPECT_FALSE(page->IsExtensionBound());
    EXPECT_EQ(page->list().count(), 0);

    CKwENHList stored(context, kBookPageList);
    stored.path = userFile(QStringLiteral("UserBooks/BP/B0001.abk"));
    QDir().mkpath(context.userFolder + QStringLiteral("UserBooks/BP"));
    stored.headers[0] = QStringLiteral("Title");
    addEquations(stored, 2);
    ASSERT_TRUE(stored.Save(context, stored.path));
    // The relative path uses backslashes and still finds the page saved under the user folder: two
    // items, the title header, and a writable list.
    EXPECT_TRUE(page->LoadPage(QStringLiteral("UserBooks\\BP\\B0001.abk")));
    EXPECT_EQ(page->list().count(), 2);
    EXPECT_EQ(page->list().headers[0], QStringLiteral("Title"));
    EXPECT_FALSE(page->list().readOnly);
}

// Copy Picture (menu 14, here on a book page) offers the metafile first, then
// PNG and SVG, which the usual Linux programs paste.
TEST_F(TileSheetTest, CopyPictureOffersTheMetafilePngAndSvg) {
    // The memory clipboard replaces the real one for the test's scope.
    MemoryClipboardService clipboard;
    ScopedClipboardService scoped(&clipboard);
    auto sheet = makeSheet(kBookPageList);
    sheet->list().path = context.userFolder + QStringLiteral("page.abk");
    addEquations(sheet->list(), 1);
    sheet->RenderAndUpdate();
    const CKwENH_EEL& item = *sheet->list().item(0);
    ASSERT_TRUE(item.picture.hasBytes());
    // Right-clicking an item opens the menu, which here answers Copy Picture, so the command runs
    // on that item.
    sheet->trackMenu = [](CKwMenu&, const QPoint&) { return unsigned(CKwCTSheet::CmdCopyPicture); };
    sheet->OnRButtonDown(QPoint((item.cell[0] + item.cell[2]) / 2, (item.cell[1] + item.cell[3]) / 2));
    ASSERT_EQ(clipboard.formats(), (QStringList{QStringLiteral("image/emf"), QStringLiteral("image/png"),
                                                QStringLiteral("image/svg+xml")}));
    EXPECT_EQ(clipboard.data(QStringLiteral("image/emf")), item.picture.bytes);
    const QImage png = QImage::fromData(clipboard.data(QStringLiteral("image/png")), "PNG");
    ASSERT_FALSE(png.isNull());
    // The PNG has the picture's own width and height and holds more than 10 dark pixels.
    EXPECT_EQ(png.size(), QSize(int(item.picture.width), int(item.picture.height)));
    int ink = 0;
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x) ink += qGray(png.pixel(x, y)) < 128;
    EXPECT_GT(ink, 10) << "the formula is drawn";
    EXPECT_TRUE(clipboard.data(QStringLiteral("image/svg+xml")).contains("<svg"));
}

// A caption added from the context menu takes the caption colour setting,
// made readable on the list's colour: the shipped near-white lavender turns
// dark on a white list, a dark colour stays as set.
TEST_F(TileSheetTest, ACaptionAddedFromTheMenuIsReadableOnTheList) {
    // setting is the caption colour option, listColour the list's background, and kept tells
    // whether the caption colour must stay as set.
    struct Case {
        uint32_t setting, listColour;
        bool kept;
    };
    for (const Case& c :
         {Case{0xF0E6EA, 0xFFFFFF, false}, Case{0x8B0000, 0xFFFFFF, true}, Case{0xF0E6EA, 0x402020, true}}) {
        SCOPED_TRACE(c.setting);
        context.labelColour = c.setting;
        auto sheet = makeSheet(kTilesList, QSize(320, 240));
        sheet->list().colour = c.listColour;
        addEquations(sheet->list(), 2);
        sheet->list().current = 0;
        scriptStrings(*sheet, {QStringLiteral("Section heading")});
        // The menu answers Add Caption, and the string dialog gives its title; the new caption
        // makes three items.
        sheet->trackMenu = [](CKwMenu&, const QPoint&) { return unsigned(CKwCTSheet::CmdAddCaption); };
        sheet->OnRButtonDown(QPoint(40, 40));
        sheet->list().current = -1;
        sheet->RenderAndUpdate();
        ASSERT_EQ(sheet->list().count(), 3);
        const auto found = std::find_if(sheet->list().items.begin(), sheet->list().items.end(),
                                        [](const auto& item) { return item->IsCaption(); });
        ASSERT_NE(found, sheet->list().items.end());
        const CKwENH_EEL& caption = **found;
        EXPECT_EQ(caption.title, QStringLiteral("Section heading"));
        // Whatever colour is chosen, its contrast with the list colour must be at least 4.5. It
        // equals the setting only where kept is true.
        EXPECT_GE(ColourContrast(caption.colour, c.listColour), 4.5);
        EXPECT_EQ(caption.colour == c.setting, c.kept);

        // The drawn heading: its strongest ink stands out from the ground.
        const QImage picture = sheet->grab().toImage();
        const QRect heading(caption.cell[0], caption.cell[1], caption.cell[2] - caption.cell[0],
                            caption.cell[3] - caption.cell[1]);
        // The largest contrast between any pixel of the heading and the list colour, starting from
        // 1.0.
        double strongest = 1.0;
        for (int y = heading.top(); y < heading.bottom(); ++y)
            for (int x = heading.left(); x < heading.right(); ++x) {
                const QRgb px = picture.pixel(x, y);
                // Colours here hold red in the lowest byte, so each pixel is packed the same way
                // before it is compared.
                const uint32_t ref = uint32_t(qRed(px)) | uint32_t(qGreen(px)) << 8 | uint32_t(qBlue(px)) << 16;
                strongest = std::max(strongest, ColourContrast(ref, c.listColour));
            }
        EXPECT_GE(strongest, 4.5);
        // Only the near-white setting on a white list saves a picture, to the screenshot folder.
        if (c.setting == 0xF0E6EA && c.listColour == 0xFFFFFF)
            picture.save(QDir(test::screenshotFolder()).filePath(QStringLiteral("tiles_new_caption.png")));
    }
}

// The menu's actions carry their command ids as data, and separators are skipped. Answering
// Settings makes the editor show its settings dialog once, and the right-click selects item 1.
TEST_F(TileSheetTest, ContextMenuShowsTheStatesEntriesAndRunsTheChoice) {
    auto sheet = makeSheet(kTilesList);
    addEquations(sheet->list(), 2);
    sheet->RenderAndUpdate();
    std::vector<unsigned> ids;
    sheet->trackMenu = [&](CKwMenu& menu, const QPoint&) {
        for (QAction* a : menu.actions())
            if (!a->isSeparator()) ids.push_back(a->data().toUInt());
        return unsigned(CKwCTSheet::CmdSettings);
    };
    const CKwENH_EEL& item = *sheet->list().item(1);
    sheet->OnRButtonDown(QPoint((item.cell[0] + item.cell[2]) / 2, (item.cell[1] + item.cell[3]) / 2));
    EXPECT_EQ(sheet->list().current, 1);
    EXPECT_EQ(editor.settingsShown, 1);
    EXPECT_FALSE(ids.empty());
}

}  // namespace
}  // namespace toliva

namespace toliva {
namespace {

// Draws the three modes and the context menu in both languages; with
// TOLIVA_SHOT_DIR set the pictures are kept there to be looked at.
TEST_F(TileSheetTest, PicturesOfTheModesAndTheMenuInBothLanguages) {
    // With TOLIVA_SHOT_DIR empty nothing is saved, but the drawing and the menu are still checked.
    const QString shots = qEnvironmentVariable("TOLIVA_SHOT_DIR");
    for (int lan : {1, 2}) {
        app.lanSel = lan;
        const QString tag = lan == 2 ? QStringLiteral("cn") : QStringLiteral("en");
        for (uint8_t kind : {kNotesList, kTilesList, kBookPageList}) {
            auto sheet = makeSheet(kind, QSize(320, 420));
            sheet->list().path = QStringLiteral("page");
            addEquations(sheet->list(), 7);
            // The tile sheet gets a caption at index 3 in the colour passed to its constructor,
            // and item 1 gets Ctrl+B with a label.
            if (kind == kTilesList) {
                auto caption = std::make_unique<CKwENH_EEL>(0x8B0000);
                caption->MakeCaption(lan == 2 ? QStringLiteral("常用公式") : QStringLiteral("Common"));
                sheet->list().items.insert(sheet->list().items.begin() + 3, std::move(caption));
                sheet->list().item(1)->ctrl = 1;
                sheet->list().item(1)->keyCode = TileKeyCodeOfVirtualKey('B');
                sheet->list().item(1)->texLabel = QStringLiteral("quad");
            }
            if (kind == kBookPageList) {
                sheet->list().headers[0] = lan == 2 ? QStringLiteral("二次方程") : QStringLiteral("Quadratics");
                sheet->list().headers[3] = lan == 2 ? QStringLiteral("仅供参考") : QStringLiteral("For reference");
            }
            sheet->list().current = 1;
            sheet->RenderAndUpdate();
            const QImage picture = sheet->grab().toImage();
            EXPECT_GT(inkPixels(picture), 500);
            QImage menuPicture;
            sheet->trackMenu = [&](CKwMenu& menu, const QPoint&) {
                menu.adjustSize();
                menuPicture = menu.grab().toImage();
                // Grabs the menu's picture and answers 0, so no command runs.
                return 0u;
            };
            sheet->OnRButtonDown(QPoint(40, 40));
            EXPECT_FALSE(menuPicture.isNull());
            // Files are named tiles-<kind>-<en or cn>, with a "-menu" copy for the menu.
            if (!shots.isEmpty()) {
                const QString name = shots + QStringLiteral("/tiles-%1-%2").arg(int(kind)).arg(tag);
                picture.save(name + QStringLiteral(".png"));
                menuPicture.save(name + QStringLiteral("-menu.png"));
            }
        }
    }
}

}  // namespace
}  // namespace toliva

namespace toliva {
namespace {

TEST_F(TileSheetTest, ScrolledListThatShrinksIsDrawnFromItsNewEnd) {
    auto sheet = makeSheet(kNotesList, QSize(300, 200));
    addEquations(sheet->list(), 12);
    sheet->RenderAndUpdate();
    // Scrolled to the end of 12 items, the list is then cut to one. Rendering again must pull the
    // position back to the new highest position.
    sheet->OnVScroll(kThumbPosition, sheet->MaxScrollPosition());
    ASSERT_GT(sheet->ScrollPosition(), 0);
    sheet->list().items.resize(1);
    sheet->RenderAndUpdate();
    EXPECT_EQ(sheet->ScrollPosition(), sheet->MaxScrollPosition());
    // The one item left is drawn where it can be hit.
    const CKwENH_EEL& item = *sheet->list().item(0);
    // After the position is pulled back, the remaining item is drawn where its centre can be hit.
    EXPECT_EQ(sheet->HitTest(QPoint((item.cell[0] + item.cell[2]) / 2, (item.cell[1] + item.cell[3]) / 2)), 0);
    EXPECT_NE(item.cell[3], 1);
}

}  // namespace
}  // namespace toliva
