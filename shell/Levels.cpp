/*
 * Holds the table of the five levels and the unlock flags of their dress-up categories. The
 * registry is built on first use and stays constant; all(), level() and unlockFlags() hand out
 * views into it, and each level's flags are a slice of the one shared list.
 */
#include "shell/Levels.h"

#include "dressup/Girl_DressUp_View.h"
#include "dressup/Girl_Makeup_View.h"
#include "dressup/Skatting_DressUP_View.h"
#include "juice/Juice_Making_View.h"
#include "skating/Skatting_PlayArea_View.h"

#include <algorithm>
#include <cassert>
#include <vector>

namespace levels {

namespace {

// The levels' spans point into the flags vector, so it must not grow or be replaced once the
// constructor has cut them.
struct Registry {
    std::vector<UnlockFlag> flags;
    std::vector<Level> levels;

    Registry() {
        levels = {
            {1, "Girl_Makeup_View",       &Girl_Makeup_View::createScene,       {}, &Girl_Makeup_View::rules()},
            {2, "Girl_DressUp_View",      &Girl_DressUp_View::createScene,      {}, &Girl_DressUp_View::rules()},
            {3, "Juice_Making_View",      &Juice_Making_View::createScene,      {}, nullptr},
            {4, "Skatting_DressUP_View",  &Skatting_DressUP_View::createScene,  {}, &Skatting_DressUP_View::rules()},
            {5, "Skatting_PlayArea_View", &Skatting_PlayArea_View::createScene, {}, nullptr},
        };
        // The flags come from the category tables: made whole first, then each level's part of them.
        std::vector<size_t> first;
        for (const Level& l : levels) {
            first.push_back(flags.size());
            // The name pointer is borrowed from the category's string, so the rules must stay
            // alive and unchanged.
            if (l.dressUp)
                for (const dressup::Category_Rules& c : l.dressUp->categories) flags.push_back({c.flagName.c_str(), c.flag});
        }
        // Slices are cut only now because push_back may move the list. With 3 flags in level 1 and
        // 4 in level 2, first is 0, 3, 7, 7 and so on: level 3, without rules, gets an empty
        // slice.
        for (size_t i = 0; i < levels.size(); ++i) {
            const size_t end = i + 1 < levels.size() ? first[i + 1] : flags.size();
            levels[i].flags = std::span<const UnlockFlag>(flags).subspan(first[i], end - first[i]);
        }
    }
};

const Registry& registry() {
    static const Registry r;
    return r;
}

}  // namespace

std::span<const Level> all() { return registry().levels; }

const Level& level(int number) {
    const auto& ls = registry().levels;
    assert(number >= 1 && number <= int(ls.size()));
    // Where assert is compiled out, 0 gives level 1 and 9 gives level 5.
    return ls[size_t(std::clamp(number, 1, int(ls.size())) - 1)];
}

std::span<const UnlockFlag> unlockFlags() { return registry().flags; }

}  // namespace levels
