/*
 * Turns an equation model into pictures: it lays the equation out at a scale derived from a
 * resolution and draws it into a premultiplied ARGB image, then encodes that with Qt's writers, a
 * GIF encoder or a libpng writer, or records it as a metafile that can be replayed into SVG.
 * preparePicture sizes the picture and picks its background, and drawBand paints any run of its
 * rows. A PNG file is drawn and encoded band by band, so memory stays at one band; other formats
 * draw the whole image at once. Each drawing entry point holds a RenderScope and
 * PictureOutputFlags on the equation while it draws. Clipboard pictures are lazy: KeptPictures
 * keeps a shared equation and draws the metafile, then the bitmap, the first time a format is
 * asked for.
 */
#include "sheet/editing/PictureExport.h"

#include "model/draw/EqDraw.h"
#include "model/tree/EqModel.h"
#include "model/draw/EqOutput.h"
#include "model/layout/EqSpacing.h"
#include "model/layout/RenderContext.h"
#include "platform/ClipboardService.h"
#include "platform/RegKey.h"
#include "platform/SafeFile.h"
#include "platform/emf/EmfPlayer.h"
#include "platform/emf/EmfRecorder.h"
#include "sheet/editing/ClipboardFormats.h"
#include "platform/gdiplus/Bitmap.h"
#include "platform/gdiplus/Graphics.h"

#include <QBuffer>
#include <QImageWriter>
#include <QMimeData>
#include <QSvgGenerator>
#include <QPainter>

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace toliva {
namespace {

// Name of the stored value that ReadExportResolution reads, with kDefaultExportResolution as its
// fallback.
const QString kResolutionValue = QStringLiteral("ExpResolu");

// The nominal resolution of a rendered picture before it is saved.
constexpr int kNominalDpi = 72;

// Converts dots per inch to dots per metre, rounded to the nearest whole number: 72 dpi gives 72 /
// 0.0254 ≈ 2834.6, so 2835.
int dotsPerMeter(int dpi) { return int(std::lround(double(dpi) / 0.0254)); }

// ---- encoders

enum class Writer { Qt, Gif, Png };

// One row of the encoder table: the MIME type that callers look it up by, Qt's format name, and
// which writer encodes it.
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
    // Built once, on the first call. The GIF and PNG entries are always kept, and a Qt entry only
    // if QImageWriter lists its format. So the indexes FindImageEncoder returns and EncodeImage
    // takes are positions in this list, not in kEncoders: without TIFF support, PNG is index 3.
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

// Encodes the whole image into memory. bytes is replaced only on success; on failure problem gets
// the writer's own error text.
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
    // The size in whole pixels, as PicturePixelSize accepted it.
    QSize size;
    ExportMargins margins;
    float scale = 1;
    // The background as ARGB; its alpha byte is cleared when transparency applies.
    gp::ARGB background = 0;
};

QString noMemoryFor(QSize size) {
    return QStringLiteral("not enough memory for a picture of %1 x %2 pixels").arg(size.width()).arg(size.height());
}

// Lays the equation out for output at the resolution's scale and works out
// the picture (the caller holds the pass and the picture flags). False when
// the picture would be too large.
bool preparePicture(const RenderContext& context, EqModel* eq, int dpi, bool transparencyAllowed,
                    PreparedPicture* picture, QString* problem, QSizeF* pixelSize) {
    // The layout, the margins and drawBand all use this one scale, taken from the clamped
    // resolution.
    picture->scale = ExportScale(dpi);
    // Measuring needs no surface.
    gp::PainterGraphics measuring(nullptr);
    SetPictureAntiAlias(measuring);
    // Lays the equation out at the origin through a graphics object with no painter, which fills
    // in the widths and heights read below.
    LayoutForOutput(context, &measuring, eq, {0, 0}, picture->scale);

    const ExportMargins m = ExportMarginsOf(eq, picture->scale);
    picture->margins = m;
    // The width and height are the margins plus the widest line and the total height, truncated
    // toward zero. pixelSize gets them even when the next check refuses them, so a caller can
    // report the size that was asked for.
    const double width = std::trunc(double(m.left) + double(m.right) + double(eq->widestLine));
    const double height = std::trunc(double(m.top) + double(m.bottom) + double(eq->totalHeight));
    if (pixelSize) *pixelSize = QSizeF(width, height);
    // PicturePixelSize decides whether this size can be made and fills picture->size; on refusal
    // it sets problem and the caller gets false.
    if (!gp::PicturePixelSize(width, height, &picture->size, problem)) return false;

    picture->background = eq->settings.colours[EqLayoutSettings::ColourBackground];
    // When the equation's setting ints[5] is nonzero and transparency is allowed, only the alpha
    // byte is cleared, so the colour keeps its RGB with zero alpha.
    if (eq->settings.ints[5] != 0 && transparencyAllowed) picture->background &= 0x00FFFFFF;
    return true;
}

// Draws the rows of the picture from top on into band (as many as it has):
// the background, then every line that reaches into them. The painter is
// moved by whole rows, so a band holds exactly the pixels of the whole
// picture's rows.
void drawBand(EqModel* eq, const PreparedPicture& picture, QImage* band, int top) {
    // Filling first makes every pixel the background, including band rows that lie above the
    // picture when top is negative.
    band->fill(QColor::fromRgba(picture.background));
    QPainter painter(band);
    // Shifting up by top maps picture row top to band row 0. top may be negative, since
    // renderPngBands passes top - kBandOverlap.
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
        // Skips lines whose span from ascent to descent lies wholly outside the band plus slack.
        // Each line that is kept is drawn at its placement, moved by the left and top margins.
        if (y + p.descent < bandTop || y - p.ascent > bandBottom) continue;
        DrawElement(p.head, g, p.x + m.left, y, nullptr, picture.scale, false);
    }
}

// ---- PNG through libpng, row by row

class PngWriter {
public:
    PngWriter() {
        // The writer passes itself as libpng's error pointer, so onError can store the message in
        // problem. m_info is created only when the write struct was.
        m_png = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, onError, onWarning);
        if (m_png) m_info = png_create_info_struct(m_png);
    }
    // Frees whichever structs were created, passing null for any that were not.
    ~PngWriter() { png_destroy_write_struct(m_png ? &m_png : nullptr, m_info ? &m_info : nullptr); }
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    // An opaque picture is written as RGB, any other as RGBA.
    bool begin(int width, int height, bool alpha, int pixelsPerMeter) {
        // A failure in the constructor shows up here, as begin's first error.
        if (!m_png || !m_info) return fail("libpng could not start");
        m_alpha = alpha;
        m_width = width;
        // Only RGBA needs a scratch row to hold unpremultiplied pixels; RGB rows are passed
        // straight from the image.
        if (alpha) m_row.resize(size_t(width));
        return guarded([&] {
            png_set_write_fn(m_png, &m_bytes, onWrite, nullptr);
            png_set_IHDR(m_png, m_info, png_uint_32(width), png_uint_32(height), 8,
                         alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                         PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            // Negative resolutions are written as 0.
            const png_uint_32 ppm = png_uint_32(std::max(0, pixelsPerMeter));
            png_set_pHYs(m_png, m_info, ppm, ppm, PNG_RESOLUTION_METER);
            // The pictures are mostly rows of one colour and rows like the
            // one above: the up filter and run-length compression are fast
            // and small for them.
            png_set_filter(m_png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
            png_set_compression_level(m_png, 1);
            png_set_compression_strategy(m_png, Z_RLE);
            png_write_info(m_png, m_info);
            // Rows come as 32-bit ARGB words: B, G, R, A in memory.
            png_set_bgr(m_png);
            // For RGB the filler transform tells libpng that each input pixel has a fourth byte to
            // skip, so the same 32-bit rows feed both colour types.
            if (!m_alpha) png_set_filler(m_png, 0, PNG_FILLER_AFTER);
        });
    }

    // Rows first .. first + count - 1 of a premultiplied ARGB picture.
    bool writeRows(const QImage& image, int first, int count) {
        // Each row must hold at least m_width pixels. For RGBA, each pixel is unpremultiplied into
        // m_row first, because PNG stores straight alpha. An error stops at that row and returns
        // false.
        for (int y = first; y < first + count; ++y) {
            const auto* source = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            const QRgb* row = source;
            if (m_alpha) {
                for (int x = 0; x < m_width; ++x) m_row[size_t(x)] = qUnpremultiply(source[x]);
                row = m_row.data();
            }
            if (!guarded([&] { png_write_row(m_png, reinterpret_cast<png_const_bytep>(row)); })) return false;
        }
        return true;
    }

    // Writes the end of the stream and hands over every byte that onWrite collected; after this
    // m_bytes is moved from.
    bool finish(QByteArray* bytes) {
        if (!guarded([&] { png_write_end(m_png, nullptr); })) return false;
        *bytes = std::move(m_bytes);
        return true;
    }

    // Text of the last error, set by fail or onError. Callers read it when a step returns false.
    QString problem;

private:
    // Runs libpng calls; libpng reports an error by jumping back here. (No
    // object with a destructor lives between the jump and its target.)
    template <typename F>
    bool guarded(F&& calls) {
        // setjmp returns nonzero when onError's png_longjmp comes back here, so an error in any
        // libpng call inside calls makes guarded return false.
        if (setjmp(png_jmpbuf(m_png))) return false;
        calls();
        return true;
    }
    bool fail(const char* why) {
        problem = QString::fromLatin1(why);
        return false;
    }
    static void onError(png_structp png, png_const_charp message) {
        static_cast<PngWriter*>(png_get_error_ptr(png))->problem =
            QStringLiteral("PNG: ") + QString::fromUtf8(message);
        // Does not return: control goes back to the setjmp in guarded.
        png_longjmp(png, 1);
    }
    // Warnings are dropped.
    static void onWarning(png_structp, png_const_charp) {}
    // Appends each chunk libpng produces to m_bytes, which begin set as the io pointer.
    static void onWrite(png_structp png, png_bytep data, png_size_t length) {
        static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), qsizetype(length));
    }

    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
    QByteArray m_bytes;
    std::vector<QRgb> m_row;
    bool m_alpha = false;
    int m_width = 0;
};

// Returns true at the first pixel whose alpha is below 255. It reads 32-bit pixels, which is the
// format encodePng gives it.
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
    // Converting to premultiplied ARGB gives writeRows the layout it reads, whatever the image's
    // format was. Here the choice of RGBA comes from the pixels, and the resolution written is the
    // image's own.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    PngWriter png;
    const bool ok = png.begin(argb.width(), argb.height(), anyTranslucentPixel(argb), argb.dotsPerMeterX()) &&
                    png.writeRows(argb, 0, argb.height()) && png.finish(bytes);
    if (!ok && problem) *problem = png.problem;
    return ok;
}

// The rows of a band written at a time, and the rows above them drawn with
// them: the rasteriser works out a stroke's edge pixels a little differently
// right at the edge of its surface, so a band starts its drawing some rows
// before the rows it keeps.
constexpr int kBandRows = 256;
// For example, an overlap of 16 means each band after the first draws 16 rows that the band before
// already wrote, and throws them away.
constexpr int kBandOverlap = 16;

// The PNG of the picture drawn band by band: only one band's memory is
// touched, however large the picture.
bool renderPngBands(EqModel* eq, const PreparedPicture& picture, int dpi, QByteArray* bytes, QString* problem) {
    // The band holds kBandOverlap rows above the rows it keeps, plus up to kBandRows kept rows. A
    // picture shorter than kBandRows gets a band of just its height plus the overlap.
    const int height = picture.size.height();
    QImage band(picture.size.width(), kBandOverlap + std::min(kBandRows, height), QImage::Format_ARGB32_Premultiplied);
    if (band.isNull()) {
        if (problem) *problem = noMemoryFor(picture.size);
        return false;
    }
    PngWriter png;
    // Unlike encodePng, RGBA is chosen here from the background's alpha, not from the pixels, and
    // the resolution comes from dpi.
    bool ok = png.begin(picture.size.width(), height, qAlpha(picture.background) != 255, dotsPerMeter(dpi));
    // Example: a height of 600 gives bands at top 0, 256 and 512. Each is drawn from top - 16, and
    // band rows from 16 on are written: 256, 256, then 88 rows. The first band's 16 overlap rows
    // lie above the picture and stay background.
    for (int top = 0; ok && top < height; top += kBandRows) {
        drawBand(eq, picture, &band, top - kBandOverlap);
        ok = png.writeRows(band, kBandOverlap, std::min(kBandRows, height - top));
    }
    // A failed band skips finish. In either case problem is taken from the writer.
    ok = ok && png.finish(bytes);
    if (!ok && problem) *problem = png.problem;
    return ok;
}

}  // namespace

// ---- types

int PreselectedExportType(int storedIndex) {
    // Stored indexes 0 to kExportTypeCount - 1 map to types 1 to kExportTypeCount. The unsigned
    // cast puts negative values out of range too, so they, like values that are too large, give
    // the metafile type.
    return unsigned(storedIndex) < unsigned(kExportTypeCount) ? storedIndex + 1 : ExportMetafileType;
}

int ExportTypeOfPath(const QString& path, int offeredType) {
    // Matches the suffix case-insensitively. An unknown suffix keeps offeredType if it lies in 1
    // to kExportTypeCount; otherwise the metafile type is used.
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
    // dpi starts at the default, so that is the value used if nothing is read, and the result is
    // raised to at least kMinExportResolution.
    int dpi = kDefaultExportResolution;
    ReadRegDword(key, kResolutionValue, dpi, kDefaultExportResolution);
    return ClampExportResolution(dpi);
}

// The scale grows linearly with the clamped resolution: 96 dpi gives 3.2 and 300 dpi gives 10.
float ExportScale(int dpi) { return float(ClampExportResolution(dpi)) * 3.2f / 96.0f; }

ExportMargins ExportMarginsOf(const EqModel* eq, float scale) {
    ExportMargins m;
    // A null equation gives default-constructed margins.
    if (!eq) return m;
    const float F = eq->settings.fontSize;
    m.left = SpacingOf(eq, SpacingPictureMarginLeft) * F * scale;
    m.top = SpacingOf(eq, SpacingPictureMarginTop) * F * scale;
    // The right and bottom margins get an extra 0.1 of the font size on top of their spacing
    // setting.
    m.right = (SpacingOf(eq, SpacingPictureMarginRight) + 0.1f) * F * scale;
    m.bottom = (SpacingOf(eq, SpacingPictureMarginBottom) + 0.1f) * F * scale;
    return m;
}

bool ExportAllowsTransparency(const QString& path) {
    // Compares the last three characters case-insensitively. Paths shorter than four characters,
    // including the empty path used for the clipboard, allow transparency; "a.png" allows it and
    // "a.jpg" does not.
    if (path.size() < 4) return true;
    const QString ending = path.right(3).toUpper();
    return ending == u"PNG" || ending == u"EMF";
}

// ---- rendering

EqPictureMetrics RecordEquationPicture(const RenderContext& context, EqModel* eq, float scale, QPaintDevice* device) {
    // A null equation or device gives empty metrics.
    if (!eq || !device) return {};
    const RenderScope pass(eq, context);
    const PictureOutputFlags flags(eq);
    gp::PainterGraphics g(device);
    SetPictureAntiAlias(g);
    // outlineText is set only for this draw and reset right after it.
    eq->outlineText = 1;
    const EqPictureMetrics metrics = DrawEquationPicture(context, g, eq, scale);
    eq->outlineText = 0;
    return metrics;
}

QImage RenderExportBitmap(const RenderContext& context, EqModel* eq, int dpi, bool transparencyAllowed,
                          QString* problem, QSizeF* pixelSize) {
    // Returns a null image when the equation is null, the picture is too large, or there is no
    // memory; in the last two cases problem says which.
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
    // The image is marked with kNominalDpi. SaveBitmapFile and ClipboardBitmap set the real
    // resolution afterwards.
    image.setDotsPerMeterX(dotsPerMeter(kNominalDpi));
    image.setDotsPerMeterY(dotsPerMeter(kNominalDpi));
    // A single band that covers the whole image, drawn from row 0.
    drawBand(eq, picture, &image, 0);
    return image;
}

// ---- encoders and files

QString ImageMimeTypeForPath(const QString& path) {
    // Matches endings without a dot, so "figpng" also gives PNG. Anything unmatched, including an
    // empty path, gives BMP.
    const QString name = path.toLower();
    if (name.endsWith(u"jpeg")) return QStringLiteral("image/jpeg");
    if (name.endsWith(u"tiff")) return QStringLiteral("image/tiff");
    if (name.endsWith(u"gif")) return QStringLiteral("image/gif");
    if (name.endsWith(u"jpg")) return QStringLiteral("image/jpeg");
    if (name.endsWith(u"png")) return QStringLiteral("image/png");
    if (name.endsWith(u"tif")) return QStringLiteral("image/tiff");
    return QStringLiteral("image/bmp");
}

// Returns an index into availableEncoders, or -1 when this build has no encoder for the type.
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
    // GIF and PNG use their own encoders; every other format goes through Qt with the table's
    // format name.
    if (e.writer == Writer::Gif) return EncodeGif(image, bytes, problem);
    if (e.writer == Writer::Png) return encodePng(image, bytes, problem);
    return encodeWithQt(image, e.qtFormat, bytes, problem);
}

int SaveBitmapFile(const QString& path, QImage& image, int dpi, QString* problem) {
    // The resolution is set before encoding, so the PNG encoder, which reads dotsPerMeterX, writes
    // it. The function returns 1 on success and 0 on any failure, with problem set by the step
    // that failed.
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
    // An empty recording counts as a failure; otherwise the bytes are written as the file.
    if (emf.isEmpty()) {
        if (problem) *problem = QStringLiteral("the metafile could not be recorded");
        return false;
    }
    return WriteFileSafely(path, emf, problem);
}

namespace {

// The clipboard's pictures are opaque: on white.
QImage onWhiteGround(const QImage& image) {
    // Painting the picture over white blends translucent pixels into white, and the RGB32 result
    // has no alpha. The resolution carries over.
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
    // ExportAllowsTransparency of an empty path is true, so the background may come out
    // transparent before onWhiteGround flattens it. The clamped dpi then replaces the nominal
    // resolution.
    QImage image = RenderExportBitmap(context, eq, dpi, ExportAllowsTransparency(QString()), problem);
    if (image.isNull()) return {};
    image.setDotsPerMeterX(dotsPerMeter(ClampExportResolution(dpi)));
    image.setDotsPerMeterY(dotsPerMeter(ClampExportResolution(dpi)));
    return onWhiteGround(image);
}

QByteArray DrawSvgDocument(QSize size, const std::function<bool(QPaintDevice*)>& draw) {
    // The caller's draw gets the SVG generator as its paint device; the bytes are returned only
    // when draw reports success.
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
    // An unreadable header or an empty picture rectangle gives empty bytes.
    const std::optional<emf::EmfHeader> header = emf::readEmfHeader(emf);
    if (!header) return {};
    const QRectF picture = header->pictureRect();
    if (picture.isEmpty()) return {};
    // Rounded up and at least 1 pixel each way: a picture of 10.2 by 0.3 gives 11 by 1.
    const QSize size(std::max(1, int(std::ceil(picture.width()))), std::max(1, int(std::ceil(picture.height()))));
    return DrawSvgDocument(size, [&](QPaintDevice* device) {
        // The painter is local to the lambda, so it ends when the lambda returns, before
        // DrawSvgDocument returns the bytes.
        QPainter painter;
        if (!painter.begin(device)) return false;
        painter.setRenderHint(QPainter::Antialiasing);
        return emf::EmfPlayer::play(emf, &painter, QRectF(QPointF(0, 0), QSizeF(size))).valid;
    });
}

void AddPictureFormats(DeferredMimeData* mime, const QByteArray& metafile, std::function<QImage()> bitmap) {
    // Both formats are deferred. bitmap runs, and PNG is encoded, only when a program asks for PNG
    // data; any failure then gives empty bytes. An empty metafile adds no SVG.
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

// The pictures of a copied equation, drawn once each when first wanted.
class KeptPictures {
public:
    KeptPictures(const RenderContext& context, std::shared_ptr<EqModel> eq, int dpi)
        : m_context(context), m_eq(std::move(eq)), m_dpi(dpi) {
        // The drawing lock guards the windows' line pictures; the kept
        // equation is no one else's, and the lock may be gone when it draws.
        m_context.drawingLock = nullptr;
    }

    const QByteArray& metafile() {
        // Recorded once; later calls return the same bytes, including empty ones.
        if (!m_metafile) m_metafile = RecordEquationMetafile(m_context, m_eq.get());
        return *m_metafile;
    }
    // The metafile is recorded first, so that the bitmap is drawn from the
    // same state of the equation whichever a program asks for first.
    const QImage& bitmap() {
        if (!m_bitmap) {
            metafile();
            m_bitmap = ClipboardBitmap(m_context, m_eq.get(), m_dpi);
        }
        return *m_bitmap;
    }

private:
    RenderContext m_context;
    std::shared_ptr<EqModel> m_eq;
    int m_dpi;
    std::optional<QByteArray> m_metafile;
    std::optional<QImage> m_bitmap;
};

}  // namespace

void AddEquationPictures(DeferredMimeData* mime, const RenderContext& context, std::shared_ptr<EqModel> eq, int dpi) {
    if (!mime || !eq) return;
    // Shared by the three deferred lambdas, so the equation and its cached pictures live as long
    // as any one of them.
    auto pictures = std::make_shared<KeptPictures>(context, std::move(eq), dpi);
    // When the context does not own its symbols, the bitmap is drawn at once (with the metafile
    // recorded before it) instead of on request.
    if (!context.ownsSymbols()) {
        // What it draws with may go before a program asks: drawn now.
        pictures->bitmap();
    }
    // Offers the metafile, PNG through AddPictureFormats, and SVG replayed from the same recorded
    // metafile.
    mime->setDeferredData(kMetafileFormat, [pictures] { return pictures->metafile(); });
    AddPictureFormats(mime, QByteArray(), [pictures] { return pictures->bitmap(); });
    mime->setDeferredData(kSvgFormat, [pictures] { return MetafileToSvg(pictures->metafile()); });
}

BitmapExportResult ExportBitmap(const RenderContext& context, EqModel* eq, const QString& path, int dpi,
                                QString* problem, QSizeF* pixelSize) {
    // A null equation or a one-character path does nothing. An empty path sends the picture to the
    // clipboard instead of a file.
    if (!eq || path.size() == 1) return BitmapExportResult::Nothing;
    const auto tooLargeOrFailed = [&](const QSizeF& asked) {
        if (pixelSize) *pixelSize = asked;
        // When preparing or rendering fails, the asked size is checked again: if PicturePixelSize
        // refuses it the result is TooLarge, otherwise Failed.
        const bool tooLarge = !gp::PicturePixelSize(asked.width(), asked.height(), nullptr, nullptr);
        return tooLarge ? BitmapExportResult::TooLarge : BitmapExportResult::Failed;
    };
    QSizeF asked;

    if (!path.isEmpty() && ImageMimeTypeForPath(path) == u"image/png") {
        // A PNG file is drawn and encoded band by band.
        QByteArray bytes;
        {
            // The scope closes before the file is written, so the pass and the flags are released
            // first.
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
    // The clipboard gets the picture on white both as standard image data and, deferred, as PNG.
    if (path.isEmpty()) {
        const QImage onWhite = onWhiteGround(image);
        auto mime = std::make_unique<DeferredMimeData>();
        mime->setImageData(onWhite);
        AddPictureFormats(mime.get(), QByteArray(), [onWhite] { return onWhite; });
        clipboardService().setMimeData(std::move(mime));
        return BitmapExportResult::Done;
    }
    // SaveBitmapFile sets the resolution from the clamped dpi before encoding.
    return SaveBitmapFile(path, image, ClampExportResolution(dpi), problem) ? BitmapExportResult::Done
                                                                            : BitmapExportResult::Failed;
}

}  // namespace toliva
