// Play_Test_Kit.h - what the whole-screen tests share: nodes by name, taps and
// drags through the game's input path, waiting until something shows. Each step
// returns an AssertionResult that says the step and what was seen, so that
// EXPECT_TRUE(testkit::tap(g, "Play_Btn")) fails with "tap Play_Btn: no such
// node on HelloWorld" rather than "Actual: false".
#pragma once

#include "app/Game_Runner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace testkit {

// The centre of a node's picture on the screen, wherever its parents stand.
inline eng::Vec2 centre(const eng::Node* n) {
    const eng::Size s = n->getContentSize();
    return n->convertToWorldSpace({s.width / 2, s.height / 2});
}

// The first node so named in the running scene, or null (no failure by itself).
inline eng::Node* nodeNamed(const play::Game& g, const std::string& name) { return g.node(name); }

// A tap at a point, and the frame that delivers it.
inline void tapAt(play::Game& g, eng::Vec2 p) {
    g.tap(p.x, p.y);
    g.frames(1);
}

// A tap on the centre of the node's picture, and the frame that delivers it.
inline testing::AssertionResult tapOn(play::Game& g, const eng::Node* n, const std::string& what = "a node") {
    if (!n) return testing::AssertionFailure() << "tap " << what << ": no node to tap on " << g.screen();
    tapAt(g, centre(n));
    return testing::AssertionSuccess();
}
inline testing::AssertionResult tap(play::Game& g, const std::string& name) {
    if (const eng::Node* n = nodeNamed(g, name)) return tapOn(g, n, name);
    return testing::AssertionFailure() << "tap " << name << ": no such node on " << g.screen();
}

// A drag from the node's place to `to`, `moves` moves one a frame.
inline testing::AssertionResult drag(play::Game& g, const std::string& name, eng::Vec2 to, int moves = 10) {
    const eng::Node* n = nodeNamed(g, name);
    if (!n) return testing::AssertionFailure() << "drag " << name << ": no such node on " << g.screen();
    const eng::Vec2 from = n->getParent() ? n->getParent()->convertToWorldSpace(n->getPosition()) : n->getPosition();
    g.drag(from.x, from.y, to.x, to.y, moves);
    return testing::AssertionSuccess();
}

// Frames until the condition holds, at most `seconds` of play.
inline testing::AssertionResult waitUntil(play::Game& g, const std::string& what, const std::function<bool()>& cond,
                                          double seconds) {
    const int limit = static_cast<int>(std::lround(seconds * eng::kFramesPerSecond));
    for (int i = 0; i < limit && !cond(); ++i) g.frames(1);
    if (cond()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "waited " << seconds << " s for " << what << ": not seen (on " << g.screen()
                                       << " at " << g.time() << " s)";
}

// A step of play and whether it reached what it should: the step, and what was seen, when not.
inline testing::AssertionResult reached(const std::string& step, bool ok, const std::string& seen) {
    if (ok) return testing::AssertionSuccess();
    return testing::AssertionFailure() << step << ": " << seen;
}

}  // namespace testkit
