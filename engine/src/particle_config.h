// particle_config.h - particle-designer property lists, parsed into a flat config.
//
// The parser reads the XML form of a property list: a <plist> holding one <dict>
// of <key>/value pairs. It knows the keys the particle system uses and skips any
// other key with whatever value it has (nested <dict>, <array>, <data>, ...).
// It never throws, crashes or loops on bad input: every problem becomes one
// error "LINE: reason", and limits (file size, nesting depth, value range) are
// checked before anything is allocated for them. It depends on nothing but the
// standard library, so the fuzzer links it alone.
#pragma once

#include "engine/base.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Limits of what a particle file may ask for.
constexpr size_t kParticleFileMaxBytes = 1u << 20;  // 1 MiB
constexpr int kParticleFileMaxDepth = 32;           // <plist> and its <dict> count as 2
constexpr int kParticleMaxParticles = 2000;         // larger maxParticles is clamped, with a warning
constexpr double kParticleMaxMagnitude = 1e6;       // any number beyond +-1e6 is an error

enum class EmitterType { Gravity = 0, Radius = 1 };

// A value and how far each particle may stray from it (value + variance * [-1, 1]).
struct Varied {
    float value = 0, variance = 0;
};

struct ParticleConfig {
    int maxParticles = 0;
    float duration = -1;  // seconds; negative: emit forever
    EmitterType emitterType = EmitterType::Gravity;
    double emissionRate = 0;  // particles per second: maxParticles (capped) / particleLifespan

    Varied angle;     // degrees, 0 = +x, counter-clockwise
    Varied lifespan;  // seconds
    Varied startSize, finishSize;  // finishSize.value -1: keep the start size
    Varied rotationStart, rotationEnd;  // degrees
    Varied startColor[4], finishColor[4];  // r, g, b, a in 0..1

    // Where the designer's canvas put the emitter. The node's own position places
    // the effect in the game, so this is informational only.
    Vec2 sourcePosition;
    Vec2 sourcePositionVariance;  // particles start within +-this of the origin

    // Gravity mode.
    Varied speed;
    Vec2 gravity;
    Varied radialAcceleration, tangentialAcceleration;

    // Radius mode: particles circle the origin, their radius going from max to min.
    Varied maxRadius, minRadius;
    Varied rotatePerSecond;  // degrees per second

    int blendFuncSource = 770;      // GL_SRC_ALPHA
    int blendFuncDestination = 771;  // GL_ONE_MINUS_SRC_ALPHA
    std::string textureFileName;
};

struct ParticleParseResult {
    std::optional<ParticleConfig> config;  // empty on error
    std::string error;                     // "LINE: reason" when config is empty
    std::vector<std::string> warnings;     // "LINE: reason", e.g. a clamped particle count
    std::vector<std::string> skipped;      // "LINE: what", parts of the file that are not used
};

// Parses a whole file. Required keys: maxParticles and particleLifespan; any
// other known key that is absent keeps the default above.
ParticleParseResult parseParticleConfig(std::string_view bytes);

// The config of an asset file, parsed once for the process and shared by every
// effect of that file; null when the file is missing or malformed. The first
// call for a file reports through the engine's warnings: a missing file is the
// asset service's one warning, a malformed one gives
// `bad-particle-file "NAME" LINE: reason`, a clamped one `particle-limit "NAME" ...`.
// Defined in particles.cpp, beside its only user, so that the parser stays free
// of engine services.
const ParticleConfig* loadParticleConfig(const std::string& file);

}  // namespace eng
