// Styling of the LaTeX source window's text: every byte of the UTF-8 text
// gets the number of its token class, the style numbers the editor's token
// styles (".alx", LaTeXEditorStyle) are given in. The source window styles
// its text with this lexer of its own; no lexer of the control library is
// ever used.
//
// The lexer reads the text token by token. Its state at a token boundary is
// small (SourceLexState): whether it is inside math and which delimiter opened
// it, whether an environment name may follow, and whether a comment or a
// command name cut for length goes on. LaTeXSourceStyler keeps that state at
// boundaries spread over the text, so that after an edit styling restarts
// from the last boundary before the edit and styling a text costs time in
// proportion to the bytes styled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace toliva {

// The token classes, numbered as the token styles.
enum SourceStyle : uint8_t {
    SourceText = 0,             // text outside math
    SourceMath = 1,             // math delimiters and the plain characters inside math
    SourceCommand = 2,          // \name and control symbols such as \, \;
    SourcePairedCommand = 3,    // \left, \middle, \right and the \bigl ... \Biggr sizes
    SourceEnvironment = 4,      // \begin, \end
    SourceEnvironmentName = 5,  // {name} after \begin or \end
    SourceBracket = 6,          // ( ) [ ] { }
    SourceOperator = 7,         // + - * / = < > ! | and, inside math, '
    SourceNumber = 8,           // 12, 3.5
    SourceSpecial = 9,          // & ^ _ # ~ and the escapes \# \$ \% \& \_ \{ \}
    SourceComment = 10,         // % to the end of the line
    SourceBackslash = 11,       // \\ and a backslash that begins nothing
};
inline constexpr int kSourceStyleCount = 12;

// Which delimiter opened the math the lexer is in.
enum SourceMathMode : uint8_t {
    SourceNoMath = 0,
    SourceDollar = 1,      // $ ... $
    SourceTwoDollars = 2,  // $$ ... $$
    SourceParen = 3,       // \( ... \)
    SourceBracketMath = 4  // \[ ... \]
};

// What a token that was cut for length carries on with.
enum SourceCarry : uint8_t { SourceCarryNone = 0, SourceCarryComment = 1, SourceCarryCommand = 2 };

// The lexer's state at a token boundary.
struct SourceLexState {
    uint8_t math = SourceNoMath;
    // After \begin or \end and spaces: a "{" opens an environment name.
    bool environmentNameNext = false;
    uint8_t carry = SourceCarryNone;

    bool operator==(const SourceLexState&) const = default;
};

// No token is longer than this many bytes: a longer comment, command name,
// run of text or of digits is cut into tokens of this length, so that state
// is kept at least that often.
inline constexpr size_t kSourceMaxToken = 256;
// How many bytes past its end a token's extent depends on: a boundary is
// valid while the bytes before it and this many after it are unchanged.
inline constexpr size_t kSourceLookahead = 2;

// Styles the tokens of text, which begins at a token boundary where the
// lexer is in *state, until the first boundary at or beyond `until` or the
// end of text. styles receives one style per byte styled (it is resized to
// that many); *state is left as at the last boundary. Returns the number of
// bytes styled.
size_t StyleLaTeXSource(std::string_view text, SourceLexState* state, size_t until, std::vector<uint8_t>* styles);

// The styles of a whole text from its start.
std::vector<uint8_t> StyleLaTeXSourceWhole(std::string_view text);

// Incremental styling of a document that is styled from its start up to an
// end of styling that edits move back (as the Scintilla control does): the
// states at boundaries at least kCheckpointSpacing bytes apart are kept, and
// styling restarts from the last of them that the edits left valid.
class LaTeXSourceStyler {
public:
    static constexpr size_t kCheckpointSpacing = 1024;

    // spacing: the least distance between two boundaries whose states are
    // kept.
    explicit LaTeXSourceStyler(size_t spacing = kCheckpointSpacing) : m_spacing(spacing ? spacing : 1) {}

    // The text before endStyled is styled as it stands (everything after it
    // may have changed): drops the states kept for later boundaries and
    // returns the position styling restarts from, a boundary at or before
    // endStyled.
    size_t Restart(size_t endStyled);
    // Styles the document from the position Restart returned: rest is the
    // document's bytes from there to its end. Styles up to the first boundary
    // at or beyond `until` (an offset into rest) or the end, into styles,
    // and keeps the states at boundaries passed. Returns the bytes styled.
    size_t Style(std::string_view rest, size_t until, std::vector<uint8_t>* styles);
    // Forgets every state kept (a new document).
    void Reset();

    size_t checkpointCount() const { return m_checkpoints.size(); }

private:
    struct Checkpoint {
        size_t position = 0;
        SourceLexState state;
    };
    size_t m_spacing;
    std::vector<Checkpoint> m_checkpoints;
    Checkpoint m_start;
};

}  // namespace toliva
