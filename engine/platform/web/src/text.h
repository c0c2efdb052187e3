// text.h - labels' fonts and their text, rasterised with stb_truetype from the
// asset pack's fonts (the page has no system fonts).
#pragma once

#include <engine_draw/drawing.h>

#include <map>
#include <memory>
#include <string>

namespace eng::web {

class TrueTypeText : public draw::TextSource {
public:
    explicit TrueTypeText(std::string assetsRoot);
    ~TrueTypeText() override;
    // A TTF file of the pack by its name; for a system font name (the game's
    // "Arial"), the pack's arial.ttf. Empty, with one warning, when there is none.
    std::string resolveFont(const std::string& font, bool ttf) override;
    draw::PixelsPtr render(const std::string& font, int pixelSize, const std::string& text, int wrapWidth,
                           TextHAlign align) override;

private:
    struct Face;
    Face* face(const std::string& file);
    std::string root_;
    std::map<std::string, std::unique_ptr<Face>> faces_;  // null: unreadable, warned
};

}  // namespace eng::web
