// The general settings dialog: where it opens, which pages it finds, how it
// lays out its parts, and what reaches its owner.
#include "uikit/CDlgGU.h"

#include "RecordingOwner.h"
#include "TestSupport.h"
#include "platform/AppContext.h"
#include "platform/Archive.h"
#include "platform/emf/EmfRecorder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <vector>

namespace toliva {
namespace {

using test::ScratchFolder;

// ---- placement

TEST(SettingsDialogPlacement, ModesFactorsAndTheWorkArea) {
    // The expected rectangles below are worked from this 900 x 640 dialog and a 1920 x 1040 work
    // area; for example, mode 5 on the owner centres it at (500 - 450, 400 - 320) = (50, 80).
    const QSize size(900, 640);
    const QRect work(0, 0, 1920, 1040);
    const QRect owner(100, 100, 800, 600);   // centre (500, 400)
    const QRect lowOwner(0, 700, 400, 300);  // centre (200, 850)
    // Each case feeds PlaceWindow one mode with its x and y, width and height factors, an optional
    // owner rectangle (null means no owner) and a work area; what names the case in any failure
    // message.
    struct Case {
        const char* what;
        int mode, x, y;
        float wf, hf;
        const QRect* owner;
        QRect work;
        QRect expected;
    } cases[] = {
        {"mode 5 centres on the owner", 5, 0, 0, 1, 1, &owner, work, {50, 80, 900, 640}},
        {"mode 5 with an offset", 5, 20, -30, 1, 1, &owner, work, {70, 50, 900, 640}},
        {"mode 4 as mode 5", 4, 0, 0, 1, 1, &owner, work, {50, 80, 900, 640}},
        {"sticking out below and left: pushed in", 5, 0, 0, 1, 1, &lowOwner, work, {0, 400, 900, 640}},
        {"no owner: centred on the work area", 5, 0, 0, 1, 1, nullptr, work, {510, 200, 900, 640}},
        {"mode 0: left and top at x, y", 0, 30, 40, 1, 1, nullptr, work, {30, 40, 900, 640}},
        {"mode 1: right edge at x", 1, 1000, 40, 1, 1, nullptr, work, {100, 40, 900, 640}},
        {"mode 2: right and bottom at x, y", 2, 1000, 700, 1, 1, nullptr, work, {100, 60, 900, 640}},
        {"mode 3: left at x, bottom at y", 3, 30, 700, 1, 1, nullptr, work, {30, 60, 900, 640}},
        {"factors: width x wf, height x wf x hf", 0, 0, 0, 0.5f, 2.0f, nullptr, work, {0, 0, 450, 640}},
        {"interface settings factors", 5, 0, 0, 0.72f, 1.0f, &owner, work, {176, 170, 648, 460}},
        {"past the right edge: moved left", 0, 1500, 0, 1, 1, nullptr, work, {1020, 0, 900, 640}},
        {"work area not at the origin", 0, 0, 0, 1, 1, nullptr, QRect(100, 50, 1000, 700), {100, 50, 900, 640}},
        {"taller than the work area: top kept inside",
         0,
         0,
         0,
         1,
         1,
         nullptr,
         QRect(0, 0, 1000, 500),
         {0, -140, 900, 640}},
    };
    // Every case runs even after one fails, and the what text tells which one it was.
    for (const Case& c : cases)
        EXPECT_EQ(CDlgGU::PlaceWindow(size, c.mode, c.x, c.y, c.wf, c.hf, c.owner, c.work), c.expected) << c.what;
}

// ---- pages

TEST(SettingsDialogPages, ApxFilesSortedWithoutRegardToCase) {
    // Only the four .apx files should come back, matched without regard to the case of the
    // extension and sorted by name without regard to case, so 010Display comes before A and b. The
    // txt file, the bare "apx" name, ".apx.bak" and the folder named folder.apx are all left out.
    ScratchFolder folder;
    for (const char* name : {"b.apx", "A.apx", "c.APX", "010Display.apx", "notes.txt", "apx", ".apx.bak"})
        ASSERT_TRUE(test::writeFile(folder.file(QString::fromLatin1(name)), "x"));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("folder.apx")));
    QStringList names;
    for (const QString& path : CDlgGU::CollectPageFiles(folder.path())) names << QFileInfo(path).fileName();
    EXPECT_EQ(names, (QStringList{"010Display.apx", "A.apx", "b.apx", "c.APX"}));
}

// An empty folder, a folder that does not exist and an empty path all give an empty list, not an
// error.
TEST(SettingsDialogPages, EmptyOrMissingFoldersGiveNoPages) {
    ScratchFolder folder;
    EXPECT_TRUE(CDlgGU::CollectPageFiles(folder.path()).isEmpty());
    EXPECT_TRUE(CDlgGU::CollectPageFiles(folder.file(QStringLiteral("missing"))).isEmpty());
    EXPECT_TRUE(CDlgGU::CollectPageFiles(QString()).isEmpty());
}

// ---- items

TEST(SettingsDialogItems, SettersMakeMissingGroupsAndItems) {
    // Setting item 3 of group 2 first creates groups 0 to 2 and items 0 to 3 of group 2. The later
    // setters then fill in groups 0 and 1.
    CDlgGU dlg;
    dlg.SetItemDouble(2, 3, 0.5);
    dlg.SetItemInt(0, 1, -7);
    dlg.SetItemBool(1, 0, true);
    dlg.SetItemBool(1, 1, false);
    ASSERT_EQ(dlg.propertyList.groups.size(), 3u);
    EXPECT_EQ(dlg.propertyList.groups[2].items.size(), 4u);
    EXPECT_EQ(dlg.propertyList.GetItemText(2, 3, false), QStringLiteral("0.5"));
    EXPECT_DOUBLE_EQ(dlg.propertyList.GetItemDouble(2, 3), 0.5);
    EXPECT_EQ(dlg.propertyList.GetItemText(0, 1, false), QStringLiteral("-7"));
    EXPECT_TRUE(dlg.propertyList.GetItemBool(1, 0));
    // A false bool reads back as the text "0".
    EXPECT_EQ(dlg.propertyList.GetItemText(1, 1, false), QStringLiteral("0"));
    // Items created only to fill a gap, such as item 0 of group 2, get 0xFF000000 as their colour
    // value.
    EXPECT_EQ(uint32_t(dlg.propertyList.groups[2].items[0].colorValue), 0xFF000000u);
    // A negative group number makes no item and gives a null pointer.
    EXPECT_EQ(dlg.GetOrAddItem(-1, 0), nullptr);
}

// ---- the running dialog

using test::Message;
using test::RecordingOwner;

// A page of 400 x 300 units: a text field (item 1) and a button (item 2).
QByteArray pageBytes() {
    // The page image is recorded at 400 x 300 units, the same size the archive header below gives.
    emf::EmfRecorder rec(QSizeF(400, 300));
    {
        QPainter p(&rec);
        p.fillRect(QRectF(0, 0, 400, 300), QColor(250, 250, 245));
    }
    rec.addComment(QByteArray(400, 'p'));
    const QByteArray emf = rec.toEmf();
    QByteArray bytes;
    // The archive is built field by field: a leading 2 that matches the two field records, four
    // floats for the page bounds, the records, then the image's byte length, a float 1, the page
    // size and the image bytes.
    Archive ar(&bytes, Archive::Store);
    ar.writeI32(2);
    for (float v : {0.0f, 0.0f, 400.0f, 300.0f}) ar.writeF32(v);
    // Each row is written as three ints and then four floats. The first int is the item number, 1
    // for the text field and 2 for the button.
    const float fields[2][7] = {{1, 3, 1, 10, 10, 200, 38}, {2, 3, 39, 10, 50, 100, 78}};
    for (const auto& f : fields) {
        for (int i = 0; i < 3; ++i) ar.writeI32(int(f[i]));
        for (int i = 3; i < 7; ++i) ar.writeF32(f[i]);
    }
    // The length goes before the image bytes, so whatever reads the archive knows how many bytes
    // belong to the image.
    ar.writeI32(int(emf.size()));
    ar.writeF32(1.0f);
    ar.writeF32(400);
    ar.writeF32(300);
    ar.writeBytes(emf.constData(), emf.size());
    return bytes;
}

class SettingsDialogTest : public ::testing::Test {
protected:
    SettingsDialogTest() {
        // This matches the owner rectangle in the placement cases, so the dialog's expected size
        // and centre can be worked the same way.
        owner.setGeometry(100, 100, 800, 600);
        const QString pages = root.file(QStringLiteral("Test/") + app().languageCode());
        QDir().mkpath(pages);
        // The files are written with 020 before 010, so any order the grid shows comes from
        // sorting and not from the order they were written in.
        for (const char* name : {"020Second.apx", "010First.apx"})
            test::writeFile(pages + u'/' + QString::fromLatin1(name), pageBytes());
        // Only Empty is created next to Test, so the "Missing" folder used later really does not
        // exist.
        QDir().mkpath(root.file(QStringLiteral("Empty/") + app().languageCode()));
    }

    // A dialog over the test pages, its work area a fixed screen.
    void open(CDlgGU& dlg, const QString& folder = QStringLiteral("Test")) {
        // OnInitDialog reads the page root, folder and work area, so all three are set before it
        // runs. The fixed work area keeps placement the same on every screen.
        dlg.pageRoot = root.path();
        dlg.pageFolder = folder;
        dlg.workArea = [] { return QRect(0, 0, 1920, 1040); };
        dlg.OnInitDialog();
        dlg.show();
        QCoreApplication::processEvents();
    }
    // A press with the left button held, then a release with no button held, both sent straight to
    // the widget, so the click has been handled by the time this returns.
    void click(QWidget* w, QPoint at) {
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(w, &e);
        }
    }

    ScratchFolder root;
    RecordingOwner owner;
};

// Page titles are the file names without their number prefix and .apx extension, listed in file
// name order.
TEST_F(SettingsDialogTest, PagesComeFromTheFolderOfTheLanguage) {
    CDlgGU dlg(&owner);
    open(dlg);
    ASSERT_NE(dlg.Grid(), nullptr);
    ASSERT_EQ(dlg.Grid()->PageCount(), 2);
    EXPECT_EQ(dlg.Grid()->Page(0)->title, QStringLiteral("First"));
    EXPECT_EQ(dlg.Grid()->Page(1)->title, QStringLiteral("Second"));
    EXPECT_EQ(dlg.PageFolderPath(), root.path() + QStringLiteral("/Test/") + app().languageCode());
}

// With no pages, a Tab key and a click on the grid must be handled without trouble. The loop
// checks nothing more than the page count.
TEST_F(SettingsDialogTest, AnEmptyPageFolderGivesAGridWithoutPages) {
    for (const char* folder : {"Empty", "Missing"}) {
        CDlgGU dlg(&owner);
        open(dlg, QString::fromLatin1(folder));
        EXPECT_EQ(dlg.Grid()->PageCount(), 0) << folder;
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(dlg.Grid(), &tab);
        click(dlg.Grid(), QPoint(50, 50));
    }
}

TEST_F(SettingsDialogTest, ForwardsTheGridsMessagesWithItsTag) {
    CDlgGU dlg(&owner);
    dlg.tag = 77;
    open(dlg);
    CDlgAMF* grid = dlg.Grid();
    // FieldRect takes the field's index, so index 1 is the second record, item 2. A click on it
    // reaches the owner at once, with the item number and the dialog's tag.
    click(grid, grid->FieldRect(1).center());  // the button, item 2
    ASSERT_EQ(owner.sent.size(), 1u);
    EXPECT_EQ(owner.sent[0], (Message{WM_PROPERTY_ITEM_CLICK, 2, 77}));

    click(grid, grid->FieldRect(0).center());  // the text field, item 1
    ASSERT_TRUE(grid->SingleLineEdit()->isVisible());
    grid->SingleLineEdit()->setText(QStringLiteral("typed"));
    // The change notice is posted twice: by the grid to the dialog, then by the dialog to the
    // owner. So two rounds are flushed before the owner's posted list is checked.
    QCoreApplication::sendPostedEvents();  // grid -> dialog
    QCoreApplication::sendPostedEvents();  // dialog -> owner
    const std::vector<Message> expected = {{WM_PROPERTY_ITEM_CHANGED, 1, 77}};
    EXPECT_EQ(owner.posted, expected);
    // Forwarding the change does not create a property item, so item 0 of group 0 stays empty.
    EXPECT_EQ(dlg.propertyList.GetItemText(0, 0, false), QString());  // the item did not exist
}

TEST_F(SettingsDialogTest, ExtraButtonsSendTheDialogAndTheirCode) {
    CDlgGU dlg(&owner);
    dlg.showButton3 = dlg.showButton1389 = dlg.showButton1390 = true;
    open(dlg);
    for (int id : {CDlgGU::kButtonApply, CDlgGU::kButton1389, CDlgGU::kButton1390}) {
        ASSERT_TRUE(dlg.Button(id)->isVisible()) << id;
        dlg.Button(id)->click();
    }
    // Extra buttons pass the dialog's own address and a code of 0, 1 or 2 for Apply, 1389 and
    // 1390, in that order.
    const intptr_t self = intptr_t(&dlg);
    const std::vector<Message> expected = {{WM_SETTINGS_DIALOG_BUTTON, self, 0},
                                           {WM_SETTINGS_DIALOG_BUTTON, self, 1},
                                           {WM_SETTINGS_DIALOG_BUTTON, self, 2}};
    EXPECT_EQ(owner.sent, expected);
}

TEST_F(SettingsDialogTest, ButtonTextsComeFromTheLanguageFile) {
    CDlgGU dlg(&owner);
    dlg.title = QStringLiteral("Caption");
    open(dlg);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Caption"));
    // The expected button texts depend on the language in use: Chinese texts for "cn", English for
    // any other language.
    const bool chinese = app().languageCode() == QLatin1String("cn");
    EXPECT_EQ(dlg.Button(IDOK)->text(), chinese ? QStringLiteral("确定") : QStringLiteral("OK"));
    EXPECT_EQ(dlg.Button(CDlgGU::kButton1389)->text(),
              chinese ? QStringLiteral("默认值") : QStringLiteral("Defaults"));
    EXPECT_TRUE(dlg.Button(IDOK)->isVisible());
    EXPECT_FALSE(dlg.Button(CDlgGU::kButtonApply)->isVisible());
}

TEST_F(SettingsDialogTest, PlacedOnTheOwnerAndButtonsOnTheBottomRow) {
    CDlgGU dlg(&owner);
    // A width factor of 0.72 gives 900 x 0.72 = 648 by 640 x 0.72 = 460.8, cut to 460, centred on
    // the owner.
    dlg.widthFactor = 0.72f;
    open(dlg);
    const QRect ownerRect(owner.mapToGlobal(QPoint(0, 0)), owner.size());
    EXPECT_EQ(dlg.geometry().center(), ownerRect.center());
    EXPECT_EQ(dlg.size(), QSize(648, 460));
    const QRect ok = dlg.Button(IDOK)->geometry();
    const QRect cancel = dlg.Button(IDCANCEL)->geometry();
    EXPECT_LT(ok.right(), cancel.left());
    EXPECT_LE(cancel.right(), dlg.width());
    EXPECT_GT(ok.top(), dlg.height() - dlg.ButtonRowHeight());
    EXPECT_LE(ok.bottom(), dlg.height());
}

TEST_F(SettingsDialogTest, GridAreaByButtonsAndListBox) {
    {
        CDlgGU dlg(&owner);
        dlg.showOkCancel = false;
        open(dlg);
        // With OK and Cancel hidden, the row height is -2. Grid height height - r - 1 then becomes
        // height + 1, the same formula used in the next block.
        EXPECT_EQ(dlg.ButtonRowHeight(), -2);
        EXPECT_EQ(dlg.Grid()->geometry(), QRect(0, 1, dlg.width(), dlg.height() + 1));  // to 2 below the bottom
    }
    {
        CDlgGU dlg(&owner);
        open(dlg);
        const int r = dlg.ButtonRowHeight();
        // The row height is 54 scaled by the interface scale and cut to an int; at a scale of 1.25
        // that is int(67.5) = 67.
        EXPECT_EQ(r, int(54 * app().uiScale));
        EXPECT_EQ(dlg.Grid()->geometry(), QRect(0, 1, dlg.width(), dlg.height() - r - 1));
        EXPECT_FALSE(dlg.ListBox()->isVisible());
    }
    {
        CDlgGU dlg(&owner);
        dlg.listBoxShown = true;
        dlg.listBoxEntries = {QStringLiteral("/data/a.txt"), QStringLiteral("/data/b.txt")};
        open(dlg);
        const int r = dlg.ButtonRowHeight();
        // The list box starts at r + 1 plus 30% of the width. With a width of 900 and r = 54, that
        // is 55 + 270 = 325: the grid is 322 tall, and at a height of 640 the list box is 640 - 56
        // - 325 = 259 tall.
        const int y = r + 1 + int(0.3f * float(dlg.width()));
        EXPECT_EQ(dlg.Grid()->geometry(), QRect(0, 1, dlg.width(), y - 3));
        EXPECT_EQ(dlg.ListBox()->geometry(), QRect(0, y, dlg.width(), dlg.height() - (r + 2) - y));
        ASSERT_EQ(dlg.ListBox()->count(), 2);
        // modified is cleared first, so the check below shows that choosing a row is what sets it.
        // The chosen entry's text is written into item 0 of group 0.
        dlg.propertyList.modified = false;
        dlg.ListBox()->setCurrentRow(1);
        EXPECT_EQ(dlg.propertyList.GetItemText(0, 0, false), QStringLiteral("/data/b.txt"));
        EXPECT_TRUE(dlg.propertyList.modified);
    }
}

TEST_F(SettingsDialogTest, EnterAndEscapeInTheGridEndTheDialog) {
    struct Case {
        int key;
        QDialog::DialogCode result;
    } cases[] = {{Qt::Key_Return, QDialog::Accepted}, {Qt::Key_Escape, QDialog::Rejected}};
    for (const Case& c : cases) {
        CDlgGU dlg(&owner);
        open(dlg);
        // A result of -1 matches neither dialog code, so a result that is left unchanged would
        // fail the check.
        dlg.setResult(-1);
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        QApplication::sendEvent(dlg.Grid(), &press);
        // Posted events are flushed so that a close done by posting has taken effect before the
        // result and visibility are checked.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(dlg.result(), c.result);
        EXPECT_FALSE(dlg.isVisible());
    }
}

}  // namespace
}  // namespace toliva
