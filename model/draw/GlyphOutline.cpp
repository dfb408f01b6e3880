/*
 * Keeps vector glyph records, reads and writes them in their archive form, and draws and edits
 * them. Each record holds points and point types as the stored truth; its drawing path is built
 * from them by buildPath after every load, copy or edit and rebuilt on demand when absent. Copying
 * and comparing both go through the stored bytes, so they cover exactly the fields an archive
 * holds. Every load checks counts against the bytes left and values against kMaxGlyphUnits and
 * kMaxGlyphScale, and every edit clamps into those same bounds, so an edited glyph can still be
 * stored and read back.
 */
#include "GlyphOutline.h"

#include "platform/Archive.h"
#include "platform/gdiplus/Graphics.h"
#include "platform/gdiplus/Matrix.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <new>

namespace toliva {

namespace {

// Bytes of one stored point: float32 x (4) + float32 y (4) + uint8 type (1) = 9.
constexpr qint64 kPointBytes = 9;
// Bytes of a record with no points: count 4 + five metrics 20 + scale 4 + stroke flag 4 + colour 4
// + character code 2 = 38.
constexpr qint64 kFixedRecordBytes = 38;

// Points the record really holds: its count, unless its arrays are shorter.
size_t heldPoints(const GlyphOutline& g) {
    // A zero or negative count holds nothing. Otherwise the smallest of the three wins: count 10
    // with 8 points and 9 types gives 8.
    if (g.count <= 0) return 0;
    return std::min({size_t(g.count), g.points.size(), g.types.size()});
}

void buildPath(GlyphOutline& g) {
    // Reset first, so a record without points is left with no path rather than an old one.
    g.path.reset();
    const size_t n = heldPoints(g);
    if (n == 0) return;
    try {
        g.path = std::make_unique<gp::GraphicsPath>(g.points.data(), g.types.data(), int(n), gp::FillModeAlternate);
    } catch (const std::bad_alloc&) {
        // With no path, DrawGlyph draws nothing; EnsureGlyphOwnPath tries the build again on its
        // next call.
        g.path.reset();  // drawn as nothing
    }
}

void storeGlyph(const GlyphOutline& g, Archive& ar) {
    const size_t n = heldPoints(g);
    // The stored count is the held point count, not the count field, so a reload makes count match
    // the arrays.
    ar.writeI32(int32_t(n));
    for (size_t i = 0; i < n; ++i) {
        ar.writeF32(g.points[i].x);
        ar.writeF32(g.points[i].y);
        ar.writeU8(g.types[i]);
    }
    for (float v : g.m) ar.writeF32(v);
    ar.writeF32(g.scale);
    ar.writeI32(g.strokeOnly);
    ar.writeU32(g.colour);
    ar.writeI16(g.charCode);
}

void loadGlyph(GlyphOutline& g, Archive& ar) {
    // Cleared first, so a record whose read fails holds no points.
    ClearGlyph(g);
    const int32_t n = ar.readI32();
    // Checked before the vectors are sized: a count of a billion with 90 bytes left throws here
    // instead of allocating.
    ar.requireItems(n, kPointBytes);  // negative or more than the bytes left: nothing allocated
    std::vector<gp::PointF> points(static_cast<size_t>(n));
    std::vector<uint8_t> types(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        points[i].x = ar.readF32();
        points[i].y = ar.readF32();
        types[i] = ar.readU8();
    }
    float metrics[5];
    for (float& v : metrics) v = ar.readF32();
    const float scale = ar.readF32();
    // A glyph is drawn at the font size (100 units); numbers far outside any
    // drawing, or not numbers at all, mark a damaged record: they would lay
    // an equation out to an infinite size.
    const auto usable = [](float v, float bound) { return std::isfinite(v) && std::fabs(v) <= bound; };
    // Every value is checked before anything is assigned to g, so a rejected record keeps no
    // half-read points.
    for (const gp::PointF& p : points)
        if (!usable(p.x, kMaxGlyphUnits) || !usable(p.y, kMaxGlyphUnits))
            throw ArchiveException(ArchiveException::BadFormat, "glyph point out of range");
    for (float v : metrics)
        if (!usable(v, kMaxGlyphUnits))
            throw ArchiveException(ArchiveException::BadFormat, "glyph metric out of range");
    if (!usable(scale, kMaxGlyphScale))
        throw ArchiveException(ArchiveException::BadFormat, "glyph scale out of range");
    g.count = n;
    g.points = std::move(points);
    g.types = std::move(types);
    // The path is built only once the points are known to be in range.
    buildPath(g);
    std::copy(std::begin(metrics), std::end(metrics), g.m);
    g.scale = scale;
    g.strokeOnly = ar.readI32();
    g.colour = ar.readU32();
    g.charCode = ar.readI16();
}

QByteArray storedBytes(const GlyphOutline& g) {
    QByteArray bytes;
    Archive ar(&bytes, Archive::Store);
    storeGlyph(g, ar);
    return bytes;
}

// The member pointer picks the coordinate, so one loop serves both means; a record without held
// points gives 0, e.g. y values 10 and 30 give 20.
double mean(const GlyphOutline& g, float gp::PointF::*coord) {
    const size_t n = heldPoints(g);
    if (n == 0) return 0;
    double sum = 0;
    for (size_t i = 0; i < n; ++i) sum += g.points[i].*coord;
    return sum / double(n);
}

// Keeps a coordinate an edit computed within what a stored record may hold,
// so that the glyph can be copied and saved again.
float withinGlyphUnits(float v) {
    // Edits can yield non-finite values, such as a shear near 90 degrees; NaN becomes 0 and
    // infinities are clamped to the bound.
    if (std::isnan(v)) return 0.0f;
    return std::clamp(v, -kMaxGlyphUnits, kMaxGlyphUnits);
}

// Replaces one coordinate of every held point, then rebuilds the path.
template <typename F>
void editPoints(GlyphOutline& g, F&& edit) {
    const size_t n = heldPoints(g);
    if (n == 0) return;
    for (size_t i = 0; i < n; ++i) {
        // Only the held points are edited; points beyond them are neither edited nor stored.
        edit(g.points[i]);
        g.points[i].x = withinGlyphUnits(g.points[i].x);
        g.points[i].y = withinGlyphUnits(g.points[i].y);
    }
    buildPath(g);
}

}  // namespace

// Defaulted here so that the unique_ptr member's GraphicsPath is a complete type.
GlyphOutline::GlyphOutline() = default;

GlyphOutline::~GlyphOutline() = default;

void ClearGlyph(GlyphOutline& glyph) {
    glyph.points = {};
    glyph.types = {};
    glyph.path.reset();
}

void SerializeGlyph(GlyphOutline& glyph, Archive& ar) {
    if (ar.isStoring()) storeGlyph(glyph, ar);
    else loadGlyph(glyph, ar);
}

void CopyGlyph(GlyphOutline& destination, const GlyphOutline& source) {
    // The load checks the same bounds as a file read, and the copy takes only held points.
    const QByteArray bytes = storedBytes(source);  // taken first: source may be destination
    Archive ar(bytes);
    loadGlyph(destination, ar);
}

// The path and any count beyond the held points do not take part, since neither is stored.
bool GlyphsEqual(const GlyphOutline& a, const GlyphOutline& b) { return storedBytes(a) == storedBytes(b); }

// A new record stores no points, zero metrics, scale 1, stroke flag 0, colour 0 and character code
// 0.
bool GlyphIsEmptyRecord(const GlyphOutline& glyph) { return GlyphsEqual(glyph, GlyphOutline()); }

void SetGlyphFromPath(GlyphOutline& glyph, const gp::GraphicsPath& path) {
    ClearGlyph(glyph);
    glyph.points = path.points();
    glyph.types = path.types();
    // The count follows the taken points, so every point is held.
    glyph.count = int32_t(glyph.points.size());
    buildPath(glyph);
}

void EnsureGlyphOwnPath(GlyphOutline& glyph) {
    if (!glyph.path) buildPath(glyph);
}

void GetGlyphPath(GlyphOutline& glyph, gp::GraphicsPath& target, float sizePercent, float angleDegrees) {
    EnsureGlyphOwnPath(glyph);
    target.Reset();
    if (glyph.path) target.AddPath(*glyph.path, false);
    gp::Matrix m;
    if (angleDegrees != 0) m.Rotate(angleDegrees);
    // A scale of 2 at sizePercent 50 gives factor 1, so no scaling is added; rotation and scaling
    // are about the glyph-unit origin.
    const float factor = glyph.scale * sizePercent / 100.0f;
    if (factor != 1.0f) m.Scale(factor, factor);
    target.Transform(m);
}

void DrawGlyph(gp::Graphics& graphics, gp::ARGB colour, bool useColour, bool outline, GlyphOutline& glyph) {
    EnsureGlyphOwnPath(glyph);
    if (!glyph.path) return;
    // The record's COLORREF is converted to ARGB only when no colour is given.
    const gp::ARGB c = useColour ? colour : gp::ArgbFromColorref(glyph.colour);
    if (glyph.strokeOnly != 0) {
        graphics.DrawPath(gp::Pen{c, 3.125f * glyph.scale}, *glyph.path);
        return;
    }
    graphics.FillPath(c, *glyph.path);
    if (outline) graphics.DrawPath(gp::Pen{c, 4.0f * glyph.scale}, *glyph.path);
}

float GlyphMeanX(const GlyphOutline& glyph) { return float(mean(glyph, &gp::PointF::x)); }

float GlyphMeanY(const GlyphOutline& glyph) { return float(mean(glyph, &gp::PointF::y)); }

// Each point moves sideways by tan(angle) times its height from the mean: at 45 degrees a point 10
// units below the mean moves 10 units, while points at the mean stay.
void ShearGlyph(GlyphOutline& glyph, double angleRadians) {
    const double my = mean(glyph, &gp::PointF::y);
    const double t = std::tan(angleRadians);
    editPoints(glyph, [&](gp::PointF& p) { p.x = float(p.x + t * (p.y - my)); });
}

void FlipGlyphVertical(GlyphOutline& glyph) {
    const double my = mean(glyph, &gp::PointF::y);
    // Mirrors about the mean height: with mean 20, y 10 becomes 30.
    editPoints(glyph, [&](gp::PointF& p) { p.y = float(2 * my - p.y); });
}

void FlipGlyphHorizontal(GlyphOutline& glyph) {
    const double mx = mean(glyph, &gp::PointF::x);
    editPoints(glyph, [&](gp::PointF& p) { p.x = float(2 * mx - p.x); });
}

void ClearGlyphList(GlyphList& list) {
    while (!list.empty()) list.pop_back();
}

void ReadGlyphList(Archive& ar, GlyphList& list, bool clearFirst, bool* partial) {
    if (clearFirst) ClearGlyphList(list);
    // Set before reading, so every early exit (a negative count, a read error) reports a partial
    // read.
    if (partial) *partial = true;
    try {
        const int32_t n = ar.readI32();
        if (n < 0) return;
        if (n == 0) {
            if (partial) *partial = false;
            return;
        }
        // Every record takes at least the fixed bytes, so the bytes left bound
        // how many can follow, whatever the count claims.
        const qint64 possible = std::min<qint64>(n, ar.bytesLeft() / kFixedRecordBytes);
        list.reserve(list.size() + size_t(possible));
        for (int32_t i = 0; i < n; ++i) {
            auto glyph = std::make_unique<GlyphOutline>();
            // A record that throws stays in its local pointer and is freed, never pushed.
            loadGlyph(*glyph, ar);
            list.push_back(std::move(glyph));
        }
        if (partial) *partial = false;
    } catch (const ArchiveException&) {
        // The records read in full stay; the damaged one is dropped.
    } catch (const FileException&) {
    }
}

bool ReadGlyphListFile(GlyphList& list, const QString& path, bool clearFirst, bool* partial) {
    // Only opening is guarded; ReadGlyphList handles its own read errors, so true is returned even
    // after a partial read.
    std::unique_ptr<Archive> ar;
    try {
        ar = std::make_unique<Archive>(Archive::openFile(path, Archive::Load));
    } catch (const FileException&) {
        return false;
    }
    ReadGlyphList(*ar, list, clearFirst, partial);
    return true;
}

QByteArray GlyphRecordBytes(const GlyphOutline& glyph) { return storedBytes(glyph); }

bool WriteGlyphListFile(const GlyphList& list, const QString& path, QString* reason) {
    try {
        Archive ar = Archive::openFile(path, Archive::Store);
        // The count written is the list size, including null entries.
        ar.writeI32(int32_t(list.size()));
        const GlyphOutline empty;
        // A null entry is written as an empty record, so the count matches the records that
        // follow.
        for (const auto& glyph : list) storeGlyph(glyph ? *glyph : empty, ar);
        ar.close();
        return true;
    } catch (const FileException& e) {
        if (reason) *reason = e.reason();
        return false;
    } catch (const ArchiveException& e) {
        if (reason) *reason = QString::fromUtf8(e.what());
        return false;
    }
}

}  // namespace toliva
