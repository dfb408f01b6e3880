// A document styled as the Scintilla control styles it with a container
// lexer: a styled prefix whose end every edit moves back to the edit (a
// deletion at the end of the text one byte further, so that the byte before
// it is styled again), and styling asked for up to a position. Shared by the source styler's tests and
// its fuzz target.
#pragma once

#include "editing/LaTeXSourceStyler.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace toliva::test {

struct StyledDocumentModel {
    explicit StyledDocumentModel(size_t spacing = LaTeXSourceStyler::kCheckpointSpacing) : styler(spacing) {}

    std::string text;
    // Styles of bytes past endStyled are stale: they moved with the text.
    std::vector<uint8_t> styles;
    size_t endStyled = 0;
    LaTeXSourceStyler styler;
    std::vector<uint8_t> buffer;
    // Bytes styled so far, and by the last request.
    size_t styledTotal = 0;
    size_t styledLast = 0;

    void insert(size_t position, std::string_view bytes) {
        position = std::min(position, text.size());
        text.insert(position, bytes);
        // Inserted bytes carry a style no token class has.
        styles.insert(styles.begin() + std::ptrdiff_t(position), bytes.size(), uint8_t(0xEE));
        endStyled = std::min(endStyled, position);
    }
    void erase(size_t position, size_t length) {
        position = std::min(position, text.size());
        length = std::min(length, text.size() - position);
        text.erase(position, length);
        styles.erase(styles.begin() + std::ptrdiff_t(position), styles.begin() + std::ptrdiff_t(position + length));
        endStyled = std::min(endStyled, position < text.size() || position == 0 ? position : position - 1);
    }
    // What the control's SCN_STYLENEEDED asks: styling up to position.
    void styleTo(size_t position) {
        styledLast = 0;
        const size_t end = std::min(position, text.size());
        if (end <= endStyled) return;
        const size_t start = styler.Restart(endStyled);
        const size_t n = styler.Style(std::string_view(text).substr(start), end - start, &buffer);
        std::copy(buffer.begin(), buffer.begin() + std::ptrdiff_t(n), styles.begin() + std::ptrdiff_t(start));
        endStyled = start + n;
        styledLast = n;
        styledTotal += n;
    }
    // Whether the styled prefix, styled to the end, is what styling the
    // whole text afresh gives.
    bool matchesWhole() {
        styleTo(text.size());
        return endStyled == text.size() && styles == StyleLaTeXSourceWhole(text);
    }
};

}  // namespace toliva::test
