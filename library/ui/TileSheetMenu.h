// Which entries the tile sheet's context menu shows, as data: what the menu
// offers follows from the sheet's state alone, so it is tested without a
// window. Texts are items of group "gPOP_1" of "LANG_11.xml".
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace toliva {

struct TileMenuState {
    uint8_t kind = 0;   // 0 notes, 1 tiles, 2 book page
    int count = 0;      // items in the list
    int selected = -1;  // the selected item, -1 none
    bool selectedIsCaption = false;
    bool selectedHasPicture = false;
    bool locked = false;          // the lock text is not empty
    bool pageBound = false;       // an extension page is shown
    bool editorHasMarks = false;  // the editor's equation has marked elements
    bool favourite = false;       // the current page is a favourite
};

struct TileMenuEntry {
    unsigned id = 0;   // 0: a separator
    int textItem = 0;  // item of gPOP_1; 0: the text comes from the tile
    QString icon;      // "menu\HotKey" and the like; empty: none
    bool checked = false;
};

// The entries in menu order, with separators between their groups (never
// two in a row, none first or last).
std::vector<TileMenuEntry> PlanTileMenu(const TileMenuState& state);

// The ids shown, without separators (for tests and callers that only ask).
std::vector<unsigned> TileMenuIds(const TileMenuState& state);

}  // namespace toliva
