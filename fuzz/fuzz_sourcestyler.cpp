// Bytes as the LaTeX source window's text (typed, pasted or read from a
// file), styled by the window's lexer: one style of a token class per byte,
// the bytes of a character alike, and, after a script of edits and partial
// styling as the control asks for it, the same styles as styling the final
// text afresh.
#include "editing/LaTeXSourceStyler.h"
#include "tests/sheet/SourceStylingModel.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void check(bool condition) {
    if (!condition) __builtin_trap();
}

void checkWhole(const std::string& text) {
    const std::vector<uint8_t> styles = toliva::StyleLaTeXSourceWhole(text);
    check(styles.size() == text.size());
    for (size_t i = 0; i < styles.size(); ++i) {
        check(styles[i] < toliva::kSourceStyleCount);
        // A continuation byte of a character takes the style of the byte
        // before it.
        const auto c = static_cast<unsigned char>(text[i]);
        if (i > 0 && c >= 0x80 && c < 0xC0 && static_cast<unsigned char>(text[i - 1]) >= 0x80)
            check(styles[i] == styles[i - 1]);
        if (styles[i] == toliva::SourceBracket)
            check(c != 0 && std::string_view("()[]{}").find(char(c)) != std::string_view::npos);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const bool denseStates = in.ConsumeBool();
    toliva::test::StyledDocumentModel doc(denseStates ? 1 : toliva::LaTeXSourceStyler::kCheckpointSpacing);
    doc.insert(0, in.ConsumeRandomLengthString(8192));
    checkWhole(doc.text);
    while (in.remaining_bytes() > 0) {
        const size_t at = in.ConsumeIntegralInRange<size_t>(0, doc.text.size());
        switch (in.ConsumeIntegralInRange<int>(0, 3)) {
        case 0: {
            // A piece, repeated: long texts from short inputs.
            const std::string piece = in.ConsumeRandomLengthString(16);
            const int times = in.ConsumeIntegralInRange<int>(1, 300);
            std::string bytes;
            for (int i = 0; i < times && bytes.size() < 20000; ++i) bytes += piece;
            doc.insert(at, bytes);
            break;
        }
        case 1: doc.erase(at, in.ConsumeIntegralInRange<size_t>(0, 64)); break;
        case 2: doc.styleTo(at); break;
        default: doc.styleTo(doc.text.size()); break;
        }
        if (doc.text.size() > 200000) break;
    }
    check(doc.matchesWhole());
    checkWhole(doc.text);
    return 0;
}
