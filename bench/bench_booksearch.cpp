// A whole book search as the dialog's worker and page do it, over the
// shipped books (bin/KwBooks beside this program): the typed words split,
// the pages copied from the tree, every page file loaded and scored, the
// results ordered with their marked snippets, then the result markup and
// the page file written.
#include "library/data/BookTree.h"
#include "library/data/LibraryContext.h"
#include "library/search/core/SearchPage.h"
#include "library/search/core/SearchWork.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace toliva;

namespace {

LibraryContext programContext() {
    LibraryContext context;
    context.programFolder = QCoreApplication::applicationDirPath() + u'/';
    context.userFolder = context.programFolder;
    context.tempFolder = context.programFolder;
    return context;
}

const char16_t* const kQueries[] = {
    u"law sines",                        // a few plain words
    u"&integral& $formula$ #gas# 定理",  // one of each kind
    u"e",                                // a letter that is everywhere: many hits, long snippets
};

void BM_BookSearch(benchmark::State& state) {
    const LibraryContext context = programContext();
    CKwTBT root;
    if (!LoadBookIndex(context, root, LibraryFilePath(context, QStringLiteral("KwBooks\\index.abb")))) {
        state.SkipWithError("no KwBooks/index.abb beside the program");
        return;
    }
    QTemporaryDir scratch;
    const QString pageFile = scratch.filePath(QStringLiteral("index.htm"));
    const QString htmlFolder = SearchHtmlFolder(context.programFolder, 0);
    const SearchCaptions captions = LoadSearchCaptions(QStringLiteral("en"));
    const QString typed = QString::fromUtf16(kQueries[state.range(0)]);
    size_t found = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        const std::vector<SearchPageRef> pages = SnapshotPages(root, context);
        const std::vector<SearchResult> results = RunSearch(context, pages, ParseQuery(typed), 0);
        const QString body = BuildResultBody(results, captions);
        WriteSearchPage(pageFile, htmlFolder, captions.item(3), typed, body, !results.empty());
        found = results.size();
        bytes = body.size();
    }
    state.counters["results"] = double(found);
    state.counters["bodyChars"] = double(bytes);
}
BENCHMARK(BM_BookSearch)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
