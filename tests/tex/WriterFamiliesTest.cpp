// The LaTeX and MathML writers pick an element's writer by its family: every
// family (through the first code of each of its rows) writes something of
// its own between two letters, so a family left without a writer shows.
#include "ElementGallery.h"
#include "LaTeXWriter.h"
#include "TeXTestContext.h"

#include "model/tree/EqBuilder.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqTypeRoutes.h"
#include "tex/LaTeX.h"
#include "tex/MathML.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace toliva::test {
namespace {

// "a", the element, "b" on one line.
void buildBetween(EqModel& eq, int type) {
    EqBuilder b(&eq);
    EqElement* line = b.line();
    b.text(line, u"a", EqTypeCharItalic);
    if (IsCharType(type)) b.text(line, u"x", type);
    else gallery::natural(b, line, type, IsGlyphSymbolType(type) ? 2 : 0);  // glyph 2: double-struck A
    b.text(line, u"b", EqTypeCharItalic);
}

// The first code of every row of the routes (characters among them).
std::vector<int> familyCodes() {
    std::vector<int> codes;
    for (const EqTypeRoute& route : kEqTypeRoutes) codes.push_back(route.lo);
    return codes;
}

TEST(WriterFamiliesTest, EveryFamilyHasItsLaTeXWriter) {
    std::set<EqFamily> seen;
    for (int32_t t = 0; t <= kLastRoutedType + 64; ++t) {
        seen.insert(FamilyOfType(t));
        EXPECT_NE(LaTeXWriterOf(FamilyOfType(t)), nullptr) << t;
    }
    // Characters and spaces are one run of characters.
    EXPECT_EQ(LaTeXWriterOf(EqFamily::Char), LaTeXWriterOf(EqFamily::Space));
    EXPECT_EQ(seen.size(), size_t(EqFamily::SmallGroup) + 1);
}

TEST(WriterFamiliesTest, EveryFamilyWritesItsElement) {
    const TeXWriteContext context = writeContext();
    EqModel bare;
    {
        EqBuilder b(&bare);
        EqElement* line = b.line();
        b.text(line, u"a", EqTypeCharItalic);
        b.text(line, u"b", EqTypeCharItalic);
    }
    const std::string bareMathML = EquationToMathML(bare, context).toStdString();
    for (const int type : familyCodes()) {
        SCOPED_TRACE(type);
        EqModel eq;
        buildBetween(eq, type);
        const EqElement* e = eq.lines[0]->next->next;
        ASSERT_EQ(e->type, type);
        const EqElement* last = nullptr;
        EXPECT_FALSE(LaTeXElementText(context, e, &last).isEmpty());
        EXPECT_NE(EquationToMathML(eq, context).toStdString(), bareMathML);
    }
}

}  // namespace
}  // namespace toliva::test
