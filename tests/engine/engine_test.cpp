// The engine on its own: timers, actions, boxes, the scene stack, input and widgets.
#include "check.h"
#include "support/Temp_Dir.h"

#include <engine/engine.h>
#include <engine_headless/headless.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace eng;

namespace {

// One simulated second is 60 steps, and the frame counts below are worked out from that: frames(6)
// is 0.1 s, frames(30) half a second. A change here shifts the expected values in nearly every
// timed test.
constexpr float kFrame = 1.f / 60.f;

// A node the director ran an action on against one whose action was stepped by hand:
// the animated properties must be the same to the bit.
::testing::AssertionResult sameAnimatedValues(const Node& run, const Node& byHand) {
    auto differ = [](const char* what, const auto& a, const auto& b) {
        return ::testing::AssertionFailure() << what << " " << ::testing::PrintToString(a) << " against "
                                             << ::testing::PrintToString(b) << " by hand";
    };
    if (run.getPositionX() != byHand.getPositionX() || run.getPositionY() != byHand.getPositionY())
        return differ("position", std::pair(run.getPositionX(), run.getPositionY()),
                      std::pair(byHand.getPositionX(), byHand.getPositionY()));
    if (run.getScaleX() != byHand.getScaleX()) return differ("scale x", run.getScaleX(), byHand.getScaleX());
    if (run.getScaleY() != byHand.getScaleY()) return differ("scale y", run.getScaleY(), byHand.getScaleY());
    if (run.getRotation() != byHand.getRotation()) return differ("rotation", run.getRotation(), byHand.getRotation());
    if (run.getOpacity() != byHand.getOpacity()) return differ("opacity", int(run.getOpacity()), int(byHand.getOpacity()));
    if (run.isVisible() != byHand.isVisible()) return differ("visible", run.isVisible(), byHand.isVisible());
    return ::testing::AssertionSuccess();
}

// A running engine with one empty scene, stepped a frame at a time.
class EngineTest : public ::testing::Test {
protected:
    EngineTest() { start(); }
    void start() {
        headless::Options o;
        o.assetsRoot = "no-such-assets-folder";
        o.javaMethods = {{"test/Host", "Ping"}};
        PlatformParts parts = headless::parts(o);
        parts.traceSink = [this](const std::string& line) { trace.push_back(line); };
        parts.errorSink = [](const std::string&) {};
        engine = std::make_unique<Engine>(std::move(parts));
        scene = Scene::create();
        layer = Layer::create();
        scene->addChild(layer);
        director().runWithScene(scene);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) director().stepFrame(kFrame);
    }
    // An action run on a node of the layer, and a copy of it started by hand on a
    // node the director does not know, both nodes at the same place.
    struct Twins {
        Node* run;
        Ptr<Node> byHand;
        ActionPtr own;
    };
    Twins twins(ActionPtr (*make)()) {
        Twins t{Node::create(), Ptr<Node>(Node::create()), make()};
        t.run->setPosition(3, 4);
        layer->addChild(t.run);
        t.run->runAction(make());
        t.byHand->setPosition(3, 4);
        t.own->start(t.byHand.get());
        return t;
    }
    std::unique_ptr<Engine> engine;
    Scene* scene = nullptr;
    Layer* layer = nullptr;
    std::vector<std::string> trace;
};

// ---------------------------------------------------------------- timers
TEST_F(EngineTest, TimersOfALayerFireInTheOrderStarted) {
    // The keys are started out of alphabetical order, so a list sorted by key would give "abc" and
    // fail. Twelve frames are 0.2 s, so each 0.1 s timer fires twice, in frames 6 and 12.
    std::string order;
    layer->schedule("c", [&](float) { order += 'c'; }, 0.1f);
    layer->schedule("a", [&](float) { order += 'a'; }, 0.1f);
    layer->schedule("b", [&](float) { order += 'b'; }, 0.1f);
    frames(12);
    EXPECT_EQ(order, "cabcab");
}

TEST_F(EngineTest, AskingAgainForAPendingOneShotReArmsIt) {
    std::vector<uint64_t> fired;
    // The key is the same on both calls, and that is what makes the second call find the pending
    // timer instead of adding another.
    auto arm = [&] { layer->scheduleOnce("Open_Level", [&](float) { fired.push_back(director().frameCount()); }, 1.f); };
    arm();
    frames(30);
    arm();  // half a second later: the call moves, no second one is added
    frames(200);
    ASSERT_EQ(fired.size(), 1u);
    // Armed again after 30 frames with a full second to run: 30 + 60 = 90. The first arming alone
    // would have fired in frame 60.
    EXPECT_EQ(fired[0], 90u);
}

TEST_F(EngineTest, StopAllStopsPendingOneShotsAndRepeatingTimers) {
    int calls = 0;
    layer->scheduleOnce("once", [&](float) { ++calls; }, 0.5f);
    layer->schedule("tick", [&](float) { ++calls; }, 0.1f);
    // 0.05 s, before either timer is due, so a single call counted later can come only from a
    // timer that outlived the stop.
    frames(3);
    layer->unscheduleAllCallbacks();
    frames(120);
    EXPECT_EQ(calls, 0);
    // The timers have to be gone from the director's count, not merely silent.
    EXPECT_EQ(director().liveTimers(), 0u);
}

TEST_F(EngineTest, StoppingALaterTimerInsideAnEarlierOneKeepsItFromFiringThatFrame) {
    int later = 0;
    // Both timers fall due in frame 6 and this one runs first, having been started first. It stops
    // itself and its neighbour while the director is still working through that frame's timers, so
    // an entry already due must be checked again before it is called.
    layer->schedule("first", [&](float) { layer->unscheduleAllCallbacks(); }, 0.1f);
    layer->schedule("second", [&](float) { ++later; }, 0.1f);
    frames(60);
    EXPECT_EQ(later, 0);
}

TEST_F(EngineTest, RepeatsWithADelayFireRepeatPlusOneTimesOnTime) {
    std::vector<double> at;
    // Interval 0.21 s, four repeats, first call after 1.2 s. That makes five calls, at 1.2 + k *
    // 0.21 for k from 0 to 4.
    layer->schedule("Sound_Tool_Come", [&](float) { at.push_back(director().gameTime()); }, 0.21f, 4, 1.2f);
    frames(300);
    const std::vector<double> expected = {1.2, 1.41, 1.62, 1.83, 2.04};
    ASSERT_EQ(at.size(), expected.size());
    // A call can happen only when a frame is stepped, so it may miss its ideal time by up to one
    // frame; an error that grew with each repeat would soon exceed that.
    for (size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(at[i], expected[i], kFrame) << "call " << i;
}

TEST_F(EngineTest, TimersDoNotDriftOverALongRun) {
    int tenths = 0, everyFrame = 0, eights = 0;
    // 0.1 s is 6 frames and 8 s is 480, so 36000 frames should give exactly 6000 and 75 calls. The
    // last call of both is due in the very last frame: if rounding of the summed frame time pushed
    // it one frame later, the count would be one short.
    layer->schedule("tenth", [&](float) { ++tenths; }, 0.1f);
    // An interval of 0 means once in each frame.
    layer->schedule("frame", [&](float) { ++everyFrame; }, 0);
    layer->schedule("eight", [&](float) { ++eights; }, 8.f);
    frames(60 * 60 * 10);  // ten minutes
    EXPECT_EQ(tenths, 6000);
    EXPECT_EQ(everyFrame, 36000);
    EXPECT_EQ(eights, 75);
}

// The outer one-shot fires in frame 6; the inner timer it starts, or re-arms
// while it stands later in the list, fires first in frame 7.
TEST_F(EngineTest, ATimerStartedOrReArmedByAnotherTimerWaitsForTheNextFrame) {
    // Two ways for the inner timer to come about: newly added by the outer one, or already in the
    // list behind it and given a new callback and interval under the same key.
    for (const bool pending : {false, true}) {
        SCOPED_TRACE(pending ? "re-armed" : "started");
        Layer* l = Layer::create();
        scene->addChild(l);
        std::vector<uint64_t> fired;
        l->scheduleOnce("outer", [&](float) {
            l->schedule("inner", [&](float) { fired.push_back(director().frameCount()); }, 0);
        }, 0.1f);
        // Due far beyond the 8 frames stepped here. If this old callback ever ran it would push 0,
        // which cannot equal start + 7.
        if (pending) l->scheduleOnce("inner", [&](float) { fired.push_back(0); }, 10.f);
        const uint64_t start = director().frameCount();
        frames(8);
        ASSERT_FALSE(fired.empty());
        // The outer timer is due 6 frames after start. If the walk over the timers went on to the
        // inner one in the same frame, this would be start + 6.
        EXPECT_EQ(fired.front(), start + 7);
        // The inner timer runs each frame and holds a reference to this round's vector, so it has
        // to end before the vector goes out of scope and the next round steps frames.
        l->removeFromParent();
    }
}

// ---------------------------------------------------------------- actions
TEST_F(EngineTest, ActionValuesAtSampledTimes) {
    Node* n = Node::create();
    layer->addChild(n);
    // One second of waiting, then one of moving: x is still 0 at 0.5 s, half way at 1.5 s and 100
    // at 2 s.
    n->runAction(act::seq(act::delay(1), act::moveTo(1, {100, 50})));
    Node* s = Node::create();
    layer->addChild(s);
    // Width and height are scaled separately. The first part ends at 0.5 s on (0, 2), and the
    // second starts from there and returns both to 1.
    s->runAction(act::seq(act::scaleTo(0.5f, 0, 2), act::scaleTo(0.5f, 1, 1)));
    frames(30);
    EXPECT_FLOAT_EQ(n->getPositionX(), 0);
    EXPECT_NEAR(s->getScaleX(), 0, 1e-4);
    EXPECT_NEAR(s->getScaleY(), 2, 1e-4);
    frames(60);  // 1.5 s
    EXPECT_NEAR(n->getPositionX(), 50, 0.01);
    EXPECT_NEAR(n->getPositionY(), 25, 0.01);
    EXPECT_NEAR(s->getScaleX(), 1, 1e-4);
    frames(30);
    EXPECT_FLOAT_EQ(n->getPositionX(), 100);
    // A finished sequence is dropped in the frame that completes it, with no extra frame needed.
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(EngineTest, JumpRisesToItsHeightHalfWayAndLandsWhereItStarted) {
    Node* n = Node::create();
    n->setPosition(148, 307);
    layer->addChild(n);
    // No sideways travel, height 200, one jump in one second. The top comes after 30 frames at 307
    // + 200 = 507.
    n->runAction(act::jumpBy(1, {0, 0}, 200, 1));
    frames(30);
    EXPECT_NEAR(n->getPositionY(), 507, 0.01);
    frames(30);
    EXPECT_NEAR(n->getPositionY(), 307, 0.01);
}

TEST_F(EngineTest, MovesOnOneNodeAddUp) {
    Node* n = Node::create();
    layer->addChild(n);
    // Both actions write the position of the same node, so each must add its own change to what is
    // there. If either wrote start plus offset, the one stepped last would wipe out the other.
    // Half way, x = 50 comes from the move and y = 50 from the top of the jump.
    n->runAction(act::moveBy(1, {100, 0}));
    n->runAction(act::jumpBy(1, {0, 0}, 50, 1));
    frames(30);
    EXPECT_NEAR(n->getPositionX(), 50, 0.01);
    EXPECT_NEAR(n->getPositionY(), 50, 0.01);
}

TEST(Easing, CurvesStartAtZeroAndEndExactlyAtOne) {
    struct Case {
        const char* name;
        float (*f)(float);
    };
    const Case cases[] = {{"backIn", ease::backIn},       {"backOut", ease::backOut},   {"backInOut", ease::backInOut},
                          {"bounceOut", ease::bounceOut}, {"sineIn", ease::sineIn},     {"sineOut", ease::sineOut},
                          {"exponentialOut", ease::exponentialOut}};
    for (const Case& c : cases) {
        EXPECT_NEAR(c.f(0), 0, 1e-3) << c.name;
        // The end is held to a tighter tolerance than the start. For exponentialOut the plain
        // formula 1 - 2^(-10t) gives 0.99902 at t = 1, so that curve has to treat its end as a
        // special case to pass.
        EXPECT_NEAR(c.f(1), 1, 1e-5) << c.name;
    }
    // Between the ends, Penner's curves (back overshoot 1.70158) at a quarter, a half and three quarters.
    struct Between {
        const char* name;
        float (*f)(float);
        float quarter, half, threeQuarters;
    };
    // Reference values that catch a swapped or mistyped curve with correct ends. In and out forms
    // mirror each other, out(t) = 1 - in(1 - t): backIn gives 0.18259375 at three quarters, so
    // backOut gives 0.81740625 at a quarter.
    const Between between[] = {
        {"backIn", ease::backIn, -0.06413656f, -0.08769750f, 0.18259375f},
        {"backOut", ease::backOut, 0.81740625f, 1.08769750f, 1.06413656f},
        {"backInOut", ease::backInOut, -0.09968184f, 0.5f, 1.09968184f},
        {"bounceOut", ease::bounceOut, 0.47265625f, 0.765625f, 0.97265625f},
        {"sineIn", ease::sineIn, 0.07612047f, 0.29289322f, 0.61731657f},
        {"sineOut", ease::sineOut, 0.38268343f, 0.70710678f, 0.92387953f},
        {"exponentialOut", ease::exponentialOut, 0.82322330f, 0.96875f, 0.99447573f},
    };
    for (const Between& c : between) {
        EXPECT_NEAR(c.f(0.25f), c.quarter, 1e-5) << c.name;
        EXPECT_NEAR(c.f(0.5f), c.half, 1e-5) << c.name;
        EXPECT_NEAR(c.f(0.75f), c.threeQuarters, 1e-5) << c.name;
    }
    // The second argument is a power: in raises t to it, 0.5^2 = 0.25, and out takes the matching
    // root, 0.25^(1/2) = 0.5.
    EXPECT_FLOAT_EQ(ease::in(0.5f, 2), 0.25f);
    EXPECT_FLOAT_EQ(ease::out(0.25f, 2), 0.5f);
    EXPECT_GT(ease::backOut(0.6f), 1.0f);  // the overshoot
    EXPECT_LT(ease::backIn(0.2f), 0.0f);
}

TEST_F(EngineTest, EasedActionsLandExactlyOnTheirTarget) {
    Node* n = Node::create();
    layer->addChild(n);
    n->runAction(act::bounceOut(act::moveTo(0.5f, {506, 233})));
    // Half a second is 30 frames; the spare one keeps rounding in the summed time from leaving the
    // action a hair short of its end. The exact comparison then shows that the last step lands on
    // the target itself.
    frames(31);
    EXPECT_FLOAT_EQ(n->getPositionX(), 506);
    EXPECT_FLOAT_EQ(n->getPositionY(), 233);
}

// A part that ends inside a frame hands the rest of that frame to the next part.
TEST_F(EngineTest, ASequenceCarriesTheLeftoverTimeIntoItsNextPart) {
    Node* n = Node::create();
    layer->addChild(n);
    // 0.125 s is seven and a half frames, so the delay ends in the middle of frame 8.
    n->runAction(act::seq(act::delay(0.125f), act::moveBy(1, {600, 0})));
    frames(8);  // 0.1333 s: 0.0083 s into the move
    // 8/60 - 0.125 = 0.00833 s at 600 per second gives 5. If the leftover were thrown away, the
    // node would still be at 0 here and half a frame behind from then on.
    EXPECT_NEAR(n->getPositionX(), 5, 0.01);
    frames(22);  // 0.5 s
    // 0.5 - 0.125 = 0.375 s of movement, times 600.
    EXPECT_NEAR(n->getPositionX(), 225, 0.01);
    // 68 frames come to 1.133 s, just past the 1.125 s the whole sequence takes.
    frames(38);
    EXPECT_FLOAT_EQ(n->getPositionX(), 600);
}

TEST_F(EngineTest, RotateToTakesTheShorterWayRound) {
    // The pairs cross the 0/360 seam in both directions and include start angles outside 0 to 360.
    // From 730, which is the same as 10, the way to 350 is 20 back, with 0 half way. From -100,
    // the same as 260, the way to 100 is 160 back and passes 180, while the plain difference of
    // +200 would pass 0.
    const struct {
        float from, to, half;  // half: where it stands half way, modulo 360
    } cases[] = {{350, 10, 0}, {10, 350, 0}, {730, 350, 0}, {90, 180, 135}, {180, 30, 105}, {-100, 100, 180}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        Node* n = Node::create();
        n->setRotation(c.from);
        layer->addChild(n);
        n->runAction(act::rotateTo(1, c.to));
        frames(30);
        // Whole turns do not matter, so the difference is reduced to the range -180 to 180 first:
        // 359.99 against 0 counts as -0.01.
        EXPECT_NEAR(std::remainder(n->getRotation() - c.half, 360.f), 0, 0.01) << n->getRotation();
        frames(30);
        EXPECT_NEAR(std::remainder(n->getRotation() - c.to, 360.f), 0, 0.01) << n->getRotation();
    }
}

TEST_F(EngineTest, StopAllActionsKeepsTheNodeWhereItStands) {
    Node* n = Node::create();
    layer->addChild(n);
    n->runAction(act::scaleTo(1, 3));
    frames(30);
    n->stopAllActions();
    frames(60);
    // Half way from 1 to 3. Stopping must neither jump to the target nor go back to the start.
    EXPECT_NEAR(n->getScale(), 2, 0.01);
}

// A clone of a running action is an action of its own: dropped unrun, stopped
// part-way or run to its end, it leaves the original running as if never cloned,
// and runs itself as a fresh copy would.
TEST_F(EngineTest, ACloneOfARunningActionIsANewActionWhetherItRunsOrNot) {
    auto make = [] { return act::seq(act::moveBy(0.5f, {40, 0}), act::scaleTo(0.5f, 2), act::rotateBy(0.25f, 90)); };
    struct Case {
        const char* name;
        bool run;
        int stopAfter;  // frames the clone runs before it is stopped; -1: never stopped
    };
    const Case cases[] = {{"never run", false, 0}, {"run, stopped part-way", true, 20}, {"run to its end", true, -1}};
    auto same = [](const Node* a, const Node* b) {
        return a->getPosition() == b->getPosition() && a->getScaleX() == b->getScaleX() &&
               a->getScaleY() == b->getScaleY() && a->getRotation() == b->getRotation();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* original = Node::create();
        Node* control = Node::create();
        layer->addChild(original);
        layer->addChild(control);
        Action* running = original->runAction(make());
        control->runAction(make());
        frames(10);
        ActionPtr copy = running->clone();
        Node* other = Node::create();
        Node* fresh = Node::create();
        layer->addChild(other);
        layer->addChild(fresh);
        if (c.run) {
            Action* cloned = other->runAction(std::move(copy));
            fresh->runAction(make());
            if (c.stopAfter >= 0) {
                frames(c.stopAfter);
                other->stopAction(cloned);
                fresh->stopAllActions();
            }
        }
        copy.reset();
        for (int f = 0; f < 80; ++f) {
            frames(1);
            ASSERT_TRUE(same(original, control)) << "frame " << f;
            ASSERT_TRUE(same(other, fresh)) << "frame " << f;
        }
        EXPECT_EQ(original->numberOfRunningActions(), 0u);
        EXPECT_EQ(original->getPosition(), Vec2(40, 0));
        const float x = other->getPosition().x;
        if (!c.run) {
            EXPECT_EQ(x, 0.f);
        } else if (c.stopAfter >= 0) {
            EXPECT_TRUE(x > 0 && x < 40) << x;  // stopped where it stood
        } else {
            EXPECT_TRUE(x == 40 && other->getScale() == 2 && other->getRotation() == 90);
        }
    }
}

// A node's actions run while no engine is up never reach a runner. A clone of an
// action that was running is such an action: stopped when its node goes, under
// another engine, it must not be taken for the record of the action it was
// copied from (the engine's checks stopped the process there).
TEST_F(EngineTest, ACloneThatNeverReachedTheRunnerIsStoppedCleanly) {
    Node* original = Node::create();
    layer->addChild(original);
    Action* running = original->runAction(act::moveBy(0.5f, {40, 0}));  // a tween: copied member by member
    frames(10);
    ActionPtr copy = running->clone();
    engine.reset();
    Ptr<Node> loose(Node::create());
    loose->runAction(std::move(copy));
    start();
    Node* busy = Node::create();
    layer->addChild(busy);
    busy->runAction(act::moveBy(0.5f, {10, 0}));
    frames(2);
    loose.reset();  // its clone stopped with it
    frames(40);
    EXPECT_EQ(busy->getPosition(), Vec2(10, 0));
}

TEST_F(EngineTest, RepeatCountsCyclesAndEndsAtTheCycleEnd) {
    Node* n = Node::create();
    layer->addChild(n);
    int calls = 0;
    // Five cycles of 0.1 s are over after about half a second; the remaining frames would expose a
    // sixth call.
    n->runAction(act::repeat(act::seq(act::delay(0.1f), act::callFunc([&] { ++calls; })), 5));
    frames(600);
    EXPECT_EQ(calls, 5);
    Node* f = Node::create();
    layer->addChild(f);
    f->runAction(act::repeatForever(act::rotateBy(10, 360)));
    frames(300);
    // 5 s of a 10 s turn is 180 degrees. The whole turns are taken out, because the angle of an
    // endless rotation need not be kept below 360.
    EXPECT_NEAR(std::fmod(f->getRotation(), 360.f), 180, 0.1);
}

TEST_F(EngineTest, ACallBackMayStopTheActionsOfItsOwnNode) {
    Node* n = Node::create();
    layer->addChild(n);
    // The callback stops the very sequence that is calling it. The sequence and its callback must
    // stay alive until the call returns, and the stepping must then notice the stop and not go on
    // to moveTo. The node staying at (0, 0) shows the latter.
    n->runAction(act::seq(act::delay(0.1f), act::callFunc([n] { n->stopAllActions(); }), act::moveTo(1, {9, 9})));
    frames(120);
    EXPECT_EQ(n->getPosition(), Vec2(0, 0));
}

// ---------------------------------------------------------------- boxes
// The director steps most frames of an action in place, from its own copy of the
// running tween's state; stepping the action by hand must give the very same values.
TEST_F(EngineTest, TheDirectorStepsAnActionExactlyAsTheActionStepsItself) {
    struct Case {
        const char* name;
        ActionPtr (*make)();
    };
    const Case cases[] = {
        {"cycle", [] { return act::repeatForever(act::seq(act::moveTo(0.5f, {90, 40}), act::scaleTo(0.3f, 2),
                                                           act::rotateTo(0.4f, 270), act::fadeTo(0.2f, 30))); }},
        {"eased", [] { return act::seq(act::sineOut(act::moveBy(0.7f, {-40, 15})), act::backIn(act::scaleTo(0.5f, 0.5f, 3))); }},
        {"jumps", [] { return act::repeat(act::seq(act::jumpBy(0.45f, {20, 0}, 30, 2), act::delay(0.1f)), 3); }},
        {"instants", [] { return act::seq(act::hide(), act::fadeOut(0.25f), act::show(), act::rotateBy(0.3f, -45),
                                          act::callFunc([] {}), act::moveTo(0.2f, {5, 5})); }},
        {"together", [] { return act::seq(act::spawn(act::moveBy(0.4f, {30, 30}), act::scaleTo(0.6f, 4)),
                                          act::moveBy(0.3f, {-10, 0})); }},
        {"stacked", [] { return act::spawn(act::moveBy(0.5f, {50, 0}), act::moveBy(0.35f, {0, 25}),
                                           act::repeat(act::moveBy(0.1f, {1, 1}), 4)); }},
    };
    for (const Case& c : cases) {
        auto [run, byHand, own] = twins(c.make);
        for (int f = 1; f <= 150; ++f) {
            frames(1);
            if (!own->isDone()) own->step(kFrame);
            ASSERT_TRUE(sameAnimatedValues(*run, *byHand)) << c.name << " frame " << f;
        }
        EXPECT_EQ(run->numberOfRunningActions(), own->isDone() ? 0u : 1u) << c.name;
    }
}

// Frames that end no tween step each kind of tween in a loop of its own; the
// others step actions in order. Several actions on one node (moves that stack,
// two scales where the later wins) must come out as if each node's actions were
// stepped by hand in the order run, whichever way each frame went, at frame
// lengths that end tweens mid-frame too.
TEST_F(EngineTest, FramesSteppedKindByKindGiveTheValuesOfActionsSteppedInOrder) {
    using Make = std::vector<ActionPtr> (*)();
    const Make cases[] = {
        // A move that starts behind the node's other move, then a scale behind its other scale.
        [] {
            std::vector<ActionPtr> v;
            v.push_back(act::seq(act::scaleTo(0.3f, 2), act::moveBy(0.9f, {33.3f, -7.1f}), act::scaleTo(0.4f, 0.7f)));
            v.push_back(act::repeatForever(act::seq(act::moveBy(0.7f, {-12.9f, 5.3f}), act::scaleTo(0.5f, 1.3f, 0.2f))));
            return v;
        },
        // Every kind at once, one action each, with delays and fades between.
        [] {
            std::vector<ActionPtr> v;
            v.push_back(act::repeatForever(act::seq(act::moveTo(0.55f, {90, 40}), act::delay(0.2f), act::moveTo(0.45f, {-3, 7}))));
            v.push_back(act::repeat(act::seq(act::rotateBy(0.35f, 123.4f), act::rotateTo(0.6f, -80)), 3));
            v.push_back(act::seq(act::fadeTo(0.5f, 30), act::delay(0.25f), act::fadeIn(0.8f)));
            v.push_back(act::moveBy(2.5f, {0.1f, 1000}));
            return v;
        },
        // Alone on its node: eased, jumping, together and instant parts step after the loops.
        [] {
            std::vector<ActionPtr> v;
            v.push_back(act::repeat(act::seq(act::sineOut(act::moveBy(0.4f, {17.3f, 2})), act::jumpBy(0.3f, {5, 0}, 20, 2),
                                             act::spawn(act::scaleTo(0.25f, 1.7f), act::rotateBy(0.35f, 33)), act::hide(),
                                             act::fadeTo(0.3f, 99), act::show(), act::moveTo(0.5f, {1, 2})),
                                    3));
            return v;
        },
        // Three moves stacking, ending one after another.
        [] {
            std::vector<ActionPtr> v;
            v.push_back(act::moveBy(0.5f, {50.7f, 0.3f}));
            v.push_back(act::moveBy(1.35f, {0.9f, 25.1f}));
            v.push_back(act::repeat(act::moveBy(0.3f, {1.1f, -1.7f}), 4));
            return v;
        },
    };
    const float steps[] = {kFrame, kFrame, kFrame, 0.004f, kFrame, 0.09f, kFrame, kFrame};
    const Director::ActionFrames before = director().actionFrames();
    struct Pair {
        Node* run;
        Ptr<Node> byHand;
        std::vector<ActionPtr> own;
    };
    std::vector<Pair> pairs;
    for (int copy = 0; copy < 3; ++copy)
        for (const Make& make : cases) {
            Pair p{Node::create(), Ptr<Node>(Node::create()), make()};
            p.run->setPosition(3.7f * float(copy), 4);
            p.byHand->setPosition(3.7f * float(copy), 4);
            layer->addChild(p.run);
            for (ActionPtr& a : make()) p.run->runAction(std::move(a));
            for (ActionPtr& a : p.own) a->start(p.byHand.get());
            pairs.push_back(std::move(p));
        }
    for (int f = 1; f <= 240; ++f) {
        const float dt = steps[f % 8];
        director().stepFrame(dt);
        for (size_t k = 0; k < pairs.size(); ++k) {
            Pair& p = pairs[k];
            for (ActionPtr& a : p.own)
                if (!a->isDone()) a->step(dt);
            ASSERT_TRUE(sameAnimatedValues(*p.run, *p.byHand)) << "node " << k << " frame " << f;
        }
    }
    // Both ways were taken, whole actions were stepped after the loops, and the
    // out-of-order clocks were laid out again.
    const Director::ActionFrames after = director().actionFrames();
    EXPECT_GT(after.byKind - before.byKind, 60u);
    EXPECT_GT(after.inOrder - before.inOrder, 5u);
    EXPECT_GT(after.afterLoops - before.afterLoops, 50u);
    EXPECT_GT(after.rebuilds, before.rebuilds);
}

// The frame a tween of a sequence (or of a repeated one) ends, the runner ends it
// from its clock and takes the sequence on to its next tween itself, where that is
// a tween of a kind that goes on past the frame; else the sequence and the repeat
// go on as their own step would. Each shape must give the values of the action
// stepped by hand, alone on its node (kind-by-kind frames) and beside another
// action (frames in order), at frame lengths that end tweens mid-frame, and in
// frames where a part, or a whole cycle, is shorter than the frame.
TEST_F(EngineTest, ASequenceTakenOnByTheRunnerGivesTheValuesOfItsOwnStep) {
    struct Case {
        const char* name;
        ActionPtr (*make)();
    };
    const Case cases[] = {
        {"instants between", [] { return act::repeatForever(act::seq(act::moveBy(0.3f, {7.1f, 3.3f}), act::show(),
                                                                     act::scaleTo(0.25f, 1.6f), act::hide(),
                                                                     act::rotateBy(0.2f, 40))); }},
        {"call-back inside", [] { return act::repeat(act::seq(act::moveBy(0.2f, {5, -2}), act::callFunc([] {}),
                                                              act::scaleTo(0.3f, 2)), 4); }},
        {"sequence of one", [] { return act::repeatForever(act::seq(act::rotateBy(0.25f, 30.3f))); }},
        {"repeat ends", [] { return act::repeat(act::seq(act::moveBy(0.2f, {9.9f, 1}), act::scaleTo(0.15f, 3),
                                                         act::fadeTo(0.1f, 40)), 3); }},
        {"parts shorter than a frame", [] { return act::repeatForever(act::seq(act::moveBy(0.005f, {1, 0}), act::scaleTo(0.3f, 2),
                                                                               act::fadeTo(0.004f, 20), act::delay(0.02f),
                                                                               act::rotateBy(0.21f, 15))); }},
        {"a cycle shorter than a frame", [] { return act::repeatForever(act::seq(act::moveBy(0.003f, {1, 1}),
                                                                                 act::scaleTo(0.002f, 1.1f))); }},
        {"parts of no time", [] { return act::repeat(act::seq(act::scaleTo(0, 2), act::moveBy(0.2f, {5, 5}),
                                                              act::rotateTo(0, 90), act::delay(0.1f)), 3); }},
        {"a sequence that ends", [] { return act::seq(act::moveTo(0.2f, {40, 1}), act::scaleTo(0.3f, 0.5f), act::fadeOut(0.1f)); }},
        {"one repeat", [] { return act::repeat(act::seq(act::delay(0.1f), act::moveBy(0.15f, {2, 2})), 1); }},
    };
    const float steps[] = {kFrame, kFrame, 0.004f, kFrame, kFrame, 0.09f, kFrame, 0.0005f};
    for (const bool beside : {false, true})
        for (const Case& c : cases) {
            const Director::ActionFrames before = director().actionFrames();
            auto [run, byHand, own] = twins(c.make);
            ActionPtr other;  // beside it: a move that stacks with its moves
            if (beside) {
                run->runAction(act::moveBy(1.3f, {0.7f, 11}));
                other = act::moveBy(1.3f, {0.7f, 11});
                other->start(byHand.get());
            }
            for (int f = 1; f <= 200; ++f) {
                const float dt = steps[f % 8];
                director().stepFrame(dt);
                if (!own->isDone()) own->step(dt);
                if (other && !other->isDone()) other->step(dt);
                const std::string at = std::string(c.name) + (beside ? " beside a move" : "") + " frame " + std::to_string(f);
                ASSERT_TRUE(sameAnimatedValues(*run, *byHand)) << at;
            }
            const size_t running = (own->isDone() ? 0u : 1u) + (other && !other->isDone() ? 1u : 0u);
            EXPECT_EQ(run->numberOfRunningActions(), running) << c.name;
            const Director::ActionFrames after = director().actionFrames();
            const bool simple = std::string(c.name) != "call-back inside" && std::string(c.name) != "a cycle shorter than a frame";
            if (simple) {
                EXPECT_GT(after.advanced, before.advanced) << c.name << (beside ? " beside a move" : "");
            }
            run->removeFromParent();
        }
}

// Stopped in the frame its tween ends, by a call-back run before it (the runner
// never steps it again) or after it (the runner has taken its sequence on first).
TEST_F(EngineTest, AnActionStoppedInTheFrameItsSequenceGoesOn) {
    for (const bool stopperFirst : {true, false}) {
        auto make = [] { return act::repeatForever(act::seq(act::moveBy(0.5f, {50, 0}), act::scaleTo(0.5f, 2))); };
        Node* stopper = Node::create();
        Node* target = Node::create();
        layer->addChild(stopper);
        layer->addChild(target);
        auto stop = [] (Node* t) { return act::seq(act::delay(0.5f), act::callFunc([t] { t->stopAllActions(); })); };
        if (stopperFirst) stopper->runAction(stop(target));
        target->runAction(make());
        if (!stopperFirst) stopper->runAction(stop(target));
        Ptr<Node> byHand(Node::create());
        ActionPtr own = make();
        own->start(byHand.get());
        const size_t live = director().liveActions();
        int f = 0;
        for (; target->numberOfRunningActions() > 0 && f < 60; ++f) {
            frames(1);
            if (target->numberOfRunningActions() > 0 || !stopperFirst) own->step(kFrame);
        }
        EXPECT_EQ(f, 30) << (stopperFirst ? "stopper first" : "stopper after");
        // Where the move ended and the scale took its first step, or the frame before.
        EXPECT_EQ(target->getPosition(), byHand->getPosition()) << (stopperFirst ? "stopper first" : "stopper after");
        EXPECT_EQ(target->getScaleX(), byHand->getScaleX()) << (stopperFirst ? "stopper first" : "stopper after");
        EXPECT_EQ(stopperFirst, target->getPositionX() < 50);
        const Vec2 where = target->getPosition();
        const float scale = target->getScaleX();
        frames(30);
        EXPECT_EQ(target->getPosition(), where);
        EXPECT_EQ(target->getScaleX(), scale);
        EXPECT_EQ(director().liveActions(), live - 2);
        stopper->removeFromParent();
        target->removeFromParent();
    }
}

// A call-back runs where its action stands in the order run: the nodes whose
// actions were run after it have not moved yet in that frame, those before it have.
TEST_F(EngineTest, ACallBackSeesTheFrameUpToItsOwnActionAndNoFurther) {
    Node* before = Node::create();
    Node* after = Node::create();
    Node* caller = Node::create();
    for (Node* n : {before, caller, after}) layer->addChild(n);
    before->runAction(act::moveBy(2, {600, 0}));
    Vec2 seenBefore, seenAfter;
    bool seen = false;
    caller->runAction(act::seq(act::delay(0.5f), act::callFunc([&] {
        seenBefore = before->getPosition();
        seenAfter = after->getPosition();
        seen = true;
    })));
    after->runAction(act::moveBy(2, {0, 600}));
    for (int f = 0; f < 40 && !seen; ++f) {
        const Vec2 afterWas = after->getPosition();
        frames(1);
        if (!seen) continue;
        EXPECT_EQ(seenBefore, before->getPosition());  // moved this frame already
        EXPECT_EQ(seenAfter, afterWas);                // as the frame before left it
        EXPECT_NE(seenAfter, after->getPosition());
    }
    EXPECT_TRUE(seen);
}

TEST_F(EngineTest, ActionsStoppedAndStartedFromACallBackInTheMiddleOfAFrame) {
    std::vector<Node*> nodes;
    std::vector<Action*> moves;
    for (int i = 0; i < 6; ++i) {
        nodes.push_back(Node::create());
        layer->addChild(nodes.back());
        // runAction hands back the action, and the tests use that pointer as a handle for
        // stopAction. Here moves[i] belongs to nodes[i], an order the indices further down rely
        // on.
        moves.push_back(nodes.back()->runAction(act::moveBy(1, {60, 0})));
    }
    // Half way, a call-back stops one node stepped before it and one after it, and starts an action.
    Node* boss = Node::create();
    layer->addChild(boss);
    // Fires in frame 30, with the director in the middle of stepping actions, so its list both
    // shrinks and grows during the walk.
    boss->runAction(act::seq(act::delay(0.5f), act::callFunc([&] {
        nodes[1]->stopAllActions();
        nodes[4]->stopAction(moves[4]);
        nodes[1]->runAction(act::moveBy(1, {0, 60}));
    })));
    // These become moves[6] to moves[8]. They run on nodes[5] beside its own moves[5], so that one
    // of several actions on a node can be stopped later without the rest.
    for (int i = 0; i < 3; ++i) moves.push_back(nodes[5]->runAction(act::moveBy(1, {0, 30})));
    frames(30);
    // Six moves less the two stopped is four; the sequence on boss ended with its callback and no
    // longer counts.
    EXPECT_EQ(director().liveActions(), 4u + 3u + 1u);  // four moves, three more on the last node, the new move
    EXPECT_NEAR(nodes[1]->getPositionX(), 30, 0.01);
    EXPECT_FLOAT_EQ(nodes[1]->getPositionY(), 0);  // the new move waits for the next frame
    frames(1);
    // One frame of the new move, 60 units a second over 60 frames.
    EXPECT_NEAR(nodes[1]->getPositionY(), 1, 0.01);
    EXPECT_NEAR(nodes[4]->getPositionX(), 30, 0.01);
    // Records closed up after the stops: the survivors still answer to their own actions.
    nodes[5]->stopAction(moves[7]);
    // Stopped after 31 frames at one unit each, so the node stays at 31 whatever happens to its
    // neighbours.
    nodes[0]->stopAction(moves[0]);
    frames(29);
    EXPECT_NEAR(nodes[0]->getPositionX(), 31, 0.01);
    // An untouched move has to finish its full 60, which shows that closing the gaps lost no
    // running action.
    EXPECT_NEAR(nodes[2]->getPositionX(), 60, 0.01);
    EXPECT_NEAR(nodes[4]->getPositionX(), 30, 0.01);
    EXPECT_NEAR(nodes[5]->getPositionY(), 30 + 30 + 31 * 0.5f, 0.01);  // two moves whole, one stopped after 31 frames
    // The new move began in frame 31, so by frame 60 it has had 30 steps.
    EXPECT_NEAR(nodes[1]->getPositionY(), 30, 0.01);
}

TEST(Boxes, BoxInParentSpaceFromPositionAnchorSizeScaleAndRotation) {
    struct Case {
        Vec2 pos, anchor;
        Size size;
        float sx, sy, rot;
        Rect expected;
    };
    // Without rotation, the corner is position minus anchor times scaled size: anchor (0.5, 1) on
    // 40 x 20 at (100, 100) gives (80, 80). Scale (2, 0.5) makes 80 x 10 around the origin. At 90
    // degrees width and height swap. At 45 degrees about its corner, a 10 x 10 box spans 14.1421
    // and reaches 7.0711 below the anchor. Scale 0 leaves an empty box at the position.
    const Case cases[] = {
        {{100, 100}, {0.5f, 0.5f}, {40, 20}, 1, 1, 0, {80, 90, 40, 20}},
        {{100, 100}, {0, 0}, {40, 20}, 1, 1, 0, {100, 100, 40, 20}},
        {{100, 100}, {0.5f, 1}, {40, 20}, 1, 1, 0, {80, 80, 40, 20}},
        {{0, 0}, {0.5f, 0.5f}, {40, 20}, 2, 0.5f, 0, {-40, -5, 80, 10}},
        {{0, 0}, {0.5f, 0.5f}, {40, 20}, 1, 1, 90, {-10, -20, 20, 40}},
        {{0, 0}, {0, 0}, {10, 10}, 1, 1, 45, {0, -7.0711f, 14.1421f, 14.1421f}},
        {{5, 5}, {0.5f, 0.5f}, {10, 10}, 0, 0, 0, {5, 5, 0, 0}},
    };
    for (const Case& c : cases) {
        Ptr<Node> n(make<Node>());
        n->setPosition(c.pos);
        n->setAnchorPoint(c.anchor);
        n->setContentSize(c.size);
        n->setScale(c.sx, c.sy);
        n->setRotation(c.rot);
        const Rect r = n->getBoundingBox();
        EXPECT_NEAR(r.minX(), c.expected.minX(), 1e-3);
        EXPECT_NEAR(r.minY(), c.expected.minY(), 1e-3);
        EXPECT_NEAR(r.size.width, c.expected.size.width, 1e-3);
        EXPECT_NEAR(r.size.height, c.expected.size.height, 1e-3);
    }
    // No director steps frames in this test, so the pool is emptied by hand.
    drainAutoreleasePool();
}

TEST(Boxes, ABoxIgnoresTheScaleOfItsParent) {
    Ptr<Node> parent(make<Node>());
    Ptr<Node> child(make<Node>());
    parent->setScale(0);
    parent->addChild(child.get());
    child->setContentSize({10, 10});
    child->setPosition(366, 194);
    // The box is expressed in the parent's space, so a parent scaled to nothing makes no
    // difference to it.
    EXPECT_TRUE(child->getBoundingBox().containsPoint({366, 194}));
    // World space does include the parent's scale: each point of the child collapses onto the
    // parent's origin.
    EXPECT_EQ(child->convertToWorldSpace({5, 5}), Vec2(0, 0));
    drainAutoreleasePool();
}

TEST(Boxes, TouchingEdgesOverlapAndAGapDoesNot) {
    // Boxes are closed on all sides: a shared edge or corner counts as contact, and any gap beyond
    // it does not.
    const Rect a(0, 0, 10, 10);
    EXPECT_TRUE(a.intersects(Rect(10, 0, 5, 5)));
    EXPECT_TRUE(a.intersects(Rect(10, 10, 5, 5)));   // a corner
    EXPECT_FALSE(a.intersects(Rect(10.01f, 0, 5, 5)));
    EXPECT_TRUE(a.containsPoint({10, 10}));
    EXPECT_FALSE(a.containsPoint({10, 10.001f}));
}

// ---------------------------------------------------------------- scene stack
TEST_F(EngineTest, APushedSceneSuspendsTheOneBelowWhichResumesWhereItStood) {
    Node* n = Node::create();
    layer->addChild(n);
    // 60 units a second, so after the first 60 frames the node is half way and the timer has fired
    // 10 times.
    n->runAction(act::moveTo(2, {120, 0}));
    int ticks = 0;
    layer->schedule("tick", [&](float) { ++ticks; }, 0.1f);
    frames(60);
    Scene* popup = Scene::create();
    popup->addChild(Layer::create());
    director().pushScene(popup);
    frames(1);  // the push takes effect at the end of this frame
    // Read after the push has taken effect, because the lower scene still ran during that last
    // frame.
    const float x = n->getPositionX();
    const int t = ticks;
    // Five seconds under the pop-up, longer than the rest of the move, so a scene that kept
    // running would be at its end by now.
    frames(300);
    EXPECT_FLOAT_EQ(n->getPositionX(), x);
    EXPECT_EQ(ticks, t);
    director().popScene();
    // The pop also waits for the end of its frame, and the lower scene does not advance in it.
    frames(1);
    EXPECT_EQ(director().getRunningScene(), scene);
    // The scene has run 61 frames of its own so far; these 59 make 120, the full 2 s of the move
    // and 20 ticks of 0.1 s.
    frames(59);
    EXPECT_NEAR(n->getPositionX(), 120, 0.01);
    EXPECT_EQ(ticks, 20);
}

// A layer that replaces its own scene from its touch handler and keeps using itself after.
class SelfReplacingLayer : public Layer {
public:
    static SelfReplacingLayer* create() { return createWithInit<SelfReplacingLayer>(); }
    ~SelfReplacingLayer() override { ++destroyed; }
    // Static, so that the count survives the layer it is counting.
    static inline int destroyed = 0;
    bool onTouchBegan(const Touch&) override {
        Scene* next = Scene::create();
        next->addChild(Layer::create());
        // This only files the request. The switch is made after input has been handled, which is
        // why the members can still be touched below.
        director().replaceScene(next);
        touches_ += 1;  // still alive: released only after the handler returns
        setPosition(1, 1);
        return true;
    }
    int touches_ = 0;
};

TEST_F(EngineTest, ASceneReplacedFromItsOwnHandlerIsReleasedAfterTheFrame) {
    Scene* s = Scene::create();
    auto* l = SelfReplacingLayer::create();
    l->registerTouchHandlers();
    s->addChild(l);
    director().replaceScene(s);
    // The replacement becomes the running scene at the end of this frame, and only then can its
    // layer be given touches.
    frames(1);
    director().queueTouchBegan({10, 10});
    director().queueTouchEnded({10, 10});
    frames(1);
    EXPECT_NE(director().getRunningScene(), s);
    EXPECT_EQ(l->destroyed, 1);  // released at the end of the frame
    // Replacing swaps the top scene and does not add to the stack.
    EXPECT_EQ(director().stackDepth(), 1u);
}

TEST_F(EngineTest, ATransitionBuildsTheNewSceneAtOnceAndDropsInputWhileItPlays) {
    Scene* next = Scene::create();
    Layer* l = Layer::create();
    next->addChild(l);
    int ticks = 0, touches = 0;
    l->schedule("tick", [&](float) { ++ticks; }, 0);
    TouchListener tl;
    // Counts the touch and claims it in a single expression, since the incremented count is above
    // 0.
    tl.began = [&](const Touch&) { return ++touches > 0; };
    director().addTouchListener(l, tl);
    // The new scene is wrapped in a one-second transition, and its layer's timer and listener are
    // already registered at this point.
    director().replaceScene(fadeTransition(1, next));
    // The request takes effect at the end of this frame, so the transition starts here.
    frames(1);
    EXPECT_TRUE(director().isTransitioning());
    director().queueTouchBegan({1, 1});
    // Well inside the one second of the transition, so the touch queued above is handled while it
    // is still playing.
    frames(10);
    EXPECT_EQ(touches, 0);
    EXPECT_GT(ticks, 5);  // runs under the transition
    // With the ten before, 60 frames: the full second of the transition.
    frames(50);
    EXPECT_FALSE(director().isTransitioning());
    EXPECT_EQ(touches, 0) << "the touch during the transition is not delivered after it";
    director().queueTouchBegan({1, 1});
    director().queueTouchEnded({1, 1});
    // The same touch now gets through, so the silence before came from the transition and not from
    // a listener that was never active.
    frames(1);
    EXPECT_EQ(touches, 1);
}

TEST_F(EngineTest, OnceASceneChangeIsAskedForTheRestOfTheFramesInputGoesNowhere) {
    int keys = 0, touches = 0;
    Scene* next = Scene::create();
    next->addChild(Layer::create());
    KeyListener kl;
    kl.released = [&](KeyCode) {
        // The count shows whether a second release is still delivered once the scene change below
        // has been asked for.
        ++keys;
        director().replaceScene(next);
    };
    director().addKeyListener(layer, kl);
    TouchListener tl;
    tl.began = [&](const Touch&) { return ++touches > 0; };
    director().addTouchListener(layer, tl);
    director().queueKeyReleased(KeyCode::Back);
    // Without the cut-off this second release would run the handler again and ask for the same
    // scene twice, and the touch after it would act on a scene about to leave.
    director().queueKeyReleased(KeyCode::Back);
    director().queueTouchBegan({1, 1});
    director().queueTouchEnded({1, 1});
    frames(1);
    EXPECT_EQ(keys, 1);
    EXPECT_EQ(touches, 0);
    EXPECT_EQ(director().getRunningScene(), next);
    // Input of the next frame reaches the new scene as ever.
    int nextTouches = 0;
    TouchListener nl;
    nl.began = [&](const Touch&) { return ++nextTouches > 0; };
    // childAt(0) is the layer added above, now part of the running scene.
    director().addTouchListener(next->childAt(0), nl);
    director().queueTouchBegan({1, 1});
    director().queueTouchEnded({1, 1});
    frames(1);
    EXPECT_EQ(nextTouches, 1);
}

TEST_F(EngineTest, APushWhileAPushIsPendingIsNotMadeTwice) {
    auto popUp = [] {
        Scene* s = Scene::create();
        s->addChild(Layer::create());
        return s;
    };
    // Two timers of one frame, each asking for the pop-up.
    for (const char* key : {"first", "second"}) layer->scheduleOnce(key, [&](float) { director().pushScene(popUp()); }, 0.1f);
    // Both timers are due in frame 6. Each builds its own pop-up and asks for it, but the second
    // request finds the first still pending and is dropped.
    frames(7);
    EXPECT_EQ(director().stackDepth(), 2u);
    int pushes = 0;
    // Adds 1 for each trace line that reports a push, so the check covers what was carried out and
    // not just the final depth.
    for (const std::string& l : trace) pushes += l.find(" scene push ") != std::string::npos;
    EXPECT_EQ(pushes, 1);
    // Once made, the next push is a push again.
    director().pushScene(popUp());
    frames(1);
    // The guard lasts only until the pending push is made; it does not block a pop-up on top of a
    // pop-up.
    EXPECT_EQ(director().stackDepth(), 3u);
}

TEST_F(EngineTest, ReplacingTheWholeStackLeavesOneScene) {
    for (int i = 0; i < 3; ++i) {
        Scene* s = Scene::create();
        s->addChild(Layer::create());
        director().pushScene(s);
        // Each push needs a frame of its own: a push asked for while another is pending is not
        // made, and the depth would not reach four.
        frames(1);
    }
    EXPECT_EQ(director().stackDepth(), 4u);
    Scene* only = Scene::create();
    only->addChild(Layer::create());
    // Three pushed scenes and the first one give way together, the suspended ones included.
    director().replaceWholeStack(only);
    frames(1);
    EXPECT_EQ(director().stackDepth(), 1u);
    EXPECT_EQ(director().getRunningScene(), only);
}

TEST_F(EngineTest, StoppedFrameLoopRunsNothing) {
    int ticks = 0;
    layer->schedule("t", [&](float) { ++ticks; }, 0);
    director().stopAnimation();
    frames(10);
    director().startAnimation();
    frames(10);
    EXPECT_EQ(ticks, 10);
}

#if ENG_CHECKS  // the engine's checks: on in the debug and sanitizer builds
// A frame stepped from inside a frame would walk the timers, actions and
// listeners the outer frame is walking: the engine's checks stop it at once.
TEST_F(EngineTest, AFrameSteppedFromInsideAFrameIsStoppedByTheEnginesChecks) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* from;
        std::function<void(Layer*)> arm;
    };
    const Case cases[] = {
        {"a timer", [](Layer* l) { l->scheduleOnce("again", [](float) { director().stepFrame(kFrame); }, 0); }},
        {"an action", [](Layer* l) { l->runAction(act::callFunc([] { director().stepFrame(kFrame); })); }},
        {"a touch listener",
         [](Layer* l) {
             director().addTouchListener(l, {[](const Touch&) { return director().stepFrame(kFrame); }, {}, {}, {}});
             director().queueTouchBegan({10, 10});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        EXPECT_DEATH(
            {
                c.arm(layer);
                frames(2);
            },
            "engine check failed: !s.inFrame");
    }
    // The same frames stepped one after the other are no fault.
    int fired = 0;
    layer->schedule("tick", [&](float) { ++fired; }, 0);
    frames(3);
    EXPECT_EQ(fired, 3);
}
#endif

// ---------------------------------------------------------------- input
TEST_F(EngineTest, OnlyClaimingListenersGetMovedAndEndedAndPausedOnesGetNothing) {
    std::string log;
    Node* a = Node::create();
    Node* b = Node::create();
    layer->addChild(a);
    layer->addChild(b);
    TouchListener la{[&](const Touch&) { log += "A"; return true; }, [&](const Touch&) { log += "a"; },
                     [&](const Touch&) { log += "x"; }, nullptr};
    TouchListener lb{[&](const Touch&) { log += "B"; return false; }, [&](const Touch&) { log += "b"; },
                     [&](const Touch&) { log += "y"; }, nullptr};
    director().addTouchListener(a, la);
    director().addTouchListener(b, lb);
    KeyListener kl{[&](KeyCode) { log += "K"; }};
    director().addKeyListener(a, kl);
    director().addKeyListener(b, KeyListener{[&](KeyCode) { log += "L"; }});  // a key reaches every listener
    director().queueTouchBegan({1, 1});
    director().queueTouchBegan({5, 5});  // the same finger reported down again begins nothing
    director().queueTouchMoved({2, 2});
    director().queueTouchEnded({2, 2});
    director().queueKeyReleased(KeyCode::Back);
    frames(1);
    EXPECT_EQ(log, "ABaxKL");
    log.clear();
    a->pauseInput();
    director().queueTouchBegan({1, 1});
    director().queueTouchEnded({1, 1});
    director().queueKeyReleased(KeyCode::Back);
    frames(1);
    EXPECT_EQ(log, "BL");
}

// Two listeners side by side, each claiming the fingers that come down on its half.
TEST_F(EngineTest, FingersAreDispatchedOneByOneEachToTheListenersThatClaimedIt) {
    std::string log;
    auto listener = [&](char name, bool left) {
        Node* n = Node::create();
        layer->addChild(n);
        auto say = [&log, name](const char* what, const Touch& t) {
            log += std::string(1, name) + what + std::to_string(t.id) + "@" + std::to_string(int(t.location.x)) + "/" +
                   std::to_string(int(t.start.x)) + " ";
        };
        TouchListener l;
        l.began = [say, left](const Touch& t) {
            if ((t.location.x < 500) != left) return false;
            say("+", t);
            return true;
        };
        l.moved = [say](const Touch& t) { say("~", t); };
        l.ended = [say](const Touch& t) { say("-", t); };
        director().addTouchListener(n, l);
    };
    listener('L', true);
    listener('R', false);
    // A thumb rests on the left; the other hand taps twice on the right, then the thumb moves and lifts.
    director().queueTouchBegan({100, 1}, 0);
    director().queueTouchBegan({700, 1}, 1);
    director().queueTouchMoved({710, 1}, 1);
    director().queueTouchEnded({720, 1}, 1);
    director().queueTouchBegan({800, 1}, 1);
    director().queueTouchEnded({800, 1}, 1);
    frames(1);
    EXPECT_EQ(director().fingersDown(), 1u);
    director().queueTouchMoved({120, 1}, 0);
    director().queueTouchEnded({130, 1}, 0);
    frames(1);
    EXPECT_EQ(log, "L+0@100/100 R+1@700/700 R~1@710/700 R-1@720/700 R+1@800/800 R-1@800/800 L~0@120/100 L-0@130/100 ");
    EXPECT_FALSE(director().isTouchDown());
}

TEST_F(EngineTest, ABeganForAFingerDownAndAMoveOrEndOfAFingerNotDownGoNowhere) {
    std::string log;
    TouchListener l{[&](const Touch& t) { log += "+" + std::to_string(t.id); return true; },
                    [&](const Touch& t) { log += "~" + std::to_string(t.id); },
                    [&](const Touch& t) { log += "-" + std::to_string(t.id); }, nullptr};
    director().addTouchListener(layer, l);
    director().queueTouchMoved({1, 1}, 3);
    director().queueTouchEnded({1, 1}, 3);
    director().queueTouchBegan({1, 1}, 2);
    director().queueTouchBegan({5, 5}, 2);
    director().queueTouchEnded({5, 5}, 2);
    director().queueTouchEnded({5, 5}, 2);
    frames(1);
    EXPECT_EQ(log, "+2-2");
}

// ---------------------------------------------------------------- widgets
class WidgetTest : public EngineTest {
protected:
    WidgetTest() {
        view = ScrollView::create();
        view->setContentSize({1024, 768});
        // The strip is 4150 wide behind a window of 1024, so its x can run from 0 down to 1024 -
        // 4150 = -3126. The heights are equal, so there is nothing to scroll vertically.
        view->setInnerContainerSize({4150, 768});
        layer->addChild(view);
        button = Button::create("Level_View_1.png");  // a 64 x 64 placeholder here
        // In the middle of the window. With the 64 x 64 picture the button covers x 480 to 544 and
        // y 352 to 416, which the touches below are measured against.
        button->setPosition(512, 384);
        // Placed in the inner container, so it travels with the strip when that scrolls.
        view->addToContainer(button);
        button->addTouchEventListener([this](Ref*, TouchEventType t) { events.push_back(t); });
        frames(1);
    }
    ScrollView* view = nullptr;
    Button* button = nullptr;
    std::vector<TouchEventType> events;
};

TEST_F(WidgetTest, ATapOnAButtonEndsOnIt) {
    director().queueTouchBegan({512, 384});
    director().queueTouchEnded({512, 384});
    frames(1);
    // Both phases are queued within one frame and still arrive as two events, in order.
    EXPECT_EQ(events, (std::vector{TouchEventType::Began, TouchEventType::Ended}));
}

// A hidden button takes no touch, in the strip or on its own.
TEST_F(WidgetTest, AHiddenButtonIsNotPressed) {
    Button* alone = Button::create("Level_View_2.png");
    alone->setPosition(100, 100);
    layer->addChild(alone);
    int aloneEvents = 0;
    alone->addTouchEventListener([&](Ref*, TouchEventType) { ++aloneEvents; });
    frames(1);
    button->setVisible(false);
    alone->setVisible(false);
    for (Vec2 p : {Vec2{512, 384}, Vec2{100, 100}}) {
        director().queueTouchBegan(p);
        director().queueTouchEnded(p);
        frames(1);
    }
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(aloneEvents, 0);
    alone->setVisible(true);
    director().queueTouchBegan({100, 100});
    director().queueTouchEnded({100, 100});
    frames(1);
    EXPECT_EQ(aloneEvents, 2);  // began, ended: shown again, it answers
}

TEST_F(WidgetTest, ATouchThatScrollsReachesTheButtonAsCancelled) {
    director().queueTouchBegan({512, 384});
    // Eleven moves of 20 to the left, from 500 to 300, more than enough for the view to take the
    // touch as a drag.
    for (int x = 500; x >= 300; x -= 20) director().queueTouchMoved({float(x), 384});
    director().queueTouchEnded({300, 384});
    frames(1);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), TouchEventType::Cancelled);
    // Code that acts on Ended must not be triggered by a drag that merely began on the button.
    EXPECT_EQ(std::count(events.begin(), events.end(), TouchEventType::Ended), 0);
    // 300 - 512 = -212: the strip follows the finger from where it went down, including the
    // distance covered before the drag was recognised.
    EXPECT_NEAR(view->getInnerContainer()->getPositionX(), -212, 0.01);
}

TEST_F(WidgetTest, AReleaseOutsideTheButtonIsCancelled) {
    director().queueTouchBegan({512, 384});
    director().queueTouchMoved({512, 420});  // vertical: no scroll on a horizontal strip
    director().queueTouchEnded({512, 420});
    frames(1);
    ASSERT_FALSE(events.empty());
    // The button's top edge is at 384 + 32 = 416, so 420 is just outside and the release does not
    // count as a tap.
    EXPECT_EQ(events.back(), TouchEventType::Cancelled);
}

TEST_F(WidgetTest, AutoScrollGlidesToTheRightEndAndDraggingStaysInBounds) {
    // Four seconds with the glide slowing towards its end.
    view->scrollToRight(4, true);
    frames(120);
    const float half = view->getInnerContainer()->getPositionX();
    EXPECT_LT(half, -3126.f / 2);  // slows down: more than half the way in half the time
    // 241 frames in total, one more than 4 s needs, so that rounding cannot leave the glide
    // unfinished.
    frames(121);
    EXPECT_FLOAT_EQ(view->getInnerContainer()->getPositionX(), 1024 - 4150);
    director().queueTouchBegan({100, 300});
    // Pulls the strip 900 to the right, to about -2226, well within its range.
    director().queueTouchMoved({1000, 300});
    director().queueTouchMoved({1000, 300});
    director().queueTouchEnded({1000, 300});
    frames(1);
    director().queueTouchBegan({1000, 300});
    // The finger goes from 1000 down to -1000. Followed fully, that would carry the strip from
    // about -2226 to -4226, past its right end at -3126, so the view has to hold it there.
    for (int i = 0; i < 5; ++i) director().queueTouchMoved({1000.f - float(i) * 500, 300});
    director().queueTouchEnded({0, 300});
    frames(1);
    EXPECT_GE(view->getInnerContainer()->getPositionX(), 1024 - 4150);
    EXPECT_LE(view->getInnerContainer()->getPositionX(), 0);
}

// A second finger on a strip or a button a first finger holds is not theirs;
// a finger whose end they never saw (the layer paused meanwhile) holds nothing.
TEST_F(WidgetTest, AStripAndAButtonFollowOneFingerAtATime) {
    director().queueTouchBegan({512, 384}, 0);
    director().queueTouchBegan({800, 300}, 1);
    for (int x = 780; x >= 300; x -= 40) director().queueTouchMoved({float(x), 300}, 1);
    director().queueTouchEnded({300, 300}, 1);
    director().queueTouchEnded({512, 384}, 0);
    frames(1);
    EXPECT_EQ(events, (std::vector{TouchEventType::Began, TouchEventType::Ended}));
    EXPECT_FLOAT_EQ(view->getInnerContainer()->getPositionX(), 0) << "the second finger scrolled";

    events.clear();
    director().queueTouchBegan({512, 384}, 0);
    frames(1);
    view->pauseInput();
    director().queueTouchEnded({512, 384}, 0);
    frames(1);
    view->resumeInput();
    director().queueTouchBegan({512, 384}, 1);
    director().queueTouchEnded({512, 384}, 1);
    frames(1);
    EXPECT_EQ(events, (std::vector{TouchEventType::Began, TouchEventType::Cancelled, TouchEventType::Began,
                                   TouchEventType::Ended}));
}

TEST_F(EngineTest, AButtonOnItsOwnFollowsOneFingerAtATime) {
    Button* b = Button::create("Jump.png");  // a 64 x 64 placeholder
    b->setPosition(100, 100);
    layer->addChild(b);
    std::vector<TouchEventType> events;
    b->addTouchEventListener([&](Ref*, TouchEventType t) { events.push_back(t); });
    frames(1);
    director().queueTouchBegan({100, 100}, 0);
    director().queueTouchBegan({110, 110}, 1);
    director().queueTouchEnded({110, 110}, 1);
    director().queueTouchMoved({100, 300}, 0);  // off it: the second finger still on it does not press it
    director().queueTouchEnded({100, 300}, 0);
    frames(1);
    EXPECT_EQ(events, (std::vector{TouchEventType::Began, TouchEventType::Moved, TouchEventType::Cancelled}));
    events.clear();
    director().queueTouchBegan({100, 100}, 0);
    frames(1);
    b->pauseInput();
    director().queueTouchEnded({100, 100}, 0);
    frames(1);
    b->resumeInput();
    director().queueTouchBegan({100, 100}, 1);
    director().queueTouchEnded({100, 100}, 1);
    frames(1);
    EXPECT_EQ(events, (std::vector{TouchEventType::Began, TouchEventType::Began, TouchEventType::Ended}));
}

TEST_F(EngineTest, ProgressBarShowsItsPercentageGrowingFromTheMidpoint) {
    Sprite* s = Sprite::create("bar.png");  // 64 x 64 placeholder
    ProgressBar* bar = ProgressBar::create(s);
    bar->setType(ProgressType::Bar);
    layer->addChild(bar);
    // The change rate picks the axis and the midpoint the side to grow from: here along x from the
    // left edge, so half of 64 is 32 wide at full height.
    bar->setMidpoint({0, 1});
    bar->setBarChangeRate({1, 0});
    bar->setPercentage(50);
    Rect r = bar->visibleRect();
    EXPECT_FLOAT_EQ(r.minX(), 0);
    EXPECT_FLOAT_EQ(r.size.width, 32);
    EXPECT_FLOAT_EQ(r.size.height, 64);
    // Now along y from the bottom, with the width left whole. The x of the midpoint has no effect
    // on an axis that does not change.
    bar->setMidpoint({1, 0});
    bar->setBarChangeRate({0, 1});
    r = bar->visibleRect();
    EXPECT_FLOAT_EQ(r.minY(), 0);
    EXPECT_FLOAT_EQ(r.size.height, 32);
    EXPECT_FLOAT_EQ(r.size.width, 64);
    // Values above 100 are cut to 100 when set.
    bar->setPercentage(150);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 100);
    bar->setPercentage(0);
    bar->runAction(act::seq(act::delay(0.5f), act::progressFromTo(2, 0, 100)));
    // 1.5 s less the 0.5 s delay is one second into a two-second run from 0 to 100.
    frames(90);
    EXPECT_NEAR(bar->getPercentage(), 50, 0.01);
    frames(60);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 100);
}

// ---------------------------------------------------------------- services
TEST_F(EngineTest, AMissingPictureIsAPlaceholderWithOneWarning) {
    Sprite* a = Sprite::create("nothing.png");
    // The same missing name a second time still gives a usable sprite, but must add no second
    // warning.
    Sprite* b = Sprite::create("nothing.png");
    EXPECT_EQ(a->getContentSize(), kPlaceholderSize);
    EXPECT_EQ(b->getContentSize(), kPlaceholderSize);
    const auto warnings = std::count_if(trace.begin(), trace.end(), [](const std::string& l) {
        return l.find("warning missing-asset \"nothing.png\"") != std::string::npos;
    });
    EXPECT_EQ(warnings, 1);
}

// What the game asks of the sound reaches the platform's mixer as asked: the
// loop of the music and of a looping effect, the volume, pan and gain.
TEST(Audio, TheFrontHandsEveryRequestToTheBackendAsAsked) {
    struct Heard : AudioBackend {
        void playMusic(const std::string& path, bool loop) override { calls.push_back("music " + path + (loop ? " loop" : "")); }
        void setMusicVolume(float v) override { calls.push_back("volume " + shortNumber(v)); }
        unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override {
            calls.push_back("effect " + path + (loop ? " loop " : " ") + shortNumber(pitch) + " " + shortNumber(pan) + " " +
                            shortNumber(gain));
            return 7;
        }
        void stopAllEffects() override { calls.push_back("stop"); }
        std::vector<std::string>& calls;
        explicit Heard(std::vector<std::string>& c) : calls(c) {}
    };
    std::vector<std::string> calls;
    headless::Options o;
    o.assetsRoot = "sounds";
    PlatformParts parts = headless::parts(o);
    parts.audio = std::make_unique<Heard>(calls);
    Engine engine(std::move(parts));
    audio().playBackgroundMusic("bg.mp3", true);
    audio().playBackgroundMusic("once.mp3", false);
    audio().setBackgroundMusicVolume(0.3f);
    EXPECT_EQ(audio().playEffect("mix.mp3", true, 1, -0.5f, 0.8f), 7u);
    audio().playEffect("tap.mp3", false, 1, 0, 1);
    audio().stopAllEffects();
    EXPECT_EQ(calls, (std::vector<std::string>{"music sounds/bg.mp3 loop", "music sounds/once.mp3", "volume 0.3",
                                               "effect sounds/mix.mp3 loop 1 -0.5 0.8", "effect sounds/tap.mp3 1 0 1",
                                               "stop"}));
}

// Names from code and data files stay inside the assets folder, even where a
// file of that name lies outside it.
TEST(Assets, NamesThatLeaveTheAssetsFolderAreRefused) {
    namespace fs = std::filesystem;
    const testkit::TempDir dir;
    const fs::path picture = fs::path(PLAYDAY_TEST_DATA) / ".." / ".." / "assets" / "Icon-29.png";
    // Without this source picture the copies below would fail for a reason that has nothing to do
    // with names.
    ASSERT_TRUE(fs::exists(picture));
    // "sub" must really exist, or "sub/../../outside.png" would fail as a missing path and not
    // because it leaves the folder.
    fs::create_directories(dir.path() / "assets" / "sub");
    // A valid picture at the spot the refused names lead to, so their refusal cannot be explained
    // by a missing file.
    fs::copy_file(picture, dir.path() / "outside.png");
    fs::copy_file(picture, dir.path() / "assets" / "inside.png");
    headless::Options o;
    o.assetsRoot = (dir.path() / "assets").string();
    PlatformParts parts = headless::parts(o);
    std::vector<std::string> trace;
    parts.traceSink = [&](const std::string& line) { trace.push_back(line); };
    parts.errorSink = [](const std::string&) {};
    // Declared after the trace vector its sink writes to, so it is destroyed first and the sink
    // stays valid until then.
    Engine engine(std::move(parts));

    const PictureInfo inside = assets().picture("inside.png");
    EXPECT_FALSE(inside.placeholder);
    // The real picture is 29 x 29 and the placeholder 64 x 64, so the size alone tells which one
    // came back.
    EXPECT_EQ(inside.size, Size(29, 29));
    // Three ways out: straight up, down into a subfolder and up twice, and an absolute path.
    for (const std::string& name : {std::string("../outside.png"), std::string("sub/../../outside.png"),
                                    (dir.path() / "outside.png").string()}) {
        SCOPED_TRACE(name);
        const PictureInfo p = assets().picture(name);
        EXPECT_TRUE(p.placeholder);
        EXPECT_EQ(p.size, kPlaceholderSize);
        std::string bytes;
        EXPECT_FALSE(assets().readFile(name, bytes));
        EXPECT_EQ(bytes, "");
        // The picture call and the readFile call ask for the same name, and together they may give
        // only one warning.
        EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                                [&](const std::string& l) { return l.find("warning missing-asset \"" + name + "\"") != std::string::npos; }),
                  1);
    }
}

// Only regular files are read: a FIFO named as an asset is refused at once (it would
// block a plain read for ever), a file over the limit is said to be too large.
TEST(Assets, OnlyRegularFilesOfAllowedSizeAreReadEachRefusalSaidOnceWithItsReason) {
    namespace fs = std::filesystem;
    const testkit::TempDir dir;
    const fs::path picture = fs::path(PLAYDAY_TEST_DATA) / ".." / ".." / "assets" / "Icon-29.png";
    fs::copy_file(picture, dir.path() / "icon.png");
    // A link to a regular file is accepted: what counts is the file at its end. The link to the
    // FIFO below is refused by the same rule.
    fs::create_symlink(dir.path() / "icon.png", dir.path() / "link.png");
    ASSERT_EQ(mkfifo((dir / "fifo.png").c_str(), 0600), 0);
    fs::create_symlink(dir.path() / "fifo.png", dir.path() / "link-to-fifo.png");
    fs::create_directories(dir.path() / "folder.png");
    { std::ofstream(dir / "huge.png"); }
    // 64 << 20 is 67108864 bytes, so this file is a single byte over the limit, the 67108865
    // quoted in the expected warning.
    fs::resize_file(dir.path() / "huge.png", (64u << 20) + 1);  // sparse: no disk used
    { std::ofstream(dir / "empty.png"); }

    struct Case {
        const char* file;
        // Two separate outcomes: whether the bytes can be read, and whether they make a picture.
        // The empty file differs in them, since reading its zero bytes succeeds but they are no
        // PNG.
        bool read, picture;
        std::string warning;  // the one warning, if any, for reading it and then asking for it as a picture
    };
    const Case cases[] = {
        {"icon.png", true, true, ""},
        {"link.png", true, true, ""},
        {"empty.png", true, false, "bad-asset \"empty.png\" not a PNG file"},
        {"fifo.png", false, false, "bad-asset \"fifo.png\" not a regular file"},
        {"link-to-fifo.png", false, false, "bad-asset \"link-to-fifo.png\" not a regular file"},
        {"folder.png", false, false, "bad-asset \"folder.png\" not a regular file"},
        {"huge.png", false, false, "bad-asset \"huge.png\" too large: 67108865 bytes, over the 64 MiB an asset may have"},
        {"absent.png", false, false, "missing-asset \"absent.png\""},
    };
    headless::Options o;
    o.assetsRoot = dir.str();
    PlatformParts parts = headless::parts(o);
    std::vector<std::string> warnings;
    parts.traceSink = [&](const std::string& line) {
        // Keeps what follows " warning ", which is nine characters long, and ignores other trace
        // lines.
        if (auto at = line.find(" warning "); at != std::string::npos) warnings.push_back(line.substr(at + 9));
    };
    parts.errorSink = [](const std::string&) {};
    Engine engine(std::move(parts));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        warnings.clear();
        // Filled beforehand to show that a refused read empties the buffer and does not leave old
        // contents for a caller to mistake for the file.
        std::string bytes = "left over";
        EXPECT_EQ(assets().readFile(c.file, bytes), c.read);
        if (c.read) EXPECT_EQ(bytes.size(), fs::file_size(dir.path() / c.file));
        else EXPECT_EQ(bytes, "");
        EXPECT_EQ(assets().picture(c.file).placeholder, !c.picture);
        // Asked a second time on purpose: the answer must be the same, with no further warning.
        EXPECT_EQ(assets().picture(c.file).placeholder, !c.picture);
        // Compares the whole list, so a repeated warning or an extra one of another kind from the
        // three calls fails as well.
        EXPECT_EQ(warnings, c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning});
    }
}

TEST_F(EngineTest, AFailedJniLookupLogsOneErrorAndReturnsNothing) {
    // The headless Java side answers exactly the methods it was given, and only as "()V".
    struct Case {
        const char *cls, *method, *sig;
        bool found;
    };
    // One row each for an unknown class, an unknown method and a wrong signature, then the full
    // match. All three parts have to fit before a method is found.
    const Case cases[] = {
        {"no/such/Class", "Nothing", "()V", false},
        {"test/Host", "Pong", "()V", false},
        {"test/Host", "Ping", "(I)V", false},
        {"test/Host", "Ping", "()V", true},
    };
    // The expected log lines in order, built up case by case and compared in one go at the end.
    std::vector<std::string> want;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + "." + c.method + c.sig);
        JniMethodInfo info;
        ASSERT_EQ(Jni::getStaticMethodInfo(info, c.cls, c.method, c.sig), c.found);
        const std::string name = std::string(c.cls) + " " + c.method;
        if (!c.found) {
            // A caller can tell a failed lookup by the null env and must not call through it.
            EXPECT_EQ(info.env, nullptr);
            want.push_back("jni-missing " + name);
            want.push_back("log E jni static method " + std::string(c.cls) + "." + c.method + " " + c.sig + " not found");
            continue;
        }
        info.env->callStaticVoidMethod(info);
        // A successful lookup hands the caller a local reference to the class, which the caller
        // has to give back.
        info.env->deleteLocalRef(info.classID);
        want.push_back("jni " + name);
    }
    // Trace lines start with two fields set off by spaces. The nested find skips both, so "p q jni
    // test/Host Ping" is kept as "jni test/Host Ping".
    std::vector<std::string> jni;
    for (const auto& l : trace)
        if (l.find(" jni") != std::string::npos || l.find(" log E") != std::string::npos) jni.push_back(l.substr(l.find(' ', l.find(' ') + 1) + 1));
    EXPECT_EQ(jni, want);
}

TEST(Random, SeededSourceRepeats) {
    seedRandom(42);
    const uint32_t a = random32(), b = random32();
    seedRandom(42);
    EXPECT_EQ(random32(), a);
    EXPECT_EQ(random32(), b);
    // A source that returned one constant would pass the two checks above, and this one rules it
    // out.
    EXPECT_NE(a, b);
}

TEST(Teardown, AnEngineLeavesNothingAlive) {
    // A difference is measured and not zero, because the count spans the whole process and not
    // just this test.
    const long before = Ref::liveCount();
    {
        PlatformParts parts = headless::parts({});
        parts.errorSink = [](const std::string&) {};
        Engine e(std::move(parts));
        Scene* s = Scene::create();
        Layer* l = Layer::create();
        s->addChild(l);
        Sprite* sp = Sprite::create("x.png");
        l->addChild(sp);
        // An endless action and a repeating timer never finish on their own, so the engine has to
        // let go of them while it shuts down at the end of this block.
        sp->runAction(act::repeatForever(act::rotateBy(1, 90)));
        l->schedule("t", [](float) {}, 0.1f);
        director().runWithScene(s);
        for (int i = 0; i < 10; ++i) director().stepFrame();
    }
    EXPECT_EQ(Ref::liveCount(), before);
}

// ---------------------------------------------------------------- large trees and many timers
TEST_F(EngineTest, ATreeDeeperThanTheStackIsActivatedSearchedPlacedDumpedAndFreed) {
    // Deep enough that one nested call per level would overflow the thread's stack, so activating,
    // searching, placing, dumping and freeing have to walk the tree with loops.
    constexpr int kDepth = 200000;
    const long before = Ref::liveCount();
    Node* top = Node::create();
    Node* n = top;
    for (int i = 1; i < kDepth; ++i) {
        Node* c = Node::create();
        // Each node is one unit to the right of its parent, so the bottom ends up at kDepth - 1 =
        // 199999, which a float still holds exactly.
        c->setPosition(1, 0);
        n->addChild(c);
        n = c;
    }
    n->setName("bottom");
    layer->addChild(top);  // the layer is running: the whole chain becomes active
    EXPECT_TRUE(n->isActive());
    EXPECT_EQ(scene->findByName("bottom"), n);
    EXPECT_FLOAT_EQ(n->convertToWorldSpace({0, 0}).x, float(kDepth - 1));
    std::vector<std::string> lines;
    dumpTree(*top, lines);
    ASSERT_EQ(lines.size(), size_t(kDepth));
    // rfind with position 0 matches only at the start of the line. The number is the depth,
    // counted from 0 at the top.
    EXPECT_EQ(lines.back().rfind("node " + std::to_string(kDepth - 1) + " bottom ", 0), 0u);
    frames(2);
    Ptr<Node> bottom(n);  // the rest of the chain goes with its top
    top->removeFromParent();
    EXPECT_FALSE(bottom->isActive());
    // The held node outlives its parent, so the parent must clear this link when it goes or it
    // would point to freed memory.
    EXPECT_EQ(bottom->getParent(), nullptr);
    // The last reference goes first and then the pool is emptied, so that no node is still counted
    // below.
    bottom.reset();
    drainAutoreleasePool();
    EXPECT_EQ(Ref::liveCount(), before);
}

// A node's position, angle, scales, opacity and active flag live in a block of a
// store the engine reuses: a node made where others were freed starts from the
// defaults, and no two live nodes (nor their running actions) share a block, across
// more nodes than one chunk of the store holds.
TEST_F(EngineTest, NodesMadeWhereOthersWereFreedStartFreshAndKeepTheirOwnValues) {
    constexpr int kNodes = 10000;
    auto give = [](Node* n, int i) {
        n->setPosition(float(i), float(-i));
        n->setRotation(float(i % 360) + 0.5f);
        n->setScale(float(i) + 2, float(i) + 3);
        n->setOpacity(uint8_t(i % 200));
    };
    auto holds = [](const Node& n, int i) {
        return n.getPositionX() == float(i) && n.getPositionY() == float(-i) && n.getRotation() == float(i % 360) + 0.5f &&
               n.getScaleX() == float(i) + 2 && n.getScaleY() == float(i) + 3 && n.getOpacity() == uint8_t(i % 200);
    };
    std::vector<Ptr<Node>> old;
    for (int i = 0; i < kNodes; ++i) {
        old.emplace_back(Node::create());
        give(old.back().get(), i);
        if (i % 3 == 0) layer->addChild(old.back().get());  // active, the others not
    }
    for (int i = 0; i < kNodes; i += 2) {  // every other one freed
        if (old[size_t(i)]->getParent()) old[size_t(i)]->removeFromParent();
        old[size_t(i)].reset();
    }
    drainAutoreleasePool();
    std::vector<Ptr<Node>> fresh;
    for (int i = 0; i < kNodes; ++i) {
        fresh.emplace_back(Node::create());
        const Node& n = *fresh.back();
        ASSERT_TRUE(n.getPosition() == Vec2(0, 0) && n.getRotation() == 0 && n.getScaleX() == 1 && n.getScaleY() == 1 &&
                    n.getOpacity() == 255 && !n.isActive())
            << "new node " << i;
    }
    for (int i = 0; i < kNodes; ++i) {
        give(fresh[size_t(i)].get(), kNodes + i);
        layer->addChild(fresh[size_t(i)].get());
        fresh[size_t(i)]->runAction(act::moveBy(1, {1, 0}));
    }
    frames(90);  // the moves over
    for (int i = 1; i < kNodes; i += 2) {
        ASSERT_TRUE(holds(*old[size_t(i)], i)) << "old node " << i;
        EXPECT_EQ(old[size_t(i)]->isActive(), i % 3 == 0) << "old node " << i;
    }
    for (int i = 0; i < kNodes; ++i) {
        Node& n = *fresh[size_t(i)];
        ASSERT_TRUE(n.isActive());
        n.setPositionX(n.getPositionX() - 1);  // the move's
        ASSERT_TRUE(holds(n, kNodes + i)) << "new node " << i;
    }
}

TEST_F(EngineTest, ChildrenAddedInAnyZOrderDrawByZThenByOrderOfAdding) {
    const std::vector<std::vector<int>> cases = {
        {5, 4, 3, 2, 1, 0, -1},           // falling
        {0, 0, 0, 1, 1, -1, -1, 0},       // ties keep the order of adding
        {3, -2, 3, 0, -2, 7, 0, 3, -5},  // mixed
    };
    for (const auto& zs : cases) {
        Node* parent = Node::create();
        std::vector<std::pair<int, Node*>> want;
        for (int z : zs) {
            Node* c = Node::create();
            parent->addChild(c, z);
            want.push_back({z, c});
        }
        // Removing one and adding another keeps the order too.
        parent->removeChild(want[1].second);
        want.erase(want.begin() + 1);
        Node* late = Node::create();
        // Shares its z with the first child, so it has to be placed after that one and any others
        // with the same z.
        parent->addChild(late, zs[0]);
        want.push_back({zs[0], late});
        // Compares by z alone; being stable, it leaves equal ones in the order of adding and so
        // serves as the model for the engine's own order.
        std::stable_sort(want.begin(), want.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        ASSERT_EQ(parent->childCount(), want.size());
        for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(parent->childAt(i), want[i].second) << "child " << i;
    }
}

// Two children may carry one tag: the lookup answers the one added first,
// wherever the z order draws it, and no other tag matches.
TEST_F(EngineTest, ALookupByTagAnswersTheFirstAddedChildOfThatTagOnly) {
    Node* parent = Node::create();
    Node* first = Node::create();
    Node* second = Node::create();
    Node* other = Node::create();
    parent->addChild(other, 0, -7);
    parent->addChild(first, 5, 3);
    parent->addChild(second, -5, 3);  // drawn before the first
    EXPECT_EQ(parent->getChildByTag(3), first);
    EXPECT_EQ(parent->getChildByTag(-7), other);
    EXPECT_EQ(parent->getChildByTag(-1), nullptr);
    EXPECT_EQ(parent->getChildByTag(4), nullptr);
    parent->removeChild(first);
    EXPECT_EQ(parent->getChildByTag(3), second);
}

TEST_F(EngineTest, RemovingAllChildrenStopsAndFreesEveryOneOfThem) {
    constexpr int kChildren = 5000;
    const long before = Ref::liveCount();
    Node* parent = Node::create();
    layer->addChild(parent);
    int fired = 0;
    for (int i = 0; i < kChildren; ++i) {
        Node* c = Node::create();
        // z falls from 5000 to 1, so each new child belongs in front of those already there, the
        // hardest order for keeping the list sorted.
        parent->addChild(c, kChildren - i);
        c->runAction(act::moveBy(10, {100, 0}));
        c->schedule("tick", [&](float) { ++fired; }, 0);
        director().addKeyListener(c, {});
    }
    // The child with the lowest z. Holding it separates what removal does to a child from what
    // freeing does.
    Ptr<Node> kept(parent->childAt(0));
    frames(1);
    EXPECT_EQ(fired, kChildren);
    parent->removeAllChildren();
    EXPECT_EQ(parent->childCount(), 0u);
    EXPECT_EQ(kept->getParent(), nullptr);
    EXPECT_FALSE(kept->isActive());
    // Removal itself ends the actions and timers, even for a child that something else still
    // holds.
    EXPECT_EQ(kept->numberOfRunningActions(), 0u);
    frames(1);
    EXPECT_EQ(fired, kChildren) << "no timer of a removed child fires";
    EXPECT_EQ(director().liveTimers(), 0u);
    EXPECT_EQ(director().liveActions(), 0u);
    EXPECT_EQ(director().liveListeners(), 1u) << "only the child still held keeps its (inactive) listener";
    kept.reset();
    // The listener goes with its node: the last reference to the child is dropped, and no frame is
    // needed.
    EXPECT_EQ(director().liveListeners(), 0u);
    parent->removeFromParent();
    drainAutoreleasePool();
    EXPECT_EQ(Ref::liveCount(), before);
}

TEST_F(EngineTest, ManyTimersAreFoundByTheirKeyAsTheyComeAndGo) {
    // 300 one-shots on one layer, due after 0.1 to 0.5 s; half of them end, then the rest are
    // stopped, re-armed and asked for by key.
    constexpr int kTimers = 300;
    std::vector<std::pair<uint64_t, int>> fired;
    auto arm = [&](int i, float delay) {
        layer->scheduleOnce("t" + std::to_string(i), [&, i](float) { fired.push_back({director().frameCount(), i}); }, delay);
    };
    // Five groups of 60 by i % 5, due after 0.1 to 0.5 s. Neighbouring keys therefore fall due in
    // different frames.
    for (int i = 0; i < kTimers; ++i) arm(i, 0.1f * float(i % 5 + 1));
    EXPECT_EQ(director().liveTimers(), size_t(kTimers));
    frames(12);  // the 0.1 s and 0.2 s ones have fired
    // Two of the five groups, 120 timers, so the list has gaps throughout when the keys are used
    // below.
    EXPECT_EQ(fired.size(), size_t(kTimers) * 2 / 5);
    for (size_t k = 1; k < fired.size(); ++k) {
        const bool inOrder = fired[k - 1].first < fired[k].first ||
                             (fired[k - 1].first == fired[k].first && fired[k - 1].second < fired[k].second);
        EXPECT_TRUE(inOrder) << "timers of one frame fire in the order started";
    }
    // Group 0 is due in frame 6 and group 1 in frame 12: t5 belongs to frame 6, t6 to frame 12.
    for (const auto& [frame, i] : fired) EXPECT_EQ(frame, uint64_t(6 * (i % 5 + 1))) << "t" << i;
    EXPECT_FALSE(layer->isScheduled("t0"));
    EXPECT_TRUE(layer->isScheduled("t2"));
    fired.clear();
    layer->unschedule("t2");               // due at 0.3 s: never fires
    arm(3, 1.f);                           // due at 0.4 s: re-armed in its place, now 1 s from here
    arm(0, 0.1f);                          // ended: a new one
    // 180 were left. Stopping t2 takes one away, re-arming t3 changes nothing and starting t0
    // afresh adds one, so it is 180 again.
    EXPECT_EQ(director().liveTimers(), size_t(kTimers) * 3 / 5) << "one stopped, one re-armed, one new";
    frames(60);
    std::vector<int> fires(kTimers, 0);
    for (const auto& [frame, i] : fired) ++fires[size_t(i)];
    EXPECT_EQ(fires[0], 1);
    EXPECT_EQ(fires[2], 0);
    EXPECT_EQ(fires[3], 1);
    // Re-armed in frame 12 with 60 frames to go, t3 fires in frame 72, after the others, which are
    // through by frame 30.
    EXPECT_EQ(fired.back(), (std::pair<uint64_t, int>{72, 3}));
    for (int i = 4; i < kTimers; ++i) {
        if (i % 5 < 2) continue;  // fired before
        // Untouched timers must still fire exactly once, so the stop and the re-arming hit only
        // the keys they named.
        EXPECT_EQ(fires[size_t(i)], 1) << "t" << i;
    }
    EXPECT_EQ(director().liveTimers(), 0u);
}

TEST(Numbers, ShortestFormKeepingThreeDecimals) {
    // Rounded to three decimals with the zeros at the end dropped: 1.23456 becomes 1.235, and the
    // rounding error in 0.1 + 0.2 disappears. -0.0001 rounds to zero and must lose its minus sign
    // too.
    const std::pair<double, const char*> cases[] = {{512, "512"}, {0.5, "0.5"}, {1.23456, "1.235"},
                                                    {-0.0001, "0"}, {-5632, "-5632"}, {0.1 + 0.2, "0.3"}};
    for (const auto& [v, s] : cases) EXPECT_EQ(shortNumber(v), s);
}

}  // namespace
