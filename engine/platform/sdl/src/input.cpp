/*
 * Turns one SDL event at a time into at most one action for the game. Mouse and finger presses
 * share a list of pointers that are down: a press adds an entry, and moves and releases count only
 * for a pointer found there. Positions are first brought to window pixels, then through the view
 * to design coordinates. A separate flag remembers whether the program is in the background, so
 * that going and coming back are each told once.
 */
#include "input.h"

#include <algorithm>

namespace eng::sdl {

namespace {

// A point held in the design area: a drag that leaves it goes on along its edge.
Vec2 clampedToDesign(const View& view, Vec2 window) {
    const Rect vp = view.viewport();
    Vec2 design;
    const Vec2 held{std::clamp(window.x, vp.minX(), vp.maxX()), std::clamp(window.y, vp.minY(), vp.maxY())};
    view.windowToDesign(held, design);
    return design;
}

}  // namespace

InputMapper::Down* InputMapper::find(bool mouse, SDL_FingerID id) {
    // There is one mouse, so its id is not compared. The pointer returned is good only until the
    // list next grows or shrinks.
    for (Down& d : down_)
        if (d.mouse == mouse && (mouse || d.id == id)) return &d;
    return nullptr;
}

InputAction InputMapper::began(bool mouse, SDL_FingerID id, const View& view, Vec2 window) {
    // A second press of a pointer already down is dropped, or it would hold two entries and one
    // release would leave the other behind.
    if (find(mouse, id)) return {};
    Vec2 design;
    if (!view.windowToDesign(window, design)) return {};  // a press in the borders
    // Takes the lowest free number: with 0 and 2 down, the next press gets 1.
    int finger = 0;
    while (std::any_of(down_.begin(), down_.end(), [&](const Down& d) { return d.finger == finger; })) ++finger;
    down_.push_back({mouse, id, finger, design});
    return {InputAction::TouchBegan, design, finger};
}

InputAction InputMapper::moved(bool mouse, SDL_FingerID id, const View& view, Vec2 window) {
    Down* d = find(mouse, id);
    if (!d) return {};
    const Vec2 design = clampedToDesign(view, window);
    // A move that ends on the same design point is not told, such as a drag going further out
    // beyond an edge.
    if (design == d->last) return {};
    d->last = design;
    return {InputAction::TouchMoved, design, d->finger};
}

InputAction InputMapper::ended(bool mouse, SDL_FingerID id, const View& view, Vec2 window) {
    Down* d = find(mouse, id);
    if (!d) return {};
    // The action is built before the erase, since d points into the list.
    const InputAction a{InputAction::TouchEnded, clampedToDesign(view, window), d->finger};
    down_.erase(down_.begin() + (d - down_.data()));
    return a;
}

InputAction InputMapper::letGo() {
    if (down_.empty()) return {};
    // The list stays in order of pressing, so the longest held goes first. A real release that
    // comes later finds no entry and gives no action.
    const Down d = down_.front();
    down_.erase(down_.begin());
    return {InputAction::TouchEnded, d.last, d.finger};
}

InputAction InputMapper::translate(const SDL_Event& e, const View& view, float pixelRatio) {
    using K = InputAction::Kind;
    // Mouse events come in window points: at a ratio of 2, a click at (100, 50) is pixel (200,
    // 100).
    auto at = [&](int x, int y) { return Vec2{static_cast<float>(x) * pixelRatio, static_cast<float>(y) * pixelRatio}; };
    // A finger is at a fraction of the window; the view's frame is its pixels.
    auto fingerAt = [&](const SDL_TouchFingerEvent& f) {
        // No pixelRatio here: 0.5 across a frame 1280 wide is already pixel 640.
        const Size s = view.getFrameSize();
        return Vec2{f.x * s.width, f.y * s.height};
    };
    switch (e.type) {
    // SDL also hands each finger over as the mouse; the fingers come as themselves.
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) return {};
        return began(true, 0, view, at(e.button.x, e.button.y));
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) return {};
        return moved(true, 0, view, at(e.motion.x, e.motion.y));
    case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) return {};
        return ended(true, 0, view, at(e.button.x, e.button.y));
    // (and the mouse, when asked to, as a finger: that one is the mouse already)
    case SDL_FINGERDOWN:
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return {};
        return began(false, e.tfinger.fingerId, view, fingerAt(e.tfinger));
    case SDL_FINGERMOTION:
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return {};
        return moved(false, e.tfinger.fingerId, view, fingerAt(e.tfinger));
    case SDL_FINGERUP:
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return {};
        return ended(false, e.tfinger.fingerId, view, fingerAt(e.tfinger));
    case SDL_KEYUP:
        if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) return {K::BackKey, {}};
        return {};
    case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) return {K::ToggleFullscreen, {}};
        return {};
    case SDL_APP_WILLENTERBACKGROUND:
        // The window's minimise and restore events below use the same flag, so a change reported
        // both ways gives one action.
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
            // Showing or maximising a window that was not minimised is no return to the
            // foreground.
            if (!minimised_) return {};
            minimised_ = false;
            return {K::Foreground, {}};
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            return {K::Resized, {}};
        case SDL_WINDOWEVENT_EXPOSED:
            return {K::Exposed, {}};
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // A press the window will not see released must not stay down (letGo() has the others).
            return letGo();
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
