// The sheet's line evaluation on the element tree of editing/LineCalc.
#include "sheet/SheetLineEvaluation.h"

#include "model/tree/EqModel.h"
#include "platform/AppContext.h"
#include "platform/LangTable.h"
#include "platform/MessageSink.h"
#include "sheet/SheetBackend.h"
#include "sheet/SheetHost.h"

namespace toliva {

namespace {

// A definition that reaches itself through its own value.
void reportCycle(const QString& languageCode) {
    LangTable table(languageCode, QStringLiteral("LANG_03.xml"));
    showMessage(LoadLangString(table, QStringLiteral("gMSG_2"), 4), MB_OK | MB_ICONWARNING);
}

}  // namespace

// Builds the context shared by CalcLine and EvaluateAndInsert. The variable cache is handed over
// only while CalcAll runs, so definitions are reused across lines. A single evaluation gets a null
// cache and computes them afresh.
LineCalcContext SheetLineEvaluation::lineCalcContext(EqModel* eq) {
    LineCalcContext context;
    context.eq = eq;
    context.selection = &m_context.selection;
    context.constants = &m_context.constants;
    context.cache = m_calculatingAll ? &m_variableCache : nullptr;
    return context;
}

void SheetLineEvaluation::AfterInsertion(const EqElement* inserted) {
    const AppContext& app = m_context.app;
    // Only an inserted equals sign starts an evaluation, and only with automatic calculation on
    // and calcSwitch at zero. The caret's line is then evaluated with output and with the caret
    // kept after the "=".
    if (inserted && inserted->type == EqTypeOperatorEquals && app.option(OptAutoCalc) && app.calcSwitch == 0)
        CalcLine(GetEquationCaret(m_context.equation()), true, true);
}

bool SheetLineEvaluation::CalcLine(EqElement* element, bool output, bool typedEquals) {
    EqModel* eq = m_context.equation();
    if (!eq || !element) return false;
    if (output) m_context.backend.setCursor(Qt::WaitCursor);
    LineCalcContext context = lineCalcContext(eq);
    context.keepCaret = typedEquals;
    const bool placed = toliva::CalcLine(context, element);
    // A cycle is reported at once only with output. CalcAll passes no output, so it records the
    // cycle in m_cycleMet and shows a single message at the end, however many lines met one.
    if (context.cycle && output) reportCycle(m_context.app.languageCode());
    if (m_calculatingAll && context.cycle) m_cycleMet = true;
    if (output) {
        m_context.host.UpdateAlignButtons();
        eq->needsLayout = 1;
        // The sheet is marked modified only when a result was actually placed.
        if (placed) m_context.host.SetModifiedFlag();
        m_context.refresh();
        m_context.backend.setCursor(Qt::ArrowCursor);
    }
    return placed;
}

void SheetLineEvaluation::CalcAll() {
    EqModel* eq = m_context.equation();
    if (!eq) return;
    m_context.backend.setCursor(Qt::WaitCursor);
    // The cache is cleared before and after the run, so values left from earlier edits are never
    // reused.
    m_variableCache.entries.clear();
    m_calculatingAll = true;
    m_cycleMet = false;
    // The list of lines does not change while results are placed.
    const std::vector<EqElement*> lines = eq->lines;
    // Each line runs without output; the layout, refresh and modified flag follow once below.
    for (EqElement* line : lines) CalcLine(line, false);
    InvalidateAllLineCaches(eq);
    eq->needsLayout = 1;
    m_context.host.UpdateAlignButtons();
    m_context.refresh();
    m_context.host.SetModifiedFlag();
    // This is reset before the cycle message, so any later CalcLine call gets no cache.
    m_calculatingAll = false;
    m_variableCache.entries.clear();
    m_context.backend.setCursor(Qt::ArrowCursor);
    if (m_cycleMet) reportCycle(m_context.app.languageCode());
    m_cycleMet = false;
}

bool SheetLineEvaluation::EvaluateAndInsert(EqElement* equals, int format, int angle) {
    EqModel* eq = m_context.equation();
    if (!eq || !equals) return false;
    LineCalcContext context = lineCalcContext(eq);
    const bool done = toliva::EvaluateAndInsert(context, equals, format, angle);
    if (context.cycle) reportCycle(m_context.app.languageCode());
    if (done) {
        // Only the cache of the line holding this equals sign is invalidated.
        InvalidateLineCache(eq, equals);
        eq->needsLayout = 1;
        m_context.host.SetModifiedFlag();
        m_context.refresh();
    }
    return done;
}

}  // namespace toliva
