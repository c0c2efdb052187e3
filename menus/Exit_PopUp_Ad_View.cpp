// Exit_PopUp_Ad_View.cpp - the exit confirmation pop-up.
//
//   layout        backdrop, message, YES, NO, MORE (fixed landscape basis); nothing moves
//   init          banner away, box ad in, the layout, the touch listener; no key handler
//   touch         YES, NO, MORE in that order; no sound on this screen
#include "menus/Exit_PopUp_Ad_View.h"

#include "menus/Level_Screen.h"
#include "shell/AdBridge.h"
#include "shell/Screen_Kit.h"

namespace {

// ---------------------------------------------------------------- layout
// In the order of adding, all at z 0 and scale (Scale_X, Scale_Y).
struct Place {
    eng::Sprite* Exit_PopUp_Ad_View::*member;  // null: the message label
    const char* name;
    const char* picture;
    eng::Vec2 place;
};
constexpr Place kLayout[] = {
    {&Exit_PopUp_Ad_View::Popup_Bg, "Popup_Bg", "trans-bg.png", {512, 384}},  // the window centre
    {nullptr,                       nullptr,    nullptr,        {512, 100}},
    {&Exit_PopUp_Ad_View::Yes_Btn,  "Yes_Btn",  "YES.png",      {800, 596}},
    {&Exit_PopUp_Ad_View::No_Btn,   "No_Btn",   "NO.png",       {800, 446}},
    {&Exit_PopUp_Ad_View::More_Btn, "More_Btn", "MORE.png",     {800, 286}},
};

constexpr const char* kMessage = "All Changes will be lost. \n Are you Sure you want to exit?";
constexpr const char* kMessageFont = "Arial";
constexpr float kMessageSize = 50;

}  // namespace

eng::Scene* Exit_PopUp_Ad_View::scene() {
    eng::Scene* s = eng::Scene::create();
    if (Exit_PopUp_Ad_View* layer = create()) s->addChild(layer);
    return s;
}

// ---------------------------------------------------------------- init
bool Exit_PopUp_Ad_View::init() {
    if (!eng::Layer::init()) return false;

    const kit::Basis b = kit::Basis::read();
    Win_Size = b.win;
    Scale_X = b.Scale_X;
    Scale_Y = b.Scale_Y;

    // The box ad takes the banner's place while the pop-up is shown.
    AdBridge::Hide_Banner();
    AdBridge::Show_BoxAD_Landscape_Right();

    for (const Place& p : kLayout) {
        const eng::Vec2 at = b.fixed(p.place.x, p.place.y);
        if (p.member) {
            this->*p.member = kit::sprite(this, p.name, p.picture, at, {Scale_X, Scale_Y});
            continue;
        }
        eng::Label* message = eng::Label::createWithSystemFont(kMessage, kMessageFont, kMessageSize);
        message->setAlignment(eng::TextHAlign::Center, eng::TextVAlign::Center);
        message->setPosition(at);
        message->setScale(Scale_X, Scale_Y);
        addChild(message);
    }

    registerTouchHandlers();
    return true;
}

// ---------------------------------------------------------------- touch
// YES leaves the level for a new level selection and releases the level
// beneath as well, so repeated level / YES rounds do not pile scenes up.
// A touch inside both YES and NO takes YES only: popping after the whole
// stack was replaced would leave no scene to run. MORE is tested regardless.
bool Exit_PopUp_Ad_View::onTouchBegan(const eng::Touch& t) {
    if (kit::touching(Yes_Btn, t.location)) {
        AdBridge::Show_Banner_Top();
        AdBridge::Hide_BoxAD();
        eng::director().replaceWholeStack(Level_Screen::createScene());
    } else if (kit::touching(No_Btn, t.location)) {
        AdBridge::Show_Banner_Top();
        AdBridge::Hide_BoxAD();
        eng::director().popScene();
    }
    if (kit::touching(More_Btn, t.location)) AdBridge::Show_MoreGames();
    return true;
}
