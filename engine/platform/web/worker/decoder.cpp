// The page's picture decoder, in a Web Worker of its own: the same stb_image, built
// the same way, as the page's own decoding (pictures.cpp), so that a picture
// decoded here has the very pixels it would have had on the page's thread.
//
// A call of pw_decode_picture gets a picture file's bytes and answers with a
// header of three little-endian int32 (1, width, height) and the RGBA pixels,
// top row first; or with the header (0, 0, 0) when the bytes are no picture it
// takes (the page then decodes it itself, to say why). Text is laid out here as
// on the page (textlayout.cpp).
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "textlayout.h"

#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kMaxSide = 8192;  // as the page's

void fail() {
    int32_t head[3] = {0, 0, 0};
    emscripten_worker_respond(reinterpret_cast<char*>(head), sizeof head);
}

void respondPixels(int w, int h, const unsigned char* rgba) {
    const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    auto* out = static_cast<char*>(std::malloc(12 + pixels));
    if (!out) return fail();
    const int32_t head[3] = {1, w, h};
    std::memcpy(out, head, sizeof head);
    std::memcpy(out + 12, rgba, pixels);
    emscripten_worker_respond(out, static_cast<int>(12 + pixels));
    std::free(out);
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void pw_decode_picture(char* data, int size) {
    const auto* bytes = reinterpret_cast<const stbi_uc*>(data);
    int w = 0, h = 0, channels = 0;
    if (!data || size <= 0 || !stbi_info_from_memory(bytes, size, &w, &h, &channels) || w <= 0 || h <= 0 ||
        w > kMaxSide || h > kMaxSide)
        return fail();
    stbi_uc* px = stbi_load_from_memory(bytes, size, &w, &h, &channels, 4);
    if (!px) return fail();
    respondPixels(w, h, px);
    stbi_image_free(px);
}

// A call of pw_lay_out_text gets five little-endian int32 (pixel size, wrap
// width, alignment, the font file's length, the text's length), the font file's
// bytes and the text's, and answers as pw_decode_picture does: the text's
// pixels, white with the glyphs' coverage as alpha; (0, 0, 0) when there is none.
extern "C" EMSCRIPTEN_KEEPALIVE void pw_lay_out_text(char* data, int size) {
    int32_t head[5] = {};
    if (!data || size < static_cast<int>(sizeof head)) return fail();
    std::memcpy(head, data, sizeof head);
    const size_t fontBytes = static_cast<size_t>(head[3] < 0 ? 0 : head[3]), textBytes = static_cast<size_t>(head[4] < 0 ? 0 : head[4]);
    if (sizeof head + fontBytes + textBytes != static_cast<size_t>(size)) return fail();
    const auto* font = reinterpret_cast<const unsigned char*>(data + sizeof head);
    stbtt_fontinfo info{};
    eng::web::TextPixels px;
    if (!eng::web::initFace(font, info) ||
        !eng::web::layOutText(info, head[0], std::string(data + sizeof head + fontBytes, textBytes), head[1], head[2], px))
        return fail();
    respondPixels(px.w, px.h, px.rgba.data());
}
