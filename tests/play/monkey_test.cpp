// The monkey's aimed mode: touches inside the boxes of visible, touchable nodes
// take a seeded run to every level's end, the invariants holding throughout.
#include "app/Monkey.h"

#include <gtest/gtest.h>

namespace {

TEST(Monkey, AimedPlayReachesEveryLevelsEnd) {
    const play::MonkeyResult r = play::runMonkey(play::Options{}, 50000, 1);
    ASSERT_TRUE(r.ok) << "event " << r.failedAt << ": " << r.broken;
    EXPECT_EQ(r.events, 50000);
    EXPECT_GT(r.aimedVisits, 0);
    const char* const kEnds[6] = {"", "makeup dressed", "dress-up dressed", "juice finished", "skate dressed",
                                  "skating won"};
    for (int level = 1; level <= 5; ++level) EXPECT_GT(r.levelEnds[level], 0) << kEnds[level];
    EXPECT_EQ(r.deepestJuiceStep, 16);
    EXPECT_GE(r.mostCoins, 20);
    EXPECT_EQ(r.unlocked, 12);
}

}  // namespace
