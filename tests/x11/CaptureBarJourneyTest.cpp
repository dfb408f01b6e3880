// The capture's command bars and dialogs as a user meets them on an X server,
// under a window manager (openbox) and without one: Pirnel started by hand,
// a rectangle dragged with the mouse, the full bar found above the capture
// window (the X server's stacking, read with xwininfo, and the screen
// itself), Copy clicked (the PNG read back with xclip), Save clicked (its
// file dialog above the capture window, answered with keys typed without
// focusing it first), Enter after clicks on the bar, and the hot-key
// settings page from the bar's menu above the capture window, closed by
// Esc. Then the editor's Edit > Capture and Recognize: the two-button bar
// above the capture window, its hand-over button clicked, the picture in the
// editor's recognition. Runs under xvfb-run (tests/CMakeLists.txt).
#include "CaptureJourney.h"
#include "editing/CommandCodes.h"
#include "editing/MenuModel.h"

#include <gtest/gtest.h>

namespace toliva {
namespace {

using test::absolutePlace;
using test::number;
using test::runTool;
using test::stackPosition;
using test::xdotool;

class CaptureBarJourney : public test::CaptureJourney, public ::testing::WithParamInterface<const char*> {
protected:
    const char* desktop() const override { return GetParam(); }
};

TEST_P(CaptureBarJourney, TheBarLiesAboveTheCaptureAndCopiesWithTheMouse) {
    rememberDesktop();
    ASSERT_FALSE(selectWithPirnel(name(QStringLiteral("capture-bar"))).isEmpty());
    const QPoint bar = barPlace(520);
    click(button(bar, 4));  // Copy
    ASSERT_TRUE(pollUntil([&] { return captureState() == CaptureStateTaken; }));
    expectSelectedDesktop(clipboardPicture());
    EXPECT_TRUE(pollUntil([&] { return !visible(capture); })) << "the capture did not end";
}

TEST_P(CaptureBarJourney, EnterCopiesAfterClicksOnTheBar) {
    rememberDesktop();
    ASSERT_FALSE(selectWithPirnel(QString()).isEmpty());
    const QPoint bar = barPlace(520);
    click(button(bar, 2));  // the pen on
    click(button(bar, 2));  // and off
    keys({QStringLiteral("Return")});
    ASSERT_TRUE(pollUntil([&] { return captureState() == CaptureStateTaken; }));
    expectSelectedDesktop(clipboardPicture());
}

TEST_P(CaptureBarJourney, SavesFileDialogShowsAboveTheCaptureAndTakesKeys) {
    rememberDesktop();
    ASSERT_FALSE(selectWithPirnel(QString()).isEmpty());
    const QStringList known = captureWindows(pirnel.processId());
    click(button(barPlace(520), 3));  // Save
    const QString dialog = newWindow(pirnel.processId(), known);
    ASSERT_FALSE(dialog.isEmpty()) << "Save showed no dialog";
    QThread::msleep(800);
    // The frozen desktop stays, below the dialog.
    EXPECT_TRUE(visible(capture));
    EXPECT_LT(stackPosition(dialog), stackPosition(capture)) << "the save dialog lies beneath the capture window";
    test::screenshot(name(QStringLiteral("capture-save-dialog")));
    // Keys typed straight away reach the dialog's file name.
    const QString path = out.path() + QStringLiteral("/saved capture.png");
    keys({QStringLiteral("ctrl+a")});
    type(path);
    keys({QStringLiteral("Return")});
    ASSERT_TRUE(pollUntil([&] { return QFileInfo(path).size() > 0; })) << "nothing was saved";
    expectSelectedDesktop(QImage(path));
    EXPECT_TRUE(pollUntil([&] { return !visible(capture); })) << "the capture did not end";
}

TEST_P(CaptureBarJourney, TheMenusSettingsPageShowsAboveTheCaptureAndTakesKeys) {
    ASSERT_FALSE(selectWithPirnel(QString()).isEmpty());
    const QStringList known = captureWindows(pirnel.processId());
    click(button(barPlace(520), 1));  // the menu
    const QString menu = newWindow(pirnel.processId(), known);
    ASSERT_FALSE(menu.isEmpty()) << "the menu did not open";
    // Its first entry: the hot-key settings.
    const QStringList withMenu = captureWindows(pirnel.processId());
    keys({QStringLiteral("Down"), QStringLiteral("Return")});
    const QString page = newWindow(pirnel.processId(), withMenu + known);
    ASSERT_FALSE(page.isEmpty()) << "the settings page did not open";
    QThread::msleep(800);
    EXPECT_TRUE(visible(capture));
    EXPECT_LT(stackPosition(page), stackPosition(capture)) << "the settings page lies beneath the capture window";
    test::screenshot(name(QStringLiteral("capture-settings-page")));
    // Esc closes the page, not the capture; the bar comes back on top.
    keys({QStringLiteral("Escape")});
    EXPECT_TRUE(pollUntil([&] { return !captureWindows(pirnel.processId()).contains(page); }));
    EXPECT_TRUE(visible(capture));
    barOnTop(pirnel.processId(), 520, name(QStringLiteral("capture-bar-after-page")));
    keys({QStringLiteral("Escape")});
    EXPECT_TRUE(pollUntil([&] { return captureState() == CaptureStateNothing; }));
}

// Edit > Capture and Recognize: the editor steps aside, the capture program
// shows the two-button bar above its capture window, and its hand-over
// button brings the picture to the editor's recognition.
TEST_P(CaptureBarJourney, TheEditorsTwoButtonBarLiesAboveTheCaptureAndHandsOver) {
    // The capture program the editor starts ends with its capture.
    setRegistryDword(QStringLiteral("Software\\Pirnel"), QStringLiteral("RunBackground"), 0);
    startEditor(programs + QStringLiteral("/toliva"), {}, programEnvironment());
    ASSERT_FALSE(waitForMainWindow().isEmpty()) << "the editor's window did not appear";
    // The Edit menu opens on its first entry; Up goes round to its end,
    // then back over the entries that follow Capture and Recognize.
    int after = 0;
    const MenuEntries menu = BuildMainMenu(MenuState{});
    const MenuEntries& edit = menu.at(1).children;
    for (auto e = edit.rbegin(); e != edit.rend() && e->code != CMD_CAPTURE_OCR; ++e)
        if (!e->isSeparator()) ++after;
    // Under a window manager the window lies inside its frame: its place
    // on the screen as the X server has it.
    mainWindow.moveTopLeft(absolutePlace(mainWindowId));
    ASSERT_TRUE(openMainMenu()) << "the main menu did not open";
    keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Right")});
    keys(QStringList(after + 1, QStringLiteral("Up")) << QStringLiteral("Return"));

    capture = captureWindow();
    ASSERT_FALSE(capture.isEmpty()) << "the capture window did not appear";
    startedPirnel = pidOf(capture);
    QThread::msleep(500);
    drag(selection());
    ASSERT_FALSE(barOnTop(startedPirnel, 160, name(QStringLiteral("capture-editor-bar"))).isEmpty());
    click(button(barPlace(160), 1));  // to the editor

    const QString request = recognizer.path() + QStringLiteral("/src.png");
    ASSERT_TRUE(pollUntil([&] { return QFileInfo(request).size() > 0 && !QImage(request).isNull(); }))
        << "no picture reached the editor's recognition";
    EXPECT_EQ(QImage(request).size(), selection().size());
    {
        QFile result(recognizer.path() + QStringLiteral("/res.part"));
        ASSERT_TRUE(result.open(QIODevice::WriteOnly));
        result.write("x^2");
        result.close();
        ASSERT_TRUE(QFile::rename(result.fileName(), recognizer.path() + QStringLiteral("/res.tex")));
    }
    EXPECT_EQ(captureState(), CaptureStateTaken);
    // The formula is in the sheet: its LaTeX copy (Ctrl+A, Ctrl+T).
    ASSERT_TRUE(pollUntil([&] { return !visible(capture); }));
    QThread::msleep(1000);
    focusMainWindow();
    test::screenshot(name(QStringLiteral("capture-editor-after")));
    runTool(QStringLiteral("sh"),
            {QStringLiteral("-c"), QStringLiteral("printf marker | xclip -selection clipboard")});
    keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+t")});
    QString latex;
    ASSERT_TRUE(pollUntil([&] {
        QByteArray text;
        test::clipboardBytes(QStringLiteral("UTF8_STRING"), &text);
        latex = QString::fromUtf8(text);
        return !latex.isEmpty() && latex != QLatin1String("marker");
    }));
    QString bare = latex;
    for (const QChar c : {u'{', u'}', u' ', u'$', u'\n'}) bare.remove(c);
    EXPECT_EQ(bare, QStringLiteral("x^2")) << latex.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Desktops, CaptureBarJourney, ::testing::Values("openbox", "nowm"));

}  // namespace
}  // namespace toliva

int main(int argc, char** argv) { return toliva::test::RunJourneys(argc, argv); }
