// The game as a web page: the page (index.html) passes its query parameters on as
// arguments, read by the one option reader (app/Args.h), fetches the script (when
// one is named) into the page's files, and starts this. It plays the game through the scripted-play runner, as
// headless does, on the web platform's backends and the page's animation frames.
//
//   --start loading|menu|select|1..5   --seed N   --script NAME   --demo
//   --no-ad-sdk   --fast
#include "app/Args.h"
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

// Nothing can play: the line goes to the trace and the console, and the page says it.
void stop(const std::string& why) {
    eng::web::publishError(why);
    EM_ASM({ if (window.playday && window.playday.refused) window.playday.refused(UTF8ToString($0)); }, why.c_str());
    eng::web::publishEnded();
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* playday_screenshot() {
    static std::string url;
    url = eng::web::screenshotDataUrl();
    return url.c_str();
}

int main(int argc, char** argv) {
    play::Args a;
    std::string why;
    if (!play::readArgs(argc, argv, play::ArgsFrom::Page, a, why)) {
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
