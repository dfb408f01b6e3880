// The LaTeX reader's report: its texts (English built in, every language
// from "LANG_08.xml") and the lines for the user.
#include "tex/LaTeX.h"

#include "ReportText.h"

#include "platform/AppContext.h"
#include "platform/LangTable.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace toliva {
namespace {

// The group under which every item text of this report is looked up; both the table lookup and the
// per-call lookup pass it, so the two always read the same entries.
const QString kReportGroup = QStringLiteral("gRPT_1");

// The English of each item, in item order (item 1 first).
constexpr std::array<const char*, kLaTeXReportItemCount> kEnglish = {
    "\\right without \\left",
    "\\left without \\right",
    "the token limit (%1 tokens) was reached before %2",
    "\\end{%1} without \\begin",
    "\\end{%1} does not close \\begin{%2}",
    "\\begin{%1} without \\end",
    "more than %1 rows or columns",
    "%1 in the column format: what it puts between the columns is not kept",
    "%1 in the column format: the width of the column is not kept; it is left-aligned",
    "%1 in the column format: the width of the column is not kept",
    "%1 in the column format: what it puts into each cell of the column is not kept",
    "%1 after \\begin{%2}: the placement of the block against the baseline is not kept",
    "the colour {%1} is not known; the name {%2} is not defined",
    "the style \"%1\" is not kept",
    "the colour {%1} is not known; the box keeps its own colour",
    "%1 without its argument",
    "the colour {%1} is not known; the colour before it is kept",
    "nested too deeply",
    "\"}\" without its \"{\" is left out",
    "{ without }",
    "\"}\" without its \"{\" is read as a character",
    "only the first %1 tokens were read",
    "no formula in the text",
    "the larger size it sets inside a script is not kept",
    "%1 has no such form here; it is kept italic",
    "only a bar stretches in the middle; this delimiter is kept at its own size",
    "this delimiter has no sized form here; it is kept at its own size",
    "the size of the bracket is not kept",
    "the alignment of the numerator is not kept",
    "the size it sets is not kept",
    "this delimiter does not stretch here; it is kept at its own size",
    "this accent has no mark here; the letter is kept without it",
    "unknown command %1",
    "unknown environment %1",
    "%1: %2",
    "%1:%2: %3",
    "of the style it sets only the form of the fractions after it is kept",
    "the accent stands over the first letter of its argument only",
    "the accent has no form over this argument; it is left out",
    "this option has no place here; it is left out",
    "%1 after \\begin{%2}: this placement is not known; it is left out",
    "%1: the columns are all aligned as the first one (%2); their other alignments are not kept",
    "%1 in the column format: a rule outside the columns is not kept; rules stand only between columns",
    "%1 above the first row is not kept; rules stand only between rows",
    "%1 below the last row is not kept; rules stand only between rows",
    "a bracket holds one middle bar; this one is kept as a bar at its own size",
    "%1 after \\\\ holds no length; it is kept as content",
    "%1 before the first column is not kept; rules stand only between columns",
    "%1 inside a cell is not kept; rules stand only between columns",
    "%1 after the last column is not kept; rules stand only between columns",
    "%1 stands in some rows only; the rule between these columns runs through all rows",
    "%1 outside an array is not kept; rules stand only between the rows and columns of an array",
    "%1 outside \\left ... \\right is kept as a bar at its own size",
    "& outside an array is left out; it parts only the cells of an array",
    "%1 beside another rule is not kept; the rules there stand as one",
};

// The text from an opened table (none: the English).
QString textIn(LangTable* table, const LaTeXReportText& text) {
    // The item is passed as its number, and its English and arguments go along with it, so one
    // item keeps one text for every language.
    return ReportItemText(table, kReportGroup, int(text.item), kEnglish, text.args);
}

}  // namespace

// Always the null table, so a problem's stored message is the same whatever language the user has
// chosen.
QString LaTeXReportEnglish(const LaTeXReportText& text) { return textIn(nullptr, text); }

// Takes a language code rather than an opened table, for a single text; LaTeXReadReport instead
// opens one table and uses it for all of its lines.
QString LaTeXReportIn(const QString& languageCode, const LaTeXReportText& text) {
    return ReportItemIn(languageCode, kReportGroup, int(text.item), kEnglish, text.args);
}

// The English message is made before the text is moved into the problem; after the move the text
// would be empty.
LaTeXReadProblem MakeLaTeXReadProblem(LaTeXReportText text, int position) {
    LaTeXReadProblem p;
    p.message = LaTeXReportEnglish(text);
    p.position = position;
    p.text = std::move(text);
    return p;
}

// The report in the application's current language.
QStringList LaTeXReadReport(const LaTeXReadResult& r, QStringView text) {
    return LaTeXReadReport(r, text, app().languageCode());
}

// Gathers the problems, the unknown names and the read's own message into lines, sorts them by
// position, and then words each line in the language.
QStringList LaTeXReadReport(const LaTeXReadResult& r, QStringView text, const QString& languageCode) {
    struct Line {
        int position;
        LaTeXReportText text;
        LaTeXReportText why;  // for a name kept otherwise: why (NameNotKept's second argument)
    };
    std::vector<Line> lines;
    // Problems come first and carry no reason; stable sorting keeps this order among equal
    // positions.
    for (const LaTeXReadProblem& p : r.problems) lines.push_back({p.position, p.text, {}});
    for (qsizetype k = 0; k < r.unknown.size(); ++k) {
        const QString& name = r.unknown[k];
        // The positions list may be shorter than the names; a name without a position gets -1,
        // which sorts last and is printed without a place.
        const int at = k < r.unknownPositions.size() ? r.unknownPositions[k] : -1;
        // The same rule holds for reasons: one that is missing is empty, and the name is then
        // reported as unknown.
        const LaTeXReportText why =
            size_t(k) < r.unknownReasonTexts.size() ? r.unknownReasonTexts[size_t(k)] : LaTeXReportText{};
        // A name with a reason is a name kept otherwise; the reason is put into its text in say.
        // Without one, a name that starts with "{" is an environment, and any other name is a
        // command.
        if (!why.empty()) lines.push_back({at, {LaTeXReportItem::NameNotKept, {name}}, why});
        else if (name.startsWith(QLatin1Char('{')))
            lines.push_back({at, {LaTeXReportItem::UnknownEnvironment, {name}}, {}});
        else lines.push_back({at, {LaTeXReportItem::UnknownCommand, {name}}, {}});
    }
    // Why nothing came out, when no problem above says it.
    if (!r.ok && !r.messageText.empty()) {
        // The message is added only when no problem has both the same text and the same position;
        // otherwise the same line would appear twice.
        bool said = false;
        for (const LaTeXReadProblem& p : r.problems)
            said = said || (p.text == r.messageText && p.position == r.position);
        if (!said) lines.push_back({r.position, r.messageText, {}});
    }
    // Nothing to report, so no language file is opened.
    if (lines.empty()) return {};
    // In the order of the text; what has no position last.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Line& a, const Line& b) { return unsigned(a.position) < unsigned(b.position); });

    // English needs no language file; another language reads its texts
    // once for the whole report.
    std::optional<LangTable> table;
    // Any code other than "en", even an empty one, opens the language file.
    if (languageCode != QLatin1String("en")) table.emplace(languageCode, kReportLanguageFile);
    LangTable* texts = table ? &*table : nullptr;
    // The reason is worded in the same language first and then placed as the second argument next
    // to the name.
    const auto say = [&](const Line& l) {
        if (l.why.empty()) return textIn(texts, l.text);
        return textIn(texts, {l.text.item, {l.text.args.value(0), textIn(texts, l.why)}});
    };
    QStringList report;
    for (const Line& l : lines) {
        const QString message = say(l);
        // A position of -1, or one past the end of the text, cannot be placed, so the message
        // stands alone.
        if (l.position < 0 || l.position > text.size()) {
            report << message;
            continue;
        }
        int line = 1;
        int column = 1;
        for (int i = 0; i < l.position; ++i) {
            if (text[i] == u'\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        // The place and the message go into one item, so a language can set their order and
        // punctuation.
        report << textIn(texts, {LaTeXReportItem::Where, {QString::number(line), QString::number(column), message}});
    }
    return report;
}

}  // namespace toliva
