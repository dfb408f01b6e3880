// The one routing of element type codes: which family each code belongs to.
// The layout dispatcher (EqLayout.cpp) maps a family to its measurer, the
// draw dispatcher (EqDraw.cpp) to its drawer and the shape-object factory
// (ShapeObject.cpp) to its shape class, and the LaTeX and MathML writers
// (tex/src/LaTeXWriter.cpp, MathMLWriter.cpp) to their writers; none of
// them tests code ranges of its own.
#pragma once

#include "EqTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace toliva {

enum class EqFamily : uint8_t {
    Char,  // characters, and every code that has no row of its own
    GlyphSymbol,
    CalcResult,
    Space,
    Fraction,
    BevelledFraction,
    SlashFraction,
    LongDivision,
    SmallFraction,
    Stack,
    ArcMark,
    Radical,
    Superscript,
    Subscript,
    SubSuperscript,
    BaselineScript,
    OverScript,
    OverUnderScript,
    UnderScript,
    BarScripts,
    SideScripts,
    PreSuperscript,
    PreSubscript,
    PreScripts,
    OverAccent,
    UnderAccent,
    Enclosure,
    Phasor,
    Integral,
    BigOperator,
    Bracket,
    Matrix,
    ArrowSymbol,
    ExtArrow,       // text over or under a drawn arrow
    ExtArrowGlyph,  // the arrow is the element's own outline
    FrameMark,
    ChemForm,
    Operator,
    SmallGroup,
};

// How a new element of a type gets its child chains when it is typed. Each
// structure gets the chains the LaTeX reader gives the same type, in the
// reader's order: a root holds its radicand before its index, a double script
// its upper script before its lower one, an over or under script its base
// first, and integrals and big operators their limits (upper, then lower)
// before the integrand or body, as many limits as the type shows.
enum ArgumentBuilder : uint8_t {
    BuildCharacter = 0,  // no chains; the caret goes after the element
    BuildOneArgument,
    BuildTwoFirst,  // two chains, the first one typed first
    BuildTwoSecond,
    BuildThreeLast,
    BuildThreeFirst,
    BuildThreeMiddle,
    BuildNArguments,      // as many chains as the key's first option byte
    BuildMatrixCells,     // rows x columns from the key's option bytes
    BuildBracketPair,     // one chain; a selection of several lines becomes a column array
    BuildLimitsInThrees,  // codes in threes from the row's first: no limits, a lower limit, both
};

// How the caret walks between the child chains of a structure with Left and
// Right (and which chain it enters by from either side).
enum class ChainWalk : uint8_t {
    InOrder,       // enters by chain 0 from either side; leaves from any chain
    Bevelled,      // chains 0 and 1 side by side
    BracketPair,   // as Bevelled when the bracket holds more than one chain
    Limits,        // upper and lower limit, then the integrand or body
    LongDivision,  // dividend and divisor side by side, the quotient above
    Root,          // the index left of the radicand
    DoubleScript,  // entered from the left by the lower script
    MatrixGrid,    // rows x columns of cells
    MatrixRow,     // cells side by side
    MatrixColumn,  // cells one under the other
};

// The chain Up and Down enter a structure by; -1 when the key passes it.
inline constexpr int8_t kNoChain = -1;

// One row: the codes lo to hi (inclusive) belong to the family, are built
// with the builder and walked by the caret as the walk says; Up enters the
// upper chain and Down the lower one.
struct EqTypeRoute {
    int32_t lo;
    int32_t hi;
    EqFamily family;
    ArgumentBuilder builder = BuildCharacter;
    ChainWalk walk = ChainWalk::InOrder;
    int8_t upper = kNoChain;
    int8_t lower = kNoChain;
};

// The rows in ascending code order. Rows do not overlap, so the first row
// that holds a code is its only one; a code in no row is a character. A
// family may take several rows where its codes are built or walked apart.
inline constexpr EqTypeRoute kEqTypeRoutes[] = {
    {EqTypeCharUpright, EqTypeCharText, EqFamily::Char},
    {EqTypeGlyphSymbol, EqTypeGlyphSymbolBold, EqFamily::GlyphSymbol},
    {EqTypeCharSans, EqTypeCharMono, EqFamily::Char},
    {EqTypeCalcResult, EqTypeCalcResult, EqFamily::CalcResult},
    {EqTypeSpaceFirst, EqTypeSpaceLast, EqFamily::Space},
    // Fractions: numerator first.
    {EqTypeFraction, EqTypeFraction, EqFamily::Fraction, BuildTwoFirst, ChainWalk::InOrder, 0, 1},
    {EqTypeBevelledFraction, EqTypeBevelledFraction, EqFamily::BevelledFraction, BuildTwoFirst, ChainWalk::Bevelled, 0,
     1},
    {EqTypeSlashFraction, EqTypeSlashFraction, EqFamily::SlashFraction, BuildTwoFirst, ChainWalk::Bevelled},
    // Dividend, divisor, quotient.
    {EqTypeLongDivision, EqTypeLongDivision, EqFamily::LongDivision, BuildThreeFirst, ChainWalk::LongDivision, 2},
    {EqTypeSmallFraction, EqTypeSmallFraction, EqFamily::SmallFraction, BuildTwoFirst, ChainWalk::InOrder, 0},
    {EqTypeStackFirst, EqTypeStackLast, EqFamily::Stack, BuildTwoFirst},
    {EqTypeArcMark, EqTypeArcMark, EqFamily::ArcMark, BuildOneArgument},
    {EqTypeSqrt, EqTypeSqrt, EqFamily::Radical, BuildOneArgument},
    // Radicand, then index.
    {EqTypeRoot, EqTypeRoot, EqFamily::Radical, BuildTwoFirst, ChainWalk::Root},
    {EqTypeSuperscript, EqTypeSuperscript, EqFamily::Superscript, BuildOneArgument, ChainWalk::InOrder, 0},
    {EqTypeSubscript, EqTypeSubscript, EqFamily::Subscript, BuildOneArgument, ChainWalk::InOrder, kNoChain, 0},
    // Superscript, then subscript.
    {EqTypeSubSuperscript, EqTypeSubSuperscript, EqFamily::SubSuperscript, BuildTwoFirst, ChainWalk::DoubleScript, 0,
     1},
    {EqTypeBaselineScript, EqTypeBaselineScript, EqFamily::BaselineScript, BuildOneArgument},
    // Base, then the scripts.
    {EqTypeOverScript, EqTypeOverScript, EqFamily::OverScript, BuildTwoFirst, ChainWalk::InOrder, 1},
    {EqTypeOverUnderScript, EqTypeOverUnderScript, EqFamily::OverUnderScript, BuildThreeFirst, ChainWalk::InOrder, 1,
     2},
    {EqTypeUnderScript, EqTypeUnderScriptClose, EqFamily::UnderScript, BuildTwoFirst, ChainWalk::InOrder, kNoChain, 1},
    // Upper, then lower.
    {EqTypeBarScripts, EqTypeBarScripts, EqFamily::BarScripts, BuildTwoFirst, ChainWalk::InOrder, 0, 1},
    {EqTypeSideScripts, EqTypeSideScripts, EqFamily::SideScripts, BuildTwoFirst, ChainWalk::InOrder, 0, 1},
    {EqTypePreSuperscript, EqTypePreSuperscript, EqFamily::PreSuperscript, BuildOneArgument},
    {EqTypePreSubscript, EqTypePreSubscript, EqFamily::PreSubscript, BuildOneArgument},
    {EqTypePreScripts, EqTypePreScripts, EqFamily::PreScripts, BuildTwoFirst},
    {EqTypeOverAccentFirst, EqTypeOverAccentLast, EqFamily::OverAccent, BuildOneArgument},
    {EqTypeUnderAccentFirst, EqTypeUnderAccentLast, EqFamily::UnderAccent, BuildOneArgument},
    {EqTypeEnclosureFirst, EqTypeEnclosureLast, EqFamily::Enclosure, BuildOneArgument},
    {EqTypePhasor, EqTypePhasor, EqFamily::Phasor, BuildOneArgument},
    // Integrals: the limits the type shows, then the integrand.
    {EqTypeIntegralFirst, EqTypeIntegralBarAbove, EqFamily::Integral, BuildThreeLast, ChainWalk::Limits},
    {EqTypeDotsIntegralNone, EqTypeDotsIntegralNone, EqFamily::Integral, BuildOneArgument, ChainWalk::Limits},
    {EqTypeDotsIntegralLower, EqTypeDotsIntegralLower, EqFamily::Integral, BuildTwoSecond, ChainWalk::Limits},
    {EqTypeDotsIntegralBoth, EqTypeVolumeIntegralBoth, EqFamily::Integral, BuildThreeLast, ChainWalk::Limits},
    {EqTypeQuadrupleIntegralNone, EqTypeQuadrupleIntegralNone, EqFamily::Integral, BuildOneArgument,
     ChainWalk::Limits},
    {EqTypeQuadrupleIntegralBoth, EqTypeQuadrupleIntegralBoth, EqFamily::Integral, BuildThreeLast, ChainWalk::Limits},
    {EqTypeIntegralNone, EqTypeIntegralNone, EqFamily::Integral, BuildOneArgument, ChainWalk::Limits},
    {EqTypeIntegralLower, EqTypeIntegralLower, EqFamily::Integral, BuildTwoSecond, ChainWalk::Limits},
    {EqTypeIntegralBoth, EqTypeIntegralBoth, EqFamily::Integral, BuildThreeLast, ChainWalk::Limits},
    {EqTypeContourIntegralNone, EqTypeContourIntegralNone, EqFamily::Integral, BuildOneArgument, ChainWalk::Limits},
    {EqTypeContourIntegralLower, EqTypeContourIntegralLower, EqFamily::Integral, BuildTwoSecond, ChainWalk::Limits},
    {EqTypeDoubleIntegralNone, EqTypeDoubleIntegralNone, EqFamily::Integral, BuildOneArgument, ChainWalk::Limits},
    {EqTypeDoubleIntegralLower, EqTypeDoubleIntegralLower, EqFamily::Integral, BuildTwoSecond, ChainWalk::Limits},
    {EqTypeSurfaceIntegralNone, EqTypeSurfaceIntegralNone, EqFamily::Integral, BuildOneArgument, ChainWalk::Limits},
    {EqTypeSurfaceIntegralLower, EqTypeSurfaceIntegralLower, EqFamily::Integral, BuildTwoSecond, ChainWalk::Limits},
    {EqTypeTripleIntegralNone, EqTypeTripleIntegralNone, EqFamily::Integral, BuildOneArgument, ChainWalk::Limits},
    {EqTypeTripleIntegralLower, EqTypeTripleIntegralLower, EqFamily::Integral, BuildTwoSecond, ChainWalk::Limits},
    {EqTypeVolumeIntegralNone, EqTypeVolumeIntegralNone, EqFamily::Integral, BuildOneArgument, ChainWalk::Limits},
    {EqTypeVolumeIntegralLower, EqTypeQuadrupleIntegralLower, EqFamily::Integral, BuildTwoSecond, ChainWalk::Limits},
    {EqTypeClockwiseIntegralNone, EqTypeClockwiseIntegralNone, EqFamily::Integral, BuildOneArgument,
     ChainWalk::Limits},
    {EqTypeClockwiseIntegralLower, EqTypeClockwiseIntegralLower, EqFamily::Integral, BuildTwoSecond,
     ChainWalk::Limits},
    {EqTypeAnticlockwiseIntegralNone, EqTypeAnticlockwiseIntegralNone, EqFamily::Integral, BuildOneArgument,
     ChainWalk::Limits},
    {EqTypeAnticlockwiseIntegralLower, EqTypeIntegralLast, EqFamily::Integral, BuildTwoSecond, ChainWalk::Limits},
    {EqTypeBigOperatorFirst, EqTypeBigOperatorLast, EqFamily::BigOperator, BuildLimitsInThrees, ChainWalk::Limits},
    {EqTypeBracketFirst, EqTypeBracketOneChainLast, EqFamily::Bracket, BuildBracketPair, ChainWalk::BracketPair},
    // Brackets with a middle delimiter: the chains left and right of it.
    {EqTypeBracketMiddleFirst, EqTypeBracketLast, EqFamily::Bracket, BuildTwoFirst, ChainWalk::BracketPair},
    {EqTypeMatrixRow, EqTypeMatrixRow, EqFamily::Matrix, BuildNArguments, ChainWalk::MatrixRow},
    {EqTypeMatrixColumn, EqTypeMatrixColumn, EqFamily::Matrix, BuildNArguments, ChainWalk::MatrixColumn},
    {EqTypeMatrix, EqTypeMatrix, EqFamily::Matrix, BuildMatrixCells, ChainWalk::MatrixGrid},
    {EqTypeCases, EqTypeCases, EqFamily::Matrix, BuildNArguments, ChainWalk::MatrixColumn},
    {EqTypeArrowSymbolFirst, EqTypeArrowSymbolLast, EqFamily::ArrowSymbol},
    // Extensible arrows: the text over; then the text over and the text
    // under (the equals form with a text under keeps Down for the next line).
    {EqTypeExtArrowAboveFirst, EqTypeExtArrowAboveLast, EqFamily::ExtArrow, BuildOneArgument, ChainWalk::InOrder, 0},
    {EqTypeExtArrowBelowFirst, EqTypeExtArrowBelowDoubleLine, EqFamily::ExtArrow, BuildTwoFirst, ChainWalk::InOrder, 0,
     1},
    {EqTypeExtArrowBelowEquals, EqTypeExtArrowBelowLast, EqFamily::ExtArrow, BuildTwoFirst, ChainWalk::InOrder, 0},
    {EqTypeFrameMarkFirst, EqTypeFrameMarkLast, EqFamily::FrameMark, BuildOneArgument},
    // The content (the marks are payload).
    {EqTypeChemForm, EqTypeChemForm, EqFamily::ChemForm, BuildOneArgument},
    // Outline arrows: the text over, or over and under; the second block
    // writes a lone text under.
    {EqTypeExtArrowGlyphFirst, EqTypeExtArrowGlyphRightDouble, EqFamily::ExtArrowGlyph, BuildOneArgument},
    {EqTypeExtArrowGlyphRightTwoTexts, EqTypeExtArrowGlyphRightDoubleTwoTexts, EqFamily::ExtArrowGlyph, BuildTwoFirst},
    {EqTypeExtArrowGlyphLeftDouble, EqTypeExtArrowGlyphUnderLast, EqFamily::ExtArrowGlyph, BuildOneArgument},
    {EqTypeExtArrowGlyphLeftDoubleTwoTexts, EqTypeExtArrowGlyphLeftRightDoubleTwoTexts, EqFamily::ExtArrowGlyph,
     BuildTwoFirst},
    {EqTypeExtArrowGlyphTilde, EqTypeExtArrowGlyphTilde, EqFamily::ExtArrowGlyph, BuildOneArgument},
    {EqTypeExtArrowGlyphTildeTwoTexts, EqTypeExtArrowGlyphLast, EqFamily::ExtArrowGlyph, BuildTwoFirst},
    // Integrals with their limits above and below.
    {EqTypeIntegral2First, EqTypeContourIntegralLimitsLower, EqFamily::Integral, BuildTwoSecond, ChainWalk::Limits},
    {EqTypeIntegralLimitsBoth, EqTypeContourIntegralLimitsBoth, EqFamily::Integral, BuildThreeLast, ChainWalk::Limits},
    {EqTypeDoubleIntegralLimitsLower, EqTypeSurfaceIntegralLimitsLower, EqFamily::Integral, BuildTwoSecond,
     ChainWalk::Limits},
    {EqTypeDoubleIntegralLimitsBoth, EqTypeSurfaceIntegralLimitsBoth, EqFamily::Integral, BuildThreeLast,
     ChainWalk::Limits},
    {EqTypeTripleIntegralLimitsLower, EqTypeVolumeIntegralLimitsLower, EqFamily::Integral, BuildTwoSecond,
     ChainWalk::Limits},
    {EqTypeTripleIntegralLimitsBoth, EqTypeVolumeIntegralLimitsBoth, EqFamily::Integral, BuildThreeLast,
     ChainWalk::Limits},
    {EqTypeQuadrupleIntegralLimitsLower, EqTypeQuadrupleIntegralLimitsLower, EqFamily::Integral, BuildTwoSecond,
     ChainWalk::Limits},
    {EqTypeQuadrupleIntegralLimitsBoth, EqTypeQuadrupleIntegralLimitsBoth, EqFamily::Integral, BuildThreeLast,
     ChainWalk::Limits},
    {EqTypeDotsIntegralLimitsLower, EqTypeDotsIntegralLimitsLower, EqFamily::Integral, BuildTwoSecond,
     ChainWalk::Limits},
    {EqTypeDotsIntegralLimitsBoth, EqTypeIntegral2Last, EqFamily::Integral, BuildThreeLast, ChainWalk::Limits},
    {EqTypeBigOperator2First, EqTypeBigOperator2Last, EqFamily::BigOperator, BuildLimitsInThrees, ChainWalk::Limits},
    // Limits at the side; own outlines.
    {EqTypeBigOperator3First, EqTypeBigOperator3Last, EqFamily::BigOperator, BuildThreeLast, ChainWalk::Limits},
    {EqTypeOperatorFirst, EqTypeOperatorLast, EqFamily::Operator},
    {EqTypeSmall, EqTypeSmall, EqFamily::SmallGroup, BuildOneArgument},
};

constexpr bool RoutesAscendAndDisjoint() {
    for (size_t i = 0; i < std::size(kEqTypeRoutes); ++i) {
        if (kEqTypeRoutes[i].lo > kEqTypeRoutes[i].hi) return false;
        if (i > 0 && kEqTypeRoutes[i - 1].hi >= kEqTypeRoutes[i].lo) return false;
    }
    return true;
}
static_assert(RoutesAscendAndDisjoint(), "type routes must ascend without overlapping");

// The routes spread out over every routed code, so that a look-up on the
// layout and drawing paths is one index.
inline constexpr int32_t kLastRoutedType = kEqTypeRoutes[std::size(kEqTypeRoutes) - 1].hi;

constexpr std::array<EqFamily, size_t(kLastRoutedType) + 1> SpreadTypeRoutes() {
    std::array<EqFamily, size_t(kLastRoutedType) + 1> families{};
    for (EqFamily& f : families) f = EqFamily::Char;
    for (const auto& route : kEqTypeRoutes)
        for (int32_t t = route.lo; t <= route.hi; ++t) families[size_t(t)] = route.family;
    return families;
}
inline constexpr std::array<EqFamily, size_t(kLastRoutedType) + 1> kFamilyOfType = SpreadTypeRoutes();

// The family of a type code; codes without a row are characters.
constexpr EqFamily FamilyOfType(int32_t type) {
    return type >= 0 && type <= kLastRoutedType ? kFamilyOfType[size_t(type)] : EqFamily::Char;
}

// The row of every routed code, as its index + 1 (0: no row).
constexpr std::array<uint8_t, size_t(kLastRoutedType) + 1> SpreadRouteRows() {
    static_assert(std::size(kEqTypeRoutes) < 255, "row numbers must fit a byte");
    std::array<uint8_t, size_t(kLastRoutedType) + 1> rows{};
    for (size_t i = 0; i < std::size(kEqTypeRoutes); ++i)
        for (int32_t t = kEqTypeRoutes[i].lo; t <= kEqTypeRoutes[i].hi; ++t) rows[size_t(t)] = uint8_t(i + 1);
    return rows;
}
inline constexpr std::array<uint8_t, size_t(kLastRoutedType) + 1> kRouteRowOfType = SpreadRouteRows();

// The row a type code belongs to; codes without a row are characters.
inline constexpr EqTypeRoute kCharacterRoute{0, 0, EqFamily::Char};
constexpr const EqTypeRoute& RouteOfType(int32_t type) {
    if (type < 0 || type > kLastRoutedType || kRouteRowOfType[size_t(type)] == 0) return kCharacterRoute;
    return kEqTypeRoutes[kRouteRowOfType[size_t(type)] - 1];
}

// The builder of a type code, codes in threes resolved to their own.
constexpr ArgumentBuilder ArgumentBuilderOf(int32_t type) {
    const EqTypeRoute& route = RouteOfType(type);
    if (route.builder != BuildLimitsInThrees) return route.builder;
    constexpr ArgumentBuilder kThrees[] = {BuildOneArgument, BuildTwoSecond, BuildThreeLast};
    return kThrees[(type - route.lo) % 3];
}

// Families whose elements are measured and drawn by a shape object.
constexpr bool IsShapeObjectFamily(EqFamily f) {
    switch (f) {
    case EqFamily::Integral:
    case EqFamily::BigOperator:
    case EqFamily::Bracket:
    case EqFamily::Matrix:
    case EqFamily::ChemForm:
    case EqFamily::Operator: return true;
    default: return false;
    }
}

}  // namespace toliva
