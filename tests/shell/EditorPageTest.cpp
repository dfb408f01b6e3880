// The Editor page of the equation settings dialog: its option boxes, the
// sorted word list drawn in each word's style, duplicates refused, the list
// menu, and ".aad" files (import replaces the sheet's words only when the
// whole file reads; export writes the sheet's words as last applied).
#include "tests/common/TestSupport.h"
#include "tests/shell/SettingsDialogSupport.h"

#include "shell/pages/CEEDPP_Editor.h"
#include "shell/pages/SettingsListMenu.h"
#include "shell/settings/AutoWordFiles.h"

#include "panels/CDlgCreateAW.h"
#include "platform/Archive.h"
#include "platform/SafeFile.h"
#include "uikit/Utilities.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

namespace toliva::test {
namespace {

// Builds an AutoWord whose defaults give an enabled, regular word. Style values 0 to 3 map to
// regular, italic, bold and bold italic, as the font test expects.
AutoWord word(const QString& text, bool enabled = true, uint8_t style = 0) {
    AutoWord w;
    w.word = text;
    w.enabled = enabled;
    w.style = style;
    return w;
}

// An ".aad" file written by hand: options 1, 0, 1 (the third stored as 5);
// three words in the sheet's order: "sin" (UTF-16, enabled byte 7, regular),
// "ln" as 8-bit text (disabled, italic), "Ω" (UTF-16, enabled, bold).
QByteArray fixtureFile() {
    // The adjacent hex literals join into one string, so splitting them only groups the fields for
    // reading. fromHex turns the whole string into raw bytes.
    return QByteArray::fromHex(
        "01"
        "00"
        "05"        // options, the third non-zero
        "03000000"  // three words
        "fffeff03"
        "7300"
        "6900"
        "6e00"
        "07"
        "00"  // "sin", enabled byte 7, regular
        "02"
        "6c6e"
        "00"
        "01"  // 8-bit "ln", disabled, italic
        "fffeff01"
        "a903"
        "01"
        "02");  // "Ω", enabled, bold
}

// Each test starts from a sheet with three words and auto-format options on, off, on. The dialog
// opens lazily in page(), so a test can change the app options or the sheet before the page loads
// them.
class EditorPageTest : public SettingsDialogFixture {
protected:
    void SetUp() override {
        SettingsDialogFixture::SetUp();
        WordLists& lists = sheet->wordLists();
        lists.autoFormat[0] = true;
        lists.autoFormat[1] = false;
        lists.autoFormat[2] = true;
        // The sheet's order is the reverse of the page's.
        lists.words = {word("sin"), word("Sin", false, 2), word("cos", true, 1)};
        // UpdateListNameLengths recomputes longestWord from the words. With these three-letter
        // words the tests expect 3.
        lists.UpdateListNameLengths();
    }
    // Opens the dialog and installs the word-dialog hook only when no dialog exists. After
    // dialog.reset() the next call opens a fresh dialog and hooks its Editor page again.
    CEEDPP_Editor& page() {
        if (!dialog) {
            StoreSettingsPageIndex(CEESettingDlg::PageEditor);
            open();
            // The page at the Editor index is taken to be a CEEDPP_Editor without a check.
            editor = static_cast<CEEDPP_Editor*>(dialog->page(CEESettingDlg::PageEditor));
            // Replaces the modal word dialog. It first records what the page preset (the word and
            // the enabled box). It then either cancels or fills in the typed word, style and
            // enabled flag, accepts and returns IDOK so the page takes those values.
            editor->runWordDialog = [this](CDlgCreateAW& dlg) {
                presets.push_back(dlg.m_strWord);
                presetEnabled.push_back(dlg.enabledCheck()->isChecked());
                // An empty typed string signals cancel, so a test clears typed to check that
                // Cancel leaves the rows alone.
                if (typed.isEmpty()) return int(IDCANCEL);
                dlg.wordEdit()->setText(typed);
                dlg.styleButton(typedStyle)->setChecked(true);
                dlg.enabledCheck()->setChecked(typedEnabled);
                dlg.accept();
                return int(IDOK);
            };
        }
        return *editor;
    }
    // Returns each row's display text. A word loaded from the sheet shows with three trailing
    // spaces, as in "sin   ", while a word entered through the dialog has none.
    QStringList rowTexts() {
        QStringList out;
        for (const CEEDPP_Editor::Row& r : page().rows()) out << r.text;
        return out;
    }
    // Looks a row up by exact display text, so callers must include the trailing spaces of loaded
    // words. It returns -1 when no row matches, which the tests guard with ASSERT_GE.
    int rowOf(const QString& text) {
        const QStringList texts = rowTexts();
        return int(texts.indexOf(text));
    }
    // Builds the path by plain concatenation of home() and the name.
    QString aadPath(const char* name) { return home() + QString::fromLatin1(name); }
    // Returns an empty array when the file cannot be opened, so a missing export shows up as a
    // byte mismatch.
    QByteArray fileBytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A failed write fails the test. Being a fatal gtest assertion inside a helper, it returns
    // from this helper only.
    void writeFile(const QString& path, const QByteArray& bytes) {
        ASSERT_TRUE(WriteFileSafely(path, bytes, nullptr));
    }
    // Reads the sheet's stored list rather than the page's rows, so tests use it to see what was
    // applied or imported.
    QStringList sheetWords() {
        QStringList out;
        for (const AutoWord& w : sheet->wordLists().words) out << w.word;
        return out;
    }

    // Set by page(), and points at the Editor page of the dialog that was open at that time.
    CEEDPP_Editor* editor = nullptr;
    // What the word dialog gets and answers: an empty typed word cancels.
    QStringList presets;
    // Runs parallel to presets: one entry per dialog run, holding the state of the enabled box
    // when the dialog opened.
    std::vector<bool> presetEnabled;
    QString typed;
    // Passed to styleButton. The tests use 2 and 3, which later show as black weight.
    int typedStyle = 0;
    bool typedEnabled = true;
};

// The order of the built-in list is pinned at its first, tenth, thirtieth and last entries. The
// default-list test later re-sorts these 37 texts to predict the page's row order.
TEST(AutoWordFilesTest, TheBuiltInListHas37WordsInTableOrder) {
    const std::vector<QString>& words = DefaultAutoWordTexts();
    ASSERT_EQ(words.size(), 37u);
    EXPECT_EQ(words.front(), QStringLiteral("Im"));
    EXPECT_EQ(words[9], QStringLiteral("sin"));
    EXPECT_EQ(words[29], QStringLiteral("arcsin"));
    EXPECT_EQ(words.back(), QStringLiteral("sgn"));
}

TEST(AutoWordFilesTest, FixtureReadsAndWritesBackInTheCanonicalForm) {
    WordLists lists;
    // A constant is placed in the lists first, so the final check shows that reading touches only
    // the words and options.
    lists.constants.push_back(UserConstant{QStringLiteral("g"), true, 9.8});
    ASSERT_EQ(ReadAutoWordData(fixtureFile(), lists), AutoWordFileStatus::Read);
    EXPECT_EQ(lists.autoFormat[0], true);
    EXPECT_EQ(lists.autoFormat[1], false);
    EXPECT_EQ(lists.autoFormat[2], true);
    ASSERT_EQ(lists.words.size(), 3u);
    EXPECT_EQ(lists.words[0].word, QStringLiteral("sin"));
    EXPECT_TRUE(lists.words[0].enabled);
    EXPECT_EQ(lists.words[1].word, QStringLiteral("ln"));
    EXPECT_FALSE(lists.words[1].enabled);
    EXPECT_EQ(lists.words[1].style, 1);
    EXPECT_EQ(lists.words[2].word, QString(QChar(0x03A9)));
    EXPECT_EQ(lists.words[2].style, 2);
    // The words are "sin", "ln" and the one-character omega, so the longest has 3 characters.
    EXPECT_EQ(lists.longestWord, 3);
    EXPECT_EQ(lists.constants.size(), 1u) << "an .aad file leaves the constants alone";

    // Written back: options and enabled bytes as 0/1, every string UTF-16.
    EXPECT_EQ(AutoWordData(lists).toHex(), QByteArray("010001"
                                                      "03000000"
                                                      "fffeff0373006900"
                                                      "6e00"
                                                      "0100"
                                                      "fffeff026c006e00"
                                                      "0001"
                                                      "fffeff01a903"
                                                      "0102"));
    // Reading the canonical bytes and writing them again must give the same bytes, so
    // read-then-write leaves the canonical form unchanged.
    WordLists again;
    ASSERT_EQ(ReadAutoWordData(AutoWordData(lists), again), AutoWordFileStatus::Read);
    EXPECT_EQ(AutoWordData(again), AutoWordData(lists));
}

// Words written by older programs as 8-bit text: UTF-8 when the bytes are
// UTF-8, else one character per byte.
TEST(AutoWordFilesTest, EightBitWordsReadAsUtf8ElseLatin1) {
    WordLists lists;
    const QByteArray bytes = QByteArray::fromHex(
        "010101"
        "02000000"
        "04"
        "63c3a974"
        "0100"  // "cét" in UTF-8
        "03"
        "63e974"
        "0103");  // "cét" in Latin-1
    ASSERT_EQ(ReadAutoWordData(bytes, lists), AutoWordFileStatus::Read);
    ASSERT_EQ(lists.words.size(), 2u);
    // Both words must equal the same QString, so the UTF-8 path and the per-byte path end in the
    // same text. The second word's style byte is still read after the fallback.
    EXPECT_EQ(lists.words[0].word, QString::fromUtf8("c\xc3\xa9t"));
    EXPECT_EQ(lists.words[1].word, QString::fromUtf8("c\xc3\xa9t"));
    EXPECT_EQ(lists.words[1].style, 3);
}

// These bytes come from the sheet's own serializers: the words, then a constant list. The reader
// accepts this layout too, drops the empty word (three stored become two) and leaves the trailing
// constants out.
TEST(AutoWordFilesTest, SheetDataFileImportsAndEmptyWordsAreDropped) {
    WordLists source;
    source.words = {word("tan"), word(QString()), word("cot", false, 3)};
    source.constants.push_back(UserConstant{QStringLiteral("e"), true, 2.718});
    QByteArray bytes;
    {
        // The inner block ends the Archive's life before the bytes are read.
        Archive ar(&bytes, Archive::Store);
        SerializeAutoWords(source, ar);
        SerializeConstantList(source.constants, ar);
    }
    WordLists lists;
    ASSERT_EQ(ReadAutoWordData(bytes, lists), AutoWordFileStatus::Read);
    ASSERT_EQ(lists.words.size(), 2u);
    EXPECT_EQ(lists.words[0].word, QStringLiteral("tan"));
    EXPECT_EQ(lists.words[1].word, QStringLiteral("cot"));
    EXPECT_TRUE(lists.constants.empty());
}

// Each case starts from lists that differ from the file in option 1 and in the words, so any
// partial copy of the file would show in the checks.
TEST(AutoWordFilesTest, DamagedFilesLeaveTheListsAsTheyWere) {
    const QByteArray good = fixtureFile();
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"options only", good.left(3)},
        {"cut inside a word", good.left(good.size() - 3)},
        {"cut before the last style", good.left(good.size() - 1)},
        {"negative count", QByteArray::fromHex("010101ffffffff")},
        {"count past the end", QByteArray::fromHex("01010102000000") + good.mid(7, 10)},
        {"string longer than the file", QByteArray::fromHex("01010101000000fffeff10"
                                                            "7300")},
    };
    // For every damaged input the read must report Damaged and keep option 1 off, the single word
    // "sin" and longestWord 3.
    for (const auto& c : cases) {
        WordLists lists;
        lists.autoFormat[1] = false;
        lists.words = {word("sin")};
        lists.UpdateListNameLengths();
        EXPECT_EQ(ReadAutoWordData(c.bytes, lists), AutoWordFileStatus::Damaged) << c.what;
        EXPECT_FALSE(lists.autoFormat[1]) << c.what;
        ASSERT_EQ(lists.words.size(), 1u) << c.what;
        EXPECT_EQ(lists.words[0].word, QStringLiteral("sin")) << c.what;
        EXPECT_EQ(lists.longestWord, 3) << c.what;
    }
    WordLists lists;
    // A path that cannot be opened gives CannotOpen, a status apart from Damaged. The import test
    // shows a message only for the damaged file.
    EXPECT_EQ(ReadAutoWordFile(QStringLiteral("/nonexistent/words.aad"), lists), AutoWordFileStatus::CannotOpen);
}

// Bit 1 of the style gives italic and bit 2 gives black weight, so 3 gives both. An out-of-range
// style such as 9 gives a regular font.
TEST(AutoWordFilesTest, RowFontFollowsTheStyle) {
    const struct {
        int style;
        bool black, italic;
    } cases[] = {{0, false, false}, {1, false, true}, {2, true, false}, {3, true, true}, {9, false, false}};
    for (const auto& c : cases) {
        // The second argument decides the font: at 10 the test expects Segoe UI 9 point, at 5
        // Tahoma 8 point. Only these two values are checked.
        const QFont f = AutoWordRowFont(c.style, 10);
        EXPECT_EQ(f.family(), QStringLiteral("Segoe UI"));
        EXPECT_EQ(f.pointSize(), 9);
        EXPECT_EQ(f.weight(), c.black ? QFont::Black : QFont::Normal) << c.style;
        EXPECT_EQ(f.italic(), c.italic) << c.style;
    }
    const QFont old = AutoWordRowFont(0, 5);
    EXPECT_EQ(old.family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(old.pointSize(), 8);
}

TEST_F(EditorPageTest, LoadsBoxesAndSortedRowsFromTheSheet) {
    // Set before page() so the page loads them: dotted separators and the second extra-upright
    // option on, space marks and auto brackets off.
    app.options = (app.options | OptDottedSeparators | OptExtraUpright2) & ~(OptShowSpaceMarks | OptAutoBrackets);
    CEEDPP_Editor& p = page();
    EXPECT_EQ(p.windowTitle(), QStringLiteral("Editor"));
    EXPECT_EQ(dialog->pageCaption(CEESettingDlg::PageEditor), QStringLiteral("Editor"));
    // The digits, punctuation and CJK boxes mirror the sheet's autoFormat entries 0 to 2, which
    // SetUp set to true, false, true.
    EXPECT_TRUE(p.checkBox(CEEDPP_Editor::kDigitsUpright)->isChecked());
    EXPECT_FALSE(p.checkBox(CEEDPP_Editor::kPunctuationUpright)->isChecked());
    EXPECT_TRUE(p.checkBox(CEEDPP_Editor::kCjkUpright)->isChecked());
    EXPECT_TRUE(p.checkBox(CEEDPP_Editor::kDottedSeparators)->isChecked());
    EXPECT_FALSE(p.checkBox(CEEDPP_Editor::kSpaceMarks)->isChecked());
    EXPECT_FALSE(p.checkBox(CEEDPP_Editor::kAutoBrackets)->isChecked());
    // The first extra-upright bit is left as the app had it, so the box is compared with whatever
    // that value is.
    EXPECT_EQ(p.checkBox(CEEDPP_Editor::kUprightInSubscripts)->isChecked(), app.option(OptExtraUpright1));
    EXPECT_TRUE(p.checkBox(CEEDPP_Editor::kUprightInScripts)->isChecked());

    // Sorted by text, three spaces after each loaded word.
    EXPECT_EQ(rowTexts(), (QStringList{"cos   ", "Sin   ", "sin   "}));
    // Sorted case-insensitively, then with "Sin" before "sin" because 'S' sorts before 's'. So row
    // 0 is "cos" (style 1, italic), row 1 is "Sin" (disabled, style 2, black) and row 2 is "sin"
    // (regular).
    const std::vector<CEEDPP_Editor::Row> rows = p.rows();
    EXPECT_FALSE(rows[1].checked);
    EXPECT_EQ(rows[1].record.word, QStringLiteral("Sin"));
    EXPECT_EQ(p.list()->item(1)->font().weight(), QFont::Black);
    EXPECT_TRUE(p.list()->item(0)->font().italic());
    EXPECT_EQ(p.list()->item(2)->font().weight(), QFont::Normal);
    EXPECT_FALSE(p.list()->item(2)->font().italic());
}

TEST_F(EditorPageTest, ApplyStoresEveryBoxAndTheRowsInTheSheetsOrder) {
    const struct {
        int box;
        uint32_t bit;  // 0: a sheet option
        int option;
    } boxes[] = {
        {CEEDPP_Editor::kDottedSeparators, OptDottedSeparators, -1},
        {CEEDPP_Editor::kSpaceMarks, OptShowSpaceMarks, -1},
        {CEEDPP_Editor::kAutoBrackets, OptAutoBrackets, -1},
        {CEEDPP_Editor::kUprightInSubscripts, OptExtraUpright1, -1},
        {CEEDPP_Editor::kUprightInScripts, OptExtraUpright2, -1},
        {CEEDPP_Editor::kDigitsUpright, 0, 0},
        {CEEDPP_Editor::kPunctuationUpright, 0, 1},
        {CEEDPP_Editor::kCjkUpright, 0, 2},
    };
    CEEDPP_Editor& p = page();
    // Captures every app option bit not tied to a box, so the check after each apply shows the
    // page changes only its five bits.
    const uint32_t otherBits = app.options & ~uint32_t(OptDottedSeparators | OptShowSpaceMarks | OptAutoBrackets |
                                                       OptExtraUpright1 | OptExtraUpright2);
    // Runs once with every box on and once with every box off, so each box is seen to store both
    // values.
    for (const bool on : {true, false}) {
        for (const auto& b : boxes) p.checkBox(b.box)->setChecked(on);
        dialog->ApplyPages();
        for (const auto& b : boxes) {
            // A nonzero bit means the box writes an app option. Zero means it writes the sheet's
            // autoFormat entry at b.option.
            if (b.bit) EXPECT_EQ(app.option(b.bit), on) << b.box;
            else EXPECT_EQ(sheet->wordLists().autoFormat[b.option], on) << b.box;
        }
        EXPECT_EQ(app.options & ~uint32_t(OptDottedSeparators | OptShowSpaceMarks | OptAutoBrackets |
                                          OptExtraUpright1 | OptExtraUpright2),
                  otherBits);
        // Loading shows what was stored.
        for (const auto& b : boxes) p.checkBox(b.box)->setChecked(!on);
        // The boxes were first set to the opposite value, so only reading the stored options can
        // make them match.
        dialog->ReloadPages();
        for (const auto& b : boxes) EXPECT_EQ(p.checkBox(b.box)->isChecked(), on) << b.box;
    }

    // A reload (a theme) keeps the rows as they stand on the page.
    p.RunMenuCommand(SettingsListMenu::kDefaultList);
    // The default list was put on the page but not applied, and after the reload the page still
    // has 37 rows.
    dialog->ReloadPages();
    EXPECT_EQ(p.rows().size(), 37u);
    // Clearing the widget and calling FillList rebuilds the rows. The lookups that follow expect
    // the sheet's three words again, with their trailing spaces.
    p.list()->clear();
    p.FillList();

    // Rows top to bottom go to the front of the sheet's list; the check is
    // the enabled flag.
    p.list()->item(rowOf("Sin   "))->setCheckState(Qt::Checked);
    p.list()->item(rowOf("cos   "))->setCheckState(Qt::Unchecked);
    // Rows read "cos", "Sin", "sin" from top to bottom, and the sheet gets them reversed as "sin",
    // "Sin", "cos". The changed checks become words[1] enabled and words[2] disabled, while the
    // styles carry over.
    dialog->ApplyPages();
    const std::vector<AutoWord>& words = sheet->wordLists().words;
    EXPECT_EQ(sheetWords(), (QStringList{"sin", "Sin", "cos"}));
    EXPECT_TRUE(words[1].enabled);
    EXPECT_EQ(words[1].style, 2);
    EXPECT_FALSE(words[2].enabled);
    EXPECT_EQ(words[2].style, 1);
    EXPECT_EQ(sheet->wordLists().longestWord, 3);
}

TEST_F(EditorPageTest, NewAndEditRefuseAWordAnotherRowHas) {
    CEEDPP_Editor& p = page();
    const QString duplicate = QStringLiteral("This word is already in the list.");
    const struct {
        const char* what;
        const char* editRow;  // the row's text; null: a new word
        const char* typed;
        bool accepted;
    } cases[] = {
        {"new word equal to a loaded row shown with spaces", nullptr, "sin", false},
        {"new word equal to the first row", nullptr, "cos", false},
        {"case counts", nullptr, "SIN", true},
        {"the row's own word", "sin   ", "sin", true},
        {"another row's word", "sin", "Sin", false},
        {"a word of no row", "cos   ", "cosh", true},
    };
    // The cases run in turn on one page, so each accepted word stays for the later cases.
    for (const auto& c : cases) {
        messages.shown.clear();
        const QStringList before = rowTexts();
        typed = QString::fromUtf8(c.typed);
        typedStyle = 2;
        // A null editRow opens the dialog through the New command; otherwise the named row is
        // edited.
        if (!c.editRow) {
            p.RunMenuCommand(SettingsListMenu::kNew);
        } else {
            ASSERT_GE(rowOf(c.editRow), 0) << c.what;
            p.EditRow(rowOf(c.editRow));
        }
        // When accepted, no message appears and the typed word has a row with style 2. When
        // refused, one message with the duplicate text appears and the rows are unchanged.
        if (c.accepted) {
            EXPECT_TRUE(messages.shown.empty()) << c.what;
            ASSERT_GE(rowOf(typed), 0) << c.what;
            EXPECT_EQ(p.rows()[size_t(rowOf(typed))].record.style, 2) << c.what;
        } else {
            ASSERT_EQ(messages.shown.size(), 1u) << c.what;
            EXPECT_EQ(messages.shown[0].text, duplicate) << c.what;
            EXPECT_EQ(rowTexts(), before) << c.what;
        }
    }
    // Traced: "sin   " became "sin", then "SIN" was added, "sin" to "Sin" was refused, and "cos
    // " became "cosh". "SIN" sorts before "sin" on the case-sensitive tie-break, and "Sin   "
    // comes last because it is longer.
    EXPECT_EQ(rowTexts(), (QStringList{"cosh", "SIN", "sin", "Sin   "}));
}

TEST_F(EditorPageTest, NewWordIsEnabledEditTakesTheDialogsFlag) {
    CEEDPP_Editor& p = page();
    typed = QStringLiteral("tanh");
    typedEnabled = false;
    p.RunMenuCommand(SettingsListMenu::kNew);
    // New opens on an empty word. The row it adds is checked and enabled even though the dialog
    // answered with enabled false.
    EXPECT_EQ(presets.back(), QString());
    const int row = rowOf("tanh");
    ASSERT_GE(row, 0);
    EXPECT_TRUE(p.rows()[size_t(row)].checked);
    EXPECT_TRUE(p.rows()[size_t(row)].record.enabled);

    // Edit opens on the row as shown: its word and its check mark.
    p.list()->item(row)->setCheckState(Qt::Unchecked);
    typed = QStringLiteral("tan");
    typedEnabled = true;
    typedStyle = 3;
    // Edit presets the row's current word and check mark. The row was just unchecked, so the
    // dialog opens with enabled off, and the answer (enabled on, style 3) sets both on the row.
    p.EditRow(row);
    EXPECT_EQ(presets.back(), QStringLiteral("tanh"));
    EXPECT_FALSE(presetEnabled.back());
    const CEEDPP_Editor::Row edited = p.rows()[size_t(rowOf("tan"))];
    EXPECT_TRUE(edited.checked);
    EXPECT_EQ(edited.record.style, 3);
    // Style 3 includes bit 2, so the row shows black weight.
    EXPECT_EQ(p.list()->item(rowOf("tan"))->font().weight(), QFont::Black);

    // Cancel changes nothing.
    typed.clear();
    // With typed empty the hook cancels, and the "tan" row stays.
    p.EditRow(rowOf("tan"));
    EXPECT_GE(rowOf("tan"), 0);
}

TEST_F(EditorPageTest, DefaultListAppliedShowsAgainAllCheckedAndRegular) {
    page().RunMenuCommand(SettingsListMenu::kDefaultList);
    EXPECT_EQ(page().rows().size(), 37u);
    dialog->ApplyPages();
    EXPECT_EQ(sheet->wordLists().words.size(), 37u);
    // Resetting the dialog lets page() open a fresh one, whose rows load from the sheet where the
    // applied default list now sits.
    dialog.reset();
    CEEDPP_Editor& again = page();
    const std::vector<CEEDPP_Editor::Row> rows = again.rows();
    ASSERT_EQ(rows.size(), 37u);
    QStringList words;
    for (const CEEDPP_Editor::Row& r : rows) {
        EXPECT_TRUE(r.checked) << r.text.toStdString();
        EXPECT_EQ(r.record.style, 0) << r.text.toStdString();
        EXPECT_TRUE(r.text.endsWith(QStringLiteral("   ")));
        words << r.record.word;
    }
    QStringList expected;
    for (const QString& w : DefaultAutoWordTexts()) expected << w;
    // Sorts case-insensitively and breaks ties with the case-sensitive compare, matching the
    // page's row order.
    std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    EXPECT_EQ(words, expected);
}

TEST_F(EditorPageTest, MenuItemsActOnTheRows) {
    CEEDPP_Editor& p = page();
    p.RunMenuCommand(SettingsListMenu::kUncheckAll);
    for (const auto& r : p.rows()) EXPECT_FALSE(r.checked);
    p.RunMenuCommand(SettingsListMenu::kCheckAll);
    for (const auto& r : p.rows()) EXPECT_TRUE(r.checked);
    // Rows 0 and 2 are "cos   " and "sin   ", so deleting the selection leaves only "Sin   ".
    p.list()->item(0)->setSelected(true);
    p.list()->item(2)->setSelected(true);
    p.RunMenuCommand(SettingsListMenu::kDeleteSelected);
    EXPECT_EQ(rowTexts(), (QStringList{"Sin   "}));
    p.RunMenuCommand(SettingsListMenu::kClear);
    EXPECT_TRUE(p.rows().empty());
    // Nothing reaches the sheet before the dialog applies.
    EXPECT_EQ(sheetWords(), (QStringList{"sin", "Sin", "cos"}));
}

TEST_F(EditorPageTest, ButtonAndRightButtonOverTheListOpenTheMenuWithoutPictures) {
    CEEDPP_Editor& p = page();
    dialog->show();
    // menuAnswer is the command the scripted menu returns, and menus records each menu shown.
    menuAnswer = SettingsListMenu::kDefaultList;
    qobject_cast<QPushButton*>(DialogControl(&p, CEEDPP_Editor::kMenuButton))->click();
    ASSERT_EQ(menus.size(), 1u);
    // The button's menu has ten entries. The right press with a row selected later gives eleven.
    EXPECT_EQ(menus[0].entries.size(), 10u);
    EXPECT_FALSE(menus[0].allIcons);
    EXPECT_EQ(p.rows().size(), 37u);

    // A right press on a box is taken and opens nothing; over the list it
    // opens the menu (with "Delete Selected" while a row is selected).
    menuAnswer = 0;
    QCheckBox* box = p.checkBox(CEEDPP_Editor::kSpaceMarks);
    const bool checked = box->isChecked();
    // Sends a synthetic right-button press at the widget's centre, with no release.
    const auto rightPress = [](QWidget* w) {
        const QPointF at(w->width() / 2, w->height() / 2);
        QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(w, &press);
    };
    // The press on the check box must neither open a menu nor toggle the box.
    rightPress(box);
    EXPECT_EQ(menus.size(), 1u);
    EXPECT_EQ(box->isChecked(), checked);
    p.list()->item(0)->setSelected(true);
    // Sent to the viewport, because a QListWidget receives its mouse events there.
    rightPress(p.list()->viewport());
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[1].entries.size(), 11u);
    dialog->hide();
}

TEST_F(EditorPageTest, ImportReplacesTheSheetsWordsAtOnceAndKeepsTheBoxes) {
    CEEDPP_Editor& p = page();
    const QString path = aadPath("words.aad");
    writeFile(path, fixtureFile());
    // The punctuation box was off after SetUp. Turning it on shows that import leaves the boxes as
    // they are, although the file sets that option off.
    p.checkBox(CEEDPP_Editor::kPunctuationUpright)->setChecked(true);
    dialogs.answers.push_back(ScriptedDialogService::Answer::withFile(path));
    // Import writes to the sheet at once, without ApplyPages: the file's words and its
    // autoFormat[1] are in the sheet straight away.
    p.RunMenuCommand(SettingsListMenu::kImport);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(sheetWords(), (QStringList{"sin", "ln", QString(QChar(0x03A9))}));
    EXPECT_FALSE(sheet->wordLists().autoFormat[1]);  // the file's option
    // Rows are sorted, so "ln" comes before "sin" and omega follows both. Imported rows get three
    // trailing spaces, like loaded ones.
    EXPECT_EQ(rowTexts(), (QStringList{"ln   ", "sin   ", QString(QChar(0x03A9)) + "   "}));
    // Row 0 is "ln", which the file stores disabled.
    EXPECT_FALSE(p.rows()[0].checked);
    // The boxes keep what they showed; applying writes them over the file's.
    EXPECT_TRUE(p.checkBox(CEEDPP_Editor::kPunctuationUpright)->isChecked());
    // Cancelling the dialog keeps the imported words.
    dialog->reject();
    EXPECT_EQ(sheet->wordLists().words.size(), 3u);
}

TEST_F(EditorPageTest, BadOrMissingFileChangesNothing) {
    CEEDPP_Editor& p = page();
    const QString bad = aadPath("bad.aad");
    // Only the first 20 bytes of the fixture are written, so the file ends inside its words.
    writeFile(bad, fixtureFile().left(20));
    const QStringList rowsBefore = rowTexts();
    // The fixture's first option is set: a partly read file would show.
    for (bool& option : sheet->wordLists().autoFormat) option = false;
    // A damaged file gets one message that starts with the fixed phrase and ends with the path; a
    // missing file gets none. In both cases the words, options and rows stay as they were.
    for (const QString& path : {bad, aadPath("missing.aad")}) {
        messages.shown.clear();
        dialogs.answers.push_back(ScriptedDialogService::Answer::withFile(path));
        p.RunMenuCommand(SettingsListMenu::kImport);
        EXPECT_EQ(sheetWords(), (QStringList{"sin", "Sin", "cos"}));
        for (bool option : sheet->wordLists().autoFormat) EXPECT_FALSE(option);
        EXPECT_EQ(rowTexts(), rowsBefore);
        if (path == bad) {
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_TRUE(messages.shown[0].text.startsWith(QStringLiteral("This auto-word file cannot be read")));
            EXPECT_TRUE(messages.shown[0].text.endsWith(bad));
        } else {
            EXPECT_TRUE(messages.shown.empty());
        }
    }
    // Cancel in the file dialog does nothing either.
    dialogs.answers.push_back(ScriptedDialogService::Answer::cancel(ScriptedDialogService::Kind::File));
    p.RunMenuCommand(SettingsListMenu::kImport);
    EXPECT_EQ(rowTexts(), rowsBefore);
}

TEST_F(EditorPageTest, ExportWritesTheSheetsListAsLastAppliedAndReadsBack) {
    CEEDPP_Editor& p = page();
    // Captured before any page edit, from the sheet's stored lists.
    const QByteArray applied = AutoWordData(sheet->wordLists());
    // Unapplied edits on the page stay out of the file.
    p.RunMenuCommand(SettingsListMenu::kClear);
    p.checkBox(CEEDPP_Editor::kDigitsUpright)->setChecked(false);
    const QString path = aadPath("out.aad");
    dialogs.answers.push_back(ScriptedDialogService::Answer::withFile(path));
    p.RunMenuCommand(SettingsListMenu::kExport);
    EXPECT_EQ(fileBytes(path), applied);

    // After apply the file holds the page's state; importing it brings it back.
    p.RunMenuCommand(SettingsListMenu::kDefaultList);
    // Applying puts 37 words and autoFormat[0] off into the sheet, and the next export matches
    // that state.
    dialog->ApplyPages();
    dialogs.answers.push_back(ScriptedDialogService::Answer::withFile(path));
    p.RunMenuCommand(SettingsListMenu::kExport);
    // A copy, so clearing the sheet's words afterwards leaves it intact.
    const WordLists written = sheet->wordLists();
    EXPECT_EQ(fileBytes(path), AutoWordData(written));
    EXPECT_FALSE(written.autoFormat[0]);
    // With the words cleared, matching bytes and 37 rows after import show that the file brought
    // everything back.
    sheet->wordLists().words.clear();
    dialogs.answers.push_back(ScriptedDialogService::Answer::withFile(path));
    p.RunMenuCommand(SettingsListMenu::kImport);
    EXPECT_EQ(AutoWordData(sheet->wordLists()), AutoWordData(written));
    EXPECT_EQ(p.rows().size(), 37u);
}

// The page as a person sees it, each word in its style, in both languages.
TEST_F(EditorPageTest, LooksInBothLanguages) {
    // Set before any dialog opens in the loop.
    settings.uiMetric = 15;
    context.uiFont = CreateMenuFont();
    // Five words cover styles 0 to 3, one disabled and one non-Latin, so the picture shows each
    // style.
    sheet->wordLists().words = {word("sin"), word("Im", true, 1), word("sgn", false, 2), word("det", true, 3),
                                word(QString(QChar(0x03C9)), true, 1)};
    // The dialog is reset for each language so page() builds a fresh one after lanSel changes.
    for (const int lanSel : {1, 2}) {
        app.lanSel = lanSel;
        dialog.reset();
        CEEDPP_Editor& p = page();
        dialog->show();
        // Selecting row 1 puts a selected row in the picture.
        p.list()->item(1)->setSelected(true);
        EXPECT_TRUE(p.isVisible());
        const QString name = QStringLiteral("editor_words_%1.png").arg(app.languageCode());
        // Renders the shown dialog and saves it as a PNG named by language code in the screenshot
        // folder.
        dialog->grab().save(QDir(screenshotFolder()).filePath(name));
        dialog->hide();
    }
}

}  // namespace
}  // namespace toliva::test
