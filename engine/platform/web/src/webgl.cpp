#include "webgl.h"

#include "page.h"

#include <engine/services.h>

#include <emscripten/html5.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace eng::web {

namespace {

constexpr int kShotWidth = 1024, kShotHeight = 768;
constexpr size_t kMaxQuadsPerDraw = 16384;  // 16-bit indices

const char* kVertexShader = R"(
attribute vec2 a_pos;
attribute vec2 a_uv;
attribute vec4 a_color;
uniform vec2 u_toClip;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
  gl_Position = vec4(a_pos.x * u_toClip.x - 1.0, 1.0 - a_pos.y * u_toClip.y, 0.0, 1.0);
  v_uv = a_uv;
  v_color = a_color;
}
)";
const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D u_tex;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
  gl_FragColor = texture2D(u_tex, v_uv) * v_color;
}
)";

GLuint compile(GLenum kind, const char* src) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        warning(std::string("webgl-shader ") + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

std::unique_ptr<WebGL> WebGL::open(const char* canvas, std::shared_ptr<PictureStore> pictures, std::string root) {
    EmscriptenWebGLContextAttributes a;
    emscripten_webgl_init_context_attributes(&a);
    a.alpha = EM_FALSE;
    a.depth = EM_FALSE;
    a.stencil = EM_FALSE;
    a.antialias = EM_FALSE;
    a.premultipliedAlpha = EM_FALSE;
    a.preserveDrawingBuffer = EM_FALSE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(canvas, &a);
    if (ctx <= 0) {
        pw_warn("no WebGL in this browser: nothing can be drawn");
        return nullptr;
    }
    emscripten_webgl_make_context_current(ctx);
    std::unique_ptr<WebGL> gl(new WebGL());
    gl->context_ = static_cast<int>(ctx);
    gl->pictures_ = std::move(pictures);
    gl->root_ = std::move(root);
    if (!gl->setUp()) return nullptr;
    return gl;
}

bool WebGL::setUp() {
    const GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader), fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vs || !fs) return false;
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glBindAttribLocation(program_, 0, "a_pos");
    glBindAttribLocation(program_, 1, "a_uv");
    glBindAttribLocation(program_, 2, "a_color");
    glLinkProgram(program_);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        warning("webgl-shader the program does not link");
        return false;
    }
    glUseProgram(program_);
    toClip_ = glGetUniformLocation(program_, "u_toClip");
    glUniform1i(glGetUniformLocation(program_, "u_tex"), 0);
    glGenBuffers(1, &buffer_);
    glGenBuffers(1, &indexBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    indices_.resize(kMaxQuadsPerDraw * 6);
    for (size_t q = 0; q < kMaxQuadsPerDraw; ++q) {
        const auto b = static_cast<uint16_t>(q * 4);
        const uint16_t k[6] = {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3)};
        std::copy(k, k + 6, indices_.begin() + static_cast<long>(q * 6));
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * 2), indices_.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, r)));
    glEnable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    return true;
}

WebGL::~WebGL() {
    if (frameBuffer_) glDeleteFramebuffers(1, &frameBuffer_);
    if (frameTex_) glDeleteTextures(1, &frameTex_);
    if (buffer_) glDeleteBuffers(1, &buffer_);
    if (indexBuffer_) glDeleteBuffers(1, &indexBuffer_);
    if (program_) glDeleteProgram(program_);
    if (context_ > 0) emscripten_webgl_destroy_context(context_);
}

GLuint WebGL::makeTexture(const uint8_t* rgba, int w, int h, bool smooth) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    const GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return t;
}

void WebGL::freeTexture(GLuint t) {
    if (t) glDeleteTextures(1, &t);
}

void WebGL::begin(int w, int h) {
    targetW_ = w;
    targetH_ = h;
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glUniform2f(toClip_, 2.f / static_cast<float>(w), 2.f / static_cast<float>(h));
}

void WebGL::clip(int x, int y, int w, int h) {
    if (w < 0) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, targetH_ - (y + h), std::max(0, w), std::max(0, h));  // GL counts rows from the bottom
}

void WebGL::quads(GLuint tex, Blend blend, const Vertex* v, size_t count) {
    if (blend == Blend::Additive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, tex);
    for (size_t at = 0; at < count;) {
        const size_t n = std::min(count - at, kMaxQuadsPerDraw);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n * 4 * sizeof(Vertex)), v + at * 4, GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n * 6), GL_UNSIGNED_SHORT, nullptr);
        at += n;
    }
}

void WebGL::end() { glDisable(GL_SCISSOR_TEST); }

void WebGL::draw(const Director&, int w, int h) {
    begin(w, h);
    end();
}

void WebGL::drawToCanvas(const Director& d) {
    int w = 0, h = 0;
    emscripten_webgl_get_drawing_buffer_size(context_, &w, &h);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    draw(d, w, h);
}

std::string WebGL::screenshot(const Director& d) {
    if (!frameBuffer_) {
        glGenTextures(1, &frameTex_);
        glBindTexture(GL_TEXTURE_2D, frameTex_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kShotWidth, kShotHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &frameBuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frameTex_, 0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer_);
    draw(d, kShotWidth, kShotHeight);
    std::vector<uint8_t> px(static_cast<size_t>(kShotWidth) * kShotHeight * 4);
    glReadPixels(0, 0, kShotWidth, kShotHeight, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // GL's rows run from the bottom; the picture's from the top. The frame is opaque.
    const size_t row = static_cast<size_t>(kShotWidth) * 4;
    std::vector<uint8_t> flipped(px.size());
    for (int y = 0; y < kShotHeight; ++y)
        std::memcpy(flipped.data() + static_cast<size_t>(y) * row,
                    px.data() + static_cast<size_t>(kShotHeight - 1 - y) * row, row);
    for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    char* url = pw_png_data_url(flipped.data(), kShotWidth, kShotHeight);
    std::string out = url ? url : "";
    std::free(url);
    return out;
}

}  // namespace eng::web
