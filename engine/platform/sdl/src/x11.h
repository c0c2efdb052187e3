// x11.h - what the window asks the X server itself (kept apart: Xlib's macros
// clash with ordinary names).
#pragma once

#include <SDL.h>

#include <functional>
#include <string>

namespace eng::sdl {

// True when w is on an X server that offers neither DRI3 nor DRI2 nor NVIDIA's
// own GL (Xvfb, VNC servers): GL there rasterises on the CPU. False when it
// offers one, when w is not on X11, or without Xlib.
bool xServerWithoutDirectRendering(SDL_Window* w);

// True when a GL renderer's name (GL_RENDERER) is one of Mesa's rasterisers on
// the CPU: the window then draws with SDL's software renderer instead.
bool rasterisesOnTheCpu(const std::string& glRenderer);

// When the X connection of w is lost, calls lost and ends the process with status 1
// (Xlib ends it anyway once told; this way the caller has its word first). Nothing
// when w is not on X11, or without Xlib.
void onDisplayLost(SDL_Window* w, std::function<void()> lost);

}  // namespace eng::sdl
