/*
 * Helpers shared by the tests: environment variables decide whether a missing install skips or
 * fails a test; scratch folders and whole-file reads and writes; the formula corpus and the tests'
 * data files located and read; a started program's update check kept on this machine; and a
 * measure of a fraction bar's ink in a rendered picture. Each function stands alone; none of them
 * keeps state between calls.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace toliva::test {

// A non-empty TOLIVA_REQUIRE_INSTALLED decides alone, with any value but "0" meaning required, so
// TOLIVA_REQUIRE_INSTALLED=0 wins over CI=true; CI counts only when that variable is unset or
// empty, and only as exactly "true".
bool installRequired() {
    const char* required = std::getenv("TOLIVA_REQUIRE_INSTALLED");
    if (required && *required) return std::strcmp(required, "0") != 0;
    const char* ci = std::getenv("CI");
    return ci && std::strcmp(ci, "true") == 0;
}

::testing::TestPartResult::Type missingInstallResult() {
    return installRequired() ? ::testing::TestPartResult::kFatalFailure : ::testing::TestPartResult::kSkip;
}

const char* missingInstallNote() {
    return installRequired()
               ? "Missing under .ci/run, where everything tools/install-deps.sh installs and the formula "
                 "corpus beside the checkout must be present"
               : "";
}

// Auto-removal is turned off so the folder outlives the local QTemporaryDir; the destructor below
// removes it instead, contents and all.
ScratchFolder::ScratchFolder() {
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/toliva-test-XXXXXX"));
    dir.setAutoRemove(false);
    m_path = dir.path();
}

ScratchFolder::~ScratchFolder() { QDir(m_path).removeRecursively(); }

// A file that cannot be opened gives an empty array, just as an empty file does.
QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// True only when the file opened and every byte was written; a short write counts as failure.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Spaces are dropped before decoding, so "FF FE" and "FFFE" both give the two bytes 0xFF 0xFE.
QByteArray fromHex(const char* hex) { return QByteArray::fromHex(QByteArray(hex).replace(' ', "")); }

QString corpusFolder() {
    // A checkout elsewhere (a second working tree, say) names the corpus.
    const QString named = QString::fromLocal8Bit(qgetenv("TOLIVA_CORPUS_DIR"));
    if (!named.isEmpty()) return QDir::cleanPath(named);
    return QDir::cleanPath(QStringLiteral(TOLIVA_TESTS_DIR "/../../shared/corpus"));
}

QString testDataPath(const QString& relative) {
    return QDir::cleanPath(QStringLiteral(TOLIVA_TESTS_DIR "/data/") + relative);
}

// Files are read in name order, so the result's order is stable between runs; unreadable files are
// passed over.
std::vector<CorpusFormula> readCorpus() {
    std::vector<CorpusFormula> formulas;
    const QDir folder(corpusFolder());
    const QStringList files = folder.entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        QFile f(folder.filePath(name));
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QStringList rows = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& row : rows) {
            const QStringList fields = row.split(QLatin1Char('\t'));
            if (fields.size() < 2) continue;
            // The middle fields are ignored: in file a.tsv the row "7\tx\tfrac" gives id "a.tsv:7"
            // and tex "frac"; rows with a single field are skipped.
            formulas.push_back({name + QLatin1Char(':') + fields.first(), fields.last()});
        }
    }
    return formulas;
}

void KeepUpdateCheckLocal(QProcessEnvironment& env) {
    const QString host = QStringLiteral("127.0.0.1");
    env.insert(QStringLiteral("TOLIVA_UPDATE_HOST"), host);
    // The program's retry goes through the proxy the environment names;
    // no_proxy keeps even that on this machine.
    for (const QString& name : {QStringLiteral("no_proxy"), QStringLiteral("NO_PROXY")}) {
        const QString list = env.value(name);
        env.insert(name, list.isEmpty() ? host : list + QLatin1Char(',') + host);
    }
}

QString screenshotFolder() {
    const QString folder = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots"));
    QDir().mkpath(folder);
    return folder + QLatin1Char('/');
}

double HorizontalBarInk(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    // Composited over white: gray 0 at alpha 100 gives 255 - 255*100/255 = 155, below 160, so it
    // counts as dark.
    const auto dark = [&](int x, int y) {
        const QRgb p = image.pixel(x, y);
        // Drawn over white: a transparent pixel is white.
        return (255.0 - (255.0 - qGray(p)) * qAlpha(p) / 255.0 < 160);
    };
    // 0 for white or transparent, 1 for opaque black.
    const auto darkness = [&](int x, int y) {
        const QRgb p = image.pixel(x, y);
        return (255 - qGray(p)) * qAlpha(p) / (255.0 * 255.0);
    };
    std::vector<int> longest(size_t(image.height()), 0), middle(size_t(image.height()), 0);
    int best = 0, bestRow = -1;
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        // x reaches width itself so that a run touching the right edge is closed on that last
        // pass; a run of 5 ending before x = 10 covers 5..9 and has middle 10 - 2 - 1 = 7.
        for (int x = 0; x <= image.width(); ++x) {
            if (x < image.width() && dark(x, y)) {
                ++run;
                continue;
            }
            if (run > longest[size_t(y)]) {
                longest[size_t(y)] = run;
                middle[size_t(y)] = x - run / 2 - 1;
            }
            run = 0;
        }
        // Strict comparison keeps the topmost row among rows of equal run length.
        if (longest[size_t(y)] > best) {
            best = longest[size_t(y)];
            bestRow = y;
        }
    }
    if (bestRow < 0) return 0;
    // Integer test for 80%: with best 50, neighbouring rows of at least 40 join the band.
    int top = bestRow, bottom = bestRow;
    while (top > 0 && longest[size_t(top - 1)] * 5 >= best * 4) --top;
    while (bottom + 1 < image.height() && longest[size_t(bottom + 1)] * 5 >= best * 4) ++bottom;
    const int x = middle[size_t(bestRow)];
    double ink = 0;
    // One row beyond each end of the band, clamped to the image, takes in anti-aliased edges.
    for (int y = std::max(0, top - 1); y <= std::min(image.height() - 1, bottom + 1); ++y) ink += darkness(x, y);
    return ink;
}

}  // namespace toliva::test
