// Monkey.h - a seeded random player, and the invariants every screen keeps.
//
// It taps, drags, holds, presses back, leaves for the background and returns,
// and waits, weighted towards the nodes of the running screen so that it gets
// deep into every level. After every event it checks the invariants; a broken
// one stops it with the event number and a script that replays the run.
#pragma once

#include "app/Game_Runner.h"

#include <cstdint>
#include <string>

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
};

// Plays `events` events on games built from `options`; when a game ends (the
// main menu's back key) a new one starts, as a player would launch the app again.
MonkeyResult runMonkey(const Options& options, long events, uint64_t seed);

// The invariants of the running game; empty when they all hold. `state` carries
// what must only rise (coins, unlock flags) from one call to the next.
struct InvariantState;
std::string checkInvariants(InvariantState& state);

}  // namespace play
