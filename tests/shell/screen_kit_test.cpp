// The screens' kit: the places and scales a layout row can be written in, a
// table built into a screen (names, members, parents, places, visibility and
// the order of the start calls) and the scene factory.
#include "app/Game_Runner.h"
#include "kit/Screen_Kit.h"

#include <engine/engine.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// A portrait window of 600 x 800, where all three rules differ.
kit::Basis portrait() {
    kit::Basis b;
    b.win = {600, 800};
    b.Scale_X = 600.f / 1024;
    b.Scale_Y = 800.f / 768;
    b.sx = 600.f / 768;
    b.sy = 800.f / 1024;
    return b;
}

struct Place_Case {
    const char* what;
    kit::Place place;
    eng::Vec2 previous;
    eng::Vec2 expected;
};

TEST(ScreenKit, PlacesInEveryUnit) {
    const kit::Basis b = portrait();
    const Place_Case cases[] = {
        {"fixed", kit::fixed(100, 200), {}, {600.f / 1024 * 100, 800.f / 768 * 200}},
        {"hidden", kit::hidden(100, 200), {}, {600.f / 1024 * 100 + 250, 800.f / 768 * 200}},
        {"design", kit::design(100, 200), {}, {600.f / 768 * 100, 800.f / 1024 * 200}},
        {"window", kit::window(100, 200), {7, 9}, {100, 200}},
        {"after", kit::after(804, -5), {30, 40}, {834, 35}},
    };
    for (const Place_Case& c : cases) {
        const eng::Vec2 p = b.place(c.place, c.previous);
        EXPECT_FLOAT_EQ(p.x, c.expected.x) << c.what;
        EXPECT_FLOAT_EQ(p.y, c.expected.y) << c.what;
    }
}

struct Scale_Case {
    const char* what;
    kit::Scale scale;
    eng::Vec2 expected;
};

TEST(ScreenKit, ScalesByEveryRule) {
    const kit::Basis b = portrait();
    const Scale_Case cases[] = {
        {"fixed", kit::fixedScale(), {600.f / 1024, 800.f / 768}},
        {"fixed, width only", kit::fixedScale(1, 0), {600.f / 1024, 0}},
        {"design", kit::designScale(), {600.f / 768, 800.f / 1024}},
        {"design, 0.9", kit::designScale(0.9f), {0.9f * (600.f / 768), 0.9f * (800.f / 1024)}},
        {"unscaled", kit::unscaled(), {1, 1}},
    };
    for (const Scale_Case& c : cases) {
        const eng::Vec2 s = b.scale(c.scale);
        EXPECT_FLOAT_EQ(s.x, c.expected.x) << c.what;
        EXPECT_FLOAT_EQ(s.y, c.expected.y) << c.what;
    }
}

// ---------------------------------------------------------------- a table built into a screen
class Kit_Screen : public kit::Screen<Kit_Screen> {
public:
    bool init() override;
    eng::Sprite* Back = nullptr;
    eng::Layer* Panel = nullptr;
    eng::Sprite* Dot[4] = {};
    eng::Sprite* Inside = nullptr;
    eng::Sprite* Last = nullptr;
    std::vector<std::string> started;  // "node name: what the member held then"
};

using View = Kit_Screen;

void records(View& v, eng::Node* n, const kit::Basis&) {
    const bool kept = n == v.Back || n == v.Panel || n == v.Inside || n == v.Last ||
                      n == v.Dot[1] || n == v.Dot[2] || n == v.Dot[3];
    v.started.push_back(n->getName() + (kept ? " kept" : " not kept") + (n->isVisible() ? "" : " hidden"));
}
eng::Node* caption(const std::string&) { return eng::Label::createWithSystemFont("hello", "Arial", 20); }

constexpr kit::Place kDots[] = {{}, kit::design(10, 20), kit::after(100, 0), kit::after(100, 5)};
constexpr kit::Row<View> kLayout[] = {
    {KIT_MEMBER(Back),   "Main_Bg.png",  nullptr,         0, kit::fixed(512, 384),  kit::fixedScale(),  kit::Seen::Shown,  records},
    {KIT_MEMBER(Panel),  nullptr,  nullptr,         2, kit::window(0, 0),     kit::designScale(0)},
    {KIT_MEMBER(Dot),    "Level_View_%d.png", nullptr,        1, {},                    kit::designScale(), kit::Seen::Shown,  records, nullptr, 3, kDots},
    {KIT_MEMBER(Inside), "home.png",  KIT_IN(Panel),   0, kit::design(1, 2),     kit::unscaled(),    kit::Seen::Hidden, records},
    {{},                 nullptr,  nullptr,         0, kit::after(0, 50),     kit::unscaled(),    kit::Seen::Shown,  records, caption},
    {KIT_MEMBER(Last),   "YES.png",  nullptr,         0, kit::hidden(0, 0),     kit::fixedScale()},
};

bool Kit_Screen::init() {
    if (!eng::Layer::init()) return false;
    kit::build<View>(*this, kLayout, portrait());
    return true;
}

class ScreenKitBuild : public ::testing::Test {
protected:
    play::Game g{[] {
        play::Options o;
        o.start = "menu";
        return o;
    }()};
};

TEST_F(ScreenKitBuild, MakesEveryRowInOrderAsItsColumnsSay) {
    Kit_Screen* s = Kit_Screen::create();
    ASSERT_NE(s, nullptr);
    const kit::Basis b = portrait();

    // The screen's own children by z, then in the order of the rows; the panel's child inside it.
    std::vector<std::string> names;
    for (size_t i = 0; i < s->childCount(); ++i) names.push_back(s->childAt(i)->getName());
    EXPECT_EQ(names, (std::vector<std::string>{"Back", "", "Last", "Dot[1]", "Dot[2]", "Dot[3]", "Panel"}));
    ASSERT_NE(s->Panel, nullptr);
    ASSERT_EQ(s->Panel->childCount(), 1u);
    EXPECT_EQ(s->Panel->childAt(0), s->Inside);

    EXPECT_EQ(s->Back->getPicture(), "Main_Bg.png");
    EXPECT_EQ(s->Back->getPosition(), b.fixed(512, 384));
    EXPECT_FLOAT_EQ(s->Back->getScaleX(), b.Scale_X);
    EXPECT_FLOAT_EQ(s->Back->getScaleY(), b.Scale_Y);
    EXPECT_EQ(s->Panel->getScaleX(), 0);
    EXPECT_EQ(s->Panel->getLocalZOrder(), 2);

    // An indexed row: a picture, a place and a name per index; After goes on from the index before.
    const eng::Vec2 first = b.design(10, 20);
    const eng::Vec2 dots[] = {{}, first, {first.x + 100, first.y}, {first.x + 200, first.y + 5}};
    for (int i = 1; i <= 3; ++i) {
        ASSERT_NE(s->Dot[i], nullptr) << i;
        EXPECT_EQ(s->Dot[i]->getPicture(), "Level_View_" + std::to_string(i) + ".png");
        EXPECT_EQ(s->Dot[i]->getPosition(), dots[i]) << i;
        EXPECT_EQ(s->Dot[i]->getLocalZOrder(), 1);
    }
    EXPECT_EQ(s->Dot[0], nullptr) << "indexed from 1";

    EXPECT_FALSE(s->Inside->isVisible());
    EXPECT_EQ(s->Inside->getPosition(), b.design(1, 2));
    EXPECT_EQ(s->Inside->getScaleX(), 1);

    // The unnamed caption: what make built, placed after the row before it (Inside).
    auto* label = dynamic_cast<eng::Label*>(s->childAt(1));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getPosition(), (eng::Vec2{b.design(1, 2).x, b.design(1, 2).y + 50}));
    EXPECT_EQ(s->Last->getPosition(), b.hidden(0, 0));

    // Start runs on every node of its row, once the node is kept and hidden.
    EXPECT_EQ(s->started, (std::vector<std::string>{"Back kept", "Dot[1] kept", "Dot[2] kept", "Dot[3] kept",
                                                    "Inside kept hidden", " not kept"}));
}

// A group row: the screen makes its own nodes at that point of the order; the
// next After place goes on from the row before the group.
namespace grouped {

class Group_Screen : public kit::Screen<Group_Screen> {
public:
    bool init() override;
    eng::Sprite* First = nullptr;
    eng::Sprite* Next = nullptr;
    int groups = 0;
};

void twoOwn(Group_Screen& v, const kit::Basis& b) {
    ++v.groups;
    for (const char* name : {"Own_A", "Own_B"}) kit::sprite(&v, name, "home.png", b.design(300, 300), {1, 1});
}

using View = Group_Screen;
constexpr kit::Row<View> kGroupLayout[] = {
    {KIT_MEMBER(First), "Main_Bg.png", nullptr, 0, kit::window(10, 20)},
    {.group = twoOwn},
    {KIT_MEMBER(Next),  "YES.png",     nullptr, 0, kit::after(5, 0)},
};

bool Group_Screen::init() {
    if (!eng::Layer::init()) return false;
    kit::build<View>(*this, kGroupLayout, portrait());
    return true;
}

}  // namespace grouped

TEST_F(ScreenKitBuild, AGroupRowMakesTheScreensOwnNodesInItsPlace) {
    grouped::Group_Screen* s = grouped::Group_Screen::create();
    ASSERT_NE(s, nullptr);
    std::vector<std::string> names;
    for (size_t i = 0; i < s->childCount(); ++i) names.push_back(s->childAt(i)->getName());
    EXPECT_EQ(names, (std::vector<std::string>{"First", "Own_A", "Own_B", "Next"}));
    EXPECT_EQ(s->groups, 1);
    EXPECT_EQ(s->Next->getPosition(), (eng::Vec2{15, 20}));
}

// A screen whose set-up fails.
class Refusing_Screen : public kit::Screen<Refusing_Screen> {
public:
    bool init() override { return false; }
};

TEST_F(ScreenKitBuild, SceneFactoryHoldsTheScreenOrNothing) {
    eng::Scene* scene = Kit_Screen::createScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->childCount(), 1u);
    EXPECT_NE(dynamic_cast<Kit_Screen*>(scene->childAt(0)), nullptr);

    eng::Scene* empty = Refusing_Screen::createScene();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->childCount(), 0u);
}

}  // namespace

namespace {

// The praise is one of three words, each of them spoken in a run of praises.
TEST_F(ScreenKitBuild, PraiseSpeaksEachOfItsThreeWords) {
    const size_t before = g.events("sound").size();
    for (int i = 0; i < 60; ++i) kit::praise();
    const std::vector<std::string> said = g.events("sound");
    ASSERT_EQ(said.size(), before + 60);
    std::map<std::string, int> words;
    for (size_t i = before; i < said.size(); ++i) ++words[said[i]];
    EXPECT_EQ(words.size(), 3u);
    for (const char* w : {"\"Nice.mp3\"", "\"perfect.mp3\"", "\"awesome.mp3\""}) EXPECT_GT(words[w], 5) << w;
}

}  // namespace
