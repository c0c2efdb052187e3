// Juice_Places.h - the places of the juice level that its layout and its steps
// both name, in design units: where an object is made is where it goes back to.
#pragma once

#include <engine/engine.h>

namespace juice {

constexpr eng::Vec2 kLidOnJuicer{527, 354};    // the lid at set-up, and put back on
constexpr eng::Vec2 kJarInJuicer{536, 245};    // the jar at set-up, and back after the pour
constexpr eng::Vec2 kStrawPanelIn{777, 245}; // the straw waits here; its panel slides in here
constexpr eng::Vec2 kHandOverLid{522, 444};    // the hand's first place, and again after mixing

}  // namespace juice
