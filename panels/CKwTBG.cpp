/*
 * Models symbol-bar groups: each group is a grid of cells that shows nodes, either nodes it owns
 * (built from a bar table) or nodes borrowed from other groups. MapCells assigns nodes to cells; a
 * group with an id above 0 maps them through a user order that is loaded from an order file on
 * first mapping, keeps its last cell for a more-symbols node and writes the order back when it is
 * destroyed. PlaceGroup sets the cell positions that RenderGroup and HitTestGroup use. RenderGroup
 * draws the cells into a cached bitmap only when the redraw flag is set. Each group's picture
 * strip comes from a per-user cached copy, which is made again from the shipped picture when a
 * stored digest no longer matches; loading can be deferred until the strip is first needed.
 */
#include "panels/CKwTBG.h"

#include "platform/Archive.h"
#include "platform/MessageSink.h"
#include "platform/SafeFile.h"
#include "platform/gdiplus/Bitmap.h"

#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <mutex>
#include <utility>

namespace toliva {
namespace {

// COLORREF keeps red in the low byte and blue in bits 16–23.
QColor fromColorRef(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// Swaps red and blue into ARGB order and sets full alpha; for example 0x00FF8040 becomes
// 0xFF4080FF.
uint32_t opaqueArgbFromColorRef(uint32_t c) {
    return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// The marked cell's button colour.
constexpr uint32_t kMarkGreen = 0xFF008000;
// The press highlight: a solid rectangle without button effects, a
// translucent fill with them.
const QColor kPressSolid(220, 200, 100);
constexpr uint32_t kPressTranslucent = 0x64C8B400;

// The more node is recognised by its whole key, which isMoreNode compares with kMoreSymbolsKey.
bool isMoreNode(const CKwTBN& node) { return node.key() == kMoreSymbolsKey; }

// Pictures are copied with a raster AND; the painter's raster operations need
// an opaque 32-bit image.
QImage forRasterAnd(const QImage& image) {
    // A null image is returned unchanged.
    if (image.isNull() || image.format() == QImage::Format_RGB32) return image;
    return image.convertToFormat(QImage::Format_RGB32);
}

// The image is encoded to BMP in memory and then written in one call, so a failed encode never
// touches the file; false on either failure.
bool saveBmp(const QString& path, const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "BMP")) return false;
    return WriteFileSafely(path, bytes, nullptr);
}

// What identifies the shipped picture a cached strip was made from: a digest
// of its bytes (empty when it cannot be read).
QByteArray shippedPictureStamp(const QString& path) {
    QByteArray bytes;
    // Reading is capped at kMaxInputFileBytes; a read failure gives an empty stamp, which
    // loadGroupPicture treats as a current cache.
    if (!ReadFileCapped(path, kMaxInputFileBytes, &bytes, nullptr)) return {};
    // Hex text, so it can be compared directly with the bytes of the stamp file.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

}  // namespace

CKwTBG::CKwTBG(const PanelContext& context) : m_context(context) {
    // The panel's background COLORREF becomes the ARGB button fill.
    fillColour = opaqueArgbFromColorRef(context.uiBack);
}

CKwTBG::~CKwTBG() {
    // Only a group whose order was loaded writes it back, so groups that were never mapped with an
    // id above 0 write no file.
    if (m_hasOrder) SaveGroupOrder();
}

void CKwTBG::resetNodes() {
    // Cell pointers are cleared before the owned nodes are freed, so no cell is left pointing at a
    // destroyed node.
    for (TBCell& cell : m_cells) cell.node = nullptr;
    m_nodes.clear();
    m_ownedNodes.clear();
}

bool CKwTBG::BuildGroup(float cw, float ch, int groupId, uint8_t shapeByte, const BarRecord* table) {
    // rows and cols must already be set; on failure nothing is changed.
    if (rows <= 0 || cols <= 0) return false;
    cellWidth = cw;
    cellHeight = ch;
    id = groupId;
    shape = shapeByte;
    sharesNodes = 0;
    resetNodes();
    // Every cell starts at the origin with the full cell size and no node; PlaceGroup supplies the
    // real positions.
    m_cells.assign(size_t(cellCount()), TBCell{0, 0, 0, cw, ch, nullptr});
    if (!table) return true;

    const std::vector<SymbolKey> keys = ExpandBarRecords(table);
    m_ownedNodes.reserve(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        auto node = std::make_unique<CKwTBN>();
        node->owner = this;
        node->kind = keys[i].kind;
        node->code = keys[i].code;
        node->third = keys[i].ch;
        // A node's picture index is its position in the expanded table, which is its tile in the
        // strip.
        node->pictureIndex = int(i);
        node->visible = 1;
        m_nodes.push_back(node.get());
        m_ownedNodes.push_back(std::move(node));
    }
    // With no keys MapCells returns at once, so every cell stays empty.
    MapCells();
    return true;
}

bool CKwTBG::BuildGroupFromNodes(int r, int c, float cw, float ch, const std::vector<CKwTBN*>* nodes) {
    if (!nodes || r <= 0 || c <= 0) return false;
    resetNodes();
    rows = r;
    cols = c;
    cellWidth = cw;
    cellHeight = ch;
    id = 0;
    shape = 0;
    // With id 0, MapCells fills cells in sequence, with no order file and no more cell; the
    // borrowed nodes keep their own owner, so they still draw from their own group's strip.
    sharesNodes = 1;
    m_cells.assign(size_t(cellCount()), TBCell{0, 0, 0, cw, ch, nullptr});
    // Only the pointers are copied: the nodes belong to other groups and must outlive this one.
    m_nodes = *nodes;
    MapCells();
    return true;
}

void CKwTBG::MapCells() {
    // With no nodes the cells keep whatever they showed before.
    if (m_nodes.empty()) return;
    for (TBCell& cell : m_cells) cell.node = nullptr;
    const int cells = int(m_cells.size());
    // Groups without an id show the first min(cells, nodes) nodes in order and leave the remaining
    // cells empty.
    if (id <= 0) {
        const int n = std::min(cells, int(m_nodes.size()));
        for (int i = 0; i < n; ++i) m_cells[size_t(i)].node = m_nodes[size_t(i)];
    } else {
        // The order is loaded once, on first mapping; later mappings reuse m_order, including
        // changes made by ReplaceCellSymbol.
        if (!m_hasOrder) {
            m_hasOrder = true;
            LoadGroupOrder();
        }
        // An entry naming no node (a damaged or foreign file) shows the first.
        for (int i = 0; i + 1 < cells && i < int(m_order.size()); ++i) {
            const int position = m_order[size_t(i)];
            const bool exists = position >= 0 && position < int(m_nodes.size());
            m_cells[size_t(i)].node = m_nodes[exists ? size_t(position) : 0];
        }
        // The more node is created once and survives later rebuilds, because resetNodes does not
        // clear it.
        if (!m_more) {
            m_more = std::make_unique<CKwTBN>();
            m_more->owner = this;
            m_more->kind = kMoreCode;
            m_more->code = kMoreCode;
            m_more->third = 0;
            m_more->pictureIndex = kMoreCode;
            m_more->visible = 1;
        }
        // In this branch the last cell always holds the more node.
        if (cells > 0) m_cells[size_t(cells - 1)].node = m_more.get();
    }
    redraw = 1;
}

// Cells show consecutive nodes from firstNode onwards; for example, firstNode −2 with 5 cells
// leaves cells 0 and 1 empty and puts nodes 0..2 in cells 2..4. The sum is taken in long long so
// it cannot overflow int.
void CKwTBG::ShowFrom(int firstNode) {
    if (m_nodes.empty()) return;
    for (TBCell& cell : m_cells) cell.node = nullptr;
    for (size_t i = 0; i < m_cells.size(); ++i) {
        const long long position = (long long)firstNode + (long long)i;
        if (position < 0) continue;
        if (position >= (long long)m_nodes.size()) break;
        m_cells[i].node = m_nodes[size_t(position)];
    }
    redraw = 1;
}

// Linear search returning the first matching index, or −1; third is compared with ch widened to
// int.
int CKwTBG::FindNodeByKey(const SymbolKey& key) const {
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        const CKwTBN* node = m_nodes[i];
        if (node->kind == key.kind && node->code == key.code && node->third == int(key.ch)) return int(i);
    }
    return -1;
}

int CKwTBG::HitTestGroup(QPoint p, SymbolKey* key) {
    // Reset first, so a miss leaves no cell and no pressed node from an earlier hit.
    hitCell = -1;
    pressedNode = nullptr;
    // The group rectangle's bottom-right corner is inclusive, one pixel inside x + width and y +
    // height.
    const QRect group(QPoint(int(x), int(y)), QPoint(int(x + width) - 1, int(y + height) - 1));
    if (!group.contains(p)) return -1;
    for (size_t i = 0; i < m_cells.size(); ++i) {
        const TBCell& cell = m_cells[i];
        const int left = int(cell.x), top = int(cell.y);
        const int right = int(cell.x + cell.width), bottom = int(cell.y + cell.height);
        // Cell bounds are half-open, so a point on a shared edge belongs to the cell to the right
        // or below.
        if (p.x() < left || p.x() >= right || p.y() < top || p.y() >= bottom) continue;
        hitCell = int(i);
        // A hit on an empty or hidden cell still sets hitCell but returns −1 and a zero key.
        if (cell.node && cell.node->visible) {
            if (key) *key = cell.node->key();
            pressedNode = cell.node;
            return int(i);
        }
        if (key) *key = SymbolKey{0, 0, 0};
        return -1;
    }
    return -1;
}

void CKwTBG::PlaceGroup(float px, float py) {
    x = px;
    y = py;
    // For example, 3 rows of 24-pixel cells give a height of 72.
    width = float(cols) * cellWidth;
    height = float(rows) * cellHeight;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const size_t index = size_t(r) * size_t(cols) + size_t(c);
            if (index >= m_cells.size()) return;  // the grid changed after building
            TBCell& cell = m_cells[index];
            cell.x = px + float(c) * cellWidth;
            cell.y = py + float(r) * cellHeight;
            cell.width = cellWidth;
            cell.height = cellHeight;
        }
    }
}

void CKwTBG::drawNodePicture(QPainter& painter, const TBCell& cell, const CKwTBN& node, int pictureIndex, float dx,
                             float dy) const {
    // Hidden nodes draw nothing.
    if (!node.visible) return;
    QRect source;
    QPoint target;
    const QImage* picture = nullptr;
    // The more cell is told by its key, not by its code alone: a symbol's
    // code point may well lie above 10000.
    if (isMoreNode(node)) {
        if (m_morePicture.isNull()) return;
        picture = &m_morePicture;
        const int bw = m_morePicture.width(), bh = m_morePicture.height();
        // Skips the picture's first two pixel rows and columns; the target is centred in the cell
        // and moved 3 pixels right and down.
        source = QRect(2, 2, bw - 2, bh - 2);
        target = QPoint(int(cell.x - dx + (cell.width - float(bw)) / 2 + 3),
                        int(cell.y - dy + (cell.height - float(bh)) / 2 + 3));
    } else {
        // A node shows a tile of its own group's strip, also in a group that
        // only borrows it (the more-symbols picker's), whose cells are at
        // least as large.
        const CKwTBG& strip = node.owner ? *node.owner : *this;
        // The owner's strip may still be pending and is loaded here.
        strip.loadPendingPicture();
        if (strip.m_strip.isNull() || pictureIndex < 0) return;
        picture = &strip.m_strip;
        const int w = int(strip.cellWidth), h = int(strip.cellHeight);
        // The strip holds 10 tiles per row; for example, index 23 with 24×24 cells takes (3·24+3,
        // 2·24+3) = (75, 51), 20×20 pixels.
        source = QRect(w * (pictureIndex % 10) + 3, h * (pictureIndex / 10) + 3, w - 4, h - 4);
        target = QPoint(int(cell.x - dx + (cell.width - float(w)) / 2 + 3),
                        int(cell.y - dy + (cell.height - float(h)) / 2 + 3));
    }
    // Cells smaller than 5 pixels give an empty source and draw nothing.
    if (source.width() <= 0 || source.height() <= 0) return;
    // The composition mode is restored afterwards so later fills blend normally.
    painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    painter.drawImage(target, *picture, source);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

CKwTBG::ButtonColours CKwTBG::ButtonColoursFor(uint32_t base, int aero) {
    // The top alpha would go below 0 once aero reaches 108, and any value
    // outside a byte makes no colour: both are held to 0..255.
    const int alphaTop = std::clamp(35 - aero / 3, 0, 255);
    // The bottom alpha wraps modulo 256; for example, aero 30 gives a top alpha of 25 and a bottom
    // alpha of 65, and aero 230 gives a bottom alpha of 9.
    const int alphaBottom = std::clamp((aero + 35) % 256, 0, 255);
    return {QColor(qRed(base), qGreen(base), qBlue(base), alphaTop),
            QColor(int(qRed(base) * 0.75), int(qGreen(base) * 0.75), int(qBlue(base) * 0.75), alphaBottom)};
}

void CKwTBG::RenderGroup(QPainter& painter, uint32_t background) {
    // Drawn in a frame: the picture's copy for the user waits until after it.
    loadPendingPicture(true);
    if (redraw) {
        // One pixel larger than the grid so the last grid lines, drawn half a pixel in, fit inside
        // the image.
        const QSize size(int(width) + 1, int(height) + 1);
        // A new image is allocated only when the size changes.
        if (m_bitmap.size() != size) m_bitmap = QImage(size, QImage::Format_RGB32);
        m_bitmap.fill(fromColorRef(background));
        QPainter p(&m_bitmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);

        const int aero = m_context.buttonAero;
        // buttonGrad is a percentage giving the gradient stop where the bottom colour begins; for
        // example, 150 is clamped to 1.0.
        const double split = std::clamp(m_context.buttonGrad / 100.0, 0.0, 1.0);
        for (size_t i = 0; i < m_cells.size(); ++i) {
            const TBCell& cell = m_cells[i];
            if (!cell.node || !cell.node->visible) continue;
            // A mark of kMarkCellBase + i marks cell i green.
            const bool marked = mark == kMarkCellBase + int(i);
            const QRgb base = marked ? kMarkGreen : fillColour;
            const QRectF rect(cell.x - x, cell.y - y, cell.width, cell.height);
            if (aero > 0) {
                const ButtonColours colours = ButtonColoursFor(base, aero);
                QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
                gradient.setColorAt(0, colours.top);
                gradient.setColorAt(split, colours.bottom);
                gradient.setColorAt(1, colours.bottom);
                p.fillRect(rect, gradient);
            } else if (marked) {
                // Flat buttons: the marked cell is still told apart.
                p.fillRect(rect, QColor::fromRgba(kMarkGreen));
            }
            int picture = cell.node->pictureIndex;
            // A mark between 0 and kMarkCellBase − 1 switches the group to two tiles: the marked
            // cell shows tile 1 and every other cell shows tile 0.
            if (mark >= 0 && mark < kMarkCellBase) picture = int(i) == mark ? 1 : 0;
            // Cells hold client coordinates; passing x and y shifts them into the bitmap's own
            // coordinates.
            drawNodePicture(p, cell, *cell.node, picture, x, y);
        }

        // The grid; a pixel's centre lies half a pixel in from its corner.
        QPen pen(QColor::fromRgba(lineColour), 1.0);
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        // rows + 1 horizontal and cols + 1 vertical lines close the grid on every side.
        for (int j = 0; j <= rows; ++j) {
            const qreal ly = qreal(j) * cellHeight + 0.5;
            p.drawLine(QPointF(0, ly), QPointF(qreal(width) + 1, ly));
        }
        for (int i = 0; i <= cols; ++i) {
            const qreal lx = qreal(i) * cellWidth + 0.5;
            p.drawLine(QPointF(lx, 0), QPointF(lx, qreal(height)));
        }
        p.end();
        redraw = 0;
    }
    painter.drawImage(QPoint(int(x), int(y)), m_bitmap);
}

void CKwTBG::DrawSymbolPicture(QPainter& painter, const CKwTBN& node, const QRectF& cell) const {
    // A temporary cell takes the given rectangle; no offset is needed because the rectangle is
    // already in the painter's coordinates.
    TBCell place;
    place.x = float(cell.x());
    place.y = float(cell.y());
    place.width = float(cell.width());
    place.height = float(cell.height());
    drawNodePicture(painter, place, node, node.pictureIndex, 0, 0);
}

void CKwTBG::DrawPressHighlight(int index, QPainter& painter) const {
    // Out-of-range indexes, including −1 from a missed hit test, draw nothing.
    if (index < 0 || index >= int(m_cells.size())) return;
    const TBCell& cell = m_cells[size_t(index)];
    // Drawn in client coordinates straight onto the painter, over the copied group bitmap rather
    // than into it.
    if (m_context.buttonAero <= 0)
        painter.fillRect(QRectF(cell.x + 2, cell.y + 2, cell.width - 2, cell.height - 2), kPressSolid);
    else painter.fillRect(QRectF(cell.x, cell.y, cell.width, cell.height), QColor::fromRgba(kPressTranslucent));
}

void CKwTBG::LoadGroupPictureLater(const QString& name) {
    // Only the name is kept, replacing any earlier pending one; the strip is loaded on the next
    // draw or picture request.
    m_pendingPicture = name;
    redraw = 1;
}

void CKwTBG::loadPendingPicture(bool storeLater) const {
    if (m_pendingPicture.isEmpty()) return;
    auto& self = const_cast<CKwTBG&>(*this);
    // The pending name is cleared before loading, so a nested request does not load the strip a
    // second time.
    const QString name = std::exchange(self.m_pendingPicture, QString());
    self.loadGroupPicture(name, storeLater);
}

bool CKwTBG::LoadGroupPicture(const QString& name) { return loadGroupPicture(name, false); }

bool CKwTBG::loadGroupPicture(const QString& name, bool storeLater) {
    m_pendingPicture.clear();
    const QString& size = m_context.iconSizeFolder;
    const QString& program = m_context.programFolder;
    const QString userFolder = m_context.userFolder;
    // Without a per-user folder there is no cache, and the shipped picture is used directly.
    const QString cache = userFolder.isEmpty() ? QString() : userFolder + name + size + ".bmp";
    // Interface scales above 1.1 scale down the double-size PNG; other scales use the BMP from the
    // size folder.
    const bool fromDoubleSize = m_context.uiScale > 1.1f;
    const QString shipped =
        fromDoubleSize ? program + "Pics/200/" + name + ".png" : program + "Pics/" + size + "/" + name + ".bmp";
    // A cached strip is made again once the shipped picture it was made from
    // changed (a program update): its stamp, kept beside it, differs.
    const QString stampFile = cache.isEmpty() ? QString() : userFolder + name + size + ".stamp";
    const QByteArray stamp = shippedPictureStamp(shipped);
    QByteArray cachedStamp;
    if (!stampFile.isEmpty()) ReadFileCapped(stampFile, 1024, &cachedStamp, nullptr);
    // The cache counts as current when the stamps match or when the shipped picture cannot be
    // read, so an existing cache is kept in that case.
    const bool cacheCurrent = stamp.isEmpty() || cachedStamp == stamp;
    // The stamp is written only by the store steps below, after the cache file itself has been
    // written.
    const auto keepStamp = [stampFile, stamp] {
        if (!stampFile.isEmpty() && !stamp.isEmpty()) WriteFileSafely(stampFile, stamp, nullptr);
    };

    QImage strip;
    if (!cache.isEmpty() && cacheCurrent) strip = ReadImageFile(cache, "BMP");
    if (strip.isNull()) {
        // What goes into the per-user folder: at once, or (for a strip drawn
        // in the window's first frame) at the next turn of the event loop,
        // after the frame; the strip shows the picture it is made from
        // meanwhile.
        std::function<void()> store;
        QImage made;
        if (fromDoubleSize) {
            // The double-size picture scaled down to this interface scale.
            std::unique_lock<std::recursive_mutex> lock;
            // The drawing lock, when there is one, is held while the source is read and scaled.
            if (m_context.drawingLock) lock = std::unique_lock<std::recursive_mutex>(*m_context.drawingLock);
            const QImage source = ReadImageFile(shipped, "PNG");
            // The target size is uiScale / 2 of the source; for example, 480 pixels at scale 1.5
            // become 360.
            const int w = int(float(source.width()) * m_context.uiScale * 0.5f);
            const int h = int(float(source.height()) * m_context.uiScale * 0.5f);
            if (!source.isNull() && w > 0 && h > 0) {
                QImage::Format format = source.format();
                // QPainter cannot paint onto indexed or mono images, so those formats are widened
                // to ARGB32.
                if (format == QImage::Format_Indexed8 || format == QImage::Format_Mono ||
                    format == QImage::Format_MonoLSB)
                    format = QImage::Format_ARGB32;
                made = QImage(w, h, format);
                // The white fill turns transparent areas white, which leaves the destination
                // unchanged under the raster AND.
                made.fill(Qt::white);
                QPainter p(&made);
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                p.drawImage(QRect(0, 0, w, h), source);
                p.end();
                made = made.convertToFormat(QImage::Format_RGB32);
                if (!cache.isEmpty())
                    store = [userFolder, cache, made, keepStamp] {
                        QDir().mkpath(userFolder);
                        if (saveBmp(cache, made)) keepStamp();
                    };
            }
        } else if (!cache.isEmpty()) {
            // An existing cached file is never overwritten while its shipped
            // picture stays the same.
            store = [userFolder, cache, shipped, cacheCurrent, keepStamp] {
                QDir().mkpath(userFolder);
                // A stale cache is deleted first; a current one is kept because of the existence
                // check.
                if (!cacheCurrent) QFile::remove(cache);
                if (QFileInfo::exists(cache)) return;
                QByteArray bytes;
                if (ReadFileCapped(shipped, kMaxInputFileBytes, &bytes, nullptr) &&
                    WriteFileSafely(cache, bytes, nullptr))
                    keepStamp();
            };
        }
        // When deferred, the shipped BMP is read now for display, and the store runs from a
        // zero-delay timer after the frame.
        if (store && storeLater) {
            if (!fromDoubleSize) made = ReadImageFile(shipped, "BMP");
            QTimer::singleShot(0, std::move(store));
        } else {
            // When run at once, the store runs first and the cache is then read back, falling back
            // to the shipped picture.
            if (store) store();
            if (!fromDoubleSize) {
                if (!cache.isEmpty()) strip = ReadImageFile(cache, "BMP");
                if (strip.isNull()) made = ReadImageFile(shipped, "BMP");
            }
            if (strip.isNull() && !cache.isEmpty()) strip = ReadImageFile(cache, "BMP");
        }
        // A per-user folder that takes no file (or holds a damaged one) still
        // shows the pictures.
        if (strip.isNull()) strip = made;
    }
    // Converted to RGB32 so the raster AND in drawNodePicture can use it.
    m_strip = forRasterAnd(strip);
    // Only groups with an id above 0 have a more cell, so only they load the more picture from the
    // program's size folder.
    if (id > 0) m_morePicture = forRasterAnd(ReadImageFile(program + "Pics/" + size + "/MORE.bmp", "BMP"));
    redraw = 1;
    return !m_strip.isNull();
}

void CKwTBG::PickFromMore(SymbolKey& key) {
    // Without a picker, or for a group without an id, the key is left unchanged.
    if (id <= 0 || !m_context.picker) return;
    // The scale is divided out only when dpiScaled is set; for example, 80-pixel cells at scale 2
    // measure 40, which is over 36, so the large picker is used.
    const float s = dpiScaled != 0 && m_context.uiScale > 0 ? m_context.uiScale : 1.0f;
    const bool large = std::max(cellWidth, cellHeight) / s > 36;
    SymbolKey chosen = key;
    // The key changes only when the picker reports OK.
    if (m_context.picker->pick(*this, large, false, chosen)) key = chosen;
}

bool CKwTBG::ReplaceCellSymbol() {
    // The last hit must be an ordered cell (not the last, more cell) with a visible node, in a
    // group whose order has been loaded.
    if (!m_hasOrder || hitCell < 0 || hitCell > cellCount() - 2 || hitCell >= int(m_order.size()) || !pressedNode)
        return false;
    if (!m_context.picker) return false;
    const float s = dpiScaled != 0 && m_context.uiScale > 0 ? m_context.uiScale : 1.0f;
    const bool large = std::max(cellWidth, cellHeight) / s > 36;
    SymbolKey chosen = pressedNode->key();
    if (!m_context.picker->pick(*this, large, true, chosen)) return false;
    // A choice that is not one of this group's nodes leaves the order unchanged, yet the method
    // still returns true.
    const int position = FindNodeByKey(chosen);
    if (position >= 0) {
        m_order[size_t(hitCell)] = position;
        MapCells();
    }
    redraw = 1;
    return true;
}

QString CKwTBG::UserOrderPath() const {
    if (m_context.userFolder.isEmpty()) return {};
    // For example, id 3 gives the user folder followed by Dat/KwTBNSeq3.dat.
    return m_context.userFolder + QString::asprintf("Dat/KwTBNSeq%d.dat", id);
}

QString CKwTBG::ProgramOrderPath() const {
    if (m_context.programFolder.isEmpty()) return {};
    return m_context.programFolder + QString::asprintf("Dat/KwTBNSeq%d.dat", id);
}

// Archive throws ArchiveException when the bytes run out; entries read before that stay in order.
bool CKwTBG::ReadOrderBytes(const QByteArray& bytes, std::vector<int>& order) {
    try {
        Archive ar(bytes);
        const int32_t n = ar.readI32();
        // The count is capped at the array size; for example, N = 40 with 23 entries reads 23
        // values and ignores the rest.
        const int count = n < 0 ? 0 : int(std::min<int64_t>(n, int64_t(order.size())));
        for (int i = 0; i < count; ++i) order[size_t(i)] = ar.readI32();
    } catch (const ArchiveException&) {
        return false;
    }
    return true;
}

// The same layout that ReadOrderBytes reads: the count, then each entry as an int32.
QByteArray CKwTBG::OrderBytes(const std::vector<int>& order) {
    QByteArray bytes;
    Archive ar(&bytes, Archive::Store);
    ar.writeI32(int32_t(order.size()));
    for (int entry : order) ar.writeI32(entry);
    return bytes;
}

void CKwTBG::LoadGroupOrder() {
    // One entry per cell except the last, more cell, with the identity order as the default.
    const int entries = std::max(0, cellCount() - 1);
    m_order.resize(size_t(entries));
    for (int i = 0; i < entries; ++i) m_order[size_t(i)] = i;
    // The user's own order first; the program's copy gives the order a new
    // user starts with.
    for (const QString& path : {UserOrderPath(), ProgramOrderPath()}) {
        if (path.isEmpty()) continue;
        QByteArray bytes;
        if (!ReadFileCapped(path, kMaxInputFileBytes, &bytes, nullptr)) continue;
        if (!ReadOrderBytes(bytes, m_order)) showMessage(QStringLiteral("failed to open file : ") + path, MB_OK);
        return;
    }
}

bool CKwTBG::SaveGroupOrder() const {
    // Written to the per-user folder: the program's folder is read-only once
    // installed. A file that cannot be written is skipped without a word.
    const QString path = UserOrderPath();
    if (path.isEmpty()) return false;
    // The Dat folder may not exist yet for a new user.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return WriteFileSafely(path, OrderBytes(m_order), nullptr);
}

}  // namespace toliva
