// text.h - labels' fonts and their text, rasterised with stb_truetype from the
// asset pack's fonts (the page has no system fonts).
#pragma once

#include <engine_draw/drawing.h>

#include <map>
#include <set>
#include <memory>
#include <string>

namespace eng::web {

// The pack's face for the game's system font (Liberation Sans, metric-compatible with Arial).
inline constexpr const char* kSystemFonts[] = {"arial.ttf"};
// ASCII letters made small: font and file names are matched whatever their case.
std::string lower(std::string s);

class PictureStore;

class TrueTypeText : public draw::TextSource {
public:
    // workers: whose picture workers lay text out too, once they are up (may be null).
    TrueTypeText(std::string assetsRoot, std::shared_ptr<PictureStore> workers = nullptr);
    ~TrueTypeText() override;
    // A TTF file of the pack by its name; for a system font name (the game's
    // "Arial"), the pack's arial.ttf. Empty, with one warning, when there is none.
    std::string resolveFont(const std::string& font, bool ttf) override;
    draw::PixelsPtr render(const std::string& font, int pixelSize, const std::string& text, int wrapWidth,
                           TextHAlign align) override;
    // Laid out by a worker when one is up: null and notYet until it has answered.
    draw::PixelsPtr renderSoon(const std::string& font, int pixelSize, const std::string& text, int wrapWidth,
                               TextHAlign align, bool& notYet) override;

    double renderMs = 0;    // laying text out, since the owner last cleared it
    long longTextsHere = 0;  // long texts a frame laid out itself (no worker up to ask)

private:
    struct Face;
    Face* face(const std::string& file);
    draw::PixelsPtr layOut(const std::string& font, int pixelSize, const std::string& text, int wrapWidth,
                           TextHAlign align);
    std::string root_;
    std::shared_ptr<PictureStore> workers_;
    std::map<std::string, draw::PixelsPtr> answered_;  // laid out by a worker, not taken yet
    std::map<std::string, double> asked_;              // asked of a worker, and when
    std::set<std::string> refused_;                    // a worker laid out nothing: here, then
    std::map<std::string, std::unique_ptr<Face>> faces_;  // null: unreadable, warned
};

}  // namespace eng::web
