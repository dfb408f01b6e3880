// The host's binding of an extension library, against a plug-in that
// records what it is sent: loading only from the program folder, the
// create result, destroy before unload, nothing sent while unbound.
#include "library/ui/ExtensionBinding.h"
#include "library/ui/TileSheetLayout.h"
#include "libraryui/ExtensionRecorder.h"
#include "platform/DynamicLibrary.h"
#include "platform/Utilities.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <vector>

using namespace toliva;
using toliva::test::Recorder;

namespace {

// Each case passes the program folder "/opt/toliva/", so a name maps to that folder plus "lib",
// the stem and ".so". Directory parts of the entry are dropped, which is why
// "..\\..\\elsewhere\\Evil.dll" and "/usr/lib/Evil.dll" both land on "/opt/toliva/libEvil.so".
TEST(ExtensionLibraryName, OnlyALowerCaseDllSuffixNamesALibrary) {
    struct Case {
        const char* bookPath;
        const char* file;  // relative to the folder; empty: not a library
    };
    const Case cases[] = {
        {"Lotra.dll", "libLotra.so"},
        {"Quend.dll", "libQuend.so"},
        {"Lotra.DLL", ""},
        {"x.Dll", ""},
        {"dll", ""},
        {".dll", ""},
        {"KwBooks\\BP\\B0003.abk", ""},
        {"..\\..\\elsewhere\\Evil.dll", "libEvil.so"},
        {"/usr/lib/Evil.dll", "libEvil.so"},
        {"..dll", ""},
    };
    const QString folder = QStringLiteral("/opt/toliva/");
    for (const Case& c : cases) {
        // An empty file field means no library is named, and ExtensionLibraryFile must then return
        // a null QString rather than the folder alone.
        const QString want = *c.file ? folder + QString::fromLatin1(c.file) : QString();
        EXPECT_EQ(ExtensionLibraryFile(QString::fromLatin1(c.bookPath), folder), want) << c.bookPath;
    }
    EXPECT_FALSE(NamesExtensionLibrary(QStringLiteral("A.DLL")));
    EXPECT_TRUE(NamesExtensionLibrary(QStringLiteral("A.dll")));
}

TEST(ExtensionPagePlacement, SizeAndPlaceInTheClientArea) {
    struct Case {
        int cw, ch;
        float s;
        int scroll;
        ExtensionPagePlacement want;
    };
    // Read across the rows: the height is 800 times the scale, and y falls one for one with the
    // scroll (78 to 28 for a scroll of 50). A wide client area centres a capped page, so 500 wide
    // gives a page of 320 at x = (500 - 320) / 2 = 90. At 1.25 the margin of 7.5 is taken whole
    // from the width (300 - 15 = 285) but the page is placed at 7.
    const Case cases[] = {
        {300, 600, 1.0f, 0, {288, 800, 6, 78}},     {300, 600, 1.0f, 50, {288, 800, 6, 28}},
        {500, 1000, 1.0f, 0, {320, 917, 90, 78}},   {301, 600, 1.0f, 0, {289, 800, 6, 78}},
        {600, 1200, 2.0f, 0, {576, 1600, 12, 116}}, {300, 600, 1.25f, 0, {285, 1000, 7, 87}},
    };
    for (const Case& c : cases) {
        const ExtensionPagePlacement got = PlaceExtensionPage(c.cw, c.ch, c.s, c.scroll);
        EXPECT_EQ(got.width, c.want.width) << c.cw << "x" << c.ch;
        EXPECT_EQ(got.height, c.want.height) << c.cw << "x" << c.ch;
        EXPECT_EQ(got.x, c.want.x) << c.cw << "x" << c.ch;
        EXPECT_EQ(got.y, c.want.y) << c.cw << "x" << c.ch;
    }
}

// Only a full path to an existing library file opens. A bare name is refused even where a system
// loader could find it, and so are a missing file, a folder and a file that is no library.
TEST(DynamicLibraryLoading, RefusesBareNamesAndMissingFiles) {
    DynamicLibrary lib;
    EXPECT_FALSE(lib.open(QStringLiteral("libExtRecorder.so")));  // no search order
    EXPECT_FALSE(lib.open(QStringLiteral("libc.so.6")));
    EXPECT_FALSE(lib.open(GetModuleFolder() + QStringLiteral("libNoSuchThing.so")));
    EXPECT_FALSE(lib.open(GetModuleFolder() + QStringLiteral("ExtDat")));  // a folder
    // A file that is no library.
    EXPECT_FALSE(lib.open(GetModuleFolder() + QStringLiteral("Languages/EXT_01.xml")));
    // After the failed opens the object stays closed and still carries an error text.
    EXPECT_FALSE(lib.isOpen());
    EXPECT_FALSE(lib.errorString().isEmpty());
}

// Each test starts with the recorder's log cleared and its create answer at EXTRES_DONE. It also
// gets a host widget of 300 x 600 to be the page's parent.
class ExtensionHostBinding : public ::testing::Test {
protected:
    void SetUp() override {
        // Without the recorder's two exported functions no test here can read what was sent, so
        // the fixture stops at once.
        ASSERT_TRUE(recorder.ok()) << "libExtRecorder.so beside the tests";
        recorder.reset();
        host.resize(300, 600);
    }
    Recorder recorder;
    QWidget host;
};

TEST_F(ExtensionHostBinding, BindsOnCreateResultOne) {
    ExtensionBinding binding;
    ASSERT_TRUE(binding.Bind(recorder.path(), &host));
    EXPECT_TRUE(binding.IsBound());
    EXPECT_EQ(recorder.commands(), std::vector<int32_t>{EXTCMD_CREATE});
    // The answer to EXTCMD_GET_HEIGHT lands in the binding's block, where y is expected to read
    // 333.
    EXPECT_EQ(binding.Send(EXTCMD_GET_HEIGHT), EXTRES_DONE);
    EXPECT_EQ(binding.block().y, 333);
    // Unbind sends EXTCMD_DESTROY as the last command, after which IsBound is false.
    binding.Unbind();
    EXPECT_FALSE(binding.IsBound());
    EXPECT_EQ(recorder.commands(), (std::vector<int32_t>{EXTCMD_CREATE, EXTCMD_GET_HEIGHT, EXTCMD_DESTROY}));
}

TEST_F(ExtensionHostBinding, CreateResultOtherThanOneFallsBack) {
    // EXTRES_NONE, EXTRES_HIT and an arbitrary 7 each count as a refused create; only the
    // EXTRES_DONE of the test above binds.
    for (int32_t result : {int32_t(EXTRES_NONE), int32_t(EXTRES_HIT), 7}) {
        recorder.reset(result);
        ExtensionBinding binding;
        EXPECT_FALSE(binding.Bind(recorder.path(), &host)) << result;
        EXPECT_FALSE(binding.IsBound());
        // The page the library did not make is not destroyed; nothing more is sent.
        EXPECT_EQ(binding.Send(EXTCMD_LAYOUT), EXTRES_NONE);
        EXPECT_EQ(recorder.commands(), std::vector<int32_t>{EXTCMD_CREATE}) << result;
    }
}

TEST_F(ExtensionHostBinding, NothingIsSentWhileUnbound) {
    ExtensionBinding binding;
    for (int32_t c : {EXTCMD_LAYOUT, EXTCMD_REDRAW, EXTCMD_PAINT, EXTCMD_GET_TITLE, EXTCMD_BUTTON_DOWN})
        EXPECT_EQ(binding.Send(c), EXTRES_NONE);
    // A bare library name is refused before anything is loaded, and a null host is refused too;
    // the empty log shows neither reached EXTCMD_CREATE.
    EXPECT_FALSE(binding.Bind(QStringLiteral("libExtRecorder.so"), &host));
    EXPECT_FALSE(binding.Bind(recorder.path(), nullptr));
    EXPECT_TRUE(recorder.log().empty());
    binding.Unbind();  // harmless
    EXPECT_TRUE(recorder.log().empty());
}

TEST_F(ExtensionHostBinding, RebindingDestroysTheOldPageFirst) {
    ExtensionBinding binding;
    ASSERT_TRUE(binding.Bind(recorder.path(), &host));
    ASSERT_TRUE(binding.Bind(recorder.path(), &host));
    // The second Bind destroys the first page before creating the next, so the plug-in never holds
    // two pages at once.
    EXPECT_EQ(recorder.commands(), (std::vector<int32_t>{EXTCMD_CREATE, EXTCMD_DESTROY, EXTCMD_CREATE}));
}

}  // namespace
