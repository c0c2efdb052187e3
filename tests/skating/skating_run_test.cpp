// The skating run's scene and controls, played whole: the layout, the street's
// scroll and wrap, the girl and her eyes, the jump, more-games, home and the
// exit pop-up, the input pause after every touch, the back key, and the end
// panel's buttons during the run.
#include "skating/Skating_Test_Kit.h"

#include <engine/engine.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using skatetest::sound;
using skatetest::textsSince;

namespace {

constexpr float kTol = 1e-3f;

class SkatingRun : public ::testing::Test {
protected:
    skatetest::Skating s;
    play::Game& g = s.g;
    skatetest::Run* run = s.run;

    void SetUp() override { ASSERT_NE(run, nullptr) << "level 5 did not start"; }

    std::vector<float> streetX() const {
        std::vector<float> xs;
        for (int i = 1; i <= 7; ++i) xs.push_back(run->Bg_Sprite[i]->getPositionX());
        return xs;
    }
    size_t jumpSounds(size_t from) const {
        const auto texts = textsSince(g, from, "sound");
        return static_cast<size_t>(std::count(texts.begin(), texts.end(), sound("jump_test3.mp3")));
    }
    size_t pushes(size_t from) const {
        const auto texts = textsSince(g, from, "scene");
        return static_cast<size_t>(std::count(texts.begin(), texts.end(), "scene push Exit_PopUp_Ad_View"));
    }
};

// The run's own buttons; a point none of them covers touches nothing.
std::vector<const eng::Node*> runButtons(const skatetest::Run* r) {
    return {r->Jump_Btn, r->More_Btn, r->Home_Btn};
}
constexpr eng::Vec2 kEmptySpot{512, 700};

// ---------------------------------------------------------------- set-up
TEST_F(SkatingRun, LaysOutStreetGirlButtonsCounterAndPanelInTheirOrder) {
    struct Row {
        std::string name;
        std::string picture;  // empty: not a sprite
        eng::Vec2 pos;
        int z;
        bool visible;
    };
    // Draw order: z 0 in the order of adding (More_Btn comes last of them), then z 2.
    std::vector<Row> rows;
    for (int i = 1; i <= 7; ++i)
        rows.push_back({"Bg_Sprite[" + std::to_string(i) + "]",
                        "Sketing_Play Area_Backgrounds_ (" + std::to_string(i) + ").png",
                        {512.f + 1024.f * float(i - 1), 384}, 0, true});
    const std::vector<Row> rest = {
        {"Girl", "Skatiing_Girl.png", {-148, 307}, 0, true},
        {"Foot_Box", "Icon-29.png", {150, 146}, 0, false},
        {"Eye_Blink", "Skatiing_Eye_Blink.png", {-148, 307}, 0, false},
        {"Girl_Space", "Girl_Play_Area_Space_ (1).png", {-148, 307}, 0, true},
        {"Jump_Btn", "Girl_Play_Area_Jump_ (1).png", {852, 63}, 0, true},
        {"Count_Bg", "Point_Count.png", {512, 334}, 0, true},
        {"Home_Btn", "Level_Sc.png", {70, 63}, 0, true},
        {"Coin_Label", "", {930, 637}, 0, true},
        {"More_Btn", "More_Button_skate.png", {212, 62}, 0, true},
        {"Black_Bg", "Black_Bg.png", {512, 384}, 2, false},
        {"Panel_Layer", "", {0, 0}, 2, true},
    };
    rows.insert(rows.end(), rest.begin(), rest.end());

    ASSERT_EQ(run->childCount(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        const eng::Node* n = run->childAt(i);
        EXPECT_EQ(n->getName(), rows[i].name);
        EXPECT_EQ(n->getPosition(), rows[i].pos);
        EXPECT_EQ(n->getLocalZOrder(), rows[i].z);
        EXPECT_EQ(n->isVisible(), rows[i].visible);
        if (!rows[i].picture.empty()) {
            auto* sp = dynamic_cast<const eng::Sprite*>(n);
            ASSERT_NE(sp, nullptr);
            EXPECT_EQ(sp->getPicture(), rows[i].picture);
            EXPECT_EQ(sp->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
        }
        const float scale = rows[i].name == "Panel_Layer" ? 0.f : 1.f;
        EXPECT_FLOAT_EQ(n->getScaleX(), scale);
        EXPECT_FLOAT_EQ(n->getScaleY(), scale);
    }

    const std::vector<Row> panel = {
        {"Panel_Bg", "Panel_Use.png", {512, 384}, 0, true},
        {"Panel_Level_Btn", "Level_Sc.png", {366, 194}, 0, true},
        {"Reset_Btn", "Reset.png", {652, 194}, 0, true},
        {"Result_Sprite", "Game_Over.png", {512, 370}, 0, true},
    };
    ASSERT_EQ(run->Panel_Layer->childCount(), panel.size());
    EXPECT_NE(dynamic_cast<eng::Layer*>(run->Panel_Layer), nullptr);
    for (size_t i = 0; i < panel.size(); ++i) {
        SCOPED_TRACE(panel[i].name);
        auto* sp = dynamic_cast<const eng::Sprite*>(run->Panel_Layer->childAt(i));
        ASSERT_NE(sp, nullptr);
        EXPECT_EQ(sp->getName(), panel[i].name);
        EXPECT_EQ(sp->getPicture(), panel[i].picture);
        EXPECT_EQ(sp->getPosition(), panel[i].pos);
        EXPECT_TRUE(sp->isVisible());
    }

    const eng::Label* label = run->Coin_Label;
    EXPECT_EQ(label->getString(), "0/20");
    EXPECT_TRUE(label->isTTF());
    EXPECT_EQ(label->font(), "arial.ttf");
    EXPECT_FLOAT_EQ(label->fontSize(), 20);
    EXPECT_EQ(label->hAlign(), eng::TextHAlign::Left);
    EXPECT_EQ(label->vAlign(), eng::TextVAlign::Top);
    EXPECT_EQ(label->getTextColor(), (eng::Color3B{0, 0, 0}));

    EXPECT_EQ(run->Object_Tag, 5000);
    EXPECT_EQ(run->Coin_Tag, 2000);
    EXPECT_EQ(run->Bunch_Tag, 1000);
    EXPECT_EQ(run->Coin_Count, 0);
    for (const char* timer : {"Move_Bg", "Create_Object", "call_coin", "Check_Winner", "Check_Coins"})
        EXPECT_TRUE(run->isScheduled(timer)) << timer;
    for (const char* timer : {"Create_Coins", "Create_Coins_bunch", "Touch_Enable", "Open_Level"})
        EXPECT_FALSE(run->isScheduled(timer)) << timer;
    EXPECT_TRUE(skatetest::inOrder(textsSince(g, 0), {"jni com/promora/promorasdk Hide_Box", "running Skatting_PlayArea_View"}));
}

// ---------------------------------------------------------------- the street
// Pieces move 4 a frame; piece 1 jumps ahead when piece 7 stands at 512, and
// piece 7 behind piece 6 when it stands at -512: the street repeats every
// 1792 frames and the pieces, 1024 wide, leave no gap on the screen.
TEST_F(SkatingRun, StreetWrapsAt1536And1792FramesWithoutAGap) {
    s.clearStreet = true;  // no obstacle may end the run first
    s.watch();
    struct Stop {
        uint64_t frame;
        std::vector<float> xs;
    };
    const std::vector<Stop> stops = {
        {1, {508, 1532, 2556, 3580, 4604, 5628, 6652}},
        {1536, {1536, -4608, -3584, -2560, -1536, -512, 512}},
        {1537, {1532, 2556, 3580, 4604, 5628, 6652, 508}},
        {1792, {512, 1536, 2560, 3584, 4608, 5632, 6656}},
        {1793, {508, 1532, 2556, 3580, 4604, 5628, 6652}},
    };
    size_t next = 0;
    while (s.sinceSetUp() < 1800) {
        s.step();
        std::vector<float> xs = streetX();
        if (next < stops.size() && s.sinceSetUp() == stops[next].frame) {
            EXPECT_EQ(xs, stops[next].xs) << "frame " << stops[next].frame;
            ++next;
        }
        for (int i = 1; i <= 7; ++i) ASSERT_EQ(run->Bg_Sprite[i]->getPositionY(), 384);
        // The screen [0, 1024] is covered by pieces [x - 512, x + 512].
        std::sort(xs.begin(), xs.end());
        float covered = 0;
        for (float x : xs)
            if (x - 512 <= covered) covered = std::max(covered, x + 512);
        ASSERT_GE(covered, 1024) << "gap on the screen at frame " << s.sinceSetUp();
    }
    EXPECT_EQ(next, stops.size());
    EXPECT_FALSE(s.ended());
}

// ---------------------------------------------------------------- the girl and her eyes
TEST_F(SkatingRun, GirlSkatesInEyesBlinkHalfASecondInEveryTwoAndAHalfAndTheSpaceStays) {
    struct Look {
        uint64_t frame;
        bool eyesShown;
    };
    const std::vector<Look> looks = {{1, false}, {119, false}, {121, true},  {149, true},
                                     {151, false}, {269, false}, {271, true}, {299, true}, {301, false}};
    for (const Look& l : looks) {
        s.toFrame(l.frame);
        SCOPED_TRACE(l.frame);
        EXPECT_EQ(run->Eye_Blink->isVisible(), l.eyesShown);
        EXPECT_EQ(run->Girl_Space->getPosition(), eng::Vec2(-148, 307));
    }
    s.toFrame(60);
    EXPECT_EQ(run->Girl->getPosition(), eng::Vec2(148, 307));
    s.toFrame(121);
    EXPECT_EQ(run->Eye_Blink->getPosition(), eng::Vec2(148, 307));  // arrived when first shown
}

// ---------------------------------------------------------------- jump
// One jump at the beginning of the touch, 200 high and 1 s long, for the
// girl, her eyes and the foot box; the pressed picture until the touch ends.
TEST_F(SkatingRun, JumpRisesTwoHundredForOneSecondOncePerTouchWithThePressedPictureHeld) {
    s.toFrame(130);  // the girl and her eyes have arrived
    std::vector<eng::Node*> jumpers = {run->Girl, run->Eye_Blink, run->Foot_Box};
    std::vector<float> ground;
    for (eng::Node* n : jumpers) ground.push_back(n->getPositionY());

    const size_t mark = g.trace().size();
    const eng::Vec2 c = skatetest::centre(run->Jump_Btn);
    g.down(c.x, c.y);
    g.frames(1);
    EXPECT_EQ(run->Jump_Btn->getPicture(), "Girl_Play_Area_Jump_ (2).png");
    for (int i = 0; i < 29; ++i) {
        g.move(c.x, c.y + 1);
        g.frames(1);
    }
    for (size_t i = 0; i < jumpers.size(); ++i)
        EXPECT_NEAR(jumpers[i]->getPositionY(), ground[i] + 200, kTol) << jumpers[i]->getName();
    EXPECT_EQ(run->Jump_Btn->getPicture(), "Girl_Play_Area_Jump_ (2).png");
    g.frames(30);
    for (size_t i = 0; i < jumpers.size(); ++i)
        EXPECT_NEAR(jumpers[i]->getPositionY(), ground[i], kTol) << jumpers[i]->getName();
    EXPECT_EQ(run->Jump_Btn->getPicture(), "Girl_Play_Area_Jump_ (2).png");  // still held
    g.up(c.x, c.y);
    g.frames(1);
    EXPECT_EQ(run->Jump_Btn->getPicture(), "Girl_Play_Area_Jump_ (1).png");
    EXPECT_EQ(jumpSounds(mark), 1u);
    EXPECT_EQ(run->Girl->getPositionX(), 148);
}

// A thumb resting on the street holds nothing back: the other hand's touches on
// JUMP jump, each once, the thumb down all the while.
TEST_F(SkatingRun, AThumbRestingOnTheStreetLetsTheOtherHandJump) {
    s.toFrame(130);
    const float ground = run->Girl->getPositionY();
    const size_t mark = g.trace().size();
    const eng::Vec2 c = skatetest::centre(run->Jump_Btn);
    eng::director().queueTouchBegan(kEmptySpot, 0);
    g.frames(1);
    for (int jump = 1; jump <= 2; ++jump) {
        eng::director().queueTouchMoved({kEmptySpot.x + float(jump), kEmptySpot.y}, 0);
        eng::director().queueTouchBegan(c, 1);
        g.frames(30);
        EXPECT_NEAR(run->Girl->getPositionY(), ground + 200, kTol) << "jump " << jump;
        eng::director().queueTouchEnded(c, 1);
        g.frames(61);  // landed, and the second's pause after the release is over
        EXPECT_EQ(jumpSounds(mark), size_t(jump));
    }
    EXPECT_TRUE(eng::director().isFingerDown(0));
    eng::director().queueTouchEnded(kEmptySpot, 0);
    g.frames(1);
}

// A touch held on the jump button is taken away when the back key covers the
// run with the pop-up: its end reaches the pop-up, not the run. Back on the
// run after NO, the button shows its normal picture and a new touch presses it.
TEST(SkatingJump, TheButtonLetsGoWhenThePopUpTakesTheTouchThatPressedIt) {
    struct Case {
        const char* what;
        bool releaseWithBack;  // the release in the frame of the back key, or on the pop-up later
    };
    for (const Case c : {Case{"released on the pop-up", false}, Case{"released with the back key", true}}) {
        SCOPED_TRACE(c.what);
        skatetest::Skating fresh;
        skatetest::Run* r = fresh.run;
        ASSERT_NE(r, nullptr);
        fresh.toFrame(130);
        const eng::Vec2 jump = skatetest::centre(r->Jump_Btn);
        fresh.g.down(jump.x, jump.y);
        fresh.step();
        ASSERT_EQ(r->Jump_Btn->getPicture(), "Girl_Play_Area_Jump_ (2).png");

        fresh.g.back();
        if (c.releaseWithBack) fresh.g.up(jump.x, jump.y);
        fresh.step();
        ASSERT_EQ(fresh.g.screen(), "Exit_PopUp_Ad_View");
        if (!c.releaseWithBack) {
            fresh.g.frames(10);
            fresh.g.up(500, 700);  // on the pop-up, away from its buttons
            fresh.step();
        }
        eng::Node* no = fresh.g.node("No_Btn");
        ASSERT_NE(no, nullptr);
        fresh.tapOn(no);
        ASSERT_EQ(fresh.g.screen(), "Skatting_PlayArea_View");
        fresh.g.frames(1);
        EXPECT_EQ(r->Jump_Btn->getPicture(), "Girl_Play_Area_Jump_ (1).png");

        fresh.g.wait(1.1);  // past any pause a touch end held
        fresh.g.down(jump.x, jump.y);
        fresh.step();
        EXPECT_EQ(r->Jump_Btn->getPicture(), "Girl_Play_Area_Jump_ (2).png") << "a new touch presses it";
        fresh.g.up(jump.x, jump.y);
        fresh.step();
        EXPECT_EQ(r->Jump_Btn->getPicture(), "Girl_Play_Area_Jump_ (1).png");
    }
}

// ---------------------------------------------------------------- more-games, home, the pop-up
TEST_F(SkatingRun, MoreGamesAsksTheSdkThenPlaysTheButtonSound) {
    const size_t mark = g.trace().size();
    s.tapOn(run->More_Btn);
    EXPECT_TRUE(skatetest::inOrder(textsSince(g, mark),
                                   {"jni com/promora/promorasdk Show_More_Games", sound("button_press.mp3")}));
    EXPECT_EQ(g.screen(), "Skatting_PlayArea_View");
}

// The pop-up holds the run where it stood; NO lets it go on from there.
TEST_F(SkatingRun, HomePushesThePopUpWhichFreezesTheRunUntilNo) {
    s.toFrame(100);
    const size_t mark = g.trace().size();
    s.tapOn(run->Home_Btn);
    const uint64_t ranFrames = s.sinceSetUp();
    EXPECT_TRUE(skatetest::inOrder(textsSince(g, mark), {sound("button_press.mp3"), "scene push Exit_PopUp_Ad_View",
                                                         "running Exit_PopUp_Ad_View"}));
    ASSERT_EQ(g.screen(), "Exit_PopUp_Ad_View");
    const std::vector<float> held = streetX();
    EXPECT_EQ(held[0], 512 - 4.f * float(ranFrames));

    g.wait(10);  // past the first obstacle's time, had the run gone on
    EXPECT_EQ(streetX(), held);
    EXPECT_EQ(run->Object_Tag, 5000);

    eng::Node* no = g.node("No_Btn");
    ASSERT_NE(no, nullptr) << "the exit pop-up's No_Btn";
    s.tapOn(no);
    ASSERT_EQ(g.screen(), "Skatting_PlayArea_View");
    const uint64_t resumedAt = g.frame();
    g.frames(1);
    EXPECT_EQ(run->Bg_Sprite[1]->getPositionX(), held[0] - 4);

    // The first obstacle comes 8 s of run time after the set-up.
    while (run->Object_Tag == 5000 && g.frame() < resumedAt + 600) g.frames(1);
    EXPECT_EQ(ranFrames + (g.frame() - resumedAt), 480u);
}

// ---------------------------------------------------------------- the input pause
// Every touch end holds the layer's input for 1 s: touches and the back key
// in that second are not seen at all; from 60 frames after the end they are.
TEST(SkatingInput, ASecondTouchOrBackWithinOneSecondOfATouchEndIsNotSeen) {
    struct Case {
        const char* what;
        bool back;
    };
    for (const Case c : {Case{"jump", false}, Case{"back", true}}) {
        SCOPED_TRACE(c.what);
        skatetest::Skating fresh;
        skatetest::Run* r = fresh.run;
        for (const eng::Node* n : runButtons(r)) ASSERT_FALSE(n->getBoundingBox().containsPoint(kEmptySpot));
        auto attempt = [&] {
            if (c.back) {
                fresh.g.back();
                fresh.g.frames(1);
            } else {
                fresh.tapOn(r->Jump_Btn);
            }
        };
        auto seen = [&](size_t from) {
            const auto texts = textsSince(fresh.g, from);
            const std::string mark = c.back ? "scene push Exit_PopUp_Ad_View" : sound("jump_test3.mp3");
            return std::count(texts.begin(), texts.end(), mark);
        };
        fresh.toFrame(10);
        fresh.tapAt(kEmptySpot);  // ends at this frame
        const uint64_t endedAt = fresh.g.frame();
        EXPECT_TRUE(r->isInputPaused());

        for (uint64_t after : {uint64_t{1}, uint64_t{30}, uint64_t{59}}) {
            while (fresh.g.frame() < endedAt + after - 1) fresh.g.frames(1);
            const size_t mark = fresh.g.trace().size();
            attempt();  // delivered `after` frames after the end
            EXPECT_EQ(seen(mark), 0) << after << " frames after the end";
        }
        while (fresh.g.frame() < endedAt + 59) fresh.g.frames(1);
        const size_t mark = fresh.g.trace().size();
        attempt();  // 60 frames after the end
        EXPECT_EQ(seen(mark), 1) << "60 frames after the end";
    }
}

TEST_F(SkatingRun, BackKeyPushesThePopUp) {
    const size_t mark = g.trace().size();
    g.back();
    g.frames(1);
    EXPECT_EQ(pushes(mark), 1u);
    EXPECT_EQ(g.screen(), "Exit_PopUp_Ad_View");
    EXPECT_TRUE(textsSince(g, mark, "sound").empty());  // the key plays nothing
}

// ---------------------------------------------------------------- the panel during the run
// The end panel's buttons lie at (366, 194) and (652, 194) inside the panel,
// which is at scale 0 during the run; a touch there must neither leave nor
// restart the level.
TEST_F(SkatingRun, PanelButtonsDoNothingDuringTheRun) {
    for (const eng::Sprite* b : {run->Panel_Level_Btn, run->Reset_Btn}) {
        SCOPED_TRACE(b->getName());
        const eng::Vec2 p = b->getPosition();  // its place in the panel, where the touch test looks
        for (const eng::Node* n : runButtons(run))
            ASSERT_FALSE(n->getBoundingBox().containsPoint(p)) << n->getName() << " covers the panel button";
        ASSERT_TRUE(b->getBoundingBox().containsPoint(p));
        g.wait(1.1);  // past the pause of the previous touch
        const size_t mark = g.trace().size();
        s.tapAt(p);
        EXPECT_FALSE(run->isScheduled("Open_Level"));
        g.wait(1.5);
        EXPECT_TRUE(textsSince(g, mark, "sound").empty());
        EXPECT_TRUE(textsSince(g, mark, "scene").empty());
        EXPECT_EQ(s.layer(), run);
    }
}

}  // namespace
