// text.h - labels' fonts and their text, rasterised with SDL_ttf.
#pragma once

#include "pictures.h"

#include <engine/node.h>

#include <SDL_ttf.h>

#include <map>
#include <string>
#include <utility>

namespace eng::sdl {

// The file a label's font is read from: a TTF file of the assets folder, or for
// "Arial" (the system font the game names) and a missing "arial.ttf", the
// metric-compatible Liberation Sans. Empty when there is none.
std::string resolveFont(const std::string& font, bool ttf, const std::string& assetsRoot);

class TextRaster {
public:
    TextRaster();
    ~TextRaster();
    TextRaster(const TextRaster&) = delete;
    TextRaster& operator=(const TextRaster&) = delete;

    // White text whose alpha is the glyphs' coverage, lines broken at '\n' and,
    // when wrapWidth > 0, between words; null for empty text or a bad font.
    SurfacePtr render(const std::string& fontFile, int pixelSize, const std::string& text, int wrapWidth,
                      TextHAlign align);

private:
    TTF_Font* font(const std::string& file, int pixelSize);
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
    std::map<std::string, std::string> bytes_;  // each font file's bytes, read once: its fonts read them
    bool ready_ = false;
};

}  // namespace eng::sdl
