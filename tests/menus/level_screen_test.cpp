// The level selection, played whole: its set-up, the strip and its glide,
// the seven buttons, and the ways back to the main menu.
#include "menus/Menu_Test_Kit.h"

#include <engine/engine.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using menutest::adCallsSince;
using menutest::centre;
using menutest::eventsSince;
using menutest::textsSince;
using menutest::waitUntil;

namespace {

// Drives the level selection with taps, drags and keys on a booted game and judges it by the
// trace, the container's position and the scene stack. The strip starts gliding by itself, so time
// is part of the set-up: a test either acts at the left end, waits for a button to pass through
// the window, or waits until 4.5 s, when the strip is at rest. Positions on the strip belong to
// its container, and a button's place in the window shifts with the container's x.
constexpr float kTol = 1e-3f;
// Window width minus strip width, -3126: the container moves left, so its x falls as the strip
// advances. Level 5, at 3728 on the strip, then stands at 602 in the window.
constexpr float kRightEnd = 1024 - 4150;  // the container's x with level 5 in view

class LevelSelection : public menutest::ScreenTest {
protected:
    LevelSelection() : ScreenTest("select") {}

    // Looked up afresh at each call in the current screen; null if the node is not a scroll view.
    eng::ScrollView* strip() { return dynamic_cast<eng::ScrollView*>(node("Level_Scroll")); }
    float containerX() { return strip()->getInnerContainer()->getPositionX(); }

    // Runs frames until the node's centre lies well inside the window.
    void bringIntoView(const eng::Node* n) {
        // Relies on the glide to carry the node in. Level 3, at 2120, qualifies while the
        // container's x is between -2020 and -1196. The 600 frames, 10 s at 60 a second, outlast
        // the four-second glide and keep the loop from running for ever.
        for (int i = 0; i < 600 && (centre(n).x < 100 || centre(n).x > 924); ++i) g.frames(1);
        // The loop also ends when its frames run out, so the position is checked again.
        ASSERT_GE(centre(n).x, 100);
        ASSERT_LE(centre(n).x, 924);
    }
};

// ---------------------------------------------------------------- set-up
TEST(LevelSelectionSetUp, HidesTheBoxAdOnceAsItIsBuilt) {
    play::Game g{menutest::startAt("menu")};
    g.wait(3);
    EXPECT_TRUE(testkit::tap(g, "Play_Btn"));
    // Marked after the tap, so what the tap itself causes is left out; the selection is built
    // during the wait that follows.
    const size_t mark = g.trace().size();
    g.wait(1.1);
    const auto texts = textsSince(g, mark);
    EXPECT_EQ(adCallsSince(g, mark), std::vector<std::string>{"Hide_Box"});
    EXPECT_TRUE(menutest::inOrder(texts, {"jni com/promora/promorasdk Hide_Box", "scene replace Level_Screen fade 1"}));
    // Lets the one-second fade run out before the screen is read.
    g.wait(1);
    EXPECT_EQ(g.screen(), "Level_Screen");
}

TEST_F(LevelSelection, LaysOutTheStripWithItsSevenButtonsInOrder) {
    struct Row {
        const char* name;
        const char* picture;
        eng::Vec2 pos;
        float scale;
    };
    // The level buttons stand 804 apart: 512 + 4 * 804 = 3728. The more-games and home buttons
    // also lie on the strip, so they scroll away with it.
    const std::vector<Row> rows = {
        {"Level_Btn_1", "Level_View_1.png", {512, 384}, 1},
        {"Level_Btn_2", "Level_View_2.png", {1316, 384}, 1},
        {"Level_Btn_3", "Level_View_3.png", {2120, 384}, 1},
        {"Level_Btn_4", "Level_View_4.png", {2924, 384}, 1},
        {"Level_Btn_5", "Level_View_5.png", {3728, 384}, 1},
        {"More_Btn", "More_Button_skate.png", {970, 50}, 0.9f},
        {"Home_Btn", "home.png", {50, 50}, 0.9f},
    };
    eng::ScrollView* s = strip();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), eng::Size(1024, 768));
    EXPECT_EQ(s->getInnerContainer()->getContentSize(), eng::Size(4150, 768));
    EXPECT_EQ(s->getPosition(), eng::Vec2(512, 384));
    EXPECT_EQ(s->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
    // Must be read before any frame is run here, since the glide moves the container.
    EXPECT_FLOAT_EQ(containerX(), 0) << "the strip starts at its left end";

    // Background first, strip last, on the layer.
    eng::Node* layer = s->getParent();
    // The exact count matters later as well: the burst is recognised as the one child added to
    // this layer.
    ASSERT_EQ(layer->childCount(), 2u);
    EXPECT_EQ(layer->childAt(0)->getName(), "Level_Bg");
    EXPECT_EQ(dynamic_cast<eng::Sprite*>(layer->childAt(0))->getPicture(), "Level_Bg.png");
    EXPECT_EQ(layer->childAt(0)->getPosition(), eng::Vec2(512, 384));
    EXPECT_EQ(layer->childAt(1), s);

    eng::Node* inner = s->getInnerContainer();
    ASSERT_EQ(inner->childCount(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        auto* b = dynamic_cast<eng::Button*>(inner->childAt(i));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getName(), rows[i].name);
        EXPECT_EQ(b->getPicture(), rows[i].picture);
        EXPECT_EQ(b->getPosition(), rows[i].pos);
        EXPECT_FLOAT_EQ(b->getScaleX(), rows[i].scale);
        EXPECT_FLOAT_EQ(b->getScaleY(), rows[i].scale);
    }
}

// ---------------------------------------------------------------- the glide
TEST_F(LevelSelection, StripGlidesToItsRightEndInFourSecondsSlowingDown) {
    std::vector<float> xs;
    for (int second = 1; second <= 5; ++second) {
        // Waits for absolute times, so rounding to whole frames does not add up over the five
        // readings.
        waitUntil(g, second);
        xs.push_back(containerX());
    }
    // Half the way is -1563, and smaller means farther along.
    EXPECT_LT(xs[0], kRightEnd / 2) << "more than half the way after 1 s";
    // Each second covers less ground than the one before.
    float previous = 0, covered = -kRightEnd;
    // Only the four gliding seconds are compared; in the fifth the strip rests, and a step of 0
    // would fail. The first step has only to be shorter than the whole way of 3126, each later one
    // shorter than the step before.
    for (size_t i = 0; i < 4; ++i) {
        const float step = previous - xs[i];
        EXPECT_GT(step, 0) << "second " << i + 1;
        EXPECT_LT(step, covered) << "second " << i + 1;
        covered = step;
        previous = xs[i];
    }
    EXPECT_NEAR(xs[3], kRightEnd, kTol);
    EXPECT_NEAR(xs[4], kRightEnd, kTol) << "and rests there";
    // Home sits at 50 on the strip, so it ends at 50 - 3126 = -3076.
    EXPECT_LT(centre(node("Home_Btn")).x, 0) << "home has left the window";
}

// ---------------------------------------------------------------- level buttons
struct LevelCase {
    const char* button;
    const char* screen;
};
// Joins the fixture to the parameter, so each button is tried on a freshly started game.
class LevelButton : public LevelSelection, public ::testing::WithParamInterface<LevelCase> {};

// Sound, burst, interstitial, then the transition, in that order.
TEST_P(LevelButton, ReleaseOpensItsLevelThroughAOneSecondProgressTransition) {
    const LevelCase c = GetParam();
    eng::Node* btn = node(c.button);
    // The buttons further along start outside the window, where a tap cannot reach them.
    bringIntoView(btn);
    // Kept from before the tap: afterwards the current screen is the level, and a lookup by name
    // would no longer search the selection.
    eng::Node* layer = strip()->getParent();
    const size_t children = layer->childCount();
    const size_t mark = g.trace().size();
    EXPECT_TRUE(testkit::tapOn(g, btn));

    const std::string scene = std::string("scene replace ") + c.screen + " progress-in-out 1";
    const std::string interstitial = "jni com/promora/promorasdk Show_Interstitial_AD";
    const auto texts = textsSince(g, mark);
    EXPECT_TRUE(menutest::inOrder(texts, {"sound \"particle.mp3\"", interstitial, scene}));
    // Up to the interstitial: one sound and no other ad request (the level's own set-up follows).
    const int ask = menutest::indexOf(texts, interstitial);
    // With -1 the loop below would not run, and its count of no ad requests would prove nothing.
    ASSERT_GE(ask, 0);
    int sounds = 0, ads = 0;
    for (int i = 0; i < ask; ++i) {
        // rfind with position 0 tests for a prefix, and the comparison adds 1 or 0.
        sounds += texts[i].rfind("sound ", 0) == 0;
        ads += texts[i].rfind("jni ", 0) == 0;
    }
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(ads, 0);

    // The burst: above the strip, at (512, 384), at full scale.
    ASSERT_EQ(layer->childCount(), children + 1);
    // The newest child. It is read before the wait below, while the transition still holds the
    // outgoing layer.
    auto* burst = dynamic_cast<eng::ParticleSystem*>(layer->childAt(layer->childCount() - 1));
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->file(), "FW_Blue.plist");
    EXPECT_EQ(burst->getPosition(), eng::Vec2(512, 384));
    EXPECT_FLOAT_EQ(burst->getScaleX(), 1);
    EXPECT_FLOAT_EQ(burst->getScaleY(), 1);

    EXPECT_EQ(g.screen(), c.screen) << "the level is built at once and runs under the transition";
    // Lets the transition finish, so that the stack depth is that of the level alone.
    g.wait(1);
    EXPECT_TRUE(menutest::inOrder(textsSince(g, mark), {scene, std::string("running ") + c.screen}));
    EXPECT_EQ(eng::director().stackDepth(), 1u);
}

// The button's name doubles as the test's name, so each must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(AllFive, LevelButton,
                         ::testing::Values(LevelCase{"Level_Btn_1", "Girl_Makeup_View"},
                                           LevelCase{"Level_Btn_2", "Girl_DressUp_View"},
                                           LevelCase{"Level_Btn_3", "Juice_Making_View"},
                                           LevelCase{"Level_Btn_4", "Skatting_DressUP_View"},
                                           LevelCase{"Level_Btn_5", "Skatting_PlayArea_View"}),
                         [](const ::testing::TestParamInfo<LevelCase>& p) { return std::string(p.param.button); });

// The button reports cancelled: nothing opens.
TEST_F(LevelSelection, TouchThatScrollsOrIsReleasedElsewhereOpensNothing) {
    struct Gesture {
        const char* name;
        std::function<void(play::Game&, eng::Vec2)> play;
        // 0 means that the gesture is not expected to move the strip, and the distance is not
        // checked.
        float scrolls;  // the strip follows the finger at least this far
    };
    constexpr float kSlowDrag = 40;  // in steps of 2, released still on the button
    // Both drags go to the right because the strip rests at its right end, where that is the way
    // it can still move. The fast one covers 300 and must scroll more than 200; the slow one
    // covers 40 and must scroll more than 25.
    const std::vector<Gesture> gestures = {
        {"scroll", [](play::Game& game, eng::Vec2 p) { game.drag(p.x, p.y, p.x + 300, p.y, 10); }, 200},
        {"slow scroll", [](play::Game& game, eng::Vec2 p) { game.drag(p.x, p.y, p.x + kSlowDrag, p.y, 20); },
         kSlowDrag - 15},
        {"released elsewhere", [](play::Game& game, eng::Vec2 p) {
             // Next to the button's box, inside the window, without a move.
             const eng::Rect box = game.node("Level_Btn_5")->getBoundingBox();
             // Only the box's size is used, since its position is in the container's space and not
             // the window's. The release points lie 10 units beyond its edges.
             const float dx = box.size.width / 2 + 10, dy = box.size.height / 2 + 10;
             const eng::Vec2 candidates[] = {{p.x, p.y - dy}, {p.x, p.y + dy}, {p.x - dx, p.y}, {p.x + dx, p.y}};
             const eng::Vec2* off = nullptr;
             for (const eng::Vec2& c : candidates)
                 if (!off && c.x > 0 && c.x < 1024 && c.y > 0 && c.y < 768) off = &c;
             ASSERT_NE(off, nullptr) << "the picture covers the whole window";
             // No move is sent in between, so the release point alone has to cancel the press.
             game.down(p.x, p.y);
             game.frames(1);
             game.up(off->x, off->y);
             game.frames(1);
         }, 0},
    };
    // The glide ends at 4 s; before that, the strip's own motion would mix with the scrolling
    // measured here.
    waitUntil(g, 4.5);
    // Half the width must exceed 45, so that a finger going 40 from the centre is still over the
    // button. The slow drag then tests scrolling and not a release outside.
    ASSERT_GT(node("Level_Btn_5")->getBoundingBox().size.width / 2, kSlowDrag + 5);
    for (const Gesture& gesture : gestures) {
        SCOPED_TRACE(gesture.name);
        // Read again for each gesture, because the one before may have left the button elsewhere.
        const eng::Vec2 p = centre(node("Level_Btn_5"));
        const float before = containerX();
        const size_t mark = g.trace().size();
        gesture.play(g, p);
        // Long enough for a level opened by mistake to appear and its one-second transition to
        // end.
        g.wait(1.5);
        EXPECT_TRUE(eventsSince(g, mark, "sound").empty());
        EXPECT_TRUE(eventsSince(g, mark, "scene").empty());
        EXPECT_TRUE(adCallsSince(g, mark).empty());
        ASSERT_EQ(g.screen(), "Level_Screen");
        if (gesture.scrolls > 0) {
            EXPECT_GT(containerX(), before + gesture.scrolls) << "the strip scrolled";
        }
    }
}

// ---------------------------------------------------------------- two fingers
// The strip follows one finger: a second finger's swipe neither scrolls it nor
// cancels the button the first holds, and a second finger on a button while
// the first scrolls presses nothing.
TEST_F(LevelSelection, TheStripAndItsButtonsFollowTheFirstFinger) {
    waitUntil(g, 4.5);
    const eng::Vec2 p = centre(node("Level_Btn_5"));
    const float before = containerX();
    size_t mark = g.trace().size();
    // The second argument tells the fingers apart: 0 holds the button, 1 makes the swipe.
    eng::director().queueTouchBegan(p, 0);
    g.frames(1);
    eng::director().queueTouchBegan({p.x - 300, 100}, 1);
    for (int i = 1; i <= 10; ++i) {
        // Ten steps of 30 carry the finger 300 units, plenty to scroll the strip if it were
        // followed.
        eng::director().queueTouchMoved({p.x - 300 + 30.f * float(i), 100}, 1);
        g.frames(1);
    }
    eng::director().queueTouchEnded({p.x, 100}, 1);
    g.frames(1);
    EXPECT_FLOAT_EQ(containerX(), before) << "the second finger scrolled the strip";
    EXPECT_TRUE(eventsSince(g, mark, "sound").empty());
    // Lifting the first finger where it went down must still open the level, which proves that the
    // swipe did not cancel the press.
    eng::director().queueTouchEnded(p, 0);
    g.frames(1);
    EXPECT_TRUE(menutest::inOrder(textsSince(g, mark),
                                  {"sound \"particle.mp3\"", "scene replace Skatting_PlayArea_View progress-in-out 1"}));
}

TEST_F(LevelSelection, ASecondFingerOnAButtonWhileTheFirstScrollsPressesNothing) {
    waitUntil(g, 4.5);
    const eng::Vec2 p = centre(node("Level_Btn_5"));
    const size_t mark = g.trace().size();
    eng::director().queueTouchBegan({p.x - 300, 100}, 0);
    g.frames(1);
    // Three steps of 30 get the strip scrolling before the second finger comes down.
    for (int i = 1; i <= 3; ++i) {
        eng::director().queueTouchMoved({p.x - 300 + 30.f * float(i), 100}, 0);
        g.frames(1);
    }
    // The strip has moved with the first finger, so the centre found earlier is out of date.
    const eng::Vec2 q = centre(node("Level_Btn_5"));
    eng::director().queueTouchBegan(q, 1);
    g.frames(1);
    eng::director().queueTouchEnded(q, 1);
    g.frames(1);
    // The first finger stays down until the second has gone, so the whole press falls within the
    // scroll.
    eng::director().queueTouchEnded({p.x - 200, 100}, 0);
    g.wait(1.5);
    EXPECT_TRUE(eventsSince(g, mark, "sound").empty());
    EXPECT_TRUE(eventsSince(g, mark, "scene").empty());
    EXPECT_EQ(g.screen(), "Level_Screen");
}

// ---------------------------------------------------------------- more-games and home
TEST_F(LevelSelection, MoreGamesPlaysTheSoundAsksForThePageAndStays) {
    const size_t mark = g.trace().size();
    // Tapped at the start, while the strip is near its left end and this button, at 970, is still
    // in the window.
    EXPECT_TRUE(testkit::tapOn(g, node("More_Btn")));
    EXPECT_TRUE(menutest::inOrder(textsSince(g, mark),
                                  {"sound \"particle.mp3\"", "jni com/promora/promorasdk Show_More_Games"}));
    // Gives a scene change that comes late the time to show in the trace.
    g.wait(1);
    EXPECT_TRUE(eventsSince(g, mark, "scene").empty());
    EXPECT_EQ(g.screen(), "Level_Screen");
}

// Home, the back key during the glide and after it: the main menu at once.
TEST(LevelSelectionWayBack, HomeAndTheBackKeyReturnToTheMainMenuAtOnce) {
    struct Way {
        const char* name;
        double when;
        bool home;     // else the back key
        bool sound;
    };
    // Home is tried only at time 0, because the glide soon carries it out of the window. The back
    // key does not depend on the strip, so it is tried both during the glide and at rest.
    const std::vector<Way> ways = {
        {"home at the left end", 0, true, true},
        {"back key during the glide", 1.5, false, false},
        {"back key after the glide", 6, false, false},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        // Each way needs its own game, since the one before ended on the main menu.
        play::Game g{menutest::startAt("select")};
        // With a time of 0 this does not wait at all.
        waitUntil(g, w.when);
        const size_t mark = g.trace().size();
        if (w.home) {
            EXPECT_TRUE(testkit::tap(g, "Home_Btn"));
        } else {
            g.back();
            g.frames(1);
        }
        // Read without a further wait, so the menu must be running within the frames of the tap or
        // the key.
        const auto texts = textsSince(g, mark);
        EXPECT_TRUE(menutest::inOrder(texts, {"scene replace HelloWorld", "running HelloWorld"}));
        const auto sounds = eventsSince(g, mark, "sound");
        EXPECT_EQ(sounds.size(), w.sound ? 1u : 0u);
        // The count above is an EXPECT and does not stop the test, so an empty list must not be
        // indexed.
        if (w.sound && !sounds.empty()) {
            EXPECT_EQ(sounds[0].args, "\"particle.mp3\"");
        }
        EXPECT_EQ(g.screen(), "HelloWorld");
        EXPECT_FALSE(g.ended());
    }
}

}  // namespace
