// Juice_Making_View_test.cpp - the juice level played through the ordinary
// input path: the whole recipe for each flavour, the strict drop boxes, the
// fruit rules, the hand gates, the straw, the buttons and the exit pop-up.
//
// Every drag starts at a node's position read from the game; the level's
// state is read from the running layer itself.
#include "app/Game_Runner.h"
#include "juice/Juice_Making_View.h"
#include "support/Play_Test_Kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using eng::Vec2;

// The mouth therefore spans x 503 to 603 and y 364 to 464; the fruit cases below build their edge
// positions from these numbers.
constexpr Vec2 kMouth_Centre{553, 414};  // the juicer mouth: lower-left (503, 364), 100 x 100
// The three kOn_ points are places where a drop lands. The object then snaps to its own resting
// place, so a lid dropped here ends at (720, 169).
constexpr Vec2 kOn_Outline{720, 170};
constexpr Vec2 kOn_Juicer{525, 372};
constexpr Vec2 kOn_Bottle{558, 320};
// Indexed by slot number, which starts at 1, so entry 0 is only filler. Four real slots are enough
// for the longest recipe here. Fruits fill them in the order they go in, whatever their own
// numbers are.
constexpr Vec2 kSlots[5] = {{}, {501, 231}, {529, 237}, {563, 246}, {552, 232}};

struct Recipe {
    int flavour;
    std::vector<int> fruits;
};
// The first entry is the default recipe of play_to, and several tests rely on its fruits being 1,
// 11 and 12.
const Recipe kRecipes[] = {{1, {1, 11, 12}}, {2, {4, 8, 10}}, {3, {3, 5, 7, 9}}, {4, {2, 5, 6, 9}}};
// googletest finds this by argument lookup and uses it to print the parameter, which needs it in
// the same namespace as Recipe.
void PrintTo(const Recipe& r, std::ostream* os) { *os << "flavour " << r.flavour; }

// The trace holds sound names in quotes, and a looped sound has " loop" after the closing quote,
// so the helpers compare against the quoted form.
std::string quoted(const std::string& s) { return "\"" + s + "\""; }

play::Options at_the_juice_level() {
    play::Options o;
    o.start = "3";
    return o;
}

// googletest builds a new fixture for each test, so every test starts with its own game at step 0.
// The helpers read the layer's state directly but act on it through touches, so a move can be
// refused just as it would be for a player.
class Juice_Level : public ::testing::Test {
protected:
    play::Game game{at_the_juice_level()};
    Juice_Making_View* view = nullptr;

    // One frame has to run before the scene is read. A failed ASSERT here keeps the test body from
    // running, so the bodies may use view without a check.
    void SetUp() override {
        game.frames(1);
        eng::Scene* s = game.scene();
        ASSERT_NE(s, nullptr);
        ASSERT_GT(s->childCount(), 0u);
        view = dynamic_cast<Juice_Making_View*>(s->childAt(0));
        ASSERT_NE(view, nullptr) << "running screen: " << game.screen();
    }

    // ---- looking at the level
    int step() const { return view->Step_Num; }
    // A missing name is reported as a failure but does not stop the test; pos, shown and picture
    // each turn the null into a harmless value.
    eng::Node* node(const std::string& name) const {
        eng::Node* n = view->findByName(name);
        EXPECT_NE(n, nullptr) << name;
        return n;
    }
    // A missing node yields a point far off the screen, so later comparisons and drags fail
    // instead of crashing.
    Vec2 pos(const std::string& name) const {
        eng::Node* n = node(name);
        return n ? n->getPosition() : Vec2{-9999, -9999};
    }
    bool shown(const std::string& name) const {
        eng::Node* n = node(name);
        return n && n->isVisible();
    }
    std::string picture(const std::string& name) const {
        auto* s = dynamic_cast<eng::Sprite*>(node(name));
        return s ? s->getPicture() : std::string();
    }
    // Eased moves end within float rounding of their target.
    ::testing::AssertionResult at_place(const std::string& name, Vec2 want) const {
        // The comparison is strict at 0.01 on both axes. Positions that are set at once, not
        // eased, are compared exactly elsewhere with pos().
        const Vec2 p = pos(name);
        if (std::abs(p.x - want.x) < 0.01f && std::abs(p.y - want.y) < 0.01f) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << name << " at (" << p.x << ", " << p.y << "), not (" << want.x << ", "
                                             << want.y << ")";
    }
    bool hand_shows() const { return view->Pointer_Hand->isVisible(); }
    // Bottle_Juice is null until the pour creates it; -1 keeps that state apart from an empty bar,
    // which reads 0.
    float bar() const { return view->Bottle_Juice ? view->Bottle_Juice->getPercentage() : -1; }
    std::vector<std::string> sounds() const { return game.events("sound"); }
    // Any of the three counts as praise, so the tests do not depend on which one is played.
    static bool is_praise(const std::string& s) {
        return s == quoted("Nice.mp3") || s == quoted("perfect.mp3") || s == quoted("awesome.mp3");
    }
    std::string last_sound() const {
        auto s = sounds();
        return s.empty() ? std::string() : s.back();
    }
    // Needs the whole entry to match, so a looped play, with its " loop" ending, is not counted.
    size_t count_sound(const std::string& file) const {
        auto s = sounds();
        return static_cast<size_t>(std::count(s.begin(), s.end(), quoted(file)));
    }
    // Looks at the layer's direct children alone and keeps their order; the fireworks check
    // compares that order.
    std::vector<const eng::ParticleSystem*> effects() const {
        std::vector<const eng::ParticleSystem*> out;
        for (size_t i = 0; i < view->childCount(); ++i)
            if (auto* p = dynamic_cast<const eng::ParticleSystem*>(view->childAt(i))) out.push_back(p);
        return out;
    }

    // ---- touching it
    void tap(Vec2 p) {
        game.tap(p.x, p.y);
        game.frames(1);
    }
    // Leaves the finger down, so the caller can look at the step in which the object is held.
    // Follow it with up() before the next touch.
    void down_on(const std::string& name) {
        const Vec2 p = pos(name);
        game.down(p.x, p.y);
        game.frames(1);
    }
    // Releases at (0, 0), away from the drop points used here, so an object let go this way does
    // not land.
    void up() {
        game.up(0, 0);
        game.frames(1);
    }
    // The start is read at the moment of the call, which lets a test grab an object that is still
    // moving.
    void drag_from(const std::string& name, Vec2 to) {
        const Vec2 p = pos(name);
        game.drag(p.x, p.y, to.x, to.y);
    }
    // Steps frames until the condition holds; false when it never did.
    bool wait_for(const std::function<bool()>& cond, double seconds = 5) {
        // Counts 60 frames to the second, so the default gives up after 300. The condition is
        // tested before each frame, so one that already holds costs no game time, and once more
        // after the last.
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (cond()) return true;
            game.frames(1);
        }
        return cond();
    }
    // The recipe moves ignore this result: if the hand stays away, the touch that follows is
    // refused and at_step reports the wrong step.
    bool wait_for_hand() { return wait_for([this] { return hand_shows(); }); }

    // ---- the recipe, one move of the player each: each says where it stuck
    ::testing::AssertionResult at_step(const std::string& move, int want) const {
        return testkit::reached(move, step() == want, "the level stands at step " + std::to_string(step()) + ", not " +
                                                         std::to_string(want));
    }
    ::testing::AssertionResult lift_lid() {
        // The lid does not answer before the hand shows. While it is carried the level stands at
        // step 1, and the drop takes it to 2.
        wait_for_hand();
        drag_from("Cover", kOn_Outline);
        return at_step("lift the lid", 2);
    }
    ::testing::AssertionResult choose(int flavour) {
        game.wait(0.9);  // the buttons have popped up
        EXPECT_TRUE(testkit::tap(game, kit::indexed("Flavour_Btn", flavour)));
        game.wait(1.2);  // the fruit pop-up has unfolded
        return at_step("choose flavour " + std::to_string(flavour), 3);
    }
    // A point on this pop-up fruit and on no other fruit still in play.
    Vec2 pick_point(int fruit) const {
        // Pop-up fruits can overlap, so the middle of one may belong to another as well. This
        // tries up to 25 points, the centre first and then along the row: in a 100 x 100 box (50,
        // 50), (30, 50), (70, 50) and so on. Fruits already taken are ignored. If no point is free
        // it falls back to the fruit's position.
        const eng::Rect b = view->Popup_Fruit[fruit]->getBoundingBox();
        for (float fy : {0.5f, 0.3f, 0.7f, 0.15f, 0.85f})
            for (float fx : {0.5f, 0.3f, 0.7f, 0.15f, 0.85f}) {
                const Vec2 p{b.minX() + b.size.width * fx, b.minY() + b.size.height * fy};
                bool alone = true;
                for (int i = 1; i <= 12; ++i)
                    if (i != fruit && !view->Fruit_Taken[i] && kit::touching(view->Popup_Fruit[i], p)) alone = false;
                if (alone) return p;
            }
        return view->Popup_Fruit[fruit]->getPosition();
    }
    // The fruit's position jumps to the finger on a move, so picking it off centre does not shift
    // where it lands.
    void drag_fruit(int fruit, Vec2 to) {
        const Vec2 p = pick_point(fruit);
        game.drag(p.x, p.y, to.x, to.y);
    }
    ::testing::AssertionResult add_fruit(int fruit) {
        // Checks only that the fruit was taken, not the step, because the recipe's last fruit also
        // moves the level on to step 4.
        drag_fruit(fruit, kMouth_Centre);
        return testkit::reached("add fruit " + std::to_string(fruit), view->Fruit_Taken[fruit],
                                "it was not taken in (flavour " + std::to_string(view->Flavour_Num) + ", step " +
                                    std::to_string(step()) + ")");
    }
    ::testing::AssertionResult add_fruits(const Recipe& r) {
        // Stops at the first fruit that is refused, so the message names that one and not the step
        // check after the loop.
        for (int f : r.fruits)
            if (auto added = add_fruit(f); !added) return added;
        return at_step("add the recipe's fruits", 4);
    }
    ::testing::AssertionResult lid_on() {
        drag_from("Cover", kOn_Juicer);
        return at_step("put the lid on", 5);
    }
    ::testing::AssertionResult switch_on() {
        EXPECT_TRUE(testkit::tap(game, "Power_Btn"));
        return at_step("switch the juicer on", 6);
    }
    ::testing::AssertionResult switch_off() {
        // In step 6 the button ignores touches until the hand is back, so tapping without this
        // wait would leave the juicer running.
        wait_for_hand();
        EXPECT_TRUE(testkit::tap(game, "Power_Btn"));
        return at_step("switch the juicer off", 7);
    }
    ::testing::AssertionResult lift_lid_again() {
        drag_from("Cover", kOn_Outline);
        return at_step("lift the lid again", 8);
    }
    // Carries the jar towards the bottle one frame at a time; returns the game
    // time of the frame that poured, or -1.
    double pour() {
        game.wait(0.6);  // the bottle has slid in
        down_on("Jar_Front");
        // The press itself must take the jar, which puts the level in step 9; otherwise there is
        // nothing to carry.
        if (step() != 9) return -1;
        const Vec2 from = pos("Jar_Front"), to = pos("Bottle_Back");
        double poured = -1;
        // Moves along a straight line in up to 30 equal parts, so frame 15 is halfway. It stops at
        // the first frame that reaches step 10, and that frame's time is the zero point for the
        // pour timings in the tests.
        for (int i = 1; i <= 30 && poured < 0; ++i) {
            const float k = float(i) / 30;
            game.move(from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k);
            game.frames(1);
            if (step() == 10) poured = game.time();
        }
        up();
        return poured;
    }
    ::testing::AssertionResult lid_back_on() {
        // A visible hand is not enough in step 10: the lid can be taken only once the hand's
        // opacity has reached 254.
        wait_for([this] { return hand_shows() && view->Pointer_Hand->getOpacity() == 254; });
        drag_from("Cover", kOn_Juicer);
        return at_step("put the lid back on", 12);
    }
    ::testing::AssertionResult close_bottle() {
        wait_for_hand();
        drag_from("Bottle_Cover", kOn_Bottle);
        return at_step("close the bottle", 14);
    }
    ::testing::AssertionResult put_straw() {
        game.wait(0.6);  // the straw panel has slid in
        // The drag begins on the panel, yet the object carried is the separate Straw node. It is
        // aimed at the bottle cover, which must be in place by now.
        drag_from("Straw_Panel", pos("Bottle_Cover"));
        return at_step("put the straw in", 16);
    }

    // Plays the recipe of r until the level stands in `target`.
    bool play_to(int target, const Recipe& r = kRecipes[0]) {
        // The moves leave the level at steps 2, 3, 4, 5, 6, 7, 8, 10, 12, 14 and 16 in turn. A
        // target has to be 0 or one of these; the steps in between exist only while something is
        // held, and a move runs straight past them.
        const std::function<::testing::AssertionResult()> moves[] = {
            [&] { return lift_lid(); },     [&] { return choose(r.flavour); }, [&] { return add_fruits(r); },
            [&] { return lid_on(); },       [&] { return switch_on(); },       [&] { return switch_off(); },
            [&] { return lift_lid_again(); }, [&] { return testkit::reached("pour", pour() >= 0, "nothing poured"); },    [&] { return lid_back_on(); },
            [&] { return close_bottle(); }, [&] { return put_straw(); },
        };
        // Starts from the first move on each call, so call it at step 0, or when the level already
        // stands at the target. The target is tested before each move, so play_to(0) does nothing;
        // the return after the loop covers step 16.
        for (const auto& next : moves) {
            if (step() == target) return true;
            if (auto moved = next(); !moved) {
                // This failure does not end the test, so callers wrap play_to in ASSERT_TRUE.
                ADD_FAILURE() << "the recipe stuck on the way to step " << target << ": " << moved.message();
                return false;
            }
        }
        return step() == target;
    }
};

// ================================================================ the whole recipe, per flavour
class Whole_Recipe : public Juice_Level, public ::testing::WithParamInterface<Recipe> {};

TEST_P(Whole_Recipe, PlaysFromLidToFireworksWithTheFlavoursPictures) {
    const Recipe& r = GetParam();
    const int f = r.flavour;
    const auto n = static_cast<int>(r.fruits.size());

    ASSERT_TRUE(lift_lid());
    EXPECT_EQ(pos("Cover"), (Vec2{720, 169}));
    // The flavour buttons pop up one after another, 0.1 s apart.
    game.wait(0.45);
    // After 0.45 s the first button has begun to grow while the fourth is still at scale 0, which
    // proves the stagger. choose() then waits for the rest.
    EXPECT_GT(node("Flavour_Btn[1]")->getScale(), 0);
    EXPECT_EQ(node("Flavour_Btn[4]")->getScale(), 0);

    ASSERT_TRUE(choose(f));
    EXPECT_EQ(view->Flavour_Num, f);
    EXPECT_EQ(view->Picked_Fruit, 0) << "the touch that chose the flavour picks no fruit";
    EXPECT_EQ(picture("Juice"), eng::format("Fruit_Floevours_%d.png", f));
    EXPECT_EQ(picture("Mix_Anim"), eng::format("Fruit_Floevours_%d_Animation_1.png", f));
    EXPECT_EQ(picture("Fruit_Hint"), eng::format("Fruit_Selection_Pop_hint_Hint_1 (%d).png", f));

    // Marks where the trace stands, so the sounds of the lid and the flavour button stay out of
    // the counts below.
    const size_t heard_before_fruits = sounds().size();
    ASSERT_TRUE(add_fruits(r));
    {  // each fruit lands with its sound; the last one is praised
        const auto s = sounds();
        const std::vector<std::string> fruits(s.begin() + static_cast<long>(heard_before_fruits), s.end());
        EXPECT_EQ(std::count(fruits.begin(), fruits.end(), quoted("sfx_heart.mp3")), n);
        EXPECT_EQ(std::count(fruits.begin(), fruits.end(), quoted("item_pick_up.mp3")), n);
        EXPECT_TRUE(is_praise(fruits.back())) << fruits.back();
    }
    game.wait(0.6);
    // Slot_Num is the next free slot, one more than the fruits taken in. Flavour 1 has three
    // fruits, which sit in slots 1 to 3 and leave Slot_Num at 4.
    EXPECT_EQ(view->Slot_Num, n + 1);
    for (int k = 0; k < n; ++k) {
        const std::string fruit = kit::indexed("Juicer_Fruit", r.fruits[k]);
        EXPECT_TRUE(shown(fruit)) << fruit;
        EXPECT_TRUE(at_place(fruit, kSlots[k + 1]));
    }
    // The copies of fruits outside the recipe must stay hidden at their starting place in the
    // juicer.
    for (int i = 1; i <= 12; ++i) {
        if (std::find(r.fruits.begin(), r.fruits.end(), i) != r.fruits.end()) continue;
        EXPECT_FALSE(shown(kit::indexed("Juicer_Fruit", i))) << i;
        EXPECT_EQ(pos(kit::indexed("Juicer_Fruit", i)), (Vec2{529, 358})) << i;
    }
    EXPECT_EQ(effects().size(), r.fruits.size()) << "one burst per fruit taken in";
    EXPECT_EQ(pos("Pointer_Hand"), (Vec2{718, 237}));

    ASSERT_TRUE(lid_on());
    ASSERT_TRUE(switch_on());
    EXPECT_EQ(picture("Power_Btn"), "On_Button.png");
    EXPECT_EQ(last_sound(), quoted("Mixture.mp3") + " loop");
    game.wait(0.3);
    // The mixture was showing picture 1 when the flavour was chosen; picture 2 after 0.3 s shows
    // that the animation runs.
    EXPECT_EQ(picture("Mix_Anim"), eng::format("Fruit_Floevours_%d_Animation_2.png", f));
    ASSERT_TRUE(switch_off());
    EXPECT_EQ(picture("Power_Btn"), "Off_Button.png");
    EXPECT_TRUE(is_praise(last_sound())) << "switched off: " << last_sound();
    EXPECT_EQ(game.events("stop-all-sounds").size(), 1u);

    ASSERT_TRUE(lift_lid_again());
    const double poured = pour();
    ASSERT_GE(poured, 0);
    ASSERT_NE(view->Bottle_Juice, nullptr);
    EXPECT_EQ(view->Bottle_Juice->getSprite()->getPicture(), eng::format("Bottle_Flovour_%d.png", f));
    EXPECT_EQ(view->Bottle_Juice->getLocalZOrder(), 1);
    // Samples of the pour, from the frame that poured.
    auto at = [&](double t) { game.wait(poured + t - game.time()); };
    // Times count from the pouring frame, so waits do not add up their errors, but the samples
    // must go forward in time. The bar stays at 0 for about half a second and then rises by 50 a
    // second: 50 at 1.5 s, 75 at 2.0 s and full at 2.5 s.
    at(0.4);
    EXPECT_EQ(bar(), 0);
    EXPECT_FALSE(shown("Pour_Anim"));
    at(0.6);
    EXPECT_TRUE(shown("Pour_Anim"));
    EXPECT_EQ(picture("Pour_Anim"), eng::format("Animation_Flovour_%d_ (1).png", f));
    at(0.8);
    EXPECT_EQ(picture("Pour_Anim"), eng::format("Animation_Flovour_%d_ (2).png", f));
    at(1.5);
    EXPECT_NEAR(bar(), 50, 2);
    {  // the juice rises from the bottom, growing in height only
        // At a bar of 50 the visible part is the full width and half the height, with its origin
        // still at the bottom left corner.
        const eng::Size whole = view->Bottle_Juice->getContentSize();
        const eng::Rect shown_part = view->Bottle_Juice->visibleRect();
        EXPECT_EQ(shown_part.origin, (Vec2{0, 0}));
        EXPECT_EQ(shown_part.size.width, whole.width);
        EXPECT_NEAR(shown_part.size.height, whole.height * bar() / 100, 0.01);
    }
    at(2.0);
    EXPECT_NEAR(bar(), 75, 2);
    at(2.6);
    EXPECT_EQ(bar(), 100);
    EXPECT_FALSE(shown("Pour_Anim"));

    ASSERT_TRUE(lid_back_on());
    game.wait(1.1);
    EXPECT_EQ(count_sound("ToolsComingGoing.mp3"), 1u);
    ASSERT_TRUE(close_bottle());
    ASSERT_TRUE(put_straw());

    // The final scene.
    game.wait(1);
    EXPECT_EQ(step(), 16);
    EXPECT_TRUE(at_place("Juicer_Layer", {1000, 0}));
    EXPECT_TRUE(at_place("Bottle_Back", {554, 235}));
    EXPECT_TRUE(at_place("Bottle_Front", {554, 235}));
    EXPECT_TRUE(at_place("Bottle_Juice", {557, 222}));
    EXPECT_EQ(bar(), 100);
    EXPECT_EQ(pos("Bottle_Cover"), (Vec2{558, 316}));
    EXPECT_EQ(pos("Straw"), (Vec2{583, 349}));
    EXPECT_TRUE(shown("Straw"));
    EXPECT_FALSE(shown("Straw_Panel"));
    EXPECT_FALSE(hand_shows());
    // Effects from clean.plist are left out, so what remains is the four fireworks, compared by
    // file, position and child order.
    std::vector<std::string> fireworks;
    for (const eng::ParticleSystem* p : effects())
        if (p->file() != "clean.plist") fireworks.push_back(p->file() + " " + eng::shortNumber(p->getPositionX()) + "," +
                                                            eng::shortNumber(p->getPositionY()));
    EXPECT_EQ(fireworks, (std::vector<std::string>{"FW_Blue.plist 108,638", "FW_Green.plist 898,638",
                                                   "FW_Pink.plist 935,141", "FW_Yellow.plist 134,141"}));
    const auto s = sounds();
    // Guards the index s.size() - 2 below.
    ASSERT_GE(s.size(), 2u);
    EXPECT_EQ(s[s.size() - 2], quoted("Star_win_01.mp3"));
    EXPECT_EQ(s.back(), quoted("kids_arrive.mp3"));

    // Nothing leaves step 16: a touch on every object does nothing.
    const size_t before = sounds().size();
    for (const char* name : {"Cover", "Straw", "Bottle_Cover", "Jar_Front", "Power_Btn"}) EXPECT_TRUE(testkit::tap(game, name));
    EXPECT_EQ(step(), 16);
    EXPECT_EQ(sounds().size(), before);
}

// The suffix becomes part of the test name, so each flavour number may appear only once in
// kRecipes.
INSTANTIATE_TEST_SUITE_P(Flavours, Whole_Recipe, ::testing::ValuesIn(kRecipes),
                         [](const ::testing::TestParamInfo<Recipe>& p) { return "Flavour_" + std::to_string(p.param.flavour); });

// ================================================================ the drop boxes
// Each row: a drop on a bound fails and the object goes back; the retry lands.
struct Drop_Case {
    const char* what;
    int step;  // the step in which the object is dragged
    const char* sprite;
    // One coordinate lies exactly on the edge of the accepted box. The game compares strictly, so
    // this drop must fail.
    Vec2 on_bound;
    int back_step;
    // Not always the place the object was lifted from: the lid rests on the juicer at (527, 354),
    // but a failed lift sends it to (527, 368). Beside the juicer it rests at (720, 169) and goes
    // back to (718, 171).
    Vec2 back_at;  // after the 1 s return
    Vec2 inside;
    int next_step;
    // Compared exactly and without a wait, since a good drop sets the position straight away.
    Vec2 rests_at;  // at once
};
const Drop_Case kDrops[] = {
    {"lid_off", 0, "Cover", {740, 170}, 0, {527, 368}, kOn_Outline, 2, {720, 169}},
    {"lid_on", 4, "Cover", {547, 370}, 4, {718, 171}, kOn_Juicer, 5, {527, 354}},
    {"lid_off_again", 7, "Cover", {740, 170}, 7, {527, 368}, kOn_Outline, 8, {720, 169}},
    {"lid_back_on", 10, "Cover", {525, 387}, 10, {718, 171}, kOn_Juicer, 12, {527, 354}},
    {"bottle_cover", 12, "Bottle_Cover", {538, 320}, 12, {329, 150}, kOn_Bottle, 14, {558, 316}},
};

void PrintTo(const Drop_Case& c, std::ostream* os) { *os << c.what; }

class Drop_Boxes : public Juice_Level, public ::testing::WithParamInterface<Drop_Case> {};

TEST_P(Drop_Boxes, ADropOnABoundGoesBackAndTheRetryLands) {
    const Drop_Case& c = GetParam();
    ASSERT_TRUE(play_to(c.step));
    // Step 10 also needs the hand at opacity 254; in the other steps of the table a visible hand
    // is enough.
    auto gate_open = [this] { return hand_shows() && (step() != 10 || view->Pointer_Hand->getOpacity() == 254); };
    ASSERT_TRUE(wait_for(gate_open));

    drag_from(c.sprite, c.on_bound);
    EXPECT_EQ(step(), c.back_step);
    EXPECT_EQ(last_sound(), quoted("item_back_to_place.mp3"));
    EXPECT_TRUE(hand_shows());
    game.wait(0.5);
    // Checked halfway, so a return that jumped home at once would fail. The next wait brings the
    // total to 1.05 s, just past the end of the move.
    EXPECT_FALSE(at_place(c.sprite, c.back_at)) << "the return takes 1 s";
    game.wait(0.55);
    EXPECT_TRUE(at_place(c.sprite, c.back_at));

    ASSERT_TRUE(wait_for(gate_open));
    // Counted after the failed drop, so the good one must add no further return sound.
    const size_t backs = count_sound("item_back_to_place.mp3");
    drag_from(c.sprite, c.inside);
    EXPECT_EQ(step(), c.next_step);
    EXPECT_EQ(pos(c.sprite), c.rests_at);
    EXPECT_EQ(count_sound("item_back_to_place.mp3"), backs);
}

INSTANTIATE_TEST_SUITE_P(Juice, Drop_Boxes, ::testing::ValuesIn(kDrops),
                         [](const ::testing::TestParamInfo<Drop_Case>& p) { return std::string(p.param.what); });

// ================================================================ taken again on its way back
// A failed drop (or, for the straw, a plain tap) starts a 1 s way back; the
// object taken again at once and dropped on its place stays there.
struct Regrab_Case {
    const char* what;
    int step;            // the step that takes the object
    // Differs from grab only for the straw, which is picked up at its panel but moves as a node of
    // its own.
    const char* object;  // the node that moves
    const char* grab;    // where both drags begin
    bool tap_first;      // let go by a plain tap on `grab`, else by a drop at `miss`
    // Not read when tap_first is set, so the straw's row leaves it empty.
    Vec2 miss;
    Vec2 target;         // where the second drag ends
    int next_step;
    Vec2 rests_at;
};
const Regrab_Case kRegrabs[] = {
    {"lid_off", 0, "Cover", "Cover", false, {300, 600}, kOn_Outline, 2, {720, 169}},
    {"lid_on", 4, "Cover", "Cover", false, {300, 600}, kOn_Juicer, 5, {527, 354}},
    {"lid_off_again", 7, "Cover", "Cover", false, {300, 600}, kOn_Outline, 8, {720, 169}},
    {"bottle_cover", 12, "Bottle_Cover", "Bottle_Cover", false, {800, 600}, kOn_Bottle, 14, {558, 316}},
    {"straw", 14, "Straw", "Straw_Panel", true, {}, {558, 316}, 16, {583, 349}},
};

void PrintTo(const Regrab_Case& c, std::ostream* os) { *os << c.what; }

class Regrab : public Juice_Level, public ::testing::WithParamInterface<Regrab_Case> {};

TEST_P(Regrab, AnObjectTakenAgainOnItsWayBackStaysWhereItLands) {
    const Regrab_Case& c = GetParam();
    ASSERT_TRUE(play_to(c.step));
    ASSERT_TRUE(wait_for_hand());
    game.wait(0.6);  // whatever slid in has arrived

    if (c.tap_first)
        EXPECT_TRUE(testkit::tap(game, c.grab));
    else
        drag_from(c.grab, c.miss);
    ASSERT_EQ(step(), c.step) << "let go, the object is on its way back";
    // The hand must be back at once, because the second grab depends on it.
    ASSERT_TRUE(hand_shows());

    drag_from(c.grab, c.target);
    EXPECT_EQ(step(), c.next_step);
    EXPECT_TRUE(at_place(c.object, c.rests_at));
    // The first way back lasts 1 s. If it were still running after the second grab, it would pull
    // the object off its place within this wait.
    game.wait(1.1);  // longer than the way back would have run
    EXPECT_TRUE(at_place(c.object, c.rests_at));
    EXPECT_EQ(step(), c.next_step);
    // The straw's way back ends by showing the panel and hiding the straw, so a leftover one would
    // show up here even if the position were right.
    if (c.next_step == 16) {
        EXPECT_TRUE(shown("Straw"));
        EXPECT_FALSE(shown("Straw_Panel"));
        EXPECT_FALSE(hand_shows());
    }
}

INSTANTIATE_TEST_SUITE_P(Juice, Regrab, ::testing::ValuesIn(kRegrabs),
                         [](const ::testing::TestParamInfo<Regrab_Case>& p) { return std::string(p.param.what); });

// A fruit on its way home sits at the finger when picked again, and goes home
// from where it is let go.
TEST_F(Juice_Level, AFruitPickedAgainOnItsWayHomeFollowsTheFingerAndGoesHome) {
    ASSERT_TRUE(play_to(3));  // flavour 1: fruit 5 is not in the recipe
    drag_fruit(5, kMouth_Centre);
    ASSERT_FALSE(view->Fruit_Taken[5]);
    // One frame starts the fruit on its way; the pick point is then worked out from where it has
    // got to.
    game.frames(1);
    const Vec2 p = pick_point(5);
    game.down(p.x, p.y);
    game.frames(1);
    // Two frames pass after each move, so a homeward move still running would drag the fruit away
    // from the finger and fail the check.
    for (Vec2 finger : {Vec2{420, 620}, Vec2{400, 650}}) {
        game.move(finger.x, finger.y);
        game.frames(2);
        EXPECT_TRUE(at_place("Popup_Fruit[5]", finger));
    }
    up();
    game.wait(1.05);
    EXPECT_TRUE(at_place("Popup_Fruit[5]", {81, 431}));
    EXPECT_EQ(step(), 3);
}

// ================================================================ fruits
TEST_F(Juice_Level, FruitDropsIntoTheMouthCountOnlyForTheRecipeAndByTheirBox) {
    ASSERT_TRUE(play_to(3));  // flavour 1: fruits 1, 11 and 12
    // Half the fruit's box, used to place its edge on the mouth's edge. A fruit with a half width
    // of 40 dropped at x 463 has its right edge at 503 and touches the mouth; at 462 it misses by
    // one unit.
    auto half_w = [this](int f) { return view->Popup_Fruit[f]->getBoundingBox().size.width / 2; };
    auto half_h = [this](int f) { return view->Popup_Fruit[f]->getBoundingBox().size.height / 2; };
    struct Case {
        const char* what;
        int fruit;
        Vec2 at;
        bool taken, whoosh;
    };
    // The order matters: fruit 1 has to miss twice before it is taken. Fruit 12 is left out, so
    // the recipe stays unfinished and the level remains at step 3 throughout. Only a wrong fruit
    // that reaches the mouth makes the whoosh; a plain miss does not.
    const Case cases[] = {
        {"a wrong fruit in the middle of the mouth", 5, kMouth_Centre, false, true},
        {"a recipe fruit one unit left of the mouth", 1, {503 - half_w(1) - 1, 414}, false, false},
        {"a recipe fruit one unit above the mouth", 1, {553, 464 + half_h(1) + 1}, false, false},
        {"a recipe fruit whose box touches the mouth's left edge", 1, {503 - half_w(1), 414}, true, false},
        {"a recipe fruit whose box touches the mouth's top edge", 11, {553, 464 + half_h(11)}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string fruit = kit::indexed("Popup_Fruit", c.fruit);
        const Vec2 home = view->Fruit_Home_Pos[c.fruit];
        const int slot = view->Slot_Num;
        const size_t whooshes = count_sound("whoosh.mp3");
        drag_fruit(c.fruit, c.at);
        EXPECT_EQ(view->Fruit_Taken[c.fruit], c.taken);
        EXPECT_EQ(view->Slot_Num, slot + (c.taken ? 1 : 0));
        EXPECT_EQ(count_sound("whoosh.mp3"), whooshes + (c.whoosh ? 1 : 0));
        EXPECT_EQ(step(), 3);
        game.wait(1.05);
        if (c.taken) {
            // A fruit taken in shrinks to nothing in the pop-up instead of travelling home.
            EXPECT_EQ(node(fruit)->getScale(), 0);
        } else {
            EXPECT_TRUE(at_place(fruit, home));
        }
    }
    EXPECT_TRUE(at_place("Popup_Fruit[5]", {81, 431}));
}

// A fruit in the juicer is out of play: a touch that begins on no fruit drags
// nothing, and the fruit's vanished box cannot be picked, so one fruit can
// never be counted twice.
TEST_F(Juice_Level, AFruitTakenInCannotBePickedDraggedOrCountedAgain) {
    ASSERT_TRUE(play_to(3));
    ASSERT_TRUE(add_fruit(1));
    EXPECT_EQ(view->Picked_Fruit, 0);
    EXPECT_EQ(view->Slot_Num, 2);
    const Vec2 vanished = pos("Popup_Fruit[1]");
    const size_t picks = count_sound("item_pick_up.mp3"), hearts = count_sound("sfx_heart.mp3");

    for (int i = 0; i < 3; ++i) {
        // Taking fruit 1 cleared Picked_Fruit, so this drag has nothing to carry. Were it still 1,
        // the drag would bring the same fruit to the mouth again.
        game.drag(900, 700, kMouth_Centre.x, kMouth_Centre.y);  // begins on no fruit
        tap(vanished);                                          // on the taken fruit's empty box
    }
    game.wait(0.6);
    EXPECT_EQ(step(), 3);
    EXPECT_EQ(view->Slot_Num, 2);
    EXPECT_EQ(view->Picked_Fruit, 0);
    EXPECT_EQ(count_sound("item_pick_up.mp3"), picks);
    EXPECT_EQ(count_sound("sfx_heart.mp3"), hearts);
    EXPECT_EQ(effects().size(), 1u);
    EXPECT_TRUE(at_place("Juicer_Fruit[1]", kSlots[1]));

    // A fruit that went back home is still the picked one: a touch that begins
    // elsewhere drags it on, as before.
    drag_fruit(11, {900, 100});
    game.wait(1.05);
    EXPECT_EQ(view->Picked_Fruit, 11);
    game.drag(900, 700, kMouth_Centre.x, kMouth_Centre.y);
    EXPECT_TRUE(view->Fruit_Taken[11]);
    EXPECT_EQ(view->Slot_Num, 3);

    ASSERT_TRUE(add_fruit(12));
    // The last fruit moves the level on, and its place in slot 3 shows that the idle touches used
    // up no slot.
    EXPECT_EQ(step(), 4);
    game.wait(0.6);
    EXPECT_TRUE(at_place("Juicer_Fruit[12]", kSlots[3]));
}

// ================================================================ the hand gates
TEST_F(Juice_Level, TheLidWaitsForTheHand) {
    // Waits until an absolute game time. The hand first shows between 2.4 and 2.6 s, so the lid is
    // tried just before and just after that.
    game.wait(2.4 - game.time());
    ASSERT_FALSE(hand_shows());
    down_on("Cover");
    EXPECT_EQ(step(), 0);
    up();
    EXPECT_EQ(count_sound("button_press.mp3"), 0u);
    // The refused press was lifted first, so the second try is a new touch and not the old one
    // still held.
    game.wait(2.6 - game.time());
    ASSERT_TRUE(hand_shows());
    EXPECT_EQ(pos("Pointer_Hand"), (Vec2{522, 444}));
    down_on("Cover");
    EXPECT_EQ(step(), 1);
    EXPECT_FALSE(hand_shows());
    EXPECT_EQ(last_sound(), quoted("button_press.mp3"));
}

TEST_F(Juice_Level, ThePowerButtonWaitsForTheHandAfterSwitchingOn) {
    ASSERT_TRUE(play_to(5));
    ASSERT_TRUE(switch_on());
    const double on = game.time();
    // Brackets the hand's return, which falls between 1.5 and 1.65 s after switching on. The early
    // tap must change neither the step nor the sound.
    game.wait(on + 1.5 - game.time());
    EXPECT_TRUE(testkit::tap(game, "Power_Btn"));
    EXPECT_EQ(step(), 6);
    EXPECT_TRUE(game.events("stop-all-sounds").empty()) << "the juicer still runs";
    game.wait(on + 1.65 - game.time());
    ASSERT_TRUE(hand_shows());
    EXPECT_TRUE(testkit::tap(game, "Power_Btn"));
    EXPECT_EQ(step(), 7);
    EXPECT_EQ(game.events("stop-all-sounds").size(), 1u);
}

TEST_F(Juice_Level, TheLidAfterThePourWaitsForTheHandAt254) {
    ASSERT_TRUE(play_to(8));
    const double poured = pour();
    ASSERT_GE(poured, 0);
    // At 2.0 s the bottle is still filling, so the lid has to refuse the touch although step 10
    // has already begun.
    game.wait(poured + 2.0 - game.time());
    down_on("Cover");
    EXPECT_EQ(step(), 10);
    up();
    game.wait(poured + 2.6 - game.time());
    EXPECT_TRUE(hand_shows());
    EXPECT_EQ(view->Pointer_Hand->getOpacity(), 254);
    down_on("Cover");
    EXPECT_EQ(step(), 11);
    EXPECT_TRUE(hand_shows()) << "the hand stays in step 11";
    up();
    // A failed drop keeps the opacity, so the lid is taken again at once.
    EXPECT_EQ(step(), 10);
    // Pressed again with no wait, unlike the first time, when the hand still had to reach its
    // opacity.
    down_on("Cover");
    EXPECT_EQ(step(), 11);
    up();
}

// ================================================================ the straw
TEST_F(Juice_Level, TheStrawLetGoEarlyGoesBackToItsPanelSilently) {
    ASSERT_TRUE(play_to(14));
    game.wait(0.6);
    const Vec2 panel = pos("Straw_Panel");
    down_on("Straw_Panel");
    ASSERT_EQ(step(), 15);
    // While the straw is held the hand points to the bottle; letting go sends it back to the panel
    // at (796, 393).
    EXPECT_EQ(pos("Pointer_Hand"), (Vec2{558, 404}));
    game.move(panel.x + 30, panel.y + 20);
    game.frames(1);
    EXPECT_TRUE(shown("Straw"));
    EXPECT_FALSE(shown("Straw_Panel"));
    EXPECT_EQ(pos("Straw"), (Vec2{panel.x + 30, panel.y + 20}));
    const size_t before = sounds().size();
    up();
    EXPECT_EQ(step(), 14);
    EXPECT_EQ(sounds().size(), before);
    EXPECT_TRUE(hand_shows());
    EXPECT_EQ(pos("Pointer_Hand"), (Vec2{796, 393}));
    game.wait(0.5);
    // The panel stays hidden while the straw travels. The two change places only when the 1 s way
    // back ends.
    EXPECT_FALSE(shown("Straw_Panel"));
    game.wait(0.55);
    EXPECT_TRUE(shown("Straw_Panel"));
    EXPECT_FALSE(shown("Straw"));
    EXPECT_TRUE(at_place("Straw", {777, 245}));
    // Taken again from the panel, it reaches the cover.
    ASSERT_TRUE(put_straw());
}

// ================================================================ two fingers at once
// The finger that works a step has the step machine until it lifts: a second
// finger's touch, moves and release neither take, drag nor drop the object.
TEST_F(Juice_Level, ASecondFingerNeitherTakesNorDragsNorDropsWhatTheFirstCarries) {
    // '+' begins a touch, '~' moves it and any other character ends it. A frame runs after each
    // event, so the level handles them one by one in the order written.
    auto finger = [this](int id, char what, Vec2 p) {
        if (what == '+') eng::director().queueTouchBegan(p, id);
        else if (what == '~') eng::director().queueTouchMoved(p, id);
        else eng::director().queueTouchEnded(p, id);
        game.frames(1);
    };
    ASSERT_TRUE(wait_for_hand());
    const Vec2 lid = pos("Cover");
    finger(0, '+', lid);
    ASSERT_EQ(step(), 1);
    finger(1, '+', {900, 700});
    // The second finger goes to the very point where the lid would land, so if its moves or
    // release counted, the checks below would fail.
    for (Vec2 p : {Vec2{700, 500}, Vec2{kOn_Outline}}) finger(1, '~', p);
    EXPECT_TRUE(at_place("Cover", lid)) << "the second finger dragged the lid";
    finger(1, '-', kOn_Outline);
    EXPECT_EQ(step(), 1) << "the second finger's release dropped the lid";
    finger(0, '~', {600, 300});
    finger(0, '~', kOn_Outline);
    finger(0, '-', kOn_Outline);
    EXPECT_EQ(step(), 2);

    ASSERT_TRUE(choose(1));  // fruits 1, 11 and 12
    finger(0, '+', pick_point(1));
    ASSERT_EQ(view->Picked_Fruit, 1);
    // Fruit 11 belongs to the recipe and is free to pick, so only the first finger's hold can be
    // the reason it is refused.
    finger(1, '+', pick_point(11));
    EXPECT_EQ(view->Picked_Fruit, 1) << "the second finger picked another fruit";
    finger(1, '~', kMouth_Centre);
    finger(1, '-', kMouth_Centre);
    EXPECT_FALSE(view->Fruit_Taken[1]);
    EXPECT_FALSE(view->Fruit_Taken[11]);
    finger(0, '~', kMouth_Centre);
    finger(0, '-', kMouth_Centre);
    EXPECT_TRUE(view->Fruit_Taken[1]);
    // Once the first has lifted, the other hand works the steps again.
    drag_fruit(11, kMouth_Centre);
    EXPECT_TRUE(view->Fruit_Taken[11]);
}

// ================================================================ buttons, back key, exit pop-up
TEST_F(Juice_Level, HomeMoreAndBackAnswerInTheFirstAndTheLastStep) {
    struct Case {
        const char* what;
        std::function<void()> press;
        bool pushes, sound, more_games;
    };
    const Case cases[] = {
        {"home", [this] { EXPECT_TRUE(testkit::tap(game, "Home_Btn")); }, true, true, false},
        {"more games", [this] { EXPECT_TRUE(testkit::tap(game, "More_Btn")); }, false, true, true},
        {"back key", [this] { game.back(); game.frames(1); }, true, false, false},
    };
    // Both targets run on the same level: 0 plays nothing and 16 then plays the whole recipe. The
    // buttons tried in step 0 must therefore leave the level playable.
    for (int target : {0, 16}) {
        ASSERT_TRUE(play_to(target));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " in step " + std::to_string(target));
            // Empties the trace, so the exact comparisons below see the events of this press
            // alone.
            game.clearTrace();
            c.press();
            game.frames(1);
            EXPECT_EQ(step(), target);
            EXPECT_EQ(game.screen(), c.pushes ? "Exit_PopUp_Ad_View" : "Juice_Making_View");
            EXPECT_EQ(game.events("sound"),
                      c.sound ? std::vector<std::string>{quoted("button_press.mp3")} : std::vector<std::string>{});
            const auto jni = game.events("jni");
            EXPECT_EQ(std::count(jni.begin(), jni.end(), "com/promora/promorasdk Show_More_Games"),
                      c.more_games ? 1 : 0);
            if (c.pushes) {
                eng::director().popScene();  // leave the pop-up without its own buttons
                game.frames(1);
                ASSERT_EQ(game.screen(), "Juice_Making_View");
            }
        }
    }
}

TEST_F(Juice_Level, TheExitPopUpFromMidPourResumesThePourWhereItStood) {
    ASSERT_TRUE(play_to(8));
    const double poured = pour();
    ASSERT_GE(poured, 0);
    // One second after the pour begins the bar has been rising for about half a second, at 50 a
    // second, so it stands near 25.
    game.wait(poured + 1.0 - game.time());
    EXPECT_TRUE(testkit::tap(game, "Home_Btn"));
    game.frames(1);
    ASSERT_EQ(game.screen(), "Exit_PopUp_Ad_View");
    const float stood = bar();
    EXPECT_NEAR(stood, 25, 2);
    eng::Node* no = game.node("No_Btn");
    ASSERT_NE(no, nullptr) << "the exit pop-up's NO button";
    // The rest of the pour needs only about 1.5 s, so a level that kept running under the pop-up
    // would be full by now.
    game.wait(3);
    EXPECT_EQ(bar(), stood) << "the level is paused under the pop-up";
    tap(no->getPosition());
    game.frames(1);
    ASSERT_EQ(game.screen(), "Juice_Making_View");
    EXPECT_EQ(step(), 10);
    EXPECT_NEAR(bar(), stood, 2);
    game.wait(0.5);
    // Half a second more adds 25, which shows that the pour goes on from where it stood and
    // neither restarts nor jumps ahead.
    EXPECT_NEAR(bar(), stood + 25, 2);
    // Brings the time since the pop-up closed to 1.7 s, enough for the remaining 75, for the hand
    // to return and for the lid to answer again.
    game.wait(1.2);
    EXPECT_EQ(bar(), 100);
    EXPECT_TRUE(hand_shows());
    EXPECT_EQ(view->Pointer_Hand->getOpacity(), 254);
    ASSERT_TRUE(lid_back_on());
}

}  // namespace
