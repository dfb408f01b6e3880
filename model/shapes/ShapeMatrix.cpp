/*
 * Lays out and draws a grid of cell chains, with optional rules between columns and rows. Layout
 * decodes the counts, alignment, gap class and scale from the element's shape and its ch field,
 * and lays out each cell. It stores the extents of each cell, row and column, plus the rule masks,
 * on the object. Draw and DrawRules use only that stored state, so Layout must run first. Cells
 * are stored row by row: cell i is in row i / columns and column i % columns.
 */
#include "model/shapes/ShapeMatrix.h"

#include "model/draw/EqDraw.h"
#include "model/layout/EqLayout.h"
#include "model/layout/EqMeasure.h"
#include "model/layout/EqSpacing.h"
#include "model/tree/EqElement.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqTypes.h"
#include "platform/gdiplus/Graphics.h"
#include "platform/gdiplus/Pen.h"

#include <algorithm>

namespace toliva {

namespace {

// Builds a little-endian 32-bit mask from four bytes.
uint32_t readMask(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The left part of a cell: how far its alignment point lies from its start.
float cellLeftPart(const EqElement* head, uint8_t alignment) {
    // Mark alignment uses the chain's align mark if it has one, else the offset to a relation.
    // Point alignment uses the offset to the decimal point. Other alignments count the whole cell
    // as its left part, so cellRight is 0.
    const float width = head ? head->chainWidth : 0.0f;
    switch (alignment) {
    case MatrixAlignMark: {
        float offset = 0;
        if (OffsetToAlignMark(head, &offset)) return offset;
        return OffsetToRelation(head);
    }
    case MatrixAlignPoint: return head ? OffsetToDecimalPoint(head) : 0.0f;
    default: return width;
    }
}

// Class 1 pulls rows together by 0.15 cell size and class 2 gives no gap. Classes 3 and 4 give two
// and four times the spacing unit, and any other class gives the unit once.
float rowGapFor(int gapClass, float unit, float cellSize) {
    switch (gapClass) {
    case 1: return -0.15f * cellSize;
    case 2: return 0;
    case 3: return 2 * unit * cellSize;
    case 4: return 4 * unit * cellSize;
    default: return unit * cellSize;
    }
}

}  // namespace

// The rule style for gap k (1 to 32) combines bit k-1 of the four masks into 0-15, with m0 as the
// lowest bit. For k = 3 set only in m1 and m2, the style is 2 + 4 = 6.
int MatrixRuleStyle(uint32_t m0, uint32_t m1, uint32_t m2, uint32_t m3, int k) {
    if (k < 1 || k > 32) return 0;
    const uint32_t bit = 1u << (k - 1);
    return ((m0 & bit) ? 1 : 0) + ((m1 & bit) ? 2 : 0) + ((m2 & bit) ? 4 : 0) + ((m3 & bit) ? 8 : 0);
}

std::vector<float> MatrixRuleDashes(int style, float e) {
    // Styles 1-4 and 5-8 share the same patterns: 1 and 5 are e on, e off; 2 and 6 add a 3e dash;
    // 3 and 7 are 3e dashes. Styles 4 and 8, and 0, get no pattern and draw solid.
    switch ((style - 1) % 4 + 1) {
    case 1: return {e, e};
    case 2: return {e, e, 3 * e, e};
    case 3: return {3 * e, e};
    default: return {};
    }
}

void CKwEE_O_Matrix::Layout(EqElement* e, gp::Graphics* graphics, float s, uint8_t flag) {
    CKwEE_O::Layout(e, graphics, s, flag);
    if (!e || !e->owner) return;
    const EqModel* eq = e->owner;
    const EqLayoutSettings& st = eq->settings;

    // The element scale times the matrix spacing, reduced further by the script factor when bits
    // 4-7 of ch equal 1. It never drops below the model's minimum scale.
    cellScale = s * SpacingOf(e, SpacingMatrixCellScale);
    if (((e->ch >> 4) & 0x0F) == 1) cellScale *= ScriptScaleFactor(eq);
    cellScale = std::max(cellScale, eq->minScale);

    // Bits 0-3 of ch pick the alignment.
    alignment = uint8_t(e->ch & 0x0F);
    const MatrixShape shape = GetMatrixShape(e);
    // Counts that promise more cells than the element holds, or none, are
    // cut down to the chains that exist.
    const int chains = int(e->children.size());
    // A shape asking for 4 columns and 3 rows with 6 chains gives 4 columns and rows = clamp(3, 1,
    // 1) = 1. With no chains, both counts are 0.
    columns = std::clamp(shape.count1, chains > 0 ? 1 : 0, chains);
    rows = columns > 0 ? std::clamp(shape.count2, 1, chains / columns) : 0;
    ruled = false;
    // Eight 32-bit masks: DrawRules reads the even ones for column rules and the odd ones for row
    // rules.
    for (int i = 0; i < 8; ++i) {
        masks[i] = readMask(shape.rules + 4 * i);
        ruled = ruled || masks[i] != 0;
    }

    const size_t cells = size_t(rows) * size_t(columns);
    // The vectors are resized on every layout; Draw checks their sizes before indexing them.
    cellAscent.assign(cells, 0);
    cellDescent.assign(cells, 0);
    cellLeft.assign(cells, 0);
    cellRight.assign(cells, 0);
    rowAscent.assign(size_t(rows), 0);
    rowDescent.assign(size_t(rows), 0);
    columnLeft.assign(size_t(columns), 0);
    columnRight.assign(size_t(columns), 0);

    for (size_t i = 0; i < cells; ++i) {
        EqElement* head = ChildChain(e, int(i));
        // A missing chain leaves its cell at zero extent.
        if (!head) continue;
        LayoutElement(head, graphics, cellScale, flag);
        cellAscent[i] = head->chainAscent;
        cellDescent[i] = head->chainDescent;
        cellLeft[i] = cellLeftPart(head, alignment);
        // The right part is whatever lies past the alignment point. Each column keeps its widest
        // left part and widest right part separately, so that alignment points line up.
        cellRight[i] = head->chainWidth - cellLeft[i];
        const size_t r = i / size_t(columns), c = i % size_t(columns);
        rowAscent[r] = std::max(rowAscent[r], cellAscent[i]);
        rowDescent[r] = std::max(rowDescent[r], cellDescent[i]);
        columnLeft[c] = std::max(columnLeft[c], cellLeft[i]);
        columnRight[c] = std::max(columnRight[c], cellRight[i]);
    }
    totalHeight = 0;
    for (int r = 0; r < rows; ++r) totalHeight += rowAscent[size_t(r)] + rowDescent[size_t(r)];
    totalWidth = 0;
    for (int c = 0; c < columns; ++c) totalWidth += columnLeft[size_t(c)] + columnRight[size_t(c)];

    // The gaps and margins scale with the cells' font size.
    cellSize = cellScale * st.fontSize;
    columnGap = SpacingOf(e, SpacingMatrixColumnGap) * cellSize;
    outerMargin = SpacingOf(e, SpacingMatrixOuterMargin) * cellSize;
    rowGap = rowGapFor((e->ch >> 8) & 0x0F, SpacingOf(e, SpacingMatrixRowGap), cellSize);

    // Gaps count only between rows and between columns, so one row adds no row gap and zero rows
    // give a height of 0.
    const float height = float(std::max(rows - 1, 0)) * rowGap + totalHeight;
    // By default the grid is centred on the baseline.
    e->ascent = e->descent = height / 2;
    e->width = float(std::max(columns - 1, 0)) * columnGap + totalWidth + 2 * outerMargin;

    const EqElement* prev = e->prev;
    leftGap = 0;
    // There is no left gap after a chain head, or for cases that follow an operator.
    if (prev && prev->type != EqTypeChainHead && !(e->type == EqTypeCases && IsOperatorType(prev)))
        leftGap = (SpacingOf(e, SpacingElementGap) + 0.12f) * cellSize;
    rightGap = e->next ? (SpacingOf(e, SpacingElementGap) + 0.08f) * cellSize : 0.0f;
    e->width += leftGap + rightGap;

    // Cases put the first row's ascent above the baseline and everything else below it, and drop
    // both outer margins from the width.
    if (e->type == EqTypeCases) {
        e->ascent = rows > 0 ? rowAscent[0] : 0.0f;
        e->descent = height - e->ascent;
        e->width -= 2 * outerMargin;
    }
}

void CKwEE_O_Matrix::Draw(gp::Graphics* graphics, float x, float y, uint8_t flag) {
    EqElement* e = element;
    if (!e || !graphics || !e->owner) return;
    gp::Graphics& g = *graphics;
    const size_t cells = size_t(rows) * size_t(columns);
    // Returns without drawing when the stored vectors are shorter than the stored row and column
    // counts need.
    if (cellAscent.size() < cells || rowAscent.size() < size_t(rows) || columnLeft.size() < size_t(columns)) return;

    // The cases form has no outer margins: its cells start right after the
    // left gap, whatever their alignment.
    float x0 = x + leftGap;
    if (e->type == EqTypeCases) x0 -= outerMargin;

    float rowTop = y - e->ascent;
    for (int r = 0; r < rows; ++r) {
        const float baseline = rowTop + rowAscent[size_t(r)];
        // Each row restarts at the left outer margin. Columns advance by their full width plus the
        // column gap.
        float columnStart = x0 + outerMargin;
        for (int c = 0; c < columns; ++c) {
            const size_t i = size_t(r) * size_t(columns) + size_t(c);
            const float colLeft = columnLeft[size_t(c)];
            const float colWidth = colLeft + columnRight[size_t(c)];
            EqElement* head = ChildChain(e, int(i));
            const float cellWidth = head ? head->chainWidth : 0.0f;
            float at = columnStart;
            switch (alignment) {
            case MatrixAlignLeft: break;
            // Right alignment uses the column's left part, which for these alignments is its
            // widest cell. Mark and point alignments line each cell's alignment point up with the
            // column's widest left part.
            case MatrixAlignRight: at = columnStart + colLeft - cellWidth; break;
            case MatrixAlignMark:
            case MatrixAlignPoint: at = columnStart + colLeft - cellLeft[i]; break;
            // Centre and any other alignment value centre the cell in its column.
            default: at = columnStart + (colWidth - cellWidth) / 2; break;
            }
            DrawChain(head, g, at, baseline, cellScale, flag != 0);
            columnStart += colWidth + columnGap;
        }
        // The next row starts below this row's descent plus one row gap. The negative gap of class
        // 1 makes rows overlap.
        rowTop = baseline + rowDescent[size_t(r)] + rowGap;
    }

    if (ruled) DrawRules(g, x0, y);
}

void CKwEE_O_Matrix::DrawRules(gp::Graphics& g, float x0, float y) {
    EqElement* e = element;
    // The rule thickness p also sets the offset of double rules. Dashes are 0.2 as long for
    // outline text.
    const float p = SpacingOf(e, SpacingMatrixRulePad) * cellSize;
    const float dash = SpacingOf(e, SpacingMatrixDash) * cellSize * (e->owner->outlineText ? 0.2f : 1.0f);
    const gp::ARGB colour = GetElementDrawColour(e, 8);

    auto penFor = [&](int style) {
        gp::Pen pen(colour, p);
        const std::vector<float> dashes = MatrixRuleDashes(style, dash);
        if (!dashes.empty()) pen.SetDashPattern(dashes.data(), int(dashes.size()));
        return pen;
    };
    // One rule, doubled for styles 5 to 8 (offset across the line by +-2 p).
    auto rule = [&](int style, gp::PointF a, gp::PointF b, gp::PointF across) {
        // Styles outside 1-8 draw nothing, both 0 for no rule and 9-15 from combined mask bits.
        if (style < 1 || style > 8) return;
        const gp::Pen pen = penFor(style);
        if (style <= 4) {
            g.DrawLine(pen, a, b);
            return;
        }
        // A double rule is two lines, 2p to either side of the centre line, offset along the
        // across direction.
        for (float side : {-2.0f, 2.0f}) {
            const gp::PointF d{across.x * side * p, across.y * side * p};
            g.DrawLine(pen, {a.x + d.x, a.y + d.y}, {b.x + d.x, b.y + d.y});
        }
    };

    // Vertical rules in the middle of each column gap.
    const float top = y - e->ascent + 0.15f * cellSize;
    // The vertical rules stop 0.15 cell size short of the grid's top and bottom.
    const float bottom = y + e->descent - 0.15f * cellSize;
    float at = x0 + outerMargin;
    for (int k = 1; k < columns; ++k) {
        at += columnLeft[size_t(k - 1)] + columnRight[size_t(k - 1)];
        const float rx = at + columnGap / 2;
        // Column rule k uses the even masks and sits in the gap between columns k and k+1, counted
        // from 1.
        rule(MatrixRuleStyle(masks[0], masks[2], masks[4], masks[6], k), {rx, top}, {rx, bottom}, {1, 0});
        at += columnGap;
    }

    // Horizontal rules in the middle of each row gap, across the cells and
    // half an outer margin beyond them on either side.
    const float bodyWidth = float(std::max(columns - 1, 0)) * columnGap + totalWidth;
    // The horizontal rules are also nudged left by 0.033 cell size.
    const float left = x0 - 0.033f * cellSize + outerMargin / 2;
    const float right = left + bodyWidth + outerMargin;
    float rowBottom = y - e->ascent;
    for (int k = 1; k < rows; ++k) {
        rowBottom += rowAscent[size_t(k - 1)] + rowDescent[size_t(k - 1)];
        const float ry = rowBottom + rowGap / 2;
        // Row rule k uses the odd masks and sits in the gap below row k, counted from 1.
        rule(MatrixRuleStyle(masks[1], masks[3], masks[5], masks[7], k), {left, ry}, {right, ry}, {0, 1});
        rowBottom += rowGap;
    }
}

}  // namespace toliva
