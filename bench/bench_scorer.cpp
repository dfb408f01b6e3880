// Scoring a query over every page of the books, as the search does: one
// scorer per page with a few terms of each kind (plain, &-emphasised,
// $-required, #-excluded), fed the page's search text (its headings, the
// titles and memos of its formulas, and its place in the tree).
//
// The shipped books themselves (bin/KwBooks beside this program): every page
// the index lists, its text read as the search reads it, scored alone and
// with the page files loaded. Pages made here to that size (30 pages of 12
// formulas, titled in English and Chinese as the shipped ones are), and
// scaled up to 1000 formulas each with memos (a large user library).
#include "library/data/BookTree.h"
#include "library/data/FormulaList.h"
#include "library/data/LibraryContext.h"
#include "library/data/TextSearch.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <random>
#include <vector>

using namespace toliva;

namespace {

struct Page {
    QString text;
};

const char* const kEnglish[] = {
    "law",      "of",        "sines",    "cosines",   "derivative", "integral",  "limit",    "matrix",
    "vector",   "rule",      "product",  "quotient",  "chain",      "series",    "taylor",   "fourier",
    "energy",   "momentum",  "force",    "gravity",   "wave",       "equation",  "identity", "formula",
    "area",     "volume",    "triangle", "circle",    "sphere",     "pressure",  "gas",      "reaction",
    "rate",     "constant",  "solution", "quadratic", "root",       "logarithm", "exponent", "theorem",
    "binomial", "factorial", "sum",      "mean",      "variance",   "normal",    "field",    "charge",
};
const char16_t* const kChinese[] = {
    u"正弦定理", u"余弦定理", u"导数", u"积分", u"极限", u"矩阵", u"向量", u"法则",
    u"级数",     u"能量",     u"动量", u"力",   u"波",   u"方程", u"公式", u"面积",
    u"体积",     u"三角形",   u"圆",   u"压强", u"气体", u"反应", u"速率", u"常数",
};
const char* const kLatex[] = {
    "\\frac{a}{\\sin A}=2R",
    "c^2=a^2+b^2-2ab\\cos C",
    "\\int_a^b f(x)\\,dx",
    "\\lim_{x\\to 0}\\frac{\\sin x}{x}=1",
    "F=ma",
    "E=mc^2",
    "pV=nRT",
    "\\sum_{k=0}^{n}\\binom{n}{k}",
};

// A page's search text: heading, each formula's title (English with its
// Chinese in full-width brackets) and memo, then the page's tree path.
std::vector<Page> makePages(int pages, int formulas, bool memos) {
    std::mt19937 rng(7106);
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const int english = int(std::size(kEnglish));
    const int chinese = int(std::size(kChinese));
    const int latex = int(std::size(kLatex));
    std::vector<Page> out;
    for (int p = 0; p < pages; ++p) {
        QString text = QStringLiteral("Page %1 of the book").arg(p + 1) + u' ';
        for (int f = 0; f < formulas; ++f) {
            QStringList title;
            for (int w = 2 + pick(3); w > 0; --w) title << QString::fromLatin1(kEnglish[pick(english)]);
            title[0][0] = title[0][0].toUpper();
            text +=
                title.join(u' ') + QChar(0xFF08) + QString::fromUtf16(kChinese[pick(chinese)]) + QChar(0xFF09) + u' ';
            if (memos) {
                text += QStringLiteral("Used for ") + QString::fromLatin1(kEnglish[pick(english)]) + u' ' +
                        QString::fromLatin1(kLatex[pick(latex)]) + u' ';
            }
        }
        text += QStringLiteral("Book %1 Folder %2 Page %3").arg(p / 6 + 1).arg(p / 3 + 1).arg(p + 1);
        out.push_back({text});
    }
    return out;
}

// The query "law 定理 series &integral& &matrix& $equation$ $formula$ #gas#",
// as the search splits it.
void addQuery(CKwTextSearch& scorer) {
    scorer.AddTerms(QStringLiteral("law 定理 series"), 0, QStringLiteral(" \t\r\n"));
    scorer.AddTerms(QStringLiteral("integral matrix"), 1, QStringLiteral(" \t\r\n"));
    scorer.AddTerms(QStringLiteral("equation formula"), 2, QStringLiteral(" \t\r\n"));
    scorer.AddTerms(QStringLiteral("gas"), 3, QStringLiteral(" \t\r\n"));
}

// The query "law 定理 formula &derivative& &integral& $rule$ $identity$
// #gas#", for the shipped books' words.
void addShippedQuery(CKwTextSearch& scorer) {
    scorer.AddTerms(QStringLiteral("law 定理 formula"), 0, QStringLiteral(" \t\r\n"));
    scorer.AddTerms(QStringLiteral("derivative integral"), 1, QStringLiteral(" \t\r\n"));
    scorer.AddTerms(QStringLiteral("rule identity"), 2, QStringLiteral(" \t\r\n"));
    scorer.AddTerms(QStringLiteral("gas"), 3, QStringLiteral(" \t\r\n"));
}

LibraryContext programContext() {
    LibraryContext context;
    context.programFolder = QCoreApplication::applicationDirPath() + u'/';
    context.userFolder = context.programFolder;
    context.tempFolder = context.programFolder;
    return context;
}

// The shipped index beside the program; false when it is not there.
bool loadShippedTree(const LibraryContext& context, CKwTBT& root) {
    return LoadBookIndex(context, root, LibraryFilePath(context, QStringLiteral("KwBooks\\index.abb")));
}

// A page's search text as the search builds it: its list's text and its
// place in the tree; an extension page has only the latter. Empty when the
// page file does not open.
QString pageText(const LibraryContext& context, const CKwTBT& node) {
    if (node.kind == CKwTBT::ExtensionPage) return u' ' + node.searchPath;
    CKwENHList list(kBookPageList);
    if (!list.Load(context, node.GetFullPath(context))) return QString();
    return list.GetSearchText(0) + u' ' + node.searchPath;
}

void scoreAll(benchmark::State& state, const std::vector<Page>& pages, void (*query)(CKwTextSearch&) = addQuery) {
    int64_t characters = 0;
    for (const Page& p : pages) characters += p.text.size();
    int matched = 0;
    for (auto _ : state) {
        matched = 0;
        for (const Page& p : pages) {
            CKwTextSearch scorer;
            query(scorer);
            scorer.SetText(p.text);
            if (scorer.ScoreText()) ++matched;
            benchmark::DoNotOptimize(scorer.Score());
        }
    }
    state.counters["pages"] = double(pages.size());
    state.counters["matched"] = matched;
    state.counters["chars"] = double(characters);
}

// The shipped books' pages, their texts read beforehand.
void BM_ScoreShippedPages(benchmark::State& state) {
    const LibraryContext context = programContext();
    CKwTBT root;
    if (!loadShippedTree(context, root)) {
        state.SkipWithError("no KwBooks/index.abb beside the program");
        return;
    }
    std::vector<CKwTBT*> nodes;
    root.CollectPages(nodes);
    std::vector<Page> pages;
    for (const CKwTBT* node : nodes) {
        const QString text = pageText(context, *node);
        if (!text.isEmpty()) pages.push_back({text});
    }
    scoreAll(state, pages, addShippedQuery);
}
BENCHMARK(BM_ScoreShippedPages)->Unit(benchmark::kMillisecond);

// The same with every page file loaded each time, as a search does.
void BM_SearchShippedPages(benchmark::State& state) {
    const LibraryContext context = programContext();
    CKwTBT root;
    if (!loadShippedTree(context, root)) {
        state.SkipWithError("no KwBooks/index.abb beside the program");
        return;
    }
    std::vector<CKwTBT*> nodes;
    root.CollectPages(nodes);
    int matched = 0;
    for (auto _ : state) {
        matched = 0;
        for (CKwTBT* node : nodes) {
            const QString text = pageText(context, *node);
            if (text.isEmpty()) continue;
            CKwTextSearch scorer(node);
            addShippedQuery(scorer);
            scorer.SetText(text);
            if (scorer.ScoreText()) ++matched;
        }
    }
    state.counters["pages"] = double(nodes.size());
    state.counters["matched"] = matched;
}
BENCHMARK(BM_SearchShippedPages)->Unit(benchmark::kMillisecond);

// 30 pages of 12 formulas: the size of the shipped books.
void BM_ScoreShippedSizedPages(benchmark::State& state) { scoreAll(state, makePages(30, 12, false)); }
BENCHMARK(BM_ScoreShippedSizedPages)->Unit(benchmark::kMillisecond);

// 30 pages of 1000 formulas with memos.
void BM_ScoreLargePages(benchmark::State& state) { scoreAll(state, makePages(30, int(state.range(0)), true)); }
BENCHMARK(BM_ScoreLargePages)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
