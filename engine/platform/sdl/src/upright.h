// upright.h - upright copies (scaled or not) drawn by our own code straight into
// the surface of SDL's software renderer, with the arithmetic that renderer uses.
//
// That renderer blends a copy at a few hundred million pixels a second, and a
// scaled one at about a hundred; a vector loop does several times that. Its
// textures are surfaces, so the pixels are read where the texture keeps them.
#pragma once

#include <engine_draw/drawing.h>

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace eng::sdl {

// A picture's pixels, ARGB8888 (straight alpha), rows pitch bytes apart.
struct PictureView {
    const uint8_t* pixels = nullptr;
    int pitch = 0, w = 0, h = 0;
};

struct UprightCopy {
    enum class Blend : uint8_t { None, Normal, Additive };
    SDL_Rect src{}, dst{};  // texels; target pixels (whole, as the renderer draws a copy)
    Blend blend = Blend::Normal;
    draw::Colour colour;    // multiplies the picture (the renderer's colour and alpha modulation)
    bool linear = false;    // scaled with the bilinear filter; otherwise the nearest texel
};

class UprightCopies {
public:
    // Whether c, of picture p, is one this draws: a source rectangle within the
    // picture, a target rectangle of some size.
    static bool takes(const PictureView& p, const UprightCopy& c);
    // Draws c (one it takes) into s (one OwnTurns::canDrawInto), clipped to clip;
    // what a clip cuts off is left out without moving what is drawn. The surface
    // must be locked if it needs to be.
    void draw(SDL_Surface& s, const SDL_Rect& clip, const PictureView& p, const UprightCopy& c);

private:
    struct Tap {
        int a, b;      // the texels either side (the same at an edge)
        uint16_t f;    // of b, in 128ths
    };
    std::vector<uint32_t> row_;  // a scaled row of the source, before it is blended
    std::vector<int> columns_;   // nearest: the texel of each column drawn
    std::vector<Tap> taps_;      // linear: the texels of each column drawn
};

}  // namespace eng::sdl
