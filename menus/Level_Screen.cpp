// Level_Screen.cpp - the level selection.
//
//   layout        background, the strip and its seven buttons (design-unit rule)
//   init          box ad away, back key, the layout, the touch listener
//   buttons       touchEvent1..5 open a level; 6 more-games; 7 home
//   key           any key release returns to the main menu
#include "menus/Level_Screen.h"

#include "kit/AdBridge.h"
#include "kit/Screen_Kit.h"
#include "menus/HelloWorld.h"

#include <vector>

namespace {

using View = Level_Screen;

// ---------------------------------------------------------------- a level's start
constexpr const char* kButtonSound = "particle.mp3";
constexpr const char* kFirework = "FW_Blue.plist";
constexpr float kFireworkX = 512;  // design units, converted
constexpr float kFireworkY = 384;  // window units, as it stands
constexpr float kLevelTransition = 1;

bool ended(eng::TouchEventType type) { return type == eng::TouchEventType::Ended; }

// ---------------------------------------------------------------- the strip
// Visible size and inner container in window units, unconverted.
constexpr eng::Size kStripVisible{1024, 768};
constexpr eng::Size kStripInner{4150, 768};
constexpr eng::Vec2 kStripAnchor{0.5f, 0.5f};
constexpr float kGlide = 4;  // seconds to the right end, slowing down

eng::Node* strip(const std::string&) {
    eng::ScrollView* s = eng::ScrollView::create();
    s->setContentSize(kStripVisible);
    s->setDirection(eng::ScrollDirection::Horizontal);
    s->setInnerContainerSize(kStripInner);
    s->setAnchorPoint(kStripAnchor);
    return s;
}
void glides(View&, eng::Node* n, const kit::Basis&) { static_cast<eng::ScrollView*>(n)->scrollToRight(kGlide, true); }

// The buttons sit in the strip's inner container and show one picture, pressed or not.
eng::Node* inStrip(View& v) { return v.Level_Scroll->getInnerContainer(); }
eng::Node* button(const std::string& picture) { return eng::Button::create(picture, picture); }

// A button's start: its handler listens.
template <void (View::*Handler)(eng::Ref*, eng::TouchEventType)>
void calls(View& v, eng::Node* n, const kit::Basis&) {
    static_cast<eng::Button*>(n)->addTouchEventListener(
        [&v](eng::Ref* sender, eng::TouchEventType type) { (v.*Handler)(sender, type); });
}

// ---------------------------------------------------------------- layout
// Each level button stands 804 window units right of the one before it.
using kit::after;
using kit::design;
constexpr auto kScale = kit::designScale();
constexpr auto kCorner = kit::designScale(0.9f);
constexpr float kLevelStep = 804;
constexpr kit::Row<View> kLayout[] = {
  // member                    picture                  parent   z  place                 scale            seen              start                      make
    {KIT_MEMBER(Level_Bg),     "Level_Bg.png",          nullptr, 0, design(512, 384),     kScale},
    {KIT_MEMBER(Level_Scroll), nullptr,                 nullptr, 0, design(512, 384),     kit::unscaled(), kit::Seen::Shown, glides,                    strip},
    {KIT_MEMBER(Level_Btn_1),  "Level_View_1.png",      inStrip, 0, design(512, 384),     kScale,          kit::Seen::Shown, calls<&View::touchEvent1>, button},
    {KIT_MEMBER(Level_Btn_2),  "Level_View_2.png",      inStrip, 0, after(kLevelStep, 0), kScale,          kit::Seen::Shown, calls<&View::touchEvent2>, button},
    {KIT_MEMBER(Level_Btn_3),  "Level_View_3.png",      inStrip, 0, after(kLevelStep, 0), kScale,          kit::Seen::Shown, calls<&View::touchEvent3>, button},
    {KIT_MEMBER(Level_Btn_4),  "Level_View_4.png",      inStrip, 0, after(kLevelStep, 0), kScale,          kit::Seen::Shown, calls<&View::touchEvent4>, button},
    {KIT_MEMBER(Level_Btn_5),  "Level_View_5.png",      inStrip, 0, after(kLevelStep, 0), kScale,          kit::Seen::Shown, calls<&View::touchEvent5>, button},
    {KIT_MEMBER(More_Btn),     "More_Button_skate.png", inStrip, 0, design(970, 50),      kCorner,         kit::Seen::Shown, calls<&View::touchEvent6>, button},
    {KIT_MEMBER(Home_Btn),     "home.png",              inStrip, 0, design(50, 50),       kCorner,         kit::Seen::Shown, calls<&View::touchEvent7>, button},
};

}  // namespace

// ---------------------------------------------------------------- init
// The box ad goes, the back key listens, then the layout: the strip starts
// its 4 s glide to the right end before its buttons join it.
bool Level_Screen::init() {
    if (!eng::Layer::init()) return false;

    AdBridge::Hide_BoxAD();
    enableBackKey();

    kit::build<View>(*this, kLayout, kit::Basis::read());

    registerTouchHandlers();
    return true;
}

// ---------------------------------------------------------------- buttons
// The firework bursts over the outgoing screen; the interstitial is asked for
// before the transition, and the level is built at once and runs beneath it.
namespace {
std::vector<Level_Screen::Level_Factory>& factories() {
    static std::vector<Level_Screen::Level_Factory> f;
    return f;
}
}  // namespace

void Level_Screen::setLevelFactories(std::span<const Level_Factory> levels) {
    factories().assign(levels.begin(), levels.end());
}

void Level_Screen::Start_Level(int level) {
    if (level < 1 || level > int(factories().size()) || !factories()[size_t(level - 1)]) return;
    eng::Scene* (*levelScene)() = factories()[size_t(level - 1)];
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
    if (ended(type)) Start_Level(1);
}
void Level_Screen::touchEvent2(eng::Ref*, eng::TouchEventType type) {
    if (ended(type)) Start_Level(2);
}
void Level_Screen::touchEvent3(eng::Ref*, eng::TouchEventType type) {
    if (ended(type)) Start_Level(3);
}
void Level_Screen::touchEvent4(eng::Ref*, eng::TouchEventType type) {
    if (ended(type)) Start_Level(4);
}
void Level_Screen::touchEvent5(eng::Ref*, eng::TouchEventType type) {
    if (ended(type)) Start_Level(5);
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
