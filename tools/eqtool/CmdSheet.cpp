// sheet: runs an editing script (sheet/SheetScript.h) against an offscreen
// editing sheet and writes what the sheet shows, caret and selection
// included, as a PNG; with --dump prints the equation's tree afterwards.
#include "Commands.h"

#include "model/layout/RenderContext.h"
#include "model/tree/EqDump.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqStream.h"
#include "platform/AppContext.h"
#include "platform/MessageSink.h"
#include "sheet/CKwEESheet.h"
#include "sheet/SheetBackend.h"
#include "sheet/SheetScript.h"
#include "tex/LaTeX.h"
#include "tex/TeXCode.h"
#include "uikit/CDlgGU.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>

namespace toliva::eqtool {
namespace {

// With neither latex nor input, the script starts from the empty model made with the built-in
// style. The default size is 640 x 360.
struct SheetArgs {
    QString script;
    QSize size{640, 360};
    QString latex;
    bool hasLatex = false;
    QString input;
    QString output;
    bool dump = false;
};

// Expects exactly two comma-separated integers, e.g. "800,600"; "800" or "800,600,1" fail.
bool parseSize(const QString& text, QSize* out) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2) return false;
    bool okW = false, okH = false;
    const int w = parts[0].toInt(&okW);
    const int h = parts[1].toInt(&okH);
    // Both sides must lie in 16 to 8192 inclusive.
    if (!okW || !okH || w < 16 || h < 16 || w > 8192 || h > 8192) return false;
    *out = QSize(w, h);
    return true;
}

bool parseArgs(const QStringList& args, SheetArgs* out) {
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // --dump is the only option without a value, so it is handled before the value is read.
        if (a == u"--dump") {
            out->dump = true;
            continue;
        }
        if (i + 1 >= args.size()) return false;
        const QString value = args[++i];
        if (a == u"--script") {
            out->script = value;
        } else if (a == u"--size") {
            if (!parseSize(value, &out->size)) {
                printError(QStringLiteral("eqtool: the size must be W,H, each 16 to 8192"));
                return false;
            }
        } else if (a == u"--latex") {
            out->latex = value;
            out->hasLatex = true;
        } else if (a == u"--in") {
            out->input = value;
        } else if (a == u"-o") {
            out->output = value;
        } else {
            return false;
        }
    }
    // LaTeX and an input stream are mutually exclusive; giving neither is allowed.
    if (out->hasLatex && !out->input.isEmpty()) return false;
    return !out->script.isEmpty() && !out->output.isEmpty();
}

EqLayoutSettings builtInStyle() {
    EqLayoutSettings s;
    SetDefaultLayoutSettings(s);
    return s;
}

}  // namespace

int runSheet(const QStringList& arguments) {
    SheetArgs args;
    if (!parseArgs(arguments, &args)) return kUsageError;
    // A widget application is needed because the sheet is grabbed as a widget at the end.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        printError(QStringLiteral("eqtool: sheet needs a widget application"));
        return 1;
    }
    QByteArray script;
    // The script is read before any equation is loaded, so a missing script fails early.
    if (!readWholeFile(args.script, &script)) return 1;

    EqModel eq(builtInStyle());
    if (args.hasLatex) {
        // No not-understood flag is collected, so partly converted LaTeX does not change the exit
        // code here.
        if (!readLaTeXArgument(args.latex, &eq, nullptr)) return 1;
    } else if (!args.input.isEmpty()) {
        QByteArray bytes;
        if (!readWholeFile(args.input, &bytes)) return 1;
        if (!LoadEquationAtomically(&eq, bytes)) {
            printError(QStringLiteral("eqtool: %1: damaged equation stream").arg(args.input));
            return 1;
        }
    }
    // Notes from either load are shown before the sheet is built.
    showNotes(&eq);

    const RenderContext render = RenderContext::FromDataFolder();
    auto backend = std::make_unique<HeadlessSheetBackend>();
    // The raw pointer is taken before ownership moves into the sheet. It stays valid while the
    // sheet lives, and the sheet is declared before the runner, so it outlives it.
    HeadlessSheetBackend* timers = backend.get();
    CKwEESheet sheet(app(), render, nullptr, std::move(backend));
    // Typed TeX reads and writes command names through the name table; the
    // settings pages a script opens (chemical marks) answer Cancel, and the
    // editing dialogs say they are not available.
    CTeXCode names;
    sheet.texRead.names = &names;
    sheet.texWrite.names = &names;
    sheet.texWrite.symbols = render.symbols;
    sheet.runSettingsDialog = [](CDlgGU&) { return int(IDCANCEL); };
    ShowSheetOffscreen(sheet, args.size, &eq);
    sheet.StopCaret();
    sheet.StartCaret();

    SheetScript runner(sheet, timers);
    // The script bytes are decoded as UTF-8.
    const SheetScriptResult result = runner.run(QString::fromUtf8(script));
    showNotes(&eq);
    if (!result.ok) {
        // Reported as script:line: error, from the line the runner stopped at.
        printError(QStringLiteral("eqtool: %1:%2: %3").arg(args.script).arg(result.line).arg(result.error));
        return 1;
    }
    // grab renders the sheet widget as shown, caret and selection included.
    const QImage shot = sheet.grab().toImage();
    if (!writePngFile(args.output, shot)) return 1;
    // The dump comes only after the PNG was written, so a failed write skips it.
    if (args.dump) printOut(DumpEquation(eq));
    return 0;
}

}  // namespace toliva::eqtool
