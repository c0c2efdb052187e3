/*
 * Gets the window's X11 display through SDL, to look for direct-rendering extensions on its server
 * and to take over Xlib's fatal connection error. The callback is kept once for the whole process,
 * so a later onDisplayLost replaces the earlier one.
 */
#include "x11.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#ifdef PLAYDAY_HAVE_X11
#include <SDL_syswm.h>
#endif

namespace eng::sdl {

bool xServerWithoutDirectRendering(SDL_Window* w) {
#ifdef PLAYDAY_HAVE_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(w, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display) return false;
    for (const char* direct : {"DRI3", "DRI2", "NV-GLX"}) {
        int opcode = 0, event = 0, error = 0;
        if (XQueryExtension(info.info.x11.display, direct, &opcode, &event, &error)) return false;
    }
    return true;
#else
    (void)w;
    return false;
#endif
}

#ifdef PLAYDAY_HAVE_X11
namespace {
std::function<void()>& lostHandler() {
    static auto* h = new std::function<void()>;  // (called at the very end: never destroyed)
    return *h;
}
int ioError(Display*) {
    // Set before the callback runs, so a callback that meets the lost connection again goes
    // straight to the exit.
    static bool once = false;
    if (!once && lostHandler()) {
        once = true;
        lostHandler()();
    }
    // _Exit need not flush stdio, so the buffers are written out first.
    std::fflush(nullptr);
    std::_Exit(1);  // nothing of the window can be used, nor torn down
}
}  // namespace
#endif

void onDisplayLost(SDL_Window* w, std::function<void()> lost) {
#ifdef PLAYDAY_HAVE_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(w, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
    lostHandler() = std::move(lost);
    XSetIOErrorHandler(ioError);
#else
    (void)w;
    (void)lost;
#endif
}

}  // namespace eng::sdl
