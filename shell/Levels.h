// Levels.h - the game's five levels in one table: the number the level
// selection gives each, its layer class, its scene factory, and for a dress-up
// level its rules (and so the unlock flags of its categories, read from the
// level's own category table). The application hands the level selection its
// factories; the players (the demo, the monkey, scripted play) find levels here.
#pragma once

#include "dressup/Dress_Up_Rules.h"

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
    std::span<const UnlockFlag> flags;        // those of its categories; none for juice and skating
    const dressup::Level_Rules* dressUp;      // a dress-up level's rules; null for juice and skating
};

// Levels 1 to 5 in order.
std::span<const Level> all();
// Level `number`, 1..5.
const Level& level(int number);
// Every unlock flag, level by level, each level's in the order of its categories.
std::span<const UnlockFlag> unlockFlags();

}  // namespace levels
