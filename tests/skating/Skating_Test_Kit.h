// Skating_Test_Kit.h - the skating run booted headless, and the few moves its
// tests make beside the player's own: keeping obstacles off the street, lifting
// the girl to the coin line, and sorting the coins that come along.
//
// The run's randomness decides when coins come and which; so that a case needs
// no minutes of play, a test may move the run's own sprites or set the tags
// they carry, but never makes one.
#pragma once

#include "app/Game_Runner.h"
#include "skating/Skatting_PlayArea_View.h"
#include "support/In_Order.h"
#include "support/Play_Test_Kit.h"

#include <engine/engine.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace skatetest {

using Run = Skatting_PlayArea_View;

constexpr int kTick = 6;            // frames in 0.1 s
constexpr float kCoinLine = 567;    // coins run along this y
constexpr float kFarAway = 1e6f;    // an x no sprite comes back from during a test

inline play::Options level5(uint64_t seed = 1) {
    play::Options o;
    o.start = "5";
    o.seed = seed;
    return o;
}

using testkit::centre;  // the test kit's (support/Play_Test_Kit.h)

inline float halfWidth(const eng::Node* n) { return n->getBoundingBox().size.width / 2; }
inline float halfHeight(const eng::Node* n) { return n->getBoundingBox().size.height / 2; }

// One trace line, split.
struct Event {
    uint64_t frame = 0;
    std::string name, args;
    std::string text() const { return args.empty() ? name : name + " " + args; }
};

inline Event parse(const std::string& line) {
    Event e;
    double time = 0;
    std::istringstream in(line);
    in >> e.frame >> time >> e.name;
    std::getline(in >> std::ws, e.args);
    return e;
}

// The trace from line `from` on, optionally only the events so named.
inline std::vector<Event> eventsSince(const play::Game& g, size_t from, const std::string& name = {}) {
    std::vector<Event> out;
    for (size_t i = from; i < g.trace().size(); ++i) {
        Event e = parse(g.trace()[i]);
        if (name.empty() || e.name == name) out.push_back(e);
    }
    return out;
}

inline std::vector<std::string> textsSince(const play::Game& g, size_t from, const std::string& name = {}) {
    std::vector<std::string> out;
    for (const Event& e : eventsSince(g, from, name)) out.push_back(e.text());
    return out;
}

using testkit::inOrder;

inline std::string sound(const char* file) { return std::string("sound \"") + file + "\""; }

// The level 5 run and the moves its tests make.
class Skating {
public:
    explicit Skating(uint64_t seed = 1) : g(level5(seed)) {
        start = g.frame();
        run = layer();
    }

    play::Game g;
    uint64_t start = 0;   // the frame of the set-up
    Run* run = nullptr;

    Run* layer() const {
        eng::Scene* s = g.scene();
        return s && s->childCount() > 0 ? dynamic_cast<Run*>(s->childAt(0)) : nullptr;
    }
    uint64_t sinceSetUp() const { return g.frame() - start; }
    bool isTick() const { return sinceSetUp() % kTick == 0; }
    bool ended() const { return run->Run_Ended; }

    // Taps a node's centre, or a point, and runs the frame that delivers the touch
    // through step(), which runs this fixture's own check after every frame.
    void tapOn(const eng::Node* n) { tapAt(centre(n)); }
    void tapAt(eng::Vec2 p) {
        g.tap(p.x, p.y);
        step();
    }

    // Runs to the frame `frame` frames after the set-up.
    void toFrame(uint64_t frame) {
        while (sinceSetUp() < frame) step();
    }

    // What the test does after every frame; step() runs it.
    std::function<void()> afterFrame;
    void step() {
        g.frames(1);
        if (Run* now = layer(); now != run) {  // a replay or a scene change: follow the new run
            run = now;
            lastObject_ = lastSingle_ = lastBunch_ = nullptr;
        }
        if (run && afterFrame) afterFrame();
    }

    // Every obstacle is sent far ahead the frame it is made.
    bool clearStreet = false;
    // The girl put on the coin line, so that every coin passing her x is picked up.
    void liftGirl() { run->Girl->setPositionY(kCoinLine); }

    // After each frame: obstacles away while clearStreet is set, then `sortCoins`
    // on each coin made since the last frame (single: k = -1, bunch: k = 0..2).
    std::function<void(eng::Sprite* coin, int k)> sortCoins;
    void watch() {
        afterFrame = [this] {
            if (clearStreet && run->Street_Object && run->Street_Object != lastObject_)
                run->Street_Object->setPositionX(kFarAway);
            lastObject_ = run->Street_Object;
            if (run->Single_Coin && run->Single_Coin != lastSingle_ && sortCoins) sortCoins(run->Single_Coin, -1);
            lastSingle_ = run->Single_Coin;
            if (run->Bunch_Coin[0] && run->Bunch_Coin[0] != lastBunch_ && sortCoins)
                for (int k = 0; k < 3; ++k) sortCoins(run->Bunch_Coin[k], k);
            lastBunch_ = run->Bunch_Coin[0];
        };
    }

    // Steps until `done` holds after a frame, or `limit` frames have gone.
    bool stepUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            step();
            if (done()) return true;
        }
        return false;
    }

private:
    eng::Sprite* lastObject_ = nullptr;
    eng::Sprite* lastSingle_ = nullptr;
    eng::Sprite* lastBunch_ = nullptr;
};

// The random draws a run with this seed makes, in order: 5 s call_coin,
// 8 s Create_Object, 10 s call_coin, 15 s call_coin.
struct Draws {
    uint32_t r[4];
};
inline Draws drawsOf(uint64_t seed) {
    Draws d{};
    eng::seedRandom(seed);
    for (uint32_t& x : d.r) x = eng::random32();
    eng::seedRandom(seed);
    return d;
}

}  // namespace skatetest
