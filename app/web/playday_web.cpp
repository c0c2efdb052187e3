// The game as a web page: the page (index.html) reads its query parameters into
// the arguments below, fetches the script (when one is named) into the page's
// files, and starts this. It plays the game through the scripted-play runner, as
// headless does, on the web platform's backends and the page's animation frames.
//
//   --start loading|menu|select|1..5   --seed N   --script NAME   --demo
//   --no-ad-sdk   --fast
#include "app/Game_Runner.h"
#include "app/Player.h"
#include "app/Script.h"

#include <engine_web/web.h>

#include <emscripten/emscripten.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

constexpr const char* kScriptFile = "/play/script";  // where the page puts the fetched script
constexpr const char* kAssets = "/assets";

struct Args {
    std::string start = "loading", script;
    unsigned long long seed = 1;
    bool demo = false, adSdk = true, fast = false;
};

bool parse(int argc, char** argv, Args& a, std::string& why) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--demo") a.demo = true;
        else if (arg == "--no-ad-sdk") a.adSdk = false;
        else if (arg == "--fast") a.fast = true;
        else if ((arg == "--start" || arg == "--seed" || arg == "--script") && i + 1 < argc) {
            const char* v = argv[++i];
            if (arg == "--script") a.script = v;
            else if (arg == "--seed") {
                if (!play::parseWhole(v, a.seed)) return why = std::string("seed takes a whole number, not '") + v + "'", false;
            } else {
                if (!play::isStartName(v)) return why = std::string("unknown screen '") + v + "' for start", false;
                a.start = v;
            }
        } else {
            return why = "unknown parameter '" + arg + "'", false;
        }
    }
    if (a.demo && !a.script.empty()) return why = "demo plays by itself: no script with it", false;
    return true;
}

bool readFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return true;
}

// Everything lives as long as the page.
play::Game* g_game = nullptr;
play::Player* g_player = nullptr;

void stop(const std::string& why) {
    eng::web::publishError(why);
    eng::web::publishEnded();
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* playday_screenshot() {
    static std::string url;
    url = eng::web::screenshotDataUrl();
    return url.c_str();
}

int main(int argc, char** argv) {
    Args a;
    std::string why;
    if (!parse(argc, argv, a, why)) {
        stop("playday: " + why);
        return 0;
    }
    std::vector<play::Command> commands;
    if (!a.script.empty()) {
        std::string text;
        if (!readFile(kScriptFile, text)) {
            stop(a.script + ":0: cannot read the script");
            return 0;
        }
        if (play::Failure f = play::parseScript(text, a.script, commands)) {  // a bad line stops before anything runs
            stop(f.message);
            return 0;
        }
    }

    play::Options o;
    o.start = a.demo ? "loading" : a.start;
    o.seed = a.seed;
    o.adSdk = a.adSdk;
    o.assets = kAssets;
    o.platform = [](eng::PlatformParts& p) {
        eng::web::WebOptions w;
        w.assetsRoot = kAssets;
        eng::web::install(p, w);
    };
    o.traceTo = eng::web::publishTrace;
    g_game = new play::Game(o);

    play::PlayerOptions p;
    p.demo = a.demo;
    p.script = a.script;
    p.commands = std::move(commands);
    p.seed = a.seed;
    g_player = new play::Player(std::move(p));
    // As headless: a script plays its every line; the demo, and the player's own game, stop when the game ends.
    auto beforeFrame = [] { return g_player->beforeFrame() && (g_player->scripted() || !g_game->ended()); };
    auto onEnd = [] {
        if (g_player->scriptFailure()) eng::web::publishError(g_player->scriptFailure().message);
        for (const std::string& line : g_player->demoFailures()) eng::web::publishError(line);
        eng::web::publishEnded();
        if (!g_player->scripted() && !g_player->demo()) eng::web::offerFreshGame();  // the player left the game
    };
    eng::web::LoopOptions loop;
    loop.fast = a.fast;
    eng::web::runPageLoop(std::move(beforeFrame), std::move(onEnd), loop);
    return 0;
}
