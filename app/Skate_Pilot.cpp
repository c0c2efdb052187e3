// Skate_Pilot.cpp - the skating autopilot: it reads the street (the girl, her
// foot box, the coins and obstacles and how far they moved since the last
// frame), and scores plans of one or two jumps over the frames ahead.
#include "app/Skate_Pilot.h"

#include "skating/Skating_Rules.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace play {

namespace {

eng::Scene* running() { return eng::director().getRunningScene(); }
eng::Node* find(const std::string& name) {
    eng::Scene* s = running();
    return s ? s->findByName(name) : nullptr;
}
eng::Node* layerOf(eng::Scene* s) { return s && s->childCount() ? s->childAt(0) : nullptr; }

void queueTap(eng::Vec2 p) {
    eng::director().queueTouchBegan(p);
    eng::director().queueTouchEnded(p);
}

}  // namespace

eng::Vec2 screenPoint(const eng::Node* n) {
    if (!n) return {-1, -1};
    return n->getParent() ? n->getParent()->convertToWorldSpace(n->getPosition()) : n->getPosition();
}

namespace {

// The level's rules in frames: the pilot plans by the same numbers the run plays by.
int frames(double seconds) { return static_cast<int>(std::lround(seconds * eng::kFramesPerSecond)); }
int jumpFrames() { return frames(skating::rules().jumpTime); }
int pauseFrames() { return frames(skating::rules().inputPause) + 2; }  // the rest after a touch ends, plus the frame it takes
int obstacleEvery() { return frames(skating::rules().obstacleEvery); }

float jumpOffset(int sinceJump) {
    const int jump = jumpFrames();
    if (sinceJump < 0 || sinceJump > jump) return 0;
    const float t = float(sinceJump) / float(jump);
    return skating::rules().jumpHeight * 4 * t * (1 - t);
}

struct Mover {
    eng::Rect box;  // now
    float vx;       // units a frame
    bool coin;
};

// Everything the autopilot knows, from watching the screen.
struct Street {
    eng::Rect girl, foot;  // boxes on the ground
    std::vector<Mover> movers;
};

// Frames k (from now) in which a mover horizontally overlaps a box.
bool overlapSpan(const Mover& m, const eng::Rect& box, int horizon, int& a, int& b) {
    a = -1;
    for (int k = 0; k <= horizon; ++k) {
        const float x0 = m.box.minX() + m.vx * float(k), x1 = m.box.maxX() + m.vx * float(k);
        const bool on = x1 >= box.minX() && x0 <= box.maxX();
        if (on && a < 0) a = k;
        if (!on && a >= 0) {
            b = k - 1;
            return true;
        }
    }
    if (a >= 0) b = horizon;
    return a >= 0;
}

// A plan: jumps at these frames from now. Scores hits (lower is better) and coins.
struct Score {
    int hits = 0, coins = 0;
};

// The frames [a, b] in which a mover is level with the box it can meet (the girl
// for a coin, her foot for an obstacle). No plan changes them: worked out once a frame.
struct Span {
    const Mover* m;
    const eng::Rect* box;
    int a, b;
};

std::vector<Span> spansOf(const Street& st, int horizon) {
    std::vector<Span> spans;
    for (const Mover& m : st.movers) {
        const eng::Rect& box = m.coin ? st.girl : st.foot;
        int a, b;
        if (overlapSpan(m, box, horizon, a, b)) spans.push_back({&m, &box, a, b});
    }
    return spans;
}

Score evaluate(const std::vector<Span>& spans, const std::vector<int>& jumps, int airborneFor) {
    auto offsetAt = [&](int k) {
        float off = airborneFor >= 0 ? jumpOffset(airborneFor + k) : 0;
        for (int s : jumps) off = std::max(off, jumpOffset(k - s));
        return off;
    };
    Score sc;
    for (const Span& sp : spans) {
        const eng::Rect& box = *sp.box;
        const eng::Rect& m = sp.m->box;
        bool touched = false;
        for (int k = sp.a; k <= sp.b && !touched; ++k) {
            const float off = offsetAt(k);
            touched = box.minY() + off <= m.maxY() && box.maxY() + off >= m.minY();
        }
        if (touched) (sp.m->coin ? sc.coins : sc.hits) += 1;
    }
    return sc;
}

class Autopilot {
public:
    // True when a jump should start this frame.
    bool decide(int frame) {
        const skating::Rules& rule = skating::rules();
        eng::Node* girl = find("Girl");
        eng::Node* foot = find("Foot_Box");
        eng::Node* layer = layerOf(running());
        if (!girl || !foot || !layer) return false;
        if (frame < readyAt_) return false;
        Street st;
        const float lift = jumpStart_ >= 0 ? jumpOffset(frame - jumpStart_) : 0;
        st.girl = girl->getBoundingBox();
        st.foot = foot->getBoundingBox();
        st.girl.origin.y -= lift;
        st.foot.origin.y -= lift;
        std::map<uint64_t, float> seen;  // by serial: a new coin may take a freed one's address
        for (size_t i = 0; i < layer->childCount(); ++i) {
            auto* s = dynamic_cast<eng::Sprite*>(layer->childAt(i));
            if (!s) continue;
            const bool coin = s->getPicture() == "Coin.png";
            const bool obstacle = s->getPicture().rfind("Object_Street_", 0) == 0;
            if ((!coin && !obstacle) || (coin && s->getScaleX() <= 0)) continue;
            const float x = s->getPositionX();
            seen[s->serial()] = x;
            auto it = lastX_.find(s->serial());
            float vx = it != lastX_.end() ? x - it->second : -(coin ? rule.coinSpeed : rule.obstacleSpeed);
            if (obstacle && it == lastX_.end()) {
                lastSpawn_ = frame;
                biggest_ = eng::Rect(0, s->getBoundingBox().minY(), std::max(biggest_.size.width, s->getBoundingBox().size.width),
                                     std::max(biggest_.size.height, s->getBoundingBox().size.height));
            }
            if (vx == 0 || s->getBoundingBox().maxX() < st.girl.minX() - 50) continue;  // stopped or passed
            st.movers.push_back({s->getBoundingBox(), vx, coin});
        }
        lastX_ = std::move(seen);
        // The next obstacle comes on the street's rhythm: plan for it before it shows.
        const int horizon = 150;
        if (lastSpawn_ >= 0) {
            const int next = lastSpawn_ + obstacleEvery() - frame;
            if (next > 0 && next < horizon) {
                const float w = biggest_.size.width, h = biggest_.size.height, v = rule.obstacleSpeed;
                st.movers.push_back({eng::Rect(rule.obstacleEntry.x - w / 2 + v * float(next), biggest_.minY(), w, h), -v, false});
            }
        }
        if (st.movers.empty()) return false;
        const int airborne = jumpStart_ >= 0 && frame - jumpStart_ <= jumpFrames() ? frame - jumpStart_ : -1;

        // Plans: no jump, or a jump at s (now or later) and perhaps the earliest next one after it.
        struct Plan {
            int first;
            Score sc;
        };
        const std::vector<Span> spans = spansOf(st, horizon);
        std::vector<Plan> plans;
        plans.push_back({-1, evaluate(spans, {}, airborne)});
        for (int s = 0; s <= 60; s += 2)
            for (int gap : {0, pauseFrames(), pauseFrames() + 10, pauseFrames() + 25}) {
                std::vector<int> j{s};
                if (gap) j.push_back(s + gap);
                plans.push_back({s, evaluate(spans, j, airborne)});
            }
        auto better = [](const Plan& a, const Plan& b) {
            if (a.sc.hits != b.sc.hits) return a.sc.hits < b.sc.hits;
            if (a.sc.coins != b.sc.coins) return a.sc.coins > b.sc.coins;
            return (a.first < 0 ? 1000 : a.first) > (b.first < 0 ? 1000 : b.first);  // keep options open
        };
        const Plan best = *std::min_element(plans.begin(), plans.end(), better);
        return best.first == 0;
    }
    void jumped(int frame) {
        jumpStart_ = frame;
        readyAt_ = frame + pauseFrames();
    }

private:
    std::map<uint64_t, float> lastX_;
    int jumpStart_ = -1, readyAt_ = 0, lastSpawn_ = -1;
    eng::Rect biggest_;
};

}  // namespace

bool skatingRunEnded() {
    eng::Node* black = find("Black_Bg");
    return black && black->isVisible();
}

struct SkatePilot::State {
    Autopilot pilot;
};
SkatePilot::SkatePilot() : s_(std::make_unique<State>()) {}
SkatePilot::~SkatePilot() = default;
bool SkatePilot::jumpNow(int frame) {
    if (!s_->pilot.decide(frame)) return false;
    s_->pilot.jumped(frame);
    return true;
}

Steps skateRun(bool& won) {
    won = false;
    Autopilot pilot;
    const int limit = frames(600);  // a run that goes on for ten minutes has gone wrong
    for (int f = 0; f < limit && !skatingRunEnded(); ++f) {
        if (pilot.decide(f)) {
            eng::Node* jump = find("Jump_Btn");
            queueTap(screenPoint(jump));
            pilot.jumped(f);
        }
        co_yield 1;
    }
    auto* result = dynamic_cast<eng::Sprite*>(find("Result_Sprite"));
    won = skatingRunEnded() && result && result->getPicture() == "You_Win.png";
    co_yield frames(0.6);  // the panel grows
}

}  // namespace play
