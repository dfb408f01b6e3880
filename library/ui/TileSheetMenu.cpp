/*
 * Turns a sheet's state into the ordered entries of its context menu. PlanTileMenu fills groups in
 * menu order, any of which may stay empty. It then joins the non-empty groups with a default entry
 * (id 0, a separator) between them, so no separator comes first, last or twice. TileMenuIds runs
 * the same plan and keeps only the non-zero ids.
 */
#include "library/ui/TileSheetMenu.h"

namespace toliva {

std::vector<TileMenuEntry> PlanTileMenu(const TileMenuState& st) {
    const bool notes = st.kind == 0, tiles = st.kind == 1, page = st.kind == 2;
    // A selection counts only inside [0, count): selected 3 with count 3 is treated as none.
    const bool selected = st.selected >= 0 && st.selected < st.count;
    const bool unlocked = !st.locked;
    std::vector<std::vector<TileMenuEntry>> groups;
    // g1 to g8 are references into groups, and emplace_back must not reallocate while they are
    // held. At most nine groups are made (eight plus the final one), so a capacity of 12 keeps
    // every reference valid.
    groups.reserve(12);  // the groups are filled through references
    auto group = [&groups]() -> std::vector<TileMenuEntry>& { return groups.emplace_back(); };

    // On a bound extension page only a book page gets an entry, the favourite one; notes or tiles
    // there get an empty menu.
    if (st.pageBound) {
        // An extension page: the favourite entry, then the page's own.
        if (page) group().push_back({15, 15, QStringLiteral("menu\\Favorite"), st.favourite});
    } else {
        // Hot key and label; each changes the tile, so not on a locked list.
        auto& g1 = group();
        if (tiles && selected && !st.selectedIsCaption && unlocked) {
            g1.push_back({32, 0, QStringLiteral("menu\\HotKey")});
            g1.push_back({96, 0, QString()});
        }
        auto& g2 = group();
        if (st.editorHasMarks && selected && !st.selectedIsCaption && unlocked)
            g2.push_back({48, 20, QStringLiteral("menu\\Replace")});
        auto& g3 = group();
        // Copying the picture is offered on a locked list or a book page, and needs a selected
        // item that has a picture.
        if ((st.locked || page) && selected && st.selectedHasPicture)
            g3.push_back({14, 14, QStringLiteral("menu\\CopyFig")});
        if (st.locked) g3.push_back({11, 11, QStringLiteral("menu\\Unlock")});
        auto& g4 = group();
        if (page && unlocked) {
            if (selected) g4.push_back({1, 1, QStringLiteral("menu\\Edit")});
            g4.push_back({2, 2, QString()});
            g4.push_back({18, 18, QString()});
            g4.push_back({3, 3, QStringLiteral("menu\\Color")});
            g4.push_back({10, 10, QStringLiteral("menu\\Lock")});
        }
        auto& g5 = group();
        // Moving needs at least two items. With selected 0 of 3 only down and tail appear; with
        // selected 2 of 3 only up and head appear.
        if (unlocked && st.count > 1 && selected) {
            if (st.selected > 0) {
                g5.push_back({6, 6, QStringLiteral("menu\\move_up")});
                g5.push_back({8, 8, QStringLiteral("menu\\move_head")});
            }
            if (st.selected < st.count - 1) {
                g5.push_back({7, 7, QStringLiteral("menu\\move_down")});
                g5.push_back({9, 9, QStringLiteral("menu\\move_tail")});
            }
        }
        auto& g6 = group();
        if (tiles && unlocked) {
            g6.push_back({64, 22, QStringLiteral("menu\\Tlabel")});
            if (selected && st.selectedIsCaption) g6.push_back({65, 23, QString()});
            if (selected) g6.push_back({33, 19, QString()});
        }
        // Notes get the colour entry without a selection, tiles only with one; a book page's
        // colour entry sits in g4 instead.
        if (unlocked && (notes || (tiles && selected))) g6.push_back({13, 13, QStringLiteral("menu\\Color")});
        auto& g7 = group();
        if (unlocked) {
            if (selected) g7.push_back({5, 5, QStringLiteral("tb\\Delete")});
            g7.push_back({12, 12, QString()});
        }
        auto& g8 = group();
        if (page) g8.push_back({15, 15, QStringLiteral("menu\\Favorite"), st.favourite});
        if (notes || tiles) {
            g8.push_back({16, 16, QStringLiteral("menu\\export")});
            g8.push_back({17, 17, QString()});
        }
        // Outside an extension page, every menu ends with entry 238, whatever the state.
        group().push_back({238, 21, QString()});
    }

    // Empty groups add nothing, and a separator goes in only after something has been output, so
    // separators only ever stand between two filled groups.
    std::vector<TileMenuEntry> out;
    for (const auto& g : groups) {
        if (g.empty()) continue;
        if (!out.empty()) out.push_back({});
        out.insert(out.end(), g.begin(), g.end());
    }
    return out;
}

std::vector<unsigned> TileMenuIds(const TileMenuState& state) {
    std::vector<unsigned> ids;
    // The whole plan is rebuilt on each call.
    for (const TileMenuEntry& e : PlanTileMenu(state))
        if (e.id) ids.push_back(e.id);
    return ids;
}

}  // namespace toliva
