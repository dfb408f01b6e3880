// The LaTeX source window's lexer: the token class of every byte of short
// texts, long tokens cut for length, and incremental styling after edits
// anywhere giving what styling the whole text afresh gives, with work in
// proportion to the bytes near the edit.
#include "editing/LaTeXSourceStyler.h"
#include "tests/sheet/SourceStylingModel.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace toliva {
namespace {

using test::StyledDocumentModel;

// Styles as one character per byte: '0' to '9', then 'a' (comments) and 'b'
// (backslash).
std::string styleString(const std::vector<uint8_t>& styles) {
    std::string out;
    for (uint8_t s : styles) out += s < 10 ? char('0' + s) : char('a' + s - 10);
    return out;
}

struct StyledCase {
    const char* text;
    const char* styles;
};

// One case per rule, and the texts that ended the program with the
// library's LaTeX lexer (a backslash at the end).
const StyledCase kCases[] = {
    {"", ""},
    {"ab", "00"},
    {"ab \\", "000b"},
    {"\\", "b"},
    {"\\\\", "bb"},
    {"\\a", "22"},
    {"\\x", "22"},
    {"x\n\\", "00b"},
    {"\\sin\\alpha", "2222222222"},
    {"\\left(x\\right)",
     "3333360333333"
     "6"},
    {"\\bigl(\\Biggr]",
     "33333633333"
     "36"},
    {"\\begin{matrix}a\\end{matrix}",
     "44444455555555"
     "0"
     "444455555555"},
    {"\\begin {pmatrix*}",
     "444444"
     "0"
     "5555555555"},
    {"\\begin{ma", "444444555"},
    {"\\begin x{", "444444006"},
    {"{\\end}", "644446"},
    {"()[]{}", "666666"},
    {"+-*/=<>!|", "777777777"},
    {"0123456789", "8888888888"},
    {"3.14.", "88880"},
    {"1.x", "800"},
    {"\\#\\&\\$\\%\\_\\{\\}", "99999999999999"},
    {"a&b~c#", "090909"},
    {"%Comment\nx", "aaaaaaaa00"},
    {"% \\begin{x}\nab", "aaaaaaaaaaa000"},
    {"$a%c\nb$", "11aa111"},
    {"$a$", "111"},
    {"$$x+1$$", "1117811"},
    {"$$a$$b", "111110"},
    {"$a$$b$c", "1111110"},
    {"$a\\\\b$", "11bb11"},
    {"\\(x\\)y", "111110"},
    {"\\[x\\]y", "111110"},
    {"\\(x$y\\)z", "11111110"},
    {"\\$x", "990"},
    {"$x^2_i$", "1198911"},
    {"$f'(x)$", "1176161"},
    {"don't", "00000"},
    {"\\,\\;\\!\\ \\|", "2222222222"},
    {"\\1", "b8"},
    {"\\\n", "b0"},
    {"\\\xE4\xB8\xAD", "b000"},
    {"$\xE4\xB8\xAD$", "11111"},
    {"\\frac{1}{2}",
     "22222"
     "686"
     "686"},
};

TEST(LaTeXSourceStyler, EveryByteTakesTheClassOfItsToken) {
    for (const StyledCase& c : kCases) {
        SCOPED_TRACE(c.text);
        const std::string text = c.text;
        EXPECT_EQ(styleString(StyleLaTeXSourceWhole(text)), c.styles);
    }
}

TEST(LaTeXSourceStyler, LongTokensAreCutButKeepTheirClass) {
    const size_t n = 3 * kSourceMaxToken + 7;
    struct Long {
        std::string text;
        std::string styles;
    };
    const Long cases[] = {
        {"%" + std::string(n, 'c') + "\nx", std::string(n + 1, 'a') + "00"},
        {"\\" + std::string(n, 'c') + "1", std::string(n + 1, '2') + "8"},
        {"$" + std::string(n, 'c') + "$x", std::string(n + 2, '1') + "0"},
        {std::string(n, '7') + "x", std::string(n, '8') + "0"},
        {std::string(n, ' ') + "x", std::string(n + 1, '0')},
        {"\\begin" + std::string(n, ' ') + "{m}", std::string(6, '4') + std::string(n, '0') + "555"},
    };
    for (const Long& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 12));
        EXPECT_EQ(styleString(StyleLaTeXSourceWhole(c.text)), c.styles);
    }
}

TEST(LaTeXSourceStyler, StylingStopsAtTheFirstBoundaryPastTheAskedEnd) {
    // "\frac" is one token: asked for 2 bytes, it styles all 5.
    std::vector<uint8_t> styles;
    SourceLexState state;
    EXPECT_EQ(StyleLaTeXSource("\\frac{1}", &state, 2, &styles), 5u);
    EXPECT_EQ(styleString(styles), "22222");
    EXPECT_EQ(StyleLaTeXSource("\\frac{1}", &state, 0, &styles), 0u);
    // The state after "$$" is display math, and styling goes on from it.
    state = SourceLexState();
    EXPECT_EQ(StyleLaTeXSource("$$x", &state, 1, &styles), 2u);
    EXPECT_EQ(state.math, SourceTwoDollars);
    EXPECT_EQ(StyleLaTeXSource("x$$", &state, 3, &styles), 3u);
    EXPECT_EQ(styleString(styles), "111");
    EXPECT_EQ(state.math, SourceNoMath);
}

// Pieces of LaTeX the random texts and edits are made of.
const char* const kPieces[] = {
    "$",    "$$", "\\",     "\\(",    "\\)",     "\\[",   "\\]",      "{",       "}",    "%",   "\n",
    "\r\n", " ",  "a",      "x",      "12",      "3.5",   ".",        "&",       "^",    "_",   "'",
    "+",    "=",  "\\frac", "\\left", "\\begin", "\\end", "{matrix}", "\\alpha", "\\\\", "\\#", "\xE4\xB8\xAD",
    "(",    ")",  "[",      "]",
};

std::string randomPiece(std::mt19937& rng) {
    std::uniform_int_distribution<size_t> pick(0, std::size(kPieces) - 1);
    return kPieces[pick(rng)];
}

TEST(LaTeXSourceStyler, IncrementalStylingAfterEditsAnywhereMatchesStylingAfresh) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        // States kept at every boundary or far apart: edits land right at
        // the boundaries kept, or between them.
        StyledDocumentModel doc(seed % 3 ? 1 : LaTeXSourceStyler::kCheckpointSpacing);
        // Texts both short and longer than several checkpoint spacings.
        const size_t size = seed % 2 ? 200 : 5000;
        while (doc.text.size() < size) doc.insert(doc.text.size(), randomPiece(rng));
        for (int step = 0; step < 300; ++step) {
            std::uniform_int_distribution<size_t> position(0, doc.text.size());
            switch (rng() % 4) {
            case 0: doc.insert(position(rng), randomPiece(rng)); break;
            case 1: doc.erase(position(rng), rng() % 8); break;
            // The control asks for the visible part only, or for all of it.
            case 2: doc.styleTo(position(rng)); break;
            default: doc.styleTo(doc.text.size()); break;
            }
            if (step % 25 == 0) {
                ASSERT_TRUE(doc.matchesWhole()) << step;
            }
        }
        ASSERT_TRUE(doc.matchesWhole());
    }
}

// An edit just after a token changes that token: styling restarts before it.
TEST(LaTeXSourceStyler, AnEditJustPastATokenRestylesTheToken) {
    struct Edit {
        const char* text;
        size_t erase;  // at, one byte, when below the text's length
        size_t at;
        const char* inserted;
    };
    const Edit edits[] = {
        {"\\ab", 99, 3, "c"},         // the command grows
        {"\\", 99, 1, "x"},           // a lone backslash becomes a command
        {"$a", 99, 0, "$"},           // "$$" opens display math
        {"$ab", 99, 1, "$"},          // so does a second dollar after the first
        {"1.x", 2, 2, "5"},           // a decimal point gets its digits
        {"1.x", 99, 2, "5"},          // so it does in front of a letter
        {"\\begin{ma", 99, 9, "t}"},  // an environment name is closed
        {"% c", 0, 0, "x"},           // a comment is no longer one
        {"\\(x", 1, 1, "["},          // math opened by another delimiter
        {"x\\)", 2, 2, ""},           // a delimiter cut at the end: a lone backslash
        {"1.5", 2, 2, ""},            // a number losing its decimals at the end
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.text);
        StyledDocumentModel doc(1);
        doc.insert(0, e.text);
        doc.styleTo(doc.text.size());
        if (e.erase < doc.text.size()) doc.erase(e.erase, 1);
        doc.insert(e.at, e.inserted);
        EXPECT_TRUE(doc.matchesWhole()) << doc.text;
    }
}

TEST(LaTeXSourceStyler, AnEditRestylesOnlyNearItNotFromTheStart) {
    // A text of a megabyte, styled once; then an edit at its end, in its
    // middle and inside a long math run: each restyles from a point close
    // before the edit.
    StyledDocumentModel doc;
    std::string text = "$$";
    while (text.size() < (1u << 20)) text += "\\frac{a_1}{b^2}+\\sqrt{x}\\\\ % note\n";
    text += "$$";
    doc.insert(0, text);
    doc.styleTo(doc.text.size());
    EXPECT_EQ(doc.styledTotal, doc.text.size());
    EXPECT_GT(doc.styler.checkpointCount(), doc.text.size() / (2 * LaTeXSourceStyler::kCheckpointSpacing));
    const size_t near = LaTeXSourceStyler::kCheckpointSpacing + 2 * kSourceMaxToken;
    for (size_t at : {doc.text.size() - 2, doc.text.size() / 2, size_t(12345)}) {
        SCOPED_TRACE(at);
        doc.insert(at, "\\");
        // Styling up to the edit and a little past it, as the control asks
        // for what it shows.
        doc.styleTo(at + 40);
        EXPECT_LE(doc.styledLast, near + 40);
        EXPECT_GT(doc.styledLast, 0u);
    }
    EXPECT_TRUE(doc.matchesWhole());
}

}  // namespace
}  // namespace toliva
