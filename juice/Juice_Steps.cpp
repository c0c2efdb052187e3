// Juice_Steps.cpp - the juice level's step machine: its places, times and
// sounds, one table of steps and the three touch phases that read it, then
// every step in the order of play.
//
//   1. places, times, sounds
//   2. the step table
//   3. touch began, moved, ended; drop test and return to place
//   4. steps 0, 1       lid off, the flavour choice opens
//   5. steps 2, 3       flavour, fruits into the juicer
//   6. steps 4, 5, 6    lid on, mixing
//   7. steps 7, 20, 8, 9, 10   lid off again, pouring
//   8. steps 11..16     lid on, the juicer leaves, bottle cover, straw, fireworks
//
// Positions are design units (At); offsets and the juicer mouth's size are
// window units, as they stand.
#include "juice/Juice_Making_View.h"

#include "juice/Juice_Places.h"
#include "juice/Juice_Rules.h"
#include "kit/AdBridge.h"
#include "menus/Exit_PopUp_Ad_View.h"

namespace act = eng::act;
using V = Juice_Making_View;
using namespace juice;

// ---------------------------------------------------------------- 1. places, times, sounds
namespace {

// Where the objects come to rest, and where a missed drop sends them back.
constexpr eng::Vec2 kLidOnOutline{720, 169};
constexpr eng::Vec2 kLidBackAboveJuicer{527, 368};     // a missed lift: 14 above where it was
constexpr eng::Vec2 kLidBackToOutline{718, 171};       // a missed put-back
constexpr eng::Vec2 kBottleIn{197, 253};               // the bottle once the lid is off again
constexpr eng::Vec2 kBottleCentre{554, 235};           // the bottle once the juicer has left
constexpr eng::Vec2 kBottleJuiceAt{200, 235};          // the bottle's juice bar, in the bottle...
constexpr eng::Vec2 kBottleJuiceCentre{557, 222};      // ...and with the bottle in the centre
constexpr eng::Vec2 kBottleCoverWaits{329, 150};       // beside the bottle in the centre
constexpr eng::Vec2 kBottleCoverOn{558, 316};
constexpr eng::Vec2 kStrawInBottle{583, 349};
constexpr eng::Vec2 kJarPours{340, 465};               // the jar above the bottle...
constexpr eng::Vec2 kJuicePours{368, 454};             // ...and its juice
constexpr eng::Vec2 kJuicerGone{1000, 0};              // the juicer layer, off to the right
constexpr eng::Vec2 kBurstAt{528, 355};                // "clean.plist" over the juicer mouth

// Where the pointer hand points next.
constexpr eng::Vec2 kHandOverOutline{718, 237};    // the fruits are in: the lid on its outline
constexpr eng::Vec2 kHandOverPower{529, 240};
constexpr eng::Vec2 kHandOverBottle{196, 444};
constexpr eng::Vec2 kHandOverLidAfterPour{715, 274};
constexpr eng::Vec2 kHandOverBottleCover{311, 249};
constexpr eng::Vec2 kHandOverStrawPanel{796, 393};
constexpr eng::Vec2 kHandOverCoverOnBottle{558, 404};

// Window units, as they stand.
constexpr eng::Vec2 kPopupGone{0, 1000};    // the fruit pop-up leaves through the top
constexpr eng::Vec2 kJuiceOffFinger{-10, 50};    // the jar's juice beside the carrying finger

// Times, in seconds.
constexpr float kWayBack = 1;                  // a missed drop, and the straw let go early
constexpr float kPanelOpensAfter = 0.2f, kPanelOpens = 0.2f;
constexpr float kFlavourBtnDelay[5] = {0, 0.4f, 0.5f, 0.6f, 0.7f};    // they pop up 0.1 s apart
constexpr float kFlavourBtnPops = 0.1f;
constexpr float kFlavoursCloseAfter = 0.5f, kPanelCloses = 0.5f;
constexpr float kPopupOpensAfter = 0.6f, kPopupOpens = 0.5f;
constexpr float kFruitGoesHome = 1, kFruitIntoSlot = 0.5f, kPopupLeaves = 1;
constexpr float kFruitsFade = 0.5f;
constexpr float kFrame = 0.2f;                 // every frame of the mixing and the stream
constexpr unsigned kRounds = 5;                // both two-frame animations play five times: 2 s
constexpr float kJuiceShowsAfter = 1.5f;
constexpr float kShake = 0.2f;                 // each half of the juicer's shake
constexpr float kHandAfterSwitchOn = 1.6f;
constexpr float kBottleSlidesIn = 0.5f;
constexpr float kJarTilts = 0.5f;
constexpr float kPourStarts = 0.5f, kBottleFills = 2;
constexpr float kPourEnds = kPourStarts + kBottleFills;     // the jar swings back, the hand fades in
constexpr float kHandFades = 0.1f;
constexpr float kJarReturns = 1;
constexpr float kJuicerLeavesAfter = 1, kJuicerLeaves = 1;     // the bottle comes in meanwhile
constexpr float kHandAfterLidOn = kJuicerLeavesAfter + kJuicerLeaves;
constexpr float kStrawPanelSlides = 0.5f;

// Other values.
constexpr float kRate = 5;                     // every rate easing of the level
constexpr float kTilt = -80;                   // degrees, the jar and its juice pouring
constexpr float kShakeX = 1.05f, kShakeY = 0.95f;
constexpr float kJuiceDrainsX = 0.1f;          // the jar's juice narrows by this as it drains
constexpr uint8_t kPourOver = 254;             // the hand's opacity once the pour has ended

// Sounds.
constexpr const char* kBackSound = "item_back_to_place.mp3";
constexpr const char* kFlavourSound = "item_selection_1.mp3";
constexpr const char* kPickSound = "item_pick_up.mp3";
constexpr const char* kWrongFruitSound = "whoosh.mp3";
constexpr const char* kFruitInSound = "sfx_heart.mp3";
constexpr const char* kMixingSound = "Mixture.mp3";
constexpr const char* kPourSound = "pour.mp3";
constexpr const char* kFinishedSounds[] = {"Star_win_01.mp3", "kids_arrive.mp3"};

// An object let go where it does not belong eases back over 1 s.
eng::ActionPtr way_back(eng::Vec2 to) { return act::easeOut(act::moveTo(kWayBack, to), kRate); }

}  // namespace

// ---------------------------------------------------------------- 2. the step table
// Rows in the order of play. A touch began runs the first row of the current
// step whose gate is open and whose sprite it hits; a move runs the step's
// drag; a release runs the step's drop test (or its own handler).
// clang-format off
const V::Step_Row V::kSteps[] = {
    {.step = 0,  .gate = Gate::Hand, .touched = &V::Cover, .on_touch = &V::Take_Lid},
    {.step = 1,  .on_move = &V::Drag_Lid_Showing_Hint,
                 .drop = {&V::Cover, kLidOutline, &V::Lid_Off, kLidBackAboveJuicer, 0}},
    {.step = 2,  .gate = Gate::Flavours_Open, .on_touch = &V::Choose_Flavour},
    {.step = 3,  .on_touch = &V::Pick_Fruit, .on_move = &V::Drag_Fruit, .on_release = &V::Drop_Fruit},
    {.step = 4,  .gate = Gate::Hand, .touched = &V::Cover, .on_touch = &V::Touch_Lid_On_Outline,
                 .on_move = &V::Drag_Lid,
                 .drop = {&V::Cover, kJuicerTop, &V::Lid_On, kLidBackToOutline, 4}},
    {.step = 5,  .gate = Gate::Hand, .touched = &V::Power_Btn, .on_touch = &V::Switch_On},
    {.step = 6,  .gate = Gate::Hand, .touched = &V::Power_Btn, .on_touch = &V::Switch_Off},
    {.step = 7,  .gate = Gate::Hand, .touched = &V::Cover, .on_touch = &V::Take_Lid_Again},
    {.step = 20, .on_move = &V::Drag_Lid_Showing_Hint,
                 .drop = {&V::Cover, kLidOutline, &V::Lid_Off_Again, kLidBackAboveJuicer, 7}},
    {.step = 8,  .gate = Gate::Hand, .touched = &V::Jar_Front, .on_touch = &V::Take_Jar},
    {.step = 9,  .on_move = &V::Carry_Jar},  // a released jar stays where it was let go
    {.step = 10, .gate = Gate::Hand_At_254, .touched = &V::Cover, .on_touch = &V::Take_Lid_After_Pour},
    {.step = 11, .on_move = &V::Drag_Lid,
                 .drop = {&V::Cover, kJuicerTop, &V::Lid_Back_On, kLidBackToOutline, 10}},
    {.step = 12, .gate = Gate::Hand, .touched = &V::Bottle_Cover, .on_touch = &V::Take_Bottle_Cover},
    {.step = 13, .on_move = &V::Drag_Bottle_Cover,
                 .drop = {&V::Bottle_Cover, kBottleTop, &V::Bottle_Closed, kBottleCoverWaits, 12}},
    {.step = 14, .gate = Gate::Hand, .touched = &V::Straw_Panel, .on_touch = &V::Take_Straw},
    {.step = 15, .on_move = &V::Carry_Straw, .on_release = &V::Straw_Back},
    {.step = 16},  // the recipe is finished
};
// clang-format on

const V::Step_Row* V::Row_Of(int step) {
    for (const Step_Row& row : kSteps)
        if (row.step == step) return &row;
    return nullptr;
}

// The pointer hand is the gate of every step that starts with a touch on an
// object; after the pour its opacity 254 also says the pour's actions are over.
bool V::Gate_Open(const Step_Row& row, eng::Vec2 p) const {
    bool open = true;
    switch (row.gate) {
        case Gate::None: break;
        case Gate::Hand: open = Pointer_Hand->isVisible(); break;
        case Gate::Hand_At_254: open = Pointer_Hand->isVisible() && Pointer_Hand->getOpacity() == kPourOver; break;
        case Gate::Flavours_Open: open = Flavour_Bg->getScale() > 0; break;
    }
    return open && (!row.touched || kit::touching(this->*row.touched, p));
}

// ---------------------------------------------------------------- 3. the three touch phases
bool V::onTouchBegan(const eng::Touch& t) {
    const eng::Vec2 p = t.location;
    // The two buttons answer in every step, and the step's test still runs after them.
    if (kit::touching(More_Btn, p)) {
        AdBridge::Show_MoreGames();
        kit::sfx(kit::kButtonSound);
    }
    if (kit::touching(Home_Btn, p)) {
        kit::sfx(kit::kButtonSound);
        eng::director().pushScene(Exit_PopUp_Ad_View::createScene());
    }
    if (Others_Finger(t.id)) return true;  // one finger works the steps: another holds the object
    for (const Step_Row& row : kSteps) {
        if (row.step == Step_Num && row.on_touch && Gate_Open(row, p)) {
            Step_Finger = t.id;
            (this->*row.on_touch)(p);
            break;  // one touch never runs two steps (switch on, then off)
        }
    }
    return true;
}

// Two fingers at once: the first that works a step (a touch, a drag) has the
// step machine until it lifts; the others' touches, moves and releases run no
// step (the buttons still answer). A finger whose end the layer never saw (the
// pop-up covered it meanwhile) holds nothing.
bool V::Others_Finger(int finger) const {
    return Step_Finger >= 0 && Step_Finger != finger && eng::director().isFingerDown(Step_Finger);
}

// A move drags the step's object wherever the touch began.
void V::onTouchMoved(const eng::Touch& t) {
    if (Others_Finger(t.id)) return;
    if (const Step_Row* row = Row_Of(Step_Num); row && row->on_move) {
        Step_Finger = t.id;
        (this->*row->on_move)(t.location);
    }
}

void V::onTouchEnded(const eng::Touch& t) {
    if (Others_Finger(t.id)) return;
    Step_Finger = -1;
    const Step_Row* row = Row_Of(Step_Num);
    if (!row) return;
    if (const Drop& d = row->drop; d.dragged) {
        eng::Sprite* s = this->*d.dragged;
        if (Holds(d.box, s->getPosition())) {
            Hold(s);
            (this->*d.landed)();
        } else {
            Return_To_Place(s, d.back, d.back_step);
        }
    } else if (row->on_release) {
        (this->*row->on_release)();
    }
}

// The sprite's centre against the box; a drop exactly on a bound fails.
bool V::Holds(const Box& b, eng::Vec2 p) const {
    return b.left * Units.sx < p.x && p.x < b.right * Units.sx && b.bottom * Units.sy < p.y &&
           p.y < b.top * Units.sy;
}

// Every failed drop: the object eases back, the hand shows where it stood, and
// the step goes back to the one that accepts the object again.
void V::Return_To_Place(eng::Sprite* s, eng::Vec2 place, int step) {
    kit::sfx(kBackSound);
    Pointer_Hand->setVisible(true);
    s->runAction(way_back(At(place)));
    Step_Num = step;
}

// Moves add up: an object taken in hand, or landing, while its way back still
// runs would be carried off the finger or off its place, so both stop it.
void V::Hold(eng::Sprite* s) { s->stopAllActions(); }

void V::Show_Hand_At(eng::Vec2 place) {
    Pointer_Hand->setPosition(At(place));
    Pointer_Hand->setVisible(true);
}

// ---------------------------------------------------------------- 4. steps 0, 1: lid off
void V::Take_Lid(eng::Vec2) {
    Hold(Cover);
    kit::sfx(kit::kButtonSound);
    Step_Num = 1;
    Pointer_Hand->setVisible(false);
}

void V::Drag_Lid_Showing_Hint(eng::Vec2 p) {
    Cover_Hint->setVisible(true);  // stays shown until the lid is back on in step 11
    Hold(Cover);
    Cover->setPosition(p);
}

void V::Lid_Off() {
    Cover->setPosition(At(kLidOnOutline));
    Step_Num = 2;
    Flavour_Bg->setScale(Mean());
    Flavour_Panel->runAction(
        act::seq(act::delay(kPanelOpensAfter), act::easeOut(act::scaleTo(kPanelOpens, Units.sx, Units.sy), kRate)));
    for (int i = 1; i <= 4; ++i)
        Flavour_Btn[i]->runAction(act::seq(act::delay(kFlavourBtnDelay[i]), act::scaleTo(kFlavourBtnPops, Mean())));
}

// ---------------------------------------------------------------- 5. steps 2, 3: flavour, fruits
namespace {
}  // namespace

// Every flavour under the finger is chosen in turn; the last one stays.
void V::Choose_Flavour(eng::Vec2 p) {
    for (int i = 1; i <= 4; ++i) {
        if (!kit::touching(Flavour_Btn[i], p)) continue;
        kit::sfx(kFlavourSound);
        Flavour_Num = i;
        Juice->setPicture(eng::format("Fruit_Floevours_%d.png", i));
        Mix_Anim->setPicture(eng::format("Fruit_Floevours_%d_Animation_1.png", i));
        Flavour_Bg->runAction(act::seq(act::delay(kFlavoursCloseAfter), act::hide()));
        Flavour_Panel->runAction(act::seq(act::delay(kFlavoursCloseAfter), act::scaleTo(kPanelCloses, 0)));
        for (int b = 1; b <= 4; ++b) Flavour_Btn[b]->runAction(act::scaleTo(kFlavourBtnPops, 0));
        Step_Num = 3;
        Fruit_Hint->setPicture(eng::format("Fruit_Selection_Pop_hint_Hint_1 (%d).png", i));
        // The pop-up was made flat; it unfolds to its full height.
        Fruit_Popup->runAction(
            act::seq(act::delay(kPopupOpensAfter), act::easeOut(act::scaleTo(kPopupOpens, Units.sx, Units.sy), kRate)));
    }
}

// A fruit already in the juicer is out of play, so it is never picked again.
void V::Pick_Fruit(eng::Vec2 p) {
    int picked = 0;
    for (int i = 1; i <= 12; ++i) {
        if (Fruit_Taken[i] || !kit::touching(Popup_Fruit[i], p)) continue;
        kit::sfx(kPickSound);
        Picked_Fruit = picked = i;
    }
    if (picked) Hold(Popup_Fruit[picked]);  // the last one under the finger is in hand
}

void V::Drag_Fruit(eng::Vec2 p) {
    if (Picked_Fruit == 0) return;
    Hold(Popup_Fruit[Picked_Fruit]);
    Popup_Fruit[Picked_Fruit]->setPosition(p);
}

void V::Drop_Fruit() {
    if (Picked_Fruit == 0) return;
    eng::Sprite* fruit = Popup_Fruit[Picked_Fruit];
    const eng::Vec2 corner = At(kMouthCorner);
    const eng::Rect mouth(corner.x, corner.y, kMouthSide, kMouthSide);
    const bool in_mouth = fruit->getBoundingBox().intersects(mouth);
    if (in_mouth && inRecipe(Flavour_Num, Picked_Fruit)) {
        Take_In_Fruit(Picked_Fruit);
        return;
    }
    if (in_mouth) kit::sfx(kWrongFruitSound);    // the mouth, but not this flavour's fruit
    fruit->runAction(act::sineOut(act::moveTo(kFruitGoesHome, Fruit_Home_Pos[Picked_Fruit])));
}

void V::Take_In_Fruit(int f) {
    eng::ParticleSystem* burst = eng::ParticleSystem::create("clean.plist");
    burst->setPosition(At(kBurstAt));
    burst->setScale(Units.sx, Units.sy);
    addChild(burst);
    kit::sfx(kFruitInSound);
    Hold(Popup_Fruit[f]);
    Popup_Fruit[f]->setScale(0);  // it vanishes where it was dropped
    Juicer_Fruit[f]->runAction(
        act::seq(act::show(), act::backInOut(act::moveTo(kFruitIntoSlot, Juicer_Slot_Pos[Slot_Num]))));
    Slot_Num += 1;
    Fruit_Taken[f] = true;
    Picked_Fruit = 0;
    if (Slot_Num == kRecipes[Flavour_Num].needed + 1) {
        Sound_Appreciation(0.1f);
        Step_Num = 4;
        Show_Hand_At(kHandOverOutline);
        Fruit_Popup->runAction(act::easeIn(act::moveTo(kPopupLeaves, kPopupGone), kRate));
    }
}

// ---------------------------------------------------------------- 6. steps 4, 5, 6: lid on, mixing
void V::Touch_Lid_On_Outline(eng::Vec2) {
    Hold(Cover);
    kit::sfx(kit::kButtonSound);
    Pointer_Hand->setVisible(false);
}

void V::Drag_Lid(eng::Vec2 p) {
    Hold(Cover);
    Cover->setPosition(p);
}

void V::Lid_On() {
    Cover->setPosition(At(kLidOnJuicer));
    Step_Num = 5;
    Show_Hand_At(kHandOverPower);
}

void V::Switch_On(eng::Vec2) {
    kit::sfx(kit::kButtonSound);
    Pointer_Hand->setVisible(false);
    Step_Num = 6;
    Power_Btn->setPicture("On_Button.png");
    for (int i = 1; i <= 12; ++i) Juicer_Fruit[i]->runAction(act::fadeOut(kFruitsFade));
    eng::audio().playEffect(kMixingSound, true, 1.0f, 0.0f, 1.0f);   // until switched off
    Mix_Anim->setVisible(true);
    Mix_Anim->runAction(act::seq(act::repeat(act::animate({eng::format("Fruit_Floevours_%d_Animation_1.png", Flavour_Num),
                                                           eng::format("Fruit_Floevours_%d_Animation_2.png", Flavour_Num)},
                                                          kFrame),
                                             kRounds),
                                 act::hide()));
    Juice->runAction(act::seq(act::delay(kJuiceShowsAfter), act::show()));
    Juicer_Layer->runAction(act::repeatForever(act::seq(act::scaleTo(kShake, kShakeX * Units.sx, kShakeY * Units.sy),
                                                        act::scaleTo(kShake, Units.sx, Units.sy))));
    Pointer_Hand->runAction(act::seq(act::delay(kHandAfterSwitchOn), act::show()));
}

// The mixing animation runs on to its end; only the shaking stops, where it stands.
void V::Switch_Off(eng::Vec2) {
    eng::audio().stopAllEffects();
    kit::sfx(kit::kButtonSound);
    Juicer_Layer->stopAllActions();
    Pointer_Hand->setVisible(false);
    Step_Num = 7;
    Power_Btn->setPicture("Off_Button.png");
    Show_Hand_At(kHandOverLid);
    Sound_Appreciation(0.1f);
}

// ---------------------------------------------------------------- 7. steps 7, 20, 8, 9, 10: pouring
void V::Take_Lid_Again(eng::Vec2) {
    Hold(Cover);
    kit::sfx(kit::kButtonSound);
    Step_Num = kLidOffAgainStep;
    Pointer_Hand->setVisible(false);
}

void V::Lid_Off_Again() {
    Show_Hand_At(kHandOverLid);
    Bottle_Back->runAction(act::sineOut(act::moveTo(kBottleSlidesIn, At(kBottleIn))));
    Bottle_Front->runAction(act::sineOut(act::moveTo(kBottleSlidesIn, At(kBottleIn))));
    Cover->setPosition(At(kLidOnOutline));
    Step_Num = 8;
}

void V::Take_Jar(eng::Vec2) {
    kit::sfx(kit::kButtonSound);
    Pointer_Hand->setPosition(At(kHandOverBottle));    // it stays shown
    Step_Num = 9;
}

void V::Carry_Jar(eng::Vec2 p) {
    Jar_Front->setPosition(p);
    Jar_Back->setPosition(p);
    Juice->setPosition(p + kJuiceOffFinger);
    if (kit::overlapping(Jar_Front, Bottle_Back)) Pour();
}

// From the overlap: 0.5 s the jar tilts; 0.5-2.5 s the stream shows, the bottle
// fills and the jar drains; 2.5 s the jar swings back; 2.6 s the hand shows at 254.
void V::Pour() {
    kit::sfx(kPourSound);
    Pointer_Hand->setVisible(false);
    Step_Num = 10;
    Jar_Back->setPosition(At(kJarPours));
    Jar_Front->setPosition(At(kJarPours));
    Juice->setPosition(At(kJuicePours));
    for (eng::Sprite* s : {Jar_Back, Jar_Front, Juice}) s->runAction(act::backOut(act::rotateTo(kJarTilts, kTilt)));
    Juice->setAnchorPoint({0.5f, 0});

    eng::Sprite* filled = eng::Sprite::create(eng::format("Bottle_Flovour_%d.png", Flavour_Num));
    Bottle_Juice = eng::ProgressBar::create(filled);
    Bottle_Juice->setName("Bottle_Juice");
    Bottle_Juice->setPosition(At(kBottleJuiceAt));
    Bottle_Juice->setPercentage(0);
    Bottle_Juice->setBarChangeRate({0, 1});  // it grows in height only...
    Bottle_Juice->setMidpoint({1, 0});       // ...from the bottom
    Bottle_Juice->setScale(Units.sx, Units.sy);
    addChild(Bottle_Juice, 1);  // between the bottle's back and front
    Bottle_Juice->setType(eng::ProgressType::Bar);
    Bottle_Juice->runAction(act::seq(act::delay(kPourStarts), act::progressFromTo(kBottleFills, 0, 100)));

    Pour_Anim->runAction(act::seq(act::delay(kPourStarts), act::show(),
                                  act::repeat(act::animate({eng::format("Animation_Flovour_%d_ (1).png", Flavour_Num),
                                                            eng::format("Animation_Flovour_%d_ (2).png", Flavour_Num)},
                                                           kFrame),
                                              kRounds),
                                  act::hide()));
    Juice->runAction(
        act::seq(act::delay(kPourStarts), act::scaleTo(kBottleFills, Juice->getScaleX() - kJuiceDrainsX, 0)));

    Pointer_Hand->setPosition(At(kHandOverLidAfterPour));
    Pointer_Hand->runAction(act::seq(act::delay(kPourEnds), act::fadeTo(kHandFades, kPourOver), act::show()));

    for (eng::Sprite* s : {Jar_Back, Jar_Front}) {
        s->runAction(act::seq(act::delay(kPourEnds), act::rotateTo(kJarReturns, 0)));
        s->runAction(act::seq(act::delay(kPourEnds), act::backIn(act::moveTo(kJarReturns, At(kJarInJuicer)))));
    }
}

void V::Take_Lid_After_Pour(eng::Vec2) {
    Hold(Cover);
    kit::sfx(kit::kButtonSound);
    Step_Num = 11;  // the hand stays
}

// ---------------------------------------------------------------- 8. steps 11..16: serving
// From the drop: 1 s the juicer leaves and the bottle comes to the centre; 2 s the hand shows.
void V::Lid_Back_On() {
    scheduleOnce(ENG_TIMER(Sound_Delay), kJuicerLeavesAfter);
    Pointer_Hand->setVisible(false);
    Cover_Hint->setVisible(false);
    Pointer_Hand->setPosition(At(kHandOverBottleCover));
    Cover->setPosition(At(kLidOnJuicer));
    auto after_a_second = [](eng::Vec2 to) {
        return act::seq(act::delay(kJuicerLeavesAfter), act::sineIn(act::moveTo(kJuicerLeaves, to)));
    };
    Juicer_Layer->runAction(after_a_second(At(kJuicerGone)));
    Pointer_Hand->runAction(act::seq(act::delay(kHandAfterLidOn), act::show()));
    for (eng::Sprite* s : {Bottle_Back, Bottle_Front}) s->runAction(after_a_second(At(kBottleCentre)));
    Bottle_Cover->runAction(after_a_second(At(kBottleCoverWaits)));
    Bottle_Juice->runAction(after_a_second(At(kBottleJuiceCentre)));
    Step_Num = 12;
}

void V::Take_Bottle_Cover(eng::Vec2) {
    Hold(Bottle_Cover);
    kit::sfx(kit::kButtonSound);
    Step_Num = 13;
    Pointer_Hand->setVisible(false);
}

void V::Drag_Bottle_Cover(eng::Vec2 p) {
    Hold(Bottle_Cover);
    Bottle_Cover->setPosition(p);
}

void V::Bottle_Closed() {
    Show_Hand_At(kHandOverStrawPanel);
    Bottle_Cover->setPosition(At(kBottleCoverOn));
    Straw_Panel->runAction(act::backOut(act::moveTo(kStrawPanelSlides, At(kStrawPanelIn))));      // from the right edge
    Step_Num = 14;
}

void V::Take_Straw(eng::Vec2) {
    Hold(Straw);  // and the panel's coming back with it
    kit::sfx(kit::kButtonSound);
    Step_Num = 15;
    Pointer_Hand->setPosition(At(kHandOverCoverOnBottle));      // it stays shown
}

namespace {
}  // namespace

void V::Carry_Straw(eng::Vec2 p) {
    Straw_Panel->setVisible(false);
    Straw->setVisible(true);
    Hold(Straw);
    Straw->setPosition(p);
    if (!kit::overlapping(Straw, Bottle_Cover)) return;
    Pointer_Hand->setVisible(false);
    Step_Num = kLastStep;
    Straw->setPosition(At(kStrawInBottle));
    for (const kit::Firework& f : kit::kFireworks) {
        eng::ParticleSystem* fw = eng::ParticleSystem::create(f.file);
        fw->setPosition(At(f.at));
        fw->setScale(Units.sx, Units.sy);
        addChild(fw);
    }
    for (const char* sound : kFinishedSounds) kit::sfx(sound);
}

// Let go before the cover: the straw goes back to its panel, silently. The
// panel shows again as the straw's way back ends, so that taking the straw
// again stops both.
void V::Straw_Back() {
    Pointer_Hand->setPosition(At(kHandOverStrawPanel));
    Straw->runAction(act::seq(way_back(At(kStrawPanelIn)), act::hide(),
                              act::callFunc([this] { Straw_Panel->setVisible(true); })));
    Step_Num = 14;
}
