// What the symbol editor reads of the sheet: the caret's neighbours, the
// layout settings and the render context, and the preview built from them.
#include "ShellTestSupport.h"
#include "model/draw/GlyphOutline.h"
#include "model/layout/RenderContext.h"
#include "model/tree/EqBuilder.h"
#include "model/tree/EqElement.h"
#include "model/tree/EqModel.h"
#include "platform/AppContext.h"
#include "sheet/CKwEESheet.h"
#include "shell/SheetUserSymSheet.h"
#include "tests/common/ModelFixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace toliva {
namespace {

// Builds a one-line equation holding a bold "bc" and a sheet showing it. TearDown drops the sheet
// before the equation that the sheet refers to.
class SheetUserSymSheetTest : public test::ShellFixture {
protected:
    void SetUp() override {
        test::ShellFixture::SetUp();
        eq = std::make_unique<EqModel>(test::builtInStyle());
        EqBuilder b(eq.get());
        b.text(b.line(), u"bc", EqTypeCharBold);
        sheet = std::make_unique<CKwEESheet>(app, render);
        sheet->SetEquation(eq.get());
    }
    void TearDown() override {
        sheet.reset();
        eq.reset();
        test::ShellFixture::TearDown();
    }
    AppContext app;
    RenderContext render = RenderContext::FromDataFolder();
    std::unique_ptr<EqModel> eq;
    std::unique_ptr<CKwEESheet> sheet;
};

TEST_F(SheetUserSymSheetTest, ThePreviewStandsBetweenTheCaretsNeighbours) {
    // lines[0] is the line's head element, and its next is the first character.
    EqElement* b = eq->lines[0]->next;
    ASSERT_TRUE(b && b->ch == 'b' && b->next && b->next->ch == 'c');
    // With the caret on b, the expectations below show the preview built as b, the working glyph,
    // then c.
    SetEquationCaret(eq.get(), b);
    SheetUserSymSheet adapter(*sheet);
    EqLayoutSettings settings;
    // The adapter fills settings from the sheet's equation, as the matching font size shows, and
    // hands out the sheet's own render context.
    ASSERT_TRUE(adapter.layoutSettings(settings));
    EXPECT_EQ(settings.fontSize, eq->settings.fontSize);
    EXPECT_EQ(adapter.renderContext(), &sheet->renderContext());

    GlyphOutline glyph;
    // A closed outline of four points: a 60 by 80 box centred on the origin.
    glyph.points = {{-30, -40}, {30, -40}, {30, 40}, {-30, 40}};
    glyph.types = {0, 1, 1, 0x81};
    glyph.count = 4;
    glyph.m[0] = 60;
    glyph.m[1] = glyph.m[2] = 40;
    UserSymEditModel model;
    model.SetWorkingGlyph(glyph);
    model.BuildPreview(&adapter);
    const EqElement* first = model.preview()->lines[0]->next;
    ASSERT_TRUE(first && first->next && first->next->next);
    EXPECT_EQ(first->type, EqTypeCharBold);
    EXPECT_EQ(first->ch, 'b');
    EXPECT_EQ(first->next->next->ch, 'c');
    // The preview always uses font size 100 and scales size2 by the same factor. For example, with
    // fontSize 12 and size2 9, the preview's size2 would be 9 * 100 / 12 = 75.
    EXPECT_EQ(model.preview()->settings.fontSize, 100.0f);
    EXPECT_FLOAT_EQ(model.preview()->settings.size2, eq->settings.size2 * 100.0f / eq->settings.fontSize);
    // Layout must succeed in a 400 by 200 area using the context taken from the adapter.
    EXPECT_TRUE(model.Layout(QRect(0, 0, 400, 200), UserSymEditModel::ContextOf(&adapter)));

    // On the line's head (no character) the preview reads A and x.
    SetEquationCaret(eq.get(), eq->lines[0]);
    model.BuildPreview(&adapter);
    EXPECT_EQ(model.preview()->lines[0]->next->ch, 'A');
}

}  // namespace
}  // namespace toliva
