// Level_Screen.h - the level selection: five level buttons on a strip that
// glides to its right end, with home and more-games at its left end.
#pragma once

#include "kit/Screen_Kit.h"

#include <span>

class Level_Screen : public kit::Screen<Level_Screen> {
public:
    bool init() override;

    // Button handlers; each acts on ended only.
    void touchEvent1(eng::Ref* sender, eng::TouchEventType type);  // level 1, makeup
    void touchEvent2(eng::Ref* sender, eng::TouchEventType type);  // level 2, dress-up
    void touchEvent3(eng::Ref* sender, eng::TouchEventType type);  // level 3, juice making
    void touchEvent4(eng::Ref* sender, eng::TouchEventType type);  // level 4, skate dress-up
    void touchEvent5(eng::Ref* sender, eng::TouchEventType type);  // level 5, skating run
    void touchEvent6(eng::Ref* sender, eng::TouchEventType type);  // more-games
    void touchEvent7(eng::Ref* sender, eng::TouchEventType type);  // home

    bool onTouchBegan(const eng::Touch& t) override;
    void onKeyReleased(eng::KeyCode key) override;

    // The scene factories of levels 1..5, which the application that knows the
    // levels hands over at start-up; a button without one does nothing.
    using Level_Factory = eng::Scene* (*)();
    static void setLevelFactories(std::span<const Level_Factory> levels);

    eng::Sprite* Level_Bg = nullptr;
    eng::ScrollView* Level_Scroll = nullptr;
    eng::Button* Level_Btn_1 = nullptr;
    eng::Button* Level_Btn_2 = nullptr;
    eng::Button* Level_Btn_3 = nullptr;
    eng::Button* Level_Btn_4 = nullptr;
    eng::Button* Level_Btn_5 = nullptr;
    eng::Button* More_Btn = nullptr;
    eng::Button* Home_Btn = nullptr;

private:
    void Start_Level(int level);  // 1..5
};
