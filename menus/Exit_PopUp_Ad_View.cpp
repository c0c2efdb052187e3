// Exit_PopUp_Ad_View.cpp - the exit confirmation pop-up.
//
//   layout        backdrop, message, YES, NO, MORE (fixed landscape basis); nothing moves
//   init          banner away, box ad in, the layout, the touch listener; no key handler
//   touch         YES, NO, MORE in that order; no sound on this screen
#include "menus/Exit_PopUp_Ad_View.h"

#include "kit/AdBridge.h"
#include "kit/Screen_Kit.h"
#include "menus/Level_Screen.h"

namespace {

using View = Exit_PopUp_Ad_View;

constexpr const char* kMessage = "All Changes will be lost. \n Are you Sure you want to exit?";
constexpr const char* kMessageFont = "Arial";
constexpr float kMessageSize = 50;

// The message: centred lines in the system font. No member keeps it.
eng::Node* message(const std::string&) {
    eng::Label* label = eng::Label::createWithSystemFont(kMessage, kMessageFont, kMessageSize);
    label->setAlignment(eng::TextHAlign::Center, eng::TextVAlign::Center);
    return label;
}

// ---------------------------------------------------------------- layout
// In the order of adding, all at z 0 and the fixed basis' scale.
using kit::fixed;
constexpr auto kScale = kit::fixedScale();
constexpr kit::Row<View> kLayout[] = {
  // member                picture         parent   z  place            scale   seen              start    make
    {KIT_MEMBER(Popup_Bg), "trans-bg.png", nullptr, 0, fixed(512, 384), kScale},  // the window centre
    {{},                   nullptr,        nullptr, 0, fixed(512, 100), kScale, kit::Seen::Shown, nullptr, message},
    {KIT_MEMBER(Yes_Btn),  "YES.png",      nullptr, 0, fixed(800, 596), kScale},
    {KIT_MEMBER(No_Btn),   "NO.png",       nullptr, 0, fixed(800, 446), kScale},
    {KIT_MEMBER(More_Btn), "MORE.png",     nullptr, 0, fixed(800, 286), kScale},
};

}  // namespace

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

    kit::build<View>(*this, kLayout, b);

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
