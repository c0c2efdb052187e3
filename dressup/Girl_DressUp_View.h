// Girl_DressUp_View.h - level 2, the girl dress-up: dress, gloves, hair,
// helmet and locket, ten items each, shown three at a time on four pages.
#pragma once

#include "dressup/Dress_Up_Level.h"

#include <engine/engine.h>

class Girl_DressUp_View : public kit::Screen<Girl_DressUp_View, dressup::Dress_Up_Level<Girl_DressUp_View>> {
public:
    static const dressup::Level<Girl_DressUp_View>& level();
    bool init() override;

    void Object_pos(float);  // once, 0.1 s after set-up: the first items wait on slot 5

    int Dress_Num = 0, Gloves_Num = 0, Hair_Num = 0, Helmet_Num = 0, Locket_Num = 0;

    eng::Sprite* Girl = nullptr;
    eng::Sprite* Eye_Blink = nullptr;
    eng::Sprite* Dress_Use = nullptr;
    eng::Sprite* Gloves_Use = nullptr;
    eng::Sprite* Hair_Use = nullptr;
    eng::Sprite* Helmet_Use = nullptr;
    eng::Sprite* Locket_Use = nullptr;
    eng::Sprite* Shoes = nullptr;

    eng::Sprite* Dress_Panel[dressup::kItems + 1] = {};
    eng::Sprite* Gloves_Panel[dressup::kItems + 1] = {};
    eng::Sprite* Hair_Panel[dressup::kItems + 1] = {};
    eng::Sprite* Helmet_Panel[dressup::kItems + 1] = {};
    eng::Sprite* Locket_Panel[dressup::kItems + 1] = {};

    eng::Sprite* Dress_Lock[dressup::kMarks + 1] = {};
    eng::Sprite* Gloves_Lock[dressup::kMarks + 1] = {};
    eng::Sprite* Hair_Lock[dressup::kMarks + 1] = {};
    eng::Sprite* Helmet_Lock[dressup::kMarks + 1] = {};
    eng::Sprite* Locket_Lock[dressup::kMarks + 1] = {};

    eng::Sprite* Dress_Fly = nullptr;
    eng::Sprite* Gloves_Fly = nullptr;
    eng::Sprite* Hair_Fly = nullptr;
    eng::Sprite* Helmet_Fly = nullptr;
    eng::Sprite* Locket_Fly = nullptr;
};
