// Args.h - the one reader of playday's options, for the command line and for the
// page (whose query parameters the page passes on as the same arguments). Each
// refusal is one line that names the option as its reader writes it: "--seed"
// on the command line, "seed" in the page's address.
#pragma once

#include <string>

namespace play {

enum class ArgsFrom { CommandLine, Page };

struct Args {
    bool headless = false, adSdk = true, demo = false, keepOpen = false, fast = false, help = false;
    long monkey = -1;
    std::string script, traceOut, start = "loading", assets, screenshots;
    unsigned long long seed = 1;
};

// Reads argv[1..argc) into `a`; false with the reason (no "playday: " before it)
// when an option is unknown, lacks its value, has a bad one or does not go with
// another. The page takes --start, --seed, --script, --demo, --no-ad-sdk and
// --fast; the command line all but --fast.
bool readArgs(int argc, const char* const* argv, ArgsFrom from, Args& a, std::string& why);

}  // namespace play
