// sdl_bench - what the desktop platform costs.
//
//   sdl_bench [--rounds N]          drawing, offscreen on the software renderer: the same
//                                   textured quads through the engine and through a
//                                   competent hand-written SDL2 loop (a copy or turned copy
//                                   a sprite, unblended where the picture is opaque and
//                                   copied whole at full opacity, as the engine does), for
//                                   the dress-up screen (level 2, its first category open)
//                                   and for a synthetic scene of 5,000 sprites; the dress-up
//                                   screen also against its floor, the same pixels by a
//                                   plain SSE2 loop from pictures in memory. The two
//                                   sides take turns, N rounds (7) of each; each round
//                                   times frames by the thread's CPU clock. Medians, their
//                                   range and the ratio per round.
//   sdl_bench --startup N           start-up: process start to the first presented frame,
//                                   the engine's window against a minimal SDL2 program set
//                                   up the same way (the software renderer where the
//                                   engine takes it), N runs of each, alternating; medians
//                                   and their ratio (needs a display: run under xvfb-run
//                                   where there is none)
//   sdl_bench --won-run [ROUNDS]    the skating run's win (its four fireworks), the real
//                                   game played to a win by the demo's autopilot, then
//                                   2.5 s of frames drawn as the window draws them on the
//                                   software renderer, into memory; each frame's draw
//                                   timed apart from the game's update; per round and
//                                   the medians over ROUNDS (5) new games
//   sdl_bench --first-frame-engine DIR / --first-frame-sdl
//                                   one such process (what --startup runs)
#include "canvas.h"
#include "x11.h"

#include "app/Game_Runner.h"
#include "app/Demo.h"

#include <engine/engine.h>
#include <engine_sdl/desktop.h>

#include <SDL.h>
#include <SDL_image.h>

#include <emmintrin.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kSprites = 5000;
constexpr int kPictures = 4;
constexpr int kSide = 32;
constexpr float kPi = 3.14159265358979323846f;

// ---------------------------------------------------------------- shared set-up
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// "pN.png"; built by appending, which keeps GCC 12's -Wrestrict false alarm at -O3 away.
std::string pictureName(int i) {
    std::string name = "p";
    name += std::to_string(i);
    name += ".png";
    return name;
}

std::string makePictures() {
    static std::string dir;
    if (!dir.empty()) return dir;
    dir = (std::filesystem::temp_directory_path() / ("playday-sdl-bench-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    for (int i = 0; i < kPictures; ++i) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                // A disc with soft edges, so blending does real work.
                const float d = std::hypot(x - kSide / 2.f + 0.5f, y - kSide / 2.f + 0.5f) / (kSide / 2.f);
                const Uint8 a = static_cast<Uint8>(std::clamp(1.f - d, 0.f, 1.f) * 255);
                static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] =
                    SDL_MapRGBA(s->format, static_cast<Uint8>(60 * i + 40), static_cast<Uint8>(200 - 40 * i), 120, a);
            }
        IMG_SavePNG(s, (dir + "/" + pictureName(i)).c_str());
        SDL_FreeSurface(s);
    }
    return dir;
}

struct Quad {
    int picture;
    float x, y, rotation, scale;
};

// The synthetic scene: quads spread over the design, turned and scaled, pictures mixed.
std::vector<Quad> quads() {
    std::vector<Quad> q;
    uint32_t s = 12345;
    auto next = [&] {
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(s >> 8) / 16777216.f;
    };
    for (int i = 0; i < kSprites; ++i) q.push_back({i % kPictures, next() * 1024, next() * 768, next() * 360, 0.5f + next()});
    return q;
}

// ---------------------------------------------------------------- drawing
// The last frame each benchmark drew, so that the run can show that the engine and
// the hand-written loop drew the same picture.
std::map<std::string, std::vector<Uint32>> g_lastFrames;

void keepFrame(const std::string& name, SDL_Renderer* r) {
    std::vector<Uint32>& px = g_lastFrames[name];
    px.assign(1024 * 768, 0);
    SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), 1024 * 4);
}

// A software renderer over a 1024 x 768 surface and its textures, as a
// hand-written loop sets them up: each picture converted once to the target's format.
struct HandCanvas {
    HandCanvas()
        : target(SDL_CreateRGBSurfaceWithFormat(0, 1024, 768, 32, SDL_PIXELFORMAT_ARGB8888)),
          r(SDL_CreateSoftwareRenderer(target)) {}
    ~HandCanvas() {
        for (auto& [path, t] : textures)
            if (t) SDL_DestroyTexture(t);
        SDL_DestroyRenderer(r);
        SDL_FreeSurface(target);
    }
    HandCanvas(const HandCanvas&) = delete;
    HandCanvas& operator=(const HandCanvas&) = delete;
    SDL_Texture* texture(const std::string& path) {
        SDL_Texture*& t = textures[path];
        if (!t) {
            SDL_Surface* raw = IMG_Load(path.c_str());
            SDL_Surface* argb = raw ? SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
            t = argb ? SDL_CreateTextureFromSurface(r, argb) : nullptr;
            if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            if (t && seeThrough(argb) == 0) opaque.insert(t);
            SDL_FreeSurface(argb);
            SDL_FreeSurface(raw);
        }
        return t;
    }
    void clear() {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
    }
    // Its see-through pixels (alpha below 255), as the engine counts them when it decodes a picture.
    static size_t seeThrough(const SDL_Surface* s) {
        size_t n = 0;
        for (int y = 0; y < s->h; ++y) {
            const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < s->w; ++x) n += (row[x] >> 24) != 0xff;
        }
        return n;
    }
    SDL_Surface* target;
    SDL_Renderer* r;
    std::map<std::string, SDL_Texture*> textures;
    std::set<SDL_Texture*> opaque;  // no see-through pixel
};

bool sameColour(Uint32 a, Uint32 b) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff)) > 16) return false;
    return true;
}

// A pixel of a none of whose 3 x 3 neighbours in b has its colour: more than a
// pixel's shift at an edge.
bool beyondAPixel(const std::vector<Uint32>& a, const std::vector<Uint32>& b, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < 1024 && ny < 768 && sameColour(a[y * 1024 + x], b[ny * 1024 + nx])) return false;
        }
    return true;
}

// The shares of pixels whose colour differs by more than 16 in a channel between
// two frames: at all, and beyond a pixel's shift (either way).
std::pair<double, double> differingShare(const std::vector<Uint32>& a, const std::vector<Uint32>& b) {
    if (a.size() != b.size() || a.size() != 1024u * 768u) return {1, 1};
    size_t n = 0, far = 0;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) {
            if (sameColour(a[y * 1024 + x], b[y * 1024 + x])) continue;
            ++n;
            if (beyondAPixel(a, b, x, y) || beyondAPixel(b, a, x, y)) ++far;
        }
    const double total = static_cast<double>(a.size());
    return {static_cast<double>(n) / total, static_cast<double>(far) / total};
}

struct EngineScene {
    // filtered: pictures filtered when scaled and turned, as the window draws them.
    explicit EngineScene(bool filtered = false) {
        const std::string dir = makePictures();
        eng::PlatformParts p;
        p.pictures = eng::sdl::pictureDecoder();
        p.assetsRoot = dir;
        p.errorSink = [](const std::string&) {};
        engine = std::make_unique<eng::Engine>(std::move(p));
        eng::Scene* scene = eng::Scene::create();
        for (const Quad& q : quads()) {
            eng::Sprite* s = eng::Sprite::create(pictureName(q.picture));
            s->setPosition(q.x, q.y);
            s->setRotation(q.rotation);
            s->setScale(q.scale);
            scene->addChild(s);
        }
        eng::director().runWithScene(scene);
        canvas = std::make_unique<eng::sdl::Canvas>(1024, 768, dir, eng::sdl::Calls::Fastest, filtered);
    }
    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<eng::sdl::Canvas> canvas;
};

// The synthetic scene's pictures on a canvas of their own, and its sprites: what
// both hand-written loops draw.
struct HandSprites {
    explicit HandSprites(bool filtered = false) {
        const std::string dir = makePictures();
        for (int i = 0; i < kPictures; ++i) {
            tex[i] = canvas.texture(dir + "/" + pictureName(i));
            if (tex[i] && filtered) SDL_SetTextureScaleMode(tex[i], SDL_ScaleModeLinear);
        }
    }
    HandCanvas canvas;
    SDL_Texture* tex[kPictures] = {};
    const std::vector<Quad> all = quads();
};

// What a competent hand-written loop does: each sprite one turned copy.
void competentSprites(HandSprites& hand) {
    HandCanvas& canvas = hand.canvas;
    SDL_Renderer* r = canvas.r;
    canvas.clear();
    for (const Quad& q : hand.all) {
        const float h = kSide / 2.f * q.scale;
        const float x0 = std::round(q.x - h), y0 = std::round(768 - q.y - h);
        const SDL_FRect dst{x0, y0, std::round(q.x + h) - x0, std::round(768 - q.y + h) - y0};
        SDL_RenderCopyExF(r, hand.tex[q.picture], nullptr, &dst, q.rotation, nullptr, SDL_FLIP_NONE);
    }
    SDL_RenderFlush(r);
}

// ---------------------------------------------------------------- the dress-up screen
// The real level 2, built by the game's own factory on the headless platform, its
// buttons slid in and its first category's items shown, as a player sees it.
struct DressUpScreen {
    DressUpScreen() {
        play::Options o;
        o.start = "2";
        o.withRenderer = false;
        game = std::make_unique<play::Game>(o);
        game->wait(3);  // the category buttons slide in
        const eng::Vec2 button = play::screenPoint(game->node("Category_Btn[1]"));
        game->tap(button.x, button.y);
        game->wait(2);  // the first page of items comes in
        canvas = std::make_unique<eng::sdl::Canvas>(1024, 768, play::defaultAssetsDir());
    }
    std::unique_ptr<play::Game> game;
    std::unique_ptr<eng::sdl::Canvas> canvas;
};

// A textured quad as a hand-written loop keeps it: its picture and its four corners in target pixels.
struct HandQuad {
    std::string picture;
    SDL_Vertex v[4];
    eng::Affine m;     // local -> target pixels
    eng::Size size;    // of the picture
    Uint8 alpha;
};

// The screen's sprites in draw order (children below zero first, then the node, then the
// others), each with its world transform and its own opacity, as the game shows them;
// those wholly outside the target are left out, as the engine leaves them out.
void collect(const eng::Node& n, std::vector<HandQuad>& out) {
    if (!n.isVisible()) return;
    const size_t count = n.childCount();
    size_t i = 0;
    for (; i < count && n.childAt(i)->getLocalZOrder() < 0; ++i) collect(*n.childAt(i), out);
    if (const auto* s = dynamic_cast<const eng::Sprite*>(&n); s && !s->getPicture().empty() && s->getOpacity() > 0) {
        const eng::Affine toPixels{1, 0, 0, -1, 0, 768};  // design (y up) to the 1024 x 768 target (y down)
        const eng::Affine m = toPixels * s->nodeToWorldTransform();
        const eng::Size cs = s->getContentSize();
        const eng::Vec2 local[4] = {{0, 0}, {cs.width, 0}, {cs.width, cs.height}, {0, cs.height}};
        const SDL_FPoint uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        HandQuad q{s->getPicture(), {}, m, cs, s->getOpacity()};
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (int k = 0; k < 4; ++k) {
            const eng::Vec2 p = m.apply(local[k]);
            q.v[k] = {{p.x, p.y}, {255, 255, 255, s->getOpacity()}, uv[k]};
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        if (x1 > std::max(x0, 0.f) && y1 > std::max(y0, 0.f) && x0 < 1024 && y0 < 768) out.push_back(q);
    }
    for (; i < count; ++i) collect(*n.childAt(i), out);
}

// The dress-up screen's quads, collected once from the screen the game builds, with
// a canvas of their own and each quad's texture: what both hand-written loops draw.
struct HandDressUp {
    HandDressUp() {
        {
            DressUpScreen s;
            collect(*eng::director().visibleScene(), all);
        }
        for (const HandQuad& q : all) tex.push_back(canvas.texture(play::defaultAssetsDir() + "/" + q.picture));
    }
    std::vector<HandQuad> all;
    HandCanvas canvas;
    std::vector<SDL_Texture*> tex;
};

// A competent loop draws the same screen with one copy a sprite: a plain one where
// the sprite is upright, a turned one where it is not; unblended where the picture
// is opaque and copied at its own size at full opacity, as the engine copies it.
struct CompetentDressUp {
    struct Copy {
        SDL_FRect dst;
        double angle;
        bool upright;
        SDL_BlendMode blend;
    };
    CompetentDressUp() {
        for (size_t i = 0; i < hand.all.size(); ++i) {
            const HandQuad& q = hand.all[i];
            // Where the picture's middle lands, its size on screen and its turn.
            const eng::Vec2 mid = q.m.apply({q.size.width / 2, q.size.height / 2});
            const float w = std::hypot(q.m.a, q.m.b) * q.size.width, h = std::hypot(q.m.c, q.m.d) * q.size.height;
            const float x0 = std::round(mid.x - w / 2), y0 = std::round(mid.y - h / 2);
            const SDL_FRect dst{x0, y0, std::round(mid.x + w / 2) - x0, std::round(mid.y + h / 2) - y0};
            const bool upright = q.m.b == 0 && q.m.c == 0 && q.m.a > 0 && q.m.d < 0;
            const bool ownSize = std::fabs(dst.w - q.size.width) < 0.01f && std::fabs(dst.h - q.size.height) < 0.01f;
            const bool plain = hand.tex[i] && hand.canvas.opaque.count(hand.tex[i]) && q.alpha == 255 && upright && ownSize;
            copies.push_back({dst, std::atan2(q.m.b, q.m.a) * 180 / kPi, upright, plain ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND});
        }
    }
    void frame() {
        SDL_Renderer* r = hand.canvas.r;
        hand.canvas.clear();
        for (size_t i = 0; i < hand.all.size(); ++i) {
            SDL_Texture* t = hand.tex[i];
            if (!t) continue;
            SDL_SetTextureAlphaMod(t, hand.all[i].alpha);
            SDL_SetTextureBlendMode(t, copies[i].blend);
            if (copies[i].upright) SDL_RenderCopyF(r, t, nullptr, &copies[i].dst);
            else SDL_RenderCopyExF(r, t, nullptr, &copies[i].dst, copies[i].angle, nullptr, SDL_FLIP_NONE);
        }
        SDL_RenderFlush(r);
    }
    HandDressUp hand;
    std::vector<Copy> copies;
};

// The floor: the same screen's pixels by a plain SSE2 loop of our own, from copies
// of the pictures in memory (ARGB8888), into a surface: black, then each quad
// copied where it is wholly seen, skipped where it is clear, blended source-over
// where it is half seen (in 256ths, as SDL blends an unmodulated copy), a scaled
// one sampled at the nearest texel. Only upright quads: a turned one is counted
// and left out (the screen has none; the count shows it).
struct Sse2DressUp {
    struct Copy {
        const SDL_Surface* picture;
        SDL_Rect dst;
        bool opaque;
    };
    Sse2DressUp()
        : target(SDL_CreateRGBSurfaceWithFormat(0, 1024, 768, 32, SDL_PIXELFORMAT_ARGB8888)),
          reader(SDL_CreateSoftwareRenderer(target)) {
        for (size_t i = 0; i < hand.all.size(); ++i) {
            const HandQuad& q = hand.all[i];
            const std::string path = play::defaultAssetsDir() + "/" + q.picture;
            SDL_Surface*& pic = pictures[path];
            if (!pic) {
                SDL_Surface* raw = IMG_Load(path.c_str());
                pic = raw ? SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
                SDL_FreeSurface(raw);
            }
            if (!pic) continue;
            const eng::Vec2 mid = q.m.apply({q.size.width / 2, q.size.height / 2});
            const float w = std::hypot(q.m.a, q.m.b) * q.size.width, h = std::hypot(q.m.c, q.m.d) * q.size.height;
            const int x0 = static_cast<int>(std::round(mid.x - w / 2)), y0 = static_cast<int>(std::round(mid.y - h / 2));
            const SDL_Rect dst{x0, y0, static_cast<int>(std::round(mid.x + w / 2)) - x0, static_cast<int>(std::round(mid.y + h / 2)) - y0};
            const bool upright = q.m.b == 0 && q.m.c == 0 && q.m.a > 0 && q.m.d < 0;
            if (!upright || q.alpha != 255) {
                ++leftOut;
                continue;
            }
            copies.push_back({pic, dst, HandCanvas::seeThrough(pic) == 0});
            pixels += static_cast<size_t>(dst.w) * static_cast<size_t>(dst.h);
        }
    }
    ~Sse2DressUp() {
        for (auto& [path, pic] : pictures) SDL_FreeSurface(pic);
        SDL_DestroyRenderer(reader);
        SDL_FreeSurface(target);
    }
    Sse2DressUp(const Sse2DressUp&) = delete;
    Sse2DressUp& operator=(const Sse2DressUp&) = delete;

    static void blend(Uint32* d, const Uint32* s, int n) {
        int i = 0;
        const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xff000000u)), zero = _mm_setzero_si128();
        for (; i + 4 <= n; i += 4) {
            const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            const __m128i sa = _mm_and_si128(sv, alpha);
            const __m128i full = _mm_cmpeq_epi32(sa, alpha), clear = _mm_cmpeq_epi32(sa, zero);
            if (_mm_movemask_epi8(full) == 0xffff) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), sv);
                continue;
            }
            if (_mm_movemask_epi8(clear) == 0xffff) continue;
            const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
            const __m128i so = _mm_or_si128(sv, alpha);
            auto half = [](__m128i sw, __m128i dw, __m128i aw) {
                return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(sw, aw), 8),
                                     _mm_srli_epi16(_mm_mullo_epi16(dw, _mm_sub_epi16(_mm_set1_epi16(255), aw)), 8));
            };
            auto spread = [](__m128i w) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(w, 0xff), 0xff); };
            const __m128i lo = half(_mm_unpacklo_epi8(so, zero), _mm_unpacklo_epi8(dv, zero), spread(_mm_unpacklo_epi8(sv, zero)));
            const __m128i hi = half(_mm_unpackhi_epi8(so, zero), _mm_unpackhi_epi8(dv, zero), spread(_mm_unpackhi_epi8(sv, zero)));
            __m128i out = _mm_packus_epi16(lo, hi);
            out = _mm_or_si128(_mm_and_si128(full, sv), _mm_andnot_si128(full, out));
            out = _mm_or_si128(_mm_and_si128(clear, dv), _mm_andnot_si128(clear, out));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), out);
        }
        for (; i < n; ++i) {
            const Uint32 sp = s[i], a = sp >> 24;
            if (a == 0) continue;
            if (a == 255) {
                d[i] = sp;
                continue;
            }
            Uint32 out = 0;
            for (int c = 0; c < 32; c += 8) {
                const Uint32 sc = c == 24 ? 255 : (sp >> c) & 0xff;
                out |= ((sc * a >> 8) + (((d[i] >> c) & 0xff) * (255 - a) >> 8)) << c;
            }
            d[i] = out;
        }
    }
    void frame() {
        const int stride = target->pitch / 4;
        auto* px = static_cast<Uint32*>(target->pixels);
        const __m128i black = _mm_set1_epi32(static_cast<int>(0xff000000u));
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; x += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(px + y * stride + x), black);
        std::vector<Uint32>& row = row_;
        for (const Copy& c : copies) {
            const SDL_Rect& d = c.dst;
            const int x0 = std::max(d.x, 0), x1 = std::min(d.x + d.w, 1024), y0 = std::max(d.y, 0), y1 = std::min(d.y + d.h, 768);
            if (x0 >= x1 || y0 >= y1) continue;
            const SDL_Surface* p = c.picture;
            const bool scaled = d.w != p->w || d.h != p->h;
            const Uint32 incX = (static_cast<Uint32>(p->w) << 16) / static_cast<Uint32>(d.w);
            const Uint32 incY = (static_cast<Uint32>(p->h) << 16) / static_cast<Uint32>(d.h);
            row.resize(static_cast<size_t>(x1 - x0));
            for (int y = y0; y < y1; ++y) {
                const int sy = scaled ? static_cast<int>((incY / 2 + incY * static_cast<Uint32>(y - d.y)) >> 16) : y - d.y;
                const auto* src = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(p->pixels) + sy * p->pitch);
                Uint32* out = px + y * stride + x0;
                const Uint32* from = src + (x0 - d.x);
                if (scaled) {
                    for (int x = x0; x < x1; ++x) row[static_cast<size_t>(x - x0)] = src[(incX / 2 + incX * static_cast<Uint32>(x - d.x)) >> 16];
                    from = row.data();
                }
                if (c.opaque) std::memcpy(out, from, static_cast<size_t>(x1 - x0) * 4);
                else blend(out, from, x1 - x0);
            }
        }
    }
    HandDressUp hand;
    SDL_Surface* target;
    SDL_Renderer* reader;  // reads the pixels back, as the other sides' are
    std::map<std::string, SDL_Surface*> pictures;
    std::vector<Copy> copies;
    std::vector<Uint32> row_;
    int leftOut = 0;
    size_t pixels = 0;
};

// ---------------------------------------------------------------- side by side
// Milliseconds of this thread's CPU time: what a side costs, whatever else the machine runs.
double threadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Spread {
    double median, low, high;
};
Spread spread(const std::vector<double>& v) {
    return {median(v), *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end())};
}

// The engine and the competent loop drawing the same quads, taking turns: each round
// times frames of one side then of the other (which goes first alternates), by the
// thread's CPU clock. frames: enough for about a quarter of a second a side.
void sideBySide(const char* what, const std::function<void()>& engine, SDL_Renderer* engineR,
                const std::function<void()>& loop, SDL_Renderer* loopR, int rounds,
                const char* loopName = "competent SDL2 loop", double target = 1.15) {
    engine();  // textures made, pictures decoded
    loop();
    const double t0 = threadMs();
    engine();
    const double one = std::max(0.01, threadMs() - t0);
    const int frames = std::clamp(static_cast<int>(250 / one), 3, 2000);
    std::vector<double> e, l, ratio;
    auto time = [&](const std::function<void()>& side) {
        const double start = threadMs();
        for (int f = 0; f < frames; ++f) side();
        return (threadMs() - start) / frames;
    };
    for (int i = 0; i < rounds; ++i) {
        double te = 0, tl = 0;
        if (i % 2 == 0) {
            te = time(engine);
            tl = time(loop);
        } else {
            tl = time(loop);
            te = time(engine);
        }
        e.push_back(te);
        l.push_back(tl);
        ratio.push_back(te / tl);
    }
    const Spread se = spread(e), sl = spread(l), sr = spread(ratio);
    std::printf("%s (%d rounds of %d frames a side, thread CPU time a frame):\n", what, rounds, frames);
    std::printf("  engine                 %8.3f ms median  (%.3f to %.3f)\n", se.median, se.low, se.high);
    std::printf("  %-22s %8.3f ms median  (%.3f to %.3f)\n", loopName, sl.median, sl.low, sl.high);
    std::printf("  ratio engine / loop    %8.2f median     (%.2f to %.2f; target <= %.2f)\n", sr.median, sr.low, sr.high, target);
    keepFrame("engine", engineR);
    keepFrame("loop", loopR);
    const auto [differ, beyond] = differingShare(g_lastFrames["engine"], g_lastFrames["loop"]);
    std::printf("  %.3f%% of the pixels differ, %.3f%% by more than a pixel's shift\n", 100 * differ, 100 * beyond);
}

int drawing(int rounds) {
    const SDL_Rect all{0, 0, 1024, 768};
    {
        CompetentDressUp loop;  // its quads collected from a screen of its own first: one engine at a time
        DressUpScreen screen;
        SDL_Renderer* r = screen.canvas->renderer();
        sideBySide("the dress-up screen", [&] { screen.canvas->drawer().draw(eng::director(), all); SDL_RenderFlush(r); }, r,
                   [&] { loop.frame(); }, loop.hand.canvas.r, rounds);
    }
    {
        Sse2DressUp floor;  // its quads collected from a screen of its own first
        DressUpScreen screen;
        SDL_Renderer* r = screen.canvas->renderer();
        std::printf("the dress-up screen's SSE2 floor: %zu upright quads, %.2f MPix drawn a frame, %d quads left out "
                    "(turned or faded)\n", floor.copies.size(), static_cast<double>(floor.pixels) / 1e6, floor.leftOut);
        sideBySide("the dress-up screen against its SSE2 floor",
                   [&] { screen.canvas->drawer().draw(eng::director(), all); SDL_RenderFlush(r); }, r, [&] { floor.frame(); },
                   floor.reader, rounds, "plain SSE2 loop", 1.3);
    }
    for (const bool filtered : {false, true}) {
        HandSprites hand(filtered);
        EngineScene scene(filtered);
        SDL_Renderer* r = scene.canvas->renderer();
        sideBySide(filtered ? "5,000 sprites, filtered" : "5,000 sprites",
                   [&] { scene.canvas->drawer().draw(eng::director(), all); SDL_RenderFlush(r); }, r,
                   [&] { competentSprites(hand); }, hand.canvas.r, rounds);
    }
    return 0;
}

// ---------------------------------------------------------------- the skating run's win
// The window's slowest frames on the software renderer are the skating run's win:
// four fireworks of turned sparks over the street. Each round plays a new game from
// the run's set-up to a win, as the demo does, then draws the frames that follow.
constexpr uint64_t kWonRunSeed = 1;       // the same street, coins and jumps every round
constexpr int kMaxSkatingRuns = 5;        // a lost run is replayed, up to this many runs in all
constexpr int kRunFrameLimit = 600 * 60;  // a run that goes on for ten minutes has gone wrong
constexpr int kWonFrames = 150;           // 2.5 s at 60 frames a second: every spark's life

bool runEnded(const play::Game& game) {
    const eng::Node* black = game.node("Black_Bg");
    return black && black->isVisible();
}

bool runWon(const play::Game& game) {
    const auto* result = dynamic_cast<const eng::Sprite*>(game.node("Result_Sprite"));
    return runEnded(game) && result && result->getPicture() == "You_Win.png";
}

size_t particlesAlive(const eng::Node& n) {
    size_t alive = 0;
    if (const auto* p = dynamic_cast<const eng::ParticleSystem*>(&n)) alive += p->particleCount();
    for (size_t i = 0; i < n.childCount(); ++i) alive += particlesAlive(*n.childAt(i));
    return alive;
}

// Plays runs through the game's input, the autopilot tapping the jump button, until
// one is won; a lost one is replayed through its reset button. False with why.
bool playToAWin(play::Game& game, int& runs, std::string& why) {
    for (runs = 1; runs <= kMaxSkatingRuns; ++runs) {
        game.frames(1);  // the run's set-up
        play::SkatePilot pilot;
        for (int f = 0; f < kRunFrameLimit && !runEnded(game) && !game.ended(); ++f) {
            if (eng::Node* jump = game.node("Jump_Btn"); jump && pilot.jumpNow(f)) {
                const eng::Vec2 p = play::screenPoint(jump);
                game.tap(p.x, p.y);
            }
            game.frames(1);
        }
        if (runWon(game)) return true;
        const eng::Node* reset = game.node("Reset_Btn");
        if (!runEnded(game) || !reset || game.ended()) {
            why = "skating run " + std::to_string(runs) + " did not end within ten minutes";
            return false;
        }
        game.frames(36);  // the panel grows (0.6 s): its buttons answer once it shows
        // A new run is a new scene: wait for it to replace the ended one (by serial,
        // since the new one may take the freed one's address).
        auto serial = [&] { return game.scene() ? game.scene()->serial() : 0; };
        const uint64_t ended = serial();
        const eng::Vec2 p = play::screenPoint(reset);
        game.tap(p.x, p.y);
        for (int f = 0; f < 60 && serial() == ended; ++f) game.frames(1);
        if (serial() == ended) {
            why = "the reset button did not start a new run";
            return false;
        }
    }
    why = "no win in " + std::to_string(kMaxSkatingRuns) + " skating runs";
    return false;
}

// The window's drawing on SDL's software renderer, into memory: pictures decoded to
// the target's format and scaled smoothly, as the window sets them up. A Canvas will
// not do: it draws screenshots, scaled to the nearest pixel, and turned sparks
// cost it far less than they cost the window.
struct WindowCanvas {
    explicit WindowCanvas(eng::sdl::Calls calls)
        : surface(SDL_CreateRGBSurfaceWithFormat(0, 1024, 768, 32, SDL_PIXELFORMAT_ARGB8888)),
          r(surface ? SDL_CreateSoftwareRenderer(surface) : nullptr) {
        eng::sdl::preferPixelFormat(SDL_PIXELFORMAT_ARGB8888);
        if (!r) return;
        // Pictures waited for, not left out: the street has been drawn for a minute when the win shows.
        drawer = std::make_unique<eng::sdl::SceneDrawer>(r, play::defaultAssetsDir(), true, true, calls, surface);
        drawer->warmUp();
    }
    ~WindowCanvas() {
        drawer.reset();  // its textures belong to the renderer
        if (r) SDL_DestroyRenderer(r);
        SDL_FreeSurface(surface);
    }
    WindowCanvas(const WindowCanvas&) = delete;
    WindowCanvas& operator=(const WindowCanvas&) = delete;
    SDL_Surface* surface;
    SDL_Renderer* r;
    std::unique_ptr<eng::sdl::SceneDrawer> drawer;
};

struct WonRound {
    int runs = 0, frames = 0;
    size_t mostParticles = 0;
    double medianDraw = 0, slowestDraw = 0, medianUpdate = 0, slowestUpdate = 0;  // ms
};

bool wonRound(WonRound& out, std::string& why, eng::sdl::Calls calls) {
    play::Options o;
    o.start = "5";
    o.seed = kWonRunSeed;
    o.withRenderer = false;
    o.traceTo = [](const std::string&) {};  // not held: nobody reads it
    play::Game game(o);
    if (!playToAWin(game, out.runs, why)) return false;
    WindowCanvas canvas(calls);
    if (!canvas.drawer) {
        why = "no software renderer: " + std::string(SDL_GetError());
        return false;
    }
    SDL_Renderer* r = canvas.r;
    // The win's own frame, untimed: the window has drawn the street before, so its
    // pictures are textures already when the fireworks go off.
    canvas.drawer->draw(eng::director(), {0, 0, 1024, 768});
    SDL_RenderFlush(r);
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    std::vector<double> draws, updates;
    for (int f = 0; f < kWonFrames && !game.ended(); ++f) {
        const auto t0 = Clock::now();
        game.frames(1);
        const auto t1 = Clock::now();
        canvas.drawer->draw(eng::director(), {0, 0, 1024, 768});
        SDL_RenderFlush(r);
        const auto t2 = Clock::now();
        updates.push_back(ms(t0, t1));
        draws.push_back(ms(t1, t2));
        if (const eng::Scene* s = game.scene()) out.mostParticles = std::max(out.mostParticles, particlesAlive(*s));
    }
    if (draws.empty()) {
        why = "the game ended at the win";
        return false;
    }
    out.frames = static_cast<int>(draws.size());
    out.medianDraw = median(draws);
    out.slowestDraw = *std::max_element(draws.begin(), draws.end());
    out.medianUpdate = median(updates);
    out.slowestUpdate = *std::max_element(updates.begin(), updates.end());
    return true;
}

void printWonRound(const std::string& what, const WonRound& w) {
    std::printf("%-16s %6d %9zu %12.2f %12.2f %14.3f %14.3f\n", what.c_str(), w.frames, w.mostParticles, w.medianDraw,
                w.slowestDraw, w.medianUpdate, w.slowestUpdate);
}

int wonRun(int rounds) {
    std::printf("the skating run's win, %.1f s of frames after it shows, 1024 x 768 on the software renderer "
                "(seed %llu; draw and update in ms):\n",
                kWonFrames / double(eng::kFramesPerSecond), static_cast<unsigned long long>(kWonRunSeed));
    std::printf("%-16s %6s %9s %12s %12s %14s %14s\n", "round", "frames", "particles", "median draw", "slowest draw",
                "median update", "slowest update");
    // Each round twice, side by side: the engine's drawing, and the same with every
    // turned quad through SDL's turned copies (what it drew before our own turns).
    struct Way {
        const char* name;
        eng::sdl::Calls calls;
        std::vector<WonRound> rounds;
    };
    Way ways[] = {{"engine", eng::sdl::Calls::Fastest, {}}, {"SDL's turns", eng::sdl::Calls::SdlCopies, {}}};
    for (int i = 1; i <= rounds; ++i)
        for (Way& way : ways) {
            WonRound w;
            std::string why;
            if (!wonRound(w, why, way.calls)) {
                std::fprintf(stderr, "sdl_bench: --won-run round %d: %s\n", i, why.c_str());
                return 1;
            }
            printWonRound(std::to_string(i) + " " + way.name, w);
            if (w.runs > 1) std::printf("                 (won in run %d: the runs before were lost)\n", w.runs);
            way.rounds.push_back(w);
        }
    for (const Way& way : ways) {
        auto over = [&](auto field) {
            std::vector<double> v;
            for (const WonRound& w : way.rounds) v.push_back(static_cast<double>(field(w)));
            return median(v);
        };
        WonRound m;
        m.frames = static_cast<int>(over([](const WonRound& w) { return w.frames; }));
        m.mostParticles = static_cast<size_t>(over([](const WonRound& w) { return w.mostParticles; }));
        m.medianDraw = over([](const WonRound& w) { return w.medianDraw; });
        m.slowestDraw = over([](const WonRound& w) { return w.slowestDraw; });
        m.medianUpdate = over([](const WonRound& w) { return w.medianUpdate; });
        m.slowestUpdate = over([](const WonRound& w) { return w.slowestUpdate; });
        printWonRound(std::string("median ") + way.name, m);
    }
    return 0;
}

// ---------------------------------------------------------------- start-up
// Each child writes one byte to the descriptor in PLAYDAY_READY_FD once its first frame is presented.
void ready() {
    if (const char* fd = std::getenv("PLAYDAY_READY_FD")) {
        const char b = 1;
        if (write(std::atoi(fd), &b, 1) != 1) std::perror("ready");
    }
}

int firstFrameSdl() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* w = SDL_CreateWindow("My Game", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1024, 768,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    // The renderer the engine's window takes on this display: SDL's software one,
    // straight into the window's pixels, where GL could only rasterise on the CPU.
    const char* forced = std::getenv("PLAYDAY_RENDERER");
    const std::string force = forced ? forced : "";
    const char* soft = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    const bool software = force == "software" ||
                          (force.empty() && w && ((soft && *soft && std::strcmp(soft, "0") != 0) ||
                                                  eng::sdl::xServerWithoutDirectRendering(w)));
    SDL_Renderer* r = nullptr;
    if (w && software) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    } else if (w) {
        r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    }
    if (!r) return 1;
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
    ready();
    SDL_Quit();
    return 0;
}

// A game's start-up: the desktop parts, a launch that opens the view and starts
// the music, a first scene of pictures and a label, then the window's loop.
class StartupApp : public eng::Application {
public:
    bool applicationDidFinishLaunching() override {
        eng::View* v = eng::Engine::current().createView("My Game", {1024, 768});
        eng::director().setView(v);
        v->setDesignResolutionSize(1024, 768, eng::ResolutionPolicy::ShowAll);
        eng::audio().playBackgroundMusic("bg_music.mp3", true);
        eng::Scene* s = eng::Scene::create();
        for (int i = 0; i < 20; ++i) {
            eng::Sprite* sp = eng::Sprite::create(pictureName(i % kPictures));
            sp->setPosition(50.f * i, 300);
            s->addChild(sp);
        }
        s->addChild(eng::Label::createWithSystemFont("Play", "Arial", 40));
        eng::director().runWithScene(s);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

int firstFrameEngine(const std::string& dir) {
    std::string why;
    if (!eng::sdl::displayAvailable(why)) return 1;
    eng::sdl::DesktopOptions o;
    o.assetsRoot = dir;
    eng::PlatformParts p = eng::sdl::desktopParts(o);
    p.errorSink = [](const std::string&) {};
    eng::Engine engine(std::move(p));
    StartupApp app;
    if (!eng::Application::launch()) return 1;
    int frames = 0;
    // The first frame is drawn and presented after the first step; the second call is after it.
    eng::sdl::runWindowLoop([&] {
        if (frames++ == 1) ready();
        return frames < 2;
    });
    return 0;
}

// Milliseconds from spawning the process to its first presented frame.
double timeOne(const char* self, const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const std::string env = "PLAYDAY_READY_FD=" + std::to_string(fds[1]);
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    envp.push_back(const_cast<char*>(env.c_str()));
    envp.push_back(nullptr);
    std::vector<char*> argv{const_cast<char*>(self)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, self, nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    close(fds[1]);
    char b = 0;
    const bool got = read(fds[0], &b, 1) == 1;
    const auto end = std::chrono::steady_clock::now();
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!got) return -1;
    return std::chrono::duration<double, std::milli>(end - start).count();
}

int startup(const char* self, int runs) {
    std::string why;
    if (!eng::sdl::displayAvailable(why)) {
        std::fprintf(stderr, "sdl_bench: the start-up benchmark needs a display: %s\n", why.c_str());
        return 1;
    }
    const std::string dir = makePictures();
    std::vector<double> engine, sdl;
    for (int i = 0; i < runs; ++i) {
        const double e = timeOne(self, {"--first-frame-engine", dir});
        const double s = timeOne(self, {"--first-frame-sdl"});
        if (e < 0 || s < 0) {
            std::fprintf(stderr, "sdl_bench: a start-up run did not present its frame\n");
            return 1;
        }
        engine.push_back(e);
        sdl.push_back(s);
    }
    const double me = median(engine), ms = median(sdl);
    std::printf("start-up to the first presented frame, median of %d runs each:\n", runs);
    std::printf("  minimal SDL2 program  %8.1f ms  (min %.1f, max %.1f)\n", ms, *std::min_element(sdl.begin(), sdl.end()),
                *std::max_element(sdl.begin(), sdl.end()));
    std::printf("  engine and its window %8.1f ms  (min %.1f, max %.1f)\n", me,
                *std::min_element(engine.begin(), engine.end()), *std::max_element(engine.begin(), engine.end()));
    std::printf("  ratio                 %8.2f\n", me / ms);
    std::filesystem::remove_all(dir);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--first-frame-sdl") == 0) return firstFrameSdl();
    if (argc >= 3 && std::strcmp(argv[1], "--first-frame-engine") == 0) return firstFrameEngine(argv[2]);
    if (argc >= 3 && std::strcmp(argv[1], "--startup") == 0) return startup("/proc/self/exe", std::max(1, std::atoi(argv[2])));
    if (argc >= 2 && std::strcmp(argv[1], "--won-run") == 0) {
        char* end = nullptr;
        const long rounds = argc >= 3 ? std::strtol(argv[2], &end, 10) : 5;
        if (argc > 3 || (argc == 3 && (*end != '\0' || rounds < 1 || rounds > 1000))) {
            std::fprintf(stderr, "sdl_bench: usage: --won-run [ROUNDS], ROUNDS a whole number from 1 to 1000\n");
            return 2;
        }
        return wonRun(static_cast<int>(rounds));
    }
    int rounds = 7;
    if (argc == 3 && std::strcmp(argv[1], "--rounds") == 0) rounds = std::atoi(argv[2]);
    if ((argc != 1 && argc != 3) || (argc == 3 && std::strcmp(argv[1], "--rounds") != 0) || rounds < 1 || rounds > 1000) {
        std::fprintf(stderr, "sdl_bench: usage: sdl_bench [--rounds N] | --startup N | --won-run [ROUNDS]\n");
        return 2;
    }
    const int rc = drawing(rounds);
    std::filesystem::remove_all(makePictures());
    return rc;
}
