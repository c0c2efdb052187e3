// libFuzzer entry point for the scripted-play parser: any bytes either parse or
// give one "NAME:LINE: reason" error, never a crash, a hang or a leak; what
// parses holds only values the game can take.
#include "app/Script.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<play::Command> cmds;
    const play::Failure f = play::parseScript(text, "fuzz", cmds);
    if (f && f.status != play::Failure::Request) __builtin_trap();  // a bad script is a bad request
    if (f && f.message.empty()) __builtin_trap();                   // failure always says why
    if (f && f.message.rfind("fuzz:", 0) != 0) __builtin_trap();    // and where
    if (f && !cmds.empty()) __builtin_trap();                       // and returns nothing
    for (const play::Command& c : cmds)                             // what parses reaches the game as floats
        for (double v : c.v)
            if (!(std::fabs(v) <= double(FLT_MAX))) __builtin_trap();
    return 0;
}
