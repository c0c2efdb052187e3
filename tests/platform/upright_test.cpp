// Upright copies drawn by our own code on the software renderer, against the
// same copies drawn by SDL: over a target of noise, pictures of noise with
// see-through, half-seen and wholly seen runs, every way the window blends.
#include "draw.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace eng;

namespace {

constexpr int kW = 320, kH = 240;

struct Lcg {
    uint32_t s;
    uint32_t next() { return (s = s * 1664525u + 1013904223u) >> 8; }
};

// A picture of noise (RGBA): see-through, wholly seen and half-seen runs, or opaque.
std::unique_ptr<draw::OwnedPixels> noise(int w, int h, bool opaque, uint32_t seed) {
    auto p = std::make_unique<draw::OwnedPixels>(w, h);
    Lcg r{seed};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* px = p->row(y) + 4 * x;
            for (int c = 0; c < 3; ++c) px[c] = static_cast<uint8_t>(r.next());
            const int run = (x / 5 + y / 3) % 4;  // runs, so that whole groups of pixels take each way
            px[3] = opaque || run == 0 ? 255 : run == 1 ? 0 : static_cast<uint8_t>(r.next());
        }
    p->opaque = opaque;
    return p;
}

// A software renderer over a surface of noise, drawing the given way.
struct Side {
    Side(sdl::Calls calls, uint32_t seed)
        : surface(SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888)),
          r(SDL_CreateSoftwareRenderer(surface.get())), target(r, calls, surface.get()) {
        Lcg g{seed};
        auto* px = static_cast<uint32_t*>(surface->pixels);
        for (int i = 0; i < kW * kH; ++i) px[i] = g.next() | g.next() << 24;
    }
    ~Side() {
        for (draw::TextureId t : made) target.freeTexture(t);
        SDL_DestroyRenderer(r);
    }
    uint32_t at(int x, int y) const { return static_cast<const uint32_t*>(surface->pixels)[y * (surface->pitch / 4) + x]; }
    sdl::SurfacePtr surface;
    SDL_Renderer* r;
    sdl::RendererTarget target;
    std::vector<draw::TextureId> made;
};

draw::Quad upright(draw::FloatRect dst, draw::PixelRect src, draw::Colour colour) {
    draw::Quad q;
    q.shape = draw::Quad::Shape::Upright;
    q.dst = dst;
    q.src = src;
    q.colour = colour;
    // Corners as the walk gives them (bottom left first, counter-clockwise), for a
    // backend that draws geometry.
    q.corner[0] = {dst.x, dst.y + dst.h, 0, 1};
    q.corner[1] = {dst.x + dst.w, dst.y + dst.h, 1, 1};
    q.corner[2] = {dst.x + dst.w, dst.y, 1, 0};
    q.corner[3] = {dst.x, dst.y, 0, 0};
    return q;
}

struct Difference {
    int worst = 0;       // levels, in any of the four bytes
    long differing = 0;  // pixels
    long beyondOne = 0;  // pixels more than one level off
};

Difference compare(const Side& a, const Side& b, const SDL_Rect* within = nullptr) {
    Difference d;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if (within && (x < within->x || y < within->y || x >= within->x + within->w || y >= within->y + within->h))
                continue;
            const uint32_t p = a.at(x, y), q = b.at(x, y);
            int worst = 0;
            for (int c = 0; c < 32; c += 8) worst = std::max(worst, std::abs(int((p >> c) & 0xff) - int((q >> c) & 0xff)));
            d.worst = std::max(d.worst, worst);
            d.differing += worst > 0;
            d.beyondOne += worst > 1;
        }
    return d;
}

struct Case {
    const char* name;
    bool opaque, smooth, additive;
    draw::FloatRect dst;
    draw::PixelRect src;
    draw::Colour colour;
};

// dst as the walk gives it (fractions the copy rounds); a 40 x 30 picture.
const Case kCases[] = {
    {"at its own size", false, false, false, {37, 21, 40, 30}, {0, 0, 40, 30}, {}},
    {"at its own size, at fractions", false, true, false, {12.4f, 50.6f, 40, 30}, {0, 0, 40, 30}, {}},
    {"faded", false, false, false, {100, 80, 40, 30}, {0, 0, 40, 30}, {255, 255, 255, 120}},
    {"coloured", false, true, false, {100, 80, 40, 30}, {0, 0, 40, 30}, {250, 140, 20, 255}},
    {"coloured and faded", false, false, false, {100, 80, 40, 30}, {0, 0, 40, 30}, {90, 200, 255, 77}},
    {"a part of it", false, false, false, {10, 10, 17, 9}, {11, 7, 17, 9}, {}},
    {"added", false, false, true, {60, 60, 40, 30}, {0, 0, 40, 30}, {}},
    {"added, coloured and faded", false, true, true, {60, 60, 40, 30}, {0, 0, 40, 30}, {200, 90, 255, 160}},
    {"opaque, unblended", true, false, false, {5, 5, 40, 30}, {0, 0, 40, 30}, {}},
    {"opaque, coloured", true, false, false, {5, 5, 40, 30}, {0, 0, 40, 30}, {180, 255, 60, 255}},
    {"opaque, faded", true, true, false, {5, 5, 40, 30}, {0, 0, 40, 30}, {255, 255, 255, 200}},
    {"half off the target's corner", false, false, false, {-13, -7, 40, 30}, {0, 0, 40, 30}, {}},
    {"off the far corner, faded", false, false, false, {300, 225, 40, 30}, {0, 0, 40, 30}, {255, 255, 255, 99}},
    {"scaled up", false, false, false, {20, 20, 133, 97}, {0, 0, 40, 30}, {}},
    {"scaled down", false, false, false, {20, 20, 23, 11}, {0, 0, 40, 30}, {}},
    {"scaled unevenly, coloured and faded", false, false, false, {30, 40, 201, 13}, {0, 0, 40, 30}, {120, 255, 200, 140}},
    {"scaled, a part of it", false, false, false, {30, 40, 77, 50}, {13, 4, 20, 19}, {}},
    {"scaled, off the target's edges", false, false, false, {-50, 150, 420, 130}, {0, 0, 40, 30}, {}},
    {"scaled, off the target's edges, coloured and faded", false, false, false, {-50, 150, 420, 130}, {0, 0, 40, 30}, {90, 255, 30, 150}},
    {"scaled, up to the target's edges", false, false, false, {250, 190, 70, 50}, {0, 0, 40, 30}, {}},
    {"scaled, a pixel past the target's edge", false, false, false, {250, 190, 71, 50}, {0, 0, 40, 30}, {}},
    {"scaled, added", false, false, true, {30, 40, 90, 70}, {0, 0, 40, 30}, {255, 255, 255, 180}},
    {"opaque, scaled", true, false, false, {30, 40, 90, 70}, {0, 0, 40, 30}, {}},
    {"filtered, scaled up", false, true, false, {20, 20, 133, 97}, {0, 0, 40, 30}, {}},
    {"filtered, scaled down", false, true, false, {20, 20, 23, 11}, {0, 0, 40, 30}, {}},
    {"filtered, scaled, coloured and faded", false, true, false, {30, 40, 201, 53}, {0, 0, 40, 30}, {120, 255, 200, 140}},
    {"filtered, scaled, a part of it", false, true, false, {30, 40, 77, 50}, {13, 4, 20, 19}, {}},
    {"filtered, scaled, off the target's edges", false, true, false, {-50, 150, 420, 130}, {0, 0, 40, 30}, {}},
    {"filtered, scaled, off the target's edges, coloured and faded", false, true, false, {-50, 150, 420, 130}, {0, 0, 40, 30}, {90, 255, 30, 150}},
    {"filtered, scaled, added", false, true, true, {30, 40, 90, 70}, {0, 0, 40, 30}, {255, 200, 255, 180}},
    {"filtered, opaque, scaled", true, true, false, {30, 40, 90, 70}, {0, 0, 40, 30}, {}},
};

// Draws c on a of each side, clipped to clip (null: not); the pictures made anew.
void drawBoth(const Case& c, Side& ours, Side& sdls, const draw::PixelRect* clip) {
    const auto pixels = noise(40, 30, c.opaque, 99);
    const draw::Quad q = upright(c.dst, c.src, c.colour);
    for (Side* s : {&ours, &sdls}) {
        const draw::TextureId t = s->target.makeTexture(*pixels, c.smooth);
        ASSERT_NE(t, 0u) << SDL_GetError();
        s->made.push_back(t);
        s->target.setClip(clip);
        s->target.drawQuads(t, c.additive ? draw::Blend::Additive : draw::Blend::Normal, &q, 1);
        SDL_RenderFlush(s->r);
    }
}

}  // namespace

// SDL's blending to the level, sampling to the texel; its bilinear filter within
// a level but where its sample falls a 128th of a texel the other way.
TEST(OwnUprightCopies, DrawWhatSdlDraws) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Side ours(sdl::Calls::Fastest, 7), sdls(sdl::Calls::SdlCopies, 7);
        drawBoth(c, ours, sdls, nullptr);
        Side untouched(sdl::Calls::SdlCopies, 7);
        EXPECT_GT(compare(ours, untouched).differing, 100) << "something was drawn";
        const Difference d = compare(ours, sdls);
        const bool filteredScale = c.smooth && (c.dst.w != static_cast<float>(c.src.w) || c.dst.h != static_cast<float>(c.src.h));
        if (!filteredScale) {
            EXPECT_EQ(d.worst, 0) << d.differing << " pixels differ";
            continue;
        }
        EXPECT_LE(d.worst, 2);
        EXPECT_LE(d.beyondOne * 500, long{kW} * kH) << d.differing << " pixels differ, " << d.beyondOne << " by 2";
    }
}

// A clip cuts a copy without moving it: within the clip, what the copy draws
// unclipped; outside it, nothing. Unscaled, that is also what SDL draws clipped.
TEST(OwnUprightCopies, AClipCutsACopyWithoutMovingIt) {
    const draw::PixelRect clips[] = {{50, 45, 61, 33}, {0, 0, 31, 200}, {200, 100, 5, 5}};
    for (const Case& c : kCases)
        for (const draw::PixelRect& clip : clips) {
            SCOPED_TRACE(std::string(c.name) + ", clipped to " + std::to_string(clip.x) + "," + std::to_string(clip.y) + " " +
                         std::to_string(clip.w) + " x " + std::to_string(clip.h));
            Side clipped(sdl::Calls::Fastest, 3), whole(sdl::Calls::Fastest, 3), sdls(sdl::Calls::SdlCopies, 3);
            drawBoth(c, clipped, sdls, &clip);
            Side unused(sdl::Calls::SdlCopies, 3);
            drawBoth(c, whole, unused, nullptr);
            const SDL_Rect in{clip.x, clip.y, clip.w, clip.h};
            EXPECT_EQ(compare(clipped, whole, &in).worst, 0) << "within the clip";
            Side untouched(sdl::Calls::SdlCopies, 3);
            for (const SDL_Rect& out : {SDL_Rect{0, 0, kW, clip.y}, SDL_Rect{0, clip.y + clip.h, kW, kH},
                                        SDL_Rect{0, 0, clip.x, kH}, SDL_Rect{clip.x + clip.w, 0, kW, kH}})
                EXPECT_EQ(compare(clipped, untouched, &out).differing, 0) << "outside the clip";
            const bool scaled = c.dst.w != static_cast<float>(c.src.w) || c.dst.h != static_cast<float>(c.src.h);
            if (!scaled) {
                EXPECT_EQ(compare(clipped, sdls).worst, 0) << "as SDL clips it";
            }
        }
}
