// The equation's fonts: which family draws a character, the kinds a style
// gives, missing math fonts, and the font metrics checked against numbers
// that fontTools reads from the font files.
#include "model/layout/EqFonts.h"
#include "model/layout/EqSpacing.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqNotes.h"

#include "platform/MessageSink.h"
#include "platform/gdiplus/FontMap.h"
#include "platform/gdiplus/Graphics.h"

#include "TestSupport.h"
#include "tests/common/ModelFixtures.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <memory>

using namespace toliva;

namespace {

// Returns the built-in style with only the two family names and `ints[6]`, `ints[7]` replaced, so
// each case differs from the default in nothing but what it passes.
EqLayoutSettings style(const QString& fontName, const QString& fontName2 = "Times New Roman", int int6 = 0,
                       int int7 = 0) {
    EqLayoutSettings s = test::builtInStyle();
    s.fontName = fontName;
    s.fontName2 = fontName2;
    s.ints[6] = int6;
    s.ints[7] = int7;
    return s;
}

// A null family maps to "(none)", so a missing family shows up as a readable mismatch in
// `EXPECT_EQ` rather than a null dereference.
QString familyName(const EqFont* font) { return font ? font->family.GetFamilyName() : QStringLiteral("(none)"); }

// Points the program font folder at an empty folder for one test.
class MissingProgramFonts {
public:
    // `m_empty` is constructed before this body runs, so its path already exists when it becomes
    // the program font folder.
    MissingProgramFonts() { SetPrivateFontFolder(m_empty.path()); }
    // Passing an empty path resets the program font folder when the object leaves scope, so later
    // tests see the fonts again.
    ~MissingProgramFonts() { SetPrivateFontFolder(QString()); }

private:
    // Members are destroyed after the destructor body, so this folder outlives the call that stops
    // pointing the program at it.
    test::ScratchFolder m_empty;
};

}  // namespace

TEST(ChooseFamily, PicksTheFamilyByMainKindAndCharacter) {
    struct Case {
        const char* fontName;
        int int6;
        char16_t code;
        const char* want;  // family name
    };
    const Case cases[] = {
        {"Toliva", 0, u'x', "Toliva"},
        {"Toliva", 0, u'\u03D0', "Times New Roman"},
        {"Toliva", 0, u'\u2207', "Toliva"},
        {"Toliva", 0, u'|', "Times New Roman"},
        {"Times New Roman", 0, u'x', "Times New Roman"},
        {"Times New Roman", 0, u'\u03B1', "Times New Roman"},
        {"Times New Roman", 1, u'x', "Toliva"},
        // The main part before the bar decides; the math-only symbols stay math.
        {"Times New Roman|Segoe UI", 0, u'x', "Times New Roman"},
        {"Times New Roman|Segoe UI", 0, u'\u2207', "Toliva"},
        {"Segoe UI", 0, u'x', "Segoe UI"},
        {"Segoe UI", 0, u'\u2111', "Toliva"},
        {"Segoe UI", 0, u'\u2118', "Toliva"},
        {"Segoe UI", 0, u'\u2135', "Toliva"},
        {"Segoe UI", 0, u'\u211C', "Toliva"},
        {"Segoe UI", 0, u'\u2A3F', "Toliva"},
        {"Segoe UI", 0, u'\uF0FE', "Toliva"},
        {"Segoe UI", 0, u'\u03D0', "Segoe UI"},
        // A family nobody has falls back to the serif family.
        {"No Such Family 123", 0, u'x', "Times New Roman"},
    };
    // `ChooseFamily` returns the code it was given in every case; its effect is the
    // `currentFamily` it leaves in the equation's font state, which the second expectation reads.
    for (const Case& c : cases) {
        // The code is traced as a decimal number, so a failing case names both the main font and
        // the character.
        SCOPED_TRACE(std::string(c.fontName) + " " + std::to_string(int(c.code)));
        // Each case builds a fresh model, so no case inherits the current family chosen by the one
        // before.
        EqModel eq(style(QString::fromUtf8(c.fontName), "Times New Roman", c.int6));
        EXPECT_EQ(ChooseFamily(&eq, c.code), c.code);
        EXPECT_EQ(familyName(EquationFonts(&eq).currentFamily), QString::fromUtf8(c.want));
    }
}

TEST(SetupEquationFonts, KindsFollowTheFontNamesAndOptions) {
    struct Case {
        const char* fontName;
        const char* fontName2;
        int int6;
        int int7;
        uint8_t main, second, text;
    };
    // With both int slots at 1, the named families give way: "Segoe UI" with "SimSun" yields main
    // Math and text Serif instead of Named and Named.
    const Case cases[] = {
        {"Times New Roman", "Times New Roman", 0, 0, FontKindSerif, FontKindMath, FontKindSerif},
        {"Toliva", "Times New Roman", 0, 0, FontKindMath, FontKindMath, FontKindSerif},
        {"Segoe UI", "SimSun", 0, 0, FontKindNamed, FontKindMath, FontKindNamed},
        {"Segoe UI", "SimSun", 1, 1, FontKindMath, FontKindMath, FontKindSerif},
        {"Times New Roman|Consolas", "Times New Roman", 0, 0, FontKindSerif, FontKindNamed, FontKindSerif},
        {"Toliva|Times New Roman", "Times New Roman", 0, 0, FontKindMath, FontKindSerif, FontKindSerif},
        // A bar in front is part of the name; a bar at the end names no second family.
        {"|Toliva", "Times New Roman", 0, 0, FontKindNamed, FontKindMath, FontKindSerif},
        {"Toliva|", "Times New Roman", 0, 0, FontKindMath, FontKindMath, FontKindSerif},
    };
    // Whatever the kinds, setup always loads the same math and serif families and starts on the
    // serif one, as the checks inside the loop expect.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fontName) + " / " + c.fontName2);
        EqModel eq(style(QString::fromUtf8(c.fontName), QString::fromUtf8(c.fontName2), c.int6, c.int7));
        EXPECT_EQ(eq.fontKinds[FontKindMain], c.main);
        EXPECT_EQ(eq.fontKinds[FontKindSecond], c.second);
        EXPECT_EQ(eq.fontKinds[FontKindText], c.text);
        const EqFontState& st = EquationFonts(&eq);
        EXPECT_EQ(familyName(st.mathFamily), "Toliva");
        EXPECT_EQ(familyName(st.serifFamily), "Times New Roman");
        // Right after setup, before any character is chosen, the current family is the serif one.
        EXPECT_EQ(st.currentFamily, st.serifFamily);
        EXPECT_EQ(st.stringFormat.GetAlignment(), gp::StringAlignmentCenter);
        EXPECT_EQ(st.stringFormat.GetLineAlignment(), gp::StringAlignmentNear);
        // A newly built model is left flagged for a layout pass.
        EXPECT_TRUE(eq.needsLayout);
    }

    // The part after the bar names the second family ("Consolas"), while `fontName2` ("SimSun")
    // names the text family.
    EqModel eq(style("Segoe UI|Consolas", "SimSun"));
    UseSecondFamily(&eq);
    EXPECT_EQ(familyName(EquationFonts(&eq).currentFamily), "Consolas");
    UseTextFamily(&eq);
    EXPECT_EQ(familyName(EquationFonts(&eq).currentFamily), "SimSun");
    // The sans and mono calls pick fixed families that do not depend on either font name.
    UseSansFamily(&eq);
    EXPECT_EQ(familyName(EquationFonts(&eq).currentFamily), "CMU Sans Serif");
    UseMonoFamily(&eq);
    EXPECT_EQ(familyName(EquationFonts(&eq).currentFamily), "CMU Typewriter Text");

    // Named families that cannot be loaded give the serif family.
    EqModel missing(style("Times New Roman|No Such Family 123", "No Such Family 123"));
    // The second family "No Such Family 123" cannot be loaded, so the current family falls back to
    // the main serif family.
    UseSecondFamily(&missing);
    EXPECT_EQ(familyName(EquationFonts(&missing).currentFamily), "Times New Roman");
    UseTextFamily(&missing);
    EXPECT_EQ(familyName(EquationFonts(&missing).currentFamily), "Times New Roman");
}

// A family object is shared across setups and models, so a pointer an element kept stays valid
// after a release and a new setup.
TEST(SetupEquationFonts, FamiliesElementsHoldSurviveANewSetup) {
    EqModel eq(style("Toliva"));
    const EqFont* math = EquationFonts(&eq).mathFamily;
    ASSERT_NE(math, nullptr);
    ReleaseEquationFonts(&eq);
    // Releasing clears only this equation's pointer; the family itself is found again by the next
    // setup.
    EXPECT_EQ(EquationFonts(&eq).mathFamily, nullptr);
    SetupEquationFonts(&eq);
    EXPECT_EQ(EquationFonts(&eq).mathFamily, math);
    EqModel other(style("Toliva"));
    EXPECT_EQ(EquationFonts(&other).mathFamily, math);
    EXPECT_EQ(familyName(math), "Toliva");
}

TEST(SetupEquationFonts, MissingMathFontsNoteOnceAndMeasureWithTheSerifFamily) {
    // Declared first, so it is destroyed last, after the models below, and the font folder stays
    // empty for their whole life.
    MissingProgramFonts missing;
    RecordingMessageSink sink;
    ScopedMessageSink guard(&sink);

    // Every equation notes the missing fonts once, however many families
    // fail; a run shows the note the first time only. Nothing is shown here.
    std::vector<std::unique_ptr<EqModel>> equations;
    // All three models are built while the folder is empty, so each finds the math fonts missing
    // at setup.
    for (int i = 0; i < 3; ++i) equations.push_back(std::make_unique<EqModel>(style("Toliva")));
    // The sans and mono families also fail to load here, yet their equations still carry a single
    // note each.
    UseSansFamily(equations[0].get());
    UseMonoFamily(equations[1].get());
    EqNoteRun run;
    int admitted = 0;
    for (auto& e : equations) {
        const EqNotes notes = TakeEquationNotes(e.get());
        ASSERT_EQ(notes.items.size(), 1u);
        EXPECT_EQ(notes.items[0].kind, EqNoteKind::MissingFonts);
        EXPECT_FALSE(NoteText(notes.items[0]).isEmpty());
        // `admit` is summed as a count of the notes the run lets through; only the first of the
        // three passes.
        admitted += run.admit(notes.items[0]);
        // Taking the notes empties the list, so a second take finds nothing.
        EXPECT_TRUE(TakeEquationNotes(e.get()).empty());
    }
    EXPECT_EQ(admitted, 1);
    EXPECT_TRUE(sink.shown.empty());

    EqModel& eq = *equations[2];
    // With the math fonts missing, a main name of "Toliva" yields the serif kind instead of Math.
    EXPECT_EQ(eq.fontKinds[FontKindMain], FontKindSerif);
    const EqFontState& st = EquationFonts(&eq);
    EXPECT_EQ(st.mathFamily, st.serifFamily);
    // Even U+2207, which picked "Toliva" in the family table, now draws in the serif family.
    EXPECT_EQ(ChooseFamily(&eq, 0x2207), 0x2207);
    EXPECT_EQ(familyName(st.currentFamily), "Times New Roman");

    gp::RecordingGraphics g;
    gp::RectF ink;
    float box = 0;
    ASSERT_EQ(MeasureGlyph('A', &eq, &g, &ink, &box), gp::Ok);
    const float size = eq.settings.fontSize;
    // Both expectations scale font-unit values by size / 2048, so they hold for whatever font size
    // the built-in style has.
    EXPECT_NEAR(box, (1825 + 443 + 87) / 2048.0f * size, 1e-4);
    EXPECT_NEAR(ink.bottom(), 1825 / 2048.0f * size, 1e-4);  // 'A' stands on the baseline
}

TEST(MeasureGlyph, InkAndBoxOfTheChosenFamily) {
    EqLayoutSettings s = style("Toliva");
    // A font size of 100 on a 1000-unit font makes each font unit 0.1 pixel.
    s.fontSize = 100;
    EqModel eq(s);
    gp::RectF ink;
    float box = 0;
    // The math family: STIX General, 1000 units per em, cell 1055 + 455.
    ASSERT_EQ(MeasureGlyph('A', &eq, nullptr, &ink, &box), gp::Ok);
    // (1055 + 455) × 100 / 1000 = 151.
    EXPECT_NEAR(box, 151.0f, 1e-3);
    // 1055 × 100 / 1000 = 105.5, the baseline, where 'A' ends.
    EXPECT_NEAR(ink.bottom(), 105.5f, 1e-3);
    EXPECT_LT(ink.x, 0);  // the box is centred on x = 0
    EXPECT_GT(ink.right(), 0);
    // The centre of the ink may lie up to 5 pixels from x = 0, since glyph ink need not be
    // symmetric.
    EXPECT_NEAR(ink.x + ink.width / 2, 0, 5);

    // A blank has no ink but a box.
    ASSERT_EQ(MeasureGlyph(' ', &eq, nullptr, &ink, &box), gp::Ok);
    EXPECT_EQ(ink.width, 0);
    // The box comes from the font, not the glyph, so a blank gets the same 151 as 'A'.
    EXPECT_NEAR(box, 151.0f, 1e-3);
}

namespace {

// Computes the five font metrics from a font file with fontTools, the way
// the equation derives them: cell and line spacing from OS/2 and hhea, ink
// from the glyph outlines.
const char* kMetricsScript = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.boundsPen import BoundsPen
path, size, s5, s6, s40 = sys.argv[1], *map(float, sys.argv[2:6])
font = TTFont(path, fontNumber=0)
os2, hhea = font['OS/2'], font['hhea']
scale = size / font['head'].unitsPerEm
cell = os2.usWinAscent + os2.usWinDescent
box = (cell + max(0, hhea.lineGap - (cell - (hhea.ascent - hhea.descent)))) * scale
baseline = os2.usWinAscent * scale
glyphs = font.getGlyphSet()
cmap = font.getBestCmap()
def bounds(ch):
    pen = BoundsPen(glyphs)
    glyphs[cmap[ord(ch)]].draw(pen)
    xmin, ymin, xmax, ymax = pen.bounds
    return baseline - ymax * scale, baseline - ymin * scale
topA, bottomA = bounds('A')
bottomG = bounds('g')[1]
f = (bottomA - box / 2) / size
h = s5 - 0.035
print(0.26145 - f + h, h, min(topA, box - bottomG) / size - 0.125 - s6, s40, f - h)
)PY";

// Tries the fixed path first, then whatever `python3` is on the search path, and returns the first
// interpreter whose `import fontTools` exits normally with code 0. An interpreter that fails to
// start makes `waitForFinished` return false, and the next one is tried. It returns an empty
// string when neither works.
QString pythonWithFontTools() {
    for (const QString& python : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess p;
        p.start(python, {"-c", "import fontTools"});
        if (p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return python;
    }
    return {};
}

}  // namespace

TEST(MeasureFontMetrics, AgreeWithTheFontFilesReadByFontTools) {
    const QString python = pythonWithFontTools();
    // An empty result means no interpreter could import fontTools; the macro then decides whether
    // the test is skipped.
    if (python.isEmpty()) TOLIVA_SKIP_UNLESS_CI() << "python3 with fontTools (python3-fonttools) is not installed";

    struct Case {
        const char* fontName;
        QString file;
    };
    // The serif case reads the file of the first row the font map lists for "Times New Roman".
    const std::vector<const gp::FontMapRow*> serif = gp::FindFamilyRows("Times New Roman");
    ASSERT_FALSE(serif.empty());
    const Case cases[] = {
        {"Times New Roman", QString::fromUtf8(serif.front()->file)},
        {"Toliva", MathFontFiles(2)[1]},  // the regular face of the default size mode
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fontName);
        EqLayoutSettings s = style(QString::fromUtf8(c.fontName));
        // These four values must match the strings passed to the script, in order: size, then the
        // axis shift, the glyph margin and the text extra.
        s.fontSize = 37.5f;
        s.spacing[SpacingAxisShift] = 0.02f;
        s.spacing[SpacingGlyphMargin] = 0.01f;
        s.spacing[SpacingTextExtra] = 0.3f;
        EqModel eq(s);
        gp::RecordingGraphics g;
        MeasureFontMetrics(&g, &eq);

        QProcess p;
        // Worked from the script: the second value printed is 0.02 − 0.035 = −0.015, and the
        // fourth is the text extra 0.3 unchanged, so `fontMetrics[1]` and `fontMetrics[3]` must
        // equal those.
        p.start(python, {"-c", kMetricsScript, c.file, "37.5", "0.02", "0.01", "0.3"});
        ASSERT_TRUE(p.waitForFinished(-1));
        // A script failure stops the case and prints the script's error output.
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        // The script prints five numbers separated by spaces, in the order of `fontMetrics[0..4]`.
        const QStringList values = QString::fromUtf8(p.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
        ASSERT_EQ(values.size(), 5);
        for (int i = 0; i < 5; ++i) EXPECT_NEAR(eq.fontMetrics[i], values[i].toDouble(), 1e-5) << "metric " << i;
    }
}
