// particles.h - particle effects read from particle-designer property lists.
//
// An effect starts emitting as soon as it is active. Gravity mode (emitterType 0)
// and radius mode (1) are supported with the common keys; colours, sizes and
// rotations interpolate from start to finish over each particle's life. A file
// that is missing or malformed gives an effect that emits nothing, with one
// warning. A finished effect (its duration over and no particle alive) stops
// its per-frame update, so it costs nothing per frame.
#pragma once

#include "engine/node.h"

#include <string>
#include <vector>

namespace eng {

struct ParticleConfig;  // parsed file, see particle_config.h

struct Particle {
    Vec2 pos;        // relative to the emitter's origin
    Vec2 dir;        // gravity mode: velocity
    float radialAccel = 0, tangentialAccel = 0;
    float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;  // radius mode
    float size = 0, deltaSize = 0;
    float rotation = 0, deltaRotation = 0;
    float color[4] = {1, 1, 1, 1}, deltaColor[4] = {0, 0, 0, 0};
    float timeToLive = 0;
};

class ParticleSystem : public Node {
public:
    static ParticleSystem* create(const std::string& plistFile);
    explicit ParticleSystem(const std::string& plistFile);
    ~ParticleSystem() override;
    const char* typeName() const override { return "Particles"; }

    void resetSystem();  // restart: emit again from the beginning
    void stopSystem();   // stop emitting; living particles fade out
    bool isEmitting() const { return active_; }
    size_t particleCount() const { return particles_.size(); }
    const std::vector<Particle>& particles() const { return particles_; }
    const std::string& file() const { return file_; }
    const std::string& texture() const;
    bool additive() const;  // blend: source alpha, one
    bool valid() const { return config_ != nullptr; }
    void update(float dt) override;

protected:
    void onActivated() override;

private:
    void emit();
    void start();        // emission from the beginning, every particle gone
    float random11();    // uniform in [-1, 1] from the effect's own generator
    std::string file_;
    const ParticleConfig* config_ = nullptr;  // shared, cached per file
    std::vector<Particle> particles_;
    bool active_ = false;
    double elapsed_ = 0, emitCounter_ = 0;
    // Visual effects draw from their own generator so that they never shift the
    // game's random source, whose runs tests and scripts seed.
    uint64_t rng_ = 0;
};

}  // namespace eng
