// module.h - the desktop platform as a module a program opens when it first needs
// a window or a drawn picture: one C entry point hands out the functions of
// desktop.h. The module leaves the engine's own symbols to the program that opens
// it (one engine per process), and binds its own calls to itself.
#pragma once

#include "engine_sdl/desktop.h"

namespace eng::sdl {

struct ModuleEntry {
    int version;  // kModuleVersion: a module of another build is refused
    bool (*displayAvailable)(std::string& why);
    PlatformParts (*desktopParts)(const DesktopOptions& o);
    int (*runWindowLoop)(std::function<bool()> beforeFrame);
    LoopStats (*lastLoopStats)();
    std::unique_ptr<Renderer> (*softwareRenderer)(const std::string& assetsRoot);
    std::unique_ptr<PictureDecoder> (*pictureDecoder)();
};
constexpr int kModuleVersion = 1;
constexpr const char* kModuleEntryName = "playday_desktop_entry";
using ModuleEntryFn = const ModuleEntry* (*)();

}  // namespace eng::sdl
