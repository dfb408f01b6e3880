// The search itself, apart from any window: the pages to search taken as
// copies of the book tree's nodes, one page scored, the results kept in
// order, the marked snippet of a result, and a whole run over a list of
// pages (what the worker thread does).
//
// Nothing here points into the book tree: the tree may change while a search
// runs, so the worker and the results hold copies, and a result is opened
// again by its file.
#pragma once

#include "library/search/core/SearchQuery.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace toliva {

class CKwTBT;
class CKwTextSearch;
struct LibraryContext;

// One page of the book tree, copied.
struct SearchPageRef {
    int32_t kind = 0;    // 1 book page, 2 extension page
    QString file;        // the data name ("KwBooks\BP\B0025.abk", "Quend.dll")
    QString fullPath;    // the native path of a book page's list file
    QString searchPath;  // the names top down, joined by blanks
    QString titlePath;   // the same, joined by " / "

    bool operator==(const SearchPageRef&) const = default;
};

// Every page below root (CKwTBT::CollectPages order), copied.
std::vector<SearchPageRef> SnapshotPages(const CKwTBT& root, const LibraryContext& context);

// The node of the tree under root that a copied page stands for: a page of
// the same kind and file; null when the page is gone.
CKwTBT* FindPageNode(CKwTBT& root, const SearchPageRef& page);

struct SearchResult {
    SearchPageRef page;
    int32_t score = 0;
    // The page's own text as HTML, escaped, with its hits marked.
    QString snippet;
};

// Puts result into results, which stay in descending score order; among
// equal scores the later result comes first.
void InsertResult(std::vector<SearchResult>& results, SearchResult result);

// The scored page's own text (the scorer's text as given, without its final
// searchPathLength characters, which are the page's search path) as HTML:
// every character escaped, and each hit of a plain, emphasised or required
// term that lies wholly inside it wrapped in <span class="SRLH1">,
// "SRLH3" or "SRLH2" and </span>.
QString BuildSnippet(const CKwTextSearch& scorer, int searchPathLength);

// The text a page is scored on: a book page's list text in the scope
// (scope 4 reads as 0) + " " + its search path; an extension page's " " +
// its search path. Nothing for a book page whose file cannot be opened.
// Loads quietly: a damaged file shows no message (this runs on the worker).
std::optional<QString> PageSearchText(const LibraryContext& context, const SearchPageRef& page, int scope);

// Scores one page; a result when its score is above 0.
std::optional<SearchResult> ScorePage(const LibraryContext& context, const SearchPageRef& page,
                                      const SearchQuery& query, int scope);

// Scores every page in order and returns the matching ones in result order.
// Stops early (returning what it has) once cancel is set.
std::vector<SearchResult> RunSearch(const LibraryContext& context, const std::vector<SearchPageRef>& pages,
                                    const SearchQuery& query, int scope, const std::atomic<bool>* cancel = nullptr);

// Escapes text for HTML element content and quoted attribute values.
QString EscapeHtml(const QString& text);

}  // namespace toliva
