// The loading screen, played whole: the title flip, the bar, the buttons'
// entry and the two touch tests.
#include "menus/Menu_Test_Kit.h"

#include <engine/engine.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using menutest::adCallsSince;
using menutest::centre;
using menutest::eventsSince;
using menutest::textsSince;
using menutest::waitUntil;

namespace {

// Checks the loading screen against a fixed timetable. The fixture opens the screen, waitUntil and
// g.frames move game time forward, and the tests read node properties or the event trace at known
// moments. The title is done at 2.5 s, the bar fills from 2.6 to 7.5 s, and the buttons rise
// between about 7.6 and 8.6 s. The touch tests pick their times from that table, so a change in
// one phase shifts those after it. They note the trace's length first, so that only what the input
// caused is examined.
constexpr float kTol = 1e-3f;

class LoadingScreen : public menutest::ScreenTest {
protected:
    LoadingScreen() : ScreenTest("loading") {}

    // Null when the node is not a progress bar, so the tests that go on to use the bar assert the
    // result first.
    eng::ProgressBar* bar() { return dynamic_cast<eng::ProgressBar*>(node("Progress_Bar")); }
};

// ---------------------------------------------------------------- layout
TEST_F(LoadingScreen, LaysOutItsSixNodesInOrderBelowTheWindowForTheButtons) {
    struct Row {
        const char* name;
        const char* picture;  // empty for the progress bar
        eng::Vec2 pos;
        // Only Title_Sprite differs from {1, 1}: its x scale of 0 makes it invisible until its
        // flip begins.
        eng::Vec2 scale;
    };
    const std::vector<Row> rows = {
        {"Loading_Bg", "Portrait_BG.png", {512, 384}, {1, 1}},
        {"Progress_Back", "progress-back.png", {534, 299}, {1, 1}},
        {"Progress_Bar", "", {534, 299}, {1, 1}},
        {"Title_Sprite", "Portrait_Tittle.png", {508, 493}, {0, 1}},
        {"More_Btn", "More_Games_Button.png", {500, -120}, {1, 1}},
        {"Play_Btn", "play_button.png", {500, -200}, {1, 1}},
    };
    eng::Node* layer = node("Loading_Bg")->getParent();
    // Fatal, because the loop reads childAt(i) for each row. It also catches an extra node that no
    // row would name.
    ASSERT_EQ(layer->childCount(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        const eng::Node* n = layer->childAt(i);
        EXPECT_EQ(n->getName(), rows[i].name);
        EXPECT_EQ(n->getLocalZOrder(), 0);
        // The bar's row names no picture and skips this check; the picture inside the bar is
        // compared in the next test.
        if (auto* s = dynamic_cast<const eng::Sprite*>(n); s && *rows[i].picture) {
            EXPECT_EQ(s->getPicture(), rows[i].picture);
        }
        EXPECT_EQ(n->getPosition(), rows[i].pos);
        EXPECT_FLOAT_EQ(n->getScaleX(), rows[i].scale.x);
        EXPECT_FLOAT_EQ(n->getScaleY(), rows[i].scale.y);
    }
}

TEST_F(LoadingScreen, BarFillsHorizontallyFromItsLeftEdge) {
    eng::ProgressBar* b = bar();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getType(), eng::ProgressType::Bar);
    EXPECT_EQ(b->getSprite()->getPicture(), "progress-up.png");
    EXPECT_FLOAT_EQ(b->getPercentage(), 0);

    // At half the bar shows the left half of its picture, at full height.
    const eng::Size pic = b->getSprite()->getContentSize();
    b->setPercentage(50);
    const eng::Rect half = b->visibleRect();
    // A left edge at 0 with half the width fixes the direction: filling from the right would start
    // at width / 2, and from the centre at width / 4.
    EXPECT_NEAR(half.minX(), 0, kTol);
    EXPECT_NEAR(half.size.width, pic.width / 2, kTol);
    EXPECT_NEAR(half.minY(), 0, kTol);
    EXPECT_NEAR(half.size.height, pic.height, kTol);
}

// ---------------------------------------------------------------- the title
TEST_F(LoadingScreen, TitleOpensClosesAndOpensAgainAfterOneSecond) {
    struct Sample {
        double t;
        float scaleX;
    };
    // The flip has three legs of half a second: open from 1.0 to 1.5, closed by 2.0, open again by
    // 2.5. The samples at 1.25, 1.75 and 2.25 sit half-way through a leg, where a steady change
    // gives 0.5. The one at 4.0 shows that no fourth leg follows.
    const std::vector<Sample> samples = {
        {0.5, 0}, {1.0, 0}, {1.25, 0.5f}, {1.5, 1}, {1.75, 0.5f}, {2.0, 0}, {2.25, 0.5f}, {2.5, 1}, {4.0, 1},
    };
    eng::Node* title = node("Title_Sprite");
    for (const Sample& s : samples) {
        waitUntil(g, s.t);
        SCOPED_TRACE("t = " + std::to_string(s.t));
        EXPECT_NEAR(title->getScaleX(), s.scaleX, kTol);
        EXPECT_FLOAT_EQ(title->getScaleY(), 1);
    }
}

// ---------------------------------------------------------------- the bar
TEST_F(LoadingScreen, PercentageRisesTwoEveryTenthOfASecondToExactlyAHundred) {
    eng::ProgressBar* b = bar();
    ASSERT_NE(b, nullptr);
    waitUntil(g, 2.5);
    EXPECT_FLOAT_EQ(b->getPercentage(), 0) << "the bar waits for the title";

    std::vector<uint64_t> changeFrames;
    float last = b->getPercentage();
    // Goes frame by frame so that no step is missed. Fifty steps of 0.1 s from 2.6 s end at 7.5 s,
    // and the rest of the time up to 9 s would reveal a step too many.
    while (g.time() < 9.0) {
        g.frames(1);
        const float p = b->getPercentage();
        ASSERT_LE(p, 100.f);
        if (p != last) {
            ASSERT_FLOAT_EQ(p, last + 2) << "at t = " << g.time();
            // Whole frame numbers are kept rather than times, so the spacing can be compared
            // exactly: 0.1 s at 60 frames a second is 6 frames.
            changeFrames.push_back(g.frame());
            last = p;
        }
    }
    EXPECT_FLOAT_EQ(last, 100);
    ASSERT_EQ(changeFrames.size(), 50u);
    for (size_t i = 1; i < changeFrames.size(); ++i) EXPECT_EQ(changeFrames[i] - changeFrames[i - 1], 6u) << i;
    // The first step comes one tick after the title sequence ends at 2.5 s.
    EXPECT_NEAR(static_cast<double>(changeFrames.front()) / 60.0, 2.6, 1.5 / 60.0);
}

// ---------------------------------------------------------------- the buttons
TEST_F(LoadingScreen, ButtonsWaitBelowTheWindowThenComeToRest) {
    eng::Node* play = node("Play_Btn");
    eng::Node* more = node("More_Btn");
    // The bar takes its last step at about this time, and the buttons must still be at their
    // starting places.
    waitUntil(g, 7.5);
    EXPECT_EQ(play->getPosition(), eng::Vec2(500, -200));
    EXPECT_EQ(more->getPosition(), eng::Vec2(500, -120));

    waitUntil(g, 7.8);
    EXPECT_GT(play->getPositionY(), -200) << "the entry starts about 7.6 s after set-up";
    EXPECT_GT(more->getPositionY(), -120);

    // Back-ease-out: both overshoot their places before they settle.
    float playTop = play->getPositionY(), moreTop = more->getPositionY();
    // The entry lasts about a second from 7.6 s, and two frames are added for rounding. The
    // highest point lies somewhere inside the movement, so each frame is looked at instead of one
    // chosen moment.
    while (g.time() < 8.6 + 2.0 / 60.0) {
        g.frames(1);
        playTop = std::max(playTop, play->getPositionY());
        moreTop = std::max(moreTop, more->getPositionY());
    }
    // Play climbs 400 units, from -200 to 200, so 20 is 5% of its way. More climbs 210, and its 10
    // is a little under 5%. An ease without overshoot would never pass the resting height.
    EXPECT_GT(playTop, 200 + 20);
    EXPECT_GT(moreTop, 90 + 10);
    EXPECT_NEAR(play->getPositionX(), 505, kTol);
    EXPECT_NEAR(play->getPositionY(), 200, kTol);
    EXPECT_NEAR(more->getPositionX(), 505, kTol);
    EXPECT_NEAR(more->getPositionY(), 90, kTol);

    waitUntil(g, 12);
    EXPECT_EQ(play->getPosition(), eng::Vec2(505, 200)) << "they rest there";
}

TEST_F(LoadingScreen, MoreGamesButtonPulsesFromSetUpOn) {
    struct Sample {
        double t;
        float scale;
    };
    // One pulse lasts a second: up to 1.02 in the first half, back to 1 in the second. The sample
    // at 1.5 repeats the one at 0.5 and so shows that the pulse starts over.
    const std::vector<Sample> samples = {{0.25, 1.01f}, {0.5, 1.02f}, {0.75, 1.01f}, {1.0, 1.0f}, {1.5, 1.02f}};
    eng::Node* more = node("More_Btn");
    for (const Sample& s : samples) {
        waitUntil(g, s.t);
        SCOPED_TRACE("t = " + std::to_string(s.t));
        EXPECT_NEAR(more->getScaleX(), s.scale, kTol);
        EXPECT_NEAR(more->getScaleY(), s.scale, kTol);
    }
    EXPECT_EQ(more->getPositionY(), -120) << "while it waits below the window";
}

// ---------------------------------------------------------------- touches
TEST_F(LoadingScreen, PlayOpensTheMainMenuAtOnceWithoutTransitionOrSound) {
    // Past 8.6 s, so the button is at rest inside the window when it is touched.
    waitUntil(g, 9);
    const size_t mark = g.trace().size();
    EXPECT_TRUE(testkit::tapOn(g, node("Play_Btn")));
    const auto texts = textsSince(g, mark);
    EXPECT_TRUE(menutest::inOrder(texts, {"scene replace HelloWorld", "running HelloWorld"}));
    EXPECT_TRUE(eventsSince(g, mark, "sound").empty());
    EXPECT_TRUE(adCallsSince(g, mark).empty());
    EXPECT_EQ(g.screen(), "HelloWorld");
}

TEST_F(LoadingScreen, MoreGamesAsksForThePageAndStays) {
    waitUntil(g, 9);
    const size_t mark = g.trace().size();
    EXPECT_TRUE(testkit::tapOn(g, node("More_Btn")));
    EXPECT_EQ(adCallsSince(g, mark), std::vector<std::string>{"Show_More_Games"});
    EXPECT_TRUE(eventsSince(g, mark, "scene").empty());
    EXPECT_TRUE(eventsSince(g, mark, "sound").empty());
    // The running screen reports this name, while the fixture starts it under the key "loading".
    // The two strings are independent of each other.
    EXPECT_EQ(g.screen(), "lodingscreen");
}

TEST_F(LoadingScreen, TouchWhereTheButtonsWillRestDoesNothingBeforeTheyArrive) {
    waitUntil(g, 3);
    const size_t mark = g.trace().size();
    for (eng::Vec2 p : {eng::Vec2{505, 200}, eng::Vec2{505, 90}}) {
        // A picture tall enough to cover these points from below would make the tap a real hit, so
        // the test stops here rather than report a wrong cause.
        ASSERT_FALSE(menutest::boxHas(node("Play_Btn"), p) || menutest::boxHas(node("More_Btn"), p))
            << "the pictures reach this far into the window";
        g.tap(p.x, p.y);
        g.frames(1);
    }
    EXPECT_TRUE(eventsSince(g, mark, "scene").empty());
    EXPECT_TRUE(adCallsSince(g, mark).empty());
}

// A play button whose picture reaches into the window opens the menu even
// while the bar is still filling: there is no other guard.
TEST_F(LoadingScreen, PlayReachingIntoTheWindowOpensTheMenuWhileFilling) {
    waitUntil(g, 3);
    eng::Node* play = node("Play_Btn");
    // Dividing by the content height makes the drawn height 500 whatever the picture measures.
    // Centred at y -200 it spans -450 to 50, so the tap at y 20 falls inside.
    play->setScale(1, 500.f / play->getContentSize().height);  // 500 units tall: top edge at y 50
    const size_t mark = g.trace().size();
    g.tap(500, 20);
    g.frames(1);
    EXPECT_TRUE(menutest::inOrder(textsSince(g, mark), {"scene replace HelloWorld", "running HelloWorld"}));
}

// Pictures taller than the 110 units between the resting centres: one touch
// opens the main menu and asks for the page, in that order.
TEST_F(LoadingScreen, TouchInsideBothButtonsOpensTheMenuThenAsksForThePage) {
    waitUntil(g, 9);
    eng::Node* play = node("Play_Btn");
    // 300 units centred at y 200 span 50 to 350, which takes in the other button's centre at y 90.
    play->setScale(1, 300.f / play->getContentSize().height);
    const eng::Vec2 p = centre(node("More_Btn"));
    ASSERT_TRUE(menutest::boxHas(play, p));
    const size_t mark = g.trace().size();
    // This is a single touch event, and it is handled to its end: the second button still answers
    // after the first has asked for the new scene. Separate events queued in one frame are another
    // matter.
    g.tap(p.x, p.y);
    g.frames(1);
    EXPECT_TRUE(menutest::inOrder(textsSince(g, mark),
                                  {"scene replace HelloWorld", "jni com/promora/promorasdk Show_More_Games"}));
}

TEST_F(LoadingScreen, BackKeyDoesNothing) {
    waitUntil(g, 3);
    eng::ProgressBar* b = bar();
    const size_t mark = g.trace().size();
    g.back();
    // A frame passes between the two presses, so each is handled as a separate input and the
    // second is not lost in the first one's frame.
    g.frames(1);
    g.back();
    g.wait(1);
    EXPECT_FALSE(g.ended());
    EXPECT_EQ(g.screen(), "lodingscreen");
    EXPECT_TRUE(eventsSince(g, mark, "scene").empty());
    EXPECT_TRUE(eventsSince(g, mark, "end").empty());
    EXPECT_GT(b->getPercentage(), 0) << "the bar goes on filling";
}

}  // namespace
