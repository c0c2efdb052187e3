// webgl.h - the page's drawing: the shared walk from scene to quads (engine_draw)
// over a WebGL context on the canvas. Textures are made from pixels, runs of
// quads drawn in one blend mode, the clip is the scissor; screenshots draw the
// frame at the design size into a framebuffer of their own and read it back.
#pragma once

#include "pictures.h"
#include "text.h"

#include <engine_draw/drawing.h>

#include <engine/director.h>

#include <GLES2/gl2.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace eng::web {

// Textures, the clip and runs of quads on the current WebGL context.
class GLTarget : public draw::DrawTarget {
public:
    bool setUp();  // false when the shaders do not build
    ~GLTarget() override;
    // Later drawing goes to framebuffer (0: the canvas) of w x h pixels.
    void bind(GLuint framebuffer, int w, int h);

    draw::TextureId makeTexture(const draw::Pixels& p, bool smooth) override;
    void freeTexture(draw::TextureId t) override;
    void clear() override;
    void setClip(const draw::PixelRect* r) override;
    void fillBlack(const draw::PixelRect& r, uint8_t alpha) override;
    void drawQuads(draw::TextureId t, draw::Blend blend, const draw::Quad* quads, size_t count) override;
    size_t textureBytes() const { return textureBytes_; }
    double uploadMs = 0;  // making textures, since the owner last cleared it

private:
    struct Vertex {
        float x, y, u, v;
        uint8_t r, g, b, a;
    };
    void blend(draw::Blend b);
    GLuint program_ = 0, buffer_ = 0, indexBuffer_ = 0, white_ = 0;
    GLint toClip_ = -1;
    int w_ = 0, h_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<uint8_t> repacked_;
    std::unordered_map<GLuint, size_t> sizes_;  // bytes of each texture
    size_t textureBytes_ = 0;
};

// Pictures from the page's store, decoded ahead, by a worker (the frame goes on
// without it: "not yet"), or, for a screenshot or with no worker, when taken.
class StorePictures : public draw::PictureSource {
public:
    explicit StorePictures(std::shared_ptr<PictureStore> s) : store_(std::move(s)) {}
    draw::PixelsPtr take(const std::string& file, bool wait, bool& notYet, std::string& error) override;
    void giveBack(const std::string& file, draw::PixelsPtr pixels) override;
    void setAside(const std::string& file) override;
    void forgetUntaken(uint64_t now, uint64_t idle) override;
    size_t bytesKept() const override;
    // Pictures a walk had no room for this frame, since the last call.
    int waiting() { return std::exchange(waiting_, 0); }
    double decodeMs = 0;  // decoding, since the owner last cleared it

private:
    struct Kept {
        draw::PixelsPtr pixels;
        uint64_t since = 0;
    };
    std::shared_ptr<PictureStore> store_;
    std::unordered_map<std::string, Kept> given_;  // taken and given back: the next take has them
    std::unordered_set<std::string> broken_;       // failed once (and warned): the placeholder's pixels from then on
    uint64_t now_ = 0;
    int waiting_ = 0;
};

class WebGL {
public:
    // Null, with the console told why, when the canvas gives no WebGL.
    static std::unique_ptr<WebGL> open(const char* canvas, std::shared_ptr<PictureStore> pictures,
                                       std::string assetsRoot);
    ~WebGL();
    WebGL(const WebGL&) = delete;
    WebGL& operator=(const WebGL&) = delete;

    void drawToCanvas(const Director& d);
    std::string screenshot(const Director& d);  // PNG data URL of the frame at the design size
    const draw::DrawStats& stats() const { return walker_->stats(); }
    size_t textureBytes() const { return target_.textureBytes(); }
    // Of the last canvas frame's drawing: decoding pictures, and making textures.
    double decodeMs() const { return decodeMs_; }
    bool wholeShown() const { return whole_; }
    double uploadMs() const { return uploadMs_; }
    double textMs() const { return textMs_; }  // laying text out
    long longTextsHere() const { return text_.longTextsHere; }

private:
    WebGL(int context, std::shared_ptr<PictureStore> pictures, std::string assetsRoot);
    int context_;
    GLTarget target_;
    StorePictures pictures_;
    TrueTypeText text_;
    std::unique_ptr<draw::SceneWalker> walker_;  // the canvas's: it keeps its pace
    bool whole_ = false;                         // a frame has been drawn with every picture in it
    bool shown_ = false;                         // a frame of the game has been shown
    double decodeMs_ = 0, uploadMs_ = 0, textMs_ = 0;
};

}  // namespace eng::web
