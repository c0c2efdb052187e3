// Skatting_PlayArea_View.cpp - level 5, the skating run.
//
//   layout          the street, the girl and her hidden foot box, the buttons,
//                   the counter, the backdrop and the end panel (design-unit rule)
//   init            tags, the street's home places, the layout, the touch
//                   listener, then the five repeating timers in their order
//   Move_Bg         every frame: street 4, coins 8, obstacles 16; the street's wrap
//   Create_Object   every 8 s: an obstacle at the right edge of the street
//   call_coin       every 5 s: a single coin or a bunch of three, 5 s later
//   Check_Winner    every 0.1 s: the foot box against every obstacle; the loss
//   Check_Coins     every 0.1 s: the girl against the newest coins; the win
//   endings         both freeze the run and grow the end panel
//   touch           jump, more games, home, the panel's two buttons; every
//                   touch end holds the layer's input for 1 s
//   key, Open_Level the back key (and home) open the pop-up, which lets the
//                   jump button go; the fade to the level selection
#include "skating/Skatting_PlayArea_View.h"

#include "kit/AdBridge.h"
#include "kit/Screen_Kit.h"
#include "menus/Exit_PopUp_Ad_View.h"
#include "menus/Level_Screen.h"
#include "skating/Skating_Rules.h"

namespace {

using View = Skatting_PlayArea_View;

// Speeds, timers, the jump and the win: the level's rules (Skating_Rules.h).
const skating::Rules& rule() { return skating::rules(); }

constexpr const char* kStreetPicture = "Sketing_Play Area_Backgrounds_ (%d).png";
constexpr const char* kJumpUp = "Girl_Play_Area_Jump_ (1).png";
constexpr const char* kJumpPressed = "Girl_Play_Area_Jump_ (2).png";
constexpr const char* kLosePicture = "Game_Over.png";
constexpr const char* kWinPicture = "You_Win.png";

// The girl and her eyes skate in to here; the eyes blink 0.5 s in every 2.5 s.
constexpr eng::Vec2 kGirlRest{148, 307};
constexpr float kSkateIn = 1, kBlinkIn = 2;

// The counter: "0/20" (coins, and the coins a win takes) in a TTF font, left and top aligned, black.
constexpr const char* kCountFormat = "%d/%d";
constexpr const char* kCountFont = "arial.ttf";
constexpr float kCountSize = 20;
constexpr eng::Color3B kCountColour{0, 0, 0};

// ---------------------------------------------------------------- the street and what comes along it
constexpr int kStreetPieces = 7;
constexpr float kStreetStep = 1024;  // window units between pieces, unscaled
constexpr float kStreetX = 512, kStreetY = 384;
// Piece 7 reaching one of these, exactly, wraps the street.
constexpr float kWrapAhead = 512;     // piece 1 goes right behind piece 7
constexpr float kWrapBehind = -512;   // piece 7 goes right behind piece 6
constexpr float kPieceOneAhead = 1536, kPieceSevenBehind = 6144;

constexpr int kObjectBase = 5000, kCoinBase = 2000, kBunchBase = 1000;
constexpr const char* kObjectPicture = "Object_Street_ (%d).png";
constexpr const char* kCoinPicture = "Coin.png";
constexpr float kBunchSpacing = 100;  // window units between the coins of a bunch, unscaled
constexpr int kBunchSize = 3;

// ---------------------------------------------------------------- timing
constexpr float kEveryFrame = 0;
constexpr int kJumps = 1;
constexpr float kOpenDelay = 1, kFade = 1;
constexpr float kPanelGrow = 0.5f;

// ---------------------------------------------------------------- outcome
constexpr eng::Vec2 kTrailAt{876, 688};
constexpr const char* kTrail = "trailCoins.plist";

constexpr const char* kJumpSound = "jump_test3.mp3";
constexpr const char* kCoinSound = "coins_2.mp3";
constexpr const char* kWinSounds[] = {"Star_win_01.mp3", "kids_arrive.mp3"};
constexpr const char* kLoseSound = "Wrong_match.mp3";

void addEffect(eng::Node* layer, const kit::Basis& b, const char* file, eng::Vec2 at) {
    eng::ParticleSystem* effect = eng::ParticleSystem::create(file);
    effect->setScale(b.sx, b.sy);
    effect->setPosition(b.design(at));
    layer->addChild(effect, 0);
}

// ---------------------------------------------------------------- start actions
void skatesIn(View&, eng::Node* n, const kit::Basis& b) {
    n->runAction(eng::act::moveTo(kSkateIn, b.design(kGirlRest)));
}
void blinksIn(View&, eng::Node* n, const kit::Basis& b) {
    using namespace eng::act;
    n->runAction(spawn(moveTo(kBlinkIn, b.design(kGirlRest)), kit::blinking()));
}

eng::Node* counter(const std::string&) {
    eng::Label* l = eng::Label::createWithTTF(eng::format(kCountFormat, 0, rule().coinsToWin), kCountFont, kCountSize, {},
                                              eng::TextHAlign::Left, eng::TextVAlign::Top);
    l->setTextColor(kCountColour);
    return l;
}

// ---------------------------------------------------------------- layout
// In the order of adding; every node at scale (sx, sy) but the panel, which
// starts at 0 and grows at an ending. Places are design units; the street's
// pieces stand 1024 window units apart.
using kit::after;
using kit::design;
constexpr kit::Place kStreetHome[kStreetPieces + 1] = {
    {}, design(kStreetX, kStreetY), after(kStreetStep, 0), after(kStreetStep, 0), after(kStreetStep, 0),
    after(kStreetStep, 0), after(kStreetStep, 0), after(kStreetStep, 0)};

constexpr auto kScale = kit::designScale();
constexpr auto kShown = kit::Seen::Shown, kHidden = kit::Seen::Hidden;
constexpr auto kPanel = KIT_IN(Panel_Layer);
constexpr kit::Row<View> kLayout[] = {
  // member                       picture                          parent   z  place              scale                seen     start     make     count          places
    {KIT_MEMBER(Bg_Sprite),       kStreetPicture,                  nullptr, 0, {},                kScale,              kShown,  nullptr,  nullptr, kStreetPieces, kStreetHome},
    {KIT_MEMBER(Girl),            "Skatiing_Girl.png",             nullptr, 0, design(-148, 307), kScale,              kShown,  skatesIn},
    {KIT_MEMBER(Foot_Box),        "Icon-29.png",                   nullptr, 0, design(150, 146),  kScale,              kHidden},
    {KIT_MEMBER(Eye_Blink),       "Skatiing_Eye_Blink.png",        nullptr, 0, design(-148, 307), kScale,              kHidden, blinksIn},
    {KIT_MEMBER(Girl_Space),      "Girl_Play_Area_Space_ (1).png", nullptr, 0, design(-148, 307), kScale},
    {KIT_MEMBER(Jump_Btn),        kJumpUp,                         nullptr, 0, design(852, 63),   kScale},
    {KIT_MEMBER(Count_Bg),        "Point_Count.png",               nullptr, 0, design(512, 334),  kScale},
    {KIT_MEMBER(Home_Btn),        "Level_Sc.png",                  nullptr, 0, design(70, 63),    kScale},
    {KIT_MEMBER(Coin_Label),      nullptr,                         nullptr, 0, design(930, 637),  kScale,              kShown,  nullptr,  counter},
    {KIT_MEMBER(Black_Bg),        "Black_Bg.png",                  nullptr, 2, design(512, 384),  kScale,              kHidden},
    {KIT_MEMBER(Panel_Layer),     nullptr,                         nullptr, 2, kit::window(0, 0), kit::designScale(0)},
    {KIT_MEMBER(Panel_Bg),        "Panel_Use.png",                 kPanel,  0, design(512, 384),  kScale},
    {KIT_MEMBER(Panel_Level_Btn), "Level_Sc.png",                  kPanel,  0, design(366, 194),  kScale},
    {KIT_MEMBER(Reset_Btn),       "Reset.png",                     kPanel,  0, design(652, 194),  kScale},
    {KIT_MEMBER(Result_Sprite),   kLosePicture,                    kPanel,  0, design(512, 370),  kScale},
    {KIT_MEMBER(More_Btn),        "More_Button_skate.png",         nullptr, 0, design(212, 62),   kScale},
};

}  // namespace

// ---------------------------------------------------------------- init
bool Skatting_PlayArea_View::init() {
    if (!eng::Layer::init()) return false;

    AdBridge::Hide_BoxAD();
    enableBackKey();

    Bunch_Tag = kBunchBase;
    Coin_Tag = kCoinBase;
    Object_Tag = kObjectBase;

    kit::build<View>(*this, kLayout, kit::Basis::read());
    for (int i = 1; i <= kStreetPieces; ++i) Bg_Pos[i] = Bg_Sprite[i]->getPosition();  // where the layout put them

    registerTouchHandlers();

    schedule(ENG_TIMER(Move_Bg), kEveryFrame);
    schedule(ENG_TIMER(Create_Object), rule().obstacleEvery);
    schedule(ENG_TIMER(call_coin), rule().coinEvery);
    schedule(ENG_TIMER(Check_Winner), rule().checkEvery);
    schedule(ENG_TIMER(Check_Coins), rule().checkEvery);
    return true;
}

// ---------------------------------------------------------------- Move_Bg
// Pieces 1 to 6 move as one chain; piece 7 moves by itself right behind it.
// With whole-number steps the wrap tests meet 512 and -512 exactly: the street
// repeats every 1792 frames, and piece 7 covers the screen on the frame that
// piece 1 jumps ahead, so pieces 2 to 6 can follow a frame late.
void Skatting_PlayArea_View::Move_Bg(float) {
    const kit::Basis b = kit::Basis::read();
    const float y = b.sy * kStreetY;

    Bg_Sprite[1]->setPosition(Bg_Sprite[1]->getPositionX() - rule().streetSpeed, y);
    const float x1 = Bg_Sprite[1]->getPositionX();
    for (int i = 2; i <= 6; ++i) Bg_Sprite[i]->setPosition(x1 + static_cast<float>(i - 1) * kStreetStep, y);
    Bg_Sprite[7]->setPosition(Bg_Sprite[7]->getPositionX() - rule().streetSpeed, y);

    const float x7 = Bg_Sprite[7]->getPositionX();
    if (x7 == kWrapAhead) Bg_Sprite[1]->setPosition(b.sx * kPieceOneAhead, y);
    else if (x7 == kWrapBehind) Bg_Sprite[7]->setPosition(b.sx * kPieceSevenBehind + kWrapAhead, y);

    // Only the newest of each kind moves; older ones stay where they were left.
    if (Object_Tag != kObjectBase)
        Street_Object->setPosition(Street_Object->getPositionX() - b.sx * rule().obstacleSpeed, b.sy * rule().obstacleEntry.y);
    if (Coin_Tag != kCoinBase)
        Single_Coin->setPosition(Single_Coin->getPositionX() - b.sx * rule().coinSpeed, b.sy * rule().coinEntry.y);
    if (Bunch_Tag != kBunchBase)
        for (eng::Sprite* coin : Bunch_Coin)
            coin->setPosition(coin->getPositionX() - b.sx * rule().coinSpeed, b.sy * rule().coinEntry.y);
}

// ---------------------------------------------------------------- Create_Object
void Skatting_PlayArea_View::Create_Object(float) {
    const kit::Basis b = kit::Basis::read();
    Object_Tag += 1;
    const int n = static_cast<int>(eng::random32() & 3) + 1;
    Street_Object = kit::sprite(this, "Street_Object", eng::format(kObjectPicture, n),
                                b.design(rule().obstacleEntry), {b.sx, b.sy});
    Street_Object->setTag(Object_Tag);
    Street_Objects.push_back(Street_Object);
}

eng::Sprite* Skatting_PlayArea_View::Object_By_Tag(int tag) const {
    const int i = tag - kObjectBase - 1;
    return i >= 0 && i < static_cast<int>(Street_Objects.size()) ? Street_Objects[static_cast<size_t>(i)] : nullptr;
}

// ---------------------------------------------------------------- call_coin
// call_coin's own tick and the one-shot it armed 5 s before fall due in one
// frame; asking again for a creator still pending re-arms it (none is added).
void Skatting_PlayArea_View::call_coin(float) {
    if (eng::random32() & 1) scheduleOnce(ENG_TIMER(Create_Coins_bunch), rule().coinLater);
    else scheduleOnce(ENG_TIMER(Create_Coins), rule().coinLater);
}

void Skatting_PlayArea_View::Create_Coins(float) {
    const kit::Basis b = kit::Basis::read();
    Coin_Tag += 1;
    Single_Coin = kit::sprite(this, "Single_Coin", kCoinPicture, b.design(rule().coinEntry), {b.sx, b.sy});
    Single_Coin->setTag(Coin_Tag);
}

// Three coins 100 apart, tagged Bunch_Tag - 2, - 1 and Bunch_Tag from left to right.
void Skatting_PlayArea_View::Create_Coins_bunch(float) {
    const kit::Basis b = kit::Basis::read();
    const eng::Vec2 entry = b.design(rule().coinEntry);
    for (int k = 0; k < kBunchSize; ++k) {
        Bunch_Tag += 1;
        Bunch_Coin[k] = kit::sprite(this, kit::indexed("Bunch_Coin", k), kCoinPicture, entry, {b.sx, b.sy});
        Bunch_Coin[k]->setTag(Bunch_Tag);
    }
    for (int k = 0; k < kBunchSize; ++k)
        Bunch_Coin[k]->setPosition(entry.x + static_cast<float>(k) * kBunchSpacing, entry.y);
}

// ---------------------------------------------------------------- Check_Winner
// Every obstacle is tested, newest first; only the newest still moves.
void Skatting_PlayArea_View::Check_Winner(float) {
    const int newest = Object_Tag;
    for (int t = newest; t > kObjectBase; --t)
        if (kit::overlapping(Foot_Box, Object_By_Tag(t))) Lose();
}

// ---------------------------------------------------------------- Check_Coins
// The coin tagged Coin_Tag is Single_Coin, and the bunch tagged Bunch_Tag,
// - 1, - 2 is Bunch_Coin[2], [1], [0]: each kind is tested among its own
// coins, whatever values the tags of the other kinds have grown to.
// A collected coin has scale 0 and counts no more. Two coins in one tick can
// pass 20 without meeting it, so the run is won at 20 or more.
void Skatting_PlayArea_View::Check_Coins(float) {
    auto pickUp = [this](eng::Sprite* coin) {
        if (kit::overlapping(Girl, coin) && coin->getScale() > 0) Collect(coin);
    };
    if (Coin_Tag != kCoinBase) pickUp(Single_Coin);
    if (Bunch_Tag != kBunchBase)
        for (int k = kBunchSize - 1; k >= 0; --k) pickUp(Bunch_Coin[k]);
    if (Coin_Count >= rule().coinsToWin) Win();
}

void Skatting_PlayArea_View::Collect(eng::Sprite* coin) {
    const kit::Basis b = kit::Basis::read();
    kit::sfx(kCoinSound);
    Coin_Count += 1;
    Coin_Label->setString(eng::format(kCountFormat, Coin_Count, rule().coinsToWin));
    coin->stopAllActions();
    coin->setScale(0);
    addEffect(this, b, kTrail, kTrailAt);
}

// ---------------------------------------------------------------- endings
// An ending resumes the input that a recent touch end had held, since the
// pending Touch_Enable goes with every other timer.
void Skatting_PlayArea_View::Win() {
    const kit::Basis b = kit::Basis::read();
    resumeInput();
    for (const kit::Firework& f : kit::kFireworks) addEffect(this, b, f.file, f.at);
    for (const char* sound : kWinSounds) kit::sfx(sound);
    unscheduleAllCallbacks();
    Result_Sprite->setPicture(kWinPicture);
    Show_Panel();
}

void Skatting_PlayArea_View::Lose() {
    resumeInput();
    kit::sfx(kLoseSound);
    unscheduleAllCallbacks();
    Result_Sprite->setPicture(kLosePicture);
    Show_Panel();
}

void Skatting_PlayArea_View::Show_Panel() {
    const kit::Basis b = kit::Basis::read();
    Run_Ended = true;
    Black_Bg->setVisible(true);
    Panel_Layer->runAction(eng::act::scaleTo(kPanelGrow, b.meanDesign()));
}

// ---------------------------------------------------------------- touch
// Every row is tested on every touch. The panel's buttons lie at their places
// inside the panel even while it is at scale 0, so they answer only once an
// ending has shown the panel: a touch on the empty street during the run must
// neither leave nor restart the level.
bool Skatting_PlayArea_View::onTouchBegan(const eng::Touch& t) {
    const eng::Vec2 p = t.location;
    if (kit::touching(Jump_Btn, p)) {
        kit::sfx(kJumpSound);
        Jump_Btn->setPicture(kJumpPressed);
        for (eng::Node* n : {static_cast<eng::Node*>(Girl), static_cast<eng::Node*>(Eye_Blink),
                             static_cast<eng::Node*>(Foot_Box)})
            n->runAction(eng::act::jumpBy(rule().jumpTime, {0, 0}, rule().jumpHeight, kJumps));
    }
    if (kit::touching(More_Btn, p)) {
        AdBridge::Show_MoreGames();
        kit::sfx(kit::kButtonSound);
    }
    if (kit::touching(Home_Btn, p)) {
        kit::sfx(kit::kButtonSound);
        Open_Exit_PopUp();
    }
    if (Run_Ended && kit::touching(Panel_Level_Btn, p)) {
        kit::sfx(kit::kButtonSound);
        scheduleOnce(ENG_TIMER(Open_Level), kOpenDelay);
    }
    if (Run_Ended && kit::touching(Reset_Btn, p)) {
        kit::sfx(kit::kButtonSound);
        eng::director().replaceScene(createScene());
    }
    return true;
}

void Skatting_PlayArea_View::onTouchMoved(const eng::Touch&) {}

// A jump lasts 1 s from its touch's beginning and the pause 1 s from its end,
// so a new jump can only begin once the last one has landed.
void Skatting_PlayArea_View::onTouchEnded(const eng::Touch&) {
    Jump_Btn->setPicture(kJumpUp);
    pauseInput();
    scheduleOnce(ENG_TIMER(Touch_Enable), rule().inputPause);
}

void Skatting_PlayArea_View::Touch_Enable(float) { resumeInput(); }

// ---------------------------------------------------------------- key, Open_Level
void Skatting_PlayArea_View::onKeyReleased(eng::KeyCode) { Open_Exit_PopUp(); }

// The pop-up covers the run: a touch still held on the jump button ends on the
// pop-up and never here, so the button lets go of it now.
void Skatting_PlayArea_View::Open_Exit_PopUp() {
    Jump_Btn->setPicture(kJumpUp);
    eng::director().pushScene(Exit_PopUp_Ad_View::createScene());
}

void Skatting_PlayArea_View::Open_Level(float) {
    eng::director().replaceScene(eng::fadeTransition(kFade, Level_Screen::createScene()));
}
