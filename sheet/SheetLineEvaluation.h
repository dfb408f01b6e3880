// The editing sheet's line evaluation: the commands that evaluate the caret's
// line or every line, and the evaluation after a typed "=". The work on the
// element tree is in editing/LineCalc; this class puts it on the sheet
// (wait cursor, modified flag, the picture drawn again, a cycle of
// definitions reported). It knows nothing of the sheet: it is handed what it
// reads and the sheet operations it asks for.
#pragma once

#include "editing/LineCalc.h"

#include <functional>
#include <utility>
#include <vector>

namespace toliva {

struct AppContext;
class EqModel;
struct EqElement;
class SheetBackend;
class SheetHost;
struct SheetSelection;
struct UserConstant;

class SheetLineEvaluation {
public:
    // What the evaluation works with; every reference outlives it.
    struct Context {
        AppContext& app;        // automatic calculation, the language
        SheetHost& host;        // alignment buttons, the modified flag
        SheetBackend& backend;  // the wait cursor
        SheetSelection& selection;
        const std::vector<UserConstant>& constants;  // the user constants
        // The equation shown (null: nothing is evaluated), and the sheet
        // laid out and drawn again (Refresh(0)).
        std::function<EqModel*()> equation;
        std::function<void()> refresh;
    };

    explicit SheetLineEvaluation(Context context) : m_context(std::move(context)) {}

    // Evaluates every equals sign of the line that holds the element; with
    // output (a command, a typed "=") the equation is laid out and shown
    // again and a cycle of definitions is reported. With typedEquals (the
    // element is an "=" just typed at the caret) the caret stays after it, or
    // on its own result. True when a result was placed.
    bool CalcLine(EqElement* element, bool output, bool typedEquals = false);
    // Evaluates every line, definitions computed once.
    void CalcAll();
    // The value left of the equals sign as a result right after it.
    bool EvaluateAndInsert(EqElement* equals, int format, int angle);
    // After an element was inserted (typed or from a symbol key): an "="
    // evaluates its line at once with automatic calculation, unless the
    // calculation waits for Shift+Enter.
    void AfterInsertion(const EqElement* inserted);

private:
    LineCalcContext lineCalcContext(EqModel* eq);

    Context m_context;
    VariableCache m_variableCache;  // filled while every line is evaluated
    bool m_calculatingAll = false;
    bool m_cycleMet = false;
};

}  // namespace toliva
