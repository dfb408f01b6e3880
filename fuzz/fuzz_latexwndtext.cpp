// Bytes as a text file the LaTeX window opens: valid UTF-8 keeps its
// characters with each "\r\n" made a line feed; anything else goes the code-page
// way (fed further by fuzz_textfile).
#include "sheet/CLaTeXWnd.h"

#include "platform/Utilities.h"

#include <QStringDecoder>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = toliva::DecodeSourceTextFile(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString expected = utf8.decode(bytes);
    if (utf8.hasError()) {
        if (text != toliva::DecodeTextFile(bytes)) __builtin_trap();
        return 0;
    }
    // Valid UTF-8: each "\r\n" of the bytes became a line feed, and nothing
    // else changed (a lone "\r" stays).
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text != expected) __builtin_trap();
    if (text.isEmpty() && !bytes.isEmpty() && bytes != QByteArray("\xEF\xBB\xBF", 3)) __builtin_trap();
    return 0;
}
