// Several inputs in one frame (two fingers, a fast double tap) on a screen that
// the first of them sends away: the rest of that frame's input goes nowhere, so
// the move between screens is made once.
#include "menus/Menu_Test_Kit.h"

#include <engine/engine.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using menutest::centre;
using menutest::textsSince;

namespace {

struct Case {
    const char* name;
    const char* start;
    std::function<void(play::Game&)> before;  // brings the screen the inputs land on
    std::function<void(play::Game&)> inputs;  // all queued for one frame
    const char* screen;                       // running afterwards
    size_t depth;                             // of the scene stack afterwards
    std::vector<std::string> moves;           // the "scene" and "end" events, in order
    int interstitials;
};

void tapNode(play::Game& g, const char* name) {
    const eng::Vec2 c = centre(g.node(name));
    g.tap(c.x, c.y);
}

void openPopUp(play::Game& g) {
    g.wait(1);
    g.back();
    g.wait(1);
    ASSERT_EQ(g.screen(), "Exit_PopUp_Ad_View");
}

const Case kCases[] = {
    {"two NO taps pop once and leave the game running", "1", openPopUp,
     [](play::Game& g) {
         tapNode(g, "No_Btn");
         tapNode(g, "No_Btn");
     },
     "Girl_Makeup_View", 1, {"scene pop Exit_PopUp_Ad_View"}, 0},
    {"YES then NO goes to the level selection only", "1", openPopUp,
     [](play::Game& g) {
         tapNode(g, "Yes_Btn");
         tapNode(g, "No_Btn");
     },
     "Level_Screen", 1, {"scene replace Level_Screen"}, 0},
    {"two back releases push one pop-up", "1", [](play::Game& g) { g.wait(1); },
     [](play::Game& g) {
         g.back();
         g.back();
     },
     "Exit_PopUp_Ad_View", 2, {"scene push Exit_PopUp_Ad_View"}, 0},
    {"two taps on a level button build the level once", "select", [](play::Game& g) { g.frames(1); },
     [](play::Game& g) {
         tapNode(g, "Level_Btn_1");
         tapNode(g, "Level_Btn_1");
     },
     "Girl_Makeup_View", 1, {"scene replace Girl_Makeup_View progress-in-out 1"}, 1},
};

TEST(OneFrameInput, TheFirstInputThatLeavesAScreenIsTheOnlyOneThatActsOnIt) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        play::Game g{menutest::startAt(c.start)};
        c.before(g);
        const size_t mark = g.trace().size();
        c.inputs(g);
        g.wait(2);  // past any transition
        EXPECT_FALSE(g.ended());
        EXPECT_EQ(g.screen(), c.screen);
        EXPECT_EQ(eng::director().stackDepth(), c.depth);
        std::vector<std::string> moves;
        int interstitials = 0;
        for (const std::string& t : textsSince(g, mark)) {
            if (t.rfind("scene ", 0) == 0 || t == "end") moves.push_back(t);
            interstitials += t == "jni com/promora/promorasdk Show_Interstitial_AD";
        }
        EXPECT_EQ(moves, c.moves);
        EXPECT_EQ(interstitials, c.interstitials);
    }
}

}  // namespace
