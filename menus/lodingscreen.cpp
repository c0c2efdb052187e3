// lodingscreen.cpp - the loading screen.
//
//   layout        what stands where at set-up (fixed landscape basis)
//   init          layout, the title sequence, the more-games pulse, the touch listener
//   filling       progressbar_fill_start, progress_done: 2 % every 0.1 s, then the buttons
//   touch         play opens the main menu, more-games asks for the page
//
// Nothing is loaded: the bar is a timed show. No back key and no sound here.
#include "menus/lodingscreen.h"

#include "menus/HelloWorld.h"
#include "shell/AdBridge.h"
#include "shell/Screen_Kit.h"

namespace {

// ---------------------------------------------------------------- layout
// In the order of adding, all at z 0. Positions in the fixed landscape basis.
constexpr const char* kBgPicture = "Portrait_BG.png";
constexpr const char* kBackPicture = "progress-back.png";
constexpr const char* kBarPicture = "progress-up.png";
constexpr const char* kTitlePicture = "Portrait_Tittle.png";
constexpr const char* kMorePicture = "More_Games_Button.png";
constexpr const char* kPlayPicture = "play_button.png";

constexpr eng::Vec2 kCentre{512, 384};  // the window centre
constexpr eng::Vec2 kBarPlace{534, 299};
constexpr eng::Vec2 kTitlePlace{508, 493};
constexpr eng::Vec2 kMoreBelow{500, -120};  // waiting below the window
constexpr eng::Vec2 kPlayBelow{500, -200};
constexpr eng::Vec2 kMoreRest{505, 90};
constexpr eng::Vec2 kPlayRest{505, 200};

// The bar fills from its left edge, horizontally only.
constexpr eng::Vec2 kBarMidpoint{0, 1};
constexpr eng::Vec2 kBarChangeRate{1, 0};

// ---------------------------------------------------------------- timing
constexpr float kTitleDelay = 1.0f;
constexpr float kTitleFlip = 0.5f;    // each of the three scale steps
constexpr float kMorePulse = 0.5f;    // each half of the pulse
constexpr float kMorePulseGrow = 1.02f;
constexpr float kFillTick = 0.1f;
constexpr float kFillStep = 2.0f;     // percent per tick
constexpr float kFull = 100.0f;
constexpr float kEntry = 1.0f;        // the buttons' back-ease-out move

}  // namespace

eng::Scene* lodingscreen::createScene() {
    eng::Scene* scene = eng::Scene::create();
    if (lodingscreen* layer = create()) scene->addChild(layer);
    return scene;
}

eng::Vec2 lodingscreen::at(eng::Vec2 design) const {
    return {Win_Size.width / kit::kDesignW * design.x, Win_Size.height / kit::kDesignH * design.y};
}

// ---------------------------------------------------------------- init
bool lodingscreen::init() {
    if (!eng::Layer::init()) return false;

    const kit::Basis basis = kit::Basis::read();
    Win_Size = basis.win;
    Scale_X = basis.Scale_X;
    Scale_Y = basis.Scale_Y;
    const eng::Vec2 full{Scale_X, Scale_Y};

    Loading_Bg = kit::sprite(this, "Loading_Bg", kBgPicture, at(kCentre), full);
    Progress_Back = kit::sprite(this, "Progress_Back", kBackPicture, at(kBarPlace), full);

    Progress_Bar = eng::ProgressBar::create(eng::Sprite::create(kBarPicture));
    Progress_Bar->setName("Progress_Bar");
    Progress_Bar->setType(eng::ProgressType::Bar);
    Progress_Bar->setMidpoint(kBarMidpoint);
    Progress_Bar->setBarChangeRate(kBarChangeRate);
    Progress_Bar->setPercentage(0);
    Progress_Bar->setPosition(at(kBarPlace));
    Progress_Bar->setScale(Scale_X, Scale_Y);
    addChild(Progress_Bar);

    // Zero width at first: the title opens from a vertical line, closes, opens again.
    Title_Sprite = kit::sprite(this, "Title_Sprite", kTitlePicture, at(kTitlePlace), {0, Scale_Y});
    More_Btn = kit::sprite(this, "More_Btn", kMorePicture, at(kMoreBelow), full);
    Play_Btn = kit::sprite(this, "Play_Btn", kPlayPicture, at(kPlayBelow), full);

    using namespace eng::act;
    Title_Sprite->runAction(seq(delay(kTitleDelay),
                                scaleTo(kTitleFlip, Scale_X, Scale_Y),
                                scaleTo(kTitleFlip, 0, Scale_Y),
                                scaleTo(kTitleFlip, Scale_X, Scale_Y),
                                callFunc([this] { progressbar_fill_start(); })));

    // The pulse runs from set-up on, also while the button waits below the window.
    const float s = basis.meanFixed();
    More_Btn->runAction(repeatForever(seq(scaleTo(kMorePulse, s * kMorePulseGrow), scaleTo(kMorePulse, s))));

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
    More_Btn->runAction(backOut(moveTo(kEntry, at(kMoreRest))));
    Play_Btn->runAction(backOut(moveTo(kEntry, at(kPlayRest))));
}

// ---------------------------------------------------------------- touch
// No guard on the state: a play button that reaches into the window opens the
// menu even while the bar is filling. Both tests run, play first.
bool lodingscreen::onTouchBegan(const eng::Touch& t) {
    if (kit::touching(Play_Btn, t.location)) eng::director().replaceScene(HelloWorld::createScene());
    if (kit::touching(More_Btn, t.location)) AdBridge::Show_MoreGames();
    return true;
}
