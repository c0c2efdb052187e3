// Levels.h - the game's five levels in one table: the number the level
// selection gives each, its layer class, its scene factory, and the unlock
// flags of its categories. The level selection opens levels through it, and
// the players (the demo, the monkey, scripted play) find them there.
#pragma once

#include <engine/engine.h>

#include <span>

namespace levels {

struct UnlockFlag {
    const char* name;  // the global's name, e.g. "Dress_GetFree_Var"
    int* value;        // 1 locked, 2 unlocked (dressup::kLocked, kUnlocked)
};

struct Level {
    int number;                    // 1..5
    const char* screen;            // the layer's class, as Scene::screenClass() names it
    eng::Scene* (*createScene)();  // a new scene holding a new layer
    std::span<const UnlockFlag> flags;  // those of its categories; none for juice and skating
};

// Levels 1 to 5 in order.
std::span<const Level> all();
// Level `number`, 1..5.
const Level& level(int number);
// The twelve unlock flags, level 2's, then level 1's, then level 4's.
std::span<const UnlockFlag> unlockFlags();

}  // namespace levels
