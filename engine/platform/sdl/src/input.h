// input.h - what window events mean to the game: the mouse's left button and
// every finger on a touch screen as touches in design coordinates through the
// letterbox (each its own, the engine dispatching them one by one), the back
// key, fullscreen, background and foreground.
#pragma once

#include <engine/base.h>
#include <engine/director.h>

#include <SDL.h>

#include <vector>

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
    int finger = 0;  // the touch's, for the engine: the lowest number no pointer down has
};

class InputMapper {
public:
    // pixelRatio: the window's drawable pixels per window point (2 on many HiDPI screens).
    InputAction translate(const SDL_Event& e, const View& view, float pixelRatio);
    // One pointer still down let go where it last was (the window lost the focus,
    // which ends every touch); None once none is down.
    InputAction letGo();
    bool touching() const { return !down_.empty(); }
    bool minimised() const { return minimised_; }

private:
    struct Down {
        bool mouse;
        SDL_FingerID id;  // a finger's
        int finger;
        Vec2 last;
    };
    Down* find(bool mouse, SDL_FingerID id);
    InputAction began(bool mouse, SDL_FingerID id, const View& view, Vec2 window);
    InputAction moved(bool mouse, SDL_FingerID id, const View& view, Vec2 window);
    InputAction ended(bool mouse, SDL_FingerID id, const View& view, Vec2 window);
    std::vector<Down> down_;
    bool minimised_ = false;
};

}  // namespace eng::sdl
