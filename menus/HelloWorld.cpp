// HelloWorld.cpp - the main menu.
//
//   layout        the seven sprites in the order of adding (design-unit rule)
//   init          layout, then the actions: the ornament, the bounce-in and pulse
//                 of both buttons, the girl, the rolling skater, the swinging title;
//                 the touch listener, then the back key
//   touch         play: sound and the one-shot Open_Level; more-games: request and sound
//   Open_Level    the 1 s fade to the level selection
//   key           any key release ends the game
#include "menus/HelloWorld.h"

#include "menus/Level_Screen.h"
#include "shell/AdBridge.h"
#include "shell/Screen_Kit.h"

namespace {

// ---------------------------------------------------------------- layout
// In the order of adding, all at z 0 and scale (sx, sy); start places in design units.
struct Place {
    eng::Sprite* HelloWorld::*member;
    const char* name;
    const char* picture;
    eng::Vec2 start;
};
constexpr Place kLayout[] = {
    {&HelloWorld::Main_Bg,       "Main_Bg",       "Main_Bg.png",            {512, 384}},
    {&HelloWorld::Spin_Sprite,   "Spin_Sprite",   "Animation.png",          {409, 679}},
    {&HelloWorld::Play_Btn,      "Play_Btn",      "play.png",               {506, -233}},
    {&HelloWorld::Girl_Sprite,   "Girl_Sprite",   "Main_Charecter.png",     {968, -100}},
    {&HelloWorld::Skater_Sprite, "Skater_Sprite", "Sketing_Animation.png",  {-234, 170}},
    {&HelloWorld::Title_Sprite,  "Title_Sprite",  "Title.png",              {293, 1100}},
    {&HelloWorld::More_Btn,      "More_Btn",      "More_Button_skate.png",  {506, -233}},
};

// Where the entry moves end.
constexpr eng::Vec2 kPlayRest{506, 233};
constexpr eng::Vec2 kMoreRest{506, 69};
constexpr eng::Vec2 kGirlRest{808, 323};
constexpr eng::Vec2 kSkaterRest{234, 170};
constexpr eng::Vec2 kSkaterBack{214, 170};
constexpr eng::Vec2 kTitleRest{350, 688};
constexpr eng::Vec2 kTitlePivot{0.5f, 1};  // the middle of its top edge

// ---------------------------------------------------------------- timing
constexpr float kSpinTurn = 10, kSpinDegrees = 360;
constexpr float kButtonEntry = 0.5f;
constexpr float kGirlEntry = 1;
constexpr float kSkaterEntry = 2, kSkaterRoll = 2;
constexpr unsigned kSkaterRolls = 1000;
constexpr float kTitleEntry = 2, kTitleSwing = 3, kTitleTilt = 5;
constexpr float kPulseWait = 0.5f, kPulseRest = 1, kPulseStep = 0.1f;
constexpr unsigned kPulses = 1000;
constexpr float kOpenDelay = 1, kFade = 1;

constexpr const char* kButtonSound = "button_press.mp3";

// The buttons' pulse: a squash and stretch every 1.6 s, ending at the normal scale.
eng::ActionPtr buttonPulse(float sx, float sy) {
    using namespace eng::act;
    return seq(delay(kPulseWait),
               repeat(seq(delay(kPulseRest),
                          scaleTo(kPulseStep, 1.02f * sx, sy),
                          scaleTo(kPulseStep, sx, 0.9f * sy),
                          scaleTo(kPulseStep, 0.9f * sx, 1.02f * sy),
                          scaleTo(kPulseStep, 1.02f * sx, sy),
                          scaleTo(kPulseStep, sx, 1.02f * sy),
                          scaleTo(kPulseStep, sx, sy)),
                      kPulses));
}

}  // namespace

eng::Scene* HelloWorld::createScene() {
    eng::Scene* scene = eng::Scene::create();
    if (HelloWorld* layer = create()) scene->addChild(layer);
    return scene;
}

// ---------------------------------------------------------------- init
bool HelloWorld::init() {
    if (!eng::Layer::init()) return false;

    const kit::Basis b = kit::Basis::read();
    for (const Place& p : kLayout)
        this->*p.member = kit::sprite(this, p.name, p.picture, b.design(p.start.x, p.start.y), {b.sx, b.sy});

    using namespace eng::act;
    auto design = [&b](eng::Vec2 v) { return b.design(v.x, v.y); };

    Spin_Sprite->runAction(repeatForever(rotateBy(kSpinTurn, kSpinDegrees)));

    Play_Btn->runAction(bounceOut(moveTo(kButtonEntry, design(kPlayRest))));
    Play_Btn->runAction(buttonPulse(b.sx, b.sy));

    Girl_Sprite->runAction(moveTo(kGirlEntry, design(kGirlRest)));

    Skater_Sprite->runAction(moveTo(kSkaterEntry, design(kSkaterRest)));
    Skater_Sprite->runAction(seq(delay(kSkaterEntry),
                                 repeat(seq(moveTo(kSkaterRoll, design(kSkaterBack)),
                                            moveTo(kSkaterRoll, design(kSkaterRest))),
                                        kSkaterRolls)));

    // The pivot is set before the first frame: the title drops in and swings
    // about the middle of its top edge.
    Title_Sprite->runAction(moveTo(kTitleEntry, design(kTitleRest)));
    Title_Sprite->setAnchorPoint(kTitlePivot);
    Title_Sprite->runAction(repeatForever(seq(rotateTo(kTitleSwing, kTitleTilt),
                                              rotateTo(kTitleSwing, -kTitleTilt),
                                              rotateTo(kTitleSwing, 0))));

    More_Btn->runAction(bounceOut(moveTo(kButtonEntry, design(kMoreRest))));
    More_Btn->runAction(buttonPulse(b.sx, b.sy));

    registerTouchHandlers();
    enableBackKey();
    return true;
}

// ---------------------------------------------------------------- touch
// Both tests run, play first. The buttons take touches wherever they are,
// also while they bounce in. A touch on play while Open_Level is pending
// re-arms it, so the fade starts 1 s after the last touch.
bool HelloWorld::onTouchBegan(const eng::Touch& t) {
    if (kit::touching(Play_Btn, t.location)) {
        kit::sfx(kButtonSound);
        scheduleOnce(ENG_TIMER(Open_Level), kOpenDelay);
    }
    if (kit::touching(More_Btn, t.location)) {
        AdBridge::Show_MoreGames();
        kit::sfx(kButtonSound);
    }
    return true;
}

// ---------------------------------------------------------------- Open_Level
void HelloWorld::Open_Level(float) {
    eng::director().replaceScene(eng::fadeTransition(kFade, Level_Screen::createScene()));
}

// ---------------------------------------------------------------- key
void HelloWorld::onKeyReleased(eng::KeyCode) { eng::director().end(); }
