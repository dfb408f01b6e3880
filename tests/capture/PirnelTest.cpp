// The capture program around its capture window: a capture from its start
// to its end for each caller, the tray, the start at log-on, the menus, the
// settings pages, the help and the one copy per user.
#include "capture/CaptureWindow.h"

#include "RegistryValues.h"
#include "capture/PirnelApp.h"
#include "capture/PirnelDlg.h"
#include "capture/PirnelMessages.h"
#include "capture/PirnelSession.h"
#include "platform/AppContext.h"
#include "platform/CaptureHandoff.h"
#include "platform/ClipboardService.h"
#include "platform/Folders.h"
#include "platform/HelpDocuments.h"
#include "platform/MessageSink.h"
#include "platform/RegKey.h"
#include "platform/ShellService.h"
#include "tests/common/ScratchRegistryHome.h"
#include "tests/common/TestSupport.h"
#include "uikit/CDlgGU.h"
#include "uikit/CKwMenu.h"
#include "uikit/QtTranslations.h"
#include "uikit/WindowMessages.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLockFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QWidget>

#include <atomic>
#include <functional>
#include <thread>

namespace toliva {
namespace {

using test::readValue;
using test::writeValue;

void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// The entries of a menu as data, flattened (submenus after their entry).
std::vector<unsigned> ids(const std::vector<PirnelMenuEntry>& entries) {
    std::vector<unsigned> out;
    for (const PirnelMenuEntry& e : entries) {
        out.push_back(e.id);
        for (const PirnelMenuEntry& s : e.submenu) out.push_back(s.id);
    }
    return out;
}

const PirnelMenuEntry* find(const std::vector<PirnelMenuEntry>& entries, unsigned id) {
    for (const PirnelMenuEntry& e : entries) {
        if (e.id == id && id != 0) return &e;
        if (const PirnelMenuEntry* s = find(e.submenu, id)) return s;
    }
    return nullptr;
}

class PirnelTest : public ::testing::Test {
protected:
    PirnelTest() {
        QImage screen(800, 600, QImage::Format_RGB32);
        screen.fill(QColor(40, 90, 200));
        desktop = std::make_unique<FakeDesktop>(QRect(0, 0, 800, 600), screen);
        FakeWindow w;
        w.id = 7;
        w.rect = CaptureRect{100, 100, 300, 250};
        desktop->windows.push_back(w);
    }
    void SetUp() override { qputenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit()); }
    void TearDown() override {
        dlg.reset();
        qunsetenv("XDG_RUNTIME_DIR");
    }

    CPirnelDlg& make(bool autoStart = false) {
        CPirnelDlg::Options options;
        options.programFolder = programFolder();
        options.tempFolder = home.path() + QStringLiteral("/Temp/");
        options.programPath = QStringLiteral("/opt/Pirnel");
        options.ui.languageNumber = language;
        options.autoStart = autoStart;
        options.firstCaptureDelay = false;
        options.lock = &lock;
        dlg = std::make_unique<CPirnelDlg>(*desktop, options);
        QObject::connect(dlg.get(), &CPirnelDlg::finished, [this] { ++finished; });
        dlg->trackMenu = [this](CKwMenu&, const QPoint&) {
            ++menusTracked;
            return menuAnswer;
        };
        dlg->runSettings = [this](CDlgGU& d) {
            settingsRuns.push_back(d.pageFolder);
            if (onSettings) onSettings(d);
            return settingsAnswer;
        };
        dlg->OnCreate();
        dlg->OnInitDialog();
        return *dlg;
    }
    // A click on the frozen screen, which selects what lies under it.
    void clickToSelect() {
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, QPointF(150, 150), QPointF(150, 150), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(dlg->captureWindow(), &event);
        }
        settle();
    }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, k, mods);
        QCoreApplication::sendEvent(dlg->captureWindow(), &press);
        settle();
    }

    test::ScratchFolder home;
    test::ScratchRegistryHome registry{home.path()};
    MemoryClipboardService clipboard;
    ScopedClipboardService clipboardGuard{&clipboard};
    RecordingShellService shell;
    ScopedShellService shellGuard{&shell};
    RecordingMessageSink messages;
    ScopedMessageSink messageGuard{&messages};
    CaptureWindowLock lock{home.file(QStringLiteral("capture.lock"))};
    std::unique_ptr<FakeDesktop> desktop;
    std::unique_ptr<CPirnelDlg> dlg;
    int language = 1;
    int finished = 0;
    int menusTracked = 0;
    unsigned menuAnswer = 0;
    int settingsAnswer = IDCANCEL;
    std::vector<QString> settingsRuns;
    std::function<void(CDlgGU&)> onSettings;
};

TEST_F(PirnelTest, EscEndsTheCaptureWithoutAnImageAndTheProgramWaitsInTheTray) {
    CPirnelDlg& d = make();
    ASSERT_TRUE(d.captureWindow()->captureRunning());
    EXPECT_TRUE(IsCaptureWindowOpen(home.file(QStringLiteral("capture.lock"))) || lock.held());
    key(Qt::Key_Escape);
    EXPECT_FALSE(d.captureWindow()->captureRunning());
    EXPECT_EQ(readValue(kCaptureRegKey, kCaptureStateValue), CaptureStateNothing);
    EXPECT_EQ(readValue(kCaptureRegKey, kCaptureCallerValue), 0);
    EXPECT_FALSE(lock.held());
    EXPECT_TRUE(d.inTray());
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(clipboard.writes, 0);
    // Ending again changes nothing.
    writeValue(kCaptureRegKey, kCaptureStateValue, 9);
    d.OnCancel();
    EXPECT_EQ(readValue(kCaptureRegKey, kCaptureStateValue), 9);
}

TEST_F(PirnelTest, EnterCopiesTheCandidateAndTheCaptureEndsAsTaken) {
    CPirnelDlg& d = make();
    key(Qt::Key_Return);
    ASSERT_TRUE(clipboard.hasImage());
    // Nothing was highlighted yet: the whole image.
    EXPECT_EQ(clipboard.image().size(), QSize(800, 600));
    EXPECT_EQ(readValue(kCaptureRegKey, kCaptureStateValue), CaptureStateTaken);
    EXPECT_TRUE(d.inTray());

    // The next capture starts afresh: its Esc is no image.
    d.BeginCapture();
    ASSERT_TRUE(d.captureWindow()->captureRunning());
    EXPECT_FALSE(d.imageDelivered());
    key(Qt::Key_Escape);
    EXPECT_EQ(readValue(kCaptureRegKey, kCaptureStateValue), CaptureStateNothing);
}

TEST_F(PirnelTest, TheEditorsCaptureGetsTheTwoButtonBarAndEndsTheProgramWithRunBackgroundOff) {
    writeValue(kPirnelKey, QStringLiteral("RunBackground"), 0);
    writeValue(kCaptureRegKey, kCaptureCallerValue, CaptureByMain);
    writeValue(kCaptureRegKey, kCaptureStateValue, CaptureStatePending);
    CPirnelDlg& d = make();
    ASSERT_EQ(d.captureWindow()->callerCode(), CaptureByMain);
    d.ShowToolbar(true);
    ASSERT_NE(d.currentBar(), nullptr);
    EXPECT_EQ(d.currentBar()->width(), 160);
    EXPECT_EQ(d.currentBar()->code(1), SNAPCMD_TO_MAIN);
    // The hand-over button: the clipboard and the hand-over picture only.
    d.deliverCapture(SNAPCMD_TO_MAIN);
    settle();
    EXPECT_TRUE(clipboard.hasImage());
    EXPECT_TRUE(shell.programs.empty());
    EXPECT_EQ(TakeCaptureHandoverPicture().size(), QSize(800, 600));
    EXPECT_EQ(readValue(kCaptureRegKey, kCaptureStateValue), CaptureStateTaken);
    EXPECT_EQ(readValue(kCaptureRegKey, kCaptureCallerValue), 0);
    EXPECT_EQ(finished, 1);
}

TEST_F(PirnelTest, AStartAtLogOnEndsItsCaptureAtOnce) {
    struct Case {
        int runBackground;
        int finished;
        bool inTray;
    };
    for (const Case c : {Case{1, 0, true}, Case{0, 1, false}}) {
        writeValue(kPirnelKey, QStringLiteral("RunBackground"), c.runBackground);
        writeValue(kCaptureRegKey, kCaptureStateValue, CaptureStatePending);
        finished = 0;
        CPirnelDlg& d = make(true);
        EXPECT_FALSE(d.captureWindow()->captureRunning());
        EXPECT_EQ(readValue(kCaptureRegKey, kCaptureStateValue), CaptureStateNothing);
        EXPECT_EQ(finished, c.finished) << c.runBackground;
        EXPECT_EQ(d.inTray(), c.inTray) << c.runBackground;
    }
}

TEST_F(PirnelTest, TheBarsCloseButtonEndsWithoutAnImageAndTheTraysExitEndsTheProgram) {
    CPirnelDlg& d = make();
    d.ShowToolbar(true);
    ASSERT_NE(d.currentBar(), nullptr);
    EXPECT_EQ(d.currentBar()->width(), 520);
    d.closeCaptureWithoutImage();
    settle();
    EXPECT_EQ(readValue(kCaptureRegKey, kCaptureStateValue), CaptureStateNothing);
    EXPECT_TRUE(d.inTray());
    // From the tray: exit.
    menuAnswer = kMenuExit;
    d.OnTrayNotify();
    settle();
    EXPECT_EQ(menusTracked, 1);
    EXPECT_EQ(finished, 1);
}

// With no system tray to hold the icon, the program waits in a window that
// captures, opens the tray's menu (settings, Help, Exit), says how to quit,
// and ends the program when it is closed.
TEST_F(PirnelTest, WithoutATrayTheProgramWaitsInAWindowThatSaysHowToQuit) {
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    for (const int lan : {1, 2}) {
        SCOPED_TRACE(lan);
        language = lan;
        finished = 0;
        menusTracked = 0;
        CPirnelDlg& d = make();
        EXPECT_EQ(d.backgroundWindow(), nullptr);
        key(Qt::Key_Return);
        ASSERT_TRUE(clipboard.hasImage());
        QWidget* window = d.backgroundWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        const QString note = window->findChild<QLabel*>(QStringLiteral("note"))->text();
        EXPECT_TRUE(note.contains(lan == 2 ? QStringLiteral("退出") : QStringLiteral("Exit"))) << note.toStdString();
        window->adjustSize();
        window->grab().save(QDir(test::screenshotFolder()).filePath(QStringLiteral("pirnel_no_tray_%1.png").arg(lan)));

        // Capture from the window: it steps aside, and comes back after.
        window->findChild<QPushButton*>(QStringLiteral("capture"))->click();
        EXPECT_TRUE(d.captureWindow()->captureRunning());
        EXPECT_FALSE(window->isVisible());
        key(Qt::Key_Escape);
        EXPECT_TRUE(window->isVisible());

        // Its menu is the tray's, Help and Exit among the entries.
        menuAnswer = 0;
        window->findChild<QPushButton*>(QStringLiteral("menu"))->click();
        EXPECT_EQ(menusTracked, 1);
        const std::vector<PirnelMenuEntry> tray = d.TrayMenuEntries();
        EXPECT_NE(find(tray, kMenuHelp), nullptr);
        EXPECT_NE(find(tray, kMenuExit), nullptr);

        // Closing the window ends the program.
        EXPECT_EQ(finished, 0);
        window->close();
        settle();
        EXPECT_EQ(finished, 1);
        dlg.reset();
    }
}

TEST_F(PirnelTest, TheTrayMenuBeginsACaptureAndSwitchesTheOptions) {
    CPirnelDlg& d = make();
    key(Qt::Key_Escape);
    std::vector<PirnelMenuEntry> tray = d.TrayMenuEntries();
    EXPECT_EQ(ids(tray), (std::vector<unsigned>{1, 257, 769, 258, 259, 513, 2}));
    EXPECT_TRUE(find(tray, kMenuRunAtStart)->checked);
    EXPECT_TRUE(find(tray, kMenuRunBackground)->checked);
    EXPECT_EQ(find(tray, kMenuCapture)->text, QStringLiteral("Capture"));

    menuAnswer = kMenuRunBackground;
    d.OnTrayNotify();
    EXPECT_EQ(readValue(kPirnelKey, QStringLiteral("RunBackground")), 0);
    menuAnswer = kMenuRunAtStart;
    d.OnTrayNotify();
    EXPECT_EQ(readValue(kPirnelKey, QStringLiteral("RunAtStart")), 0);
    tray = d.TrayMenuEntries();
    EXPECT_FALSE(find(tray, kMenuRunAtStart)->checked);
    EXPECT_FALSE(find(tray, kMenuRunBackground)->checked);

    menuAnswer = kMenuCapture;
    d.OnTrayNotify();
    EXPECT_TRUE(d.captureWindow()->captureRunning());
    // The capture ends; with RunBackground now off the program ends.
    key(Qt::Key_Escape);
    EXPECT_EQ(finished, 1);
}

TEST_F(PirnelTest, TheCaptureMenuOffersTheStrokeCommandsOnlyWhenTheyCanAct) {
    CPirnelDlg& d = make();
    std::vector<PirnelMenuEntry> menu = d.CaptureMenuEntries();
    EXPECT_EQ(find(menu, kMenuDeleteStrokes), nullptr);
    EXPECT_EQ(find(menu, kMenuUndoStroke), nullptr);
    EXPECT_EQ(find(menu, kMenuRedoStroke), nullptr);
    EXPECT_EQ(find(menu, kMenuHotKey)->icon, QStringLiteral("menu\\HotKey"));
    // The pen submenu marks the current colour and width.
    EXPECT_TRUE(find(menu, 2048)->checked);
    EXPECT_TRUE(find(menu, 2066)->checked);
    EXPECT_FALSE(find(menu, 2064)->checked);

    // A colour chosen in the menu arms the pen and is kept.
    menuAnswer = 2051;
    d.ShowContextMenu();
    EXPECT_EQ(menusTracked, 1);
    EXPECT_EQ(d.penState(), PenArmed);
    EXPECT_EQ(readValue(kPirnelKey, QStringLiteral("HL_Color")), 3);
    EXPECT_TRUE(find(d.CaptureMenuEntries(), 2051)->checked);
    // Help from the menu: a missing file is reported with its path.
    menuAnswer = kMenuHelp;
    d.ShowContextMenu();
    ASSERT_EQ(shell.documents.size(), 1u);
    EXPECT_TRUE(shell.documents[0].endsWith(QStringLiteral("Help/en/PirnelHelp.pdf")));
}

TEST_F(PirnelTest, HelpThatIsMissingIsReportedWithItsPath) {
    CPirnelDlg& d = make();
    shell.forcedResult = ShellFileNotFound;
    d.OpenHelp(QStringLiteral("PirnelHelp.pdf"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.startsWith(QStringLiteral("The help file cannot be found: ")));
    EXPECT_TRUE(messages.shown[0].text.endsWith(QStringLiteral("Help/en/PirnelHelp.pdf")));
    shell.forcedResult = ShellOpened;
    d.OpenHelp(QStringLiteral("PirnelHelp.pdf"));
    EXPECT_EQ(messages.shown.size(), 1u);
    // The help is shipped in both languages.
    const QString folder = programFolder() + QStringLiteral("Help/");
    for (const char* language : {"en", "cn"})
        EXPECT_TRUE(
            test::readFile(folder + QLatin1String(language) + QStringLiteral("/PirnelHelp.pdf")).startsWith("%PDF"))
            << language;
}

TEST_F(PirnelTest, TheHotKeyPageShowsAnUnknownKeyAsNoneAndStoresTheChoice) {
    writeValue(kPirnelKey, QStringLiteral("GHotKey_VK"), 0x70);  // F1: not on the page
    CPirnelDlg& d = make();
    int shownChoice = -1;
    onSettings = [&](CDlgGU& dlg) {
        shownChoice = dlg.propertyList.GetItemChoice(0, 3);
        EXPECT_TRUE(dlg.propertyList.GetItemBool(0, 0));   // Ctrl
        EXPECT_FALSE(dlg.propertyList.GetItemBool(0, 1));  // Shift
        EXPECT_TRUE(dlg.propertyList.GetItemBool(0, 2));   // Alt
        EXPECT_EQ(dlg.title, QStringLiteral("Capture Hot Key"));
    };
    settingsAnswer = IDOK;
    d.EditHotKeySettings();
    EXPECT_EQ(shownChoice, 0);
    EXPECT_EQ(settingsRuns, std::vector<QString>{QStringLiteral("hot_key")});
    // OK with the page as shown: the key becomes none.
    EXPECT_EQ(readValue(kPirnelKey, QStringLiteral("GHotKey_VK")), 0);
    EXPECT_FALSE(d.hotKeyRegistered());

    // A new choice: Shift+Ctrl+S.
    onSettings = [&](CDlgGU& dlg) {
        dlg.SetItemBool(0, 1, true);
        dlg.SetItemBool(0, 2, false);
        dlg.GetOrAddItem(0, 3)->choice = HotKeyChoiceOf('S');
    };
    d.EditHotKeySettings();
    EXPECT_EQ(readValue(kPirnelKey, QStringLiteral("GHotKey_VK")), 'S');
    EXPECT_EQ(readValue(kPirnelKey, QStringLiteral("GHotKey_Shift")), 1);
    EXPECT_EQ(readValue(kPirnelKey, QStringLiteral("GHotKey_Alt")), 0);
    EXPECT_EQ(readValue(kPirnelKey, QStringLiteral("GHotKey_Ctrl")), 1);
    // Cancel stores nothing.
    settingsAnswer = IDCANCEL;
    onSettings = [&](CDlgGU& dlg) { dlg.GetOrAddItem(0, 3)->choice = 0; };
    d.EditHotKeySettings();
    EXPECT_EQ(readValue(kPirnelKey, QStringLiteral("GHotKey_VK")), 'S');
}

TEST_F(PirnelTest, TheHotKeyPageIsPicturedInBothLanguages) {
    const int kept = app().lanSel;
    for (const int lan : {1, 2}) {
        language = lan;
        app().lanSel = lan;  // as the program sets it at start
        CPirnelDlg& d = make();
        key(Qt::Key_Escape);
        QString title;
        onSettings = [&](CDlgGU& dlg) {
            title = dlg.title;
            dlg.show();
            settle();
            dlg.grab().save(
                test::screenshotFolder() +
                QStringLiteral("pirnel_hotkey_%1.png").arg(lan == 2 ? QStringLiteral("cn") : QStringLiteral("en")));
            dlg.hide();
        };
        d.EditHotKeySettings();
        EXPECT_EQ(title, lan == 2 ? QStringLiteral("截图快捷键") : QStringLiteral("Capture Hot Key"));
    }
    app().lanSel = kept;
}

// A settings page opened during a capture shows over the frozen screen (on
// an X server the capture window is put below it: the journeys of
// tests/x11 look at the stacking) and has the keys; the command bar steps
// aside. Afterwards the capture goes on with its keys and its bar.
TEST_F(PirnelTest, ADialogDuringACaptureIsNotHiddenUnderTheFrozenScreen) {
    CPirnelDlg& d = make();
    ASSERT_TRUE(d.captureWindow()->isVisible());
    ASSERT_EQ(QWidget::keyboardGrabber(), d.captureWindow());
    // A click selects: the bar shows.
    clickToSelect();
    ASSERT_TRUE(d.captureWindow()->selectionDone());
    ASSERT_NE(d.currentBar(), nullptr);
    ASSERT_TRUE(d.currentBar()->isVisible());
    bool frozenScreenShown = false, barShown = true;
    QWidget* grabber = d.captureWindow();
    onSettings = [&](CDlgGU&) {
        frozenScreenShown = d.captureWindow()->isVisible();
        barShown = d.currentBar()->isVisible();
        grabber = QWidget::keyboardGrabber();
    };
    menuAnswer = kMenuHotKey;
    d.ShowContextMenu();
    EXPECT_EQ(settingsRuns.size(), 1u);
    EXPECT_TRUE(frozenScreenShown);
    EXPECT_FALSE(barShown);
    EXPECT_NE(grabber, d.captureWindow());
    // The capture goes on.
    EXPECT_TRUE(d.captureWindow()->captureRunning());
    EXPECT_TRUE(d.captureWindow()->isVisible());
    EXPECT_EQ(QWidget::keyboardGrabber(), d.captureWindow());
    EXPECT_TRUE(d.currentBar()->isVisible());
    key(Qt::Key_Escape);
    EXPECT_EQ(readValue(kCaptureRegKey, kCaptureStateValue), CaptureStateNothing);
}

// A message opened from a settings page (its help link, the help file
// missing) belongs to the page: when it closes, the page that is still open
// keeps the keys and the capture window does not take them back; it does
// when the page closes. The page and the message are owned by the windows
// they show over, and the messages carry the program's name.
TEST_F(PirnelTest, AMessageFromASettingsPageLeavesThePageTheKeys) {
    struct OwnerSink : MessageSink {
        int show(const QString&, const QString& caption, unsigned, void* owner) override {
            captions.push_back(caption);
            owners.push_back(static_cast<QWidget*>(owner));
            grabbers.push_back(QWidget::keyboardGrabber());
            return IDOK;
        }
        std::vector<QString> captions;
        std::vector<QWidget*> owners, grabbers;
    } shown;
    CPirnelDlg& d = make();
    PirnelMessageSink pirnelMessages(shown, [&d] { return d.dialogOwner(); });
    ScopedMessageSink sinkGuard(&pirnelMessages);
    ASSERT_EQ(QWidget::keyboardGrabber(), d.captureWindow());
    // A click selects: the bar shows.
    clickToSelect();
    ASSERT_NE(d.currentBar(), nullptr);
    shell.forcedResult = ShellFileNotFound;
    QWidget* pageOwner = nullptr;
    QWidget* grabberAfterMessage = d.captureWindow();
    bool barAfterMessage = true;
    onSettings = [&](CDlgGU& page) {
        pageOwner = page.parentWidget();
        SendWindowMessage(&page, WM_PROPERTY_ITEM_CLICK, 5, 0);
        grabberAfterMessage = QWidget::keyboardGrabber();
        barAfterMessage = d.currentBar() && d.currentBar()->isVisible();
    };
    menuAnswer = kMenuOcr;
    d.ShowContextMenu();
    shell.forcedResult = 0;
    EXPECT_EQ(pageOwner, d.captureWindow());
    ASSERT_EQ(shown.captions.size(), 1u);
    EXPECT_EQ(shown.captions[0], QStringLiteral("Pirnel"));
    // Pages run here without a modal loop: the message goes over the capture window.
    EXPECT_EQ(shown.owners[0], d.captureWindow());
    EXPECT_NE(shown.grabbers[0], d.captureWindow());
    EXPECT_NE(grabberAfterMessage, d.captureWindow()) << "the closing message gave the capture the keys";
    EXPECT_FALSE(barAfterMessage);
    // The page closed: the capture has the keys again, and its bar.
    EXPECT_EQ(QWidget::keyboardGrabber(), d.captureWindow());
    EXPECT_TRUE(d.currentBar()->isVisible());
    // Between captures the messages belong to no window.
    key(Qt::Key_Escape);
    EXPECT_EQ(d.dialogOwner(), nullptr);
}

TEST_F(PirnelTest, TheRecognitionPageEditsTheEditorsSettings) {
    CPirnelDlg& d = make();
    QString shownFolder;
    onSettings = [&](CDlgGU& dlg) {
        shownFolder = dlg.propertyList.GetItemText(0, 3, false);
        EXPECT_DOUBLE_EQ(dlg.propertyList.GetItemDouble(0, 1), 1.0);
        dlg.GetOrAddItem(0, 0)->choice = 2;
        ParseItemValue(*dlg.GetOrAddItem(0, 1), QStringLiteral("2.5"));
        ParseItemValue(*dlg.GetOrAddItem(0, 2), QStringLiteral("token-1"));
        ParseItemValue(*dlg.GetOrAddItem(0, 3), home.path());
    };
    settingsAnswer = IDOK;
    d.EditOcrSettings();
    EXPECT_EQ(settingsRuns, std::vector<QString>{QStringLiteral("OCR")});
    // No folder stored: the program's temporary folder is shown.
    EXPECT_EQ(shownFolder, home.path() + QStringLiteral("/Temp/"));
    const QString ocr = QStringLiteral("Software\\Toliva\\OCR");
    EXPECT_EQ(readValue(ocr, QStringLiteral("SerOpt")), 2);
    RegKey key;
    OpenRegKey(ocr, key);
    float wait = 0;
    ReadRegFloat(key, QStringLiteral("WaitSec"), wait, 0);
    EXPECT_FLOAT_EQ(wait, 2.5f);
    QString text;
    ReadRegString(key, QStringLiteral("SimpleTeX_token"), text, QString());
    EXPECT_EQ(text, QStringLiteral("token-1"));
    ReadRegString(key, QStringLiteral("LocalPath"), text, QString());
    EXPECT_EQ(text, home.path());

    // The "Desktop" and "Work folder" links leave their names in the field;
    // the folder each names is stored.
    struct Case {
        QString field, stored;
    };
    for (const Case& c : {Case{QStringLiteral("#Desktop#"), desktopFolder()},
                          Case{QStringLiteral("#WorkPath#"), home.path() + QStringLiteral("/Temp")}}) {
        SCOPED_TRACE(c.field.toStdString());
        onSettings = [&](CDlgGU& dlg) { dlg.propertyList.SetItemText(0, 3, c.field); };
        d.EditOcrSettings();
        ReadRegString(key, QStringLiteral("LocalPath"), text, QString());
        EXPECT_EQ(text, c.stored);
    }
}

TEST_F(PirnelTest, EveryHelpEntryOpensTheShippedDocumentOfTheLanguage) {
    // The menus' help and the recognition page's two links, as the editor's
    // recognition page has them: the help of the language and the web
    // service's page about its programming interface.
    for (const int lanSel : {1, 2}) {
        SCOPED_TRACE(lanSel);
        language = lanSel;
        const QString code = lanSel == 2 ? QStringLiteral("cn") : QStringLiteral("en");
        CPirnelDlg& d = make();
        shell.documents.clear();
        shell.urls.clear();
        menuAnswer = kMenuHelp;
        d.ShowContextMenu();
        d.OnTrayNotify();
        onSettings = [](CDlgGU& dlg) {
            SendWindowMessage(&dlg, WM_PROPERTY_ITEM_CLICK, 5, 0);
            SendWindowMessage(&dlg, WM_PROPERTY_ITEM_CLICK, 6, 0);
            SendWindowMessage(&dlg, WM_PROPERTY_ITEM_CLICK, 4, 0);  // not a link
        };
        menuAnswer = kMenuOcr;
        d.ShowContextMenu();
        onSettings = nullptr;
        const QString folder = programFolder() + QStringLiteral("Help/") + code;
        EXPECT_EQ(shell.documents, (std::vector<QString>{folder + QStringLiteral("/PirnelHelp.pdf"),
                                                         folder + QStringLiteral("/PirnelHelp.pdf"),
                                                         folder + QStringLiteral("/OCR_Help.pdf")}));
        for (const QString& path : shell.documents)
            EXPECT_TRUE(test::readFile(path).startsWith("%PDF-")) << path.toStdString();
        EXPECT_EQ(shell.urls, std::vector<QString>{RecognitionServiceApiPage()});
        EXPECT_TRUE(messages.shown.empty());
        dlg.reset();
    }
}

// With no program on the desktop that opens a PDF document, each help entry
// says so and where the file is, in the language of the program, once its
// opener has given up.
TEST_F(PirnelTest, HelpWithoutAViewerSaysWhereTheFileIs) {
    for (const int lanSel : {1, 2}) {
        SCOPED_TRACE(lanSel);
        language = lanSel;
        const QString code = lanSel == 2 ? QStringLiteral("cn") : QStringLiteral("en");
        CPirnelDlg& d = make();
        shell.laterResult = ShellNoAssociation;
        const struct {
            const char* name;
            const char* file;
            std::function<void()> take;
        } entries[] = {
            {"the capture menu's help", "PirnelHelp.pdf",
             [&] {
                 menuAnswer = kMenuHelp;
                 d.ShowContextMenu();
             }},
            {"the tray menu's help", "PirnelHelp.pdf",
             [&] {
                 menuAnswer = kMenuHelp;
                 d.OnTrayNotify();
             }},
            {"the recognition page's help link", "OCR_Help.pdf",
             [&] {
                 onSettings = [](CDlgGU& dlg) { SendWindowMessage(&dlg, WM_PROPERTY_ITEM_CLICK, 5, 0); };
                 menuAnswer = kMenuOcr;
                 d.ShowContextMenu();
                 onSettings = nullptr;
             }},
        };
        for (const auto& entry : entries) {
            SCOPED_TRACE(entry.name);
            shell.documents.clear();
            messages.shown.clear();
            entry.take();
            ASSERT_EQ(shell.documents.size(), 1u);
            const QString path = programFolder() + QStringLiteral("Help/") + code + u'/' + QLatin1String(entry.file);
            EXPECT_EQ(shell.documents[0], path);
            const QDeadlineTimer patience(test::kPatientWaitMs);
            while (messages.shown.empty() && !patience.hasExpired()) QCoreApplication::processEvents();
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].text,
                      NoViewerHelpText(code, QStringLiteral("ALL_MSG.xml"), QStringLiteral("gMSG_4"), path));
            EXPECT_TRUE(messages.shown[0].text.endsWith(path));
        }
        shell.laterResult = 0;
        dlg.reset();
    }
}

TEST_F(PirnelTest, ASecondStartBeginsACaptureInTheRunningCopyAndEnds) {
    CPirnelApp first(PirnelStart{}, &lock);
    ASSERT_TRUE(first.InitInstance(desktop.get()));
    ASSERT_NE(first.dialog(), nullptr);
    // The start's capture (after the first capture's wait) is cancelled.
    ASSERT_TRUE(first.dialog()->captureWindow()->captureRunning());
    first.dialog()->closeCaptureWithoutImage();
    settle();
    ASSERT_FALSE(first.dialog()->captureWindow()->captureRunning());

    // The second copy asks from another thread, as another process would.
    bool answered = false;
    std::thread second([&] { answered = SignalRunningCopy(SingleInstanceSocketPath(), test::kPatientWaitMs); });
    const QDeadlineTimer deadline(test::kPatientWaitMs);
    while (!first.dialog()->captureWindow()->captureRunning() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    second.join();
    EXPECT_TRUE(answered);
    EXPECT_TRUE(first.dialog()->captureWindow()->captureRunning());
    first.ExitInstance(0);
}

// Another user of the machine cannot make the program end at start as if a
// first copy ran: its socket lies in a folder only this user can enter, and
// whatever lies under the socket's name in the shared temporary folder is
// not in the way. A second start still finds the first copy there.
TEST_F(PirnelTest, AStartIsNotStoppedByWhatOthersLeftInTheTemporaryFolder) {
    test::ScratchFolder temp;
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR"), savedTemp = qgetenv("TMPDIR");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    const QString socketPath = SingleInstanceSocketPath();
    // A folder that cannot be removed in the socket name's place, as if
    // another user had made it.
    ASSERT_TRUE(QDir().mkpath(temp.file(QFileInfo(socketPath).fileName()) + QStringLiteral("/inside")));
    EXPECT_NE(QFileInfo(socketPath).absolutePath(), temp.path());
    EXPECT_EQ(QFileInfo(socketPath).absolutePath(), PrivateRuntimeFolder());

    {
        CPirnelApp first(PirnelStart{}, &lock);
        EXPECT_TRUE(first.InitInstance(desktop.get()));
        std::atomic<bool> answered{false}, asked{false};
        std::thread second([&] {
            answered = SignalRunningCopy(SingleInstanceSocketPath(), test::kPatientWaitMs);
            asked = true;
        });
        const QDeadlineTimer deadline(test::kPatientWaitMs);
        while (!asked && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        second.join();
        EXPECT_TRUE(answered);
        first.ExitInstance(0);
    }
    if (savedRuntime.isNull()) qunsetenv("XDG_RUNTIME_DIR");
    else qputenv("XDG_RUNTIME_DIR", savedRuntime);
    if (savedTemp.isNull()) qunsetenv("TMPDIR");
    else qputenv("TMPDIR", savedTemp);
}

// The lock that tells the waiting editor a capture window is open lies where
// the sockets lie, in a folder only this user can enter. Without a runtime
// folder, whatever another user plants under its name in the shared
// temporary folder (a lock of a live process, a folder, a file that cannot
// be written) neither passes for an open capture window nor keeps the
// capture from taking the lock.
TEST_F(PirnelTest, WhatOthersPlantInTheTemporaryFolderNeitherOpensNorBlocksTheCaptureLock) {
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR"), savedTemp = qgetenv("TMPDIR");
    qunsetenv("XDG_RUNTIME_DIR");
    enum Planted { LiveLock, Folder, ReadOnlyFile };
    for (const Planted planted : {LiveLock, Folder, ReadOnlyFile}) {
        SCOPED_TRACE(int(planted));
        test::ScratchFolder temp;
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        const QString shared = temp.file(QStringLiteral("pirnel-capture.lock"));
        QLockFile other(shared);
        if (planted == LiveLock) {
            ASSERT_TRUE(other.tryLock(0));
        } else if (planted == Folder) {
            ASSERT_TRUE(QDir().mkpath(shared + QStringLiteral("/inside")));
        } else {
            QFile file(shared);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("not a lock");
            file.close();
            ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner));
        }
        EXPECT_EQ(QFileInfo(CaptureLockPath()).fileName(), QStringLiteral("pirnel-capture.lock"));
        EXPECT_EQ(QFileInfo(CaptureLockPath()).absolutePath(), PrivateRuntimeFolder());
        EXPECT_FALSE(IsCaptureWindowOpen());

        // The editor's capture, as the program makes its own lock.
        writeValue(kCaptureRegKey, kCaptureCallerValue, CaptureByMain);
        CPirnelDlg::Options options;
        options.programFolder = programFolder();
        options.tempFolder = home.path() + QStringLiteral("/Temp/");
        options.firstCaptureDelay = false;
        {
            CPirnelDlg capture(*desktop, options);
            capture.OnCreate();
            capture.OnInitDialog();
            ASSERT_TRUE(capture.captureWindow()->captureRunning());
            EXPECT_TRUE(IsCaptureWindowOpen());
            EXPECT_TRUE(messages.shown.empty());
            capture.closeCaptureWithoutImage();
            settle();
            EXPECT_FALSE(IsCaptureWindowOpen());
        }
        if (planted == ReadOnlyFile) QFile::setPermissions(shared, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    if (savedRuntime.isNull()) qunsetenv("XDG_RUNTIME_DIR");
    else qputenv("XDG_RUNTIME_DIR", savedRuntime);
    if (savedTemp.isNull()) qunsetenv("TMPDIR");
    else qputenv("TMPDIR", savedTemp);
}

// A lock the capture cannot take leaves the waiting editor blind to the
// capture window: for the editor's capture the user is told, with the
// lock's path; the capture runs all the same. The program's own capture has
// no one waiting and says nothing.
TEST_F(PirnelTest, ACaptureLockThatCannotBeTakenIsToldForTheEditorsCapture) {
    for (const int caller : {int(CaptureByMain), int(CaptureBySelf)}) {
        SCOPED_TRACE(caller);
        messages.shown.clear();
        writeValue(kCaptureRegKey, kCaptureCallerValue, caller);
        CaptureWindowLock other(home.file(QStringLiteral("capture.lock")));
        ASSERT_TRUE(other.acquire());
        CPirnelDlg& d = make();
        EXPECT_TRUE(d.captureWindow()->captureRunning());
        EXPECT_FALSE(lock.held());
        if (caller == CaptureByMain) {
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("lock file could not be taken")))
                << messages.shown[0].text.toStdString();
            EXPECT_TRUE(messages.shown[0].text.endsWith(home.file(QStringLiteral("capture.lock"))));
        } else {
            EXPECT_TRUE(messages.shown.empty());
        }
        d.closeCaptureWithoutImage();
        settle();
        dlg.reset();
    }
}

// Qt's own buttons and dialogs speak the language the program takes its look
// from, from the start.
TEST_F(PirnelTest, QtsOwnTextsSpeakTheProgramsLanguage) {
    for (const auto& [lanSel, cancel] : {std::pair{"2", "取消"}, std::pair{"1", "Cancel"}}) {
        SCOPED_TRACE(lanSel);
        RegKey language;
        ASSERT_TRUE(OpenRegKey(kGablenLanguageKey, language));
        ASSERT_TRUE(WriteRegString(language, QStringLiteral("LanSel"), QString::fromLatin1(lanSel)));
        CPirnelApp program(PirnelStart{}, &lock);
        ASSERT_TRUE(program.InitInstance(desktop.get()));
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), cancel);
        program.dialog()->closeCaptureWithoutImage();
        settle();
        program.ExitInstance(0);
    }
    ApplyQtLanguage(QStringLiteral("en"));
}

TEST_F(PirnelTest, TheCommandLineIsRead) {
    EXPECT_TRUE(ParsePirnelArguments({QStringLiteral("/run:auto")}).autoStart);
    EXPECT_TRUE(ParsePirnelArguments({QStringLiteral("run:auto")}).autoStart);
    EXPECT_FALSE(ParsePirnelArguments({QStringLiteral("Toliva")}).autoStart);
    EXPECT_TRUE(ParsePirnelArguments({QStringLiteral("Toliva")}).startedByEditor);
    EXPECT_FALSE(ParsePirnelArguments({}).startedByEditor);
}

}  // namespace
}  // namespace toliva
