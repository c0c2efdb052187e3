#include "draw.h"

#include <engine/node.h>
#include <engine/particles.h>
#include <engine/platform.h>
#include <engine/services.h>
#include <engine/ui.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace eng::sdl {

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
// A whole picture's corners, bottom left first, counter-clockwise (v runs downwards).
constexpr SDL_FPoint kWholeUv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};

SDL_Color whiteWithAlpha(uint8_t alpha) { return {255, 255, 255, alpha}; }

uint8_t times(uint8_t a, uint8_t b) { return static_cast<uint8_t>((a * b + 127) / 255); }

// The part of a and b both cover; w or h <= 0 when none.
SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Pixels covered by the local rectangle (0, 0, s) through m.
SDL_Rect pixelBox(const Affine& m, Size s) {
    const Rect r = m.applyToRect(Rect(0, 0, s.width, s.height));
    const int x0 = static_cast<int>(std::floor(r.minX())), y0 = static_cast<int>(std::floor(r.minY()));
    const int x1 = static_cast<int>(std::ceil(r.maxX())), y1 = static_cast<int>(std::ceil(r.maxY()));
    return {x0, y0, x1 - x0, y1 - y0};
}

// A soft white dot: what a particle file without a picture draws.
SurfacePtr dot() {
    constexpr int kSide = 32;
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!s) return nullptr;
    for (int y = 0; y < kSide; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < kSide; ++x) {
            const float dx = (x + 0.5f) / kSide * 2 - 1, dy = (y + 0.5f) / kSide * 2 - 1;
            const float k = std::clamp(1 - std::sqrt(dx * dx + dy * dy), 0.f, 1.f);
            row[x] = SDL_MapRGBA(s->format, 255, 255, 255, static_cast<Uint8>(k * 255));
        }
    }
    return s;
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

}  // namespace

SDL_Rect showAll(Size design, int w, int h) {
    if (design.width <= 0 || design.height <= 0) return {0, 0, w, h};
    const float scale = std::min(w / design.width, h / design.height);
    const int vw = static_cast<int>(std::lround(design.width * scale));
    const int vh = static_cast<int>(std::lround(design.height * scale));
    return {(w - vw) / 2, (h - vh) / 2, vw, vh};
}

SceneDrawer::SceneDrawer(SDL_Renderer* r, std::string assetsRoot, bool smooth, bool waitForPictures)
    : r_(r), root_(std::move(assetsRoot)), smooth_(smooth), waitForPictures_(waitForPictures), store_(PictureStore::shared()) {
    SDL_RendererInfo info;
    fans_ = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

SceneDrawer::~SceneDrawer() {
    for (auto& [file, t] : pictures_)
        if (t.tex != placeholder_.tex) SDL_DestroyTexture(t.tex);
    for (auto& [key, t] : texts_)
        if (t.tex) SDL_DestroyTexture(t.tex);
    if (placeholder_.tex) SDL_DestroyTexture(placeholder_.tex);
    if (white_.tex) SDL_DestroyTexture(white_.tex);
}

void SceneDrawer::warmUp() {
    const SDL_Rect clip{0, 0, 8, 8};
    SDL_RenderSetClipRect(r_, &clip);  // frames draw clipped to their viewport
    // Pictures (R, G, B, A), then texts and the particle dot; each blended and added.
    for (Uint32 format : {SDL_PIXELFORMAT_RGBA32, SDL_PIXELFORMAT_ARGB8888}) {
        SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, format));
        SDL_Texture* t = s ? SDL_CreateTextureFromSurface(r_, s.get()) : nullptr;
        if (!t) continue;
        SDL_SetTextureScaleMode(t, smooth_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        for (SDL_BlendMode blend : {SDL_BLENDMODE_BLEND, SDL_BLENDMODE_ADD}) {
            SDL_SetTextureBlendMode(t, blend);
            const SDL_Color c{255, 255, 255, 128};
            const SDL_Vertex v[4] = {{{0, 8}, c, {0, 1}}, {{8, 8}, c, {1, 1}}, {{8, 0}, c, {1, 0}}, {{0, 0}, c, {0, 0}}};
            const int index[6] = {0, 1, 2, 0, 2, 3};
            SDL_RenderGeometry(r_, t, v, 4, index, 6);
        }
        SDL_RenderFlush(r_);
        SDL_DestroyTexture(t);
    }
    // The fade's black.
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r_, 0, 0, 0, 128);
    SDL_RenderFillRect(r_, &clip);
    SDL_RenderFlush(r_);
    SDL_RenderSetClipRect(r_, nullptr);
}

// ---------------------------------------------------------------- the frame
void SceneDrawer::begin(Size design, const SDL_Rect& vp) {
    stats_.quads = stats_.batches = 0;
    stats_.texturesMade = stats_.textsMade = 0;
    if (design.width <= 0 || design.height <= 0) design = {static_cast<float>(vp.w), static_cast<float>(vp.h)};
    uploadPixelsPerFrame_ = static_cast<long>(design.width) * static_cast<long>(design.height);
    store_->setScreen(design);
    const float sx = vp.w / design.width, sy = vp.h / design.height;
    marginX_ = vp.w / 2;
    marginY_ = vp.h / 2;
    // Design points have their origin at the bottom left; target pixels at the top left.
    toPixels_ = Affine{sx, 0, 0, -sy, static_cast<float>(vp.x), static_cast<float>(vp.y + vp.h)};
    SDL_RenderSetClipRect(r_, nullptr);
    SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
    SDL_RenderClear(r_);  // the borders stay black
    setClip(&vp);
}

void SceneDrawer::draw(const Director& d, const SDL_Rect& vp) {
    frame_ = d.frameCount();
    uploadedPixels_ = 0;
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
            const SDL_Rect grown{vp.x + (vp.w - w) / 2, vp.y + (vp.h - h) / 2, w, h};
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
    freeLeftBehind(d);
    sweep();
}

void SceneDrawer::freeLeftBehind(const Director& d) {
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
    for (auto* cache : {&pictures_, &texts_}) dropUnusedSince(*cache, settledSince_);
    giveBackFreedMemory();
}

// Freed textures leave holes in the heap that stay resident until given back
// (a millisecond or so, once a screen).
void SceneDrawer::giveBackFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

namespace {
void namedPictures(const Node& n, std::unordered_set<std::string>& out) {
    if (const auto* s = dynamic_cast<const Sprite*>(&n)) out.insert(s->getTexture());
    else if (const auto* b = dynamic_cast<const ProgressBar*>(&n)) {
        if (b->getSprite()) out.insert(b->getSprite()->getTexture());
    } else if (const auto* p = dynamic_cast<const ParticleSystem*>(&n)) out.insert(p->texture());
    for (size_t i = 0; i < n.childCount(); ++i) namedPictures(*n.childAt(i), out);
}
}  // namespace

void SceneDrawer::freeUnnamed(const Scene& running) {
    std::unordered_set<std::string> named;
    namedPictures(running, named);
    dropWhere(pictures_, [&](const std::string& file, const Texture& t) { return t.lastUsed < frame_ && !named.count(file); });
    giveBackFreedMemory();
}

void SceneDrawer::dropUnusedSince(std::unordered_map<std::string, Texture>& cache, uint64_t frame) {
    dropWhere(cache, [frame](const std::string&, const Texture& t) { return t.lastUsed < frame; });
}

void SceneDrawer::dropWhere(std::unordered_map<std::string, Texture>& cache,
                            const std::function<bool(const std::string&, const Texture&)>& gone) {
    for (auto it = cache.begin(); it != cache.end();) {
        if (gone(it->first, it->second)) {
            if (it->second.tex && it->second.tex != placeholder_.tex) {
                SDL_DestroyTexture(it->second.tex);
                stats_.textureBytes -= bytes(it->second);
            }
            it = cache.erase(it);
        } else {
            ++it;
        }
    }
}

void SceneDrawer::scene(const Node& root) { node(root, toPixels_); }

void SceneDrawer::node(const Node& n, const Affine& parentWorld) {
    if (!n.isVisible()) return;  // hides the whole subtree
    const Affine m = parentWorld * n.nodeToParentTransform();
    const uint8_t alpha = n.getOpacity();
    const size_t count = n.childCount();
    size_t i = 0;
    // Children below zero draw behind their parent, the others over it.
    for (; i < count && n.childAt(i)->getLocalZOrder() < 0; ++i) node(*n.childAt(i), m);

    if (const auto* s = dynamic_cast<const Sprite*>(&n)) sprite(*s, m, alpha);
    else if (const auto* l = dynamic_cast<const Label*>(&n)) label(*l, m, alpha);
    else if (const auto* b = dynamic_cast<const ProgressBar*>(&n)) bar(*b, m, alpha);
    else if (const auto* p = dynamic_cast<const ParticleSystem*>(&n)) particles(*p, m, alpha);
    else if (dynamic_cast<const ScrollView*>(&n)) {
        const SDL_Rect outer = clip_;
        const SDL_Rect inner = intersect(outer, pixelBox(m, n.getContentSize()));
        if (inner.w <= 0 || inner.h <= 0) return;  // nothing of it is in view
        setClip(&inner);
        for (; i < count; ++i) node(*n.childAt(i), m);
        setClip(&outer);
        return;
    }
    for (; i < count; ++i) node(*n.childAt(i), m);
}

// ---------------------------------------------------------------- node kinds
void SceneDrawer::sprite(const Sprite& s, const Affine& m, uint8_t alpha) {
    if (s.getTexture().empty() || alpha == 0) return;  // a sprite without a picture shows nothing
    const Size cs = s.getContentSize();
    switch (sight(pixelBox(m, cs))) {
    case Sight::InView: break;
    case Sight::Near: picture(s.getTexture()); return;  // ready before it scrolls in
    case Sight::Far: farAway(s.getTexture()); return;
    }
    const Texture& t = picture(s.getTexture());
    quad(t, m, 0, 0, cs.width, cs.height, 0, 0, 1, 1, whiteWithAlpha(alpha), SDL_BLENDMODE_BLEND);
}

void SceneDrawer::bar(const ProgressBar& b, const Affine& m, uint8_t alpha) {
    const Sprite* s = b.getSprite();
    if (!s || s->getTexture().empty()) return;
    alpha = times(alpha, s->getOpacity());
    if (alpha == 0) return;
    const Texture& t = picture(s->getTexture());
    const Size cs = b.getContentSize();
    if (cs.width <= 0 || cs.height <= 0) return;
    const float pct = b.getPercentage() / 100.f;
    if (b.getType() == ProgressType::Bar) {
        // The shown part of the picture, not the picture squeezed.
        const Rect v = b.visibleRect();
        if (v.size.width <= 0 || v.size.height <= 0) return;
        quad(t, m, v.minX(), v.minY(), v.size.width, v.size.height, v.minX() / cs.width, 1 - v.maxY() / cs.height,
             v.maxX() / cs.width, 1 - v.minY() / cs.height, whiteWithAlpha(alpha), SDL_BLENDMODE_BLEND);
        return;
    }
    // Radial: a fan about the midpoint, from twelve o'clock clockwise.
    if (pct <= 0) return;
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
    use(t.tex, SDL_BLENDMODE_BLEND);
    auto vertex = [&](Vec2 local) {
        const Vec2 p = m.apply(local);
        vertices_.push_back({{p.x, p.y}, whiteWithAlpha(alpha), {local.x / cs.width, 1 - local.y / cs.height}});
    };
    const int centre = static_cast<int>(vertices_.size());
    vertex(c);
    for (float a : angles) vertex(rimPoint(c, {std::sin(a), std::cos(a)}, cs));
    for (size_t k = 1; k < angles.size(); ++k) {
        indices_.insert(indices_.end(), {centre, centre + static_cast<int>(k), centre + static_cast<int>(k) + 1});
    }
    stats_.quads += angles.size() - 1;
}

void SceneDrawer::label(const Label& l, const Affine& m, uint8_t alpha) {
    if (l.getString().empty() || alpha == 0 || l.fontSize() <= 0) return;
    const std::string fontKey = l.font() + (l.isTTF() ? "\n1" : "\n0");
    auto f = fonts_.find(fontKey);
    if (f == fonts_.end()) f = fonts_.emplace(fontKey, resolveFont(l.font(), l.isTTF(), root_)).first;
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
        if (!waitForPictures_ && !roomFor(area)) return;
        uploadedPixels_ += area;
        ++stats_.textsMade;
        found = texts_.emplace(key, upload(raster_.render(f->second, px, l.getString(), wrap, l.hAlign()), smooth_)).first;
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
    quad(text, m, x, y, w, h, 0, 0, 1, 1, SDL_Color{c.r, c.g, c.b, alpha}, SDL_BLENDMODE_BLEND);
}

void SceneDrawer::particles(const ParticleSystem& p, const Affine& m, uint8_t alpha) {
    const auto& all = p.particles();
    if (all.empty() || alpha == 0) return;
    const Texture& t = p.texture().empty() ? white() : picture(p.texture());
    // Additive: source alpha, one.
    use(t.tex, p.additive() ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    const float a = alpha / 255.f;
    for (const Particle& q : all) {
        const float half = q.size / 2;
        if (half <= 0) continue;
        const float rad = q.rotation * kPi / 180.f;
        const float cs = std::cos(rad) * half, sn = std::sin(rad) * half;  // clockwise, as nodes turn
        auto c8 = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
        const SDL_Color col{c8(q.color[0]), c8(q.color[1]), c8(q.color[2]), c8(q.color[3] * a)};
        const Vec2 at[4] = {q.pos + Vec2{-cs - sn, sn - cs}, q.pos + Vec2{cs - sn, -sn - cs},
                            q.pos + Vec2{cs + sn, -sn + cs}, q.pos + Vec2{-cs + sn, sn + cs}};
        const Vec2 px[4] = {m.apply(at[0]), m.apply(at[1]), m.apply(at[2]), m.apply(at[3])};
        corners(px, kWholeUv, col);
    }
}

SceneDrawer::Sight SceneDrawer::sight(const SDL_Rect& box) const {
    const SDL_Rect seen = intersect(box, clip_);
    if (seen.w > 0 && seen.h > 0) return Sight::InView;
    // Edges that touch count: a sprite scaled to nothing, about to grow, is near where it stands.
    const SDL_Rect near = intersect(box, {clip_.x - marginX_, clip_.y - marginY_, clip_.w + 2 * marginX_, clip_.h + 2 * marginY_});
    return near.w >= 0 && near.h >= 0 ? Sight::Near : Sight::Far;
}

// A texture counts the frames its sprites are far; decoded pixels nobody will
// want soon go back to the file's bytes.
void SceneDrawer::farAway(const std::string& file) {
    if (auto it = pictures_.find(file); it != pictures_.end()) it->second.lastFar = frame_;
    else store_->setAside(PictureStore::key(root_, file));
}

void SceneDrawer::fill(const SDL_Rect& r, uint8_t alpha) {
    if (alpha == 0) return;
    flush();
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r_, 0, 0, 0, alpha);
    SDL_RenderFillRect(r_, &r);
}

// ---------------------------------------------------------------- batches
void SceneDrawer::quad(const Texture& t, const Affine& m, float x, float y, float w, float h, float u0, float v0,
                       float u1, float v1, SDL_Color c, SDL_BlendMode blend) {
    if (!t.tex) return;
    use(t.tex, blend);
    const Vec2 p[4] = {m.apply({x, y}), m.apply({x + w, y}), m.apply({x + w, y + h}), m.apply({x, y + h})};
    const SDL_FPoint uv[4] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
    corners(p, uv, c);
}

void SceneDrawer::corners(const Vec2 p[4], const SDL_FPoint uv[4], SDL_Color c) {
    const int base = static_cast<int>(vertices_.size());
    for (int k = 0; k < 4; ++k) vertices_.push_back({{p[k].x, p[k].y}, c, uv[k]});
    ++stats_.quads;
    if (!fans_) {
        indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        return;
    }
    // SDL 2.26's software renderer turns a pair of triangles that covers an upright
    // rectangle into a plain copy, which cannot turn a picture a quarter and
    // crashes on large pictures: there a quad goes as a fan about its middle,
    // which it draws as the triangles they are.
    const SDL_FPoint mid{(p[0].x + p[2].x) / 2, (p[0].y + p[2].y) / 2};
    const SDL_FPoint midUv{(uv[0].x + uv[2].x) / 2, (uv[0].y + uv[2].y) / 2};
    vertices_.push_back({mid, c, midUv});
    const int centre = base + 4;
    indices_.insert(indices_.end(), {centre, base, base + 1, centre, base + 1, base + 2, centre, base + 2, base + 3,
                                     centre, base + 3, base});
}

void SceneDrawer::use(SDL_Texture* t, SDL_BlendMode blend) {
    if (t == batchTex_ && blend == batchBlend_) return;
    flush();
    batchTex_ = t;
    batchBlend_ = blend;
}

void SceneDrawer::flush() {
    if (!indices_.empty() && batchTex_) {
        SDL_SetTextureBlendMode(batchTex_, batchBlend_);
        SDL_RenderGeometry(r_, batchTex_, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                           static_cast<int>(indices_.size()));
        ++stats_.batches;
    }
    vertices_.clear();
    indices_.clear();
}

void SceneDrawer::setClip(const SDL_Rect* r) {
    flush();
    if (r) clip_ = *r;
    SDL_RenderSetClipRect(r_, r);
}

// ---------------------------------------------------------------- textures
bool SceneDrawer::roomFor(long pixels) const {
    return stats_.texturesMade + stats_.textsMade == 0 || uploadedPixels_ + pixels <= uploadPixelsPerFrame_;
}

SceneDrawer::Texture SceneDrawer::upload(SurfacePtr s, bool smooth) {
    Texture t;
    if (!s) return t;
    // The software renderer blends fastest from the target's own format.
    if (fans_ && s->format->format != SDL_PIXELFORMAT_ARGB8888) s.reset(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!s) return t;
    t.tex = SDL_CreateTextureFromSurface(r_, s.get());
    if (!t.tex) return t;
    t.w = s->w;
    t.h = s->h;
    stats_.textureBytes += bytes(t);
    SDL_SetTextureScaleMode(t.tex, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
    return t;
}

const SceneDrawer::Texture& SceneDrawer::placeholder() {
    if (!placeholder_.tex) placeholder_ = upload(placeholderPicture(), false);
    return placeholder_;
}

const SceneDrawer::Texture& SceneDrawer::white() {
    if (!white_.tex) white_ = upload(dot(), smooth_);
    return white_;
}

const SceneDrawer::Texture& SceneDrawer::picture(const std::string& file) {
    if (auto it = pictures_.find(file); it != pictures_.end()) {
        it->second.lastUsed = frame_;
        return it->second;
    }
    Texture t;
    // The engine has checked the file and warned once if it is missing or broken.
    const bool usable = !Engine::exists() || !assets().picture(file).placeholder;
    if (usable && file.find("..") == std::string::npos && file.front() != '/') {
        std::string error;
        bool notYet = false;
        SurfacePtr pixels = store_->take(PictureStore::key(root_, file), root_ + "/" + file, error, waitForPictures_, notYet);
        // Still decoding (a picture let go earlier is read and decoded again on a
        // worker), or this frame has made its share of textures: drawn from a later
        // frame on, nothing is cached yet.
        const long area = pixels ? static_cast<long>(pixels->w) * pixels->h : 0;
        if (notYet || (pixels && !waitForPictures_ && !roomFor(area))) {
            if (pixels) store_->keep(PictureStore::key(root_, file), std::move(pixels));
            static const Texture kNothing;
            return kNothing;
        }
        uploadedPixels_ += area;
        ++stats_.texturesMade;
        t = upload(std::move(pixels), smooth_);
        if (!t.tex && Engine::exists()) warning("bad-asset " + quoted(file) + " " + error);
    }
    if (!t.tex) t = placeholder();
    t.lastUsed = frame_;
    return pictures_.emplace(file, t).first->second;
}

void SceneDrawer::sweep() {
    stats_.textures = pictures_.size();
    stats_.texts = texts_.size();
    if (frame_ < lastSweep_ + kSweepEvery) return;
    lastSweep_ = frame_;
    store_->forgetUntaken(frame_, kPictureIdleFrames);
    stats_.waitingBytes = store_->bytesKept();
    if (frame_ > kPictureIdleFrames) dropUnusedSince(pictures_, frame_ - kPictureIdleFrames);
    dropWhere(pictures_, [this](const std::string&, const Texture& t) {
        return t.lastFar > t.lastUsed && t.lastUsed + kFarFrames < frame_;
    });
    if (frame_ > kTextIdleFrames) dropUnusedSince(texts_, frame_ - kTextIdleFrames);
    stats_.textures = pictures_.size();
    stats_.texts = texts_.size();
}

}  // namespace eng::sdl
