/*
 * Turns a label's font name into a file path and draws its text as a white surface with SDL_ttf. A
 * path from resolveFont goes to render, which gets an open font from a cache keyed by file and
 * pixel size. Failures come back as an empty path or a null surface, with a warning given once per
 * name, so a label without a font simply has no picture.
 */
#include "text.h"

#include <engine/services.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

namespace eng::sdl {

namespace {

// Where distributions put Liberation Sans.
constexpr const char* kLiberationSans[] = {
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "/usr/share/fonts/liberation-sans/LiberationSans-Regular.ttf",
    "/usr/share/fonts/liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/TTF/LiberationSans-Regular.ttf",
};

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// bytes of UTF-8 names can be.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool isFile(const std::string& p) {
    std::error_code ec;
    // The error_code overload reports a failed lookup as false instead of throwing.
    return !p.empty() && std::filesystem::is_regular_file(p, ec);
}

std::string liberationSans() {
    for (const char* p : kLiberationSans)
        if (isFile(p)) return p;
    return {};
}

void warnOnce(const std::string& font, const std::string& what) {
    static std::set<std::string> warned;
    if (warned.insert(font).second) warning(what);
}

}  // namespace

std::string resolveFont(const std::string& font, bool ttf, const std::string& assetsRoot) {
    const std::string name = lower(font);
    const bool arial = name == "arial" || name == "arial.ttf";
    // A name holding ".." is never looked up under the assets folder, so it cannot climb out of
    // it.
    if (ttf && font.find("..") == std::string::npos && isFile(assetsRoot + "/" + font)) return assetsRoot + "/" + font;
    if (arial || !ttf) {
        // The game's system font is Arial; any other system name gets the same face.
        if (std::string lib = liberationSans(); !lib.empty()) return lib;
        if (isFile(assetsRoot + "/arial.ttf")) return assetsRoot + "/arial.ttf";
    }
    // Also reached by a missing TTF other than Arial: it gets no substitute face.
    warnOnce(font, "missing-font " + quoted(font) + (arial ? " (install fonts-liberation)" : ""));
    return {};
}

TextRaster::TextRaster() {
    ready_ = TTF_Init() == 0;
    if (!ready_) warning(std::string("text-off ") + TTF_GetError());
}

TextRaster::~TextRaster() {
    // Fonts are closed before TTF_Quit, and while bytes_, which they read from, still exists.
    for (auto& [key, f] : fonts_)
        if (f) TTF_CloseFont(f);
    if (ready_) TTF_Quit();
}

TTF_Font* TextRaster::font(const std::string& file, int pixelSize) {
    // The null entry stays after a failure, so the same file and size are not tried again.
    auto [it, fresh] = fonts_.try_emplace({file, pixelSize}, nullptr);
    if (fresh) {
        // Read as every asset is (a FIFO never blocks, a huge file is refused), and
        // handed to SDL_ttf from memory: it would open the path itself, and wait.
        auto [bytes, unread] = bytes_.try_emplace(file);
        std::string why;
        // Sizes 20 and 30 of one file make two fonts but one read; a failed read leaves empty
        // bytes, which later sizes find.
        if (unread && !readRegularFile(file, bytes->second, why)) bytes->second.clear();
        if (bytes->second.empty()) {
            warnOnce(file, "bad-font " + quoted(file) + " " + (why.empty() ? "cannot read the file" : why));
            return nullptr;
        }
        // SDL does not copy this memory, so the bytes_ entry must stay unchanged while the font is
        // open.
        SDL_RWops* rw = SDL_RWFromConstMem(bytes->second.data(), static_cast<int>(bytes->second.size()));
        it->second = rw ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
        if (!it->second) warnOnce(file, "bad-font " + quoted(file) + " " + TTF_GetError());
    }
    return it->second;
}

SurfacePtr TextRaster::render(const std::string& fontFile, int pixelSize, const std::string& text, int wrapWidth,
                              TextHAlign align) {
    if (!ready_ || text.empty() || fontFile.empty() || pixelSize <= 0) return nullptr;
    TTF_Font* f = font(fontFile, pixelSize);
    if (!f) return nullptr;
    // Set on each call, since labels of different alignment share the cached font.
    TTF_SetFontWrappedAlign(f, align == TextHAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                               : align == TextHAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                            : TTF_WRAPPED_ALIGN_CENTER);
    // Wrapping at 0 breaks lines at '\n' only.
    SurfacePtr raw(TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                  static_cast<Uint32>(std::max(0, wrapWidth))));
    if (!raw) return nullptr;
    return SurfacePtr(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_ARGB8888, 0));
}

}  // namespace eng::sdl
