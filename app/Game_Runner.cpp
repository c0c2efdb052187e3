/*
 * Sets up the game on an engine built from headless parts, then drives it one frame at a time.
 * Scripts and direct calls share one path: both go through EngineDriver to the current director or
 * application, and stepping frames moves the game on. Trace lines go to the caller's sink or
 * collect in the Game, where events() picks them apart. The free functions work on whichever
 * engine is current, so they need one to exist.
 */
#include "app/Game_Runner.h"

#include "app/Script.h"
#include "kit/AdBridge.h"
#include "menus/HelloWorld.h"
#include "menus/Level_Screen.h"
#include "menus/lodingscreen.h"
#include "shell/AppDelegate.h"
#include "shell/Levels.h"

#include <engine_headless/headless.h>
#ifdef PLAYDAY_HAVE_SDL
#include <engine_sdl/desktop.h>
#endif

#include <cmath>
#include <iostream>
#include <map>

#ifndef PLAYDAY_ASSETS_DIR
#define PLAYDAY_ASSETS_DIR "assets"
#endif

namespace play {

namespace {

using Factory = eng::Scene* (*)();
// The screens around the levels by name, the levels by number.
const std::map<std::string, Factory>& startScreens() {
    // Built once, on first use. Levels are keyed by their number as text, so level 3 is started
    // with "3".
    static const std::map<std::string, Factory> kScreens = [] {
        std::map<std::string, Factory> m = {
            {"loading", &lodingscreen::createScene},
            {"menu", &HelloWorld::createScene},
            {"select", &Level_Screen::createScene},
        };
        for (const levels::Level& l : levels::all()) m[std::to_string(l.number)] = l.createScene;
        return m;
    }();
    return kScreens;
}

}  // namespace

std::string defaultAssetsDir() { return PLAYDAY_ASSETS_DIR; }

bool isStartName(const std::string& s) { return startScreens().count(s) > 0; }

std::function<eng::Scene*()> startScene(const std::string& s) {
    auto it = startScreens().find(s);
    // An unknown name gives the same empty function as the loading screen; isStartName tells the
    // two apart.
    if (it == startScreens().end() || it->second == &lodingscreen::createScene) return {};
    return it->second;
}

Game::Game(Options o) {
    eng::headless::Options h;
    h.assetsRoot = o.assets.empty() ? defaultAssetsDir() : o.assets;
    if (o.adSdk) h.javaMethods = bridge::javaMethods();
    eng::PlatformParts parts = eng::headless::parts(h);
#ifdef PLAYDAY_HAVE_SDL
    if (o.withRenderer) parts.renderer = eng::sdl::softwareRenderer(h.assetsRoot);
#endif
    // The hook comes after the headless parts and the renderer, so it can replace either, but
    // before the trace sink, which is set below in any case.
    if (o.platform) o.platform(parts);
    if (o.traceTo)
        parts.traceSink = std::move(o.traceTo);
    else
        parts.traceSink = [this](const std::string& line) { trace_.push_back(line); };
    engine_ = std::make_unique<eng::Engine>(std::move(parts));
    // The seed and the first scene must be in place before launch() starts the game.
    eng::seedRandom(o.seed);
    AppDelegate::setFirstScene(startScene(o.start));
    android_app_init(nullptr);
    eng::Application::launch();
}

Game::~Game() {
    release_app_delegate();
    // The first scene is set on the class, not on an object, so it would otherwise outlast this
    // game.
    AppDelegate::setFirstScene(nullptr);
    // Reset by hand because trace_ is declared after engine_ and would be destroyed first, while
    // the engine's sink may still write to it.
    engine_.reset();
}

bool Game::run(const std::string& script, const std::string& name) {
    std::vector<Command> cmds;
    // The whole script is parsed before a frame is stepped, and the assignment also clears the
    // failure of an earlier run.
    failure_ = parseScript(script, name, cmds);
    if (failure_) return false;
    ScriptPlayer player(std::move(cmds), name);
    EngineDriver driver;
    while (player.beforeFrame(driver)) eng::director().stepFrame();
    failure_ = player.failure();
    return !failure_;
}

// At 60 frames a second, 0.5 s is 30 frames; 0.01 s gives 0.6 and rounds to 1, while 0.008 s gives
// 0.48 and steps none.
void Game::wait(double seconds) { frames(static_cast<int>(std::lround(seconds * 60))); }
void Game::frames(int n) {
    for (int i = 0; i < n && !ended(); ++i) eng::director().stepFrame();
}
void EngineDriver::queueDown(float x, float y) { eng::director().queueTouchBegan({x, y}); }
void EngineDriver::queueMove(float x, float y) { eng::director().queueTouchMoved({x, y}); }
void EngineDriver::queueUp(float x, float y) { eng::director().queueTouchEnded({x, y}); }
void EngineDriver::queueBack() { eng::director().queueKeyReleased(eng::KeyCode::Back); }
// Unlike touches and keys, the lifecycle calls reach the application at once, without the queue.
void EngineDriver::goBackground() {
    if (auto* app = eng::Application::instance()) app->applicationDidEnterBackground();
}
void EngineDriver::goForeground() {
    if (auto* app = eng::Application::instance()) app->applicationWillEnterForeground();
}

void Game::down(float x, float y) { EngineDriver().queueDown(x, y); }
void Game::move(float x, float y) { EngineDriver().queueMove(x, y); }
void Game::up(float x, float y) { EngineDriver().queueUp(x, y); }
// Steps no frame itself: press and release are queued together, and the caller steps on.
void Game::tap(float x, float y) {
    down(x, y);
    up(x, y);
}
// Takes moves + 2 frames: one after the press, one for each move, one after the release. Fewer
// than one move counts as one, which also keeps the division below from being by zero.
void Game::drag(float x1, float y1, float x2, float y2, int moves) {
    moves = std::max(1, moves);
    down(x1, y1);
    frames(1);
    for (int i = 1; i <= moves; ++i) {
        // With 4 moves from 0 to 100 the points are 25, 50, 75 and 100, so the last move is
        // already at the release point.
        const float k = float(i) / float(moves);
        move(x1 + (x2 - x1) * k, y1 + (y2 - y1) * k);
        frames(1);
    }
    up(x2, y2);
    frames(1);
}
void Game::back() { EngineDriver().queueBack(); }
void Game::background() { EngineDriver().goBackground(); }
void Game::foreground() { EngineDriver().goForeground(); }

bool screenshot(const std::string& file, std::string& why) {
    eng::Renderer* r = eng::Engine::current().parts().renderer.get();
    if (!r) {
        why = "this build has no renderer (configure with the SDL2 desktop platform to take screenshots)";
        return false;
    }
    return r->screenshot(eng::director(), file, why);
}

// The play:: qualifier is needed: the plain name would find this method and call it again without
// end.
bool Game::screenshot(const std::string& file, std::string& error) { return play::screenshot(file, error); }

eng::Scene* Game::scene() const { return eng::director().getRunningScene(); }

std::string Game::screen() const {
    eng::Scene* s = scene();
    return s ? s->screenClass() : std::string();
}

eng::Node* Game::node(const std::string& name) const {
    eng::Scene* s = scene();
    return s ? s->findByName(name) : nullptr;
}

std::vector<std::string> dumpRunningScene(const std::string& name) {
    std::vector<std::string> out;
    eng::Scene* s = eng::director().getRunningScene();
    // An empty name means the whole scene. Without a running scene the root is null too, and the
    // warning below is given.
    const eng::Node* root = !s ? nullptr : name.empty() ? s : s->findByName(name);
    if (root) eng::dumpTree(*root, out);
    else eng::warning("no-node " + eng::quoted(name));
    return out;
}

void traceDump(const std::string& name) {
    for (const std::string& line : dumpRunningScene(name)) eng::trace("node", line.substr(5));  // past "node "
}

bool Game::ended() const { return eng::director().hasEnded(); }
double Game::time() const { return eng::director().gameTime(); }
uint64_t Game::frame() const { return eng::director().frameCount(); }

std::vector<std::string> Game::events(const std::string& event) const {
    std::vector<std::string> out;
    // In "120 2.000 milestone 01-menu" the spaces a, b and c are at 3, 9 and 19, so the event is
    // "milestone" and its arguments "01-menu".
    for (const std::string& line : trace_) {
        // FRAME TIME EVENT ARGS
        const size_t a = line.find(' '), b = a == std::string::npos ? a : line.find(' ', a + 1);
        if (b == std::string::npos) continue;
        const size_t c = line.find(' ', b + 1);
        const std::string ev = line.substr(b + 1, c == std::string::npos ? std::string::npos : c - b - 1);
        // An event without arguments adds an empty string, so the result's size is still the
        // number of such events.
        if (ev == event) out.push_back(c == std::string::npos ? std::string() : line.substr(c + 1));
    }
    return out;
}

}  // namespace play
