// Juice_Making_View.cpp - the juice level's set-up and layout, the
// back key and the two sound call-backs.
//
//   1. places and start actions
//   2. the layout table (57 nodes in creation order)
//   3. set-up
//   4. back key, sounds
//
// Positions are design units under the design-unit rule, except those marked
// window(...), which stand in window units as they are.
#include "juice/Juice_Making_View.h"

#include "juice/Juice_Places.h"
#include "kit/AdBridge.h"
#include "menus/Exit_PopUp_Ad_View.h"

namespace act = eng::act;

namespace {

using View = Juice_Making_View;
using kit::design;
using kit::window;

// ---------------------------------------------------------------- 1. places and start actions
constexpr kit::Place at(eng::Vec2 p) { return design(p.x, p.y); }

// Index 0 is a filler, so Slot_Num indexes this directly from 1. Places fill in the order the
// right fruits are dropped, not by fruit number. The largest recipe needs four fruits, so four
// places are enough; a recipe of three leaves the last one empty.
constexpr kit::Place kJuicerSlot[5] = {{}, design(501, 231), design(529, 237), design(563, 246), design(552, 232)};
// The pop-up fruits' homes, three rows of four.
constexpr kit::Place kFruitHome[13] = {{},
                                        design(86, 543), design(160, 534), design(236, 542), design(301, 547),
                                        design(81, 431), design(153, 428), design(224, 433), design(300, 429),
                                        design(87, 343), design(163, 344), design(234, 337), design(297, 340)};
// The index is the flavour number: Choose_Flavour stores the index of the touched button in
// Flavour_Num, which then selects the recipe and the pictures. Reordering these entries moves the
// buttons, not their meaning.
constexpr kit::Place kFlavourBtnPos[5] = {{}, design(435, 486), design(616, 489), design(434, 221), design(619, 224)};

constexpr float kSlideIn = 1;                    // the girl and the juicer slide in over 1 s...
constexpr float kJuicerAfter = 1.5f;             // ...the juicer once the girl has arrived
// A sum kept by hand: the juicer starts at 1.5 s and slides for 1 s, so it arrives at 2.5 s.
// Change this together with kJuicerAfter or kSlideIn, or the hand will show before the lid is in
// place.
constexpr float kHandAfter = 2.5f;               // the hand shows when both have arrived...
constexpr float kPulse = 0.2f, kPulseUp = 1.1f;  // ...and pulses for the life of the level
// One pulse is 0.2 s up and 0.2 s down, so 10000 of them last 4000 s, a little over an hour.
constexpr unsigned kHandPulses = 10000;

// The layer starts 1000 window units to the left and ends at the origin, where its children's own
// places become their places on the screen. Zero needs no conversion to design units.
void girl_slides_in(View&, eng::Node* n, const kit::Basis&) {
    n->runAction(act::exponentialOut(act::moveTo(kSlideIn, {0, 0})));
}
// The juicer's layer waits 1000 window units to the right during the delay. Step 0 cannot take the
// lid meanwhile, because its gate is the hand, which is still hidden.
void juicer_slides_in(View&, eng::Node* n, const kit::Basis&) {
    n->runAction(act::seq(act::delay(kJuicerAfter), act::exponentialOut(act::moveTo(kSlideIn, {0, 0}))));
}
// Showing the hand also opens the gate of step 0. The scales are absolute, so both ends of the
// pulse carry the mean design factor; a bare 1.1 would ignore the window size. The steps add
// further actions to this same node, and stopping all its actions would end the pulse too.
void hand_pulses(View&, eng::Node* n, const kit::Basis& b) {
    const float s = b.meanDesign();
    n->runAction(act::seq(act::delay(kHandAfter), act::show(),
                          act::repeat(act::seq(act::scaleTo(kPulse, kPulseUp * s), act::scaleTo(kPulse, s)), kHandPulses)));
}

// ---------------------------------------------------------------- 2. the layout table
constexpr auto kGirl = KIT_IN(Girl_Layer), kJuicer = KIT_IN(Juicer_Layer), kPopup = KIT_IN(Fruit_Popup);
// The two sliding layers stay unscaled because their children already carry the design factors; a
// scaled layer would apply them twice.
constexpr auto kSxy = kit::designScale(), kOne = kit::unscaled();
// A hidden piece waits for a step to show it. The flavour choice and the fruit pop-up are instead
// made shown but with a scale of zero, and the steps open them by scaling.
constexpr auto kShown = kit::Seen::Shown, kHidden = kit::Seen::Hidden;

// clang-format off
constexpr kit::Row<View> kLayout[] = {
//   member                       picture                                    parent   z  place                      scale                      seen     start             make     count places
    {KIT_MEMBER(Bg),                "Juice_bg_1.png",                          nullptr, 0, design(512, 384),          kSxy},
    {KIT_MEMBER(Home_Btn),          "Level_Sc.png",                            nullptr, 2, design(824, 61),           kSxy},
    {KIT_MEMBER(Girl_Layer),        nullptr,                                   nullptr, 0, window(-1000, 0),          kOne,                      kShown,  girl_slides_in},
    {KIT_MEMBER(Girl),              "Juice_Char_Girl_Ch.png",                  kGirl,   0, design(877, 407),          kSxy},
    {KIT_MEMBER(Girl_Hand),         "Juice_Char_Hand_Ch.png",                  kGirl,   0, design(877, 407),          kSxy},
    {KIT_MEMBER(Girl_Lips),         "Juice_Char_Lips_1.png",                   kGirl,   0, design(877, 407),          kSxy},
    {KIT_MEMBER(Front_Bg),          "Juice_bg_2.png",                          nullptr, 0, design(512, 384),          kSxy},
    {KIT_MEMBER(Cover_Hint),        "Cover_Hint.png",                          nullptr, 0, design(720, 171),          kSxy,                      kHidden},
    {KIT_MEMBER(Juicer_Layer),      nullptr,                                   nullptr, 0, window(1000, 0),           kOne,                      kShown,  juicer_slides_in},
    {KIT_MEMBER(Juicer_Base),       "Juicer_Part_3.png",                       kJuicer, 0, design(534, 244),          kSxy},
    {KIT_MEMBER(Jar_Back),          "Juicer_Part_2.png",                       kJuicer, 0, at(juice::kJarInJuicer), kSxy},
    {KIT_MEMBER(Juice),             "Fruit_Floevours_1.png",                   kJuicer, 0, design(530, 294),          kSxy,                      kHidden},
    {KIT_MEMBER(Mix_Anim),          "Fruit_Floevours_1_Animation_1.png",       kJuicer, 0, design(530, 243),          kSxy,                      kHidden},
    {KIT_MEMBER(Pour_Anim),         "Animation_Flovour_1_ (1).png",            nullptr, 0, design(210, 308),          kSxy,                      kHidden},
    {KIT_MEMBER(Cover),             "Cover.png",                               kJuicer, 1, at(juice::kLidOnJuicer), kSxy},
    {KIT_MEMBER(Power_Btn),         "Off_Button.png",                          kJuicer, 0, design(529, 158),          kSxy},
    {KIT_MEMBER(Flavour_Bg),        "Flavour_Bg.png",                          nullptr, 0, design(512, 384),          kit::designScale(0, 1)},
    {KIT_MEMBER(Flavour_Panel),     "Juice_Panel.png",                         nullptr, 0, design(523, 354),          kit::designScale(1, 0)},
    {KIT_MEMBER(Flavour_Btn),       "Flevour_Selection_Pop_ (%d).png",         nullptr, 0, {},                        kit::designScale(0),       kShown,  nullptr,          nullptr, 4,  kFlavourBtnPos},
    {KIT_MEMBER(Fruit_Popup),       nullptr,                                   nullptr, 0, design(0, 0),              kit::designScale(1, 0)},
    {KIT_MEMBER(Fruit_Popup_Panel), "Fruit_Selection_Pop_Panel.png",           kPopup,  0, design(188, 465),          kSxy},
    {KIT_MEMBER(Popup_Fruit),       "Fruit_Selection_Pop_Fruit_ (%d).png",     kPopup,  0, {},                        kSxy,                      kShown,  nullptr,          nullptr, 12, kFruitHome},
    {KIT_MEMBER(Juicer_Fruit),      "Juicer_Fruit_Use_ (%d).png",              nullptr, 0, design(529, 358),          kit::designScale(0.6f),    kHidden, nullptr,          nullptr, 12},
    {KIT_MEMBER(Jar_Front),         "Juicer_Part_1.png",                       kJuicer, 0, at(juice::kJarInJuicer), kSxy},
    {KIT_MEMBER(Fruit_Hint),        "Fruit_Selection_Pop_hint_Hint_1 (1).png", kPopup,  0, design(184, 611),          kSxy},
    // Off screen: the bottle, its cover and the straw panel are brought in later.
    {KIT_MEMBER(Bottle_Back),       "Back_Part.png",                           nullptr, 0, design(-197, 253),         kSxy},
    {KIT_MEMBER(Bottle_Front),      "Bottle_Front_Part.png",                   nullptr, 2, design(-197, 253),         kSxy},
    {KIT_MEMBER(Bottle_Cover),      "Bottle_Cover.png",                        nullptr, 2, design(-299, 160),         kSxy},
    {KIT_MEMBER(Straw_Panel),       "Bottle_Straw_Panel.png",                  nullptr, 0, design(1777, 245),         kSxy},
    {KIT_MEMBER(Straw),             "Bottle_Straw_Use.png",                    nullptr, 2, at(juice::kStrawPanelIn), kSxy,                     kHidden},
    {KIT_MEMBER(Pointer_Hand),      "BURGER_MAKING_VIEW_POINTER_HAND.png",     nullptr, 0, at(juice::kHandOverLid), kSxy,                      kHidden, hand_pulses},
    {KIT_MEMBER(More_Btn),          "More_Button_skate.png",                   nullptr, 0, design(965, 61),           kSxy},
};
// clang-format on

}  // namespace

// ---------------------------------------------------------------- 3. set-up
bool Juice_Making_View::init() {
    if (!eng::Layer::init()) return false;
    Units = kit::Basis::read();

    AdBridge::Hide_BoxAD();
    enableBackKey();

    // Each fruit taken in uses this place and then adds one, so a recipe is complete at needed +
    // 1: flavour 1 needs three fruits and ends at 4.
    Slot_Num = 1;
    // Converted once here, after Units is read, because Take_In_Fruit passes these to moveTo as
    // they are.
    for (int i = 1; i <= 4; ++i) Juicer_Slot_Pos[i] = Units.place(kJuicerSlot[i]);
    // The same table places the pop-up fruits in the layout, so a refused fruit returns exactly to
    // where it was made.
    for (int i = 1; i <= 12; ++i) Fruit_Home_Pos[i] = Units.place(kFruitHome[i]);

    // A parent's row must stand before those of its children, as Girl_Layer does before Girl.
    // Bottle_Juice has no row and stays null until Pour makes it.
    kit::build<View>(*this, kLayout, Units);

    // Comes after the build because the touch phases use the sprites without a null check, for
    // example Pointer_Hand in Gate_Open.
    registerTouchHandlers();
    return true;
}

// ---------------------------------------------------------------- 4. back key, sounds
// (The buttons are the first tests of touch began, in Juice_Steps.cpp.)
void Juice_Making_View::onKeyReleased(eng::KeyCode) { eng::director().pushScene(Exit_PopUp_Ad_View::createScene()); }

// The argument is ignored: the steps call this directly with 0.1f, and the praise plays at once,
// not after 0.1 s.
void Juice_Making_View::Sound_Appreciation(float) { kit::praise(); }

// Lid_Back_On schedules this for 1 s later, the moment the juicer starts to leave and the bottle
// to move in. The float is there for the timer's signature.
void Juice_Making_View::Sound_Delay(float) { kit::sfx("ToolsComingGoing.mp3"); }
