// Menu_Test_Kit.h - small helpers for the whole-screen tests of the menus and
// the start-up: the screen fixture and reading the trace as events.
#pragma once

#include "app/Game_Runner.h"
#include "support/In_Order.h"
#include "support/Play_Test_Kit.h"

#include <engine/engine.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace menutest {

// The game booted at a start screen ("loading", "menu", "select", "1".."5").
inline play::Options startAt(const char* screen, bool adSdk = true) {
    play::Options o;
    o.start = screen;
    o.adSdk = adSdk;
    return o;
}

// A game started at one screen; node() fails the test when the node is missing.
class ScreenTest : public ::testing::Test {
protected:
    explicit ScreenTest(const char* start) : g(startAt(start)) {}
    eng::Node* node(const char* name) {
        eng::Node* n = g.node(name);
        EXPECT_NE(n, nullptr) << name;
        return n;
    }
    play::Game g;
};

using testkit::centre;  // taps and waits are the test kit's (support/Play_Test_Kit.h)

// The point lies in the node's current box, in its parent's space.
inline bool boxHas(const eng::Node* n, eng::Vec2 p) { return n->getBoundingBox().containsPoint(p); }

// Advances to an absolute game time, in whole frames.
inline void waitUntil(play::Game& g, double t) {
    if (t > g.time()) g.wait(t - g.time());
}

// One trace line, split.
struct Event {
    uint64_t frame = 0;
    double time = 0;
    std::string name, args;
    std::string text() const { return args.empty() ? name : name + " " + args; }
};

inline Event parse(const std::string& line) {
    Event e;
    std::istringstream in(line);
    in >> e.frame >> e.time >> e.name;
    std::getline(in >> std::ws, e.args);
    return e;
}

// The trace from line `from` on, optionally only the events so named.
inline std::vector<Event> eventsSince(const play::Game& g, size_t from, const std::string& name = {}) {
    std::vector<Event> out;
    const auto& lines = g.trace();
    for (size_t i = from; i < lines.size(); ++i) {
        Event e = parse(lines[i]);
        if (name.empty() || e.name == name) out.push_back(e);
    }
    return out;
}

// The "EVENT ARGS" texts from line `from` on, for order checks.
inline std::vector<std::string> textsSince(const play::Game& g, size_t from) {
    std::vector<std::string> out;
    for (const Event& e : eventsSince(g, from)) out.push_back(e.text());
    return out;
}

// The ad SDK methods called (jni events) from line `from` on, by name only.
inline std::vector<std::string> adCallsSince(const play::Game& g, size_t from) {
    constexpr const char* kPrefix = "com/promora/promorasdk ";
    std::vector<std::string> out;
    for (const Event& e : eventsSince(g, from, "jni"))
        if (e.args.rfind(kPrefix, 0) == 0) out.push_back(e.args.substr(std::string(kPrefix).size()));
    return out;
}

// Index of the first text equal to `what`, or -1.
inline int indexOf(const std::vector<std::string>& texts, const std::string& what) {
    for (size_t i = 0; i < texts.size(); ++i)
        if (texts[i] == what) return static_cast<int>(i);
    return -1;
}

using testkit::inOrder;

}  // namespace menutest
