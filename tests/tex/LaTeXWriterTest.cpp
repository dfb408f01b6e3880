// The LaTeX writer, rule by rule: a table of trees and the text each gives.
#include "LaTeXTestTrees.h"

#include "model/tree/EqDump.h"
#include "model/tree/OperatorChars.h"
#include "tex/LaTeX.h"
#include "tex/TeXCode.h"

#include <gtest/gtest.h>

#include <functional>

namespace toliva::test {
namespace {

// Checks the LaTeX writer by building small equation trees with the Tree helper and comparing the
// text from Tree::latex with an expected string. Most tests pass runCases a list of named Case
// entries: each build lambda fills a fresh, empty Tree, and a failure reports the case name.
// Element types go in as bare numbers, and the ch argument or an element's payload picks variants
// such as alignment, bracket sides or accents. Later tests call the writer's lower-level functions
// directly. kRed and kBlue keep red in the low byte, the COLORREF layout, so 0x563412 is written
// as RGB 18, 52, 86.
constexpr uint32_t kRed = 0x0000FF;  // COLORREF
constexpr uint32_t kBlue = 0xFF0000;

// One table row: name labels any failure, build adds elements to an empty tree, and expected is
// the UTF-16 text the writer must give for it.
struct Case {
    const char* name;
    std::function<void(Tree&)> build;
    const char16_t* expected;
};

// Each case gets its own Tree, so no element or colour set by one case can reach the next, and
// every case runs even after an earlier one fails.
void runCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // The trace pushes the case name onto every failure raised while it is in scope, so a
        // failing row is named in the report.
        SCOPED_TRACE(c.name);
        Tree t;
        c.build(t);
        // The streamed second call to latex runs only when the check fails, and it prints the
        // writer's output as UTF-8 next to gtest's own message.
        EXPECT_EQ(t.latex(), QString::fromUtf16(c.expected)) << t.latex().toStdString();
    }
}

// 2 x 2 cell matrix of type 371 holding a, b, c, d.
EqElement* matrix2x2(Tree& t, uint16_t ch) {
    // Type 371 takes its cells as arguments in order, and ch picks the layout: in these tests 0
    // gives matrix, 1 left and 2 right alignment as array columns, and 0x11 smallmatrix. The
    // payload {2, 2} gives the grid, and the cells fill it row by row, so a and b form the first
    // row.
    EqElement* m = t.with(t.line, 371, {u"a", u"b", u"c", u"d"}, ch);
    m->payload = {2, 2};
    return m;
}

// The rule record is 32 bytes read as eight 32-bit masks. In these tests masks 0 and 4 draw dashed
// and solid column rules, masks 1 and 5 dashed and solid row lines, and bit 0 of a mask stands for
// the first gap.
void setMask(EqElement* m, int index, uint32_t bits) {
    // The record starts zeroed, and the copy below then fills all 32 bytes from the matrix.
    uint8_t record[32] = {};
    const MatrixShape old = GetMatrixShape(m);
    // Copying the current record first keeps masks set by earlier calls, so two setMask calls on
    // one matrix add up, as in the mixed-styles case.
    std::copy(old.rules, old.rules + 32, record);
    // The mask is stored low byte first: index 4 with bits 1 sets record[16] to 1 and bytes 17 to
    // 19 to 0, and bits 0x01020304 would give bytes 04, 03, 02, 01.
    for (int i = 0; i < 4; ++i) record[4 * index + i] = uint8_t(bits >> (8 * i));
    SetMatrixRules(m, record);
}

// The third argument of Tree::text picks the style: here 1 writes upright text through \mathrm or
// a function-name command, 2 italic, 3 bold, 4 bold italic, 16 sans-serif, 17 monospace, and no
// argument plain italic letters. A name is found only as a whole letter run inside upright text,
// so sinx stays \mathrm{sinx}, arccos+x splits at the plus, and logexp is written as two names.
TEST(LaTeXWriterTest, CharactersAndRuns) {
    runCases({
        {"italic run", [](Tree& t) { t.text(t.line, u"xy"); }, u"xy"},
        // A name is a whole run of letters: the letters around it belong to a word.
        {"a name inside a word is none", [](Tree& t) { t.text(t.line, u"sinx", 1); }, uR"(\mathrm{sinx})"},
        {"upright diag", [](Tree& t) { t.text(t.line, u"diag", 1); }, uR"(\mathrm{diag})"},
        {"longest name wins: arcsin", [](Tree& t) { t.text(t.line, u"arcsin", 1); }, uR"(\arcsin )"},
        {"a name before a non-letter", [](Tree& t) { t.text(t.line, u"arccos+x", 1); }, uR"(\arccos\mathrm{+x})"},
        {"longest name wins: sinh", [](Tree& t) { t.text(t.line, u"sinh", 1); }, uR"(\sinh )"},
        {"longest name wins: liminf", [](Tree& t) { t.text(t.line, u"liminf", 1); }, uR"(\liminf )"},
        {"no secant in second", [](Tree& t) { t.text(t.line, u"second", 1); }, uR"(\mathrm{second})"},
        {"word holding a name", [](Tree& t) { t.text(t.line, u"asinh", 1); }, uR"(\mathrm{asinh})"},
        {"name after plain part", [](Tree& t) { t.text(t.line, u"x+sin", 1); }, uR"(\mathrm{x+}\sin )"},
        {"two names run together are each written", [](Tree& t) { t.text(t.line, u"logexp", 1); }, uR"(\log\exp )"},
        {"upright CJK", [](Tree& t) { t.text(t.line, u"\u4E2D\u6587", 1); }, u"\\text{\u4E2D\u6587}"},
        {"upright plain", [](Tree& t) { t.text(t.line, u"ab", 1); }, uR"(\mathrm{ab})"},
        {"upright digits alone", [](Tree& t) { t.text(t.line, u"12", 1); }, u"12"},
        {"upright letter then digit", [](Tree& t) { t.text(t.line, u"a1", 1); }, uR"(\mathrm{a}1)"},
        {"punctuation splits runs", [](Tree& t) { t.text(t.line, u"a,b", 1); }, uR"(\mathrm{a},\mathrm{b})"},
        {"upright bracket character alone", [](Tree& t) { t.text(t.line, u"(a)", 1); }, uR"((\mathrm{a)})"},
        {"bold", [](Tree& t) { t.text(t.line, u"ab", 3); }, uR"(\mathbf{ab})"},
        {"bold italic", [](Tree& t) { t.text(t.line, u"ab", 4); }, uR"(\boldsymbol{ab})"},
        {"sans-serif", [](Tree& t) { t.text(t.line, u"ab", 16); }, uR"(\mathsf{ab})"},
        {"monospace", [](Tree& t) { t.text(t.line, u"ab", 17); }, uR"(\mathtt{ab})"},
        {"text-colour type alone", [](Tree& t) { t.text(t.line, u"ab", 5); }, u"ab"},
        {"styles do not mix",
         [](Tree& t) {
             // A style change ends the run: the bold a is closed in \mathbf before the italic b,
             // which takes no command at all.
             t.text(t.line, u"a", 3);
             t.text(t.line, u"b", 2);
         },
         uR"(\mathbf{a}b)"},
        {"upright Greek capital", [](Tree& t) { t.text(t.line, u"\u0393", 1); }, uR"(\Gamma )"},
        {"bold Greek capital", [](Tree& t) { t.text(t.line, u"\u03A9", 3); }, uR"(\mathbf{\Omega })"},
        {"italic Greek capital", [](Tree& t) { t.text(t.line, u"\u0394", 2); }, uR"(\varDelta )"},
        {"Greek capital class differs from upright letters", [](Tree& t) { t.text(t.line, u"\u03A0x", 1); },
         uR"(\Pi \mathrm{x})"},
        {"escaped characters", [](Tree& t) { t.text(t.line, u"#$%&_{}"); }, uR"(\#\$\%\&\_\{\})"},
        {"plain punctuation", [](Tree& t) { t.text(t.line, u"!*,./:;?@|"); }, u"!*,./:;?@|"},
        // A bare tilde would read as a tie, a space.
        {"tilde", [](Tree& t) { t.text(t.line, u"a~"); }, uR"(a\symbol{"7E} )"},
        {"minus character", [](Tree& t) { t.text(t.line, u"-"); }, uR"(\-)"},
        {"blank", [](Tree& t) { t.text(t.line, u" "); }, uR"(\ )"},
        // Primes after a base are TeX's primes; each after another prime
        // takes an empty base, no second superscript.
        {"degree and primes", [](Tree& t) { t.text(t.line, u"\u00B0\u2032\u2033\u2034"); },
         uR"(\degree '{}'' {}''' )"},
        {"a prime starting its chain", [](Tree& t) { t.text(t.line, u"\u2032x"); }, uR"(\prime x)"},
        {"backslash keeps its blank", [](Tree& t) { t.text(t.line, u"\\x"); }, uR"(\backslash x)"},
        {"control characters are dropped", [](Tree& t) { t.text(t.line, u"a\u0001b"); }, u"ab"},
        {"apostrophe", [](Tree& t) { t.text(t.line, u"'"); }, u"'"},
    });
}

// Spaces, custom spaces and character accents. For type 104, ch picks the command and the unit, so
// \mspace and \mskip get mu only and \kern with mu becomes \mkern; SetSpaceAmount sets the amount.
// The amount is a float, and its bytes must never be read as accent codes.
TEST(LaTeXWriterTest, SpacesAndAccents) {
    runCases({
        {"fixed spaces",
         [](Tree& t) {
             // Each type writes its own command in the order added; word commands such as \quad
             // keep a trailing blank so a following letter can't join the command name.
             for (int type : {96, 97, 98, 99, 100, 102, 103, 105}) t.add(t.line, type);
         },
         uR"(\!\!\:\,\:\;\quad \qquad \enspace )"},
        {"1/3 em space", [](Tree& t) { t.add(t.line, 101); }, uR"(\,\,)"},
        {"1/3 em space after upright",
         [](Tree& t) {
             // An upright run comes first here, and this changes how the following 1/3 em spaces
             // are written.
             t.text(t.line, u"x", 1);
             t.add(t.line, 101);
             t.add(t.line, 101);
         },
         uR"(\mathrm{x}\ \ )"},
        {"1/3 em space ends a sqrt index",
         [](Tree& t) {
             // Type 137 has two arguments: argument 0 is the radicand in the braces and argument 1
             // the index in the brackets.
             EqElement* root = t.add(t.line, 137, 2);
             t.text(Tree::arg(root, 0), u"x");
             t.text(Tree::arg(root, 1), u"n", 1);
             // The space that ends the index is still written inside the brackets, before the
             // closing ], as a control space after the upright n.
             t.add(Tree::arg(root, 1), 101);
         },
         uR"(\sqrt[\mathrm{n}\ ]{x})"},
        {"custom space kern", [](Tree& t) { SetSpaceAmount(t.add(t.line, 104, 0, 0x204), 2.5f); }, uR"(\kern 2.5pt )"},
        // \mspace takes only math units: other units go to \hspace, and
        // \kern with math units becomes \mkern.
        {"custom space default command", [](Tree& t) { SetSpaceAmount(t.add(t.line, 104, 0, 0x0), 1.0f); },
         uR"(\hspace{1em})"},
        {"custom space default command in mu", [](Tree& t) { SetSpaceAmount(t.add(t.line, 104, 0, 0x1), 1.0f); },
         uR"(\mspace{1mu})"},
        {"custom space kern in mu", [](Tree& t) { SetSpaceAmount(t.add(t.line, 104, 0, 0x201), 2.0f); },
         u"\\mkern 2mu "},
        {"custom space hspace", [](Tree& t) { SetSpaceAmount(t.add(t.line, 104, 0, 0x108), 0.5f); },
         uR"(\hspace{0.5cm})"},
        {"custom space mskip", [](Tree& t) { SetSpaceAmount(t.add(t.line, 104, 0, 0x501), 3.0f); }, uR"(\mskip 3mu )"},
        {"custom space amount bytes are no accents",
         [](Tree& t) {
             // 2.0000002f has a low byte of 1, the code of a dot accent.
             SetSpaceAmount(t.add(t.line, 104, 0, 0x204), 2.0000002f);
         },
         uR"(\kern 2pt )"},
        {"dot", [](Tree& t) { t.text(t.line, u"x")->payload = {1}; }, uR"(\dot{x})"},
        {"accents nest in payload order",
         [](Tree& t) {
             // Codes are applied in payload order, the first innermost: 11 wraps x as \bar, then 5
             // wraps that as \vec.
             t.text(t.line, u"x")->payload = {11, 5};
         },
         uR"(\vec{\bar{x}})"},
        {"accent table",
         [](Tree& t) {
             const uint8_t codes[] = {2, 3, 4, 12, 13, 14, 16, 20, 21, 22, 25, 26, 27, 139};
             // Each x is its own element with one code; since an accented character ends its run,
             // the x's come out as separate commands.
             for (uint8_t c : codes) t.text(t.line, u"x")->payload = {c};
         },
         uR"(\ddot{x}\dddot{x}\ddddot{x}\tilde{x}\hat{x}\check{x}\breve{x}\mathring{x}\grave{x}\acute{x})"
         uR"(\overbridge{x}\overstar{x}\not{x}\ul{x})"},
        {"codes without accent",
         [](Tree& t) {
             // None of the codes 0, 28, 128 and 200 has an accent command; the writer passes over
             // them and leaves x bare instead of failing.
             t.text(t.line, u"x")->payload = {0, 28, 128, 200};
         },
         u"x"},
        {"blank before the brace goes", [](Tree& t) { t.text(t.line, u"\u0393", 1)->payload = {13}; },
         uR"(\hat{\Gamma})"},
        {"control space keeps its blank", [](Tree& t) { t.text(t.line, u" ")->payload = {1}; }, uR"(\dot{\ })"},
        {"accented character ends the run",
         [](Tree& t) {
             // The accented x is closed in its \dot group, and the plain y after it starts fresh.
             t.text(t.line, u"x")->payload = {1};
             t.text(t.line, u"y");
         },
         uR"(\dot{x}y)"},
        {"accented neighbour ends the run",
         [](Tree& t) {
             t.text(t.line, u"x");
             // The same break happens from the other side: the plain x ends before the accented y.
             t.text(t.line, u"y")->payload = {1};
         },
         uR"(x\dot{y})"},
    });
}

// Fractions, roots, scripts, over/under forms and extensible arrows. Tree::with gives the new
// element one argument per string, in order; a missing argument is written as an empty group
// rather than dropped.
TEST(LaTeXWriterTest, Structures) {
    runCases({
        {"fraction",
         [](Tree& t) {
             // Type 128 writes its first argument as the numerator and its second as the
             // denominator.
             t.with(t.line, 128, {u"a", u"b"});
         },
         uR"(\frac{a}{b})"},
        {"bevelled fraction",
         [](Tree& t) {
             t.with(t.line, 129, {u"a", u"b"});
         },
         uR"(\mathord{{}^{a}/{}_{b}})"},
        {"slash fraction",
         [](Tree& t) {
             t.with(t.line, 130, {u"a", u"b"});
         },
         uR"({{a}\Bigg/{b}})"},
        {"long division",
         [](Tree& t) {
             // Long division gets three arguments, the last empty, and only the first two appear
             // in \longdiv.
             t.with(t.line, 131, {u"a", u"b", u""});
         },
         uR"(\longdiv{a}{b})"},
        {"small fraction",
         [](Tree& t) {
             t.with(t.line, 132, {u"a", u"b"});
         },
         uR"(\tfrac{a}{b})"},
        {"missing argument", [](Tree& t) { t.with(t.line, 128, {u"a"}); }, uR"(\frac{a}{})"},
        {"control space argument keeps its blank",
         [](Tree& t) {
             // A blank argument is written as a control space, so the braces never hold a lone
             // backslash or collapse to an empty group.
             t.with(t.line, 128, {u" ", u"b"});
         },
         uR"(\frac{\ }{b})"},
        {"control space script",
         [](Tree& t) {
             t.text(t.line, u"x");
             t.with(t.line, 173, {u" "});
         },
         uR"(x^{\ })"},
        {"square root", [](Tree& t) { t.with(t.line, 136, {u"x"}); }, uR"(\sqrt{x})"},
        {"root with index",
         [](Tree& t) {
             // The radicand comes first and the index second, as in the two-argument form above.
             t.with(t.line, 137, {u"x", u"3"});
         },
         uR"(\sqrt[3]{x})"},
        {"superscript",
         [](Tree& t) {
             t.text(t.line, u"x");
             // A script of one character is written bare: x^2.
             t.with(t.line, 173, {u"2"});
         },
         u"x^2"},
        {"subscript braced",
         [](Tree& t) {
             t.text(t.line, u"x");
             // Two characters need braces, otherwise only the a would be the subscript.
             t.with(t.line, 174, {u"ab"});
         },
         u"x_{ab}"},
        {"apostrophe is not bare",
         [](Tree& t) {
             t.text(t.line, u"x");
             // An apostrophe is braced even though it is a single character.
             t.with(t.line, 173, {u"'"});
         },
         u"x^{'}"},
        {"both scripts",
         [](Tree& t) {
             t.text(t.line, u"x");
             // Type 175 holds the superscript first and the subscript second, and writes both
             // braced with the subscript first: x_{b}^{a}.
             t.with(t.line, 175, {u"a", u"b"});
         },
         u"x_{b}^{a}"},
        {"baseline script",
         [](Tree& t) {
             t.text(t.line, u"x");
             // The baseline script sits on the line in script size, inside an ordinary group
             // rather than as a sub- or superscript.
             t.with(t.line, 176, {u"1"});
         },
         uR"(x\mathord{\scriptstyle 1})"},
        {"double superscript groups the first",
         [](Tree& t) {
             t.text(t.line, u"x");
             t.with(t.line, 173, {u"2"});
             // TeX rejects a double superscript, so the first pair is grouped before the second
             // script: {x^2}^3.
             t.with(t.line, 173, {u"3"});
         },
         u"{x^2}^3"},
        {"longer script runs keep one script per base",
         [](Tree& t) {
             t.text(t.line, u"x");
             t.with(t.line, 173, {u"2"});
             t.with(t.line, 174, {u"3"});
             // Each further script wraps everything before it in another group, so every group
             // holds one script on one base: {{x^2}_3}^4.
             t.with(t.line, 173, {u"4"});
         },
         u"{{x^2}_3}^4"},
        {"over, plain",
         [](Tree& t) {
             // The plain over form is \overset, with the top argument first.
             t.with(t.line, 177, {u"x", u"a"});
         },
         uR"(\overset{a}{x})"},
        {"over, operator form",
         [](Tree& t) {
             // ch 1 selects the operator form: the base in \mathop and a one-character script left
             // bare.
             t.with(t.line, 177, {u"x", u"a"}, 1);
         },
         uR"(\mathop {x}^a)"},
        {"over and under, plain",
         [](Tree& t) {
             t.with(t.line, 178, {u"x", u"a", u"b"});
         },
         uR"(\mathord{\underset{b}{\overset{a}{x}}})"},
        {"over and under, operator form",
         [](Tree& t) {
             t.with(t.line, 178, {u"x", u"a", u"b"}, 1);
         },
         uR"(\mathop {x}_b^a)"},
        {"under, plain",
         [](Tree& t) {
             t.with(t.line, 179, {u"x", u"a"});
         },
         uR"(\underset{a}{x})"},
        {"under, operator form",
         [](Tree& t) {
             // In operator form a two-character script is braced, as with ordinary scripts.
             t.with(t.line, 179, {u"x", u"ab"}, 1);
         },
         uR"(\mathop {x}_{ab})"},
        {"limit under lim",
         [](Tree& t) {
             // Type 180 with two arguments, an upright lim and its limit, gives the \lim command
             // with the limit as a bare subscript.
             EqElement* e = t.add(t.line, 180, 2);
             t.text(Tree::arg(e, 0), u"lim", 1);
             t.text(Tree::arg(e, 1), u"x");
         },
         uR"(\lim_x )"},
        {"limit under another name",
         [](Tree& t) {
             // A base that is not lim goes through \mathop with \limits, inside an ordinary group.
             t.with(t.line, 180, {u"f", u"x"});
         },
         uR"(\mathord{\mathop f \limits_{x}})"},
        {"scripts with a bar", [](Tree& t) { t.with(t.line, 181, {u"x"}); }, uR"(\mid_x)"},
        {"pre-superscript", [](Tree& t) { t.with(t.line, 189, {u"a"}); }, uR"(\presuperscript{a})"},
        {"pre-subscript with two chains",
         [](Tree& t) {
             // With two arguments the second goes in the optional bracket of \presubscript.
             t.with(t.line, 190, {u"a", u"b"});
         },
         uR"(\presubscript[b]{a})"},
        {"both prescripts",
         [](Tree& t) {
             t.with(t.line, 191, {u"a", u"b"});
         },
         uR"(\prescript{a}{b})"},
        {"extensible arrow", [](Tree& t) { t.with(t.line, 554, {u"a"}); }, uR"(\xrightarrow{a})"},
        {"extensible arrow with text below",
         [](Tree& t) {
             // The second argument of 628 goes in the optional bracket, below the arrow, and the
             // first above.
             t.with(t.line, 628, {u"a", u"b"});
         },
         uR"(\xrightarrow[b]{a})"},
        {"long equals", [](Tree& t) { t.with(t.line, 574, {u"a"}); }, uR"(\xlongequal{a})"},
        {"harpoons", [](Tree& t) { t.with(t.line, 560, {u"a"}); }, uR"(\xleftrightharpoons{a})"},
        {"two arrows, not harpoons",
         [](Tree& t) {
             // Types 557 to 559 each write their own two-arrow command with the argument above.
             for (int type : {557, 558, 559}) t.with(t.line, type, {u"a"});
         },
         uR"(\xrightleftarrows{a}\xrightequilibrium{a}\xleftequilibrium{a})"},
        {"two arrows with a text under",
         [](Tree& t) {
             // The same types with a second argument put it in the optional bracket below.
             for (int type : {567, 568, 569}) t.with(t.line, type, {u"a", u"b"});
         },
         uR"(\xrightleftarrows[b]{a}\xrightequilibrium[b]{a}\xleftequilibrium[b]{a})"},
        {"arrow table",
         [](Tree& t) {
             // Each type in the list maps to one arrow command, matched in order to the expected
             // text.
             for (int type : {555, 556, 563, 632, 633, 642}) t.with(t.line, type, {u"a"});
         },
         uR"(\xleftarrow{a}\xleftrightarrow{a}\xRightarrow{a}\xLeftarrow{a}\xLeftrightarrow{a}\xsim{a})"},
        {"arrow with its text under the shaft", [](Tree& t) { t.with(t.line, 634, {u"a"}); }, uR"(\xrightarrow[a]{})"},
        {"small group", [](Tree& t) { t.with(t.line, 1536, {u"a"}); }, uR"(\small{a})"},
        {"calculation result",
         [](Tree& t) {
             // The result's argument is upright 3.5; digits and the point take no \mathrm, so it
             // is written as it stands.
             EqElement* e = t.add(t.line, 64, 1);
             t.text(Tree::arg(e, 0), u"3.5", 1);
         },
         u"3.5"},
        {"stack keeps its arguments",
         [](Tree& t) {
             // Type 133 writes each of its arguments as a braced group, side by side.
             t.with(t.line, 133, {u"a", u"b"});
         },
         u"{a}{b}"},
        {"stack 134",
         [](Tree& t) {
             t.with(t.line, 134, {u"a", u"b"});
         },
         u"{a}{b}"},
        {"arc mark: its argument in the gap of a closing parenthesis", [](Tree& t) { t.with(t.line, 135, {u"a"}); },
         u"{\\Bigr)\\mkern-3mu a}"},
        {"chemical mark keeps its arguments",
         [](Tree& t) {
             // With the other four arguments empty, the output holds the first argument alone,
             // braced.
             t.with(t.line, 608, {u"a", u"", u"", u"", u""});
         },
         u"{a}"},
        {"unknown types write nothing",
         [](Tree& t) {
             // Neither 65 nor 2000 has a rule in the writer: both write nothing, and the argument
             // of 2000 is not written either.
             t.add(t.line, 65);
             t.with(t.line, 2000, {u"a"});
         },
         u""},
    });
}

// Big operators, integrals and \sideset. A group of scripts of type 182 in front of an operator,
// and one at the head of its operand, become the two groups of \sideset; without an operator the
// scripts stand on an empty base.
TEST(LaTeXWriterTest, SidesetAndBigOperators) {
    runCases({
        {"sum with three limits",
         [](Tree& t) {
             // Type 308 takes the upper limit, the lower limit and the operand, written as
             // \sum_b^a{c}.
             t.with(t.line, 308, {u"a", u"b", u"c"});
         },
         uR"(\sum_b^a{c})"},
        {"sum with two chains",
         [](Tree& t) {
             // Type 307 has no upper limit: its two arguments are the lower limit and the operand.
             t.with(t.line, 307, {u"a", u"b"});
         },
         uR"(\sum_a{b})"},
        {"sum with operand only", [](Tree& t) { t.with(t.line, 306, {u"a"}); }, uR"(\sum{a})"},
        {"big operator without chains writes nothing", [](Tree& t) { t.add(t.line, 306); }, u""},
        {"braced limits",
         [](Tree& t) {
             // A limit of more than one character is braced: the upper 10 gives ^{10}.
             EqElement* e = t.with(t.line, 308, {u"10", u"i", u"x"});
             // Adding = (type 1049) and an upright 1 after the i makes the lower limit i=1, braced
             // as one group; the upright digit takes no \mathrm.
             t.add(Tree::arg(e, 1), 1049);
             t.text(Tree::arg(e, 1), u"1", 1);
         },
         uR"(\sum_{i=1}^{10}{x})"},
        {"big operator table",
         [](Tree& t) {
             // Each type maps in order to one operator command, and each writes its operand braced
             // after it; 860 writes \sum like 306.
             for (int type : {309, 312, 315, 318, 321, 324, 327, 330, 333, 800, 803, 860})
                 t.with(t.line, type, {u"a"});
         },
         uR"(\prod{a}\coprod{a}\bigcap{a}\bigcup{a}\bigvee{a}\bigwedge{a}\bigotimes{a}\bigodot{a}\bigoplus{a})"
         uR"(\bigsqcup{a}\biguplus{a}\sum{a})"},
        {"side-placed big operators",
         [](Tree& t) {
             // Types 848 to 859 give the operators with \nolimits, in this order.
             for (int type = 848; type <= 859; ++type) t.with(t.line, type, {u"a"});
         },
         uR"(\sum\nolimits{a}\prod\nolimits{a}\coprod\nolimits{a}\bigcap\nolimits{a}\bigcup\nolimits{a})"
         uR"(\bigvee\nolimits{a}\bigwedge\nolimits{a}\bigsqcup\nolimits{a}\biguplus\nolimits{a})"
         uR"(\bigotimes\nolimits{a}\bigodot\nolimits{a}\bigoplus\nolimits{a})"},
        {"integral",
         [](Tree& t) {
             // Integral 290 keeps the argument order of the sum: upper, lower, integrand.
             t.with(t.line, 290, {u"a", u"b", u"c"});
         },
         uR"(\int_b^a{c})"},
        {"integral table",
         [](Tree& t) {
             // Each type maps in order to one integral command; 276 writes two integral signs with
             // \dotsi between them.
             for (int type : {274, 275, 276, 279, 280, 281, 282, 283, 284, 285, 286, 288})
                 t.with(t.line, type, {u"c"});
         },
         uR"(\lowint{c}\upint{c}\int\dotsi\int{c}\ointctrclockwise{c}\ointclockwise{c}\oint{c}\iint{c})"
         uR"(\oiint{c}\iiint{c}\oiiint{c}\iiiint{c}\int{c})"},
        {"integrals with limits",
         [](Tree& t) {
             // The same integral family with \limits after each command.
             for (int type : {769, 770, 771, 772, 777, 778, 781, 782, 785, 787}) t.with(t.line, type, {u"c"});
         },
         uR"(\int\limits{c}\ointctrclockwise\limits{c}\ointclockwise\limits{c}\oint\limits{c}\iint\limits{c})"
         uR"(\oiint\limits{c}\iiint\limits{c}\oiiint\limits{c}\iiiint\limits{c}\int\dotsi\int\limits{c})"},
        {"sideset with both groups",
         [](Tree& t) {
             // The script group before the operator supplies the first \sideset group, written
             // subscript first: _{b}^{a}.
             t.with(t.line, 182, {u"a", u"b"});
             EqElement* op = t.with(t.line, 308, {u"n", u"i", u""});
             // A script group at the head of the operand, before x, supplies the second group and
             // is taken out of the operand.
             t.with(Tree::arg(op, 2), 182, {u"c", u"d"});
             t.text(Tree::arg(op, 2), u"x");
         },
         uR"(\sideset{_{b}^{a}}{_{d}^{c}}\sum_i^n{x})"},
        {"sideset always writes its second group",
         [](Tree& t) {
             t.with(t.line, 182, {u"a", u"b"});
             // With no script group in the operand, the second group is still written, empty.
             t.with(t.line, 308, {u"n", u"i", u"x"});
         },
         uR"(\sideset{_{b}^{a}}{}\sum_i^n{x})"},
        // \sideset needs an operator: alone, the scripts stand on an empty base.
        {"sideset alone", [](Tree& t) { t.with(t.line, 182, {u"a"}); }, uR"(\mathord{}_a)"},
        {"a script after barred scripts",
         [](Tree& t) {
             t.text(t.line, u"x");
             t.with(t.line, 181, {u"a", u"b"});
             // A script after barred scripts would be a double script, so it takes an empty base:
             // {}^c.
             t.with(t.line, 173, {u"c"});
         },
         uR"(x\mid_{b}^{a}{}^c)"},
        {"operand scripts without a sideset in front",
         [](Tree& t) {
             EqElement* op = t.with(t.line, 308, {u"n", u"i", u""});
             // With only the operand's group present, the first \sideset group is written empty.
             t.with(Tree::arg(op, 2), 182, {u"c", u"d"});
             t.text(Tree::arg(op, 2), u"x");
         },
         uR"(\sideset{}{_{d}^{c}}\sum_i^n{x})"},
    });
}

// Bracket pairs by type, and type 336 with both sides coded in ch: the high byte picks the left
// side and the low byte the right, so 0x0141 gives a stretchy round left and a fixed-size right. A
// side that \left or \right can't take is written inside \left. ... \right., because each \left
// needs its \right.
TEST(LaTeXWriterTest, Brackets) {
    runCases({
        {"round", [](Tree& t) { t.with(t.line, 337, {u"x"}); }, uR"(\left( x \right) )"},
        {"square", [](Tree& t) { t.with(t.line, 338, {u"x"}); }, uR"(\left[ x \right] )"},
        {"curly", [](Tree& t) { t.with(t.line, 339, {u"x"}); }, uR"(\left\{ x \right\} )"},
        {"angle", [](Tree& t) { t.with(t.line, 340, {u"x"}); }, uR"(\left< x \right> )"},
        {"bars", [](Tree& t) { t.with(t.line, 341, {u"x"}); }, uR"(\left| x \right|)"},
        {"double bars", [](Tree& t) { t.with(t.line, 342, {u"x"}); }, uR"(\left\| x \right\| )"},
        {"floor", [](Tree& t) { t.with(t.line, 343, {u"x"}); }, uR"(\lfloor x \rfloor )"},
        {"ceiling", [](Tree& t) { t.with(t.line, 344, {u"x"}); }, uR"(\lceil x \rceil )"},
        {"double square keeps a blank",
         [](Tree& t) {
             // The closing \Rbrack keeps its blank, so the y after it can't join the command name.
             t.with(t.line, 345, {u"x"});
             t.text(t.line, u"y");
         },
         uR"(\Lbrack x \Rbrack y)"},
        {"left only", [](Tree& t) { t.with(t.line, 353, {u"x"}); }, uR"(\left( x \right. )"},
        {"right only", [](Tree& t) { t.with(t.line, 360, {u"x"}); }, uR"(\left. x \right) )"},
        {"mixed", [](Tree& t) { t.with(t.line, 349, {u"x"}); }, uR"(\left( x \right] )"},
        {"floor with round partner", [](Tree& t) { t.with(t.line, 336, {u"x"}, 0x0711); },
         uR"(\left. \lfloor x \right) )"},
        {"round with ceiling partner", [](Tree& t) { t.with(t.line, 336, {u"x"}, 0x0117); },
         uR"(\left( x \rceil \right. )"},
        {"double square with an empty right side", [](Tree& t) { t.with(t.line, 359, {u"x"}); },
         uR"(\left. \Lbrack x \right. )"},
        {"bar codes follow their side", [](Tree& t) { t.with(t.line, 336, {u"x"}, 0x1505); }, uR"(\left| x \right|)"},
        {"fixed size", [](Tree& t) { t.with(t.line, 336, {u"x"}, 0x4142); }, uR"(\biggl( x \biggr) )"},
        {"fixed size words", [](Tree& t) { t.with(t.line, 336, {u"x"}, 0x2383); }, uR"(\Biggl[ x \bigr[ )"},
        {"fixed size pieces", [](Tree& t) { t.with(t.line, 336, {u"x"}, 0x656A); }, uR"(\Bigl\{ x \Bigr\| )"},
        {"fixed size without piece", [](Tree& t) { t.with(t.line, 336, {u"x"}, 0x4F4F); }, u"x"},
        {"fixed size with round partner", [](Tree& t) { t.with(t.line, 336, {u"x"}, 0x0141); },
         uR"(\left( x \biggr( \right. )"},
        {"middle bar",
         [](Tree& t) {
             // The two arguments of 367 are split by \middle|, which needs the \left ... \right
             // pair around it.
             t.with(t.line, 367, {u"a", u"b"});
         },
         uR"(\left[ a \middle| b \right] )"},
        {"middle bar between fixed sides",
         [](Tree& t) {
             // Floor sides can't carry \middle, so they are wrapped in \left. ... \right. to give
             // it a pair.
             t.with(t.line, 343, {u"a", u"b"});
         },
         uR"(\left. \lfloor a \middle| b \rfloor \right. )"},
        {"cases carry their own brace",
         [](Tree& t) {
             EqElement* br = t.add(t.line, 355, 1);
             // A left-aligned column as the only content of the brace becomes a cases environment,
             // which draws its own brace.
             t.with(Tree::arg(br, 0), 370, {u"a", u"b"}, 1);
         },
         u"\\begin{cases}\n\ta\\\\\n\tb\\\\\n\\end{cases}"},
        {"a case list with more beside it keeps the brace",
         [](Tree& t) {
             EqElement* br = t.add(t.line, 355, 1);
             t.with(Tree::arg(br, 0), 370, {u"a", u"b"}, 1);
             // With x beside the column, the brace stays \left\{ and the column becomes a
             // left-aligned array.
             t.text(Tree::arg(br, 0), u"x");
         },
         u"\\left\\{ \\begin{array}{l}\n\ta\\\\\n\tb\\\\\n\\end{array}x \\right. "},
        {"optional argument holding brackets is braced",
         [](Tree& t) {
             // Brackets in optional arguments are braced, so they can't end the option early: the
             // index ] gives \sqrt[{]}].
             EqElement* root = t.add(t.line, 137, 2);
             t.text(Tree::arg(root, 0), u"x");
             t.text(Tree::arg(root, 1), u"]", 1);
             EqElement* arrow = t.add(t.line, 634, 2);
             // The same holds for an opening bracket in the arrow's optional argument.
             t.text(Tree::arg(arrow, 0), u"[a", 1);
             t.text(Tree::arg(arrow, 1), u"b");
         },
         uR"(\sqrt[{]}]{x}\xrightarrow[{[\mathrm{a}}]{b})"},
        {"round bracket around a one-column left matrix",
         [](Tree& t) {
             EqElement* br = t.add(t.line, 337, 1);
             // Only the curly brace turns a left column into cases; a round bracket keeps the
             // array.
             t.with(Tree::arg(br, 0), 370, {u"a", u"b"}, 1);
         },
         u"\\left( \\begin{array}{l}\n\ta\\\\\n\tb\\\\\n\\end{array} \\right) "},
    });
}

// Matrices and aligned rows. Every cell starts on a new line with a tab and every row ends with
// \\, the last one included.
TEST(LaTeXWriterTest, Matrices) {
    runCases({
        {"row",
         [](Tree& t) {
             // Type 369 is one row: cells are split by &.
             t.with(t.line, 369, {u"a", u"b"});
         },
         u"\\begin{matrix}\n\ta&\tb\\\\\n\\end{matrix}"},
        {"column",
         [](Tree& t) {
             // Type 370 is one column: an array with a single c and one row per cell.
             t.with(t.line, 370, {u"a", u"b"});
         },
         u"\\begin{array}{c}\n\ta\\\\\n\tb\\\\\n\\end{array}"},
        {"one cell is its text", [](Tree& t) { t.with(t.line, 370, {u"a"}); }, u"a"},
        {"cells, centred", [](Tree& t) { matrix2x2(t, 0); },
         u"\\begin{matrix}\n\ta&\tb\\\\\n\tc&\td\\\\\n\\end{matrix}"},
        {"left alignment, one letter per column", [](Tree& t) { matrix2x2(t, 1); },
         u"\\begin{array}{ll}\n\ta&\tb\\\\\n\tc&\td\\\\\n\\end{array}"},
        {"right alignment", [](Tree& t) { matrix2x2(t, 2); },
         u"\\begin{array}{rr}\n\ta&\tb\\\\\n\tc&\td\\\\\n\\end{array}"},
        {"small takes no column format", [](Tree& t) { matrix2x2(t, 0x11); },
         u"\\begin{smallmatrix}\n\ta&\tb\\\\\n\tc&\td\\\\\n\\end{smallmatrix}"},
        {"solid column rule", [](Tree& t) { setMask(matrix2x2(t, 0), 4, 1); },
         u"\\begin{array}{c|c}\n\ta&\tb\\\\\n\tc&\td\\\\\n\\end{array}"},
        {"dashed column rule", [](Tree& t) { setMask(matrix2x2(t, 0), 0, 1); },
         u"\\begin{array}{c:c}\n\ta&\tb\\\\\n\tc&\td\\\\\n\\end{array}"},
        {"rules keep the alignment letter", [](Tree& t) { setMask(matrix2x2(t, 2), 4, 1); },
         u"\\begin{array}{r|r}\n\ta&\tb\\\\\n\tc&\td\\\\\n\\end{array}"},
        {"mixed styles give no separator",
         [](Tree& t) {
             // With a dashed and a solid mask on the same matrix, no single column separator is
             // written and the matrix loses its rules.
             EqElement* m = matrix2x2(t, 0);
             setMask(m, 0, 1);
             setMask(m, 4, 1);
         },
         u"\\begin{matrix}\n\ta&\tb\\\\\n\tc&\td\\\\\n\\end{matrix}"},
        {"solid row line", [](Tree& t) { setMask(matrix2x2(t, 0), 5, 1); },
         u"\\begin{array}{cc}\n\ta&\tb\\\\\n\t\\hline\n\tc&\td\\\\\n\\end{array}"},
        {"dashed row line", [](Tree& t) { setMask(matrix2x2(t, 0), 1, 1); },
         u"\\begin{array}{cc}\n\ta&\tb\\\\\n\t\\hdashline\n\tc&\td\\\\\n\\end{array}"},
        // The matrix draws no rule below its last row: none is written.
        {"a row line after the last row", [](Tree& t) { setMask(matrix2x2(t, 0), 1, 2); },
         u"\\begin{matrix}\n\ta&\tb\\\\\n\tc&\td\\\\\n\\end{matrix}"},
        {"missing cells are empty",
         [](Tree& t) {
             // Three cells for a 2 x 2 grid: the fourth cell is written empty, still followed by
             // \\.
             EqElement* m = t.with(t.line, 371, {u"a", u"b", u"c"});
             m->payload = {2, 2};
         },
         u"\\begin{matrix}\n\ta&\tb\\\\\n\tc&\t\\\\\n\\end{matrix}"},
        {"column form 372 gets a column format, in an ordinary group",
         [](Tree& t) {
             // Unlike 370, type 372 is wrapped in \mathord.
             t.with(t.line, 372, {u"a", u"b"});
         },
         u"\\mathord{\\begin{array}{c}\n\ta\\\\\n\tb\\\\\n\\end{array}}"},
        {"aligned rows at the relation",
         [](Tree& t) {
             // t.add makes 370 with two arguments and ch 3, the aligned form; each row gets &
             // before its first relation.
             EqElement* m = t.add(t.line, 370, 2, 3);
             for (int i = 0; i < 2; ++i) {
                 t.text(Tree::arg(m, i), i ? u"c" : u"a");
                 // 1049 is the equals sign, the relation the & goes in front of.
                 t.add(Tree::arg(m, i), 1049);
                 t.text(Tree::arg(m, i), i ? u"d" : u"b");
             }
         },
         u"\\begin{aligned}\n\ta&=b\\\\\n\tc&=d\\\\\n\\end{aligned}"},
        {"aligned row, first relation only",
         [](Tree& t) {
             EqElement* m = t.add(t.line, 370, 2, 3);
             t.text(Tree::arg(m, 0), u"a");
             t.add(Tree::arg(m, 0), 1049);
             t.text(Tree::arg(m, 0), u"b");
             // Only the first relation in a row gets the marker; the < stays plain.
             t.add(Tree::arg(m, 0), 1060);
             t.text(Tree::arg(m, 0), u"c");
         },
         u"\\begin{aligned}\n\ta&=b<c\\\\\n\t\\\\\n\\end{aligned}"},
        {"aligned row at the mark",
         [](Tree& t) {
             EqElement* m = t.add(t.line, 370, 2, 3);
             t.text(Tree::arg(m, 0), u"a");
             t.add(Tree::arg(m, 0), 1049);
             // alignMark on b moves the & to before b, after the relation.
             t.text(Tree::arg(m, 0), u"b")->alignMark = 1;
             t.text(Tree::arg(m, 1), u"c");
         },
         u"\\begin{aligned}\n\ta=&b\\\\\n\tc\\\\\n\\end{aligned}"},
        {"aligned row with a marked head",
         [](Tree& t) {
             EqElement* m = t.add(t.line, 370, 2, 3);
             t.text(Tree::arg(m, 0), u"a");
             // A mark on the argument's head itself puts the & after a, at the row end; the
             // unmarked second row gets no &.
             Tree::arg(m, 0)->alignMark = 1;
             t.text(Tree::arg(m, 1), u"c");
         },
         u"\\begin{aligned}\n\ta&\\\\\n\tc\\\\\n\\end{aligned}"},
        {"aligned marker stays outside colour groups",
         [](Tree& t) {
             EqElement* m = t.add(t.line, 370, 2, 3);
             EqElement* a = t.text(Tree::arg(m, 0), u"a");
             t.add(Tree::arg(m, 0), 1049);
             t.text(Tree::arg(m, 0), u"b");
             // Colour set after all three elements exist spans the whole row, yet the & stays
             // outside: each side gets its own colour group.
             SetElementColour(a, kRed, true);
         },
         u"\\begin{aligned}\n\t{\\color{red} a}&{\\color{red} =b}\\\\\n\t\\\\\n\\end{aligned}"},
        {"one aligned cell loses its markers",
         [](Tree& t) {
             // A single aligned row gets no environment, and its markers are dropped: a=b.
             EqElement* m = t.add(t.line, 370, 1, 3);
             t.text(Tree::arg(m, 0), u"a");
             t.add(Tree::arg(m, 0), 1049);
             t.text(Tree::arg(m, 0), u"b");
         },
         u"a=b"},
    });
}

// Colour groups and phantoms. The third argument true of SetElementColour and SetPhantomKind
// carries the setting from the element through the rest of its line as it stands at the call;
// false marks the element alone. Phantom kind 3 writes \phantom, 1 \hphantom and 2 \vphantom.
TEST(LaTeXWriterTest, ColoursAndPhantoms) {
    runCases({
        {"a red line opens one group",
         [](Tree& t) {
             EqElement* x = t.text(t.line, u"x");
             t.add(t.line, 1049);
             t.with(t.line, 128, {u"a", u"b"});
             // The colour is set after x, = and the fraction exist, so all three share one red
             // group.
             SetElementColour(x, kRed, true);
         },
         uR"({\color{red} x=\frac{a}{b}})"},
        {"colour change closes the group",
         [](Tree& t) {
             SetElementColour(t.text(t.line, u"x"), kRed, false);
             SetElementColour(t.text(t.line, u"y"), kBlue, false);
             // z has no colour, so the blue group closes before it.
             t.text(t.line, u"z");
         },
         uR"({\color{red} x}{\color{blue} y}z)"},
        {"colour outside the table", [](Tree& t) { SetElementColour(t.text(t.line, u"x"), 0x563412, false); },
         uR"({\color[RGB]{18, 52, 86} x})"},
        {"a space keeps the group",
         [](Tree& t) {
             // The space between x and y is coloured too, so the red group runs on across it.
             EqElement* x = t.text(t.line, u"x");
             t.add(t.line, 98);
             t.text(t.line, u"y");
             SetElementColour(x, kRed, true);
         },
         uR"({\color{red} x\,y})"},
        {"a space opens no group",
         [](Tree& t) {
             SetElementColour(t.text(t.line, u"x"), kRed, false);
             // A coloured space opens no group of its own, and the red on both sides is written as
             // two groups.
             SetElementColour(t.add(t.line, 98), kBlue, false);
             SetElementColour(t.text(t.line, u"y"), kRed, false);
         },
         uR"({\color{red} x}\,{\color{red} y})"},
        {"child of a differently coloured parent",
         [](Tree& t) {
             EqElement* f = t.with(t.line, 128, {u"a", u"b"});
             // arg(f, 0)->next is the a after the argument's head; the colour group sits inside
             // the numerator braces.
             SetElementColour(Tree::arg(f, 0)->next, kRed, false);
         },
         uR"(\frac{{\color{red} a}}{b})"},
        {"phantom run closes after the run",
         [](Tree& t) {
             EqElement* a = t.text(t.line, u"a");
             t.text(t.line, u"b");
             // The phantom is set after a and b exist but before + is added, so the + stays
             // outside the \phantom group.
             SetPhantomKind(a, 3, true);
             t.add(t.line, 1042);
         },
         uR"(\phantom{ab}+)"},
        {"horizontal and vertical phantoms",
         [](Tree& t) {
             SetPhantomKind(t.text(t.line, u"x"), 1, false);
             // The vertical phantom keeps the upright style of its letter inside the group.
             SetPhantomKind(t.text(t.line, u"y", 1), 2, false);
         },
         uR"(\hphantom{x}\vphantom{\mathrm{y}})"},
        {"phantom structure",
         [](Tree& t) {
             // A whole structure can be a phantom; the c after it stays outside.
             SetPhantomKind(t.with(t.line, 128, {u"a", u"b"}), 3, false);
             t.text(t.line, u"c");
         },
         uR"(\phantom{\frac{a}{b}}c)"},
        {"phantom neighbours share a group",
         [](Tree& t) {
             EqElement* a = t.text(t.line, u"a");
             t.add(t.line, 1042);
             t.with(t.line, 128, {u"b", u"c"});
             // Here all three elements exist when the phantom is set, so they share one group.
             SetPhantomKind(a, 3, true);
         },
         uR"(\phantom{a+\frac{b}{c}})"},
        {"phantom groups split at colour changes",
         [](Tree& t) {
             EqElement* x = t.text(t.line, u"x");
             EqElement* y = t.add(t.line, 1042);
             SetPhantomKind(x, 3, true);
             SetElementColour(x, kRed, false);
             // Each colour group holds its own phantom, so the phantom splits where the colour
             // changes.
             SetElementColour(y, kBlue, false);
         },
         uR"({\color{red} \phantom{x}}{\color{blue} \phantom{+}})"},
        {"phantom around double scripts",
         [](Tree& t) {
             EqElement* x = t.text(t.line, u"x");
             t.with(t.line, 173, {u"2"});
             t.with(t.line, 173, {u"3"});
             // The phantom closes around the grouped double script, so its braces still balance.
             SetPhantomKind(x, 3, true);
         },
         uR"(\phantom{{x^2}^3})"},
    });
}

// Operators, arrows, symbol glyphs, wide accents and frames. Types 6 and 8 take a glyph index in
// ch; 8 writes the bold form of the same glyph family.
TEST(LaTeXWriterTest, SymbolsAndDecorations) {
    runCases({
        {"fixed operators",
         [](Tree& t) {
             // 1104 and 1105 have no command, so each is written as its character in \text.
             for (int type : {1042, 1043, 1049, 1060, 1061, 1104, 1105}) t.add(t.line, type);
         },
         u"+-=<>\\text{\u223D}\\text{\u224C}"},
        {"negated operator", [](Tree& t) { t.add(t.line, 1049, 0, 0xEEFF); }, uR"(\not =)"},
        {"arrows follow their drawing",
         [](Tree& t) {
             // Types 506 to 514 each write one arrow in \mathrel, in this order.
             for (int type = 506; type <= 514; ++type) t.add(t.line, type);
         },
         uR"(\mathrel{\rightarrow}\mathrel{\nearrow}\mathrel{\uparrow}\mathrel{\nwarrow}\mathrel{\leftarrow})"
         uR"(\mathrel{\swarrow}\mathrel{\downarrow}\mathrel{\searrow}\mathrel{\leftrightarrow})"},
        {"arrow table",
         [](Tree& t) {
             // Arrows whose command is already a relation, such as \mapsfrom, are written without
             // \mathrel and keep a trailing blank.
             for (int type : {515, 516, 518, 519, 520, 521, 522, 523, 524, 527, 530, 531, 532, 533, 534, 535})
                 t.add(t.line, type);
         },
         uR"(\mathrel{\nearrow\mkern-18mu\swarrow}\mathrel{\updownarrow}\mathrel{\Rightarrow}\mathrel{\Leftarrow})"
         uR"(\mathrel{\Downarrow}\mathrel{\Uparrow}\mathrel{\Leftrightarrow}\mathrel{\Updownarrow})"
         uR"(\mathrel{\rightleftarrows}\mathrel{\rightleftharpoons}\mathrel{\mapsto}\mapsfrom \Rdsh \Ldsh )"
         uR"(\cwcirclearrow \acwcirclearrow )"},
        {"more arrows",
         [](Tree& t) {
             // Two of these arrows are built from several commands with \mkern between them.
             for (int type : {536, 537, 538, 539, 540, 541, 542, 543, 544, 550}) t.add(t.line, type);
         },
         uR"(\mathrel{\rightsquigarrow}\leftsquigarrow \mathrel{\leftrightsquigarrow}\mathrel{\looparrowright})"
         uR"(\mathrel{\looparrowleft}\mathrel{\leftrightarrow\mkern-13.5mu\mathrel{\circ}\mkern4.5mu})"
         uR"(\mathrel{\hookrightarrow}\mathrel{\hookleftarrow}\mathrel{\circlearrowright})"
         uR"(\mathrel{\boxed{\scriptstyle\leftrightarrow}})"},
        {"double-struck",
         [](Tree& t) {
             // Each glyph writes its command and a blank; type 8 gives \mathbbbf where type 6
             // gives \mathbb.
             t.add(t.line, 6, 0, 2);
             t.add(t.line, 8, 0, 27);
             t.add(t.line, 6, 0, 441);
             t.add(t.line, 6, 0, 476);
         },
         uR"(\mathbb{A} \mathbbbf{Z} \mathbb{0} \mathbb{z} )"},
        {"script, calligraphic, fraktur",
         [](Tree& t) {
             // One glyph family each, written in the order of the expected text; type 8 below
             // gives the bold versions.
             for (int index : {32, 198, 58, 84, 110}) t.add(t.line, 6, 0, uint16_t(index));
             for (int index : {57, 223, 83, 109, 135}) t.add(t.line, 8, 0, uint16_t(index));
         },
         uR"(\mathscr{A} \mathord{\mathscr{A}} \mathcal{A} \mathfrak{A} \mathfrak{a} )"
         uR"(\mathscrbf{Z} \mathord{\mathscrbf{Z}} \mathbfcal{Z} \mathfrakbf{Z} \mathfrakbf{z} )"},
        {"bold calligraphic and sans-serif",
         [](Tree& t) {
             for (int index : {355, 383, 434}) t.add(t.line, 6, 0, uint16_t(index));
         },
         uR"(\mathbfcal{A} \mathsf{A} \mathsf{z} )"},
        {"fixed glyph texts",
         [](Tree& t) {
             // The last three glyphs have no command and are written as \symbol with their
             // character code.
             for (int index : {141, 147, 148, 149, 158}) t.add(t.line, 6, 0, uint16_t(index));
         },
         uR"(\mathscr{\mathord{B}} \mathscr{\mathord{F}} \symbol{"24EA} \symbol{"2460} \symbol{"2469} )"},
        {"lozenge is no circled number", [](Tree& t) { t.add(t.line, 6, 0, 159); }, uR"(\lozenge )"},
        {"glyph accents", [](Tree& t) { t.add(t.line, 6, 0, 2)->payload = {11}; }, uR"(\bar{\mathbb{A}})"},
        {"wide accents",
         [](Tree& t) {
             // Types 208 to 217 each write one wide over-accent, in this order.
             for (int type = 208; type <= 217; ++type) t.with(t.line, type, {u"x"});
         },
         uR"(\overgroup{x}\widetilde{x}\overbracket{x}\widehat{x}\overrightarrow{x}\overleftrightarrow{x})"
         uR"(\overleftarrow{x}\overrightharpoon{x}\overbrace{x}\overline{x})"},
        {"under accents",
         [](Tree& t) {
             // Each under-accent type maps in order to one command.
             for (int type : {224, 226, 228, 229, 230, 231, 232}) t.with(t.line, type, {u"x"});
         },
         uR"(\underparen{x}\underbracket{x}\underrightarrow{x}\underleftrightarrow{x}\underleftarrow{x})"
         uR"(\underrightharpoon{x}\underbrace{x})"},
        {"enclosures and frames",
         [](Tree& t) {
             // Frames are built from \overline, \smash and struts, each in an ordinary group.
             for (int type : {240, 244, 252, 590, 598}) t.with(t.line, type, {u"x"});
         },
         uR"(\mathord{\overline{\smash[t]{x}\rule{0pt}{0.15em}}}\mathord{\left|\overline{x}\right.})"
         uR"(\mathord{\overline{\smash[t]{\overline{\smash[t]{x}\rule{0pt}{0.08em}}}\rule{0pt}{0.28em}}})"
         uR"(\mathord{\overset{\curvearrowright}{x}})"
         uR"(\textcircled{x})"},
        {"colour box", [](Tree& t) { SetBoxColour(t.with(t.line, 249, {u"x"}), kRed); }, uR"(\bbox[red]{x})"},
        {"hatched box without colour", [](Tree& t) { t.with(t.line, 250, {u"x"}); },
         uR"(\mathord{\bbox[211, 211, 211]{\bcancel{x}}})"},
        {"phasor", [](Tree& t) { t.with(t.line, 256, {u"x"}); }, uR"(\phase{x})"},
        {"phasor in a subscript",
         [](Tree& t) {
             t.text(t.line, u"x");
             EqElement* sub = t.add(t.line, 174, 1);
             t.with(Tree::arg(sub, 0), 256, {u"y"});
         },
         uR"(x\phase[2]{y})"},
    });
}

// An operator that no command draws is written as its character in \text,
// never as nothing, and reads back as the operator; negated, "\not" is put
// in front.
TEST(LaTeXWriterTest, OperatorWithoutNameWritesItsCharacterAsText) {
    // Counts the operators that reach the \text branch, for the check at the end.
    int unnamed = 0;
    for (int type = 1044; type <= 1289; ++type) {
        QString name;
        // Operators with a fixed character or a shipped command name are covered by other tests
        // and skipped.
        if (type == 1049 || type == 1060 || type == 1061 || type == 1104 || type == 1105 ||
            shippedNames().TeXNameOfOperator(type, &name))
            continue;
        // The last type has neither a character nor an outline of its own:
        // there is nothing to write it as.
        if (type == EqTypeOperatorLast) {
            // Having no character, the last type is only checked to give 0 and is not written.
            EXPECT_EQ(OperatorCharOf(type), 0);
            continue;
        }
        ++unnamed;
        // The \text group must hold exactly the character the model gives for the type.
        const QString character(QChar(OperatorCharOf(type)));
        SCOPED_TRACE(type);
        Tree t;
        t.text(t.line, u"a");
        t.add(t.line, type);
        t.text(t.line, u"b");
        const QString written = t.latex();
        EXPECT_EQ(written, QStringLiteral("a\\text{") + character + QStringLiteral("}b"));
        // Reading the text back must rebuild the same operator between a and b.
        EqModel back(builtInStyle());
        ASSERT_TRUE(ReadLaTeXDocument(written, &back, readContext(), nullptr));
        // The line's head comes first, so its next element is a, then the operator, then b.
        const EqElement* a = back.lines.front()->next;
        ASSERT_TRUE(a && a->next && a->next->next);
        EXPECT_EQ(a->next->type, type);
        EXPECT_EQ(a->next->next->ch, u'b');
        Tree negated;
        // ch 0xEEFF negates the operator, as for = in the negated test, and adds \not in front.
        negated.add(negated.line, type, 0, 0xEEFF);
        EXPECT_EQ(negated.latex(), QStringLiteral("\\not \\text{") + character + QLatin1Char('}'));
    }
    // Fails if every type was skipped, so the loop can't pass by checking nothing.
    EXPECT_GT(unnamed, 0);
}

// Writing must not change the model, even where a phasor's level comes from the subscript around
// it.
TEST(LaTeXWriterTest, WritingLeavesTheModelAlone) {
    Tree t;
    t.text(t.line, u"x");
    EqElement* sub = t.add(t.line, 174, 1);
    t.with(Tree::arg(sub, 0), 256, {u"y"});
    // The dump taken before writing is compared with one taken after writing twice.
    const QString before = DumpEquation(t.eq);
    const QString first = t.latex();
    // The subscript's ch stays 0, though its phasor is written as \phase[2].
    EXPECT_EQ(sub->ch, 0);
    // A second write gives the same text, so the first left no state behind.
    EXPECT_EQ(t.latex(), first);
    EXPECT_EQ(DumpEquation(t.eq), before);
}

// Writes from x with both flags false; the phantom and colour set from x cover y.
TEST(LaTeXWriterTest, OneElementWithoutContinuing) {
    Tree t;
    EqElement* x = t.text(t.line, u"x");
    t.text(t.line, u"y");
    SetElementColour(x, kRed, true);
    SetPhantomKind(x, 3, true);
    QString out;
    // Although only x is passed, the output holds y too, inside the groups that start at x.
    WriteLaTeX(writeContext(), x, &out, false, false);
    EXPECT_EQ(out, uR"({\color{red} \phantom{xy}})");
}

// LaTeXColourText reads its value as 0xAARRGGBB, unlike the COLORREF of SetElementColour; the
// second argument 0 gives an opening \color group, 1 a bracketed option.
TEST(LaTeXWriterTest, ColourTexts) {
    // 0xFF008000 matches a named colour, so the name is written and no RGB values.
    EXPECT_EQ(LaTeXColourText(0xFF008000, 0), uR"({\color{green} )");
    EXPECT_EQ(LaTeXColourText(0xFF008000, 1), u"[green]");
    // Without a name the channels are written in order: 0x010203 gives 1, 2, 3.
    EXPECT_EQ(LaTeXColourText(0xFF010203, 0), uR"({\color[RGB]{1, 2, 3} )");
    EXPECT_EQ(LaTeXColourText(0xFF010203, 1), u"[1, 2, 3]");
    // The alpha byte 0x80 is dropped: only the low 24 bits are written.
    EXPECT_EQ(LaTeXColourText(0x80FF0000, 1), u"[255, 0, 0]");
}

TEST(LaTeXWriterTest, FunctionNamesSkipCommandNames) {
    // "\sigma n" holds the letters s, i, g, m, a, n; only literal letters count.
    const QString text = QStringLiteral("\\sigma sin");
    // The flags mark which characters are literal letters; the seven characters of "\sigma " are
    // flagged false.
    QList<bool> literal(text.size(), false);
    // Index 7 is where sin begins, so only s, i and n are literal.
    for (qsizetype i = 7; i < text.size(); ++i) literal[i] = true;
    // Command letters are never part of a name, so \sigma only goes in \mathrm while sin becomes
    // \sin.
    EXPECT_EQ(LaTeXFunctionNames(text, literal), QStringLiteral("\\mathrm{\\sigma }\\sin "));
    // Without flags, text with no letters comes back unchanged.
    EXPECT_EQ(LaTeXFunctionNames(QStringLiteral("12.5")), QStringLiteral("12.5"));
}

TEST(LaTeXWriterTest, WholeEquation) {
    // One delimiter case: the mode for writeContext, whether line feeds go around the delimiters,
    // and the text expected.
    struct Delimiters {
        int mode;
        bool lineFeeds;
        const char16_t* expected;
    };
    {
        // An empty equation gives the delimiters alone; a copy command asks
        // IsEquationEmpty before it writes.
        Tree t;
        // An empty equation still writes its delimiters, so a caller must check IsEquationEmpty to
        // write nothing.
        EXPECT_TRUE(IsEquationEmpty(&t.eq));
        EXPECT_EQ(EquationToLaTeX(t.eq, writeContext(0)), u"$$$$");
        TeXWriteContext feeds = writeContext(1);
        feeds.delimiterLineFeeds = true;
        // With line feeds the empty equation gives the opening, two line feeds and the closing
        // with its own line feed.
        EXPECT_EQ(EquationToLaTeX(t.eq, feeds), u"$\n\n$\n");
    }
    // Modes 0 and 7 give $$, 1 gives $, 2 gives \[ \], 3 gives \( \), and 4 gives no delimiters;
    // with line feeds asked for, mode 4 still has none.
    const Delimiters cases[] = {
        {0, false, u"$$a\n\\\\\nb$$"},        {1, false, u"$a\n\\\\\nb$"},      {2, false, u"\\[a\n\\\\\nb\\]"},
        {3, false, u"\\(a\n\\\\\nb\\)"},      {4, false, u"a\n\\\\\nb"},        {7, false, u"$$a\n\\\\\nb$$"},
        {0, true, u"$$\na\n\\\\\nb\n$$\n"},   {1, true, u"$\na\n\\\\\nb\n$\n"}, {2, true, u"\\[\na\n\\\\\nb\n\\]\n"},
        {3, true, u"\\(\na\n\\\\\nb\n\\)\n"}, {4, true, u"a\n\\\\\nb"},         {7, true, u"$$\na\n\\\\\nb\n$$\n"},
    };
    for (const Delimiters& c : cases) {
        Tree t;
        t.text(t.line, u"a");
        t.text(t.b.line(), u"b");
        TeXWriteContext context = writeContext(c.mode);
        context.delimiterLineFeeds = c.lineFeeds;
        // Mode and flag are printed on failure, since rows share a mode.
        EXPECT_EQ(EquationToLaTeX(t.eq, context), QString::fromUtf16(c.expected)) << c.mode << " " << c.lineFeeds;
    }
}

}  // namespace
}  // namespace toliva::test
