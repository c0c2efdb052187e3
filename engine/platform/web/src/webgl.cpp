/*
 * Draws the game's scene with WebGL, to the canvas each frame or to a picture for a screenshot.
 * WebGL opens the context and makes it current, has GLTarget build its program and buffers there,
 * and then creates the scene walker that draws through that target. The walker takes pixels from
 * StorePictures, which looks among pictures handed back to it before asking the shared
 * PictureStore. Screenshots share the target, pictures and text with the canvas, so each drawing
 * starts by binding its own framebuffer and size.
 */
#include "webgl.h"

#include "page.h"

#include <engine/services.h>

#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace eng::web {

namespace {

// 16384 quads of 4 vertices are 65536 vertices, numbered 0 to 65535. One quad more would wrap its
// uint16_t indices back to 0.
constexpr size_t kMaxQuadsPerDraw = 16384;  // what 16-bit indices reach

// Positions come in as pixels with y running down. On a target 800 wide u_toClip.x is 2/800, so x
// = 0 lands at -1 and x = 800 at 1; y is subtracted from 1, so row 0 is at the top.
const char* kVertexShader = R"(
attribute vec2 a_pos;
attribute vec2 a_uv;
attribute vec4 a_colour;
uniform vec2 u_toClip;
varying vec2 v_uv;
varying vec4 v_colour;
void main() {
  gl_Position = vec4(a_pos.x * u_toClip.x - 1.0, 1.0 - a_pos.y * u_toClip.y, 0.0, 1.0);
  v_uv = a_uv;
  v_colour = a_colour;
}
)";
const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D u_tex;
varying vec2 v_uv;
varying vec4 v_colour;
void main() {
  gl_FragColor = texture2D(u_tex, v_uv) * v_colour;
}
)";

// Gives 0 after warning with the driver's log. GL never names a shader 0, so the caller can test
// the result directly.
GLuint compile(GLenum kind, const char* src) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        pw_warn((std::string("webgl: a shader does not compile: ") + log).c_str());
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Pixels of the page's decoder, owned.
class DecodedPixels : public draw::Pixels {
public:
    // The base's data points into p_'s own buffer, so everything is read from p_ and not from p,
    // which has been moved from. The pointer is good for as long as this object lives.
    explicit DecodedPixels(web::Pixels p) : p_(std::move(p)) {
        width = p_.w;
        height = p_.h;
        stride = p_.w * 4;
        format = draw::PixelFormat::RGBA;
        data = p_.rgba.data();
    }

private:
    web::Pixels p_;
};

}  // namespace

// ---------------------------------------------------------------- the target
bool GLTarget::setUp() {
    // Needs the context to be current already. The program, both buffers and the vertex layout are
    // bound here once; drawQuads binds only its texture and counts on the rest staying bound.
    const GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader), fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vs || !fs) return false;
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    // Locations take effect at the link, so they are set before it. The numbers must match the
    // glVertexAttribPointer calls below.
    glBindAttribLocation(program_, 0, "a_pos");
    glBindAttribLocation(program_, 1, "a_uv");
    glBindAttribLocation(program_, 2, "a_colour");
    glLinkProgram(program_);
    // The program keeps attached shaders alive, so these are only marked for deletion and go with
    // it.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        pw_warn("webgl: the shaders do not link");
        return false;
    }
    // glUniform calls act on the program in use, so this comes before the sampler is set here and
    // before bind sets u_toClip.
    glUseProgram(program_);
    toClip_ = glGetUniformLocation(program_, "u_toClip");
    glUniform1i(glGetUniformLocation(program_, "u_tex"), 0);
    glGenBuffers(1, &buffer_);
    glGenBuffers(1, &indexBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    std::vector<uint16_t> indices(kMaxQuadsPerDraw * 6);
    for (size_t q = 0; q < kMaxQuadsPerDraw; ++q) {
        const auto b = static_cast<uint16_t>(q * 4);
        // Two triangles sharing the diagonal from corner 0 to corner 2: quad 1 gets 4, 5, 6 and 4,
        // 6, 7. The pattern is the same for every draw, so the index buffer is filled once.
        const uint16_t k[6] = {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3)};
        std::copy(k, k + 6, indices.begin() + static_cast<long>(q * 6));
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    for (GLuint a : {0u, 1u, 2u}) glEnableVertexAttribArray(a);
    // Each pointer remembers the buffer bound to GL_ARRAY_BUFFER now. Later uploads refill that
    // same buffer, so the layout need not be given again.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    // GL_TRUE scales the bytes to 0..1, so a colour of 255 multiplies the texture by 1.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, r)));
    glEnable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // One white pixel lets plain fills use the same shader as pictures: white times the vertex
    // colour is that colour.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    return true;
}

GLTarget::~GLTarget() {
    for (const auto& [t, n] : sizes_) glDeleteTextures(1, &t);
    if (white_) glDeleteTextures(1, &white_);
    if (buffer_) glDeleteBuffers(1, &buffer_);
    if (indexBuffer_) glDeleteBuffers(1, &indexBuffer_);
    if (program_) glDeleteProgram(program_);
}

// The lower limit of 1 keeps a canvas with no size from dividing by zero. The height is kept
// because setClip needs it to turn its rows over.
void GLTarget::bind(GLuint framebuffer, int w, int h) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    w_ = w;
    h_ = h;
    glViewport(0, 0, w, h);
    glUniform2f(toClip_, 2.f / static_cast<float>(std::max(w, 1)), 2.f / static_cast<float>(std::max(h, 1)));
}

// Gives 0, which is no texture, for empty pixels. Otherwise the texture belongs to this target
// until freeTexture or the destructor deletes it.
draw::TextureId GLTarget::makeTexture(const draw::Pixels& p, bool smooth) {
    if (!p.data || p.width <= 0 || p.height <= 0) return 0;
    // WebGL takes tight rows of R, G, B, A.
    const uint8_t* data = p.data;
    const size_t row = static_cast<size_t>(p.width) * 4;
    // A picture 3 pixels wide has rows of 12 bytes; with a stride of 16 it must be repacked even
    // when its channels are already in order.
    if (p.format != draw::PixelFormat::RGBA || static_cast<size_t>(p.stride) != row) {
        repacked_.resize(row * static_cast<size_t>(p.height));
        for (int y = 0; y < p.height; ++y) {
            const uint8_t* from = p.data + static_cast<size_t>(y) * static_cast<size_t>(p.stride);
            uint8_t* to = repacked_.data() + static_cast<size_t>(y) * row;
            if (p.format == draw::PixelFormat::RGBA) {
                std::memcpy(to, from, row);
                continue;
            }
            for (size_t x = 0; x < row; x += 4) {
                // A format other than RGBA is taken as B, G, R, A: the first and third bytes
                // change places.
                to[x] = from[x + 2];
                to[x + 1] = from[x + 1];
                to[x + 2] = from[x];
                to[x + 3] = from[x + 3];
            }
        }
        data = repacked_.data();
    }
    // Timed from here, so uploadMs leaves out the repacking above.
    const double t0 = pw_now();
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    const GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // WebGL 1 samples a texture whose sides are not powers of two as black unless it is clamped at
    // its edges and filtered without mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, p.width, p.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
    // The swap gives the memory back, which clear() would not. A capacity of exactly 4 MiB, enough
    // for 1024 x 1024 pixels, is still kept for the next picture.
    if (repacked_.capacity() > (4u << 20)) std::vector<uint8_t>().swap(repacked_);  // a large one is not kept
    const size_t bytes = row * static_cast<size_t>(p.height);
    sizes_[t] = bytes;
    textureBytes_ += bytes;
    uploadMs += pw_now() - t0;
    return t;
}

void GLTarget::freeTexture(draw::TextureId id) {
    const auto t = static_cast<GLuint>(id);
    auto it = sizes_.find(t);
    // Only textures from makeTexture are in sizes_, so 0, an id freed before and the shared white
    // texture are all left alone, and the byte count is not lowered twice.
    if (it == sizes_.end()) return;
    textureBytes_ -= it->second;
    sizes_.erase(it);
    glDeleteTextures(1, &t);
}

void GLTarget::clear() {
    // A clip left on would limit glClear to its rectangle.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

void GLTarget::setClip(const draw::PixelRect* r) {
    if (!r) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    // On a target 600 high, a clip at y = 100 with height 50 starts at GL row 600 - 150 = 450. A
    // negative size would be a GL error that leaves the previous clip standing, hence the limit of
    // 0.
    glScissor(r->x, h_ - (r->y + r->h), std::max(0, r->w), std::max(0, r->h));  // GL counts rows from the bottom
}

// Colours are not premultiplied, so the source is scaled by its alpha here. A value of 200 at half
// alpha over 100 gives about 150 normally and about 200 when additive.
void GLTarget::blend(draw::Blend b) {
    // Colour as the desktop blends; the frame's own alpha is never shown.
    if (b == draw::Blend::Additive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void GLTarget::fillBlack(const draw::PixelRect& r, uint8_t alpha) {
    draw::Quad q;
    q.colour = {0, 0, 0, alpha};
    const float x0 = static_cast<float>(r.x), y0 = static_cast<float>(r.y);
    const float x1 = x0 + static_cast<float>(r.w), y1 = y0 + static_cast<float>(r.h);
    // Corners go bottom left, bottom right, top right, top left, the order around the edge that
    // the index pattern expects.
    q.corner[0] = {x0, y1, 0, 1};
    q.corner[1] = {x1, y1, 1, 1};
    q.corner[2] = {x1, y0, 1, 0};
    q.corner[3] = {x0, y0, 0, 0};
    drawQuads(white_, draw::Blend::Normal, &q, 1);
}

void GLTarget::drawQuads(draw::TextureId t, draw::Blend b, const draw::Quad* quads, size_t count) {
    blend(b);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(t));
    for (size_t at = 0; at < count;) {
        // 20000 quads go out as 16384 and then 3616. Each batch refills the buffer from its start,
        // so the indices begin at 0 again.
        const size_t n = std::min(count - at, kMaxQuadsPerDraw);
        vertices_.clear();
        for (size_t i = at; i < at + n; ++i) {
            const draw::Quad& q = quads[i];
            // A triangle (a piece of a radial bar) is a quad whose last corner is its third.
            for (int k = 0; k < 4; ++k) {
                // With the third corner repeated, the second triangle has no area and draws
                // nothing, so triangles and quads can share one batch at six indices each.
                const draw::Corner& c = q.corner[q.shape == draw::Quad::Shape::Triangle && k == 3 ? 2 : k];
                vertices_.push_back({c.x, c.y, c.u, c.v, q.colour.r, q.colour.g, q.colour.b, q.colour.a});
            }
        }
        // New storage for each batch lets the driver leave the old one to a draw that may still be
        // reading it.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                     GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n * 6), GL_UNSIGNED_SHORT, nullptr);
        at += n;
    }
}

// ---------------------------------------------------------------- pictures
draw::PixelsPtr StorePictures::take(const std::string& file, bool wait, bool& notYet, std::string& error) {
    // Null with notYet set means ask again later; null without it means the picture has just
    // failed. After a failure the same file gives placeholder pixels.
    notYet = false;
    if (auto it = given_.find(file); it != given_.end()) {
        draw::PixelsPtr p = std::move(it->second.pixels);
        given_.erase(it);
        return p;
    }
    if (broken_.count(file)) return draw::placeholderPixels();  // another walk (a screenshot's) warns no more
    web::Pixels px;
    const double t0 = pw_now();
    const bool ok = store_->take(file, wait, px, notYet, error);
    decodeMs += pw_now() - t0;
    // Tested before ok, so that a picture still being decoded is not put in broken_ for good.
    if (notYet) return nullptr;  // a worker decodes it
    if (!ok) {
        broken_.insert(file);
        return nullptr;
    }
    return std::make_unique<DecodedPixels>(std::move(px));
}

void StorePictures::giveBack(const std::string& file, draw::PixelsPtr pixels) {
    ++waiting_;  // decoded, waiting for a frame with room for its texture
    // Stamped with the time of the last forgetUntaken, from which its idle time is counted.
    given_[file] = {std::move(pixels), now_};
}

void StorePictures::setAside(const std::string& file) { store_->setAside(file); }

void StorePictures::forgetUntaken(uint64_t now, uint64_t idle) {
    store_->forgetUntaken(now, idle);
    now_ = now;
    for (auto it = given_.begin(); it != given_.end();) {
        // With since = 100 and idle = 60 an entry stays through 160 and goes at 161. Adding on the
        // left avoids an unsigned subtraction that would wrap if now were the smaller.
        if (it->second.since + idle < now) it = given_.erase(it);
        else ++it;
    }
}

size_t StorePictures::bytesKept() const {
    size_t n = store_->aheadBytes();
    for (const auto& [file, k] : given_)
        if (k.pixels) n += static_cast<size_t>(k.pixels->stride) * static_cast<size_t>(k.pixels->height);
    return n;
}

// ---------------------------------------------------------------- the page's drawing
WebGL::WebGL(int context, std::shared_ptr<PictureStore> pictures, std::string assetsRoot)
    : context_(context), pictures_(pictures), text_(std::move(assetsRoot), pictures) {}

// Gives null when there is no context or the target cannot be set up; in the second case the
// destructor also destroys the context.
std::unique_ptr<WebGL> WebGL::open(const char* canvas, std::shared_ptr<PictureStore> pictures, std::string root) {
    EmscriptenWebGLContextAttributes a;
    emscripten_webgl_init_context_attributes(&a);
    // Without alpha the page behind the canvas cannot show through, whatever alpha the blending
    // leaves.
    a.alpha = EM_FALSE;
    a.depth = EM_FALSE;
    a.stencil = EM_FALSE;
    a.antialias = EM_FALSE;
    a.premultipliedAlpha = EM_FALSE;
    // The canvas's pixels are not kept once the browser has shown them, so a frame cannot build on
    // the one before.
    a.preserveDrawingBuffer = EM_FALSE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(canvas, &a);
    if (ctx <= 0) {
        pw_warn("webgl: this browser gives the page no WebGL: nothing can be drawn");
        return nullptr;
    }
    // GL calls go to the current context, so this must come before setUp.
    emscripten_webgl_make_context_current(ctx);
    std::unique_ptr<WebGL> gl(new WebGL(static_cast<int>(ctx), std::move(pictures), std::move(root)));
    if (!gl->target_.setUp()) return nullptr;
    gl->walker_ = std::make_unique<draw::SceneWalker>(gl->target_, gl->pictures_, gl->text_,
                                                      draw::SceneWalker::Options{true, false});
    return gl;
}

WebGL::~WebGL() {
    walker_.reset();  // its textures, before the context goes
    if (context_ > 0) emscripten_webgl_destroy_context(context_);
}

void WebGL::drawToCanvas(const Director& d) {
    int w = 0, h = 0;
    emscripten_webgl_get_drawing_buffer_size(context_, &w, &h);
    target_.bind(0, w, h);
    const View* v = d.getView();
    // Without a view the scene gets the whole drawing buffer.
    const Rect vp = v ? v->viewport() : Rect(0, 0, static_cast<float>(w), static_cast<float>(h));
    pictures_.waiting();
    // The counters add up during a walk, so they start at zero to hold this frame alone. This also
    // drops what a screenshot added since the last frame.
    pictures_.decodeMs = target_.uploadMs = text_.renderMs = 0;
    walker_->draw(d, {static_cast<int>(std::lround(vp.minX())), static_cast<int>(std::lround(vp.minY())),
                      static_cast<int>(std::lround(vp.size.width)), static_cast<int>(std::lround(vp.size.height))});
    decodeMs_ = pictures_.decodeMs;
    uploadMs_ = target_.uploadMs;
    textMs_ = text_.renderMs;
    pictures_.waiting();
    // The first frame of the game shown (not black in its place), and the first with every picture in it.
    if (!shown_ && !walker_->stats().held) {
        shown_ = true;
        pw_first_frame();
    }
    if (!whole_ && walker_->stats().missing == 0) {
        whole_ = true;
        pw_first_whole_frame();
    }
}

std::string WebGL::screenshot(const Director& d) {
    // Drawn at the design size, so the picture's size does not depend on the window's.
    const Size design = d.getWinSize();
    const int w = std::max(1, static_cast<int>(std::lround(design.width)));
    const int h = std::max(1, static_cast<int>(std::lround(design.height)));
    GLuint tex = 0, fb = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Null data reserves the pixels without filling them.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    target_.bind(fb, w, h);
    {
        // Every picture waited for: a walk of its own, whose textures go with it.
        draw::SceneWalker all(target_, pictures_, text_, draw::SceneWalker::Options{true, true});
        all.draw(d, {0, 0, w, h});
    }
    // The walk's textures are gone by now, but what they drew is already in the framebuffer's own
    // texture.
    std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // The canvas is the target again, but the viewport and u_toClip still have the screenshot's
    // size until the next bind.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fb);
    glDeleteTextures(1, &tex);
    // GL's rows run from the bottom, a picture's from the top; the frame is opaque.
    const size_t row = static_cast<size_t>(w) * 4;
    // With h = 3, row 0 of the picture is GL's row 2 and row 2 is GL's row 0.
    std::vector<uint8_t> flipped(px.size());
    for (int y = 0; y < h; ++y)
        std::memcpy(flipped.data() + static_cast<size_t>(y) * row, px.data() + static_cast<size_t>(h - 1 - y) * row, row);
    // Blending may have left less than full alpha in the frame; every fourth byte, from the fourth
    // on, is set opaque.
    for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    char* url = pw_png_data_url(flipped.data(), w, h);
    // Copied before the buffer is freed. A null url becomes an empty string, which PageRenderer
    // reports as an error.
    std::string out = url ? url : "";
    std::free(url);
    return out;
}

}  // namespace eng::web
