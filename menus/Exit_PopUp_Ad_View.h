// Exit_PopUp_Ad_View.h - the exit confirmation pushed over a level: YES goes
// to the level selection, NO resumes the level, MORE asks for more games.
#pragma once

#include "kit/Screen_Kit.h"

class Exit_PopUp_Ad_View : public kit::Screen<Exit_PopUp_Ad_View> {
public:
    bool init() override;

    bool onTouchBegan(const eng::Touch& t) override;

    eng::Size Win_Size;
    float Scale_X = 0, Scale_Y = 0;
    eng::Sprite* Popup_Bg = nullptr;
    eng::Sprite* Yes_Btn = nullptr;
    eng::Sprite* No_Btn = nullptr;
    eng::Sprite* More_Btn = nullptr;
};
