// The LaTeX writer: turns element chains into LaTeX source text.
//
// The writer works element by element along a chain and chooses the output
// by the element type code. It only reads the tree; nothing in the model is
// changed by writing. Names of operators, characters and glyph symbols come
// from the TeX name table of the context.
#pragma once

#include "TeXInternal.h"

#include "tex/TeXContext.h"

#include "model/tree/EqTypeRoutes.h"

#include <QList>
#include <QString>

#include <cstdint>

namespace toliva {

struct EqElement;

// The scripts whose argument TeX sets raised or lowered beside or around a
// base, where a leading prime is a script's own prime: every script but the
// baseline script.
constexpr bool IsRaisedScriptType(int32_t t) {
    return IsSubSupScriptType(t) || t == EqTypeBarScripts || t == EqTypeSideScripts || IsPreScriptType(t);
}

// ---- Chains and elements -------------------------------------------------

// Appends the LaTeX of e to out. With cont set, goes on along e's chain to
// its end; writing a whole chain means calling this on the chain's head with
// colourGroupOpen false. colourGroupOpen tells that a colour group opened by
// the element before e is still open. Without cont only e (with the elements
// its writer consumes) is written and every group it opened is closed again.
void WriteLaTeX(const TeXWriteContext& ctx, const EqElement* e, QString* out, bool colourGroupOpen, bool cont);

// The LaTeX of a whole chain, from its head.
QString LaTeXChainText(const TeXWriteContext& ctx, const EqElement* head);
// The LaTeX of e's child chain i (1-based) with one trailing blank removed;
// empty when e has no such chain.
QString LaTeXChildText(const TeXWriteContext& ctx, const EqElement* e, int i);

// The element's own text (before phantoms, alignment markers and colours).
// *last receives the last element used (the end of a character run).
QString LaTeXElementText(const TeXWriteContext& ctx, const EqElement* e, const EqElement** last);

// The writer of an element family: the element's own text, as
// LaTeXElementText, which picks the writer by the element's family.
using LaTeXFamilyWriter = QString (*)(const TeXWriteContext& ctx, const EqElement* e, const EqElement** last);
LaTeXFamilyWriter LaTeXWriterOf(EqFamily family);

// Removes one trailing blank, unless it belongs to a control space "\ ".
void ChopTrailingBlank(QString* text);

// "x" for a one-character text other than the apostrophe, else "{x}".
QString LaTeXBareArgument(const QString& text);

// The ch of prescripts (189-191) read from scripts on an empty base
// ("{}^{14}_{6}\mathrm{C}"), which they are written back as; with ch 0
// they are written as the prescript commands.
constexpr uint16_t kPreScriptsOnEmptyBase = 1;

// Mode 0: the colour prefix "{\color{name} " or "{\color[RGB]{r, g, b} ";
// mode 1: the colour option "[name]" or "[r, g, b]".
QString LaTeXColourText(uint32_t argb, int mode);

// ---- Characters and spaces ------------------------------------------------

// Class codes of WriteLaTeXChar: the class decides which neighbours form one
// run. 1-4, 16 and 17 follow the character type; the others never join runs.
enum LaTeXCharClass : int {
    LaTeXClassUpright = 1,
    LaTeXClassItalic = 2,
    LaTeXClassBold = 3,
    LaTeXClassBoldItalic = 4,
    LaTeXClassText = 5,
    LaTeXClassAlone = 6,         // spaces, punctuation and escaped characters
    LaTeXClassGreekUpright = 7,  // upright Greek capitals of type 1
    LaTeXClassNamedSymbol = 8,   // characters named by a kind-6 entry
    LaTeXClassSans = 16,
    LaTeXClassMono = 17,
};

// Text and class of one character (types 1-5, 16, 17) or space (96-105).
QString WriteLaTeXChar(const TeXWriteContext& ctx, const EqElement* e, int* classCode);
// Writes the character run that starts at first (its text, wrapped by its
// class, with the first element's accents) and returns the last element used.
const EqElement* WriteLaTeXCharRun(const TeXWriteContext& ctx, const EqElement* first, QString* text);
// The function-name rule of upright runs: a name is a whole run of letters
// that stand for themselves, between non-letters ("second" holds no secant).
// literal marks the characters of text that stand for themselves; an empty
// mask marks every character literal.
QString LaTeXFunctionNames(const QString& text, const QList<bool>& literal = {});
// Wraps text in the accent commands of e's payload, in payload order.
QString ApplyLaTeXAccents(const EqElement* e, const QString& text);
// The accents without a wide form that stand over a whole argument as an
// over structure holding their character: the character of an accent code
// (0 for none), and the accent command of such a character (none for none).
char16_t LaTeXAccentOverChar(int code);
const char* LaTeXAccentOverCommand(char16_t ch);
// The accents without a command, set as a mark over (\accentset) or under
// (\underaccent) the symbol: the mark of an accent code (none for an accent
// with a command), and the accent code of a mark (0 for none).
const char* LaTeXAccentSetMark(int code);
int LaTeXAccentSetCode(QStringView mark, bool under);

// ---- Brackets and matrices ------------------------------------------------

// The text of one delimiter code on the left or right side. *sideWord tells
// whether the text carries \left or \right.
QString LaTeXDelimiterText(int code, bool leftSide, bool* sideWord = nullptr);
void WriteLaTeXBracket(const TeXWriteContext& ctx, const EqElement* e, QString* text);
void WriteLaTeXMatrix(const TeXWriteContext& ctx, const EqElement* e, QString* text);

// Alignment markers that elements of an aligned block carry until the matrix
// writer resolves them per row.
inline const QString kLaTeXAlignMarker = QStringLiteral("&&$$&&");
inline const QString kLaTeXRelationMarker = QStringLiteral("&&**&&");
// Resolves the markers of one row of an aligned block.
QString ResolveLaTeXAlignMarkers(const QString& row);

// ---- Symbols, operators, decorations, big operators -----------------------

void WriteLaTeXOperator(const TeXWriteContext& ctx, const EqElement* e, QString* text);
void WriteLaTeXArrow(const EqElement* e, QString* text);
// The arrow symbol whose written form is the class word (without its
// backslash) around this inside, blanks aside; 0 for none.
int LaTeXArrowOfClassWordForm(QStringView word, QStringView inside);
void WriteLaTeXGlyph(const TeXWriteContext& ctx, const EqElement* e, QString* text);
void WriteLaTeXDecoration(const TeXWriteContext& ctx, const EqElement* e, QString* text);
void WriteLaTeXBigOperator(const TeXWriteContext& ctx, const EqElement* e, QString* text);
void WriteLaTeXIntegral(const TeXWriteContext& ctx, const EqElement* e, QString* text);
// Operators that draw the character of an earlier operator and share its
// command are written with the command in their class word
// ("\mathrel{\nsupseteq}"), which sets the same and reads back to them:
// the class word of such an operator (none for others), and the operator
// that a class word around the command of type reads as (0 for none).
const char* LaTeXOperatorClassWord(int type);
int LaTeXOperatorOfClassWord(QStringView word, int type);
// The text of a glyph symbol of type 6 or 8 without its accents, recorded
// being the character it records. Glyphs that would read as another key
// (their name is another key's, their letter one of another alphabet, or
// their character's code the upright character) are written in a class
// word, which sets the same: the glyph that a class word around argument
// reads as (its type in *type), 0 for none; and the capital kept apart from
// the script alphabet that "\mathscr{argument}" reads as, 0 for none.
QString LaTeXGlyphText(const TeXWriteContext& ctx, int type, int index, char16_t recorded);
int LaTeXGlyphOfClassWord(const TeXWriteContext& ctx, QStringView word, QStringView argument, int* type);
int LaTeXKeptApartScriptLetter(QStringView argument);

// Characters whose only command is that of an operator drawing them
// (\propto) are written upright as the command in the class word of an
// ordinary symbol ("\mathord{\propto}"), which reads back to the
// character: the operator of such a character (0 for others), and the
// character that the class word \mathord around the operator reads as (0
// for others).
int LaTeXOperatorOfOrdinaryChar(char16_t c);
char16_t LaTeXOrdinaryCharOfOperator(int type);
// The symbol characters of the name table that read as italic; the others
// read as upright, so an italic one of them is written in \mathit.
bool LaTeXSymbolCharIsItalic(char16_t c);
// Decorations drawn as another one twice are written as its command twice
// in a \mathord group ("\mathord{\overline{\overline{x}}}"): the type that
// the command of type once, so written, stands for (0 for none).
int LaTeXDecorationWrittenTwice(int once);
// Decorations that no command draws are written in a \mathord group as a
// form of other commands that draws them ("\mathord{\left|\overline{x}\right.}"):
// the k-th such form, "%1" standing for the content, and its type; null
// past the last.
const char* LaTeXDecorationForm(size_t k, int* type);
// A hatched box is written as a colour box around the strike that runs as
// its hatching, in a \mathord group ("\mathord{\bbox[red]{\bcancel{x}}}"):
// the strike's command of a hatched box type, null for other types.
const char* LaTeXHatchStrike(int type);

// An arc mark is written as a group that sets its content in the gap of a
// closing parenthesis: this text, the content, then "}".
inline const QString kLaTeXArcMarkOpen = QStringLiteral("{\\Bigr)\\mkern-3mu ");

// A bevelled fraction is written as its numerator raised and its
// denominator lowered about a slash, in a \mathord group: this form inside
// the group, "%1" the numerator and "%2" the denominator.
inline constexpr const char* kLaTeXBevelledForm = "{}^{%1}/{}_{%2}";

// command plus the limits and operand by e's number of child chains.
void WriteLaTeXLimits(const TeXWriteContext& ctx, const EqElement* e, const QString& command, QString* text);

// The command of a big operator or integral type.
QString LaTeXBigOperatorCommand(int type);
QString LaTeXIntegralCommand(int type);

}  // namespace toliva
