/*
 * Turns an argument list into an Args record. The loop reads the arguments left to right, then the
 * tests after it refuse options that do not go together, whatever their order. The first fault
 * ends the reading with its reason in why, and options read before it stay written in a. A help
 * request returns at once, so later arguments and those tests are skipped.
 */
#include "app/Args.h"

#include "app/Game_Runner.h"
#include "app/Player.h"

#include <cstring>

namespace play {

namespace {

// Picks the message for a seed that did not parse: digits alone are reported as too large,
// anything else, the empty string included, as no whole number.
bool digitsOnly(const char* s) {
    if (!*s) return false;
    for (; *s; ++s)
        if (*s < '0' || *s > '9') return false;
    return true;
}

}  // namespace

bool readArgs(int argc, const char* const* argv, ArgsFrom from, Args& a, std::string& why) {
    const bool page = from == ArgsFrom::Page;
    // An option as the player typed it: "--seed" on the command line, "seed" in the address.
    auto named = [page](const std::string& arg) { return page ? arg.substr(2) : arg; };
    // The comma expression stores the reason and yields false, so a refusal is one return
    // statement.
    auto refuse = [&why](std::string w) { return why = std::move(w), false; };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool valued = arg == "--script" || arg == "--seed" || arg == "--start" ||
                            (!page && (arg == "--trace" || arg == "--assets" || arg == "--screenshots" || arg == "--monkey"));
        if (arg == "--demo") a.demo = true;
        else if (arg == "--no-ad-sdk") a.adSdk = false;
        else if (page && arg == "--fast") a.fast = true;
        else if (!page && arg == "--headless") a.headless = true;
        else if (!page && arg == "--keep-open") a.keepOpen = true;
        else if (!page && (arg == "--help" || arg == "-h")) return a.help = true;
        else if (valued) {
            if (i + 1 >= argc) return refuse(named(arg) + " needs a value");
            // Stepping i here keeps the loop from reading the value as an option. The value is
            // taken as it stands, even when it starts with dashes.
            const char* v = argv[++i];
            unsigned long long n = 0;
            if (arg == "--script") a.script = v;
            else if (arg == "--trace") a.traceOut = v;
            else if (arg == "--assets") a.assets = v;
            else if (arg == "--screenshots") a.screenshots = v;
            else if (arg == "--start") {
                if (!isStartName(v)) return refuse(std::string("unknown screen '") + v + "' for " + named(arg));
                a.start = v;
            } else if (arg == "--seed") {
                if (!parseWhole(v, a.seed)) {
                    if (digitsOnly(v))
                        return refuse(named(arg) + " " + v + " is too large: at most 18446744073709551615");
                    return refuse(named(arg) + " takes a whole number, not '" + v + "'");
                }
            } else {
                if (!parseWhole(v, n) || n == 0 || n > 1000000000ull)
                    return refuse("--monkey takes a number of events from 1 to 1000000000, not '" + std::string(v) + "'");
                // The range check above makes n fit even a 32-bit long. Without the option monkey
                // stays -1, so the tests below ask for > 0.
                a.monkey = long(n);
            }
        } else {
            return refuse(std::string(page ? "unknown parameter '" : "unknown option '") + named(arg) + "'");
        }
    }
    if (a.demo && a.monkey > 0) return refuse("--demo plays by itself: no --script or --monkey with it");
    if (a.demo && !a.script.empty())
        return refuse(page ? "demo plays by itself: no script with it" : "--demo plays by itself: no --script or --monkey with it");
    // Only the text is compared, so an explicit --start loading passes like the default.
    if (!page && a.demo && a.start != "loading") return refuse("--demo tours the game from the loading screen: no --start with it");
    if (a.monkey > 0 && !a.script.empty()) return refuse("--monkey plays by itself: no --script with it");
    if (a.monkey > 0 && !a.traceOut.empty())
        return refuse("--monkey writes no trace: its report, and a script that replays a broken invariant, go to standard output");
    if (a.monkey > 0 && !a.headless) return refuse("--monkey plays headless: add --headless");
    if (a.keepOpen && a.headless) return refuse("--keep-open is for the window: not with --headless");
    if (!a.screenshots.empty() && !a.demo) return refuse("--screenshots goes with --demo");
    return true;
}

}  // namespace play
