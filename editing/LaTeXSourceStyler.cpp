// The LaTeX source window's lexer.
#include "editing/LaTeXSourceStyler.h"

#include <algorithm>
#include <cstring>

namespace toliva {

namespace {

bool isLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isLineEnd(unsigned char c) { return c == '\n' || c == '\r'; }
bool isBlank(unsigned char c) { return c == ' ' || c == '\t'; }
bool oneOf(unsigned char c, const char* set) { return c != 0 && std::strchr(set, c) != nullptr; }

constexpr const char* kBrackets = "{}()[]";
constexpr const char* kOperators = "+-*/=<>!|";
constexpr const char* kSpecials = "&^_#~";
// The characters whose escape (\# ...) stands for the character itself.
constexpr const char* kEscaped = "#$%&_{}";

// Commands that open, split or close a pair of delimiters.
bool isPairedCommand(std::string_view name) {
    static constexpr std::string_view kNames[] = {"left", "middle", "right", "bigl",  "bigr", "Bigl",
                                                  "Bigr", "biggl",  "biggr", "Biggl", "Biggr"};
    return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

// Bytes that start no token of their own: letters, punctuation, line ends
// and every byte of a non-ASCII character, styled as text or math.
bool isPlain(unsigned char c, bool math) {
    if (isDigit(c) || isBlank(c)) return false;
    if (oneOf(c, "%\\$") || oneOf(c, kBrackets) || oneOf(c, kOperators) || oneOf(c, kSpecials)) return false;
    if (c == '\'' && math) return false;
    return true;
}

class Lexer {
public:
    Lexer(std::string_view text, SourceLexState* state, uint8_t* out) : m_text(text), m_s(*state), m_out(out) {}

    // Reads the token at i: writes its styles, updates the state and returns
    // its length (at least 1, at most kSourceMaxToken).
    size_t token(size_t i) {
        const unsigned char c = at(i);
        if (m_s.carry == SourceCarryComment) {
            if (!isLineEnd(c)) return comment(i, i);
            m_s.carry = SourceCarryNone;
        } else if (m_s.carry == SourceCarryCommand) {
            if (isLetter(c)) return commandTail(i);
            m_s.carry = SourceCarryNone;
        }
        if (isBlank(c)) {
            // Spaces keep an environment name expected: "\begin {matrix}".
            const size_t end = run(i, [](unsigned char b) { return isBlank(b); });
            return fill(i, end, plainStyle());
        }
        const bool nameNext = m_s.environmentNameNext;
        m_s.environmentNameNext = false;
        if (c == '%') return comment(i, i + 1);
        if (c == '\\') return backslash(i);
        if (c == '$') return dollar(i);
        if (c == '{' && nameNext) return environmentName(i);
        if (oneOf(c, kBrackets)) return fill(i, i + 1, SourceBracket);
        if (oneOf(c, kOperators) || (c == '\'' && inMath())) return fill(i, i + 1, SourceOperator);
        if (oneOf(c, kSpecials)) return fill(i, i + 1, SourceSpecial);
        if (isDigit(c)) return number(i);
        const bool math = inMath();
        const size_t end = run(i, [math](unsigned char b) { return isPlain(b, math); });
        return fill(i, end, plainStyle());
    }

private:
    unsigned char at(size_t i) const { return i < m_text.size() ? static_cast<unsigned char>(m_text[i]) : 0; }
    bool has(size_t i) const { return i < m_text.size(); }
    bool inMath() const { return m_s.math != SourceNoMath; }
    uint8_t plainStyle() const { return inMath() ? SourceMath : SourceText; }

    size_t fill(size_t begin, size_t end, uint8_t style) {
        std::fill(m_out + begin, m_out + end, style);
        return end - begin;
    }
    // The end of the run of bytes from `from` that take, no further than a
    // token may reach from begin.
    template <typename Take>
    size_t run(size_t begin, Take take, size_t from = SIZE_MAX) const {
        size_t end = from == SIZE_MAX ? begin : from;
        const size_t limit = std::min(m_text.size(), begin + kSourceMaxToken);
        while (end < limit && take(at(end))) ++end;
        return end;
    }

    // A comment from begin (its "%" included or carried on) to the end of
    // the line; cut for length, it carries on in the next token.
    size_t comment(size_t begin, size_t from) {
        const size_t end = run(
            begin, [](unsigned char b) { return !isLineEnd(b); }, from);
        m_s.carry = end - begin == kSourceMaxToken ? SourceCarryComment : SourceCarryNone;
        return fill(begin, end, SourceComment);
    }
    // The rest of a command name cut for length.
    size_t commandTail(size_t begin) {
        const size_t end = run(begin, isLetter);
        m_s.carry = end - begin == kSourceMaxToken ? SourceCarryCommand : SourceCarryNone;
        return fill(begin, end, SourceCommand);
    }

    size_t backslash(size_t i) {
        if (!has(i + 1)) return fill(i, i + 1, SourceBackslash);
        const unsigned char d = at(i + 1);
        if (isLetter(d)) {
            const size_t end = run(i, isLetter, i + 1);
            if (end - i == kSourceMaxToken) {
                m_s.carry = SourceCarryCommand;
                return fill(i, end, SourceCommand);
            }
            const std::string_view name = m_text.substr(i + 1, end - i - 1);
            if (name == "begin" || name == "end") {
                m_s.environmentNameNext = true;
                return fill(i, end, SourceEnvironment);
            }
            return fill(i, end, isPairedCommand(name) ? SourcePairedCommand : SourceCommand);
        }
        switch (d) {
        case '\\': return fill(i, i + 2, SourceBackslash);
        case '(':
        case '[':
            if (!inMath()) m_s.math = d == '(' ? SourceParen : SourceBracketMath;
            return fill(i, i + 2, SourceMath);
        case ')':
        case ']':
            if (m_s.math == (d == ')' ? SourceParen : SourceBracketMath)) m_s.math = SourceNoMath;
            return fill(i, i + 2, SourceMath);
        default: break;
        }
        if (oneOf(d, kEscaped)) return fill(i, i + 2, SourceSpecial);
        // A control symbol: "\," "\;" "\!" "\ " "\|" and the like.
        if (d >= 0x20 && d < 0x7F && !isDigit(d)) return fill(i, i + 2, SourceCommand);
        // A backslash before a digit, a line end, a control byte, a non-ASCII
        // character or the end of the text begins nothing.
        return fill(i, i + 1, SourceBackslash);
    }

    size_t dollar(size_t i) {
        const bool two = at(i + 1) == '$';
        size_t length = 1;
        switch (m_s.math) {
        case SourceNoMath:
            length = two ? 2 : 1;
            m_s.math = two ? SourceTwoDollars : SourceDollar;
            break;
        case SourceDollar: m_s.math = SourceNoMath; break;
        case SourceTwoDollars:
            // A lone "$" ends display math too: the text is wrong either way.
            length = two ? 2 : 1;
            m_s.math = SourceNoMath;
            break;
        default:
            // Inside \( \) or \[ \] a dollar only looks like math.
            length = two ? 2 : 1;
            break;
        }
        return fill(i, i + length, SourceMath);
    }

    // "{" with the name's letters (and "*") and its "}" when it follows.
    size_t environmentName(size_t i) {
        size_t end = run(
            i, [](unsigned char b) { return isLetter(b) || b == '*'; }, i + 1);
        if (at(end) == '}' && has(end) && end - i < kSourceMaxToken) ++end;
        return fill(i, end, SourceEnvironmentName);
    }

    // Digits, and a decimal point with the digits after it.
    size_t number(size_t i) {
        size_t end = run(i, isDigit);
        if (at(end) == '.' && isDigit(at(end + 1)) && end + 2 - i <= kSourceMaxToken) end = run(i, isDigit, end + 1);
        return fill(i, end, SourceNumber);
    }

    std::string_view m_text;
    SourceLexState& m_s;
    uint8_t* m_out;
};

template <typename AtBoundary>
size_t styleTokens(std::string_view text, SourceLexState* state, size_t until, std::vector<uint8_t>* styles,
                   AtBoundary atBoundary) {
    const size_t limit = std::min(until, text.size());
    // Tokens end at most kSourceMaxToken bytes past the last start.
    styles->resize(std::min(text.size(), limit + kSourceMaxToken));
    Lexer lexer(text, state, styles->data());
    size_t position = 0;
    while (position < limit) {
        position += lexer.token(position);
        atBoundary(position, *state);
    }
    styles->resize(position);
    return position;
}

}  // namespace

size_t StyleLaTeXSource(std::string_view text, SourceLexState* state, size_t until, std::vector<uint8_t>* styles) {
    return styleTokens(text, state, until, styles, [](size_t, const SourceLexState&) {});
}

std::vector<uint8_t> StyleLaTeXSourceWhole(std::string_view text) {
    std::vector<uint8_t> styles;
    SourceLexState state;
    StyleLaTeXSource(text, &state, text.size(), &styles);
    return styles;
}

// ---- incremental styling

size_t LaTeXSourceStyler::Restart(size_t endStyled) {
    while (!m_checkpoints.empty() && m_checkpoints.back().position + kSourceLookahead > endStyled)
        m_checkpoints.pop_back();
    m_start = m_checkpoints.empty() ? Checkpoint() : m_checkpoints.back();
    return m_start.position;
}

size_t LaTeXSourceStyler::Style(std::string_view rest, size_t until, std::vector<uint8_t>* styles) {
    SourceLexState state = m_start.state;
    size_t last = m_start.position;
    const size_t base = m_start.position;
    return styleTokens(rest, &state, until, styles, [&](size_t offset, const SourceLexState& at) {
        const size_t position = base + offset;
        if (position < last + m_spacing) return;
        m_checkpoints.push_back({position, at});
        last = position;
    });
}

void LaTeXSourceStyler::Reset() {
    m_checkpoints.clear();
    m_start = Checkpoint();
}

}  // namespace toliva
