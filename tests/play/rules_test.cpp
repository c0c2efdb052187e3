// What a designer may change in the skating run's rules (skating/Skating_Rules.h)
// and the game's players still win: the demo's autopilot, the whole demo tour and
// the monkey all plan by the rules the run plays by, so none of them keeps a copy.
#include "app/Demo.h"
#include "app/Game_Runner.h"
#include "app/Monkey.h"
#include "skating/Skating_Rules.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct Trial {
    const char* what;
    skating::Rules rules;
};
void PrintTo(const Trial& t, std::ostream* os) { *os << t.what; }

skating::Rules with(void (*change)(skating::Rules&)) {
    skating::Rules r;
    change(r);
    return r;
}

const Trial kTrials[] = {
    {"obstacles every 6 s", with([](skating::Rules& r) { r.obstacleEvery = 6; })},
    {"obstacles every 10 s", with([](skating::Rules& r) { r.obstacleEvery = 10; })},
    {"coins armed every 4 s, 3 s later", with([](skating::Rules& r) { r.coinEvery = 4, r.coinLater = 3; })},
    {"a win at 12 coins", with([](skating::Rules& r) { r.coinsToWin = 12; })},
    {"jumps 240 high", with([](skating::Rules& r) { r.jumpHeight = 240; })},
};

// Puts the default rules back whatever a trial does.
struct TrialRules {
    explicit TrialRules(const skating::Rules& r) { skating::tryRules(r); }
    ~TrialRules() { skating::tryRules(skating::Rules{}); }
};

// Seeded runs of level 5 played by the autopilot alone: how many it won.
int autopilotWins(int runs) {
    int wins = 0;
    for (int seed = 1; seed <= runs; ++seed) {
        play::Options o;
        o.start = "5";
        o.seed = uint64_t(seed);
        play::Game game(o);
        game.frames(1);
        bool won = false;
        play::StepsDriver run(play::skateRun(won));
        while (run.beforeFrame()) game.frames(1);
        wins += won;
    }
    return wins;
}

// One trial a case, so that the suite runs them side by side.
class DesignersChange : public ::testing::TestWithParam<Trial> {};

TEST_P(DesignersChange, LeavesThePlayersWinning) {
    const Trial& t = GetParam();
    SCOPED_TRACE(t.what);
    TrialRules trial(t.rules);

    EXPECT_GE(autopilotWins(20), 18);

    for (uint64_t seed : {1, 2}) {
        play::Game game;  // from the loading screen
        play::DemoReport report;
        play::DemoOptions d;
        d.seed = seed;
        play::StepsDriver tour(play::demoTour(d, report));
        while (tour.beforeFrame() && !game.ended()) game.frames(1);
        EXPECT_TRUE(tour.done() && report.ok()) << "demo seed " << seed << ": "
                                                << (report.failures.empty() ? "did not end" : report.failures[0]);
    }

    const play::MonkeyResult m = play::runMonkey(play::Options{}, 20000, 1);
    EXPECT_TRUE(m.ok) << "event " << m.failedAt << ": " << m.broken;
    EXPECT_GT(m.levelEnds[5], 0) << "the monkey's autopilot won no run";
    EXPECT_GE(m.mostCoins, t.rules.coinsToWin);
}

INSTANTIATE_TEST_SUITE_P(SkatingRules, DesignersChange, ::testing::ValuesIn(kTrials),
                         [](const ::testing::TestParamInfo<Trial>& i) { return std::to_string(i.index); });

// The counter says how many coins a win takes.
TEST(SkatingRules, TheCounterShowsTheCoinsAWinTakes) {
    TrialRules trial(with([](skating::Rules& r) { r.coinsToWin = 12; }));
    play::Options o;
    o.start = "5";
    play::Game game(o);
    game.frames(1);
    const auto* label = dynamic_cast<const eng::Label*>(game.node("Coin_Label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "0/12");
}

}  // namespace
