// Monkey.h - a seeded random player, and the invariants every screen keeps.
//
// It taps, drags, holds, presses back, leaves for the background and returns,
// and waits, weighted towards the nodes of the running screen so that it gets
// deep into every level. Half the screens it plays in the aimed mode: its
// touches land inside the boxes of visible, touchable nodes (drags go from one
// to another, the juice level's after its pointer hand), it seldom leaves, and
// on the street the skating autopilot times its jumps; so seeded runs reach
// every level's end. After every event it checks the invariants; a broken
// one stops it with the event number and a script that replays the run.
#pragma once

#include "app/Game_Runner.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace play {

struct MonkeyResult {
    long events = 0;
    long frames = 0;
    bool ok = true;
    long failedAt = -1;     // event number of the first broken invariant
    std::string broken;     // which invariant, and how
    std::string replay;     // script that replays the run up to the failure
    long screensSeen = 0;   // distinct screen classes reached
    std::string screens;    // their names
    long launches = 0;      // games started (one more after each end of the game)
    int deepestJuiceStep = 0, mostCoins = 0, unlocked = 0;  // how deep it got
    // Level ends reached: every category of a dress-up level dressed in one visit
    // (levels 1, 2, 4), the juice recipe finished (3), a skating run won (5).
    long levelEnds[6] = {};
    int mostDressed[6] = {};  // the most categories of a dress-up level dressed in one visit
    long aimedVisits = 0;     // screens played in the aimed mode
    // Resident memory (KiB) after 100,000, 1,000,000 and 3,000,000 events, where reached.
    std::vector<std::pair<long, long>> resident;
};

// Plays `events` events on games built from `options`; when a game ends (the
// main menu's back key) a new one starts, as a player would launch the app again.
MonkeyResult runMonkey(const Options& options, long events, uint64_t seed);

// The invariants of the running game; empty when they all hold. `state` carries
// what must only rise (coins, unlock flags) from one call to the next.
struct InvariantState;
std::string checkInvariants(InvariantState& state);

}  // namespace play
