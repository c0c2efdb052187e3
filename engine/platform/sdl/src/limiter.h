// limiter.h - the last stage of the sound mix.
//
// The mixer adds channels with saturation, so two sounds near full scale that
// play together clip before any later stage could help. Every channel and the
// music are therefore mixed at kHeadroom of their level, and this stage brings
// the sum back up, riding its gain down wherever the sum would pass the
// ceiling: at once on the sample that needs it, recovering over 60 ms.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace eng::sdl {

class MixLimiter {
public:
    static constexpr float kHeadroom = 0.5f;

    // ceiling: the largest output, as a fraction of full scale (0.89 is -1 dBFS).
    MixLimiter(int rate, int channels, float ceiling = 0.89f)
        : channels_(std::max(1, channels)), ceiling_(ceiling),
          release_(1.f - std::exp(-1.f / (0.06f * static_cast<float>(std::max(1, rate))))) {}

    // Interleaved 16-bit frames, in place.
    void process(int16_t* s, size_t samples) {
        for (size_t i = 0; i + static_cast<size_t>(channels_) <= samples; i += static_cast<size_t>(channels_)) {
            int peak = 0;
            for (int c = 0; c < channels_; ++c) peak = std::max(peak, std::abs(static_cast<int>(s[i + c])));
            const float level = static_cast<float>(peak) / 32768.f / kHeadroom;
            gain_ += (1.f - gain_) * release_;
            if (level * gain_ > ceiling_) gain_ = ceiling_ / level;
            const float k = gain_ / kHeadroom;
            for (int c = 0; c < channels_; ++c) {
                const float v = std::round(static_cast<float>(s[i + c]) * k);
                s[i + c] = static_cast<int16_t>(std::clamp(v, -32768.f, 32767.f));
            }
        }
    }

    float gain() const { return gain_; }

private:
    int channels_;
    float ceiling_, release_, gain_ = 1.f;
};

}  // namespace eng::sdl
