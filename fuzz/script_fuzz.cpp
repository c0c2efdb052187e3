// libFuzzer entry point for the scripted-play parser: any bytes either parse or
// give one "NAME:LINE: reason" error, never a crash, a hang or a leak.
#include "app/Script.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<play::Command> cmds;
    std::string error;
    const bool ok = play::parseScript(text, "fuzz", cmds, error);
    if (!ok && error.empty()) __builtin_trap();                // failure always says why
    if (!ok && error.rfind("fuzz:", 0) != 0) __builtin_trap();  // and where
    if (!ok && !cmds.empty()) __builtin_trap();                 // and returns nothing
    return 0;
}
