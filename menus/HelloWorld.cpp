// HelloWorld.cpp - the main menu.
//
//   start actions the ornament, the bounce-in and pulse of both buttons, the
//                 girl, the rolling skater, the swinging title
//   layout        the seven sprites in the order of adding (design-unit rule)
//   init          layout, the touch listener, then the back key
//   touch         play: sound and the one-shot Open_Level; more-games: request and sound
//   Open_Level    the 1 s fade to the level selection
//   key           any key release ends the game
#include "menus/HelloWorld.h"

#include "kit/AdBridge.h"
#include "kit/Screen_Kit.h"
#include "menus/Level_Screen.h"

namespace {

using View = HelloWorld;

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


// ---------------------------------------------------------------- start actions
// Where the entry moves end, in design units.
constexpr eng::Vec2 kPlayRest{506, 233};
constexpr eng::Vec2 kMoreRest{506, 69};
constexpr eng::Vec2 kGirlRest{808, 323};
constexpr eng::Vec2 kSkaterRest{234, 170};
constexpr eng::Vec2 kSkaterBack{214, 170};
constexpr eng::Vec2 kTitleRest{350, 688};
constexpr eng::Vec2 kTitlePivot{0.5f, 1};  // the middle of its top edge

// The ornament turns for ever.
void spins(View&, eng::Node* n, const kit::Basis&) {
    n->runAction(eng::act::repeatForever(eng::act::rotateBy(kSpinTurn, kSpinDegrees)));
}

// A button bounces in to its rest, then squashes and stretches every 1.6 s,
// ending each pulse at its normal scale.
void buttonEntry(eng::Node* n, const kit::Basis& b, eng::Vec2 rest) {
    using namespace eng::act;
    const float sx = b.sx, sy = b.sy;
    n->runAction(bounceOut(moveTo(kButtonEntry, b.design(rest))));
    n->runAction(seq(delay(kPulseWait),
                     repeat(seq(delay(kPulseRest),
                                scaleTo(kPulseStep, 1.02f * sx, sy),
                                scaleTo(kPulseStep, sx, 0.9f * sy),
                                scaleTo(kPulseStep, 0.9f * sx, 1.02f * sy),
                                scaleTo(kPulseStep, 1.02f * sx, sy),
                                scaleTo(kPulseStep, sx, 1.02f * sy),
                                scaleTo(kPulseStep, sx, sy)),
                            kPulses)));
}
void playEntry(View&, eng::Node* n, const kit::Basis& b) { buttonEntry(n, b, kPlayRest); }
void moreEntry(View&, eng::Node* n, const kit::Basis& b) { buttonEntry(n, b, kMoreRest); }

void girlEntry(View&, eng::Node* n, const kit::Basis& b) { n->runAction(eng::act::moveTo(kGirlEntry, b.design(kGirlRest))); }

// The skater rolls in, then back and forth.
void skaterEntry(View&, eng::Node* n, const kit::Basis& b) {
    using namespace eng::act;
    n->runAction(moveTo(kSkaterEntry, b.design(kSkaterRest)));
    n->runAction(seq(delay(kSkaterEntry),
                     repeat(seq(moveTo(kSkaterRoll, b.design(kSkaterBack)), moveTo(kSkaterRoll, b.design(kSkaterRest))),
                            kSkaterRolls)));
}

// The pivot is set before the first frame: the title drops in and swings
// about the middle of its top edge.
void titleEntry(View&, eng::Node* n, const kit::Basis& b) {
    using namespace eng::act;
    n->runAction(moveTo(kTitleEntry, b.design(kTitleRest)));
    n->setAnchorPoint(kTitlePivot);
    n->runAction(repeatForever(seq(rotateTo(kTitleSwing, kTitleTilt),
                                   rotateTo(kTitleSwing, -kTitleTilt),
                                   rotateTo(kTitleSwing, 0))));
}

// ---------------------------------------------------------------- layout
using kit::design;
constexpr auto kScale = kit::designScale();
constexpr kit::Row<View> kLayout[] = {
  // member                     picture                  parent   z  place              scale   seen              start
    {KIT_MEMBER(Main_Bg),       "Main_Bg.png",           nullptr, 0, design(512, 384),  kScale},
    {KIT_MEMBER(Spin_Sprite),   "Animation.png",         nullptr, 0, design(409, 679),  kScale, kit::Seen::Shown, spins},
    {KIT_MEMBER(Play_Btn),      "play.png",              nullptr, 0, design(506, -233), kScale, kit::Seen::Shown, playEntry},
    {KIT_MEMBER(Girl_Sprite),   "Main_Charecter.png",    nullptr, 0, design(968, -100), kScale, kit::Seen::Shown, girlEntry},
    {KIT_MEMBER(Skater_Sprite), "Sketing_Animation.png", nullptr, 0, design(-234, 170), kScale, kit::Seen::Shown, skaterEntry},
    {KIT_MEMBER(Title_Sprite),  "Title.png",             nullptr, 0, design(293, 1100), kScale, kit::Seen::Shown, titleEntry},
    {KIT_MEMBER(More_Btn),      "More_Button_skate.png", nullptr, 0, design(506, -233), kScale, kit::Seen::Shown, moreEntry},
};

}  // namespace

// ---------------------------------------------------------------- init
bool HelloWorld::init() {
    if (!eng::Layer::init()) return false;
    kit::build<View>(*this, kLayout, kit::Basis::read());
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
        kit::sfx(kit::kButtonSound);
        scheduleOnce(ENG_TIMER(Open_Level), kOpenDelay);
    }
    if (kit::touching(More_Btn, t.location)) {
        AdBridge::Show_MoreGames();
        kit::sfx(kit::kButtonSound);
    }
    return true;
}

// ---------------------------------------------------------------- Open_Level
void HelloWorld::Open_Level(float) {
    eng::director().replaceScene(eng::fadeTransition(kFade, Level_Screen::createScene()));
}

// ---------------------------------------------------------------- key
void HelloWorld::onKeyReleased(eng::KeyCode) { eng::director().end(); }
