#include "turns.h"

#include <algorithm>
#include <cmath>

namespace eng::sdl {

namespace {

constexpr uint32_t kRb = 0x00ff00ff;

// p and q mixed, f of 256 towards q: two channels a multiply.
uint32_t mix(uint32_t p, uint32_t q, uint32_t f) {
    const uint32_t g = 256 - f;
    const uint32_t rb = (((p & kRb) * g + (q & kRb) * f) >> 8) & kRb;
    const uint32_t ag = (((p >> 8) & kRb) * g + ((q >> 8) & kRb) * f) & ~kRb;
    return rb | ag;
}

// The pixels x with their middles in [lo, hi) of a * (x + 0.5) + b, within [x0, x1).
void span(float a, float b, float lo, float hi, int& x0, int& x1) {
    if (std::fabs(a) < 1e-6f) {
        if (b + 0.5f * a < lo || b + 0.5f * a >= hi) x1 = x0;
        return;
    }
    float from = (lo - b) / a, to = (hi - b) / a;
    if (from > to) std::swap(from, to);
    // x + 0.5 >= from and x + 0.5 < to
    x0 = std::max(x0, static_cast<int>(std::ceil(from - 0.5f)));
    x1 = std::min(x1, static_cast<int>(std::ceil(to - 0.5f)));
}

}  // namespace

void OwnTurns::keep(draw::TextureId t, const SDL_Surface& s) {
    if (s.w <= 0 || s.h <= 0 || s.w > kLargestPicture || s.h > kLargestPicture || s.format->format != SDL_PIXELFORMAT_ARGB8888) return;
    Picture p;
    p.w = s.w, p.h = s.h;
    p.px.resize(static_cast<size_t>(s.w) * static_cast<size_t>(s.h));
    for (int y = 0; y < s.h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s.pixels) + y * s.pitch);
        for (int x = 0; x < s.w; ++x) {
            const uint32_t c = row[x], a = c >> 24;
            auto times = [a](uint32_t v) { return (v * a + 127) / 255; };
            p.px[static_cast<size_t>(y * s.w + x)] =
                a << 24 | times((c >> 16) & 0xff) << 16 | times((c >> 8) & 0xff) << 8 | times(c & 0xff);
        }
    }
    pictures_[t] = std::move(p);
}

bool OwnTurns::takes(draw::TextureId t, const draw::Quad& q) const {
    return q.shape == draw::Quad::Shape::Turned && q.dst.w <= kLargestQuad && q.dst.h <= kLargestQuad && q.src.w > 0 &&
           q.src.h > 0 && pictures_.count(t);
}

bool OwnTurns::canDrawInto(const SDL_Surface& s) {
    const SDL_PixelFormat& f = *s.format;
    return f.BytesPerPixel == 4 && f.Rmask == 0x00ff0000 && f.Gmask == 0x0000ff00 && f.Bmask == 0x000000ff;
}

void OwnTurns::draw(SDL_Surface& s, const SDL_Rect& clip, draw::TextureId t, draw::Blend blend, const draw::Quad& q) const {
    const auto found = pictures_.find(t);
    if (found == pictures_.end()) return;
    const Picture& pic = found->second;
    // Texel coordinates as a function of a target point: from the parallelogram of
    // corners 0, 1 and 3, which is what the quad is.
    const draw::Corner &c0 = q.corner[0], &c1 = q.corner[1], &c3 = q.corner[3];
    const float ex = c1.x - c0.x, ey = c1.y - c0.y, fx = c3.x - c0.x, fy = c3.y - c0.y;
    const float det = ex * fy - ey * fx;
    if (!(std::fabs(det) > 1e-6f)) return;
    // The quad's own coordinates (0..1 along each side) at a target point (X, Y).
    const float sX = fy / det, sY = -fx / det, tX = -ey / det, tY = ex / det;
    const float du_s = (c1.u - c0.u) * pic.w, du_t = (c3.u - c0.u) * pic.w;
    const float dv_s = (c1.v - c0.v) * pic.h, dv_t = (c3.v - c0.v) * pic.h;
    // u = uX * X + uY * Y + u0 (texels), the same for v.
    const float uX = du_s * sX + du_t * tX, uY = du_s * sY + du_t * tY;
    const float vX = dv_s * sX + dv_t * tX, vY = dv_s * sY + dv_t * tY;
    const float u0 = c0.u * pic.w - uX * c0.x - uY * c0.y, v0 = c0.v * pic.h - vX * c0.x - vY * c0.y;

    float left = c0.x, right = c0.x, top = c0.y, bottom = c0.y;
    for (const draw::Corner& c : q.corner)
        left = std::min(left, c.x), right = std::max(right, c.x), top = std::min(top, c.y), bottom = std::max(bottom, c.y);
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
    const bool additive = blend == draw::Blend::Additive;
    constexpr float kFixed = 65536.f;
    const int32_t stepU = static_cast<int32_t>(std::lround(uX * kFixed)), stepV = static_cast<int32_t>(std::lround(vX * kFixed));

    for (int y = yFrom; y < yTo; ++y) {
        const float Y = static_cast<float>(y) + 0.5f;
        const float uRow = uY * Y + u0, vRow = vY * Y + v0;
        int x0 = xFrom, x1 = xTo;
        span(uX, uRow, sx0, sx1, x0, x1);
        span(vX, vRow, sy0, sy1, x0, x1);
        if (x0 >= x1) continue;
        // The sample point (texel middles at whole numbers), 16.16.
        const float X = static_cast<float>(x0) + 0.5f;
        int32_t su = static_cast<int32_t>(std::lround((uX * X + uRow - 0.5f) * kFixed));
        int32_t sv = static_cast<int32_t>(std::lround((vX * X + vRow - 0.5f) * kFixed));
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s.pixels) + y * s.pitch) + x0;
        for (int x = x0; x < x1; ++x, su += stepU, sv += stepV, ++out) {
            const int iu = su >> 16, iv = sv >> 16;
            const uint32_t fu = (static_cast<uint32_t>(su) >> 8) & 0xff, fv = (static_cast<uint32_t>(sv) >> 8) & 0xff;
            const int xa = std::clamp(iu, q.src.x, lastX), xb = std::clamp(iu + 1, q.src.x, lastX);
            const int ya = std::clamp(iv, q.src.y, lastY), yb = std::clamp(iv + 1, q.src.y, lastY);
            const uint32_t* ra = pic.px.data() + ya * pic.w;
            const uint32_t* rb = pic.px.data() + yb * pic.w;
            uint32_t c = mix(mix(ra[xa], ra[xb], fu), mix(rb[xa], rb[xb], fu), fv);
            if (!white) {
                c = (((c >> 24) * (ka + 1)) >> 8) << 24 | ((((c >> 16) & 0xff) * (kr + 1)) >> 8) << 16 |
                    ((((c >> 8) & 0xff) * (kg + 1)) >> 8) << 8 | (((c & 0xff) * (kb + 1)) >> 8);
            }
            const uint32_t a = c >> 24;
            if (a == 0 && !additive) continue;
            const uint32_t d = *out;
            if (additive) {
                // Each channel d + c, at most 255; the target's alpha stays.
                uint32_t r = ((d >> 16) & 0xff) + ((c >> 16) & 0xff), g = ((d >> 8) & 0xff) + ((c >> 8) & 0xff),
                         b = (d & 0xff) + (c & 0xff);
                *out = (d & 0xff000000) | std::min(r, 255u) << 16 | std::min(g, 255u) << 8 | std::min(b, 255u);
                continue;
            }
            const uint32_t keep = 256 - a;  // of the target: 1 - alpha
            *out = c + ((((d & kRb) * keep) >> 8) & kRb) + ((((d >> 8) & kRb) * keep) & ~kRb);
        }
    }
}

}  // namespace eng::sdl
