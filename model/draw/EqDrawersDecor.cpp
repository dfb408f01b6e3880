// Drawers of wide accents, enclosures and the phasor.
#include "model/draw/EqDrawers.h"

#include "model/layout/EqLayout.h"
#include "model/shapes/ShapeBracket.h"
#include "model/shapes/ShapeBuilders.h"
#include "platform/gdiplus/Brush.h"
#include "platform/gdiplus/GraphicsPath.h"

#include <algorithm>

namespace toliva {

using namespace draw;

namespace {

// Where the content of a single-chain decoration is centred: the layout added
// a side gap towards each neighbour, so at the start or the end of a chain
// the content moves by half a gap.
float ContentCentre(const EqElement* e, float x, float size) {
    // The side gap is the element-gap spacing plus 0.1, in units of size. For example, with size
    // 20, a spacing of 0.2 and width 40, the gap is 6. An element only first in its chain is
    // centred at x + 20 - 3 = x + 17. An element both first and last gets both shifts, which
    // cancel, so it is centred at x + 20.
    const float gap = size * (SpacingOf(e, SpacingElementGap) + 0.1f);
    const float gl = FirstInChain(e) ? gap : 0.0f;
    const float gr = LastInChain(e) ? gap : 0.0f;
    return x + e->width / 2 + (gr - gl) / 2;
}

// The wide bracket, line and double-line accents draw the bracket object's
// square, bar and double-bar delimiter shapes.

void DrawWideAccent(EqElement* e, gp::Graphics& g, float x, float y, float scale, bool script, bool over) {
    const float size = SizeAt(e, scale);
    const float cx = ContentCentre(e, x, size);
    // The base keeps the full scale and the caller's script flag. A missing chain measures 0, so
    // the accent then spans nothing.
    EqElement* base = ChildChain(e, 0);
    DrawChain(base, g, cx - W(base) / 2, y, scale, script);

    const float s28 = SpacingOf(e, SpacingAccentStep);
    const float length = W(base);
    // The accent grows with the base's width until the accent-step cap. For example, with size 20
    // and s28 = 0.3, a base 4 wide gives height 2 + min(3, 6) = 5 and thickness min(1.2, 1.0) =
    // 1.0. A wide base gives height 2 + 6 = 8.
    const float height = 0.1f * size + std::min(0.75f * length, s28 * size);
    const float th = std::min(0.06f * size, 0.2f * height);
    // The accent's centre line lies half an accent step plus 0.1 size inside the element's top
    // (over) or bottom (under). The base is never consulted for this position.
    const float cy =
        over ? y - e->ascent + 0.5f * s28 * size + 0.1f * size : y + e->descent - 0.5f * s28 * size - 0.1f * size;
    // The shape builders take an angle: +90 for an accent over the base and -90 for one under it.
    // The under accent is therefore the over one turned round.
    const float angle = over ? 90.0f : -90.0f;
    // y grows downwards, so a positive shift times towardBase moves an over accent down towards
    // its base and an under accent up towards its base.
    const float towardBase = over ? 1.0f : -1.0f;  // along y
    const gp::ARGB colour = GetElementDrawColour(e, 7);
    // An accent under the base draws the shape of the one over it.
    const int32_t accent = over ? e->type : e->type - EqTypeUnderAccentFirst + EqTypeOverAccentFirst;

    gp::SavedState saved(g);
    // The shapes are built about the origin, so this translation places them at (cx, cy). The
    // guard above scopes it and the per-case shifts below to this function.
    g.TranslateTransform(cx, cy);
    const gp::PointF left{-length / 2, 0}, right{length / 2, 0};
    switch (accent) {
    case EqTypeOverParen: FillParenthesis(g, length, height, th, colour, angle); break;
    case EqTypeOverTilde: FillWideTilde(g, {-length / 2, -height / 2, length, height}, colour); break;
    case EqTypeOverBracket: DrawSquareDelimiter(g, 0.9f * height, length, th, colour, angle); break;
    case EqTypeOverHat: FillAngleBracket(g, length, height, th, colour, angle); break;
    // The arrow mark puts its head at the first point, so a rightwards arrow passes `right` first.
    // Kind 0 gives one head.
    case EqTypeOverRightArrow: FillArrowMark(g, right, left, length, th, 0.8f * height, colour, 0); break;
    // Kind 1 gives heads at both ends.
    case EqTypeOverLeftRightArrow: FillArrowMark(g, right, left, length, th, 0.8f * height, colour, 1); break;
    case EqTypeOverLeftArrow: FillArrowMark(g, left, right, length, th, 0.9f * height, colour, 0); break;
    case EqTypeOverRightHarpoon:
        // A harpoon pointing right, its barb away from the base. The arrow
        // mark puts its head at `from` and turns the frame round for an arrow
        // pointing right, so its -y barb (kind 2) then lies below.
        FillArrowMark(g, right, left, length, th, 0.9f * height, colour, over ? 3 : 2);
        break;
    case EqTypeOverBrace:
        // The brace alone is lifted 0.05 size away from its base.
        g.TranslateTransform(0, -towardBase * 0.05f * size);
        FillBrace(g, length, height, th, colour, angle);
        break;
    case EqTypeOverLine:
        // The bar moves towards the base by half of (height - th). With height 5 and th 1, that is
        // 2.
        g.TranslateTransform(0, towardBase * (height - th) / 2);
        DrawBarDelimiter(g, height, length, th, colour, angle);
        break;
    case EqTypeOverDoubleLine:
        g.TranslateTransform(0, towardBase * 0.02f * size);
        DrawDoubleBarDelimiter(g, 0.8f * height, length, th, colour, angle);
        break;
    case EqTypeOverShell:
        g.TranslateTransform(0, towardBase * 0.015f * size);
        DrawSquareBracketLine(g, length, 0.9f * height, th, colour, angle);
        break;
    // Other codes draw only the base.
    default: break;
    }
}

}  // namespace

void DrawOverAccent(EqElement* e, gp::Graphics& g, float x, float y, float scale, bool script) {
    DrawWideAccent(e, g, x, y, scale, script, true);
}

void DrawUnderAccent(EqElement* e, gp::Graphics& g, float x, float y, float scale, bool script) {
    DrawWideAccent(e, g, x, y, scale, script, false);
}

void DrawEnclosure(EqElement* e, gp::Graphics& g, float x, float y, float scale, bool script) {
    const float size = SizeAt(e, scale);
    const float cx = ContentCentre(e, x, size);
    EqElement* chain = ChildChain(e, 0);
    // The edges are inset by half the pen width, so the outer edge of the stroke lies 0.1 size
    // beyond the content's sides. For example, with size 20, cx 50 and a chain 30 wide, left = 50
    // - 15 - 2 + 0.3 = 33.3.
    const float penWidth = 0.03f * size;
    const float left = cx - W(chain) / 2 - 0.1f * size + penWidth / 2;
    const float right = cx + W(chain) / 2 + 0.1f * size - penWidth / 2;
    // Top and bottom follow the chain's own ascent and descent, not the element's, pulled in by
    // 0.02 size.
    const float top = y - A(chain) + 0.02f * size;
    const float bottom = y + D(chain) - 0.02f * size;
    const float mid = (top + bottom) / 2;
    const gp::RectF box{left, top, right - left, bottom - top};
    const gp::ARGB colour = GetElementDrawColour(e, 7);
    gp::Pen pen = RoundPen(colour, penWidth);
    pen.SetLineJoin(gp::LineJoinRound);
    // The fill of a colour box; a phantom's fill takes the phantom colour.
    const gp::ARGB fill = e->phantomKind() > 0 ? e->owner->phantomColour : GetBoxColour(e);

    // Draws two strokes joined at b, the corner point, with a round join.
    auto corner = [&](gp::PointF a, gp::PointF b, gp::PointF c) {
        const gp::PointF points[] = {a, b, c};
        g.DrawLines(pen, points, 3);
    };
    const gp::PointF tl{left, top}, tr{right, top}, bl{left, bottom}, br{right, bottom};
    switch (e->type) {
    case EqTypeStrikeHorizontal: g.DrawLine(pen, left, mid, right, mid); break;
    case EqTypeStrikeDown: g.DrawLine(pen, tl, br); break;
    case EqTypeStrikeUp: g.DrawLine(pen, bl, tr); break;
    case EqTypeStrikeCross:
        g.DrawLine(pen, tl, br);
        g.DrawLine(pen, bl, tr);
        break;
    // Takes the top and left edges; each corner case names its corner as the middle point.
    case EqTypeCornerTopLeft: corner(tr, tl, bl); break;
    case EqTypeCornerBottomLeft: corner(tl, bl, br); break;
    case EqTypeCornerBottomRight: corner(bl, br, tr); break;
    case EqTypeCornerTopRight: corner(br, tr, tl); break;
    case EqTypeBox: g.DrawRectangle(pen, box); break;
    // A colour box is filled with no outline.
    case EqTypeColourBox: g.FillRectangle(gp::SolidBrush(fill), box); break;
    case EqTypeHatchForward:
    case EqTypeHatchBackward: {
        // Hatched over a transparent background, so the content shows.
        const auto hatch =
            e->type == EqTypeHatchForward ? gp::HatchStyleForwardDiagonal : gp::HatchStyleBackwardDiagonal;
        // The background colour has alpha 0, so only the hatch lines cover the box.
        g.FillRectangle(gp::HatchBrush(hatch, fill, 0x00FFFFFF), box);
        g.DrawRectangle(pen, box);
        break;
    }
    case EqTypeStrikeDouble:
        g.DrawLine(pen, left, mid - 0.1f * size, right, mid - 0.1f * size);
        g.DrawLine(pen, left, mid + 0.1f * size, right, mid + 0.1f * size);
        break;
    default: break;
    }
    // The content is drawn last, so fills, hatches and strikes all lie beneath it.
    DrawChain(chain, g, cx - W(chain) / 2, y, scale, script);
}

void DrawPhasor(EqElement* e, gp::Graphics& g, float x, float y, float scale, bool script) {
    const float size = SizeAt(e, scale);
    const float gap = size * (SpacingOf(e, SpacingElementGap) + 0.1f);
    const float gl = FirstInChain(e) ? gap : 0.0f;
    const float gr = LastInChain(e) ? gap : 0.0f;
    // The slant is the room at the left for the rising stroke: 0.1 size plus a third of the
    // element's height. For example, with size 20, ascent 14 and descent 4, slant = 2 + 6 ≈ 8.
    const float slant = 0.1f * size + 0.333f * (e->ascent + e->descent);
    // The content is centred in the width left after the slant, with the same chain-end shift as
    // ContentCentre.
    const float centre = x + slant + (e->width - slant) / 2 + (gr - gl) / 2;
    EqElement* chain = ChildChain(e, 0);
    const float w = W(chain);
    DrawChain(chain, g, centre - w / 2, y, scale, script);

    const float s28 = SpacingOf(e, SpacingAccentStep);
    const float bottom = y + e->descent - 0.5f * s28 * size - 0.1f * size;
    // The line runs from under the content's right end, left past the content by the slant, and
    // then up to just left of the content near the top. This forms an open angle.
    const gp::PointF points[] = {{centre + w / 2, bottom},
                                 {centre - w / 2 - slant, bottom},
                                 {centre - w / 2 - 0.1f * size, y - e->ascent + 0.5f * s28 * size}};
    const float accentHeight = 0.1f * size + std::min(0.75f * w, s28 * size);
    // The pen is three quarters of the thickness a wide accent over the same width would use.
    gp::Pen pen = RoundPen(GetElementDrawColour(e, 7), 0.75f * std::min(0.06f * size, 0.2f * accentHeight));
    pen.SetLineJoin(gp::LineJoinRound);
    g.DrawLines(pen, points, 3);
}

}  // namespace toliva
