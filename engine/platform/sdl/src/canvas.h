// canvas.h - drawing into memory: a surface, a software SDL_Renderer over it and
// the scene drawer. The software renderer is one of these at the game's design
// size; tests and benchmarks make others.
#pragma once

#include "draw.h"
#include "pictures.h"

#include <engine/director.h>

#include <memory>
#include <string>

namespace eng::sdl {

class Canvas {
public:
    // calls: see RendererTarget; smooth: pictures filtered when scaled or turned, as
    // the window draws them (screenshots are not).
    Canvas(int width, int height, const std::string& assetsRoot, Calls calls = Calls::Fastest, bool smooth = false);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    bool ok() const { return renderer_ != nullptr; }
    // The director's frame, the design area shown whole in the canvas.
    void draw(const Director& d);
    SDL_Surface* surface() const { return surface_.get(); }
    SDL_Renderer* renderer() const { return renderer_; }
    SceneDrawer& drawer() { return *drawer_; }

private:
    SurfacePtr surface_;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SceneDrawer> drawer_;
};

// held, made (again) at the size the game designs for when it is not that size yet.
Canvas& designCanvas(std::unique_ptr<Canvas>& held, const Director& d, const std::string& assetsRoot);

// Writes the surface as an opaque RGB PNG.
bool savePng(SDL_Surface* s, const std::string& path, std::string& error);

}  // namespace eng::sdl
