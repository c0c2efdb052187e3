// Several inputs in one frame (two fingers at once, a fast double tap) on a screen that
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

// Two fingers down at once, each on its node, then both lifted.
void twoFingers(const char* first, const char* second, play::Game& g) {
    const eng::Vec2 a = centre(g.node(first)), b = centre(g.node(second));
    eng::director().queueTouchBegan(a, 0);
    eng::director().queueTouchBegan(b, 1);
    eng::director().queueTouchEnded(b, 1);
    eng::director().queueTouchEnded(a, 0);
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
    {"two fingers on NO and YES at once take NO only", "1", openPopUp,
     [](play::Game& g) { twoFingers("No_Btn", "Yes_Btn", g); },
     "Girl_Makeup_View", 1, {"scene pop Exit_PopUp_Ad_View"}, 0},
    {"two fingers on YES and NO at once take YES only", "1", openPopUp,
     [](play::Game& g) { twoFingers("Yes_Btn", "No_Btn", g); },
     "Level_Screen", 1, {"scene replace Level_Screen"}, 0},
    {"two fingers on the loading screen's play button open the main menu once", "loading",
     [](play::Game& g) { g.wait(8.7); },
     [](play::Game& g) { twoFingers("Play_Btn", "Play_Btn", g); },
     "HelloWorld", 1, {"scene replace HelloWorld"}, 0},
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
