/*
 * Reads page pictures and page bundles from archives, keeps the enhanced metafile bytes with their
 * frame size, and draws them fitted into a rectangle, either directly or through a cached bitmap.
 * Load resets the whole picture, reads the field records, calls the OnFieldsLoaded hook and then
 * reads the metafile block. RebuildMetafile sets the two flags that IsDrawable checks. dropPicture
 * clears those flags and the cached bitmap, so each reload or rebuild makes DrawToDC render again.
 * Every read is bounded by the bytes left, and the file-level functions catch archive errors so a
 * damaged file keeps what was read.
 */
#include "uikit/CKwEMF.h"

#include "platform/AppContext.h"
#include "platform/Archive.h"
#include "platform/emf/EmfInfo.h"
#include "platform/emf/EmfPlayer.h"
#include "platform/gdiplus/Graphics.h"
#include "platform/gdiplus/GraphicsPath.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

namespace toliva {
namespace {

// True only for a finite value above zero; NaN, infinities, zero and negatives all fail.
bool positiveFinite(float v) { return std::isfinite(v) && v > 0; }

}  // namespace

bool CKwEMF::LoadFile(const QString& path) {
    std::optional<Archive> ar;
    try {
        // The name is resolved without regard to case before opening; only a file that cannot be
        // opened gives false.
        ar.emplace(Archive::openFile(ResolvePathIgnoringCase(path), Archive::Load));
    } catch (const FileException&) {
        return false;
    }
    // An ArchiveException from Load leaves the fields and bytes read before the end; when the
    // field records themselves end early, OnFieldsLoaded and the metafile block are not reached.
    try {
        Load(*ar);
    } catch (const ArchiveException&) {
        // A short or damaged file keeps what was read.
    }
    return true;
}

void CKwEMF::Load(Archive& ar) {
    // The mode is checked before anything is cleared, so a call with a storing archive leaves the
    // picture as it was.
    if (!ar.isLoading()) throw ArchiveException(ArchiveException::WrongMode, "picture: not a loading archive");
    // A reload starts from an empty picture, so nothing of the old one (its
    // cached bitmap above all) outlives a file that ends early.
    fields.clear();
    pageBounds = gp::RectF();
    metafile.clear();
    byteCount = 0;
    scale = 1.0f;
    width = 0;
    height = 0;
    dropPicture();
    // The field records come before the metafile block in the file, and the hook runs between them
    // so a subclass can reset per-field state sized to the new fields.
    readFields(ar);
    OnFieldsLoaded();
    SerializeMetafile(ar);
}

void CKwEMF::readFields(Archive& ar) {
    const int32_t count = ar.readI32();
    // A count of zero or less means the page bounds are absent too, so nothing more is read here
    // and pageBounds stays empty.
    if (count <= 0) return;
    gp::RectF bounds;
    bounds.x = ar.readF32();
    bounds.y = ar.readF32();
    bounds.width = ar.readF32();
    bounds.height = ar.readF32();
    pageBounds = bounds;

    // Only the records that are wholly there are read; a count beyond them
    // makes the file short.
    const qint64 present = std::min<qint64>(count, ar.bytesLeft() / kFieldRecordBytes);
    fields.reserve(size_t(present));
    for (qint64 i = 0; i < present; ++i) {
        PictureField f;
        f.item = ar.readI32();
        f.kind = ar.readI32();
        f.type = ar.readI32();
        f.x = ar.readF32();
        f.y = ar.readF32();
        f.x2 = ar.readF32();
        f.y2 = ar.readF32();
        // Text, laidOut and hitArea are not in the file; the highlight gets its default and every
        // loaded field starts visible.
        f.highlight = PictureField::kDefaultHighlight;
        f.visible = true;
        fields.push_back(std::move(f));
    }
    if (present < count) throw ArchiveException(ArchiveException::EndOfFile, "picture: field records end early");
}

void CKwEMF::SerializeMetafile(Archive& ar) {
    if (ar.isStoring()) {
        // With a positive byteCount the real size of the held bytes is written, so the count
        // matches the bytes that follow; a zero or negative byteCount is written as it is and no
        // bytes follow.
        const int32_t count = byteCount > 0 ? int32_t(metafile.size()) : byteCount;
        ar.writeI32(count);
        ar.writeF32(scale);
        ar.writeF32(width);
        ar.writeF32(height);
        if (count > 0) ar.writeBytes(metafile.constData(), metafile.size());
        return;
    }

    // The old block and its flags go before anything is read, so an early end cannot leave the
    // previous picture drawable.
    metafile.clear();
    byteCount = 0;
    dropPicture();
    const int32_t count = ar.readI32();
    const float s = ar.readF32();
    const float w = ar.readF32();
    const float h = ar.readF32();
    byteCount = count;
    scale = s;
    width = w;
    height = h;
    // A count of zero or less keeps the scale, width and height as read, with no bytes and no
    // drawable picture.
    if (count <= 0) return;

    // A block that claims more than is left keeps the bytes that are there.
    const qint64 present = std::min<qint64>(count, ar.bytesLeft());
    metafile = ar.readByteArray(present);
    // byteCount becomes the number of bytes actually held, so the size test in RebuildMetafile
    // sees the real size.
    byteCount = int(present);
    // The rebuild runs before the throw, so a truncated block can still be drawn when its header
    // reads.
    RebuildMetafile();
    if (present < count) throw ArchiveException(ArchiveException::EndOfFile, "picture: metafile block ends early");
}

bool CKwEMF::RebuildMetafile() {
    dropPicture();
    if (metafile.isEmpty()) return false;
    // Only the header is parsed here; the bytes are played later by EmfPlayer.
    m_hasHandle = emf::readEmfHeader(metafile).has_value();
    // A block of 256 bytes or fewer holds a handle but nothing to draw.
    m_hasPlayable = m_hasHandle && byteCount > kMinDrawableBytes;
    return m_hasHandle;
}

void CKwEMF::dropPicture() {
    m_hasHandle = false;
    m_hasPlayable = false;
    m_cache = QImage();
}

// Example: with items 2, 3, 2, 2 at indices 0 to 3, index 3 gives 2, because two earlier fields
// share item 2.
int CKwEMF::OptionIndexOf(int fieldIndex) const {
    if (fieldIndex < 0 || fieldIndex >= FieldCount()) return -1;
    const int item = fields[size_t(fieldIndex)].item;
    int position = 0;
    for (int i = 0; i < fieldIndex; ++i)
        if (fields[size_t(i)].item == item) ++position;
    return position;
}

// Every condition must hold: bytes held, a positive count, a parsed header, a block above 256
// bytes, and a positive finite frame width and height.
bool CKwEMF::IsDrawable() const {
    return !metafile.isEmpty() && byteCount > 0 && m_hasHandle && m_hasPlayable && positiveFinite(width) &&
           positiveFinite(height);
}

void CKwEMF::Draw(gp::Graphics& graphics, const gp::RectF& rect) const {
    // A picture without a usable size, or a rectangle without one, would give
    // an infinite or undefined scale: nothing is drawn.
    if (!IsDrawable() || !positiveFinite(rect.width) || !positiveFinite(rect.height)) return;
    if (!std::isfinite(rect.x) || !std::isfinite(rect.y)) return;
    // Uniform fit: a 200 x 100 rectangle with a 400 x 100 frame gives s = min(0.5, 1) = 0.5, so
    // the picture is 200 x 50 and sits 25 units below the rectangle's top.
    float s = std::min(rect.width / width, rect.height / height);
    if (!std::isfinite(s)) return;
    // Very small scales are raised to a floor of 0.0001.
    if (s < 0.0001f) s = 0.0001f;

    // The caller's transform is saved and restored, so the centring and scaling do not leak into
    // later drawing.
    const gp::Matrix saved = graphics.GetTransform();
    graphics.TranslateTransform(rect.x + rect.width / 2, rect.y + rect.height / 2);
    graphics.ScaleTransform(s, s);
    graphics.TranslateTransform(-width / 2, -height / 2);
    // Only a Graphics backed by an active QPainter plays the metafile; any other Graphics gets the
    // transform changes and nothing drawn.
    if (auto* pg = dynamic_cast<gp::PainterGraphics*>(&graphics)) {
        QPainter* painter = pg->painter();
        if (painter && painter->isActive()) emf::EmfPlayer::play(metafile, painter, QRectF(0, 0, width, height));
    }
    graphics.SetTransform(saved);
}

void CKwEMF::DrawToDC(QPainter* painter, const QRect& rect) {
    if (!painter || !painter->isActive()) return;
    // A cached bitmap of another size is dropped, so only a resize or a reload (through
    // dropPicture) renders again.
    if (!m_cache.isNull() && m_cache.size() != rect.size()) m_cache = QImage();
    if (m_cache.isNull()) {
        if (rect.width() <= 0 || rect.height() <= 0) return;
        QImage bitmap(rect.size(), QImage::Format_RGB32);
        // An image that cannot be allocated leaves the cache empty and nothing is drawn.
        if (bitmap.isNull()) return;
        bitmap.fill(Qt::white);
        {
            // The shared drawing lock is held while the bitmap is rendered; it is recursive, so a
            // thread that already holds it can take it again.
            std::lock_guard<std::recursive_mutex> lock(app().drawingLock);
            gp::PainterGraphics g(&bitmap);
            g.SetSmoothingMode(gp::SmoothingModeAntiAlias);
            Draw(g, gp::RectF{0, 0, float(rect.width()), float(rect.height())});
        }
        m_cache = bitmap;
    }
    painter->save();
    painter->setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    painter->drawImage(rect.topLeft(), m_cache);
    painter->restore();
}

void CKwEMF::AddRoundRectPath(gp::GraphicsPath& path, const QRect& rect, float radius) {
    const float l = float(rect.x());
    const float t = float(rect.y());
    const float r = l + float(rect.width());
    const float b = t + float(rect.height());
    // Example: rect (0, 0, 100, 40) with radius 5 gives d = 10 and arcs whose boxes start at (0,
    // 0), (90, 0), (90, 30) and (0, 30); CloseFigure joins the last arc back along the left edge.
    const float d = 2 * radius;
    path.StartFigure();
    path.AddArc(l, t, d, d, 180, 90);
    path.AddArc(r - d, t, d, d, 270, 90);
    path.AddArc(r - d, b - d, d, d, 0, 90);
    path.AddArc(l, b - d, d, d, 90, 90);
    path.CloseFigure();
}

bool LoadPageBundle(const QString& path, const std::function<CKwEMF*(const QString& title)>& makePage) {
    std::optional<Archive> file;
    try {
        file.emplace(Archive::openFile(ResolvePathIgnoringCase(path), Archive::Load));
    } catch (const FileException&) {
        return false;
    }
    // Damage inside the bundle is caught in ReadPageBundle, so once the file opens the result is
    // true.
    ReadPageBundle(*file, makePage);
    return true;
}

void ReadPageBundle(Archive& ar, const std::function<CKwEMF*(const QString& title)>& makePage) {
    try {
        const int32_t count = ar.readI32();
        // A count of zero or less reads no page.
        for (int32_t i = 0; i < count; ++i) {
            // Every page takes some bytes, so a count beyond the data ends
            // with the data.
            if (ar.bytesLeft() <= 0) break;
            const QString title = ar.readString();
            CKwEMF* page = makePage ? makePage(title) : nullptr;
            // A missing makePage, or one that returns null, ends the reading with the pages made
            // so far.
            if (!page) break;
            page->Load(ar);
        }
    } catch (const ArchiveException&) {
        // A short or damaged bundle keeps the pages read so far.
    }
}

QString ResolvePathIgnoringCase(const QString& path) {
    // An existing path, or an empty one, comes back unchanged without any folder listing.
    if (path.isEmpty() || QFileInfo::exists(path)) return path;
    // Separators become forward slashes and the path is cleaned before the walk, one part at a
    // time.
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
    const bool absolute = clean.startsWith(u'/');
    const QStringList parts = clean.split(u'/', Qt::SkipEmptyParts);
    QString current = absolute ? QStringLiteral("/") : QStringLiteral(".");
    QString built = absolute ? QStringLiteral("/") : QString();
    for (const QString& part : parts) {
        QString name = part;
        const QString direct = QDir(current).filePath(part);
        // Only a part that is missing as spelt is searched for; '..' is always taken as it stands.
        if (part != QLatin1String("..") && !QFileInfo::exists(direct)) {
            const QStringList entries =
                QDir(current).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            // The first entry of the listing that equals the part in any case is taken; with none,
            // the original path is returned.
            auto match = std::find_if(entries.begin(), entries.end(),
                                      [&](const QString& e) { return e.compare(part, Qt::CaseInsensitive) == 0; });
            if (match == entries.end()) return path;
            name = *match;
        }
        current = QDir(current).filePath(name);
        // Example: 'gendef/pages' where the folders are 'GenDef/Pages' resolves part by part to
        // 'GenDef/Pages'; a relative result carries no leading './'.
        built = built.isEmpty() || built.endsWith(u'/') ? built + name : built + u'/' + name;
    }
    return built;
}

}  // namespace toliva
