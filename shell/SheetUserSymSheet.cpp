/*
 * Answers the user-symbol editor's questions about the sheet: the equation's layout settings and
 * the elements around the caret. Both neighbour queries call UserSymNeighboursOf and keep one of
 * its two results.
 */
#include "shell/SheetUserSymSheet.h"

#include "model/tree/EqModel.h"
#include "sheet/CKwEESheet.h"

namespace toliva {

bool SheetUserSymSheet::layoutSettings(EqLayoutSettings& out) const {
    EqModel* eq = m_sheet.equation();
    // Without an equation, out is left untouched.
    if (!eq) return false;
    out.CopyFrom(eq->settings);
    return true;
}

PreviewNeighbour SheetUserSymSheet::caretElement() const {
    PreviewNeighbour caret, after;
    UserSymNeighboursOf(m_sheet.equation(), caret, after);
    return caret;
}

PreviewNeighbour SheetUserSymSheet::elementAfterCaret() const {
    PreviewNeighbour caret, after;
    UserSymNeighboursOf(m_sheet.equation(), caret, after);
    return after;
}

const RenderContext* SheetUserSymSheet::renderContext() const { return &m_sheet.renderContext(); }

}  // namespace toliva
