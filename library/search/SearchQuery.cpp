/*
 * Parses a typed book search term into a SearchQuery and loads its four term strings into a
 * CKwTextSearch scorer by type. Lowering is done per code point without changing the string's
 * length.
 */
#include "library/search/SearchQuery.h"

#include "library/data/TextSearch.h"

namespace toliva {

// Lowers in place, one code point at a time. A character whose lowercase needs a different number
// of UTF-16 units is left unchanged, so length and positions are kept. A lone high surrogate
// counts as one unit.
QString LowerEachCharacter(const QString& text) {
    QString out = text;
    const qsizetype n = out.size();
    char16_t* d = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < n;) {
        const char16_t u = d[i];
        char32_t c = u;
        int units = 1;
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(d[i + 1])) {
            c = QChar::surrogateToUcs4(u, d[i + 1]);
            units = 2;
        }
        const char32_t lower = QChar::toLower(c);
        if (lower != c && (QChar::requiresSurrogates(lower) ? 2 : 1) == units) {
            if (units == 2) {
                d[i] = QChar::highSurrogate(lower);
                d[i + 1] = QChar::lowSurrogate(lower);
            } else {
                d[i] = char16_t(lower);
            }
        }
        i += units;
    }
    return out;
}

// Example: "$a&B&c$" lowers to "$a&b&c$". The '&' pair is taken first, giving emphasised "b" and
// text "$ac$". The '$' pair then gives required "ac" and leaves plain empty. An unpaired mark
// stays in the plain text, and an empty pair such as "&&" is simply cut.
SearchQuery ParseQuery(const QString& term) {
    QString text = LowerEachCharacter(term);
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        // The full-width comma and semicolon become blanks as well.
        if (u == u',' || u == u';' || u == 0xFF1B || u == 0xFF0C) c = u' ';
    }
    SearchQuery query;
    const struct {
        QChar mark;
        QString* terms;
    } marks[] = {{u'&', &query.emphasised}, {u'$', &query.required}, {u'#', &query.excluded}};
    for (const auto& [mark, terms] : marks) {
        for (;;) {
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
    query.plain = text;
    return query;
}

// Types follow the query fields: plain 0, emphasised 1, required 2, excluded 3. Each string is
// split at the delimiters, so leftover blanks from cut marks add no terms.
void SetupScorer(CKwTextSearch& scorer, const SearchQuery& query) {
    static const QString delimiters = QStringLiteral(" \t\r\n");
    scorer.AddTerms(query.plain, 0, delimiters);
    scorer.AddTerms(query.emphasised, 1, delimiters);
    scorer.AddTerms(query.required, 2, delimiters);
    scorer.AddTerms(query.excluded, 3, delimiters);
}

}  // namespace toliva
