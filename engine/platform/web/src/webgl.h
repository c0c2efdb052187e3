// webgl.h - the page's drawing: a WebGL context on the canvas, textures made from
// pixels, runs of textured quads in one blend mode, a clip, and the 1024 x 768
// frame read back for screenshots.
#pragma once

#include "pictures.h"

#include <engine/director.h>

#include <GLES2/gl2.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng::web {

// A corner of a quad: target pixels from the top left, texture coordinates, colour.
struct Vertex {
    float x, y, u, v;
    uint8_t r, g, b, a;
};

enum class Blend { Normal, Additive };

class WebGL {
public:
    // Null, with the page told why, when the canvas gives no WebGL.
    static std::unique_ptr<WebGL> open(const char* canvas, std::shared_ptr<PictureStore> pictures,
                                       std::string assetsRoot);
    ~WebGL();
    WebGL(const WebGL&) = delete;
    WebGL& operator=(const WebGL&) = delete;

    void drawToCanvas(const Director& d);
    std::string screenshot(const Director& d);  // PNG data URL of the 1024 x 768 frame

    // The device.
    GLuint makeTexture(const uint8_t* rgba, int w, int h, bool smooth);
    void freeTexture(GLuint t);
    void begin(int targetW, int targetH);       // clears to black
    void clip(int x, int y, int w, int h);      // target pixels from the top left; w < 0: none
    void quads(GLuint tex, Blend blend, const Vertex* v, size_t count);  // 4 a quad, counter-clockwise
    void end();

private:
    WebGL() = default;
    bool setUp();
    void draw(const Director& d, int w, int h);

    int context_ = 0;
    GLuint program_ = 0, buffer_ = 0, indexBuffer_ = 0;
    GLint toClip_ = -1;
    int targetW_ = 0, targetH_ = 0;
    GLuint frameTex_ = 0, frameBuffer_ = 0;
    std::vector<uint16_t> indices_;
    std::shared_ptr<PictureStore> pictures_;
    std::string root_;
};

}  // namespace eng::web
