// An outside judge of the LaTeX writer: everything it writes for the public
// formula corpus and for the gallery of every element type goes into one
// batch document, which pdflatex must compile without an error.
//
// The batch loads the packages Debian's TeX Live provides for the commands
// the writer uses, and defines the few commands that no package has (the
// list kCommandsNoPackageHas, in one place).
#include "ElementGallery.h"
#include "LaTeXReaderTestSupport.h"
#include "LineBreakSpacingRows.h"
#include "TeXTestContext.h"

#include "common/TestSupport.h"
#include "platform/MessageSink.h"
#include "tex/LaTeX.h"

#include "model/tree/EqBuilder.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqTypes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace toliva::test {
namespace {

// The packages the writer's commands come from.
const char* const kPackages[] = {
    "amsmath",    // \dfrac, \dddot, \overset, \sideset, \xrightarrow, \iiiint, \dotsi, matrices, cases
    "amssymb",    // \mathbb, \mathfrak, the AMS symbols and negated relations
    "mathtools",  // \overbracket, \underbracket, \xLeftarrow, \xleftrightharpoons, \xrightleftharpoons
    "esint",      // \oiint, \ointclockwise, \ointctrclockwise
    "mathrsfs",   // \mathscr
    "cancel",     // \cancel
    "arydshln",   // \hdashline and ':' columns
    "stmaryrd",   // \llbracket-style brackets and further symbols
    "gensymb",    // \degree
    "harpoon",    // harpoon accents
    "xcolor",     // \color
    "accents",    // \accentset, \underaccent: accent marks without a command of their own
    "graphicx",   // \rotatebox: the arc arrows under, turned
};

// Commands the writer uses that no package of Debian's TeX Live has, with
// a definition that sets something of the right shape.
const char* const kCommandsNoPackageHas[] = {
    R"(\providecommand{\bbox}[2][]{\boxed{#2}})",
    R"(\providecommand{\phase}[2][]{\angle{#2}})",
    R"(\providecommand{\longdiv}[2]{#1\,\overline{)#2}})",
    R"(\providecommand{\xrightleftarrows}[2][]{\mathrel{\overset{\xrightarrow{#2}}{\xleftarrow[#1]{}}}})",
    R"(\providecommand{\xrightequilibrium}[2][]{\mathrel{\overset{\xrightarrow{#2}}{\xleftarrow[#1]{}}}})",
    R"(\providecommand{\xleftequilibrium}[2][]{\mathrel{\overset{\xrightarrow{#2}}{\xleftarrow[#1]{}}}})",
    R"(\providecommand{\lowint}{\int})",
    R"(\providecommand{\upint}{\int})",
    // The writer's prescripts stand before the element they belong to, as
    // scripts of an empty base: \prescript with two arguments, not the
    // three of mathtools.
    R"(\renewcommand{\prescript}[2]{{}^{#1}_{#2}})",
    R"(\providecommand{\presuperscript}[2][]{{}^{#2}})",
    R"(\providecommand{\presubscript}[2][]{{}_{#2}})",
    R"(\providecommand{\xlongequal}[2][]{\overset{#2}{\underset{#1}{=\joinrel=}}})",
    R"(\providecommand{\xsim}[2][]{\overset{#2}{\underset{#1}{\sim}}})",
    R"(\providecommand{\overgroup}[1]{\overparen{#1}})",
    R"(\providecommand{\overparen}[1]{\overset{\frown}{#1}})",
    R"(\providecommand{\overrightharpoon}[1]{\overset{\rightharpoonup}{#1}})",
    R"(\providecommand{\underparen}[1]{\underset{\smile}{#1}})",
    R"(\providecommand{\overlinesegment}[1]{\overline{#1}})",
    R"(\providecommand{\underlinesegment}[1]{\underline{#1}})",
    R"(\providecommand{\underrightharpoon}[1]{\underset{\rightharpoonup}{#1}})",
    R"(\providecommand{\overbridge}[1]{\overset{\frown}{#1}})",
    R"(\providecommand{\overstar}[1]{\overset{*}{#1}})",
    R"(\providecommand{\ul}[1]{\underline{#1}})",
    R"(\providecommand{\Lbrack}{[\![})",
    R"(\providecommand{\Rbrack}{]\!]})",
    R"(\providecommand{\mathbbbf}[1]{\boldsymbol{\mathbb{#1}}})",
    R"(\providecommand{\mathscrbf}[1]{\boldsymbol{\mathscr{#1}}})",
    R"(\providecommand{\mathbfcal}[1]{\boldsymbol{\mathcal{#1}}})",
    R"(\providecommand{\mathfrakbf}[1]{\boldsymbol{\mathfrak{#1}}})",
    // The Greek letters that look like Latin ones (web math names them).
    R"(\providecommand{\Alpha}{\mathrm{A}}\providecommand{\Beta}{\mathrm{B}}\providecommand{\Epsilon}{\mathrm{E}})",
    R"(\providecommand{\Zeta}{\mathrm{Z}}\providecommand{\Eta}{\mathrm{H}}\providecommand{\Iota}{\mathrm{I}})",
    R"(\providecommand{\Kappa}{\mathrm{K}}\providecommand{\Mu}{\mathrm{M}}\providecommand{\Nu}{\mathrm{N}})",
    R"(\providecommand{\Omicron}{\mathrm{O}}\providecommand{\Rho}{\mathrm{P}}\providecommand{\Tau}{\mathrm{T}})",
    R"(\providecommand{\Chi}{\mathrm{X}}\providecommand{\omicron}{o})",
    R"(\providecommand{\sgn}{\operatorname{sgn}})",
    R"(\providecommand{\oiiint}{\oiint})",
    R"(\providecommand{\circlehbar}{\hbar})",
    R"(\providecommand{\Digamma}{\mathrm{F}}\providecommand{\euro}{\mathrm{E}})",
    // Symbols of the Unicode math fonts (unicode-math's names), set as a
    // neighbour of the same class.
    R"(\providecommand{\leftsquigarrow}{\mathrel{\leftarrow}})",
    R"(\providecommand{\Rdsh}{\mathrel{\Rsh}}\providecommand{\Ldsh}{\mathrel{\Lsh}})",
    R"(\providecommand{\cwcirclearrow}{\mathrel{\circlearrowright}})",
    R"(\providecommand{\acwcirclearrow}{\mathrel{\circlearrowleft}})",
    R"(\providecommand{\wedgeq}{\mathrel{\hat{=}}}\providecommand{\equalparallel}{\mathrel{\parallel}})",
    R"(\providecommand{\diameter}{\mathord{\emptyset}}\providecommand{\nsubset}{\not\subset})",
    R"(\providecommand{\parallelogram}{\mathord{\square}}\providecommand{\hrectangle}{\mathord{\square}})",
    R"(\providecommand{\iddots}{\mathinner{\cdots}})",
    R"(\providecommand{\topsemicircle}{\mathord{\frown}}\providecommand{\botsemicircle}{\mathord{\smile}})",
    R"(\providecommand{\napprox}{\not\approx}\providecommand{\nequiv}{\not\equiv})",
    R"(\providecommand{\smwhtcircle}{\mathbin{\circ}}\providecommand{\lgwhtcircle}{\mathbin{\bigcirc}})",
    R"(\providecommand{\divslash}{\mathbin{/}}\providecommand{\mathratio}{\mathrel{:}})",
    R"(\providecommand{\whitepointerleft}{\mathbin{\triangleleft}})",
    R"(\providecommand{\whitepointerright}{\mathbin{\triangleright}})",
    R"(\providecommand{\dotsim}{\mathrel{\dot{\sim}}})",
    // \textcircled is a command of text; the writer circles math with it,
    // as web math does.
    R"(\let\TolivaCircled\textcircled)",
    R"(\renewcommand{\textcircled}[1]{\ifmmode\mbox{\TolivaCircled{$#1$}}\else\TolivaCircled{#1}\fi})",
    // \symbol sets a character of the font by its code, which pdflatex has
    // only up to 255; the Unicode engines take any code.
    R"(\let\TolivaSymbol\symbol\renewcommand{\symbol}[1]{\ifnum#1>255 \mbox{?}\else\TolivaSymbol{#1}\fi})",
};

// The writer writes characters that have no LaTeX name as themselves, which
// the Unicode engines set; pdflatex sets most of them only in text, or not
// at all. Each character beyond ASCII in the batch is set as a mark: what
// is judged is the LaTeX around it.
QStringList markNonAsciiCharacters(const std::vector<QString>& texts) {
    std::set<uint> codes;
    for (const QString& text : texts)
        for (uint c : text.toUcs4())
            if (c > 0x7E) codes.insert(c);
    QStringList lines;
    for (uint c : codes)
        lines << QStringLiteral("\\DeclareUnicodeCharacter{%1}{\\mbox{?}}")
                     .arg(QString::number(c, 16).toUpper().rightJustified(4, QLatin1Char('0')));
    return lines;
}

struct Formula {
    QString id;
    QString latex;
};

QString batchDocument(const std::vector<Formula>& formulas, std::vector<std::pair<int, size_t>>* lineOf) {
    QStringList lines;
    lines << QStringLiteral("\\documentclass{article}");
    for (const char* p : kPackages) lines << QStringLiteral("\\usepackage{%1}").arg(QLatin1String(p));
    // \sout; normalem keeps \emph in italics.
    lines << QStringLiteral("\\usepackage[normalem]{ulem}");
    for (const char* d : kCommandsNoPackageHas) lines << QString::fromUtf8(d);
    std::vector<QString> texts;
    for (const Formula& f : formulas) texts.push_back(f.latex);
    lines << markNonAsciiCharacters(texts);
    lines << QStringLiteral("\\begin{document}");
    for (size_t k = 0; k < formulas.size(); ++k) {
        lines << QStringLiteral("%% %1").arg(formulas[k].id);
        lines << QStringLiteral("\\begin{gather*}");
        lineOf->push_back({int(lines.size()) + 1, k});
        // A text that ends in a line feed leaves no blank line (which
        // would end the paragraph inside the display).
        QString latex = formulas[k].latex;
        while (latex.endsWith(QLatin1Char('\n'))) latex.chop(1);
        lines << latex.split(QLatin1Char('\n'));
        lines << QStringLiteral("\\end{gather*}");
    }
    lines << QStringLiteral("\\end{document}");
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

std::vector<Formula> formulasToJudge() {
    std::vector<Formula> formulas;
    RecordingMessageSink sink;
    ScopedMessageSink guard(&sink);
    const TeXWriteContext write = writeContext(LaTeXNoDelimiters);
    for (const CorpusFormula& f : readCorpus()) {
        EqModel eq(builtInStyle());
        if (ReadLaTeXDocument(f.tex, &eq, readContext(), nullptr))
            formulas.push_back({f.id, EquationToLaTeX(eq, write)});
    }
    // Rows that begin with a bracket, which array's "\\" would take for
    // its spacing, and rules at the edges of arrays.
    const char16_t* const rows[] = {
        uR"(\begin{pmatrix} a \\ [b] \end{pmatrix})",
        uR"(\begin{cases} 1 & x>0 \\ [0,1] & x=0 \end{cases})",
        uR"(\begin{aligned} a &= [x, p] \\ [L_x, L_y] &= i L_z \end{aligned})",
        uR"(\begin{array}{|c|c|}\hline [a] & b \\ \hline [c] & d \\ \hline\end{array})",
    };
    for (const char16_t* row : rows) {
        EqModel eq(builtInStyle());
        if (ReadLaTeXDocument(QString::fromUtf16(row), &eq, readContext(), nullptr))
            formulas.push_back({QString::fromUtf16(row), EquationToLaTeX(eq, write)});
    }
    // Every element type, glyph, accent, delimiter, character style, space,
    // matrix and script run; not the random nestings.
    for (const gallery::Sample& sample : gallery::samples()) {
        if (sample.what.rfind("random ", 0) == 0) continue;
        EqModel eq(builtInStyle());
        EqBuilder b(&eq);
        sample.build(b, b.line());
        const QString latex = EquationToLaTeX(eq, write);
        if (!latex.trimmed().isEmpty()) formulas.push_back({QString::fromStdString(sample.what), latex});
    }
    return formulas;
}

TEST(LaTeXPdfLaTeX, EverythingTheWriterWritesCompiles) {
    const QString pdflatex = QStandardPaths::findExecutable(QStringLiteral("pdflatex"));
    if (pdflatex.isEmpty()) TOLIVA_SKIP_UNLESS_CI() << "pdflatex is not installed (Debian package texlive-latex-base)";
    if (readCorpus().empty()) TOLIVA_SKIP_UNLESS_CI() << "no corpus in " << corpusFolder().toStdString();

    const std::vector<Formula> formulas = formulasToJudge();
    std::vector<std::pair<int, size_t>> lineOf;  // first line of each formula, in order
    const ScratchFolder folder;
    ASSERT_TRUE(writeFile(folder.file(QStringLiteral("batch.tex")), batchDocument(formulas, &lineOf).toUtf8()));

    QProcess p;
    p.setWorkingDirectory(folder.path());
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(pdflatex, {QStringLiteral("-interaction=nonstopmode"), QStringLiteral("-file-line-error"),
                       QStringLiteral("-no-shell-escape"), QStringLiteral("batch.tex")});
    ASSERT_TRUE(p.waitForStarted(-1));
    ASSERT_TRUE(p.waitForFinished(-1));
    const QString log = QString::fromUtf8(readFile(folder.file(QStringLiteral("batch.log"))));
    ASSERT_FALSE(log.isEmpty()) << p.readAll().toStdString();

    // "./batch.tex:123: Undefined control sequence." and the like; the
    // line "l.123 ..." after it ends where TeX stood.
    static const QRegularExpression error(QStringLiteral("^\\./batch\\.tex:(\\d+): (.*)$"));
    std::map<size_t, QString> failed;  // formula -> its first error
    int errors = 0;
    const QStringList logLines = log.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < logLines.size(); ++i) {
        const QRegularExpressionMatch m = error.match(logLines[i]);
        if (!m.hasMatch()) continue;
        ++errors;
        const int line = m.captured(1).toInt();
        size_t k = 0;
        for (const auto& [first, index] : lineOf)
            if (first <= line) k = index;
        QString where;
        for (qsizetype j = i + 1; j < logLines.size() && j < i + 8 && where.isEmpty(); ++j)
            if (logLines[j].startsWith(QLatin1String("l."))) where = logLines[j].right(40);
        failed.emplace(k, m.captured(2) + QStringLiteral(" at ...") + where);
    }
    std::printf("pdflatex batch: %zu formulas, %d errors in %zu of them\n", formulas.size(), errors, failed.size());
    int shown = 0;
    for (const auto& [k, message] : failed) {
        if (++shown > 60) break;
        ADD_FAILURE() << formulas[k].id.toStdString() << ": " << message.toStdString() << "\n  "
                      << formulas[k].latex.toStdString();
    }
    EXPECT_EQ(errors, 0);
    EXPECT_FALSE(log.contains(QLatin1String("\n! "))) << "pdflatex stopped: " << log.right(2000).toStdString();
    EXPECT_EQ(p.exitCode(), 0);
}

// Runs a program in folder to its end; its output, or empty when it did
// not start.
QString runIn(const ScratchFolder& folder, const QString& program, const QStringList& arguments, int* exitCode) {
    QProcess p;
    p.setWorkingDirectory(folder.path());
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForStarted(-1) || !p.waitForFinished(-1)) return {};
    *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAll());
}

// A copy of several lines, pasted into a document as it stands (the text
// of the setting without delimiters into display math), compiles, and the
// lines stand apart on the page: a copy in one run-on line would not.
TEST(LaTeXPdfLaTeX, ACopyOfSeveralLinesCompilesWithItsLinesApart) {
    const QString pdflatex = QStandardPaths::findExecutable(QStringLiteral("pdflatex"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdflatex.isEmpty()) TOLIVA_SKIP_UNLESS_CI() << "pdflatex is not installed (Debian package texlive-latex-base)";
    if (pdftotext.isEmpty()) TOLIVA_SKIP_UNLESS_CI() << "pdftotext is not installed (Debian package poppler-utils)";

    QStringList doc = {QStringLiteral("\\documentclass{article}"), QStringLiteral("\\usepackage{amsmath}"),
                       QStringLiteral("\\pagestyle{empty}"), QStringLiteral("\\begin{document}")};
    std::vector<std::string> cases;
    for (int alignment = 0; alignment <= 3; ++alignment) {
        for (int delimiters = LaTeXDisplayDollars; delimiters <= LaTeXNoDelimiters; ++delimiters) {
            for (bool lineFeeds : {false, true}) {
                EqModel eq(builtInStyle());
                eq.settings.options[EqLayoutSettings::OptLineAlignment] = uint8_t(alignment);
                EqBuilder b(&eq);
                // p = 11 / q + r = 22, marked at r / = 333 / an empty line
                for (const char16_t* digits : {u"11", u"22", u"333"}) {
                    EqElement* line = b.line();
                    if (digits[1] == u'2') {
                        b.text(line, u"q", EqTypeCharItalic);
                        b.add(line, EqTypeOperatorPlus);
                        SetAlignMark(b.text(line, u"r", EqTypeCharItalic));
                    } else if (digits[1] == u'1') {
                        b.text(line, u"p", EqTypeCharItalic);
                    }
                    b.add(line, EqTypeOperatorEquals);
                    b.text(line, digits);
                }
                b.line();
                TeXWriteContext context = writeContext(delimiters);
                context.delimiterLineFeeds = lineFeeds;
                QString copy = EquationToLaTeXCopy(eq, context);
                cases.push_back(copy.toStdString());
                if (delimiters == LaTeXNoDelimiters) copy = QStringLiteral("\\[") + copy + QStringLiteral("\\]");
                doc << QStringLiteral("Copy:") << copy.split(QLatin1Char('\n')) << QStringLiteral("\\newpage");
            }
        }
    }
    doc << QStringLiteral("\\end{document}");
    const ScratchFolder folder;
    ASSERT_TRUE(writeFile(folder.file(QStringLiteral("copy.tex")), doc.join(QLatin1Char('\n')).toUtf8()));
    int exitCode = -1;
    const QString output = runIn(
        folder, pdflatex,
        {QStringLiteral("-interaction=nonstopmode"), QStringLiteral("-no-shell-escape"), QStringLiteral("copy.tex")},
        &exitCode);
    ASSERT_EQ(exitCode, 0) << output.right(3000).toStdString();
    const QString log = QString::fromUtf8(readFile(folder.file(QStringLiteral("copy.log"))));
    EXPECT_FALSE(log.contains(QLatin1String("\n! "))) << log.right(3000).toStdString();

    for (size_t page = 0; page < cases.size(); ++page) {
        SCOPED_TRACE(cases[page]);
        const QString number = QString::number(page + 1);
        runIn(folder, pdftotext,
              {QStringLiteral("-layout"), QStringLiteral("-f"), number, QStringLiteral("-l"), number,
               QStringLiteral("copy.pdf"), QStringLiteral("page.txt")},
              &exitCode);
        ASSERT_EQ(exitCode, 0);
        const QStringList lines = QString::fromUtf8(readFile(folder.file(QStringLiteral("page.txt")))).split('\n');
        // Each line of the equation on a text line of its own, in order.
        std::vector<qsizetype> at;
        for (const char* digits : {"11", "22", "333"}) {
            qsizetype found = -1;
            for (qsizetype i = 0; i < lines.size() && found < 0; ++i)
                if (lines[i].contains(QLatin1String(digits))) found = i;
            at.push_back(found);
        }
        EXPECT_GE(at[0], 0) << lines.join('\n').toStdString();
        EXPECT_LT(at[0], at[1]) << lines.join('\n').toStdString();
        EXPECT_LT(at[1], at[2]) << lines.join('\n').toStdString();
    }
}

// The pictures pdflatex sets for pages of displayed formulas, one page each
// (a formula marked display is an environment of its own; the others stand
// in "\[ \]"), with the packages of the batch; rendered at 150 dpi in grey.
// Empty when the pages could not be set.
std::vector<QByteArray> formulaPictures(const std::vector<std::pair<QString, bool>>& formulas, QString* log) {
    QStringList lines = {QStringLiteral("\\documentclass{article}"), QStringLiteral("\\pagestyle{empty}")};
    for (const char* p : kPackages) lines << QStringLiteral("\\usepackage{%1}").arg(QLatin1String(p));
    for (const char* d : kCommandsNoPackageHas) lines << QString::fromUtf8(d);
    lines << QStringLiteral("\\begin{document}");
    for (const auto& [latex, display] : formulas) {
        // Numbered environments number each page from 1.
        lines << QStringLiteral("\\setcounter{equation}{0}");
        lines << (display ? latex : QStringLiteral("\\[") + latex + QStringLiteral("\\]"));
        lines << QStringLiteral("\\newpage");
    }
    lines << QStringLiteral("\\end{document}");
    const ScratchFolder folder;
    if (!writeFile(folder.file(QStringLiteral("pages.tex")), lines.join(QLatin1Char('\n')).toUtf8())) return {};
    int exitCode = -1;
    *log = runIn(
        folder, QStandardPaths::findExecutable(QStringLiteral("pdflatex")),
        {QStringLiteral("-interaction=nonstopmode"), QStringLiteral("-no-shell-escape"), QStringLiteral("pages.tex")},
        &exitCode);
    if (exitCode != 0) return {};
    runIn(folder, QStandardPaths::findExecutable(QStringLiteral("pdftoppm")),
          {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-gray"), QStringLiteral("pages.pdf"),
           QStringLiteral("page")},
          &exitCode);
    if (exitCode != 0) return {};
    std::vector<QByteArray> pictures;
    for (const QString& name : QDir(folder.path()).entryList({QStringLiteral("page-*.pgm")}, QDir::Files, QDir::Name))
        pictures.push_back(readFile(folder.file(name)));
    return pictures;
}

// Pairs of formulas set by pdflatex: the two pictures of each pair are the
// same.
void expectSamePictures(const std::vector<std::pair<QString, QString>>& pairs, const std::vector<bool>& display) {
    std::vector<std::pair<QString, bool>> pages;
    for (size_t k = 0; k < pairs.size(); ++k) {
        pages.push_back({pairs[k].first, display[k]});
        pages.push_back({pairs[k].second, display[k]});
    }
    QString log;
    const std::vector<QByteArray> pictures = formulaPictures(pages, &log);
    ASSERT_EQ(pictures.size(), pages.size()) << log.right(3000).toStdString();
    for (size_t k = 0; k < pairs.size(); ++k) {
        EXPECT_FALSE(pictures[2 * k].isEmpty());
        EXPECT_TRUE(pictures[2 * k] == pictures[2 * k + 1])
            << "set otherwise:\n  " << pairs[k].first.toStdString() << "\n  " << pairs[k].second.toStdString();
    }
}

bool picturesCanBeSet() {
    return !QStandardPaths::findExecutable(QStringLiteral("pdflatex")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
}

// The reader's rows of a line break with a blank before a bracket mean what
// pdflatex makes of them: the same picture as the row said without the
// blank.
TEST(LaTeXPdfLaTeX, ALineBreakWithABlankBeforeABracketIsSetAsTheReaderReadsIt) {
    if (!picturesCanBeSet())
        TOLIVA_SKIP_UNLESS_CI() << "pdflatex or pdftoppm is not installed (texlive-latex-base, poppler-utils)";
    std::vector<std::pair<QString, QString>> pairs;
    std::vector<bool> display;
    for (const LineBreakSpacingRow& row : kLineBreakSpacingRows) {
        pairs.push_back({QString::fromUtf16(row.latex), QString::fromUtf16(row.meaning)});
        display.push_back(row.display);
    }
    expectSamePictures(pairs, display);
}

// Primes after their base, as scripts of their own, several in a row, after
// a script: what the writer writes for each is set as the formula itself.
TEST(LaTeXPdfLaTeX, PrimesAreSetAsTheFormulaWrittenBack) {
    if (!picturesCanBeSet())
        TOLIVA_SKIP_UNLESS_CI() << "pdflatex or pdftoppm is not installed (texlive-latex-base, poppler-utils)";
    const char16_t* const formulas[] = {
        uR"(x', y'', f', f''')",
        uR"(x^\prime, y^{\prime\prime}, f^{\prime\prime\prime}(x))",
        uR"(y^{\prime\prime}+y^{\prime}=0)",
        uR"(f^{\prime\prime\prime}(x))",
        uR"(u'+u''=x^2)",
        uR"(x_{\prime} + x_{\prime\prime})",
        uR"(x^{a'} + x^{a''})",
        uR"(g^{\prime}_{k})",
        uR"(x^{\prime 2})",
    };
    std::vector<std::pair<QString, QString>> pairs;
    RecordingMessageSink sink;
    ScopedMessageSink guard(&sink);
    for (const char16_t* f : formulas) {
        const QString latex = QString::fromUtf16(f);
        EqModel eq(builtInStyle());
        ASSERT_TRUE(ReadLaTeXDocument(latex, &eq, readContext(), nullptr)) << latex.toStdString();
        pairs.push_back({EquationToLaTeX(eq, writeContext(LaTeXNoDelimiters)), latex});
    }
    expectSamePictures(pairs, std::vector<bool>(pairs.size(), false));
}

}  // namespace
}  // namespace toliva::test
