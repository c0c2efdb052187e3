// The software renderer: the same drawing as the window's, into memory.
#include "canvas.h"

#include "engine_sdl/desktop.h"

#include <SDL_image.h>

namespace eng::sdl {

// Each step needs the one before. If the surface or the renderer cannot be made, no drawer is made
// either, and draw() returns without drawing.
Canvas::Canvas(int width, int height, const std::string& assetsRoot, Calls calls, bool smooth)
    : surface_(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)) {
    if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_.get());
    if (renderer_) drawer_ = std::make_unique<SceneDrawer>(renderer_, assetsRoot, smooth, true, calls, surface_.get());
}

Canvas::~Canvas() {
    drawer_.reset();  // its textures belong to the renderer
    // The surface it draws into is a member, so it is freed only after this body has run.
    if (renderer_) SDL_DestroyRenderer(renderer_);
}

void Canvas::draw(const Director& d) {
    if (!renderer_) return;
    drawer_->draw(d, showAll(d.getWinSize(), surface_->w, surface_->h));
    SDL_RenderPresent(renderer_);
}

// Reuses the held canvas while the design size, cut to whole pixels, stays the same. A canvas
// without a surface is made anew at each call. The reference is good until held is replaced.
Canvas& designCanvas(std::unique_ptr<Canvas>& held, const Director& d, const std::string& assetsRoot) {
    const Size design = d.getWinSize();
    const int w = static_cast<int>(design.width), h = static_cast<int>(design.height);
    if (!held || !held->surface() || held->surface()->w != w || held->surface()->h != h)
        held = std::make_unique<Canvas>(w, h, assetsRoot);
    return *held;
}

bool savePng(SDL_Surface* s, const std::string& path, std::string& error) {
    if (!s) {
        error = "nothing was drawn";
        return false;
    }
    // A player sees no transparency: the file is opaque.
    SurfacePtr rgb(SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0));
    // SDL_image shares SDL's error text, so the message also fits a failed conversion.
    if (!rgb || IMG_SavePNG(rgb.get(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + IMG_GetError();
        return false;
    }
    return true;
}

namespace {

class SoftwareRenderer : public Renderer {
public:
    explicit SoftwareRenderer(std::string root) : root_(std::move(root)) {}
    void drawFrame(Director& d) override { designCanvas(canvas_, d, root_).draw(d); }
    bool screenshot(Director& d, const std::string& path, std::string& error) override {
        // Draws the present state afresh, so a screenshot needs no drawFrame() before it.
        Canvas& canvas = designCanvas(canvas_, d, root_);
        // drawFrame() skips this check because Canvas::draw() does nothing without a renderer;
        // here the caller must be told.
        if (!canvas.ok()) {
            error = std::string("no software renderer: ") + SDL_GetError();
            return false;
        }
        canvas.draw(d);
        return savePng(canvas.surface(), path, error);
    }

private:
    std::string root_;
    std::unique_ptr<Canvas> canvas_;
};

}  // namespace

std::unique_ptr<Renderer> softwareRenderer(const std::string& assetsRoot) {
    return std::make_unique<SoftwareRenderer>(assetsRoot);
}

}  // namespace eng::sdl
