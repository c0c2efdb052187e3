// playday - the game: in a window, or headless from a script with a trace.
#include "app/Game_Runner.h"
#include "app/Script.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

constexpr const char* kUsage =
    "usage: playday [--headless] [--script FILE] [--trace OUT] [--seed N]\n"
    "               [--start loading|menu|select|1|2|3|4|5] [--assets DIR] [--no-ad-sdk]\n"
    "  --headless      run without a window, as fast as it goes (scripted play)\n"
    "  --script FILE   play the commands of FILE (see docs/design.md)\n"
    "  --trace OUT     write the trace to OUT instead of standard output\n"
    "  --seed N        seed of the game's random source (default 1)\n"
    "  --start SCREEN  show SCREEN in place of the loading screen\n"
    "  --assets DIR    read pictures, particle files, sounds and font from DIR\n"
    "  --no-ad-sdk     run as if the app had no ad SDK: every JNI lookup fails\n";

int usage(const std::string& why) {
    std::cerr << "playday: " << why << "\n" << kUsage;
    return 2;
}

struct Args {
    bool headless = false, adSdk = true;
    std::string script, traceOut, start = "loading", assets;
    unsigned long long seed = 1;
};

bool parseSeed(const char* s, unsigned long long& out) {
    char* end = nullptr;
    out = std::strtoull(s, &end, 10);
    return *s && *end == '\0' && s[0] != '-';
}

}  // namespace

int main(int argc, char** argv) {
    Args a;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) return nullptr;
            (void)what;
            return argv[++i];
        };
        if (arg == "--headless") a.headless = true;
        else if (arg == "--no-ad-sdk") a.adSdk = false;
        else if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--script" || arg == "--trace" || arg == "--start" || arg == "--assets" || arg == "--seed") {
            const char* v = value(arg.c_str());
            if (!v) return usage(arg + " needs a value");
            if (arg == "--script") a.script = v;
            else if (arg == "--trace") a.traceOut = v;
            else if (arg == "--assets") a.assets = v;
            else if (arg == "--start") {
                if (!play::isStartName(v)) return usage(std::string("unknown screen '") + v + "' for --start");
                a.start = v;
            } else if (!parseSeed(v, a.seed)) {
                return usage(std::string("--seed takes a whole number, not '") + v + "'");
            }
        } else {
            return usage("unknown option '" + arg + "'");
        }
    }

    std::string scriptText;
    if (!a.script.empty()) {
        std::ifstream in(a.script, std::ios::binary);
        if (!in) {
            std::cerr << a.script << ":0: cannot read the script\n";
            return 2;
        }
        std::ostringstream ss;
        ss << in.rdbuf();
        scriptText = ss.str();
    }
    {  // a bad line stops before anything runs
        std::vector<play::Command> cmds;
        std::string error;
        if (!play::parseScript(scriptText, a.script.empty() ? "script" : a.script, cmds, error)) {
            std::cerr << error << '\n';
            return 2;
        }
    }
    if (!a.headless) {
        std::cerr << "playday: this build has no desktop window yet; run with --headless\n";
        return 1;
    }

    std::ofstream traceFile;
    if (!a.traceOut.empty()) {
        traceFile.open(a.traceOut);
        if (!traceFile) {
            std::cerr << "playday: cannot write the trace to " << a.traceOut << "\n";
            return 2;
        }
    }
    play::Options o;
    o.start = a.start;
    o.seed = a.seed;
    o.adSdk = a.adSdk;
    o.assets = a.assets;
    o.echoTrace = false;
    play::Game game(o);
    const bool ok = game.run(scriptText, a.script.empty() ? "script" : a.script);
    std::ostream& out = a.traceOut.empty() ? std::cout : traceFile;
    for (const std::string& line : game.trace()) out << line << '\n';
    if (!ok) {
        std::cerr << game.error() << '\n';
        return 2;
    }
    return 0;
}
