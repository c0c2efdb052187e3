// The exit pop-up, played whole over a level: its set-up, YES, NO, MORE,
// touches elsewhere, the back key, and the level held beneath it.
#include "menus/Menu_Test_Kit.h"

#include "menus/Exit_PopUp_Ad_View.h"

#include <engine/engine.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using menutest::adCallsSince;
using menutest::centre;
using menutest::eventsSince;
using menutest::textsSince;

namespace {

constexpr float kTol = 1e-3f;

// A level stand-in with what a pop-up must hold: a pending one-shot, a
// running move and a back key.
class Held_Level : public eng::Layer {
public:
    // Constructions minus destructions, so 0 proves that the object is gone and not merely off the
    // stack. SetUp leaves it alone, since a forced 0 would disagree with a level still alive.
    static inline int alive = 0;
    // Static, so it can be read without the layer; the value would carry over into the next test
    // if SetUp did not clear it.
    static inline int rings = 0;
    static inline int keys = 0;
    // Game time of the latest ring in seconds; -1 means it has not rung.
    static inline double rangAt = -1;

    // The layer is the scene's first child, which SetUp relies on when it fetches childAt(0).
    static eng::Scene* createScene() {
        eng::Scene* s = eng::Scene::create();
        if (auto* l = eng::createWithInit<Held_Level>()) s->addChild(l);
        return s;
    }
    Held_Level() { ++alive; }
    ~Held_Level() override { --alive; }

    bool init() override {
        if (!eng::Layer::init()) return false;
        Mover = eng::Sprite::create("Mover.png");
        Mover->setName("Mover");
        addChild(Mover);
        // Six seconds outlast the roughly 2.5 s that the NO test lets the level run, so the move
        // is still under way when its progress is measured.
        Mover->runAction(eng::act::moveBy(6, {600, 0}));  // 100 a second
        scheduleOnce(ENG_TIMER(Ring), 2);
        // The level must really listen for the key; otherwise a count of 0 would not show that the
        // pop-up keeps the key from it.
        enableBackKey();
        return true;
    }
    void Ring(float) {
        ++rings;
        rangAt = eng::director().gameTime();
    }
    void onKeyReleased(eng::KeyCode) override { ++keys; }

    eng::Sprite* Mover = nullptr;
};

class ExitPopUp : public menutest::ScreenTest {
protected:
    ExitPopUp() : ScreenTest("select") {}
    // Borrowed: the scene owns the layer. After YES the pointer dangles, so that test reads the
    // static counters instead.
    Held_Level* level = nullptr;

    void SetUp() override {
        Held_Level::rings = Held_Level::keys = 0;
        Held_Level::rangAt = -1;
        eng::director().replaceScene(Held_Level::createScene());
        g.frames(1);
        ASSERT_EQ(g.screen(), "Held_Level");
        level = dynamic_cast<Held_Level*>(g.scene()->childAt(0));
    }

    // What a level does on its home button or back key.
    void pushPopUp() {
        // A push keeps the level on the stack beneath, giving depth 2; a replace would release it
        // and leave NO nothing to return to.
        eng::director().pushScene(Exit_PopUp_Ad_View::createScene());
        g.frames(1);
        ASSERT_EQ(g.screen(), "Exit_PopUp_Ad_View");
    }

};

// ---------------------------------------------------------------- set-up
TEST_F(ExitPopUp, HidesTheBannerThenShowsTheBoxAd) {
    // Taken before the push, because the ad calls are made while the pop-up is being set up.
    const size_t mark = g.trace().size();
    pushPopUp();
    EXPECT_EQ(adCallsSince(g, mark), (std::vector<std::string>{"hide_Banner", "Show_Box_Landscape_Right"}));
    // createScene() is evaluated before pushScene() runs, so the ad request is traced ahead of the
    // push.
    EXPECT_TRUE(menutest::inOrder(textsSince(g, mark), {"jni com/promora/promorasdk Show_Box_Landscape_Right",
                                                        "scene push Exit_PopUp_Ad_View",
                                                        "running Exit_PopUp_Ad_View"}));
}

TEST_F(ExitPopUp, LaysOutBackdropMessageAndThreeButtonsInOrder) {
    pushPopUp();
    struct Row {
        const char* name;  // "-" for the message
        const char* picture;
        eng::Vec2 pos;
    };
    // Rows follow the order of the children. The count is compared first, so an extra node fails
    // as surely as a missing one.
    const std::vector<Row> rows = {
        {"Popup_Bg", "trans-bg.png", {512, 384}}, {"-", "", {512, 100}},
        {"Yes_Btn", "YES.png", {800, 596}},       {"No_Btn", "NO.png", {800, 446}},
        {"More_Btn", "MORE.png", {800, 286}},
    };
    eng::Node* layer = g.scene()->childAt(0);
    ASSERT_EQ(layer->childCount(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        const eng::Node* n = layer->childAt(i);
        EXPECT_EQ(n->getPosition(), rows[i].pos);
        EXPECT_EQ(n->getLocalZOrder(), 0);
        EXPECT_FLOAT_EQ(n->getScaleX(), 1);
        EXPECT_FLOAT_EQ(n->getScaleY(), 1);
        // The message is a label, so the cast gives null for its row and the placeholder "-" is
        // not compared with a name.
        if (auto* s = dynamic_cast<const eng::Sprite*>(n)) {
            EXPECT_EQ(s->getName(), rows[i].name);
            EXPECT_EQ(s->getPicture(), rows[i].picture);
        }
    }
    auto* message = dynamic_cast<eng::Label*>(layer->childAt(1));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->getString(), "All Changes will be lost. \n Are you Sure you want to exit?");
    EXPECT_EQ(message->font(), "Arial");
    EXPECT_FALSE(message->isTTF());
    EXPECT_FLOAT_EQ(message->fontSize(), 50);
    EXPECT_EQ(message->hAlign(), eng::TextHAlign::Center);

    // Two seconds give an action that starts late time to show up.
    g.wait(2);
    for (size_t i = 0; i < layer->childCount(); ++i)
        EXPECT_EQ(layer->childAt(i)->numberOfRunningActions(), 0u) << "nothing moves on this screen";
}

// ---------------------------------------------------------------- YES
TEST_F(ExitPopUp, YesGoesToANewLevelSelectionAndReleasesTheLevelBeneath) {
    pushPopUp();
    // Marked after the push, so the pop-up's own opening ad calls stay out of the list below.
    const size_t mark = g.trace().size();
    EXPECT_TRUE(testkit::tapOn(g, node("Yes_Btn")));
    EXPECT_EQ(adCallsSince(g, mark), (std::vector<std::string>{"Show_Banner_Top", "Hide_Box", "Hide_Box"}))
        << "the banner back, the box away, then the new selection's own set-up";
    EXPECT_TRUE(menutest::inOrder(textsSince(g, mark), {"scene replace Level_Screen", "running Level_Screen"}));
    EXPECT_TRUE(eventsSince(g, mark, "sound").empty());
    EXPECT_EQ(g.screen(), "Level_Screen");
    EXPECT_EQ(eng::director().stackDepth(), 1u);
    EXPECT_FLOAT_EQ(dynamic_cast<eng::ScrollView*>(node("Level_Scroll"))->getInnerContainer()->getPositionX(), 0)
        << "a new selection, at its left end before it glides";
    g.frames(1);
    EXPECT_EQ(Held_Level::alive, 0) << "the level beneath is released";
}

// ---------------------------------------------------------------- NO
TEST_F(ExitPopUp, NoResumesTheLevelWhereItStood) {
    g.wait(1);  // the level's one-shot is about 1 s from ringing, its move near x 100
    pushPopUp();
    // Read after the push, so the frame that pushPopUp runs cannot count as movement under the
    // pop-up.
    const float x = level->Mover->getPositionX();
    // Far longer than the second the one-shot has left, so a timer that was not held would ring
    // here.
    g.wait(5);
    EXPECT_EQ(Held_Level::rings, 0) << "timers hold under the pop-up";
    EXPECT_FLOAT_EQ(level->Mover->getPositionX(), x) << "actions hold under the pop-up";

    const size_t mark = g.trace().size();
    EXPECT_TRUE(testkit::tapOn(g, node("No_Btn")));
    EXPECT_EQ(adCallsSince(g, mark), (std::vector<std::string>{"Show_Banner_Top", "Hide_Box"}));
    EXPECT_TRUE(menutest::inOrder(textsSince(g, mark), {"scene pop Exit_PopUp_Ad_View", "running Held_Level"}));
    EXPECT_TRUE(eventsSince(g, mark, "sound").empty());
    EXPECT_EQ(g.screen(), "Held_Level");
    EXPECT_EQ(eng::director().stackDepth(), 1u);

    const double resumed = g.time();
    g.wait(0.5);
    EXPECT_EQ(Held_Level::rings, 0) << "not at once on resume";
    // Half a second at 100 a second is 50 units. The tolerance of 2 covers about one frame, which
    // is 1.7 units at 60 frames a second.
    EXPECT_NEAR(level->Mover->getPositionX(), x + 50, 2) << "the move goes on from where it stood";
    // Brings the time since the resume to 1.5 s, past the one second that was left.
    g.wait(1);
    EXPECT_EQ(Held_Level::rings, 1);
    EXPECT_NEAR(Held_Level::rangAt - resumed, 1.0, 2.0 / 60) << "the one-shot rings after the second it had left";
}

// ---------------------------------------------------------------- MORE, elsewhere, back key
TEST_F(ExitPopUp, MoreAsksForThePageEachTimeAndThePopUpStays) {
    pushPopUp();
    const size_t mark = g.trace().size();
    // Three taps must give three requests, so the button may not lock itself after the first.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(testkit::tapOn(g, node("More_Btn")));
    EXPECT_EQ(adCallsSince(g, mark), std::vector<std::string>(3, "Show_More_Games"));
    EXPECT_TRUE(eventsSince(g, mark, "scene").empty());
    EXPECT_TRUE(eventsSince(g, mark, "sound").empty());
    EXPECT_EQ(g.screen(), "Exit_PopUp_Ad_View");
}

TEST_F(ExitPopUp, TouchOutsideTheButtonsAndTheBackKeyDoNothing) {
    pushPopUp();
    const size_t mark = g.trace().size();
    // Far to the left of the buttons, which are centred on x 800.
    g.tap(100, 700);
    g.frames(1);
    g.back();
    g.frames(1);
    g.back();
    g.wait(1);
    EXPECT_TRUE(adCallsSince(g, mark).empty());
    EXPECT_TRUE(eventsSince(g, mark, "scene").empty());
    EXPECT_TRUE(eventsSince(g, mark, "end").empty());
    EXPECT_FALSE(g.ended());
    EXPECT_EQ(g.screen(), "Exit_PopUp_Ad_View");
    EXPECT_EQ(Held_Level::keys, 0) << "the level beneath does not get the key either";
}

// Pictures taller than the 150 units between YES and NO: YES alone is taken,
// since a pop after the whole stack was replaced would leave nothing to run.
TEST_F(ExitPopUp, TouchInsideYesAndNoTakesYesOnly) {
    pushPopUp();
    eng::Node* yes = node("Yes_Btn");
    // Stretches YES to 400 units high whatever its picture. A picture 100 high gets scale 4;
    // centred on y 596, the box then runs from 396 to 796 and takes in NO's centre at 446.
    yes->setScale(1, 400.f / yes->getContentSize().height);
    const eng::Vec2 p = centre(node("No_Btn"));
    ASSERT_TRUE(menutest::boxHas(yes, p));
    const size_t mark = g.trace().size();
    g.tap(p.x, p.y);
    // The second frame gives a pop that was wrongly queued as well the time to take effect.
    g.frames(2);
    EXPECT_TRUE(eventsSince(g, mark, "end").empty());
    EXPECT_FALSE(g.ended());
    EXPECT_EQ(g.screen(), "Level_Screen");
    EXPECT_EQ(eng::director().stackDepth(), 1u);
    // The same list as for a plain YES; NO acting too would add its own banner and box calls.
    EXPECT_EQ(adCallsSince(g, mark), (std::vector<std::string>{"Show_Banner_Top", "Hide_Box", "Hide_Box"}));
}

// ---------------------------------------------------------------- rounds
// Level, pop-up, YES, again and again: the stack and the live objects stay put.
TEST(ExitPopUpRounds, StackStaysAtOneSceneAfterAnyNumberOfLevelAndYesRounds) {
    play::Game g{menutest::startAt("select")};
    std::vector<long> live;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_EQ(g.screen(), "Level_Screen");
        EXPECT_TRUE(testkit::tap(g, "Level_Btn_1"));
        // Slightly longer than the one-second transition, so the level stands alone on the stack
        // before the pop-up is pushed.
        g.wait(1.1);
        ASSERT_EQ(g.screen(), "Girl_Makeup_View");
        eng::director().pushScene(Exit_PopUp_Ad_View::createScene());
        g.frames(1);
        ASSERT_EQ(eng::director().stackDepth(), 2u);
        EXPECT_TRUE(testkit::tap(g, "Yes_Btn"));
        g.frames(1);
        EXPECT_EQ(eng::director().stackDepth(), 1u);
        live.push_back(eng::Ref::liveCount());
    }
    // Round 0 is left out of the comparison, so objects created once on first use and then kept do
    // not count as growth.
    EXPECT_EQ(live[3], live[1]) << "nothing piles up from round to round";
    EXPECT_EQ(live[2], live[1]);
}

}  // namespace
