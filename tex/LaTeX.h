// LaTeX: reading LaTeX text into an equation and writing an equation as
// LaTeX. The name table and the options come in a context (tex/TeXContext.h).
//
// Reading: a text is split into math segments at the math delimiters ($...$,
// $$...$$, \(...\), \[...\]; a text without them is one segment). Each segment is cut
// into a tree of tokens, the tree passes pair \left/\right and
// \begin/\end and split environments into rows and cells, and the builder
// turns the tokens into elements. Every segment that converts appends its
// line (or lines, at "\\" outside environments) to the equation.
//
// Reading clears the equation first. Callers that must not lose what the
// equation held read into a scratch equation and take it over only when the
// result says so (ReadLaTeXInto does exactly that).
#pragma once

#include "model/tree/EqNotes.h"
#include "tex/TeXContext.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace toliva {

class EqModel;
struct EqElement;

// What a line of the reader's report says. Each kind is an item of group
// "gRPT_1" of "LANG_08.xml" (the number is the item), whose %1, %2, %3 take
// the arguments the report carries; the English of each is built in as well
// (LaTeXReportEnglish), for a text wanted without the language files.
enum class LaTeXReportItem : int {
    None = 0,
    RightWithoutLeft = 1,       // \right without \left
    LeftWithoutRight,           // \left without \right
    TokenLimitBefore,           // the token limit (%1 tokens) was reached before %2
    EndWithoutBegin,            // \end{%1} without \begin
    EndDoesNotClose,            // \end{%1} does not close \begin{%2}
    BeginWithoutEnd,            // \begin{%1} without \end
    TooManyRowsOrColumns,       // more than %1 rows or columns
    FormatBetweenColumns,       // %1 in the column format: what it puts between the columns is not kept
    FormatWidthLeftAligned,     // %1 in the column format: the width ... is not kept; it is left-aligned
    FormatWidth,                // %1 in the column format: the width of the column is not kept
    FormatIntoCells,            // %1 in the column format: what it puts into each cell ... is not kept
    BlockPlacement,             // %1 after \begin{%2}: the placement of the block ... is not kept
    ColourNameNotDefined,       // the colour {%1} is not known; the name {%2} is not defined
    StyleNotKept,               // the style "%1" is not kept
    ColourBoxKeepsOwn,          // the colour {%1} is not known; the box keeps its own colour
    MissingArgument,            // %1 without its argument
    ColourBeforeKept,           // the colour {%1} is not known; the colour before it is kept
    NestedTooDeeply,            // nested too deeply
    ClosingBraceLeftOut,        // "}" without its "{" is left out
    BraceWithoutClose,          // { without }
    ClosingBraceAsCharacter,    // "}" without its "{" is read as a character
    OnlyFirstTokens,            // only the first %1 tokens were read
    NoFormula,                  // no formula in the text
    LargerSizeInScript,         // the larger size it sets inside a script is not kept
    NoSuchLetterForm,           // %1 has no such form here; it is kept italic
    OnlyBarStretchesInMiddle,   // only a bar stretches in the middle; this delimiter is kept at its own size
    NoSizedForm,                // this delimiter has no sized form here; it is kept at its own size
    BracketSizeNotKept,         // the size of the bracket is not kept
    NumeratorAlignmentNotKept,  // the alignment of the numerator is not kept
    SizeNotKept,                // the size it sets is not kept
    DelimiterDoesNotStretch,    // this delimiter does not stretch here; it is kept at its own size
    AccentHasNoMark,            // this accent has no mark here; the letter is kept without it
    UnknownCommand,             // unknown command %1
    UnknownEnvironment,         // unknown environment %1
    NameNotKept,                // %1: %2 (a name, and why it was not kept)
    Where,                      // %1:%2: %3 (line, column, what stands there)
    StyleKeepsFractionsOnly,    // of the style it sets only the form of the fractions after it is kept
    AccentOverFirstLetterOnly,  // the accent stands over the first letter of its argument only
    AccentNoFormOverArgument,   // the accent has no form over this argument; it is left out
    OptionLeftOut,              // this option has no place here; it is left out
    UnknownBlockPlacement,      // %1 after \begin{%2}: this placement is not known; it is left out
    ColumnsAlignedAsFirst,      // %1: the columns are all aligned as the first one (%2); ...
    RuleOutsideColumns,         // %1 in the column format: a rule outside the columns is not kept; ...
    RuleAboveFirstRow,          // %1 above the first row is not kept; ...
    RuleBelowLastRow,           // %1 below the last row is not kept; ...
    FurtherMiddleBar,           // a bracket holds one middle bar; this one is kept as a bar at its own size
    NoLengthAfterLineBreak,     // %1 after \\ holds no length; it is kept as content
    RuleBeforeFirstColumn,      // %1 before the first column is not kept; rules stand only between columns
    RuleInsideCell,             // %1 inside a cell is not kept; rules stand only between columns
    RuleAfterLastColumn,        // %1 after the last column is not kept; rules stand only between columns
    RuleInSomeRowsOnly,         // %1 stands in some rows only; the rule between the columns runs through all rows
    RuleOutsideArray,           // %1 outside an array is not kept; rules stand only between its rows and columns
    MiddleOutsideBracket,       // %1 outside \left ... \right is kept as a bar at its own size
    CellOutsideArray,           // & outside an array is left out; it parts only the cells of an array
    RuleBesideRule,             // %1 beside another rule is not kept; the rules there stand as one
};
constexpr int kLaTeXReportItemCount = int(LaTeXReportItem::RuleBesideRule);

// One text of the report: its item and the arguments for its %1, %2, %3.
struct LaTeXReportText {
    LaTeXReportItem item = LaTeXReportItem::None;
    QStringList args;
    bool empty() const { return item == LaTeXReportItem::None; }
    friend bool operator==(const LaTeXReportText&, const LaTeXReportText&) = default;
};
// The built-in English of a text; empty for None.
QString LaTeXReportEnglish(const LaTeXReportText& text);
// The text in the language languageCode names ("cn", "en") from the
// language file; the built-in English where the file lacks the item.
QString LaTeXReportIn(const QString& languageCode, const LaTeXReportText& text);

// Something read otherwise than written, and where: an offset into the text.
// message is the English of text.
struct LaTeXReadProblem {
    QString message;
    int position = -1;
    LaTeXReportText text;
};
// A problem of a text: its message is the text's English.
LaTeXReadProblem MakeLaTeXReadProblem(LaTeXReportText text, int position);

// What happened to one text. ok tells whether the equation received at least
// one line; error and overflow may be set together with ok when only some
// segments failed or were cut.
struct LaTeXReadResult {
    bool ok = false;
    bool error = false;           // a segment could not be converted and added nothing
    bool overflow = false;        // a segment had more tokens than the cap; its rest was dropped
    QString message;              // the first problem, for the caller to show; empty when none
    LaTeXReportText messageText;  // message as a text of the report (its English is message)
    int position = -1;            // offset into the text of that problem, -1 when none
    int segments = 0;             // math segments found
    int converted = 0;            // segments that added lines
    // What the reader did not know, each once: "\name" of a command kept
    // as its name's letters (or, inside \text, as its characters), "{name}"
    // of an environment read as its content.
    QStringList unknown;
    // Where each entry of unknown was first met (an offset into the text),
    // one per entry; -1 when not known.
    QList<int> unknownPositions;
    // Why each entry of unknown was not kept, one per entry: empty for a
    // name the reader does not know at all; otherwise what became of a
    // command it knows but cannot hold ("\large": the size is not kept).
    QStringList unknownReasons;
    // The same reasons as texts of the report (None for a name not known at
    // all), one per entry of unknown.
    std::vector<LaTeXReportText> unknownReasonTexts;
    // Every problem, in the order met: each segment that failed or was cut
    // at the token cap, and what was read otherwise than written (a "{"
    // without its "}" kept as a character).
    std::vector<LaTeXReadProblem> problems;
    // For the caller to show (NoteText): the formula-cut note when overflow
    // is set, once per text.
    EqNotes notes;
};

// At most this many tokens are made of one segment; the rest is dropped.
constexpr int kLaTeXTokenCap = 4096;
// Groups nested deeper than this make the segment fail, as do structures
// nested twice as deep through arguments without braces ("x^^^...").
constexpr int kLaTeXMaxNesting = 200;
// Matrices with more rows or columns than this make the segment fail.
constexpr int kLaTeXMaxMatrixCount = 255;

// Clears eq and reads text into it. Returns true when the equation received
// at least one line; otherwise eq is left with one empty line. When a segment
// was cut at the token cap, the result's notes hold the formula-cut note once.
bool ReadLaTeXDocument(const QString& text, EqModel* eq, const TeXReadContext& context,
                       LaTeXReadResult* result = nullptr);

// The commands the reader knows by their names in its own code, beside the
// names of the TeX name table: the generic fractions (\over, \atop, \choose,
// \above, \brace, \brack and the ...withdelims forms), \genfrac, \substack,
// the function names it sets upright (\sgn, \arccot...), the logos, the
// commands that change only the room of their argument (\smash...), labels,
// tags, definitions, \verb and the other forms it builds. Without the
// backslash, each once.
QStringList LaTeXReaderCommandNames();
// Of those, the function names.
QStringList LaTeXReaderFunctionNames();

// Reads text into a scratch equation with eq's style and, when something
// came out, exchanges it with eq. When nothing converted, or the text holds
// nothing to show, eq is left as it was and the result says why.
LaTeXReadResult ReadLaTeXInto(const QString& text, EqModel* eq, const TeXReadContext& context);

// What the reader did not understand in text, for the user: one line per
// problem and per unknown name, in the order of the text, each beginning
// with where it stands ("line:column: "). Empty when the text read cleanly
// (nothing unknown, no problem, and a formula came out). The lines are in the
// application's language (the language files' texts of the report); the
// second form names the language ("en" gives the built-in English when the
// language files are not there).
QStringList LaTeXReadReport(const LaTeXReadResult& result, QStringView text);
QStringList LaTeXReadReport(const LaTeXReadResult& result, QStringView text, const QString& languageCode);

// The equation as LaTeX text: its lines, separated by "\\" on a line of its
// own, between the delimiters the context names. An empty equation gives the
// delimiters alone; a caller that must not copy an empty equation asks
// IsEquationEmpty first.
QString EquationToLaTeX(const EqModel& eq, const TeXWriteContext& context);

// The equation as the LaTeX of a copy, which a LaTeX document sets as the
// equation looks. One line: as EquationToLaTeX. Several lines: one block
// that keeps them apart, as the equation aligns them (its line alignment):
// at their alignment points ("&" before the marked element, else before the
// first relation operator, else at the line's start; after the last element
// for a marked line head), left ("&" at every line's start), right (no "&"),
// or centred. The block is "align*" or "gather*" in place of the "\[" "\]"
// delimiters, else "aligned" or "gathered" between the delimiters the
// context names. Lines end with " \\" and a line feed.
QString EquationToLaTeXCopy(const EqModel& eq, const TeXWriteContext& context);

// Reads a copy of several lines back as lines. When text is one block of
// lines and nothing else (an "align", "align*", "aligned", "gather",
// "gather*" or "gathered" environment, alone or between one pair of math
// delimiters) and eq, read from it, holds one line that holds only that
// block, the block's rows become eq's lines: each row's alignment mark (the
// start of its second cell) stays where it says more than the line's own
// alignment point (its first relation operator, else its start); a block
// whose every row is marked at its start (left-aligned lines) leaves no
// mark. Returns whether it did; otherwise eq is left as it was.
bool SplitLaTeXLineBlock(QStringView text, EqModel* eq);

// The names of the environments the reader builds as arrays and aligned
// blocks, in the order of its table.
QStringList LaTeXEnvironmentNames();

// The LaTeX text of one character or space element on its own, as the writer
// makes it before it joins neighbours into runs: a command name with its
// trailing blank ("\alpha "), an escaped character, or the character itself.
QString LaTeXCharacterText(const EqElement* e, const TeXWriteContext& context);

}  // namespace toliva
