#include "app/Monkey.h"

#include "app/Skate_Pilot.h"
#include "juice/Juice_Making_View.h"
#include "juice/Juice_Rules.h"
#include "kit/Screen_Kit.h"
#include "kit/Unlock_Flags.h"
#include "shell/Levels.h"
#include "skating/Skatting_PlayArea_View.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>

namespace play {

// ============================================================== invariants
struct InvariantState {
    // The last accepted value of each flag, index for index with levels::unlockFlags(), so that
    // list must keep its length and order while a state is in use.
    std::vector<int> flags = std::vector<int>(levels::unlockFlags().size(), 0);
    uint64_t run = 0;  // the skating run whose coins we follow (its layer's serial)
    // The last Coin_Count seen in that run; it starts again from 0 when the serial changes.
    int coins = 0;
    int deepestJuiceStep = 0, mostCoins = 0;  // how deep the player got
    uint64_t endCounted = 0;                  // the layer whose level end was last counted
    // Indexed by level number, 1 to 5; slot 0 stays unused.
    long levelEnds[6] = {};
    int mostDressed[6] = {};
};

namespace {

// Searches depth first and returns the message for the first bad node, or an empty string when the
// whole subtree is finite. A node without a name is reported by its type.
std::string badNode(const eng::Node& n) {
    const float v[4] = {n.getPositionX(), n.getPositionY(), n.getScaleX(), n.getScaleY()};
    for (float x : v)
        if (!std::isfinite(x)) return "node " + (n.getName().empty() ? std::string(n.typeName()) : n.getName()) + " has a non-finite position or scale";
    for (size_t i = 0; i < n.childCount(); ++i)
        if (std::string b = badNode(*n.childAt(i)); !b.empty()) return b;
    return {};
}

// A level's end, counted once for each layer that reaches it.
void reachedEnd(InvariantState& st, const eng::Node& layer, int level) {
    // checkInvariants gets here after each event while a finished level is still on screen;
    // without this test one finish would be counted many times.
    if (st.endCounted == layer.serial()) return;
    st.endCounted = layer.serial();
    ++st.levelEnds[level];
}

// ---------------------------------------------------------------- what each level keeps
// Each returns what is broken on `layer` when it is the level's, and counts the level's end.

// A dress-up level, by its rules: the paging stops next_method above the last
// page and prev_method below 1; its end is every category dressed in one visit.
std::string dressUpKeeps(InvariantState& st, const eng::Node& layer, const levels::Level& lv) {
    int page = 0;
    std::vector<int> applied;
    if (!lv.dressUp || !lv.dressUp->state(&layer, page, applied)) return {};
    if (page < 0 || page > lv.dressUp->pages + 1)
        return std::string(lv.screen) + " Page_Num " + std::to_string(page) + " outside 0.." + std::to_string(lv.dressUp->pages + 1);
    const int dressed = int(std::count_if(applied.begin(), applied.end(), [](int n) { return n != 0; }));
    st.mostDressed[lv.number] = std::max(st.mostDressed[lv.number], dressed);
    if (dressed == int(applied.size())) reachedEnd(st, layer, lv.number);
    return {};
}

// The juice level: a step of its rules; its end is the last step.
std::string juiceKeeps(InvariantState& st, const eng::Node& layer, const levels::Level& lv) {
    auto* j = dynamic_cast<const Juice_Making_View*>(&layer);
    if (!j) return {};
    if (!((j->Step_Num >= 0 && j->Step_Num <= juice::kLastStep) || j->Step_Num == juice::kLidOffAgainStep))
        return "juice Step_Num " + std::to_string(j->Step_Num);
    st.deepestJuiceStep = std::max(st.deepestJuiceStep, juice::stepOrder(j->Step_Num));
    if (j->Step_Num == juice::kLastStep) reachedEnd(st, layer, lv.number);
    return {};
}

// The skating run: the coins of one run never fall; its end is a win.
std::string skatingKeeps(InvariantState& st, const eng::Node& layer, const levels::Level& lv) {
    auto* r = dynamic_cast<const Skatting_PlayArea_View*>(&layer);
    if (!r) return {};
    if (st.run != r->serial()) {
        st.run = r->serial();
        st.coins = 0;
    }
    if (r->Coin_Count < st.coins) return "Coin_Count fell from " + std::to_string(st.coins) + " to " + std::to_string(r->Coin_Count);
    st.coins = r->Coin_Count;
    st.mostCoins = std::max(st.mostCoins, r->Coin_Count);
    if (r->Black_Bg && r->Black_Bg->isVisible() && r->Result_Sprite && r->Result_Sprite->getPicture() == "You_Win.png")
        reachedEnd(st, layer, lv.number);
    return {};
}

struct Level_Invariants {
    int level;
    std::string (*keeps)(InvariantState&, const eng::Node& layer, const levels::Level&);
};
const Level_Invariants kLevelInvariants[] = {
    {1, dressUpKeeps}, {2, dressUpKeeps}, {3, juiceKeeps}, {4, dressUpKeeps}, {5, skatingKeeps},
};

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
    for (const Level_Invariants& li : kLevelInvariants)
        if (std::string b = li.keeps(st, *layer, levels::level(li.level)); !b.empty()) return b;
    return {};
}

// ============================================================== the monkey
namespace {

// Named, visible nodes of the running screen: where its buttons and targets are.
void targets(const eng::Node& n, std::vector<eng::Vec2>& out) {
    if (!n.isVisible()) return;
    if (!n.getName().empty() && dynamic_cast<const eng::Sprite*>(&n)) {
        const eng::Vec2 p = screenPoint(&n);
        if (p.x > -20 && p.x < kit::kDesignW + 20 && p.y > -20 && p.y < kit::kDesignH + 20) out.push_back(p);
    }
    for (size_t i = 0; i < n.childCount(); ++i) targets(*n.childAt(i), out);
}

// This process's resident memory, from the kernel's account; -1 where there is none.
long residentKiB() {
    std::ifstream status("/proc/self/status");
    // The number follows the six characters of "VmRSS:"; strtol skips the blanks before it and
    // stops at the unit. If the file can't be opened, getline fails at once and -1 is returned.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// Gathers the events as script lines, in the order they were sent, in the form parseScript reads.
class Recorder {
public:
    void line(const std::string& l) { out_ << l << '\n'; }
    std::string text() const { return out_.str(); }

private:
    std::ostringstream out_;
};

std::string num(float v) { return eng::shortNumber(v); }

// ---------------------------------------------------------------- the aimed mode
struct Touchable {
    eng::Rect box;  // where a touch reaches it
    // Not owned; it is good only while the scene it came from lives, so a Touchable is used within
    // the event that found it.
    const eng::Node* node;
};

// The part of a box on the 1024 x 768 screen; false when too little is left to aim at.
bool clipToScreen(eng::Rect& b) {
    const float x0 = std::max(b.minX(), 0.f), y0 = std::max(b.minY(), 0.f);
    const float x1 = std::min(b.maxX(), kit::kDesignW), y1 = std::min(b.maxY(), kit::kDesignH);
    if (!(x1 - x0 >= 4 && y1 - y0 >= 4)) return false;
    b = eng::Rect(x0, y0, x1 - x0, y1 - y0);
    return true;
}

// A node's box where it shows on the screen (its corners through its parents).
eng::Rect worldBox(const eng::Node& n) {
    // The bounding box is in the parent's space, so a node without a parent needs no conversion.
    const eng::Rect b = n.getBoundingBox();
    const eng::Node* parent = n.getParent();
    if (!parent) return b;
    // All four corners are converted because a rotated parent can turn any of them into an
    // extreme; the result is the upright box around them.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (eng::Vec2 c : {eng::Vec2{b.minX(), b.minY()}, eng::Vec2{b.maxX(), b.minY()}, eng::Vec2{b.minX(), b.maxY()},
                        eng::Vec2{b.maxX(), b.maxY()}}) {
        const eng::Vec2 w = parent->convertToWorldSpace(c);
        x0 = std::min(x0, w.x), y0 = std::min(y0, w.y), x1 = std::max(x1, w.x), y1 = std::max(y1, w.y);
    }
    return eng::Rect(x0, y0, x1 - x0, y1 - y0);
}

// Visible, named nodes a touch can reach: buttons where they show (the widgets
// test touches there), sprites by their box in their parent's space (as the
// screens' own hit tests do).
void touchables(const eng::Node& n, std::vector<Touchable>& out) {
    if (!n.isVisible()) return;
    // A node with zero opacity isn't offered itself, but its children are still visited below.
    if (!n.getName().empty() && n.getOpacity() > 0) {
        const bool button = dynamic_cast<const eng::Button*>(&n) != nullptr;
        if (button || dynamic_cast<const eng::Sprite*>(&n)) {
            eng::Rect box = button ? worldBox(n) : n.getBoundingBox();
            if (clipToScreen(box)) out.push_back({box, &n});
        }
    }
    for (size_t i = 0; i < n.childCount(); ++i) touchables(*n.childAt(i), out);
}

// Drags that a level's play is made of: from an object to where it goes.
struct Hint {
    const char* from;
    eng::Vec2 to;
    const char* toNode;
};
const Hint kJuiceHints[] = {
    {"Cover", juice::kDropLidOff, nullptr},        {"Cover", juice::kDropLidOn, nullptr},
    {"Jar_Front", {}, "Bottle_Back"},              {"Bottle_Cover", juice::kDropBottleCover, nullptr},
    {"Straw_Panel", {}, "Bottle_Cover"},           {"Popup_Fruit[%d]", juice::kDropFruit, nullptr},
};

const long kResidentAt[] = {100000, 1000000, 3000000};

// The monkey: one seeded source of chance, the game it plays (a new one after
// each end) and what it has seen. A mode is a method: the aimed event, the
// random event, the autopilot's frames on the street.
class Monkey {
public:
    Monkey(const Options& options, uint64_t seed) : options_(options), rng_(seed * 0x9E3779B97F4A7C15ull + 7) {
        game_ = std::make_unique<Game>(options_);
        res_.launches = 1;
    }

    MonkeyResult run(long events) {
        for (long e = 0; e < events; ++e) {
            launchAgainIfEnded();
            Game& game = *game_;
            if (const std::string now = game.screen(); now != lastScreen_) {  // a new screen: aimed or not
                lastScreen_ = now;
                aimed_ = chance(0.5);
                res_.aimedVisits += aimed_;
            }
            const double r = uniform(0, 1);
            if (aimed_) aimedEvent(r);
            else randomEvent(r);
            ++res_.events;
            for (long at : kResidentAt)
                if (res_.events == at) res_.resident.push_back({at, residentKiB()});
            screens_.insert(game.screen());
            if (std::string broken = checkInvariants(st_); !broken.empty()) {
                res_.ok = false;
                res_.failedAt = e + 1;
                res_.broken = broken;
                break;
            }
        }
        return result();
    }

private:
    // ---- chance
    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }
    bool chance(double p) { return uniform(0, 1) < p; }
    int pick(int n) { return static_cast<int>(rng_() % static_cast<uint64_t>(std::max(1, n))); }

    // ---- the game, and the replay script of the running one
    void launchAgainIfEnded() {
        if (!game_->ended()) return;  // launched again, as a player would
        res_.frames += long(game_->frame());
        game_.reset();
        game_ = std::make_unique<Game>(options_);
        rec_ = std::make_unique<Recorder>();
        ++res_.launches;
    }
    void frames(int n) {
        if (n <= 0) return;
        rec_->line("frames " + std::to_string(n));
        game_->frames(n);
    }
    void tapAt(eng::Vec2 p) {
        rec_->line("tap " + num(p.x) + " " + num(p.y));
        game_->tap(p.x, p.y);
    }
    void dragBetween(eng::Vec2 a, eng::Vec2 b, int moves) {
        rec_->line("drag " + num(a.x) + " " + num(a.y) + " " + num(b.x) + " " + num(b.y) + " " + std::to_string(moves));
        game_->drag(a.x, a.y, b.x, b.y, moves);
    }

    // ---- where to touch
    // Near a named sprite most of the time, anywhere (a little off the screen too) otherwise.
    eng::Vec2 point() {
        std::vector<eng::Vec2> t;
        if (eng::Scene* s = game_->scene()) targets(*s, t);
        if (!t.empty() && chance(0.8)) {
            eng::Vec2 p = t[size_t(pick(int(t.size())))];
            return {p.x + float(uniform(-12, 12)), p.y + float(uniform(-12, 12))};
        }
        return {float(uniform(-40, kit::kDesignW + 40)), float(uniform(-40, kit::kDesignH + 40))};
    }
    // A point inside a touchable's box, away from its edges.
    eng::Vec2 inside(const eng::Rect& b) {
        return {b.minX() + b.size.width * float(uniform(0.15, 0.85)), b.minY() + b.size.height * float(uniform(0.15, 0.85))};
    }
    // A touchable to aim at: often what the pointer hand shows, seldom the way out.
    std::optional<Touchable> aim(bool followHand) {
        std::vector<Touchable> all;
        if (eng::Scene* sc = game_->scene()) touchables(*sc, all);
        const eng::Node* hand = game_->node("Pointer_Hand");
        if (followHand && hand && hand->isVisible()) {
            const eng::Vec2 h = hand->getPosition();
            std::vector<Touchable> under;
            for (const Touchable& t : all)
                if (t.node != hand && t.box.containsPoint(h)) under.push_back(t);
            if (!under.empty()) return under[size_t(pick(int(under.size())))];
        }
        std::vector<Touchable> some;
        for (const Touchable& t : all)
            if (t.node != hand && (t.node->getName() != "Home_Btn" || chance(0.03))) some.push_back(t);
        if (some.empty()) return std::nullopt;
        return some[size_t(pick(int(some.size())))];
    }
    // On the juice level, a drag its play is made of.
    bool hintedDrag(eng::Vec2& a, eng::Vec2& b) {
        if (game_->screen() != levels::level(3).screen) return false;
        const Hint& h = kJuiceHints[size_t(pick(int(std::size(kJuiceHints))))];
        const std::string from = eng::format(h.from, 1 + pick(juice::kFruits));
        eng::Node* n = game_->node(from);
        if (!n) return false;
        a = screenPoint(n);
        b = h.toNode && game_->node(h.toNode) ? screenPoint(game_->node(h.toNode)) : h.to;
        b = {b.x + float(uniform(-15, 15)), b.y + float(uniform(-15, 15))};
        return true;
    }

    // ---- the modes
    // On the street: up to `n` frames with the autopilot's jumps, as taps on the jump button.
    void pilotedFrames(int n) {
        eng::Node* layer = game_->scene() && game_->scene()->childCount() ? game_->scene()->childAt(0) : nullptr;
        if (!layer) return;
        if (layer->serial() != runSerial_ || !pilot_) {
            runSerial_ = layer->serial();
            runFrame_ = 0;
            pilot_ = std::make_unique<SkatePilot>();
        }
        int waited = 0;
        for (int i = 0; i < n && !game_->ended() && game_->scene() && game_->scene()->childAt(0) == layer; ++i) {
            if (eng::Node* jump = game_->node("Jump_Btn"); jump && pilot_->jumpNow(runFrame_)) {
                if (waited) rec_->line("frames " + std::to_string(waited));
                waited = 0;
                const eng::Vec2 p = screenPoint(jump);
                rec_->line("tap " + num(p.x) + " " + num(p.y));
                game_->tap(p.x, p.y);
            }
            game_->frames(1);
            ++waited;
            ++runFrame_;
        }
        if (waited) rec_->line("frames " + std::to_string(waited));
    }

    // Touches inside touchables, drags from one to another, seldom the way out;
    // on the street while the run goes the autopilot plays, the rest is for its end panel.
    void aimedEvent(double r) {
        Game& game = *game_;
        const eng::Node* black = game.node("Black_Bg");
        const bool street = game.screen() == levels::level(5).screen && black && !black->isVisible();
        const double q = street ? uniform(0, 1) : r;
        // A level played to its end is soon left.
        const eng::Node* layer = game.scene() && game.scene()->childCount() ? game.scene()->childAt(0) : nullptr;
        const double leave = layer && layer->serial() == st_.endCounted ? 0.05 : 0.003;
        if (street && r < 0.995) {
            pilotedFrames(1 + pick(120));
        } else if (q < 0.5) {
            if (auto t = aim(chance(0.6))) tapAt(inside(t->box));
            frames(1 + pick(20));
        } else if (q < 0.85) {
            eng::Vec2 a, b;
            const auto from = aim(chance(0.6)), to = aim(false);
            const bool hinted = chance(0.3) && hintedDrag(a, b);
            if (!hinted && from && to) a = inside(from->box), b = inside(to->box);
            if (hinted || (from && to)) dragBetween(a, b, 4 + pick(21));
            frames(1 + pick(10));
        } else if (q < 0.85 + leave) {
            rec_->line("back");
            game.back();
            frames(1 + pick(30));
        } else {
            frames(chance(0.9) ? 1 + pick(60) : 60 + pick(240));
        }
    }

    // Taps, drags, held presses, the back key, away and back, and waits, anywhere.
    void randomEvent(double r) {
        Game& game = *game_;
        if (r < 0.45) {  // a tap; on the street, often the jump button
            eng::Vec2 p = point();
            if (game.screen() == levels::level(5).screen && chance(0.6))
                if (eng::Node* jump = game.node("Jump_Btn")) p = screenPoint(jump);
            tapAt(p);
            frames(1 + pick(8));
        } else if (r < 0.70) {  // a drag of random length, often from one target to another
            eng::Vec2 a = point(), b = point();
            if (chance(0.5)) hintedDrag(a, b);
            dragBetween(a, b, 1 + pick(24));
        } else if (r < 0.80) {  // a press held across frames
            const eng::Vec2 p = point();
            rec_->line("down " + num(p.x) + " " + num(p.y));
            game.down(p.x, p.y);
            frames(1 + pick(90));
            rec_->line("up " + num(p.x) + " " + num(p.y));
            game.up(p.x, p.y);
            frames(1);
        } else if (r < 0.83) {  // the back key
            rec_->line("back");
            game.back();
            frames(1 + pick(30));
        } else if (r < 0.845) {  // away and back
            rec_->line("background");
            game.background();
            frames(pick(30));
            rec_->line("foreground");
            game.foreground();
            frames(1);
        } else {  // waiting, mostly short, sometimes long enough for a level to play out
            frames(chance(0.9) ? 1 + pick(60) : 60 + pick(600));
        }
    }

    // ---- the report
    MonkeyResult result() {
        res_.frames += long(game_->frame());
        res_.screensSeen = long(screens_.size());
        res_.deepestJuiceStep = st_.deepestJuiceStep;
        res_.mostCoins = st_.mostCoins;
        for (int l = 1; l <= 5; ++l) {
            res_.levelEnds[l] = st_.levelEnds[l];
            res_.mostDressed[l] = st_.mostDressed[l];
        }
        for (int f : st_.flags) res_.unlocked += f == dressup::kUnlocked;
        for (const std::string& s : screens_) {
            if (!res_.screens.empty()) res_.screens += ' ';
            res_.screens += s;
        }
        if (!res_.ok) {
            std::ostringstream replay;
            replay << "# unlock flags when it broke (they carry over between games of one process):";
            for (int f : st_.flags) replay << ' ' << f;
            replay << '\n' << rec_->text();
            res_.replay = replay.str();
        }
        return res_;
    }

    const Options options_;
    std::mt19937_64 rng_;
    std::unique_ptr<Game> game_;
    std::unique_ptr<Recorder> rec_ = std::make_unique<Recorder>();
    MonkeyResult res_;
    InvariantState st_;
    std::set<std::string> screens_;
    bool aimed_ = false;
    std::string lastScreen_;
    uint64_t runSerial_ = 0;  // the street the pilot flies
    int runFrame_ = 0;
    std::unique_ptr<SkatePilot> pilot_;
};

}  // namespace

MonkeyResult runMonkey(const Options& options, long events, uint64_t seed) { return Monkey(options, seed).run(events); }

}  // namespace play
