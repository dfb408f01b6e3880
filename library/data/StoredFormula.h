// One stored formula of a formula list: the equation's archive stream, a
// metafile picture of it for fast display, an optional attached picture, a
// title, a memo, a colour, a TeX label and a hot key; and the metafile
// picture type both pictures use.
//
// Item record of a list file (little-endian, archive strings):
//   int32 colour, string title, string memo, float32 attached offset,
//   int32 stream length L, L bytes of stream (00 01 02 03: a caption item),
//   then, except for a caption item, the equation picture's record and the
//   attached picture's record.
// Picture record: float32 base scale, zoom, width, height; int32 byte count
// B; B bytes of an enhanced metafile.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>

class QPainter;

namespace toliva {

class Archive;
class ClipboardService;
class EqModel;
struct LibraryContext;

namespace gp {
class Graphics;
}

// The blank border of a formula picture on each side, in pixels: a picture
// of an equation w x h pixels is (w + 16) x (h + 16).
constexpr float kFormulaPictureMargin = 8;

// The size of item titles in pixels: 12 x the interface scale + 3, whole
// pixels.
int SheetTextSize(float uiScale);

// An enhanced-metafile picture held as bytes.
class CKwENH {
public:
    CKwENH() = default;
    virtual ~CKwENH() = default;
    CKwENH(const CKwENH&) = default;
    CKwENH& operator=(const CKwENH&) = default;

    QByteArray bytes;
    float baseScale = 1.0f;
    // The metafile's picture rectangle in pixels (EmfHeader::pictureRect).
    float width = 0;
    float height = 0;
    float zoom = 1.0f;

    bool hasBytes() const { return !bytes.isEmpty(); }

    // Writes or reads one picture record. A store writes the bytes only
    // when storeBytes is set (else a byte count of 0). A read replaces the
    // bytes; a count beyond the bytes left or a short read throws
    // ArchiveException.
    void Serialize(Archive& ar, bool storeBytes);
    // Replaces the bytes with those of an ".emf" file and sizes the picture
    // (UpdateExtent). False, the picture unchanged, when the file cannot be
    // read or is no metafile.
    bool LoadEmfFile(const QString& path);
    // Replaces the bytes and sizes the picture from them.
    void SetBytes(const QByteArray& emf);
    // Width and height from the bytes' header; zoom 1. Nothing without
    // bytes; 0 x 0 for bytes without a metafile header.
    void UpdateExtent();
    // 0 without bytes; else zoom x base scale x (width - 16), at least 36.
    float GetDisplayWidth() const;
    // The height it takes: zoom x base scale x (height - 16); 0 without bytes.
    float GetDisplayHeight() const;
    // Fits the picture into a box at the interface scale x base. A width or
    // height of 0 (or less) keeps zoom 1. Nothing without bytes.
    void FitZoom(float boxWidth, float boxHeight, float base, float uiScale);
    // Puts the picture on the clipboard as an enhanced metafile ("image/emf"),
    // then as PNG ("image/png") and SVG ("image/svg+xml") for programs that
    // read no metafile. False without bytes.
    bool CopyToClipboard(ClipboardService& clipboard) const;
    // The picture played at its own size (each side 1 to 4096 pixels) over
    // white, as PNG, and as an SVG document; empty without a metafile.
    QByteArray PngBytes() const;
    QByteArray SvgBytes() const;
    // Draws the picture centred in rect at zoom (exact) or zoom x base scale
    // x 0.86, moved by offsetX picture units. Nothing without bytes.
    void Draw(gp::Graphics& graphics, const QRect& rect, float offsetX, bool exact) const;
};

// One stored formula.
class CKwENH_EEL {
public:
    // The stream of a caption item: it shows only its title.
    static const QByteArray kCaptionMark;

    // An empty item with the title-tab colour labelColour (COLORREF).
    explicit CKwENH_EEL(uint32_t labelColour = 0xF0E6EA);
    virtual ~CKwENH_EEL() = default;
    CKwENH_EEL(const CKwENH_EEL&) = delete;
    CKwENH_EEL& operator=(const CKwENH_EEL&) = delete;

    // Set when the equation picture is re-rendered.
    bool changed = false;
    // The equation picture is still to be drawn from the stream
    // (DrawDuePicture): an item added in haste gets it when it is first shown
    // or saved.
    bool pictureDue = false;
    // The cached bitmap is stale.
    bool redraw = true;
    QByteArray stream;
    CKwENH picture;   // the equation's
    CKwENH attached;  // imported by the memo editor
    float attachedOffset = 0;
    uint32_t colour = 0xF0E6EA;
    QString title;
    QString memo;
    QString texLabel;
    int32_t ctrl = 0;
    int32_t shift = 0;
    int32_t alt = 0;
    // The key's number in the hot-key key table, 1 to 66 (item keyCode of
    // gKP_1 names it; TileKeyCodeOfVirtualKey); 0 or less: no hot key.
    int32_t keyCode = 0;
    // The drawn item and the width it was drawn at; an item taller than
    // 4096 pixels keeps none.
    QImage cache;
    int32_t cacheWidth = 0;
    // Kept per item by the tile sheet.
    int32_t cell[4] = {0, 0, 0, 0};
    int32_t cellExtra[2] = {10, 10};

    bool IsCaption() const { return stream == kCaptionMark; }

    // The item record. A store writes the equation picture's bytes only when
    // keepEquationPictures is set, the attached picture's always. A read
    // throws ArchiveException on a short or damaged record; the item is then
    // to be dropped.
    void Serialize(Archive& ar, bool keepEquationPictures);
    // The record as a store writes it.
    QByteArray StoredRecord(bool keepEquationPictures);
    // pack: empties the title and puts Ctrl, Shift, Alt ('1'/'0'), the key
    // code in decimal, '\' and the label into the memo. Unpack: a memo longer
    // than 3 characters is read back that way. Caption items are left alone.
    void PackHotkey(bool pack);
    // The label and hot-key texts of a tile, from "LANG_05.xml" in the
    // language (see the groups gCS_1 and gKP_1).
    void FormatHotkeyText(const QString& language, QString* labelText, QString* hotkeyText, bool withCaptions) const;
    // Reads the stream into eq (replacing its content only when the whole
    // stream reads). False for an empty stream, a caption item or a damaged
    // stream.
    bool LoadEquation(EqModel* eq) const;
    // The stream becomes eq's archive stream.
    void StoreEquation(EqModel* eq);
    // Becomes a copy of other's record (pictures, strings, stream; not the
    // hot key; the equation picture's bytes only when keepEquationPictures).
    void CopyFrom(const CKwENH_EEL& other, bool keepEquationPictures);
    // Turns the item into a caption item titled text.
    void MakeCaption(const QString& text);
    // Re-renders the equation picture from the stream through the context's
    // render context; sets changed and redraw. False (nothing changed) when
    // there is no render context or the stream does not load.
    bool RenderPicture(const LibraryContext& context);
    // Renders eq into picture: base size 12, second size scaled with it,
    // spacing 0 set to 0.5, output mode 2, recorded as a metafile with an
    // 8-pixel margin. False without a render context or equation.
    static bool RenderEquationToPicture(const LibraryContext& context, EqModel* eq, CKwENH* picture);
    // Draws the equation picture that is still due (pictureDue), unless the
    // item got one meanwhile; the item is then no longer due. True when it
    // drew.
    bool DrawDuePicture(const LibraryContext& context);

    float GetWidth() const;
    float GetHeight(float uiScale) const;
    void FitToBox(float boxHeight, float boxWidth, float base, float uiScale);
    // Draws the item into rect on dc from its cached bitmap, rebuilt when
    // stale or drawn at another width; the white ground is multiplied onto
    // dc. An item taller than 4096 pixels is drawn only in the part of rect
    // that shows on dc's device, each time, and keeps no bitmap. Nothing
    // when the equation picture has no bytes.
    void Draw(const LibraryContext& context, QPainter* dc, const QRect& rect);
    // The title tab at (x, y), at most maxWidth wide.
    void DrawTitleTab(const LibraryContext& context, gp::Graphics& graphics, float x, float y, float maxWidth) const;
};

}  // namespace toliva
