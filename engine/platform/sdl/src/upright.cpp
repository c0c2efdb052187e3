#include "upright.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace eng::sdl {

namespace {

// The renderer's arithmetic, as measured on its output (SDL 2.26): a copy of
// straight-alpha pixels without modulation blends in 256ths (the "quick" way,
// below); one with its colour or alpha modulated, or added, goes in 255ths with
// the source premultiplied first (the "exact" way). Scaled copies are sampled
// first (the nearest texel, or the bilinear filter in 128ths), then blended.
enum class Kernel : uint8_t {
    Quick,     // a == 0: as it was; a == 255: the source; else s * a / 256 + d * (255 - a) / 256, each cut
    Exact,     // s * m / 255 premultiplied by its alpha (also / 255), plus d * (255 - a) / 255
    Added,     // the same premultiplied source added, saturating; the target's alpha stays
    Copied,    // the source, its colour modulated (unblended)
};

inline uint32_t div255(uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }  // x / 255 for x <= 65025

inline uint32_t channel(uint32_t p, int k) { return (p >> (8 * k)) & 0xff; }

// One pixel; m: the modulation as B, G, R, A.
inline uint32_t blendOne(Kernel k, uint32_t s, uint32_t d, const uint32_t m[4]) {
    switch (k) {
    case Kernel::Quick: {
        const uint32_t a = s >> 24;
        if (a == 0) return d;
        if (a == 255) return s;
        uint32_t out = 0;
        for (int c = 0; c < 4; ++c) {
            const uint32_t sc = c == 3 ? 255 : channel(s, c);
            out |= ((sc * a >> 8) + (channel(d, c) * (255 - a) >> 8)) << (8 * c);
        }
        return out;
    }
    case Kernel::Exact:
    case Kernel::Added: {
        const uint32_t a = div255(channel(s, 3) * m[3]);
        uint32_t out = 0;
        for (int c = 0; c < 3; ++c) {
            const uint32_t sc = div255(div255(channel(s, c) * m[c]) * a);
            const uint32_t dc = channel(d, c);
            out |= (k == Kernel::Added ? std::min<uint32_t>(255, sc + dc) : sc + div255(dc * (255 - a))) << (8 * c);
        }
        return out | (k == Kernel::Added ? d & 0xff000000u : (a + div255(channel(d, 3) * (255 - a))) << 24);
    }
    case Kernel::Copied: {
        uint32_t out = s & 0xff000000u;
        for (int c = 0; c < 3; ++c) out |= div255(channel(s, c) * m[c]) << (8 * c);
        return out;
    }
    }
    return d;
}

#if defined(__SSE2__)
// Each 16-bit lane of a pixel's alpha (lanes 3 and 7 of two widened pixels) spread over its pixel.
inline __m128i spreadAlpha(__m128i wide) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(wide, 0xff), 0xff);
}
inline __m128i div255x8(__m128i x) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

// Four pixels the quick way.
inline __m128i quick4(__m128i s, __m128i d) {
    const __m128i zero = _mm_setzero_si128(), alpha = _mm_set1_epi32(static_cast<int>(0xff000000u));
    const __m128i sa = _mm_and_si128(s, alpha);
    const __m128i full = _mm_cmpeq_epi32(sa, alpha), clear = _mm_cmpeq_epi32(sa, zero);
    const __m128i sOne = _mm_or_si128(s, alpha);  // the target's alpha blends towards 255
    auto half = [&](__m128i sw, __m128i dw, __m128i aw) {
        const __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), aw);
        return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(sw, aw), 8), _mm_srli_epi16(_mm_mullo_epi16(dw, ia), 8));
    };
    const __m128i lo = half(_mm_unpacklo_epi8(sOne, zero), _mm_unpacklo_epi8(d, zero), spreadAlpha(_mm_unpacklo_epi8(s, zero)));
    const __m128i hi = half(_mm_unpackhi_epi8(sOne, zero), _mm_unpackhi_epi8(d, zero), spreadAlpha(_mm_unpackhi_epi8(s, zero)));
    const __m128i mixed = _mm_packus_epi16(lo, hi);
    const __m128i out = _mm_or_si128(_mm_and_si128(full, s), _mm_andnot_si128(full, mixed));
    return _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, out));
}

// Four pixels the exact way (or added); m: the modulation widened, B, G, R, A twice.
inline __m128i exact4(__m128i s, __m128i d, __m128i m, bool added) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaLane = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    auto half = [&](__m128i sw, __m128i dw) {
        const __m128i mod = div255x8(_mm_mullo_epi16(sw, m));           // colour and alpha modulated
        const __m128i a = spreadAlpha(mod);
        // Premultiplied; the alpha lane times 255 / 255 stays.
        const __m128i pre = div255x8(_mm_mullo_epi16(mod, _mm_or_si128(_mm_andnot_si128(alphaLane, a), alphaLane)));
        if (added) return pre;
        return _mm_add_epi16(pre, div255x8(_mm_mullo_epi16(dw, _mm_sub_epi16(_mm_set1_epi16(255), a))));
    };
    const __m128i lo = half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
    const __m128i hi = half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
    const __m128i out = _mm_packus_epi16(lo, hi);
    if (!added) return out;
    const __m128i rgb = _mm_set1_epi32(0x00ffffff);
    return _mm_adds_epu8(d, _mm_and_si128(out, rgb));
}

inline __m128i copied4(__m128i s, __m128i m) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), m));
    const __m128i hi = div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), m));
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xff000000u));
    return _mm_or_si128(_mm_andnot_si128(alpha, _mm_packus_epi16(lo, hi)), _mm_and_si128(alpha, s));
}
#endif

// n pixels of s onto d, k's way.
template <Kernel k>
void blendRowAs(uint32_t* d, const uint32_t* s, int n, const uint32_t m[4], bool white) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i mw = _mm_set_epi16(static_cast<short>(m[3]), static_cast<short>(m[2]), static_cast<short>(m[1]),
                                     static_cast<short>(m[0]), static_cast<short>(m[3]), static_cast<short>(m[2]),
                                     static_cast<short>(m[1]), static_cast<short>(m[0]));
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xff000000u)), zero = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        __m128i* out = reinterpret_cast<__m128i*>(d + i);
        if constexpr (k == Kernel::Copied) {
            _mm_storeu_si128(out, copied4(sv, mw));
            continue;
        }
        // Runs wholly clear cost nothing; wholly seen, unmodulated, a copy (most of a picture).
        const __m128i sa = _mm_and_si128(sv, alpha);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, zero)) == 0xffff) continue;
        if (k == Kernel::Quick || (k == Kernel::Exact && white)) {
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, alpha)) == 0xffff) {
                _mm_storeu_si128(out, sv);
                continue;
            }
        }
        if constexpr (k == Kernel::Quick) _mm_storeu_si128(out, quick4(sv, _mm_loadu_si128(out)));
        else _mm_storeu_si128(out, exact4(sv, _mm_loadu_si128(out), mw, k == Kernel::Added));
    }
#endif
    (void)white;
    for (; i < n; ++i) d[i] = blendOne(k, s[i], d[i], m);
}

void blendRow(Kernel k, uint32_t* d, const uint32_t* s, int n, const uint32_t m[4]) {
    const bool white = m[0] == 255 && m[1] == 255 && m[2] == 255 && m[3] == 255;
    switch (k) {
    case Kernel::Quick: return blendRowAs<Kernel::Quick>(d, s, n, m, white);
    case Kernel::Exact: return blendRowAs<Kernel::Exact>(d, s, n, m, white);
    case Kernel::Added: return blendRowAs<Kernel::Added>(d, s, n, m, white);
    case Kernel::Copied:
        if (white) {
            std::memcpy(d, s, static_cast<size_t>(n) * 4);
            return;
        }
        return blendRowAs<Kernel::Copied>(d, s, n, m, white);
    }
}

// The bilinear filter in 128ths, down the columns first, rounded once at the end.
inline uint32_t bilinear(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, uint32_t fx, uint32_t fy) {
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
        const uint32_t left = channel(p00, c) * (128 - fy) + channel(p10, c) * fy;
        const uint32_t right = channel(p01, c) * (128 - fy) + channel(p11, c) * fy;
        out |= ((left * (128 - fx) + right * fx) >> 14) << (8 * c);
    }
    return out;
}

}  // namespace

bool UprightCopies::takes(const PictureView& p, const UprightCopy& c) {
    return p.pixels && c.src.w > 0 && c.src.h > 0 && c.src.x >= 0 && c.src.y >= 0 && c.src.x + c.src.w <= p.w &&
           c.src.y + c.src.h <= p.h && c.dst.w > 0 && c.dst.h > 0;
}

void UprightCopies::draw(SDL_Surface& s, const SDL_Rect& clip, const PictureView& p, const UprightCopy& c) {
    const int64_t x0 = std::max<int64_t>({c.dst.x, clip.x, 0}), y0 = std::max<int64_t>({c.dst.y, clip.y, 0});
    const int64_t x1 = std::min<int64_t>({int64_t{c.dst.x} + c.dst.w, int64_t{clip.x} + clip.w, s.w});
    const int64_t y1 = std::min<int64_t>({int64_t{c.dst.y} + c.dst.h, int64_t{clip.y} + clip.h, s.h});
    if (x0 >= x1 || y0 >= y1) return;
    const int n = static_cast<int>(x1 - x0);
    const int firstColumn = static_cast<int>(x0 - c.dst.x);

    const draw::Colour& k = c.colour;
    const uint32_t m[4] = {k.b, k.g, k.r, k.a};
    const bool white = k.r == 255 && k.g == 255 && k.b == 255 && k.a == 255;
    const bool scaled = c.dst.w != c.src.w || c.dst.h != c.src.h;
    Kernel kernel = c.blend == UprightCopy::Blend::None       ? Kernel::Copied
                    : c.blend == UprightCopy::Blend::Additive ? Kernel::Added
                    : white                                   ? Kernel::Quick
                                                              : Kernel::Exact;
    // The renderer samples a scaled copy the nearest way as it blends, which it then
    // does exactly; one that reaches past the target's edges it scales first, then
    // blends as a copy at its own size.
    const bool within = c.dst.x >= 0 && c.dst.y >= 0 && int64_t{c.dst.x} + c.dst.w <= s.w && int64_t{c.dst.y} + c.dst.h <= s.h;
    if (scaled && !c.linear && within && kernel == Kernel::Quick) kernel = Kernel::Exact;

    auto target = [&](int64_t y) { return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s.pixels) + y * s.pitch) + x0; };
    auto source = [&](int y) { return reinterpret_cast<const uint32_t*>(p.pixels + static_cast<ptrdiff_t>(y) * p.pitch); };

    if (!scaled) {
        for (int64_t y = y0; y < y1; ++y)
            blendRow(kernel, target(y), source(c.src.y + static_cast<int>(y - c.dst.y)) + c.src.x + firstColumn, n, m);
        return;
    }
    row_.resize(static_cast<size_t>(n));
    if (!c.linear) {
        // 16.16 steps from half a step in.
        const uint64_t incX = (static_cast<uint64_t>(c.src.w) << 16) / static_cast<uint64_t>(c.dst.w);
        const uint64_t incY = (static_cast<uint64_t>(c.src.h) << 16) / static_cast<uint64_t>(c.dst.h);
        columns_.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            columns_[static_cast<size_t>(i)] =
                c.src.x + static_cast<int>((incX / 2 + incX * static_cast<uint64_t>(firstColumn + i)) >> 16);
        for (int64_t y = y0; y < y1; ++y) {
            const uint64_t j = static_cast<uint64_t>(y - c.dst.y);
            const uint32_t* from = source(c.src.y + static_cast<int>((incY / 2 + incY * j) >> 16));
            for (int i = 0; i < n; ++i) row_[static_cast<size_t>(i)] = from[columns_[static_cast<size_t>(i)]];
            blendRow(kernel, target(y), row_.data(), n, m);
        }
        return;
    }
    // Bilinear: 16.16 steps from the first pixel's middle, the texels clamped to the source's edges.
    auto tap = [](int from, int side, int dstSide, int64_t i) {
        const int64_t step = (int64_t{side} << 16) / dstSide;
        const int64_t pos = (int64_t{32768} * side) / dstSide - 32768 + i * step;
        if (pos < 0) return Tap{from, from, 0};
        const int a = static_cast<int>(pos >> 16);
        if (a >= side - 1) return Tap{from + side - 1, from + side - 1, 0};
        return Tap{from + a, from + a + 1, static_cast<uint16_t>((pos >> 9) & 127)};
    };
    taps_.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) taps_[static_cast<size_t>(i)] = tap(c.src.x, c.src.w, c.dst.w, firstColumn + i);
    for (int64_t y = y0; y < y1; ++y) {
        const Tap ty = tap(c.src.y, c.src.h, c.dst.h, y - c.dst.y);
        const uint32_t *top = source(ty.a), *bottom = source(ty.b);
        for (int i = 0; i < n; ++i) {
            const Tap& tx = taps_[static_cast<size_t>(i)];
            row_[static_cast<size_t>(i)] = bilinear(top[tx.a], top[tx.b], bottom[tx.a], bottom[tx.b], tx.f, ty.f);
        }
        blendRow(kernel, target(y), row_.data(), n, m);
    }
}

}  // namespace eng::sdl
