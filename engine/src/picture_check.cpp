// The one picture rule every backend keeps (services.h): a PNG file checked
// without inflating it, so that headless, the window and the page accept and
// refuse the same files with the same words.
#include "engine/services.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace eng {

namespace {

// CRC-32 of PNG chunks (the reflected 0xEDB88320 polynomial), eight bytes a step.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

// Row 0 is the ordinary byte-at-a-time table. Row k holds what the same byte contributes once k
// more zero bytes have followed it, which lets crc32() look up eight bytes at once.
CrcTables makeTables() {
    CrcTables t{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][n] = c;
    }
    // Row 0 has to be complete before this pass, because it is indexed by the low byte of an
    // earlier entry, which can be any value. Within the pass, k rises so that row k - 1 is ready
    // for the same n.
    for (uint32_t n = 0; n < 256; ++n)
        for (size_t k = 1; k < 8; ++k) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xff];
    return t;
}

uint32_t crc32(const unsigned char* p, size_t n) {
    // Built on the first call and kept, so later chunks pay only for the lookups.
    static const CrcTables t = makeTables();
    uint32_t c = 0xffffffffu;
    for (; n >= 8; n -= 8, p += 8) {
        // The running CRC is folded into the first four bytes, put together low byte first by
        // shifts so that the host's byte order does not matter. p[0] has seven bytes after it in
        // the step and so uses row 7, while p[7] has none and uses row 0.
        const uint32_t lo = c ^ (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
        c = t[7][lo & 0xff] ^ t[6][(lo >> 8) & 0xff] ^ t[5][(lo >> 16) & 0xff] ^ t[4][lo >> 24] ^ t[3][p[4]] ^
            t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
    }
    while (n--) c = t[0][(c ^ *p++) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

uint32_t be32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
bool isLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool goodDepth(unsigned depth, unsigned colour) {
    switch (colour) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;  // grey
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;                 // palette
    case 2: case 4: case 6: return depth == 8 || depth == 16;                           // RGB, grey + alpha, RGBA
    default: return false;
    }
}
// Returns false so that a check can set its reason and leave in one statement.
bool fail(std::string& error, std::string why) {
    error = std::move(why);
    return false;
}

}  // namespace

// Walks the chunks in file order and accepts only on reaching IEND; bytes after that chunk are not
// looked at. The size is stored as soon as the header passes, so it may be set even when a later
// chunk makes the result false.
bool checkPicture(const std::string& bytes, Size& size, std::string& error) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    if (n < 8 || std::memcmp(p, kSignature, 8) != 0) return fail(error, "not a PNG file");
    unsigned colour = 0;
    bool palette = false, data = false, dataEnded = false;
    // A chunk takes at least 12 bytes: length, type and checksum, four each. This condition also
    // keeps n - at - 12 below from wrapping around.
    for (size_t at = 8; at + 12 <= n;) {
        const uint32_t length = be32(p + at);
        if (length > 0x7fffffffu) return fail(error, "bad chunk length");
        // Compared by subtraction, so a huge length cannot overflow the sum. Leaving the loop ends
        // in the truncated error.
        if (n - at - 12 < length) break;  // cut short
        const unsigned char* type = p + at + 4;
        const unsigned char* body = type + 4;
        const std::string name(reinterpret_cast<const char*>(type), 4);
        // Checked before the name goes into an error text, so the messages below quote four plain
        // letters.
        if (!std::all_of(type, type + 4, isLetter)) return fail(error, "bad chunk type");
        // The checksum covers type and data but not the length field, and is stored right behind
        // the data.
        if (crc32(type, 4 + size_t(length)) != be32(body + length)) return fail(error, "bad checksum in chunk " + name);
        const bool first = at == 8;
        at += 12 + size_t(length);
        // True in two cases: the first chunk is not IHDR, or a later one is. Passing it means the
        // colour type is known before a palette or image data is judged.
        if (first != (name == "IHDR")) return fail(error, first ? "no header chunk first" : "a second header chunk");
        if (name == "IHDR") {
            if (length != 13) return fail(error, "bad header chunk");
            const uint32_t w = be32(body), h = be32(body + 4);
            const unsigned depth = body[8];
            colour = body[9];
            if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) return fail(error, "bad picture size");
            // Compression and filter method must be 0, and interlace 0 or 1.
            if (!goodDepth(depth, colour) || body[10] != 0 || body[11] != 0 || body[12] > 1)
                return fail(error, "bad header chunk");
            if (w > kMaxPictureSide || h > kMaxPictureSide)
                return fail(error, std::to_string(w) + " x " + std::to_string(h) + " is over " +
                                       std::to_string(kMaxPictureSide) + " on a side");
            size = {static_cast<float>(w), static_cast<float>(h)};
        } else if (name == "PLTE") {
            if (data) return fail(error, "palette after the image data");
            palette = true;
        } else if (name == "IDAT") {
            if (dataEnded) return fail(error, "image data split by other chunks");
            // Colour type 3 stores palette indexes, so its palette must come before the first data
            // chunk.
            if (colour == 3 && !palette) return fail(error, "no palette");
            data = true;
        } else if (name == "IEND") {
            if (!data) return fail(error, "no image data");
            return true;
        } else if (type[0] >= 'A' && type[0] <= 'Z') {
            // An upper-case first letter marks a chunk a reader must understand. A lower-case one,
            // as in tEXt, is optional and is passed over once its checksum holds.
            return fail(error, "unknown critical chunk " + name);
        }
        // With IDAT, tEXt, IDAT this turns true after tEXt, and the second IDAT is refused.
        // Consecutive IDAT chunks leave it false.
        dataEnded = data && name != "IDAT";
    }
    return fail(error, "truncated PNG file");
}

}  // namespace eng
