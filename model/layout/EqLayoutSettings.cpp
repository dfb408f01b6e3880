/*
 * Writes and reads one equation's style record through an Archive, and supplies the built-in and
 * per-user defaults. A write stamps the current version into the options and stores the fields in
 * a fixed order, which a read must follow exactly. A read fills a copy, applies version-based
 * clamps, replaces out-of-bounds values with defaults, and only then swaps the copy in and sets up
 * the equation's fonts. The file helpers wrap this in Archive open and close, turning the two
 * exception kinds into return values and notes.
 */
#include "EqLayoutSettings.h"

#include "EqFonts.h"
#include "EqSpacing.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqNotes.h"
#include "platform/AppContext.h"
#include "platform/Archive.h"

#include <cmath>

namespace toliva {
namespace {

// Used both by SetDefaultLayoutSettings and as the replacement for an unusable size in a read
// record.
constexpr float kDefaultFontSize = 12.0f;
constexpr float kDefaultSize2 = 3.0f;

// Indexed by the Spacing constants. replaceUnusableValues also takes a slot's replacement from
// here, index by index.
constexpr std::array<float, 64> kDefaultSpacing = {
    0.5f,  0.02f, 0.15f, 0.1f,  0.8f, 0.0f,  0.0f,  0.56f, -0.06f, 0.08f, 0.08f, -0.06f, 0.25f, 0.0f, 0.15f, 0.45f,
    0.05f, 0.15f, 2.2f,  0.0f,  0.0f, 0.0f,  0.0f,  1.7f,  0.0f,   0.8f,  0.2f,  0.8f,   0.25f, 0.0f, 0.0f,  1.0f,
    0.1f,  0.1f,  0.1f,  0.4f,  0.0f, 0.7f,  0.1f,  0.1f,  0.0f,   0.08f, 0.0f,  0.12f,  0.12f, 0.1f, 0.1f,  5.0f,
    0.1f,  0.02f, 0.05f, 0.04f, 1.0f, 0.05f, 1.12f, 1.2f,  1.3f,   0.8f,  0.0f,  0.0f,   0.0f,  0.0f, 0.0f,  0.0f};

// Only the first eleven options are given; the rest are zero, so OptVersion stays 0 in the
// defaults until a write stamps it.
constexpr std::array<uint8_t, 32> kDefaultOptions = {1, 1, 0, 2, 0, 0, 9, 1, 1, 1, 2};

constexpr std::array<int32_t, 8> kDefaultInts = {0, 1, 1, 0, 0, 1, 1, 1};

constexpr std::array<gp::ARGB, 16> kDefaultColours = {
    0xFFB22222, 0xFF404080, 0xFF000000, 0xFF0000F0, 0xFFB300B3, 0xFFFF0000, 0xFF800080, 0xFFC14E61,
    0xFF0020F0, 0xFF228B22, 0xFFE0E0E0, 0xFF8A2BE2, 0xFF2E8B57, 0xFFF000F0, 0xFF000000, 0xFFFFFFFF};

// The phantom colour given to records written before version 2.
constexpr gp::ARGB kOldPhantomColour = 0xFFD3D3D3;

float clampTo(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// std::isfinite makes NaN and infinity fail, as well as values outside the bounds.
bool within(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }

// Values a damaged or hand-made record may hold that layout cannot work with
// (after the clamps, which settle what they cover).
void replaceUnusableValues(EqLayoutSettings& s) {
    if (!within(s.fontSize, kMinStyleFontSize, kMaxStyleFontSize)) s.fontSize = kDefaultFontSize;
    if (!within(s.size2, kMinStyleFontSize, kMaxStyleFontSize)) s.size2 = kDefaultSize2;
    for (size_t i = 0; i < s.spacing.size(); ++i)
        if (!within(s.spacing[i], -kMaxStyleSpacing, kMaxStyleSpacing)) s.spacing[i] = kDefaultSpacing[i];
}

// Runs before replaceUnusableValues. A NaN passes every comparison here unchanged and is then
// replaced by its default. A script widen of 1.5 becomes 1.2, and 0.9 becomes 1.0.
void applyClamps(EqLayoutSettings& s) {
    auto& sp = s.spacing;
    if (sp[SpacingNestedFractionScale] < 0.5f) sp[SpacingNestedFractionScale] = 0.8f;
    if (sp[SpacingIntegralStep] < 0.1f) sp[SpacingIntegralStep] = 0.1f;
    sp[SpacingScriptWiden] = clampTo(sp[SpacingScriptWiden], 1.0f, 1.2f);
    sp[SpacingNestedBracketGrow] = clampTo(sp[SpacingNestedBracketGrow], 1.0f, 1.6f);
    if (sp[SpacingSideLimitOperatorSize] < 1.0f) sp[SpacingSideLimitOperatorSize] = 1.3f;

    // The version is the one stored in the record being read, not the current one.
    const uint8_t version = s.options[EqLayoutSettings::OptVersion];
    if (version < 2) s.colours[EqLayoutSettings::ColourPhantom] = kOldPhantomColour;
    if (version < 14) sp[SpacingSmallGroupScale] = 0.8f;
}

// Where the notes of a call go: the caller's list, else the equation's.
EqNotes* notesFor(EqModel* equation, EqNotes* notes) {
    // The caller's list takes precedence; with neither a list nor an equation, no note is kept.
    if (notes) return notes;
    return equation ? &EquationFonts(equation).notes : nullptr;
}

void writeRecord(EqLayoutSettings& s, Archive& ar) {
    // Stamping the version here is why writing modifies s. Colours are stored as COLORREF and
    // converted back on read.
    s.options[EqLayoutSettings::OptVersion] = EqLayoutSettings::kVersion;
    ar.writeString(s.fontName);
    ar.writeString(s.fontName2);
    ar.writeF32(s.fontSize);
    ar.writeF32(s.size2);
    for (float f : s.spacing) ar.writeF32(f);
    ar.writeBytes(s.options.data(), qint64(s.options.size()));
    for (int32_t v : s.ints) ar.writeI32(v);
    for (gp::ARGB c : s.colours) ar.writeU32(gp::ColorrefFromArgb(c));
}

// Reads into a copy so that a failed read leaves the caller's record as it was.
void readRecord(EqLayoutSettings& s, Archive& ar, EqModel* equation) {
    // Whatever the Archive throws part-way through leaves s untouched, because only r has been
    // filled.
    EqLayoutSettings r = s;
    r.fontName = ar.readString();
    r.fontName2 = ar.readString();
    r.fontSize = ar.readF32();
    r.size2 = ar.readF32();
    for (float& f : r.spacing) f = ar.readF32();
    ar.readBytes(r.options.data(), qint64(r.options.size()));

    // This note is added before the ints and colours are read, so it stays even if a later read
    // throws.
    if (equation && equation->warnNewerVersion && r.options[EqLayoutSettings::OptVersion] > EqLayoutSettings::kVersion)
        EquationFonts(equation).notes.add(EqNoteKind::NewerVersion);

    for (int32_t& v : r.ints) v = ar.readI32();
    for (gp::ARGB& c : r.colours) c = gp::ArgbFromColorref(ar.readU32());

    // The clamps must come first: they test version-specific slots that the bounds check would
    // otherwise see already replaced.
    applyClamps(r);
    replaceUnusableValues(r);
    s = std::move(r);
    if (equation) SetupEquationFonts(equation);
}

enum class FileRead { Ok, CannotOpen, Damaged };

// A FileException means the file could not be opened, and an ArchiveException means its contents
// are damaged. Any other exception propagates to the caller.
FileRead readFile(EqModel* equation, const QString& path, EqLayoutSettings& s) {
    try {
        Archive ar = Archive::openFile(path, Archive::Load);
        SerializeLayoutSettings(s, ar, equation);
        return FileRead::Ok;
    } catch (const FileException&) {
        return FileRead::CannotOpen;
    } catch (const ArchiveException&) {
        return FileRead::Damaged;
    }
}

}  // namespace

EqLayoutSettings::EqLayoutSettings() { colours.fill(0xFF000000); }

void SetDefaultLayoutSettings(EqLayoutSettings& s) {
    s.fontName = QStringLiteral("Times New Roman");
    s.fontName2 = QStringLiteral("Times New Roman");
    s.fontSize = kDefaultFontSize;
    s.size2 = kDefaultSize2;
    s.spacing = kDefaultSpacing;
    s.options = kDefaultOptions;
    s.ints = kDefaultInts;
    s.colours = kDefaultColours;
}

void SerializeLayoutSettings(EqLayoutSettings& s, Archive& ar, EqModel* equation) {
    if (ar.isStoring()) writeRecord(s, ar);
    else readRecord(s, ar, equation);
}

bool ReadLayoutSettingsFile(EqModel* equation, const QString& path, EqLayoutSettings& s, EqNotes* notes) {
    switch (readFile(equation, path, s)) {
    case FileRead::Ok: return true;
    case FileRead::CannotOpen: return false;
    case FileRead::Damaged:
        if (EqNotes* to = notesFor(equation, notes)) to->add(EqNoteKind::DamagedFile, path);
        return false;
    }
    // Reached only for a value outside the three enumerators.
    return false;
}

bool WriteLayoutSettingsFile(EqModel* equation, const QString& path, EqLayoutSettings& s) {
    try {
        Archive ar = Archive::openFile(path, Archive::Store);
        SerializeLayoutSettings(s, ar, equation);
        // close sits inside the try, so a FileException thrown while closing also gives false. An
        // ArchiveException is not caught here.
        ar.close();
        return true;
    } catch (const FileException&) {
        return false;
    }
}

QString UserLayoutSettingsPath() {
    AppContext& context = app();
    // Creates the per-user folders on first use. The file name is appended directly, so the folder
    // string must already end in a separator.
    if (context.userFolder.isEmpty()) context.createUserFolders();
    return context.userFolder + QStringLiteral("KwELayout.dat");
}

bool LoadUserLayoutDefaults(EqModel* equation, EqLayoutSettings& s, EqNotes* notes) {
    const QString path = UserLayoutSettingsPath();
    const FileRead result = readFile(equation, path, s);
    if (result == FileRead::Ok) return true;
    // A file that cannot be opened adds no note; either failure falls back to the built-in
    // defaults below.
    if (result == FileRead::Damaged)
        if (EqNotes* to = notesFor(equation, notes)) to->add(EqNoteKind::DamagedDefaults, path);
    SetDefaultLayoutSettings(s);
    if (equation) SetupEquationFonts(equation);
    return false;
}

}  // namespace toliva
