// The office command dialog over its real pages: the slot it reads, the
// buttons of every command's form and the result each writes, the number
// format form and its preview, and the ways a run can end.
#include "officedialog/CSembrixDlg.h"

#include "ScratchRegistryHome.h"
#include "TestSupport.h"
#include "platform/MessageSink.h"
#include "platform/RegKey.h"
#include "platform/ShellService.h"
#include "platform/Utilities.h"
#include "uikit/CDlgAMF.h"
#include "uikit/CKwEMF_GPL.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

#include <gtest/gtest.h>

#include <memory>

namespace toliva {
namespace {

// Sentinel that stored() returns when a field cannot be read, so a test can tell a field the
// dialog never wrote from one written empty.
const QString kMissing = QStringLiteral("<missing>");

// Each test gets a scratch home with its own registry store, and message and shell recorders
// installed for the fixture's lifetime. Members are built in declaration order, so the store
// follows the folder it lives in and each scope follows the recorder it points to. dlg is declared
// last, so it is destroyed first, while the recorders and the store still exist.
class SembrixDialog : public ::testing::Test {
protected:
    test::ScratchFolder home;
    test::ScratchRegistryHome registry{home.path()};
    RecordingMessageSink messages;
    ScopedMessageSink messageScope{&messages};
    RecordingShellService shell;
    ScopedShellService shellScope{&shell};
    // Holds the dialog of the latest open(). Each open() replaces it, destroying the dialog
    // before.
    std::unique_ptr<CSembrixDlg> dlg;

    // A failed ASSERT here ends only this helper, not the calling test. The fatal failure is still
    // recorded, so the test is reported as failed.
    static void put(const QString& name, const QString& value) {
        RegKey key;
        ASSERT_TRUE(OpenRegKey(kWordCmdsKey, key));
        ASSERT_TRUE(WriteRegString(key, name, value));
    }
    // The open is not checked. Any read failure, including a missing key, gives kMissing instead
    // of an empty string.
    static QString stored(const QString& name) {
        RegKey key;
        OpenRegKey(kWordCmdsKey, key);
        QString value;
        return ReadRegString(key, name, value, kMissing) ? value : kMissing;
    }
    // The add-in's side: slot n holds the command and its value.
    static void leaveCommand(const QString& code, const QString& value, int n = 0) {
        // MSO_ii names the slot the dialog serves. The Name and Value fields go under that slot's
        // prefix, which for slot 3 is "MSO_03_" (see ServesTheSlotTheAddinNames).
        put(QStringLiteral("MSO_ii"), QString::number(n));
        put(SlotPrefix(n) + QStringLiteral("Name"), code);
        put(SlotPrefix(n) + QStringLiteral("Value"), value);
    }

    // The fields are set before OnInitDialog because it uses them to find the page folder and to
    // size the window. Language and scale change the texts and the size, as the tests below show.
    CSembrixDlg& open(const QString& language = QStringLiteral("en"), float scale = 1.0f) {
        dlg = std::make_unique<CSembrixDlg>();
        dlg->programFolder = GetModuleFolder();
        dlg->languageCode = language;
        dlg->uiScale = scale;
        dlg->OnInitDialog();
        return *dlg;
    }
    CDlgAMF& grid() { return *dlg->Grid(); }

    // The index of the nth field of the current page showing the item number.
    int fieldOf(int item, int nth = 0) {
        // With no page loaded the lookup gives -1, which click() reports as a failed assertion.
        const CKwEMF_GPL* page = grid().Page(grid().CurrentPage());
        if (!page) return -1;
        // Only value-kind fields of the item count. Each match post-decrements nth, so the match
        // found when it reaches zero wins: click(3, 2) skips two fields of item 3 and takes the
        // third.
        for (int i = 0; i < page->FieldCount(); ++i)
            if (page->fields[size_t(i)].item == item && page->fields[size_t(i)].kind == kFieldKindValue && nth-- == 0)
                return i;
        return -1;
    }
    // A left click in the middle of a field, as the user makes it.
    void click(int item, int nth = 0) {
        // The message names the page folder, so a missing field can be traced to the form that was
        // loaded.
        const int index = fieldOf(item, nth);
        ASSERT_GE(index, 0) << "no field " << nth << " for item " << item << " in " << dlg->PageFolder().toStdString();
        // The centre of the field in grid coordinates. The global position is mapped from it, as a
        // real mouse event carries both.
        const QPointF p = QRectF(grid().FieldRect(index)).center();
        // Press then release, as a real click. The press reports the left button held, the release
        // reports none.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, p, grid().mapToGlobal(p), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&grid(), &e);
        }
        // Runs whatever the grid posted in answer to the click, so the store already holds the
        // result when the test reads it.
        QCoreApplication::sendPostedEvents();
    }
    void key(int code) {
        QKeyEvent e(QEvent::KeyPress, code, Qt::NoModifier);
        QApplication::sendEvent(&grid(), &e);
        QCoreApplication::sendPostedEvents();
    }
};

// ---- every command's form and its result

struct ButtonCase {
    // One row: the command left in slot 0, its value, the field item clicked, and the text
    // expected in the slot's Value field afterwards.
    const char* code;
    const char16_t* value;
    int button;  // the field item number clicked
    const char16_t* result;
};

// An OK result is "OK" followed by the form's fields, each after a bar. Cancel and Delete stand
// alone. For FEN, "(#C1.#E1)" comes back as the format followed by six flags, 1|0|1|1|1|1. Every
// MSG row ends in Cancel, whichever button is clicked.
const ButtonCase kButtonCases[] = {
    {"FEN", u"(#C1.#E1)", 14, u"OK|(#C1.#E1)|1|0|1|1|1|1"},
    {"FEN", u"", 14, u"OK||1|0|1|1|1|1"},
    {"FEN", u"\u3010#CA\u2014#Ei\u3011", 14, u"OK|\u3010#CA\u2014#Ei\u3011|1|0|1|1|1|1"},
    // A format the choices cannot give again is kept as the own format.
    {"FEN", u"Eq. #E1", 14, u"OK|Eq. #E1|1|0|1|1|1|1"},
    {"FEN", u"(#C1.#E1)", 15, u"Cancel"},
    {"FEQ", u"", 2, u"OK|0|1"},
    {"FEQ", u"", 3, u"Cancel"},
    {"MSB", u"x", 6, u"OK|0|0|0||"},
    {"MSB", u"x", 8, u"Delete"},
    {"MSB", u"x", 7, u"Cancel"},
    {"NSB", u"", 6, u"OK|0|0|0||"},
    {"NSB", u"", 7, u"Cancel"},
    {"NAR", u"", 2, u"OK|1"},
    {"NAR", u"", 3, u"Cancel"},
    {"NNE", u"", 4, u"OK|1|1|1"},
    {"NNE", u"", 5, u"Cancel"},
    {"OCC", u"", 2, u"OK"},
    {"OCC", u"", 3, u"Cancel"},
    {"SEQ", u"", 3, u"OK|1|100"},
    {"SEQ", u"", 4, u"Cancel"},
    {"MSG", u"", 1, u"Cancel"},
    {"MSG", u"", 3, u"Cancel"},
    {"MSG", u"1|x", 3, u"Cancel"},
    {"MSG", u"2|x", 1, u"Cancel"},
};

TEST_F(SembrixDialog, EveryButtonOfEveryFormWritesItsResultInBothLanguages) {
    // The store lives for the whole test, so each of the 48 runs (24 rows in two languages)
    // rewrites slot 0 first.
    for (const char* language : {"en", "cn"}) {
        for (const ButtonCase& c : kButtonCases) {
            SCOPED_TRACE(std::string(language) + " " + c.code + " " + QString::fromUtf16(c.value).toStdString() +
                         " button " + std::to_string(c.button));
            leaveCommand(QLatin1String(c.code), QString::fromUtf16(c.value));
            // Waiting is set to 1 before opening, so reading 0 afterwards proves this run's dialog
            // cleared it.
            put(QStringLiteral("MSO_00_Waiting"), QStringLiteral("1"));
            open(QLatin1String(language));
            ASSERT_EQ(grid().PageCount(), 1);
            click(c.button);
            EXPECT_EQ(stored(QStringLiteral("MSO_00_Value")), QString::fromUtf16(c.result));
            EXPECT_EQ(stored(QStringLiteral("MSO_00_Waiting")), QStringLiteral("0"));
            EXPECT_TRUE(dlg->ResultWritten());
            // Only Cancel maps to Rejected. OK and Delete both accept the dialog.
            const bool confirmed = QString::fromUtf16(c.result) != QLatin1String("Cancel");
            EXPECT_EQ(dlg->result(), confirmed ? QDialog::Accepted : QDialog::Rejected);
        }
    }
    // No message across all 48 runs.
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SembrixDialog, HelpOfTheMessageFormOpensTheHelpFileThenCancels) {
    struct Case {
        const char* language;
        int shellResult;  // 0: the shipped file as it is
        const char* said;
    };
    // The first two cases let the shell open the file. The last two force a failure code, which
    // must produce one message in the user's language that ends with the path.
    for (const Case c : {Case{"en", 0, nullptr}, Case{"cn", 0, nullptr},
                         Case{"en", ShellFileNotFound, "The help document cannot be found: "},
                         Case{"cn", ShellPathNotFound, "找不到帮助文档："}}) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.shellResult));
        // The fixture's recorders outlive each case, so they are reset here.
        shell.documents.clear();
        shell.forcedResult = c.shellResult;
        messages.shown.clear();
        leaveCommand(QStringLiteral("MSG"), QStringLiteral("2|x"));
        open(QLatin1String(c.language));
        EXPECT_EQ(dlg->CommandName(), QStringLiteral("MSG_2"));
        // Item 3 is the help button of the MSG_2 subform.
        click(3);
        const QString path =
            GetModuleFolder() + QStringLiteral("Help/") + QLatin1String(c.language) + QStringLiteral("/Help.pdf");
        ASSERT_EQ(shell.documents.size(), 1u);
        EXPECT_EQ(shell.documents[0], path);
        // The program ships it, and it is a PDF document.
        EXPECT_TRUE(test::readFile(path).startsWith("%PDF-"));
        if (c.said) {
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].text, QString::fromUtf8(c.said) + path);
        } else {
            EXPECT_TRUE(messages.shown.empty());
        }
        // After the help button the slot holds Cancel, whether or not the document opened.
        EXPECT_EQ(stored(QStringLiteral("MSO_00_Value")), QStringLiteral("Cancel"));
    }
    // Cleared so the shell no longer fails. The open() below reuses the MSG "2|x" slot still in
    // the store, and its item 1 closes without opening a document.
    shell.forcedResult = 0;
    // The close button opens nothing.
    shell.documents.clear();
    open();
    click(1);
    EXPECT_TRUE(shell.documents.empty());
}

TEST_F(SembrixDialog, MessageValueChoosesTheSubform) {
    struct Row {
        const char* value;
        const char* name;
    };
    for (const Row& r :
         {Row{"2|x", "MSG_2"}, Row{"1|", "MSG_1"}, Row{"|x", "MSG"}, Row{"x", "MSG"}, Row{"../../FEN|x", "MSG"}}) {
        leaveCommand(QStringLiteral("MSG"), QLatin1String(r.value));
        open();
        EXPECT_EQ(dlg->CommandName(), QLatin1String(r.name)) << r.value;
        EXPECT_TRUE(dlg->PageFolder().endsWith(QStringLiteral("GenDef/MSForm/") + QLatin1String(r.name) + "/en"))
            << dlg->PageFolder().toStdString();
        EXPECT_EQ(grid().PageCount(), 1) << r.value;
    }
}

TEST_F(SembrixDialog, ServesTheSlotTheAddinNames) {
    // Both slots are written. MSO_ii ends as 3, so the dialog must serve slot 3, not slot 0.
    leaveCommand(QStringLiteral("OCC"), QString(), 0);
    leaveCommand(QStringLiteral("FEN"), QStringLiteral("(#C1.#E1)"), 3);
    open();
    EXPECT_EQ(dlg->SlotPrefix(), QStringLiteral("MSO_03_"));
    EXPECT_EQ(dlg->CommandType(), OFFICECMD_FEN);
    EXPECT_EQ(dlg->CommandValue(), QStringLiteral("(#C1.#E1)"));
    key(Qt::Key_Escape);
    // Escape writes only slot 3. Slot 0 keeps the empty value leaveCommand left, and its Waiting
    // field was never written.
    EXPECT_EQ(stored(QStringLiteral("MSO_03_Value")), QStringLiteral("Cancel"));
    EXPECT_EQ(stored(QStringLiteral("MSO_03_Waiting")), QStringLiteral("0"));
    EXPECT_EQ(stored(QStringLiteral("MSO_00_Value")), QString());
    EXPECT_EQ(stored(QStringLiteral("MSO_00_Waiting")), kMissing);
}

// ---- the number format form

TEST_F(SembrixDialog, NumberFormatSetUpFromTheValue) {
    leaveCommand(QStringLiteral("FEN"), QStringLiteral("(#C1.#E1)"));
    open();
    const CKwPGL& list = dlg->PropertyList();
    // The six choices that "(#C1.#E1)" sets in row 0 of the property list. Item 6 holds the format
    // text itself.
    const int expected[6] = {0, 1, 0, 1, 1, 1};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(list.GetItemChoice(0, k), expected[k]) << k;
    EXPECT_EQ(list.GetItemText(0, 6, false), QStringLiteral("(#C1.#E1)"));
    // The preview replaces #C1 and #E1 with 1, giving "(1.1)".
    EXPECT_EQ(grid().previewText, QStringLiteral("(1.1)"));
    EXPECT_TRUE(dlg->PreviewTimerActive());
    // The preview lies over the page's last field, which nothing else uses.
    const CKwEMF_GPL* page = grid().Page(0);
    ASSERT_NE(page, nullptr);
    EXPECT_NE(page->fields.back().kind, kFieldKindValue);
}

TEST_F(SembrixDialog, NumberFormatComposedFromClickedChoices) {
    leaveCommand(QStringLiteral("FEN"), QString());
    open();
    click(2, 1);  // chapter 1
    click(3, 2);  // section I
    click(4, 1);  // equation 1
    click(6, 4);  // separator em dash
    EXPECT_EQ(dlg->ComposeChoiceText(), QString::fromUtf16(u"#C1\u2014#SI\u2014#E1"));
    // Called directly, so the preview is refreshed without waiting for the timer.
    dlg->OnTimer();
    EXPECT_EQ(grid().previewText, QString::fromUtf16(u"1\u2014I\u20141"));
    click(8);     // the first check box off
    click(9, 1);  // number on the left
    click(14);
    // Compared with the default "…|1|0|1|1|1|1", the first flag is 0 from the cleared check box
    // and the second is 1 from the number placed on the left.
    EXPECT_EQ(stored(QStringLiteral("MSO_00_Value")), QString::fromUtf16(u"OK|#C1\u2014#SI\u2014#E1|0|1|1|1|1|1"));
}

TEST_F(SembrixDialog, OwnNumberFormatLosesItsBars) {
    leaveCommand(QStringLiteral("FEN"), QStringLiteral("(#E1)"));
    open();
    click(1, 1);  // own format
    // Bars typed into the own format stay in the preview but are removed from the result, so
    // "A|#E1|" comes back as "A#E1" and cannot split the result's fields.
    ParseItemValue(*dlg->GetGridItem(0, 6), QStringLiteral("A|#E1|"));
    dlg->OnTimer();
    EXPECT_EQ(grid().previewText, QStringLiteral("A|1|"));
    click(14);
    EXPECT_EQ(stored(QStringLiteral("MSO_00_Value")), QStringLiteral("OK|A#E1|1|0|1|1|1|1"));
}

// ---- texts the user types

TEST_F(SembrixDialog, BarsInTypedTextsDoNotSplitTheFields) {
    leaveCommand(QStringLiteral("NSB"), QString());
    open();
    click(1);     // hide the mark
    click(2, 1);  // a new chapter
    // "1|2" comes back as "12" and "|" as an empty field, so the result keeps exactly five fields
    // after OK.
    ParseItemValue(*dlg->GetGridItem(0, 3), QStringLiteral("1|2"));
    ParseItemValue(*dlg->GetGridItem(0, 4), QStringLiteral("|"));
    click(6);
    EXPECT_EQ(stored(QStringLiteral("MSO_00_Value")), QStringLiteral("OK|1|1|0|12|"));
}

TEST_F(SembrixDialog, AResultTheStoreWouldCutIsRefusedUntilShortened) {
    leaveCommand(QStringLiteral("NNE"), QStringLiteral("old"));
    open();
    // "OK|" + t0 + "|1|1": 253 characters of text make the longest result kept whole.
    ParseItemValue(*dlg->GetGridItem(0, 0), QString(254, QLatin1Char('7')));
    click(4);
    // The refusal shows one message naming the limit. Nothing is written, and the dialog stays
    // open with result 0.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("260"))) << messages.shown[0].text.toStdString();
    EXPECT_FALSE(dlg->ResultWritten());
    EXPECT_EQ(dlg->result(), 0);
    EXPECT_EQ(stored(QStringLiteral("MSO_00_Value")), QStringLiteral("old"));
    EXPECT_EQ(stored(QStringLiteral("MSO_00_Waiting")), kMissing);

    // 3 + 253 + 4 = 260, exactly kMaxResultChars, so this result is accepted and no second message
    // appears.
    ParseItemValue(*dlg->GetGridItem(0, 0), QString(253, QLatin1Char('7')));
    click(4);
    const QString expected = QStringLiteral("OK|") + QString(253, QLatin1Char('7')) + QStringLiteral("|1|1");
    ASSERT_EQ(expected.size(), kMaxResultChars);
    EXPECT_EQ(stored(QStringLiteral("MSO_00_Value")), expected);
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(SembrixDialog, TheTooLongMessageIsInTheUsersLanguage) {
    leaveCommand(QStringLiteral("SEQ"), QString());
    open(QStringLiteral("cn"));
    // 300 digits in item 1 make the result too long.
    ParseItemValue(*dlg->GetGridItem(0, 1), QString(300, QLatin1Char('9')));
    click(3);
    ASSERT_EQ(messages.shown.size(), 1u);
    // The message must be the Chinese text and carry no bar.
    EXPECT_TRUE(messages.shown[0].text.contains(QString::fromUtf16(u"\u5b57\u7b26")))
        << messages.shown[0].text.toStdString();
    EXPECT_FALSE(messages.shown[0].text.contains(u'|'));
}

// ---- how a run ends

TEST_F(SembrixDialog, EnterEndsWithCancelSoTheAddinStopsWaiting) {
    leaveCommand(QStringLiteral("SEQ"), QString());
    // Return does not confirm the form. It ends the run with Cancel and clears Waiting, like
    // Escape.
    open();
    key(Qt::Key_Return);
    EXPECT_EQ(stored(QStringLiteral("MSO_00_Value")), QStringLiteral("Cancel"));
    EXPECT_EQ(stored(QStringLiteral("MSO_00_Waiting")), QStringLiteral("0"));
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
}

TEST_F(SembrixDialog, ClosingTheWindowCancels) {
    leaveCommand(QStringLiteral("NAR"), QString());
    open();
    dlg->show();
    // Closing the window counts as a cancel, so the add-in still gets a result.
    dlg->close();
    EXPECT_EQ(stored(QStringLiteral("MSO_00_Value")), QStringLiteral("Cancel"));
    EXPECT_EQ(stored(QStringLiteral("MSO_00_Waiting")), QStringLiteral("0"));
}

TEST_F(SembrixDialog, OnlyOneResultIsWrittenPerRun) {
    leaveCommand(QStringLiteral("OCC"), QString());
    open();
    // The first result written stays. The later reject and Escape change neither the store nor
    // Result().
    click(2);
    dlg->reject();
    key(Qt::Key_Escape);
    EXPECT_EQ(stored(QStringLiteral("MSO_00_Value")), QStringLiteral("OK"));
    EXPECT_EQ(dlg->Result(), QStringLiteral("OK"));
}

TEST_F(SembrixDialog, UnknownCommandShowsItsPagesUnscaledAndOnlyEscEndsIt) {
    leaveCommand(QStringLiteral("XYZ"), QStringLiteral("v"));
    // An unknown code gets type NONE and the unscaled template size.
    open();
    EXPECT_EQ(dlg->CommandType(), OFFICECMD_NONE);
    EXPECT_EQ(dlg->size(), QSize(CSembrixDlg::kTemplateWidth, CSembrixDlg::kTemplateHeight));
    // Commands for items 0 through 20 write nothing, and the slot keeps its value "v". Only Escape
    // writes Cancel.
    for (int item = 0; item <= 20; ++item) dlg->OnCtrlCommand(item);
    EXPECT_FALSE(dlg->ResultWritten());
    EXPECT_EQ(stored(QStringLiteral("MSO_00_Value")), QStringLiteral("v"));
    key(Qt::Key_Escape);
    EXPECT_EQ(stored(QStringLiteral("MSO_00_Value")), QStringLiteral("Cancel"));
}

TEST_F(SembrixDialog, CommandNamesNeverLeaveThePageFolder) {
    // Names with path parts, a slash, a space, or no characters at all give no page folder, no
    // pages and type NONE.
    for (const char16_t* name : {u"../MSForm/FEN", u"..", u"FEN/../../Languages", u"/tmp", u"F N", u""}) {
        const QString code = QString::fromUtf16(name);
        leaveCommand(code, QString());
        open();
        EXPECT_TRUE(dlg->PageFolder().isEmpty()) << code.toStdString();
        EXPECT_EQ(grid().PageCount(), 0) << code.toStdString();
        EXPECT_EQ(dlg->CommandType(), OFFICECMD_NONE);
    }
}

TEST_F(SembrixDialog, PagesAreTheFoldersPicturesWithLongEnoughNames) {
    // A program folder of its own: the form's folder holds pages under
    // several names, and a second command has no folder at all.
    test::ScratchFolder program;
    const QString real = GetModuleFolder() + QStringLiteral("GenDef/MSForm/OCC/en/010Form.apx");
    const QString folder = program.path() + QStringLiteral("/GenDef/MSForm/OCC/en/");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Only the first, second and "a.apx" files become pages: the extension matches
    // case-insensitively, while ".apx", the text file, the ".bak" file and the folder are skipped.
    // Pages are ordered by file name.
    for (const char* name : {"020Second.APX", "010First.apx", ".apx", "a.apx", "notes.txt", "030Third.apx.bak"})
        ASSERT_TRUE(QFile::copy(real, folder + QLatin1String(name))) << name;
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("040Folder.apx")));

    leaveCommand(QStringLiteral("OCC"), QString());
    dlg = std::make_unique<CSembrixDlg>();
    dlg->programFolder = program.path() + QLatin1Char('/');
    // languageCode keeps the dialog's own default, and the pages are still found under "en".
    dlg->OnInitDialog();
    ASSERT_EQ(grid().PageCount(), 3);
    EXPECT_EQ(grid().pageFiles, QStringList({folder + "010First.apx", folder + "020Second.APX", folder + "a.apx"}));
    click(2);
    EXPECT_EQ(stored(QStringLiteral("MSO_00_Value")), QStringLiteral("OK"));

    // Without a folder the form has no pages, and closing still answers.
    leaveCommand(QStringLiteral("FEQ"), QString());
    dlg = std::make_unique<CSembrixDlg>();
    dlg->programFolder = program.path() + QLatin1Char('/');
    dlg->OnInitDialog();
    EXPECT_EQ(grid().PageCount(), 0);
    EXPECT_TRUE(messages.shown.empty());
    key(Qt::Key_Escape);
    EXPECT_EQ(stored(QStringLiteral("MSO_00_Value")), QStringLiteral("Cancel"));
}

TEST_F(SembrixDialog, WindowSizeFollowsTheCommandAndTheScale) {
    struct Row {
        const char* code;
        float scale;
        QSize size;
    };
    // Each command has its own window size, and the scale enlarges it: NNE at 1.5 is 768 × 651.
    // The window always sits at the origin with the grid filling it.
    for (const Row& r : {Row{"FEN", 1.0f, {640, 620}}, Row{"FEQ", 1.0f, {512, 248}}, Row{"SEQ", 1.0f, {512, 341}},
                         Row{"NNE", 1.5f, {768, 651}}}) {
        leaveCommand(QLatin1String(r.code), QString());
        open(QStringLiteral("en"), r.scale);
        EXPECT_EQ(dlg->size(), r.size) << r.code;
        EXPECT_EQ(dlg->pos(), QPoint(0, 0)) << r.code;
        EXPECT_EQ(grid().geometry(), dlg->rect()) << r.code;
    }
}

TEST_F(SembrixDialog, OnlyTheNumberFormatFormRunsThePreview) {
    leaveCommand(QStringLiteral("NNE"), QStringLiteral("(#E1)"));
    open();
    // Outside FEN the timer is not started, and even a direct OnTimer leaves the preview empty.
    EXPECT_FALSE(dlg->PreviewTimerActive());
    EXPECT_TRUE(grid().previewText.isEmpty());
    dlg->OnTimer();
    EXPECT_TRUE(grid().previewText.isEmpty());
}

// Pictures of two forms in both languages for a person to look at.
TEST_F(SembrixDialog, PicturesOfTwoFormsInBothLanguages) {
    for (const char* language : {"en", "cn"}) {
        for (const char* code : {"FEN", "NSB"}) {
            leaveCommand(QLatin1String(code), QStringLiteral("(#C1.#E1)"));
            open(QLatin1String(language));
            // On an X server (xvfb-run with QT_QPA_PLATFORM=xcb) the window is
            // shown and the screen taken; offscreen the window draws itself.
            QImage picture;
            // On X the real window is shown and the whole screen grabbed. Elsewhere the widget
            // renders itself.
            const bool onX = QGuiApplication::platformName() == QLatin1String("xcb");
            if (onX) {
                dlg->show();
                QElapsedTimer shown;
                shown.start();
                while (shown.elapsed() < 500) QApplication::processEvents(QEventLoop::AllEvents, 50);
                picture = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
                dlg->hide();
            } else {
                picture = dlg->grab().toImage();
            }
            ASSERT_FALSE(picture.isNull());
            // The file names carry the code and language, plus "_x11" for screen grabs, so the two
            // kinds of picture do not overwrite each other.
            EXPECT_TRUE(picture.save(test::screenshotFolder() + QStringLiteral("sembrix_%1_%2%3.png")
                                                                    .arg(QLatin1String(code), QLatin1String(language),
                                                                         onX ? QStringLiteral("_x11") : QString())));
        }
    }
}

}  // namespace
}  // namespace toliva
