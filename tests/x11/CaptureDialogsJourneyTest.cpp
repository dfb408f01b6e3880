// Every window a capture opens, and every window those open, as a user meets
// them on an X server, under a window manager (openbox) and without one, in
// English and in Chinese: each entry of the capture menu (as the program
// builds it) chosen with the keys, each button of the recognition settings
// page (as the program lays it out) clicked, Save with a name that exists and
// one that cannot be written, and a hand-over to a program that is not
// installed. Each window that opens must lie above the capture window and
// every other window of the program in the X server's stacking (and, under
// openbox, on top of its client list), have the keyboard, and close by keys
// typed straight away; the window it came from then has them again, and
// last the capture, whose colour keys must reach it. Messages carry the
// program's name. Runs under xvfb-run (tests/CMakeLists.txt).
#include "CaptureJourney.h"
#include "capture/PirnelDlg.h"
#include "capture/WindowTree.h"
#include "platform/AppContext.h"
#include "uikit/CDlgAMF.h"
#include "uikit/CDlgGU.h"
#include "uikit/WindowMessages.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <tuple>

namespace toliva {
namespace {

using test::absolutePlace;
using test::number;
using test::runTool;
using test::stackPosition;
using test::windowNumber;
using test::xdotool;

// What choosing an entry of the capture menu opens (the help: a message, as
// no program here opens PDF documents).
enum class Opens { Nothing, Page, Message, Submenu };

struct MenuRow {
    unsigned id;
    QString text;
    Opens opens;
};

// A button of the recognition settings page: where it lies in the page's
// window, and the item it reports (a link) or the kind of path button.
struct PageButton {
    QPoint centre;
    int item = -1;
    int pathKind = 0;
};

struct PageLayout {
    QSize size;
    std::vector<PageButton> buttons;
};

// A page that keeps the item of the last link clicked.
class LinkRecorder : public CDlgGU {
public:
    intptr_t OnWindowMessage(int message, intptr_t wParam, intptr_t lParam) override {
        if (message != WM_PROPERTY_ITEM_CLICK) return CDlgGU::OnWindowMessage(message, wParam, lParam);
        clicked = int(wParam);
        return 0;
    }
    int clicked = -1;
};

using Param = std::tuple<const char*, const char*>;

class CaptureDialogsJourney : public test::CaptureJourney, public ::testing::WithParamInterface<Param> {
protected:
    const char* desktop() const override { return std::get<0>(GetParam()); }
    const char* lanSel() const override { return std::get<1>(GetParam()); }
    int language() const { return QString::fromLatin1(lanSel()).toInt(); }

    // The capture menu's rows (separators left out) as the program builds
    // them before any stroke is drawn, in the language, built here in a
    // throwaway home.
    std::vector<MenuRow> captureMenu() {
        test::ThrowawayHome throwaway(programs + u'/');
        FakeDesktop desktop(QRect(0, 0, 800, 600), QImage());
        CaptureWindowLock lock(throwaway.path() + QStringLiteral("/capture.lock"));
        CPirnelDlg::Options options;
        options.programFolder = programs + u'/';
        options.tempFolder = throwaway.path() + u'/';
        options.ui.languageNumber = language();
        options.firstCaptureDelay = false;
        options.lock = &lock;
        CPirnelDlg dlg(desktop, options);
        std::vector<MenuRow> rows;
        for (const PirnelMenuEntry& e : dlg.CaptureMenuEntries()) {
            if (e.id == 0 && e.submenu.empty()) continue;
            Opens opens = Opens::Nothing;
            if (!e.submenu.empty()) opens = Opens::Submenu;
            else if (e.id == kMenuHotKey || e.id == kMenuOcr) opens = Opens::Page;
            else if (e.id == kMenuHelp) opens = Opens::Message;
            rows.push_back({e.id, e.text, opens});
        }
        return rows;
    }

    // The recognition settings page as the program lays it out: its size,
    // and every field that acts when pressed (the links, the path buttons).
    PageLayout recognitionPage() {
        test::ThrowawayHome throwaway(programs + u'/');
        app().lanSel = language();
        PageLayout layout;
        LinkRecorder page;
        page.widthFactor = 0.86f;
        page.heightFactor = 1.08f;
        page.pageFolder = QStringLiteral("OCR");
        for (int item = 0; item < 4; ++item) page.GetOrAddItem(0, item);
        page.OnInitDialog();
        layout.size = page.size();
        CDlgAMF* grid = page.Grid();
        if (!grid) return layout;
        // The page is laid out as the grid is drawn, which a hidden dialog is not.
        grid->RenderPage();
        for (int i = 0; i < 400; ++i) {
            const QRect box = grid->FieldRect(i);
            if (box.isEmpty()) continue;
            PageButton button;
            button.centre = grid->mapTo(&page, box.center());
            button.pathKind = grid->PathButtonKind(i);
            page.clicked = -1;
            if (button.pathKind == 0) grid->ActivateField(i, CDlgAMF::Activation::Space);
            button.item = page.clicked;
            if (button.pathKind != 0 || button.item >= 0) layout.buttons.push_back(button);
        }
        return layout;
    }

    bool overrideRedirect(const QString& id) {
        QString out;
        runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}, &out);
        return out.contains(QLatin1String("Override Redirect State: yes"));
    }
    // A window of the program that the window manager may manage (no menu,
    // no tip) and is none of those, once it shows.
    QString newDialog(qint64 pid, const QStringList& known) {
        QString id;
        pollUntil([&] {
            for (const QString& w : captureWindows(pid))
                if (!known.contains(w) && !overrideRedirect(w)) id = w;
            return !id.isEmpty();
        });
        return id;
    }
    QString title(const QString& id) {
        QString name;
        xdotool({QStringLiteral("getwindowname"), id}, &name);
        return name;
    }
    bool focused(const QString& id) {
        QString focus;
        xdotool({QStringLiteral("getwindowfocus")}, &focus);
        return windowNumber(focus) == windowNumber(id);
    }
    // The clients the window manager stacks, the lowest first.
    std::vector<unsigned long> clientStacking() {
        QString out;
        runTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}, &out);
        std::vector<unsigned long> ids;
        for (QString word : out.section(QLatin1Char('#'), 1).split(QLatin1Char(','))) {
            word = word.trimmed();
            if (word.startsWith(QLatin1String("0x"))) ids.push_back(windowNumber(word));
        }
        return ids;
    }
    // Whether the window lies above every other visible window of the
    // program that a window manager may manage, and above the capture
    // window, in the X server's stacking.
    bool aboveTheProgram(const QString& id, qint64 pid, QString* order) {
        const int at = stackPosition(id);
        *order = QStringLiteral("%1 at %2;").arg(id).arg(at);
        if (at < 0) return false;
        bool above = true;
        for (const QString& w : captureWindows(pid)) {
            // Menus and tips lie above everything while they show.
            if (w == id || (w != capture && overrideRedirect(w))) continue;
            const int other = stackPosition(w);
            *order += QStringLiteral(" %1 at %2").arg(w).arg(other);
            if (other >= 0 && other <= at) above = false;
        }
        return above;
    }
    // The window shows on top of the frozen screen and has the keyboard.
    void expectOnTop(const QString& id, const char* what) {
        SCOPED_TRACE(what);
        ASSERT_FALSE(id.isEmpty()) << what << " did not open";
        const qint64 pid = pirnel.processId();
        EXPECT_TRUE(visible(capture)) << "the frozen screen went away";
        QString order;
        EXPECT_TRUE(pollUntil([&] { return aboveTheProgram(id, pid, &order); }))
            << what << " does not lie on top: " << order.toStdString();
        EXPECT_LT(stackPosition(id), stackPosition(capture)) << what << " lies beneath the capture window";
        if (withWindowManager()) {
            EXPECT_TRUE(pollUntil([&] {
                const std::vector<unsigned long> clients = clientStacking();
                return !clients.empty() && clients.back() == windowNumber(id);
            })) << what
                << " is not on top of the window manager's stacking";
        }
        EXPECT_TRUE(pollUntil([&] { return focused(id); })) << what << " does not have the keyboard";
    }
    void expectClosed(const QString& id, const char* what) {
        EXPECT_TRUE(pollUntil([&] { return !captureWindows(pirnel.processId()).contains(id); }))
            << what << " stayed open";
    }
    // The capture has the keys back: its colour keys choose the pen's
    // colour, which it keeps in the registry.
    void expectCaptureHasTheKeys() {
        static const char* const kColourKeys[] = {"r", "g", "b", "y", "p"};
        colour = (colour + 1) % 5;
        keys({QLatin1String(kColourKeys[colour])});
        EXPECT_TRUE(pollUntil([&] {
            return registryDword(QStringLiteral("Software\\Pirnel"), QStringLiteral("HL_Color")) == colour;
        })) << "the capture did not get the keys back";
    }
    // Opens the capture menu with the bar's button; its window, found above
    // the capture window.
    QString openCaptureMenu() {
        const QStringList known = captureWindows(pirnel.processId());
        click(button(barPlace(520), 1));
        QString menu;
        pollUntil([&] {
            for (const QString& w : captureWindows(pirnel.processId()))
                if (!known.contains(w) && test::WindowRect(w).height() > 100) menu = w;
            return !menu.isEmpty();
        });
        EXPECT_FALSE(menu.isEmpty()) << "the capture menu did not open";
        if (!menu.isEmpty()) {
            EXPECT_LT(stackPosition(menu), stackPosition(capture)) << "the menu lies beneath the capture window";
        }
        return menu;
    }
    void expectProgramsName(const QString& id, const char* what) {
        EXPECT_EQ(title(id).toStdString(), "Pirnel") << what;
    }

    // Clicks each button of the recognition page: what opens lies on top
    // and closes by keys, and the page is on top with the keys again.
    void walkRecognitionPage(const QString& page, const PageLayout& layout) {
        ASSERT_FALSE(layout.buttons.empty()) << "the page has no buttons";
        const QRect placed = test::WindowRect(page);
        ASSERT_EQ(placed.size(), layout.size) << "the page is not as large as laid out here";
        const QPoint at = absolutePlace(page);
        const qint64 pid = pirnel.processId();
        bool helpMessage = false, folderDialog = false;
        for (const PageButton& b : layout.buttons) {
            SCOPED_TRACE(QStringLiteral("the page's button for item %1, path kind %2")
                             .arg(b.item)
                             .arg(b.pathKind)
                             .toStdString());
            const QStringList known = captureWindows(pid);
            click(at + b.centre);
            if (b.item == 5) {
                // The recognition help, which nothing here opens: a message.
                const QString message = newDialog(pid, known);
                expectOnTop(message, "the recognition help's message");
                expectProgramsName(message, "the recognition help's message");
                test::screenshot(name(QStringLiteral("capture-page-help-message")));
                keys({QStringLiteral("Return")});
                expectClosed(message, "the message");
                helpMessage = true;
            } else if (b.pathKind == 1) {
                const QString folders = newDialog(pid, known);
                expectOnTop(folders, "the folder dialog");
                test::screenshot(name(QStringLiteral("capture-page-folder-dialog")));
                keys({QStringLiteral("Escape")});
                expectClosed(folders, "the folder dialog");
                folderDialog = true;
            } else {
                QThread::msleep(1000);
            }
            expectOnTop(page, "the page again");
        }
        EXPECT_TRUE(helpMessage) << "no button of the page opened the help";
        EXPECT_TRUE(folderDialog) << "no button of the page browsed for a folder";
    }

    int colour = -1;
};

// Each entry of the capture menu, and each button of the pages it opens.
TEST_P(CaptureDialogsJourney, EveryWindowTheMenuOpensLiesAboveTheCaptureAndTakesTheKeys) {
    const std::vector<MenuRow> menu = captureMenu();
    const PageLayout recognition = recognitionPage();
    ASSERT_FALSE(menu.empty());
    setRegistryDword(QStringLiteral("Software\\Pirnel"), QStringLiteral("HL_Color"), 0);
    colour = 0;
    ASSERT_FALSE(selectWithPirnel(QString()).isEmpty());
    const qint64 pid = pirnel.processId();
    for (size_t row = 0; row < menu.size(); ++row) {
        const MenuRow& entry = menu[row];
        SCOPED_TRACE(entry.text.toStdString());
        const QStringList known = captureWindows(pid);
        const QString shownMenu = openCaptureMenu();
        ASSERT_FALSE(shownMenu.isEmpty());
        keys(QStringList(int(row) + 1, QStringLiteral("Down")) << QStringLiteral("Return"));
        switch (entry.opens) {
        case Opens::Nothing: break;
        case Opens::Submenu:
            // Its first entry: the first colour.
            keys({QStringLiteral("Return")});
            EXPECT_TRUE(pollUntil(
                [&] { return registryDword(QStringLiteral("Software\\Pirnel"), QStringLiteral("HL_Color")) == 0; }));
            colour = 0;
            break;
        case Opens::Page: {
            const QString page = newDialog(pid, known + QStringList{shownMenu});
            expectOnTop(page, "the settings page");
            test::screenshot(name(QStringLiteral("capture-menu-page-%1").arg(entry.id)));
            if (entry.id == kMenuOcr) walkRecognitionPage(page, recognition);
            // Esc closes the page, not the capture.
            keys({QStringLiteral("Escape")});
            expectClosed(page, "the settings page");
            break;
        }
        case Opens::Message: {
            const QString message = newDialog(pid, known + QStringList{shownMenu});
            expectOnTop(message, "the help's message");
            expectProgramsName(message, "the help's message");
            test::screenshot(name(QStringLiteral("capture-menu-help-message")));
            keys({QStringLiteral("Return")});
            expectClosed(message, "the help's message");
            break;
        }
        }
        ASSERT_TRUE(visible(capture)) << "the capture ended";
        barOnTop(pid, 520, QString());
        expectCaptureHasTheKeys();
    }
    // The pen is armed by the colour keys: Esc puts it down, Esc again ends
    // the capture.
    keys({QStringLiteral("Escape")});
    QThread::msleep(300);
    keys({QStringLiteral("Escape")});
    EXPECT_TRUE(pollUntil([&] { return captureState() == CaptureStateNothing; }));
}

// Save: the file dialog, its question before replacing a file, and the
// message about a picture that could not be written.
TEST_P(CaptureDialogsJourney, SavesDialogsAndMessagesLieAboveTheCaptureAndTakeTheKeys) {
    const QString existing = out.path() + QStringLiteral("/existing.png");
    ASSERT_TRUE(test::writeFile(existing, "kept"));
    ASSERT_FALSE(selectWithPirnel(QString()).isEmpty());
    const qint64 pid = pirnel.processId();
    const QStringList known = captureWindows(pid);
    click(button(barPlace(520), 3));  // Save
    const QString dialog = newDialog(pid, known);
    expectOnTop(dialog, "the save dialog");
    keys({QStringLiteral("ctrl+a")});
    type(existing);
    keys({QStringLiteral("Return")});
    const QString question = newDialog(pid, known + QStringList{dialog});
    expectOnTop(question, "the question whether to replace the file");
    test::screenshot(name(QStringLiteral("capture-save-replace")));
    // Esc answers No: the file stays, the dialog is back with the keys.
    keys({QStringLiteral("Escape")});
    expectClosed(question, "the question");
    expectOnTop(dialog, "the save dialog again");
    QFile kept(existing);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("kept"));
    // A name whose picture format nobody knows cannot be written.
    keys({QStringLiteral("ctrl+a")});
    type(out.path() + QStringLiteral("/capture.unknown"));
    keys({QStringLiteral("Return")});
    const QString message = newDialog(pid, known + QStringList{dialog, question});
    expectOnTop(message, "the message that the picture could not be saved");
    expectProgramsName(message, "the failed save's message");
    test::screenshot(name(QStringLiteral("capture-save-failed")));
    keys({QStringLiteral("Return")});
    expectClosed(message, "the message");
    EXPECT_TRUE(pollUntil([&] { return captureState() == CaptureStateNothing; }));
}

// A hand-over to the drawing product, which is not installed: the capture
// is over, the message says so under the program's name and has the keys.
TEST_P(CaptureDialogsJourney, AHandOverToAMissingProgramIsToldUnderTheProgramsName) {
    ASSERT_FALSE(selectWithPirnel(QString()).isEmpty());
    const qint64 pid = pirnel.processId();
    const QStringList known = captureWindows(pid);
    click(button(barPlace(520), 7));  // to the drawing product
    const QString message = newDialog(pid, known);
    ASSERT_FALSE(message.isEmpty()) << "no message";
    expectProgramsName(message, "the missing program's message");
    EXPECT_TRUE(pollUntil([&] { return focused(message); })) << "the message does not have the keyboard";
    test::screenshot(name(QStringLiteral("capture-handover-message")));
    keys({QStringLiteral("Return")});
    expectClosed(message, "the message");
    EXPECT_TRUE(pollUntil([&] { return captureState() == CaptureStateTaken; }));
}

INSTANTIATE_TEST_SUITE_P(DesktopsAndLanguages, CaptureDialogsJourney,
                         ::testing::Combine(::testing::Values("openbox", "nowm"), ::testing::Values("1", "2")));

}  // namespace
}  // namespace toliva

int main(int argc, char** argv) { return toliva::test::RunJourneys<QApplication>(argc, argv); }
