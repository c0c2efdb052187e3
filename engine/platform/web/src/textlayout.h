// textlayout.h - white text whose alpha is the glyphs' coverage, laid out with
// stb_truetype: lines broken at '\n' and, with a wrap width, between words;
// align 0 left, 1 centre, 2 right (as TextHAlign).
#pragma once

#include <stb_truetype.h>

#include <cstdint>
#include <string>
#include <vector>

namespace eng::web {

struct TextPixels {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;  // top row first
};

// The face of a TrueType file's bytes (which must outlive it); false when it is none.
bool initFace(const unsigned char* data, stbtt_fontinfo& info);
// False for empty text.
bool layOutText(const stbtt_fontinfo& info, int pixelSize, const std::string& text, int wrapWidth, int align,
                TextPixels& out);

}  // namespace eng::web
