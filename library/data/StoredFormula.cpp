/*
 * Holds one stored formula item: its equation as a byte stream, a metafile picture drawn from that
 * equation, an attached second picture, and a title, a memo and a colour, with hotkey fields that
 * can be packed into the memo. CKwENH holds one metafile with its picture size, zoom and base
 * scale; it serializes it, fits it to a box, and plays it onto a painter or into PNG or SVG bytes.
 * CKwENH_EEL serializes the item's record and renders its picture from the equation through
 * RecordFormulaPicture. It also draws the item onto a painter through a cached bitmap and draws
 * the title tab. A caption item, whose stream equals kCaptionMark, stores no pictures in its
 * record. redraw marks the cached bitmap stale and is set whenever the record's contents change.
 */
#include "library/data/StoredFormula.h"

#include "library/data/FormulaPicture.h"
#include "library/data/LibraryContext.h"

#include "model/draw/EqOutput.h"
#include "model/layout/PassStop.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqStream.h"
#include "model/tree/SymbolKey.h"
#include "platform/Archive.h"
#include "platform/ClipboardService.h"
#include "platform/LangTable.h"
#include "platform/SafeFile.h"
#include "platform/emf/EmfInfo.h"
#include "platform/gdiplus/Brush.h"
#include "platform/gdiplus/Font.h"
#include "platform/gdiplus/Graphics.h"
#include "platform/gdiplus/Pen.h"

#include "platform/emf/EmfPlayer.h"

#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>

namespace toliva {
namespace {

// The language table and groups in which FormatHotkeyText looks up its captions and key names.
const QString kHotkeyTexts = QStringLiteral("LANG_05.xml");
const QString kCaptionGroup = QStringLiteral("gCS_1");
const QString kKeyNameGroup = QStringLiteral("gKP_1");
// The clipboard format the metafile bytes are offered under.
const QString kMetafileMime = QStringLiteral("image/emf");

// The largest width of an item's cached bitmap, and the tallest item kept
// drawn whole.
constexpr int kMaxCacheSide = 16384;
constexpr int kMaxCachedHeight = 4096;

// NaN and both infinities are replaced by fallback.
float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// Whether the family's regular face has a glyph for every character of text
// that is not a blank.
bool FaceCovers(const gp::FontFamily& family, const QString& text) {
    // A family without a regular face covers nothing, while an empty or all-blank text is covered
    // by any face.
    const gp::FontFace* face = family.face(gp::FontStyleRegular);
    if (!face) return false;
    for (char32_t code : text.toUcs4())
        if (!QChar::isSpace(code) && !face->glyphFor(code)) return false;
    return true;
}

// A rectangle's parts as the drawing steps use them: right and bottom are
// exclusive.
struct Box {
    int left, top, right, bottom;
};

}  // namespace

// The title font's pixel size. For example, scale 1 gives int(12 + 3) = 15 and scale 1.5 gives
// int(18 + 3) = 21; a non-finite scale counts as 1.
int SheetTextSize(float uiScale) { return int(12.0f * finiteOr(uiScale, 1.0f) + 3.0f); }

// ---- CKwENH

void CKwENH::Serialize(Archive& ar, bool storeBytes) {
    if (ar.isStoring()) {
        ar.writeF32(baseScale);
        ar.writeF32(zoom);
        ar.writeF32(width);
        ar.writeF32(height);
        // With storeBytes false, or no bytes, the count is 0. The size fields are still written,
        // so a record can drop its picture yet keep its size.
        if (storeBytes && !bytes.isEmpty()) {
            ar.writeI32(int32_t(bytes.size()));
            ar.writeBytes(bytes.constData(), bytes.size());
        } else {
            ar.writeI32(0);
        }
        return;
    }
    // Foreign numbers that are no numbers would make every size computed
    // from them meaningless: they take the values of a new picture.
    const float readBase = ar.readF32();
    const float readZoom = ar.readF32();
    const float readWidth = ar.readF32();
    const float readHeight = ar.readF32();
    const int32_t count = ar.readI32();
    QByteArray read;
    // A count of 0 or less reads no bytes and leaves the picture empty.
    if (count > 0) {
        // Shared with the bytes read, not copied: a list file may hold tens
        // of megabytes of pictures.
        read = ar.readSharedBytes(count);
    }
    // Non-finite values fall back to a base scale and zoom of 1 and a size of 0.
    baseScale = finiteOr(readBase, 1.0f);
    zoom = finiteOr(readZoom, 1.0f);
    width = finiteOr(readWidth, 0.0f);
    height = finiteOr(readHeight, 0.0f);
    bytes = read;
}

bool CKwENH::LoadEmfFile(const QString& path) {
    QByteArray read;
    if (!ReadFileCapped(path, kMaxInputFileBytes, &read, nullptr)) return false;
    // Only bytes with a readable metafile header are taken; on any failure the item is left
    // unchanged.
    if (!emf::readEmfHeader(read)) return false;
    SetBytes(read);
    return true;
}

void CKwENH::SetBytes(const QByteArray& emf) {
    bytes = emf;
    UpdateExtent();
}

void CKwENH::UpdateExtent() {
    // Empty bytes leave size and zoom as they were. Otherwise the size becomes the header's
    // picture rectangle, or 0 by 0 when the header is unreadable or the rectangle is empty.
    if (bytes.isEmpty()) return;
    width = height = 0;
    if (const std::optional<emf::EmfHeader> header = emf::readEmfHeader(bytes)) {
        const QRectF r = header->pictureRect();
        if (!r.isEmpty()) {
            width = float(r.width());
            height = float(r.height());
        }
    }
    zoom = 1.0f;
}

float CKwENH::GetDisplayWidth() const {
    if (bytes.isEmpty()) return 0;
    // The 16 taken off is the margin a recorded picture has beyond its equation, and the width is
    // at least 36. For example, width 116 at zoom 1 and base 1.5 gives 150.
    return std::max(36.0f, zoom * baseScale * (width - 16));
}

float CKwENH::GetDisplayHeight() const {
    if (bytes.isEmpty()) return 0;
    return std::max(0.0f, zoom * baseScale * (height - 16));
}

void CKwENH::FitZoom(float boxWidth, float boxHeight, float base, float uiScale) {
    if (bytes.isEmpty()) return;
    // A picture without size fits any box as it is.
    if (!(width > 0) || !(height > 0)) {
        zoom = 1.0f;
        return;
    }
    // The zoom is the natural zoom uiScale * base, lowered to fit the height or the width only
    // where the box is smaller. For example, uiScale 1, base 1.5 and a 200 by 40 picture in a 240
    // by 100 box: the height 60 fits, so zh stays 1.5; the width 300 is over 240, so z becomes
    // 1.2, and zoom is 1.2.
    float z = uiScale * base;
    const float zh = boxHeight < z * height ? boxHeight / height : z;
    if (boxWidth < z * width) z = boxWidth / width;
    zoom = finiteOr(std::min(z, zh), 1.0f);
}

bool CKwENH::CopyToClipboard(ClipboardService& clipboard) const {
    if (bytes.isEmpty()) return false;
    auto mime = std::make_unique<QMimeData>();
    // The metafile is offered whenever there are bytes. PNG and SVG are added only when their
    // rendering succeeds, so false means only that there is no picture.
    mime->setData(kMetafileMime, bytes);
    if (const QByteArray png = PngBytes(); !png.isEmpty()) mime->setData(QStringLiteral("image/png"), png);
    if (const QByteArray svg = SvgBytes(); !svg.isEmpty()) mime->setData(QStringLiteral("image/svg+xml"), svg);
    clipboard.setMimeData(std::move(mime));
    return true;
}

namespace {

// The picture's own size in whole pixels, kept to a sane range.
QSize playedSize(float width, float height) {
    // Each side is truncated and clamped to 1..4096, and a non-finite side becomes 1. For example,
    // 5000.7 by 0.3 gives 4096 by 1.
    const auto side = [](float v) { return std::isfinite(v) ? std::clamp(int(v), 1, 4096) : 1; };
    return QSize(side(width), side(height));
}

}  // namespace

QByteArray CKwENH::PngBytes() const {
    if (bytes.isEmpty()) return {};
    const QSize size = playedSize(width, height);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return {};
    // Drawn on white at the picture's own size. A failure to allocate, play or encode gives empty
    // bytes.
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!emf::EmfPlayer::play(bytes, &painter, QRectF(QPointF(0, 0), QSizeF(size))).valid) return {};
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "PNG") ? png : QByteArray();
}

QByteArray CKwENH::SvgBytes() const {
    if (bytes.isEmpty()) return {};
    const QSize size = playedSize(width, height);
    QByteArray svg;
    QBuffer buffer(&svg);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    // The view box equals the size, so one SVG unit is one pixel.
    generator.setViewBox(QRectF(QPointF(0, 0), QSizeF(size)));
    {
        QPainter painter;
        if (!painter.begin(&generator)) return {};
        painter.setRenderHint(QPainter::Antialiasing);
        if (!emf::EmfPlayer::play(bytes, &painter, QRectF(QPointF(0, 0), QSizeF(size))).valid) return {};
    }
    // Returned only after the painter's scope has ended, which finishes the SVG document in the
    // buffer.
    return svg;
}

void CKwENH::Draw(gp::Graphics& graphics, const QRect& rect, float offsetX, bool exact) const {
    if (bytes.isEmpty()) return;
    auto* painterGraphics = dynamic_cast<gp::PainterGraphics*>(&graphics);
    // Plays only on painter-backed graphics; any other Graphics draws nothing.
    if (!painterGraphics || !painterGraphics->painter()) return;
    // exact uses zoom alone; otherwise the zoom is also multiplied by baseScale and 0.86.
    const float s = exact ? zoom : zoom * baseScale * 0.86f;
    if (!std::isfinite(s) || !std::isfinite(offsetX)) return;
    const gp::GraphicsState state = graphics.Save();
    // The caller's transform is dropped here, so rect is taken in device coordinates; the saved
    // state restores that transform afterwards.
    graphics.ResetTransform();
    const int right = rect.left() + rect.width();
    const int bottom = rect.top() + rect.height();
    // The picture is centred on rect: the origin moves to rect's integer centre, for example (10 +
    // 31) / 2 = 20, is scaled by s, then moves back by half the picture's size plus offsetX in
    // picture units.
    graphics.TranslateTransform(float((rect.left() + right) / 2), float((rect.top() + bottom) / 2));
    graphics.ScaleTransform(s, s);
    graphics.TranslateTransform(offsetX - width * 0.5f, -height * 0.5f);
    PlayFormulaPicture(bytes, painterGraphics->painter(), QRectF(0, 0, width, height));
    graphics.Restore(state);
}

// ---- CKwENH_EEL

const QByteArray CKwENH_EEL::kCaptionMark = QByteArray("\x00\x01\x02\x03", 4);

CKwENH_EEL::CKwENH_EEL(uint32_t labelColour) : colour(labelColour) {}

void CKwENH_EEL::Serialize(Archive& ar, bool keepEquationPictures) {
    if (ar.isStoring()) {
        ar.writeU32(colour);
        ar.writeString(title);
        ar.writeString(memo);
        ar.writeF32(attachedOffset);
        ar.writeI32(int32_t(stream.size()));
        ar.writeBytes(stream.constData(), stream.size());
        // A caption's record ends after its stream, which the reading side matches by comparing
        // the stream with kCaptionMark.
        if (IsCaption()) return;
        // Without its equation the stored picture is the only picture there
        // is: it is kept whatever the flag says.
        bool keep = keepEquationPictures;
        // Deciding to drop the picture needs a trial load into a throwaway model; a stream that
        // fails to load keeps the picture.
        if (!keep && picture.hasBytes()) {
            EqModel scratch;
            keep = !LoadEquation(&scratch);
        }
        picture.Serialize(ar, keep);
        attached.Serialize(ar, true);
        return;
    }
    // Read into locals first: a record cut short changes nothing.
    const uint32_t readColour = ar.readU32();
    QString readTitle = ar.readString();
    QString readMemo = ar.readString();
    const float readOffset = ar.readF32();
    const int32_t length = ar.readI32();
    QByteArray readStream;
    if (length > 0) {
        readStream = ar.readSharedBytes(length);
    }
    CKwENH readPicture;
    CKwENH readAttached;
    // Compared with the mark rather than through IsCaption, because the new stream is still only a
    // local.
    if (readStream != kCaptionMark) {
        readPicture.Serialize(ar, true);
        readAttached.Serialize(ar, true);
    }
    colour = readColour;
    title = std::move(readTitle);
    memo = std::move(readMemo);
    attachedOffset = finiteOr(readOffset, 0.0f);
    stream = std::move(readStream);
    picture = std::move(readPicture);
    attached = std::move(readAttached);
    redraw = true;
}

void CKwENH_EEL::PackHotkey(bool pack) {
    if (IsCaption()) return;
    if (pack) {
        title.clear();
        // For example, ctrl 1, shift 0, alt 0, keyCode 65 and texLabel "alpha" give "10065\alpha".
        memo = QString(QChar(ctrl > 0 ? '1' : '0')) + QChar(shift > 0 ? '1' : '0') + QChar(alt > 0 ? '1' : '0') +
               QString::number(keyCode) + u'\\' + texLabel;
        return;
    }
    // A memo of three characters or fewer is not a packed hotkey, and every field stays as it was.
    if (memo.size() <= 3) return;
    ctrl = memo[0] == u'1' ? 1 : 0;
    shift = memo[1] == u'1' ? 1 : 0;
    alt = memo[2] == u'1' ? 1 : 0;
    // The search starts at 3, so a flag character is never taken for the backslash.
    const qsizetype slash = memo.indexOf(u'\\', 3);
    // The leading digits of the key code; a code out of range is no key.
    int64_t code = 0;
    // Only ASCII digits count, and reading stops at the first other character, so "10065\alpha"
    // gives 65 and no digits gives 0.
    for (qsizetype i = 3; i < memo.size() && memo[i].isDigit() && memo[i].unicode() < 128; ++i) {
        code = code * 10 + (memo[i].unicode() - '0');
        if (code > INT32_MAX) {
            code = 0;
            break;
        }
    }
    keyCode = int32_t(code);
    // Without a backslash the label is empty. The title cleared by packing is not restored.
    texLabel = slash < 0 ? QString() : memo.mid(slash + 1);
}

void CKwENH_EEL::FormatHotkeyText(const QString& language, QString* labelText, QString* hotkeyText,
                                  bool withCaptions) const {
    LangTable table(language, kHotkeyTexts);
    const auto caption = [&](int item) { return LoadLangString(table, kCaptionGroup, item); };
    if (hotkeyText) {
        // Without a key code, or with neither Ctrl nor Alt, there is no hotkey. Shift only adds to
        // a Ctrl or Alt prefix.
        if (keyCode <= 0 || (ctrl <= 0 && alt <= 0)) {
            *hotkeyText = withCaptions ? caption(1) : QString();
        } else {
            QString prefix;
            if (ctrl > 0) {
                if (shift > 0 && alt > 0) prefix = QStringLiteral("Ctrl+Shift+Alt+");
                else if (shift > 0) prefix = QStringLiteral("Ctrl+Shift+");
                else if (alt > 0) prefix = QStringLiteral("Ctrl+Alt+");
                else prefix = QStringLiteral("Ctrl+");
            } else {
                prefix = shift > 0 ? QStringLiteral("Alt+Shift+") : QStringLiteral("Alt+");
            }
            // A code that VirtualKeyOfTileKeyCode accepts is named from the key-name group by that
            // code; any other code shows as its number.
            const QString key = VirtualKeyOfTileKeyCode(keyCode) ? LoadLangString(table, kKeyNameGroup, keyCode)
                                                                 : QString::number(keyCode);
            *hotkeyText = prefix + key;
            if (withCaptions) *hotkeyText = caption(2) + QStringLiteral(" : ") + *hotkeyText;
        }
    }
    if (labelText) {
        // With captions, the label reads caption 5, " : \" and the label, or caption 4 when there
        // is no label; without captions it is "\" and the label, or empty.
        if (texLabel.isEmpty()) *labelText = withCaptions ? caption(4) : QString();
        else if (withCaptions) *labelText = caption(5) + QStringLiteral(" : \\") + texLabel;
        else *labelText = u'\\' + texLabel;
    }
}

bool CKwENH_EEL::LoadEquation(EqModel* eq) const {
    // False for a null model, an empty stream or a caption; otherwise the result is
    // LoadEquationAtomically's.
    if (!eq || stream.isEmpty() || IsCaption()) return false;
    return LoadEquationAtomically(eq, stream);
}

void CKwENH_EEL::StoreEquation(EqModel* eq) {
    if (!eq) return;
    stream = EquationToBytes(eq);
    redraw = true;
}

QByteArray CKwENH_EEL::StoredRecord(bool keepEquationPictures) {
    QByteArray record;
    // The strings and numbers take little beside the stream and pictures.
    constexpr qsizetype kRecordFields = 4096;
    // Reserves room for the parts that dominate a record, with two bytes per character of title
    // and memo and kRecordFields for the rest, so a large record is written without repeated
    // growth.
    ReserveLarge(&record, stream.size() + (keepEquationPictures ? picture.bytes.size() : 0) + attached.bytes.size() +
                              title.size() * 2 + memo.size() * 2 + kRecordFields);
    Archive ar(&record, Archive::Store);
    Serialize(ar, keepEquationPictures);
    return record;
}

void CKwENH_EEL::CopyFrom(const CKwENH_EEL& other, bool keepEquationPictures) {
    // Copies through a serialized record, so this item gets exactly what a record keeps. Fields
    // the record does not hold, such as the hotkey fields and the cache, keep this item's values.
    if (&other == this) return;
    QByteArray buffer;
    {
        Archive out(&buffer, Archive::Store);
        // The storing path of Serialize only reads other.
        const_cast<CKwENH_EEL&>(other).Serialize(out, keepEquationPictures);
    }
    Archive in(buffer);
    Serialize(in, true);
}

void CKwENH_EEL::MakeCaption(const QString& text) {
    // The record of a caption stores no pictures, so both pictures are emptied here as well.
    stream = kCaptionMark;
    title = text;
    picture = CKwENH();
    attached = CKwENH();
    attachedOffset = 0;
    redraw = true;
}

bool CKwENH_EEL::RenderPicture(const LibraryContext& context) {
    if (!context.render) return false;
    EqModel eq;
    // The equation is drawn from this call's own model. On success the item is marked both changed
    // and due for redrawing.
    if (!LoadEquation(&eq)) return false;
    if (!RenderEquationToPicture(context, &eq, &picture)) return false;
    changed = true;
    redraw = true;
    return true;
}

bool CKwENH_EEL::RenderEquationToPicture(const LibraryContext& context, EqModel* eq, CKwENH* target) {
    if (!context.render || !eq || !target) return false;
    const QByteArray emf = RecordFormulaPicture(*context.render, eq);
    if (emf.isEmpty()) return false;
    target->SetBytes(emf);
    return true;
}

bool CKwENH_EEL::DrawDuePicture(const LibraryContext& context) {
    if (!pictureDue || !context.render) return false;
    // The flag is cleared first, so each request is handled once; a picture already present ends
    // the request without drawing.
    pictureDue = false;
    if (picture.hasBytes()) return false;
    // Drawn from a copy read from the stream: its preparation changes the
    // style of the equation it draws.
    EqModel scratch;
    const bool drawn = LoadEquation(&scratch) && RenderEquationToPicture(context, &scratch, &picture);
    if (PassStopped()) {
        // Stopped part way (nothing, or a part, drawn): not kept, and drawn
        // anew when next wanted.
        picture.SetBytes(QByteArray());
        pictureDue = true;
        return false;
    }
    if (!drawn) return false;
    redraw = true;
    return true;
}

float CKwENH_EEL::GetWidth() const { return std::max(picture.GetDisplayWidth(), attached.GetDisplayWidth()); }

float CKwENH_EEL::GetHeight(float uiScale) const {
    // The title band is SheetTextSize + 15, for example 30 at scale 1, and is present only when
    // there is a title.
    const float titleHeight = title.isEmpty() ? 0.0f : float(SheetTextSize(uiScale) + 15);
    return titleHeight + picture.GetDisplayHeight() + attached.GetDisplayHeight();
}

void CKwENH_EEL::FitToBox(float boxHeight, float boxWidth, float base, float uiScale) {
    picture.FitZoom(boxWidth, boxHeight, base, uiScale);
    // The attached picture is fitted into a box 40 smaller each way, with a base never above the
    // picture's zoom.
    attached.FitZoom(boxWidth - 40, boxHeight - 40, std::min(picture.zoom, base), uiScale);
}

void CKwENH_EEL::Draw(const LibraryContext& context, QPainter* dc, const QRect& rect) {
    if (!picture.hasBytes() || !dc) return;
    // The bitmap is one pixel larger than the item each way, and its width is at most
    // kMaxCacheSide + 1.
    const int w = std::clamp(rect.width(), 0, kMaxCacheSide);
    const int h = std::max(rect.height(), 0);
    // The item drawn on white, from sliceTop down, sliceHeight tall: the
    // whole item is laid out as if drawn from 0, moved up by the part above.
    const auto drawn = [&](int sliceTop, int sliceHeight) {
        QImage bitmap(w + 1, sliceHeight + 1, QImage::Format_RGB32);
        if (bitmap.isNull()) return bitmap;
        bitmap.fill(Qt::white);
        {
            gp::PainterGraphics g(&bitmap);
            SetPictureAntiAlias(g);
            const int y0 = -sliceTop;
            int top = 0;
            if (!title.isEmpty()) {
                // The title tab is drawn only when the slice starts above the bottom of the title
                // band.
                if (sliceTop < SheetTextSize(context.uiScale) + 15)
                    DrawTitleTab(context, g, 4, float(5 + y0), float(w - 15));
                top = SheetTextSize(context.uiScale) + 15;
            }
            const float ha = attached.GetDisplayHeight();
            const float he = picture.GetDisplayHeight();
            const float total = std::max(ha + he, 1.0f);
            // The room below the title is shared in proportion to the display heights. For
            // example, h 200, top 15, ha 50 and he 100 give 50 * 185 / 150 ≈ 61.7, so a is 61; the
            // attached picture then spans rows 18 to 75 and the picture starts at 76.
            const float share = ha * float(h - top) / total;
            const int a = std::isfinite(share) ? int(std::clamp(share, 0.0f, float(h))) : 0;
            if (attached.hasBytes())
                attached.Draw(g, QRect(QPoint(4, top + 3 + y0), QPoint(w - 4 - 1, top + a - 1 + y0)), attachedOffset,
                              false);
            picture.Draw(g, QRect(QPoint(4, top + a + y0), QPoint(w - 4 - 1, h - 1 + y0)), 0, true);
        }
        return bitmap;
    };
    // The white ground lets the sheet's ground show through.
    const auto put = [&](const QImage& bitmap, int sliceTop, int sliceHeight) {
        dc->save();
        dc->setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        dc->drawImage(QPoint(rect.left(), rect.top() + sliceTop), bitmap, QRect(0, 0, w, sliceHeight));
        dc->restore();
    };
    if (h > kMaxCachedHeight) {
        // A taller item is drawn only in the part that shows on dc, each
        // time, and keeps nothing: what it shows is on dc, and a kept copy
        // would hold as much again as the sheet's own buffer.
        cache = QImage();
        cacheWidth = 0;
        QRect shown = rect;
        // The visible part is the device's rectangle mapped back through the painter's transform,
        // then intersected with rect; without a device the whole rect counts.
        if (const QPaintDevice* device = dc->device())
            shown &= dc->transform().inverted().mapRect(QRect(0, 0, device->width(), device->height()));
        if (shown.isEmpty()) return;
        const int sliceTop = shown.top() - rect.top();
        // At most kMaxCachedHeight rows are drawn at a time.
        const int sliceHeight = std::min(shown.height(), kMaxCachedHeight);
        const QImage bitmap = drawn(sliceTop, sliceHeight);
        if (bitmap.isNull()) return;
        redraw = false;
        put(bitmap, sliceTop, sliceHeight);
        return;
    }
    // An item up to kMaxCachedHeight tall is kept drawn whole.
    if (w != cacheWidth || redraw || cache.isNull() || cache.height() != h + 1) {
        QImage bitmap = drawn(0, h);
        if (bitmap.isNull()) return;
        cache = std::move(bitmap);
        redraw = false;
        cacheWidth = w;
    }
    put(cache, 0, h);
}

void CKwENH_EEL::DrawTitleTab(const LibraryContext& context, gp::Graphics& graphics, float x, float y,
                              float maxWidth) const {
    // A name the system does not know still gets a title, in the generic face.
    gp::FontFamily family(context.uiFontName);
    // A font name the system does not know falls back to the generic serif face.
    if (!family.IsAvailable()) family = gp::FontFamily::GenericSerif();
    // The interface face has no Chinese: a title it cannot show whole is
    // drawn in the Chinese interface face, which has Latin letters too.
    if (!FaceCovers(family, title)) {
        const gp::FontFamily chinese(QStringLiteral("Microsoft YaHei"));
        // The fallback face is taken only when it is present and covers the whole title; otherwise
        // the first face stays.
        if (chinese.IsAvailable() && FaceCovers(chinese, title)) family = chinese;
    }
    const gp::Font font(family, float(SheetTextSize(context.uiScale)), gp::FontStyleRegular, gp::UnitPixel);
    if (!font.IsAvailable()) return;
    gp::StringFormat format(gp::StringFormatFlagsNoWrap);
    format.SetAlignment(gp::StringAlignmentNear);
    format.SetLineAlignment(gp::StringAlignmentNear);
    const auto measure = [&](const QString& text) {
        gp::RectF box;
        graphics.MeasureString(text, font, gp::RectF{0, 0, 0, 0}, format, &box);
        return box;
    };
    const gp::RectF box = measure(title);
    // The tab is the title's width plus 3, capped at maxWidth and never negative.
    const float w = std::max(0.0f, std::min(maxWidth, box.width + 3));
    const float h = box.height;
    const float hr = std::round(h);
    // The outline has a notch on its right end: the corners stand 7 beyond w and the notch point
    // sits at w, halfway down; the bottom edge uses the rounded height.
    const gp::PointF points[5] = {{x, y}, {x + w + 7, y}, {x + w, y + h / 2}, {x + w + 7, y + hr}, {x, y + hr}};
    graphics.FillPolygon(gp::SolidBrush(gp::ArgbFromColorref(colour)), points, 5);
    graphics.DrawPolygon(gp::Pen(0xFF808080, 1), points, 5);

    // A title wider than its room ends in an ellipsis.
    QString text = title;
    const float room = w - 3;
    if (box.width > room) {
        const QString ellipsis(QChar(0x2026));
        // A binary search for the longest prefix that fits room with the ellipsis added. The upper
        // midpoint makes every pass shrink the range, and lo may end at 0, leaving only the
        // ellipsis.
        qsizetype lo = 0, hi = title.size();
        while (lo < hi) {
            const qsizetype mid = (lo + hi + 1) / 2;
            if (measure(title.left(mid) + ellipsis).width <= room) lo = mid;
            else hi = mid - 1;
        }
        text = title.left(lo) + ellipsis;
    }
    // The text starts 2 pixels into the tab and its box is room wide.
    graphics.DrawString(text, font, gp::RectF{x + 2, y, std::max(0.0f, room), h}, format, 0xFF000000);
}

}  // namespace toliva
