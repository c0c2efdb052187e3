// Girl_Makeup_View.h - level 1, the makeup: eye balls, eye lashes and lips,
// ten items each, five a page on two pages. Lashes and lips are put on by a
// tool that travels across the face and leaves to the right.
#pragma once

#include "dressup/Dress_Up_Level.h"

#include <engine/engine.h>

class Girl_Makeup_View : public kit::Screen<Girl_Makeup_View, dressup::Dress_Up_Level<Girl_Makeup_View>> {
public:
    static const dressup::Level<Girl_Makeup_View>& level();
    bool init() override;

    int Eyeball_Num = 0, Eyelash_Num = 0, Lips_Num = 0;

    eng::Sprite* Girl = nullptr;
    eng::Sprite* Eyeball_Use = nullptr;
    eng::Sprite* Eyelash_Use = nullptr;
    eng::Sprite* Lips_Use = nullptr;
    eng::Sprite* Girl_Hair = nullptr;  // drawn over the worn sprites

    eng::Sprite* Eyeball_Panel[dressup::kItems + 1] = {};
    eng::Sprite* Eyelash_Panel[dressup::kItems + 1] = {};
    eng::Sprite* Lips_Panel[dressup::kItems + 1] = {};

    eng::Sprite* Eyeball_Lock[dressup::kMarks + 1] = {};
    eng::Sprite* Eyelash_Lock[dressup::kMarks + 1] = {};
    eng::Sprite* Lips_Lock[dressup::kMarks + 1] = {};

    eng::Sprite* Eyelash_Fly = nullptr;  // the eyelash brush
    eng::Sprite* Lips_Fly = nullptr;     // the lipstick
};
