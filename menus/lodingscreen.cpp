// lodingscreen.cpp - the loading screen.
//
//   start actions the bar, the title sequence, the more-games pulse
//   layout        what stands where at set-up (fixed landscape basis)
//   init          layout, the touch listener
//   filling       progressbar_fill_start, progress_done: 2 % every 0.1 s, then the buttons
//   touch         play opens the main menu, more-games asks for the page
//
// Nothing is loaded: the bar is a timed show. No back key and no sound here.
#include "menus/lodingscreen.h"

#include "kit/AdBridge.h"
#include "kit/Screen_Kit.h"
#include "menus/HelloWorld.h"

namespace {

using View = lodingscreen;

// ---------------------------------------------------------------- timing
constexpr float kTitleDelay = 1.0f;
constexpr float kTitleFlip = 0.5f;    // each of the three scale steps
constexpr float kMorePulse = 0.5f;    // each half of the pulse
constexpr float kMorePulseGrow = 1.02f;
constexpr float kFillTick = 0.1f;
constexpr float kFillStep = 2.0f;     // percent per tick
constexpr float kFull = 100.0f;
constexpr float kEntry = 1.0f;        // the buttons' back-ease-out move

// Where the buttons come to rest (fixed landscape basis).
constexpr kit::Place kMoreRest = kit::fixed(505, 90);
constexpr kit::Place kPlayRest = kit::fixed(505, 200);

// ---------------------------------------------------------------- start actions
// The bar fills from its left edge, horizontally only.
constexpr eng::Vec2 kBarMidpoint{0, 1};
constexpr eng::Vec2 kBarChangeRate{1, 0};

eng::Node* bar(const std::string& picture) {
    eng::ProgressBar* p = eng::ProgressBar::create(eng::Sprite::create(picture));
    p->setType(eng::ProgressType::Bar);
    p->setMidpoint(kBarMidpoint);
    p->setBarChangeRate(kBarChangeRate);
    p->setPercentage(0);
    return p;
}

// Zero width at first: the title opens from a vertical line, closes, opens
// again, and then the bar starts to fill.
void titleFlips(View& v, eng::Node* n, const kit::Basis& b) {
    using namespace eng::act;
    n->runAction(seq(delay(kTitleDelay),
                     scaleTo(kTitleFlip, b.Scale_X, b.Scale_Y),
                     scaleTo(kTitleFlip, 0, b.Scale_Y),
                     scaleTo(kTitleFlip, b.Scale_X, b.Scale_Y),
                     callFunc([&v] { v.progressbar_fill_start(); })));
}

// The pulse runs from set-up on, also while the button waits below the window.
void morePulses(View&, eng::Node* n, const kit::Basis& b) {
    using namespace eng::act;
    const float s = b.meanFixed();
    n->runAction(repeatForever(seq(scaleTo(kMorePulse, s * kMorePulseGrow), scaleTo(kMorePulse, s))));
}

// ---------------------------------------------------------------- layout
// In the order of adding, all at z 0, in the fixed landscape basis.
using kit::fixed;
constexpr auto kScale = kit::fixedScale();
constexpr kit::Row<View> kLayout[] = {
  // member                     picture                  parent   z  place             scale                  seen              start       make
    {KIT_MEMBER(Loading_Bg),    "Portrait_BG.png",       nullptr, 0, fixed(512, 384),  kScale},  // the window centre
    {KIT_MEMBER(Progress_Back), "progress-back.png",     nullptr, 0, fixed(534, 299),  kScale},
    {KIT_MEMBER(Progress_Bar),  "progress-up.png",       nullptr, 0, fixed(534, 299),  kScale,                kit::Seen::Shown, nullptr,    bar},
    {KIT_MEMBER(Title_Sprite),  "Portrait_Tittle.png",   nullptr, 0, fixed(508, 493),  kit::fixedScale(0, 1), kit::Seen::Shown, titleFlips},
    {KIT_MEMBER(More_Btn),      "More_Games_Button.png", nullptr, 0, fixed(500, -120), kScale,                kit::Seen::Shown, morePulses},  // below the window
    {KIT_MEMBER(Play_Btn),      "play_button.png",       nullptr, 0, fixed(500, -200), kScale},
};

}  // namespace

// ---------------------------------------------------------------- init
bool lodingscreen::init() {
    if (!eng::Layer::init()) return false;

    basis_ = kit::Basis::read();
    Win_Size = basis_.win;
    Scale_X = basis_.Scale_X;
    Scale_Y = basis_.Scale_Y;

    kit::build<View>(*this, kLayout, basis_);

    registerTouchHandlers();
    return true;
}

// ---------------------------------------------------------------- filling
void lodingscreen::progressbar_fill_start() { schedule(ENG_TIMER(progress_done), kFillTick); }

void lodingscreen::progress_done(float) {
    const float p = Progress_Bar->getPercentage();
    if (p < kFull) {
        Progress_Bar->setPercentage(p + kFillStep);
        return;
    }
    unschedule("progress_done");
    using namespace eng::act;
    More_Btn->runAction(backOut(moveTo(kEntry, basis_.place(kMoreRest))));
    Play_Btn->runAction(backOut(moveTo(kEntry, basis_.place(kPlayRest))));
}

// ---------------------------------------------------------------- touch
// No guard on the state: a play button that reaches into the window opens the
// menu even while the bar is filling. Both tests run, play first.
bool lodingscreen::onTouchBegan(const eng::Touch& t) {
    if (kit::touching(Play_Btn, t.location)) eng::director().replaceScene(HelloWorld::createScene());
    if (kit::touching(More_Btn, t.location)) AdBridge::Show_MoreGames();
    return true;
}
