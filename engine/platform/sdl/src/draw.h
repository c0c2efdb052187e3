// draw.h - the one drawing code path of the desktop platform. The window's GPU
// renderer and the software renderer both hand their SDL_Renderer to a
// SceneDrawer, which draws what the director shows as textured triangles.
//
// Every node of the shown scene is drawn in draw order (z, then order of
// adding) with its full world transform; an invisible node hides its subtree;
// a node's opacity is its own (children keep theirs). A sprite wholly out of
// view is not drawn; within half a screen of it, its texture is made ready for
// when it comes into view. Sprites and buttons show
// their picture, progress bars the cropped part of theirs, labels their text,
// particle effects their particles with the file's blend mode; a scroll view
// clips its children to its box. Transitions show their two scenes: the fade
// through black, or the progress in-out, where the new scene grows out of the
// middle over the old one.
#pragma once

#include "pictures.h"
#include "text.h"

#include <engine/base.h>
#include <engine/director.h>

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {
class Label;
class ParticleSystem;
class ProgressBar;
class Sprite;
}  // namespace eng

namespace eng::sdl {

struct DrawStats {
    size_t quads = 0;       // quads drawn in the last frame (a radial bar's triangles count one each)
    size_t batches = 0;     // SDL_RenderGeometry calls of the last frame
    int texturesMade = 0;   // picture textures made in the last frame
    int textsMade = 0;      // text textures made in the last frame
    size_t textures = 0;    // picture textures alive
    size_t texts = 0;       // text textures alive
    size_t textureBytes = 0;  // of the picture and text textures alive, at 4 bytes a pixel
    size_t waitingBytes = 0;  // of decoded pixels waiting for a texture, at the last sweep
};

class SceneDrawer {
public:
    // waitForPictures: a picture still decoding is waited for (screenshots) or
    // left out of the frame until it is ready (the window, which must keep its pace).
    SceneDrawer(SDL_Renderer* r, std::string assetsRoot, bool smooth, bool waitForPictures);
    ~SceneDrawer();
    SceneDrawer(const SceneDrawer&) = delete;
    SceneDrawer& operator=(const SceneDrawer&) = delete;

    // Clears the renderer's whole target to black and draws the director's
    // visible scene into viewport (target pixels, from the top left), the
    // design area shown whole.
    void draw(const Director& d, const SDL_Rect& viewport);
    const DrawStats& stats() const { return stats_; }
    // Draws each way of drawing the game uses once, into the back buffer the first
    // frame clears: a driver that builds its code for one at its first use (llvmpipe:
    // 5 to 15 ms each) does it here rather than in the frame that first shows it.
    void warmUp();

private:
    struct Texture {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
        uint64_t lastUsed = 0;  // the engine frame it was last drawn in (or made ready, near the view)
        uint64_t lastFar = 0;   // the last frame a sprite of it was far out of view
    };
    static size_t bytes(const Texture& t) { return static_cast<size_t>(t.w) * static_cast<size_t>(t.h) * 4; }

    void begin(Size design, const SDL_Rect& viewport);
    void scene(const Node& root);
    void node(const Node& n, const Affine& parentWorld);
    void sprite(const Sprite& s, const Affine& m, uint8_t alpha);
    void bar(const ProgressBar& b, const Affine& m, uint8_t alpha);
    void label(const Label& l, const Affine& m, uint8_t alpha);
    void particles(const ParticleSystem& p, const Affine& m, uint8_t alpha);
    void fill(const SDL_Rect& r, uint8_t alpha);  // black
    enum class Sight { InView, Near, Far };
    Sight sight(const SDL_Rect& box) const;  // of target pixels, against this frame's clip
    void farAway(const std::string& file);

    // A quad of the texture's [u0,u1] x [v0,v1] (v downwards) over the local
    // rectangle (x, y, w, h) (y upwards), through m.
    void quad(const Texture& t, const Affine& m, float x, float y, float w, float h, float u0, float v0, float u1,
              float v1, SDL_Color c, SDL_BlendMode blend);
    // The four corners (bottom left first, counter-clockwise) in target pixels.
    void corners(const Vec2 p[4], const SDL_FPoint uv[4], SDL_Color c);
    void use(SDL_Texture* t, SDL_BlendMode blend);
    void flush();
    void setClip(const SDL_Rect* r);

    const Texture& picture(const std::string& file);  // made at its first use, freed when long unused
    const Texture& placeholder();
    const Texture& white();
    Texture upload(SurfacePtr s, bool smooth);
    void sweep();
    void freeUnnamed(const Scene& running);  // pictures not drawn this frame nor named by running
    static void giveBackFreedMemory();
    void freeLeftBehind(const Director& d);
    void dropUnusedSince(std::unordered_map<std::string, Texture>& cache, uint64_t frame);
    void dropWhere(std::unordered_map<std::string, Texture>& cache,
                   const std::function<bool(const std::string&, const Texture&)>& gone);

    SDL_Renderer* r_;
    std::string root_;
    bool smooth_;
    bool fans_;  // the software renderer: quads as fans (see corners())
    bool waitForPictures_;
    // Making a texture of a full-screen picture takes a few milliseconds: the window
    // makes at most a full screen's worth of pixels of new textures (pictures and
    // texts) a frame, and always one, so that a new scene never costs one long frame.
    bool roomFor(long pixels) const;
    long uploadPixelsPerFrame_ = 0;  // a full screen of the design
    long uploadedPixels_ = 0;
    std::shared_ptr<PictureStore> store_;
    std::unordered_map<std::string, Texture> pictures_;
    std::unordered_map<std::string, std::string> fonts_;  // label font -> file
    std::unordered_map<std::string, Texture> texts_;
    Texture placeholder_, white_;
    TextRaster raster_;

    // This frame: design -> target pixels, the clip, the engine's frame.
    Affine toPixels_;
    SDL_Rect clip_{};
    int marginX_ = 0, marginY_ = 0;  // what counts as near the clip: half the viewport
    uint64_t frame_ = 0, lastSweep_ = 0;
    // The scene shown alone (no transition, nothing pushed over another) and since when.
    uint64_t settledScene_ = 0, settledSince_ = 0;
    bool leftBehindFreed_ = true;

    // The batch being built: one texture and blend mode.
    SDL_Texture* batchTex_ = nullptr;
    SDL_BlendMode batchBlend_ = SDL_BLENDMODE_BLEND;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    DrawStats stats_;
};

// The viewport of a design area shown whole in an output of w x h pixels.
SDL_Rect showAll(Size design, int w, int h);

}  // namespace eng::sdl
