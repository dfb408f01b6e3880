// Bytes as a book search: the words typed, a page's text and its place in
// the books (UTF-8, split at the first two 0x01 bytes). The words are split into terms and the page scored; the
// marked snippet and the result markup must hold no markup of the page's or
// the title's own, and the snippet, its marks taken out and unescaped, must
// give back the page's text.
#include "library/data/TextSearch.h"
#include "library/search/core/SearchPage.h"
#include "library/search/core/SearchQuery.h"
#include "library/search/core/SearchWork.h"

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>

using namespace toliva;

namespace {

QString withoutMarks(QString html) {
    for (const char* mark :
         {"<span class=\"SRLH1\">", "<span class=\"SRLH2\">", "<span class=\"SRLH3\">", "</span>"}) {
        html.remove(QLatin1String(mark));
    }
    return html;
}

QString unescaped(QString html) {
    html.replace(QLatin1String("&lt;"), QLatin1String("<"));
    html.replace(QLatin1String("&gt;"), QLatin1String(">"));
    html.replace(QLatin1String("&quot;"), QLatin1String("\""));
    html.replace(QLatin1String("&#39;"), QLatin1String("'"));
    html.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return html;
}

bool holdsMarkup(const QString& text) {
    return text.contains(u'<') || text.contains(u'>') || text.contains(u'"') || text.contains(u'\'');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::useScratchHomeAndSilence();
    if (size > 4096) return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<QByteArray> parts = rest.split('\x01');
    const QString typed = QString::fromUtf8(parts.value(0));
    const QString pageText = QString::fromUtf8(parts.value(1));
    const QString searchPath = QString::fromUtf8(parts.value(2));

    const SearchQuery query = ParseQuery(typed);
    // A mark of another kind may stand inside a marked part; of its own
    // kind never.
    if (query.emphasised.contains(u'&') || query.required.contains(u'$') || query.excluded.contains(u'#')) {
        __builtin_trap();
    }

    CKwTextSearch scorer;
    SetupScorer(scorer, query);
    scorer.SetText(pageText + u' ' + searchPath);
    const bool matched = scorer.ScoreText();
    const QString snippet = BuildSnippet(scorer, int(searchPath.size()));
    const QString plain = withoutMarks(snippet);
    if (holdsMarkup(plain)) __builtin_trap();
    QString own = scorer.OriginalText().left(scorer.OriginalText().size() - searchPath.size());
    own.replace(QChar(0), QChar(0xFFFD));
    if (unescaped(plain) != own) __builtin_trap();

    if (matched) {
        SearchResult result;
        result.page.titlePath = searchPath;
        result.score = scorer.Score();
        result.snippet = snippet;
        SearchCaptions captions;
        captions.items = {typed, typed, typed, typed, typed, typed, typed};
        const QString body = BuildResultBody({result}, captions).toLower();
        if (body.contains(QLatin1String("<script")) || body.contains(QLatin1String("<img")) ||
            body.contains(QLatin1String("<iframe")))
            __builtin_trap();
    }
    return 0;
}
