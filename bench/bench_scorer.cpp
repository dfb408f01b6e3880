// Scoring a query over every page of the books, as the search does: one
// scorer per page with a few terms of each kind (plain, &-emphasised,
// $-required, #-excluded), fed the page's search text (its headings, the
// titles and memos of its formulas, and its place in the tree).
//
// The pages are made here to the size of the shipped books: 30 pages of 12
// formulas each, titled in English and Chinese as the shipped ones are; a
// second run scales the pages up to 1000 formulas each with memos, the size
// of a large user library.
#include "library/data/TextSearch.h"

#include <benchmark/benchmark.h>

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
    "law",      "of",        "sines",     "cosines",   "derivative", "integral",  "limit",    "matrix",
    "vector",   "rule",      "product",   "quotient",  "chain",      "series",    "taylor",   "fourier",
    "energy",   "momentum",  "force",     "gravity",   "wave",       "equation",  "identity", "formula",
    "area",     "volume",    "triangle",  "circle",    "sphere",     "pressure",  "gas",      "reaction",
    "rate",     "constant",  "solution",  "quadratic", "root",       "logarithm", "exponent", "theorem",
    "binomial", "factorial", "sum",       "mean",      "variance",   "normal",    "field",    "charge",
};
const char16_t* const kChinese[] = {
    u"正弦定理", u"余弦定理", u"导数", u"积分", u"极限", u"矩阵", u"向量", u"法则",
    u"级数",     u"能量",     u"动量", u"力",   u"波",   u"方程", u"公式", u"面积",
    u"体积",     u"三角形",   u"圆",   u"压强", u"气体", u"反应", u"速率", u"常数",
};
const char* const kLatex[] = {
    "\\frac{a}{\\sin A}=2R", "c^2=a^2+b^2-2ab\\cos C", "\\int_a^b f(x)\\,dx", "\\lim_{x\\to 0}\\frac{\\sin x}{x}=1",
    "F=ma",                  "E=mc^2",                 "pV=nRT",              "\\sum_{k=0}^{n}\\binom{n}{k}",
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
            text += title.join(u' ') + QChar(0xFF08) + QString::fromUtf16(kChinese[pick(chinese)]) + QChar(0xFF09) + u' ';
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

void scoreAll(benchmark::State& state, const std::vector<Page>& pages) {
    int64_t characters = 0;
    for (const Page& p : pages) characters += p.text.size();
    int matched = 0;
    for (auto _ : state) {
        matched = 0;
        for (const Page& p : pages) {
            CKwTextSearch scorer;
            addQuery(scorer);
            scorer.SetText(p.text);
            if (scorer.ScoreText()) ++matched;
            benchmark::DoNotOptimize(scorer.Score());
        }
    }
    state.counters["pages"] = double(pages.size());
    state.counters["matched"] = matched;
    state.counters["chars"] = double(characters);
}

// 30 pages of 12 formulas: the shipped books.
void BM_ScoreShippedSizedPages(benchmark::State& state) {
    scoreAll(state, makePages(30, 12, false));
}
BENCHMARK(BM_ScoreShippedSizedPages)->Unit(benchmark::kMillisecond);

// 30 pages of 1000 formulas with memos.
void BM_ScoreLargePages(benchmark::State& state) {
    scoreAll(state, makePages(30, int(state.range(0)), true));
}
BENCHMARK(BM_ScoreLargePages)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
