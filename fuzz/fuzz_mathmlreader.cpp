// MathML text: read it; whatever is built must dump, store and read back as
// an equation stream, and its MathML must read again without harm.
#include "FuzzSupport.h"
#include "model/tree/EqDump.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqStream.h"
#include "platform/MessageSink.h"
#include "tex/MathML.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace toliva;
using namespace toliva::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    useScratchHomeAndSilence();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const EqLayoutSettings style = builtInStyle();
    MathMLReader reader;
    const MathMLReadResult r = ReadMathML(reader, data, size, style);
    if (r.ok != bool(r.equation)) __builtin_trap();
    if (r.overflow && r.message.isEmpty()) __builtin_trap();  // a limit reached is named
    // Whatever was not understood is told.
    if (MathMLReadReport(r).size() != qsizetype(r.problems.size()) + (r.message.isEmpty() ? 0 : 1)) __builtin_trap();
    for (const MathMLReadProblem& p : r.problems)
        if (p.position < -1 || p.text.empty() || p.message != MathMLReportEnglish(p.text)) __builtin_trap();
    // The message is its texts' English; the report in Chinese has the same lines.
    QStringList sentences;
    for (const MathMLReportText& t : r.messageTexts) sentences << MathMLReportEnglish(t);
    if (sentences.join(QLatin1Char(' ')) != r.message) __builtin_trap();
    if (MathMLReadReport(r, QStringLiteral("cn")).size() != MathMLReadReport(r).size()) __builtin_trap();
    if (!r.equation) {
        if (r.message.isEmpty()) __builtin_trap();  // a failure always says why
        return 0;
    }
    EqModel& eq = *r.equation;
    if (IsEquationEmpty(&eq)) __builtin_trap();
    DumpEquation(eq);

    // The tree is sound: it stores and reads back as the same stream.
    const QByteArray saved = EquationToBytes(&eq);
    EqModel back(style);
    if (!LoadEquationAtomically(&back, saved)) __builtin_trap();
    if (EquationToBytes(&back) != saved) __builtin_trap();

    // Its MathML reads again.
    static const SymbolLibrary& symbols = *boxMeasuredContext().symbols;
    TeXWriteContext context;
    context.symbols = &symbols;
    const QByteArray again = EquationToMathML(eq, context).toUtf8();
    MathMLReader second;
    ReadMathML(second, again.constData(), size_t(again.size()), style);
    return 0;
}
