// The capture program's settings, its start at log-on and its one copy per
// user.
#include "capture/PirnelSession.h"
#include "capture/PirnelSettings.h"
#include "platform/RegKey.h"
#include "tests/common/ScratchRegistryHome.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>

#include <thread>

namespace toliva {
namespace {

// Reads and writes DWORD values directly in the scratch registry so that each test can set up and
// check the stored values.
class PirnelSettingsTest : public ::testing::Test {
protected:
    // Returns void so that ASSERT can stop the test on a failed open or write.
    void writeDword(const QString& keyPath, const QString& name, int value) {
        RegKey key;
        ASSERT_TRUE(OpenRegKey(keyPath, key));
        ASSERT_TRUE(WriteRegDword(key, name, value));
    }
    // Reads only under kPirnelKey and passes -99 as the default, so a value that is absent does
    // not look like a real 0.
    int readDword(const QString& name, int def = -99) {
        RegKey key;
        OpenRegKey(kPirnelKey, key);
        int v = def;
        ReadRegDword(key, name, v, def);
        return v;
    }

    test::ScratchFolder home;
    // Declared after home because it is built from home.path().
    test::ScratchRegistryHome registry{home.path()};
};

// With nothing stored, the hot key is Ctrl+Alt+A and both start at log-on and running in the
// background are on.
TEST_F(PirnelSettingsTest, MissingValuesTakeTheirDefaults) {
    const CaptureSettings s = ReadCaptureSettings();
    EXPECT_TRUE(s.runAtStart);
    EXPECT_TRUE(s.runBackground);
    EXPECT_EQ(s.penWidthIndex, 2);
    EXPECT_EQ(s.penColourIndex, 0);
    EXPECT_TRUE(s.hotKeyAlt);
    EXPECT_TRUE(s.hotKeyCtrl);
    EXPECT_FALSE(s.hotKeyShift);
    EXPECT_EQ(s.hotKeyVk, 'A');
    EXPECT_EQ(s.hotKeyModifiers(), kModAlt | kModCtrl);
}

// Both indexes are clamped into 0..4: -3 gives 0, and 5 or 1000 give 4.
TEST_F(PirnelSettingsTest, PenIndexesAreClampedToTheirTables) {
    struct Case {
        int stored, expected;
    };
    for (const Case c : {Case{-3, 0}, Case{0, 0}, Case{4, 4}, Case{5, 4}, Case{1000, 4}}) {
        writeDword(kPirnelKey, QStringLiteral("HL_Size"), c.stored);
        writeDword(kPirnelKey, QStringLiteral("HL_Color"), c.stored);
        const CaptureSettings s = ReadCaptureSettings();
        EXPECT_EQ(s.penWidthIndex, c.expected) << c.stored;
        EXPECT_EQ(s.penColourIndex, c.expected) << c.stored;
    }
}

// Choices run from 1 to 66, one for each table key, and 0 means none in both directions. Keys not
// in the table, such as F1, and choices outside 1..66 give 0, and every choice survives a round
// trip.
TEST_F(PirnelSettingsTest, TheHotKeyTableMapsChoicesAndKeys) {
    EXPECT_EQ(kHotKeyKeyTable.size(), 66u);
    EXPECT_EQ(HotKeyChoiceOf(0xC0), 1);
    EXPECT_EQ(HotKeyChoiceOf('A'), 34);
    EXPECT_EQ(HotKeyChoiceOf(0x6E), 66);
    // A key the page does not offer shows as none, and none stays none.
    EXPECT_EQ(HotKeyChoiceOf(0x70), 0);  // F1
    EXPECT_EQ(HotKeyChoiceOf(0), 0);
    EXPECT_EQ(HotKeyOfChoice(0), 0);
    EXPECT_EQ(HotKeyOfChoice(-1), 0);
    EXPECT_EQ(HotKeyOfChoice(67), 0);
    for (int choice = 1; choice <= 66; ++choice) EXPECT_EQ(HotKeyChoiceOf(HotKeyOfChoice(choice)), choice);
}

TEST_F(PirnelSettingsTest, HotKeyAndPenSettingsAreWrittenBack) {
    CaptureSettings s;
    s.hotKeyAlt = false;
    s.hotKeyShift = true;
    s.hotKeyVk = 0;
    WriteHotKeySettings(s);
    // Values are clamped on writing too: 9 is stored as 4 and -1 as 0.
    WritePenSettings(9, -1);
    const CaptureSettings back = ReadCaptureSettings();
    EXPECT_FALSE(back.hotKeyAlt);
    EXPECT_TRUE(back.hotKeyCtrl);
    EXPECT_TRUE(back.hotKeyShift);
    EXPECT_EQ(back.hotKeyVk, 0);
    EXPECT_EQ(readDword(QStringLiteral("HL_Size")), 4);
    EXPECT_EQ(readDword(QStringLiteral("HL_Color")), 0);
    // Each flip returns the new state: from the default on, first off, then on again, stored as 1.
    EXPECT_FALSE(FlipRunBackground());
    EXPECT_FALSE(ReadCaptureSettings().runBackground);
    EXPECT_TRUE(FlipRunBackground());
    EXPECT_EQ(readDword(QStringLiteral("RunBackground")), 1);
}

TEST_F(PirnelSettingsTest, TheLookComesFromTheDrawingProductsKeys) {
    // With nothing stored, the size is 1.0, the colour 0xF0F0F0, the text size 37, and the
    // language cn, taken from the zh_CN locale.
    PirnelUiRecord ui = ReadPirnelUiRecord(1.5f, 0.35260416666666666f, QStringLiteral("zh_CN.UTF-8"));
    EXPECT_FLOAT_EQ(ui.uiSize, 1.0f);
    EXPECT_EQ(ui.backColour, 0xF0F0F0u);
    EXPECT_EQ(ui.languageCode(), QStringLiteral("cn"));
    // Without a stored language the locale decides; nothing is written.
    EXPECT_EQ(ReadPirnelUiRecord(1.0f, 0.3f, QStringLiteral("en_US.UTF-8")).languageCode(), QStringLiteral("en"));
    // Reading the record leaves LanSel unset.
    EXPECT_FALSE(RegistryStore::instance().query(kGablenLanguageKey, QStringLiteral("LanSel")));
    EXPECT_EQ(ui.textSize, 37);
    EXPECT_NEAR(ui.mmPerPixelRatio, 1.0f, 1e-6);

    RegKey settings;
    ASSERT_TRUE(OpenRegKey(kGablenSettingsKey, settings));
    WriteRegFloat(settings, QStringLiteral("AppUISize"), 7.5f);
    WriteRegDword(settings, QStringLiteral("UI_ERBKColor"), 0x123456);
    RegKey language;
    ASSERT_TRUE(OpenRegKey(kGablenLanguageKey, language));
    // A stored LanSel of "1" gives English even under a zh_CN locale.
    WriteRegString(language, QStringLiteral("LanSel"), QStringLiteral("1"));
    ui = ReadPirnelUiRecord(1.0f, 0.3f, QStringLiteral("zh_CN.UTF-8"));
    // A stored 7.5 comes back as 2.0, and below a stored 0.25 comes back as 1.0.
    EXPECT_FLOAT_EQ(ui.uiSize, 2.0f);
    EXPECT_EQ(ui.backColour, 0x123456u);
    EXPECT_EQ(ui.languageCode(), QStringLiteral("en"));
    WriteRegFloat(settings, QStringLiteral("AppUISize"), 0.25f);
    EXPECT_FLOAT_EQ(ReadPirnelUiRecord(1.0f, 0.3f).uiSize, 1.0f);
}

TEST_F(PirnelSettingsTest, StartAtLogOnWritesAndRemovesTheAutostartEntry) {
    // The path holds a space and quotes, so the Exec line must quote the whole path and escape the
    // inner quotes with backslashes, then add /run:auto.
    const QString program = QStringLiteral("/opt/my \"tools\"/Pirnel");
    EXPECT_TRUE(AutostartEntryPath().startsWith(home.path()));
    // On by default, but the entry is written only when the user switches.
    EXPECT_FALSE(QFile::exists(AutostartEntryPath()));
    // Each call switches the setting and returns the new state: the first turns the default on to
    // off and stores 0, the second writes the entry, the third removes it.
    EXPECT_FALSE(SetRunAtStartup(program));
    EXPECT_EQ(readDword(QStringLiteral("RunAtStart")), 0);
    EXPECT_FALSE(QFile::exists(AutostartEntryPath()));

    EXPECT_TRUE(SetRunAtStartup(program));
    EXPECT_EQ(readDword(QStringLiteral("RunAtStart")), 1);
    const QByteArray entry = test::readFile(AutostartEntryPath());
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(entry.contains("Type=Application\n"));
    EXPECT_TRUE(entry.contains("Exec=\"/opt/my \\\"tools\\\"/Pirnel\" /run:auto\n")) << entry.constData();

    EXPECT_FALSE(SetRunAtStartup(program));
    EXPECT_FALSE(QFile::exists(AutostartEntryPath()));
}

// signalRunning returns false while nothing listens. Once the first copy listens, a copy on
// another thread gets an answer and the first emits showRequested exactly once.
TEST_F(PirnelSettingsTest, ASecondStartSignalsTheFirstAndTheFirstIsShown) {
    const QString socket = home.file(QStringLiteral("instance.sock"));
    SingleInstance first(socket);
    // No copy runs yet.
    EXPECT_FALSE(first.signalRunning(200));
    ASSERT_TRUE(first.listen());
    int shown = 0;
    QObject::connect(&first, &SingleInstance::showRequested, [&shown] { ++shown; });

    // The second copy talks from another thread, as another process would;
    // the first answers on its event loop.
    bool answered = false;
    std::thread second([&] {
        SingleInstance other(socket);
        answered = other.signalRunning(test::kPatientWaitMs);
    });
    // The listener answers only while its event loop runs, so this thread processes events until
    // the signal arrives or time runs out, and joins the other thread only after that.
    const QDeadlineTimer deadline(test::kPatientWaitMs);
    while (shown == 0 && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    second.join();
    EXPECT_TRUE(answered);
    EXPECT_EQ(shown, 1);
}

// An empty file left at the socket path neither answers a signal nor stops listen from taking the
// path over.
TEST_F(PirnelSettingsTest, ASocketLeftByACopyThatDiedIsTakenOver) {
    const QString socket = home.file(QStringLiteral("stale.sock"));
    ASSERT_TRUE(test::writeFile(socket, QByteArray()));
    SingleInstance copy(socket);
    EXPECT_FALSE(copy.signalRunning(200));
    EXPECT_TRUE(copy.listen());
    // The default path includes "pirnel-".
    EXPECT_NE(SingleInstanceSocketPath().indexOf(QStringLiteral("pirnel-")), -1);
    // A plain file where the socket should be is no running copy either.
    const QString file = home.file(QStringLiteral("file.sock"));
    ASSERT_TRUE(test::writeFile(file, "show\n"));
    // A plain file holding "show\n" still does not count as a running copy.
    EXPECT_FALSE(SignalRunningCopy(file, 200));
}

}  // namespace
}  // namespace toliva
