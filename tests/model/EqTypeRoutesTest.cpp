// The type routing table against the routing the three dispatchers had when
// each tested the code ranges in its own order, against the builder table the
// insertion had of its own, and against the range predicates of EqTypes.h.
// The reference functions below are those tests, kept with their literal
// ranges, so a change of the table or of a predicate that moves any code to
// another measurer, drawer, shape class or builder fails here.
#include "model/draw/EqDrawers.h"
#include "model/layout/EqLayout.h"
#include "model/layout/EqMeasure.h"
#include "model/tree/EqTypeRoutes.h"
#include "model/shapes/ShapeAccent.h"
#include "model/shapes/ShapeBigOperator.h"
#include "model/shapes/ShapeBracket.h"
#include "model/shapes/ShapeChem.h"
#include "model/shapes/ShapeIntegral.h"
#include "model/shapes/ShapeMatrix.h"
#include "model/shapes/ShapeObject.h"
#include "model/shapes/ShapeOperator.h"

#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <memory>
#include <typeinfo>
#include <vector>

namespace toliva {
namespace {

constexpr bool in(int32_t t, int32_t lo, int32_t hi) { return t >= lo && t <= hi; }
bool oldChar(int32_t t) { return in(t, 1, 5) || t == 16 || t == 17; }
bool oldOperator(int32_t t) { return in(t, 1042, 1289); }
bool oldSpace(int32_t t) { return in(t, 96, 105); }
bool oldFrameMark(int32_t t) { return in(t, 590, 598); }
bool oldBracket(int32_t t) { return in(t, 336, 368); }
bool oldOverAccent(int32_t t) { return in(t, 208, 219); }
bool oldUnderAccent(int32_t t) { return in(t, 224, 235); }
bool oldEnclosure(int32_t t) { return in(t, 240, 252); }
bool oldArrowSymbol(int32_t t) { return in(t, 506, 550); }
bool oldExtArrowText(int32_t t) { return in(t, 553, 574); }
bool oldExtArrowGlyph(int32_t t) { return in(t, 624, 643); }
bool oldMatrix(int32_t t) { return in(t, 369, 372); }
bool oldGlyphSymbol(int32_t t) { return in(t, 6, 8); }
bool oldIntegral(int32_t t) { return in(t, 274, 305) || in(t, 769, 788); }
bool oldBigOperator(int32_t t) { return in(t, 306, 335) || in(t, 800, 805) || in(t, 848, 863); }

// The structures of codes 64 to 191; every other code of that span was a
// character.
struct OldStructure {
    int32_t code;
    Measurer measurer;
    Drawer drawer;
};
constexpr OldStructure kOldStructures[] = {
    {64, MeasureCalcResult, DrawCalcResult},
    {128, MeasureFraction, DrawFraction},
    {129, MeasureBevelledFraction, DrawBevelledFraction},
    {130, MeasureSlashFraction, DrawSlashFraction},
    {131, MeasureLongDivision, DrawLongDivision},
    {132, MeasureSmallFraction, DrawSmallFraction},
    {133, MeasureStack, DrawStack},
    {134, MeasureStack, DrawStack},
    {135, MeasureArcMark, DrawArcMark},
    {136, MeasureRadical, DrawRadical},
    {137, MeasureRadical, DrawRadical},
    {173, MeasureSuperscript, DrawSuperscript},
    {174, MeasureSubscript, DrawSubscript},
    {175, MeasureSubSuperscript, DrawSubSuperscript},
    {176, MeasureBaselineScript, DrawBaselineScript},
    {177, MeasureOverScript, DrawOverScript},
    {178, MeasureOverUnderScript, DrawOverUnderScript},
    {179, MeasureUnderScript, DrawUnderScript},
    {180, MeasureUnderScript, DrawUnderScript},
    {181, MeasureBarScripts, DrawBarScripts},
    {182, MeasureSideScripts, DrawSideScripts},
    {189, MeasurePreSuperscript, DrawPreSuperscript},
    {190, MeasurePreSubscript, DrawPreSubscript},
    {191, MeasurePreScripts, DrawPreScripts},
};

const OldStructure* oldStructure(int32_t type) {
    for (const OldStructure& s : kOldStructures)
        if (s.code == type) return &s;
    return nullptr;
}

Measurer oldMeasurerOfTable(int32_t type) {
    const OldStructure* s = oldStructure(type);
    return s ? s->measurer : MeasureCharElement;
}

Drawer oldStructureDrawer(int32_t type) {
    const OldStructure* s = oldStructure(type);
    return s ? s->drawer : DrawCharElement;
}

// The layout dispatcher's order.
Measurer oldMeasurer(int32_t t) {
    if (oldChar(t)) return MeasureCharElement;
    if (oldOperator(t)) return LayoutShapeObject;
    if (oldSpace(t)) return MeasureSpace;
    if (oldFrameMark(t)) return MeasureFrameMark;
    if (oldBracket(t)) return LayoutShapeObject;
    if (oldOverAccent(t)) return MeasureOverAccent;
    if (oldUnderAccent(t)) return MeasureUnderAccent;
    if (oldEnclosure(t)) return MeasureEnclosure;
    if (t == 256) return MeasurePhasor;
    if (oldArrowSymbol(t)) return MeasureArrowSymbol;
    if (oldExtArrowText(t) || oldExtArrowGlyph(t)) return MeasureExtArrow;
    if (oldMatrix(t)) return LayoutShapeObject;
    if (oldGlyphSymbol(t)) return MeasureGlyphSymbol;
    if (oldBigOperator(t) || oldIntegral(t) || t == 608) return LayoutShapeObject;
    if (t == 1536) return MeasureSmallGroup;
    if (in(t, 64, 191)) return oldMeasurerOfTable(t);
    return MeasureCharElement;
}

// The draw dispatcher's order.
Drawer oldDrawer(int32_t t) {
    if (oldFrameMark(t)) return DrawFrameMark;
    if (oldChar(t)) return DrawCharElement;
    if (oldOperator(t)) return DrawShapeObjectElement;
    if (oldOverAccent(t)) return DrawOverAccent;
    if (oldUnderAccent(t)) return DrawUnderAccent;
    if (oldEnclosure(t)) return DrawEnclosure;
    if (t == 256) return DrawPhasor;
    if (oldArrowSymbol(t)) return DrawArrowSymbol;
    if (oldExtArrowText(t)) return DrawExtArrow;
    if (oldExtArrowGlyph(t)) return DrawOutlineExtArrow;
    if (oldBracket(t) || oldMatrix(t)) return DrawShapeObjectElement;
    if (oldGlyphSymbol(t)) return DrawGlyphSymbolElement;
    if (oldBigOperator(t) || oldIntegral(t) || t == 608) return DrawShapeObjectElement;
    if (t == 1536) return DrawSmallGroup;
    if (in(t, 64, 191)) return oldStructureDrawer(t);
    return DrawCharElement;
}

// The shape-object factory's order; null for types without a shape object.
const std::type_info* oldShapeClass(int32_t t) {
    const bool shaped =
        oldIntegral(t) || oldBigOperator(t) || oldBracket(t) || oldMatrix(t) || oldOperator(t) || t == 608;
    if (!shaped) return nullptr;
    if (oldBracket(t)) return &typeid(CKwEE_O_Bracket);
    if (oldMatrix(t)) return &typeid(CKwEE_O_Matrix);
    if (oldOperator(t)) return &typeid(CKwEE_O_Operator);
    if (oldIntegral(t)) return &typeid(CKwEE_O_integral);
    if (oldBigOperator(t)) return &typeid(CKwEE_O_SPB);
    if (t == 608) return &typeid(CKwEE_O_ChemEForm);
    return &typeid(CKwEE_O);
}

// Every 16-bit code, and a few outside that span.
std::vector<int32_t> codesToCheck() {
    std::vector<int32_t> codes;
    for (int32_t t = 0; t <= 65535; ++t) codes.push_back(t);
    for (int32_t t : {-1, -65536, 65536, 1 << 30, INT32_MIN, INT32_MAX}) codes.push_back(t);
    return codes;
}

TEST(EqTypeRoutes, EveryCodeKeepsItsMeasurerDrawerAndShapeClass) {
    int wrongMeasurer = 0, wrongDrawer = 0, wrongShape = 0;
    for (int32_t t : codesToCheck()) {
        if (MeasurerOf(t) != oldMeasurer(t) && ++wrongMeasurer <= 5) ADD_FAILURE() << "measurer of " << t;
        if (DrawerOf(t) != oldDrawer(t) && ++wrongDrawer <= 5) ADD_FAILURE() << "drawer of " << t;
        const std::unique_ptr<CKwEE_O> shape = NewShapeObject(t);
        const std::type_info* expected = oldShapeClass(t);
        const bool same = shape ? expected && typeid(*shape) == *expected : !expected;
        if (!same && ++wrongShape <= 5) ADD_FAILURE() << "shape class of " << t;
        EXPECT_EQ(IsShapeObjectType(t), expected != nullptr) << t;
    }
    EXPECT_EQ(wrongMeasurer, 0);
    EXPECT_EQ(wrongDrawer, 0);
    EXPECT_EQ(wrongShape, 0);
}

// The insertion's builder rows as it kept them beside the routes; a code in
// no row is inserted as a character.
struct OldBuilderRow {
    int32_t lo;
    int32_t hi;
    ArgumentBuilder builder;
};
constexpr OldBuilderRow kOldBuilderRows[] = {
    {128, 130, BuildTwoFirst},      {131, 131, BuildThreeFirst},  {132, 134, BuildTwoFirst},
    {135, 136, BuildOneArgument},   {137, 137, BuildTwoFirst},    {173, 174, BuildOneArgument},
    {175, 175, BuildTwoFirst},      {176, 176, BuildOneArgument}, {177, 177, BuildTwoFirst},
    {178, 178, BuildThreeFirst},    {179, 182, BuildTwoFirst},    {189, 190, BuildOneArgument},
    {191, 191, BuildTwoFirst},      {208, 219, BuildOneArgument}, {224, 235, BuildOneArgument},
    {240, 252, BuildOneArgument},   {256, 256, BuildOneArgument}, {274, 275, BuildThreeLast},
    {276, 276, BuildOneArgument},   {277, 277, BuildTwoSecond},   {278, 285, BuildThreeLast},
    {286, 286, BuildOneArgument},   {287, 287, BuildThreeLast},   {288, 288, BuildOneArgument},
    {289, 289, BuildTwoSecond},     {290, 290, BuildThreeLast},   {291, 291, BuildOneArgument},
    {292, 292, BuildTwoSecond},     {293, 293, BuildOneArgument}, {294, 294, BuildTwoSecond},
    {295, 295, BuildOneArgument},   {296, 296, BuildTwoSecond},   {297, 297, BuildOneArgument},
    {298, 298, BuildTwoSecond},     {299, 299, BuildOneArgument}, {300, 301, BuildTwoSecond},
    {302, 302, BuildOneArgument},   {303, 303, BuildTwoSecond},   {304, 304, BuildOneArgument},
    {305, 305, BuildTwoSecond},     {306, 306, BuildOneArgument}, {307, 307, BuildTwoSecond},
    {308, 308, BuildThreeLast},     {309, 309, BuildOneArgument}, {310, 310, BuildTwoSecond},
    {311, 311, BuildThreeLast},     {312, 312, BuildOneArgument}, {313, 313, BuildTwoSecond},
    {314, 314, BuildThreeLast},     {315, 315, BuildOneArgument}, {316, 316, BuildTwoSecond},
    {317, 317, BuildThreeLast},     {318, 318, BuildOneArgument}, {319, 319, BuildTwoSecond},
    {320, 320, BuildThreeLast},     {321, 321, BuildOneArgument}, {322, 322, BuildTwoSecond},
    {323, 323, BuildThreeLast},     {324, 324, BuildOneArgument}, {325, 325, BuildTwoSecond},
    {326, 326, BuildThreeLast},     {327, 327, BuildOneArgument}, {328, 328, BuildTwoSecond},
    {329, 329, BuildThreeLast},     {330, 330, BuildOneArgument}, {331, 331, BuildTwoSecond},
    {332, 332, BuildThreeLast},     {333, 333, BuildOneArgument}, {334, 334, BuildTwoSecond},
    {335, 335, BuildThreeLast},     {336, 366, BuildBracketPair}, {367, 368, BuildTwoFirst},
    {369, 370, BuildNArguments},    {371, 371, BuildMatrixCells}, {372, 372, BuildNArguments},
    {553, 563, BuildOneArgument},   {564, 574, BuildTwoFirst},    {590, 598, BuildOneArgument},
    {608, 608, BuildOneArgument},   {624, 627, BuildOneArgument}, {628, 631, BuildTwoFirst},
    {632, 639, BuildOneArgument},   {640, 641, BuildTwoFirst},    {642, 642, BuildOneArgument},
    {643, 643, BuildTwoFirst},      {769, 772, BuildTwoSecond},   {773, 776, BuildThreeLast},
    {777, 778, BuildTwoSecond},     {779, 780, BuildThreeLast},   {781, 782, BuildTwoSecond},
    {783, 784, BuildThreeLast},     {785, 785, BuildTwoSecond},   {786, 786, BuildThreeLast},
    {787, 787, BuildTwoSecond},     {788, 788, BuildThreeLast},   {800, 800, BuildOneArgument},
    {801, 801, BuildTwoSecond},     {802, 802, BuildThreeLast},   {803, 803, BuildOneArgument},
    {804, 804, BuildTwoSecond},     {805, 805, BuildThreeLast},   {848, 863, BuildThreeLast},
    {1536, 1536, BuildOneArgument},
};

ArgumentBuilder oldBuilder(int32_t t) {
    for (const OldBuilderRow& row : kOldBuilderRows)
        if (t >= row.lo && t <= row.hi) return row.builder;
    return BuildCharacter;
}

TEST(EqTypeRoutes, EveryCodeKeepsItsBuilder) {
    int wrong = 0;
    for (int32_t t : codesToCheck()) {
        const ArgumentBuilder builder = ArgumentBuilderOf(t);
        EXPECT_NE(builder, BuildLimitsInThrees) << t;
        if (builder != oldBuilder(t) && ++wrong <= 5) ADD_FAILURE() << "builder of " << t;
    }
    EXPECT_EQ(wrong, 0);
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
