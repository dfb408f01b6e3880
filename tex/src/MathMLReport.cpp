// The MathML reader's report: its texts (English built in, every language
// from "LANG_08.xml") and the lines for the user.
#include "tex/MathML.h"

#include "MathMLReader.h"
#include "ReportText.h"

#include "platform/AppContext.h"
#include "platform/LangTable.h"

#include <algorithm>
#include <array>
#include <optional>

namespace toliva {
namespace {

// The group under which every item of this report is looked up in the language file.
const QString kReportGroup = QStringLiteral("gRPT_2");

// The English of each item, in item order (item 1 first).
constexpr std::array<const char*, kMathMLReportItemCount> kEnglish = {
    "The text is empty.",
    "The text is larger than the input limit (%1 bytes) and was not read.",
    "The text is not well-formed XML (%1 at byte %2).",
    "The text holds no XML element.",
    "The text holds no MathML \"math\" element.",
    "The MathML holds nothing that converts.",
    "Parts nested more than %1 levels deep were left out.",
    "A table with more than %1 rows or columns was cut to that size.",
    "The element limit (%1 elements) was reached; the rest was left out.",
    "The text limit (%1 characters) was reached; the rest was left out.",
    "the label of a numbered row <mlabeledtr> was left out",
    "unknown element <%1>, read as its content",
    "byte %1: %2",
};

// The text from an opened table (none: the English).
QString textIn(LangTable* table, const MathMLReportText& text) {
    // The item number picks the text within the group. A null table yields the English from
    // kEnglish, and args fill %1, %2 in order.
    return ReportItemText(table, kReportGroup, int(text.item), kEnglish, text.args);
}

}  // namespace

QString MathMLReportEnglish(const MathMLReportText& text) { return textIn(nullptr, text); }

QString MathMLReportIn(const QString& languageCode, const MathMLReportText& text) {
    return ReportItemIn(languageCode, kReportGroup, int(text.item), kEnglish, text.args);
}

// The English message is fixed when the problem is made. The text is kept so that MathMLReadReport
// can render it in another language later.
MathMLReadProblem MakeMathMLReadProblem(MathMLReportText text, qlonglong position) {
    MathMLReadProblem p;
    p.message = MathMLReportEnglish(text);
    p.position = position;
    p.text = std::move(text);
    return p;
}

QStringList MathMLReadReport(const MathMLReadResult& result) { return MathMLReadReport(result, app().languageCode()); }

QStringList MathMLReadReport(const MathMLReadResult& result, const QString& languageCode) {
    // An empty result gives an empty list without opening any language file.
    if (result.messageTexts.empty() && result.problems.empty()) return {};
    // English needs no language file; another language reads its texts
    // once for the whole report.
    std::optional<LangTable> table;
    // The optional keeps the table alive for the whole function, and texts points into it.
    if (languageCode != QLatin1String("en")) table.emplace(languageCode, kReportLanguageFile);
    LangTable* texts = table ? &*table : nullptr;

    QStringList report;
    QStringList sentences;
    for (const MathMLReportText& t : result.messageTexts) sentences << textIn(texts, t);
    // All message texts form a single first line; each problem then adds one line of its own.
    if (!sentences.isEmpty()) report << sentences.join(QLatin1Char(' '));
    std::vector<MathMLReadProblem> problems = result.problems;
    // Positions are compared as unsigned, so -1 (no position) sorts after every real byte offset.
    // stable_sort keeps the order met among equal positions. Example: -1, 40, 7 become 7, 40, -1.
    std::stable_sort(problems.begin(), problems.end(), [](const MathMLReadProblem& a, const MathMLReadProblem& b) {
        return qulonglong(a.position) < qulonglong(b.position);
    });
    for (const MathMLReadProblem& p : problems) {
        const QString what = textIn(texts, p.text);
        // A problem without a position is shown bare; one with a position is wrapped in the AtByte
        // text "byte %1: %2".
        report << (p.position < 0 ? what
                                  : textIn(texts, {MathMLReportItem::AtByte, {QString::number(p.position), what}}));
    }
    return report;
}

}  // namespace toliva
