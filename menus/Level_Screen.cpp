// Level_Screen.cpp - the level selection.
//
//   layout        background, the strip and its seven buttons (design-unit rule)
//   init          the set-up in its order: box ad away, back key, background,
//                 strip, buttons, handlers, the 4 s glide, strip onto the layer, touch
//   buttons       touchEvent1..5 open a level; 6 more-games; 7 home
//   key           any key release returns to the main menu
#include "menus/Level_Screen.h"

#include "menus/HelloWorld.h"
#include "shell/AdBridge.h"
#include "shell/Levels.h"
#include "shell/Screen_Kit.h"

namespace {

// ---------------------------------------------------------------- layout
constexpr const char* kBgPicture = "Level_Bg.png";
constexpr eng::Vec2 kCentre{512, 384};

// The strip: visible size and inner container in window units, unconverted.
constexpr eng::Size kStripVisible{1024, 768};
constexpr eng::Size kStripInner{4150, 768};
constexpr eng::Vec2 kStripAnchor{0.5f, 0.5f};
constexpr float kGlide = 4;  // seconds to the right end, slowing down

// Each level button stands 804 window units right of the one before it.
constexpr float kLevelStep = 804;

using Handler = void (Level_Screen::*)(eng::Ref*, eng::TouchEventType);
enum class Where { Design, AfterPrevious };
struct Btn {
    eng::Button* Level_Screen::*member;
    const char* name;
    const char* picture;  // normal and pressed alike
    Where where;
    eng::Vec2 place;      // design units, for Where::Design
    float scale;          // times (sx, sy)
    Handler handler;
};
// In the order they join the strip's inner container.
constexpr Btn kButtons[] = {
    {&Level_Screen::Level_Btn_1, "Level_Btn_1", "Level_View_1.png",      Where::Design,        kCentre,   1.0f, &Level_Screen::touchEvent1},
    {&Level_Screen::Level_Btn_2, "Level_Btn_2", "Level_View_2.png",      Where::AfterPrevious, {},        1.0f, &Level_Screen::touchEvent2},
    {&Level_Screen::Level_Btn_3, "Level_Btn_3", "Level_View_3.png",      Where::AfterPrevious, {},        1.0f, &Level_Screen::touchEvent3},
    {&Level_Screen::Level_Btn_4, "Level_Btn_4", "Level_View_4.png",      Where::AfterPrevious, {},        1.0f, &Level_Screen::touchEvent4},
    {&Level_Screen::Level_Btn_5, "Level_Btn_5", "Level_View_5.png",      Where::AfterPrevious, {},        1.0f, &Level_Screen::touchEvent5},
    {&Level_Screen::More_Btn,    "More_Btn",    "More_Button_skate.png", Where::Design,        {970, 50}, 0.9f, &Level_Screen::touchEvent6},
    {&Level_Screen::Home_Btn,    "Home_Btn",    "home.png",              Where::Design,        {50, 50},  0.9f, &Level_Screen::touchEvent7},
};

// ---------------------------------------------------------------- a level's start
constexpr const char* kButtonSound = "particle.mp3";
constexpr const char* kFirework = "FW_Blue.plist";
constexpr float kFireworkX = 512;  // design units, converted
constexpr float kFireworkY = 384;  // window units, as it stands
constexpr float kLevelTransition = 1;

bool ended(eng::TouchEventType type) { return type == eng::TouchEventType::Ended; }

}  // namespace

eng::Scene* Level_Screen::createScene() {
    eng::Scene* scene = eng::Scene::create();
    if (Level_Screen* layer = create()) scene->addChild(layer);
    return scene;
}

// ---------------------------------------------------------------- init
bool Level_Screen::init() {
    if (!eng::Layer::init()) return false;

    AdBridge::Hide_BoxAD();
    enableBackKey();

    const kit::Basis b = kit::Basis::read();
    Level_Bg = kit::sprite(this, "Level_Bg", kBgPicture, b.design(kCentre.x, kCentre.y), {b.sx, b.sy});

    Level_Scroll = eng::ScrollView::create();
    Level_Scroll->setName("Level_Scroll");
    Level_Scroll->setContentSize(kStripVisible);
    Level_Scroll->setDirection(eng::ScrollDirection::Horizontal);
    Level_Scroll->setInnerContainerSize(kStripInner);
    Level_Scroll->setAnchorPoint(kStripAnchor);
    Level_Scroll->setPosition(b.design(kCentre.x, kCentre.y));

    eng::Vec2 previous;
    for (const Btn& row : kButtons) {
        eng::Button* btn = eng::Button::create(row.picture, row.picture);
        btn->setName(row.name);
        const eng::Vec2 pos = row.where == Where::Design ? b.design(row.place.x, row.place.y)
                                                         : eng::Vec2{previous.x + kLevelStep, previous.y};
        btn->setPosition(pos);
        btn->setScale(row.scale * b.sx, row.scale * b.sy);
        Level_Scroll->addToContainer(btn);
        this->*row.member = btn;
        previous = pos;
    }
    for (const Btn& row : kButtons) {
        const Handler handler = row.handler;
        (this->*row.member)->addTouchEventListener(
            [this, handler](eng::Ref* sender, eng::TouchEventType type) { (this->*handler)(sender, type); });
    }

    Level_Scroll->scrollToRight(kGlide, true);
    addChild(Level_Scroll);

    registerTouchHandlers();
    return true;
}

// ---------------------------------------------------------------- buttons
// The firework bursts over the outgoing screen; the interstitial is asked for
// before the transition, and the level is built at once and runs beneath it.
void Level_Screen::Start_Level(eng::Scene* (*levelScene)()) {
    kit::sfx(kButtonSound);

    const kit::Basis b = kit::Basis::read();
    eng::ParticleSystem* firework = eng::ParticleSystem::create(kFirework);
    firework->setScale(b.sx, b.sy);
    addChild(firework);  // after the strip, so above it
    firework->setPosition(b.sx * kFireworkX, kFireworkY);

    AdBridge::Show_InterstitialAD();
    eng::director().replaceScene(eng::progressInOutTransition(kLevelTransition, levelScene()));
}

void Level_Screen::touchEvent1(eng::Ref*, eng::TouchEventType type) {
    if (ended(type)) Start_Level(levels::level(1).createScene);
}
void Level_Screen::touchEvent2(eng::Ref*, eng::TouchEventType type) {
    if (ended(type)) Start_Level(levels::level(2).createScene);
}
void Level_Screen::touchEvent3(eng::Ref*, eng::TouchEventType type) {
    if (ended(type)) Start_Level(levels::level(3).createScene);
}
void Level_Screen::touchEvent4(eng::Ref*, eng::TouchEventType type) {
    if (ended(type)) Start_Level(levels::level(4).createScene);
}
void Level_Screen::touchEvent5(eng::Ref*, eng::TouchEventType type) {
    if (ended(type)) Start_Level(levels::level(5).createScene);
}

void Level_Screen::touchEvent6(eng::Ref*, eng::TouchEventType type) {
    if (!ended(type)) return;
    kit::sfx(kButtonSound);
    AdBridge::Show_MoreGames();
}

void Level_Screen::touchEvent7(eng::Ref*, eng::TouchEventType type) {
    if (!ended(type)) return;
    kit::sfx(kButtonSound);
    eng::director().replaceScene(HelloWorld::createScene());
}

// The layer claims every touch and leaves the rest to the strip and its buttons.
bool Level_Screen::onTouchBegan(const eng::Touch&) { return true; }

// ---------------------------------------------------------------- key
void Level_Screen::onKeyReleased(eng::KeyCode) { eng::director().replaceScene(HelloWorld::createScene()); }
