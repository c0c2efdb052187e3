// The page's picture decoder, in a Web Worker of its own: the same stb_image, built
// the same way, as the page's own decoding (pictures.cpp), so that a picture
// decoded here has the very pixels it would have had on the page's thread.
//
// A call of pw_decode_picture gets a picture file's bytes and answers with a
// header of three little-endian int32 (1, width, height) and the RGBA pixels,
// top row first; or with the header (0, 0, 0) when the bytes are no picture it
// takes (the page then decodes it itself, to say why).
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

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

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void pw_decode_picture(char* data, int size) {
    const auto* bytes = reinterpret_cast<const stbi_uc*>(data);
    int w = 0, h = 0, channels = 0;
    if (!data || size <= 0 || !stbi_info_from_memory(bytes, size, &w, &h, &channels) || w <= 0 || h <= 0 ||
        w > kMaxSide || h > kMaxSide)
        return fail();
    stbi_uc* px = stbi_load_from_memory(bytes, size, &w, &h, &channels, 4);
    if (!px) return fail();
    const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    auto* out = static_cast<char*>(std::malloc(12 + pixels));
    if (!out) {
        stbi_image_free(px);
        return fail();
    }
    const int32_t head[3] = {1, w, h};
    std::memcpy(out, head, sizeof head);
    std::memcpy(out + 12, px, pixels);
    stbi_image_free(px);
    emscripten_worker_respond(out, static_cast<int>(12 + pixels));
    std::free(out);
}
