// The readable sources of the shipped books and tiles
// (data/sources/books/README.txt gives their line format): read into a tree
// of books, folders, pages and extensions and a list of tiles, with every
// rule of the format checked. Errors are reported as "path:line: what".
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace toliva::genbooks {

// One formula or caption of a page or of the tiles.
struct SourceItem {
    bool caption = false;
    QString title;  // a formula's title, a caption's text
    QString latex;
    // Tiles only: the hot key (a virtual-key code, 0 = none) and the label.
    bool ctrl = false, shift = false, alt = false;
    int keyCode = 0;
    QString label;
    // "path:line" of the source line, for messages.
    QString where;
};

struct SourceNode {
    enum Kind { Folder = 0, Page = 1, Extension = 2 };
    int kind = Folder;
    QString name;
    int number = 0;
    std::vector<SourceNode> children;
    std::vector<SourceItem> items;  // a page's
    QString where;
};

struct BookSources {
    // Nameless root: its children are the books.
    SourceNode root;
    std::vector<SourceItem> tiles;
    // Every page number, in source order.
    std::vector<int> pageNumbers;
};

// The page that must exist: the page a new user's library opens on.
constexpr int kFirstOpenedPage = 25;

// Whether a node name or title has the form "English（中文）": some text, no
// blank before the full-width brackets, a non-empty Chinese part, and no
// " / " anywhere.
bool IsBilingualName(const QString& name);

// The virtual-key code of a hot-key combination such as "Ctrl+Alt+Q" or
// "Alt+Shift+7" (modifiers in any order, then one key: 0-9, A-Z, Left, Up,
// Right, Down); false when it is not one or has neither Ctrl nor Alt.
bool ParseHotkey(const QString& text, bool* ctrl, bool* shift, bool* alt, int* keyCode);

// Reads "book-*.txt" (in name order) and "tiles.txt" of folder. Returns the
// number of errors (each printed on standard error); 0 when everything is
// well formed: pages numbered 1 to n without gaps or repeats, page
// kFirstOpenedPage among them, no empty page, extension numbers 1 and 2
// each once, at least one tile.
int ReadBookSources(const QString& folder, BookSources* out);

}  // namespace toliva::genbooks
