// A new user's way into the formula library, played on an X server against
// the built program (started from a hard-linked copy of the program folder,
// with a home of its own): a shipped tile's hot key inserts its formula; the
// sheet's equation dragged with the mouse (xdotool, real X input) onto the
// tiles and onto a page of the user's own is kept there and is still there
// after a restart; a page item's Copy Picture leaves a PNG on the clipboard;
// a copy of a large document filed into the notes gets its picture without
// holding the window, kept in the notes file, small, for the next start.
// Screenshots in both languages go to screenshots/. Runs under xvfb-run with
// the xcb platform (tests/CMakeLists.txt).
#include "JourneySupport.h"
#include "library/data/BookLibrary.h"
#include "library/data/BookTree.h"
#include "library/data/FormulaList.h"
#include "library/data/LibraryContext.h"
#include "library/data/StoredFormula.h"
#include "model/tree/EqModel.h"
#include "model/tree/SymbolKey.h"
#include "platform/MessageSink.h"
#include "platform/RegKey.h"
#include "platform/RegistryStore.h"
#include "shell/core/AfxFile.h"
#include "tests/common/ModelFixtures.h"
#include "tests/common/TestSupport.h"
#include "tests/sheet/SheetTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cstdlib>

namespace toliva {
namespace {

using test::xdotool;

QString number(int v) { return QString::number(v); }

class LibraryJourney : public test::EditorJourney {
protected:
    void SetUp() override {
        EditorJourney::SetUp();
        requireTool("xclip");
        if (IsSkipped() || HasFatalFailure()) return;
        // The program runs from a copy of its folder (hard links: nothing is
        // copied, and the build's folder is never written).
        programs = copyProgramFolder(QStringLiteral("library-journey")) + QLatin1Char('/');
        userFolder = home.path() + QStringLiteral("/Toliva/");
        context.programFolder = programs;
        context.userFolder = userFolder;
        context.tempFolder = home.path() + QStringLiteral("/");
        context.messages = &messages;
        document = home.path() + QStringLiteral("/journey.afx");
        EqModel empty;
        QString reason;
        ASSERT_TRUE(WriteAfxFile(document, AfxArchiveBytes(&empty, 300, 200), &reason)) << reason.toStdString();
    }

    // Settings the program reads at start ("Software\Toliva\...").
    void setting(const QString& key, const QString& name, const QString& text) { setRegistryString(key, name, text); }
    void settingDword(const QString& name, uint32_t value) { setRegistryDword(kAppSettingsKey, name, int(value)); }
    void language(int lanSel) {
        setting(QStringLiteral("Software\\Toliva\\Language"), QStringLiteral("LanSel"), number(lanSel));
    }

    // Starts the program on the document and waits for its window; the
    // window's place goes to window.
    void start() {
        startEditor(programs + QStringLiteral("toliva"), {document}, editorEnvironment());
        const QDeadlineTimer deadline(kPollMs);
        while (!deadline.hasExpired() && editor.state() != QProcess::NotRunning) {
            QString found;
            xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                     QStringLiteral("Toliva")},
                    &found);
            id = found.section(QLatin1Char('\n'), 0, 0);
            if (!id.isEmpty()) break;
            QThread::msleep(200);
        }
        ASSERT_FALSE(id.isEmpty()) << "the window did not appear";
        focus();
        window = test::WindowRect(id);
        ASSERT_GT(window.width(), 600);
        // Laid out and drawn: the sheet's white shows, and the window stands still.
        ASSERT_TRUE(pollUntil([&] {
            const QImage shot = screen();
            return shot.pixelColor(window.left() + window.width() / 3, window.top() + window.height() / 4) ==
                   QColor(Qt::white);
        }));
        waitForStill(window);
    }
    void focus() {
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
    }
    void keys(const QString& combination) {
        EXPECT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80"), combination}));
        QThread::msleep(500);
    }
    // Ctrl+W; the program ends by itself.
    void quit() {
        focus();
        keys(QStringLiteral("ctrl+w"));
        EXPECT_TRUE(editor.waitForFinished(-1) && editor.exitStatus() == QProcess::NormalExit &&
                    editor.exitCode() == 0)
            << "the program did not end after Ctrl+W";
    }
    void stop() { stopEditor(); }
    // The screen, saved as screenshots/<name> when a name is given.
    QImage screen(const QString& name = QString()) {
        const QImage shot = test::screenshot();
        if (!name.isEmpty()) shot.copy(window).save(test::screenshotFolder() + name);
        return shot;
    }
    // The box of the pixels that differ between two pictures, inside area.
    static QRect changed(const QImage& before, const QImage& after, const QRect& area) {
        QRect box;
        for (int y = area.top(); y <= area.bottom() && y < before.height() && y < after.height(); ++y)
            for (int x = area.left(); x <= area.right() && x < before.width() && x < after.width(); ++x)
                if (before.pixel(x, y) != after.pixel(x, y)) box |= QRect(x, y, 1, 1);
        return box;
    }
    // A left-button drag from one screen point to another, moved in steps as
    // a hand moves it.
    void drag(QPoint from, QPoint to) {
        test::DragWithMouse(from, to);
        QThread::msleep(1200);
    }
    // Types the formula, saves it (the document stays unchanged from then
    // on), selects it all and drags it onto the side panel at a point.
    void dragTheEquationTo(QPointF panelShare) {
        const QRect sheetArea(window.left(), window.top(), window.width() * 6 / 10, window.height() * 4 / 10);
        const QImage before = screen();
        keys(QStringLiteral("ctrl+a"));
        QRect selection;
        ASSERT_TRUE(pollUntil([&] {
            selection = changed(before, screen(), sheetArea);
            return !selection.isEmpty();
        })) << "Ctrl+A showed no selection";
        waitForStill(sheetArea);
        selection = changed(before, screen(), sheetArea);
        const QPoint target(window.left() + int(window.width() * panelShare.x()),
                            window.top() + int(window.height() * panelShare.y()));
        drag(selection.center(), target);
    }
    std::string documentText() {
        AfxContent saved;
        QString reason;
        EXPECT_TRUE(ReadAfxFile(document, saved, &reason)) << reason.toStdString();
        return saved.equation ? test::equationText(*saved.equation) : std::string();
    }
    // How many items of the list hold the formula.
    int holding(const CKwENHList& list, const std::string& text) {
        int n = 0;
        for (const auto& item : list.items) n += itemText(*item) == text;
        return n;
    }
    std::string itemText(const CKwENH_EEL& item) {
        EqModel eq;
        return item.LoadEquation(&eq) ? test::equationText(eq) : std::string();
    }
    bool loadList(CKwENHList& list, const QString& path) { return list.Load(context, path); }

    QString userFolder, document, id;
    QRect window;
    RecordingMessageSink messages;
    LibraryContext context;
};

TEST_F(LibraryJourney, AShippedTilesHotKeyInsertsItOnAFreshHome) {
    CKwENHList shipped(kTilesList);
    ASSERT_TRUE(loadList(shipped, LibraryFilePath(context, QStringLiteral("KwBooks\\KwTiles.dat"))));
    std::string quadratic;
    for (const auto& item : shipped.items)
        if (item->ctrl && item->alt && !item->shift && item->keyCode == TileKeyCodeOfVirtualKey('Q'))
            quadratic = itemText(*item);
    ASSERT_FALSE(quadratic.empty()) << "no shipped tile carries Ctrl+Alt+Q";

    language(1);
    start();
    keys(QStringLiteral("ctrl+alt+q"));
    screen(QStringLiteral("library-journey-hotkey-en.png"));
    keys(QStringLiteral("ctrl+s"));
    quit();
    EXPECT_EQ(documentText(), quadratic);
}

TEST_F(LibraryJourney, TheEquationDraggedOntoTheTilesAndAUserPageStaysThere) {
    language(1);
    settingDword(QStringLiteral("CTS_enhli"), 1);  // the tiles shown
    start();
    EXPECT_TRUE(
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("x+1")}));
    keys(QStringLiteral("ctrl+s"));
    const std::string typed = documentText();
    ASSERT_FALSE(typed.empty());
    CKwENHList shipped(kTilesList);
    ASSERT_TRUE(loadList(shipped, LibraryFilePath(context, QStringLiteral("KwBooks\\KwTiles.dat"))));

    dragTheEquationTo(QPointF(0.88, 0.75));
    // Kept at once in the user's tiles, before the tile it was dropped on.
    {
        CKwENHList tiles(kTilesList);
        ASSERT_TRUE(pollUntil([&] {
            CKwENHList read(kTilesList);
            return loadList(read, userFolder + QStringLiteral("KwTiles.dat")) && read.count() > shipped.count();
        })) << "the drop wrote no tiles";
        ASSERT_TRUE(loadList(tiles, userFolder + QStringLiteral("KwTiles.dat")));
        ASSERT_EQ(tiles.count(), shipped.count() + 1);
        EXPECT_EQ(holding(tiles, typed), 1);
    }
    waitForStill(window);
    screen(QStringLiteral("library-journey-tiles-en.png"));
    quit();

    // A page of the user's own, opened at start.
    QString pagePath;
    {
        BookLibrary books(context);
        books.LoadIndexes();
        const BookLibrary::Outcome book = books.NewBook(QStringLiteral("Mine"));
        ASSERT_NE(book.node, nullptr);
        const BookLibrary::Outcome made = books.NewPage(book.node, QStringLiteral("Kept"));
        ASSERT_NE(made.node, nullptr) << made.message;
        ASSERT_TRUE(books.SaveUserIndex());
        setting(kAppSettingsKey, QStringLiteral("CTSLastBookPN"), made.node->file);
        setting(kAppSettingsKey, QStringLiteral("CTSLastBookName"), made.node->titlePath);
        pagePath = LibraryFilePath(context, made.node->file);
        settingDword(QStringLiteral("CTS_enhli"), 2);
        language(2);
        start();
        const QRect panel(window.left() + window.width() * 78 / 100, window.top(), window.width() * 22 / 100,
                          window.height());
        const QImage empty = screen(QStringLiteral("library-journey-page-empty-cn.png"));
        dragTheEquationTo(QPointF(0.88, 0.5));
        ASSERT_TRUE(pollUntil([&] {
            CKwENHList read(kBookPageList);
            return loadList(read, pagePath) && read.count() > 0;
        })) << "the drop on the page was not kept";
        waitForStill(window);
        const QImage dropped = screen(QStringLiteral("library-journey-page-cn.png"));
        CKwENHList kept(kBookPageList);
        ASSERT_TRUE(loadList(kept, pagePath));
        ASSERT_EQ(kept.count(), 1) << "the drop on the page was not kept";
        EXPECT_EQ(itemText(*kept.items[0]), typed);

        // The item's Copy Picture (the first entry of its menu once nothing is
        // marked in the equation) offers a PNG to other programs.
        keys(QStringLiteral("Escape"));
        const QRect item = changed(empty, dropped, panel.adjusted(0, 60, 0, 0));
        ASSERT_FALSE(item.isEmpty()) << "the page shows no new item";
        const QStringList before = windowsOf(editor.processId());
        clickAt(item.center(), 3);
        const QString menu = waitForNewWindow(before);
        ASSERT_FALSE(menu.isEmpty()) << "the item's menu did not open";
        waitForStill(test::WindowRect(menu));
        screen(QStringLiteral("library-journey-page-menu-cn.png"));
        keys(QStringLiteral("Down"));
        keys(QStringLiteral("Return"));
        QByteArray targets;
        EXPECT_TRUE(pollUntil([&] {
            return test::clipboardBytes(QStringLiteral("TARGETS"), &targets) &&
                   QString::fromUtf8(targets).split(QLatin1Char('\n')).contains(QStringLiteral("image/png"));
        })) << targets.toStdString();
        quit();
    }

    // After a restart both are still there.
    language(1);
    start();
    screen(QStringLiteral("library-journey-restart-en.png"));
    quit();
    CKwENHList tiles(kTilesList);
    ASSERT_TRUE(loadList(tiles, userFolder + QStringLiteral("KwTiles.dat")));
    ASSERT_EQ(tiles.count(), shipped.count() + 1);
    EXPECT_EQ(holding(tiles, typed), 1);
    CKwENHList kept(kBookPageList);
    ASSERT_TRUE(loadList(kept, pagePath));
    ASSERT_EQ(kept.count(), 1);
    EXPECT_EQ(itemText(*kept.items[0]), typed);
}

// A copy of a large document filed into the shown notes: its picture is
// drawn without holding the window and kept with the note in the notes file,
// of bounded size; the next start shows it from there, as it was.
TEST_F(LibraryJourney, ACopyOfALargeDocumentIsFiledIntoTheNotesWithABoundedPictureKept) {
    {
        EqModel eq(test::builtInStyle());
        EqBuilder b(&eq);
        for (int k = 0; k < 1500; ++k) test::addSampleLine(b, k);
        QString reason;
        ASSERT_TRUE(WriteAfxFile(document, AfxArchiveBytes(&eq, 300, 200), &reason)) << reason.toStdString();
    }
    const QString notesPath = userFolder + QStringLiteral("KwMEMO.dat");
    language(1);
    settingDword(QStringLiteral("CTS_enhli"), 0);  // the notes shown
    const auto panelOf = [&] {
        return QRect(window.left() + window.width() * 78 / 100, window.top() + window.height() * 15 / 100,
                     window.width() * 22 / 100, window.height() * 85 / 100);
    };
    QByteArray kept;
    QImage emptyNotes;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        start();
        const QRect panel = panelOf();
        if (run == 0) {
            emptyNotes = screen().copy(panel);
            keys(QStringLiteral("ctrl+a"));
            keys(QStringLiteral("ctrl+c"));
        }
        EXPECT_TRUE(test::WindowAnswers(id, kAnswerMs)) << "the window did not answer as the note came";
        // The note shows once its picture is there: the panel changed far
        // down from the empty notes.
        ASSERT_TRUE(pollUntil([&] {
            const QImage now = screen().copy(panel);
            return changed(emptyNotes, now, now.rect()).height() > panel.height() / 3;
        })) << "the note's picture did not show";
        screen(QStringLiteral("library-journey-large-note.png"));
        // A key that changes nothing, as the window answers it.
        keys(QStringLiteral("Right"));
        EXPECT_TRUE(test::WindowAnswers(id, kAnswerMs));
        quit();
        CKwENHList read(kNotesList);
        ASSERT_TRUE(loadList(read, notesPath));
        ASSERT_EQ(read.count(), 1);
        const CKwENH& picture = read.items[0]->picture;
        ASSERT_TRUE(picture.hasBytes()) << "the note's picture was not kept";
        EXPECT_LT(picture.bytes.size(), 4 << 20) << "a large note's picture is a bounded bitmap";
        if (run == 0) kept = picture.bytes;
        else EXPECT_EQ(picture.bytes, kept) << "the kept picture was not kept as it was";
    }
}

}  // namespace
}  // namespace toliva

int main(int argc, char** argv) { return toliva::test::RunJourneys(argc, argv); }
