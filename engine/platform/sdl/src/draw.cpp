#include "draw.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace eng::sdl {

namespace {

SDL_Texture* sdlTexture(draw::TextureId t) { return reinterpret_cast<SDL_Texture*>(static_cast<uintptr_t>(t)); }

SDL_Rect toSdl(const draw::PixelRect& r) { return {r.x, r.y, r.w, r.h}; }

SDL_Color toSdl(draw::Colour c) { return {c.r, c.g, c.b, c.a}; }

// SDL 2.26's software renderer misdraws and crashes on triangles much larger
// than its target (a large picture scaled up, a cropped bar of one): there a quad
// goes in pieces at most this many pixels on a side, those outside the clip left out.
constexpr float kLargestPiece = 256;

draw::Corner mix(const draw::Corner& p, const draw::Corner& q, float t) {
    return {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, p.u + (q.u - p.u) * t, p.v + (q.v - p.v) * t};
}

float span(const draw::Corner& p, const draw::Corner& q) { return std::hypot(q.x - p.x, q.y - p.y); }

bool missesClip(const draw::Corner* c, int n, const draw::PixelRect& r) {
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (int k = 1; k < n; ++k) x0 = std::min(x0, c[k].x), x1 = std::max(x1, c[k].x), y0 = std::min(y0, c[k].y), y1 = std::max(y1, c[k].y);
    return x1 < r.x || y1 < r.y || x0 > r.x + r.w || y0 > r.y + r.h;
}

}  // namespace

SDL_Rect showAll(Size design, int w, int h) { return toSdl(draw::showAll(design, w, h)); }

// ---------------------------------------------------------------- the target
RendererTarget::RendererTarget(SDL_Renderer* r, Calls calls, SDL_Surface* memory)
    : r_(r), copies_(calls != Calls::Triangles), memory_(memory) {
    SDL_RendererInfo info;
    fans_ = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    ownTurns_ = fans_ && calls == Calls::Fastest;
}

draw::TextureId RendererTarget::makeTexture(const draw::Pixels& p, bool smooth) {
    SDL_Surface* s = nullptr;
    SurfacePtr view;
    if (const auto* own = dynamic_cast<const SurfacePixels*>(&p)) {
        s = own->surface.get();
    } else {
        // Someone else's buffer: a surface over it, without a copy.
        const Uint32 format = p.format == draw::PixelFormat::BGRA ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA32;
        view.reset(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(p.data), p.width, p.height, 32, p.stride, format));
        s = view.get();
    }
    if (!s) return 0;
    // The software renderer blends fastest from the target's own format.
    SurfacePtr converted;
    if (fans_ && s->format->format != SDL_PIXELFORMAT_ARGB8888) {
        converted.reset(SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0));
        if (!converted) return 0;
        s = converted.get();
    }
    SDL_Texture* t = nullptr;
    if (fans_) {
        // A streaming texture hands out its own pixels for our own copies to read:
        // the picture is kept once, where SDL keeps it too.
        t = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, s->w, s->h);
        if (t && SDL_UpdateTexture(t, nullptr, s->pixels, s->pitch) != 0) {
            SDL_DestroyTexture(t);
            t = nullptr;
        }
    } else {
        t = SDL_CreateTextureFromSurface(r_, s);
    }
    if (!t) return 0;
    SDL_SetTextureScaleMode(t, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    const auto id = static_cast<draw::TextureId>(reinterpret_cast<uintptr_t>(t));
    if (p.opaque) opaque_.insert(id);
    // Filtered turned copies are what the software renderer is slowest at.
    if (ownTurns_ && smooth) turns_.keep(id, *s, p.opaque);
    return id;
}

void RendererTarget::freeTexture(draw::TextureId t) {
    if (!t) return;
    opaque_.erase(t);
    turns_.forget(t);
    SDL_DestroyTexture(sdlTexture(t));
}

void RendererTarget::clear() {
    SDL_RenderSetClipRect(r_, nullptr);
    SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
    SDL_RenderClear(r_);
}

void RendererTarget::setClip(const draw::PixelRect* r) {
    clipped_ = r != nullptr;
    if (!r) {
        SDL_RenderSetClipRect(r_, nullptr);
        return;
    }
    clip_ = *r;
    const SDL_Rect c = toSdl(*r);
    SDL_RenderSetClipRect(r_, &c);
}

void RendererTarget::fillBlack(const draw::PixelRect& r, uint8_t alpha) {
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r_, 0, 0, 0, alpha);
    const SDL_Rect c = toSdl(r);
    SDL_RenderFillRect(r_, &c);
}

void RendererTarget::clearRect(const draw::PixelRect& r) {
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
    const SDL_Rect c = toSdl(r);
    SDL_RenderFillRect(r_, &c);
}

bool RendererTarget::largerThanAPiece(const draw::Corner* c, int n) {
    for (int k = 0; k < n; ++k)
        if (span(c[k], c[(k + 1) % n]) > 2 * kLargestPiece) return true;
    return false;
}

// A large quad (a parallelogram) as a grid of pieces, or a large triangle as
// four halves of itself, again and again; pieces wholly outside the clip are left out.
void RendererTarget::pieces(const draw::Quad& q, int corners, SDL_Color c) {
    auto emit = [&](const draw::Corner* p, int n) {
        if (missesClip(p, n, clip_)) return;
        const int base = static_cast<int>(vertices_.size());
        for (int k = 0; k < n; ++k) vertices_.push_back({{p[k].x, p[k].y}, c, {p[k].u, p[k].v}});
        if (n == 3) {
            indices_.insert(indices_.end(), {base, base + 1, base + 2});
            return;
        }
        // As a fan about its middle: two triangles covering an upright rectangle
        // would be taken for a plain copy (see drawQuads).
        const draw::Corner mid = mix(p[0], p[2], 0.5f);
        vertices_.push_back({{mid.x, mid.y}, c, {mid.u, mid.v}});
        const int centre = base + 4;
        indices_.insert(indices_.end(), {centre, base, base + 1, centre, base + 1, base + 2, centre, base + 2, base + 3,
                                         centre, base + 3, base});
    };
    if (corners == 3) {
        std::function<void(draw::Corner, draw::Corner, draw::Corner)> split = [&](draw::Corner a, draw::Corner b,
                                                                                  draw::Corner d) {
            const draw::Corner t[3] = {a, b, d};
            if (missesClip(t, 3, clip_)) return;
            if (std::max({span(a, b), span(b, d), span(d, a)}) <= 2 * kLargestPiece) return emit(t, 3);
            const draw::Corner ab = mix(a, b, 0.5f), bd = mix(b, d, 0.5f), da = mix(d, a, 0.5f);
            split(a, ab, da), split(ab, b, bd), split(da, bd, d), split(ab, bd, da);
        };
        split(q.corner[0], q.corner[1], q.corner[2]);
        return;
    }
    const draw::Corner* k = q.corner;  // bottom left, bottom right, top right, top left
    const int across = std::clamp(static_cast<int>(std::ceil(span(k[0], k[1]) / kLargestPiece)), 1, 64);
    const int up = std::clamp(static_cast<int>(std::ceil(span(k[0], k[3]) / kLargestPiece)), 1, 64);
    auto at = [&](int i, int j) {  // corner (i / across, j / up) of the whole
        return mix(mix(k[0], k[1], static_cast<float>(i) / across), mix(k[3], k[2], static_cast<float>(i) / across),
                   static_cast<float>(j) / up);
    };
    for (int j = 0; j < up; ++j)
        for (int i = 0; i < across; ++i) {
            const draw::Corner piece[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
            emit(piece, 4);
        }
}

// Each quad through the fastest call that draws it: a plain copy for an upright
// one, a turned copy for a turned or mirrored one, and triangles only for the
// rest (a cropped progress bar, a radial one, a sheared transform). Quads given
// as geometry in a row go in one call.
void RendererTarget::drawQuads(draw::TextureId t, draw::Blend blend, const draw::Quad* quads, size_t count) {
    SDL_Texture* tex = sdlTexture(t);
    const SDL_BlendMode blended = blend == draw::Blend::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    const bool opaque = blend == draw::Blend::Normal && opaque_.count(t);
    // A texture's blend mode and colour are changed only when a quad needs others:
    // the software renderer rebuilds a picture's blitter (and its run-length
    // encoding) each time they change.
    SDL_BlendMode current = blended;
    SDL_GetTextureBlendMode(tex, &current);
    auto setBlend = [&](SDL_BlendMode b) {
        if (b == current) return;
        SDL_SetTextureBlendMode(tex, b);
        current = b;
    };
    vertices_.clear();
    indices_.clear();
    draw::Colour mod{255, 255, 255, 255};
    SDL_GetTextureColorMod(tex, &mod.r, &mod.g, &mod.b);
    SDL_GetTextureAlphaMod(tex, &mod.a);
    auto setMod = [&](draw::Colour c) {
        if (c == mod) return;
        if (c.r != mod.r || c.g != mod.g || c.b != mod.b) SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
        if (c.a != mod.a) SDL_SetTextureAlphaMod(tex, c.a);
        mod = c;
    };
    auto flushGeometry = [&] {
        if (indices_.empty()) return;
        setMod({255, 255, 255, 255});  // the corners carry the colour
        setBlend(blended);
        SDL_RenderGeometry(r_, tex, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                           static_cast<int>(indices_.size()));
        vertices_.clear();
        indices_.clear();
    };
    const OwnTurns::Picture* ownPicture = ownTurns_ ? turns_.picture(t) : nullptr;  // for our own turns
    SDL_Surface* own = nullptr;  // once our own code draws into it
    bool noOwn = false;          // none to draw into (a screenshot's texture)
    auto releaseOwn = [&] {
        if (own && SDL_MUSTLOCK(own)) SDL_UnlockSurface(own);
        own = nullptr;
    };
    const SDL_Rect clipRect = clipped_ ? toSdl(clip_) : SDL_Rect{0, 0, 1 << 20, 1 << 20};
    auto drawOwn = [&] {  // the target surface for our own code, once SDL's drawing so far is in it
        flushGeometry();
        if (!own && !noOwn) {
            own = ownSurface();
            noOwn = !own;
        }
        return own != nullptr;
    };
    PictureView picture;  // the texture's pixels, once locked
    bool noPicture = !ownTurns_;
    auto releasePicture = [&] {
        if (picture.pixels) SDL_UnlockTexture(tex);
        picture.pixels = nullptr;
    };
    SDL_ScaleMode scaleMode = SDL_ScaleModeNearest;
    for (size_t i = 0; i < count; ++i) {
        const draw::Quad& q = quads[i];
        if (q.shape == draw::Quad::Shape::Upright && !noPicture && !noOwn) {
            if (!picture.pixels) {
                void* px = nullptr;
                int w = 0, h = 0;
                if (SDL_QueryTexture(tex, nullptr, nullptr, &w, &h) == 0 && SDL_LockTexture(tex, nullptr, &px, &picture.pitch) == 0) {
                    picture = {static_cast<const uint8_t*>(px), picture.pitch, w, h};
                    SDL_GetTextureScaleMode(tex, &scaleMode);
                } else {
                    noPicture = true;  // not a streaming texture: SDL draws it
                }
            }
            // The rectangle SDL would copy to (see below), and how it would blend it.
            UprightCopy c;
            const float x0 = std::round(q.dst.x), y0 = std::round(q.dst.y);
            const float x1 = std::round(q.dst.x + q.dst.w), y1 = std::round(q.dst.y + q.dst.h);
            constexpr float kFar = 1 << 24;
            if (picture.pixels && std::fabs(x0) < kFar && std::fabs(y0) < kFar && std::fabs(x1) < kFar && std::fabs(y1) < kFar) {
                c.src = toSdl(q.src);
                c.dst = {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
                const bool plain = opaque && q.colour.a == 255 && c.dst.w == c.src.w && c.dst.h == c.src.h;
                c.blend = plain ? UprightCopy::Blend::None
                                : blend == draw::Blend::Additive ? UprightCopy::Blend::Additive : UprightCopy::Blend::Normal;
                c.colour = q.colour;
                c.linear = scaleMode != SDL_ScaleModeNearest;
                if (UprightCopies::takes(picture, c) && drawOwn()) {
                    upright_.draw(*own, clipRect, picture, c);
                    continue;
                }
            }
        }
        if (ownPicture && OwnTurns::takes(*ownPicture, q)) {
            if (drawOwn()) {
                OwnTurns::draw(*own, clipRect, *ownPicture, blend, q);
                continue;
            }
        }
        releaseOwn();  // SDL draws next, from an unlocked texture
        releasePicture();
        if (copies_ && (q.shape == draw::Quad::Shape::Upright || q.shape == draw::Quad::Shape::Turned)) {
            flushGeometry();
            setMod(q.colour);
            const SDL_Rect src = toSdl(q.src);
            SDL_FRect dst{q.dst.x, q.dst.y, q.dst.w, q.dst.h};
            if (fans_) {
                // The software renderer cuts the fractions off a rectangle's corner and
                // size; triangles cover the pixels whose middles they hold. Rounded
                // edges give those same pixels.
                const float x0 = std::round(dst.x), y0 = std::round(dst.y);
                dst = {x0, y0, std::round(dst.x + dst.w) - x0, std::round(dst.y + dst.h) - y0};
            }
            // An opaque picture copied at its own size and full opacity needs no
            // blending (scaled, the software renderer's unblended path is the slower).
            const bool plain = opaque && q.colour.a == 255 && q.shape == draw::Quad::Shape::Upright &&
                               std::fabs(dst.w - static_cast<float>(src.w)) < 0.01f && std::fabs(dst.h - static_cast<float>(src.h)) < 0.01f;
            setBlend(plain ? SDL_BLENDMODE_NONE : blended);
            if (q.shape == draw::Quad::Shape::Upright) {
                SDL_RenderCopyF(r_, tex, &src, &dst);
            } else {
                const int flip = (q.flipX ? SDL_FLIP_HORIZONTAL : 0) | (q.flipY ? SDL_FLIP_VERTICAL : 0);
                SDL_RenderCopyExF(r_, tex, &src, &dst, q.angle, nullptr, static_cast<SDL_RendererFlip>(flip));
            }
            continue;
        }
        const SDL_Color c = toSdl(q.colour);
        const int base = static_cast<int>(vertices_.size());
        const int corners = q.shape == draw::Quad::Shape::Triangle ? 3 : 4;
        if (fans_ && clipped_ && largerThanAPiece(q.corner, corners)) {
            pieces(q, corners, c);
            continue;
        }
        for (int k = 0; k < corners; ++k) vertices_.push_back({{q.corner[k].x, q.corner[k].y}, c, {q.corner[k].u, q.corner[k].v}});
        if (corners == 3) {
            indices_.insert(indices_.end(), {base, base + 1, base + 2});
            continue;
        }
        // SDL 2.26's software renderer turns a pair of triangles that covers an upright
        // rectangle into a plain copy, which misplaces a cropped picture and cannot turn
        // one a quarter: there such a quad goes as a fan about its middle, which it
        // draws as the triangles they are.
        const float ex = q.corner[1].x - q.corner[0].x, ey = q.corner[1].y - q.corner[0].y;
        const bool upright = std::fabs(ex) < 1e-3f || std::fabs(ey) < 1e-3f;
        if (!fans_ || !upright) {
            indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
            continue;
        }
        const SDL_FPoint mid{(q.corner[0].x + q.corner[2].x) / 2, (q.corner[0].y + q.corner[2].y) / 2};
        const SDL_FPoint midUv{(q.corner[0].u + q.corner[2].u) / 2, (q.corner[0].v + q.corner[2].v) / 2};
        vertices_.push_back({mid, c, midUv});
        const int centre = base + 4;
        indices_.insert(indices_.end(), {centre, base, base + 1, centre, base + 1, base + 2, centre, base + 2, base + 3,
                                         centre, base + 3, base});
    }
    flushGeometry();
    releaseOwn();
    releasePicture();
}

SDL_Surface* RendererTarget::ownSurface() {
    if (SDL_GetRenderTarget(r_)) return nullptr;  // a texture of SDL's own (a screenshot)
    SDL_Window* w = memory_ ? nullptr : SDL_RenderGetWindow(r_);
    SDL_Surface* s = memory_ ? memory_ : w ? SDL_GetWindowSurface(w) : nullptr;
    if (!s || !OwnTurns::canDrawInto(*s)) return nullptr;
    SDL_RenderFlush(r_);  // what SDL was given goes below
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return nullptr;
    return s;
}

// ---------------------------------------------------------------- pictures and text
StorePictures::StorePictures(std::string assetsRoot) : root_(std::move(assetsRoot)), store_(PictureStore::shared()) {}

draw::PixelsPtr StorePictures::take(const std::string& file, bool wait, bool& notYet, std::string& error) {
    return toPixels(store_->take(PictureStore::key(root_, file), root_ + "/" + file, error, wait, notYet));
}

void StorePictures::giveBack(const std::string& file, draw::PixelsPtr pixels) {
    if (auto* own = dynamic_cast<SurfacePixels*>(pixels.get())) store_->keep(PictureStore::key(root_, file), std::move(own->surface));
}

void StorePictures::setAside(const std::string& file) { store_->setAside(PictureStore::key(root_, file)); }

void StorePictures::forgetUntaken(uint64_t now, uint64_t idle) { store_->forgetUntaken(now, idle); }

size_t StorePictures::bytesKept() const { return store_->bytesKept(); }

std::string TtfText::resolveFont(const std::string& font, bool ttf) { return sdl::resolveFont(font, ttf, root_); }

draw::PixelsPtr TtfText::render(const std::string& font, int pixelSize, const std::string& text, int wrapWidth,
                                TextHAlign align) {
    return toPixels(raster_.render(font, pixelSize, text, wrapWidth, align));
}

// ---------------------------------------------------------------- the drawer
SceneDrawer::SceneDrawer(SDL_Renderer* r, std::string assetsRoot, bool smooth, bool waitForPictures, Calls calls,
                         SDL_Surface* memory)
    : r_(r), smooth_(smooth), target_(r, calls, memory), pictures_(assetsRoot), text_(assetsRoot),
      walker_(target_, pictures_, text_,
              {smooth, waitForPictures, draw::SceneWalker::kPictureBudgetBytes, target_.keepsPixels()}) {}

bool SceneDrawer::draw(const Director& d, const SDL_Rect& vp, bool always) {
    PictureStore::shared()->setScreen(d.getWinSize());
    const bool drawn = walker_.draw(d, {vp.x, vp.y, vp.w, vp.h}, always);
    if (SDL_GetRenderTarget(r_)) walker_.forgetShown();  // a screenshot's texture, not what the window shows
    return drawn;
}

void SceneDrawer::drawWhole(const Director& d, const SDL_Rect& vp) {
    PictureStore::shared()->setScreen(d.getWinSize());
    walker_.drawWhole(d, {vp.x, vp.y, vp.w, vp.h});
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

}  // namespace eng::sdl
