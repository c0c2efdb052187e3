/*
 * Ties each level's number to its scene factory and its slice of one shared flag array. The slices
 * are views, so a flag changed through any of them is the game's own global.
 */
#include "shell/Levels.h"

#include "dressup/Girl_DressUp_View.h"
#include "dressup/Girl_Makeup_View.h"
#include "dressup/Skatting_DressUP_View.h"
#include "dressup/Unlock_Flags.h"
#include "juice/Juice_Making_View.h"
#include "skating/Skatting_PlayArea_View.h"

#include <algorithm>
#include <cassert>

namespace levels {

namespace {

#define FLAG(var) {#var, &var}
// The order matters: kLevels cuts this array by position, so a flag inserted or moved means
// adjusting the offsets there. For example, subspan(5, 3) is Eyeball, Eyelash and Lipstick.
constexpr UnlockFlag kFlags[] = {
    FLAG(Dress_GetFree_Var),    FLAG(Gloves_GetFree_Var),  FLAG(Hair_GetFree_Var),    FLAG(Helmet_GetFree_Var),
    FLAG(Necklace_GetFree_Var),                                                          // level 2
    FLAG(Eyeball_GetFree_Var),  FLAG(Eyelash_GetFree_Var), FLAG(Lipstick_GetFree_Var),  // level 1
    FLAG(Skatiing_GetFree_Var), FLAG(Lace_GetFree_Var),    FLAG(Sticker_GetFree_Var), FLAG(Wheel_GetFree_Var),  // level 4
};
#undef FLAG
constexpr std::span<const UnlockFlag> kAllFlags(kFlags);

constexpr Level kLevels[] = {
    {1, "Girl_Makeup_View",       &Girl_Makeup_View::createScene,       kAllFlags.subspan(5, 3)},
    {2, "Girl_DressUp_View",      &Girl_DressUp_View::createScene,      kAllFlags.subspan(0, 5)},
    {3, "Juice_Making_View",      &Juice_Making_View::createScene,      {}},
    {4, "Skatting_DressUP_View",  &Skatting_DressUP_View::createScene,  kAllFlags.subspan(8, 4)},
    {5, "Skatting_PlayArea_View", &Skatting_PlayArea_View::createScene, {}},
};

}  // namespace

std::span<const Level> all() { return kLevels; }

const Level& level(int number) {
    assert(number >= 1 && number <= int(std::size(kLevels)));
    // With asserts compiled out, a number out of range gives the nearest level: 0 gives level 1
    // and 9 gives level 5.
    return kLevels[std::clamp(number, 1, int(std::size(kLevels))) - 1];
}

std::span<const UnlockFlag> unlockFlags() { return kAllFlags; }

}  // namespace levels
