// web.h - the engine in a web browser, compiled to WebAssembly: drawing through
// WebGL, sound through the browser's audio, fingers and the mouse as touches,
// the page's animation frames as the frame loop.
//
// Design decisions:
// - The page's canvas covers the browser's window; the 1024 x 768 design area is
//   shown whole in it (show-all), the borders black, touches in them not seen.
// - Every finger is its own touch (the engine dispatches them one by one); the
//   mouse's main button is one more, its other buttons none.
// - Escape and the browser's back (a phone's back gesture) are the back key:
//   the page keeps a history entry of its own in place for it.
// - The page going hidden also sends the sound to sleep until it shows again.
// - The page going hidden (visibilitychange) is the application's background,
//   its coming back the foreground.
// - Audio starts on the first touch, click or key, as browsers require; sounds
//   asked for before then start with it (the music) or are not heard (effects).
// - JNI: an embedding page may set window.playdayHost, an object of functions
//   named as the Java static methods; each call then reaches it, and a missing
//   function is a failed lookup. Without it the caller's JNI backend stays.
// - Pictures are sized from their header at once and decoded (stb_image) before
//   they are first drawn, by Web Workers once the first frame is up; their
//   pixels then live in the texture only.
//
// Threading: everything runs on the page's one thread.
#pragma once

#include <engine/platform.h>

#include <functional>
#include <string>

namespace eng::web {

struct WebOptions {
    std::string assetsRoot = "/assets";  // where the page's files system holds the asset pack
    // The picture decoder's Web Worker script (built beside the game's own), and
    // how many of them decode once the first whole frame is up; 0: the page's thread.
    std::string pictureWorker = "picture-decoder.js";
    int pictureWorkers = 2;
};

// Swaps the page's backends into parts (made for headless): audio, pictures,
// the WebGL renderer and the canvas's view, and the embedding page's JNI when
// it gave one.
void install(PlatformParts& parts, const WebOptions& o);

// The page's record, window.playday: a trace line; a line saying what is wrong
// (trace and console); the end of what it was asked to play.
void publishTrace(const std::string& line);
void publishError(const std::string& text);
void publishEnded();
// The player's own game has ended: the sound stops and the page shows a picture
// to tap for a fresh game.
void offerFreshGame();

struct LoopOptions {
    bool fast = false;  // step frames as fast as they go, drawing once per animation frame
};

// Runs the frame loop on the page's animation frames and returns at once (the
// browser calls back). The engine steps a fixed 1/60 s; before each step
// beforeFrame() runs (scripted or demo input), and once it returns false the
// loop draws the last frame, calls onEnd() and stops.
void runPageLoop(std::function<bool()> beforeFrame, std::function<void()> onEnd, LoopOptions o = {});

// The frame a player sees, 1024 x 768, as a PNG data URL; empty without WebGL.
std::string screenshotDataUrl();

}  // namespace eng::web
