// Demo.h - a player that plays the whole game by itself through the ordinary
// input path (touches and the back key), never by calling into a screen.
//
// The tour: start-up and the loading screen, the main menu, the level selection
// with its strip scrolled, then every level in turn to its end: in each dress-up
// level every category, a page turn both ways, an even item applied and a locked
// item unlocked and applied; the whole juice recipe with a flavour from the seed;
// a skating run played to a win by the autopilot; after each level the exit
// pop-up with NO once and YES to leave.
#pragma once

#include "app/Skate_Pilot.h"
#include "app/Steps.h"

#include <engine/engine.h>

#include <functional>
#include <string>
#include <vector>

namespace play {

struct DemoReport {
    std::vector<std::string> milestones;  // in order reached
    std::vector<std::string> failures;    // what did not reach its end state
    int skatingRuns = 0, skatingWins = 0;
    bool ok() const { return failures.empty(); }
};

struct DemoOptions {
    uint64_t seed = 1;
    // Called at each milestone with its ordered name, e.g. "03-level-selection".
    std::function<void(const std::string&)> onMilestone;
    int maxSkatingRuns = 5;  // a lost run is replayed, up to this many runs in all
};

// The whole tour, from the loading screen (start the game at "loading").
Steps demoTour(DemoOptions o, DemoReport& report);  // parameters by value: a coroutine outlives its call

// From the level selection: opens level 1..5 and leaves it again through the
// exit pop-up's YES, back on a new level selection (the churn rounds).
Steps visitLevel(int level, DemoReport& report);

}  // namespace play
