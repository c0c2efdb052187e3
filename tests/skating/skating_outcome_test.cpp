// Coins, obstacles and the two endings of the skating run, played whole with
// fixed seeds: when obstacles and coins come and how they move, the jump over
// an obstacle, the loss at the first hit, the win at 20 coins (also when two
// coins in one tick pass 20), each coin counted once whatever the tags of the
// other kinds, the end panel's buttons, and what still moves after the end.
//
// Where a case needs a coin or a hit at a given moment, the test moves the
// run's own sprites (the girl up to the coin line, unwanted coins and
// obstacles far ahead); the run's randomness would otherwise make it slow.
#include "skating/Skating_Test_Kit.h"

#include <engine/engine.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

using skatetest::eventsSince;
using skatetest::halfHeight;
using skatetest::halfWidth;
using skatetest::kFarAway;
using skatetest::kTick;
using skatetest::Skating;
using skatetest::sound;
using skatetest::textsSince;

namespace {

constexpr float kTol = 1e-3f;
const char* const kTimers[] = {"Move_Bg", "Create_Object", "call_coin", "Check_Winner", "Check_Coins",
                               "Create_Coins", "Create_Coins_bunch"};

// The frames (since the set-up) at which sounds of `file` were played.
std::vector<uint64_t> soundFrames(const Skating& s, size_t from, const char* file) {
    std::vector<uint64_t> out;
    for (const auto& e : eventsSince(s.g, from, "sound"))
        if (e.args == std::string("\"") + file + "\"") out.push_back(e.frame - s.start);
    return out;
}

// The first 0.1 s tick at which the newest obstacle, made at frame `made`,
// overlaps the foot box on the ground; 0 when it slips through between ticks.
uint64_t firstHitTick(const Skating& s, uint64_t made) {
    const Skatting_PlayArea_View* r = s.run;
    const float reach = halfWidth(r->Street_Object) + halfWidth(r->Foot_Box);
    const float foot = r->Foot_Box->getPositionX();
    EXPECT_LE(std::abs(r->Street_Object->getPositionY() - r->Foot_Box->getPositionY()),
              halfHeight(r->Street_Object) + halfHeight(r->Foot_Box));
    for (uint64_t k = 0;; ++k) {
        const float x = 1024.f - 16.f * float(k);
        if (x + reach < foot) return 0;
        if ((made + k) % kTick == 0 && std::abs(x - foot) <= reach) return made + k;
    }
}

// Lets coins through to the lifted girl until `allowed` have been; sends the
// others far ahead (they keep their scale, and `spare` is the last of them).
struct Feeder {
    int allowed = 0;
    std::vector<eng::Sprite*> admitted;
    eng::Sprite* spare = nullptr;

    void attach(Skating& s) {
        s.clearStreet = true;
        s.sortCoins = [this](eng::Sprite* coin, int) {
            if (static_cast<int>(admitted.size()) < allowed) {
                admitted.push_back(coin);
            } else {
                coin->setPositionX(kFarAway);
                spare = coin;
            }
        };
        s.watch();
        s.toFrame(61);  // the girl has skated in
        s.liftGirl();
    }
};

// Plays until the count reaches n with the street kept clear.
void collect(Skating& s, Feeder& f, int n) {
    f.allowed = n;
    ASSERT_TRUE(s.stepUntil([&] { return s.run->Coin_Count >= n || s.ended(); }, 40000))
        << "only " << s.run->Coin_Count << " coins";
}

// ---------------------------------------------------------------- obstacles
TEST(SkatingObstacles, FirstComesAtTheRightEdgeEightSecondsAfterSetUpAndMovesSixteenAFrame) {
    std::set<std::string> pictures;
    for (uint64_t seed : {1, 2, 3, 4, 5, 6, 7, 8}) {
        SCOPED_TRACE(seed);
        Skating s(seed);
        const skatetest::Draws d = skatetest::drawsOf(seed);
        s.toFrame(479);
        EXPECT_EQ(s.run->Object_Tag, 5000);
        EXPECT_EQ(s.run->Street_Object, nullptr);
        s.toFrame(480);
        eng::Sprite* first = s.run->Street_Object;
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(s.run->Object_Tag, 5001);
        EXPECT_EQ(first->getTag(), 5001);
        EXPECT_EQ(first->getPosition(), eng::Vec2(1024, 148));
        EXPECT_EQ(first->getLocalZOrder(), 0);
        // The picture is the second draw of the run (the 5 s coin choice is the first).
        EXPECT_EQ(first->getPicture(), "Object_Street_ (" + std::to_string((d.r[1] & 3) + 1) + ").png");
        pictures.insert(first->getPicture());
        for (uint64_t k = 1; k <= 10; ++k) {
            s.toFrame(480 + k);
            EXPECT_EQ(first->getPosition(), eng::Vec2(1024.f - 16.f * float(k), 148));
        }
        if (seed != 1) continue;
        // The next one comes 8 s later; the first then stands still.
        first->setPositionX(kFarAway);
        s.toFrame(960);
        ASSERT_EQ(s.run->Object_Tag, 5002);
        EXPECT_EQ(s.run->Street_Object->getTag(), 5002);
        EXPECT_EQ(s.run->Street_Object->getPosition(), eng::Vec2(1024, 148));
        const eng::Vec2 left = first->getPosition();
        s.toFrame(970);
        EXPECT_EQ(first->getPosition(), left);
        EXPECT_EQ(s.run->Street_Object->getPositionX(), 1024 - 160);
    }
    EXPECT_GE(pictures.size(), 2u) << "the seeds should show more than one obstacle picture";
}

// A jump timed to peak while the obstacle passes the foot box carries the box
// over it; the same obstacle on the ground would hit.
TEST(SkatingObstacles, JumpCarriesTheFootBoxOverTheFirstObstacle) {
    Skating s;
    s.toFrame(480);
    ASSERT_NE(s.run->Street_Object, nullptr);
    const float reach = halfWidth(s.run->Street_Object) + halfWidth(s.run->Foot_Box);
    const float foot = s.run->Foot_Box->getPositionX();
    int first = -1, last = -1;
    bool tickInside = false;
    for (int k = 0; k < 200; ++k)
        if (std::abs(1024.f - 16.f * float(k) - foot) <= reach) {
            if (first < 0) first = k;
            last = k;
            tickInside = tickInside || (480 + k) % kTick == 0;
        }
    ASSERT_TRUE(tickInside) << "the obstacle would slip between ticks even on the ground";

    const uint64_t peak = 480 + static_cast<uint64_t>((first + last) / 2);
    s.toFrame(peak - 30);
    s.tapOn(s.run->Jump_Btn);  // the jump's first frame; it peaks 29 frames on
    const size_t mark = s.g.trace().size();
    while (s.sinceSetUp() <= 480u + static_cast<uint64_t>(last) + kTick) {
        s.step();
        const uint64_t k = s.sinceSetUp() - 480;
        if (s.isTick() && k >= uint64_t(first) && k <= uint64_t(last)) {
            EXPECT_FALSE(s.run->Foot_Box->getBoundingBox().intersects(s.run->Street_Object->getBoundingBox()))
                << "the foot box is not clear of the obstacle at frame " << s.sinceSetUp();
        }
    }
    EXPECT_TRUE(soundFrames(s, mark, "Wrong_match.mp3").empty());
    EXPECT_FALSE(s.ended());
    EXPECT_LT(s.run->Street_Object->getPositionX() + reach, foot);  // it has passed
    s.g.frames(60);
    EXPECT_EQ(s.run->Foot_Box->getPositionY(), 146);
    EXPECT_FALSE(s.ended());
}

// Nobody jumps: the run's first obstacle ends it in the first tick it overlaps the foot box.
TEST(SkatingObstacles, TheFirstObstacleOnTheGroundEndsTheRun) {
    Skating s;
    s.toFrame(480);
    ASSERT_EQ(s.run->Object_Tag, 5001);
    const uint64_t hit = firstHitTick(s, 480);
    ASSERT_NE(hit, 0u) << "this obstacle slips between ticks";
    s.toFrame(hit - 1);
    EXPECT_FALSE(s.ended());
    s.toFrame(hit);
    EXPECT_TRUE(s.ended());
    EXPECT_EQ(soundFrames(s, 0, "Wrong_match.mp3"), std::vector<uint64_t>{hit});
    EXPECT_EQ(s.run->Result_Sprite->getPicture(), "Game_Over.png");
}

// ---------------------------------------------------------------- coins
// call_coin draws at 5 s and arms its choice for 10 s; at 10 s it draws again
// before that one-shot fires. A different choice lets the first coin or bunch
// come at 10 s; the same choice re-arms the pending one-shot, adding none.
TEST(SkatingCoins, FirstCoinOrBunchComesTenSecondsAfterSetUpUnlessTheSameChoiceReArmsIt) {
    int onTime = 0, reArmed = 0;
    for (uint64_t seed : {1, 2, 3, 4, 5, 6, 7, 8}) {
        SCOPED_TRACE(seed);
        Skating s(seed);
        const skatetest::Draws d = skatetest::drawsOf(seed);
        const bool bunch = d.r[0] & 1, again = (d.r[2] & 1) == (d.r[0] & 1);
        const char* creator = bunch ? "Create_Coins_bunch" : "Create_Coins";
        s.clearStreet = true;
        s.watch();
        s.toFrame(599);
        EXPECT_EQ(s.run->Coin_Tag, 2000);
        EXPECT_EQ(s.run->Bunch_Tag, 1000);
        EXPECT_TRUE(s.run->isScheduled(creator));
        s.toFrame(600);
        if (again) {
            ++reArmed;
            EXPECT_EQ(s.run->Coin_Tag, 2000);
            EXPECT_EQ(s.run->Bunch_Tag, 1000);
            EXPECT_TRUE(s.run->isScheduled(creator));
            continue;
        }
        ++onTime;
        if (bunch) {
            EXPECT_EQ(s.run->Coin_Tag, 2000);
            ASSERT_EQ(s.run->Bunch_Tag, 1003);
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(s.run->Bunch_Coin[k]->getTag(), 1001 + k);
                EXPECT_EQ(s.run->Bunch_Coin[k]->getPicture(), "Coin.png");
                EXPECT_EQ(s.run->Bunch_Coin[k]->getPosition(), eng::Vec2(1024.f + 100.f * float(k), 567));
            }
        } else {
            EXPECT_EQ(s.run->Bunch_Tag, 1000);
            ASSERT_EQ(s.run->Coin_Tag, 2001);
            EXPECT_EQ(s.run->Single_Coin->getTag(), 2001);
            EXPECT_EQ(s.run->Single_Coin->getPicture(), "Coin.png");
            EXPECT_EQ(s.run->Single_Coin->getPosition(), eng::Vec2(1024, 567));
        }
        s.toFrame(610);
        const float x = 1024 - 80;
        if (bunch) {
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(s.run->Bunch_Coin[k]->getPosition(), eng::Vec2(x + 100.f * float(k), 567));
        } else {
            EXPECT_EQ(s.run->Single_Coin->getPosition(), eng::Vec2(x, 567));
        }
    }
    EXPECT_GT(onTime, 0);
    EXPECT_GT(reArmed, 0);
}

// Every coin that reaches the girl is counted once, also when the tags of
// one kind have grown into those of the other. The tags are set by the test
// as they stand after some 334 bunches: the first bunch's coins take either
// the tags of single coins already made or those single coins will take.
TEST(SkatingCoins, EveryCoinReachingTheGirlCountsOnceWhateverTheOtherKindsTags) {
    enum class Tags { Apart, BunchOverMadeSingles, SinglesOverBunch };
    struct Case {
        const char* name;
        Tags tags;
    };
    for (const Case c : {Case{"apart", Tags::Apart}, Case{"bunch over made singles", Tags::BunchOverMadeSingles},
                         Case{"singles over a bunch", Tags::SinglesOverBunch}}) {
        SCOPED_TRACE(c.name);
        Skating s(3);
        Feeder f;
        f.attach(s);
        f.allowed = 14;
        bool retagged = c.tags == Tags::Apart;
        std::set<int> singleTags, bunchTags;
        eng::Sprite* lastBunch = nullptr;
        auto inner = s.afterFrame;
        s.afterFrame = [&] {
            Skatting_PlayArea_View* r = s.run;
            inner();
            const bool newBunch = r->Bunch_Coin[0] && r->Bunch_Coin[0] != lastBunch;
            lastBunch = r->Bunch_Coin[0];
            const bool singlesMade = r->Coin_Tag > 2000;
            if (newBunch && !retagged && (c.tags == Tags::SinglesOverBunch || singlesMade)) {
                const int top = c.tags == Tags::BunchOverMadeSingles ? r->Coin_Tag : r->Coin_Tag + 3;
                for (int k = 0; k < 3; ++k) r->Bunch_Coin[k]->setTag(top - 2 + k);
                r->Bunch_Tag = top;
                retagged = true;
            }
            if (r->Single_Coin) singleTags.insert(r->Single_Coin->getTag());
            if (r->Bunch_Coin[0])
                for (eng::Sprite* b : r->Bunch_Coin) bunchTags.insert(b->getTag());
        };
        const float girl = s.run->Girl->getPositionX();
        auto allPassed = [&] {
            if (static_cast<int>(f.admitted.size()) < f.allowed) return false;
            for (eng::Sprite* coin : f.admitted)
                if (coin->getPositionX() + halfWidth(s.run->Girl) + halfWidth(coin) >= girl) return false;
            return true;
        };
        ASSERT_TRUE(s.stepUntil(allPassed, 40000));
        ASSERT_TRUE(retagged);
        std::vector<int> shared;
        std::set_intersection(singleTags.begin(), singleTags.end(), bunchTags.begin(), bunchTags.end(),
                              std::back_inserter(shared));
        if (c.tags != Tags::Apart) ASSERT_FALSE(shared.empty()) << "no tag is shared by a single and a bunch coin";
        else EXPECT_TRUE(shared.empty());
        EXPECT_EQ(s.run->Coin_Count, f.allowed);
        EXPECT_EQ(s.run->Coin_Label->getString(), std::to_string(f.allowed) + "/20");
        for (eng::Sprite* coin : f.admitted) EXPECT_EQ(coin->getScale(), 0) << "coin tagged " << coin->getTag();
        EXPECT_FALSE(s.ended());
    }
}

// An obstacle whose tag a bunch coin bears already still hits: the tags are
// set by the test as bunch tags stand after some 1334 bunches.
TEST(SkatingCoins, ObstacleWhoseTagABunchCoinBearsStillHits) {
    Skating s(3);
    Feeder f;
    f.attach(s);
    ASSERT_TRUE(s.stepUntil([&] { return s.run->Bunch_Coin[0] != nullptr; }, 40000));
    const int next = s.run->Object_Tag + 1;
    for (int k = 0; k < 3; ++k) s.run->Bunch_Coin[k]->setTag(next + k);
    s.run->Bunch_Tag = next + 2;
    s.clearStreet = false;
    eng::Sprite* seen = s.run->Street_Object;
    ASSERT_TRUE(s.stepUntil([&] { return s.run->Street_Object != seen; }, 600));
    ASSERT_EQ(s.run->Street_Object->getTag(), next);
    const uint64_t made = s.sinceSetUp();
    const uint64_t hit = firstHitTick(s, made);
    ASSERT_NE(hit, 0u) << "this obstacle slips between ticks";
    s.toFrame(hit);
    EXPECT_TRUE(s.ended());
    EXPECT_EQ(soundFrames(s, 0, "Wrong_match.mp3"), std::vector<uint64_t>{hit});
}

// ---------------------------------------------------------------- loss
// The first hit ends the run in its tick. A coin that reaches the girl in
// that same tick is not counted: the hit test runs first and stops every timer.
TEST(SkatingEndings, LossAtTheFirstHitKeepsTheCountAndSkipsThatTicksCoin) {
    Skating s(3);
    Feeder f;
    f.attach(s);
    collect(s, f, 3);
    ASSERT_TRUE(s.stepUntil([&] { return f.spare != nullptr; }, 40000));
    s.clearStreet = false;
    eng::Sprite* seen = s.run->Street_Object;
    ASSERT_TRUE(s.stepUntil([&] { return s.run->Street_Object != seen; }, 600));
    const uint64_t hit = firstHitTick(s, s.sinceSetUp());
    ASSERT_NE(hit, 0u) << "this obstacle slips between ticks";
    ASSERT_GT(hit, s.sinceSetUp() + 20);

    // A touch 20 frames before the hit holds the input past it.
    s.toFrame(hit - 21);
    s.tapAt({512, 700});
    // The spare coin first touches the girl's box in the tick of the hit.
    s.toFrame(hit - 3);
    const float reach = halfWidth(s.run->Girl) + halfWidth(f.spare);
    f.spare->setPositionX(s.run->Girl->getPositionX() + reach + 3 * 8);
    s.toFrame(hit - 1);
    EXPECT_FALSE(s.ended());
    EXPECT_TRUE(s.run->isInputPaused());

    const size_t mark = s.g.trace().size();
    s.toFrame(hit);
    EXPECT_TRUE(s.ended());
    EXPECT_EQ(soundFrames(s, mark, "Wrong_match.mp3"), std::vector<uint64_t>{hit});
    EXPECT_TRUE(soundFrames(s, mark, "coins_2.mp3").empty());
    EXPECT_TRUE(f.spare->getBoundingBox().intersects(s.run->Girl->getBoundingBox()));
    EXPECT_EQ(s.run->Coin_Count, 3);
    EXPECT_EQ(s.run->Coin_Label->getString(), "3/20");
    EXPECT_EQ(s.run->Result_Sprite->getPicture(), "Game_Over.png");
    EXPECT_TRUE(s.run->Black_Bg->isVisible());
    EXPECT_FALSE(s.run->isInputPaused());
    for (const char* t : kTimers) EXPECT_FALSE(s.run->isScheduled(t)) << t;
    EXPECT_FLOAT_EQ(s.run->Panel_Layer->getScale(), 0);
    s.g.frames(30);
    EXPECT_NEAR(s.run->Panel_Layer->getScaleX(), 1, kTol);
    EXPECT_NEAR(s.run->Panel_Layer->getScaleY(), 1, kTol);
    EXPECT_EQ(s.run->Coin_Count, 3);
}

// ---------------------------------------------------------------- win
TEST(SkatingEndings, WinComesInTheTickOfTheTwentiethCoin) {
    Skating s(3);
    Feeder f;
    f.attach(s);
    collect(s, f, 19);
    ASSERT_EQ(s.run->Coin_Count, 19);
    EXPECT_FALSE(s.ended());
    f.allowed = 20;
    ASSERT_TRUE(s.stepUntil([&] { return f.admitted.size() == 20u; }, 40000));
    // A touch just before the twentieth coin holds the input past the win, which resumes it.
    const size_t mark = s.g.trace().size();
    s.tapAt({512, 700});
    EXPECT_TRUE(s.run->isInputPaused());
    eng::Sprite* last = f.admitted.back();
    last->setPositionX(s.run->Girl->getPositionX() + halfWidth(s.run->Girl) + halfWidth(last) + 3 * 8);
    ASSERT_TRUE(s.stepUntil([&] { return s.run->Coin_Count >= 20 || s.ended(); }, 60));
    const uint64_t at = s.sinceSetUp();
    EXPECT_TRUE(s.ended());
    EXPECT_FALSE(s.run->isInputPaused());
    EXPECT_EQ(s.run->Coin_Count, 20);
    EXPECT_EQ(s.run->Coin_Label->getString(), "20/20");
    EXPECT_EQ(soundFrames(s, mark, "coins_2.mp3"), std::vector<uint64_t>{at});
    EXPECT_EQ(soundFrames(s, mark, "Star_win_01.mp3"), std::vector<uint64_t>{at});
    EXPECT_EQ(textsSince(s.g, mark, "sound"),
              (std::vector<std::string>{sound("coins_2.mp3"), sound("Star_win_01.mp3"), sound("kids_arrive.mp3")}));
    EXPECT_EQ(s.run->Result_Sprite->getPicture(), "You_Win.png");
    EXPECT_TRUE(s.run->Black_Bg->isVisible());
    for (const char* t : kTimers) EXPECT_FALSE(s.run->isScheduled(t)) << t;

    struct Effect {
        const char* file;
        eng::Vec2 at;
    };
    const std::vector<Effect> effects = {{"trailCoins.plist", {876, 688}}, {"FW_Blue.plist", {108, 638}},
                                         {"FW_Green.plist", {898, 638}},   {"FW_Pink.plist", {935, 141}},
                                         {"FW_Yellow.plist", {134, 141}}};
    // The last five effects of the layer's z-0 children, in the order added.
    std::vector<const eng::ParticleSystem*> added;
    for (size_t i = 0; i < s.run->childCount(); ++i)
        if (auto* p = dynamic_cast<const eng::ParticleSystem*>(s.run->childAt(i))) added.push_back(p);
    ASSERT_GE(added.size(), effects.size());
    for (size_t i = 0; i < effects.size(); ++i) {
        const eng::ParticleSystem* p = added[added.size() - effects.size() + i];
        EXPECT_EQ(p->file(), effects[i].file);
        EXPECT_EQ(p->getPosition(), effects[i].at);
        EXPECT_EQ(p->getLocalZOrder(), 0);
    }
    EXPECT_EQ(added.size(), 20 + 4u);  // one trail per coin and four fireworks

    s.g.frames(30);
    EXPECT_NEAR(s.run->Panel_Layer->getScaleX(), 1, kTol);
    s.g.frames(600);
    EXPECT_EQ(s.run->Coin_Count, 20);  // nothing is counted once the run has ended
}

// Two coins in one tick take the count from 19 to 21; the run is won all the
// same, and the label shows the real count.
TEST(SkatingEndings, TwoCoinsInOneTickFromNineteenToTwentyOneStillWin) {
    Skating s(3);
    Feeder f;
    f.attach(s);
    collect(s, f, 19);
    ASSERT_EQ(s.run->Coin_Count, 19);
    // The next bunch: its second coin stacked on its first, its third sent away.
    s.sortCoins = [&](eng::Sprite* coin, int k) {
        if (k == 1) coin->setPositionX(s.run->Bunch_Coin[0]->getPositionX());
        else if (k != 0) coin->setPositionX(kFarAway);
    };
    const size_t mark = s.g.trace().size();
    ASSERT_TRUE(s.stepUntil([&] { return s.run->Coin_Count > 19; }, 40000));
    const uint64_t at = s.sinceSetUp();
    EXPECT_EQ(soundFrames(s, mark, "coins_2.mp3"), (std::vector<uint64_t>{at, at}));
    EXPECT_EQ(s.run->Coin_Count, 21);
    EXPECT_EQ(s.run->Coin_Label->getString(), "21/20");
    EXPECT_TRUE(s.ended());
    EXPECT_EQ(soundFrames(s, mark, "Star_win_01.mp3"), std::vector<uint64_t>{at});
    EXPECT_EQ(s.run->Result_Sprite->getPicture(), "You_Win.png");
}

// ---------------------------------------------------------------- the end panel
enum class Ending { Loss, Win };
enum class Button { Level, Reset };
struct PanelCase {
    Ending ending;
    Button button;
};

void endBy(Skating& s, Feeder& f, Ending e) {
    if (e == Ending::Win) {
        f.attach(s);
        collect(s, f, 20);
    } else {
        s.watch();
        ASSERT_TRUE(s.stepUntil([&] { return s.ended(); }, 4000));
    }
    ASSERT_TRUE(s.ended());
}

class SkatingPanel : public ::testing::TestWithParam<PanelCase> {};

TEST_P(SkatingPanel, ButtonsAnswerAsSoonAsTheRunHasEnded) {
    const PanelCase c = GetParam();
    Skating s(3);
    Feeder f;
    endBy(s, f, c.ending);
    Skatting_PlayArea_View* ended = s.run;
    const eng::Sprite* b = c.button == Button::Level ? ended->Panel_Level_Btn : ended->Reset_Btn;
    const size_t mark = s.g.trace().size();
    s.tapAt(b->getPosition());  // its place in the panel, which is still growing
    EXPECT_EQ(textsSince(s.g, mark, "sound"), std::vector<std::string>{sound("button_press.mp3")});
    if (c.button == Button::Level) {
        EXPECT_TRUE(ended->isScheduled("Open_Level"));
        s.g.frames(58);
        EXPECT_TRUE(textsSince(s.g, mark, "scene").empty());
        s.g.frames(1);
        EXPECT_EQ(textsSince(s.g, mark, "scene"), std::vector<std::string>{"scene replace Level_Screen fade 1"});
        s.g.frames(61);
        EXPECT_EQ(s.g.screen(), "Level_Screen");
    } else {
        EXPECT_EQ(textsSince(s.g, mark, "scene"), std::vector<std::string>{"scene replace Skatting_PlayArea_View"});
        Skatting_PlayArea_View* fresh = s.layer();
        ASSERT_NE(fresh, nullptr);
        EXPECT_NE(fresh, ended);
        EXPECT_EQ(fresh->Coin_Label->getString(), "0/20");
        EXPECT_FALSE(fresh->Run_Ended);
        EXPECT_FLOAT_EQ(fresh->Panel_Layer->getScale(), 0);
        const float x = fresh->Bg_Sprite[1]->getPositionX();
        s.g.frames(1);
        EXPECT_EQ(fresh->Bg_Sprite[1]->getPositionX(), x - 4);
    }
}

INSTANTIATE_TEST_SUITE_P(AfterEitherEnding, SkatingPanel,
                         ::testing::Values(PanelCase{Ending::Loss, Button::Level}, PanelCase{Ending::Loss, Button::Reset},
                                           PanelCase{Ending::Win, Button::Level}, PanelCase{Ending::Win, Button::Reset}),
                         [](const ::testing::TestParamInfo<PanelCase>& i) {
                             return std::string(i.param.ending == Ending::Win ? "Win" : "Loss") +
                                    (i.param.button == Button::Level ? "Level" : "Reset");
                         });

// ---------------------------------------------------------------- after the end
TEST(SkatingEndings, AfterTheEndTheStreetStandsStillButTheJumpStillSounds) {
    Skating s;
    s.watch();
    ASSERT_TRUE(s.stepUntil([&] { return s.ended(); }, 4000));
    std::vector<eng::Vec2> still;
    for (int i = 1; i <= 7; ++i) still.push_back(s.run->Bg_Sprite[i]->getPosition());
    still.push_back(s.run->Street_Object->getPosition());
    const int obstacles = s.run->Object_Tag;
    const float ground = s.run->Girl->getPositionY();

    s.g.wait(1);
    const size_t mark = s.g.trace().size();
    s.tapOn(s.run->Jump_Btn);
    EXPECT_EQ(textsSince(s.g, mark, "sound"), std::vector<std::string>{sound("jump_test3.mp3")});
    s.g.frames(29);
    EXPECT_NEAR(s.run->Girl->getPositionY(), ground + 200, kTol);
    s.g.frames(60);
    EXPECT_NEAR(s.run->Girl->getPositionY(), ground, kTol);
    std::vector<eng::Vec2> now;
    for (int i = 1; i <= 7; ++i) now.push_back(s.run->Bg_Sprite[i]->getPosition());
    now.push_back(s.run->Street_Object->getPosition());
    EXPECT_EQ(now, still);
    EXPECT_EQ(s.run->Object_Tag, obstacles);
}

}  // namespace
