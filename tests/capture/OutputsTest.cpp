// The ends of a capture: what each output does for each caller, and the
// values that tell the caller how the capture ended.
#include "capture/CaptureOutputs.h"

#include "RegistryValues.h"
#include "capture/PirnelSettings.h"
#include "platform/CaptureHandoff.h"
#include "platform/ClipboardService.h"
#include "platform/DialogService.h"
#include "platform/Folders.h"
#include "platform/MessageSink.h"
#include "platform/RegKey.h"
#include "platform/ShellService.h"
#include "tests/common/ScratchRegistryHome.h"
#include "tests/common/TestSupport.h"
#include "uikit/QtDialogService.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QTimer>

namespace toliva {
namespace {

using test::readValue;
using test::writeValue;

// Each test gets a fresh scratch home and registry, a 40 by 30 picture filled with one green, and
// recording or scripted clipboard, shell, dialog and message services, each installed by the guard
// declared right after it. Members are built in declaration order, so the home exists before the
// registry and before any guard takes the address of its service.
class OutputsTest : public ::testing::Test {
protected:
    // The temp folder lies inside the scratch home, so old-file cleanup and editor hand-over files
    // never touch real folders.
    void SetUp() override {
        image = QImage(40, 30, QImage::Format_RGB32);
        image.fill(QColor(10, 200, 30));
        context.programFolder = programFolder();
        context.tempFolder = home.path() + QStringLiteral("/Temp/");
        QDir().mkpath(context.tempFolder);
        context.languageCode = QStringLiteral("en");
        // Every wait is recorded instead of slept, then onWait, if set, gets the running count:
        // the third wait calls onWait(3). This lets a test change the registry between waits.
        context.wait = [this](int ms) {
            waits.push_back(ms);
            if (onWait) onWait(int(waits.size()));
        };
        // Records each hide (false) and show (true) of the bar in order.
        context.showBar = [this](bool show) { barShown.push_back(show); };
        // Points the runtime folder variable at the scratch home for the test; TearDown removes it
        // again.
        qputenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit());
    }
    void TearDown() override { qunsetenv("XDG_RUNTIME_DIR"); }

    test::ScratchFolder home;
    // Declared after home because it is built from home.path().
    test::ScratchRegistryHome registry{home.path()};
    MemoryClipboardService clipboard;
    ScopedClipboardService clipboardGuard{&clipboard};
    RecordingShellService shell;
    ScopedShellService shellGuard{&shell};
    ScriptedDialogService dialogs;
    ScopedDialogService dialogGuard{&dialogs};
    RecordingMessageSink messages;
    ScopedMessageSink messageGuard{&messages};
    CaptureOutputContext context;
    QImage image;
    std::vector<int> waits;
    std::vector<bool> barShown;
    // Left empty unless a test needs to act during a wait; then waits are only recorded.
    std::function<void(int)> onWait;
};

// The caller value is read back as 0 after the end is written, so one capture's caller does not
// carry over to the next.
TEST_F(OutputsTest, TheEndOfACaptureTellsTheCallerWhetherAnImageWasTaken) {
    writeValue(kCaptureRegKey, kCaptureCallerValue, CaptureByMain);
    WriteCaptureEnd(true);
    EXPECT_EQ(readValue(kCaptureRegKey, kCaptureStateValue), CaptureStateTaken);
    EXPECT_EQ(readValue(kCaptureRegKey, kCaptureCallerValue), 0);
    WriteCaptureEnd(false);
    EXPECT_EQ(readValue(kCaptureRegKey, kCaptureStateValue), CaptureStateNothing);
}

TEST_F(OutputsTest, CopyPutsTheImageOnTheClipboardAndCountsAsTaken) {
    // A copy for this program itself returns true, which WriteCaptureEnd turns into the taken
    // state, and starts no program or document.
    EXPECT_TRUE(DeliverCaptureImage(SNAPCMD_COPY, image, CaptureBySelf, context));
    ASSERT_TRUE(clipboard.hasImage());
    EXPECT_EQ(clipboard.image().size(), image.size());
    EXPECT_TRUE(shell.programs.empty());
    EXPECT_TRUE(shell.documents.empty());
    // The program's own capture leaves no hand-over picture.
    EXPECT_FALSE(QFile::exists(CaptureHandoverPicturePath()));
}

// For the main program and the drawing product as callers, copy, paint and both hand-ons all
// return true and only fill the clipboard: no program starts, no wait, no message.
TEST_F(OutputsTest, ForAnotherCallerEveryHandOnOnlyCopies) {
    for (const int caller : {CaptureByMain, CaptureByDrawing}) {
        for (const int command : {SNAPCMD_COPY, SNAPCMD_PAINT, SNAPCMD_TO_MAIN, SNAPCMD_TO_DRAWING}) {
            // Cleared on each pass so every pass must write the clipboard anew.
            clipboard.clear();
            EXPECT_TRUE(DeliverCaptureImage(command, image, caller, context)) << caller << " " << command;
            EXPECT_TRUE(clipboard.hasImage()) << caller << " " << command;
        }
    }
    EXPECT_TRUE(shell.programs.empty());
    EXPECT_TRUE(shell.documents.empty());
    EXPECT_TRUE(waits.empty());
    EXPECT_TRUE(messages.shown.empty());
}

// With the main program as caller, the picture is also written to the hand-over path and reads
// back at full size with the fill colour at (5, 5).
TEST_F(OutputsTest, TheMainProgramAsCallerAlsoGetsTheHandOverPicture) {
    ASSERT_TRUE(DeliverCaptureImage(SNAPCMD_TO_MAIN, image, CaptureByMain, context));
    const QImage handed(CaptureHandoverPicturePath());
    ASSERT_FALSE(handed.isNull());
    EXPECT_EQ(handed.size(), image.size());
    EXPECT_EQ(handed.pixelColor(5, 5), QColor(10, 200, 30));
}

// An empty QImage makes every output return false before any clipboard write, dialog or hand-over
// file.
TEST_F(OutputsTest, NothingIsDeliveredWithoutAPicture) {
    for (const int command : {SNAPCMD_SAVE, SNAPCMD_COPY, SNAPCMD_PAINT, SNAPCMD_TO_MAIN})
        EXPECT_FALSE(DeliverCaptureImage(command, QImage(), CaptureByMain, context)) << command;
    EXPECT_EQ(clipboard.writes, 0);
    EXPECT_TRUE(dialogs.asked.empty());
    EXPECT_FALSE(QFile::exists(CaptureHandoverPicturePath()));
    // The bar's own codes are no outputs.
    EXPECT_FALSE(DeliverCaptureImage(SNAPCMD_CLOSE, image, CaptureBySelf, context));
    EXPECT_EQ(clipboard.writes, 0);
}

// Filter indexes count from 1: a stored iExp of 0 to 4 gives 1 to 5, and any other value, such as
// 5, 7, -1 or -100, falls back to the last type, 5.
TEST_F(OutputsTest, TheStoredFileTypeChoosesTheSaveDialogsType) {
    struct Case {
        int iExp, type;
    };
    // The cases above assume exactly five types.
    ASSERT_EQ(kSaveFileTypes, 5);
    for (const Case c : {Case{0, 1}, Case{1, 2}, Case{3, 4}, Case{4, 5}, Case{5, kSaveFileTypes},
                         Case{7, kSaveFileTypes}, Case{-1, kSaveFileTypes}, Case{-100, kSaveFileTypes}})
        EXPECT_EQ(SaveFilterIndexOf(c.iExp), c.type) << c.iExp;

    // "iExp" 7 opens the dialog on the last type, GIF, proposing its name.
    writeValue(kPirnelKey, QStringLiteral("iExp"), 7);
    // The scripted cancel makes the save return false without writing a file.
    dialogs.answers.push_back(ScriptedDialogService::Answer::cancel(ScriptedDialogService::Kind::File));
    EXPECT_FALSE(DeliverCaptureImage(SNAPCMD_SAVE, image, CaptureBySelf, context));
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    const FileDialogRequest& request = dialogs.fileRequests[0];
    EXPECT_TRUE(request.save);
    EXPECT_TRUE(request.overwritePrompt);
    EXPECT_EQ(request.defaultName, QStringLiteral("capture.gif"));
    EXPECT_EQ(request.defaultExtension, QStringLiteral("gif"));
    // The filter is a chain of "label|patterns|" pairs closed by an extra bar; with iExp 7 the GIF
    // pair comes first, with PNG and TIFF still among the others.
    EXPECT_TRUE(request.filter.startsWith(QStringLiteral("GIF Picture (*.gif)|*.gif|")))
        << request.filter.toStdString();
    EXPECT_TRUE(request.filter.contains(QStringLiteral("TIFF Picture (*.tif;*.tiff)|*.tif;*.tiff|")));
    EXPECT_TRUE(request.filter.endsWith(QStringLiteral("||")));
    EXPECT_TRUE(request.filter.contains(QStringLiteral("PNG Picture (*.png)|*.png|")));
    // The bar hides during the dialog and comes back.
    EXPECT_EQ(barShown, (std::vector<bool>{false, true}));
    // A save does not touch the clipboard.
    EXPECT_EQ(clipboard.writes, 0);
}

// The save dialog as a person sees it, on GIF ("iExp" 7), in both
// languages; saved under screenshots/ for a look, then cancelled.
TEST_F(OutputsTest, TheSaveDialogIsPicturedInBothLanguages) {
    // The real Qt dialogs stand over the scripted ones for this test only.
    QtDialogService qtDialogs;
    ScopedDialogService qtGuard{&qtDialogs};
    for (const char* language : {"en", "cn"}) {
        SCOPED_TRACE(language);
        context.languageCode = QString::fromLatin1(language);
        writeValue(kPirnelKey, QStringLiteral("iExp"), 7);
        QStringList filters;
        QString selected;
        bool shown = false;
        // The dialog is modal, so DeliverCaptureImage runs its own event loop, and this lambda
        // runs from timers inside that loop. Until the active modal widget is a QFileDialog it
        // asks again in 50 ms; then it records the filters and the selected one, saves a grab and
        // rejects, which the caller sees as a cancel.
        std::function<void()> look = [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                QTimer::singleShot(50, look);
                return;
            }
            shown = true;
            filters = dialog->nameFilters();
            selected = dialog->selectedNameFilter();
            dialog->grab().save(test::screenshotFolder() +
                                QStringLiteral("pirnel_save_%1.png").arg(context.languageCode));
            dialog->reject();
        };
        // Queued before the blocking call so that it fires inside the dialog's loop.
        QTimer::singleShot(0, look);
        EXPECT_FALSE(DeliverCaptureImage(SNAPCMD_SAVE, image, CaptureBySelf, context));
        ASSERT_TRUE(shown);
        // One name filter for each of the five types.
        EXPECT_EQ(filters.size(), kSaveFileTypes) << filters.join(u'|').toStdString();
        EXPECT_TRUE(selected.contains(QStringLiteral("*.gif"))) << selected.toStdString();
    }
}

// Each save returns false, writes a file the reader decodes in the chosen format at the picture's
// size, and stores iExp as the type's filter index minus 1: png (1) gives 0, bmp (3) gives 2, gif
// (5) gives 4. "c.BMP" shows that the extension's case does not matter.
TEST_F(OutputsTest, ASavedPictureKeepsItsTypeAndFolderForTheNextSave) {
    // The codecs built into Qt; JPEG and TIFF come as plugins, which the
    // leak checker of the sanitizer build cannot follow at exit, and are
    // checked by their types below.
    struct Case {
        const char* name;
        const char* format;
        int iExp;
    };
    // GIF through giflib: Qt writes none.
    for (const Case c : {Case{"a.png", "png", 0}, Case{"c.BMP", "bmp", 2}, Case{"e.gif", "gif", 4}}) {
        const QString path = home.file(QString::fromLatin1(c.name));
        dialogs.answers.push_back(ScriptedDialogService::Answer::withFile(path));
        // A save delivers nothing to the caller: the capture ends as "nothing taken".
        EXPECT_FALSE(DeliverCaptureImage(SNAPCMD_SAVE, image, CaptureBySelf, context)) << c.name;
        QImageReader reader(path);
        EXPECT_EQ(reader.format(), QByteArray(c.format)) << c.name;
        EXPECT_EQ(reader.size(), image.size()) << c.name;
        EXPECT_EQ(readValue(kPirnelKey, QStringLiteral("iExp")), c.iExp) << c.name;
    }
    // The last request opens in the folder of the save before it, with a trailing slash.
    EXPECT_EQ(dialogs.fileRequests.back().initialFolder, home.path() + u'/');
    EXPECT_TRUE(messages.shown.empty());
}

// Types come from the extension, in any case: jpg and jpeg both give 2, tif and tiff give 4, and a
// path without an extension gives 0.
TEST_F(OutputsTest, EveryOfferedTypeIsOneTheEncoderWrites) {
    struct Case {
        const char* path;
        int type;
    };
    for (const Case c :
         {Case{"/x/a.png", 1}, Case{"/x/b.JPEG", 2}, Case{"/x/b.jpg", 2}, Case{"/x/c.bmp", 3}, Case{"/x/d.tif", 4},
          Case{"/x/d.TIFF", 4}, Case{"/x/e.gif", 5}, Case{"/x/e.GIF", 5}, Case{"/x/f", 0}})
        EXPECT_EQ(SaveFilterIndexOfPath(QString::fromLatin1(c.path), QStringLiteral("en")), c.type) << c.path;
    // Qt must list every type other than GIF as writable, or saving in that type would fail.
    const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
    for (const char* format : {"png", "jpg", "jpeg", "bmp", "tif", "tiff"})
        EXPECT_TRUE(writable.contains(QByteArray(format))) << format;
}

TEST_F(OutputsTest, ASaveThatFailsIsReportedAndKeepsTheOldFile) {
    // No type matches ".xyz", so writing fails.
    const QString path = home.file(QStringLiteral("picture.xyz"));
    dialogs.answers.push_back(ScriptedDialogService::Answer::withFile(path));
    EXPECT_FALSE(DeliverCaptureImage(SNAPCMD_SAVE, image, CaptureBySelf, context));
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_EQ(messages.shown.size(), 1u);
    // The single message names the path it failed on.
    EXPECT_TRUE(messages.shown[0].text.contains(path));
    EXPECT_EQ(readValue(kPirnelKey, QStringLiteral("iExp")), -1);  // nothing stored
}

// The end state follows only the latest capture, so an earlier taken state is overwritten.
TEST_F(OutputsTest, ASaveAfterAnEarlierCopyEndsWithoutAnImage) {
    // The first capture copies ...
    WriteCaptureEnd(DeliverCaptureImage(SNAPCMD_COPY, image, CaptureBySelf, context));
    EXPECT_EQ(readValue(kCaptureRegKey, kCaptureStateValue), CaptureStateTaken);
    // ... the next one saves.
    dialogs.answers.push_back(ScriptedDialogService::Answer::withFile(home.file(QStringLiteral("x.png"))));
    WriteCaptureEnd(DeliverCaptureImage(SNAPCMD_SAVE, image, CaptureBySelf, context));
    EXPECT_EQ(readValue(kCaptureRegKey, kCaptureStateValue), CaptureStateNothing);
    // A cancelled save too.
    WriteCaptureEnd(DeliverCaptureImage(SNAPCMD_SAVE, image, CaptureBySelf, context));
    EXPECT_EQ(readValue(kCaptureRegKey, kCaptureStateValue), CaptureStateNothing);
}

// A temp file that is two days old is deleted when the editor is fed, while one written just now
// stays. The new picture is written as a TEM….bmp file in the temp folder and opened as a
// document, and it is also copied to the clipboard.
TEST_F(OutputsTest, TheImageEditorGetsAFileThatStaysUntilItIsOld) {
    const QString old = context.tempFolder + QStringLiteral("TEM0001_0002.bmp");
    ASSERT_TRUE(test::writeFile(old, "old"));
    QFile oldFile(old);
    // setFileTime needs an open file.
    ASSERT_TRUE(oldFile.open(QIODevice::ReadWrite));
    ASSERT_TRUE(oldFile.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
    oldFile.close();
    const QString kept = context.tempFolder + QStringLiteral("TEM0003_0004.bmp");
    ASSERT_TRUE(test::writeFile(kept, "recent"));

    EXPECT_TRUE(DeliverCaptureImage(SNAPCMD_PAINT, image, CaptureBySelf, context));
    EXPECT_TRUE(clipboard.hasImage());
    ASSERT_EQ(shell.documents.size(), 1u);
    const QString path = shell.documents[0];
    EXPECT_TRUE(path.startsWith(context.tempFolder + QStringLiteral("TEM")));
    EXPECT_TRUE(path.endsWith(QStringLiteral(".bmp")));
    // Still there for the editor to read, whenever it gets to it.
    EXPECT_EQ(QImageReader(path).format(), QByteArray("bmp"));
    EXPECT_FALSE(QFile::exists(old));
    EXPECT_TRUE(QFile::exists(kept));
}

// The default value of the Software\Toliva key gives the folder; the program there is started
// without arguments. Clearing caller_is_Pirnel on the third wait ends the waiting, so exactly
// three 600 ms waits are recorded.
TEST_F(OutputsTest, TheMainProgramIsStartedAndWaitedForUntilItTookTheImage) {
    // Installed: its folder is known and holds the program.
    const QString folder = home.path() + QStringLiteral("/editor");
    QDir().mkpath(folder);
    ASSERT_TRUE(test::writeFile(folder + QStringLiteral("/toliva"), "#!"));
    // Made executable for its owner, so the folder counts as holding the program.
    QFile(folder + QStringLiteral("/toliva")).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    RegKey installed;
    OpenRegKey(QStringLiteral("Software\\Toliva"), installed);
    // An empty value name writes the key's default value.
    WriteRegString(installed, QString(), folder);
    onWait = [](int n) {
        // The flag is set, with the time it was set, while the program starts.
        EXPECT_TRUE(MainProgramHandoverPending(QDateTime::currentMSecsSinceEpoch()));
        if (n == 3) writeValue(kAppSettingsKey, QStringLiteral("caller_is_Pirnel"), 0);
    };
    EXPECT_TRUE(DeliverCaptureImage(SNAPCMD_TO_MAIN, image, CaptureBySelf, context));
    ASSERT_EQ(shell.programs.size(), 1u);
    EXPECT_EQ(shell.programs[0].first, folder + QStringLiteral("/toliva"));
    // The second member is the argument list, which is empty here.
    EXPECT_TRUE(shell.programs[0].second.isEmpty());
    EXPECT_EQ(waits, (std::vector<int>{600, 600, 600}));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(clipboard.hasImage());
}

// Both an empty recorded folder and one that does not exist lead to context.programFolder plus
// "toliva". Clearing the flag on the first wait ends each pass after one wait.
TEST_F(OutputsTest, WithoutARecordedFolderTheProgramBesideThisOneIsStartedByItsPath) {
    // No value, or one naming a folder without the program: this program's
    // own folder, where both programs ship.
    const QString beside = home.path() + QStringLiteral("/bin/");
    QDir().mkpath(beside);
    ASSERT_TRUE(test::writeFile(beside + QStringLiteral("toliva"), "#!"));
    QFile(beside + QStringLiteral("toliva")).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    context.programFolder = beside;
    for (const char* recorded : {"", "/nowhere"}) {
        SCOPED_TRACE(recorded);
        RegKey installed;
        OpenRegKey(QStringLiteral("Software\\Toliva"), installed);
        // Written again on each pass, so the second pass sees "/nowhere" and not the empty value.
        WriteRegString(installed, QString(), QString::fromLatin1(recorded));
        shell.programs.clear();
        onWait = [](int n) {
            if (n == 1) writeValue(kAppSettingsKey, QStringLiteral("caller_is_Pirnel"), 0);
        };
        EXPECT_TRUE(DeliverCaptureImage(SNAPCMD_TO_MAIN, image, CaptureBySelf, context));
        ASSERT_EQ(shell.programs.size(), 1u);
        EXPECT_EQ(shell.programs[0].first, beside + QStringLiteral("toliva"));
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(OutputsTest, AHandOverThatFailsLeavesTheFlagAtZero) {
    // Found nowhere: reported and started by its name. The start fails, or
    // it starts and never takes the picture within the wait: either way the
    // flag goes back to 0, so that a later start of the editor takes nothing.
    context.programFolder = home.path() + QStringLiteral("/empty/");
    // The number of waits before giving up.
    context.mainProgramTries = 7;
    struct Case {
        const char* name;
        bool startSucceeds;
        size_t wantWaits;
    };
    // A failed start skips waiting (0 waits); a start that is never answered uses up all 7 tries.
    // Both end with the flag at 0 and no hand-over pending.
    for (const Case c : {Case{"the start fails", false, 0}, Case{"the wait ends", true, 7}}) {
        SCOPED_TRACE(c.name);
        shell.startSucceeds = c.startSucceeds;
        shell.programs.clear();
        messages.shown.clear();
        waits.clear();
        EXPECT_TRUE(DeliverCaptureImage(SNAPCMD_TO_MAIN, image, CaptureBySelf, context));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("cannot be found")));
        ASSERT_EQ(shell.programs.size(), 1u);
        EXPECT_EQ(shell.programs[0].first, QStringLiteral("toliva"));
        EXPECT_EQ(waits.size(), c.wantWaits);
        EXPECT_EQ(readValue(kAppSettingsKey, QStringLiteral("caller_is_Pirnel")), 0);
        EXPECT_FALSE(MainProgramHandoverPending(QDateTime::currentMSecsSinceEpoch()));
    }

    // The drawing product is started the same way and not waited for.
    shell.startSucceeds = true;
    waits.clear();
    EXPECT_TRUE(DeliverCaptureImage(SNAPCMD_TO_DRAWING, image, CaptureBySelf, context));
    EXPECT_EQ(shell.programs.back().first, QStringLiteral("Gablen"));
    EXPECT_EQ(readValue(QStringLiteral("Software\\Gablen\\MP\\AppSettings"), QStringLiteral("caller_is_Pirnel")), 1);
    EXPECT_TRUE(waits.empty());
    EXPECT_EQ(messages.shown.size(), 2u);
}

}  // namespace
}  // namespace toliva
