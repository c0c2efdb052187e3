// turns.h - turned pictures drawn by our own code straight into the surface of
// SDL's software renderer.
//
// That renderer draws a turned copy by making a scaled surface, a turned and
// filtered surface of it and throwing both away: about 18 us for a 30-pixel
// particle, most of it making surfaces. A particle effect turns hundreds of them
// a frame. Sampling the few hundred pixels such a quad covers costs far less.
#pragma once

#include <engine_draw/drawing.h>

#include <SDL.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace eng::sdl {

class OwnTurns {
public:
    struct Picture {
        int w = 0, h = 0;
        std::vector<uint32_t> px;  // premultiplied 0xAARRGGBB, rows w apart
    };

    // Pictures up to this on a side keep a copy of their pixels for it, and those
    // with see-through pixels up to kLargestSeeThrough (a sign, a swinging title: SDL
    // takes milliseconds to turn one) while the copies of such larger pictures
    // alive take at most kLargeCopiesBytes; a picture without, larger, is seldom turned.
    static constexpr int kLargestPicture = 64;
    static constexpr int kLargestSeeThrough = 1024;
    static constexpr size_t kLargeCopiesBytes = size_t{8} << 20;

    // Keeps a premultiplied copy of s (ARGB8888) for t, when s is small enough.
    void keep(draw::TextureId t, const SDL_Surface& s, bool opaque);
    void forget(draw::TextureId t);
    // The copy kept for t; null: none (t's quads are not drawn by this).
    const Picture* picture(draw::TextureId t) const;
    // Whether q, of picture p, is one this draws.
    static bool takes(const Picture& p, const draw::Quad& q);
    // A surface whose pixels this can write: 4 bytes, red, green, blue where ARGB8888 has them.
    static bool canDrawInto(const SDL_Surface& s);

    // Draws q, of picture p (one it takes), into s clipped to clip, filtered
    // (bilinear), blended as blend with q's colour multiplying the picture.
    // The surface must be locked if it needs to be.
    static void draw(SDL_Surface& s, const SDL_Rect& clip, const Picture& p, draw::Blend blend, const draw::Quad& q);

private:
    std::unordered_map<draw::TextureId, Picture> pictures_;
    size_t largeBytes_ = 0;  // of the copies of pictures over kLargestPicture on a side
    static bool large(int w, int h) { return w > kLargestPicture || h > kLargestPicture; }
    static size_t bytes(int w, int h) { return static_cast<size_t>(w) * static_cast<size_t>(h) * 4; }
};

}  // namespace eng::sdl
