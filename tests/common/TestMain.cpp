// Test entry: every test program runs headless with its own per-user folder
// and registry, so no test touches the developer's settings, and over its own
// copy of the program folder, so no test changes the built programs' data.
#include <gtest/gtest.h>

#include "ScratchProgramFolder.h"
#include "platform/NetworkService.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

// The sanitizers' settings travel in the test programs themselves, so a test
// run straight from ctest, from a debugger or by hand reports the same way and
// knows which leaks of system libraries to pass over. Settings given in the
// environment still win.
extern "C" const char* __asan_default_options();
extern "C" const char* __lsan_default_options();
extern "C" const char* __ubsan_default_options();
extern "C" const char* __asan_default_options() { return "detect_leaks=1:abort_on_error=0"; }
extern "C" const char* __lsan_default_options() {
    return "suppressions=" TOLIVA_LSAN_SUPPRESSIONS ":print_suppressions=0";
}
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    toliva::CurlGlobalScope curl;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    toliva::test::ScratchProgramFolder program;
    if (!program.isValid()) {
        std::fprintf(stderr, "no copy of the program folder: %s\n", program.error().toLocal8Bit().constData());
        return 1;
    }
    QTemporaryDir home;
    setenv("TOLIVA_HOME", home.path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
