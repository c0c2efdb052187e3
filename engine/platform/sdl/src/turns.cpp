#include "turns.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng::sdl {

namespace {

// Two pixels' channels (blue, green, red, alpha of each) in 16 bits each: one
// operation works on all eight (SSE2 or NEON, as the compiler has it).
using Lanes = uint16_t __attribute__((vector_size(16)));
using Bytes = uint8_t __attribute__((vector_size(8)));

// p fills lanes 0 to 3 and q lanes 4 to 7. The wider lanes leave room to multiply a channel by up
// to 256: 255 * 256 = 65280 still fits.
Lanes widen(uint32_t p, uint32_t q) {
    const uint64_t both = static_cast<uint64_t>(q) << 32 | p;
    Bytes b;
    std::memcpy(&b, &both, sizeof b);
    return __builtin_convertvector(b, Lanes);
}

uint32_t narrow(Lanes v) {  // the first pixel's channels, each at most 255
    // The conversion drops the high byte, so 256 would turn into 0; callers bring the lanes down
    // to 255 first.
    const Bytes b = __builtin_convertvector(v, Bytes);
    uint32_t p;
    std::memcpy(&p, &b, sizeof p);
    return p;
}

// The pixels x with their middles in [lo, hi) of a * (x + 0.5) + b, within [x0, x1).
void span(float a, float b, float lo, float hi, int& x0, int& x1) {
    // With hardly any slope the value is the same along the row, so the row is wholly in or wholly
    // out, and dividing by a is avoided.
    if (std::fabs(a) < 1e-6f) {
        if (b + 0.5f * a < lo || b + 0.5f * a >= hi) x1 = x0;
        return;
    }
    float from = (lo - b) / a, to = (hi - b) / a;
    // A negative slope meets hi before lo.
    if (from > to) std::swap(from, to);
    // x + 0.5 >= from and x + 0.5 < to
    x0 = std::max(x0, static_cast<int>(std::ceil(from - 0.5f)));
    // With to = 5.5, ceil(5.0) = 5: pixel 4 (middle 4.5) is the last, and pixel 5, whose middle is
    // exactly 5.5, is left out.
    x1 = std::min(x1, static_cast<int>(std::ceil(to - 0.5f)));
}

}  // namespace

void OwnTurns::keep(draw::TextureId t, const SDL_Surface& s, bool opaque) {
    const int largest = opaque ? kLargestPicture : kLargestSeeThrough;
    if (s.w <= 0 || s.h <= 0 || s.w > largest || s.h > largest || s.format->format != SDL_PIXELFORMAT_ARGB8888) return;
    if (pictures_.count(t)) forget(t);
    if (large(s.w, s.h)) {
        if (largeBytes_ + bytes(s.w, s.h) > kLargeCopiesBytes) return;  // SDL turns it
        largeBytes_ += bytes(s.w, s.h);
    }
    Picture p;
    p.w = s.w, p.h = s.h;
    p.px.resize(static_cast<size_t>(s.w) * static_cast<size_t>(s.h));
    for (int y = 0; y < s.h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s.pixels) + y * s.pitch);
        for (int x = 0; x < s.w; ++x) {
            const uint32_t c = row[x], a = c >> 24;
            uint32_t& out = p.px[static_cast<size_t>(y * s.w + x)];
            // Most pixels of a large picture are wholly seen or wholly clear: as they are, or nothing.
            if (a == 255 || a == 0) {
                out = a ? c : 0;
                continue;
            }
            auto times = [a](uint32_t v) { return (v * a + 127) / 255; };
            out = a << 24 | times((c >> 16) & 0xff) << 16 | times((c >> 8) & 0xff) << 8 | times(c & 0xff);
        }
    }
    pictures_[t] = std::move(p);
}

void OwnTurns::forget(draw::TextureId t) {
    const auto found = pictures_.find(t);
    if (found == pictures_.end()) return;
    if (large(found->second.w, found->second.h)) largeBytes_ -= bytes(found->second.w, found->second.h);
    pictures_.erase(found);
}

const OwnTurns::Picture* OwnTurns::picture(draw::TextureId t) const {
    const auto found = pictures_.find(t);
    return found == pictures_.end() ? nullptr : &found->second;
}

bool OwnTurns::takes(const Picture& p, const draw::Quad& q) {
    if (q.shape != draw::Quad::Shape::Turned) return false;
    return q.src.w > 0 && q.src.h > 0 && q.src.x >= 0 && q.src.y >= 0 && q.src.x + q.src.w <= p.w && q.src.y + q.src.h <= p.h;
}

bool OwnTurns::canDrawInto(const SDL_Surface& s) {
    const SDL_PixelFormat& f = *s.format;
    // The alpha mask is not looked at, so a format whose fourth byte is unused passes too.
    return f.BytesPerPixel == 4 && f.Rmask == 0x00ff0000 && f.Gmask == 0x0000ff00 && f.Bmask == 0x000000ff;
}

void OwnTurns::draw(SDL_Surface& s, const SDL_Rect& clip, const Picture& pic, draw::Blend blend, const draw::Quad& q) {
    // Texel coordinates as a function of a target point: from the parallelogram of
    // corners 0, 1 and 3, which is what the quad is.
    const draw::Corner &c0 = q.corner[0], &c1 = q.corner[1], &c3 = q.corner[3];
    // e is the side from corner 0 to 1, f the side from corner 0 to 3; det is the signed area they
    // span.
    const float ex = c1.x - c0.x, ey = c1.y - c0.y, fx = c3.x - c0.x, fy = c3.y - c0.y;
    const float det = ex * fy - ey * fx;
    // A quad squashed to a line has no inverse mapping; written this way, the test stops a NaN as
    // well.
    if (!(std::fabs(det) > 1e-6f)) return;
    // The quad's own coordinates (0..1 along each side) at a target point (X, Y).
    const float sX = fy / det, sY = -fx / det, tX = -ey / det, tY = ex / det;
    // Texels travelled along each whole side of the quad.
    const float du_s = (c1.u - c0.u) * pic.w, du_t = (c3.u - c0.u) * pic.w;
    const float dv_s = (c1.v - c0.v) * pic.h, dv_t = (c3.v - c0.v) * pic.h;
    // u = uX * X + uY * Y + u0 (texels), the same for v.
    const float uX = du_s * sX + du_t * tX, uY = du_s * sY + du_t * tY;
    const float vX = dv_s * sX + dv_t * tX, vY = dv_s * sY + dv_t * tY;
    // The offsets make corner 0 land on its own texel. An unturned 20-pixel quad at x = 10 showing
    // all of a 40-texel width has uX = 2 and u0 = -20, so the pixel middle 10.5 samples u = 1.
    const float u0 = c0.u * pic.w - uX * c0.x - uY * c0.y, v0 = c0.v * pic.h - vX * c0.x - vY * c0.y;

    float left = c0.x, right = c0.x, top = c0.y, bottom = c0.y;
    for (const draw::Corner& c : q.corner) {
        // Infinite or NaN corners have to go before the conversions to int below, which are
        // undefined for them.
        if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.u) || !std::isfinite(c.v)) return;
        left = std::min(left, c.x), right = std::max(right, c.x), top = std::min(top, c.y), bottom = std::max(bottom, c.y);
    }
    const float clipRight = static_cast<float>(std::min(clip.x + clip.w, s.w));
    const float clipBottom = static_cast<float>(std::min(clip.y + clip.h, s.h));
    // Compared as floats, so a quad far outside the clip leaves before its corners are converted
    // to int.
    if (!(right >= static_cast<float>(clip.x) && left <= clipRight && bottom >= static_cast<float>(clip.y) && top <= clipBottom))
        return;
    // Bounded by the surface as well as by clip, since a clip reaching past the surface would let
    // the loop write outside its pixels.
    const int xFrom = std::max({clip.x, 0, static_cast<int>(std::floor(left))});
    const int xTo = std::min({clip.x + clip.w, s.w, static_cast<int>(std::ceil(right)) + 1});
    const int yFrom = std::max({clip.y, 0, static_cast<int>(std::floor(top))});
    const int yTo = std::min({clip.y + clip.h, s.h, static_cast<int>(std::ceil(bottom)) + 1});
    if (xFrom >= xTo || yFrom >= yTo) return;

    const float sx0 = static_cast<float>(q.src.x), sx1 = static_cast<float>(q.src.x + q.src.w);
    const float sy0 = static_cast<float>(q.src.y), sy1 = static_cast<float>(q.src.y + q.src.h);
    const int lastX = q.src.x + q.src.w - 1, lastY = q.src.y + q.src.h - 1;
    // The colour multiplies a premultiplied texel channel by its own part times the alpha.
    const uint32_t ka = q.colour.a, kr = q.colour.r * ka / 255, kg = q.colour.g * ka / 255, kb = q.colour.b * ka / 255;
    const bool white = ka == 255 && kr == 255 && kg == 255 && kb == 255;
    // One is added so that the shift by 8 keeps full strength exact: 200 * 256 >> 8 = 200. The
    // lanes run blue, green, red, alpha, as widen lays them out.
    const Lanes times = {static_cast<uint16_t>(kb + 1), static_cast<uint16_t>(kg + 1), static_cast<uint16_t>(kr + 1),
                         static_cast<uint16_t>(ka + 1), 0, 0, 0, 0};
    const Lanes colour = {0xffff, 0xffff, 0xffff, 0, 0, 0, 0, 0};  // an added pixel leaves the target's alpha
    const bool additive = blend == draw::Blend::Additive;
    constexpr float kFixed = 65536.f;
    const int32_t stepU = static_cast<int32_t>(std::lround(uX * kFixed)), stepV = static_cast<int32_t>(std::lround(vX * kFixed));

    for (int y = yFrom; y < yTo; ++y) {
        const float Y = static_cast<float>(y) + 0.5f;
        const float uRow = uY * Y + u0, vRow = vY * Y + v0;
        int x0 = xFrom, x1 = xTo;
        // Both calls narrow the same x0 and x1. This is what gives the quad its slanted edges;
        // there is no other edge test.
        span(uX, uRow, sx0, sx1, x0, x1);
        span(vX, vRow, sy0, sy1, x0, x1);
        if (x0 >= x1) continue;
        // The sample point (texel middles at whole numbers), 16.16.
        const float X = static_cast<float>(x0) + 0.5f;
        // Each row starts afresh from the floats, so the rounding error of the fixed-point steps
        // builds up only along one row.
        int32_t su = static_cast<int32_t>(std::lround((uX * X + uRow - 0.5f) * kFixed));
        int32_t sv = static_cast<int32_t>(std::lround((vX * X + vRow - 0.5f) * kFixed));
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s.pixels) + y * s.pitch) + x0;
        for (int x = x0; x < x1; ++x, su += stepU, sv += stepV, ++out) {
            // The shift rounds down below zero too: -0.25 is -16384, giving iu = -1 and fu = 192.
            const int iu = su >> 16, iv = sv >> 16;
            const uint32_t fu = (static_cast<uint32_t>(su) >> 8) & 0xff, fv = (static_cast<uint32_t>(sv) >> 8) & 0xff;
            // Near the edge of src the outer neighbour is replaced by the edge texel, so nothing
            // beside src in the picture bleeds in.
            const int xa = std::clamp(iu, q.src.x, lastX), xb = std::clamp(iu + 1, q.src.x, lastX);
            const int ya = std::clamp(iv, q.src.y, lastY), yb = std::clamp(iv + 1, q.src.y, lastY);
            const uint32_t* ra = pic.px.data() + ya * pic.w;
            const uint32_t* rb = pic.px.data() + yb * pic.w;
            const uint32_t p00 = ra[xa], p01 = ra[xb], p10 = rb[xa], p11 = rb[xb];
            if ((p00 | p01 | p10 | p11) == 0) continue;  // clear all round (most of a spark's square)
            // Bilinear: the two columns down, then across; 256ths throughout.
            const uint16_t down = static_cast<uint16_t>(fv), across = static_cast<uint16_t>(fu);
            // The two weights add up to 256, so the sum of products stays within 65280 and the
            // shift brings it back to 0..255.
            const Lanes columns = (widen(p00, p01) * static_cast<uint16_t>(256 - down) + widen(p10, p11) * down) >> 8;
            const Lanes weighed = columns * Lanes{static_cast<uint16_t>(256 - across), static_cast<uint16_t>(256 - across),
                                                  static_cast<uint16_t>(256 - across), static_cast<uint16_t>(256 - across),
                                                  across, across, across, across};
            // The shuffle swaps the halves, adding the right column to the left in lanes 0 to 3.
            // With across = 64, left 100 and right 200 give (19200 + 12800) >> 8 = 125.
            Lanes c = (weighed + __builtin_shuffle(weighed, Lanes{4, 5, 6, 7, 0, 1, 2, 3})) >> 8;
            if (!white) c = (c * times) >> 8;
            const uint16_t a = c[3];
            // Premultiplied channels are zero wherever alpha is, so the blend would change
            // nothing.
            if (a == 0 && !additive) continue;
            // No channel of c exceeds a: the filter and the tint treat all four alike or weaken
            // colour more. So c plus the dimmed target stays within 255 and needs no clamp, unlike
            // the additive sum, which can reach 510.
            const Lanes d = widen(*out, 0);
            if (additive) {
                const Lanes sum = d + (c & colour);
                *out = narrow(sum > 255 ? Lanes{} + 255 : sum);
                continue;
            }
            *out = narrow(c + ((d * static_cast<uint16_t>(256 - a)) >> 8));
        }
    }
}

}  // namespace eng::sdl
