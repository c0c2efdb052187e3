/*
 * Turns one SDL event at a time into at most one game action; events that mean nothing to the game
 * give an action of kind None. Two flags carry state between calls, so events must come in the
 * order SDL gave them. down_ pairs a TouchBegan with a single TouchEnded, and minimised_ makes
 * Background and Foreground alternate however many events report the same change. Mouse positions
 * go from window points to drawable pixels and through the view to design coordinates.
 */
#include "input.h"

#include <algorithm>

namespace eng::sdl {

namespace {

// A point held in the design area: a drag that leaves it goes on along its edge.
Vec2 clampedToDesign(const View& view, Vec2 window) {
    // With a viewport from x 100 to 700, a drag at x 750 is held at 700 before it is converted.
    const Rect vp = view.viewport();
    Vec2 design;
    const Vec2 held{std::clamp(window.x, vp.minX(), vp.maxX()), std::clamp(window.y, vp.minY(), vp.maxY())};
    view.windowToDesign(held, design);
    return design;
}

}  // namespace

InputAction InputMapper::translate(const SDL_Event& e, const View& view, float pixelRatio) {
    using K = InputAction::Kind;
    // SDL gives whole window points, the view takes drawable pixels: at a ratio of 2, (100, 50)
    // becomes (200, 100).
    auto at = [&](int x, int y) { return Vec2{static_cast<float>(x) * pixelRatio, static_cast<float>(y) * pixelRatio}; };
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN: {
        if (e.button.button != SDL_BUTTON_LEFT || down_) return {};
        Vec2 design;
        if (!view.windowToDesign(at(e.button.x, e.button.y), design)) return {};  // a press in the borders
        down_ = true;
        last_ = design;
        return {K::TouchBegan, design};
    }
    case SDL_MOUSEMOTION: {
        if (!down_) return {};
        const Vec2 design = clampedToDesign(view, at(e.motion.x, e.motion.y));
        // A drag outside the design area often clamps to the same point again, which is no move.
        if (design == last_) return {};
        last_ = design;
        return {K::TouchMoved, design};
    }
    case SDL_MOUSEBUTTONUP: {
        // A release is dropped when its press began in the borders or focus loss has already ended
        // the touch.
        if (e.button.button != SDL_BUTTON_LEFT || !down_) return {};
        down_ = false;
        last_ = clampedToDesign(view, at(e.button.x, e.button.y));
        return {K::TouchEnded, last_};
    }
    case SDL_KEYUP:
        if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) return {K::BackKey, {}};
        return {};
    case SDL_KEYDOWN:
        // A held key repeats its key-down, which would toggle fullscreen over and over.
        if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) return {K::ToggleFullscreen, {}};
        return {};
    case SDL_APP_WILLENTERBACKGROUND:
        if (minimised_) return {};
        minimised_ = true;
        return {K::Background, {}};
    case SDL_APP_DIDENTERFOREGROUND:
        if (!minimised_) return {};
        minimised_ = false;
        return {K::Foreground, {}};
    case SDL_QUIT:
        return {K::Close, {}};
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
            if (minimised_) return {};
            minimised_ = true;
            return {K::Background, {}};
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            if (!minimised_) return {};
            minimised_ = false;
            return {K::Foreground, {}};
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            return {K::Resized, {}};
        case SDL_WINDOWEVENT_EXPOSED:
            return {K::Exposed, {}};
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // A press the window will not see released must not stay down.
            if (!down_) return {};
            // This event has no position, so the touch ends at the last known one.
            down_ = false;
            return {K::TouchEnded, last_};
        case SDL_WINDOWEVENT_CLOSE:
            return {K::Close, {}};
        default:
            return {};
        }
    default:
        return {};
    }
}

}  // namespace eng::sdl
