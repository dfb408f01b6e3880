// Which entries the context menu offers for the sheet's state.
#include "library/ui/TileSheetMenu.h"

#include <gtest/gtest.h>

namespace toliva {
namespace {

using Ids = std::vector<unsigned>;

// A menu state with only the kind, the item count and the selected index set; everything else
// keeps its default.
TileMenuState state(uint8_t kind, int count, int selected) {
    TileMenuState s;
    s.kind = kind;
    s.count = count;
    s.selected = selected;
    return s;
}

// Each case lists the expected command ids in menu order. Marks in the editor add 48 after 96.
// Locking a tile sheet leaves 14, 11 and the shared tail. A page bound to an extension leaves only
// 15.
TEST(TileSheetMenu, EntriesByState) {
    struct Case {
        const char* name;
        TileMenuState st;
        Ids ids;
    };
    std::vector<Case> cases;
    {
        TileMenuState s = state(1, 3, 1);
        s.selectedHasPicture = true;
        cases.push_back({"tile selected", s, {32, 96, 6, 8, 7, 9, 64, 33, 13, 5, 12, 16, 17, 238}});
        s.editorHasMarks = true;
        cases.push_back({"tile with marks", s, {32, 96, 48, 6, 8, 7, 9, 64, 33, 13, 5, 12, 16, 17, 238}});
        s.locked = true;
        cases.push_back({"tile locked", s, {14, 11, 16, 17, 238}});
    }
    {
        TileMenuState s = state(1, 2, 0);
        s.selectedIsCaption = true;
        cases.push_back({"caption", s, {7, 9, 64, 65, 33, 13, 5, 12, 16, 17, 238}});
        cases.push_back({"tiles nothing selected", state(1, 2, -1), {64, 12, 16, 17, 238}});
    }
    {
        TileMenuState s = state(2, 3, 0);
        s.selectedHasPicture = true;
        cases.push_back({"page", s, {14, 1, 2, 18, 3, 10, 7, 9, 5, 12, 15, 238}});
        s.locked = true;
        s.favourite = true;
        cases.push_back({"page locked", s, {14, 11, 15, 238}});
        s.pageBound = true;
        cases.push_back({"page bound", s, {15}});
    }
    cases.push_back({"notes empty", state(0, 0, -1), {13, 12, 16, 17, 238}});
    cases.push_back({"notes last of two", state(0, 2, 1), {6, 8, 13, 5, 12, 16, 17, 238}});
    cases.push_back({"single item cannot move", state(0, 1, 0), {13, 5, 12, 16, 17, 238}});

    for (const Case& c : cases) EXPECT_EQ(TileMenuIds(c.st), c.ids) << c.name;
}

// Covers every kind, every selection including none and one past a selected last item, with and
// without the lock. The planned menu, with separators as id 0, must not start or end with a
// separator or hold two in a row.
TEST(TileSheetMenu, SeparatorsStandOnlyBetweenGroups) {
    for (uint8_t kind : {0, 1, 2})
        for (int selected : {-1, 0, 1, 2})
            for (bool locked : {false, true}) {
                TileMenuState s = state(kind, 3, selected);
                s.locked = locked;
                const auto plan = PlanTileMenu(s);
                ASSERT_FALSE(plan.empty());
                EXPECT_NE(plan.front().id, 0u);
                EXPECT_NE(plan.back().id, 0u);
                for (size_t i = 1; i < plan.size(); ++i) EXPECT_FALSE(plan[i].id == 0 && plan[i - 1].id == 0);
            }
}

// A favourite page with no items: its entry 15 carries the check mark.
TEST(TileSheetMenu, FavouriteCarriesItsCheckMark) {
    TileMenuState s = state(2, 0, -1);
    s.favourite = true;
    for (const TileMenuEntry& e : PlanTileMenu(s)) {
        if (e.id == 15) {
            EXPECT_TRUE(e.checked);
        }
    }
}

}  // namespace
}  // namespace toliva
