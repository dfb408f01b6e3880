// A block of lines read back as lines: the text a copy of several lines
// gives (EquationToLaTeXCopy) reads as one line holding one aligned or
// gathered block; its rows become the equation's lines again.
#include "tex/LaTeX.h"

#include "model/tree/EqElement.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqTreeOps.h"
#include "model/tree/EqTypes.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace toliva {
namespace {

// The text without blanks around it and without one pair of math
// delimiters around that.
QStringView withoutDelimiters(QStringView text) {
    text = text.trimmed();
    static const char* const pairs[][2] = {{"$$", "$$"}, {"\\[", "\\]"}, {"\\(", "\\)"}, {"$", "$"}};
    for (const auto& pair : pairs) {
        const QLatin1String open(pair[0]);
        const QLatin1String close(pair[1]);
        if (text.size() >= open.size() + close.size() && text.startsWith(open) && text.endsWith(close))
            return text.mid(open.size(), text.size() - open.size() - close.size()).trimmed();
    }
    return text;
}

// Whether the text is one environment of lines and nothing else.
bool isLineBlockText(QStringView text) {
    static const QRegularExpression kBlock(
        QStringLiteral("^\\\\begin\\s*\\{(align\\*?|aligned|gather\\*?|gathered)\\}.*\\\\end\\s*\\{\\1\\}$"),
        QRegularExpression::DotMatchesEverythingOption);
    return kBlock.match(withoutDelimiters(text).toString()).hasMatch();
}

// The element before which a line aligns by itself: its first relation
// operator, else its first element.
const EqElement* naturalAlignElement(const EqElement* head) {
    for (const EqElement* e = head->next; e; e = e->next)
        if (IsRelationOperator(e)) return e;
    return head->next;
}

// A mark where the line aligns anyway says nothing: it is cleared, so that
// a line copied without a mark comes back without one.
void dropNeedlessMark(EqElement* head) {
    EqElement* marked = head->alignMark ? head : nullptr;
    for (EqElement* e = head->next; e && !marked; e = e->next)
        if (e->alignMark) marked = e;
    if (!marked) return;
    const bool needless = marked == head ? !head->next : marked == naturalAlignElement(head);
    if (needless) marked->alignMark = 0;
}

}  // namespace

bool SplitLaTeXLineBlock(QStringView text, EqModel* eq) {
    if (!eq || eq->lines.size() != 1 || !isLineBlockText(text)) return false;
    EqElement* line = eq->lines.front();
    EqElement* block = line->next;
    if (!block || block->next || block->type != EqTypeMatrixColumn || block->children.empty()) return false;
    const int alignment = block->ch & 0x0F;
    if (alignment != 0 && alignment != 3) return false;

    std::vector<EqElement*> rows;
    rows.swap(block->children);
    eq->lines.clear();
    eq->placements.clear();
    eq->caret = nullptr;
    for (EqElement* row : rows) {
        EqElement* head = AddEmptyLine(eq);
        if (EqElement* first = row->next) InsertRunAfter(head, DetachRun(first));
        head->alignMark = row->alignMark;
        DeleteEqElement(row);
    }
    DeleteEqElement(line);
    // Every line aligned at its start is a left-aligned block: its marks
    // say no more than the equation's alignment does.
    const bool leftAligned = std::all_of(eq->lines.begin(), eq->lines.end(), [](const EqElement* head) {
        return head->next ? head->next->alignMark != 0 : head->alignMark != 0;
    });
    for (EqElement* head : eq->lines) {
        if (!leftAligned) {
            dropNeedlessMark(head);
            continue;
        }
        head->alignMark = 0;
        if (head->next) head->next->alignMark = 0;
    }
    SetEquationCaret(eq, nullptr);
    return true;
}

}  // namespace toliva
