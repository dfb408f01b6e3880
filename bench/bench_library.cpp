// The formula libraries: opening a book page of 1,000 formulas with their
// pictures, and drawing one item from its cached bitmap and with the bitmap
// rebuilt.
#include "library/data/FormulaList.h"
#include "library/data/LibraryContext.h"

#include "model/layout/RenderContext.h"
#include "model/tree/EqBuilder.h"
#include "model/tree/EqModel.h"
#include "tests/common/ModelFixtures.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

using namespace toliva;

namespace {

constexpr int kFormulas = 1000;

const RenderContext& programContext() {
    static const RenderContext context = RenderContext::FromDataFolder();
    return context;
}

// The program, user and temporary folders all point at the one given folder, each with a trailing
// slash, so every file the library reads or writes stays inside the temporary folder and goes when
// it is removed.
LibraryContext libraryContext(const QString& folder) {
    LibraryContext context;
    context.programFolder = folder + u'/';
    context.userFolder = folder + u'/';
    context.tempFolder = folder + u'/';
    context.uiFontName = QStringLiteral("Segoe UI");
    context.render = &programContext();
    return context;
}

// A page of formulas, each rendered once and the same picture shared by all
// (a page's pictures are of that size).
struct PageFixture {
    QTemporaryDir dir;
    // Members are built in declaration order, so dir exists before path and context read its path;
    // moving these lines above dir would break both.
    QString path = dir.filePath(QStringLiteral("B0100.abk"));
    LibraryContext context = libraryContext(dir.path());

    PageFixture() {
        CKwENHList page(kBookPageList);
        page.path = path;
        page.headers[0] = QStringLiteral("Benchmark page");
        EqModel eq(test::builtInStyle());
        EqBuilder b(&eq);
        test::addSampleLine(b, 1);
        // Only this first formula is laid out and rendered; the other 999 are copies of it, so the
        // page holds 1,000 items that share one picture's size.
        page.AddEquation(context, -1, &eq, false);
        // The reference stays valid while items grows, because the vector holds unique_ptrs and
        // reallocation moves the pointers, not the item they point to.
        const CKwENH_EEL& first = *page.items[0];
        for (int i = 1; i < kFormulas; ++i) {
            auto item = std::make_unique<CKwENH_EEL>();
            item->CopyFrom(first, true);
            item->title = QStringLiteral("Formula %1").arg(i);
            page.items.push_back(std::move(item));
        }
        page.Save(context, path);
    }
};

void BM_OpenBookPage(benchmark::State& state) {
    PageFixture f;
    for (auto _ : state) {
        CKwENHList page(kBookPageList);
        // A fresh list each iteration makes every pass read and parse the whole saved page; a
        // failed load or a count other than 1,000 marks the run as an error without leaving the
        // loop.
        if (!page.Load(f.context, f.path) || page.count() != kFormulas) state.SkipWithError("the page did not load");
        benchmark::DoNotOptimize(page.items.data());
    }
    state.counters["bytes"] = double(QFileInfo(f.path).size());
}
BENCHMARK(BM_OpenBookPage)->Unit(benchmark::kMillisecond);

struct ItemFixture {
    QTemporaryDir dir;
    LibraryContext context = libraryContext(dir.path());
    CKwENH_EEL item;
    // The 400 by 160 target holds the 380 by 150 rectangle every draw uses.
    QImage target{400, 160, QImage::Format_RGB32};

    ItemFixture() {
        EqModel eq(test::builtInStyle());
        EqBuilder b(&eq);
        test::addSampleLine(b, 1);
        item.StoreEquation(&eq);
        item.RenderPicture(context);
        item.title = QStringLiteral("Quadratic");
        target.fill(Qt::white);
    }
};

void BM_DrawItemFromCache(benchmark::State& state) {
    ItemFixture f;
    QPainter painter(&f.target);
    // One untimed draw first, so anything it builds or caches is already in place when timing
    // starts.
    f.item.Draw(f.context, &painter, QRect(0, 0, 380, 150));
    for (auto _ : state) f.item.Draw(f.context, &painter, QRect(0, 0, 380, 150));
}
BENCHMARK(BM_DrawItemFromCache)->Unit(benchmark::kMicrosecond);

void BM_DrawItemRebuilt(benchmark::State& state) {
    ItemFixture f;
    QPainter painter(&f.target);
    for (auto _ : state) {
        // Setting redraw before every draw makes each timed draw rebuild the picture, unlike the
        // cached case, which leaves the flag alone.
        f.item.redraw = true;
        f.item.Draw(f.context, &painter, QRect(0, 0, 380, 150));
    }
}
BENCHMARK(BM_DrawItemRebuilt)->Unit(benchmark::kMicrosecond);

}  // namespace
