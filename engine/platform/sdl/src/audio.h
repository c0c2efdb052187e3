// audio.h - background music and sound effects through SDL2_mixer.
#pragma once

#include <engine/platform.h>

#include <memory>

namespace eng::sdl {

// Opens the default sound device at the first call. Without one (or with
// enabled false) every call is accepted and nothing is heard; a missing device
// is one warning.
// Files are read through the engine's assets (one missing-asset warning a file)
// and decoded once. Pitch is not changed (the mixer cannot); pan and gain are.
std::unique_ptr<AudioBackend> mixerAudio(bool enabled);

}  // namespace eng::sdl
