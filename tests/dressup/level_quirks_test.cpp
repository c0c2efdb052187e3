// Where the three levels differ: the makeup tools' paths, the skate's two
// wheel sprites, the paging quirks of each level, and the first places of
// items and marks before and at the first category switch.
#include "dressup/Dress_Up_Test_Kit.h"

#include <engine/engine.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

using namespace dresstest;

namespace {

class DressUpQuirks : public ::testing::Test {
protected:
    // The level at its start, every flag locked; by default once its buttons are in.
    void boot(const char* start, bool opened = true, bool hostActivity = true) {
        lockAllFlags();
        play::Options o;
        o.start = start;
        o.adSdk = hostActivity;
        game = std::make_unique<play::Game>(o);
        if (opened) waitUntil(g(), kOpened);
    }
    play::Game& g() { return *game; }
    eng::Vec2 pos(const std::string& name) { return node(g(), name)->getPosition(); }
    void choose(int c) { after(g(), tapOn(g(), at("Category_Btn", c)), 1.2); }
    // The items of a page stand on slots 1, 2, ... of the level.
    void expectItemsOnSlots(const Level_Spec& l, const char* panel, int first, int last) {
        for (int n = first; n <= last; ++n)
            EXPECT_TRUE(near(pos(at(panel, n)), l.slots[static_cast<size_t>(n - first)])) << at(panel, n);
    }

    std::unique_ptr<play::Game> game;
};

// ---------------------------------------------------------------- the makeup tools
struct Tool_Case {
    int category;
    const char* tool;
    std::vector<eng::Vec2> path;  // where it stands after each 0.5 s step
    double T, vanish;
};

void PrintTo(const Tool_Case& c, std::ostream* os) { *os << c.tool; }

class MakeupTool : public DressUpQuirks, public ::testing::WithParamInterface<Tool_Case> {};

TEST_P(MakeupTool, TravelsItsPathChangesTheFaceOnTheWayAndVanishesBeyondTheEdge) {
    const Tool_Case& tc = GetParam();
    boot("1");
    choose(tc.category);
    const Category_Spec& cat = level("1").categories[static_cast<size_t>(tc.category - 1)];
    const char* panel = cat.panel;
    const auto& [worn, wornPicture] = cat.worn[0];
    const eng::Vec2 from = pos(at(panel, 4));
    const uint64_t touch = tapOn(g(), at(panel, 4));
    EXPECT_TRUE(near(pos(tc.tool), from + (tc.path[0] - from) * (1.f / 30), 0.5f))
        << "one frame into its first step from the touched item";
    EXPECT_EQ(dynamic_cast<eng::Sprite*>(node(g(), tc.tool))->getPicture(),
              eng::format(tc.category == 2 ? "Move_Use_Objects_eye_Lesh_ (%d).png" : "Move_Use_Objects_Lipstick_ (%d).png", 4));

    for (size_t k = 0; k < tc.path.size(); ++k) {
        const double t = 0.5 * static_cast<double>(k + 1);
        after(g(), touch, t);
        EXPECT_TRUE(near(pos(tc.tool), tc.path[k])) << "at " << t << " s";
        EXPECT_EQ(layer(g())->isInputPaused(), t < tc.T) << "input comes back at T = " << tc.T;
        EXPECT_EQ(sprite(g(), worn)->getPicture(), eng::format(wornPicture, t < tc.T ? 1 : 4)) << "at " << t << " s";
    }
    after(g(), touch, tc.vanish);
    EXPECT_GT(pos(tc.tool).x, 1024) << "off the screen";
    g().frames(1);
    EXPECT_EQ(node(g(), tc.tool)->getScale(), 0) << "and gone";
}

// The next application may come as soon as input is back, while the tool is
// still leaving: it sets out afresh from the touched item and keeps to its path.
TEST_P(MakeupTool, ASecondApplicationWhileTheToolIsLeavingKeepsToItsOwnPath) {
    const Tool_Case& tc = GetParam();
    boot("1");
    choose(tc.category);
    const char* panel = level("1").categories[static_cast<size_t>(tc.category - 1)].panel;
    after(g(), tapOn(g(), at(panel, 4)), tc.T);
    ASSERT_FALSE(layer(g())->isInputPaused());
    const uint64_t next = tapOn(g(), at(panel, 2));
    ASSERT_TRUE(layer(g())->isInputPaused()) << "the second application took";
    for (size_t k = 0; k < tc.path.size(); ++k) {
        after(g(), next, 0.5 * static_cast<double>(k + 1));
        EXPECT_TRUE(near(pos(tc.tool), tc.path[k])) << "step " << k + 1;
        if (k + 1 < tc.path.size()) {
            EXPECT_NE(node(g(), tc.tool)->getScale(), 0) << "step " << k + 1;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Level1, MakeupTool,
                         ::testing::Values(Tool_Case{2, "Eyelash_Fly", {{370, 398}, {444, 388}, {526, 383}, {579, 399}, {1579, 399}}, 2, 2.5},
                                           Tool_Case{3, "Lips_Fly", {{454, 276}, {491, 283}, {525, 277}, {1525, 277}}, 1.5, 2}),
                         [](const auto& i) { return i.param.category == 2 ? "Brush" : "Lipstick"; });

TEST_F(DressUpQuirks, Level1EyeBallsComeWithTheTrailAloneNoToolMoves) {
    boot("1");
    choose(1);
    const uint64_t touch = tapOn(g(), "Eyeball_Panel[2]");
    after(g(), touch, 1);
    for (const char* tool : {"Eyelash_Fly", "Lips_Fly"}) {
        EXPECT_EQ(pos(tool), eng::Vec2(258, 479)) << tool;
        EXPECT_EQ(node(g(), tool)->getScale(), 0) << tool;
    }
}

TEST_F(DressUpQuirks, Level1FirstSwitchGathersEveryMarkFromItsWindowWaitingPlace) {
    boot("1");
    const uint64_t touch = tapOn(g(), "Category_Btn[2]");
    after(g(), touch, 0.1);
    for (const char* lock : {"Eyeball_Lock", "Eyelash_Lock", "Lips_Lock"})
        for (int j = 1; j <= 3; ++j) EXPECT_TRUE(near(pos(at(lock, j)), {938 + 250, 376})) << at(lock, j);
    after(g(), touch, 1);
    const Level_Spec& l = level("1");
    for (int j = 1; j <= 3; ++j) EXPECT_TRUE(near(pos(at("Eyelash_Lock", j)), l.slots[2 * j - 2])) << "onto items 1, 3, 5";
}

// Nothing comes back from the host activity: without it the request is a
// silent no-op and the category unlocks all the same.
TEST_F(DressUpQuirks, Level4UnlocksOnTheRequestAloneWhenTheHostActivityIsMissing) {
    boot("4", true, false);
    choose(3);
    const size_t mark = g().trace().size();
    tapOn(g(), "Sticker_Panel[5]");
    const std::vector<std::string> events = eventsSince(g(), mark);
    EXPECT_NE(std::find(events.begin(), events.end(),
                        std::string("jni-missing ") + bridge::hostActivityClass() + " Show_Video"),
              events.end());
    EXPECT_EQ(Sticker_GetFree_Var, dressup::kUnlocked);
    g().frames(6);
    for (int j = 1; j <= 3; ++j) EXPECT_FALSE(node(g(), at("Sticker_Lock", j))->isVisible());
    const uint64_t apply = tapOn(g(), "Sticker_Panel[5]");
    after(g(), apply, 0.7);
    EXPECT_EQ(sprite(g(), "Sticker_Use")->getPicture(), "Sketing_Dressup_Use_Sticker_ (5).png");
}

// ---------------------------------------------------------------- the skate's wheels
TEST_F(DressUpQuirks, Level4WheelsChangeTheBackAndTheFrontSpriteTogetherWhenTheFlightLands) {
    boot("4");
    choose(4);
    const uint64_t touch = tapOn(g(), "Wheel_Panel[4]");
    after(g(), touch, 0.7 - 1.0 / 60);
    EXPECT_EQ(sprite(g(), "Wheel_Back_Use")->getPicture(), "Sketing_Dressup_Use_Wheel_Back_ (1).png");
    EXPECT_EQ(sprite(g(), "Wheel_Front_Use")->getPicture(), "Sketing_Dressup_Use_Wheel_Front_ (1).png");
    g().frames(1);
    EXPECT_EQ(sprite(g(), "Wheel_Back_Use")->getPicture(), "Sketing_Dressup_Use_Wheel_Back_ (4).png");
    EXPECT_EQ(sprite(g(), "Wheel_Front_Use")->getPicture(), "Sketing_Dressup_Use_Wheel_Front_ (4).png");
    for (const char* other : {"Shoes_Use", "Lace_Use", "Sticker_Use"})
        EXPECT_NE(sprite(g(), other)->getPicture().find("(1).png"), std::string::npos) << other;
}

// ---------------------------------------------------------------- paging quirks of the eased levels
// A second Down before the button has left takes the counter to 3 with
// nothing moving; Up then first returns it to 2, moving only Down_Btn,
// and only the second Up brings page 1 back.
template <class View>
int pageNum(play::Game& g) {
    auto* v = dynamic_cast<View*>(layer(g));
    return v ? v->Page_Num : -1;
}

class EasedPaging : public DressUpQuirks, public ::testing::WithParamInterface<std::string> {
protected:
    int page() { return GetParam() == "1" ? pageNum<Girl_Makeup_View>(g()) : pageNum<Skatting_DressUP_View>(g()); }
};

TEST_P(EasedPaging, ASecondQuickDownOvershootsAndTwoUpsAreNeededToReturn) {
    boot(GetParam().c_str());
    const Level_Spec& l = level(GetParam());
    const char* panel = l.categories[0].panel;
    choose(1);
    const uint64_t down = tapOn(g(), "Down_Btn");
    after(g(), down, 0.5);
    ASSERT_TRUE(inView(node(g(), "Down_Btn"))) << "still there for a second touch";
    tapOn(g(), "Down_Btn");
    g().wait(2.5);
    EXPECT_EQ(page(), 3);
    expectItemsOnSlots(l, panel, 6, 10);
    EXPECT_FALSE(inView(node(g(), "Down_Btn")));

    after(g(), tapOn(g(), "Up_Btn"), 2);
    EXPECT_EQ(page(), 2);
    expectItemsOnSlots(l, panel, 6, 10);
    EXPECT_TRUE(inView(node(g(), "Down_Btn"))) << "Down_Btn alone comes back";
    EXPECT_TRUE(inView(node(g(), "Up_Btn")));

    after(g(), tapOn(g(), "Up_Btn"), 2);
    EXPECT_EQ(page(), 1);
    expectItemsOnSlots(l, panel, 1, 5);
    EXPECT_FALSE(inView(node(g(), "Up_Btn")));
}

TEST_P(EasedPaging, PagesLeaveAfterHalfASecondAndArriveFromOneSecondOn) {
    boot(GetParam().c_str());
    const Level_Spec& l = level(GetParam());
    const char* panel = l.categories[0].panel;
    choose(1);
    const uint64_t down = tapOn(g(), "Down_Btn");  // next_method runs 0.1 s later
    after(g(), down, 0.6);
    expectItemsOnSlots(l, panel, 1, 5);
    EXPECT_GT(pos(at(panel, 6)).x, 1024);
    after(g(), down, 1.1);
    EXPECT_GT(pos(at(panel, 1)).x, 1024) << "page 1 has left";
    EXPECT_GT(pos(at(panel, 6)).x, 1024) << "page 2 not yet in";
    after(g(), down, 1.6);
    expectItemsOnSlots(l, panel, 6, 10);
}

INSTANTIATE_TEST_SUITE_P(DressUp, EasedPaging, ::testing::Values("1", "4"),
                         [](const auto& i) { return "Level" + i.param; });

// ---------------------------------------------------------------- the arrows of the eased levels
// A second touch on an arrow before it has left (0.1-0.5 s after the first)
// gives an arrow a second slide while the first is still due: the new one
// replaces the old, so each arrow ends on its place and answers a tap there.
// (At 0.5 s the first slide has ended when the second starts.)
struct Arrows {
    eng::Vec2 upOut, downOut;  // where Up_Btn goes on page 1 and Down_Btn leaves to
    eng::Vec2 downBack;        // where Down_Btn comes back to on Up (level 1: not its switch place)
};
Arrows arrowsOf(const std::string& level) {
    return level == "1" ? Arrows{{960 + 250, 632}, {960 + 250, 114}, {960, 114}}
                        : Arrows{{960 + 250, 532}, {960 + 250, 114}, {959, 51}};
}

class QuickArrows : public DressUpQuirks, public ::testing::WithParamInterface<std::tuple<std::string, double>> {
protected:
    const std::string& levelNum() const { return std::get<0>(GetParam()); }
    double gap() const { return std::get<1>(GetParam()); }
    int page() { return levelNum() == "1" ? pageNum<Girl_Makeup_View>(g()) : pageNum<Skatting_DressUP_View>(g()); }
    void twice(const char* arrow) {
        const uint64_t first = tapOn(g(), arrow);
        after(g(), first, gap());
        ASSERT_TRUE(inView(node(g(), arrow))) << "still there for a second touch";
        tapOn(g(), arrow);
        g().wait(2.5);
    }
    // A tap on the arrow's place reaches it: its page counter moves by `by`.
    void answersAt(eng::Vec2 p, int by) {
        const int before = page();
        const size_t mark = g().trace().size();
        g().tap(p.x, p.y);
        g().frames(12);
        EXPECT_EQ(soundsSince(g(), mark), std::vector<std::string>{q("button_press.mp3")});
        EXPECT_EQ(page(), before + by);
    }
};

TEST_P(QuickArrows, TwoQuickDownsLeaveUpOnItsPlace) {
    boot(levelNum().c_str());
    const Level_Spec& l = level(levelNum());
    choose(1);
    twice("Down_Btn");
    EXPECT_TRUE(near(pos("Up_Btn"), l.upIn)) << pos("Up_Btn").x << ", " << pos("Up_Btn").y;
    EXPECT_TRUE(near(pos("Down_Btn"), arrowsOf(levelNum()).downOut)) << pos("Down_Btn").x << ", " << pos("Down_Btn").y;
    answersAt(l.upIn, -1);
}

TEST_P(QuickArrows, TwoQuickUpsLeaveDownOnItsPlace) {
    boot(levelNum().c_str());
    choose(1);
    after(g(), tapOn(g(), "Down_Btn"), 2);
    ASSERT_EQ(page(), 2);
    twice("Up_Btn");
    const Arrows a = arrowsOf(levelNum());
    EXPECT_TRUE(near(pos("Down_Btn"), a.downBack)) << pos("Down_Btn").x << ", " << pos("Down_Btn").y;
    EXPECT_TRUE(near(pos("Up_Btn"), a.upOut)) << pos("Up_Btn").x << ", " << pos("Up_Btn").y;
    answersAt(a.downBack, +1);
}

INSTANTIATE_TEST_SUITE_P(DressUp, QuickArrows,
                         ::testing::Combine(::testing::Values("1", "4"), ::testing::Values(0.1, 0.2, 0.3, 0.4, 0.45)),
                         [](const auto& i) {
                             return "Level" + std::get<0>(i.param) + "_Gap" +
                                    std::to_string(std::lround(std::get<1>(i.param) * 1000)) + "ms";
                         });

// ---------------------------------------------------------------- paging quirks of the dress-up level
TEST_F(DressUpQuirks, Level2LastPageShowsItemTenAloneAndUpReturnsToPageThreeWithItsMarks) {
    boot("2");
    const Level_Spec& l = level("2");
    choose(3);
    for (int k = 0; k < 3; ++k) after(g(), tapOn(g(), "Down_Btn"), 1.2);
    EXPECT_TRUE(near(pos("Hair_Panel[10]"), l.slots[0]));
    for (int n = 1; n <= 9; ++n) EXPECT_FALSE(inView(node(g(), at("Hair_Panel", n)))) << n;
    for (int j = 1; j <= 3; ++j) EXPECT_FALSE(inView(node(g(), at("Hair_Lock", j))));
    EXPECT_FALSE(inView(node(g(), "Down_Btn")));

    after(g(), tapOn(g(), "Up_Btn"), 1.2);
    expectItemsOnSlots(l, "Hair_Panel", 7, 9);
    EXPECT_TRUE(near(pos("Hair_Lock[1]"), l.slots[0])) << "on item 7";
    EXPECT_TRUE(near(pos("Hair_Lock[3]"), l.slots[2])) << "on item 9";
    EXPECT_FALSE(inView(node(g(), "Hair_Lock[2]")));
    EXPECT_TRUE(inView(node(g(), "Down_Btn")));
}

// Down_Btn stays in view on the middle pages, so two quick touches turn two
// pages; the second turn starts while the first is on its way.
TEST_F(DressUpQuirks, Level2TwoQuickDownsLandExactlyOnPageThree) {
    boot("2");
    const Level_Spec& l = level("2");
    choose(2);
    after(g(), tapOn(g(), "Down_Btn"), 0.3);
    after(g(), tapOn(g(), "Down_Btn"), 1.5);
    expectItemsOnSlots(l, "Gloves_Panel", 7, 9);
    for (int n : {1, 2, 3, 4, 5, 6, 10}) EXPECT_FALSE(inView(node(g(), at("Gloves_Panel", n)))) << n;
    EXPECT_TRUE(near(pos("Gloves_Lock[1]"), l.slots[0]));
    EXPECT_TRUE(near(pos("Gloves_Lock[3]"), l.slots[2]));
    EXPECT_FALSE(inView(node(g(), "Gloves_Lock[2]")));
}

TEST_F(DressUpQuirks, Level2SwitchOnPageFourRestartsTheNewCategoryAtPageOneWithDownBack) {
    boot("2");
    const Level_Spec& l = level("2");
    choose(1);
    for (int k = 0; k < 3; ++k) after(g(), tapOn(g(), "Down_Btn"), 1.2);
    ASSERT_FALSE(inView(node(g(), "Down_Btn")));
    choose(4);
    expectItemsOnSlots(l, "Helmet_Panel", 1, 3);
    EXPECT_FALSE(inView(node(g(), "Dress_Panel[10]")));
    EXPECT_TRUE(near(pos("Down_Btn"), l.downIn));
    EXPECT_FALSE(inView(node(g(), "Up_Btn")));
    after(g(), tapOn(g(), "Down_Btn"), 1.2);
    expectItemsOnSlots(l, "Helmet_Panel", 4, 6);
}

TEST_F(DressUpQuirks, Level2ParksTheFirstItemsOfThreeCategoriesOnSlotFiveAtTheStart) {
    boot("2", false);
    g().frames(5);
    EXPECT_EQ(pos("Dress_Panel[1]"), eng::Vec2(2000, 632));
    g().frames(1);  // 0.1 s
    for (const char* panel : {"Dress_Panel", "Gloves_Panel", "Hair_Panel"})
        for (int n = 1; n <= 3; ++n) EXPECT_EQ(pos(at(panel, n)), eng::Vec2(938 + 250, 370)) << at(panel, n);
    for (const char* panel : {"Helmet_Panel", "Locket_Panel"}) EXPECT_EQ(pos(at(panel, 1)), eng::Vec2(2000, 632));
    EXPECT_EQ(pos("Dress_Panel[4]"), eng::Vec2(2000, 632));
}

// At the start the first items of three categories wait together on the
// hidden slot 5, so a touch there (a script may touch beyond the window) lies
// on nine items at once: the scan goes n outer, categories inner, applies the
// free items it meets and ends at the first locked one.
TEST_F(DressUpQuirks, Level2ItemScanGoesItemByItemAcrossTheCategoriesAndEndsAtTheFirstLockedOne) {
    boot("2", false);
    Dress_GetFree_Var = dressup::kUnlocked;
    g().frames(6);
    const eng::Vec2 slot5 = pos("Dress_Panel[1]");
    ASSERT_EQ(slot5, pos("Hair_Panel[3]"));

    const size_t mark = g().trace().size();
    g().tap(slot5.x, slot5.y);
    g().frames(1);
    EXPECT_EQ(soundsSince(g(), mark), std::vector<std::string>{q("item_selection_1.mp3")}) << "Dress 1 only";
    const std::vector<std::string> events = eventsSince(g(), mark);
    EXPECT_EQ(std::count(events.begin(), events.end(), videoCall()), 1);
    EXPECT_EQ(Gloves_GetFree_Var, dressup::kUnlocked) << "Gloves 1 comes next and ends the scan";
    EXPECT_EQ(Hair_GetFree_Var, dressup::kLocked);
    auto* view = dynamic_cast<Girl_DressUp_View*>(layer(g()));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Dress_Num, 1);
    EXPECT_EQ(view->Category_Num, 0);

    // With no category chosen the landing changes no worn picture.
    g().wait(0.7);
    EXPECT_FALSE(layer(g())->isInputPaused());
    EXPECT_EQ(sprite(g(), "Dress_Use")->getPicture(), "Girl_dressup_view_Dress_Use_ (1).png");
    for (int b = 1; b <= 3; ++b) EXPECT_FALSE(node(g(), at("Blast_Particle", b))->isVisible());
}

}  // namespace
