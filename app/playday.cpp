// playday - the game: in a window, or headless from a script with a trace;
// --demo plays the whole game by itself, --monkey plays it at random.
#include "app/Demo.h"
#include "app/Game_Runner.h"
#include "app/Monkey.h"
#include "app/Script.h"
#include "shell/AdBridge.h"
#include "shell/AppDelegate.h"

#include <engine_headless/headless.h>
#ifdef PLAYDAY_HAVE_SDL
#include <engine_sdl/desktop.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

constexpr const char* kUsage =
    "usage: playday [--headless] [--script FILE] [--trace OUT] [--seed N]\n"
    "               [--start loading|menu|select|1|2|3|4|5] [--assets DIR] [--no-ad-sdk]\n"
    "               [--demo [--screenshots DIR]] [--monkey EVENTS]\n"
    "  --headless        run without a window, as fast as it goes\n"
    "  --script FILE     play the commands of FILE (one a line: wait, tap, drag, back, dump, ...)\n"
    "  --trace OUT       write the trace to OUT (headless: standard output by default)\n"
    "  --seed N          seed of the game's random source (default 1)\n"
    "  --start SCREEN    show SCREEN in place of the loading screen\n"
    "  --assets DIR      read pictures, particle files, sounds and font from DIR\n"
    "  --no-ad-sdk       run as if the app had no ad SDK: every JNI lookup fails\n"
    "  --demo            play the whole game by itself, every level to its end\n"
    "  --screenshots DIR with --demo: a PNG of each milestone, named in order\n"
    "  --monkey EVENTS   a seeded random player for EVENTS events, checking the game's invariants\n";

int usage(const std::string& why) {
    std::cerr << "playday: " << why << "\n" << kUsage;
    return 2;
}

struct Args {
    bool headless = false, adSdk = true, demo = false;
    long monkey = -1;
    std::string script, traceOut, start = "loading", assets, screenshots;
    unsigned long long seed = 1;
};

bool parseWhole(const char* s, unsigned long long& out) {
    if (!*s || *s == '-') return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtoull(s, &end, 10);
    return errno == 0 && *end == '\0';
}

bool readFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return true;
}

play::Options gameOptions(const Args& a) {
    play::Options o;
    o.start = a.start;
    o.seed = a.seed;
    o.adSdk = a.adSdk;
    o.assets = a.assets;
    return o;
}

// ---------------------------------------------------------------- headless
int runDemoHeadless(const Args& a, std::ostream* trace) {
    play::Options o = gameOptions(a);
    o.start = "loading";
    play::Game game(o);
    play::DemoReport report;
    play::DemoOptions d;
    d.seed = a.seed;
    int shot = 0;
    std::string shotError;
    if (!a.screenshots.empty()) {
        std::filesystem::create_directories(a.screenshots);
        d.onMilestone = [&](const std::string& name) {
            std::string why;
            if (!game.screenshot(a.screenshots + "/" + name + ".png", why) && shotError.empty()) shotError = why;
            ++shot;
        };
    }
    const auto t0 = std::chrono::steady_clock::now();
    play::StepsDriver driver(play::demoTour(d, report));
    while (driver.beforeFrame() && !game.ended()) game.frames(1);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (trace)
        for (const std::string& line : game.trace()) *trace << line << '\n';
    std::fprintf(stderr, "demo: %zu milestones, skating %d/%d runs won, %.1f s of play in %.2f s (%.0fx real time)\n",
                 report.milestones.size(), report.skatingWins, report.skatingRuns, game.time(), wall,
                 wall > 0 ? game.time() / wall : 0.0);
    if (!shotError.empty()) std::fprintf(stderr, "demo: screenshots: %s\n", shotError.c_str());
    for (const std::string& f : report.failures) std::fprintf(stderr, "demo: %s\n", f.c_str());
    return report.ok() && shotError.empty() ? 0 : 1;
}

int runMonkeyHeadless(const Args& a) {
    const auto t0 = std::chrono::steady_clock::now();
    const play::MonkeyResult r = play::runMonkey(gameOptions(a), a.monkey, a.seed);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("monkey seed %llu: %ld events, %ld frames (%.0f s of play), %ld launches, in %.1f s; screens: %s; "
                "deepest juice step %d, most coins %d, categories unlocked %d of 12\n",
                a.seed, r.events, r.frames, double(r.frames) / 60.0, r.launches, wall, r.screens.c_str(),
                r.deepestJuiceStep, r.mostCoins, r.unlocked);
    if (r.ok) return 0;
    std::printf("monkey seed %llu: invariant broken at event %ld: %s\n", a.seed, r.failedAt, r.broken.c_str());
    std::printf("# replay: playday --headless --seed %llu --start %s --script FILE, with FILE:\n%s", a.seed,
                a.start.c_str(), r.replay.c_str());
    return 1;
}

int runScriptHeadless(const Args& a, const std::string& scriptText, std::ostream* trace) {
    play::Game game(gameOptions(a));
    const bool ok = game.run(scriptText, a.script.empty() ? "script" : a.script);
    if (trace)
        for (const std::string& line : game.trace()) *trace << line << '\n';
    if (!ok) {
        std::cerr << game.error() << '\n';
        return game.error().find(": screenshot ") != std::string::npos ? 1 : 2;
    }
    return 0;
}

// ---------------------------------------------------------------- the window
#ifdef PLAYDAY_HAVE_SDL
int runWindow(const Args& a, const std::string& scriptText) {
    eng::sdl::DesktopOptions d;
    d.assetsRoot = a.assets.empty() ? play::defaultAssetsDir() : a.assets;
    eng::PlatformParts parts = eng::sdl::desktopParts(d);
    parts.jni = eng::headless::recordingJni(a.adSdk ? bridge::javaMethods() : std::vector<eng::JavaMethod>{});
    std::ofstream traceFile;
    if (!a.traceOut.empty()) {
        traceFile.open(a.traceOut);
        parts.traceSink = [&traceFile](const std::string& line) { traceFile << line << '\n'; };
    }
    eng::Engine engine(std::move(parts));
    eng::seedRandom(a.seed);
    AppDelegate::setFirstScene(play::startScene(a.start));
    android_app_init(nullptr);
    if (!eng::Application::launch()) return 1;

    std::vector<play::Command> cmds;
    std::string error;
    play::parseScript(scriptText, a.script, cmds, error);
    play::ScriptPlayer player(std::move(cmds));
    struct WindowDriver : play::Driver {
        void queueDown(float x, float y) override { eng::director().queueTouchBegan({x, y}); }
        void queueMove(float x, float y) override { eng::director().queueTouchMoved({x, y}); }
        void queueUp(float x, float y) override { eng::director().queueTouchEnded({x, y}); }
        void queueBack() override { eng::director().queueKeyReleased(eng::KeyCode::Back); }
        void goBackground() override { eng::Application::instance()->applicationDidEnterBackground(); }
        void goForeground() override { eng::Application::instance()->applicationWillEnterForeground(); }
        void dumpNodes(const std::string& name) override { play::traceDump(name); }
        bool takeScreenshot(const std::string& file, std::string& why) override {
            eng::Renderer* r = eng::Engine::current().parts().renderer.get();
            return r && r->screenshot(eng::director(), file, why);
        }
    } driver;
    play::DemoReport report;
    play::DemoOptions demo;
    demo.seed = a.seed;
    play::StepsDriver tour(play::demoTour(demo, report));
    bool scripting = !a.script.empty();
    // The demo closes the window once its tour is over; a script leaves the game to the player.
    const int status = eng::sdl::runWindowLoop([&] {
        if (a.demo) return tour.beforeFrame();
        if (scripting) scripting = player.beforeFrame(driver);
        return true;
    });
    release_app_delegate();
    for (const std::string& f : report.failures) std::fprintf(stderr, "demo: %s\n", f.c_str());
    return status;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    Args a;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--headless") a.headless = true;
        else if (arg == "--no-ad-sdk") a.adSdk = false;
        else if (arg == "--demo") a.demo = true;
        else if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--script" || arg == "--trace" || arg == "--start" || arg == "--assets" || arg == "--seed" ||
                   arg == "--screenshots" || arg == "--monkey") {
            if (i + 1 >= argc) return usage(arg + " needs a value");
            const char* v = argv[++i];
            unsigned long long n = 0;
            if (arg == "--script") a.script = v;
            else if (arg == "--trace") a.traceOut = v;
            else if (arg == "--assets") a.assets = v;
            else if (arg == "--screenshots") a.screenshots = v;
            else if (arg == "--start") {
                if (!play::isStartName(v)) return usage(std::string("unknown screen '") + v + "' for --start");
                a.start = v;
            } else if (arg == "--seed") {
                if (!parseWhole(v, a.seed)) return usage(std::string("--seed takes a whole number, not '") + v + "'");
            } else {
                if (!parseWhole(v, n) || n == 0 || n > 1000000000ull)
                    return usage(std::string("--monkey takes a number of events from 1 to 1000000000, not '") + v + "'");
                a.monkey = long(n);
            }
        } else {
            return usage("unknown option '" + arg + "'");
        }
    }
    if (a.demo && (a.monkey > 0 || !a.script.empty())) return usage("--demo plays by itself: no --script or --monkey with it");
    if (!a.screenshots.empty() && !a.demo) return usage("--screenshots goes with --demo");

    std::string scriptText;
    if (!a.script.empty()) {
        if (!readFile(a.script, scriptText)) {
            std::cerr << a.script << ":0: cannot read the script\n";
            return 2;
        }
        std::vector<play::Command> cmds;
        std::string error;
        if (!play::parseScript(scriptText, a.script, cmds, error)) {  // a bad line stops before anything runs
            std::cerr << error << '\n';
            return 2;
        }
    }

    if (!a.headless) {
#ifdef PLAYDAY_HAVE_SDL
        std::string why;
        if (eng::sdl::displayAvailable(why)) return runWindow(a, scriptText);
        std::cerr << "playday: no window can be opened here (" << why << ").\n"
                  << "Play it headless instead, e.g.: playday --headless --demo --screenshots shots\n";
        return 1;
#else
        std::cerr << "playday: this build has no desktop window (SDL2 was not found when it was configured).\n"
                  << "Play it headless instead, e.g.: playday --headless --demo\n";
        return 1;
#endif
    }

    std::ofstream traceFile;
    std::ostream* trace = &std::cout;
    if (!a.traceOut.empty()) {
        traceFile.open(a.traceOut);
        if (!traceFile) {
            std::cerr << "playday: cannot write the trace to " << a.traceOut << "\n";
            return 2;
        }
        trace = &traceFile;
    }
    if (a.monkey > 0) return runMonkeyHeadless(a);
    if (a.demo) return runDemoHeadless(a, a.traceOut.empty() ? nullptr : trace);
    return runScriptHeadless(a, scriptText, trace);
}
