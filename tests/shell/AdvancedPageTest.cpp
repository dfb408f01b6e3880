// The Advanced page of the equation settings dialog: the values it shows,
// what Apply stores and keeps in range, and the office options it stores at
// once, for the Layout page's twins to show.
#include "tests/shell/SettingsDialogSupport.h"

#include "shell/pages/CEEDPP_Advanced.h"
#include "shell/settings/EquationSettingsValues.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace toliva::test {
namespace {

using Page = CEEDPP_Advanced;

// Gives each test a dialog opened on the Advanced page. page() opens the dialog only on its first
// call, after storing the Advanced page index as the page to start on. A test therefore sets
// `settings`, `app` and stored values before its first page() call, so the page shows them when it
// opens. Later calls return the same page.
class AdvancedPageTest : public SettingsDialogFixture {
protected:
    CEEDPP_Advanced& page() {
        if (!dialog) {
            StoreSettingsPageIndex(CEESettingDlg::PageAdvanced);
            open();
        }
        return *dialog->advancedPage();
    }
    QString noSpaceAfterInline() const { return readString(kWordCmds, QStringLiteral("NoSpaceAfterInline")); }
};

// Checks that each control shows its setting. captureFormat 0 selects the first of the two
// formats. Only the two option bits set here tick their boxes, so the tile and document-font-size
// boxes stay clear.
TEST_F(AdvancedPageTest, ShowsTheSettingsItEdits) {
    settings.clipFrames = 33;
    settings.recentBooks = 17;
    app.captureFormat = 0;
    StoreExportResolution(300);
    app.options = OptFileIntoNotes | OptHalfHeightBaseline;
    CEEDPP_Advanced& p = page();
    EXPECT_EQ(p.edit(Page::kFrames)->text(), QStringLiteral("33"));
    EXPECT_EQ(p.edit(Page::kRecentBooks)->text(), QStringLiteral("17"));
    EXPECT_EQ(p.edit(Page::kResolution)->text(), QStringLiteral("300"));
    // Exactly two formats, so a stored format can only be index 0 or 1.
    ASSERT_EQ(p.captureFormatBox()->count(), 2);
    EXPECT_EQ(p.captureFormatBox()->currentIndex(), 0);
    // The stored value is the index: 1 the bitmap (a PNG picture), 0 the metafile.
    EXPECT_EQ(p.captureFormatBox()->itemText(0), QStringLiteral("Metafile") + QString(30, QLatin1Char(' ')));
    // Both item texts end in 30 blanks, so the comparison includes that padding.
    EXPECT_EQ(p.captureFormatBox()->itemText(1), QStringLiteral("PNG picture") + QString(30, QLatin1Char(' ')));
    EXPECT_FALSE(p.checkBox(Page::kSingleClickTiles)->isChecked());
    EXPECT_TRUE(p.checkBox(Page::kFileIntoNotes)->isChecked());
    EXPECT_TRUE(p.checkBox(Page::kHalfHeightBaseline)->isChecked());
    EXPECT_FALSE(p.checkBox(Page::kDocFontSize)->isChecked());
    EXPECT_EQ(p.windowTitle(), QStringLiteral("Advanced"));
    EXPECT_EQ(p.checkBox(Page::kNoSpaceAfterInline)->text(), QStringLiteral("No space after inline equations"));
}

// With no stored switch, the box starts ticked, and OK writes "1" rather than leaving the value
// missing.
TEST_F(AdvancedPageTest, MissingNoSpaceSwitchShowsTickedAndOkWritesOne) {
    ASSERT_EQ(noSpaceAfterInline(), QStringLiteral("<none>"));
    CEEDPP_Advanced& p = page();
    EXPECT_TRUE(p.checkBox(Page::kNoSpaceAfterInline)->isChecked());
    // OK, not a click on the box, is what writes the switch here, because the box was never
    // clicked.
    dialog->OnOK();
    EXPECT_EQ(noSpaceAfterInline(), QStringLiteral("1"));
}

// Clicking the no-space, half-height and document-font-size boxes writes them at once, so
// cancelling the dialog does not undo them. The tile box is clicked as well, to show that a box
// which waits for Apply is lost on cancel.
TEST_F(AdvancedPageTest, OfficeOptionsAreStoredAtOnceAndSurviveCancel) {
    writeString(kWordCmds, QStringLiteral("NoSpaceAfterInline"), QStringLiteral("1"));
    app.options = 0;
    CEEDPP_Advanced& p = page();
    p.checkBox(Page::kNoSpaceAfterInline)->click();
    p.checkBox(Page::kHalfHeightBaseline)->click();
    p.checkBox(Page::kDocFontSize)->click();
    // The tile and notes boxes wait for Apply.
    p.checkBox(Page::kSingleClickTiles)->click();
    dialog->reject();
    // Destroys the dialog, so the checks below see only what was stored, not what the controls
    // hold.
    dialog.reset();

    EXPECT_EQ(noSpaceAfterInline(), QStringLiteral("0"));
    // Options started at 0, so only the two bits clicked on are set. The single-click-tiles bit is
    // absent because its click was dropped by the cancel.
    EXPECT_EQ(app.options, uint32_t(OptHalfHeightBaseline | OptDocFontSizeAfterImport));
    // What the Layout page's twins show when it reloads them.
    const OfficeOptions twins = ReadOfficeOptions(app);
    EXPECT_FALSE(twins.noSpaceAfterInline);
    EXPECT_TRUE(twins.halfHeightBaseline);
    EXPECT_TRUE(twins.docFontSize);
}

// The values are changed while another page is shown. Returning to Advanced must reload both the
// option bit and the stored switch into the boxes.
TEST_F(AdvancedPageTest, ShowingThePageReloadsOptionsChangedElsewhere) {
    CEEDPP_Advanced& p = page();
    dialog->ShowPage(CEESettingDlg::PageLayout);
    app.options |= OptHalfHeightBaseline;
    writeString(kWordCmds, QStringLiteral("NoSpaceAfterInline"), QStringLiteral("0"));
    dialog->ShowPage(CEESettingDlg::PageAdvanced);
    EXPECT_TRUE(p.checkBox(Page::kHalfHeightBaseline)->isChecked());
    EXPECT_FALSE(p.checkBox(Page::kNoSpaceAfterInline)->isChecked());
}

// Each row sets the three edits, applies, and checks the stored value and the edit text. Frames
// are kept in 2..100, books in 5..100, and resolution is at least 1: "500" frames gives 100, "3"
// books gives 5, "-40" gives 1, and 600 is kept. The last row depends on the row before it: text
// with no number keeps 24, 12 and 600 from the previous Apply.
TEST_F(AdvancedPageTest, ApplyStoresTheValuesKeptInRange) {
    const struct {
        const char* frames;
        const char* books;
        const char* resolution;
        int wantFrames, wantBooks, wantResolution;
    } cases[] = {
        {"500", "3", "0", 100, 5, 1},
        {"1", "500", "-40", 2, 100, 1},
        {"24", "12", "600", 24, 12, 600},
        {"", "x", "", 24, 12, 600},  // no number: the value shown before stays
    };
    // These starting values equal the third row's results, so that row and the last one both
    // expect 24, 12 and 600.
    settings.clipFrames = 24;
    settings.recentBooks = 12;
    StoreExportResolution(600);
    CEEDPP_Advanced& p = page();
    for (const auto& c : cases) {
        // Labels any failure with the row's frames text, so the rows can be told apart.
        SCOPED_TRACE(c.frames);
        p.edit(Page::kFrames)->setText(QString::fromLatin1(c.frames));
        p.edit(Page::kRecentBooks)->setText(QString::fromLatin1(c.books));
        p.edit(Page::kResolution)->setText(QString::fromLatin1(c.resolution));
        dialog->OnApply();
        EXPECT_EQ(settings.clipFrames, c.wantFrames);
        EXPECT_EQ(settings.recentBooks, c.wantBooks);
        EXPECT_EQ(ReadStoredExportResolution(), c.wantResolution);
        // Apply also writes the clamped number back into the edit, so the page shows what was
        // stored.
        EXPECT_EQ(p.edit(Page::kFrames)->text().toInt(), c.wantFrames);
    }
}

// The tile and notes boxes change the option bits only on Apply. Before Apply the bits still read
// single-click-tiles alone; after it they read file-into-notes alone, and the format becomes index
// 0.
TEST_F(AdvancedPageTest, ApplyStoresTheFormatAndBothOptionBits) {
    app.options = OptSingleClickTiles;
    app.captureFormat = 1;
    CEEDPP_Advanced& p = page();
    p.captureFormatBox()->setCurrentIndex(0);
    p.checkBox(Page::kSingleClickTiles)->setChecked(false);
    p.checkBox(Page::kFileIntoNotes)->setChecked(true);
    // Checked before Apply: toggling these two boxes must not touch `app.options` yet.
    EXPECT_EQ(app.options & (OptSingleClickTiles | OptFileIntoNotes), uint32_t(OptSingleClickTiles));
    dialog->OnApply();
    EXPECT_EQ(app.captureFormat, 0);
    EXPECT_EQ(app.options & (OptSingleClickTiles | OptFileIntoNotes), uint32_t(OptFileIntoNotes));
}

// The button hands off to the host, which records exactly one call by name.
TEST_F(AdvancedPageTest, RecognitionButtonOpensTheRecognitionSettings) {
    CEEDPP_Advanced& p = page();
    qobject_cast<QPushButton*>(DialogControl(&p, Page::kRecognitionSettings))->click();
    EXPECT_EQ(host.calls, std::vector<std::string>{"ShowRecognitionSettings"});
}

}  // namespace
}  // namespace toliva::test
