// Game_Runner.h - the real game on the headless platform, driven by the
// scripted-play language. playday, the demo, the monkey and every whole-screen
// test use it, so they all go through the ordinary input path.
#pragma once

#include "app/Failure.h"
#include "app/Script.h"

#include <engine/engine.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace play {

struct Options {
    std::string start = "loading";  // loading | menu | select | 1..5
    uint64_t seed = 1;
    bool adSdk = true;              // false: every JNI lookup fails (--no-ad-sdk)
    std::string assets;             // empty: the pack the build points at
    bool withRenderer = true;       // software renderer for screenshots, where built
    // Where trace lines go as they are made; unset, the game holds them in trace().
    std::function<void(const std::string&)> traceTo;
    // The platform under the game: the headless parts unless this swaps in its own
    // backends (the page's audio, pictures, drawing and view) before the engine is made.
    std::function<void(eng::PlatformParts&)> platform;
};

// Screens that --start accepts, and their scene factories.
bool isStartName(const std::string& s);
// The factory of a --start screen; empty for the loading screen (the normal start).
std::function<eng::Scene*()> startScene(const std::string& s);
std::string defaultAssetsDir();  // the pack this build was configured with

// The running scene's tree, or the first node named `name`, as dump lines
// ("node DEPTH NAME TYPE ..."); a missing name is one warning and no line.
std::vector<std::string> dumpRunningScene(const std::string& name = {});
// The same lines written into the trace as "node" events (the script's dump).
void traceDump(const std::string& name = {});

// A PNG of what the current engine shows, through its renderer; false with why.
bool screenshot(const std::string& file, std::string& why);

// Plays into whatever engine is current, through its input queue and its
// application's lifecycle calls: the one driver of scripts headless and in a window.
class EngineDriver : public Driver {
public:
    void queueDown(float x, float y) override;
    void queueMove(float x, float y) override;
    void queueUp(float x, float y) override;
    void queueBack() override;
    void goBackground() override;
    void goForeground() override;
    void dumpNodes(const std::string& name) override { traceDump(name); }
    bool takeScreenshot(const std::string& file, std::string& why) override { return screenshot(file, why); }
};

class Game {
public:
    explicit Game(Options o = {});
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Runs script text (the playday language). False, with failure() set, when
    // a line is bad ("NAME:LINE: reason"; nothing runs then) or a screenshot fails.
    bool run(const std::string& script, const std::string& name = "script");
    const Failure& failure() const { return failure_; }

    // The same commands as calls.
    void wait(double seconds);       // whole frames, rounded to the nearest
    void frames(int n);
    void down(float x, float y);
    void move(float x, float y);
    void up(float x, float y);
    void tap(float x, float y);
    void drag(float x1, float y1, float x2, float y2, int moves = 10);
    void back();
    void background();
    void foreground();
    bool screenshot(const std::string& file, std::string& error);

    // Looking at the game.
    eng::Scene* scene() const;                     // the running scene (top of the stack)
    std::string screen() const;                    // its class, e.g. "HelloWorld"
    eng::Node* node(const std::string& name) const;  // first node so named, depth first
    bool ended() const;
    double time() const;                           // game seconds since start-up
    uint64_t frame() const;

    // The trace, one "FRAME TIME EVENT ARGS" line each (empty when Options::traceTo takes it).
    const std::vector<std::string>& trace() const { return trace_; }
    std::vector<std::string> events(const std::string& event) const;  // the ARGS of each such line
    void clearTrace() { trace_.clear(); }

private:
    std::unique_ptr<eng::Engine> engine_;
    std::vector<std::string> trace_;
    Failure failure_;
};

}  // namespace play
