#include "engine/particles.h"

#include "particle_config.h"

#include "engine/services.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

namespace eng {

namespace {

constexpr float kRadiansPerDegree = 3.14159265358979323846f / 180.f;
// A particle meant to live less than this is never seen: it dies on its first step,
// which also keeps its per-second deltas finite.
constexpr float kMinLife = 1e-6f;
constexpr int kGlOne = 1;

uint64_t hashName(const std::string& s) {
    uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (unsigned char ch : s) h = (h ^ ch) * 1099511628211ull;
    return h;
}

uint64_t g_effectsMade = 0;

float vary(Varied v, float r) { return v.value + v.variance * r; }
float clamp01(float v) { return std::clamp(v, 0.f, 1.f); }

}  // namespace

// ---------------------------------------------------------------- config cache
const ParticleConfig* loadParticleConfig(const std::string& file) {
    // Entries are never dropped: effects keep plain pointers to them. The assets
    // folder is part of the key because a process may run engines over several.
    // Never destroyed: effects freed by static teardown may still read their entry.
    static auto& cache = *new std::unordered_map<std::string, std::unique_ptr<ParticleConfig>>;
    auto [it, fresh] = cache.try_emplace(assets().root() + '\n' + file);
    if (!fresh) return it->second.get();  // a bad file stays bad, and warned only once

    std::string bytes;
    if (!assets().readFile(file, bytes)) return nullptr;  // the asset service gave the warning
    ParticleParseResult parsed = parseParticleConfig(bytes);
    if (!parsed.config) {
        warning("bad-particle-file " + quoted(file) + " " + parsed.error);
        return nullptr;
    }
    for (const std::string& w : parsed.warnings) warning("particle-limit " + quoted(file) + " " + w);
    for (const std::string& w : parsed.skipped) warning("particle-skipped " + quoted(file) + " " + w);
    it->second = std::make_unique<ParticleConfig>(std::move(*parsed.config));
    return it->second.get();
}

// ---------------------------------------------------------------- ParticleSystem
ParticleSystem* ParticleSystem::create(const std::string& plistFile) { return make<ParticleSystem>(plistFile); }

ParticleSystem::ParticleSystem(const std::string& plistFile)
    : file_(plistFile),
      config_(loadParticleConfig(plistFile)),
      rng_(hashName(plistFile) ^ (++g_effectsMade * 0x9E3779B97F4A7C15ull)) {
    kind_ = NodeKind::Particles;
}

ParticleSystem::~ParticleSystem() = default;

const std::string& ParticleSystem::texture() const {
    static const std::string& none = *new std::string;  // (outlives static teardown, as the cache)
    return config_ ? config_->textureFileName : none;
}

bool ParticleSystem::additive() const { return config_ && config_->blendFuncDestination == kGlOne; }

float ParticleSystem::random11() {
    // splitmix64: tiny state, good enough spread for visuals.
    uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<float>(z >> 40) * (2.f / 16777216.f) - 1.f;
}

// The engine calls this once, when the node first joins a running scene.
void ParticleSystem::onActivated() {
    if (config_) start();
}

void ParticleSystem::start() {
    active_ = true;
    elapsed_ = 0;
    // The first particle is due on the first frame, whatever the rate.
    emitCounter_ = config_->emissionRate > 0 ? 1.0 / config_->emissionRate : 0;
    particles_.clear();
    if (isActive()) scheduleUpdate();
}

void ParticleSystem::resetSystem() {
    if (config_) start();
}

void ParticleSystem::stopSystem() { active_ = false; }

void ParticleSystem::emit() {
    const ParticleConfig& c = *config_;
    Particle p;
    const float life = vary(c.lifespan, random11());
    p.timeToLive = life >= kMinLife ? life : 0;
    const float perSecond = p.timeToLive > 0 ? 1.f / p.timeToLive : 0.f;

    p.pos = {c.sourcePositionVariance.x * random11(), c.sourcePositionVariance.y * random11()};
    for (int i = 0; i < 4; ++i) {
        const float from = clamp01(vary(c.startColor[i], random11()));
        const float to = clamp01(vary(c.finishColor[i], random11()));
        p.color[i] = from;
        p.deltaColor[i] = (to - from) * perSecond;
    }
    p.size = std::max(0.f, vary(c.startSize, random11()));
    const float endSize = c.finishSize.value == -1 ? p.size : std::max(0.f, vary(c.finishSize, random11()));
    p.deltaSize = (endSize - p.size) * perSecond;
    p.rotation = vary(c.rotationStart, random11());
    p.deltaRotation = (vary(c.rotationEnd, random11()) - p.rotation) * perSecond;

    if (c.emitterType == EmitterType::Gravity) {
        const float a = vary(c.angle, random11()) * kRadiansPerDegree;
        const float speed = vary(c.speed, random11());
        p.dir = {std::cos(a) * speed, std::sin(a) * speed};
        p.radialAccel = vary(c.radialAcceleration, random11());
        p.tangentialAccel = vary(c.tangentialAcceleration, random11());
    } else {
        p.angle = vary(c.angle, random11());
        p.radius = vary(c.maxRadius, random11());
        p.deltaRadius = (vary(c.minRadius, random11()) - p.radius) * perSecond;
        p.degreesPerSecond = vary(c.rotatePerSecond, random11());
        const float a = p.angle * kRadiansPerDegree;
        p.pos = {std::cos(a) * p.radius, std::sin(a) * p.radius};
    }
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (!config_ || !(dt > 0) || !std::isfinite(dt)) return;
    const ParticleConfig& c = *config_;

    if (active_) {
        if (c.emissionRate > 0) {
            const double interval = 1.0 / c.emissionRate;
            const size_t cap = static_cast<size_t>(c.maxParticles);
            emitCounter_ += dt;
            while (particles_.size() < cap && emitCounter_ >= interval) {
                emit();
                emitCounter_ -= interval;
            }
            // A full effect builds no backlog that would burst out when particles die.
            if (particles_.size() >= cap) emitCounter_ = std::min(emitCounter_, interval);
        }
        elapsed_ += dt;
        if (c.duration >= 0 && elapsed_ >= c.duration) active_ = false;
    }

    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            p = particles_.back();  // order does not matter: every particle is drawn alike
            particles_.pop_back();
            continue;
        }
        if (c.emitterType == EmitterType::Gravity) {
            // Radial acceleration points away from the emitter, tangential a quarter turn
            // counter-clockwise from it.
            const float dist = std::hypot(p.pos.x, p.pos.y);
            const Vec2 radial = dist > 0 ? p.pos * (1.f / dist) : Vec2{};
            const Vec2 tangential{-radial.y, radial.x};
            const Vec2 accel = c.gravity + radial * p.radialAccel + tangential * p.tangentialAccel;
            p.dir = p.dir + accel * dt;
            p.pos = p.pos + p.dir * dt;
        } else {
            p.angle = std::fmod(p.angle + p.degreesPerSecond * dt, 360.f);
            p.radius += p.deltaRadius * dt;
            const float a = p.angle * kRadiansPerDegree;
            p.pos = {std::cos(a) * p.radius, std::sin(a) * p.radius};
        }
        p.size = std::max(0.f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        for (int k = 0; k < 4; ++k) p.color[k] = clamp01(p.color[k] + p.deltaColor[k] * dt);
        ++i;
    }

    if (!active_ && particles_.empty()) {
        std::vector<Particle>().swap(particles_);  // a finished effect keeps no buffer either
        unscheduleUpdate();
    }
}

}  // namespace eng
