// The headless picture check: what it accepts and what it refuses, without
// inflating a picture, on PNG files built chunk by chunk.
#include <engine/engine.h>
#include <engine_headless/headless.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace eng;

namespace {

// The shift runs 24, 16, 8, 0, so the highest byte goes out first, the order PNG uses for its
// numbers: 13 becomes 00 00 00 0d.
void put32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xff);
}

struct Chunk {
    std::string type, body;
};

std::string chunk(const Chunk& c) {
    std::string out;
    put32(out, static_cast<uint32_t>(c.body.size()));
    // The length counts the body alone, while the checksum covers type and body together. An empty
    // body still makes 12 bytes: 4 of length, 4 of type and 4 of checksum.
    const std::string typed = c.type + c.body;
    out += typed;
    put32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
    return out;
}

std::string header(uint32_t w, uint32_t h, int depth, int colour) {
    std::string b;
    put32(b, w);
    put32(b, h);
    // Appended as a list of chars because a string literal would end at its first zero byte. With
    // the two sizes this makes the 13 bytes of a PNG header: 4 + 4 + 5.
    b += {static_cast<char>(depth), static_cast<char>(colour), 0, 0, 0};
    return b;
}

// Rows of zero bytes (filter none), compressed as a picture's data is.
std::string imageData(uint32_t w, uint32_t h, int bytesPerPixel) {
    // Each row is led by its filter byte: 3 x 2 at 4 bytes a pixel gives 2 * (1 + 12) = 26 bytes.
    const std::string raw(size_t(h) * (1 + size_t(w) * size_t(bytesPerPixel)), '\0');
    uLongf n = compressBound(static_cast<uLong>(raw.size()));
    std::string out(n, '\0');
    // n goes in as the room in out and comes back as the size written, hence the trim that
    // follows.
    compress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()));
    out.resize(n);
    return out;
}

std::string png(const std::vector<Chunk>& chunks) {
    std::string out = "\x89PNG\r\n\x1a\n";
    for (const Chunk& c : chunks) out += chunk(c);
    return out;
}

const std::string kData = imageData(3, 2, 4);
// Must stay below kData, since globals of one file are initialised from top to bottom. Colour type
// 6 is RGBA; the cases below also use 3 for a palette and 2 for RGB.
const std::vector<Chunk> kRgba = {{"IHDR", header(3, 2, 8, 6)}, {"IDAT", kData}, {"IEND", ""}};

struct Case {
    const char* name;
    std::string bytes;
    std::string error;  // empty: accepted as 3 x 2
};

std::string changed(std::string s, size_t at) {
    // Flipping one bit gives a different byte whatever was there. The stored checksum stays as it
    // was, so the two no longer agree.
    s[at] = static_cast<char>(s[at] ^ 0x20);
    return s;
}

TEST(PngCheck, AcceptsSoundPicturesAndRefusesBrokenOnesWithTheReason) {
    const std::string good = png(kRgba);
    // The header chunk takes 4 + 4 + 13 + 4 = 25 bytes, so the image data starts at byte 41.
    const size_t idatBody = 8 + 25 + 8;  // signature, the header chunk, then IDAT's length and type
    // A lower-case first letter marks a chunk as ancillary, so zzTx passes and QXYZ does not.
    // Cutting 12 bytes removes exactly the IEND chunk. The last two cases overwrite bytes 8 to 11,
    // the header's length: 0x7fffffff is still a legal length but runs past the end, while
    // 0xffffffff is over the limit.
    const std::vector<Case> cases = {
        {"an RGBA picture", good, ""},
        {"a palette picture with its palette", png({{"IHDR", header(3, 2, 8, 3)}, {"PLTE", std::string(3, '\0')}, {"IDAT", imageData(3, 2, 1)}, {"IEND", ""}}), ""},
        {"an ancillary chunk of any name", png({kRgba[0], {"zzTx", "note"}, kRgba[1], kRgba[2]}), ""},
        {"image data in two chunks in a row", png({kRgba[0], {"IDAT", kData.substr(0, 5)}, {"IDAT", kData.substr(5)}, kRgba[2]}), ""},
        {"an empty file", "", "not a PNG file"},
        {"garbage", std::string(200, 'x'), "not a PNG file"},
        {"cut in half", good.substr(0, good.size() / 2), "truncated PNG file"},
        {"without its end chunk", good.substr(0, good.size() - 12), "truncated PNG file"},
        {"a byte of the image data changed", changed(good, idatBody + 3), "bad checksum in chunk IDAT"},
        {"a byte of the header changed", changed(good, 8 + 8 + 1), "bad checksum in chunk IHDR"},
        {"no header first", png({kRgba[1], kRgba[0], kRgba[2]}), "no header chunk first"},
        {"no image data", png({kRgba[0], kRgba[2]}), "no image data"},
        {"a palette picture without its palette", png({{"IHDR", header(3, 2, 8, 3)}, {"IDAT", imageData(3, 2, 1)}, {"IEND", ""}}), "no palette"},
        {"image data split by another chunk", png({kRgba[0], {"IDAT", kData.substr(0, 5)}, {"tEXt", "a"}, {"IDAT", kData.substr(5)}, kRgba[2]}), "image data split by other chunks"},
        {"an unknown critical chunk", png({kRgba[0], {"QXYZ", ""}, kRgba[1], kRgba[2]}), "unknown critical chunk QXYZ"},
        {"an RGB picture of 4 bits", png({{"IHDR", header(3, 2, 4, 2)}, kRgba[1], kRgba[2]}), "bad header chunk"},
        {"no width", png({{"IHDR", header(0, 2, 8, 6)}, kRgba[1], kRgba[2]}), "bad picture size"},
        {"wider than allowed", png({{"IHDR", header(9000, 2, 8, 6)}, kRgba[1], kRgba[2]}), "9000 x 2 is over 8192 on a side"},
        {"a chunk longer than the file", good.substr(0, 8) + std::string("\x7f\xff\xff\xff", 4) + good.substr(12), "truncated PNG file"},
        {"a length past the format's limit", good.substr(0, 8) + std::string("\xff\xff\xff\xff", 4) + good.substr(12), "bad chunk length"},
    };
    auto checker = headless::pngDecoder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, as one checker serves them all: a reason or size left from the case
        // before would otherwise blur the result.
        Size size;
        std::string error;
        const bool ok = checker->decode("p.png", c.bytes, size, error);
        EXPECT_EQ(ok, c.error.empty());
        EXPECT_EQ(error, c.error);
        if (ok) {
            EXPECT_EQ(size, Size(3, 2));
        }
    }
}

}  // namespace
