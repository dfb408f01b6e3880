// The equation settings dialog: the page it opens on, restricted mode, OK
// and the defaults file, Apply, the page list, help, and the theme menu with
// its files.
#include "tests/shell/SettingsDialogSupport.h"

#include "model/layout/EqLayoutSettings.h"
#include "model/tree/EqNotes.h"
#include "platform/LangTable.h"
#include "shell/pages/CEEDPP_Advanced.h"
#include "shell/pages/CEEDPP_Colors.h"
#include "shell/pages/CEEDPP_Layout.h"
#include "shell/settings/EquationSettingsValues.h"
#include "shell/settings/EquationThemes.h"
#include "tests/common/TestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace toliva::test {
namespace {

// Key where the dialog keeps its page index ("PageI"), its layout section ("LayoutI") and the
// write-defaults flag ("UFN"), as the tests below read them back.
const QString kEqSettings = QStringLiteral("Software\\Toliva\\EqSettings");
// Key of the folders remembered by file dialogs; after a theme Save As the tests expect "LID_3"
// under it, and no such value after a cancelled dialog.
const QString kFolders = QStringLiteral("Software\\Toliva\\FDInit");

// Built on SettingsDialogFixture, which provides eq, dialog, sheet, host, app and the scripted
// services; open() shows the dialog on the fixture's target, and open(true) shows it in restricted
// mode.
class EquationSettingsTest : public SettingsDialogFixture {
protected:
    // The defaults file sits in the per-user folder, and OK writes it only while the
    // write-defaults box is ticked.
    QString defaultsFile() const { return app.userFolder + QStringLiteral("KwELayout.dat"); }
    // qobject_cast gives null if the control is not a QCheckBox, so the callers depend on the
    // dialog's own controls.
    QCheckBox* defaultsBox() const { return qobject_cast<QCheckBox*>(dialog->control(CEESettingDlg::kWriteDefaults)); }
    // The expected text for a file that cannot be read comes from NoteText itself, so the tests
    // compare against the program's wording and not against a literal.
    static QString failedToOpen(const QString& path) { return NoteText({EqNoteKind::DamagedFile, path}); }
    // A record that differs from the built-in style in every kind of field.
    static EqLayoutSettings distinctStyle() {
        // Starting from the built-in style keeps the untouched fields equal; each line below
        // changes one field of a different kind (name, size, spacing entry, option, integer,
        // colour), so a copy that drops any kind fails the equality checks.
        EqLayoutSettings s = builtInStyle();
        s.fontName = QStringLiteral("Cambria Math");
        s.fontSize = 17.5f;
        s.spacing[12] = 0.4f;
        s.options[EqLayoutSettings::OptLineAlignment] = 2;
        s.ints[0] = 1;
        s.colours[14] = 0xFF102030;
        return s;
    }
};

// Stored indices outside the six pages are clamped: 9 opens page 5 and -3 opens page 0, while 2
// and 5 open as stored.
TEST_F(EquationSettingsTest, OpensOnTheStoredPageClampedToTheSixPages) {
    const struct {
        int stored;
        int shown;
    } cases[] = {{9, 5}, {-3, 0}, {2, 2}, {5, 5}};
    for (const auto& c : cases) {
        StoreSettingsPageIndex(c.stored);
        CEESettingDlg& dlg = open();
        EXPECT_EQ(dlg.currentPage(), c.shown) << c.stored;
        // Exactly one page may be visible, the current one, and every other index must be hidden.
        for (int i = 0; i < CEESettingDlg::kPageCount; ++i)
            EXPECT_EQ(dlg.page(i)->isVisibleTo(&dlg), i == c.shown) << c.stored << " page " << i;
    }
}

// On opening, the target equation's settings become the working record, and the Layout page takes
// its section from storage.
TEST_F(EquationSettingsTest, OpensOnTheStoredLayoutSectionAndTakesTheTargetsStyle) {
    eq->settings = distinctStyle();
    StoreLayoutSectionIndex(7);
    CEESettingDlg& dlg = open();
    EXPECT_EQ(dlg.layoutPage()->m_nSection, 7);
    EXPECT_EQ(dlg.workingLayout(), distinctStyle());
    // Apply is offered outside restricted mode; the restricted-mode test expects it hidden.
    EXPECT_FALSE(dlg.control(CEESettingDlg::kApply)->isHidden());
}

// Restricted mode ignores the stored page 4 and section 9, so it opens on page 0 and the font
// section.
TEST_F(EquationSettingsTest, RestrictedModeOffersTwoPagesAndStoresNothingAboutPages) {
    StoreSettingsPageIndex(4);
    StoreLayoutSectionIndex(9);
    StoreWriteDefaultsOnOK(true);
    CEESettingDlg& dlg = open(true);
    EXPECT_EQ(dlg.currentPage(), 0);
    EXPECT_EQ(dlg.layoutPage()->m_nSection, CEEDPP_Layout::kFontSection);
    EXPECT_TRUE(dlg.control(CEESettingDlg::kApply)->isHidden());

    // The wheel stops at the second page.
    EXPECT_TRUE(dlg.OnMouseWheel(-120));
    // A delta of -120 moves one page forward; past page 1 every further step returns false and the
    // page stays.
    EXPECT_EQ(dlg.currentPage(), 1);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(dlg.OnMouseWheel(-120));
    EXPECT_EQ(dlg.currentPage(), 1);
    EXPECT_TRUE(dlg.page(1)->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.page(5)->isVisibleTo(&dlg));
    // Rows 2 to 5 of the list take no clicks; ShowPage keeps to the two.
    EXPECT_FALSE(dlg.OnPageListClick(dlg.pageListRow(4).center()));
    EXPECT_TRUE(dlg.OnPageListClick(dlg.pageListRow(0).center()));
    // ShowPage(5) does nothing in restricted mode, and page 1 stays current.
    dlg.ShowPage(5);
    EXPECT_EQ(dlg.currentPage(), 1);

    // The target is changed behind the dialog, and OK overwrites it with the working record, which
    // still has the built-in size.
    eq->settings.fontSize = 30;
    dlg.OnOK();
    // PageI and LayoutI keep the values stored before opening, because restricted mode writes
    // nothing about pages.
    EXPECT_EQ(readDword(kEqSettings, QStringLiteral("PageI")), 4);
    EXPECT_EQ(readDword(kEqSettings, QStringLiteral("LayoutI")), 9);
    // OK still applies and writes the defaults file.
    EXPECT_EQ(eq->settings.fontSize, builtInStyle().fontSize);
    // The record is filled through the reference, and a false return means the file could not be
    // read.
    EqLayoutSettings written;
    ASSERT_TRUE(ReadLayoutSettingsFile(nullptr, defaultsFile(), written));
    EXPECT_EQ(written.fontSize, builtInStyle().fontSize);
}

// Each pass first puts a sentinel in the defaults file, so an untouched file can be checked byte
// for byte when the box is cleared.
TEST_F(EquationSettingsTest, OkWritesTheDefaultsFileOnlyWhenAsked) {
    for (const bool ticked : {false, true}) {
        SCOPED_TRACE(ticked);
        const QByteArray sentinel("not a layout record");
        ASSERT_TRUE(writeFile(defaultsFile(), sentinel));
        eq->settings = distinctStyle();
        CEESettingDlg& dlg = open();
        EXPECT_TRUE(defaultsBox()->isChecked());  // "UFN" starts at 1
        defaultsBox()->setChecked(ticked);
        // Moving to the Advanced page before OK makes the stored PageI 5.
        dlg.ShowPage(CEESettingDlg::PageAdvanced);
        dlg.OnOK();
        // OK stores the box's state under UFN as 1 or 0.
        EXPECT_EQ(readDword(kEqSettings, QStringLiteral("UFN")), ticked ? 1 : 0);
        EXPECT_EQ(readDword(kEqSettings, QStringLiteral("PageI")), 5);
        if (!ticked) {
            EXPECT_EQ(readFile(defaultsFile()), sentinel);
        } else {
            EqLayoutSettings written;
            ASSERT_TRUE(ReadLayoutSettingsFile(nullptr, defaultsFile(), written));
            EXPECT_EQ(written.fontName, distinctStyle().fontName);
            EXPECT_EQ(written.colours[14], distinctStyle().colours[14]);
        }
        // Puts UFN back to 1, so the next pass opens with the box ticked again.
        StoreWriteDefaultsOnOK(true);
    }
}

// Apply copies the working record into the target equation and then calls the host's refresh hooks
// in a fixed order.
TEST_F(EquationSettingsTest, ApplyMovesThePagesIntoTheTargetAndRefreshesTheProgram) {
    CEESettingDlg& dlg = open();
    // A colour set straight on the working record should reach the target unchanged.
    dlg.workingLayout().colours[7] = 0xFF0A0B0C;
    // The Layout page's base size box is where the size comes from.
    auto* baseSize = qobject_cast<QLineEdit*>(DialogControl(dlg.layoutPage(), 1100));
    ASSERT_NE(baseSize, nullptr);
    baseSize->setText(QStringLiteral("21"));
    // Apply reads the colours page's boxes into the record: the ticked one is expected as ints[0]
    // == 1 and the cleared one as ints[5] == 0.
    dlg.colorsPage()->checkBox(CEEDPP_Colors::kCheckRoles)->setChecked(true);
    dlg.colorsPage()->checkBox(CEEDPP_Colors::kCheckTransparent)->setChecked(false);
    // Cleared first, so that the flag and the host's call list show only what Apply does.
    eq->needsLayout = 0;
    host.calls.clear();

    dlg.OnApply();
    // The colours page's boxes reach the record before it is copied.
    EXPECT_EQ(eq->settings, dlg.workingLayout());
    EXPECT_EQ(eq->settings.colours[7], 0xFF0A0B0Cu);
    EXPECT_EQ(eq->settings.fontSize, 21.0f);
    EXPECT_EQ(eq->settings.ints[0], 1);
    EXPECT_EQ(eq->settings.ints[5], 0);
    // The whole list is compared, so the order of the hooks matters.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"MarkSymbolGroupsChanged", "RedrawLibrarySheets",
                                                    "ApplyPanelColours", "UpdateToolbarStates"}));
    // A host that is not embedded is not marked modified; once embedded is set, the next Apply
    // marks it.
    EXPECT_EQ(host.modified, 0);

    host.embedded = true;
    dlg.OnApply();
    EXPECT_EQ(host.modified, 1);
}

// A modal run that edits the working record and then answers IDCANCEL must leave both the target's
// settings and the stored page index untouched.
TEST_F(EquationSettingsTest, CancelLeavesTheTargetAsItWas) {
    eq->settings = distinctStyle();
    dialog = std::make_unique<CEESettingDlg>(context);
    dialog->m_pTarget = sheet.get();
    // runModal stands in for the modal loop, so the test sets both the dialog's contents and its
    // result without any input.
    dialog->runModal = [](CEESettingDlg& dlg) {
        dlg.workingLayout().fontSize = 40;
        return int(IDCANCEL);
    };
    EXPECT_EQ(dialog->DoModal(), IDCANCEL);
    EXPECT_EQ(eq->settings, distinctStyle());
    EXPECT_FALSE(hasValue(kEqSettings, QStringLiteral("PageI")));
}

TEST_F(EquationSettingsTest, PageListRowsFollowTheFrame) {
    // The row height comes from the list's height: 190 pixels give rows of 10.
    EXPECT_EQ(CEESettingDlg::PageListRowHeight(0, 190), 10);
    // A frame 188 pixels high: the list reaches a pixel beyond it each way.
    dialog = std::make_unique<CEESettingDlg>(context);
    dialog->m_pTarget = sheet.get();
    QWidget* frame = dialog->control(CEESettingDlg::kPageFrame);
    // The frame's geometry is set before OnInitDialog, which sizes the list from it: 188 + 2 = 190
    // high, ending at x 199, one pixel left of the frame, and the pages are placed from x 199 with
    // the frame's size.
    frame->setGeometry(200, 20, 500, 188);
    dialog->OnInitDialog();
    EXPECT_EQ(dialog->pageListRect().height(), 190);
    EXPECT_EQ(dialog->pageListRowHeight(), 10);
    EXPECT_EQ(dialog->pageListRect().right(), 199);
    EXPECT_EQ(dialog->page(0)->geometry(), QRect(199, 20, 500, 188));

    dialog->ShowPage(0);
    // Row 3 from its first pixel; the row's last two pixels belong to none.
    const QRect row3 = dialog->pageListRow(3);
    // The list's top is 19; one pixel plus three rows of 10 puts row 3 at 50, and its height of 8
    // leaves two of its 10 pixels to no row.
    EXPECT_EQ(row3.top(), 19 + 1 + 30);
    EXPECT_EQ(row3.height(), 8);
    EXPECT_TRUE(dialog->OnPageListClick(row3.topLeft()));
    EXPECT_EQ(dialog->currentPage(), 3);
    // A click on the page already shown returns false.
    EXPECT_FALSE(dialog->OnPageListClick(row3.topLeft()));  // already shown
    // top + 9 falls in row 3's two spare pixels, so nothing is selected.
    EXPECT_FALSE(dialog->OnPageListClick(QPoint(row3.left(), row3.top() + 9)));
    EXPECT_EQ(dialog->currentPage(), 3);
}

// From page 4, -120 goes to 5, a second -120 is refused at the last page, +120 goes back to 4, and
// a zero delta does nothing.
TEST_F(EquationSettingsTest, WheelStepsThroughThePagesWithinTheList) {
    StoreSettingsPageIndex(4);
    CEESettingDlg& dlg = open();
    EXPECT_TRUE(dlg.OnMouseWheel(-120));
    EXPECT_EQ(dlg.currentPage(), 5);
    EXPECT_FALSE(dlg.OnMouseWheel(-120));
    EXPECT_TRUE(dlg.OnMouseWheel(120));
    EXPECT_EQ(dlg.currentPage(), 4);
    EXPECT_FALSE(dlg.OnMouseWheel(0));
}

// The captions and the title are checked against English texts.
TEST_F(EquationSettingsTest, PageCaptions) {
    CEESettingDlg& dlg = open();
    EXPECT_EQ(dlg.pageCaption(CEESettingDlg::PageColors), QStringLiteral("Colours"));
    EXPECT_EQ(dlg.pageCaption(CEESettingDlg::PageAdvanced), QStringLiteral("Advanced"));
    EXPECT_EQ(dlg.pageCaption(CEESettingDlg::PageEditor), QStringLiteral("Editor"));
    EXPECT_EQ(dlg.pageCaption(CEESettingDlg::PageSCTeX), QStringLiteral("TeX Shortcuts"));
    EXPECT_EQ(dlg.pageCaption(CEESettingDlg::PageAutoCal), QStringLiteral("Auto-calculation"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Equation Settings"));
}

TEST_F(EquationSettingsTest, HelpOpensTheHelpDocumentOrSaysItIsMissing) {
    CEESettingDlg& dlg = open();
    // forcedResult scripts what opening a document returns; on success the English help PDF is
    // requested and no message is shown.
    shell.forcedResult = ShellOpened;
    dlg.OnHelp();
    ASSERT_EQ(shell.documents.size(), 1u);
    EXPECT_TRUE(shell.documents[0].endsWith(QStringLiteral("Help/en/Help.pdf")));
    EXPECT_TRUE(messages.shown.empty());

    shell.forcedResult = ShellFileNotFound;
    dlg.OnHelp();
    // On failure the expected message is the English table's gMSG_2 string followed by the path of
    // the second document requested.
    LangTable table(QStringLiteral("en"), QStringLiteral("LANG_01.xml"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, LoadLangString(table, QStringLiteral("gMSG_2"), 1) + shell.documents[1]);
}

TEST_F(EquationSettingsTest, ThemeMenuHasFiveItemsWithIconsInThreeGroups) {
    CEESettingDlg& dlg = open();
    dlg.workingLayout() = distinctStyle();
    // The scripted answer picks the reset item, so the menu both records its entries and acts on
    // the choice.
    menuAnswer = CEESettingDlg::ThemeReset;
    dlg.OnThemeMenu(QPoint(10, 10));
    ASSERT_EQ(menus.size(), 1u);
    std::vector<unsigned> ids;
    for (const auto& entry : menus[0].entries) ids.push_back(entry.first);
    // Ids 1 to 5 are the five items, and the zeros are separators after items 1 and 3, which gives
    // the three groups.
    EXPECT_EQ(ids, (std::vector<unsigned>{1, 0, 2, 3, 0, 4, 5}));
    EXPECT_EQ(menus[0].entries[0].second, QStringLiteral("Reset to the Built-in Style"));
    EXPECT_TRUE(menus[0].allIcons);
    // Item 1 took the built-in style.
    EXPECT_EQ(dlg.workingLayout(), builtInStyle());
}

// A theme is saved from the dialog, the record is reset, the theme is opened again and written
// once more with WriteThemeFile, and the two files must be identical.
TEST_F(EquationSettingsTest, ThemeSavedAndOpenedAgainComesBackByteForByte) {
    CEESettingDlg& dlg = open();
    dlg.workingLayout() = distinctStyle();
    const QString path = home() + QStringLiteral("themes/Blue.thm");
    QDir().mkpath(home() + QStringLiteral("themes"));
    dialogs.answers.push_back(ScriptedDialogService::Answer::withFile(path));
    dlg.OnThemeItem(CEESettingDlg::ThemeSaveAs);
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    const FileDialogRequest& save = dialogs.fileRequests[0];
    EXPECT_TRUE(save.save);
    // The filter uses pipe-separated pairs ended by a double bar.
    EXPECT_EQ(save.filter, QStringLiteral("Toliva Themes (*.thm)|*.thm|All Files (*.*)|*.*||"));
    EXPECT_EQ(save.defaultExtension, QStringLiteral("*.thm"));
    EXPECT_EQ(save.defaultName, QStringLiteral("New Theme.thm"));
    // The folder of the saved theme is remembered under LID_3.
    EXPECT_TRUE(readString(kFolders, QStringLiteral("LID_3")).startsWith(home() + QStringLiteral("themes")));
    // Saving applied the pages first.
    EXPECT_EQ(eq->settings.fontName, distinctStyle().fontName);
    const QByteArray saved = readFile(path);
    ASSERT_FALSE(saved.isEmpty());

    // Resetting first shows that the open brings the theme's values back.
    dlg.OnThemeItem(CEESettingDlg::ThemeReset);
    dialogs.answers.push_back(ScriptedDialogService::Answer::withFile(path));
    dlg.OnThemeItem(CEESettingDlg::ThemeOpen);
    EXPECT_FALSE(dialogs.fileRequests[1].save);
    EXPECT_TRUE(dialogs.fileRequests[1].defaultName.isEmpty());
    EXPECT_EQ(dlg.workingLayout().fontName, distinctStyle().fontName);
    EXPECT_EQ(dlg.workingLayout().colours, distinctStyle().colours);

    const QString again = home() + QStringLiteral("themes/Again.thm");
    EqLayoutSettings copy = dlg.workingLayout();
    ASSERT_TRUE(WriteThemeFile(again, copy));
    EXPECT_EQ(readFile(again), saved);
    EXPECT_TRUE(messages.shown.empty());
}

// Saving and loading "my theme" use MyTheme.thm in the user folder and open no file dialog.
TEST_F(EquationSettingsTest, MyThemeIsSavedAndLoadedInTheUserFolder) {
    CEESettingDlg& dlg = open();
    dlg.workingLayout() = distinctStyle();
    dlg.OnThemeItem(CEESettingDlg::ThemeSaveMine);
    ASSERT_TRUE(QFile::exists(app.userFolder + QStringLiteral("MyTheme.thm")));
    dlg.OnThemeItem(CEESettingDlg::ThemeReset);
    dlg.OnThemeItem(CEESettingDlg::ThemeLoadMine);
    EXPECT_EQ(dlg.workingLayout().fontName, distinctStyle().fontName);
    EXPECT_TRUE(dialogs.asked.empty());
}

TEST_F(EquationSettingsTest, ThemeThatCannotBeReadLeavesTheWorkingRecordAndSaysWhy) {
    // A record cut short after its font names and sizes: the reader has
    // already taken those when it fails.
    EqLayoutSettings other = distinctStyle();
    // The whole theme is written first; its first 60 bytes are then kept as the damaged file.
    const QString whole = home() + QStringLiteral("whole.thm");
    ASSERT_TRUE(WriteThemeFile(whole, other));
    const QString damaged = home() + QStringLiteral("damaged.thm");
    ASSERT_TRUE(writeFile(damaged, readFile(whole).left(60)));

    CEESettingDlg& dlg = open();
    const EqLayoutSettings before = dlg.workingLayout();
    dialogs.answers.push_back(ScriptedDialogService::Answer::withFile(damaged));
    dlg.OnThemeItem(CEESettingDlg::ThemeOpen);
    // Nothing of the partial read reaches the working record, and one note names the damaged file.
    EXPECT_EQ(dlg.workingLayout(), before);
    EXPECT_EQ(messageTexts(), (std::vector<QString>{failedToOpen(damaged)}));

    // A missing "MyTheme.thm" says so too.
    messages.shown.clear();
    dlg.OnThemeItem(CEESettingDlg::ThemeLoadMine);
    EXPECT_EQ(dlg.workingLayout(), before);
    EXPECT_EQ(messageTexts(), (std::vector<QString>{failedToOpen(app.userFolder + QStringLiteral("MyTheme.thm"))}));

    // The model's reader itself leaves the record alone.
    EqLayoutSettings record = before;
    EXPECT_FALSE(ReadLayoutSettingsFile(nullptr, damaged, record));
    EXPECT_EQ(record, before);
}

// The folder does not exist, so the write fails; exactly one message is shown, ending with the
// path.
TEST_F(EquationSettingsTest, ThemeThatCannotBeWrittenIsReported) {
    CEESettingDlg& dlg = open();
    const QString path = home() + QStringLiteral("no-such-folder/x.thm");
    dialogs.answers.push_back(ScriptedDialogService::Answer::withFile(path));
    dlg.OnThemeItem(CEESettingDlg::ThemeSaveAs);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.endsWith(path));
}

// With no scripted answers both file dialogs are cancelled: the working record and the target stay
// as they were, two dialogs were asked for, and no folder is remembered.
TEST_F(EquationSettingsTest, CancelledThemeDialogChangesNothing) {
    CEESettingDlg& dlg = open();
    dlg.workingLayout() = distinctStyle();
    dlg.OnThemeItem(CEESettingDlg::ThemeOpen);
    dlg.OnThemeItem(CEESettingDlg::ThemeSaveAs);
    EXPECT_EQ(dlg.workingLayout(), distinctStyle());
    EXPECT_EQ(eq->settings, builtInStyle());
    EXPECT_EQ(dialogs.asked.size(), 2u);
    EXPECT_FALSE(hasValue(kFolders, QStringLiteral("LID_3")));
}

// The three office options stand on the Advanced page and again on the
// Layout page; a click on one shows on its twin when the other page comes up.
TEST_F(EquationSettingsTest, OfficeOptionTwinsFollowEachOther) {
    // Each pair is a control id on the Advanced page and the id of its twin on the Layout page.
    const struct {
        int advanced;
        int layout;
    } twins[] = {{1417, 1194}, {1419, 1195}, {1422, 1196}};
    CEESettingDlg& dlg = open();
    for (const auto& t : twins) {
        SCOPED_TRACE(t.advanced);
        dlg.ShowPage(CEESettingDlg::PageAdvanced);
        QCheckBox* a = dlg.advancedPage()->checkBox(t.advanced);
        auto* l = qobject_cast<QCheckBox*>(dlg.layoutPage()->control(t.layout));
        ASSERT_NE(a, nullptr);
        ASSERT_NE(l, nullptr);
        // Each twin is clicked once from each page, so every box ends where it started before the
        // next pair.
        const bool before = a->isChecked();
        a->click();
        dlg.ShowPage(CEESettingDlg::PageLayout);
        EXPECT_EQ(l->isChecked(), !before);
        l->click();
        dlg.ShowPage(CEESettingDlg::PageAdvanced);
        EXPECT_EQ(a->isChecked(), before);
    }
}

}  // namespace
}  // namespace toliva::test
