// The picture check every backend keeps: what it accepts and what it refuses,
// without inflating a picture, on PNG files built chunk by chunk.
#include <engine/engine.h>
#include <engine_headless/headless.h>
#include <gtest/gtest.h>
#include "Png_Files.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace eng;

namespace {

using namespace pngfiles;

// Four bytes a pixel match the RGBA header; the palette cases pass 1 instead, one index byte a
// pixel.
const std::string kData = imageData(3, 2, 4);
// The cases pick these chunks by index: 0 is the header, 1 the image data, 2 the end. A new order
// here would change what they build.
const std::vector<Chunk> kRgba = {{"IHDR", header(3, 2, 8, 6)}, {"IDAT", kData}, {"IEND", ""}};

struct Case {
    const char* name;
    std::string bytes;
    std::string error;  // empty: accepted as 3 x 2
};

// Works on a copy and flips one bit, so the file keeps its length but the checksum stored in the
// chunk no longer fits. The index must lie inside the string.
std::string changed(std::string s, size_t at) {
    s[at] = static_cast<char>(s[at] ^ 0x20);
    return s;
}

TEST(PngCheck, AcceptsSoundPicturesAndRefusesBrokenOnesWithTheReason) {
    const std::string good = png(kRgba);
    // The header chunk's 25 bytes are 4 of length, 4 of type, 13 of data and 4 of checksum. The
    // sum is 41, so idatBody + 3 is the fourth byte of image data.
    const size_t idatBody = 8 + 25 + 8;  // signature, the header chunk, then IDAT's length and type
    // The end chunk is 12 bytes, as it has no data. A capital first letter makes a chunk critical,
    // hence QXYZ is refused and zzTx accepted. The last two rows overwrite bytes 8 to 11, the
    // header chunk's length: 0x7fffffff is still a legal length and fails as truncated, while
    // 0xffffffff is past the limit.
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Size size;
        std::string error;
        const bool ok = checkPicture(c.bytes, size, error);
        EXPECT_EQ(ok, c.error.empty());
        // The text is compared whole, so an accepted picture must also leave the error empty.
        EXPECT_EQ(error, c.error);
        if (ok) {
            EXPECT_EQ(size, Size(3, 2));
        }
    }
}

}  // namespace
