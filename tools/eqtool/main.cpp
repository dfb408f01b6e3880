// eqtool: a command-line harness over the equation libraries.
#include "Commands.h"
#include "tools/common/HeadlessRun.h"

#include "model/draw/SymbolLibrary.h"
#include "model/layout/EqFonts.h"
#include "model/tree/EqNotes.h"
#include "model/tree/EqStream.h"
#include "platform/AppContext.h"
#include "platform/Archive.h"
#include "platform/MessageSink.h"
#include "platform/SafeFile.h"
#include "tex/LaTeX.h"
#include "tex/TeXCode.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <iterator>
#include <memory>
#include <new>

namespace toliva::eqtool {
namespace {

// Each entry pairs a command name with its usage line and handler; runMain matches the first
// argument against the names, and usageText lists the entries in this order.
const Command kCommands[] = {
    {"dump", "[--marks] FILE", runDump},
    {"roundtrip", "[--marks] FILE...", runRoundtrip},
    {"empty", "-o FILE", runEmpty},
    {"symlib-sheet", "-o FILE [--part outlines|glyphs|operators] [--scores FILE]", runSymlibSheet},
    {"latex", "[--marks] [--delim N] FILE", runLatex},
    {"mathml", "[--marks] FILE", runMathml},
    {"render", "[--marks] --stream FILE|--latex TEXT -o OUT.png|OUT.svg [--scale N]", runRender},
    {"gallery", "DIR", runGallery},
    {"from-latex", "TEXT|--file FILE -o FILE", runFromLatex},
    {"from-mathml", "FILE -o FILE", runFromMathml},
    {"builders-sheet", "-o FILE", runBuildersSheet},
    {"icons-sheet", "-o FILE.png [--icons DIR]", runIconsSheet},
    {"sheet", "--script FILE [--size W,H] [--latex TEXT | --in FILE] -o OUT.png [--dump]", runSheet},
};

// Builds the text without a final line feed, because printError adds one and the help path in
// runMain appends its own.
QString usageText() {
    QString text = QStringLiteral("usage:\n");
    for (const Command& c : kCommands)
        text += QStringLiteral("  eqtool %1 %2\n").arg(QLatin1String(c.name), QLatin1String(c.usage));
    text += QStringLiteral("--marks reads and writes streams in mark mode (undo snapshots).\n");
    text += QStringLiteral(
        "exit status: 0 done; 1 failed; 2 wrong arguments; 3 done, but parts of the LaTeX or MathML\n"
        "(from-latex, render --latex, from-mathml) were not understood: each is printed on standard\n"
        "error with where it stands (line:column of the LaTeX text, byte of the MathML).");
    return text;
}

// Returns kUsageError so that a caller can print the usage and pass on exit status 2 in one step.
int usage() {
    printError(usageText());
    return kUsageError;
}

}  // namespace

// Writes the UTF-8 bytes exactly as given, with no line feed added, so each caller supplies its
// own ending (runLatex appends one when it is missing).
void printOut(const QString& text) {
    const QByteArray b = text.toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
}

// Unlike printOut, this always ends the message with a line feed.
void printError(const QString& text) { std::fprintf(stderr, "%s\n", text.toUtf8().constData()); }

// Reads at most kMaxInputFileBytes. On failure it prints the path and reason itself, so callers
// only need to return 1.
bool readWholeFile(const QString& path, QByteArray* bytes) {
    QString reason;
    if (ReadFileCapped(path, kMaxInputFileBytes, bytes, &reason)) return true;
    printError(QStringLiteral("eqtool: cannot read %1: %2").arg(path, reason));
    return false;
}

bool writeWholeFile(const QString& path, const QByteArray& bytes) {
    QString reason;
    if (WriteFileSafely(path, bytes, &reason)) return true;
    printError(QStringLiteral("eqtool: cannot write %1: %2").arg(path, reason));
    return false;
}

bool writePngFile(const QString& path, const QImage& image) {
    QString reason;
    if (WritePngFileSafely(path, image, &reason)) return true;
    printError(QStringLiteral("eqtool: cannot write %1: %2").arg(path, reason));
    return false;
}

// EquationToBytes can throw ArchiveException. That exception is caught here and reported, and then
// no file is written.
bool writeEquationFile(EqModel* eq, const QString& path) {
    QByteArray bytes;
    try {
        bytes = EquationToBytes(eq);
    } catch (const ArchiveException& e) {
        printError(QStringLiteral("eqtool: the equation cannot be stored: %1").arg(QString::fromUtf8(e.what())));
        return false;
    }
    return writeWholeFile(path, bytes);
}

// Removes every "--marks", wherever it stands, so repeating it or placing it after FILE gives the
// same result as giving it once.
bool takeMarksOption(QStringList& args) { return args.removeAll(QStringLiteral("--marks")) > 0; }

// The run is static, so its admit check sees every note shown during the process, not only this
// batch. Notes whose kind is marked as a warning get the warning icon.
void showNotes(const EqNotes& notes) {
    static EqNoteRun run;
    for (const EqNote& note : notes.items) {
        if (!run.admit(note)) continue;
        const unsigned flags = NoteTextSource(note.kind).warning ? MB_OK | MB_ICONWARNING : MB_OK;
        messageSink().show(NoteText(note), QString(), flags, nullptr);
    }
}

void showNotes(EqModel* eq) { showNotes(TakeEquationNotes(eq)); }

void printReport(const QStringList& lines, const QString& source) {
    const QString prefix = source.isEmpty() ? QStringLiteral("eqtool: ") : QStringLiteral("eqtool: %1: ").arg(source);
    for (const QString& line : lines) printError(prefix + line);
}

// The library is loaded on the first call only. It is allocated with new and never deleted, so the
// returned reference stays valid until the process ends.
const SymbolLibrary& programSymbols() {
    static const SymbolLibrary& symbols = *[] {
        auto* library = new SymbolLibrary;
        LoadSymbolLibrary(*library);
        return library;
    }();
    return symbols;
}

// Notes are shown in this order: the reader's, then the name table's, then the model's. The result
// is r.ok, while *understood (if it is given) is true only when the read report has no lines.
bool readLaTeXArgument(const QString& text, EqModel* eq, bool* understood, const QString& source) {
    CTeXCode names;
    TeXReadContext context;
    context.names = &names;
    context.symbols = &programSymbols();
    const LaTeXReadResult r = ReadLaTeXInto(text, eq, context);
    showNotes(r.notes);
    showNotes(names.TakeNotes());
    showNotes(eq);
    const QStringList report = LaTeXReadReport(r, text);
    printReport(report, source);
    if (understood) *understood = report.isEmpty();
    return r.ok;
}

int runMain(int argc, char** argv) {
    // The sheet commands draw text, and the sheet command runs an editing
    // widget, which needs a widget application; without a display it runs on
    // the offscreen platform.
    const auto runtime = tools::PrepareHeadlessRun(QStringLiteral("eqtool"));
    QApplication application(argc, argv);
    // Options and language come from the registry; what opening it found
    // (a damaged database put aside) is shown once.
    app().loadOptions();
    for (const StartupNote& note : app().takeStartupNotes())
        messageSink().show(StartupNoteText(note), QString(), MB_OK | MB_ICONWARNING, nullptr);
    // Not QCoreApplication::arguments(): its decoding alters names that are not UTF-8.
    QStringList args;
    for (int i = 1; i < argc; ++i) args << DecodeFileName(argv[i]);
    // With no arguments at all, the usage text goes to standard error and the exit status is 2.
    if (args.isEmpty()) return usage();
    const QString name = args.takeFirst();
    // Help is the only path that prints the usage to standard output, and it exits with status 0.
    if (name == QLatin1String("--help") || name == QLatin1String("help")) {
        printOut(usageText() + QLatin1Char('\n'));
        return 0;
    }
    for (const Command& c : kCommands) {
        if (name != QLatin1String(c.name)) continue;
        // A handler that returns kUsageError gets the usage text printed for it. Every other
        // status passes through unchanged.
        const int code = c.run(args);
        return code == kUsageError ? usage() : code;
    }
    // An unknown command name also ends in the usage text and exit status 2.
    return usage();
}

}  // namespace toliva::eqtool

int main(int argc, char** argv) {
    // Running out of memory anywhere inside runMain becomes a one-line message and exit status 1.
    try {
        return toliva::eqtool::runMain(argc, argv);
    } catch (const std::bad_alloc&) {
        toliva::eqtool::printError(QStringLiteral("eqtool: out of memory"));
        return 1;
    }
}
