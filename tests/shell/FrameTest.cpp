// The main window: its placement inside the virtual screen, the minimum
// tracking size, the close paths (stand-alone, maximised, embedded with and
// without an office job), dropped files, and the About box.
#include "ShellTestSupport.h"
#include "TestSupport.h"

#include "editing/Recognition.h"
#include "platform/LangTable.h"
#include "platform/SafeFile.h"
#include "sheet/CKwEESheet.h"
#include "shell/CMainFrame.h"
#include "shell/CTolivaApp.h"
#include "shell/CTolivaDoc.h"
#include "shell/CTolivaView.h"
#include "shell/OfficeLink.h"
#include "shell/ShellTexts.h"
#include "shell/dialogs/CAboutDlg.h"

#include <QApplication>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <climits>

#include <sys/stat.h>

namespace toliva::test {
namespace {

// Returns -1 both when the settings key cannot be opened and when the value is absent, because -1
// is also the read's default. A caller therefore cannot tell a stored -1 from a missing value.
int readDword(const QString& name) {
    RegKey key;
    int value = -1;
    if (!OpenRegKey(kAppSettings, key) || !ReadRegDword(key, name, value, -1)) return -1;
    return value;
}
// The ASSERTs end only this helper on failure, not the calling test. The test goes on with
// whatever value was there before.
void writeDword(const QString& name, int value) {
    RegKey key;
    ASSERT_TRUE(OpenRegKey(kAppSettings, key));
    ASSERT_TRUE(WriteRegDword(key, name, value));
}
// Reads the four values the frame writes when it closes. Each missing value comes back as -1, so a
// placement that was never stored reads as QRect(-1, -1, -1, -1).
QRect storedPlacement() {
    return QRect(readDword(QStringLiteral("MF_X")), readDword(QStringLiteral("MF_Y")),
                 readDword(QStringLiteral("MF_W")), readDword(QStringLiteral("MF_H")));
}

// ---- the placement arithmetic

TEST(FramePlacement, StoredPlacementIsKeptInsideTheVirtualScreen) {
    // The virtual screen spans two monitors: its left edge is -1920 and its right edge is 1920.
    const QRect wide(-1920, 0, 3840, 1080);
    const QRect small(0, 0, 800, 600);
    struct Case {
        const char* what;
        int x, y, w, h;
        QRect screen;
        QRect expected;
    };
    // Position and size are clamped separately. Example for "right of the screen": the right edge
    // is -1920 + 3840 = 1920, so a window 1200 wide starts at 1920 - 1200 = 720. For "below the
    // screen": 1080 - 800 = 280. The minimum of 960x640 yields to a smaller screen (800x600). With
    // no screen the window goes to the origin, and the width is capped only at QWIDGETSIZE_MAX.
    const Case cases[] = {
        {"defaults fit", 0, 0, 1200, 800, {0, 0, 1920, 1080}, {0, 0, 1200, 800}},
        {"narrow width grows to 960", 0, 0, 500, 800, {0, 0, 1920, 1080}, {0, 0, 960, 800}},
        {"on a screen 800 wide, 800", 0, 0, 500, 800, small, {0, 0, 800, 600}},
        {"wider than the screen shrinks to it", 100, 0, 5000, 800, {0, 0, 1920, 1080}, {0, 0, 1920, 800}},
        {"left of the screen moves to its left edge", -5000, 10, 1200, 800, wide, {-1920, 10, 1200, 800}},
        {"right of the screen ends at its right edge", 5000, 10, 1200, 800, wide, {720, 10, 1200, 800}},
        {"low height grows to 640", 0, 0, 1200, 300, {0, 0, 1920, 1080}, {0, 0, 1200, 640}},
        {"height larger than the screen", 0, 50, 1200, 3000, {0, 0, 1920, 1080}, {0, 0, 1200, 1080}},
        {"above the screen moves to its top", 0, -400, 1200, 800, {0, -200, 1920, 1280}, {0, -200, 1200, 800}},
        {"below the screen ends at its bottom", 0, 900, 1200, 800, {0, 0, 1920, 1080}, {0, 280, 1200, 800}},
        {"negative size", 10, 10, -1, -1, {0, 0, 1920, 1080}, {10, 10, 960, 640}},
        {"stored extremes", INT_MAX, INT_MIN, INT_MAX, INT_MAX, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
        {"no screen: the origin and the minimum size", -30, 20, 500, 300, QRect(), {0, 0, 960, 640}},
        {"no screen, stored extremes", INT_MIN, INT_MAX, INT_MAX, INT_MIN, QRect(), {0, 0, QWIDGETSIZE_MAX, 640}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SCOPED_TRACE adds the case's text to every failure, so a broken row can be told from the
        // others.
        EXPECT_EQ(ClampFramePlacement(c.x, c.y, c.w, c.h, c.screen), c.expected);
    }
}

// ---- the drop's files

TEST(FrameDrop, FilesAreSortedByTheirExtensionInLowerCase) {
    struct Case {
        const char* what;
        QStringList paths;
        QStringList documents;
        QString picture;
        bool metafile;
        bool documentsOnly;
    };
    // The extension is the part after the last dot of the file name, not of the whole path. So
    // "/d/a.afx.bak" is not a document, and "/d.png/file" has no extension. documentsOnly is true
    // only when every path is a document, which includes an empty drop.
    const Case cases[] = {
        {"nothing", {}, {}, {}, false, true},
        {"documents in any case", {"/d/a.AFX", "/d/b.afx"}, {"/d/a.AFX", "/d/b.afx"}, {}, false, true},
        {"the last picture wins", {"/d/p.png", "/d/q.JPEG"}, {}, "/d/q.JPEG", false, false},
        {"a mixed drop", {"/d/a.afx", "/d/p.png"}, {"/d/a.afx"}, "/d/p.png", false, false},
        {"a windows metafile", {"/d/m.wmf"}, {}, "/d/m.wmf", true, false},
        {"a metafile, then a picture", {"/d/m.EMF", "/d/p.gif"}, {}, "/d/p.gif", false, false},
        {"a picture, then a metafile", {"/d/p.bmp", "/d/m.emf"}, {}, "/d/m.emf", true, false},
        {"the last dot of the name", {"/d/scan.tar.tiff", "/d/x.jpg"}, {}, "/d/x.jpg", false, false},
        {"other files", {"/d/notes.txt", "/d/a.afx.bak", "/d/noext", "/d.png/file"}, {}, {}, false, false},
        {"other files keep documents closed", {"/d/a.afx", "/d/notes.txt"}, {"/d/a.afx"}, {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DroppedFiles drop = ClassifyDroppedFiles(c.paths);
        EXPECT_EQ(drop.documents, c.documents);
        EXPECT_EQ(drop.picture, c.picture);
        // pictureIsMetafile is checked only when a picture is expected. With no picture its value
        // is not part of the contract.
        if (!c.picture.isEmpty()) {
            EXPECT_EQ(drop.pictureIsMetafile, c.metafile);
        }
        EXPECT_EQ(drop.documentsOnly, c.documentsOnly);
    }
}

TEST(FrameDrop, OnlyAddressesNamingLocalFilesAreTaken) {
    QMimeData data;
    // Lines starting with '#', a bare "file:" with no path, and non-file schemes are all dropped.
    // The %20 escape is decoded into a space. A null mime data gives an empty list.
    data.setData(QStringLiteral("text/uri-list"),
                 "# a comment\r\nfile:///d/a.afx\r\nfile:\r\nhttp://example.invalid/p.png\r\nfile:///d/b%20c.png\r\n");
    EXPECT_EQ(DroppedLocalPaths(&data), (QStringList{"/d/a.afx", "/d/b c.png"}));
    EXPECT_TRUE(DroppedLocalPaths(nullptr).isEmpty());
}

// ---- the frame in a running program

class RecordingRecognition : public RecognitionService {
public:
    // Records each image's size before saving it. This lets a test tell which dropped picture
    // reached recognition, even when two pictures go through in one drop.
    bool SaveRecognitionImage(const QImage& image, const QString& path) override {
        sizes.push_back(image.size());
        return image.save(path, "PNG");
    }
    // Every recognition returns the same formula, so the result never depends on an outside
    // service.
    QString RecognizeFormula(const QString&) override { return QStringLiteral("k"); }
    std::vector<QSize> sizes;
};

class FrameTest : public ProgramFixture {
protected:
    // The hooks in start() report this rectangle as the virtual screen, so placement does not
    // depend on the test machine's monitors.
    static constexpr QRect kScreen{-1920, 0, 3840, 1080};

    void start(const QStringList& arguments = {}) {
        // The callback receives the program object, and the test sets its screen hook and
        // recognition service there.
        ASSERT_TRUE(startProgram(arguments, [this](CTolivaApp& program) {
            program.virtualScreen = [] { return kScreen; };
            program.recognition = &recognition;
        }));
    }
    // Places the shown window as a user would and lets the events through;
    // the placement the window took.
    QRect place(const QRect& r) {
        // showNormal comes first so that a maximised or minimised window is restored before it is
        // moved and resized. Otherwise the new geometry would not be its restored placement.
        frame().showNormal();
        frame().move(r.topLeft());
        frame().resize(r.size());
        wait(20);
        return QRect(frame().pos(), frame().size());
    }

    RecordingRecognition recognition;
};

TEST_F(FrameTest, StoredPlacementIsRestoredInsideTheScreen) {
    writeDword(QStringLiteral("MF_X"), -5000);
    writeDword(QStringLiteral("MF_Y"), 2000);
    writeDword(QStringLiteral("MF_W"), 500);
    writeDword(QStringLiteral("MF_H"), 700);
    start();
    // Traced through the clamp: x = -5000 moves to the left edge, -1920. The width 500 grows to
    // the minimum 960. y = 2000 is below the screen, so the window ends at its bottom: 1080 - 700
    // = 380.
    const QRect expected(-1920, 1080 - 700, 960, 700);
    EXPECT_EQ(frame().pos(), expected.topLeft());
    EXPECT_EQ(frame().size(), expected.size());
    EXPECT_EQ(frame().rememberedRect(), expected);
    const AppSettings& s = theApp->settings();
    // The screen the program saw is also kept in its settings.
    EXPECT_EQ(QRect(s.virtualLeft, s.virtualTop, s.virtualWidth, s.virtualHeight), kScreen);
    EXPECT_TRUE(frame().isVisible());
    EXPECT_TRUE(frame().acceptDrops());
}

TEST_F(FrameTest, MinimumTrackingWidthFollowsTheSidePanelOption) {
    struct Case {
        int dw1;
        int width;
    };
    // The option is read when the program starts, so each value needs a full stop and restart. One
    // value gives a minimum width of 760, the other 600; the minimum height stays 500 in both.
    for (const Case c : {Case{0x7F9F5, 760}, Case{0x7F9F4, 600}}) {
        SCOPED_TRACE(c.dw1);
        if (theApp) theApp->ExitInstance(0);
        theApp.reset();
        writeDword(QStringLiteral("dw1"), c.dw1);
        start();
        EXPECT_EQ(frame().minTrackWidth(), c.width);
        EXPECT_EQ(frame().minimumSize(), QSize(c.width, 500));
    }
    // Changing the tracking width takes effect on the live window at once. A later resize below it
    // is raised by the widget's minimum size, which is why 300x200 ends as 700x500.
    frame().SetMinTrackWidth(700);
    EXPECT_EQ(frame().minimumSize(), QSize(700, 500));
    frame().resize(300, 200);
    EXPECT_EQ(frame().size(), QSize(700, 500));
}

TEST_F(FrameTest, ClosingStoresTheLastRestoredPlacement) {
    start();
    const QRect placed = place({100, 50, 1000, 700});
    EXPECT_EQ(frame().rememberedRect(), placed);
    EXPECT_FALSE(frame().isMinOrMax());

    // While the window is maximised, rememberedRect keeps the last restored geometry. Closing
    // therefore stores that geometry, not the maximised one.
    frame().showMaximized();
    wait(20);
    ASSERT_TRUE(frame().isMaximized());
    EXPECT_TRUE(frame().isMinOrMax());
    EXPECT_NE(QRect(frame().pos(), frame().size()), placed);
    EXPECT_EQ(frame().rememberedRect(), placed);

    EXPECT_TRUE(frame().close());
    // m_bClosing is set only when the close goes through.
    EXPECT_TRUE(doc().m_bClosing);
    EXPECT_EQ(storedPlacement(), placed);
}

TEST_F(FrameTest, ClosingAStandAloneDocumentAsksAboutItsChanges) {
    start();
    const QRect placed = place({200, 60, 1100, 720});
    ASSERT_TRUE(sheet().InsertLaTeXText(QStringLiteral("y")));
    // The edit makes the document modified, so closing asks one question. Cancel keeps the window
    // open and leaves m_bClosing false.
    messages.answers = {IDCANCEL};
    EXPECT_FALSE(frame().close());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(frame().isVisible());
    EXPECT_FALSE(doc().m_bClosing);

    // No closes without saving. The placement is still stored.
    messages.answers = {IDNO};
    EXPECT_TRUE(frame().close());
    EXPECT_FALSE(frame().isVisible());
    EXPECT_EQ(storedPlacement(), placed);
}

class EmbeddedFrameTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // Starting with -Embedding and opening a storage file through the office link puts the
        // document into its embedded state. Counting onEmbeddedChanged lets the tests see how
        // often the container was notified.
        start({QStringLiteral("-Embedding")});
        storage = home() + QStringLiteral("item.afx");
        ASSERT_EQ(theApp->officeLink()->Execute(QStringLiteral("open ") + storage), "ok");
        doc().onEmbeddedChanged = [this] { ++updates; };
    }
    QString storage;
    int updates = 0;
};

TEST_F(EmbeddedFrameTest, FirstActivationStaysHidden) {
    EXPECT_FALSE(frame().isVisible());
    // In embedded mode the frame is not shown at start-up, and the first-activation flag is
    // already cleared. Only ActivateFrame shows it.
    EXPECT_FALSE(frame().firstActivation());
    frame().ActivateFrame();
    EXPECT_TRUE(frame().isVisible());
}

TEST_F(EmbeddedFrameTest, AfterAJobTheWindowClosesWithoutStoringItsPlacement) {
    ASSERT_TRUE(sheet().InsertLaTeXText(QStringLiteral("q")));
    // With a nonzero job code the close does three things: it notifies the container once, it asks
    // nothing, and it writes no placement values.
    doc().m_nJobCode = 3;
    updates = 0;
    EXPECT_TRUE(frame().close());
    EXPECT_TRUE(doc().m_bClosing);
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(hasValue(kAppSettings, QStringLiteral("MF_X")));
    EXPECT_FALSE(hasValue(kAppSettings, QStringLiteral("MF_W")));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(EmbeddedFrameTest, WithoutAJobTheItemIsUpdatedAndSaved) {
    // The frame is activated first so that it is visible and its placement counts.
    frame().ActivateFrame();
    const QRect placed = place({-300, 100, 1000, 650});
    ASSERT_TRUE(sheet().InsertLaTeXText(QStringLiteral("q")));
    QStringList saved;
    doc().onEmbeddingSaved = [&](const QString& path) { saved << path; };
    updates = 0;
    EXPECT_TRUE(frame().close());
    EXPECT_EQ(updates, 1);
    // Without a job, closing notifies the container once, renders the picture cache, and saves to
    // the storage path. It asks nothing and stores the placement.
    EXPECT_FALSE(doc().m_wmfCache.isEmpty());  // the picture was rendered for the container
    EXPECT_EQ(saved, QStringList{storage});
    EXPECT_EQ(storedPlacement(), placed);
    EXPECT_TRUE(messages.shown.empty());
}

// ---- dropped files

class FrameDropTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        start();
    }
    // A document holding a letter, saved under name; the open document is
    // a new one afterwards.
    QString documentFile(const QString& name, const QString& latex) {
        // After saving, a fresh document is opened, so a later drop has to open the file itself
        // rather than find it already open.
        EXPECT_TRUE(doc().OnNewDocument());
        EXPECT_TRUE(sheet().InsertLaTeXText(latex));
        const QString path = home() + name;
        EXPECT_TRUE(doc().OnSaveDocument(path));
        EXPECT_TRUE(doc().OnNewDocument());
        return path;
    }
    QString pictureFile(const QString& name, QSize size, const char* format) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        const QString path = home() + name;
        EXPECT_TRUE(image.save(path, format));
        return path;
    }
    // The drop as the window system delivers it.
    void drop(const QStringList& paths) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
        data.setUrls(urls);
        // The drop goes to the widget that took the drag's entry.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&frame(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&frame(), &event);
    }
    // Only the file name is compared, so the home folder's path does not matter. An unnamed
    // document gives an empty string.
    QString openPath() { return QFileInfo(doc().GetPathName()).fileName(); }
};

TEST_F(FrameDropTest, DroppedFilesOpenOrAreRecognised) {
    const QString upper = documentFile(QStringLiteral("Sum.AFX"), QStringLiteral("a"));
    const QString lower = documentFile(QStringLiteral("other.afx"), QStringLiteral("b"));
    const QString png = pictureFile(QStringLiteral("first.png"), QSize(40, 20), "PNG");
    const QString jpeg = pictureFile(QStringLiteral("second.jpeg"), QSize(60, 30), "JPEG");
    const QString text = home() + QStringLiteral("notes.txt");
    // The file is created empty; it only has to exist with a .txt name.
    QFile(text).open(QIODevice::WriteOnly);

    struct Case {
        const char* what;
        QStringList paths;
        QString opened;  // the document open afterwards ("" unnamed)
        std::vector<QSize> recognised;
    };
    const Case cases[] = {
        {"a document in capitals opens", {upper}, QStringLiteral("Sum.AFX"), {}},
        {"of two documents the last stays open", {upper, lower}, QStringLiteral("other.afx"), {}},
        {"only the last picture is recognised", {png, jpeg}, QString(), {QSize(60, 30)}},
        {"a mixed drop opens no document", {lower, png}, QString(), {QSize(40, 20)}},
        {"other files do nothing", {text}, QString(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a new, unnamed document, so what one case opened cannot satisfy
        // the next case's check.
        ASSERT_TRUE(doc().OnNewDocument());
        recognition.sizes.clear();
        messages.shown.clear();
        drop(c.paths);
        EXPECT_EQ(openPath(), c.opened);
        EXPECT_EQ(recognition.sizes, c.recognised);
        EXPECT_TRUE(messages.shown.empty());
    }
}

// A named pipe dropped as a document or as a picture is refused with a
// message at once: the drop never waits in it for a writer. A document whose
// name is not valid UTF-8 opens by the bytes its address spells.
TEST_F(FrameDropTest, PipesAreRefusedAndNamesThatAreNotUtf8Open) {
    const QString pipeDocument = home() + QStringLiteral("x.afx");
    const QString pipePicture = home() + QStringLiteral("x.png");
    for (const QString& pipe : {pipeDocument, pipePicture})
        ASSERT_EQ(::mkfifo(EncodeFileName(pipe).constData(), 0600), 0);
    const QByteArray oddName = "n\xe9\xff.afx";
    const QString odd = documentFile(DecodeFileName(oddName), QStringLiteral("a"));
    // The odd name must give an ordinary file on disk; otherwise the final open would prove
    // nothing.
    ASSERT_TRUE(IsRegularFile(odd));

    for (const QString& pipe : {pipeDocument, pipePicture}) {
        SCOPED_TRACE(pipe.toStdString());
        ASSERT_TRUE(doc().OnNewDocument());
        recognition.sizes.clear();
        messages.shown.clear();
        drop({pipe});
        EXPECT_EQ(openPath(), QString());
        EXPECT_TRUE(recognition.sizes.empty());
        ASSERT_EQ(messages.shown.size(), 1u);
        // Each pipe gives exactly one message, and no document is opened or recognised.
        EXPECT_TRUE(messages.shown[0].text.contains(NotRegularFileText())) << messages.shown[0].text.toStdString();
    }

    // The address as a file manager writes it: the name's bytes escaped.
    ASSERT_TRUE(doc().OnNewDocument());
    messages.shown.clear();
    QMimeData data;
    // Every byte of the encoded name is percent-escaped except '/'. DroppedLocalPaths must turn
    // this back into the same path before the drop is sent.
    data.setData(QStringLiteral("text/uri-list"), "file://" + EncodeFileName(odd).toPercentEncoding("/") + "\r\n");
    ASSERT_EQ(DroppedLocalPaths(&data), QStringList{odd});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&frame(), &enter);
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&frame(), &event);
    EXPECT_TRUE(messages.shown.empty());
    // The paths are compared as encoded bytes, so the check is on the exact name bytes on disk.
    EXPECT_EQ(EncodeFileName(doc().GetPathName()), EncodeFileName(odd));
}

// ---- the About box

TEST_F(FrameTest, AboutBoxTextsAndLinksFollowTheLanguage) {
    start();
    struct Case {
        int lanSel;
        const char* caption;
        const char* ok;
        const char* contact;
        const char* contactUrl;
        const char* webUrl;
    };
    // Selections 0 and 1 give the same English texts and links. Selection 2 gives Chinese texts.
    // Selection 3 keeps English texts but takes the second set of links, as the table requires.
    const Case cases[] = {
        {0, "About Toliva", "OK", "Contact us", "mailto:toliva@ravelt.example", "https://www.ravelt.example/toliva"},
        {1, "About Toliva", "OK", "Contact us", "mailto:toliva@ravelt.example", "https://www.ravelt.example/toliva"},
        {2, "关于 Toliva", "确定", "联系我们", "mailto:toliva-cn@ravelt.example",
         "https://www.ravelt.example/cn/toliva"},
        {3, "About Toliva", "OK", "Contact us", "mailto:toliva-cn@ravelt.example",
         "https://www.ravelt.example/cn/toliva"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lanSel);
        context.lanSel = c.lanSel;
        shell.urls.clear();
        int runs = 0;
        // The hook replaces running the dialog modally. It checks the filled-in dialog, then
        // clicks both links. shell.urls then holds the contact address first and the web page
        // second.
        theApp->runAboutDialog = [&](CAboutDlg& dialog) {
            ++runs;
            EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.caption));
            EXPECT_EQ(dialog.button(CAboutDlg::kOk)->text(), QString::fromUtf8(c.ok));
            EXPECT_EQ(dialog.button(CAboutDlg::kContactLink)->text(), QString::fromUtf8(c.contact));
            LangTable table(context.languageCode(), QStringLiteral("LANG_07.xml"));
            const std::pair<int, int> labels[] = {
                {CAboutDlg::kVersionText, 3}, {CAboutDlg::kCopyright, 4}, {CAboutDlg::kDescription, 9}};
            for (const auto& [id, item] : labels) {
                // The expected label texts come from the language table that matches the
                // selection, and none of them may be empty.
                const QString expected = LoadLangString(table, QStringLiteral("gCS_1"), item);
                EXPECT_FALSE(expected.isEmpty());
                EXPECT_EQ(dialog.label(id)->text(), expected);
            }
            EXPECT_EQ(dialog.button(CAboutDlg::kWebSiteLink)->text(),
                      LoadLangString(table, QStringLiteral("gCS_1"), 8));
            EXPECT_TRUE(dialog.hasPicture());
            dialog.button(CAboutDlg::kContactLink)->click();
            dialog.button(CAboutDlg::kWebSiteLink)->click();
            return int(IDOK);
        };
        EXPECT_EQ(theApp->OnAppAbout(), IDOK);
        EXPECT_EQ(runs, 1);
        const std::vector<QString> urls = {QString::fromLatin1(c.contactUrl), QString::fromLatin1(c.webUrl)};
        EXPECT_EQ(shell.urls, urls);
        // The product-page link built outside the dialog must match the one the dialog opened.
        EXPECT_EQ(MakerLink(MakerProductPage, c.lanSel), QString::fromLatin1(c.webUrl));
    }
}

TEST_F(FrameTest, AboutBoxWithoutItsLanguageFileKeepsItsOwnTexts) {
    start();
    CAboutDlg dialog(context);
    // With a language file that cannot be found, initialisation keeps the dialog's built-in
    // English caption, button text and description.
    dialog.languageFile = QStringLiteral("LANG_missing.xml");
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("About Toliva"));
    EXPECT_EQ(dialog.button(CAboutDlg::kOk)->text(), QStringLiteral("OK"));
    EXPECT_FALSE(dialog.label(CAboutDlg::kDescription)->text().isEmpty());
}

// The box as it shows, in both languages: nothing clipped. The pictures go
// to screenshots/ beside the build's programs.
TEST_F(FrameTest, AboutBoxShowsItsTextsWhole) {
    start();
    // For each language, every button must be at least as wide as its text, and every label at
    // least as tall as its wrapped text needs at its width.
    for (const int lanSel : {1, 2}) {
        SCOPED_TRACE(lanSel);
        context.lanSel = lanSel;
        CAboutDlg dialog(context);
        dialog.show();
        wait(20);
        for (const int id : {CAboutDlg::kOk, CAboutDlg::kContactLink, CAboutDlg::kWebSiteLink}) {
            const QPushButton* button = dialog.button(id);
            EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text())) << id;
        }
        for (const int id : {CAboutDlg::kVersionText, CAboutDlg::kCopyright, CAboutDlg::kDescription}) {
            const QLabel* label = dialog.label(id);
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << id;
        }
        const QImage shot = dialog.grab().toImage();
        EXPECT_FALSE(shot.isNull());
        const QString folder = screenshotFolder();
        QDir().mkpath(folder);
        // The picture is named by the language code, so the two languages do not overwrite each
        // other.
        EXPECT_TRUE(shot.save(folder + QStringLiteral("about_%1.png").arg(context.languageCode())));
        dialog.close();
    }
}

}  // namespace
}  // namespace toliva::test
