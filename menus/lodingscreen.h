// lodingscreen.h - the first scene: the title flips, the bar fills in 5 s, then
// the play and more-games buttons slide in from below the window.
#pragma once

#include "kit/Screen_Kit.h"

class lodingscreen : public kit::Screen<lodingscreen> {
public:
    bool init() override;

    void progressbar_fill_start();  // end of the title sequence
    void progress_done(float);      // repeating timer, every 0.1 s

    bool onTouchBegan(const eng::Touch& t) override;

    eng::Size Win_Size;
    float Scale_X = 0, Scale_Y = 0;
    eng::Sprite* Loading_Bg = nullptr;
    eng::Sprite* Title_Sprite = nullptr;
    eng::Sprite* Progress_Back = nullptr;
    eng::ProgressBar* Progress_Bar = nullptr;
    eng::Sprite* Play_Btn = nullptr;
    eng::Sprite* More_Btn = nullptr;

private:
    kit::Basis basis_;  // read once at set-up
};
