// desktop.h - the engine on a desktop: an SDL2 window, sound through SDL2_mixer,
// pictures through SDL2_image, text through SDL2_ttf; and a software renderer
// that draws the same frames into memory, for screenshots without a display.
//
// Design decisions:
// - One drawing code path: the window's renderer and the software renderer draw
//   every node through the same walk (engine_draw), each quad with the fastest
//   SDL call that gives its picture, so a screenshot taken headless is the frame
//   a player sees in the window. The window takes SDL's software renderer where
//   GL would rasterise on the CPU (PLAYDAY_RENDERER=gpu or =software forces either),
//   and draws no frame that would show what it shows already.
// - The game's design area is shown whole (show-all): the window keeps its
//   shape, the borders are black, touches in the borders are not seen.
// - Opacity is a node's own: a node's opacity applies to the node itself and
//   not to its children (a fading parent leaves its children as they are).
// - A label lays its text out with the real font inside the box the engine
//   measured for it, placed by the label's alignment; the engine's boxes (and
//   so touches, dumps and traces) are the same headless and in the window.
// - Textures: one per picture file, shared by every node that shows it, made
//   at its first use; freed when the screen that drew them is left behind (at
//   once when the next screen names them nowhere, else 1 s later unless it draws
//   them; a screen covered by a pushed one keeps its own), or once unseen for 10 s
//   of game time, so that a tour of every screen never holds every picture at once.
// - Nothing here fails loudly: no display, no sound device or a missing file is
//   one plain warning, and the game goes on.
//
// Threading: everything is called on the game thread.
#pragma once

#include <engine/platform.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng::sdl {

// ---------------------------------------------------------------- the desktop
// False, with a plain reason in why, when no window can be opened here.
bool displayAvailable(std::string& why);

struct DesktopOptions {
    std::string assetsRoot = "assets";
    bool audio = true;          // false: silent, without a warning
    bool fullscreen = false;    // start in desktop fullscreen (F11 toggles)
    // The connection to the display was lost (the X server went away): called once,
    // on the game thread, before the process ends with status 1 (nothing can draw
    // or go on). The place to end a trace; empty: the process just ends.
    std::function<void()> onDisplayLost;
};

// Audio through the mixer (no device: silent with one warning), pictures through
// SDL_image, the window's renderer, and createView, which opens the window titled
// as asked (resizable, HiDPI-aware) the first time the game asks for a view.
// The JNI part is left empty: the caller plugs one in where it has a Java side.
PlatformParts desktopParts(const DesktopOptions& o);

// Runs the window's frame loop until the game ends, the window is closed or
// beforeFrame() returns false; returns the process exit status (0, or 1 when
// there is no window). Frames are paced by the display (vsync) or by a timer at
// 60 per second, and the engine always steps a fixed 1/60 s; beforeFrame() runs
// before each engine frame (scripted or demo input goes in there).
// Input: the mouse's left button and every finger of a touch screen are touches,
// each its own, in design coordinates through the letterbox; presses in the
// borders are not seen. Escape and the Android back key are the back key's release; F11 toggles
// fullscreen; other keys never reach the game. Minimise and restore are the
// application's background and foreground; closing the window ends the game.
int runWindowLoop(std::function<bool()> beforeFrame);

// What the last (or the running) window loop saw: frames drawn and the work each
// took (input, the engine's steps, drawing and handing the drawing to the driver;
// not presenting, which waits for the display). With PLAYDAY_FRAME_STATS set in
// the environment the loop prints it when it ends, with every frame over 1/60 s
// of work and what it went to.
struct FrameWork {
    uint64_t frame = 0;          // the engine's frame count then
    std::string scene;           // the running scene's class
    double inputMs = 0, stepMs = 0, drawMs = 0, flushMs = 0;
    int texturesMade = 0, textsMade = 0;
    bool drawn = false;          // false: it would have shown what the window showed, and was not drawn
    double totalMs() const { return inputMs + stepMs + drawMs + flushMs; }
};
struct LoopStats {
    uint64_t frames = 0;                     // built after an engine step (or for the window's sake)
    uint64_t drawn = 0;                      // of them, drawn and presented
    double firstWorkMs = 0;                  // the first frame: textures made, drivers warmed up
    double totalWorkMs = 0, slowestWorkMs = 0;  // of the frames after the first
    uint64_t slowestFrame = 0;               // the engine's frame count then
    FrameWork slowest;                       // what the slowest of them went to
    std::vector<FrameWork> slowestFew;       // the five slowest of them, slowest first
    size_t peakTextureBytes = 0;             // of the window's textures at once (4 bytes a pixel)
    uint64_t peakTextureFrame = 0;
    size_t peakWaitingBytes = 0;             // of decoded pixels waiting for a texture (sampled once a second)
    std::vector<FrameWork> overBudget;       // frames after the first over 1/60 s of work (the first 50)
    double redrawnPixels = 0, shownPixels = 0;  // of the frames drawn: pixels drawn again, and the window's
};
LoopStats lastLoopStats();

// ---------------------------------------------------------------- without a display
// Draws into a surface of the game's design size in memory; screenshot() writes it as a PNG.
// Pictures are read from assetsRoot.
std::unique_ptr<Renderer> softwareRenderer(const std::string& assetsRoot);

// Checks and decodes pictures with SDL_image (PNG and the other formats it
// reads); the decoded pixels are kept for the renderers, once per file.
std::unique_ptr<PictureDecoder> pictureDecoder();

}  // namespace eng::sdl
