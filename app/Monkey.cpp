#include "app/Monkey.h"

#include "app/Demo.h"
#include "dressup/Girl_DressUp_View.h"
#include "dressup/Girl_Makeup_View.h"
#include "dressup/Skatting_DressUP_View.h"
#include "dressup/Unlock_Flags.h"
#include "shell/Levels.h"
#include "juice/Juice_Making_View.h"
#include "skating/Skatting_PlayArea_View.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <sstream>

namespace play {

// ============================================================== invariants
struct InvariantState {
    std::vector<int> flags = std::vector<int>(levels::unlockFlags().size(), 0);
    uint64_t run = 0;  // the skating run whose coins we follow (its layer's serial)
    int coins = 0;
    int deepestJuiceStep = 0, mostCoins = 0;  // how deep the player got
};

namespace {

std::string badNode(const eng::Node& n) {
    const float v[4] = {n.getPositionX(), n.getPositionY(), n.getScaleX(), n.getScaleY()};
    for (float x : v)
        if (!std::isfinite(x)) return "node " + (n.getName().empty() ? std::string(n.typeName()) : n.getName()) + " has a non-finite position or scale";
    for (size_t i = 0; i < n.childCount(); ++i)
        if (std::string b = badNode(*n.childAt(i)); !b.empty()) return b;
    return {};
}

template <class View>
std::string pageBounds(const eng::Node* layer, int lo, int hi) {
    auto* v = dynamic_cast<const View*>(layer);
    if (!v) return {};
    if (v->Page_Num < lo || v->Page_Num > hi)
        return "Page_Num " + std::to_string(v->Page_Num) + " outside " + std::to_string(lo) + ".." + std::to_string(hi);
    return {};
}

}  // namespace

std::string checkInvariants(InvariantState& st) {
    eng::Director& d = eng::director();
    if (!d.getRunningScene()) return "no running scene";
    if (d.stackDepth() < 1 || d.stackDepth() > 2) return "scene stack " + std::to_string(d.stackDepth()) + " deep";
    const auto flags = levels::unlockFlags();
    for (size_t i = 0; i < flags.size(); ++i) {
        const int f = *flags[i].value;
        if (f != dressup::kLocked && f != dressup::kUnlocked) return std::string(flags[i].name) + " is " + std::to_string(f);
        if (st.flags[i] == dressup::kUnlocked && f != dressup::kUnlocked) return std::string(flags[i].name) + " fell back to 1";
        st.flags[i] = f;
    }
    // Every scene of the stack, the suspended one below the pop-up included.
    for (eng::Scene* s : {d.getRunningScene(), d.visibleScene()})
        if (s)
            if (std::string b = badNode(*s); !b.empty()) return b;
    // What the screens themselves keep, on whichever level is running or suspended.
    const eng::Node* layer = nullptr;
    for (eng::Scene* s = d.getRunningScene(); s && s->childCount(); s = nullptr) layer = s->childAt(0);
    if (!layer) return {};
    // The paging rules stop next_method above the last page and prev_method below 1.
    if (std::string b = pageBounds<Girl_DressUp_View>(layer, 0, 5); !b.empty()) return "dress-up " + b;
    if (std::string b = pageBounds<Girl_Makeup_View>(layer, 0, 3); !b.empty()) return "makeup " + b;
    if (std::string b = pageBounds<Skatting_DressUP_View>(layer, 0, 3); !b.empty()) return "skate dress-up " + b;
    if (auto* j = dynamic_cast<const Juice_Making_View*>(layer)) {
        if (!((j->Step_Num >= 0 && j->Step_Num <= 16) || j->Step_Num == 20))
            return "juice Step_Num " + std::to_string(j->Step_Num);
        // 20 lies between 7 and 8 in the order of play.
        const int order = j->Step_Num == 20 ? 7 : j->Step_Num;
        st.deepestJuiceStep = std::max(st.deepestJuiceStep, order);
    }
    if (auto* r = dynamic_cast<const Skatting_PlayArea_View*>(layer)) {
        if (st.run != r->serial()) {
            st.run = r->serial();
            st.coins = 0;
        }
        if (r->Coin_Count < st.coins) return "Coin_Count fell from " + std::to_string(st.coins) + " to " + std::to_string(r->Coin_Count);
        st.coins = r->Coin_Count;
        st.mostCoins = std::max(st.mostCoins, r->Coin_Count);
    }
    return {};
}

// ============================================================== the monkey
namespace {

// Named, visible nodes of the running screen: where its buttons and targets are.
void targets(const eng::Node& n, std::vector<eng::Vec2>& out) {
    if (!n.isVisible()) return;
    if (!n.getName().empty() && dynamic_cast<const eng::Sprite*>(&n)) {
        const eng::Vec2 p = screenPoint(&n);
        if (p.x > -20 && p.x < 1044 && p.y > -20 && p.y < 788) out.push_back(p);
    }
    for (size_t i = 0; i < n.childCount(); ++i) targets(*n.childAt(i), out);
}

class Recorder {
public:
    void line(const std::string& l) { out_ << l << '\n'; }
    std::string text() const { return out_.str(); }

private:
    std::ostringstream out_;
};

std::string num(float v) { return eng::shortNumber(v); }

}  // namespace

MonkeyResult runMonkey(const Options& options, long events, uint64_t seed) {
    MonkeyResult res;
    std::mt19937_64 rng(seed * 0x9E3779B97F4A7C15ull + 7);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    auto chance = [&](double p) { return uniform(0, 1) < p; };
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint64_t>(std::max(1, n))); };
    InvariantState st;
    auto rec = std::make_unique<Recorder>();
    std::set<std::string> screens;
    auto gamePtr = std::make_unique<Game>(options);
    res.launches = 1;

    auto point = [&]() -> eng::Vec2 {
        std::vector<eng::Vec2> t;
        if (eng::Scene* s = gamePtr->scene()) targets(*s, t);
        if (!t.empty() && chance(0.8)) {
            eng::Vec2 p = t[size_t(pick(int(t.size())))];
            return {p.x + float(uniform(-12, 12)), p.y + float(uniform(-12, 12))};
        }
        return {float(uniform(-40, 1064)), float(uniform(-40, 808))};
    };
    auto frames = [&](int n) {
        if (n <= 0) return;
        rec->line("frames " + std::to_string(n));
        gamePtr->frames(n);
    };

    // Drags that a level's play is made of: from an object to where it goes.
    struct Hint {
        const char* from;
        eng::Vec2 to;
        const char* toNode;
    };
    static const Hint kJuiceHints[] = {
        {"Cover", {720, 170}, nullptr},        {"Cover", {523, 372}, nullptr},
        {"Jar_Front", {}, "Bottle_Back"},      {"Bottle_Cover", {558, 318}, nullptr},
        {"Straw_Panel", {}, "Bottle_Cover"},   {"Popup_Fruit[%d]", {553, 414}, nullptr},
    };
    auto hintedDrag = [&](eng::Vec2& a, eng::Vec2& b) {
        if (gamePtr->screen() != levels::level(3).screen) return false;
        const Hint& h = kJuiceHints[size_t(pick(int(std::size(kJuiceHints))))];
        const std::string from = eng::format(h.from, 1 + pick(12));
        eng::Node* n = gamePtr->node(from);
        if (!n) return false;
        a = screenPoint(n);
        b = h.toNode && gamePtr->node(h.toNode) ? screenPoint(gamePtr->node(h.toNode)) : h.to;
        b = {b.x + float(uniform(-15, 15)), b.y + float(uniform(-15, 15))};
        return true;
    };

    for (long e = 0; e < events; ++e) {
        if (gamePtr->ended()) {  // launched again, as a player would
            res.frames += long(gamePtr->frame());
            gamePtr.reset();
            gamePtr = std::make_unique<Game>(options);
            rec = std::make_unique<Recorder>();
            ++res.launches;
        }
        Game& game = *gamePtr;
        const double r = uniform(0, 1);
        if (r < 0.45) {  // a tap; on the street, often the jump button
            eng::Vec2 p = point();
            if (game.screen() == levels::level(5).screen && chance(0.6))
                if (eng::Node* jump = game.node("Jump_Btn")) p = screenPoint(jump);
            rec->line("tap " + num(p.x) + " " + num(p.y));
            game.tap(p.x, p.y);
            frames(1 + pick(8));
        } else if (r < 0.70) {  // a drag of random length, often from one target to another
            eng::Vec2 a = point(), b = point();
            if (chance(0.5)) hintedDrag(a, b);
            const int moves = 1 + pick(24);
            rec->line("drag " + num(a.x) + " " + num(a.y) + " " + num(b.x) + " " + num(b.y) + " " + std::to_string(moves));
            game.drag(a.x, a.y, b.x, b.y, moves);
        } else if (r < 0.80) {  // a press held across frames
            const eng::Vec2 p = point();
            rec->line("down " + num(p.x) + " " + num(p.y));
            game.down(p.x, p.y);
            frames(1 + pick(90));
            rec->line("up " + num(p.x) + " " + num(p.y));
            game.up(p.x, p.y);
            frames(1);
        } else if (r < 0.83) {  // the back key
            rec->line("back");
            game.back();
            frames(1 + pick(30));
        } else if (r < 0.845) {  // away and back
            rec->line("background");
            game.background();
            frames(pick(30));
            rec->line("foreground");
            game.foreground();
            frames(1);
        } else {  // waiting, mostly short, sometimes long enough for a level to play out
            frames(chance(0.9) ? 1 + pick(60) : 60 + pick(600));
        }
        ++res.events;
        screens.insert(game.screen());
        if (std::string broken = checkInvariants(st); !broken.empty()) {
            res.ok = false;
            res.failedAt = e + 1;
            res.broken = broken;
            break;
        }
    }
    res.frames += long(gamePtr->frame());
    res.screensSeen = long(screens.size());
    res.deepestJuiceStep = st.deepestJuiceStep;
    res.mostCoins = st.mostCoins;
    for (int f : st.flags) res.unlocked += f == dressup::kUnlocked;
    for (const std::string& s : screens) {
        if (!res.screens.empty()) res.screens += ' ';
        res.screens += s;
    }
    if (!res.ok) {
        std::ostringstream replay;
        replay << "# unlock flags when it broke (they carry over between games of one process):";
        for (int f : st.flags) replay << ' ' << f;
        replay << '\n' << rec->text();
        res.replay = replay.str();
    }
    return res;
}

}  // namespace play
