/*
 * Turns the book tree into copied page records, scores each page's text with a CKwTextSearch set
 * up from the query, and keeps the matches in a list sorted by score, each with an escaped HTML
 * snippet. RunSearch drives the work: for each copied page, ScorePage gets the text from
 * PageSearchText and builds the snippet with BuildSnippet and EscapeHtml, then InsertResult places
 * the result. FindPageNode goes the other way, from a copied page back to a live node.
 */
#include "library/search/core/SearchWork.h"

#include "library/data/BookTree.h"
#include "library/data/FormulaList.h"
#include "library/data/LibraryContext.h"
#include "library/data/TextSearch.h"

namespace toliva {

// Reads the tree only here, so this must run where the tree is not being changed; the copies can
// then go to another thread.
std::vector<SearchPageRef> SnapshotPages(const CKwTBT& root, const LibraryContext& context) {
    std::vector<CKwTBT*> nodes;
    root.CollectPages(nodes);
    std::vector<SearchPageRef> pages;
    pages.reserve(nodes.size());
    for (const CKwTBT* node : nodes) {
        SearchPageRef page;
        page.kind = node->kind;
        page.file = node->file;
        // Only book pages get a native path; PageSearchText then refuses a book page whose path
        // came out empty.
        if (node->kind == CKwTBT::BookPage) page.fullPath = node->GetFullPath(context);
        page.searchPath = node->searchPath;
        page.titlePath = node->titlePath;
        pages.push_back(std::move(page));
    }
    return pages;
}

// Walks the whole tree on each call, so the cost grows with the number of pages.
CKwTBT* FindPageNode(CKwTBT& root, const SearchPageRef& page) {
    // A page with no file name never matches, even if a node also has an empty file.
    if (page.file.isEmpty()) return nullptr;
    std::vector<CKwTBT*> nodes;
    root.CollectPages(nodes);
    for (CKwTBT* node : nodes) {
        if (node->kind == page.kind && node->file == page.file) return node;
    }
    return nullptr;
}

void InsertResult(std::vector<SearchResult>& results, SearchResult result) {
    // From the lowest end up: the new result goes directly below the lowest
    // one that scores more, or on top when none does.
    size_t at = 0;
    // For example, with scores 9, 5, 5, 2 and a new 5, the loop passes 2, 5 and 5 and stops at 9,
    // so at is 1 and the new 5 goes before the older 5s.
    for (size_t i = results.size(); i > 0; --i) {
        if (results[i - 1].score > result.score) {
            at = i;
            break;
        }
    }
    results.insert(results.begin() + ptrdiff_t(at), std::move(result));
}

QString EscapeHtml(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        case u'\'': out += QLatin1String("&#39;"); break;
        // A NUL character becomes U+FFFD.
        case 0: out += QChar(0xFFFD); break;
        default: out += c;
        }
    }
    return out;
}

QString BuildSnippet(const CKwTextSearch& scorer, int searchPathLength) {
    const QString& text = scorer.OriginalText();
    // For example, a text of 20 characters and a search path of 8 gives own = 12; a negative or
    // too long length clamps own to 0 rather than going below it.
    const qsizetype own = std::max<qsizetype>(0, text.size() - std::max(0, searchPathLength));
    QString out;
    qsizetype done = 0;
    for (const SearchHit& hit : scorer.Hits()) {
        const char* open = nullptr;
        switch (hit.type) {
        case 0: open = "<span class=\"SRLH1\">"; break;
        case 1: open = "<span class=\"SRLH3\">"; break;
        case 2: open = "<span class=\"SRLH2\">"; break;
        default: continue;
        }
        const qsizetype start = hit.position;
        const qsizetype end = start + hit.term.size();
        // Hits come in increasing positions and do not overlap; one that
        // reaches into the search path stays unmarked.
        if (start < done || end > own || hit.term.isEmpty()) continue;
        out += EscapeHtml(text.mid(done, start - done));
        out += QLatin1String(open);
        out += EscapeHtml(text.mid(start, end - start));
        out += QLatin1String("</span>");
        done = end;
    }
    // Whatever follows the last marked hit, up to own, is added unmarked.
    out += EscapeHtml(text.mid(done, own - done));
    return out;
}

std::optional<QString> PageSearchText(const LibraryContext& context, const SearchPageRef& page, int scope) {
    if (page.kind == CKwTBT::ExtensionPage) return QStringLiteral(" ") + page.searchPath;
    if (page.kind != CKwTBT::BookPage) return std::nullopt;
    // The worker shows nothing and draws nothing: no messages, no pictures.
    LibraryContext quiet = context;
    quiet.messages = nullptr;
    quiet.render = nullptr;
    CKwENHList list(kBookPageList);
    if (page.fullPath.isEmpty() || !list.Load(quiet, page.fullPath)) return std::nullopt;
    return list.GetSearchText(scope == 4 ? 0 : scope) + u' ' + page.searchPath;
}

std::optional<SearchResult> ScorePage(const LibraryContext& context, const SearchPageRef& page,
                                      const SearchQuery& query, int scope) {
    const std::optional<QString> text = PageSearchText(context, page, scope);
    if (!text) return std::nullopt;
    CKwTextSearch scorer;
    SetupScorer(scorer, query);
    scorer.SetText(*text);
    // A false return from ScoreText means the page did not match, so no result is made for it.
    if (!scorer.ScoreText()) return std::nullopt;
    SearchResult result;
    result.page = page;
    result.score = scorer.Score();
    result.snippet = BuildSnippet(scorer, int(page.searchPath.size()));
    return result;
}

std::vector<SearchResult> RunSearch(const LibraryContext& context, const std::vector<SearchPageRef>& pages,
                                    const SearchQuery& query, int scope, const std::atomic<bool>* cancel) {
    std::vector<SearchResult> results;
    for (const SearchPageRef& page : pages) {
        // The flag is checked only between pages, so a cancel takes effect once the page being
        // scored is done.
        if (cancel && cancel->load(std::memory_order_relaxed)) break;
        if (std::optional<SearchResult> result = ScorePage(context, page, query, scope)) {
            InsertResult(results, std::move(*result));
        }
    }
    return results;
}

}  // namespace toliva
