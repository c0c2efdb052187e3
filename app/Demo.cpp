// Demo.cpp - the tour of the whole game, and the skating autopilot.
//
// Index
//   helpers            finding nodes, taps and drags through the input queue
//   skating autopilot  reads the street and plans its jumps
//   the levels         dress-up tour data, the juice recipe, the skating run
//   the tour           loading screen to the last level
#include "app/Demo.h"

#include "app/Game_Runner.h"

#include "shell/Levels.h"
#include "shell/Screen_Kit.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace play {

namespace {

// ============================================================== helpers
constexpr int kFps = 60;
int frames(double seconds) { return static_cast<int>(std::lround(seconds * kFps)); }

eng::Scene* running() { return eng::director().getRunningScene(); }
std::string screen() {
    eng::Scene* s = running();
    return s ? s->screenClass() : std::string();
}
eng::Node* find(const std::string& name) {
    eng::Scene* s = running();
    return s ? s->findByName(name) : nullptr;
}
eng::Node* layerOf(eng::Scene* s) { return s && s->childCount() ? s->childAt(0) : nullptr; }

void queueTap(eng::Vec2 p) {
    eng::director().queueTouchBegan(p);
    eng::director().queueTouchEnded(p);
}

// Waits until the condition holds (checked once a frame), at most `limit` frames.
Steps waitUntil(std::function<bool()> cond, int limit, bool& ok) {
    ok = false;
    for (int i = 0; i < limit; ++i) {
        if (cond()) {
            ok = true;
            co_return;
        }
        co_yield 1;
    }
    ok = cond();
}

// A drag: down on the first point, moves one a frame, up on the last.
Steps dragBetween(eng::Vec2 from, eng::Vec2 to, int moves = 12) {
    eng::director().queueTouchBegan(from);
    co_yield 1;
    for (int i = 1; i <= moves; ++i) {
        const float k = float(i) / float(moves);
        eng::director().queueTouchMoved({from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k});
        co_yield 1;
    }
    eng::director().queueTouchEnded(to);
    co_yield 1;
}

bool settled() { return !eng::director().isTransitioning(); }

}  // namespace

eng::Vec2 screenPoint(const eng::Node* n) {
    if (!n) return {-1, -1};
    return n->getParent() ? n->getParent()->convertToWorldSpace(n->getPosition()) : n->getPosition();
}

// ============================================================== skating autopilot
namespace {

constexpr int kJumpFrames = 60;     // a jump lasts 1 s
constexpr float kJumpHeight = 200;  // and rises 200 units
constexpr int kPauseFrames = 62;    // input rests 1 s after a touch ends, plus the frame it takes
constexpr int kObstacleEvery = 480; // a new obstacle every 8 s

float jumpOffset(int sinceJump) {
    if (sinceJump < 0 || sinceJump > kJumpFrames) return 0;
    const float t = float(sinceJump) / kJumpFrames;
    return kJumpHeight * 4 * t * (1 - t);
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
            float vx = it != lastX_.end() ? x - it->second : (coin ? -8.f : -16.f);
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
            const int next = lastSpawn_ + kObstacleEvery - frame;
            if (next > 0 && next < horizon) {
                const float w = biggest_.size.width, h = biggest_.size.height;
                st.movers.push_back({eng::Rect(1024 - w / 2 + 16.f * float(next), biggest_.minY(), w, h), -16, false});
            }
        }
        if (st.movers.empty()) return false;
        const int airborne = jumpStart_ >= 0 && frame - jumpStart_ <= kJumpFrames ? frame - jumpStart_ : -1;

        // Plans: no jump, or a jump at s (now or later) and perhaps the earliest next one after it.
        struct Plan {
            int first;
            Score sc;
        };
        const std::vector<Span> spans = spansOf(st, horizon);
        std::vector<Plan> plans;
        plans.push_back({-1, evaluate(spans, {}, airborne)});
        for (int s = 0; s <= 60; s += 2)
            for (int gap : {0, kPauseFrames, kPauseFrames + 10, kPauseFrames + 25}) {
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
        readyAt_ = frame + kPauseFrames;
    }

private:
    std::map<uint64_t, float> lastX_;
    int jumpStart_ = -1, readyAt_ = 0, lastSpawn_ = -1;
    eng::Rect biggest_;
};

bool runEnded() {
    eng::Node* black = find("Black_Bg");
    return black && black->isVisible();
}

}  // namespace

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
    for (int f = 0; f < limit && !runEnded(); ++f) {
        if (pilot.decide(f)) {
            eng::Node* jump = find("Jump_Btn");
            queueTap(screenPoint(jump));
            pilot.jumped(f);
        }
        co_yield 1;
    }
    auto* result = dynamic_cast<eng::Sprite*>(find("Result_Sprite"));
    won = runEnded() && result && result->getPicture() == "You_Win.png";
    co_yield frames(0.6);  // the panel grows
}

// ============================================================== the levels
namespace {

struct DressUpTour {
    int level;
    const char* milestone;
    std::vector<const char*> categories;  // member prefixes: "Dress" -> Dress_Panel[n], Dress_Use
    std::vector<const char*> worn;        // the worn sprite that changes, per category
    int pages;                            // pages of the item panel
    double flight;                        // longest wait for an item to land
};

const DressUpTour kMakeup{1, "makeup", {"Eyeball", "Eyelash", "Lips"},
                          {"Eyeball_Use", "Eyelash_Use", "Lips_Use"}, 2, 2.3};
const DressUpTour kDressUp{2, "dress-up", {"Dress", "Gloves", "Hair", "Helmet", "Locket"},
                           {"Dress_Use", "Gloves_Use", "Hair_Use", "Helmet_Use", "Locket_Use"}, 4, 1.0};
const DressUpTour kSkate{4, "skate-dress-up", {"Shoes", "Lace", "Sticker", "Wheel"},
                         {"Shoes_Use", "Lace_Use", "Sticker_Use", "Wheel_Front_Use"}, 2, 1.0};

std::string wornPicture(const char* member) {
    auto* s = dynamic_cast<eng::Sprite*>(find(member));
    return s ? s->getPicture() : std::string();
}

Steps tapNode(std::string name, DemoReport& report) {
    eng::Node* n = find(name);
    if (!n) {
        report.failures.push_back("no node " + name + " on " + screen());
        co_return;
    }
    queueTap(screenPoint(n));
    co_yield 1;
}

Steps dressUp(const DressUpTour& t, DemoReport& report) {
    co_yield frames(2.3);  // the category buttons slide in
    for (size_t c = 0; c < t.categories.size(); ++c) {
        const std::string cat = t.categories[c];
        const std::string before = wornPicture(t.worn[c]);
        PLAY_STEPS(tapNode(kit::indexed("Category_Btn", int(c) + 1), report));
        co_yield frames(1.2);  // items slide onto their slots; input rests 0.5 s
        PLAY_STEPS(tapNode("Down_Btn", report));
        co_yield frames(1.8);
        PLAY_STEPS(tapNode("Up_Btn", report));
        co_yield frames(1.8);
        // An even item applies at once; an odd one of a locked category asks for a video first.
        PLAY_STEPS(tapNode(kit::indexed((cat + "_Panel").c_str(), 2), report));
        co_yield frames(t.flight + 0.3);
        PLAY_STEPS(tapNode(kit::indexed((cat + "_Panel").c_str(), 3), report));
        co_yield frames(0.3);
        PLAY_STEPS(tapNode(kit::indexed((cat + "_Panel").c_str(), 3), report));
        co_yield frames(t.flight + 0.3);
        if (wornPicture(t.worn[c]) == before)
            report.failures.push_back(std::string(levels::level(t.level).screen) + ": " + t.worn[c] + " did not change");
    }
}

struct Recipe {
    std::vector<int> fruits;
};
const Recipe kRecipes[5] = {{}, {{1, 11, 12}}, {{4, 8, 10}}, {{3, 5, 7, 9}}, {{2, 5, 6, 9}}};

// Drop places inside the level's targets (the drop tests look at the object's centre).
constexpr eng::Vec2 kLidOutline{720, 170};
constexpr eng::Vec2 kJuicerTop{523, 372};
constexpr eng::Vec2 kJuicerMouth{553, 414};
constexpr eng::Vec2 kBottleTop{558, 318};

Steps dragNode(std::string name, eng::Vec2 to, DemoReport& report) {
    eng::Node* n = find(name);
    if (!n) {
        report.failures.push_back("no node " + name + " on " + screen());
        co_return;
    }
    PLAY_STEPS(dragBetween(screenPoint(n), to));
}

Steps juice(int flavour, DemoReport& report) {
    co_yield frames(2.7);                                       // the juicer arrives, the hand shows
    PLAY_STEPS(dragNode("Cover", kLidOutline, report));          // lid off
    co_yield frames(1.0);                                       // the flavours pop up
    PLAY_STEPS(tapNode(kit::indexed("Flavour_Btn", flavour), report));
    co_yield frames(1.3);                                       // the fruit pop-up unfolds
    for (int fruit : kRecipes[flavour].fruits) {
        PLAY_STEPS(dragNode(kit::indexed("Popup_Fruit", fruit), kJuicerMouth, report));
        co_yield frames(0.7);
    }
    co_yield frames(0.5);
    PLAY_STEPS(dragNode("Cover", kJuicerTop, report));           // lid back on
    co_yield frames(0.3);
    PLAY_STEPS(tapNode("Power_Btn", report));                    // mixing
    co_yield frames(1.8);
    PLAY_STEPS(tapNode("Power_Btn", report));
    co_yield frames(0.5);
    PLAY_STEPS(dragNode("Cover", kLidOutline, report));          // lid off again; the bottle comes
    co_yield frames(0.8);
    PLAY_STEPS(tapNode("Jar_Front", report));
    co_yield frames(0.2);
    {
        eng::Node* bottle = find("Bottle_Back");
        PLAY_STEPS(dragNode("Jar_Front", screenPoint(bottle), report));  // pours on the way
    }
    co_yield frames(2.9);                                       // the bottle fills
    PLAY_STEPS(dragNode("Cover", kJuicerTop, report));           // lid on; the juicer leaves
    co_yield frames(2.3);
    PLAY_STEPS(dragNode("Bottle_Cover", kBottleTop, report));
    co_yield frames(0.8);                                       // the straw panel slides in
    {
        eng::Node* cover = find("Bottle_Cover");
        PLAY_STEPS(dragNode("Straw_Panel", screenPoint(cover), report));
    }
    co_yield frames(2.0);                                       // fireworks
    auto* straw = find("Straw");
    auto* bar = dynamic_cast<eng::ProgressBar*>(find("Bottle_Juice"));
    if (!straw || !straw->isVisible() || !bar || bar->getPercentage() < 100)
        report.failures.push_back(std::string(levels::level(3).screen) + ": the bottle is not full with its straw");
}

// Back key, NO once, back key again, YES: leaves a level for the level selection.
Steps leaveThroughPopup(DemoReport& report) {
    bool ok = false;
    eng::director().queueKeyReleased(eng::KeyCode::Back);
    PLAY_STEPS(waitUntil([] { return screen() == "Exit_PopUp_Ad_View"; }, frames(2), ok));
    if (!ok) {
        report.failures.push_back("the back key did not open the exit pop-up on " + screen());
        co_return;
    }
    co_yield frames(0.5);
    PLAY_STEPS(tapNode("No_Btn", report));
    co_yield frames(0.5);
    eng::director().queueKeyReleased(eng::KeyCode::Back);
    PLAY_STEPS(waitUntil([] { return screen() == "Exit_PopUp_Ad_View"; }, frames(2), ok));
    co_yield frames(0.5);
    PLAY_STEPS(tapNode("Yes_Btn", report));
    PLAY_STEPS(waitUntil([] { return screen() == "Level_Screen"; }, frames(2), ok));
    if (!ok) report.failures.push_back("YES did not lead to the level selection");
}

// On the level selection: glide, then scroll the strip until level i's button shows, and tap it.
Steps openLevel(int level, const char* cls, DemoReport& report) {
    bool ok = false;
    co_yield frames(4.2);  // the strip glides to its right end
    const std::string button = "Level_Btn_" + std::to_string(level);
    for (int tries = 0; tries < 8; ++tries) {
        const float x = screenPoint(find(button)).x;
        if (x > 200 && x < 824) break;
        const float by = std::clamp(512 - x, -800.f, 800.f);  // drag the strip by this much
        const float from = by > 0 ? 112 : 912;
        PLAY_STEPS(dragBetween({from, 600}, {from + by, 600}, 10));
        co_yield 2;
    }
    PLAY_STEPS(tapNode(button, report));
    PLAY_STEPS(waitUntil([cls] { return screen() == cls && settled(); }, frames(3), ok));
    if (!ok) report.failures.push_back(std::string("level ") + std::to_string(level) + " did not open");
}

std::string milestoneName(DemoReport& r, const std::string& what) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02zu-", r.milestones.size() + 1);
    return buf + what;
}

}  // namespace

Steps visitLevel(int level, DemoReport& report) {
    if (level < 1 || level > int(levels::all().size())) co_return;
    PLAY_STEPS(openLevel(level, levels::level(level).screen, report));
    co_yield frames(0.5);
    bool ok = false;
    eng::director().queueKeyReleased(eng::KeyCode::Back);
    PLAY_STEPS(waitUntil([] { return screen() == "Exit_PopUp_Ad_View"; }, frames(3), ok));
    co_yield 2;
    PLAY_STEPS(tapNode("Yes_Btn", report));
    PLAY_STEPS(waitUntil([] { return screen() == "Level_Screen"; }, frames(2), ok));
    if (!ok) report.failures.push_back("did not come back from level " + std::to_string(level));
}

// ============================================================== the tour
Steps demoTour(DemoOptions o, DemoReport& report) {
    auto milestone = [&](const std::string& what) {
        const std::string name = milestoneName(report, what);
        report.milestones.push_back(name);
        eng::trace("milestone", name);
        if (o.onMilestone) o.onMilestone(name);
    };
    bool ok = false;

    // Loading screen: the bar fills, the buttons come up from below.
    PLAY_STEPS(waitUntil([] { return screen() == "lodingscreen"; }, 2, ok));
    PLAY_STEPS(waitUntil([] { eng::Node* p = find("Play_Btn"); return p && p->getPositionY() >= 199.9f; }, frames(12), ok));
    milestone("loading-screen");
    PLAY_STEPS(tapNode("Play_Btn", report));
    PLAY_STEPS(waitUntil([] { return screen() == "HelloWorld"; }, frames(1), ok));

    // Main menu.
    co_yield frames(2.5);
    milestone("main-menu");
    PLAY_STEPS(tapNode("Play_Btn", report));
    PLAY_STEPS(waitUntil([] { return screen() == "Level_Screen" && settled(); }, frames(3), ok));
    if (!ok) report.failures.push_back("the main menu did not lead to the level selection");

    bool first = true;
    for (const levels::Level& lv : levels::all()) {
        if (first) {
            co_yield frames(4.2);
            milestone("level-selection");
            first = false;
        }
        PLAY_STEPS(openLevel(lv.number, lv.screen, report));
        if (screen() != lv.screen) break;
        switch (lv.number) {
        case 1: PLAY_STEPS(dressUp(kMakeup, report)); break;
        case 2: PLAY_STEPS(dressUp(kDressUp, report)); break;
        case 3: PLAY_STEPS(juice(int(o.seed % 4) + 1, report)); break;
        case 4: PLAY_STEPS(dressUp(kSkate, report)); break;
        case 5: {
            bool won = false;
            for (int run = 0; run < o.maxSkatingRuns && !won; ++run) {
                if (run > 0) {  // replay after a loss
                    PLAY_STEPS(tapNode("Reset_Btn", report));
                    PLAY_STEPS(waitUntil([] { return !runEnded(); }, frames(1), ok));
                }
                PLAY_STEPS(skateRun(won));
                ++report.skatingRuns;
                if (won) ++report.skatingWins;
            }
            if (!won) report.failures.push_back("the skating run was not won");
            break;
        }
        }
        milestone(std::string("level-") + std::to_string(lv.number) + "-end");
        traceDump();  // the level as it ends, for whoever reads the trace
        PLAY_STEPS(leaveThroughPopup(report));
    }
    milestone("tour-end");
}

}  // namespace play
