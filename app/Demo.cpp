// Demo.cpp - the tour of the whole game (the skating autopilot is Skate_Pilot.cpp).
//
// Index
//   helpers            finding nodes, taps and drags through the input queue
//   the levels         dress-up tour data, the juice recipe, the skating run
//   the tour           loading screen to the last level
#include "app/Demo.h"

#include "app/Game_Runner.h"

#include "juice/Juice_Rules.h"
#include "kit/Screen_Kit.h"
#include "shell/Levels.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace play {

namespace {

// ============================================================== helpers
int frames(double seconds) { return static_cast<int>(std::lround(seconds * eng::kFramesPerSecond)); }

eng::Scene* running() { return eng::director().getRunningScene(); }
std::string screen() {
    eng::Scene* s = running();
    return s ? s->screenClass() : std::string();
}
eng::Node* find(const std::string& name) {
    eng::Scene* s = running();
    return s ? s->findByName(name) : nullptr;
}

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

// ============================================================== the levels
namespace {

std::string wornPicture(const std::string& member) {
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

// Every category of a dress-up level, as its rules name them.
Steps dressUp(const levels::Level& lv, DemoReport& report) {
    const std::vector<dressup::Category_Rules>& cats = lv.dressUp->categories;
    double flight = 0;  // the longest wait for an item to land
    for (const dressup::Category_Rules& c : cats) flight = std::max(flight, double(c.flight) + 0.3);
    co_yield frames(2.3);  // the category buttons slide in
    for (size_t c = 0; c < cats.size(); ++c) {
        const std::string& items = cats[c].items;
        const std::string before = wornPicture(cats[c].worn);
        PLAY_STEPS(tapNode(kit::indexed("Category_Btn", int(c) + 1), report));
        co_yield frames(1.2);  // items slide onto their slots; input rests 0.5 s
        PLAY_STEPS(tapNode("Down_Btn", report));
        co_yield frames(1.8);
        PLAY_STEPS(tapNode("Up_Btn", report));
        co_yield frames(1.8);
        // An even item applies at once; an odd one of a locked category asks for a video first.
        PLAY_STEPS(tapNode(kit::indexed(items.c_str(), 2), report));
        co_yield frames(flight + 0.3);
        PLAY_STEPS(tapNode(kit::indexed(items.c_str(), 3), report));
        co_yield frames(0.3);
        PLAY_STEPS(tapNode(kit::indexed(items.c_str(), 3), report));
        co_yield frames(flight + 0.3);
        if (wornPicture(cats[c].worn) == before)
            report.failures.push_back(std::string(lv.screen) + ": " + cats[c].worn + " did not change");
    }
}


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
    PLAY_STEPS(dragNode("Cover", juice::kDropLidOff, report));          // lid off
    co_yield frames(1.0);                                       // the flavours pop up
    PLAY_STEPS(tapNode(kit::indexed("Flavour_Btn", flavour), report));
    co_yield frames(1.3);                                       // the fruit pop-up unfolds
    const juice::Recipe& recipe = juice::kRecipes[flavour];
    for (int i = 0; i < recipe.needed; ++i) {
        PLAY_STEPS(dragNode(kit::indexed("Popup_Fruit", recipe.fruits[i]), juice::kDropFruit, report));
        co_yield frames(0.7);
    }
    co_yield frames(0.5);
    PLAY_STEPS(dragNode("Cover", juice::kDropLidOn, report));           // lid back on
    co_yield frames(0.3);
    PLAY_STEPS(tapNode("Power_Btn", report));                    // mixing
    co_yield frames(1.8);
    PLAY_STEPS(tapNode("Power_Btn", report));
    co_yield frames(0.5);
    PLAY_STEPS(dragNode("Cover", juice::kDropLidOff, report));          // lid off again; the bottle comes
    co_yield frames(0.8);
    PLAY_STEPS(tapNode("Jar_Front", report));
    co_yield frames(0.2);
    {
        eng::Node* bottle = find("Bottle_Back");
        PLAY_STEPS(dragNode("Jar_Front", screenPoint(bottle), report));  // pours on the way
    }
    co_yield frames(2.9);                                       // the bottle fills
    PLAY_STEPS(dragNode("Cover", juice::kDropLidOn, report));           // lid on; the juicer leaves
    co_yield frames(2.3);
    PLAY_STEPS(dragNode("Bottle_Cover", juice::kDropBottleCover, report));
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
        if (lv.dressUp) PLAY_STEPS(dressUp(lv, report));
        switch (lv.number) {
        case 3: PLAY_STEPS(juice(int(o.seed % juice::kFlavours) + 1, report)); break;
        case 5: {
            bool won = false;
            for (int run = 0; run < o.maxSkatingRuns && !won; ++run) {
                if (run > 0) {  // replay after a loss
                    PLAY_STEPS(tapNode("Reset_Btn", report));
                    PLAY_STEPS(waitUntil([] { return !skatingRunEnded(); }, frames(1), ok));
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
