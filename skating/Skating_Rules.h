// Skating_Rules.h - the skating run's rules, in one place: the screen plays by
// them and its players (the demo's autopilot, the monkey) plan with them, so a
// designer who changes one changes it for all of them.
//
// What a designer may change and the players still win (tests/skating/
// skating_rules_test.cpp tries each): how often obstacles and coins come, the
// coins a win takes, the jump's height. The speeds are not free: the street's
// wrap meets its turning points only in whole steps that divide 512.
#pragma once

#include <engine/engine.h>

namespace skating {

struct Rules {
    // Speeds, a frame.
    float streetSpeed = 4;     // window units, unscaled
    float coinSpeed = 8;       // design units
    float obstacleSpeed = 16;  // design units
    // What comes along the street, and where it comes in (design units).
    float obstacleEvery = 8;   // seconds
    float coinEvery = 5;       // seconds: a single coin or a bunch of three is armed...
    float coinLater = 5;       // ...and comes this much later
    float checkEvery = 0.1f;   // seconds between the hit and coin tests
    eng::Vec2 obstacleEntry{1024, 148};
    eng::Vec2 coinEntry{1024, 567};
    // The jump, from its touch's beginning; input rests this long after a touch ends.
    float jumpTime = 1, jumpHeight = 200;
    float inputPause = 1;
    // A run is won at this many coins or more, lost at the first hit.
    int coinsToWin = 20;
};

// The rules runs are played by.
const Rules& rules();

// A designer's trial: runs set up from now on play by `r`; tryRules(Rules{}) goes back.
void tryRules(const Rules& r);

}  // namespace skating
