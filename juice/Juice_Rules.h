// Juice_Rules.h - the juice level's rules, in one place: the recipes, the drop
// boxes and the steps. The screen plays by them; the demo and the monkey drop
// where they say; the asset generator draws the recipe hints from this file.
#pragma once

#include <engine/engine.h>

namespace juice {

// ---------------------------------------------------------------- recipes
inline constexpr int kFlavours = 4;  // Flavour_Btn[1..4]
inline constexpr int kFruits = 12;   // Popup_Fruit[1..12]

struct Recipe {
    int fruits[4];  // the pop-up fruits it takes, any order
    int needed;     // how many of them
};
// By flavour, 1..4 (the art generator reads the lines between the markers).
// recipes-begin
inline constexpr Recipe kRecipes[kFlavours + 1] = {
    {},
    {{1, 11, 12}, 3},
    {{4, 8, 10}, 3},
    {{3, 5, 7, 9}, 4},
    {{2, 5, 6, 9}, 4},
};
// recipes-end

constexpr bool inRecipe(int flavour, int fruit) {
    if (flavour < 1 || flavour > kFlavours) return false;
    const Recipe& r = kRecipes[flavour];
    for (int i = 0; i < r.needed; ++i)
        if (r.fruits[i] == fruit) return true;
    return false;
}

// ---------------------------------------------------------------- drop boxes
// A drop lands when the dragged sprite's centre is strictly inside (design units).
struct Box {
    float left, right, bottom, top;
    constexpr bool holds(eng::Vec2 p) const { return left < p.x && p.x < right && bottom < p.y && p.y < top; }
};
inline constexpr Box kLidOutline{700, 740, 140, 189};  // the lid off, beside the juicer
inline constexpr Box kJuicerTop{500, 547, 357, 387};   // the lid back on
inline constexpr Box kBottleTop{538, 578, 300, 337};   // the bottle's cover
// The juicer's mouth takes a fruit whose box meets it: lower-left corner in
// design units, its side in window units.
inline constexpr eng::Vec2 kMouthCorner{503, 364};
inline constexpr float kMouthSide = 100;

// Where the players drop each thing: inside its box, away from the bounds.
inline constexpr eng::Vec2 kDropLidOff{720, 170};
inline constexpr eng::Vec2 kDropLidOn{523, 372};
inline constexpr eng::Vec2 kDropBottleCover{558, 318};
inline constexpr eng::Vec2 kDropFruit{kMouthCorner.x + kMouthSide / 2, kMouthCorner.y + kMouthSide / 2};
static_assert(kLidOutline.holds(kDropLidOff) && kJuicerTop.holds(kDropLidOn) && kBottleTop.holds(kDropBottleCover),
              "a player's drop point must lie inside its box");

// ---------------------------------------------------------------- steps
// Step_Num runs 0..kLastStep in the order of play, with kLidOffAgainStep
// between 7 and 8; kLastStep is the finished bottle.
inline constexpr int kLastStep = 16;
inline constexpr int kLidOffAgainStep = 20;
// The order of a step in play: 20 counts as 7.
constexpr int stepOrder(int step) { return step == kLidOffAgainStep ? 7 : step; }

}  // namespace juice
