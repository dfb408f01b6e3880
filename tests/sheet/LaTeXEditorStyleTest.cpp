// The LaTeX editor's ".alx" settings files and its settings dialog.
#include "editing/LaTeXEditorStyle.h"
#include "editing/LaTeXSourceStyler.h"
#include "sheet/CDlgTESettings.h"

#include "platform/AppContext.h"
#include "platform/DialogService.h"
#include "platform/Folders.h"
#include "platform/LangTable.h"
#include "platform/MessageSink.h"
#include "platform/RegKey.h"
#include "platform/RegistryStore.h"
#include "tests/common/TestSupport.h"
#include "uikit/KitDialogs.h"
#include "uikit/LangTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace toliva {
namespace {

using Answer = ScriptedDialogService::Answer;
using test::ScratchFolder;

// A record unlike the defaults in every field.
LaTeXEditorStyle sampleStyle() {
    LaTeXEditorStyle s;
    s.backColour = 0x102030;
    s.caretLineColour = 0xA0B0C0;
    s.fontFace = QStringLiteral("Noto Sans Mono 中文");
    s.fontSize = 17;
    // Option bytes 0 to 3 are the dialog's four boxes in the order word wrap, caret line, line
    // numbers, smooth font. So this sample shows wrap and line numbers ticked. Bytes 4 to 7 have
    // no box and only have to travel through every read, write and dialog unchanged.
    s.options = {1, 0, 1, 0, 0x11, 0x22, 0xFE, 0xFF};
    // Flag bits as the dialog tests use them: 0x01 is own background and 0x04 is bold, and italic
    // and underline take 0x02 and 0x08. So 0x0F sets all four boxes, and 0x05 is own background
    // plus bold.
    s.tokens = {{0x00, 0x000001, 0xFFFFFF}, {0x0F, 0x123456, 0x654321}, {0x05, 0xABCDEF, 0}};
    return s;
}

// The shipped defaults live in the program folder's "Dat" subfolder, which is the folder the load
// tests create before writing one.
QString shippedPath() { return ShippedEditorStylePath(programFolder()); }

// ---- The file ---------------------------------------------------------------

TEST(AlxFile, WritesTheFieldsInOrder) {
    LaTeXEditorStyle s;
    s.backColour = 0x00332211;
    s.caretLineColour = 0x00665544;
    s.fontFace = QStringLiteral("Ab");
    s.fontSize = 13;
    s.options = {1, 1, 0, 1, 9, 8, 7, 6};
    s.tokens = {{0x03, 0x0000FF, 0x00FF00}};
    // Layout traced from these bytes: two little-endian 32-bit colours; the face as FF FE FF, a
    // length in UTF-16 units (02), then the units; the size as a 32-bit integer (0D = 13); the
    // eight option bytes; a 32-bit token count; then per token one flag byte and two 32-bit
    // colours, 9 bytes.
    EXPECT_EQ(StyleBytes(s), test::fromHex("11 22 33 00  44 55 66 00  FF FE FF 02 41 00 62 00  0D 00 00 00"
                                           "01 01 00 01 09 08 07 06  01 00 00 00"
                                           "03 FF 00 00 00 00 FF 00 00"));
}

TEST(AlxFile, RoundTripKeepsEveryField) {
    LaTeXEditorStyle empty = sampleStyle();
    empty.tokens.clear();  // n = 0
    LaTeXEditorStyle many = sampleStyle();
    // Forty styles check that a count larger than the three in the sample round-trips, with each
    // field varied by index.
    for (int i = 0; i < 40; ++i) many.tokens.push_back({uint8_t(i), uint32_t(i * 0x10101), uint32_t(~i)});
    LaTeXEditorStyle noFace = sampleStyle();
    noFace.fontFace.clear();
    // An empty face takes the shortest length form, and a negative size must survive as a signed
    // 32-bit value.
    noFace.fontSize = -5;

    ScratchFolder scratch;
    for (const LaTeXEditorStyle& original : {sampleStyle(), empty, many, noFace}) {
        const QString path = scratch.file("style.alx");
        ASSERT_TRUE(WriteStyleFile(path, original));
        LaTeXEditorStyle back;
        // A successful read replaces the token list rather than appending to it, so these two
        // placeholder styles must be gone afterwards.
        back.tokens = {{1, 2, 3}, {4, 5, 6}};  // dropped by the read
        bool complete = false;
        RecordingMessageSink sink;
        ScopedMessageSink guard(&sink);
        ASSERT_TRUE(ReadStyleFile(path, back, &complete));
        EXPECT_TRUE(complete);
        EXPECT_TRUE(sink.shown.empty());
        EXPECT_EQ(back, original);
        // Two of the unnamed option bytes are also compared on their own, beyond the whole-record
        // comparison above.
        EXPECT_EQ(back.options[4], original.options[4]);
        EXPECT_EQ(back.options[7], original.options[7]);
    }
}

// The string's length takes one byte below 255 units, a 16-bit value below
// 0xFFFE and a 32-bit value from there.
TEST(AlxFile, FontFaceLengthForms) {
    struct Case {
        int units;
        const char* prefix;
    };
    // Worked forms after the FF FE FF marker: 254 fits in one byte (FE). 255 needs the escape FF
    // then 16-bit 00FF. 65533 is FFFD in 16 bits. 65534 needs FF, then FFFF, then 32-bit 0000FFFE.
    // 70000 = 0x00011170 is written as 70 11 01 00.
    const Case cases[] = {
        {254, "FF FE FF FE"},
        {255, "FF FE FF FF FF 00"},
        {65533, "FF FE FF FF FD FF"},
        {65534, "FF FE FF FF FF FF FE FF 00 00"},
        {70000, "FF FE FF FF FF FF 70 11 01 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        LaTeXEditorStyle s = sampleStyle();
        // Each character is one UTF-16 unit, so the unit count equals c.units and the face bytes
        // take exactly 2 * c.units.
        s.fontFace = QString(c.units, QChar(0x4E2D));
        const QByteArray bytes = StyleBytes(s);
        const QByteArray prefix = test::fromHex(c.prefix);
        // The face starts at byte 8, right after the two colours.
        EXPECT_EQ(bytes.mid(8, prefix.size()), prefix);
        // Total size: the colours, the prefix, the face units, size (4), options (8), count (4)
        // and the sample's three 9-byte token styles.
        EXPECT_EQ(bytes.size(), 8 + prefix.size() + 2 * c.units + 4 + 8 + 4 + 3 * kTokenStyleBytes);
        LaTeXEditorStyle back;
        ASSERT_TRUE(ReadStyleBytes(bytes, back));
        EXPECT_EQ(back, s);
    }
}

// A file cut anywhere: one message with the path; the fields read whole
// before the cut stay, the others keep what the record held, and of the
// token styles only whole ones are kept.
TEST(AlxFile, TruncatedFileKeepsWhatWasReadBeforeTheCut) {
    const LaTeXEditorStyle written = sampleStyle();
    const QByteArray bytes = StyleBytes(written);
    // The 4 is the three marker bytes plus a one-byte length, which holds because the sample face
    // is under 255 units.
    const int faceEnd = 8 + 4 + 2 * int(written.fontFace.size());
    // The count ends after size (4), options (8) and the count itself (4); token styles start
    // there.
    const int countEnd = faceEnd + 4 + 8 + 4;
    ScratchFolder scratch;
    const QString path = scratch.file("cut.alx");
    // Every cut from 0 to one byte short is tried, so each file here is incomplete. Even an empty
    // file is still reported as read (true) with complete set to false.
    for (int cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        ASSERT_TRUE(test::writeFile(path, bytes.left(cut)));
        LaTeXEditorStyle s;  // the defaults, with one token style
        s.tokens = {{0x02, 0x111111, 0x222222}};
        const LaTeXEditorStyle before = s;
        RecordingMessageSink sink;
        ScopedMessageSink guard(&sink);
        bool complete = true;
        ASSERT_TRUE(ReadStyleFile(path, s, &complete));
        EXPECT_FALSE(complete);
        ASSERT_EQ(sink.shown.size(), 1u);
        // A truncated file is reported with the same "failed to open file" text as an unreadable
        // one, naming the path.
        EXPECT_EQ(sink.shown[0].text, "failed to open file : " + path);

        EXPECT_EQ(s.backColour, cut >= 4 ? written.backColour : before.backColour);
        EXPECT_EQ(s.caretLineColour, cut >= 8 ? written.caretLineColour : before.caretLineColour);
        EXPECT_EQ(s.fontFace, cut >= faceEnd ? written.fontFace : before.fontFace);
        EXPECT_EQ(s.fontSize, cut >= faceEnd + 4 ? written.fontSize : before.fontSize);
        // The options change only once all eight bytes are present; a partial option block leaves
        // the old ones.
        EXPECT_EQ(s.options, cut >= faceEnd + 12 ? written.options : before.options);
        // Tokens are replaced only after the count is read. For example, cut = countEnd + 17 keeps
        // 17 / 9 = 1 whole style, and the second half-read style is dropped.
        if (cut < countEnd) {
            EXPECT_EQ(s.tokens, before.tokens);
        } else {
            const size_t whole = size_t(cut - countEnd) / kTokenStyleBytes;
            EXPECT_EQ(s.tokens, std::vector<TokenStyle>(written.tokens.begin(), written.tokens.begin() + whole));
        }
    }
}

// Counts and lengths larger than the file are damage, found before anything
// is allocated for them.
TEST(AlxFile, HostileCountsAndLengthsAreBoundByTheFile) {
    const QByteArray head = test::fromHex("11 22 33 00 44 55 66 00");
    const QByteArray rest = test::fromHex("0D 00 00 00 01 01 01 01 00 00 00 00");
    struct Case {
        const char* name;
        QByteArray bytes;
        QString face;
        size_t tokens;
    };
    // The first two cases stop inside the face, so the face keeps the record's default
    // ("Consolas") and the seven tokens stay untouched. A huge count keeps the two whole styles
    // present. A negative count leaves an empty list.
    const Case cases[] = {
        {"32-bit face length near 4 G", head + test::fromHex("FF FE FF FF FF FF FF FF FF FF 41 00"), "Consolas", 7},
        {"16-bit face length past the end", head + test::fromHex("FF FE FF FF 00 F0 41 00"), "Consolas", 7},
        {"count near 2 G with two styles",
         head + test::fromHex("FF FE FF 01 41 00") + rest + test::fromHex("FF FF FF 7F") +
             QByteArray(2 * kTokenStyleBytes + 3, 1),
         "A", 2},
        {"negative count", head + test::fromHex("FF FE FF 01 41 00") + rest + test::fromHex("FE FF FF FF 00"), "A", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LaTeXEditorStyle s;
        // Seven placeholder styles show whether the token list was touched: a size of 7 means the
        // read never reached the tokens.
        s.tokens.resize(7);
        EXPECT_FALSE(ReadStyleBytes(c.bytes, s));
        // The background is read whole in every case before the damage, so it always changes.
        EXPECT_EQ(s.backColour, 0x332211u);
        EXPECT_EQ(s.fontFace, c.face);
        EXPECT_EQ(s.tokens.size(), c.tokens);
    }
}

TEST(AlxFile, MissingFileChangesNothing) {
    ScratchFolder scratch;
    RecordingMessageSink sink;
    ScopedMessageSink guard(&sink);
    LaTeXEditorStyle s = sampleStyle();
    // A missing file or a folder returns false, shows no message and leaves the record alone. A
    // truncated file, by contrast, returns true and reports itself.
    EXPECT_FALSE(ReadStyleFile(scratch.file("none.alx"), s));
    EXPECT_FALSE(ReadStyleFile(scratch.path(), s));  // a folder
    EXPECT_EQ(s, sampleStyle());
    EXPECT_TRUE(sink.shown.empty());
}

TEST(AlxFile, FailedWriteKeepsTheOldFile) {
    ScratchFolder scratch;
    LaTeXEditorStyle other;
    EXPECT_FALSE(WriteStyleFile(scratch.file("no/such/folder.alx"), other));
    // An empty folder must not fall back to a relative path, which would write KwTESData.alx into
    // the process's working folder.
    EXPECT_FALSE(SaveEditorStyle(other, QString()));  // no folder: nothing lands in the working folder
    EXPECT_FALSE(QFile::exists("KwTESData.alx"));

    // A write that fails leaves what was there, and no scrap beside it.
    ASSERT_TRUE(QDir().mkpath(scratch.file("taken.alx")));
    EXPECT_FALSE(WriteStyleFile(scratch.file("taken.alx"), other));
    EXPECT_TRUE(QFileInfo(scratch.file("taken.alx")).isDir());
    EXPECT_EQ(QDir(scratch.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"taken.alx"});
}

TEST(AlxFile, LoadPrefersTheUsersFileThenTheShippedOne) {
    ScratchFolder user, program;
    ASSERT_TRUE(QDir().mkpath(program.file("Dat")));
    LaTeXEditorStyle shipped;
    shipped.fontFace = "Shipped";
    ASSERT_TRUE(WriteStyleFile(ShippedEditorStylePath(program.path()), shipped));

    // Neither file: the record keeps its in-memory defaults.
    LaTeXEditorStyle s;
    // Passing the user folder as the program folder too means neither folder has a style file, so
    // the load fails and the record is unchanged.
    EXPECT_FALSE(LoadEditorStyle(s, user.path(), user.path()));
    EXPECT_EQ(s, LaTeXEditorStyle());
    EXPECT_FALSE(LoadEditorStyle(s, QString(), QString()));

    EXPECT_TRUE(LoadEditorStyle(s, user.path(), program.path()));
    EXPECT_EQ(s.fontFace, "Shipped");

    // The first save creates the user's file, read from then on.
    s.fontFace = "Mine";
    // The user's file is named KwTESData.alx and is written directly into the user folder.
    ASSERT_TRUE(SaveEditorStyle(s, user.path()));
    EXPECT_TRUE(QFile::exists(user.file("KwTESData.alx")));
    LaTeXEditorStyle again;
    EXPECT_TRUE(LoadEditorStyle(again, user.path(), program.path()));
    EXPECT_EQ(again.fontFace, "Mine");
}

// A user file from when the window coloured with the control library's lexer
// (13 token classes numbered its way) keeps its colours, font and options but
// takes the shipped token styles; any other count is the user's own.
TEST(AlxFile, AUserFileOfTheEarlierLexerTakesTheShippedTokenStyles) {
    ScratchFolder user, program;
    ASSERT_TRUE(QDir().mkpath(program.file("Dat")));
    LaTeXEditorStyle shipped;
    shipped.tokens.assign(12, TokenStyle{TokenStyle::Bold, 0x112233, 0});
    ASSERT_TRUE(WriteStyleFile(ShippedEditorStylePath(program.path()), shipped));

    struct Case {
        size_t userTokens;
        bool takesShipped;
    } cases[] = {{13, true}, {12, false}, {0, false}, {14, false}};
    for (const Case& c : cases) {
        LaTeXEditorStyle mine;
        mine.fontFace = "Mine";
        mine.backColour = 0x010203;
        mine.options[2] = 1;
        mine.tokens.assign(c.userTokens, TokenStyle{TokenStyle::Italic, 0x445566, 0});
        ASSERT_TRUE(SaveEditorStyle(mine, user.path()));
        LaTeXEditorStyle s;
        ASSERT_TRUE(LoadEditorStyle(s, user.path(), program.path()));
        EXPECT_EQ(s.fontFace, "Mine") << c.userTokens;
        EXPECT_EQ(s.backColour, 0x010203u) << c.userTokens;
        // lineNumbers() reads option byte 2, which the test set above, showing that the options
        // come from the user's file in every case.
        EXPECT_TRUE(s.lineNumbers()) << c.userTokens;
        EXPECT_EQ(s.tokens, c.takesShipped ? shipped.tokens : mine.tokens) << c.userTokens;
    }
}

// The shipped defaults: complete, one token style per token class of the
// source window's lexer (0 to 11), and one list caption per style in both
// languages.
TEST(AlxFile, ShippedDefaultsMatchTheCaptions) {
    LaTeXEditorStyle s;
    bool complete = false;
    // This reads the real shipped file from the running program's folder, not a scratch copy.
    ASSERT_TRUE(ReadStyleFile(shippedPath(), s, &complete)) << shippedPath().toStdString();
    EXPECT_TRUE(complete);
    EXPECT_EQ(s.tokens.size(), size_t(kSourceStyleCount));
    // Every token class looks unlike the others and unlike the background.
    for (size_t i = 0; i < s.tokens.size(); ++i) {
        EXPECT_NE(s.tokens[i].foreColour, s.backColour) << i;
        for (size_t j = 0; j < i; ++j) EXPECT_NE(s.tokens[i], s.tokens[j]) << i << " " << j;
    }
    EXPECT_FALSE(s.fontFace.isEmpty());
    for (const char* code : {"en", "cn"}) {
        SCOPED_TRACE(code);
        LangTable table(QString::fromLatin1(code), QStringLiteral("LANG_08.xml"));
        for (int i = 1; i <= int(s.tokens.size()); ++i)
            EXPECT_FALSE(LoadLangString(table, "gCTR_1", i).isEmpty()) << i;
        // The caption table has exactly one entry per style: index n + 1 must be empty.
        EXPECT_TRUE(LoadLangString(table, "gCTR_1", int(s.tokens.size()) + 1).isEmpty());
        for (int i = 1; i <= 24; ++i) EXPECT_FALSE(LoadLangString(table, "gSET_1", i).isEmpty()) << i;
        // The groups that were there before stay.
        EXPECT_FALSE(LoadLangString(table, "gMSG_1", 1).isEmpty());
    }
}

// ---- The dialog -------------------------------------------------------------

class TESettingsDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // Both registry keys are cleared so that custom colours and the remembered import folder
        // from an earlier test cannot change what a dialog offers.
        RegistryStore::instance().deleteKey(QString::fromLatin1(kCustomColourKey));
        RegistryStore::instance().deleteKey(QString::fromLatin1(kLastFolderKey));
        // The trailing slash matches how the dialog receives the user folder, and the later folder
        // comparisons rely on it.
        context.userFolder = user.path() + '/';
        ASSERT_TRUE(ReadStyleFile(shippedPath(), shipped));
        style = sampleStyle();
        // Saving the sample as the user's file lets the tests check afterwards whether a dialog
        // wrote to it or left it alone.
        ASSERT_TRUE(SaveEditorStyle(style, context.userFolder));
    }

    // qobject_cast gives null when the control with that id is not a check box, so a wrong id
    // fails at the first use.
    QCheckBox* box(CDlgTESettings& d, int id) { return qobject_cast<QCheckBox*>(DialogControl(&d, id)); }
    QListWidget* list(CDlgTESettings& d) {
        return qobject_cast<QListWidget*>(DialogControl(&d, CDlgTESettings::kTokenList));
    }
    QSpinBox* sizeField(CDlgTESettings& d) {
        return qobject_cast<QSpinBox*>(DialogControl(&d, CDlgTESettings::kFontSize));
    }
    void click(CDlgTESettings& d, int id) {
        // Ids that are not buttons are skipped silently rather than failing here.
        if (auto* b = qobject_cast<QAbstractButton*>(DialogControl(&d, id))) b->click();
    }
    void clickArea(CDlgTESettings& d, int id) {
        QWidget* area = DialogControl(&d, id);
        ASSERT_NE(area, nullptr);
        const QPointF at(area->width() / 2.0, area->height() / 2.0);
        // Only a press is sent, with no release: the swatches are expected to react to the press
        // alone.
        QMouseEvent press(QEvent::MouseButtonPress, at, area->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(area, &press);
    }
    LaTeXEditorStyle userFile() {
        LaTeXEditorStyle s;
        EXPECT_TRUE(ReadStyleFile(UserEditorStylePath(context.userFolder), s));
        return s;
    }

    ScratchFolder user;
    AppContext context;
    LaTeXEditorStyle shipped;
    LaTeXEditorStyle style;
    // The scripted dialog service and message sink are installed for the fixture's lifetime. Each
    // guard is declared after its target, so it is built after it and torn down before it.
    ScriptedDialogService dialogs;
    ScopedDialogService dialogGuard{&dialogs};
    RecordingMessageSink sink;
    ScopedMessageSink sinkGuard{&sink};
};

TEST_F(TESettingsDialog, StartsWithTheRecordShown) {
    CDlgTESettings d(style, context);
    EXPECT_EQ(d.windowTitle(), "LaTeX Editor Settings");
    QListWidget* l = list(d);
    ASSERT_EQ(l->count(), 3);
    // Each caption is padded with 27 spaces. The list has three rows because the sample record has
    // three token styles.
    EXPECT_EQ(l->item(0)->text(), "Text" + QString(27, ' '));
    EXPECT_EQ(l->item(1)->text(), "Math $ $$" + QString(27, ' '));
    EXPECT_EQ(l->currentRow(), 0);
    EXPECT_EQ(d.currentToken(), 0);
    EXPECT_EQ(d.sampleText(), "Toliva");
    EXPECT_EQ(sizeField(d)->value(), 17);
    EXPECT_TRUE(box(d, CDlgTESettings::kWrap)->isChecked());
    EXPECT_FALSE(box(d, CDlgTESettings::kCaretLine)->isChecked());
    EXPECT_TRUE(box(d, CDlgTESettings::kLineNumbers)->isChecked());
    EXPECT_FALSE(box(d, CDlgTESettings::kSmoothFont)->isChecked());

    // Another entry: its style becomes current with its sample and flags.
    l->setCurrentRow(1);
    EXPECT_EQ(d.currentToken(), 1);
    EXPECT_EQ(d.sampleText(), "$$");
    // Token 1 has flags 0x0F, so all four token boxes are ticked.
    for (int id :
         {CDlgTESettings::kOwnBackground, CDlgTESettings::kItalic, CDlgTESettings::kBold, CDlgTESettings::kUnderline})
        EXPECT_TRUE(box(d, id)->isChecked()) << id;
    // An index with no sample of its own falls back to the default sample text.
    EXPECT_EQ(CDlgTESettings::SampleText(99), "Toliva");

    // The font list holds the installed families, the record's face chosen
    // when one begins with it.
    auto* faces = qobject_cast<QComboBox*>(DialogControl(&d, CDlgTESettings::kFontFace));
    EXPECT_GT(faces->count(), 0);
    // Taking the first three letters of the last family tests that the record's face selects an
    // installed family that begins with it, compared case-insensitively.
    style.fontFace = faces->itemText(faces->count() - 1).left(3);
    CDlgTESettings again(style, context);
    auto* faces2 = qobject_cast<QComboBox*>(DialogControl(&again, CDlgTESettings::kFontFace));
    EXPECT_TRUE(faces2->currentText().startsWith(style.fontFace, Qt::CaseInsensitive));
}

TEST_F(TESettingsDialog, ChineseTexts) {
    // Language selection 2 switches the dialog's texts to Chinese.
    context.lanSel = 2;
    CDlgTESettings d(style, context);
    EXPECT_EQ(d.windowTitle(), "LaTeX 编辑器设置");
    EXPECT_EQ(list(d)->item(0)->text(), "正文" + QString(27, ' '));
    EXPECT_EQ(box(d, CDlgTESettings::kBold)->text(), "粗体");
}

TEST_F(TESettingsDialog, LargeSizeIsStoredButPreviewedAtThirty) {
    CDlgTESettings d(style, context);
    sizeField(d)->setValue(48);
    // The preview font is capped at 30 points while the field keeps 48, and values below the cap
    // pass through unchanged.
    EXPECT_EQ(d.SampleFont().pointSize(), 30);
    sizeField(d)->setValue(12);
    EXPECT_EQ(d.SampleFont().pointSize(), 12);
    sizeField(d)->setValue(48);
    box(d, CDlgTESettings::kCaretLine)->setChecked(true);
    box(d, CDlgTESettings::kWrap)->setChecked(false);
    click(d, CDlgTESettings::kOk);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(style.fontSize, 48);
    // OK writes the four boxes into option bytes 0 to 3 (wrap off, caret line on) and leaves bytes
    // 4 to 7 as they were.
    const std::array<uint8_t, 8> options{0, 1, 1, 0, 0x11, 0x22, 0xFE, 0xFF};
    EXPECT_EQ(style.options, options);
    EXPECT_EQ(userFile(), style);
}

TEST_F(TESettingsDialog, TokenBoxesSetTheCurrentStylesFlags) {
    CDlgTESettings d(style, context);
    // Starting flags 0x05: clearing own background (0x01) gives 0x04, and adding italic and
    // underline gives 0x0E, with bold kept.
    list(d)->setCurrentRow(2);  // flags 0x05
    box(d, CDlgTESettings::kOwnBackground)->setChecked(false);
    box(d, CDlgTESettings::kItalic)->setChecked(true);
    box(d, CDlgTESettings::kUnderline)->setChecked(true);
    // The boxes write into the record at once, without waiting for OK.
    EXPECT_EQ(style.tokens[2].flags, 0x0E);
    EXPECT_TRUE(d.SampleFont().italic());
    EXPECT_EQ(d.SampleFont().weight(), QFont::Bold);
    EXPECT_TRUE(d.SampleFont().underline());
    // Only the current style's flags change; token 0 keeps 0.
    EXPECT_EQ(style.tokens[0].flags, 0x00);
}

// Cancel puts back the record as the dialog found it, whatever the files
// hold: with no user file and no shipped file too.
TEST_F(TESettingsDialog, CancelRestoresTheRecord) {
    ScratchFolder nowhere;
    // The second case has no user folder at all, and setProgramFolder below points at an empty
    // folder, so Cancel cannot rebuild the record from either file.
    const QString cases[] = {context.userFolder, QString()};
    for (const QString& folder : cases) {
        context.userFolder = folder;
        style = sampleStyle();
        const LaTeXEditorStyle before = style;
        CDlgTESettings d(style, context);
        d.setProgramFolder(nowhere.path());
        dialogs.answers = {Answer::withColour(QColor(1, 2, 3)), Answer::withColour(QColor(4, 5, 6))};
        clickArea(d, CDlgTESettings::kBackSwatch);
        clickArea(d, CDlgTESettings::kTokenForeSwatch);
        box(d, CDlgTESettings::kBold)->setChecked(true);
        // The picked QColor(1, 2, 3) is stored with red in the low byte, giving 0x030201.
        EXPECT_EQ(style.backColour, 0x030201u);
        EXPECT_EQ(style.tokens[0].foreColour, 0x060504u);
        // A damaged import changes part of the record.
        const QString damaged = nowhere.file("damaged.alx");
        // The first 30 bytes hold the colours and part of what follows, so the import changes some
        // fields and leaves the rest.
        ASSERT_TRUE(test::writeFile(damaged, StyleBytes(shipped).left(30)));
        dialogs.answers = {Answer::withFile(damaged)};
        click(d, CDlgTESettings::kImport);
        EXPECT_NE(style, before);
        click(d, CDlgTESettings::kCancel);
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_EQ(style, before);
    }
    context.userFolder = user.path() + '/';
    // The user's file still holds the sample saved in SetUp, so neither Cancel wrote it.
    EXPECT_EQ(userFile(), sampleStyle());  // Cancel writes nothing
}

TEST_F(TESettingsDialog, ColourSwatchesPickThroughTheColourService) {
    CDlgTESettings d(style, context);
    list(d)->setCurrentRow(0);  // flags 0, no own background
    std::array<QColor, 16> customs;
    customs.fill(QColor(9, 9, 9));
    customs[3] = QColor(0x12, 0x34, 0x56);
    // Answers are taken in order, one per colour request. The third is a cancel, and the preview
    // click must consume none; mismatches counts requests whose kind differed from the scripted
    // answer.
    dialogs.answers = {
        Answer::withColour(QColor(0x11, 0x22, 0x33), customs), Answer::withColour(QColor(0x44, 0x55, 0x66)),
        Answer::cancel(ScriptedDialogService::Kind::Colour), Answer::withColour(QColor(0x77, 0x88, 0x99))};
    clickArea(d, CDlgTESettings::kBackSwatch);
    clickArea(d, CDlgTESettings::kCaretLineSwatch);
    clickArea(d, CDlgTESettings::kTokenForeSwatch);  // cancelled
    clickArea(d, CDlgTESettings::kTokenBackSwatch);
    clickArea(d, CDlgTESettings::kPreview);  // no dialog
    EXPECT_EQ(dialogs.mismatches, 0);
    ASSERT_EQ(dialogs.colourRequests.size(), 4u);
    // The initial colour is the record's value with the low byte as red: 0x102030 is offered as
    // (0x30, 0x20, 0x10).
    EXPECT_EQ(dialogs.colourRequests[0].initial, QColor(0x30, 0x20, 0x10));
    EXPECT_TRUE(dialogs.colourRequests[0].fullOpen);
    EXPECT_EQ(dialogs.colourRequests[1].initial, QColor(0xC0, 0xB0, 0xA0));
    // The token back swatch starts from token 0's back colour, 0xFFFFFF.
    EXPECT_EQ(dialogs.colourRequests[3].initial, QColor(0xFF, 0xFF, 0xFF));
    // The custom colours of the first answer are kept and offered next time.
    EXPECT_EQ(dialogs.colourRequests[1].customColours[3], QColor(0x12, 0x34, 0x56));
    CustomColours kept{};
    ReadCustomColors(QString::fromLatin1(kCustomColourKey), kept);
    // The custom colours are also stored in the registry in the same red-low order: (0x12, 0x34,
    // 0x56) becomes 0x563412.
    EXPECT_EQ(kept[3], 0x563412u);

    EXPECT_EQ(style.backColour, 0x332211u);
    EXPECT_EQ(style.caretLineColour, 0x665544u);
    // The cancelled request leaves token 0's fore colour as it was, 0x000001.
    EXPECT_EQ(style.tokens[0].foreColour, 0x000001u);
    EXPECT_EQ(style.tokens[0].backColour, 0x998877u);
    EXPECT_EQ(style.tokens[0].flags, 0x00);  // the own-background flag stays off
}

TEST_F(TESettingsDialog, RestoreDefaultsReadsTheShippedFileAndTicksWrapAndSmoothFontOnly) {
    CDlgTESettings d(style, context);
    list(d)->setCurrentRow(2);
    click(d, CDlgTESettings::kDefaults);
    // Restoring defaults replaces the whole record with the shipped file at once, before OK. The
    // list is rebuilt and selection returns to the first style.
    EXPECT_EQ(style, shipped);
    EXPECT_EQ(list(d)->count(), int(shipped.tokens.size()));
    EXPECT_EQ(d.currentToken(), 0);
    EXPECT_EQ(d.sampleText(), "Toliva");
    // Word wrap and smooth font are ticked; the other boxes and the size
    // field keep what they showed, and OK takes them as shown.
    const bool shown[4] = {true, false, true, false};  // the sample's boxes
    for (int id : {CDlgTESettings::kWrap, CDlgTESettings::kSmoothFont}) EXPECT_TRUE(box(d, id)->isChecked()) << id;
    EXPECT_EQ(box(d, CDlgTESettings::kCaretLine)->isChecked(), shown[1]);
    EXPECT_EQ(box(d, CDlgTESettings::kLineNumbers)->isChecked(), shown[2]);
    EXPECT_EQ(sizeField(d)->value(), 17);
    click(d, CDlgTESettings::kOk);
    // OK takes option bytes 0 to 3 from the boxes and the size from the field. Every other field,
    // including option bytes 4 to 7, comes from the shipped file.
    LaTeXEditorStyle expected = shipped;
    expected.options[0] = 1;
    expected.options[1] = shown[1];
    expected.options[2] = shown[2];
    expected.options[3] = 1;
    expected.fontSize = 17;
    EXPECT_EQ(style, expected);
    EXPECT_EQ(userFile(), expected);

    // Boxes changed before restoring keep the user's states, whatever the
    // shipped file holds.
    for (const bool lineNumbers : {false, true}) {
        SCOPED_TRACE(lineNumbers);
        style = sampleStyle();
        CDlgTESettings again(style, context);
        box(again, CDlgTESettings::kLineNumbers)->setChecked(lineNumbers);
        box(again, CDlgTESettings::kCaretLine)->setChecked(!lineNumbers);
        box(again, CDlgTESettings::kWrap)->setChecked(false);
        sizeField(again)->setValue(23);
        click(again, CDlgTESettings::kDefaults);
        EXPECT_EQ(box(again, CDlgTESettings::kLineNumbers)->isChecked(), lineNumbers);
        EXPECT_EQ(box(again, CDlgTESettings::kCaretLine)->isChecked(), !lineNumbers);
        // Wrap is ticked again even though the user had unticked it before restoring.
        EXPECT_TRUE(box(again, CDlgTESettings::kWrap)->isChecked());
        EXPECT_EQ(sizeField(again)->value(), 23);
    }

    // Without the shipped file: a message, the record unchanged.
    ScratchFolder nowhere;
    style = sampleStyle();
    CDlgTESettings missing(style, context);
    missing.setProgramFolder(nowhere.path());
    click(missing, CDlgTESettings::kDefaults);
    EXPECT_EQ(style, sampleStyle());
    // The missing shipped file produces exactly one message, naming a path.
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_TRUE(sink.shown[0].text.startsWith("failed to open file : "));
}

TEST_F(TESettingsDialog, ExportThenImportReproducesTheSettings) {
    ScratchFolder files;
    const QString path = files.file("settings.alx");
    {
        CDlgTESettings d(style, context);
        sizeField(d)->setValue(21);
        box(d, CDlgTESettings::kSmoothFont)->setChecked(true);
        dialogs.answers = {Answer::withFile(path)};
        click(d, CDlgTESettings::kExport);
        // Export writes its file without OK, and Cancel afterwards does not remove it; the file
        // already holds the edited size and smooth-font box.
        click(d, CDlgTESettings::kCancel);
    }
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    const FileDialogRequest& save = dialogs.fileRequests[0];
    EXPECT_TRUE(save.save);
    EXPECT_TRUE(save.overwritePrompt);
    // Filters are pipe-separated description and pattern pairs, ending with a double pipe.
    EXPECT_EQ(save.filter, "Toliva LaTeX Editor Settings (*.alx)|*.alx|All Files (*.*)|*.*||");
    EXPECT_EQ(save.defaultName, "settings.alx");
    EXPECT_EQ(save.defaultExtension, "*.alx");
    // The file holds what the dialog showed.
    LaTeXEditorStyle exported;
    ASSERT_TRUE(ReadStyleFile(path, exported));
    LaTeXEditorStyle expected = sampleStyle();
    expected.fontSize = 21;
    expected.options[3] = 1;
    EXPECT_EQ(exported, expected);

    // Import into a different record: everything comes back, bytes 4-7 too.
    LaTeXEditorStyle other;
    // Nine placeholder styles show that the import replaces the token list: three rows afterwards,
    // as in the exported file.
    other.tokens.resize(9);
    CDlgTESettings d(other, context);
    dialogs.answers = {Answer::withFile(path)};
    click(d, CDlgTESettings::kImport);
    ASSERT_EQ(dialogs.fileRequests.size(), 2u);
    const FileDialogRequest& open = dialogs.fileRequests[1];
    EXPECT_FALSE(open.save);
    EXPECT_EQ(open.filter, "Toliva LaTeX Editor Settings (*.alx)|*.alx|");
    // The import offers the folder of the last export, which the dialog keeps in the registry
    // under LID_8.
    EXPECT_EQ(open.initialFolder, files.path() + '/');  // the export's folder, kept as LID_8
    EXPECT_EQ(list(d)->count(), 3);
    EXPECT_EQ(sizeField(d)->value(), 21);
    click(d, CDlgTESettings::kOk);
    EXPECT_EQ(other, expected);

    RegKey key;
    OpenRegKey(QString::fromLatin1(kLastFolderKey), key);
    QString folder;
    EXPECT_TRUE(ReadRegString(key, "LID_8", folder, {}));
    EXPECT_EQ(folder, files.path() + '/');

    // A file that cannot be read: a message, nothing changed.
    dialogs.answers = {Answer::withFile(files.file("missing.alx"))};
    CDlgTESettings third(other, context);
    click(third, CDlgTESettings::kImport);
    EXPECT_EQ(other, expected);
    // Exactly one message shows that the earlier export and import in this test reported nothing.
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "failed to open file : " + files.file("missing.alx"));
}

TEST_F(TESettingsDialog, NoTokenStylesLeavesTheTokenControlsIdle) {
    LaTeXEditorStyle bare;
    CDlgTESettings d(bare, context);
    EXPECT_EQ(list(d)->count(), 0);
    // With no token styles there is no current style, shown as -1.
    EXPECT_EQ(d.currentToken(), -1);
    clickArea(d, CDlgTESettings::kTokenForeSwatch);
    box(d, CDlgTESettings::kBold)->setChecked(true);
    // With no current style the token swatch opens no colour dialog, and the bold box changes
    // nothing in the record.
    EXPECT_TRUE(dialogs.colourRequests.empty());
    EXPECT_TRUE(bare.tokens.empty());
    d.grab();  // paints without a current style
}

}  // namespace
}  // namespace toliva
