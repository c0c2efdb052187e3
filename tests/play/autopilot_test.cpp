// The skating autopilot, over 100 seeded runs of level 5 from its set-up: it must
// win at least 95. Losses are printed with what the street held when they came.
#include "app/Demo.h"
#include "app/Game_Runner.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

TEST(SkatingAutopilot, WinsAtLeast95Of100SeededRuns) {
    int wins = 0;
    for (uint64_t seed = 1; seed <= 100; ++seed) {
        play::Options o;
        o.start = "5";
        o.seed = seed;
        play::Game game(o);
        game.frames(1);
        bool won = false;
        play::StepsDriver run(play::skateRun(won));
        while (run.beforeFrame()) game.frames(1);
        if (won) {
            ++wins;
            continue;
        }
        const eng::Node* label = game.node("Coin_Label");
        std::printf("seed %llu lost at %.1f s with %s coins\n", static_cast<unsigned long long>(seed), game.time(),
                    label ? static_cast<const eng::Label*>(label)->getString().c_str() : "?");
    }
    std::printf("autopilot: %d of 100 runs won\n", wins);
    EXPECT_GE(wins, 95);
}

}  // namespace
