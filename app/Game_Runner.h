// Game_Runner.h - the real game on the headless platform, driven by the
// scripted-play language. playday, the demo, the monkey and every whole-screen
// test use it, so they all go through the ordinary input path.
#pragma once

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
    bool echoTrace = false;         // also write trace lines to stdout
    bool withRenderer = true;       // software renderer for screenshots, where built
    // The platform under the game: the headless parts unless this swaps in its own
    // backends (the page's audio, pictures, drawing and view) before the engine is made.
    std::function<void(eng::PlatformParts&)> platform;
    std::function<void(const std::string& line)> onTrace;  // each trace line as it is made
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

class Game {
public:
    explicit Game(Options o = {});
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Runs script text (the playday language). False, with error() set to
    // "NAME:LINE: reason", when a line is bad; nothing runs then.
    bool run(const std::string& script, const std::string& name = "script");
    const std::string& error() const { return error_; }
    // The same, a frame at a time, for a frame loop that is not the runner's (the
    // page's): start() parses (false with error() set, as run()); before each frame
    // step() runs the commands due and says whether to run the frame (false: the
    // script is over, with error() set when a screenshot failed).
    bool start(const std::string& script, const std::string& name = "script");
    bool step();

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
    std::vector<std::string> dump(const std::string& name = {}) const;
    bool ended() const;
    double time() const;                           // game seconds since start-up
    uint64_t frame() const;

    // The trace, one "FRAME TIME EVENT ARGS" line each.
    const std::vector<std::string>& trace() const { return trace_; }
    std::vector<std::string> events(const std::string& event) const;  // the ARGS of each such line
    void clearTrace() { trace_.clear(); }

private:
    std::unique_ptr<eng::Engine> engine_;
    std::vector<std::string> trace_;
    std::string error_;
    bool echo_ = false;
    std::function<void(const std::string&)> onTrace_;
    struct Scripted;
    std::unique_ptr<Scripted> scripted_;
};

}  // namespace play
