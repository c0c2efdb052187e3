// Skatting_PlayArea_View.h - level 5, the skating run: a street that scrolls
// behind the girl, a jump button, coins on a high line, obstacles on the
// street, a win at 20 coins, a loss at the first hit, and an end panel.
#pragma once

#include "kit/Screen_Kit.h"

#include <vector>

class Skatting_PlayArea_View : public kit::Screen<Skatting_PlayArea_View> {
public:
    bool init() override;

    // Timers, in the order the set-up starts them, then the one-shots.
    void Move_Bg(float dt);
    void Create_Object(float dt);
    void call_coin(float dt);
    void Check_Winner(float dt);
    void Check_Coins(float dt);
    void Create_Coins(float dt);
    void Create_Coins_bunch(float dt);
    void Touch_Enable(float dt);
    void Open_Level(float dt);

    bool onTouchBegan(const eng::Touch& t) override;
    void onTouchMoved(const eng::Touch& t) override;
    void onTouchEnded(const eng::Touch& t) override;
    void onKeyReleased(eng::KeyCode key) override;

    eng::Vec2 Bg_Pos[10] = {};               // 1..7: home places of the street pieces
    eng::Sprite* Bg_Sprite[8] = {};          // 1..7: the street pieces
    eng::Sprite* Girl = nullptr;             // her box picks up coins
    eng::Sprite* Eye_Blink = nullptr;
    eng::Sprite* Girl_Space = nullptr;
    eng::Sprite* Jump_Btn = nullptr;
    eng::Sprite* Count_Bg = nullptr;
    eng::Sprite* Street_Object = nullptr;    // newest obstacle
    eng::Sprite* Single_Coin = nullptr;      // newest single coin
    eng::Sprite* Bunch_Coin[3] = {};         // the newest bunch, left to right
    eng::Sprite* Home_Btn = nullptr;
    eng::Sprite* More_Btn = nullptr;
    eng::Sprite* Foot_Box = nullptr;         // never shown; its box hits obstacles
    eng::Layer* Panel_Layer = nullptr;       // the end panel, scale 0 until an ending
    eng::Sprite* Black_Bg = nullptr;
    eng::Sprite* Panel_Level_Btn = nullptr;
    eng::Sprite* Reset_Btn = nullptr;
    eng::Sprite* Result_Sprite = nullptr;
    eng::Sprite* Panel_Bg = nullptr;
    eng::Label* Coin_Label = nullptr;

    int Coin_Count = 0;
    int Object_Tag = 0;   // tag of the newest obstacle; the base means none yet
    int Coin_Tag = 0;     // tag of the newest single coin
    int Bunch_Tag = 0;    // tag of the right-most coin of the newest bunch

    // Every obstacle in the order made: the one tagged Object_Tag is the last.
    // The hit test looks obstacles up here, among their own kind, so that coin
    // tags that grow into the obstacle range never stand in for an obstacle.
    std::vector<eng::Sprite*> Street_Objects;

    bool Run_Ended = false;  // a win or a loss has frozen the run and grows the panel

private:
    eng::Sprite* Object_By_Tag(int tag) const;
    void Collect(eng::Sprite* coin);
    void Win();
    void Lose();
    void Show_Panel();
    void Open_Exit_PopUp();
};
