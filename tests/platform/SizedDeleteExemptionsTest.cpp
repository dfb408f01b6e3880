// The libraries whose own sized deletes the sanitizer build lets through:
// found among the loaded libraries by the start of their file name, their
// code told apart from everything else.
#include "platform/SizedDeleteExemptions.h"

#include <QString>

#include <gtest/gtest.h>

namespace toliva {
namespace {

void codeOfThisProgram() {}

TEST(SizedDeleteExemptions, OnlyTheCodeOfANamedLoadedLibraryIsExempt) {
    // Qt Core's code: this test program links it, so it is loaded.
    const void* qtCode = reinterpret_cast<const void*>(&qt_error_string);
    const void* ownCode = reinterpret_cast<const void*>(&codeOfThisProgram);
    EXPECT_FALSE(IsSizedDeleteExempt(qtCode));

    EXPECT_FALSE(ExemptSizedDeletesOf("libNoSuchLibraryLoaded.so"));
    EXPECT_FALSE(ExemptSizedDeletesOf(""));
    EXPECT_FALSE(ExemptSizedDeletesOf(nullptr));
    EXPECT_FALSE(IsSizedDeleteExempt(qtCode));

    EXPECT_TRUE(ExemptSizedDeletesOf("libQt6Core.so"));
    EXPECT_TRUE(IsSizedDeleteExempt(qtCode));
    EXPECT_FALSE(IsSizedDeleteExempt(ownCode));
    EXPECT_FALSE(IsSizedDeleteExempt(nullptr));
    // Named again, it stays as it was.
    EXPECT_TRUE(ExemptSizedDeletesOf("libQt6Core.so"));
    EXPECT_TRUE(IsSizedDeleteExempt(qtCode));
    EXPECT_FALSE(IsSizedDeleteExempt(ownCode));
}

}  // namespace
}  // namespace toliva
