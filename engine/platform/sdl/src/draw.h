// draw.h - the desktop's drawing: the shared walk from scene to quads
// (engine_draw) over an SDL_Renderer. The window's GPU renderer and the
// software renderer both hand theirs to a SceneDrawer.
#pragma once

#include "pictures.h"
#include "text.h"
#include "turns.h"
#include "upright.h"

#include <engine_draw/drawing.h>

#include <engine/director.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace eng::sdl {

using DrawStats = draw::DrawStats;

// The calls a quad may go through (tests and benchmarks compare them).
enum class Calls : uint8_t {
    Fastest,    // SdlCopies, and on the software renderer upright quads and filtered turned ones by our own code
    SdlCopies,  // upright and turned quads through SDL's copy calls, the rest as triangles
    Triangles,  // every quad as triangles
};

// Textures, the clip and runs of quads on an SDL_Renderer.
class RendererTarget : public draw::DrawTarget {
public:
    // memory: the surface a software renderer of no window draws into.
    RendererTarget(SDL_Renderer* r, Calls calls, SDL_Surface* memory = nullptr);
    draw::TextureId makeTexture(const draw::Pixels& p, bool smooth) override;
    void freeTexture(draw::TextureId t) override;
    void clear() override;
    void setClip(const draw::PixelRect* r) override;
    void fillBlack(const draw::PixelRect& r, uint8_t alpha) override;
    void clearRect(const draw::PixelRect& r) override;
    void drawQuads(draw::TextureId t, draw::Blend blend, const draw::Quad* quads, size_t count) override;
    // The software renderer's target keeps its pixels from frame to frame (a GPU's
    // back buffer need not).
    bool keepsPixels() const { return fans_; }

private:
    SDL_Renderer* r_;
    bool fans_;  // the software renderer: quads as fans (see drawQuads)
    // ownTurns_: small turned quads, and upright ones from the texture's own pixels
    // (a software renderer's texture is a surface, which a streaming one hands out),
    // are drawn by our own code.
    bool copies_, ownTurns_;
    SDL_Surface* ownSurface();  // locked, SDL's drawing so far done; null: none we can draw into
    UprightCopies upright_;
    static bool largerThanAPiece(const draw::Corner* c, int n);
    void pieces(const draw::Quad& q, int corners, SDL_Color c);
    std::unordered_set<draw::TextureId> opaque_;  // textures of pictures without a see-through pixel
    SDL_Surface* memory_;
    OwnTurns turns_;
    draw::PixelRect clip_;
    bool clipped_ = false;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
};

// Pictures from the process's PictureStore, decoded on its workers.
class StorePictures : public draw::PictureSource {
public:
    explicit StorePictures(std::string assetsRoot);
    draw::PixelsPtr take(const std::string& file, bool wait, bool& notYet, std::string& error) override;
    void giveBack(const std::string& file, draw::PixelsPtr pixels) override;
    void setAside(const std::string& file) override;
    void forgetUntaken(uint64_t now, uint64_t idle) override;
    size_t bytesKept() const override;

private:
    std::string root_;
    std::shared_ptr<PictureStore> store_;
};

// Text through SDL_ttf; fonts are files.
class TtfText : public draw::TextSource {
public:
    explicit TtfText(std::string assetsRoot) : root_(std::move(assetsRoot)) {}
    std::string resolveFont(const std::string& font, bool ttf) override;
    draw::PixelsPtr render(const std::string& font, int pixelSize, const std::string& text, int wrapWidth,
                           TextHAlign align) override;

private:
    std::string root_;
    TextRaster raster_;
};

class SceneDrawer {
public:
    // waitForPictures: a picture still decoding is waited for (screenshots) or
    // left out of the frame until it is ready (the window, which must keep its pace).
    // calls, memory: see RendererTarget.
    SceneDrawer(SDL_Renderer* r, std::string assetsRoot, bool smooth, bool waitForPictures, Calls calls = Calls::Fastest,
                SDL_Surface* memory = nullptr);
    SceneDrawer(const SceneDrawer&) = delete;
    SceneDrawer& operator=(const SceneDrawer&) = delete;

    // Clears the renderer's whole target to black and draws the director's
    // visible scene into viewport (target pixels, from the top left), the
    // design area shown whole.
    // Unless always, a frame that would show what the last one showed is not
    // drawn: false; on the software renderer, only what changed is drawn.
    bool draw(const Director& d, const SDL_Rect& viewport, bool always = true);
    // The frame with every picture waited for (a screenshot of the window).
    void drawWhole(const Director& d, const SDL_Rect& viewport);
    const DrawStats& stats() const { return walker_.stats(); }
    // Draws each way of drawing the game uses once, into the back buffer the first
    // frame clears: a driver that builds its code for one at its first use (llvmpipe:
    // 5 to 15 ms each) does it here rather than in the frame that first shows it.
    void warmUp();

private:
    SDL_Renderer* r_;
    bool smooth_;
    RendererTarget target_;
    StorePictures pictures_;
    TtfText text_;
    draw::SceneWalker walker_;  // last: its textures go before the rest
};

// The viewport of a design area shown whole in an output of w x h pixels.
SDL_Rect showAll(Size design, int w, int h);

}  // namespace eng::sdl
