// playday - the game: in a window, or headless from a script with a trace;
// --demo plays the whole game by itself, --monkey plays it at random.
//
// The window and headless runs share everything but their frame loop: the
// files are checked and opened once (the script, the trace, the screenshots
// folder), the same player feeds each frame, and every fault is one Failure
// that carries the exit status.
#include "app/Args.h"
#include "app/Demo.h"
#include "app/Failure.h"
#include "app/Game_Runner.h"
#include "app/Monkey.h"
#include "app/Player.h"
#include "app/Script.h"
#include "kit/AdBridge.h"
#include "shell/AppDelegate.h"
#include "shell/Levels.h"

#include <engine_headless/headless.h>
#ifdef PLAYDAY_HAVE_SDL
#include <engine_sdl/desktop.h>
#endif

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <unistd.h>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include <stdlib.h>
#include <unistd.h>

namespace {

using play::Failure;

constexpr const char* kUsage =
    "usage: playday [--headless] [--script FILE] [--trace OUT] [--seed N]\n"
    "               [--start loading|menu|select|1|2|3|4|5] [--assets DIR] [--no-ad-sdk]\n"
    "               [--demo [--screenshots DIR]] [--monkey EVENTS] [--keep-open]\n"
    "  --headless        run without a window, as fast as it goes\n"
    "  --script FILE     play the commands of FILE (one a line: wait, tap, drag, back, dump, ...)\n"
    "  --trace OUT       write the trace to OUT (a headless script's: standard output by default)\n"
    "  --seed N          seed of the game's random source (default 1)\n"
    "  --start SCREEN    show SCREEN in place of the loading screen\n"
    "  --assets DIR      read pictures, particle files, sounds and font from DIR\n"
    "  --no-ad-sdk       run as if the app had no ad SDK: every JNI lookup fails\n"
    "  --demo            play the whole game by itself, every level to its end\n"
    "  --screenshots DIR with --demo: a PNG of each milestone, named in order\n"
    "  --monkey EVENTS   headless: a seeded random player for EVENTS events, checking the game's invariants\n"
    "  --keep-open       in the window: once the script or the demo is over, leave the game to the player\n";

// Returns the status rather than exiting, so main() can write `return usage(...)` at the spot
// where an argument turns out bad.
int usage(const std::string& why) {
    std::cerr << "playday: " << why << "\n" << kUsage;
    return Failure::Request;
}

using play::Args;

// Serves the headless and monkey runs. runWindow() does not use it and applies the same four
// settings to the engine itself, so a new game option has to be added in both places.
play::Options gameOptions(const Args& a) {
    play::Options o;
    o.start = a.start;
    o.seed = a.seed;
    o.adSdk = a.adSdk;
    o.assets = a.assets;
    return o;
}

// Reads errno as it stands, so call it right after the operation that failed, before another
// library call can change it.
std::string lastError() { return std::error_code(errno, std::generic_category()).message(); }

// ---------------------------------------------------------------- stopping
// SIGTERM and SIGINT stop a run between two frames, so that its trace ends whole
// with an end line that says why; a second one ends the process at once.
volatile std::sig_atomic_t g_stopSignal = 0;

extern "C" void onStopSignal(int sig) {
    if (g_stopSignal) {
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    g_stopSignal = sig;
}

// Installed before the window's library starts: it keeps handlers it finds in place.
void stopOnSignals() {
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGTERM, SIGINT}) sigaction(sig, &sa, nullptr);
}

bool stopAsked() { return g_stopSignal != 0; }

const char* signalName(int sig) { return sig == SIGTERM ? "SIGTERM" : sig == SIGINT ? "SIGINT" : "a signal"; }

// The status a run stopped by a signal ends with, as a shell reports it.
int signalStatus(int sig) { return 128 + sig; }

// The end line of a run stopped from outside, while the game still traces.
void traceStop() {
    eng::trace("end", std::string("signal=") + signalName(g_stopSignal) + " status=" + std::to_string(signalStatus(g_stopSignal)));
}

// ---------------------------------------------------------------- the files
// The trace, a file or standard output: each line is written whole as it is made
// (one write, nothing held back: a process killed between two lines leaves whole
// lines), and the first write that fails is kept (the run then stops, with exit
// status 1, and says why first).
class TraceOut {
public:
    ~TraceOut() {
        if (fd_ > STDOUT_FILENO) ::close(fd_);
    }
    Failure open(const std::string& path) {
        name_ = path.empty() ? "standard output" : path;
        if (path.empty()) {
            fd_ = STDOUT_FILENO;
            return {};
        }
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd_ < 0) return Failure::request("playday: cannot write the trace to " + path + ": " + lastError());
        return {};
    }
    void line(const std::string& l) {
        if (fd_ < 0 || failure_) return;
        std::string whole;
        whole.reserve(l.size() + 1);
        whole.append(l).push_back('\n');
        for (size_t done = 0; done < whole.size();) {
            const ssize_t n = ::write(fd_, whole.data() + done, whole.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return fail();
            done += static_cast<size_t>(n);
        }
    }
    Failure finish() {
        if (fd_ > STDOUT_FILENO) {
            if (::close(fd_) != 0 && !failure_) fail();
            fd_ = -1;
        }
        return failure_;
    }
    bool failed() const { return bool(failure_); }

private:
    void fail() {
        const int e = errno;
        failure_ = Failure::play("playday: cannot write the trace to " + name_ + (e ? ": " + lastError() : ""));
    }
    std::string name_;
    int fd_ = -1;
    Failure failure_;
};

// The trace's failure is the cause of what went wrong after it: said first.
Failure traceFirst(TraceOut* trace, Failure rest) {
    Failure f = trace ? trace->finish() : Failure{};
    if (!f) return rest;
    if (rest && !rest.message.empty()) f.message += "\n" + rest.message;
    return f;
}

// What the options name, checked and opened before anything plays, the same way
// for the window and headless.
struct Prepared {
    std::vector<play::Command> commands;
    // Empty when no trace is wanted. It is filled in place and later used by pointer, so the
    // Prepared must outlive the game that writes to it.
    std::optional<TraceOut> trace;
};

// A folder files can be made in: one is made and taken away again.
bool writableFolder(const std::string& dir, std::string& why) {
    std::string probe = dir + "/.playday-XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) return why = lastError(), false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

Failure prepare(const Args& a, Prepared& p) {
    if (!a.assets.empty()) {
        std::error_code ec;
        const auto kind = std::filesystem::status(a.assets, ec).type();
        if (kind == std::filesystem::file_type::not_found)
            return Failure::request("playday: the assets folder " + a.assets + " does not exist");
        if (kind != std::filesystem::file_type::directory)
            return Failure::request("playday: --assets names " + a.assets + ", which is not a folder");
    }
    // The trace is made empty when it is opened: it must not be the script it plays (a link to it included).
    if (!a.script.empty() && !a.traceOut.empty()) {
        std::error_code ec;
        if (std::filesystem::equivalent(a.script, a.traceOut, ec))
            return Failure::request("playday: --trace " + a.traceOut + " is the script itself: it would be overwritten");
    }
    if (!a.script.empty()) {
        std::string text;
        if (Failure f = play::readScript(a.script, text)) return f;
        if (Failure f = play::parseScript(text, a.script, p.commands)) return f;  // a bad line stops before anything runs
    }
    if (!a.screenshots.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(a.screenshots, ec);
        if (!ec && !std::filesystem::is_directory(a.screenshots, ec)) ec = std::make_error_code(std::errc::not_a_directory);
        if (ec) return Failure::request("playday: cannot make the screenshots folder " + a.screenshots + ": " + ec.message());
        // Found now rather than after the whole tour.
        if (std::string why; !writableFolder(a.screenshots, why))
            return Failure::request("playday: cannot write in the screenshots folder " + a.screenshots + ": " + why);
    }
    // Headless, a script's trace goes to standard output unless --trace names a file.
    const bool toStdout = a.headless && !a.demo && a.monkey < 0;
    if (!a.traceOut.empty() || toStdout) {
        p.trace.emplace();
        if (Failure f = p.trace->open(a.traceOut)) return f;
    }
    return {};
}

// ---------------------------------------------------------------- what plays
// The player the options choose, and how its run went: the demo's summary, what
// it did not do and a screenshot that could not be written.
class Player {
public:
    Player(const Args& a, std::vector<play::Command> commands) : args_(a), play_(options(a, std::move(commands))) {}

    bool beforeFrame() { return play_.beforeFrame(); }

    // Call it while the game is alive: for a demo it asks the director for the time played. `wall`
    // is the real time of the run in seconds.
    Failure finish(double wall) {
        Failure f = play_.scriptFailure();
        // shots_ can be skipped here because main() refuses --screenshots without --demo.
        if (!play_.demo()) return f;
        const play::DemoReport& report = play_.report();
        const double played = eng::director().gameTime();
        // 600 s of play in 12 s prints as 50x; a wall time of zero prints 0x instead of dividing
        // by it.
        std::fprintf(stderr, "demo: %zu milestones, skating %d/%d runs won, %.1f s of play in %.2f s (%.0fx real time)\n",
                     report.milestones.size(), report.skatingWins, report.skatingRuns, played, wall,
                     wall > 0 ? played / wall : 0.0);
        std::string failures;
        // The newline goes before each line but the first, so "a" and "b" become "a\nb" with none
        // left at the end; main() adds the last one.
        for (const std::string& line : play_.demoFailures()) failures += (failures.empty() ? "" : "\n") + line;
        if (!failures.empty()) f.keepFirst(Failure::play(failures));
        f.keepFirst(shots_);
        return f;
    }

private:
    // Runs while play_ is still being built, so it must not touch play_. The milestone callback
    // keeps `this`, so a Player must not be copied or moved afterwards.
    play::PlayerOptions options(const Args& a, std::vector<play::Command> commands) {
        play::PlayerOptions o;
        o.demo = a.demo;
        o.script = a.script;
        o.commands = std::move(commands);
        o.seed = a.seed;
        if (!a.screenshots.empty())
            o.onMilestone = [this](const std::string& name) {
                std::string why;
                const std::string file = args_.screenshots + "/" + name + ".png";
                // A failed picture does not stop the tour; the failure waits in shots_ until
                // finish().
                if (!play::screenshot(file, why)) shots_.keepFirst(Failure::play("demo: screenshot " + file + ": " + why));
            };
        return o;
    }

    const Args& args_;
    // Declared before play_, so it is built before and destroyed after the member whose callback
    // writes to it.
    Failure shots_;
    play::Player play_;
};

// The steady clock does not jump when the system time is changed during a run.
double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// ---------------------------------------------------------------- headless
Failure runHeadless(const Args& a, Prepared& p) {
    play::Options o = gameOptions(a);
    TraceOut* trace = p.trace ? &*p.trace : nullptr;
    if (trace) o.traceTo = [trace](const std::string& line) { trace->line(line); };
    else o.traceTo = [](const std::string&) {};  // nobody reads it: it is not held either
    Failure f;
    stopOnSignals();
    {
        play::Game game(o);
        Player player(a, std::move(p.commands));
        const auto t0 = std::chrono::steady_clock::now();
        // The demo stops when the game ends; a script plays its every line (a dump after the end still says what is left).
        while (!stopAsked() && !(trace && trace->failed()) && player.beforeFrame() && !(a.demo && game.ended()))
            eng::director().stepFrame();
        if (stopAsked()) traceStop();
        else f = player.finish(secondsSince(t0));
    }
    return traceFirst(trace, std::move(f));  // once the game is gone: its last lines are in
}

Failure runMonkey(const Args& a) {
    const auto t0 = std::chrono::steady_clock::now();
    const play::MonkeyResult r = play::runMonkey(gameOptions(a), a.monkey, a.seed);
    std::printf("monkey seed %llu: %ld events, %ld frames (%.0f s of play), %ld launches, in %.1f s; screens: %s; "
                "deepest juice step %d, most coins %d, categories unlocked %d of %zu\n",
                a.seed, r.events, r.frames, double(r.frames) * eng::kFrameSeconds, r.launches, secondsSince(t0), r.screens.c_str(),
                r.deepestJuiceStep, r.mostCoins, r.unlocked, levels::unlockFlags().size());
    auto cats = [](int level) { return levels::level(level).dressUp->categories.size(); };
    std::printf("monkey seed %llu: level ends reached: makeup %ld (most dressed %d of %zu), dress-up %ld (%d of %zu), "
                "juice %ld, skate dress-up %ld (%d of %zu), skating wins %ld; %ld screens played aimed\n",
                a.seed, r.levelEnds[1], r.mostDressed[1], cats(1), r.levelEnds[2], r.mostDressed[2], cats(2), r.levelEnds[3],
                r.levelEnds[4], r.mostDressed[4], cats(4), r.levelEnds[5], r.aimedVisits);
    for (const auto& [events, kib] : r.resident)
        std::printf("monkey seed %llu: resident memory after %ld events: %ld KiB\n", a.seed, events, kib);
    if (r.ok) return {};
    std::printf("monkey seed %llu: invariant broken at event %ld: %s\n", a.seed, r.failedAt, r.broken.c_str());
    std::printf("# replay: playday --headless --seed %llu --start %s --script FILE, with FILE:\n%s", a.seed,
                a.start.c_str(), r.replay.c_str());
    std::fflush(stdout);
    return Failure::play("monkey seed " + std::to_string(a.seed) + ": invariant broken at event " + std::to_string(r.failedAt));
}

// ---------------------------------------------------------------- the window
#ifdef PLAYDAY_HAVE_SDL
Failure runWindow(const Args& a, Prepared& p) {
    stopOnSignals();
    eng::sdl::DesktopOptions d;
    d.assetsRoot = a.assets.empty() ? play::defaultAssetsDir() : a.assets;
    // The trace's end, and why, before the process ends (the lines before are written already).
    d.onDisplayLost = [] {
        eng::trace("end", "display-lost status=1");
        std::cerr << "playday: the connection to the display was lost; the game cannot go on\n";
    };
    eng::PlatformParts parts = eng::sdl::desktopParts(d);
    parts.jni = eng::headless::recordingJni(a.adSdk ? bridge::javaMethods() : std::vector<eng::JavaMethod>{});
    TraceOut* trace = p.trace ? &*p.trace : nullptr;
    if (trace) parts.traceSink = [trace](const std::string& line) { trace->line(line); };
    auto engine = std::make_unique<eng::Engine>(std::move(parts));
    eng::seedRandom(a.seed);
    AppDelegate::setFirstScene(play::startScene(a.start));
    android_app_init(nullptr);
    if (!eng::Application::launch()) return Failure::play("playday: the game did not start");

    Player player(a, std::move(p.commands));
    const bool played = a.demo || !a.script.empty();
    bool playing = played;
    const auto t0 = std::chrono::steady_clock::now();
    const int status = eng::sdl::runWindowLoop([&] {
        if (stopAsked() || (trace && trace->failed())) return false;
        if (playing) playing = player.beforeFrame();
        return playing || !played || a.keepOpen;
    });
    Failure f = status ? Failure::play("playday: the window closed before the game could be played") : Failure{};
    if (stopAsked()) {
        traceStop();
    } else {
        // Closed while a script still had lines to play: not a run that went well.
        if (playing && !a.demo && !(trace && trace->failed()))
            f.keepFirst(Failure::play("playday: the window was closed before the script " + a.script + " ended"));
        f.keepFirst(player.finish(secondsSince(t0)));
    }
    release_app_delegate();
    AppDelegate::setFirstScene(nullptr);
    engine.reset();
    return traceFirst(trace, std::move(f));  // once the game is gone: its last lines are in
}
#endif

Failure run(const Args& a, const std::string& program) {
    Prepared p;
    if (Failure f = prepare(a, p)) return f;
    if (a.headless) return a.monkey > 0 ? runMonkey(a) : runHeadless(a, p);
#ifdef PLAYDAY_HAVE_SDL
    std::string why;
    if (eng::sdl::displayAvailable(why)) return runWindow(a, p);
    return Failure::play("playday: no window can be opened here (" + why +
                         ").\nPlay it headless instead, e.g.: " + program + " --headless --demo --screenshots shots");
#else
    return Failure::play("playday: this build has no desktop window (SDL2 was not found when it was configured).\n"
                         "Play it headless instead, e.g.: " + program + " --headless --demo");
#endif
}

}  // namespace

int main(int argc, char** argv) {
    Args a;
    std::string why;
    if (!play::readArgs(argc, argv, play::ArgsFrom::CommandLine, a, why)) return usage(why);
    if (a.help) {
        std::cout << kUsage;
        return 0;
    }
    const std::string program = argc > 0 && argv[0] && *argv[0] ? argv[0] : "playday";  // for hints that must run as typed
    const Failure f = run(a, program);
    if (f && !f.message.empty()) std::cerr << f.message << '\n';
    if (stopAsked()) {
        std::cerr << "playday: stopped by " << signalName(g_stopSignal) << '\n';
        return signalStatus(g_stopSignal);
    }
    return f.status;
}
