#include "engine_draw/drawing.h"

#include "walker.h"

#include <engine/director.h>
#include <engine/node.h>
#include <engine/particles.h>
#include <engine/platform.h>
#include <engine/services.h>
#include <engine/ui.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <climits>
#include <cmath>
#include <unordered_set>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace eng::draw {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr int kMaxTextPixels = 512;       // a label blown up further is drawn scaled
// Textures unseen this many engine frames are freed: a text soon (counters change
// all the time), a picture after a while (the tour of every screen would
// otherwise hold every picture of the game at once).
constexpr uint64_t kTextIdleFrames = 120;
constexpr uint64_t kPictureIdleFrames = 600;
constexpr uint64_t kSweepEvery = 60;
// A screen left behind goes sooner: once a new screen has been shown alone this
// long, the textures it has not drawn are freed (a screen covered by a pushed one
// keeps its own, which it needs again when the pushed one is popped).
constexpr uint64_t kLeftBehindFrames = 60;
// A picture whose sprites have all been far out of view this long is freed (a
// street that scrolls by holds only the pieces around the view).
constexpr uint64_t kFarFrames = 60;
// How far from square or from a whole texel a quad may be and still count as a rectangle copy.
constexpr float kSquareTolerance = 1e-4f;
constexpr float kTexelTolerance = 1e-3f;

Colour whiteWithAlpha(uint8_t alpha) { return {255, 255, 255, alpha}; }

uint8_t times(uint8_t a, uint8_t b) { return static_cast<uint8_t>((a * b + 127) / 255); }

// The part of a and b both cover; w or h <= 0 when none.
PixelRect intersect(const PixelRect& a, const PixelRect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Pixels covered by the local rectangle (0, 0, s) through m.
PixelRect pixelBox(const Affine& m, Size s) {
    const Rect r = m.applyToRect(Rect(0, 0, s.width, s.height));
    const int x0 = static_cast<int>(std::floor(r.minX())), y0 = static_cast<int>(std::floor(r.minY()));
    const int x1 = static_cast<int>(std::ceil(r.maxX())), y1 = static_cast<int>(std::ceil(r.maxY()));
    return {x0, y0, x1 - x0, y1 - y0};
}

// std::sqrt(p * p + q * q), to the bit. Along an axis (p or q zero, as for every
// upright quad) that is the other's |.| whenever its square is a normal float:
// the square root of a float's square, rounded, is the float again (checked for
// every float), and a zero's square adds nothing to it.
[[gnu::always_inline]] inline float length(float p, float q) {
    if (q == 0 || p == 0) {
        const float along = q == 0 ? p : q;
        const float square = along * along;
        if (square >= FLT_MIN && square <= FLT_MAX) return std::fabs(along);
    }
    return std::sqrt(p * p + q * q);
}

// static_cast<int>(std::floor(v)) and of std::ceil(v), without the rounding calls:
// the conversion cuts towards zero, and one step fixes the side it cut from. Past
// the range of int (and for NaN) the conversion gives INT_MIN as before.
int floorToInt(float v) {
    const int i = static_cast<int>(v);
    return v < static_cast<float>(i) && i != INT_MIN ? i - 1 : i;
}
int ceilToInt(float v) {
    const int i = static_cast<int>(v);
    return v > static_cast<float>(i) && i != INT_MIN ? i + 1 : i;
}

// Pixels covered by a rectangle whose corners through m are p (in any order):
// the same box as pixelBox, from corners already at hand.
PixelRect cornerBox(const Vec2 (&p)[4]) {
    // In Affine::applyToRect's order: 0, 1, 3, 2.
    const float x0 = std::min(std::min(std::min(p[0].x, p[1].x), p[3].x), p[2].x);
    const float x1 = std::max(std::max(std::max(p[0].x, p[1].x), p[3].x), p[2].x);
    const float y0 = std::min(std::min(std::min(p[0].y, p[1].y), p[3].y), p[2].y);
    const float y1 = std::max(std::max(std::max(p[0].y, p[1].y), p[3].y), p[2].y);
    // As a Rect keeps it: its far edges are its origin plus its size.
    const float right = x0 + (x1 - x0), bottom = y0 + (y1 - y0);
    const int ix0 = floorToInt(x0), iy0 = floorToInt(y0);
    const int ix1 = ceilToInt(right), iy1 = ceilToInt(bottom);
    return {ix0, iy0, ix1 - ix0, iy1 - iy0};
}

// Where the ray from c along d leaves the box [0, s].
Vec2 rimPoint(Vec2 c, Vec2 d, Size s) {
    float t = 1e30f;
    if (d.x > 1e-6f) t = std::min(t, (s.width - c.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, -c.x / d.x);
    if (d.y > 1e-6f) t = std::min(t, (s.height - c.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, -c.y / d.y);
    return c + d * std::max(0.f, t);
}

// A texel edge: v * side, when it is a whole number.
bool wholeTexel(float v, int side, int& out) {
    const float t = v * static_cast<float>(side);
    const float r = std::round(t);
    if (std::fabs(t - r) > kTexelTolerance) return false;
    out = static_cast<int>(r);
    return true;
}

}  // namespace

// ---------------------------------------------------------------- pixels
OwnedPixels::OwnedPixels(int w, int h) : bytes_(static_cast<size_t>(std::max(0, w)) * static_cast<size_t>(std::max(0, h)) * 4) {
    width = std::max(0, w);
    height = std::max(0, h);
    stride = width * 4;
    format = PixelFormat::RGBA;
    data = bytes_.data();
}

bool pngHeader(const std::string& b, uint32_t& w, uint32_t& h) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (b.size() < 24 || b.compare(0, 8, reinterpret_cast<const char*>(kSignature), 8) != 0 || b.compare(12, 4, "IHDR") != 0)
        return false;
    auto be32 = [&](size_t at) {
        return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) | (uint32_t(uint8_t(b[at + 2])) << 8) |
               uint32_t(uint8_t(b[at + 3]));
    };
    w = be32(16);
    h = be32(20);
    return true;
}

PixelsPtr placeholderPixels() {
    constexpr int kSide = 16, kCell = 4;
    auto p = std::make_unique<OwnedPixels>(kSide, kSide);
    for (int y = 0; y < kSide; ++y) {
        uint8_t* row = p->row(y);
        for (int x = 0; x < kSide; ++x) {
            const bool grey = (x / kCell + y / kCell) % 2;
            const uint8_t v[4] = {static_cast<uint8_t>(grey ? 48 : 255), static_cast<uint8_t>(grey ? 48 : 0),
                                  static_cast<uint8_t>(grey ? 48 : 255), 255};
            std::copy(v, v + 4, row + 4 * x);
        }
    }
    return p;
}

PixelsPtr dotPixels() {
    constexpr int kSide = 32;
    auto p = std::make_unique<OwnedPixels>(kSide, kSide);
    for (int y = 0; y < kSide; ++y) {
        uint8_t* row = p->row(y);
        for (int x = 0; x < kSide; ++x) {
            const float dx = (x + 0.5f) / kSide * 2 - 1, dy = (y + 0.5f) / kSide * 2 - 1;
            const float k = std::clamp(1 - std::sqrt(dx * dx + dy * dy), 0.f, 1.f);
            const uint8_t v[4] = {255, 255, 255, static_cast<uint8_t>(k * 255)};
            std::copy(v, v + 4, row + 4 * x);
        }
    }
    return p;
}

PixelRect showAll(Size design, int w, int h) {
    if (design.width <= 0 || design.height <= 0) return {0, 0, w, h};
    const float scale = std::min(w / design.width, h / design.height);
    const int vw = static_cast<int>(std::lround(design.width * scale));
    const int vh = static_cast<int>(std::lround(design.height * scale));
    return {(w - vw) / 2, (h - vh) / 2, vw, vh};
}

// ---------------------------------------------------------------- quads
namespace {

// Turned so that the picture's right runs along ex; its down is then either the
// turned down or its mirror. Out of line: most quads are not turned.
[[gnu::noinline]] void classifyTurned(Quad& q, Vec2 ex, Vec2 ey) {
    const float angle = std::atan2(ex.y, ex.x);
    const Vec2 down{-std::sin(angle), std::cos(angle)};
    q.flipY = -(ey.x * down.x + ey.y * down.y) < 0;
    q.angle = angle * 180.f / kPi;
    q.shape = Quad::Shape::Turned;
}

// classify, inline where the walk calls it: with a sprite's constant source
// rectangle and origin, what does not depend on them is left to the compiler.
[[gnu::always_inline]] inline void classifyQuad(Quad& q, const Affine& m, float x, float y, float w, float h, float u0,
                                                float v0, float u1, float v1, int texW, int texH) {
    q.shape = Quad::Shape::Free;
    q.flipX = q.flipY = false;
    q.angle = 0;
    if (w <= 0 || h <= 0 || u1 <= u0 || v1 <= v0) return;
    int sx0 = 0, sy0 = 0, sx1 = texW, sy1 = texH;
    // The whole picture (most quads) is whole texels without a rounding.
    const bool whole = u0 == 0 && v0 == 0 && u1 == 1 && v1 == 1;
    if (!whole && (!wholeTexel(u0, texW, sx0) || !wholeTexel(v0, texH, sy0) || !wholeTexel(u1, texW, sx1) ||
                   !wholeTexel(v1, texH, sy1)))
        return;
    // The picture's right (u) runs along local x, its down (v) against local y.
    const Vec2 ex{m.a, m.b}, ey{m.c, m.d};
    const float lx = length(ex.x, ex.y), ly = length(ey.x, ey.y);
    if (!(lx > 0) || !(ly > 0) || !std::isfinite(lx) || !std::isfinite(ly)) return;
    if (std::fabs(ex.x * ey.x + ex.y * ey.y) > kSquareTolerance * lx * ly) return;  // sheared
    q.src = {sx0, sy0, sx1 - sx0, sy1 - sy0};
    const float dw = lx * w, dh = ly * h;
    const Vec2 c = m.apply({x + w / 2, y + h / 2});
    q.dst = {c.x - dw / 2, c.y - dh / 2, dw, dh};
    if (std::fabs(ex.y) <= kSquareTolerance * lx && std::fabs(ey.x) <= kSquareTolerance * ly) {
        // Axis-aligned: at most mirrored.
        q.flipX = ex.x < 0;
        q.flipY = ey.y > 0;
        q.shape = q.flipX || q.flipY ? Quad::Shape::Turned : Quad::Shape::Upright;
        return;
    }
    classifyTurned(q, ex, ey);
}

}  // namespace

void classify(Quad& q, const Affine& m, float x, float y, float w, float h, float u0, float v0, float u1, float v1,
              int texW, int texH) {
    classifyQuad(q, m, x, y, w, h, u0, v0, u1, v1, texW, texH);
}

// ---------------------------------------------------------------- runs
void SceneWalker::State::quad(const Texture& t, const Affine& m, float x, float y, float w, float h, float u0, float v0,
                       float u1, float v1, Colour c, Blend blend) {
    if (!t.tex) return;
    const Vec2 p[4] = {m.apply({x, y}), m.apply({x + w, y}), m.apply({x + w, y + h}), m.apply({x, y + h})};
    quad(t, p, m, x, y, w, h, u0, v0, u1, v1, c, blend);
}

[[gnu::always_inline]] inline void SceneWalker::State::quad(const Texture& t, const Vec2 (&p)[4], const Affine& m,
                                                             float x, float y, float w, float h, float u0, float v0,
                                                             float u1, float v1, Colour c, Blend blend) {
    if (!t.tex) return;
    use(t.tex, blend);
    // Written in place, every field: the list's quad holds an earlier frame's.
    Quad& q = frameList_.quads.add();
    q.colour = c;
    const float uv[4][2] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
    for (int k = 0; k < 4; ++k) q.corner[k] = {p[k].x, p[k].y, uv[k][0], uv[k][1]};
    q.dst = {};  // as a quad made new has them, where classifying leaves them (a Free quad)
    q.src = {};
    classifyQuad(q, m, x, y, w, h, u0, v0, u1, v1, t.w, t.h);
    ++stats_.quads;
}

[[gnu::always_inline]] inline void SceneWalker::State::use(TextureId t, Blend blend) {
    if (t == runTex_ && blend == runBlend_) return;
    flush();
    runTex_ = t;
    runBlend_ = blend;
}

[[gnu::always_inline]] inline SceneWalker::State::Sight SceneWalker::State::sight(const PixelRect& box) const {
    // Overlapping the clip by a pixel or more (the part both cover is not empty).
    if (std::max(box.x, clip_.x) < std::min(box.x + box.w, clip_.x + clip_.w) &&
        std::max(box.y, clip_.y) < std::min(box.y + box.h, clip_.y + clip_.h))
        return Sight::InView;
    // Edges that touch count: a sprite scaled to nothing, about to grow, is near where it stands.
    const PixelRect near = intersect(box, {clip_.x - marginX_, clip_.y - marginY_, clip_.w + 2 * marginX_, clip_.h + 2 * marginY_});
    return near.w >= 0 && near.h >= 0 ? Sight::Near : Sight::Far;
}

// ---------------------------------------------------------------- the walker
SceneWalker::SceneWalker(DrawTarget& target, PictureSource& pictures, TextSource& text, Options o)
    : s_(std::make_unique<State>(target, pictures, text, o)) {}
SceneWalker::~SceneWalker() = default;
bool SceneWalker::draw(const Director& d, const PixelRect& vp, bool always) { return s_->draw(d, vp, always); }
void SceneWalker::forgetShown() { s_->shownKept_ = false; }
void SceneWalker::drawWhole(const Director& d, const PixelRect& vp) { s_->drawWhole(d, vp); }
const DrawStats& SceneWalker::stats() const { return s_->stats_; }

SceneWalker::State::State(DrawTarget& target, PictureSource& pictures, TextSource& text, Options o)
    : target_(target), pictures_(pictures), text_(text), options_(o), stamp_(newStamp()) {}

uint64_t SceneWalker::State::newStamp() {
    static std::atomic<uint64_t> count{0};
    return ++count;
}

SceneWalker::State::~State() {
    for (const Texture& t : letGo_) target_.freeTexture(t.tex);
    for (auto& [file, t] : textures_)
        if (t.tex && t.tex != placeholder_.tex) target_.freeTexture(t.tex);
    for (auto& [key, t] : texts_)
        if (t.tex) target_.freeTexture(t.tex);
    if (placeholder_.tex) target_.freeTexture(placeholder_.tex);
    if (white_.tex) target_.freeTexture(white_.tex);
}

void SceneWalker::State::begin(Size design, const PixelRect& vp) {
    stats_.quads = stats_.batches = 0;
    stats_.texturesMade = stats_.textsMade = 0;
    if (design.width <= 0 || design.height <= 0) design = {static_cast<float>(vp.w), static_cast<float>(vp.h)};
    uploadPixelsPerFrame_ = static_cast<long>(design.width) * static_cast<long>(design.height);
    const float sx = vp.w / design.width, sy = vp.h / design.height;
    marginX_ = vp.w / 2;
    marginY_ = vp.h / 2;
    viewportPixels_ = static_cast<double>(vp.w) * static_cast<double>(vp.h);
    // Design points have their origin at the bottom left; target pixels at the top left.
    toPixels_ = Affine{sx, 0, 0, -sy, static_cast<float>(vp.x), static_cast<float>(vp.y + vp.h)};
    frameList_.clear();
    runStart_ = 0;
    frameList_.commands.push_back({Command::Kind::Clear, {}, 0, 0, Blend::Normal, 0, 0});  // the borders stay black
    setClip(&vp);
}

bool SceneWalker::State::Command::operator==(const Command& o) const {
    if (kind != o.kind) return false;
    switch (kind) {
    case Kind::Clear:
    case Kind::NoClip: return true;
    case Kind::Clip: return rect == o.rect;
    case Kind::Fill: return rect == o.rect && alpha == o.alpha;
    case Kind::Quads: return tex == o.tex && blend == o.blend && first == o.first && count == o.count;
    }
    return false;
}

void SceneWalker::State::replay(const DisplayList& list) {
    for (const Command& c : list.commands) {
        switch (c.kind) {
        case Command::Kind::Clear: target_.clear(); break;
        case Command::Kind::Clip: target_.setClip(&c.rect); break;
        case Command::Kind::NoClip: target_.setClip(nullptr); break;
        case Command::Kind::Fill: target_.fillBlack(c.rect, c.alpha); break;
        case Command::Kind::Quads: target_.drawQuads(c.tex, c.blend, list.quads.data() + c.first, c.count); break;
        }
    }
}

// ---------------------------------------------------------------- only what changed
namespace {

bool isEmpty(const PixelRect& r) { return r.w <= 0 || r.h <= 0; }

PixelRect meet(const PixelRect& a, const PixelRect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return x1 > x0 && y1 > y0 ? PixelRect{x0, y0, x1 - x0, y1 - y0} : PixelRect{};
}

PixelRect join(const PixelRect& a, const PixelRect& b) {
    if (isEmpty(a)) return b;
    if (isEmpty(b)) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool touches(const PixelRect& a, const PixelRect& b) { return !isEmpty(meet(a, b)); }

bool within(const PixelRect& in, const PixelRect& out) {
    return in.x >= out.x && in.y >= out.y && in.x + in.w <= out.x + out.w && in.y + in.h <= out.y + out.h;
}

long area(const PixelRect& r) { return static_cast<long>(r.w) * static_cast<long>(r.h); }

// Pixels a quad may change: its corners' box, with room for a turned copy's
// rounding and a filtered edge.
constexpr int kQuadSlack = 2;
PixelRect quadBox(const Quad& q) {
    const int n = q.shape == Quad::Shape::Triangle ? 3 : 4;
    float x0 = q.corner[0].x, x1 = x0, y0 = q.corner[0].y, y1 = y0;
    for (int k = 1; k < n; ++k) {
        x0 = std::min(x0, q.corner[k].x), x1 = std::max(x1, q.corner[k].x);
        y0 = std::min(y0, q.corner[k].y), y1 = std::max(y1, q.corner[k].y);
    }
    // A quad blown up past any target stays in int; one of no place at all may be anywhere.
    static constexpr float lo = -1e6f, hi = 1e6f;
    auto edge = [](float v, float otherwise) { return std::isfinite(v) ? std::clamp(v, lo, hi) : otherwise; };
    const int ix0 = static_cast<int>(std::floor(edge(x0, lo))) - kQuadSlack;
    const int iy0 = static_cast<int>(std::floor(edge(y0, lo))) - kQuadSlack;
    const int ix1 = static_cast<int>(std::ceil(edge(x1, hi))) + kQuadSlack;
    const int iy1 = static_cast<int>(std::ceil(edge(y1, hi))) + kQuadSlack;
    return {ix0, iy0, ix1 - ix0, iy1 - iy0};
}

// A scaled or turned copy samples its picture from the edge of what it draws: cut
// by a smaller clip it may sample otherwise. Such a quad is redrawn whole or not at all.
bool cutChangesIt(const Quad& q) {
    if (q.shape == Quad::Shape::Turned) return true;
    return q.shape == Quad::Shape::Upright &&
           (std::fabs(q.dst.w - static_cast<float>(q.src.w)) >= 0.01f || std::fabs(q.dst.h - static_cast<float>(q.src.h)) >= 0.01f);
}

// Boxes that overlap (or nearly) become one; past a few, all become one.
constexpr int kNearPixels = 8;
constexpr size_t kMostBoxes = 8;
void mergeBoxes(std::vector<PixelRect>& boxes) {
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < boxes.size() && !merged; ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                const PixelRect& a = boxes[i];
                const PixelRect grown{a.x - kNearPixels, a.y - kNearPixels, a.w + 2 * kNearPixels, a.h + 2 * kNearPixels};
                if (!touches(grown, boxes[j])) continue;
                boxes[i] = join(boxes[i], boxes[j]);
                boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
                merged = true;
                break;
            }
    }
    if (boxes.size() > kMostBoxes) {
        PixelRect all{};
        for (const PixelRect& b : boxes) all = join(all, b);
        boxes.assign(1, all);
    }
}

}  // namespace

void SceneWalker::State::flatten(const DisplayList& list, std::vector<Drawn>& out) {
    out.clear();
    const PixelRect* clip = nullptr;
    for (const Command& c : list.commands) {
        switch (c.kind) {
        case Command::Kind::Clear: break;
        case Command::Kind::Clip: clip = &c.rect; break;
        case Command::Kind::NoClip: clip = nullptr; break;
        case Command::Kind::Fill: {
            const PixelRect box = clip ? meet(c.rect, *clip) : c.rect;
            if (!isEmpty(box)) out.push_back({&c, nullptr, clip, box});
            break;
        }
        case Command::Kind::Quads:
            for (size_t i = 0; i < c.count; ++i) {
                const Quad& q = list.quads[c.first + i];
                const PixelRect box = clip ? meet(quadBox(q), *clip) : quadBox(q);
                if (!isEmpty(box)) out.push_back({&c, &q, clip, box});
            }
            break;
        }
    }
}

bool SceneWalker::State::sameDrawn(const Drawn& now, const Drawn& before) const {
    if ((now.clip == nullptr) != (before.clip == nullptr) || (now.clip && !(*now.clip == *before.clip))) return false;
    const Command& a = *now.command;
    const Command& b = *before.command;
    if (a.kind != b.kind) return false;
    if (a.kind == Command::Kind::Fill) return a.rect == b.rect && a.alpha == b.alpha;
    // A texture made this frame may have the handle of one freed since: another picture.
    return a.tex == b.tex && a.blend == b.blend && *now.quad == *before.quad &&
           std::find(madeNow_.begin(), madeNow_.end(), a.tex) == madeNow_.end();
}

bool SceneWalker::State::changedBoxes(const PixelRect& vp) {
    flatten(frameList_, drawnNow_);
    flatten(lastList_, drawnBefore_);
    changed_.clear();
    // What is the same at the front and at the back; between them, thing by
    // thing when as many were drawn, else all of both.
    const size_t n = drawnNow_.size(), o = drawnBefore_.size();
    size_t front = 0, back = 0;
    while (front < n && front < o && sameDrawn(drawnNow_[front], drawnBefore_[front])) ++front;
    while (back < n - front && back < o - front && sameDrawn(drawnNow_[n - 1 - back], drawnBefore_[o - 1 - back])) ++back;
    const size_t nowEnd = n - back, beforeEnd = o - back;
    if (nowEnd - front == beforeEnd - front) {
        for (size_t i = front; i < nowEnd; ++i)
            if (!sameDrawn(drawnNow_[i], drawnBefore_[i])) {
                changed_.push_back(drawnNow_[i].box);
                changed_.push_back(drawnBefore_[i].box);
            }
    } else {
        for (size_t i = front; i < nowEnd; ++i) changed_.push_back(drawnNow_[i].box);
        for (size_t i = front; i < beforeEnd; ++i) changed_.push_back(drawnBefore_[i].box);
    }
    if (changed_.empty()) return true;
    for (PixelRect& r : changed_) r = meet(r, vp);
    changed_.erase(std::remove_if(changed_.begin(), changed_.end(), isEmpty), changed_.end());
    mergeBoxes(changed_);
    // A copy that must not be cut, partly in a box, makes the box take it whole.
    for (bool grew = true; grew;) {
        grew = false;
        for (const Drawn& d : drawnNow_) {
            if (!d.quad || !cutChangesIt(*d.quad)) continue;
            for (PixelRect& r : changed_)
                if (touches(d.box, r) && !within(d.box, r)) {
                    r = join(r, d.box);
                    grew = true;
                }
        }
        if (grew) mergeBoxes(changed_);
    }
    long pixels = 0;
    for (const PixelRect& r : changed_) pixels += area(r);
    // Most of the viewport again: drawn whole, in one pass.
    return pixels * 4 < area(vp) * 3;
}

void SceneWalker::State::redraw() {
    for (const PixelRect& r : changed_) {
        stats_.redrawnPixels += static_cast<size_t>(area(r));
        target_.setClip(&r);
        target_.clearRect(r);
        const Command* run = nullptr;  // the run of quads gathered in someQuads_
        auto flushRun = [&] {
            if (run && !someQuads_.empty()) target_.drawQuads(run->tex, run->blend, someQuads_.data(), someQuads_.size());
            someQuads_.clear();
            run = nullptr;
        };
        bool first = true;
        const PixelRect* clip = nullptr;  // the clip set, within r
        for (const Drawn& d : drawnNow_) {
            if (!touches(d.box, r)) continue;
            if (first || d.clip != clip) {
                flushRun();
                const PixelRect c = d.clip ? meet(*d.clip, r) : r;
                target_.setClip(&c);
                clip = d.clip;
                first = false;
            }
            if (!d.quad) {
                flushRun();
                target_.fillBlack(d.command->rect, d.command->alpha);
                continue;
            }
            if (d.command != run) flushRun();
            run = d.command;
            someQuads_.push_back(*d.quad);
        }
        flushRun();
    }
    target_.setClip(nullptr);
}

bool SceneWalker::State::draw(const Director& d, const PixelRect& vp, bool always) {
    frame_ = d.frameCount();
    uploadedPixels_ = 0;
    texturesMadeNow_ = 0;
    madeNow_.clear();
    stats_.redrawnPixels = 0;
    missing_ = 0;
    late_ = heldFor_ >= kHoldFrames;
    begin(d.getWinSize(), vp);
    const Scene* shown = d.visibleScene();
    if (const auto* t = dynamic_cast<const Transition*>(shown)) {
        const float p = std::clamp(t->progress(), 0.f, 1.f);
        if (t->kind() == TransitionKind::Fade) {
            // The old scene goes to black in the first half, the new one comes out of it in the second.
            const Scene* s = p < 0.5f ? t->outScene() : t->inScene();
            if (s) scene(*s);
            fill(vp, static_cast<uint8_t>(std::lround(255 * (p < 0.5f ? 2 * p : 2 * (1 - p)))));
        } else {
            if (t->outScene()) scene(*t->outScene());
            const int w = static_cast<int>(std::lround(vp.w * p)), h = static_cast<int>(std::lround(vp.h * p));
            const PixelRect grown{vp.x + (vp.w - w) / 2, vp.y + (vp.h - h) / 2, w, h};
            if (t->inScene() && w > 0 && h > 0) {
                setClip(&grown);
                scene(*t->inScene());
                setClip(&vp);
            }
        }
    } else if (shown) {
        scene(*shown);
    }
    flush();
    setClip(nullptr);
    stats_.missing = missing_;
    stats_.held = false;
    if (missing_ > 0 && !options_.waitForPictures) {
        if (!late_) return hold(d, vp, always);
        if (heldFor_++ == kHoldFrames && Engine::exists())
            warning("pictures-late " + std::to_string(missing_) + " of the screen's pictures and texts not ready after " +
                    std::to_string(kHoldFrames) + " frames: placeholders stand in until they are");
    } else {
        heldFor_ = 0;
    }
    // The frame is drawn from its list, unless it would draw what the target shows;
    // where the target keeps its pixels, only what changed is drawn again.
    const bool kept = options_.onlyWhatChanged && !always && shownKept_ && lastDrawn_ && shown == lastScene_ &&
                      !dynamic_cast<const Transition*>(shown) && vp == lastViewport_;
    bool same = !always && lastDrawn_ && texturesMadeNow_ == 0 && frameList_ == lastList_;
    if (!same && kept && changedBoxes(vp)) {
        same = changed_.empty();
        if (!same) redraw();
    } else if (!same) {
        replay(frameList_);
        stats_.redrawnPixels = static_cast<size_t>(vp.w) * static_cast<size_t>(vp.h);
    }
    std::swap(frameList_, lastList_);
    shownKept_ = options_.onlyWhatChanged;
    lastScene_ = shown;
    lastViewport_ = vp;
    lastDrawn_ = true;
    shownWhole_ = missing_ == 0;
    shownVp_ = vp;
    freeLeftBehind(d);
    sweep();
    freeSome();
    return !same;
}

// The frame has pictures missing: the last whole frame stands in for it (black
// when there is none of this viewport). Textures keep being made as the frame's
// share allows; none is freed, since the frame shown may draw it.
bool SceneWalker::State::hold(const Director& d, const PixelRect& vp, bool always) {
    ++heldFor_;
    stats_.held = true;
    bool drawn = true;
    if (shownWhole_ && shownVp_ == vp) {
        drawn = always || !lastDrawn_;
        if (drawn) replay(lastList_);
    } else {
        target_.clear();
        lastList_.clear();
        lastList_.commands.push_back({Command::Kind::Clear, {}, 0, 0, Blend::Normal, 0, 0});
        shownWhole_ = false;
    }
    lastDrawn_ = true;
    if (drawn) stats_.redrawnPixels = static_cast<size_t>(vp.w) * static_cast<size_t>(vp.h);
    freeLeftBehind(d);
    sweep();
    return drawn;
}

void SceneWalker::State::drawWhole(const Director& d, const PixelRect& vp) {
    const bool wait = options_.waitForPictures;
    options_.waitForPictures = true;
    draw(d, vp, true);
    options_.waitForPictures = wait;
    // The target drew elsewhere: the next frame is drawn in full, and holds nothing until then.
    lastDrawn_ = false;
    shownWhole_ = false;
}

// Freeing a texture returns its pixels to the system, about half a millisecond a
// full screen of them: in the window a screen left behind (20 MB at the end of a
// level) is freed a full screen's worth a frame, always one texture at least, as
// textures are made; screenshots, which keep no pace, free it all at once.
void SceneWalker::State::freeSome() {
    const size_t budget = options_.waitForPictures ? SIZE_MAX : static_cast<size_t>(uploadPixelsPerFrame_) * 4;
    size_t freed = 0;
    while (!letGo_.empty() && (freed == 0 || freed + bytes(letGo_.back()) <= budget)) {
        const Texture t = letGo_.back();
        letGo_.pop_back();
        target_.freeTexture(t.tex);
        freed += bytes(t);
        stats_.textureBytes -= bytes(t);
    }
    if (freed && giveBack_) giveBackFreedMemory();
    if (letGo_.empty()) giveBack_ = false;
}

void SceneWalker::State::freeLeftBehind(const Director& d) {
    const Scene* running = d.getRunningScene();
    const bool alone = running && !d.isTransitioning() && d.stackDepth() <= 1;
    if (!alone) {
        settledScene_ = 0;  // shown alone again later, even the same scene counts from then
        return;
    }
    if (running->serial() != settledScene_) {
        settledScene_ = running->serial();
        settledSince_ = frame_;
        leftBehindFreed_ = false;
        // The pictures of the screen left behind that this one names nowhere go at
        // once; the rest of what it has not drawn waits the second.
        freeUnnamed(*running);
        return;
    }
    if (leftBehindFreed_ || frame_ < settledSince_ + kLeftBehindFrames) return;
    leftBehindFreed_ = true;
    for (auto* cache : {&textures_, &texts_}) dropUnusedSince(*cache, settledSince_);
    giveBack_ = true;
}

// Freed textures leave holes in the heap that stay resident until given back
// (about as long as freeing them took): after the frees of a screen left behind.
void SceneWalker::State::giveBackFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

namespace {
// Every picture of the tree, shown or not; by a stack of its own, as the walk.
void namedPictures(const Node& root, std::unordered_set<std::string>& out) {
    std::vector<const Node*> left{&root};
    while (!left.empty()) {
        const Node& n = *left.back();
        left.pop_back();
        if (const auto* s = dynamic_cast<const Sprite*>(&n)) out.insert(s->getPicture());
        else if (const auto* b = dynamic_cast<const ProgressBar*>(&n)) {
            if (b->getSprite()) out.insert(b->getSprite()->getPicture());
        } else if (const auto* p = dynamic_cast<const ParticleSystem*>(&n)) out.insert(p->texture());
        for (size_t i = 0; i < n.childCount(); ++i) left.push_back(n.childAt(i));
    }
}
}  // namespace

void SceneWalker::State::freeUnnamed(const Scene& running) {
    std::unordered_set<std::string> named;
    namedPictures(running, named);
    dropWhere(textures_, [&](const std::string& file, const Texture& t) { return t.lastUsed < frame_ && !named.count(file); });
    giveBack_ = true;
}

void SceneWalker::State::dropUnusedSince(Cache& cache, uint64_t frame) {
    dropWhere(cache, [frame](const std::string&, const Texture& t) { return t.lastUsed < frame; });
}

void SceneWalker::State::dropWhere(Cache& cache, const std::function<bool(const std::string&, const Texture&)>& gone) {
    for (auto it = cache.begin(); it != cache.end();) {
        if (gone(it->first, it->second)) {
            // Counted as alive until freeSome frees it.
            if (it->second.tex && it->second.tex != placeholder_.tex) letGo_.push_back(it->second);
            if (&*it == lastPicture_) lastPicture_ = nullptr;
            it = cache.erase(it);
            stamp_ = newStamp();  // sprites' notes of entries are no longer good
        } else {
            ++it;
        }
    }
}

void SceneWalker::State::scene(const Node& root) {
    walk_.clear();
    visit(root, toPixels_);
    while (!walk_.empty()) {
        Visit& v = walk_.back();
        const Node& n = *v.node;
        const size_t count = n.childCount();
        // Children below zero draw behind their parent, the others over it.
        if (!v.shown && v.next < count && n.childAt(v.next)->getLocalZOrder() < 0) {
            visit(*n.childAt(v.next++), v.world);
            continue;
        }
        if (!v.shown) {
            v.shown = true;
            if (!show(v)) {
                walk_.pop_back();
                continue;
            }
        }
        if (v.next < count) {
            visit(*n.childAt(v.next++), v.world);
            continue;
        }
        if (v.clipped) setClip(&v.outer);
        walk_.pop_back();
    }
}

void SceneWalker::State::visit(const Node& n, const Affine& parentWorld) {
    if (!n.isVisible()) return;
    const Affine world = parentWorld * n.nodeToParentTransform();  // before the push: parentWorld is in walk_
    if (n.childCount() == 0) {
        // A leaf (most sprites): shown at once, nothing on the stack to come back to.
        Visit v{&n, world};
        v.shown = true;
        show(v);
        if (v.clipped) setClip(&v.outer);
        return;
    }
    walk_.push_back({&n, world});
}

bool SceneWalker::State::show(Visit& v) {
    const Node& n = *v.node;
    const Affine& m = v.world;
    const uint8_t alpha = n.getOpacity();
    switch (n.kind()) {
    case NodeKind::Plain: break;
    case NodeKind::Sprite: sprite(static_cast<const Sprite&>(n), m, alpha); break;
    case NodeKind::Label: label(static_cast<const Label&>(n), m, alpha); break;
    case NodeKind::ProgressBar: bar(static_cast<const ProgressBar&>(n), m, alpha); break;
    case NodeKind::Particles: particles(static_cast<const ParticleSystem&>(n), m, alpha); break;
    case NodeKind::ScrollView: {
        // Its children from zero up are clipped to its box; the outer clip comes back after them.
        const PixelRect inner = intersect(clip_, pixelBox(m, n.getContentSize()));
        if (inner.w <= 0 || inner.h <= 0) return false;  // nothing of it is in view
        v.outer = clip_;
        v.clipped = true;
        setClip(&inner);
        break;
    }
    }
    return true;
}

// ---------------------------------------------------------------- node kinds
void SceneWalker::State::sprite(const Sprite& s, const Affine& m, uint8_t alpha) {
    if (s.getPicture().empty() || alpha == 0) return;  // a sprite without a picture shows nothing
    const Size cs = s.getContentSize();
    // Its corners once, for its box and its quad alike.
    const Vec2 p[4] = {m.apply({0, 0}), m.apply({0 + cs.width, 0}), m.apply({0 + cs.width, 0 + cs.height}),
                       m.apply({0, 0 + cs.height})};
    switch (sight(cornerBox(p))) {
    case Sight::InView: break;
    case Sight::Near: picture(s.getPicture(), false); return;  // ready before it scrolls in
    case Sight::Far: farAway(s.getPicture()); return;
    }
    const Texture& t = picture(s);
    quad(t, p, m, 0, 0, cs.width, cs.height, 0, 0, 1, 1, whiteWithAlpha(alpha), Blend::Normal);
}

void SceneWalker::State::bar(const ProgressBar& b, const Affine& m, uint8_t alpha) {
    const Sprite* s = b.getSprite();
    if (!s || s->getPicture().empty()) return;
    alpha = times(alpha, s->getOpacity());
    if (alpha == 0) return;
    const Texture& t = picture(s->getPicture());
    const Size cs = b.getContentSize();
    if (cs.width <= 0 || cs.height <= 0) return;
    const float pct = b.getPercentage() / 100.f;
    if (b.getType() == ProgressType::Bar) {
        // The shown part of the picture, not the picture squeezed.
        const Rect v = b.visibleRect();
        if (v.size.width <= 0 || v.size.height <= 0) return;
        quad(t, m, v.minX(), v.minY(), v.size.width, v.size.height, v.minX() / cs.width, 1 - v.maxY() / cs.height,
             v.maxX() / cs.width, 1 - v.minY() / cs.height, whiteWithAlpha(alpha), Blend::Normal);
        return;
    }
    // Radial: a fan about the midpoint, from twelve o'clock clockwise.
    if (pct <= 0 || !t.tex) return;
    const Vec2 c{b.getMidpoint().x * cs.width, b.getMidpoint().y * cs.height};
    const float sweep = 2 * kPi * pct;
    std::vector<float> angles{0};
    for (Vec2 corner : {Vec2{cs.width, cs.height}, Vec2{cs.width, 0}, Vec2{0, 0}, Vec2{0, cs.height}}) {
        float a = std::atan2(corner.x - c.x, corner.y - c.y);
        if (a < 0) a += 2 * kPi;
        if (a > 0 && a < sweep) angles.push_back(a);
    }
    angles.push_back(sweep);
    std::sort(angles.begin(), angles.end());
    use(t.tex, Blend::Normal);
    auto corner = [&](Vec2 local) {
        const Vec2 p = m.apply(local);
        return Corner{p.x, p.y, local.x / cs.width, 1 - local.y / cs.height};
    };
    const Corner centre = corner(c);
    Corner last = corner(rimPoint(c, {std::sin(angles[0]), std::cos(angles[0])}, cs));
    for (size_t k = 1; k < angles.size(); ++k) {
        const Corner next = corner(rimPoint(c, {std::sin(angles[k]), std::cos(angles[k])}, cs));
        Quad q;
        q.shape = Quad::Shape::Triangle;
        q.colour = whiteWithAlpha(alpha);
        q.corner[0] = centre;
        q.corner[1] = last;
        q.corner[2] = next;
        q.corner[3] = next;
        frameList_.quads.push_back(q);
        ++stats_.quads;
        last = next;
    }
}

void SceneWalker::State::label(const Label& l, const Affine& m, uint8_t alpha) {
    if (l.getString().empty() || alpha == 0 || l.fontSize() <= 0) return;
    const std::string fontKey = l.font() + (l.isTTF() ? "\n1" : "\n0");
    auto f = fonts_.find(fontKey);
    if (f == fonts_.end()) f = fonts_.emplace(fontKey, text_.resolveFont(l.font(), l.isTTF())).first;
    if (f->second.empty()) return;  // no font: warned once

    // Rasterise at the size the text is seen at, so it stays sharp in a big window.
    const float scale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
    const int px = std::clamp(static_cast<int>(std::lround(l.fontSize() * scale)), 1, kMaxTextPixels);
    const Size dims = l.dimensions();
    const int wrap = dims.width > 0 ? std::max(1, static_cast<int>(std::lround(dims.width * px / l.fontSize()))) : 0;
    const std::string key = f->second + '\n' + std::to_string(px) + '\n' + std::to_string(wrap) + '\n' +
                            std::to_string(static_cast<int>(l.hAlign())) + '\n' + l.getString();
    auto found = texts_.find(key);
    if (found == texts_.end()) {
        // Laying text out takes milliseconds too: in the window it shares the frame's
        // budget with the pictures, its size taken from the label's box.
        const Size box = l.getContentSize();
        const long area = std::lround(box.width * px / l.fontSize()) * std::lround(box.height * px / l.fontSize());
        if (!options_.waitForPictures && !roomFor(area)) {
            ++missing_;
            return;
        }
        PixelsPtr laidOut;
        if (options_.waitForPictures) {
            laidOut = text_.render(f->second, px, l.getString(), wrap, l.hAlign());
        } else {
            bool notYet = false;
            laidOut = text_.renderSoon(f->second, px, l.getString(), wrap, l.hAlign(), notYet);
            if (notYet) {  // laid out elsewhere: a later frame has it
                ++missing_;
                return;
            }
        }
        uploadedPixels_ += area;
        ++stats_.textsMade;
        found = texts_.emplace(key, upload(laidOut.get(), options_.smooth)).first;
    }
    Texture& text = found->second;
    text.lastUsed = frame_;
    if (!text.tex) return;

    // The text, at its real size, inside the box the engine measured, by the label's alignment.
    const float w = text.w * l.fontSize() / px, h = text.h * l.fontSize() / px;
    const Size box = l.getContentSize();
    const float x = l.hAlign() == TextHAlign::Left ? 0 : l.hAlign() == TextHAlign::Right ? box.width - w : (box.width - w) / 2;
    const float y = l.vAlign() == TextVAlign::Bottom ? 0 : l.vAlign() == TextVAlign::Top ? box.height - h : (box.height - h) / 2;
    const Color3B c = l.getTextColor();
    quad(text, m, x, y, w, h, 0, 0, 1, 1, Colour{c.r, c.g, c.b, alpha}, Blend::Normal);
}

void SceneWalker::State::particles(const ParticleSystem& p, const Affine& m, uint8_t alpha) {
    const auto& all = p.particles();
    if (all.empty() || alpha == 0) return;
    const Texture& t = p.texture().empty() ? white() : picture(p.texture());
    if (!t.tex) return;
    // Additive: source alpha, one.
    use(t.tex, p.additive() ? Blend::Additive : Blend::Normal);
    const float a = alpha / 255.f;
    // What one effect may cost a frame is the pixels it covers, not only its count: a
    // file within every limit (2,000 particles 1,000 units wide) would blend thousands
    // of screens a frame. Past the bound, the particles that do not fit are left out.
    const double budget = kParticleScreens * viewportPixels_, pixelsPerUnit = std::fabs(double(m.a) * m.d - double(m.b) * m.c);
    double covered = 0, wanted = 0;
    for (const Particle& q : all) {
        const float half = q.size / 2;
        if (half <= 0) continue;
        const double area = 4.0 * double(half) * double(half) * pixelsPerUnit;
        wanted += area;
        if (covered + area > budget) continue;
        covered += area;
        const float rad = q.rotation * kPi / 180.f;
        const float cs = std::cos(rad) * half, sn = std::sin(rad) * half;  // clockwise, as nodes turn
        auto c8 = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
        // A particle is a square of its size turned about its place: the picture's
        // quad through a turn, placed at the particle.
        const Affine local{cs / half, -sn / half, sn / half, cs / half, q.pos.x, q.pos.y};
        const Affine to = m * local;
        Quad out;
        out.colour = {c8(q.color[0]), c8(q.color[1]), c8(q.color[2]), c8(q.color[3] * a)};
        const Vec2 at[4] = {q.pos + Vec2{-cs - sn, sn - cs}, q.pos + Vec2{cs - sn, -sn - cs},
                            q.pos + Vec2{cs + sn, -sn + cs}, q.pos + Vec2{-cs + sn, sn + cs}};
        static constexpr float kUv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        for (int k = 0; k < 4; ++k) {
            const Vec2 px = m.apply(at[k]);
            out.corner[k] = {px.x, px.y, kUv[k][0], kUv[k][1]};
        }
        classify(out, to, -half, -half, 2 * half, 2 * half, 0, 0, 1, 1, t.w, t.h);
        frameList_.quads.push_back(out);
        ++stats_.quads;
    }
    if (wanted > budget && Engine::exists() && particlesOverBudget_.insert(p.file()).second)
        warning("particle-budget " + quoted(p.file()) + " would cover " + std::to_string(std::llround(wanted)) +
                " pixels in a frame, over the " + std::to_string(std::llround(budget)) + " (" +
                std::to_string(kParticleScreens) + (kParticleScreens == 1 ? " screen" : " screens") +
                ") one effect may: the particles past that are not drawn");
}

// A texture counts the frames its sprites are far; decoded pixels nobody will
// want soon go back to the file's bytes.
void SceneWalker::State::farAway(const std::string& file) {
    if (auto it = textures_.find(file); it != textures_.end()) it->second.lastFar = frame_;
    else pictures_.setAside(file);
}

void SceneWalker::State::fill(const PixelRect& r, uint8_t alpha) {
    if (alpha == 0) return;
    flush();
    frameList_.commands.push_back({Command::Kind::Fill, r, alpha, 0, Blend::Normal, 0, 0});
}

void SceneWalker::State::flush() {
    const size_t count = frameList_.quads.size() - runStart_;
    if (count > 0 && runTex_) {
        // Set field by field in place: a command made aside and copied in is read
        // back before its narrow writes have landed.
        Command& c = frameList_.commands.emplace_back();
        c.kind = Command::Kind::Quads;
        c.tex = runTex_;
        c.blend = runBlend_;
        c.first = runStart_;
        c.count = count;
        ++stats_.batches;
    } else {
        frameList_.quads.shrink(runStart_);
    }
    runStart_ = frameList_.quads.size();
}

void SceneWalker::State::setClip(const PixelRect* r) {
    flush();
    if (r) clip_ = *r;
    frameList_.commands.push_back({r ? Command::Kind::Clip : Command::Kind::NoClip, r ? *r : PixelRect{}, 0, 0,
                                   Blend::Normal, 0, 0});
}

// ---------------------------------------------------------------- textures
bool SceneWalker::State::roomFor(long pixels) const {
    return stats_.texturesMade + stats_.textsMade == 0 || uploadedPixels_ + pixels <= uploadPixelsPerFrame_;
}

SceneWalker::State::Texture SceneWalker::State::upload(const Pixels* p, bool smooth) {
    Texture t;
    if (!p || p->width <= 0 || p->height <= 0) return t;
    t.tex = target_.makeTexture(*p, smooth);
    if (!t.tex) return t;
    ++texturesMadeNow_;
    madeNow_.push_back(t.tex);
    t.w = p->width;
    t.h = p->height;
    stats_.textureBytes += bytes(t);
    return t;
}

const SceneWalker::State::Texture& SceneWalker::State::placeholder() {
    if (!placeholder_.tex) placeholder_ = upload(placeholderPixels().get(), false);
    return placeholder_;
}

const SceneWalker::State::Texture& SceneWalker::State::white() {
    if (!white_.tex) white_ = upload(dotPixels().get(), options_.smooth);
    return white_;
}

const SceneWalker::State::Texture& SceneWalker::State::picture(const Sprite& s) {
    Sprite::DrawnPicture& note = s.drawnPicture();
    if (note.stamp == stamp_) {
        Texture& t = static_cast<Cache::value_type*>(note.entry)->second;
        t.lastUsed = frame_;
        return t;
    }
    const Texture& t = picture(s.getPicture());
    // Only an entry of the cache is noted (not a placeholder standing in for a late picture).
    if (lastPicture_ && &lastPicture_->second == &t) note = {stamp_, lastPicture_};
    return t;
}

const SceneWalker::State::Texture& SceneWalker::State::picture(const std::string& file, bool shown) {
    // A picture's sprites mostly come one after the other: the last one looked up is
    // compared first, before a hash of the name.
    if (lastPicture_ && lastPicture_->first == file) {
        lastPicture_->second.lastUsed = frame_;
        return lastPicture_->second;
    }
    if (auto it = textures_.find(file); it != textures_.end()) {
        lastPicture_ = &*it;
        it->second.lastUsed = frame_;
        return it->second;
    }
    Texture t;
    // The engine has checked the file and warned once if it is missing or broken.
    const bool usable = !Engine::exists() || !assets().picture(file).placeholder;
    if (usable && !broken_.count(file) && file.find("..") == std::string::npos && file.front() != '/' &&
        fitsTheBudget(file)) {
        std::string error;
        bool notYet = false;
        PixelsPtr pixels = pictures_.take(file, options_.waitForPictures, notYet, error);
        // Still decoding (a picture let go earlier is read and decoded again on a
        // worker), or this frame has made its share of textures: drawn from a later
        // frame on, nothing is cached yet.
        const long area = pixels ? static_cast<long>(pixels->width) * pixels->height : 0;
        if (notYet || (pixels && !options_.waitForPictures && !roomFor(area))) {
            if (pixels) pictures_.giveBack(file, std::move(pixels));
            static const Texture kNothing;
            if (!shown) return kNothing;
            ++missing_;
            return late_ ? placeholder() : kNothing;  // long late: the placeholder, not cached
        }
        uploadedPixels_ += area;
        ++stats_.texturesMade;
        t = upload(pixels.get(), options_.smooth);
        if (!t.tex && broken_.insert(file).second && Engine::exists()) warning("bad-asset " + quoted(file) + " " + error);
    }
    if (!t.tex) t = placeholder();
    t.lastUsed = frame_;
    lastPicture_ = &*textures_.emplace(file, t).first;
    return lastPicture_->second;
}

// A picture is made a texture only while it and what is held already fit the
// budget (its size from the engine, which read the file's header).
bool SceneWalker::State::fitsTheBudget(const std::string& file) {
    if (!Engine::exists()) return true;
    const Size s = assets().picture(file).size;
    const double bytes = static_cast<double>(s.width) * static_cast<double>(s.height) * 4;
    const double held = static_cast<double>(stats_.textureBytes) + static_cast<double>(pictures_.bytesKept());
    if (held + bytes <= static_cast<double>(options_.pictureBudgetBytes)) return true;
    if (overBudget_.insert(file).second)
        warning("picture-budget " + quoted(file) + " of " + std::to_string(static_cast<long>(s.width)) + " x " +
                std::to_string(static_cast<long>(s.height)) + " would take the pictures held past " +
                std::to_string(options_.pictureBudgetBytes >> 20) + " MiB: shown as the placeholder");
    return false;
}

void SceneWalker::State::sweep() {
    stats_.textures = textures_.size();
    stats_.texts = texts_.size();
    if (frame_ < lastSweep_ + kSweepEvery) return;
    lastSweep_ = frame_;
    pictures_.forgetUntaken(frame_, kPictureIdleFrames);
    stats_.waitingBytes = pictures_.bytesKept();
    if (frame_ > kPictureIdleFrames) dropUnusedSince(textures_, frame_ - kPictureIdleFrames);
    dropWhere(textures_, [this](const std::string&, const Texture& t) {
        return t.lastFar > t.lastUsed && t.lastUsed + kFarFrames < frame_;
    });
    if (frame_ > kTextIdleFrames) dropUnusedSince(texts_, frame_ - kTextIdleFrames);
    stats_.textures = textures_.size();
    stats_.texts = texts_.size();
}

}  // namespace eng::draw
