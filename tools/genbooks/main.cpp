// genbooks: builds the shipped books and tiles from their readable sources
// (data/sources/books, see its README.txt).
//
//   genbooks --sources DIR --names FILE --symbols FILE --output DIR
//
// Every formula is read through the LaTeX reader with the TeX name table
// (--names, "Dat/KwTLData.dat") and must read cleanly: a command or
// environment the reader does not know, any problem it reports, or nothing
// converted fails the run, naming the source line. Each page becomes a book
// page list (its title in header 1) whose items keep their equation streams
// and pictures, drawn with the symbol library (--symbols, "Dat/KwSLData.dat"),
// so the shipped pages open without rendering. Written under the program
// folder given as --output:
//   KwBooks\index.abb        the tree: books, folders, pages, extensions
//   KwBooks\BP\B%04d.abk     one list per page
//   KwBooks\KwTiles.dat      the tiles a new user starts with
// Page files of earlier runs that the sources no longer name are removed.
#include "BookSources.h"
#include "tools/common/HeadlessRun.h"

#include "library/data/BookTree.h"
#include "library/data/FormulaList.h"
#include "library/data/LibraryContext.h"
#include "library/data/StoredFormula.h"
#include "model/draw/SymbolLibrary.h"
#include "model/layout/EqLayoutSettings.h"
#include "model/layout/EqMeasure.h"
#include "model/layout/RenderContext.h"
#include "model/tree/EqModel.h"
#include "platform/MessageSink.h"
#include "tex/LaTeX.h"
#include "tex/TeXCode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>
#include <iterator>
#include <memory>
#include <string>

using namespace toliva;
using namespace toliva::genbooks;

namespace {

void fail(const QString& text) { std::fprintf(stderr, "genbooks: %s\n", text.toUtf8().constData()); }

// Title-tab colours (COLORREF), one per book and per tile section, in turn:
// pale blue, yellow, green, rose, lavender, grey.
constexpr uint32_t kTabColours[] = {0xFFE8D0, 0xC8F4FF, 0xD4F0D4, 0xE0D8FF, 0xF4E0E8, 0xE4E4E4};

uint32_t tabColour(int index) { return kTabColours[index % std::size(kTabColours)]; }

// The caption colours (COLORREF) that go with the tab colours above: the same
// hues dark enough to read on the sheets' white and on the interface grey.
constexpr uint32_t kCaptionColours[] = {0x8A4A1E, 0x005A7A, 0x2A6B1E, 0x4A1E9A, 0x8A2E5A, 0x505050};
static_assert(std::size(kCaptionColours) == std::size(kTabColours));

uint32_t captionColour(uint32_t tab) {
    for (size_t i = 0; i < std::size(kTabColours); ++i)
        if (kTabColours[i] == tab) return kCaptionColours[i];
    return kCaptionColours[std::size(kCaptionColours) - 1];
}

// Messages of the list and index writers go to standard error and count as
// errors.
class CountingSink : public MessageSink {
public:
    int show(const QString& text, const QString&, unsigned, void*) override {
        fail(text);
        ++count;
        return IDOK;
    }
    int count = 0;
};

struct Args {
    QString sources, names, symbols, output;
};

bool parseArgs(const QStringList& args, Args* out) {
    for (int i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--sources") out->sources = args[i + 1];
        else if (args[i] == u"--names") out->names = args[i + 1];
        else if (args[i] == u"--symbols") out->symbols = args[i + 1];
        else if (args[i] == u"--output") out->output = args[i + 1];
        else return false;
    }
    return args.size() % 2 == 0 && !out->sources.isEmpty() && !out->names.isEmpty() && !out->symbols.isEmpty() &&
           !out->output.isEmpty();
}

class Generator {
public:
    Generator(const LibraryContext& context, CTeXCode* names) : m_context(context) {
        m_read.names = names;
        SetDefaultLayoutSettings(m_style);
    }

    int errors = 0;
    int formulas = 0;

    // Fills item from a source item: a caption, or the formula read from its
    // LaTeX with its stream and picture. Counts an error when the LaTeX does
    // not read cleanly or the picture cannot be drawn.
    void makeItem(const SourceItem& source, uint32_t colour, CKwENH_EEL* item) {
        item->colour = colour;
        if (source.caption) {
            item->colour = captionColour(colour);
            item->MakeCaption(source.title);
            return;
        }
        item->title = source.title;
        EqModel eq(m_style);
        if (!readFormula(source, source.latex, &eq)) return;
        item->StoreEquation(&eq);
        if (!drawPicture(source, &eq, &item->picture)) return;
        ++formulas;
    }

    // Reads the LaTeX into eq; counts an error when it does not read cleanly.
    bool readFormula(const SourceItem& source, const QString& latex, EqModel* eq) {
        const LaTeXReadResult r = ReadLaTeXInto(latex, eq, m_read);
        const QStringList report = LaTeXReadReport(r, latex);
        if (r.ok && !r.error && !r.overflow && r.unknown.isEmpty() && r.problems.empty() && report.isEmpty())
            return true;
        fail(source.where + QStringLiteral(": the LaTeX does not read cleanly: ") + latex);
        for (const QString& line : report) fail(source.where + QStringLiteral(": ") + line);
        if (report.isEmpty()) fail(source.where + QStringLiteral(": ") + r.message);
        ++errors;
        return false;
    }

    bool drawPicture(const SourceItem& source, EqModel* eq, CKwENH* picture) {
        if (CKwENH_EEL::RenderEquationToPicture(m_context, eq, picture) && picture->hasBytes()) return true;
        fail(source.where + QStringLiteral(": the formula cannot be drawn"));
        ++errors;
        return false;
    }

    // Adds the source node's children below node, writing each page's list.
    void addChildren(const SourceNode& source, CKwTBT* node, uint32_t colour) {
        for (const SourceNode& child : source.children) {
            CKwTBT* added = node->AddChild(child.name, child.kind, child.number);
            if (child.kind == SourceNode::Page) writePage(child, *added, colour);
            addChildren(child, added, colour);
        }
    }

    void writePage(const SourceNode& page, const CKwTBT& node, uint32_t colour) {
        CKwENHList list(kBookPageList, 0xFFFFFF);
        list.headers[0] = page.name;
        for (const SourceItem& source : page.items) {
            auto item = std::make_unique<CKwENH_EEL>(colour);
            if (source.caption) {
                // A page's list draws pictures only: a heading there is an
                // item whose picture is its text, its words kept in the memo
                // for the book search.
                SourceItem heading = source;
                heading.caption = false;
                heading.title.clear();
                heading.latex = QStringLiteral("\\text{%1}").arg(source.title);
                makeItem(heading, colour, item.get());
                item->memo = source.title;
            } else {
                makeItem(source, colour, item.get());
            }
            list.items.push_back(std::move(item));
        }
        const QString path = LibraryFilePath(m_context, node.GetFile());
        written.insert(QDir::cleanPath(path));
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !list.Save(m_context, path)) {
            fail(page.where + QStringLiteral(": cannot write ") + path);
            ++errors;
        }
    }

    void writeTiles(const std::vector<SourceItem>& tiles, const QString& path) {
        CKwENHList list(kTilesList, 0xFFFFFF);
        int section = -1;
        for (const SourceItem& source : tiles) {
            if (source.caption) ++section;
            auto item = std::make_unique<CKwENH_EEL>(tabColour(section + 1));
            makeItem(source, tabColour(section + 1), item.get());
            item->ctrl = source.ctrl ? 1 : 0;
            item->shift = source.shift ? 1 : 0;
            item->alt = source.alt ? 1 : 0;
            item->keyCode = source.keyCode;
            item->texLabel = source.label;
            list.items.push_back(std::move(item));
        }
        if (!list.Save(m_context, path)) {
            fail(QStringLiteral("cannot write ") + path);
            ++errors;
        }
    }

    // Cleaned native paths of the page files written.
    QSet<QString> written;

private:
    const LibraryContext& m_context;
    TeXReadContext m_read;
    EqLayoutSettings m_style;
};

int countPages(const CKwTBT& node) {
    std::vector<CKwTBT*> pages;
    node.CollectPages(pages);
    int n = 0;
    for (const CKwTBT* p : pages) n += p->kind == CKwTBT::BookPage;
    return n;
}

int run(const QStringList& arguments) {
    Args args;
    if (!parseArgs(arguments, &args)) {
        fail(QStringLiteral("usage: genbooks --sources DIR --names FILE --symbols FILE --output DIR"));
        return 2;
    }
    BookSources sources;
    if (const int n = ReadBookSources(args.sources, &sources)) {
        fail(QStringLiteral("%1 error(s) in the sources; nothing written").arg(n));
        return 1;
    }
    CTeXCode names(args.names);
    names.LoadTeXNameTable();
    if (!names.loaded() || !names.TakeNotes().items.empty()) {
        fail(QStringLiteral("cannot read the TeX name table ") + args.names);
        return 1;
    }
    // A tile's label is typed as a command: it must not hide one.
    int clashes = 0;
    for (const SourceItem& tile : sources.tiles) {
        int kind = 0, value1 = 0, value2 = 0;
        const std::u16string label = tile.label.toStdU16String();
        if (!label.empty() && names.LookupTeXName(int(label.size()), label.data(), &kind, &value1, &value2)) {
            fail(tile.where + QStringLiteral(": the label is a TeX command: ") + tile.label);
            ++clashes;
        }
    }
    if (clashes) return 1;
    SymbolLibrary symbols;
    if (!LoadSymbolLibraryFile(symbols, args.symbols)) {
        fail(QStringLiteral("cannot read the symbol library ") + args.symbols);
        return 1;
    }
    const RenderContext render(symbols, FontTextMeasurer());

    // Scratch folders for the writers' temporary files; the user folder is
    // never written.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        fail(QStringLiteral("cannot make a scratch folder"));
        return 1;
    }
    CountingSink sink;
    LibraryContext context;
    context.programFolder = QDir(args.output).absolutePath() + u'/';
    context.userFolder = scratch.path() + QStringLiteral("/user/");
    context.tempFolder = scratch.path() + u'/';
    context.keepEquationPictures = true;
    context.render = &render;
    context.messages = &sink;

    Generator generator(context, &names);
    CKwTBT root;
    for (size_t i = 0; i < sources.root.children.size(); ++i) {
        const SourceNode& book = sources.root.children[i];
        CKwTBT* node = root.AddChild(book.name, book.kind, book.number);
        generator.addChildren(book, node, tabColour(int(i)));
    }
    generator.writeTiles(sources.tiles, LibraryFilePath(context, QStringLiteral("KwBooks\\KwTiles.dat")));
    // The index goes last: its presence says the run finished.
    const QString indexPath = LibraryFilePath(context, QStringLiteral("KwBooks\\index.abb"));
    if (generator.errors + sink.count > 0) {
        QFile::remove(indexPath);
        fail(QStringLiteral("%1 error(s); the index is not written").arg(generator.errors + sink.count));
        return 1;
    }
    if (!SaveBookIndex(root, indexPath)) {
        fail(QStringLiteral("cannot write ") + indexPath);
        return 1;
    }
    // Pages of earlier runs that no node names any more.
    const QString pageFolder =
        QFileInfo(LibraryFilePath(context, QStringLiteral("KwBooks\\BP\\B0001.abk"))).absolutePath();
    for (const QFileInfo& file : QDir(pageFolder).entryInfoList({QStringLiteral("B*.abk")}, QDir::Files)) {
        if (!generator.written.contains(QDir::cleanPath(file.absoluteFilePath())))
            QFile::remove(file.absoluteFilePath());
    }
    std::printf("genbooks: %zu books, %d pages, %d formulas, %zu tiles\n", root.children.size(), countPages(root),
                generator.formulas, sources.tiles.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Pictures measure text with the system's fonts: a GUI application,
    // without a display on the offscreen platform.
    const auto runtime = tools::PrepareHeadlessRun(QStringLiteral("genbooks"));
    QGuiApplication application(argc, argv);
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    return run(args);
}
