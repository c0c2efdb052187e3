// Dress_Up_Rules.h - a dress-up level's rules as its players and the level
// registry read them, made from the level's own tables (Level<View> and its
// categories): the pages, and for each category its items, what it dresses, its
// unlock flag and how long an item's flight takes. A category added to a level's
// table is thus in the registry's unlock flags, the demo's tour and the monkey's
// invariants at once.
#pragma once

#include <engine/engine.h>

#include <string>
#include <vector>

namespace dressup {

struct Category_Rules {
    std::string items;     // the panel's items: items[1..10], e.g. "Eyeball_Panel"
    std::string worn;      // the worn sprite an item changes, e.g. "Eyeball_Use"
    std::string flagName;  // its unlock flag, e.g. "Eyeball_GetFree_Var"
    int* flag = nullptr;
    float flight = 0;      // seconds from an item's touch to the worn picture's change
};

struct Level_Rules {
    int pages = 0;  // Page_Num stays within 0..pages + 1: a turn stops above the last and below 1
    std::vector<Category_Rules> categories;
    // When `layer` is this level's: its page, and the item last applied of each category (0: none).
    bool (*state)(const eng::Node* layer, int& page, std::vector<int>& applied) = nullptr;
};

}  // namespace dressup
