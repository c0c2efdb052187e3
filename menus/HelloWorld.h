// HelloWorld.h - the main menu: an animated title screen whose play button
// opens the level selection; any key release ends the game.
#pragma once

#include "kit/Screen_Kit.h"

class HelloWorld : public kit::Screen<HelloWorld> {
public:
    bool init() override;

    void Open_Level(float);  // one-shot, 1 s after the last touch on play

    bool onTouchBegan(const eng::Touch& t) override;
    void onKeyReleased(eng::KeyCode key) override;

    eng::Sprite* Main_Bg = nullptr;
    eng::Sprite* Spin_Sprite = nullptr;
    eng::Sprite* Play_Btn = nullptr;
    eng::Sprite* Girl_Sprite = nullptr;
    eng::Sprite* Skater_Sprite = nullptr;
    eng::Sprite* Title_Sprite = nullptr;
    eng::Sprite* More_Btn = nullptr;
};
