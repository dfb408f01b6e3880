/*
 * Reads the books' source folder. Each book-*.txt builds a tree of books, folders, pages and
 * extensions, with formulas and captions under the pages, and tiles.txt adds a flat list of tiles
 * and captions. Lines arrive as fields through SourceLines. Every broken rule is reported as
 * "path:line" and counted, and reading goes on, so one run lists every error. Only when all files
 * read cleanly does checkTree apply the rules over the whole tree. The returned count is the sum,
 * and zero means out is complete.
 */
#include "BookSources.h"

#include "tools/common/SourceLines.h"

#include "model/tree/SymbolKey.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <iostream>
#include <set>
#include <tuple>

namespace toliva::genbooks {

using tools::SourceLines;

// The English part has at least two characters, no full-width parentheses, and no space at either
// end; the Chinese part follows in full-width （ ）. For example "Algebra（代数）" passes, while "A（代数）"
// and "Algebra (代数)" fail; a " / " or tab fails anywhere.
bool IsBilingualName(const QString& name) {
    static const QRegularExpression form(QStringLiteral("^[^\\s（）][^（）]*[^\\s（）]（[^\\s（）][^（）]*）$"));
    return form.match(name).hasMatch() && !name.contains(QStringLiteral(" / ")) && !name.contains(u'\t');
}

// Every part but the last must be a distinct Ctrl, Shift or Alt. For "Ctrl+Shift+A" the parts are
// Ctrl, Shift, A: both flags are set and the key code comes from 'A'. "Ctrl+Ctrl+A" fails on the
// repeat, and "Shift+A" parses but returns false because it has no Ctrl or Alt.
bool ParseHotkey(const QString& text, bool* ctrl, bool* shift, bool* alt, int* keyCode) {
    *ctrl = *shift = *alt = false;
    *keyCode = 0;
    const QStringList parts = text.split(u'+');
    if (parts.size() < 2) return false;
    for (int i = 0; i + 1 < parts.size(); ++i) {
        bool* flag = parts[i] == u"Ctrl" ? ctrl : parts[i] == u"Shift" ? shift : parts[i] == u"Alt" ? alt : nullptr;
        if (!flag || *flag) return false;
        *flag = true;
    }
    const QString key = parts.last();
    if (key.size() == 1 && ((key[0] >= u'0' && key[0] <= u'9') || (key[0] >= u'A' && key[0] <= u'Z'))) {
        *keyCode = TileKeyCodeOfVirtualKey(key[0].unicode());
    } else {
        // Arrow names map to 0x25 plus their index in the order Left, Up, Right, Down.
        static const QStringList arrows = {QStringLiteral("Left"), QStringLiteral("Up"), QStringLiteral("Right"),
                                           QStringLiteral("Down")};
        const qsizetype arrow = arrows.indexOf(key);
        if (arrow < 0) return false;
        *keyCode = TileKeyCodeOfVirtualKey(0x25 + int(arrow));
    }
    return *ctrl || *alt;
}

namespace {

QString whereOf(const SourceLines& lines, int lineNo) {
    return QStringLiteral("%1:%2").arg(QString::fromStdString(lines.path())).arg(lineNo);
}

// Counts lines as SourceLines reads them, for "path:line".
class CountedLines {
public:
    explicit CountedLines(const QString& path) : m_lines(QFile::encodeName(path).toStdString()) {}
    bool isOpen() const { return m_lines.isOpen(); }
    bool next(QStringList* fields) { return m_lines.next(fields); }
    void fail(const QString& what) { m_lines.fail(what.toStdString()); }
    void failFile(const QString& what) { m_lines.failFile(what.toStdString()); }
    int errors() const { return m_lines.errors(); }
    // "path:line" of the line last read.
    QString where() const { return whereOf(m_lines, m_lines.lineNumber()); }

private:
    SourceLines m_lines;
};

// The round trip through QString::number rejects "007", "+5" and " 5" even though toInt reads
// them; the range is 1 to 9999.
bool parseNumber(const QString& text, int* value) {
    bool ok = false;
    *value = text.toInt(&ok);
    return ok && *value > 0 && *value <= 9999 && QString::number(*value) == text;
}

// Whether the line has exactly count fields (the kind included).
bool checkFields(CountedLines& lines, const QStringList& f, int count) {
    // The message counts fields without the kind, so a "page" line with two fields reports "takes
    // 2 fields, found 1".
    if (f.size() != count) {
        lines.fail(QStringLiteral("'%1' takes %2 fields, found %3").arg(f[0]).arg(count - 1).arg(f.size() - 1));
        return false;
    }
    return true;
}

int readBookFile(const QString& path, BookSources* out) {
    CountedLines lines(path);
    if (!lines.isOpen()) {
        lines.failFile(QStringLiteral("cannot be read"));
        return lines.errors();
    }
    // Each pointer is reset whenever a new book, folder or page is made, so a later line attaches
    // to the most recent one of the right level.
    SourceNode* book = nullptr;
    SourceNode* folder = nullptr;  // the book, or a folder in it
    SourceNode* page = nullptr;
    QStringList f;
    while (lines.next(&f)) {
        const QString& what = f[0];
        if (what == u"book") {
            if (!checkFields(lines, f, 2)) continue;
            if (!IsBilingualName(f[1])) lines.fail(QStringLiteral("the name is not \"English（中文）\": ") + f[1]);
            SourceNode node;
            node.name = f[1];
            node.where = lines.where();
            out->root.children.push_back(std::move(node));
            // A book counts as its own folder until a folder line comes, so pages may sit directly
            // in a book.
            book = folder = &out->root.children.back();
            page = nullptr;
        } else if (what == u"folder") {
            if (!checkFields(lines, f, 2)) continue;
            if (!book) {
                lines.fail(QStringLiteral("a folder outside a book"));
                continue;
            }
            if (!IsBilingualName(f[1])) lines.fail(QStringLiteral("the name is not \"English（中文）\": ") + f[1]);
            SourceNode node;
            node.name = f[1];
            node.where = lines.where();
            book->children.push_back(std::move(node));
            folder = &book->children.back();
            page = nullptr;
        } else if (what == u"page" || what == u"extension") {
            if (!checkFields(lines, f, 3)) continue;
            if (!folder) {
                lines.fail(QStringLiteral("a %1 outside a book").arg(what));
                continue;
            }
            SourceNode node;
            node.kind = what == u"page" ? SourceNode::Page : SourceNode::Extension;
            // A bad number or name is reported, but the node is still added so that the lines
            // after it keep a parent.
            if (!parseNumber(f[1], &node.number)) lines.fail(QStringLiteral("not a number from 1 to 9999: ") + f[1]);
            if (!IsBilingualName(f[2])) lines.fail(QStringLiteral("the name is not \"English（中文）\": ") + f[2]);
            node.name = f[2];
            node.where = lines.where();
            const bool isPage = node.kind == SourceNode::Page;
            folder->children.push_back(std::move(node));
            // Extensions take no formulas: page becomes null, so a formula after an extension
            // fails as "outside a page".
            page = isPage ? &folder->children.back() : nullptr;
            // Only pages are listed here; checkTree needs these numbers to form 1 to n.
            if (page) out->pageNumbers.push_back(page->number);
        } else if (what == u"formula" || what == u"caption") {
            const bool caption = what == u"caption";
            if (!checkFields(lines, f, caption ? 2 : 3)) continue;
            if (!page) {
                lines.fail(QStringLiteral("a %1 outside a page").arg(what));
                continue;
            }
            SourceItem item;
            item.caption = caption;
            item.title = f[1];
            if (!caption) item.latex = f[2];
            item.where = lines.where();
            if (!IsBilingualName(item.title))
                lines.fail(QStringLiteral("the title is not \"English（中文）\": ") + item.title);
            if (!caption && item.latex.trimmed().isEmpty()) lines.fail(QStringLiteral("no LaTeX"));
            // Titles must be unique within one page only; the same title on two pages passes.
            if (std::any_of(page->items.begin(), page->items.end(),
                            [&](const SourceItem& other) { return other.title == item.title; }))
                lines.fail(QStringLiteral("the page holds this title already: ") + item.title);
            page->items.push_back(std::move(item));
        } else {
            lines.fail(QStringLiteral("unknown line kind: ") + what);
        }
    }
    return lines.errors();
}

int readTilesFile(const QString& path, BookSources* out) {
    CountedLines lines(path);
    if (!lines.isOpen()) {
        lines.failFile(QStringLiteral("cannot be read"));
        return lines.errors();
    }
    QStringList f;
    // Hot keys are compared as (ctrl, shift, alt, key code) across the whole file, so "Ctrl+A"
    // given on two tiles is reported on the second.
    std::set<std::tuple<bool, bool, bool, int>> keys;
    std::set<QString> labels;
    while (lines.next(&f)) {
        SourceItem item;
        item.where = lines.where();
        if (f[0] == u"caption") {
            if (!checkFields(lines, f, 2)) continue;
            item.caption = true;
            item.title = f[1];
            if (!IsBilingualName(item.title))
                lines.fail(QStringLiteral("the caption is not \"English（中文）\": ") + item.title);
        } else if (f[0] == u"tile") {
            if (!checkFields(lines, f, 4)) continue;
            // An empty hot key field means the tile has none; an empty label field likewise means
            // no label.
            if (!f[1].isEmpty()) {
                if (!ParseHotkey(f[1], &item.ctrl, &item.shift, &item.alt, &item.keyCode))
                    lines.fail(QStringLiteral("not a hot key with Ctrl or Alt: ") + f[1]);
                else if (!keys.insert({item.ctrl, item.shift, item.alt, item.keyCode}).second)
                    lines.fail(QStringLiteral("the hot key is given twice: ") + f[1]);
            }
            static const QRegularExpression labelForm(QStringLiteral("^[A-Za-z]+$"));
            item.label = f[2];
            if (!item.label.isEmpty()) {
                if (!labelForm.match(item.label).hasMatch())
                    lines.fail(QStringLiteral("a label is letters only, without its backslash: ") + item.label);
                else if (!labels.insert(item.label).second)
                    lines.fail(QStringLiteral("the label is given twice: ") + item.label);
            }
            item.latex = f[3];
            if (item.latex.trimmed().isEmpty()) lines.fail(QStringLiteral("no LaTeX"));
        } else {
            lines.fail(QStringLiteral("unknown line kind: ") + f[0]);
            // Unknown kinds are not added, while lines with content errors above still are.
            continue;
        }
        out->tiles.push_back(std::move(item));
    }
    // Captions alone do not make a tile file; at least one tile line must be present.
    if (std::none_of(out->tiles.begin(), out->tiles.end(), [](const SourceItem& i) { return !i.caption; }))
        lines.failFile(QStringLiteral("holds no tile"));
    return lines.errors();
}

// Used for errors that belong to no single line. The message goes to stderr without "path:line",
// and it still counts toward the returned total.
void fail(const QString& text, int* errors) {
    std::cerr << text.toStdString() << "\n";
    ++*errors;
}

// The rules over the whole tree.
int checkTree(const BookSources& s) {
    int errors = 0;
    // Sorted copy: pages 1, 2, 4 fail at place 3 (4 is not 3), and 1, 1, 2 fail at place 2 (1 is
    // not 2). Only the first gap is reported.
    std::vector<int> numbers = s.pageNumbers;
    std::sort(numbers.begin(), numbers.end());
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (numbers[i] != int(i) + 1) {
            fail(QStringLiteral("pages are not numbered 1 to %1 once each (page %2 at place %3)")
                     .arg(numbers.size())
                     .arg(numbers[i])
                     .arg(i + 1),
                 &errors);
            break;
        }
    }
    // Here numbers is already sorted, so binary_search can be used.
    if (!std::binary_search(numbers.begin(), numbers.end(), kFirstOpenedPage))
        fail(QStringLiteral("page %1 (the page opened first) is missing").arg(kFirstOpenedPage), &errors);
    std::vector<int> extensions;
    // An explicit stack walks the whole tree; the visiting order is irrelevant because extension
    // numbers are sorted afterwards.
    std::vector<const SourceNode*> stack{&s.root};
    while (!stack.empty()) {
        const SourceNode* n = stack.back();
        stack.pop_back();
        if (n->kind == SourceNode::Extension) extensions.push_back(n->number);
        if (n->kind == SourceNode::Page && n->items.empty())
            fail(n->where + QStringLiteral(": the page holds no formula"), &errors);
        // The root only gathers books, so it is excluded; an empty book or folder is reported.
        if (n->kind == SourceNode::Folder && n != &s.root && n->children.empty())
            fail(n->where + QStringLiteral(": the folder is empty"), &errors);
        for (const SourceNode& c : n->children) stack.push_back(&c);
    }
    std::sort(extensions.begin(), extensions.end());
    // Exactly one extension 1 and one extension 2, and no others, across all books.
    if (extensions != std::vector<int>{1, 2})
        fail(QStringLiteral("the books need the extensions 1 (number bases) and 2 (units) once each"), &errors);
    return errors;
}

}  // namespace

int ReadBookSources(const QString& folder, BookSources* out) {
    const QDir dir(folder);
    // Books are read in file-name order, which also sets the order of the books in the tree.
    const QStringList books = dir.entryList({QStringLiteral("book-*.txt")}, QDir::Files, QDir::Name);
    int errors = 0;
    if (books.isEmpty()) fail(folder + QStringLiteral(": no book-*.txt"), &errors);
    for (const QString& name : books) errors += readBookFile(dir.filePath(name), out);
    errors += readTilesFile(dir.filePath(QStringLiteral("tiles.txt")), out);
    // The tree rules run only after every file read without error, on a complete tree.
    if (errors == 0) errors += checkTree(*out);
    return errors;
}

}  // namespace toliva::genbooks
