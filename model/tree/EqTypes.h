// Element type codes and the predicates over them. Code outside this file
// names a type code by its name here and tests ranges of codes with the
// predicates here; only the data files and tables laid out in code order
// (one entry per code from a named first one) hold the numbers.
#pragma once

#include <cstdint>

namespace toliva {

struct EqElement;

enum EqType : int32_t {
    EqTypeChainHead = 0,
    EqTypeCharUpright = 1,
    EqTypeCharItalic = 2,
    EqTypeCharBold = 3,
    EqTypeCharBoldItalic = 4,
    EqTypeCharText = 5,
    EqTypeGlyphSymbol = 6,
    EqTypeUserSymbol = 7,
    EqTypeGlyphSymbolBold = 8,
    EqTypeCharSans = 16,
    EqTypeCharMono = 17,
    EqTypeCalcResult = 64,
    EqTypeLibraryRef = 65,
    EqTypeSpaceFirst = 96,  // 96-103 and 105: fixed widths; 104: a width of its own
    EqTypeSpaceNegThin = 96,
    EqTypeSpaceHair = 97,
    EqTypeSpaceThin = 98,
    EqTypeSpaceMedium = 99,
    EqTypeSpaceThick = 100,
    EqTypeSpaceThird = 101,
    EqTypeSpaceQuad = 102,
    EqTypeSpaceQquad = 103,
    EqTypeSpaceCustom = 104,
    EqTypeSpaceHalf = 105,
    EqTypeSpaceLast = 105,
    EqTypeFraction = 128,
    EqTypeBevelledFraction = 129,
    EqTypeSlashFraction = 130,
    EqTypeLongDivision = 131,
    EqTypeSmallFraction = 132,
    EqTypeStackFirst = 133,
    EqTypeStackOver = 133,   // the second chain over the first
    EqTypeStackUnder = 134,  // the second chain under the first
    EqTypeStackLast = 134,
    EqTypeArcMark = 135,
    EqTypeSqrt = 136,
    EqTypeRoot = 137,
    EqTypeSuperscript = 173,
    EqTypeSubscript = 174,
    EqTypeSubSuperscript = 175,
    EqTypeBaselineScript = 176,
    EqTypeOverScript = 177,
    EqTypeOverUnderScript = 178,
    EqTypeUnderScript = 179,
    EqTypeUnderScriptClose = 180,  // an under-script drawn close to its base
    EqTypeBarScripts = 181,
    EqTypeSideScripts = 182,
    EqTypePreSuperscript = 189,
    EqTypePreSubscript = 190,
    EqTypePreScripts = 191,
    EqTypeOverAccentFirst = 208,
    EqTypeOverParen = 208,
    EqTypeOverTilde = 209,
    EqTypeOverBracket = 210,
    EqTypeOverHat = 211,
    EqTypeOverRightArrow = 212,
    EqTypeOverLeftRightArrow = 213,
    EqTypeOverLeftArrow = 214,
    EqTypeOverRightHarpoon = 215,
    EqTypeOverBrace = 216,
    EqTypeOverLine = 217,
    EqTypeOverDoubleLine = 218,
    EqTypeOverShell = 219,
    EqTypeOverAccentLast = 219,
    EqTypeUnderAccentFirst = 224,  // 224-235: the accents of 208-219 under the base
    EqTypeUnderParen = 224,
    EqTypeUnderTilde = 225,
    EqTypeUnderBracket = 226,
    EqTypeUnderHat = 227,
    EqTypeUnderRightArrow = 228,
    EqTypeUnderLeftRightArrow = 229,
    EqTypeUnderLeftArrow = 230,
    EqTypeUnderRightHarpoon = 231,
    EqTypeUnderBrace = 232,
    EqTypeUnderLine = 233,
    EqTypeUnderDoubleLine = 234,
    EqTypeUnderShell = 235,
    EqTypeUnderAccentLast = 235,
    EqTypeEnclosureFirst = 240,
    EqTypeStrikeHorizontal = 240,
    EqTypeStrikeDown = 241,  // top left to bottom right
    EqTypeStrikeUp = 242,    // bottom left to top right
    EqTypeStrikeCross = 243,
    EqTypeCornerTopLeft = 244,
    EqTypeCornerBottomLeft = 245,
    EqTypeCornerBottomRight = 246,
    EqTypeCornerTopRight = 247,
    EqTypeBox = 248,
    EqTypeColourBoxFirst = 249,
    EqTypeColourBox = 249,
    EqTypeHatchForward = 250,
    EqTypeHatchBackward = 251,
    EqTypeColourBoxLast = 251,
    EqTypeStrikeDouble = 252,
    EqTypeEnclosureLast = 252,
    EqTypePhasor = 256,
    EqTypeIntegralFirst = 274,
    EqTypeIntegralBarBelow = 274,  // a bar at the foot of the sign
    EqTypeIntegralBarAbove = 275,  // a bar over the top of the sign
    // Limits at the side: none, a lower limit or both, by the sign.
    EqTypeDotsIntegralNone = 276,  // two integral signs with dots between
    EqTypeDotsIntegralLower = 277,
    EqTypeDotsIntegralBoth = 278,
    EqTypeAnticlockwiseIntegralBoth = 279,
    EqTypeClockwiseIntegralBoth = 280,
    EqTypeContourIntegralBoth = 281,
    EqTypeDoubleIntegralBoth = 282,
    EqTypeSurfaceIntegralBoth = 283,
    EqTypeTripleIntegralBoth = 284,
    EqTypeVolumeIntegralBoth = 285,
    EqTypeQuadrupleIntegralNone = 286,
    EqTypeQuadrupleIntegralBoth = 287,
    EqTypeIntegralNone = 288,
    EqTypeIntegralLower = 289,
    EqTypeIntegralBoth = 290,
    EqTypeContourIntegralNone = 291,
    EqTypeContourIntegralLower = 292,
    EqTypeDoubleIntegralNone = 293,
    EqTypeDoubleIntegralLower = 294,
    EqTypeSurfaceIntegralNone = 295,
    EqTypeSurfaceIntegralLower = 296,
    EqTypeTripleIntegralNone = 297,
    EqTypeTripleIntegralLower = 298,
    EqTypeVolumeIntegralNone = 299,
    EqTypeVolumeIntegralLower = 300,
    EqTypeQuadrupleIntegralLower = 301,
    EqTypeClockwiseIntegralNone = 302,
    EqTypeClockwiseIntegralLower = 303,
    EqTypeAnticlockwiseIntegralNone = 304,
    EqTypeAnticlockwiseIntegralLower = 305,
    EqTypeIntegralLast = 305,
    EqTypeBigOperatorFirst = 306,  // in threes: no limits, a lower limit, both
    EqTypeSumNone = 306,
    EqTypeSumLower = 307,
    EqTypeSumBoth = 308,
    EqTypeProductNone = 309,
    EqTypeCoproductNone = 312,
    EqTypeIntersectionNone = 315,
    EqTypeUnionNone = 318,
    EqTypeOrNone = 321,
    EqTypeAndNone = 324,
    EqTypeCircledTimesNone = 327,
    EqTypeCircledDotNone = 330,
    EqTypeCircledPlusNone = 333,
    EqTypeBigOperatorLastBase = 333,  // the first of the last three codes
    EqTypeBigOperatorLast = 335,
    EqTypeBracketFirst = 336,
    EqTypeBracketCustom = 336,  // the delimiter codes in ch, left in the high byte
    EqTypeBracketRound = 337,
    EqTypeBracketSquare = 338,
    EqTypeBracketCurly = 339,
    EqTypeBracketAngle = 340,
    EqTypeBracketBar = 341,
    EqTypeBracketDoubleBar = 342,
    EqTypeBracketFloor = 343,
    EqTypeBracketCeiling = 344,
    EqTypeBracketDoubleSquare = 345,
    EqTypeBracketMixedLast = 348,      // 345-348: pairs of unlike or turned delimiters
    EqTypeBracketLeftOnlyFirst = 353,  // a left delimiter alone
    EqTypeBracketLeftCurly = 355,
    EqTypeBracketLeftOnlyLast = 359,
    EqTypeBracketRightOnlyFirst = 360,  // a right delimiter alone
    EqTypeBracketRightCurly = 362,
    EqTypeBracketRightOnlyLast = 366,
    EqTypeBracketOneChainLast = 366,
    EqTypeBracketMiddleFirst = 367,  // a middle delimiter between two chains
    EqTypeBracketLast = 368,
    EqTypeMatrixRow = 369,
    EqTypeMatrixColumn = 370,
    EqTypeMatrix = 371,
    EqTypeCases = 372,
    EqTypeArrowSymbolFirst = 506,
    EqTypeArrowRight = 506,
    EqTypeArrowUpRight = 507,
    EqTypeArrowUp = 508,
    EqTypeArrowUpLeft = 509,
    EqTypeArrowLeft = 510,
    EqTypeArrowDownLeft = 511,
    EqTypeArrowDown = 512,
    EqTypeArrowDownRight = 513,
    EqTypeArrowLeftRight = 514,
    EqTypeArrowRisingBoth = 515,  // a head at both ends of a rising diagonal
    EqTypeArrowUpDown = 516,
    EqTypeArrowCharLast = 516,  // 506-516 stand for the arrow characters typed
    EqTypeArrowFallingBoth = 517,
    EqTypeDoubleArrowRight = 518,
    EqTypeDoubleArrowLeft = 519,
    EqTypeDoubleArrowDown = 520,
    EqTypeDoubleArrowUp = 521,
    EqTypeDoubleArrowLeftRight = 522,
    EqTypeDoubleArrowUpDown = 523,
    EqTypeArrowsRightOverLeft = 524,
    EqTypeArrowsRightOverShortLeft = 525,
    EqTypeArrowsShortRightOverLeft = 526,
    EqTypeHarpoonsRightOverLeft = 527,
    EqTypeHarpoonsRightOverShortLeft = 528,
    EqTypeHarpoonsShortRightOverLeft = 529,
    EqTypeArrowFromBarRight = 530,
    EqTypeArrowFromBarLeft = 531,
    EqTypeArrowDownThenRight = 532,
    EqTypeArrowDownThenLeft = 533,
    EqTypeArrowCircleClockwise = 534,
    EqTypeArrowCircleAnticlockwise = 535,
    EqTypeArrowZigzagRight = 536,
    EqTypeArrowZigzagLeft = 537,
    EqTypeArrowWave = 538,  // a wave with a head at both ends
    EqTypeArrowLoopRight = 539,
    EqTypeArrowLoopLeft = 540,
    EqTypeArrowLeftRightRing = 541,  // a head at both ends and a ring in the middle
    EqTypeArrowHookRight = 542,
    EqTypeArrowHookLeft = 543,               // the last arrow before the turned circular and boxed ones
    EqTypeArrowCircleClockwiseTurned = 544,  // 534 and 535 turned a quarter
    EqTypeArrowCircleAnticlockwiseTurned = 545,
    EqTypeBoxedArrowFirst = 546,  // small arrows in a box
    EqTypeBoxedArrowRight = 546,
    EqTypeBoxedArrowLeft = 547,
    EqTypeBoxedArrowUp = 548,
    EqTypeBoxedArrowDown = 549,
    EqTypeBoxedArrowLeftRight = 550,
    EqTypeArrowSymbolLast = 550,
    EqTypeBoxedArrowLast = 550,
    EqTypeExtArrowAboveFirst = 553,
    EqTypeExtArrowEquals = 553,
    EqTypeExtArrowPlain = 554,
    EqTypeExtArrowLeft = 555,
    EqTypeExtArrowLeftRight = 556,
    EqTypeExtArrowPairFirst = 557,  // two arrows, one over the other
    EqTypeExtArrowPairLast = 559,
    EqTypeExtArrowHarpoonsFirst = 560,  // two harpoons, barbs outwards
    EqTypeExtArrowHarpoonsLast = 562,
    EqTypeExtArrowDoubleLine = 563,
    EqTypeExtArrowAboveLast = 563,
    EqTypeExtArrowBelowFirst = 564,  // 564-574: the shapes of 553-563 with a text under too
    EqTypeExtArrowBelowPlain = 564,
    EqTypeExtArrowBelowLeft = 565,
    EqTypeExtArrowBelowLeftRight = 566,
    EqTypeExtArrowBelowPairFirst = 567,  // the pairs of 557-562 with a text under too
    EqTypeExtArrowBelowPairLast = 572,
    EqTypeExtArrowBelowDoubleLine = 573,
    EqTypeExtArrowBelowEquals = 574,
    EqTypeExtArrowBelowLast = 574,
    EqTypeFrameMarkFirst = 590,
    EqTypeArcArrowOverRight = 590,
    EqTypeArcArrowUnderRight = 591,
    EqTypeArcArrowOverLeft = 592,
    EqTypeArcArrowUnderLeft = 593,
    EqTypeSquareArrowRisingRight = 594,
    EqTypeSquareArrowFallingRight = 595,
    EqTypeSquareArrowRisingLeft = 596,
    EqTypeSquareArrowFallingLeft = 597,
    EqTypeFrameCircle = 598,
    EqTypeFrameMarkLast = 598,
    EqTypeChemForm = 608,
    EqTypeExtArrowGlyphFirst = 624,
    EqTypeExtArrowGlyphRight = 624,
    EqTypeExtArrowGlyphLeft = 625,
    EqTypeExtArrowGlyphLeftRight = 626,
    EqTypeExtArrowGlyphRightDouble = 627,
    EqTypeExtArrowGlyphRightTwoTexts = 628,  // a text over and a text under
    EqTypeExtArrowGlyphLeftTwoTexts = 629,
    EqTypeExtArrowGlyphLeftRightTwoTexts = 630,
    EqTypeExtArrowGlyphRightDoubleTwoTexts = 631,
    EqTypeExtArrowGlyphLeftDouble = 632,
    EqTypeExtArrowGlyphLeftRightDouble = 633,
    EqTypeExtArrowGlyphUnderFirst = 634,  // with one chain, its text goes under
    EqTypeExtArrowGlyphUnderRight = 634,
    EqTypeExtArrowGlyphUnderLeft = 635,
    EqTypeExtArrowGlyphUnderLeftRight = 636,
    EqTypeExtArrowGlyphUnderRightDouble = 637,
    EqTypeExtArrowGlyphUnderLeftDouble = 638,
    EqTypeExtArrowGlyphUnderLeftRightDouble = 639,
    EqTypeExtArrowGlyphUnderLast = 639,
    EqTypeExtArrowGlyphLeftDoubleTwoTexts = 640,
    EqTypeExtArrowGlyphLeftRightDoubleTwoTexts = 641,
    EqTypeExtArrowGlyphTilde = 642,
    EqTypeExtArrowGlyphTildeTwoTexts = 643,
    EqTypeExtArrowGlyphLast = 643,
    EqTypeIntegral2First = 769,  // the second block of integrals: limits above and below
    EqTypeIntegralLimitsLower = 769,
    EqTypeAnticlockwiseIntegralLimitsLower = 770,
    EqTypeClockwiseIntegralLimitsLower = 771,
    EqTypeContourIntegralLimitsLower = 772,
    EqTypeIntegralLimitsBoth = 773,
    EqTypeAnticlockwiseIntegralLimitsBoth = 774,
    EqTypeClockwiseIntegralLimitsBoth = 775,
    EqTypeContourIntegralLimitsBoth = 776,
    EqTypeDoubleIntegralLimitsLower = 777,
    EqTypeSurfaceIntegralLimitsLower = 778,
    EqTypeDoubleIntegralLimitsBoth = 779,
    EqTypeSurfaceIntegralLimitsBoth = 780,
    EqTypeTripleIntegralLimitsLower = 781,
    EqTypeVolumeIntegralLimitsLower = 782,
    EqTypeTripleIntegralLimitsBoth = 783,
    EqTypeVolumeIntegralLimitsBoth = 784,
    EqTypeQuadrupleIntegralLimitsLower = 785,
    EqTypeQuadrupleIntegralLimitsBoth = 786,
    EqTypeDotsIntegralLimitsLower = 787,
    EqTypeDotsIntegralLimitsBoth = 788,
    EqTypeIntegral2Last = 788,
    EqTypeBigOperator2First = 800,  // the second block of big operators, in threes
    EqTypeSquareCupNone = 800,
    EqTypeMultisetUnionNone = 803,
    EqTypeBigOperator2Last = 805,
    EqTypeBigOperator3First = 848,  // the third block: limits at the side; 860-863 carry their own outline
    EqTypeSideLimitsFirst = 848,    // the side forms of 306-333 in their order, then of 800 and 803
    EqTypeSideSum = 848,
    EqTypeSideProduct = 849,
    EqTypeSideCoproduct = 850,
    EqTypeSideIntersection = 851,
    EqTypeSideUnion = 852,
    EqTypeSideOr = 853,
    EqTypeSideAnd = 854,
    EqTypeSideSquareCup = 855,
    EqTypeSideMultisetUnion = 856,
    EqTypeSideCircledTimes = 857,
    EqTypeSideCircledDot = 858,
    EqTypeSideCircledPlus = 859,
    EqTypeSideLimitsLast = 859,
    EqTypeOwnOutlineBigOperatorFirst = 860,
    EqTypeBigOperator3Last = 863,
    EqTypeOperatorFirst = 1042,
    EqTypeOperatorPlus = 1042,
    EqTypeOperatorMinus = 1043,
    EqTypeOperatorDot = 1044,
    EqTypeOperatorTimes = 1045,
    EqTypeOperatorDivide = 1048,
    EqTypeOperatorEquals = 1049,
    EqTypeOperatorNotEqual = 1055,
    EqTypeOperatorTilde = 1052,
    EqTypeOperatorLess = 1060,
    EqTypeOperatorGreater = 1061,
    EqTypeOperatorDoubleSolidus = 1095,
    EqTypeOperatorReversedTilde = 1104,
    EqTypeOperatorAllEqual = 1105,
    EqTypeOperatorHorizontalDots = 1106,  // also the horizontal rule of a matrix cell
    EqTypeOperatorVerticalDots = 1107,
    EqTypeOperatorFallingDots = 1108,
    EqTypeOperatorRisingDots = 1109,
    EqTypeOperatorParallel = 1124,
    EqTypeOperatorNegatedEquals = 1284,  // an equals sign with the negation mark, drawn as the not-equal sign
    EqTypeOperatorLast = 1289,
    EqTypeSmall = 1536,
};

constexpr bool inRange(int32_t t, int32_t lo, int32_t hi) { return t >= lo && t <= hi; }

// Predicates on a type code.
constexpr bool IsCharType(int32_t t) {
    return inRange(t, EqTypeCharUpright, EqTypeCharText) || t == EqTypeCharSans || t == EqTypeCharMono;
}
// Upright, italic, bold and bold italic.
constexpr bool IsBasicStyledCharType(int32_t t) { return inRange(t, EqTypeCharUpright, EqTypeCharBoldItalic); }
constexpr bool IsStyledCharType(int32_t t) {
    return IsBasicStyledCharType(t) || t == EqTypeCharSans || t == EqTypeCharMono;
}
constexpr bool IsGlyphSymbolType(int32_t t) { return inRange(t, EqTypeGlyphSymbol, EqTypeGlyphSymbolBold); }
constexpr bool IsSpaceType(int32_t t) { return inRange(t, EqTypeSpaceFirst, EqTypeSpaceLast); }
constexpr bool IsFractionType(int32_t t) { return inRange(t, EqTypeFraction, EqTypeSmallFraction); }
// The fractions but the long division.
constexpr bool IsPlainFractionType(int32_t t) { return IsFractionType(t) && t != EqTypeLongDivision; }
constexpr bool IsStackType(int32_t t) { return inRange(t, EqTypeStackFirst, EqTypeStackLast); }
constexpr bool IsRadicalType(int32_t t) { return t == EqTypeSqrt || t == EqTypeRoot; }
constexpr bool IsScriptType(int32_t t) {
    return inRange(t, EqTypeSuperscript, EqTypeBaselineScript) || t == EqTypeBarScripts || t == EqTypeSideScripts;
}
constexpr bool IsOverUnderType(int32_t t) { return inRange(t, EqTypeOverScript, EqTypeUnderScriptClose); }
// Superscript, subscript, both and the baseline script: the scripts after a base.
constexpr bool IsBaseScriptType(int32_t t) { return inRange(t, EqTypeSuperscript, EqTypeBaselineScript); }
// Superscript, subscript or both.
constexpr bool IsSubSupScriptType(int32_t t) { return inRange(t, EqTypeSuperscript, EqTypeSubSuperscript); }
constexpr bool IsPreScriptType(int32_t t) { return inRange(t, EqTypePreSuperscript, EqTypePreScripts); }
constexpr bool IsOverAccentType(int32_t t) { return inRange(t, EqTypeOverAccentFirst, EqTypeOverAccentLast); }
constexpr bool IsUnderAccentType(int32_t t) { return inRange(t, EqTypeUnderAccentFirst, EqTypeUnderAccentLast); }
constexpr bool IsEnclosureType(int32_t t) { return inRange(t, EqTypeEnclosureFirst, EqTypeEnclosureLast); }
constexpr bool IsColourBoxType(int32_t t) { return inRange(t, EqTypeColourBoxFirst, EqTypeColourBoxLast); }
constexpr bool IsIntegralType(int32_t t) {
    return inRange(t, EqTypeIntegralFirst, EqTypeIntegralLast) ||
           inRange(t, EqTypeIntegral2First, EqTypeIntegral2Last);
}
constexpr bool IsBigOperatorType(int32_t t) {
    return inRange(t, EqTypeBigOperatorFirst, EqTypeBigOperatorLast) ||
           inRange(t, EqTypeBigOperator2First, EqTypeBigOperator2Last) ||
           inRange(t, EqTypeBigOperator3First, EqTypeBigOperator3Last);
}
constexpr bool IsOwnOutlineBigOperatorType(int32_t t) {
    return inRange(t, EqTypeOwnOutlineBigOperatorFirst, EqTypeBigOperator3Last);
}
constexpr bool IsBracketType(int32_t t) { return inRange(t, EqTypeBracketFirst, EqTypeBracketLast); }
// The brackets around one chain (no middle delimiter).
constexpr bool IsOneChainBracketType(int32_t t) { return inRange(t, EqTypeBracketFirst, EqTypeBracketOneChainLast); }
constexpr bool IsLeftOnlyBracketType(int32_t t) {
    return inRange(t, EqTypeBracketLeftOnlyFirst, EqTypeBracketLeftOnlyLast);
}
constexpr bool IsRightOnlyBracketType(int32_t t) {
    return inRange(t, EqTypeBracketRightOnlyFirst, EqTypeBracketRightOnlyLast);
}
constexpr bool IsMatrixType(int32_t t) { return inRange(t, EqTypeMatrixRow, EqTypeCases); }
constexpr bool IsArrowSymbolType(int32_t t) { return inRange(t, EqTypeArrowSymbolFirst, EqTypeArrowSymbolLast); }
// The arrows a typed arrow character becomes.
constexpr bool IsCharArrowSymbolType(int32_t t) { return inRange(t, EqTypeArrowSymbolFirst, EqTypeArrowCharLast); }
// The arrows that end a definition before a variable name of a calculation.
constexpr bool IsDefinitionArrowType(int32_t t) { return inRange(t, EqTypeArrowSymbolFirst, EqTypeArrowHookLeft); }
constexpr bool IsBoxedArrowType(int32_t t) { return inRange(t, EqTypeBoxedArrowFirst, EqTypeBoxedArrowLast); }
constexpr bool IsExtArrowType(int32_t t) {
    return inRange(t, EqTypeExtArrowAboveFirst, EqTypeExtArrowBelowLast) ||
           inRange(t, EqTypeExtArrowGlyphFirst, EqTypeExtArrowGlyphLast);
}
constexpr bool IsExtArrowAboveType(int32_t t) { return inRange(t, EqTypeExtArrowAboveFirst, EqTypeExtArrowAboveLast); }
constexpr bool IsExtArrowBelowType(int32_t t) { return inRange(t, EqTypeExtArrowBelowFirst, EqTypeExtArrowBelowLast); }
constexpr bool IsExtArrowGlyphType(int32_t t) { return inRange(t, EqTypeExtArrowGlyphFirst, EqTypeExtArrowGlyphLast); }
// The code above the arrow whose shape an extensible arrow draws: 564-574
// draw the shapes of 553-563, except that 574 is the equals form and 564 the
// plain arrow.
constexpr int32_t ExtArrowShapeType(int32_t t) {
    if (!IsExtArrowBelowType(t)) return t;
    if (t == EqTypeExtArrowBelowEquals) return EqTypeExtArrowEquals;
    if (t == EqTypeExtArrowBelowPlain) return EqTypeExtArrowPlain;
    return t - 10;
}
// Two arrows or two harpoons, one over the other (with a text over, or over
// and under).
constexpr bool IsExtArrowPairType(int32_t t) {
    return IsExtArrowType(t) && inRange(ExtArrowShapeType(t), EqTypeExtArrowPairFirst, EqTypeExtArrowHarpoonsLast);
}
// Two harpoons one over the other (560-562, 570-572).
constexpr bool IsExtArrowHarpoonsType(int32_t t) {
    return IsExtArrowType(t) && inRange(ExtArrowShapeType(t), EqTypeExtArrowHarpoonsFirst, EqTypeExtArrowHarpoonsLast);
}
// The ch of two harpoons: the upper one points right and the lower one left
// (the equilibrium arrow, "\xrightleftharpoons"). With ch 0, as equations
// stored before it was told apart, the upper one points left.
constexpr uint16_t kHarpoonsRightOverLeft = 1;
// The first of three big operators (no limits, a lower limit, both), which
// the other two are built from.
constexpr bool IsBigOperatorBaseType(int32_t t) {
    return (inRange(t, EqTypeBigOperatorFirst, EqTypeBigOperatorLastBase) && (t - EqTypeBigOperatorFirst) % 3 == 0) ||
           t == EqTypeSquareCupNone || t == EqTypeMultisetUnionNone;
}
// The first of the three codes (no limits, a lower limit, both) that a big
// operator of the first or second block belongs to; any other code is
// returned as it is.
constexpr int32_t BigOperatorBaseOf(int32_t t) {
    if (inRange(t, EqTypeBigOperatorFirst, EqTypeBigOperatorLast)) return t - (t - EqTypeBigOperatorFirst) % 3;
    if (inRange(t, EqTypeBigOperator2First, EqTypeBigOperator2Last)) return t - (t - EqTypeBigOperator2First) % 3;
    return t;
}
constexpr bool IsSideLimitsBigOperatorType(int32_t t) {
    return inRange(t, EqTypeSideLimitsFirst, EqTypeSideLimitsLast);
}
constexpr bool IsFrameMarkType(int32_t t) { return inRange(t, EqTypeFrameMarkFirst, EqTypeFrameMarkLast); }
constexpr bool IsCompactGroupType(int32_t t) { return IsStackType(t) || t == EqTypeChemForm; }
constexpr bool IsOperatorType(int32_t t) { return inRange(t, EqTypeOperatorFirst, EqTypeOperatorLast); }
// IsRelationOperatorType: model/tree/OperatorChars.h, a column of the operator rows.
// Types whose stream record carries a glyph outline.
constexpr bool CarriesGlyphOutline(int32_t t) { return IsGlyphSymbolType(t) || IsOwnOutlineBigOperatorType(t); }

// Predicates on an element (false for nullptr).
bool IsCharType(const EqElement* e);
bool IsStyledCharType(const EqElement* e);
bool IsGlyphSymbolType(const EqElement* e);
bool IsGlyphSymbolOperator(const EqElement* e);  // type 6 holding glyph 233-354
bool IsOverAccentType(const EqElement* e);
bool IsUnderAccentType(const EqElement* e);
bool IsEnclosureType(const EqElement* e);
bool IsIntegralType(const EqElement* e);
bool IsBigOperatorType(const EqElement* e);
bool IsBracketType(const EqElement* e);
bool IsMatrixType(const EqElement* e);
bool IsArrowSymbolType(const EqElement* e);
bool IsExtArrowType(const EqElement* e);
bool IsExtArrowAboveType(const EqElement* e);
bool IsExtArrowBelowType(const EqElement* e);
bool IsExtArrowGlyphType(const EqElement* e);
bool IsFrameMarkType(const EqElement* e);
bool IsCompactGroupType(const EqElement* e);
bool IsOperatorType(const EqElement* e);
bool IsRelationOperator(const EqElement* e);
bool IsSpaceElement(const EqElement* e);        // a character holding U+0020, or types 96-105
bool IsDigitElement(const EqElement* e);        // a character holding '0'-'9'
bool IsNumberCharElement(const EqElement* e);   // a character holding '0'-'9' or '.'
bool IsBracketCharElement(const EqElement* e);  // a character holding ( ) [ ] { }
bool IsPunctuationChar(uint16_t code);
bool IsPunctuationElement(const EqElement* e);
bool IsCJKElement(const EqElement* e);
// Every element from e to the chain's end is a head, a digit or a punctuation
// character, and none has child chains.
bool IsNumericChain(const EqElement* e);
// Some element on the parent links above e has type 128, 129, 130 or 132.
bool HasFractionAncestor(const EqElement* e);

// The left and right delimiter codes of a bracket element.
struct BracketDelimiters {
    uint8_t left = 0;
    uint8_t right = 0;
};
BracketDelimiters GetBracketDelimiters(const EqElement* bracket);

}  // namespace toliva
