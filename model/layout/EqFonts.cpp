/*
 * Gives each equation its own set of font families and decides which family draws each character.
 * SetupEquationFonts fills the equation's shared EqFontState from its style. ChooseFamily and the
 * Use*Family calls then set currentFamily, which MeasureGlyph and the layout read as the family of
 * the next element. Families are interned once for the whole run, so the state holds plain
 * pointers into a process-wide table and resetting the state never frees a family. When no font
 * engine exists yet, setup waits and the first call that needs fonts performs it.
 */
#include "EqFonts.h"

#include "EqSpacing.h"
#include "model/tree/EqModel.h"

#include "platform/Folders.h"
#include "platform/Utilities.h"
#include "platform/gdiplus/FontMap.h"
#include "platform/gdiplus/Graphics.h"
#include "platform/gdiplus/GraphicsPath.h"

#include <cmath>
#include <map>
#include <mutex>

namespace toliva {
namespace {

const QString kMathFamilyName = QStringLiteral("Toliva");
const QString kSerifFamilyName = QStringLiteral("Times New Roman");

// Characters that only the math family has.
constexpr uint16_t kMathOnlyCodes[] = {0x2111, 0x2118, 0x2135, 0x211C, 0x2207, 0x2A3F, 0xF0FE};
// Characters the math family draws in a form unlike the serif text: the
// math family's vertical bar stands on the baseline, where the bar of an
// absolute value must reach below it like the parentheses beside it.
constexpr uint16_t kSerifInMath[] = {0x03D0, 0x007C};

// Used by ChooseFamily to send these codes to the serif family even when the main kind is the math
// family.
bool isSerifInMath(uint16_t code) {
    for (uint16_t c : kSerifInMath)
        if (c == code) return true;
    return false;
}

// A function-local static, so the override exists before its first use; empty means the folder
// beside the program.
QString& fontFolderOverride() {
    static QString folder;
    return folder;
}

// Prefers the named serif family and falls back to the generic serif family; null only when
// neither is available.
const EqFont* serifFallback() {
    if (const EqFont* f = InternFont(gp::FontFamily(kSerifFamilyName))) return f;
    return InternFont(gp::FontFamily::GenericSerif());
}

// Families of the style wait until a font engine exists; the first use of
// the equation's fonts then sets them up.
void ensureFonts(EqModel* eq) {
    // Does nothing once setup has run, and keeps waiting while there is still no engine, so any
    // Use*Family or ChooseFamily call may come first.
    if (eq->fontsPending && gp::FontEngineAvailable()) SetupEquationFonts(eq);
}

bool isMathOnly(uint16_t code) {
    for (uint16_t c : kMathOnlyCodes)
        if (c == code) return true;
    return false;
}

// Installed families, by the names the font table gives them, that draw what
// the equation's own families lack: a serif, a sans-serif and a monospace
// face with Greek, Cyrillic and symbols, then a face with CJK ideographs,
// kana and Hangul.
const char* const kSerifFallback = "serif";
const char* const kSansFallback = "Segoe UI";
const char* const kMonoFallback = "Consolas";
const char* const kCJKFallback = "Microsoft YaHei";

// Null or unavailable families never match, so callers may pass families that failed to load.
bool familyHas(const EqFont* f, char32_t code) {
    if (!f || !f->family.IsAvailable()) return false;
    // A face of the family that lacks a character draws it with another face
    // of the family, so any face will do.
    for (int style = gp::FontStyleRegular; style <= gp::FontStyleBoldItalic; ++style) {
        const gp::FontFace* face = f->family.face(style);
        if (face && face->glyphFor(code) != 0) return true;
    }
    // Characters that no face of the family holds may still be found among the authored glyphs
    // kept under the family's name.
    return gp::FindAuthoredGlyph(f->family.GetFamilyName(), code) != nullptr;
}

// Runs once per font state; names that are not installed are skipped, so the list may hold fewer
// than four families or none. Releasing the equation's fonts clears the flag, so the search runs
// again.
void findFallbackFamilies(EqFontState& st) {
    if (st.fallbackFamiliesFound) return;
    st.fallbackFamiliesFound = true;
    for (const char* name : {kSerifFallback, kSansFallback, kMonoFallback, kCJKFallback})
        if (const EqFont* f = InternFont(gp::FontFamily(QString::fromLatin1(name)))) st.fallbackFamilies.push_back(f);
}

}  // namespace

namespace {

const EqFont* findFamilyWithCharacter(EqFontState& st, const EqFont* family, char32_t code) {
    if (familyHas(family, code)) return family;
    findFallbackFamilies(st);
    std::vector<const EqFont*> order;
    // Sans-serif and monospace text stays in its kind of face where it can.
    if (family == st.sansFamily || family == st.monoFamily) {
        // For example, a monospace family that lacks a character first tries the installed
        // monospace face, before the math family.
        const char* first = family == st.monoFamily ? kMonoFallback : kSansFallback;
        order.push_back(InternFont(gp::FontFamily(QString::fromLatin1(first))));
    }
    // Then come the equation's math and serif families, then the installed fallbacks in table
    // order; the first that has the character wins.
    order.push_back(st.mathFamily);
    order.push_back(st.serifFamily);
    order.insert(order.end(), st.fallbackFamilies.begin(), st.fallbackFamilies.end());
    // The asked family was already tested, so it is skipped; null entries come from names that are
    // not installed.
    for (const EqFont* f : order)
        if (f && f != family && familyHas(f, code)) return f;
    // No family has the character, so the asked family keeps it.
    return family;
}

}  // namespace

const EqFont* FamilyWithCharacter(EqModel* eq, const EqFont* family, char32_t code) {
    // Codes below 0x20 are never replaced, and without an equation or a family there is nothing to
    // search.
    if (!eq || !family || code < 0x20) return family;
    EqFontState& st = EquationFonts(eq);
    // One slot per low byte: 'A' (0x41) and code 0x141 share slot 0x41, so the slot holds only the
    // last of the two asked.
    EqFontState::FamilyAnswer& known = st.familyAnswers[code & 0xFF];
    // The stored answer counts only when both the asked family and the full code match; otherwise
    // the search runs and overwrites the slot.
    if (known.asked != family || known.code != code) known = {family, code, findFamilyWithCharacter(st, family, code)};
    return known.answer;
}

// Unavailable families return null before locking, so callers must handle null.
const EqFont* InternFont(const gp::FontFamily& family) {
    if (!family.IsAvailable()) return nullptr;
    // The table is shared by every equation, so lookups and insertions are serialised. Entries are
    // never erased, which keeps every returned pointer valid for the rest of the run.
    static std::mutex mutex;
    static std::map<QString, std::unique_ptr<EqFont>> fonts;
    std::lock_guard<std::mutex> lock(mutex);
    // Keyed by family.key(): two FontFamily objects with the same key give the same EqFont
    // pointer.
    std::unique_ptr<EqFont>& slot = fonts[family.key()];
    if (!slot) slot = std::make_unique<EqFont>(EqFont{family});
    return slot.get();
}

// Created lazily and held through a shared_ptr, so callers may ask for it before any setup.
EqFontState& EquationFonts(EqModel* eq) {
    if (!eq->fonts) eq->fonts = std::make_shared<EqFontState>();
    return *eq->fonts;
}

QString PrivateFontFolder() {
    QString folder = fontFolderOverride();
    if (folder.isEmpty()) return programFolder() + QStringLiteral("Fonts/");
    // An override such as "/tmp/fonts" becomes "/tmp/fonts/", so file names can be appended
    // directly.
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

void SetPrivateFontFolder(const QString& folder) { fontFolderOverride() = folder; }

QStringList MathFontFiles(int sizeMode) {
    // For example, sizeMode 2 gives the four files under N_10/; 0, a negative mode or one above 3
    // gives N_00/.
    const char* sub = sizeMode == 1 ? "N_05/" : sizeMode == 2 ? "N_10/" : sizeMode == 3 ? "N_15/" : "N_00/";
    const QString folder = PrivateFontFolder() + QLatin1String(sub);
    QStringList files;
    for (const char* name : {"Tolivai.ttf", "Toliva.ttf", "Tolivab.ttf", "Tolivabi.ttf"})
        files << folder + QLatin1String(name);
    return files;
}

EqNotes TakeEquationNotes(EqModel* eq) { return eq->fonts ? eq->fonts->notes.take() : EqNotes(); }

bool HasEquationNotes(const EqModel* eq) { return eq->fonts && !eq->fonts->notes.empty(); }

// Replacing the whole state clears every family, collection, fallback list and cached
// FamilyWithCharacter answer in one step; only the notes survive, moved out first and back
// afterwards.
void ReleaseEquationFonts(EqModel* eq) {
    if (!eq->fonts) return;
    EqNotes notes = eq->fonts->notes.take();
    *eq->fonts = EqFontState();
    eq->fonts->notes = std::move(notes);
}

void SetupEquationFonts(EqModel* eq) {
    // The equation is marked for layout whether or not the fonts can load now.
    eq->needsLayout = 1;
    if (!gp::FontEngineAvailable()) {
        // Without an engine the old families are dropped, and fontsPending makes ensureFonts redo
        // this setup on first use.
        ReleaseEquationFonts(eq);
        eq->fontsPending = true;
        return;
    }
    eq->fontsPending = false;
    // Must come before loading: LoadPrivateFamily returns at once when the family pointer is
    // already set, so without this release the math family would not reload for a new size mode.
    ReleaseEquationFonts(eq);
    EqFontState& st = EquationFonts(eq);
    const EqLayoutSettings& s = eq->settings;
    st.stringFormat.SetAlignment(gp::StringAlignmentCenter);
    st.stringFormat.SetLineAlignment(gp::StringAlignmentNear);
    eq->fontKinds[FontKindMain] = eq->fontKinds[FontKindSecond] = eq->fontKinds[FontKindText] = FontKindNamed;

    // On failure mathFamily becomes the serif fallback and a missing-font note is added, so the
    // main kind can still draw.
    const bool mathLoaded = LoadPrivateFamily(MathFontFiles(s.options[EqLayoutSettings::OptFontSizeMode]),
                                              st.mathCollection, &st.mathFamily, &st.notes);
    st.serifFamily = serifFallback();

    QString mainName;
    QString secondName;
    SplitAtBar(s.fontName, &mainName, &secondName);

    // The math kind is chosen by name or when ints[6] is nonzero; if the math files did not load,
    // the main kind becomes serif.
    if (mainName == kMathFamilyName || s.ints[6] != 0) {
        eq->fontKinds[FontKindMain] = mathLoaded ? FontKindMath : FontKindSerif;
    } else if (mainName != kSerifFamilyName) {
        // May be null when the named family is not installed; ChooseFamily then uses the serif
        // family while the kind stays Named.
        st.userFamily = InternFont(gp::FontFamily(mainName));
        eq->fontKinds[FontKindMain] = FontKindNamed;
    } else {
        eq->fontKinds[FontKindMain] = FontKindSerif;
    }

    // No second name means the second kind follows the math family.
    if (secondName.isEmpty()) {
        eq->fontKinds[FontKindSecond] = FontKindMath;
    } else if (secondName != kSerifFamilyName) {
        st.secondFamily = InternFont(gp::FontFamily(secondName));
        eq->fontKinds[FontKindSecond] = FontKindNamed;
    } else {
        eq->fontKinds[FontKindSecond] = FontKindSerif;
    }

    // The text family is Named only when its name differs from the serif name and ints[7] is zero.
    if (s.fontName2 != kSerifFamilyName && s.ints[7] == 0) {
        st.textFamily = InternFont(gp::FontFamily(s.fontName2));
        eq->fontKinds[FontKindText] = FontKindNamed;
    } else {
        eq->fontKinds[FontKindText] = FontKindSerif;
    }

    // The serif family stays current until a Choose or Use call picks another.
    st.currentFamily = st.serifFamily;
}

void ResetLayoutSettings(EqModel* eq) {
    SetDefaultLayoutSettings(eq->settings);
    SetupEquationFonts(eq);
}

bool LoadPrivateFamily(const QStringList& files, std::unique_ptr<gp::PrivateFontCollection>& collection,
                       const EqFont** family, EqNotes* notes) {
    // An already set family is kept, even the serif fallback left by an earlier failure, so a
    // missing file is reported once per state.
    if (*family) return true;
    if (!gp::FontEngineAvailable()) return false;
    if (!collection) collection = std::make_unique<gp::PrivateFontCollection>();
    for (const QString& file : files) collection->AddFontFile(file);
    if (collection->GetFamilyCount() > 0) {
        if (const EqFont* f = InternFont(collection->GetFamily(0))) {
            *family = f;
            return true;
        }
    }
    // The fallback may itself be null when no serif family is available.
    if (notes) notes->add(EqNoteKind::MissingFonts);
    *family = serifFallback();
    return false;
}

void UseSansFamily(EqModel* eq) {
    ensureFonts(eq);
    EqFontState& st = EquationFonts(eq);
    // Loads only on the first call; later calls just make the family current again.
    LoadPrivateFamily({PrivateFontFolder() + QStringLiteral("cmss.ttf")}, st.sansCollection, &st.sansFamily,
                      &st.notes);
    st.currentFamily = st.sansFamily;
}

void UseMonoFamily(EqModel* eq) {
    ensureFonts(eq);
    EqFontState& st = EquationFonts(eq);
    LoadPrivateFamily({PrivateFontFolder() + QStringLiteral("cmtt.ttf")}, st.monoCollection, &st.monoFamily,
                      &st.notes);
    st.currentFamily = st.monoFamily;
}

void UseSecondFamily(EqModel* eq) {
    ensureFonts(eq);
    EqFontState& st = EquationFonts(eq);
    switch (eq->fontKinds[FontKindSecond]) {
    case FontKindMath: st.currentFamily = st.mathFamily; break;
    // A Named second kind whose family did not load draws in the serif family.
    case FontKindNamed: st.currentFamily = st.secondFamily ? st.secondFamily : st.serifFamily; break;
    default: st.currentFamily = st.serifFamily; break;
    }
}

void UseTextFamily(EqModel* eq) {
    ensureFonts(eq);
    EqFontState& st = EquationFonts(eq);
    // The text family is used only when its kind is Named and the family loaded.
    const bool named = eq->fontKinds[FontKindText] == FontKindNamed && st.textFamily;
    st.currentFamily = named ? st.textFamily : st.serifFamily;
}

uint16_t ChooseFamily(EqModel* eq, uint16_t code) {
    ensureFonts(eq);
    EqFontState& st = EquationFonts(eq);
    // These characters exist only in the math family, so the main kind does not apply to them.
    if (isMathOnly(code)) {
        st.currentFamily = st.mathFamily;
        return code;
    }
    switch (eq->fontKinds[FontKindMain]) {
    // Even under the math kind, the codes of kSerifInMath are drawn in the serif family.
    case FontKindMath: st.currentFamily = isSerifInMath(code) ? st.serifFamily : st.mathFamily; break;
    case FontKindNamed: st.currentFamily = st.userFamily ? st.userFamily : st.serifFamily; break;
    default: st.currentFamily = st.serifFamily; break;
    }
    return code;
}

gp::Status MeasureGlyph(uint16_t code, EqModel* eq, gp::Graphics* graphics, gp::RectF* ink, float* boxHeight) {
    if (ink) *ink = gp::RectF{};
    if (boxHeight) *boxHeight = 0;
    // Sets currentFamily as a side effect; the layout copies that family to the elements it
    // measures next.
    const uint16_t drawn = ChooseFamily(eq, code);
    const EqFontState& st = EquationFonts(eq);
    // This failure is stored in lastStatus as well, like the measuring status below.
    if (!st.currentFamily) return gp::Status(eq->lastStatus = gp::FontFamilyNotFound);

    const float size = eq->settings.fontSize;
    // Always regular style at the style's font size in pixels, so the results do not depend on the
    // element's own style or scale.
    const gp::Font font(st.currentFamily->family, size, gp::FontStyleRegular, gp::UnitPixel);
    gp::RecordingGraphics scratch;
    // A recording surface is used when the caller has no graphics.
    gp::Graphics* g = graphics ? graphics : &scratch;
    const QString text = QString(QChar(drawn));
    gp::RectF box;
    // Measured against an empty rectangle at the origin with centred alignment, which puts the box
    // top at y = 0 and centres the box on x = 0.
    const gp::Status status = g->MeasureString(text, font, gp::RectF{}, st.stringFormat, &box);
    eq->lastStatus = status;
    if (status != gp::Ok) return status;

    gp::GraphicsPath path;
    // The outline is laid out in the same box and format, so its bounds share the box's frame.
    path.AddString(text, st.currentFamily->family, gp::FontStyleRegular, size, box, st.stringFormat);
    if (ink) *ink = path.GetBounds();
    if (boxHeight) *boxHeight = box.height;
    return gp::Ok;
}

void MeasureFontMetrics(gp::Graphics* graphics, EqModel* eq) {
    const float size = eq->settings.fontSize;
    // A zero, negative, infinite or NaN size leaves the previous metrics untouched.
    if (!std::isfinite(size) || size <= 0) return;
    gp::RectF inkA;
    gp::RectF inkG;
    float boxA = 0;
    float boxG = 0;
    // If either measurement fails, all five metrics keep their previous values.
    if (MeasureGlyph('A', eq, graphics, &inkA, &boxA) != gp::Ok) return;
    if (MeasureGlyph('g', eq, graphics, &inkG, &boxG) != gp::Ok) return;

    // f is how far the ink bottom of 'A' lies below the middle of its box, in em: size 20, ink
    // bottom 14 and box height 24 give (14 - 12) / 20 = 0.1.
    const float f = (inkA.bottom() - boxA / 2) / size;
    const float h = SpacingOf(eq, SpacingAxisShift) - 0.035f;
    eq->fontMetrics[MetricShift] = h;
    // The smaller of the gap above the ink of 'A' and the gap below the ink of 'g', in em, less
    // 0.125 and the glyph margin: inkA.y 3, box 24, ink bottom 22 and size 20 give min(3, 2) / 20
    // = 0.1.
    eq->fontMetrics[MetricMargin] =
        std::min(inkA.y, boxG - inkG.bottom()) / size - 0.125f - SpacingOf(eq, SpacingGlyphMargin);
    eq->fontMetrics[MetricExtra] = SpacingOf(eq, SpacingTextExtra);
    // With f = 0.1 and a shift spacing of 0.25, h is 0.215, the axis offset 0.26145 - 0.1 + 0.215
    // = 0.37645 and the baseline offset 0.1 - 0.215 = -0.115.
    eq->fontMetrics[MetricAxisOffset] = 0.26145f - f + h;
    eq->fontMetrics[MetricBaselineOffset] = f - h;
}

}  // namespace toliva
