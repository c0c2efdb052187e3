// The module's one entry point (see module.h).
#include "module.h"

extern "C" __attribute__((visibility("default"))) const eng::sdl::ModuleEntry* playday_desktop_entry() {
    using namespace eng::sdl;
    // The initialisers follow the field order of ModuleEntry; the table is static, so the returned
    // pointer outlives the call.
    static const ModuleEntry kEntry{kModuleVersion, &displayAvailable, &desktopParts,    &runWindowLoop,
                                    &lastLoopStats, &softwareRenderer, &pictureDecoder};
    return &kEntry;
}
