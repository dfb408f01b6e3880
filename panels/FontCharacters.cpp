/*
 * Supplies the character picker with font names, each font's drawable characters, glyph outlines
 * built from a single character, and the grid arithmetic of its scrolling cell view. Names
 * beginning with '*' stand for the program's own font sets: their files are loaded from the
 * program folder into a private collection that the caller owns, and the caller must keep that
 * collection alive while it uses the family. Other names are treated as installed families. When
 * the font engine is unavailable, lookups yield an empty family, and the name list holds only the
 * program sets.
 */
#include "panels/FontCharacters.h"

#include "model/draw/GlyphOutline.h"
#include "platform/gdiplus/Font.h"
#include "platform/gdiplus/Graphics.h"
#include "platform/gdiplus/GraphicsPath.h"

#include <QFontDatabase>

#include <algorithm>

namespace toliva {

namespace {

// The family of a program set: its four files, when they load.
gp::FontFamily ProgramSetFamily(const QString& name, const QString& programFolder,
                                gp::PrivateFontCollection& collection) {
    // The folder is named after the last two characters of the set name, so "*Toliva + 05" reads
    // its files from "Fonts/N_05/".
    const QString folder = programFolder + QStringLiteral("Fonts/N_") + name.right(2) + QLatin1Char('/');
    static const char* const kFiles[] = {"Tolivai.ttf", "Toliva.ttf", "Tolivab.ttf", "Tolivabi.ttf"};
    for (const char* file : kFiles) collection.AddFontFile(folder + QString::fromLatin1(file));
    // If none of the four files loads, the set falls back to an installed family named "Toliva".
    if (collection.GetFamilyCount() > 0) return collection.GetFamily(0);
    return gp::FontFamily(QStringLiteral("Toliva"));
}

}  // namespace

QStringList ProgramFontSetNames() {
    return {QStringLiteral("*Toliva + 00"), QStringLiteral("*Toliva + 05"), QStringLiteral("*Toliva + 10"),
            QStringLiteral("*Toliva + 15")};
}

bool IsProgramFontSetName(const QString& name) { return name.startsWith(QLatin1Char('*')); }

QStringList PickerFontNames() {
    QStringList names = ProgramFontSetNames();
    // Without the font engine, only the program sets can be offered.
    if (!gp::FontEngineAvailable()) return names;
    QStringList installed = QFontDatabase::families();
    installed.removeDuplicates();
    // Duplicates are removed before the case-insensitive sort. Installed families whose names
    // start with '*' are then skipped, because they would be taken for program sets.
    std::sort(installed.begin(), installed.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (const QString& family : installed)
        if (!IsProgramFontSetName(family) && !QFontDatabase::isPrivateFamily(family)) names << family;
    return names;
}

gp::FontFamily PickerFontFamily(const QString& name, const QString& programFolder,
                                gp::PrivateFontCollection& collection) {
    if (name.isEmpty() || !gp::FontEngineAvailable()) return {};
    if (IsProgramFontSetName(name)) return ProgramSetFamily(name, programFolder, collection);
    return gp::FontFamily(name);
}

std::vector<uint16_t> ListFontCharacters(const QString& name, int style, const QString& programFolder) {
    std::vector<uint16_t> codes;
    gp::PrivateFontCollection collection;
    // The program sets all list the characters of the regular size folder.
    const QString listed = IsProgramFontSetName(name) ? QStringLiteral("*Toliva + 00") : name;
    const gp::FontFamily family = PickerFontFamily(listed, programFolder, collection);
    if (!family.IsAvailable()) return codes;
    // Only the low two bits of style choose the face, so style 6 picks face 2.
    const gp::FontFace* face = family.face(style & 3);
    if (!face) return codes;
    // The walk covers code points 0 through 0xFFFE, so every kept code fits in uint16_t.
    for (char32_t code = 0; code <= 0xFFFE; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF) continue;  // halves of pairs are no characters
        // Control codes (tab, line feed, ...) draw nothing and make no symbol,
        // even where a font maps them to a blank glyph.
        if (QChar::category(code) == QChar::Other_Control) continue;
        // A glyph index of 0 is the font's missing-glyph, so only characters the face really maps
        // are listed.
        if (face->glyphFor(code) != 0) codes.push_back(uint16_t(code));
    }
    return codes;
}

bool BuildGlyphFromCharacter(GlyphOutline& glyph, const QString& name, int style, uint16_t code,
                             const QString& programFolder) {
    // Code 0 is rejected before any font is loaded.
    if (code == 0) return false;
    gp::PrivateFontCollection collection;
    const gp::FontFamily family = PickerFontFamily(name, programFolder, collection);
    if (!family.IsAvailable()) return false;
    constexpr float kEmSize = 100.0f;
    const gp::Font font(family, kEmSize, style & 3, gp::UnitPixel);
    if (!font.IsAvailable()) return false;
    gp::StringFormat format;
    format.SetAlignment(gp::StringAlignmentCenter);
    format.SetLineAlignment(gp::StringAlignmentNear);
    const QString text{QChar(char16_t(code))};
    gp::RecordingGraphics scratch;
    gp::RectF box;
    if (scratch.MeasureString(text, font, gp::RectF{}, format, &box) != gp::Ok) return false;
    // The negated comparisons also reject a NaN size, not just zero or negative ones.
    if (!(box.width > 0) || !(box.height > 0)) return false;
    // The measured box is placed with its centre on the origin. (Measured
    // centred on a point, its own x is already -w / 2: the box is laid out
    // from its size alone, so that no alignment offset counts twice.)
    gp::GraphicsPath path;
    path.AddString(text, family, style & 3, kEmSize, gp::RectF{-box.width / 2, -box.height / 2, box.width, box.height},
                   format);
    SetGlyphFromPath(glyph, path);
    glyph.charCode = int16_t(code);
    // The width is stored whole. The height is split evenly between m[1] and m[2], because the
    // outline was centred on the origin.
    glyph.m[0] = box.width;
    glyph.m[1] = box.height / 2;
    glyph.m[2] = box.height / 2;
    return true;
}

// Returns the first printable, non-space code; falls back to 0 when there is none, including for
// an empty list.
int FirstVisibleCharacter(const std::vector<uint16_t>& codes) {
    for (size_t i = 0; i < codes.size(); ++i) {
        const QChar c(static_cast<char16_t>(codes[i]));
        if (c.isPrint() && !c.isSpace()) return int(i);
    }
    return 0;
}

// An empty list gives 0; otherwise the index is clamped into range, so index 9 with a count of 5
// gives 4.
int ClampChosenIndex(int index, int count) {
    if (count <= 0) return 0;
    return std::clamp(index, 0, count - 1);
}

// The division rounds up, so a partly filled last row still counts as a row.
int CharacterScroll::rowCount() const { return count <= 0 ? 0 : (count + kColumns - 1) / kColumns; }

// The furthest position puts the last row at the bottom of the view. It is 0 when every row
// already fits.
int CharacterScroll::maxPosition() const { return std::max(0, rowCount() - visibleRows); }

// Returns false when the clamped row equals the current position, so callers redraw only when the
// view really moved.
bool CharacterScroll::scrollTo(int row) {
    const int clamped = std::clamp(row, 0, maxPosition());
    if (clamped == position) return false;
    position = clamped;
    return true;
}

int CharacterScroll::indexOfCell(int cell) const {
    if (cell < 0 || cell >= kColumns * visibleRows) return -1;
    // The index is computed in long long so that large positions cannot overflow int before the
    // comparison with count.
    const long long index = (long long)position * kColumns + cell;
    return index < count ? int(index) : -1;
}

int CharacterScroll::cellOfIndex(int index) const {
    if (index < 0 || index >= count) return -1;
    const long long cell = (long long)index - (long long)position * kColumns;
    // Returns -1 for an index that is scrolled above or below the visible cells.
    return cell >= 0 && cell < (long long)kColumns * visibleRows ? int(cell) : -1;
}

int PickerVisibleRows(int logicalDpiY, int cellSize, int workAreaHeight, int chromeHeight) {
    // Sets 12 rows per 96 dpi, so 144 dpi gives 18. With a work area of 800, chrome of 200 and
    // cells of 40, the fit is (800 - 200 - 1) / 40 = 14, which caps the rows at 14. The result is
    // never below 1.
    int rows = 12 * std::max(logicalDpiY, 1) / 96;
    if (cellSize > 0 && workAreaHeight > 0) {
        const int fit = (workAreaHeight - chromeHeight - 1) / cellSize;
        rows = std::min(rows, fit);
    }
    return std::max(rows, 1);
}

}  // namespace toliva
