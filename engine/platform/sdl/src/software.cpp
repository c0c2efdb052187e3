// The software renderer: the same drawing as the window's, into memory.
#include "canvas.h"

#include "engine_sdl/desktop.h"

#include <SDL_image.h>

namespace eng::sdl {

namespace {
constexpr int kShotWidth = 1024, kShotHeight = 768;
}

Canvas::Canvas(int width, int height, const std::string& assetsRoot, bool copies)
    : surface_(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)) {
    if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_.get());
    if (renderer_) drawer_ = std::make_unique<SceneDrawer>(renderer_, assetsRoot, false, true, copies);
}

Canvas::~Canvas() {
    drawer_.reset();  // its textures belong to the renderer
    if (renderer_) SDL_DestroyRenderer(renderer_);
}

void Canvas::draw(const Director& d) {
    if (!renderer_) return;
    drawer_->draw(d, showAll(d.getWinSize(), surface_->w, surface_->h));
    SDL_RenderPresent(renderer_);
}

bool savePng(SDL_Surface* s, const std::string& path, std::string& error) {
    if (!s) {
        error = "nothing was drawn";
        return false;
    }
    // A player sees no transparency: the file is opaque.
    SurfacePtr rgb(SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0));
    if (!rgb || IMG_SavePNG(rgb.get(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + IMG_GetError();
        return false;
    }
    return true;
}

namespace {

class SoftwareRenderer : public Renderer {
public:
    explicit SoftwareRenderer(const std::string& root) : canvas_(kShotWidth, kShotHeight, root) {}
    void drawFrame(Director& d) override { canvas_.draw(d); }
    bool screenshot(Director& d, const std::string& path, std::string& error) override {
        if (!canvas_.ok()) {
            error = std::string("no software renderer: ") + SDL_GetError();
            return false;
        }
        canvas_.draw(d);
        return savePng(canvas_.surface(), path, error);
    }

private:
    Canvas canvas_;
};

}  // namespace

std::unique_ptr<Renderer> softwareRenderer(const std::string& assetsRoot) {
    return std::make_unique<SoftwareRenderer>(assetsRoot);
}

}  // namespace eng::sdl
