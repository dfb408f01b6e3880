// The libraries whose own sized deletes the sanitizer build lets through:
// found among the loaded libraries by an address of their code, their code
// told apart from everything else.
#include "platform/SizedDeleteExemptions.h"

#include <QtGlobal>

#include <gtest/gtest.h>

namespace toliva {
namespace {

void codeOfThisProgram() {}

TEST(SizedDeleteExemptions, OnlyTheCodeOfANamedLoadedLibraryIsExempt) {
    // Qt Core's code: this test program links it, so it is loaded.
    const void* qtCode = reinterpret_cast<const void*>(&qt_error_string);
    const void* ownCode = reinterpret_cast<const void*>(&codeOfThisProgram);
    EXPECT_FALSE(IsSizedDeleteExempt(qtCode));

    // An address no loaded library holds.
    int onTheStack = 0;
    EXPECT_FALSE(ExemptSizedDeletesOfLibraryAt(&onTheStack));
    EXPECT_FALSE(ExemptSizedDeletesOfLibraryAt(nullptr));
    EXPECT_FALSE(IsSizedDeleteExempt(qtCode));

    EXPECT_TRUE(ExemptSizedDeletesOfLibraryAt(qtCode));
    EXPECT_TRUE(IsSizedDeleteExempt(qtCode));
    EXPECT_FALSE(IsSizedDeleteExempt(ownCode));
    EXPECT_FALSE(IsSizedDeleteExempt(nullptr));
    // Pointed at again, it stays as it was.
    EXPECT_TRUE(ExemptSizedDeletesOfLibraryAt(qtCode));
    EXPECT_TRUE(IsSizedDeleteExempt(qtCode));
    EXPECT_FALSE(IsSizedDeleteExempt(ownCode));
}

}  // namespace
}  // namespace toliva
