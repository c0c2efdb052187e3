// Skatting_DressUP_View.h - level 4, the skate dress-up: shoe colour, laces,
// sticker and wheels on a roller skate of five stacked pictures, ten items
// each, five a page on two pages.
#pragma once

#include "dressup/Dress_Up_Level.h"

#include <engine/engine.h>

class Skatting_DressUP_View : public kit::Screen<Skatting_DressUP_View, dressup::Dress_Up_Level<Skatting_DressUP_View>> {
public:
    static const dressup::Level<Skatting_DressUP_View>& level();
    bool init() override;

    int Shoes_Num = 0, Lace_Num = 0, Sticker_Num = 0, Wheel_Num = 0;

    // The skate, bottom to top; the wheels category changes both wheel sprites.
    eng::Sprite* Wheel_Back_Use = nullptr;
    eng::Sprite* Shoes_Use = nullptr;
    eng::Sprite* Lace_Use = nullptr;
    eng::Sprite* Sticker_Use = nullptr;
    eng::Sprite* Wheel_Front_Use = nullptr;

    eng::Sprite* Shoes_Panel[dressup::kItems + 1] = {};
    eng::Sprite* Lace_Panel[dressup::kItems + 1] = {};
    eng::Sprite* Sticker_Panel[dressup::kItems + 1] = {};
    eng::Sprite* Wheel_Panel[dressup::kItems + 1] = {};

    eng::Sprite* Shoes_Lock[dressup::kMarks + 1] = {};
    eng::Sprite* Lace_Lock[dressup::kMarks + 1] = {};
    eng::Sprite* Sticker_Lock[dressup::kMarks + 1] = {};
    eng::Sprite* Wheel_Lock[dressup::kMarks + 1] = {};

    eng::Sprite* Shoes_Fly = nullptr;
    eng::Sprite* Lace_Fly = nullptr;
    eng::Sprite* Sticker_Fly = nullptr;
    eng::Sprite* Wheel_Fly = nullptr;
};
