// builders-sheet: every shape builder, and every operator primitive kind,
// drawn in a labelled grid into a PNG file.
#include "Commands.h"

#include "model/shapes/OperatorPrimitives.h"
#include "model/shapes/ShapeBuilders.h"
#include "model/tree/EqTypes.h"
#include "platform/gdiplus/Graphics.h"
#include "platform/gdiplus/Pen.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <functional>
#include <vector>

namespace toliva::eqtool {
namespace {

using gp::Graphics;
using gp::PointF;

// The grid is kColumns cells wide; the number of rows follows from the number of cells, rounded up
// in runBuildersSheet.
constexpr int kColumns = 8;
constexpr int kCellWidth = 200;
constexpr int kCellHeight = 160;
// The top kLabelHeight pixels of a cell hold its label, and the drawing origin is the middle of
// the 138 pixels below it, so it sits 22 + 69 = 91 pixels below the top of the cell and 100 pixels
// in from its left edge.
constexpr int kLabelHeight = 22;
// Every drawing uses opaque black ink, and the cell borders and cross hairs use a light grey.
constexpr gp::ARGB kInk = 0xFF000000;
constexpr gp::ARGB kGuide = 0xFFE0E0E0;

// One cell: a label, and a drawing about the origin, which is the middle of
// the area below the label.
struct Cell {
    QString label;
    std::function<void(Graphics&)> draw;
};

// The cells are listed in sheet order, left to right and then top down. Each lambda captures only
// by value, so the list can still be drawn after this function returns.
std::vector<Cell> cells() {
    std::vector<Cell> c;
    auto add = [&c](const QString& label, std::function<void(Graphics&)> draw) {
        c.push_back({label, std::move(draw)});
    };

    // The first two cells differ only in their last argument; the label "head" marks the false
    // case. The third cell repeats the first with a length of 30 instead of 150.
    add("BuildArrowhead", [](Graphics& g) { BuildArrowhead(g, kInk, 150, 4, 8, 0.8f, 0.8f, true); });
    add("BuildArrowhead head", [](Graphics& g) { BuildArrowhead(g, kInk, 150, 4, 8, 0.8f, 0.8f, false); });
    add("BuildArrowhead short", [](Graphics& g) { BuildArrowhead(g, kInk, 30, 4, 8, 0.8f, 0.8f, true); });
    add("BuildHarpoonhead", [](Graphics& g) { BuildHarpoonhead(g, kInk, 150, 4, 8, 0.8f, 0.8f); });
    add("DrawArrowBetween", [](Graphics& g) {
        DrawArrowBetween(g, {-60, 45}, {60, -45}, kInk, 4, 8, 0.8f, 0.8f, true);
    });
    add("DrawHarpoonBetween", [](Graphics& g) { DrawHarpoonBetween(g, {70, 0}, {-70, 0}, kInk, 4, 8, 0.8f, 0.8f); });
    add("DoubleArrowFromMiddle", [](Graphics& g) {
        DrawDoubleArrowFromMiddle(g, {-75, 0}, {75, 0}, kInk, 4, 7, 0.9f, 0.8f);
    });
    add("DrawDoubleLineArrow", [](Graphics& g) { DrawDoubleLineArrow(g, {-75, 0}, {75, 0}, kInk, 4, 6.667f); });
    add("DoubleLineArrowBoth", [](Graphics& g) { DrawDoubleLineArrowBoth(g, {-75, 0}, {75, 0}, kInk, 4, 6.667f); });
    add("TwoHorizontalLines", [](Graphics& g) { DrawTwoHorizontalLines(g, kInk, -70, -10, 70, 10, 3); });
    // The two FillArrowCircle cells differ in their first two arguments (equal for the circle, 70
    // and 35 for the ellipse) and in the signs of the two values after the centre.
    add("FillArrowCircle", [](Graphics& g) { FillArrowCircle(g, 45, 45, {0, 0}, -80, 359, kInk, 4, 2.5f, 2); });
    add("FillArrowCircle ellipse", [](Graphics& g) {
        FillArrowCircle(g, 70, 35, {0, 0}, 90, -350, kInk, 4, 2.5f, 2);
    });
    add("DrawZigzagArrow", [](Graphics& g) { DrawZigzagArrow(g, 110, 5, kInk, false); });
    add("DrawWaveArrow", [](Graphics& g) { DrawWaveArrow(g, 110, 5, kInk); });
    add("DrawLoopArrow", [](Graphics& g) { DrawLoopArrow(g, 130, 6, kInk, false); });
    add("DrawCircleArrow", [](Graphics& g) { DrawCircleArrow(g, 130, 6, kInk, 7); });
    add("DrawHookArrow", [](Graphics& g) { DrawHookArrow(g, 130, 6, kInk, false); });
    add("DrawBezierArrow", [](Graphics& g) {
        const PointF p[] = {{-70, 30}, {-40, -40}, {40, -40}, {70, 30}};
        DrawBezierArrow(g, p, 4, kInk, 4);
    });
    add("DrawPolylineArrow", [](Graphics& g) {
        const PointF p[] = {{-70, 40}, {-70, -35}, {70, -35}, {70, 40}};
        DrawPolylineArrow(g, p, 4, kInk, 4);
    });
    add("FillWideTilde", [](Graphics& g) { FillWideTilde(g, {-80, -20, 160, 40}, kInk); });
    // Kinds 0 through 4 give five cells. Each lambda captures its own copy of kind, so each cell
    // draws a different kind even though the loop variable moves on.
    for (int kind = 0; kind <= 4; ++kind)
        add(QStringLiteral("FillArrowMark %1").arg(kind), [kind](Graphics& g) {
            FillArrowMark(g, {-75, 0}, {75, 0}, 150, 4, 30, kInk, kind);
        });

    // Radicals of a 100-pixel font: rule 0.04, hook 0.45, over a plain
    // radicand and over one with a deep descent (where the two forms differ).
    RadicalGeometry radical;
    // The comma operator sets several fields in one statement. With left at -80 and signWidth at
    // 160, the sign spans -80 to 80 about the origin, inside the 200-pixel cell.
    radical.left = -80, radical.baseline = 5, radical.topReach = 60, radical.bottomReach = 20, radical.hookWidth = 45,
    radical.rule = 4, radical.signWidth = 160;
    // The deep form is a copy that differs only in baseline, topReach and bottomReach, so the two
    // cells compare one change.
    RadicalGeometry deep = radical;
    deep.baseline = -10, deep.topReach = 45, deep.bottomReach = 60;
    // Both geometries are captured by value, because the locals end when cells() returns.
    add("DrawRadicalSign", [radical](Graphics& g) { DrawRadicalSign(g, kInk, radical); });
    add("DrawRadicalSign deep", [deep](Graphics& g) { DrawRadicalSign(g, kInk, deep); });
    add("DrawRadicalSignAlt deep", [deep](Graphics& g) { DrawRadicalSignAlt(g, kInk, deep); });

    // When the last argument is not 0, the label carries it (90 or -90), so rotated and upright
    // forms can be told apart.
    add("FillParenShape 0.275", [](Graphics& g) { FillParenShape(g, 110, 30, 6, kInk, 0, 0.275f); });
    add("FillParenthesis", [](Graphics& g) { FillParenthesis(g, 120, 26, 6, kInk, 0); });
    add("FillParenthesis 90", [](Graphics& g) { FillParenthesis(g, 160, 30, 6, kInk, 90); });
    add("FillBrace", [](Graphics& g) { FillBrace(g, 120, 30, 5, kInk, 0); });
    add("FillBrace 90", [](Graphics& g) { FillBrace(g, 170, 30, 5, kInk, 90); });
    add("FillBrace -90 short", [](Graphics& g) { FillBrace(g, 70, 30, 5, kInk, -90); });
    add("FillAngleBracket", [](Graphics& g) { FillAngleBracket(g, 120, 36, 6, kInk, 0); });
    add("FillAngleBracket 90", [](Graphics& g) { FillAngleBracket(g, 160, 36, 6, kInk, 90); });
    add("SquareBracketLine", [](Graphics& g) { DrawSquareBracketLine(g, 120, 36, 6, kInk, 0); });
    add("SquareBracketLine 90", [](Graphics& g) { DrawSquareBracketLine(g, 160, 36, 6, kInk, 90); });

    // There is one cell for each type in the inclusive arrow-symbol range, labelled with its raw
    // type number.
    for (int type = EqTypeArrowSymbolFirst; type <= EqTypeArrowSymbolLast; ++type)
        add(QStringLiteral("arrow symbol %1").arg(type), [type](Graphics& g) {
            DrawArrowSymbolShape(g, 100, {0, 0}, type, kInk);
        });

    // The operator primitive kinds, each in a unit of 60 with a stroke of 4.
    struct Prim {
        uint8_t kind;
        float x, y, sx, sy, angle;
    };
    // The fields are kind, x, y, sx, sy and angle, in the order of Prim. They are copied into
    // OperatorPrimitive unchanged.
    const Prim prims[] = {
        {1, -0.8f, 0.5f, 0.8f, -0.5f, 0}, {2, 0, 0, 1.6f, 0.5f, 0},        {3, 0, 0, 1.2f, 0.8f, 0},
        {4, 0, 0, 1.2f, 1.0f, 0},         {5, 0, 0, 1.2f, 0.8f, 0},        {6, 0, 0, 1.2f, 0.8f, 0},
        {7, 0, 0, 1.2f, 270, -90},        {8, 0, 0, 0.2f, 0, 0},           {9, 0, 0, 0.8f, 0.5f, 0},
        {10, 0, 0, 1.0f, 1.0f, 0},        {11, 0.5f, 0.5f, 1.0f, 1.0f, 0}, {12, 0.5f, -0.5f, 1.0f, 1.0f, 0},
        {13, 0, 0, 1.2f, 1.0f, 0},        {14, 0, 0, 2.0f, 0.6f, 0},       {15, 0, 0, 1.6f, 0.5f, 0},
    };
    for (const Prim& p : prims) {
        // The Prim is captured by value, so each cell keeps its own primitive after the array goes
        // out of scope.
        add(QStringLiteral("operator primitive %1").arg(p.kind), [p](Graphics& g) {
            OperatorPrimitive prim;
            // Every primitive is drawn with pen 1. Only kind, position, the two sizes and angle
            // change from cell to cell.
            prim.kind = p.kind, prim.pen = 1, prim.angle = p.angle;
            prim.x = p.x, prim.y = p.y, prim.sx = p.sx, prim.sy = p.sy;
            OperatorFrame f;
            // All primitives share one frame: a unit of 60, a stroke of 4 and black ink.
            f.unit = 60, f.strokeWidth = 4, f.colour = kInk;
            DrawOperatorPrimitive(prim, f, g);
        });
    }
    return c;
}

}  // namespace

// The only form accepted is "-o FILE" with a non-empty FILE; any other argument list returns
// kUsageError without drawing.
int runBuildersSheet(const QStringList& args) {
    if (args.size() != 2 || args[0] != u"-o" || args[1].isEmpty()) return kUsageError;
    // Labels are drawn with a QFont, so the tool refuses to run under a plain QCoreApplication and
    // returns 1.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        printError(QStringLiteral("eqtool: builders-sheet needs the font engine of a GUI application"));
        return 1;
    }
    const std::vector<Cell> all = cells();
    // The row count is the cell count divided by kColumns and rounded up. For example, 17 cells
    // would give (17 + 7) / 8 = 3 rows, with the last row partly empty.
    const int rows = (int(all.size()) + kColumns - 1) / kColumns;
    QImage image(kColumns * kCellWidth, rows * kCellHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(13);
        painter.setFont(font);
        // The gp calls and the direct label calls go through the same QPainter, so they all land
        // on the one image.
        gp::PainterGraphics g(&painter);
        g.SetSmoothingMode(gp::SmoothingModeAntiAlias);
        const gp::Pen guide(kGuide, 1);
        for (size_t i = 0; i < all.size(); ++i) {
            // The cell position comes from its index. For example, i = 9 gives column 9 % 8 = 1
            // and row 9 / 8 = 1, so left = 200 and top = 160.
            const float left = float(int(i) % kColumns * kCellWidth), top = float(int(i) / kColumns * kCellHeight);
            g.DrawRectangle(guide, left, top, kCellWidth, kCellHeight);
            const float cx = left + kCellWidth / 2.0f, cy = top + kLabelHeight + (kCellHeight - kLabelHeight) / 2.0f;
            // The guide lines cross at the drawing origin, inset 4 pixels from the cell edges, so
            // offsets from the centre can be judged.
            g.DrawLine(guide, left + 4, cy, left + kCellWidth - 4, cy);
            g.DrawLine(guide, cx, top + kLabelHeight, cx, top + kCellHeight - 4);
            // The label is drawn with the painter's own pen in dark blue, separate from the gp
            // pens used for the drawings.
            painter.setPen(Qt::darkBlue);
            painter.drawText(QRectF(left + 4, top + 2, kCellWidth - 8, kLabelHeight - 2),
                             Qt::AlignLeft | Qt::AlignVCenter, all[i].label);
            // Resetting before the translate puts the origin at this cell's centre instead of
            // adding to the last cell's offset. Resetting after the draw puts the next cell's
            // guides back in sheet coordinates.
            g.ResetTransform();
            g.TranslateTransform(cx, cy);
            all[i].draw(g);
            g.ResetTransform();
        }
    }
    // The exit code is 0 when the PNG was written and 1 when it was not.
    return writePngFile(args[1], image) ? 0 : 1;
}

}  // namespace toliva::eqtool
