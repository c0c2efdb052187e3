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
#include "menus/Exit_PopUp_Ad_View.h"
#include "shell/AdBridge.h"

namespace act = eng::act;
using V = Juice_Making_View;
using namespace juice;

// ---------------------------------------------------------------- 1. places, times, sounds
namespace {

// Where the objects come to rest, and where a missed drop sends them back.
constexpr eng::Vec2 kLid_On_Outline{720, 169};
constexpr eng::Vec2 kLid_Back_Above_Juicer{527, 368};  // a missed lift: 14 above where it was
constexpr eng::Vec2 kLid_Back_To_Outline{718, 171};    // a missed put-back
constexpr eng::Vec2 kBottle_In{197, 253};              // the bottle once the lid is off again
constexpr eng::Vec2 kBottle_Centre{554, 235};          // the bottle once the juicer has left
constexpr eng::Vec2 kBottle_Juice_At{200, 235};        // the bottle's juice bar, in the bottle...
constexpr eng::Vec2 kBottle_Juice_Centre{557, 222};    // ...and with the bottle in the centre
constexpr eng::Vec2 kBottle_Cover_Waits{329, 150};     // beside the bottle in the centre
constexpr eng::Vec2 kBottle_Cover_On{558, 316};
constexpr eng::Vec2 kStraw_In_Bottle{583, 349};
constexpr eng::Vec2 kJar_Pours{340, 465};              // the jar above the bottle...
constexpr eng::Vec2 kJuice_Pours{368, 454};            // ...and its juice
constexpr eng::Vec2 kJuicer_Gone{1000, 0};             // the juicer layer, off to the right
constexpr eng::Vec2 kBurst_At{528, 355};               // "clean.plist" over the juicer mouth

// Where the pointer hand points next.
constexpr eng::Vec2 kHand_Over_Outline{718, 237};  // the fruits are in: the lid on its outline
constexpr eng::Vec2 kHand_Over_Power{529, 240};
constexpr eng::Vec2 kHand_Over_Bottle{196, 444};
constexpr eng::Vec2 kHand_Over_Lid_After_Pour{715, 274};
constexpr eng::Vec2 kHand_Over_Bottle_Cover{311, 249};
constexpr eng::Vec2 kHand_Over_Straw_Panel{796, 393};
constexpr eng::Vec2 kHand_Over_Cover_On_Bottle{558, 404};

// Window units, as they stand.
constexpr eng::Vec2 kPopup_Gone{0, 1000};   // the fruit pop-up leaves through the top
constexpr eng::Vec2 kJuice_Off_Finger{-10, 50};  // the jar's juice beside the carrying finger

// Times, in seconds.
constexpr float kWay_Back = 1;                 // a missed drop, and the straw let go early
constexpr float kPanel_Opens_After = 0.2f, kPanel_Opens = 0.2f;
constexpr float kFlavour_Btn_Delay[5] = {0, 0.4f, 0.5f, 0.6f, 0.7f};  // they pop up 0.1 s apart
constexpr float kFlavour_Btn_Pops = 0.1f;
constexpr float kFlavours_Close_After = 0.5f, kPanel_Closes = 0.5f;
constexpr float kPopup_Opens_After = 0.6f, kPopup_Opens = 0.5f;
constexpr float kFruit_Goes_Home = 1, kFruit_Into_Slot = 0.5f, kPopup_Leaves = 1;
constexpr float kFruits_Fade = 0.5f;
constexpr float kFrame = 0.2f;                 // every frame of the mixing and the stream
constexpr unsigned kRounds = 5;                // both two-frame animations play five times: 2 s
constexpr float kJuice_Shows_After = 1.5f;
constexpr float kShake = 0.2f;                 // each half of the juicer's shake
constexpr float kHand_After_Switch_On = 1.6f;
constexpr float kBottle_Slides_In = 0.5f;
constexpr float kJar_Tilts = 0.5f;
constexpr float kPour_Starts = 0.5f, kBottle_Fills = 2;
constexpr float kPour_Ends = kPour_Starts + kBottle_Fills;  // the jar swings back, the hand fades in
constexpr float kHand_Fades = 0.1f;
constexpr float kJar_Returns = 1;
constexpr float kJuicer_Leaves_After = 1, kJuicer_Leaves = 1;  // the bottle comes in meanwhile
constexpr float kHand_After_Lid_On = kJuicer_Leaves_After + kJuicer_Leaves;
constexpr float kStraw_Panel_Slides = 0.5f;

// Other values.
constexpr float kRate = 5;                     // every rate easing of the level
constexpr float kTilt = -80;                   // degrees, the jar and its juice pouring
constexpr float kShake_X = 1.05f, kShake_Y = 0.95f;
constexpr float kJuice_Drains_X = 0.1f;        // the jar's juice narrows by this as it drains
constexpr uint8_t kPour_Over = 254;            // the hand's opacity once the pour has ended

// Sounds.
constexpr const char* kButton_Sound = "button_press.mp3";
constexpr const char* kBack_Sound = "item_back_to_place.mp3";
constexpr const char* kFlavour_Sound = "item_selection_1.mp3";
constexpr const char* kPick_Sound = "item_pick_up.mp3";
constexpr const char* kWrong_Fruit_Sound = "whoosh.mp3";
constexpr const char* kFruit_In_Sound = "sfx_heart.mp3";
constexpr const char* kMixing_Sound = "Mixture.mp3";
constexpr const char* kPour_Sound = "pour.mp3";
constexpr const char* kFinished_Sounds[] = {"Star_win_01.mp3", "kids_arrive.mp3"};

// An object let go where it does not belong eases back over 1 s.
eng::ActionPtr way_back(eng::Vec2 to) { return act::easeOut(act::moveTo(kWay_Back, to), kRate); }

}  // namespace

// ---------------------------------------------------------------- 2. the step table
// Rows in the order of play. A touch began runs the first row of the current
// step whose gate is open and whose sprite it hits; a move runs the step's
// drag; a release runs the step's drop test (or its own handler).
// clang-format off
const V::Step_Row V::kSteps[] = {
    {.step = 0,  .gate = Gate::Hand, .touched = &V::Cover, .on_touch = &V::Take_Lid},
    {.step = 1,  .on_move = &V::Drag_Lid_Showing_Hint,
                 .drop = {&V::Cover, kLid_Outline, &V::Lid_Off, kLid_Back_Above_Juicer, 0}},
    {.step = 2,  .gate = Gate::Flavours_Open, .on_touch = &V::Choose_Flavour},
    {.step = 3,  .on_touch = &V::Pick_Fruit, .on_move = &V::Drag_Fruit, .on_release = &V::Drop_Fruit},
    {.step = 4,  .gate = Gate::Hand, .touched = &V::Cover, .on_touch = &V::Touch_Lid_On_Outline,
                 .on_move = &V::Drag_Lid,
                 .drop = {&V::Cover, kJuicer_Top, &V::Lid_On, kLid_Back_To_Outline, 4}},
    {.step = 5,  .gate = Gate::Hand, .touched = &V::Power_Btn, .on_touch = &V::Switch_On},
    {.step = 6,  .gate = Gate::Hand, .touched = &V::Power_Btn, .on_touch = &V::Switch_Off},
    {.step = 7,  .gate = Gate::Hand, .touched = &V::Cover, .on_touch = &V::Take_Lid_Again},
    {.step = 20, .on_move = &V::Drag_Lid_Showing_Hint,
                 .drop = {&V::Cover, kLid_Outline, &V::Lid_Off_Again, kLid_Back_Above_Juicer, 7}},
    {.step = 8,  .gate = Gate::Hand, .touched = &V::Jar_Front, .on_touch = &V::Take_Jar},
    {.step = 9,  .on_move = &V::Carry_Jar},  // a released jar stays where it was let go
    {.step = 10, .gate = Gate::Hand_At_254, .touched = &V::Cover, .on_touch = &V::Take_Lid_After_Pour},
    {.step = 11, .on_move = &V::Drag_Lid,
                 .drop = {&V::Cover, kJuicer_Top, &V::Lid_Back_On, kLid_Back_To_Outline, 10}},
    {.step = 12, .gate = Gate::Hand, .touched = &V::Bottle_Cover, .on_touch = &V::Take_Bottle_Cover},
    {.step = 13, .on_move = &V::Drag_Bottle_Cover,
                 .drop = {&V::Bottle_Cover, kBottle_Top, &V::Bottle_Closed, kBottle_Cover_Waits, 12}},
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
        case Gate::Hand_At_254: open = Pointer_Hand->isVisible() && Pointer_Hand->getOpacity() == kPour_Over; break;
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
        kit::sfx(kButton_Sound);
    }
    if (kit::touching(Home_Btn, p)) {
        kit::sfx(kButton_Sound);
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
    kit::sfx(kBack_Sound);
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
    kit::sfx(kButton_Sound);
    Step_Num = 1;
    Pointer_Hand->setVisible(false);
}

void V::Drag_Lid_Showing_Hint(eng::Vec2 p) {
    Cover_Hint->setVisible(true);  // stays shown until the lid is back on in step 11
    Hold(Cover);
    Cover->setPosition(p);
}

void V::Lid_Off() {
    Cover->setPosition(At(kLid_On_Outline));
    Step_Num = 2;
    Flavour_Bg->setScale(Mean());
    Flavour_Panel->runAction(
        act::seq(act::delay(kPanel_Opens_After), act::easeOut(act::scaleTo(kPanel_Opens, Units.sx, Units.sy), kRate)));
    for (int i = 1; i <= 4; ++i)
        Flavour_Btn[i]->runAction(act::seq(act::delay(kFlavour_Btn_Delay[i]), act::scaleTo(kFlavour_Btn_Pops, Mean())));
}

// ---------------------------------------------------------------- 5. steps 2, 3: flavour, fruits
namespace {
struct Recipe {
    int fruits[4];
    int needed;
};
constexpr Recipe kRecipes[5] = {{}, {{1, 11, 12}, 3}, {{4, 8, 10}, 3}, {{3, 5, 7, 9}, 4}, {{2, 5, 6, 9}, 4}};

bool in_recipe(int flavour, int fruit) {
    const Recipe& r = kRecipes[flavour];
    for (int i = 0; i < r.needed; ++i)
        if (r.fruits[i] == fruit) return true;
    return false;
}

// The drop target of the fruits: lower-left corner in design units, 100 x 100 window units.
constexpr eng::Vec2 kMouth_Corner{503, 364};
constexpr float kMouth_Side = 100;
}  // namespace

// Every flavour under the finger is chosen in turn; the last one stays.
void V::Choose_Flavour(eng::Vec2 p) {
    for (int i = 1; i <= 4; ++i) {
        if (!kit::touching(Flavour_Btn[i], p)) continue;
        kit::sfx(kFlavour_Sound);
        Flavour_Num = i;
        Juice->setPicture(eng::format("Fruit_Floevours_%d.png", i));
        Mix_Anim->setPicture(eng::format("Fruit_Floevours_%d_Animation_1.png", i));
        Flavour_Bg->runAction(act::seq(act::delay(kFlavours_Close_After), act::hide()));
        Flavour_Panel->runAction(act::seq(act::delay(kFlavours_Close_After), act::scaleTo(kPanel_Closes, 0)));
        for (int b = 1; b <= 4; ++b) Flavour_Btn[b]->runAction(act::scaleTo(kFlavour_Btn_Pops, 0));
        Step_Num = 3;
        Fruit_Hint->setPicture(eng::format("Fruit_Selection_Pop_hint_Hint_1 (%d).png", i));
        // The pop-up was made flat; it unfolds to its full height.
        Fruit_Popup->runAction(
            act::seq(act::delay(kPopup_Opens_After), act::easeOut(act::scaleTo(kPopup_Opens, Units.sx, Units.sy), kRate)));
    }
}

// A fruit already in the juicer is out of play, so it is never picked again.
void V::Pick_Fruit(eng::Vec2 p) {
    int picked = 0;
    for (int i = 1; i <= 12; ++i) {
        if (Fruit_Taken[i] || !kit::touching(Popup_Fruit[i], p)) continue;
        kit::sfx(kPick_Sound);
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
    const eng::Vec2 corner = At(kMouth_Corner);
    const eng::Rect mouth(corner.x, corner.y, kMouth_Side, kMouth_Side);
    const bool in_mouth = fruit->getBoundingBox().intersects(mouth);
    if (in_mouth && in_recipe(Flavour_Num, Picked_Fruit)) {
        Take_In_Fruit(Picked_Fruit);
        return;
    }
    if (in_mouth) kit::sfx(kWrong_Fruit_Sound);  // the mouth, but not this flavour's fruit
    fruit->runAction(act::sineOut(act::moveTo(kFruit_Goes_Home, Fruit_Home_Pos[Picked_Fruit])));
}

void V::Take_In_Fruit(int f) {
    eng::ParticleSystem* burst = eng::ParticleSystem::create("clean.plist");
    burst->setPosition(At(kBurst_At));
    burst->setScale(Units.sx, Units.sy);
    addChild(burst);
    kit::sfx(kFruit_In_Sound);
    Hold(Popup_Fruit[f]);
    Popup_Fruit[f]->setScale(0);  // it vanishes where it was dropped
    Juicer_Fruit[f]->runAction(
        act::seq(act::show(), act::backInOut(act::moveTo(kFruit_Into_Slot, Juicer_Slot_Pos[Slot_Num]))));
    Slot_Num += 1;
    Fruit_Taken[f] = true;
    Picked_Fruit = 0;
    if (Slot_Num == kRecipes[Flavour_Num].needed + 1) {
        Sound_Appreciation(0.1f);
        Step_Num = 4;
        Show_Hand_At(kHand_Over_Outline);
        Fruit_Popup->runAction(act::easeIn(act::moveTo(kPopup_Leaves, kPopup_Gone), kRate));
    }
}

// ---------------------------------------------------------------- 6. steps 4, 5, 6: lid on, mixing
void V::Touch_Lid_On_Outline(eng::Vec2) {
    Hold(Cover);
    kit::sfx(kButton_Sound);
    Pointer_Hand->setVisible(false);
}

void V::Drag_Lid(eng::Vec2 p) {
    Hold(Cover);
    Cover->setPosition(p);
}

void V::Lid_On() {
    Cover->setPosition(At(kLid_On_Juicer));
    Step_Num = 5;
    Show_Hand_At(kHand_Over_Power);
}

void V::Switch_On(eng::Vec2) {
    kit::sfx(kButton_Sound);
    Pointer_Hand->setVisible(false);
    Step_Num = 6;
    Power_Btn->setPicture("On_Button.png");
    for (int i = 1; i <= 12; ++i) Juicer_Fruit[i]->runAction(act::fadeOut(kFruits_Fade));
    eng::audio().playEffect(kMixing_Sound, true, 1.0f, 0.0f, 1.0f);  // until switched off
    Mix_Anim->setVisible(true);
    Mix_Anim->runAction(act::seq(act::repeat(act::animate({eng::format("Fruit_Floevours_%d_Animation_1.png", Flavour_Num),
                                                           eng::format("Fruit_Floevours_%d_Animation_2.png", Flavour_Num)},
                                                          kFrame),
                                             kRounds),
                                 act::hide()));
    Juice->runAction(act::seq(act::delay(kJuice_Shows_After), act::show()));
    Juicer_Layer->runAction(act::repeatForever(act::seq(act::scaleTo(kShake, kShake_X * Units.sx, kShake_Y * Units.sy),
                                                        act::scaleTo(kShake, Units.sx, Units.sy))));
    Pointer_Hand->runAction(act::seq(act::delay(kHand_After_Switch_On), act::show()));
}

// The mixing animation runs on to its end; only the shaking stops, where it stands.
void V::Switch_Off(eng::Vec2) {
    eng::audio().stopAllEffects();
    kit::sfx(kButton_Sound);
    Juicer_Layer->stopAllActions();
    Pointer_Hand->setVisible(false);
    Step_Num = 7;
    Power_Btn->setPicture("Off_Button.png");
    Show_Hand_At(kHand_Over_Lid);
    Sound_Appreciation(0.1f);
}

// ---------------------------------------------------------------- 7. steps 7, 20, 8, 9, 10: pouring
void V::Take_Lid_Again(eng::Vec2) {
    Hold(Cover);
    kit::sfx(kButton_Sound);
    Step_Num = 20;
    Pointer_Hand->setVisible(false);
}

void V::Lid_Off_Again() {
    Show_Hand_At(kHand_Over_Lid);
    Bottle_Back->runAction(act::sineOut(act::moveTo(kBottle_Slides_In, At(kBottle_In))));
    Bottle_Front->runAction(act::sineOut(act::moveTo(kBottle_Slides_In, At(kBottle_In))));
    Cover->setPosition(At(kLid_On_Outline));
    Step_Num = 8;
}

void V::Take_Jar(eng::Vec2) {
    kit::sfx(kButton_Sound);
    Pointer_Hand->setPosition(At(kHand_Over_Bottle));  // it stays shown
    Step_Num = 9;
}

void V::Carry_Jar(eng::Vec2 p) {
    Jar_Front->setPosition(p);
    Jar_Back->setPosition(p);
    Juice->setPosition(p + kJuice_Off_Finger);
    if (kit::overlapping(Jar_Front, Bottle_Back)) Pour();
}

// From the overlap: 0.5 s the jar tilts; 0.5-2.5 s the stream shows, the bottle
// fills and the jar drains; 2.5 s the jar swings back; 2.6 s the hand shows at 254.
void V::Pour() {
    kit::sfx(kPour_Sound);
    Pointer_Hand->setVisible(false);
    Step_Num = 10;
    Jar_Back->setPosition(At(kJar_Pours));
    Jar_Front->setPosition(At(kJar_Pours));
    Juice->setPosition(At(kJuice_Pours));
    for (eng::Sprite* s : {Jar_Back, Jar_Front, Juice}) s->runAction(act::backOut(act::rotateTo(kJar_Tilts, kTilt)));
    Juice->setAnchorPoint({0.5f, 0});

    eng::Sprite* filled = eng::Sprite::create(eng::format("Bottle_Flovour_%d.png", Flavour_Num));
    Bottle_Juice = eng::ProgressBar::create(filled);
    Bottle_Juice->setName("Bottle_Juice");
    Bottle_Juice->setPosition(At(kBottle_Juice_At));
    Bottle_Juice->setPercentage(0);
    Bottle_Juice->setBarChangeRate({0, 1});  // it grows in height only...
    Bottle_Juice->setMidpoint({1, 0});       // ...from the bottom
    Bottle_Juice->setScale(Units.sx, Units.sy);
    addChild(Bottle_Juice, 1);  // between the bottle's back and front
    Bottle_Juice->setType(eng::ProgressType::Bar);
    Bottle_Juice->runAction(act::seq(act::delay(kPour_Starts), act::progressFromTo(kBottle_Fills, 0, 100)));

    Pour_Anim->runAction(act::seq(act::delay(kPour_Starts), act::show(),
                                  act::repeat(act::animate({eng::format("Animation_Flovour_%d_ (1).png", Flavour_Num),
                                                            eng::format("Animation_Flovour_%d_ (2).png", Flavour_Num)},
                                                           kFrame),
                                              kRounds),
                                  act::hide()));
    Juice->runAction(
        act::seq(act::delay(kPour_Starts), act::scaleTo(kBottle_Fills, Juice->getScaleX() - kJuice_Drains_X, 0)));

    Pointer_Hand->setPosition(At(kHand_Over_Lid_After_Pour));
    Pointer_Hand->runAction(act::seq(act::delay(kPour_Ends), act::fadeTo(kHand_Fades, kPour_Over), act::show()));

    for (eng::Sprite* s : {Jar_Back, Jar_Front}) {
        s->runAction(act::seq(act::delay(kPour_Ends), act::rotateTo(kJar_Returns, 0)));
        s->runAction(act::seq(act::delay(kPour_Ends), act::backIn(act::moveTo(kJar_Returns, At(kJar_In_Juicer)))));
    }
}

void V::Take_Lid_After_Pour(eng::Vec2) {
    Hold(Cover);
    kit::sfx(kButton_Sound);
    Step_Num = 11;  // the hand stays
}

// ---------------------------------------------------------------- 8. steps 11..16: serving
// From the drop: 1 s the juicer leaves and the bottle comes to the centre; 2 s the hand shows.
void V::Lid_Back_On() {
    scheduleOnce(ENG_TIMER(Sound_Delay), kJuicer_Leaves_After);
    Pointer_Hand->setVisible(false);
    Cover_Hint->setVisible(false);
    Pointer_Hand->setPosition(At(kHand_Over_Bottle_Cover));
    Cover->setPosition(At(kLid_On_Juicer));
    auto after_a_second = [](eng::Vec2 to) {
        return act::seq(act::delay(kJuicer_Leaves_After), act::sineIn(act::moveTo(kJuicer_Leaves, to)));
    };
    Juicer_Layer->runAction(after_a_second(At(kJuicer_Gone)));
    Pointer_Hand->runAction(act::seq(act::delay(kHand_After_Lid_On), act::show()));
    for (eng::Sprite* s : {Bottle_Back, Bottle_Front}) s->runAction(after_a_second(At(kBottle_Centre)));
    Bottle_Cover->runAction(after_a_second(At(kBottle_Cover_Waits)));
    Bottle_Juice->runAction(after_a_second(At(kBottle_Juice_Centre)));
    Step_Num = 12;
}

void V::Take_Bottle_Cover(eng::Vec2) {
    Hold(Bottle_Cover);
    kit::sfx(kButton_Sound);
    Step_Num = 13;
    Pointer_Hand->setVisible(false);
}

void V::Drag_Bottle_Cover(eng::Vec2 p) {
    Hold(Bottle_Cover);
    Bottle_Cover->setPosition(p);
}

void V::Bottle_Closed() {
    Show_Hand_At(kHand_Over_Straw_Panel);
    Bottle_Cover->setPosition(At(kBottle_Cover_On));
    Straw_Panel->runAction(act::backOut(act::moveTo(kStraw_Panel_Slides, At(kStraw_Panel_In))));  // from the right edge
    Step_Num = 14;
}

void V::Take_Straw(eng::Vec2) {
    Hold(Straw);  // and the panel's coming back with it
    kit::sfx(kButton_Sound);
    Step_Num = 15;
    Pointer_Hand->setPosition(At(kHand_Over_Cover_On_Bottle));  // it stays shown
}

namespace {
struct Firework {
    const char* file;
    eng::Vec2 pos;
};
constexpr Firework kFireworks[] = {{"FW_Blue.plist", {108, 638}},
                                   {"FW_Green.plist", {898, 638}},
                                   {"FW_Pink.plist", {935, 141}},
                                   {"FW_Yellow.plist", {134, 141}}};
}  // namespace

void V::Carry_Straw(eng::Vec2 p) {
    Straw_Panel->setVisible(false);
    Straw->setVisible(true);
    Hold(Straw);
    Straw->setPosition(p);
    if (!kit::overlapping(Straw, Bottle_Cover)) return;
    Pointer_Hand->setVisible(false);
    Step_Num = 16;
    Straw->setPosition(At(kStraw_In_Bottle));
    for (const Firework& f : kFireworks) {
        eng::ParticleSystem* fw = eng::ParticleSystem::create(f.file);
        fw->setPosition(At(f.pos));
        fw->setScale(Units.sx, Units.sy);
        addChild(fw);
    }
    for (const char* sound : kFinished_Sounds) kit::sfx(sound);
}

// Let go before the cover: the straw goes back to its panel, silently. The
// panel shows again as the straw's way back ends, so that taking the straw
// again stops both.
void V::Straw_Back() {
    Pointer_Hand->setPosition(At(kHand_Over_Straw_Panel));
    Straw->runAction(act::seq(way_back(At(kStraw_Panel_In)), act::hide(),
                              act::callFunc([this] { Straw_Panel->setVisible(true); })));
    Step_Num = 14;
}
