// The main menu, played whole: where everything comes to rest, the idle
// motions, the pulse of both buttons, play and its one-shot, more-games, the back key.
#include "menus/Menu_Test_Kit.h"

#include <engine/engine.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using menutest::adCallsSince;
using menutest::eventsSince;
using menutest::textsSince;
using menutest::waitUntil;

namespace {

// Plays the main menu through its entry, idle motions and exits, reading positions, scales and
// running actions at set times and the event trace after each input. The buttons arrive at 0.5 s
// and begin their pulse; the girl arrives at 1 s, the skater and the title at 2 s. Touch tests
// therefore wait until 3 s, when everything is in place. A touch on play leads to the level
// selection only after a delay of one second, so tests that expect no change of scene must run
// longer than that. The back key tests build a game of their own for each state.
constexpr float kTol = 1e-3f;

class MainMenu : public menutest::ScreenTest {
protected:
    // The screen is started under the key "menu" but reports itself as "HelloWorld" once it runs.
    MainMenu() : ScreenTest("menu") {}

};

// ---------------------------------------------------------------- layout
TEST_F(MainMenu, LaysOutItsSevenSpritesInOrderWithTheTitlePivotSetBeforeTheFirstFrame) {
    struct Row {
        const char* name;
        const char* picture;
        eng::Vec2 start;
    };
    const std::vector<Row> rows = {
        {"Main_Bg", "Main_Bg.png", {512, 384}},
        {"Spin_Sprite", "Animation.png", {409, 679}},
        {"Play_Btn", "play.png", {506, -233}},
        {"Girl_Sprite", "Main_Charecter.png", {968, -100}},
        {"Skater_Sprite", "Sketing_Animation.png", {-234, 170}},
        {"Title_Sprite", "Title.png", {293, 1100}},
        {"More_Btn", "More_Button_skate.png", {506, -233}},
    };
    // No frame has run yet, so the positions below are those of set-up and no motion has touched
    // them.
    ASSERT_EQ(g.frame(), 0u);
    eng::Node* layer = node("Main_Bg")->getParent();
    ASSERT_EQ(layer->childCount(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        // Unlike the loading screen, each child here must be a sprite. The check is fatal because
        // the pointer is used straight after.
        auto* s = dynamic_cast<const eng::Sprite*>(layer->childAt(i));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getName(), rows[i].name);
        EXPECT_EQ(s->getPicture(), rows[i].picture);
        EXPECT_EQ(s->getPosition(), rows[i].start);
        EXPECT_EQ(s->getLocalZOrder(), 0);
        EXPECT_FLOAT_EQ(s->getScaleX(), 1);
        EXPECT_FLOAT_EQ(s->getScaleY(), 1);
    }
    // The middle of the top edge, so the later swing turns the title as if it hung from there.
    EXPECT_EQ(node("Title_Sprite")->getAnchorPoint(), eng::Vec2(0.5f, 1));
}

// ---------------------------------------------------------------- motion
TEST_F(MainMenu, EverythingArrivesAndTheIdleMotionsRunTheirCourse) {
    struct Sample {
        double t;
        const char* name;
        eng::Vec2 pos;
        float rotation;  // checked where not NaN
    };
    // NaN marks a rotation that is not checked. Zero could not serve, since the title is expected
    // to be at exactly 0 at 9 s.
    const float any = std::nanf("");
    // The engine's own curve supplies the factor. Play travels 466 units (-233 to 233) and more
    // 302 (-233 to 69), and each row adds that share of the way to the start.
    const float bounce = eng::ease::bounceOut(0.5f);  // the buttons half-way through their 0.5 s
    // Half-way rows are plain midpoints: the girl goes from (968, -100) to (808, 323) in 1 s, so
    // at 0.5 s she is at (888, 111.5). The title, from (293, 1100) to (350, 688) in 2 s, is at
    // (321.5, 894) after 1 s. The ornament turns 90 degrees in 2.5 s, a full turn in 10 s. From 2
    // s on the skater rolls between x 234 and 214, there and back in 4 s.
    const std::vector<Sample> samples = {
        {0.25, "Play_Btn", {506, -233 + 466 * bounce}, any},
        {0.25, "More_Btn", {506, -233 + 302 * bounce}, any},
        {0.5, "Girl_Sprite", {888, 111.5f}, any},
        {1.0, "Skater_Sprite", {0, 170}, any},
        {1.0, "Title_Sprite", {321.5f, 894}, any},
        {0.5, "Play_Btn", {506, 233}, any},
        {0.5, "More_Btn", {506, 69}, any},
        {1.0, "Girl_Sprite", {808, 323}, any},
        {2.0, "Skater_Sprite", {234, 170}, any},
        {2.0, "Title_Sprite", {350, 688}, any},
        {2.5, "Spin_Sprite", {409, 679}, 90},
        {3.0, "Title_Sprite", {350, 688}, 5},
        {4.0, "Skater_Sprite", {214, 170}, any},
        {5.0, "Spin_Sprite", {409, 679}, 180},
        {6.0, "Title_Sprite", {350, 688}, -5},
        {6.0, "Skater_Sprite", {234, 170}, any},
        {8.0, "Skater_Sprite", {214, 170}, any},
        {9.0, "Title_Sprite", {350, 688}, 0},
        {10.5, "Title_Sprite", {350, 688}, 2.5f},
    };
    for (const Sample& s : samples) {
        waitUntil(g, s.t);
        SCOPED_TRACE(std::string(s.name) + " at t = " + std::to_string(s.t));
        const eng::Node* n = node(s.name);
        EXPECT_NEAR(n->getPositionX(), s.pos.x, kTol);
        EXPECT_NEAR(n->getPositionY(), s.pos.y, kTol);
        // NaN compares unequal to everything, itself included, so it has to be asked for with
        // isnan.
        if (!std::isnan(s.rotation)) {
            EXPECT_NEAR(n->getRotation(), s.rotation, kTol);
        }
    }
}

// One cycle of the pulse: 1 s at rest, then six steps of 0.1 s back to normal.
TEST_F(MainMenu, BothButtonsPulseEveryOnePointSixSecondsAndEndEachCycleAtNormalScale) {
    struct Sample {
        double t;
        float sx, sy;
    };
    // The first cycle starts on arrival at 0.5 s, rests until 1.5 and takes its six steps by 2.1;
    // the next one steps from 3.1 to 3.7. The row at 1.65 is the midpoint of two steps: from
    // (1.02, 1) to (1, 0.9) gives (1.01, 0.95).
    const std::vector<Sample> samples = {
        {1.5, 1, 1},        {1.6, 1.02f, 1}, {1.7, 1, 0.9f}, {1.8, 0.9f, 1.02f}, {1.9, 1.02f, 1},
        {2.0, 1, 1.02f},    {2.1, 1, 1},     {3.1, 1, 1},    {3.2, 1.02f, 1},    {3.7, 1, 1},
        {1.65, 1.01f, 0.95f},
    };
    std::vector<Sample> sorted = samples;
    // Game time cannot run backwards, and the row for 1.65 stands last in the table, so the
    // samples are put in time order before they are played.
    std::sort(sorted.begin(), sorted.end(), [](const Sample& a, const Sample& b) { return a.t < b.t; });
    for (const Sample& s : sorted) {
        waitUntil(g, s.t);
        for (const char* name : {"Play_Btn", "More_Btn"}) {
            SCOPED_TRACE(std::string(name) + " at t = " + std::to_string(s.t));
            EXPECT_NEAR(node(name)->getScaleX(), s.sx, kTol);
            EXPECT_NEAR(node(name)->getScaleY(), s.sy, kTol);
        }
    }
}

// The pulses end after 1000 cycles (0.5 + 1000 x 1.6 s), the skater's roll
// after 1000 (2 + 1000 x 4 s); everything rests where it should.
TEST_F(MainMenu, PulsesAndTheSkaterStopAfterTheirThousandCycles) {
    // Three frames before the end at 1600.5 s, inside the last step of the last cycle. The check
    // after it comes three frames past the end, so the count is pinned to a thousand cycles.
    waitUntil(g, 0.5 + 1000 * 1.6 - 0.05);
    EXPECT_GT(node("Play_Btn")->numberOfRunningActions(), 0u);
    waitUntil(g, 0.5 + 1000 * 1.6 + 0.05);
    for (const char* name : {"Play_Btn", "More_Btn"}) {
        SCOPED_TRACE(name);
        // Zero actions means that nothing else still runs on the buttons once the pulse is over.
        EXPECT_EQ(node(name)->numberOfRunningActions(), 0u);
        EXPECT_FLOAT_EQ(node(name)->getScaleX(), 1);
        EXPECT_FLOAT_EQ(node(name)->getScaleY(), 1);
    }
    // The roll ends at 4002 s. One second earlier the skater is still in his last cycle.
    waitUntil(g, 2 + 1000 * 4.0 - 1);
    EXPECT_GT(node("Skater_Sprite")->numberOfRunningActions(), 0u);
    waitUntil(g, 2 + 1000 * 4.0 + 0.05);
    EXPECT_EQ(node("Skater_Sprite")->numberOfRunningActions(), 0u);
    EXPECT_NEAR(node("Skater_Sprite")->getPositionX(), 234, kTol);
    EXPECT_NEAR(node("Skater_Sprite")->getPositionY(), 170, kTol);
    EXPECT_GT(node("Title_Sprite")->numberOfRunningActions(), 0u) << "the title swings for ever";
    EXPECT_GT(node("Spin_Sprite")->numberOfRunningActions(), 0u) << "the ornament turns for ever";
}

// ---------------------------------------------------------------- play
TEST_F(MainMenu, SeveralTapsOnPlayGiveOneFadeOneSecondAfterTheLast) {
    waitUntil(g, 3);
    const size_t mark = g.trace().size();
    eng::Node* play = node("Play_Btn");
    uint64_t lastTap = 0;
    // The taps are 0.4 s apart, less than the one-second delay, so each falls while the fade from
    // the tap before it is still pending.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(testkit::tapOn(g, play));
        lastTap = g.frame();
        g.wait(0.4);
    }
    // The loop ended 0.4 s after the last tap, so this makes 1.4 s: the fade has been asked for,
    // and a second one from an earlier tap would show as well.
    waitUntil(g, g.time() + 1.0);
    const auto sounds = eventsSince(g, mark, "sound");
    // Each tap is heard, although the three together lead to a single change of scene.
    ASSERT_EQ(sounds.size(), 3u);
    for (const auto& s : sounds) EXPECT_EQ(s.args, "\"button_press.mp3\"");
    const auto scenes = eventsSince(g, mark, "scene");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].args, "replace Level_Screen fade 1");
    // 60 frames are the one second of delay. One frame either way is allowed, as lastTap is read
    // after the tap has been played.
    EXPECT_NEAR(static_cast<double>(scenes[0].frame), static_cast<double>(lastTap + 60), 1.0)
        << "the one-shot is re-armed by each tap";
    EXPECT_EQ(adCallsSince(g, mark), std::vector<std::string>{"Hide_Box"}) << "the level selection's own set-up";

    // 2.5 s after the last tap, and so 1.5 s after the one-second fade began.
    waitUntil(g, g.time() + 1.1);
    EXPECT_EQ(g.screen(), "Level_Screen");
    // A one-shot: well past the fade, the same selection stands, built once.
    const uint64_t selection = eng::director().getRunningScene()->serial();
    g.wait(6);
    EXPECT_EQ(eventsSince(g, mark, "scene").size(), 1u);
    // A scene built again would carry the same name, so the serial number is compared to show that
    // it is still the same one.
    EXPECT_EQ(eng::director().getRunningScene()->serial(), selection);
}

TEST_F(MainMenu, MoreGamesAsksForThePageThenPlaysTheButtonSound) {
    waitUntil(g, 3);
    const size_t mark = g.trace().size();
    EXPECT_TRUE(testkit::tapOn(g, node("More_Btn")));
    EXPECT_TRUE(menutest::inOrder(textsSince(g, mark),
                                  {"jni com/promora/promorasdk Show_More_Games", "sound \"button_press.mp3\""}));
    EXPECT_EQ(eventsSince(g, mark, "sound").size(), 1u);
    // Longer than play's one-second delay, so a fade started by mistake would have appeared in the
    // trace.
    g.wait(2);
    EXPECT_TRUE(eventsSince(g, mark, "scene").empty());
    EXPECT_EQ(g.screen(), "HelloWorld");
}

// Pictures taller than the 164 units between the resting centres: one touch does both.
TEST_F(MainMenu, TouchInsideBothButtonsDoesBoth) {
    waitUntil(g, 3);
    eng::Node* play = node("Play_Btn");
    // The pulse writes the scale while it runs and would undo the height set on the next line.
    play->stopAllActions();
    // 400 units centred at y 233 span 33 to 433, which includes the other button's centre at y 69.
    play->setScale(1, 400.f / play->getContentSize().height);
    const eng::Vec2 p = menutest::centre(node("More_Btn"));
    ASSERT_TRUE(menutest::boxHas(play, p));
    const size_t mark = g.trace().size();
    g.tap(p.x, p.y);
    g.frames(1);
    // Play answers first with its sound; the other button then asks for the page before it plays
    // its own.
    EXPECT_TRUE(menutest::inOrder(textsSince(g, mark),
                                  {"sound \"button_press.mp3\"", "jni com/promora/promorasdk Show_More_Games",
                                   "sound \"button_press.mp3\""}));
    g.wait(1.1);
    EXPECT_TRUE(menutest::inOrder(textsSince(g, mark), {"scene replace Level_Screen fade 1"}));
}

TEST_F(MainMenu, TouchOutsideTheButtonsDoesNothing) {
    waitUntil(g, 3);
    const size_t mark = g.trace().size();
    g.tap(100, 700);
    g.wait(2);
    EXPECT_TRUE(eventsSince(g, mark, "sound").empty());
    EXPECT_TRUE(eventsSince(g, mark, "scene").empty());
    EXPECT_TRUE(adCallsSince(g, mark).empty());
}

// ---------------------------------------------------------------- back key
// Entering, idle, and leaving (play touched, the fade not yet begun).
TEST(MainMenuKey, BackKeyEndsTheGameFromAnyState) {
    struct State {
        const char* name;
        // Brings a fresh game into the state under test.
        std::function<void(play::Game&)> reach;
    };
    const std::vector<State> states = {
        {"entering", [](play::Game& g) { g.wait(0.2); }},
        {"idle", [](play::Game& g) { g.wait(5); }},
        {"leaving", [](play::Game& g) {
             g.wait(3);
             EXPECT_TRUE(testkit::tap(g, "Play_Btn"));
             // Half of play's one-second delay, so the change of scene is pending but not yet
             // made.
             g.wait(0.5);
         }},
    };
    for (const State& s : states) {
        SCOPED_TRACE(s.name);
        // Each state needs a new game, because the back key ends the one it is pressed in.
        play::Game g{menutest::startAt("menu")};
        s.reach(g);
        // Taken after the state is reached, so a touch on play made on the way there is not
        // counted.
        const size_t mark = g.trace().size();
        g.back();
        g.frames(1);
        EXPECT_TRUE(g.ended());
        EXPECT_EQ(eventsSince(g, mark, "end").size(), 1u);
        EXPECT_TRUE(eventsSince(g, mark, "scene").empty());
    }
}

}  // namespace
