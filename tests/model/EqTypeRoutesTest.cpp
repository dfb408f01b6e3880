// The type routing table: every family's natural element lays out and
// survives the equation stream, and the range predicates of EqTypes.h, the
// builders and the caret walks agree with the families of the rows.
#include "EqLayoutTestSupport.h"

#include "model/tree/EqBuilder.h"
#include "model/tree/EqDump.h"
#include "model/tree/EqElement.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqStream.h"
#include "model/tree/EqTypeRoutes.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace toliva {
namespace {

// Whether f is one of the families of EqFamily. The switch names every
// family without a default, so a new family does not build until it is
// named here, and then the test below asks for its row.
bool namedFamily(EqFamily f) {
    switch (f) {
    case EqFamily::Char:
    case EqFamily::GlyphSymbol:
    case EqFamily::CalcResult:
    case EqFamily::Space:
    case EqFamily::Fraction:
    case EqFamily::BevelledFraction:
    case EqFamily::SlashFraction:
    case EqFamily::LongDivision:
    case EqFamily::SmallFraction:
    case EqFamily::Stack:
    case EqFamily::ArcMark:
    case EqFamily::Radical:
    case EqFamily::Superscript:
    case EqFamily::Subscript:
    case EqFamily::SubSuperscript:
    case EqFamily::BaselineScript:
    case EqFamily::OverScript:
    case EqFamily::OverUnderScript:
    case EqFamily::UnderScript:
    case EqFamily::BarScripts:
    case EqFamily::SideScripts:
    case EqFamily::PreSuperscript:
    case EqFamily::PreSubscript:
    case EqFamily::PreScripts:
    case EqFamily::OverAccent:
    case EqFamily::UnderAccent:
    case EqFamily::Enclosure:
    case EqFamily::Phasor:
    case EqFamily::Integral:
    case EqFamily::BigOperator:
    case EqFamily::Bracket:
    case EqFamily::Matrix:
    case EqFamily::ArrowSymbol:
    case EqFamily::ExtArrow:
    case EqFamily::ExtArrowGlyph:
    case EqFamily::FrameMark:
    case EqFamily::ChemForm:
    case EqFamily::Operator:
    case EqFamily::SmallGroup: return true;
    }
    return false;
}

std::vector<EqFamily> everyFamily() {
    std::vector<EqFamily> families;
    for (int i = 0; i <= 255; ++i)
        if (namedFamily(EqFamily(i))) families.push_back(EqFamily(i));
    return families;
}

// The first row of a family in the routing table; null when it has none.
const EqTypeRoute* firstRowOf(EqFamily f) {
    for (const EqTypeRoute& route : kEqTypeRoutes)
        if (route.family == f) return &route;
    return nullptr;
}

// The chains a builder gives a new element; the builders whose count the key
// chooses get two.
int chainsBuilt(ArgumentBuilder b) {
    switch (b) {
    case BuildCharacter: return 0;
    case BuildOneArgument:
    case BuildBracketPair: return 1;
    case BuildTwoFirst:
    case BuildTwoSecond:
    case BuildNArguments: return 2;
    case BuildThreeLast:
    case BuildThreeFirst:
    case BuildThreeMiddle: return 3;
    case BuildMatrixCells: return 4;
    case BuildLimitsInThrees: break;
    }
    ADD_FAILURE() << "a builder of its own: " << int(b);
    return 0;
}

// Each family's natural element, the first code of its first row with the
// chains its builder gives and a letter in each chain (a leaf holds the
// letter itself), lays out to a box that is not empty and reads back from
// the equation stream as it was written. A family without a row fails.
TEST(EqTypeRoutes, EveryFamilyLaysOutAndSurvivesTheStream) {
    test::FixedBoxMeasurer measurer;
    const RenderContext context = test::contextWith(measurer);
    for (EqFamily family : everyFamily()) {
        SCOPED_TRACE(int(family));
        const EqTypeRoute* row = firstRowOf(family);
        ASSERT_NE(row, nullptr) << "no row in the routing table";
        const int32_t type = row->lo;
        SCOPED_TRACE(DumpTypeName(type).toStdString());
        ASSERT_EQ(FamilyOfType(type), family);

        EqModel eq(test::builtInStyle());
        EqBuilder b(&eq);
        EqElement* line = b.line();
        const int chains = chainsBuilt(ArgumentBuilderOf(type));
        EqElement* e = b.add(line, type, chains, chains == 0 ? uint16_t(u'x') : uint16_t(0));
        if (ArgumentBuilderOf(type) == BuildMatrixCells) e->payload = {2, 2};  // rows, columns
        // A result shows its value, which layout writes out as its chain.
        if (family == EqFamily::CalcResult) SetCalcResult(e, CalcResult{42.5});
        for (int i = 0; i < chains; ++i) b.text(EqBuilder::arg(e, i), u"x", EqTypeCharItalic);

        {
            RenderScope pass(&eq, context);
            LayoutElement(line, nullptr, 1.0f, 0);
        }
        EXPECT_NE(e->width, 0.0f);
        if (chains > 0) {
            EXPECT_GT(e->width, 0.0f);
            EXPECT_GT(e->ascent + e->descent, 0.0f);
        }

        const QByteArray bytes = EquationToBytes(&eq);
        EqModel back(test::builtInStyle());
        ASSERT_TRUE(LoadEquationAtomically(&back, bytes));
        EXPECT_EQ(DumpEquation(back), DumpEquation(eq));
        EXPECT_EQ(EquationToBytes(&back), bytes);
    }
}

bool isFamily(EqFamily f, std::initializer_list<EqFamily> of) {
    for (EqFamily g : of)
        if (f == g) return true;
    return false;
}

// The chains a builder makes whatever the key; -1 for those the key counts.
int fixedChains(ArgumentBuilder b) {
    switch (b) {
    case BuildCharacter: return 0;
    case BuildOneArgument:
    case BuildBracketPair: return 1;
    case BuildTwoFirst:
    case BuildTwoSecond: return 2;
    case BuildThreeLast:
    case BuildThreeFirst:
    case BuildThreeMiddle: return 3;
    default: return -1;
    }
}

// Each range predicate of EqTypes.h names exactly the codes of its families,
// and the builder, the caret walk and the Up and Down chains of each row fit
// its family, for every code up to past the last routed one.
TEST(EqTypeRoutes, PredicatesBuildersAndWalksAgreeWithTheFamilies) {
    using F = EqFamily;
    for (int32_t t = -2; t <= kLastRoutedType + 64; ++t) {
        SCOPED_TRACE(t);
        const EqFamily f = FamilyOfType(t);
        const EqTypeRoute& route = RouteOfType(t);
        ASSERT_EQ(route.family, f);
        if (t >= 0 && t <= kLastRoutedType && f != F::Char) {
            EXPECT_LE(route.lo, t);
            EXPECT_GE(route.hi, t);
        }

        EXPECT_EQ(IsGlyphSymbolType(t), f == F::GlyphSymbol);
        EXPECT_EQ(IsSpaceType(t), f == F::Space);
        EXPECT_EQ(IsFractionType(t), isFamily(f, {F::Fraction, F::BevelledFraction, F::SlashFraction, F::LongDivision,
                                                  F::SmallFraction}));
        EXPECT_EQ(IsPlainFractionType(t), IsFractionType(t) && f != F::LongDivision);
        EXPECT_EQ(IsStackType(t), f == F::Stack);
        EXPECT_EQ(IsRadicalType(t), f == F::Radical);
        EXPECT_EQ(IsScriptType(t), isFamily(f, {F::Superscript, F::Subscript, F::SubSuperscript, F::BaselineScript,
                                                F::BarScripts, F::SideScripts}));
        EXPECT_EQ(IsBaseScriptType(t),
                  isFamily(f, {F::Superscript, F::Subscript, F::SubSuperscript, F::BaselineScript}));
        EXPECT_EQ(IsSubSupScriptType(t), isFamily(f, {F::Superscript, F::Subscript, F::SubSuperscript}));
        EXPECT_EQ(IsOverUnderType(t), isFamily(f, {F::OverScript, F::OverUnderScript, F::UnderScript}));
        EXPECT_EQ(IsPreScriptType(t), isFamily(f, {F::PreSuperscript, F::PreSubscript, F::PreScripts}));
        EXPECT_EQ(IsOverAccentType(t), f == F::OverAccent);
        EXPECT_EQ(IsUnderAccentType(t), f == F::UnderAccent);
        EXPECT_EQ(IsEnclosureType(t), f == F::Enclosure);
        EXPECT_EQ(IsIntegralType(t), f == F::Integral);
        EXPECT_EQ(IsBigOperatorType(t), f == F::BigOperator);
        EXPECT_EQ(IsBracketType(t), f == F::Bracket);
        EXPECT_EQ(IsMatrixType(t), f == F::Matrix);
        EXPECT_EQ(IsArrowSymbolType(t), f == F::ArrowSymbol);
        EXPECT_EQ(IsExtArrowType(t), f == F::ExtArrow || f == F::ExtArrowGlyph);
        EXPECT_EQ(IsExtArrowGlyphType(t), f == F::ExtArrowGlyph);
        EXPECT_EQ(IsFrameMarkType(t), f == F::FrameMark);
        EXPECT_EQ(IsOperatorType(t), f == F::Operator);
        EXPECT_EQ(t == EqTypeChemForm, f == F::ChemForm);
        EXPECT_EQ(t == EqTypePhasor, f == F::Phasor);
        EXPECT_EQ(t == EqTypeSmall, f == F::SmallGroup);
        EXPECT_TRUE(!IsCharType(t) || f == F::Char);

        // The narrower predicates stay inside their family.
        EXPECT_TRUE(!IsColourBoxType(t) || f == F::Enclosure);
        EXPECT_TRUE(!(IsLeftOnlyBracketType(t) || IsRightOnlyBracketType(t)) || IsOneChainBracketType(t));
        EXPECT_EQ(IsOneChainBracketType(t), f == F::Bracket && route.builder == BuildBracketPair);
        EXPECT_TRUE(!IsBigOperatorBaseType(t) || ArgumentBuilderOf(t) == BuildOneArgument);
        EXPECT_TRUE(!(IsBigOperatorBaseType(t) || IsSideLimitsBigOperatorType(t) || IsOwnOutlineBigOperatorType(t)) ||
                    f == F::BigOperator);
        EXPECT_TRUE(!(IsCharArrowSymbolType(t) || IsDefinitionArrowType(t) || IsBoxedArrowType(t)) ||
                    f == F::ArrowSymbol);
        EXPECT_TRUE(!(IsExtArrowPairType(t) || IsExtArrowAboveType(t) || IsExtArrowBelowType(t)) || f == F::ExtArrow);

        // Leaves are inserted as characters; structures get their chains.
        const ArgumentBuilder builder = ArgumentBuilderOf(t);
        const bool leaf = isFamily(f, {F::Char, F::GlyphSymbol, F::CalcResult, F::Space, F::ArrowSymbol, F::Operator});
        EXPECT_EQ(builder == BuildCharacter, leaf);
        EXPECT_TRUE(f != F::Bracket || builder == BuildBracketPair || builder == BuildTwoFirst);

        // The walk between the chains fits the family.
        const ChainWalk walk = route.walk;
        EXPECT_EQ(walk == ChainWalk::Limits, f == F::Integral || f == F::BigOperator);
        EXPECT_EQ(walk == ChainWalk::MatrixGrid || walk == ChainWalk::MatrixRow || walk == ChainWalk::MatrixColumn,
                  f == F::Matrix);
        EXPECT_EQ(walk == ChainWalk::BracketPair, f == F::Bracket);
        EXPECT_EQ(walk == ChainWalk::Bevelled, f == F::BevelledFraction || f == F::SlashFraction);
        EXPECT_EQ(walk == ChainWalk::LongDivision, f == F::LongDivision);
        EXPECT_EQ(walk == ChainWalk::Root, t == EqTypeRoot);
        EXPECT_EQ(walk == ChainWalk::DoubleScript, f == F::SubSuperscript);
        EXPECT_TRUE(!leaf || walk == ChainWalk::InOrder);

        // Up and Down enter chains the element is built with.
        const int chains = fixedChains(builder);
        if (route.upper != kNoChain || route.lower != kNoChain) {
            ASSERT_GT(chains, 0);
            EXPECT_LT(route.upper, chains);
            EXPECT_LT(route.lower, chains);
            EXPECT_NE(route.upper, route.lower);
        }
        // The limits walk takes the integrand or body as the last chain.
        EXPECT_TRUE(walk != ChainWalk::Limits || builder == BuildOneArgument || builder == BuildTwoSecond ||
                    builder == BuildThreeLast);
    }
}

}  // namespace
}  // namespace toliva
