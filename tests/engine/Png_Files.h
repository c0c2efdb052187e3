// Png_Files.h - PNG files built chunk by chunk, for tests that need pictures of a
// size (sound files) or broken in one precise way.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pngfiles {

inline void put32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xff);
}

struct Chunk {
    std::string type, body;
};

inline std::string chunk(const Chunk& c) {
    std::string out;
    put32(out, static_cast<uint32_t>(c.body.size()));
    const std::string typed = c.type + c.body;
    out += typed;
    put32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
    return out;
}

inline std::string header(uint32_t w, uint32_t h, int depth, int colour) {
    std::string b;
    put32(b, w);
    put32(b, h);
    b += {static_cast<char>(depth), static_cast<char>(colour), 0, 0, 0};
    return b;
}

// Rows of zero bytes (filter none), compressed as a picture's data is.
inline std::string imageData(uint32_t w, uint32_t h, int bytesPerPixel) {
    const std::string raw(size_t(h) * (1 + size_t(w) * size_t(bytesPerPixel)), '\0');
    uLongf n = compressBound(static_cast<uLong>(raw.size()));
    std::string out(n, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()));
    out.resize(n);
    return out;
}

inline std::string png(const std::vector<Chunk>& chunks) {
    std::string out = "\x89PNG\r\n\x1a\n";
    for (const Chunk& c : chunks) out += chunk(c);
    return out;
}

// A sound, see-through RGBA picture of w x h.
inline std::string sized(uint32_t w, uint32_t h) {
    return png({{"IHDR", header(w, h, 8, 6)}, {"IDAT", imageData(w, h, 4)}, {"IEND", ""}});
}

}  // namespace pngfiles
