// input.h - what window events mean to the game: the mouse (and a touch screen,
// which SDL hands over as the mouse) as the single touch in design coordinates
// through the letterbox, the back key, fullscreen, background and foreground.
#pragma once

#include <engine/base.h>
#include <engine/director.h>

#include <SDL.h>

namespace eng::sdl {

struct InputAction {
    enum Kind {
        None,
        TouchBegan, TouchMoved, TouchEnded,  // at design
        BackKey,                             // the back key was released
        ToggleFullscreen,
        Background, Foreground,
        Resized, Exposed,
        Close,
    } kind = None;
    Vec2 design;
};

class InputMapper {
public:
    // pixelRatio: the window's drawable pixels per window point (2 on many HiDPI screens).
    InputAction translate(const SDL_Event& e, const View& view, float pixelRatio);
    bool touching() const { return down_; }
    bool minimised() const { return minimised_; }

private:
    bool down_ = false, minimised_ = false;
    Vec2 last_;
};

}  // namespace eng::sdl
