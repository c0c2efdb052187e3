// Juice_Making_View.h - level 3: one fixed juice recipe played as a chain of
// numbered steps (lid off, flavour, fruits, lid on, mixing, lid off, pouring,
// lid on, bottle cover, straw, fireworks). A pulsing pointer hand shows the
// next object and gates the steps that start with a touch.
//
// Juice_Making_View.cpp holds the set-up and its layout table; Juice_Steps.cpp
// the step table, the three touch phases and every step in the order of play.
#pragma once

#include "juice/Juice_Rules.h"
#include "kit/Screen_Kit.h"

#include <engine/engine.h>

class Juice_Making_View : public kit::Screen<Juice_Making_View> {
public:
    bool init() override;

    bool onTouchBegan(const eng::Touch& t) override;
    void onTouchMoved(const eng::Touch& t) override;
    void onTouchEnded(const eng::Touch& t) override;
    void onKeyReleased(eng::KeyCode key) override;

    void Sound_Appreciation(float);  // praise: "Nice.mp3", "perfect.mp3" or "awesome.mp3"
    void Sound_Delay(float);         // one-shot: "ToolsComingGoing.mp3"

    // The recipe's state. Groups count from 1; index 0 is unused.
    int Step_Num = 0;           // see the step table in Juice_Steps.cpp
    int Step_Finger = -1;       // the finger that works the step machine now; -1: none
    int Flavour_Num = 0;        // 1..4; 0 = none yet
    int Picked_Fruit = 0;       // pop-up fruit being dragged in step 3; 0 = none
    int Slot_Num = 0;           // next free place in the juicer, 1..5
    bool Fruit_Taken[13] = {};  // pop-up fruits already in the juicer
    eng::Vec2 Juicer_Slot_Pos[5];
    eng::Vec2 Fruit_Home_Pos[13];
    kit::Basis Units{};         // window size and the design-unit factors sx, sy

    eng::Sprite* Bg = nullptr;
    eng::Layer* Girl_Layer = nullptr;
    eng::Sprite* Girl = nullptr;
    eng::Sprite* Girl_Hand = nullptr;
    eng::Sprite* Girl_Lips = nullptr;
    eng::Sprite* Front_Bg = nullptr;
    eng::Layer* Juicer_Layer = nullptr;
    eng::Sprite* Juicer_Base = nullptr;
    eng::Sprite* Jar_Back = nullptr;
    eng::Sprite* Jar_Front = nullptr;
    eng::Sprite* Juice = nullptr;
    eng::Sprite* Mix_Anim = nullptr;
    eng::Sprite* Cover = nullptr;
    eng::Sprite* Cover_Hint = nullptr;
    eng::Sprite* Power_Btn = nullptr;
    eng::Sprite* Flavour_Bg = nullptr;
    eng::Sprite* Flavour_Panel = nullptr;
    eng::Sprite* Flavour_Btn[5] = {};
    eng::Layer* Fruit_Popup = nullptr;
    eng::Sprite* Fruit_Popup_Panel = nullptr;
    eng::Sprite* Fruit_Hint = nullptr;
    eng::Sprite* Popup_Fruit[13] = {};
    eng::Sprite* Juicer_Fruit[13] = {};
    eng::Sprite* Pour_Anim = nullptr;
    eng::Sprite* Bottle_Back = nullptr;
    eng::Sprite* Bottle_Front = nullptr;
    eng::ProgressBar* Bottle_Juice = nullptr;  // made in step 9
    eng::Sprite* Bottle_Cover = nullptr;
    eng::Sprite* Straw_Panel = nullptr;
    eng::Sprite* Straw = nullptr;
    eng::Sprite* Pointer_Hand = nullptr;
    eng::Sprite* Home_Btn = nullptr;
    eng::Sprite* More_Btn = nullptr;

private:
    // ---- the step machine (Juice_Steps.cpp)
    using Touch_Fn = void (Juice_Making_View::*)(eng::Vec2 p);
    using Act_Fn = void (Juice_Making_View::*)();
    enum class Gate { None, Hand, Hand_At_254, Flavours_Open };
    using Box = juice::Box;  // a drop target (Juice_Rules.h)
    struct Drop {  // a drag that ends with the drop test on a box
        eng::Sprite* Juice_Making_View::*dragged;
        Box box;
        Act_Fn landed;    // inside: the sprite is placed by this, at once
        eng::Vec2 back;   // outside: eased back here...
        int back_step;    // ...and the step goes back to this one
    };
    struct Step_Row {
        int step;
        // touch began: what the step waits for
        Gate gate = Gate::None;
        eng::Sprite* Juice_Making_View::*touched = nullptr;  // null: the handler tests the point
        Touch_Fn on_touch = nullptr;
        // touch moved
        Touch_Fn on_move = nullptr;
        // touch ended: a drop test, or a handler of its own
        Drop drop = {};
        Act_Fn on_release = nullptr;
    };
    static const Step_Row kSteps[];
    static const Step_Row* Row_Of(int step);
    bool Gate_Open(const Step_Row& row, eng::Vec2 p) const;
    bool Others_Finger(int finger) const;
    bool Holds(const Box& box, eng::Vec2 p) const;
    void Return_To_Place(eng::Sprite* s, eng::Vec2 place, int step);
    void Hold(eng::Sprite* s);  // taken in hand or landed: its way back stops
    void Show_Hand_At(eng::Vec2 place);
    eng::Vec2 At(eng::Vec2 p) const { return Units.design(p); }
    float Mean() const { return Units.meanDesign(); }

    // ---- the steps, in the order of play
    void Take_Lid(eng::Vec2);               // 0
    void Drag_Lid_Showing_Hint(eng::Vec2);  // 1, 20
    void Lid_Off();                         // 1 landed: the flavour choice opens
    void Choose_Flavour(eng::Vec2);         // 2
    void Pick_Fruit(eng::Vec2);             // 3
    void Drag_Fruit(eng::Vec2);
    void Drop_Fruit();
    void Take_In_Fruit(int fruit);
    void Touch_Lid_On_Outline(eng::Vec2);   // 4
    void Drag_Lid(eng::Vec2);               // 4, 11
    void Lid_On();
    void Switch_On(eng::Vec2);              // 5
    void Switch_Off(eng::Vec2);             // 6
    void Take_Lid_Again(eng::Vec2);         // 7
    void Lid_Off_Again();                   // 20 landed: the bottle slides in
    void Take_Jar(eng::Vec2);               // 8
    void Carry_Jar(eng::Vec2);              // 9
    void Pour();
    void Take_Lid_After_Pour(eng::Vec2);    // 10
    void Lid_Back_On();                     // 11 landed: the juicer leaves
    void Take_Bottle_Cover(eng::Vec2);      // 12
    void Drag_Bottle_Cover(eng::Vec2);      // 13
    void Bottle_Closed();
    void Take_Straw(eng::Vec2);             // 14
    void Carry_Straw(eng::Vec2);            // 15
    void Straw_Back();
};
