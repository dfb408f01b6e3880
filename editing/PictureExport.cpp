#include "editing/PictureExport.h"

#include "editing/ClipboardFormats.h"
#include "model/draw/EqDraw.h"
#include "model/draw/EqOutput.h"
#include "model/layout/EqSpacing.h"
#include "model/layout/PassStop.h"
#include "model/layout/RenderContext.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqStream.h"
#include "platform/ClipboardService.h"
#include "platform/RegKey.h"
#include "platform/SafeFile.h"
#include "platform/emf/EmfPlayer.h"
#include "platform/emf/EmfRecorder.h"
#include "platform/gdiplus/Bitmap.h"
#include "platform/gdiplus/Graphics.h"

#include <QBuffer>
#include <QImageWriter>
#include <QMimeData>
#include <QPainter>
#include <QSvgGenerator>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace toliva {
namespace {

const QString kResolutionValue = QStringLiteral("ExpResolu");

// The nominal resolution of a rendered picture before it is saved.
constexpr int kNominalDpi = 72;

int dotsPerMeter(int dpi) { return int(std::lround(double(dpi) / 0.0254)); }

// ---- encoders

enum class Writer { Qt, Gif, Png };

struct EncoderInfo {
    const char* mime;
    const char* qtFormat;  // Qt's name of the format, for Writer::Qt
    Writer writer;
};

// In the order the encoders are numbered.
constexpr std::array<EncoderInfo, 5> kEncoders{{
    {"image/bmp", "bmp", Writer::Qt},
    {"image/jpeg", "jpeg", Writer::Qt},
    {"image/gif", "gif", Writer::Gif},
    {"image/tiff", "tiff", Writer::Qt},
    {"image/png", "png", Writer::Png},
}};

// The encoders this build can write with, in order.
const std::vector<const EncoderInfo*>& availableEncoders() {
    static const std::vector<const EncoderInfo*> list = [] {
        std::vector<const EncoderInfo*> out;
        const QList<QByteArray> formats = QImageWriter::supportedImageFormats();
        for (const EncoderInfo& e : kEncoders) {
            if (e.writer != Writer::Qt || formats.contains(QByteArray(e.qtFormat))) out.push_back(&e);
        }
        return out;
    }();
    return list;
}

bool encodeWithQt(const QImage& image, const char* format, QByteArray* bytes, QString* problem) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image)) {
        if (problem) *problem = writer.errorString();
        return false;
    }
    *bytes = std::move(out);
    return true;
}

// ---- drawing

// An equation laid out for a picture, with the picture's size, margins,
// scale and background.
struct PreparedPicture {
    QSize size;
    ExportMargins margins;
    float scale = 1;
    gp::ARGB background = 0;
};

QString noMemoryFor(QSize size) {
    return QStringLiteral("not enough memory for a picture of %1 x %2 pixels").arg(size.width()).arg(size.height());
}

// Lays the equation out for output at the resolution's scale and works out
// the picture (the caller holds the pass and the picture flags). False when
// the picture would be too large.
bool preparePicture(const RenderContext& context, EqModel* eq, int dpi, bool transparencyAllowed,
                    PreparedPicture* picture, QString* problem, QSizeF* pixelSize, float shrink = 1.0f) {
    picture->scale = ExportScale(dpi) * shrink;
    // Measuring needs no surface.
    gp::PainterGraphics measuring(nullptr);
    SetPictureAntiAlias(measuring);
    LayoutForOutput(context, &measuring, eq, {0, 0}, picture->scale);

    const ExportMargins m = ExportMarginsOf(eq, picture->scale);
    picture->margins = m;
    const double width = std::trunc(double(m.left) + double(m.right) + double(eq->widestLine));
    const double height = std::trunc(double(m.top) + double(m.bottom) + double(eq->totalHeight));
    if (pixelSize) *pixelSize = QSizeF(width, height);
    if (!gp::PicturePixelSize(width, height, &picture->size, problem)) return false;

    picture->background = eq->settings.colours[EqLayoutSettings::ColourBackground];
    if (eq->settings.ints[5] != 0 && transparencyAllowed) picture->background &= 0x00FFFFFF;
    return true;
}

// Draws the rows of the picture from top on into band (as many as it has):
// the background, then every line that reaches into them. The painter is
// moved by whole rows, so a band holds exactly the pixels of the whole
// picture's rows.
void drawBand(EqModel* eq, const PreparedPicture& picture, QImage* band, int top) {
    band->fill(QColor::fromRgba(picture.background));
    QPainter painter(band);
    painter.translate(0, -top);
    gp::PainterGraphics g(&painter);
    SetPictureAntiAlias(g);
    // Ink may reach a little beyond a line's box: an em of slack.
    const float slack = eq->settings.fontSize * picture.scale + 2;
    const float bandTop = float(top) - slack;
    const float bandBottom = float(top + band->height()) + slack;
    const ExportMargins& m = picture.margins;
    for (const LinePlacement& p : eq->placements) {
        const float y = p.y + m.top;
        if (y + p.descent < bandTop || y - p.ascent > bandBottom) continue;
        DrawElement(p.head, g, p.x + m.left, y, nullptr, picture.scale, false);
    }
}

// ---- PNG, compressed in parallel pieces

// Rows of 32-bit words (premultiplied ARGB, opaque or not) written as a
// PNG: RGB for an opaque picture, RGBA otherwise, every row with the up
// filter. The rows are compressed in pieces of kPieceRows rows at a time
// by a few threads kept for the picture, with zlib's fast run-length
// matching (the pictures are mostly rows of one colour and rows like the
// one above); the pieces join into one deflate stream (each but the last
// ends on a flush, the last finishes it). The pieces depend only on the
// picture, so the bytes are the same however the rows are handed in and
// whichever thread compresses them.
constexpr int kPieceRows = 128;
constexpr size_t kMaxPendingPieces = 16;
constexpr unsigned kMaxWorkers = 8;

class PngEncoder {
public:
    // An opaque picture is written as RGB, any other as RGBA.
    bool begin(int width, int height, bool alpha, int pixelsPerMeter) {
        if (width <= 0 || height <= 0) return fail("PNG: the picture is empty");
        m_width = width;
        m_height = height;
        m_channels = alpha ? 4 : 3;
        m_bytes = QByteArray("\x89PNG\r\n\x1a\n", 8);
        QByteArray header;
        appendU32(&header, quint32(width));
        appendU32(&header, quint32(height));
        header.append(char(8));
        header.append(char(alpha ? 6 : 2));
        header.append(3, char(0));
        writeChunk("IHDR", header);
        QByteArray phys;
        const quint32 ppm = quint32(std::max(0, pixelsPerMeter));
        appendU32(&phys, ppm);
        appendU32(&phys, ppm);
        phys.append(char(1));
        writeChunk("pHYs", phys);
        m_stream = QByteArray("\x78\x01", 2);
        m_adler = adler32(0, nullptr, 0);
        const int pieces = (height + kPieceRows - 1) / kPieceRows;
        m_wantedWorkers = std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, kMaxWorkers);
        m_wantedWorkers = std::min(m_wantedWorkers, unsigned(pieces));
        return true;
    }

    // Rows first .. first + count - 1 of the picture, at rows from + 0 ..
    // of image; first and count are whole pieces (the end of the picture
    // excepted). The pieces are compressed while the caller goes on: the
    // image's rows are read until settle() has taken their pieces.
    void addRows(const QImage& image, int from, int first, int count) {
        const QImage* source = &image;
        for (int row = first; row < first + count; row += kPieceRows) {
            // A few pieces at a time: the rest wait for a thread.
            settle(kMaxPendingPieces - 1);
            const int rows = std::min(kPieceRows, first + count - row);
            const int at = from + (row - first);
            // The row above the piece is read again from the image, or from
            // the copy of the last row handed in before.
            std::vector<uchar> above;
            if (row == first && row > 0) above = m_lastRow;
            Task task([this, source, at, rows, row, above = std::move(above)](Scratch& scratch) {
                return compress(*source, at, rows, row == 0, above, row + rows == m_height, &scratch);
            });
            m_pending.push_back(task.get_future());
            if (!startWorker()) {
                // No thread to be had: the piece is compressed here.
                task(m_ownScratch);
                continue;
            }
            {
                const std::lock_guard<std::mutex> lock(m_lock);
                m_queue.push_back(std::move(task));
            }
            m_wake.notify_one();
        }
        const uchar* last = image.constScanLine(from + count - 1);
        m_lastRow.assign(last, last + size_t(m_width) * 4);
    }

    // Takes the compressed pieces in order, all but the last keep ones.
    void settle(size_t keep = 0) {
        while (m_pending.size() > keep) {
            const Piece piece = m_pending.front().get();
            m_pending.pop_front();
            m_stream += piece.bytes;
            m_adler = adler32_combine(m_adler, piece.adler, z_off_t(piece.length));
            if (!piece.ok) m_failed = true;
        }
    }

    bool finish(QByteArray* bytes) {
        settle();
        if (m_failed) return fail("PNG: the rows could not be compressed");
        appendU32(&m_stream, quint32(m_adler));
        // The stream in chunks of at most a mebibyte.
        constexpr qsizetype kChunk = 1 << 20;
        m_bytes.reserve(m_bytes.size() + m_stream.size() + (m_stream.size() / kChunk + 2) * 12);
        for (qsizetype at = 0; at < m_stream.size(); at += kChunk) writeChunk("IDAT", m_stream.mid(at, kChunk));
        writeChunk("IEND", QByteArray());
        *bytes = std::move(m_bytes);
        return true;
    }

    ~PngEncoder() {
        // Nothing may still read the caller's rows: the threads finish what
        // they were given before they end.
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        for (std::thread& worker : m_workers) worker.join();
    }

    QString problem;

private:
    struct Piece {
        QByteArray bytes;
        uLong adler = 0;
        size_t length = 0;
        bool ok = false;
    };
    // What a thread keeps from piece to piece: its deflate state and buffers.
    struct Scratch {
        z_stream z{};
        bool ready = false;
        std::vector<uchar> previous, current, filtered, out;
        ~Scratch() {
            if (ready) deflateEnd(&z);
        }
    };
    using Task = std::packaged_task<Piece(Scratch&)>;

    // One more thread while fewer than wanted run; false when none runs.
    bool startWorker() {
        if (m_workers.size() < m_wantedWorkers) {
            try {
                m_workers.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                m_wantedWorkers = unsigned(m_workers.size());
            }
        }
        return !m_workers.empty();
    }

    void work() {
        Scratch scratch;
        for (;;) {
            Task task;
            {
                std::unique_lock<std::mutex> lock(m_lock);
                m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
                if (m_queue.empty()) return;
                task = std::move(m_queue.front());
                m_queue.pop_front();
            }
            task(scratch);
        }
    }

    // One row as PNG samples: RGB, or unpremultiplied RGBA.
    void samples(const uchar* words, uchar* out) const {
        const auto* row = reinterpret_cast<const QRgb*>(words);
        if (m_channels == 3) {
            for (int x = 0; x < m_width; ++x) {
                const QRgb p = row[x];
                out[0] = uchar(qRed(p));
                out[1] = uchar(qGreen(p));
                out[2] = uchar(qBlue(p));
                out += 3;
            }
            return;
        }
        for (int x = 0; x < m_width; ++x) {
            const QRgb p = qUnpremultiply(row[x]);
            out[0] = uchar(qRed(p));
            out[1] = uchar(qGreen(p));
            out[2] = uchar(qBlue(p));
            out[3] = uchar(qAlpha(p));
            out += 4;
        }
    }

    // An opaque row as RGB samples less the samples of the row above.
    void upDifferences(const QRgb* row, const QRgb* above, uchar* out) const {
        for (int x = 0; x < m_width; ++x) {
            const QRgb p = row[x];
            const QRgb q = above[x];
            out[0] = uchar(qRed(p) - qRed(q));
            out[1] = uchar(qGreen(p) - qGreen(q));
            out[2] = uchar(qBlue(p) - qBlue(q));
            out += 3;
        }
    }

    Piece compress(const QImage& image, int at, int rows, bool top, const std::vector<uchar>& above, bool last,
                   Scratch* s) const {
        const size_t stride = size_t(m_width) * size_t(m_channels);
        const size_t length = (stride + 1) * size_t(rows);
        s->filtered.resize(length);
        uchar* out = s->filtered.data();
        const uchar* up = top ? nullptr : above.empty() ? image.constScanLine(at - 1) : above.data();
        if (m_channels == 3) {
            // Opaque: each sample less the one above, straight from the words.
            for (int y = 0; y < rows; ++y) {
                const uchar* row = image.constScanLine(at + y);
                *out++ = 2;  // up
                if (up) {
                    upDifferences(reinterpret_cast<const QRgb*>(row), reinterpret_cast<const QRgb*>(up), out);
                } else {
                    samples(row, out);
                }
                out += stride;
                up = row;
            }
        } else {
            s->previous.assign(stride, 0);
            s->current.resize(stride);
            if (up) samples(up, s->previous.data());
            for (int y = 0; y < rows; ++y) {
                samples(image.constScanLine(at + y), s->current.data());
                *out++ = 2;  // up
                for (size_t i = 0; i < stride; ++i) *out++ = uchar(s->current[i] - s->previous[i]);
                s->previous.swap(s->current);
            }
        }
        Piece piece;
        piece.length = length;
        piece.adler = adler32_z(adler32(0, nullptr, 0), s->filtered.data(), length);
        z_stream& z = s->z;
        if (!s->ready) {
            if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK) return piece;
            s->ready = true;
        } else if (deflateReset(&z) != Z_OK) {
            return piece;
        }
        s->out.resize(size_t(deflateBound(&z, uLong(length))) + 16);
        z.next_in = s->filtered.data();
        z.avail_in = uInt(length);
        z.next_out = s->out.data();
        z.avail_out = uInt(s->out.size());
        const int status = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
        piece.ok = (last ? status == Z_STREAM_END : status == Z_OK) && z.avail_in == 0;
        piece.bytes = QByteArray(reinterpret_cast<const char*>(s->out.data()), qsizetype(z.total_out));
        return piece;
    }

    static void appendU32(QByteArray* out, quint32 v) {
        const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        out->append(b, 4);
    }
    void writeChunk(const char* type, const QByteArray& data) {
        appendU32(&m_bytes, quint32(data.size()));
        const qsizetype typeAt = m_bytes.size();
        m_bytes.append(type, 4);
        m_bytes += data;
        const auto* crcFrom = reinterpret_cast<const Bytef*>(m_bytes.constData() + typeAt);
        appendU32(&m_bytes, quint32(crc32_z(crc32(0, nullptr, 0), crcFrom, size_t(data.size()) + 4)));
    }
    bool fail(const char* why) {
        problem = QString::fromLatin1(why);
        return false;
    }

    int m_width = 0;
    int m_height = 0;
    int m_channels = 3;
    QByteArray m_bytes;
    QByteArray m_stream;
    uLong m_adler = 0;
    bool m_failed = false;
    std::vector<uchar> m_lastRow;
    std::deque<std::future<Piece>> m_pending;
    // The threads and the pieces waiting for one.
    unsigned m_wantedWorkers = 1;
    std::vector<std::thread> m_workers;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Task> m_queue;
    bool m_stop = false;
    Scratch m_ownScratch;
};

bool anyTranslucentPixel(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(row[x]) != 255) return true;
    }
    return false;
}

// A whole picture as PNG.
bool encodePng(const QImage& image, QByteArray* bytes, QString* problem) {
    if (image.isNull()) {
        if (problem) *problem = QStringLiteral("PNG: the picture is empty");
        return false;
    }
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    PngEncoder png;
    bool ok = png.begin(argb.width(), argb.height(), anyTranslucentPixel(argb), argb.dotsPerMeterX());
    if (ok) {
        png.addRows(argb, 0, 0, argb.height());
        ok = png.finish(bytes);
    }
    if (!ok && problem) *problem = png.problem;
    return ok;
}

// The rows of a band written at a time (whole pieces), and the rows above
// them drawn with them: the rasteriser works out a stroke's edge pixels a
// little differently right at the edge of its surface, so a band starts its
// drawing some rows before the rows it keeps. A band of a wide picture has
// fewer rows, so that a band stays within a few megabytes.
constexpr int kBandRows = 8 * kPieceRows;
constexpr int kBandOverlap = 16;
constexpr qint64 kBandPixels = qint64(1) << 20;

int bandRowsFor(int width) {
    const qint64 pieces = kBandPixels / (qint64(std::max(1, width)) * kPieceRows);
    return int(std::clamp<qint64>(pieces, 1, kBandRows / kPieceRows)) * kPieceRows;
}

// The PNG of the picture drawn band by band: only two bands' memory is
// touched, however large the picture; one band is compressed while the next
// is drawn. onWhite: each band is laid on opaque white as it is drawn, as
// the clipboard's bitmap is (a band on an opaque background is its own
// picture on white).
bool renderPngBands(EqModel* eq, const PreparedPicture& picture, int dpi, QByteArray* bytes, QString* problem,
                    bool onWhite = false) {
    const int width = picture.size.width();
    const int height = picture.size.height();
    const int bandRows = std::min(bandRowsFor(width), height);
    const bool opaque = qAlpha(picture.background) == 255;
    const bool lay = onWhite && !opaque;
    std::array<QImage, 2> bands, whites;
    for (int i = 0; i < 2; ++i) {
        bands[size_t(i)] = QImage(width, kBandOverlap + bandRows, QImage::Format_ARGB32_Premultiplied);
        if (lay) whites[size_t(i)] = QImage(width, kBandOverlap + bandRows, QImage::Format_RGB32);
        if (bands[size_t(i)].isNull() || (lay && whites[size_t(i)].isNull())) {
            if (problem) *problem = noMemoryFor(picture.size);
            return false;
        }
    }
    PngEncoder png;
    bool ok = png.begin(width, height, !opaque && !onWhite, dotsPerMeter(dpi));
    size_t lastPieces = 0;
    for (int top = 0, i = 0; ok && top < height; top += bandRows, i ^= 1) {
        // A picture no longer wanted is not finished.
        if (PassStopped()) {
            if (problem) *problem = QStringLiteral("the picture was no longer wanted");
            return false;
        }
        // The band drawn two bands ago is done with before it is drawn over.
        png.settle(lastPieces);
        QImage& band = bands[size_t(i)];
        drawBand(eq, picture, &band, top - kBandOverlap);
        const QImage* rows = &band;
        if (lay) {
            QImage& white = whites[size_t(i)];
            white.fill(Qt::white);
            QPainter painter(&white);
            painter.drawImage(0, 0, band);
            rows = &white;
        }
        const int count = std::min(bandRows, height - top);
        png.addRows(*rows, kBandOverlap, top, count);
        lastPieces = size_t((count + kPieceRows - 1) / kPieceRows);
    }
    ok = ok && png.finish(bytes);
    if (!ok && problem) *problem = png.problem;
    return ok;
}

}  // namespace

// ---- types

int PreselectedExportType(int storedIndex) {
    return unsigned(storedIndex) < unsigned(kExportTypeCount) ? storedIndex + 1 : ExportMetafileType;
}

int ExportTypeOfPath(const QString& path, int offeredType) {
    const QString name = path.toLower();
    if (name.endsWith(u".emf")) return ExportMetafileType;
    if (name.endsWith(u".png")) return ExportPng;
    if (name.endsWith(u".jpg") || name.endsWith(u".jpeg")) return ExportJpeg;
    if (name.endsWith(u".gif")) return ExportGif;
    if (name.endsWith(u".tif") || name.endsWith(u".tiff")) return ExportTiff;
    if (name.endsWith(u".bmp")) return ExportBmp;
    return offeredType >= 1 && offeredType <= kExportTypeCount ? offeredType : ExportMetafileType;
}

// ---- resolution, scale, margins

int ClampExportResolution(int dpi) { return dpi < kMinExportResolution ? kMinExportResolution : dpi; }

int ReadExportResolution() {
    RegKey key;
    OpenRegKey(kEqSettingsKey, key);
    int dpi = kDefaultExportResolution;
    ReadRegDword(key, kResolutionValue, dpi, kDefaultExportResolution);
    return ClampExportResolution(dpi);
}

float ExportScale(int dpi) { return float(ClampExportResolution(dpi)) * 3.2f / 96.0f; }

ExportMargins ExportMarginsOf(const EqModel* eq, float scale) {
    ExportMargins m;
    if (!eq) return m;
    const float F = eq->settings.fontSize;
    m.left = SpacingOf(eq, SpacingPictureMarginLeft) * F * scale;
    m.top = SpacingOf(eq, SpacingPictureMarginTop) * F * scale;
    m.right = (SpacingOf(eq, SpacingPictureMarginRight) + 0.1f) * F * scale;
    m.bottom = (SpacingOf(eq, SpacingPictureMarginBottom) + 0.1f) * F * scale;
    return m;
}

bool ExportAllowsTransparency(const QString& path) {
    if (path.size() < 4) return true;
    const QString ending = path.right(3).toUpper();
    return ending == u"PNG" || ending == u"EMF";
}

// ---- rendering

EqPictureMetrics RecordEquationPicture(const RenderContext& context, EqModel* eq, float scale, QPaintDevice* device) {
    if (!eq || !device) return {};
    const RenderScope pass(eq, context);
    const PictureOutputFlags flags(eq);
    gp::PainterGraphics g(device);
    SetPictureAntiAlias(g);
    eq->outlineText = 1;
    const EqPictureMetrics metrics = DrawEquationPicture(context, g, eq, scale);
    eq->outlineText = 0;
    return metrics;
}

QImage RenderExportBitmap(const RenderContext& context, EqModel* eq, int dpi, bool transparencyAllowed,
                          QString* problem, QSizeF* pixelSize) {
    if (!eq) return {};
    const RenderScope pass(eq, context);
    const PictureOutputFlags flags(eq);
    PreparedPicture picture;
    if (!preparePicture(context, eq, dpi, transparencyAllowed, &picture, problem, pixelSize)) return {};
    QImage image(picture.size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        if (problem) *problem = noMemoryFor(picture.size);
        return {};
    }
    image.setDotsPerMeterX(dotsPerMeter(kNominalDpi));
    image.setDotsPerMeterY(dotsPerMeter(kNominalDpi));
    drawBand(eq, picture, &image, 0);
    return image;
}

// ---- encoders and files

QString ImageMimeTypeForPath(const QString& path) {
    const QString name = path.toLower();
    if (name.endsWith(u"jpeg")) return QStringLiteral("image/jpeg");
    if (name.endsWith(u"tiff")) return QStringLiteral("image/tiff");
    if (name.endsWith(u"gif")) return QStringLiteral("image/gif");
    if (name.endsWith(u"jpg")) return QStringLiteral("image/jpeg");
    if (name.endsWith(u"png")) return QStringLiteral("image/png");
    if (name.endsWith(u"tif")) return QStringLiteral("image/tiff");
    return QStringLiteral("image/bmp");
}

int FindImageEncoder(const QString& mimeType) {
    const std::vector<const EncoderInfo*>& list = availableEncoders();
    for (size_t i = 0; i < list.size(); ++i)
        if (mimeType == QLatin1String(list[i]->mime)) return int(i);
    return -1;
}

int ImageEncoderCount() { return int(availableEncoders().size()); }

QString ImageEncoderMimeType(int index) {
    const std::vector<const EncoderInfo*>& list = availableEncoders();
    if (index < 0 || index >= int(list.size())) return {};
    return QString::fromLatin1(list[size_t(index)]->mime);
}

bool EncodeImage(const QImage& image, int index, QByteArray* bytes, QString* problem) {
    const std::vector<const EncoderInfo*>& list = availableEncoders();
    if (index < 0 || index >= int(list.size())) {
        if (problem) *problem = QStringLiteral("no such picture encoder");
        return false;
    }
    const EncoderInfo& e = *list[size_t(index)];
    if (e.writer == Writer::Gif) return EncodeGif(image, bytes, problem);
    if (e.writer == Writer::Png) return encodePng(image, bytes, problem);
    return encodeWithQt(image, e.qtFormat, bytes, problem);
}

int SaveBitmapFile(const QString& path, QImage& image, int dpi, QString* problem) {
    image.setDotsPerMeterX(dotsPerMeter(dpi));
    image.setDotsPerMeterY(dotsPerMeter(dpi));
    const int encoder = FindImageEncoder(ImageMimeTypeForPath(path));
    if (encoder < 0) {
        if (problem) *problem = QStringLiteral("no encoder for %1").arg(ImageMimeTypeForPath(path));
        return 0;
    }
    QByteArray bytes;
    if (!EncodeImage(image, encoder, &bytes, problem)) return 0;
    return WriteFileSafely(path, bytes, problem) ? 1 : 0;
}

bool ExportMetafile(const RenderContext& context, EqModel* eq, const QString& path, QString* problem) {
    const QByteArray emf = RecordEquationMetafile(context, eq);
    if (emf.isEmpty()) {
        if (problem) *problem = QStringLiteral("the metafile could not be recorded");
        return false;
    }
    return WriteFileSafely(path, emf, problem);
}

namespace {

// The clipboard's pictures are opaque: on white.
QImage onWhiteGround(const QImage& image) {
    QImage onWhite(image.size(), QImage::Format_RGB32);
    onWhite.fill(Qt::white);
    onWhite.setDotsPerMeterX(image.dotsPerMeterX());
    onWhite.setDotsPerMeterY(image.dotsPerMeterY());
    QPainter p(&onWhite);
    p.drawImage(0, 0, image);
    return onWhite;
}

}  // namespace

QImage ClipboardBitmap(const RenderContext& context, EqModel* eq, int dpi, QString* problem) {
    QImage image = RenderExportBitmap(context, eq, dpi, ExportAllowsTransparency(QString()), problem);
    if (image.isNull()) return {};
    image.setDotsPerMeterX(dotsPerMeter(ClampExportResolution(dpi)));
    image.setDotsPerMeterY(dotsPerMeter(ClampExportResolution(dpi)));
    return onWhiteGround(image);
}

bool ClipboardPng(const RenderContext& context, EqModel* eq, int dpi, QByteArray* bytes, QString* problem,
                  qint64 maxPixels, int maxSide) {
    if (!eq || !bytes) return false;
    const RenderScope pass(eq, context);
    const PictureOutputFlags flags(eq);
    PreparedPicture picture;
    QSizeF asked;
    maxPixels = std::min(maxPixels, gp::kMaxBitmapPixels);
    const auto within = [&](const QSizeF& size) {
        return size.width() * size.height() <= double(maxPixels) && size.width() <= maxSide &&
               size.height() <= maxSide;
    };
    const bool fits = preparePicture(context, eq, dpi, ExportAllowsTransparency(QString()), &picture, problem, &asked);
    if (!fits || !within(asked)) {
        // Too large at the resolution: made at the largest scale within the
        // bounds, so that the clipboard's picture is there all the same.
        const double area = asked.width() * asked.height();
        if (PassStopped() || within(asked) || !std::isfinite(area) || !(area > 0)) return false;
        // The margins and the lines do not shrink quite in proportion: a
        // little less, and less again while it does not fit.
        double shrink = std::min(
            {std::sqrt(double(maxPixels) / area), double(maxSide) / asked.width(), double(maxSide) / asked.height()});
        QSizeF made;
        for (int attempt = 0;; ++attempt) {
            shrink *= 0.98;
            if (!(shrink > 0) || attempt == 4 || PassStopped()) return false;
            if (!preparePicture(context, eq, dpi, ExportAllowsTransparency(QString()), &picture, problem, &made,
                                float(shrink)))
                continue;
            if (within(made)) break;
            shrink *= std::min(1.0, std::min({std::sqrt(double(maxPixels) / (made.width() * made.height())),
                                              double(maxSide) / made.width(), double(maxSide) / made.height()}));
        }
    }
    return renderPngBands(eq, picture, ClampExportResolution(dpi), bytes, problem, true);
}

QByteArray DrawSvgDocument(QSize size, const std::function<bool(QPaintDevice*)>& draw) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    svg.setViewBox(QRectF(QPointF(0, 0), QSizeF(size)));
    svg.setTitle(QStringLiteral("equation"));
    if (!draw(&svg)) return {};
    return bytes;
}

QByteArray MetafileToSvg(const QByteArray& emf) {
    const std::optional<emf::EmfHeader> header = emf::readEmfHeader(emf);
    if (!header) return {};
    const QRectF picture = header->pictureRect();
    if (picture.isEmpty()) return {};
    const QSize size(std::max(1, int(std::ceil(picture.width()))), std::max(1, int(std::ceil(picture.height()))));
    return DrawSvgDocument(size, [&](QPaintDevice* device) {
        QPainter painter;
        if (!painter.begin(device)) return false;
        painter.setRenderHint(QPainter::Antialiasing);
        return emf::EmfPlayer::play(emf, &painter, QRectF(QPointF(0, 0), QSizeF(size))).valid;
    });
}

void AddPictureFormats(DeferredMimeData* mime, const QByteArray& metafile, std::function<QImage()> bitmap) {
    if (!mime) return;
    if (bitmap) {
        mime->setDeferredData(kPngFormat, [bitmap = std::move(bitmap)] {
            QByteArray png;
            const int pngEncoder = FindImageEncoder(kPngFormat);
            const QImage image = bitmap();
            if (image.isNull() || pngEncoder < 0 || !EncodeImage(image, pngEncoder, &png)) return QByteArray();
            return png;
        });
    }
    if (!metafile.isEmpty()) mime->setDeferredData(kSvgFormat, [metafile] { return MetafileToSvg(metafile); });
}

namespace {

// The metafile of a copied equation, recorded once when first wanted.
class KeptMetafile {
public:
    KeptMetafile(const RenderContext& context, std::shared_ptr<EqModel> eq) : m_context(context), m_eq(std::move(eq)) {
        // The drawing lock guards the windows' line pictures; the kept
        // equation is no one else's, and the lock may be gone when it draws.
        m_context.drawingLock = nullptr;
    }

    const QByteArray& metafile() {
        if (!m_metafile) m_metafile = RecordEquationMetafile(m_context, m_eq.get());
        return *m_metafile;
    }

private:
    RenderContext m_context;
    std::shared_ptr<EqModel> m_eq;
    std::optional<QByteArray> m_metafile;
};

}  // namespace

namespace {
// The bounds of a copy's PNG, lowered by tests (ScopedCopyPngBounds).
std::atomic<qint64> g_copyPngMaxPixels{gp::kMaxBitmapPixels};
std::atomic<int> g_copyPngMaxSide{kMaxClipboardPictureSide};
}  // namespace

ScopedCopyPngBounds::ScopedCopyPngBounds(qint64 maxPixels, int maxSide)
    : m_pixels(g_copyPngMaxPixels.exchange(maxPixels)), m_side(g_copyPngMaxSide.exchange(maxSide)) {}

ScopedCopyPngBounds::~ScopedCopyPngBounds() {
    g_copyPngMaxPixels = m_pixels;
    g_copyPngMaxSide = m_side;
}

QByteArray CopiedEquationPng(const RenderContext& context, const EqLayoutSettings& style, const QByteArray& stream,
                             int dpi) {
    // An equation of its own, read from the copy's stream: nothing it draws
    // is shared with the metafile's drawing or with the window's, and it is
    // drawn the same whatever was drawn before.
    EqModel eq(style);
    if (!LoadEquationAtomically(&eq, stream)) return {};
    RenderContext own = context;
    own.drawingLock = nullptr;
    QByteArray bytes;
    if (!ClipboardPng(own, &eq, dpi, &bytes, nullptr, g_copyPngMaxPixels, g_copyPngMaxSide)) return {};
    return bytes;
}

void AddEquationPictures(DeferredMimeData* mime, const RenderContext& context, std::shared_ptr<EqModel> eq, int dpi) {
    if (!mime || !eq) return;
    auto kept = std::make_shared<KeptMetafile>(context, eq);
    const QByteArray stream = mime->data(kNativeClipboardFormat);
    // The PNG is drawn from the stream by itself, never after the metafile,
    // which a program that pastes only the PNG does not want.
    DeferredMimeData::StoppableMaker png = [context, style = eq->settings, stream,
                                            dpi](const std::atomic<bool>* stop) {
        // Given up part way once the copy is no longer on the clipboard.
        const ScopedPassStop guard(stop);
        QByteArray bytes = CopiedEquationPng(context, style, stream, dpi);
        return PassStopped() ? QByteArray() : bytes;
    };
    if (!context.ownsSymbols()) {
        // What it draws with may go before a program asks: drawn now.
        png = [made = png(nullptr)](const std::atomic<bool>*) { return made; };
    }
    mime->setDeferredData(kMetafileFormat, [kept] { return kept->metafile(); });
    mime->setDeferredData(kPngFormat, std::move(png));
    mime->setDeferredData(kSvgFormat, [kept] { return MetafileToSvg(kept->metafile()); });
    // Drawn ahead on a thread of its own: a program that pastes the PNG
    // gets it without the window stopping to draw it.
    if (context.ownsSymbols()) mime->makeAhead(kPngFormat);
}

BitmapExportResult ExportBitmap(const RenderContext& context, EqModel* eq, const QString& path, int dpi,
                                QString* problem, QSizeF* pixelSize) {
    if (!eq || path.size() == 1) return BitmapExportResult::Nothing;
    const auto tooLargeOrFailed = [&](const QSizeF& asked) {
        if (pixelSize) *pixelSize = asked;
        const bool tooLarge = !gp::PicturePixelSize(asked.width(), asked.height(), nullptr, nullptr);
        return tooLarge ? BitmapExportResult::TooLarge : BitmapExportResult::Failed;
    };
    QSizeF asked;

    if (!path.isEmpty() && ImageMimeTypeForPath(path) == u"image/png") {
        // A PNG file is drawn and encoded band by band.
        QByteArray bytes;
        {
            const RenderScope pass(eq, context);
            const PictureOutputFlags flags(eq);
            PreparedPicture picture;
            if (!preparePicture(context, eq, dpi, ExportAllowsTransparency(path), &picture, problem, &asked))
                return tooLargeOrFailed(asked);
            if (pixelSize) *pixelSize = asked;
            if (!renderPngBands(eq, picture, ClampExportResolution(dpi), &bytes, problem))
                return BitmapExportResult::Failed;
        }
        return WriteFileSafely(path, bytes, problem) ? BitmapExportResult::Done : BitmapExportResult::Failed;
    }

    QImage image = RenderExportBitmap(context, eq, dpi, ExportAllowsTransparency(path), problem, &asked);
    if (image.isNull()) return tooLargeOrFailed(asked);
    if (pixelSize) *pixelSize = asked;
    if (path.isEmpty()) {
        const QImage onWhite = onWhiteGround(image);
        auto mime = std::make_unique<DeferredMimeData>();
        mime->setImageData(onWhite);
        AddPictureFormats(mime.get(), QByteArray(), [onWhite] { return onWhite; });
        clipboardService().setMimeData(std::move(mime));
        return BitmapExportResult::Done;
    }
    return SaveBitmapFile(path, image, ClampExportResolution(dpi), problem) ? BitmapExportResult::Done
                                                                            : BitmapExportResult::Failed;
}

}  // namespace toliva
