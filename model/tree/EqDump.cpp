/*
 * Writes an equation as indented text and maps type codes to names and back. DumpEquation prints a
 * header with the version option, the fonts and each spacing, option, integer and colour entry
 * that differs from a fresh default. It then prints each line's tree in stream order and last the
 * caret as a path of chain and element indices. Names come from one table sorted by code:
 * DumpTypeName finds a code by binary search and TypeOfDumpName a name by linear scan. Both fall
 * back to the decimal number, so a code without a name reads back as the same code.
 */
#include "EqDump.h"

#include "EqModel.h"
#include "EqTypes.h"
#include "model/draw/GlyphOutline.h"

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <vector>

namespace toliva {
namespace {

// std::to_chars without a format writes the shortest text that reads back as the same float,
// independent of the locale, so 0.1f prints as 0.1.
QString num(float f) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, f);
    // r.ptr marks the end of the written text; a float's shortest form fits well within the 32
    // bytes.
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

// Zero-padded upper-case hex; width is a minimum, so hex(0x1F, 4) is "001F" and a wider value
// keeps all its digits.
QString hex(uint32_t v, int width) { return QStringLiteral("%1").arg(v, width, 16, QLatin1Char('0')).toUpper(); }

// The named codes in ascending order, by their names in EqType without the
// prefix. The names that only bound a range (First, Last) are left out: such
// a code with no name of its own shows as its number.
struct TypeName {
    int32_t type;
    const char* name;
};
// DumpTypeName's binary search needs this order, so a new entry must go where its code belongs;
// the static_assert below stops the build otherwise.
constexpr TypeName kTypeNames[] = {
    {EqTypeChainHead, "ChainHead"},
    {EqTypeCharUpright, "CharUpright"},
    {EqTypeCharItalic, "CharItalic"},
    {EqTypeCharBold, "CharBold"},
    {EqTypeCharBoldItalic, "CharBoldItalic"},
    {EqTypeCharText, "CharText"},
    {EqTypeGlyphSymbol, "GlyphSymbol"},
    {EqTypeUserSymbol, "UserSymbol"},
    {EqTypeGlyphSymbolBold, "GlyphSymbolBold"},
    {EqTypeCharSans, "CharSans"},
    {EqTypeCharMono, "CharMono"},
    {EqTypeCalcResult, "CalcResult"},
    {EqTypeLibraryRef, "LibraryRef"},
    {EqTypeSpaceNegThin, "SpaceNegThin"},
    {EqTypeSpaceHair, "SpaceHair"},
    {EqTypeSpaceThin, "SpaceThin"},
    {EqTypeSpaceMedium, "SpaceMedium"},
    {EqTypeSpaceThick, "SpaceThick"},
    {EqTypeSpaceThird, "SpaceThird"},
    {EqTypeSpaceQuad, "SpaceQuad"},
    {EqTypeSpaceQquad, "SpaceQquad"},
    {EqTypeSpaceCustom, "SpaceCustom"},
    {EqTypeSpaceHalf, "SpaceHalf"},
    {EqTypeFraction, "Fraction"},
    {EqTypeBevelledFraction, "BevelledFraction"},
    {EqTypeSlashFraction, "SlashFraction"},
    {EqTypeLongDivision, "LongDivision"},
    {EqTypeSmallFraction, "SmallFraction"},
    {EqTypeStackOver, "StackOver"},
    {EqTypeStackUnder, "StackUnder"},
    {EqTypeArcMark, "ArcMark"},
    {EqTypeSqrt, "Sqrt"},
    {EqTypeRoot, "Root"},
    {EqTypeSuperscript, "Superscript"},
    {EqTypeSubscript, "Subscript"},
    {EqTypeSubSuperscript, "SubSuperscript"},
    {EqTypeBaselineScript, "BaselineScript"},
    {EqTypeOverScript, "OverScript"},
    {EqTypeOverUnderScript, "OverUnderScript"},
    {EqTypeUnderScript, "UnderScript"},
    {EqTypeUnderScriptClose, "UnderScriptClose"},
    {EqTypeBarScripts, "BarScripts"},
    {EqTypeSideScripts, "SideScripts"},
    {EqTypePreSuperscript, "PreSuperscript"},
    {EqTypePreSubscript, "PreSubscript"},
    {EqTypePreScripts, "PreScripts"},
    {EqTypeOverParen, "OverParen"},
    {EqTypeOverTilde, "OverTilde"},
    {EqTypeOverBracket, "OverBracket"},
    {EqTypeOverHat, "OverHat"},
    {EqTypeOverRightArrow, "OverRightArrow"},
    {EqTypeOverLeftRightArrow, "OverLeftRightArrow"},
    {EqTypeOverLeftArrow, "OverLeftArrow"},
    {EqTypeOverRightHarpoon, "OverRightHarpoon"},
    {EqTypeOverBrace, "OverBrace"},
    {EqTypeOverLine, "OverLine"},
    {EqTypeOverDoubleLine, "OverDoubleLine"},
    {EqTypeOverShell, "OverShell"},
    {EqTypeUnderParen, "UnderParen"},
    {EqTypeUnderTilde, "UnderTilde"},
    {EqTypeUnderBracket, "UnderBracket"},
    {EqTypeUnderHat, "UnderHat"},
    {EqTypeUnderRightArrow, "UnderRightArrow"},
    {EqTypeUnderLeftRightArrow, "UnderLeftRightArrow"},
    {EqTypeUnderLeftArrow, "UnderLeftArrow"},
    {EqTypeUnderRightHarpoon, "UnderRightHarpoon"},
    {EqTypeUnderBrace, "UnderBrace"},
    {EqTypeUnderLine, "UnderLine"},
    {EqTypeUnderDoubleLine, "UnderDoubleLine"},
    {EqTypeUnderShell, "UnderShell"},
    {EqTypeStrikeHorizontal, "StrikeHorizontal"},
    {EqTypeStrikeDown, "StrikeDown"},
    {EqTypeStrikeUp, "StrikeUp"},
    {EqTypeStrikeCross, "StrikeCross"},
    {EqTypeCornerTopLeft, "CornerTopLeft"},
    {EqTypeCornerBottomLeft, "CornerBottomLeft"},
    {EqTypeCornerBottomRight, "CornerBottomRight"},
    {EqTypeCornerTopRight, "CornerTopRight"},
    {EqTypeBox, "Box"},
    {EqTypeColourBox, "ColourBox"},
    {EqTypeHatchForward, "HatchForward"},
    {EqTypeHatchBackward, "HatchBackward"},
    {EqTypeStrikeDouble, "StrikeDouble"},
    {EqTypePhasor, "Phasor"},
    {EqTypeIntegralBarBelow, "IntegralBarBelow"},
    {EqTypeIntegralBarAbove, "IntegralBarAbove"},
    {EqTypeDotsIntegralNone, "DotsIntegralNone"},
    {EqTypeDotsIntegralLower, "DotsIntegralLower"},
    {EqTypeDotsIntegralBoth, "DotsIntegralBoth"},
    {EqTypeAnticlockwiseIntegralBoth, "AnticlockwiseIntegralBoth"},
    {EqTypeClockwiseIntegralBoth, "ClockwiseIntegralBoth"},
    {EqTypeContourIntegralBoth, "ContourIntegralBoth"},
    {EqTypeDoubleIntegralBoth, "DoubleIntegralBoth"},
    {EqTypeSurfaceIntegralBoth, "SurfaceIntegralBoth"},
    {EqTypeTripleIntegralBoth, "TripleIntegralBoth"},
    {EqTypeVolumeIntegralBoth, "VolumeIntegralBoth"},
    {EqTypeQuadrupleIntegralNone, "QuadrupleIntegralNone"},
    {EqTypeQuadrupleIntegralBoth, "QuadrupleIntegralBoth"},
    {EqTypeIntegralNone, "IntegralNone"},
    {EqTypeIntegralLower, "IntegralLower"},
    {EqTypeIntegralBoth, "IntegralBoth"},
    {EqTypeContourIntegralNone, "ContourIntegralNone"},
    {EqTypeContourIntegralLower, "ContourIntegralLower"},
    {EqTypeDoubleIntegralNone, "DoubleIntegralNone"},
    {EqTypeDoubleIntegralLower, "DoubleIntegralLower"},
    {EqTypeSurfaceIntegralNone, "SurfaceIntegralNone"},
    {EqTypeSurfaceIntegralLower, "SurfaceIntegralLower"},
    {EqTypeTripleIntegralNone, "TripleIntegralNone"},
    {EqTypeTripleIntegralLower, "TripleIntegralLower"},
    {EqTypeVolumeIntegralNone, "VolumeIntegralNone"},
    {EqTypeVolumeIntegralLower, "VolumeIntegralLower"},
    {EqTypeQuadrupleIntegralLower, "QuadrupleIntegralLower"},
    {EqTypeClockwiseIntegralNone, "ClockwiseIntegralNone"},
    {EqTypeClockwiseIntegralLower, "ClockwiseIntegralLower"},
    {EqTypeAnticlockwiseIntegralNone, "AnticlockwiseIntegralNone"},
    {EqTypeAnticlockwiseIntegralLower, "AnticlockwiseIntegralLower"},
    {EqTypeSumNone, "SumNone"},
    {EqTypeSumLower, "SumLower"},
    {EqTypeSumBoth, "SumBoth"},
    {EqTypeProductNone, "ProductNone"},
    {EqTypeCoproductNone, "CoproductNone"},
    {EqTypeIntersectionNone, "IntersectionNone"},
    {EqTypeUnionNone, "UnionNone"},
    {EqTypeOrNone, "OrNone"},
    {EqTypeAndNone, "AndNone"},
    {EqTypeCircledTimesNone, "CircledTimesNone"},
    {EqTypeCircledDotNone, "CircledDotNone"},
    {EqTypeCircledPlusNone, "CircledPlusNone"},
    {EqTypeBracketCustom, "BracketCustom"},
    {EqTypeBracketRound, "BracketRound"},
    {EqTypeBracketSquare, "BracketSquare"},
    {EqTypeBracketCurly, "BracketCurly"},
    {EqTypeBracketAngle, "BracketAngle"},
    {EqTypeBracketBar, "BracketBar"},
    {EqTypeBracketDoubleBar, "BracketDoubleBar"},
    {EqTypeBracketFloor, "BracketFloor"},
    {EqTypeBracketCeiling, "BracketCeiling"},
    {EqTypeBracketDoubleSquare, "BracketDoubleSquare"},
    {EqTypeBracketLeftCurly, "BracketLeftCurly"},
    {EqTypeBracketRightCurly, "BracketRightCurly"},
    {EqTypeMatrixRow, "MatrixRow"},
    {EqTypeMatrixColumn, "MatrixColumn"},
    {EqTypeMatrix, "Matrix"},
    {EqTypeCases, "Cases"},
    {EqTypeArrowRight, "ArrowRight"},
    {EqTypeArrowUpRight, "ArrowUpRight"},
    {EqTypeArrowUp, "ArrowUp"},
    {EqTypeArrowUpLeft, "ArrowUpLeft"},
    {EqTypeArrowLeft, "ArrowLeft"},
    {EqTypeArrowDownLeft, "ArrowDownLeft"},
    {EqTypeArrowDown, "ArrowDown"},
    {EqTypeArrowDownRight, "ArrowDownRight"},
    {EqTypeArrowLeftRight, "ArrowLeftRight"},
    {EqTypeArrowRisingBoth, "ArrowRisingBoth"},
    {EqTypeArrowUpDown, "ArrowUpDown"},
    {EqTypeArrowFallingBoth, "ArrowFallingBoth"},
    {EqTypeDoubleArrowRight, "DoubleArrowRight"},
    {EqTypeDoubleArrowLeft, "DoubleArrowLeft"},
    {EqTypeDoubleArrowDown, "DoubleArrowDown"},
    {EqTypeDoubleArrowUp, "DoubleArrowUp"},
    {EqTypeDoubleArrowLeftRight, "DoubleArrowLeftRight"},
    {EqTypeDoubleArrowUpDown, "DoubleArrowUpDown"},
    {EqTypeArrowsRightOverLeft, "ArrowsRightOverLeft"},
    {EqTypeArrowsRightOverShortLeft, "ArrowsRightOverShortLeft"},
    {EqTypeArrowsShortRightOverLeft, "ArrowsShortRightOverLeft"},
    {EqTypeHarpoonsRightOverLeft, "HarpoonsRightOverLeft"},
    {EqTypeHarpoonsRightOverShortLeft, "HarpoonsRightOverShortLeft"},
    {EqTypeHarpoonsShortRightOverLeft, "HarpoonsShortRightOverLeft"},
    {EqTypeArrowFromBarRight, "ArrowFromBarRight"},
    {EqTypeArrowFromBarLeft, "ArrowFromBarLeft"},
    {EqTypeArrowDownThenRight, "ArrowDownThenRight"},
    {EqTypeArrowDownThenLeft, "ArrowDownThenLeft"},
    {EqTypeArrowCircleClockwise, "ArrowCircleClockwise"},
    {EqTypeArrowCircleAnticlockwise, "ArrowCircleAnticlockwise"},
    {EqTypeArrowZigzagRight, "ArrowZigzagRight"},
    {EqTypeArrowZigzagLeft, "ArrowZigzagLeft"},
    {EqTypeArrowWave, "ArrowWave"},
    {EqTypeArrowLoopRight, "ArrowLoopRight"},
    {EqTypeArrowLoopLeft, "ArrowLoopLeft"},
    {EqTypeArrowLeftRightRing, "ArrowLeftRightRing"},
    {EqTypeArrowHookRight, "ArrowHookRight"},
    {EqTypeArrowHookLeft, "ArrowHookLeft"},
    {EqTypeArrowCircleClockwiseTurned, "ArrowCircleClockwiseTurned"},
    {EqTypeArrowCircleAnticlockwiseTurned, "ArrowCircleAnticlockwiseTurned"},
    {EqTypeBoxedArrowRight, "BoxedArrowRight"},
    {EqTypeBoxedArrowLeft, "BoxedArrowLeft"},
    {EqTypeBoxedArrowUp, "BoxedArrowUp"},
    {EqTypeBoxedArrowDown, "BoxedArrowDown"},
    {EqTypeBoxedArrowLeftRight, "BoxedArrowLeftRight"},
    {EqTypeExtArrowEquals, "ExtArrowEquals"},
    {EqTypeExtArrowPlain, "ExtArrowPlain"},
    {EqTypeExtArrowLeft, "ExtArrowLeft"},
    {EqTypeExtArrowLeftRight, "ExtArrowLeftRight"},
    {EqTypeExtArrowDoubleLine, "ExtArrowDoubleLine"},
    {EqTypeExtArrowBelowPlain, "ExtArrowBelowPlain"},
    {EqTypeExtArrowBelowLeft, "ExtArrowBelowLeft"},
    {EqTypeExtArrowBelowLeftRight, "ExtArrowBelowLeftRight"},
    {EqTypeExtArrowBelowDoubleLine, "ExtArrowBelowDoubleLine"},
    {EqTypeExtArrowBelowEquals, "ExtArrowBelowEquals"},
    {EqTypeArcArrowOverRight, "ArcArrowOverRight"},
    {EqTypeArcArrowUnderRight, "ArcArrowUnderRight"},
    {EqTypeArcArrowOverLeft, "ArcArrowOverLeft"},
    {EqTypeArcArrowUnderLeft, "ArcArrowUnderLeft"},
    {EqTypeSquareArrowRisingRight, "SquareArrowRisingRight"},
    {EqTypeSquareArrowFallingRight, "SquareArrowFallingRight"},
    {EqTypeSquareArrowRisingLeft, "SquareArrowRisingLeft"},
    {EqTypeSquareArrowFallingLeft, "SquareArrowFallingLeft"},
    {EqTypeFrameCircle, "FrameCircle"},
    {EqTypeChemForm, "ChemForm"},
    {EqTypeExtArrowGlyphRight, "ExtArrowGlyphRight"},
    {EqTypeExtArrowGlyphLeft, "ExtArrowGlyphLeft"},
    {EqTypeExtArrowGlyphLeftRight, "ExtArrowGlyphLeftRight"},
    {EqTypeExtArrowGlyphRightDouble, "ExtArrowGlyphRightDouble"},
    {EqTypeExtArrowGlyphRightTwoTexts, "ExtArrowGlyphRightTwoTexts"},
    {EqTypeExtArrowGlyphLeftTwoTexts, "ExtArrowGlyphLeftTwoTexts"},
    {EqTypeExtArrowGlyphLeftRightTwoTexts, "ExtArrowGlyphLeftRightTwoTexts"},
    {EqTypeExtArrowGlyphRightDoubleTwoTexts, "ExtArrowGlyphRightDoubleTwoTexts"},
    {EqTypeExtArrowGlyphLeftDouble, "ExtArrowGlyphLeftDouble"},
    {EqTypeExtArrowGlyphLeftRightDouble, "ExtArrowGlyphLeftRightDouble"},
    {EqTypeExtArrowGlyphUnderRight, "ExtArrowGlyphUnderRight"},
    {EqTypeExtArrowGlyphUnderLeft, "ExtArrowGlyphUnderLeft"},
    {EqTypeExtArrowGlyphUnderLeftRight, "ExtArrowGlyphUnderLeftRight"},
    {EqTypeExtArrowGlyphUnderRightDouble, "ExtArrowGlyphUnderRightDouble"},
    {EqTypeExtArrowGlyphUnderLeftDouble, "ExtArrowGlyphUnderLeftDouble"},
    {EqTypeExtArrowGlyphUnderLeftRightDouble, "ExtArrowGlyphUnderLeftRightDouble"},
    {EqTypeExtArrowGlyphLeftDoubleTwoTexts, "ExtArrowGlyphLeftDoubleTwoTexts"},
    {EqTypeExtArrowGlyphLeftRightDoubleTwoTexts, "ExtArrowGlyphLeftRightDoubleTwoTexts"},
    {EqTypeExtArrowGlyphTilde, "ExtArrowGlyphTilde"},
    {EqTypeExtArrowGlyphTildeTwoTexts, "ExtArrowGlyphTildeTwoTexts"},
    {EqTypeIntegralLimitsLower, "IntegralLimitsLower"},
    {EqTypeAnticlockwiseIntegralLimitsLower, "AnticlockwiseIntegralLimitsLower"},
    {EqTypeClockwiseIntegralLimitsLower, "ClockwiseIntegralLimitsLower"},
    {EqTypeContourIntegralLimitsLower, "ContourIntegralLimitsLower"},
    {EqTypeIntegralLimitsBoth, "IntegralLimitsBoth"},
    {EqTypeAnticlockwiseIntegralLimitsBoth, "AnticlockwiseIntegralLimitsBoth"},
    {EqTypeClockwiseIntegralLimitsBoth, "ClockwiseIntegralLimitsBoth"},
    {EqTypeContourIntegralLimitsBoth, "ContourIntegralLimitsBoth"},
    {EqTypeDoubleIntegralLimitsLower, "DoubleIntegralLimitsLower"},
    {EqTypeSurfaceIntegralLimitsLower, "SurfaceIntegralLimitsLower"},
    {EqTypeDoubleIntegralLimitsBoth, "DoubleIntegralLimitsBoth"},
    {EqTypeSurfaceIntegralLimitsBoth, "SurfaceIntegralLimitsBoth"},
    {EqTypeTripleIntegralLimitsLower, "TripleIntegralLimitsLower"},
    {EqTypeVolumeIntegralLimitsLower, "VolumeIntegralLimitsLower"},
    {EqTypeTripleIntegralLimitsBoth, "TripleIntegralLimitsBoth"},
    {EqTypeVolumeIntegralLimitsBoth, "VolumeIntegralLimitsBoth"},
    {EqTypeQuadrupleIntegralLimitsLower, "QuadrupleIntegralLimitsLower"},
    {EqTypeQuadrupleIntegralLimitsBoth, "QuadrupleIntegralLimitsBoth"},
    {EqTypeDotsIntegralLimitsLower, "DotsIntegralLimitsLower"},
    {EqTypeDotsIntegralLimitsBoth, "DotsIntegralLimitsBoth"},
    {EqTypeSquareCupNone, "SquareCupNone"},
    {EqTypeMultisetUnionNone, "MultisetUnionNone"},
    {EqTypeSideSum, "SideSum"},
    {EqTypeSideProduct, "SideProduct"},
    {EqTypeSideCoproduct, "SideCoproduct"},
    {EqTypeSideIntersection, "SideIntersection"},
    {EqTypeSideUnion, "SideUnion"},
    {EqTypeSideOr, "SideOr"},
    {EqTypeSideAnd, "SideAnd"},
    {EqTypeSideSquareCup, "SideSquareCup"},
    {EqTypeSideMultisetUnion, "SideMultisetUnion"},
    {EqTypeSideCircledTimes, "SideCircledTimes"},
    {EqTypeSideCircledDot, "SideCircledDot"},
    {EqTypeSideCircledPlus, "SideCircledPlus"},
    {EqTypeOperatorPlus, "OperatorPlus"},
    {EqTypeOperatorMinus, "OperatorMinus"},
    {EqTypeOperatorDot, "OperatorDot"},
    {EqTypeOperatorTimes, "OperatorTimes"},
    {EqTypeOperatorDivide, "OperatorDivide"},
    {EqTypeOperatorEquals, "OperatorEquals"},
    {EqTypeOperatorTilde, "OperatorTilde"},
    {EqTypeOperatorNotEqual, "OperatorNotEqual"},
    {EqTypeOperatorLess, "OperatorLess"},
    {EqTypeOperatorGreater, "OperatorGreater"},
    {EqTypeOperatorDoubleSolidus, "OperatorDoubleSolidus"},
    {EqTypeOperatorReversedTilde, "OperatorReversedTilde"},
    {EqTypeOperatorAllEqual, "OperatorAllEqual"},
    {EqTypeOperatorHorizontalDots, "OperatorHorizontalDots"},
    {EqTypeOperatorVerticalDots, "OperatorVerticalDots"},
    {EqTypeOperatorFallingDots, "OperatorFallingDots"},
    {EqTypeOperatorRisingDots, "OperatorRisingDots"},
    {EqTypeOperatorParallel, "OperatorParallel"},
    {EqTypeOperatorNegatedEquals, "OperatorNegatedEquals"},
    {EqTypeSmall, "Small"},
};

// Checks strict ascent, so a repeated code fails as well as a misplaced one.
constexpr bool TypeNamesAscend() {
    for (size_t i = 1; i < std::size(kTypeNames); ++i)
        if (kTypeNames[i - 1].type >= kTypeNames[i].type) return false;
    return true;
}
static_assert(TypeNamesAscend(), "type names must ascend without repeats");

QString quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

QString settingsChanges(const EqLayoutSettings& s) {
    // A fresh default record to compare against, so only changed entries are listed; with all
    // defaults the result is empty and DumpEquation writes no changed line.
    EqLayoutSettings d;
    SetDefaultLayoutSettings(d);
    QStringList out;
    // Entries come out as spacing[i]=value, options[i]=value, ints[i]=value and colours[i]= eight
    // hex digits, in that order, joined by single spaces.
    for (size_t i = 0; i < s.spacing.size(); ++i)
        if (s.spacing[i] != d.spacing[i]) out << QStringLiteral("spacing[%1]=%2").arg(i).arg(num(s.spacing[i]));
    for (size_t i = 0; i < s.options.size(); ++i)
        if (i != EqLayoutSettings::OptVersion && s.options[i] != d.options[i])
            out << QStringLiteral("options[%1]=%2").arg(i).arg(s.options[i]);
    for (size_t i = 0; i < s.ints.size(); ++i)
        if (s.ints[i] != d.ints[i]) out << QStringLiteral("ints[%1]=%2").arg(i).arg(s.ints[i]);
    for (size_t i = 0; i < s.colours.size(); ++i)
        if (s.colours[i] != d.colours[i]) out << QStringLiteral("colours[%1]=%2").arg(i).arg(hex(s.colours[i], 8));
    return out.join(QLatin1Char(' '));
}

QString glyphText(const GlyphOutline& g) {
    // count is printed as stored, apart from the point list, which follows the points vector.
    QString t = QStringLiteral("glyph(points=%1").arg(g.count);
    if (!g.points.empty()) {
        QStringList pts;
        for (size_t i = 0; i < g.points.size(); ++i) {
            // A point without a matching type entry shows type 0.
            const int type = i < g.types.size() ? g.types[i] : 0;
            // Each point reads x,y/type, for example 1.5,-2/1.
            pts << QStringLiteral("%1,%2/%3").arg(num(g.points[i].x), num(g.points[i].y)).arg(type);
        }
        t += QStringLiteral(" [") + pts.join(QLatin1Char(' ')) + QLatin1Char(']');
    }
    t += QStringLiteral(" m=%1,%2,%3,%4,%5").arg(num(g.m[0]), num(g.m[1]), num(g.m[2]), num(g.m[3]), num(g.m[4]));
    t += QStringLiteral(" scale=%1 stroke=%2 colour=%3 char=%4)")
             .arg(num(g.scale))
             .arg(g.strokeOnly)
             .arg(hex(g.colour, 8))
             .arg(g.charCode);
    return t;
}

QString elementText(const EqElement& e) {
    // Every element line starts with its type name, or its number when it has none, and ch as four
    // hex digits.
    QString t = QStringLiteral("type=%1 ch=%2").arg(DumpTypeName(e.type), hex(e.ch, 4));
    // Printable characters are repeated in quotes; control codes, DEL and surrogate halves, which
    // cannot stand alone, are not. ch 0x41 gives ch=0041 'A'.
    if (e.ch >= 0x20 && e.ch != 0x7F && !QChar::isSurrogate(e.ch))
        t += QStringLiteral(" '") + QChar(e.ch) + QLatin1Char('\'');
    t += QStringLiteral(" colour=") + hex(e.colour, 8);
    // The parts from here on appear only when set or non-empty, so an ordinary element's line
    // carries just type, ch, its character and colour.
    if (e.phantom) t += QStringLiteral(" phantom=") + hex(uint8_t(e.phantom), 2);
    if (e.alignMark) t += QStringLiteral(" align");
    if (e.mark) t += QStringLiteral(" mark");
    if (e.mark2) t += QStringLiteral(" mark2");
    if (!e.payload.empty()) {
        QStringList bytes;
        // Payload bytes go out as two-digit hex separated by spaces.
        for (uint8_t b : e.payload) bytes << hex(b, 2);
        t += QStringLiteral(" payload=") + bytes.join(QLatin1Char(' '));
    }
    if (e.glyph) t += QLatin1Char(' ') + glyphText(*e.glyph);
    return t;
}

// Walks the tree in stream order without recursion: an element, its child
// chains in order, then the element after it.
void dumpLine(const EqElement* head, QString& out) {
    // A stack entry is either an element to print or a pending argument marker; deferring the
    // marker prints "arg i" just before its chain, after the whole subtrees of the earlier
    // arguments.
    struct Item {
        const EqElement* e;  // an element, or the owner of argument arg
        int depth;
        int arg;  // -1 for an element
    };
    // The line head prints at depth 1, one step under its "line i" header.
    std::vector<Item> stack{{head, 1, -1}};
    while (!stack.empty()) {
        const Item it = stack.back();
        stack.pop_back();
        // Two spaces per depth: a line head gets two, the marker of its first argument four and
        // that chain's head six.
        const QString indent(it.depth * 2, QLatin1Char(' '));
        if (it.arg >= 0) {
            out += indent + QStringLiteral("arg %1\n").arg(it.arg);
            // The chain's head goes one level deeper than its marker.
            stack.push_back({it.e->children[size_t(it.arg)], it.depth + 1, -1});
            continue;
        }
        out += indent + elementText(*it.e) + QLatin1Char('\n');
        // Pushed before the argument markers, so the next element pops only after all descendants
        // of this one.
        if (it.e->next) stack.push_back({it.e->next, it.depth, -1});
        // Markers go in reverse so argument 0 pops first: with two children the stack holds next,
        // arg 1, arg 0 from bottom to top.
        for (size_t i = it.e->children.size(); i-- > 0;) stack.push_back({it.e, it.depth + 1, int(i)});
    }
}

// Counts the steps back to the chain head, so the head itself is 0.
int indexInChain(const EqElement* e) {
    int i = 0;
    for (; e->prev; e = e->prev) ++i;
    return i;
}

QString caretText(const EqModel& eq) {
    QStringList parts;
    // Climbs from the caret to a line: at each level it records the element's index in its chain
    // and the chain's index among its parent's children, or among the lines at the top.
    for (const EqElement* e = eq.caret; e;) {
        const int elem = indexInChain(e);
        const EqElement* head = e;
        while (head->prev) head = head->prev;
        // A chain's parent is read from its head; a line's head has none, which ends the loop.
        const EqElement* parent = head->parent;
        const auto& list = parent ? parent->children : eq.lines;
        const auto found = std::find(list.begin(), list.end(), head);
        // A chain found in neither list cannot be placed, so the whole path gives way to this
        // text.
        if (found == list.end()) return QStringLiteral("caret detached");
        parts.prepend(QStringLiteral("elem %1").arg(elem));
        parts.prepend(QString::fromLatin1(parent ? "arg %1" : "line %1").arg(found - list.begin()));
        e = parent;
    }
    return QStringLiteral("caret ") + parts.join(QLatin1Char(' '));
}

}  // namespace

QString DumpTypeName(int32_t type) {
    const auto* end = std::end(kTypeNames);
    // lower_bound yields the first entry whose code is not below type; it is a hit only when the
    // codes match exactly.
    const auto* it =
        std::lower_bound(std::begin(kTypeNames), end, type, [](const TypeName& n, int32_t t) { return n.type < t; });
    if (it != end && it->type == type) return QLatin1String(it->name);
    // A code without an entry prints as decimal digits, which TypeOfDumpName parses back to the
    // same code.
    return QString::number(type);
}

std::optional<int32_t> TypeOfDumpName(QStringView name) {
    // A linear scan, since the table is ordered by code and not by name; matching is exact and
    // case-sensitive.
    for (const TypeName& n : kTypeNames)
        if (name == QLatin1String(n.name)) return n.type;
    bool ok = false;
    // Text that is no name is tried as a decimal integer; when neither works the result is
    // nullopt.
    const int32_t type = name.toInt(&ok);
    if (ok) return type;
    return std::nullopt;
}

QString DumpEquation(const EqModel& eq) {
    const EqLayoutSettings& s = eq.settings;
    // The first header line: the version option as a plain number.
    QString out = QStringLiteral("version %1\n").arg(s.options[EqLayoutSettings::OptVersion]);
    // Both font names are quoted so a name with spaces stays one field; the size and the minimum
    // go through num.
    out += QStringLiteral("font %1 %2 size %3 min %4\n")
               .arg(quoted(s.fontName), quoted(s.fontName2), num(s.fontSize), num(s.size2));
    const QString changes = settingsChanges(s);
    if (!changes.isEmpty()) out += QStringLiteral("changed ") + changes + QLatin1Char('\n');
    // Each line gets a "line i" header at depth 0 before its tree.
    for (size_t i = 0; i < eq.lines.size(); ++i) {
        out += QStringLiteral("line %1\n").arg(i);
        dumpLine(eq.lines[i], out);
    }
    // The caret line comes last, and only when there is a caret.
    if (eq.caret) out += caretText(eq) + QLatin1Char('\n');
    return out;
}

}  // namespace toliva
