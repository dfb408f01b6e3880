// Picture export: a 50-line equation exported as PNG at 300 dpi (drawn and
// encoded band by band, then written), and for comparison the whole picture
// rendered at once, and that picture encoded.
#include "editing/PictureExport.h"
#include "model/layout/RenderContext.h"
#include "model/tree/EqBuilder.h"
#include "model/tree/EqModel.h"
#include "tests/common/ModelFixtures.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>

using namespace toliva;

namespace {

// Each benchmark builds this many sample lines, so the export, the whole render and the encode all
// work on the same picture.
constexpr int kLines = 50;
constexpr int kDpi = 300;

// Built on the first call and kept for the process; the fixture's warm-up render makes that first
// call, so no benchmark times the loading.
const RenderContext& programContext() {
    static const RenderContext context = RenderContext::FromDataFolder();
    return context;
}

struct ExportFixture {
    EqModel eq{test::builtInStyle()};
    ExportFixture() {
        EqBuilder b(&eq);
        for (int k = 0; k < kLines; ++k) test::addSampleLine(b, k);
        // Loads the fonts before timing.
        RenderExportBitmap(programContext(), &eq, 8, true);
    }
};

// Each round writes over the same file in a temporary folder that is removed when the benchmark
// returns; ExportBitmap fills size, so the counters report the last export's picture size and file
// size.
void BM_ExportPng(benchmark::State& state) {
    ExportFixture f;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("equation.png"));
    QSizeF size;
    for (auto _ : state) {
        const BitmapExportResult r = ExportBitmap(programContext(), &f.eq, path, kDpi, nullptr, &size);
        if (r != BitmapExportResult::Done) state.SkipWithError("the export failed");
    }
    // Width times height of the exported picture, for example 2000 x 1500 gives 3,000,000 pixels.
    state.counters["pixels"] = size.width() * size.height();
    state.counters["bytes"] = double(QFileInfo(path).size());
}
BENCHMARK(BM_ExportPng)->Unit(benchmark::kMillisecond);

// The same picture drawn in one piece at 300 dpi, to compare against the band-by-band export.
void BM_RenderWholePicture(benchmark::State& state) {
    ExportFixture f;
    for (auto _ : state) benchmark::DoNotOptimize(RenderExportBitmap(programContext(), &f.eq, kDpi, true));
}
BENCHMARK(BM_RenderWholePicture)->Unit(benchmark::kMillisecond);

// The picture is rendered once, before the loop, so only the PNG encoding is timed; bytes is
// reused each round and ends holding the last encoding.
void BM_EncodeWholePicturePng(benchmark::State& state) {
    ExportFixture f;
    const QImage image = RenderExportBitmap(programContext(), &f.eq, kDpi, true);
    const int png = FindImageEncoder(QStringLiteral("image/png"));
    QByteArray bytes;
    for (auto _ : state) {
        if (!EncodeImage(image, png, &bytes)) state.SkipWithError("the encoder failed");
    }
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_EncodeWholePicturePng)->Unit(benchmark::kMillisecond);

}  // namespace
