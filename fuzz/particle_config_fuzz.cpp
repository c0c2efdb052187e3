// libFuzzer entry: any bytes into the particle-file parser. Besides the
// sanitizers' own checks, it holds the parser to its contract: a config or a
// "LINE: reason" error, never both, and a config only with values in range.
#include "particle_config.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

bool finite(eng::Varied v) { return std::isfinite(v.value) && std::isfinite(v.variance); }

void checkConfig(const eng::ParticleConfig& c) {
    require(c.maxParticles >= 0 && c.maxParticles <= eng::kParticleMaxParticles);
    require(std::isfinite(c.emissionRate) && c.emissionRate >= 0);
    require(c.emitterType == eng::EmitterType::Gravity || c.emitterType == eng::EmitterType::Radius);
    require(std::isfinite(c.duration) && c.lifespan.value >= 0);
    for (eng::Varied v : {c.angle, c.lifespan, c.startSize, c.finishSize, c.rotationStart, c.rotationEnd, c.speed,
                          c.radialAcceleration, c.tangentialAcceleration, c.maxRadius, c.minRadius, c.rotatePerSecond})
        require(finite(v));
    for (int i = 0; i < 4; ++i) require(finite(c.startColor[i]) && finite(c.finishColor[i]));
    for (eng::Vec2 p : {c.sourcePosition, c.sourcePositionVariance, c.gravity})
        require(std::isfinite(p.x) && std::isfinite(p.y));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto r = eng::parseParticleConfig(std::string_view(reinterpret_cast<const char*>(data), size));
    require(r.config.has_value() == r.error.empty());
    if (r.config) {
        checkConfig(*r.config);
    } else {
        // "LINE: reason" with a line of at least 1.
        const size_t colon = r.error.find(": ");
        require(colon != std::string::npos && colon > 0 && r.error[0] != '0');
        for (size_t i = 0; i < colon; ++i) require(r.error[i] >= '0' && r.error[i] <= '9');
        require(r.warnings.empty());
    }
    return 0;
}
