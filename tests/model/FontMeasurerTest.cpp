#include "model/layout/EqFonts.h"
#include "model/layout/EqMeasure.h"

#include "tests/model/EqLayoutTestSupport.h"

#include <gtest/gtest.h>

using namespace toliva;

namespace {

struct CharCase {
    int family;  // index of the laid-out element whose family measures
    char16_t code;
    float size;
    int style;
};

}  // namespace

// A character measured on its own gives the box and ink of its one-character
// text, whatever was measured before it: each case differs from the one
// before in one of family, character, size and style.
TEST(FontMeasurer, OneCharacterMeasuresAsItsText) {
    // Two of the program's families, as laying out characters picks them.
    EqModel eq(test::builtInStyle());
    EqBuilder b(&eq);
    EqElement* line = b.line();
    const EqElement* chosen[] = {b.add(line, EqTypeCharItalic, 0, u'x'), b.add(line, EqTypeCharSans, 0, u'A')};
    LayoutLines(test::programContext(), &eq, nullptr, 1.0f, 0, false);
    ASSERT_TRUE(chosen[0]->font && chosen[1]->font);
    ASSERT_NE(chosen[0]->font, chosen[1]->font);

    const CharCase cases[] = {
        {0, u'f', 20, gp::FontStyleRegular},
        {0, u'f', 20, gp::FontStyleItalic},
        {0, u'f', 20, gp::FontStyleBoldItalic},
        {0, u'f', 12.5f, gp::FontStyleBoldItalic},
        {0, u'g', 12.5f, gp::FontStyleBoldItalic},
        {0, u'\u03B1', 12.5f, gp::FontStyleBoldItalic},
        {1, u'\u03B1', 12.5f, gp::FontStyleBoldItalic},
        {1, u'W', 12.5f, gp::FontStyleBoldItalic},
        {1, u'W', 40, gp::FontStyleRegular},
    };
    TextMeasurer& measurer = FontTextMeasurer();
    for (int pass = 0; pass < 2; ++pass) {  // measured, then taken from the table
        for (const CharCase& k : cases) {
            SCOPED_TRACE(testing::Message() << "family " << k.family << " U+" << std::hex << int(k.code) << std::dec
                                            << " size " << k.size << " style " << k.style << " pass " << pass);
            const EqFont* family = chosen[k.family]->font;
            const TextMeasure c = measurer.MeasureChar(nullptr, nullptr, family, k.code, k.size, k.style);
            const TextMeasure t = measurer.Measure(nullptr, nullptr, family, QString(QChar(k.code)), k.size, k.style);
            EXPECT_GT(t.boxWidth, 0);
            EXPECT_EQ(c.boxWidth, t.boxWidth);
            EXPECT_EQ(c.boxHeight, t.boxHeight);
            EXPECT_EQ(c.ink.x, t.ink.x);
            EXPECT_EQ(c.ink.y, t.ink.y);
            EXPECT_EQ(c.ink.width, t.ink.width);
            EXPECT_EQ(c.ink.height, t.ink.height);
        }
    }
}
