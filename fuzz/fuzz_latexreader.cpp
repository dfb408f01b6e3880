// Feeds text (UTF-8) to the LaTeX reader, checks the links of the tree it
// builds, writes it back as LaTeX and as an equation stream, and reads the
// LaTeX again; reads a block of lines as lines, as a paste does, and the
// copy of the lines back.
#include "FuzzSupport.h"
#include "model/layout/EqLayoutSettings.h"
#include "model/tree/EqElement.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqStream.h"
#include "platform/MessageSink.h"
#include "tex/LaTeX.h"
#include "tex/TeXCode.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using namespace toliva;

void check(bool ok) {
    if (!ok) std::abort();
}

// Every chain starts with a head, links both ways and names its owner.
void checkTree(const EqModel& eq) {
    struct Item {
        const EqElement* head;
        const EqElement* owner;
    };
    std::vector<Item> chains;
    for (const EqElement* line : eq.lines) chains.push_back({line, nullptr});
    while (!chains.empty()) {
        const Item it = chains.back();
        chains.pop_back();
        check(it.head->type == EqTypeChainHead && !it.head->prev);
        for (const EqElement* e = it.head; e; e = e->next) {
            check(e->parent == it.owner && e->owner == &eq);
            if (e->next) check(e->next->prev == e);
            if (e != it.head) check(e->type != EqTypeChainHead);
            for (const EqElement* child : e->children) chains.push_back({child, e});
        }
    }
}

const EqLayoutSettings& style() {
    static const EqLayoutSettings s = [] {
        EqLayoutSettings settings;
        SetDefaultLayoutSettings(settings);
        return settings;
    }();
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static RecordingMessageSink sink;
    ScopedMessageSink guard(&sink);
    sink.shown.clear();

    static CTeXCode names;
    // The symbol library, as the editor reads and writes with it: glyphs
    // written by their character's code are found through it.
    static const SymbolLibrary& symbols = *fuzz::boxMeasuredContext().symbols;
    TeXReadContext readContext;
    readContext.names = &names;
    readContext.symbols = &symbols;
    TeXWriteContext writeContext;
    writeContext.names = &names;
    writeContext.symbols = &symbols;
    writeContext.delimiters = LaTeXNoDelimiters;

    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    EqModel eq(style());
    LaTeXReadResult r;
    const bool ok = ReadLaTeXDocument(text, &eq, readContext, &r);
    check(ok == r.ok && !eq.lines.empty());
    check(sink.shown.empty());
    check(r.notes.items.size() == (r.overflow ? 1u : 0u));
    checkTree(eq);
    // Every unknown name has its place, inside the text.
    check(r.unknown.size() == r.unknownPositions.size() && r.unknown.size() == r.unknownReasons.size() &&
          size_t(r.unknown.size()) == r.unknownReasonTexts.size());
    for (int at : r.unknownPositions) check(at >= 0 && at < text.size());
    // Each problem is a text of the report, and its message that text's English.
    for (const LaTeXReadProblem& p : r.problems)
        check(p.position >= 0 && p.position <= text.size() && !p.text.empty() &&
              p.message == LaTeXReportEnglish(p.text));
    for (size_t k = 0; k < r.unknownReasonTexts.size(); ++k)
        check(r.unknownReasons[qsizetype(k)] == LaTeXReportEnglish(r.unknownReasonTexts[k]));
    check(r.message == LaTeXReportEnglish(r.messageText));
    const QStringList report = LaTeXReadReport(r, text);
    check(report.isEmpty() == (r.ok && r.unknown.isEmpty() && r.problems.empty()));
    // The report in Chinese has the same lines.
    check(LaTeXReadReport(r, text, QStringLiteral("cn")).size() == report.size());
    EquationToBytes(&eq);

    const QString written = EquationToLaTeX(eq, writeContext);
    EqModel again(style());
    ReadLaTeXDocument(written, &again, readContext, nullptr);
    checkTree(again);

    // As a paste reads the text: a block of lines alone becomes lines; and
    // the copy of those lines, aligned at their marks, read back the same way.
    if (SplitLaTeXLineBlock(text, &eq)) checkTree(eq);
    eq.settings.options[EqLayoutSettings::OptLineAlignment] = 3;
    const QString copy = EquationToLaTeXCopy(eq, writeContext);
    EqModel pasted(style());
    ReadLaTeXDocument(copy, &pasted, readContext, nullptr);
    SplitLaTeXLineBlock(copy, &pasted);
    checkTree(pasted);
    return 0;
}
