/*
 * Builds and edits row, column, matrix and cases structures. A template number from the symbol bar
 * becomes a plan that holds a bracket, a fixed record or a matrix dialog request. Records go in as
 * insertion keys through the caller's inserter. Named entries are then typed into the cells one by
 * one by moving the equation caret. Existing matrices can have their line rules edited or be
 * transposed in place, and each such change ends with markChanged so the matrix's line is laid out
 * again.
 */
#include "MatrixOps.h"

#include "model/shapes/ShapeObject.h"
#include "model/tree/EqElement.h"
#include "model/tree/EqModel.h"

#include <algorithm>
#include <array>
#include <vector>

namespace toliva {
namespace {

// The dotted operators that a cell can hold as its name; transposing swaps the across and down
// forms.
constexpr int32_t kEllipsisAcross = EqTypeOperatorHorizontalDots;
constexpr int32_t kEllipsisDown = EqTypeOperatorVerticalDots;
constexpr int32_t kEllipsisFalling = EqTypeOperatorFallingDots;
constexpr int32_t kEllipsisRising = EqTypeOperatorRisingDots;

// Dialog counts are kept between 1 and kMaxMatrixDialogCount before fixedRecord narrows them to 8
// bits.
int clampCount(int n) { return std::clamp(n, 1, kMaxMatrixDialogCount); }

// The alignment sits in the low bits, 0x10 marks script size, and the line spacing code starts at
// bit 8. Example: alignment 2, spacing entry 0 (code 1) and script size give 0x100 | 0x10 | 2 =
// 0x112.
uint16_t flagsOf(const MatrixChoice& choice) {
    const int alignment = std::clamp(choice.alignment, 0, 4);
    return uint16_t(alignment | LineSpacingCode(choice.lineSpacingEntry) << 8 | (choice.scriptSize ? 0x10 : 0));
}

// count2 stays 0 for rows, columns and cases, which have a single count.
MatrixRecord fixedRecord(int32_t type, uint16_t flags, int count1, int count2 = 0) {
    return {type, flags, uint8_t(count1), uint8_t(count2)};
}

// The ellipsis operator of a name pair (text ".", subscript "-", "|", "\" or
// "/"), 0 for any other pair.
int32_t ellipsisOf(const QString& text, const QString& subscript) {
    if (text != QLatin1String(".")) return 0;
    if (subscript == QLatin1String("-")) return kEllipsisAcross;
    if (subscript == QLatin1String("|")) return kEllipsisDown;
    if (subscript == QLatin1String("\\")) return kEllipsisFalling;
    if (subscript == QLatin1String("/")) return kEllipsisRising;
    return 0;
}

// The matrix's line is laid out and drawn again.
void markChanged(EqElement* matrix) {
    // A matrix with no owner has no line to refresh.
    if (!matrix->owner) return;
    InvalidateLineCache(matrix->owner, matrix);
    matrix->owner->needsLayout = 1;
}

// Each UTF-16 code unit of the text becomes one key of the given element type.
void typeText(const QString& text, int32_t type, const KeyInserter& insert) {
    for (const QChar c : text) insert(InsertionKey{type, c.unicode()});
}

}  // namespace

// Returns the caret element when it is itself a matrix. Otherwise it climbs from the head of each
// chain to the structure that owns it and returns the nearest enclosing matrix. Returns null when
// there is no equation or caret.
EqElement* MatrixAroundCaret(EqModel* eq) {
    EqElement* caret = eq ? GetEquationCaret(eq) : nullptr;
    if (!caret) return nullptr;
    if (IsMatrixType(caret->type)) return caret;
    for (EqElement* head = FindChainStart(caret); head && head->parent; head = FindChainStart(head->parent))
        if (IsMatrixType(head->parent->type)) return head->parent;
    return nullptr;
}

int LineSpacingCode(int entry) {
    // Entry 0 gives code 1, entry 1 gives 2, entry 2 gives 0, and entries 3 and 4 keep their
    // value; out-of-range entries give 0.
    static constexpr std::array<int, 5> kCodes = {1, 2, 0, 3, 4};
    return entry >= 0 && entry < int(kCodes.size()) ? kCodes[size_t(entry)] : 0;
}

MatrixRecord MatrixRecordOf(int mode, const MatrixChoice& choice) {
    const int rows = clampCount(choice.rows), columns = clampCount(choice.columns);
    const uint16_t flags = flagsOf(choice);
    // Mode 1 forces a row and mode 2 forces a column. Any other mode chooses by size, and a 1 by 1
    // choice gives an empty record with type 0.
    switch (mode) {
    case 1: return fixedRecord(EqTypeMatrixRow, flags, columns);
    case 2: return fixedRecord(EqTypeMatrixColumn, flags, rows);
    default:
        if (rows > 1 && columns > 1) return fixedRecord(EqTypeMatrix, flags, rows, columns);
        if (columns > 1) return fixedRecord(EqTypeMatrixRow, flags, columns);
        if (rows > 1) return fixedRecord(EqTypeMatrixColumn, flags, rows);
        return {};
    }
}

MatrixRecord CasesRecordOf(const MatrixChoice& choice) {
    return fixedRecord(EqTypeCases, flagsOf(choice), clampCount(choice.rows));
}

InsertionKey KeyOfRecord(const MatrixRecord& record) {
    return InsertionKey{record.type, record.flags, record.count1, record.count2};
}

// Returns false for a number with no template; plan may be null so that a number can only be
// tested.
bool MatrixTemplatePlanOf(int number, MatrixTemplatePlan* plan) {
    MatrixTemplatePlan p;
    // Rows of the symbol bar: each shape once plain and once in round,
    // square and bar brackets, twelve numbers apart.
    if (number >= 76 && number <= 111) {
        static constexpr int32_t kBrackets[] = {EqTypeBracketRound, EqTypeBracketSquare, EqTypeBracketBar};
        // Example: 90 falls in group 1 (square brackets) and becomes 90 - 24 = 66, the square
        // matrix that is asked in the dialog.
        const int group = (number - 76) / 12;
        p.bracket = kBrackets[group];
        number -= 12 * (group + 1);
    }
    switch (number) {
    case 57: p.record = fixedRecord(EqTypeMatrixColumn, 0, 1); break;
    case 116:
    case 117:
        p.bracket = EqTypeBracketLeftCurly;
        // 116 gives a column of two and 117 a column of three.
        p.record = fixedRecord(EqTypeMatrixColumn, 0, number - 114);
        break;
    case 118:
        p.asksDialog = true;
        p.cases = true;
        p.request.mode = 2;
        p.request.alignment = 1;
        p.request.hideFill = true;
        break;
    case 119:
    case 120:
        p.bracket = EqTypeBracketRightCurly;
        // Right-curly columns carry flags 2; 119 gives two rows and 120 gives three.
        p.record = fixedRecord(EqTypeMatrixColumn, 2, number - 117);
        break;
    case 121: p.record = fixedRecord(EqTypeCases, 1, 2); break;
    case 122:
    case 123:
        p.bracket = number == 122 ? EqTypeBracketLeftCurly : EqTypeBracketRightCurly;
        p.record = fixedRecord(EqTypeMatrix, 0, 2, 2);
        break;
    default: {
        if (number < 64 || number > 75) return false;
        // Threes of a column, a row and a square matrix: asked in the
        // matrix dialog (64 to 66), then of two, three and four.
        const int kind = (number - 64) % 3;
        // Example: 70 gives kind 0 and size 3, a column of three.
        const int size = 1 + (number - 64) / 3;
        if (size == 1) {
            p.asksDialog = true;
            // A column asks mode 2 and a row mode 1; the square asks mode 0, so the sizes chosen
            // in the dialog decide the shape.
            p.request.mode = kind == 0 ? 2 : kind == 1 ? 1 : 0;
            p.request.alignment = -1;
            p.request.wantNames = true;
        } else if (kind == 0) {
            p.record = fixedRecord(EqTypeMatrixColumn, 0, size);
        } else if (kind == 1) {
            p.record = fixedRecord(EqTypeMatrixRow, 0, size);
        } else {
            p.record = fixedRecord(EqTypeMatrix, 0, size, size);
        }
        break;
    }
    }
    if (plan) *plan = p;
    return true;
}

TemplateResult InsertMatrixTemplate(EqModel* eq, int number, EditDialogService& dialogs, const KeyInserter& insert) {
    MatrixTemplatePlan plan;
    if (!eq || !insert || !MatrixTemplatePlanOf(number, &plan)) return TemplateResult::Unknown;
    MatrixChoice choice;
    if (plan.asksDialog) {
        if (!dialogs.chooseMatrix(plan.request, &choice)) return TemplateResult::Cancelled;
        plan.record = plan.cases ? CasesRecordOf(choice) : MatrixRecordOf(plan.request.mode, choice);
        // A 1 by 1 choice in mode 0 yields no record and counts as cancelled.
        if (plan.record.type == 0) return TemplateResult::Cancelled;
    }
    // The bracket key goes in before the matrix key. The dialog follow-ups need the element the
    // inserter returns and are skipped when it is null, yet the result is still Inserted.
    if (plan.bracket) insert(InsertionKey{plan.bracket, 0});
    EqElement* matrix = insert(KeyOfRecord(plan.record));
    if (matrix && plan.asksDialog) {
        if (choice.partition) EditMatrixRules(matrix, dialogs);
        if (plan.request.wantNames && !choice.names.isEmpty())
            FillMatrixCells(eq, matrix, choice.names, choice.entryStyle, insert);
    }
    return TemplateResult::Inserted;
}

int32_t EntryStyleType(int entryStyle) {
    switch (entryStyle) {
    case 1: return EqTypeCharItalic;
    case 2: return EqTypeCharBold;
    case 3: return EqTypeCharBoldItalic;
    default: return EqTypeCharUpright;
    }
}

int FillMatrixCells(EqModel* eq, EqElement* matrix, const QStringList& names, int entryStyle,
                    const KeyInserter& insert) {
    // names holds pairs of entry text and subscript, one pair per cell in child order.
    if (!eq || !matrix || !insert || !inRange(matrix->type, EqTypeMatrixRow, EqTypeMatrix)) return 0;
    const int32_t type = EntryStyleType(entryStyle);
    // The cells are taken first: typing never adds or removes cells.
    const std::vector<EqElement*> cells = matrix->children;
    int filled = 0;
    // The loop stops at the last cell or the last pair. Example: names {"a", "ij", "b"} fills cell
    // 0 with a and subscript ij, fills cell 1 with b, and returns 2.
    for (size_t i = 0; i < cells.size() && 2 * i < size_t(names.size()); ++i) {
        const QString& text = names[qsizetype(2 * i)];
        const QString subscript = 2 * i + 1 < size_t(names.size()) ? names[qsizetype(2 * i + 1)] : QString();
        // An empty entry text leaves its cell untouched and is not counted.
        if (text.isEmpty()) continue;
        EqElement* cell = cells[i];
        cell->shape.reset();
        // Moving the caret to the end of the cell's chain makes the following keys land in that
        // cell.
        SetEquationCaret(eq, FindChainEnd(cell));
        // The pair "." with "|" inserts vertical dots instead of typed text.
        if (const int32_t ellipsis = ellipsisOf(text, subscript)) {
            insert(InsertionKey{ellipsis, 0});
        } else {
            typeText(text, type, insert);
            if (!subscript.isEmpty()) {
                insert(InsertionKey{EqTypeSubscript, 0});
                // Subscripts are typed in italic whatever the entry style.
                typeText(subscript, EqTypeCharItalic, insert);
            }
        }
        ++filled;
    }
    return filled;
}

bool MatrixLinesRequestOf(const EqElement* matrix, MatrixLinesRequest* request) {
    if (!matrix || !inRange(matrix->type, EqTypeMatrixRow, EqTypeMatrix)) return false;
    const MatrixShape shape = GetMatrixShape(matrix);
    // Counts that add up to 2 or less, as for a single cell, leave no inner lines to edit.
    if (shape.count1 + shape.count2 <= 2) return false;
    if (request) {
        // count2 is reported as rows and count1 as columns.
        request->rows = shape.count2;
        request->columns = shape.count1;
        std::copy(std::begin(shape.rules), std::end(shape.rules), request->rules);
    }
    return true;
}

bool EditMatrixRules(EqElement* matrix, EditDialogService& dialogs) {
    MatrixLinesRequest request;
    // The rules change only when the dialog confirms.
    if (!MatrixLinesRequestOf(matrix, &request) || !dialogs.editMatrixLines(request)) return false;
    SetMatrixRules(matrix, request.rules);
    markChanged(matrix);
    return true;
}

bool CanTransposeMatrix(const EqElement* matrix) {
    if (!matrix || !inRange(matrix->type, EqTypeMatrixRow, EqTypeMatrix)) return false;
    const MatrixShape shape = GetMatrixShape(matrix);
    // The children must fill the grid exactly, because TransposeMatrix indexes them as rows times
    // columns.
    return shape.count1 + shape.count2 > 2 && size_t(shape.count1) * size_t(shape.count2) == matrix->children.size();
}

bool TransposeMatrix(EqElement* matrix) {
    if (!CanTransposeMatrix(matrix)) return false;
    const MatrixShape shape = GetMatrixShape(matrix);
    const int columns = shape.count1, rows = shape.count2;

    std::vector<EqElement*> cells(matrix->children.size());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) cells[size_t(c * rows + r)] = matrix->children[size_t(r * columns + c)];
    matrix->children = std::move(cells);

    // A full matrix swaps its two counts, while a row becomes a column and a column becomes a row.
    if (matrix->type == EqTypeMatrix) std::swap(matrix->payload[0], matrix->payload[1]);
    else matrix->type = matrix->type == EqTypeMatrixRow ? EqTypeMatrixColumn : EqTypeMatrixRow;

    // The masks of the lines between columns and of the lines between rows
    // come in pairs; they change places.
    uint8_t record[32] = {};
    // Mask m takes the four bytes of mask m^1, so masks 0 and 1 trade places, as do 2 and 3, and
    // so on.
    for (int mask = 0; mask < 8; ++mask) std::copy_n(shape.rules + 4 * (mask ^ 1), 4, record + 4 * mask);
    // When every mask is zero, nothing is written.
    if (std::any_of(std::begin(record), std::end(record), [](uint8_t b) { return b != 0; }))
        SetMatrixRules(matrix, record);

    for (EqElement* cell : matrix->children) {
        // A cell whose chain holds exactly one element after its head, and that element is
        // horizontal or vertical dots, gets the other form. Falling and rising dots stay as they
        // are.
        EqElement* only = cell->next;
        if (!only || only->next) continue;
        if (only->type == kEllipsisAcross) only->type = kEllipsisDown;
        else if (only->type == kEllipsisDown) only->type = kEllipsisAcross;
    }
    markChanged(matrix);
    return true;
}

}  // namespace toliva
