// A new user's first start of the editor on an X server: a fresh home
// folder and the locale's language (LANG=en_US.UTF-8, then zh_CN.UTF-8), the
// main menu opened with the mouse and walked with the keyboard through real
// X events (xdotool), the language list used to switch the running program,
// Help > Check for updates asked of a server that does not answer, and F1
// opening the help of the language (through an xdg-open that notes what it
// was asked to open). The program runs from its own copy of the build's
// program folder. Pictures of the menus and the update dialog are left in
// screenshots/ to be looked at.
#include "JourneySupport.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTcpSocket>
#include <QUrl>

#include <cstdlib>

namespace toliva {
namespace {

using test::xdotool;

struct WindowBox {
    QString id;
    QRect rect;
    QImage picture;  // as it showed when it opened
};

// The share of pixels that differ between two pictures (1 when their sizes
// differ).
double differingShare(const QImage& a, const QImage& b) {
    if (a.isNull() || a.size() != b.size()) return 1.0;
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y);
    return double(differing) / (qint64(a.width()) * a.height());
}
// Menus in the same language look alike (a highlighted row at most differs);
// menus in two languages differ in most of their text.
constexpr double kAlike = 0.02, kUnlike = 0.04;

using test::WindowRect;

class FirstStartJourney : public test::EditorJourney {
protected:
    void SetUp() override {
        EditorJourney::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The program runs from a copy of the build's program folder.
        copyProgramFolder(QStringLiteral("first-start"));
        ASSERT_TRUE(opener.isValid());
        QFile script(opener.path() + QStringLiteral("/xdg-open"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$TOLIVA_JOURNEY_OPENED\"\n");
        script.close();
        ASSERT_TRUE(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        // The update check asks 127.0.0.1 on its port, where nothing may listen.
        QTcpSocket probe;
        probe.connectToHost(QStringLiteral("127.0.0.1"), 3310);
        ASSERT_FALSE(probe.waitForConnected(3000)) << "something listens on 127.0.0.1:3310";
    }
    void stop() { stopEditor(); }

    // Starts the copied program on a fresh home folder in the locale.
    void start(const QString& homeFolder, const char* locale) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TOLIVA_HOME"), homeFolder);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("LANG"), QString::fromLatin1(locale));
        // Documents open through xdg-open: this one notes what it was asked.
        env.insert(QStringLiteral("PATH"), opener.path() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("TOLIVA_JOURNEY_OPENED"), openedLog());
        test::KeepUpdateCheckLocal(env);
        startEditor(programs + QStringLiteral("/toliva"), {}, env);
    }

    QString openedLog() const { return opener.path() + QStringLiteral("/opened.txt"); }
    // F1 in the main window opens the help of the program's language: the
    // shipped PDF in the program's own folder.
    void pressF1AndExpectHelp(const QString& main, const char* language) {
        QFile::remove(openedLog());
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), main});
        keys({QStringLiteral("F1")});
        QString opened;
        const QDeadlineTimer deadline(kPollMs);
        while (opened.isEmpty() && !deadline.hasExpired()) {
            opened = QString::fromUtf8(test::readFile(openedLog())).trimmed();
            QThread::msleep(200);
        }
        ASSERT_FALSE(opened.isEmpty()) << "F1 opened nothing";
        const QString path = QUrl(opened).isLocalFile() ? QUrl(opened).toLocalFile() : opened;
        EXPECT_EQ(
            QFileInfo(path).canonicalFilePath(),
            QFileInfo(programs + QStringLiteral("/Help/%1/Help.pdf").arg(QLatin1String(language))).canonicalFilePath())
            << opened.toStdString();
        EXPECT_TRUE(test::readFile(path).startsWith("%PDF-")) << path.toStdString();
    }

    // The program's visible windows.
    QStringList windows() {
        QString found;
        xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                 QString::number(editor.processId())},
                &found);
        return found.isEmpty() ? QStringList() : found.split(QLatin1Char('\n'));
    }
    // Waits until the program shows count windows (or count more than
    // `besides`); the ones not in besides.
    QStringList waitForWindows(const QStringList& besides, int count) {
        const QDeadlineTimer deadline(kPollMs);
        while (!deadline.hasExpired() && editor.state() != QProcess::NotRunning) {
            QStringList fresh;
            for (const QString& id : windows())
                if (!besides.contains(id)) fresh << id;
            if (fresh.size() >= count) {
                waitForStill(WindowRect(fresh.first()));  // drawn
                return fresh;
            }
            QThread::msleep(200);
        }
        return {};
    }
    // Waits until only the main window shows.
    bool waitForMenusClosed() {
        const QDeadlineTimer deadline(kPollMs);
        while (!deadline.hasExpired() && editor.state() != QProcess::NotRunning) {
            if (windows().size() == 1) {
                waitForStill(QGuiApplication::primaryScreen()->geometry());
                return true;
            }
            QThread::msleep(200);
        }
        return false;
    }
    void keys(const QStringList& names) { EditorJourney::keys(names, 120); }
    // A picture of the screen's part, saved beside the tests.
    QImage shoot(const QRect& rect, const QString& name) {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen) return {};
        const QImage shot = screen->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height()).toImage();
        shot.save(test::screenshotFolder() + name);
        return shot;
    }
    // The main window's picture once it is drawn (not all black).
    void shootWindow(const QString& id, const QString& name) {
        const QDeadlineTimer deadline(kPollMs);
        for (;;) {
            const QImage shot = shoot(WindowRect(id), name);
            bool drawn = false;
            for (int y = 0; y < shot.height() && !drawn; y += 4)
                for (int x = 0; x < shot.width() && !drawn; x += 4) drawn = qGray(shot.pixel(x, y)) > 32;
            if (drawn || deadline.hasExpired()) return;
            QThread::msleep(300);
        }
    }
    // Opens the main menu with the tool bar's first button (the menu button
    // at the bar's left end, under the sheet) and returns its window.
    WindowBox openMainMenu(const QString& main) {
        const QRect frame = WindowRect(main);
        const QStringList before = windows();
        clickAt(frame.topLeft() + menuButton);
        const QStringList menus = waitForWindows(before, 1);
        if (menus.isEmpty()) return {};
        const QRect rect = WindowRect(menus.first());
        return {menus.first(), rect, shoot(rect, QStringLiteral("first-start-menu-%1.png").arg(++menusOpened))};
    }

    // Where the menu button lies in the main window: at the left end of the
    // tool bar, which sits above the symbol strip at the window's bottom.
    QPoint menuButton{17, kWindowSize.height() - 209};
    // A folder ahead on PATH holding the xdg-open that notes its argument.
    QTemporaryDir opener;
    int menusOpened = 0;
};

// The main menu's entries from the top: File, Edit, View, Export, Equation
// settings, Interface settings, the language list, the library panel, Help.
constexpr int kLanguageListDowns = 7;
constexpr int kHelpDowns = 9;
// Help's entries: About, Help, Recognition help, the web site, Check for updates.
constexpr int kCheckForUpdateDowns = 4;

TEST_F(FirstStartJourney, TheLocalesLanguageTheLanguageListAndAnUnreachableUpdateServer) {
    // English: the locale's language on a fresh home.
    QTemporaryDir englishHome;
    ASSERT_TRUE(englishHome.isValid());
    start(englishHome.path(), "en_US.UTF-8");
    QString main = waitForMainWindow();
    ASSERT_FALSE(main.isEmpty()) << "the editor's window did not appear";
    shootWindow(main, QStringLiteral("first-start-window-en.png"));
    // The automatic check that ran at start reached no server and said nothing.
    EXPECT_EQ(windows().size(), 1) << "a window besides the main window appeared at start";

    const WindowBox englishMenu = openMainMenu(main);
    ASSERT_FALSE(englishMenu.id.isEmpty()) << "the main menu did not open";
    // The language list opens (a greyed entry would not) and lists two.
    const QStringList withMenu = windows();
    keys(QStringList(kLanguageListDowns, QStringLiteral("Down")) << QStringLiteral("Right"));
    const QStringList languageList = waitForWindows(withMenu, 1);
    ASSERT_EQ(languageList.size(), 1) << "the language list did not open";
    const QRect listRect = WindowRect(languageList.first());
    shoot(englishMenu.rect.united(listRect), QStringLiteral("first-start-language-menu-en.png"));
    // Two entries: the list is as high as two of the main menu's ten rows
    // and its margins, far less than three.
    const int row = englishMenu.rect.height() / 11;
    EXPECT_LT(listRect.height(), 3 * row) << listRect.height() << " " << englishMenu.rect.height();

    // 中文, the second entry, switches the running program.
    keys({QStringLiteral("Down"), QStringLiteral("Return")});
    ASSERT_TRUE(waitForMenusClosed()) << "the menus stayed open after the choice";
    const WindowBox switchedMenu = openMainMenu(main);
    ASSERT_FALSE(switchedMenu.id.isEmpty());
    const QStringList withSwitched = windows();
    keys(QStringList(kLanguageListDowns, QStringLiteral("Down")) << QStringLiteral("Right"));
    const QStringList chineseList = waitForWindows(withSwitched, 1);
    ASSERT_EQ(chineseList.size(), 1);
    shoot(switchedMenu.rect.united(WindowRect(chineseList.first())),
          QStringLiteral("first-start-language-menu-switched-cn.png"));
    // The menu's texts changed language.
    EXPECT_GT(differingShare(switchedMenu.picture, englishMenu.picture), kUnlike);
    // Back to English: the first entry, which the opened list selects.
    keys({QStringLiteral("Return")});
    ASSERT_TRUE(waitForMenusClosed());
    const WindowBox backMenu = openMainMenu(main);
    ASSERT_FALSE(backMenu.id.isEmpty());
    EXPECT_LT(differingShare(backMenu.picture, englishMenu.picture), kAlike);

    // Help > Check for updates: the server cannot be reached, and the
    // dialog says so.
    const QStringList withBack = windows();
    keys(QStringList(kHelpDowns, QStringLiteral("Down")) << QStringLiteral("Right"));
    ASSERT_EQ(waitForWindows(withBack, 1).size(), 1) << "the Help submenu did not open";
    keys(QStringList(kCheckForUpdateDowns, QStringLiteral("Down")) << QStringLiteral("Return"));
    QString dialog;
    {
        const QDeadlineTimer deadline(kPollMs);
        while (dialog.isEmpty() && !deadline.hasExpired()) {
            xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                     QStringLiteral("^Check for updates$")},
                    &dialog);
            QThread::msleep(200);
        }
    }
    ASSERT_FALSE(dialog.isEmpty()) << "the update dialog did not appear";
    waitForStill(WindowRect(dialog.section(QLatin1Char('\n'), 0, 0)));
    const QImage updateShot = shoot(WindowRect(dialog.section(QLatin1Char('\n'), 0, 0)),
                                    QStringLiteral("first-start-update-unreachable-en.png"));
    EXPECT_FALSE(updateShot.isNull());
    keys({QStringLiteral("Escape")});
    // F1: the English help.
    pressF1AndExpectHelp(main, "en");
    stop();

    // Chinese: a fresh home with a Chinese locale starts in Chinese; its menu
    // is the one the live switch showed.
    QTemporaryDir chineseHome;
    ASSERT_TRUE(chineseHome.isValid());
    start(chineseHome.path(), "zh_CN.UTF-8");
    main = waitForMainWindow();
    ASSERT_FALSE(main.isEmpty());
    shootWindow(main, QStringLiteral("first-start-window-cn.png"));
    const WindowBox chineseMenu = openMainMenu(main);
    ASSERT_FALSE(chineseMenu.id.isEmpty());
    const QStringList withChinese = windows();
    keys(QStringList(kLanguageListDowns, QStringLiteral("Down")) << QStringLiteral("Right"));
    const QStringList list = waitForWindows(withChinese, 1);
    ASSERT_EQ(list.size(), 1);
    shoot(chineseMenu.rect.united(WindowRect(list.first())), QStringLiteral("first-start-language-menu-cn.png"));
    EXPECT_LT(differingShare(chineseMenu.picture, switchedMenu.picture), kAlike);
    EXPECT_GT(differingShare(chineseMenu.picture, englishMenu.picture), kUnlike);
    keys({QStringLiteral("Escape"), QStringLiteral("Escape")});
    ASSERT_TRUE(waitForMenusClosed());
    // F1: the Chinese help.
    pressF1AndExpectHelp(main, "cn");
    stop();
}

}  // namespace
}  // namespace toliva

int main(int argc, char** argv) { return toliva::test::RunJourneys(argc, argv); }
