/*
 * Splits a typed term into plain, emphasised, required and excluded strings, and hands them to a
 * CKwTextSearch scorer by type.
 */
#include "library/search/core/SearchQuery.h"

#include "library/data/TextSearch.h"

namespace toliva {

SearchQuery ParseQuery(const QString& term) {
    QString text = LowerKeepingPositions(term);
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u == u',' || u == u';' || u == 0xFF1B || u == 0xFF0C) c = u' ';
    }
    SearchQuery query;
    const struct {
        QChar mark;
        QString* terms;
    } marks[] = {{u'&', &query.emphasised}, {u'$', &query.required}, {u'#', &query.excluded}};
    for (const auto& [mark, terms] : marks) {
        for (;;) {
            // Each pass removes two marks, so the loop ends. A single leftover mark stays in the
            // plain text.
            const qsizetype first = text.indexOf(mark);
            if (first < 0) break;
            const qsizetype second = text.indexOf(mark, first + 1);
            if (second < 0) break;
            const QString between = text.mid(first + 1, second - first - 1);
            if (!between.isEmpty()) {
                if (!terms->isEmpty()) *terms += u' ';
                *terms += between;
            }
            text.remove(first, second - first + 1);
        }
    }
    // The plain text may keep runs of blanks where marks were cut; SetupScorer's split drops them.
    query.plain = text;
    return query;
}

void SetupScorer(CKwTextSearch& scorer, const SearchQuery& query) {
    static const QString delimiters = QStringLiteral(" \t\r\n");
    // The type numbers 0..3 match the field order of SearchQuery.
    scorer.AddTerms(query.plain, 0, delimiters);
    scorer.AddTerms(query.emphasised, 1, delimiters);
    scorer.AddTerms(query.required, 2, delimiters);
    scorer.AddTerms(query.excluded, 3, delimiters);
}

}  // namespace toliva
