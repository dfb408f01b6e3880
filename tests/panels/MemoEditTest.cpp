// The memo editor: the default title, stepping through the list, storing
// and cancelling, the attached picture's scale and offset, and items from
// other files with impossible numbers.
#include "panels/CDialogMemoEdit.h"

#include "library/LibraryTestSupport.h"

#include "common/ModelFixtures.h"
#include "model/tree/EqBuilder.h"
#include "model/tree/EqModel.h"
#include "platform/RegKey.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cmath>
#include <limits>

namespace toliva {
namespace {

// Fixture whose list holds three items titled "one", "" and "three", so item 1 is the only one
// with an empty title and the default-title tests depend on that order.
class MemoEditTest : public test::LibraryFixture {
protected:
    MemoEditTest() : list(kBookPageList) {
        for (const char* name : {"one", "", "three"}) {
            auto item = std::make_unique<CKwENH_EEL>();
            item->title = QString::fromLatin1(name);
            item->memo = QStringLiteral("memo of ") + item->title;
            // Each item gets non-empty attached bytes, so the attached picture is never empty even
            // though nothing draws it.
            item->attached.bytes = QByteArray("not drawn");
            list.items.push_back(std::move(item));
        }
        context.render = nullptr;  // no pictures are needed here
    }
    // Writes the remembered title where the editor reads its default. ASSERT_TRUE in a void helper
    // only ends this helper, so the calling test goes on if the key fails to open.
    static void setDefaultTitle(const QString& title) {
        RegKey key;
        ASSERT_TRUE(OpenRegKey(kMemoEditKey, key));
        WriteRegString(key, kMemoDefaultTitleValue, title);
    }
    CKwENHList list;
};

// The flag passed to SetItem decides whether an empty title is filled from the remembered default.
TEST_F(MemoEditTest, EmptyTitleTakesTheLastConfirmedTitleOnlyWhenOpened) {
    setDefaultTitle(QStringLiteral("Remembered"));
    CDialogMemoEdit dlg(context, QStringLiteral("en"));
    dlg.SetList(&list);
    dlg.SetItem(list.item(1), true);
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.titleEdit()->text(), QStringLiteral("Remembered"));
    // A step does not apply the default.
    dlg.OnPrevious();
    // Previous then Next returns to item 1. Each step stores the fields shown, so the title seen
    // now was written into the item by the Previous step.
    dlg.OnNext();
    EXPECT_EQ(dlg.model().item(), list.item(1));
    EXPECT_EQ(dlg.titleEdit()->text(), QStringLiteral("Remembered"));  // stored by the step before
    // On the model alone with the flag false, "unused" is never applied and the item's own title
    // "three" is kept.
    MemoEditModel model(context);
    model.SetList(&list);
    model.SetItem(list.item(2), false, QStringLiteral("unused"));
    EXPECT_EQ(model.title, QStringLiteral("three"));
}

TEST_F(MemoEditTest, OkStoresAndRemembersTheTitleCancelKeepsTheLastStore) {
    {
        CDialogMemoEdit dlg(context, QStringLiteral("en"));
        dlg.SetList(&list);
        dlg.SetItem(list.item(0), true);
        // Replacing runModal lets DoModal run without an event loop. The lambda edits the fields
        // like a user would, and its return value becomes DoModal's result.
        dlg.runModal = [](CDialogMemoEdit& d) {
            d.titleEdit()->setText(QStringLiteral("First"));
            d.memoEdit()->setPlainText(QStringLiteral("changed memo"));
            d.OnOK();
            return IDOK;
        };
        EXPECT_EQ(dlg.DoModal(), IDOK);
    }
    // These checks run after the dialog is destroyed, so they see only what was written into the
    // list itself.
    EXPECT_EQ(list.item(0)->title, QStringLiteral("First"));
    EXPECT_EQ(list.item(0)->memo, QStringLiteral("changed memo"));
    EXPECT_TRUE(list.changed);
    RegKey key;
    QString remembered;
    ASSERT_TRUE(OpenRegKey(kMemoEditKey, key));
    // The empty QString() fallback makes a missing value fail the comparison rather than the read.
    ReadRegString(key, kMemoDefaultTitleValue, remembered, QString());
    EXPECT_EQ(remembered, QStringLiteral("First"));

    // Next stores item 0; the edit of item 1 is dropped by Cancel.
    {
        CDialogMemoEdit dlg(context, QStringLiteral("en"));
        dlg.SetList(&list);
        dlg.SetItem(list.item(0), true);
        dlg.runModal = [](CDialogMemoEdit& d) {
            d.titleEdit()->setText(QStringLiteral("Stored by next"));
            d.OnNext();
            d.titleEdit()->setText(QStringLiteral("Dropped"));
            return IDCANCEL;
        };
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
    EXPECT_EQ(list.item(0)->title, QStringLiteral("Stored by next"));
    // Item 1 keeps the empty title the fixture gave it.
    EXPECT_EQ(list.item(1)->title, QString());
}

TEST_F(MemoEditTest, StepButtonsFollowTheList) {
    // A one-item list has nowhere to step, so both step buttons should be hidden.
    CKwENHList single(kBookPageList);
    single.items.push_back(std::make_unique<CKwENH_EEL>());
    const struct {
        CKwENHList* list;
        int index;
        bool shown, previous, next;
    } cases[] = {
        {&single, 0, false, false, false},
        {&list, 0, true, false, true},
        {&list, 1, true, true, true},
        {&list, 2, true, true, false},
    };
    for (const auto& c : cases) {
        CDialogMemoEdit dlg(context, QStringLiteral("en"));
        dlg.SetList(c.list);
        dlg.SetItem(c.list->item(c.index), true);
        dlg.OnInitDialog();
        EXPECT_EQ(!dlg.button(CDialogMemoEdit::kPrevious)->isHidden(), c.shown) << c.index;
        EXPECT_EQ(!dlg.button(CDialogMemoEdit::kNext)->isHidden(), c.shown) << c.index;
        // Enabled state only matters for buttons that are shown. In the three-item list, Previous
        // is disabled at the first item and Next at the last.
        if (!c.shown) continue;
        EXPECT_EQ(dlg.button(CDialogMemoEdit::kPrevious)->isEnabled(), c.previous) << c.index;
        EXPECT_EQ(dlg.button(CDialogMemoEdit::kNext)->isEnabled(), c.next) << c.index;
    }
}

TEST_F(MemoEditTest, ScaleStaysWithinItsRangeAndOffsetStepsWithCtrl) {
    MemoEditModel model(context);
    model.SetList(&list);
    model.SetItem(list.item(0), false, QString());
    CKwENH_EEL* work = model.work();
    work->attached.baseScale = 4.95f;
    // 4.95 + 0.1 = 5.05 is refused and leaves the scale unchanged, while 4.95 + 0.05 = 5.0 is
    // accepted, so 5 is within range.
    EXPECT_FALSE(model.ChangeScale(0.1f));
    EXPECT_FLOAT_EQ(work->attached.baseScale, 4.95f);
    EXPECT_TRUE(model.ChangeScale(0.05f));
    work->attached.baseScale = 0.25f;
    // 0.25 - 0.1 = 0.15 is refused, while 0.25 - 0.05 = 0.2 is accepted.
    EXPECT_FALSE(model.ChangeScale(-0.1f));
    EXPECT_TRUE(model.ChangeScale(-0.05f));
    // The offset starts at 0. With the flag true, -5 moves it only to -1, a fifth of the step.
    // With the flag false, +5 moves it the full 5, from -1 to 4.
    EXPECT_TRUE(model.ChangeOffset(-5, true));
    EXPECT_FLOAT_EQ(work->attachedOffset, -1.0f);
    EXPECT_TRUE(model.ChangeOffset(5, false));
    EXPECT_FLOAT_EQ(work->attachedOffset, 4.0f);
    // The item itself changes only when stored.
    EXPECT_FLOAT_EQ(list.item(0)->attachedOffset, 0.0f);
    model.StoreFields();
    EXPECT_FLOAT_EQ(list.item(0)->attachedOffset, 4.0f);
}

// Scale cases: NaN, infinity, 1e30 and -2 become 1, while 0.5, 2 and 0.2 are kept. Offset cases:
// NaN, -infinity and 1e20 become 0, while 3 and -40 are kept.
TEST_F(MemoEditTest, ImpossibleScaleOrOffsetFromAnotherFileShowsAndStoresTheDefault) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float scale, offset, expectScale, expectOffset;
    } cases[] = {
        {nan, 0, 1, 0},       {inf, 3, 1, 3},  {1e30f, 0, 1, 0}, {-2, 0, 1, 0},
        {0.5f, nan, 0.5f, 0}, {2, -inf, 2, 0}, {2, 1e20f, 2, 0}, {0.2f, -40, 0.2f, -40},
    };
    for (const auto& c : cases) {
        // The values are written straight into the list item, the way a loaded file would supply
        // them, before a new model reads them.
        list.item(0)->attached.baseScale = c.scale;
        list.item(0)->attachedOffset = c.offset;
        MemoEditModel model(context);
        model.SetList(&list);
        model.SetItem(list.item(0), false, QString());
        EXPECT_FLOAT_EQ(model.work()->attached.baseScale, c.expectScale) << c.scale;
        EXPECT_FLOAT_EQ(model.work()->attachedOffset, c.expectOffset) << c.offset;
        // Storing writes the corrected values back, so the impossible numbers do not survive in
        // the list.
        model.StoreFields();
        EXPECT_FLOAT_EQ(list.item(0)->attached.baseScale, c.expectScale);
        EXPECT_FLOAT_EQ(list.item(0)->attachedOffset, c.expectOffset);
    }
}

TEST_F(MemoEditTest, HelpLeavesThePreviewDrawn) {
    // The sink records messages instead of showing them, so the test can count how many help
    // messages appear.
    RecordingMessageSink sink;
    ScopedMessageSink scoped(&sink);
    CDialogMemoEdit dlg(context, QStringLiteral("en"));
    dlg.SetList(&list);
    dlg.SetItem(list.item(0), true);
    dlg.OnInitDialog();
    // A fixed size keeps both renders the same dimensions, so they can be compared pixel for
    // pixel.
    dlg.resize(500, 500);
    const QImage before = dlg.RenderPreview();
    dlg.OnHelp();
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_FALSE(sink.shown[0].text.isEmpty());
    EXPECT_EQ(dlg.RenderPreview(), before);
}

}  // namespace
}  // namespace toliva

namespace toliva {
namespace {

// The dialog in both languages, with a formula and its picture in the
// preview; with TOLIVA_SHOT_DIR set the pictures are kept there.
TEST_F(MemoEditTest, PictureOfTheDialogInBothLanguages) {
    // This test needs a real render context, unlike the fixture's null one, so the preview can
    // draw formulas.
    context.render = &test::LibraryRenderContext();
    CKwENHList page(kBookPageList);
    page.path = QStringLiteral("page");
    for (int k = 0; k < 2; ++k) {
        auto eq = std::make_unique<EqModel>(test::builtInStyle());
        EqBuilder b(eq.get());
        test::addSampleLine(b, k);
        // Two sample lines become two list items, so the step buttons appear in the picture.
        ASSERT_TRUE(page.AddEquation(context, -1, eq.get(), false));
    }
    page.item(0)->title = QStringLiteral("Quadratic");
    for (const QString& lang : {QStringLiteral("en"), QStringLiteral("cn")}) {
        CDialogMemoEdit dlg(context, lang);
        dlg.SetList(&page);
        dlg.SetItem(page.item(0), true);
        dlg.OnInitDialog();
        dlg.resize(560, 520);
        const QImage shot = dlg.grab().toImage();
        const QImage& preview = dlg.RenderPreview();
        // Counts dark pixels (gray below 128). More than 100 shows the formula actually drew in
        // this language.
        int ink = 0;
        for (int y = 0; y < preview.height(); ++y)
            for (int x = 0; x < preview.width(); ++x) ink += qGray(preview.pixel(x, y)) < 128;
        EXPECT_GT(ink, 100) << lang.toStdString();
        const QString dir = qEnvironmentVariable("TOLIVA_SHOT_DIR");
        // The shot is saved only when the directory variable is set, so normal runs write no
        // files.
        if (!dir.isEmpty()) shot.save(dir + QStringLiteral("/memo-%1.png").arg(lang));
    }
}

}  // namespace
}  // namespace toliva
